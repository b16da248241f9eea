#pragma once
// A second running instance for tests: this test program started again in a child mode,
// driven by one command per line on its input and answering one line per command.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tvtest {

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
