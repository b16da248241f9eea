// The kit's check list of colours, pens, layers and line styles, and the simple edit.

#include "kit_ctrl_support.h"
#include "kit_dialog_support.h"

#include "db/draw/mcolor.h"
#include "ui/kit/check_list.h"

#include <QLineEdit>

using kittest::addCtrl;
using kittest::TestDialog;

namespace {

// Fills the check list with each kind of entry and checks the count, texts and stored item data,
// then tries its double click and drawing, and finally the edit's Enter and Tab handling. An Init
// call sets the kind and replaces the previous entries, so one list can pass through several kinds
// in turn. When its flag is TRUE, the pen and colour lists start with an undefined entry, which
// moves the real ones down by one row. The list tests use a recording host, while the edit sits in
// a dialog because its keys move the focus between controls.
TEST(KitCheckList, TheInitialisationsFillByKind) {
    kittest::RecordingHost host;
    // Declared after the host and so destroyed before it; a Qt parent deletes the children it
    // still has, which must not happen to an object on the stack.
    CkCheckboxListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 200, 200), &host, 2101));

    list.InitPen(TRUE);
    EXPECT_EQ(list.GetKind(), 3);
    ASSERT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetText(0), QStringLiteral("未定義"));
    EXPECT_EQ(list.GetText(1), QStringLiteral("ペン1"));
    EXPECT_EQ(list.GetText(8), QStringLiteral("ペン8"));
    list.InitPen(FALSE);
    EXPECT_EQ(list.GetCount(), 8);

    // The table is indexed by colour number less one, so these two entries mark colours 12 and 40.
    BYTE used[258] = {};
    used[12 - 1] = 1;
    used[40 - 1] = 1;
    list.InitMColor(258, used, FALSE);
    EXPECT_EQ(list.GetKind(), 2);
    // Colours 1 to 8 and 256 to 258 are listed whether or not they are marked. The marked ones
    // follow in rising order, which gives 8 + 3 + 2 = 13 rows.
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 256, 257, 258, 12, 40};
    ASSERT_EQ(list.GetCount(), int(std::size(expected)));
    for (int i = 0; i < list.GetCount(); ++i) {
        // The item data is the packed form of the colour, not its number. It is checked in both
        // directions: unpacking gives the expected index, and packing that index gives the same
        // data.
        MCOLOR c;
        c.iniIn(DWORD(list.GetItemData(i)));
        EXPECT_EQ(c.Index(0), expected[i]) << i;
        EXPECT_EQ(list.GetItemData(i), MCOLOR(expected[i]).iniOut());
    }
    list.InitMColor(258, used, TRUE);
    EXPECT_EQ(list.GetItemData(0), CkCheckboxListCtrl::kUndefData);
    EXPECT_EQ(list.GetCount(), int(std::size(expected)) + 1);

    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    list.InitColor(2, colours, TRUE);
    EXPECT_EQ(list.GetKind(), 1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItemData(0), CkCheckboxListCtrl::kUndefData);
    // Here the data is the plain RGB value. Row 0 is the undefined entry, so row 2 holds the
    // second colour of the table.
    EXPECT_EQ(list.GetItemData(2), uintptr_t(RGB(0, 0, 255)));

    list.InitLayer(TRUE);
    EXPECT_EQ(list.GetKind(), 5);
    EXPECT_EQ(list.GetCount(), 256);
    EXPECT_EQ(list.GetText(255), QStringLiteral("レイヤ255"));

    list.InitLineStyle(10, FALSE);
    EXPECT_EQ(list.GetKind(), 4);
    ASSERT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetItemData(9), uintptr_t(9));
    EXPECT_EQ(list.GetText(1), QStringLiteral("短破線"));
    EXPECT_EQ(list.GetText(9), QStringLiteral("ﾕｰｻﾞｰ定義2"));
}

TEST(KitCheckList, ADoubleClickTogglesTheSelectedCheckUnlessSwitchedOff) {
    kittest::RecordingHost host;
    host.resize(220, 220);
    auto* list = new CkCheckboxListCtrl(&host);
    ASSERT_TRUE(list->Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 200, 200), &host, 2102));
    list->InitPen(FALSE);
    ASSERT_TRUE(kittest::showActive(&host));
    // The point is 30 pixels right of the middle of the third row. Item rectangles are in viewport
    // coordinates, so the mouse events go to the viewport and not to the list itself.
    const QPoint on = list->visualItemRect(list->item(2)).center() + QPoint(30, 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetCheck(2), 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(list->GetCheck(2), 0);
    // The check is 0 at this point, so a toggle that still worked would show as 1.
    list->SetNoDblClkToggle(TRUE);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(list->GetCheck(2), 0);
}

TEST(KitCheckList, PictureOfTheKinds) {
    kittest::useSharedUiSet();
    kittest::RecordingHost host;
    host.setAutoFillBackground(true);
    host.resize(640, 220);
    const DWORD style = WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    auto* colours = new CkCheckboxListCtrl(&host);
    colours->Create(style, CRect(5, 5, 155, 215), &host, 2111);
    BYTE used[258] = {};
    // Indices 11 and 39 stand for colours 12 and 40. The undefined entry takes row 0, so colour 1
    // is in row 1, the row probed below; the selection is set on row 3, away from it.
    used[11] = used[39] = 1;
    colours->InitMColor(258, used, TRUE);
    colours->SetCheck(2, 1);
    colours->SetCurSel(3);
    auto* rgb = new CkCheckboxListCtrl(&host);
    rgb->Create(style, CRect(160, 5, 260, 215), &host, 2112);
    const COLORREF table[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
    rgb->InitColor(3, table, TRUE);
    auto* styles = new CkCheckboxListCtrl(&host);
    styles->Create(style, CRect(265, 5, 505, 215), &host, 2113);
    styles->InitLineStyle(12, TRUE);
    styles->SetCheck(3, 1);
    auto* pens = new CkCheckboxListCtrl(&host);
    pens->Create(style, CRect(510, 5, 635, 215), &host, 2114);
    pens->InitPen(TRUE);
    pens->SetCheck(1, 1);
    ASSERT_TRUE(kittest::showActive(&host));
    // A pen-colour item shows its palette colour.
    const QImage image = kittest::picture(colours);
    // The item rectangle counts from the viewport while the picture covers the whole list, so the
    // viewport's offset is added before the pixel is read. The point is 10 pixels in from the
    // right edge, at mid height.
    const QRect r = colours->visualItemRect(colours->item(1));
    const int x = r.right() - 10, y = r.center().y();
    EXPECT_EQ(kittest::pixelAt(image, x + colours->viewport()->x(), y + colours->viewport()->y()), MCOLOR(1).Rgb(0));
    kittest::keepPicture(&host, QStringLiteral("kit_check_lists.png"));
}

TEST(KitEditCtrl, EnterGivesTheFocusToTheParentAndTabMovesOn) {
    TestDialog dialog;
    QWidget* box = nullptr;
    CkEditCtrl* edit = nullptr;
    QLineEdit* next = nullptr;
    dialog.build = [&](TestDialog* d) {
        box = addCtrl<QWidget>(d, 2201);
        // The edit hands the focus to its parent, and a plain widget has no focus policy by
        // default, so the box is given one.
        box->setFocusPolicy(Qt::StrongFocus);
        edit = new CkEditCtrl(box);
        next = addCtrl<QLineEdit>(d, 2202);
    };
    dialog.make();
    ASSERT_TRUE(kittest::showActive(&dialog));
    EXPECT_TRUE(edit->IsEnterKeyEnabled());
    EXPECT_FALSE(edit->IsTabKeyEnabled());
    EXPECT_EQ(edit->GetTopParent(), box);
    EXPECT_TRUE(tvui::SendMessage(edit, WM_GETDLGCODE) & DLGC_WANTMESSAGE);
    EXPECT_FALSE(tvui::SendMessage(edit, WM_GETDLGCODE) & DLGC_WANTTAB);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box);
    // The Enter must end in the edit: it moved the focus to the box, and the dialog's OK handler
    // did not run.
    EXPECT_EQ(dialog.okRuns, 0);

    // The Enter above took the focus away, so it is set again before each further key. With Tab
    // handling off, as it is at the start, the key leaves the edit for the next control of the
    // dialog.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    // With Tab handling, Tab too goes to the parent.
    edit->EnableTabKey(TRUE);
    EXPECT_TRUE(tvui::SendMessage(edit, WM_GETDLGCODE) & DLGC_WANTTAB);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box);
    // Without Enter handling, Enter goes to the dialog.
    edit->EnableEnterKey(FALSE);
    EXPECT_FALSE(tvui::SendMessage(edit, WM_GETDLGCODE) & DLGC_WANTMESSAGE);
}

} // namespace
