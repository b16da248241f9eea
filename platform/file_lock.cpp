#include "platform/file_lock.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Locked;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = errno;
            break;
        }
        if (Clock::now() >= deadline) {
            m_state = State::TimedOut;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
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
