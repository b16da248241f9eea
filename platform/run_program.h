#pragma once
// Runs an outside program of ours and waits for it: an argument list (no shell), input and
// output tied to the null device, a time limit after which the program is killed and reaped.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace plat {

struct ProgramRun {
    enum class End { NotStarted, TimedOut, Crashed, Exited };
    End end = End::NotStarted;
    int exitCode = -1;   // with End::Exited
    QByteArray errText;  // what the program wrote on stderr
    // True only when the program ended by itself with exit code 0.
    bool succeeded() const { return end == End::Exited && exitCode == 0; }
};

// An outside command line as program and arguments: blanks separate, double quotes group,
// three quotes in a row stand for one quote. No shell ever sees the line.
QStringList splitCommandLine(const QString& line);

// Starts program with args and waits up to timeLimitMs for it to end; a program still running
// then is killed and waited for, so no process is left behind. env, when given, replaces the
// environment.
ProgramRun runProgram(const QString& program, const QStringList& args, int timeLimitMs,
                      const QProcessEnvironment* env = nullptr);

} // namespace plat
