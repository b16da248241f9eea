// The parts the annotation writers share: arrow blocks, attribute head, text block, stubs of
// hidden extension lines, text leader, terminal marks and shape pieces as primitives, and the
// output box of a failed feature.

#include "sxfdim_support.h"

#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/text/diml.h"
#include "db/text/font.h"
#include "tests/support/test_math.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <random>

using namespace sxfdimtest;

namespace {

using tvtest::kPi;

_CZlFont annFont(double slantDeg = 90.0, tagDVT2D dir = {1.0, 0.0}, int place = 1) {
    _CZlFont f;
    f.m_vtDir = dir;
    f.m_dHeight = 3.5;
    f.m_dWidth = 3.5;
    f.m_dLinePitch = 1.0;
    f.m_dCharPitch = 0.5;
    f.m_dSlant = slantDeg * kPi / 180.0;
    f.m_byPlace = BYTE(place);
    f.m_iFont = 0;
    return f;
}

class SxfAnnFile : public AnnFile {};

} // namespace

TEST(SxfAnnArrows, CodesSizesAndInvisibleDots) {
    const tagDVT2D o{100.0, 50.0};
    const struct {
        int kind;
        double z, s;
        bool inside;
        int code, inOut;
        double size;
    } dims[] = {
        {0, 3.5, 1.0, true, 7, 1, 1e-6},      {0, 3.5, 10.0, false, 7, 2, 1e-6},
        {1, 3.5, 1.0, true, 9, 1, 3.5 / 7.5}, {1, 3.5, 10.0, false, 9, 2, 35.0 / 7.5},
        {2, 2.5, 1.0, true, 10, 1, 1.0},      {3, 2.5, 1e-3, true, 4, 1, 1e-3},
        {4, 2.5, 1.0, false, 7, 2, 1.0},      {4, 2.5, 1e7, true, 7, 1, 1e7},
        {5, 2.5, 1.0, true, 7, 1, 1e-6},      {-1, 2.5, 1.0, true, 7, 1, 1e-6},
    };
    for (const auto& c : dims) {
        const sxf::Arrow a = sxfann::dimArrow(c.kind, c.z, c.s, c.inside, {110.0, 70.0}, o);
        EXPECT_EQ(a.code1, c.code) << c.kind;
        EXPECT_EQ(a.code2, c.inOut) << c.kind;
        EXPECT_NEAR(a.r, c.size, 1e-12 * c.size) << c.kind << " " << c.s;
        EXPECT_EQ(a.x, 10.0);
        EXPECT_EQ(a.y, 20.0);
    }
    // By the table for every kind: kind 0 gives code 9 and no inside/outside code.
    const struct {
        int kind;
        bool inside;
        int code, inOut;
        double size;
    } table[] = {{0, true, 9, 0, 1.0}, {1, true, 9, 1, 2.5 / 7.5}, {2, false, 10, 2, 1.0}, {4, false, 7, 2, 1.0}};
    for (const auto& c : table) {
        const sxf::Arrow a = sxfann::tableArrow(c.kind, 2.5, 1.0, c.inside, o, o);
        EXPECT_EQ(a.code1, c.code) << c.kind;
        EXPECT_EQ(a.code2, c.inOut) << c.kind;
        EXPECT_DOUBLE_EQ(a.r, c.size) << c.kind;
    }
    // Labels and balloons: kind 0 gives the dot of 1e-10.
    const struct {
        int kind;
        int code;
        double size;
    } labels[] = {{0, 7, 1e-10}, {1, 9, 3.5 * 10 / 7.5}, {3, 4, 3.5 * 10 / 2.5}, {9, 7, 1e-10}};
    for (const auto& c : labels) {
        const sxfann::LabelArrow a = sxfann::labelArrow(c.kind, 3.5, 10.0);
        EXPECT_EQ(a.code, c.code) << c.kind;
        EXPECT_DOUBLE_EQ(a.size, c.size) << c.kind;
    }
}

TEST_F(SxfAnnFile, HeadTakesLineTypeOneAndThePen) {
    std::unique_ptr<CZlEnt, CKObjZilDel> dim(CZlEnt::ckCreate(12, grp()));
    ASSERT_TRUE(dim);
    dim->m_wLayer = 1;
    dim->m_mcColor1.setIndex(2);
    dim->m_byLType = 5;
    dim->m_byPen1 = 3;
    db->m_aSXFLTypeCv[0] = 5;
    const sxfann::Head h = sxfann::headOf(*grp(), *dim);
    EXPECT_EQ(h.layer, 1);
    EXPECT_EQ(h.colour, 2);
    EXPECT_EQ(h.ltype, 5); // line type 1's code, not line type 5's (1)
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(sxfann::headOwnLTypeOf(*grp(), *dim).ltype, 1);
    // An attribute beyond its table throws before anything is written.
    dim->m_byPen1 = 9;
    EXPECT_THROW(sxfann::headOf(*grp(), *dim), std::invalid_argument);
    dim->m_byPen1 = 1;
    dim->m_wLayer = 0;
    EXPECT_THROW(sxfann::headOf(*grp(), *dim), std::invalid_argument);
}

TEST_F(SxfAnnFile, TextBlockAnglesSlantsAndPlacement) {
    const struct {
        double slant;
        tagDVT2D dir;
        int place;
        double wantSlant, wantAngle;
        int wantPlace;
    } cases[] = {
        {90.0, {1.0, 0.0}, 3, 0.0, 0.0, 7},   {75.0, {1.0, 0.0}, 4, 15.0, 0.0, 2},
        {100.0, {0.0, -1.0}, 1, 0.0, 270.0, 1}, {90.0 - 1e-7, {0.0, 1.0}, 9, 0.0, 90.0, 9},
        {60.0, {-1.0, 0.0}, 5, 30.0, 180.0, 5}, {90.0, {std::sqrt(0.5), std::sqrt(0.5)}, 8, 0.0, 45.0, 6},
    };
    for (const double s : {1.0, 10.0}) {
        setPaperScale(s);
        for (const auto& c : cases) {
            const _CZlFont f = annFont(c.slant, c.dir, c.place);
            const sxf::DimText t = sxfann::textBlock(*grp(), QStringLiteral("12.5"), f, {30.0, 40.0}, {10.0, 10.0});
            EXPECT_EQ(t.flg, 1);
            EXPECT_EQ(t.font, 1);
            EXPECT_STREQ(t.str, "12.5");
            EXPECT_NEAR(t.slant, c.wantSlant, 1e-9) << c.slant;
            EXPECT_NEAR(t.angle, c.wantAngle, 1e-9) << c.dir.x << "," << c.dir.y;
            EXPECT_EQ(t.b_pnt, c.wantPlace) << c.place;
            EXPECT_EQ(t.direct, 1);
            EXPECT_DOUBLE_EQ(t.spc, 0.5 * s);
            EXPECT_EQ(t.text_x, 20.0);
            EXPECT_EQ(t.text_y, 30.0);
            // The box at angle 0 in drawing units: the height grows with the paper scale.
            EXPECT_NEAR(t.height, 3.5 * s, 1e-9 * s);
            EXPECT_GT(t.width, 0.0);
        }
    }
}

TEST_F(SxfAnnFile, TextBlockCutsLongTextsBetweenCharacters) {
    const _CZlFont f = annFont();
    const struct {
        QString text;
        size_t bytes;
    } cases[] = {
        {QString(300, QChar(u'あ')), 256},
        {QStringLiteral("a") + QString(300, QChar(u'あ')), 255},
        {QString(256, QChar(u'x')), 256},
        {QString(257, QChar(u'x')), 256},
        {QStringLiteral("1\r\n2") + QChar(0xE084) + QStringLiteral("3"), 3},
    };
    for (const auto& c : cases) {
        const sxf::DimText t = sxfann::textBlock(*grp(), c.text, f, {0, 0}, {0, 0});
        EXPECT_EQ(strnlen(t.str, sizeof t.str), c.bytes) << c.text.size();
        EXPECT_EQ(t.str[sizeof t.str - 1], 0);
        EXPECT_EQ(QByteArray(t.str), sxfann::codedText(c.text));
    }
}

TEST(SxfAnnStubs, HiddenExtensionLineOfAHorizontalDimension) {
    // Dimension line at y = 30 over the measured point (0, 0); the extension line from (0, 1)
    // to (0, 32) becomes (0, 29.5) to (0, 30.5), the end nearer the measured point first.
    const tagDVT2D line[2] = {{0, 30}, {100, 30}};
    const tagDVT2D measured[2] = {{0, 0}, {100, 0}};
    const struct {
        tagDVT2D e0, e1;
        int index;
        tagDVT2D want0, want1;
    } cases[] = {
        {{0, 1}, {0, 32}, 0, {0, 29.5}, {0, 30.5}},
        {{100, 1}, {100, 32}, 1, {100, 29.5}, {100, 30.5}},
        // A line of no length: the foot of its start, along the line's start to it.
        {{0, 5}, {0, 5}, 0, {0, 29.5}, {0, 30.5}},
        // Starting on the dimension line: across it, the end nearer the measured point first.
        {{0, 30}, {0, 30}, 0, {0, 29.5}, {0, 30.5}},
        // Above the line (measured point above too).
        {{0, 60}, {0, 28}, 0, {0, 29.5}, {0, 30.5}},
    };
    for (const auto& c : cases) {
        tagDVT2D ext[2] = {c.e0, c.e1};
        ASSERT_EQ(_kGetSXFStubOnDimLn(line, c.index, ext, measured), 1);
        EXPECT_NEAR(ext[0].x, c.want0.x, 1e-12);
        EXPECT_NEAR(ext[0].y, c.want0.y, 1e-12);
        EXPECT_NEAR(ext[1].x, c.want1.x, 1e-12);
        EXPECT_NEAR(ext[1].y, c.want1.y, 1e-12);
    }
    // A dimension line of no length, with an extension line of none either: no stub.
    const tagDVT2D dot[2] = {{5, 5}, {5, 5}};
    tagDVT2D ext[2] = {{1, 1}, {1, 1}};
    EXPECT_EQ(_kGetSXFStubOnDimLn(dot, 0, ext, measured), 0);
    EXPECT_EQ(ext[0].x, 1.0);
}

TEST(SxfAnnStubs, StubsKeepLengthOneAtEveryScale) {
    std::mt19937 rng(140);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), turn(0.0, 2 * kPi);
    for (const double s : tvtest::kScales) {
        for (int k = 0; k < 200; ++k) {
            // A dimension line through c at angle a, extension lines at slant g from its normal.
            const tagDVT2D c{s * unit(rng), s * unit(rng)};
            const double a = turn(rng), g = 0.9 * unit(rng);
            const tagDVT2D u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
            const tagDVT2D e{n.x * std::cos(g) - n.y * std::sin(g), n.x * std::sin(g) + n.y * std::cos(g)};
            const double h = s * (0.1 + std::fabs(unit(rng)));
            const tagDVT2D line[2] = {{c.x - s * u.x, c.y - s * u.y}, {c.x + s * u.x, c.y + s * u.y}};
            const tagDVT2D m{c.x - h * e.x, c.y - h * e.y};
            const tagDVT2D measured[2] = {m, m};
            tagDVT2D ext[2] = {{m.x + 0.1 * h * e.x, m.y + 0.1 * h * e.y}, {c.x + 0.2 * h * e.x, c.y + 0.2 * h * e.y}};
            ASSERT_EQ(_kGetSXFStubOnDimLn(line, 0, ext, measured), 1);
            const double tol = 1e-9 * std::max(1.0, s);
            EXPECT_NEAR(distOf(ext[0].x, ext[0].y, ext[1].x, ext[1].y), 1.0, tol + 4e-6) << s;
            EXPECT_NEAR(0.5 * (ext[0].x + ext[1].x), c.x, tol) << s;
            EXPECT_NEAR(0.5 * (ext[0].y + ext[1].y), c.y, tol) << s;
            EXPECT_LE(distOf(ext[0].x, ext[0].y, m.x, m.y), distOf(ext[1].x, ext[1].y, m.x, m.y));
            // At a point: centred on p1 along p0 to p1, the end nearer p0 first.
            tagDVT2D stub[2];
            ASSERT_EQ(_kGetSXFStubAtPnt(stub, m, c), 1);
            EXPECT_NEAR(distOf(stub[0].x, stub[0].y, stub[1].x, stub[1].y), 1.0, tol + 4e-6);
            EXPECT_NEAR(0.5 * (stub[0].x + stub[1].x), c.x, tol);
            EXPECT_LT(distOf(stub[0].x, stub[0].y, m.x, m.y), distOf(stub[1].x, stub[1].y, m.x, m.y));
        }
    }
    // Coinciding points: a stub of no length at the point.
    tagDVT2D stub[2];
    EXPECT_EQ(_kGetSXFStubAtPnt(stub, {3, 4}, {3, 4 + 1e-7}), 1);
    EXPECT_EQ(stub[0].x, 3.0);
    EXPECT_EQ(stub[1].y, 4 + 1e-7);
    // Along an axis the cross component is exactly 0.
    EXPECT_EQ(_kGetSXFStubAtPnt(stub, {0, 0}, {10, 1e-9}), 1);
    EXPECT_EQ(stub[0].y, 1e-9);
    EXPECT_EQ(stub[0].x, 9.5);
}

TEST_F(SxfAnnFile, TerminalMarksLeadersAndShapesAsPrimitives) {
    ASSERT_TRUE(open());
    const sxfann::Head h{1, 1, 1, 1};
    const tagDVT2D o{-5.0, -5.0};
    // Kind 0 and a tip on its direction point write nothing.
    ASSERT_EQ(sxfann::writeTermMark(h, 0, {0, 0}, {10, 0}, 3.0, o), 1);
    ASSERT_EQ(sxfann::writeTermMark(h, 1, {0, 0}, {0, 0}, 3.0, o), 1);
    for (int kind = 1; kind <= 4; ++kind) ASSERT_EQ(sxfann::writeTermMark(h, kind, {0, 0}, {10, 0}, 3.0, o), 1);
    ASSERT_EQ(sxfann::writeTextLeader(h, {0, 0}, {10, 10}, {0.0, -3.0}, 7.0, o), 1);
    // An obround: two lines and two half circles, stored out of order.
    CZlSubGrp shape;
    ASSERT_TRUE(shape.ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{20, 0})));
    ASSERT_TRUE(shape.ckSetEx(1, new CZlSubLine(tagDVT2D{20, 10}, tagDVT2D{0, 10})));
    ASSERT_TRUE(shape.ckSetEx(2, new CZlSubArc({20, 5}, {20, 0}, {20, 10}, 5.0, 1)));
    ASSERT_TRUE(shape.ckSetEx(3, new CZlSubArc({0, 5}, {0, 10}, {0, 0}, 5.0, 1)));
    ASSERT_TRUE(shape.ckSetEx(4, new CZlSubCirc({10, 5}, 2.0)));
    ASSERT_EQ(sxfann::writeShapePieces(h, shape, o), 1);
    const std::vector<Feature> fs = close();
    ASSERT_EQ(namesOf(fs), "POLYLINE LINE CIRCLE CIRCLE CIRCLE POLYLINE LINE ARC LINE ARC CIRCLE");
    const auto& arrow = fs[0].as<sxf::PolylineRec>();
    ASSERT_EQ(arrow.number, 3);
    EXPECT_NEAR(arrow.x[1], 5.0, 1e-12);
    EXPECT_NEAR(arrow.y[1], 5.0, 1e-12);
    for (int i : {0, 2}) {
        EXPECT_NEAR(distOf(arrow.x[size_t(i)], arrow.y[size_t(i)], 5.0, 5.0), 3.0, 1e-12);
        EXPECT_GT(arrow.x[size_t(i)], 5.0); // the wings open towards the direction point
    }
    const auto& tick = fs[1].as<sxf::LineRec>();
    EXPECT_NEAR(distOf(tick.start_x, tick.start_y, tick.end_x, tick.end_y), 6.0, 1e-12);
    EXPECT_NEAR(fs[2].as<sxf::CircleRec>().radius, 0.5, 1e-12);
    EXPECT_NEAR(fs[3].as<sxf::CircleRec>().radius, 0.25, 1e-12);
    EXPECT_NEAR(fs[4].as<sxf::CircleRec>().radius, 0.5, 1e-12);
    EXPECT_EQ(fs[4].as<sxf::CircleRec>().center_x, 5.0);
    const auto& leader = fs[5].as<sxf::PolylineRec>();
    ASSERT_EQ(leader.number, 3);
    EXPECT_NEAR(leader.x[2], 15.0, 1e-12);
    EXPECT_NEAR(leader.y[2], 15.0 - 7.0, 1e-12);
    // Arcs from 90 to 270; flag 1 when the centre lies not above the start.
    for (size_t i : {7u, 9u}) {
        const auto& arc = fs[i].as<sxf::ArcRec>();
        EXPECT_EQ(arc.start_angle, 90.0);
        EXPECT_EQ(arc.end_angle, 270.0);
        EXPECT_EQ(arc.radius, 5.0);
        // Chained: the right one starts at (20, 0) below its centre, the left one at (0, 10).
        const bool right = arc.center_x > 15.0;
        EXPECT_EQ(arc.direction, right ? 0 : 1) << arc.center_x;
    }
    EXPECT_EQ(fs[10].as<sxf::CircleRec>().radius, 2.0);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SxfAnnFile, FailedFeatureShowsTheOutputBox) {
    // No file open: the library refuses the feature.
    const sxfann::Head h{1, 1, 1, 1};
    EXPECT_EQ(sxfann::writeSegment(h, {0, 0}, {1, 1}, {0, 0}), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("SXF出力エラー"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(sxfann::writeTermMark(h, 4, {0, 0}, {1, 0}, 3.0, {0, 0}), 0);
    EXPECT_EQ(boxes.texts.size(), 2u); // the first circle fails, the second is not tried
}
