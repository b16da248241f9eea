// Start-up and shut-down of the application: the window it shows, the failures that end it,
// the printer it hands the database, the hand-over from a later start, and what exit writes.

#include "appshell_support.h"

#include "cmd/app/printer_query.h"
#include "db/draw/kdc.h"
#include "db/core/env.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "platform/registry.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/files/prn_opt_dialog.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_layer.h"
#include "ui/settings/stack_txt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSize>
#include <QTest>
#include <QThread>
#include <QAbstractButton>

#include <atomic>
#include <thread>

namespace {

using tvtest::AppShellTest;
using tvtest::spinEvents;
using tvtest::TestApp;

// Runs whole application lives, from InitInstance to ExitInstance, and checks what a start takes
// in and what an exit leaves behind. Tests prepare their state first (profile values, registry
// keys, box answers or the static switches), then start a TestApp and look at its frame, its
// documents, the recorded boxes or the files. Settings, the _CKMVar statics and the selected
// printer outlive a TestApp, so some tests run several starts in turn and put the statics back
// afterwards. The hand-over tests need a second party: a client sending to the running
// application, or a serving thread that the new start finds.
bool askedMessage(const tvtest::MessageBoxRecorder& boxes, UINT id) {
    // The whole record is searched, not just the last entry, so other boxes shown before or after
    // the expected one do not matter.
    for (const auto& r : boxes.requests())
        if (r.messageId == id) return true;
    return false;
}

// Creates the key before handing it out, so a test can plant a value under the style path ahead of
// InitInstance.
plat::RegKey generalKey() {
    plat::RegKey key;
    key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath());
    return key;
}

TEST_F(AppShellTest, StartShowsTheMainWindowWithOneDrawing) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.ckGetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->MDIClient()->subWindowList().size(), 1);
    EXPECT_EQ(app.ckGetDocTemplate()->GetDocuments().size(), 1u);
    EXPECT_NE(frame->ckGetActiveDocument(), nullptr);
    ASSERT_NE(frame->menuBar(), nullptr);
    EXPECT_FALSE(frame->menuBar()->actions().isEmpty());
    EXPECT_TRUE(m_boxes.requests().empty());
    // Without the modeller the drawing menu is 305.
    EXPECT_EQ(app.ckGetDocTemplate()->GetResourceId(), 305u);
    // The quick buttons come from the built-in table.
    ASSERT_NE(app.ckGetQBtnInfo(7), nullptr);
    EXPECT_EQ(QString::fromUtf16(app.ckGetQBtnInfo(7)->label), QStringLiteral("参"));
    EXPECT_EQ(app.ckGetQBtnInfo(0)->commandId, 3006);
    // The built-in table has the indexes 0 to 7; one past the end answers null instead of reading
    // beyond it.
    EXPECT_EQ(app.ckGetQBtnInfo(8), nullptr);
    spinEvents(100);
    frame->resize(900, 640);
    spinEvents(100);
    frame->grab().save(tvtest::artifactPath(QStringLiteral("appshell_start.png")));

    frame->close();
    spinEvents();
    // Checked after the frame has closed but before ExitInstance, so the version and the window
    // position must already be stored by then.
    EXPECT_EQ(CkAppProfile::current()->GetProfileInt(u"Settings", u"Version", 0), 970301u);
    EXPECT_FALSE(CkAppProfile::current()->GetProfileString(u"Settings", u"WindowPos").isEmpty());
    EXPECT_TRUE(app.ckGetDocTemplate()->GetDocuments().empty());
    app.ExitInstance();
}

TEST_F(AppShellTest, StartTakesTheSettingsIntoTheDatabaseSwitches) {
    {
        // The values go through the profile writer, which is gone again at the end of this block,
        // before the application starts. OptEx gets 0, 1, 0 and the folders leave the middle one
        // empty, so a mix-up of neighbouring values would show.
        CkProfileCustomize c;
        c.WriteDragDisp(1);
        c.WriteModeSelRestore(1);
        c.WriteSysAutoPmodeOptEx(0, 1, 0);
        c.WriteSysPmodeReg(0, 4);
        c.WriteSysAutoPmodeOpt(0, 1);
        c.WriteSysPopMenuActiveAng(30.0);
        c.WriteSysAutoPmodeOldDual(0, 0);
        c.WriteSysBlockSelMode(1);
        c.WriteMSelDpMode(2);
        c.WriteRPicFolder(0x5, QStringLiteral("D:\\Lib0"), QString(), QStringLiteral("..\\Lib2"), 1);
    }
    // Apart from the drag switch, each static set here starts with a value other than the one
    // expected below, so a check can pass only if the start really read the setting. The angle,
    // for example, goes from 45 to the stored 30.
    _CKMVar::sm_bAutoDual = 1;
    _CKMVar::sm_bBlockSelMode = 0;
    _CKMVar::sm_bDragDraw = 0;
    _CKMVar::sm_nMode_SelRestore = 0;
    _CKMVar::sm_uAutoOpt = 0;
    _CKMVar::sm_dAngleOctalJudge = 45.0;
    _CKMVar::sm_nMSelDpMode = 0;
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // Read at start-up, then cleared by the first drawing's default command like every new one.
    EXPECT_EQ(kIsDragDraw(), 0);
    EXPECT_DOUBLE_EQ(_CKMVar::sm_dAngleOctalJudge, 30.0);
    EXPECT_EQ(_CKMVar::sm_nMode_SelRestore, 1);
    EXPECT_EQ(_CKMVar::sm_bAutoDual, 0);
    EXPECT_EQ(_CKMVar::sm_bAutoExCross, 0);
    EXPECT_EQ(_CKMVar::sm_bAutoExExist, 1);
    EXPECT_EQ(_CKMVar::sm_bAutoExMiddle, 0);
    EXPECT_EQ(_CKMVar::sm_bPmodeRegSw, 0);
    EXPECT_EQ(_CKMVar::sm_iPmodeRegSize, 4);
    EXPECT_EQ(_CKMVar::sm_bAutoOptFree, 0);
    // Only bit 4 is compared; the other bits of the option word are left out of the check.
    EXPECT_EQ(_CKMVar::sm_uAutoOpt & 4u, 4u);
    EXPECT_EQ(_CKMVar::sm_bBlockSelMode, 1);
    EXPECT_EQ(_CKMVar::sm_nMSelDpMode, 2) << "the candidate window's display mode";
    // The reference search folders (the writer keeps bits 8-11 set).
    EXPECT_EQ(_CKMVar::sm_uRPicSrchFlags, 0xF05u);
    EXPECT_EQ(_CKMVar::sm_pathSrchRef0, QStringLiteral("D:\\Lib0"));
    EXPECT_TRUE(_CKMVar::sm_pathSrchRef1.isEmpty());
    EXPECT_EQ(_CKMVar::sm_pathSrchRef2, QStringLiteral("..\\Lib2"));
    EXPECT_EQ(_CKMVar::sm_bEmbedRef, 1);
    app.ckGetMainFrame()->close();
    app.ExitInstance();
    // The statics live as long as the test process. Without these lines the values read by this
    // start would carry over into the tests that run after it.
    _CKMVar::sm_bDragDraw = 0;
    _CKMVar::sm_nMode_SelRestore = 0;
    _CKMVar::sm_dAngleOctalJudge = 45.0;
    _CKMVar::sm_bAutoExCross = _CKMVar::sm_bAutoExExist = _CKMVar::sm_bAutoExMiddle = 1;
    _CKMVar::sm_bAutoOptFree = 1;
    _CKMVar::sm_bBlockSelMode = 0;
    _CKMVar::sm_nMSelDpMode = 0;
    _CKMVar::sm_uRPicSrchFlags = 0xF07;
    _CKMVar::sm_pathSrchRef0.clear();
    _CKMVar::sm_pathSrchRef2.clear();
    _CKMVar::sm_bEmbedRef = 0;
}

// The selection-filter hold of the options comes into force at start-up (absent: held), and the
// markup switch of the layer-colour setting file reaches the first drawing.
TEST_F(AppShellTest, StartAppliesTheFilterHoldAndTheMarkupSwitch) {
    struct Case {
        int hold; // -1: not written
        int markup;
        int expectHold;
    };
    // The row with -1 has to stay first, since it relies on no hold value having been written yet.
    // The last row stores 7 and expects exactly 1: a non-zero value is brought down to 1, not
    // passed on as it stands.
    const Case cases[] = {{-1, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 0}, {7, 1, 1}};
    const int savedHold = _CTvFilter::ckIsSelFilterSysHold();
    for (const Case& c : cases) {
        ziluiResetForTests();
        CkProfileCustomize custom;
        if (c.hold >= 0) custom.WriteSelFiltSysHold(c.hold); // the first case runs before any write
        // The markup switch travels through the file: it is set in this local environment, written
        // with the layer settings, and must turn up in the environment of the first drawing's
        // database.
        CZlEnv env;
        env.m_byMarkupSw = BYTE(c.markup);
        CkProfileLayerValue layers;
        ASSERT_EQ(layers.WriteLockLayer(&env, Zilui_GetLayerFile()), 1);
        _CTvFilter::ckSetSelFilterSysHold(c.expectHold ? 0 : 1); // the opposite of what must come
        TestApp app;
        ASSERT_TRUE(app.InitInstance()) << c.hold;
        EXPECT_EQ(_CTvFilter::ckIsSelFilterSysHold(), c.expectHold) << c.hold;
        const auto docs = app.ckGetDocTemplate()->GetDocuments();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0]->ckGetDBase()->ckGetCZlEnv()->m_byMarkupSw, c.markup) << c.hold;
        app.ckGetMainFrame()->close();
        spinEvents();
        app.ExitInstance();
    }
    _CTvFilter::ckSetSelFilterSysHold(savedHold);
}

TEST_F(AppShellTest, SolidModellerPicksTheMenuWith3D) {
    plat::RegKey key;
    ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, QStringLiteral("Software\\VorneFieldServices\\Prism Works")));
    // The INSTALL value is what makes the modeller count as present. It has to be there before
    // InitInstance, because the start picks the menu: 301 with it, 305 without.
    key.setString(QStringLiteral("INSTALL"), QStringLiteral("/opt/modeller/"));
    EXPECT_EQ(CZilApp::ckGetSNPath(), QStringLiteral("/opt/modeller/"));
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ckGetDocTemplate()->GetResourceId(), 301u);
    EXPECT_EQ(app.ckIs3DExportAvailable(), 1);
    app.ckGetMainFrame()->close();
    app.ExitInstance();
}

TEST_F(AppShellTest, StoredWindowPosIsUsedOnlyWhenWhole) {
    // The last four numbers are left, top, right and bottom: 10,20,610,420 gives 600 by 400. The
    // second text has a letter in the last place and the third has only nine fields, so both must
    // be dropped as a whole, not used in part.
    struct Case {
        const char16_t* stored;
        bool used;
    } cases[] = {{u"0,1,-1,-1,-1,-1,10,20,610,420", true},
                 {u"0,1,-1,-1,-1,-1,10,20,610,x", false},
                 {u"0,1,-1,-1,-1,-1,10,20,610", false}};
    for (const Case& c : cases) {
        // Written anew in each round, because closing the frame stores its own placement under the
        // same name.
        CkAppProfile::current()->WriteProfileString(u"Settings", u"WindowPos", c.stored);
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        const QRect g = app.ckGetMainFrame()->geometry();
        EXPECT_EQ(g.size() == QSize(600, 400), c.used) << QString::fromUtf16(c.stored).toStdString();
        app.ckGetMainFrame()->close();
        app.ExitInstance();
    }
}

TEST_F(AppShellTest, MissingHelpPathEndsTheStart) {
    // A value of the wrong kind counts as missing and is not replaced by the start-up.
    generalKey().setDword(QStringLiteral("HelpPath"), 1);
    TestApp app;
    EXPECT_FALSE(app.InitInstance());
    // Exactly one box: the start stops at this failure and does not go on to ask about anything
    // else.
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].text, QStringLiteral("正しくインストールされていません"));
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    // GetMainWnd being null does not rule out a frame left on the screen, so the top-level widgets
    // are searched for a visible one too.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<CMainFrame*>(w) && w->isVisible());
    // InitInstance returns FALSE both for a failure and for a hand-over to a running instance.
    // Only ckIsHandedOver tells the two apart.
    EXPECT_FALSE(app.ckIsHandedOver());
    app.ExitInstance();
}

// The box asks whether to give up: Yes ends the start without a main window, No carries on without
// the table.
TEST_F(AppShellTest, MissingIdTableAsks3071) {
    struct Case {
        int answer;
        bool starts;
    } cases[] = {{IDYES, false}, {IDNO, true}};
    for (const Case& c : cases) {
        m_boxes.setAnswer(c.answer);
        TestApp app;
        app.idTableFails = true;
        EXPECT_EQ(app.InitInstance() != FALSE, c.starts) << c.answer;
        EXPECT_TRUE(askedMessage(m_boxes, 3071));
        EXPECT_EQ(app.GetMainWnd() != nullptr, c.starts);
        app.ExitInstance();
    }
}

TEST_F(AppShellTest, MissingStrokeFontAsks3070) {
    // "PLUS" set: the start-up does not copy the font into the new style folder.
    generalKey().setDword(QStringLiteral("PLUS"), 1);
    TestApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(askedMessage(m_boxes, 3070));
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    app.ExitInstance();
}

TEST_F(AppShellTest, DatabaseAsksThePrinterThroughTheInstalledQuery) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // The source is replaced after the start, so the size asked for below has to come through the
    // query the application installed. A4 is 210 by 297 mm, and the tolerance of 0.2 leaves room
    // for rounding.
    const auto previous = tvprint::setPrinterSource([] {
        return std::optional<tvprint::PrinterFacts>(tvprint::PrinterFacts{
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5)), 600, 600});
    });
    tagDVT2D size{};
    ASSERT_EQ(_kGetPrintPaperSize(size, nullptr), 1);
    EXPECT_NEAR(size.x, 210.0, 0.2);
    EXPECT_NEAR(size.y, 297.0, 0.2);
    // An empty optional stands for having no printer; the database then gets 0 as the result
    // instead of a size.
    tvprint::setPrinterSource([] { return std::optional<tvprint::PrinterFacts>(); });
    EXPECT_EQ(_kGetPrintPaperSize(size, nullptr), 0);
    tvprint::setPrinterSource(previous);
    app.ckGetMainFrame()->close();
    app.ExitInstance();
}

TEST_F(AppShellTest, UnknownStoredPrinterIsForgotten) {
    CkAppProfile::current()->WriteProfileString(u"PrinterDefault", u"PrinterName", u"no such printer here");
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // The default handed in is "x", so an empty answer means the entry is still there with its
    // name blanked, while a missing entry would give "x".
    EXPECT_TRUE(CkAppProfile::current()->GetProfileString(u"PrinterDefault", u"PrinterName", u"x").isEmpty());
    app.ckGetMainFrame()->close();
    app.ExitInstance();
}

// The printer registered as the default in the output settings is the printer of the next start.
TEST_F(AppShellTest, TheRegisteredDefaultPrinterIsSelectedOnTheNextStart) {
    const tvprint::PrinterLookup previous =
        tvprint::setPrinterLookup([](const QString& name) { return name == QStringLiteral("Plotter A0"); });
    {
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(tvprint::selectedPrinterName().isEmpty());
        const plat::MessageBoxHandler boxes =
            plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return int(IDYES); });
        // DoModal ends up in this handler, which presses the register button and then answers with
        // cancel. The registration must therefore be done by the button itself and survive the
        // dialog being cancelled.
        const plat::ModalDialogHandler dialogs = plat::setModalDialogHandler([](const plat::ModalDialogRequest& r) {
            if (auto* d = dynamic_cast<CDlgSetPrnOpt*>(r.dialog))
                QTest::mouseClick(qobject_cast<QAbstractButton*>(d->GetDlgItem(CDlgSetPrnOpt::IDC_REGISTER)),
                                  Qt::LeftButton);
            return int(IDCANCEL);
        });
        CDlgSetPrnOpt dlg(app.ckGetMainFrame());
        dlg.m_bHasPrinter = 1;
        dlg.m_strPrinter = QStringLiteral("Plotter A0");
        dlg.m_nPaperCode = 119;
        dlg.m_nOrient = 2;
        dlg.DoModal();
        plat::setModalDialogHandler(dialogs);
        plat::setMessageBoxHandler(boxes);
        app.ckGetMainFrame()->close();
        app.ExitInstance();
    }
    // Clears the selection left in memory between the two lives. Printer, paper 119 and
    // orientation 2 can then reach the second start only through the stored settings.
    tvprint::selectDefaultPrinter();
    tvprint::setSelectedPaper(0, 0);
    {
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(tvprint::selectedPrinterName(), QStringLiteral("Plotter A0"));
        EXPECT_EQ(tvprint::selectedPaperSize(), 119);
        EXPECT_EQ(tvprint::selectedOrientation(), 2);
        app.ckGetMainFrame()->close();
        app.ExitInstance();
    }
    tvprint::setPrinterLookup(previous);
    tvprint::selectDefaultPrinter();
    tvprint::setSelectedPaper(0, 0);
}

// A later start hands its command over to the running one.
CZilInstanceLink::Reply sendAndSettle(const QString& command) {
    const CZilInstanceLink::Reply reply = tvtest::sendServed(command);
    // Lets the events that the command set off run, so the caller sees its effects and not just
    // the reply.
    spinEvents();
    return reply;
}

TEST_F(AppShellTest, SecondStartHandsOverItsCommand) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.ckGetMainFrame();

    CZilCommandLineInfo withFile;
    // The path goes the whole way: parsed from the arguments, packed into the command text, sent
    // over the link and taken apart by the running application. The Japanese name shows that
    // characters beyond ASCII survive it.
    withFile.ParseCommandLine({QStringLiteral("/nowhere/図面.TVG")});
    EXPECT_EQ(withFile.m_nShellCommand, CZilCommandLineInfo::FileOpen);
    EXPECT_EQ(sendAndSettle(withFile.ckHandOverCommand()), CZilInstanceLink::Reply::Ack);
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0], QStringLiteral("/nowhere/図面.TVG"));

    // Without arguments a hidden first instance shows and gets a new drawing.
    frame->hide();
    CZilCommandLineInfo plain;
    plain.ParseCommandLine({});
    EXPECT_EQ(sendAndSettle(plain.ckHandOverCommand()), CZilInstanceLink::Reply::Ack);
    spinEvents(100);
    EXPECT_TRUE(frame->isVisible());
    // The start's drawing plus the new one; the file handed over before was only noted in
    // app.opened and added no document.
    EXPECT_EQ(app.ckGetDocTemplate()->GetDocuments().size(), 2u);

    // A command text of 600 characters is refused and runs nothing.
    const size_t before = app.opened.size();
    // The text around the name adds ten characters, seven in front and three behind, so 590
    // letters make exactly 600.
    EXPECT_EQ(sendAndSettle(QStringLiteral("[open(\"%1\")]").arg(QString(590, QLatin1Char('a')))),
              CZilInstanceLink::Reply::Refused);
    EXPECT_EQ(app.opened.size(), before);
    frame->close();
    app.ExitInstance();
}

TEST_F(AppShellTest, HandedOverStartWritesNoSettings) {
    // The running instance, serving on a thread of its own.
    class FirstInstance : public QThread {
    public:
        std::atomic<bool> ready{false};
        std::atomic<int> received{0};

    protected:
        // The link is created inside run so that it belongs to this thread and is served by its
        // event loop. The main thread is busy in InitInstance meanwhile and could not answer
        // itself. The ready flag is set only after listen, so the new start cannot come too early.
        void run() override {
            CZilInstanceLink link;
            link.setHandler([this](const QString&) { ++received; });
            link.listen();
            ready = true;
            exec();
        }
    } first;
    first.start();
    while (!first.ready) QThread::msleep(5);

    CkProfileCustomize().WriteSysPmodeReg(0, 3);
    TestApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app.ckIsHandedOver());
    app.ExitInstance();
    // The thread has to be finished before the object goes out of scope, and by then the count of
    // received commands no longer changes.
    first.quit();
    first.wait();
    EXPECT_EQ(first.received, 1); // the running instance was asked to come forward
    int sw = -1, size = -1;
    CkProfileCustomize().ReadSysPmodeReg(sw, size);
    EXPECT_EQ(sw, 0);
    EXPECT_EQ(size, 3);
}

TEST_F(AppShellTest, ExitAfterTakeOverWritesNoSettings) {
    struct Case {
        int converted;
        bool written;
    } cases[] = {{1, false}, {0, true}};
    for (const Case& c : cases) {
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        // Marks the settings as converted in the first round only. The exit must then leave the
        // settings file alone, while the second round is the ordinary exit that writes.
        app.ckSetOldSettingConverted(c.converted);
        const QString menuKeys = QDir(Zilui_GetStylePath()).filePath(QStringLiteral("ZilMenuK.ini"));
        const QString dragMenu = QDir(Zilui_GetStylePath()).filePath(QStringLiteral("ZilDragM.ini"));
        const QString history = QDir(Zilui_GetStylePath()).filePath(QStringLiteral("StackTxt.ini"));
        QFile::remove(menuKeys);
        QFile::remove(dragMenu);
        QFile::remove(history);
        muStackTxt(QStringLiteral("履歴"), 0);
        // File and program hold different values on purpose, 0 and 3 against 1 and 2, so what is
        // read back after the exit tells which side won.
        CkProfileCustomize().WriteSysPmodeReg(0, 3); // what the file holds
        CkProfileCustomize().WriteSysBlockSelMode(0);
        _CKMVar::sm_bPmodeRegSw = 1; // what the program has
        _CKMVar::sm_iPmodeRegSize = 2;
        _CKMVar::sm_bBlockSelMode = 1;
        app.ckGetMainFrame()->close();
        app.ExitInstance();
        int sw = -1, size = -1;
        CkProfileCustomize().ReadSysPmodeReg(sw, size);
        EXPECT_EQ(sw, c.written ? 1 : 0) << c.converted;
        EXPECT_EQ(size, c.written ? 2 : 3) << c.converted;
        EXPECT_EQ(CkProfileCustomize().ReadSysBlockSelMode(), c.written ? 1 : 0) << c.converted;
        _CKMVar::sm_bBlockSelMode = 0;
        EXPECT_EQ(QFileInfo::exists(menuKeys), c.written) << c.converted;
        // "SysDragMenu" is off: the drag menu is never written.
        EXPECT_FALSE(QFileInfo::exists(dragMenu)) << c.converted;
        // The text-entry history is saved in every case.
        EXPECT_TRUE(QFileInfo::exists(history)) << c.converted;
    }
}

} // namespace

namespace {

using tvtest::AppShellTest;
using tvtest::TestApp;

TEST_F(AppShellTest, SettingsThatCannotBeWrittenAtExitAreNamed) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // Folders stand where the menu-and-key file and the history go: neither can be written.
    const QString menuKeys = QDir(Zilui_GetStylePath()).filePath(QStringLiteral("ZilMenuK.ini"));
    const QString history = QDir(Zilui_GetStylePath()).filePath(QStringLiteral("StackTxt.ini"));
    // A folder under the file's own name makes opening it for writing fail, whatever rights the
    // test runs with.
    for (const QString& path : {menuKeys, history}) {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path));
    }
    muStackTxt(QStringLiteral("履歴"), 0);
    app.ckGetMainFrame()->close();
    app.ExitInstance();
    QStringList named;
    for (const auto& r : m_boxes.requests()) {
        EXPECT_EQ(r.messageId, 2105u);
        // The first line of the message text is the path of the file; the lines after it are not
        // compared.
        named << r.text.section(QLatin1Char('\n'), 0, 0);
    }
    // One box for each file, the menu file before the history: the first failure does not keep the
    // exit from trying the next file.
    EXPECT_EQ(named, (QStringList{menuKeys, history}));
    EXPECT_TRUE(QFileInfo(menuKeys).isDir());
}

} // namespace
