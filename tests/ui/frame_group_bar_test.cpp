// Group buttons and the group popup, driven by the mouse with the popup's timers fired by hand.

#include "platform/dialogs.h"
#include "tests/ui/frame_toolbar_support.h"
#include "ui/frame/ex_bars.h"
#include "ui/kit/ctrl_id.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>
#include <QWindow>

#include <map>

using namespace tvtest;

namespace {

// The fixture puts a button for group 101 at index 1 of a plain bar and one for group 102 at index
// 2. The popup gets its mouse position from the fixture's cursor member, so a test decides where
// the mouse is whenever a timer is fired.
class GroupPopupTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        // The bar's table refers to groups 101 and 102 by id, so both groups are made before the
        // bar.
        lines = addGroup(101, lineTable, QStringLiteral(u"直線"));
        circles = addGroup(102, circleTable, QStringLiteral(u"円"));
        ASSERT_TRUE(lines && circles);
        bar = addBar(2, barTable);
        ASSERT_TRUE(bar);
        QApplication::processEvents();
        // The indices are positions in barTable. A cast gives null when the entry did not become a
        // group button, and the assertion below then stops the test.
        first = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(1));
        second = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(2));
        ASSERT_TRUE(first && second);
        popup = CToolBarPopupFrame::Instance();
        ASSERT_TRUE(popup);
        CToolBarPopupFrame::SetCursorSource([this] { return cursor; });
        // Commands from 1000 to 1999 are only recorded, in the order they run, so a test can tell
        // a posted command from one that has already run.
        frame->map.OnCommandRange(1000, 1999, [this](UINT id) { ran.push_back(id); });
        frame->OnIdleUpdateCmdUI();
    }
    // Moves the mouse onto a group button (the cursor goes there too).
    void hover(CToolBarPopupGroupButton* g) {
        // Both steps are needed: the mouse event tells the button that the mouse arrived, while
        // the stored global position answers the popup when a timer fires later.
        QWidget* w = g->Widget();
        cursor = w->mapToGlobal(w->rect().center());
        QTest::mouseMove(w, w->rect().center());
    }
    // Only the stored position changes and no event is sent, so the popup finds out when its next
    // timer is fired.
    void leaveAll() { cursor = QPoint(-5000, -5000); }

    // Seven commands fill one row of five and part of a second, which the size check relies on.
    // Index 1 (1092) and index 2 (1096) are used by position in the tests below.
    std::vector<CqnToolbarBtnInfo> lineTable = {{1091, 0}, {1092, 0}, {1096, 0}, {1097, 0}, {1098, 0}, {1141, 0}, {1145, 0}};
    std::vector<CqnToolbarBtnInfo> circleTable = {{1102, 0}, {1108, 0}};
    // Each group entry carries the first command of its group as its id. The plain command at
    // index 3 is the one whose styles are changed in the customise test.
    std::vector<CqnToolbarBtnInfo> barTable = {{1011, 0}, {1091, groupAttr(101)}, {1102, groupAttr(102)}, {1014, 0}};
    CkExMFCGroupToolBar* lines = nullptr;
    CkExMFCGroupToolBar* circles = nullptr;
    CkExMFCToolBar* bar = nullptr;
    CToolBarPopupGroupButton* first = nullptr;
    CToolBarPopupGroupButton* second = nullptr;
    CToolBarPopupFrame* popup = nullptr;
    QPoint cursor{-5000, -5000};
    std::vector<UINT> ran;
};

} // namespace

TEST_F(GroupPopupTest, OpensAfterTheDelaySwitchesAtOnceAndClosesAfterLeaving) {
    EXPECT_EQ(first->m_nID, 1091u) << "the face is the group's first command";
    EXPECT_EQ(first->GetGroupName(), QStringLiteral(u"直線"));
    hover(first);
    // Hovering only marks the button as pending. It becomes the current button when the show timer
    // fires.
    EXPECT_EQ(popup->PendingButton(), first);
    EXPECT_EQ(popup->TimerInterval(kGroupShowTimer), 200u);
    EXPECT_FALSE(popup->isVisible()) << "not before 200 ms";
    ASSERT_TRUE(popup->FireTimer(kGroupShowTimer));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->CurrentButton(), first);
    EXPECT_TRUE(first->IsDropDown());
    EXPECT_EQ(popup->windowTitle(), QStringLiteral(u"直線"));
    EXPECT_EQ(popup->TimerInterval(kGroupPollTimer), 400u);
    // Seven commands at five per row give two rows, so the bar is 5 * 23 + 3 = 118 wide and 2 * 22
    // + 2 = 46 high.
    EXPECT_EQ(lines->width(), 5 * 23 + 3) << "rows of 5";
    EXPECT_EQ(lines->height(), 2 * 22 + 2);
    keepPicture(popup, QStringLiteral("group_popup.png"));

    // The neighbouring group opens at once.
    hover(second);
    // No timer was fired since the move: while one group is open, the move alone switches to the
    // other.
    EXPECT_EQ(popup->CurrentButton(), second);
    EXPECT_TRUE(circles->isVisible());
    EXPECT_FALSE(lines->isVisible());

    // Leaving: closes 300 ms later; coming back in time keeps it open.
    leaveAll();
    // The poll reads the stored position, finds it outside both button and popup, and starts the
    // hide timer.
    popup->FireTimer(kGroupPollTimer);
    EXPECT_EQ(popup->TimerInterval(kGroupHideTimer), 300u);
    hover(second);
    popup->FireTimer(kGroupPollTimer);
    // An interval of 0 means that the timer is not running, so the poll has cancelled the closing.
    EXPECT_EQ(popup->TimerInterval(kGroupHideTimer), 0u) << "back on the button in time";
    // The mouse inside the popup keeps it too.
    cursor = popup->frameGeometry().center();
    popup->FireTimer(kGroupPollTimer);
    EXPECT_EQ(popup->TimerInterval(kGroupHideTimer), 0u);
    leaveAll();
    popup->FireTimer(kGroupPollTimer);
    ASSERT_TRUE(popup->FireTimer(kGroupHideTimer));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->CurrentButton(), nullptr);

    // A pending group whose button the mouse left does not open.
    hover(first);
    leaveAll();
    // The position is looked at again when the show timer fires, not just when the hover starts
    // it.
    popup->FireTimer(kGroupShowTimer);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(GroupPopupTest, AChoiceBecomesTheFaceAndRunsADisabledOneDoesNothing) {
    // 1092 is at index 1 of the group, so that button must come up disabled when the popup opens.
    frame->map.OnUpdate(1092, [](CCmdUI* ui) { ui->Enable(FALSE); });
    // Right click opens the group at once.
    QWidget* w = first->Widget();
    QContextMenuEvent right(QContextMenuEvent::Mouse, w->rect().center(), w->mapToGlobal(w->rect().center()));
    // sendEvent returns after the event is handled, so the popup can be checked at once without
    // firing the show timer.
    QApplication::sendEvent(w, &right);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->CurrentButton(), first);

    QToolButton* disabled = lines->ButtonWidget(1);
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->isEnabled());
    // A disabled Qt widget ignores the click by itself, so OnSendCommand is also called directly
    // to show that the bar refuses the command too.
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible()) << "after click";
    EXPECT_FALSE(lines->OnSendCommand(lines->GetButton(1)));
    EXPECT_TRUE(popup->isVisible()) << "after send";
    // Commands are posted, so an empty record proves something only after the queue has been run.
    QApplication::processEvents();
    EXPECT_TRUE(popup->isVisible()) << "a disabled choice keeps the popup open";
    EXPECT_EQ(first->m_nID, 1091u);
    EXPECT_TRUE(ran.empty());

    // Index 2 is 1096. The face changes and the popup closes within the click, while the command
    // waits in the queue.
    QTest::mouseClick(lines->ButtonWidget(2), Qt::LeftButton);
    EXPECT_EQ(first->m_nID, 1096u) << "the choice is the face";
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(ran.empty()) << "posted, not run inside the click";
    QApplication::processEvents();
    EXPECT_EQ(ran, std::vector<UINT>({1096}));
    // The face runs its command itself.
    QTest::mouseClick(first->Widget(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ran.back(), 1096u);

    // Removing the face command from the group makes its first command the face.
    popup->ShowGroup(first, TRUE, FALSE);
    // The index is looked up from the command. With 1096 gone the face falls back to the group's
    // first entry, 1091.
    ASSERT_TRUE(lines->RemoveButton(lines->CommandToIndex(1096)));
    EXPECT_EQ(first->m_nID, 1091u);
    // The manager's default command for a group that lost everything.
    while (circles->GetCount() > 0) {
        // The group is opened again before each removal. Its two entries take two rounds, and
        // index 0 is always the next one left.
        popup->ShowGroup(second, TRUE, FALSE);
        circles->RemoveButton(0);
    }
    EXPECT_EQ(second->m_nID, 3000u);
}

TEST_F(GroupPopupTest, StaysInTheWorkAreaAboveTheButtonAtTheBottom) {
    frame->move(200, 300);
    QApplication::processEvents();
    // The rectangle is in screen coordinates. QRect's bottom() is the last row inside it, so
    // bottom() + 1 is the first row below the button.
    const QRect button(first->Widget()->mapToGlobal(QPoint(0, 0)), first->Widget()->size());
    struct Case {
        QRect work;
        bool right, bottom;
    };
    // The first area has room on all sides. The others end 20 pixels right of the button, 10
    // pixels below it, or both, which is too little for a group bar of 118 by 46 pixels.
    const Case cases[] = {
        {QRect(0, 0, 4000, 4000), false, false},
        {QRect(0, 0, button.right() + 20, 4000), true, false},
        {QRect(0, 0, 4000, button.bottom() + 10), false, true},
        {QRect(0, 0, button.right() + 20, button.bottom() + 10), true, true},
    };
    for (const Case& c : cases) {
        // The trace packs the size into one number to tell the cases apart: 4000 by 4000 shows as
        // 40004000.
        SCOPED_TRACE(c.work.width() * 10000 + c.work.height());
        CToolBarPopupFrame::SetWorkAreaSource([&c](const QPoint&) { return c.work; });
        // Hiding first makes each case place the popup afresh under its own work area.
        popup->HideAll();
        popup->ShowGroup(first, TRUE, FALSE);
        const QRect r(popup->pos(), popup->size());
        if (!c.right) EXPECT_EQ(r.left(), button.left() - 1);
        else EXPECT_EQ(r.left(), c.work.width() - r.width() - 1);
        if (!c.bottom) EXPECT_EQ(r.top(), button.bottom() + 1) << "below the button";
        else EXPECT_LT(r.bottom(), button.top()) << "above the button";
        // The areas start at 0, so one of width W ends at W - 1. A popup moved to W - r.width() -
        // 1 ends at W - 2, one pixel inside.
        EXPECT_LE(r.right(), c.work.right());
    }
}

TEST_F(GroupPopupTest, GroupButtonsAreNotDroppedOnGroupBars) {
    // The two drop hooks are asked separately. Both must refuse a group bar and accept a plain
    // one.
    EXPECT_FALSE(first->CanBeDropped(lines));
    EXPECT_FALSE(first->OnBeforeDrop(circles));
    EXPECT_TRUE(first->CanBeDropped(bar));
    EXPECT_TRUE(first->OnBeforeDrop(bar));
    EXPECT_EQ(first->GetGroupId(), 101u) << "a group with buttons is kept";
    // barTable has a single entry for group 101, and this is counted before a copy exists.
    EXPECT_EQ(lines->GetGroupButtons(), 1);
    // A copy opens the same group; its state round-trips.
    auto copy = first->Clone();
    // The cast shows that the copy kept its derived type. The pointer is borrowed, and copy
    // remains the owner.
    auto* g = dynamic_cast<CToolBarPopupGroupButton*>(copy.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetGroupId(), 101u);
    CToolBarPopupGroupButton loaded;
    // This button is on no bar, so it is given the manager by hand before its state is loaded.
    loaded.SetToolbarManager(manager.get());
    loaded.Deserialize(first->Serialize());
    EXPECT_EQ(loaded.GetGroupId(), 101u);
    EXPECT_EQ(loaded.GetGroupName(), QStringLiteral(u"直線"));
    EXPECT_EQ(loaded.m_nID, 1091u);
    // The triangle's legs: normal and large.
    EXPECT_EQ(CToolBarPopupGroupButton::TriangleSize(), QSize(7, 4));
    CkExMFCToolBar::SetLargeIconsEx(TRUE);
    EXPECT_EQ(CToolBarPopupGroupButton::TriangleSize(), QSize(14, 7));
    // The setting is static and would carry over to later tests, so it is put back.
    CkExMFCToolBar::SetLargeIconsEx(FALSE);
}

// In customise mode a right click on a button opens its customise menu instead of the group:
// a group button greys the items of a picture and a text of its own, a command button offers
// its styles; the chosen item changes the bar and a style is kept with the bar's state. Outside
// customise mode no such menu opens.
TEST_F(GroupPopupTest, CustomiseMenuOfAGroupButtonGreysItsPictureAndTextItems) {
    // The destructor also runs when an ASSERT leaves the test early, so neither customise mode nor
    // the handler stays on for the next test.
    struct Mode {
        Mode() { tvui::SetCustomizeMode(TRUE); }
        ~Mode() {
            tvui::SetCustomizeMode(FALSE);
            plat::setPopupMenuHandler({});
        }
    } mode;
    // offered maps each item id of the latest menu to whether it is enabled, answer is the id the
    // handler returns as the choice, and asked counts the menus.
    std::map<UINT, bool> offered;
    UINT answer = 0;
    int asked = 0;
    plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
        ++asked;
        // Without clearing, items of an earlier menu would seem to be offered again.
        offered.clear();
        for (QAction* a : static_cast<QMenu*>(r.menu)->actions())
            if (!a->isSeparator()) offered[UINT(tvui::GetDlgCtrlID(a))] = a->isEnabled();
        return answer;
    });
    // Through the window, as the window system delivers it (the press makes the menu event).
    const auto rightClick = [](CMFCToolBarButton* b) {
        QWidget* w = b->Widget();
        // An ASSERT here leaves only the lambda, and the test itself goes on with its next line.
        ASSERT_NE(w, nullptr);
        QWidget* top = w->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, w->mapTo(top, w->rect().center()));
        QApplication::processEvents();
    };
    using namespace btncust;
    QAction* arc = bar->GetButton(3)->Action();
    ASSERT_NE(arc, nullptr);
    // The text is changed on the action, not on the button, and the old one is kept to be put back
    // at the end.
    const QString arcText = arc->text();
    arc->setText(QStringLiteral(u"円弧"));
    rightClick(first);
    ASSERT_EQ(asked, 1);
    EXPECT_FALSE(popup->isVisible());
    const std::map<UINT, bool> group = {{kCopyImage, false},    {kDelete, true},    {kAppearance, false},
                                        {kImageOnly, false},    {kTextOnly, false}, {kImageAndText, false},
                                        {kBeginGroup, true}};
    // Comparing whole maps also catches an item too many or one missing.
    EXPECT_EQ(offered, group);
    rightClick(bar->GetButton(3));
    ASSERT_EQ(asked, 2);
    // The map's index operator gives false for an unknown id, so true here means that the item is
    // both present and enabled.
    EXPECT_TRUE(offered[kTextOnly]);
    EXPECT_TRUE(offered[kBeginGroup]);
    EXPECT_FALSE(offered[kAppearance]);

    answer = kBeginGroup;
    rightClick(bar->GetButton(3));
    // The new separator takes index 3 and moves the command button to 4, so the count goes from 4
    // to 5 and later lines use index 4.
    ASSERT_EQ(bar->GetCount(), 5);
    EXPECT_TRUE(bar->GetButton(3)->IsSeparator());
    answer = kTextOnly;
    rightClick(bar->GetButton(4));
    EXPECT_TRUE(bar->GetButton(4)->m_bText);
    EXPECT_FALSE(bar->GetButton(4)->m_bImage);
    auto* tool = qobject_cast<QToolButton*>(bar->GetButton(4)->Widget());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextOnly);
    keepPicture(frame.get(), QStringLiteral("button_text_only.png"));
    // The style is kept with the bar's state.
    ASSERT_TRUE(bar->SaveState(QStringLiteral("Styles")));
    // The style is changed after saving, so only a real load can bring the text style back.
    answer = kImageOnly;
    rightClick(bar->GetButton(4));
    ASSERT_FALSE(bar->GetButton(4)->m_bText);
    ASSERT_TRUE(bar->LoadState(QStringLiteral("Styles")));
    QApplication::processEvents();
    EXPECT_TRUE(bar->GetButton(4)->m_bText);
    EXPECT_FALSE(bar->GetButton(4)->m_bImage);
    EXPECT_FALSE(bar->GetButton(3)->m_bText);
    // The button is looked up again after LoadState, so the check does not rest on the pointer
    // taken in SetUp.
    second = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(2));
    ASSERT_TRUE(second);
    // A greyed item chosen all the same does nothing.
    answer = kTextOnly;
    // The handler returns the item although it is greyed, so the refusal has to come from the code
    // that carries out the choice.
    rightClick(second);
    EXPECT_FALSE(second->m_bText);
    answer = kDelete;
    rightClick(bar->GetButton(0));
    EXPECT_EQ(bar->CommandToIndex(1011), -1);
    // Deleting index 0 moves the rest down by one, so the styled command button is now at index 3.
    EXPECT_EQ(bar->GetCount(), 4);

    tvui::SetCustomizeMode(FALSE);
    answer = 0;
    rightClick(bar->GetButton(3));
    // Seven right clicks were made in customise mode, and the eighth, made outside it, adds
    // nothing.
    EXPECT_EQ(asked, 7);
    arc->setText(arcText);
}
