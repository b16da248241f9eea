// The entity section of old-version files, its attribute record, and the whole-file reader.

#include "db/file/native/oldv.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/head_io.h"
#include "db/core/hole.h"
#include "db/special/symb.h"
#include "db/geom/sub_grp.h"
#include "db/file/native/type_codes.h"
#include "db/file/records/records.h"
#include "db/geom/mvar.h"
#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/core/str_util.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/geom/reg2d.h"
#include "platform/codepage.h"
#include "platform/file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

// Reads an old-version file into a drawing. CZlBase::ckReadOldV has ckReadOldVHead fill the head
// and then lets the root group read the entity section from where the head ended, so that order is
// fixed. The section loop takes a code byte, an attribute record and a body per entity;
// ckReadOldVBody picks the reader for the body, and parameters found in the head become entities
// after the loop. While this switch is on, the loop cuts a body length of 68 to 60.
int CZlBase::sm_bRecoverPI3 = 0;

namespace zlnative {

namespace {

constexpr int kTypeHoleOldV = 7;
constexpr int kTypeHole2OldV = 8;
constexpr int kTypeSplineOldV = 9;
constexpr int kRecoverLen = 68;
constexpr int kRecoveredLen = 60;
constexpr int kPropItemsMax = 15;
constexpr int kPropNameBytes = 16;
constexpr int kPropValueBytes = 64;

// Built on the first call, so a reader can be registered from another file's static initialiser
// before the ones here have run.
std::array<OldVRecordReader, 256>& recordReaders() {
    static std::array<OldVRecordReader, 256> readers{};
    return readers;
}

// Whether a Shift-JIS name begins with a single-byte letter, digit or half-width kana.
bool alnumStart(const QByteArray& s) {
    if (s.isEmpty()) return false;
    const auto b = uint8_t(s[0]);
    if (b < 0x80) return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    return b >= 0xA6 && b <= 0xDF;
}

QByteArray cutSjis(const QByteArray& s, int n) {
    return s.left(zlhead::sjisCut(s.constData(), int(s.size()), n));
}

// The next zero-terminated string of bytes[at..n) (unterminated: up to n); at moves past it.
QByteArray nextString(const BYTE* bytes, size_t n, size_t& at) {
    const size_t start = at;
    while (at < n && bytes[at] != 0) ++at;
    QByteArray s(reinterpret_cast<const char*>(bytes + start), qsizetype(at - start));
    if (at < n) ++at;
    return s;
}

// Indexed by the line type stored in the file: 1 becomes 3 and 3 becomes 6.
// _CZlEntAttr::ckReadOldV gives 0 for stored values of 8 or more.
const int kOldVLineTypes[8] = {1, 3, 2, 6, 4, 7, 5, 8};

} // namespace

OldVRecordReader ckSetOldVRecordReader(int type, OldVRecordReader reader) {
    if (type < 0 || type > 255) return nullptr;
    const OldVRecordReader old = recordReaders()[size_t(type)];
    recordReaders()[size_t(type)] = reader;
    return old;
}

// A registered reader goes before the built-in choices. The type is passed beside the entity
// because it says more than the entity's class: a type 8 hole is created as type 7 but has its own
// body format.
int ckReadOldVBody(CZlEnt* ent, int type, plat::CFile* body, CZlEntGrp* grp) {
    const OldVRecordReader reader = type >= 0 && type <= 255 ? recordReaders()[size_t(type)] : nullptr;
    if (reader) return reader(ent, body, grp);
    if (type == kTypeHole2OldV)
        if (auto* hole = dynamic_cast<CZlHole*>(ent)) return hole->ckReadOldV2(body, grp);
    if (type == kOldVSymbOutlineCode) {
        auto* symb = dynamic_cast<CZlSymb*>(ent);
        if (!symb) return 0;
        symb->m_border._ckInit_CTvLoop();
        return symb->m_border.theSubGrp().ckReadOldV(body, symb->ckType());
    }
    return ent->ckReadOldV(body, grp);
}

// The bytes alternate names and values, each closed by a zero. The output is emptied first, so no
// bytes means no items; after 15 pairs the rest is ignored, and a last name without a value gets
// an empty one.
void ckOldVPropItems(const BYTE* bytes, size_t n, CZlProp& out) {
    out.ckEmpty();
    std::vector<std::pair<QString, QString>> items;
    size_t at = 0;
    while (at < n && int(items.size()) < kPropItemsMax) {
        QByteArray name = cutSjis(nextString(bytes, n, at), kPropNameBytes);
        const QByteArray value = cutSjis(nextString(bytes, n, at), kPropValueBytes);
        // W1 becomes ~W1. The second cut is needed because the mark may push a 16-byte name past
        // the limit.
        if (alnumStart(name)) name = cutSjis("~" + name, kPropNameBytes);
        items.emplace_back(plat::toUnicode(name), plat::toUnicode(value));
    }
    if (items.empty() || !out.ckInit(int(items.size()))) return;
    for (size_t i = 0; i < items.size(); ++i) {
        ZlPropItem* it = out.ckGetItemI(int(i));
        zlhead::putUnits(it->m_szName, 17, items[i].first);
        zlhead::putUnits(it->m_szValue, 65, items[i].second);
    }
}

int ckPutParamDataOldV(CZlEntGrp* grp, const ZlParamOldV& table) {
    return CZlEntGrp::s_ckPutParamDataOldV(grp, table);
}

} // namespace zlnative

using namespace zlnative;

// The record is a mark byte, seven words, the property bytes and the body length. It is read whole
// before a member is changed, so a failed read leaves the attributes alone. The type is the
// converted code, not the byte in the file.
int _CZlEntAttr::ckReadOldV(plat::CFile* file, WORD* bodyLen, BYTE* symb, CZlProp* props, int type) {
    CZlHeadIn in(file);
    const BYTE mark = in.u8();
    const WORD flag = in.u16();
    const WORD colour = in.u16();
    const WORD ltype = in.u16();
    const WORD pen = in.u16();
    const WORD group = in.u16();
    const WORD layer = in.u16();
    const WORD propLen = in.u16();
    if (!in.ok()) return 0;
    std::vector<BYTE> propBytes(propLen);
    in.raw(propBytes.data(), propLen);
    const WORD len = in.u16();
    if (!in.ok()) return 0;

    // Just these two bits are taken from the file; the others stay as they were before the call.
    m_wFlag = WORD((m_wFlag & ~(CLINE | POPIN)) | (flag & CLINE) | (flag & POPIN));
    // Bits 8 to 11 count only when bit 0 is set: 0 gives 17, 1 gives 18, 2 to 5 give 20 to 23, and
    // 6 to 15 stay. A flag of 0x0301 thus gives 21.
    const int c = (flag >> 8) & 0xF;
    if (flag & 1) m_byColorC = BYTE(c == 0 ? 17 : c == 1 ? 18 : c <= 5 ? c + 18 : c);
    else m_byColorC = 18;
    m_mcColor1.setIndexCvt(zlhead::oldColourCode(colour & 0xF));
    // For types 12 to 24, bits 4 to 7 hold a second colour; other types repeat the first.
    if (type >= 12 && type <= 24) m_mcColor2.setIndexCvt(zlhead::oldColourCode((colour >> 4) & 0xF));
    else m_mcColor2 = m_mcColor1;
    m_byLType = BYTE(ltype < 8 ? kOldVLineTypes[ltype] : 0);
    m_byPen1 = BYTE((pen & 0xF) + 1);
    m_byPen2 = BYTE(((pen >> 4) & 0xF) + 1);
    m_wGroup = group;
    // Stored layers count from 0, so 0 becomes 1 and 254 becomes 255; larger numbers fall back to
    // layer 1.
    m_wLayer = WORD(layer > 254 ? 1 : layer + 1);
    if (props) ckOldVPropItems(propBytes.data(), propBytes.size(), *props);
    if (bodyLen) *bodyLen = len;
    if (symb) *symb = mark;
    return 1;
}

namespace {

// The value text of a dimension read from an old-version file, its number recomputed: a text
// that shows the automatic value gets the value as this program computes it, the parts around
// the number kept (the texts of old files are worked on in half-width form when the
// environment's old-text conversion is on, and stored in full-width form again).
void refreshOldVDimValue(CZlDim* dim, CZlEntGrp* grp, CZlBase* base) {
    QString& text = dim->m_strAttr.m_str;
    const bool convert = base && base->m_env.kGetEnvAntDosCv();
    QString work = text;
    if (convert) muStr2HalfWidth(text, work);
    int start = 0, end = 0, mark = 0;
    // A text that does not show the automatic value is left as written. Otherwise start and end
    // mark the first and last character of the number.
    if (!dim->ckIsSameAutoValueStr(grp, work, &start, &end, &mark, 0)) return;
    const bool edited = dim->m_dimAttr.kmDimA_textFlag() != 0;
    dim->m_dimAttr.ckSetDimA_textFlag(0);
    if (start == end && start >= 0 && start < work.size() && work[start] == QChar(0xE08B)) return;
    if (start < 0 || end < start || end >= work.size()) return;
    const int unitDisp = base ? base->m_env.kIsEnvDimUnitDisp() : 1;
    if (edited && base) base->m_env.kSetEnvDimUnitDisp(0);
    CZlDimExAttr ex;
    dim->ckGetCZlDimExAttr(base, &ex);
    dim->ckOpInDimValueStr(grp, &ex, nullptr);
    if (base) base->m_env.kSetEnvDimUnitDisp(unitDisp);
    // The end is inclusive: in L=100mm, start 2 and end 4 keep L= and mm around the new number.
    const QString made = work.left(start) + text + work.mid(end + 1);
    if (convert) muStr2FullWidthTvHarlo(made, text);
    else text = made;
}

// Puts the group's growth step back when the read ends.
class GrowthReset {
public:
    explicit GrowthReset(CZlEntGrp& grp) : m_grow(grp.theEntityGrow()), m_old(m_grow ? *m_grow : 0) {}
    ~GrowthReset() {
        if (m_grow) *m_grow = m_old;
    }
    GrowthReset(const GrowthReset&) = delete;
    GrowthReset& operator=(const GrowthReset&) = delete;

private:
    // Declared before m_old, whose initialiser reads through it; null when the group has no growth
    // step.
    int32_t* m_grow;
    int32_t m_old;
};

} // namespace

int CZlEntGrp::ckReadOldV(plat::CArchive& ar, const ZlParamOldV* params) {
    ar.Flush();
    return ckReadOldV(ar.GetFile(), params);
}

// Returns 0 when an attribute record or a body cannot be read; entities already added stay in the
// group. The end code and the end of the file both finish the loop normally, and so does a skipped
// body that would pass the end of the file.
int CZlEntGrp::ckReadOldV(plat::CFile* file, const ZlParamOldV* params) {
    CZlBase* base = thisDbBase();
    ckAppendEntID_Begin(params && !params->items.empty() ? 1 : 0);
    int ok = 1;
    {
        GrowthReset growth(*this);
        // Advances once an entity is added, so skipped and dropped ones leave no gap.
        DWORD id = 1;
        std::vector<BYTE> body;
        BYTE code = 0;
        while (file->Read(&code, 1) == 1 && code != kOldVEndCode) {
            const int type = ckOldVTypeCode(OldVCodeMap::Section, code);
            _CZlEntAttr attr;
            if (base) attr.ckLoadDefAttr(base, 0xFFFF);
            WORD len = 0;
            BYTE mark = 0;
            CZlProp props;
            if (!attr.ckReadOldV(file, &len, &mark, &props, type)) {
                ok = 0;
                break;
            }
            attr.m_dwID = id;
            if (CZlBase::sm_bRecoverPI3 && len == kRecoverLen) len = kRecoveredLen;
            if (type == 0 || type >= kOldVSectionSkipFrom) {
                const uint64_t pos = file->GetPosition();
                if (len > file->GetLength() - std::min(pos, file->GetLength())) break;
                file->Seek(len, plat::CFile::current);
                continue;
            }
            body.resize(len);
            // The whole body is taken into memory, so an entity's reader cannot run into the next
            // record, and the file stands at that record however much the reader uses.
            if (file->Read(body.data(), len) != len) {
                ok = 0;
                break;
            }
            // Both hole forms are created as type 7; the real type still reaches ckReadOldVBody. A
            // null entity is passed over, its body having been read already.
            CZlEnt* ent = CZlEnt::ckCreateForRead(type == kTypeHole2OldV ? kTypeHoleOldV : type, this);
            if (!ent) continue;
            static_cast<_CZlEntAttr&>(*ent) = attr;
            ent->m_bySymb = mark;
            if (props.ckGetCn() > 0) ent->m_pProp = std::make_unique<CZlProp>(std::move(props));
            plat::CMemFile bodyFile(body.data(), UINT(body.size()), 0);
            const int read = ckReadOldVBody(ent, type, &bodyFile, this);
            // Tested before failure: a degenerate hole is dropped and the read goes on, while a
            // zero result ends it.
            if (type == kTypeHole2OldV && read == kOldVHoleDegenerate) {
                ent->ckDel();
                continue;
            }
            if (!read) {
                ent->ckDel();
                ok = 0;
                break;
            }
            if (zlIsDroppedFromDrawings(ent)) {
                ent->ckDel();
                continue;
            }
            if (ent->ckIsDimEnt())
                if (auto* dim = dynamic_cast<CZlDim*>(ent)) refreshOldVDimValue(dim, this, base);
            ent->ckUpdateEnt(nullptr, this);
            if (ent->ckType() == kTypeSplineOldV) {
                CZlEnt* curve = CZlNurbs::s_ckMakeNurbs(static_cast<CZlSpline*>(ent));
                ent->ckDel();
                if (!(ent = curve)) continue;
            }
            // From here the group holds the entity; until now each way out of the loop body had to
            // delete it.
            ckInc(ent, 1, 1, nullptr);
            ++id;
        }
    }
    // Parameters come after the entities because their rectangles select points of entities
    // already in the group.
    if (ok && params && !params->items.empty()) s_ckPutParamDataOldV(this, *params);
    ckAppendEntID_End();
    // Symbols with their members become blocks of their symbol's mode.
    if (ok) coConvSymbAfterRead();
    if (base) base->m_env.m_dwSnapSw = 0;
    return ok;
}

namespace {

constexpr double kParamEqOldV = 1e-6;
constexpr double kParamWidenOldV = 0.001;
constexpr int kParamLengthOldV = 0;
constexpr int kParamFilletOldV = 1;
constexpr int kParamRadiusOldV = 2;
constexpr int kParamRadiusOldSelV = 3;
constexpr USHORT kParamRadiusKind = 4;
constexpr USHORT kParamFilletKind = 5;

// The rectangle of two corners, widened where they coincide (both ways, or in x, or in y),
// as a region widened on every side and its closed five-point polygon, smaller corner first.
void paramRectOldV(tagDVT2D a, tagDVT2D b, bool widen, CKDReg2D& reg, tagDVT2D poly[5]) {
    // For corners (10, 0) and (10, 50), x becomes 9.999 to 10.001 while y stays; the region then
    // grows again, to 9.998 to 10.002 and -0.001 to 50.001, and the polygon follows that region.
    if (widen) {
        const bool sameX = std::fabs(a.x - b.x) < kParamEqOldV, sameY = std::fabs(a.y - b.y) < kParamEqOldV;
        const double wx = sameX ? kParamWidenOldV : 0.0, wy = sameY ? kParamWidenOldV : 0.0;
        a = {a.x - wx, a.y - wy};
        b = {b.x + wx, b.y + wy};
    }
    const tagDVT2D two[2] = {a, b};
    CKDReg2D::kGetPolyReg2D(2, two, &reg);
    if (widen) {
        reg.vmin = {reg.vmin.x - kParamWidenOldV, reg.vmin.y - kParamWidenOldV};
        reg.vmax = {reg.vmax.x + kParamWidenOldV, reg.vmax.y + kParamWidenOldV};
    }
    CZlParamEnt::_ckSetFilletRegVts(poly, reg.vmin, reg.vmax);
}

// Hands the selected parameter points to the parameter, whose region table becomes their
// extent; the selection is emptied either way.
void takeParamPntsOldV(CZlEntGrp& grp, CZlParamEnt* p) {
    CKDReg2D reg;
    reg.kPreReg();
    if (grp.ckGetExPppTblArCn() > 0 && grp.ckGetParamPntsReg2D(grp.theExPppTblAr(), &reg)) {
        grp.ckSetParamEffPnts(p, &reg, 1);
        p->_ckSetTVaneRegTbl(reg);
        return;
    }
    grp.ckEmptySelParamPntsAr();
}

} // namespace

int CZlEntGrp::s_ckPutParamDataOldV(CZlEntGrp* grp, const ZlParamOldV& table) {
    if (!grp) return 0;
    CZlBase* base = grp->thisDbBase();
    // With 120 entities in the group the items are numbered from 121. An item of unknown kind
    // still uses up its number, so later items keep theirs.
    UINT id = UINT(grp->ckGetEntCn()) + 1;
    int made = 0;
    for (const ZlParamOldVItem& it : table.items) {
        const UINT itemId = id++;
        const int kind = it.kind;
        if (kind < kParamLengthOldV || kind > kParamRadiusOldSelV) continue;
        QString text;
        muStrTv2U(it.text.constData(), text, 1);
        CZlParamEnt* p = nullptr;
        if (kind == kParamLengthOldV) {
            // Measured points P1 and P2, dimension line from P3 to P4 with the label at its middle.
            auto* l = new CZlParaml();
            l->ckInitCZlParamEnt(base, 0);
            l->m_vt[3] = it.p[0];
            l->m_vt[4] = it.p[1];
            l->m_vt[1] = it.p[2];
            l->m_vt[2] = it.p[3];
            l->m_vt[0] = {(it.p[0].x + it.p[1].x) / 2, (it.p[0].y + it.p[1].y) / 2};
            l->_ckCalTextRefOffset(it.p[2], it.p[3], &l->m_vt[5]);
            p = l;
        } else {
            // The radius from P1 to P2, the label at P2.
            auto* r = new CZlParamr();
            r->ckInitCZlParamEnt(base, kind == kParamFilletOldV ? kParamFilletKind : kParamRadiusKind);
            r->m_vt[0] = it.p[0];
            r->m_vt[1] = it.p[1];
            r->m_vt[2] = it.p[1];
            r->_ckCalTextRefOffset(it.p[0], it.p[1], nullptr);
            p = r;
        }
        p->m_strAttr.m_str = text;
        p->ckSetID(itemId);
        p->ckUpdateEnt(nullptr, grp);
        p->ckCalReg2D(nullptr, grp);
        // While a bracket records appended entities the parameter is renumbered and its points
        // keep the table's number, which the bracket's end matches to the new one.
        const bool recorded = base && base->ckGetEntIDMode() == 1;
        grp->ckInc(p, 1, recorded ? 0 : 1, nullptr);
        const UINT liveId = p->ckGetID();
        const int index = grp->ckGetEntCn() - 1;
        if (grp->ckGetParamEntCn(0, index) > 1) {
            if (kind == kParamLengthOldV) grp->_ckDetectParamlPreEff(p);
            else grp->_ckDetectParamrPreEff(p);
        }
        CKDReg2D reg;
        tagDVT2D poly[5];
        switch (kind) {
        case kParamLengthOldV:
        case kParamRadiusOldV:
            paramRectOldV(it.r[0], it.r[1], true, reg, poly);
            grp->ckSelParamPnts(0, p->m_wKind, 5, poly, 0, 0, index, &reg, 0, 0);
            break;
        case kParamFilletOldV:
            CZlParamEnt::_ckSetFilletRegVts(poly, it.r[0], it.r[1]);
            CKDReg2D::kGetPolyReg2D(5, poly, &reg);
            grp->ckSelParamFilletPnts(0, kParamFilletKind, 5, poly, 0, 0, index, p, &reg, 0);
            break;
        default:
            // This kind uses the rectangle as stored, without widening, and passes index + 1 where
            // the others pass index.
            paramRectOldV(it.r[0], it.r[1], false, reg, poly);
            grp->ckSelParamPntsOldV(0, kParamRadiusKind, 5, poly, 0, 0, index + 1, &reg, 0);
            break;
        }
        // The table's number is set while the points are handed over, as they were recorded under
        // it; the entity then gets its live number back.
        p->ckSetID(itemId);
        takeParamPntsOldV(*grp, p);
        p->ckSetID(liveId);
        ++made;
    }
    if (base) base->ckSetFilterDisp();
    return made;
}

// The kind comes from the file name, and other names are refused before a setting is changed. With
// bit 0 of envMode clear the drawing keeps its own scale and text offset, which are saved before
// the head overwrites them and put back at the end, also after a failed read.
int CZlBase::ckReadOldV(plat::CArchive& ar, int readDefs, int envMode, int keepLayers) {
    plat::CFile* file = ar.GetFile();
    const OldVKind kind = file ? ckOldVKind(file->GetFilePath()) : OldVKind::None;
    if (kind == OldVKind::None) return 0;
    double scale = 1.0;
    char scaleText[sizeof m_env.m_szPScale] = {};
    m_env.ckGetPScale(&scale, scaleText);
    const double textOffset = m_env.m_dDimTxtOff;
    m_env.kSetEnvAntDosCv(1);

    ZlParamOldV params;
    int ok = 0;
    try {
        ar.Flush();
        // A parameter file is read with fixed choices, whatever the caller passed. It is the one
        // kind whose parameter table is collected; for the others params stays empty.
        if (kind == OldVKind::Param) ok = ckReadOldVHead(*this, file, 0, &params, 1, 3, 1);
        else ok = ckReadOldVHead(*this, file, kind == OldVKind::Symbol, nullptr, readDefs, envMode, keepLayers);
        if (ok) {
            if (kind != OldVKind::Param && !keepLayers) {
                for (CZlLayer& l : m_picInfo.m_layers) l.m_byStatus = 0;
                m_picInfo.ckSetCurLayer(1);
            }
            // The count comes from the file and is clamped, since 0xFFFFFFFF would turn negative
            // as int32_t.
            theEntityGrow() = int32_t(std::min<DWORD>(m_picInfo.m_dwEntCn, std::numeric_limits<int32_t>::max()));
            // The file's dimension text offset serves its dimensions; the drawing keeps its own.
            const CZlDim::OldVTextOffsetScope dimOffset((envMode & 1) ? 0.0 : m_env.m_dDimTxtOff);
            // Must follow dimOffset, which takes the file's value out of the same member.
            if (!(envMode & 1)) m_env.m_dDimTxtOff = textOffset;
            ok = m_pGrpRoot->ckReadOldV(file, &params);
        }
    } catch (const plat::CFileException&) {
        ok = 0;
    } catch (const plat::CArchiveException&) {
        ok = 0;
    } catch (const std::bad_alloc&) {
        ok = 0;
    }
    theEntityGrow() = 0;
    if (!(envMode & 1)) {
        m_env.ckSetPScale(-1, scale, scaleText);
        m_env.m_dDimTxtOff = textOffset;
        m_env.ckOnNewEnv();
        m_pGrpRoot->ckUpdateAllEnts(nullptr);
    }
    if (!params.items.empty()) m_picInfo.m_layers[0].m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
    // Up to revision 3 m_iRevFile keeps its number; above that it becomes the current one.
    if (m_iRevTarget > 3) m_iRevFile = kCurRevision;
    m_iRevTarget = kCurRevision;
    return ok;
}

// Old-version files are read but not written: both writers touch nothing and report 0.
int CZlBase::ckWriteOldV(plat::CArchive&) { return 0; }
int CZlBase::ckWriteSymbOldV(plat::CFile*) { return 0; }
