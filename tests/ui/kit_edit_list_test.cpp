// The kit's editable list: the text editor's Tab walk and length cut, row dragging, check cells,
// the colour editor and the notifications the parent receives.

#include "kit_ctrl_support.h"
#include "kit_dialog_support.h"

#include "platform/msgbox.h"
#include "ui/dialogs/sel_color_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/edit_list.h"
#include "ui/settings/ui_paths.h"
#include "kit_combo_support.h"

#include <QLineEdit>

#include <vector>

using kittest::drain;
using kittest::RecordingHost;

namespace {

// Works the editable list with mouse and key events and checks the cells together with the
// notifications recorded by the host window. Each ListFixture first sets up a private profile,
// then builds and fills the list, and names the notification message last. A notification carries
// its code in the first parameter and mostly a cell in the second, as row * 65536 + column.
// Editors report a change when they close, so tests move the focus away or press a key before they
// look for it, and drain pending events where a result arrives later.
constexpr UINT kNotify = WM_USER + 600;

// The colour editor keeps the used colours in the user's profile: a home of the test's own.
struct PrivateProfile {
    // The member home is constructed before this body runs, so the paths and the used colours are
    // reset with the temporary home already in place.
    PrivateProfile() {
        ziluiResetForTests();
        CkColorComboBox::_ResetUsedColor();
    }
    // The body runs before home is destroyed, so both resets still happen under the temporary
    // home. As this is the base of ListFixture, the host and its list are gone by then.
    ~PrivateProfile() {
        CkColorComboBox::_ResetUsedColor();
        ziluiResetForTests();
    }
    tvtest::ScopedTempHome home;
};

// A host with a four-column list of rows "r<row>c<col>".
struct ListFixture : PrivateProfile {
    // Columns get their texts before the notification message is set, so filling the list leaves
    // nothing under kNotify in the record.
    explicit ListFixture(int rows, int cols = 4) {
        host.resize(460, 220);
        list = new CkEditListCtrl(&host);
        EXPECT_TRUE(list->Create(WS_VISIBLE | LVS_EDITLABELS, CRect(5, 5, 455, 215), &host, 2001));
        for (int c = 0; c < cols; ++c) list->InsertColumn(c, QStringLiteral("列%1").arg(c), LVCFMT_LEFT, 100);
        for (int r = 0; r < rows; ++r) {
            list->InsertItem(r, QStringLiteral("r%1c0").arg(r));
            for (int c = 1; c < cols; ++c) list->SetItemText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        list->SetNotifyMessage(kNotify);
    }
    // The codes of the notifications so far, and their second parameters.
    std::vector<std::pair<WPARAM, LPARAM>> notes() const { return host.of(kNotify); }
    // Keeps the order of arrival, so a test can compare the whole sequence for one code and notice
    // an extra or a missing notification.
    std::vector<LPARAM> of(UINT code) const {
        std::vector<LPARAM> found;
        for (const auto& [w, l] : notes())
            if (w == code) found.push_back(l);
        return found;
    }
    // The rectangle is in the list's own coordinates, which is why the tests send their mouse
    // events to the list itself.
    QPoint cellCentre(int row, int col) const {
        CRect r;
        EXPECT_TRUE(list->GetSubItemRect(row, col, &r));
        return r.toQRect().center();
    }
    RecordingHost host;
    CkEditListCtrl* list = nullptr;
};

// Answers message boxes for the life of the object, recording them.
class ScopedMessageBoxAnswer {
public:
    // Installing the handler returns the one before it, which the destructor puts back, so nested
    // objects must end in reverse order. The handler holds this pointer, so the object has to stay
    // where it was made.
    ScopedMessageBoxAnswer()
        : m_previous(plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
              shown.push_back(r);
              return IDOK;
          })) {}
    ~ScopedMessageBoxAnswer() { plat::setMessageBoxHandler(std::move(m_previous)); }
    // Declared before m_previous, so the vector exists when the initialiser of m_previous installs
    // the handler that writes to it.
    std::vector<plat::MessageBoxRequest> shown;

private:
    plat::MessageBoxHandler m_previous;
};

TEST(KitEditList, TabAndShiftTabWalkTheEditableColumns) {
    ListFixture f(3);
    f.list->SetEditableCol(1, 2);
    ASSERT_TRUE(kittest::showActive(&f.host));
    EXPECT_FALSE(f.list->EditItem(0, 0)) << "column 0 is not editable";
    QTest::mouseDClick(f.list, Qt::LeftButton, Qt::NoModifier, f.cellCentre(0, 2));
    ASSERT_TRUE(f.list->GetEdit() && f.list->GetEdit()->isVisible());
    EXPECT_EQ(f.list->GetEditRow(), 0);
    EXPECT_EQ(f.list->GetEditCol(), 2);
    EXPECT_EQ(f.list->GetEdit()->text(), QStringLiteral("r0c2"));
    // The editor covers the cell, 3 pixels taller.
    CRect cell;
    f.list->GetSubItemRect(0, 2, &cell);
    EXPECT_EQ(f.list->GetEdit()->geometry(), QRect(cell.left, cell.top, cell.Width(), cell.Height() + 3));
    const struct {
        bool shift;
        int row, col;
    } steps[] = {{false, 1, 1}, {false, 1, 2}, {true, 1, 1}, {true, 0, 2}, {true, 0, 1}, {false, 0, 2}};
    // With columns 1 and 2 editable, Tab from (0,2) passes columns 3 and 0 and lands on (1,1);
    // Shift+Tab from (1,1) goes back to (0,2).
    for (const auto& s : steps) {
        QTest::keyClick(f.list->GetEdit(), Qt::Key_Tab, s.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(f.list->GetEditRow(), s.row);
        EXPECT_EQ(f.list->GetEditCol(), s.col);
        EXPECT_TRUE(f.list->GetEdit()->hasFocus());
    }
    // Typing changes the cell: code 102 on closing, 105 and 106 around every editor.
    QTest::keyClicks(f.list->GetEdit(), QStringLiteral("xy"));
    QTest::keyClick(f.list->GetEdit(), Qt::Key_Tab);
    EXPECT_EQ(f.list->GetItemText(0, 2), QStringLiteral("xy"));
    // The value 2 is row 0, column 2. The editors closed unchanged during the walk above add
    // nothing, so this is the single entry.
    EXPECT_EQ(f.of(KELN_CHANGED), std::vector<LPARAM>{2});
    // Tab has opened the editor of (1,1), hence one more opening than closings. This is compared
    // before GetModify, which closes that editor and would make the counts equal.
    EXPECT_EQ(f.of(KELN_EDITOPEN).size(), f.of(KELN_EDITCLOSE).size() + 1);
    EXPECT_TRUE(f.list->GetModify());
    EXPECT_FALSE(f.list->GetEdit()->isVisible()) << "GetModify commits the open editor";
    // Off the last row, Tab just closes.
    f.list->EditItem(2, 2);
    // Cell (2,2) is the last editable one, so there is no next cell for the walk.
    QTest::keyClick(f.list->GetEdit(), Qt::Key_Tab);
    EXPECT_FALSE(f.list->GetEdit()->isVisible());
    // Without Tab handling, Enter closes the editor.
    f.list->EnableDoTab(FALSE);
    f.list->EditItem(1, 1);
    QTest::keyClick(f.list->GetEdit(), Qt::Key_Return);
    EXPECT_FALSE(f.list->GetEdit()->isVisible());
    EXPECT_EQ(f.list->GetEditRow(), -1);
}

TEST(KitEditList, ATooLongTextIsCutToldAndEditedAgain) {
    // Declared before the fixture, so it outlives the list and still answers a box raised while
    // the list is taken down.
    ScopedMessageBoxAnswer boxes;
    ListFixture f(2);
    f.list->SetMaxTextLength(4);
    ASSERT_TRUE(kittest::showActive(&f.host));
    ASSERT_TRUE(f.list->EditItem(1, 1));
    f.list->GetEdit()->selectAll();
    QTest::keyClicks(f.list->GetEdit(), QStringLiteral("ABCDEFG"));
    QTest::keyClick(f.list->GetEdit(), Qt::Key_Return); // Tab handling on: Enter acts as Tab
    EXPECT_EQ(f.list->GetItemText(1, 1), QStringLiteral("ABCD"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].messageId, 2165u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("最大長は4文字"))) << boxes.shown[0].text.toStdString();
    // The editor is opened again only after the closing has finished, so pending events are run
    // before looking at it.
    drain();
    ASSERT_TRUE(f.list->GetEdit()->isVisible()) << "the editor opens again";
    EXPECT_EQ(f.list->GetEditRow(), 1);
    EXPECT_EQ(f.list->GetEditCol(), 1);
    EXPECT_EQ(f.list->GetEdit()->text(), QStringLiteral("ABCD"));
    // A text that fits is stored without a word.
    QTest::keyClicks(f.list->GetEdit(), QStringLiteral("xyz"));
    f.list->setFocus();
    f.host.setFocus();
    EXPECT_EQ(boxes.shown.size(), 1u);
    kittest::keepPicture(&f.host, QStringLiteral("kit_edit_list_cut.png"));
}

TEST(KitEditList, DraggingARowCarriesItsChecksAndColours) {
    ListFixture f(3);
    // One entry makes column 0 the check column; the two entries below make column 1 the colour
    // column. The drag is done in column 2, a plain text column.
    const BYTE checks[] = {1};
    const BYTE colours[] = {0, 1};
    f.list->EnableCheck(1, checks);
    f.list->EnableColor(2, colours);
    for (int r = 0; r < 3; ++r) {
        f.list->SetCheck(r, r == 0 ? 1 : 0);
        f.list->SetColor(r, 1, 2 + r);
        f.list->SetItemData(r, uintptr_t(100 + r));
    }
    ASSERT_TRUE(kittest::showActive(&f.host));
    QTest::mousePress(f.list, Qt::LeftButton, Qt::NoModifier, f.cellCentre(0, 2));
    QTest::mouseMove(f.list, f.cellCentre(1, 2));
    QTest::mouseMove(f.list, f.cellCentre(2, 2));
    QTest::mouseRelease(f.list, Qt::LeftButton, Qt::NoModifier, f.cellCentre(2, 2));
    drain();
    const QString order[] = {QStringLiteral("r1c0"), QStringLiteral("r2c0"), QStringLiteral("r0c0")};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(f.list->GetItemText(r, 0), order[r]);
        EXPECT_EQ(f.list->GetItemText(r, 3), order[r].left(2) + QStringLiteral("c3"));
    }
    EXPECT_EQ(f.list->GetCheck(0), 0);
    EXPECT_EQ(f.list->GetCheck(2), 1);
    // Row r had the colour 2 + r, so the order r1, r2, r0 gives 3, 4, 2.
    EXPECT_EQ(f.list->GetColor(0, 1), 3);
    EXPECT_EQ(f.list->GetColor(1, 1), 4);
    EXPECT_EQ(f.list->GetColor(2, 1), 2);
    EXPECT_EQ(f.list->GetItemData(2), uintptr_t(100));
    // The target row is in the high word and the source row in the low one: from 0 to 2 gives
    // 131072. Passing over row 1 sends nothing of its own.
    EXPECT_EQ(f.of(KELN_ROWMOVED), std::vector<LPARAM>{2 * 65536 + 0});
    EXPECT_TRUE(f.list->GetModify());
    // Moving up, and refusals.
    EXPECT_TRUE(f.list->DragDropRow(2, 0));
    EXPECT_EQ(f.list->GetItemText(0, 0), QStringLiteral("r0c0"));
    EXPECT_EQ(f.list->GetCheck(0), 1);
    // A row dropped on itself and a target of 3 in a list with rows 0 to 2 are both refused.
    EXPECT_FALSE(f.list->DragDropRow(1, 1));
    EXPECT_FALSE(f.list->DragDropRow(0, 3));
    // Emptied and filled again, every check starts clear.
    f.list->DeleteAllItems();
    for (int r = 0; r < 3; ++r) f.list->InsertItem(r, QString());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(f.list->GetCheck(r), 0);
}

TEST(KitEditList, CheckCellsToggleExceptTheFixedState) {
    ListFixture f(3);
    f.list->SetMode(1);
    EXPECT_EQ(f.list->IsColCheckEnabled(0), 1);
    EXPECT_EQ(f.list->IsColCheckEnabled(1), 0);
    // With three arguments SetCheck takes row, column and state; the form with two, used below,
    // sets column 0. A row out of range reads as 0.
    EXPECT_FALSE(f.list->SetCheck(0, 1, 1)) << "not a check column";
    EXPECT_EQ(f.list->GetCheck(9, 0), 0);
    f.list->SetCheck(1, 2);
    ASSERT_TRUE(kittest::showActive(&f.host));
    // Aims 4 pixels from the left edge at half height, inside the box. The text of the same cell
    // lies further right and does not toggle.
    auto clickBox = [&](int row) {
        CRect cell;
        f.list->GetSubItemRect(row, 0, &cell);
        QTest::mouseClick(f.list, Qt::LeftButton, Qt::NoModifier, QPoint(cell.left + 4, cell.top + cell.Height() / 2));
        drain();
    };
    clickBox(0);
    EXPECT_EQ(f.list->GetCheck(0), 1);
    clickBox(1);
    EXPECT_EQ(f.list->GetCheck(1), 2) << "a fixed check stays";
    clickBox(0);
    EXPECT_EQ(f.list->GetCheck(0), 0);
    EXPECT_EQ(f.list->GetCheck(2), 0);
    // The rows 0, 1 and 0 in column 0. The fixed check of row 1 is reported too, although its
    // state stays 2.
    EXPECT_EQ(f.of(KELN_CHECK), (std::vector<LPARAM>{0, 65536, 0}));
    EXPECT_EQ(f.of(KELN_LBUTTONDOWN).size(), 3u);
    // A click on the text of the cell toggles nothing; a click below the rows reports -1.
    QTest::mouseClick(f.list, Qt::LeftButton, Qt::NoModifier, f.cellCentre(0, 0) + QPoint(40, 0));
    QTest::mouseClick(f.list, Qt::LeftButton, Qt::NoModifier, QPoint(50, f.list->height() - 5));
    drain();
    EXPECT_EQ(f.list->GetCheck(0), 0);
    EXPECT_EQ(f.of(KELN_LBUTTONDOWN).back(), -1);
    // The fixed check is drawn set: the same picture as a set one.
    f.list->SetItemState(0, 0, LVIS_SELECTED);
    f.list->SetCheck(2, 1);
    // Row 2 now holds state 1 and row 1 the fixed state 2. The 14 pixels at the left of each cell
    // cover the box and leave the differing texts out of the comparison.
    const QImage image = kittest::picture(f.list);
    CRect a, b;
    f.list->GetSubItemRect(2, 0, &a);
    f.list->GetSubItemRect(1, 0, &b);
    EXPECT_EQ(image.copy(a.left, a.top, 14, a.Height() - 1), image.copy(b.left, b.top, 14, b.Height() - 1));
    // The undefined state: a right click shows it (107 with 0), a left click ends it (107 with 1).
    f.list->SetUndefState(TRUE);
    f.list->SetUndefState(FALSE);
    EXPECT_FALSE(f.list->IsUnDefState());
    f.list->SetUndefState(TRUE);
    clickBox(2);
    EXPECT_FALSE(f.list->IsUnDefState());
    EXPECT_EQ(f.list->GetCheck(2), 1) << "the click only ended the undefined state";
    QTest::mouseClick(f.list, Qt::RightButton, Qt::NoModifier, f.cellCentre(2, 0));
    EXPECT_TRUE(f.list->IsUnDefState());
    drain();
    // The click sent 1 and the right click 0. The three calls of SetUndefState sent nothing, so
    // only the user's actions are reported.
    EXPECT_EQ(f.of(KELN_UNDEF), (std::vector<LPARAM>{1, 0}));
    kittest::keepPicture(&f.host, QStringLiteral("kit_edit_list_undef.png"));
}

// The position of the colour editor's entry with the item data, or -1.
int entryOf(CItemColorEdit* editor, int data) {
    for (int i = 0; i < editor->GetCount(); ++i)
        if (int(editor->GetItemData(i)) == data) return i;
    return -1;
}

TEST(KitEditList, AColourChosenFromTheEditorsListMarksTheChange) {
    ListFixture f(3);
    const BYTE colours[] = {0, 1};
    f.list->EnableColor(2, colours);
    for (int r = 0; r < 3; ++r) f.list->SetColor(r, 1, 1);
    ASSERT_TRUE(kittest::showActive(&f.host));
    QTest::mouseDClick(f.list, Qt::LeftButton, Qt::NoModifier, f.cellCentre(1, 1));
    CItemColorEdit* editor = f.list->GetColorEdit();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->GetColor(), 1);
    // Choosing an entry stores it in the cell at once (entry 2: palette colour 3).
    const int red = entryOf(editor, 2);
    ASSERT_GE(red, 0);
    editor->setCurrentIndex(red);
    // setCurrentIndex does not emit activated in Qt, which reports a choice by the user, so the
    // signal is emitted by hand.
    emit editor->activated(red);
    // The item data counts from 0 and the cell's colour from 1, so data 2 is stored as 3.
    EXPECT_EQ(f.list->GetColor(1, 1), 3);
    EXPECT_TRUE(f.of(KELN_CHANGED).empty());
    // Closing compares with the colour the cell had when the editor opened.
    f.list->setFocus();
    f.host.setFocus();
    drain();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(f.of(KELN_CHANGED), std::vector<LPARAM>{65536 + 1});
    EXPECT_EQ(f.of(KELN_EDITCLOSE), std::vector<LPARAM>{65536 + 1});
    EXPECT_TRUE(f.list->GetModify());

    // Unchanged: no 102. The picker entry stores nothing and keeps the editor open.
    f.list->SetModify(FALSE);
    ASSERT_TRUE(f.list->EditItemColor(2, 1));
    const int picker = entryOf(editor, CItemColorEdit::kItemPicker);
    editor->setCurrentIndex(picker);
    {
        // Answers the picker with Cancel within this block only. The colour of the editor and of
        // the cell must then still be 1.
        combotest::ModalAnswer cancel([](const plat::ModalDialogRequest&) { return IDCANCEL; });
        emit editor->activated(picker); // the picker cancelled
    }
    f.host.setFocus();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(f.list->GetColor(2, 1), 1);
    EXPECT_EQ(editor->GetColor(), 1);
    // Enter moves to the next row of the column (Shift: the previous).
    editor->setFocus();
    // Shift+Enter goes up from row 2 to row 1 and leaves an editor open there, which the focus
    // change below closes.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(editor->isVisible());
    kittest::keepPicture(&f.host, QStringLiteral("kit_edit_list_colour.png"));
    f.host.setFocus();
    // Still the one entry from the first edit: neither the cancelled picker nor the two editors
    // closed with their old colour count as a change, and the flag cleared above stays clear.
    EXPECT_EQ(f.of(KELN_CHANGED).size(), 1u);
    EXPECT_FALSE(f.list->GetModify());
}

TEST(KitEditList, TheColourEditorIsTheColourComboWithItsPickerAndUsedColours) {
    ListFixture f(2);
    const BYTE colours[] = {0, 1};
    f.list->EnableColor(2, colours);
    f.list->SetColor(0, 1, 100); // in no list: the editor shows it in an entry of its own
    f.list->SetColor(1, 1, 5);
    ASSERT_TRUE(kittest::showActive(&f.host));
    ASSERT_TRUE(f.list->EditItemColor(0, 1));
    CItemColorEdit* editor = f.list->GetColorEdit();
    ASSERT_NE(dynamic_cast<CkColorComboBox*>(editor), nullptr);
    EXPECT_EQ(editor->GetColor(), 100);
    // 16 palette colours, 8 used colours, the entry for the colour found in no list and the picker
    // entry, 26 in all.
    ASSERT_EQ(editor->GetCount(), 16 + 8 + 2);
    EXPECT_EQ(int(editor->GetItemData(editor->GetCurSel())), CkColorComboBox::kItemCurrent);
    EXPECT_EQ(editor->maxVisibleItems(), 16);
    // "色選択..." runs the colour picker; the confirmed colour joins the shared used colours and
    // reaches the cell when the editor closes.
    const MCOLOR chosen(200);
    // Stands in for the user: checks that the picker opens with the cell's colour 100, sets 200
    // and confirms. Without the IDOK the chosen colour would not be taken over.
    combotest::ModalAnswer answer([&](const plat::ModalDialogRequest& r) {
        if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) {
            EXPECT_EQ(picker->GetMColor(), MCOLOR(100));
            picker->SetMColor(chosen);
        }
        return IDOK;
    });
    const int picker = entryOf(editor, CItemColorEdit::kItemPicker);
    editor->setCurrentIndex(picker);
    emit editor->activated(picker);
    EXPECT_EQ(answer.requests.size(), 1u);
    EXPECT_EQ(f.list->GetColor(0, 1), 100) << "the picker entry stores nothing at once";
    EXPECT_EQ(editor->GetColor(), 200);
    // Positions 0 to 15 are the palette and 16 to 23 the used colours, so the new colour sits in
    // the last place, 23. The same slot is read below as kItemUsed + 7.
    EXPECT_EQ(CkColorComboBox::_FindUsedColor(chosen, 0), 16 + 7);
    f.host.setFocus(); // the focus change after the picker keeps the editor open
    EXPECT_TRUE(editor->isVisible());
    // The focus change after the picker was ignored once. The editor needs the focus again so that
    // the next loss closes it and stores 200.
    editor->setFocus();
    f.host.setFocus();
    drain();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(f.list->GetColor(0, 1), 200);
    EXPECT_EQ(f.of(KELN_CHANGED), std::vector<LPARAM>{1});
    // The next editor lists the new colour among the used colours.
    ASSERT_TRUE(f.list->EditItemColor(1, 1));
    EXPECT_EQ(editor->GetColor(), 5);
    EXPECT_EQ(editor->GetMColor(CkColorComboBox::kItemUsed + 7), chosen);
    kittest::keepPicture(&f.host, QStringLiteral("kit_edit_list_colour_combo.png"));
    f.host.setFocus();
}

TEST(KitEditList, ATextWiderThanItsCellEndsInDots) {
    QWidget w;
    const QFontMetrics fm(w.font());
    const QString dots = QStringLiteral("...");
    // The first two rooms are measured from the expected result plus one pixel, so they hold in
    // whatever font the test runs with. The last room of one pixel has no space even for the dots.
    const struct {
        QString text;
        int room;
    } cases[] = {{QStringLiteral("ABCDEFGHIJ"), fm.horizontalAdvance(QStringLiteral("ABC...")) + 1},
                 {QStringLiteral("とても長い名前のセル"), fm.horizontalAdvance(QStringLiteral("とても...")) + 1},
                 {QStringLiteral("ＷＷＷＷＷＷ"), fm.horizontalAdvance(QStringLiteral("Ｗ")) * 3},
                 {QStringLiteral("AB"), 1}};
    for (const auto& c : cases) {
        const QString shown = CkEditListCtrl::FitCellText(fm, c.text, c.room);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_LE(fm.horizontalAdvance(shown), c.room);
        // An empty result is right only if a single character with the dots is already too wide.
        if (shown.isEmpty()) {
            EXPECT_GT(fm.horizontalAdvance(c.text.left(1) + dots), c.room);
            continue;
        }
        ASSERT_TRUE(shown.endsWith(dots));
        const qsizetype n = shown.size() - dots.size();
        EXPECT_TRUE(c.text.startsWith(shown.left(n)));
        // One character more must overflow: if ABC... is shown, ABCD... has to be wider than the
        // room. This rules out a cut that is shorter than needed.
        EXPECT_GT(fm.horizontalAdvance(c.text.left(n + 1) + dots), c.room) << "as many as fit";
    }
    EXPECT_EQ(CkEditListCtrl::FitCellText(fm, QStringLiteral("AB"), 1000), QStringLiteral("AB"));
}

TEST(KitEditList, TheJapaneseListsEditorOpensTheInputMethod) {
    RecordingHost host;
    auto* list = new CkEditListCtrlJ(&host);
    ASSERT_TRUE(list->Create(WS_VISIBLE, CRect(0, 0, 200, 100), &host, 2002));
    list->InsertColumn(0, QStringLiteral("名前"));
    list->InsertItem(0, QStringLiteral("a"));
    // No editable columns were set here, and column 0 still opens, unlike in the Tab test, where
    // SetEditableCol limits the editing to columns 1 and 2.
    ASSERT_TRUE(list->EditItem(0, 0));
    EXPECT_TRUE(list->GetEdit()->GetAttr() & QNEDIT_JAPANESE);
    EXPECT_TRUE(list->GetEdit()->GetAttr() & QNEDIT_TAB);
    EXPECT_EQ(tvui::GetDlgCtrlID(list->GetEdit()), 100);
}

TEST(KitEditList, PictureOfTheList) {
    kittest::useSharedUiSet();
    ListFixture f(4);
    // Columns 0 and 3 take checks, and column 1 takes colours. Row 2 gets the fixed check in
    // column 3, so the picture holds clear, set and fixed boxes.
    const BYTE checks[] = {1, 0, 0, 2};
    const BYTE colours[] = {0, 1};
    f.list->EnableCheck(4, checks);
    f.list->EnableColor(2, colours);
    // Narrow enough that the long name put into row 1 below has to be shortened.
    f.list->SetColumnWidth(2, 60);
    const int palette[] = {1, 5, 40, 258};
    for (int r = 0; r < 4; ++r) {
        f.list->SetCheck(r, 0, r % 2);
        f.list->SetCheck(r, 3, r == 2 ? 2 : 0);
        f.list->SetColor(r, 1, palette[r]);
    }
    f.list->SetItemText(1, 2, QStringLiteral("とても長い名前のセル"));
    f.list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(kittest::showActive(&f.host));
    f.list->setFocus();
    kittest::keepPicture(&f.host, QStringLiteral("kit_edit_list.png"));
}

} // namespace
