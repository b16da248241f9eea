// Reading SXF composite figures: their drawing and symbol files in the related folder under
// file-safe names, the blocks and symbols of their placements, raster figures as images (only
// from plain file names beside the SXF file), externally defined hatch-cell symbols, and one
// announcement to the main frame per file written.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/special/block.h"
#include "db/special/img_ent.h"
#include "db/special/symb.h"
#include "db/draw/kui.h"
#include "db/sxf/sxf_read_fig.h"
#include "db/sxf/sxf_tables.h"
#include "image/qn_image.h"
#include "platform/file.h"
#include "platform/msgbus.h"
#include "platform/sxf_files_msg.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <random>

using namespace sxftest;

namespace {

const QString kRasterNotLoaded = QStringLiteral("SXF入力エラー $$RASTER$$ ラスタファイルが読み込めません。矩形だけを変換します。");

bool figTables() {
    return writeLayer("layer") >= 0 && writePreColour("red") >= 0 && writePreLType("continuous") >= 0 &&
           writeWidth(0.25) >= 0;
}

bool figLine(double x0, double y0, double x1, double y1) {
    sxf::LineRec line{1, 2, 1, 3, x0, y0, x1, y1};
    return SXF_WriteNextFeature(QStringLiteral("LINE"), &line) >= 0;
}

bool figPolyline(std::vector<double> x, std::vector<double> y) {
    sxf::PolylineRec p{};
    p.layer = 1;
    p.color = 2;
    p.type = 1;
    p.line_width = 3;
    p.number = int(x.size());
    p.x = std::move(x);
    p.y = std::move(y);
    return SXF_WriteNextFeature(QStringLiteral("POLYLINE"), &p) >= 0;
}

bool defineFig(const QString& name, int flag, const std::function<bool()>& features) {
    sxf::FigureRec f{};
    const QByteArray c = coded(name);
    std::strncpy(f.name, c.constData(), sizeof f.name - 1);
    f.flag = flag;
    return SXF_WriteAssemblyName(kSxfAsmFigure, &f) >= 0 && features();
}

bool placeFig(const QString& name, double x, double y, double angle = 0.0, double sx = 1.0, double sy = 1.0) {
    sxf::SfigLocateRec r{};
    r.layer = 1;
    const QByteArray c = coded(name);
    std::strncpy(r.name, c.constData(), sizeof r.name - 1);
    r.x = x;
    r.y = y;
    r.rotation_angle = angle;
    r.ratio_x = sx;
    r.ratio_y = sy;
    return SXF_WriteNextFeature(QStringLiteral("SFIG_LOCATE"), &r) >= 0;
}

// Records the messages sent to the main frame.
class BusLog {
public:
    BusLog() {
        m_prev = plat::setMainFrameHandler([this](const plat::BusMessage& m) {
            numbers.push_back(m.message);
            if (auto* const* p = std::any_cast<zilmsg::SetSXFFiles*>(&m.payload)) paths.push_back((*p)->path);
            return LRESULT(1);
        });
    }
    ~BusLog() { plat::setMainFrameHandler(std::move(m_prev)); }
    std::vector<UINT> numbers;
    QStringList paths;

private:
    plat::BusHandler m_prev;
};

int countType(CZlEntGrp& g, int type) {
    int n = 0;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (g.ckGetEntAt(i)->ckType() == type) ++n;
    return n;
}

std::unique_ptr<CZlBase> loadDrawing(CZlBase& db, const QString& path) {
    plat::CFile file(path, plat::CFile::modeRead);
    return std::unique_ptr<CZlBase>(db.cxLoadFile(&file));
}

class SxfFigRead : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("fig.sfc"));
        files = path + QStringLiteral(".Files/");
    }
    int read() { return db->thisEntGrpRoot()->ckReadSXF(path); }
    CZlEntGrp& root() { return *db->thisEntGrpRoot(); }
    // A colour image of w x h pixels beside the SXF file (or at an absolute path).
    QString image(const QString& name, int w, int h) {
        QImage picture(w, h, QImage::Format_RGB888);
        picture.fill(QColor(200, 40, 30));
        const QString p = QFileInfo(name).isAbsolute() ? name : dir.filePath(name);
        EXPECT_TRUE(picture.save(p, "BMP"));
        return p;
    }
    CZlImgEnt* onlyImage() {
        CZlImgEnt* found = nullptr;
        for (int i = 0; i < root().ckGetEntCn(); ++i)
            if (auto* img = dynamic_cast<CZlImgEnt*>(root().ckGetEntAt(i))) {
                EXPECT_EQ(found, nullptr);
                found = img;
            }
        return found;
    }

    QString cwd = QDir::currentPath();
    QTemporaryDir dir;
    QString path, files;
    Boxes boxes{IDYES};
    BusLog bus;
    std::unique_ptr<CZlBase> db = newDb();
};

} // namespace

// Every character a file name cannot hold becomes its full-width form; the figure's file lies in
// the related folder, and a raster name must be a plain file name of the SXF file's folder.
TEST(SxfFigNames, SafeNamesAndPlainRasterNames) {
    EXPECT_EQ(sxfread::fileSafeName(QStringLiteral("a\"b<c>d|e:f*g?h\\i/j")),
              QStringLiteral("a”b＜c＞d｜e：f＊g？h￥i／j"));
    EXPECT_EQ(sxfread::fileSafeName(QStringLiteral("部分図-1")), QStringLiteral("部分図-1"));

    const QString savedFig = CZlBase::sm_csSXF_Path, savedOrg = CZlBase::sm_csOrgSXF_Path;
    CZlBase::sm_csSXF_Path = QStringLiteral("/w/d.sfc.Files/");
    CZlBase::sm_csOrgSXF_Path = QStringLiteral("/w/");
    const struct {
        const char* name;
        int type;
        const char* want;
    } figs[] = {
        {"a/b", 3, "/w/d.sfc.Files/a／b.tvg"},   {"../up", 1, "/w/d.sfc.Files/..／up.tvg"},
        {"sym", 4, "/w/d.sfc.Files/sym.syd"},    {"..", 2, "/w/d.sfc.Files/...tvg"},
        {"C:\\x", 3, "/w/d.sfc.Files/C：￥x.tvg"}, {"", 3, "/w/d.sfc.Files/.tvg"},
    };
    for (const auto& f : figs)
        EXPECT_EQ(sxfread::figureFilePath(QString::fromUtf8(f.name), f.type), QString::fromUtf8(f.want)) << f.name;

    const struct {
        const char* name;
        const char* want; // empty: refused
    } rasters[] = {
        {"photo.tif", "/w/photo.tif"}, {"写真 1.bmp", "/w/写真 1.bmp"}, {"..x.tif", "/w/..x.tif"},
        {"../x.tif", ""},              {"/etc/passwd", ""},           {"C:x.tif", ""},
        {"C:\\w\\x.tif", ""},          {"a\\x.tif", ""},             {"sub/x.tif", ""},
        {"", ""},                      {".", ""},                     {"..", ""},
    };
    for (const auto& r : rasters)
        EXPECT_EQ(sxfread::rasterFilePath(QString::fromUtf8(r.name)), QString::fromUtf8(r.want)) << r.name;
    EXPECT_EQ(sxfread::rasterFilePath(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QString());

    CZlBase::sm_csSXF_Path.clear();
    EXPECT_EQ(sxfread::figureFilePath(QStringLiteral("a"), 3), QString());
    CZlBase::sm_csSXF_Path = savedFig;
    CZlBase::sm_csOrgSXF_Path = savedOrg;
}

// A drawing group with "/" in its name, placed twice, is written once as "／" and becomes two
// blocks named after it; the file reopens with the figure's lines and is announced once.
TEST_F(SxfFigRead, DrawingGroupPlacedTwiceGivesOneFileAndTwoBlocks) {
    const QString name = QStringLiteral("枠/A");
    ASSERT_TRUE(writeFile(
        path,
        [&] {
            return figTables() &&
                   defineFig(name, 3, [] { return figLine(10, 20, 40, 20) && figLine(40, 20, 40, 60); });
        },
        [&] { return placeFig(name, 0, 0) && placeFig(name, 0, 0) && figLine(0, 0, 1, 1); }));
    ASSERT_EQ(read(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(QDir::currentPath(), cwd);
    const QString file = files + QStringLiteral("枠／A.tvg");
    EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList{QStringLiteral("枠／A.tvg")});
    EXPECT_EQ(bus.numbers, std::vector<UINT>{3037u});
    EXPECT_EQ(bus.paths, QStringList{file});

    // The sheet holds the two blocks and its own line; the figure's lines went into its file.
    ASSERT_EQ(root().ckGetEntCn(), 3);
    EXPECT_EQ(countType(root(), 99), 2);
    EXPECT_EQ(countType(root(), 1), 1);
    for (int i = 0; i < 2; ++i) {
        auto* blk = CZlBlock::s_ckAsBlock(root().ckGetEntAt(i));
        ASSERT_TRUE(blk);
        EXPECT_EQ(blk->m_strName, name);
        EXPECT_EQ(blk->coGetEntCn(), 2);
        // A drawing group keeps its coordinates: its base point is its lower-left corner.
        EXPECT_NEAR(blk->m_vtIns.x, 10, 1e-9);
        EXPECT_NEAR(blk->m_vtIns.y, 20, 1e-9);
        CKDReg2D reg;
        ASSERT_TRUE(blk->ckGetReg2D(&reg));
        EXPECT_NEAR(reg.vmax.x, 40, 1e-6);
        EXPECT_NEAR(reg.vmax.y, 60, 1e-6);
    }
    auto back = loadDrawing(*db, file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 2);
    EXPECT_NEAR(back->theZlRef().m_vtBase.x, 10, 1e-9);
    EXPECT_NEAR(back->theZlRef().m_vtBase.y, 20, 1e-9);
}

// A part drawing is placed by its base point (0, 0) at the placement point, turned and scaled;
// a drawing group inside it is a block inside its file. The read changes no paper scale.
TEST_F(SxfFigRead, PartDrawingWithANestedGroupIsPlacedAtItsPoint) {
    double scale = 0, after = 0;
    db->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    ASSERT_TRUE(writeFile(
        path,
        [] {
            return figTables() && defineFig(QStringLiteral("inner"), 3, [] { return figLine(1, 1, 3, 1); }) &&
                   defineFig(QStringLiteral("part"), 1,
                             [] { return figLine(0, 0, 10, 0) && placeFig(QStringLiteral("inner"), 0, 0); });
        },
        [] { return placeFig(QStringLiteral("part"), 100, 50, 90, 2, 2); }));
    ASSERT_EQ(read(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
    db->ckGetCZlEnv()->ckGetPScale(&after, nullptr);
    EXPECT_EQ(after, scale);
    EXPECT_EQ(bus.paths, (QStringList{files + QStringLiteral("inner.tvg"), files + QStringLiteral("part.tvg")}));
    ASSERT_EQ(root().ckGetEntCn(), 1);
    auto* blk = CZlBlock::s_ckAsBlock(root().ckGetEntAt(0));
    ASSERT_TRUE(blk);
    EXPECT_EQ(blk->m_strName, QStringLiteral("part"));
    EXPECT_NEAR(blk->m_vtIns.x, 100, 1e-9);
    EXPECT_NEAR(blk->m_vtIns.y, 50, 1e-9);
    EXPECT_NEAR(blk->m_dAngle, M_PI / 2, 1e-9);
    EXPECT_NEAR(blk->m_dScale, 2, 1e-9);
    // The part's line (0,0)-(10,0) turned by 90 degrees and doubled: (100,50)-(100,70); the
    // group's line (1,1)-(3,1) inside it: (98,52)-(98,56).
    CZlEntGrp& members = *blk->thisGrp();
    ASSERT_EQ(members.ckGetEntCn(), 2);
    auto* line = dynamic_cast<CZlLine*>(members.ckGetEntAt(0));
    auto* inner = CZlBlock::s_ckAsBlock(members.ckGetEntAt(1));
    ASSERT_TRUE(line && inner && inner->thisGrp()->ckGetEntCn() == 1);
    auto* innerLine = dynamic_cast<CZlLine*>(inner->thisGrp()->ckGetEntAt(0));
    ASSERT_TRUE(innerLine);
    const struct {
        tagDVT2D got, want;
    } points[] = {{line->vt[0], {100, 50}}, {line->vt[1], {100, 70}}, {innerLine->vt[0], {98, 52}},
                  {innerLine->vt[1], {98, 56}}};
    for (const auto& p : points) {
        EXPECT_NEAR(p.got.x, p.want.x, 1e-9);
        EXPECT_NEAR(p.got.y, p.want.y, 1e-9);
    }
    EXPECT_EQ(inner->m_strName, QStringLiteral("inner"));

    auto part = loadDrawing(*db, files + QStringLiteral("part.tvg"));
    ASSERT_TRUE(part);
    EXPECT_EQ(countType(*part->thisEntGrpRoot(), 99), 1);
    EXPECT_EQ(countType(*part->thisEntGrpRoot(), 1), 1);
    EXPECT_EQ(part->theZlRef().m_vtBase.x, 0.0);
    // The figures were read at the paper scale of their placement: 1 / 2 (a paper scale of 2/1).
    double partScale = 0;
    part->ckGetCZlEnv()->ckGetPScale(&partScale, nullptr);
    EXPECT_EQ(partScale, 0.5);
}

// A symbol figure becomes a ".syd" file (announced) and each placement appends it as a symbol.
TEST_F(SxfFigRead, SymbolFigureGivesASymbolFileAndAnAppendedSymbol) {
    ASSERT_TRUE(writeFile(
        path,
        [] {
            return figTables() &&
                   defineFig(QStringLiteral("mark?"), 4, [] { return figLine(0, 0, 5, 0) && figLine(0, 0, 0, 5); });
        },
        [] { return placeFig(QStringLiteral("mark?"), 30, 40, 0, 3, 2); }));
    ASSERT_EQ(read(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
    const QString file = files + QStringLiteral("mark？.syd");
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(bus.paths, QStringList{file});
    ASSERT_EQ(countType(root(), 27), 1);
    auto* symb = dynamic_cast<CZlSymb*>(root().ckGetEntAt(0));
    ASSERT_TRUE(symb);
    EXPECT_EQ(symb->m_strName, QStringLiteral("mark？"));
    EXPECT_NEAR(symb->m_vtIns.x, 30, 1e-9);
    EXPECT_NEAR(symb->m_vtIns.y, 40, 1e-9);
    EXPECT_NEAR(symb->m_dScale, 3, 1e-9);
    // Its members: the two lines, placed at (30, 40) three times as large.
    EXPECT_EQ(countType(root(), 1), 2);
    auto* l = dynamic_cast<CZlLine*>(root().ckGetEntAt(1));
    ASSERT_TRUE(l);
    EXPECT_NEAR(std::hypot(l->vt[1].x - l->vt[0].x, l->vt[1].y - l->vt[0].y), 15, 1e-6);
}

// A raster figure loads its image beside the SXF file and places it on the rectangle: scale =
// the edge's length / the image's width (the longer edge of a landscape image, the shorter of a
// portrait one), the first corner as the insertion point, at every size; a figure that places
// the raster takes the image into its file.
TEST_F(SxfFigRead, RasterImageFitsItsRectangleAtEveryScale) {
    image(QStringLiteral("land.bmp"), 40, 20);
    image(QStringLiteral("tall.bmp"), 20, 40);
    std::mt19937 gen(98);
    std::uniform_real_distribution<double> unit(0.2, 1.0);
    for (const double size : {1e-3, 1.0, 200.0, 1e5, 1e7}) {
        for (const bool landscape : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(size).arg(landscape).toStdString());
            const double a = size * unit(gen), b = a * 0.5; // the longer and the shorter edge
            const double x0 = size * unit(gen), y0 = -size * unit(gen);
            const QString name = landscape ? QStringLiteral("$$RASTER$$land.bmp") : QStringLiteral("$$RASTER$$tall.bmp");
            db = newDb();
            ASSERT_TRUE(writeFile(
                path,
                [&] {
                    return figTables() && defineFig(name, 1, [&] {
                               // The image's width along the first edge: a landscape rectangle
                               // for the landscape image, a portrait one for the other.
                               const double w = landscape ? a : b, h = landscape ? b : a;
                               return figPolyline({x0, x0 + w, x0 + w, x0, x0}, {y0, y0, y0 + h, y0 + h, y0});
                           });
                },
                [&] { return placeFig(name, 0, 0); }));
            ASSERT_EQ(read(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
            EXPECT_TRUE(boxes.texts.empty());
            CZlImgEnt* img = onlyImage();
            ASSERT_TRUE(img);
            ASSERT_EQ(root().ckGetEntCn(), 1);
            EXPECT_EQ(img->m_vtPos.x, x0);
            EXPECT_EQ(img->m_vtPos.y, y0);
            CKDReg2D reg;
            ASSERT_TRUE(img->ckGetReg2D(&reg));
            // Landscape: the longer edge a is its width; portrait: the shorter edge b.
            EXPECT_NEAR(reg.dx(), landscape ? a : b, 1e-9 * size);
            ASSERT_TRUE(img->m_pProp);
            EXPECT_EQ(QString::fromUtf16(img->m_pProp->ckGetValue(u"$$RASTER$$")), name.mid(10));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(files));

    // A rectangle whose first edge is turned by 30 degrees turns the image about its corner.
    db = newDb();
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    ASSERT_TRUE(writeFile(path, [&] {
        return figTables() && defineFig(QStringLiteral("$$RASTER$$land.bmp"), 1, [&] {
                   return figPolyline({0, 100 * c, 100 * c - 50 * s, -50 * s}, {0, 100 * s, 100 * s + 50 * c, 50 * c});
               });
    }));
    ASSERT_EQ(read(), 1);
    CZlImgEnt probe;
    ASSERT_EQ(probe.LoadImageObjectFile(dir.filePath(QStringLiteral("land.bmp")), &root()), 1);
    CZlImgEnt* img = onlyImage();
    ASSERT_TRUE(img);
    EXPECT_NEAR(img->m_dScale, 100 / probe.m_reg.dx(), 1e-9);
    EXPECT_NEAR(img->thisImage()->GetAngle(), 30, 1e-6);

    // A part drawing that places the raster (its name in another case) takes the image into its
    // own file; the sheet keeps only the part's block.
    db = newDb();
    bus.paths.clear();
    ASSERT_TRUE(writeFile(
        path,
        [] {
            return figTables() &&
                   defineFig(QStringLiteral("$$RASTER$$land.bmp"), 1,
                             [] { return figPolyline({0, 40, 40, 0}, {0, 0, 20, 20}); }) &&
                   defineFig(QStringLiteral("part"), 1,
                             [] { return figLine(0, 0, 1, 0) && placeFig(QStringLiteral("$$RASTER$$LAND.bmp"), 0, 0); });
        },
        [] { return placeFig(QStringLiteral("part"), 0, 0) && placeFig(QStringLiteral("$$RASTER$$land.bmp"), 0, 0); }));
    ASSERT_EQ(read(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
    EXPECT_EQ(bus.paths, QStringList{files + QStringLiteral("part.tvg")});
    ASSERT_EQ(root().ckGetEntCn(), 1);
    auto* blk = CZlBlock::s_ckAsBlock(root().ckGetEntAt(0));
    ASSERT_TRUE(blk);
    EXPECT_EQ(countType(*blk->thisGrp(), 55), 1);
    EXPECT_EQ(countType(*blk->thisGrp(), 1), 1);
}

// A raster name that is not a plain file name is never joined with the folder: the image is
// not loaded even where such a file exists, the box says so and the rectangle becomes lines.
TEST_F(SxfFigRead, RasterNamesOutsideTheFolderAreNotLoaded) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString outside = image(other.filePath(QStringLiteral("x.bmp")), 8, 4);
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    image(QStringLiteral("sub/x.bmp"), 8, 4);
    const QString up = QDir(dir.path()).relativeFilePath(outside);
    ASSERT_TRUE(up.startsWith(QStringLiteral("../")));
    const QString names[] = {up, outside, QStringLiteral("sub/x.bmp"), QStringLiteral("sub\\x.bmp"),
                             QStringLiteral("C:x.bmp"), QStringLiteral("missing.bmp"), QString()};
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        db = newDb();
        boxes.texts.clear();
        const QString fig = QStringLiteral("$$RASTER$$") + n;
        ASSERT_TRUE(writeFile(path, [&] {
            return figTables() && defineFig(fig, 1, [] { return figPolyline({0, 8, 8, 0, 0}, {0, 0, 4, 4, 0}); });
        }));
        EXPECT_EQ(read(), 1);
        EXPECT_EQ(boxes.texts, std::vector<QString>{kRasterNotLoaded});
        EXPECT_EQ(countType(root(), 55), 0);
        EXPECT_EQ(countType(root(), 1), 4);
    }
    EXPECT_TRUE(bus.numbers.empty());
}

// Damaged figures end the read with exactly one box: a raster figure without a polyline or
// with fewer than four points, a placement of a figure the file never defines, a figure type
// outside 1 to 4, a figure file that cannot be written.
TEST_F(SxfFigRead, DamagedFiguresEndTheReadWithOneBox) {
    // The library writes only flags 1 to 4: others are put into the file afterwards.
    const struct {
        const char* what;
        std::function<bool()> figures;
        std::function<bool()> sheet;
        const char* box;
    } cases[] = {
        {"three points",
         [] { return defineFig(QStringLiteral("$$RASTER$$a.bmp"), 1, [] { return figPolyline({0, 1, 1}, {0, 0, 1}); }); },
         {}, "SXF入力エラー $$RASTER$$ 頂点数が４未満です。"},
        {"not a polyline",
         [] { return defineFig(QStringLiteral("$$RASTER$$a.bmp"), 1, [] { return figLine(0, 0, 1, 1); }); }, {},
         "SXF入力エラー $$RASTER$$ 構成要素がPOLYLINEではありません。"},
        {"undefined figure", [] { return true; }, [] { return placeFig(QStringLiteral("ghost"), 0, 0); },
         "SXF入力エラー ghost 複合図形が設定されていません。処理を中断します。"},
        {"type 5", [] { return defineFig(QStringLiteral("f5"), 1, [] { return figLine(0, 0, 1, 1); }); }, {},
         "SXF入力エラー 複合図形フラグ 5 は変換対象ではありません。"},
        {"type 0", [] { return defineFig(QStringLiteral("f0"), 1, [] { return figLine(0, 0, 1, 1); }); }, {},
         "SXF入力エラー 複合図形フラグ 0 は変換対象ではありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db = newDb();
        boxes.texts.clear();
        QDir(files).removeRecursively();
        ASSERT_TRUE(writeFile(path, [&] { return figTables() && c.figures(); }, c.sheet));
        for (const char* flag : {"5", "0"}) {
            const QByteArray from = QByteArray("f") + flag + "\\','1'", to = QByteArray("f") + flag + "\\','" + flag + "'";
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            f.close();
            if (!bytes.contains(from)) continue;
            bytes.replace(from, to);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(boxes.texts, std::vector<QString>{QString::fromUtf8(c.box)});
        EXPECT_EQ(QDir::currentPath(), cwd);
    }

    // The figure's file cannot be written: a folder stands in its place.
    db = newDb();
    boxes.texts.clear();
    QDir(files).removeRecursively();
    ASSERT_TRUE(writeFile(
        path, [] { return figTables() && defineFig(QStringLiteral("blocked"), 3, [] { return figLine(0, 0, 1, 1); }); },
        [] { return placeFig(QStringLiteral("blocked"), 0, 0); }));
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("blocked.tvg")));
    EXPECT_EQ(read(), 0);
    ASSERT_EQ(boxes.texts.size(), 2u); // the question about the existing folder, then the failure
    EXPECT_EQ(boxes.texts[1], QStringLiteral("SXF入力エラー ファイルのオープンに失敗しました。(code:1)"));
    EXPECT_TRUE(bus.numbers.empty());
}

// The two hatch-cell symbols become an empty symbol and the lines of their cell, turned about
// the placement point; every other name is refused with the box.
TEST_F(SxfFigRead, HatchCellSymbolsBecomeLinesAndOthersAreRefused) {
    const auto symbol = [](const char* name, double x, double y, double angle, double scale) {
        sxf::ExSymbolRec r{};
        r.layer = 1;
        r.color = 2;
        std::strncpy(r.name, name, sizeof r.name - 1);
        r.start_x = x;
        r.start_y = y;
        r.rotate_angle = angle;
        r.scale = scale;
        return SXF_WriteNextFeature(QStringLiteral("EXTERNALLY_DEFINED_SYMBOL"), &r) >= 0;
    };
    for (const double scale : {1e-3, 1.0, 1e4}) {
        for (const double angle : {0.0, 90.0}) {
            SCOPED_TRACE(scale * 1000 + angle);
            db = newDb();
            boxes.texts.clear();
            ASSERT_TRUE(writeFile(path, figTables, [&] {
                return symbol("SXF_HATCH_STYLE_7_SYMBOL", 5, 7, angle, scale) &&
                       symbol("sxf_hatch_style_8_symbol", 0, 0, angle, scale);
            }));
            ASSERT_EQ(read(), 1) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
            ASSERT_EQ(root().ckGetEntCn(), 1 + 4 + 1 + 7);
            auto* s7 = dynamic_cast<CZlSymb*>(root().ckGetEntAt(0));
            ASSERT_TRUE(s7);
            EXPECT_EQ(s7->m_strName, QStringLiteral("SXF_HATCH_STYLE_7_SYMBOL"));
            EXPECT_NEAR(s7->m_dAngle, angle * M_PI / 180, 1e-12);
            // The third line of style 7 runs (2s, s)-(0, s) from (5, 7), turned.
            const double s = 100 * scale;
            auto* l = dynamic_cast<CZlLine*>(root().ckGetEntAt(3));
            ASSERT_TRUE(l);
            const double cs = std::cos(angle * M_PI / 180), sn = std::sin(angle * M_PI / 180);
            EXPECT_NEAR(l->vt[0].x, 5 + 2 * s * cs - s * sn, 1e-9 * s);
            EXPECT_NEAR(l->vt[0].y, 7 + 2 * s * sn + s * cs, 1e-9 * s);
            EXPECT_NEAR(l->vt[1].x, 5 - s * sn, 1e-9 * s);
            EXPECT_NEAR(l->vt[1].y, 7 + s * cs, 1e-9 * s);
            EXPECT_EQ(l->m_wGroup, 1);
            // Style 8's second line (s, 0)-(0, s) with s = 100 * scale * sqrt 2.
            auto* m = dynamic_cast<CZlLine*>(root().ckGetEntAt(7));
            ASSERT_TRUE(m);
            const double t = std::sqrt(2.0) * s;
            EXPECT_NEAR(std::hypot(m->vt[1].x - m->vt[0].x, m->vt[1].y - m->vt[0].y), t * std::sqrt(2.0), 1e-9 * t);
        }
    }
    for (const char* name : {"circle", "X", "user_mark"}) {
        db = newDb();
        boxes.texts.clear();
        ASSERT_TRUE(writeFile(path, figTables, [&] { return symbol(name, 0, 0, 0, 1); }));
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("SXF入力エラー ExDefineSymbol ") +
                                                    QString::fromUtf8(name) +
                                                    QStringLiteral("は変換対象外のシンボルです。")});
    }
}

// The outside sample: copied beside a temporary folder, since the reader makes "<file>.Files/".
// Its composite curves and the externally defined hatch of its attribute figure end the read
// with exactly one box while their converters are not part of the program.
TEST_F(SxfFigRead, CorpusSampleEndsWithOneBox) {
    const QString corpus = tvtest::corpusDir();
    const QString sample = corpus + QStringLiteral("/sxf/D0LS004Z_sxf30_feature.sfc");
    if (corpus.isEmpty() || !QFileInfo(sample).isFile()) GTEST_SKIP() << "corpus file absent";
    ASSERT_TRUE(QFile::copy(sample, path));
    EXPECT_EQ(read(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The attribute figure's externally defined hatch "Area_control" is no pattern it knows.
    const QString& box = boxes.texts[0];
    EXPECT_TRUE(box.contains(QStringLiteral("Area_control"))) << box.toStdString();
    EXPECT_TRUE(box.endsWith(QStringLiteral("は変換対象パターンではありません。"))) << box.toStdString();
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// The same sample with that hatch named as a pattern it knows reads whole: its three figures
// become blocks named after them, each with its ".tvg" file beside the sample.
TEST_F(SxfFigRead, CorpusSampleWithAKnownHatchReadsWhole) {
    const QString sample = tvtest::corpusDir() + QStringLiteral("/sxf/D0LS004Z_sxf30_feature.sfc");
    if (tvtest::corpusDir().isEmpty() || !QFileInfo(sample).isFile()) GTEST_SKIP() << "corpus file absent";
    QFile in(sample);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    ASSERT_TRUE(bytes.contains("\\'Area_control\\'"));
    bytes.replace("\\'Area_control\\'", "\\'sxf_hatch_style_1\\'");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    EXPECT_EQ(read(), 1);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0].toStdString();
    std::vector<QString> blocks;
    for (int i = 0; i < root().ckGetEntCn(); ++i)
        if (auto* b = CZlBlock::s_ckAsBlock(root().ckGetEntAt(i))) blocks.push_back(b->m_strName);
    EXPECT_EQ(blocks.size(), 3u);
    const QStringList tvg = QDir(files).entryList({QStringLiteral("*.tvg")}, QDir::Files);
    EXPECT_EQ(tvg.size(), 3) << tvg.join(u',').toStdString();
    for (const QString& name : blocks) EXPECT_TRUE(tvg.contains(sxfread::fileSafeName(name) + QStringLiteral(".tvg"))) << name.toStdString();
    EXPECT_EQ(bus.paths.size(), 3u);
}

// The outside sample's three figures (its attribute figure's external hatch replaced by a line,
// since hatches convert elsewhere): read after the tables, each becomes its ".tvg" file, announced
// once, reopening with one entity per line, circle and arc feature of the figure and one line
// per polyline segment, and a text per text feature (labels may add some); the group keeps none
// of them.
TEST_F(SxfFigRead, CorpusFiguresBecomeFilesWithTheirFeatures) {
    const QString sample = tvtest::corpusDir() + QStringLiteral("/sxf/D0LS004Z_sxf30_feature.sfc");
    if (tvtest::corpusDir().isEmpty() || !QFileInfo(sample).isFile()) GTEST_SKIP() << "corpus file absent";
    QFile in(sample);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const QByteArray hatch = "#150 = externally_defined_hatch_feature('9',\\'Area_control\\','1','0','()')";
    ASSERT_TRUE(bytes.contains(hatch));
    bytes.replace(hatch, "#150 = line_feature('6','2','1','3','0.0','0.0','10.0','10.0')");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();

    // What each figure holds, by the drawing's entity type.
    std::map<QString, std::map<int, int>> want;
    ASSERT_GE(openRead(path), 0);
    CZlEntGrp& g = root();
    ASSERT_TRUE(g._ckSkipReadAssembly(kSxfAsmCurve));
    for (int end = 0; !end;) {
        void* rec = nullptr;
        ASSERT_GE(SXF_ReadAssemblyName(kSxfAsmFigure, &rec, &end), 0);
        const auto* head = static_cast<const sxf::FigureRec*>(rec);
        auto& counts = want[sxftab::fromField(head->name, sizeof head->name)];
        SXF_DeleteAssembly(kSxfAsmFigure, &rec);
        for (int fend = 0; !fend;) {
            QString name;
            void* f = nullptr;
            ASSERT_GE(SXF_ReadNextFeature(name, &f, &fend), 0);
            if (name == QLatin1String("LINE")) ++counts[1];
            if (name == QLatin1String("POLYLINE")) counts[1] += static_cast<sxf::PolylineRec*>(f)->number - 1;
            if (name == QLatin1String("CIRCLE")) ++counts[3];
            if (name == QLatin1String("ARC")) ++counts[4];
            if (name == QLatin1String("TEXT")) ++counts[10];
            if (name == QLatin1String("LABEL")) ++counts[-10]; // some labels become texts
            SXF_DeleteFeature(name, &f);
        }
    }
    SXF_Close();
    popCode();
    ASSERT_EQ(want.size(), 3u);

    ASSERT_EQ(g._ckAnzSXFSFig(path), 1);
    CZlBase::sm_csOrgSXF_Path = dir.path() + u'/';
    CZlBase::sm_csSXF_Path = files;
    ASSERT_TRUE(QDir().mkdir(files));
    ASSERT_GE(openRead(path), 0);
    ASSERT_TRUE(g._ckReadSXFLayer() && g._ckReadSXFColor() && g._ckReadSXFLineType() && g._ckReadSXFLineWidth() &&
                g._ckReadSXFStrFont() && g._ckSkipReadAssembly(kSxfAsmCurve));
    EXPECT_EQ(g._ckReadSXFSfigOrg(), 1);
    SXF_Close();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0].toStdString();
    EXPECT_EQ(g.ckGetEntCn(), 0);
    ASSERT_EQ(bus.paths.size(), 3u);
    for (const auto& [name, counts] : want) {
        SCOPED_TRACE(name.toStdString());
        const QString file = files + sxfread::fileSafeName(name) + QStringLiteral(".tvg");
        EXPECT_EQ(bus.paths.count(file), 1);
        auto back = loadDrawing(*db, file);
        ASSERT_TRUE(back);
        CZlEntGrp& r = *back->thisEntGrpRoot();
        EXPECT_GT(r.ckGetEntCn(), 0);
        const auto wanted = [&counts](int type) {
            const auto it = counts.find(type);
            return it == counts.end() ? 0 : it->second;
        };
        for (const int type : {1, 3, 4})
            EXPECT_EQ(countType(r, type), wanted(type)) << type;
        EXPECT_GE(countType(r, 10), wanted(10));
        EXPECT_LE(countType(r, 10), wanted(10) + wanted(-10));
    }
}

// A monochrome raster takes colour 1 whatever its rectangle's colour, and is reversed when the
// display's foreground is black.
TEST_F(SxfFigRead, MonochromeRasterTakesColourOneAndFollowsTheForeground) {
    QImage mono(16, 8, QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    mono.setPixel(0, 0, 1);
    ASSERT_TRUE(mono.save(dir.filePath(QStringLiteral("mono.bmp")), "BMP"));
    const COLORREF saved = CKUi::sm_rgbFrg;
    unsigned long corner[2] = {};
    for (const int black : {0, 1}) {
        SCOPED_TRACE(black);
        CKUi::sm_rgbFrg = black ? 0 : 0xFFFFFF;
        db = newDb();
        ASSERT_TRUE(writeFile(path, [] {
            return figTables() && defineFig(QStringLiteral("$$RASTER$$mono.bmp"), 1,
                                            [] { return figPolyline({0, 16, 16, 0}, {0, 0, 8, 8}); });
        }));
        ASSERT_EQ(read(), 1);
        CZlImgEnt* img = onlyImage();
        ASSERT_TRUE(img);
        ASSERT_TRUE(img->IsMonoImage());
        EXPECT_EQ(img->m_mcColor1.Index(0), 1);
        corner[black] = img->thisImage()->GetPixel(0, 0);
    }
    CKUi::sm_rgbFrg = saved;
    EXPECT_NE(corner[0], corner[1]);
}
