#include "platform/file_lock.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace plat {
namespace {
std::atomic<int> g_testTimeoutMs{0};
}

int storeLockTimeoutMs() {
    const int t = g_testTimeoutMs.load();
    return t > 0 ? t : kStoreLockTimeoutMs;
}

void setStoreLockTimeoutForTests(int ms) {
    g_testTimeoutMs.store(ms > 0 ? ms : 0);
}

namespace {

void emptyHandler(int) {}

// A real-time signal whose only use is to interrupt the waiting thread's blocking flock
// (installed once, without SA_RESTART); 0 when none is free.
int wakeSignal() {
    static const int sig = [] {
        for (int s = SIGRTMIN + 2; s <= SIGRTMAX - 2; ++s) {
            struct sigaction old {};
            if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
                continue;
            struct sigaction act {};
            act.sa_handler = emptyHandler;
            sigemptyset(&act.sa_mask);
            act.sa_flags = 0;
            if (::sigaction(s, &act, nullptr) == 0) return s;
        }
        return 0;
    }();
    return sig;
}

// What the waiting thread reports back.
struct Wait {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool cancelled = false;
    int rc = -1;
    int error = 0;
};

// Blocks in flock until the lock is granted or the wait is cancelled.
void waitForLock(int fd, int sig, Wait& w) {
    sigset_t only;
    sigfillset(&only);
    sigdelset(&only, sig);
    ::pthread_sigmask(SIG_SETMASK, &only, nullptr);
    int rc = -1;
    int error = EINTR;
    for (;;) {
        {
            std::lock_guard lock(w.mutex);
            if (w.cancelled) break;
        }
        rc = ::flock(fd, LOCK_EX);
        if (rc == 0) break;
        error = errno;
        if (error != EINTR) break;
    }
    std::lock_guard lock(w.mutex);
    w.rc = rc;
    w.error = rc == 0 ? 0 : error;
    w.done = true;
    w.changed.notify_all();
}

enum class Outcome { Locked, TimedOut, Failed, Unavailable };

// Waits in the kernel's queue of the lock, so a waiting writer is served when the holder lets
// go: a thread blocks in flock, and at the deadline it is interrupted by a signal sent to it
// alone (repeated until it has seen it).
Outcome waitBlocking(int fd, int timeoutMs, int* error) {
    const int sig = wakeSignal();
    if (sig == 0) return Outcome::Unavailable;
    Wait w;
    std::thread waiter;
    try {
        waiter = std::thread(waitForLock, fd, sig, std::ref(w));
    } catch (const std::system_error&) {
        return Outcome::Unavailable;
    }
    std::unique_lock lock(w.mutex);
    if (!w.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return w.done; })) {
        w.cancelled = true;
        while (!w.done) {
            ::pthread_kill(waiter.native_handle(), sig);
            w.changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return w.done; });
        }
    }
    const int rc = w.rc;
    *error = w.error;
    lock.unlock();
    waiter.join();
    if (rc == 0) return Outcome::Locked; // granted, even if only as the wait ended
    return *error == EINTR ? Outcome::TimedOut : Outcome::Failed;
}

// Polls with back-off: the fallback when no thread or signal can be had.
Outcome waitPolling(int fd, int timeoutMs, int* error) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Outcome::Locked;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = errno;
            return Outcome::Failed;
        }
        if (Clock::now() >= deadline) return Outcome::TimedOut;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// Who waits for the lock marks it with a read lock on one byte of the file (an
// open-file-description record lock, which flock does not meet): a taker that finds a mark
// lets the marked ones go first, so one that lets go and asks again at once does not take the
// lock back before the woken waiter runs. Where record locks are refused nobody marks and
// nobody defers.
constexpr off_t kWaitMarkByte = 1;

bool setWaitMark(int fd, bool on) {
    struct flock fl {};
    fl.l_type = on ? F_RDLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kWaitMarkByte;
    fl.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool othersWaiting(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK; // reports the marks of other descriptions only
    fl.l_whence = SEEK_SET;
    fl.l_start = kWaitMarkByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

FileLock::FileLock(const QString& lockPath, int timeoutMs, mode_t createMode) {
    const QByteArray local = QFile::encodeName(lockPath);
    // Read-only is enough for flock, so a lock file made by another user of a shared
    // folder can still be locked.
    do {
        m_fd = ::open(local.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, createMode);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    if (timeoutMs > 0)
        while (othersWaiting(m_fd) && msLeft(deadline) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Outcome outcome;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        outcome = Outcome::Locked;
    } else if (errno != EWOULDBLOCK) {
        m_error = errno;
        outcome = Outcome::Failed;
    } else if (msLeft(deadline) <= 0) {
        outcome = Outcome::TimedOut;
    } else {
        const bool marked = setWaitMark(m_fd, true);
        outcome = waitBlocking(m_fd, msLeft(deadline), &m_error);
        if (outcome == Outcome::Unavailable) outcome = waitPolling(m_fd, msLeft(deadline), &m_error);
        if (marked) setWaitMark(m_fd, false);
    }
    if (outcome == Outcome::Locked) {
        m_error = 0;
        m_state = State::Locked;
        return;
    }
    if (outcome == Outcome::TimedOut) {
        m_error = 0;
        m_state = State::TimedOut;
    }
    ::close(m_fd);
    m_fd = -1;
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd); // closing the only descriptor releases the lock
}

namespace {

// A read-only descriptor on a regular file; -1 otherwise.
int openRegularForLock(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How long a share lock waits for another taker's look-and-lock, which takes microseconds.
constexpr int kShareGateMs = 500;

struct flock wholeFile(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end, however the file grows
    return fl;
}

} // namespace

bool ShareLock::lock(const QString& path) {
    release();
    const int fd = openRegularForLock(path);
    if (fd < 0) return false;
    struct flock fl = wholeFile(F_RDLCK);
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

ShareLock::Take ShareLock::lockUnlessHeld(const QString& path) {
    release();
    const int fd = openRegularForLock(path);
    if (fd < 0) return Take::Failed;
    // A short exclusive flock on the file orders the takers: one looks and locks while the
    // others wait. flock and record locks do not meet, so it hides no share lock; where it
    // cannot be had (a file system that refuses it) the order below still keeps one of two
    // from missing the other.
    int gateError = 0;
    const bool gated = waitPolling(fd, kShareGateMs, &gateError) == Outcome::Locked;
    // Lock first, then look: of two taking at once, the later look sees the earlier lock.
    struct flock fl = wholeFile(F_RDLCK);
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    const int lockError = rc == 0 ? 0 : errno;
    bool elsewhere = rc != 0 && (lockError == EAGAIN || lockError == EACCES);
    if (rc == 0) {
        // Asking for a write lock reports the locks of other descriptions only.
        struct flock probe = wholeFile(F_WRLCK);
        elsewhere = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    if (gated) ::flock(fd, LOCK_UN);
    if (rc != 0 || elsewhere) {
        ::close(fd);
        return elsewhere ? Take::HeldElsewhere : Take::Failed;
    }
    m_fd = fd;
    m_path = path;
    return Take::Locked;
}

void ShareLock::release() {
    if (m_fd >= 0) ::close(m_fd); // the last descriptor of the description releases its lock
    m_fd = -1;
    m_path.clear();
}

bool ShareLock::isHeldElsewhere(const QString& path) {
    const int fd = openRegularForLock(path);
    if (fd < 0) return false;
    // Asking for a write lock reports any lock of another description, read locks included.
    struct flock fl = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace plat
