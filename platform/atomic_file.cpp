/*
 * Replaces a file in one step: the new bytes collect in a temporary file beside the target, and a
 * rename puts it under the target's name once it is complete. The calls run open, write, commit;
 * an object dropped before commit deletes its temporary file and leaves the target as it was. The
 * first failure is kept in m_errno, and from then on writes and commit fail until open starts
 * afresh.
 */
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

// Follows a symbolic link first, because the final rename would otherwise replace the link itself
// and not the file it leads to.
QString resolveTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty()) return canonical;
        // A dangling link: write the file it names.
        const QString target = info.symLinkTarget();
        if (!target.isEmpty()) return target;
    }
    return info.absoluteFilePath();
}

// A rename changes the folder, so the folder needs its own fsync for the new name to survive a
// crash. "/d/a" gives "/d", "/a" gives "/" and a bare "a" gives ".".
void syncFolderOf(const QByteArray& encodedFile) {
    QByteArray folder = encodedFile;
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : folder.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: some file systems refuse fsync on folders
    ::close(fd);
}

bool renameNoReplaceEncoded(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    // Other errors, such as EEXIST for a taken name, are final. link also refuses an existing
    // name, so the fallback keeps the no-replace rule.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a second name, then the first goes.
    if (::link(from.constData(), to.constData()) != 0) return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

AtomicFile::AtomicFile(const QString& path, mode_t createMode)
    : m_target(resolveTarget(path)), m_createMode(createMode) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(OpenMode mode) {
    if (isOpen() || m_committed) return false;
    if ((mode & QIODevice::ReadOnly) || (mode & QIODevice::Append) || !(mode & QIODevice::WriteOnly))
        return false;
    const QByteArray target = QFile::encodeName(m_target);
    const qsizetype slash = target.lastIndexOf('/');
    // The temporary file shares the target's folder because rename cannot cross file systems.
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        m_errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = folder + '.' + name + ".tmp-" +
            QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL makes sure the file is new; a name already taken gives EEXIST and another random
        // suffix is tried.
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_createMode);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = candidate;
            break;
        }
        if (errno != EEXIST) {
            m_errno = errno;
            return false;
        }
    }
    if (m_fd < 0) {
        m_errno = EEXIST;
        return false;
    }
    // fchmod is not subject to the umask, so the replaced file's permission bits carry over
    // exactly.
    if (replacing && !m_modeAlways) ::fchmod(m_fd, old.st_mode & 07777);
    m_errno = 0;
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered | (mode & QIODevice::Text));
    return true;
}

qint64 AtomicFile::writeData(const char* data, qint64 len) {
    if (m_fd < 0 || m_errno != 0) return -1;
    // With 60000 bytes waiting, 10000 more would pass 65536, so the 60000 go out first and the
    // 10000 are buffered. Flushing before a large block keeps the bytes in order.
    if (m_buffer.size() + len > kBufferSize) {
        if (!flushBuffer()) return -1;
        if (len >= kBufferSize) return writeAll(data, len) ? len : -1; // large blocks go straight through
    }
    m_buffer.append(data, qsizetype(len));
    return len;
}

bool AtomicFile::flushBuffer() {
    const bool ok = writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

// write may accept only part of the block, so the loop continues with the rest.
bool AtomicFile::writeAll(const char* p, qint64 left) {
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        if (n == 0) {
            fail(EIO);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void AtomicFile::fail(int err) {
    if (m_errno == 0) m_errno = err ? err : EIO;
    setErrorString(errorText());
}

bool AtomicFile::commit() {
    if (m_fd < 0 || m_committed) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content.
    bool ok = m_errno == 0 && flushBuffer();
    if (ok && ::fsync(m_fd) != 0) {
        fail(errno);
        ok = false;
    }
    const int fd = m_fd;
    // Cleared before close so that discard cannot close the same descriptor number again.
    m_fd = -1;
    if (::close(fd) != 0 && ok) {
        fail(errno);
        ok = false;
    }
    if (ok && !(m_noReplace ? renameNoReplaceEncoded(m_tempPath, QFile::encodeName(m_target))
                            : ::rename(m_tempPath.constData(), QFile::encodeName(m_target).constData()) == 0)) {
        fail(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
        QIODevice::close();
        return false;
    }
    syncFolderOf(m_tempPath);
    m_tempPath.clear();
    m_committed = true;
    QIODevice::close();
    return true;
}

void AtomicFile::cancelWriting() { discard(); }

// Can be called repeatedly: commit leaves no descriptor and no temporary path, so the destructor
// then removes nothing.
void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
    }
    m_buffer.clear();
    if (isOpen()) QIODevice::close();
}

QString AtomicFile::errorText() const {
    return m_errno ? QString::fromLocal8Bit(std::strerror(m_errno)) : QString();
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes, int* err, mode_t createMode) {
    AtomicFile file(path, createMode);
    bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    // EIO stands in when a failure left no error number, as when open refuses the mode.
    if (err) *err = ok ? 0 : (file.error() ? file.error() : EIO);
    return ok;
}

bool renameNoReplace(const QString& from, const QString& to) {
    return renameNoReplaceEncoded(QFile::encodeName(from), QFile::encodeName(to));
}

// By default this signal ends the process when a write exceeds the file size limit. Ignored, write
// fails with EFBIG and writeAll reports it. The setting holds for the whole process.
void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace plat
