// Parameter execution of dimensions: each kind moves a copy of its points and commits them
// through ckParamChxEntPnt, which re-lays the dimension and refreshes an automatic value.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/ppp_tbl.h"
#include "db/special/param_exe.h"
#include "db/text/dim.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"

#include <algorithm>
#include <cmath>

// Applies an executed drawing parameter to the points of dimensions. Item codes become point
// indexes, new positions are worked out on local copies, and the commit below receives them with
// the automatic value measured beforehand, which the coordinate dimension leaves out. The radial
// kinds share one rule, the two angle kinds share their marks, fillet and turning helpers, and the
// ordinate and half kinds share another rule. Results need care: some paths return 0 after the
// points were committed, so 0 does not prove that the dimension is unchanged.
int CZlDim::ckParamChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, const double* autoValue) {
    // Saved before the points change, because it is both the wording handed to
    // ckChxSameAutoValueStr and the fallback when that returns an empty string.
    const QString text = m_strAttr.m_str;
    if (!ckChxEntPnt(grp, pts, 0, nullptr)) return 0;
    if (autoValue && !m_dimAttr.kmDimA_textFlag()) {
        const QString next = ckChxSameAutoValueStr(grp, text, *autoValue, 0);
        m_strAttr.m_str = next.isEmpty() ? text : next;
    }
    // Invalidation and the new extents belong between the begin and end calls; without a group or
    // base they still happen, just without that bracket.
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (base) base->ckUpdateEntBegin();
    coInvalidate();
    ckCalReg2D(nullptr, grp);
    if (base) base->ckUpdateEntEnd();
    return 1;
}

// ---------------------------------------------------------------- shared

namespace {

using DpV = tagDVT2D;

DpV dpSub(const DpV& a, const DpV& b) { return {a.x - b.x, a.y - b.y}; }
DpV dpAdd(const DpV& a, const DpV& b) { return {a.x + b.x, a.y + b.y}; }
DpV dpMul(const DpV& a, double f) { return {a.x * f, a.y * f}; }
double dpCross(const DpV& a, const DpV& b) { return a.x * b.y - a.y * b.x; }
double dpDot(const DpV& a, const DpV& b) { return a.x * b.x + a.y * b.y; }
double dpLen(const DpV& a) { return std::hypot(a.x, a.y); }
bool dpSame(const DpV& a, const DpV& b) { return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6; }
// Distance below 1e-6, tested on the squared length. dpSame tests each axis by itself, so points
// 0.9e-6 apart on both axes are equal there but not here (1.62e-12 against 1e-12).
bool dpSame2(const DpV& a, const DpV& b) { return dpDot(dpSub(a, b), dpSub(a, b)) < 1e-12; }
// A zero vector gives (1, 0), so a caller that must tell a collapsed segment from a horizontal one
// has to test the length itself.
DpV dpUnit(const DpV& a) {
    const double l = dpLen(a);
    return l > 0.0 ? dpMul(a, 1.0 / l) : DpV{1.0, 0.0};
}
// Foot of p on the endless line through a and b: for a (0,0), b (10,0) and p (3,4) the factor is
// 30/100 and the foot (3,0). Coinciding a and b give a, which avoids the division by zero.
DpV dpFoot(const DpV& p, const DpV& a, const DpV& b) {
    const DpV d = dpSub(b, a);
    const double l2 = dpDot(d, d);
    if (l2 < 1e-40) return a;
    return dpAdd(a, dpMul(d, dpDot(dpSub(p, a), d) / l2));
}
DpV dpRot(const DpV& p, const DpV& c, double cs, double sn) {
    const DpV d = dpSub(p, c);
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}

// The point index a listed item names on a copy of cn points; -1 for codes outside
// 601..820 and for indexes past the copy (only a damaged file holds them).
int dpIndex(const _CZlPpp& it, int cn) {
    const int code = it.m_wPntCode;
    if (code <= 600 || code >= 821) return -1;
    // Code 607 is point 0, so 609 gives 2. Codes 601 to 606 pass the range test but give a
    // negative index and end as -1 too.
    const int k = code - 607;
    return (k >= 0 && k < cn) ? k : -1;
}

// Listed items with a code in 601..820, counted.
int dpCount(int n, const _CZlPpp* items) {
    // Goes by the code range alone, so codes 601 to 606 and indexes past the copy count as well;
    // users of the sum must cap it at their number of points.
    int c = 0;
    for (int i = 0; i < n; ++i)
        if (items[i].m_wPntCode > 600 && items[i].m_wPntCode < 821) ++c;
    return c;
}

// Copies of the entity's first cap feature points into old and pts; their number.
int dpFeatures(CZlEnt& e, DpV* old, DpV* pts, int cap) {
    // Missing features count as zero points. Entries past the returned number keep what the caller
    // put there, so callers zero their arrays and check the number.
    int cn = 0;
    const DpV* f = e.ckGetPaFeatureVts(&cn, nullptr, nullptr);
    cn = f ? std::min(cn, cap) : 0;
    std::copy(f, f + cn, old);
    std::copy(old, old + cn, pts);
    return cn;
}

// Moves pts[k] as a point of reference ref would move (own reference when ref is pts[k]).
void dpRef(const _CKParamExeInfo& info, const DpV* old, DpV* pts, int k, const DpV& ref) {
    info.ckGetDesRefVT(old[k], ref, &pts[k]);
}

} // namespace

// ---------------------------------------------------------------- radial rule

int CZlDim::_ckExecuteParamDimbdr(_CKParamExeInfo& info, int n, _CZlPpp* items, const tagDVT2D* old, tagDVT2D* pts,
                                  int cn) {
    // Returns 1 with pts filled, or -1 when points 0 and 1 end up together; the caller does the
    // commit. cn must not exceed 8, the size of mark.
    bool mark[8] = {};
    for (int i = 0; i < n; ++i) {
        const int k = dpIndex(items[i], cn);
        if (k >= 0) mark[k] = true;
    }
    const bool fillet = info.ckIsFillet();
    const bool diameter = ckType() == 17;
    DpV d{0.0, 0.0};
    // A length parameter is evaluated once, at point 0, and that shift goes to each marked point,
    // so the marked points keep their distances to one another.
    if (info.ckIsLength()) {
        DpV p0 = old[0];
        info.ckGetDesVT(old[0], &p0);
        d = dpSub(p0, old[0]);
    }
    // Unmarked points stay where the caller's copy has them. In a fillet a dimension of a type
    // other than 17 gets nothing from this loop; the scaling further down places its points.
    for (int k = 0; k < cn; ++k) {
        if (!mark[k]) continue;
        if (info.ckIsLength())
            pts[k] = dpAdd(old[k], d);
        else if (info.ckIsAngle())
            info.ckGetDesVT(old[k], &pts[k]);
        else if (!fillet)
            info.ckGetDesRefVT_Paramr(old[k], old[k], &pts[k]);
        else if (diameter)
            info.ckGetDesRefVT_Fillet(old[k], &pts[k]);
    }
    const int kind = m_dimAttr.m_byKind;
    // For kinds 16 and 22 point 0 follows when point 1 moved alone, so the vector between them
    // survives the move.
    if ((kind == 16 || kind == 22) && mark[1] && !mark[0] && !fillet) pts[0] = dpAdd(old[0], dpSub(pts[1], old[1]));
    if (!fillet) return dpSame(pts[0], pts[1]) ? -1 : 1;
    const DpV Q = info.m_newCent;
    const double r1 = dpLen(dpSub(old[1], old[0]));
    // Scale from the old radius to the new one: with point 1 at distance 5 from point 0 and a new
    // value of 8, s is 1.6, and a point 10 from the old centre lands 16 from Q. A vanishing old
    // radius keeps scale 1.
    const double s = r1 > 1e-10 ? info.m_dNewVal / r1 : 1.0;
    auto onNew = [&](int k) { pts[k] = dpAdd(Q, dpMul(dpSub(old[k], old[0]), s)); };
    if (kind == 10 || kind == 11) {
        onNew(1);
        if (cn > 3) onNew(3);
        // Point 2 keeps its offset from point 1 unscaled, so it is set after point 1 has been
        // placed.
        pts[2] = dpAdd(pts[1], dpSub(old[2], old[1]));
        // Mirrors point 2 through point 1 once it has crossed to the far side of the centre. With
        // point 1 at Q+(5,0) and an old offset of (-8,0), point 2 falls on Q+(-3,0) and is moved
        // to Q+(13,0).
        if (kind == 10 && dpDot(dpSub(pts[2], Q), dpSub(pts[1], Q)) < 1e-6) pts[2] = dpSub(dpMul(pts[1], 2.0), pts[2]);
    } else {
        // The other kinds go by the number of listed items, not their codes: three items scale
        // points 1 and 2.
        const int m = std::min(dpCount(n, items), cn);
        for (int k = 1; k < m; ++k) onNew(k);
    }
    // The centre is written last; the scaling above reads old and Q, so it does not depend on
    // this.
    pts[0] = Q;
    return dpSame(pts[0], pts[1]) ? -1 : 1;
}

// Runs the radial rule on the four feature points and then sorts them back into the record: the
// fourth is kept in auxPt, while the commit gets the record's own point 3.
int CZlDimr::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    DpV old[4] = {}, pts[4] = {};
    if (dpFeatures(*this, old, pts, 4) < 4) return -1;
    // Measured before anything moves; the commit needs the old value to renew the text.
    const double before = coGetDimnAutoValue(info.thisEntGrp(), 0, 0);
    const int r = _ckExecuteParamDimbdr(info, n, items, old, pts, 4);
    if (r == -1) return -1;
    // auxPt has to be set before the commit, which lays the dimension out again. It is written
    // only once the rule has accepted the new points.
    m_dimr.auxPt = pts[3];
    pts[3] = m_dimr.pts[3];
    return ckParamChxEntPnt(info.thisEntGrp(), pts, &before);
}

// Works straight on the record's point array, so the moved copy can be committed without any
// sorting back.
int CZlDimb::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    DpV old[_CZlDimb::kPtCn], pts[_CZlDimb::kPtCn];
    std::copy(m_dimb.pts, m_dimb.pts + _CZlDimb::kPtCn, old);
    std::copy(old, old + _CZlDimb::kPtCn, pts);
    const double before = coGetDimnAutoValue(info.thisEntGrp(), 0, 0);
    const int r = _ckExecuteParamDimbdr(info, n, items, old, pts, _CZlDimb::kPtCn);
    if (r == -1) return -1;
    return ckParamChxEntPnt(info.thisEntGrp(), pts, &before);
}

// The feature list holds five or six points, and its last two are the auxiliary points. With six,
// the fourth is the record's point 3; with five, the list skips it and the record's value is
// committed unchanged.
int CZlDimd::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    DpV old[6] = {}, pts[6] = {};
    const int cn = dpFeatures(*this, old, pts, 6);
    if (cn < 5) return -1;
    const double before = coGetDimnAutoValue(info.thisEntGrp(), 0, 0);
    const int r = _ckExecuteParamDimbdr(info, n, items, old, pts, cn);
    if (r == -1) return -1;
    m_dimd.auxPt[0] = pts[cn - 2];
    m_dimd.auxPt[1] = pts[cn - 1];
    DpV q[_CZlDimd::kPtCn];
    std::copy(pts, pts + 3, q);
    q[3] = cn == 6 ? pts[3] : m_dimd.pts[3];
    return ckParamChxEntPnt(info.thisEntGrp(), q, &before);
}

// ---------------------------------------------------------------- angle and arc length

namespace {

// The listed marks of an angle or arc-length dimension: vertex, first and second side; other
// listed points (from 9 on) are moved at once. Radius parameters move every listed point.
struct AngleMarks {
    // Odd indexes 1 to 7 mark the first side and even ones 2 to 8 the second, so a mark on point 6
    // moves the second side as a whole.
    bool vertex = false, first = false, second = false;
};

AngleMarks angleMarks(const _CKParamExeInfo& info, int n, const _CZlPpp* items, const DpV* old, DpV* pts, int cn) {
    AngleMarks m;
    for (int i = 0; i < n; ++i) {
        const int k = dpIndex(items[i], cn);
        if (k < 0) continue;
        // A radius parameter leaves all three marks false; the callers' steps for vertex and sides
        // are then skipped, and the points moved here stand.
        if (info.ckIsRadius()) {
            info.ckGetDesRefVT_Paramr(old[k], old[k], &pts[k]);
        } else if (k == 0) {
            m.vertex = true;
        } else if (k <= 8) {
            (k % 2 ? m.first : m.second) = true;
        } else {
            info.ckGetDesVT(old[k], &pts[k]);
        }
    }
    return m;
}

// Fillet rule: with at least `least` listed points, points 1..m go about the new centre at the
// new radius (0 when point 1 lies on the vertex); the vertex goes on the centre; commit.
int angleFillet(CZlDim& dim, const _CKParamExeInfo& info, int m, int least, const DpV* old, DpV* pts, int cn,
                double before) {
    // The count m stands for points 1 to m, whatever codes were listed. With point 1 at distance 5
    // from the vertex and a new value of 10, offsets from the vertex double. Below `least` the
    // vertex alone moves onto the new centre.
    if (m >= least) {
        const double d = dpLen(dpSub(old[1], old[0]));
        if (d < 1e-10) return 0;
        const double s = info.m_dNewVal / d;
        for (int k = 1; k <= m && k < cn; ++k) pts[k] = dpAdd(info.m_newCent, dpMul(dpSub(old[k], old[0]), s));
    }
    pts[0] = info.m_newCent;
    return dim.ckParamChxEntPnt(info.thisEntGrp(), pts, &before);
}

// Turns the whole dimension about the parameter's vertex when the rotation applies; 1.
int angleTurnWhole(CZlDim& dim, const _CKParamExeInfo& info, const DpV& vertex) {
    DpV c, cs;
    // Without a rotation the dimension stays as it is, and the result is still 1.
    if (!info.coGetRotParam(vertex, &c, &cs)) return 1;
    CZlEntGrp* grp = info.thisEntGrp();
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    // The rotation acts on the entity itself and bypasses ckParamChxEntPnt, so this function
    // repeats the invalidation and extents update; the value text is not renewed here.
    dim.ckRotate(&c, cs.y, cs.x, grp);
    if (base) base->ckUpdateEntBegin();
    dim.coInvalidate();
    dim.ckCalReg2D(nullptr, grp);
    if (base) base->ckUpdateEntEnd();
    return 1;
}

} // namespace

// Places the arc ends 3 and 4 after the vertex and side points 1 and 2 have moved. Returns 1 when
// placed, -1 when the radius vanishes, point 1 meets the vertex or an arc end does, and 0 when
// point 2 meets the vertex; on anything but 1 the caller must not commit.
int CZlDima::s_ckSetDimaPnt(const tagDVT2D* old, tagDVT2D* pts) {
    // Equal shifts of the vertex and both side points mean a plain translation, so the arc ends
    // shift along and the radius is kept exactly.
    const DpV d0 = dpSub(pts[0], old[0]);
    if (dpSame(d0, dpSub(pts[1], old[1])) && dpSame(d0, dpSub(pts[2], old[2]))) {
        pts[3] = dpAdd(old[3], d0);
        pts[4] = dpAdd(old[4], d0);
        return 1;
    }
    const DpV a3 = dpSub(old[3], old[0]), a4 = dpSub(old[4], old[0]);
    // Half the signed angle from point 3 to point 4 gives B, the middle of the old arc. The new
    // radius runs from the moved vertex to B, so the arc keeps passing through it. With ends
    // (10,0) and (0,10) about (0,0), B is (7.07,7.07); a vertex moved to (1,0) gives radius 9.32.
    const double half = std::atan2(dpCross(a3, a4), dpDot(a3, a4)) / 2.0;
    const DpV B = dpRot(old[3], old[0], std::cos(half), std::sin(half));
    const double r = dpLen(dpSub(pts[0], B));
    if (r < 1e-6 || dpSame(pts[1], pts[0])) return -1;
    if (dpSame(pts[2], pts[0])) return 0;
    // When the old arc end lay on the backward extension of side 1, the negative radius keeps both
    // new ends on the backward extensions.
    const bool flip = dpDot(dpSub(old[1], old[0]), dpSub(old[3], old[0])) < 0.0;
    const double sg = flip ? -r : r;
    pts[3] = dpAdd(pts[0], dpMul(dpUnit(dpSub(pts[1], pts[0])), sg));
    pts[4] = dpAdd(pts[0], dpMul(dpUnit(dpSub(pts[2], pts[0])), sg));
    if (dpSame(pts[3], pts[0]) || dpSame(pts[4], pts[0])) return -1;
    return 1;
}

// Moves vertex and sides by their marks, then has s_ckSetDimaPnt derive the arc ends. Results
// other than 1 from that step are passed on without a commit.
int CZlDima::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    constexpr int cn = _CZlDima::kPtCn;
    DpV old[cn], pts[cn];
    std::copy(m_dima.pts, m_dima.pts + cn, old);
    std::copy(old, old + cn, pts);
    CZlEntGrp* grp = info.thisEntGrp();
    const double before = s_ckGetDimnAutoValue(m_dimAttr.m_byKind, old, 0);
    if (info.ckIsFillet()) return angleFillet(*this, info, dpCount(n, items), 2, old, pts, cn, before);
    const AngleMarks mk = angleMarks(info, n, items, old, pts, cn);
    // An angle parameter centred elsewhere can only turn the dimension as a whole, which needs the
    // vertex and both sides marked; otherwise 1 is returned and nothing is committed. If the
    // vertex is the centre, the marked sides move separately below.
    if (info.ckIsAngle() && dpDot(dpSub(old[0], info.m_base), dpSub(old[0], info.m_base)) > 1e-12) {
        if (!(mk.vertex && mk.first && mk.second)) return 1;
        return angleTurnWhole(*this, info, old[0]);
    }
    if (mk.vertex) info.ckGetDesVT(old[0], &pts[0]);
    if (mk.first) info.ckGetDesVT(old[1], &pts[1]);
    if (mk.second) info.ckGetDesVT(old[2], &pts[2]);
    const int r = s_ckSetDimaPnt(old, pts);
    if (r != 1) return r;
    return ckParamChxEntPnt(grp, pts, &before);
}

// Uses the same record as CZlDima but moves arc ends 3 and 4 directly with their sides instead of
// deriving them.
int CZlDimk::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    constexpr int cn = _CZlDima::kPtCn;
    DpV old[cn], pts[cn];
    std::copy(m_dima.pts, m_dima.pts + cn, old);
    std::copy(old, old + cn, pts);
    CZlEntGrp* grp = info.thisEntGrp();
    const double before = coGetDimnAutoValue(grp, 0, 0);
    if (info.ckIsFillet()) return angleFillet(*this, info, dpCount(n, items), 1, old, pts, cn, before);
    const AngleMarks mk = angleMarks(info, n, items, old, pts, cn);
    if (info.ckIsAngle()) {
        // Unlike CZlDima, an angle parameter centred on the vertex turns the whole dimension
        // whatever is marked; off centre, the vertex and both sides must be marked.
        const bool atCentre = !(dpDot(dpSub(old[0], info.m_base), dpSub(old[0], info.m_base)) > 1e-12);
        if (atCentre || (mk.vertex && mk.first && mk.second)) return angleTurnWhole(*this, info, old[0]);
        return 1;
    }
    if (mk.vertex) info.ckGetDesVT(old[0], &pts[0]);
    if (mk.first) {
        info.ckGetDesVT(old[1], &pts[1]);
        info.ckGetDesVT(old[3], &pts[3]);
    }
    if (mk.second) {
        info.ckGetDesVT(old[2], &pts[2]);
        info.ckGetDesVT(old[4], &pts[4]);
    }
    // A side point on the vertex leaves no direction for that side, so the move is refused before
    // the commit.
    if (dpSame(pts[0], pts[1]) || dpSame(pts[0], pts[2])) return -1;
    return ckParamChxEntPnt(grp, pts, &before);
}

// ---------------------------------------------------------------- chamfer

int CZlDimc::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    DpV old[5] = {}, pts[5] = {};
    const int cn = dpFeatures(*this, old, pts, 5);
    if (cn < 2) return -1;
    CZlEntGrp* grp = info.thisEntGrp();
    const double before = coGetDimnAutoValue(grp, 0, 0);
    // The listed points are counted; the first m points move, whatever their codes.
    const int m = std::min(dpCount(n, items), cn);
    // Under a length parameter with the CENT flag, points 0 and 1 may shift differently. Equal
    // shifts translate the m points; unequal ones turn the chamfer, and the remaining points have
    // to be rebuilt.
    if (info.ckIsLength() && info.ckIsParamCENT() && m >= 2) {
        DpV d0, d1;
        info._ckCalParamlCentVt(old[0], nullptr, &d0);
        info._ckCalParamlCentVt(old[1], nullptr, &d1);
        if (dpSame(d0, d1)) {
            for (int k = 0; k < m; ++k) pts[k] = dpAdd(old[k], d0);
        } else {
            pts[0] = dpAdd(old[0], d0);
            pts[1] = dpAdd(old[1], d1);
            // Point 2 becomes the middle of the moved ends, and point 3 turns with them. With ends
            // (1,0) and (-1,0) about (0,0), shifts (0,1) and (0,-1) turn the chamfer by 45
            // degrees, so an old point 3 at (0,5) goes to (-3.54,3.54).
            if (m > 2) pts[2] = dpMul(dpAdd(pts[0], pts[1]), 0.5);
            const DpV a = dpSub(old[0], old[2]), b = dpSub(pts[0], old[2]);
            const double t = std::atan2(dpCross(a, b), dpDot(a, b));
            const DpV v3 = dpRot(old[3], old[2], std::cos(t), std::sin(t));
            const DpV p3 = dpAdd(pts[2], dpSub(v3, old[2]));
            if (m > 3) pts[3] = p3;
            if (m > 4) pts[4] = p3;
        }
    } else if (info.ckIsLength() && info.ckIsParamCENT()) {
        for (int k = 0; k < m; ++k) {
            DpV d;
            info._ckCalParamlCentVt(old[k], nullptr, &d);
            pts[k] = dpAdd(old[k], d);
        }
    } else {
        for (int k = 0; k < m; ++k) {
            if (info.ckIsLength())
                pts[k] = dpAdd(old[k], info.m_move);
            else if (info.ckIsAngle())
                info.ckGetDesVT(old[k], &pts[k]);
            else if (info.ckIsFillet())
                info.ckGetDesRefVT_Fillet(old[k], &pts[k]);
            else
                info.ckGetDesRefVT_Paramr(old[k], old[k], &pts[k]);
        }
    }
    if (dpSame(pts[0], pts[1])) return -1;
    // The fifth feature point is extBase, not the record's point 4, so it is stored here and the
    // commit gets the record's point 4 unchanged.
    if (cn == 5) m_dimc.extBase = pts[4];
    DpV q[_CZlDimc::kPtCn];
    std::copy(pts, pts + 4, q);
    q[4] = m_dimc.pts[4];
    return ckParamChxEntPnt(grp, q, &before);
}

// ---------------------------------------------------------------- linear

namespace {

bool dimlRunKind(int k) { return k == 3 || k == 4; }

} // namespace

// Tells whether both ends of the dimension line have the same offset from their definition points,
// in which case the offsets can turn with the measured segment.
int CZlDiml::s_ckIsSameDist_Mr_It(const tagDVT2D* p) {
    return dpSame(dpSub(p[2], p[0]), dpSub(p[3], p[1])) ? 1 : 0;
}

// 1 when point 8 lies to the left of the direction from point 0 to point 1; on the line or to the
// right gives 0.
int CZlDiml::s_ckGetDstSsltDirFg(const tagDVT2D* p) {
    return dpCross(dpSub(p[1], p[0]), dpSub(p[8], p[0])) >= 1e-200 ? 1 : 0;
}

void CZlDiml::s_ckGetDstSsltPnts(tagDVT2D* p, int dirFlag) {
    const DpV d = dpSub(p[1], p[0]);
    // Flag 1 takes the normal to the left of the measured segment, any other value the one to the
    // right; it must come from s_ckGetDstSsltDirFg on the old points to keep the side.
    const DpV perp = dirFlag == 1 ? DpV{-d.y, d.x} : DpV{d.y, -d.x};
    const DpV a = dpSub(p[4], p[0]);
    double t = std::atan2(dpCross(a, perp), dpDot(a, perp));
    const double pi = 3.14159265358979323846;
    if (t < 0.0) t += 2.0 * pi;
    // Adding the full turn to a tiny negative angle can round to exactly 2 pi, which this brings
    // back to 0.
    if (t >= 2.0 * pi) t -= 2.0 * pi;
    // Folds angles of the rear half plane: 170 degrees becomes 10 and 200 becomes -20, while 300
    // stays.
    if (t > pi / 2.0 && t < 3.0 * pi / 2.0) t = pi - t;
    s_ckCalSsltPnts(p, t);
}

// The definition point that stayed keeps the dimension line's offsets; they turn with the
// measured segment.
void CZlDiml::s_reSetDimnDistBasePoint(int kind, const tagDVT2D* old, tagDVT2D* p) {
    const bool firstStayed = dpLen(dpSub(p[0], old[0])) < 1e-6;
    const DpV a = dpSub(old[1], old[0]), b = dpSub(p[1], p[0]);
    const double t = std::atan2(dpCross(a, b), dpDot(a, b));
    const double cs = std::cos(t), sn = std::sin(t);
    const int s = firstStayed ? 0 : 1;
    // Point k keeps its offset from definition point `from`, turned by t. For old points (0,0) and
    // (10,0), a new point 1 at (0,10) turns by 90 degrees, so an old point 3 at (10,4) goes to
    // (-4,10).
    auto place = [&](int k, int from) {
        const DpV r = dpRot(old[k], old[from], cs, sn);
        p[k] = dpAdd(p[from], dpSub(r, old[from]));
    };
    place(2, 0);
    place(3, 1);
    if (kind == 2 || kind == 3 || kind == 4) place(11, 1);
    // Here alone the stayed end matters: point 7 hangs on the definition point that did not move.
    if (kind == 5 || kind == 7) place(7, s);
}

// Handles a move that has a component along the dimension line. Each marked side moves as a group;
// if the line then points away from D, its ends are corrected to restore the old direction or, for
// equal offsets, turned with the measured segment. For kind 6 `same` carries the side flag instead
// of the equal-offset flag.
int CZlDiml::_ckExecuteParam(_CKParamExeInfo& info, const tagDVT2D* old, const tagDVT2D& F, tagDVT2D* p, bool* mk,
                             const tagDVT2D& D, int mode, int same) {
    const int kind = _ckLinKind();
    const bool run = dimlRunKind(kind);
    for (int side = 0; side < 2; ++side) {
        bool any = false;
        // Side 0 owns the even points 0 to 8 and side 1 the odd points 1 to 9; one mark in a group
        // marks all of it.
        for (int k = side; k <= 8 + side; k += 2) any = any || mk[k];
        if (!any) continue;
        for (int k = side; k <= 8 + side; k += 2) mk[k] = true;
        if (run && side == 0 && dpSame(old[11], old[2])) mk[11] = true;
        DpV own = old[side];
        info.ckGetDesRefVT(old[side], old[side], &own);
        // Mode 2 leaves point 0 in place and mode 3 point 1, and mode 1 shifts the rest of the
        // side with its definition point; ckExecuteParam passes 0.
        const bool leaveOut = (mode == 2 && side == 0) || (mode == 3 && side == 1);
        if (!leaveOut) p[side] = own;
        for (int k = side + 2; k <= 8 + side; k += 2) {
            if (mode == 1)
                p[k] = dpAdd(old[k], dpSub(p[side], old[side]));
            else
                dpRef(info, old, p, k, F);
        }
    }
    if (kind == 2) dpRef(info, old, p, 11, F);
    if (info.ckIsRadius()) {
        // a and b keep the line as moved while both ends are replaced by the feet of their
        // definition points on it.
        const DpV a = p[2], b = p[3];
        p[2] = dpFoot(p[0], a, b);
        p[3] = dpFoot(p[1], a, b);
    }
    DpV D2;
    if (run) {
        if (mk[11]) dpRef(info, old, p, 11, F);
        D2 = dpSub(p[11], p[3]);
        // When point 11 gives no turn against D, or sits on point 3, the line between the ends is
        // examined instead.
        if (std::fabs(dpCross(D2, D)) < 1e-6) D2 = dpSub(p[3], p[2]);
    } else {
        D2 = dpSub(p[3], p[2]);
    }
    if (std::fabs(dpCross(dpUnit(D2), dpUnit(D))) >= 1e-6) {
        if (kind == 6) {
        } else if (same) {
            s_reSetDimnDistBasePoint(kind, old, p);
        } else if (run && mk[11]) {
            // e is the part of point 11's offset across D. An unmarked side takes it up, so the
            // line keeps its direction at the new height.
            const DpV G = dpFoot(p[11], p[3], dpAdd(p[3], D));
            const DpV e = dpSub(p[11], G);
            if (!mk[0]) p[2] = dpAdd(p[2], e), p[4] = dpAdd(p[4], e);
            if (!mk[1]) p[3] = dpAdd(p[3], e), p[5] = dpAdd(p[5], e);
            return 1;
        } else {
            // s is the side to be levelled: side 1 if side 0 is marked, otherwise side 0. With D
            // (10,0), X (0,5) and Y (10,8), X slides along the normal to (0,8), and the matching
            // line end takes the same shift (0,3).
            const int s = mk[0] ? 1 : 0;
            DpV& X = p[4 + s];
            const DpV& Y = p[5 - s];
            const DpV nrm{-D.y, D.x};
            const DpV foot = dpFoot(Y, X, dpAdd(X, nrm));
            const DpV mv = dpSub(foot, X);
            X = foot;
            p[2 + s] = dpAdd(p[2 + s], mv);
            if (run) p[11] = dpAdd(p[11], mv);
        }
    }
    // Runs last, since it rebuilds the slanted points from the final definition points.
    if (kind == 6 && !info.ckIsRadius()) s_ckGetDstSsltPnts(p, same);
    return 1;
}

int CZlDiml::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    constexpr int cn = _CZlDiml::kPtCn;
    int fn = 0;
    // fn limits which indexes the items may name, while the points themselves come from the
    // record.
    ckGetPaFeatureVts(&fn, nullptr, nullptr);
    DpV old[cn], p[cn];
    std::copy(m_diml.pts, m_diml.pts + cn, old);
    std::copy(old, old + cn, p);
    CZlEntGrp* grp = info.thisEntGrp();
    const double before = coGetDimnAutoValue(grp, 0, 0);
    const int kind = _ckLinKind();
    const bool run = dimlRunKind(kind);
    bool mk[cn] = {};
    if (info.ckIsAngle()) {
        for (int i = 0; i < n; ++i) {
            const int k = dpIndex(items[i], fn);
            if (k >= 0 && k != 10) info.ckGetDesVT(old[k], &p[k]);
        }
    } else {
        // Foot of the parameter's base on the stored dimension line; points on that line move by
        // this reference, so that they move alike.
        const DpV F = dpFoot(info.m_base, old[2], old[3]);
        for (int i = 0; i < n; ++i) {
            const int k = dpIndex(items[i], fn);
            if (k < 0 || k == 10) continue;
            // In a fillet a line end that coincides with its definition point is not marked, so by
            // itself it does not move the line.
            if (info.ckIsFillet() && ((k == 2 && dpSame(old[0], old[2])) || (k == 3 && dpSame(old[1], old[3])))) continue;
            mk[k] = true;
        }
        int same = 0;
        if (kind == 6) {
            // Kind 6 is first laid out with the opposite of its slant angle, and p is copied again
            // so that both arrays start from that state. F and the old value were taken before
            // this.
            s_ckCalSsltPnts(old, -m_diml.slantAngle);
            std::copy(old, old + cn, p);
            same = s_ckGetDstSsltDirFg(old);
        } else {
            same = s_ckIsSameDist_Mr_It(old);
        }
        DpV D = run ? dpSub(old[11], old[3]) : dpSub(old[3], old[2]);
        // A collapsed line is excluded by its length, since dpUnit would pass it off as
        // horizontal. Radius parameters and moves across the line take the other branch.
        const bool along = !info.ckIsRadius() && dpLen(D) > 0.0 && std::fabs(dpDot(dpUnit(D), info.m_dir)) >= 1e-5;
        if (along) {
            if (!_ckExecuteParam(info, old, F, p, mk, D, 0, same)) return 0;
        } else {
            auto own = [&](int k) { info.ckGetDesRefVT(old[k], old[k], &p[k]); };
            auto byF = [&](int k) { dpRef(info, old, p, k, F); };
            if (mk[0] || mk[6]) own(0);
            if (mk[1] || mk[7]) own(1);
            // One mark on the line moves points 2 to 5 together, so a move across the dimension
            // line keeps it in one piece.
            bool line = false;
            for (int k : {2, 3, 4, 5, 8, 9, 11}) line = line || mk[k];
            if (line)
                for (int k = 2; k <= 5; ++k) byF(k);
            if (kind == 2 || run) byF(11);
            if (info.ckIsRadius()) {
                const DpV a = p[2], b = p[3];
                p[2] = dpFoot(p[0], a, b);
                p[3] = dpFoot(p[1], a, b);
                if (run) p[10] = dpFoot(p[10], p[2], p[3]);
            }
            if (kind == 6) s_ckGetDstSsltPnts(p, same);
        }
    }
    if (run) {
        // For kinds 3 and 4 the commit comes first and the degenerate cases are reported as 0
        // afterwards.
        const int r = ckParamChxEntPnt(grp, p, &before);
        if (dpSame2(p[11], p[3]) || dpSame2(p[0], p[1])) return 0;
        return r;
    }
    if (dpSame2(p[2], p[3])) {
        // A zero-length dimension line returns 0 either way, but kind 0 is left uncommitted while
        // the other kinds take the new points.
        if (kind == 0) return 0;
        ckParamChxEntPnt(grp, p, &before);
        return 0;
    }
    return ckParamChxEntPnt(grp, p, &before);
}

// ---------------------------------------------------------------- ordinate and half

namespace {

// The ordinate and half rule on nine points; ordinate selects the ordinate dimension's
// comparison direction.
int ordHalfExecute(CZlDim& dim, _CKParamExeInfo& info, int n, _CZlPpp* items, DpV* store, bool ordinate) {
    // store must hold nine points. Items can name points 0 to 6; 7 and 8 move just as a
    // consequence of the others.
    constexpr int cn = 9;
    DpV old[cn], p[cn];
    std::copy(store, store + cn, old);
    std::copy(old, old + cn, p);
    CZlEntGrp* grp = info.thisEntGrp();
    const double before = dim.coGetDimnAutoValue(grp, 0, 0);
    if (ordinate && info.ckIsAngle()) {
        for (int i = 0; i < n; ++i) {
            const int k = dpIndex(items[i], 7);
            if (k >= 0) info.ckGetDesVT(old[k], &p[k]);
        }
        return dim.ckParamChxEntPnt(grp, p, &before);
    }
    const DpV F = dpFoot(info.m_base, old[2], old[3]);
    bool mk[cn] = {};
    for (int i = 0; i < n; ++i) {
        const int k = dpIndex(items[i], 7);
        if (k < 0) continue;
        if (info.ckIsFillet() && ((k == 2 && dpSame(old[0], old[2])) || (k == 3 && dpSame(old[1], old[3])))) continue;
        mk[k] = true;
    }
    const int same = CZlDiml::s_ckIsSameDist_Mr_It(old);
    const DpV D = dpSub(old[3], old[2]);
    DpV P{0.0, 0.0};
    info.ckGetParamDir(old[2], old[3], &P);
    DpV E;
    if (ordinate) {
        // The direction of an extension line, taken from the second one if the first has no length
        // and from the normal of the line if both are empty.
        E = dpSub(old[2], old[0]);
        if (dpLen(E) < 1e-6) E = dpSub(old[3], old[1]);
        if (dpLen(E) < 1e-6) E = {-D.y, D.x};
    } else {
        E = {-D.y, D.x};
    }
    auto own = [&](int k) { info.ckGetDesRefVT(old[k], old[k], &p[k]); };
    auto byF = [&](int k) { dpRef(info, old, p, k, F); };
    // A parameter direction not parallel to E shifts along the dimension line, so the ends are
    // handled as two groups; a parallel one moves the line as a whole in the other branch.
    if (std::fabs(dpCross(P, E)) > 1e-6) {
        if (mk[0] || mk[2]) mk[0] = mk[2] = true;
        if (mk[1] || mk[3] || mk[4] || mk[5] || mk[6])
            for (int k : {1, 3, 4, 5, 6}) mk[k] = true;
        for (int k = 0; k < cn; ++k)
            if (mk[k]) (k <= 1 ? own(k) : byF(k));
        const DpV D2 = dpSub(p[3], p[2]);
        if (std::fabs(dpCross(dpUnit(D2), dpUnit(D))) >= 1e-6) {
            if (same) {
                // Kind 5 is passed for its layout: points 2, 3 and 7 turn with the measured
                // segment.
                CZlDiml::s_reSetDimnDistBasePoint(5, old, p);
            } else {
                // The end outside the marked group slides along the normal until the line is
                // parallel to D again, and point 7 takes the same shift; point 4 goes along with
                // point 3.
                const int s = mk[2] ? 1 : 0;
                const DpV nrm{-D.y, D.x};
                DpV mv;
                if (s == 0) {
                    const DpV foot = dpFoot(p[3], p[2], dpAdd(p[2], nrm));
                    mv = dpSub(foot, p[2]);
                    p[2] = foot;
                } else {
                    const DpV foot = dpFoot(p[2], p[3], dpAdd(p[3], nrm));
                    mv = dpSub(foot, p[3]);
                    p[3] = foot;
                    p[4] = dpAdd(p[4], mv);
                }
                p[7] = dpAdd(p[7], mv);
            }
        }
    } else {
        if (mk[1] || mk[5]) own(1);
        if (mk[2] || mk[3] || mk[4] || mk[6]) {
            byF(2), byF(3), byF(4);
            // Moving the line also moves point 7, which no item can mark; the mark set here is
            // read a few lines on.
            mk[7] = true;
        }
        if (mk[0]) own(0);
        if (mk[7]) own(7);
        if (info.ckIsRadius()) {
            const DpV a = p[2], b = p[3];
            p[2] = dpFoot(p[0], a, b);
            p[3] = dpFoot(p[1], a, b);
        }
    }
    // A half dimension whose line collapsed is still committed but reports 0.
    if (!ordinate && dpSame2(p[2], p[3])) {
        dim.ckParamChxEntPnt(grp, p, &before);
        return 0;
    }
    return dim.ckParamChxEntPnt(grp, p, &before);
}

} // namespace

int CZlDimo::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    return ordHalfExecute(*this, info, n, items, m_dimo.pts, true);
}

int CZlDims::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    return ordHalfExecute(*this, info, n, items, m_dims.pts, false);
}

// ---------------------------------------------------------------- coordinate

int CZlDimz::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    // Codes 607 to 610 name the four points; others are skipped. The commit gets no old value, so
    // the automatic text step is left out.
    tagDVT2D v[4];
    std::copy(m_pts, m_pts + 4, v);
    for (int i = 0; i < n; ++i) {
        const int k = int(items[i].m_wPntCode) - 607;
        if (k >= 0 && k < 4) info.ckGetDesVT(v[k], &v[k]);
    }
    const int r = ckParamChxEntPnt(info.thisEntGrp(), v, nullptr);
    if (r && m_dimAttr.m_byKind == 24 && !dpSame2(m_pts[3], v[3])) {
        // The origin's commit keeps its own point 3; it follows the others here.
        m_pts[3] = v[3];
        coInvalidate();
        ckCalReg2D(nullptr, info.thisEntGrp());
    }
    // Except for kind 24, points 0 and 1 falling together gives 0, although the points are already
    // stored.
    if (m_dimAttr.m_byKind != 24) {
        const double dx = v[0].x - v[1].x, dy = v[0].y - v[1].y;
        if (dx * dx + dy * dy < 1e-12) return 0;
    }
    return r;
}
