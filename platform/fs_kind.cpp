/*
 * Finds a folder's file system name, from the probe if one is set and otherwise from QStorageInfo,
 * and checks it against a fixed list of network names.
 */
#include "platform/fs_kind.h"

#include <QStorageInfo>

#include <mutex>

namespace plat {
namespace {

std::mutex g_kindMutex;
std::function<QByteArray(const QString&)> g_kindProbe;

} // namespace

QByteArray folderFileSystemName(const QString& folder) {
    std::function<QByteArray(const QString&)> probe;
    {
        std::lock_guard<std::mutex> lock(g_kindMutex);
        // Copied so that the probe runs unlocked; one that calls the setter would otherwise
        // deadlock.
        probe = g_kindProbe;
    }
    if (probe) return probe(folder).toLower();
    const QStorageInfo info(folder);
    return info.isValid() ? info.fileSystemType().toLower() : QByteArray();
}

bool isNetworkFileSystemName(const QByteArray& name) {
    static const char* const kNames[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs", "9p", "afs"};
    // Whole-name, case-sensitive match: "NFS" or an empty name gives false.
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

bool isNetworkFolder(const QString& folder) { return isNetworkFileSystemName(folderFileSystemName(folder)); }

void setFolderFileSystemNameProbe(std::function<QByteArray(const QString&)> probe) {
    std::lock_guard<std::mutex> lock(g_kindMutex);
    g_kindProbe = std::move(probe);
}

} // namespace plat
