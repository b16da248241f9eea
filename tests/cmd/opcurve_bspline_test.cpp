// The free-curve command (1171) through clicks, its finish button and its closed switch.

#include "opcurve_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/draw/op_in_bspline.h"
#include "db/core/ent_grp.h"
#include "db/core/nurbs.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

using curvetest::CurveTest;

// Drives the free-curve command through simulated mouse clicks and checks the curve entity it
// leaves in the drawing. The fixture starts the command by its row number, presses bar item 7 to
// finish, and turns the stored CZlNurbs back into a spline so that its through points can be
// compared with the clicked ones. The closed switch is a static member, shared by successive
// command objects, so teardown puts it back to 0. The tests cover the texts and menus, open and
// closed curves, too few points and the largest point count.
class BsplineTest : public CurveTest {
protected:
    void TearDown() override {
        // ClosedCurveNeedsThreePoints leaves the switch at 1; without the reset, a later test in
        // the same process that expects an open curve could find it still on.
        CKOpInBspline::sm_bClosed = 0;
        CurveTest::TearDown();
    }
    CKOpInBspline* startCurve() { return startRow<CKOpInBspline>(1171); }
    // Presses the bar's finish button as the user does.
    void clickFinish() {
        QWidget* button = ctrl(7);
        // A fatal assertion leaves only this helper, not the calling test, so callers still check
        // the entity count themselves.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        spin(0);
    }
    bool finishEnabled() const {
        QWidget* w = ctrl(7);
        // A missing item and a disabled one both give false, so a true result proves that the item
        // exists as well.
        return w && w->isEnabled();
    }
    // The through points and closed flag the curve was made from.
    void expectCurve(int index, const std::vector<tagDVT2D>& pts, bool closed) {
        auto* curve = dynamic_cast<CZlNurbs*>(entity(index));
        ASSERT_NE(curve, nullptr);
        std::unique_ptr<CZlSpline> back(curve->ckMakeMSpline());
        ASSERT_NE(back, nullptr);
        // This has to be fatal: the loop below indexes the rebuilt points up to pts.size().
        ASSERT_EQ(back->ckGetCn(), int(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(back->ckGetPts()[i].x, pts[i].x, 1e-9) << i;
            EXPECT_NEAR(back->ckGetPts()[i].y, pts[i].y, 1e-9) << i;
        }
        EXPECT_EQ(back->ckIsClosed(), closed);
    }
};

TEST_F(BsplineTest, RowMakesTheCommandWithItsTextsAndMenus) {
    CKOpInBspline* op = startCurve();
    ASSERT_NE(op, nullptr);
    QString name, prompt;
    op->ckGetCmdName(name);
    EXPECT_EQ(name, QStringLiteral("自由曲線"));
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("通過点を指定して下さい"));
    for (int id : {91, 60, 53, 7}) EXPECT_NE(ctrl(id), nullptr) << id;
    std::unique_ptr<QMenu> end(ckLoadMenu(op->ckGetEndMenuID(), FALSE));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(tvui::GetDlgCtrlID(end->actions()[0]->menu()->actions()[0]), 1906);
    std::unique_ptr<QMenu> draw(ckLoadMenu(op->ckGetPopupMenuID(), FALSE));
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->actions().size(), 1);
    EXPECT_EQ(draw->actions()[0]->text(), QStringLiteral("作図(&D)"));
    std::vector<int> ids;
    // Entries that open a submenu are skipped, leaving the ids of direct commands and separators.
    for (QAction* a : draw->actions()[0]->menu()->actions())
        if (!a->menu()) ids.push_back(tvui::GetDlgCtrlID(a));
    // Only membership is checked, so the order of the entries and further ones beside these two do
    // not matter.
    for (int id : {1171, 1172}) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(BsplineTest, ThreePointsAndFinishMakeOneCurve) {
    CKOpInBspline* op = startCurve();
    ASSERT_NE(op, nullptr);
    const std::vector<tagDVT2D> pts{{0, 0}, {10, 10}, {20, 0}};
    clickAt(pts[0]);
    EXPECT_FALSE(op->ckIsEnableTermpoint());
    clickAt(pts[1]);
    QString prompt;
    op->ckGetStepMessage(prompt);
    // With the closed switch off, the prompt offers the finish from the second point on.
    EXPECT_EQ(prompt, QStringLiteral("通過点を指定､又は終了して下さい"));
    clickAt(pts[2]);
    clickFinish();
    ASSERT_EQ(entityCount(), 1);
    expectCurve(0, pts, false);
    // The command stays usable after the finish, with its point count back at zero for the next
    // curve.
    EXPECT_EQ(op->ckGetPoint(), 0);
    // The new curve is among the touched entities the next click snaps to.
    const auto& touched = group()->ckGetTouchEntAr();
    // The array holds entity indices; 0 is the curve just made, the only entity in the drawing.
    EXPECT_NE(std::find(touched.begin(), touched.end(), 0), touched.end());
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(BsplineTest, ClosedCurveNeedsThreePoints) {
    CKOpInBspline* op = startCurve();
    ASSERT_NE(op, nullptr);
    QWidget* closed = ctrl(53);
    ASSERT_NE(closed, nullptr);
    QTest::mouseClick(closed, Qt::LeftButton);
    spin(0);
    ASSERT_EQ(CKOpInBspline::sm_bClosed, 1);
    clickAt({0, 0});
    clickAt({10, 0});
    EXPECT_FALSE(op->ckIsEnableTermpoint());
    // Finishing anyway (the end command) makes nothing.
    op->ckOnInputTermpoint(0);
    EXPECT_EQ(entityCount(), 0);
    // The refused finish keeps both points, so the third click below completes the same curve.
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({5, 8});
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    EXPECT_TRUE(finishEnabled());
    clickFinish();
    ASSERT_EQ(entityCount(), 1);
    // Closing is carried by the flag alone: the rebuilt curve has three points, and the first is
    // not repeated at the end.
    expectCurve(0, {{0, 0}, {10, 0}, {5, 8}}, true);
}

TEST_F(BsplineTest, RepeatedClicksAndTooFewPoints) {
    CKOpInBspline* op = startCurve();
    ASSERT_NE(op, nullptr);
    // A double click adds one point.
    doubleClickAt({3, 3});
    EXPECT_EQ(op->ckGetPoint(), 1);
    // One point: finishing makes nothing and keeps the point.
    op->ckOnInputTermpoint(0);
    EXPECT_EQ(entityCount(), 0);
    // A right click backs one point; one more leaves the command.
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

TEST_F(BsplineTest, PointsStopAtTheSixteenBitLimit) {
    CKOpInBspline* op = startCurve();
    ASSERT_NE(op, nullptr);
    // The command holds the largest count a curve takes; the next click adds nothing.
    const int n = CKOpInBspline::kMaxPoints;
    ASSERT_EQ(n, 65535);
    // Fills the array directly instead of clicking 65535 times. The points form rows of 200 at a
    // spacing of 0.1, so neighbours differ: i = 199 gives (19.9, 0) and i = 200 gives (0, 0.1).
    for (int i = 0; i < n; ++i) op->m_points.ckSet(i, {double(i % 200) * 0.1, double(i / 200) * 0.1});
    op->m_nPoint = n;
    op->m_points.ckSet(n, op->m_points[n - 1]);
    // This lies well outside the grid, which spans 0 to 19.9 by 0 to 32.7, so the click cannot be
    // dropped merely for repeating the last point.
    clickAt({-30, -20});
    EXPECT_EQ(op->ckGetPoint(), n);
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    clickFinish();
    ASSERT_EQ(entityCount(), 1);
    auto* curve = dynamic_cast<CZlNurbs*>(entity(0));
    ASSERT_NE(curve, nullptr);
    std::unique_ptr<CZlSpline> back(curve->ckMakeMSpline());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ckGetCn(), n);
    // The last point must still be the grid's, x = 13.4 for i = 65534, and not the refused click's
    // -30. The array is read after the finish, so this relies on the finish leaving its contents
    // in place.
    EXPECT_DOUBLE_EQ(back->ckGetPts()[n - 1].x, op->m_points[n - 1].x);
}

} // namespace
