// Writing a drawing as an SXF file: the frame (paper, path, empty and selection-only
// drawings, failures), the features of points, curves and texts read back through the
// binding, and write-read round trips at several scales.

#include "sxf_test_fixture.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/special/img_ent.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "db/sxf/sxf_write.h"
#include "db/text/atext.h"
#include "image/qn_image.h"
#include "tests/support/file_limit.h"
#include "tests/support/test_math.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <variant>


using namespace sxftest;

namespace {

using tvtest::kPi;
using tvtest::kScales;

using WriteFeature = std::variant<sxf::PointMarkerRec, sxf::LineRec, sxf::CircleRec, sxf::ArcRec, sxf::EllipseRec,
                             sxf::EllipseArcRec, sxf::SplineRec, sxf::TextRec, sxf::PolylineRec>;

// The sheet of a written file: its header and its features in order.
struct Sheet {
    // Stays zeroed when the sheet cannot be read.
    sxf::SheetRec head{};
    // The order is that of the file, so tests address features by position.
    std::vector<std::pair<QString, WriteFeature>> features;
};

// Fixture for whole exports. Unlike the table tests it opens no file in SetUp, because ckWriteSXF
// and writeAs open and close theirs. Tests fill db, call write, and compare what readSheet or a
// second drawing gets back.
class WriteSxf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("out.sfc"));
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    // A new entity of the type with the drawing's defaults on layer, colour, line type and pen.
    template <class T>
    T* make(int type, int layer = 1, int colour = 1, int ltype = 1, int pen = 1) {
        // The type number must belong to T: 1 line, 2 point, 3 circle, 4 arc, 5 ellipse, 6
        // elliptical arc, 9 free curve, 10 text, 58 NURBS curve. Otherwise the cast gives null and
        // the next line fails.
        auto* e = dynamic_cast<T*>(CZlEnt::ckCreate(type, grp()));
        // The defaults are loaded first, as they would overwrite the attributes set below. The
        // entity is not in the group yet; the caller sets its geometry and then calls add.
        e->ckLoadDef(db.get(), -1);
        e->ckLoadDefAttr(db.get(), 0xFFFF);
        e->m_wLayer = WORD(layer);
        e->m_mcColor1.setIndex(colour);
        e->m_byLType = BYTE(ltype);
        e->m_byPen1 = BYTE(pen);
        return e;
    }
    int add(CZlEnt* e) { return grp()->ckInc(e, 1, 0, nullptr); }
    // The returned line is already in the group, so tests can change its flags or layer before
    // writing.
    CZlLine* line(double x0, double y0, double x1, double y1) {
        auto* l = make<CZlLine>(1);
        l->vt[0] = {x0, y0};
        l->vt[1] = {x1, y1};
        add(l);
        return l;
    }
    CZlAText* text(const QString& s, double x, double y, int place) {
        auto* t = make<CZlAText>(10);
        t->m_str = s;
        t->m_vtRef = {x, y};
        // Text along the x axis with 3 by 3 characters, a gap of 1 between lines, no extra gap
        // between characters and an upright slant of 90 degrees. Tests change single values
        // afterwards through the returned pointer.
        t->m_font.m_vtDir = {1.0, 0.0};
        t->m_font.m_dHeight = 3.0;
        t->m_font.m_dWidth = 3.0;
        t->m_font.m_dLinePitch = 1.0;
        t->m_font.m_dCharPitch = 0.0;
        t->m_font.m_dSlant = kPi / 2;
        t->m_font.m_byPlace = BYTE(place);
        t->m_font.m_iFont = 0;
        add(t);
        return t;
    }
    int write() {
        const int r = grp()->ckWriteSXF(path);
        // A box turns into a test failure here, so tests that expect one call ckWriteSXF directly.
        for (const QString& t : boxes.texts) ADD_FAILURE() << "box: " << t.toStdString();
        boxes.texts.clear();
        // The table writers leave file codes in the drawing's conversion tables. They are cleared
        // so that a test can write the same drawing again.
        db->ckClearSXFCvTab(1);
        return r;
    }
    // Reads the sheet of the written file back through the binding.
    Sheet readSheet() {
        Sheet out;
        EXPECT_GE(openRead(path), 0) << popCode();
        void* rec = nullptr;
        int end = 0;
        EXPECT_GE(SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end), 0) << popCode();
        // Without a sheet record there is nothing to copy, and the caller gets an empty Sheet.
        if (!rec) return out;
        // The record belongs to the binding, so it is copied before it is deleted.
        out.head = *static_cast<sxf::SheetRec*>(rec);
        SXF_DeleteAssembly(kSxfAsmSheet, &rec);
        for (end = 0; !end;) {
            QString name;
            // A negative result ends the loop and its message is dropped. A feature that arrives
            // with end set is still handled, as the loop tests end afterwards.
            if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
                popCode();
                break;
            }
            // The argument serves only to carry the record type. The binding returns an untyped
            // pointer, so the feature name has to decide the cast.
            auto keep = [&](auto tag) {
                using R = decltype(tag);
                out.features.emplace_back(name, *static_cast<R*>(rec));
            };
            if (name == "POINT_MARKER") keep(sxf::PointMarkerRec{});
            else if (name == "LINE") keep(sxf::LineRec{});
            else if (name == "CIRCLE") keep(sxf::CircleRec{});
            else if (name == "ARC") keep(sxf::ArcRec{});
            else if (name == "ELLIPSE") keep(sxf::EllipseRec{});
            else if (name == "ELLIPSE_ARC") keep(sxf::EllipseArcRec{});
            else if (name == "SPLINE") keep(sxf::SplineRec{});
            else if (name == "TEXT") keep(sxf::TextRec{});
            else if (name == "POLYLINE") keep(sxf::PolylineRec{});
            else ADD_FAILURE() << name.toStdString();
            // Runs for unknown names too, after the failure has been recorded.
            SXF_DeleteFeature(name, &rec);
        }
        SXF_Close();
        popCode();
        return out;
    }
    template <class R>
    static const R& as(const Sheet& s, size_t i) {
        // A wrong position or a wrong kind of feature throws, so a record is never read as another
        // type.
        return std::get<R>(s.features.at(i).second);
    }
    // After any write a new SXF open succeeds: the writer left nothing open.
    void expectClosed() {
        // The probe file stays in the folder, which matters to a test that lists the folder.
        const QString probe = dir.filePath(QStringLiteral("probe.sfc"));
        EXPECT_GE(openWrite(probe), 0) << popCode();
        SXF_Close();
        popCode();
    }

    // Declared first and so destroyed last, after boxes has closed any file left open in it.
    QTemporaryDir dir;
    QString path;
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
};

} // namespace

TEST(SxfWritePaper, SizesOfExtents) {
    // The types 0 to 4 are the sheets A0 to A4 and 9 is a sheet of its own size; orient is 1 for
    // landscape. Width and height stay 0 unless the type is 9.
    const struct {
        double x0, y0, x1, y1;
        int type, orient, width, height;
    } cases[] = {
        {10, 10, 110, 60, 4, 1, 0, 0},    {0, 0, 200, 250, 4, 0, 0, 0},     {0, 0, 150, 200, 4, 1, 0, 0},
        {0, 0, 500, 300, 2, 1, 0, 0},     {0, 0, 600, 300, 1, 1, 0, 0},     {0, 0, 800, 1000, 0, 1, 0, 0},
        {0, 0, 1300, 700, 9, 1, 1300, 700}, {0, 0, 700, 1300, 9, 0, 700, 1300}, {-700.5, 0, 600, 300.7, 9, 1, 1300, 300},
        {0, 0, 297, 100, 4, 1, 0, 0},     {0, 0, 297.001, 100, 3, 1, 0, 0}, {0, 0, 1189, 10, 0, 1, 0, 0},
        {0, 0, 2000, 0, 9, 1, 2000, 1},   {100, 100, 110, 110, 4, 1, 0, 0}, {-1e7, -1e7, 1e-3, 1e-3, 9, 1, 10000000, 10000000},
    };
    // Landscape goes first: 150 x 200 fits a landscape A4 although it is taller than wide, while
    // 200 x 250 needs the portrait one. The limits have no tolerance, as 297 still fits A4 and
    // 297.001 takes A3. Free sizes lose their fraction, 1300.5 x 300.7 becoming 1300 x 300, and
    // are at least 1, so 2000 x 0 gets the height 1.
    for (const auto& c : cases) {
        const sxfwrite::Paper p = sxfwrite::paperOf(CKDReg2D(c.x0, c.y0, c.x1, c.y1));
        const std::string at = std::to_string(c.x1 - c.x0) + " x " + std::to_string(c.y1 - c.y0);
        EXPECT_EQ(p.type, c.type) << at;
        EXPECT_EQ(p.orient, c.orient) << at;
        EXPECT_EQ(p.width, c.width) << at;
        EXPECT_EQ(p.height, c.height) << at;
    }
}

TEST(SxfWriteAngles, DegreeConversion) {
    const struct {
        double rad, deg;
    } cases[] = {{0.0, 0.0},        {-1e-7, 0.0},        {2 * kPi - 1e-9, 0.0}, {-kPi / 2, 270.0},
                 {kPi / 2, 90.0},   {2 * kPi, 0.0},      {3 * kPi, 180.0},      {1e-6, 1e-6 * 180 / kPi},
                 {-2 * kPi, 0.0},   {kPi, 180.0},        {-1e-6 / 2, 0.0}};
    // Angles come back in the range from 0 up to, but not including, 360. Values just below a full
    // turn become 0: -1e-7 and 2 pi - 1e-9 do not end near 360. A small positive angle such as
    // 1e-6 keeps its value.
    for (const auto& c : cases) EXPECT_NEAR(sxffeat::degrees(c.rad), c.deg, 1e-9) << c.rad;
}

TEST(SxfWriteSpline, BezierControlPolygon) {
    for (const double s : kScales) {
        const tagDVT2D two[] = {{0, 0}, {s, 0}};
        // An open curve of n points gives 3(n - 1) + 1 control points, here 4. An end has no
        // neighbour on one side, so its tangent is zero and the inner control points fall on the
        // ends.
        auto open2 = sxfwrite::bezierPolygon(two, 2, false);
        ASSERT_EQ(open2.size(), 4u);
        const tagDVT2D want2[] = {{0, 0}, {0, 0}, {s, 0}, {s, 0}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(open2[i].x, want2[i].x) << i;
            EXPECT_EQ(open2[i].y, want2[i].y) << i;
        }
        const tagDVT2D tri[] = {{0, 0}, {6 * s, 0}, {0, 6 * s}};
        // A closed curve has one more piece, back to the first point: 3n + 1 control points, here
        // 10, and the first is repeated at the end.
        auto closed = sxfwrite::bezierPolygon(tri, 3, true);
        ASSERT_EQ(closed.size(), 10u);
        // P0, P0 + h0, P1 - h1, P1, P1 + h1, P2 - h2, P2, P2 + h2, P0 - h0, P0; h = (next - prev) / 6.
        const tagDVT2D h0{(6 * s - 0) / 6, (0 - 6 * s) / 6}, h1{(0 - 0) / 6, (6 * s - 0) / 6},
            h2{(0 - 6 * s) / 6, (0 - 0) / 6};
        // With these corners h0 is (s, -s), h1 is (0, s) and h2 is (-s, 0). The point after P0 is
        // therefore (s, -s) and the one before the closing P0 is (-s, s).
        const tagDVT2D want[] = {{0, 0},
                                 {h0.x, h0.y},
                                 {6 * s - h1.x, -h1.y},
                                 {6 * s, 0},
                                 {6 * s + h1.x, h1.y},
                                 {-h2.x, 6 * s - h2.y},
                                 {0, 6 * s},
                                 {h2.x, 6 * s + h2.y},
                                 {-h0.x, -h0.y},
                                 {0, 0}};
        for (size_t i = 0; i < 10; ++i) {
            // The tolerance grows with the scale, since the rounding of the divisions by 6 does.
            EXPECT_NEAR(closed[i].x, want[i].x, 1e-12 * s) << i;
            EXPECT_NEAR(closed[i].y, want[i].y, 1e-12 * s) << i;
        }
        const tagDVT2D four[] = {{0, 0}, {s, s}, {2 * s, 0}, {3 * s, s}};
        // Four points make three pieces when open, 3 x 3 + 1 = 10, and four when closed, 3 x 4 + 1
        // = 13.
        EXPECT_EQ(sxfwrite::bezierPolygon(four, 4, false).size(), 10u);
        EXPECT_EQ(sxfwrite::bezierPolygon(four, 4, true).size(), 13u);
        // One point makes no piece, and the result is empty rather than a single point.
        EXPECT_TRUE(sxfwrite::bezierPolygon(four, 1, false).empty());
    }
}

TEST_F(WriteSxf, PointAndCurveFeatures) {
    // The lower left corner of this line is the corner of the whole drawing, so the values read
    // back below are the drawing's less (10, 10).
    line(10, 10, 110, 60);
    line(20, 20, 20, 20 + 1e-7); // shorter than 1e-6: dropped without a box
    auto* p = make<CZlPoint>(2, 3, 2);
    p->vt = {15, 25};
    // Shape 2 is written as marker 5 and shape 3 as marker 7.
    p->byShape = 2;
    add(p);
    auto* cross = make<CZlPoint>(2);
    cross->vt = {16, 26};
    cross->byShape = 3;
    add(cross);
    auto* none = make<CZlPoint>(2);
    none->vt = {17, 27};
    // Shape 0 has no marker, so this point writes nothing.
    none->byShape = 0;
    add(none);
    auto* a = make<CZlArc>(4);
    // The order is centre, start, end: a quarter from 0 to 90 degrees around (20, 20).
    a->vt[0] = {20, 20};
    a->vt[1] = {21, 20};
    a->vt[2] = {20, 21};
    a->r = 1;
    a->dir = 0;
    add(a);
    auto* n = make<CZlNurbs>(58);
    std::vector<tagDVT2D> ctrl;
    for (int i = 0; i < 7; ++i) ctrl.push_back({10.0 + i, 10.0 + (i % 2)});
    // Eleven knots for 7 points of degree 3, as 7 + 3 + 1 demands. The inner knot 1 has full
    // multiplicity, so the curve already consists of two Bezier pieces and its points are written
    // unchanged.
    const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    ASSERT_TRUE(n->m_nurbs.ckSetCurve(3, 7, ctrl.data(), nullptr, 11, knots.data()));
    add(n);
    auto* sp = make<CZlSpline>(9);
    const tagDVT2D sp2[] = {{12, 12}, {14, 13}};
    sp->ckSetPoints(2, sp2, false);
    add(sp);

    ASSERT_EQ(write(), 1);
    EXPECT_TRUE(boxes.texts.empty());
    // Has to come before readSheet, which opens the file itself.
    expectClosed();
    const Sheet s = readSheet();
    // Extent (10, 10)-(110, 60) widened to the origin: A4, landscape.
    EXPECT_EQ(s.head.type, 4);
    EXPECT_EQ(s.head.orient, 1);
    EXPECT_EQ(s.head.x, 0);
    EXPECT_EQ(s.head.y, 0);
    // Eight entities were added. The short line and the point of shape 0 are dropped, which leaves
    // six features in the order of adding.
    ASSERT_EQ(s.features.size(), 6u);
    const auto& l = as<sxf::LineRec>(s, 0);
    EXPECT_EQ(l.start_x, 0.0);
    EXPECT_EQ(l.start_y, 0.0);
    EXPECT_EQ(l.end_x, 100.0);
    EXPECT_EQ(l.end_y, 50.0);
    const auto& pm = as<sxf::PointMarkerRec>(s, 1);
    EXPECT_EQ(pm.marker_code, 5);
    EXPECT_EQ(pm.rotate_angle, 0.0);
    EXPECT_EQ(pm.scale, 1.0);
    // The point (15, 25) less the corner (10, 10).
    EXPECT_EQ(pm.start_x, 5.0);
    EXPECT_EQ(pm.start_y, 15.0);
    EXPECT_EQ(as<sxf::PointMarkerRec>(s, 2).marker_code, 7);
    const auto& arc = as<sxf::ArcRec>(s, 3);
    // The flag is turned round on writing: dir 0 in the drawing becomes direction 1 in the file.
    EXPECT_EQ(arc.direction, 1);
    EXPECT_NEAR(arc.start_angle, 0.0, 1e-12);
    EXPECT_NEAR(arc.end_angle, 90.0, 1e-12);
    EXPECT_EQ(arc.center_x, 10.0);
    EXPECT_EQ(arc.radius, 1.0);
    const auto& spl = as<sxf::SplineRec>(s, 4);
    // Here 1 stands for an open curve.
    EXPECT_EQ(spl.open_close, 1);
    EXPECT_EQ(spl.number, 7);
    ASSERT_EQ(spl.x.size(), 7u);
    // The last control point (16, 10) less the corner gives x = 6.
    EXPECT_EQ(spl.x[6], 6.0);
    EXPECT_EQ(spl.y[1], 1.0);
    const auto& free = as<sxf::SplineRec>(s, 5);
    // Two points give four control points with both ends doubled, as in the open case of the
    // control polygon test.
    EXPECT_EQ(free.number, 4);
    EXPECT_EQ(free.x, (std::vector<double>{2, 2, 4, 4}));
    EXPECT_EQ(free.y, (std::vector<double>{2, 2, 3, 3}));
}

TEST_F(WriteSxf, PathOf256Characters) {
    line(0, 0, 10, 10);
    const QString folder = dir.path() + u'/';
    // The name is filled so that folder, letters and the four characters of the extension make
    // exactly 256.
    const QString p256 = folder + QString(256 - folder.size() - 4, u'a') + QStringLiteral(".sfc");
    ASSERT_EQ(p256.size(), 256);
    EXPECT_EQ(grp()->ckWriteSXF(p256), 1);
    EXPECT_TRUE(QFileInfo::exists(p256));
    db->ckClearSXFCvTab(1);
    // One character more: the box, and no file (not even a partial one).
    const QString p257 = folder + u'b' + QString(256 - folder.size() - 4, u'a') + QStringLiteral(".sfc");
    // The extra letter stands in front, which gives this path a name different from the file just
    // written; a leftover of the first write cannot pass for the second.
    ASSERT_EQ(p257.size(), 257);
    EXPECT_EQ(grp()->ckWriteSXF(p257), 0);
    EXPECT_FALSE(QFileInfo::exists(p257));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF出力エラー ファイルパスが256文字を超えています。"));
    expectClosed();
}

TEST_F(WriteSxf, EmptyGroupAndConstructionLines) {
    // Nothing to write fails with its box, as every failed write does.
    const std::vector<QString> nothing{QStringLiteral("SXF出力エラー 出力できる要素がありません。")};
    // An empty group stops before any file is made.
    EXPECT_EQ(grp()->ckWriteSXF(path), 0);
    EXPECT_EQ(boxes.texts, nothing);
    boxes.texts.clear();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Only construction lines: the tables and an empty sheet are written; the result is 0.
    CZlLine* c = line(0, 0, 10, 10);
    // The construction line counts as an entity, so the write gets past the check for an empty
    // group and creates the file, then finds nothing to put on the sheet.
    c->m_wFlag |= _CZlEntAttr::CLINE;
    EXPECT_EQ(grp()->ckWriteSXF(path), 0);
    EXPECT_EQ(boxes.texts, nothing);
    boxes.texts.clear();
    db->ckClearSXFCvTab(1);
    expectClosed();
    // The result is 0 as for the empty group, but the file stays, and it can be read.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(readSheet().features.empty());
}

TEST_F(WriteSxf, SaveSelectionWritesOnlyTheSelection) {
    line(0, 0, 10, 10);
    line(0, 0, 20, 5);
    line(0, 0, 30, 7);
    // Index 1 is the second line, the one that ends at x = 20.
    const int chosen[] = {1};
    grp()->_ckSelOn(1, chosen, 1);
    // The flag belongs to the drawing and is not reset by the write, so the test takes it back
    // itself.
    db->m_bSelOnly = 1;
    ASSERT_EQ(write(), 1);
    db->m_bSelOnly = 0;
    // The static switch used during the write must be off again, or the next export of any drawing
    // would be limited to its selection.
    EXPECT_FALSE(sxftab::sm_bSaveSelOnly);
    const Sheet s = readSheet();
    ASSERT_EQ(s.features.size(), 1u);
    // The three lines end at different x values, so this identifies the one that was written.
    EXPECT_EQ(as<sxf::LineRec>(s, 0).end_x, 20.0);
    // Without the flag every line is written.
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(readSheet().features.size(), 3u);
}

TEST_F(WriteSxf, MarkupSymbolMembersAndHiddenLayers) {
    // Two lines that must not be written: one with the markup bit, one that belongs to a symbol.
    line(0, 0, 10, 10)->SetMarkupBit();
    line(0, 0, 20, 20)->m_bySymb = 3;
    CZlLine* hidden = line(0, 0, 30, 30);
    hidden->m_wLayer = 4;
    // Hiding a layer affects its display, not the export: the line on layer 4 is the single
    // feature expected.
    db->ckGetCZlPicInfo()->ckSetLayerDisp(4, 0);
    ASSERT_EQ(write(), 1);
    const Sheet s = readSheet();
    ASSERT_EQ(s.features.size(), 1u);
    // All three lines start at the origin, so no shift applies and 30 identifies the hidden line.
    EXPECT_EQ(as<sxf::LineRec>(s, 0).end_x, 30.0);
}

// A definition pass that fails (an image file that cannot be made: a folder holds its name)
// fails the write with its box; the file is closed and removed, and the next write succeeds.
TEST_F(WriteSxf, FailedPassClosesTheFile) {
    line(0, 0, 10, 10);
    // Not built by make, because an image has neither a line geometry nor a line type to set; it
    // takes the default attributes and its pixels.
    auto* img = dynamic_cast<CZlImgEnt*>(CZlEnt::ckCreate(55, grp()));
    ASSERT_TRUE(img);
    img->ckLoadDefAttr(db.get(), 0xFFFF);
    auto* pixels = new CqnImgDIB;
    ASSERT_EQ(pixels->CreateDIB(4, 4, 24, 0), 1);
    img->ckSetImage(pixels);
    add(img);
    // A folder with the name of the first image file blocks its creation, which makes the pass
    // fail without depending on access rights.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("T-VaneRaster_1.tif")));
    EXPECT_EQ(grp()->ckWriteSXF(path), 0);
    db->ckClearSXFCvTab(1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("SXF出力エラー ")));
    // The SXF file was already begun when the image failed, so this shows that the partial file is
    // removed.
    EXPECT_FALSE(QFileInfo::exists(path));
    expectClosed();
    boxes.texts.clear();
    // A new drawing without the image, since the folder would still block it. The successful write
    // shows that the failure left no state behind in the binding.
    db = newDb();
    line(0, 0, 10, 10);
    EXPECT_EQ(write(), 1);
}

TEST_F(WriteSxf, TextLinesPlacementsAndSlants) {
    // Puts the lower left corner of the drawing at the origin, so the text positions are not
    // shifted.
    line(0, 0, 200, 100);
    // Placement 2 is written as code 4, and a single line keeps its own reference point.
    text(QStringLiteral("AB"), 100, 50, 2);
    CZlAText* three = text(QStringLiteral("AB") + QChar(0xE084) + QStringLiteral("CDE") + QChar(0xE084) +
                               QStringLiteral("F"),
                           20, 80, 1);
    // A carriage return with line feed breaks lines like the character 0xE084 above; the two in a
    // row make an empty line.
    text(QStringLiteral("G\r\n\r\nHI"), 20, 40, 1);
    ASSERT_EQ(write(), 1);
    EXPECT_TRUE(boxes.texts.empty());
    const Sheet s = readSheet();
    // One line, one single-line text, three lines of the second text, and two of the third, whose
    // empty line is not written.
    ASSERT_EQ(s.features.size(), 7u);
    const auto& one = as<sxf::TextRec>(s, 1);
    EXPECT_EQ(one.b_pnt, 4);
    EXPECT_EQ(one.text_x, 100.0);
    EXPECT_EQ(one.text_y, 50.0);
    EXPECT_EQ(one.direct, 1);
    EXPECT_STREQ(one.str, "AB");
    EXPECT_GT(one.height, 0.0);
    EXPECT_GT(one.width, 0.0);
    // Three lines with code 1: placement 7 (top left), the first at the top-left corner of the
    // whole text, each next one line spacing and one box height lower.
    CKDReg2D whole;
    // A copy of the font, because the measuring call takes a pointer to a font it may change.
    _CZlFont f = three->m_font;
    const std::u16string all = three->m_str.toStdU16String();
    ASSERT_EQ(db->ckCalAngle0_TextBox(all.c_str(), &f, &whole), 1);
    const char* strs[] = {"AB", "CDE", "F"};
    // Placement 1 refers to the bottom left corner, so the top edge lies the height of the whole
    // box above y = 80.
    double y = 80.0 + (whole.vmax.y - whole.vmin.y);
    for (size_t i = 0; i < 3; ++i) {
        const auto& t = as<sxf::TextRec>(s, 2 + i);
        EXPECT_STREQ(t.str, strs[i]);
        EXPECT_EQ(t.b_pnt, 7);
        EXPECT_NEAR(t.text_x, 20.0, 1e-9);
        EXPECT_NEAR(t.text_y, y, 1e-9) << i;
        // The gap set in text is 1.0, and the height comes from the record just checked.
        y -= 1.0 + t.height;
    }
    // An empty middle line writes nothing and does not move the position.
    const auto& g = as<sxf::TextRec>(s, 5);
    const auto& hi = as<sxf::TextRec>(s, 6);
    EXPECT_STREQ(g.str, "G");
    EXPECT_STREQ(hi.str, "HI");
    // One step of gap and height, not two: the empty line between G and HI takes up no space.
    EXPECT_NEAR(g.text_y - hi.text_y, 1.0 + g.height, 1e-9);

    // Slants: 75 degrees writes 15; upright and leaning back write 0.
    const struct {
        // The file holds the lean from the upright, 90 less the slant: 75 gives 15 and 45 gives
        // 45. A lean to the other side is held at 0. For 89.9999999 the difference would be 1e-7,
        // which is more than the tolerance below, so such tiny leans have to be written as 0.
        double slantDeg, written;
    } slants[] = {{75, 15}, {90, 0}, {105, 0}, {45, 45}, {89.9999999, 0}};
    for (const auto& c : slants) {
        // Empties the group, so that each case writes its own line and text and nothing of the
        // previous case.
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        line(0, 0, 10, 10);
        // The slant is changed after the text is in the group, and the write uses the new value.
        text(QStringLiteral("S"), 5, 5, 1)->m_font.m_dSlant = c.slantDeg * kPi / 180;
        ASSERT_EQ(write(), 1);
        const Sheet t = readSheet();
        ASSERT_EQ(t.features.size(), 2u);
        EXPECT_NEAR(as<sxf::TextRec>(t, 1).slant, c.written, 1e-9) << c.slantDeg;
    }
}

TEST_F(WriteSxf, LongTextIsCutBetweenCharacters) {
    line(0, 0, 10, 10);
    // In code page 932 the A takes one byte and each Kanji two, so the text needs 401 bytes, more
    // than the field holds.
    text(QStringLiteral("A") + QString::fromUtf8("漢").repeated(200), 1, 1, 1);
    ASSERT_EQ(write(), 1);
    const Sheet s = readSheet();
    ASSERT_EQ(s.features.size(), 2u);
    const auto& t = as<sxf::TextRec>(s, 1);
    // 1 + 127 x 2 = 255, so the cut falls just behind a whole character and the field is filled up
    // to its closing zero.
    EXPECT_EQ(std::strlen(t.str), 255u);
    EXPECT_EQ(sxftab::fromField(t.str, sizeof t.str), QStringLiteral("A") + QString::fromUtf8("漢").repeated(127));
}

// Every kind written and read back at several scales comes back within 1e-6 of its place
// after the origin shift (free curves as NURBS curves), with its attributes.
TEST_F(WriteSxf, RoundTripAtScales) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        // A fresh drawing for each scale keeps entities and tables of the last one out of this
        // round.
        db = newDb();
        // Pens of different standard widths keep their own width codes.
        db->ckGetCZlEnv()->m_dPlotPenWd[0] = 0.25;
        db->ckGetCZlEnv()->m_dPlotPenWd[1] = 0.5;
        // The tolerance is 1e-6 up to the scale 1000 and grows in proportion above it; at 1e5 it
        // would be 1e-4.
        const double tol = 1e-6 * std::max(1.0, s / 1e3);
        // Layer 2, colour 3, line type 1, pen 2: values unlike the defaults of make, so a lost
        // attribute shows up.
        auto* l = make<CZlLine>(1, 2, 3, 1, 2);
        l->vt[0] = {s, 2 * s};
        l->vt[1] = {5 * s, 3 * s};
        add(l);
        auto* p = make<CZlPoint>(2, 3, 4);
        p->vt = {2 * s, 2 * s};
        p->byShape = 1;
        add(p);
        // Both directions with the same centre and ends, so that a swapped direction or swapped
        // ends are noticed.
        for (int dir : {0, 1}) {
            auto* a = make<CZlArc>(4, 1, 5);
            a->vt[0] = {3 * s, 3 * s};
            a->r = s;
            a->vt[1] = {3 * s + s * std::cos(0.3), 3 * s + s * std::sin(0.3)};
            a->vt[2] = {3 * s + s * std::cos(2.5), 3 * s + s * std::sin(2.5)};
            a->dir = dir;
            add(a);
        }
        auto* c = make<CZlCirc>(3);
        c->vc = {4 * s, 4 * s};
        c->r = 0.5 * s;
        add(c);
        auto* o = make<CZlOval>(5);
        o->vc = {6 * s, 2 * s};
        o->a = 2 * s;
        o->b = s;
        o->angle = 0.4;
        add(o);
        for (int dir : {1, 0}) {
            // vc, vs and ve refer to the centre, start and end, which are compared further down as
            // vt[0] to vt[2].
            auto* e = make<CZlEarc>(6);
            e->vc() = {6 * s, 6 * s};
            e->a = 2 * s;
            e->b = s;
            e->angle = 0.4;
            // The point of the ellipse at parameter t: (2s cos t, s sin t), turned by 0.4 and
            // moved to the centre. The argument is the ellipse's parameter, which differs from the
            // angle seen from the centre except on the axes.
            auto onE = [&](double t) {
                const double x = 2 * s * std::cos(t), y = s * std::sin(t);
                return tagDVT2D{6 * s + x * std::cos(0.4) - y * std::sin(0.4),
                                6 * s + x * std::sin(0.4) + y * std::cos(0.4)};
            };
            e->vs() = onE(0.5);
            e->ve() = onE(4.0);
            e->dir = dir;
            add(e);
        }
        for (bool closed : {false, true}) {
            auto* sp = make<CZlSpline>(9);
            const tagDVT2D pts[] = {{s, 7 * s}, {2 * s, 8 * s}, {3 * s, 7 * s}};
            // The open curve uses the first two points, the closed one all three.
            sp->ckSetPoints(closed ? 3 : 2, pts, closed);
            add(sp);
        }
        auto* nb = make<CZlNurbs>(58);
        std::vector<tagDVT2D> ctrl;
        // Seven points and the knots below form two Bezier pieces, so points and knots can be
        // expected back without conversion.
        for (int i = 0; i < 7; ++i) ctrl.push_back({s * (1 + i), s * (9 + i % 2)});
        const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
        ASSERT_TRUE(nb->m_nurbs.ckSetCurve(3, 7, ctrl.data(), nullptr, 11, knots.data()));
        add(nb);
        auto* t = make<CZlAText>(10, 2, 6);
        t->m_str = QString::fromUtf8("日本語テキスト");
        t->m_vtRef = {2 * s, 5 * s};
        t->m_font.m_vtDir = {std::cos(0.2), std::sin(0.2)};
        t->m_font.m_dHeight = 3.0;
        t->m_font.m_dWidth = 3.0;
        t->m_font.m_dCharPitch = 0.0;
        t->m_font.m_dSlant = kPi / 2;
        t->m_font.m_byPlace = 5;
        add(t);

        std::vector<CZlEnt*> before;
        // Entities are matched by position, so the list is taken in group order before the write.
        for (int i = 0; i < grp()->ckGetEntCn(); ++i) before.push_back(grp()->ckGetEntAt(i));
        CKDReg2D extent;
        ASSERT_EQ(grp()->ckGetReg2D(&extent), 1);
        // The writer moves the drawing so that the lower left corner of its extent becomes the
        // origin; same takes this corner off the expected points.
        const tagDVT2D org = extent.vmin;
        ASSERT_EQ(grp()->ckWriteSXF(path), 1);
        EXPECT_TRUE(boxes.texts.empty());
        // Read into a second drawing, which leaves the entities in before as they were.
        auto in = newDb();
        ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
        CZlEntGrp* g = in->thisEntGrpRoot();
        // An equal count rules out both a dropped entity and one that came back in several parts.
        ASSERT_EQ(g->ckGetEntCn(), int(before.size()));
        auto same = [&](const tagDVT2D& got, const tagDVT2D& want) {
            EXPECT_NEAR(got.x, want.x - org.x, tol);
            EXPECT_NEAR(got.y, want.y - org.y, tol);
        };
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            CZlEnt* w = before[i];
            CZlEnt* r = g->ckGetEntAt(int(i));
            EXPECT_EQ(r->m_wLayer, w->m_wLayer);
            EXPECT_EQ(r->m_mcColor1.Index(0), w->m_mcColor1.Index(0));
            // Points and texts are left out, since their SXF features carry no line type and no
            // line width.
            if (w->ckType() != 2 && w->ckType() != 10) {
                EXPECT_EQ(r->m_byLType, w->m_byLType);
                EXPECT_EQ(r->m_byPen1, w->m_byPen1);
            }
            // A free curve (9) is expected back as a NURBS curve (58); the other kinds keep their
            // type.
            const int type = w->ckType() == 9 ? 58 : w->ckType();
            ASSERT_EQ(r->ckType(), type);
            switch (w->ckType()) {
            case 1:
                same(static_cast<CZlLine*>(r)->vt[0], static_cast<CZlLine*>(w)->vt[0]);
                same(static_cast<CZlLine*>(r)->vt[1], static_cast<CZlLine*>(w)->vt[1]);
                break;
            case 2:
                same(static_cast<CZlPoint*>(r)->vt, static_cast<CZlPoint*>(w)->vt);
                EXPECT_EQ(static_cast<CZlPoint*>(r)->byShape, static_cast<CZlPoint*>(w)->byShape);
                break;
            case 3:
                same(static_cast<CZlCirc*>(r)->vc, static_cast<CZlCirc*>(w)->vc);
                EXPECT_NEAR(static_cast<CZlCirc*>(r)->r, static_cast<CZlCirc*>(w)->r, tol);
                break;
            case 4:
            case 6: {
                if (w->ckType() == 6) {
                    auto* re = static_cast<CZlEarc*>(r);
                    auto* we = static_cast<CZlEarc*>(w);
                    // Centre, start and end in that order.
                    for (int k = 0; k < 3; ++k) same(re->vt[k], we->vt[k]);
                    EXPECT_EQ(re->dir, we->dir);
                    EXPECT_NEAR(re->angle, we->angle, 1e-9);
                    break;
                }
                auto* ra = static_cast<CZlArc*>(r);
                auto* wa = static_cast<CZlArc*>(w);
                for (int k = 0; k < 3; ++k) same(ra->vt[k], wa->vt[k]);
                EXPECT_EQ(ra->dir, wa->dir);
                break;
            }
            case 5:
                same(static_cast<CZlOval*>(r)->vc, static_cast<CZlOval*>(w)->vc);
                EXPECT_NEAR(static_cast<CZlOval*>(r)->a, static_cast<CZlOval*>(w)->a, tol);
                EXPECT_NEAR(static_cast<CZlOval*>(r)->angle, 0.4, 1e-9);
                break;
            case 9: {
                // The free curve comes back as a NURBS curve through the same points.
                auto* rn = static_cast<CZlNurbs*>(r);
                auto* ws = static_cast<CZlSpline*>(w);
                // Both forms were written, so the closed flag is checked for the open and for the
                // closed curve.
                EXPECT_EQ(rn->m_nurbs._ckIsCloseNurb(), ws->ckIsClosed());
                ASSERT_EQ(rn->m_nurbs.m_nThrough, ws->ckGetCn());
                // The comparison uses the points the curve passes through, not the control points,
                // as the original has no control points to compare with.
                for (int k = 0; k < ws->ckGetCn(); ++k) same(rn->m_nurbs.m_through[size_t(k)], ws->ckGetPts()[k]);
                break;
            }
            case 58: {
                auto* rn = static_cast<CZlNurbs*>(r);
                ASSERT_EQ(rn->m_nurbs.ctrlCount(), 7);
                for (int k = 0; k < 7; ++k) same(rn->m_nurbs.m_ctrl[size_t(k)], ctrl[size_t(k)]);
                // Compared without tolerance: the knots come back with the same values at each
                // scale.
                EXPECT_EQ(rn->m_nurbs.m_knots, knots);
                break;
            }
            case 10: {
                auto* rt = static_cast<CZlAText*>(r);
                EXPECT_EQ(rt->m_str, t->m_str);
                same(rt->m_vtRef, t->m_vtRef);
                // The placement survives the change to the file's code and back.
                EXPECT_EQ(rt->m_font.m_byPlace, 5);
                EXPECT_NEAR(rt->m_font.m_dHeight, 3.0, 1e-6);
                EXPECT_NEAR(rt->m_font.m_dWidth, 3.0, 1e-6);
                EXPECT_NEAR(std::atan2(rt->m_font.m_vtDir.y, rt->m_font.m_vtDir.x), 0.2, 1e-9);
                break;
            }
            }
        }
        // The argument differs between the two drawings: 0 for the one that was read into, 1 for
        // the one that was written.
        in->ckClearSXFCvTab(0);
        db->ckClearSXFCvTab(1);
    }
}

// A text of several Japanese lines comes back as one text per line, the first at the top-left
// corner of the whole text, each next one a line spacing and a line height lower.
TEST_F(WriteSxf, MultiLineTextRoundTrip) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        db = newDb();
        line(0, 0, 10 * s, 10 * s);
        // Placement 1, with the private character 0xE084 as the line break.
        auto* t = text(QString::fromUtf8("一行目") + QChar(0xE084) + QString::fromUtf8("二行目の文字"), 2 * s, 6 * s, 1);
        t->m_font.m_vtDir = {std::cos(0.3), std::sin(0.3)};
        t->m_font.m_dLinePitch = 2.0;
        CKDReg2D extent;
        // Taken after direction and gap are set, just before the write, so that it describes the
        // drawing as written.
        ASSERT_EQ(grp()->ckGetReg2D(&extent), 1);
        ASSERT_EQ(write(), 1);
        auto in = newDb();
        ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
        CZlEntGrp* g = in->thisEntGrpRoot();
        // The line and one text for each of the two text lines.
        ASSERT_EQ(g->ckGetEntCn(), 3);
        auto* first = dynamic_cast<CZlAText*>(g->ckGetEntAt(1));
        auto* second = dynamic_cast<CZlAText*>(g->ckGetEntAt(2));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->m_str, QString::fromUtf8("一行目"));
        EXPECT_EQ(second->m_str, QString::fromUtf8("二行目の文字"));
        // Written as several lines, the text loses its placement 1; the parts refer to their top
        // left corner, which is placement 3 in the drawing.
        EXPECT_EQ(first->m_font.m_byPlace, 3);
        EXPECT_EQ(second->m_font.m_byPlace, 3);
        const std::u16string all = t->m_str.toStdU16String();
        // Moves the reference point of the whole text from placement 1 to placement 3 for the
        // angle 0.3, which gives the expected place of the first line before the origin shift.
        tagDVT2D top = grp()->ckCalChxTextRefVt(t->m_vtRef, 0.3, all.c_str(), &t->m_font, 1, 3);
        top = {top.x - extent.vmin.x, top.y - extent.vmin.y};
        const double tol = 1e-6 * std::max(1.0, s / 1e3);
        EXPECT_NEAR(first->m_vtRef.x, top.x, tol);
        EXPECT_NEAR(first->m_vtRef.y, top.y, tol);
        const double step = 2.0 + first->m_font.m_dHeight;
        // One line down means at right angles to the text direction, (sin 0.3, -cos 0.3), by the
        // gap of 2 and the height of one line.
        EXPECT_NEAR(second->m_vtRef.x, top.x + std::sin(0.3) * step, tol);
        EXPECT_NEAR(second->m_vtRef.y, top.y - std::cos(0.3) * step, tol);
        for (auto* r : {first, second}) {
            EXPECT_NEAR(r->m_font.m_dHeight, 3.0, 1e-6);
            EXPECT_NEAR(r->m_font.m_dWidth, 3.0, 1e-6);
            EXPECT_NEAR(std::atan2(r->m_font.m_vtDir.y, r->m_font.m_vtDir.x), 0.3, 1e-9);
        }
        in->ckClearSXFCvTab(0);
    }
}

// A text whose lines keep their own reference point (right or centre column, several lines)
// writes each line as a text of its own code, from the top edge of its frame down.
TEST_F(WriteSxf, TextWithAReferencePointPerLine) {
    // The codes 7 to 9 refer to the right side, and 4 to 6 to the centre. Within each group the
    // point lies at the bottom, the middle and the top of the line, hence the drops of 1, 0.5 and
    // 0 heights.
    const struct {
        int code;
        double dropInHeights; // below the top edge
        bool right;
    } cases[] = {{7, 1.0, true}, {8, 0.5, true}, {9, 0.0, true}, {4, 1.0, false}, {5, 0.5, false}, {6, 0.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        db = newDb();
        line(0, 0, 100, 100);
        CZlAText* t = text(QStringLiteral("ABC") + QChar(0xE084) + QStringLiteral("D") + QChar(0xE084) +
                               QStringLiteral("EF"),
                           50, 50, c.code);
        // From here on the lines are aligned one by one on the reference column, so their
        // different lengths (ABC, D, EF) must not change text_x.
        t->m_font._ckSetRefPerLine(1);
        t->m_font.m_dLinePitch = 2.0;
        // The box was measured before the mode and the gap changed. It has to be computed again,
        // because the expected top edge is read from it.
        t->ckCalReg2D(nullptr, grp());
        // Corner 2 is the right end of the top edge and corner 3 its left end, so their midpoint
        // serves the centred codes.
        const tagDVT2D top = c.right ? t->m_vtBox[2]
                                     : tagDVT2D{(t->m_vtBox[2].x + t->m_vtBox[3].x) / 2,
                                                (t->m_vtBox[2].y + t->m_vtBox[3].y) / 2};
        const int entities = grp()->ckGetEntCn();
        ASSERT_EQ(write(), 1);
        EXPECT_EQ(grp()->ckGetEntCn(), entities); // the copy is gone
        const Sheet s = readSheet();
        ASSERT_EQ(s.features.size(), 4u);
        const char* strs[] = {"ABC", "D", "EF"};
        for (size_t i = 0; i < 3; ++i) {
            const auto& r = as<sxf::TextRec>(s, 1 + i);
            EXPECT_STREQ(r.str, strs[i]);
            // Unlike the text of placement 1, whose lines are all rewritten to code 7, these lines
            // keep their own code.
            EXPECT_EQ(r.b_pnt, sxffeat::placeToSxf(c.code));
            EXPECT_NEAR(r.text_x, top.x, 1e-9);
            // A line takes its height 3 and the gap 2. For code 8 the second line lies 5 + 0.5 x 3
            // = 6.5 below the top edge.
            EXPECT_NEAR(r.text_y, top.y - (double(i) * (3.0 + 2.0) + c.dropInHeights * 3.0), 1e-9) << i;
        }
    }
}

namespace {

// Distance from p to the curve: the nearest of dense samples, each local minimum refined by
// golden sections (a closed curve has one at each end).
double distanceTo(const _CZlNurbs& c, const tagDVT2D& p) {
    const double t0 = c._ckGetT0(), t1 = c._ckGetT1();
    // Sixteen samples for each piece, and at least sixteen if the curve reports no piece, which
    // also avoids a division by zero in param.
    const int n = 16 * std::max(1, c.ckGetPatchCn());
    auto dist = [&](double t) {
        tagDVT2D q;
        // The evaluation needs the knot interval that contains t, which is looked up first.
        c.ckCalVt(t, c._ckGetKi(t), &q);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    auto param = [&](int i) { return t0 + (t1 - t0) * i / n; };
    std::vector<double> d(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) d[size_t(i)] = dist(param(i));
    // The best sample is a first answer; the refinement below can only lower it.
    double best = *std::min_element(d.begin(), d.end());
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i <= n; ++i) {
        // Skips samples higher than a neighbour. Equal neighbours pass, and an end has one
        // neighbour to compare with, so a minimum at an end of the curve is refined too.
        if ((i > 0 && d[size_t(i)] > d[size_t(i) - 1]) || (i < n && d[size_t(i)] > d[size_t(i) + 1])) continue;
        // The minimum lies between the two neighbours of the sample; at the ends the interval
        // stops at the curve.
        double a = param(std::max(0, i - 1)), b = param(std::min(n, i + 1));
        // Each step keeps 0.618 of the interval, so 80 steps shrink it to about 2e-17 of its
        // width, below the resolution of a double.
        for (int k = 0; k < 80; ++k) {
            const double x1 = b - g * (b - a), x2 = a + g * (b - a);
            if (dist(x1) < dist(x2))
                b = x2;
            else
                a = x1;
        }
        best = std::min(best, dist(0.5 * (a + b)));
    }
    return best;
}

// The largest distance of samples of a to the curve b.
double farthest(const _CZlNurbs& a, const _CZlNurbs& b, const tagDVT2D& shift) {
    const double t0 = a._ckGetT0(), t1 = a._ckGetT1();
    const int n = 8 * std::max(1, a.ckGetPatchCn());
    double worst = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        tagDVT2D q;
        a.ckCalVt(t, a._ckGetKi(t), &q);
        // The shift is taken off the points of a to bring them into the coordinates of b. The
        // measure has one direction: it does not notice parts of b that a never comes near, so
        // callers who care call it both ways.
        worst = std::max(worst, distanceTo(b, {q.x - shift.x, q.y - shift.y}));
    }
    return worst;
}

// A curve needs as many knots as points + degree + 1. The defaults suit an open polynomial curve;
// exact selects the tolerance and has to be false for curves the file can only approximate.
struct CurveCase {
    const char* what;
    int degree;
    std::vector<tagDVT2D> ctrl; // at unit scale
    std::vector<double> knots;
    std::vector<double> weights; // empty: none
    bool closed = false;
    bool exact = true; // degree 3 or less without weights
};

std::vector<CurveCase> curveCases() {
    // The cosine of 45 degrees, the weight that makes a corner point between two quarter points
    // describe an exact quarter circle.
    const double h = std::sqrt(0.5);
    std::vector<CurveCase> c;
    c.push_back({"degree 3 of five points", 3, {{0, 0}, {1, 2}, {2, -1}, {3, 2}, {4, 0}}, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {}});
    c.push_back({"degree 2 of three points", 2, {{0, 0}, {1, 1}, {2, 0}}, {0, 0, 0, 1, 1, 1}, {}});
    c.push_back({"degree 1", 1, {{0, 0}, {1, 0}, {1, 1}, {3, 2}}, {0, 0, 1, 2, 3, 3}, {}});
    // A doubled inner knot lowers the smoothness at 0.3 for a degree 3 curve, leaving a continuous
    // tangent.
    c.push_back({"a double knot", 3, {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}, {0, 0, 0, 0, 0.3, 0.3, 1, 1, 1, 1}, {}});
    // Equal points at an end make the tangent vanish there, which a conversion that divides by its
    // length would not survive.
    c.push_back({"coincident first points", 3, {{0, 0}, {0, 0}, {1, 1}, {2, 0}, {2, 0}}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {}});
    // The first three points are repeated at the end and the knots are evenly spaced, not
    // repeated. The curve runs from knot 3 to knot 7, that is over four pieces, and does not start
    // at its first control point.
    c.push_back({"closed periodic", 3, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 2}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, true});
    c.push_back({"rational circle", 2,
                 {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}},
                 {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, {1, h, 1, h, 1, h, 1, h, 1}, true, false});
    c.push_back({"degree 5", 5, {{0, 0}, {1, 3}, {2, -2}, {3, 3}, {4, -1}, {5, 2}, {6, 0}, {7, 1}},
                 {0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3}, {}, false, false});
    c.push_back({"rational cubic", 3, {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, -1}}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                 {1, 3, 0.5, 2, 1}, false, false});
    return c;
}

} // namespace

// What the writer writes, the reader reads: every NURBS curve comes back as one curve that
// keeps to the written one (exactly for polynomial curves of degree 3 or less, within a
// ten-millionth of its size for the others), at every scale and far from the origin.
TEST_F(WriteSxf, NurbsCurvesComeBackAsTheSameCurve) {
    const std::vector<CurveCase> cases = curveCases();
    for (const double s : kScales) {
        // The second value moves the same curves far out, where the coordinates have fewer digits
        // left for the shape.
        for (const double far : {0.0, 1e7}) {
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(far));
            db = newDb();
            std::vector<CZlNurbs*> written;
            for (const CurveCase& c : cases) {
                auto* n = make<CZlNurbs>(58);
                std::vector<tagDVT2D> pts;
                for (const tagDVT2D& p : c.ctrl) pts.push_back({far + s * p.x, far + s * p.y});
                ASSERT_TRUE(n->m_nurbs.ckSetCurve(c.degree, int(pts.size()), pts.data(),
                                                  c.weights.empty() ? nullptr : c.weights.data(), int(c.knots.size()),
                                                  c.knots.data()))
                    << c.what;
                // Closed curves are marked by hand, since the setter has no argument for it.
                if (c.closed) n->m_nurbs.m_wFlag |= _CZlNurbs::F_CLOSE;
                add(n);
                written.push_back(n);
            }
            CKDReg2D extent;
            ASSERT_EQ(grp()->ckGetReg2D(&extent), 1);
            ASSERT_EQ(write(), 1);
            auto in = newDb();
            ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
            EXPECT_TRUE(boxes.texts.empty());
            // As many entities as curves: none may be split into its Bezier pieces.
            ASSERT_EQ(in->thisEntGrpRoot()->ckGetEntCn(), int(cases.size()));
            for (size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(cases[i].what);
                auto* r = dynamic_cast<CZlNurbs*>(in->thisEntGrpRoot()->ckGetEntAt(int(i)));
                ASSERT_TRUE(r);
                const _CZlNurbs& w = written[i]->m_nurbs;
                EXPECT_EQ(r->m_nurbs._ckIsCloseNurb(), cases[i].closed);
                // Rounding of coordinates far out, plus the approximation of the others.
                const double tol = (cases[i].exact ? 1e-12 : 2e-7) * s * 8 + 2e-15 * far;
                // At scale 1 near the origin the limit is 8e-12 for the exact curves and 1.6e-6
                // for the others; the offset 1e7 adds 2e-8.
                EXPECT_LE(farthest(w, r->m_nurbs, extent.vmin), tol);
                const tagDVT2D back{-extent.vmin.x, -extent.vmin.y};
                // The opposite direction, with the shift negated. Together the two show that
                // neither curve covers just a part of the other.
                EXPECT_LE(farthest(r->m_nurbs, w, back), tol);
                // The ends are the curve's ends.
                tagDVT2D a, b, ra, rb;
                w.ckCalVt(w._ckGetT0(), w._ckGetKi(w._ckGetT0()), &a);
                w.ckCalVt(w._ckGetT1(), w._ckGetKi(w._ckGetT1()), &b);
                const _CZlNurbs& rn = r->m_nurbs;
                rn.ckCalVt(rn._ckGetT0(), rn._ckGetKi(rn._ckGetT0()), &ra);
                rn.ckCalVt(rn._ckGetT1(), rn._ckGetKi(rn._ckGetT1()), &rb);
                // Distances alone would also accept a curve running backwards or, when closed,
                // starting elsewhere; comparing the ends in order excludes that.
                EXPECT_NEAR(ra.x, a.x - extent.vmin.x, tol);
                EXPECT_NEAR(ra.y, a.y - extent.vmin.y, tol);
                EXPECT_NEAR(rb.x, b.x - extent.vmin.x, tol);
                EXPECT_NEAR(rb.y, b.y - extent.vmin.y, tol);
            }
            in->ckClearSXFCvTab(0);
        }
    }
}

// Random curves of degree 1 to 5, with and without weights, at every scale.
TEST_F(WriteSxf, RandomNurbsCurvesComeBackAsTheSameCurve) {
    // A fixed seed gives the same curves on each run, so a failure can be repeated.
    std::mt19937 rng(44);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        db = newDb();
        std::vector<CZlNurbs*> written;
        std::vector<bool> exact;
        for (int k = 0; k < 24; ++k) {
            const int p = 1 + k % 5;
            // Between p + 1 points, the fewest a curve of degree p can have, and p + 6.
            const int n = p + 1 + int(rng() % 6);
            std::vector<tagDVT2D> pts;
            // The x values vary by at most 0.4 around i, so neighbouring points keep their order
            // along x.
            for (int i = 0; i < n; ++i) pts.push_back({s * (i + 0.4 * unit(rng)), s * unit(rng)});
            std::vector<double> knots(size_t(p + 1), 0.0);
            double u = 0.0;
            // Steps of at least 0.05 keep the inner knots apart. With p + 1 equal knots at either
            // end and n - p - 1 between them, the count is n + p + 1.
            for (int i = 0; i < n - p - 1; ++i) knots.push_back(u += 0.05 + std::fabs(unit(rng)));
            knots.insert(knots.end(), size_t(p + 1), u + 0.05 + std::fabs(unit(rng)));
            std::vector<double> w;
            if (k % 3 == 2)
                for (int i = 0; i < n; ++i) w.push_back(std::exp(1.2 * unit(rng)));
            auto* c = make<CZlNurbs>(58);
            ASSERT_TRUE(c->m_nurbs.ckSetCurve(p, n, pts.data(), w.empty() ? nullptr : w.data(), int(knots.size()),
                                              knots.data()));
            add(c);
            written.push_back(c);
            // The same rule as for the fixed cases: without weights and up to degree 3 the file
            // can hold the curve exactly.
            exact.push_back(w.empty() && p <= 3);
        }
        CKDReg2D extent;
        ASSERT_EQ(grp()->ckGetReg2D(&extent), 1);
        ASSERT_EQ(write(), 1);
        auto in = newDb();
        ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
        ASSERT_EQ(in->thisEntGrpRoot()->ckGetEntCn(), int(written.size()));
        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(i);
            auto* r = dynamic_cast<CZlNurbs*>(in->thisEntGrpRoot()->ckGetEntAt(int(i)));
            ASSERT_TRUE(r);
            // The factor is 16 here, not 8, as these curves can have 11 points and so reach
            // further along x.
            const double tol = (exact[i] ? 1e-12 : 2e-7) * s * 16;
            EXPECT_LE(farthest(written[i]->m_nurbs, r->m_nurbs, extent.vmin), tol);
        }
        in->ckClearSXFCvTab(0);
    }
}

// Under a file-size limit the save fails with the output box and the file that was there
// stays whole; nothing is left beside it (a child process takes the limit).
TEST_F(WriteSxf, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    {
        // The inner block ends the life of old, which closes the file and puts its 8 bytes on disk
        // before the save starts.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write("previous"), 8);
    }
    // Enough lines to make the file larger than the 4096 bytes allowed below.
    for (int i = 0; i < 300; ++i) line(i, 0, i + 0.5, 7.25);
    const int status = tvtest::inChildUnderFileLimit(4096, [&] {
        // Runs in the child, whose boxes and drawing the parent does not see. The check is
        // therefore made here and handed back as the exit status, 0 for the expected failure.
        const int r = grp()->ckWriteSXF(path);
        const bool told = boxes.texts.size() == 1 &&
                          boxes.texts[0].startsWith(QString::fromUtf8("SXF出力エラー ErrorCode:10002 "));
        return r == 0 && told ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "previous");
    // Hidden entries are listed as well, so a temporary file under any name would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.sfc")});
}

// Characters that code page 932 lacks become "?" as before, and the save says once how many.
TEST_F(WriteSxf, CharactersOutsideTheCodePageAreCountedOnce) {
    line(0, 0, 10, 10);
    // Three characters here are missing from the code page: é, 𠮷 and 简. The second takes two
    // UTF-16 units but counts once and becomes a single "?". The "?" already in the text is not
    // counted.
    text(QString::fromUtf8("é𠮷简A?漢"), 1, 1, 1);
    text(QString::fromUtf8("ü"), 2, 2, 1);
    // Names count as well: the layer's é is the fifth character, after three in the first text and
    // the ü in the second.
    db->ckGetCZlPicInfo()->ckGetLayer(1)->m_szName[0] = u'é';
    db->ckGetCZlPicInfo()->ckGetLayer(1)->m_szName[1] = 0;
    // Called directly and not through write, which would report the notice as a failure. The save
    // itself succeeds.
    ASSERT_EQ(grp()->ckWriteSXF(path), 1);
    db->ckClearSXFCvTab(1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF出力 コードページ932にない文字 5 個を「?」に置き換えました。"));
    // An information box, in contrast to the error boxes of failed writes.
    EXPECT_EQ(boxes.types[0], UINT(MB_OK | MB_ICONINFORMATION));
    boxes.texts.clear();
    const Sheet s = readSheet();
    ASSERT_EQ(s.features.size(), 3u);
    EXPECT_EQ(sxftab::fromField(as<sxf::TextRec>(s, 1).str, sizeof(sxf::TextRec::str)), QString::fromUtf8("???A?漢"));
}

// Texts holding the end of a comment are written so that every feature comment stays whole
// for a reader that knows nothing of feature strings, and they come back exactly.
TEST_F(WriteSxf, TextsHoldingCommentEndsComeBackExactly) {
    // Besides comment ends at different places, the last text has characters whose second byte in
    // code page 932 is a backslash, followed by something that looks like an escape. Both must
    // come back as they are.
    const QStringList texts = {QStringLiteral("*/"), QStringLiteral("a*/b*/"), QStringLiteral("/*x*/"),
                               QStringLiteral("**//"), QString::fromUtf8("表*/ソ\\X\\2F")};
    line(0, 0, 10, 10);
    for (int i = 0; i < texts.size(); ++i) text(texts[i], 1, 1 + i, 1);
    ASSERT_EQ(write(), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    int comments = 0;
    // Reads the file the way a plain comment scanner would: from an opening mark to the next
    // closing mark, with no regard for strings.
    for (qsizetype at = bytes.indexOf("/*"); at >= 0; at = bytes.indexOf("/*", at)) {
        const qsizetype close = bytes.indexOf("*/", at + 2);
        ASSERT_GT(close, at);
        // A complete feature comment ends in SXF directly before the closing mark. A text's own
        // comment end left in the file would close the comment early, and other bytes would stand
        // here.
        EXPECT_EQ(bytes.mid(close - 3, 5), "SXF*/") << bytes.mid(at, close + 2 - at).toStdString();
        at = close + 2;
        ++comments;
    }
    // Makes sure that the loop really met the features, one comment for each text and more for the
    // rest.
    EXPECT_GT(comments, int(texts.size()));
    auto in = newDb();
    ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
    ASSERT_EQ(in->thisEntGrpRoot()->ckGetEntCn(), 1 + int(texts.size()));
    // The line is entity 0, so text i is entity 1 + i.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(dynamic_cast<CZlAText*>(in->thisEntGrpRoot()->ckGetEntAt(1 + i))->m_str, texts[i]);
    in->ckClearSXFCvTab(0);
}

// A file written under another name than the one it will have records the target's name, and
// an unnamed drawing's sheet is named after it; the path limit applies to the target.
TEST_F(WriteSxf, AFileWrittenForATargetCarriesTheTargetsName) {
    line(0, 0, 10, 10);
    QDir(dir.path()).mkdir(QStringLiteral("work"));
    const QString work = dir.filePath(QStringLiteral("work/plan.WorkOut0.sfc"));
    const QString target = dir.filePath(QStringLiteral("plan.sfc"));
    // Writes to work but takes the recorded name, the sheet name and the length check from target.
    ASSERT_EQ(sxfwrite::writeAs(*grp(), work, target), 1);
    EXPECT_TRUE(boxes.texts.empty());
    db->ckClearSXFCvTab(1);
    QFile f(work);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("FILE_NAME('plan.sfc',")) << bytes.left(400).toStdString();
    // No part of the file may reveal the working name.
    EXPECT_FALSE(bytes.contains("WorkOut"));
    // Moving the finished file to its target is left to the caller.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("work"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plan.WorkOut0.sfc")});
    // readSheet opens path, so it is pointed at the working file.
    path = work;
    const Sheet s = readSheet();
    EXPECT_STREQ(s.head.name, "plan");

    // A target beyond 256 characters: the box, and nothing written, whatever the working path.
    QString deep = dir.path();
    while (deep.size() < 270) deep += QStringLiteral("/") + QString(40, u'd');
    // The folders really exist, so the refusal below comes from the length and not from a missing
    // folder.
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longTarget = deep + QStringLiteral("/plan.sfc");
    ASSERT_GT(longTarget.size(), 256);
    // This path is short and its folder exists, which leaves the target's length as the reason for
    // the failure.
    const QString work2 = dir.filePath(QStringLiteral("work/plan.WorkOut1.sfc"));
    EXPECT_EQ(sxfwrite::writeAs(*grp(), work2, longTarget), 0);
    EXPECT_FALSE(QFileInfo::exists(work2));
    // No box had appeared before, so this one belongs to the refused target.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF出力エラー ファイルパスが256文字を超えています。"));
}
