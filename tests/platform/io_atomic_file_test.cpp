// Whole-file atomic writes: the new file in place whole, or the old one untouched.

#include "platform/atomic_file.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The marker keeps a missing file apart from an empty one, which a plain read would both give as
// no bytes.
QByteArray readOrMissing(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are included so that a leftover temporary file with a leading dot would show up.
// Folders are not listed.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(AtomicFile, ReplacesWholeKeepsModeAndLeavesNoTemporary) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    ASSERT_TRUE(plat::writeFileAtomic(path, "old"));
    // The mode is changed after the first write and before the second, so the 0600 found at the
    // end can only come from the file that was replaced.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    plat::AtomicFile file(path);
    ASSERT_TRUE(file.open());
    for (int i = 0; i < 20000; ++i) // many small writes cross the internal buffer
        ASSERT_EQ(file.write("0123456789"), 10);
    EXPECT_EQ(readOrMissing(path), "old"); // nothing visible before commit
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readOrMissing(path).size(), 200000);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(dir.path()), QStringList{"a.ini"});
}

// The old file of 3000 bytes fits under the limit of 4096, while the new contents of 8192 and
// 200000 bytes do not. Each lambda returns 0 only for the expected failure; its other numbers tell
// which step went differently.
TEST(AtomicFile, FailedFinalFlushUnderFileSizeLimitKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keys.ini");
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(plat::writeFileAtomic(path, old));
    // 8 KiB in small writes stays in the buffer until commit: only the final flush fails.
    const int small = tvtest::runUnderFileSizeLimit(4096, [&] {
        plat::AtomicFile file(path);
        if (!file.open()) return 1;
        for (int i = 0; i < 1024; ++i)
            if (file.write("abcdefgh", 8) != 8) return 2;
        if (file.commit()) return 3;
        // EFBIG is the system's error for writing past the file size limit, so the cause has to
        // survive the failed commit.
        return file.error() == EFBIG ? 0 : 4;
    });
    EXPECT_EQ(small, 0);
    // One large block fails on write and later writes are refused.
    const int large = tvtest::runUnderFileSizeLimit(4096, [&] {
        int err = 0;
        if (plat::writeFileAtomic(path, QByteArray(200000, 'x'), &err)) return 1;
        return err == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(large, 0);
    EXPECT_EQ(readOrMissing(path), old);
    // Both failed attempts must also have removed their temporary files.
    EXPECT_EQ(entries(dir.path()), QStringList{"keys.ini"});
}

TEST(AtomicFile, RefusedTargetsAndDiscardedWrites) {
    QTemporaryDir dir;
    int err = 0;
    // A missing parent folder is not created, and an existing folder is not replaced; each has its
    // own error code.
    EXPECT_FALSE(plat::writeFileAtomic(dir.filePath("missing/x.txt"), "x", &err));
    EXPECT_EQ(err, ENOENT);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_FALSE(plat::writeFileAtomic(dir.filePath("folder"), "x", &err));
    EXPECT_EQ(err, EISDIR);
    {
        plat::AtomicFile file(dir.filePath("dropped.txt"));
        ASSERT_TRUE(file.open());
        file.write("never");
    } // no commit: nothing appears
    // The folder made above does not appear because entries() lists files only.
    EXPECT_EQ(entries(dir.path()), QStringList{});
}

TEST(AtomicFile, FollowsSymbolicLinks) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.txt");
    ASSERT_TRUE(plat::writeFileAtomic(real, "1"));
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.txt")));
    // The write has to go to the file behind the link. Replacing the link itself would leave "1"
    // in the real file and turn the link into a plain file.
    ASSERT_TRUE(plat::writeFileAtomic(dir.filePath("link.txt"), "2"));
    EXPECT_EQ(readOrMissing(real), "2");
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
}

} // namespace

namespace {

// Includes the set-id and sticky bits besides the nine permission bits, and gives 0 if the file
// cannot be examined.
mode_t permsOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFile, FixedModeAndNoReplace) {
    QTemporaryDir dir;
    // With a mask of 022 a new file gets 0644, whatever mask the test was started with. The mask
    // belongs to the whole process, so it is put back at the end.
    const mode_t savedMask = ::umask(022);
    const QString path = dir.filePath("store.json");
    ASSERT_TRUE(plat::writeFileAtomic(path, "old"));
    ASSERT_EQ(permsOf(path), 0644u);
    {
        // A private store gets its own mode back even over a file others could read.
        plat::AtomicFile file(path, 0600);
        // The file being replaced has mode 0644, and a plain replacement keeps the old mode, as
        // the first test shows. This setting makes the 0600 given to the constructor win.
        file.setModeAlways(true);
        ASSERT_TRUE(file.open());
        file.write("new");
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(permsOf(path), 0600u);
    }
    {
        // No replacing: an existing file stays, the failure is EEXIST and nothing is left over.
        plat::AtomicFile file(path);
        file.setNoReplace(true);
        // Opening succeeds although the target exists; the refusal comes only from commit.
        ASSERT_TRUE(file.open());
        file.write("other");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), EEXIST);
        EXPECT_EQ(readOrMissing(path), "new");
        EXPECT_EQ(entries(dir.path()), QStringList{"store.json"});
    }
    {
        plat::AtomicFile file(dir.filePath("fresh.ini"));
        file.setNoReplace(true);
        ASSERT_TRUE(file.open());
        file.write("\xFF\xFE", 2);
        EXPECT_TRUE(file.commit());
        EXPECT_EQ(readOrMissing(dir.filePath("fresh.ini")), QByteArray("\xFF\xFE", 2));
    }
    ::umask(savedMask);

    // The rename that never replaces.
    errno = 0;
    // The source must survive this refusal, because the next rename moves it.
    EXPECT_FALSE(plat::renameNoReplace(dir.filePath("fresh.ini"), path));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(plat::renameNoReplace(dir.filePath("fresh.ini"), dir.filePath("moved.ini")));
    EXPECT_EQ(entries(dir.path()), (QStringList{"moved.ini", "store.json"}));
}

} // namespace
