/*
 * Lays out, draws and edits a dimension that measures the angle between two legs. An edit changes
 * the points of m_dima. ckChxEntPnt then derives the extension lines, the text point and the text
 * setup from them, and ckCalReg2D builds the figure, the text box and the region. The arc runs
 * counter-clockwise from P3 to P4, so anything that reverses orientation must also exchange the
 * two sides. The leader mode in m_dimAttr steers most branches: 2 and 3 are a free leader, 4 and 5
 * a leader that continues the arc, lower values have the text at the arc. Stored sizes and text
 * offsets are multiplied by the plot scale when used.
 */
#include "db/text/dima.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/num_util.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vec_angle.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_image.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

using namespace dimgeo;

namespace {

CZlBase* dimaBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

constexpr double kDimaTwoPi = 2 * std::numbers::pi;

// Equal directions compared by the size of their components.
bool dimaSameAbsDir(const tagDVT2D& a, const tagDVT2D& b) {
    // Signs are dropped so that a line matches whichever of its ends was drawn first.
    return std::fabs(std::fabs(a.x) - std::fabs(b.x)) < kDimTol && std::fabs(std::fabs(a.y) - std::fabs(b.y)) < kDimTol;
}

// p on the segment a-b (ends included) within the tolerance.
bool dimaOnSegment(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const tagDVT2D d = sub(b, a);
    const double l2 = dot(d, d);
    // A segment of no length has no direction to project on and would divide by zero, so it is
    // treated as a point.
    if (l2 <= 0.0) return dist(p, a) < kDimTol;
    const double t = std::clamp(dot(sub(p, a), d) / l2, 0.0, 1.0);
    return dist(p, add(a, mul(d, t))) < kDimTol;
}

// Counter-clockwise angle from P3 to P4 about P0; a full turn when they coincide.
double dimaSweep(const tagDVT2D* p) {
    // Coinciding ends mean a whole circle here, not an empty arc, and the callers rely on that to
    // place the text opposite P3.
    return same(p[3], p[4]) ? kDimaTwoPi : ccwAngle(p[0], p[3], p[4]);
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDima::coToImage(BYTE* out) const {
    // The write order is the record layout and must stay identical to the read order in
    // coFromImage. Eleven points and the leader direction take 12 * 16 = 192 bytes, the eight
    // lengths 8 * 8 = 64, together the 256 of kImageSize.
    dimimage::Writer(out).pts(pts, kPtCn).pt(leaderDir).d(dimDistance).d(spacing).d(overshoot).d(termLengthStart).d(
        termLengthEnd).d(leaderTermLength).d(shaftLength).d(shaftLength2);
}

void _CZlDima::coFromImage(const BYTE* in) {
    dimimage::Reader(in).pts(pts, kPtCn).pt(leaderDir).d(dimDistance).d(spacing).d(overshoot).d(termLengthStart).d(
        termLengthEnd).d(leaderTermLength).d(shaftLength).d(shaftLength2);
}

// ---------------------------------------------------------------- construction

CZlDima::CZlDima() = default;
CZlDima::CZlDima(const CZlDima& o) : CZlDim(o), m_dima(o.m_dima) {}

CZlDima& CZlDima::operator=(const CZlDima& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dima = o.m_dima;
    return *this;
}

CZlDima::~CZlDima() = default;

int CZlDima::ckType() {
    return 13;
}

CKObjZil* CZlDima::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

tagDVT2D* CZlDima::_ckDimbdrLeaderDir() {
    return &m_dima.leaderDir;
}

tagDVT2D* CZlDima::ckGetVtVal() {
    return &m_dima.pts[9];
}

// Copies the region left by the last ckCalReg2D without computing anything, so it is only as fresh
// as that call. The vertex is added to the caller's copy and m_reg stays as it was.
int CZlDima::ckGetReg2D(CKDReg2D* reg) {
    if (reg) {
        *reg = m_reg;
        if (_oIsRegCent()) reg->kExpand(m_dima.pts[0]);
    }
    return 1;
}

// Gives the direction of the leader, or of the text for a leader along the arc, where place 7
// reverses x. Modes 0 and 1 have no leader: the result is 0 and the direction a zero vector.
int CZlDima::ckGetHPDir(tagDVT2D* out) {
    const int lm = m_dimAttr.m_byLeaderMode;
    tagDVT2D d{0.0, 0.0};
    if (lm == 2 || lm == 3) {
        d = m_dima.leaderDir;
    } else if (lm == 4 || lm == 5) {
        d = m_strAttr.m_font.m_vtDir;
        if (m_strAttr.m_font.m_byPlace == 7) d.x = -d.x;
    }
    if (out) *out = d;
    return lm <= 1 ? 0 : 1;
}

// ---------------------------------------------------------------- geometry

void CZlDima::s_ckDimaBasePoint(tagDVT2D* p, const tagDVT2D& r) {
    const double a = dist(r, p[0]);
    for (int i : {1, 2}) {
        const double l = dist(p[i], p[0]);
        p[2 + i] = l < kDimTol ? p[0] : add(p[0], mul(sub(p[i], p[0]), a / l));
    }
}

tagDVT2D CZlDima::ckGetVtNtCent(double* radius) {
    const tagDVT2D* p = m_dima.pts;
    const int kind = m_dimAttr.m_byKind;
    if (m_dimAttr.kmDimA_atype() || kind == 8 || kind == 9 || dist(p[9], p[0]) > dist(p[1], p[0])) {
        if (radius) *radius = dist(p[3], p[0]);
        return p[0];
    }
    if (radius) *radius = dist(p[1], p[0]);
    // The arc keeps the radius of P1 about the vertex but is shifted by P3 - P1, which puts P3
    // exactly on the circle about the returned centre.
    return add(p[0], sub(p[3], p[1]));
}

tagDVT2D CZlDima::ckGetVtParlHP() {
    const tagDVT2D* p = m_dima.pts;
    double r = 0.0;
    const tagDVT2D z = ckGetVtNtCent(&r);
    const int lm = m_dimAttr.m_byLeaderMode;
    if (r < kDimTol || (lm != 4 && lm != 5)) return p[10];
    // In modes 4 and 5 leaderDir.x holds a length along the arc, not a direction component.
    // Divided by the radius it is the angle to turn: 5 on a radius of 10 gives half a radian,
    // onward from P4 in mode 4 and backward from P3 in mode 5.
    const double l = m_dima.leaderDir.x;
    return lm == 4 ? turnAbout(p[4], z, l / r) : turnAbout(p[3], z, -l / r);
}

// Looks for the drawn line under each leg point. The result is all or nothing: if either side
// fails, 0 is returned and neither out nor clines is written, so callers must test the result
// before using the arrays.
int CZlDima::ckGetDimaMrLines(CZlEntGrp* grp, tagDVT2D* out, int* clines) {
    if (!grp) return 0;
    const tagDVT2D* p = m_dima.pts;
    tagDVT2D legs[4];
    int cl[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const tagDVT2D leg = p[1 + i];
        const tagDVT2D ext = dimUnit(sub(p[7 + i], p[5 + i]), {0.0, 0.0});
        const tagDVT2D ray = dimUnit(sub(leg, p[0]), {0.0, 0.0});
        std::vector<CZlEnt*> lines;
        for (int k = 0; k < grp->ckGetEntCn(); ++k) {
            CZlEnt* e = grp->ckGetEntAt(k);
            int part = 0;
            double d = 0.0;
            // Type 1 is what permits the static casts to CZlLine below; other entity types must
            // not enter this list.
            if (e && e->ckType() == 1 && e->ckSelect(&leg, &part, &d)) lines.push_back(e);
        }
        if (lines.empty()) return 0;
        CZlEnt* found = nullptr;
        // Several lines can pass through the leg point. The first one that is not a construction
        // line and runs like the extension line or the ray from the vertex wins; failing that, the
        // last hit in group order is taken.
        for (CZlEnt* e : lines) {
            if (e->ckIsCLine()) continue;
            const _CZlLine& l = *static_cast<CZlLine*>(e);
            const tagDVT2D u = dimUnit(sub(l.vt[1], l.vt[0]), {0.0, 0.0});
            if (dimaSameAbsDir(u, ext) || dimaSameAbsDir(u, ray)) {
                found = e;
                break;
            }
        }
        if (!found) found = lines.back();
        const _CZlLine& l = *static_cast<CZlLine*>(found);
        const bool cline = found->ckIsCLine() != 0;
        if (!dimaOnSegment(leg, l.vt[0], l.vt[1])) return 0;
        // An ordinary line that already carries both ends of the extension line gives no usable
        // leg, and the whole search ends with 0. Construction lines are exempt from this test.
        if (!cline && dimaOnSegment(p[5 + i], l.vt[0], l.vt[1]) && dimaOnSegment(p[7 + i], l.vt[0], l.vt[1]))
            return 0;
        const tagDVT2D a = p[3 + i];
        const bool firstNear = dist(l.vt[0], a) <= dist(l.vt[1], a);
        legs[2 * i] = firstNear ? l.vt[0] : l.vt[1];
        legs[2 * i + 1] = firstNear ? l.vt[1] : l.vt[0];
        cl[i] = cline ? 1 : 0;
    }
    if (out) std::copy(legs, legs + 4, out);
    if (clines) {
        clines[0] = cl[0];
        clines[1] = cl[1];
    }
    return 1;
}

// Computes P5 to P8 from P1 to P4. The direction runs from the leg point to the arc end, so it
// also works for an arc inside the leg point. With leg point (10,0), arc end (30,0), gap 2,
// overshoot 3 and no legs given, the line runs from (12,0) to (33,0).
void CZlDima::ckCalDimaHLs(CZlEntGrp* grp, tagDVT2D* p, const tagDVT2D* legs, int setSw, const int* keep) {
    if (!grp || !p) return;
    const double s = dimenv::plotScale(dimaBase(grp));
    const double g = m_dima.dimDistance * s, c = m_dima.overshoot * s;
    for (int i = 1; i <= 2; ++i) {
        const tagDVT2D leg = p[i], a = p[2 + i];
        if (setSw) {
            // An arc end lying on either leg needs no extension line, so its switch goes off. With
            // no legs given both switches go on.
            const bool onLeg = legs && (dimaOnSegment(a, legs[0], legs[1]) || dimaOnSegment(a, legs[2], legs[3]));
            if (i == 1) m_dimAttr.ckSetDimA_sw1(onLeg ? 0 : 1);
            else m_dimAttr.ckSetDimA_sw2(onLeg ? 0 : 1);
        }
        double d = dist(a, leg);
        tagDVT2D u = dimUnit(sub(a, leg), {0.0, 0.0});
        // An arc end on the leg point leaves no direction between them, so the ray from the vertex
        // is used to place the overshoot.
        if (d < kDimTol) {
            u = dimUnit(sub(a, p[0]), {0.0, 0.0});
            d = 0.0;
        }
        tagDVT2D start;
        if (keep && keep[i - 1]) {
            // A kept side starts at the leg point itself, without a gap. This test comes first and
            // overrides the gap and the leg ends.
            start = leg;
        } else if (d <= g) {
            start = a;
        } else if (!legs) {
            start = add(leg, mul(u, g));
        } else {
            // The side's own leg (its line carries A), even when A lies beyond its near end.
            const tagDVT2D* l = legs + 2 * (i - 1);
            const tagDVT2D e = dist(l[0], a) <= dist(l[1], a) ? l[0] : l[1];
            // The gap is counted from the leg's end nearer to the arc end, not from the leg point.
            // For a leg from (0,0) to (10,0) with its leg point at (5,0), an arc end at (30,0) and
            // gap 2, the start is (12,0) and not (7,0).
            start = add(e, mul(u, g));
        }
        p[4 + i] = start;
        p[6 + i] = add(a, mul(u, c));
    }
}

void CZlDima::ckCalDimaHLs(CZlEntGrp* grp, int setSw, int useClines) {
    tagDVT2D legs[4];
    int cl[2] = {0, 0};
    const int found = ckGetDimaMrLines(grp, legs, useClines ? cl : nullptr);
    // When the search fails the legs and flags are passed as null, since the local arrays then
    // hold nothing valid.
    ckCalDimaHLs(grp, m_dima.pts, found ? legs : nullptr, setSw, (useClines && found) ? cl : nullptr);
}

void CZlDima::ckCalDimaVts(CZlEntGrp* grp, tagDVT2D* p, const tagDVT2D* legs) {
    const int lm = m_dimAttr.m_byLeaderMode;
    const tagDVT2D old9 = p[9];
    ckCalDimaHLs(grp, p, legs, 0, nullptr);
    const double th = dimaSweep(p);
    // The text point is P3 turned by half the sweep. For a full circle it is P3 reflected through
    // the vertex.
    p[9] = th < kDimaTwoPi ? turnAbout(p[3], p[0], th / 2) : sub(mul(p[0], 2.0), p[3]);
    // Levelling the point with the vertex gives the later tests on the sign of y an exact zero
    // instead of rounding noise, which could tip the text either way.
    if (std::fabs(p[9].y - p[0].y) < kDimTol) p[9].y = p[0].y;
    // A free leader travels with the text point and keeps its shape. Modes 4 and 5 leave P10 to
    // their own calculation, and otherwise it coincides with P9.
    if (lm == 2 || lm == 3) p[10] = add(p[10], sub(p[9], old9));
    else if (lm != 4 && lm != 5) p[10] = p[9];
}

int CZlDima::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D* legs) {
    tagDVT2D* p = m_dima.pts;
    if (!q) keep = 1;
    else if (q != p) std::copy(q, q + 5, p);
    ckCalDimaVts(grp, p, legs);
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm != 4 && lm != 5 && (lm == 0 || keep)) {
        CZlBase* base = dimaBase(grp);
        // Coinciding arc ends give no chord for the text angle, so a perpendicular to the first
        // leg through the vertex stands in for it.
        if (same(p[3], p[4])) ckCalDimTextAngle(base, p[0], add(p[0], {-(p[1].y - p[0].y), p[1].x - p[0].x}), nullptr);
        else ckCalDimTextAngle(base, p[3], p[4], nullptr);
    }
    ckMakeDimText(grp);
    return 1;
}

// Moves the arc to the radius of the picked point while the legs keep their angles. The second
// angle is unwrapped to be no smaller than the first, so that their mean is the bisector of the
// counter-clockwise sweep.
int CZlDima::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int) {
    tagDVT2D* p = m_dima.pts;
    if (!g) return 0;
    double r = dist(*g, p[0]);
    if (r < kDimTol) return 0;
    const double a1 = _kGetAngleLine2P(p[0], p[1]);
    double a2 = _kGetAngleLine2P(p[0], p[2]);
    if (a2 < a1) a2 += kDimaTwoPi;
    const double mu = (a1 + a2) / 2;
    const int kind = m_dimAttr.m_byKind;
    if (kind == 8 || kind == 9) {
        double e = _kGetAngleLine2P(p[0], *g);
        const double f = mu + std::numbers::pi / 2, h = f + std::numbers::pi;
        if (h > kDimaTwoPi && e < f) e += kDimaTwoPi;
        // A pick on the far side of the vertex makes the radius negative, which moves the arc into
        // the opposite angle. With legs at 0 and 90 degrees the bisector is 45 and the far half
        // runs from 135 to 315, so a pick at 225 puts P3 at 180 and P4 at 270 degrees. The line
        // above adds a full turn when that half passes 360.
        if (f < e && e < h) r = -r;
    }
    tagDVT2D before[_CZlDima::kPtCn];
    std::copy(p, p + _CZlDima::kPtCn, before);
    const tagDVT2D old9 = p[9];
    p[9] = add(p[0], mul({std::cos(mu), std::sin(mu)}, r));
    p[3] = add(p[0], mul({std::cos(a1), std::sin(a1)}, r));
    p[4] = add(p[0], mul({std::cos(a2), std::sin(a2)}, r));
    const int lm = m_dimAttr.m_byLeaderMode;
    // ckGetVtParlHP reads P3, P4 and P9, so they must already be at their new places. In the other
    // modes P10 is shifted here, and ckCalDimaVts later adds only what P9 still changes, so the
    // leader is not moved twice.
    if (lm == 4 || lm == 5) p[10] = ckGetVtParlHP();
    else p[10] = add(p[10], sub(p[9], old9));
    if (!ckChxEntPnt(grp, p, 1, nullptr)) {
        // The arc-length dimension found no dimension arc through the pick.
        std::copy(before, before + _CZlDima::kPtCn, p);
        return 0;
    }
    ckCalReg2D(nullptr, grp);
    tagDVT2D legs[4];
    if (ckGetDimaMrLines(grp, legs, nullptr)) ckCalDimaHLs(grp, p, legs, 1, nullptr);
    return 1;
}

// ---------------------------------------------------------------- text

int CZlDima::_ckCalDimaStdTextRefOffset(CZlBase* base, double* ox, double* oy, const tagDVT2D* p) {
    const tagDVT2D v = sub(p[9], p[0]);
    const tagDVT2D u = dimUnit(v, {0.0, 0.0});
    double alpha = std::atan2(u.y, u.x);
    if (alpha < 0) alpha += kDimaTwoPi;
    const int lm = m_dimAttr.m_byLeaderMode;
    const int m = (lm == 4 || lm == 5) ? 0 : dimenv::modeStd(base);
    const double t = dimenv::textOffset(base);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    tagDVT2D vec{0.0, 0.0};
    int code = 5;
    if (inside && m == 0) {
        code = 4;
        const double sin01 = std::sin(0.1 * std::numbers::pi / 180);
        // The offset follows the radius but is flipped to point upward: for a text point straight
        // below the vertex, u is (0,-1) and the offset direction (0,1). Nearly level with the
        // vertex, it points to the left instead.
        if (std::fabs(v.y) >= sin01) vec = v.y < 0 ? mul(u, -1.0) : u;
        else vec = v.x > 0 ? mul(u, -1.0) : u;
    } else if ((m == 0 || m == 1) && !inside) {
        const double lo = 1.7453292519943295e-8;
        // The tiny shift settles the two level directions: an angle of exactly 0 counts as the
        // lower half and gives 6, exactly pi counts as the upper half and gives 4.
        code = (alpha > lo && alpha < std::numbers::pi + lo) ? 4 : 6;
        vec = u;
    }
    if (ox) *ox = t * vec.x;
    if (oy) *oy = t * vec.y;
    return code;
}

// Sets the text direction at right angles to the radius through the offset text point. Taking the
// absolute y as the new x keeps the text from running backwards: (3,4) gives (0.8,-0.6) and (3,-4)
// gives (0.8,0.6). A level radius gives text running up, and a point on the vertex leaves the
// direction unchanged. Note that oy comes before ox in the parameters.
void CZlDima::_ckSetDimaTextDir(CZlBase* base, const tagDVT2D* p, const tagDVT2D& t, double oy, double ox) {
    const double s = dimenv::plotScale(base);
    const tagDVT2D v = sub(add(t, {s * ox, s * oy}), p[0]);
    if (len(v) <= kDimTol) return;
    tagDVT2D d;
    if (v.y > 0) d = {std::fabs(v.y), -v.x};
    else if (v.y < 0) d = {std::fabs(v.y), v.x};
    else d = {0.0, std::fabs(v.x)};
    m_strAttr.m_font.m_vtDir = dimUnit(d);
}

void CZlDima::ckMakeDimText(CZlEntGrp* grp) {
    CZlBase* base = dimaBase(grp);
    tagDVT2D* p = m_dima.pts;
    _CZlFont& f = m_strAttr.m_font;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    const int lm0 = m_dimAttr.m_byLeaderMode;
    double ox = f.m_dRefOffX, oy = f.m_dRefOffY;
    if (lm0 <= 1 || lm0 == 4 || lm0 == 5) f.m_byPlace = BYTE(_ckCalDimaStdTextRefOffset(base, &ox, &oy, p));
    int mode = lm0;
    tagDVT2D end = p[10];
    // This call may change both the leader point and the mode, so the code below must use the
    // returned mode and not lm0.
    if (!ckGetDimnLlin(base, p, &end, &mode, dimenv::plotScale(base) * m_dima.termLengthStart)) return;
    p[10] = end;
    m_dimAttr.m_byLeaderMode = BYTE(mode);
    const int lm = mode;
    // Only mode 0 stores the standard offset. In the other modes the stored offset is
    // authoritative and replaces the computed one before the text direction is derived.
    if (lm == 0) {
        f.m_dRefOffX = ox;
        f.m_dRefOffY = oy;
    } else {
        ox = f.m_dRefOffX;
        oy = f.m_dRefOffY;
    }
    const int ms = dimenv::modeStd(base);
    if (lm == 2 || lm == 3 || ((ms == 2 || ms == 3) && lm < 4)) ckSetTextDir(base, p);
    else _ckSetDimaTextDir(base, p, p[9], oy, ox);
    if (lm == 4 || lm == 5) {
        f.m_dRefOffX = ox;
        f.m_dRefOffY = oy;
        ckCalDimTextBox(grp, &p[9], 0, nullptr);
        f.m_byPlace = 4;
    }
}

// ---------------------------------------------------------------- figure and region

void CZlDima::ckGetDimentionVt(int m, double w, double h, double d, tagDVT2D* e0, tagDVT2D* e1, tagDVT2D* d0,
                               tagDVT2D* d1) {
    const tagDVT2D* p = m_dima.pts;
    const tagDVT2D u = dimUnit(sub(p[9], p[0]));
    const tagDVT2D n{-u.y, u.x};
    const double th = dimaSweep(p);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    *e0 = *e1 = p[9];
    if (w >= kDimTol && m == 1) {
        *e0 = sub(p[9], mul(n, w / 2 + d));
        *e1 = add(p[9], mul(n, w / 2 + d));
        // The gap is measured on the tangent and then turned onto the arc by half its angle to
        // each side. If it does not fit in the sweep, or the marks stand outside, the gap ends go
        // to P3 and P4 and no arc is left to draw.
        const double l = ccwAngle(p[0], *e0, *e1);
        if (l < th && inside) {
            *e0 = turnAbout(p[9], p[0], -l / 2);
            *e1 = turnAbout(p[9], p[0], l / 2);
        } else {
            *e0 = p[3];
            *e1 = p[4];
        }
    } else if (w >= kDimTol && (m == 2 || m == 3)) {
        const tagDVT2D a = sub(p[9], mul(n, w + h)), b = add(p[9], mul(n, w + h));
        tagDVT2D c0 = a, c1 = b;
        // The tangent is clipped by the upright text rectangle around P9. Its half length w + h
        // exceeds half the diagonal, so both ends start outside. With level tangent, w 20 and h 6
        // it reaches 26 to each side, is cut at 10, and the gap ends at 12 after the clearance of
        // 2.
        if (s_ckClipSegBox(a, b, p[9].x - w / 2, p[9].y - h / 2, p[9].x + w / 2, p[9].y + h / 2, &c0, &c1)) {
            c0 = dist(c0, a) >= 1.0 ? dimTowards(c0, a, 2.0) : a;
            c1 = dist(c1, b) >= 1.0 ? dimTowards(c1, b, 2.0) : b;
        }
        if (ccwAngle(p[0], c0, c1) >= th) {
            *e0 = p[3];
            *e1 = p[4];
        } else {
            *e0 = turnAbout(p[9], p[0], -ccwAngle(p[0], c0, p[9]));
            *e1 = turnAbout(p[9], p[0], ccwAngle(p[0], p[9], c1));
        }
    }
    // Tangents at the arc ends, both pointing into the arc and as long as the radius. With P0
    // (0,0) and P3 (10,0), d0 is (10,10) for marks inside and (10,-10) for marks outside.
    const tagDVT2D t3{-(p[3].y - p[0].y), p[3].x - p[0].x};
    const tagDVT2D t4{p[4].y - p[0].y, -(p[4].x - p[0].x)};
    *d0 = inside ? add(p[3], t3) : sub(p[3], t3);
    *d1 = inside ? add(p[4], t4) : sub(p[4], t4);
}

// Builds the figure from the current points, and the caller takes ownership of it. The index i
// advances only when an element was really stacked, so it is also the final count; with none the
// figure is freed and null returned.
CZlSubGrp* CZlDima::ckCalcDrawFig(CZlEntGrp* grp) {
    CZlBase* base = dimaBase(grp);
    const double s = dimenv::plotScale(base);
    tagDVT2D* p = m_dima.pts;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    const double w = vol.m_dWidth, h = vol.m_dHeight;
    const int m = dimenv::modeStd(base);
    const int lm = m_dimAttr.m_byLeaderMode;
    tagDVT2D z = p[0];
    double R = dist(p[3], p[0]);
    if (ckType() == 19 && dist(p[9], p[0]) < dist(p[1], p[0])) {
        if (m_dimAttr.kmDimA_atype()) {
            R = dist(p[9], p[0]);
        } else {
            R = dist(p[1], p[0]);
            z = add(p[9], mul(dimUnit(sub(p[0], p[9])), R));
        }
    }
    tagDVT2D e0, e1, d0, d1;
    const tagDVT2D keep0 = p[0];
    // ckGetDimentionVt reads its centre from the point array, so the drawing centre is swapped in
    // for this one call. The vertex must be restored before anything else uses the points.
    p[0] = z;
    ckGetDimentionVt(m, w, h, s, &e0, &e1, &d0, &d1);
    p[0] = keep0;

    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    auto line = [&](const tagDVT2D& a, const tagDVT2D& b, UINT flags) {
        if (fig->ckStackLine(i, a, b, flags)) ++i;
    };
    auto arc = [&](const tagDVT2D& a, const tagDVT2D& b) {
        if (fig->ckStackArc(i, z, a, b, R, 0)) ++i;
    };
    if (m_dimAttr.kmDimA_sw1()) line(p[5], p[7], FIG_EXT);
    const bool full = same(p[3], p[4]);
    if (m != 0 && lm < 2) {
        if (dist(p[3], e0) > kDimTol) arc(p[3], e0);
        if (dist(e1, p[4]) > kDimTol) arc(e1, p[4]);
    } else if (full) {
        if (fig->ckStackCircle(i, z, R, 0)) ++i;
    } else {
        arc(p[3], p[4]);
    }
    if (m_dimAttr.kmDimA_sw2()) line(p[6], p[8], FIG_EXT);
    int continued = -1; // 3 or 4: the end the parallel leader continues
    if ((lm == 4 || lm == 5) && !full && R >= kDimTol) {
        ckCalDimTextBox(grp, &p[9], 0, nullptr);
        const double l3 = same(p[3], p[10]) ? 0.0 : R * ccwAngle(z, p[10], p[3]);
        const double l4 = same(p[4], p[10]) ? 0.0 : R * ccwAngle(z, p[4], p[10]);
        // The leader continues from the arc end that is nearer to P10 along the circle; a tie goes
        // to P4.
        continued = l4 <= l3 ? 4 : 3;
        auto project = [&](const tagDVT2D& c) { return add(z, mul(dimUnit(sub(c, z)), R)); };
        const tagDVT2D b0 = project(m_textBox[0]), b1 = project(m_textBox[1]);
        auto outward = [&](const tagDVT2D& b) {
            const double l = continued == 4 ? R * ccwAngle(z, p[4], b) : R * ccwAngle(z, b, p[3]);
            // A distance over half a turn means the corner lies back over the arc, not beyond its
            // end, and counts as 0. With R 10 and P4 at 90 degrees, corners at 100 and 130 give
            // about 1.75 and 6.98, so the arc is continued to 130.
            return l > std::numbers::pi * R ? 0.0 : l;
        };
        const tagDVT2D to = outward(b0) <= outward(b1) ? b1 : b0;
        if (continued == 4) arc(p[4], to);
        else arc(to, p[3]);
    }
    if (!m_dimAttr.kmDimA_dir()) {
        const double t = s * m_dima.shaftLength;
        // Marks outside the arc get a tail each, except at the end where the continued arc already
        // runs.
        if (continued != 3) line(p[3], dimTowards(p[3], d0, t), 0);
        if (continued != 4) line(p[4], dimTowards(p[4], d1, t), 0);
    }
    if (lm == 2 || lm == 3) {
        // The shelf under the text is as long as the text is wide. Going through the angle gives a
        // zero leader direction a level shelf to the right.
        const double phi = std::atan2(m_dima.leaderDir.y, m_dima.leaderDir.x);
        const tagDVT2D x = add(p[10], mul({std::cos(phi), std::sin(phi)}, w));
        line(p[9], p[10], 0);
        line(p[10], x, 0);
        if (fig->ckStackTermMark(i, m_dimAttr.m_byLeaderTerm, p[9], p[10], s * m_dima.leaderTermLength, 0)) ++i;
    }
    if (fig->ckStackTermMark(i, m_dimAttr.m_byTermStart, p[3], d0, s * m_dima.termLengthStart, 0)) ++i;
    if (fig->ckStackTermMark(i, m_dimAttr.m_byTermEnd, p[4], d1, s * m_dima.termLengthEnd, 0)) ++i;
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

// Rebuilds the figure, text box and region in that order, as the region is made from the other
// two. When the base asks for an update, points and text are recomputed first, so the figure is
// drawn from current values.
void CZlDima::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = dimaBase(grp);
    _CZlFont& f = m_strAttr.m_font;
    int lm = m_dimAttr.m_byLeaderMode;
    const int ms = dimenv::modeStd(base);
    if ((ms == 2 || ms == 3) && lm <= 1) f.m_vtDir = {1.0, 0.0};
    if (lm == 2 || lm == 3) {
        const tagDVT2D d = m_dima.leaderDir;
        // Mode and place follow the side the leader points to: (-1,0) gives mode 3 and place 7. A
        // vertical leader counts as right when it points up.
        const bool right = std::fabs(d.x) >= kDimTol ? d.x >= 0 : d.y >= 0;
        f.m_byPlace = right ? 1 : 7;
        m_dimAttr.m_byLeaderMode = BYTE(right ? 2 : 3);
        lm = m_dimAttr.m_byLeaderMode;
        if (d.x != 0.0 || d.y != 0.0) f.m_vtDir = dimUnit(readable(d));
    }
    m_pDrawFig.reset();
    if (base && base->ckIsNeedUpdateEnt()) {
        // ckChxEntPnt sets the text direction again through ckMakeDimText, so the one just derived
        // from the free leader is saved and put back.
        const tagDVT2D dir = f.m_vtDir;
        ckChxEntPnt(grp, nullptr, 1, nullptr);
        if (lm == 2 || lm == 3) f.m_vtDir = dir;
        if (m_dimAttr.m_byKind != 15) ckCalDimaHLs(grp, 0, 1);
    }
    m_pDrawFig.reset(ckCalcDrawFig(grp));
    ckCalDimTextBox(grp, &m_dima.pts[9], 0, nullptr);
    if (m_pDrawFig) {
        m_pDrawFig->ckCalReg2D(&m_reg);
    } else {
        m_reg.kInit(m_textBox[0]);
    }
    m_reg.kExpand(4, m_textBox);
    ckGetReg2D(reg);
    _coValidate();
}

// ---------------------------------------------------------------- attributes

void CZlDima::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    CZlDim::ckGetCZlDimExAttr(base, attr);
    attr->m_dDimDistance = m_dima.dimDistance;
    attr->m_dSpacing = m_dima.spacing;
    attr->m_dOvershoot = m_dima.overshoot;
    // The attribute record has one value for both ends, and the start side supplies it. Writing
    // the record back therefore makes both ends equal.
    attr->m_dTermLength = m_dima.termLengthStart;
    attr->m_dLeaderTermLength = m_dima.leaderTermLength;
    attr->m_dShaftLength = m_dima.shaftLength;
}

void CZlDima::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    if (!attr) return;
    _ckPutDimExAttrKeepLeader(attr);
    m_dima.dimDistance = attr->m_dDimDistance;
    m_dima.spacing = attr->m_dSpacing;
    m_dima.overshoot = attr->m_dOvershoot;
    m_dima.termLengthStart = m_dima.termLengthEnd = attr->m_dTermLength;
    m_dima.leaderTermLength = attr->m_dLeaderTermLength;
    m_dima.shaftLength = m_dima.shaftLength2 = attr->m_dShaftLength;
}

// Compares only the attributes whose map byte has bit 0 set, with exact equality. The byte numbers
// must stay in step with those in ckChxCZlDimExAttr.
int CZlDima::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    if (!CZlDim::ckIsSameCZlDimExAttr(attr, &map)) return 0;
    auto chosen = [&](int b) { return (map.m_by[b] & 1) != 0; };
    const struct {
        int byte;
        bool same;
    } checks[] = {
        {0, attr->m_dDimDistance == m_dima.dimDistance},
        {1, attr->m_dSpacing == m_dima.spacing},
        {2, attr->m_dSpacingDelta == 0.0},
        {3, attr->m_dOvershoot == m_dima.overshoot},
        {7, attr->m_dTermLength == m_dima.termLengthStart},
        {8, attr->m_dLeaderTermLength == m_dima.leaderTermLength},
        {10, attr->m_dShaftLength == m_dima.shaftLength},
        {27, (attr->m_byFixedText != 0) == (m_dimAttr.kmDimA_textFlag() != 0)},
    };
    for (const auto& c : checks)
        if (chosen(c.byte) && !c.same) return 0;
    return 1;
}

int CZlDima::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    CZlDim::ckChxCZlDimExAttr(grp, attr, &map);
    auto chosen = [&](int b) { return (map.m_by[b] & 1) != 0; };
    if (chosen(0)) m_dima.dimDistance = attr->m_dDimDistance;
    if (chosen(1)) m_dima.spacing = attr->m_dSpacing;
    if (chosen(3)) m_dima.overshoot = attr->m_dOvershoot;
    if (chosen(7)) m_dima.termLengthStart = m_dima.termLengthEnd = attr->m_dTermLength;
    if (chosen(8)) m_dima.leaderTermLength = attr->m_dLeaderTermLength;
    if (chosen(10)) m_dima.shaftLength = m_dima.shaftLength2 = attr->m_dShaftLength;
    // This body only stores the lengths; invalidating leaves the geometry to a later
    // recalculation.
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- points

int CZlDima::ckGetFeatureVts(tagDVT2D* out) {
    if (out) std::copy(m_dima.pts, m_dima.pts + _CZlDima::kPtCn, out);
    return _CZlDima::kPtCn;
}

tagDVT2D* CZlDima::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    // The caller gets the live array, not a copy. The count of 9 covers P0 to P8 and leaves out
    // the text and leader points.
    if (n) *n = 9;
    if (flag) *flag = 0;
    return m_dima.pts;
}

int CZlDima::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    const tagDVT2D* p = m_dima.pts;
    if (!(mode & 1)) {
        if (count) *count = _CZlDima::kPtCn;
        ckGetFeatureVts(out);
        return 1;
    }
    if (count) *count = 9;
    if (out) {
        std::copy(p, p + 5, out);
        // The short form drops the extension starts P5 and P6, so index 5 of the output holds P7
        // and index 8 holds P10.
        std::copy(p + 7, p + 11, out + 5);
    }
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDima::swapSides() {
    tagDVT2D* p = m_dima.pts;
    // Every value tied to a side must be exchanged together, otherwise a mark or switch would end
    // up at the wrong leg.
    for (int i : {1, 3, 5, 7})
        std::swap(p[i], p[i + 1]);
    std::swap(m_dima.termLengthStart, m_dima.termLengthEnd);
    std::swap(m_dima.shaftLength, m_dima.shaftLength2);
    std::swap(m_dimAttr.m_byTermStart, m_dimAttr.m_byTermEnd);
    const int sw1 = m_dimAttr.kmDimA_sw1(), sw2 = m_dimAttr.kmDimA_sw2();
    m_dimAttr.ckSetDimA_sw1(sw2);
    m_dimAttr.ckSetDimA_sw2(sw1);
}

void CZlDima::ckMove(double dx, double dy) {
    _kMoveVt2Ds(_CZlDima::kPtCn, m_dima.pts, dx, dy);
    coInvalidate();
}

void CZlDima::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDima::kPtCn, m_dima.pts, c, f);
        ckCalReg2D(nullptr, grp);
    });
}

void CZlDima::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    CZlBase* base = dimaBase(grp);
    tagDVT2D* p = m_dima.pts;
    _kRotateVt2Ds(_CZlDima::kPtCn, p, c, sn, cs);
    _CZlFont& f = m_strAttr.m_font;
    const int lm = m_dimAttr.m_byLeaderMode;
    auto turn = [&](const tagDVT2D& v) { return tagDVT2D{v.x * cs - v.y * sn, v.x * sn + v.y * cs}; };
    if (lm <= 1) {
        const tagDVT2D r = turn({f.m_dRefOffX, f.m_dRefOffY});
        f.m_dRefOffX = r.x;
        f.m_dRefOffY = r.y;
    } else if (lm == 2 || lm == 3) {
        // The leader direction is not a point and was not turned with the array, so it is rotated
        // separately.
        _ckSetFreeLeader(base, &m_dima.leaderDir, turn(m_dima.leaderDir), p[10], p[9]);
    } else if (lm == 4 || lm == 5) {
        f.m_vtDir = turn(f.m_vtDir);
        const double s = dimenv::plotScale(base), t = dimenv::textOffset(base);
        const tagDVT2D n = upNormal(f.m_vtDir);
        // The offset is rebuilt from the turned points: the step from P9 to P10 brought back to
        // unscaled size, plus the text offset along the text's upward normal. With scale 2, a step
        // of (20,0), offset 1 and normal (0,1) it is (10,1).
        f.m_dRefOffX = (p[10].x - p[9].x) / s + t * n.x;
        f.m_dRefOffY = (p[10].y - p[9].y) / s + t * n.y;
    }
    coInvalidate();
}

void CZlDima::_ckMirror(double y) {
    _kMirrorVt2Ds(_CZlDima::kPtCn, m_dima.pts, y);
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 2 || lm == 3) {
        m_dima.leaderDir.y = -m_dima.leaderDir.y;
        if (m_dima.leaderDir.x != 0.0 || m_dima.leaderDir.y != 0.0)
            m_strAttr.m_font.m_vtDir = dimUnit(readable(m_dima.leaderDir));
    }
    // Mirroring reverses orientation, so without the exchange the arc would cover the rest of the
    // circle. Legs at 0 and 90 degrees mirrored about the x axis lie at 0 and 270; exchanged, the
    // sweep from 270 to 0 is again 90.
    swapSides();
    coInvalidate();
}

void CZlDima::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_dima.pts;
    _kMirrorVT2Ds(_CZlDima::kPtCn, p, c, sn, cs);
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm >= 1 && lm <= 5) _ckMirrorDimFontLfText(sn, cs);
    if (lm == 2 || lm == 3) {
        _ckMirrorDimFontLfFree(sn, cs);
        tagDVT2D d = m_dima.leaderDir;
        _kMirrorDir(&d, sn, cs);
        _ckSetFreeLeader(dimaBase(grp), &m_dima.leaderDir, d, p[10], p[9]);
    } else if (lm == 4 || lm == 5) {
        // Mode 4 continues from P4 and mode 5 from P3. The exchange of sides below swaps those
        // points, so the mode changes with them.
        m_dimAttr.m_byLeaderMode = BYTE(lm == 4 ? 5 : 4);
    }
    swapSides();
    coInvalidate();
}

void CZlDima::_ckMdfAnnScale(CZlEntGrp* grp, double f) {
    _CZlFont& font = m_strAttr.m_font;
    const BYTE lm = m_dimAttr.m_byLeaderMode;
    // The standard offset is wanted as for text without a leader, so the mode is set to 0 for the
    // call and restored right after.
    m_dimAttr.m_byLeaderMode = 0;
    tagDVT2D a{0.0, 0.0};
    _ckCalDimaStdTextRefOffset(dimaBase(grp), &a.x, &a.y, m_dima.pts);
    m_dimAttr.m_byLeaderMode = lm;
    if (lm == 2 || lm == 3) {
        const tagDVT2D d = m_dima.leaderDir;
        a = {-a.x * readable(d).y, a.y * std::fabs(d.x)};
    }
    // Only the deviation from the standard offset is scaled: standard 2, stored 5 and f 2 give 2 +
    // 3 * 2 = 8.
    font.m_dRefOffX = a.x + (font.m_dRefOffX - a.x) * f;
    font.m_dRefOffY = a.y + (font.m_dRefOffY - a.y) * f;
    for (double* v : {&m_dima.dimDistance, &m_dima.overshoot, &m_dima.spacing, &m_dima.leaderTermLength,
                      &m_dima.termLengthStart, &m_dima.termLengthEnd, &m_dima.shaftLength, &m_dima.shaftLength2})
        *v *= f;
}

void CZlDima::cvAnnScale(CZlEntGrp* grp, double f) {
    m_strAttr.m_font.ckAntScale_CZlFont(f);
    _ckMdfAnnScale(grp, f);
    coInvalidate();
}
