// The entity walk: vertex stepping, kinds passed over and their one report, the interrupt
// flag, empty model spaces, the rollback of a failed read, and the sample files read whole
// (one of them drawn to a PNG).
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/dxf/params/conv_prms.h"
#include "db/geom/mvar.h"
#include "outside/morrit/morrit.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/ezdxf.h"
#include "tests/support/sanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cmath>

namespace {

using dxfimport::DxfFile;
using dxfimport::rec;

QStringList lineAt(double y) {
    return rec("LINE", {{10, 0}, {20, y}, {11, 10}, {21, y}});
}

class ImportWalk : public dxfimport::ImportFixture {};

TEST_F(ImportWalk, PassedOverKindsAreCountedAndReportedOnce) {
    DxfFile f;
    f.entity(lineAt(0)).entity(rec("INSERT", {{10, 0}, {20, 0}, {41, 1}})).entity(lineAt(1));
    f.entity(rec("DIMENSION", {{10, 0}, {20, 0}, {70, 0}})).entity(lineAt(2));
    f.entity(rec("LEADER", {{76, 2}, {10, 0}, {20, 0}, {10, 1}, {20, 1}})).entity(lineAt(3));
    f.entity(rec("SOLID", {{10, 0}, {20, 0}, {11, 1}, {21, 0}, {12, 0}, {22, 1}, {13, 1}, {23, 1}}));
    f.entity(rec("SOLID", {{10, 0}, {20, 0}, {11, 1}, {21, 0}, {12, 0}, {22, 1}, {13, 1}, {23, 1}})).entity(lineAt(4));
    f.entity(rec("TRACE", {{10, 0}, {20, 0}, {11, 1}, {21, 0}, {12, 0}, {22, 1}, {13, 1}, {23, 1}})).entity(lineAt(5));
    ASSERT_EQ(read(f), 1);
    // SOLID and TRACE are read as paints, the LEADER as a leader line, in their places.
    ASSERT_EQ(types(), (std::vector<int>{1, 1, 99, 1, 21, 1, 26, 26, 1, 26, 1}));
    for (int i : {0, 1, 3, 5, 8, 10}) EXPECT_DOUBLE_EQ(as<CZlLine>(i)->vt[0].y, i < 2 ? i : i == 3 ? 2 : i == 5 ? 3 : i == 8 ? 4 : 5);
    // Block references, dimensions and leaders have their readers: an INSERT of a missing block
    // adds nothing, a DIMENSION without its block is an empty block. Nothing is passed over.
    EXPECT_TRUE(m_boxes.requests().empty());

    // A file with nothing passed over shows no box; counts start again with every read.
    fresh();
    ASSERT_EQ(read(DxfFile().entity(lineAt(0))), 1);
    EXPECT_TRUE(m_boxes.requests().empty());
}

// SOLID and TRACE corners in their DXF order (third and fourth exchanged against the path
// around the area): one paint each, pieces shorter than 1e-6 left out.
TEST_F(ImportWalk, SolidAndTraceBecomePaints) {
    struct Case {
        const char* kind;
        std::vector<double> corners; // x0 y0 .. x3 y3
        int pieces;
        double area;
    };
    const std::vector<Case> cases = {
        {"SOLID", {0, 0, 2, 0, 0, 1, 2, 1}, 4, 2},
        {"TRACE", {0, 0, 2, 0, 0, 1, 2, 1}, 4, 2},
        {"SOLID", {0, 0, 4, 0, 2, 3, 2, 3}, 3, 6},                 // a triangle: third = fourth
        {"SOLID", {5, 5, 5, 5, 5, 5, 5, 5}, 0, 0},                 // all corners equal
        {"SOLID", {0, 0, 5e-7, 0, 0, 1, 1, 1}, 3, 0.5},           // first two corners 5e-7 apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + std::to_string(c.pieces));
        fresh();
        std::vector<std::pair<int, double>> items;
        for (int k = 0; k < 4; ++k) {
            items.push_back({10 + k, c.corners[std::size_t(2 * k)]});
            items.push_back({20 + k, c.corners[std::size_t(2 * k + 1)]});
        }
        QStringList r = QStringList{QStringLiteral("0"), QString::fromLatin1(c.kind), QStringLiteral("8"), QStringLiteral("0")};
        for (const auto& [code, v] : items) r << QString::number(code) << QString::number(v, 'g', 17);
        ASSERT_EQ(read(DxfFile().entity(r)), 1);
        ASSERT_EQ(types(), std::vector<int>{26});
        auto* paint = as<CZlPaint>(0);
        EXPECT_EQ(paint->theSubGrp().ckGetCn(), c.pieces);
        if (c.pieces == 0) continue;
        double area = 0;
        tagDVT2D centroid, moments;
        EXPECT_EQ(paint->theSubGrp().ckCalArea(area, centroid, moments, nullptr), 1);
        EXPECT_NEAR(area, c.area, 1e-6);
        CKDReg2D reg;
        paint->ckGetReg2D(&reg);
        EXPECT_EQ(reg.vmin.x, 0);
    }
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(ImportWalk, PolylineVerticesAreSteppedOver) {
    QStringList p = rec("POLYLINE", {{66, 1}, {70, 0}});
    p << rec("VERTEX", {{10, 0}, {20, 0}}) << rec("VERTEX", {{10, 5}, {20, 5}, {70, 16}})
      << rec("VERTEX", {{10, 10}, {20, 0}}) << rec("VERTEX", {{10, 10}, {20, 10}});
    p << QStringLiteral("0") << QStringLiteral("SEQEND") << QStringLiteral("8") << QStringLiteral("0");
    const QByteArray bytes = DxfFile().entity(p).entity(lineAt(20)).entity(p).bytes();
    ASSERT_EQ(read(bytes), 1);
    // Two segments (the frame control point is left out), the line, two segments.
    ASSERT_EQ(types(), std::vector<int>(5, 1));
    EXPECT_DOUBLE_EQ(as<CZlLine>(2)->vt[0].y, 20);
    // The reader stands for its vertices, the one left out and itself (asked of the file loaded
    // whole: a read hands the model space over while the file is read).
    ASSERT_EQ(cnv->_coCDxfReadFile(write(QStringLiteral("whole.dxf"), bytes)), 1);
    EXPECT_EQ(cnv->_coCDxfReadPolyline(0, nullptr), 5);
    EXPECT_EQ(cnv->_coCDxfReadPolyline(1, nullptr), -1); // a VERTEX is no polyline
}

TEST_F(ImportWalk, EmptyModelSpaceIsAnEmptyDrawing) {
    ASSERT_EQ(read(DxfFile()), 1);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(ImportWalk, InterruptStopsTheWalkAndClearsTheFlag) {
    const QString path = write(QStringLiteral("in.dxf"), DxfFile().entity(lineAt(0)).entity(lineAt(1)).bytes());
    ASSERT_EQ(cnv->_coCDxfReadFile(path), 1);
    ASSERT_EQ(cnv->_coCDxfReadHeader(), 1);
    ASSERT_EQ(cnv->_coCDxfReadTable(), 1);
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_EQ(cnv->_coCDxfReadEntity(), 0);
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt, 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(cnv->_coCDxfReadEntity(), 1);
    EXPECT_EQ(count(), 2);
    // A block name without a group, or a group without a name, is refused.
    const QString name = QStringLiteral("B");
    EXPECT_EQ(cnv->_coCDxfReadEntity(&name, nullptr), 0);
    EXPECT_EQ(cnv->_coCDxfReadEntity(nullptr, root()), 0);
    EXPECT_EQ(cnv->m_pEntGrp, root());
}

// A read that fails in the entity stage takes back the entities it had added.
TEST_F(ImportWalk, FailedReadRemovesWhatItAdded) {
    CZlDxfConvPrms prms;
    const QString params = m_home.path() + QStringLiteral("/in.pry");
    ASSERT_EQ(prms.ckSaveParamFile(params), 1);
    CZlEntGrp* grp = root();
    grp->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    DxfFile f;
    f.entity(lineAt(0)).entity(lineAt(1));
    f.entity({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "2", "1", "abc", "7", "NOSUCH"});
    const QString path = write(QStringLiteral("bad.dxf"), f.bytes());
    EXPECT_EQ(grp->ckReadDXF(path, params, 1, 1, 0), 0);
    ASSERT_EQ(grp->ckGetEntCn(), 1);
    EXPECT_DOUBLE_EQ(as<CZlLine>(0)->vt[1].x, 1);
    // The same file without the text reads.
    const QString good = write(QStringLiteral("good.dxf"), DxfFile().entity(lineAt(0)).entity(lineAt(1)).bytes());
    EXPECT_EQ(grp->ckReadDXF(good, params, 1, 1, 0), 1);
    EXPECT_EQ(grp->ckGetEntCn(), 3);
}

// One paper-space layout of a file written by another program: its entities only (the active
// layout keeps them in ENTITIES with the paper flag, the others in their own blocks).
TEST_F(ImportWalk, PaperSpaceLayoutOfAnOutsideWriterReadsItsEntities) {
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    const QString file = m_home.path() + QStringLiteral("/layouts.dxf");
    QString error;
    ASSERT_TRUE(tvtest::writeLayoutsDxf(file, {QStringLiteral("LA"), QStringLiteral("LB")}, &error)) << error.toStdString();
    const struct {
        const char* layout;
        int lines;
    } rows[] = {{"LA", 1}, {"LB", 2}};
    for (const auto& r : rows) {
        fresh();
        CZlDxfConvPrms prms;
        prms.m_in.m_nInDataSpace = 1;
        prms.m_in.m_strInPaperSpaceName = QString::fromLatin1(r.layout);
        const QString params = m_home.path() + QStringLiteral("/layout.pry");
        ASSERT_EQ(prms.ckSaveParamFile(params), 1);
        CZlEntGrp* grp = root();
        ASSERT_EQ(grp->ckReadDXF(file, params, 1, 1, 0), 1) << r.layout;
        EXPECT_EQ(types(), std::vector<int>(size_t(r.lines), 1)) << r.layout;
    }
}

// Draws the root group fitted into an image.
QImage drawFitted(CZlBase& base, int w, int h) {
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CZlEntGrp* root = base.thisEntGrpRoot();
    root->ckCalReg2D(nullptr, root);
    CKDReg2D reg;
    root->ckGetReg2D(&reg);
    const double dx = std::max(reg.vmax.x - reg.vmin.x, 1e-9), dy = std::max(reg.vmax.y - reg.vmin.y, 1e-9);
    const double s = 0.9 * std::min(w / dx, h / dy);
    const double cx = (reg.vmin.x + reg.vmax.x) / 2, cy = (reg.vmin.y + reg.vmax.y) / 2;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg)));
    CKDC kdc;
    kdc.kInit(w / 2.0 - s * cx, h / 2.0 + s * cy, s, -s);
    {
        CImageDC dc(&image);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, w, h), CRect(0, 0, w, h));
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(root);
        kdc.kBeginDraw();
        zldraw::ckDrawRoot(root, &kdc);
        kdc.kEndDraw();
    }
    CKUi::_ckResetStatics();
    return image;
}

// Every sample DXF file reads whole (binary ones too); one is drawn for people to look at.
TEST_F(ImportWalk, SampleFilesRead) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty()) GTEST_SKIP() << "no sample files ($TVAN_CORPUS)";
    const QFileInfoList files = QDir(corpus + QStringLiteral("/dxf")).entryInfoList({QStringLiteral("*.dxf")}, QDir::Files);
    if (files.isEmpty()) GTEST_SKIP() << "no sample DXF files";
    for (const QFileInfo& fi : files) {
        fresh();
        EXPECT_EQ(cnv->coCDxfRead(fi.absoluteFilePath(), 1, 1, 1), 1) << fi.fileName().toStdString();
        EXPECT_EQ(_CKMVar::sm_bDxfInterrupt, 0);
    }
    const QString drawn = corpus + QStringLiteral("/dxf/qcad_r2013_flange_drawing.dxf");
    if (!QFile::exists(drawn)) return;
    fresh();
    ASSERT_EQ(cnv->coCDxfRead(drawn, 1, 1, 1), 1);
    ASSERT_GT(count(), 0);
    const QImage image = drawFitted(*base, 1000, 750);
    const QString path = tvtest::artifactPath(QStringLiteral("dxf_import_flange.png"));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    int ink = 0;
    const QRgb bkg = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) ink += image.pixel(x, y) != bkg;
    EXPECT_GT(ink, 500);
}

// A drawing the stages refuse stays refused, and the user is told why in the reading error box.
TEST_F(ImportWalk, RefusedDrawingShowsTheErrorBoxWithTheReason) {
    QStringList spline = rec("SPLINE", {{70, 8}, {71, 3}, {72, 8}, {73, 4}, {74, 0}});
    for (int k = 0; k < 8; ++k) spline << QStringLiteral("40") << QString::number(k < 4 ? 0 : 1);
    struct Row {
        const char* what;
        DxfFile file;
        const char* reason; // a part of the box's text
    };
    const Row rows[] = {
        {"text style missing",
         DxfFile().entity(lineAt(0)).entity({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "2", "1", "abc", "7", "NOSUCH"}),
         "NOSUCH"},
        {"spline claiming 4 control points and having none", DxfFile().entity(lineAt(0)).entity(spline), "SPLINE"},
        {"header text style missing", DxfFile().header({"9", "$TEXTSTYLE", "7", "GONE"}), "GONE"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        const size_t before = m_boxes.requests().size();
        EXPECT_EQ(read(r.file), 0);
        ASSERT_EQ(m_boxes.requests().size(), before + 1);
        const plat::MessageBoxRequest& box = m_boxes.requests().back();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("読み込みエラーが起こりました。データを確認して下さい。")));
        EXPECT_TRUE(box.text.contains(QLatin1String(r.reason))) << box.text.toStdString();
        EXPECT_TRUE(box.type & MB_ICONERROR);
    }
    // Stopped by the user in the entity stage: refused without a box.
    fresh();
    const QString path = write(QStringLiteral("stop.dxf"), DxfFile().entity(lineAt(0)).bytes());
    ASSERT_EQ(cnv->_coCDxfReadFile(path), 1);
    ASSERT_EQ(cnv->_coCDxfReadHeader(), 1);
    ASSERT_EQ(cnv->_coCDxfReadTable(), 1);
    const size_t before = m_boxes.requests().size();
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_EQ(cnv->_coCDxfReadEntity(), 0);
    _CKMVar::sm_bDxfInterrupt = 1; // as the progress window leaves it
    cnv->_coReportReadFailure();
    EXPECT_EQ(m_boxes.requests().size(), before);
}

// The engine's reason for refusing a file reaches the box too.
TEST_F(ImportWalk, RefusedFileNamesTheEngineReason) {
    struct Row {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Row rows[] = {
        {"no drawing", "hello\n", "not a DXF file"},
        {"cut short", [] {
             const QByteArray b = DxfFile().entity(lineAt(0)).bytes();
             return b.left(b.lastIndexOf("  0\r\nENDSEC"));
         }(),
         "ends inside a section"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        EXPECT_EQ(read(r.bytes), 0);
        ASSERT_FALSE(m_boxes.requests().empty());
        EXPECT_TRUE(m_boxes.requests().back().text.contains(QLatin1String(r.reason)))
            << m_boxes.requests().back().text.toStdString();
    }
    // Larger than a file may be: refused by its size, before anything is linked or read.
    const QString big = m_home.path() + QStringLiteral("/big.dxf");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(morrit::kMaxFileBytes + 1)); // sparse: no blocks written
    }
    fresh();
    EXPECT_EQ(cnv->coCDxfRead(big, 1, 1, 1), 0);
    EXPECT_TRUE(m_boxes.requests().back().text.contains(QStringLiteral("2048 MiB"))) << m_boxes.requests().back().text.toStdString();
}

// The solid fill of a hatch comes as SOLID records made from it: the report names the hatch,
// and the file's own SOLID records are read as paints.
TEST_F(ImportWalk, HatchFillsAreReportedAsHatches) {
    const auto hatch = [](double x) {
        QStringList g{"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1", "71", "0", "91", "1",
                      "92", "3", "72", "0", "73", "1", "93", "4"};
        for (const auto& [px, py] : std::vector<std::pair<double, double>>{{x, 0}, {x + 4, 0}, {x + 4, 3}, {x, 5}})
            g << QStringLiteral("10") << QString::number(px) << QStringLiteral("20") << QString::number(py);
        g << QStringList{"97", "0", "75", "0", "76", "1", "98", "0"};
        return g;
    };
    DxfFile f;
    f.entity(hatch(0)).entity(hatch(10)).entity(lineAt(20));
    f.entity(rec("SOLID", {{10, 0}, {20, 0}, {11, 1}, {21, 0}, {12, 0}, {22, 1}, {13, 1}, {23, 1}}));
    const size_t before = m_boxes.requests().size();
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(m_boxes.requests().size(), before + 1);
    const QString text = m_boxes.requests().back().text;
    EXPECT_TRUE(text.contains(QStringLiteral("HATCH（塗りつぶし）: 2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SOLID:"))) << text.toStdString();
    const std::vector<int> t = types();
    EXPECT_EQ(std::count(t.begin(), t.end(), 26), 1);
    EXPECT_EQ(t.back(), 26);
}

// A number too small for a double is 0, as other readers take it; one too large still refuses.
TEST_F(ImportWalk, UnderflowingNumberReadsAsZero) {
    ASSERT_EQ(read(DxfFile().entity({"0", "LINE", "8", "0", "10", "1e-400", "20", "-2.5E-999", "11", "3", "21", "4"})), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(as<CZlLine>(0)->vt[0].x, 0.0);
    EXPECT_EQ(as<CZlLine>(0)->vt[0].y, 0.0);
    fresh();
    EXPECT_EQ(read(DxfFile().entity({"0", "LINE", "8", "0", "10", "1e400", "20", "0", "11", "3", "21", "4"})), 0);
}

// Memory running out while a file is read fails the open with its message: the drawing is as
// before, nothing is reported as read, nothing aborts. Run in a child with a limit on its
// address space: once where the engine's store cannot be made, once where the entities cannot.
TEST_F(ImportWalk, RunningOutOfMemoryFailsTheOpenWithItsMessage) {
    if (tvtest::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    // The child starts afresh: free heap kept from earlier tests would lie inside the limit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CZlDxfConvPrms prms;
    const QString params = m_home.path() + QStringLiteral("/in.pry");
    ASSERT_EQ(prms.ckSaveParamFile(params), 1);
    // One polyline of 400,000 vertices: a small store, 400,000 line entities.
    QByteArray body = "  0\nLWPOLYLINE\n  8\n0\n 90\n400000\n 70\n0\n";
    for (int i = 0; i < 400000; ++i) body += " 10\n" + QByteArray::number(i) + "\n 20\n" + QByteArray::number(i % 2) + "\n";
    QByteArray file = "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
    const QString path = write(QStringLiteral("long.dxf"), file);
    file.clear();
    body.clear();
    CZlEntGrp* grp = root();
    grp->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    const auto addressSpace = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return qint64(0);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        return qint64(0);
    };
    struct Row {
        const char* where;
        qint64 room; // address space left to the read
        const char* message;
    };
    const Row rows[] = {
        {"engine", 8 << 20, "not enough memory"},
        {"entities", 48 << 20, "メモリが不足しているため、実行できません。"},
    };
    for (const Row& r : rows) {
        EXPECT_EXIT(
            {
                rlimit old{};
                ::getrlimit(RLIMIT_AS, &old);
                rlimit tight = old;
                tight.rlim_cur = rlim_t(addressSpace() + r.room);
                ::setrlimit(RLIMIT_AS, &tight);
                const int ok = grp->ckReadDXF(path, params, 1, 1, 0);
                ::setrlimit(RLIMIT_AS, &old);
                const bool told = !m_boxes.requests().empty() &&
                                  m_boxes.requests().back().text.contains(QString::fromUtf8(r.message));
                std::fprintf(stderr, "ok %d entities %d told %d: %s\n", ok, grp->ckGetEntCn(), int(told),
                             m_boxes.requests().empty() ? "" : m_boxes.requests().back().text.toUtf8().constData());
                std::exit(ok == 0 && grp->ckGetEntCn() == 1 && told ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << r.where;
    }
}

} // namespace
