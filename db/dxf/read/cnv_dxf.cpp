/*
 * Reads a DXF file into an entity group and undoes the additions when the read fails. ckReadDXF
 * makes one CCnvDXF, loads the parameters and calls coCDxfRead, which fills the font and
 * terminal-mark tables before the engine opens the file. While the engine runs, ModelRuns takes
 * the header, the tables and then the entities run by run; if the engine never calls it, the same
 * stages follow once the file is loaded. Failures travel back as 0, with the stages' reason kept
 * in m_strReadFailure, and the interrupt flag in _CKMVar is shared by the file stage and the error
 * box.
 */
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/str_field.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/bridge/bridge.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"

#include <QDir>
#include <QFileInfo>

#include <new>

namespace {

// Gives null for a null group as well as for a group without a database, so callers test just the
// result.
CZlEnv* envOfCnvDxf(CZlEntGrp* group) {
    CZlBase* base = group ? group->thisDbBase() : nullptr;
    return base ? &base->m_env : nullptr;
}

// A list file of the style folder: absent (or a folder) gives the built-in table.
bool listFileAbsent(const QString& path) {
    const QFileInfo fi(path);
    return !fi.exists() || fi.isDir();
}

// Leading decimal number as a C library would read it; 0 when there is none.
int leadingNumber(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i].unicode() - u'0');
        // Testing after each digit keeps v far from overflowing long long. 2147483647 is returned
        // as it is, while 2147483648 gives 0, with or without a minus sign.
        if (v > 0x7FFFFFFF) return 0;
    }
    return int(negative ? -v : v);
}

// Both DXF spellings lead to the face on reading, but dxf1 alone is the name given back for the
// face on writing. The number is stored under the face in m_mapFontOut2.
struct BuiltInFont {
    const char16_t* dxf1;
    const char16_t* dxf2;
    const char16_t* face;
    int number;
};
const BuiltInFont kBuiltInFonts[] = {
    {u"MS Mincho.ttf", u"MSMINCHO.TTF", u"ＭＳ 明朝", 0x8011},
    {u"MS PMincho.ttf", u"MSPMINCHO.TTF", u"ＭＳ Ｐ明朝", 0x8012},
    {u"MS Gothic.ttf", u"MSGOTHIC.TTF", u"ＭＳ ゴシック", 0x8031},
    {u"MS PGothic.ttf", u"MSPGOTHIC.TTF", u"ＭＳ Ｐゴシック", 0x8032},
};

// The kind equals the zero-based line on which TANMATU.TXT would list the name, so both sources
// fill m_aTermMark alike.
struct BuiltInMark {
    const char* name;
    uint8_t kind;
};
const BuiltInMark kBuiltInMarks[] = {
    {"_OPEN", 1},      {"_OPEN90", 1},     {"_OPEN30", 1},     {"_CLOSED", 1},
    {"_CLOSEDBLANK", 1}, {"_DOT", 4},      {"_DOTSMALL", 4},   {"_BOXFILLED", 4},
    {"_DATUMFILLED", 4}, {"_DOTBLANK", 3}, {"_ORIGIN", 3},     {"_ORIGIN2", 3},
    {"_SMALL", 3},     {"_BOXBLANK", 3},   {"_DATUMBLANK", 3}, {"_NONE", 0},
    {"_OBLIQUE", 2},   {"_INTEGRAL", 2},   {"_ARCHTICK", 2},
};

const char16_t kNoMemoryText[] = u"メモリが不足しているため、実行できません。";

// The reading error box's text, with the reason on a line of its own when there is one.
QString readErrorText(const QString& why) {
    QString text = QStringLiteral("読み込みエラーが起こりました。データを確認して下さい。");
    if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
    return text;
}

} // namespace

// The model space read while the engine reads the file: when the engine reaches ENTITIES, the
// stages before the entity walk run, then each run of records is walked as it comes.
class CCnvDXF::ModelRuns : public morrit::ModelSink {
public:
    explicit ModelRuns(CCnvDXF& cnv) : m_cnv(cnv) {}
    bool begun() const { return m_begun; }
    bool failed() const { return m_failed; }
    // Memory ran out in a stage: the read fails as it does when a stage after the file runs out.
    bool noMemory() const { return m_noMemory; }

    bool begin(int64_t fileBytes) override {
        // Set before the stages run, so that coCDxfRead knows the model space was taken here and
        // does not walk it a second time.
        m_begun = true;
        try {
            return stages(fileBytes);
        } catch (const std::bad_alloc&) {
            // The exception stops here instead of passing through the engine's own frames;
            // coCDxfRead throws it again after the engine has returned.
            m_failed = m_noMemory = true;
            return false;
        }
    }

    bool records() override {
        try {
            return walk();
        } catch (const std::bad_alloc&) {
            m_failed = m_noMemory = true;
            return false;
        }
    }

private:
    bool stages(int64_t fileBytes) {
        // The order matches the path in coCDxfRead for a file read without the sink: parameter
        // defaults first, then header, tables and entities.
        m_cnv._coInitDxfAnotPropValue();
        brGetEngineRoot();
        brBuildBlockIndex();
        if (!m_cnv._coCDxfReadHeader() || !m_cnv._coCDxfReadTable() || !m_cnv.m_pEntGrp) {
            m_failed = true;
            return false;
        }
        m_cnv._coBeginModelWalk();
        // Room for the entities at once; a record takes more than 24 bytes of the file.
        try {
            auto& ents = m_cnv.m_pEntGrp->theEntAr();
            // A file of 2,400,000 bytes asks for room for 100,000 more entities, and a negative
            // size counts as 0. Failing to get the room is ignored, as it is just an advance
            // request.
            ents.reserve(ents.size() + size_t(std::max<int64_t>(fileBytes, 0) / 24));
        } catch (const std::bad_alloc&) {
        }
        return true;
    }

    bool walk() {
        // The list selected here holds the records of the present run, so n counts this run and
        // not the whole model space. An empty run succeeds without a walk.
        const int n = brSelectBlockList(nullptr);
        // Records of one hatch never span two runs: each run starts free of the last one.
        m_cnv.m_nLastHatchFill = -1;
        if (n > 0 && !m_cnv._coCDxfWalkRecords(nullptr, n, m_first)) {
            m_failed = true;
            return false;
        }
        // Carries the numbering across runs: after a first run of 100 records, the second is
        // walked with first = 100, which keeps record numbers in failure texts counted from the
        // start of the model space.
        m_first += n;
        return true;
    }

    CCnvDXF& m_cnv;
    bool m_begun = false;
    bool m_failed = false;
    bool m_noMemory = false;
    int m_first = 0;
};

CCnvDXF::CCnvDXF() = default;

CCnvDXF::CCnvDXF(CZlEntGrp* group) {
    coCDxfSetEntGrp(group);
}

CCnvDXF::~CCnvDXF() = default;

namespace {
// One folder for the whole process, shared by all converter objects and constructed on first use.
QString& processStyleFolder() {
    static QString folder;
    return folder;
}
} // namespace

void CCnvDXF::setProcessStyleFolder(const QString& folder) { processStyleFolder() = folder; }

QString CCnvDXF::styleFolder() {
    // The folder set for the process wins over the registry's. "C:/style" becomes "C:/style/", a
    // path already ending in either slash is kept, and an empty one stays empty, so the list files
    // are then looked up by bare name.
    QString folder = processStyleFolder().isEmpty() ? _ZilGetStylePathFromReg() : processStyleFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

int CCnvDXF::coCDxfSetParam(const QString& path) {
    return m_prms.ckLoadParamFile(path) ? 1 : 0;
}

void CCnvDXF::coCDxfSetEntGrp(CZlEntGrp* group) {
    m_pEntGrp = group;
    // Without an environment the paper scale falls back to 1.0 rather than keeping that of an
    // earlier group.
    double scale = 1.0;
    if (const CZlEnv* env = envOfCnvDxf(group)) env->ckGetPScale(&scale, nullptr);
    m_dPaperScale = scale;
}

int CCnvDXF::coCDxfRead(const QString& path, int initScale, int initAnnoDefaults, int takeLayerNames) {
    m_bInitScale = initScale;
    m_bInitAnnoDefaults = initAnnoDefaults;
    m_bTakeLayerNames = takeLayerNames;
    // The failure reason, the style cache and the grown-extents group belong to one read; left
    // over, they would mix an earlier file's state into this one.
    m_strReadFailure.clear();
    m_hashStyleIn.clear();
    m_pRegGrownGrp = nullptr;
    if (!_coCDxfReadFontCnvData()) return 0;
    if (!_coCDxfReadTMCnvData()) return 0;
    ModelRuns runs(*this);
    if (!_coCDxfReadFile(path, &runs)) {
        // Tested before failed(), because running out of memory sets both flags. The exception
        // goes to ckReadDXF, which shows its own box, so none is shown here.
        if (runs.noMemory()) throw std::bad_alloc();
        // _coCDxfReadFile stays silent when the stages refused the drawing, so the box is shown
        // here. An engine failure has already had its box there.
        if (runs.failed()) _coReportReadFailure();
        return 0;
    }
    if (runs.begun()) {
        // The entities are already in the group; what remains of the walk is the report of the
        // kinds passed over.
        _coReportLeftOut();
    } else {
        _coInitDxfAnotPropValue();
        // A drawing the stages refuse is still refused; the user is told why.
        if (!_coCDxfReadHeader() || !_coCDxfReadTable() || !_coCDxfReadEntity()) {
            _coReportReadFailure();
            return 0;
        }
    }
    if (m_nOrdinateMode != -1)
        if (CZlEnv* env = envOfCnvDxf(m_pEntGrp)) env->kSetEnvDimMode_ordd(m_nOrdinateMode == 1 ? 0 : 1);
    // The extents the walk grew stand when they are exact; else the full pass.
    if (m_pEntGrp && _coRegGrownExact()) m_pEntGrp->coValidateGrownReg2D();
    else if (m_pEntGrp) m_pEntGrp->ckCalReg2D(nullptr, m_pEntGrp);
    return 1;
}

int CCnvDXF::_coCDxfReadFontCnvData() {
    const QString path = styleFolder() + QStringLiteral("FontName.Lst");
    if (listFileAbsent(path)) {
        for (const BuiltInFont& f : kBuiltInFonts) {
            const QString face = QString::fromUtf16(f.face);
            // try_emplace keeps the first entry for a name, here and for the lines of the list
            // file, so a later duplicate changes nothing.
            m_mapFontIn.try_emplace(QString::fromUtf16(f.dxf1), face);
            m_mapFontIn.try_emplace(QString::fromUtf16(f.dxf2), face);
            m_mapFontOut.try_emplace(face, QString::fromUtf16(f.dxf1));
            m_mapFontOut2.try_emplace(face, f.number);
        }
        return 1;
    }
    QStringList lines;
    if (!muLoadStrArray(path, lines) || lines.isEmpty()) return 0;
    for (const QString& line : lines) {
        const qsizetype c1 = line.indexOf(QLatin1Char(','));
        // A line without a comma is skipped and does not fail the table.
        if (c1 < 0) continue;
        QString dxf = line.left(c1);
        const qsizetype c2 = line.indexOf(QLatin1Char(','), c1 + 1);
        // A line "MS Mincho.ttf,FACE,17" splits into the DXF name, the face "FACE" and the number
        // 17. The face needs the second comma; without it the face is empty.
        const QString face = c2 < 0 ? QString() : line.mid(c1 + 1, c2 - c1 - 1);
        const int number = leadingNumber(c2 < 0 ? QStringView(line) : QStringView(line).mid(c2 + 1));
        const qsizetype dot = dxf.indexOf(QLatin1Char('.'));
        if (dot >= 0) dxf.truncate(dot);
        m_mapFontIn.try_emplace(dxf, face);
        m_mapFontOut.try_emplace(face, dxf);
        m_mapFontOut2.try_emplace(face, number);
        // Adds a second reading key without spaces and in upper case: "MS Mincho.ttf" is found as
        // "MS Mincho" and as "MSMINCHO".
        QString key = dxf;
        key.remove(QLatin1Char(' '));
        m_mapFontIn.try_emplace(key.toUpper(), face);
    }
    return 1;
}

int CCnvDXF::_coCDxfReadTMCnvData() {
    const QString path = styleFolder() + QStringLiteral("TANMATU.TXT");
    if (listFileAbsent(path)) {
        for (const BuiltInMark& m : kBuiltInMarks)
            m_aTermMark.push_back(std::make_unique<CDxfTermMark>(CDxfTermMark{QString::fromLatin1(m.name), m.kind}));
        return 1;
    }
    QStringList lines;
    if (!muLoadStrArray(path, lines) || lines.size() != 5) return 0;
    // The line number is the kind, so names on the third line get kind 2. Names are parted by
    // single spaces; two in a row yield an entry with an empty name.
    for (int k = 0; k < 5; ++k)
        for (const QString& name : lines[k].split(QLatin1Char(' ')))
            m_aTermMark.push_back(std::make_unique<CDxfTermMark>(CDxfTermMark{name, uint8_t(k)}));
    return 1;
}

void CCnvDXF::_coInitDxfAnotPropValue() {
    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    const bool user = in.m_nInAnotPropSw == 1;
    CZlEnv* env = envOfCnvDxf(m_pEntGrp);
    if (env && m_bInitScale) {
        const double scale = in.m_dInPaperScale;
        // The user's scale counts just when the switch is 1, the source is 2 and the value is
        // positive and finite; otherwise the scale becomes 1.0.
        if (user && in.m_nInPaperScaleSrc == 2 && scale > 0 && std::isfinite(scale)) {
            const QByteArray text = plat::fromUnicode(in.m_strInPaperScale);
            env->ckSetPScale(-1, scale, text.constData());
        } else {
            env->ckSetPScaleEx(1.0);
        }
        env->m_dwCvFlag &= ~DWORD(1);
    }
    double scale = 1.0;
    // Read back after the possible change above, so that m_dPaperScale agrees with the
    // environment, also when m_bInitScale is 0 and the drawing's own scale stays.
    if (env) env->ckGetPScale(&scale, nullptr);
    m_dPaperScale = scale;
    if (m_bInitAnnoDefaults) {
        // Each default follows its own source setting: the parameter is taken for source 2 with
        // the switch on, else the fixed value.
        m_dDefArrowSize = user && in.m_nInArrowSizeSrc == 2 ? in.m_dInArrowSize : 2.0;
        m_dDefExtOffset = user && in.m_nInDimOffsetSrc == 2 ? in.m_dInDimOffset : 1.0;
        m_dDefOvershoot = user && in.m_nInOvershootSrc == 2 ? in.m_dInOvershoot : 1.0;
        m_dDefDimSpan = user && in.m_nInDimSpanSrc == 2 ? in.m_dInDimSpan : 1.0;
        m_nDefDecPlaces = uint8_t(user && in.m_nInDecPlacesSrc == 2 ? in.m_nInDecPlaces : 3);
    }
}

int CCnvDXF::_coCDxfReadFile(const QString& path, ModelRuns* runs) {
    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    const bool paper = in.m_nInDataSpace == 1;
    // Two settings in one number: width setting 1 in paper space gives 2 + 100 = 102, any other
    // width setting in model space gives 1.
    const int polylineMode = (in.m_nInLwPolylineWidth == 1 ? 2 : 1) + (paper ? 100 : 0);
    const QString layout = in.m_strInPaperSpaceName;
    // The sink lives on the stack of coCDxfRead, so it is registered just for the engine call and
    // taken out right after.
    brSetModelSink(runs);
    const int result = brReadDxfFile(path, styleFolder(), QDir::tempPath().left(1024), 0, 0, 1, 2, polylineMode,
                                     paper ? 1 : 0, layout.isEmpty() ? nullptr : &layout);
    brSetModelSink(nullptr);
    // The stages the sink ran refused the drawing: the caller tells why.
    if (!result && runs && runs->failed()) return 0;
    if (!result) {
        // Raising the flag sends an engine failure through the same exit below as a reading the
        // user stopped.
        _CKMVar::sm_bDxfInterrupt = 1;
        const QString why = brReadFailure();
        plat::messageBox(readErrorText(why.isEmpty() ? why : QStringLiteral("理由: ") + why), MB_OK | MB_ICONERROR);
    }
    // An interrupt turns even a loaded file into a failure. The flag is cleared so that it does
    // not end the next read.
    if (_CKMVar::sm_bDxfInterrupt) {
        _CKMVar::sm_bDxfInterrupt = 0;
        return 0;
    }
    return result;
}

void CCnvDXF::_coSetReadFailure(const QString& why) {
    if (m_strReadFailure.isEmpty()) m_strReadFailure = why;
}

void CCnvDXF::_coReportReadFailure() {
    // A reading the user stopped ends without a box, as after the file stage.
    if (_CKMVar::sm_bDxfInterrupt) return;
    plat::messageBox(readErrorText(m_strReadFailure), MB_OK | MB_ICONERROR);
}

QString CCnvDXF::_coCDxfText2DxfCode(QStringView text, QStringView valueText, int* breaks) const {
    DxfTextRatio ratio;
    if (CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr) {
        // The three ratios are packed from the low byte up: 0x644632 gives 50, 70 and 100. Without
        // a database, ratio keeps its defaults.
        const DWORD r = base->ckGetEnvTextRatio();
        ratio = DxfTextRatio{uint8_t(r & 0xFF), uint8_t((r >> 8) & 0xFF), uint8_t((r >> 16) & 0xFF)};
    }
    return dxfText2MTextCode(text, valueText, ratio, breaks);
}

int CZlEntGrp::ckReadDXF(const QString& path, const QString& paramPath, int initScale, int initAnnoDefaults,
                         int takeLayerNames) {
    // The count before the read marks where the added entities begin; both failure paths remove
    // from this position to the end.
    const int before = ckGetEntCn();
    int ok = 0;
    bool noMemory = false;
    try {
        CCnvDXF cnv(this);
        // A parameter file that does not load ends the read before the drawing is opened.
        ok = cnv.coCDxfSetParam(paramPath) && cnv.coCDxfRead(path, initScale, initAnnoDefaults, takeLayerNames);
    } catch (const std::bad_alloc&) {
        // Memory ran out inside a stage: the open fails, never half a drawing or an abort.
        ok = 0;
        noMemory = true;
    }
    if (noMemory) {
        // By now the converter is destroyed and its memory released; the added entities go too
        // before the message box needs any.
        if (ckGetEntCn() > before) _ckRemove(before, ckGetEntCn() - before, 1);
        plat::messageBox(readErrorText(QString::fromUtf16(kNoMemoryText)), MB_OK | MB_ICONERROR);
        return 0;
    }
    // A failed read takes back what it added, so the group is as before the call.
    if (!ok && ckGetEntCn() > before) _ckRemove(before, ckGetEntCn() - before, 1);
    return ok ? 1 : 0;
}
