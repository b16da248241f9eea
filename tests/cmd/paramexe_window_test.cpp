// The floating window of the parametric execution command, driven through its controls: the
// lists it fills, the range boxes, execution with unchecked rows, header sorts, the hidden
// frame after a deactivation, and the variables' data files.

#include "paramexe_support.h"
#include "tests/support/test_env.h"

#include "cmd/app/doc.h"
#include "cmd/pages/pa_exe_dialog.h"
#include "cmd/pages/pa_exe_vars.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_field.h"
#include "platform/dialogs.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/qn_combo.h"
#include "ui/settings/profile_work_memo.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace paramexetest {
namespace {

// Each test adds its parameters first and then calls start(), so that the command finds the
// records when it builds its lists. The helpers act on the real widgets and let the event loop run
// afterwards, so a check that follows sees the result of the input. The static helpers that assert
// return void, as gtest's ASSERT macros require; a failed one leaves only the helper, and the test
// goes on.
class ExeWindow : public ParamExeTest {
protected:
    // Null when the command did not start, so tests assert the result before they touch the
    // window. m_op is kept as well because var() and the record checks go through the command, not
    // the dialog.
    CDlgOpPaExe* start() {
        m_op = startExe();
        spin(20);
        return m_op ? m_op->ckGetExeDialog() : nullptr;
    }
    // Reads the rows from top to bottom, so comparing the result checks the order and the number
    // of rows as well as the texts.
    static std::vector<QString> column(CkEditListCtrl* list, int col) {
        std::vector<QString> out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out.push_back(list->GetItemText(r, col));
        return out;
    }
    static void typeCell(CkEditListCtrl* list, int row, int col, const QString& text) {
        ASSERT_TRUE(list->EditItem(row, col));
        CItemEdit* e = list->GetEdit();
        ASSERT_NE(e, nullptr);
        // With the old text selected, the typed keys replace it; otherwise they would be mixed
        // into the value already in the cell.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // The click lands 3 pixels inside the heading: x is the sum of the widths of the columns to
    // its left, so column 0 is hit at x = 3. This holds only while the list is not scrolled
    // sideways.
    static void clickHeading(CkEditListCtrl* list, int col) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += list->GetColumnWidth(c);
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(x + 3, list->HeaderHeight() / 2));
        spin(0);
    }
    // Types into a range box and presses Enter.
    static void typeRange(CDlgOpPaExe* dlg, int id, const QString& text) {
        auto* box = dynamic_cast<CqnComboBox*>(dlg->GetDlgItem(id));
        ASSERT_NE(box, nullptr);
        QLineEdit* e = box->lineEdit();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // An id that is no combo box gives an empty text, so the comparison in the test fails instead
    // of dereferencing null.
    static QString rangeText(CDlgOpPaExe* dlg, int id) {
        auto* box = dynamic_cast<CqnComboBox*>(dlg->GetDlgItem(id));
        return box ? box->currentText() : QString();
    }
    // A click on a disabled button has no effect and is not reported here; a test that depends on
    // the button's state checks it separately.
    static void press(CDlgOpPaExe* dlg, int id) {
        auto* b = dynamic_cast<QPushButton*>(dlg->GetDlgItem(id));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        spin(20);
    }
    // Tests take back() as the latest message, which needs at least one box to have been shown.
    std::vector<UINT> messageIds() const {
        std::vector<UINT> out;
        for (const auto& r : boxes())
            out.push_back(r.messageId);
        return out;
    }
    // The i-th variable of the command.
    PA_VD* var(const QString& name) { return m_op ? _kFindParamVar(m_op->ckVars(), name) : nullptr; }

    // Set by start() and not deleted by the fixture. Once the command has ended, only the address
    // may be compared.
    CKOpParamExe* m_op = nullptr;
};

TEST_F(ExeWindow, OpensWithTheCommandAndListsRecordsAndVariables) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("W=L1*2+K"), 2);
    addParam(20, QStringLiteral("L3"), 3);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->ckGetFrame(), nullptr);
    EXPECT_EQ(dlg->ckGetFrame()->windowTitle(), QStringLiteral(u"パラメトリック実行"));
    EXPECT_TRUE(dlg->ckGetFrame()->isVisible());
    CkEditListCtrl* params = dlg->ckGetParamList();
    EXPECT_EQ(column(params, 0), (std::vector<QString>{"1", "2", "3"}));
    EXPECT_EQ(column(params, 2), (std::vector<QString>{"L1", "W=L1*2+K", "L3"}));
    EXPECT_EQ(column(params, 4), (std::vector<QString>{u"通常"_qs, u"通常"_qs, u"通常"_qs}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(params->GetCheck(r), 1) << r;
    // Variables of the formula in order, a name no record bears with measured value "0".
    CkEditListCtrl* vars = dlg->ckGetVarList();
    // Record 1 gives L1, the formula adds just K because L1 is already listed, and record 3 gives
    // L3. W is missing because its formula computes it.
    EXPECT_EQ(column(vars, 0), (std::vector<QString>{"L1", "K", "L3"}));
    EXPECT_EQ(column(vars, 1), (std::vector<QString>{"10", "0", "10"}));
    // The "?" marks an input value not yet given; K has no record to take a length from.
    EXPECT_EQ(column(vars, 2)[1], QStringLiteral("?"));
    // The button stays enabled although K has no value; the refusal comes when it is pressed.
    EXPECT_TRUE(dlg->GetDlgItem(CDlgOpPaExe::IDC_EXECUTE)->isEnabled());
    // A value is missing: nothing executed.
    const int steps = undoSteps();
    press(dlg, CDlgOpPaExe::IDC_EXECUTE);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, QStringLiteral(u"変数入力値をセットしてください。"));
    EXPECT_EQ(undoSteps(), steps);
    const QString pic = tvtest::artifactPath(QStringLiteral("param_exe_window.png"));
    dlg->ckGetFrame()->grab().save(pic);
    // The command's end closes the window.
    QPointer<CKMiniFrameWnd> frame = dlg->ckGetFrame();
    doc->ckOnEscape();
    spin(20);
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

TEST_F(ExeWindow, RangeBoxesAndAnInvalidRangeAtExecution) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("L2"), 2);
    addParam(20, QStringLiteral("L3"), 3);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    typeRange(dlg, CDlgOpPaExe::IDC_FIRST, QStringLiteral("5"));
    EXPECT_EQ(rangeText(dlg, CDlgOpPaExe::IDC_FIRST), QStringLiteral("3")) << "start beyond the records";
    // With the start at 3, row 0 lies before the range and loses its check mark.
    EXPECT_EQ(dlg->ckGetParamList()->GetCheck(0), 0);
    typeRange(dlg, CDlgOpPaExe::IDC_LAST, QStringLiteral("1"));
    EXPECT_EQ(rangeText(dlg, CDlgOpPaExe::IDC_LAST), QStringLiteral("3")) << "end below the start";
    // Typed 4 and 2 without Enter: execution repairs them to 2 and 3... and runs nothing.
    for (auto [id, text] :
         {std::pair{int(CDlgOpPaExe::IDC_FIRST), "4"}, std::pair{int(CDlgOpPaExe::IDC_LAST), "2"}}) {
        auto* box = dynamic_cast<CqnComboBox*>(dlg->GetDlgItem(id));
        ASSERT_NE(box, nullptr);
        // setEditText changes the text without an Enter key, so the boxes hold an unchecked range
        // when the button is pressed.
        box->setEditText(QString::fromLatin1(text));
    }
    const int steps = undoSteps();
    const double end0 = endX(0);
    press(dlg, CDlgOpPaExe::IDC_EXECUTE);
    // The typed pair was 4 and 2 with three records; capping 4 at 3 and putting the pair in
    // ascending order gives 2 and 3.
    EXPECT_EQ(rangeText(dlg, CDlgOpPaExe::IDC_FIRST), QStringLiteral("2"));
    EXPECT_EQ(rangeText(dlg, CDlgOpPaExe::IDC_LAST), QStringLiteral("3"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_DOUBLE_EQ(endX(0), end0);
}

TEST_F(ExeWindow, AnUncheckedRowIsSkippedButItsFormulaEvaluated) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B=A*2"), 2);
    addParam(20, QStringLiteral("C"), 3);
    addParam(30, QStringLiteral("D"), 4);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    // Records 1 to 3 of 4: the command stays after the run.
    typeRange(dlg, CDlgOpPaExe::IDC_LAST, QStringLiteral("3"));
    CkEditListCtrl* params = dlg->ckGetParamList();
    params->SetCheck(1, 0);
    // The check mark is set from code, so the notification of a user's click is sent by hand. The
    // row is in the high word: 1 * 65536 means row 1.
    tvui::SendMessage(dlg, CDlgOpPaExe::kParamNotify, KELN_CHECK, 1 * 65536);
    CkEditListCtrl* vars = dlg->ckGetVarList();
    // B is computed by its formula and D, the fourth record, is outside the range, so neither asks
    // for a value.
    EXPECT_EQ(column(vars, 0), (std::vector<QString>{"A", "C"}));
    typeCell(vars, 0, 2, QStringLiteral("15"));
    typeCell(vars, 1, 2, QStringLiteral("12"));
    EXPECT_EQ(column(vars, 2), (std::vector<QString>{"15", "12"}));
    press(dlg, CDlgOpPaExe::IDC_EXECUTE);
    // Must hold before the next lines read m_op: a command that had ended could no longer be read
    // through this pointer.
    ASSERT_EQ(doc->ckGetOperate(), m_op);
    // One entry per record, 1 meaning not executed: index 1 is the unchecked row, index 3 the
    // record beyond the end of the range.
    ASSERT_EQ(m_op->m_aSkip, (std::vector<UINT>{0, 1, 0, 1}));
    ASSERT_NE(var("B"), nullptr);
    // A was given 15, so B = 15 * 2 = 30, while the line of B keeps its length of 10.
    EXPECT_NEAR(var("B")->m_dValue, 30.0, 1e-9) << "the skipped formula is still evaluated";
    EXPECT_NEAR(endX(0), 15.0, 1e-9);
    EXPECT_NEAR(endX(1), 10.0, 1e-9) << "its line stays";
}

TEST_F(ExeWindow, RejectedInputKeepsTheVariableWithoutAValue) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B=A+K"), 2);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    CkEditListCtrl* vars = dlg->ckGetVarList();
    ASSERT_EQ(column(vars, 0), (std::vector<QString>{"A", "K"}));
    ASSERT_NE(var("K"), nullptr);
    ASSERT_TRUE(var("K")->m_bUnset);
    // The parenthesis is never closed, so the text does not parse as a value.
    typeCell(vars, 1, 2, QStringLiteral("(3"));
    EXPECT_EQ(boxes().back().text, QStringLiteral(u"数式エラー"));
    EXPECT_TRUE(var("K")->m_bUnset) << "a rejected value leaves the variable without one";
    EXPECT_EQ(vars->GetItemText(1, 2), QStringLiteral("?"));
    const int steps = undoSteps();
    press(dlg, CDlgOpPaExe::IDC_EXECUTE);
    EXPECT_EQ(boxes().back().text, QStringLiteral(u"変数入力値をセットしてください。"));
    EXPECT_EQ(undoSteps(), steps);
    // A bad formula typed into the parameter list: message 3013, the text back.
    typeCell(dlg->ckGetParamList(), 1, 2, QStringLiteral("B=(A"));
    EXPECT_EQ(messageIds().back(), 3013u);
    // The cell shows the former formula again, so a rejected edit does not stay visible as if it
    // had been taken.
    EXPECT_EQ(dlg->ckGetParamList()->GetItemText(1, 2), QStringLiteral("B=A+K"));
}

TEST_F(ExeWindow, HeaderClicksSortOneWayThenTheOther) {
    const char* texts[] = {"10", "abc", "9", "1a", "2"};
    for (int i = 0; i < 5; ++i)
        addParam(10.0 * i, QString::fromLatin1(texts[i]), i + 1);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    CkEditListCtrl* params = dlg->ckGetParamList();
    clickHeading(params, 2);
    // Plain numbers come first, by value, so 9 stands before 10; texts that are not wholly numeric
    // follow, which puts "1a" after 10.
    const std::vector<QString> up{"2", "9", "10", "1a", "abc"};
    EXPECT_EQ(column(params, 2), up);
    EXPECT_EQ(names(*m_op), up) << "the records follow";
    // The numbers in column 0 count positions and do not travel with the records: they read 1 to 5
    // after the sort too.
    EXPECT_EQ(column(params, 0), (std::vector<QString>{"1", "2", "3", "4", "5"}));
    clickHeading(params, 2);
    EXPECT_EQ(column(params, 2), (std::vector<QString>{"abc", "1a", "10", "9", "2"}));
    clickHeading(params, 2);
    EXPECT_EQ(column(params, 2), up) << "the same order every time";
    clickHeading(params, 0);
    EXPECT_EQ(column(params, 2), up) << "column 0 is never sorted";
}

TEST_F(ExeWindow, ADeactivationHidesOnlyWhenTheTimerFires) {
    addParam(0, QStringLiteral("A"), 1);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    CKMiniFrameWnd* frame = dlg->ckGetFrame();
    ASSERT_TRUE(frame->isVisible());
    // A known position, so that the saved one and the restored one can both be compared with it.
    frame->setGeometry(QRect(QPoint(120, 90), frame->size()));
    dlg->ckShow(FALSE, TRUE, FALSE);
    EXPECT_TRUE(frame->isVisible());
    // Hiding is only scheduled: the frame stays visible while the 100 ms timer runs. An interval
    // of 0, as checked below, means that no timer is pending.
    EXPECT_EQ(dlg->TimerInterval(CDlgOpPaExe::kHideTimer), 100u);
    // A quick reactivation keeps it.
    dlg->ckShow(TRUE, TRUE, FALSE);
    EXPECT_EQ(dlg->TimerInterval(CDlgOpPaExe::kHideTimer), 0u);
    EXPECT_TRUE(frame->isVisible());
    dlg->ckShow(FALSE, TRUE, FALSE);
    // Fires the timer directly instead of waiting for it, which keeps the test independent of real
    // time.
    EXPECT_TRUE(dlg->FireTimer(CDlgOpPaExe::kHideTimer));
    EXPECT_FALSE(frame->isVisible());
    // Hiding stores the frame's position in the profile under PAEXE.
    EXPECT_EQ(CkProfileWorkMemo().GetWindowPos(u"PAEXE"), CPoint(120, 90));
    // Moved away while hidden: coming back to (120, 90) then proves that the stored position is
    // applied and not merely the one the frame still had.
    frame->setGeometry(QRect(QPoint(0, 0), frame->size()));
    dlg->ckShow(TRUE, TRUE, FALSE);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(120, 90)) << "shown where it was";
}

// Commas and both line break characters separate tokens alike, and empty tokens are dropped before
// pairing. In "a,10,b" the b is left without a partner and is discarded.
TEST(ParamDataText, TokensInPairs) {
    using Rows = std::vector<std::pair<QString, QString>>;
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,10\r\n\r\nb,20\r\n", {{"a", "10"}, {"b", "20"}}},
        {"a,10,b", {{"a", "10"}}},
        {"a\n10\nb\r20", {{"a", "10"}, {"b", "20"}}},
        {",a,1", {{"a", "1"}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_kParseParamDataText(QString::fromLatin1(c.text)), c.rows) << c.text;
    // The leading number counts and the rest is ignored; a text without one gives 0.
    EXPECT_DOUBLE_EQ(_kParamDataValue(QStringLiteral("12.5mm")), 12.5);
    EXPECT_DOUBLE_EQ(_kParamDataValue(QStringLiteral("x")), 0.0);
    EXPECT_EQ(_kComposeParamDataText({{"a", "10"}, {"b", "2.5"}}), QStringLiteral("a,10\r\nb,2.5\r\n"));
    // The name is what stands before "=", without the surrounding blanks, or the whole text when
    // there is no "=".
    EXPECT_EQ(_kParseParamVarName(QStringLiteral(" \tW = L*2")), QStringLiteral("W"));
    EXPECT_EQ(_kParseParamVarName(QStringLiteral("L1")), QStringLiteral("L1"));
    EXPECT_EQ(_kParseParamVarName(QStringLiteral("=3")), QString());
}

TEST_F(ExeWindow, DataFilesReadWriteAndRoundTripInInputUnits) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B=A+K"), 2);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set before the command starts. With a factor of 1, the checks below would pass even if
    // lengths were never converted.
    base()->ckGetCZlEnv()->kSetUnitLenth(10.0);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    const double unit = m_op->ckGetUnitScale();
    ASSERT_GT(std::abs(unit - 1.0), 0.5) << "a unit factor other than 1";
    // Writing with a "?" is refused and makes no file.
    const QString out = dir.filePath(QStringLiteral("vars.csv"));
    // K still has no value here, so the write fails before a file is created.
    EXPECT_FALSE(dlg->ckWriteDataFile(out, TRUE));
    EXPECT_FALSE(QFile::exists(out));
    // UTF-16 with its mark, and the code page: known names set, unknown ones passed over.
    const QString utf16 = dir.filePath(QStringLiteral("u.csv"));
    ASSERT_TRUE(muSaveTxtFile(utf16, QStringLiteral("A,3\r\nZZ,5\r\nK,4\r\n"), 0));
    ASSERT_TRUE(dlg->ckLoadDataFile(utf16, 0));
    ASSERT_NE(var("A"), nullptr);
    EXPECT_DOUBLE_EQ(var("A")->m_dValue, 3.0 * unit) << "lengths in input units";
    EXPECT_DOUBLE_EQ(var("K")->m_dValue, 4.0) << "a name no record bears as it stands";
    EXPECT_FALSE(var("K")->m_bUnset);
    const QString oem = dir.filePath(QStringLiteral("o.csv"));
    ASSERT_TRUE(muSaveTxtFile(oem, QStringLiteral("A,7\r\n"), 1));
    ASSERT_TRUE(dlg->ckLoadDataFile(oem, 0));
    EXPECT_DOUBLE_EQ(var("A")->m_dValue, 7.0 * unit);
    // Round trip: what is written reads back to the same values.
    EXPECT_EQ(column(dlg->ckGetVarList(), 2), (std::vector<QString>{"7", "4"}));
    ASSERT_TRUE(dlg->ckWriteDataFile(out, FALSE));
    // Both values are cleared so that the reload, and not a leftover, must bring them back.
    var("A")->m_dValue = 0;
    var("K")->m_dValue = 0;
    ASSERT_TRUE(dlg->ckLoadDataFile(out, 0));
    EXPECT_DOUBLE_EQ(var("A")->m_dValue, 7.0 * unit);
    EXPECT_DOUBLE_EQ(var("K")->m_dValue, 4.0);
    QString text;
    ASSERT_TRUE(muLoadTxtFile(out, text));
    EXPECT_EQ(text, QStringLiteral("A,7\r\nK,4\r\n"));
    // The write button: the kind chosen in the file chooser decides the form.
    for (int kind : {0, 1}) {
        const QString chosen = dir.filePath(QStringLiteral("chosen%1.csv").arg(kind));
        // The handler captures chosen and kind by reference, so it has to be replaced by the
        // previous one before this pass of the loop ends. Its checks are EXPECT because ASSERT
        // cannot be used in a lambda that returns a value.
        auto previous = plat::setFileChooseHandler([&](const plat::FileChooseRequest& r) {
            EXPECT_FALSE(r.open);
            EXPECT_EQ(r.filters.size(), 2);
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{chosen}, kind});
        });
        press(dlg, CDlgOpPaExe::IDC_WRITE);
        plat::setFileChooseHandler(std::move(previous));
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kind;
        const QByteArray bytes = f.readAll();
        // Kind 1 writes UTF-16 with its mark and kind 0 plain bytes, the reverse of the last
        // argument of muSaveTxtFile above, where 0 gives UTF-16.
        EXPECT_EQ(bytes.startsWith("\xFF\xFE"), kind == 1) << kind;
        // The two rows are 10 characters, hence 20 bytes in UTF-16. The cast takes them in the
        // machine's own byte order, which matches the FF FE mark on a little-endian machine.
        EXPECT_EQ(bytes, kind == 1 ? QByteArray("\xFF\xFE") +
                                         QByteArray(reinterpret_cast<const char*>(u"A,7\r\nK,4\r\n"), 20)
                                   : QByteArray("A,7\r\nK,4\r\n"));
    }
    // A missing file: message, nothing read.
    EXPECT_FALSE(dlg->ckLoadDataFile(dir.filePath(QStringLiteral("none.csv")), 0));
    EXPECT_EQ(boxes().back().text, QStringLiteral(u"指定ファイルがオープンできません！"));
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// Adds nothing to the fixture; it only gives the test below a suite name of its own.
class ExeWindowMove : public ExeWindow {};

TEST_F(ExeWindowMove, ArrowsMoveTheSelectedRecordAndCloseEndsTheCommand) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B"), 2);
    addParam(20, QStringLiteral("C"), 3);
    CDlgOpPaExe* dlg = start();
    ASSERT_NE(dlg, nullptr);
    QWidget* up = dlg->GetDlgItem(CDlgOpPaExe::IDC_UP);
    QWidget* down = dlg->GetDlgItem(CDlgOpPaExe::IDC_DOWN);
    // No row is selected yet, so there is nothing to move in either direction.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    // The first row: only ▼.
    tvui::SendMessage(dlg, CDlgOpPaExe::kParamNotify, KELN_LBUTTONDOWN, 0 * 65536 + 2);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    const int steps = undoSteps();
    press(dlg, CDlgOpPaExe::IDC_DOWN);
    EXPECT_EQ(names(*m_op), (std::vector<QString>{"B", "A", "C"}));
    EXPECT_EQ(column(dlg->ckGetParamList(), 2), (std::vector<QString>{"B", "A", "C"}));
    // The selection follows the moved record, so the press of the up button below takes A back to
    // the top without selecting it again.
    EXPECT_EQ(dlg->ckGetSelectedRow(), 1);
    EXPECT_EQ(undoSteps(), steps + 1) << "the order written as one step";
    press(dlg, CDlgOpPaExe::IDC_UP);
    EXPECT_EQ(names(*m_op), (std::vector<QString>{"A", "B", "C"}));
    // The last row: only ▲.
    tvui::SendMessage(dlg, CDlgOpPaExe::kParamNotify, KELN_LBUTTONDOWN, 2 * 65536 + 2);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    // 閉じる ends the command and its window.
    QPointer<CKMiniFrameWnd> frame = dlg->ckGetFrame();
    press(dlg, IDCANCEL);
    spin(20);
    // Compares addresses only, since the ended command may already be deleted.
    EXPECT_NE(doc->ckGetOperate(), static_cast<CKOperate*>(m_op));
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

} // namespace
} // namespace paramexetest
