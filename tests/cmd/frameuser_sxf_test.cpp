// The main frame's list of SXF managed files: counted registrations, kept files, empty folders
// removed, and deletion only inside the working folders the program made.

#include "frameuser_support.h"

#include "db/core/base.h"

#include <QDir>
#include <QFileInfo>

namespace {

using tvtest::writeBytes;

class SxfManagedTest : public tvtest::FrameUserTest {
protected:
    void SetUp() override {
        FrameUserTest::SetUp();
        m_work = m_home.path() + QStringLiteral("/plan.sfc.Files");
        ASSERT_TRUE(QDir().mkpath(m_work));
        m_frame->ckAddSxfWorkFolder(m_work);
    }
    QString file(const QString& folder, const QString& name) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(tvtest::writeBytes(path, QByteArrayLiteral("raster")));
        return path;
    }
    QString m_work;
};

TEST_F(SxfManagedTest, CountedReleaseDeletesTheLastFileAndItsFolder) {
    const QString a = file(m_work, QStringLiteral("a.tif"));
    m_frame->ckSetManageSxfFiles(a);
    m_frame->ckSetManageSxfFiles(a);
    EXPECT_EQ(m_frame->ckGetManageSxfFiles().value(a).count, 2);
    EXPECT_EQ(m_frame->ckGetManageSxfFiles().value(a).keep, 0);

    m_frame->ckDelManageSxfFiles(a);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(m_frame->ckGetManageSxfFiles().value(a).count, 1);
    m_frame->ckDelManageSxfFiles(a);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(m_frame->ckGetManageSxfFiles().contains(a));
    EXPECT_FALSE(QFileInfo::exists(m_work)); // it was the last file there
}

TEST_F(SxfManagedTest, FolderStaysWhileOtherFilesAreInIt) {
    const QString a = file(m_work, QStringLiteral("a.tif"));
    const QString b = file(m_work, QStringLiteral("b.tvg"));
    m_frame->ckSetManageSxfFiles(a);
    m_frame->ckDelManageSxfFiles(a);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo(m_work).isDir());
    // Releasing an unknown name still removes the folder once it is empty.
    QFile::remove(b);
    m_frame->ckDelManageSxfFiles(m_work + QStringLiteral("/never.tif"));
    EXPECT_FALSE(QFileInfo::exists(m_work));
}

TEST_F(SxfManagedTest, KeptFilesSurviveReleaseAndTheEnd) {
    const QString kept = file(m_work, QStringLiteral("kept.tif"));
    const QString dropped = file(m_work, QStringLiteral("dropped.tif"));
    m_frame->ckSetSaveSxfRef(kept); // not listed yet: ignored
    EXPECT_FALSE(m_frame->ckGetManageSxfFiles().contains(kept));
    m_frame->ckSetManageSxfFiles(kept);
    m_frame->ckSetSaveSxfRef(kept);
    m_frame->ckSetManageSxfFiles(dropped);
    m_frame->ckDelManageSxfFiles(kept);
    EXPECT_TRUE(QFileInfo::exists(kept));

    // The frame's end deletes what is not kept.
    m_frame->close();
    m_app->ExitInstance();
    m_app.reset();
    m_frame = nullptr;
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(dropped));
}

TEST_F(SxfManagedTest, NothingOutsideTheWorkingFoldersIsDeleted) {
    // Names in an SXF file can point anywhere: up and out, a link, another folder.
    const QString outside = m_home.path() + QStringLiteral("/mine");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString victim = file(outside, QStringLiteral("victim.tvg"));
    const QString link = m_work + QStringLiteral("/link.tif");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString emptyOther = m_home.path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(emptyOther));
    const QString names[] = {victim, m_work + QStringLiteral("/../mine/victim.tvg"), link,
                             emptyOther + QStringLiteral("/x.tif")};
    for (const QString& n : names) {
        m_frame->ckSetManageSxfFiles(n);
        m_frame->ckDelManageSxfFiles(n);
        EXPECT_FALSE(m_frame->ckGetManageSxfFiles().contains(n)) << n.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(emptyOther).isDir());
    EXPECT_TRUE(QFileInfo(outside).isDir());

    for (const QString& n : names) m_frame->ckSetManageSxfFiles(n);
    m_frame->ckDeleteUnkeptSxfFiles();
    EXPECT_TRUE(m_frame->ckGetManageSxfFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(victim));

    // A working folder swapped for a link after it was made is no longer ours.
    const QString swapped = m_home.path() + QStringLiteral("/b.sfc.Files");
    ASSERT_TRUE(QDir().mkpath(swapped));
    m_frame->ckAddSxfWorkFolder(swapped);
    ASSERT_TRUE(QDir(swapped).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, swapped));
    m_frame->ckSetManageSxfFiles(swapped + QStringLiteral("/victim.tvg"));
    m_frame->ckDelManageSxfFiles(swapped + QStringLiteral("/victim.tvg"));
    EXPECT_TRUE(QFileInfo::exists(victim));
}

TEST_F(SxfManagedTest, TheReadersFolderOfTheLastReadIsAWorkingFolder) {
    struct Case {
        const char* source;   // made beside the folder when not empty
        const char* folder;
        bool ours;
    };
    const Case cases[] = {
        {"d.sfc", "d.sfc.Files", true},
        {"e.P21", "e.P21.Files", true},
        {"", "gone.sfc.Files", false},        // no drawing of that name
        {"f.tvg", "f.tvg.Files", false},      // not an SXF drawing
        {"g.sfc", "g.sfc.Other", false},      // not the reader's folder name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = m_home.path() + u'/' + QString::fromUtf8(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (*c.source) file(m_home.path(), QString::fromUtf8(c.source));
        CZlBase::sm_csSXF_Path = folder + u'/';
        const QString fig = file(folder, QStringLiteral("fig.tvg"));
        m_frame->ckSetManageSxfFiles(fig);
        m_frame->ckDelManageSxfFiles(fig);
        EXPECT_EQ(!QFileInfo::exists(fig), c.ours);
        EXPECT_EQ(!QFileInfo::exists(folder), c.ours);
    }
    // A failed read releases the folder itself: removed when it is empty.
    const QString folder = m_home.path() + QStringLiteral("/d.sfc.Files");
    ASSERT_TRUE(QDir().mkpath(folder));
    CZlBase::sm_csSXF_Path = folder + u'/';
    m_frame->ckDelManageSxfFiles(CZlBase::sm_csSXF_Path);
    EXPECT_FALSE(QFileInfo::exists(folder));
    CZlBase::sm_csSXF_Path.clear();
}

TEST_F(SxfManagedTest, RasterFoldersAnnouncedOnTheBusAreWorkingFolders) {
    // Without an append command running the document keeps nothing, but the folder is ours.
    const QString raster = m_home.path() + QStringLiteral("/raster");
    ASSERT_TRUE(QDir().mkpath(raster));
    EXPECT_EQ(zilmsg::send(zilmsg::SetSXFFiles{raster}), 1);
    const QString r = file(raster, QStringLiteral("r.tif"));
    EXPECT_TRUE(m_frame->ckIsInSxfWorkFolder(r));
    m_frame->ckSetManageSxfFiles(r);
    m_frame->ckDelManageSxfFiles(r);
    EXPECT_FALSE(QFileInfo::exists(raster));
    EXPECT_EQ(zilmsg::send(zilmsg::SetSXFFiles{}), 1);
    // A file named on the bus does not make its folder ours.
    const QString mine = m_home.path() + QStringLiteral("/mine");
    ASSERT_TRUE(QDir().mkpath(mine));
    const QString kept = file(mine, QStringLiteral("k.tif"));
    EXPECT_EQ(zilmsg::send(zilmsg::SetSXFFiles{kept}), 1);
    EXPECT_FALSE(m_frame->ckIsInSxfWorkFolder(kept));
}

} // namespace
