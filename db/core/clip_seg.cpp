// Running directions and clip segments of entities, and small services of the loop search.

#include "db/core/clip_seg.h"

#include "db/core/circ.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/geom/crs.h"
#include "db/geom/distance.h"
#include "db/geom/segk.h"
#include "db/geom/vec_angle.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSamePt2 = 1e-6;     // squared distance of the same cut point
constexpr double kCrossNear2 = 0.04;  // squared distance of a cut point to a self-crossing
constexpr double kSameParam = 0.001;  // parameter distance of the same NURBS cut

double clipDist2(const tagDVT2D& a, const tagDVT2D& b) { return kDistance2Dp2(&a, &b); }

// The squared distance of the same cut point on the entity: that of ordinary figures, or for an
// entity smaller than a unit the square of a thousandth of its size.
double clipSamePt2(CKObjZil* e) {
    CKDReg2D r;
    r.kPreReg();
    if (!e->ckGetReg2D(&r) || r.vmin.x > r.vmax.x) return kSamePt2;
    const double size = std::max(r.vmax.x - r.vmin.x, r.vmax.y - r.vmin.y);
    const double t = size * 1e-3;
    // An entity 0.5 across gives t = 0.0005 and the limit 2.5e-7, while one 20 across keeps 1e-6.
    // A size of 0 keeps it too, since a limit of 0 would match almost nothing.
    return size > 0.0 && t * t < kSamePt2 ? t * t : kSamePt2;
}

} // namespace

// Tells through out whether the run from a to b goes with the entity's parameter (0) or against it
// (1). On closed geometry, where both ways lead to b, the shorter one counts: b three quarters of
// the span ahead of a gives 1. The result is 0 only on open geometry, when b is not strictly
// between the two ends; out is set even then.
int CKObjZil::ckGetSegDir(const tagDVT2D* a, const tagDVT2D* b, BYTE* out) {
    const tagDVT2D* term = ckGetTermVt();
    BYTE dir = 0;
    int result = 1;
    if (!term || coIsCloseGeo()) {
        const double d = ckGetDT(0, ckGetT(a), b);
        dir = d > ckGetDeltaT() / 2 ? 1 : 0;
    } else {
        const tagDVT2D t0pt = term[0], t1pt = term[1];
        const double t0 = ckGetT(&t0pt);
        const double span = ckGetDT(0, t0, &t1pt);
        const double da = ckGetDT(0, t0, a), db = ckGetDT(0, t0, b);
        dir = da > db ? 1 : 0;
        result = (db > 0 && db < span) ? 1 : 0;
    }
    if (out) *out = dir;
    return result;
}

// Builds the segment from p0 to p2; p1 is used on closed geometry only, for the direction and to
// detect a whole figure. On an open entity with parameters 0 to 10, p0 at 2 and p2 at 7 give
// direction 0 with both ends cut, while p2 at 10 makes the second end the entity's own, without
// E_CUT.
int CKObjZil::_ckGetClipSeg(const tagDVT2D* p0, const tagDVT2D* p1, const tagDVT2D* p2, _CZlSegk& seg, int invert) {
    tagDVT2D start = *p0, end = *p2;
    BYTE dir = 0, cut0 = 0, cut1 = 0;
    bool whole = false;
    const double same2 = clipSamePt2(this);
    const tagDVT2D* termPtr = ckGetTermVt();
    if (!termPtr || coIsCloseGeo()) {
        ckGetSegDir(p0, p1, &dir);
        whole = clipDist2(*p0, *p1) <= same2;
        cut0 = cut1 = whole ? 0 : _CZlSegk::E_CUT;
    } else {
        const tagDVT2D term[2] = {termPtr[0], termPtr[1]};
        // A p2 at or beyond an end is replaced by the entity's own end in the running direction.
        if (!ckGetSegDir(p0, p2, &dir)) end = dir ? term[0] : term[1];
        const tagDVT2D& natStart = dir ? term[1] : term[0];
        const tagDVT2D& natEnd = dir ? term[0] : term[1];
        // A piece shrunk to a point is refused, unless the entity's own ends coincide as closely.
        if (clipDist2(start, end) < same2 && clipDist2(term[0], term[1]) >= same2) return 0;
        cut0 = clipDist2(start, natStart) <= same2 ? 0 : _CZlSegk::E_CUT;
        cut1 = clipDist2(end, natEnd) <= same2 ? 0 : _CZlSegk::E_CUT;
    }
    if (invert) dir = dir ? 0 : 1;
    if (whole) {
        seg.Set(dir, 0, static_cast<const tagDVT2D*>(nullptr), 0, nullptr);
        seg.SetClose(true);
    } else {
        seg.Set(dir, cut0, &start, cut1, &end);
    }
    return 1;
}

int CKObjZil::ckGetClipSeg(const tagDVT2D* p0, const tagDVT2D* p1, const tagDVT2D* p2, _CZlSegk& seg) {
    const int type = ckType();
    if (type == 7) {
        seg.Set(0, 0, static_cast<const tagDVT2D*>(nullptr), 0, nullptr);
        seg.SetClose(true);
        return 1;
    }
    if (type == 58) return static_cast<CZlNurbs*>(this)->_ckGetClipSeg(p0, p1, p2, seg, 0);
    return _ckGetClipSeg(p0, p1, p2, seg, 0);
}

int CKObjZil::ckGetTraceSeg(const tagDVT2D* p0, const tagDVT2D* p1, const tagDVT2D* p2, _CZlSegk& seg, int invert) {
    tagDVT2D foot{0, 0};
    // The segment must end on the entity, so the projection of p2 takes its place; without one
    // there is no segment.
    if (!ckGetNearPrjVt(p2, &foot)) return 0;
    if (ckType() == 58) return static_cast<CZlNurbs*>(this)->_ckGetClipSeg(p0, p1, &foot, seg, invert);
    return _ckGetClipSeg(p0, p1, &foot, seg, invert);
}

// At a self-crossing one point has two parameters, so the point alone cannot tell which pass is
// meant. Cut points within 0.2 (0.04 squared) of a crossing therefore use its t1 and t2; with no
// crossing near either end the general version does the work.
int CZlNurbs::_ckGetClipSeg(const tagDVT2D* p0, const tagDVT2D* p1, const tagDVT2D* p2, _CZlSegk& seg, int) {
    _CZlCrsAr crs;
    if (m_nurbs._ckCalCrossVtSelf(crs) <= 0 || crs.GetSize() == 0) return CKObjZil::_ckGetClipSeg(p0, p1, p2, seg, 0);
    int sc = -1, ec = -1;
    for (int i = 0; i < crs.GetSize(); ++i) {
        const tagDVT2D c{crs[i].x, crs[i].y};
        if (clipDist2(c, *p0) <= kCrossNear2) {
            sc = i;
            if (clipDist2(c, *p2) <= kCrossNear2) {
                ec = i;
                break;
            }
        } else if (clipDist2(c, *p2) <= kCrossNear2) {
            ec = i;
        }
    }
    if (sc < 0 && ec < 0) return CKObjZil::_ckGetClipSeg(p0, p1, p2, seg, 0);
    // Both ends at the same crossing mean the loop between its two parameters, run forward.
    if (sc >= 0 && sc == ec) {
        const double lo = std::min(crs[sc].t1, crs[sc].t2), hi = std::max(crs[sc].t1, crs[sc].t2);
        seg.Set(0, _CZlSegk::E_CUT, &lo, _CZlSegk::E_CUT, &hi);
        return 1;
    }
    const double T0 = m_nurbs._ckGetT0(), T1 = m_nurbs._ckGetT1();
    const double period = T1 - T0;
    const bool closed = m_nurbs._ckIsClose();
    const double tp = ckGetT(p1);
    // Parameter distance from p1, taken the short way round on a closed curve: with period 10, 9.5
    // and 0.5 are 1 apart, not 9.
    auto away = [&](double c) {
        double d = std::abs(tp - c);
        if (closed && period > 0) {
            d = std::fmod(d, period);
            d = std::min(d, period - d);
        }
        return d;
    };
    // The pass nearer to p1 wins: for a crossing at 2 and 8 on an open curve with p1 at 7, the
    // distances are 5 and 1, so 8 is used.
    auto pick = [&](int k, const tagDVT2D* p) {
        if (k < 0) return ckGetT(p);
        return away(crs[k].t1) <= away(crs[k].t2) ? crs[k].t1 : crs[k].t2;
    };
    const double ts = pick(sc, p0), te = pick(ec, p2);
    BYTE dir = 0, cut0 = 0, cut1 = 0;
    bool whole = false;
    if (closed) {
        // Forward way from the start to p1, brought into one period: with period 10, a start at 8
        // and p1 at 1 give -7, then 3, so the direction is 0.
        double c = tp - ts;
        if (period > 0) {
            c = std::fmod(c, period);
            if (c < 0) c += period;
        }
        dir = c > period / 2 ? 1 : 0;
        whole = std::abs(te - ts) <= 1e-6;
        cut0 = cut1 = whole ? 0 : _CZlSegk::E_CUT;
    } else {
        dir = te < ts ? 1 : 0;
        if (std::abs(te - ts) < kSameParam && period >= kSameParam) return 0;
        const double natStart = dir ? T1 : T0, natEnd = dir ? T0 : T1;
        cut0 = std::abs(ts - natStart) < kSameParam ? 0 : _CZlSegk::E_CUT;
        cut1 = std::abs(te - natEnd) < kSameParam ? 0 : _CZlSegk::E_CUT;
    }
    if (whole) {
        seg.Set(dir, 0, static_cast<const double*>(nullptr), 0, nullptr);
        seg.SetClose(true);
        return 1;
    }
    seg.Set(dir, cut0, &ts, cut1, &te);
    seg.theVt0() = *p0;
    seg.theVt1() = *p2;
    return 1;
}

// Takes the piece between one end of the curve and the nearest cut point inside it. With a range
// of 0 to 10 and cuts at 3 and 7, side 1 runs back from 10 to 7, other values forward from 0 to 3.
// Points at the ends are skipped, and with no cut left the result is 0.
int CZlNurbs::_coGetCLipSegTm(int side, const CKVt2Ds& pts, _CZlSegk& seg) {
    const tagDVT2D* termPtr = ckGetTermVt();
    if (!termPtr) return 0;
    const tagDVT2D term[2] = {termPtr[0], termPtr[1]};
    const double T0 = m_nurbs._ckGetT0(), T1 = m_nurbs._ckGetT1();
    int best = -1;
    double bestDist = T1 - T0, bestT = 0.0;
    for (int i = 0; i < pts.GetSize(); ++i) {
        const tagDVT2D& p = pts[i];
        if (_kCheckEqual1Px1P(&p, &term[0], 1e-6) || _kCheckEqual1Px1P(&p, &term[1], 1e-6)) continue;
        const double t = ckGetT(&p);
        if (t >= T1 - 1e-6 || t <= T0 + 1e-6) continue;
        const double d = side == 1 ? T1 - t : t - T0;
        if (d < bestDist) {
            best = i;
            bestDist = d;
            bestT = t;
        }
    }
    if (best < 0) return 0;
    if (side == 1) seg.Set(1, 0, &T1, _CZlSegk::E_CUT, &bestT);
    else seg.Set(0, 0, &T0, _CZlSegk::E_CUT, &bestT);
    seg.SetVt0(&term[side == 1 ? 1 : 0]);
    seg.SetVt1(&pts[best]);
    return 1;
}

// The type code decides the cast, so a further closed type needs a case here; null pointers and
// other types give 0.
int _kIsInsideClosedEnt(CZlEnt* ent, const tagDVT2D* pt) {
    if (!ent || !pt) return 0;
    switch (ent->ckType()) {
    case 3:
    case 7:
        return static_cast<const _CZlCirc&>(*static_cast<CZlCirc*>(ent)).ckIsInSide(pt, 0.0);
    case 5:
        return static_cast<const _CZlOval&>(*static_cast<CZlOval*>(ent)).ckIsInSide(pt, 0.0);
    case 58:
        return static_cast<CZlNurbs*>(ent)->m_nurbs.ckIsInSide(pt, 0.0);
    default:
        return 0;
    }
}

// With flag 0 this is the plain angle between stepDir and refDir. Otherwise a tangent is taken at
// q, one step from base: base (2,0), step 0.5 and stepDir (1,0) give (2.5,0). If other has type 1,
// cur supplies the tangent and it is measured against stepDir; else other supplies it and it is
// measured against refDir.
double _kGetJoinTangentDir(int flag, const tagDVT2D* base, int along, int reverse, double step,
                           const tagDVT2D* refDir, CZlEnt* cur, CZlEnt* other, const tagDVT2D* stepDir) {
    if (!flag) return _kGet2dAngleOfDir2(stepDir, refDir);
    const tagDVT2D q{base->x + step * stepDir->x, base->y + step * stepDir->y};
    tagDVT2D d{1, 0};
    if (other && other->ckType() == 1) {
        if (cur) cur->ckGetTangentDir(&q, &d);
        if (reverse) d = {-d.x, -d.y};
        return _kGet2dAngleOfDir2(stepDir, &d);
    }
    if (other) other->ckGetTangentDir(&q, &d);
    if (along) d = {-d.x, -d.y};
    return _kGet2dAngleOfDir2(&d, refDir);
}
