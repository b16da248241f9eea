// The command road of the main frame: order of the targets, update handlers with idle and
// menu updates, disabled commands, handler tables with ranges.

#include "tests/ui/frame_support.h"
#include "ui/frame/ex_bars.h"
#include "ui/kit/ctrl_id.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include <random>

using namespace tvtest;

namespace {

// A shown frame with one drawing window whose view has a document, and the application.
class CmdRouteTest : public FrameTest {
protected:
    // Builds the whole road a command can take: application, frame, drawing window, view and
    // document. MDIActivate() matters, because the view and document are reached through the
    // active drawing window.
    void SetUp() override {
        FrameTest::SetUp();
        frame.LoadFrame();
        tvui::setMainWindow(&frame);
        view = new FakeView;
        doc.AddView(view);
        child = new CkExMDIChildWnd;
        ASSERT_TRUE(child->Create(&frame, view));
        child->show();
        frame.resize(640, 480);
        frame.show();
        child->MDIActivate();
        toolbar = frame.addToolBar(QStringLiteral("bar"));
        toolbar->show();
    }

    // Handlers of the command on the targets named by the bits of mask (1 frame, 2 view,
    // 4 document, 8 application), each logging its name.
    void handleOn(UINT id, int mask) {
        // Each handler writes only its target's name, so the log shows who answered and in what
        // order. Maps keep their entries for the whole test, so repeated calls should use new ids.
        if (mask & 1) frame.map.OnCommand(id, [this] { log.push_back("frame"); });
        if (mask & 2) view->map.OnCommand(id, [this] { log.push_back("view"); });
        if (mask & 4) doc.map.OnCommand(id, [this] { log.push_back("doc"); });
        if (mask & 8) app.map.OnCommand(id, [this] { log.push_back("app"); });
    }

    QAction* barAction(int id) {
        QAction* a = toolbar->addAction(QStringLiteral("cmd %1").arg(id));
        // Ties the action to its command id; triggering it then sends the command down the road.
        // The text "cmd <id>" is what a test can compare to see that no update touched the action.
        tvui::SetCmdAction(a, id);
        return a;
    }

    // Runs the update at once, without waiting for the event loop.
    void idle() { frame.OnIdleUpdateCmdUI(); }

    // Members are destroyed in reverse order, so the frame goes before the document and the
    // application that its road leads to. Keep app and doc declared ahead of frame.
    FakeApp app;
    FakeDoc doc;
    FakeFrame frame;
    FakeView* view = nullptr;
    CkExMDIChildWnd* child = nullptr;
    QToolBar* toolbar = nullptr;
    CallLog log;
};

// Tries all 15 combinations of targets. Mask 5, for example, is frame and document: road[0] = 2 is
// not in it, road[1] = 4 is, so "doc" must be the only entry in the log.
TEST_F(CmdRouteTest, TriggeredActionReachesTheFirstTargetOnTheRoad) {
    // Bits of mask in road order: view, document, frame, application.
    const int road[] = {2, 4, 1, 8};
    const char* name[] = {"view", "doc", "frame", "app"};
    // Starts at 1, because with mask 0 the search for the first target below would run off the end
    // of road.
    for (int mask = 1; mask < 16; ++mask) {
        // An id of its own for each mask, as the handlers of earlier rounds are still in the maps.
        const UINT id = 1000 + UINT(mask);
        handleOn(id, mask);
        log.clear();
        barAction(int(id))->trigger();
        int first = 0;
        while (!(mask & road[first])) ++first;
        ASSERT_EQ(log.size(), 1u) << "mask " << mask;
        EXPECT_EQ(log[0], name[first]) << "mask " << mask;
    }
    // Nobody handles it: nothing runs, the frame answers FALSE.
    log.clear();
    // 1999 lies outside the ids 1001 to 1015 used above.
    EXPECT_FALSE(frame.OnCmdMsg(1999, CN_COMMAND, nullptr));
    EXPECT_TRUE(log.empty());
}

TEST_F(CmdRouteTest, WithoutADrawingWindowTheRoadGoesFromFrameToApplication) {
    // The view and the document get handlers too, so the log would show it if the closed window
    // were still asked.
    handleOn(1100, 2 | 4 | 8);
    child->DestroyWindow();
    // Carries out pending deleteLater() calls now, since no event loop is running that would do
    // it. The child and view pointers must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.MDIGetActive(), nullptr);
    frame.OnCommand(1100, 0, nullptr);
    EXPECT_EQ(log, CallLog{"app"});
}

// One idle pass over five actions, each in a different situation: an update handler alone, a
// command handler alone, no handler, a decision passed on from view to document, and an invisible
// action.
TEST_F(CmdRouteTest, IdleUpdatesSetStateOfVisibleActions) {
    QAction* upd = barAction(1200);
    QAction* onlyCmd = barAction(1201);
    QAction* none = barAction(1202);
    QAction* cont = barAction(1203);
    QAction* hidden = barAction(1204);
    hidden->setVisible(false);
    doc.map.OnUpdate(1200, [](CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetCheck(1);
        ui->SetText(QStringLiteral("上書き保存\tCtrl+S"));
    });
    // A command handler without an update handler is enough to keep the action enabled.
    app.map.OnCommand(1201, [] {});
    // The view passes the decision on; the document decides.
    view->map.OnUpdate(1203, [](CCmdUI* ui) { ui->ContinueRouting(); });
    doc.map.OnUpdate(1203, [](CCmdUI* ui) { ui->SetRadio(TRUE); });
    // Neither update handler of 1203 calls Enable(), yet the action must come out enabled, as the
    // application handles the command.
    app.map.OnCommand(1203, [] {});
    // Would change the text if it ran, so the unchanged "cmd 1204" below proves that the hidden
    // action was skipped.
    app.map.OnUpdate(1204, [](CCmdUI* ui) { ui->SetText(QStringLiteral("changed")); });

    idle();
    EXPECT_FALSE(upd->isEnabled());
    EXPECT_TRUE(upd->isChecked());
    EXPECT_EQ(upd->text(), QStringLiteral("上書き保存\tCtrl+S"));
    EXPECT_TRUE(onlyCmd->isEnabled());
    EXPECT_FALSE(none->isEnabled()) << "no handler at all: disabled";
    EXPECT_TRUE(cont->isChecked());
    EXPECT_TRUE(cont->isEnabled());
    EXPECT_EQ(hidden->text(), QStringLiteral("cmd 1204")) << "invisible actions are not updated";

    // Without automatic disabling an action without handlers keeps its state.
    none->setEnabled(true);
    // The pass above disabled the action, so it was enabled by hand first; with this flag off the
    // second pass must leave it so.
    frame.m_bAutoMenuEnable = FALSE;
    idle();
    EXPECT_TRUE(none->isEnabled());
}

// Requests only mark an update as pending, and the event loop runs it later. The counter is
// compared with a starting value, because building the frame may already have caused updates.
TEST_F(CmdRouteTest, IdleUpdateRequestsCoalesceIntoOne) {
    QAction* a = barAction(1220);
    bool enabled = false;
    doc.map.OnUpdate(1220, [&](CCmdUI* ui) { ui->Enable(enabled); });
    // Lets requests left over from SetUp() and barAction() run first, so that they are not counted
    // below.
    QCoreApplication::processEvents();
    const int before = frame.IdleUpdateCount();
    // The event loop waiting again and again is no reason for an update.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(frame.IdleUpdateCount(), before);
    // Many requests, one update.
    a->setEnabled(true);
    for (int i = 0; i < 10; ++i) frame.RequestIdleUpdate();
    tvui::RequestCmdUIUpdate();
    EXPECT_TRUE(frame.IsIdleUpdatePending());
    // Still enabled although the handler would disable it: the eleven requests have changed
    // nothing yet.
    EXPECT_TRUE(a->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.IdleUpdateCount(), before + 1);
    EXPECT_FALSE(a->isEnabled());
    // A command run through the frame asks for the next one.
    doc.map.OnCommand(1221, [] {});
    frame.OnCommand(1221, 0, nullptr);
    EXPECT_TRUE(frame.IsIdleUpdatePending());
    // Set after the request but before the loop runs. The handler reads the value at the time of
    // the update, so the action ends up enabled.
    enabled = true;
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.IdleUpdateCount(), before + 2);
    EXPECT_TRUE(a->isEnabled());
}

TEST_F(CmdRouteTest, ExitClosesTheMainWindowAfterTheQuestion) {
    // A CCmdUI passed along with CN_COMMAND turns the call into a probe: it asks whether the
    // command is handled and runs nothing.
    CCmdUI probe(nullptr, ID_APP_EXIT);
    // The qualified name calls the base class directly and passes over any override in FakeApp.
    EXPECT_TRUE(app.CkExWinApp::OnCmdMsg(ID_APP_EXIT, CN_COMMAND, &probe));
    EXPECT_TRUE(frame.isVisible()) << "a probe runs nothing";
    app.SetMainWnd(&frame);
    app.saveAllAnswer = FALSE;
    // TRUE says that the command was handled, not that the program closed. The refused question
    // stops the exit while the window is still untouched.
    EXPECT_TRUE(app.CkExWinApp::OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr));
    EXPECT_EQ(app.saveAllAsked, 1);
    EXPECT_TRUE(frame.isVisible()) << "a refused question keeps the window";
    app.saveAllAnswer = TRUE;
    EXPECT_TRUE(app.CkExWinApp::OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_FALSE(app.CkExWinApp::OnCmdMsg(ID_APP_EXIT + 1, CN_COMMAND, nullptr));
    // app outlives frame, so it must not keep a pointer to it.
    app.SetMainWnd(nullptr);
}

TEST_F(CmdRouteTest, DrawingWindowsHaveNoShortcutsOfTheirOwn) {
    ASSERT_NE(child->systemMenu(), nullptr);
    // Without these two checks the loop could pass with no action to look at.
    ASSERT_FALSE(child->systemMenu()->actions().isEmpty());
    for (QAction* a : child->systemMenu()->actions()) EXPECT_TRUE(a->shortcuts().isEmpty()) << a->text().toStdString();
}

TEST_F(CmdRouteTest, HiddenFrameIsNotUpdated) {
    QAction* a = barAction(1210);
    frame.hide();
    idle();
    // 1210 has no handler, so an update would have disabled the action. That it is still enabled
    // shows the pass did nothing for a hidden frame.
    EXPECT_TRUE(a->isEnabled());
}

TEST_F(CmdRouteTest, ShownMenuIsUpdated) {
    QMenu* menu = frame.menuBar()->addMenu(QStringLiteral("ファイル"));
    QAction* a = menu->addAction(QStringLiteral("開く"));
    tvui::SetCmdAction(a, 1300);
    QAction* b = menu->addAction(QStringLiteral("閉じる"));
    tvui::SetCmdAction(b, 1301);
    doc.map.OnUpdate(1300, [](CCmdUI* ui) { ui->SetCheck(1); });
    doc.map.OnCommand(1300, [] {});
    // There is no idle() between popup() and the checks, so showing the menu must itself bring its
    // actions up to date. popup() returns at once, unlike exec(), which would wait for the user.
    menu->popup(frame.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    // An open popup takes mouse and keyboard input and would disturb what follows.
    menu->hide();
}

// The update handler is asked again at the moment a command is to run, so the state shown by the
// action does not decide. Both ways in are tried: the action and a direct OnCommand().
TEST_F(CmdRouteTest, DisabledCommandDoesNotRun) {
    QAction* a = barAction(1400);
    bool enabled = true;
    int runs = 0;
    doc.map.OnUpdate(1400, [&](CCmdUI* ui) { ui->Enable(enabled); });
    doc.map.OnCommand(1400, [&] { ++runs; });
    a->trigger();
    EXPECT_EQ(runs, 1);
    // The state changed after the last idle update: a key or a stale button must not run it.
    enabled = false;
    a->trigger();
    // A disabled command still counts as handled and gives TRUE; only runs tells that its handler
    // was not called.
    EXPECT_TRUE(frame.OnCommand(1400, 0, nullptr));
    EXPECT_EQ(runs, 1);
}

TEST_F(CmdRouteTest, ProbeFindsHandlersWithoutRunningThem) {
    int runs = 0;
    // Both ends belong to the range: 57620 is found, while 57632 is one past the last id.
    app.map.OnCommandRange(57616, 57631, [&](UINT) { ++runs; });
    CCmdUI probe;
    EXPECT_TRUE(frame.OnCmdMsg(57620, CN_COMMAND, &probe));
    EXPECT_FALSE(frame.OnCmdMsg(57632, CN_COMMAND, &probe));
    EXPECT_EQ(runs, 0);
}

// The handlers push different values, so the result names the entry that answered. 2001 gives 1
// from the single entry added before the range; 3005 gives 3005, not 0, because there the range
// was added first.
TEST(CmdMap, RangesAndUpdatesDispatchByIdFirstMatchFirst) {
    CKCmdMap map;
    std::vector<UINT> got;
    map.OnCommand(2001, [&] { got.push_back(1); })
        .OnCommandRange(2000, 2010, [&](UINT id) { got.push_back(id); })
        .OnUpdateRange(3001, 3018, [&](CCmdUI* ui) { got.push_back(ui->m_nID); })
        .OnUpdate(3005, [&](CCmdUI*) { got.push_back(0); });
    struct Case {
        UINT id;
        int code;
        bool withUI;
        BOOL handled;
        std::vector<UINT> calls;
    };
    const Case cases[] = {
        {2001, CN_COMMAND, false, TRUE, {1}},       // the single entry was added first
        {2000, CN_COMMAND, false, TRUE, {2000}},    // range edges
        {2010, CN_COMMAND, false, TRUE, {2010}},
        {2011, CN_COMMAND, false, FALSE, {}},
        {1999, CN_COMMAND, false, FALSE, {}},
        {2005, CN_COMMAND, true, TRUE, {}},         // probe
        {3005, CN_UPDATE_COMMAND_UI, true, TRUE, {3005}}, // the range was added first
        {3018, CN_UPDATE_COMMAND_UI, true, TRUE, {3018}},
        {3005, CN_UPDATE_COMMAND_UI, false, FALSE, {}}, // an update needs its CCmdUI
        {3005, CN_COMMAND, false, FALSE, {}},       // no command handler for it
        {2005, BN_CLICKED + 7, false, FALSE, {}},   // other notification codes are not commands
    };
    for (const Case& c : cases) {
        got.clear();
        // A new CCmdUI without an id for each case. The range handler pushes ui->m_nID, so getting
        // 3005 back also shows that Dispatch() fills in the id.
        CCmdUI ui;
        EXPECT_EQ(map.Dispatch(c.id, c.code, c.withUI ? &ui : nullptr), c.handled) << c.id;
        EXPECT_EQ(got, c.calls) << c.id;
    }
}

// The map against a plain scan of its entries in the order added, on random tables of
// singles and overlapping ranges.
TEST(CmdMap, LookUpByIdMatchesAScanInOrder) {
    // The model: one element for each entry, in the order added, with tag as its position. The
    // first element that matches is the answer the map has to give.
    struct Plain {
        UINT first, last;
        bool update;
        int tag;
    };
    std::mt19937 rng(45);
    for (int round = 0; round < 60; ++round) {
        CKCmdMap map;
        std::vector<Plain> plain;
        int got = -1;
        // A span of 40 packs the entries so densely that many overlap; 4000 leaves wide gaps where
        // nothing matches.
        const UINT span = round % 2 ? 40 : 4000;
        const int entries = 1 + int(rng() % 30);
        for (int i = 0; i < entries; ++i) {
            const UINT first = 1000 + UINT(rng() % span);
            // Two entries in three are single ids. The others reach up to span / 4 further, at
            // most 10 ids for a span of 40, and may come out with length zero.
            const UINT last = rng() % 3 ? first : first + UINT(rng() % (span / 4 + 1));
            const bool update = rng() % 2;
            plain.push_back({first, last, update, i});
            if (update) {
                // A range of length zero is added as a single entry, which matches how the model
                // counts singles below.
                if (first == last) map.OnUpdate(first, [&got, i](CCmdUI*) { got = i; });
                else map.OnUpdateRange(first, last, [&got, i](CCmdUI*) { got = i; });
            } else if (first == last) {
                map.OnCommand(first, [&got, i] { got = i; });
            } else {
                map.OnCommandRange(first, last, [&got, i](UINT) { got = i; });
            }
        }
        // Begins below the lowest possible id and ends above the highest: for a span of 40 entries
        // end at 1049 at most, and the ids tried run from 995 to 1054. The wide span goes in steps
        // of 7 to save time.
        for (UINT id = 995; id < 1000 + span + span / 4 + 5; id += (span > 100 ? 7 : 1)) {
            for (bool update : {false, true}) {
                int expected = -1;
                bool single = false;
                // Must not stop at the first match: a single command entry counts for
                // HasSingleCommand() even when an earlier range hides it from Dispatch().
                for (const Plain& e : plain) {
                    if (!e.update && e.first == e.last && e.first == id) single = true;
                    if (expected < 0 && e.update == update && id >= e.first && id <= e.last) expected = e.tag;
                }
                // -1 means that no handler ran, the same value the model uses for no match.
                got = -1;
                CCmdUI ui;
                const BOOL handled = map.Dispatch(id, update ? CN_UPDATE_COMMAND_UI : CN_COMMAND, update ? &ui : nullptr);
                EXPECT_EQ(handled != FALSE, expected >= 0) << round << " " << id;
                EXPECT_EQ(got, expected) << round << " " << id << " " << update;
                if (!update) {
                    EXPECT_EQ(map.HasCommand(id), expected >= 0);
                    EXPECT_EQ(map.HasSingleCommand(id), single);
                }
            }
        }
    }
}

// An entry is covered when one earlier range of the same kind holds all its ids, so a later entry
// there could never answer. Commands and updates are judged apart: 1014 is covered as a command
// but not as an update.
TEST(CmdMap, EntriesThatAnEarlierRangeCoversAreFound) {
    CKCmdMap map;
    EXPECT_FALSE(map.IsCovered(1000, 1899, false));
    map.OnCommand(1014, [] {}).OnCommandRange(1000, 1899, [](UINT) {}).OnUpdateRange(1900, 1959, [](CCmdUI*) {});
    struct Case {
        UINT first, last;
        bool update;
        bool covered;
    } cases[] = {
        {1014, 1014, false, true},  // a single entry added after the range never matches
        {1000, 1899, false, true},  // the same range again
        {999, 1000, false, false},  // sticks out below
        {1899, 1900, false, false}, // sticks out above
        {1014, 1014, true, false},  // another kind
        {1900, 1959, true, true},
        {1950, 1959, true, true},
        {1950, 1960, true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(map.IsCovered(c.first, c.last, c.update), c.covered) << c.first;
#ifndef NDEBUG
    // Debug builds say so when such an entry is added.
    static QStringList warnings;
    // qInstallMessageHandler() takes a plain function pointer, so the lambda can capture nothing
    // and the list is static. It is emptied here because it keeps its contents if the test is
    // repeated in one process.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    map.OnUpdate(1950, [](CCmdUI*) {});
    // 1990 lies outside 1900 to 1959 and must add no warning, which is why exactly one is
    // expected.
    map.OnUpdate(1990, [](CCmdUI*) {});
    // Put back before the checks, as a failed ASSERT returns at once and would leave the test's
    // handler installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("1950")));
#endif
}

// The steps build on each other, since all of them act on the same action; their order matters.
TEST(CmdUI, SettersChangeTheAction) {
    QAction a(QStringLiteral("x"));
    CCmdUI ui(&a, 10);
    // Unchecking a plain item leaves it plain: no empty check box appears.
    ui.SetCheck(0);
    EXPECT_FALSE(a.isCheckable());
    ui.SetRadio(FALSE);
    EXPECT_FALSE(a.isCheckable());
    ui.SetCheck(2);
    EXPECT_TRUE(a.isCheckable());
    EXPECT_TRUE(a.isChecked()) << "indeterminate shows checked";
    ui.SetRadio(FALSE);
    EXPECT_FALSE(a.isChecked());
    EXPECT_FALSE(a.isCheckable()) << "an unchecked item shows no box";
    ui.SetRadio(TRUE);
    EXPECT_TRUE(a.isChecked());
    ui.Enable(FALSE);
    EXPECT_FALSE(a.isEnabled());
    // Records that Enable() was called at all, apart from the value it was given.
    EXPECT_TRUE(ui.m_bEnableChanged);
    EXPECT_FALSE(ui.m_bEnabled);
    // Without an action the state is only recorded.
    CCmdUI bare;
    // With no action behind it, each setter has to cope with the null pointer.
    bare.Enable(FALSE);
    bare.SetCheck(1);
    bare.SetText(QStringLiteral("t"));
    EXPECT_FALSE(bare.m_bEnabled);
}

} // namespace
