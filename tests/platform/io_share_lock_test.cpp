// The share lock of an open drawing: what taking it finds, and takers racing for one file.

#include "platform/file_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;
using Take = ShareLock::Take;

namespace {

bool writeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("drawing") == 7;
}

TEST(ShareLock, TakingTellsFreeHeldAndUnlockable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.tvg"));
    ASSERT_TRUE(writeFile(path));
    const QString fifo = dir.filePath(QStringLiteral("pipe.tvg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Whatever is not a regular file holds nothing and is no other program's.
    for (const QString& bad : {dir.filePath(QStringLiteral("none.tvg")), dir.path(), fifo}) {
        ShareLock l;
        EXPECT_EQ(l.lockUnlessHeld(bad), Take::Failed) << bad.toStdString();
        EXPECT_FALSE(l.held());
    }

    ShareLock first;
    ASSERT_EQ(first.lockUnlessHeld(path), Take::Locked);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(first.path(), path);
    EXPECT_TRUE(ShareLock::isHeldElsewhere(path));
    // Its own lock is no other's: taken again, it is still held.
    EXPECT_EQ(first.lockUnlessHeld(path), Take::Locked);

    // Held by a taker or by a plain lock: found held, nothing kept.
    ShareLock second;
    EXPECT_EQ(second.lockUnlessHeld(path), Take::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    ShareLock plain;
    ASSERT_TRUE(plain.lock(path));
    EXPECT_EQ(second.lockUnlessHeld(path), Take::HeldElsewhere);
    EXPECT_FALSE(second.held());
    plain.release();
    EXPECT_FALSE(ShareLock::isHeldElsewhere(path));
    EXPECT_EQ(second.lockUnlessHeld(path), Take::Locked);
    second.release();
    EXPECT_FALSE(ShareLock::isHeldElsewhere(path));
}

// Another program's flock on the drawing is no share lock: the taker waits for it at most a
// moment, then locks.
TEST(ShareLock, AnotherProgramsFlockDoesNotKeepTheLockOut) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.tvg"));
    ASSERT_TRUE(writeFile(path));
    for (const int mode : {LOCK_SH, LOCK_EX}) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, mode | LOCK_NB), 0);
        ShareLock l;
        EXPECT_EQ(l.lockUnlessHeld(path), Take::Locked) << mode;
        ::close(fd);
    }
}

// Takers on separate descriptions (as separate programs are) start together, round after
// round: exactly one holds the file each time.
TEST(ShareLock, OfTakersRacingForOneFileExactlyOneHoldsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("race.tvg"));
    ASSERT_TRUE(writeFile(path));
    for (const int takers : {2, 3, 8}) {
        const auto n = static_cast<size_t>(takers);
        std::vector<ShareLock> locks(n);
        std::vector<Take> results(n, Take::Failed);
        for (int round = 0; round < 40; ++round) {
            std::barrier start(takers);
            std::vector<std::thread> threads;
            for (int i = 0; i < takers; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    results[size_t(i)] = locks[size_t(i)].lockUnlessHeld(path);
                });
            for (std::thread& t : threads) t.join();
            int locked = 0, held = 0;
            for (int i = 0; i < takers; ++i) {
                locked += results[size_t(i)] == Take::Locked ? 1 : 0;
                held += locks[size_t(i)].held() ? 1 : 0;
                EXPECT_NE(results[size_t(i)], Take::Failed);
            }
            ASSERT_EQ(locked, 1) << takers << " takers, round " << round;
            ASSERT_EQ(held, 1);
            for (ShareLock& l : locks) l.release();
        }
    }
}

} // namespace
