// Mouse and keys through the view to the operation, and the right-button menus: direction
// menus with their name tip and guide, the Ctrl+right-click menu, the operation's own menu in
// place of item 2051, and the click that closes a menu.

#include "viewinput_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QImage>
#include <QKeyEvent>
#include <QPointer>

namespace {

using namespace viewinput;

// The order carries the direction index: 0 up, 1 down, 2 right, 3 left. The Shift menus lie 11
// places further on, so up (503, place 0) becomes 517 (place 11) and left (502, place 3) becomes
// 520 (place 14).
constexpr UINT kKeys[15] = {503, 500, 501, 502, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520};

// Adds recognisable menu titles and fixed direction limits to the running application of
// InputTest. PopupRecorder reads a title back from the menu's disabled first item, so a test can
// compare it with "m" plus the key.
class MenuTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so m_frame may still be
        // null here.
        if (HasFatalFailure()) return;
        // Each menu titled by its key, so a test can tell which one opened.
        CqnMenuManager& menus = m_frame->ckGetMenuKeys()->ckGetMenuManager();
        for (UINT key : kKeys) menus.SetMenuTitle(key, QStringLiteral("m%1").arg(key));
        // These are static and outlast a test. Setting them before each one also undoes the 30
        // degrees that the guide test chooses.
        _CKMVar::sm_dAngleOctalJudge = 45.0;
        _CKMVar::sm_dRatioOctalJudge = 1.0;
    }
    // A right drag from the centre by (dx, dy) with the modifiers; the titles of the menus
    // that opened.
    std::vector<QString> rightDrag(QPoint from, QPoint by, Qt::KeyboardModifiers mods = {}) {
        // Has to exist before the press: its constructor installs the popup handler and its
        // destructor puts the previous one back. Its answer stays 0, so no command is chosen.
        PopupRecorder popups;
        press(Qt::RightButton, from, mods);
        // One move covers the whole distance, so a drag of 20 pixels or more opens its menu here,
        // before the release is sent.
        move(from + by, mods);
        release(Qt::RightButton, from + by, mods);
        std::vector<QString> titles;
        for (const PopupSeen& s : popups.shown) titles.push_back(s.title);
        return titles;
    }
};

TEST_F(MenuTest, ButtonsReachTheOperationInDeviceCoordinatesAsOnePressAndADoubleClick) {
    click(Qt::LeftButton, QPoint(37, 41), Qt::ControlModifier);
    // last() returns a pointer into op->calls, so both results hold only until the next recorded
    // call or the clear() below.
    const OpCall* down = op->last("LDown");
    const OpCall* up = op->last("LUp");
    ASSERT_TRUE(down && up);
    EXPECT_EQ(down->x, 37);
    EXPECT_EQ(down->y, 41);
    EXPECT_EQ(down->view, view);
    // Masked, so that further flag bits do not matter. The release below must no longer report the
    // left button as down.
    EXPECT_EQ(down->flags & (MK_LBUTTON | MK_CONTROL), UINT(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(up->flags & MK_LBUTTON, 0u);
    // A double click carries no second press.
    op->calls.clear();
    QTest::mouseDClick(window(), Qt::LeftButton, {}, at(QPoint(50, 60)));
    EXPECT_EQ(op->clicks(), (std::vector<std::string>{"LDown", "LUp", "LDbl", "LUp"}));
    ASSERT_NE(op->last("LDbl"), nullptr);
    EXPECT_EQ(op->last("LDbl")->x, 50);
    // The right button alike.
    op->calls.clear();
    QTest::mouseDClick(window(), Qt::RightButton, {}, at(QPoint(70, 60)));
    EXPECT_EQ(op->clicks(), (std::vector<std::string>{"RDown", "RUp", "RDbl", "RUp"}));
}

TEST_F(MenuTest, TheClickThatClosesAMenuIsNotPassedOn) {
    PopupRecorder popups;
    // Runs inside the popup handler, so this left click arrives while the right click that opened
    // the menu is still being handled.
    popups.whileShown = [&] { click(Qt::LeftButton, QPoint(100, 100)); };
    click(Qt::RightButton, QPoint(80, 90), Qt::ControlModifier);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(op->last("LDown"), nullptr);
    // The next click goes through again.
    popups.whileShown = nullptr;
    // The x differs from the 100 of the swallowed click, so a late delivery of that one could not
    // pass for this one.
    click(Qt::LeftButton, QPoint(110, 100));
    ASSERT_NE(op->last("LDown"), nullptr);
    EXPECT_EQ(op->last("LDown")->x, 110);
}

TEST_F(MenuTest, CtrlRightClickOpensMenu503UnlessTheDragMenuIsOn) {
    struct Case {
        int dragMenu;
        Qt::KeyboardModifiers mods;
        bool menu;
        bool upForwarded;
    } cases[] = {
        {0, {}, false, true},
        {0, Qt::ControlModifier, true, false},
        {1, {}, false, false},
        {1, Qt::ControlModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.dragMenu << " ctrl " << (c.mods != Qt::NoModifier));
        app().ckSetDragMenuOn(c.dragMenu);
        op->calls.clear();
        PopupRecorder popups;
        click(Qt::RightButton, QPoint(120, 130), c.mods);
        // Must be an ASSERT, because shown[0] is read below when a menu is expected.
        ASSERT_EQ(popups.shown.size(), c.menu ? 1u : 0u);
        if (c.menu) {
            EXPECT_EQ(popups.shown[0].title, QStringLiteral("m503"));
            EXPECT_EQ(popups.shown[0].screenPos, view->mapToGlobal(QPoint(120, 130)));
            // The items are those of the frame's menu 503.
            std::vector<int> ids;
            // Builds the list as PopupRecorder does, with -1 for a submenu. The recorder leaves
            // the title item out of its ids, so the two lists match item by item.
            for (QAction* a : m_frame->ckGetMenu(503)->actions()) ids.push_back(a->menu() ? -1 : tvui::GetDlgCtrlID(a));
            EXPECT_EQ(popups.shown[0].ids, ids);
        }
        // The operation gets the release only in the first case. It is held back when menu 503
        // opens and also whenever the drag menu is on, while the press arrives in all four cases.
        EXPECT_EQ(op->last("RUp") != nullptr, c.upForwarded);
        EXPECT_NE(op->last("RDown"), nullptr);
    }
}

TEST_F(MenuTest, ARightDragShowsTheNameTipUntilTheActivationDistance) {
    // The limit is inclusive: at 19 pixels there is still only the tip, at exactly 20 the menu
    // opens.
    app().ckSetPopMenuActiveLen(20);
    PopupRecorder popups;
    press(Qt::RightButton, QPoint(200, 200));
    move(QPoint(200, 190));
    EXPECT_TRUE(popups.shown.empty());
    ASSERT_NE(view->m_pTip, nullptr);
    EXPECT_TRUE(view->m_pTip->isVisible());
    EXPECT_EQ(view->m_pTip->text(), QStringLiteral("m503"));
    move(QPoint(200, 181)); // 19 pixels
    EXPECT_TRUE(popups.shown.empty());
    move(QPoint(200, 180)); // 20 pixels: the menu opens
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].title, QStringLiteral("m503"));
    EXPECT_FALSE(view->m_pTip->isVisible());
    release(Qt::RightButton, QPoint(200, 180));
    // Still one: the release that ends the drag must not open a second menu.
    EXPECT_EQ(popups.shown.size(), 1u);
    // The moves of the drag before the menu reached the operation; the one that opened it not.
    EXPECT_NE(op->last("Move"), nullptr);
    EXPECT_EQ(op->last("Move")->y, 181);
}

TEST_F(MenuTest, TheTipNamesTheMenuUnlessNamesAndGuideAreBothShown) {
    struct Case {
        int nameDisp, guide;
        QString title; // of menu 501 (right)
        bool tip;
        QString text;
    } cases[] = {
        {0, 0, QStringLiteral("m501"), true, QStringLiteral("m501")},
        {1, 0, QStringLiteral("m501"), true, QStringLiteral("m501")},
        {0, 1, QStringLiteral(""), true, QStringLiteral("未定義")},
        {1, 1, QStringLiteral("m501"), false, QString()},
    };
    CqnMenuManager& menus = m_frame->ckGetMenuKeys()->ckGetMenuManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nameDisp << c.guide);
        app().ckSetPopMenuNameDisp(c.nameDisp);
        app().ckSetPopMenuGuide(c.guide);
        menus.SetMenuTitle(501, c.title);
        PopupRecorder popups;
        press(Qt::RightButton, QPoint(200, 200));
        // Five pixels to the right choose menu 501 but stay below the activation length of 20, so
        // only the tip can appear.
        move(QPoint(205, 200));
        // The tip may not have been created yet, so the pointer is tested before its visibility.
        EXPECT_EQ(view->m_pTip && view->m_pTip->isVisible(), c.tip);
        if (c.tip) {
            EXPECT_EQ(view->m_pTip->text(), c.text);
        }
        // A release short of the activation length hides the tip and opens nothing.
        release(Qt::RightButton, QPoint(205, 200));
        EXPECT_FALSE(view->m_pTip && view->m_pTip->isVisible());
        EXPECT_TRUE(popups.shown.empty());
    }
}

// Screen y grows downwards, so (0, -30) is a drag up. With four directions the border lies at 45
// degrees: (30, -29) is about 44.0 degrees and counts as right, (29, -30) is about 46.0 and counts
// as up. With Shift the exact diagonal (25, -25) goes to up, even though eight directions are
// switched on.
TEST_F(MenuTest, DirectionMenusByDragAndShift) {
    struct Case {
        int eight;
        QPoint by;
        Qt::KeyboardModifiers mods;
        QString menu;
    } cases[] = {
        {0, {30, 0}, {}, "m501"},
        {0, {0, -30}, {}, "m503"},
        {0, {-30, 0}, {}, "m502"},
        {0, {0, 30}, {}, "m500"},
        {0, {30, -29}, {}, "m501"},
        {0, {29, -30}, {}, "m503"},
        {1, {30, 0}, {}, "m511"},
        {1, {25, -25}, {}, "m513"},
        {1, {0, -30}, {}, "m503"},
        {1, {-25, -25}, {}, "m515"},
        {1, {-30, 0}, {}, "m512"},
        {1, {-25, 25}, {}, "m516"},
        {1, {0, 30}, {}, "m510"},
        {1, {25, 25}, {}, "m514"},
        // Shift: four directions, index + 11.
        {1, {0, -30}, Qt::ShiftModifier, "m517"},
        {1, {0, 30}, Qt::ShiftModifier, "m518"},
        {1, {30, 0}, Qt::ShiftModifier, "m519"},
        {1, {-30, 0}, Qt::ShiftModifier, "m520"},
        {1, {25, -25}, Qt::ShiftModifier, "m517"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eight << " " << c.by.x() << "," << c.by.y() << " " << c.menu.toStdString());
        app().ckSetPopMenuDir(c.eight);
        // Comparing with a list of one title also checks that the drag opened no second menu.
        EXPECT_EQ(rightDrag(QPoint(300, 250), c.by, c.mods), std::vector<QString>{c.menu});
    }
    // An operation that consumes the press (100 or more) keeps the menus away.
    for (int result : {99, 100, 101}) {
        // The operation returns this value from its right press. 99 still lets the menu open; 100
        // is the first value that prevents it.
        op->rightDownResult = result;
        EXPECT_EQ(rightDrag(QPoint(300, 250), QPoint(0, -30)).size(), result < 100 ? 1u : 0u) << result;
    }
}

TEST_F(MenuTest, Item2051HoldsTheOperationsMenuWhileShownAndComesBack) {
    QMenu* m = m_frame->ckGetMenu(503);
    ASSERT_NE(m, nullptr);
    // The menu is the parent and so owns the item; the test does not delete it.
    auto* item = new QAction(QStringLiteral("同グループ ▼"), m);
    tvui::SetDlgCtrlID(item, int(ID_OTHR_SAMEGRP));
    // Inserted before the third action, the item itself lands at index 2, which the checks below
    // read. The menu needs at least three actions for at(2) to be valid.
    m->insertAction(m->actions().at(2), item);
    // Holds the action pointers, so the later comparison covers identity and order, not only the
    // number of items.
    const QList<QAction*> before = m->actions();

    // The pass with 0 comes second, so it also shows that nothing of menu 479 is left in the
    // frame's menu.
    for (UINT opeMenu : {479u, 0u}) {
        SCOPED_TRACE(opeMenu);
        op->popupMenu = opeMenu;
        // Reset so that a 0 afterwards proves that no operation menu was loaded in this pass.
        view->loadedMenu = 0;
        PopupRecorder popups;
        click(Qt::RightButton, QPoint(150, 150), Qt::ControlModifier);
        ASSERT_EQ(popups.shown.size(), 1u);
        const PopupSeen& seen = popups.shown[0];
        if (opeMenu) {
            EXPECT_EQ(view->loadedMenu, opeMenu);
            // The recorder writes -1 for a submenu. Its text and the two commands come from
            // InputView::ckLoadOpePopupMenu.
            EXPECT_EQ(seen.ids.at(2), -1);
            EXPECT_EQ(seen.texts.at(2), QStringLiteral("作図補助"));
            EXPECT_EQ(seen.subIds, (std::vector<int>{1901, 1996}));
        } else {
            EXPECT_EQ(view->loadedMenu, 0u);
            EXPECT_EQ(seen.ids.at(2), int(ID_OTHR_SAMEGRP));
        }
        // The same size as before means that the submenu took the item's place and was not added
        // beside it.
        EXPECT_EQ(seen.ids.size(), size_t(before.size()));
        EXPECT_EQ(m->actions(), before);
        EXPECT_EQ(item->text(), QStringLiteral("同グループ ▼"));
    }
}

TEST_F(MenuTest, AViewClosedByItsMenusCommandIsNotTouchedAfterwards) {
    PopupRecorder popups;
    QPointer<CZilView> watched(view);
    // The view is destroyed while its own mouse handling is still on the call stack, so the code
    // that runs after the popup returns must not use its members.
    popups.whileShown = [&] { delete view; };
    click(Qt::RightButton, QPoint(150, 150), Qt::ControlModifier);
    EXPECT_EQ(popups.shown.size(), 1u);
    EXPECT_TRUE(watched.isNull());
    // The pointer dangles after the delete; the document is still there and must have dropped the
    // view from its list.
    view = nullptr;
    EXPECT_EQ(doc->ckGetViewCount(), 0);
}

TEST_F(MenuTest, TheGuideIsDrawnAroundThePressAndClearedOnRelease) {
    app().ckSetPopMenuGuide(1);
    app().ckSetPopMenuNameDisp(1);
    app().ckSetPopMenuDir(1);
    // Narrows the diagonal sectors to 30 degrees, 15 on either side of the diagonal. The one
    // around 135 degrees therefore begins at 120, where the green line is looked for.
    _CKMVar::sm_dAngleOctalJudge = 30.0;
    const QPoint centre(300, 250);
    press(Qt::RightButton, centre);
    // About 8.5 pixels, below the activation length of 20, so the guide stays up and no menu
    // covers it.
    move(centre + QPoint(6, -6)); // towards up-right, short of the menus
    spin();
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("viewinput_menu_guide.png"))));
    EXPECT_EQ(view->m_bMenuGuideDrawn, 1);
    // A boundary at 135 - 15 degrees, 60 pixels out, is green; the figure's inside has the
    // background colour.
    const double a = 120.0 * 3.14159265358979 / 180.0;
    // The sine is negated because screen y grows downwards. At 120 degrees the offset is (-30,
    // -52), which gives the pixel (270, 198).
    const QPoint onEdge = centre + QPoint(int(std::lround(60 * std::cos(a))), -int(std::lround(60 * std::sin(a))));
    int greenest = -255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = shot.pixelColor(onEdge + QPoint(dx, dy));
            // Measures how far green exceeds the stronger of the other two channels: pure green
            // gives 255, any grey gives 0. The best of the 3 x 3 pixels counts, which allows for a
            // line that is off by one pixel.
            greenest = std::max(greenest, c.green() - std::max(c.red(), c.blue()));
        }
    EXPECT_GT(greenest, 60);
    EXPECT_EQ(shot.pixelColor(centre + QPoint(-20, 40)), QColor(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg)));
    // The up-right name is magenta (under the cursor), the right one grey.
    bool magenta = false;
    // Searches a whole area up and to the right of the press, because the exact place of the
    // letters depends on the font. Both loops stop at the first magenta pixel.
    for (int dy = -80; dy < -40 && !magenta; ++dy)
        for (int dx = 30; dx < 110 && !magenta; ++dx) {
            const QColor c = shot.pixelColor(centre + QPoint(dx, dy));
            magenta = c.red() > 200 && c.blue() > 200 && c.green() < 80;
        }
    EXPECT_TRUE(magenta);
    release(Qt::RightButton, centre + QPoint(6, -6));
    EXPECT_EQ(view->m_bMenuGuideDrawn, 0);
    EXPECT_EQ(view->m_bMenuGuide, 0);
}

TEST_F(MenuTest, EscapeAndForwardedKeysReachTheOperationAndAltKeysStop) {
    // Escape, as a key and as a character message, once per press even when the operation
    // presses it again.
    op->onEscape = [&] { view->ckOnEscape(); };
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    view->key(&esc);
    EXPECT_EQ(op->escapes, 1);
    tvui::SendMessage(view, WM_CHAR, 27, 1);
    EXPECT_EQ(op->escapes, 2);
    tvui::SendMessage(view, WM_CHAR, 'a', 1);
    EXPECT_EQ(op->escapes, 2);
    // Key messages of the frame.
    EXPECT_EQ(tvui::SendMessage(view, WMK_KEYPRESS, 16, 1), 1);
    const OpCall* key = op->last("Key");
    ASSERT_NE(key, nullptr);
    // RecordingOp stores a key call in the mouse fields: flags holds the key, x the down state and
    // y the modifiers. The message's 16 and 1 thus arrive as flags and x.
    EXPECT_EQ(key->flags, 16u);
    EXPECT_EQ(key->x, 1);
    EXPECT_EQ(key->y, 0);
    EXPECT_EQ(key->view, view);
    EXPECT_EQ(tvui::SendMessage(view, WMK_SETNAVICURSOR, 0, 0), 1);
    EXPECT_EQ(op->naviCursorView, view);
    // System keys end at the view; others take their usual way up.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool swallowed;
    } cases[] = {
        {Qt::Key_X, Qt::AltModifier, true},
        {Qt::Key_F10, Qt::NoModifier, true},
        {Qt::Key_Alt, Qt::AltModifier, true},
        {Qt::Key_X, Qt::NoModifier, false},
        {Qt::Key_X, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        // A new QKeyEvent starts out accepted. Clearing that first means it ends up accepted only
        // if the view took the key.
        e.ignore();
        view->key(&e);
        EXPECT_EQ(e.isAccepted(), c.swallowed) << c.key;
    }
    // None of the keys in the table may count as an Escape.
    EXPECT_EQ(op->escapes, 2);
}

} // namespace
