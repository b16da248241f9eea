// The corner command (1301): a fillet in one click at a shared end point, or of two picked
// entities; chamfers by two depths or a depth and an angle; the refusal of too large a radius;
// keep A; the remembered angle's range. Results against closed forms, one undo step each.

#include "opreshape_support.h"

#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/edit/op_corner.h"
#include "db/core/arc.h"
#include "ui/kit/qn_message_box.h"

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;
using reshapetest::lineIs;
using reshapetest::near;

class CornerTest : public ReshapeTest {
protected:
    // An L of two lines of 10 joined at the origin.
    void corner() {
        a = addLine({0, 0}, {10, 0});
        b = addLine({0, 0}, {0, 10});
    }
    CKOpCornerleProc* startFillet(double radius, bool autoRecog = true) {
        auto* op = startRow<CKOpCornerleProc>(ID_MODIFY_CORNER);
        if (!op) return nullptr;
        EXPECT_EQ(op->m_nMode, 1);
        EXPECT_TRUE(typeBar(164, QString::number(radius)));
        if (op->m_bAutoRecog != int(autoRecog)) clickBar(53);
        EXPECT_EQ(op->m_bAutoRecog, int(autoRecog));
        return op;
    }
    // The chamfer mode chosen on the bar, its bar shown again as the sheet does.
    CKOpCornerleProc* startChamfer(int kind) {
        auto* op = startRow<CKOpCornerleProc>(ID_MODIFY_CORNER);
        if (!op) return nullptr;
        // The menus' option code of the chamfer mode.
        op->ckSetCmdValue(110, 0.0, 0);
        EXPECT_EQ(op->m_nMode, 0);
        EXPECT_EQ(qobject_cast<QComboBox*>(ctrl(41))->currentIndex(), 0);
        showBar(op);
        if (kind != 0) {
            EXPECT_TRUE(pickFromButton(46, kind));
            showBar(op);
        }
        EXPECT_EQ(op->m_nChamferKind, kind);
        return op;
    }
    CZlArc* lastArc() const { return dynamic_cast<CZlArc*>(entity(entityCount() - 1)); }
    int a = -1, b = -1;
};

TEST_F(CornerTest, SharedEndFilletsInOneClickAndUndoesInOne) {
    corner();
    auto* op = startFillet(2.0);
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    // Hovering the joint marks the first entity with an "A".
    moveTo({0, 0});
    EXPECT_EQ(op->m_bMark, 1);
    keepViewPng("reshape_corner_mark.png");
    clickAt({0, 0});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_TRUE(lineIs(entity(a), {2, 0}, {10, 0}));
    EXPECT_TRUE(lineIs(entity(b), {0, 2}, {0, 10}));
    CZlArc* arc = lastArc();
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(near(arc->vc(), {2, 2}));
    EXPECT_NEAR(arc->r, 2.0, 1e-9);
    keepViewPng("reshape_fillet_corner.png");
    EXPECT_EQ(op->ckGetPoint(), 0);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(entityCount(), 2);
    EXPECT_TRUE(lineIs(entity(a), {0, 0}, {10, 0}));
    EXPECT_TRUE(lineIs(entity(b), {0, 0}, {0, 10}));
    redo();
    EXPECT_EQ(entityCount(), 3);
}

TEST_F(CornerTest, WithoutRecognitionTheJointClickTakesOnlyTheFirstLine) {
    corner();
    auto* op = startFillet(2.0, false);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_NE(op->m_pFirst, nullptr);
    EXPECT_EQ(entityCount(), 2);
    // A back step drops it.
    clickAt({3, 3}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_pFirst, nullptr);
}

TEST_F(CornerTest, ChamferKindsTakeTheirSecondValue) {
    struct Case {
        int kind;
        const char* second; // typed into 168 (kind 1) or 174 (kind 2)
        tagDVT2D endA, endB;
        UINT flags;
    } cases[] = {
        // Kind 0: depth B is ignored, both depths are A.
        {0, "1", {3, 0}, {0, 3}, 0},
        {1, "1", {3, 0}, {0, 1}, 0},
        // Kind 2: the angle goes in radians with flag 8.
        {2, "45", {3, 0}, {0, 3}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        clearDrawing();
        corner();
        auto* op = startChamfer(c.kind);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(typeBar(167, QStringLiteral("3")));
        if (c.kind == 0) {
            op->m_dDepthB = 1.0;
        } else {
            EXPECT_TRUE(typeBar(c.kind == 1 ? 168 : 174, QString::fromLatin1(c.second)));
        }
        EXPECT_EQ(op->ckCornerFlags(), c.flags);
        EXPECT_NEAR(op->ckChamferSecond(), c.kind == 2 ? kPi / 4 : c.kind == 1 ? 1.0 : 3.0, 1e-12);
        const int steps = undoSteps();
        clickAt({6, 0});
        clickAt({0, 6});
        ASSERT_EQ(entityCount(), 3);
        EXPECT_TRUE(lineIs(entity(2), c.endA, c.endB));
        EXPECT_TRUE(lineIs(entity(a), c.endA, {10, 0}));
        EXPECT_TRUE(lineIs(entity(b), c.endB, {0, 10}));
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(entityCount(), 2);
    }
}

TEST_F(CornerTest, TooLargeARadiusIsRefusedWithItsMessage) {
    corner();
    auto* op = startFillet(50.0);
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    clickAt({0, 0});
    // The message shows in the timed window beside the radius box.
    QString shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<CqnMessageBox*>(w); box && box->isVisible()) shown = box->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("角丸めエラー："))) << shown.toStdString();
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(lineIs(entity(a), {0, 0}, {10, 0}));
    EXPECT_TRUE(lineIs(entity(b), {0, 0}, {0, 10}));
}

TEST_F(CornerTest, KeepALeavesTheFirstEntityWhole) {
    corner();
    auto* op = startFillet(2.0, false);
    ASSERT_NE(op, nullptr);
    clickBar(25);
    EXPECT_EQ(op->m_bKeepA, 1);
    clickAt({5, 0});
    clickAt({0, 5});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_TRUE(lineIs(entity(a), {0, 0}, {10, 0}));
    EXPECT_TRUE(lineIs(entity(b), {0, 2}, {0, 10}));
}

TEST_F(CornerTest, RememberedAngleOutsideItsRangeFallsBack) {
    auto* op = startRow<CKOpCornerleProc>(ID_MODIFY_CORNER);
    ASSERT_NE(op, nullptr);
    for (double angle : {1e-6, 30.0, 90.0, 100.0, 0.0, -5.0}) {
        CKCmdPack pack(CKCmdPack::kLoad, -1, ID_MODIFY_CORNER);
        pack.m_pValues->ckSetValue(6, angle);
        op->ckOnCmdParam(&pack);
        EXPECT_EQ(op->m_dAngle, angle >= 1e-6 && angle <= 90.0 ? angle : 45.0) << angle;
    }
}

} // namespace
