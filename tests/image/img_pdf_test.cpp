// PDF pages through the outside converter: kinds, polarity, awkward names, a missing and a
// hanging converter.

#include "image/qn_image.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// A one-page PDF with black text (and a red box when coloured), and a second page.
QString pdfMake(const QString& path, bool coloured) {
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    QPainter p(&pdf);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(60);
    p.setFont(f);
    p.drawText(200, 300, QStringLiteral("Sheet 1: drawing notes"));
    // At 300 dots per inch this bar is 800 dots wide and solid, which gives the page test a row
    // with far more ink than a line of text.
    p.fillRect(200, 400, 800, 20, Qt::black);
    if (coloured) p.fillRect(200, 600, 400, 300, QColor(220, 40, 40));
    pdf.newPage();
    p.drawText(200, 300, QStringLiteral("Page 2"));
    // Ending the painter completes the PDF; before that the file cannot be read as a whole.
    p.end();
    return path;
}

class PdfProbe : public ::testing::Test {
protected:
    // The converter setting is static and so shared by all tests. Resetting it here, which also
    // happens after a failed ASSERT, keeps a script of one test out of the next.
    void TearDown() override { CqnImage::_SetPdfConverter(QString(), 0); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfProbe, TextPageIsMonochromeAndLoads) {
    // The converter is looked for beside the test binary; without it there is nothing to test, so
    // the test is skipped and does not fail.
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/pagrast")))
        GTEST_SKIP() << "pagrast not built";
    for (const char* name : {"plain.pdf", "with space \"quoted\".pdf", "-dash.pdf"}) {
        const QString pdf = pdfMake(dir.filePath(QString::fromUtf8(name)), false);
        int kind = 0;
        // This call runs the conversion, and _PdfTiffName then gives the file it produced, so the
        // order matters. The kind is 102 for black and for coloured pages alike; only the return
        // value tells them apart.
        EXPECT_EQ(CqnImage::_IsMonoImage(pdf, &kind), 1) << name;
        EXPECT_EQ(kind, 102) << name;
        const QString tif = CqnImage::_PdfTiffName();
        EXPECT_TRUE(tif.startsWith(plat::privateTempDir() + QLatin1Char('/'))) << tif.toStdString();
        std::unique_ptr<CqnImage> img(CqnImage::_Load(tif));
        ASSERT_TRUE(img) << name;
        EXPECT_EQ(img->GetType(), 100);
        EXPECT_GT(img->GetWidth(), 1000u);
        // The text and the bar under it are ink, the margin is paper.
        auto& m = static_cast<CqnImgMono&>(*img);
        unsigned inkRows = 0, widest = 0;
        for (unsigned y = 0; y < m.GetHeightOrg(); ++y) {
            unsigned ink = 0;
            // Samples every second column to save time, so a bar 800 pixels wide would count as
            // 400. The limit of 200 below leaves room for another output size.
            for (unsigned x = 0; x < m.GetWidthOrg(); x += 2) ink += m._GetPixel(x, y) == 0;
            inkRows += ink > 0;
            widest = std::max(widest, ink);
        }
        EXPECT_GT(inkRows, 20u) << name;
        EXPECT_GT(widest, 200u) << name; // the bar
        // A corner of the margin must be paper. With ink and paper swapped, the ink counts above
        // could still pass, but this check would not.
        EXPECT_EQ(m._GetPixel(5, 5), 1);
        if (std::strcmp(name, "plain.pdf") == 0) {
            QImage pic(int(m.GetWidthOrg() / 4), int(m.GetHeightOrg() / 4), QImage::Format_RGB32);
            pic.fill(Qt::white);
            CqnImageTarget target(&pic);
            m.Draw(target, 0, 0, 0.25, 0.25, 0x000000, 0xFFFFFF, 0, -1, 0);
            EXPECT_TRUE(pic.save(tvtest::artifactPath(QStringLiteral("image_pdf_page.png"))));
        }
    }
    const QString colour = pdfMake(dir.filePath(QStringLiteral("colour.pdf")), true);
    int kind = 0;
    EXPECT_EQ(CqnImage::_IsMonoImage(colour, &kind), 0);
    EXPECT_EQ(kind, 102);
    // A coloured page returns 0 above but is still converted, and its file loads as an image of
    // type 102 where the black page gave 100.
    std::unique_ptr<CqnImage> img(CqnImage::_Load(CqnImage::_PdfTiffName()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->GetType(), 102);
}

TEST_F(PdfProbe, MissingFailingAndHangingConverters) {
    const QString pdf = pdfMake(dir.filePath(QStringLiteral("a.pdf")), false);
    auto script = [&](const char* name, const char* body) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        // Closed before it is run, so that the whole body is on disk and because Linux refuses to
        // execute a file that is open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    struct Case {
        const char* what;
        QString program;
    };
    // The garbage script exits with 0 and leaves a file, so neither the exit code nor the file's
    // existence is enough to accept a result. The last script uses exec, so the sleep replaces the
    // shell and stopping the process leaves no child running.
    const std::vector<Case> cases = {
        {"missing", dir.filePath(QStringLiteral("no-such-converter"))},
        {"fails", script("fails.sh", "#!/bin/sh\nexit 3\n")},
        {"writes nothing", script("nothing.sh", "#!/bin/sh\nexit 0\n")},
        {"writes garbage", script("garbage.sh", "#!/bin/sh\necho garbage > \"$2\"\nexit 0\n")},
        {"hangs", script("hangs.sh", "#!/bin/sh\nexec sleep 60\n")},
    };
    for (const Case& c : cases) {
        CqnImage::_SetPdfConverter(c.program, 700);
        QElapsedTimer t;
        t.start();
        // Starts at -1, so the expected 0 must really have been written by the call.
        int kind = -1;
        EXPECT_EQ(CqnImage::_IsMonoImage(pdf, &kind), 0) << c.what;
        EXPECT_EQ(kind, 0) << c.what;
        // The hanging script sleeps for 60 seconds, so it passes only if it is stopped early. The
        // bound is wide to allow for slow machines.
        EXPECT_LT(t.elapsed(), 20000) << c.what;
        EXPECT_TRUE(CqnImage::_PdfTiffName().isEmpty()) << c.what;
    }
    // The converter gets the paths as two arguments, whatever they hold.
    const QString args = dir.filePath(QStringLiteral("args.txt"));
    // Writes the argument count and both arguments on a line each, then exits with 1 so that the
    // conversion counts as failed and its output must be cleaned up.
    const QByteArray body = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$2\" > '" + QFile::encodeName(args) + "'\nexit 1\n";
    CqnImage::_SetPdfConverter(script("args.sh", body.constData()), 5000);
    // A shell would split this name at the space and the semicolon and run the part in $( ). It
    // has to reach the script unchanged as one argument.
    const QString odd = pdfMake(dir.filePath(QStringLiteral("a b\"c;$(x).pdf")), false);
    int kind = 0;
    CqnImage::_IsMonoImage(odd, &kind);
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("2"));
    EXPECT_EQ(lines[1], odd);
    EXPECT_TRUE(lines[2].startsWith(plat::privateTempDir() + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(lines[2])); // removed after the failed conversion
}

TEST(ImageBackups, ClearingRemovesOnlyBackupNamesInThePrivateFolder) {
    tvtest::ScopedTempHome home;
    const QString dir = plat::privateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    // The first three names begin with RLC and end in .TMP in some letter case. RLC3.TIF has the
    // wrong ending and XRLC4.TMP the wrong beginning, so each half of the pattern is tested alone.
    const QStringList names = {QStringLiteral("RLC1.TMP"), QStringLiteral("RLCabc.TMP"), QStringLiteral("rlc2.tmp"),
                               QStringLiteral("RLC3.TIF"), QStringLiteral("XRLC4.TMP")};
    for (const QString& n : names) {
        QFile f(dir + QLatin1Char('/') + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Zilimg_ClearImageBackupFiles();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/RLC1.TMP")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/RLCabc.TMP")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/rlc2.tmp"))); // names match ignoring case
    // The two names that do not match must survive the clearing, so the test removes them itself.
    for (const QString& n : {names[3], names[4]}) {
        EXPECT_TRUE(QFileInfo::exists(dir + QLatin1Char('/') + n)) << n.toStdString();
        QFile::remove(dir + QLatin1Char('/') + n);
    }
}
