// File kinds by extension and by file header.

#include "res/zil_res.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text from the last "." on (".tvg"), or a null string when there is none.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// Equal ignoring case.
bool sameText(const QString& a, const char16_t* b) {
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

// Reads up to size bytes from the start of a regular file; the count read, or -1.
// Other kinds of files (folders, pipes, devices) are not read: a pipe would block.
ssize_t readHead(const QString& path, unsigned char* buffer, size_t size) {
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    ssize_t total = -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        total = 0;
        while (size_t(total) < size) {
            const ssize_t n = ::read(fd, buffer + total, size - size_t(total));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += n;
        }
    }
    ::close(fd);
    return total;
}

} // namespace

int IsZilDataFileType(const QString& name) {
    const QString ext = extensionOf(name);
    if (ext.isNull()) return 0;
    const QString after = ext.mid(1);
    if (sameText(after, u"tvg")) return 1;
    if (sameText(after, u"syd")) return 2;
    return 0;
}

int IsZilDataFile(const QString* folder, const QString& name, int checkA, int checkB) {
    const int kind = IsZilDataFileType(name);
    if (kind == 0 || (checkA == 0 && checkB == 0)) return kind;
    const QString path = folder ? *folder + name : name;
    if (path.isEmpty()) return 0;
    const QFileInfo info(path);
    return (info.exists() && !info.isDir()) ? 1 : 0;
}

int IsQuorinFileType(const QString& path) {
    static const unsigned char kHeader[8] = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};
    if (path.isEmpty()) return 0;
    unsigned char head[sizeof kHeader];
    if (readHead(path, head, sizeof head) != ssize_t(sizeof head)) return 0;
    return std::memcmp(head, kHeader, sizeof kHeader) == 0 ? 1 : 0;
}

int IsQuorinFile(const QString* folder, const QString& name) {
    const QString ext = extensionOf(name);
    if (ext.isNull()) return 0;
    if (!sameText(ext, u".dwg") && !sameText(ext, u".dwx")) return 0;
    QString path = name;
    if (folder && !folder->isEmpty() && !name.startsWith(u'/'))
        path = folder->endsWith(u'/') ? *folder + name : *folder + u'/' + name;
    return IsQuorinFileType(path);
}

int _ZilIsSupportedExtent(const QString& path) {
    const QString ext = extensionOf(path);
    if (ext.isNull()) return -1;
    if (sameText(ext, u".dxf")) return 2;
    if (sameText(ext, u".dwg")) return IsQuorinFileType(path) == 1 ? 4 : 2;
    if (sameText(ext, u".sfc") || sameText(ext, u".p21")) return 3;
    if (sameText(ext, u".dwx")) return 4;
    if (sameText(ext, u".pdf")) return 5;
    if (IsZilDataFileType(path) != 0) return 0;
    return -1;
}
