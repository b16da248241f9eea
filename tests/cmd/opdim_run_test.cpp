// The length dimension command inside a run: the value text shown while the next second point
// is awaited, the navigation of the reference-line pick and of Ctrl moves, and the run's first
// dimension found again after undoing or redoing a step that added nothing.

#include "opdim_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_ln.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/text/diml.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QImage>
#include <QTest>

namespace {

using namespace Qt::Literals::StringLiterals;

class DimRunTest : public opdimtest::DimCommandTest {
protected:
    void SetUp() override {
        DimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0, {10, 0});
    }
    void TearDown() override {
        if (base()) base()->ckGetCZlEnv()->kSetEnvAntDosCv(0);
        DimCommandTest::TearDown();
    }
};

QString boxed(const QString& v) { return QChar(dimtext::kBoxOpen) + v + QChar(dimtext::kBoxClose); }

// While the run waits for its next point the symbol is shown with the value the cursor
// measures; codes with a box or brackets keep the place of the value open.
TEST_F(DimRunTest, SymbolTextWhileTheRunWaits) {
    struct Case {
        int number; // 180 + the symbol index
        bool full;
        bool shown;
        QString want;
    } cases[] = {
        {184, false, true, u"R15"_s},
        {184, true, true, u"Ｒ１５"_s},
        {187, false, true, u"(R"_s + QChar(dimtext::kAutoValue) + u")"_s},
        {181, false, true, boxed(QString(QChar(dimtext::kAutoValue)))},
        {180, false, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CKOpDimLn* op = startRow(1241);
        ASSERT_NE(op, nullptr);
        base()->ckGetCZlEnv()->kSetEnvAntDosCv(c.full ? 1 : 0);
        const int before = entityCount();
        // Before anything is measured there is no text.
        QString text;
        EXPECT_FALSE(op->ckGetSymbolValueText(text));
        op->ckSetCmdValue(c.number, 0.0, 0);
        firstDimension();
        ASSERT_EQ(entityCount(), before + 1);
        ASSERT_EQ(op->ckGetPoint(), 3);
        moveTo({25, 0});
        EXPECT_EQ(op->ckGetSymbolValueText(text) != 0, c.shown);
        EXPECT_EQ(text, c.want);
        base()->ckGetCZlEnv()->kSetEnvAntDosCv(0);
    }
}

// Ctrl while the second point is awaited asks for no orthogonal guide.
TEST_F(DimRunTest, CtrlMoveHasNoOrthogonalGuide) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 2);
    for (const tagDVT2D& p : {tagDVT2D{7, 3}, tagDVT2D{2, 9}, tagDVT2D{-6, -1}}) {
        moveTo(p, Qt::ControlModifier);
        EXPECT_EQ(op->m_navi.m_uGuide & 0x300u, 0u) << p.x << "," << p.y;
    }
}

// At the reference-line pick the navigation tells whether a line lies under the cursor.
TEST_F(DimRunTest, ReferenceLinePickShowsTheTouchedLine) {
    addLine({-5, -5}, {5, 5});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(114, 0.0, 0);
    ASSERT_TRUE(op->ckIsRefLineMode());
    ASSERT_EQ(op->ckGetPoint(), 0);
    moveTo({1, 1});
    EXPECT_EQ(op->m_navi.m_uNaviEnt, CKOpDimLn::kNaviLineTouched);
    moveTo({6, -8});
    EXPECT_EQ(op->m_navi.m_uNaviEnt, 0u);
    // Once the line is taken the state is the framework's again.
    clickAt({2, 2});
    ASSERT_EQ(op->ckGetPoint(), 1);
    moveTo({1, 1});
    EXPECT_NE(op->m_navi.m_uNaviEnt, CKOpDimLn::kNaviLineTouched);
}

// Undoing or redoing a step that added nothing but moved the run's first dimension keeps the
// run pointed at that dimension, so that undoing the dimension itself still ends the run.
TEST_F(DimRunTest, FirstIndexFoundAgainAfterAnotherStep) {
    addLine({0, -20}, {10, -20});
    addLine({0, -30}, {10, -30});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    firstDimension();
    ASSERT_EQ(entityCount(), 3);
    CZlEnt* first = entity(2);
    ASSERT_NE(dynamic_cast<CZlDiml*>(first), nullptr);
    EXPECT_EQ(op->ckGetCmdEntCount(), 2);
    // Two reorderings, the second leaves the dimension last; undoing it puts it in the middle.
    CKIntAr pack0;
    pack0.kInc(0);
    ASSERT_EQ(group()->ckCmdPackToEnd(&pack0, 0), 1);
    ASSERT_EQ(entity(1), first);
    CKIntAr pack1;
    pack1.kInc(1);
    ASSERT_EQ(group()->ckCmdPackToEnd(&pack1, 0), 1);
    ASSERT_EQ(entity(2), first);
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entity(1), first);
    EXPECT_EQ(op->ckGetCmdEntCount(), 1);
    command(ID_EDIT_REDO);
    ASSERT_EQ(entity(2), first);
    EXPECT_EQ(op->ckGetCmdEntCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetChainCount(), 1);
}

// At the confirmation of a continued run the cursor chooses the level side: beyond the
// previous dimension's text the new one stacks outwards, near its line it goes on in series,
// below the measured points it stacks inwards; level mode "直列寸法" keeps the series and
// "並列寸法" stacks from the band near the line too.
TEST_F(DimRunTest, ConfirmationCursorChoosesTheLevelSide) {
    struct Case {
        int levelNumber; // 165 + the level mode
        tagDVT2D cursor;
        int side;
    } cases[] = {
        {165, {20, 20}, 1}, {165, {20, 6}, 0},  {165, {20, -3}, -1},
        {166, {20, 20}, 0}, {167, {20, 6}, -1}, {167, {20, 20}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelNumber);
        SCOPED_TRACE(c.cursor.y);
        CKOpDimLn* op = startRow(1241);
        ASSERT_NE(op, nullptr);
        const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
        const double lineY = 5.0 + c.side * out;
        const int before = entityCount();
        firstDimension();
        ASSERT_EQ(entityCount(), before + 1);
        op->ckSetCmdValue(c.levelNumber, 0.0, 0);
        EXPECT_EQ(op->m_nLevelMode, c.levelNumber - 165);
        clickAt({25, 0});
        ASSERT_EQ(op->ckGetPoint(), 4 + CKOpDim::PS_CONFIRM);
        // Passing through the series band first, then to the case's point.
        moveTo({22, 5.5});
        moveTo(c.cursor);
        EXPECT_EQ(op->ckGetLevelSide(), c.side);
        clickAt(c.cursor);
        ASSERT_EQ(entityCount(), before + 2) << op->ckGetPoint();
        auto* d = dynamic_cast<CZlDiml*>(entity(before + 1));
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->m_diml.pts[4].y, lineY, 1e-9);
        EXPECT_NEAR(d->m_diml.pts[5].y, lineY, 1e-9);
        EXPECT_NEAR(d->m_diml.pts[5].x, 25.0, 1e-9);
        // The run goes on in series after a stacked one, in level mode "並列寸法" stacked
        // again on the same side; one undo step takes it back.
        EXPECT_EQ(op->ckGetLevelSide(), c.levelNumber == 167 ? c.side : 0);
        command(ID_EDIT_UNDO);
        EXPECT_EQ(entityCount(), before + 1);
        EXPECT_EQ(op->ckGetPoint(), 3);
    }
}

// Choosing "並列寸法" while a run waits at the confirmation stacks on the side in force, and
// going back to "配置点で指定" puts the dimension in series again.
TEST_F(DimRunTest, LevelModeChangeSetsTheSide) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
    firstDimension();
    clickAt({25, 0});
    ASSERT_EQ(op->ckGetPoint(), 4 + CKOpDim::PS_CONFIRM);
    moveTo({22, 5.5});
    ASSERT_EQ(op->ckGetLevelSide(), 0);
    op->ckSetCmdValue(167, 0.0, 0);
    EXPECT_EQ(op->ckGetLevelSide(), 1);
    EXPECT_NEAR(op->m_vtE1.y, 5.0 + out, 1e-9);
    op->ckSetCmdValue(165, 0.0, 0);
    EXPECT_EQ(op->ckGetLevelSide(), 0);
    EXPECT_NEAR(op->m_vtE1.y, 5.0, 1e-9);
    // Setting the side by hand both ways returns to the same series line.
    op->ckSetLevelSide(-1);
    EXPECT_NEAR(op->m_vtE1.y, 5.0 - out, 1e-9);
    op->ckSetLevelSide(1);
    EXPECT_NEAR(op->m_vtE1.y, 5.0 + out, 1e-9);
    op->ckSetLevelSide(0);
    EXPECT_NEAR(op->m_vtE1.y, 5.0, 1e-9);
    EXPECT_EQ(op->m_nLevelCounter, 0);

    // A click beyond the text stacks the second dimension outwards; keep a picture.
    clickAt({20, 20});
    ASSERT_EQ(entityCount(), 2);
    auto* d = dynamic_cast<CZlDiml*>(entity(1));
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->m_diml.pts[5].y, 5.0 + out, 1e-9);
    setScale(16.0, {12, 6});
    view->repaint();
    spin(20);
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_level_side.png")), "PNG"));
}

} // namespace
