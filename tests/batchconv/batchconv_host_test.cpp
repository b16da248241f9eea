// The host program driving the batch converter from a tree installed into a scratch prefix.

#include "batchconv_support.h"

#include "db/special/block.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace cvtest;

namespace {

// Runs the installed batch converter as a separate process and checks its exit status, standard
// output, log file and the drawings it leaves behind. The suite installs the runtime component
// once into a shared scratch prefix, and each test then works in its own temporary folder. Tests
// write a source with the support helpers, call run(), and read the results back by revision, by
// entity or by size. Log checks depend on the order of the runs, because the expected text grows
// as a test proceeds.
struct HostRun {
    int status = -1;
    QByteArray out;
};

class BatchHost : public testing::Test {
protected:
    // Installs once for the whole suite. A failure is only recorded here; SetUp asserts the flag,
    // so each test then fails before it starts a missing program.
    static void SetUpTestSuite() {
        s_prefix = new QTemporaryDir();
        QProcess install;
        install.start(QStringLiteral(TVAN_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(TVAN_BUILD_DIR), QStringLiteral("--prefix"),
                       s_prefix->path(), QStringLiteral("--component"), QStringLiteral("TvaneCvRuntime")});
        s_installed = install.waitForFinished(120000) && install.exitCode() == 0;
    }
    static void TearDownTestSuite() {
        delete s_prefix;
        s_prefix = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(path(QStringLiteral("style")));
        setFolders(s_prefix->path() + QStringLiteral("/bin"), path(QStringLiteral("style")));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Status stays -1 with empty output when the program does not start or runs past 120 seconds,
    // so no expected exit code can match by accident.
    static HostRun run(const QStringList& args) {
        QProcess p;
        p.start(s_prefix->filePath(QStringLiteral("bin/tvane-batchconv")), args);
        HostRun r;
        if (!p.waitForFinished(120000)) return r;
        // The exit code means something only after a normal exit; a crash is reported as -1 too.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        return r;
    }
    QString log() const { return QString::fromUtf8(readBytes(path(QStringLiteral("log/convert.log")))); }

    // Held by pointer so that the installed tree is removed at suite teardown, not at program
    // exit.
    static QTemporaryDir* s_prefix;
    static bool s_installed;
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
};
QTemporaryDir* BatchHost::s_prefix = nullptr;
bool BatchHost::s_installed = false;

TEST_F(BatchHost, MissingSourceKindsAndRefusedDestinations) {
    QDir().mkpath(path(QStringLiteral("log")));
    const QString logArg = path(QStringLiteral("log"));
    EXPECT_EQ(run({path(QStringLiteral("none.tvg")), path(QStringLiteral("o.tvg")), QStringLiteral("4"), logArg}).status, 1);
    EXPECT_EQ(log(), QStringLiteral("none.tvg : ファイルのオープンに失敗しました。\n"));

    const QString src = path(QStringLiteral("src.tvg"));
    ASSERT_TRUE(writeDrawing(src, textAndBlock));
    // Kind 6: ".piw" revision 10, ".tvg" revision 20.
    EXPECT_EQ(run({src, path(QStringLiteral("k6.piw")), QStringLiteral("6")}).status, 0);
    EXPECT_EQ(fileRevision(path(QStringLiteral("k6.piw"))), 10);
    EXPECT_EQ(run({src, path(QStringLiteral("k6.tvg")), QStringLiteral("6")}).status, 0);
    EXPECT_EQ(fileRevision(path(QStringLiteral("k6.tvg"))), 20);
    // Kind 1: revision 2 without blocks, their members at the end.
    ASSERT_EQ(run({src, path(QStringLiteral("k1.piw")), QStringLiteral("1")}).status, 0);
    EXPECT_EQ(fileRevision(path(QStringLiteral("k1.piw"))), 2);
    {
        // Reads the file back through the database: three top-level entities, none of them a
        // block, with the text "m2" at index 2, the last place.
        CZlBase db(1);
        plat::CFile f;
        ASSERT_TRUE(f.Open(path(QStringLiteral("k1.piw")), plat::CFile::modeRead));
        plat::CArchive ar(&f, plat::CArchive::load);
        ASSERT_EQ(db.ckRead(ar, 1, 3, 1), 1);
        CZlEntGrp* g = db.thisEntGrpRoot();
        ASSERT_EQ(g->ckGetEntCn(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(CZlBlock::s_ckAsBlock(g->ckGetEntAt(i)), nullptr);
        EXPECT_EQ(*g->ckGetEntAt(2)->cvGetStr(), QStringLiteral("m2"));
    }
    // An older symbol file is never written; the older format has no writer: no file left.
    EXPECT_EQ(run({src, path(QStringLiteral("s.sy3")), QStringLiteral("4"), logArg}).status, 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("s.sy3"))));
    EXPECT_EQ(run({src, path(QStringLiteral("o.pi3")), QStringLiteral("2"), logArg}).status, 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("o.pi3"))));
    // The first line is from the missing source and the other two from the refused destinations.
    // The three successful conversions in between were given no log folder and add nothing.
    EXPECT_EQ(log(), QStringLiteral("none.tvg : ファイルのオープンに失敗しました。\n"
                                    "src.tvg : 変換先ファイルの書込みに失敗しました。\n"
                                    "src.tvg : 変換先ファイルの書込みに失敗しました。\n"));
    // Revisions through the host.
    EXPECT_EQ(run({QStringLiteral("--revision"), path(QStringLiteral("k6.piw"))}).out, "1\n");
    EXPECT_EQ(run({QStringLiteral("--revision"), path(QStringLiteral("k1.piw"))}).out, "2\n");
    EXPECT_EQ(run({QStringLiteral("--revision"), path(QStringLiteral("none.piw"))}).out, "0\n");
}

TEST_F(BatchHost, ConversionListRunsThroughTheConverter) {
    const QString a = path(QStringLiteral("a.piw"));
    ASSERT_TRUE(writeDrawing(a, textAndBlock, 10));
    const QString list = path(QStringLiteral("in.lst"));
    // The source is quoted and the destination bare, so one line covers both spellings, ended by
    // CR LF.
    ASSERT_TRUE(writeBytes(list, ("\"" + a + "\" " + path(QStringLiteral("a_out.tvg")) + "\r\n").toUtf8()));
    const HostRun r = run({QStringLiteral("--list"), list});
    EXPECT_EQ(r.status, 0) << r.out.constData();
    EXPECT_EQ(fileRevision(path(QStringLiteral("a_out.tvg"))), 20);
}

TEST_F(BatchHost, DxfLayoutsSplitInProcessAndConverterOutputKept) {
    const QString corpus = tvtest::corpusDir();
    const QString dxf = corpus + QStringLiteral("/dxf/acad_r2000_binary_assorted.dxf");
    // The empty check comes first, since without a corpus folder the path would begin at the file
    // system root.
    if (corpus.isEmpty() || !QFile::exists(dxf)) GTEST_SKIP() << "no corpus";
    const QString prm = path(QStringLiteral("paper.pry"));
    ASSERT_TRUE(writeParams(prm, true, true));
    const HostRun names = run({QStringLiteral("--param"), prm, QStringLiteral("--layouts"), dxf});
    // The count comes first, then one name per line, then an empty line.
    EXPECT_EQ(names.out, "3\nLayout1\nLayout2\nMyLayout\n\n");
    QDir().mkpath(path(QStringLiteral("log")));
    const HostRun split =
        run({QStringLiteral("--param"), prm, dxf, path(QStringLiteral("plan.tvg")), QStringLiteral("4"), path(QStringLiteral("log"))});
    EXPECT_EQ(split.status, 0);
    // The layout name goes between the base name and the suffix: plan.tvg with Layout1 becomes
    // plan_Layout1.tvg.
    for (const char* n : {"plan_Layout1.tvg", "plan_Layout2.tvg", "plan_MyLayout.tvg"})
        EXPECT_EQ(fileRevision(path(QString::fromLatin1(n))), 20) << n;
    // One line for the source, not one for each of the three layouts.
    EXPECT_EQ(log(), QStringLiteral("acad_r2000_binary_assorted.dxf : 変換は正常終了しました。\n"));
    // One layout that cannot be written: the others are, and the result is a failure.
    QDir().mkpath(path(QStringLiteral("again_Layout2.tvg")));
    const HostRun part =
        run({QStringLiteral("--param"), prm, dxf, path(QStringLiteral("again.tvg")), QStringLiteral("4"), path(QStringLiteral("log"))});
    EXPECT_EQ(part.status, 1);
    EXPECT_EQ(fileRevision(path(QStringLiteral("again_Layout1.tvg"))), 20);
    EXPECT_EQ(fileRevision(path(QStringLiteral("again_MyLayout.tvg"))), 20);
    // The second run appends one failure line, even though two of its layouts were written.
    EXPECT_EQ(log(), QStringLiteral("acad_r2000_binary_assorted.dxf : 変換は正常終了しました。\n"
                                    "acad_r2000_binary_assorted.dxf : 変換先ファイルの書込みに失敗しました。\n"));

    // Through the converter to a DXF destination: its output stays.
    const QString conv = path(QStringLiteral("conv.pry"));
    ASSERT_TRUE(writeParams(conv, false, false));
    const QString small = corpus + QStringLiteral("/dxf/binary_r12_small.dxf");
    const HostRun out = run({QStringLiteral("--param"), conv, small, path(QStringLiteral("copy.dxf")), QStringLiteral("4")});
    EXPECT_EQ(out.status, 0);
    // The same as the converter writes by itself (not an empty drawing written over it).
    QProcess tvconv;
    tvconv.start(s_prefix->filePath(QStringLiteral("bin/TvConv")),
                 {small, path(QStringLiteral("ref.dxf")), conv, QStringLiteral("1")});
    ASSERT_TRUE(tvconv.waitForFinished(120000));
    // This program returns 1 here where the host returns 0 for the same conversion.
    ASSERT_EQ(tvconv.exitCode(), 1);
    // The lower bound keeps two equally empty files from passing the size comparison, which looks
    // at lengths and not at contents.
    EXPECT_GT(QFileInfo(path(QStringLiteral("copy.dxf"))).size(), 100);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("copy.dxf"))).size(), QFileInfo(path(QStringLiteral("ref.dxf"))).size());
}

} // namespace
