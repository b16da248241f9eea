#include "tests/support/test_env.h"

#include "platform/registry.h"

#include <QDir>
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
    m_previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
        m_requests.push_back(r);
        return m_answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { plat::setMessageBoxHandler(std::move(m_previous)); }

} // namespace tvtest
