#include "platform/xattr.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace plat {
namespace {

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

XattrStatus statusOfErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return XattrStatus::Missing;
    case ELOOP:
        return XattrStatus::NotRegular;
    case ENOTSUP:
        return XattrStatus::Unsupported;
    case E2BIG:
        return XattrStatus::TooLarge;
    default:
        return XattrStatus::Failed;
    }
}

// Opens a regular file without following a link and without waiting on a pipe.
XattrStatus openRegularXattr(const QString& path, Fd* out) {
    const QByteArray local = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return statusOfErrno(errno);
    out->fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return XattrStatus::Failed;
    if (!S_ISREG(st.st_mode)) return XattrStatus::NotRegular;
    return XattrStatus::Ok;
}

// The name list of an open file, asked by size first; a list that grows between the two calls
// is asked again.
XattrStatus listNames(int fd, std::vector<QByteArray>* names) {
    names->clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return statusOfErrno(errno);
        if (size > kXattrListMax) return XattrStatus::TooLarge;
        if (size == 0) return XattrStatus::Ok;
        QByteArray buf(qsizetype(size), '\0');
        const ssize_t got = ::flistxattr(fd, buf.data(), size_t(buf.size()));
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return statusOfErrno(errno);
        qsizetype start = 0;
        for (qsizetype i = 0; i < got; ++i) {
            if (buf.at(i) != '\0') continue;
            if (i > start) names->push_back(buf.mid(start, i - start));
            start = i + 1;
        }
        // A last name without its terminator (never from a sane system) is kept as well.
        if (start < got) names->push_back(buf.mid(start, got - start));
        return XattrStatus::Ok;
    }
    return XattrStatus::Failed;
}

XattrStatus getValue(int fd, const QByteArray& name, QByteArray* value) {
    value->clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0) return errno == ENODATA ? XattrStatus::Missing : statusOfErrno(errno);
        if (size > kXattrValueMax) return XattrStatus::TooLarge;
        QByteArray buf(qsizetype(size), '\0');
        if (size == 0) {
            *value = buf;
            return XattrStatus::Ok;
        }
        const ssize_t got = ::fgetxattr(fd, name.constData(), buf.data(), size_t(buf.size()));
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return errno == ENODATA ? XattrStatus::Missing : statusOfErrno(errno);
        buf.truncate(qsizetype(got));
        *value = buf;
        return XattrStatus::Ok;
    }
    return XattrStatus::Failed;
}

XattrStatus setValueXattr(int fd, const QByteArray& name, const QByteArray& value) {
    if (name.isEmpty() || name.contains('\0')) return XattrStatus::Failed;
    if (value.size() > kXattrValueMax) return XattrStatus::TooLarge;
    if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
        return statusOfErrno(errno);
    return XattrStatus::Ok;
}

bool isUserName(const QByteArray& name) {
    return name.startsWith("user.") && name.size() > 5 && !name.contains('\0');
}

std::mutex g_probeMutex;
std::function<unsigned long(const QString&)> g_probe;

unsigned long systemType(const QString& path) {
    struct statfs sf {};
    if (::statfs(QFile::encodeName(path).constData(), &sf) == 0) return static_cast<unsigned long>(sf.f_type);
    // A file not written yet: its folder tells.
    const QString dir = QFileInfo(path).absolutePath();
    if (::statfs(QFile::encodeName(dir).constData(), &sf) == 0) return static_cast<unsigned long>(sf.f_type);
    return 0;
}

} // namespace

XattrStatus listXattrNames(const QString& path, std::vector<QByteArray>* names) {
    names->clear();
    Fd f;
    const XattrStatus st = openRegularXattr(path, &f);
    if (st != XattrStatus::Ok) return st;
    return listNames(f.fd, names);
}

XattrStatus getXattr(const QString& path, const QByteArray& name, QByteArray* value) {
    value->clear();
    Fd f;
    const XattrStatus st = openRegularXattr(path, &f);
    if (st != XattrStatus::Ok) return st;
    return getValue(f.fd, name, value);
}

XattrStatus setXattr(const QString& path, const QByteArray& name, const QByteArray& value) {
    Fd f;
    const XattrStatus st = openRegularXattr(path, &f);
    if (st != XattrStatus::Ok) return st;
    return setValueXattr(f.fd, name, value);
}

XattrStatus readUserXattrs(const QString& path, std::vector<Xattr>* out) {
    out->clear();
    Fd f;
    XattrStatus st = openRegularXattr(path, &f);
    if (st != XattrStatus::Ok) return st;
    std::vector<QByteArray> names;
    st = listNames(f.fd, &names);
    if (st != XattrStatus::Ok) return st;
    for (const QByteArray& name : names) {
        if (!isUserName(name)) continue;
        Xattr a;
        a.name = name;
        st = getValue(f.fd, name, &a.value);
        if (st == XattrStatus::Missing) continue; // removed meanwhile
        if (st != XattrStatus::Ok) {
            out->clear();
            return st;
        }
        out->push_back(std::move(a));
    }
    return XattrStatus::Ok;
}

XattrStatus writeUserXattrs(const QString& path, const std::vector<Xattr>& attrs) {
    Fd f;
    XattrStatus st = openRegularXattr(path, &f);
    if (st != XattrStatus::Ok) return st;
    for (const Xattr& a : attrs) {
        if (!isUserName(a.name)) return XattrStatus::Failed;
        st = setValueXattr(f.fd, a.name, a.value);
        if (st != XattrStatus::Ok) return st;
    }
    return XattrStatus::Ok;
}

unsigned long fileSystemType(const QString& path) {
    std::function<unsigned long(const QString&)> probe;
    {
        std::lock_guard<std::mutex> lock(g_probeMutex);
        probe = g_probe;
    }
    return probe ? probe(path) : systemType(path);
}

int isNetworkFileSystemType(unsigned long type) {
    switch (type) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x01021997UL: // 9P
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x00C36400UL: // Ceph
    case 0x73757245UL: // Coda
    case 0x564CUL:     // NCP
    case 0x65735546UL: // FUSE
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return 1;
    default:
        return 0;
    }
}

int isOnNetworkFileSystem(const QString& path) { return isNetworkFileSystemType(fileSystemType(path)); }

void setFileSystemTypeProbeForTests(std::function<unsigned long(const QString&)> probe) {
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_probe = std::move(probe);
}

} // namespace plat
