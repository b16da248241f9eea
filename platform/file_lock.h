#pragma once
// Cross-process serialisation of a store's read-modify-write: an advisory lock (flock) on a
// lock file beside the store ("<store>.lock"), held for the life of the object. The lock file
// stays after use; removing it would let two processes lock two different files.

#include <QString>

#include <sys/types.h>

namespace plat {

// How long a settings write waits for another process to finish its own before it fails.
// Writes take milliseconds; a lock held longer than this belongs to a process that hangs.
constexpr int kStoreLockTimeoutMs = 5000;

// The wait used by the settings stores: kStoreLockTimeoutMs unless a test shortened it.
int storeLockTimeoutMs();
// Tests: a shorter wait (a value <= 0 restores the default).
void setStoreLockTimeoutForTests(int ms);

class FileLock {
public:
    enum class State { Locked, TimedOut, Failed };

    // Opens (creating with the given mode) and locks the file, waiting up to timeoutMs in the
    // kernel's queue of the lock (a thread blocks in flock and is interrupted at the deadline
    // by a real-time signal sent to it alone), so a waiting writer is served when the holder
    // lets go. timeoutMs <= 0 tries once.
    FileLock(const QString& lockPath, int timeoutMs, mode_t createMode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return m_state == State::Locked; }
    State state() const { return m_state; }
    // The errno of a failed open or lock (0 when locked or timed out).
    int error() const { return m_error; }

private:
    int m_fd = -1;
    State m_state = State::Failed;
    int m_error = 0;
};

// A shared read lock on a whole file, kept while a document has the file open: an
// open-file-description lock, so it conflicts with other descriptors of this process as well
// as with other processes. Released by release() or the destructor.
class ShareLock {
public:
    ShareLock() = default;
    ~ShareLock() { release(); }
    ShareLock(const ShareLock&) = delete;
    ShareLock& operator=(const ShareLock&) = delete;

    // Locks a regular file for reading (a held lock is released first); false, nothing held,
    // when the file cannot be opened or another descriptor holds a conflicting lock.
    bool lock(const QString& path);

    enum class Take { Locked, HeldElsewhere, Failed };
    // Locks the file unless a descriptor other than this object's holds a lock on it (a held
    // lock is released first). The look and the lock are one step for every caller that
    // takes its lock this way: of two opening one file at once, one holds it and the other
    // finds it held. HeldElsewhere and Failed (no regular file, no lock) hold nothing.
    Take lockUnlessHeld(const QString& path);
    void release();
    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // True when a descriptor other than the caller's own ones holds a lock on the regular
    // file that would keep an exclusive user out (it only sees programs that lock).
    static bool isHeldElsewhere(const QString& path);

private:
    int m_fd = -1;
    QString m_path;
};

// The lock file of a store.
inline QString lockPathOf(const QString& storePath) {
    return storePath + QStringLiteral(".lock");
}

} // namespace plat
