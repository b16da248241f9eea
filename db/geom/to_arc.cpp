#include "db/geom/to_arc.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/spline.h"
#include "db/geom/construct_util.h"
#include "db/geom/geom_band.h"
#include "db/geom/nurbs.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPiToArc = std::numbers::pi;
constexpr double kTwoPiToArc = 2.0 * std::numbers::pi;
constexpr double kHalfPiToArc = std::numbers::pi / 2.0;

// _kConvertEarcToArc: equal semi-axes (a length band), a start angle this close to a full
// turn starts at 0, equal run angles.
constexpr double kCircleBandToArc = 1e-6;
constexpr double kFullTurn = 1e-6;
constexpr double kSameAngleToArc = 1e-6;
// Pieces whose ends coincide this closely (in units of the major semi-axis) are dropped: an
// arc without sweep would read as a full circle.
constexpr double kEmptyPiece = 1e-12;
// The free-curve fit: least tangent length, least radius, parallel normal and bisector (sine),
// end of a segment's parameter, slack of a candidate end past the segment's end.
constexpr double kTangentZero = 1e-6;
constexpr double kRadiusZeroToArc = 1e-6;
constexpr double kParallel = 1e-6;
constexpr double kSegmentEnd = 1e-8;
constexpr double kParamSlack = 1e-6;
// Deviation samples per parameter step of a candidate piece.
constexpr int kSamplesPerStep = 8;

using construct::addMul;
using construct::cross;
using construct::dist;
using construct::len;
using construct::sub;

inline tagDVT2D unitToArc(const tagDVT2D& v) {
    const double l = len(v);
    return l > 0.0 ? tagDVT2D{v.x / l, v.y / l} : tagDVT2D{0.0, 0.0};
}

// c + r unit(p - c); p itself when it lies at c.
tagDVT2D ontoCircle(const tagDVT2D& p, const tagDVT2D& c, double r) {
    const tagDVT2D u = unitToArc(sub(p, c));
    if (u.x == 0.0 && u.y == 0.0) return p;
    return addMul(c, r, u);
}

} // namespace

// ---------------------------------------------------------------- eight-arc table

int _kMakeEarcTable(double a, double b, tyEARCTABLE& tbl) {
    tbl = tyEARCTABLE{};
    if (!(std::isfinite(a) && std::isfinite(b) && b > 0.0 && a > b)) return 0;
    const double e = b * b / a; // curvature radius at the end of the major axis
    const double f = a * a / b; // at the end of the minor axis
    const double g = std::sqrt(a * b);
    // The middle arc's centre is a crossing of the circles about C1 = (a - e, 0) with radius
    // g - e and about C2 = (0, b - f) with radius f - g. Both shrink with D = a - b; in units
    // of D, with k = sqrt(a / b) and q = (k^2 + k + 1) / (k + 1), they are the circles about
    // ((a + b) / a, 0) with radius q / k^2 and about (0, -(a + b) / b) with radius q k, free of
    // the cancellation in g - e and f - g.
    const double D = a - b;
    const double k = std::sqrt(a / b);
    const double q = (k * k + k + 1.0) / (k + 1.0);
    const tagDVT2D C1u{(a + b) / a, 0.0};
    const tagDVT2D C2u{0.0, -(a + b) / b};
    tagDVT2D cr[2];
    const int n = kVecCalcCross2Cir(&C1u, q / (k * k), &C2u, q * k, cr);
    if (n == 0) return 0;
    const tagDVT2D origin{0.0, 0.0};
    const tagDVT2D Mu = n == 1 ? cr[0] : cr[kVecCalcPntNear(&origin, cr, 2)];
    const tagDVT2D C1{D * C1u.x, 0.0};
    const tagDVT2D C2{0.0, D * C2u.y};
    const tagDVT2D M{D * Mu.x, D * Mu.y};
    const tagDVT2D J1 = addMul(C1, e, unitToArc(sub(C1u, Mu)));
    const tagDVT2D J2 = addMul(M, g, unitToArc(sub(Mu, C2u)));
    const double t1 = kVecCalcAtan(&J1);
    const double t2 = kVecCalcAtan(&J2);
    // The joints must lie in order inside the first quadrant, else the arcs overlap.
    if (!(t1 > 0.0 && t1 < t2 && t2 < kHalfPiToArc)) return 0;

    tbl.a = a;
    tbl.b = b;
    tbl.tj1 = t1;
    tbl.tj2 = t2;
    const double u = M.x, v = M.y, c1 = C1.x, c2 = C2.y;
    const tagDVT2D centres[8] = {{c1, 0.0},  {u, v},   {0.0, c2},  {-u, v},
                                 {-c1, 0.0}, {-u, -v}, {0.0, -c2}, {u, -v}};
    const double radii[8] = {e, g, f, g, e, g, f, g};
    const tagDVT2D joints[8] = {
        {J1.x, -J1.y}, J1, J2, {-J2.x, J2.y}, {-J1.x, J1.y}, {-J1.x, -J1.y}, {-J2.x, -J2.y}, {J2.x, -J2.y}};
    const double angles[8] = {
        -t1, t1, t2, kPiToArc - t2, kPiToArc - t1, kPiToArc + t1, kPiToArc + t2, kTwoPiToArc - t2};
    for (int i = 0; i < 8; ++i) {
        tbl.vc[i] = centres[i];
        tbl.r[i] = radii[i];
        tbl.vs[i] = joints[i];
        tbl.ve[i] = joints[(i + 1) % 8];
        tbl.t0[i] = angles[i];
        tbl.t1[i] = i == 7 ? kTwoPiToArc - t1 : angles[i + 1];
    }
    return 1;
}

int _kEarcTableArcOf(const tyEARCTABLE& tbl, double t) {
    if (!std::isfinite(t) || !(tbl.tj1 > 0.0)) return -1;
    if (t < 0.0 || t > kTwoPiToArc) {
        t = std::fmod(t, kTwoPiToArc);
        if (t < 0.0) t += kTwoPiToArc;
    }
    if (t < tbl.tj1 || t >= kTwoPiToArc - tbl.tj1) return 0;
    for (int k = 1; k < 8; ++k)
        if (tbl.t0[k] <= t && t < tbl.t1[k]) return k;
    return -1;
}

tagDVT2D _kEarcTablePnt(const tyEARCTABLE& tbl, int k, double t) {
    tagDVT2D p{std::cos(t), std::sin(t)};
    const tagDVT2D origin{0.0, 0.0};
    kVecCalcMoveElpsPnt(&p, &origin, tbl.a, tbl.b, 0.0);
    if (k < 0 || k > 7) return p;
    return ontoCircle(p, tbl.vc[k], tbl.r[k]);
}

// ---------------------------------------------------------------- elliptic arcs

int _kConvertEarcToArc(const tagZlEARC* earc, _CZlArcAr& arcs) {
    if (!earc) return 0;
    const double ra = earc->a, rb = earc->b;
    if (!(std::isfinite(ra) && std::isfinite(rb) && ra > 0.0 && rb > 0.0) || !std::isfinite(earc->angle))
        return 0;
    const double R = std::max(ra, rb);
    const double r = std::min(ra, rb);
    const double theta = earc->angle + (rb > ra ? kHalfPiToArc : 0.0);
    const tagDVT2D& c = earc->vc();
    // The run is counter-clockwise from s to u.
    const tagDVT2D& s = earc->dir == 1 ? earc->vs() : earc->ve();
    const tagDVT2D& u = earc->dir == 1 ? earc->ve() : earc->vs();
    const tagDVT2D axis{c.x + std::cos(theta), c.y + std::sin(theta)};
    double ts = _kVecCalcAngle3P(&c, &axis, &s);
    const double tu = _kVecCalcAngle3P(&c, &axis, &u);
    if (std::fabs(ts - kTwoPiToArc) < kFullTurn) ts = 0.0;

    auto add = [&](const tagDVT2D& vc, const tagDVT2D& vs, const tagDVT2D& ve, double rad) {
        _CZlArc a{};
        a.vt[0] = vc;
        a.vt[1] = vs;
        a.vt[2] = ve;
        a.r = rad;
        a.dir = 1;
        arcs.Add(a);
    };

    if (R - r < geomband::length(kCircleBandToArc, R)) {
        add(c, {c.x + R * std::cos(ts + theta), c.y + R * std::sin(ts + theta)},
            {c.x + R * std::cos(tu + theta), c.y + R * std::sin(tu + theta)}, R);
        return 1;
    }

    // The table is built for the major semi-axis 1 and carried into place by scaling with R,
    // turning by the major axis and moving to the centre.
    tyEARCTABLE tbl;
    if (!_kMakeEarcTable(1.0, r / R, tbl)) return 0;
    const int i = _kEarcTableArcOf(tbl, ts);
    const int j = _kEarcTableArcOf(tbl, tu);
    if (i < 0 || j < 0) return 0;
    const tagDVT2D S = _kEarcTablePnt(tbl, i, ts);
    tagDVT2D U = _kEarcTablePnt(tbl, j, tu);
    auto place = [&](const tagDVT2D& p) {
        const tagDVT2D q{R * p.x, R * p.y};
        const tagDVT2D t = _kVecCalcRotVec(theta, &q);
        return tagDVT2D{c.x + t.x, c.y + t.y};
    };
    auto piece = [&](int k, const tagDVT2D& from, const tagDVT2D& to) {
        if (std::fabs(from.x - to.x) < kEmptyPiece && std::fabs(from.y - to.y) < kEmptyPiece) return;
        add(place(tbl.vc[k]), place(from), place(to), R * tbl.r[k]);
    };

    if (i == j) {
        double as = ts, au = tu;
        if (i == 0) {
            as += kHalfPiToArc;
            au += kHalfPiToArc;
        }
        as = std::fmod(as, kTwoPiToArc);
        au = std::fmod(au, kTwoPiToArc);
        if (as < au) {
            piece(i, S, U);
            return 1;
        }
        if (std::fabs(as - au) < kSameAngleToArc) U = S; // a closed run
    }
    piece(i, S, tbl.ve[i]);
    for (int k = (i + 1) % 8; k != j; k = (k + 1) % 8)
        piece(k, tbl.vs[k], tbl.ve[k]);
    piece(j, tbl.vs[j], U);
    return 1;
}

// ---------------------------------------------------------------- free curves

namespace {

// The work data of one free-curve fit: the tolerances and the cubic of the segment in hand,
// P(t) = K3 t^3 + K2 t^2 + K1 t + K0 for t in [0, 1].
class ArcFit {
public:
    explicit ArcFit(const tyARCFITTOL& tol) : m_tol(tol) {}

    void setSegment(const tagDVT2D& P0, const tagDVT2D& P1, const tagDVT2D& T0, const tagDVT2D& T1) {
        const tagDVT2D d = sub(P0, P1);
        m_K[3] = {T0.x + T1.x + 2.0 * d.x, T0.y + T1.y + 2.0 * d.y};
        m_K[2] = {-(2.0 * T0.x + T1.x + 3.0 * d.x), -(2.0 * T0.y + T1.y + 3.0 * d.y)};
        m_K[1] = T0;
        m_K[0] = P0;
        m_P1 = P1;
    }

    tagDVT2D at(double t) const {
        // The ends exactly, so that segments meet at the curve's points.
        if (t == 0.0) return m_K[0];
        if (t == 1.0) return m_P1;
        return {((m_K[3].x * t + m_K[2].x) * t + m_K[1].x) * t + m_K[0].x,
                ((m_K[3].y * t + m_K[2].y) * t + m_K[1].y) * t + m_K[0].y};
    }
    tagDVT2D tangent(double t) const {
        return {(3.0 * m_K[3].x * t + 2.0 * m_K[2].x) * t + m_K[1].x,
                (3.0 * m_K[3].y * t + 2.0 * m_K[2].y) * t + m_K[1].y};
    }

    // Covers the segment from both ends, appending the pieces; 0 when a fit fails.
    int fitSegment(_CZlArcAr& out) const {
        double p = 0.0, q = 1.0;
        for (;;) {
            _CZlArc piece{};
            double end = p;
            if (!fitOne(p, q, piece, end)) return 0;
            out.Add(piece);
            p = end;
            if (std::fabs(p - q) < kSegmentEnd) return 1;
            const tagDVT2D Pp = at(p), Pq = at(q);
            const double gap = dist(Pp, Pq);
            if (gap < m_tol.reach) {
                // The closing line, unless the curve between strays from it: then the fit
                // goes on from the other end.
                const _CZlArc last = line(p < q ? Pp : Pq, p < q ? Pq : Pp);
                if (gap < kTangentZero) return 1;
                if (closeEnough(last, p, q, m_tol.step)) {
                    out.Add(last);
                    return 1;
                }
            }
            std::swap(p, q);
        }
    }

private:
    static _CZlArc line(const tagDVT2D& s, const tagDVT2D& e) {
        _CZlArc a{};
        a.vt[1] = s;
        a.vt[2] = e;
        a.dir = 1;
        return a;
    }

    // The tangent at t, or at back when it is too short.
    tagDVT2D tangentOr(double t, double back) const {
        const tagDVT2D u = tangent(t);
        return len(u) < kTangentZero ? tangent(back) : u;
    }

    // One arc or line from p towards q; its end parameter into end.
    int fitOne(double p, double q, _CZlArc& piece, double& end) const {
        const double d = q >= p ? 1.0 : -1.0;
        const tagDVT2D Pp = at(p), Pq = at(q);
        const tagDVT2D Up = tangentOr(p, p + d * m_tol.step);
        for (double h = m_tol.step; h >= m_tol.minStep; h /= 2.0) {
            int accepted = 0;
            _CZlArc best{};
            double bestT = p;
            for (int m = 1;; ++m) {
                double t = p + d * h * m;
                if (m == 1) {
                    if (std::fabs(p - q) - h < kParamSlack) t = q;
                } else {
                    const double past = (t - q) * d;
                    if (past > kParamSlack) break; // beyond the end
                    if (past > -kParamSlack) t = q;
                }
                const tagDVT2D Pt = at(t);
                const tagDVT2D Ut = tangentOr(t, t - d * h);
                _CZlArc cand{};
                const bool built =
                    d > 0 ? construct(Pp, Pt, Up, Ut, true, cand) : construct(Pt, Pp, Ut, Up, false, cand);
                if (!built || !closeEnough(cand, p, t, h)) break;
                best = cand;
                bestT = t;
                ++accepted;
                if (t == q || dist(Pt, Pq) < m_tol.reach) break;
            }
            if (accepted) {
                piece = best;
                end = bestT;
                return 1;
            }
        }
        return 0;
    }

    // The piece from E0 to E1 (E0 at the lower parameter) for the curve tangents U0 and U1
    // there, tangent to the curve at E0 (atE0) or at E1: a line for a short chord or equal
    // tangent angles; 0 when no single arc fits both tangents.
    int construct(const tagDVT2D& E0, const tagDVT2D& E1, const tagDVT2D& U0, const tagDVT2D& U1, bool atE0,
                  _CZlArc& out) const {
        const double chord = dist(E0, E1);
        if (chord < m_tol.reach) {
            out = line(E0, E1);
            return 1;
        }
        if (len(U0) < kTangentZero || len(U1) < kTangentZero) return 0;
        const tagDVT2D c = unitToArc(sub(E0, E1));
        const double a0 = std::asin(std::clamp(cross(unitToArc(U0), c), -1.0, 1.0));
        const double a1 = std::asin(std::clamp(cross(unitToArc(U1), c), -1.0, 1.0));
        if (std::fabs(a0 + a1) > m_tol.angle) return 0;
        if (std::fabs(a0 - a1) / 2.0 < m_tol.angle / 4.0) {
            out = line(E0, E1);
            return 1;
        }
        const tagDVT2D& T = atE0 ? E0 : E1;
        const tagDVT2D& U = atE0 ? U0 : U1;
        // The centre: the normal at T crosses the chord's perpendicular bisector.
        const tagDVT2D n = unitToArc(tagDVT2D{-U.y, U.x});
        const tagDVT2D bis{c.y, -c.x};
        const double den = cross(n, bis);
        if (std::fabs(den) < kParallel) return 0;
        const tagDVT2D mid{(E0.x + E1.x) / 2.0, (E0.y + E1.y) / 2.0};
        const double k = cross(sub(mid, T), bis) / den;
        const tagDVT2D C = addMul(T, k, n);
        const double R = dist(T, C);
        if (!(R >= kRadiusZeroToArc) || !std::isfinite(R)) return 0;
        out = _CZlArc{};
        out.vt[0] = C;
        out.vt[1] = E0;
        out.vt[2] = E1;
        out.r = R;
        out.dir = cross(U, sub(C, T)) >= 0.0 ? 1 : 0;
        return 1;
    }

    // The curve between p and t stays within the deviation of the piece's line or circle at
    // kSamplesPerStep points per step h.
    bool closeEnough(const _CZlArc& piece, double p, double t, double h) const {
        const int n = std::max(2, kSamplesPerStep * int(std::ceil(std::fabs(t - p) / h - 1e-9)));
        for (int i = 1; i < n; ++i) {
            const tagDVT2D x = at(p + (t - p) * i / n);
            double dev;
            if (piece.r != 0.0) {
                dev = std::fabs(dist(x, piece.vt[0]) - piece.r);
            } else {
                const tagDVT2D d = sub(piece.vt[2], piece.vt[1]);
                const double l = len(d);
                dev = l > 0.0 ? std::fabs(cross(d, sub(x, piece.vt[1]))) / l : dist(x, piece.vt[1]);
            }
            if (!(dev <= m_tol.dev)) return false;
        }
        return true;
    }

    tyARCFITTOL m_tol;
    tagDVT2D m_K[4]{};
    tagDVT2D m_P1{};
};

} // namespace

int _kFitCurveToArcs(const tagDVT2D* pts, int n, bool closed, _CZlArcAr& out, const tyARCFITTOL& tol) {
    if (!pts || n < 2) return 0;
    std::vector<tagDVT2D> P(pts, pts + n);
    if (closed) {
        P.push_back(pts[0]);
        P.push_back(pts[1]);
    } else {
        P.push_back(pts[n - 2]);
    }
    const int segments = closed ? n : n - 1;
    ArcFit fit(tol);
    tagDVT2D T0 = closed ? tagDVT2D{(P[1].x - P[size_t(n - 1)].x) / 2.0, (P[1].y - P[size_t(n - 1)].y) / 2.0}
                         : tagDVT2D{0.0, 0.0};
    for (int k = 0; k < segments; ++k) {
        const size_t i = size_t(k);
        const tagDVT2D T1{(P[i + 2].x - P[i].x) / 2.0, (P[i + 2].y - P[i].y) / 2.0};
        fit.setSegment(P[i], P[i + 1], T0, T1);
        if (!fit.fitSegment(out)) return 0;
        T0 = T1;
    }
    return 1;
}

// ---------------------------------------------------------------- entities

namespace {

bool finitePiece(const _CZlArc& a) {
    for (const tagDVT2D& p : a.vt)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return std::isfinite(a.r);
}

// One entity per piece (an arc for a non-zero radius, else a line) with the source's
// attributes, added to the group; the number added. Pieces with a value that is not finite
// add nothing.
int addPieces(CZlEntGrp& root, const _CZlEntAttr& attr, const _CZlArcAr& pieces) {
    for (int i = 0; i < pieces.GetSize(); ++i)
        if (!finitePiece(pieces.GetAt(i))) return 0;
    int added = 0;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        const _CZlArc& a = pieces.GetAt(i);
        CZlEnt* e;
        if (a.r != 0.0) {
            auto* arc = new CZlArc();
            static_cast<_CZlEntAttr&>(*arc) = attr;
            static_cast<tagZlARC&>(*arc) = a;
            arc->coInvalidate();
            e = arc;
        } else {
            e = new CZlLine(attr, a.vt[1], a.vt[2]);
        }
        root.ckInc(e, 1, 0, nullptr);
        ++added;
    }
    return added;
}

} // namespace

int _kToArc(CZlBase* base, CZlEnt* ent) {
    CZlEntGrp* root = base ? base->thisEntGrpRoot() : nullptr;
    if (!root || !ent) return 0;
    _CZlArcAr pieces;
    switch (ent->ckType()) {
    case 5: {
        auto* oval = dynamic_cast<CZlOval*>(ent);
        if (!oval) return 0;
        tagZlEARC earc{};
        convOvalToEarc(oval, &earc);
        if (!_kConvertEarcToArc(&earc, pieces)) return 0;
        break;
    }
    case 6: {
        auto* earc = dynamic_cast<CZlEarc*>(ent);
        if (!earc || !_kConvertEarcToArc(earc, pieces)) return 0;
        break;
    }
    case 9: {
        auto* spline = dynamic_cast<CZlSpline*>(ent);
        if (!spline) return 0;
        // A failed fit keeps the pieces made before it.
        _kFitCurveToArcs(spline->ckGetPts(), spline->ckGetCn(), spline->ckIsClosed(), pieces);
        break;
    }
    case 58: {
        auto* nurbs = dynamic_cast<CZlNurbs*>(ent);
        if (!nurbs) return 0;
        nurbs->m_nurbs._ckNurbs2Arc(pieces);
        break;
    }
    default:
        return 0;
    }
    return addPieces(*root, *ent, pieces);
}

// ---------------------------------------------------------------- entity group

int CZlEntGrp::ckToArc(int*, CZlEnt**) {
    // The selection as it stands; converting adds unselected entities to the root group.
    std::vector<int> sel;
    for (int i = 0; i < ckGetSelCn(); ++i)
        sel.push_back(ckGetSelAt(i));
    int converted = 0;
    for (const int index : sel) {
        CZlEnt* e = index >= 0 ? ckGetEntAt(index) : nullptr;
        if (!e) break;
        if (e->ckIsToArcAble()) {
            // Deselected while converting so that the new entities come unselected; the entity
            // stays selected for the caller, who deletes it.
            const UINT flags = e->ckGetAttr();
            e->_ckSelOff();
            converted += _kToArc(thisDbBase(), e);
            e->ckSetAttr(USHORT(flags));
        } else {
            _ckSelDecObj(e);
        }
    }
    return converted;
}
