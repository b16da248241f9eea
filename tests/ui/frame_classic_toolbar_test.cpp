// The classic tool bar: records normalised as they are added, control widths, separators at
// the ends, moving buttons by dragging in customise mode, hit tests, the saved buttons and the
// tool bar menu.

#include "platform/dialogs.h"
#include "tests/ui/frame_support.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/qn_toolbar.h"
#include "ui/settings/profile_cust_tbar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace tvtest;

namespace {

// Makes an enabled record. attr goes into dwData, where the tests put the kind bits
// (tbattr::kCombo) and flags such as qntb::kNoDelete. sep() builds on it, so a change here reaches
// both sorts of record.
TBBUTTON cmd(int id, DWORD attr = 0) {
    TBBUTTON b;
    b.idCommand = id;
    b.dwData = attr;
    b.fsState = TBSTATE_ENABLED;
    return b;
}
// Also the base for control records: a combo, edit or label is written as a separator that has a
// command id and a kind bit in attr.
TBBUTTON sep(int id = 0, DWORD attr = 0) {
    TBBUTTON b = cmd(id, attr);
    b.fsStyle = TBSTYLE_SEP;
    return b;
}

// The bar's items: command ids, 0 for a separator.
std::vector<int> ids(const CqnToolBar& bar) {
    std::vector<int> out;
    for (int i = 0; i < bar.GetButtonCount(); ++i) out.push_back(int(bar.GetButtonID(i)));
    return out;
}

// Switches customise mode on for a scope. The mode is set through a free function and not on one
// bar, so the destructor has to clear it even when a failed ASSERT leaves the test early.
struct CustomizeMode {
    CustomizeMode() { tvui::SetCustomizeMode(TRUE); }
    ~CustomizeMode() { tvui::SetCustomizeMode(FALSE); }
};

class ClassicToolBarTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        host.resize(600, 100);
        // The bar is a child of host and is deleted with it. It is made before host.show() because
        // Qt shows existing children with their parent, while a child added later needs its own
        // show().
        bar = new CqnToolBar(30, &host);
        host.show();
    }
    // A failed ASSERT in here returns from add() only; the calling test still goes on.
    void add(std::initializer_list<TBBUTTON> records) {
        std::vector<TBBUTTON> v(records);
        ASSERT_TRUE(bar->AddButtons(int(v.size()), v.data(), TRUE, TRUE));
    }
    QRect itemRect(int index) const {
        CRect r;
        bar->GetItemRect(index, &r, TRUE);
        // Built from position and size, as QRect's own right() and bottom() lie one pixel inside
        // those of a CRect.
        return QRect(r.left, r.top, r.Width(), r.Height());
    }
    // Drags a button by dx pixels with the mouse.
    void drag(int index, int dx) {
        // The start point is read before the press, because the drag may shift the items. Press,
        // move and release then all count from that same point.
        const QPoint from = itemRect(index).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(dx, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }

    QWidget host;
    CqnToolBar* bar = nullptr;
};

// Three rules are checked: id 0 makes a separator whatever the style, a separator without a
// control kind loses its id (1101 becomes 0), and a combo keeps both its separator style and its
// id 1103.
TEST_F(ClassicToolBarTest, RecordsAreNormalisedAsTheyAreAdded) {
    struct Case {
        const char* what;
        TBBUTTON record;
        int id;
        bool separator;
    };
    const Case cases[] = {
        {"id 0 with a button style", cmd(0), 0, true},
        {"separator with a command but no kind", sep(1101), 0, true},
        {"plain button", cmd(1102), 1102, false},
        {"combo control", sep(1103, tbattr::kCombo), 1103, true},
    };
    for (const Case& c : cases) {
        // A new bar for each record, so that the record is always item 0 and index 1 is already
        // past the end.
        CqnToolBar b(31);
        ASSERT_TRUE(b.AddButtons(1, &c.record, FALSE, FALSE)) << c.what;
        TBBUTTON got;
        ASSERT_TRUE(b.GetButton(0, &got)) << c.what;
        EXPECT_EQ(got.idCommand, c.id) << c.what;
        EXPECT_EQ((got.fsStyle & TBSTYLE_SEP) != 0, c.separator) << c.what;
        EXPECT_FALSE(b.GetButton(1, &got));
        // An index out of range gives id 0, the same answer as for a separator.
        EXPECT_EQ(b.GetButtonID(-1), 0u);
    }
    // Inserting past the end appends.
    CqnToolBar b(32);
    const TBBUTTON first = cmd(1), second = cmd(2);
    EXPECT_EQ(b.InsertButton(0, first, FALSE, FALSE), 0);
    // With one button present, index 99 is cut to 1, and the index really used is returned.
    EXPECT_EQ(b.InsertButton(99, second, FALSE, FALSE), 1);
    EXPECT_EQ(ids(b), (std::vector<int>{1, 2}));
}

TEST_F(ClassicToolBarTest, ControlsAreAtLeast36Wide) {
    TBBUTTON narrow = sep(1201, tbattr::kCombo);
    // In a control's record iBitmap is the wanted width in pixels, not a picture index.
    narrow.iBitmap = 20;
    TBBUTTON edit = sep(1202, tbattr::kEdit);
    TBBUTTON label = sep(1203, tbattr::kLabel);
    TBBUTTON wide = sep(1204, tbattr::kCombo);
    wide.iBitmap = 120;
    add({narrow, edit, label, wide});
    // 20 is raised to the minimum of 36, the edit and the label ask for no width and get 100, and
    // 120 is kept as it is.
    const int widths[] = {36, 100, 100, 120};
    for (int i = 0; i < 4; ++i) {
        QWidget* c = bar->GetCtrlButton(i);
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->width(), widths[i]) << i;
        EXPECT_EQ(tvui::GetDlgCtrlID(c), 1201 + i);
        // The control sits on its button.
        EXPECT_EQ(c->x(), itemRect(i).left()) << i;
    }
    // The minimum holds for later changes too: 5 becomes 36.
    bar->ChangeCtrlButtonSize(3, 5);
    EXPECT_EQ(bar->GetCtrlButton(3)->width(), 36);
    // Only control buttons may be resized.
    add({cmd(1300)});
    EXPECT_FALSE(bar->IsButtonResizeAble(4));
    EXPECT_TRUE(bar->IsButtonResizeAble(0));
}

// Deleting 2 from {1, 0, 2} would leave {1, 0}, so the separator goes as well and {1} remains.
// Separators between two buttons stay: {1, 2, 0, 3, 0, 4} without its last item becomes {1, 2, 0,
// 3}.
TEST_F(ClassicToolBarTest, DeletingLeavesNoSeparatorAtAnEnd) {
    struct Case {
        std::vector<int> before;
        int index;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{1, 0, 2}, 2, {1}},
        {{1, 0, 2}, 0, {2}},
        {{1, 0, 2, 3}, 3, {1, 0, 2}},
        {{1, 2, 0, 3, 0, 4}, 5, {1, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        CqnToolBar b(33);
        for (int id : c.before) {
            const TBBUTTON r = id ? cmd(id) : sep();
            // While the list is being built a separator is the last item for a moment. It must
            // survive that, since the indexes in the table count it.
            b.InsertButton(b.GetButtonCount(), r, FALSE, FALSE);
        }
        ASSERT_TRUE(b.DeleteButton(c.index, TRUE, TRUE, TRUE));
        EXPECT_EQ(ids(b), c.after);
    }
    // An undeletable button stays when asked.
    CqnToolBar b(34);
    const TBBUTTON fixed = cmd(7, qntb::kNoDelete);
    b.InsertButton(0, fixed, FALSE, FALSE);
    // The call answers TRUE although the button stays, so only the count shows what happened. With
    // FALSE as the second argument the kNoDelete flag is ignored.
    EXPECT_TRUE(b.DeleteButton(0, TRUE, TRUE, TRUE));
    EXPECT_EQ(b.GetButtonCount(), 1);
    EXPECT_TRUE(b.DeleteButton(0, FALSE, TRUE, TRUE));
    EXPECT_EQ(b.GetButtonCount(), 0);
}

TEST_F(ClassicToolBarTest, DraggingAFewPixelsAddsAndRemovesASeparator) {
    add({cmd(1), cmd(2), cmd(3)});
    CustomizeMode customize;
    // Four pixels are too few to change places with a neighbour, so the gap turns into a separator
    // in front of button 2.
    drag(1, 4);
    EXPECT_EQ(ids(*bar), (std::vector<int>{1, 0, 2, 3}));
    keepPicture(&host, QStringLiteral("classic_toolbar_separator.png"));
    // Button 2 is now item 2, because the new separator took index 1. Pulling it back to the left
    // removes that separator.
    drag(2, -4);
    EXPECT_EQ(ids(*bar), (std::vector<int>{1, 2, 3}));
    // A drag of two pixels or less moves nothing; outside customise mode nothing is dragged.
    drag(1, 2);
    EXPECT_EQ(ids(*bar), (std::vector<int>{1, 2, 3}));
    tvui::SetCustomizeMode(FALSE);
    // 30 pixels is far over the limit of two, so only the mode being off can stop this drag.
    drag(1, 30);
    EXPECT_EQ(ids(*bar), (std::vector<int>{1, 2, 3}));
}

// Calls MoveButton() directly with the rectangle where the button was dropped, without the mouse
// and without customise mode. The result is the button's new index, or -1.
TEST_F(ClassicToolBarTest, LargeMovesAndDropsOutside) {
    add({cmd(1), cmd(2), cmd(3), cmd(4)});
    const int w = bar->ButtonSize().width();
    // Button 1 dropped over the last one goes after it.
    CRect r;
    bar->GetItemRect(0, &r, TRUE);
    // Three button widths carry the first rectangle exactly onto the fourth button.
    r.OffsetRect(3 * w, 0);
    EXPECT_EQ(bar->MoveButton(0, r), 3);
    EXPECT_EQ(ids(*bar), (std::vector<int>{2, 3, 4, 1}));
    // And back to the front.
    bar->GetItemRect(3, &r, TRUE);
    // The extra 5 pixels put the rectangle's left edge in front of the first button.
    r.OffsetRect(-3 * w - 5, 0);
    EXPECT_EQ(bar->MoveButton(3, r), 0);
    EXPECT_EQ(ids(*bar), (std::vector<int>{1, 2, 3, 4}));
    // A rectangle off the bar: -1 and nothing changes.
    EXPECT_EQ(bar->MoveButton(1, CRect(-500, -500, -480, -480)), -1);
    EXPECT_EQ(ids(*bar), (std::vector<int>{1, 2, 3, 4}));
}

// Separators may come and go with the moves, but each button must be there exactly once and the
// ends must be buttons. The fixed seed makes a failing run repeatable.
TEST_F(ClassicToolBarTest, RandomDragsKeepTheButtonsAndNoSeparatorAtTheEnds) {
    QRandomGenerator rng(69);
    for (int round = 0; round < 20; ++round) {
        CqnToolBar b(35, &host);
        const int count = 2 + int(rng.bounded(6));
        for (int i = 0; i < count; ++i) b.InsertButton(i, cmd(100 + i), FALSE, FALSE);
        for (int step = 0; step < 40; ++step) {
            // Read again for each step, since the last move may have added or removed a separator.
            const int n = b.GetButtonCount();
            const int index = int(rng.bounded(n));
            if (b.GetButtonID(index) == 0) continue;
            CRect r;
            b.GetItemRect(index, &r, TRUE);
            // From one full bar width to the left up to one to the right, so drops beyond both
            // ends occur as well.
            const int dx = int(rng.bounded(2 * b.width() + 1)) - b.width();
            r.OffsetRect(dx, 0);
            const std::vector<int> before = ids(b);
            b.MoveButton(index, r);
            std::vector<int> now = ids(b);
            // The list before the move, the index and the distance are enough to replay a failing
            // step by hand.
            std::string trace;
            for (int id : before) trace += std::to_string(id) + " ";
            trace += "| move " + std::to_string(index) + " by " + std::to_string(dx);
            SCOPED_TRACE(trace);
            ASSERT_NE(now.front(), 0) << round << " " << step;
            ASSERT_NE(now.back(), 0) << round << " " << step;
            std::vector<int> buttons;
            for (int id : now)
                if (id) buttons.push_back(id);
            // Moves change the order, so the ids are sorted before they are compared with 100, 101
            // and so on. A lost or doubled button shows up here.
            std::sort(buttons.begin(), buttons.end());
            ASSERT_EQ(int(buttons.size()), count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(buttons[size_t(i)], 100 + i);
        }
    }
}

TEST_F(ClassicToolBarTest, HitTestsAndTheEmptyBarsHeight) {
    // Measured before any button is added: an empty bar must be as high as a filled one.
    const QSize empty = bar->CalcFixedLayout(FALSE, TRUE);
    add({cmd(1), sep(), cmd(2)});
    const QSize full = bar->CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(empty.height(), full.height());
    EXPECT_EQ(bar->HitTest(CPoint(itemRect(0).center().x(), itemRect(0).center().y())), 0);
    EXPECT_EQ(bar->HitTest(CPoint(itemRect(2).center().x(), itemRect(2).center().y())), 2);
    // A plain separator ends the search; off the buttons: by the nearer end.
    EXPECT_EQ(bar->HitTest(CPoint(itemRect(1).center().x(), itemRect(1).center().y())), qntb::kHitStart);
    EXPECT_EQ(bar->HitTest(CPoint(0, 0)), qntb::kHitStart);
    EXPECT_EQ(bar->HitTest(CPoint(bar->width() - 1, 0)), qntb::kHitEnd);
}

TEST_F(ClassicToolBarTest, ButtonsAreSavedAndRestored) {
    CkProfileCustTbar profile;
    bar->SetProfile(&profile);
    // Refusing to save an empty bar also means nothing is written, which the failing restore after
    // it relies on.
    EXPECT_FALSE(bar->SaveTbarState()) << "no buttons";
    EXPECT_FALSE(bar->RestoreTbarState()) << "nothing saved";
    TBBUTTON combo = sep(1501, tbattr::kCombo | tbattr::kDropList);
    combo.iBitmap = 80;
    add({cmd(1), sep(), combo, cmd(2)});
    ASSERT_TRUE(bar->SaveTbarState());
    // Has the same id 30 as the first bar and shares only the profile with it, so its buttons can
    // come from nowhere but the saved state.
    CqnToolBar other(30, &host);
    other.SetProfile(&profile);
    ASSERT_TRUE(other.RestoreTbarState());
    EXPECT_EQ(ids(other), (std::vector<int>{1, 0, 1501, 2}));
    ASSERT_NE(other.GetCtrlButton(2), nullptr);
    EXPECT_EQ(other.GetCtrlButton(2)->width(), 80);
    // The extended style holds flags such as kDropList beside the kind, hence the mask.
    EXPECT_EQ(other.GetButtonStyleEx(2) & tbattr::kKindMask, tbattr::kCombo);
}

TEST_F(ClassicToolBarTest, RightClickShowsNoMenuWhileAPopupIsOpen) {
    add({cmd(1)});
    int asked = 0;
    // Takes the place of the real menu, counts the requests and answers 0. It holds asked by
    // reference, so the previous handler must be back before the test ends.
    const auto previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) {
        ++asked;
        return 0u;
    });
    const QPoint at = itemRect(0).center();
    // The flag is static, shared by all bars, and would reach later tests if it stayed set.
    CqnToolBar::SetPopupShown(TRUE);
    QContextMenuEvent opened(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &opened);
    EXPECT_EQ(asked, 0);
    CqnToolBar::SetPopupShown(FALSE);
    QContextMenuEvent closed(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &closed);
    EXPECT_EQ(asked, 1);
    plat::setPopupMenuHandler(previous);
}

} // namespace
