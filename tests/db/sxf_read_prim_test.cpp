// Converting the primitive and text features of a read SXF sheet into entities: geometry at
// several scales, attributes from the tables, and damaged records.

#include "sxf_test_fixture.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/atext.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "tests/support/test_math.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace sxftest;

namespace {

using tvtest::kPi;
using tvtest::kScales;

// Feeds the converters in two ways. writeAndRead goes through a real file, which limits it to
// records the library agrees to write; setTables followed by a direct call of a converter covers
// codes and damaged records that could not come from the writer.
class ReadPrim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("prim.sfc"));
    }
    // Looked up anew on each call because writeAndRead replaces db; a group or entity pointer kept
    // from before that call would dangle.
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    int count() { return grp()->ckGetEntCn(); }
    template <class T>
    T* at(int i) {
        // Gives null when the entity is of another class, so the tests check the pointer before
        // using it, and that check also proves the kind of entity made.
        return dynamic_cast<T*>(grp()->ckGetEntAt(i));
    }
    // Writes the tables (one layer per name, red, continuous, widths 0.25 and 0.5, one font)
    // and the sheet's features, then reads the file into a fresh drawing.
    int writeAndRead(const std::function<bool()>& sheet, int layers = 2) {
        const bool ok = writeFile(
            path,
            [&] {
                bool t = true;
                for (int i = 1; i <= layers; ++i) t = t && writeLayer(("L" + std::to_string(i)).c_str()) >= 0;
                // The codes are filled in while the file is being written. A sheet callback must
                // therefore capture them by reference and build its records inside itself; records
                // built before writeAndRead would hold zeros or the codes of an earlier file.
                red = writePreColour("red");
                cont = writePreLType("continuous");
                w1 = writeWidth(0.25);
                w2 = writeWidth(0.5);
                return t && red > 0 && cont > 0 && w1 > 0 && w2 > 0 && writeFont("stroke") > 0;
            },
            sheet);
        // A failed write gives -1, which cannot be mistaken for the 0 of a refused read in tests
        // that expect a refusal.
        if (!ok) return -1;
        db = newDb();
        return grp()->ckReadSXF(path);
    }
    template <class Rec>
    bool put(const char* name, const Rec& r) {
        // Nothing ties the name to the record's type here, so the caller has to pair them
        // correctly.
        return SXF_WriteNextFeature(QString::fromLatin1(name), &r) >= 0;
    }
    // Direct conversion tables: colour code 1 red, 2 a name not listed, 3 a hole; line type
    // 1 solid, 2 not listed; width 1 pen 3, 2 a code without a pen.
    void setTables() {
        db->m_aSXFColorCv.SetAtGrow(1, 2);
        db->m_aSXFColorCv.SetAtGrow(2, UINT(-1));
        // Skipping index 3 makes the hole, and growing to index 4 makes 5 the first colour code
        // past the table's end. HeaderCodesOutsideTheTables relies on both.
        db->m_aSXFColorCv.SetAtGrow(4, 5);
        db->m_aSXFLTypeCv.SetAtGrow(1, 1);
        db->m_aSXFLTypeCv.SetAtGrow(2, UINT(-1));
        db->m_aSXFWidthCv.SetAtGrow(1, 3);
        db->m_aSXFWidthCv.SetAtGrow(2, 0);
        // Font code 1 is the only one filled in, so a code such as 9 lies outside the table.
        db->m_aSXFFontCv.SetAtGrow(1, 0);
    }

    QTemporaryDir dir;
    QString path;
    // Texts pile up over several reads or conversions in one test, so loops that count boxes clear
    // them at the start of each pass.
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
    int red = 0, cont = 0, w1 = 0, w2 = 0;
};

// A TEXT record on layer 1 in colour code 1 with the font code, string and sizes.
sxf::TextRec textRec(int font, const char* str, double height, double width, double spc = 0.0, int place = 1,
                     int direct = 1) {
    sxf::TextRec t{};
    t.layer = 1;
    t.color = 1;
    t.font = font;
    // Leaving the last byte alone keeps the zero from the initialisation as terminator; the test
    // of an unterminated field overwrites it by itself.
    std::strncpy(t.str, str, sizeof t.str - 1);
    t.height = height;
    t.width = width;
    t.spc = spc;
    t.b_pnt = place;
    t.direct = direct;
    return t;
}

void expectNear(const tagDVT2D& p, double x, double y, double tol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

} // namespace

TEST_F(ReadPrim, CurvesAtScales) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        // The tolerance grows with the drawing's size but never drops below 1e-9, so small scales
        // are not held to a finer limit than rounding allows.
        const double tol = 1e-9 * std::max(1.0, s);
        ASSERT_EQ(writeAndRead([&] {
                      sxf::LineRec line{1, red, cont, w2, -s, 2 * s, 3 * s, 4 * s};
                      sxf::ArcRec cw{2, red, cont, w1, 0.0, 0.0, 10 * s, 1, 0.0, 90.0};
                      sxf::ArcRec ccw{2, red, cont, w1, s, s, 10 * s, 0, 90.0, 180.0};
                      sxf::CircleRec circ{1, red, cont, w1, 5 * s, -5 * s, 2 * s};
                      sxf::EllipseRec ell{1, red, cont, w1, 0.0, 0.0, 4 * s, 2 * s, 30.0};
                      sxf::EllipseArcRec earc{1, red, cont, w1, s, 0.0, 4 * s, 2 * s, 0, 90.0, 350.0, 10.0};
                      sxf::PolylineRec poly{1, red, cont, w2, 4, {0, s, 2 * s, 3 * s}, {0, s, 0, s}};
                      return put("LINE", line) && put("ARC", cw) && put("ARC", ccw) && put("CIRCLE", circ) &&
                             put("ELLIPSE", ell) && put("ELLIPSE_ARC", earc) && put("POLYLINE", poly);
                  }),
                  1);
        EXPECT_TRUE(boxes.texts.empty());
        // Seven features give nine entities: six single ones and three lines from the polyline of
        // four points.
        ASSERT_EQ(count(), 9);
        auto* line = at<CZlLine>(0);
        ASSERT_TRUE(line);
        expectNear(line->vt[0], -s, 2 * s, tol);
        expectNear(line->vt[1], 3 * s, 4 * s, tol);
        // The line uses the second width written and so gets pen 2, while the arcs use the first.
        EXPECT_EQ(line->m_byPen1, 2);
        EXPECT_EQ(line->m_mcColor1.Index(0), 2);
        EXPECT_EQ(line->m_byLType, 1);

        // Flag 1 (clockwise) from 0 to 90 degrees: the arc's direction flag is clear.
        auto* cw = at<CZlArc>(1);
        ASSERT_TRUE(cw);
        // The start is at index 1 and the end at index 2, and the direction flag does not swap
        // them: 0 degrees gives (10s, 0) and 90 degrees gives (0, 10s).
        expectNear(cw->vt[1], 10 * s, 0.0, tol);
        expectNear(cw->vt[2], 0.0, 10 * s, tol);
        EXPECT_EQ(cw->dir, 0);
        EXPECT_EQ(cw->m_wLayer, 2);
        auto* ccw = at<CZlArc>(2);
        ASSERT_TRUE(ccw);
        // Centre (s, s) with radius 10s: 90 degrees gives (s, 11s) and 180 degrees gives (-9s, s).
        expectNear(ccw->vt[1], s, 11 * s, tol);
        expectNear(ccw->vt[2], -9 * s, s, tol);
        EXPECT_EQ(ccw->dir, 1);

        auto* circ = at<CZlCirc>(3);
        ASSERT_TRUE(circ);
        expectNear(circ->vc, 5 * s, -5 * s, tol);
        EXPECT_NEAR(circ->r, 2 * s, tol);

        auto* ell = at<CZlOval>(4);
        ASSERT_TRUE(ell);
        EXPECT_NEAR(ell->a, 4 * s, tol);
        EXPECT_NEAR(ell->b, 2 * s, tol);
        // The record holds degrees and the entity radians, 30 becoming pi / 6. An angle does not
        // grow with the scale, so its tolerance is fixed.
        EXPECT_NEAR(ell->angle, kPi / 6, 1e-12);

        // 350 to 10 degrees: the end runs one turn further; the points lie on the ellipse.
        auto* earc = at<CZlEarc>(5);
        ASSERT_TRUE(earc);
        EXPECT_EQ(earc->dir, 1);
        const double r90 = kPi / 2;
        // Takes the point at parameter t on the upright ellipse, turns it by the 90 degree tilt
        // and moves it to the centre (s, 0). For 350 degrees the upright point is about (3.94s,
        // -0.35s), which ends at about (1.35s, 3.94s).
        auto onEll = [&](double t) {
            const double x = 4 * s * std::cos(t), y = 2 * s * std::sin(t);
            return tagDVT2D{s + x * std::cos(r90) - y * std::sin(r90), x * std::sin(r90) + y * std::cos(r90)};
        };
        const tagDVT2D es = onEll(350 * kPi / 180), ee = onEll(10 * kPi / 180);
        expectNear(earc->vt[1], es.x, es.y, tol);
        expectNear(earc->vt[2], ee.x, ee.y, tol);

        // A polyline of four points is three separate lines with the same attributes.
        for (int i = 6; i < 9; ++i) {
            auto* l = at<CZlLine>(i);
            ASSERT_TRUE(l) << i;
            // The remainder reproduces the zigzag of the record's y values: for i = 7 the line
            // runs from (s, s) to (2s, 0).
            expectNear(l->vt[0], (i - 6) * s, (i - 6) % 2 * s, tol);
            expectNear(l->vt[1], (i - 5) * s, (i - 5) % 2 * s, tol);
            EXPECT_EQ(l->m_byPen1, 2);
            EXPECT_EQ(l->m_wLayer, 1);
        }
    }
}

TEST_F(ReadPrim, SplineKnotsAndPassPoints) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        const std::vector<double> xs{0, 1 * s, 2 * s, 3 * s, 4 * s, 5 * s, 6 * s};
        const std::vector<double> ys{0, s, s, 0, -s, -s, 0};
        // Ten points make three cubic segments that return to the start (0, 0), written with flag
        // 0 for closed. The seven points above make two segments and carry flag 1 for open.
        std::vector<double> cx{0, s, 2 * s, 3 * s, 2 * s, s, 0, 0, 0, 0};
        std::vector<double> cy{0, 0, 0, s, 2 * s, 2 * s, 2 * s, s, s, 0};
        ASSERT_EQ(writeAndRead([&] {
                      sxf::SplineRec open{1, red, cont, w1, 1, 7, xs, ys};
                      sxf::SplineRec closed{1, red, cont, w1, 0, 10, cx, cy};
                      return put("SPLINE", open) && put("SPLINE", closed);
                  }),
                  1);
        ASSERT_EQ(count(), 2);
        auto* open = at<CZlNurbs>(0);
        ASSERT_TRUE(open);
        const _CZlNurbs& n = open->m_nurbs;
        EXPECT_EQ(n.degree(), 3);
        EXPECT_FALSE(n._ckIsCloseNurb());
        // Each end knot appears four times and each inner one three times, which keeps the Bezier
        // segments as they are. Seven control points of degree 3 need 7 + 3 + 1 = 11 knots.
        EXPECT_EQ(n.m_knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
        ASSERT_EQ(n.ctrlCount(), 7);
        for (int i = 0; i < 7; ++i) expectNear(n.m_ctrl[size_t(i)], xs[size_t(i)], ys[size_t(i)], 0.0);
        // The curve passes through every third control point, here those at 0, 3 and 6.
        ASSERT_EQ(n.m_nThrough, 3);
        expectNear(n.m_through[0], 0, 0, 0.0);
        expectNear(n.m_through[1], 3 * s, 0, 0.0);
        expectNear(n.m_through[2], 6 * s, 0, 0.0);
        // The curve passes its pass points.
        tagDVT2D mid;
        // Parameter 1.0 is the joint of the two segments, so the result must be control point 3,
        // which is (3s, 0).
        ASSERT_EQ(n.ckCalVt(1.0, n._ckGetKi(1.0), &mid), 1);
        expectNear(mid, 3 * s, 0.0, 1e-9 * std::max(1.0, s));

        auto* closed = at<CZlNurbs>(1);
        ASSERT_TRUE(closed);
        EXPECT_TRUE(closed->m_nurbs._ckIsCloseNurb());
        EXPECT_EQ(closed->m_nurbs.m_knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
        // Three segments have joints at points 0, 3, 6 and 9, but the last coincides with the
        // first and is not counted again.
        EXPECT_EQ(closed->m_nurbs.m_nThrough, 3);
    }
}

// A count that does not close a Bezier segment is no curve of the form the reader converts:
// the read ends with the box of a feature it does not convert, never without a word.
TEST_F(ReadPrim, SplinesThatMakeNoCubicCurve) {
    // A chain of cubic segments needs 3k + 1 points with k at least 1, which is why 4 and 7 are
    // left out. The count 1 fits the formula only with no segment at all, so it is refused too.
    for (const int n : {1, 2, 3, 5, 6, 8, 9}) {
        SCOPED_TRACE(n);
        boxes.texts.clear();
        std::vector<double> xs, ys;
        for (int i = 0; i < n; ++i) {
            xs.push_back(i);
            ys.push_back(i % 2);
        }
        ASSERT_EQ(writeAndRead([&] {
                      sxf::LineRec line{1, red, cont, w1, 0, 0, 1, 1};
                      // The arrays are as long as the count says, so the refusal is due to the
                      // count itself. Arrays that are too short give the undefined error instead,
                      // as DamagedRecords shows. The flag n % 2 mixes open and closed curves.
                      sxf::SplineRec spline{1, red, cont, w1, n % 2, n, xs, ys};
                      return put("LINE", line) && put("SPLINE", spline);
                  }),
                  0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF入力エラー SPLINE 変換未対応フィーチャです。"));
    }
}

TEST_F(ReadPrim, PointMarkerShapes) {
    const struct {
        int code;
        int shape;
    } cases[] = {{1, 3}, {2, 1}, {3, 3}, {4, 3}, {5, 2}, {7, 3}};
    ASSERT_EQ(writeAndRead([&] {
                  for (const auto& c : cases) {
                      sxf::PointMarkerRec p{2, red, 1.5 * c.code, -2.0, c.code, 0.0, 1.0};
                      if (!put("POINT_MARKER", p)) return false;
                  }
                  return true;
              }),
              1);
    ASSERT_EQ(count(), int(std::size(cases)));
    for (int i = 0; i < count(); ++i) {
        auto* p = at<CZlPoint>(i);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->byShape, cases[i].shape) << "code " << cases[i].code;
        // Multiples of 1.5 are exact in binary, so the coordinates must come back without any
        // tolerance, and each x identifies its row.
        expectNear(p->vt, 1.5 * cases[i].code, -2.0, 0.0);
        EXPECT_EQ(p->m_wLayer, 2);
        EXPECT_EQ(p->m_mcColor1.Index(0), 2);
    }
}

TEST_F(ReadPrim, TextSizesPlacementAndDirection) {
    const struct {
        const char* str;
        int direct;
        double height, width, spc;
        int place;
        double angle;
        double wantHeight, wantWidth;
        int wantPlace;
        double wantAngle;
    } cases[] = {
        {"AB", 1, 3.5, 10.0, 1.0, 1, 0.0, 3.5, 9.0, 1, 0.0},
        {"あ", 1, 3.5, 4.0, 1.0, 2, 30.0, 3.5, 3.0, 4, 30.0},
        {"A", 1, 2.0, 3.0, 0.0, 9, 0.0, 2.0, 6.0, 9, 0.0},
        {"ABC", 2, 10.0, 4.0, 0.5, 1, 90.0, 4.0, 6.0, 7, 0.0},
        {"AB", 2, 6.0, 4.0, 0.0, 6, 0.0, 4.0, 6.0, 6, -90.0},
        {"AB", 1, 3.5, 10.0, 1.0, 0, 0.0, 3.5, 9.0, 1, 0.0},
        {"AB", 1, 3.5, 10.0, 1.0, 12, 0.0, 3.5, 9.0, 1, 0.0},
    };
    ASSERT_EQ(writeAndRead([&] {
                  for (const auto& c : cases) {
                      sxf::TextRec t{};
                      t.layer = 1;
                      t.color = red;
                      t.font = 1;
                      const QByteArray s = coded(QString::fromUtf8(c.str));
                      // The coded bytes are copied without a terminator; the zeroed record
                      // supplies it.
                      std::memcpy(t.str, s.constData(), size_t(s.size()));
                      t.text_x = 10.0;
                      t.text_y = 20.0;
                      t.height = c.height;
                      t.width = c.width;
                      t.spc = c.spc;
                      t.angle = c.angle;
                      // The last two rows are written with placement 1 so that the file is
                      // accepted. They still count as entities but are left out of the loop that
                      // compares values.
                      t.b_pnt = c.place >= 1 && c.place <= 9 ? c.place : 1;
                      t.direct = c.direct;
                      if (!put("TEXT", t)) return false;
                  }
                  return true;
              }),
              1);
    ASSERT_EQ(count(), int(std::size(cases)));
    // The library refuses placements outside 1 to 9: those rows are fed straight in below.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].str);
        auto* t = at<CZlAText>(i);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->m_str, QString::fromUtf8(cases[i].str));
        EXPECT_DOUBLE_EQ(t->m_font.m_dHeight, cases[i].wantHeight);
        EXPECT_DOUBLE_EQ(t->m_font.m_dWidth, cases[i].wantWidth);
        EXPECT_EQ(t->m_font.m_byPlace, cases[i].wantPlace);
        // The font keeps its direction as a vector, so the angle is recovered with atan2 and
        // compared in radians.
        EXPECT_NEAR(std::atan2(t->m_font.m_vtDir.y, t->m_font.m_vtDir.x), cases[i].wantAngle * kPi / 180, 1e-12);
        EXPECT_DOUBLE_EQ(t->m_font.m_dCharPitch, cases[i].spc);
        EXPECT_DOUBLE_EQ(t->m_font.m_dLinePitch, 1.0);
        // The record is given no pen code, and its text is expected on pen 1.
        EXPECT_EQ(t->m_byPen1, 1);
        expectNear(t->m_vtRef, 10.0, 20.0, 0.0);
    }
    // textRec refers to colour code 1 and these rows to font code 1, so both need entries before
    // the converter is called directly.
    setTables();
    for (int i = 5; i < 7; ++i) {
        sxf::TextRec t = textRec(1, "AB", 3.5, 10.0, 1.0, cases[i].place);
        const int before = count();
        ASSERT_EQ(grp()->_ckConvText(&t), 1);
        ASSERT_EQ(count(), before + 1);
        EXPECT_EQ(at<CZlAText>(before)->m_font.m_byPlace, 1) << "code " << cases[i].place;
    }
}

// Values the tables do not hold fall back inside the drawing's ranges; a code outside its
// table fails the feature with one box naming it, and the group keeps nothing of it.
TEST_F(ReadPrim, HeaderCodesOutsideTheTables) {
    setTables();
    const struct {
        int layer, colour, ltype, width;
        bool ok;
        int wantLayer, wantColour, wantLType, wantPen;
    } cases[] = {
        {2, 1, 1, 1, true, 2, 2, 1, 3},          {0, 1, 1, 1, true, 1, 2, 1, 3},
        {300, 1, 1, 1, true, 1, 2, 1, 3},        {-5, 1, 1, 1, true, 1, 2, 1, 3},
        {1, 2, 2, 2, true, 1, 1, 1, 8},          {1, 3, 1, 1, true, 1, 1, 1, 3},
        {1, 4, 1, 1, true, 1, 5, 1, 3},          {1, 5, 1, 1, false, 0, 0, 0, 0},
        {1, -1, 1, 1, false, 0, 0, 0, 0},        {1, 1, 3, 1, false, 0, 0, 0, 0},
        {1, 1, 1, 1000000000, false, 0, 0, 0, 0}, {1, 1, -2147483647 - 1, 1, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.colour << " " << c.ltype << " " << c.width);
        boxes.texts.clear();
        // The group keeps the entities of earlier rows, so each row is judged by the change in the
        // count.
        const int before = count();
        sxf::LineRec r{c.layer, c.colour, c.ltype, c.width, 0.0, 0.0, 1.0, 1.0};
        EXPECT_EQ(grp()->_ckConvLine(&r), c.ok ? 1 : 0);
        if (!c.ok) {
            EXPECT_EQ(count(), before);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF入力エラー LINE 未定義エラーです。"));
            continue;
        }
        ASSERT_EQ(count(), before + 1);
        EXPECT_TRUE(boxes.texts.empty());
        CZlEnt* e = grp()->ckGetEntAt(before);
        EXPECT_EQ(e->m_wLayer, c.wantLayer);
        EXPECT_EQ(e->m_mcColor1.Index(0), c.wantColour);
        EXPECT_EQ(e->m_byLType, c.wantLType);
        EXPECT_EQ(e->m_byPen1, c.wantPen);
    }
}

TEST_F(ReadPrim, DamagedRecords) {
    setTables();
    // Arrays shorter than their count: one box, nothing added.
    {
        // The count says four points but only three y values are present; the spline below is
        // short in x instead, so both arrays have to be checked.
        sxf::PolylineRec p{1, 1, 1, 1, 4, {0, 1, 2, 3}, {0, 1, 2}};
        EXPECT_EQ(grp()->_ckConvPolyLine(&p), 0);
        sxf::SplineRec s{1, 1, 1, 1, 1, 7, {0, 1}, {0, 1, 2, 3, 4, 5, 6}};
        EXPECT_EQ(grp()->_ckConvSpline(&s), 0);
        // The largest int as count must be refused by comparing it with the array sizes; working
        // through that many points would run far past the two given.
        sxf::PolylineRec huge{1, 1, 1, 1, 2147483647, {0, 1}, {0, 1}};
        EXPECT_EQ(grp()->_ckConvPolyLine(&huge), 0);
        EXPECT_EQ(count(), 0);
        ASSERT_EQ(boxes.texts.size(), 3u);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF入力エラー POLYLINE 未定義エラーです。"));
        EXPECT_EQ(boxes.texts[1], QString::fromUtf8("SXF入力エラー SPLINE 未定義エラーです。"));
    }
    // A polyline of one point, or of a negative count, makes nothing.
    {
        sxf::PolylineRec one{1, 1, 1, 1, 1, {0}, {0}};
        sxf::PolylineRec negative{1, 1, 1, 1, -3, {}, {}};
        // With fewer than two points there is no segment to make, which counts as success: 1 is
        // returned and nothing is added, unlike the short arrays above.
        EXPECT_EQ(grp()->_ckConvPolyLine(&one), 1);
        EXPECT_EQ(grp()->_ckConvPolyLine(&negative), 1);
        EXPECT_EQ(count(), 0);
    }
    // An empty text makes no entity (its character width would divide by zero).
    {
        sxf::TextRec t = textRec(1, "", 3.0, 5.0);
        EXPECT_EQ(grp()->_ckConvText(&t), 1);
        EXPECT_EQ(count(), 0);
        // The string is made non-empty as well, so that the failure can only come from font code 9
        // and not be hidden by the early success for empty text.
        t.font = 9;
        std::strcpy(t.str, "A");
        EXPECT_EQ(grp()->_ckConvText(&t), 0);
        EXPECT_EQ(count(), 0);
    }
    // A string field without terminator: at most 256 bytes, never half a character.
    {
        sxf::TextRec t = textRec(1, "A", 3.0, 300.0);
        const QByteArray a = coded(QString::fromUtf8("あ"));
        // The "A" at byte 0 puts the two-byte characters on odd offsets, so the 256-byte limit
        // falls inside one. Whole characters take 1 + 127 * 2 = 255 bytes, and the lead byte that
        // remains has no partner and must be dropped.
        for (size_t i = 1; i + 1 < sizeof t.str; i += 2) std::memcpy(t.str + i, a.constData(), 2);
        t.str[sizeof t.str - 1] = char(a[0]); // a lead byte in the last byte
        ASSERT_EQ(grp()->_ckConvText(&t), 1);
        auto* e = at<CZlAText>(0);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_str, QStringLiteral("A") + QString::fromUtf8("あ").repeated(127));
    }
    // Angles of huge magnitude end in one turn.
    {
        // Adding 360 to a number of size 1e300 does not change it, so bringing the angles into
        // range by repeated turns would never end. The test passes only if the call returns.
        sxf::EllipseArcRec r{1, 1, 1, 1, 0.0, 0.0, 2.0, 1.0, 0, 0.0, -1e300, 1e300};
        EXPECT_EQ(grp()->_ckConvEllipseArc(&r), 1);
        // Here single turns would still make progress, but about 2.8e15 of them would be needed.
        sxf::EllipseArcRec inf{1, 1, 1, 1, 0.0, 0.0, 2.0, 1.0, 0, 0.0, -1e18, 3.0};
        EXPECT_EQ(grp()->_ckConvEllipseArc(&inf), 1);
    }
}

TEST(SxfPlacement, TablesBothWays) {
    // The index is the SXF code, with entry 0 showing the fallback to 1. Code 2 becomes place 4
    // for horizontal text and 8 for vertical text.
    const int horizontal[10] = {1, 1, 4, 7, 2, 5, 8, 3, 6, 9};
    const int vertical[10] = {1, 7, 8, 9, 4, 5, 6, 1, 2, 3};
    for (int c = 0; c <= 9; ++c) {
        EXPECT_EQ(sxffeat::placeFromSxf(c, false), horizontal[c]) << c;
        EXPECT_EQ(sxffeat::placeFromSxf(c, true), vertical[c]) << c;
    }
    // The way back is checked for horizontal text only: code 2 becomes place 4, and place 4
    // becomes code 2 again.
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(sxffeat::placeToSxf(sxffeat::placeFromSxf(c, false)), c) << c;
    EXPECT_EQ(sxffeat::placeFromSxf(-1, false), 1);
    EXPECT_EQ(sxffeat::placeToSxf(10), 1);
}

TEST_F(ReadPrim, ChangingTheReferencePoint) {
    _CZlFont f;
    // Initialised first, so that the fields not set below have defined values when the text is
    // measured.
    f.ckInitFontRef();
    f.m_iFont = 0; // the stroke font: measured without Qt's font database
    f.m_dHeight = 4.0;
    f.m_dWidth = 4.0;
    f.m_dCharPitch = 0.0;
    f.m_byPlace = 1;
    const char16_t* text = u"ABCD";
    CKDReg2D box;
    ASSERT_EQ(db->ckCalAngle0_TextBox(text, &f, &box), 1);
    const double w = box.vmax.x - box.vmin.x, h = box.vmax.y - box.vmin.y;
    // An empty box would make every expected shift zero and let the comparisons below pass without
    // testing anything.
    ASSERT_GT(w, 0.0);
    ASSERT_GT(h, 0.0);
    const struct {
        int from, to;
        double dx, dy; // in half box sizes
    } cases[] = {{1, 1, 0, 0}, {1, 3, 0, 2}, {1, 9, 2, 2}, {5, 1, -1, -1}, {7, 4, -1, 0}, {2, 8, 2, 0}};
    for (const double angle : {0.0, kPi / 2, -2.0}) {
        for (const auto& c : cases) {
            const tagDVT2D p{10.0, -3.0};
            const tagDVT2D q = grp()->ckCalChxTextRefVt(p, angle, text, &f, c.from, c.to);
            // The shift is worked out for upright text and then turned by the angle. From 1 to 9
            // at 90 degrees the shift (w, h) becomes (-h, w), so the point (10, -3) moves to (10 -
            // h, -3 + w).
            const double dx = c.dx * w / 2, dy = c.dy * h / 2;
            EXPECT_NEAR(q.x, p.x + dx * std::cos(angle) - dy * std::sin(angle), 1e-9) << c.from << "->" << c.to;
            EXPECT_NEAR(q.y, p.y + dx * std::sin(angle) + dy * std::cos(angle), 1e-9) << c.from << "->" << c.to;
        }
    }
    // The group's measurement is the drawing's and leaves the direction as it was.
    f.m_vtDir = {0.0, 1.0};
    CKDReg2D box2;
    ASSERT_EQ(grp()->ckCalAngle0_TextBox(text, &f, &box2), 1);
    EXPECT_DOUBLE_EQ(box2.vmax.x - box2.vmin.x, w);
    EXPECT_EQ(f.m_vtDir.y, 1.0);
}
