#include "db/geom/subdivide.h"

#include "db/geom/mvar.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The half-degree sine table: _CKMVar's once the library has started (it is filled then),
// before that a private one of the same values, so that a curve drawn or cut before the start
// keeps its shape instead of falling onto its chord.
const double* sineTable() {
    if (_CKMVar::sm_sinT[180] == 1.0) return _CKMVar::sm_sinT;
    static const std::array<double, 181> own = [] {
        constexpr double deg = std::numbers::pi / 180.0;
        std::array<double, 181> t{};
        for (int i = 0; i < 180; ++i) t[size_t(i)] = std::sin(i * deg / 2);
        t[180] = 1.0;
        return t;
    }();
    return own.data();
}

constexpr double kTwoPiSubdivide = 2.0 * std::numbers::pi;
// Half degrees per radian.
constexpr double kHalfDegPerRad = 360.0 / std::numbers::pi;

// The step in half degrees (h) and the number of points per quarter turn (k).
struct HalfStep {
    int h;
    int k;
};

// A step in degrees as whole half degrees dividing a quarter turn into nearly equal parts.
// Steps outside 0.5..90 degrees are brought into that range (a step below half a degree
// would otherwise divide by zero).
HalfStep halfStep(double step) {
    if (!(step >= 0.5)) step = 0.5; // also NaN
    if (step > 90.0) step = 90.0;
    const int d = int(step * 2.0);
    const int e = 180 / d;
    const int h = 180 / e;
    return {h, (180 + h - 1) / h};
}

// Offset of the half-degree index j (0..1439) on an ellipse of radii a and b in its own frame.
tagDVT2D quarterOffset(int j, double a, double b) {
    const double* s = sineTable();
    const int q = j / 180;
    const int r = j % 180;
    const double c = s[180 - r];
    const double n = s[r];
    switch (q & 3) {
    case 0: return {a * c, b * n};
    case 1: return {-a * n, b * c};
    case 2: return {-a * c, -b * n};
    default: return {a * n, -b * c};
    }
}

// The swept half-degree indexes of an arc from parameter angle u to v (radians, u <= v):
// first index, last index and the point count.
struct ArcSweep {
    int first;
    int last;
    int count;
};

ArcSweep arcSweep(double u, double v, int h) {
    ArcSweep s{};
    s.first = 1 - int(-u * kHalfDegPerRad);
    s.last = int(v * kHalfDegPerRad - 0.5);
    s.count = s.last < s.first ? 2 : (s.last - s.first) / h + 3;
    return s;
}

// Sum of the distances between consecutive points.
double polyLength(int n, const tagDVT2D* p) {
    double len = 0.0;
    for (int i = 1; i < n; ++i) len += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    return len;
}

// Orders the sweep angles of an arc: u to v counter-clockwise, both non-negative, v >= u.
void orderSweep(double as, double ae, int ccw, double& u, double& v) {
    u = ccw ? as : ae;
    v = ccw ? ae : as;
    if (u < 0) u += kTwoPiSubdivide;
    if (v < 0) v += kTwoPiSubdivide;
    if (u > v) v += kTwoPiSubdivide;
}

// Fills the arc polygon: start and end as given, the swept points between them; a clockwise
// arc is swept from its end, so its points are stored backwards.
int fillArc(const tagDVT2D& c, const tagDVT2D& start, const tagDVT2D& end, double a, double b, double cosA,
            double sinA, tagDVT2D* out, int h, int ccw, const ArcSweep& s, double* length) {
    if (!out) return s.count;
    out[0] = start;
    out[s.count - 1] = end;
    int pos = ccw ? 1 : s.count - 2;
    const int stepPos = ccw ? 1 : -1;
    for (int j = s.first; s.count > 2 && j <= s.last; j += h) {
        const tagDVT2D o = quarterOffset(j, a, b);
        out[pos] = {c.x + o.x * cosA - o.y * sinA, c.y + o.x * sinA + o.y * cosA};
        pos += stepPos;
    }
    if (length) *length = polyLength(s.count, out);
    return s.count;
}

} // namespace

double _kGetArcStepDeg(double r, int mode, double tol, int fine) {
    if (mode == 0) {
        if (r <= 1) return 90.0;
        if (r <= 2) return 45.0;
        if (r <= 8) return 22.5;
        if (r <= 16) return 18.0;
        if (r <= 32) return 15.0;
        if (r < 102) return 10.0;
        if (r <= 410) return 6.0;
        if (r <= 1230) return 4.5;
        if (r <= 4981) return 2.5;
        if (r <= 9341) return 2.0;
        if (r <= 18682) return 1.5;
        return 1.0;
    }
    static constexpr double kBounds[12] = {0.5, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1000};
    static constexpr double kSteps[12] = {45, 30, 20, 15, 12, 8, 6, 4, 3, 2, 1, 0.5};
    // A zero tolerance asks for the finest step.
    const double q = tol > 0 ? r / tol : HUGE_VAL;
    for (int i = 0; i < 12; ++i) {
        if (q <= kBounds[i]) {
            double step = kSteps[i];
            if (fine) {
                step /= 8.0;
                if (step <= 0.5) step = 0.5;
            }
            return step;
        }
    }
    return 0.5;
}

int _kGetDdaCirc(tagDVT2D c, double r, tagDVT2D* out, double step) {
    const HalfStep hs = halfStep(step);
    const int n = 4 * hs.k + 1;
    if (!out) return n;
    const double* s = sineTable();
    const int k = hs.k;
    for (int m = 0; m < k; ++m) {
        const int i = m * hs.h;
        const double x = r * s[180 - i];
        const double y = r * s[i];
        out[m] = {x, y};
        out[k + m] = {-y, x};
    }
    for (int m = 0; m < 2 * k; ++m) out[2 * k + m] = {-out[m].x, -out[m].y};
    for (int m = 0; m < 4 * k; ++m) {
        out[m].x += c.x;
        out[m].y += c.y;
    }
    out[4 * k] = out[0];
    return n;
}

int _kGetDdaOval(tagDVT2D c, double a, double b, double angle, tagDVT2D* out, double step) {
    const HalfStep hs = halfStep(step);
    const int n = 4 * hs.k + 1;
    if (!out) return n;
    const double* s = sineTable();
    const int k = hs.k;
    // First quarter (k points and the end of the second axis), then its mirror in x.
    for (int m = 0; m < k; ++m) {
        const int i = m * hs.h;
        out[m] = {a * s[180 - i], b * s[i]};
    }
    out[k] = {0.0, b};
    for (int m = 1; m < k; ++m) out[k + m] = {-out[k - m].x, out[k - m].y};
    for (int m = 0; m < 2 * k; ++m) out[2 * k + m] = {-out[m].x, -out[m].y};
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    for (int m = 0; m < 4 * k; ++m) {
        const tagDVT2D p = out[m];
        out[m] = {c.x + p.x * ca - p.y * sa, c.y + p.x * sa + p.y * ca};
    }
    out[4 * k] = out[0];
    return n;
}

int _kGetDdaArc(tagDVT2D c, tagDVT2D start, tagDVT2D end, double r, tagDVT2D* out, double step, int ccw,
                double* length) {
    const HalfStep hs = halfStep(step);
    const double as = std::atan2(start.y - c.y, start.x - c.x);
    const double ae = std::atan2(end.y - c.y, end.x - c.x);
    double u, v;
    orderSweep(as, ae, ccw, u, v);
    const ArcSweep sw = arcSweep(u, v, hs.h);
    return fillArc(c, start, end, r, r, 1.0, 0.0, out, hs.h, ccw, sw, length);
}

namespace {
// The parameter angle of p on the ellipse (c, a, b, first axis at cos/sin), in [0, 2 pi).
double ellipseParam(const tagDVT2D& p, const tagDVT2D& c, double a, double b, double ca, double sa) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double u = dx * ca + dy * sa;
    const double w = -dx * sa + dy * ca;
    double t = std::atan2(w * a, u * b);
    while (t < 0) t += kTwoPiSubdivide;
    return t;
}
} // namespace

int _kGetDdaEarc(tagDVT2D c, tagDVT2D start, tagDVT2D end, double a, double b, double angle, tagDVT2D* out,
                 double step, int ccw, double* length) {
    const HalfStep hs = halfStep(step);
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    const double ts = ellipseParam(start, c, a, b, ca, sa);
    const double te = ellipseParam(end, c, a, b, ca, sa);
    double u, v;
    orderSweep(ts, te, ccw, u, v);
    const ArcSweep sw = arcSweep(u, v, hs.h);
    return fillArc(c, start, end, a, b, ca, sa, out, hs.h, ccw, sw, length);
}
