// tvg_tool saves the sample drawing, opens files and prints what they hold, and keeps the
// preview stored in a file as a PNG ("tvg_preview.png" in $TVAN_ARTIFACT_DIR); it reads only
// regular files.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "tests/db/file_native_support.h"
#include "tests/support/test_env.h"
#include "tests/tools/tvg_sample.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

struct ToolRun {
    int status = -1;
    QString out, err;
};

ToolRun tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TVG_TOOL), args);
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(NativeTool, WritesReadsAndShowsThePreview) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sample.tvg"));
    ASSERT_EQ(tool({QStringLiteral("write"), file, QStringLiteral("2000")}).status, 0);

    const ToolRun read = tool({QStringLiteral("read"), file});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    for (const QString& line :
         {QStringLiteral("read: ok"), QStringLiteral("revision: 20 T-Vane Celest 2013"),
          QStringLiteral("project: ") + QString::fromUtf16(tvgsample::kProject), QStringLiteral("named layers: 255"),
          QStringLiteral("paper scale: 1/50"), QStringLiteral("entities: 2007"), QStringLiteral("type 1: 501"),
          QStringLiteral("type 7: 1"), QStringLiteral("section 0: offset 62 length 18")})
        EXPECT_TRUE(read.out.contains(line + QLatin1Char('\n'))) << line.toStdString() << "\n" << read.out.toStdString();

    // The file the tool wrote is the sample drawing, byte for byte.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    CZlBase db(1);
    tvgsample::fill(db, 2000);
    EXPECT_TRUE(f.readAll() == nativetest::save(db));

    // The preview of the primitives alone, kept as it is stored and six times enlarged.
    const QString small = dir.filePath(QStringLiteral("primitives.tvg"));
    ASSERT_EQ(tool({QStringLiteral("write"), small}).status, 0);
    const QString png = tvtest::artifactPath(QStringLiteral("tvg_preview.png"));
    ASSERT_EQ(tool({QStringLiteral("preview"), small, png}).status, 0);
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(122, 102));
    image.scaled(image.size() * 6).save(tvtest::artifactPath(QStringLiteral("tvg_preview_x6.png")));
    // The background is the colour of the corner; the drawing covers more than a few pixels
    // and spans the picture less its margin.
    const QRgb bkg = image.pixel(0, 0);
    int drawn = 0, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bkg) {
                ++drawn;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(drawn, 300);
    EXPECT_LE(left, 5);
    EXPECT_GE(right, 116);
}

TEST(NativeTool, OlderRevisionAndRefusedInputs) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.tvg"));
    ASSERT_EQ(tool({QStringLiteral("write"), file, QStringLiteral("10"), QStringLiteral("13")}).status, 0);
    const ToolRun read = tool({QStringLiteral("read"), file});
    EXPECT_EQ(read.status, 0);
    EXPECT_TRUE(read.out.contains(QStringLiteral("revision: 13 T-Vane Celest 2005 R2\n")));
    EXPECT_TRUE(read.out.contains(QStringLiteral("entities: 17\n")));

    // A named pipe is refused at once (nothing waits for a writer), as are folders and
    // missing files; a cut file reads as failed.
    const QString fifo = dir.filePath(QStringLiteral("pipe.tvg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ToolRun pipe = tool({QStringLiteral("read"), fifo});
    EXPECT_EQ(pipe.status, 1);
    EXPECT_TRUE(pipe.err.contains(QStringLiteral("not a regular file")));
    EXPECT_EQ(tool({QStringLiteral("read"), dir.path()}).status, 1);
    EXPECT_EQ(tool({QStringLiteral("read"), dir.filePath(QStringLiteral("none.tvg"))}).status, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 1);
    f.close();
    const ToolRun cut = tool({QStringLiteral("read"), file});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.out.contains(QStringLiteral("read: failed")));
    EXPECT_EQ(tool({QStringLiteral("write")}).status, 2);
}

} // namespace
