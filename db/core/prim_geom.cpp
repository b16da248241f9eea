/*
 * Moves, measures, offsets, hit-tests, crosses and draws straight segments, full circles and
 * circular arcs, working directly on their point records. An arc stores centre, start, end, radius
 * and direction side by side, so an operation that changes the shape has to keep these in step.
 * Arc lengths, middle points, sweep tests and crossings all take their angles from
 * _ckGetTermAngle, which turns either direction into one rising interval; the arc extent works on
 * quadrants instead. Queries mostly return a count and accept a null output. The circle's in-place
 * point queries share static buffers, and the snap points follow the switches in _CKMVar.
 */
#include "db/core/prim_geom.h"

#include "db/geom/mvar.h"

#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/geom_band.h"
#include "db/geom/line_cross.h"
#include "db/geom/point_transform.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vec_angle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <utility>

// The clone tests compare this many raw bytes, so the sizes have to match the layout exactly. For
// the arc, three points fill 48 bytes, the radius 8 and the direction 4, which gives 60; measuring
// to the end of dir rather than with sizeof keeps tail padding out of the comparison.
static_assert(offsetof(tagZlLINE, vt) == 0 && sizeof(tagZlLINE) == kZlLineRecSize);
static_assert(sizeof(tagZlCIRC) == kZlCircRecSize);
static_assert(offsetof(tagZlARC, r) == 48 && offsetof(tagZlARC, dir) + sizeof(int32_t) == kZlArcRecSize);
static_assert(sizeof(tagZlOVAL) == kZlOvalRecSize);
static_assert(offsetof(tagZlEARC, dir) + sizeof(int32_t) == kZlEarcRecSize);
static_assert(offsetof(tagZlPOINT, byShape) + 1 == kZlPointRecSize);

namespace {

constexpr double kTwoPiPrimGeom = 2.0 * std::numbers::pi;

// End points closer than this refuse a terminal change (lines and arcs).
constexpr double kTermEqualTolr = 1e-6;
// Offsets that leave a radius below this fail.
constexpr double kMinRadius = 1e-6;
// Radii below this count as zero.
constexpr double kZeroRadius = 1e-200;
// Arc: start and end closer than this make a full circle for the extent.
constexpr double kArcFullTolr = 1e-6;
// Arc: a sweep below this counts as a full turn (full-circle treatment).
constexpr double kArcFullSweep = 1e-6;
// Angular slack of a crossing at an end of an arc.
constexpr double kArcSpanSlack = 1e-10;
// Arc: slack of the sweep test of the inside tests.
constexpr double kArcInSideSlack = 1e-6;
// Arc scan line: a line beyond the top or bottom by less than this is snapped onto it.
constexpr double kArcScanSnap = 1e-6;
// Arc scan line: slack of the sweep test of a crossing.
constexpr double kArcScanSlack = 1e-10;
// Arc scan line: a crossing this close to an end point is on the arc.
constexpr double kArcScanEndTolr = 1e-5;
// Arc scan line: the widened end-point tolerances of the fallback.
constexpr double kArcScanFallback[2] = {1e-4, 1e-3};
// Circle scan line: a line this far beyond the top or bottom still touches (at least the
// rounding of the coordinates).
constexpr double kCircScanSnap = 1e-10;

// Scales p about c by f.
void scaleAbout(tagDVT2D& p, const tagDVT2D& c, double f) {
    // Both coordinates are computed before p is assigned, so c may be p itself; the point then
    // stays where it is.
    p = {c.x + f * (p.x - c.x), c.y + f * (p.y - c.y)};
}

// Angle of p about c in [0, 2 pi).
double angleAbout(const tagDVT2D& p, const tagDVT2D& c) {
    // atan2 answers in -pi to pi, so the lower half plane is lifted by one turn: a point straight
    // below c gives -pi/2 and becomes 3 pi/2.
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0.0) a += kTwoPiPrimGeom;
    return a;
}

// Quadrant of a vector for arc extents: 0 (x > 0, y >= 0), 1 (x <= 0, y > 0), 2 (x < 0,
// y <= 0), 3 (x >= 0, y < 0); -1 for the zero vector.
int quadrant(double x, double y) {
    // Each half axis belongs to exactly one quadrant, the one it opens counter-clockwise: (1, 0)
    // is 0, (0, 1) is 1, (-1, 0) is 2 and (0, -1) is 3. The arc extent counts quadrant changes and
    // relies on this.
    if (x > 0.0 && y >= 0.0) return 0;
    if (x <= 0.0 && y > 0.0) return 1;
    if (x < 0.0 && y <= 0.0) return 2;
    if (x >= 0.0 && y < 0.0) return 3;
    return -1;
}

// Writes position and direction only; any other member of the record keeps what the caller had in
// it.
void setCrossing(tagDVT2DMN& rec, double x, double y, int dir) {
    rec.x = x;
    rec.y = y;
    rec.n = dir;
}

} // namespace

// ---------------------------------------------------------------- line

void _CZlLine::ckReverseDir() {
    std::swap(vt[0], vt[1]);
}

int _CZlLine::ckOffset(int side, double d) {
    tagDVT2D u;
    // The unit direction from start to end. For a segment from (0, 0) to (1, 0) it is (1, 0), so
    // side -1 gives the normal (0, 1), to the left of travel. The result code is ignored: a
    // zero-length segment is moved using the fallback direction.
    _kGet2dDirOf2P(&vt[1], &vt[0], &u);
    const tagDVT2D n = side < 0 ? tagDVT2D{-u.y, u.x} : tagDVT2D{u.y, -u.x};
    _kMoveVt2Ds(2, vt, d * n.x, d * n.y);
    return 1;
}

int _CZlLine::ckCalCrossVt(double y, tagDVT2DMN* out) const {
    const tagDVT2D& s = vt[0];
    const tagDVT2D& e = vt[1];
    // A horizontal segment never reports a crossing, even when it lies on the scan line; this also
    // keeps the division below away from zero.
    if (s.y == e.y) return 0;
    int dir = 0;
    if (e.y > s.y) {
        // Both ends count as crossed, so two segments meeting at y each report the shared point.
        // The negated form also turns away a NaN y.
        if (!(y >= s.y && y <= e.y)) return 0;
        dir = -1;
    } else {
        if (!(y >= e.y && y <= s.y)) return 0;
        dir = 1;
    }
    // Linear interpolation along the segment: from (0, 0) to (4, 2) with y = 1, x is 0 + 1 * 4 / 2
    // = 2, and the direction is -1 because the segment rises.
    setCrossing(*out, s.x + (y - s.y) * (e.x - s.x) / (e.y - s.y), y, dir);
    return 1;
}

int _CZlLine::ckIsClone(const tagZlLINE* o) const {
    // A bitwise test without tolerance: the same segment stored from end to start is not a clone,
    // and 0.0 differs from -0.0.
    return std::memcmp(vt, o->vt, kZlLineRecSize) == 0 ? 1 : 0;
}

int _CZlLine::ckGetDrawExVts(tagDVT2D* out, int* count) const {
    if (out) {
        out[0] = vt[0];
        out[1] = vt[1];
    }
    if (count) *count = 2;
    return 1;
}

void _CZlLine::ckCalReg2D(CKDReg2D* reg) const {
    if (reg) CKDReg2D::kGetReg2D(vt[0], vt[1], reg);
}

double _CZlLine::ckCalLength() const {
    return kDistance2D(&vt[0], &vt[1]);
}

double _CZlLine::_ckGetDeltaT() const {
    return 1.0;
}

int _CZlLine::ckGetFeatureVts(tagDVT2D* out) const {
    if (out) {
        out[0] = vt[0];
        out[1] = vt[1];
    }
    return 2;
}

tagDVT2D* _CZlLine::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 2;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    // Hands out the live points, so a write through the pointer changes the line itself.
    return vt;
}

int _CZlLine::ckGetMiddleVts(tagDVT2D* out) const {
    if (out) *out = {(vt[0].x + vt[1].x) * 0.5, (vt[0].y + vt[1].y) * 0.5};
    return 1;
}

int _CZlLine::coGetChkPoint(tagDVT2D* out) const {
    return ckGetMiddleVts(out);
}

int _CZlLine::ckGetTangentDir(const tagDVT2D*, tagDVT2D* dir) const {
    tagDVT2D d;
    const int ok = _kGet2dDirOf2P(&vt[1], &vt[0], &d);
    if (dir) *dir = d;
    return ok;
}

void _CZlLine::ckMove(double dx, double dy) {
    _kMoveVt2Ds(2, vt, dx, dy);
}

void _CZlLine::ckScale(const tagDVT2D* base, double f) {
    const tagDVT2D b = *base; // base may be one of the points
    scaleAbout(vt[0], b, f);
    scaleAbout(vt[1], b, f);
}

void _CZlLine::ckRotate(const tagDVT2D* base, double sin, double cos) {
    _kRotateVt2Ds(2, vt, base, sin, cos);
}

void _CZlLine::_ckMirror(double y) {
    _kMirrorVt2Ds(2, vt, y);
}

int _CZlLine::ckChxTermVt(int index, const tagDVT2D* pt) {
    // The new point is tested against both ends whatever the index. Matching the opposite end
    // would collapse the segment to a point, and matching the same end would change nothing.
    if (_kCheckEqual1Px2P(pt, vt, kTermEqualTolr)) return 0;
    vt[index == 0 ? 0 : 1] = *pt;
    return 1;
}

int _CZlLine::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const {
    return _kGetPrjVt_Line(pt, &vt[0], &vt[1], out, nullptr);
}

int _CZlLine::czGetAlignXVts(tagDVT2D* out) const {
    // The count depends on the switch even without out, so a caller can ask for the size first;
    // out needs room for three points while the switch is on.
    const int n = _CKMVar::sm_bAutoExMiddle ? 3 : 2;
    if (out) {
        ckGetFeatureVts(out);
        if (n == 3) ckGetMiddleVts(out + 2);
    }
    return n;
}

int _CZlLine::czGetAlignYVts(tagDVT2D* out) const {
    return czGetAlignXVts(out);
}

int _CZlLine::ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const {
    CKDReg2D reg;
    ckCalReg2D(&reg);
    // A cheap rejection that leaves *dist2 unwritten. A point can pass it and still miss: for the
    // line (0, 0) to (10, 10), the point (9, 1) and t = 1, *dist2 becomes 32 and the result is 0.
    if (!reg.kIsInSide(*pt, t)) return 0;
    double d2 = 0.0;
    kDistp2Of_PntToLine(pt, &vt[0], &vt[1], &d2); // a point-like segment gives its end distance
    if (dist2) *dist2 = d2;
    return d2 <= t * t ? 1 : 0;
}

// Each primitive is drawn on the device and handed to the surface's export target.
int _CZlLine::ckDraw(CKDC* dc) const {
    if (!dc) return 0;
    dc->ckDrawLine(vt[0], vt[1], 0);
    dc->ckExportDrawLine(vt[0], vt[1]);
    return 1;
}

// ---------------------------------------------------------------- circle

namespace {
// Shared by all circles: the next call of the same query overwrites the points, so a caller that
// needs them longer has to copy them.
tagDVT2D g_circPaBuf[5];
tagDVT2D g_circAnyBuf[1];
BYTE g_circPaKinds[5] = {0xFE, 0, 0, 0, 0};
} // namespace

void _CZlCirc::ckMove(double dx, double dy) {
    vc.x += dx;
    vc.y += dy;
}

void _CZlCirc::ckScale(const tagDVT2D* base, double f) {
    scaleAbout(vc, *base, f);
    r *= f;
}

void _CZlCirc::ckRotate(const tagDVT2D* base, double sin, double cos) {
    _kRotateVt2Ds(1, &vc, base, sin, cos);
}

void _CZlCirc::_ckMirror(double y) {
    // Only the centre moves; a full circle stores no direction that would have to be flipped. With
    // y = 1, a centre at height 3 goes to -1.
    vc.y = 2.0 * y - vc.y;
}

void _CZlCirc::ckCalReg2D(CKDReg2D* reg) const {
    if (reg) *reg = CKDReg2D(vc.x - r, vc.y - r, vc.x + r, vc.y + r);
}

double _CZlCirc::ckCalLength() const {
    return kTwoPiPrimGeom * r;
}

double _CZlCirc::_ckGetDeltaT() const {
    return kTwoPiPrimGeom;
}

int _CZlCirc::coGetChkPoint(tagDVT2D* out) const {
    if (out) *out = vc;
    return 1;
}

int _CZlCirc::ckGetFeatureVts(tagDVT2D* out) const {
    if (out) {
        out[0] = vc;
        ckGetMiddleVts(out + 1);
    }
    return 5;
}

int _CZlCirc::ckGetMiddleVts(tagDVT2D* out) const {
    if (out) {
        // Counter-clockwise from angle 0. ckGetFeatureVts puts these after the centre, so its
        // indices 1 to 4 depend on this order.
        out[0] = {vc.x + r, vc.y};
        out[1] = {vc.x, vc.y + r};
        out[2] = {vc.x - r, vc.y};
        out[3] = {vc.x, vc.y - r};
    }
    return 4;
}

int _CZlCirc::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const {
    tagDVT2D d;
    const int ok = _kGet2dDir_Circ(pt, &vc, r, &d);
    if (dir) *dir = d;
    return ok;
}

int _CZlCirc::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const {
    return _kGetPrjVt_Circ(pt, &vc, r, out);
}

int _CZlCirc::ckGetDrawExVts(tagDVT2D* out, int* count) const {
    ckGetFeatureVts(out);
    if (count) *count = 5;
    return 1;
}

tagDVT2D* _CZlCirc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) const {
    // These are copies, unlike the line's and the arc's points: writing to the buffer does not
    // alter the circle.
    ckGetFeatureVts(g_circPaBuf);
    if (n) *n = 5;
    if (kinds) *kinds = g_circPaKinds;
    if (flag) *flag = 1;
    return g_circPaBuf;
}

int _CZlCirc::czGetAlignXVts(tagDVT2D* out) const {
    // This switch is tested first and its set already holds the extremes, so with both switches on
    // the result is still 3.
    if (_CKMVar::sm_bAutoExExist) {
        if (out) {
            out[0] = vc;
            out[1] = {vc.x - r, vc.y};
            out[2] = {vc.x + r, vc.y};
        }
        return 3;
    }
    if (_CKMVar::sm_bAutoExMiddle) {
        if (out) {
            out[0] = {vc.x - r, vc.y};
            out[1] = {vc.x + r, vc.y};
        }
        return 2;
    }
    return 0;
}

int _CZlCirc::czGetAlignYVts(tagDVT2D* out) const {
    if (_CKMVar::sm_bAutoExExist) {
        if (out) {
            out[0] = vc;
            out[1] = {vc.x, vc.y - r};
            out[2] = {vc.x, vc.y + r};
        }
        return 3;
    }
    if (_CKMVar::sm_bAutoExMiddle) {
        if (out) {
            out[0] = {vc.x, vc.y - r};
            out[1] = {vc.x, vc.y + r};
        }
        return 2;
    }
    return 0;
}

int _CZlCirc::ckIsInSide(const tagDVT2D* pt, double tol) const {
    // Tests the whole disc, the interior included, not closeness to the curve; ckSelectTolr does
    // the latter.
    const double lim = r + tol;
    return kDistance2Dp2(pt, &vc) <= lim * lim ? 1 : 0;
}

int _CZlCirc::ckCalCrossVt(double y, tagDVT2DMN* out) const {
    const double dy = y - vc.y;
    // At large coordinates the spacing of doubles can exceed the fixed tolerance, so the slack
    // grows with the magnitude of the values involved.
    const double snap = std::max(kCircScanSnap, geomband::rounding(std::fabs(vc.y) + r));
    if (dy > r + snap || dy < -(r + snap)) return 0;
    // Only an exact touch gives the single record with a doubled direction. A line that is off by
    // rounding takes the path below and gives two records.
    if (dy == r) {
        setCrossing(out[0], vc.x, y, -2);
        return 1;
    }
    if (dy == -r) {
        setCrossing(out[0], vc.x, y, 2);
        return 1;
    }
    const double q = r * r - dy * dy;
    double e = 0.0;
    // The line lies just outside, within the snap: y is pulled onto the extreme and e stays 0, so
    // both records share one point and their directions cancel. This also avoids the root of a
    // negative number.
    if (q < 0.0)
        y = dy > 0.0 ? vc.y + r : vc.y - r;
    else
        e = std::sqrt(q);
    // Travelling counter-clockwise, the curve falls on the left and rises on the right. With
    // centre (0, 0), r = 5 and y = 3, the records are (-4, 3) with 1 and (4, 3) with -1.
    setCrossing(out[0], vc.x - e, y, 1);
    setCrossing(out[1], vc.x + e, y, -1);
    return 2;
}

int _CZlCirc::ckOffset(int side, double d) {
    // Left of counter-clockwise travel is towards the centre, hence the smaller radius for side <
    // 0, in line with the side rule of ckOffset for lines.
    const double nr = side < 0 ? r - d : r + d;
    if (!(nr >= kMinRadius)) return 0; // also refuses a NaN distance
    r = nr;
    return 1;
}

int _CZlCirc::ckIsClone(const tagZlCIRC* o) const {
    return std::memcmp(static_cast<const tagZlCIRC*>(this), o, kZlCircRecSize) == 0 ? 1 : 0;
}

tagDVT2D* _CZlCirc::_ckGetAnyVt(BYTE* closed) const {
    g_circAnyBuf[0] = {vc.x + r, vc.y};
    if (closed) *closed = 1;
    return g_circAnyBuf;
}

int _CZlCirc::ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const {
    const double lim = r + t;
    const double e2 = kDistance2Dp2(pt, &vc);
    // Leaves *dist2 unwritten. Points deep inside pass this test and are refused by the last one:
    // with r = 5 and t = 0.5, a distance of 3 from the centre writes 4 and returns 0.
    if (e2 > lim * lim) return 0;
    const double g = std::sqrt(e2) - r;
    if (dist2) *dist2 = g * g;
    return g * g <= t * t ? 1 : 0;
}

int _CZlCirc::ckDraw(CKDC* dc) const {
    if (!dc) return 0;
    dc->ckDrawCircle(vc, r);
    dc->ckExportDrawCircle(vc, r, 0);
    return 1;
}

// ---------------------------------------------------------------- arc

namespace {
BYTE g_arcPaKinds[3] = {0xFE, 0, 0};
} // namespace

void _CZlArc::s_ckMoveHead(tagDVT2D* head, double dx, double dy) {
    _kMoveVt2Ds(3, head, dx, dy);
}

int _CZlArc::s_ckGetHeadVts(const tagDVT2D* head, tagDVT2D* out) {
    if (out)
        for (int i = 0; i < 3; ++i)
            out[i] = head[i];
    return 3;
}

int _CZlArc::s_ckGetDrawExHeadVts(const tagDVT2D* head, tagDVT2D* out, int* count) {
    s_ckGetHeadVts(head, out);
    if (count) *count = 3;
    return 1;
}

int _CZlArc::s_ckChxTermVt(tagDVT2D* head, int index, const tagDVT2D* pt) {
    // The centre is head[0], so both ends start at head + 1 and index 0 maps to slot 1. The radius
    // is not recomputed: pt has to lie on the curve already, or the record no longer agrees with
    // itself.
    if (_kCheckEqual1Px2P(pt, head + 1, kTermEqualTolr)) return 0;
    head[index == 0 ? 1 : 2] = *pt;
    return 1;
}

void _CZlArc::ckMove(double dx, double dy) {
    s_ckMoveHead(vt, dx, dy);
}

void _CZlArc::ckScale(const tagDVT2D* base, double f) {
    const tagDVT2D b = *base; // base may be one of the points
    for (tagDVT2D& p : vt)
        scaleAbout(p, b, f);
    r *= f;
}

void _CZlArc::ckRotate(const tagDVT2D* base, double sin, double cos) {
    _kRotateVt2Ds(3, vt, base, sin, cos);
}

void _CZlArc::_ckMirror(double y) {
    _kMirrorVt2Ds(3, vt, y);
    // A reflection turns counter-clockwise travel into clockwise. Without the toggle the record
    // would describe the complementary arc.
    dir = dir == 1 ? 0 : 1;
}

int _CZlArc::_ckGetTermAngle(double* a0, double* a1, int full) const {
    double s = angleAbout(vt[1], vt[0]);
    double e = angleAbout(vt[2], vt[0]);
    // A clockwise arc from start to end covers the same points as a counter-clockwise one from end
    // to start, so swapping the angles leaves callers a single case.
    if (dir != 1) std::swap(s, e);
    // Keeps the interval rising when it passes angle 0: with direction 1, a start at 270 degrees
    // and an end at 90 become 270 to 450, a sweep of 180.
    if (s > e) e += kTwoPiPrimGeom;
    int res = 0;
    // Coincident ends give a sweep of 0, which may mean an empty arc or a closed one; full chooses
    // the closed reading, and the result 1 tells callers that they can skip the sweep test.
    if (full && e - s < kArcFullSweep) {
        e = s + kTwoPiPrimGeom;
        res = 1;
    }
    *a0 = s;
    *a1 = e;
    return res;
}

double _CZlArc::ckCalLength() const {
    double a0 = 0.0, a1 = 0.0;
    // With the full-turn reading a closed arc measures 2 pi r instead of 0. The length is positive
    // for both directions.
    _ckGetTermAngle(&a0, &a1, 1);
    return (a1 - a0) * r;
}

double _CZlArc::_ckGetDeltaT() const {
    return kTwoPiPrimGeom;
}

int _CZlArc::ckGetMiddleVts(tagDVT2D* out) const {
    const tagDVT2D& c = vt[0];
    // Must come before the angle test: without a radius the ends fall on the centre, both angles
    // are equal, and the arc would be reported as a full circle with four identical points.
    if (r < kZeroRadius) {
        if (out) *out = c;
        return 1;
    }
    double a0 = 0.0, a1 = 0.0;
    if (_ckGetTermAngle(&a0, &a1, 1)) {
        if (out) {
            out[0] = {c.x + r, c.y};
            out[1] = {c.x, c.y + r};
            out[2] = {c.x - r, c.y};
            out[3] = {c.x, c.y - r};
        }
        return 4;
    }
    const double m = (a0 + a1) * 0.5;
    if (out) *out = {c.x + r * std::cos(m), c.y + r * std::sin(m)};
    return 1;
}

int _CZlArc::coGetChkPoint(tagDVT2D* out) const {
    double a0 = 0.0, a1 = 0.0;
    // With full clear, an arc with coincident ends keeps a sweep of 0, so the point returned is
    // its start rather than the opposite side.
    _ckGetTermAngle(&a0, &a1, 0);
    const double m = (a0 + a1) * 0.5;
    if (out) *out = {vt[0].x + r * std::cos(m), vt[0].y + r * std::sin(m)};
    return 1;
}

void _CZlArc::ckCalReg2D(CKDReg2D* reg) const {
    if (!reg) return;
    const tagDVT2D& c = vt[0];
    if (r < kZeroRadius) {
        *reg = CKDReg2D(c);
        return;
    }
    if (_kCheckEqual1Px1P(&vt[1], &vt[2], kArcFullTolr)) {
        *reg = CKDReg2D(c.x - r, c.y - r, c.x + r, c.y + r);
        return;
    }
    // Starts from the box of the two ends; the steps below only push out the sides whose axis
    // extreme lies within the sweep.
    CKDReg2D::kGetReg2D(vt[1], vt[2], reg);
    // The sweep runs counter-clockwise from S to E.
    tagDVT2D S{vt[1].x - c.x, vt[1].y - c.y};
    tagDVT2D E{vt[2].x - c.x, vt[2].y - c.y};
    if (dir != 1) std::swap(S, E);
    const int h = quadrant(S.x, S.y);
    const int q = quadrant(E.x, E.y);
    // An end lying on the centre has no quadrant, so the box of the two end points is kept.
    if (h < 0 || q < 0) return;
    int k = q;
    if (q < h) {
        k = q + 4;
    } else if (q == h) {
        // Both ends share a quadrant, so y tells which comes first: counter-clockwise it falls in
        // quadrants 1 and 2 and rises in 0 and 3. An end not past the start means the sweep goes
        // nearly all the way round. Start at 60 degrees and end at 30 give h = 0, k = 4, and all
        // four extremes are reached.
        if (((h == 1 || h == 2) && S.y <= E.y) || ((h == 0 || h == 3) && S.y >= E.y)) k = q + 4;
    }
    // An extreme is passed when the sweep leaves the quadrant before it; the second half of each
    // test covers end quadrants raised by 4. From 315 to 45 degrees h is 3 and k is 4, so only the
    // rightmost point is added.
    if ((h < 1 && k > 0) || (h < 5 && k > 4)) reg->vmax.y = c.y + r;
    if ((h < 2 && k > 1) || (h < 6 && k > 5)) reg->vmin.x = c.x - r;
    if ((h < 3 && k > 2) || (h < 7 && k > 6)) reg->vmin.y = c.y - r;
    if (h < 4 && k > 3) reg->vmax.x = c.x + r;
}

int _CZlArc::ckIsInSide(const tagDVT2D* pt, double tol) const {
    const double lim = r + tol;
    if (kDistance2Dp2(pt, &vt[0]) > lim * lim) return 0;
    return _ckIsInArc(pt);
}

int _CZlArc::_ckIsInArc(const tagDVT2D* pt) const {
    double a0 = 0.0, a1 = 0.0;
    if (_ckGetTermAngle(&a0, &a1, 1)) return 1;
    const double a = angleAbout(*pt, vt[0]);
    const double lo = a0 - kArcInSideSlack;
    const double hi = a1 + kArcInSideSlack;
    if (a >= lo && a <= hi) return 1;
    // The interval can run past 2 pi while a stays below it, so the angle is tried one turn
    // higher: for 270 to 450 degrees a point at 45 fails first and passes as 405.
    const double a2 = a + kTwoPiPrimGeom;
    return (a2 >= lo && a2 <= hi) ? 1 : 0;
}

int _CZlArc::ckCalCrossVt(double y, tagDVT2DMN* out) const {
    const tagDVT2D& c = vt[0];
    double dy = y - c.y;
    if (std::fabs(dy) > r) {
        if (!(std::fabs(std::fabs(dy) - r) < kArcScanSnap)) return 0;
        // Snapping dy and y together puts the reported point on the circle and keeps the root
        // below from going negative. Even at a touch two candidates are formed, both at the
        // centre's x.
        dy = dy > 0.0 ? r : -r;
        y = c.y + dy;
    }
    const double e = std::sqrt(r * r - dy * dy);
    const tagDVT2D pts[2] = {{c.x - e, y}, {c.x + e, y}};
    // Counter-clockwise travel goes down on the left and up on the right; a clockwise arc reverses
    // both signs.
    const int dirs[2] = {dir == 1 ? 1 : -1, dir == 1 ? -1 : 1};

    double a0 = 0.0, a1 = 0.0;
    if (_ckGetTermAngle(&a0, &a1, 1)) {
        for (int i = 0; i < 2; ++i)
            setCrossing(out[i], pts[i].x, pts[i].y, dirs[i]);
        return 2;
    }
    // Packs the crossings that pass the test to the front.
    auto pack = [&](auto&& onArc) {
        int n = 0;
        for (int i = 0; i < 2; ++i)
            if (onArc(i)) setCrossing(out[n++], pts[i].x, pts[i].y, dirs[i]);
        return n;
    };
    int n = pack([&](int i) {
        double a = std::atan2(pts[i].y - c.y, pts[i].x - c.x);
        // A loop because one turn may not be enough: atan2 can give -170 degrees while a0 is 200,
        // so the angle goes to 190 and then to 550 before it is compared with a1.
        while (a < a0 - kArcScanSlack)
            a += kTwoPiPrimGeom;
        // The distance test keeps a crossing at the start or end that rounding has put just
        // outside the sweep; vt[1] and vt[2] are read as a pair.
        return a <= a1 + kArcScanSlack || _kCheckEqual1Px2P(&pts[i], &vt[1], kArcScanEndTolr) != 0;
    });
    // With the switch on, a scan line that found nothing is retried against the end points alone.
    // The tighter tolerance goes first and the first success stops the search, so the looser one
    // is used only when needed.
    if (n == 0 && _CKMVar::sm_bMustHasCrossP) {
        for (double tol : kArcScanFallback) {
            n = pack([&](int i) { return _kCheckEqual1Px2P(&pts[i], &vt[1], tol) != 0; });
            if (n) break;
        }
    }
    return n;
}

int _CZlArc::ckOffset(int side, double d) {
    // The side is relative to the direction of travel: the centre is on the left of a
    // counter-clockwise arc and on the right of a clockwise one.
    const bool inward = dir == 1 ? side < 0 : side > 0;
    const double nr = inward ? r - d : r + d;
    // A NaN distance or an arc without radius (its end points have no direction) fails too.
    if (!(nr >= kMinRadius) || !(r >= kZeroRadius)) return 0;
    // Scaling the ends about the centre keeps their angles and puts them on the new radius. With r
    // = 5 and d = 2 inwards, f is 0.6 and an end at (5, 0) from the centre goes to (3, 0).
    const double f = nr / r;
    scaleAbout(vt[1], vt[0], f);
    scaleAbout(vt[2], vt[0], f);
    r = nr;
    return 1;
}

void _CZlArc::ckReverseDir() {
    // Both steps belong together: the swap alone, or the toggle alone, would select the other part
    // of the circle.
    std::swap(vt[1], vt[2]);
    dir = dir == 1 ? 0 : 1;
}

int _CZlArc::ckChxTermVt(int index, const tagDVT2D* pt) {
    return s_ckChxTermVt(vt, index, pt);
}

int _CZlArc::ckIsClone(const tagZlARC* o) const {
    return std::memcmp(vt, o->vt, kZlArcRecSize) == 0 ? 1 : 0;
}

int _CZlArc::ckGetFeatureVts(tagDVT2D* out) const {
    return s_ckGetHeadVts(vt, out);
}

int _CZlArc::ckGetDrawExVts(tagDVT2D* out, int* count) const {
    return s_ckGetDrawExHeadVts(vt, out, count);
}

tagDVT2D* _CZlArc::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 3;
    if (kinds) *kinds = g_arcPaKinds;
    if (flag) *flag = 1;
    return vt;
}

int _CZlArc::czGetAlignXVts(tagDVT2D* out) const {
    return s_ckGetHeadVts(vt, out);
}

int _CZlArc::czGetAlignYVts(tagDVT2D* out) const {
    return s_ckGetHeadVts(vt, out);
}

int _CZlArc::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const {
    return _kGetPrjVt_Circ(pt, &vt[0], r, out);
}

int _CZlArc::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* out) const {
    tagDVT2D d;
    const int ok = _kGet2dDir_Circ(pt, &vt[0], r, &d);
    // The helper's tangent is counter-clockwise, so clockwise arcs negate it. At the centre there
    // is no tangent, and the fallback direction is passed on unturned.
    if (ok && dir != 1) d = {-d.x, -d.y};
    if (out) *out = d;
    return ok;
}

int _CZlArc::ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const {
    // Inside the sweep the distance to the circle decides alone, and *dist2 is written even on a
    // miss. The ends are tried only for points that fail this test; the start wins when both are
    // within t, even if the end is nearer. A final 0 leaves *dist2 unwritten.
    if (ckIsInSide(pt, t)) {
        const double g = kDistance2D(pt, &vt[0]) - r;
        if (dist2) *dist2 = g * g;
        return g * g <= t * t ? 1 : 0;
    }
    for (int i = 1; i <= 2; ++i) {
        const double d2 = kDistance2Dp2(pt, &vt[i]);
        if (d2 <= t * t) {
            if (dist2) *dist2 = d2;
            return 1;
        }
    }
    return 0;
}

int _CZlArc::ckDraw(CKDC* dc) const {
    if (!dc) return 0;
    dc->ckDrawArc(vt[0], vt[1], vt[2], r, dir);
    dc->ckExportDrawArc(*this);
    return 1;
}

// ---------------------------------------------------------------- crossings with a segment

int _CZlLine::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const {
    tagDVT2D x;
    const int n = _kGetCrossVtP2LnLn(&x, seg, vt, within);
    if (n && out) *out = x;
    return n ? 1 : 0;
}

int _CZlLine::_ckSelectCross(const tagDVT2D* seg, int) const { return ckCalLnCrossVt(seg, nullptr, 1); }

int _CZlCirc::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const {
    tagDVT2D x[2];
    const int n = _kGetCrossVtP2LnCirc(x, seg, &vc, r, within);
    if (out)
        for (int i = 0; i < n; ++i) out[i] = x[i];
    return n;
}

int _CZlCirc::_ckSelectCross(const tagDVT2D* seg, int) const { return ckCalLnCrossVt(seg, nullptr, 1); }

int _CZlArc::ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const {
    tagDVT2D x[2];
    const int n = _kGetCrossVtP2LnCirc(x, seg, &vt[0], r, within);
    // For an unbounded line the sweep is ignored too, so the points may lie on the part of the
    // circle that the arc does not cover.
    if (!within) {
        if (out)
            for (int i = 0; i < n; ++i) out[i] = x[i];
        return n;
    }
    double a0 = 0.0, a1 = 0.0;
    _ckGetTermAngle(&a0, &a1, 1);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        double a = angleAbout(x[i], vt[0]);
        // One turn is enough here, since the angle starts in [0, 2 pi). For an arc from 270 to 450
        // degrees, a crossing at 45 becomes 405 and is kept, while one at 180 becomes 540 and is
        // dropped.
        if (a < a0 - kArcSpanSlack) a += kTwoPiPrimGeom;
        if (a < a0 - kArcSpanSlack || a > a1 + kArcSpanSlack) continue;
        // Kept crossings are packed to the front, so out[0] is valid whenever the count is at
        // least 1, even if the first candidate was dropped.
        if (out) out[k] = x[i];
        ++k;
    }
    return k;
}

int _CZlArc::_ckSelectCross(const tagDVT2D* seg, int) const { return ckCalLnCrossVt(seg, nullptr, 1); }
