// The end-point commands (1302, 1304, 1305): moving a knot; stretching by a signed length
// (refused when the entity would lose its length or turn round); stretching to an entity with
// two crossings and a held boundary; the two rules of a line stretched to a line. The stretch
// by a length is checked on random lines and arcs from 1e-3 to 1e7.

#include "opreshape_support.h"

#include "cmd/ops/edit/op_term_point.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/geom/mvar.h"

#include <random>

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;
using reshapetest::lineIs;
using reshapetest::near;

class TermTest : public ReshapeTest {
protected:
    CKOpTermPoint* startStretchBy(const char* length) {
        auto* op = startRow<CKOpTermPoint>(ID_MODIFY_PTSET);
        if (!op) return nullptr;
        EXPECT_EQ(op->m_nMode, 2);
        EXPECT_TRUE(typeBar(169, QString::fromLatin1(length)));
        return op;
    }
};

TEST_F(TermTest, LineStretchedByALengthOrRefused) {
    struct Case {
        const char* length;
        bool changes;
        tagDVT2D end;
    } cases[] = {{"5", true, {15, 0}}, {"-5", true, {5, 0}}, {"-9.999", true, {0.001, 0}},
                 {"-10", false, {10, 0}}, {"-15", false, {10, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        clearDrawing();
        const int line = addLine({0, 0}, {10, 0});
        auto* op = startStretchBy(c.length);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_bLength, 1);
        const int steps = undoSteps();
        clickAt({9, 0});
        EXPECT_TRUE(lineIs(entity(line), {0, 0}, c.end));
        EXPECT_EQ(undoSteps(), steps + (c.changes ? 1 : 0));
        if (!c.changes) continue;
        undo();
        EXPECT_TRUE(lineIs(entity(line), {0, 0}, {10, 0}));
    }
}

TEST_F(TermTest, ArcStretchedByALengthTurnsItsEndAboutTheCentre) {
    for (double length : {1.0, -1.0}) {
        SCOPED_TRACE(length);
        clearDrawing();
        // Radius 2 about (5, 5), counter-clockwise from 0 to 90 degrees.
        const int arc = addArc({5, 5}, 2.0, 0.0, 90.0, 1);
        auto* op = startStretchBy(length > 0 ? "1" : "-1");
        ASSERT_NE(op, nullptr);
        clickAt({5.2, 7});
        CZlArc* a = arcAt(arc);
        ASSERT_NE(a, nullptr);
        const double t = kPi / 2 + length / 2.0;
        EXPECT_TRUE(near(a->ve(), {5 + 2 * std::cos(t), 5 + 2 * std::sin(t)}));
        EXPECT_TRUE(near(a->vs(), {7, 5}));
        EXPECT_NEAR(a->ckCalLength(), kPi + length, 1e-9);
    }
}

TEST_F(TermTest, StretchToAnEntityTakesTheCrossingNearestTheClickAndKeepsTheBoundary) {
    // A circle of radius 3 about (5, 5) and a line short of it on its centre line.
    addCircle({5, 5}, 3.0);
    const int line = addLine({-5, 5}, {0, 5});
    const int other = addLine({-5, 4}, {0, 4});
    auto* op = startRow<CKOpTermPoint>(ID_MODIFY_PTENT);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nMode, 3);
    clickAt({5, 8});
    ASSERT_EQ(op->ckGetPoint(), 1);
    ASSERT_NE(op->m_pBound, nullptr);
    // Undo waits until this command changed something.
    EXPECT_FALSE(op->ckIsUndoEnabled());
    const int steps = undoSteps();
    clickAt({-0.3, 5});
    EXPECT_EQ(op->ckGetPoint(), 2);
    moveTo({8.5, 5.5});
    clickAt({8.5, 5.5});
    EXPECT_TRUE(lineIs(entity(line), {-5, 5}, {8, 5}));
    keepViewPng("reshape_stretch_to_circle.png");
    EXPECT_EQ(undoSteps(), steps + 1);
    // The boundary stays for the next line, which reaches its nearer crossing likewise.
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_NE(op->m_pBound, nullptr);
    EXPECT_TRUE(op->ckIsUndoEnabled());
    clickAt({-0.3, 4});
    clickAt({2, 4.2});
    const double x = 5 - std::sqrt(9.0 - 1.0);
    EXPECT_TRUE(lineIs(entity(other), {-5, 4}, {x, 4}));
    undo();
    EXPECT_TRUE(lineIs(entity(other), {-5, 4}, {0, 4}));
}

TEST_F(TermTest, LineToLineRuleFollowsTheSetting) {
    // Boundary x = 8; the line is picked at 6, nearer its end at 10 but on the other side of
    // the crossing: rule 0 moves the end on the picked side, rule 1 the nearer end.
    struct Case {
        int rule;
        tagDVT2D a, b;
    } cases[] = {{0, {8, 0}, {10, 0}}, {1, {0, 0}, {8, 0}}};
    const int kept = _CKMVar::sm_nChxPointEnt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        clearDrawing();
        addLine({8, -5}, {8, 5});
        const int line = addLine({0, 0}, {10, 0});
        _CKMVar::sm_nChxPointEnt = c.rule;
        auto* op = startRow<CKOpTermPoint>(ID_MODIFY_PTENT);
        _CKMVar::sm_nChxPointEnt = kept;
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nChxPointEnt, c.rule);
        clickAt({8, 4});
        clickAt({6, 0});
        EXPECT_TRUE(lineIs(entity(line), c.a, c.b));
    }
}

TEST_F(TermTest, LineSwitchStretchesEveryCrossedLineInOneStep) {
    // Two lines ending short of x = 8; the target point (8, 0) and a segment across both near
    // their right ends: each end moves to the target's projection on its line.
    const int a = addLine({0, 1}, {5, 1});
    const int b = addLine({0, 3}, {6, 3});
    auto* op = startRow<CKOpTermPoint>(ID_MODIFY_PTSET);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(101, 0.0, 0);
    ASSERT_EQ(op->m_bLine, 1);
    clickAt({8, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    const int steps = undoSteps();
    clickAt({4, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetStepMessageID(), 10905u);
    clickAt({4.5, 4});
    EXPECT_TRUE(lineIs(entity(a), {0, 1}, {8, 1}));
    EXPECT_TRUE(lineIs(entity(b), {0, 3}, {8, 3}));
    // The target stays for the next segment.
    EXPECT_EQ(op->ckGetPoint(), 1);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(lineIs(entity(a), {0, 1}, {5, 1}));
    EXPECT_TRUE(lineIs(entity(b), {0, 3}, {6, 3}));
}

TEST_F(TermTest, MovePointTakesTheKnotToTheNextClick) {
    const int line = addLine({0, 0}, {10, 0});
    auto* op = startRow<CKOpTermPoint>(ID_MODIFY_TMPOINT);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nMode, 1);
    clickAt({10, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_FALSE(op->ckIsUndoEnabled());
    clickAt({12, 3});
    EXPECT_TRUE(lineIs(entity(line), {0, 0}, {12, 3}));
    EXPECT_EQ(op->ckGetPoint(), 0);
}

// Random lines and arcs at every scale: the stretched entity has its old length plus the
// length; a stretch that would take all of it (or, for an arc, a full turn) is refused.
TEST(TermStretchRule, LengthAddsOrIsRefusedAtEveryScale) {
    std::mt19937 rng(1304);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.05, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 200; ++k) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " case " << k);
            const tagDVT2D p0{u(rng) * scale, u(rng) * scale};
            const double ang = u(rng) * kPi, len = f(rng) * scale;
            CZlLine line(_CZlEntAttr(), p0, {p0.x + len * std::cos(ang), p0.y + len * std::sin(ang)});
            const double by = u(rng) * 2.0 * len;
            const int end = k % 2;
            tagDVT2D to{0, 0};
            const int ok = CKOpTermPoint::ckStretchEnd(&line, end, by, &to);
            if (std::fabs(len + by) > 1e-6 * len) {
                EXPECT_EQ(ok, len + by > 0 ? 1 : 0);
            }
            if (ok) {
                const tagDVT2D fixed = line.vt[end ? 0 : 1];
                EXPECT_NEAR(std::hypot(to.x - fixed.x, to.y - fixed.y), len + by, 1e-9 * scale);
            }
            EXPECT_EQ(CKOpTermPoint::ckStretchEnd(&line, end, -len, &to), 0);

            CZlArc arc;
            arc.vc() = {u(rng) * scale, u(rng) * scale};
            arc.r = f(rng) * scale;
            const double t0 = u(rng) * kPi, span = f(rng) * 6.0;
            arc.dir = k % 3 == 0 ? 0 : 1;
            const double ts = arc.dir == 1 ? t0 : t0 + span, te = arc.dir == 1 ? t0 + span : t0;
            arc.vs() = {arc.vc().x + arc.r * std::cos(ts), arc.vc().y + arc.r * std::sin(ts)};
            arc.ve() = {arc.vc().x + arc.r * std::cos(te), arc.vc().y + arc.r * std::sin(te)};
            const double arcBy = u(rng) * 7.0 * arc.r;
            const double newSpan = span + arcBy / arc.r;
            const int arcOk = CKOpTermPoint::ckStretchEnd(&arc, end, arcBy, &to);
            if (newSpan > 1e-6 && newSpan < 2 * kPi - 1e-6) {
                EXPECT_EQ(arcOk, 1) << span << " " << arcBy / arc.r;
                // The moved end stays on the circle and is swept by the length.
                EXPECT_NEAR(std::hypot(to.x - arc.vc().x, to.y - arc.vc().y), arc.r, 1e-9 * scale);
                const tagDVT2D old = end ? arc.ve() : arc.vs();
                const double turned =
                    std::atan2((old.x - arc.vc().x) * (to.y - arc.vc().y) - (old.y - arc.vc().y) * (to.x - arc.vc().x),
                               (old.x - arc.vc().x) * (to.x - arc.vc().x) + (old.y - arc.vc().y) * (to.y - arc.vc().y));
                const bool plus = (arc.dir == 1) == (end == 1);
                const double want = std::remainder((plus ? 1 : -1) * arcBy / arc.r, 2 * kPi);
                EXPECT_NEAR(std::remainder(turned - want, 2 * kPi), 0.0, 1e-7);
            } else if (newSpan < -1e-6 || newSpan > 2 * kPi + 1e-6) {
                EXPECT_EQ(arcOk, 0) << span << " " << arcBy / arc.r;
            }
        }
    }
}

} // namespace
