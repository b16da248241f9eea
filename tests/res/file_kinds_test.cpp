// File kinds by extension and by the archive header.

#include "res/zil_res.h"
#include "tests/res/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Classifies files by the last extension of their name and, for drawings, by whether the content
// begins with these eight bytes. The tests create small files in a temporary folder and pass
// either full paths or a folder and a name to the functions. Extension checks come first, then
// checks that look at the disk, and finally the combination of both, where the same extension
// gives a different kind depending on the content.
const QByteArray kArchiveHeader("!<arch>\n");

// Each test gets a new fixture object and with it an empty folder of its own, which QTemporaryDir
// removes afterwards. File names can therefore repeat between tests.
class FileKinds : public ::testing::Test {
protected:
    // Writes a file in the temporary folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) {
        // The file is closed when f goes out of scope, so its bytes are written out before the
        // caller uses the returned path.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Only the last extension counts, in either letter case: a.syd.tvg is 1 and a.tvg.bak is 0. A dot
// in a folder name is no extension, as /d.tvg/a shows.
TEST_F(FileKinds, DataFileTypeByExtension) {
    const struct {
        const char16_t* name;
        int kind;
    } cases[] = {
        {u"", 0},      {u"a", 0},         {u"a.", 0},        {u"a.tvg", 1},  {u"A.TVG", 1},    {u"a.SYD", 2},
        {u"a.txt", 0}, {u"a.syd.tvg", 1}, {u"a.tvg.bak", 0}, {u"a.tvgx", 0}, {u"/d.tvg/a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsZilDataFileType(QString::fromUtf16(c.name)), c.kind)
            << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(IsZilDataFileType(QString()), 0);
}

TEST_F(FileKinds, DataFileExistenceCheck) {
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    // Without checks the kind alone decides; the disk is not looked at.
    EXPECT_EQ(IsZilDataFile(nullptr, QStringLiteral("x.tvg"), 0, 0), 1);
    EXPECT_EQ(IsZilDataFile(&folder, QStringLiteral("x.syd"), 0, 0), 2);
    // Either of the last two arguments alone switches on the disk check: this line sets the first,
    // the next line the second.
    EXPECT_EQ(IsZilDataFile(&folder, QStringLiteral("x.tvg"), 1, 0), 0); // missing
    EXPECT_EQ(IsZilDataFile(&folder, QStringLiteral("x.tvg"), 0, 1), 0);
    write(QStringLiteral("x.tvg"), "data");
    EXPECT_EQ(IsZilDataFile(&folder, QStringLiteral("x.tvg"), 1, 0), 1);
    // With no folder, the name itself is the full path.
    EXPECT_EQ(IsZilDataFile(nullptr, path(QStringLiteral("x.tvg")), 1, 0), 1);
    write(QStringLiteral("x.txt"), "data");
    EXPECT_EQ(IsZilDataFile(&folder, QStringLiteral("x.txt"), 1, 0), 0);
    // The extension matches, but a folder must not pass as a data file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d.syd")));
    EXPECT_EQ(IsZilDataFile(&folder, QStringLiteral("d.syd"), 1, 0), 0); // a folder
}

TEST_F(FileKinds, ArchiveHeader) {
    EXPECT_EQ(IsQuorinFileType(write(QStringLiteral("h.bin"), kArchiveHeader)), 1);
    EXPECT_EQ(IsQuorinFileType(write(QStringLiteral("l.bin"), kArchiveHeader + QByteArray(100, 'x'))), 1);
    // Seven of the eight bytes are not enough, and on the next line a different last byte fails as
    // well. A missing file, a folder and an empty name give 0 too.
    EXPECT_EQ(IsQuorinFileType(write(QStringLiteral("s.bin"), kArchiveHeader.left(7))), 0);
    EXPECT_EQ(IsQuorinFileType(write(QStringLiteral("o.bin"), "!<arch>\r")), 0);
    EXPECT_EQ(IsQuorinFileType(write(QStringLiteral("e.bin"), QByteArray())), 0);
    EXPECT_EQ(IsQuorinFileType(path(QStringLiteral("missing.bin"))), 0);
    EXPECT_EQ(IsQuorinFileType(dir.path()), 0);
    EXPECT_EQ(IsQuorinFileType(QString()), 0);
}

TEST_F(FileKinds, NamedPipeIsNotWaitedFor) {
    const QString fifo = path(QStringLiteral("p.dwg"));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. A
    // check that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(IsQuorinFileType(fifo), 0);
    // Without a readable header the extension decides, so the pipe counts as a plain drawing.
    EXPECT_EQ(_ZilIsSupportedExtent(fifo), 2);
}

TEST_F(FileKinds, ArchivedDrawingInAFolder) {
    // The folder is not the current directory: the name must be looked up inside it.
    ASSERT_NE(QDir::currentPath(), dir.path());
    write(QStringLiteral("x.dwg"), kArchiveHeader);
    write(QStringLiteral("y.DWX"), kArchiveHeader);
    // The right header under the wrong extension; plain.dwg below is the reverse. Both conditions
    // must hold for a result of 1.
    write(QStringLiteral("z.txt"), kArchiveHeader);
    write(QStringLiteral("plain.dwg"), "AC1015");
    const QString folder = dir.path();
    const QString withSlash = folder + u'/';
    EXPECT_EQ(IsQuorinFile(&folder, QStringLiteral("x.dwg")), 1);
    // The folder may be given with or without its closing slash.
    EXPECT_EQ(IsQuorinFile(&withSlash, QStringLiteral("x.dwg")), 1);
    EXPECT_EQ(IsQuorinFile(&folder, QStringLiteral("y.DWX")), 1);
    EXPECT_EQ(IsQuorinFile(&folder, QStringLiteral("z.txt")), 0);
    EXPECT_EQ(IsQuorinFile(&folder, QStringLiteral("plain.dwg")), 0);
    EXPECT_EQ(IsQuorinFile(&folder, QStringLiteral("missing.dwg")), 0);
    EXPECT_EQ(IsQuorinFile(&folder, QString()), 0);
    EXPECT_EQ(IsQuorinFile(nullptr, path(QStringLiteral("x.dwg"))), 1);
    const QString other = QStringLiteral("/nonexistent-folder");
    EXPECT_EQ(IsQuorinFile(&other, path(QStringLiteral("x.dwg"))), 1); // absolute name wins
}

// The bare names in the table are judged by extension, with -1 for unsupported ones. A .dwg file
// needs its content as well: 4 with the archive header, 2 without it or when the file is missing.
TEST_F(FileKinds, SupportedExtent) {
    const struct {
        const char16_t* name;
        int kind;
    } cases[] = {
        {u"", -1},      {u"a", -1},    {u"a.", -1},   {u"a.DXF", 2}, {u"a.tvg", 0}, {u"a.SYD", 0},
        {u"a.txt", -1}, {u"a.sfc", 3}, {u"a.P21", 3}, {u"a.dwx", 4}, {u"a.Pdf", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_ZilIsSupportedExtent(QString::fromUtf16(c.name)), c.kind)
            << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(_ZilIsSupportedExtent(QString()), -1);
    EXPECT_EQ(_ZilIsSupportedExtent(write(QStringLiteral("arch.dwg"), kArchiveHeader)), 4);
    EXPECT_EQ(_ZilIsSupportedExtent(write(QStringLiteral("arch.DWG"), kArchiveHeader)), 4);
    EXPECT_EQ(_ZilIsSupportedExtent(write(QStringLiteral("plain.dwg"), "AC1015")), 2);
    EXPECT_EQ(_ZilIsSupportedExtent(path(QStringLiteral("missing.dwg"))), 2);
}

} // namespace
