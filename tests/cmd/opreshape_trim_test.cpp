// Trim to crossing (1306): two picked lines move their ends on the picked side to the crossing
// of their carriers in one undo step; parallel lines change nothing. The end rule itself is
// checked on random lines from 1e-3 to 1e7.

#include "opreshape_support.h"

#include "cmd/ops/edit/op_trim_cross.h"

#include <random>

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;
using reshapetest::lineIs;

TEST_F(ReshapeTest, TrimToCrossingMovesBothPickedEndsInOneStep) {
    struct Case {
        const char* what;
        tagDVT2D a0, a1, pickA, b0, b1, pickB;
        tagDVT2D wantA0, wantA1, wantB0, wantB1;
    } cases[] = {
        // Both short of the crossing: each grows from its nearer end.
        {"meet beyond both ends", {0, 0}, {4, 0}, {2, 0}, {6, 2}, {6, 8}, {6, 5}, {0, 0}, {6, 0}, {6, 0}, {6, 8}},
        // Both pass through it: each loses the part on the picked side.
        {"cross, picked right and up", {0, 0}, {10, 0}, {8, 0}, {5, -5}, {5, 5}, {5, 3}, {0, 0}, {5, 0}, {5, -5}, {5, 0}},
        {"cross, picked left and down", {0, 0}, {10, 0}, {1, 0}, {5, -5}, {5, 5}, {5, -4}, {5, 0}, {10, 0}, {5, 0}, {5, 5}},
        // One through it, one short of it.
        {"one through, one short", {0, 0}, {10, 0}, {2, 0}, {7, 3}, {7, 9}, {7, 6}, {7, 0}, {10, 0}, {7, 0}, {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing();
        const int a = addLine(c.a0, c.a1), b = addLine(c.b0, c.b1);
        auto* op = startRow<CKOpTrimCross>(ID_MODIFY_TRIMCROSS);
        ASSERT_NE(op, nullptr);
        const int steps = undoSteps();
        clickAt(c.pickA);
        EXPECT_EQ(op->ckGetPoint(), 1);
        clickAt(c.pickB);
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_TRUE(lineIs(entity(a), c.wantA0, c.wantA1));
        EXPECT_TRUE(lineIs(entity(b), c.wantB0, c.wantB1));
        // One undo takes back both.
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_TRUE(lineIs(entity(a), c.a0, c.a1));
        EXPECT_TRUE(lineIs(entity(b), c.b0, c.b1));
        redo();
        EXPECT_TRUE(lineIs(entity(a), c.wantA0, c.wantA1));
        EXPECT_TRUE(lineIs(entity(b), c.wantB0, c.wantB1));
    }
}

TEST_F(ReshapeTest, TrimToCrossingOfParallelLinesDoesNothing) {
    const int a = addLine({0, 0}, {4, 0}), b = addLine({0, 2}, {4, 2});
    auto* op = startRow<CKOpTrimCross>(ID_MODIFY_TRIMCROSS);
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    clickAt({2, 0});
    clickAt({2, 2});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(lineIs(entity(a), {0, 0}, {4, 0}));
    EXPECT_TRUE(lineIs(entity(b), {0, 2}, {4, 2}));
    // A click beside every line takes nothing.
    clickAt({8, 8});
    EXPECT_EQ(op->ckGetPoint(), 1);
}

// On a random line at every scale: with the crossing inside the line the end on the picked side
// moves; with it beyond an end (or at one) the nearer end moves.
TEST(TrimCrossRule, PickedSideOrNearerEndAtEveryScale) {
    std::mt19937 rng(138);
    std::uniform_real_distribution<double> u(-1.0, 1.0), t01(0.05, 0.95);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D p0{u(rng) * scale, u(rng) * scale};
            const tagDVT2D d{u(rng) * scale, u(rng) * scale};
            if (std::hypot(d.x, d.y) < 0.05 * scale) continue;
            const tagDVT2D p1{p0.x + d.x, p0.y + d.y};
            const auto at = [&](double t) { return tagDVT2D{p0.x + t * d.x, p0.y + t * d.y}; };
            const double tx = t01(rng);
            SCOPED_TRACE(testing::Message() << "scale " << scale << " case " << k);
            // Inside: the pick's side decides.
            EXPECT_EQ(CKOpTrimCross::ckEndToMove(p0, p1, at(tx + (1 - tx) * 0.5), at(tx)), 1);
            EXPECT_EQ(CKOpTrimCross::ckEndToMove(p0, p1, at(tx * 0.5), at(tx)), 0);
            // Beyond an end, or at it: the nearer end, wherever the pick is.
            EXPECT_EQ(CKOpTrimCross::ckEndToMove(p0, p1, at(t01(rng)), at(1.0 + tx)), 1);
            EXPECT_EQ(CKOpTrimCross::ckEndToMove(p0, p1, at(t01(rng)), at(-tx)), 0);
            EXPECT_EQ(CKOpTrimCross::ckEndToMove(p0, p1, at(0.5), at(1.0)), 1);
        }
    }
}

} // namespace
