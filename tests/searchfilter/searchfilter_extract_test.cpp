// The extractor program, installed alone into a scratch prefix and run as a process.

#include "searchfilter_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace filttest;

namespace {

// The status is the program's exit code, or -1 when it did not start, did not finish in time or
// crashed.
struct ExtractRun {
    int status;
    QByteArray out;
};

ExtractRun runExtractor(const QString& program, const QString& file) {
    QProcess p;
    p.start(program, {file});
    // On a timeout the output is dropped, and the destructor of p kills a process that is still
    // running.
    if (!p.waitForFinished(30000)) return {-1, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

TEST(ExtractorProgram, InstalledTreeExitStatusesAndText) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Only the TvgFiltRuntime component goes into the prefix, so the program is run as that
    // component installs it and not from the build folder.
    install.start(QStringLiteral(TVAN_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TVAN_BUILD_DIR), QStringLiteral("--prefix"),
                   prefix.path(), QStringLiteral("--component"), QStringLiteral("TvgFiltRuntime")});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString program = prefix.filePath(QStringLiteral("bin/tvgfilt-extract"));
    ASSERT_TRUE(QFileInfo(program).isExecutable());

    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("sample.tvg"));
    ASSERT_TRUE(writeFile(sample, drawing([](CZlBase& db) {
        setText(db.theZlFileAtt().m_szProject, QStringLiteral("橋梁 Bridge"));
        addProps(db.theZlProp(), {{"Owner", "Kim"}});
        symbol(db.thisEntGrpRoot(), QStringLiteral("Bolt"));
    })));
    const QString empty = dir.filePath(QStringLiteral("empty.tvg"));
    ASSERT_TRUE(writeFile(empty, drawing([](CZlBase&) {})));

    const ExtractRun ok = runExtractor(program, sample);
    EXPECT_EQ(ok.status, 0);
    // The order is project, property name, property value, symbol name, with one blank between
    // them. Comparing the whole output also shows that no final zero or line end is written.
    EXPECT_EQ(QString::fromUtf8(ok.out), QStringLiteral("橋梁 Bridge Owner Kim Bolt"));
    // Status 1 means that the drawing was read but holds no text. Status 2, checked below, stands
    // for a path that cannot be read, be it a missing file or a folder.
    EXPECT_EQ(runExtractor(program, empty).status, 1);
    const ExtractRun none = runExtractor(program, dir.filePath(QStringLiteral("missing.tvg")));
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_EQ(runExtractor(program, dir.path()).status, 2);
}

} // namespace
