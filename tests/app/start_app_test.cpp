// The program's start-up: sockets first, the partner-folder switch last, the program's own
// documents, when the splash box shows and how long it stays, the about command, the automation
// factories and the program's resources.

#include "start_support.h"

#include "app/automation_factories.h"
#include "app/logo_dialogs.h"
#include "app/program_doc.h"
#include "app/program_res.h"
#include "cmd/app/guarded_app.h"
#include "cmd/app/cmd_ids.h"
#include "db/core/base.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "res/zil_res.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <new>
#include <stdexcept>

namespace {

using tvtest::StartApp;
using tvtest::StartTest;

int visibleTopLevels() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++n;
    return n;
}

TEST_F(StartTest, SocketFailureShowsItsMessageOnceAndMakesNothing) {
    int asked = 0;
    plat::setNetStartupHook([&] {
        ++asked;
        return false;
    });
    const int windowsBefore = visibleTopLevels();
    StartApp app;
    fastClock(app);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].text, QStringLiteral("Windows ｿｹｯﾄの初期化に失敗しました。"));
    EXPECT_EQ(m_boxes.requests()[0].type, UINT(MB_OK));
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_EQ(app.ckGetDocTemplate(), nullptr);
    EXPECT_EQ(app.ckGetDocCn(), 0);
    EXPECT_TRUE(app.splashes.empty());
    EXPECT_EQ(visibleTopLevels(), windowsBefore);
    EXPECT_FALSE(app.ckIsHandedOver());
    // The shut-down that follows a failed start runs cleanly and shows nothing more.
    app.ExitInstance();
    EXPECT_EQ(m_boxes.requests().size(), 1u);
}

// The partner folder "berro/partbrdg" in the user's data folder, for data folders of ordinary
// and of very long paths (the whole path, never a cut one, is tested).
TEST_F(StartTest, PartnerFolderClearsTheSwitchOnlyAsAFolder) {
    enum Kind { None, File, Folder };
    struct Case {
        Kind kind;
        bool longDataFolder;
        BOOL expected;
    };
    const Case cases[] = {
        {None, false, TRUE}, {File, false, TRUE}, {Folder, false, FALSE},
        {None, true, TRUE},  {File, true, TRUE},  {Folder, true, FALSE},
    };
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        QString data = m_home.path() + QStringLiteral("/data%1").arg(n++);
        if (c.longDataFolder) {
            // Three names of 100 characters: the data folder alone is longer than 300.
            for (char ch : {'a', 'b', 'c'}) data += QLatin1Char('/') + QString(100, QLatin1Char(ch));
        }
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/berro")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString partner = data + QStringLiteral("/berro/partbrdg");
        if (c.kind == File) {
            QFile f(partner);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (c.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(partner));
        }
        EXPECT_EQ(CDudavUdaApp::ckPartnerFolderPath(), partner);
        if (c.longDataFolder) {
            EXPECT_GT(CDudavUdaApp::ckPartnerFolderPath().size(), 256);
        }
        duGetModuleState().m_bSetAmbientActCtx = TRUE;
        StartApp app;
        fastClock(app);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(duGetModuleState().m_bSetAmbientActCtx, c.expected);
        // The program starts the same either way.
        ASSERT_NE(app.ckGetMainFrame(), nullptr);
        EXPECT_TRUE(app.ckGetMainFrame()->isVisible());
        EXPECT_EQ(app.ckGetDocCn(), 1);
        finish(app);
    }
    qputenv("XDG_DATA_HOME", savedData);
}

// A library start-up that fails returns at once: no partner check.
TEST_F(StartTest, FailedLibraryStartSkipsThePartnerCheck) {
    ASSERT_TRUE(QDir().mkpath(m_home.path() + QStringLiteral("/data/berro/partbrdg")));
    // A help path of the wrong kind ends the library's start-up.
    plat::RegKey general;
    ASSERT_TRUE(general.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath()));
    general.setDword(QStringLiteral("HelpPath"), 1);
    StartApp app;
    fastClock(app);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(duGetModuleState().m_bSetAmbientActCtx, TRUE);
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    app.ExitInstance();
}

TEST_F(StartTest, NewAndOpenedDocumentsAreTheProgramsOwn) {
    // A drawing file to open.
    const QString path = m_home.path() + QStringLiteral("/opened.tvg");
    {
        CZlBase db(1);
        plat::CFile file(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
        plat::CArchive ar(&file, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        file.Close();
    }
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.ckGetDocCn(), 1);
    EXPECT_NE(dynamic_cast<CDudavUdaDoc*>(docs(app)[0]), nullptr);
    app.OnFileNew();
    ASSERT_EQ(app.ckGetDocCn(), 2);
    EXPECT_NE(dynamic_cast<CDudavUdaDoc*>(docs(app)[1]), nullptr);
    CZilDoc* opened = app.OpenDocumentFile(path);
    ASSERT_NE(opened, nullptr) << "the drawing did not open";
    EXPECT_NE(dynamic_cast<CDudavUdaDoc*>(opened), nullptr);
    for (CZilDoc* doc : docs(app)) EXPECT_NE(dynamic_cast<CDudavUdaDoc*>(doc), nullptr);
    finish(app);
}

// Which starts show the splash box: only an interactive one without a drawing to open.
TEST_F(StartTest, SplashOnlyForAnInteractiveStartWithoutADrawing) {
    const QString drawing = m_home.path() + QStringLiteral("/some.tvg");
    struct Case {
        QStringList arguments;
        bool splash;
    };
    const Case cases[] = {
        {{}, true},
        {{drawing}, false},
        {{QStringLiteral("/p"), drawing}, false},
        {{QStringLiteral("/pt"), drawing, QStringLiteral("printer")}, false},
        {{QStringLiteral("/dde")}, false},
        {{QStringLiteral("/Embedding")}, false},
        {{QStringLiteral("-Automation")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        StartApp app(c.arguments);
        int clockReads = 0;
        app.ckSetSplashClock([&] { return qint64(6000) * ++clockReads; });
        app.InitInstance(); // opening the missing drawing may fail: the splash is decided before
        EXPECT_EQ(app.splashes.size(), c.splash ? 1u : 0u);
        EXPECT_EQ(clockReads, c.splash ? 2 : 0);
        // The box is gone once the start is over.
        for (const auto& box : app.splashes) EXPECT_TRUE(box.isNull());
        finish(app);
    }
}

// The box stays while at most 5000 ms have passed since it was shown, then goes before the
// main window shows.
TEST_F(StartTest, SplashStaysUntilMoreThan5000msHavePassed) {
    StartApp app;
    const qint64 shown = 123456;
    const std::vector<qint64> readings = {shown, shown + 1, shown + 4999, shown + 5000, shown + 5001, shown + 9000};
    size_t next = 0;
    struct Seen {
        bool splashVisible;
        bool mainVisible;
        QPoint splashCentre;
    };
    std::vector<Seen> seen;
    app.ckSetSplashClock([&] {
        const QDialog* box = app.splashes.empty() ? nullptr : app.splashes[0].data();
        const bool splash = box && box->isVisible();
        seen.push_back({splash, app.ckGetMainFrame() && app.ckGetMainFrame()->isVisible(),
                        box ? box->frameGeometry().center() : QPoint()});
        return readings[std::min(next++, readings.size() - 1)];
    });
    ASSERT_TRUE(app.InitInstance());
    // Read when shown, then after each wait: 1, 4999 and 5000 keep it, 5001 ends it.
    EXPECT_EQ(next, 5u);
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].splashVisible) << i;
        EXPECT_FALSE(seen[i].mainVisible) << i;
    }
    // Shown centred on the screen.
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((seen[1].splashCentre - centre).manhattanLength(), 2);
    ASSERT_EQ(app.splashes.size(), 1u);
    EXPECT_TRUE(app.splashes[0].isNull());
    EXPECT_TRUE(app.ckGetMainFrame()->isVisible());
    finish(app);
}

// The wait ends at the first reading more than 5000 ms after the box was shown, whatever the
// clock's steps: readings 0, step, 2 step ...
TEST_F(StartTest, SplashWaitFollowsTheClockAtEveryScale) {
    for (qint64 step : {qint64(1000), qint64(2500), qint64(5001), qint64(10000000)}) {
        SCOPED_TRACE(step);
        StartApp app;
        int reads = 0;
        app.ckSetSplashClock([&] { return step * reads++; });
        ASSERT_TRUE(app.InitInstance());
        const qint64 expected = 5000 / step + 2;
        EXPECT_EQ(reads, int(expected));
        finish(app);
    }
}

TEST_F(StartTest, AboutCommandShowsTheAboutBoxModally) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    std::vector<UINT> templates;
    bool hadPicture = false;
    const auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        templates.push_back(r.templateId);
        if (auto* about = qobject_cast<QDialog*>(r.dialog)) {
            EXPECT_EQ(about->windowTitle(), QStringLiteral("バージョン情報"));
            hadPicture = dynamic_cast<CBtnZilLogo*>(tvui::GetDlgItem(about, IDC_ZIL_LOGO_BTN)) != nullptr;
        }
        return IDOK;
    });
    CCmdUI probe(nullptr, ID_APP_ABOUT);
    EXPECT_TRUE(app.OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, &probe)); // a handler exists; nothing runs
    EXPECT_TRUE(templates.empty());
    app.ckGetMainFrame()->OnCommand(ID_APP_ABOUT, 0, nullptr);
    plat::setModalDialogHandler(previous);
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0], IDD_ZIL_ABOUT);
    EXPECT_TRUE(hadPicture);
    finish(app);
}

TEST_F(StartTest, AutomationFactoriesAreDeclaredAndTheirRegistrationFails) {
    EXPECT_EQ(duApplicationFactory().GetProgID(), QStringLiteral("TvaneLt.Application"));
    EXPECT_EQ(duDocumentFactory().GetProgID(), QStringLiteral("TvaneLt.Document"));
    EXPECT_FALSE(duApplicationFactory().GetClassID().isNull());
    EXPECT_FALSE(duDocumentFactory().GetClassID().isNull());
    EXPECT_NE(duApplicationFactory().GetClassID(), duDocumentFactory().GetClassID());
    EXPECT_FALSE(CDudavUdaClassFactory::RegisterAll());
    EXPECT_FALSE(duApplicationFactory().IsRegistered());
    EXPECT_FALSE(duDocumentFactory().IsRegistered());
}

TEST_F(StartTest, ResourcesOfTheProgram) {
    EXPECT_EQ(duLoadString(11100), QStringLiteral("Windows ｿｹｯﾄの初期化に失敗しました。"));
    EXPECT_TRUE(duLoadString(11101).isEmpty());
    EXPECT_EQ(duVersionInfo().language, 0x0411u);
    EXPECT_EQ(duVersionInfo().codePage, 1200u);
    EXPECT_STREQ(duVersionInfo().internalName, "TvaneLt");
    for (UINT id : {IDB_ZIL_ABOUT, IDB_ZIL_LOGO}) {
        const QImage picture = duLoadBitmap(id);
        EXPECT_EQ(picture.size(), QSize(606, 299)) << id;
        EXPECT_EQ(picture.format(), QImage::Format_RGB888) << id;
    }
    EXPECT_TRUE(duLoadBitmap(4002).isNull());
    const QIcon icon = duLoadIcon(IDR_DUDAV_ICON);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256}) EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_TRUE(duLoadIcon(1).isNull());
}

// A widget whose event handler throws, as a command reached through a key or the pointer may.
class ThrowingWidget : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("handler broke");
        if (e->type() == QEvent::User + 1) throw std::bad_alloc();
        return QWidget::event(e);
    }
};

TEST(GuardedApp, AnExceptionOfAnEventHandlerEndsWithABoxAndTheLoopGoesOn) {
    ASSERT_NE(dynamic_cast<CZilGuardedApp*>(QCoreApplication::instance()), nullptr);
    tvtest::MessageBoxRecorder boxes(IDOK);
    ThrowingWidget widget;
    // Sent and posted events alike: the posted ones pass through the event loop.
    QEvent sent(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &sent));
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_TRUE(boxes.requests()[0].text.endsWith(QStringLiteral("\n\nhandler broke")))
        << boxes.requests()[0].text.toStdString();
    EXPECT_EQ(boxes.requests()[1].messageId, 2136u);
    // The widget and the loop go on.
    QEvent plain(QEvent::Type(QEvent::User + 2));
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&widget, &plain));
    EXPECT_EQ(boxes.requests().size(), 2u);
}

} // namespace
