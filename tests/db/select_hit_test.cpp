// Hit and crossing tests of the primitives and the box test, with their tolerance regimes, at
// several scales.

#include "db/draw/kdc.h"
#include "select_support.h"
#include "tests/support/test_math.h"

#include <memory>
#include <numbers>
#include <random>

namespace {

using namespace seltest;
using tvtest::kPi;

class HitTest : public SelDb {};

// The three regimes of the box test: a close edge, the inside, a farther edge.
TEST_F(HitTest, BoxTestRegimesAtSeveralScales) {
    struct Case {
        tagDVT2D p;
        int hit;
        int part;
        double d2; // in units of t squared; -1 for the inside value
    };
    const Case cases[] = {
        {{5, 0.3}, 1, 0, 0.09},    // inside, 0.3 t from the first edge
        {{5, 2.5}, 1, 4, -1},      // deep inside
        {{5, -0.5}, 1, 0, 0.25},   // 0.5 t outside: edge at its distance
        {{5, -0.99}, 1, 0, 0.9801},
        {{5, -1.01}, 0, 0, 0},     // beyond t
        {{10.3, 2.5}, 1, 1, 0.09},
        {{5, 5.2}, 1, 2, 0.04},
        {{-0.3, 2.5}, 1, 3, 0.09}, // the closing edge
        {{0.2, 0.1}, 1, 0, 0.01},  // near a corner: the nearer edge
        {{0.2, 0.2}, 1, 0, 0.04},  // equally near two edges: the first one
        {{-0.5, -0.5}, 1, 0, 0.5}, // outside a corner
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        _kSetSelectTolr(s);
        const tagDVT2D c[4] = {{0, 0}, {10 * s, 0}, {10 * s, 5 * s}, {0, 5 * s}};
        for (const Case& k : cases) {
            const tagDVT2D p{k.p.x * s, k.p.y * s};
            int part = -1;
            double d2 = -7;
            const int hit = _kSelectBox(&p, c, &part, &d2);
            SCOPED_TRACE(testing::Message() << "scale " << s << " point " << k.p.x << "," << k.p.y);
            ASSERT_EQ(hit, k.hit);
            if (!hit) continue;
            EXPECT_EQ(part, k.part);
            const double want = k.d2 < 0 ? s * s / 10 - 0.000001 : k.d2 * s * s;
            EXPECT_NEAR(d2, want, 1e-9 * s * s + 1e-12);
        }
    }
    // A unit box with t = 1: a point 0.5 t from every edge is an inside hit.
    _kSetSelectTolr(1.0);
    const tagDVT2D u[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const tagDVT2D mid{0.5, 0.5};
    int part = -1;
    double d2 = 0;
    ASSERT_EQ(_kSelectBox(&mid, u, &part, &d2), 1);
    EXPECT_EQ(part, 4);
    EXPECT_DOUBLE_EQ(d2, 0.1 - 0.000001);
}

TEST_F(HitTest, PickStateValuesAndTraceBracket) {
    _kPreSelect(&base, 2.0, nullptr);
    EXPECT_EQ(_kGetSelectCZlBase(), &base);
    EXPECT_DOUBLE_EQ(_kGetSelectTolrp2(), 4.0);
    EXPECT_DOUBLE_EQ(CZlBase::sm_dTolrp2m, 0.4);
    EXPECT_DOUBLE_EQ(CZlBase::sm_dTolrp2mt, 0.4 - 0.000001);
    EXPECT_EQ(_kGetSelDcDdaTolr(), 0.0); // no surface
    EXPECT_EQ(_kGetSelectCKDC(), nullptr);
    CZlBase other{1};
    _kBeginTrace(&other, 0.5);
    EXPECT_EQ(_kGetSelectCZlBase(), &other);
    EXPECT_DOUBLE_EQ(_kGetSelectTolr(), 0.5);
    _kEndTrace();
    EXPECT_EQ(_kGetSelectCZlBase(), &base);
    EXPECT_DOUBLE_EQ(_kGetSelectTolr(), 2.0);
    {
        _CSelGt gt(1);
        EXPECT_EQ(_CSelGt::sm_bSelGt, 1);
    }
    EXPECT_EQ(_CSelGt::sm_bSelGt, 0);
}

// Exact distances of the curve rules at t = 1.
TEST_F(HitTest, CurveRulesTable) {
    struct Case {
        const char* what;
        CZlEnt* ent;
        tagDVT2D p;
        int hit;
        double d2;
    };
    std::vector<std::unique_ptr<CZlEnt, void (*)(CZlEnt*)>> keep;
    auto own = [&](CZlEnt* e) {
        keep.emplace_back(e, [](CZlEnt* x) { x->ckDel(); });
        e->ckCalReg2D(nullptr, nullptr);
        return e;
    };
    CZlEnt* ln = own(line({0, 0}, {10, 0}));
    CZlEnt* dot = own(line({3, 3}, {3, 3}));
    CZlEnt* circ = own(circle({0, 0}, 10));
    CZlEnt* quarter = own(arc({0, 0}, 10, 0, kPi / 2));
    CZlEnt* ov = own(oval({0, 0}, 10, 5, 0));
    CZlEnt* small = own(oval({0, 0}, 1, 0.8, 0.3));
    CZlEnt* pt = own(point({0, 0}));
    const double r = 10.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"line side", ln, {5, 1}, 1, 1.0},
        {"line beyond t", ln, {5, 1.01}, 0, 0},
        {"line end", ln, {-0.6, -0.8}, 1, 1.0},
        {"line zero length", dot, {3, 3.5}, 1, 0.25},
        {"circle centre", circ, {0, 0}, 0, 0},
        {"circle 10.9", circ, {10.9, 0}, 1, 0.81},
        {"circle 9.5", circ, {0, -9.5}, 1, 0.25},
        {"circle 11.01", circ, {11.01, 0}, 0, 0},
        {"circle 8.9", circ, {8.9, 0}, 0, 0},
        {"arc in span", quarter, {r * 1.05, r * 1.05}, 1, 0.25},
        {"arc past start", quarter, {10.2, -0.5}, 1, 0.29},
        {"arc past end", quarter, {-0.3, 10.4}, 1, 0.25},
        {"arc outside span", quarter, {-10, 0}, 0, 0},
        {"oval first axis", ov, {10.5, 0}, 1, 0.25},
        {"oval second axis", ov, {0, -5.5}, 1, 0.25},
        {"oval centre, radii above t", ov, {0, 0}, 0, 0},
        {"oval centre, small radius within t", small, {0, 0}, 1, 0.64},
        {"point", pt, {0.6, 0.8}, 1, 1.0},
        {"point beyond t", pt, {0.6, 0.81}, 0, 0},
    };
    for (const Case& k : cases) {
        const Hit h = hitOf(k.ent, k.p);
        EXPECT_EQ(h.hit, k.hit) << k.what;
        if (k.hit && h.hit) {
            EXPECT_NEAR(h.d2, k.d2, 1e-9) << k.what;
        }
        if (!k.hit) {
            EXPECT_EQ(h.d2, -1.0) << k.what << ": distance written on a miss";
        }
    }
}

// Elliptic arcs: closed and tiny sweeps pick the whole ellipse, the centre never hits.
TEST_F(HitTest, EllipticArcSweepsAndCentre) {
    const double deg = kPi / 180;
    struct Case {
        const char* what;
        double a, b, t0, t1;
        tagDVT2D p;
        int hit;
        double d2;
    };
    const Case cases[] = {
        {"start equals end: whole ellipse", 10, 5, 0.3, 0.3, {-10.5, 0}, 1, 0.25},
        {"sweep 0.001 degree: whole ellipse", 10, 5, 0, 0.001 * deg, {0, -5.5}, 1, 0.25},
        {"sweep 0.01 degree: only near its ends", 10, 5, 0, 0.01 * deg, {0, -5.5}, 0, 0},
        {"sweep 0.01 degree near the ends", 10, 5, 0, 0.01 * deg, {10.5, 0}, 1, 0.25},
        {"half: inside the sweep", 10, 5, 0, kPi, {0, 5.5}, 1, 0.25},
        {"half: outside, near the start", 10, 5, 0, kPi, {10.3, -0.4}, 1, 0.25},
        {"half: outside, far from the ends", 10, 5, 0, kPi, {0, -5.5}, 0, 0},
        {"centre with a small radius within t", 1, 0.8, 0, kPi, {0, 0}, 0, 0},
        {"centre of a closed small arc", 1, 0.8, 1, 1, {0, 0}, 0, 0},
    };
    for (double s : {1e-3, 1.0, 1e4}) {
        _kSetSelectTolr(s);
        for (const Case& k : cases) {
            CZlEarc* e = earc({0, 0}, k.a * s, k.b * s, 0, k.t0, k.t1);
            e->ckCalReg2D(nullptr, nullptr);
            const tagDVT2D p{k.p.x * s, k.p.y * s};
            double d2 = -1;
            const int hit = static_cast<const _CZlEarc&>(*e).ckSelectTolr(&p, s, &d2);
            EXPECT_EQ(hit, k.hit) << k.what << " at scale " << s;
            if (k.hit && hit) {
                EXPECT_NEAR(d2, k.d2 * s * s, 1e-9 * s * s) << k.what;
            }
            e->ckDel();
        }
    }
    _kSetSelectTolr(1.0);
    // The entity tests its stored extent first: equal ends have the extent of the point, so
    // only the record rule (composite pieces) reaches the far side.
    CZlEarc* closed = earc({0, 0}, 10, 5, 0, 0.3, 0.3);
    closed->ckCalReg2D(nullptr, nullptr);
    EXPECT_EQ(hitOf(closed, {-10.5, 0}).hit, 0);
    const Hit near = hitOf(closed, {closed->vt[1].x * 1.02, closed->vt[1].y * 1.02});
    EXPECT_EQ(near.hit, 1);
    closed->ckDel();
}

TEST_F(HitTest, HoleCircleThenCentreLines) {
    auto* h = new CZlHole();
    static_cast<_CZlEntAttr&>(*h) = attr();
    h->vc = {0, 0};
    h->r = 5;
    h->m_dExtLen = 2; // centre lines reach 7
    h->ckCalReg2D(nullptr, nullptr);
    struct Case {
        tagDVT2D p;
        int hit;
        double d2;
    } cases[] = {
        {{5.5, 0.0}, 1, 0.25}, // the circle first, though the centre line is nearer
        {{6.5, 0.0}, 1, 0.0},  // centre line
        {{0, 7.8}, 1, 0.64},   // the perpendicular line beyond its end
        {{7.6, 0.2}, 1, 0.4},  // beyond the end: the end's distance
        {{0, 8.5}, 0, 0},      // beyond the reach
        {{0, 0}, 1, 0.0},      // centre lies on both lines
    };
    for (const auto& k : cases) {
        const Hit r = hitOf(h, k.p);
        EXPECT_EQ(r.hit, k.hit) << k.p.x << "," << k.p.y;
        if (k.hit && r.hit) {
            EXPECT_NEAR(r.d2, k.d2, 1e-9);
        }
    }
    h->m_dExtLen = 0; // 1.1 r
    EXPECT_EQ(hitOf(h, {6.4, 0}).hit, 1);
    EXPECT_EQ(hitOf(h, {0, 6.6}).hit, 0);
    h->ckDel();
}

// The circle of a hole alone: the centre lines never answer, at every scale.
TEST_F(HitTest, HoleCircleAloneAtScales) {
    struct Case {
        tagDVT2D p; // relative to the centre, in units of the scale
        int hit;
        double d2; // in units of the scale squared
    } cases[] = {
        {{5.5, 0.0}, 1, 0.25},
        {{-4.2, 0.0}, 1, 0.64},
        {{3.0, 4.0}, 1, 0.0},  // on the circle
        {{6.5, 0.0}, 0, 0},    // on the first centre line only
        {{0.0, -6.9}, 0, 0},   // on the second centre line only
        {{0.0, 0.0}, 0, 0},    // the centre
        {{0.0, 6.01}, 0, 0},   // just beyond the tolerance
        {{3.0, 3.0}, 1, (5.0 - std::sqrt(18.0)) * (5.0 - std::sqrt(18.0))}, // inside, 0.76 off
    };
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        _kSetSelectTolr(s);
        auto* h = new CZlHole();
        static_cast<_CZlEntAttr&>(*h) = attr();
        h->vc = {3 * s, -2 * s};
        h->r = 5 * s;
        h->m_dExtLen = 2 * s;
        h->m_dAngle = 0.0;
        h->ckCalReg2D(nullptr, nullptr);
        for (const auto& k : cases) {
            const tagDVT2D p{h->vc.x + k.p.x * s, h->vc.y + k.p.y * s};
            int part = -7;
            double d2 = -1.0;
            EXPECT_EQ(h->ckIsSelCirc(&p, &part, &d2), k.hit) << s << " " << k.p.x << "," << k.p.y;
            if (k.hit) {
                EXPECT_EQ(part, 0);
                EXPECT_NEAR(d2, k.d2 * s * s, 1e-9 * s * s + 1e-12);
                // The whole hole agrees wherever the circle answers.
                EXPECT_EQ(hitOf(h, p).hit, 1);
            } else {
                EXPECT_EQ(part, -7); // untouched on a miss
                EXPECT_EQ(d2, -1.0);
            }
        }
        EXPECT_EQ(h->ckIsSelCirc(&h->vc, nullptr, nullptr), FALSE);
        h->ckDel();
    }
    _kSetSelectTolr(1.0);
}

// Random points against lines and circles at several scales: a hit exactly when the true
// distance is within t, with that squared distance.
TEST_F(HitTest, RandomPointsAgreeWithTrueDistanceAtScales) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        const double t = 0.05 * s;
        _kSetSelectTolr(t);
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D a{u(rng) * s, u(rng) * s};
            const tagDVT2D b = k % 10 == 0 ? a : tagDVT2D{u(rng) * s, u(rng) * s}; // some zero length
            CZlLine* ln = line(a, b);
            ln->ckCalReg2D(nullptr, nullptr);
            const tagDVT2D p{u(rng) * s, u(rng) * s};
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            double f = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
            f = std::fmin(1.0, std::fmax(0.0, f));
            const double ex = a.x + f * dx - p.x, ey = a.y + f * dy - p.y;
            const double d2 = ex * ex + ey * ey;
            // A point at a random distance near t from the segment's midpoint along its normal.
            const Hit h = hitOf(ln, p);
            if (std::fabs(std::sqrt(d2) - t) > 1e-9 * s) {
                EXPECT_EQ(h.hit, d2 <= t * t ? 1 : 0) << "scale " << s;
                if (h.hit) {
                    EXPECT_NEAR(h.d2, d2, 1e-9 * s * s);
                }
            }
            ln->ckDel();

            const double r = std::fabs(u(rng)) * s + 1e-3 * s;
            CZlCirc* c = circle(a, r);
            const double g = std::hypot(p.x - a.x, p.y - a.y) - r;
            const Hit hc = hitOf(c, p);
            if (std::fabs(std::fabs(g) - t) > 1e-9 * s) {
                EXPECT_EQ(hc.hit, std::fabs(g) <= t ? 1 : 0) << "scale " << s;
                if (hc.hit) {
                    EXPECT_NEAR(hc.d2, g * g, 1e-8 * s * s);
                }
            }
            c->ckDel();
        }
        // Points just inside and outside t from a long segment's middle, along its normal.
        const tagDVT2D a{-0.7 * s, 0.2 * s}, b{0.9 * s, -0.4 * s};
        CZlLine* ln = line(a, b);
        ln->ckCalReg2D(nullptr, nullptr);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const tagDVT2D n{-(b.y - a.y) / len, (b.x - a.x) / len};
        const tagDVT2D m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        EXPECT_EQ(hitOf(ln, {m.x + 0.999 * t * n.x, m.y + 0.999 * t * n.y}).hit, 1) << s;
        EXPECT_EQ(hitOf(ln, {m.x - 1.001 * t * n.x, m.y - 1.001 * t * n.y}).hit, 0) << s;
        ln->ckDel();
    }
    _kSetSelectTolr(1.0);
}

// Crossings with a segment: through, touching, inside and outside the sweeps.
TEST_F(HitTest, CrossingTestsTable) {
    struct Case {
        const char* what;
        CZlEnt* ent;
        tagDVT2D s0, s1;
        int cross;
    };
    std::vector<std::unique_ptr<CZlEnt, void (*)(CZlEnt*)>> keep;
    auto own = [&](CZlEnt* e) {
        keep.emplace_back(e, [](CZlEnt* x) { x->ckDel(); });
        return e;
    };
    CZlEnt* ln = own(line({0, 0}, {10, 0}));
    CZlEnt* circ = own(circle({0, 0}, 10));
    CZlEnt* quarter = own(arc({0, 0}, 10, 0, kPi / 2));
    CZlEnt* ov = own(oval({0, 0}, 10, 5, 0.4));
    CZlEnt* half = own(earc({0, 0}, 10, 5, 0, 0, kPi));
    CZlEnt* closed = own(earc({0, 0}, 10, 5, 0, 2, 2));
    const Case cases[] = {
        {"line across", ln, {5, -1}, {5, 1}, 1},
        {"line touching its end", ln, {10, -1}, {10, 1}, 1},
        {"line short of it", ln, {5, 1}, {5, 0.001}, 0},
        {"line parallel", ln, {0, 1}, {10, 1}, 0},
        {"circle chord", circ, {-20, 0}, {20, 0}, 1},
        {"circle segment inside", circ, {-5, 0}, {5, 0}, 0},
        {"circle tangent", circ, {-5, 10}, {5, 10}, 1},
        {"arc through its sweep", quarter, {0, 0}, {10, 10}, 1},
        {"arc line meets the circle outside the sweep", quarter, {0, 0}, {-10, -10}, 0},
        {"oval through", ov, {0, 0}, {20, 0}, 1},
        {"oval inside", ov, {-1, 0}, {1, 0}, 0},
        {"half elliptic arc upper", half, {0, 0}, {0, 20}, 1},
        {"half elliptic arc lower", half, {0, 0}, {0, -20}, 0},
        {"closed elliptic arc any side", closed, {0, 0}, {0, -20}, 1},
    };
    for (const Case& k : cases) {
        const tagDVT2D seg[2] = {k.s0, k.s1};
        EXPECT_EQ(k.ent->ckSelectCross(seg), k.cross) << k.what;
    }
    // A point is crossed through a square of 2 device units, only with a pick surface.
    CZlPoint* p = point({0, 0});
    const tagDVT2D near[2] = {{-1, 0.4}, {1, 0.4}}, far[2] = {{-1, 0.6}, {1, 0.6}};
    EXPECT_EQ(p->ckSelectCross(near), 0);
    CKDC kdc;
    kdc.kInit(400, 300, 4, -4); // 4 device units per millimetre: half-width 0.5
    _kPreSelect(&base, 1.0, &kdc);
    EXPECT_EQ(p->ckSelectCross(near), 1);
    EXPECT_EQ(p->ckSelectCross(far), 0);
    EXPECT_DOUBLE_EQ(_kGetSelDcDdaTolrp2(), 1.0 / 256);
    _kPreSelect(&base, 1.0, nullptr);
    p->ckDel();
}

} // namespace
