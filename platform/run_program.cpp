#include "platform/run_program.h"

#include <QProcess>

namespace plat {

QStringList splitCommandLine(const QString& line) { return QProcess::splitCommand(line); }

namespace {
constexpr int kStartMs = 10'000;
constexpr int kReapMs = 10'000;
} // namespace

ProgramRun runProgram(const QString& program, const QStringList& args, int timeLimitMs,
                      const QProcessEnvironment* env) {
    ProgramRun run;
    if (program.isEmpty()) return run;
    QProcess proc;
    if (env) proc.setProcessEnvironment(*env);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start(program, args);
    if (!proc.waitForStarted(kStartMs)) {
        proc.kill();
        proc.waitForFinished(kReapMs);
        return run;
    }
    if (!proc.waitForFinished(timeLimitMs)) {
        proc.kill();
        proc.waitForFinished(kReapMs);
        run.end = ProgramRun::End::TimedOut;
        run.errText = proc.readAllStandardError();
        return run;
    }
    run.errText = proc.readAllStandardError();
    if (proc.exitStatus() != QProcess::NormalExit) {
        run.end = ProgramRun::End::Crashed;
        return run;
    }
    run.end = ProgramRun::End::Exited;
    run.exitCode = proc.exitCode();
    return run;
}

} // namespace plat
