// Construction lines on a reference line (1075): the pick, intervals from the reference, the
// angle of 90 degrees with Shift, the perpendicular series from a base point, and a click on
// another line during a series.

#include "opint_support.h"

#include "cmd/ops/draw/op_in_cline.h"
#include "db/core/base.h"

namespace {

class IntParaTest : public opint::IntTest {
protected:
    CKOpInCLinePara* startPara() { return startCmd<CKOpInCLinePara>(1075); }
    // A construction line's offset from the x axis (horizontal) or the y axis (vertical).
    double levelOf(int i) const {
        CZlLine* l = lineAt(i);
        if (!l) return NAN;
        return std::abs(l->vs().y - l->ve().y) < 1e-9 ? l->vs().y : l->vs().x;
    }
};

TEST_F(IntParaTest, IntervalsFromThePickAndZeroEnds) {
    addLine({0, 0}, {100, 0});
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetStepMessageID(), 10711u);
    clickAt({50, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_bRefLine, 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10733u);
    ASSERT_TRUE(typeBar(169, "10"));
    ASSERT_EQ(entityCount(), 2);
    EXPECT_NEAR(levelOf(1), 10, 1e-9);
    // 0: one more line through the reference point, and the series ends.
    ASSERT_TRUE(typeBar(169, "0"));
    ASSERT_EQ(entityCount(), 3);
    EXPECT_NEAR(levelOf(2), 0, 1e-9);
    EXPECT_NEAR((lineAt(2)->vs().x + lineAt(2)->ve().x) / 2, 50, 1e-9) << "through the picked point";
    EXPECT_EQ(op->m_nIntState, -1);
}

TEST_F(IntParaTest, ShiftAtThePickCrossesAtRightAngles) {
    addLine({0, 0}, {100, 0});
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAt({50, 0}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(op->m_dAngle, 90.0);
    ASSERT_EQ(op->ckGetPoint(), 1);
    clickAt({20, 30});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_NEAR(lineAt(1)->vs().x, 20, 1e-9);
    EXPECT_NEAR(lineAt(1)->ve().x, 20, 1e-9);
}

TEST_F(IntParaTest, PerpendicularSeriesStepsAlongTheReference) {
    addLine({0, 0}, {100, 0});
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    QWidget* perp = ctrl(7);
    ASSERT_NE(perp, nullptr);
    QTest::mouseClick(perp, Qt::LeftButton);
    spin(0);
    ASSERT_EQ(op->m_bPerp, 1);
    ASSERT_TRUE(pickBar(41, 1));
    ASSERT_TRUE(typeBar(169, "10"));
    EXPECT_EQ(entityCount(), 1) << "no reference yet";
    clickAt({50, 0});
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetStepMessageID(), 10732u);
    // The base point of the intervals.
    clickAt({30, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(entityCount(), 1);
    ASSERT_TRUE(typeBar(169, "10"));
    ASSERT_EQ(entityCount(), 2);
    const double first = levelOf(1);
    EXPECT_NEAR(std::abs(first - 30), 10, 1e-9);
    EXPECT_NEAR(lineAt(1)->vs().x, lineAt(1)->ve().x, 1e-9) << "perpendicular to the reference";
    ASSERT_TRUE(typeBar(169, "10"));
    ASSERT_EQ(entityCount(), 3);
    EXPECT_NEAR(levelOf(2) - first, first - 30, 1e-9) << "10 further on";
}

TEST_F(IntParaTest, ClickOnAnotherLineEndsTheSeriesAndPicksIt) {
    addLine({0, 0}, {100, 0});
    addLine({0, 50}, {100, 100});
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAt({50, 0});
    ASSERT_TRUE(typeBar(169, "10"));
    ASSERT_GE(op->m_nIntState, 1);
    ASSERT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->ckGetStepMessageID(), 10946u);
    const int n = entityCount();
    clickAt({50, 75});
    EXPECT_EQ(entityCount(), n) << "no line";
    EXPECT_EQ(op->m_nIntState, -1);
    EXPECT_EQ(op->m_dInterval, 0.0);
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_DOUBLE_EQ(op->m_vtB.y, 100.0) << "the new reference";
    // A line through a point, parallel to the new reference.
    clickAt({0, 0});
    ASSERT_EQ(entityCount(), n + 1);
    const tagDVT2D a = lineAt(n)->vs(), b = lineAt(n)->ve();
    EXPECT_NEAR((b.y - a.y) / (b.x - a.x), 0.5, 1e-9);
}

TEST_F(IntParaTest, PerpendicularSideShownWithThePointer) {
    // The side test of a perpendicular series: which side of the base point along the
    // reference the pointer is on.
    _CKMVar::sm_iCLineDir = 1;
    addLine({0, 0}, {100, 0});
    for (double side : {-1.0, 1.0}) {
        SCOPED_TRACE(side);
        auto* op = startPara();
        ASSERT_NE(op, nullptr);
        if (!op->m_bPerp) {
            QTest::mouseClick(ctrl(7), Qt::LeftButton);
            spin(0);
        }
        ASSERT_EQ(op->m_bPerp, 1);
        ASSERT_TRUE(typeBar(169, "10"));
        clickAt({50, 0});
        clickAt({40, 0});
        ASSERT_EQ(op->m_nIntState, 0);
        const int n = entityCount();
        // Far off the reference line, but on one side of the base point along it.
        clickAt({40 + side * 15, 60});
        ASSERT_EQ(entityCount(), n + 1);
        EXPECT_NEAR(levelOf(n), 40 + side * 10, 1e-9);
        clickAt({0, 0}, Qt::RightButton);
        clickAt({0, 0}, Qt::RightButton);
        clickAt({0, 0}, Qt::RightButton);
        spin(20);
    }
}

} // namespace
