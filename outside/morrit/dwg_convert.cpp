// DWG to DXF through our converter program (outside/dwgconv), run by the machine's Node.js:
// one process per file, an argument list, a time limit, the exit status and the output checked.
#include "outside/morrit/dwg_convert.h"

#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/run_program.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace morrit {

namespace {

constexpr int kTimeLimitMs = 120'000;
constexpr qint64 kMaxDxfBytes = qint64(1) << 30;

// "AC1012" (R13) and later: older DWG files convert to nothing.
bool dwgVersionSupported(const QString& source) {
    char head[6] = {};
    if (plat::readRegularFileHead(source, head, sizeof head) != qint64(sizeof head)) return false;
    if (head[0] != 'A' || head[1] != 'C') return false;
    int v = 0;
    for (int i = 2; i < 6; ++i) {
        if (head[i] < '0' || head[i] > '9') return false;
        v = v * 10 + (head[i] - '0');
    }
    return v >= 1012;
}

QString nodeProgram() {
    for (const char* name : {"node", "nodejs"}) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(name));
        if (!p.isEmpty()) return p;
    }
    return {};
}

QString converterScript() {
    const QString data = plat::installDataDir();
    if (data.isEmpty()) return {};
    const QString script = data + QStringLiteral("/dwgconv/dwgconv.mjs");
    struct stat st {};
    if (::stat(QFile::encodeName(script).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return script;
}

// A fresh name inside the folder that nothing holds: the converter creates it exclusively.
QString freshTarget(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/dwgconv-XXXXXX.dxf"));
    probe.setAutoRemove(true);
    if (!probe.open()) return {};
    return probe.fileName(); // removed when probe goes
}

bool regularOfBoundedSize(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxDxfBytes;
}

// The converter's reason: the last line it wrote on stderr, without its "dwgconv: " prefix,
// kept short and printable.
QString converterMessage(const QByteArray& err) {
    const QList<QByteArray> lines = err.trimmed().split('\n');
    QString line = QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.back().trimmed());
    if (line.startsWith(QLatin1String("dwgconv: "))) line.remove(0, 9);
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    if (line.size() > 300) line = line.left(300) + QStringLiteral("…");
    return line;
}

} // namespace

std::optional<QString> convertDwg(const QString& source, const QString& tempFolder, QString* message) {
    const auto failed = [message](const QString& why) -> std::optional<QString> {
        if (message) *message = why;
        return std::nullopt;
    };
    if (source.isEmpty() || tempFolder.isEmpty()) return failed(QStringLiteral("no file"));
    if (!dwgVersionSupported(source)) return failed(QStringLiteral("not a DWG file of release 13 or later"));
    const QString node = nodeProgram();
    const QString script = converterScript();
    if (node.isEmpty()) return failed(QStringLiteral("Node.js, which converts DWG files, is not installed"));
    if (script.isEmpty()) return failed(QStringLiteral("the DWG converter is not installed"));
    const QString target = freshTarget(tempFolder);
    if (target.isEmpty()) return failed(QStringLiteral("no room for the converted file"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("NODE_OPTIONS"));
    env.remove(QStringLiteral("NODE_PATH"));
    const plat::ProgramRun run = plat::runProgram(node, {script, source, target}, kTimeLimitMs, &env);
    QString why;
    bool ok = run.succeeded();
    if (run.end == plat::ProgramRun::End::NotStarted) {
        why = QStringLiteral("the DWG converter did not start");
    } else if (run.end == plat::ProgramRun::End::TimedOut) {
        why = QStringLiteral("the DWG conversion took longer than %1 s").arg(kTimeLimitMs / 1000);
    } else if (!ok) {
        why = converterMessage(run.errText);
        if (why.isEmpty()) why = QStringLiteral("the DWG converter failed");
        if (run.end == plat::ProgramRun::End::Exited) why += QStringLiteral(" (exit code %1)").arg(run.exitCode);
    }
    if (ok && !regularOfBoundedSize(target)) {
        ok = false;
        why = QStringLiteral("the DWG converter wrote no usable file");
    }
    if (!ok) {
        QFile::remove(target);
        return failed(why);
    }
    return target;
}

} // namespace morrit
