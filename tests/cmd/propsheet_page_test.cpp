// The page base: Apply refused on an input error, the end of the selection after the sheet's
// Apply in the select command, the context menu, the label click and the helpers without an
// operation.

#include "propsheet_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "platform/dialogs.h"
#include "ui/kit/qn_edit.h"

#include <QApplication>
#include <QTest>

using namespace sheettest;

namespace {

using PropPage = SheetTest;

// The dimension modify command's typed-value mark.
class MarkedOp : public PageOp, public CKTypedValueMark {
public:
    MarkedOp(int kind, int mark) : PageOp(10401, {10031, 10002}, 0), m_kind(kind), m_mark(mark) { m_keepSel = TRUE; }
    int ckGetSelKind() override { return m_kind; }
    int ckGetTypedValueMark() const override { return m_mark; }
    int m_kind, m_mark;
};

// Marks each entity first and then enters it in the group under its index, so ckGetSelCn() is
// above 0 afterwards. An empty group leaves nothing selected.
void selectAll(CZlEntGrp* g) {
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(i);
        e->_ckSelOn();
        g->_ckIncSelCnAr(e, i);
    }
}

TEST_F(PropPage, ApplyRefusedOnInputError) {
    begin(new PageOp(10401, {10031}, 0));
    StubPage* page = stub(0);
    ASSERT_NE(page, nullptr);
    auto* edit = new CqnEdit(page);
    // The static pointer names the edit whose input is at fault. While it is set, OnApply answers
    // FALSE and the page's own apply is not reached.
    CqnEdit::QNEDIT_ERRNO = edit;
    EXPECT_FALSE(page->OnApply());
    EXPECT_EQ(page->applied, 0);
    // Cleared before the edit is deleted, so that the static pointer never outlives the control it
    // names.
    CqnEdit::QNEDIT_ERRNO = nullptr;
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(page->applied, 1);
    delete edit;
}

TEST_F(PropPage, ApplyFinishEndsTheSelectionInTheSelectCommand) {
    struct Row {
        UINT cmd;
        int kind;
        int mark;
        bool cleared;
    } rows[] = {
        {ID_SELECT, 3, 0, true},
        {ID_SELECT, 102, 0, true},
        {ID_SELECT, 102, 1, false}, // a typed dimension value keeps the selection
        {kTestCmdId, 3, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cmd << " kind " << r.kind << " mark " << r.mark);
        addLine({0, 0}, {10, 0});
        selectAll(group());
        ASSERT_GT(group()->ckGetSelCn(), 0);
        begin(new MarkedOp(r.kind, r.mark), r.cmd);
        auto* page = dynamic_cast<CKPropPage*>(sheet()->GetPage(sheet()->GetPageCount() - 1));
        ASSERT_NE(page, nullptr);
        // Commands may already be waiting for the frame, so only the difference counts: 1 when the
        // selection ended, 0 when it was kept.
        const int posted = tvui::PostedMessageCount(frame, WM_COMMAND);
        page->OnApplyFinish();
        EXPECT_EQ(group()->ckGetSelCn() == 0, r.cleared);
        EXPECT_EQ(tvui::PostedMessageCount(frame, WM_COMMAND) - posted, r.cleared ? 1 : 0);
        // Runs the waiting events, so a command posted by this row does not reach the operation of
        // the next one.
        spin(0);
    }
}

TEST_F(PropPage, ContextMenuOfTheOperation) {
    int asked = 0;
    // Counts the requests and answers 0, so no menu command is chosen. The lambda refers to the
    // local counter and has to be taken out before the test returns.
    plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) {
        ++asked;
        return 0u;
    });
    // In the select command a selection suppresses the operation's menu, in the other command it
    // does not. A menu id of 0 shows nothing.
    struct Row {
        UINT cmd;
        bool selected;
        UINT menu;
        int shown;
    } rows[] = {
        {ID_SELECT, true, 300, 0}, {ID_SELECT, false, 300, 1}, {kTestCmdId, true, 300, 1}, {kTestCmdId, false, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cmd << " selected " << r.selected << " menu " << r.menu);
        if (r.selected) {
            addLine({0, 0}, {10, 0});
            selectAll(group());
        }
        auto* op = new PageOp(10401, {10031}, 0);
        op->m_popup = r.menu;
        op->m_keepSel = TRUE;
        begin(op, r.cmd);
        // The rows share one document, so a row without a selection has to drop what an earlier
        // row may have left selected.
        if (!r.selected) doc->ckClearSel(0, 2, 0);
        sheetFrame()->ckShow(8);
        spin(0);
        asked = 0;
        QTest::mouseClick(stub(0), Qt::RightButton, {}, QPoint(190, 60));
        EXPECT_EQ(asked, r.shown);
    }
    plat::setPopupMenuHandler(nullptr);
}

TEST_F(PropPage, LabelClickFocusesNextUsableControl) {
    begin(new PageOp(10401, {10031}, 0));
    sheetFrame()->ckShow(8);
    // focusWidget() answers null unless a window of the application is active.
    sheetFrame()->activateWindow();
    QApplication::setActiveWindow(sheetFrame());
    spin(0);
    StubPage* page = stub(0);
    QWidget* label = tvui::GetDlgItem(page, 500);
    ASSERT_NE(label, nullptr);
    // geometry() is in the parent's coordinates, which fits a click sent to the page and not to
    // the label.
    QTest::mouseClick(page, Qt::LeftButton, {}, label->geometry().center());
    spin(0);
    // 501 is hidden and 502 disabled.
    EXPECT_EQ(QApplication::focusWidget(), tvui::GetDlgItem(page, 503));
}

TEST_F(PropPage, HelpersWithoutAnOperation) {
    StubPage page(10031);
    double x = 5, y = 5;
    EXPECT_EQ(page.ckOpeInputPoint(), -1);
    EXPECT_EQ(page.ckOpeSetPoint(1, 2, FALSE), -1);
    EXPECT_FALSE(page.ckOpeGetValue(-1, &x, &y));
    EXPECT_EQ(page.ckGetUnitScale(0), 1.0);
    EXPECT_TRUE(page.ckCheckInput());
    EXPECT_FALSE(page.ckApplyPage(0));
    BYTE flag = 0xC0;
    // Only bit 0 may change: 0xC0 becomes 0xC1 and then 0xC0 again, with the two top bits kept.
    EXPECT_EQ(*_kSetFlagBit0(TRUE, &flag), 0xC1);
    EXPECT_EQ(*_kSetFlagBit0(FALSE, &flag), 0xC0);
}

TEST_F(PropPage, StepPointsOfTheOperation) {
    auto* op = begin(new PageOp(10401, {10031}, 0));
    StubPage* page = stub(0);
    doc->ckChangeVtCurr({3.0, 4.0});
    double x = -1, y = -1;
    EXPECT_TRUE(page->ckOpeGetStepPoint(op->ckGetPoint(), 0, &x, &y));
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(y, 4.0);
    // A step after the current one has no point yet. The outputs are set to 0 and do not keep the
    // 3 and 4 of the call before.
    EXPECT_FALSE(page->ckOpeGetStepPoint(op->ckGetPoint() + 1, 0, &x, &y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

} // namespace
