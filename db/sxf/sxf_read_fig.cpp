// Reading the composite-figure definitions of an SXF file: each figure becomes a drawing or a
// symbol file in the related folder, each raster figure an image entity; and the names and
// paths of those files.

#include "db/sxf/sxf_read_fig.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/core/num_util.h"
#include "db/core/prop.h"
#include "db/draw/kui.h"
#include "db/special/img_ent.h"
#include "db/special/symb.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_read.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"
#include "platform/file.h"
#include "platform/msgbus.h"
#include "platform/sxf_files_msg.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

const QString kRasterMark = QStringLiteral("$$RASTER$$");
constexpr char16_t kRasterProp[] = u"$$RASTER$$";

using FigEntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

// Frees the feature the library handed out when it leaves.
struct FigFeature {
    char name[kSxfNameBuf + 1] = {};
    void* rec = nullptr;
    ~FigFeature() {
        if (rec) SXF_DeleteFeatureCoded(name, &rec);
    }
};

// Reads the next feature of the current assembly: 1 read, 0 the assembly has no (more)
// features (first read only), -1 after the box.
int nextFigFeature(FigFeature& f, int* end, bool first) {
    if (SXF_ReadNextFeatureCoded(f.name, &f.rec, end) >= 0) return 1;
    f.rec = nullptr;
    if (first && sxftab::endedWith(sxf::ErrNoFeature)) return 0;
    if (first) return -1;
    sxftab::libraryFailure(1);
    return -1;
}

int rasterBox(const char* text) {
    CZlBase::ckSXFErrMsg(1, kRasterMark, -1, QString::fromUtf8(text));
    return 0;
}

// The box of a figure file that cannot be made or read; 0.
int fileBox(int cause) {
    CZlBase::ckSXFErrMsg(1, QString(), -1, QString::fromUtf8("ファイルのオープンに失敗しました。(code:%1)").arg(cause));
    return 0;
}

// Selects every entity from first on (locked layers too: the figure's file takes them all).
void selectFrom(CZlEntGrp& grp, int first) {
    for (int i = first; i < grp.ckGetEntCn(); ++i)
        if (CZlEnt* e = grp.ckGetEntAt(i)) e->_ckSelOn();
    grp.ckReBuildGrpCnAr(1);
}

// Restores the drawing's paper scale and its selection-only switch when a figure ends.
class FigureScope {
public:
    explicit FigureScope(CZlBase& base) : m_base(base) {
        m_kind = base.ckGetCZlEnv()->ckGetPScale(&m_value, m_text);
    }
    ~FigureScope() {
        m_base.m_bSelOnly = 0;
        m_base.ckGetCZlEnv()->ckSetPScale(m_kind, m_value, m_text);
    }
    FigureScope(const FigureScope&) = delete;
    FigureScope& operator=(const FigureScope&) = delete;

private:
    CZlBase& m_base;
    int m_kind = 0;
    double m_value = 1.0;
    char m_text[CZlEnv::kPScaleTextMax + 1] = {};
};

// A raster placement inside a figure takes over the first unselected image of that raster:
// true when one was selected.
bool takeRaster(CZlEntGrp& grp, const sxf::SfigLocateRec& loc) {
    const QString fig = sxftab::fromField(loc.name, sizeof loc.name);
    const qsizetype at = fig.indexOf(kRasterMark);
    if (at < 0) return false;
    // Property values hold at most kValueMax characters.
    const QString want = fig.mid(at + kRasterMark.size()).left(CZlProp::kValueMax);
    for (int i = 0; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e || e->ckType() != 55 || e->ckIsSelected() || !e->m_pProp) continue;
        const char16_t* v = e->m_pProp->ckGetValue(kRasterProp);
        if (!v || QString::fromUtf16(v).compare(want, Qt::CaseInsensitive) != 0) continue;
        e->_ckSelOn();
        grp.ckReBuildGrpCnAr(1);
        return true;
    }
    return false;
}

// The image of a raster figure on the rectangle of its polyline; 0 after a box.
int readRasterFigure(CZlEntGrp& grp, const QString& name) {
    FigFeature f;
    int end = 0;
    const int got = nextFigFeature(f, &end, true);
    if (got < 0) return 0;
    if (got == 0 || SXF_FeatureName(f.name) != QLatin1String("POLYLINE"))
        return rasterBox("構成要素がPOLYLINEではありません。");
    const auto& pl = *static_cast<const sxf::PolylineRec*>(f.rec);
    if (pl.number < 4 || pl.x.size() < 4 || pl.y.size() < 4)
        return rasterBox(sxfread::codeMessage(31031).toUtf8().constData());
    CZlBase* base = grp.thisDbBase();
    int colour = 1;
    if (!sxftab::lookup(base->m_aSXFColorCv, pl.color, QStringLiteral("POLYLINE"), colour)) return 0;
    FigEntPtr ent(CZlEnt::ckCreate(55, &grp));
    if (!ent) {
        CZlBase::ckSXFErrMsg(1, kRasterMark, sxf::ErrMemory, QString());
        return 0;
    }
    auto* img = static_cast<CZlImgEnt*>(ent.get());
    img->ckLoadDef(base, -1);
    img->ckLoadDefAttr(base, 0xFFFF);
    img->m_wLayer = WORD(pl.layer >= 1 && pl.layer <= 255 ? pl.layer : 1);
    img->m_mcColor1.setIndex(colour >= 1 && colour <= MCOLOR::kMaxIndex ? colour : 1);
    const QString text = name.mid(kRasterMark.size());
    const QString file = sxfread::rasterFilePath(text);
    const tagDVT2D p0{pl.x[0], pl.y[0]}, p1{pl.x[1], pl.y[1]}, p3{pl.x[3], pl.y[3]};
    double scale = 0.0, angle = 0.0;
    bool loaded = !file.isEmpty() && QFileInfo(file).isFile() && img->LoadImageObjectFile(file, &grp);
    if (loaded) {
        const double w = img->m_reg.dx(), h = img->m_reg.dy();
        const double l1 = std::hypot(p1.x - p0.x, p1.y - p0.y), l3 = std::hypot(p3.x - p0.x, p3.y - p0.y);
        const bool landscape = w - h >= -1e-8;
        const bool useP1 = landscape ? l1 > l3 : l1 < l3;
        const tagDVT2D& q = useP1 ? p1 : p3;
        scale = (useP1 ? l1 : l3) / w;
        angle = std::atan2(q.y - p0.y, q.x - p0.x);
        // A rectangle without size or an image without extent places nothing.
        loaded = std::isfinite(scale) && scale > 0.0;
    }
    if (!loaded) {
        rasterBox("ラスタファイルが読み込めません。矩形だけを変換します。");
        ent.reset();
        return grp._ckConvPolyLine(f.rec);
    }
    if (img->IsMonoImage()) {
        img->m_mcColor1.setIndex(1);
        if (CKUi::sm_rgbFrg == 0) img->Reverse();
    }
    img->m_vtPos = p0;
    if (std::fabs(angle) > 1e-6) {
        img->ckScale(&p0, scale, &grp);
        img->ckRotate(&p0, std::sin(angle), std::cos(angle), &grp);
    }
    img->m_dScale = scale;
    img->ckCalReg2D(nullptr, &grp);
    if (!img->m_pProp) img->m_pProp = std::make_unique<CZlProp>();
    img->m_pProp->ckAddItem(kRasterProp, reinterpret_cast<const char16_t*>(text.utf16()));
    grp.ckInc(img, 0, 0, nullptr);
    (void)ent.release(); // the group owns it now
    return 1;
}

// Writes the selection as the figure's file and announces it; 0 after the box.
int writeFigureFile(CZlEntGrp& grp, const QString& name, int type) {
    CZlBase& base = *grp.thisDbBase();
    const QString path = sxfread::figureFilePath(name, type);
    if (path.isEmpty()) return fileBox(plat::CFileException::badPath);
    int ok = 0;
    if (type == 4) {
        CZlSymb symb;
        symb.ckLoadDef(&base, -1);
        symb.m_strName = QFileInfo(path).completeBaseName();
        symb.m_vtIns = {0.0, 0.0};
        symb.m_dScale = 1.0;
        tagDVT2D& at = base.theZlRef().m_vtBase;
        const tagDVT2D kept = at;
        at = {0.0, 0.0};
        ok = base.ckSaveSymbFile(path, &symb);
        at = kept;
    } else {
        base.m_bSelOnly = 1;
        ok = base.coSave(path);
        base.m_bSelOnly = 0;
    }
    if (!ok) return fileBox(plat::CFileException::genericException);
    sxfread::announceFile(path);
    return 1;
}

// A figure other than a raster: its features into the group, then its file; the group loses
// them again. 0 after a box.
int readFigure(CZlEntGrp& grp, const QString& name, int flag) {
    CZlBase& base = *grp.thisDbBase();
    if (flag < 1 || flag > 4) {
        CZlBase::ckSXFErrMsg(1, QString(), -1,
                             QString::fromUtf8("複合図形フラグ %1 は変換対象ではありません。").arg(flag));
        return 0;
    }
    const auto found = base.m_mapSXFSFig.find(name);
    const double figScale = found != base.m_mapSXFSFig.end() && found->second ? found->second->scale : 1.0;
    FigureScope scope(base);
    grp.ckSelOffAll();
    const int first = grp.ckGetEntCn();
    if (flag <= 3 && figScale > 0.0) base.ckGetCZlEnv()->ckSetPScaleEx(1.0 / figScale);
    for (int end = 0, head = 1; !end; head = 0) {
        FigFeature f;
        const int got = nextFigFeature(f, &end, head != 0);
        if (got < 0) return 0;
        if (got == 0) break;
        const QString fname = SXF_FeatureName(f.name);
        if (fname == QLatin1String("SFIG_LOCATE") && takeRaster(grp, *static_cast<const sxf::SfigLocateRec*>(f.rec)))
            continue;
        if (!grp._ckConvFeatureToEntity(fname, f.rec)) return 0;
    }
    selectFrom(grp, first);
    if (flag <= 3) {
        CKIntAr ann;
        if (grp.coGetSelEntIA_AnnScale(ann, 0, nullptr) > 0)
            grp.coAnnScale(ann.ckGetCn(), ann.ckGetData(), figScale, 1);
    }
    CKDReg2D reg;
    CZlRef& ref = base.theZlRef();
    if (grp.ckGetSelReg2D(&reg)) {
        ref.m_reg = reg;
        ref.m_vtBase = reg.vmin;
    } else {
        // A figure without entities: no extent, not the one of the figure before.
        ref = CZlRef();
    }
    CZlFileAtt& att = base.theZlFileAtt();
    att.m_iCreated = att.m_iUpdated = kGetCurrentDate();
    if (flag <= 2) ref.m_vtBase = {0.0, 0.0};
    if (!writeFigureFile(grp, name, flag)) return 0;
    CKIntAr sel;
    if (grp.ckSortGetSelAr(sel)) grp.ckDel(sel.ckGetCn(), sel.ckGetData(), 0, nullptr, nullptr, nullptr);
    grp.ckReGetReg2D(nullptr, 0);
    return 1;
}

} // namespace

QString sxfread::fileSafeName(const QString& name) {
    static const struct {
        char16_t from, to;
    } kMap[] = {{u'"', u'\u201D'},  {u'<', u'\uFF1C'}, {u'>', u'\uFF1E'},
                {u'|', u'\uFF5C'},  {u':', u'\uFF1A'}, {u'*', u'\uFF0A'},
                {u'?', u'\uFF1F'},  {u'\\', u'\uFFE5'}, {u'/', u'\uFF0F'}};
    QString out = name;
    for (QChar& c : out)
        for (const auto& m : kMap)
            if (c.unicode() == m.from) {
                c = QChar(m.to);
                break;
            }
    return out;
}

namespace {

// folder + file when the result lies directly inside folder; else empty.
QString insideFolder(const QString& folder, const QString& file) {
    if (folder.isEmpty() || file.isEmpty()) return QString();
    const QString path = folder + file;
    const QFileInfo fi(path);
    if (QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) return QString();
    if (fi.fileName() != file) return QString();
    return path;
}

} // namespace

QString sxfread::figureFilePath(const QString& name, int type) {
    const QString file = fileSafeName(name) + (type == 4 ? QStringLiteral(".syd") : QStringLiteral(".tvg"));
    return insideFolder(CZlBase::sm_csSXF_Path, file);
}

QString sxfread::rasterFilePath(const QString& rasterName) {
    const QString& n = rasterName;
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(u'/') ||
        n.contains(u'\\') || n.contains(u':') || n.contains(QChar(0)))
        return QString();
    return insideFolder(CZlBase::sm_csOrgSXF_Path, n);
}

void sxfread::announceFile(const QString& path) {
    zilmsg::SetSXFFiles files{path};
    plat::BusMessage m(zilmsg::SetSXFFiles::kMessage);
    m.payload = &files;
    plat::sendToMainFrame(m);
}

int CZlEntGrp::_ckReadSXFSfigOrg() {
    for (int end = 0; !end;) {
        void* rec = nullptr;
        if (SXF_ReadAssemblyName(kSxfAsmFigure, &rec, &end) < 0) return sxftab::endedWith(sxf::ErrNoAssemblyLeft) ? 1 : 0;
        const auto* head = static_cast<const sxf::FigureRec*>(rec);
        const QString name = sxftab::fromField(head->name, sizeof head->name);
        const int flag = head->flag;
        SXF_DeleteAssembly(kSxfAsmFigure, &rec);
        const int ok = sxfread::isRasterName(name) ? readRasterFigure(*this, name) : readFigure(*this, name, flag);
        if (!ok) return 0;
    }
    return 1;
}
