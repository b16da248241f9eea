// Extended attributes of files and the extra data a document holds across a save: names and
// values kept whole at every length the file system takes, refusals of what is not a regular
// file, the file-system probe and its stub.

#include "docsave_support.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

using plat::XattrStatus;

// Skips the test when the folder's file system keeps no user attributes.
#define SKIP_WITHOUT_USER_XATTRS(path)                                                                       \
    do {                                                                                                     \
        const XattrStatus probe_ = plat::setXattr((path), "user.tvan-probe", "1");                           \
        if (probe_ == XattrStatus::Unsupported) GTEST_SKIP() << "no user attributes on this file system";    \
        ASSERT_EQ(probe_, XattrStatus::Ok);                                                                  \
    } while (0)

QByteArray pattern(qsizetype n, char seed) {
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i) b[i] = char(seed + i * 7); // every byte value, zeros too
    return b;
}

TEST(DocSaveXattr, NamesAndValuesComeBackWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tvg"));
    ASSERT_TRUE(tvtest::writeBytes(path, "x"));
    SKIP_WITHOUT_USER_XATTRS(path);
    // Longer than the 260 characters of a fixed name buffer where the system allows it (255
    // bytes is the system's own limit); values with zero bytes, empty, and large ones.
    const struct {
        int nameLen;
        qsizetype valueLen;
    } cases[] = {{1, 0}, {1, 1}, {40, 300}, {250, 10}, {100, 2500}};
    for (const auto& c : cases) {
        const QByteArray name = "user." + QByteArray(c.nameLen, 'n') + QByteArray::number(c.nameLen);
        const QByteArray value = pattern(c.valueLen, char(c.nameLen));
        const XattrStatus set = plat::setXattr(path, name.left(255), value);
        if (set == XattrStatus::Failed && c.valueLen > 1000) continue; // the file system's room per file
        ASSERT_EQ(set, XattrStatus::Ok) << c.nameLen << " " << c.valueLen;
        QByteArray back;
        ASSERT_EQ(plat::getXattr(path, name.left(255), &back), XattrStatus::Ok);
        EXPECT_EQ(back, value) << c.nameLen << " " << c.valueLen;
        EXPECT_EQ(plat::setXattr(path, name.left(255), QByteArray()), XattrStatus::Ok);
    }
    std::vector<QByteArray> names;
    ASSERT_EQ(plat::listXattrNames(path, &names), XattrStatus::Ok);
    EXPECT_NE(std::find(names.begin(), names.end(), QByteArray("user.tvan-probe")), names.end());
    // Above the cap nothing is sent to the system.
    EXPECT_EQ(plat::setXattr(path, "user.big", QByteArray(plat::kXattrValueMax + 1, 'b')), XattrStatus::TooLarge);
    QByteArray missing;
    EXPECT_EQ(plat::getXattr(path, "user.none", &missing), XattrStatus::Missing);
}

TEST(DocSaveXattr, OnlyRegularFilesAreOpened) {
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("r.tvg"));
    ASSERT_TRUE(tvtest::writeBytes(regular, "x"));
    const QString fifo = dir.filePath(QStringLiteral("pipe.tvg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.tvg"));
    ASSERT_TRUE(QFile::link(regular, link));
    const struct {
        QString path;
        XattrStatus expected;
    } cases[] = {{dir.filePath(QStringLiteral("none.tvg")), XattrStatus::Missing},
                 {fifo, XattrStatus::NotRegular},
                 {link, XattrStatus::NotRegular},
                 {dir.path(), XattrStatus::NotRegular}};
    for (const auto& c : cases) {
        std::vector<plat::Xattr> attrs;
        EXPECT_EQ(plat::readUserXattrs(c.path, &attrs), c.expected) << c.path.toStdString();
        EXPECT_EQ(plat::setXattr(c.path, "user.a", "1"), c.expected) << c.path.toStdString();
    }
    // Names outside the user name space are never written from held data.
    EXPECT_EQ(plat::writeUserXattrs(regular, {{"trusted.a", "1"}}), XattrStatus::Failed);
    EXPECT_EQ(plat::writeUserXattrs(regular, {{"user.", "1"}}), XattrStatus::Failed);
}

TEST(DocSaveXattr, FileSystemProbeAndItsStub) {
    QTemporaryDir dir;
    struct statfs sf {};
    ASSERT_EQ(::statfs(QFile::encodeName(dir.path()).constData(), &sf), 0);
    // A file not written yet is asked through its folder.
    EXPECT_EQ(plat::fileSystemType(dir.filePath(QStringLiteral("new.tvg"))), static_cast<unsigned long>(sf.f_type));
    const struct {
        unsigned long type;
        int network;
    } kinds[] = {{0x6969UL, 1}, {0xFF534D42UL, 1}, {0xFE534D42UL, 1}, {0x517BUL, 1}, {0x01021997UL, 1},
                 {0x65735546UL, 1}, {0xEF53UL, 0}, {0x01021994UL, 0}, {0x9123683EUL, 0}, {0UL, 0}};
    for (const auto& k : kinds) {
        EXPECT_EQ(plat::isNetworkFileSystemType(k.type), k.network) << std::hex << k.type;
        plat::setFileSystemTypeProbeForTests([&](const QString&) { return k.type; });
        EXPECT_EQ(plat::isOnNetworkFileSystem(dir.path()), k.network);
    }
    plat::setFileSystemTypeProbeForTests({});
    EXPECT_EQ(plat::fileSystemType(dir.path()), static_cast<unsigned long>(sf.f_type));
}

// ---- the document's held data ----

class DocSaveStreams : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CZilDoc doc;
};

TEST_F(DocSaveStreams, BackupRestoreAndClear) {
    const QString oldFile = dir.filePath(QStringLiteral("old.tvg"));
    const QString newFile = dir.filePath(QStringLiteral("new.tvg"));
    ASSERT_TRUE(tvtest::writeBytes(oldFile, "old"));
    ASSERT_TRUE(tvtest::writeBytes(newFile, "new"));

    // Nothing to hold: read, nothing kept, nothing written back.
    EXPECT_EQ(doc.ckBackupStream(oldFile), 1);
    EXPECT_TRUE(doc.m_holdBuffers.empty());
    EXPECT_EQ(doc.ckRestoreStream(newFile), 0);

    SKIP_WITHOUT_USER_XATTRS(oldFile);
    const QByteArray longName = "user." + QByteArray(240, 'L');
    const QByteArray bigValue = pattern(1500, 3);
    ASSERT_EQ(plat::setXattr(oldFile, longName, bigValue), XattrStatus::Ok);
    ASSERT_EQ(plat::setXattr(oldFile, "user.note", "赤の線は仮"), XattrStatus::Ok);

    ASSERT_EQ(doc.ckBackupStream(oldFile), 1);
    // Three attributes (the probe too), each a name and a value piece, sizes alongside.
    ASSERT_EQ(doc.m_holdBuffers.size(), 6u);
    ASSERT_EQ(doc.m_holdSizes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(doc.m_holdSizes[i], DWORD(doc.m_holdBuffers[i].size()));
    // A second backup before restore or clear is refused and keeps the first set.
    ASSERT_TRUE(tvtest::writeBytes(dir.filePath(QStringLiteral("other.tvg")), "o"));
    EXPECT_EQ(doc.ckBackupStream(dir.filePath(QStringLiteral("other.tvg"))), 0);
    EXPECT_EQ(doc.m_holdBuffers.size(), 6u);

    // A file that cannot be opened keeps the pieces for the next try.
    EXPECT_EQ(doc.ckRestoreStream(dir.filePath(QStringLiteral("gone.tvg"))), 0);
    EXPECT_EQ(doc.m_holdBuffers.size(), 6u);

    ASSERT_EQ(doc.ckRestoreStream(newFile), 1);
    EXPECT_TRUE(doc.m_holdBuffers.empty());
    QByteArray back;
    ASSERT_EQ(plat::getXattr(newFile, longName, &back), XattrStatus::Ok);
    EXPECT_EQ(back, bigValue);
    ASSERT_EQ(plat::getXattr(newFile, "user.note", &back), XattrStatus::Ok);
    EXPECT_EQ(QString::fromUtf8(back), QStringLiteral("赤の線は仮"));

    // Clear frees what a backup held; a restore then writes nothing.
    ASSERT_EQ(doc.ckBackupStream(oldFile), 1);
    doc.ckClearStream();
    EXPECT_TRUE(doc.m_holdBuffers.empty());
    EXPECT_TRUE(doc.m_holdSizes.empty());
    EXPECT_EQ(doc.ckRestoreStream(newFile), 0);
}

} // namespace
