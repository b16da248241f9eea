// The ini engine and the registry store against paths that are not plain settings files
// (pipes, devices, folders, oversized files) and against other processes writing at once.

#include "platform/file_lock.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/regular_file.h"
#include "tests/support/child_process.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

// Only switches off the address space cap in the children of runInChildren; the deadlines apply
// either way.
constexpr bool kSanitized = tvtest::kAddressSanitizer;

// Runs body(0) ... body(count - 1) in child processes started together and returns their
// exit codes; 254 for a child that threw, -1 for one that died or still ran after `seconds`
// (it is killed), so a read that hangs or eats memory fails the test instead of stopping or
// sinking it.
std::vector<int> runInChildren(int count, const std::function<int(int)>& body, int seconds) {
    // Starts at -1 so that a failed pipe, a failed fork, a killed child and one ended by a signal
    // all report -1 without further code.
    std::vector<int> codes(size_t(count), -1);
    // The pipe is a starting gate that carries no data. Each child blocks reading it, and the read
    // returns end of file once the last copy of the write end is closed. Children inherit a copy
    // from the fork, so each must close its own first, or none would ever start.
    int gate[2];
    if (::pipe(gate) != 0) return codes;
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            // End of file returns 0 and ends the loop; only a read broken off by a signal is tried
            // again.
            while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
            }
            if (!kSanitized) { // the sanitizers reserve far more address space than this
                // Cast before shifting, because 2 << 30 (2147483648, 2 GiB) does not fit a 32-bit
                // int. With the cap, a read that never ends fails to allocate instead of using up
                // the machine's memory.
                const rlimit lim{rlim_t(2) << 30, rlim_t(2) << 30};
                ::setrlimit(RLIMIT_AS, &lim);
            }
            ::alarm(unsigned(seconds) + 5);
            int code = 254; // an exception (out of memory) must not run on into the rest of the tests
            try {
                // Only the low 8 bits of the result reach the parent, so bodies must return 0 to
                // 255, and 254 also stands for a throw. The child then leaves through _exit, which
                // runs no destructors, so temporary folders owned by the parent's objects are not
                // deleted under it.
                code = body(i);
            } catch (...) {
            }
            ::_exit(code);
        }
        // A failed fork is stored too, as -1, to keep pids and codes at the same index; the wait
        // loop skips it.
        pids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]); // every child starts now
    // One deadline covers all children, counted from the opening of the gate. Each child's own
    // alarm is set 5 seconds longer, so it matters only when the parent is no longer there to kill
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] < 0) continue;
        int status = 0;
        for (;;) {
            // Asked before the deadline is checked, so a child that finished in time still gives
            // its real code even if waiting for an earlier one used up all the seconds.
            if (::waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pids[i], SIGKILL);
                ::waitpid(pids[i], &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return codes;
}

// The body runs in a forked copy: variables it changes and gtest failures it records are lost to
// the parent. Everything it has to tell must go into the returned code.
int runInChild(const std::function<int()>& body, int seconds) {
    return runInChildren(
        1, [&](int) { return body(); }, seconds)[0];
}

// What lies at a path, without following a last symbolic link, and the bytes of a file.
struct Snapshot {
    // Stays 0 when lstat fails, so a missing path differs from every existing one.
    mode_t type = 0;
    // Filled for a regular file that could be opened; empty for other kinds, which are never
    // opened because a pipe or device could block or never end.
    QByteArray hash;
    // Compares kind and contents only. A file rewritten with the same bytes counts as unchanged.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const QString& path) {
    Snapshot s;
    struct stat st {};
    // lstat sees the link itself, so a link replaced by a regular file shows up as a change of
    // type.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.type = st.st_mode & S_IFMT;
    if (S_ISREG(st.st_mode)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            h.addData(&f);
            s.hash = h.result();
        }
    }
    return s;
}

// The kinds of path that must never be read as a settings file, made at `path`.
struct Unreadable {
    const char* name;
    // The limit is the size bound of the store under test; only the oversized file uses it.
    std::function<void(const QString& path, qint64 limit)> make;
};

// Returns nothing because the ASSERT macros need a void function. A failure here is recorded and
// leaves this helper, but the calling test carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const std::vector<Unreadable>& unreadableKinds() {
    static const std::vector<Unreadable> kinds = {
        {"named pipe",
         [](const QString& p, qint64) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"link to /dev/zero",
         [](const QString& p, qint64) {
             ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(p).constData()), 0);
         }},
        {"folder", [](const QString& p, qint64) { ASSERT_TRUE(QDir().mkpath(p)); }},
        // Well-formed contents, one byte over the limit.
        {"oversized file",
         [](const QString& p, qint64 limit) {
             QByteArray bytes =
                 p.endsWith(".json") ? QByteArray("{\"keys\":[]}") : QByteArray("[S]\r\nk=v\r\n");
             // Pads with spaces to exactly limit + 1 bytes. With a limit of 1000, the 10 bytes of
             // ini text get 991 spaces, 1001 in all. The contents stay well formed, so size is the
             // only ground for refusal.
             bytes += QByteArray(limit + 1 - bytes.size(), ' ');
             writeBytes(p, bytes);
         }},
    };
    return kinds;
}

} // namespace

TEST(StoreFiles, IniRefusesWhatIsNotASettingsFileWithoutWaitingOrReplacingIt) {
    for (const Unreadable& kind : unreadableKinds()) {
        SCOPED_TRACE(kind.name);
        tvtest::ScopedTempHome home;
        const QString path = home.path() + "/Odd.ini";
        kind.make(path, kMaxIniFileSize);
        const Snapshot before = snapshotOf(path);
        const int failed = runInChild(
            [&] {
                // Each failed check sets its own bit, so one exit code names them all: 9 means the
                // plain read found a value (1) and the write reported success (8).
                int f = 0;
                // The oversized file does hold k=v in section S, so a reader that ignored the
                // limit would be caught here.
                if (iniReadString(path, "S", "k").has_value()) f |= 1;
                if (iniReadString(path, "S", "k", "dflt") != "dflt") f |= 2;
                if (!iniSectionNames(path).isEmpty()) f |= 4;
                if (iniWriteString(path, "S", "k", "new")) f |= 8;
                if (iniDeleteSection(path, "S")) f |= 16;
                return f;
            },
            10);
        EXPECT_EQ(failed, 0) << "-1: hung or died; 254: threw; else the failed checks as bits";
        // Catches a writer that fails yet has already put a new file in place of the pipe, link or
        // folder.
        EXPECT_TRUE(snapshotOf(path) == before);
    }
}

TEST(StoreFiles, RegistryRefusesWhatIsNotAStoreFileWithoutWaitingOrReplacingIt) {
    for (const Unreadable& kind : unreadableKinds()) {
        SCOPED_TRACE(kind.name);
        tvtest::ScopedTempHome home;
        // Must be asked for after the temporary home is set up, so that the path belongs to it.
        const QString path = userConfigDir() + "/registry-hkcu.json";
        kind.make(path, kMaxRegistryFileSize);
        const Snapshot before = snapshotOf(path);
        const int failed = runInChild(
            [&] {
                int f = 0;
                RegKey k;
                if (k.open(RegRoot::CurrentUser, "Software")) f |= 1;
                if (k.create(RegRoot::CurrentUser, "Software\\Vorne")) f |= 2;
                if (regDeleteTree(RegRoot::CurrentUser, "Software")) f |= 4;
                return f;
            },
            10);
        EXPECT_EQ(failed, 0) << "-1: hung or died; 254: threw; else the failed checks as bits";
        EXPECT_TRUE(snapshotOf(path) == before);
        // A refused path must not be set aside as a damaged store either.
        EXPECT_FALSE(QFile::exists(path + ".damaged"));
    }
}

TEST(StoreFiles, BoundedReaderTellsEachKindOfPath) {
    tvtest::ScopedTempHome home;
    const QString dir = home.path();
    constexpr qint64 kLimit = 1000;
    // The limit is inclusive: 1000 bytes are read in full, while 1001 give TooLarge and no bytes.
    writeBytes(dir + "/exact", QByteArray(kLimit, 'x'));
    writeBytes(dir + "/over", QByteArray(kLimit + 1, 'x'));
    writeBytes(dir + "/empty", QByteArray());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir + "/zero").constData()), 0);
    const int failed = runInChild(
        [&] {
            const struct {
                const char* name;
                ReadStatus status;
                qsizetype size;
            } cases[] = {{"exact", ReadStatus::Ok, kLimit},   {"over", ReadStatus::TooLarge, 0},
                         {"empty", ReadStatus::Ok, 0},        {"missing", ReadStatus::Missing, 0},
                         {"pipe", ReadStatus::NotRegular, 0}, {"zero", ReadStatus::NotRegular, 0},
                         {"", ReadStatus::NotRegular, 0} /* the folder itself */};
            // Counted from 1, so that 0 is left to mean success: a wrong answer for "over" returns
            // 2.
            int row = 0;
            for (const auto& c : cases) {
                ++row;
                // Filled beforehand to prove that the reader clears the buffer. A row expecting
                // size 0 fails if these five bytes survive.
                QByteArray bytes("stale");
                FileStamp stamp;
                const QString path = *c.name ? dir + "/" + c.name : dir;
                // The stamp says exists only for a successful read, so it is false even for the
                // oversized file, the pipe and the folder, which are there on disk.
                if (readRegularFile(path, kLimit, &bytes, &stamp) != c.status || bytes.size() != c.size ||
                    stamp.exists != (c.status == ReadStatus::Ok))
                    return row;
            }
            char head[4];
            // Four bytes asked of a 1000-byte file give 4, and a pipe gives -1 without waiting for
            // a writer. The code 100 lies outside the row numbers.
            if (readRegularFileHead(dir + "/exact", head, 4) != 4 ||
                readRegularFileHead(dir + "/pipe", head, 4) != -1)
                return 100;
            return 0;
        },
        10);
    EXPECT_EQ(failed, 0) << "the first failing row; -1: hung or died";
}

TEST(StoreFiles, TwoProcessesWritingAtOnceKeepEveryValue) {
    constexpr int kPerWriter = 300;
    tvtest::ScopedTempHome home;
    const QString ini = home.path() + "/Shared.ini";
    const QString base = QStringLiteral("Software\\Vorne\\Shared");
    {
        RegKey k;
        // Created before the fork, because the writers only open the key.
        ASSERT_TRUE(k.create(RegRoot::CurrentUser, base));
    }
    // The writer's number is part of the name (w0_12, w1_12), so no two writes share a key and
    // every one must survive.
    const auto name = [](int writer, int i) { return QStringLiteral("w%1_%2").arg(writer).arg(i); };
    const std::vector<int> codes = runInChildren(
        2,
        [&](int writer) {
            RegKey k;
            // 255 lies above the cap on counted failures, so a key that would not open is told
            // apart from failed writes.
            if (!k.open(RegRoot::CurrentUser, base)) return 255;
            int failures = 0;
            for (int i = 0; i < kPerWriter; ++i) {
                failures += iniWriteString(ini, "S", name(writer, i), QString::number(i)) ? 0 : 1;
                failures += k.setDword(name(writer, i), DWORD(i)) ? 0 : 1;
            }
            // Up to 600 writes can fail, but an exit code keeps 8 bits: uncapped, 256 failures
            // would read as 0.
            return std::min(failures, 254);
        },
        120);
    EXPECT_EQ(codes, (std::vector<int>{0, 0})) << "failed writes per writer; -1: hung or died";

    // This process used the registry before the children wrote to it, so its state is reset before
    // their values are read back.
    regResetForTests();
    RegKey k;
    ASSERT_TRUE(k.open(RegRoot::CurrentUser, base));
    EXPECT_EQ(iniKeyNames(ini, "S").size(), 2 * kPerWriter);
    EXPECT_EQ(k.valueNames().size(), 2 * kPerWriter);
    int wrong = 0;
    for (int writer = 0; writer < 2; ++writer) {
        for (int i = 0; i < kPerWriter; ++i) {
            // A missing value compares unequal as well, so lost and wrong values are counted
            // alike.
            wrong += iniReadString(ini, "S", name(writer, i)) == QString::number(i) ? 0 : 1;
            wrong += k.queryDword(name(writer, i)) == DWORD(i) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A folder for stores whose speed is not the disk's: in memory where the system has one.
std::unique_ptr<QTemporaryDir> memoryDir() {
    // Falls back to the default temporary folder when shared memory is not writable or the folder
    // cannot be made there.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tvan-test-XXXXXX"));
        if (dir->isValid()) return dir;
    }
    return std::make_unique<QTemporaryDir>();
}

TEST(StoreFiles, LockersInATightLoopAreAllServed) {
    // Each holds the lock a moment and asks for it again at once, for longer than the wait
    // allowed: a waiting one must still get its turn, never give up.
    constexpr int kLockers = 3, kRounds = 300, kWaitMs = 400;
    const auto dir = memoryDir();
    const QString lock = dir->filePath("tight.lock");
    const std::vector<int> codes = runInChildren(
        kLockers,
        [&](int) {
            // Set inside the child, so the timeout of the test process stays as it was.
            setStoreLockTimeoutForTests(kWaitMs);
            int failures = 0;
            for (int i = 0; i < kRounds; ++i) {
                // Released at the end of each pass and asked for again at once. The 900 holds of 2
                // ms take at least 1800 ms, far beyond the 400 ms wait, so a locker passed over
                // again and again would time out, while one served in turn waits only about two
                // holds.
                FileLock held(lock, storeLockTimeoutMs(), 0644);
                if (!held.locked()) ++failures;
                else std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return std::min(failures, 254);
        },
        300);
    EXPECT_EQ(codes, std::vector<int>(kLockers, 0)) << "locks not got per locker; -1: hung or died";
}

// One that lets go and asks again at once comes after the one already waiting, however
// slowly the woken waiter is scheduled; a zero wait still only tries once.
TEST(StoreFiles, AWaiterIsServedBeforeTheHolderAsksAgain) {
    tvtest::ScopedTempHome home;
    const QString lock = home.path() + "/order.lock";
    for (int round = 0; round < 5; ++round) {
        // An optional, so that the lock can be let go in mid-scope by reset().
        std::optional<FileLock> held(std::in_place, lock, 0, 0600);
        ASSERT_TRUE(held->locked());
        std::mutex m;
        std::vector<char> order;
        std::atomic<bool> asking{false};
        std::thread waiter([&] {
            // Set before the lock is asked for, so it shows only that the thread is running; the
            // sleep below gives it time to start waiting.
            asking = true;
            // Outlives the push below, so W is recorded while the lock is still held and H cannot
            // come first once the waiter has been served.
            FileLock mine(lock, 20000, 0600);
            ASSERT_TRUE(mine.locked());
            std::lock_guard g(m);
            order.push_back('W');
        });
        while (!asking) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the waiter is in the queue
        held.reset();
        FileLock again(lock, 20000, 0600);
        {
            std::lock_guard g(m);
            order.push_back('H');
        }
        EXPECT_TRUE(again.locked());
        waiter.join();
        EXPECT_EQ(std::string(order.begin(), order.end()), "WH") << "round " << round;
        // The lock is still held by `again` in this same process, so a second FileLock is refused
        // just as another process would be.
        FileLock tryOnce(lock, 0, 0600);
        EXPECT_EQ(tryOnce.state(), FileLock::State::TimedOut);
    }
}

TEST(StoreFiles, ThreeProcessesWritingAtOnceAreAllServed) {
    constexpr int kWriters = 3, kPerWriter = 500;
    tvtest::ScopedTempHome home;
    const auto dir = memoryDir();
    const QString ini = dir->filePath("Busy.ini");
    const auto name = [](int writer, int i) { return QStringLiteral("w%1_%2").arg(writer).arg(i); };
    const std::vector<int> codes = runInChildren(
        kWriters,
        [&](int writer) {
            int failures = 0;
            for (int i = 0; i < kPerWriter; ++i)
                failures += iniWriteString(ini, "S", name(writer, i), QString::number(i)) ? 0 : 1;
            return std::min(failures, 254);
        },
        300);
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0)) << "failed writes per writer; -1: hung or died";
    // All 1500 distinct keys must be there: a writer that saved a copy read before another's write
    // would drop keys although each call reported success.
    EXPECT_EQ(iniKeyNames(ini, "S").size(), kWriters * kPerWriter);
}

TEST(StoreFiles, IniWritesBeyondAFileSizeLimitFailAndKeepTheFile) {
    tvtest::ScopedTempHome home;
    const QString ini = home.path() + "/Limited.ini";
    QList<IniValue> values;
    for (int i = 0; i < 150; ++i)
        values.append({"Keys", QStringLiteral("Key%1").arg(i, 3, 10, QLatin1Char('0')),
                       QStringLiteral("value number %1 of the settings file").arg(i)});
    ASSERT_TRUE(iniWriteStrings(ini, values));
    const Snapshot before = snapshotOf(ini);
    // Each write has to save a file larger than the limit, or it could succeed and the test would
    // show nothing.
    ASSERT_GT(QFileInfo(ini).size(), 4096);
    // Three writes under a 4 KiB limit: each fails, none leaves part of a file.
    const int result = tvtest::runUnderFileSizeLimit(4096, [&] {
        int succeeded = 0;
        succeeded += iniWriteString(ini, "Keys", "Key000", "changed") ? 1 : 0;
        succeeded += iniWriteString(ini, "Keys", "Added", "1") ? 1 : 0;
        succeeded += iniWriteString(ini, "Other", "k", "v") ? 1 : 0;
        return succeeded;
    });
    EXPECT_EQ(result, 0) << "writes reported as done, or 100 + the signal that ended the writer";
    EXPECT_EQ(snapshotOf(ini), before);
    EXPECT_EQ(iniKeyNames(ini, "Keys").size(), 150);
    // The exact list shows that no partly written temporary file with this prefix is left; the
    // lock file is expected to stay.
    EXPECT_EQ(QDir(home.path()).entryList({"Limited.ini*"}, QDir::Files | QDir::Hidden),
              (QStringList{"Limited.ini", "Limited.ini.lock"}));
}

TEST(StoreFiles, AWaitingLockIsGrantedWhenTheHolderLetsGoAndAnAbandonedWaitKeepsNothing) {
    tvtest::ScopedTempHome home;
    const QString lock = home.path() + "/store.lock";
    {
        // Served: the holder lets go while the other waits.
        std::optional<FileLock> held(std::in_place, lock, 0, 0600);
        ASSERT_TRUE(held->locked());
        // The thread resets an object of this function, so `held` must not be touched here until
        // the join.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.reset();
        });
        FileLock waiting(lock, 20000, 0600);
        release.join();
        EXPECT_TRUE(waiting.locked());
    }
    {
        // A wait that ends unserved leaves no one holding the lock afterwards.
        FileLock held(lock, 0, 0600);
        ASSERT_TRUE(held.locked());
        // The holder lives in this same scope and cannot let go during the 150 ms, so the wait has
        // to run out.
        FileLock late(lock, 150, 0600);
        EXPECT_EQ(late.state(), FileLock::State::TimedOut);
        EXPECT_FALSE(late.locked());
    }
    // With no wait allowed, this succeeds only if neither the holder nor the abandoned wait still
    // has the lock.
    FileLock after(lock, 0, 0600);
    EXPECT_TRUE(after.locked());
    // Another process sees it taken while this one holds it.
    EXPECT_EQ(runInChild([&] { return FileLock(lock, 0, 0600).locked() ? 1 : 0; }, 30), 0);
}

TEST(StoreFiles, AWriteThatCannotTakeTheLockFailsAndChangesNothing) {
    tvtest::ScopedTempHome home;
    // Keeps the writes that are meant to fail short.
    setStoreLockTimeoutForTests(200);
    // A destructor does this so that it also runs when an ASSERT leaves the test early.
    struct RestoreTimeout {
        ~RestoreTimeout() { setStoreLockTimeoutForTests(0); }
    } restore;

    const QString ini = home.path() + "/Locked.ini";
    ASSERT_TRUE(iniWriteString(ini, "S", "k", "1"));
    RegKey k;
    ASSERT_TRUE(k.create(RegRoot::CurrentUser, "Software\\Vorne\\Locked"));
    ASSERT_TRUE(k.setDword("n", 1));
    const QString reg = userConfigDir() + "/registry-hkcu.json";

    const struct {
        const char* name;
        QString file;
        std::function<bool()> write;
        std::function<bool()> changed;
    } stores[] = {
        {"ini", ini, [&] { return iniWriteString(ini, "S", "k", "2"); },
         [&] { return iniReadString(ini, "S", "k") != QStringLiteral("1"); }},
        {"registry", reg, [&] { return k.setDword("n", 2); },
         [&] {
             // Reset first, so that the answer does not rest on what this process may remember of
             // the refused write.
             regResetForTests();
             return k.queryDword("n") != 1u;
         }},
    };
    for (const auto& s : stores) {
        SCOPED_TRACE(s.name);
        {
            // Another writer holds the lock (a second open file: flock locks do not nest across them).
            FileLock held(lockPathOf(s.file), 0, 0600);
            ASSERT_TRUE(held.locked());
            EXPECT_FALSE(s.write());
            EXPECT_FALSE(s.changed());
        }
        // The same write now succeeds, which shows that the held lock was what stopped it.
        EXPECT_TRUE(s.write());
        EXPECT_TRUE(s.changed());
    }
}
