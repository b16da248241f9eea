#pragma once
// Scalar polynomials in Bernstein form on [0, 1]: value, halving, products and the roots,
// isolated by halving until each piece changes sign once; and a bracketed zero finder.

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace bernstein {

// Value of the polynomial c[0..d] at u (de Casteljau).
double value(const double* c, int d, double u);

// The halves of c on [0, 1/2] and [1/2, 1]; left and right hold d + 1 values each.
void halve(const double* c, int d, double* left, double* right);

// The product of a (degree m) and b (degree n) into out (degree m + n).
void product(const double* a, int m, const double* b, int n, double* out);

// A root found on [0, 1]: its abscissa, and whether it is a contact (a point where the
// polynomial comes within the band of zero without a sign change that isolates it).
struct Root {
    double u;
    bool contact;
};

// The roots of c[0..d] on [0, 1], ascending. Values within band * h of zero count as zero
// (h[0..d], positive, the scale of c at each place; null: 1): a piece at least stretch long
// whose values all lie within the band is a coincidence and gives nothing; a shorter one,
// or one that only comes near zero, gives a contact where its value is least, when that is
// within the band. The search halves at most maxDepth times and visits at most budget
// pieces (what lies beyond is not searched).
void roots(const double* c, const double* h, int d, double band, double stretch, std::vector<Root>& out,
           int maxDepth = 48, int budget = 4096);

// A zero of f on [a, b] where fa = f(a) and fb = f(b) are of opposite signs (or one is
// zero): Brent's method, to the rounding of the abscissa.
template <class F> double zeroIn(F f, double a, double b, double fa, double fb) {
    if (fa == 0.0) return a;
    if (fb == 0.0) return b;
    double c = a, fc = fa, d = b - a, e = d;
    for (int it = 0; it < 200; ++it) {
        if ((fb > 0.0) == (fc > 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2.0 * DBL_EPSILON * std::fabs(b) + 1e-300;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol || fb == 0.0) return b;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc, r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < std::fmin(3.0 * xm * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (xm > 0 ? tol : -tol);
        fb = f(b);
        if (!std::isfinite(fb)) return a;
    }
    return b;
}

} // namespace bernstein
