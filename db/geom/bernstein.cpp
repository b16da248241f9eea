#include "db/geom/bernstein.h"

#include <algorithm>

namespace bernstein {

namespace {

constexpr int kStackBernstein = 32;

bool positiveBernstein(double v) {
    return v >= 0.0;
}

int signChanges(const double* c, int d) {
    int n = 0;
    bool prev = positiveBernstein(c[0]);
    for (int i = 1; i <= d; ++i) {
        const bool s = positiveBernstein(c[i]);
        if (s != prev) ++n;
        prev = s;
    }
    return n;
}

// Whether the differences of neighbouring values change sign (the polynomial may turn).
bool mayTurn(const double* c, int d) {
    if (d < 2) return false;
    bool prev = positiveBernstein(c[1] - c[0]);
    for (int i = 2; i <= d; ++i)
        if (positiveBernstein(c[i] - c[i - 1]) != prev) return true;
    return false;
}

struct Search {
    int d;
    double band;
    double stretch;
    int maxDepth;
    int budget;
    std::vector<Root>& out;
    double* work; // four pieces per level: two of c, two of h

    void contact(const double* c, const double* h, double u0, double u1) {
        // The least of the ends and the middle against the band there (the piece is tiny).
        double best = HUGE_VAL, u = u0;
        for (double v : {0.0, 0.5, 1.0}) {
            const double r = std::fabs(value(c, d, v)) - band * value(h, d, v);
            if (r < best) best = r, u = u0 + v * (u1 - u0);
        }
        if (best <= 0.0) out.push_back({u, true});
    }

    void node(const double* c, const double* h, double u0, double u1, int depth) {
        if (--budget < 0) return;
        double hmin = HUGE_VAL, hmax = 0.0, least = HUGE_VAL, most = 0.0;
        for (int i = 0; i <= d; ++i) {
            hmin = std::min(hmin, h[i]);
            hmax = std::max(hmax, h[i]);
            least = std::min(least, std::fabs(c[i]));
            most = std::max(most, std::fabs(c[i]));
        }
        if (most <= band * hmin) {
            // Within the band all along: a coincident stretch; a shorter piece is a contact.
            if (u1 - u0 < stretch) contact(c, h, u0, u1);
            return;
        }
        const int sc = signChanges(c, d);
        if (sc == 1) {
            const double v = zeroIn([&](double x) { return value(c, d, x); }, 0.0, 1.0, c[0], c[d]);
            out.push_back({u0 + v * (u1 - u0), false});
            return;
        }
        if (sc == 0) {
            if (least > band * hmax) return;
            if (!mayTurn(c, d)) {
                // Monotone: only the polynomial's own ends can come within the band.
                if (u0 == 0.0 && std::fabs(c[0]) <= band * h[0]) out.push_back({0.0, true});
                if (u1 == 1.0 && std::fabs(c[d]) <= band * h[d]) out.push_back({1.0, true});
                return;
            }
        }
        if (depth >= maxDepth) {
            contact(c, h, u0, u1);
            return;
        }
        double* cl = work + size_t(4 * depth) * size_t(d + 1);
        double* cr = cl + (d + 1);
        double* hl = cr + (d + 1);
        double* hr = hl + (d + 1);
        halve(c, d, cl, cr);
        halve(h, d, hl, hr);
        const double um = (u0 + u1) / 2;
        node(cl, hl, u0, um, depth + 1);
        node(cr, hr, um, u1, depth + 1);
    }
};

} // namespace

double value(const double* c, int d, double u) {
    if (d < kStackBernstein) {
        double q[kStackBernstein];
        for (int i = 0; i <= d; ++i) q[i] = c[i];
        for (int r = 1; r <= d; ++r)
            for (int i = 0; i <= d - r; ++i) q[i] += u * (q[i + 1] - q[i]);
        return q[0];
    }
    std::vector<double> q(c, c + d + 1);
    for (int r = 1; r <= d; ++r)
        for (int i = 0; i <= d - r; ++i) q[size_t(i)] += u * (q[size_t(i + 1)] - q[size_t(i)]);
    return q[0];
}

void halve(const double* c, int d, double* left, double* right) {
    double fixed[kStackBernstein];
    std::vector<double> big;
    if (d >= kStackBernstein) big.resize(size_t(d) + 1);
    double* q = d < kStackBernstein ? fixed : big.data();
    for (int i = 0; i <= d; ++i) q[i] = c[i];
    for (int r = 0; r <= d; ++r) {
        left[r] = q[0];
        right[d - r] = q[d - r];
        for (int i = 0; i < d - r; ++i) q[i] = (q[i] + q[i + 1]) / 2;
    }
}

void product(const double* a, int m, const double* b, int n, double* out) {
    // Binomial weights: C(m, i) C(n, j) / C(m + n, i + j).
    std::vector<double> cm(size_t(m) + 1), cn(size_t(n) + 1), cmn(size_t(m + n) + 1);
    auto fill = [](std::vector<double>& v, int k) {
        v[0] = 1.0;
        for (int i = 1; i <= k; ++i) v[size_t(i)] = v[size_t(i - 1)] * (k - i + 1) / i;
    };
    fill(cm, m);
    fill(cn, n);
    fill(cmn, m + n);
    std::fill(out, out + m + n + 1, 0.0);
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) out[i + j] += cm[size_t(i)] * cn[size_t(j)] * a[i] * b[j];
    for (int k = 0; k <= m + n; ++k) out[k] /= cmn[size_t(k)];
}

void roots(const double* c, const double* h, int d, double band, double stretch, std::vector<Root>& out,
           int maxDepth, int budget) {
    if (d < 0) return;
    const size_t first = out.size();
    std::vector<double> ones;
    if (!h) {
        ones.assign(size_t(d) + 1, 1.0);
        h = ones.data();
    }
    // Room for the pieces of every level, kept from call to call (the search calls nothing
    // that could come back here).
    thread_local std::vector<double> room;
    const size_t need = size_t(4 * (maxDepth + 1)) * size_t(d + 1);
    if (room.size() < need) room.resize(need);
    Search s{d, band, stretch, maxDepth, budget, out, room.data()};
    s.node(c, h, 0.0, 1.0, 0);
    // A root on a halving point is found from both sides.
    std::sort(out.begin() + long(first), out.end(), [](const Root& a, const Root& b) { return a.u < b.u; });
    size_t w = first;
    for (size_t i = first; i < out.size(); ++i) {
        if (w > first && out[i].u - out[w - 1].u <= 4 * DBL_EPSILON) {
            out[w - 1].contact = out[w - 1].contact && out[i].contact;
            continue;
        }
        out[w++] = out[i];
    }
    out.resize(w);
}

} // namespace bernstein
