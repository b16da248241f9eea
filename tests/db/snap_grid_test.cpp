// Grid snap, current point and snap rounding.

#include "select_support.h"

#include "db/core/env.h"
#include "db/select/nav_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

// These tests check grid snapping against hand-worked points and brute-force searches, then the
// current-point mode and decimal snap rounding. Settings are written straight into the fixture's
// environment and stay there until overwritten, so a test calls normal() or isome() before it
// snaps through grid(). The last two tests bypass grid(): one goes through ckSnapNavPoint, the
// other queries the environment's rounding directly.
class SnapGrid : public seltest::SelDb {
protected:
    CZlEnv& env() { return *base.ckGetCZlEnv(); }
    void normal(double px, double py, double ox, double oy) {
        env().kSetGridType(0);
        env().m_dGridX = px;
        env().m_dGridY = py;
        env().m_dGridOrgX = ox;
        env().m_dGridOrgY = oy;
    }
    // Clears the origin because normal() may have left an offset from earlier in the same test,
    // and the isometric checks measure cells from zero.
    void isome(double angle, double pitch) {
        env().kSetGridType(1);
        env().m_dIGridAngle = angle;
        env().m_dIGridPitch = pitch;
        env().m_dGridOrgX = 0.0;
        env().m_dGridOrgY = 0.0;
    }
    tagDVT2D grid(tagDVT2D p) {
        // Seeded with a value that differs from the expected results, so an output left unwritten
        // shows up in the caller's comparison.
        tagDVT2D out{-1.0, -1.0};
        EXPECT_EQ(grp()->_ckSnapPointGrid(&p, &out), 1);
        return out;
    }
};

TEST_F(SnapGrid, NormalGridRoundsHalfAwayFromZero) {
    struct Case {
        double pitchX, pitchY, orgX, orgY;
        tagDVT2D p, want;
    };
    // First row: (3.5 - 1) / 5 = 0.5 rounds to 1 cell, giving 6; (-1.5 - 1) / 5 = -0.5 rounds to
    // -1, giving -4.
    const Case cases[] = {
        {5, 5, 1, 1, {3.5, -1.5}, {6, -4}},        // both halves away from zero
        {5, 5, 1, 1, {3.4, -1.4}, {1, 1}},         // below the half
        {5, 5, 1, 1, {-1.5, 3.5}, {-4, 6}},
        {2, 4, 0, 0, {-3.0, -6.0}, {-4, -8}},      // exact halves below zero
        {0.5, 0.5, 0, 0, {1e7 + 0.26, -1e7 - 0.24}, {1e7 + 0.5, -1e7}},
        // Cell counts beyond a 32-bit integer.
        {1e-3, 1e-3, 0, 0, {1e7 + 0.0004, -1e7 - 0.0006}, {1e7, -1e7 - 0.001}},
        {1e-4, 1e-4, 0, 0, {4.4e6, -3.3e6}, {4.4e6, -3.3e6}},
    };
    for (const Case& c : cases) {
        normal(c.pitchX, c.pitchY, c.orgX, c.orgY);
        const tagDVT2D r = grid(c.p);
        // Relative to the x value for both axes: near 1e7 it is 1e-5, still far below the 1e-3
        // pitch of that row.
        const double tol = 1e-12 * std::max(1.0, std::fabs(c.want.x));
        EXPECT_NEAR(r.x, c.want.x, tol) << c.p.x << " pitch " << c.pitchX;
        EXPECT_NEAR(r.y, c.want.y, tol) << c.p.y << " pitch " << c.pitchY;
    }
}

TEST_F(SnapGrid, ZeroOrBrokenPitchLeavesThatAxisAlone) {
    const double bad[] = {0.0, -0.0, 1e-300, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double b : bad) {
        normal(b, 5.0, 0.0, 0.0);
        // The y axis keeps a valid pitch: 7.6 / 5 = 1.52 rounds to 2 cells, so 10 proves one bad
        // axis does not stop the other.
        const tagDVT2D r = grid({3.3, 7.6});
        EXPECT_DOUBLE_EQ(r.x, 3.3) << b;
        EXPECT_DOUBLE_EQ(r.y, 10.0) << b;
    }
    // Here x stays at 3.3 as well, although its own cell size is 10: the isometric axes depend on
    // each other through the parity rule.
    isome(0.0, 10.0); // the vertical cell size is zero
    const tagDVT2D r = grid({3.3, 7.6});
    EXPECT_DOUBLE_EQ(r.x, 3.3);
    EXPECT_DOUBLE_EQ(r.y, 7.6);
}

TEST_F(SnapGrid, IsometricTieTakesFirstCandidate) {
    isome(std::numbers::pi / 6, 10.0);
    // The steps are about 8.66 across and 5 up, so the neighbours below and above tie at distance
    // 5.
    const double cx = std::cos(std::numbers::pi / 6) * 10.0, cy = 5.0;
    // (cx, 0) is a cell centre (i + j odd): below and above are nearer than left and right,
    // and below comes first.
    const tagDVT2D r = grid({cx, 0.0});
    EXPECT_NEAR(r.x, cx, 1e-12);
    EXPECT_NEAR(r.y, -cy, 1e-12);
    // A lattice point stays.
    const tagDVT2D q = grid({2 * cx, 2 * cy});
    EXPECT_NEAR(q.x, 2 * cx, 1e-12);
    EXPECT_NEAR(q.y, 2 * cy, 1e-12);
}

// Random cursors at several scales: the result is a lattice point and no lattice point
// around the cursor is nearer.
TEST_F(SnapGrid, RandomCursorsLandOnNearestLatticePoint) {
    // The fixed seed repeats the same cursors on each run, so a failure can be reproduced.
    std::mt19937 rng(19);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(-scale, scale);
        // Small scales span about 27 cells either side of zero; at 1e7 the fixed 7.5 gives over a
        // million, which tests precision far from the origin.
        const double pitch = scale > 1e5 ? 7.5 : scale * 0.037;
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D p{u(rng), u(rng)};
            normal(pitch, pitch * 1.5, pitch * 0.3, -pitch * 0.2);
            const tagDVT2D r = grid(p);
            // Undoes the origin shift and the pitch, so a lattice point must give whole numbers.
            const double i = (r.x - pitch * 0.3) / pitch, j = (r.y + pitch * 0.2) / (pitch * 1.5);
            EXPECT_NEAR(i, std::round(i), 1e-6);
            EXPECT_NEAR(j, std::round(j), 1e-6);
            // The axes snap independently, so half a pitch on each is enough to prove the nearest
            // point; y has 1.5 times the pitch, hence 0.75.
            EXPECT_LE(std::fabs(r.x - p.x), pitch * 0.5 * (1 + 1e-9));
            EXPECT_LE(std::fabs(r.y - p.y), pitch * 0.75 * (1 + 1e-9));

            isome(0.5, pitch);
            const double cx = std::fabs(std::cos(0.5) * pitch), cy = std::fabs(std::sin(0.5) * pitch);
            const tagDVT2D s = grid(p);
            const double si = std::round(s.x / cx), sj = std::round(s.y / cy);
            EXPECT_NEAR(s.x / cx, si, 1e-6);
            EXPECT_NEAR(s.y / cy, sj, 1e-6);
            // Only cells whose indices add up to an even number are lattice points; odd ones are
            // cell centres.
            EXPECT_EQ(std::fmod(std::fabs(si + sj), 2.0), 0.0);
            const double got = std::hypot(s.x - p.x, s.y - p.y);
            const double bi = std::round(p.x / cx), bj = std::round(p.y / cy);
            // If the cursor's rounded cell is odd, its even neighbours are one step away, so two
            // steps each way leave a margin.
            for (int di = -2; di <= 2; ++di)
                for (int dj = -2; dj <= 2; ++dj) {
                    if (std::fmod(std::fabs(bi + di + bj + dj), 2.0) != 0.0) continue;
                    const double d = std::hypot((bi + di) * cx - p.x, (bj + dj) * cy - p.y);
                    // The absolute term keeps the bound usable when the cursor almost sits on a
                    // lattice point and d is near zero.
                    EXPECT_LE(got, d * (1 + 1e-9) + 1e-9 * scale);
                }
        }
    }
}

TEST_F(SnapGrid, CurrentPointAndModesThreeAndNine) {
    base.ckSetCurrentVt({12.5, -7.0});
    normal(5, 5, 1, 1);
    _CZdSnap r;
    const tagDVT2D p{3.5, -1.5};
    tagDVT2D out{};
    // Mode 9 ignores the cursor and yields the current point; the return value repeats the mode.
    EXPECT_EQ(grp()->ckSnapNavPoint(9, &p, &out, r, 0), 9);
    EXPECT_DOUBLE_EQ(out.x, 12.5);
    EXPECT_DOUBLE_EQ(out.y, -7.0);
    // Same cursor and grid as the first row of the rounding table, so the result must again be (6,
    // -4).
    EXPECT_EQ(grp()->ckSnapNavPoint(3, &p, &out, r, 0), 3);
    EXPECT_DOUBLE_EQ(out.x, 6.0);
    EXPECT_DOUBLE_EQ(out.y, -4.0);
}

TEST_F(SnapGrid, RoundingDigits) {
    struct Case {
        int digits;
        double in, want;
    };
    // Negative digits round left of the decimal point: with -1, 14.9 goes to 10 and 15 to 20. The
    // 0.125 rows are true ties, since that value is exact in binary.
    const Case cases[] = {
        {2, 0.125, 0.13}, {2, -0.125, -0.13}, {2, 1.006, 1.01}, {2, 0.004, 0.0},
        {-1, 14.9, 10.0}, {-1, 15.0, 20.0},   {-1, -15.0, -20.0}, {0, 2.5, 3.0},
        {0, -2.5, -3.0},  {2, 1e7 + 0.006, 1e7 + 0.01}, {0, -1e7 - 0.5, -1e7 - 1.0},
    };
    for (const Case& c : cases) {
        env().m_dwSnapSw = 1;
        env().m_iSnapDigits = c.digits;
        // Called after the switch and digits are set and before any rounding query; keep that
        // order when adding cases.
        env().ckOnNewEnv();
        EXPECT_NEAR(env()._ckSnapRound(c.in), c.want, 1e-9 * std::max(1.0, std::fabs(c.want)))
            << c.digits << " " << c.in;
    }
    env().m_dwSnapSw = 0;
    env().ckOnNewEnv();
    // With rounding off a difference of 1e-7 counts; with three digits both values become 1.000
    // and compare equal.
    EXPECT_EQ(env()._ckIsSnapRoundEqu(1.0, 1.0000001), 0);
    env().m_dwSnapSw = 1;
    env().m_iSnapDigits = 3;
    env().ckOnNewEnv();
    EXPECT_EQ(env()._ckIsSnapRoundEqu(1.0, 1.0000001), 1);
}

} // namespace
