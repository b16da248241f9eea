// The dimension modify page over a stand-in of the dimension modify command: radios enabled by
// the command for one or several dimensions, the interrupt check box, no restart by the
// selected radio, no leaving the page during an action, the value dialogs' change bits, and
// the typed point handed over by Enter.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_dim.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "tests/db/dimedit_support.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QTest>

using namespace sheettest;

namespace {

// The dimension modify command as the page sees it: the actions it starts are recorded; kinds
// 1, 3, 4 and 5 need a single dimension.
class DimOp : public PageOp, public CKSelDimEdit {
public:
    explicit DimOp(CZlEntGrp* group) : PageOp(10488, {10031, 10009}, 1), m_pGroup(group) { m_keepSel = TRUE; }
    int ckGetSelKind() override { return 102; }
    // The tests also set m_kind directly, to act as a command that ended or changed its action by
    // itself.
    int ckGetEditKind() override { return m_kind; }
    // Accepts each kind and keeps it as the running action. Nothing here ends an action, so a test
    // that needs an idle command sets m_kind back to 0.
    BOOL ckStartEdit(int kind) override {
        started.push_back(kind);
        m_kind = kind;
        return TRUE;
    }
    // With one dimension selected the kinds 1 to 7 give on, on, on, on, on, off, on. With three
    // selected only 2 and 7 remain on, and without a selection everything is off.
    int ckIsEnable(int kind) override {
        const int n = m_pGroup->ckGetSelCn();
        if (n < 1) return 0;
        if (kind == 1 || kind == 3 || kind == 4 || kind == 5) return n == 1;
        return kind != 6;
    }
    int ckGetInterruptDir() override { return m_dir; }
    void ckSetInterruptDir(int dir) override { m_dir = dir; }
    void ckMoveDimLine() override { ++moved; }
    void ckSetLeaderMode(int mode) override { leaderMode = mode; }
    // The result stands for what the user changed in the dialog: bit 1 the value, bit 2 the
    // attributes, 0 for a cancelled dialog.
    int ckEditValueText(int) override {
        ++valueDialogs;
        return valueBits;
    }
    // Unlike the value dialog it reports no separate bits, only changed or not changed.
    int ckApplyTerm(int) override {
        ++termDialogs;
        return valueBits ? 1 : 0;
    }
    // When this flag is set after a dialog, the page applies the change at once and then clears
    // the flag.
    int ckIsValueEditFlag() override { return valueEditFlag; }
    void ckSetValueEditFlag(int on) override { valueEditFlag = on; }
    void ckApplyDimEdit(int arg) override { applied.push_back(arg); }
    int ckGetFirstDimForm() override { return form; }
    int ckGetFirstEntType() override { return entType; }
    int ckInputCoord(double a, double b) override {
        typed.push_back({a, b});
        return 1;
    }
    CZlEntGrp* m_pGroup;
    int m_kind = 0, m_dir = 0, moved = 0, leaderMode = 0, valueDialogs = 0, termDialogs = 0, valueBits = 0;
    int valueEditFlag = 0, form = 0, entType = 0;
    std::vector<int> started, applied;
    std::vector<tagDVT2D> typed;
};

// Fixture without a selection of its own: a test calls addDims() before open(), because the page
// asks the command, and the command counts the selection, when it decides which controls are on.
class DimPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The dimension page is the one under test.
        CKPropSheet::ckSetPageMaker([](int kind) -> CKPropPage* {
            if (kind == 10031) return new StubPage(kind);
            return nullptr;
        });
    }
    // Adds n dimensions of lengths 10, 11, 12 and so on and selects each one as it becomes the
    // last entity of the group.
    void addDims(int n) {
        for (int i = 0; i < n; ++i) {
            CZlDiml* d = dimedittest::addDiml(*group(), 10.0 + i, QString(), 0, false, false, 10.0 * i);
            d->_ckSelOn();
            group()->_ckIncSelCnAr(d, group()->ckGetEntCn() - 1);
        }
    }
    CKPropPgTvDim* open() {
        m_op = begin(new DimOp(group()));
        sheetFrame()->ckShow(8);
        sheetFrame()->activateWindow();
        QApplication::setActiveWindow(sheetFrame());
        spin(0);
        return dynamic_cast<CKPropPgTvDim*>(sheet()->GetActivePage());
    }
    static QWidget* item(CKPropPage* p, int id) { return tvui::GetDlgItem(p, id); }
    static void click(CKPropPage* p, int id) {
        auto* b = dynamic_cast<QAbstractButton*>(item(p, id));
        ASSERT_NE(b, nullptr) << id;
        // Radios and check boxes react only to clicks on their indicator or label. A point near
        // the left edge hits them, while the centre of a wide control may lie beyond its text.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
        spin(0);
    }
    DimOp* m_op = nullptr;
};

TEST_F(DimPage, RadiosFollowTheCommandForOneOrSeveral) {
    struct Row {
        int dims;
        // Entry i belongs to the radio IDC_RADIO_FIRST + i, which stands for action kind i + 1.
        bool enabled[7];
    } rows[] = {
        {1, {true, true, true, true, true, false, true}},
        {3, {false, true, false, false, false, false, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dims);
        // The command counts selected dimensions, so those of the previous row must leave the
        // selection before new ones are added.
        doc->ckClearSel(0, 2, 0);
        addDims(r.dims);
        CKPropPgTvDim* page = open();
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(item(page, CKPropPgTvDim::IDC_RADIO_FIRST + i)->isEnabled(), r.enabled[i]) << i;
        EXPECT_TRUE(item(page, CKPropPgTvDim::IDC_DELETE)->isEnabled());
        EXPECT_TRUE(item(page, CKPropPgTvDim::IDC_EXPLODE)->isEnabled());
        EXPECT_FALSE(item(page, CKPropPgTvDim::IDC_DIRECTION)->isVisible());
        // No action yet: the point edits are off.
        EXPECT_FALSE(item(page, CKPropPgTvDim::IDC_PT_X)->isEnabled());
        if (r.dims == 1)
            EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_dim_page.png"))));
    }
}

TEST_F(DimPage, InterruptDisablesTheRestAndShowsDirectionByForm) {
    for (int form : {0, 2, 3}) {
        SCOPED_TRACE(form);
        doc->ckClearSel(0, 2, 0);
        addDims(1);
        CKPropPgTvDim* page = open();
        ASSERT_NE(page, nullptr);
        // Set after the page has been opened, so the page has to ask for the form when the
        // interrupt starts and cannot rely on what it saw at opening.
        m_op->form = form;
        // A changed value beforehand: Apply is on until the interrupt starts.
        page->m_bChanged = TRUE;
        page->ckUpdatePage(0);
        EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
        click(page, CKPropPgTvDim::IDC_INTERRUPT);
        // While kind 8 runs, the radios, the delete and value buttons and Apply are off, though a
        // changed value is waiting. The direction choice appears for forms 0 and 2 but not for 3.
        EXPECT_EQ(m_op->m_kind, 8);
        for (int i = 0; i < 7; ++i) EXPECT_FALSE(item(page, CKPropPgTvDim::IDC_RADIO_FIRST + i)->isEnabled()) << i;
        EXPECT_FALSE(item(page, CKPropPgTvDim::IDC_DELETE)->isEnabled());
        EXPECT_FALSE(item(page, CKPropPgTvDim::IDC_VALUE)->isEnabled());
        EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
        EXPECT_EQ(item(page, CKPropPgTvDim::IDC_DIRECTION)->isVisible(), form <= 2);
        // The second click clears the check box and ends the action, which brings the other
        // controls back.
        click(page, CKPropPgTvDim::IDC_INTERRUPT);
        EXPECT_EQ(m_op->m_kind, 0);
        EXPECT_TRUE(item(page, CKPropPgTvDim::IDC_DELETE)->isEnabled());
        EXPECT_FALSE(item(page, CKPropPgTvDim::IDC_DIRECTION)->isVisible());
    }
}

TEST_F(DimPage, SelectedRadioDoesNotRestartAndLeavingIsRefusedDuringAMove) {
    addDims(1);
    CKPropPgTvDim* page = open();
    ASSERT_NE(page, nullptr);
    // Drops whatever the opening may have started, so the list holds only what the clicks below
    // cause.
    m_op->started.clear();
    click(page, CKPropPgTvDim::IDC_RADIO_FIRST + 1);
    ASSERT_EQ(m_op->started, std::vector<int>({2}));
    click(page, CKPropPgTvDim::IDC_RADIO_FIRST + 1);
    EXPECT_EQ(m_op->started, std::vector<int>({2}));
    // Kind 10 shows as the leader move (5): its radio does not restart either.
    m_op->m_kind = 10;
    page->ckUpdatePage(0);
    // Selects radio index 4 by hand, which stands for kind 5, so the next click meets a radio that
    // is already chosen although the running kind is 10.
    page->m_nRadio = 4;
    click(page, CKPropPgTvDim::IDC_RADIO_FIRST + 4);
    EXPECT_EQ(m_op->started, std::vector<int>({2}));
    // Index 6 starts kind 7 and also calls for the move of the dimension line, once. Index 2 below
    // sets leader mode 2 as well.
    click(page, CKPropPgTvDim::IDC_RADIO_FIRST + 6);
    EXPECT_EQ(m_op->started.back(), 7);
    EXPECT_EQ(m_op->moved, 1);
    click(page, CKPropPgTvDim::IDC_RADIO_FIRST + 2);
    EXPECT_EQ(m_op->leaderMode, 2);
    // During the action the selection page cannot take over.
    EXPECT_FALSE(page->OnKillActive());
    // Asks for the stub page at index 0. The switch goes through OnKillActive(), which refuses as
    // long as an action is running.
    sheet()->SetActivePage(0);
    spin(0);
    EXPECT_EQ(sheet()->GetActivePage(), page);
    m_op->m_kind = 0;
    EXPECT_TRUE(page->OnKillActive());
}

TEST_F(DimPage, ValueDialogBitsAndTypedPoint) {
    addDims(1);
    CKPropPgTvDim* page = open();
    ASSERT_NE(page, nullptr);
    struct Row {
        // The flag decides when a change is written. Bits 3 with the flag set give two calls, with
        // argument 0 for the value and 1 for the attributes; bits 2 without it only mark the page
        // as changed. Type 71 opens the other dialog in place of the value dialog.
        int entType, bits, flag;
        int dialogs, terms;
        std::vector<int> applied;
    } rows[] = {
        {0, 0, 0, 1, 0, {}},        // cancelled
        {0, 3, 1, 1, 0, {0, 1}},    // value and attributes, applied at once
        {71, 1, 1, 0, 1, {0}},      // coordinate dimension: the text dialog
        {0, 2, 0, 1, 0, {}},        // applied later by the sheet
    };
    for (const Row& r : rows) {
        // The page keeps its edit marks from one click to the next, so each row has to start from
        // cleared ones.
        page->m_bValueEdited = page->m_bAttrEdited = 0;
        page->m_bChanged = FALSE;
        m_op->applied.clear();
        m_op->valueDialogs = m_op->termDialogs = 0;
        m_op->entType = r.entType;
        m_op->valueBits = r.bits;
        m_op->valueEditFlag = r.flag;
        click(page, CKPropPgTvDim::IDC_VALUE);
        EXPECT_EQ(m_op->valueDialogs, r.dialogs);
        EXPECT_EQ(m_op->termDialogs, r.terms);
        EXPECT_EQ(m_op->applied, r.applied);
        EXPECT_EQ(bool(page->m_bChanged), r.bits != 0);
        EXPECT_EQ(m_op->valueEditFlag, 0);
    }
    // A move action with one input point: x, Enter, y, Enter inputs the typed point.
    click(page, CKPropPgTvDim::IDC_RADIO_FIRST);
    // The point edits are on only while the command waits for a point, and the page learns of that
    // at the refresh.
    m_op->m_nPoint = 1;
    page->ckUpdatePage(0);
    auto* x = dynamic_cast<CqnEdit*>(item(page, CKPropPgTvDim::IDC_PT_X));
    auto* y = dynamic_cast<CqnEdit*>(item(page, CKPropPgTvDim::IDC_PT_Y));
    ASSERT_TRUE(x->isEnabled());
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("12.5"));
    QTest::keyClick(x, Qt::Key_Return);
    spin(0);
    // Enter in x only moves on to y. The point is handed over by Enter in y, with both coordinates
    // in a single call.
    EXPECT_EQ(QApplication::focusWidget(), y);
    y->selectAll();
    QTest::keyClicks(y, QStringLiteral("-3"));
    QTest::keyClick(y, Qt::Key_Return);
    spin(0);
    ASSERT_EQ(m_op->typed.size(), 1u);
    EXPECT_EQ(m_op->typed[0].x, 12.5);
    EXPECT_EQ(m_op->typed[0].y, -3.0);
    m_op->m_nPoint = 0;
}

// Both buttons start their action from the click itself, without Apply: kind 9 for delete and 13
// for explode.
TEST_F(DimPage, DeleteAndExplodeRunAtOnce) {
    addDims(2);
    CKPropPgTvDim* page = open();
    ASSERT_NE(page, nullptr);
    for (int id : {CKPropPgTvDim::IDC_DELETE, CKPropPgTvDim::IDC_EXPLODE}) {
        m_op->started.clear();
        click(page, id);
        ASSERT_FALSE(m_op->started.empty());
        EXPECT_EQ(m_op->started.back(), id == CKPropPgTvDim::IDC_DELETE ? 9 : 13);
        EXPECT_TRUE(page->m_bChanged);
        m_op->m_kind = 0;
    }
}

} // namespace
