// Transforms: activity thresholds, mirror bits, order of the parts and inversion.

#include "db/geom/reg2d.h"
#include "db/geom/trans.h"
#include "db/geom/trans_packet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {
constexpr double pi = std::numbers::pi;

// The tolerance is absolute and applies to each coordinate, so tests with large coordinates must
// pass a wider one.
void expectPt(const tagDVT2D& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}
} // namespace

TEST(Trans, IdentityAndTinyPartsAreInactive) {
    CKTrans t;
    EXPECT_EQ(t.m_wKinds, 0);
    EXPECT_EQ(t.ckIsTransNon(), 1);
    EXPECT_EQ(t.m_vtRot.x, 1);
    EXPECT_EQ(t.m_dScale, 1);

    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*init)(CKTrans&);
        // The cases bracket the thresholds: 5e-7 of movement is ignored, 2e-6 is not. The half
        // turn has sine 0, so activity cannot be decided from the sine alone; the cosine of -1
        // makes it count.
        int active;
    } cases[] = {
        {"rotation sin 1e-7", [](CKTrans& t) { t.ckInitAsRotate({0, 0}, 1e-7, 0.999999999); }, 0},
        {"rotation sin 2e-6", [](CKTrans& t) { t.ckInitAsRotate({0, 0}, 2e-6, 0.999999999); }, 1},
        {"half turn", [](CKTrans& t) { t.ckInitAsRotate({0, 0}, 0, -1); }, 1},
        {"scale 1 + 1e-7", [](CKTrans& t) { t.ckInitAsScale({0, 0}, 1 + 1e-7); }, 0},
        {"scale 1 + 2e-6", [](CKTrans& t) { t.ckInitAsScale({0, 0}, 1 + 2e-6); }, 1},
        {"move 5e-7", [](CKTrans& t) { t.ckInitAsMove(5e-7, 0); }, 0},
        {"move 2e-6", [](CKTrans& t) { t.ckInitAsMove(0, 2e-6); }, 1},
    };
    for (const Case& c : cases) {
        CKTrans t;
        c.init(t);
        // m_wKinds records the part that was asked for, even when it is too small to act.
        // m_wActive, checked in the tests below, holds only parts with an effect.
        EXPECT_NE(t.m_wKinds, 0) << c.what;
        EXPECT_EQ(t.ckIsTransNon(), c.active ? 0 : 1) << c.what;
    }
}

TEST(Trans, MirrorBits) {
    CKTrans t;
    // The axis is given as a point, then sine and cosine of its angle, in that order. With (1, 0)
    // it stands upright, and x = 5 goes to 2 * 2 - 5 = -1.
    t.ckInitAsMirror(tagDVT2D{2, 0}, 1.0, 0.0); // vertical line through x = 2
    // 40 is 8 + 32: 8 marks a mirror and 32 the upright axis. The level axis below has 16 instead,
    // giving 24, and both together give 8 + 16 + 32 = 56.
    EXPECT_EQ(t.m_wActive, 40);
    tagDVT2D p{5, 7};
    t.ckTransVt(p);
    expectPt(p, -1, 7);
    t.ckInitAsMirror(tagDVT2D{0, 1}, 0.0, 1.0); // horizontal line through y = 1
    EXPECT_EQ(t.m_wActive, 24);
    p = {5, 7};
    t.ckTransVt(p);
    expectPt(p, 5, -5);
    // Sine and cosine cannot both be 1, so this pair acts as a request for both axes. Two mirrors
    // keep the orientation, which is why ckIsOddMirror gives 0.
    t.ckInitAsMirror(tagDVT2D{1, 1}, 1, 1); // both axes: a half turn
    EXPECT_EQ(t.m_wActive, 56);
    EXPECT_EQ(t.ckIsOddMirror(), 0);
    p = {3, 4};
    t.ckTransVt(p);
    expectPt(p, -1, -2);
    // A slanted axis: the line y = x through the origin swaps the coordinates.
    t.ckInitAsMirror(tagDVT2D{0, 0}, std::sin(pi / 4), std::cos(pi / 4));
    // A slanted axis sets the mirror bit alone, without 16 or 32.
    EXPECT_EQ(t.m_wActive, 8);
    EXPECT_EQ(t.ckIsOddMirror(), 1);
    p = {3, 1};
    t.ckTransVt(p);
    expectPt(p, 1, 3);
}

TEST(Trans, InitAsWords) {
    CKTrans t;
    struct Case {
        int mirrorY, mirrorX;
        // The three plain parts give 7. A mirror in y adds 24, one in x adds 40, and both add 56,
        // the same values as in the test above.
        WORD kinds;
    } cases[] = {{0, 0, 7}, {1, 0, 31}, {0, 1, 47}, {1, 1, 63}};
    for (const Case& c : cases) {
        t.ckInitAs({0, 0}, {10, 0}, 1, 0, 2, c.mirrorY, c.mirrorX);
        EXPECT_EQ(t.m_wKinds, c.kinds);
        EXPECT_EQ(t.m_wActive, c.kinds);
    }
    t.ckInitAs({0, 0}, {1e-9, 0}, 0, 1, 1, 0, 0); // every part void
    EXPECT_EQ(t.m_wKinds, 7);
    EXPECT_EQ(t.m_wActive, 0);
    // A mirror request makes the transform that mirror only.
    CKTrans m;
    // The scale of 3 and the move are dropped, so m_dScale stays at 1.
    m.ckInitAs(CKTrans::MIRROR | CKTrans::MOVE, {0, 0}, {5, 5}, {1, 0}, {0, 1}, 3);
    EXPECT_EQ(m.m_wKinds, CKTrans::MIRROR);
    EXPECT_EQ(m.m_wActive, CKTrans::MIRROR | CKTrans::MIRROR_X);
    EXPECT_EQ(m.m_dScale, 1);
}

TEST(Trans, PartsApplyInOrderMirrorScaleRotateMove) {
    CKTrans t;
    t.ckInitAs({1, 0}, {10, 20}, 1, 0, 2, 1, 0); // mirror in y, scale 2, quarter turn, move
    tagDVT2D p{2, 1};
    t.ckTransVt(p);
    // mirror about y = 0: (2, -1); scale about (1, 0): (3, -2); quarter turn about (1, 0): (3, 2); move.
    expectPt(p, 13, 22);
    tagDVT2D d{1, 0};
    t.ckTransDir(d); // mirror then rotate, no scaling
    // The mirror in y leaves (1, 0) alone and the quarter turn makes it (0, 1). A scaled result
    // would have had length 2.
    expectPt(d, 0, 1);
    // The corners change roles on the way, so the extent has to be rebuilt from the transformed
    // points. Mirror and scale give x 1..3 and y -2..0, the turn x 1..3 and y 0..2, and the move x
    // 11..13 and y 20..22.
    CKDReg2D r(1, 0, 2, 1);
    t.ckTransReg(r);
    EXPECT_NEAR(r.vmin.x, 11, 1e-12);
    EXPECT_NEAR(r.vmax.x, 13, 1e-12);
    EXPECT_NEAR(r.vmin.y, 20, 1e-12);
    EXPECT_NEAR(r.vmax.y, 22, 1e-12);
    EXPECT_EQ(t.ckTransLen(2.5), 5.0);
    // Masking the move also sets the stored vector to zero; it does not only clear a bit.
    t.ckMaskMove();
    EXPECT_EQ(t.ckIsThereMove(), 0);
    EXPECT_EQ(t.m_vtMove.x, 0);
}

TEST(Trans, AnglesStayInRange) {
    CKTrans none;
    EXPECT_EQ(none.ckTransAngle(0), 0.0);
    // -0.0 equals 0.0, so the comparison above cannot see a negative zero. The sign needs its own
    // check.
    EXPECT_FALSE(std::signbit(none.ckTransAngle(0)));
    CKTrans rot;
    rot.ckInitAsRotate({0, 0}, -1, 0); // minus a quarter turn
    // 0 - pi / 2 is negative, so a full turn is added and the result is 1.5 * pi.
    EXPECT_NEAR(rot.ckTransAngle(0), 1.5 * pi, 1e-12);
    CKTrans mir;
    mir.ckInitAsMirror(tagDVT2D{0, 0}, 0.0, 1.0); // sine and cosine: the horizontal axis
    EXPECT_NEAR(mir.ckTransAngle(pi / 4), 1.75 * pi, 1e-12);
}

TEST(Trans, MirroredTransformIsNotInverted) {
    CKTrans t;
    t.ckInitAs({0, 0}, {1, 1}, 0.5, std::sqrt(0.75), 3, 1, 0);
    const CKTrans before = t;
    // With a mirror part the call changes neither scale, move nor rotation, so t still maps
    // forward and must not be used as an inverse.
    t.ckReverseTrans();
    EXPECT_EQ(t.m_dScale, before.m_dScale);
    EXPECT_EQ(t.m_vtMove.x, before.m_vtMove.x);
    EXPECT_EQ(t.m_vtRot.y, before.m_vtRot.y);
}

TEST(Trans, ReverseUndoesRandomTransforms) {
    // The fixed seed makes the engine give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-1e4, 1e4);
    std::uniform_real_distribution<double> angle(-pi, pi);
    // The range stays away from 0, since the inverse needs 1 / scale.
    std::uniform_real_distribution<double> scale(0.01, 100);
    for (int round = 0; round < 200; ++round) {
        const double a = angle(rng);
        CKTrans t;
        t.ckInitAs({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, std::sin(a), std::cos(a), scale(rng), 0, 0);
        CKTrans back;
        t.ckGetReverseTrans(back);
        for (int i = 0; i < 10; ++i) {
            const tagDVT2D p0{coord(rng), coord(rng)};
            tagDVT2D p = p0;
            t.ckTransVt(p);
            back.ckTransVt(p);
            // Rounding error grows with the size of the coordinates and with the scale or its
            // inverse, so the tolerance follows both. At scale 0.01 the last factor is 0.01 + 100
            // = 100.01.
            const double tol = 1e-9 * (1 + std::fabs(p0.x) + std::fabs(p0.y) + std::fabs(t.m_vtMove.x) +
                                       std::fabs(t.m_vtMove.y) + std::fabs(t.m_vtBase.x) + std::fabs(t.m_vtBase.y)) *
                               (t.m_dScale + 1 / t.m_dScale);
            EXPECT_NEAR(p.x, p0.x, tol);
            EXPECT_NEAR(p.y, p0.y, tol);
        }
    }
}

TEST(Trans, TextBoxKeepsItsShape) {
    const tagDVT2D base{0, 0};
    const tagDVT2D box[4] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    CKTrans t;
    t.ckInitAs({0, 0}, {10, 0}, 1, 0, 5, 0, 0); // scaling does not touch the box
    tagDVT2D ob;
    tagDVT2D oc[4];
    t.ckTransTxBox(base, box, ob, oc, 0);
    expectPt(ob, 10, 0);
    // The corner (4, 0) turns to (0, 4) and moves to (10, 4). Had the scale of 5 been applied, y
    // would be 20.
    expectPt(oc[1], 10, 4);
    expectPt(oc[2], 8, 4);
    // A half turn with upright set flips the box over its baseline instead of reading backwards.
    CKTrans h;
    h.ckInitAsRotate({0, 0}, 0, -1);
    h.ckTransTxBox(base, box, ob, oc, 1);
    expectPt(oc[0], 0, 0);
    expectPt(oc[1], -4, 0);
    // The plain half turn would put the corner (4, 2) at (-4, -2). The upright flag, the last
    // argument, brings y back to 2.
    expectPt(oc[2], -4, 2);
    expectPt(oc[3], 0, 2);
}

TEST(TransPacket, StartsEmpty) {
    CKTransPacket p;
    EXPECT_EQ(p.ckIsTransNon(), 1);
    EXPECT_EQ(p.m_pWorkBase, nullptr);
    EXPECT_EQ(p.ckUpdateTransDb(nullptr, nullptr, nullptr, 0), 0);
}
