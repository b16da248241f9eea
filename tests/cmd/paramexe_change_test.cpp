// The measured-length change 1321 through the view and its option bar: the measured value
// refused as the change, the change executed on a window's points as one undo step, the same
// change on a second region, and undo highlighting the executed points again; 1325 and 1326
// taking the distance from a picked linear dimension.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/param/op_mr_param.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "tests/db/text_diml_support.h"

#include <QLineEdit>

namespace paramexetest {
namespace {

class ExeChange : public ParamExeTest {
protected:
    void rebar() {
        if (bar && current() == m_op) {
            bar->ckSetItemDef(m_op->ckGetSelRBarDef(), m_op->ckGetRBarDef(), 1);
            m_op->ckUpdateRBar(0, 0);
            spin(0);
        }
    }
    bool type(int id, const QString& text) {
        rebar();
        if (auto* e = qobject_cast<QLineEdit*>(ctrl(id))) e->clear();
        return typeBar(id, text);
    }
    void press(int id) {
        rebar();
        QWidget* w = ctrl(id);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << id;
        clickBar(id);
    }
    // A window by its corners around p, ended, then executed.
    void windowAndRun(const tagDVT2D& p) {
        clickAt({p.x - 1, p.y - 1});
        clickAt({p.x + 1, p.y + 1});
        press(CKOpInParamNm::kBarEndSel);
        press(CKOpInParamNm::kBarConfirm);
    }
    CKOpMrParamL* m_op = nullptr;
};

TEST_F(ExeChange, AChangeMovesTheRegionsPointsAndUndoHighlightsThemAgain) {
    addLine({0, 0}, {10, 0});
    addLine({0, 20}, {10, 20});
    m_op = run<CKOpMrParamL>(1321);
    ASSERT_NE(m_op, nullptr);
    spin(20);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10706u);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 3});
    ASSERT_EQ(m_op->ckGetPoint(), 3);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10861u);
    EXPECT_NEAR(m_op->ckMeasured(), 10, 1e-9);
    // The measured value itself is no change.
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("10")));
    EXPECT_EQ(boxes().back().messageId, 3056u);
    EXPECT_EQ(m_op->ckGetPoint(), 3);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    const int steps = undoSteps();
    windowAndRun({10, 0});
    EXPECT_NEAR(endX(0), 14, 1e-9);
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_TRUE(group()->theExPppTblAr().empty());
    EXPECT_EQ(paramCount(), 0) << "no parameter is stored";
    // A second region gets the same change.
    windowAndRun({10, 20});
    EXPECT_NEAR(endX(1), 14, 1e-9);
    EXPECT_TRUE(m_op->ckInInfluence());
    // Undo takes the second change back and highlights its points again.
    m_op->ckOnEditUndo();
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_NEAR(endX(0), 14, 1e-9);
    EXPECT_FALSE(group()->theExPppTblAr().empty());
    m_op->ckOnEditUndo();
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ExeChange, AnExistingDimensionGivesTheDistance) {
    addLine({0, 0}, {10, 0});
    addLine({0, 20}, {10, 20});
    group()->ckInc(dimltest::makeDiml(group(), {0, 0}, {10, 0}, {0, -5}), 1, 0, nullptr);
    m_op = run<CKOpMrParamL>(1325);
    ASSERT_NE(m_op, nullptr) << "the command stays";
    spin(20);
    EXPECT_EQ(m_op->ckGetModeNameID(), 10237u);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10738u);
    EXPECT_EQ(m_op->ckGetPmodeFlags(), 2u);
    rebar();
    EXPECT_EQ(ctrl(CKOpInParamNm::kBarDir), nullptr) << "no measuring direction";
    // A click beside every dimension picks nothing.
    clickAt({5, 30});
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    clickAt({5, -5});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_GE(m_op->m_iDim, 0);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10861u);
    EXPECT_NEAR(m_op->ckMeasured(), 10, 1e-9);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("10")));
    EXPECT_EQ(boxes().back().messageId, 3056u);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    const int steps = undoSteps();
    clickAt({9, 19});
    clickAt({11, 21});
    press(CKOpInParamNm::kBarEndSel);
    press(CKOpInParamNm::kBarConfirm);
    EXPECT_NEAR(endX(1), 14, 1e-9);
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_EQ(paramCount(), 0);
    m_op->ckOnEditUndo();
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_EQ(undoSteps(), steps);
    // Backing out of the influence step returns to the pick.
    m_op->ckBackStep(1);
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    EXPECT_EQ(m_op->m_iDim, -1);
}

TEST_F(ExeChange, AnExistingDimensionSplitsFromTheBasePoint) {
    addLine({0, 20}, {10, 20});
    group()->ckInc(dimltest::makeDiml(group(), {0, 0}, {10, 0}, {0, -5}), 1, 0, nullptr);
    m_op = run<CKOpMrParamL>(1326);
    ASSERT_NE(m_op, nullptr);
    spin(20);
    EXPECT_EQ(m_op->ckGetModeNameID(), 10238u);
    clickAt({5, -5});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10716u);
    clickAt({5, 20});
    ASSERT_EQ(m_op->ckGetPoint(), 2);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10861u);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    clickAt({-1, 19});
    clickAt({11, 21});
    press(CKOpInParamNm::kBarEndSel);
    press(CKOpInParamNm::kBarConfirm);
    // Both ends move apart from the base point by half the change each.
    EXPECT_NEAR(endX(0), 12, 1e-9);
    auto* line = dynamic_cast<CZlLine*>(entity(0));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->vs().x, -2, 1e-9);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

class ExeChangeR : public ExeChange {
protected:
    CKOpMrParamR* startR(UINT id) {
        m_r = run<CKOpMrParamR>(id);
        spin(20);
        return m_r;
    }
    void rebarR() {
        if (bar && current() == m_r) {
            bar->ckSetItemDef(m_r->ckGetSelRBarDef(), m_r->ckGetRBarDef(), 1);
            m_r->ckUpdateRBar(0, 0);
            spin(0);
        }
    }
    bool typeR(const QString& text) {
        rebarR();
        if (auto* e = qobject_cast<QLineEdit*>(ctrl(CKOpMrParamR::kBarValue))) e->clear();
        return typeBar(CKOpMrParamR::kBarValue, text);
    }
    void pressR(int id) {
        rebarR();
        QWidget* w = ctrl(id);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << id;
        clickBar(id);
    }
    CKOpMrParamR* m_r = nullptr;
};

TEST_F(ExeChangeR, ACircleRadiusChangeRefusesZero) {
    auto* c = new CZlCirc({20, 20}, 5);
    group()->ckInc(c, 1, 0, nullptr);
    ASSERT_NE(startR(1323), nullptr);
    EXPECT_EQ(m_r->ckGetStepMessageID(), 10725u);
    clickAt({20, 25});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    EXPECT_NEAR(m_r->ckMeasured(), 5, 1e-9);
    ASSERT_TRUE(typeR(QStringLiteral("5")));
    EXPECT_EQ(boxes().back().messageId, 3056u);
    // Command 9 (change value 0) is refused for a circle: nothing changes.
    const int steps = undoSteps();
    m_r->ckSetCmdValue(CKOpMrParamR::kCmdZero, 0, 0);
    EXPECT_EQ(boxes().back().messageId, 3059u);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(typeR(QStringLiteral("7")));
    ASSERT_TRUE(m_r->ckInInfluence());
    clickAt({13, 13});
    clickAt({27, 27});
    pressR(CKOpInParamNm::kBarEndSel);
    EXPECT_FALSE(group()->theExPppTblAr().empty());
    EXPECT_FALSE(m_r->ckIsUndoEnabled()) << "no undo while points are highlighted";
    pressR(CKOpInParamNm::kBarConfirm);
    auto* now = dynamic_cast<CZlCirc*>(entity(0));
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(now->r, 7, 1e-9);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(paramCount(), 0);
}

TEST_F(ExeChangeR, AFilletRadiusExecutesAtOnce) {
    addLine({0, 2}, {0, 10});
    addLine({2, 0}, {10, 0});
    auto* arc = paramtest::makeArc({2, 2}, 2, M_PI, 1.5 * M_PI);
    group()->ckInc(arc, 1, 0, nullptr);
    ASSERT_NE(startR(1324), nullptr);
    EXPECT_EQ(m_r->ckGetStepMessageID(), 10724u);
    clickAt({2 - std::sqrt(2.0), 2 - std::sqrt(2.0)});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    EXPECT_NEAR(m_r->ckMeasured(), 2, 1e-9);
    ASSERT_TRUE(typeR(QStringLiteral("1")));
    EXPECT_EQ(m_r->ckGetPoint(), 0) << "back to the pick";
    for (int i = 0; i < entityCount(); ++i)
        if (auto* a = dynamic_cast<CZlArc*>(entity(i))) EXPECT_NEAR(a->r, 1, 1e-9);
}

} // namespace
} // namespace paramexetest
