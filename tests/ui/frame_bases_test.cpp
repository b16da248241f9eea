// The application and main-frame bases: looks, panes by id, the pane redraw timer, full screen,
// the windows dialog, closing, the menu bar in customise mode, the state of the workspace and
// the message bus.

#include "platform/dialogs.h"
#include "platform/registry.h"
#include "tests/ui/frame_support.h"
#include "ui/frame/app_look.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/frame_bus.h"
#include "ui/frame/windows_dialog.h"
#include "ui/kit/ctrl_id.h"

#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>

using namespace tvtest;

namespace {

// Drives the application and main-frame base classes through fakes, checking what callers can see:
// registry values, palettes, widget visibility and command results. Every fixture test gets a
// fresh FakeApp, then builds its own FakeFrame and in nearly every case calls LoadFrame before
// using it. Loading reads the stored look and makes the menu bar, so anything that steers it has
// to be set first. Panes are reached by control id through static functions that take the window
// to search. Modal dialogs and bus messages go through process-wide handlers, which the tests put
// back or clear before they end.
class FrameBasesTest : public FrameTest {
protected:
    // The parts are joined without a separator, so GetRegSectionPath has to end in a backslash.
    // The look test checks that the whole path ends in \Workspace\LastState.
    QString lastStatePath() const { return app.GetRegSectionPath() + QStringLiteral("LastState"); }
    // A failed ASSERT returns from this helper only; the calling test runs on with nothing stored
    // and fails at its own checks.
    void storeLook(DWORD look) {
        plat::RegKey key;
        ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, lastStatePath()));
        key.setDword(QStringLiteral("AppLook"), look);
    }
    // The frame owns the returned bar. The id is what the pane functions search by; the title
    // becomes the text of the bar's entry in the pane menus.
    QToolBar* addBar(FakeFrame& f, int id, const QString& title) {
        QToolBar* bar = f.addToolBar(title);
        tvui::SetDlgCtrlID(bar, id);
        return bar;
    }

    // As a fixture member it outlives the frames, which are locals of the test bodies, and its
    // counters and answers start afresh in every test.
    FakeApp app;
};

TEST(AppLook, TwelveLooksAndClamping) {
    // Both arrays are read by the same index and must stay equally long. Valid looks are 0 to 11;
    // a value outside falls back to 0, not to the nearest end, so 12 gives 0 and not 11.
    const int looks[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1000};
    const int expected[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0};
    for (size_t i = 0; i < std::size(looks); ++i) {
        EXPECT_EQ(tvui::ClampAppLook(looks[i]), expected[i]) << looks[i];
        // The preset lookup clamps by itself and reports the clamped number, so a raw stored value
        // can be passed to it.
        EXPECT_EQ(tvui::AppLookPresetOf(looks[i]).look, expected[i]) << looks[i];
    }
    // The four 2007 schemes differ from each other and from the plain look.
    QSet<QRgb> buttons;
    for (int look : {0, 5, 6, 7, 8}) buttons.insert(tvui::AppLookPresetOf(look).palette.color(QPalette::Button).rgb());
    EXPECT_EQ(buttons.size(), 5);
    // The black scheme writes light text on dark buttons.
    const QPalette black = tvui::AppLookPresetOf(6).palette;
    EXPECT_GT(black.color(QPalette::ButtonText).lightness(), black.color(QPalette::Button).lightness());
    EXPECT_EQ(tvui::AppLookPresetOf(1).style, QStringLiteral("Windows"));
}

TEST_F(FrameBasesTest, LookIsStoredUnderLastStateAndAppliedByLoadFrame) {
    FakeFrame frame;
    // Two defaults that differ: the member starts at 2 before loading, while reading an absent
    // registry value gives 0.
    EXPECT_EQ(frame.m_nAppLook, 2);
    EXPECT_EQ(frame.ReadAppLook(), 0) << "nothing stored";
    struct Case {
        int stored;
        int applied;
    };
    // The cast stores -1 as 0xFFFFFFFF, so this case also covers a registry value far above the
    // range. It comes back as look 0, as 12 does.
    for (const Case c : {Case{6, 6}, Case{12, 0}, Case{-1, 0}, Case{11, 11}}) {
        storeLook(DWORD(c.stored));
        // The look is taken up during LoadFrame, so each case stores its value first and then
        // loads a new frame.
        FakeFrame f;
        ASSERT_TRUE(f.LoadFrame());
        EXPECT_EQ(f.m_nAppLook, c.applied) << c.stored;
        EXPECT_EQ(tvui::CurrentAppLook(), c.applied) << c.stored;
    }
    // A look change reaches every widget's palette.
    frame.ChangeAppLook(6, TRUE);
    EXPECT_EQ(frame.m_nAppLook, 6);
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), tvui::AppLookPresetOf(6).palette.color(QPalette::Button));
    // 13 lies past the last look, so both the member and the application's palette must end at
    // look 0, not stay at 6.
    frame.ChangeAppLook(13, TRUE);
    EXPECT_EQ(frame.m_nAppLook, 0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), tvui::AppLookPresetOf(0).palette.color(QPalette::Button));
    frame.m_nAppLook = 9;
    // -1 asks for the frame's current look to be written, here the 9 set just above. Any other
    // argument used here is stored as given, as the 4 below shows.
    frame.WriteAppLook(-1);
    EXPECT_EQ(frame.ReadAppLook(), 9);
    frame.WriteAppLook(4);
    plat::RegKey key;
    ASSERT_TRUE(key.open(plat::RegRoot::CurrentUser, lastStatePath()));
    // The fallback of 99 is no valid look, so a missing value cannot pass for a stored one.
    EXPECT_EQ(key.queryDword(QStringLiteral("AppLook")).value_or(99), 4u);
    EXPECT_TRUE(lastStatePath().endsWith(QStringLiteral("\\Workspace\\LastState")));
}

// Only a stored 11 is replaced, and only when an argument after the program name is one of the
// switches. The switch may start with a dash or a slash, its case does not matter, and other
// arguments may follow it. Looks 10 and 5 stay as they are even with a switch.
TEST(AppLook, LookElevenBecomesTwoForEmbeddingOrAutomation) {
    struct Case {
        int stored;
        QStringList args;
        int look;
    };
    const Case cases[] = {
        {11, {"prog", "drawing.tvg"}, 11},
        {11, {"/Automation"}, 11}, // the program's own name is no switch
        {11, {"prog", "-Embedding"}, 2},
        {11, {"prog", "/automation"}, 2},
        {11, {"prog", "/AUTOMATION", "x.tvg"}, 2},
        {10, {"prog", "/Automation"}, 10},
        {5, {"prog", "-embedding"}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CkExMDIFrameWnd::StartLook(c.stored, c.args), c.look) << c.args.join(u' ').toStdString();
}

TEST_F(FrameBasesTest, CreationMakesAPermanentMenuBar) {
    FakeFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    ASSERT_NE(frame.m_wndMenuBar, nullptr);
    EXPECT_EQ(frame.menuBar(), frame.m_wndMenuBar);
    EXPECT_TRUE(frame.m_wndMenuBar->IsCustomizeDisabled());
    EXPECT_TRUE(frame.m_wndMenuBar->IsMasked());
    EXPECT_TRUE(frame.m_wndMenuBar->IsPermament());
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, AFX_IDW_MENUBAR), frame.m_wndMenuBar);
    // With this policy the scroll bars appear when a drawing window lies outside the area. The
    // redraw timer test depends on that.
    EXPECT_EQ(frame.MDIClient()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    FakeFrame plain;
    // Has to be set before LoadFrame, which decides on the menu bar. The pointer then stays null,
    // so code using m_wndMenuBar must allow for that.
    plain.m_bUseMenuBar = 0;
    ASSERT_TRUE(plain.LoadFrame());
    EXPECT_EQ(plain.m_wndMenuBar, nullptr);
}

TEST_F(FrameBasesTest, PanesByIdShowHideAndToggle) {
    FakeFrame frame;
    frame.LoadFrame();
    QToolBar* bar = addBar(frame, 2, QStringLiteral("作図"));
    auto* dock = new QDockWidget(QStringLiteral("入力"), &frame);
    tvui::SetDlgCtrlID(dock, 6);
    CkExMDIFrameWnd::DockPane(&frame, dock, AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(frame.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    auto* status = new QStatusBar;
    frame.setStatusBar(status);
    frame.show();

    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 2), bar);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 6), dock);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 77), nullptr);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(nullptr, 2), nullptr);
    EXPECT_EQ(frame.GetStatusBar(), status);
    // Of two panes with one id the first made is found, as the list of panes has them.
    QToolBar* twin = addBar(frame, 2, QStringLiteral("作図2"));
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 2), bar);
    EXPECT_LT(frame.findChildren<QToolBar*>().indexOf(bar), frame.findChildren<QToolBar*>().indexOf(twin));
    // Gives the second bar its own id, so the checks on id 2 below concern one bar only.
    tvui::SetDlgCtrlID(twin, 3);
    EXPECT_FALSE(CkExMDIFrameWnd::IsPaneVisible(&frame, 77));
    CkExMDIFrameWnd::ShowPane(&frame, 77, 1); // nothing happens

    // A control of a drawing window with the same id is not a pane of the frame.
    auto* child = new CkExMDIChildWnd;
    auto* view = new FakeView;
    auto* inner = new QToolBar(view);
    tvui::SetDlgCtrlID(inner, 5);
    // The search belongs to the window passed in: from the frame it does not go down into drawing
    // windows, while from the child window it finds the bar inside the view.
    child->Create(&frame, view);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 5), nullptr);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(child, 5), inner);

    // Runs the same steps on a tool bar (2) and a dock widget (6). -1 toggles, 0 hides and 1
    // shows: visible, hidden, visible, hidden, still hidden after a second 0, then visible. Both
    // panes end visible, which the check on the hidden frame needs.
    for (UINT id : {2u, 6u}) {
        ASSERT_TRUE(CkExMDIFrameWnd::IsPaneVisible(&frame, id));
        CkExMDIFrameWnd::ShowPane(&frame, id, -1);
        EXPECT_FALSE(CkExMDIFrameWnd::IsPaneVisible(&frame, id)) << id;
        CkExMDIFrameWnd::ShowPane(&frame, id, -1);
        EXPECT_TRUE(CkExMDIFrameWnd::IsPaneVisible(&frame, id)) << id;
        CkExMDIFrameWnd::ShowPane(&frame, id, 0);
        CkExMDIFrameWnd::ShowPane(&frame, id, 0);
        EXPECT_FALSE(CkExMDIFrameWnd::IsPaneVisible(&frame, id)) << id;
        CkExMDIFrameWnd::ShowToolBar(&frame, id, 1);
        EXPECT_TRUE(CkExMDIFrameWnd::IsToolBarVisible(&frame, id)) << id;
    }
    // A hidden frame keeps the panes' own visibility.
    frame.hide();
    // QWidget::isVisible would be false here, since the parent window is hidden. The pane
    // functions go by whether the pane itself was hidden.
    EXPECT_TRUE(CkExMDIFrameWnd::IsPaneVisible(&frame, 2));
}

// Looked up again after the panes change, a pane by id is what the walk over the frame finds
// then: an id changed, a pane made ahead of the one found before, a pane moved out or deleted,
// and an id that had no pane getting one.
TEST_F(FrameBasesTest, PaneLookUpFollowsChangesOfThePanes) {
    FakeFrame frame;
    frame.LoadFrame();
    // Made before the tool bar on purpose: children are searched in order of creation and depth
    // first, so a bar placed inside this dock widget is met before the frame's own bar.
    auto* dock = new QDockWidget(QStringLiteral("入力"), &frame);
    tvui::SetDlgCtrlID(dock, 6);
    CkExMDIFrameWnd::DockPane(&frame, dock, AFX_IDW_DOCKBAR_BOTTOM);
    QToolBar* bar = addBar(frame, 2, QStringLiteral("作図"));
    // Both ids are looked up before anything changes, one hit and one miss. If either result were
    // remembered and not checked again, the lookups after the id change would return it stale.
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 2), bar);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), nullptr);

    tvui::SetDlgCtrlID(bar, 9);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 2), nullptr);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), bar);

    // A bar inside the dock widget comes before the frame's later bar.
    auto* inner = new QToolBar(dock);
    tvui::SetDlgCtrlID(inner, 9);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), inner);
    // Without a parent the bar belongs to nobody, so it must be given back to the dock widget or
    // deleted, as happens below.
    inner->setParent(nullptr);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), bar);
    inner->setParent(dock);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), inner);
    // A remembered pointer would dangle from here on, so the next lookup must notice the deletion
    // and fall back to the frame's bar.
    delete inner;
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), bar);
    delete bar;
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), nullptr);
    QToolBar* again = addBar(frame, 9, QStringLiteral("作図"));
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), again);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 6), dock);

    // Each frame finds its own.
    FakeFrame other;
    other.LoadFrame();
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&other, 9), nullptr);
    QToolBar* its = addBar(other, 9, QStringLiteral("作図"));
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&other, 9), its);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(&frame, 9), again);
}

TEST_F(FrameBasesTest, PaneMenusAndStoredSettings) {
    FakeFrame frame;
    frame.LoadFrame();
    addBar(frame, 1, QStringLiteral("標準"));
    QToolBar* hidden = addBar(frame, 2, QStringLiteral("作図"));
    hidden->hide();
    auto* dock = new QDockWidget(QStringLiteral("入力"), &frame);
    tvui::SetDlgCtrlID(dock, 6);
    frame.addDockWidget(Qt::BottomDockWidgetArea, dock);

    EXPECT_EQ(frame.createPopupMenu(), nullptr) << "no pane menu before EnablePaneMenu";
    CkExMDIFrameWnd::EnablePaneMenu(&frame, TRUE, 2037, QStringLiteral("メニュー設定..."), 2038, TRUE, FALSE);
    CkExMDIFrameWnd::EnableFullScreenMode(&frame, ID_VIEW_FULLSCREEN);
    CkExMDIFrameWnd::InitUserToolbars(&frame, QString(), 20, 99);
    EXPECT_EQ(frame.PaneMenuCustomizeCmd(), 2037u);
    EXPECT_EQ(frame.ViewToolbarsMenuEntryId(), 2038u);
    EXPECT_EQ(frame.FullScreenCmd(), ID_VIEW_FULLSCREEN);
    EXPECT_EQ(frame.UserToolbarsFirstId(), 20u);
    EXPECT_EQ(frame.UserToolbarsLastId(), 99u);

    // The caller owns the menu that createPopupMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> context(frame.createPopupMenu());
    ASSERT_NE(context, nullptr);
    QStringList texts;
    for (QAction* a : context->actions()) texts << a->text();
    // The empty text is the separator. The dock widget is left out here, though the view menu
    // further down lists it.
    EXPECT_EQ(texts, (QStringList{"標準", "作図", "", "メニュー設定..."})) << "tool bars only, then the customise entry";
    EXPECT_FALSE(context->actions()[1]->isChecked());
    EXPECT_EQ(tvui::GetDlgCtrlID(context->actions()[3]), 2037);

    // The view menu's tool bar entry becomes the panes menu; toggling an entry shows the pane.
    QMenu* view = frame.menuBar()->addMenu(QStringLiteral("表示"));
    // The entry is recognised by 2038, the id given to EnablePaneMenu, not by its text.
    tvui::SetDlgCtrlID(view->addAction(QStringLiteral("ツールバー")), 2038);
    frame.UpdateMenuCmdUI(view);
    // The entry with id 2038 is gone once the menu has been filled, so a later update can know
    // this menu only by the handle kept here.
    EXPECT_EQ(frame.m_hPanesMenu, view);
    texts.clear();
    for (QAction* a : view->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"標準", "作図", "入力"}));
    view->actions()[1]->trigger();
    EXPECT_FALSE(hidden->isHidden());
    // Rebuilt by its handle next time.
    hidden->hide();
    frame.UpdateMenuCmdUI(view);
    EXPECT_FALSE(view->actions()[1]->isChecked());

    // Frames of other kinds: nothing stored, nothing docked.
    QMainWindow other;
    CkExMDIFrameWnd::EnablePaneMenu(&other, TRUE, 1, QString(), 2, FALSE, FALSE);
    // A plain QMainWindow counts as success although there is nothing to set up; only a null frame
    // is refused.
    EXPECT_TRUE(CkExMDIFrameWnd::EnableDocking(&other, CBRS_ALIGN_ANY));
    EXPECT_FALSE(CkExMDIFrameWnd::EnableDocking(nullptr, CBRS_ALIGN_ANY));
}

TEST_F(FrameBasesTest, CustomisePaneItemsAreWidened) {
    FakeFrame frame;
    QMenu pane;
    pane.addAction(QStringLiteral("線"));
    pane.addSeparator();
    pane.addAction(QString());
    // Two full-width spaces are added to an item with text. Separators and empty items stay empty,
    // and a null menu is accepted with TRUE.
    EXPECT_TRUE(frame.OnShowCustomizePane(&pane, 2));
    EXPECT_EQ(pane.actions()[0]->text(), QStringLiteral(u"線\u3000\u3000"));
    EXPECT_TRUE(pane.actions()[1]->text().isEmpty());
    EXPECT_TRUE(pane.actions()[2]->text().isEmpty());
    EXPECT_TRUE(frame.OnShowCustomizePane(nullptr, 2));
}

TEST_F(FrameBasesTest, PaneRedrawTimerAfterRestoreOrMaximiseWithScrollBars) {
    FakeFrame frame;
    frame.LoadFrame();
    frame.resize(600, 400);
    frame.show();
    // A drawing window out of the client area gives the MDI area its scroll bars.
    auto* far = new CkExMDIChildWnd;
    far->Create(&frame, new FakeView);
    far->show();
    far->resize(100, 80);
    struct Case {
        UINT type;
        bool scrollBars;
        UINT interval;
    };
    // An interval of 100 means the timer is running after OnSize, 0 that it is not. Restoring
    // leaves it running in both cases, maximising only with scroll bars showing, minimising in
    // neither.
    const Case cases[] = {
        {SIZE_RESTORED, false, 100},
        {SIZE_MAXIMIZED, false, 0},
        {SIZE_MAXIMIZED, true, 100},
        {SIZE_MINIMIZED, true, 0},
        {SIZE_MINIMIZED, false, 0},
        {SIZE_RESTORED, true, 100},
    };
    for (const Case& c : cases) {
        // (2000, 1500) lies far outside the 600 by 400 frame and brings up the scroll bars; (0, 0)
        // removes them. The events must be processed before their visibility is read.
        far->move(c.scrollBars ? QPoint(2000, 1500) : QPoint(0, 0));
        QCoreApplication::processEvents();
        ASSERT_EQ(frame.MDIClient()->horizontalScrollBar()->isVisible(), c.scrollBars);
        // Started by hand first, so that a 0 afterwards proves OnSize stopped a running timer and
        // did not merely fail to start one.
        frame.SetTimer(kPaneRedrawTimer, 100);
        frame.OnSize(c.type, 800, 600);
        EXPECT_EQ(frame.TimerInterval(kPaneRedrawTimer), c.interval) << c.type << " " << c.scrollBars;
    }
    frame.OnSize(SIZE_RESTORED, 800, 600);
    const int before = frame.RedrawAllPaneCount();
    // Firing runs the handler without waiting 100 ms. The handler redraws once and stops the
    // timer, so a second firing finds none and returns false.
    ASSERT_TRUE(frame.FireTimer(kPaneRedrawTimer));
    EXPECT_EQ(frame.RedrawAllPaneCount(), before + 1);
    EXPECT_EQ(frame.TimerInterval(kPaneRedrawTimer), 0u) << "one shot";
    EXPECT_FALSE(frame.FireTimer(kPaneRedrawTimer));

    // The real window states reach OnSize.
    frame.KillTimer(kPaneRedrawTimer);
    frame.showMinimized();
    EXPECT_EQ(frame.TimerInterval(kPaneRedrawTimer), 0u);
    frame.showNormal();
    EXPECT_EQ(frame.TimerInterval(kPaneRedrawTimer), 100u);
}

TEST_F(FrameBasesTest, FullScreenToggleAndWindowsDialog) {
    FakeFrame frame;
    frame.LoadFrame();
    tvui::setMainWindow(&frame);
    frame.show();
    frame.OnCommand(ID_VIEW_FULLSCREEN, 0, nullptr);
    EXPECT_TRUE(frame.isFullScreen());
    frame.OnCommand(ID_VIEW_FULLSCREEN, 0, nullptr);
    EXPECT_FALSE(frame.isFullScreen());

    auto* a = new CkExMDIChildWnd;
    a->Create(&frame, new FakeView);
    a->setWindowTitle(QStringLiteral("図面1"));
    a->show();
    auto* b = new CkExMDIChildWnd;
    b->Create(&frame, new FakeView);
    b->setWindowTitle(QStringLiteral("図面2"));
    b->show();
    // With the second window active, ending on the first one can only come from the choice made in
    // the dialog.
    b->MDIActivate();

    int asked = 0;
    // Plays the user while OnCommand is still running. If the list is not as expected it cancels,
    // the second window stays active and the last check fails. The returned value stands for the
    // button pressed.
    auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        ++asked;
        auto* list = qobject_cast<QListWidget*>(tvui::GetDlgItem(qobject_cast<QWidget*>(r.dialog), tvui::kWinDlgList));
        if (!list || list->count() != 2) return IDCANCEL;
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("図面1"));
        EXPECT_TRUE(list->item(1)->isSelected()) << "the active window is chosen";
        list->item(1)->setSelected(false);
        list->item(0)->setSelected(true);
        return tvui::kWinDlgActivate;
    });
    frame.OnCommand(ID_WINDOW_MANAGER, 0, nullptr);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frame.MDIGetActive(), a);
}

TEST_F(FrameBasesTest, CloseAsksTheApplicationAndACancelClearsTheClosingFlag) {
    FakeFrame frame;
    frame.LoadFrame();
    tvui::setMainWindow(&frame);
    frame.show();
    auto* child = new CkExMDIChildWnd;
    child->Create(&frame, new FakeView);
    child->show();

    // A refusal must leave all as it was: frame visible, child alive, closing flag cleared. The
    // second close then starts from the beginning and goes through.
    app.saveAllAnswer = FALSE;
    frame.close();
    EXPECT_EQ(app.saveAllAsked, 1);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.m_bClosing);
    EXPECT_FALSE(child->IsDestroyed());

    app.saveAllAnswer = TRUE;
    frame.close();
    // The child is still asked after its window was closed, so the object has to outlive the
    // window at least up to this point.
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(FrameBasesTest, MenuBarTakesNoClicksInCustomiseMode) {
    FakeFrame frame;
    frame.LoadFrame();
    frame.show();
    QMenu* file = frame.menuBar()->addMenu(QStringLiteral("ファイル"));
    file->addAction(QStringLiteral("開く"));
    QCoreApplication::processEvents();
    // The position is valid only once the bar has been laid out, hence the event processing before
    // it.
    const QPoint at = frame.menuBar()->actionGeometry(file->menuAction()).center();

    tvui::SetCustomizeMode(TRUE);
    EXPECT_TRUE(frame.m_wndMenuBar->IsLockedInCustomize());
    QTest::mousePress(frame.m_wndMenuBar, Qt::LeftButton, {}, at);
    EXPECT_EQ(frame.m_wndMenuBar->activeAction(), nullptr);
    QTest::mouseRelease(frame.m_wndMenuBar, Qt::LeftButton, {}, at);
    // The lock needs both customise mode and a bar that may not be customised. Allowing it on this
    // bar lifts the lock while the mode is still on.
    frame.m_wndMenuBar->EnableCustomize(TRUE);
    EXPECT_FALSE(frame.m_wndMenuBar->IsLockedInCustomize());
    // The mode is shared by the whole process, so it has to be switched off again before other
    // tests run.
    tvui::SetCustomizeMode(FALSE);
    frame.m_wndMenuBar->EnableCustomize(FALSE);

    // The same press at the same point now opens the menu, which shows that the earlier press was
    // refused by the lock and did not just miss.
    QTest::mousePress(frame.m_wndMenuBar, Qt::LeftButton, {}, at);
    EXPECT_EQ(frame.m_wndMenuBar->activeAction(), file->menuAction());
    file->hide();
}

TEST_F(FrameBasesTest, WorkspaceStateKeepsBarsAndTheLook) {
    FakeFrame frame;
    frame.LoadFrame();
    tvui::setMainWindow(&frame);
    QToolBar* bar = addBar(frame, 2, QStringLiteral("作図"));
    // Qt identifies tool bars in a saved main-window state by object name, so a bar needs a unique
    // one to be restored.
    bar->setObjectName(QStringLiteral("bar2"));
    frame.show();
    // Set in the member only, without ChangeAppLook; the 7 read back below shows that SaveState
    // writes the look too.
    frame.m_nAppLook = 7;
    ASSERT_TRUE(app.SaveState(QString(), &frame));
    EXPECT_EQ(frame.ReadAppLook(), 7);
    bar->hide();
    ASSERT_TRUE(app.LoadState(QString(), &frame));
    EXPECT_FALSE(bar->isHidden());
    // Another section: nothing stored there yet.
    EXPECT_FALSE(app.LoadState(QStringLiteral("Workspace_Backup"), &frame));
    EXPECT_EQ(app.GetRegistryBase(), QStringLiteral("Workspace")) << "the section name is restored";
}

TEST_F(FrameBasesTest, BusMessagesReachTheRegisteredFrame) {
    struct BusFrame : FakeFrame, tvui::CKBusTarget {
        LRESULT OnBusMessage(const plat::BusMessage& m) override {
            got.push_back(m.message);
            // 41 gives 42, which cannot be confused with the 0 that an unanswered message returns.
            return LRESULT(m.wParam) + 1;
        }
        std::vector<UINT> got;
    };
    {
        // Lives in an inner block so that it is destroyed, without an explicit unregister, before
        // the last message is sent.
        BusFrame frame;
        tvui::RegisterFrameBusHandler(&frame);
        EXPECT_EQ(tvui::FrameBusReceiver(), &frame);
        EXPECT_EQ(plat::sendToMainFrame({WM_USER + 2000, 41, 0}), 42);
        // Posting only queues the message: the list still holds one entry until events are
        // processed, whereas sending calls the handler at once.
        ASSERT_TRUE(plat::postToMainFrame({WM_USER + 2072, 0, 0}));
        EXPECT_EQ(frame.got, (std::vector<UINT>{WM_USER + 2000}));
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.got, (std::vector<UINT>{WM_USER + 2000, WM_USER + 2072}));
        // Another window's unregistering leaves the registration alone.
        FakeFrame other;
        tvui::UnregisterFrameBusHandler(&other);
        EXPECT_TRUE(plat::hasMainFrameHandler());
    }
    // The frame is gone: a message gets no answer and reaches nothing.
    EXPECT_EQ(plat::sendToMainFrame({WM_USER + 2000, 41, 0}), 0);
    // The handler is process-wide; clearing it keeps later tests from inheriting it.
    plat::setMainFrameHandler({});
}

TEST_F(FrameBasesTest, ToolTipRaisesItselfOncePerShowing) {
    CkExToolTipCtrl tip;
    tip.ShowTip(QStringLiteral("作図ツールバー"), QPoint(10, 10));
    // grab paints the tip at once. Two paints in one showing count as one raise; hiding the tip
    // with an empty text and showing it again allows the second.
    tip.grab();
    tip.grab();
    EXPECT_EQ(tip.RaiseCount(), 1);
    tip.ShowTip(QString(), QPoint());
    EXPECT_FALSE(tip.isVisible());
    tip.ShowTip(QStringLiteral("x"), QPoint(10, 10));
    tip.grab();
    EXPECT_EQ(tip.RaiseCount(), 2);
}

} // namespace
