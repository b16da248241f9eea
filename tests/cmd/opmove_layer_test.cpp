// Move and copy between layers (1045, 1063) and the relative move and copy (1064, 1065),
// started from the main frame and driven through their option bars and clicks in the drawing.

#include "opmove_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/ops/edit/op_move_layer.h"
#include "cmd/ops/edit/op_move_rel.h"
#include "db/core/pic_info.h"
#include "db/edit/undo/undo_test_hook.h"
#include "ui/kit/qn_message_box.h"

#include <QAbstractItemView>
#include <QApplication>

namespace layertest {

using movetest::MoveTest;

void expectLayPoint(const tagDVT2D& got, const tagDVT2D& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

QString layPrompt(CKOperate* op) {
    QString text;
    op->ckGetStepMessage(text);
    return text;
}

// The command's controls driven by keys and clicks.
class OpBarTest : public MoveTest {
protected:
    // Types into the command's own control (the bar the command reads, which a finished edit
    // may have rebuilt), then Enter.
    bool typeOp(CKOperate* op, int id, const QString& text) {
        auto* combo = qobject_cast<QComboBox*>(op->ckGetCtrlWnd(id));
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(op->ckGetCtrlWnd(id));
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
        return true;
    }
    bool clickOp(CKOperate* op, int id) {
        QWidget* w = op->ckGetCtrlWnd(id);
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        spin(0);
        return true;
    }
    // After an edit the property sheet rebuilds the bar of the drawing; the fixture's bar is
    // bound to the command again.
    void rebind(CKOperate* op) {
        dropBar();
        showBar(op);
    }
    // The confirming click of the layer commands, then the bar bound again.
    void confirm(CKOperate* op) {
        clickAt({20, 20});
        rebind(op);
    }
    // Chooses entry index of the command's combo box in its open list, as a person does.
    bool chooseOp(CKOperate* op, int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(op->ckGetCtrlWnd(id));
        if (!combo || index < 0 || index >= combo->count()) return false;
        combo->showPopup();
        QAbstractItemView* v = combo->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                          v->visualRect(combo->model()->index(index, 0)).center());
        spin(0);
        return combo->currentIndex() == index;
    }
};

class LayerTest : public OpBarTest {
protected:
    // An unselected line on layer 1; two selected lines on layers 3 and 5.
    void SetUp() override {
        OpBarTest::SetUp();
        if (HasFatalFailure()) return;
        const int other = addLine({0, 10}, {5, 10});
        entity(other)->m_wLayer = 1;
        addSelectedLines({{{0, 0}, {4, 0}}, {{0, 2}, {4, 2}}});
        entity(1)->m_wLayer = 3;
        entity(2)->m_wLayer = 5;
    }
    CZlLayer* layer(int n) { return base()->ckGetCZlPicInfo()->ckGetLayer(n); }
    int layerOf(int i) { return entity(i)->m_wLayer; }
    QString lastBox() const { return boxes().empty() ? QString() : boxes().back().text; }
    // The texts of the timed messages shown beside the bar's controls; they are closed.
    QString barMessages() {
        QString all;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = dynamic_cast<CqnMessageBox*>(w); b && b->isVisible()) {
                all += b->text();
                b->hide();
            }
        return all;
    }
    // Empties the layer field and confirms it with Enter.
    void clearLayerField() {
        auto* combo = qobject_cast<QComboBox*>(ctrl(137));
        ASSERT_NE(combo, nullptr);
        combo->lineEdit()->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        spin(0);
    }
};

TEST_F(LayerTest, ShiftKeepsTheSpreadAndRefusesBeyond255) {
    auto* op = run<CKOpMoveLayer>(1063);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(layPrompt(op), QStringLiteral("移動先のﾚｲﾔ､又は要素を指定してください。"));
    ASSERT_TRUE(clickOp(op, 25));
    EXPECT_TRUE(op->m_bShift);
    // Layers 3 and 5 shifted onto 254 would reach 256.
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("254")));
    EXPECT_EQ(op->m_nTarget, 254);
    const int steps = undoSteps();
    confirm(op);
    EXPECT_TRUE(barMessages().contains(QStringLiteral("１～２５５範囲以外")));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(layerOf(1), 3);
    EXPECT_FALSE(op->ckHasTarget());
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("10")));
    EXPECT_EQ(layPrompt(op), QStringLiteral("レイヤ「10」へ移動してよろしいですか？"));
    doc->SetModifiedFlag(0);
    confirm(op);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(layerOf(1), 10);
    EXPECT_EQ(layerOf(2), 12);
    EXPECT_EQ(layerOf(0), 1) << "unselected";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(op->ckHasTarget()) << "the next edit asks again";
    EXPECT_TRUE(op->m_bShift) << "the shift stays on";
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layerOf(1), 3);
    EXPECT_EQ(layerOf(2), 5);
}

TEST_F(LayerTest, TypedPickedAndEmptyTargets) {
    auto* op = run<CKOpMoveLayer>(1045);
    ASSERT_NE(op, nullptr);
    struct Case {
        const char* text;
        int target;
    };
    for (const Case& c : {Case{"L12", 12}, Case{"l7", 7}, Case{"9", 9}}) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(typeOp(op, 137, QString::fromLatin1(c.text)));
        EXPECT_EQ(op->m_nTarget, c.target);
    }
    clearLayerField();
    EXPECT_EQ(op->m_nTarget, 2);
    EXPECT_EQ(op->m_nTargetMode, 2) << "an empty field chose the first empty layer";
    EXPECT_EQ(layPrompt(op), QStringLiteral("空きレイヤ「2」へコピーしてよろしいですか？"));
    // A number beyond 255 is refused by the field and leaves the target.
    answerBoxes(IDOK);
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("300")));
    EXPECT_EQ(op->m_nTarget, 2);
    // The active layer.
    base()->ckGetCZlPicInfo()->ckSetCurLayer(4);
    op->ckSetCmdValue(111, 0, 0);
    EXPECT_EQ(op->m_nTarget, 4);
    // Picked from an entity: the unselected line on layer 1, then a copy onto it.
    op->ckSetCmdValue(110, 0, 0);
    EXPECT_FALSE(op->ckHasTarget());
    const int count = entityCount();
    clickAt({2, 10});
    EXPECT_EQ(op->m_nTarget, 1);
    EXPECT_EQ(layPrompt(op), QStringLiteral("要素のレイヤ「1」へコピーしてよろしいですか？"));
    EXPECT_EQ(entityCount(), count) << "the pick edits nothing";
    confirm(op);
    ASSERT_EQ(entityCount(), count + 2);
    EXPECT_EQ(layerOf(count), 1);
    EXPECT_EQ(layerOf(count + 1), 1);
    EXPECT_EQ(layerOf(1), 3) << "the original stays";
}

TEST_F(LayerTest, LockedAndHiddenLayersAsk) {
    auto* op = run<CKOpMoveLayer>(1063);
    ASSERT_NE(op, nullptr);
    // A locked target typed: refused at once.
    layer(8)->m_byStatus = CZlLayer::ST_BACK;
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("8")));
    EXPECT_TRUE(barMessages().contains(QStringLiteral("ロックされたレイヤ")));
    EXPECT_FALSE(op->ckHasTarget());
    // A hidden target: the answer No keeps it hidden, the entities move all the same.
    layer(10)->m_byStatus = CZlLayer::ST_HIDDEN;
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("10")));
    answerBoxes(IDNO);
    confirm(op);
    EXPECT_EQ(lastBox(), QStringLiteral("移動先レイヤは非表示です。表示しますか？"));
    EXPECT_EQ(layerOf(1), 10);
    EXPECT_TRUE(layer(10)->m_byStatus & CZlLayer::ST_HIDDEN);
    // Yes shows it.
    layer(11)->m_byStatus = CZlLayer::ST_HIDDEN;
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("11")));
    answerBoxes(IDYES);
    confirm(op);
    EXPECT_EQ(layerOf(1), 11);
    EXPECT_EQ(layerOf(2), 11);
    EXPECT_FALSE(layer(11)->m_byStatus & CZlLayer::ST_HIDDEN);
    // A locked source layer refuses the shift.
    layer(11)->m_byStatus = CZlLayer::ST_ONLY;
    ASSERT_TRUE(clickOp(op, 25));
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("20")));
    const int steps = undoSteps();
    confirm(op);
    EXPECT_TRUE(barMessages().contains(QStringLiteral("ロックされたレイヤ")));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(layerOf(2), 11);
    // A locked destination of the shift asks 3144; No stops.
    layer(11)->m_byStatus = 0;
    entity(2)->m_wLayer = 13;
    layer(22)->m_byStatus = CZlLayer::ST_BACK;
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("20")));
    answerBoxes(IDNO);
    confirm(op);
    EXPECT_EQ(lastBox(), QStringLiteral("平行移動先レイヤはロックされています。移動しますか？"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(layerOf(1), 11);
}

TEST_F(LayerTest, ARefusedEditLeavesTheDrawingUnmodified) {
    auto* op = run<CKOpMoveLayer>(1063);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeOp(op, 137, QStringLiteral("30")));
    doc->SetModifiedFlag(0);
    const int steps = undoSteps();
    ckFailUndoBeginsForTests(1);
    confirm(op);
    ckFailUndoBeginsForTests(0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(layerOf(1), 3);
}

class RelTest : public OpBarTest {
protected:
    void SetUp() override {
        OpBarTest::SetUp();
        if (HasFatalFailure()) return;
        addSelectedLines({{{0, 0}, {4, 0}}, {{0, 2}, {4, 2}}});
    }
};

TEST_F(RelTest, EachDistanceIsOneEdit) {
    auto* op = run<CKOpMoveRel>(1065);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(layPrompt(op), QStringLiteral("方向を指定して、間隔(+/-)を入力して下さい"));
    EXPECT_FALSE(op->ckIsUndoEnabled()) << "nothing of this run to undo";
    const int steps = undoSteps();
    ASSERT_TRUE(typeOp(op, 167, QStringLiteral("0")));
    EXPECT_EQ(undoSteps(), steps) << "a distance of 0 does nothing";
    ASSERT_TRUE(typeOp(op, 167, QStringLiteral("5")));
    expectLayPoint(lineAt(0)->vs(), {5, 0}, "moved right");
    ASSERT_TRUE(chooseOp(op, 41, 1));
    EXPECT_EQ(op->m_nDirection, 1);
    ASSERT_TRUE(typeOp(op, 167, QStringLiteral("-3")));
    expectLayPoint(lineAt(1)->ve(), {9, -1}, "moved down");
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(op->m_nEditCn, 2);
    EXPECT_TRUE(op->ckIsUndoEnabled());
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    expectLayPoint(lineAt(0)->vs(), {0, 0}, "both undone");
    EXPECT_EQ(current(), op);
    EXPECT_FALSE(op->ckIsUndoEnabled()) << "the run's edits are all undone";
    EXPECT_NEAR(op->m_regFrame.vmax.x, 4.0, 1e-9) << "the frame follows";
}

TEST_F(RelTest, CopiesStepAlong) {
    auto* op = run<CKOpMoveRel>(1064);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeOp(op, 167, QStringLiteral("10")));
    ASSERT_TRUE(typeOp(op, 167, QStringLiteral("10")));
    ASSERT_EQ(entityCount(), 6);
    // The selection stays on the originals: both copies are 10 from them.
    expectLayPoint(lineAt(2)->vs(), {10, 0}, "first copy");
    expectLayPoint(lineAt(4)->vs(), {10, 0}, "second copy");
    expectLayPoint(lineAt(0)->vs(), {0, 0}, "original");
    EXPECT_EQ(op->ckGetModeNameID(), 10289u);
    op->ckSetCmdValue(102, 0, 0);
    EXPECT_EQ(op->m_nDirection, 1);
    clickAt({30, 30}, Qt::RightButton);
    spin(20);
    EXPECT_EQ(group()->ckGetSelCn(), 0) << "a right click ends and clears the selection";
}

} // namespace layertest
