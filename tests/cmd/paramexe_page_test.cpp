// The pages of the parametric execution command in the property sheet, driven through their
// controls: the parameter list (rows, header sort, rename in place, "▲"/"▼" and Apply) and the
// execution page (range edits, values typed into the input column, execute).

#include "paramexe_support.h"
#include "tests/support/test_env.h"

#include "cmd/app/doc.h"
#include "cmd/pages/prop_pg_param.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/draw/kui.h"
#include "db/edit/undo/undo_test_hook.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/list_head_sort.h"
#include "ui/kit/prop_sheet.h"
#include "ui/kit/qn_edit.h"

#include <QPushButton>
#include <QTest>

namespace paramexetest {
namespace {

// The tests work on one running command through its sheet: startWithSheet() comes first and fills
// m_op, then listPage() or exePage() brings a page to the front, and the typing and clicking
// helpers send key and mouse events to its controls. The page getters answer null when the sheet
// is not there, so a test asserts on each pointer before it goes on.
class ExePage : public ParamExeTest {
protected:
    // sm_PinOn is static and outlives the fixture. It is cleared before the base set-up and again
    // after the base tear-down, so that no value comes in from an earlier test or goes on to a
    // later one.
    void SetUp() override {
        CkPropertySheet::sm_PinOn = 0;
        ParamExeTest::SetUp();
    }
    void TearDown() override {
        ParamExeTest::TearDown();
        CkPropertySheet::sm_PinOn = 0;
    }
    // Starts 1335 with its sheet shown; the sheet.
    CKPropSheet* startWithSheet() {
        m_op = startExe();
        if (!m_op) return nullptr;
        doc->ckChangePropSheet(1, 0);
        // Without a frame nothing is shown and sheet() below answers null, which stops the test at
        // its ASSERT_NE.
        if (CKSheetFrame* f = doc->ckGetSheetFrame()) f->ckShow(8);
        spin(20);
        return sheet();
    }
    // Looked up through the document on each call instead of being kept, so the fixture holds no
    // pointer to a sheet that may be gone.
    CKPropSheet* sheet() const {
        CKSheetFrame* f = doc ? doc->ckGetSheetFrame() : nullptr;
        return f ? f->ckGetPropSheet() : nullptr;
    }
    // Activates page 0 before handing it out, so that the clicks and keys of a test go to controls
    // in view. A page of another class comes back as null from the cast.
    CKPropPgParamExe* listPage() {
        if (!sheet()) return nullptr;
        sheet()->SetActivePage(0);
        spin(0);
        return dynamic_cast<CKPropPgParamExe*>(sheet()->GetPage(0));
    }
    CKPropPgParamExeDo* exePage() {
        if (!sheet()) return nullptr;
        sheet()->SetActivePage(1);
        spin(0);
        return dynamic_cast<CKPropPgParamExeDo*>(sheet()->GetPage(1));
    }
    // Goes down the rows in their present order, so a comparison with a literal vector checks the
    // number of rows and their order along with the texts.
    static std::vector<QString> column(CkEditListCtrl* list, int col) {
        std::vector<QString> out;
        for (int r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, col));
        return out;
    }
    // Types text into a cell through the list's editor and ends it with Enter.
    static void typeCell(CkEditListCtrl* list, int row, int col, const QString& text) {
        // A failed ASSERT leaves only this helper, not the test that called it; the caller's own
        // expectations still run.
        ASSERT_TRUE(list->EditItem(row, col));
        CItemEdit* e = list->GetEdit();
        ASSERT_NE(e, nullptr);
        // With the old text selected the first key replaces it; otherwise the keys would be added
        // to what the cell already holds.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // A click on the heading of column col.
    static void clickHeading(CkEditListCtrl* list, int col) {
        // The left edge of the column is the sum of the widths before it: for column 3 those of 0,
        // 1 and 2. The click goes 3 pixels further in, at half the heading's height. This holds
        // only while the list is not scrolled sideways.
        int x = 0;
        for (int c = 0; c < col; ++c) x += list->GetColumnWidth(c);
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(x + 3, list->HeaderHeight() / 2));
        spin(0);
    }
    // Takes the plain widget that GetDlgItem() gives: a missing control and one of another class
    // both end as a null cast, which the assertion reports.
    static void typeEdit(QWidget* w, const QString& text) {
        auto* e = dynamic_cast<CqnEdit*>(w);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    // Goes through the button and not straight to m_op->ckExecute(), so the page's own reading of
    // its edits and its message boxes are part of what is tested.
    void clickExecute(CKPropPgParamExeDo* page) {
        auto* b = dynamic_cast<QPushButton*>(page->GetDlgItem(CKPropPgParamExeDo::IDC_EXECUTE));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        spin(20);
    }
    // Keeps the order of boxes(), so back() is the latest message. With no box shown the result is
    // empty and back() must not be called on it.
    std::vector<UINT> messageIds() const {
        std::vector<UINT> out;
        for (const auto& r : boxes()) out.push_back(r.messageId);
        return out;
    }

    // Null until startWithSheet() has run; the fixture only looks through it and never deletes it.
    CKOpParamExe* m_op = nullptr;
};

TEST_F(ExePage, TheSheetShowsTheListAndTheExecutionPage) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("W=L1*2"), 2);
    CKPropSheet* s = startWithSheet();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetPageCount(), 2);
    EXPECT_EQ(s->GetPage(0)->GetCaption(), QStringLiteral(u"一覧"));
    EXPECT_EQ(s->GetPage(1)->GetCaption(), QStringLiteral(u"実行"));
    CKPropPgParamExe* list = listPage();
    ASSERT_NE(list, nullptr);
    list->ckUpdatePage(0);
    EXPECT_EQ(column(list->ckGetList(), 0), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(column(list->ckGetList(), 2), (std::vector<QString>{"L1", "W=L1*2"}));
    // Both lines are drawn 10 long, so W shows its measure 10 here and not the 20 its formula
    // would give.
    EXPECT_EQ(column(list->ckGetList(), 3), (std::vector<QString>{"10", "10"}));
    EXPECT_EQ(column(list->ckGetList(), 4), (std::vector<QString>{u"通常"_qs, u"通常"_qs}));
    // The variables of the execution page: L1 at its measure; W is computed.
    CKPropPgParamExeDo* exe = exePage();
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(column(exe->ckGetList(), 0), (std::vector<QString>{"L1"}));
    EXPECT_EQ(column(exe->ckGetList(), 2), (std::vector<QString>{"10"}));
    // The whole page fits in the sheet's frame, its last row too.
    QWidget* frame = doc->ckGetSheetFrame();
    QWidget* repeat = exe->GetDlgItem(CKPropPgParamExeDo::IDC_REPEAT);
    ASSERT_NE(repeat, nullptr);
    // The control's rectangle is moved into the frame's coordinates first; contains() then fails
    // if even a part of it is cut off.
    EXPECT_TRUE(frame->rect().contains(QRect(repeat->mapTo(frame, QPoint(0, 0)), repeat->size())));
    EXPECT_TRUE(frame->rect().contains(QRect(exe->mapTo(frame, QPoint(0, 0)), exe->size())));
    // Both pages as a person sees them.
    const QImage shotExe = doc->ckGetSheetFrame()->grab().toImage();
    EXPECT_TRUE(shotExe.save(tvtest::artifactPath(QStringLiteral("paramexe_sheet_exe.png"))));
    // Called only to bring the list page back to the front for the second picture; the result is
    // not needed.
    listPage();
    const QImage shotList = doc->ckGetSheetFrame()->grab().toImage();
    EXPECT_TRUE(shotList.save(tvtest::artifactPath(QStringLiteral("paramexe_sheet_list.png"))));
}

// The scales 1, 10 and 0.9 make lines of 10, 100 and 9. Sorted as texts they would come as 10,
// 100, 9, so the expected 9, 10, 100 can only come from a comparison of numbers.
TEST_F(ExePage, HeaderClicksSortNumbersAsNumbers) {
    addParam(0, QStringLiteral("A"), 1, 1.0);
    addParam(10, QStringLiteral("B"), 2, 10.0);
    addParam(20, QStringLiteral("C"), 3, 0.9);
    ASSERT_NE(startWithSheet(), nullptr);
    CKPropPgParamExe* page = listPage();
    ASSERT_NE(page, nullptr);
    CkEditListCtrl* list = page->ckGetList();
    // "実行順" does not sort; "測定値" sorts 9, 10, 100, then the other way.
    clickHeading(list, 0);
    EXPECT_EQ(column(list, 2), (std::vector<QString>{"A", "B", "C"}));
    clickHeading(list, 3);
    EXPECT_EQ(column(list, 3), (std::vector<QString>{"9", "10", "100"}));
    // Column 0 counts the rows as they stand and so still reads 1, 2, 3 after the sort, while the
    // command's records have already changed places before Apply.
    EXPECT_EQ(column(list, 0), (std::vector<QString>{"1", "2", "3"}));
    EXPECT_EQ(names(*m_op), (std::vector<QString>{"C", "A", "B"}));
    clickHeading(list, 3);
    EXPECT_EQ(column(list, 3), (std::vector<QString>{"100", "10", "9"}));
    // Apply writes the order: one step.
    const int steps = undoSteps();
    ASSERT_TRUE(page->ckApplyPage(0));
    EXPECT_EQ(undoSteps(), steps + 1);
    CKParamExeAr now;
    // Read back from the drawing, not from the command, to see that Apply wrote the order: B with
    // 100 leads after the descending sort.
    group()->ckGetCKParamExeAr(now);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("B"));
    // Numbers against a word compare as texts.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"9", "10", -1}, {"100", "10", 1}, {"-1.5", "+2", -1}, {"10", "A", -1}, {"A", "10", 1}, {"a", "B", 1}};
    for (const Case& c : cases) {
        // Only the sign of the result counts. As texts "9" would follow "10" and "-1.5" would
        // follow "+2", so these pairs need the numeric way; "a" after "B" shows that the text way
        // minds upper and lower case.
        const int k = kCompareCellTexts(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ(k < 0 ? -1 : (k > 0 ? 1 : 0), c.sign) << c.a << " " << c.b;
    }
}

TEST_F(ExePage, RenameInPlaceAndMoveWithTheArrows) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B"), 2);
    addParam(20, QStringLiteral("C"), 3);
    ASSERT_NE(startWithSheet(), nullptr);
    CKPropPgParamExe* page = listPage();
    ASSERT_NE(page, nullptr);
    CkEditListCtrl* list = page->ckGetList();
    const int steps = undoSteps();
    typeCell(list, 1, 2, QStringLiteral("B=A+1"));
    // A rename is a step of its own as soon as the edit ends. The two moves further down add just
    // one more, at Apply, which makes steps + 2.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(m_op->m_params[1].ckGetName(), QStringLiteral("B=A+1"));
    // A text that does not parse: message 3013, the cell back, nothing recorded.
    typeCell(list, 2, 2, QStringLiteral("C=(A"));
    EXPECT_EQ(messageIds().back(), 3013u);
    EXPECT_EQ(list->GetItemText(2, 2), QStringLiteral("C"));
    EXPECT_EQ(undoSteps(), steps + 1);
    // Select the first row, move it down twice.
    QRect r;
    CRect cell;
    ASSERT_TRUE(list->GetSubItemRect(0, 1, &cell));
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(cell.left + 3, (cell.top + cell.bottom) / 2));
    spin(0);
    EXPECT_EQ(page->ckGetSelRow(), 0);
    auto* down = dynamic_cast<QPushButton*>(page->GetDlgItem(CKPropPgParamExe::IDC_DOWN));
    auto* up = dynamic_cast<QPushButton*>(page->GetDlgItem(CKPropPgParamExe::IDC_UP));
    ASSERT_NE(down, nullptr);
    EXPECT_FALSE(up->isEnabled());
    // The selection goes along with the moved row, so the second click takes the same record
    // further: A B C, then B A C, then B C A.
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    spin(0);
    EXPECT_EQ(page->ckGetSelRow(), 2);
    EXPECT_FALSE(down->isEnabled());
    EXPECT_EQ(column(list, 2), (std::vector<QString>{"B=A+1", "C", "A"}));
    // Column 1 travels with its row and keeps the number given in addParam(): A, added as 1, is
    // now last.
    EXPECT_EQ(column(list, 1), (std::vector<QString>{"2", "3", "1"}));
    ASSERT_TRUE(page->ckApplyPage(0));
    EXPECT_EQ(undoSteps(), steps + 2);
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[2].ckGetName(), QStringLiteral("A"));
}

TEST_F(ExePage, RangeValuesAndExecution) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("L2"), 2);
    addParam(20, QStringLiteral("L3=L1+L2"), 3);
    addParam(30, QStringLiteral("L4"), 4);
    addParam(40, QStringLiteral("L5"), 5);
    ASSERT_NE(startWithSheet(), nullptr);
    CKPropPgParamExeDo* page = exePage();
    ASSERT_NE(page, nullptr);
    CkEditListCtrl* list = page->ckGetList();
    // L3 is computed from L1 and L2, so it takes no input and has no row.
    EXPECT_EQ(column(list, 0), (std::vector<QString>{"L1", "L2", "L4", "L5"}));
    // From 3 to 2: corrected to 2..3, nothing executed.
    typeEdit(page->GetDlgItem(CKPropPgParamExeDo::IDC_FIRST), QStringLiteral("3"));
    // Set as text with no Enter after it, so it is the click on execute that has to read the 2 and
    // put the range in order.
    dynamic_cast<CqnEdit*>(page->GetDlgItem(CKPropPgParamExeDo::IDC_LAST))->setText(QStringLiteral("2"));
    const int steps = undoSteps();
    clickExecute(page);
    EXPECT_EQ(m_op->m_nFirst, 2);
    EXPECT_EQ(m_op->m_nLast, 3);
    EXPECT_EQ(undoSteps(), steps);
    // Record 2 needs L2, and record 3, L3=L1+L2, needs L1 as well, which therefore comes second
    // although its own record is outside the range. L4 and L5 drop out. From here row 0 is L2 and
    // row 1 is L1.
    EXPECT_EQ(column(list, 0), (std::vector<QString>{"L2", "L1"}));
    // "2*3" is stored as 6; a value beyond the range is refused with 3059 and stays.
    typeCell(list, 0, 2, QStringLiteral("2*3"));
    EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(_kFindParamVar(m_op->ckVars(), QStringLiteral("L2"))->m_dValue, 6);
    typeCell(list, 1, 2, QStringLiteral("2e15"));
    EXPECT_EQ(messageIds().back(), 3059u);
    EXPECT_DOUBLE_EQ(_kFindParamVar(m_op->ckVars(), QStringLiteral("L1"))->m_dValue, 10);
    // Hostile values: each is refused with the box and the variable keeps its value.
    for (const char* bad : {"nosuch(2)", "1e400", "((1", "1)", "1/0"}) {
        // Earlier refusals have left boxes behind, so back() alone could match an old one; the
        // count has to grow for each text.
        const size_t shown = boxes().size();
        typeCell(list, 1, 2, QString::fromLatin1(bad));
        ASSERT_GT(boxes().size(), shown) << bad;
        EXPECT_EQ(boxes().back().text, QStringLiteral(u"数式エラー")) << bad;
        EXPECT_DOUBLE_EQ(_kFindParamVar(m_op->ckVars(), QStringLiteral("L1"))->m_dValue, 10) << bad;
    }
    typeCell(list, 1, 2, QStringLiteral("4"));
    // Records 2 and 3: L2 becomes 6, L3 = 4 + 6.
    clickExecute(page);
    // Record 1 is outside the range, so the line of L1 stays at 10; its value 4 only goes into the
    // sum for L3.
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_NEAR(endX(1), 6, 1e-9);
    EXPECT_NEAR(endX(2), 10, 1e-9);
    EXPECT_EQ(current(), m_op);
    // One undo takes the run back.
    doc->ckOnEditUndo(nullptr);
    // The count was taken before the values were typed, so this also shows that typing them
    // recorded no step.
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(endX(1), 10, 1e-9);
}

TEST_F(ExePage, UnsetValuesAndAFailingDrawing) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("W=Q*2"), 2);
    ASSERT_NE(startWithSheet(), nullptr);
    CKPropPgParamExeDo* page = exePage();
    ASSERT_NE(page, nullptr);
    CkEditListCtrl* list = page->ckGetList();
    EXPECT_EQ(column(list, 0), (std::vector<QString>{"L1", "Q"}));
    // No parameter is named Q, so there is no measure to start from and the cell shows "?" until a
    // value is typed.
    EXPECT_EQ(column(list, 2), (std::vector<QString>{"10", "?"}));
    const int steps = undoSteps();
    clickExecute(page);
    EXPECT_EQ(boxes().back().text, QStringLiteral(u"変数入力値をセットしてください。"));
    typeCell(list, 1, 2, QStringLiteral("7"));
    m_op->m_params[0].m_dNewVal = 0;
    // Makes the first undo step fail to begin. It is set just before the click and taken back
    // right after it, so that it touches this run only.
    ckFailUndoBeginsForTests(1);
    clickExecute(page);
    ckFailUndoBeginsForTests(0);
    EXPECT_EQ(messageIds().back(), 3014u);
    // Covers both clicks: the one refused for the unset Q and the one whose step could not begin.
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(endX(0), 10, 1e-9);
}

} // namespace
} // namespace paramexetest
