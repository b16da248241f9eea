#pragma once
// Identifies one version of a file on disk, so cached contents can be checked cheaply.
// Atomic rewrites give a new inode, so a rewrite is seen even within one clock tick.

#include <QFile>
#include <QString>

#include <cstdint>
#include <sys/stat.h>

namespace plat {

// Device, inode, size and modification time of a file; exists false when it cannot be seen.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file as it is now.
inline FileStamp fileStampOf(const QString& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

} // namespace plat
