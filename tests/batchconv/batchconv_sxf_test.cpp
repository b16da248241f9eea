// The batch converter's SXF roads: a drawing written as ".sfc" and ".p21" (kind 5) and read back
// into a native drawing, in either order in one process, at several scales; damaged sources and
// unwritable destinations with their log lines; the sample files of other programs.

#include "batchconv_support.h"

#include "batchconv/tvane_cv.h"
#include "db/core/line.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace cvtest;

namespace {

std::u16string wide(const QString& s) { return s.toStdU16String(); }

class BatchSxf : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(path(QStringLiteral("style")));
        QDir().mkpath(path(QStringLiteral("log")));
        setFolders(path(QStringLiteral("bin")), path(QStringLiteral("style")));
        // The readers' error boxes are answered, never shown.
        m_prev = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes << r.text;
            return IDOK;
        });
    }
    void TearDown() override { plat::setMessageBoxHandler(std::move(m_prev)); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString log() const { return QString::fromUtf8(readBytes(path(QStringLiteral("log/convert.log")))); }
    int convert(const QString& from, const QString& to, int kind, bool logging = true) {
        const QString logArg = path(QStringLiteral("log"));
        return CvDataZil(wide(from).c_str(), wide(to).c_str(), kind, logging ? wide(logArg).c_str() : nullptr);
    }
    // The lines of a native drawing.
    static std::vector<CZlLine*> lines(CZlBase& db) {
        std::vector<CZlLine*> out;
        for (int i = 0; i < db.thisEntGrpRoot()->ckGetEntCn(); ++i)
            if (auto* l = dynamic_cast<CZlLine*>(db.thisEntGrpRoot()->ckGetEntAt(i))) out.push_back(l);
        return out;
    }
    static bool readDrawing(const QString& file, CZlBase& db) {
        plat::CFile f;
        if (!f.Open(file, plat::CFile::modeRead)) return false;
        plat::CArchive ar(&f, plat::CArchive::load);
        return db.ckRead(ar, 1, 3, 1) == 1;
    }

    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
    QStringList boxes;

private:
    std::function<int(const plat::MessageBoxRequest&)> m_prev;
};

// A line written as both SXF forms and read back, the forms written and read in turns in one
// process (each read picks its library by the source, whatever was written last). The writer
// puts the drawing's lower left corner on the origin.
TEST_F(BatchSxf, BothFormsThereAndBackAtSeveralScales) {
    int n = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        const tagDVT2D a{0.25 * s, -1.5 * s}, b{3.0 * s, 2.0 * s};
        const QString src = path(QStringLiteral("src%1.tvg").arg(++n));
        ASSERT_TRUE(writeDrawing(src, [&](CZlBase& db) {
            db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), a, b), 1, 0, nullptr);
        }));
        const QString p21 = path(QStringLiteral("out%1.p21").arg(n)), sfc = path(QStringLiteral("out%1.sfc").arg(n));
        ASSERT_EQ(convert(src, p21, 5), 1) << log().toStdString();
        ASSERT_EQ(convert(src, sfc, 5), 1) << log().toStdString();
        for (const QString& sxf : {p21, sfc, p21}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QFileInfo(sxf).fileName()).arg(s).toStdString());
            EXPECT_TRUE(readBytes(sxf).startsWith("ISO-10303-21;"));
            const QString back = path(QStringLiteral("back%1.tvg").arg(n));
            ASSERT_EQ(convert(sxf, back, 4), 1) << log().toStdString() << boxes.join(u'|').toStdString();
            CZlBase db(1);
            ASSERT_TRUE(readDrawing(back, db));
            const std::vector<CZlLine*> got = lines(db);
            ASSERT_EQ(got.size(), 1u);
            const double tol = 1e-6 * std::max(1.0, s);
            EXPECT_NEAR(got[0]->vt[0].x, 0.0, tol);
            EXPECT_NEAR(got[0]->vt[0].y, 0.0, tol);
            EXPECT_NEAR(got[0]->vt[1].x, b.x - a.x, tol);
            EXPECT_NEAR(got[0]->vt[1].y, b.y - a.y, tol);
        }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// Damaged sources, a source of the other form under either extension, and a destination that
// cannot be written: 0, the log line of the step, and no file left behind.
TEST_F(BatchSxf, DamagedSourcesAndUnwritableDestinationsAreLogged) {
    const QString src = path(QStringLiteral("src.tvg"));
    ASSERT_TRUE(writeDrawing(src, [](CZlBase& db) {
        db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    }));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("bad.sfc")), "ISO-10303-21;\nHEADER;\n#1=garbage(\n"));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("empty.p21")), QByteArray()));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("cut.p21")), "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(("));
    for (const char* name : {"bad.sfc", "empty.p21", "cut.p21"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(convert(path(QString::fromLatin1(name)), path(QStringLiteral("o.tvg")), 4), 0);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("o.tvg"))));
    }
    EXPECT_EQ(convert(src, path(QStringLiteral("nowhere/o.sfc")), 5), 0);
    EXPECT_EQ(convert(src, path(QStringLiteral("nowhere/o.p21")), 5), 0);
    EXPECT_EQ(log(), QStringLiteral("bad.sfc : 変換元ファイルの読込みに失敗しました。\n"
                                    "empty.p21 : 変換元ファイルの読込みに失敗しました。\n"
                                    "cut.p21 : 変換元ファイルの読込みに失敗しました。\n"
                                    "src.tvg : 変換先ファイルの書込みに失敗しました。\n"
                                    "src.tvg : 変換先ファイルの書込みに失敗しました。\n"));
}

// The sample files of another program, both forms of one drawing: they convert alike (where a
// feature of theirs does not convert yet, both fail with the reading line and leave nothing);
// a converted drawing is written out again in the other form.
TEST_F(BatchSxf, SampleFilesOfAnotherProgram) {
    const QString corpus = tvtest::corpusDir();
    const QString sfc = corpus + QStringLiteral("/sxf/D0LS004Z_sxf30_feature.sfc");
    const QString p21 = corpus + QStringLiteral("/sxf/D0LS004Z_sxf30_ap202.p21");
    if (corpus.isEmpty() || !QFile::exists(sfc) || !QFile::exists(p21)) GTEST_SKIP() << "no corpus";
    int results[2] = {-1, -1}, counts[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const QString source = k == 0 ? sfc : p21;
        SCOPED_TRACE(source.toStdString());
        QFile::remove(path(QStringLiteral("log/convert.log")));
        const QString tvg = path(QStringLiteral("sample%1.tvg").arg(k));
        results[k] = convert(source, tvg, 4);
        if (results[k] == 0) {
            EXPECT_EQ(log(), QFileInfo(source).fileName() + QStringLiteral(" : 変換元ファイルの読込みに失敗しました。\n"));
            EXPECT_FALSE(QFile::exists(tvg));
            continue;
        }
        CZlBase db(1);
        ASSERT_TRUE(readDrawing(tvg, db));
        counts[k] = db.thisEntGrpRoot()->ckGetEntCn();
        EXPECT_GT(counts[k], 100);
        const QString other = path(k == 0 ? QStringLiteral("again.p21") : QStringLiteral("again.sfc"));
        EXPECT_EQ(convert(tvg, other, 5), 1) << log().toStdString();
        EXPECT_GT(QFileInfo(other).size(), 1000);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(counts[0], counts[1]);
}

} // namespace
