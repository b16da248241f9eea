// Old-version bodies of texts, leader lines, leader texts, balloons and markers, and the old
// text attribute they share.

#include "db/file/records/oldv_io.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/geom/vec_calc.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/text_measure.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace zlrec;

namespace {

constexpr double kOldVDegPerRad = 57.29577951308232;
constexpr double kOldVUpright = std::numbers::pi / 2;
constexpr double kOldVTinyDir = 1e-6;
constexpr BYTE kOldVMarkPlace = 5;

// The unit direction from a to b; along x when they coincide.
tagDVT2D oldVUnitDir(const tagDVT2D& a, const tagDVT2D& b) {
    tagDVT2D d{b.x - a.x, b.y - a.y};
    if (kVecCalcCheckEquPnt(&a, &b)) d = {1.0, 0.0};
    const double len = std::hypot(d.x, d.y);
    if (!(len > 0.0) || !std::isfinite(len)) return {1.0, 0.0};
    return {d.x / len, d.y / len};
}

// Placement 1 for a shelf running right (or straight up), else 7.
BYTE oldVShelfPlace(const tagDVT2D& d) {
    const bool vertical = std::fabs(d.x) < kOldVTinyDir;
    return (!vertical && d.x >= 0.0) || (vertical && d.y > 0.0) ? 1 : 7;
}

// Balloons and markers of old files: the text along x at the middle, a plain outline whose
// width is its height.
template <class T> void takeOldVMark(T& e) {
    e.m_font.m_vtDir = {1.0, 0.0};
    e.m_font.m_byPlace = kOldVMarkPlace;
    e.m_dSize2 = e.m_dSize;
    e.m_byKind = 0;
    e.m_byClip = 0;
}

} // namespace

// ---------------------------------------------------------------- old text attribute

int CZlStrAttr::ckReadOldV(plat::CFile* file) {
    _CZlFont f = m_font;
    double vals[4], slant, offY, offX;
    uint8_t place;
    if (!zloldv::readPt(file, f.m_vtDir)) return 0;
    for (double& v : vals)
        if (!zloldv::readVal(file, v)) return 0;
    if (!zloldv::readVal(file, slant) || !zloldv::readVal(file, offY) || !zloldv::readVal(file, offX) ||
        !readU8(file, place))
        return 0;
    QString text;
    if (!muReadStr(file, text, 0, 1)) return 0;
    // The direction as a unit vector (along x when it has no length).
    const double len = std::hypot(f.m_vtDir.x, f.m_vtDir.y);
    f.m_vtDir = len > 0.0 && std::isfinite(len) ? tagDVT2D{f.m_vtDir.x / len, f.m_vtDir.y / len} : tagDVT2D{1.0, 0.0};
    f.m_dHeight = vals[0];
    f.m_dWidth = vals[1];
    f.m_dLinePitch = vals[2];
    f.m_dCharPitch = vals[3];
    slant /= kOldVDegPerRad;
    f.m_dSlant = slant >= std::numbers::pi / 4 && slant <= 3 * std::numbers::pi / 4 ? slant : kOldVUpright;
    f.m_dRefOffY = offY;
    f.m_dRefOffX = offX;
    f.m_byPlace = place >= 1 && place <= 9 ? place : 1;
    f.ckLimitFont();
    m_font = f;
    m_str = text;
    return 1;
}

void CZlStrAttr::ckWriteOldV(plat::CFile* file) {
    const bool indexed = m_font.m_iFont != 0;
    zloldv::writePt(file, m_font.m_vtDir);
    writeF64(file, m_font.m_dHeight);
    writeF64(file, indexed ? m_font.m_dHeight : m_font.m_dWidth);
    writeF64(file, m_font.m_dLinePitch);
    writeF64(file, m_font.m_dCharPitch);
    writeF64(file, indexed ? 90.0 : m_font.m_dSlant * kOldVDegPerRad);
    writeF64(file, m_font.m_dRefOffY);
    writeF64(file, m_font.m_dRefOffX);
    writeU8(file, m_font.m_byPlace);
}

// ---------------------------------------------------------------- text

int CZlAText::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D ref;
    if (!zloldv::readPt(file, ref) || !CZlStrAttr::ckReadOldV(file)) return 0;
    m_vtRef = ref;
    CKObjZil::coInvalidate();
    return 1;
}
void CZlAText::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

// ---------------------------------------------------------------- leader line

int CZlLlin::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    uint16_t n;
    if (!readU16(file, n) || uint64_t(n) * 16 > bytesLeft(file)) return 0;
    std::vector<tagDVT2D> pts(n);
    for (tagDVT2D& p : pts)
        if (!zloldv::readPt(file, p)) return 0;
    uint8_t kind;
    double size;
    if (!readU8(file, kind) || !zloldv::readVal(file, size)) return 0;
    m_pts = std::move(pts);
    m_byTermKind = kind;
    m_dTermSize = size;
    coInvalidate();
    return 1;
}

void CZlLlin::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    constexpr BYTE kLastOldKind = 3;
    zloldv::writeLen(file, 16 * uint64_t(m_pts.size()) + 11);
    writeU16(file, uint16_t(m_pts.size()));
    for (const tagDVT2D& p : m_pts)
        zloldv::writePt(file, p);
    writeU8(file, m_byTermKind > kLastOldKind ? kLastOldKind : m_byTermKind);
    writeF64(file, m_dTermSize);
}

// ---------------------------------------------------------------- leader text

tagDVT2D CZlLtext::ckSetLtextRefPoint(CZlBase* base) {
    const tagDVT2D d = oldVUnitDir(m_vtKnee, m_vtEnd);
    double width = 0.0;
    if (base && !m_str.isEmpty()) {
        _CZlFont f = m_font;
        f.m_byPlace = oldVShelfPlace(d);
        const QString measured = f.m_byPlace == 1 ? m_str.left(muTxtNextLine(m_str, nullptr, nullptr)) : m_str;
        tyTEXTVOL vol;
        base->_ckGetTextVolume(int(measured.size()) + 1, reinterpret_cast<const char16_t*>(measured.utf16()), &f,
                               &vol, leaderNumeric(base), 0);
        double scale = 1.0;
        base->m_env.ckGetPScale(&scale, nullptr);
        if (std::isfinite(vol.m_dWidth) && vol.m_dWidth >= 1e-6 && !measured.isEmpty()) width = vol.m_dWidth * scale;
    }
    if (!(width > 0.0) || !std::isfinite(width)) width = 1.0;
    return {m_vtKnee.x + d.x * width, m_vtKnee.y + d.y * width};
}

int CZlLtext::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    tagDVT2D pts[3];
    for (tagDVT2D& p : pts)
        if (!zloldv::readPt(file, p)) return 0;
    uint8_t kind;
    double size;
    if (!readU8(file, kind) || !zloldv::readVal(file, size) || !CZlStrAttr::ckReadOldV(file)) return 0;
    m_vtTip = pts[0];
    m_vtKnee = pts[1];
    m_vtEnd = pts[2];
    m_byTermKind = kind;
    m_dTermSize = size;
    const tagDVT2D ref = ckSetLtextRefPoint(grp ? grp->thisDbBase() : nullptr);
    if (!kVecCalcCheckEquPnt(&ref, &m_vtEnd)) m_vtEnd.y = m_vtKnee.y;
    const tagDVT2D d = oldVUnitDir(m_vtKnee, m_vtEnd);
    const bool vertical = std::fabs(d.x) < kOldVTinyDir;
    m_font.m_byPlace = oldVShelfPlace(d);
    m_font.m_vtDir = {std::fabs(d.x), vertical ? std::fabs(d.y) : d.x < 0.0 ? -d.y : d.y};
    coInvalidate();
    return 1;
}
void CZlLtext::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

// ---------------------------------------------------------------- balloon and marker

int CZlBaln::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D tip, centre;
    double size, termSize;
    uint8_t kind;
    if (!zloldv::readPt(file, tip) || !zloldv::readPt(file, centre) || !zloldv::readVal(file, size) ||
        !readU8(file, kind) || !zloldv::readVal(file, termSize) || !CZlStrAttr::ckReadOldV(file))
        return 0;
    m_vtTip = tip;
    m_vtCentre = centre;
    m_dSize = size;
    m_byTermKind = kind;
    m_dTermSize = termSize;
    takeOldVMark(*this);
    coInvalidate();
    return 1;
}
void CZlBaln::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

int CZlMarker::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D pos;
    double size;
    if (!zloldv::readPt(file, pos) || !zloldv::readVal(file, size) || !CZlStrAttr::ckReadOldV(file)) return 0;
    m_vtPos = pos;
    m_dSize = size;
    takeOldVMark(*this);
    coInvalidate();
    return 1;
}
void CZlMarker::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}
