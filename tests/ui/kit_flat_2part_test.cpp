// Two-part buttons: which clicks open the menu and which post notification 1, the selection
// menu and its lock, selection by index, and the drop part's size and arrow by height.

#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace tvtest;

// Makes the item count settable and records the button's callbacks.
class TestBtn : public CorBtn2Part {
public:
    TestBtn(QMenu* menu, BOOL select) : CorBtn2Part(QString("線"), menu, select) {}
    void SetItemCount(int n) { m_nItemCount = n; }
    // Receives the item's index, not its command id. The index is logged before the base class
    // does its work, and the base result is passed on.
    int OnMenuClose(int index) override {
        closed.push_back(index);
        return CorBtn2Part::OnMenuClose(index);
    }
    // Only counts; the base version is not called.
    void OnSelChanged() override { ++selChanged; }
    std::vector<int> closed;
    int selChanged = 0;
};

// Stands in for the popup menu: each request is logged and answered at once with the preset
// command id, where 0 means dismissed. No menu is shown by it, so tests run without a user.
struct PopupLog {
    int shown = 0;
    UINT answer = 0;
    QPoint at;
    QList<bool> checks;
    std::function<void()> during; // runs while the menu is "open"
    plat::PopupMenuHandler old;
    PopupLog()
        : old(plat::setPopupMenuHandler([this](const plat::PopupMenuRequest& r) {
              ++shown;
              at = r.screenPos;
              checks.clear();
              // The check marks are copied at the moment of the request, as a choice made
              // afterwards can change them.
              for (QAction* a : static_cast<QMenu*>(r.menu)->actions()) checks << a->isChecked();
              // Runs before the answer is returned, so the button is still waiting for its menu.
              if (during) during();
              return answer;
          })) {}
    ~PopupLog() { plat::setPopupMenuHandler(old); }
};

class TwoPart : public ::testing::Test {
protected:
    // The cursor and the key state are shared by the whole process; both are reset so that nothing
    // left by another test makes a button hot or pressed.
    void SetUp() override {
        cursorAway();
        plat::clearKeyState();
        // The ids 301 to 303 follow one another, and an index is the command less the first id:
        // 302 gives 1.
        for (int i = 0; i < 3; ++i) tvui::SetDlgCtrlID(menu.addAction(QString("項目%1").arg(i)), 301 + i);
        bar.show();
    }
    // The button is 60 pixels wide at any height. The count of 3 makes 0 to 2 the valid selection
    // indexes.
    TestBtn* make(BOOL select, int height = 23) {
        auto* b = new TestBtn(&menu, select);
        b->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 10 + height), &bar, 720);
        b->SetItemCount(3);
        return b;
    }
    // Only x decides which part is hit; the click is at half the height.
    void click(QWidget* w, int x) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2)); }
    // Notifications are posted, so the queue is delivered before the log is read. The log is not
    // cleared, which makes the sizes in the tests running totals.
    std::vector<HostBar::Note> posted() {
        QCoreApplication::sendPostedEvents();
        return bar.seen;
    }
    HostBar bar;
    QMenu menu;
};

TEST_F(TwoPart, WholeButtonOrOnlyTheDropPartOpensTheMenu) {
    PopupLog log;
    TestBtn* b = make(FALSE);
    EXPECT_EQ(b->GetWindowText(), QString());
    // Before Enable2Part both places open the menu. The second click works straight away although
    // the lock timer is set, unlike on a button with a selection menu.
    click(b, 10);
    click(b, b->width() - 3);
    EXPECT_EQ(log.shown, 2);
    EXPECT_EQ(log.at, b->mapToGlobal(QPoint(b->width(), b->height()))); // left edge at the right edge
    EXPECT_EQ(b->TimerInterval(OR2_TIMER_MENULOCK), 50u);
    EXPECT_TRUE(posted().empty());

    b->Enable2Part(TRUE);
    // In two-part mode the main part leaves the menu alone and posts a notification; the drop part
    // opens the menu and posts nothing.
    click(b, 10);
    EXPECT_EQ(log.shown, 2);
    const auto notes = posted();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, 720u);
    EXPECT_EQ(notes[0].code, OR2N_COMMAND);
    EXPECT_EQ(notes[0].control, b);
    click(b, b->width() - 3);
    EXPECT_EQ(log.shown, 3);
    // A press on the main part released on the drop part does nothing.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 5));
    // Press and release have to fall on the same part to count as a click.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() - 3, 5));
    EXPECT_EQ(log.shown, 3);
    EXPECT_EQ(posted().size(), 1u);

    // Without a menu the drop part only notifies.
    b->Enable2Part(FALSE);
    EXPECT_TRUE(b->GetStateWord() & ORBS_DROPPART);
    TestBtn noMenu(nullptr, FALSE);
    noMenu.Create(WS_CHILD | WS_VISIBLE, CRect(80, 10, 140, 33), &bar, 721);
    click(&noMenu, 5);
    EXPECT_EQ(log.shown, 3);
    EXPECT_EQ(posted().size(), 2u);
}

TEST_F(TwoPart, SelectionMenuChoosesAndLocksAgainstTheClosingClick) {
    PopupLog log;
    TestBtn* b = make(TRUE);
    // Selects the last item beforehand, which is what the third check mark in the log shows.
    tvui::SendMessage(b, CB_SETCURSEL, 2);
    log.answer = 302;
    click(b, 10);
    // A selection menu opens from the button's lower left corner, not from its right edge.
    EXPECT_EQ(log.at, b->mapToGlobal(QPoint(0, b->height())));
    EXPECT_EQ(log.checks, QList<bool>({false, false, true}));
    EXPECT_EQ(b->closed, std::vector<int>({1}));
    EXPECT_EQ(tvui::SendMessage(b, CB_GETCURSEL), 1);
    // A choice from the selection menu also posts OR2N_COMMAND, after the index has been handed to
    // OnMenuClose.
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(bar.seen[0].code, OR2N_COMMAND);
    // The choice does not make the button transparent.
    EXPECT_FALSE(b->GetTransparent());
    EXPECT_EQ(tvui::SendMessage(b, WM_ERASEBKGND), 0);

    // Ends the lock left by the first menu; the next click would otherwise be ignored.
    idle();
    // Dismissed: nothing changes, and the click that closed the menu does not reopen it.
    log.answer = 0;
    click(b, 10);
    EXPECT_EQ(log.shown, 2);
    EXPECT_EQ(tvui::SendMessage(b, CB_GETCURSEL), 1);
    click(b, 10);
    EXPECT_EQ(log.shown, 2);
    // A click refused by the lock must not leave the button looking pressed.
    EXPECT_FALSE(b->GetStateWord() & ORBS_PRESSED);
    // Fires the lock timer by hand instead of waiting for it. The interval of 0 afterwards shows
    // that it runs once and is gone.
    EXPECT_TRUE(b->FireTimer(OR2_TIMER_MENULOCK));
    EXPECT_EQ(b->TimerInterval(OR2_TIMER_MENULOCK), 0u);
    click(b, 10);
    EXPECT_EQ(log.shown, 3);
    // The next idle update ends the lock too.
    click(b, 10);
    EXPECT_EQ(log.shown, 3);
    idle();
    click(b, 10);
    EXPECT_EQ(log.shown, 4);
    // A command below the first item's id changes nothing.
    log.answer = 300;
    // The lock of the fourth menu has to end first, or the click would not reach the menu and the
    // case would prove nothing.
    b->FireTimer(OR2_TIMER_MENULOCK);
    click(b, 10);
    EXPECT_EQ(tvui::SendMessage(b, CB_GETCURSEL), 1);
    // Only the choice of 302 reached OnMenuClose; neither the dismissals nor the id below the
    // range did.
    EXPECT_EQ(b->closed.size(), 1u);
}

TEST_F(TwoPart, IdleUpdatesWhileAMenuIsOpenKeepTheLock) {
    PopupLog log;
    TestBtn* b = make(TRUE);
    bool popupSeen = false;
    // PopupLog shows no window, so a real menu is opened here to give Qt an active popup while the
    // idle update runs.
    log.during = [&] {
        QMenu open;
        open.addAction("x");
        open.popup(QPoint(0, 0));
        popupSeen = QApplication::activePopupWidget() == &open;
        idle();
        open.close();
    };
    click(b, 10);
    // Confirms that the idle update ran under an active popup, the condition this test is about.
    EXPECT_TRUE(popupSeen);
    click(b, 10); // the click that closed the menu
    EXPECT_EQ(log.shown, 1);
}

TEST_F(TwoPart, SpaceHeldThroughAnIdleUpdateStillClicks) {
    PopupLog log;
    TestBtn* b = make(FALSE);
    b->setFocusPolicy(Qt::StrongFocus);
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_TRUE(b->GetStateWord() & ORBS_PRESSED);
    idle(); // the left button is up, but Space is not
    EXPECT_TRUE(b->GetStateWord() & ORBS_PRESSED);
    QTest::keyRelease(b, Qt::Key_Space);
    // The menu opens on the release of Space, not on the press.
    EXPECT_EQ(log.shown, 1);
    // Enter does not click a two-part button.
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(log.shown, 1);
}

TEST_F(TwoPart, SelectionByIndex) {
    TestBtn* b = make(TRUE);
    // The steps build on each other. Selecting 1 again is no change and is not counted. With three
    // items, 3, 7 and -1 are out of range: they return -1 and clear the selection without calling
    // OnSelChanged. Selecting 0 after that counts as a change.
    struct Step {
        int index, result, cur, selChanged;
    } steps[] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {3, -1, -1, 1}, {7, -1, -1, 1}, {-1, -1, -1, 1}, {0, 0, 0, 2},
                 {2, 2, 2, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        // A negative index travels as a large unsigned value and must still end as -1.
        EXPECT_EQ(tvui::SendMessage(b, CB_SETCURSEL, WPARAM(s.index)), s.result);
        EXPECT_EQ(tvui::SendMessage(b, CB_GETCURSEL), s.cur);
        EXPECT_EQ(b->selChanged, s.selChanged);
    }
}

TEST_F(TwoPart, DropPartAndArrowFollowTheHeight) {
    // One pixel of height decides: 23 gives the small arrow in a drop part of 9, 24 the large
    // arrow in one of 11.
    struct Case {
        int height, drop, arrowWidth, arrowPixels;
    } cases[] = {{23, 9, 5, 9}, {24, 11, 7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TestBtn* b = make(FALSE, c.height);
        b->Enable2Part(TRUE);
        EXPECT_EQ(b->DropPartWidth(), c.drop);
        // With a width of 60 and a drop part of 9, x = 51 is the first pixel of the drop part, 50
        // the last of the main part, and 60 is already outside.
        EXPECT_EQ(b->HitTest(QPoint(b->width() - c.drop, 5)), 1);
        EXPECT_EQ(b->HitTest(QPoint(b->width() - c.drop - 1, 5)), 0);
        EXPECT_EQ(b->HitTest(QPoint(b->width(), 5)), -1);
        // The line between the parts is checked in the hot state, which takes a cursor over the
        // button and then an idle update.
        QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
        idle();
        ASSERT_TRUE(b->GetStateWord() & ORBS_HOT);
        const QImage img = b->Render();
        // The drop part: content area's right c.drop pixels.
        const int left = b->width() - 1 - c.drop;
        int dark = 0, minX = 999, maxX = -1;
        // Leaves out the frame and the column at left, which holds the separator, so that only
        // dark arrow pixels are counted. At width 60 and drop part 9 the columns are 51 to 58.
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = left + 1; x < b->width() - 1; ++x)
                if (qGray(img.pixel(x, y)) < 40) {
                    ++dark;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        EXPECT_EQ(dark, c.arrowPixels);
        EXPECT_EQ(maxX - minX + 1, c.arrowWidth);
        // The hot two-part button separates its parts.
        EXPECT_EQ(at(img, left, img.height() / 2), tvui::visualColor(tvui::VisualColor::ActiveCaption));
        b->grab().save(tvtest::artifactPath(QString("flat_2part_h%1.png").arg(c.height)));
        // The next button takes the same place on the bar.
        delete b;
        cursorAway();
    }
}

TEST_F(TwoPart, UndefinedCaptionIsLightOnTheGreyFace) {
    TestBtn* b = make(FALSE, 30);
    b->SetUndef(TRUE);
    // Sent without parameters, the message only reads the undefined state.
    EXPECT_EQ(tvui::SendMessage(b, KWM_ORCTRLUNDEF), 1);
    const QImage img = b->Render();
    int grey = 0, light = 0;
    // The margins keep the frame and the right end of the button out of the count.
    for (int y = 3; y < img.height() - 3; ++y)
        for (int x = 2; x < img.width() - 14; ++x) {
            const COLORREF c = at(img, x, y);
            grey += c == RGB(128, 128, 128);
            light += qGray(tvui::toQColor(c).rgb()) > 200;
        }
    // Lower bounds only, because the exact number of caption pixels depends on the font.
    EXPECT_GT(grey, 100);
    EXPECT_GT(light, 3);
    b->grab().save(tvtest::artifactPath("flat_2part_undef.png"));
}

} // namespace
