// The line-type choice, the property filter dialog with its pair sorting, and the group
// settings dialog, answered through the modal hook and driven by clicks on their controls.

#include "seldlg_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/filter_state.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sel_line_dialog.h"
#include "ui/dialogs/sel_prop_filter_dialog.h"
#include "ui/dialogs/set_group_dialog.h"
#include "ui/kit/check_list.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Callers must name D explicitly: a lambda is not a std::function, so the compiler cannot deduce D
// from the second argument.
template <class D>
int runSelDlg(D& dialog, const std::function<int(D&)>& inside) {
    return seldlgtest::runDialog<D>(dialog, inside);
}

// Pending events are handled first so that the picture shows the current state. The test checks
// that a picture exists and was saved, not what it looks like.
void keepSelDlgPicture(QWidget& w, const QString& name) {
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(tvtest::artifactPath(name)));
}

// A mouse click on a disabled button is silently lost, so the enabled state is asserted first and
// the failure shows up here instead of in a later check.
void clickSelDlgButton(CqnDialog& d, int id) {
    auto* b = qobject_cast<QPushButton*>(d.GetDlgItem(id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// A click in a cell of the list: on its check box (left square) or in its middle.
void clickSelDlgCell(CkEditListCtrl* list, int row, int col, bool onCheck) {
    CRect cell;
    ASSERT_TRUE(list->GetSubItemRect(row, col, &cell));
    // The check box is taken as a square as high as the row at the left end of the cell. In a cell
    // 20 pixels high the click lands 10 pixels in from the left and 10 down.
    const QPoint at = onCheck ? QPoint(cell.left + cell.Height() / 2, cell.top + cell.Height() / 2)
                              : QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

// An id without a control gives false too, instead of a null access.
bool selDlgEnabled(CqnDialog& d, int id) {
    QWidget* w = d.GetDlgItem(id);
    return w && w->isEnabled();
}

// ---- pair sorting

TEST(SortPropPairs, HeadersOnceThenDistinctValuesInOrder) {
    // names and values are parallel lists: entry i of both makes one pair. The want lists can be
    // longer than the input, because each distinct name gains a header row with an empty value.
    struct Case {
        QStringList names, values;
        QStringList wantNames, wantValues;
    };
    // In the first case the four pairs become five rows: header A, then x once although it was
    // given twice, header B, then 1 and 2. A pair whose value is already empty merges with its
    // header, so C with "" and 5 gives two rows, not three.
    const Case cases[] = {
        {{"B", "A", "B", "A"}, {"2", "x", "1", "x"}, {"A", "A", "B", "B", "B"}, {"", "x", "", "1", "2"}},
        {{"C", "C"}, {"", "5"}, {"C", "C"}, {"", "5"}},
        {{"C", "C", "C"}, {"5", "", ""}, {"C", "C"}, {"", "5"}},
        {{}, {}, {}, {}},
        {{"Z"}, {"q"}, {"Z", "Z"}, {"", "q"}},
        // Compared as code units: upper case before lower case, "10" before "9".
        {{"b", "B", "B"}, {"9", "10", "9"}, {"B", "B", "B", "b", "b"}, {"", "10", "9", "", "9"}},
        // A shorter value list counts as empty values.
        {{"K", "K"}, {"7"}, {"K", "K"}, {"", "7"}},
    };
    for (const Case& c : cases) {
        // The sort rewrites both lists in place, so it works on copies; the case itself stays
        // intact for the failure text.
        QStringList names = c.names, values = c.values;
        _kSortPropPairs(names, values);
        EXPECT_EQ(names, c.wantNames) << c.names.join(',').toStdString();
        EXPECT_EQ(values, c.wantValues) << c.names.join(',').toStdString();
    }
}

// ---- property filter dialog

TEST(SelPropFilterDialog, RowsShowTheSortedPairsAndOkTakesTheCheckedRows) {
    _CZlFilterProp filter;
    filter.m_keys = {"B", "A", "B", "A"};
    filter.m_values = {"2", "x", "1", "x"};
    // Index 1 of the sorted rows ("A", "x") was checked before.
    filter.m_checked = {1};
    CPdlgSelPropFilter dialog;
    dialog.m_pPropFilter = &filter;
    const int result = runSelDlg<CPdlgSelPropFilter>(dialog, [](CPdlgSelPropFilter& d) {
        CkEditListCtrlJ* list = d.GetList();
        EXPECT_EQ(list->GetItemCount(), 5);
        EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("A"));
        // A header row has an empty value in the sorted lists, but the dialog shows a text for it
        // in the value column.
        EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral(u"指定なし"));
        EXPECT_EQ(list->GetItemText(4, 1), QStringLiteral("2"));
        EXPECT_EQ(list->GetCheck(1, 0), 1);
        EXPECT_EQ(list->GetCheck(0, 0), 0);
        // The user checks ("B", "1") and unchecks ("A", "x").
        clickSelDlgCell(list, 3, 0, true);
        clickSelDlgCell(list, 1, 0, true);
        keepSelDlgPicture(d, QStringLiteral("sel_prop_filter_dialog.png"));
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nChecked, 1);
    // The stored list is replaced, not extended: the old 1 is gone and 3 is the row of B with
    // value 1.
    EXPECT_EQ(filter.m_checked, std::vector<int32_t>{3});
    // The record keeps the sorted keys including the headers. The checked indices count these
    // rows, so they would point at the wrong pairs if the keys went back to their earlier order.
    EXPECT_EQ(filter.m_keys, QStringList({"A", "A", "B", "B", "B"}));
}

TEST(SelPropFilterDialog, NothingCheckedEndsAsCancelButTheSortStays) {
    _CZlFilterProp filter;
    filter.m_keys = {"B", "A"};
    // A has an empty value and so merges with its header. The sorted rows are A, B and B with 1,
    // and the checked index 0 is the header of A.
    filter.m_values = {"1", ""};
    filter.m_checked = {0};
    CPdlgSelPropFilter dialog;
    dialog.m_pPropFilter = &filter;
    const int result = runSelDlg<CPdlgSelPropFilter>(dialog, [](CPdlgSelPropFilter& d) {
        // Removes the only check, which leaves nothing to filter by.
        clickSelDlgCell(d.GetList(), 0, 0, true);
        EXPECT_EQ(d.GetList()->GetCheck(0, 0), 0);
        return int(IDOK);
    });
    // The lambda asked for OK, but with no row checked the dialog answers as cancelled, so a
    // caller can rely on IDOK meaning at least one checked row.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.m_nChecked, 0);
    EXPECT_EQ(filter.m_keys, QStringList({"A", "B", "B"}));
    // Without a filter the dialog shows nothing and OK cancels.
    CPdlgSelPropFilter empty;
    EXPECT_EQ(runSelDlg<CPdlgSelPropFilter>(empty, [](CPdlgSelPropFilter& d) {
                  EXPECT_EQ(d.GetList()->GetItemCount(), 0);
                  return int(IDOK);
              }),
              IDCANCEL);
}

// ---- line-type choice

TEST(SelLineDialog, FlagsRoundTripAndAllOffGivesSixteenZeros) {
    BYTE flags[16];
    // Alternating flags make a shift by one row or an inverted check visible, which equal flags
    // would hide.
    for (int i = 0; i < 16; ++i) flags[i] = BYTE(i % 2 == 0 ? 1 : 0);
    {
        CPdlgSelLine dialog;
        dialog.SetData(77, flags);
        const int result = runSelDlg<CPdlgSelLine>(dialog, [](CPdlgSelLine& d) {
            CkCheckboxListCtrl* list = d.GetList();
            EXPECT_EQ(list->GetCount(), 16);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(list->GetCheck(i), i % 2 == 0 ? 1 : 0) << i;
            keepSelDlgPicture(d, QStringLiteral("sel_line_dialog.png"));
            return int(IDOK);
        });
        EXPECT_EQ(result, IDOK);
        BYTE back[16];
        // GetData fills a caller's array of 16 entries, one for each list row.
        dialog.GetData(back);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], flags[i]) << i;
        EXPECT_EQ(dialog.GetHelpID(), 77u);
    }
    {
        CPdlgSelLine dialog;
        dialog.SetData(0, flags);
        const int result = runSelDlg<CPdlgSelLine>(dialog, [](CPdlgSelLine& d) {
            clickSelDlgButton(d, CPdlgSelLine::IDC_ALLOFF);
            return int(IDOK);
        });
        EXPECT_EQ(result, IDOK);
        for (BYTE b : dialog.m_abLType) EXPECT_EQ(b, 0);
    }
    {
        // All ON, then Cancel: the flags stay as given.
        CPdlgSelLine dialog;
        dialog.SetData(0, flags);
        // A null array must leave the flags of the call before it in place; the last loop compares
        // against exactly those.
        dialog.SetData(0, nullptr);
        const int result = runSelDlg<CPdlgSelLine>(dialog, [](CPdlgSelLine& d) {
            clickSelDlgButton(d, CPdlgSelLine::IDC_ALLON);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(d.GetList()->GetCheck(i), 1);
            return int(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        // The list showed all 16 rows checked, but those checks reach m_abLType on OK alone, so
        // the cancelled run keeps the alternating flags.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(dialog.m_abLType[size_t(i)], flags[i]) << i;
    }
}

// ---- group settings

class SetGroupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        grp = db.thisEntGrpRoot();
        // One bit per group, bit 0 for group 1. The lines are in group 5 alone, in 3 and 5, in all
        // ten, in group 1 alone, and in none, so a release of group 5 meets sole, shared and
        // absent membership.
        const WORD bits[] = {0x0010, 0x0014, 0x03FF, 0x0001, 0x0000};
        for (WORD b : bits) {
            auto* l = new CZlLine();
            l->vs() = {0, 0};
            l->ve() = {10, 0};
            l->m_wLayer = 1;
            l->m_wGroup = b;
            grp->ckInc(l, 1, 0, nullptr);
        }
        pi = db.ckGetCZlPicInfo();
        for (int i = 0; i < 10; ++i) pi->ckSetTvGroupDispState(i, 1);
        // The in-use marks are set by hand for groups 1, 3 and 5 and do not follow from the lines:
        // the third line is also in group 4, which stays unmarked.
        pi->m_byGroupUsed[0] = pi->m_byGroupUsed[2] = pi->m_byGroupUsed[4] = 1;
        pi->ckSetTvGroupComment(4, QStringLiteral(u"五番"));
        pi->ckSetTvGroupComment(2, QStringLiteral(u"三番"));
    }
    // Lists the masks in entity order, so results taken before and after a run can be compared
    // index by index.
    std::vector<WORD> groupBits() const {
        std::vector<WORD> out;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) out.push_back(grp->ckGetEntAt(i)->m_wGroup);
        return out;
    }
    // Owns what the two pointers below refer to; they are valid as long as the fixture lives.
    CZlBase db;
    CZlEntGrp* grp = nullptr;
    CZlPicInfo* pi = nullptr;
};

TEST_F(SetGroupDialogTest, CloseAfterUncheckingGroupThreeStoresItHidden) {
    CDlgSetGroup dialog;
    dialog.m_pDrawing = &db;
    const int result = runSelDlg<CDlgSetGroup>(dialog, [](CDlgSetGroup& d) {
        CkEditListCtrlJ* list = d.GetList();
        EXPECT_EQ(list->GetItemCount(), 10);
        // Group numbers are padded to two characters, and rows count from 0, so row 2 is group 3.
        EXPECT_EQ(list->GetItemText(2, 0), QStringLiteral(" 3"));
        EXPECT_EQ(list->GetItemText(9, 0), QStringLiteral("10"));
        EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("*"));
        // Group 4 has a line but no in-use mark, so the column shows the mark of the picture info
        // and not the membership of the entities.
        EXPECT_EQ(list->GetItemText(3, 1), QString());
        EXPECT_EQ(list->GetItemText(2, 2), QStringLiteral(u"三番"));
        EXPECT_EQ(list->GetCheck(2, 0), 1);
        clickSelDlgCell(list, 2, 0, true);
        EXPECT_EQ(list->GetCheck(2, 0), 0);
        // A comment typed into row 8 as well.
        list->SetItemText(7, 2, QStringLiteral(u"追加"));
        keepSelDlgPicture(d, QStringLiteral("set_group_dialog.png"));
        // IDCANCEL is the plain close of this dialog, not an undo: the display state and the typed
        // comment are stored all the same, as the checks below show.
        return int(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(pi->ckGetTvGroupDispState(2), 0);
    // The neighbouring group keeps its state, so only the unchecked row was changed.
    EXPECT_EQ(pi->ckGetTvGroupDispState(3), 1);
    EXPECT_EQ(QString::fromUtf16(pi->ckGetTvGroupComment(7)), QStringLiteral(u"追加"));
    EXPECT_EQ(QString::fromUtf16(pi->ckGetTvGroupComment(4)), QStringLiteral(u"五番"));
}

TEST_F(SetGroupDialogTest, SetIsEnabledByARowClickAndReleaseEmptiesGroupFive) {
    CDlgSetGroup dialog;
    dialog.m_pDrawing = &db;
    const std::vector<WORD> before = groupBits();
    const int result = runSelDlg<CDlgSetGroup>(dialog, [&](CDlgSetGroup& d) {
        EXPECT_FALSE(selDlgEnabled(d, IDOK));
        EXPECT_FALSE(selDlgEnabled(d, CDlgSetGroup::IDC_BTN_DEL));
        // "設定" without a row would do nothing.
        d.OnOK();
        EXPECT_TRUE(d.isVisible());
        // Row 4 (not in use): "設定" on, "解除" off.
        clickSelDlgCell(d.GetList(), 3, 1, false);
        EXPECT_TRUE(selDlgEnabled(d, IDOK));
        EXPECT_FALSE(selDlgEnabled(d, CDlgSetGroup::IDC_BTN_DEL));
        // Row 5 (in use): both on; release it.
        clickSelDlgCell(d.GetList(), 4, 1, false);
        EXPECT_TRUE(selDlgEnabled(d, CDlgSetGroup::IDC_BTN_DEL));
        clickSelDlgButton(d, CDlgSetGroup::IDC_BTN_DEL);
        // The in-use mark and the comment vanish from the row at once, while the dialog is still
        // open.
        EXPECT_EQ(d.GetList()->GetItemText(4, 1), QString());
        EXPECT_EQ(d.GetList()->GetItemText(4, 2), QString());
        return int(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    const std::vector<WORD> after = groupBits();
    ASSERT_EQ(after.size(), before.size());
    // Only the bit of group 5 is taken out: 0x0010 becomes 0, 0x0014 becomes 0x0004 and 0x03FF
    // becomes 0x03EF. Lines outside the group keep their mask, and no line is removed.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], WORD(before[i] & ~0x0010)) << i;
    EXPECT_EQ(pi->ckIsTheTvGroupUsed(4), 0);
    EXPECT_EQ(QString::fromUtf16(pi->ckGetTvGroupComment(4)), QString());
    EXPECT_EQ(QString::fromUtf16(pi->ckGetTvGroupComment(2)), QStringLiteral(u"三番"));
}

TEST_F(SetGroupDialogTest, DoubleClickOnACommentAndOkHandBackTheRowWithAllHidden) {
    CDlgSetGroup dialog;
    dialog.m_pDrawing = &db;
    const int result = runSelDlg<CDlgSetGroup>(dialog, [](CDlgSetGroup& d) {
        CRect cell;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // lambda that returns int.
        EXPECT_TRUE(d.GetList()->GetSubItemRect(6, 2, &cell));
        const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        // A person's double click: press, release, then the double click.
        QTest::mouseClick(d.GetList(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(d.GetList(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_TRUE(selDlgEnabled(d, IDOK));
        // The comment's editor is open; OK takes its text.
        EXPECT_EQ(d.GetList()->GetEditRow(), 6);
        // Without an open editor this is skipped instead of crashing, and the comment check after
        // the run then fails.
        if (CItemEdit* edit = d.GetList()->GetEdit()) edit->setText(QStringLiteral(u"七番"));
        // Hides all groups while the comment editor has just been filled, so the test also covers
        // that the text survives a click on another button before OK.
        clickSelDlgButton(d, CDlgSetGroup::IDC_BTN_DPNONE);
        return int(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The selected group is handed back as a row counted from 0, so 6 means group 7.
    EXPECT_EQ(dialog.m_nSelGroup, 6);
    EXPECT_EQ(QString::fromUtf16(pi->ckGetTvGroupComment(6)), QStringLiteral(u"七番"));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pi->ckGetTvGroupDispState(i), 0) << i;
}

} // namespace
