// The stepwise parametric execution 1551 through its option bar: values typed per parameter,
// skips, formulas that ask for their variables one by one, formulas that cannot be evaluated,
// and the order-change and rename modes with a parametric dimension picked in the view.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/param/op_param_exe_ss.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace paramexetest {
namespace {

class ExeStep : public ParamExeTest {
protected:
    CKOpParamExeSS* startStep() {
        m_op = run<CKOpParamExeSS>(CKOpParamExeSS::kCmdSS);
        return m_op;
    }
    // The bar as the command defines it now (the definition follows the record shown).
    void rebar() {
        if (!m_op || current() != m_op || !bar) return;
        bar->ckSetItemDef(m_op->ckGetSelRBarDef(), m_op->ckGetRBarDef(), 1);
        m_op->ckUpdateRBar(0, 0);
        spin(0);
    }
    bool type(int id, const QString& text) {
        rebar();
        return typeBar(id, text);
    }
    bool press(int id) {
        rebar();
        QWidget* b = ctrl(id);
        if (!b || !b->isVisible() || !b->isEnabled()) return false;
        return clickBar(id);
    }
    QString barText(int id) {
        rebar();
        auto* e = qobject_cast<QLineEdit*>(ctrl(id));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // A mode chosen in the bar's combo.
    bool choose(int mode) {
        rebar();
        auto* combo = qobject_cast<QComboBox*>(ctrl(CKOpParamExeSS::kBarMode));
        if (!combo) return false;
        // The entry of the open list clicked, as a person chooses it.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(combo->model()->index(mode, 0)).center());
        spin(0);
        return combo->currentIndex() == mode;
    }
    bool running() const { return current() == m_op; }
    std::vector<UINT> messageIds() const {
        std::vector<UINT> out;
        for (const auto& r : boxes()) out.push_back(r.messageId);
        return out;
    }

    CKOpParamExeSS* m_op = nullptr;
};

TEST_F(ExeStep, ThreeValuesExecuteThreeParametersAndOneUndoRestoresAll) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("L2"), 2);
    addParam(20, QStringLiteral("L3"), 3);
    ASSERT_NE(startStep(), nullptr);
    const int steps = undoSteps();
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10862u);
    EXPECT_EQ(barText(CKOpParamExeSS::kBarText), QStringLiteral("L1"));
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("12")));
    EXPECT_NEAR(endX(0), 12, 1e-9);
    EXPECT_EQ(barText(CKOpParamExeSS::kBarText), QStringLiteral("L2"));
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("14")));
    EXPECT_TRUE(running());
    // Undo is refused while the run goes on: the step stays whole.
    EXPECT_FALSE(m_op->ckIsUndoEnabled());
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("16")));
    spin(20);
    EXPECT_FALSE(running());
    EXPECT_NEAR(endX(1), 14, 1e-9);
    EXPECT_NEAR(endX(2), 16, 1e-9);
    EXPECT_EQ(paramCount(), 0);
    doc->ckOnEditUndo(nullptr);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(paramCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(endX(i), 10, 1e-9);
}

TEST_F(ExeStep, ASkippedParameterStaysAndFormulasAskForTheirVariables) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("L2"), 2);
    addParam(20, QStringLiteral("L3=A+B"), 3);
    ASSERT_NE(startStep(), nullptr);
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("12")));
    ASSERT_TRUE(press(CKOpParamExeSS::kBarSkip));
    // A and B are undetermined: the bar asks for the last one first, then the other.
    EXPECT_EQ(barText(CKOpParamExeSS::kBarText), QStringLiteral("B"));
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("7")));
    EXPECT_TRUE(running());
    EXPECT_NEAR(endX(2), 10, 1e-9);
    EXPECT_EQ(barText(CKOpParamExeSS::kBarText), QStringLiteral("A"));
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("5")));
    spin(20);
    EXPECT_FALSE(running());
    EXPECT_NEAR(endX(0), 12, 1e-9);
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_NEAR(endX(2), 12, 1e-9);
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("L2"));
}

TEST_F(ExeStep, AFormulaThatCannotBeEvaluatedStaysUnexecuted) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("W=L1/(L1-10)"), 2);
    ASSERT_NE(startStep(), nullptr);
    ASSERT_TRUE(type(CKOpParamExeSS::kBarValue, QStringLiteral("10")));
    // Everything W needs is known: the confirm button executes it, and the division by zero
    // is told; the record stays for a skip.
    ASSERT_TRUE(press(CKOpParamExeSS::kBarConfirm));
    EXPECT_EQ(messageIds().back(), 3013u);
    EXPECT_TRUE(running());
    EXPECT_EQ(m_op->m_nFirst, 2);
    ASSERT_TRUE(press(CKOpParamExeSS::kBarConfirm));
    EXPECT_EQ(messageIds().back(), 3013u);
    ASSERT_TRUE(press(CKOpParamExeSS::kBarSkip));
    spin(20);
    EXPECT_FALSE(running());
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("W=L1/(L1-10)"));
    EXPECT_NEAR(endX(1), 10, 1e-9);
}

TEST_F(ExeStep, OrderAndNameOfAPickedDimension) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B"), 2);
    addParam(20, QStringLiteral("C"), 3);
    ASSERT_NE(startStep(), nullptr);
    rebar();
    ASSERT_TRUE(choose(1));
    EXPECT_EQ(m_op->m_nMode, 1);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10842u);
    // The dimension line of A lies 2 above its line; the pick highlights that dimension.
    moveTo({5, 2});
    EXPECT_EQ(m_op->m_navi.m_uNaviEnt, 256u);
    EXPECT_EQ(m_op->m_navi.m_iSnapEnt[0], 1);
    clickAt({5, 2});
    EXPECT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_EQ(m_op->m_nCurPos, 0);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10911u);
    const int steps = undoSteps();
    for (const char* bad : {"0", "4"}) {
        ASSERT_TRUE(type(CKOpParamExeSS::kBarOrder, QString::fromLatin1(bad)));
        EXPECT_EQ(messageIds().back(), 3006u) << bad;
    }
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(type(CKOpParamExeSS::kBarOrder, QStringLiteral("3")));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(names(*m_op), (std::vector<QString>{"B", "C", "A"}));
    // Rename: 41 characters and a text that does not parse are refused.
    ASSERT_TRUE(choose(2));
    clickAt({5, 12});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10912u);
    struct Case {
        QString text;
        UINT message;
    } cases[] = {{QString(41, u'N'), 3008}, {QStringLiteral("B=(C"), 3009}};
    for (const Case& c : cases) {
        auto* e = qobject_cast<QLineEdit*>(ctrl(CKOpParamExeSS::kBarText));
        ASSERT_NE(e, nullptr);
        e->clear();
        ASSERT_TRUE(type(CKOpParamExeSS::kBarText, c.text));
        EXPECT_EQ(messageIds().back(), c.message) << c.text.toStdString();
    }
    EXPECT_EQ(undoSteps(), steps + 1);
    qobject_cast<QLineEdit*>(ctrl(CKOpParamExeSS::kBarText))->clear();
    ASSERT_TRUE(type(CKOpParamExeSS::kBarText, QStringLiteral("B2")));
    EXPECT_EQ(undoSteps(), steps + 2);
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("B2"));
    EXPECT_TRUE(m_op->ckIsUndoEnabled());
}

} // namespace
} // namespace paramexetest
