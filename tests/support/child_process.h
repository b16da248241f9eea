#pragma once
// A second running instance for tests: this test program started again in a child mode,
// driven by one command per line on its input and answering one line per command. And a
// forked child that runs a function under a file-size limit.

#include "platform/atomic_file.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest {

// Runs body in a forked child under a file-size limit of `limit` bytes with SIGXFSZ ignored,
// as the programs run. The result is body's (0..99); 100 + the signal for a child that died
// (an escaped exception aborts it), 99 for one still running after a minute.
inline int runUnderFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return 98;
    if (pid == 0) {
        plat::ignoreFileSizeSignal();
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::alarm(60);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? 99 : 100 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

class ChildProcess {
public:
    explicit ChildProcess(const QString& modeArgument) {
        m_proc.setProgram(QCoreApplication::applicationFilePath());
        m_proc.setArguments({modeArgument});
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        EXPECT_TRUE(m_proc.waitForStarted(10000));
    }
    ~ChildProcess() {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.closeWriteChannel();
            if (!m_proc.waitForFinished(10000)) m_proc.kill();
            m_proc.waitForFinished(10000);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends a command without waiting for the answer.
    void send(const QString& command) {
        m_proc.write((command + QLatin1Char('\n')).toUtf8());
        m_proc.waitForBytesWritten(10000);
    }
    // The next line of the answer.
    QString line() {
        while (!m_proc.canReadLine())
            if (!m_proc.waitForReadyRead(20000)) return QStringLiteral("<no answer>");
        return QString::fromUtf8(m_proc.readLine()).trimmed();
    }
    QString ask(const QString& command) {
        send(command);
        return line();
    }
    // Ends the process at once, as a crash would.
    void kill() {
        m_proc.kill();
        m_proc.waitForFinished(10000);
    }

private:
    QProcess m_proc;
};

} // namespace tvtest
