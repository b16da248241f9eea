// The symbol manager pane hosted in a frame and used through real input: groups as tabs, the
// caption and its add button, state kept in the work settings, group changes, dropped files,
// commands, and the floating frame.
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/frame/pane_frame.h"
#include "ui/frame/symbol_manager.h"
#include "ui/frame/ver_tab.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"
#include "ui/symbols/symbol_catalog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A host's pane: counts what the caption's add button asks.
struct TestPane : CkExSymbolManager {
    // Counts clicks from the docked caption's button and from the floating frame's button alike.
    int adds = 0;
    void OnAddBtnClick() override { ++adds; }
};

// SetUp writes a catalogue to disk and names it in the settings; create() then opens a pane that
// reads it. A test changes the files or settings before calling create() if the pane is to see
// them at the start.
class SymbolPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests(); // the settings folder follows this test's home
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/cat");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // Has to be set before a pane is created, because this is where the pane learns which
        // catalogue to load.
        CkProfileCustomize().WriteSymbMasterFN(m_folder, u"master.csv");
        // Three groups, the second hidden; files in the first and third.
        CkExSymbolCatalog cat;
        cat.m_strMasterDir = m_folder + QLatin1Char('/');
        const char* titles[] = {"部品", "隠す", "記号"};
        const uint32_t colours[] = {0x80c0ff, 0xc0ffc0, 0xffc080};
        for (int g = 0; g < 3; ++g) {
            CkExGroupItem grp;
            grp.m_nOrder = g;
            grp.m_strTitle = QString::fromUtf8(titles[g]);
            grp.m_strCatalog = QStringLiteral("g%1.csv").arg(g);
            grp.m_bShow = g == 1 ? 0 : 1;
            grp.m_clrTab = colours[g];
            cat.m_arrGroups.append(grp);
        }
        const struct {
            const char* file;
            int group;
        } parts[] = {{"bolt.tvg", 0}, {"nut.tvg", 0}, {"washer.tvg", 0}, {"hidden.tvg", 1}, {"arrow.syd", 2}};
        for (const auto& p : parts) {
            touch(QString::fromLatin1(p.file));
            CkExPartsItem it;
            it.m_strFile = QString::fromLatin1(p.file);
            // Parts name their group by number, here the position in the group array, which counts
            // the hidden group too.
            it.m_nGroup = p.group;
            ASSERT_GE(cat.AddPart(it), 0) << p.file;
        }
        // The local catalogue ends with SetUp; the panes get their groups and items from what is
        // written here.
        ASSERT_TRUE(cat.SaveMaster(m_folder + QStringLiteral("/master.csv")));
        m_frame.resize(900, 600);
        m_frame.setCentralWidget(new QWidget);
        m_frame.show();
    }
    // Drops the settings state while the temporary home still exists, so that nothing of it
    // carries over to the next test.
    void TearDown() override { ziluiResetForTests(); }
    // An ASSERT in a helper returns from the helper alone, so a failure here is recorded but the
    // caller goes on. The file is closed when f goes out of scope.
    void touch(const QString& name) {
        QFile f(m_folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Returns a pane that is laid out and filled. The caller deletes it or lets DestroyWindow do
    // so.
    TestPane* create() {
        auto* pane = new TestPane;
        EXPECT_TRUE(pane->Create(QStringLiteral("シンボル"), &m_frame, CRect(0, 0, 300, 400), 0xE900));
        // Fired by hand so that the layout is done now, without waiting for the real timer.
        pane->FireTimer(CkExSymbolManager::TimerLayout);
        QApplication::processEvents();
        return pane;
    }
    QStringList labels(CkExSymbolManager* pane) const {
        QStringList l;
        for (int r = 0; r < pane->FileList()->count(); ++r) l << pane->FileList()->item(r)->text();
        return l;
    }
    // Hidden groups have no tab, so a position in this list can differ from the group's index in
    // the catalogue.
    QStringList tabs(CkExSymbolManager* pane) const {
        QStringList l;
        for (int t = 0; t < pane->TabCtrl()->GetItemCount(); ++t) {
            QString text;
            pane->TabCtrl()->GetItem(t, &text, nullptr);
            l << text;
        }
        return l;
    }
    // Worked out afresh on each call, since dragging, hiding or showing a group moves the tabs.
    QPoint tabCentre(CkExSymbolManager* pane, int t) const { return pane->TabCtrl()->GetItemRect(t).center(); }

    // Destroyed in reverse order: the main window, with anything still docked in it, goes before
    // the catalogue folder and the temporary home.
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
    QString m_folder;
    QMainWindow m_frame;
};

TEST_F(SymbolPaneTest, ShowsGroupsAsTabsAndActsThroughTheCaption) {
    TestPane* pane = create();
    EXPECT_EQ(m_frame.dockWidgetArea(pane), Qt::RightDockWidgetArea);
    // Fresh settings: registration mode, labels shown, order ascending, medium tiles.
    const CkExFileListCtrl* list = pane->FileList();
    EXPECT_EQ(list->m_bRegistMode, 1);
    EXPECT_EQ(list->m_nSortKey, 0);
    EXPECT_EQ(list->m_bShowLabel, 1);
    EXPECT_EQ(list->m_nIconKind, 1);
    EXPECT_EQ(list->iconSize(), QSize(128, 102));
    EXPECT_EQ(tabs(pane), (QStringList{"部品", "記号"}));
    EXPECT_EQ(labels(pane), (QStringList{"bolt.tvg", "nut.tvg", "washer.tvg"}));
    EXPECT_EQ(pane->windowTitle(), QStringLiteral(" <登録>シンボル"));
    // The search box sits over the list inside the tab control.
    EXPECT_EQ(pane->SearchBox()->geometry().bottom() + 1, list->geometry().top());
    EXPECT_EQ(pane->SearchBox()->height(), 16);

    QTest::mouseClick(pane->TabCtrl(), Qt::LeftButton, {}, tabCentre(pane, 1));
    // The second tab is group 2, because the hidden group 1 takes no tab.
    EXPECT_EQ(pane->GetCurGroupIndex(), 2);
    EXPECT_EQ(labels(pane), QStringList{"arrow.syd"});
    EXPECT_TRUE(m_frame.grab().save(tvtest::artifactPath(QStringLiteral("symbols_pane.png"))));

    // The add button acts only in registration mode and turns grey outside it.
    QTest::mouseClick(pane->CaptionAddButton(), Qt::LeftButton);
    EXPECT_EQ(pane->adds, 1);
    EXPECT_EQ(CkExCaptionButtonAdd::PlusColour(), QColor(0, 25, 190));
    pane->FileList()->SetRegistMode(false);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral(" <全図面>シンボル"));
    // The flag and the plus colour are static and read without a pane, yet they follow the mode
    // just set on this pane's list.
    EXPECT_EQ(CkExSymbolManager::AddButtonFlag(), 0);
    EXPECT_NE(CkExCaptionButtonAdd::PlusColour(), QColor(0, 25, 190));
    QTest::mouseClick(pane->CaptionAddButton(), Qt::LeftButton);
    // Still 1: the click reached the button but was not passed on to OnAddBtnClick.
    EXPECT_EQ(pane->adds, 1);
    EXPECT_EQ(pane->OnNeedTipText(4), QStringLiteral("コマンド追加"));
    // Until SetHelpID is called, the help number is the identifier given to Create, with 0x20000
    // added: 0xE900 gives 0x2E900. With 77 set, the message below returns 0x2004D.
    EXPECT_EQ(pane->OnHelpHitTest(), 0xE900 + 0x20000);
    pane->SetHelpID(77);
    EXPECT_EQ(tvui::SendMessage(pane, WM_HELPHITTEST), 77 + 0x20000);
    EXPECT_EQ(tvui::SendMessage(pane, CkExSymbolManager::kCommandHelpMessage), 1);
    // Puts the mode back, since the static flag and colour outlast this pane.
    pane->FileList()->SetRegistMode(true);
    delete pane;
}

TEST_F(SymbolPaneTest, StateAndCatalogueKeptAcrossRuns) {
    TestPane* pane = create();
    CkExFileListCtrl* list = pane->FileList();
    // These fields are written directly; closing the pane is what must carry them into the
    // settings.
    list->m_nSortKey = 1;
    list->m_bSortDesc = 1;
    list->m_bShowLabel = 0;
    list->SetIconKind(0);
    list->SetRegistMode(false);
    // Changes the catalogue rather than the settings, so this part of the state returns through
    // the saved files.
    ASSERT_TRUE(pane->ShowGroup(1, true));
    pane->DestroyWindow();
    // DestroyWindow leaves the deletion to a deferred event, and no event loop runs here to
    // deliver it. Sending it now makes sure the first pane is gone before its state is read back
    // and a second pane opens.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Starts at -1, a value not among those expected, so an entry that is not filled in shows up.
    int v[6] = {-1, -1, -1, -1, -1, -1};
    CkProfileWorkMemo memo;
    memo.ReadSymbManState(v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ((std::vector<int>(v, v + 6)), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    // The icon kind is kept apart from the six state values and has its own read call.
    EXPECT_EQ(memo.ReadSymbManIconKind(), 0);

    pane = create();
    EXPECT_EQ(pane->FileList()->m_nIconKind, 0);
    EXPECT_EQ(pane->FileList()->m_bRegistMode, 0);
    EXPECT_EQ(pane->FileList()->m_nSortKey, 1);
    EXPECT_EQ(tabs(pane), (QStringList{"部品", "隠す", "記号"})) << "the shown flag was saved";
    EXPECT_EQ(pane->windowTitle(), QStringLiteral(" <全図面>シンボル"));
    delete pane;
}

TEST_F(SymbolPaneTest, GroupsAddedShownHiddenAndDragged) {
    TestPane* pane = create();
    // A name without a dot is the title; the catalogue file gets ".csv"; no tab for -1.
    const int g = pane->AddGroup(m_folder, QStringLiteral("新規"), 0xffffff, -1);
    // Groups 0 to 2 exist already, so the new one gets index 3.
    EXPECT_EQ(g, 3);
    EXPECT_EQ(pane->GetCatalog()->m_arrGroups.at(g).m_strCatalog, QStringLiteral("新規.csv"));
    EXPECT_EQ(pane->TabCtrl()->GetItemCount(), 2);
    // The same name in the same folder would give the same catalogue file, so the second attempt
    // is refused with -1, as is an empty folder below.
    EXPECT_EQ(pane->AddGroup(m_folder, QStringLiteral("新規"), 0xffffff, -1), -1);
    EXPECT_EQ(pane->AddGroup(QString(), QStringLiteral("x.csv"), 0, 0), -1);
    // With a dot the name is the catalogue file itself, and the title is the part before the dot.
    // The last argument, 0, puts the tab first.
    EXPECT_EQ(pane->AddGroup(m_folder, QStringLiteral("別.csv"), 0, 0), 4);
    EXPECT_EQ(tabs(pane).first(), QStringLiteral("別"));
    EXPECT_FALSE(pane->ShowGroup(9, true));
    // Reading the catalogue again drops both added groups, so the steps below start from the three
    // saved ones.
    pane->LoadData(); // nothing was saved

    // Hiding the current group's tab refills the list for the tab that becomes current.
    ASSERT_EQ(tabs(pane), (QStringList{"部品", "記号"}));
    QTest::mouseClick(pane->TabCtrl(), Qt::LeftButton, {}, tabCentre(pane, 0));
    ASSERT_TRUE(pane->ShowGroup(0, false));
    EXPECT_EQ(tabs(pane), QStringList{"記号"});
    EXPECT_EQ(pane->GetCurGroupIndex(), 2);
    EXPECT_EQ(labels(pane), QStringList{"arrow.syd"});
    // Showing a group before the current tab keeps the same group current.
    ASSERT_TRUE(pane->ShowGroup(1, true));
    EXPECT_EQ(tabs(pane), (QStringList{"隠す", "記号"}));
    // The tab moved from position 0 to 1, but the group index stays 2: the current group is kept,
    // not the tab position.
    EXPECT_EQ(pane->GetCurGroupIndex(), 2);
    ASSERT_TRUE(pane->ShowGroup(0, true));

    // Dragging a tab onto its neighbour exchanges the groups, which stay saved and keep
    // their items.
    QTest::mousePress(pane->TabCtrl(), Qt::LeftButton, {}, tabCentre(pane, 0));
    QTest::mouseMove(pane->TabCtrl(), tabCentre(pane, 1));
    QTest::mouseRelease(pane->TabCtrl(), Qt::LeftButton, {}, tabCentre(pane, 1));
    EXPECT_EQ(tabs(pane), (QStringList{"隠す", "部品", "記号"}));
    // The dragged group stays current under its new index, 1 instead of 0.
    EXPECT_EQ(pane->GetCurGroupIndex(), 1);
    // Parts refer to their group by number, so the exchange has to carry them along; otherwise
    // this list would show hidden.tvg.
    EXPECT_EQ(labels(pane), (QStringList{"bolt.tvg", "nut.tvg", "washer.tvg"}));
    // Two tabs to the right: just before the target.
    QTest::mousePress(pane->TabCtrl(), Qt::LeftButton, {}, tabCentre(pane, 0));
    QTest::mouseMove(pane->TabCtrl(), tabCentre(pane, 2));
    QTest::mouseRelease(pane->TabCtrl(), Qt::LeftButton, {}, tabCentre(pane, 2));
    // The first tab, 隠す, lands between 部品 and 記号, which brings back the order from before the
    // first drag.
    EXPECT_EQ(tabs(pane), (QStringList{"部品", "隠す", "記号"}));
    const QList<CkExGroupItem>& groups = pane->GetCatalog()->m_arrGroups;
    // The stored order number must match the array position after the moves.
    for (int i = 0; i < groups.size(); ++i) EXPECT_EQ(groups.at(i).m_nOrder, i);
    delete pane;
    // A separate catalogue, read after the pane is gone, shows what reached the disk. LoadMaster
    // brings the groups, and LoadAllParts then reads the items.
    CkExSymbolCatalog back;
    ASSERT_TRUE(back.LoadMaster(m_folder + QStringLiteral("/master.csv")));
    ASSERT_TRUE(back.LoadAllParts());
    ASSERT_EQ(back.m_arrGroups.size(), 3);
    EXPECT_EQ(back.m_arrGroups.at(0).m_strTitle, QStringLiteral("部品"));
    EXPECT_EQ(back.m_arrGroups.at(1).m_strTitle, QStringLiteral("隠す"));
    // All five parts from SetUp are there, none lost or doubled by the moves.
    EXPECT_EQ(back.m_arrParts.size(), 5);
}

TEST_F(SymbolPaneTest, DroppedFilesAndCommandsRegistered) {
    TestPane* pane = create();
    // Both files exist on disk, so note.xyz is not turned down for being absent.
    touch(QStringLiteral("new.tvg"));
    touch(QStringLiteral("note.xyz"));
    // The two lists run in parallel: entry i of the first is the folder of entry i of the second.
    // The last argument is the row to insert at, and the result is the row used.
    const int row = pane->AddDropFileInfos(QStringList{m_folder, m_folder, m_folder},
                                           QStringList{"new.tvg", "note.xyz", "new.tvg"}, 1);
    EXPECT_EQ(row, 1) << "new.tvg once; note.xyz is not taken";
    EXPECT_EQ(labels(pane).count(QStringLiteral("new.tvg")), 1);
    EXPECT_EQ(pane->GetCatalog()->m_arrParts.size(), 6);

    // A command through the host's hook.
    const auto saved = std::make_pair(CkExSymbolManager::_GetZilCmdName, CkExSymbolManager::_GetZilCmdID);
    CkExSymbolManager::_GetZilCmdName = [](int id) { return id == 1001 ? QStringLiteral("線分") : QString(); };
    CkExSymbolManager::_GetZilCmdID = [](const QString& n) { return n == QStringLiteral("線分") ? 1001 : 0; };
    EXPECT_TRUE(pane->AddInnerCmd(0, 1001, QStringLiteral("-a"), true));
    // The hook returns an empty name for 4242, so the command is refused. With no hook at all the
    // same number is accepted below.
    EXPECT_FALSE(pane->AddInnerCmd(0, 4242, QString(), true));
    EXPECT_TRUE(labels(pane).contains(QStringLiteral("線分")));
    // Without the hooks the name carries the identifier, which reads back as the command.
    CkExSymbolManager::_GetZilCmdName = nullptr;
    CkExSymbolManager::_GetZilCmdID = nullptr;
    EXPECT_TRUE(pane->AddInnerCmd(0, 4242, QString(), true));
    const QList<CkExPartsItem>& parts = pane->GetCatalog()->m_arrParts;
    const auto cmd = std::find_if(parts.cbegin(), parts.cend(),
                                  [](const CkExPartsItem& p) { return p.m_strFile.endsWith(QStringLiteral("(CMD4242)")); });
    ASSERT_NE(cmd, parts.cend());
    EXPECT_EQ(cmd->m_nCmdID, 4242);
    CkExSymbolManager::_GetZilCmdName = saved.first;
    CkExSymbolManager::_GetZilCmdID = saved.second;

    // Without a current group a drop is refused with a message.
    for (int g : {0, 2}) ASSERT_TRUE(pane->ShowGroup(g, false));
    EXPECT_EQ(pane->GetCurGroupIndex(), -1);
    EXPECT_EQ(pane->FileList()->count(), 0);
    // Records the message box so that the test can check its text instead of waiting for someone
    // to close it.
    tvtest::MessageBoxRecorder boxes;
    EXPECT_EQ(pane->AddDropFileInfos(QStringList{m_folder}, QStringList{"new.tvg"}, 0), -1);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("登録先のフォルダを指定してください"));
    delete pane;
}

TEST_F(SymbolPaneTest, FloatingFrameKeptInTheWorkArea) {
    TestPane* pane = create();
    // Positions below are taken relative to this area, so the test does not depend on the screen's
    // size or origin.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    pane->Float(QRect(area.left() + 100, area.top() + 100, 260, 380));
    CkExPaneFrameWnd* frame = pane->FloatingFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowOpacity(), CkExPaneFrameWnd::kAlpha / 255.0);
    EXPECT_EQ(pane->parentWidget(), frame);
    EXPECT_EQ(pane->TabCtrl()->GetAlignment(), 0);
    // The caption strip is on the right, the pane fills the rest.
    const QRect cap = frame->CaptionRect();
    // QRect::right() is the last column inside, hence the 1 taken off besides the border.
    EXPECT_EQ(cap.right(), frame->width() - 1 - CkExPaneFrameWnd::kBorder);
    EXPECT_EQ(pane->geometry(), frame->ClientRect());
    // HitTest takes screen coordinates, so points in the frame are mapped first.
    EXPECT_EQ(frame->HitTest(frame->mapToGlobal(frame->AddButton()->geometry().center())),
              CkExCaptionButtonAdd::kHitCode);
    // Probes 4 pixels above the strip's lower end, away from the add button, which has its own hit
    // code.
    EXPECT_EQ(frame->HitTest(frame->mapToGlobal(QPoint(cap.center().x(), cap.bottom() - 4))), HTCAPTION);
    EXPECT_EQ(frame->HitTest(frame->mapToGlobal(QPoint(0, frame->height() / 2))), HTLEFT);
    EXPECT_EQ(frame->HitTest(frame->mapToGlobal(QPoint(frame->width() - 1, frame->height() - 1))), HTBOTTOMRIGHT);

    // The border is see-through until the cursor is over the frame.
    EXPECT_FALSE(frame->IsHovered());
    // A point outside the mask is neither drawn nor clickable; this one is on the left border at
    // half height.
    EXPECT_FALSE(frame->mask().contains(QPoint(0, frame->height() / 2)));
    EXPECT_TRUE(frame->mask().contains(cap.center()));
    // The cursor position is passed in, so hovering is tested without moving the real pointer.
    frame->IdleUpdate(frame->mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(frame->IsHovered());
    EXPECT_TRUE(frame->mask().contains(QPoint(0, frame->height() / 2)));
    EXPECT_TRUE(frame->grab().save(tvtest::artifactPath(QStringLiteral("symbols_pane_floating.png"))));
    frame->IdleUpdate(frame->mapToGlobal(QPoint(-50, -50)));
    EXPECT_FALSE(frame->IsHovered());

    // Dragged by its caption partly off the screen, it comes back into the work area.
    const QPoint grip(cap.center().x(), cap.bottom() - 4);
    QTest::mousePress(frame, Qt::LeftButton, {}, grip);
    // Moving by the full width and height of the work area takes the frame past the bottom right
    // corner. On release it is pushed back just far enough to touch the right and bottom edges.
    QTest::mouseMove(frame, grip + QPoint(area.width(), area.height()));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, grip + QPoint(area.width(), area.height()));
    EXPECT_TRUE(area.contains(frame->geometry())) << frame->geometry().x() << "," << frame->geometry().y();
    EXPECT_EQ(frame->geometry().right(), area.right());
    EXPECT_EQ(frame->geometry().bottom(), area.bottom());

    // The frame's add button acts only in registration mode.
    QTest::mouseClick(frame->AddButton(), Qt::LeftButton);
    EXPECT_EQ(pane->adds, 1);
    pane->FileList()->SetRegistMode(false);
    QTest::mouseClick(frame->AddButton(), Qt::LeftButton);
    EXPECT_EQ(pane->adds, 1);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral(" <全図面>シンボル"));

    // A double click on the caption docks it again at the right edge.
    const QPoint cap2 = frame->CaptionRect().center() + QPoint(0, frame->CaptionRect().height() / 2 - 4);
    QTest::mouseDClick(frame, Qt::LeftButton, {}, cap2);
    EXPECT_FALSE(pane->IsFloating());
    EXPECT_EQ(pane->parentWidget(), &m_frame);
    EXPECT_EQ(m_frame.dockWidgetArea(pane), Qt::RightDockWidgetArea);
    // Delivers pending deferred deletions, so none is left over from docking when the pane is
    // deleted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete pane;

    // A floating pane goes with its frame window, which goes with the main window.
    auto* main = new QMainWindow;
    main->show();
    auto* floating = new TestPane;
    ASSERT_TRUE(floating->Create(QStringLiteral("S"), main, CRect(0, 0, 200, 300), 2));
    floating->Float(QRect(area.left() + 10, area.top() + 10, 200, 300));
    ASSERT_NE(floating->FloatingFrame(), nullptr);
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    // The pane is not deleted here: that falls to the main window.
    QPointer<TestPane> watch(floating);
    delete main;
    EXPECT_TRUE(watch.isNull());
}

} // namespace
