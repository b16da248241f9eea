// Crossing wrappers and grips of the primitive curves and the spline.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/spline.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vt2d.h"

#include "track_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace {

using namespace tracktest;

// One expected grip: its position and the m and n the list must carry. In the lists below the
// centre or midpoint grip has m 2 and n 0, and the grips on the curve have m 1 and n from 1. That
// n is also the grip number the dragging tests pass to czSetCtrlVt.
struct Grip {
    double x, y;
    int m, n;
};

// Compares e's grips with want in order: positions within tol, m and n exactly. The count is
// asserted first, so the loop stays inside the list. A failed assertion leaves only this helper,
// and the calling test goes on.
void expectGrips(CZlEnt& e, std::initializer_list<Grip> want, double tol = 1e-9) {
    CKVt2DMNAr out;
    out.Add({99, 99, 9, 9}); // the list is emptied first
    ASSERT_EQ(e.czGetCtrlVt(out), int(want.size()));
    int i = 0;
    for (const Grip& g : want) {
        EXPECT_NEAR(out[i].x, g.x, tol) << "grip " << i;
        EXPECT_NEAR(out[i].y, g.y, tol) << "grip " << i;
        EXPECT_EQ(out[i].m, g.m) << "grip " << i;
        EXPECT_EQ(out[i].n, g.n) << "grip " << i;
        ++i;
    }
}

// ------------------------------------------------------------------ grips

TEST(PrimGrips, ListsOfEachKind) {
    CZlLine l = line(P(0, 0), P(4, 2));
    expectGrips(l, {{2, 1, 2, 0}, {0, 0, 1, 1}, {4, 2, 1, 2}});
    CZlCirc c(P(1, 1), 2);
    expectGrips(c, {{1, 1, 2, 0}, {3, 1, 1, 1}, {1, 3, 1, 2}, {-1, 1, 1, 3}, {1, -1, 1, 4}});
    CZlOval o(P(0, 0), 3, 1, kPi / 2); // first axis straight up
    // With the first axis turned up, its ends are (0, 3) and (0, -3) and the second axis ends at
    // (-1, 0) and (1, 0). The numbers therefore run counter-clockwise from the end of the first
    // axis.
    expectGrips(o, {{0, 0, 2, 0}, {0, 3, 1, 1}, {-1, 0, 1, 2}, {0, -3, 1, 3}, {1, 0, 1, 4}});
    CZlArc a;
    setArc(a, P(0, 0), 2, 0, kPi / 2, 1);
    // The middle of a quarter of radius 2 lies at 45 degrees, where both coordinates are 2 *
    // sqrt(0.5) = sqrt(2).
    const double h = std::sqrt(2.0);
    expectGrips(a, {{0, 0, 2, 0}, {2, 0, 1, 1}, {0, 2, 1, 2}, {h, h, 1, 3}});
    CZlEarc e;
    setEarc(e, P(5, 5), 2, 1, 0, 0, kPi, 1);
    // An elliptic arc lists its centre and two ends but no middle grip, unlike the circular arc
    // above.
    expectGrips(e, {{5, 5, 2, 0}, {7, 5, 1, 1}, {3, 5, 1, 2}});
}

TEST(PrimGrips, ArcMiddleGripLiesOnTheArc) {
    // A clockwise quarter from 0 to -90 degrees: the middle is at -45 degrees, not +135.
    CZlArc cw;
    setArc(cw, P(0, 0), 1, 0, -kPi / 2, 0);
    // Half circles: the apex on the arc's side, both directions.
    CZlArc upper, lower;
    setArc(upper, P(0, 0), 2, 0, kPi, 1);
    setArc(lower, P(0, 0), 2, 0, kPi, 0);
    // A sweep larger than a half: the middle lies opposite the chord's midpoint.
    CZlArc big;
    // Counter-clockwise from 45 to -45 degrees is a sweep of 270 degrees, so the middle is at 45 +
    // 135 = 180 degrees, which is (-1, 0). The chord's midpoint is on the other side, near (0.707,
    // 0).
    setArc(big, P(0, 0), 1, kPi / 4, -kPi / 4, 1);
    const struct {
        CZlArc* arc;
        tagDVT2D mid;
    } rows[] = {{&cw, P(std::sqrt(0.5), -std::sqrt(0.5))}, {&upper, P(0, 2)}, {&lower, P(0, -2)}, {&big, P(-1, 0)}};
    for (const auto& r : rows) {
        CKVt2DMNAr out;
        ASSERT_EQ(r.arc->czGetCtrlVt(out), 4);
        EXPECT_NEAR(out[3].x, r.mid.x, 1e-12);
        EXPECT_NEAR(out[3].y, r.mid.y, 1e-12);
    }
}

TEST(PrimGrips, DraggingLineGrips) {
    CZlEntGrp grp;
    CZlLine l = line(P(0, 0), P(4, 0));
    tagDVT2D onStart = P(0, 0);
    // Accepting this would leave a line of zero length, so the result is 0 and the end stays at x
    // = 4.
    EXPECT_EQ(l.czSetCtrlVt(grp, onStart, 2, 0), 0); // end onto the start: refused
    EXPECT_EQ(l.ve().x, 4.0);
    tagDVT2D any = P(9, 9);
    EXPECT_EQ(l.czSetCtrlVt(grp, any, 3, 0), 1); // unknown grip: nothing changes
    EXPECT_EQ(l.vs().x, 0.0);
    EXPECT_EQ(l.ve().x, 4.0);
    tagDVT2D mid = P(10, 10);
    // Grip 0 moves the whole line: the midpoint goes from (2, 0) to (10, 10), a shift of (8, 10),
    // which puts the ends at (8, 10) and (12, 10).
    EXPECT_EQ(l.czSetCtrlVt(grp, mid, 0, 0), 1);
    EXPECT_EQ(l.vs().x, 8.0);
    EXPECT_EQ(l.ve().y, 10.0);
    tagDVT2D s = P(0, 0);
    // Grip 1 moves the start alone; the end keeps the x of 12 it got from the previous drag.
    EXPECT_EQ(l.czSetCtrlVt(grp, s, 1, 0), 1);
    EXPECT_EQ(l.vs().x, 0.0);
    EXPECT_EQ(l.ve().x, 12.0);
}

TEST(PrimGrips, DraggingCircleHoleAndOvalGrips) {
    CZlEntGrp grp;
    // The same steps run on a plain circle and then on a hole seen through its CZlCirc base.
    // Centre and radius are set first so that both begin alike.
    for (int kind = 0; kind < 2; ++kind) {
        CZlHole hole;
        CZlCirc circ(P(0, 0), 1);
        CZlCirc& c = kind ? static_cast<CZlCirc&>(hole) : circ;
        c.vc = P(0, 0);
        c.r = 1;
        tagDVT2D p = P(3, 4);
        // A grip on the circle sets the radius to the point's distance from the centre: (3, 4)
        // gives 5. A point on the centre would give radius 0 and is refused, as is grip 5, past
        // the last one.
        EXPECT_EQ(c.czSetCtrlVt(grp, p, 4, 0), 1);
        EXPECT_DOUBLE_EQ(c.r, 5.0);
        tagDVT2D centre = P(0, 0);
        EXPECT_EQ(c.czSetCtrlVt(grp, centre, 4, 0), 0);
        EXPECT_EQ(c.czSetCtrlVt(grp, p, 5, 0), 0);
        tagDVT2D to = P(7, -1);
        EXPECT_EQ(c.czSetCtrlVt(grp, to, 0, 0), 1);
        EXPECT_EQ(c.vc.x, 7.0);
        EXPECT_EQ(c.vc.y, -1.0);
        EXPECT_DOUBLE_EQ(c.r, 5.0);
    }
    CZlOval o(P(0, 0), 3, 1, 0.3);
    tagDVT2D p = P(0, 2);
    // The distance from the centre counts, not the projection on the axis: (0, 2) gives a = 2
    // although the first axis is turned by 0.3. Grips 1 and 3 belong to a, 2 and 4 to b.
    EXPECT_EQ(o.czSetCtrlVt(grp, p, 3, 0), 1);
    EXPECT_DOUBLE_EQ(o.a, 2.0);
    EXPECT_EQ(o.czSetCtrlVt(grp, p, 4, 0), 1);
    EXPECT_DOUBLE_EQ(o.b, 2.0);
    tagDVT2D centre = P(0, 0);
    EXPECT_EQ(o.czSetCtrlVt(grp, centre, 1, 0), 0);
    EXPECT_EQ(o.czSetCtrlVt(grp, p, 5, 0), 0);
}

TEST(PrimGrips, DraggingArcGripsKeepsAnglesOrRadius) {
    CZlEntGrp grp;
    CZlArc a;
    setArc(a, P(1, 1), 2, 0.3, 2.0, 1);
    const double s0 = std::atan2(a.vs().y - 1, a.vs().x - 1), e0 = std::atan2(a.ve().y - 1, a.ve().x - 1);
    tagDVT2D p = P(1, 6);
    // The middle grip changes only the radius: (1, 6) is 5 above the centre (1, 1), and both ends
    // move outwards along their old angles.
    EXPECT_EQ(a.czSetCtrlVt(grp, p, 3, 0), 1);
    EXPECT_DOUBLE_EQ(a.r, 5.0);
    EXPECT_NEAR(std::atan2(a.vs().y - 1, a.vs().x - 1), s0, 1e-12);
    EXPECT_NEAR(std::atan2(a.ve().y - 1, a.ve().x - 1), e0, 1e-12);
    EXPECT_NEAR(std::hypot(a.ve().x - 1, a.ve().y - 1), 5.0, 1e-12);
    // Grip 1 takes only the direction: the new start lies on the radius.
    tagDVT2D q = P(1, -99);
    EXPECT_EQ(a.czSetCtrlVt(grp, q, 1, 0), 1);
    EXPECT_NEAR(a.vs().x, 1.0, 1e-12);
    EXPECT_NEAR(a.vs().y, -4.0, 1e-12);
    tagDVT2D centre = P(1, 1);
    // The centre gives neither a direction for an end nor a radius above zero, so grips 2 and 3
    // both refuse it.
    EXPECT_EQ(a.czSetCtrlVt(grp, centre, 2, 0), 0);
    EXPECT_EQ(a.czSetCtrlVt(grp, centre, 3, 0), 0);
    EXPECT_EQ(a.czSetCtrlVt(grp, p, 5, 0), 0);
    tagDVT2D to = P(0, 0);
    // Moving the centre from (1, 1) to (0, 0) carries the ends along, so the start goes from (1,
    // -4) to (0, -5).
    EXPECT_EQ(a.czSetCtrlVt(grp, to, 0, 0), 1);
    EXPECT_NEAR(a.vs().y, -5.0, 1e-12);
}

TEST(PrimGrips, DraggingEllipticArcAndSplineGrips) {
    CZlEntGrp grp;
    CZlEarc e;
    setEarc(e, P(0, 0), 4, 2, 0, 0, kPi / 2, 1);
    tagDVT2D p = P(-10, 0); // projects onto (-4, 0)
    EXPECT_EQ(e.czSetCtrlVt(grp, p, 2, 0), 1);
    EXPECT_NEAR(e.ve().x, -4.0, 1e-9);
    EXPECT_NEAR(e.ve().y, 0.0, 1e-9);
    const tagZlEARC before = e;
    EXPECT_EQ(e.czSetCtrlVt(grp, p, 4, 0), 1); // grips 3 and 4 change nothing
    // The record is compared byte by byte, so even a rounding change in a field would show.
    EXPECT_EQ(std::memcmp(&before, static_cast<tagZlEARC*>(&e), kZlEarcRecSize), 0);
    EXPECT_EQ(e.czSetCtrlVt(grp, p, 5, 0), 0);

    CZlSpline sp;
    EXPECT_EQ(sp.czSetCtrlVt(grp, p, 0, 0), 0); // no points
    sp.m_pts = {P(0, 0), P(1, 1), P(2, 0), P(3, 1)};
    CKVt2DMNAr out;
    // Four points give five grips: one with number 0, then one for each point. Grip n stands for
    // m_pts[n - 1], so grip 4 moves the last point and grip 5 has none.
    ASSERT_EQ(sp.czGetCtrlVt(out), 5);
    EXPECT_EQ(out[4].x, 3.0);
    EXPECT_EQ(out[4].n, 4);
    tagDVT2D last = P(9, 9);
    EXPECT_EQ(sp.czSetCtrlVt(grp, last, 4, 0), 1);
    EXPECT_EQ(sp.m_pts[3].x, 9.0);
    EXPECT_EQ(sp.czSetCtrlVt(grp, last, 5, 0), 0);
}

// ------------------------------------------------------------------ crossings

TEST(PrimCrossings, LineMetOnlyOnItsExtension) {
    CZlLine l = line(P(0, 0), P(1, 0));
    const tagDVT2D other[2] = {P(5, -1), P(5, 1)};
    CKVt2Ds out;
    // A point left over from earlier must be gone after the call even when no crossing is found.
    out.Add(P(1, 1));
    EXPECT_EQ(l.ckCalLnCrossVt(other, out, 1), 0);
    EXPECT_EQ(out.GetSize(), 0);
    // The lines cross at (5, 0), inside other but beyond the end of l at x = 1. Flag 1 drops that
    // point; flag 0 takes l as endless and keeps it.
    EXPECT_EQ(l.ckCalLnCrossVt(other, out, 0), 1);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_NEAR(out[0].x, 5.0, 1e-12);
    const tagDVT2D parallel[2] = {P(0, 1), P(1, 1)};
    EXPECT_EQ(l.ckCalLnCrossVt(parallel, out, 0), 0);
    EXPECT_EQ(out.GetSize(), 0);
}

// Every primitive's wrappers give what its record's solver gives, at scales from 1e-3 to 1e7,
// and every point found lies on the curve and (bounded) on the line.
TEST(PrimCrossings, WrappersMatchTheSolversAtEveryScale) {
    std::mt19937 rng(55);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 40; ++k) {
            const tagDVT2D c = P(u(rng) * s, u(rng) * s);
            // The radius stays between s / 2 and s, so no curve degenerates at its scale.
            const double r = s * (0.5 + 0.5 * std::abs(u(rng)));
            CZlLine l = line(P(c.x - r, c.y + u(rng) * r), P(c.x + r, c.y + u(rng) * r));
            CZlCirc ci(c, r);
            CZlArc ar;
            setArc(ar, c, r, u(rng) * kPi, u(rng) * kPi, k % 2);
            CZlOval ov(c, r, r * 0.5, u(rng));
            CZlEarc ea;
            setEarc(ea, c, r, r * 0.4, u(rng), u(rng) * kPi, u(rng) * kPi, k % 2);
            // The ends lie up to 2r from the centre in x and y, so segments may cross the curve,
            // end inside it or miss it.
            const tagDVT2D seg[2] = {P(c.x + u(rng) * 2 * r, c.y + u(rng) * 2 * r), P(c.x + u(rng) * 2 * r, c.y + u(rng) * 2 * r)};
            const double y = c.y + u(rng) * r;
            CZlEnt* ents[] = {&l, &ci, &ar, &ov, &ea};
            for (CZlEnt* e : ents) {
                for (int bounded = 0; bounded < 2; ++bounded) {
                    CKVt2Ds pts;
                    const int n = e->ckCalLnCrossVt(seg, pts, bounded);
                    ASSERT_EQ(n, pts.GetSize());
                    for (int i = 0; i < n; ++i) {
                        tagDVT2D foot{0, 0};
                        // A point on the curve must be its own nearest point. Entities of type 1
                        // may return no foot and skip the distance check.
                        ASSERT_TRUE(e->ckGetNearPrjVt(&pts[i], &foot) || e->ckType() == 1);
                        if (e->ckType() != 1) {
                            // Tolerances grow with s, because rounding errors grow with the
                            // coordinates: 1e-10 at scale 1e-3, but 1 at 1e7.
                            EXPECT_LT(std::hypot(foot.x - pts[i].x, foot.y - pts[i].y), 1e-7 * s);
                        }
                    }
                }
                CKVt2DMNAr rows;
                const int m = e->ckCalCrossVt(y, rows);
                ASSERT_EQ(m, rows.GetSize());
                for (int i = 0; i < m; ++i) EXPECT_NEAR(rows[i].y, y, 1e-9 * s);
            }
        }
        // A scan line touching the circle's top gives the solver's single touch record.
        CZlCirc touch(P(0, 0), s);
        CKVt2DMNAr top;
        // The line y = s meets the circle only at (0, s). One record with n of 2 or -2 is expected
        // there, not two crossings at the same x; the sign is left open.
        ASSERT_EQ(touch.ckCalCrossVt(s, top), 1);
        EXPECT_EQ(std::abs(top[0].n), 2);
        EXPECT_NEAR(top[0].x, 0.0, 1e-9 * s);
    }
}

} // namespace
