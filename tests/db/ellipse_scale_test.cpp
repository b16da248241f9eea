// Ellipse geometry away from unit size: feet of perpendiculars, elliptic arcs as chains of
// circular arcs and the moments of straight pieces, at sizes from 1e-3 to 1e5 and centres up
// to 1e7 from the origin, on flat and nearly round ellipses, against references computed
// here by dense sampling or in shifted coordinates.

#include "tests/db/ellipse_support.h"

#include "db/core/arc.h"
#include "db/geom/earc_to_arcs.h"
#include "db/geom/ellipse_foot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

using elltest::kPi;
using elltest::P;

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// An ellipse about c with radii a, b and axis angle phi.
struct Ell {
    tagDVT2D c;
    double a, b, phi;
};

// Offset of the ellipse point at t from the centre.
tagDVT2D ellOff(const Ell& e, double t) {
    const double x = e.a * std::cos(t), y = e.b * std::sin(t);
    return {x * std::cos(e.phi) - y * std::sin(e.phi), x * std::sin(e.phi) + y * std::cos(e.phi)};
}

double distOff(const Ell& e, const tagDVT2D& v, double t) {
    const tagDVT2D q = ellOff(e, t);
    return std::hypot(v.x - q.x, v.y - q.y);
}

// The least (far: greatest) distance from the point at offset v from the centre to the
// ellipse: dense samples, then every sampled local extreme refined by shrinking steps.
double sampledExtreme(const Ell& e, const tagDVT2D& v, bool far, int n = 3000) {
    const double sign = far ? -1.0 : 1.0;
    std::vector<double> f(n);
    for (int i = 0; i < n; ++i)
        f[i] = sign * distOff(e, v, 2 * kPi * i / n);
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        if (f[i] > f[(i + n - 1) % n] || f[i] > f[(i + 1) % n]) continue;
        double bt = 2 * kPi * i / n, bv = f[i];
        double h = 2 * kPi / n;
        for (int k = 0; k < 70; ++k, h /= 2)
            for (double t : {bt - h, bt + h}) {
                const double d = sign * distOff(e, v, t);
                if (d < bv) {
                    bv = d;
                    bt = t;
                }
            }
        best = std::min(best, bv);
    }
    return sign * best;
}

// Distance of the point at offset v from the ellipse to first order (|F| / |grad F|).
double firstOrderDist(const Ell& e, const tagDVT2D& v) {
    const double u = v.x * std::cos(e.phi) + v.y * std::sin(e.phi);
    const double w = -v.x * std::sin(e.phi) + v.y * std::cos(e.phi);
    const double F = u * u / (e.a * e.a) + w * w / (e.b * e.b) - 1;
    const double g = 2 * std::hypot(u / (e.a * e.a), w / (e.b * e.b));
    return std::fabs(F) / g;
}

// Rounding of coordinates near c.
double offsetRound(const tagDVT2D& c) {
    return 8 * kEps * (std::fabs(c.x) + std::fabs(c.y));
}

const double kEllipseScales[] = {1e-3, 1.0, 1e3, 1e5};

} // namespace

TEST(EllipseScale, FeetAreTrueNearestAndFarthestPoints) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-1, 1), ang(0, 2 * kPi), ratio(0.02, 1);
    std::uniform_int_distribution<int> pick(0, 4);
    int checked = 0;
    for (double scale : kEllipseScales) {
        for (double offset : {0.0, 1e7}) {
            for (int i = 0; i < 150; ++i) {
                // Half the ovals nearly round (b / a = 1 - 1e-2 .. 1 - 1e-5), some with a < b.
                const double r = i % 2 ? ratio(rng) : 1 - std::pow(10.0, -2 - (i / 2) % 4);
                const double big = scale * (0.5 + std::fabs(u(rng)));
                const double a = i % 3 ? big : big * r, b = i % 3 ? big * r : big;
                const Ell e{P(offset * u(rng), offset * u(rng)), a, b, ang(rng)};
                // The point in the ellipse's frame: anywhere, near either axis, near the
                // centre, or within the evolute (the centres of curvature).
                const double k2 = std::fabs(a * a - b * b);
                const double tiny = scale * std::pow(10.0, -12 + 2 * (i % 5)) * (u(rng) < 0 ? -1 : 1);
                tagDVT2D f;
                const int kind = pick(rng);
                switch (kind) {
                case 0:
                    f = P(3 * big * u(rng), 3 * big * u(rng));
                    break;
                case 1:
                    f = P(2 * a * u(rng), tiny);
                    break;
                case 2:
                    f = P(tiny, 2 * b * u(rng));
                    break;
                case 3:
                    f = P(tiny * u(rng), tiny * u(rng));
                    break;
                default:
                    f = P(k2 / a * u(rng), k2 / b * u(rng));
                    break;
                }
                const tagDVT2D off{f.x * std::cos(e.phi) - f.y * std::sin(e.phi),
                                   f.x * std::sin(e.phi) + f.y * std::cos(e.phi)};
                const tagDVT2D p{e.c.x + off.x, e.c.y + off.y};
                const tagDVT2D v{p.x - e.c.x, p.y - e.c.y}; // the offset as stored
                // Points on the ellipse answer themselves (or their opposite) by rule.
                if (std::fabs(f.x * f.x / (a * a) + f.y * f.y / (b * b) - 1) < 1e-4) continue;
                tagZlEARC rec{};
                elltest::setEarc(rec, e.c, a, b, e.phi, 0, 0, 1);
                const double tol = 1e-9 * big + offsetRound(e.c);
                for (int mode = 0; mode < 2; ++mode) {
                    // At the centre every mode takes the axis end nearest to the hint.
                    if (mode == 1 && kind == 3) continue;
                    tagDVT2D foot;
                    const double d = _kVecCalcPerElps(&rec, &p, &p, &foot, mode);
                    const tagDVT2D fv{foot.x - e.c.x, foot.y - e.c.y};
                    EXPECT_LE(firstOrderDist(e, fv), tol)
                        << "off the ellipse: " << scale << " " << i << " " << mode;
                    EXPECT_NEAR(d, std::hypot(v.x - fv.x, v.y - fv.y), tol) << scale << " " << i;
                    EXPECT_NEAR(d, sampledExtreme(e, v, mode == 1), tol)
                        << "scale " << scale << " offset " << offset << " case " << i << " kind " << kind
                        << " mode " << mode << " a " << a << " b " << b;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1100);
}

namespace {

struct Chain {
    int n = 0;
    CZlArc arcs[9];
};

// The start and end angles of a counter-clockwise arc (a closed arc: a whole turn).
void arcAngles(const CZlArc& arc, double* a0, double* a1) {
    *a0 = std::atan2(arc.vt[1].y - arc.vt[0].y, arc.vt[1].x - arc.vt[0].x);
    *a1 = std::atan2(arc.vt[2].y - arc.vt[0].y, arc.vt[2].x - arc.vt[0].x);
    if (*a1 <= *a0) *a1 += 2 * kPi;
}

// The chain of the elliptic arc of e (radii A >= B) between the parameters t0 and t1 in the
// direction dir: at least one arc; every arc counter-clockwise with its ends on its circle;
// neighbours share their joint and its tangent; the chain runs between the rays through the
// ends and keeps within 0.02 (A - B) of the ellipse (the construction strays by at most
// 0.0163 (A - B); a circle, used within the circle band, by A - B).
void expectChainHugs(const Ell& e, double t0, double t1, int dir, const std::string& what) {
    const double A = e.a, B = e.b;
    const tagDVT2D o0 = ellOff(e, t0), o1 = ellOff(e, t1);
    const tagDVT2D s{e.c.x + o0.x, e.c.y + o0.y}, f{e.c.x + o1.x, e.c.y + o1.y};
    Chain ch;
    ch.n = kVecCalcEllipseToArc(&e.c, &s, &f, e.phi, A, B, dir, ch.arcs);
    ASSERT_GE(ch.n, 1) << what;
    ASSERT_LE(ch.n, 9) << what;
    const double round = 1e-9 * A + offsetRound(e.c);
    const double bound = std::max(0.02 * (A - B), std::min(A - B, 1e-6 * std::min(1.0, A))) + round;
    double worst = 0;
    for (int i = 0; i < ch.n; ++i) {
        const CZlArc& arc = ch.arcs[i];
        EXPECT_EQ(arc.dir, 1);
        for (int k = 1; k <= 2; ++k)
            EXPECT_NEAR(std::hypot(arc.vt[k].x - arc.vt[0].x, arc.vt[k].y - arc.vt[0].y), arc.r, round)
                << what << " arc " << i << " end " << k;
        if (i + 1 < ch.n) {
            const CZlArc& next = ch.arcs[i + 1];
            EXPECT_TRUE(elltest::near(arc.vt[2], next.vt[1], round)) << what << " joint " << i;
            // A common tangent: the radii to the joint point the same way.
            const double ux = (arc.vt[2].x - arc.vt[0].x) / arc.r, uy = (arc.vt[2].y - arc.vt[0].y) / arc.r;
            const double wx = (next.vt[1].x - next.vt[0].x) / next.r,
                         wy = (next.vt[1].y - next.vt[0].y) / next.r;
            EXPECT_NEAR(ux * wy - uy * wx, 0.0, 1e-9 + 2 * round / std::min(arc.r, next.r))
                << what << " joint " << i;
            EXPECT_GT(ux * wx + uy * wy, 0.0) << what << " joint " << i;
        }
        double a0 = 0, a1 = 0;
        arcAngles(arc, &a0, &a1);
        const tagDVT2D cc{arc.vt[0].x - e.c.x, arc.vt[0].y - e.c.y};
        for (int k = 0; k <= 12; ++k) {
            const double t = a0 + (a1 - a0) * k / 12;
            const tagDVT2D v{cc.x + arc.r * std::cos(t), cc.y + arc.r * std::sin(t)};
            worst = std::max(worst, sampledExtreme(e, v, false, 1500));
        }
    }
    EXPECT_LE(worst, bound) << what;
    const tagDVT2D& first = dir ? s : f;
    const tagDVT2D& last = dir ? f : s;
    auto offRay = [&](const tagDVT2D& p, const tagDVT2D& q) {
        const tagDVT2D a{p.x - e.c.x, p.y - e.c.y}, b{q.x - e.c.x, q.y - e.c.y};
        return std::fabs(a.x * b.y - a.y * b.x) / std::hypot(b.x, b.y);
    };
    EXPECT_LE(offRay(ch.arcs[0].vt[1], first), round) << what;
    EXPECT_LE(offRay(ch.arcs[ch.n - 1].vt[2], last), round) << what;
}

} // namespace

TEST(EllipseScale, ArcChainsOfSmallAndNearlyRoundEllipses) {
    // A small ellipse whose arcs left their circles, nearly round ones that strayed more than
    // a circle would, and one that gave no arcs at all.
    const struct {
        double a, b;
    } cases[] = {{0.02, 0.01}, {5, 4.99}, {5, 5 * 0.99998}, {5, 5 * 0.999999}, {1e-3, 0.999e-3}};
    for (const auto& k : cases) {
        const Ell e{P(0, 0), k.a, k.b, 0.3};
        const std::string what = "a " + std::to_string(k.a) + " b " + std::to_string(k.b);
        expectChainHugs(e, 0.4, 0.4, 1, what + " full");
        expectChainHugs(e, 0.4, 2.5, 0, what + " part");
    }
}

TEST(EllipseScale, ArcChainsHugTheEllipse) {
    // Flat to round; b / a = 1 - 1e-7 is a circle at sizes of 1 mm and more.
    const double ratios[] = {0.01, 0.1, 0.5, 0.9, 0.998, 0.99998, 1 - 1e-7, 1};
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-1, 1), ang(0, 2 * kPi);
    for (double scale : kEllipseScales) {
        for (double offset : {0.0, 1e7}) {
            for (double ratio : ratios) {
                for (int full = 0; full < 2; ++full) {
                    const double A = scale * (1 + 0.5 * std::fabs(u(rng)));
                    const Ell e{P(offset * u(rng), offset * u(rng)), A, A * ratio, ang(rng)};
                    const double t0 = ang(rng), t1 = full ? t0 : ang(rng);
                    const int dir = u(rng) < 0 ? 0 : 1;
                    expectChainHugs(e, t0, t1, dir,
                                    "scale " + std::to_string(scale) + " offset " + std::to_string(offset) +
                                        " b/a " + std::to_string(ratio) + " full " + std::to_string(full));
                }
            }
        }
    }
}

TEST(EllipseScale, TriangleMomentsFarFromTheOrigin) {
    // Triangles of size 1e-3 to 1e3 at up to 1e7 from the origin, each with an edge nearly
    // parallel to an axis (a difference of 0 to 1e-8 across it): the record is about the first
    // corner and keeps the digits of the triangle's own size.
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-1, 1), tiny(0, 1e-8);
    int n = 0;
    for (double size : {1e-3, 1.0, 1e3}) {
        for (double offset : {0.0, 1e4, 1e7}) {
            for (int i = 0; i < 40; ++i) {
                const tagDVT2D o = P(offset * u(rng), offset * u(rng));
                tagDVT2D p[3];
                p[0] = P(o.x + size * u(rng), o.y + size * u(rng));
                // The second corner straight above or beside the first, up to 1e-8 off.
                p[1] = i % 2 ? P(p[0].x + tiny(rng), p[0].y + size * u(rng))
                             : P(p[0].x + size * u(rng), p[0].y + tiny(rng));
                p[2] = P(o.x + size * u(rng), o.y + size * u(rng));
                tyAREAMOM t{};
                if (!_kCalcAreaBeltTri(&t, 0, &p[0], &p[1], &p[2], 1)) continue;
                EXPECT_EQ(t.dRefX, p[0].x);
                EXPECT_EQ(t.dRefY, p[0].y);
                // Reference: the polygon moments about the first corner (exact differences),
                // counter-clockwise.
                std::vector<tagDVT2D> loc;
                for (const tagDVT2D& q : p)
                    loc.push_back(P(q.x - p[0].x, q.y - p[0].y));
                elltest::PolyMom m = elltest::polyMoments(loc);
                if (m.A < 0) {
                    std::swap(loc[1], loc[2]);
                    m = elltest::polyMoments(loc);
                }
                const std::string what =
                    std::to_string(size) + " " + std::to_string(offset) + " " + std::to_string(i);
                EXPECT_TRUE(elltest::nearMom({t.dA, t.dSy, t.dSx, t.dIy, t.dIx}, m, 1e-9)) << what;
                ++n;
            }
        }
    }
    EXPECT_GT(n, 300);
}
