#include "db/geom/nurbs_integral.h"

#include "db/geom/area_moment.h"
#include "db/geom/nurbs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kNurbsIntMaxDeg = 31;
// Halvings of one span at most; a span still unsettled then fails.
constexpr int kNurbsIntDepth = 24;
// Agreement of a rule with its halves, relative to the integral's scale.
constexpr double kNurbsIntTolr = 1e-13;

// Ten-point Gauss-Legendre rule on [-1, 1] (nodes and weights of the positive half).
constexpr std::array<double, 5> kGlNode = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                           0.8650633666889845, 0.9739065285171717};
constexpr std::array<double, 5> kGlWeight = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                             0.1494513491505806, 0.0666713443086881};

// The integrands of Green's forms (area, moments) and of the length at one point.
struct NurbsGreenTerms {
    double v[6];
};

NurbsGreenTerms nurbsGreenAt(double u, double w, double du, double dw) {
    NurbsGreenTerms g;
    g.v[0] = 0.5 * (u * dw - w * du);
    g.v[1] = -0.5 * w * w * du; // y
    g.v[2] = 0.5 * u * u * dw;  // x
    g.v[3] = -w * w * w * du / 3.0;
    g.v[4] = u * u * u * dw / 3.0;
    g.v[5] = std::sqrt(du * du + dw * dw);
    return g;
}

// Point and first derivative of a NURBS curve on one span, about a reference point.
class NurbsSpanEval {
public:
    NurbsSpanEval(const _CZlNurbs& c, int k, const tagDVT2D& ref) : m_c(c), m_k(k), m_ref(ref) {}

    // Offsets of the point from ref and the derivative at t.
    void at(double t, double& u, double& w, double& du, double& dw) const {
        const int p = m_c.degree();
        const double* U = m_c.m_knots.data();
        double N[kNurbsIntMaxDeg + 1], M[kNurbsIntMaxDeg + 1];
        basis(t, p, N);
        basis(t, p - 1, M);
        double px = 0, py = 0, pw = 0, dx = 0, dy = 0, dwt = 0;
        for (int j = 0; j <= p; ++j) {
            const int i = m_k - p + j;
            // N'_{i,p} = p (N_{i,p-1} / (U[i+p] - U[i]) - N_{i+1,p-1} / (U[i+p+1] - U[i+1])).
            const double a = j > 0 ? M[j - 1] : 0.0;
            const double b = j < p ? M[j] : 0.0;
            const double da = U[i + p] - U[i], db = U[i + p + 1] - U[i + 1];
            const double dN = p * ((da > 0 ? a / da : 0.0) - (db > 0 ? b / db : 0.0));
            const double wi = m_c.m_weights.empty() ? 1.0 : m_c.m_weights[size_t(i)];
            const tagDVT2D& P = m_c.m_ctrl[size_t(i)];
            const double x = P.x - m_ref.x, y = P.y - m_ref.y;
            px += N[j] * wi * x;
            py += N[j] * wi * y;
            pw += N[j] * wi;
            dx += dN * wi * x;
            dy += dN * wi * y;
            dwt += dN * wi;
        }
        u = px / pw;
        w = py / pw;
        du = (dx - u * dwt) / pw;
        dw = (dy - w * dwt) / pw;
    }

private:
    // The q + 1 basis functions of degree q that do not vanish on the span, at t.
    void basis(double t, int q, double* N) const {
        const double* U = m_c.m_knots.data();
        double left[kNurbsIntMaxDeg + 1], right[kNurbsIntMaxDeg + 1];
        N[0] = 1.0;
        for (int j = 1; j <= q; ++j) {
            left[j] = t - U[m_k + 1 - j];
            right[j] = U[m_k + j] - t;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                const double d = right[r + 1] + left[j - r];
                const double tmp = d != 0.0 ? N[r] / d : 0.0;
                N[r] = saved + right[r + 1] * tmp;
                saved = left[j - r] * tmp;
            }
            N[j] = saved;
        }
    }

    const _CZlNurbs& m_c;
    int m_k;
    tagDVT2D m_ref;
};

template <class F> NurbsGreenTerms nurbsGaussRule(const F& f, double a, double b) {
    const double h = (b - a) / 2, m = (a + b) / 2;
    NurbsGreenTerms s{};
    for (std::size_t i = 0; i < kGlNode.size(); ++i) {
        for (double sg : {-1.0, 1.0}) {
            const NurbsGreenTerms g = f(m + sg * h * kGlNode[i]);
            for (int c = 0; c < 6; ++c) s.v[c] += kGlWeight[i] * g.v[c];
        }
    }
    for (double& v : s.v) v *= h;
    return s;
}

// The rule on [a, b] against the rules on its halves, halving where they differ.
template <class F>
bool nurbsIntegrate(const F& f, double a, double b, const NurbsGreenTerms& whole, const double* scale, int depth,
               NurbsGreenTerms& sum) {
    const double m = (a + b) / 2;
    const NurbsGreenTerms l = nurbsGaussRule(f, a, m), r = nurbsGaussRule(f, m, b);
    bool settled = true;
    for (int c = 0; c < 6; ++c) {
        const double d = l.v[c] + r.v[c] - whole.v[c];
        if (!std::isfinite(d)) return false;
        settled = settled && std::fabs(d) <= kNurbsIntTolr * scale[c];
    }
    if (settled) {
        for (int c = 0; c < 6; ++c) sum.v[c] += l.v[c] + r.v[c];
        return true;
    }
    if (depth >= kNurbsIntDepth) return false;
    return nurbsIntegrate(f, a, m, l, scale, depth + 1, sum) && nurbsIntegrate(f, m, b, r, scale, depth + 1, sum);
}

// All six integrals over the curve; false when it has no span or one did not settle.
bool nurbsCurveTerms(const _CZlNurbs& c, const tagDVT2D& ref, NurbsGreenTerms& sum) {
    sum = NurbsGreenTerms{};
    if (!c._hasSpans() || c.degree() > kNurbsIntMaxDeg) return false;
    const int p = c.degree();
    const double* U = c.m_knots.data();
    // The size of the control polygon about ref bounds the curve's.
    double size = 0.0;
    for (const tagDVT2D& P : c.m_ctrl) size = std::max({size, std::fabs(P.x - ref.x), std::fabs(P.y - ref.y)});
    if (!std::isfinite(size)) return false;
    const double s1 = std::max(size, std::numeric_limits<double>::min());
    const double scale[6] = {s1 * s1, s1 * s1 * s1, s1 * s1 * s1, s1 * s1 * s1 * s1, s1 * s1 * s1 * s1, s1};
    int spans = 0;
    for (int k = p; k < c.ctrlCount(); ++k) {
        const double a = U[k], b = U[k + 1];
        if (!(b > a)) continue;
        ++spans;
        const NurbsSpanEval ev(c, k, ref);
        auto f = [&](double t) {
            double u, w, du, dw;
            ev.at(t, u, w, du, dw);
            return nurbsGreenAt(u, w, du, dw);
        };
        if (!nurbsIntegrate(f, a, b, nurbsGaussRule(f, a, b), scale, 0, sum)) return false;
    }
    return spans > 0;
}

void nurbsToMom(const NurbsGreenTerms& g, const tagDVT2D& ref, tyAREAMOM* out) {
    out->dA = g.v[0];
    out->dSy = g.v[1];
    out->dSx = g.v[2];
    out->dIy = g.v[3];
    out->dIx = g.v[4];
    out->dRefX = ref.x;
    out->dRefY = ref.y;
}

} // namespace

int _kNurbsGreenMom(const _CZlNurbs& c, const tagDVT2D& ref, tyAREAMOM* out) {
    NurbsGreenTerms g;
    if (!nurbsCurveTerms(c, ref, g)) return 0;
    nurbsToMom(g, ref, out);
    return 1;
}

void _kPolylineGreenMom(int n, const tagDVT2D* pts, const tagDVT2D& ref, tyAREAMOM* out) {
    NurbsGreenTerms sum{};
    for (int i = 0; i + 1 < n; ++i) {
        const double u0 = pts[i].x - ref.x, w0 = pts[i].y - ref.y;
        const double du = pts[i + 1].x - pts[i].x, dw = pts[i + 1].y - pts[i].y;
        // The integrands are cubic along a segment: the rule is exact.
        const NurbsGreenTerms g = nurbsGaussRule([&](double s) { return nurbsGreenAt(u0 + s * du, w0 + s * dw, du, dw); }, 0.0, 1.0);
        for (int c = 0; c < 5; ++c) sum.v[c] += g.v[c];
    }
    nurbsToMom(sum, ref, out);
}

double _kNurbsLength(const _CZlNurbs& c) {
    NurbsGreenTerms g;
    const tagDVT2D ref = c.ctrlCount() > 0 ? c.m_ctrl.front() : tagDVT2D{0.0, 0.0};
    if (!nurbsCurveTerms(c, ref, g)) return std::numeric_limits<double>::quiet_NaN();
    return g.v[5];
}
