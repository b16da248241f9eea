#pragma once
// Helpers shared by the tests.

#include "platform/msgbox.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace tvtest {

// Folder of the source tree's test data (tests/data).
QString testDataDir();
// Folder of the built shipped data (stroke font, default settings).
QString builtDataDir();
// Folder of the outside sample files, or empty when it is absent.
QString corpusDir();
// Folder where tests keep files for people to look at: $TVAN_ARTIFACT_DIR, or the build
// tree's "artifacts" folder when that is not set (never the working folder); made on demand.
QString artifactDir();
// Where a test keeps a file for people to look at (a PNG of what it drew): name inside
// artifactDir().
QString artifactPath(const QString& name);

// Lets the event loop run for at most ms: offscreen, where every event is made within this
// process, until a pass finds nothing left to do (posted events, due timers); on a window
// server, whose events arrive later, for the whole time. Always at least one pass. A test that
// waits for a timer or another thread waits for what it needs (spinUntil).
void spinEvents(int ms = 50);
// Runs the event loop until pred() holds or ms have passed, sleeping between passes; the last
// answer of pred().
bool spinUntil(const std::function<bool()>& pred, int ms);
// Runs the event loop for the whole of ms, sleeping between passes: for what needs time to
// pass (a double-click interval, a timer's period).
void runEventsFor(int ms);

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// and drops cached platform state that depends on them.
class ScopedTempHome {
public:
    ScopedTempHome();
    ~ScopedTempHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// Answers every message box with a fixed button and records what was asked.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    const std::vector<plat::MessageBoxRequest>& requests() const { return m_requests; }
    void setAnswer(int answer) { m_answer = answer; }

private:
    int m_answer;
    std::vector<plat::MessageBoxRequest> m_requests;
    plat::MessageBoxHandler m_previous;
};

// From here on every test of the program starts as the program does now: with the platform's
// dialog and message box answerers it has now (a test that starts the application installs the
// windowed ones) and with no button of the test library's simulated mouse held (a simulated
// double click leaves its button down).
void startEachTestFresh();

} // namespace tvtest
