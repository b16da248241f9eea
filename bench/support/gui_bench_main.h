#pragma once
// The main of benchmarks that need a Qt application: offscreen unless a platform is named,
// optional set-up after the application exists and clean-up before the library shuts down.
// Benchmarks of the whole program also get a home of their own, so the program's settings
// and files stay out of the user's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

namespace tvbench {

inline int runGuiBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {},
                            const std::function<void()>& done = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (setUp) setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (done) done();
    benchmark::Shutdown();
    return 0;
}

// Points HOME, the XDG folders and TMPDIR into the folder (which must outlive the run).
inline bool usePrivateHome(const QTemporaryDir& home) {
    if (!home.isValid()) return false;
    const QByteArray root = QFile::encodeName(home.path());
    for (const char* sub : {"config", "data", "cache", "tmp"})
        if (!QDir(home.path()).mkpath(QString::fromLatin1(sub))) return false;
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("TMPDIR", (root + "/tmp").constData(), 1);
    return true;
}

} // namespace tvbench
