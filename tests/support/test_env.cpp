/*
 * Gives tests their folders from environment variables, a throwaway home, scripted message box
 * answers and ways to run the Qt event loop. The helpers that change process-wide state, such as
 * variables or dialog handlers, keep the old value and put it back, so one test does not leak into
 * the next. A scoped helper does this in its destructor, while a GoogleTest listener does it as a
 * test starts. The waiting functions work with or without a Qt application object.
 */
#include "tests/support/test_env.h"

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <cstdlib>

namespace tvtest {

namespace {
QString envPath(const char* name) {
    const char* v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}
} // namespace

QString testDataDir() { return envPath("TVAN_TEST_DATA"); }
QString builtDataDir() { return envPath("TVAN_DATA_DIR"); }
// A path that is set but does not exist also gives an empty string, so callers have one condition
// to test.
QString corpusDir() {
    const QString d = envPath("TVAN_CORPUS");
    return (!d.isEmpty() && QDir(d).exists()) ? d : QString();
}

QString artifactDir() {
    QString dir = envPath("TVAN_ARTIFACT_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(TVAN_DEFAULT_ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString artifactPath(const QString& name) { return QDir(artifactDir()).filePath(name); }

ScopedTempHome::ScopedTempHome() {
    const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // A null array marks a variable that was unset, while one set to "" is saved as empty but
        // not null. The destructor relies on this difference to choose between unsetenv and
        // setenv.
        m_saved.emplace_back(n, v ? QByteArray(v) : QByteArray());
    }
    const QByteArray root = QFile::encodeName(m_dir.path());
    QDir(m_dir.path()).mkpath("config");
    QDir(m_dir.path()).mkpath("data");
    QDir(m_dir.path()).mkpath("cache");
    QDir(m_dir.path()).mkpath("tmp");
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("TMPDIR", (root + "/tmp").constData(), 1);
    plat::regResetForTests();
}

ScopedTempHome::~ScopedTempHome() {
    for (const auto& [name, value] : m_saved) {
        if (value.isNull()) unsetenv(name.constData());
        else setenv(name.constData(), value.constData(), 1);
    }
    plat::regResetForTests();
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : m_answer(answer) {
    // The handler captures this, so the recorder must stay at its address while installed. Nested
    // recorders must end in reverse order, since each puts back the handler it found.
    m_previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
        m_requests.push_back(r);
        return m_answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { plat::setMessageBoxHandler(std::move(m_previous)); }

namespace {
// Whether every event of the session is made inside the process (no window server).
bool eventsStayInProcess() {
    return !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
           QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}
} // namespace

// With a window server, events arrive from outside at unknown moments, so the full time is spent.
// Otherwise ms is only an upper bound, and the wait ends once the queue is quiet.
void spinEvents(int ms) {
    if (!QCoreApplication::instance()) return;
    const QDeadlineTimer deadline(ms);
    if (!eventsStayInProcess()) {
        do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (!deadline.hasExpired());
        return;
    }
    // The dispatcher is called directly because its processEvents tells whether anything was
    // handled.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Two passes in a row with nothing done: what a handler posts at the end of one pass is
    // seen by the next.
    for (int quiet = 0; quiet < 2;) {
        bool any = false;
        while (dispatcher->processEvents(QEventLoop::AllEvents)) {
            any = true;
            // Ends the wait even when a handler keeps posting new events.
            if (deadline.hasExpired()) return;
        }
        // For example, a busy pass leaves quiet at 0, and two idle ones take it to 1 and 2, which
        // ends the loop.
        quiet = any ? 0 : quiet + 1;
        if (deadline.hasExpired()) return;
    }
}

bool spinUntil(const std::function<bool()>& pred, int ms) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (pred()) return true;
        // Asks once more, as the condition may have come true since the check above.
        if (deadline.hasExpired()) return pred();
        if (QCoreApplication::instance()) {
            // Sleeps in the event loop until something happens or a short tick passes.
            QTimer tick;
            tick.setSingleShot(true);
            // Bounds the blocking wait below to about 2 ms, so a condition that changes without an
            // event is still noticed.
            tick.start(2);
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents |
                                                                QEventLoop::WaitForMoreEvents);
        }
    }
}

// The condition never holds, so the whole time passes even when nothing happens, unlike in
// spinEvents.
void runEventsFor(int ms) {
    spinUntil([] { return false; }, ms);
}

namespace {

// Captures the handlers installed when it is constructed and reinstalls them before each test's
// fixture is created, so handlers set by a fixture stay in force.
class FreshStart : public ::testing::EmptyTestEventListener {
public:
    FreshStart() {
        keep(m_box, plat::setMessageBoxHandler);
        keep(m_folder, plat::setFolderBrowseHandler);
        keep(m_file, plat::setFileChooseHandler);
        keep(m_print, plat::setPrintSetupHandler);
        keep(m_colour, plat::setColorChooseHandler);
        keep(m_modal, plat::setModalDialogHandler);
        keep(m_popup, plat::setPopupMenuHandler);
        keep(m_url, plat::setOpenUrlHandler);
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        plat::setMessageBoxHandler(m_box);
        plat::setFolderBrowseHandler(m_folder);
        plat::setFileChooseHandler(m_file);
        plat::setPrintSetupHandler(m_print);
        plat::setColorChooseHandler(m_colour);
        plat::setModalDialogHandler(m_modal);
        plat::setPopupMenuHandler(m_popup);
        plat::setOpenUrlHandler(m_url);
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        // Moves simulated mouse time on, so a test's first click does not pair with the previous
        // test's last one as a double click.
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    }

private:
    // The setter returns the handler it replaces, so the current one is read by swapping in an
    // empty one and then putting it back.
    template <class H, class Set> static void keep(H& into, Set set) {
        into = set(H());
        set(into);
    }
    plat::MessageBoxHandler m_box;
    plat::FolderBrowseHandler m_folder;
    plat::FileChooseHandler m_file;
    plat::PrintSetupHandler m_print;
    plat::ColorChooseHandler m_colour;
    plat::ModalDialogHandler m_modal;
    plat::PopupMenuHandler m_popup;
    plat::OpenUrlHandler m_url;
};

} // namespace

// Call it after installing the handlers that tests should start with. GoogleTest owns the listener
// from then on.
void startEachTestFresh() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
}

} // namespace tvtest
