// The ellipse (1141, 1145) and elliptic-arc (1151, 1155) commands through clicks and the bar.

#include "opcurve_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/draw/op_in_oval.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QAction>
#include <QMenu>

#include <cmath>
#include <memory>

namespace {

using curvetest::CurveTest;


// Runs the ellipse and elliptic-arc commands with clicks, typed bar values and right clicks, and
// compares the resulting entities with hand-computed geometry. Both kinds start as CKOpInOval, and
// the arc command is reached by a cast to CKOpInEarc. An ellipse is fixed by centre, vertex and
// shape point, or by the two ends of its first axis and a shape point, while locked values cut
// steps short. The arc command then holds that ellipse as the group's temporary entity while it
// takes a start and an end, and has to release it on finishing, stepping back or being replaced.
class OvalTest : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before the view is used.
        if (HasFatalFailure()) return;
        setScale(10.0);
    }
    CZlOval* ovalAt(int i) const { return dynamic_cast<CZlOval*>(entity(i)); }
    CZlEarc* earcAt(int i) const { return dynamic_cast<CZlEarc*>(entity(i)); }
    // Checks the last entity is the ellipse (centre, radii, rotation in degrees).
    void expectOval(const tagDVT2D& c, double a, double b, double rotation) {
        ASSERT_GT(entityCount(), 0);
        // Looks at the newest entity, so lines or ellipses added earlier do not disturb the check.
        const CZlOval* o = ovalAt(entityCount() - 1);
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(o->vc.x, c.x, 1e-9);
        EXPECT_NEAR(o->vc.y, c.y, 1e-9);
        EXPECT_NEAR(o->a, a, 1e-9);
        EXPECT_NEAR(o->b, b, 1e-9);
        // remainder brings the difference into -180 to 180, so rotations a full turn apart, such
        // as 390 and 30, count as equal.
        EXPECT_NEAR(std::remainder(o->angle * 180.0 / curvetest::kPi - rotation, 360.0), 0.0, 1e-9);
    }
};

// Lists the ids below the single top entry of a popup menu, with 0 for a separator. A menu that
// fails to load or has another shape gives an empty list, which then fails the caller's
// comparison.
std::vector<int> popupIds(UINT menuId) {
    std::unique_ptr<QMenu> menu(ckLoadMenu(menuId, FALSE));
    std::vector<int> ids;
    if (!menu || menu->actions().size() != 1 || !menu->actions()[0]->menu()) return ids;
    for (QAction* a : menu->actions()[0]->menu()->actions()) ids.push_back(a->isSeparator() ? 0 : tvui::GetDlgCtrlID(a));
    return ids;
}

TEST_F(OvalTest, RowsMakeTheCommandsWithTheirTextsBarsAndMenus) {
    const struct {
        UINT id;
        bool arc, three;
        const char16_t* name;
        UINT menu;
        std::vector<int> menuIds;
    } rows[] = {{1141, false, false, u"楕円", 461, {1141, 1145}},
                {1145, false, true, u"楕円", 461, {1141, 1145}},
                {1151, true, false, u"楕円弧", 457, {1151, 1155}},
                {1155, true, true, u"楕円弧", 457, {1151, 1155}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        auto* op = startRow<CKOpInOval>(r.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(dynamic_cast<CKOpInEarc*>(op) != nullptr, r.arc);
        EXPECT_EQ(op->m_bThreePoint != 0, r.three);
        QString name, prompt;
        op->ckGetCmdName(name);
        EXPECT_EQ(name, QString::fromUtf16(r.name));
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(prompt, r.three ? QStringLiteral("頂点を指定して下さい") : QStringLiteral("中心点を指定して下さい"));
        EXPECT_EQ(op->ckGetPopupMenuID(), r.menu);
        EXPECT_EQ(popupIds(r.menu), r.menuIds);
        for (int id : {91, 60, 51}) EXPECT_NE(ctrl(id), nullptr) << id;
        // The boxes for radii and rotation, and item 46, belong to the centre form only; the
        // three-point rows must not show them.
        for (int id : {164, 165, 175, 46}) EXPECT_EQ(ctrl(id) != nullptr, !r.three) << id;
    }
}

TEST_F(OvalTest, CentreVertexAndShapePoint) {
    auto* op = startRow<CKOpInOval>(1141);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({10, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("形状決定点を入力して下さい"));
    // The radius 2 box follows the pointer.
    moveTo({3, 4});
    // The second radius is the pointer's distance from the first axis, here 4. It is neither the
    // distance to the centre, 5, nor the radius of an ellipse passing through (3, 4).
    EXPECT_EQ(barText(165).toDouble(), 4.0);
    clickAt({3, 4});
    ASSERT_EQ(entityCount(), 1);
    expectOval({0, 0}, 10, 4, 0);
    // The projection angle is the arc cosine of the radius ratio: acos(4 / 10) is about 66.42
    // degrees.
    EXPECT_NEAR(op->m_dProjAngle, std::acos(0.4) * 180 / curvetest::kPi, 1e-9);
    EXPECT_NEAR(op->m_dProjAngle, 66.42, 0.005);
    EXPECT_DOUBLE_EQ(op->m_dRatio, 0.4);
    EXPECT_EQ(op->ckGetPoint(), 0);
    // One undoable step.
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(OvalTest, LockedValuesSaveClicks) {
    struct Case {
        const char* what;
        // Selects what fixes the second radius: 0 the radius in item 165, 1 the projection angle
        // in item 174, 2 the ratio in item 31.
        int minorMode;
        std::vector<std::pair<int, QString>> typed; // bar item, text
        std::vector<tagDVT2D> clicks;
        int clicksToMake; // the ellipse exists after this many clicks
        // 1 means the vertex is awaited, 2 that it was skipped, and 0 that the centre already made
        // the ellipse and the command started over.
        int stepAfterCentre;
        tagDVT2D centre;
        double a, b, rotation;
    };
    // Worked values: a vertex at (0, 8) gives radius 8 and rotation 90, and ratio 0.5 makes the
    // second radius 4. A projection angle of 60 gives 20 * cos 60 = 10. In the last case the click
    // at (2, 3) lies 3 above the axis, hence the second radius 3.
    const Case cases[] = {
        {"ratio 0.5: the vertex makes it", 2, {{31, "0.5"}}, {{0, 0}, {0, 8}}, 2, 1, {0, 0}, 8, 4, 90},
        {"radius 1, rotation and ratio: the centre makes it", 2, {{164, "20"}, {175, "30"}, {31, "0.5"}}, {{1, 2}}, 1, 0,
         {1, 2}, 20, 10, 30},
        {"radius 1, rotation and projection angle", 1, {{164, "20"}, {175, "30"}, {174, "60"}}, {{-3, 0}}, 1, 0,
         {-3, 0}, 20, 10, 30},
        {"radius 2 larger than the vertex distance", 0, {{165, "8"}}, {{0, 0}, {5, 0}}, 2, 1, {0, 0}, 5, 8, 0},
        {"radius 1 and rotation skip the vertex step", 0, {{164, "6"}, {175, "0"}}, {{0, 0}, {2, 3}}, 2, 2, {0, 0}, 6,
         3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ellipses of earlier cases stay in the drawing, so counts are taken relative to this one.
        const int before = entityCount();
        auto* op = startRow<CKOpInOval>(1141, [&](CKOpInOval* o) { o->m_nMinorMode = c.minorMode; });
        ASSERT_NE(op, nullptr);
        for (const auto& [id, text] : c.typed) ASSERT_TRUE(typeBar(id, text)) << id;
        for (size_t k = 0; k < c.clicks.size(); ++k) {
            clickAt(c.clicks[k]);
            // The count must rise exactly at the click numbered clicksToMake: with 2, it is
            // unchanged after k = 0 and one higher after k = 1.
            EXPECT_EQ(entityCount(), before + (int(k) + 1 >= c.clicksToMake ? 1 : 0)) << k;
            if (k == 0) {
                EXPECT_EQ(op->ckGetPoint(), c.stepAfterCentre);
            }
        }
        ASSERT_EQ(entityCount(), before + 1);
        expectOval(c.centre, c.a, c.b, c.rotation);
    }
}

TEST_F(OvalTest, SecondRadiusLargerShowsTheInverseRatio) {
    auto* op = startRow<CKOpInOval>(1141, [](CKOpInOval* o) { o->m_nMinorMode = 2; });
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({5, 0});
    moveTo({1, 8});
    EXPECT_DOUBLE_EQ(op->m_oval.b, 8.0);
    // The ratio is the smaller radius over the larger, 5 / 8 and not 8 / 5, which keeps it within
    // the range acos accepts. The radii themselves are not swapped.
    EXPECT_DOUBLE_EQ(op->m_dRatio, 5.0 / 8.0);
    EXPECT_NEAR(op->m_dProjAngle, std::acos(5.0 / 8.0) * 180 / curvetest::kPi, 1e-9);
    EXPECT_EQ(barText(31).toDouble(), 0.625);
}

TEST_F(OvalTest, AxisFinishMakesAnAxisParallelEllipse) {
    auto* op = startRow<CKOpInOval>(1141, [](CKOpInOval* o) { o->m_nMinorMode = 2; });
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(164, "12"));
    ASSERT_TRUE(typeBar(31, "0.25"));
    clickAt({2, 1});
    // The rotation is still open, so the centre click alone makes nothing, unlike the cases where
    // all three values are typed.
    EXPECT_EQ(entityCount(), 0);
    op->OnCmdMsg(7, CN_COMMAND, nullptr);
    spin(0);
    ASSERT_EQ(entityCount(), 1);
    // The finish takes rotation 0 for the missing value; the second radius is 12 * 0.25 = 3.
    expectOval({2, 1}, 12, 3, 0);
}

TEST_F(OvalTest, ThreePoints) {
    auto* op = startRow<CKOpInOval>(1145);
    ASSERT_NE(op, nullptr);
    clickAt({-5, 0});
    // Axis ends closer than 2e-6 leave the step.
    clickAt({-5, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({5, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    // A shape point on the axis makes nothing.
    clickAt({2, 0});
    EXPECT_EQ(entityCount(), 0);
    clickAt({1, 2});
    ASSERT_EQ(entityCount(), 1);
    // The first two points are the ends of the first axis: their midpoint (0, 0) is the centre and
    // half their distance, 5, the first radius. The shape point lies 2 off that axis.
    expectOval({0, 0}, 5, 2, 0);
}

TEST_F(OvalTest, ShiftMakesTheEllipseTouchALine) {
    addLine({-30, 4}, {30, 4});
    auto* op = startRow<CKOpInOval>(1141);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    QString prompt;
    moveTo({5, 4}, Qt::ShiftModifier);
    EXPECT_EQ(op->ckGetPmodeFlags(), 2u);
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("接物を指定して下さい"));
    clickAt({5, 4}, Qt::LeftButton, Qt::ShiftModifier);
    // The line counts as the first entity.
    ASSERT_EQ(entityCount(), 2);
    // The line y = 4 runs parallel to the first axis, so the ellipse touches it when its second
    // radius is 4.
    expectOval({0, 0}, 10, 4, 0);
}

// ---- the elliptic arc ----

TEST_F(OvalTest, ArcProjectsItsEndsAndRunsCounterClockwise) {
    auto* op = dynamic_cast<CKOpInEarc*>(startRow<CKOpInOval>(1151));
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({3, 4});
    // The third click fixes the ellipse but stores nothing; the command goes on to ask for the
    // arc's ends.
    EXPECT_EQ(entityCount(), 0);
    ASSERT_EQ(op->ckGetPoint(), 3);
    // The ellipse is the group's temporary (snappable) entity during the arc phase.
    EXPECT_EQ(group()->thisEntTmp(), &op->m_oval);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("弧の開始点を入力して下さい"));
    // The arc phase has its own bar items, so the bar is shown again before they are looked up.
    showBar(op);
    EXPECT_NE(ctrl(176), nullptr);
    EXPECT_EQ(ctrl(164), nullptr);
    // Start above the centre: projected onto the ellipse at (0, 4).
    moveTo({0, 9});
    EXPECT_DOUBLE_EQ(op->m_dStartAngle, 90.0);
    clickAt({0, 9});
    ASSERT_EQ(op->ckGetPoint(), 4);
    // An end projecting onto the start is ignored.
    clickAt({0, 2});
    EXPECT_EQ(entityCount(), 0);
    clickAt({-20, 0});
    ASSERT_EQ(entityCount(), 1);
    const CZlEarc* arc = earcAt(0);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->vs().x, 0, 1e-9);
    EXPECT_NEAR(arc->vs().y, 4, 1e-9);
    EXPECT_NEAR(arc->ve().x, -10, 1e-9);
    EXPECT_NEAR(arc->ve().y, 0, 1e-9);
    // Direction 1 is counter-clockwise: from (0, 4) to (-10, 0) the arc covers the upper left
    // quarter.
    EXPECT_EQ(arc->dir, 1);
    EXPECT_DOUBLE_EQ(arc->a, 10);
    EXPECT_DOUBLE_EQ(arc->b, 4);
    EXPECT_EQ(group()->thisEntTmp(), nullptr);
    EXPECT_EQ(op->ckGetPoint(), 0);
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(OvalTest, ArcAnglesFromTheRotationAndTyped) {
    auto* op = dynamic_cast<CKOpInEarc*>(startRow<CKOpInOval>(1151));
    ASSERT_NE(op, nullptr);
    // A turned ellipse: the first axis points up.
    clickAt({0, 0});
    clickAt({0, 10});
    // The first axis lies along y, so the second radius is the x distance, 4.
    clickAt({4, 3});
    ASSERT_EQ(op->ckGetPoint(), 3);
    showBar(op);
    // The start box shows the direction minus the rotation.
    moveTo({-7, 0});
    // The pointer lies at 180 degrees from the centre; less the rotation of 90 that leaves 90.
    EXPECT_DOUBLE_EQ(op->m_dStartAngle, 90.0);
    EXPECT_EQ(barText(176).toDouble(), 90.0);
    // Start angle 0 typed: the vertex end of the first axis, then the end step.
    ASSERT_TRUE(typeBar(176, "0"));
    // A typed start angle advances the step just as a click would, and the typed end angle below
    // completes the arc.
    ASSERT_EQ(op->ckGetPoint(), 4);
    EXPECT_NEAR(op->m_pvtPoint[3].x, 0, 1e-9);
    EXPECT_NEAR(op->m_pvtPoint[3].y, 10, 1e-9);
    ASSERT_TRUE(typeBar(177, "180"));
    ASSERT_EQ(entityCount(), 1);
    const CZlEarc* arc = earcAt(0);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->vs().y, 10, 1e-9);
    EXPECT_NEAR(arc->ve().y, -10, 1e-9);
    EXPECT_NEAR(arc->ve().x, 0, 1e-9);
}

TEST_F(OvalTest, RightClicksLeaveTheArcPhaseStepByStep) {
    auto* op = dynamic_cast<CKOpInEarc*>(startRow<CKOpInOval>(1155));
    ASSERT_NE(op, nullptr);
    clickAt({-5, 0});
    clickAt({5, 0});
    clickAt({1, 2});
    ASSERT_EQ(op->ckGetPoint(), 3);
    clickAt({0, 5});
    ASSERT_EQ(op->ckGetPoint(), 4);
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(group()->thisEntTmp(), &op->m_oval);
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 2);
    // Stepping back past the arc's start reopens the shape step: the phase returns to -1 and the
    // temporary ellipse is withdrawn.
    EXPECT_EQ(op->m_nArcPhase, -1);
    EXPECT_EQ(group()->thisEntTmp(), nullptr);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(current(), op);
    // Ending the command in the arc phase leaves no temporary entity behind.
    clickAt({1, 2});
    ASSERT_EQ(group()->thisEntTmp(), &op->m_oval);
    // op is not used after this line, since starting another row ends the command it points to.
    ASSERT_NE(startRow<CKOpInOval>(1141), nullptr);
    EXPECT_EQ(group()->thisEntTmp(), nullptr);
}

} // namespace
