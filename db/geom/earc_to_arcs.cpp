#include "db/geom/earc_to_arcs.h"

#include "db/core/arc.h"
#include "db/geom/vec_algebra.h"

#include <cmath>
#include <numbers>

tyELPSSECTOR _CKElpsArcWork::sm_sector[8];
tyELPSARC _CKElpsArcWork::sm_arc[9];
int _CKElpsArcWork::sm_nArc = 0;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;

// kVecCalcEllipseToArc: a start angle this close to a full turn starts at 0.
constexpr double kFullTurnTol = 1e-8;
// kVecCalcEllipseToArc: start and end of a written arc must differ by this (strict test).
constexpr double kArcPntTol = 1e-6;
// _kVecCalcEllipseArcs: least radius, circle band, equal angles.
constexpr double kRadiusZero = 1e-6;
constexpr double kCircleBand = 1e-6;
constexpr double kSameAngle = 1e-6;
// _kVecCalcRayCircle: miss and touch band of r^2 - q^2.
constexpr double kRayBand = 1e-6;
// _kVecCalcCross2CirNear: coincident centres, miss and touch band.
constexpr double kCirNearCentres = 1e-6;
constexpr double kCirNearBand = 1e-6;

constexpr tagDVT2D kNoPnt{kElpsArcNoPnt, kElpsArcNoPnt};

bool isNoPnt(const tagDVT2D& p) {
    return p.x >= kElpsArcNoPnt && p.y >= kElpsArcNoPnt;
}

// Points equal within 1e-6 in x and y (strict).
bool samePnt(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < kArcPntTol && std::fabs(a.y - b.y) < kArcPntTol;
}

// Ellipse frame to drawing coordinates.
tagDVT2D toDrawing(const tagDVT2D& p, const tagDVT2D& c, double s, double co) {
    return {p.x * co - p.y * s + c.x, p.x * s + p.y * co + c.y};
}

void fillSectors(const tagDVT2D& M, const tagDVT2D& P1, const tagDVT2D& P2, double f1, double f2, double c1,
                 double c2, double r1, double r2, double Rm) {
    tyELPSSECTOR* sec = _CKElpsArcWork::sm_sector;
    sec[0] = {{P1.x, -P1.y}, P1, {c1, 0.0}, kTwoPi - f1, f1, r1};
    sec[1] = {P1, P2, M, f1, f2, Rm};
    sec[2] = {P2, {-P2.x, P2.y}, {0.0, c2}, f2, kPi - f2, r2};
    sec[3] = {{-P2.x, P2.y}, {-P1.x, P1.y}, {-M.x, M.y}, kPi - f2, kPi - f1, Rm};
    sec[4] = {{-P1.x, P1.y}, {-P1.x, -P1.y}, {-c1, 0.0}, kPi - f1, kPi + f1, r1};
    sec[5] = {{-P1.x, -P1.y}, {-P2.x, -P2.y}, {-M.x, -M.y}, kPi + f1, kPi + f2, Rm};
    sec[6] = {{-P2.x, -P2.y}, {P2.x, -P2.y}, {0.0, -c2}, kPi + f2, kTwoPi - f2, r2};
    sec[7] = {{P2.x, -P2.y}, {P1.x, -P1.y}, {M.x, -M.y}, kTwoPi - f2, kTwoPi - f1, Rm};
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
    // Whole turns at once, so that huge angles do not loop.
    if (a < 0.0 || a > kTwoPi) a -= kTwoPi * std::floor(a / kTwoPi);
    while (a < 0.0)
        a += kTwoPi;
    while (a > kTwoPi)
        a -= kTwoPi;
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
    const double s = r * r - q * q;
    *pt = kNoPnt;
    if (s < -kRayBand) return 0;
    if (s < kRayBand) {
        if (w <= 0.0) return 0;
        *pt = {origin->x + w * u.x, origin->y + w * u.y};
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
    if (e < kCirNearCentres) return 0;
    const double g = r1 * r1;
    const double h = r2 * r2;
    const double f = 2.0 * e * (g + h) - e * e - (h - g) * (h - g);
    if (f < -kCirNearBand) return 0;
    const double k = 0.5 - (h - g) / (2.0 * e);
    const tagDVT2D foot{c1->x + k * d.x, c1->y + k * d.y};
    const double hc = f <= kCirNearBand ? 0.0 : std::sqrt(f) / (2.0 * e);
    const tagDVT2D q1{foot.x - hc * d.y, foot.y + hc * d.x};
    const tagDVT2D q2{foot.x + hc * d.y, foot.y - hc * d.x};
    const double n1 = q1.x * q1.x + q1.y * q1.y;
    const double n2 = q2.x * q2.x + q2.y * q2.y;
    *pt = n1 < n2 ? q1 : q2;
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
            in = upper ? (t > kTwoPi - f1 || t <= f1) : (t >= kTwoPi - f1 || t < f1);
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
    if (std::fabs(A) < kRadiusZero || std::fabs(B) < kRadiusZero || std::fabs(A) < std::fabs(B)) return 0;
    A = std::fabs(A);
    B = std::fabs(B);

    // Circle: one arc about the centre, in drawing coordinates.
    if (A - B < kCircleBand) {
        const tagDVT2D vs{c->x + A * std::cos(theta + t1), c->y + A * std::sin(theta + t1)};
        tagDVT2D ve{c->x + A * std::cos(theta + t2), c->y + A * std::sin(theta + t2)};
        double dt = std::fmod(std::fabs(t2 - t1), kTwoPi);
        if (dt < kSameAngle || kTwoPi - dt < kSameAngle) ve = kNoPnt;
        addArc(*c, vs, ve, A, cw);
        return 1;
    }

    t1 = _kVecCalcNormAngle(t1);
    t2 = _kVecCalcNormAngle(t2);
    const double r1 = B * B / A;
    const double c1 = A - r1;
    const double r2 = A * A / B;
    const double c2 = B - r2;
    const double Rm = std::sqrt(A * B);
    const tagDVT2D C1{c1, 0.0};
    const tagDVT2D C2{0.0, c2};
    tagDVT2D M;
    // Without a middle centre (rounding on nearly round ellipses) there is no chain.
    if (!_kVecCalcCross2CirNear(&M, &C1, Rm - r1, &C2, r2 - Rm)) return 0;
    const double g1 = std::atan2(C1.y - M.y, C1.x - M.x);
    const tagDVT2D P1{c1 + r1 * std::cos(g1), r1 * std::sin(g1)};
    const double f1 = std::atan2(P1.y, P1.x);
    const double g2 = std::atan2(M.y - C2.y, M.x - C2.x);
    const tagDVT2D P2{M.x + Rm * std::cos(g2), M.y + Rm * std::sin(g2)};
    const double f2 = std::atan2(P2.y, P2.x);
    // The joints must lie in order in the first quadrant, else the sectors overlap.
    if (!(f1 > 0.0 && f1 < f2 && f2 < kHalfPi)) return 0;
    fillSectors(M, P1, P2, f1, f2, c1, c2, r1, r2, Rm);

    tagDVT2D ps, pe;
    const int s = _kVecCalcElpsSector(&ps, t1, cw);
    const int e = _kVecCalcElpsSector(&pe, t2, cw);
    if (s < 0 || e < 0 || isNoPnt(ps) || isNoPnt(pe)) return 0;
    const tyELPSSECTOR* sec = _CKElpsArcWork::sm_sector;

    bool chain = true;
    if (s == e) {
        const double a = s == 0 ? _kVecCalcNormAngle(t1 + kHalfPi) : t1;
        const double b = s == 0 ? _kVecCalcNormAngle(t2 + kHalfPi) : t2;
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
        arc.vc = toDrawing(arc.vc, *c, sn, co);
        arc.vs = toDrawing(arc.vs, *c, sn, co);
        arc.ve = toDrawing(arc.ve, *c, sn, co);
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
        theta += kHalfPi;
    }
    tagDVT2D vs = *s;
    tagDVT2D ve = *e;
    if (dir < 1) std::swap(vs, ve);
    const tagDVT2D axis{c->x + std::cos(theta), c->y + std::sin(theta)};
    double t1 = _kVecCalcAngle3P(c, &axis, &vs);
    const double t2 = _kVecCalcAngle3P(c, &axis, &ve);
    if (std::fabs(t1 - kTwoPi) < kFullTurnTol) t1 = 0.0;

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
        if (r.r < 0.0 || samePnt(r.vs, r.ve)) continue;
        put(written, r, r.ve);
        ++written;
    }
    return written;
}
