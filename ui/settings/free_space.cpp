#include "ui/settings/free_space.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace tvui {
namespace {

FreeSpaceQuery& query() {
    static FreeSpaceQuery q;
    return q;
}

std::optional<uint64_t> systemFreeBytes(const QString& folder) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return std::nullopt;
    // Blocks available to unprivileged writers: what a settings write can really use.
    return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
}

// The path itself when it is an existing folder, else the nearest existing folder above it.
QString existingFolderOf(const QString& path) {
    QString p = QDir::cleanPath(path);
    while (!p.isEmpty()) {
        const QFileInfo fi(p);
        if (fi.isDir()) return p;
        const QString parent = fi.path();
        if (parent == p) break;
        p = parent;
    }
    return QString();
}

} // namespace

std::optional<uint64_t> volumeFreeBytes(const QString& path) {
    const QString folder = existingFolderOf(path);
    if (folder.isEmpty()) return std::nullopt;
    const FreeSpaceQuery q = query();
    return q ? q(folder) : systemFreeBytes(folder);
}

FreeSpaceQuery setFreeSpaceQuery(FreeSpaceQuery q) {
    FreeSpaceQuery previous = std::move(query());
    query() = std::move(q);
    return previous;
}

} // namespace tvui
