// Operations of the dimension base shared by the radius family: re-computation, text
// placement, the standard reference offset, the terminal point and the text-line direction.

#include "db/text/dim.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"

#include <algorithm>
#include <cmath>

using namespace dimgeo;

namespace {

// A null group gives a null base, so callers can pass the result on without testing the group
// first.
CZlBase* radBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// V points right: x positive, or vertical and up.
bool radPointsRight(const tagDVT2D& v) {
    // A vertical V pointing down and a zero V both count as left: (0, 5) gives true, (0, -5) and
    // (0, 0) give false.
    return v.x >= kDimTol || (std::fabs(v.x) < kDimTol && v.y > 0);
}

} // namespace

// While this stays null, ckGetDimTermVt and ckGetHPDir both return 0.
tagDVT2D* CZlDim::_ckDimbdrPts() {
    return nullptr;
}

// Null counts as a zero direction in the standard offset of kinds 16 and 19, and makes ckGetHPDir
// return 0 for leader modes above 1.
tagDVT2D* CZlDim::_ckDimbdrLeaderDir() {
    return nullptr;
}

// Takes over the points of q, if given, and rebuilds the text from p. A null q, or q equal to p,
// recomputes in place. q must hold three points, four for kinds 14, 16, 21 and 22, and five for
// type 16. Returns 0 only when p is null.
int CZlDim::_ckChxEntPntDimbdr(CZlEntGrp* grp, tagDVT2D* q, int, tagDVT2D* p) {
    if (!p) return 0;
    const int kind = _ckLinKind();
    if (q && q != p) {
        std::copy(q, q + 3, p);
        if (kind == 14 || kind == 16 || kind == 21 || kind == 22) p[3] = q[3];
        if (ckType() == 16) {
            p[3] = q[3];
            p[4] = q[4];
        }
    }
    if (kind == 14 || kind == 21) ckCalDimTextAngle(radBase(grp), p[2], p[3], nullptr);
    ckMakeDimText(grp);
    return 1;
}

// The order matters: the leader line may change both its end point and the leader mode, and the
// place code, offset and text direction are then chosen by the resulting mode.
void CZlDim::_ckMakeDimrText(CZlEntGrp* grp, tagDVT2D* p, double markLen) {
    CZlBase* base = radBase(grp);
    const int kind = _ckLinKind();
    ckCalDimnValueStr(grp, nullptr, 0);
    if (kind != 11 && kind != 12 && kind != 20) {
        // Kinds 14 and 21 use p[2] to p[3] as their text line, so their leader end sits one slot
        // later, in p[4].
        tagDVT2D& lp = (kind == 14 || kind == 21) ? p[4] : p[3];
        int mode = m_dimAttr.m_byLeaderMode;
        // The call works on copies, so when it fails the stored end point and mode stay as they
        // were, and so do place, offset and text direction.
        tagDVT2D end = lp;
        if (!ckGetDimnLlin(base, p, &end, &mode, markLen)) return;
        lp = end;
        m_dimAttr.m_byLeaderMode = BYTE(mode);
    }
    _CZlFont& f = m_strAttr.m_font;
    double ox = f.m_dRefOffX, oy = f.m_dRefOffY;
    const int lm = m_dimAttr.m_byLeaderMode;
    const bool hole = kind == 16 || kind == 19 || kind == 22 || kind == 23;
    // Kinds 22 and 23 take the standard place in mode 0 only, the others in modes 0 and 1.
    // Otherwise ox and oy still hold the stored offset.
    if ((kind == 22 || kind == 23) ? lm == 0 : lm <= 1) f.m_byPlace = BYTE(_ckCalDimrStdTextRefOffset(base, &ox, &oy, p));
    // Outside mode 0 these kinds keep their stored offset. In mode 1 just the place code computed
    // above is taken and ox, oy are dropped.
    if (lm != 0 && !hole) {
        ckSetTextDir(base, p);
        return;
    }
    f.m_dRefOffX = ox;
    f.m_dRefOffY = oy;
    ckSetTextDir(base, p);
}

// Returns the place code and writes the offset of length t normal to the text line. For kind 10
// with p[0] = (0, 0), p[1] = (10, 0), p[2] = (20, 0) and t = 1, the offset is (0, 1) and the code
// 1; with p[2] = (5, 0) the text is inside p[1] and the code is 4.
int CZlDim::_ckCalDimrStdTextRefOffset(CZlBase* base, double* ox, double* oy, const tagDVT2D* p) {
    const double t = dimenv::textOffset(base);
    const int kind = _ckLinKind();
    const tagDVT2D v = sub(p[2], p[0]);
    const tagDVT2D u = dimUnit(v, {0.0, 0.0});
    // Turning w to the right, or up when vertical, keeps the normal above the line whichever way V
    // runs. V = (-3, 0) gives w = (1, 0) and up = (0, 1).
    const tagDVT2D w = (v.x > 0 || (std::fabs(v.x) < kDimTol && v.y >= 0)) ? u : mul(u, -1.0);
    const tagDVT2D up{-w.y, w.x};
    tagDVT2D off{0.0, 0.0};
    int code = 4;
    const bool right = radPointsRight(v);
    switch (kind) {
    case 10:
    case 13:
    case 22:
    case 23: {
        off = mul(up, t);
        bool decided = false;
        if (kind == 22 || kind == 23) {
            // p[2] lies straight on beyond p[1], so the side of V alone decides.
            if (same(dimUnit(sub(p[1], p[0]), {0.0, 0.0}), dimUnit(sub(p[2], p[1]), {0.0, 0.0}))) {
                code = right ? 1 : 7;
                decided = true;
            }
        }
        if (!decided) {
            const double d1 = dist(p[1], p[0]);
            // Kinds 22 and 23 measure the text from p[1], not from the centre. With p[0] = (0, 0),
            // p[1] = (10, 0) and p[2] = (4, 0), d1 = 10 and d2 = 6, so the code is 7 although V
            // points right.
            const double d2 = (kind == 22 || kind == 23) ? dist(p[2], p[1]) : dist(p[2], p[0]);
            if (d1 - d2 < -kDimTol) code = right ? 1 : 7;
            else if (kind == 10 || kind == 13) code = 4;
            else code = right ? 7 : 1;
        }
        break;
    }
    case 11:
        off = mul(up, t);
        code = 4;
        break;
    case 12:
    case 20:
        off = mul(up, t);
        code = right ? 1 : 7;
        break;
    case 14:
    case 21: {
        const tagDVT2D d = sub(p[3], p[2]);
        const tagDVT2D n = dimUnit({-d.y, d.x}, {0.0, 0.0});
        const bool dr = radPointsRight(d);
        // The sign undoes the flip of the normal when the line runs left. For d = (-4, 0), n is
        // (0, -1) and the offset is still (0, t).
        off = mul(n, dr ? t : -t);
        code = dr ? 1 : 7;
        break;
    }
    case 16:
    case 19: {
        const tagDVT2D* ld = _ckDimbdrLeaderDir();
        const tagDVT2D l = ld ? *ld : tagDVT2D{0.0, 0.0};
        // The leader direction is folded to the right half, or upwards when vertical, before its
        // normal is taken: (-0.6, 0.8) becomes (0.6, -0.8), with normal (0.8, 0.6).
        tagDVT2D r;
        if (std::fabs(l.x) < kDimTol) r = {std::fabs(l.x), std::fabs(l.y)};
        else r = {std::fabs(l.x), l.x > 0 ? l.y : -l.y};
        off = mul(tagDVT2D{-r.y, r.x}, t);
        code = m_dimAttr.m_byLeaderMode == 2 ? 1 : 7;
        break;
    }
    default:
        break;
    }
    if (ox) *ox = off.x;
    if (oy) *oy = off.y;
    return code;
}

// Side 0 is p[1], any other side its mirror image through p[0]. With p[0] = (5, 5) and p[1] = (8,
// 5) the tips are (8, 5) and (2, 5). Without the direction flag, from lies beyond the tip, at (11,
// 5) for side 0.
int CZlDim::ckGetDimTermVt(int side, tagDVT2D* tip, tagDVT2D* from) {
    const tagDVT2D* p = _ckDimbdrPts();
    if (!p) return 0;
    const tagDVT2D t = side == 0 ? p[1] : sub(mul(p[0], 2.0), p[1]);
    if (tip) *tip = t;
    if (from) *from = m_dimAttr.kmDimA_dir() ? p[0] : sub(mul(t, 2.0), p[0]);
    return 1;
}

// In modes 0 and 1 there is a direction only if p[2] is at least as far from p[0] as p[1] is. On a
// return of 0, dir is still written, as zero.
int CZlDim::ckGetHPDir(tagDVT2D* dir) {
    const tagDVT2D* p = _ckDimbdrPts();
    const tagDVT2D* ld = _ckDimbdrLeaderDir();
    tagDVT2D out{0.0, 0.0};
    int r = 0;
    if (p) {
        if (m_dimAttr.m_byLeaderMode <= 1) {
            if (!(dist(p[1], p[0]) > dist(p[2], p[0]))) {
                out = dimUnit(sub(p[2], p[0]), {0.0, 0.0});
                r = 1;
            }
        } else if (ld) {
            out = *ld;
            r = 1;
        }
    }
    if (dir) *dir = out;
    return r;
}

// ---------------------------------------------------------------- shared by the point-array classes

void CZlDim::_ckMergeOwnMap(const _CZlDimExMap* caller, _CZlDimExMap* out) {
    // The class's own bits come first and the caller's are or-ed in, so a caller can add bits but
    // not clear them.
    ckGetCZlDimExMap(out, 1);
    if (!caller) return;
    for (int i = 0; i < _CZlDimExMap::SIZE; ++i)
        out->m_by[i] = BYTE(out->m_by[i] | caller->m_by[i]);
}

void CZlDim::_ckPutDimExAttrKeepLeader(const CZlDimExAttr* attr) {
    if (!attr) return;
    // Runs before the assignments below so that their values are the ones that remain.
    CZlDim::ckPutCZlDimExAttr(attr);
    CZlDimAttr& a = m_dimAttr;
    a.ckSetDimA_atype(attr->m_byArcLenType);
    a.ckSetDimA_bflag(attr->m_byBreakOn);
    a.ckSetDimA_textFlag(attr->m_byFixedText);
    a.m_byKind = attr->m_byKind;
    a.m_byDecimals = attr->m_byDecimals;
    a.m_byLeaderMode = attr->m_byLeaderMode;
    // Tier and chain are reset, not copied from attr.
    a.m_byTierNo = 1;
    a.m_byChain = 0;
}

void CZlDim::_ckRefreshScaledValue(CZlEntGrp* grp, double before) {
    const QString text = ckChxSameAutoValueStr(grp, m_strAttr.m_str, before, 0);
    // An empty result leaves the stored text alone.
    if (!text.isEmpty()) m_strAttr.m_str = text;
    ckReSetValPost(grp, 0);
}

// The offset is the leader end relative to the text point, divided by the plot scale, plus t along
// the upper normal. For lp = (30, 10), tp = (20, 10), s = 2, t = 1 and a horizontal text it is (5,
// 1).
void CZlDim::_ckSetFreeLeader(CZlBase* base, tagDVT2D* leaderDir, const tagDVT2D& dir, const tagDVT2D& lp,
                              const tagDVT2D& tp) {
    const double s = dimenv::plotScale(base), t = dimenv::textOffset(base);
    *leaderDir = dimUnit(dir, {0.0, 0.0});
    _CZlFont& f = m_strAttr.m_font;
    // A zero direction keeps the previous text direction, which the normal below then uses.
    if (leaderDir->x != 0.0 || leaderDir->y != 0.0) f.m_vtDir = dimUnit(readable(*leaderDir));
    const tagDVT2D n = upNormal(f.m_vtDir);
    f.m_dRefOffX = (lp.x - tp.x) / s + t * n.x;
    f.m_dRefOffY = (lp.y - tp.y) / s + t * n.y;
}

// Describes the arc counter-clockwise whatever its stored direction, by swapping the ends of a
// clockwise one. On a return of 0 the outputs are untouched.
int CZlDim::s_ckArcAt(CZlEntGrp* grp, int index, tagDVT2D* c, double* r, double* a0, double* span) {
    if (!grp || index < 0 || index >= grp->ckGetEntCn()) return 0;
    CZlEnt* e = grp->ckGetEntData()[index];
    // The type test must precede the static_cast, which checks nothing itself.
    if (!e || e->ckType() != 4) return 0;
    const tagZlARC& a = static_cast<const tagZlARC&>(*static_cast<CZlArc*>(e));
    const bool ccw = a.dir == 1;
    const tagDVT2D& from = ccw ? a.vt[1] : a.vt[2];
    const tagDVT2D& to = ccw ? a.vt[2] : a.vt[1];
    *c = a.vt[0];
    *r = a.r;
    *a0 = std::atan2(from.y - c->y, from.x - c->x);
    double t = ccwAngle(*c, from, to);
    // Coinciding ends mean a full circle, not an empty arc.
    if (t < 1e-12) t = 2 * 3.14159265358979323846;
    *span = t;
    return 1;
}

// ---------------------------------------------------------------- radius and diameter helpers

void CZlDim::_ckFlipLeaderDir(tagDVT2D* ld, const tagDVT2D& g, const tagDVT2D& e) {
    // Each axis is negated when g and e have opposite signs on it: g = (3, 2) and e = (-3, 2) flip
    // x only.
    if (same(g, e)) return;
    auto flip = [](double& l, double gc, double ec) {
        double prod = gc * ec;
        // With one factor near zero the product has no usable sign, so g decides, or, if g is the
        // zero one, the opposite of e.
        if (std::fabs(prod) < kDimTol) prod = std::fabs(gc) >= kDimTol ? gc : gc - ec;
        if (prod < 0) l = -l;
    };
    flip(ld->x, g.x, e.x);
    flip(ld->y, g.y, e.y);
}

// Mode 1 turns the stored offset itself. Modes 2 and 3 turn the leader direction and rebuild the
// offset from p[3] and p[2] as they stand at the call. Other modes change nothing here.
void CZlDim::_ckRotateRadText(CZlBase* base, double sn, double cs, tagDVT2D* ld, const tagDVT2D* p) {
    _CZlFont& f = m_strAttr.m_font;
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 1) {
        const double x = f.m_dRefOffX, y = f.m_dRefOffY;
        f.m_dRefOffX = x * cs - y * sn;
        f.m_dRefOffY = x * sn + y * cs;
    } else if (lm == 2 || lm == 3) {
        _ckSetFreeLeader(base, ld, {ld->x * cs - ld->y * sn, ld->x * sn + ld->y * cs}, p[3], p[2]);
    }
}

void CZlDim::_ckMirrorRadTextY(tagDVT2D* ld) {
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm != 2 && lm != 3) return;
    ld->y = -ld->y;
    if (ld->x != 0.0 || ld->y != 0.0) m_strAttr.m_font.m_vtDir = dimUnit(readable(*ld));
}

void CZlDim::_ckMirrorRadText(CZlBase* base, const tagDVT2D* c, double sn, double cs, const tagDVT2D& lead,
                              tagDVT2D* ld, const tagDVT2D* p) {
    // lead is a point, not a direction: its mirror image minus p[3] gives the new leader
    // direction.
    tagDVT2D m = lead;
    _kMirrorVT2Ds(1, &m, c, sn, cs);
    const tagDVT2D d = sub(m, p[3]);
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 2 || lm == 3) {
        _ckMirrorDimFontLfFree(sn, cs);
        // Comes after the font's mirroring, so that the text direction and offset set here are the
        // ones that remain.
        _ckSetFreeLeader(base, ld, d, p[3], p[2]);
        return;
    }
    if (lm == 1) _ckMirrorDimFontLfText(sn, cs);
    *ld = d;
}

// No lengths by default. A null term makes the attribute helpers below do nothing or return 0.
CZlDim::DimRadLens CZlDim::_ckRadLens() {
    return {};
}

void CZlDim::_ckAnnScaleRad(CZlEntGrp* grp, double f, const tagDVT2D* p, int mode) {
    _CZlFont& font = m_strAttr.m_font;
    font.ckAntScale_CZlFont(f);
    // A negative mode means the offset is scaled in every leader mode.
    if (mode < 0 || m_dimAttr.m_byLeaderMode == mode) {
        tagDVT2D a{0.0, 0.0};
        _ckCalDimrStdTextRefOffset(radBase(grp), &a.x, &a.y, p);
        // Only the deviation from the standard offset is scaled: standard 2, stored 5 and f = 2
        // give 2 + 3 * 2 = 8.
        font.m_dRefOffX = a.x + (font.m_dRefOffX - a.x) * f;
        font.m_dRefOffY = a.y + (font.m_dRefOffY - a.y) * f;
    }
    const DimRadLens l = _ckRadLens();
    for (double* v : {l.term, l.shaft, l.gap, l.over})
        if (v) *v *= f;
    coInvalidate();
}

int CZlDim::_ckMoveRadFinish(CZlEntGrp* grp, int index, double rho) {
    _ckReCalcRDHLine(grp, index);
    if (m_dimAttr.m_byLeaderMode == 1) {
        _CZlFont& f = m_strAttr.m_font;
        // The offset is a vector, so it turns about the origin and not about the dimension's
        // centre.
        const tagDVT2D o = turnAbout({f.m_dRefOffX, f.m_dRefOffY}, {0.0, 0.0}, rho);
        f.m_dRefOffX = o.x;
        f.m_dRefOffY = o.y;
    }
    // The region is calculated last because it covers the text that this call rebuilds.
    ckChxEntPnt(grp, _ckDimbdrPts(), 1, nullptr);
    ckCalReg2D(nullptr, grp);
    return 1;
}

void CZlDim::_ckGetRadAttr(CZlBase* base, CZlDimExAttr* attr) {
    CZlDim::ckGetCZlDimExAttr(base, attr);
    const DimRadLens l = _ckRadLens();
    if (!attr || !l.term) return;
    attr->m_dTermLength = *l.term;
    if (l.shaft) attr->m_dShaftLength = *l.shaft;
    if (l.gap) attr->m_dDimDistance = *l.gap;
    if (l.over) attr->m_dOvershoot = *l.over;
}

void CZlDim::_ckPutRadAttr(const CZlDimExAttr* attr) {
    const DimRadLens l = _ckRadLens();
    if (!attr || !l.term) return;
    _ckPutDimExAttrKeepLeader(attr);
    *l.term = attr->m_dTermLength;
    if (l.shaft) *l.shaft = attr->m_dShaftLength;
    if (l.gap) *l.gap = attr->m_dDimDistance;
    if (l.over) *l.over = attr->m_dOvershoot;
}

int CZlDim::_ckIsSameRadAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    const DimRadLens l = _ckRadLens();
    if (!attr || !l.term) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    if (!CZlDim::ckIsSameCZlDimExAttr(attr, &map)) return 0;
    // Each length is compared exactly, and one the class lacks counts as equal. The number is the
    // map entry that switches the comparison on.
    const struct {
        int byte;
        bool same;
    } checks[] = {
        {7, attr->m_dTermLength == *l.term},
        {10, !l.shaft || attr->m_dShaftLength == *l.shaft},
        {0, !l.gap || attr->m_dDimDistance == *l.gap},
        {3, !l.over || attr->m_dOvershoot == *l.over},
        {27, (attr->m_byFixedText != 0) == (m_dimAttr.kmDimA_textFlag() != 0)},
    };
    for (const auto& c : checks)
        if (map.ckIsOn(c.byte) && !c.same) return 0;
    return 1;
}

int CZlDim::_ckChxRadAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    const DimRadLens l = _ckRadLens();
    if (!attr || !l.term) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    // The base applies its share first; the lengths follow, each only if its map entry is on and
    // the class has it.
    CZlDim::ckChxCZlDimExAttr(grp, attr, &map);
    if (map.ckIsOn(7)) *l.term = attr->m_dTermLength;
    if (map.ckIsOn(10) && l.shaft) *l.shaft = attr->m_dShaftLength;
    if (map.ckIsOn(0) && l.gap) *l.gap = attr->m_dDimDistance;
    if (map.ckIsOn(3) && l.over) *l.over = attr->m_dOvershoot;
    coInvalidate();
    return 1;
}

void CZlDim::_ckCalReg2DRad(CKDReg2D* reg, CZlEntGrp* grp, const tagDVT2D& d, int maxMode, const tagDVT2D* extra,
                            int nExtra, bool withoutFig) {
    CZlBase* base = radBase(grp);
    _CZlFont& f = m_strAttr.m_font;
    int lm = m_dimAttr.m_byLeaderMode;
    if (lm >= 2 && lm <= maxMode && (std::fabs(d.x) > 1e-15 || std::fabs(d.y) > 1e-15)) {
        // A direction without an x part counts as right when it points up, so (0, 1) gives mode 2
        // and place 1, and (0, -1) mode 3 and place 7.
        const bool right = std::fabs(d.x) >= kDimTol ? d.x >= 0 : d.y >= 0;
        f.m_byPlace = right ? 1 : 7;
        m_dimAttr.m_byLeaderMode = BYTE(right ? 2 : 3);
        lm = m_dimAttr.m_byLeaderMode;
        f.m_vtDir = dimUnit(readable(d));
    }
    m_pDrawFig.reset();
    if (base && base->ckIsNeedUpdateEnt()) {
        // The recomputation may set the text direction anew, so that of a free leader is put back
        // afterwards.
        const tagDVT2D dir = f.m_vtDir;
        ckChxEntPnt(grp, nullptr, 1, nullptr);
        if (lm == 2 || lm == 3) f.m_vtDir = dir;
    }
    m_pDrawFig.reset(ckCalcDrawFig(grp));
    ckCalDimTextBox(grp, ckGetVtVal(), 0, nullptr);
    if (m_pDrawFig) {
        m_pDrawFig->ckCalReg2D(&m_reg);
    } else {
        // Without a figure the region has to start from a real point; the text box corners then
        // extend it.
        m_reg.kInit(m_textBox[0]);
    }
    m_reg.kExpand(4, m_textBox);
    // The extra points count without a figure only if the caller asks for it through withoutFig.
    for (int i = 0; i < ((m_pDrawFig || withoutFig) ? nExtra : 0); ++i)
        m_reg.kExpand(extra[i]);
    if (reg) *reg = m_reg;
    _coValidate();
}
