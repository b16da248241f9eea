#pragma once
// The kind of file system a folder lives on, by the name the system gives it (nfs, cifs, ...),
// and whether that is a network share on which a file is better written locally first and
// then copied. Tests replace the name through a probe.

#include <QByteArray>
#include <QString>

#include <functional>

namespace plat {

// The file system's name of the folder (lower case; empty when unknown).
QByteArray folderFileSystemName(const QString& folder);
// nfs, nfs4, cifs, smb3, smbfs, fuse.sshfs, davfs, 9p or afs.
bool isNetworkFileSystemName(const QByteArray& name);
bool isNetworkFolder(const QString& folder);
// Tests: the name every folder reports; an empty function restores the system's.
void setFolderFileSystemNameProbe(std::function<QByteArray(const QString&)> probe);

} // namespace plat
