// Flat combo boxes: owner-draw styles at creation, lock modes through real clicks on the edit
// part, leaving the undefined state (1109), exact string selection, the one skipped text, and
// the flat face (static area, frames, transparent drop button).

#include "platform/cursor_pos.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/or_combo.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace tvtest;

// Runs one pass of the pending events without waiting for new ones. The tests call it after input
// or a message so that anything queued has arrived before they look at what the bar recorded.
void comboPump() { QCoreApplication::processEvents(); }

// The result points into the UTF-16 buffer of the string passed in, so it is valid only while that
// string lives. A literal makes a temporary QString that lasts to the end of the full expression,
// which is long enough for a SendMessage in that same expression; kept in a variable, the pointer
// would dangle.
LPARAM comboText(const QString& t) { return LPARAM(reinterpret_cast<const char16_t*>(t.utf16())); }

// A host bar that also offers notifications to the control (reflection) and records the
// private messages it is sent.
class ReflectingBar : public HostBar {
public:
    // The HostBar part runs first and its answer is dropped; the answer returned is that of
    // CKWnd::OnCommand, called by name so that HostBar's own override does not run twice.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        HostBar::OnCommand(id, code, control);
        return CKWnd::OnCommand(id, code, control);
    }
    // Only listens: the message still goes on to HostBar, so recording it changes nothing in how
    // it is answered.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == KWM_COMB_CHXUNDEF) undef.push_back(UINT(wParam));
        return HostBar::WindowProc(message, wParam, lParam);
    }
    // The wParam of each recorded message in order of arrival, which the undefined-state test
    // expects to be the control's id. A test that loops over cases has to clear it itself.
    std::vector<UINT> undef;
};

// A combo as the bars derive them: the drop-down handler closes a locked list.
class BarCombo : public CorComboBox {
public:
    // OnDropdown runs before the base class sees the code, and the base class still decides the
    // return value.
    BOOL OnChildNotify(UINT code) override {
        if (code == CBN_DROPDOWN) OnDropdown();
        return CorComboBox::OnChildNotify(code);
    }
    // Keeps the message number and not just a count, so that a test can tell key down from key up
    // and check their order. The base handler is not called.
    void DoEditTab(KKeyMsg* msg) override { tabs.push_back(msg->message); }
    void DoSetFocus() override { ++focus; }
    void DoSelChanged() override { ++selChanged; }
    std::vector<UINT> tabs;
    int focus = 0, selChanged = 0;
};

// Each test gets a fresh fixture and so a fresh bar with empty records. Only statics such as
// CorComboBox::sm_bSkipSetText carry over from one test to the next, which is why SetUp resets
// that one.
class FlatCombo : public ::testing::Test {
protected:
    // The pointer is moved away first so that no combo starts with its hot face. The bar has to be
    // the active window before a test body runs, because the focus and key tests rely on real
    // keyboard focus; if it does not become active, the ASSERT keeps the body from running.
    void SetUp() override {
        cursorAway();
        CorComboBox::sm_bSkipSetText = 0;
        bar.resize(400, 120);
        bar.show();
        QApplication::setActiveWindow(&bar);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }
    // Closes popups until none is left, since a list still dropped down would take the mouse and
    // keyboard input of whatever runs next.
    void TearDown() override {
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
    }
    // The entries get the indexes 0 to 3 in the order listed, and the tests count on that:
    // SetCurSel(2) is "200". "100" is a prefix of "1000" on purpose for the exact search, and the
    // last entry is full-width text. Tests that make one combo per case delete it before the next,
    // so that two never lie on the same rectangle.
    BarCombo* make(DWORD style = CBS_DROPDOWN, UINT id = 730, CRect r = CRect(10, 10, 130, 32)) {
        auto* c = new BarCombo;
        c->Create(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, r, &bar, id);
        for (const char* s : {"100", "1000", "200", "Ａ４"}) c->AddString(s);
        return c;
    }
    // Compares the control's address as well as the code, so notes from another combo do not
    // count. A new combo may get the address of a deleted one, so a loop that deletes its combos
    // should clear bar.seen at the start of each case.
    int seen(UINT code, QWidget* control) const {
        int n = 0;
        for (const HostBar::Note& note : bar.seen)
            if (note.code == code && note.control == control) ++n;
        return n;
    }
    // Samples one pixel 3 from the right end at half height, so it gives the background only while
    // neither the text nor a selection reaches that far. With a selection over the field, call
    // deselect() first.
    static COLORREF editBack(CorComboBox* c) {
        const QImage img = c->GetEdit()->grab().toImage();
        return at(img, img.width() - 3, img.height() / 2);
    }
    ReflectingBar bar;
};

// A style without an owner-draw bit gets variable owner-draw plus strings; one that already asks
// for fixed owner-draw keeps exactly the bits it came with, so strings are not added in the third
// case.
TEST_F(FlatCombo, PlainStylesBecomeOwnerDrawnVariableWithStrings) {
    struct Case {
        DWORD style, owner;
    } cases[] = {
        {CBS_DROPDOWN, CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS},
        {CBS_DROPDOWNLIST, CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS},
        {CBS_DROPDOWN | CBS_OWNERDRAWFIXED, CBS_OWNERDRAWFIXED},
        {CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        BarCombo* combo = make(c.style);
        // The mask holds all three bits, so the comparison fails for an extra bit as well as for a
        // missing one.
        EXPECT_EQ(combo->GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS), c.owner);
        // Strings are kept when the combo has them; an entry without one reads as empty.
        EXPECT_EQ(combo->GetLBText(2), (c.owner & CBS_HASSTRINGS) ? QString("200") : QString());
        // The selection field has the height of a plain drop-down list's.
        EXPECT_GT(combo->GetFixHeight(), 0);
        // Index -1 asks for the height of the selection field instead of that of a list entry.
        EXPECT_EQ(combo->GetItemHeight(-1), combo->GetFixHeight());
        // The measured entry is 10 wider than the combo: a combo 120 wide gives 130.
        KComboMeasureItem m;
        combo->MeasureItem(m);
        EXPECT_EQ(int(m.itemWidth), combo->width() + 10);
        EXPECT_EQ(int(m.itemHeight), combo->GetFixHeight());
        delete combo;
    }
}

// The fixed height is measured with a probe once per font: further combos in that font make no
// probe, a changed font is measured again and gets its own height.
TEST_F(FlatCombo, FixedHeightMeasuredOncePerFont) {
    // A probe is recognised as a child that is a CKComboCtrl but not a CorComboBox. The casts see
    // the full type only if the child was already constructed when it got its parent; a probe
    // given its parent in the constructor would still look like a plain QWidget here and go
    // uncounted.
    struct ProbeCounter : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ChildAdded) {
                QObject* child = static_cast<QChildEvent*>(e)->child();
                if (dynamic_cast<CKComboCtrl*>(child) && !dynamic_cast<CorComboBox*>(child)) ++probes;
            }
            return false;
        }
        int probes = 0;
    } counter;
    QWidget host;
    host.installEventFilter(&counter);
    // The reference combo gets a parent of its own, because under host it would look just like a
    // probe to the counter.
    QWidget other;
    // Sizes no other test uses, so that the first combo of each measures.
    const int sizes[] = {7, 23, 41, 23};
    // Three heights per size: 0 to 2 for size 7, 3 to 5 for 23, 6 to 8 for 41 and 9 to 11 for 23
    // again. The comparisons after the loop therefore read 7 < 23 < 41.
    std::vector<int> heights;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        QFont f = host.font();
        f.setPixelSize(sizes[i]);
        host.setFont(f);
        counter.probes = 0;
        for (int k = 0; k < 3; ++k) {
            // The combo is destroyed at the end of each pass, so the second and third can do
            // without a probe only if the measured height outlives the combo that asked for it.
            BarCombo combo;
            combo.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 80, 20), &host, UINT(740 + k));
            heights.push_back(combo.GetFixHeight(&host));
            EXPECT_EQ(combo.GetItemHeight(-1), heights.back());
        }
        // The repeated size was measured already.
        EXPECT_EQ(counter.probes, i == 3 ? 0 : 1);
        CKComboCtrl plain;
        plain.Create(CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &other, 100);
        plain.setFont(f);
        EXPECT_EQ(heights.back(), plain.GetItemHeight(-1));
        EXPECT_EQ(heights[heights.size() - 3], heights.back());
    }
    EXPECT_LT(heights[0], heights[3]);
    EXPECT_LT(heights[3], heights[6]);
}

// The drop list is made when it is first shown: creating, restyling, refonting and painting a
// combo make none; the list then has the owner-drawn entries, the combo's font and the dropped
// width, and the size follows a font changed before.
TEST_F(FlatCombo, TheDropListIsMadeWhenFirstShown) {
    for (DWORD style : {DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST)}) {
        SCOPED_TRACE(style);
        BarCombo* combo = make(style);
        // The font and the dropped width are set while there is no list yet, so the combo has to
        // remember both and apply them when the list is made.
        QFont f = combo->font();
        f.setPixelSize(29);
        combo->setFont(f);
        combo->SetDroppedWidth(333);
        combo->repaint();
        comboPump();
        // Looks for the list with findChild because QComboBox::view() would itself create it and
        // spoil the check. view() is used only after showPopup().
        EXPECT_EQ(combo->findChild<QAbstractItemView*>(), nullptr);
        EXPECT_FALSE(combo->HasListView());
        EXPECT_FALSE(combo->GetDroppedState());
        EXPECT_EQ(combo->GetDroppedWidth(), 333);
        // A size asked for follows the new font.
        QComboBox plain;
        // The plain combo gets the same editable state, texts and font, since its size hint
        // depends on all of them. The qualified call below asks for Qt's own hint, past any
        // override in the derived classes.
        plain.setEditable(style == CBS_DROPDOWN);
        for (int i = 0; i < combo->count(); ++i) plain.addItem(combo->itemText(i));
        plain.setFont(f);
        EXPECT_EQ(combo->QComboBox::sizeHint().width(), plain.sizeHint().width());
        combo->showPopup();
        ASSERT_TRUE(combo->HasListView());
        EXPECT_TRUE(combo->GetDroppedState());
        QAbstractItemView* list = combo->view();
        EXPECT_EQ(list->font().pixelSize(), 29);
        EXPECT_GE(list->minimumWidth(), 333);
        EXPECT_EQ(list->itemDelegate()->sizeHint({}, combo->model()->index(0, 0)).height(), combo->GetFixHeight());
        combo->hidePopup();
        EXPECT_FALSE(combo->GetDroppedState());
        delete combo;
    }
}

// Mode 1 locks on a right click, makes the edit part read-only and turns it black. Mode 2 locks
// too but stays white and open to typing. Mode 3 stays locked through both clicks and sends no
// notification. A back of COLORREF(-1) means the colour is not checked for that mode.
TEST_F(FlatCombo, LockModesOnTheEditPart) {
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    struct Case {
        int mode;
        bool lockedAfterRight, readOnly;
        int notes;
        COLORREF back;
    } cases[] = {{1, true, true, 1, black}, {2, true, false, 1, white}, {3, true, false, 0, COLORREF(-1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bar.seen.clear();
        BarCombo* combo = make();
        combo->SetCurSel(2);
        combo->SetLockMode(c.mode);
        CorComboEdit* edit = combo->GetEdit();
        ASSERT_TRUE(edit);
        QTest::mouseClick(edit, Qt::RightButton, {}, edit->rect().center());
        comboPump();
        EXPECT_EQ(bool(combo->IsLocked()), c.lockedAfterRight);
        // The lock state is read as a check state, and the combo and its edit part must give the
        // same answer.
        EXPECT_EQ(tvui::SendMessage(combo, BM_GETCHECK), 1);
        EXPECT_EQ(tvui::SendMessage(edit, BM_GETCHECK), 1);
        EXPECT_EQ(edit->isReadOnly(), c.readOnly);
        EXPECT_EQ(seen(ORN_CLICKED, combo), c.notes);
        if (c.back != COLORREF(-1)) {
            edit->deselect();
            EXPECT_EQ(editBack(combo), c.back);
        }
        combo->grab().save(tvtest::artifactPath(QString("flat_combo_lock%1.png").arg(c.mode)));
        // A left click unlocks modes 1 and 2 and selects all.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        comboPump();
        EXPECT_EQ(bool(combo->IsLocked()), c.mode == 3);
        EXPECT_EQ(tvui::SendMessage(combo, BM_GETCHECK), c.mode == 3 ? 1 : 0);
        // The count covers both clicks: modes 1 and 2 notify once for the lock and once for the
        // unlock, giving 2, while mode 3 stays at 0.
        EXPECT_EQ(seen(ORN_CLICKED, combo), 2 * c.notes);
        if (c.mode != 3) {
            EXPECT_FALSE(edit->isReadOnly());
            EXPECT_EQ(edit->selectedText(), QString("200"));
        }
        delete combo;
    }
}

// Locking by message changes the same state as a click, but the bar must hear nothing of it.
TEST_F(FlatCombo, CheckMessagesLockWithoutNotifying) {
    BarCombo* combo = make();
    EXPECT_EQ(tvui::SendMessage(combo, BM_SETCHECK, 1), 0); // no lock mode: the standard answer
    EXPECT_FALSE(combo->IsLocked());
    combo->SetLockMode(1);
    tvui::SendMessage(combo->GetEdit(), EM_SETMODIFY, 1);
    EXPECT_EQ(tvui::SendMessage(combo, EM_GETMODIFY), 1);
    EXPECT_EQ(tvui::SendMessage(combo, BM_SETCHECK, 1), 1);
    EXPECT_TRUE(combo->IsLocked());
    EXPECT_TRUE(combo->GetEdit()->isReadOnly());
    EXPECT_EQ(tvui::SendMessage(combo, EM_GETMODIFY), 0); // locking clears modified
    // Sent to the edit part, yet it is the combo that unlocks: the edit part has no lock state
    // apart from the combo's.
    EXPECT_EQ(tvui::SendMessage(combo->GetEdit(), BM_SETCHECK, 0), 1);
    EXPECT_FALSE(combo->IsLocked());
    // Pending events are run first, so that a notification that was only queued would also show up
    // in the check that follows.
    comboPump();
    EXPECT_TRUE(bar.seen.empty());
    // A new mode starts unlocked; other values give none.
    combo->SetLockState(TRUE, FALSE);
    combo->SetLockMode(7);
    EXPECT_EQ(combo->GetLockMode(), 0);
    EXPECT_FALSE(combo->IsLocked());
}

TEST_F(FlatCombo, LockedListClosesAtOnce) {
    BarCombo* combo = make(CBS_DROPDOWNLIST);
    // The list is first opened unlocked to prove that it does open here; otherwise the later
    // checks for a closed list would pass for a combo that never drops.
    combo->ShowDropDown(TRUE);
    comboPump();
    EXPECT_TRUE(combo->GetDroppedState());
    combo->ShowDropDown(FALSE);
    combo->SetLockMode(3);
    combo->ShowDropDown(TRUE);
    comboPump();
    EXPECT_FALSE(combo->GetDroppedState());
    // Read-only edit part: the same.
    BarCombo* edit = make(CBS_DROPDOWN, 731, CRect(10, 40, 130, 62));
    tvui::SendMessage(edit, EM_SETREADONLY, 1);
    edit->ShowDropDown(TRUE);
    comboPump();
    EXPECT_FALSE(edit->GetDroppedState());
}

// "10" finds nothing although "100" starts with it, and "2000" does not settle for "200". A miss
// leaves the selection as it was. The search begins after the start index and wraps round: from 0,
// "100" is found at 0 again, and from 2, "1000" is found at 1. Letter case is ignored, also for
// full-width letters.
TEST_F(FlatCombo, SelectStringNeedsTheWholeText) {
    BarCombo* combo = make();
    combo->SetCurSel(1);
    const int before = combo->selChanged;
    struct Case {
        int start;
        const char* text;
        int result, selection;
    } cases[] = {
        {-1, "10", -1, 1}, {-1, "100", 0, 0}, {0, "100", 0, 0}, {-1, "Ａ４", 3, 3}, {-1, "ａ４", 3, 3},
        {-1, "", -1, 3},   {2, "1000", 1, 1}, {-1, "2000", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tvui::SendMessage(combo, CB_SELECTSTRING, WPARAM(c.start), comboText(c.text)), c.result);
        EXPECT_EQ(combo->GetCurSel(), c.selection);
        // The busy mark must be gone after a miss as well as after a hit.
        EXPECT_FALSE(combo->IsInnerProcBusy());
    }
    // Five of the eight searches hit, and each hit calls DoSelChanged once, even the two that
    // select the entry already selected.
    EXPECT_EQ(combo->selChanged - before, 5);
}

TEST_F(FlatCombo, ClickLeavesTheUndefinedStateOnComboOrEdit) {
    struct Case {
        bool autoClear, onEdit;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.autoClear) + std::to_string(c.onEdit));
        bar.undef.clear();
        BarCombo* combo = make(CBS_DROPDOWN, 740);
        combo->EnableUndefAutoClear(c.autoClear);
        // With wParam 1 the message sets the state to lParam; with wParam 0, as in the next line,
        // it asks for the state.
        tvui::SendMessage(combo, KWM_ORCTRLUNDEF, 1, 1);
        EXPECT_EQ(tvui::SendMessage(combo, KWM_ORCTRLUNDEF, 0), 1);
        EXPECT_EQ(editBack(combo), RGB(128, 128, 128));
        combo->grab().save(tvtest::artifactPath("flat_combo_undefined.png"));
        // Both parts are tried because they are separate widgets that get their own mouse events.
        // A click on the drop button can open the list, so popups are closed before the state is
        // checked.
        if (c.onEdit)
            QTest::mouseClick(combo->GetEdit(), Qt::LeftButton, {}, QPoint(4, 5));
        else
            QTest::mouseClick(combo, Qt::LeftButton, {}, combo->GetDropRect().toQRect().center());
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
        comboPump();
        EXPECT_EQ(bool(combo->GetUndef()), !c.autoClear);
        // Exactly one message is expected, and none when the state stays. This is an ASSERT
        // because the next check reads the first element.
        ASSERT_EQ(bar.undef.size(), c.autoClear ? 1u : 0u);
        if (c.autoClear) {
            EXPECT_EQ(bar.undef[0], 740u);
        }
        delete combo;
    }
}

// The switch is shared by all combos, so it is not tied to the one that was last written to: set
// after a got "12", it swallows the "34" meant for b, answers 0 and resets itself. The next text,
// "56" for a, goes in as usual.
TEST_F(FlatCombo, SkipSetTextSwallowsExactlyOneText) {
    BarCombo* a = make();
    BarCombo* b = make(CBS_DROPDOWN, 731, CRect(10, 40, 130, 62));
    tvui::SendMessage(a->GetEdit(), WM_SETTEXT, 0, comboText("12"));
    CorComboBox::sm_bSkipSetText = 1;
    EXPECT_EQ(tvui::SendMessage(b->GetEdit(), WM_SETTEXT, 0, comboText("34")), 0);
    EXPECT_EQ(b->GetEdit()->text(), QString());
    EXPECT_EQ(CorComboBox::sm_bSkipSetText, 0);
    EXPECT_EQ(tvui::SendMessage(a->GetEdit(), WM_SETTEXT, 0, comboText("56")), TRUE);
    EXPECT_EQ(a->GetEdit()->text(), QString("56"));
    // A selection's text is such a text too.
    CorComboBox::sm_bSkipSetText = 1;
    // Only the text is swallowed: the selection does move to 2, while the edit part goes on
    // showing "56". That uses up the switch, so the following SetCurSel(0) writes "100".
    EXPECT_EQ(a->SetCurSel(2), 2);
    EXPECT_EQ(a->GetCurSel(), 2);
    EXPECT_EQ(a->GetEdit()->text(), QString("56"));
    EXPECT_EQ(a->SetCurSel(0), 0);
    EXPECT_EQ(a->GetEdit()->text(), QString("100"));
}

TEST_F(FlatCombo, EnterDoubleClickTabAndFocus) {
    BarCombo* combo = make();
    CorComboEdit* edit = combo->GetEdit();
    // The focus is given to the combo and must end up in its edit part, with DoSetFocus called
    // once and not once for each widget.
    combo->setFocus(Qt::TabFocusReason);
    comboPump();
    EXPECT_EQ(combo->focus, 1);
    EXPECT_TRUE(edit->hasFocus());
    // The keys are sent to the combo, not the edit part, so this also checks that they are passed
    // on. Typing alone does not notify; the single ORN_CHANGED comes with Return.
    QTest::keyClicks(combo, "250");
    QTest::keyClick(combo, Qt::Key_Return);
    comboPump();
    EXPECT_EQ(seen(ORN_CHANGED, combo), 1);
    EXPECT_EQ(edit->text(), QString("250"));
    QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(4, 5));
    comboPump();
    EXPECT_EQ(seen(ORN_DBLCLK, combo), 1);
    // Tab goes to DoEditTab only while switched on, down and up.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(combo->tabs.empty());
    // The Tab before this was handled in the ordinary way and may have moved the focus, so it is
    // set again.
    combo->setFocus(Qt::OtherFocusReason);
    combo->EnableDoTab(TRUE);
    QTest::keyClick(combo, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Tab);
    // One Tab went in through the combo and one through the edit part. Each gives one down and one
    // up, so a key handled by both widgets would show as extra entries.
    EXPECT_EQ(combo->tabs, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(FlatCombo, InputMethodFollowsTheSwitchesAtFocus) {
    struct Case {
        bool on, off, enabled;
    } cases[] = {{true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        BarCombo* combo = make();
        if (c.on) combo->EnableFepAutoOn(TRUE);
        if (c.off) combo->EnableFepAutoOff(TRUE);
        EXPECT_EQ(bool(combo->IsFepAutoOnEnabled()), c.on);
        EXPECT_EQ(bool(combo->IsFepAutoOffEnabled()), c.off);
        // The attribute starts as the opposite of what is expected, so the check passes only if
        // gaining the focus really changes it.
        combo->GetEdit()->setAttribute(Qt::WA_InputMethodEnabled, !c.enabled);
        combo->setFocus(Qt::TabFocusReason);
        comboPump();
        EXPECT_EQ(combo->GetEdit()->testAttribute(Qt::WA_InputMethodEnabled), c.enabled);
        delete combo;
    }
}

TEST_F(FlatCombo, FlatFaceFramesAndTransparentDropButton) {
    BarCombo* combo = make();
    const CRect st = combo->GetStaticRect();
    // The 13 columns cut off at the right hold the drop button and frame: a combo of 120 by 22 has
    // the static area (2, 2, 107, 20).
    EXPECT_EQ(st, CRect(2, 2, combo->width() - 13, combo->height() - 2));
    combo->Render();
    EXPECT_EQ(combo->GetEdit()->geometry(), st.toQRect());
    const COLORREF hilite = tvui::visualColor(tvui::VisualColor::BtnHilite);
    const COLORREF caption = tvui::visualColor(tvui::VisualColor::ActiveCaption);
    QImage img = combo->Render();
    const CRect drop = combo->GetDropRect();
    EXPECT_EQ(at(img, 0, 0), hilite);
    EXPECT_EQ(at(img, drop.left, 5), hilite);
    EXPECT_EQ(at(img, drop.left + 2, 2), tvui::visualColor(tvui::VisualColor::BarFace));
    // Moving the pointer is not enough: idle() has to run before the hot face is looked for, and
    // again after the pointer leaves, before the normal face is.
    QCursor::setPos(combo->mapToGlobal(QPoint(5, 5)));
    idle();
    img = combo->Render();
    EXPECT_EQ(at(img, 0, 0), caption);
    EXPECT_EQ(at(img, drop.left + 1, 0), caption);
    combo->grab().save(tvtest::artifactPath("flat_combo_hot.png"));
    cursorAway();
    idle();
    combo->SetTransparent(TRUE);
    img = combo->Render();
    EXPECT_EQ(at(img, drop.left + 2, 2), kBar);
    EXPECT_EQ(at(img, drop.left + 2, img.height() - 3), kBar);
    bar.grab().save(tvtest::artifactPath("flat_combo_transparent.png"));
    // Lock mode 3: a black inner frame up to the static area's right edge + 1.
    combo->SetLockMode(3);
    img = combo->Render();
    EXPECT_EQ(at(img, 1, 1), RGB(0, 0, 0));
    // The right edge of the rectangle lies one past its last column, so st.right is the column
    // just outside the static area. The frame's right side is drawn there, and the next column
    // must already be free of it.
    EXPECT_EQ(at(img, st.right, img.height() / 2), RGB(0, 0, 0));
    EXPECT_NE(at(img, st.right + 1, img.height() / 2), RGB(0, 0, 0));
}

// The pointer's place kept between events of the window system: after moves the server reports,
// and moves unseen after a leave, each combo's picture is the one a paint with the pointer asked
// anew gives (no hot face left behind, none missing).
TEST_F(FlatCombo, PictureAfterMovesIsAPaintWithThePointerAskedAnew) {
    BarCombo* combo = make();
    BarCombo* list = make(CBS_DROPDOWNLIST, 731, CRect(10, 40, 130, 62));
    // The fixed seed gives the same walk on every run of a build, so a failing step number can be
    // reproduced.
    std::mt19937 rng(11);
    feedX(XPointer::Enter);
    for (int step = 0; step < 60; ++step) {
        BarCombo* over = (rng() & 1) ? combo : list;
        // The offsets run from -10 to 129 and from -4 to 25, so on a combo of 120 by 22 some
        // targets fall just outside each edge.
        const QPoint to = over->mapToGlobal(QPoint(int(rng() % 140) - 10, int(rng() % 30) - 4));
        // Every fifth step, 12 of the 60, moves the pointer after a Leave with no Motion reported.
        // The Enter at the end of such a step brings the pointer back for the reported moves that
        // follow.
        const bool unseen = step % 5 == 4;
        if (unseen) {
            feedX(XPointer::Leave, rng() & 1);
            QCursor::setPos(to);
        } else {
            QCursor::setPos(to);
            feedX(XPointer::Motion, rng() & 1);
        }
        idle();
        // These pictures must be taken before the kept position is dropped, as they show what the
        // combos made of it. Both combos are compared at each step, since a move onto one can
        // leave the other hot.
        const QImage a = combo->grab().toImage(), b = list->grab().toImage();
        plat::forgetCursorPos(); // the next reading asks
        idle();
        EXPECT_EQ(a, combo->grab().toImage()) << step << (unseen ? " unseen" : "");
        EXPECT_EQ(b, list->grab().toImage()) << step << (unseen ? " unseen" : "");
        if (unseen) feedX(XPointer::Enter);
    }
    feedX(XPointer::Leave);
}

// The flat face covers every pixel in opaque colours in each state, so the bar beneath is left
// out of the paints of the edit part: after many texts the window shows what a whole paint of
// the bar gives (a face with a pixel not covered would be blended into itself again).
TEST_F(FlatCombo, FlatFaceIsOpaqueAndEditsLeaveTheWindowAsAWholePaint) {
    BarCombo* combo = make();
    BarCombo* list = make(CBS_DROPDOWNLIST, 731, CRect(10, 40, 130, 62));
    list->SetCurSel(3);
    // A null image counts as not opaque; without that test the empty loops would let a failed
    // render pass.
    const auto opaque = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 255) return false;
        return !img.isNull();
    };
    // The states pile up: transparent stays on while undefined, lock mode 3 and disabled are
    // added. The last three are undone at the end, but transparent is not, so the window
    // comparison below runs with transparent combos.
    for (BarCombo* c : {combo, list}) {
        SCOPED_TRACE(c == combo ? "edit" : "list");
        EXPECT_TRUE(c->testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_TRUE(opaque(c->Render()));
        QCursor::setPos(c->mapToGlobal(QPoint(5, 5)));
        idle();
        EXPECT_TRUE(opaque(c->Render()));
        cursorAway();
        idle();
        c->SetTransparent(TRUE);
        EXPECT_TRUE(opaque(c->Render()));
        c->SetUndef(TRUE);
        EXPECT_TRUE(opaque(c->Render()));
        c->SetLockMode(3);
        EXPECT_TRUE(opaque(c->Render()));
        c->setEnabled(false);
        EXPECT_TRUE(opaque(c->Render()));
        c->setEnabled(true);
        c->SetLockMode(0);
        c->SetUndef(FALSE);
    }
    comboPump();
    for (int i = 0; i < 24; ++i) {
        // The texts differ in length, for example "-213.75" followed by "-76.5", so anything left
        // over from a longer text would stay visible.
        combo->setEditText(QString::number(i * 137.25 - 900.0, 'g', 6));
        combo->GetEdit()->setModified(false);
        // Running the events after each text lets it be painted on its own; otherwise many changes
        // could merge into a single paint.
        comboPump();
    }
    QScreen* screen = bar.screen();
    ASSERT_NE(screen, nullptr);
    // The screen grab holds the sum of all the partial paints, while bar.grab() paints everything
    // anew. Both are brought to one format because images of different formats never compare
    // equal.
    const QImage shown = screen->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);
    // Without the flat face the combo no longer promises to cover every pixel, so the opaque
    // attribute has to go with it.
    combo->EnableFlatFace(FALSE);
    EXPECT_FALSE(combo->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(FlatCombo, DropDownListDrawsItsSelectionField) {
    BarCombo* combo = make(CBS_DROPDOWNLIST);
    const CRect st = combo->GetStaticRect();
    QImage img = combo->Render();
    EXPECT_EQ(at(img, st.left + 3, st.top + 3), GetSysColor(COLOR_WINDOW)); // nothing selected
    combo->SetCurSel(3);
    img = combo->Render();
    // One pixel that differs from the window colour is enough. The search stays 2 pixels inside
    // the static area, so that a frame at its edge is not taken for text.
    bool text = false;
    for (int x = st.left + 2; x < st.right - 2 && !text; ++x)
        for (int y = st.top + 2; y < st.bottom - 2 && !text; ++y) text = at(img, x, y) != GetSysColor(COLOR_WINDOW);
    EXPECT_TRUE(text);
    combo->grab().save(tvtest::artifactPath("flat_combo_list.png"));
    combo->SetUndef(TRUE);
    img = combo->Render();
    EXPECT_EQ(at(img, st.right - 4, st.top + 2), RGB(128, 128, 128));
    combo->grab().save(tvtest::artifactPath("flat_combo_list_undefined.png"));
    EXPECT_FALSE(combo->GetSwitchWord() & ORCMB_DRAWSTATIC);
}

} // namespace
