// The file-system name of a folder: the network kinds by name (case as the system gives it)
// and the probe tests put in its place.

#include "platform/fs_kind.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace plat;

TEST(FsKind, NetworkNamesAndProbe) {
    for (const char* n : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs", "9p", "afs"})
        EXPECT_TRUE(isNetworkFileSystemName(n)) << n;
    for (const char* n : {"", "ext4", "tmpfs", "xfs", "btrfs", "fuse", "nfsd", "overlay"})
        EXPECT_FALSE(isNetworkFileSystemName(n)) << n;
    setFolderFileSystemNameProbe([](const QString&) { return QByteArray("CIFS"); });
    EXPECT_EQ(folderFileSystemName(QStringLiteral("/x")), QByteArray("cifs"));
    EXPECT_TRUE(isNetworkFolder(QStringLiteral("/x")));
    setFolderFileSystemNameProbe({});
    EXPECT_EQ(folderFileSystemName(QStringLiteral("/nonexistent-folder-of-test")), QByteArray());
}
