// The calculator on top of a measuring command: formulas typed into its bar (full-width ones
// converted), the error text, the text history, the clipboard, and the right click that gives
// the document back to the interrupted command at its step.

#include "opmeasure_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>

namespace {

using measuretest::MeasureTest;

class CalcTest : public MeasureTest {
protected:
    // The distance command with its first point fixed, then the calculator on top of it.
    CKOpCalcComp* startOnDistance() {
        setScale(10.0);
        m_parent = startCmd<CKOpCalDistance>(1346);
        if (!m_parent) return nullptr;
        clickAt({1, 1});
        EXPECT_EQ(m_parent->ckGetPoint(), 1);
        auto* calc = startCmd<CKOpCalcComp>(1561);
        if (calc) {
            EXPECT_EQ(calc->ckGetParentOp(), m_parent);
        }
        return calc;
    }
    // Types a formula into the bar's box as an input method commits it, then Enter.
    bool enterFormula(const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(ctrl(31));
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(edit, &commit);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
        return true;
    }
    CKOpCalDistance* m_parent = nullptr;
};

} // namespace

// Formulas and what the bar shows: full-width input is shown and evaluated in half width; what
// the calculator cannot evaluate (an unfinished formula, a call or a macro statement) shows
// "数式エラー".
TEST_F(CalcTest, FormulasShowTheirResultOrTheErrorText) {
    CKUi::sm_nDecS = 3;
    auto* calc = startOnDistance();
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->ckGetStepMessageID(), 10928u);
    const QString error = QStringLiteral(u"数式エラー");
    const struct {
        QString typed, shownExpr, shownResult;
    } cases[] = {{QStringLiteral(u"１２＋３"), QStringLiteral("12+3"), QStringLiteral("15")},
                 {QStringLiteral("(1+2)*4/8"), QStringLiteral("(1+2)*4/8"), QStringLiteral("1.5")},
                 {QStringLiteral("2/3"), QStringLiteral("2/3"), calmeasure::valueText(2.0 / 3.0)},
                 {QStringLiteral("1+"), QStringLiteral("1+"), error},
                 {QStringLiteral("Run(\"del\")"), QStringLiteral("Run(\"del\")"), error},
                 {QStringLiteral("x=1;Exec(x)"), QStringLiteral("x=1;Exec(x)"), error}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(enterFormula(c.typed));
        EXPECT_EQ(barText(31), c.shownExpr);
        EXPECT_EQ(barText(32), c.shownResult);
    }
}

// With an error the stack and clipboard buttons stay enabled and the stack text carries the
// error; the full-width switch puts the full-width result on the clipboard, replacing it.
TEST_F(CalcTest, StackAndClipboardTakeTheShownTexts) {
    auto* calc = startOnDistance();
    ASSERT_NE(calc, nullptr);
    updateBar();
    EXPECT_FALSE(barEnabled(51));
    EXPECT_FALSE(barEnabled(52));
    ASSERT_TRUE(enterFormula(QStringLiteral("1+")));
    updateBar();
    ASSERT_TRUE(barEnabled(51));
    ASSERT_TRUE(barEnabled(52));
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(stackTop(), QStringLiteral(u"計算: 1+ = 数式エラー"));

    ASSERT_TRUE(enterFormula(QStringLiteral("7*6")));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(clickBar(52));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("42"));
    ASSERT_TRUE(clickBar(25));
    ASSERT_TRUE(calc->m_bFullWidth);
    EXPECT_EQ(barText(32), QStringLiteral(u"４２"));
    EXPECT_EQ(barText(31), QStringLiteral(u"７＊６"));
    ASSERT_TRUE(clickBar(52));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(u"４２"));
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(stackTop(), QStringLiteral(u"計算：　７＊６　＝　４２"));
    ASSERT_TRUE(clickBar(25));
}

// An empty formula clears both texts: nothing is left to stack or copy.
TEST_F(CalcTest, EmptyFormulaClearsBothTexts) {
    auto* calc = startOnDistance();
    ASSERT_NE(calc, nullptr);
    ASSERT_TRUE(enterFormula(QStringLiteral("1+1")));
    ASSERT_EQ(calc->m_strResult, QStringLiteral("2"));
    ASSERT_TRUE(enterFormula(QString()));
    EXPECT_TRUE(calc->m_strExpr.isEmpty());
    EXPECT_TRUE(calc->m_strResult.isEmpty());
    calc->ckSetCmdValue(102, 0, 0);
    EXPECT_EQ(stackSize(), 0);
}

// A click in the view changes nothing; a right click ends the calculator at once and the
// distance command goes on from its first point.
TEST_F(CalcTest, RightClickReturnsToTheCommandAtItsStep) {
    auto* calc = startOnDistance();
    ASSERT_NE(calc, nullptr);
    clickAt({5, 5});
    ASSERT_EQ(current(), calc);
    dropBar();
    clickAt({5, 5}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), m_parent);
    EXPECT_EQ(m_parent->ckGetPoint(), 1);
    bindBar();
    clickAt({4, 5});
    EXPECT_EQ(m_parent->ckGetPoint(), 0);
    EXPECT_NEAR(m_parent->m_dDist, 5.0, 1e-9);
}
