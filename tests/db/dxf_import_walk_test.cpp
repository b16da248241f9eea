// The entity walk: vertex stepping, kinds passed over and their one report, the interrupt
// flag, empty model spaces, the rollback of a failed read, and the sample files read whole
// (one of them drawn to a PNG).
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/ezdxf.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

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
    ASSERT_EQ(types(), std::vector<int>(6, 1));
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(as<CZlLine>(i)->vt[0].y, i);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    const QString text = m_boxes.requests()[0].text;
    for (const char* part : {"INSERT: 1", "DIMENSION: 1", "LEADER: 1", "SOLID: 2", "TRACE: 1"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in " << text.toStdString();

    // A file with nothing passed over shows no box; counts start again with every read.
    fresh();
    ASSERT_EQ(read(DxfFile().entity(lineAt(0))), 1);
    EXPECT_EQ(m_boxes.requests().size(), 1u);
}

TEST_F(ImportWalk, PolylineVerticesAreSteppedOver) {
    QStringList p = rec("POLYLINE", {{66, 1}, {70, 0}});
    p << rec("VERTEX", {{10, 0}, {20, 0}}) << rec("VERTEX", {{10, 5}, {20, 5}, {70, 16}})
      << rec("VERTEX", {{10, 10}, {20, 0}}) << rec("VERTEX", {{10, 10}, {20, 10}});
    p << QStringLiteral("0") << QStringLiteral("SEQEND") << QStringLiteral("8") << QStringLiteral("0");
    ASSERT_EQ(read(DxfFile().entity(p).entity(lineAt(20)).entity(p)), 1);
    // Two segments (the frame control point is left out), the line, two segments.
    ASSERT_EQ(types(), std::vector<int>(5, 1));
    EXPECT_DOUBLE_EQ(as<CZlLine>(2)->vt[0].y, 20);
    // The reader stands for its vertices, the one left out and itself.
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

} // namespace
