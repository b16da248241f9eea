// The main frame's own behaviour: dropped files, the wheel, the keys of edit fields, tool tips
// of outside commands, its pane and navigation commands, help and closing.

#include "appshell_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "ui/files/file_dialog.h"
#include "ui/frame/placement.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_customize.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include "ui/frame/ex_bars.h"

#include <algorithm>
#include <cmath>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using tvtest::AppShellTest;
using tvtest::spinEvents;
using tvtest::RecordingView;
using tvtest::TestApp;

// Drives the main frame of a started application, partly by calling its handlers directly and
// partly with real Qt events, and checks the outcome in the recording view, the settings, the
// statics or the recorded boxes. Each test gets a fresh application with one drawing, whose view
// notes the zooms and scrolls it is told to do. A test may close the frame or start another
// application itself, as long as m_app and m_frame end up naming the current pair, because
// TearDown closes and exits through them. Work that goes through the event queue needs spinEvents
// before it is checked.
class FrameTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        m_app = std::make_unique<TestApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->ckGetMainFrame();
        m_frame->resize(800, 600);
        spinEvents();
    }
    void TearDown() override {
        // A test may have closed the frame already, so it is closed here only if it is still
        // alive.
        if (m_frame && !m_frame->IsDestroyed()) m_frame->close();
        m_app->ExitInstance();
        m_app.reset();
        AppShellTest::TearDown();
    }
    RecordingView* view() const {
        // Needs an open drawing, since the active child is used without a check. The result is
        // null when the view is not a RecordingView.
        return dynamic_cast<RecordingView*>(m_frame->MDIGetActive()->GetActiveViewWidget());
    }
    std::unique_ptr<TestApp> m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrameTest, DroppedDrawingFilesOutsideTheViewsAreOpened) {
    // A point five pixels inside the lower right corner of the frame, in screen coordinates, where
    // no view lies.
    const QPoint outside = m_frame->mapToGlobal(QPoint(m_frame->width() - 5, m_frame->height() - 5));
    RecordingView* v = view();
    ASSERT_NE(v, nullptr);
    const QPoint onView = v->mapToGlobal(v->rect().center());
    // The extension is compared without regard to case and the order of the files is kept. The
    // bare ".tvg" has no name in front of the extension and is passed over. A drop on a view is
    // not the frame's business, so it opens nothing.
    struct Case {
        QStringList files;
        QPoint where;
        std::vector<QString> opened;
    } cases[] = {
        {{"/d/A.TVG", "/d/b.txt", "/d/c.dxf", ".tvg", "/d/e.P21"}, outside, {"/d/A.TVG", "/d/c.dxf", "/d/e.P21"}},
        {{"/d/A.TVG"}, onView, {}},
        {{"/d/readme.txt"}, outside, {}},
    };
    for (const Case& c : cases) {
        m_app->opened.clear();
        m_frame->OnDropFiles(c.files, c.where);
        EXPECT_EQ(m_app->opened, c.opened) << c.files.join(',').toStdString();
    }
}

TEST_F(FrameTest, WheelZoomsOrScrollsByTheSettingAndKeys) {
    RecordingView* v = view();
    ASSERT_NE(v, nullptr);
    CZlBase* base = v->GetDocument()->thisDbBase();
    const double ratio = base->m_env.m_dPanZoom;
    // A zoom uses the ratio to the power of the notches (distance / 120) while it runs.
    struct Case {
        // Settings 0 and 1 zoom in opposite directions and 2 scrolls. Shift swaps zooming and
        // vertical scrolling, Control scrolls sideways, and with both held the scroll is vertical.
        // Alt or a held left button turns the wheel off.
        int setting;
        UINT flags;
        BOOL alt;
        int distance;
        char kind; // 0: nothing
        UINT code;
        double notches; // 0: no zoom
    } cases[] = {
        {0, 0, FALSE, 120, 'i', 0, 1.0},
        {0, 0, FALSE, -120, 'o', 0, 1.0},
        {1, 0, FALSE, 120, 'o', 0, 1.0},
        {2, 0, FALSE, 120, 'v', SB_LINEUP, 0},
        {2, 0, FALSE, -120, 'v', SB_LINEDOWN, 0},
        {0, MK_SHIFT, FALSE, 120, 'v', SB_LINEUP, 0},
        {2, MK_SHIFT, FALSE, 120, 'i', 0, 1.0},
        {0, MK_CONTROL, FALSE, 120, 'h', SB_LINERIGHT, 0},
        {2, MK_CONTROL, FALSE, -120, 'h', SB_LINELEFT, 0},
        {0, MK_SHIFT | MK_CONTROL, FALSE, -120, 'v', SB_LINEDOWN, 0},
        {0, 0, TRUE, 120, 0, 0, 0},
        {0, MK_LBUTTON, FALSE, 120, 0, 0, 0},
        {0, 0, FALSE, 240, 'i', 0, 2.0},
        {1, 0, FALSE, 360, 'o', 0, 3.0},
        // Fractions of a notch (touchpads) zoom a fraction of a step, the same way.
        {0, 0, FALSE, 60, 'i', 0, 0.5},
        {0, 0, FALSE, 15, 'i', 0, 0.125},
        {0, 0, FALSE, -15, 'o', 0, 0.125},
        {1, 0, FALSE, 30, 'o', 0, 0.25},
    };
    for (const Case& c : cases) {
        m_app->ckSetWheelExec(c.setting);
        v->calls.clear();
        // Clears the zoom point left by the round before, so the mark checked below can come only
        // from this wheel event.
        v->ckSetZoomPoint(CPoint(0, 0), 0);
        const QPoint at(123, 45);
        // The frame reports the wheel as handled in every row, even in those where nothing is
        // zoomed or scrolled.
        EXPECT_TRUE(m_frame->OnMouseWheel(c.flags, c.distance, at, c.alt));
        const std::string label = std::to_string(c.setting) + "/" + std::to_string(c.flags) + "/" +
                                  std::to_string(c.alt) + "/" + std::to_string(c.distance);
        if (!c.kind) {
            EXPECT_TRUE(v->calls.empty()) << label;
            continue;
        }
        ASSERT_EQ(v->calls.size(), 1u) << label;
        EXPECT_EQ(v->calls[0].kind, c.kind) << label;
        EXPECT_EQ(v->calls[0].code, c.code) << label;
        if (c.notches > 0) {
            // The distance sets the power: 240 is two notches and gives the ratio squared, 60 is
            // half a notch and gives its square root. The sign never enters the power; in or out
            // is told by the kind of call, which is why the ratio stays above 1 for both.
            EXPECT_DOUBLE_EQ(v->calls[0].ratio, std::pow(ratio, c.notches)) << label;
            EXPECT_GT(v->calls[0].ratio, 1.0) << label << ": a zoom in the wheel's direction";
            EXPECT_EQ(v->calls[0].zoomPointUsed, 1) << label;
            EXPECT_EQ(v->ckGetZoomPoint().x, 123) << label;
        }
        // The changed ratio is lent to the drawing's environment only for the length of one zoom.
        // If it stayed there, the next notch would start from the wrong ratio.
        EXPECT_DOUBLE_EQ(base->m_env.m_dPanZoom, ratio) << label << ": the ratio is restored";
    }
}

TEST_F(FrameTest, RealWheelEventsReachTheFrame) {
    RecordingView* v = view();
    m_app->ckSetWheelExec(0);
    v->calls.clear();
    QWheelEvent e(QPointF(10, 10), QPointF(v->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Sent to the view, not the frame, to show that the event finds its way up. The call returns
    // after delivery, so no spinning is needed before the check.
    QCoreApplication::sendEvent(v, &e);
    ASSERT_EQ(v->calls.size(), 1u);
    EXPECT_EQ(v->calls[0].kind, 'h');
}

TEST_F(FrameTest, EditFieldsTakeAcceleratorKeys) {
    auto* bar = new QToolBar(m_frame);
    auto* edit = new QLineEdit(bar);
    bar->addWidget(edit);
    m_frame->addToolBar(bar);
    m_frame->show();
    m_frame->activateWindow();
    // The key clicks below depend on the field having the focus, hence the shown and activated
    // window.
    edit->setFocus();
    spinEvents();
    struct Case {
        const char* text;
        bool select;
        int key;
        bool takes;
    } cases[] = {
        {"12", false, Qt::Key_Left, true},   // caret only: the field moves it
        {"", false, Qt::Key_Left, false},    // empty: the accelerators
        {"12", true, Qt::Key_Right, false},  // a selection: the accelerators
        {"12", false, Qt::Key_Delete, true}, // nothing selected in the drawing
        {"12", false, Qt::Key_S, true},      // any other key, Ctrl+S included
        {"12", false, Qt::Key_Escape, false},
        {"12", false, Qt::Key_Up, false},
    };
    for (const Case& c : cases) {
        edit->setText(QString::fromLatin1(c.text));
        if (c.select) edit->selectAll();
        EXPECT_EQ(m_frame->ckEditTakesKey(edit, c.key, Qt::NoModifier) != FALSE, c.takes) << c.text << " " << c.key;
    }
    // An accelerator key typed in the field reaches the field (Ctrl+Z is undo in the table).
    edit->setText(QStringLiteral("abc"));
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 2);
    // Ctrl+S is an accelerator (save): typed in the field it stays there, typed in the view
    // it runs the command (the document saves: an untitled drawing asks for a name).
    int saveDialogs = 0;
    // The answer counts the save dialogs and cancels them, so no file is written. It holds a
    // reference to the local counter and therefore has to be taken out again before the test ends.
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog&) {
        ++saveDialogs;
        return IDCANCEL;
    });
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    spinEvents();
    EXPECT_EQ(saveDialogs, 0);
    // Save needs something in the drawing.
    CZlBase* db = view()->GetDocument()->ckGetDBase();
    // The line is added between the begin and the end of a command, the bracket the database puts
    // around a change.
    db->ckOnCmdBegin(1, 0, nullptr);
    db->thisEntGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 0}), 1, 0, nullptr);
    db->ckOnCmdEnd(1, nullptr);
    view()->setFocus();
    spinEvents();
    QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier);
    spinEvents();
    EXPECT_EQ(saveDialogs, 1);
    CKFileDialog::ckSetTestAnswer({});
    // Outside edit fields nothing is claimed.
    EXPECT_FALSE(m_frame->ckEditTakesKey(m_frame, Qt::Key_S, Qt::ControlModifier));
}

TEST_F(FrameTest, OutsideCommandTipsComeFromTheirSettings) {
    // The tip's id is 2900 plus the number of the outside command: 3 answers to 2903, 4 to 2904.
    m_app->ckGetOutsideCmd()->SetCmdName(3, QStringLiteral("電卓"));
    EXPECT_EQ(m_frame->OnToolTipText(2903), QStringLiteral("電卓"));
    EXPECT_LE(m_frame->OnToolTipText(2903).size(), 80);
    m_app->ckGetOutsideCmd()->SetCmdName(4, QString(100, QLatin1Char('x')));
    // A name of 100 characters is cut to the 80 that a tip may hold.
    EXPECT_EQ(m_frame->OnToolTipText(2904).size(), 80);
}

// The start-up keeps the guide switches of the settings and always starts with the
// navigation off.
TEST_F(FrameTest, StartUpReadsTheGuideSwitchesAndLeavesTheNavigationOff) {
    int* guides[] = {&_CKMVar::sm_bSnapEqXY, &_CKMVar::sm_bSnapHV, &_CKMVar::sm_bSnapAng};
    const char16_t* keys[] = {u"SnapEqXY", u"SnapHV", u"SnapAng"};
    int saved[3];
    for (int k = 0; k < 3; ++k) saved[k] = *guides[k];
    const int savedNavi = _CKMVar::sm_bNavi;
    for (int k = 0; k < 3; ++k) {
        {
            CkProfileCustomize c;
            c.WriteInt(u"NaviOption", u"NaviValid", 1);
            // One switch is off in each round and the other two are on, so two keys mixed up with
            // each other would be noticed. Round 0 stores 0, 1, 1.
            for (int j = 0; j < 3; ++j) c.WriteInt(u"NaviOption", keys[j], j == k ? 0 : 1);
        }
        // The statics get the opposite of the file. The check then fails if the new start skips a
        // key, and also if the ending application writes its statics over the file.
        for (int j = 0; j < 3; ++j) *guides[j] = j == k ? 1 : 0;
        _CKMVar::sm_bNavi = 1;
        m_frame->close();
        m_app->ExitInstance();
        m_app = std::make_unique<TestApp>();
        ASSERT_TRUE(m_app->InitInstance());
        // The old pointer belongs to the application that has just been replaced; TearDown needs
        // the frame of the new one.
        m_frame = m_app->ckGetMainFrame();
        spinEvents();
        EXPECT_EQ(_CKMVar::sm_bNavi, 0) << k;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(*guides[j], j == k ? 0 : 1) << k << j;
    }
    for (int k = 0; k < 3; ++k) *guides[k] = saved[k];
    _CKMVar::sm_bNavi = savedNavi;
}

TEST_F(FrameTest, NavigationAndPaneCommands) {
    const int saved = _CKMVar::sm_bNavi;
    _CKMVar::sm_bNavi = 0;
    m_frame->OnCommand(ID_NABI_SW, 0, nullptr);
    EXPECT_EQ(_CKMVar::sm_bNavi, 1);
    // The switch command stores the new state at once. The default of -1 keeps a missing entry
    // from passing as a value.
    EXPECT_EQ(CkProfileCustomize().ReadInt(u"NaviOption", u"NaviValid", -1), 1u);
    m_frame->OnCommand(ID_NABI_OFF, 0, nullptr);
    EXPECT_EQ(_CKMVar::sm_bNavi, 0);
    m_frame->OnCommand(ID_NABI_ON, 0, nullptr);
    EXPECT_EQ(_CKMVar::sm_bNavi, 1);
    // The guide switches are written as they stand, not as the file held them.
    int* guides[] = {&_CKMVar::sm_bSnapEqXY, &_CKMVar::sm_bSnapHV, &_CKMVar::sm_bSnapAng};
    const char16_t* keys[] = {u"SnapEqXY", u"SnapHV", u"SnapAng"};
    int savedGuides[3];
    for (int k = 0; k < 3; ++k) savedGuides[k] = *guides[k];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) *guides[j] = j == k ? 0 : 1;
        m_frame->OnCommand(ID_NABI_SW, 0, nullptr);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(CkProfileCustomize().ReadInt(u"NaviOption", keys[j], -1), j == k ? 0u : 1u) << k << j;
    }
    for (int k = 0; k < 3; ++k) *guides[k] = savedGuides[k];
    _CKMVar::sm_bNavi = saved;

    // A pane toggled twice is back as it was.
    auto* bar = new QToolBar(m_frame);
    // A plain tool bar with the control id 6 plays the pane that the command shows and hides.
    tvui::SetDlgCtrlID(bar, 6);
    m_frame->addToolBar(bar);
    m_frame->show();
    spinEvents();
    const BOOL shown = CkExMDIFrameWnd::IsPaneVisible(m_frame, 6);
    m_frame->OnCommand(ID_VIEW_CMDBAR, 0, nullptr);
    EXPECT_NE(CkExMDIFrameWnd::IsPaneVisible(m_frame, 6), shown);
    m_frame->OnCommand(ID_VIEW_CMDBAR, 0, nullptr);
    EXPECT_EQ(CkExMDIFrameWnd::IsPaneVisible(m_frame, 6), shown);

    // 2091 notes the active drawing.
    CMainFrame::s_pLastDoc = nullptr;
    m_frame->OnCommand(ID_FILTER_REFRESH, 0, nullptr);
    EXPECT_EQ(CMainFrame::s_pLastDoc, m_frame->ckGetActiveDocument());
    // The note goes with the drawing: a closed drawing leaves nothing behind.
    CZilDoc* noted = CMainFrame::s_pLastDoc;
    ASSERT_NE(noted, nullptr);
    noted->SetModifiedFlag(FALSE);
    noted->OnCloseDocument();
    // Carries out the deletions that Qt has put off, so the note is looked at once the drawing is
    // gone. The local pointer must not be followed after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spinEvents();
    EXPECT_EQ(m_app->ckGetDocCn(), 0);
    EXPECT_EQ(CMainFrame::s_pLastDoc, nullptr);
    CMainFrame::s_pLastDoc = nullptr;
}

TEST_F(FrameTest, CustomisingDisablesEveryUpdateButHelp) {
    tvui::SetCustomizeMode(TRUE);
    struct Case {
        UINT id;
        BOOL enabled;
    } cases[] = {{2022, FALSE}, {57600, FALSE}, {2030, FALSE}, {57670, TRUE}};
    for (const Case& c : cases) {
        CCmdUI ui(nullptr, c.id);
        // Enabled first, so a FALSE afterwards can only have been set by the frame. Help, 57670,
        // keeps what it was given.
        ui.Enable(TRUE);
        m_frame->OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &ui);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
    }
    // Closing is refused while customising.
    m_frame->close();
    spinEvents();
    EXPECT_FALSE(m_frame->IsDestroyed());
    // The mode is global and refuses closing, so it must be off before TearDown closes the frame.
    tvui::SetCustomizeMode(FALSE);
}

TEST_F(FrameTest, DynamicDragSwitchIsWritten) {
    const int before = m_app->ckGetEnDynamicDrag();
    m_frame->OnCommand(ID_ENABLE_DYNAMICDRAG, 0, nullptr);
    EXPECT_EQ(m_app->ckGetEnDynamicDrag(), before ? 0 : 1);
    EXPECT_EQ(CkProfileCustomize().ReadEnDynamicDrag(), before ? 0 : 1);
    struct CheckUI : CCmdUI {
        // Remains -1 if the frame never sets the check mark, which then matches neither expected
        // value.
        int check = -1;
        void SetCheck(int c) override { check = c; }
    } ui;
    ui.m_nID = 2026;
    m_frame->OnCmdMsg(ID_ENABLE_DYNAMICDRAG, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_EQ(ui.check, before ? 0 : 1);
}

TEST_F(FrameTest, HelpWithoutPagesShows61703) {
    m_frame->OnCommand(ID_HELP, 0, nullptr);
    ASSERT_FALSE(m_boxes.requests().empty());
    EXPECT_EQ(m_boxes.requests().back().messageId, 61703u);
    EXPECT_FALSE(m_boxes.requests().back().text.trimmed().isEmpty());
}

TEST_F(FrameTest, FirstStartCentresTheWindowOnTheScreen) {
    // No stored placement: three quarters of the screen, its outer frame centred (the title bar
    // on the screen), not the client area at the screen's corner.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Three quarters of the screen leave an eighth on each side: a screen of 1600 by 1200 puts the
    // corner at 200, 150. The resize in SetUp changes the size but not this corner, so only the
    // position is compared.
    EXPECT_EQ(m_frame->pos(), QPoint(avail.left() + avail.width() / 8, avail.top() + avail.height() / 8));
    EXPECT_TRUE(avail.contains(m_frame->frameGeometry().topLeft()));
}

TEST_F(FrameTest, ClosingStoresThePlacement) {
    // A maximised window is stored as maximised, but a minimised one as normal, so that the next
    // start does not come up minimised.
    struct Case {
        Qt::WindowState state;
        UINT flags;
        UINT show;
    } cases[] = {{Qt::WindowMaximized, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED},
                 {Qt::WindowMinimized, 0, SW_SHOWNORMAL}};
    for (const Case& c : cases) {
        const WINDOWPLACEMENT wp = [&] {
            m_frame->setWindowState(c.state);
            spinEvents();
            return tvui::PlacementToStore(m_frame);
        }();
        EXPECT_EQ(wp.flags, c.flags);
        EXPECT_EQ(wp.showCmd, c.show);
    }
    m_frame->setWindowState(Qt::WindowNoState);
    m_frame->close();
    spinEvents();
    WINDOWPLACEMENT stored;
    EXPECT_TRUE(tvui::ReadProfilePlacement(u"WindowPos", stored));
    // A malformed placement is not used by the next start.
    CkAppProfile::current()->WriteProfileString(u"Settings", u"WindowPos", u"1,1,0,0,0,0,10,10,x,20");
    // The ninth field is a letter, and one bad field is enough to refuse the whole placement.
    EXPECT_FALSE(tvui::ReadProfilePlacement(u"WindowPos", stored));
}

} // namespace
