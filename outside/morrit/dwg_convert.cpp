// DWG to DXF through our converter program (outside/dwgconv), run by the machine's Node.js:
// one process per file, an argument list, a time limit, the exit status and the output checked.
#include "outside/morrit/dwg_convert.h"

#include "platform/paths.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace morrit {

namespace {

constexpr int kStartMs = 10'000;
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

} // namespace

std::optional<QString> convertDwg(const QString& source, const QString& tempFolder) {
    if (source.isEmpty() || tempFolder.isEmpty() || !dwgVersionSupported(source)) return std::nullopt;
    const QString node = nodeProgram();
    const QString script = converterScript();
    if (node.isEmpty() || script.isEmpty()) return std::nullopt;
    const QString target = freshTarget(tempFolder);
    if (target.isEmpty()) return std::nullopt;

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("NODE_OPTIONS"));
    env.remove(QStringLiteral("NODE_PATH"));
    proc.setProcessEnvironment(env);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setStandardErrorFile(QProcess::nullDevice());
    proc.start(node, {script, source, target});
    bool ok = proc.waitForStarted(kStartMs);
    if (ok && !proc.waitForFinished(kTimeLimitMs)) {
        proc.kill();
        proc.waitForFinished(kStartMs);
        ok = false;
    }
    ok = ok && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0 &&
         regularOfBoundedSize(target);
    if (!ok) {
        QFile::remove(target);
        return std::nullopt;
    }
    return target;
}

} // namespace morrit
