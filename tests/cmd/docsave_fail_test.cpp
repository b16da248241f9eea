// Saves that fail after the drawing was written: the drawing stays modified until its file is
// in place under its name, the boxes give the system's reason, and a save that runs into a
// file-size limit fails cleanly in a program started afresh.

#include "docsave_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using tvtest::DocSaveTest;
using tvtest::FailingDoc;
using tvtest::readBytes;
using tvtest::writeBytes;

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

TEST_F(DocSaveTest, AFailedCopyLeavesTheDrawingModifiedAndClosingAsks) {
    // The target's folder does not exist: the working file is written, its copy fails.
    for (const char* name : {"missing/plan.tvg", "missing/plan.sfc"}) {
        SCOPED_TRACE(name);
        const QString path = file(QString::fromLatin1(name));
        addLine(A, {0, 0}, {5, 5});
        A->SetModifiedFlag(TRUE);
        boxes.clear();
        onBox = [](const plat::MessageBoxRequest& r) {
            return r.text.contains(QStringLiteral("コピーを再試行")) ? IDNO : IDOK;
        };
        EXPECT_FALSE(A->OnSaveDocument(path));
        EXPECT_TRUE(A->IsModified());
        EXPECT_TRUE(workFiles().isEmpty());
        // The copy's box names the file and gives the system's reason in Japanese.
        ASSERT_GE(boxes.size(), 2u);
        const QString copyBox = boxes[boxes.size() - 2].text;
        EXPECT_TRUE(copyBox.contains(QString::fromLatin1(name))) << copyBox.toStdString();
        EXPECT_TRUE(copyBox.endsWith(QStringLiteral("フォルダーまたはファイルがありません。"))) << copyBox.toStdString();
    }

    // Closing the drawing's window asks before the edits could go; Cancel keeps it open.
    boxes.clear();
    onBox = [](const plat::MessageBoxRequest&) { return IDCANCEL; };
    auto* view = dynamic_cast<QWidget*>(A->ckGetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->parentWidget(), nullptr);
    view->parentWidget()->close();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("への変更を保存しますか?")));
    EXPECT_EQ(m_app->ckGetDocCn(), 3);
    EXPECT_TRUE(A->IsModified());

    // Once the folder is there the save goes through and only then is the drawing unmodified.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("missing"))));
    EXPECT_TRUE(A->OnSaveDocument(file(QStringLiteral("missing/plan.tvg"))));
    EXPECT_FALSE(A->IsModified());
}

TEST_F(DocSaveTest, AWriteErrorNamesItsCause) {
    FailingDoc doc;
    doc.failWrite = true; // a full disk half way
    EXPECT_FALSE(doc.OnSaveDocument(file(QStringLiteral("full.tvg"))));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().messageId, 3049u);
    EXPECT_TRUE(boxes.back().text.startsWith(file(QStringLiteral("full.tvg"))));
    EXPECT_TRUE(boxes.back().text.endsWith(QStringLiteral("\n\n") + reason(ENOSPC))) << boxes.back().text.toStdString();
}

// 200,000 random lines in the drawing, which is then modified.
void addManyLines(CZilDoc* doc, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1e5, 1e5);
    for (int i = 0; i < 200000; ++i)
        doc->thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {u(rng), u(rng)}, {u(rng), u(rng)}), 1, 0, nullptr);
    doc->SetModifiedFlag(TRUE);
}

// Runs one test of this program in a program started afresh with the variables set and the
// modifier run in it before it starts; expects it to pass.
void runHalf(const char* test, const std::vector<std::pair<const char*, QString>>& vars,
             const std::function<void()>& modifier = {}) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=DocSaveTest.") + QString::fromLatin1(test)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The one test runs whatever share of the cases this process was given.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    for (const auto& [name, value] : vars) env.insert(QString::fromLatin1(name), value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (modifier) child.setChildProcessModifier(modifier);
    child.start();
    ASSERT_TRUE(child.waitForFinished(600000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[       OK ] DocSaveTest." + std::string(test)), std::string::npos) << output;
}

// The target the save below runs against; set only in the program started by the test after it.
constexpr char kLimitTargetVar[] = "TVAN_TEST_SAVE_LIMIT_TARGET";

TEST_F(DocSaveTest, SaveRunUnderAFileSizeLimit) {
    const QByteArray target = qgetenv(kLimitTargetVar);
    if (target.isEmpty()) GTEST_SKIP() << "the second half of SaveUnderAFileSizeLimitFailsCleanly";
    const QString path = QString::fromLocal8Bit(target);
    addManyLines(A, 44);
    EXPECT_FALSE(A->OnSaveDocument(path));
    EXPECT_TRUE(A->IsModified());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().messageId, 3049u);
    EXPECT_TRUE(boxes.back().text.endsWith(reason(EFBIG))) << boxes.back().text.toStdString();
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(DocSaveTest, SaveUnderAFileSizeLimitFailsCleanly) {
    // The program is started afresh under a 1 MiB limit with the signal of the limit in its
    // default action: only the application's own start-up keeps it from killing the program.
    // The native file and the DXF export alike.
    for (const QString name : {QStringLiteral("plan.tvg"), QStringLiteral("plan.dxf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = file(name);
        ASSERT_TRUE(writeBytes(path, "the user's drawing"));
        ASSERT_TRUE(writeBytes(path + QStringLiteral(".Bak"), "the backup before"));
        runHalf("SaveRunUnderAFileSizeLimit", {{kLimitTargetVar, path}}, [] {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            ::sigaction(SIGXFSZ, &dfl, nullptr);
            const rlimit r{rlim_t(1) << 20, rlim_t(1) << 20};
            ::setrlimit(RLIMIT_FSIZE, &r);
        });
        // The previous file and its backup as they were, and nothing else beside them.
        EXPECT_EQ(readBytes(path), QByteArray("the user's drawing"));
        EXPECT_EQ(readBytes(path + QStringLiteral(".Bak")), QByteArray("the backup before"));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{name, name + QStringLiteral(".Bak")}));
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".Bak"));
    }
}

// The target and the margin in MiB of the save below; set only in the program started by the
// test after it.
constexpr char kAsTargetVar[] = "TVAN_TEST_SAVE_AS_TARGET";
constexpr char kAsMarginVar[] = "TVAN_TEST_SAVE_AS_MARGIN";

// The address space the program uses now, in bytes.
rlim_t addressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
}

TEST_F(DocSaveTest, SaveRunUnderAnAddressSpaceLimit) {
    const QByteArray target = qgetenv(kAsTargetVar);
    if (target.isEmpty()) GTEST_SKIP() << "the second half of SaveShortOfAddressSpaceKeepsTheFile";
    const QString path = QString::fromLocal8Bit(target);
    addManyLines(A, 45);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &was), 0);
    const rlim_t inUse = addressSpaceInUse();
    ASSERT_GT(inUse, 0u);
    const rlimit tight{inUse + (rlim_t(qgetenv(kAsMarginVar).toInt()) << 20), was.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    bool saved = false;
    try {
        saved = A->OnSaveDocument(path);
    } catch (...) {
        ::setrlimit(RLIMIT_AS, &was);
        FAIL() << "an exception came out of the save";
    }
    ::setrlimit(RLIMIT_AS, &was);
    // Saved whole, or not at all with the memory box and the drawing still modified.
    if (saved) {
        EXPECT_FALSE(A->IsModified());
        auto back = tvtest::readDrawing(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 200000);
    } else {
        EXPECT_TRUE(A->IsModified());
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().messageId, 2136u);
        EXPECT_EQ(tvtest::readBytes(path), QByteArray("the user's drawing"));
    }
    EXPECT_TRUE(workFiles().isEmpty());
    std::printf("saved under a margin of %s MiB: %d\n", qgetenv(kAsMarginVar).constData(), saved ? 1 : 0);
}

TEST_F(DocSaveTest, SaveShortOfAddressSpaceKeepsTheFile) {
    // A program started afresh saves 200,000 lines over a file with its address space limited
    // to a little above what it uses: no thread may start, memory may run out.
    for (int margin : {8, 24, 80}) {
        SCOPED_TRACE(margin);
        const QString path = file(QStringLiteral("plan%1.tvg").arg(margin));
        ASSERT_TRUE(tvtest::writeBytes(path, "the user's drawing"));
        runHalf("SaveRunUnderAnAddressSpaceLimit", {{kAsTargetVar, path}, {kAsMarginVar, QString::number(margin)}});
        // The file under its name: the old one or the new one, and at most its backup beside it.
        QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        left.removeAll(path.section(QLatin1Char('/'), -1) + QStringLiteral(".Bak"));
        EXPECT_EQ(left, QStringList{path.section(QLatin1Char('/'), -1)});
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
    }
}

} // namespace
