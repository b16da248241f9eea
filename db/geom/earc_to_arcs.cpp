#include "db/geom/earc_to_arcs.h"

#include "db/core/arc.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/geom_band.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

tyELPSSECTOR _CKElpsArcWork::sm_sector[8];
tyELPSARC _CKElpsArcWork::sm_arc[9];
int _CKElpsArcWork::sm_nArc = 0;

namespace {

constexpr double kPiEarcToArcs = std::numbers::pi;
constexpr double kTwoPiEarcToArcs = 2.0 * std::numbers::pi;
constexpr double kHalfPiEarcToArcs = std::numbers::pi / 2.0;

// kVecCalcEllipseToArc: a start angle this close to a full turn starts at 0.
constexpr double kFullTurnTol = 1e-8;
// kVecCalcEllipseToArc: start and end of a written arc must differ by this (strict test; a
// length band, see geomband::length).
constexpr double kArcPntTol = 1e-6;
// _kVecCalcEllipseArcs: least radius, circle band (a length band), equal angles.
constexpr double kRadiusZeroEarcToArcs = 1e-6;
constexpr double kCircleBand = 1e-6;
constexpr double kSameAngle = 1e-6;
// _kVecCalcRayCircle: miss and touch band of r^2 - q^2, in units of r^2.
constexpr double kRayBand = 1e-6;
// _kVecCalcCross2CirNear: coincident centres in units of the larger radius squared; miss and
// touch band of f in units of the squared distance of the centres squared.
constexpr double kCirNearCentres = 1e-6;
constexpr double kCirNearBand = 1e-6;

constexpr tagDVT2D kNoPnt{kElpsArcNoPnt, kElpsArcNoPnt};

bool isNoPnt(const tagDVT2D& p) {
    return p.x >= kElpsArcNoPnt && p.y >= kElpsArcNoPnt;
}

// Points equal within tol in x and y (strict).
bool samePnt(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// The crossing nearer to the origin of two circles about c1 and c2 with e = |c2 - c1|^2,
// m = (e + r1^2 - r2^2) / (2 e) (the foot on the line of centres, from c1) and
// f = 4 e r1^2 - (e + r1^2 - r2^2)^2 (f <= 0: touching); the second on a tie.
tagDVT2D nearCrossing(const tagDVT2D& c1, const tagDVT2D& c2, double e, double m, double f) {
    const tagDVT2D d{c2.x - c1.x, c2.y - c1.y};
    const tagDVT2D foot{c1.x + m * d.x, c1.y + m * d.y};
    const double hc = f > 0.0 ? std::sqrt(f) / (2.0 * e) : 0.0;
    const tagDVT2D q1{foot.x - hc * d.y, foot.y + hc * d.x};
    const tagDVT2D q2{foot.x + hc * d.y, foot.y - hc * d.x};
    const double n1 = q1.x * q1.x + q1.y * q1.y;
    const double n2 = q2.x * q2.x + q2.y * q2.y;
    return n1 < n2 ? q1 : q2;
}

// Ellipse frame to drawing coordinates.
tagDVT2D toDrawingEarcToArcs(const tagDVT2D& p, const tagDVT2D& c, double s, double co) {
    return {p.x * co - p.y * s + c.x, p.x * s + p.y * co + c.y};
}

void fillSectors(const tagDVT2D& M, const tagDVT2D& P1, const tagDVT2D& P2, double f1, double f2, double c1,
                 double c2, double r1, double r2, double Rm) {
    tyELPSSECTOR* sec = _CKElpsArcWork::sm_sector;
    sec[0] = {{P1.x, -P1.y}, P1, {c1, 0.0}, kTwoPiEarcToArcs - f1, f1, r1};
    sec[1] = {P1, P2, M, f1, f2, Rm};
    sec[2] = {P2, {-P2.x, P2.y}, {0.0, c2}, f2, kPiEarcToArcs - f2, r2};
    sec[3] = {{-P2.x, P2.y}, {-P1.x, P1.y}, {-M.x, M.y}, kPiEarcToArcs - f2, kPiEarcToArcs - f1, Rm};
    sec[4] = {{-P1.x, P1.y}, {-P1.x, -P1.y}, {-c1, 0.0}, kPiEarcToArcs - f1, kPiEarcToArcs + f1, r1};
    sec[5] = {{-P1.x, -P1.y}, {-P2.x, -P2.y}, {-M.x, -M.y}, kPiEarcToArcs + f1, kPiEarcToArcs + f2, Rm};
    sec[6] = {{-P2.x, -P2.y}, {P2.x, -P2.y}, {0.0, -c2}, kPiEarcToArcs + f2, kTwoPiEarcToArcs - f2, r2};
    sec[7] = {{P2.x, -P2.y}, {P1.x, -P1.y}, {M.x, -M.y}, kTwoPiEarcToArcs - f2, kTwoPiEarcToArcs - f1, Rm};
}

void addArc(const tagDVT2D& vc, const tagDVT2D& vs, const tagDVT2D& ve, double r, int dir) {
    int& n = _CKElpsArcWork::sm_nArc;
    if (n >= 9) return;
    _CKElpsArcWork::sm_arc[n++] = {vc, vs, ve, r, dir};
}

} // namespace

void _CKElpsArcWork::_ckReset() {
    for (auto& s : sm_sector)
        s = tyELPSSECTOR{};
    for (auto& a : sm_arc)
        a = tyELPSARC{};
    sm_nArc = 0;
}

double _kVecCalcNormAngle(double a) {
    if (!std::isfinite(a)) return a;
    // fmod is exact, so huge angles neither loop nor land outside the turn.
    if (a < 0.0 || a > kTwoPiEarcToArcs) {
        a = std::fmod(a, kTwoPiEarcToArcs);
        if (a < 0.0) a += kTwoPiEarcToArcs;
    }
    return a;
}

int _kVecCalcNormOctant(int i) {
    i %= 8;
    return i < 0 ? i + 8 : i;
}

double _kVecCalcDist2P(tagDVT2D p, tagDVT2D q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

int _kVecCalcRayCircle(tagDVT2D* pt, const tagDVT2D* cc, double r, const tagDVT2D* origin, double angle) {
    const tagDVT2D u{std::cos(angle), std::sin(angle)};
    const tagDVT2D v{cc->x - origin->x, cc->y - origin->y};
    const double q = u.x * v.y - u.y * v.x;
    const double w = u.x * v.x + u.y * v.y;
    const double s = (r - std::fabs(q)) * (r + std::fabs(q)); // r^2 - q^2
    const double band = kRayBand * r * r;
    *pt = kNoPnt;
    if (s < -band) return 0;
    if (s < band) {
        // Touching: the ray must run towards the circle; the point stays on the circle.
        if (w <= 0.0) return 0;
        const double k = w + std::sqrt(std::max(s, 0.0));
        *pt = {origin->x + k * u.x, origin->y + k * u.y};
        return 1;
    }
    const double root = std::sqrt(s);
    const double k1 = w - root;
    const double k2 = w + root;
    double k;
    if (k1 > 0.0 && k2 > 0.0)
        k = std::fabs(k2) > std::fabs(k1) ? k2 : k1;
    else if (k1 > 0.0)
        k = k1;
    else if (k2 > 0.0)
        k = k2;
    else
        return 0;
    *pt = {origin->x + k * u.x, origin->y + k * u.y};
    return 1;
}

int _kVecCalcCross2CirNear(tagDVT2D* pt, const tagDVT2D* c1, double r1, const tagDVT2D* c2, double r2) {
    *pt = kNoPnt;
    const tagDVT2D d{c2->x - c1->x, c2->y - c1->y};
    const double e = d.x * d.x + d.y * d.y;
    const double rmax = std::max(std::fabs(r1), std::fabs(r2));
    if (!(e > 0.0) || e < kCirNearCentres * rmax * rmax) return 0;
    const double g = r1 * r1;
    const double h = r2 * r2;
    // 2 e (g + h) - e^2 - (h - g)^2 as a product, so that it keeps its digits when small.
    const double sum = std::fabs(r1) + std::fabs(r2), dif = std::fabs(r2) - std::fabs(r1);
    const double f = (sum * sum - e) * (e - dif * dif);
    const double band = kCirNearBand * e * e;
    if (f < -band) return 0;
    *pt = nearCrossing(*c1, *c2, e, 0.5 - (h - g) / (2.0 * e), f <= band ? 0.0 : f);
    return 1;
}

int _kVecCalcElpsSector(tagDVT2D* pt, double t, int upper) {
    *pt = kNoPnt;
    t = _kVecCalcNormAngle(t);
    const tyELPSSECTOR* sec = _CKElpsArcWork::sm_sector;
    const double f1 = sec[0].dAe;
    for (int k = 0; k < 8; ++k) {
        bool in;
        if (k == 0)
            in = upper ? (t > kTwoPiEarcToArcs - f1 || t <= f1) : (t >= kTwoPiEarcToArcs - f1 || t < f1);
        else
            in = upper ? (sec[k].dAs < t && t <= sec[k].dAe) : (sec[k].dAs <= t && t < sec[k].dAe);
        if (!in) continue;
        const tagDVT2D origin{0.0, 0.0};
        _kVecCalcRayCircle(pt, &sec[k].vc, sec[k].r, &origin, t);
        return k;
    }
    return -1;
}

int _kVecCalcEllipseArcs(double A, double B, const tagDVT2D* c, double theta, double t1, double t2, int cw) {
    _CKElpsArcWork::sm_nArc = 0;
    if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(theta) || !std::isfinite(t1) ||
        !std::isfinite(t2) || !std::isfinite(c->x) || !std::isfinite(c->y))
        return 0;
    if (std::fabs(A) < kRadiusZeroEarcToArcs || std::fabs(B) < kRadiusZeroEarcToArcs ||
        std::fabs(A) < std::fabs(B))
        return 0;
    A = std::fabs(A);
    B = std::fabs(B);

    // Circle: one arc about the centre, in drawing coordinates.
    if (A - B < geomband::length(kCircleBand, A)) {
        const tagDVT2D vs{c->x + A * std::cos(theta + t1), c->y + A * std::sin(theta + t1)};
        tagDVT2D ve{c->x + A * std::cos(theta + t2), c->y + A * std::sin(theta + t2)};
        double dt = std::fmod(std::fabs(t2 - t1), kTwoPiEarcToArcs);
        if (dt < kSameAngle || kTwoPiEarcToArcs - dt < kSameAngle) ve = kNoPnt;
        addArc(*c, vs, ve, A, cw);
        return 1;
    }

    t1 = _kVecCalcNormAngle(t1);
    t2 = _kVecCalcNormAngle(t2);
    const double r1 = B * B / A;
    const double r2 = A * A / B;
    const double Rm = std::sqrt(A * B);
    // The auxiliary circles about (A - r1, 0) with radius Rm - r1 and about (0, B - r2) with
    // radius r2 - Rm shrink with A - B; they are set up in units of D = A - B by closed forms
    // in k = sqrt(A / B), free of the cancellation of the differences above. With
    // q = (k^2 + k + 1) / (k + 1): Rm - r1 = D q / k^2, r2 - Rm = D q k,
    // 4 e (Rm - r1)^2 - (e + (Rm - r1)^2 - (r2 - Rm)^2)^2 = D^4 Q(k) / (k (k + 1)^2) and
    // e + (Rm - r1)^2 - (r2 - Rm)^2 = D^2 P(k) / (k^4 (k + 1)^2), e the squared distance of
    // the centres, Q and P the polynomials below: both are positive, the circles always cross.
    const double D = A - B;
    const double k = std::sqrt(A / B);
    const double k1 = k + 1.0;
    const tagDVT2D C1u{(A + B) / A, 0.0};
    const tagDVT2D C2u{0.0, -(A + B) / B};
    const double eu = C1u.x * C1u.x + C2u.y * C2u.y;
    const double Qk = (((4.0 * k + 7.0) * k + 10.0) * k + 7.0) * k + 4.0;
    const double Pk = ((((((2.0 * k + 3.0) * k + 4.0) * k + 5.0) * k + 6.0) * k + 6.0) * k + 4.0) * k + 2.0;
    const double fu = Qk / (k * k1 * k1);
    const double mu = Pk / (k * k * k * k * k1 * k1) / (2.0 * eu);
    const tagDVT2D Mu = nearCrossing(C1u, C2u, eu, mu, fu);
    const tagDVT2D C1{D * C1u.x, 0.0};
    const tagDVT2D C2{0.0, D * C2u.y};
    const tagDVT2D M{D * Mu.x, D * Mu.y};
    const double c1 = C1.x;
    const double c2 = C2.y;
    const double g1 = std::atan2(C1u.y - Mu.y, C1u.x - Mu.x);
    const tagDVT2D P1{c1 + r1 * std::cos(g1), r1 * std::sin(g1)};
    const double f1 = std::atan2(P1.y, P1.x);
    const double g2 = std::atan2(Mu.y - C2u.y, Mu.x - C2u.x);
    const tagDVT2D P2{M.x + Rm * std::cos(g2), M.y + Rm * std::sin(g2)};
    const double f2 = std::atan2(P2.y, P2.x);
    // The joints must lie in order in the first quadrant, else the sectors overlap.
    if (!(f1 > 0.0 && f1 < f2 && f2 < kHalfPiEarcToArcs)) return 0;
    fillSectors(M, P1, P2, f1, f2, c1, c2, r1, r2, Rm);

    tagDVT2D ps, pe;
    const int s = _kVecCalcElpsSector(&ps, t1, cw);
    const int e = _kVecCalcElpsSector(&pe, t2, cw);
    if (s < 0 || e < 0 || isNoPnt(ps) || isNoPnt(pe)) return 0;
    const tyELPSSECTOR* sec = _CKElpsArcWork::sm_sector;

    bool chain = true;
    if (s == e) {
        const double a = s == 0 ? _kVecCalcNormAngle(t1 + kHalfPiEarcToArcs) : t1;
        const double b = s == 0 ? _kVecCalcNormAngle(t2 + kHalfPiEarcToArcs) : t2;
        if (std::fabs(a - b) < kSameAngle) {
            pe = ps; // a full loop
        } else if ((cw == 0 && a < b) || (cw != 0 && b < a)) {
            addArc(sec[s].vc, ps, pe, sec[s].r, cw);
            chain = false;
        }
    }
    if (chain) {
        const int d = cw == 0 ? 1 : -1;
        addArc(sec[s].vc, ps, cw == 0 ? sec[s].ve : sec[s].vs, sec[s].r, cw);
        for (int k = _kVecCalcNormOctant(s + d); k != e; k = _kVecCalcNormOctant(k + d)) {
            if (cw == 0)
                addArc(sec[k].vc, sec[k].vs, sec[k].ve, sec[k].r, cw);
            else
                addArc(sec[k].vc, sec[k].ve, sec[k].vs, sec[k].r, cw);
        }
        addArc(sec[e].vc, cw == 0 ? sec[e].vs : sec[e].ve, pe, sec[e].r, cw);
    }

    const double sn = std::sin(theta);
    const double co = std::cos(theta);
    for (int i = 0; i < _CKElpsArcWork::sm_nArc; ++i) {
        tyELPSARC& arc = _CKElpsArcWork::sm_arc[i];
        arc.vc = toDrawingEarcToArcs(arc.vc, *c, sn, co);
        arc.vs = toDrawingEarcToArcs(arc.vs, *c, sn, co);
        arc.ve = toDrawingEarcToArcs(arc.ve, *c, sn, co);
    }
    return _CKElpsArcWork::sm_nArc;
}

int kVecCalcEllipseToArc(const tagDVT2D* c, const tagDVT2D* s, const tagDVT2D* e, double angle, double ra,
                         double rb, int dir, CZlArc* arcs) {
    if (!c || !s || !e || !arcs) return 0;
    double A = ra;
    double B = rb;
    double theta = angle;
    if (A < B) {
        std::swap(A, B);
        theta += kHalfPiEarcToArcs;
    }
    tagDVT2D vs = *s;
    tagDVT2D ve = *e;
    if (dir < 1) std::swap(vs, ve);
    const tagDVT2D axis{c->x + std::cos(theta), c->y + std::sin(theta)};
    double t1 = _kVecCalcAngle3P(c, &axis, &vs);
    const double t2 = _kVecCalcAngle3P(c, &axis, &ve);
    if (std::fabs(t1 - kTwoPiEarcToArcs) < kFullTurnTol) t1 = 0.0;

    const int n = _kVecCalcEllipseArcs(A, B, c, theta, t1, t2, 0);
    auto put = [&](int i, const tyELPSARC& r, const tagDVT2D& end) {
        CZlArc& arc = arcs[i];
        arc.vt[0] = r.vc;
        arc.vt[1] = r.vs;
        arc.vt[2] = end;
        arc.r = r.r;
        arc.dir = 1;
        arc.coInvalidate();
    };
    if (n == 1 && isNoPnt(_CKElpsArcWork::sm_arc[0].ve)) {
        put(0, _CKElpsArcWork::sm_arc[0], _CKElpsArcWork::sm_arc[0].vs);
        return 1;
    }
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const tyELPSARC& r = _CKElpsArcWork::sm_arc[i];
        if (r.r < 0.0 || samePnt(r.vs, r.ve, geomband::length(kArcPntTol, std::fabs(A)))) continue;
        put(written, r, r.ve);
        ++written;
    }
    return written;
}
