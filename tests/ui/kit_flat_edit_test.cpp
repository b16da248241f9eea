// Flat edits: lock modes through real clicks, state colours and the flat frame, the popup
// editor for long texts, and the coordinate pair (text split, mode letters and menu, focus
// walk, lock notifications of both edits).

#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/or_edit.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace tvtest;

// processEvents() alone leaves DeferredDelete events in the queue, so they are sent explicitly.
// Without the second call an object released with deleteLater() could still exist when the next
// assertion looks for it.
void pump() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closing the active popup makes the one below it active, so the loop works through a stack of
// nested popups and ends when none is left.
void closePopups() {
    while (QWidget* p = QApplication::activePopupWidget()) p->close();
}

// The result points into the string's own buffer, so the string must outlive the message and stay
// unchanged. A temporary is fine inside the SendMessage call itself, because it lives to the end
// of the full expression.
LPARAM textParam(const QString& t) { return LPARAM(reinterpret_cast<const char16_t*>(t.utf16())); }

// The size counts the terminator, as WM_GETTEXT defines it. The buffer starts full of '#' and the
// result is cut by the returned length, not at the terminator, so a count that is too large shows
// up as stray characters in the comparison.
QString getText(QWidget* w, int size = 64) {
    std::vector<char16_t> buffer(size_t(size), u'#');
    const LRESULT n = tvui::SendMessage(w, WM_GETTEXT, WPARAM(size), LPARAM(buffer.data()));
    return QString::fromUtf16(buffer.data(), n);
}

class FlatEdit : public ::testing::Test {
protected:
    // The pointer is moved away first so that no edit starts out hot. The bar must really be the
    // active window, because the focus tests depend on setFocus() taking effect at once.
    void SetUp() override {
        cursorAway();
        bar.resize(400, 120);
        bar.show();
        QApplication::setActiveWindow(&bar);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }
    // A test that stops at a failed ASSERT may leave a menu or popup open, and that would swallow
    // the clicks of the next test.
    void TearDown() override { closePopups(); }
    // The text is set with setText() after creation, not with WM_SETTEXT, so a test can later send
    // the message and see its effect separately. Tests that loop delete the edit at the end of
    // each pass, since every pass uses the same place and id.
    CorEdit* make(const QString& text = QString(), CRect r = CRect(10, 10, 110, 32), UINT id = 710) {
        auto* e = new CorEdit;
        e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, r, &bar, id);
        e->setText(text);
        return e;
    }
    CorEditXY* makeXY(UINT id = 720, CRect r = CRect(10, 50, 210, 74)) {
        auto* p = new CorEditXY;
        p->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, &bar, id);
        return p;
    }
    // Notifications of one code from one control seen by the bar.
    int seen(UINT code, QWidget* control) const {
        // Code and control must both match, so a note sent by an inner edit of the pair is not
        // counted as one from the pair itself.
        int n = 0;
        for (const HostBar::Note& note : bar.seen)
            if (note.code == code && note.control == control) ++n;
        return n;
    }
    void save(QWidget* w, const char* name) { w->grab().save(tvtest::artifactPath(name)); }
    // A pixel of the text background (right of the text, off the frames).
    static COLORREF back(QWidget* e) {
        // For the default 100 x 22 edit the sample is at x = 96, y = 11. This works only while the
        // text is short enough to leave the right end free.
        const QImage img = e->grab().toImage();
        return at(img, img.width() - 4, img.height() / 2);
    }
    HostBar bar;
};

// Mode 1 locks on a right click, turns read-only and black, and a left click unlocks it. Mode 2
// locks on a right click but stays white and editable, and a left click leaves it locked. Mode 3
// is locked from the start and sends no notification.
TEST_F(FlatEdit, LockModesFollowRightAndLeftClicks) {
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    struct Case {
        int mode;
        bool lockedAfterRight, readOnly, notifies;
        COLORREF lockedBack;
        bool lockedAfterLeft;
    } cases[] = {
        {1, true, true, true, black, false},
        {2, true, false, true, white, true},
        {3, true, false, false, white, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bar.seen.clear();
        CorEdit* e = make("12.5");
        e->SetLockMode(c.mode);
        // Setting the mode locks the edit at once only in mode 3; modes 1 and 2 wait for the right
        // click below.
        EXPECT_EQ(e->IsLocked(), c.mode == 3);
        QTest::mouseClick(e, Qt::RightButton, {}, e->rect().center());
        closePopups(); // the standard menu of mode 3
        pump();
        EXPECT_EQ(bool(e->IsLocked()), c.lockedAfterRight);
        // The lock can also be read as a button check state. It is 1 in all three rows, including
        // modes 2 and 3 where the edit is not read-only.
        EXPECT_EQ(tvui::SendMessage(e, BM_GETCHECK), 1);
        EXPECT_EQ(e->isReadOnly(), c.readOnly);
        EXPECT_EQ(seen(ORN_CLICKED, e), c.notifies ? 1 : 0);
        if (c.notifies) {
            EXPECT_EQ(bar.seen.back().id, 710u);
        }
        if (c.mode != 3) {
            EXPECT_EQ(back(e), c.lockedBack);
            // The text: white on black, red on white.
            e->deselect();
            // The selection is removed before this grab because highlighting would change both
            // text and background colours. One pixel of the exact colour is enough, and the scan
            // starts 3 pixels inside so that the frame cannot supply it.
            const QImage img = e->grab().toImage();
            bool textSeen = false;
            for (int x = 3; x < 40 && !textSeen; ++x)
                for (int y = 3; y < img.height() - 3 && !textSeen; ++y)
                    textSeen = at(img, x, y) == (c.mode == 1 ? _ContrastColor(black) : RGB(255, 0, 0));
            EXPECT_TRUE(textSeen);
        } else {
            EXPECT_EQ(at(e->grab().toImage(), 1, 5), black); // inner frame
        }
        save(e, c.mode == 1 ? "flat_edit_lock1.png" : c.mode == 2 ? "flat_edit_lock2.png" : "flat_edit_lock3.png");
        // The click lands near the left end, over the start of the text. The notes are not cleared
        // first, so the mode 1 count below covers both clicks.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
        pump();
        EXPECT_EQ(bool(e->IsLocked()), c.lockedAfterLeft);
        // Unlocking by click in mode 1 does three more things: it lifts read-only, selects the
        // whole text so that typing replaces it, and sends a second notification.
        if (c.mode == 1) {
            EXPECT_FALSE(e->isReadOnly());
            EXPECT_EQ(e->selectedText(), QString("12.5"));
            EXPECT_EQ(seen(ORN_CLICKED, e), 2);
            EXPECT_NE(back(e), black);
        }
        delete e;
    }
}

// A press inside the edit is not enough to change the lock; the button must also come up inside.
// The first half tries to lock with a release 20 pixels beyond the right edge, the second to
// unlock with a release 20 pixels left of the edge.
TEST_F(FlatEdit, ReleaseOutsideTogglesNothing) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        bar.seen.clear();
        CorEdit* e = make("3");
        e->SetLockMode(mode);
        QTest::mousePress(e, Qt::RightButton, {}, e->rect().center());
        QTest::mouseRelease(e, Qt::RightButton, {}, QPoint(e->width() + 20, 5));
        pump();
        EXPECT_FALSE(e->IsLocked());
        // The lock is set by the program here, and the final count of zero notifications covers
        // this call as well as the two aborted clicks.
        e->SetLockState(TRUE, FALSE);
        QTest::mousePress(e, Qt::LeftButton, {}, QPoint(3, 5));
        QTest::mouseRelease(e, Qt::LeftButton, {}, QPoint(-20, 5));
        pump();
        EXPECT_TRUE(e->IsLocked());
        EXPECT_EQ(seen(ORN_CLICKED, e), 0);
        delete e;
    }
}

// Two independent behaviours on focus are checked: selecting the whole text, and switching the
// input method attribute. The rows combine them so that each result can be traced to its own
// switch.
TEST_F(FlatEdit, FocusSelectsAllAndSwitchesTheInputMethod) {
    struct Case {
        bool holdSel, fepOn, fepOff;
        bool selected, inputMethod;
    } cases[] = {
        {true, true, false, true, true},
        {false, false, true, false, false},
        {true, false, false, true, true}, // neither switch: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.holdSel) + std::to_string(c.fepOn) + std::to_string(c.fepOff));
        CorEdit* e = make("12.5");
        e->EnableHoldSelAll(c.holdSel);
        if (c.fepOn) e->EnableFepAutoOn(TRUE);
        if (c.fepOff) e->EnableFepAutoOff(TRUE);
        EXPECT_EQ(bool(e->IsFepAutoOnEnabled()), c.fepOn);
        EXPECT_EQ(bool(e->IsFepAutoOffEnabled()), c.fepOff);
        // The attribute starts on, so the second row must actively clear it, while the third row,
        // with neither switch set, must leave it alone.
        e->setAttribute(Qt::WA_InputMethodEnabled, true);
        // With the cursor at position 1 and nothing selected, a full selection afterwards can only
        // come from the focus change.
        e->setCursorPosition(1);
        e->setFocus(Qt::OtherFocusReason);
        pump();
        EXPECT_EQ(e->selectedText() == "12.5", c.selected);
        EXPECT_EQ(e->testAttribute(Qt::WA_InputMethodEnabled), c.inputMethod);
        // New text keeps the whole text selected while focused.
        tvui::SendMessage(e, WM_SETTEXT, 0, textParam("7.25"));
        EXPECT_EQ(e->selectedText() == "7.25", c.selected);
        delete e;
    }
}

TEST_F(FlatEdit, CursorPlacedByAClick) {
    CorEdit* e = make("123456");
    // Hold-select is turned off because it would select the whole text on focus, and the start and
    // end read back below would then differ.
    e->EnableHoldSelAll(FALSE);
    for (int pos : {0, 3, 6, -1}) {
        SCOPED_TRACE(pos);
        e->SetCursorPos(pos);
        pump();
        // Both start at -1, which is no valid position, so a call that reported success without
        // filling them would fail the comparison.
        int start = -1, end = -1;
        ASSERT_EQ(e->GetCursorPos(start, end), 1);
        // A negative position means the end of the text: for "123456", -1 gives 6, the same as
        // asking for 6. Equal start and end mean a bare cursor without a selection.
        EXPECT_EQ(start, pos < 0 ? 6 : pos);
        EXPECT_EQ(end, start);
    }
}

TEST_F(FlatEdit, BackgroundShowsUndefinedModifiedAndNeverWhenDisabled) {
    // The normal background is measured from an untouched edit instead of being written as a
    // constant. That edit stays at the same place as the later ones, which does no harm because
    // grab() renders one widget and not the screen.
    const COLORREF plain = back(make("1"));
    struct Case {
        const char* name;
        std::function<void(CorEdit*)> setup;
        // COLORREF(-1) means that no exact colour is expected and only the undefined grey is ruled
        // out. It cannot collide with a real entry, since RGB() fills only the lower 24 bits.
        COLORREF expected;
    } cases[] = {
        {"undefined", [](CorEdit* e) { tvui::SendMessage(e, KWM_ORCTRLUNDEF, 1, 1); }, RGB(128, 128, 128)},
        {"modified", [](CorEdit* e) { tvui::SendMessage(e, EM_SETMODIFY, 1); }, RGB(0, 128, 0)},
        {"modified by typing", [](CorEdit* e) { QTest::keyClick(e, Qt::Key_5); }, RGB(0, 128, 0)},
        {"modified, colour off",
         [](CorEdit* e) {
             // The colour switch goes off before the modify flag is set, so the edit is modified
             // and must still look plain.
             e->EnableModifyColor(FALSE);
             tvui::SendMessage(e, EM_SETMODIFY, 1);
         },
         plain},
        {"modified then new text", [](CorEdit* e) {
             // Text set by message counts as a fresh value: the green that EM_SETMODIFY brought
             // must be gone afterwards.
             tvui::SendMessage(e, EM_SETMODIFY, 1);
             tvui::SendMessage(e, WM_SETTEXT, 0, textParam("7"));
         },
         plain},
        {"locked clears modified",
         [](CorEdit* e) {
             // The edit is locked and then unlocked again before the colour is read. If locking
             // merely covered the modified colour, the green would come back here.
             e->SetLockMode(2);
             tvui::SendMessage(e, EM_SETMODIFY, 1);
             tvui::SendMessage(e, BM_SETCHECK, 1);
             tvui::SendMessage(e, BM_SETCHECK, 0);
         },
         plain},
        {"disabled undefined",
         [](CorEdit* e) {
             // Undefined is set first and disabling follows, so the grey has to give way to the
             // disabled look.
             e->SetUndef(TRUE);
             e->setEnabled(false);
         },
         COLORREF(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorEdit* e = make("1");
        c.setup(e);
        if (c.expected == COLORREF(-1)) {
            EXPECT_NE(back(e), RGB(128, 128, 128));
        } else {
            EXPECT_EQ(back(e), c.expected);
        }
        if (c.expected == RGB(128, 128, 128)) {
            // With wParam 0 the message only reads the undefined state; with wParam 1, as in the
            // setup above, it sets the state from lParam.
            EXPECT_EQ(tvui::SendMessage(e, KWM_ORCTRLUNDEF, 0), 1);
            save(e, "flat_edit_undefined.png");
        }
        delete e;
    }
}

// The corner pixel (0, 0) belongs to the flat frame, so its colour tells the state: highlight at
// rest, caption colour when hot, shadow when disabled.
TEST_F(FlatEdit, FrameLightsWhenHotButNeverWhenDisabled) {
    CorEdit* e = make("1");
    const COLORREF caption = tvui::visualColor(tvui::VisualColor::ActiveCaption);
    const COLORREF hilite = tvui::visualColor(tvui::VisualColor::BtnHilite);
    idle();
    EXPECT_EQ(at(e->grab().toImage(), 0, 0), hilite);
    // The real cursor is moved instead of sending a synthetic event, and idle() gives the edit
    // time to notice before the pixel is read.
    QCursor::setPos(e->mapToGlobal(e->rect().center()));
    idle();
    EXPECT_EQ(at(e->grab().toImage(), 0, 0), caption);
    save(e, "flat_edit_hot.png");
    // The pointer stays over the edit, so the shadow colour shows that being disabled wins over
    // being hot.
    e->setEnabled(false);
    idle();
    EXPECT_EQ(at(e->grab().toImage(), 0, 0), tvui::visualColor(tvui::VisualColor::BtnShadow));
    // Without the flat face nothing of it is drawn.
    e->setEnabled(true);
    // The edit is enabled again with the pointer still on it. With the flat face on, the corner
    // would take the caption colour here.
    e->EnableFlatFace(FALSE);
    idle();
    EXPECT_NE(at(e->grab().toImage(), 0, 0), caption);
}

TEST_F(FlatEdit, PopupOpensOnlyOnceTheFirstCharacterScrolledOut) {
    CorEdit* e = make(QString(), CRect(10, 10, 70, 32));
    e->EnableExternPopupEdit(TRUE);
    e->setFocus();
    int typed = 0;
    bool scrolledBefore = false;
    // Characters are typed until the popup opens, with a limit of 60 so that a popup that never
    // opens cannot hang the test. scrolledBefore ends up describing the moment just before the
    // last key, when character 0 must still have been in view.
    while (!e->GetPopup() && typed < 60) {
        scrolledBefore = e->PosFromChar(0).x() < 0;
        QTest::keyClick(e, Qt::Key_W);
        ++typed;
    }
    ASSERT_TRUE(e->GetPopup());
    EXPECT_FALSE(scrolledBefore);
    // Without the switch the same text opens nothing.
    CorEdit* plain = make(e->text(), CRect(10, 40, 70, 62), 711);
    // End scrolls this second edit to the end of the same text. Its first character is out of view
    // as well, which shows that scrolling alone does not open a popup.
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_End);
    plain->repaint();
    EXPECT_LT(plain->PosFromChar(0).x(), 0);
    EXPECT_FALSE(plain->GetPopup());
    EXPECT_LT(e->PosFromChar(0).x(), 0);
    EXPECT_GT(QFontMetrics(e->font()).horizontalAdvance(e->text()), e->width() - 4);
    EXPECT_GT(typed, 2);
    // At the edit's place, white on green, wide enough for the text.
    CKMiniFrameWnd* frame = e->GetPopup()->GetFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->geometry().topLeft(), e->mapToGlobal(QPoint(0, 0)));
    // The frame is the text width plus 10 pixels, so a 75 pixel text gives 85. This holds while
    // the text fits on one line before the desktop edge.
    EXPECT_EQ(frame->width(), QFontMetrics(e->font()).horizontalAdvance(e->text()) + 10);
    EXPECT_EQ(frame->height(), e->height());
    EXPECT_EQ(e->GetPopup()->toPlainText(), e->text());
    e->GetPopup()->grab().save(tvtest::artifactPath("flat_edit_popup.png"));
    // The sample is 2 pixels from the right edge and 2 from the top, clear of the characters, so
    // it reads the popup's background.
    EXPECT_EQ(at(e->GetPopup()->grab().toImage(), e->GetPopup()->width() - 2, 2), RGB(0, 128, 0));
    // Tab and Enter never open it.
    e->GetPopup()->Close();
    pump();
    ASSERT_FALSE(e->GetPopup());
    QTest::keyClick(e, Qt::Key_Tab);
    QTest::keyClick(e, Qt::Key_Return);
    pump();
    EXPECT_FALSE(e->GetPopup());
}

// Escape throws away what was typed in the popup, Tab keeps it, and Enter keeps it and also
// reports ORN_ENTER. The notification carries the edit as its control, not the popup.
TEST_F(FlatEdit, PopupKeysKeepOrDiscardTheText) {
    struct Case {
        Qt::Key key;
        bool keeps, enter;
    } cases[] = {{Qt::Key_Escape, false, false}, {Qt::Key_Tab, true, false}, {Qt::Key_Return, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        bar.seen.clear();
        CorEdit* e = make("0123456789012345678901234567890", CRect(10, 10, 70, 32));
        e->EnableExternPopupEdit(TRUE);
        e->setFocus();
        e->end(false);
        // The 31 characters are far wider than the 60 pixel edit, so with the cursor at the end
        // the first one is out of view and the key press opens the popup.
        QTest::keyClick(e, Qt::Key_End);
        ASSERT_TRUE(e->GetPopup());
        const QString before = e->text();
        CorEditPopup* popup = e->GetPopup();
        // The keys go to the popup, not to the edit. The result is expected to be the old text
        // followed by "xyz", so the popup's cursor has to start at the end.
        QTest::keyClicks(popup, "xyz");
        QTest::keyClick(popup, c.key);
        pump();
        EXPECT_FALSE(e->GetPopup());
        EXPECT_EQ(e->text(), c.keeps ? before + "xyz" : before);
        EXPECT_EQ(seen(ORN_ENTER, e), c.enter ? 1 : 0);
        delete e;
    }
}

TEST_F(FlatEdit, PopupGrowsToTheDesktopEdgeInLines) {
    CorEdit* e = make(QString(), CRect(10, 10, 70, 32));
    e->EnableExternPopupEdit(TRUE);
    e->setText(QString(40, QChar('m')));
    e->setFocus();
    QTest::keyClick(e, Qt::Key_End);
    ASSERT_TRUE(e->GetPopup());
    CorEditPopup* popup = e->GetPopup();
    const QFontMetrics fm(e->font());
    const CRect desk = tvui::desktopRect(e);
    const QPoint origin = e->mapToGlobal(QPoint(0, 0));
    // This is the room from the edit's left edge to the right edge of the desktop. The popup keeps
    // its top left corner, so it can only grow right up to that limit and then downwards.
    const int avail = desk.right - origin.x();
    for (int n : {0, 1, 5, 200, 600}) {
        SCOPED_TRACE(n);
        popup->setPlainText(QString(n, QChar('m')));
        // The geometry is read straight after the text is set, without running events, so the
        // popup has to resize within setPlainText().
        const QRect g = popup->GetFrame()->geometry();
        EXPECT_EQ(g.topLeft(), origin);
        const int w = fm.horizontalAdvance(QString(n, QChar('m')));
        if (n == 0) {
            // Empty text gets a fixed width of 20 instead of the 0 + 10 that the text formula
            // would give, so there is always something to type in.
            EXPECT_EQ(g.width(), 20);
            EXPECT_EQ(g.height(), e->height());
        } else if (origin.x() + w + 4 > desk.right) {
            // QRect::right() is the last pixel inside the rectangle, while the desktop's right is
            // the first one outside; hence the + 1.
            EXPECT_EQ(g.right() + 1, desk.right);
            // Integer division plus one gives the number of lines. With w = 2000 and avail = 790
            // that is 2 + 1 = 3 lines, and a font height of 15 makes the frame 3 * 15 + 4 = 49
            // pixels high.
            EXPECT_EQ(g.height(), (w / avail + 1) * fm.height() + 4);
            EXPECT_GT(g.height(), e->height());
        } else {
            EXPECT_EQ(g.width(), w + 10);
            EXPECT_EQ(g.height(), e->height());
        }
        EXPECT_EQ(popup->size(), g.size());
    }
    // Losing the focus keeps the text (another window became active).
    popup->setPlainText("abc");
    // The event is sent directly, so the test does not depend on a window manager activating
    // another window. The outcome is the same as with Tab: the popup closes and its text goes to
    // the edit.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(popup, &out);
    pump();
    EXPECT_FALSE(e->GetPopup());
    EXPECT_EQ(e->text(), QString("abc"));
}

TEST_F(FlatEdit, PopupOfAnEditBeyondTheDesktopEdge) {
    const CRect desk = tvui::desktopRect(&bar);
    for (int beyond : {-5, 0, 30}) {
        SCOPED_TRACE(beyond);
        // The 10 subtracted here cancels the edit's own offset of 10 within the bar. In a bar
        // without a window frame the edit thus starts 5 pixels before the desktop edge, exactly on
        // it, or 30 beyond, leaving a room of 5, 0 or -30.
        bar.move(desk.right - 10 + beyond, 40);
        CorEdit* e = make(QString(), CRect(10, 10, 70, 32));
        e->EnableExternPopupEdit(TRUE);
        e->setText(QString(30, QChar('m')));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        ASSERT_TRUE(e->GetPopup());
        const QRect g = e->GetPopup()->GetFrame()->geometry();
        EXPECT_EQ(g.topLeft(), e->mapToGlobal(QPoint(0, 0)));
        // No exact size is expected here, only the lower limits: room that is zero or negative
        // must not produce an empty or inverted frame.
        EXPECT_GE(g.width(), 20);
        EXPECT_GE(g.height(), e->height());
        e->GetPopup()->Close();
        pump();
        delete e;
    }
}

// ---- the coordinate pair

TEST_F(FlatEdit, PairTextSplitsAtTheFirstComma) {
    CorEditXY* p = makeXY();
    // The rows build on each other. "10" without a comma changes X only, so Y still holds the "20"
    // of the row before. Empty and null text both answer 0 and clear both edits, and "3,4" between
    // them refills the edits so that null has something to clear.
    struct Case {
        const char* text; // null: no text
        LRESULT result;
        const char* x;
        const char* y;
    } cases[] = {
        {"10,20", 1, "10", "20"},  {"10", 1, "10", "20"},   {"1,2,3", 1, "1", "2,3"},
        {",5", 1, "", "5"},        {"7,", 1, "7", ""},      {"", 0, "", ""},
        {"3,4", 1, "3", "4"},      {nullptr, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // The string is held in a local because textParam() hands out a pointer into it.
        const QString t = c.text ? QString(c.text) : QString();
        EXPECT_EQ(tvui::SendMessage(p, WM_SETTEXT, 0, c.text ? textParam(t) : 0), c.result);
        EXPECT_EQ(p->GetEditX()->text(), QString(c.x));
        EXPECT_EQ(p->GetEditY()->text(), QString(c.y));
    }
    tvui::SendMessage(p, WM_SETTEXT, 0, textParam("10,20"));
    EXPECT_EQ(getText(p), QString("10,20"));
    EXPECT_EQ(tvui::SendMessage(p, WM_GETTEXTLENGTH), 5);
    // A size of 3 leaves room for two characters and the terminator, so "10,20" is cut to "10"; a
    // size of 1 holds the terminator alone. A null buffer answers 0.
    EXPECT_EQ(getText(p, 3), QString("10"));
    EXPECT_EQ(getText(p, 1), QString());
    EXPECT_EQ(tvui::SendMessage(p, WM_GETTEXT, 10, 0), 0);
    EXPECT_EQ(p->GetEditX()->text(), QString("10"));
    EXPECT_EQ(p->GetEditY()->text(), QString("20"));
}

TEST_F(FlatEdit, PairTextRoundTripsAtEveryScale) {
    CorEditXY* p = makeXY();
    // The fixed seed gives the same numbers on every run, so a failure can be reproduced.
    QRandomGenerator rng(48);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 50; ++i) {
            const double x = (rng.generateDouble() * 2 - 1) * scale, y = (rng.generateDouble() * 2 - 1) * scale;
            // Seventeen significant digits are enough to restore any double exactly, which is why
            // X may be compared with plain equality below. Y alternates between fixed notation for
            // even i and exponent notation for odd i.
            const QString xs = QString::number(x, 'g', 17), ys = QString::number(y, i % 2 ? 'e' : 'f', 6);
            const QString t = xs + "," + ys;
            ASSERT_EQ(tvui::SendMessage(p, WM_SETTEXT, 0, textParam(t)), 1);
            EXPECT_EQ(p->GetEditX()->text().toDouble(), xs.toDouble());
            EXPECT_EQ(getText(p, 128), t);
            EXPECT_EQ(tvui::SendMessage(p, WM_GETTEXTLENGTH), t.size());
        }
    }
    // Near degenerate: zero and signed zero, no digits at all.
    for (const char* t : {"0,0", "-0,0", "0,-0", ",", "-,+"}) {
        tvui::SendMessage(p, WM_SETTEXT, 0, textParam(t));
        // The comparison is by text and not by value, so the sign of "-0" must survive, and a lone
        // comma must come back from two empty edits.
        EXPECT_EQ(getText(p), QString(t));
    }
}

TEST_F(FlatEdit, ModeLetterAndEnterInX) {
    struct Case {
        bool polar;
        const char* typed;
        int mode;
        const char* x;
        bool movesToY;
    } cases[] = {
        {false, "P12", 0, "12", true}, {true, "P12", 3, "12", true}, {true, "d5", 1, "5", true},
        {true, "i", 2, "", false},     {true, "12", 0, "12", true},  {true, "A", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(c.polar ? " polar" : ""));
        bar.seen.clear();
        CorEditXY* p = makeXY();
        p->EnablePCoord(c.polar);
        p->GetEditX()->setFocus();
        QTest::keyClicks(p->GetEditX(), c.typed);
        QTest::keyClick(p->GetEditX(), Qt::Key_Return);
        pump();
        EXPECT_EQ(tvui::SendMessage(p, CB_GETCURSEL), c.mode);
        EXPECT_EQ(p->GetEditX()->text(), QString(c.x));
        EXPECT_EQ(p->GetEditY()->hasFocus(), c.movesToY);
        const bool letter = QString("ADIPadip").contains(QChar(c.typed[0]));
        // The notification follows the letter, not an actual change: "A" keeps mode 0, and so does
        // "P12" without polar, yet each reports once.
        EXPECT_EQ(seen(ORN_CHANGED, p), letter ? 1 : 0);
        if (letter && QString(c.x).size()) {
            EXPECT_TRUE(p->GetEditX()->isModified());
        }
        // Enter in X is no Enter action unless switched on.
        EXPECT_EQ(seen(ORN_ENTER, p), 0);
        delete p;
    }
}

TEST_F(FlatEdit, PairModeMenuAndSetCurSel) {
    CorEditXY* p = makeXY();
    std::vector<QStringList> menus;
    UINT answer = 102;
    // The handler stands in for the user: it records what the menu shows and returns the command
    // to choose. It refers to locals of this test, so the old handler is put back before they go
    // out of scope.
    const plat::PopupMenuHandler old = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
        QStringList items;
        for (QAction* a : static_cast<QMenu*>(r.menu)->actions())
            items << a->text() + (a->isChecked() ? "*" : "") + QString::number(tvui::GetDlgCtrlID(a));
        menus.push_back(items);
        return answer;
    });
    for (bool polar : {false, true}) {
        SCOPED_TRACE(polar);
        p->EnablePCoord(polar);
        // The first pass ends in mode 2, so the mode is reset to 0 before the next attempt to
        // select 3.
        tvui::SendMessage(p, CB_SETCURSEL, 0);
        // Polar mode 3 exists only while polar coordinates are enabled. Success answers 0 and a
        // refusal answers -1 without touching the mode, which is why the plain pass still reads 0
        // below.
        EXPECT_EQ(tvui::SendMessage(p, CB_SETCURSEL, 3), polar ? 0 : -1);
        EXPECT_EQ(tvui::SendMessage(p, CB_GETCURSEL), polar ? 3 : 0);
        EXPECT_EQ(tvui::SendMessage(p, CB_SETCURSEL, 4), -1);
        EXPECT_EQ(tvui::SendMessage(p, CB_SETCURSEL, WPARAM(-1)), -1);
        bar.seen.clear();
        // The click is 4 pixels from the left, on the label in front of the X edit. The handler
        // answers 102, which is mode 2.
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->height() / 2));
        pump();
        ASSERT_FALSE(menus.empty());
        const QStringList& items = menus.back();
        ASSERT_EQ(items.size(), polar ? 4 : 3);
        EXPECT_EQ(items[0], polar ? QString("絶対座標(&A)100") : QString("絶対座標(&A)*100"));
        EXPECT_EQ(items[2], QString("相対原点座標(&I)102"));
        if (polar) {
            EXPECT_EQ(items[3], QString("極座標(&P)*103"));
        }
        EXPECT_EQ(p->GetMode(), 2);
        EXPECT_EQ(seen(ORN_CHANGED, p), 1);
    }
    // Nothing chosen: nothing changes.
    answer = 0;
    bar.seen.clear();
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->height() / 2));
    pump();
    EXPECT_EQ(p->GetMode(), 2);
    EXPECT_TRUE(bar.seen.empty());
    plat::setPopupMenuHandler(old);
    save(p, "flat_editxy_mode.png");
}

TEST_F(FlatEdit, PairKeysCommaTabAndCharacters) {
    // Qt's tab order follows creation, so one edit is made before the pair and one after it,
    // giving Tab a neighbour on either side.
    auto* before = make(QString(), CRect(10, 10, 60, 32), 711);
    CorEditXY* p = makeXY();
    auto* after = make(QString(), CRect(250, 10, 300, 32), 712);
    CorEdit* x = p->GetEditX();
    CorEdit* y = p->GetEditY();
    x->setFocus();
    QTest::keyClicks(x, "1#2");
    EXPECT_EQ(x->text(), QString("12"));
    // A typed comma works as a separator: it moves the focus to the other edit and is not
    // inserted. In Y it leads back to X, as checked below.
    QTest::keyClick(x, Qt::Key_Comma);
    EXPECT_TRUE(y->hasFocus());
    // Digits, brackets, operators, the exponent letter and the space are accepted, while ?, ! and
    // @ are dropped. The space typed before the question mark stays at the end of the text.
    QTest::keyClicks(y, "(3e-2)*+-./:^_ ?!@");
    EXPECT_EQ(y->text(), QString("(3e-2)*+-./:^_ "));
    QTest::keyClick(y, Qt::Key_Comma);
    EXPECT_TRUE(x->hasFocus());
    EXPECT_EQ(x->text(), QString("12"));
    // Tab forward and back, leaving the pair at both ends.
    QTest::keyClick(x, Qt::Key_Tab);
    EXPECT_TRUE(y->hasFocus());
    QTest::keyClick(y, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    y->setFocus();
    QTest::keyClick(y, Qt::Key_Backtab);
    EXPECT_TRUE(x->hasFocus());
    QTest::keyClick(x, Qt::Key_Backtab);
    EXPECT_TRUE(before->hasFocus());
    // Enter in Y moves on and is the pair's Enter action; in X only when switched on.
    bar.seen.clear();
    y->setFocus();
    QTest::keyClick(y, Qt::Key_Return);
    pump();
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(seen(ORN_ENTER, p), 1);
    p->EnableXEnterEvent(TRUE);
    x->setFocus();
    QTest::keyClick(x, Qt::Key_Return);
    pump();
    EXPECT_TRUE(y->hasFocus());
    // The notes were not cleared after Enter in Y, so 2 means that exactly one more came from X.
    EXPECT_EQ(seen(ORN_ENTER, p), 2);
    // The only other tab stop hidden: Tab wraps round to the one before.
    after->hide();
    QTest::keyClick(y, Qt::Key_Tab);
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(FlatEdit, LockChangesOfBothEditsReachTheParent) {
    CorEditXY* p = makeXY();
    p->SetLockMode(1);
    // The same sequence runs on each edit of the pair; setting the lock mode on the pair must have
    // reached both.
    for (CorEdit* e : {static_cast<CorEdit*>(p->GetEditX()), static_cast<CorEdit*>(p->GetEditY())}) {
        SCOPED_TRACE(e == p->GetEditX() ? "X" : "Y");
        bar.seen.clear();
        QTest::mouseClick(e, Qt::RightButton, {}, e->rect().center());
        pump();
        EXPECT_TRUE(e->IsLocked());
        // The inner edit's notification arrives as one from the pair, with the pair's id 720, and
        // the parent sees none from the edit itself.
        ASSERT_EQ(seen(ORN_CLICKED, p), 1);
        EXPECT_EQ(bar.seen.back().id, 720u);
        EXPECT_EQ(seen(ORN_CLICKED, e), 0);
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        pump();
        EXPECT_FALSE(e->IsLocked());
        EXPECT_EQ(seen(ORN_CLICKED, p), 2);
    }
    save(p, "flat_editxy.png");
}

// The pair packs two states into one value: 0x01 stands for X and 0x10 for Y. So 0x10 means Y
// only, and 0x11 means both.
TEST_F(FlatEdit, PairStateValues) {
    CorEditXY* p = makeXY();
    // Without a lock mode BM_SETCHECK and SetLockState change nothing.
    tvui::SendMessage(p, BM_SETCHECK, 0x11);
    p->SetLockState(0x11);
    EXPECT_EQ(tvui::SendMessage(p, BM_GETCHECK), 0);
    p->SetLockMode(2);
    for (int v : {0x00, 0x01, 0x10, 0x11}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(tvui::SendMessage(p, BM_SETCHECK, WPARAM(v)), 1);
        EXPECT_EQ(tvui::SendMessage(p, BM_GETCHECK), v);
        // The XOR gives the opposite state of both edits, for example 0x10 after 0x01.
        // SetLockState() must therefore change each of them and cannot pass by leaving the
        // message's result in place.
        p->SetLockState(0x11 ^ v);
        EXPECT_EQ(p->IsLocked(), 0x11 ^ v);
        tvui::SendMessage(p, KWM_ORCTRLUNDEF, 1, LPARAM(v));
        EXPECT_EQ(tvui::SendMessage(p, KWM_ORCTRLUNDEF, 0), v);
        EXPECT_EQ(p->GetEditX()->GetUndef(), (v & 1) != 0);
        EXPECT_EQ(p->GetEditY()->GetUndef(), (v & 0x10) != 0);
    }
    bar.seen.clear();
    p->SetLockState(0x11);
    pump();
    EXPECT_TRUE(bar.seen.empty()); // set by the program: no notification
    // Modify: either edit; set on both.
    p->SetModify(FALSE);
    EXPECT_EQ(tvui::SendMessage(p, EM_GETMODIFY), 0);
    // Only Y is marked, so the pair must combine both flags rather than report those of X.
    p->GetEditY()->setModified(true);
    EXPECT_EQ(tvui::SendMessage(p, EM_GETMODIFY), 1);
    tvui::SendMessage(p, EM_SETMODIFY, 0);
    EXPECT_FALSE(p->GetModify());
    tvui::SendMessage(p, EM_SETREADONLY, 1);
    EXPECT_TRUE(p->GetEditX()->isReadOnly() && p->GetEditY()->isReadOnly());
    // The label and the two edits side by side.
    EXPECT_EQ(p->GetEditX()->x(), 1 + p->LabelWidth());
    // geometry().right() is the last pixel of X, so adding 2 leaves a gap of one pixel between the
    // edits.
    EXPECT_EQ(p->GetEditY()->x(), p->GetEditX()->geometry().right() + 2);
    EXPECT_EQ(p->GetEditX()->height(), p->height() - 4);
    p->setEnabled(false);
    EXPECT_FALSE(p->GetEditX()->isEnabled());
    save(p, "flat_editxy_disabled.png");
}

} // namespace
