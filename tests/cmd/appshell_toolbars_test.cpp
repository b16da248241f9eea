// The application's bars on the real main frame: docking, group bars and their popup through
// the mouse, the image table, customisation categories, the bar font and group faces.

#include "appshell_support.h"

#include "cmd/app/tool_bars.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/frame/frame_msgs.h"
#include "ui/sheets/dlg_customize.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

using tvtest::AppShellTest;
using tvtest::TestApp;
using tvtest::spinEvents;

// Starts the application with its main frame and checks the tool bars through the frame, the
// toolbar manager and simulated input. SetUp shows the frame and fetches its bars and manager; the
// tests then run commands, show panes or move the mouse, and read the result back from the bars.
// spinEvents stands between an action and its check wherever pending events must run first. The
// restart tests take the application down and start a new one on the same settings, after which
// the frame and manager must be fetched again. keepPicture saves screenshots for people to look
// at; they are compared with nothing.
void keepPicture(QWidget* w, const QString& name) {
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(name)));
}

class ToolBarsTest : public AppShellTest {
protected:
    void SetUp() override {
        // The base class resets the settings library first, so that InitInstance does not start
        // from the state of an earlier test.
        AppShellTest::SetUp();
        m_app = std::make_unique<TestApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->ckGetMainFrame();
        m_frame->resize(1200, 700);
        m_frame->show();
        // Lets the show and resize events through, so that the bars have their places before a
        // test reads them.
        spinEvents();
        m_bars = m_frame->ckGetZilTBars();
        ASSERT_TRUE(m_bars);
        m_manager = m_frame->GetToolbarManager();
        ASSERT_TRUE(m_manager);
    }
    void TearDown() override {
        // The source is shared by the class and would otherwise outlive the test that set it.
        CToolBarPopupFrame::SetCursorSource({});
        // A restart test may have closed the frame itself. A frame still open is closed while the
        // application lives, before ExitInstance and the reset of the settings library.
        if (m_frame && !m_frame->IsDestroyed()) m_frame->close();
        m_app->ExitInstance();
        m_app.reset();
        AppShellTest::TearDown();
    }
    // Ids used below: 1 standard, 2 drawing, 4 point, 5 view, 6 command input, 11 selection
    // candidates, and 101 to 117 for the group bars.
    CkExMFCToolBar* bar(UINT id) const { return m_manager->GetToolBar_Id(id); }
    // Searches the drawing bar for a group button by the command it shows at the moment. The face
    // changes when a command of the group runs, so fetch the button before running one. Null when
    // no button has that face.
    CToolBarPopupGroupButton* groupButtonOf(UINT face) const {
        CkExMFCToolBar* draw = bar(2);
        for (int i = 0; draw && i < draw->GetCount(); ++i)
            if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(draw->GetButton(i)); g && draw->GetButton(i)->m_nID == face)
                return g;
        return nullptr;
    }

    std::unique_ptr<TestApp> m_app;
    // The fixture does not own the frame, the bars or the manager. They belong to the running
    // application, so a test that replaces m_app must fetch again those it goes on using.
    CMainFrame* m_frame = nullptr;
    CZilToolBars* m_bars = nullptr;
    CkExToolBarManager* m_manager = nullptr;
};

TEST_F(ToolBarsTest, BarsDockInTheirOrder) {
    // 17 group bars, 101 to 117, and the 7 bars listed below.
    ASSERT_EQ(m_manager->GetToolbarCount(), 17 + 7);
    // Group bars first, then 1, 5, 4, 6, 2, 11, 12.
    std::vector<UINT> ids;
    for (int i = 0; i < m_manager->GetToolbarCount(); ++i) ids.push_back(m_manager->GetToolBar_idx(i)->GetBarID());
    std::vector<UINT> expected;
    for (UINT id = 101; id <= 117; ++id) expected.push_back(id);
    for (UINT id : {1u, 5u, 4u, 6u, 2u, 11u, 12u}) expected.push_back(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(bar(1)->windowTitle(), QStringLiteral(u"標準"));
    EXPECT_EQ(bar(2)->windowTitle(), QStringLiteral(u"作図"));

    // Bars 11 and 12 are shown first because their positions are compared below.
    CkExMDIFrameWnd::ShowPane(m_frame, 11, 1);
    CkExMDIFrameWnd::ShowPane(m_frame, 12, 1);
    spinEvents();
    struct Case {
        UINT bar, rightOf;
    };
    // The pairs form two chains: 5 to the right of 1 and 4 to the right of 5, then 11 to the right
    // of 6 and 12 to the right of 11.
    for (const Case c : {Case{5, 1}, Case{4, 5}, Case{11, 6}, Case{12, 11}}) {
        SCOPED_TRACE(c.bar);
        EXPECT_EQ(bar(c.bar)->GetDockRightOf(), c.rightOf);
        EXPECT_EQ(m_frame->toolBarArea(bar(c.bar)), Qt::TopToolBarArea);
        EXPECT_EQ(bar(c.bar)->y(), bar(c.rightOf)->y()) << "same row";
        // QRect::right() is x + width - 1, the last pixel inside the bar, so a bar directly beside
        // it begins one further.
        EXPECT_GE(bar(c.bar)->x(), bar(c.rightOf)->geometry().right()) << "to its right";
    }
    EXPECT_NE(bar(6)->y(), bar(1)->y()) << "the command input bar starts its own row";
    EXPECT_EQ(m_frame->toolBarArea(bar(2)), Qt::LeftToolBarArea) << "the drawing bar docks left or right";
    EXPECT_TRUE(bar(6)->IsMasked() && bar(6)->IsPermament());
    EXPECT_FALSE(bar(1)->IsMasked());
    EXPECT_EQ(bar(1)->CustomizeCmd(), 2037u);
    EXPECT_EQ(bar(1)->CustomizeText(), QStringLiteral(u"メニュー設定..."));
    EXPECT_FALSE(bar(6)->IsCustomizeButton()) << "customisation disabled";
    EXPECT_EQ(tvui::GetDlgCtrlID(m_frame->GetStatusBar()), 59393);
    keepPicture(m_frame, QStringLiteral("main_frame_bars.png"));
    CkExMFCToolBar::SetLargeIconsEx(TRUE);
    spinEvents();
    keepPicture(m_frame, QStringLiteral("main_frame_bars_large.png"));
    // The icon size applies to the whole class, not to one bar, so it is put back.
    CkExMFCToolBar::SetLargeIconsEx(FALSE);

    // Show and hide by pane.
    EXPECT_TRUE(CZilToolBars::ckIsStdBarVisible(m_frame));
    // The call toggles in spite of its name: the first one hides the visible bar, the second shows
    // it again.
    CZilToolBars::ckShowStdBar(m_frame);
    EXPECT_FALSE(CZilToolBars::ckIsStdBarVisible(m_frame));
    CZilToolBars::ckShowStdBar(m_frame);
    EXPECT_TRUE(CZilToolBars::ckIsStdBarVisible(m_frame));
}

TEST_F(ToolBarsTest, GroupButtonsOpenTheirGroupsUnderTheMouse) {
    struct Case {
        UINT face, group;
        const char16_t* title;
    };
    for (const Case c : {Case{1091, 101, u"直線"}, Case{1171, 110, u"その他"}}) {
        CToolBarPopupGroupButton* g = groupButtonOf(c.face);
        ASSERT_TRUE(g) << c.face;
        EXPECT_EQ(g->GetGroupId(), c.group);
        QWidget* w = g->Widget();
        ASSERT_TRUE(w);
        const QPoint at = w->mapToGlobal(w->rect().center());
        // The popup takes the cursor position from this source, so the test does not depend on the
        // real pointer. The point is captured by value, as the function outlives this round of the
        // loop.
        CToolBarPopupFrame::SetCursorSource([at] { return at; });
        QTest::mouseMove(w, w->rect().center());
        CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance();
        ASSERT_TRUE(popup);
        // Runs the show timer by hand instead of waiting for its delay.
        popup->FireTimer(kGroupShowTimer);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(popup->CurrentButton(), g);
        // A frameless tool window: no caption, minimise, maximise or close of the window manager.
        EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(popup->windowFlags().testFlag(Qt::WindowTitleHint));
        EXPECT_EQ(popup->windowType(), Qt::Tool);
        if (c.face == 1091) keepPicture(popup, QStringLiteral("main_frame_group_101.png"));
        // Both cases use the same popup instance, so it must be hidden before the next button is
        // tried.
        popup->HideAll();
    }
}

TEST_F(ToolBarsTest, ImageTableIsSortedOnceAndSharedByFrames) {
    int count = 0;
    const CqnToolbarBtnImage* table = CZilToolBars::ckImageTable(&count);
    ASSERT_EQ(count, 305);
    // Comparing with < lets equal neighbours pass, which a table with repeated commands needs.
    EXPECT_TRUE(std::is_sorted(table, table + count,
                               [](const CqnToolbarBtnImage& a, const CqnToolbarBtnImage& b) { return a.nID < b.nID; }));
    // By now the table has been sorted; the second frame below must not raise this count.
    EXPECT_EQ(CZilToolBars::ckImageTableSorts(), 1);
    // Repeated commands show the picture of their first place (1242 is the 125th, 1243 the 126th).
    EXPECT_EQ(CkExMFCToolBar::CommandImage(1242), 124);
    EXPECT_EQ(CkExMFCToolBar::CommandImage(1243), 125);
    EXPECT_EQ(CkExMFCToolBar::CommandImage(57600), 0);
    // Picture numbers count from 0 and follow the original order, not the sorted one: 57600 comes
    // first with 0, and 2037 last with 304 of 305.
    EXPECT_EQ(CkExMFCToolBar::CommandImage(2037), 304);
    const QImage before = CkExMFCToolBar::GetCmdIcon(1091, FALSE);

    // A second frame's bars: the table is not sorted again, the pictures are the same.
    {
        CkExMDIFrameWnd second;
        second.LoadFrame();
        // Declared after the frame, so the bars are destroyed before it. The checks behind the
        // block then show that the first frame has lost nothing.
        CZilToolBars bars;
        EXPECT_EQ(bars.ckCreateBars(&second, &second, zilmsg::TbarChg::kMessage), 1);
        EXPECT_EQ(CZilToolBars::ckImageTableSorts(), 1);
        EXPECT_EQ(CkExMFCToolBar::GetCmdIcon(1091, FALSE), before);
        EXPECT_EQ(bars.ckGetToolbarManager()->GetToolbarCount(), 24);
    }
    EXPECT_EQ(m_manager->GetToolbarCount(), 24) << "the first frame keeps its bars";
    EXPECT_EQ(CkExMFCToolBar::GetCmdIcon(1091, FALSE), before);

    // The bar font of size 22.
    EXPECT_EQ(m_bars->ckBarFontHeight(), -14);
    ASSERT_TRUE(m_bars->ckGetTbarFont());
    EXPECT_EQ(m_bars->ckGetTbarFont()->pixelSize(), 14);
    EXPECT_EQ(CkExMDIFrameWnd::GetPane(m_frame, 6)->font().pixelSize(), 14);
    m_bars->ckSetBarFont(30);
    EXPECT_EQ(m_bars->ckBarFontHeight(), -20);
}

TEST_F(ToolBarsTest, CustomisationCategories) {
    struct Case {
        BOOL modeller;
        int fileButtons;
        UINT has, hasNot;
    };
    // The modeller's file category has 18 buttons with 1564 but without 2008; the other one has
    // 15, with 2008 but without 1564.
    for (const Case c : {Case{TRUE, 18, 1564, 2008}, Case{FALSE, 15, 2008, 1564}}) {
        CDlgCustomize dialog(TRUE, TRUE, QString(), m_frame);
        EXPECT_EQ(m_bars->ckInitCustomizeCategories(&dialog, c.modeller), 1);
        const auto& cats = dialog.TBarCustInfos();
        // 29 categories: 0 to 10 are the menus from file to help, 11 to 25 are groups, 26 is the
        // display order, and two more follow.
        ASSERT_EQ(cats.size(), 11u + 15u + 1u + 2u);
        EXPECT_EQ(cats[0].title, QStringLiteral(u"ファイル"));
        // Fatal, because the count sets the end of the range searched below.
        ASSERT_EQ(cats[0].count, c.fileButtons);
        const auto* end = cats[0].buttons + cats[0].count;
        EXPECT_NE(std::find_if(cats[0].buttons, end, [&](const CqnToolbarBtnInfo& b) { return b.nID == c.has; }), end);
        EXPECT_EQ(std::find_if(cats[0].buttons, end, [&](const CqnToolbarBtnInfo& b) { return b.nID == c.hasNot; }), end);
        EXPECT_EQ(cats[10].title, QStringLiteral(u"ヘルプ"));
        EXPECT_EQ(cats[11].groupId, 101u);
        EXPECT_TRUE(cats[11].group);
        // Counting up from 101 at index 11, group 108 would stand at 18. Group 109 comes ahead of
        // it and pushes it to 19.
        EXPECT_EQ(cats[19].groupId, 108u) << "109 before 108";
        EXPECT_EQ(cats[26].title, QStringLiteral(u"表示順序"));
        EXPECT_EQ(cats[26].groupId, 118u);
        EXPECT_EQ(cats.back().groupId, 117u);
        EXPECT_FALSE(cats[1].group);
    }
}

TEST_F(ToolBarsTest, CommandsBecomeTheirGroupsFaceAndTheCandidateBarCloses) {
    // Fetched before the command runs: afterwards the button shows 1092 and a search for 1091
    // would miss it.
    CToolBarPopupGroupButton* lines = groupButtonOf(1091);
    ASSERT_TRUE(lines);
    m_frame->OnCommand(1092, 0, nullptr);
    EXPECT_EQ(lines->m_nID, 1092u);
    CToolBarPopupGroupButton* virtualLines = groupButtonOf(1071);
    ASSERT_TRUE(virtualLines);
    m_frame->OnCommand(1086, 0, nullptr);
    EXPECT_EQ(virtualLines->m_nID, 1071u) << "1086 and 1087 never become a face";

    // A change of the selection-candidate bar closes the bar inside it.
    // The bar inside is the select command's candidate bar when it has one, else a stand-in.
    CkExMFCToolBar* candidates = bar(11);
    QWidget* inner = nullptr;
    for (int i = 0; i < candidates->GetCount() && !inner; ++i)
        if (auto* slot = dynamic_cast<CToolBarCtrlButton*>(candidates->GetButton(i))) inner = slot->GetHwnd();
    if (!inner) inner = new QWidget(candidates);
    inner->show();
    // A widget counts as visible only when its parents are too, so the bar is shown as well.
    // Without the check that follows, a widget that had never been visible would pass the last
    // line.
    candidates->show();
    spinEvents();
    ASSERT_TRUE(inner->isVisible());
    zilmsg::TbarChg change;
    change.bar = candidates;
    zilmsg::send(change);
    EXPECT_FALSE(inner->isVisible());
}

TEST_F(ToolBarsTest, WorkspaceOfTheBarsComesBackAfterARestart) {
    // Before closing: the view bar hidden, the point bar moved to the left side, a button of
    // the standard bar removed.
    CkExMDIFrameWnd::ShowPane(m_frame, 5, 0);
    m_frame->addToolBar(Qt::LeftToolBarArea, bar(4));
    const int standardCount = bar(1)->GetCount();
    // Noted before the removal, since index 0 belongs to another button afterwards.
    const UINT removed = bar(1)->GetButton(0)->m_nID;
    ASSERT_TRUE(bar(1)->RemoveButton(0));
    spinEvents();
    ASSERT_FALSE(CkExMDIFrameWnd::IsPaneVisible(m_frame, 5));
    // Closing the frame, ExitInstance and the end of the application follow the order of a normal
    // exit. The settings library is not reset in between, so the next start finds what this one
    // stored.
    m_frame->close();
    ASSERT_TRUE(m_frame->IsDestroyed());
    m_app->ExitInstance();
    m_app.reset();
    spinEvents();

    // The same settings store, a new application and main window.
    m_app = std::make_unique<TestApp>();
    ASSERT_TRUE(m_app->InitInstance());
    m_frame = m_app->ckGetMainFrame();
    m_frame->show();
    spinEvents();
    // The old manager went with the first application; bar() would otherwise look in the wrong
    // one.
    m_manager = m_frame->GetToolbarManager();
    ASSERT_TRUE(m_manager);
    EXPECT_FALSE(CkExMDIFrameWnd::IsPaneVisible(m_frame, 5)) << "the hidden bar stays hidden";
    EXPECT_TRUE(CkExMDIFrameWnd::IsPaneVisible(m_frame, 1));
    EXPECT_EQ(m_frame->toolBarArea(bar(4)), Qt::LeftToolBarArea) << "the moved bar stays where it was put";
    EXPECT_EQ(bar(1)->GetCount(), standardCount - 1);
    // A negative index means that the bar does not hold the command.
    EXPECT_LT(bar(1)->CommandToIndex(removed), 0);
    keepPicture(m_frame, QStringLiteral("appshell_workspace_restarted.png"));
}

TEST_F(ToolBarsTest, EveryBarKeepsItsHeightAfterARestartWithADrawing) {
    // A drawing is open (the command input bar shows the selection command's controls) while
    // the program ends by its exit command; the next start shows every bar as high as before.
    ASSERT_TRUE(m_frame->MDIGetActive());
    // Maps the id of each visible bar to its thickness. The lambda captures this and reads
    // m_manager when called, so it measures the new bars once m_manager has been replaced after a
    // restart.
    const auto heights = [this] {
        std::map<UINT, int> h;
        for (int i = 0; i < m_manager->GetToolbarCount(); ++i)
            if (CkExMFCToolBar* b = m_manager->GetToolBar_idx(i); b && b->isVisible())
                h[b->GetBarID()] = b->orientation() == Qt::Horizontal ? b->height() : b->width();
        return h;
    };
    const std::map<UINT, int> before = heights();
    ASSERT_TRUE(before.count(6)) << "the command input bar is shown";
    const int frameHeight = m_frame->height();
    // The first run ends by the exit command and the second by closing the frame, so both ways out
    // are checked for what they store.
    m_frame->OnCommand(ID_APP_EXIT, 0, nullptr);
    spinEvents();
    ASSERT_TRUE(m_frame->IsDestroyed());
    m_app->ExitInstance();
    m_app.reset();
    spinEvents();

    // Two restarts, because a bar that grows a little each time might still look right after the
    // first. The messages call them start 2 and start 3.
    for (int start = 0; start < 2; ++start) {
        m_app = std::make_unique<TestApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->ckGetMainFrame();
        m_frame->show();
        spinEvents();
        m_manager = m_frame->GetToolbarManager();
        ASSERT_TRUE(m_manager);
        ASSERT_TRUE(m_frame->MDIGetActive());
        EXPECT_EQ(m_frame->height(), frameHeight);
        // Horizontal bars by their height, vertical ones by their width.
        EXPECT_EQ(heights(), before) << "start " << start + 2;
        // Equal heights alone would also pass if the bars had been too thick from the beginning,
        // hence the fixed limit.
        for (const auto& [id, h] : heights()) EXPECT_LE(h, 40) << "bar " << id;
        // The last application stays open, and TearDown closes it.
        if (start == 1) break;
        keepPicture(m_frame, QStringLiteral("appshell_restart_bar_heights.png"));
        m_frame->close();
        spinEvents();
        m_app->ExitInstance();
        m_app.reset();
        spinEvents();
    }
}

} // namespace
