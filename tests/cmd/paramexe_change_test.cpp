// The measured-length change 1321 through the view and its option bar: the measured value
// refused as the change, the change executed on a window's points as one undo step, the same
// change on a second region, and undo highlighting the executed points again.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/param/op_mr_param.h"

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

} // namespace
} // namespace paramexetest
