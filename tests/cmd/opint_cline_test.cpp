// Construction lines through one point (1071-1074) and two points (1080) started from their
// rows, with interval series typed into the bar, the side shown with the pointer, tangents,
// the length from the active view, and the lines inserted before a waiting line command's own.

#include "opint_support.h"

#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_cline.h"
#include "cmd/ops/draw/op_in_line.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "tests/support/test_env.h"

#include <random>

namespace {

// Used only to turn the typed 30 degrees into radians for comparison with atan2.
constexpr double kClPi = 3.14159265358979323846;

// The tests find their lines by entity index, so each one takes the entity count before an action,
// or knows it, and reads from there on.
class CLineTest : public opint::IntTest {
protected:
    // Null while some other command is current, and the tests use the result unchecked, so they
    // first assert that startCmd succeeded.
    CKOpInCLine* cline() const { return dynamic_cast<CKOpInCLine*>(current()); }
    // The y of a horizontal construction line, the x of a vertical one.
    double levelOf(int i) const {
        // A missing line gives NAN, which equals no number, so the comparison fails instead of the
        // test crashing. A slanted line would simply give the x of its start.
        CZlLine* l = lineAt(i);
        if (!l) return NAN;
        return std::abs(l->vs().y - l->ve().y) < 1e-9 ? l->vs().y : l->vs().x;
    }
    // Keeps entity order, so a comparison with the expected list also fixes the order in which the
    // lines were added.
    std::vector<double> levels(int from) const {
        std::vector<double> out;
        for (int i = from; i < entityCount(); ++i) out.push_back(levelOf(i));
        return out;
    }
};

TEST_F(CLineTest, CrossThroughOneClickIsOneStep) {
    ASSERT_NE(startCmd<CKOpInCLineP>(1071), nullptr);
    EXPECT_EQ(cline()->ckGetInterruptType(), 2);
    clickAt({12, -7});
    ASSERT_EQ(entityCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lineAt(i)->ckIsCLine());
        // Through the click.
        const tagDVT2D a = lineAt(i)->vs(), b = lineAt(i)->ve();
        // The line reaches equally far both ways from the click, so the mean of its ends is the
        // clicked point.
        EXPECT_NEAR((a.x + b.x) / 2, 12, 1e-9);
        EXPECT_NEAR((a.y + b.y) / 2, -7, 1e-9);
    }
    EXPECT_NEAR(lineAt(0)->vs().y, lineAt(0)->ve().y, 1e-9) << "horizontal";
    EXPECT_NEAR(lineAt(1)->vs().x, lineAt(1)->ve().x, 1e-9) << "vertical";
    // One undo has to take away both lines of the cross.
    undo();
    EXPECT_EQ(entityCount(), 0);
}

// In mode 0 each value is measured from the first line: 10 and 25 give 10 and 25. In mode 1 it is
// measured from the last line: 10, then 10 + 25 = 35. In mode 2 a line goes to either side, the
// negative one first, and the pair is still one undo step. A negative value goes to the other
// side.
TEST_F(CLineTest, IntervalSeriesByMode) {
    struct Case {
        UINT cmd;
        int mode;
        QStringList typed;
        std::vector<double> levels; // after the first line at 0
        int undoSteps;              // the series' steps
    } cases[] = {
        {1072, 0, {"10", "25"}, {10, 25}, 2},
        {1072, 1, {"10", "25"}, {10, 35}, 2},
        {1072, 2, {"10", "25"}, {-10, 10, -25, 25}, 2},
        {1072, 0, {"-10"}, {-10}, 1},
        {1073, 0, {"-10"}, {-10}, 1},
        {1073, 1, {"5", "5"}, {5, 10}, 2},
        // 0 ends the series without a line; the next value starts again from the last line.
        {1072, 0, {"10", "0", "25"}, {10, 35}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 mode %2 %3").arg(c.cmd).arg(c.mode).arg(c.typed.join(',')).toStdString());
        ASSERT_NE(startCmd<CKOpInCLineP>(c.cmd), nullptr);
        ASSERT_TRUE(pickBar(41, c.mode));
        EXPECT_EQ(cline()->m_nIntMode, c.mode);
        // Lines of the earlier cases stay in the drawing, so each case counts from here; the
        // clicked line is at first and its series begins at first + 1.
        const int first = entityCount();
        clickAt({0, 0});
        ASSERT_EQ(entityCount(), first + 1);
        for (const QString& t : c.typed) ASSERT_TRUE(typeBar(169, t));
        EXPECT_EQ(levels(first + 1), c.levels);
        for (int k = 0; k < c.undoSteps; ++k) undo();
        EXPECT_EQ(entityCount(), first + 1) << "each entered value is one step";
        // The next case starts from an empty bar; the typed interval is remembered.
        ASSERT_TRUE(typeBar(169, "0"));
        EXPECT_EQ(cline()->m_nIntState, -1);
        // The series has already ended, so this right click leaves the command instead of only
        // ending a series.
        clickAt({0, 0}, Qt::RightButton);
        spin(20);
    }
}

TEST_F(CLineTest, SideShownWithThePointer) {
    // With this setting a typed interval draws nothing until a click has shown the side.
    _CKMVar::sm_iCLineDir = 1;
    ASSERT_NE(startCmd<CKOpInCLineP>(1072), nullptr);
    clickAt({0, 0});
    ASSERT_TRUE(typeBar(169, "10"));
    EXPECT_EQ(entityCount(), 1) << "the interval only shows the preview";
    EXPECT_EQ(cline()->ckGetStepMessageID(), 10939u);
    // The click gives the side only: the pointer is 30 below, but the line comes at the typed 10.
    clickAt({5, -30});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_DOUBLE_EQ(levelOf(1), -10);
    // Both ways of a cross: the quadrant of the pointer.
    ASSERT_NE(startCmd<CKOpInCLineP>(1071), nullptr);
    clickAt({0, 0});
    ASSERT_TRUE(typeBar(169, "10"));
    // The pointer is up and to the left of the crossing, so the horizontal line goes to y = 10 and
    // the vertical one to x = -10. Entities 2 and 3 are the first cross, 4 and 5 the new one.
    clickAt({-30, 20});
    ASSERT_EQ(entityCount(), 6);
    EXPECT_NEAR(levelOf(4), 10, 1e-9);
    EXPECT_NEAR(levelOf(5), -10, 1e-9);
}

TEST_F(CLineTest, RightClickEndsTheSeriesThenReturns) {
    auto* line = startCmd<CKOpInLine>(1091);
    ASSERT_NE(line, nullptr);
    clickAt({-40, -20});
    auto* op = startCmd<CKOpInCLineP>(1072);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetParentOp(), line);
    clickAt({0, 0});
    ASSERT_TRUE(typeBar(169, "10"));
    ASSERT_EQ(op->m_nIntState, 2);
    // The first right click only ends the series and clears the interval; the command stays
    // current. The second one goes back to the waiting line command, whose start point is still
    // held.
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->m_nIntState, -1);
    EXPECT_EQ(op->m_dInterval, 0.0);
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), line);
    EXPECT_EQ(line->ckGetPoint(), 1);
}

TEST_F(CLineTest, TwoPointsAngleAndCommonTangent) {
    auto* op = startCmd<CKOpInCLine2P>(1080);
    ASSERT_NE(op, nullptr);
    // Two clicks: the line through both.
    clickAt({0, 0});
    clickAt({10, 10});
    ASSERT_EQ(entityCount(), 1);
    const tagDVT2D a = lineAt(0)->vs(), b = lineAt(0)->ve();
    EXPECT_NEAR((b.y - a.y) / (b.x - a.x), 1.0, 1e-9);
    // The angle typed into the bar fixes it: one click.
    ASSERT_TRUE(typeBar(174, "30"));
    EXPECT_EQ(op->m_bAngleFix, 1);
    clickAt({20, -20});
    ASSERT_EQ(entityCount(), 2);
    const tagDVT2D c = lineAt(1)->vs(), d = lineAt(1)->ve();
    // Taken from the end to the start, so the order of the ends is checked too: swapped ends would
    // give -150 degrees.
    EXPECT_NEAR(std::atan2(c.y - d.y, c.x - d.x), 30 * kClPi / 180, 1e-9);
    EXPECT_NEAR((c.x + d.x) / 2, 20, 1e-9);
    EXPECT_NEAR((c.y + d.y) / 2, -20, 1e-9);

    // The common tangent of two circles with Shift, free angle.
    auto* free = startCmd<CKOpInCLine2P>(1080);
    ASSERT_NE(free, nullptr);
    // Cleared so that the direction comes from the two circles and not from a fixed angle.
    free->m_bAngleFix = 0;
    base()->ckOnCmdBegin(1, 0, nullptr);
    group()->ckInc(new CZlCirc({-50, 60}, 10), 1, 0, nullptr);
    group()->ckInc(new CZlCirc({50, 60}, 10), 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    const int n = entityCount();
    // Both clicks are at the tops of the circles, 60 + 10 = 70, which picks the upper outer
    // tangent from the four that two separate circles have.
    clickAt({-50, 70}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(free->ckGetPoint(), 1);
    clickAt({50, 70}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(entityCount(), n + 1);
    const tagDVT2D t1 = lineAt(n)->vs(), t2 = lineAt(n)->ve();
    EXPECT_NEAR(t1.y, 70, 1e-6);
    EXPECT_NEAR(t2.y, 70, 1e-6);
    // The tangent points are 100 apart, and the line must run past them to at least 120.
    EXPECT_GE(std::abs(t1.x - t2.x), 1.2 * 100 - 1e-6);
}

TEST_F(CLineTest, LengthFollowsTheLargerSideOfTheView) {
    const CRect client = view->ckGetClientRect();
    const double factor = base()->thisDef()->ckGetDefCline()->m_dV;
    for (double scale : {1e-3, 2.0, 1e3}) {
        SCOPED_TRACE(scale);
        setScale(scale);
        // Pixels divided by pixels a unit give units: a larger side of 800 pixels at scale 2 is
        // 400 units, then multiplied by the default's factor. The tolerances are relative because
        // the lengths span six orders of magnitude.
        const double want = std::max(client.Width(), client.Height()) / scale * factor;
        // The helper returns half the length, measured from the middle.
        EXPECT_NEAR(2 * kGetViewCLineHalfLen(base()), want, want * 1e-12);
        ASSERT_NE(startCmd<CKOpInCLineP>(1073), nullptr);
        clickAt({0, 0});
        CZlLine* l = lineAt(entityCount() - 1);
        EXPECT_NEAR(std::hypot(l->ve().x - l->vs().x, l->ve().y - l->vs().y), want, want * 1e-9);
        clickAt({0, 0}, Qt::RightButton);
        spin(20);
    }
    // The other helpers at several scales and near degenerate input.
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 50; ++k) {
            const tagDVT2D a{u(rng) * s, u(rng) * s}, b{a.x + u(rng) * s, a.y + u(rng) * s};
            tagDVT2D dir{0, 0};
            ASSERT_TRUE(kCanonicalDir(a, b, &dir));
            // Whichever way a and b are given, the direction points right, or down when it is
            // nearly vertical.
            EXPECT_TRUE(dir.x > 0 || (std::abs(dir.x) < 1e-6 && dir.y < 0)) << dir.x << " " << dir.y;
            tagDVT2D line[2] = {a, b};
            // Twice the present length, so the line has to grow: to 1.2 * d, which is 2.4 times
            // what it was, with its middle kept.
            const double d = std::hypot(b.x - a.x, b.y - a.y) * 2;
            kLengthenCLine(d, line);
            EXPECT_NEAR(std::hypot(line[1].x - line[0].x, line[1].y - line[0].y), 1.2 * d, 1.2 * d * 1e-12);
            EXPECT_NEAR(line[0].x + line[1].x, a.x + b.x, s * 1e-12);
        }
    }
    tagDVT2D zero[2] = {{1, 1}, {1, 1}};
    kLengthenCLine(5, zero);
    EXPECT_EQ(zero[0].x, 1.0) << "a line of no length stays";
    tagDVT2D vertical{0, 0};
    // The second point is above the first and very slightly to the right, yet the result points
    // down: so small an x counts as vertical.
    ASSERT_TRUE(kCanonicalDir({0, 0}, {1e-9, 5}, &vertical));
    EXPECT_LT(vertical.y, 0) << "nearly vertical points down";
}

TEST_F(CLineTest, InsertedBeforeTheWaitingLineRun) {
    auto* line = startCmd<CKOpInLine>(1091);
    ASSERT_NE(line, nullptr);
    // The pictures are taken before the first segment, after it and after the second, so each undo
    // below can be compared with one of them.
    std::vector<std::vector<opint::EntShot>> shots{shot()};
    clickAt({-40, -20});
    clickAt({0, -20});
    shots.push_back(shot());
    clickAt({0, 20});
    shots.push_back(shot());
    ASSERT_EQ(line->ckGetPoint(), 1);
    // A cross while the line waits at step 1: in before the run's two lines.
    ASSERT_NE(startCmd<CKOpInCLineP>(1071), nullptr);
    clickAt({30, 30});
    // The cross takes indices 0 and 1 and moves the two drawn segments to 2 and 3.
    ASSERT_EQ(entityCount(), 4);
    EXPECT_TRUE(lineAt(0)->ckIsCLine());
    EXPECT_TRUE(lineAt(1)->ckIsCLine());
    EXPECT_FALSE(lineAt(3)->ckIsCLine());
    clickAt({30, 30}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), line);
    // Undo walks back: the cross, then the run, the start following.
    undo();
    EXPECT_EQ(shot(), shots[2]);
    undo();
    EXPECT_EQ(shot(), shots[1]);
    // With the second segment undone, the next one starts from (0, -20) again, not from (0, 20).
    EXPECT_DOUBLE_EQ(line->m_pvtPoint[0].y, -20);
    undo();
    EXPECT_EQ(shot(), shots[0]);
    // With the first segment undone too, the start is back at the very first click.
    EXPECT_DOUBLE_EQ(line->m_pvtPoint[0].x, -40);
}

TEST_F(CLineTest, ViewWithConstructionLines) {
    ASSERT_NE(startCmd<CKOpInCLineP>(1071), nullptr);
    clickAt({0, 0});
    ASSERT_TRUE(typeBar(169, "20"));
    ASSERT_NE(startCmd<CKOpInCLine2P>(1080), nullptr);
    clickAt({-40, -30});
    clickAt({40, 10});
    moveTo({10, 50});
    spin(30);
    const QImage image = view->ckGetScreenImage();
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("opint_construction_lines.png"))));
    // Two lines of the cross, two from the interval of 20 and one through the two points; moving
    // the pointer afterwards adds none.
    EXPECT_EQ(entityCount(), 5);
}

} // namespace
