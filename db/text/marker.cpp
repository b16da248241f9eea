/*
 * Lays out, draws, picks and edits a text centred in an outline at a single point. The position
 * and sizes are the source data; ckCalReg2D derives the region and the text box from them, and
 * drawing and picking read those results. Edits therefore either invalidate the layout or
 * recalculate it at once. Sizes are kept in paper units and multiplied by the plot scale where
 * they are used. Outline work goes through a temporary CZlMarkShape, so building, clipping and
 * crossing all start from the same values.
 */
#include "db/text/marker.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/prim_frame.h"
#include "db/core/sub_ent.h"
#include "db/draw/kdc.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vt2d.h"
#include "db/select/pick_state.h"
#include "db/text/atext.h"
#include "db/text/ptr_attr.h"

#include <algorithm>
#include <cmath>

namespace {
// The pointer refers to the string's own buffer, so it holds only while the string lives
// unchanged. The buffer ends in a zero, which is why callers pass size + 1.
const char16_t* chMarker(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}
} // namespace

CZlMarker::CZlMarker() = default;
CZlMarker::CZlMarker(const CZlMarker&) = default;
CZlMarker& CZlMarker::operator=(const CZlMarker&) = default;
CZlMarker::~CZlMarker() = default;

int CZlMarker::ckType() { return 24; }
CKObjZil* CZlMarker::ckDup(CZlEntGrp*) { return zlDupPrimEnt(*this); }

void CZlMarker::cvAnnScale(CZlEntGrp*, double scale) {
    m_font.ckAntScale_CZlFont(scale);
    m_dSize *= scale;
    m_dSize2 *= scale;
    coInvalidate();
}

// Makes a fresh copy on each call, so later edits to the marker do not reach it. The sizes go in
// unscaled, and callers supply the plot scale separately.
CZlMarkShape CZlMarker::shape() const {
    CZlMarkShape s;
    s.centre = m_vtPos;
    s.dir = m_font.m_vtDir;
    s.size = m_dSize;
    s.size2 = m_dSize2;
    s.kind = m_byKind;
    // ckType is virtual but not const, hence the cast. Through it the derived type 57 gets its
    // two-row outline without overriding shape().
    s.twoRow = const_cast<CZlMarker*>(this)->ckType() == 57;
    return s;
}

// ---------------------------------------------------------------- geometry

int CZlMarker::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

void CZlMarker::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = layoutBase(grp);
    const double s = plotScale(base);
    // Half the scaled height: size 10 at scale 2 gives h = 10, a square reaching 10 units each way
    // from the point.
    const double h = s * m_dSize / 2;
    m_reg = CKDReg2D(m_vtPos.x - h, m_vtPos.y - h, m_vtPos.x + h, m_vtPos.y + h);
    CKDReg2D text;
    // A null base skips the measuring. In that case, or when measuring fails, all four corners
    // collapse onto the point, so no corners of an earlier layout remain.
    if (base && base->ckCalReg2D_AText(&m_vtPos, int(m_str.size()) + 1, chMarker(m_str), &m_font, &text, m_vtBox, 0, 1))
        m_reg.kExpand(4, m_vtBox);
    else
        std::fill(m_vtBox, m_vtBox + 4, m_vtPos);
    // Must follow the text box step, since it reads m_vtBox.
    joinOutlineAndMargin(m_reg, shape(), s, m_vtBox, base);
    if (reg) *reg = m_reg;
    _coValidate();
}

void CZlMarker::ckMove(double dx, double dy) {
    m_vtPos.x += dx;
    m_vtPos.y += dy;
    coInvalidate();
}

// Only the position scales; the outline and font sizes are left alone. The base is copied first,
// so the result holds even if the pointer refers to m_vtPos itself.
void CZlMarker::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    const tagDVT2D b = *base;
    _kScaleVt2D(&m_vtPos, &b, f);
    coInvalidate();
}

// Moves the point around the base but leaves the text direction as it was, unlike ckPrintRotate,
// which turns the font too.
void CZlMarker::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const tagDVT2D b = *base;
    _kRotateVt2Ds(1, &m_vtPos, &b, sin, cos);
    coInvalidate();
}

void CZlMarker::_ckMirror(double a) {
    // Reflects across the horizontal line y = a: with a = 10, y = 3 becomes 17.
    m_vtPos.y = 2.0 * a - m_vtPos.y;
    coInvalidate();
}

// Recalculates the layout at once instead of only invalidating it, so the box already fits the
// turned font on return.
void CZlMarker::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    const tagDVT2D b = *base;
    _kRotateVt2Ds(1, &m_vtPos, &b, sin, cos);
    m_font.ckRotateFont(sin, cos);
    ckCalReg2D(nullptr, grp);
}

// Hands out the address of the member itself, not a copy, so it must not outlive the marker.
tagDVT2D* CZlMarker::ckGetMovKnots(int* count) {
    if (count) *count = 1;
    return &m_vtPos;
}

int CZlMarker::ckGetFeatureVts(tagDVT2D* out) {
    if (out) *out = m_vtPos;
    return 1;
}

int CZlMarker::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out) *out = m_vtPos;
    if (count) *count = 1;
    return 1;
}

tagDVT2D* CZlMarker::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = 1;
    if (flag) *flag = 0;
    return &m_vtPos;
}

int CZlMarker::ckChxKnotVt(int, tagDVT2D* pt, CZlEntGrp* grp) {
    // A move of less than 1e-6 on both axes counts as no change and returns 0, leaving the layout
    // untouched.
    if (!pt || (std::fabs(pt->x - m_vtPos.x) < 1e-6 && std::fabs(pt->y - m_vtPos.y) < 1e-6)) return 0;
    m_vtPos = *pt;
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlMarker::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    out.Add({m_vtPos.x, m_vtPos.y, 2, 0});
    return out.GetSize();
}

// ---------------------------------------------------------------- outline

int CZlMarker::ckIsCompatible() { return shape().isCompatible(); }
int CZlMarker::ckIsSlotType() { return shape().isSlotType(); }
int CZlMarker::ckIsShapeClip() { return m_byClip ? 1 : 0; }

int CZlMarker::_ckGetMarkDrawSub(CZlSubGrp* sub, double scale) { return shape().build(sub, scale); }

int CZlMarker::ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int flag) {
    return shape().clipArea(dc, plotScale(surfaceBase(dc)), out, flag);
}

int CZlMarker::ckGetShapeCrossVt(double scale, tagDVT2D* start, tagDVT2D* disp, tagDVT2D* out4) {
    if (!start || !disp) return 0;
    return shape().crossVt(scale, *start, *disp, out4);
}

// ---------------------------------------------------------------- drawing

int CZlMarker::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    // The layout comes first because ckDrawStr passes m_vtBox on as it stands.
    ckCalReg2D(nullptr, dc->thisEntGrp());
    ckDrawFig(dc);
    if (ckDrawAttrA(dc, dc->thisDbBase(), 2)) ckDrawStr(dc);
    return 1;
}

int CZlMarker::ckDrawFig(CKDC* dc) {
    if (!dc || !ckIsDrawFig(dc)) return 1;
    zlDrawMarkShape(dc, shape(), plotScale(surfaceBase(dc)));
    return 1;
}

int CZlMarker::ckDrawStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc) || m_str.isEmpty()) return 1;
    // Text clipping is off only for this text; the earlier setting is put back so that later
    // drawing on the surface is unaffected.
    const int old = dc->ckSetTextClip(0);
    dc->kDrawText(&m_vtPos, m_vtBox, int(m_str.size()) + 1, chMarker(m_str), &m_font, 0, 1, 0, 1, nullptr);
    dc->ckSetTextClip(old);
    return 1;
}

// Printing goes through the virtual draw methods, so a derived marker that overrides ckDrawStr
// prints its own text as well.
int CZlMarker::ckPrintFig(CKDC* dc) { return ckDrawFig(dc); }
int CZlMarker::ckPrintStr(CKDC* dc) { return ckDrawStr(dc); }

int CZlMarker::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) { return clipTextBox(dc, m_vtBox, out); }

// ---------------------------------------------------------------- picking

int CZlMarker::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    CZlBase* base = _kGetSelectCZlBase();
    if (!pt || !base || !coIsSelPossible()) return 0;
    const double t = _kGetSelectTolr();
    if (!m_reg.kIsInSide(*pt, t)) return 0;
    double best = _CKMVar::sm_dMAX;
    int bestPart = 0;
    if (!m_str.isEmpty()) {
        int p = 0;
        double d = 0.0;
        if (_kSelectBox(pt, m_vtBox, &p, &d) && d < best) best = d;
    }
    const CZlMarkShape sh = shape();
    const int n = sh.count();
    CZlSubGrp sub;
    if (n > 0 && sub.ckInit(n)) {
        sh.build(&sub, plotScale(base));
        for (int i = 0; i < n; ++i) {
            int p = 0;
            double d = 0.0;
            CZlSubEnt* piece = sub.ckGetObj(i);
            if (piece && piece->ckSelect(pt, &p, &d) && d < best) {
                best = d;
                bestPart = 1;
            }
        }
    }
    // Distances are compared with the tolerance squared, so a tolerance of 3 admits values up to
    // 9. The value handed back in dist is on that same squared scale.
    if (!(best <= t * t)) return 0;
    if (part) *part = bestPart;
    if (dist) *dist = best;
    return 1;
}

// Tests the text box first and then a circle of half the scaled height, whatever the shape code. A
// height of zero or less leaves only the text to hit.
int CZlMarker::ckSelectCross(const tagDVT2D* line) {
    CZlBase* base = _kGetSelectCZlBase();
    if (!line || !base || !coIsSelPossible()) return 0;
    tagDVT2D x[2];
    if (!m_str.isEmpty() && _kGetCrossVtP2LnPoly(x, line, 4, m_vtBox, 1, 1) > 0) return 1;
    const double h = m_dSize * plotScale(base) / 2;
    CZlSubGrp sub;
    if (h <= 0.0 || !sub.ckInit(1)) return 0;
    sub.ckStackCircle(0, m_vtPos, h, 0);
    return sub._ckSelectCross(line, 1) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- defaults and attributes

void CZlMarker::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (!(part == -1 || part == 1)) return;
    _CZlPointrerAttr attr;
    if (zlLoadPointerDef(base, m_font, 5, attr)) setPointerAttr(attr);
}

// The names shift by one: the marker's m_dSize travels as m_dSize2 and its m_dSize2 as m_dSize3.
// setPointerAttr must undo exactly this mapping. The terminator fields are not written, so the
// caller's values remain there.
int CZlMarker::ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) {
    if (!attr) return 0;
    attr->m_dSize2 = m_dSize;
    attr->m_dSize3 = m_dSize2;
    attr->m_byKind2 = m_byKind;
    attr->m_byKind3 = m_byClip;
    return 1;
}

void CZlMarker::setPointerAttr(const _CZlPointrerAttr& a) {
    m_dSize = a.m_dSize2;
    m_dSize2 = a.m_dSize3;
    m_byKind = a.m_byKind2;
    m_byClip = a.m_byKind3;
}
