// The AP202 library reading: a small file of every mapped kind, and the outside sample drawing
// written both ways by its maker, which must read the same through either library.

#include "tests/outside/sxf_ap202_util.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using namespace sxftest;

// Each test gets a fresh fixture and so its own temporary directory, which QTemporaryDir removes
// with it. File names therefore need to differ only within one test.
class SxfAp202Read : public ::testing::Test {
protected:
    // Writes the bytes under the test's directory and returns the full path. The check is EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value; after a
    // failed write the path is still returned. Callers take c_str() of the returned temporary,
    // which lives until the end of the full expression, so it outlasts the call it is passed to.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(putFile(path, bytes));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(SxfAp202Read, SmallFileMapsEveryKind) {
    Contents c;
    ASSERT_EQ(readAllAP202(file("s.p21", ap202File(smallAp202Data())).c_str(), &c), 0);
    // Size checks that guard an index are ASSERT, since going on with too few rows would read past
    // the vector.
    ASSERT_EQ(c.tables[0].size(), 2u);
    EXPECT_STREQ(std::get<LayerRec>(c.tables[0][1].second).name, "L2");
    EXPECT_EQ(c.tables[1][0].first, 2); // red
    EXPECT_EQ(c.tables[3][0].first, 1); // continuous
    EXPECT_EQ(c.tables[5][0].first, 3); // 0.25
    EXPECT_EQ(std::string(std::get<FontRec>(c.tables[6][0].second).name), sjis(u"ＭＳ 明朝"));

    ASSERT_EQ(c.assemblies[2].size(), 1u);
    // 2, 1 and 3 are the same codes that the tables above gave for red, continuous and 0.25.
    EXPECT_EQ(std::get<CurveRec>(c.assemblies[2][0].header), (CurveRec{2, 1, 3, 0}));
    ASSERT_EQ(c.assemblies[2][0].features.size(), 1u);
    EXPECT_EQ(std::get<PolylineRec>(c.assemblies[2][0].features[0].rec).layer, 0);

    ASSERT_EQ(c.assemblies[1].size(), 1u);
    const FigureRec& fig = std::get<FigureRec>(c.assemblies[1][0].header);
    EXPECT_EQ(std::string(fig.name), sjis(u"部"));
    EXPECT_EQ(fig.flag, 1);
    ASSERT_EQ(c.assemblies[1][0].features.size(), 1u);
    const ExHatchRec& hatch = std::get<ExHatchRec>(c.assemblies[1][0].features[0].rec);
    EXPECT_STREQ(hatch.name, "Area_control");
    EXPECT_EQ(hatch.layer, 2);
    EXPECT_EQ(hatch.out_id, 1);

    ASSERT_EQ(c.assemblies[0].size(), 1u);
    const SheetRec& sheet = std::get<SheetRec>(c.assemblies[0][0].header);
    EXPECT_EQ(sheet.type, 3);
    EXPECT_EQ(sheet.orient, 1);
    EXPECT_EQ(sheet.x, 420);
    EXPECT_EQ(sheet.y, 297);
    const auto& f = c.assemblies[0][0].features;
    // The sheet's features come in a fixed order that later tests rely on: line, circle, arc,
    // polyline, text, figure placement. The text is features[4].
    ASSERT_EQ(f.size(), 6u);
    // The first four values are layer, colour, line type and line width, then the two end points.
    // The compare is exact, while the arc's angles below, which are computed, get a tolerance.
    EXPECT_EQ(std::get<LineRec>(f[0].rec), (LineRec{1, 2, 1, 3, 1.5, 2.5, 4.5, 6.5}));
    EXPECT_EQ(std::get<CircleRec>(f[1].rec), (CircleRec{2, 2, 1, 3, 1.5, 2.5, 2.0}));
    const ArcRec& arc = std::get<ArcRec>(f[2].rec);
    EXPECT_EQ(arc.direction, 0);
    EXPECT_NEAR(arc.start_angle, 0.0, 1e-9);
    EXPECT_NEAR(arc.end_angle, 90.0, 1e-9);
    EXPECT_EQ(std::get<PolylineRec>(f[3].rec).number, 4);
    // The text turned a quarter: its top right corner lies one height to the left of the
    // placement, which stands on the base line.
    const TextRec& t = std::get<TextRec>(f[4].rec);
    EXPECT_EQ(std::string(t.str), sjis(u"Aあ"));
    // Base points count rows from the base line up and columns from left to right: row * 3 +
    // column + 1, so top right is 2 * 3 + 2 + 1 = 9.
    EXPECT_EQ(t.b_pnt, 9);
    EXPECT_NEAR(t.text_x, 4.5 - 5.0, 1e-12);
    EXPECT_NEAR(t.text_y, 6.5, 1e-12);
    EXPECT_NEAR(t.angle, 90.0, 1e-12);
    EXPECT_EQ(t.height, 5.0);
    EXPECT_EQ(t.width, 20.0);
    EXPECT_EQ(t.spc, 0.5);
    EXPECT_EQ(t.color, 2);
    EXPECT_EQ(t.font, 1);
    const SfigLocateRec& loc = std::get<SfigLocateRec>(f[5].rec);
    EXPECT_EQ(std::string(loc.name), sjis(u"部"));
    EXPECT_EQ(loc.layer, 0);
    EXPECT_NEAR(loc.rotation_angle, 90.0, 1e-12);
    EXPECT_EQ(loc.ratio_x, 0.5);
}

TEST_F(SxfAp202Read, TextsOverTheFieldAreCutWholeCharacters) {
    // 200 two-byte characters: 400 bytes in code page 932, cut to 256.
    std::string run;
    for (int k = 0; k < 200; ++k)
        run += "3042";
    std::string data = smallAp202Data();
    const std::string from = "'A\\X2\\3042\\X0\\'";
    // Were the literal no longer in the small drawing, find would give npos and replace would
    // throw, so the test can't pass on unchanged data. The leading A goes too: the 256 bytes that
    // remain are exactly 128 two-byte characters.
    data.replace(data.find(from), from.size(), "'\\X2\\" + run + "\\X0\\'");
    Contents c;
    ASSERT_EQ(readAllAP202(file("long.p21", ap202File(data)).c_str(), &c), 0);
    const TextRec& t = std::get<TextRec>(c.assemblies[0][0].features[4].rec);
    EXPECT_EQ(std::strlen(t.str), 256u);
    EXPECT_EQ(std::string(t.str, 2), sjis(u"あ"));
}

TEST_F(SxfAp202Read, EachLibraryRefusesTheOtherForm) {
    const std::string sfc = file("f.sfc", sfcFile("/*SXF\r\n#10 = layer_feature(\\'a\\','1')\r\nSXF*/\r\n"));
    EXPECT_LT(SXFopen_AP202(sfc.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    // The reason for a refused open is fetched with the function that goes with the library
    // called: popMsgAP202 here, popMsg for SXFopen_part21 below.
    const Failure f = popMsgAP202();
    EXPECT_EQ(f.code, ErrModeMismatch);
    // The message is turned into Unicode before the compare, so the expected text can stand here
    // as a UTF-16 literal.
    EXPECT_EQ(plat::toUnicode(f.text2.c_str()), QString::fromUtf16(u"AP202形式のファイルではありません。"));
    const std::string p21 = file("f.p21", ap202File(smallAp202Data()));
    EXPECT_LT(SXFopen_part21(p21.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrAp202File);
}

// ---- geometry at several scales ----

std::string num(double v) {
    char b[40];
    // Seventeen significant digits bring any double back unchanged when read, which is what lets
    // the scale test compare coordinates with EXPECT_EQ. The longest such text has 24 characters,
    // well within the buffer.
    std::snprintf(b, sizeof b, "%.17g", v);
    std::string t = b;
    // A whole number gets a point so that it reads as a real: 3 becomes "3.". Text that already
    // has a point or an exponent is left alone, as are inf and nan, caught by their n.
    if (t.find_first_of(".eEn") == std::string::npos) t += ".";
    return t;
}

// Builds the instances of a drawing whose features the test knows.
struct Drawing {
    std::string data;
    int next = 100;
    // Instance numbers of what the sheet shows, in the order added. file() lists them in this
    // order, and the tests find their features by it.
    std::vector<int> items;
    // The first number given out is 110, above the #71, #72 and #80 that file() writes itself.
    // Each call gives a new one, so take a number once and keep it.
    int id() { return next += 10; }
    int point(double x, double y) {
        const int n = id();
        data += "#" + std::to_string(n) + "=CARTESIAN_POINT(' ',(" + num(x) + "," + num(y) + "));\n";
        return n;
    }
    // Returns the number of the placement, not of its point or direction. (dx, dy) need not have
    // unit length: the ellipse test passes (0, 2) and expects 90 degrees. It must not be (0, 0),
    // which the library refuses.
    int placement(double x, double y, double dx, double dy) {
        const int p = point(x, y), d = id(), n = id();
        data += "#" + std::to_string(d) + "=DIRECTION(' ',(" + num(dx) + "," + num(dy) + "));\n";
        data += "#" + std::to_string(n) + "=AXIS2_PLACEMENT_2D(' ',#" + std::to_string(p) + ",#" + std::to_string(d) +
                ");\n";
        return n;
    }
    // Wraps the geometry in a styled occurrence and puts it on the sheet. The default style #8 is
    // a curve style defined in the small drawing; text() passes #56 instead.
    void styled(int item, const char* kind, int style = 8) {
        const int n = id();
        data += "#" + std::to_string(n) + "=(" + kind + "()STYLED_ITEM((#" + std::to_string(style) + "),#" +
                std::to_string(item) + "));\n";
        items.push_back(n);
    }
    // The LINE takes the same vector #32 whatever way the segment runs, so only the two trimming
    // points say where it begins and ends.
    void line(double x0, double y0, double x1, double y1) {
        const int a = point(x0, y0), b = point(x1, y1), v = id(), l = id(), t = id();
        data += "#" + std::to_string(v) + "=VECTOR(' ',#32,1.);\n";
        data += "#" + std::to_string(l) + "=LINE(' ',#" + std::to_string(a) + ",#" + std::to_string(v) + ");\n";
        data += "#" + std::to_string(t) + "=TRIMMED_CURVE(' ',#" + std::to_string(l) + ",(#" + std::to_string(a) +
                "),(#" + std::to_string(b) + "),.T.,.CARTESIAN.);\n";
        styled(t, "ANNOTATION_CURVE_OCCURRENCE");
    }
    // All angles are in radians. turn is the direction of the placement, and t0 and t1 are
    // measured from it, so the arc begins at turn + t0. With sense false the record's direction is
    // 1.
    void arc(double cx, double cy, double r, double turn, double t0, double t1, bool sense) {
        const int p = placement(cx, cy, std::cos(turn), std::sin(turn)), c = id(), t = id();
        data += "#" + std::to_string(c) + "=CIRCLE(' ',#" + std::to_string(p) + "," + num(r) + ");\n";
        data += "#" + std::to_string(t) + "=TRIMMED_CURVE(' ',#" + std::to_string(c) + ",(PARAMETER_VALUE(" + num(t0) +
                ")),(PARAMETER_VALUE(" + num(t1) + "))," + (sense ? ".T." : ".F.") + ",.PARAMETER.);\n";
        styled(t, "ANNOTATION_CURVE_OCCURRENCE");
    }
    // tag is a row and a column such as "topline centre", and serves both in the literal's name
    // and as its alignment. The drawn string is the same "t" each time.
    void text(double x, double y, double angle, double h, double w, const std::string& tag) {
        const int p = placement(x, y, std::cos(angle), std::sin(angle)), e = id(), t = id();
        data += "#" + std::to_string(e) + "=PLANAR_EXTENT(' '," + num(w) + "," + num(h) + ");\n";
        data += "#" + std::to_string(t) + "=TEXT_LITERAL_WITH_EXTENT('$$SXF_" + tag + "','t',#" + std::to_string(p) +
                ",'" + tag + "',.RIGHT.,#6,#" + std::to_string(e) + ");\n";
        styled(t, "ANNOTATION_TEXT_OCCURRENCE", 56);
    }
    std::string file() {
        // The tables and styles of the small drawing, and a sheet holding these items alone.
        std::string d = smallAp202Data();
        // Everything from the small drawing's own sheet onward is cut off and written anew below.
        // This text has to stay in smallAp202Data(): if it isn't found, substr keeps the whole
        // string and #71 is defined twice.
        const size_t at = d.find("#71=DRAWING_SHEET_REVISION");
        d = d.substr(0, at) + data + "#71=DRAWING_SHEET_REVISION('A3_horizontal',(";
        for (size_t k = 0; k < items.size(); ++k)
            d += (k ? ",#" : "#") + std::to_string(items[k]);
        // The second sheet takes up the small drawing's own six items, which the first no longer
        // lists. No PRESENTATION_SIZE is written for it here, yet the scale test expects type 4
        // and orient 0.
        d += "),#5,'01');\n#72=PRESENTATION_SIZE(#71,#70);\n#80=DRAWING_SHEET_REVISION('A4_vertical',"
             "(#36,#42,#44,#45,#57,#63),#5,'01');\n";
        return ap202File(d);
    }
};

TEST_F(SxfAp202Read, GeometryKeepsItsValuesAtEveryScale) {
    const char* const rows[] = {"baseline", "middleline", "topline"};
    // How far the record's point lies from the placement along the text's up direction, in text
    // heights, one per row. With a height of 4, a baseline text is recorded 2 below its placement
    // and a topline text 4 above.
    const double offsets[] = {-0.5, 0.5, 1.0};
    const char* const columns[] = {"left", "centre", "right"};
    // The fixed seed makes a failure repeatable. The generator lives outside the loop, so the
    // scales don't simply repeat one set of draws.
    std::mt19937 rng(7);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // Turns reach 4 radians, about 229 degrees, either way: past a half turn on both sides, so
        // both negative angles and wrapped sums come up.
        std::uniform_real_distribution<double> u(-scale, scale), turn(-4.0, 4.0);
        struct Expect {
            // For lines these are the two end points. For arcs they are the start angle, end
            // angle, radius and direction.
            double a, b, c, d;
        };
        std::vector<Expect> lines, arcs;
        const double deg = 180.0 / 3.14159265358979323846;
        struct TextExpect {
            double x, y, angle, h;
            int b_pnt;
        };
        std::vector<TextExpect> texts;
        Drawing dr;
        for (int k = 0; k < 40; ++k) {
            const double x0 = u(rng), y0 = u(rng);
            // Every fourth line has no length.
            const double x1 = k % 4 ? u(rng) : x0, y1 = k % 4 ? u(rng) : y0;
            dr.line(x0, y0, x1, y1);
            lines.push_back({x0, y0, x1, y1});
            // The small addend keeps the radius above zero even if the draw is zero.
            const double r = std::abs(u(rng)) + scale * 1e-9, t = turn(rng);
            const double t0 = turn(rng), t1 = k % 5 ? turn(rng) : t0; // some begin where they end
            dr.arc(x0, y0, r, t, t0, t1, k % 2 == 0);
            // The sums are left unreduced and may fall outside [0, 360); apart() below allows for
            // that. Odd k was drawn with sense false, so k % 2 is the expected direction.
            arcs.push_back({t * deg + t0 * deg, t * deg + t1 * deg, r, double(k % 2)});
            const double h = std::abs(u(rng)) + scale * 1e-6;
            // Whole turns among the angles: the record's angle then stays in [0, 360).
            const double angle = k % 3 ? turn(rng) : (k % 2 ? 3.14159265358979323846 : 0.0);
            // The row follows k % 3 and the column (k / 3) % 3, so any nine successive k meet all
            // nine base points. For k = 5 that is "topline centre", base point 2 * 3 + 1 + 1 = 8.
            dr.text(x1, y1, angle, h, 2 * h, std::string(rows[k % 3]) + " " + columns[(k / 3) % 3]);
            const double up = offsets[k % 3] * h;
            // atan2 folds the angle into a half turn either side of zero, and the next line lifts
            // negatives by 360. An angle of 4 radians becomes about -130.8 and then 229.2 degrees.
            double a = std::atan2(std::sin(angle), std::cos(angle)) * deg;
            if (a < 0) a += 360.0;
            // (-sin, cos) is the text's up direction. Only the row moves the point; the column
            // changes nothing but the base point number.
            texts.push_back({x1 - std::sin(angle) * up, y1 + std::cos(angle) * up, a, h, (k % 3) * 3 + (k / 3) % 3 + 1});
        }
        Contents c;
        // The same file name is written anew for each scale, which works because each file is read
        // before the next is written.
        ASSERT_EQ(readAllAP202(file("g.p21", dr.file()).c_str(), &c), 0) << scale;
        ASSERT_EQ(c.assemblies[0].size(), 2u); // sheets in file order
        const auto& f = c.assemblies[0][0].features;
        // Each k added a line, an arc and a text, so they stand at 3k, 3k + 1 and 3k + 2.
        ASSERT_EQ(f.size(), 120u) << scale;
        // The tolerance grows with the scale because rounding error in a double is relative to the
        // size of the coordinates.
        const double tol = scale * 1e-12;
        for (size_t k = 0; k < 40; ++k) {
            const LineRec& l = std::get<LineRec>(f[3 * k].rec);
            // End points are compared exactly, also for the lines without length, whose ends have
            // to come from the trimming points.
            EXPECT_EQ(l.start_x, lines[k].a);
            EXPECT_EQ(l.start_y, lines[k].b);
            EXPECT_EQ(l.end_x, lines[k].c);
            EXPECT_EQ(l.end_y, lines[k].d);
            const ArcRec& a = std::get<ArcRec>(f[3 * k + 1].rec);
            // Angles in [0, 360) that name the trimming parameters turned by the placement.
            auto apart = [](double x, double y) {
                // The distance between two angles around the circle: 370 and 10 give 0, and 359.9
                // and 0 give 0.1 rather than 359.9.
                const double d = std::fmod(std::abs(x - y), 360.0);
                return std::min(d, 360.0 - d);
            };
            for (double v : {a.start_angle, a.end_angle}) {
                EXPECT_GE(v, 0.0);
                EXPECT_LT(v, 360.0);
            }
            EXPECT_LT(apart(a.start_angle, arcs[k].a), 1e-9) << scale << " " << k;
            EXPECT_LT(apart(a.end_angle, arcs[k].b), 1e-9) << scale << " " << k;
            EXPECT_EQ(a.radius, arcs[k].c);
            EXPECT_EQ(a.direction, int(arcs[k].d));
            const TextRec& t = std::get<TextRec>(f[3 * k + 2].rec);
            EXPECT_NEAR(t.text_x, texts[k].x, tol + 1e-12 * texts[k].h) << scale << " " << k;
            EXPECT_NEAR(t.text_y, texts[k].y, tol + 1e-12 * texts[k].h) << scale << " " << k;
            EXPECT_NEAR(t.angle, texts[k].angle, 1e-9) << scale << " " << k;
            EXPECT_GE(t.angle, 0.0);
            EXPECT_LT(t.angle, 360.0);
            // Negative zero passes the check for >= 0, so its sign is looked at separately.
            EXPECT_FALSE(std::signbit(t.angle));
            EXPECT_EQ(t.b_pnt, texts[k].b_pnt);
            EXPECT_EQ(t.height, texts[k].h);
        }
        const SheetRec& second = std::get<SheetRec>(c.assemblies[0][1].header);
        EXPECT_EQ(second.type, 4);
        EXPECT_EQ(second.orient, 0);
    }
}

TEST_F(SxfAp202Read, EllipsesAndTheirArcs) {
    Drawing dr;
    const int p = dr.placement(3.0, -4.0, 0.0, 2.0), e = dr.id(), t = dr.id();
    dr.data += "#" + std::to_string(e) + "=ELLIPSE(' ',#" + std::to_string(p) + ",5.,2.);\n";
    // The parameters are -90 and 180 degrees. Unlike those of a circular arc, they are not turned
    // by the placement, whose 90 degrees go into rotation_angle, so the start is expected at -90 +
    // 360 = 270.
    dr.data += "#" + std::to_string(t) + "=TRIMMED_CURVE(' ',#" + std::to_string(e) +
               ",(PARAMETER_VALUE(-1.5707963267948966)),(PARAMETER_VALUE(3.141592653589793)),.F.,.PARAMETER.);\n";
    // The ellipse is put on the sheet in its own right as well as through the trimmed curve, and
    // is expected as two features.
    dr.styled(e, "ANNOTATION_CURVE_OCCURRENCE");
    dr.styled(t, "ANNOTATION_CURVE_OCCURRENCE");
    Contents c;
    ASSERT_EQ(readAllAP202(file("e.p21", dr.file()).c_str(), &c), 0);
    const auto& f = c.assemblies[0][0].features;
    ASSERT_EQ(f.size(), 2u);
    // Drawing writes no layer for its items, and layer 0 is expected. The codes 2, 1 and 3 come
    // with style #8.
    EXPECT_EQ(std::get<EllipseRec>(f[0].rec), (EllipseRec{0, 2, 1, 3, 3.0, -4.0, 5.0, 2.0, 90.0}));
    const EllipseArcRec& a = std::get<EllipseArcRec>(f[1].rec);
    EXPECT_EQ(a.rotation_angle, 90.0);
    EXPECT_EQ(a.direction, 1);
    EXPECT_NEAR(a.start_angle, 270.0, 1e-12);
    EXPECT_NEAR(a.end_angle, 180.0, 1e-12);
}

TEST_F(SxfAp202Read, DimensionWithOneExtensionLineAndOneArrow) {
    // A horizontal dimension line from (0,0) to (10,0); only the second extension line is drawn,
    // only the target end has a mark, pointing away from the origin.
    Drawing dr;
    // (bx, by) is the point the LINE itself stands on, apart from the two trimming points. For an
    // extension line it becomes ho0 of the record, and the trimming points become ho1 and ho2.
    auto trimmed = [&](double x0, double y0, double x1, double y1, double bx, double by) {
        const int a = dr.point(x0, y0), b = dr.point(x1, y1), base = dr.point(bx, by), l = dr.id(), t = dr.id();
        dr.data += "#" + std::to_string(l) + "=LINE(' ',#" + std::to_string(base) + ",#33);\n";
        dr.data += "#" + std::to_string(t) + "=TRIMMED_CURVE(' ',#" + std::to_string(l) + ",(#" + std::to_string(a) +
                   "),(#" + std::to_string(b) + "),.T.,.CARTESIAN.);\n";
        return t;
    };
    // Unlike Drawing::styled, this doesn't add to dr.items. The parts reach the sheet only through
    // the callout, so that they read as one dimension and not as loose lines.
    auto item = [&](int geometry, const std::string& parts) {
        const int n = dr.id();
        dr.data += "#" + std::to_string(n) + "=(" + parts + "STYLED_ITEM((#8),#" + std::to_string(geometry) + "));\n";
        return n;
    };
    const int dimLine = item(trimmed(0, 0, 10, 0, 0, 0), "ANNOTATION_CURVE_OCCURRENCE()DIMENSION_CURVE()");
    // The name $$SXF_prj_2 marks this as the second extension line, though it is the only one
    // drawn, and so it is expected in ext2.
    const int ext = item(trimmed(10, -1, 10, 2, 10, -3),
                         "ANNOTATION_CURVE_OCCURRENCE()PROJECTION_CURVE()REPRESENTATION_ITEM('$$SXF_prj_2')");
    const int target = dr.placement(10, 0, 1, 0), st = dr.id(), kind = dr.id(), sym = dr.id(), mark = dr.id();
    dr.data += "#" + std::to_string(st) + "=SYMBOL_TARGET(' ',#" + std::to_string(target) + ",0.5,0.5);\n";
    dr.data += "#" + std::to_string(kind) + "=PRE_DEFINED_TERMINATOR_SYMBOL('open arrow');\n";
    dr.data += "#" + std::to_string(sym) + "=DEFINED_SYMBOL(' ',#" + std::to_string(kind) + ",#" + std::to_string(st) +
               ");\n";
    // .TARGET. puts the mark at the second end, arr2, and TERMINATOR_SYMBOL names the dimension
    // line it belongs to. The parts of such a combined instance stand in alphabetical order, so
    // TERMINATOR_SYMBOL comes after STYLED_ITEM.
    dr.data += "#" + std::to_string(mark) + "=(ANNOTATION_SYMBOL_OCCURRENCE()DIMENSION_CURVE_TERMINATOR(.TARGET.)" +
               "STYLED_ITEM((#8),#" + std::to_string(sym) + ")TERMINATOR_SYMBOL(#" + std::to_string(dimLine) + "));\n";
    const int callout = dr.id();
    dr.data += "#" + std::to_string(callout) + "=(DIMENSION_CURVE_DIRECTED_CALLOUT()DRAUGHTING_CALLOUT((#" +
               std::to_string(dimLine) + ",#" + std::to_string(ext) + ",#" + std::to_string(mark) +
               "))LINEAR_DIMENSION());\n";
    dr.items.push_back(callout);
    Contents c;
    ASSERT_EQ(readAllAP202(file("dim.p21", dr.file()).c_str(), &c), 0);
    const auto& f = c.assemblies[0][0].features;
    ASSERT_EQ(f.size(), 1u);
    const LinearDimRec& d = std::get<LinearDimRec>(f[0].rec);
    EXPECT_EQ(d.sun_x2, 10.0);
    // The missing first line stands at fixed steps across the dimension line.
    EXPECT_EQ(d.ext1, (ExtLine{0, 0.0, -3.0, 0.0, -2.0, 0.0, 1.0}));
    EXPECT_EQ(d.ext2, (ExtLine{1, 10.0, -3.0, 10.0, -1.0, 10.0, 2.0}));
    EXPECT_EQ(d.arr1.code1, 0);
    // The values are code1, code2, x, y and r: the position is that of the symbol's placement, and
    // 0.5 is its scale.
    EXPECT_EQ(d.arr2, (Arrow{9, 1, 10.0, 0.0, 0.5}));
    // The callout holds no text, so the text's flag is 0 and its font -1.
    EXPECT_EQ(d.text.flg, 0);
    EXPECT_EQ(d.text.font, -1);
}

TEST_F(SxfAp202Read, DegenerateDirectionsFail) {
    // A placement whose direction has no length has no angle: the instance is refused.
    std::string data = smallAp202Data();
    const std::string from = "#51=DIRECTION(' ',(0.,1.));";
    data.replace(data.find(from), from.size(), "#51=DIRECTION(' ',(0.,0.));");
    // The bad direction already fails the open, before any feature is asked for.
    EXPECT_LT(SXFopen_AP202(file("d.p21", ap202File(data)).c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    const Failure f = popMsgAP202();
    EXPECT_EQ(f.code, ErrInstance);
    // The message names the DIRECTION instance itself.
    EXPECT_EQ(f.text1, "#51");
}

// ---- the sample pair ----

QString corpusFile(const char* name) {
    const QString dir = tvtest::corpusDir();
    const QString file = dir + "/sxf/" + name;
    // Gives an empty string both when no corpus directory is set and when the file is absent, so
    // callers need one test. Without the check on dir, a path from the file system root would be
    // tried.
    return !dir.isEmpty() && QFile::exists(file) ? file : QString();
}

// A feature as its numbers (codes included) and its texts, in record order.
struct Flat {
    // Codes kept as doubles stay exact, and since two different codes are at least 1 apart, the
    // tolerance in near() can't confuse them.
    std::vector<double> numbers;
    std::string texts;
};

// A visitor for the record variant that gathers the fields in f. Both sides of a comparison go
// through it, so the order of fields matters only in being the same for both.
struct Flattener {
    Flat f;
    void n(double v) { f.numbers.push_back(v); }
    void s(const char* t) {
        f.texts += t;
        // The line end keeps neighbouring texts apart: "ab", "c" and "a", "bc" give different
        // strings.
        f.texts += '\n';
    }
    template <class R> void attrs(const R& r) {
        for (int v : {r.layer, r.color, r.type, r.line_width})
            n(v);
    }
    void pts(const std::vector<double>& x, const std::vector<double>& y) {
        for (size_t k = 0; k < x.size(); ++k) {
            n(x[k]);
            n(y[k]);
        }
    }
    void text(const DimText& t) {
        // The integers are cast because a braced list in a range for needs a single element type.
        for (double v : {double(t.flg), double(t.font), t.text_x, t.text_y, t.height, t.width, t.spc, t.angle, t.slant,
                         double(t.b_pnt), double(t.direct)})
            n(v);
        s(t.str);
    }
    void arrow(const Arrow& a) {
        for (double v : {double(a.code1), double(a.code2), a.x, a.y, a.r})
            n(v);
    }
    void ext(const ExtLine& e) {
        for (double v : {double(e.flg), e.ho0_x, e.ho0_y, e.ho1_x, e.ho1_y, e.ho2_x, e.ho2_y})
            n(v);
    }
    void operator()(const LineRec& r) {
        attrs(r);
        for (double v : {r.start_x, r.start_y, r.end_x, r.end_y})
            n(v);
    }
    void operator()(const PolylineRec& r) {
        attrs(r);
        n(r.number);
        pts(r.x, r.y);
    }
    void operator()(const CircleRec& r) {
        attrs(r);
        for (double v : {r.center_x, r.center_y, r.radius})
            n(v);
    }
    void operator()(const ArcRec& r) {
        attrs(r);
        for (double v : {r.center_x, r.center_y, r.radius, double(r.direction), r.start_angle, r.end_angle})
            n(v);
    }
    void operator()(const TextRec& r) {
        for (double v : {double(r.layer), double(r.color), double(r.font), r.text_x, r.text_y, r.height, r.width,
                         r.spc, r.angle, r.slant, double(r.b_pnt), double(r.direct)})
            n(v);
        s(r.str);
    }
    void operator()(const LinearDimRec& r) {
        attrs(r);
        for (double v : {r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2})
            n(v);
        ext(r.ext1);
        ext(r.ext2);
        arrow(r.arr1);
        arrow(r.arr2);
        text(r.text);
    }
    void operator()(const LabelRec& r) {
        attrs(r);
        n(r.vertex_number);
        pts(r.vertex_x, r.vertex_y);
        n(r.arr_code);
        n(r.arr_r);
        text(r.text);
    }
    void operator()(const ExHatchRec& r) {
        for (int v : {r.layer, r.out_id, r.number})
            n(v);
        s(r.name);
    }
    void operator()(const FillHatchRec& r) {
        n(r.layer);
        n(r.hatch_number);
        // hatch_number rules the loop, so each of the hatch arrays must hold at least that many
        // entries.
        for (int k = 0; k < r.hatch_number; ++k)
            for (double v : {double(r.hatch_color[k]), double(r.hatch_type[k]), double(r.hatch_line_width[k]),
                             r.hatch_start_x[k], r.hatch_start_y[k], r.hatch_spacing[k], r.hatch_angle[k]})
                n(v);
        n(r.out_id);
        n(r.number);
    }
    void operator()(const SfigLocateRec& r) {
        for (double v : {double(r.layer), r.x, r.y, r.rotation_angle, r.ratio_x, r.ratio_y})
            n(v);
        s(r.name);
    }
    // Taken only by records without an overload of their own, and it keeps none of their values. A
    // kind that is to be compared needs an overload above.
    template <class R> void operator()(const R&) { s("unexpected kind"); }
};

Flat flat(const Feature& f) {
    Flattener v;
    // The feature's name goes first, so features of different names never compare equal.
    v.s(f.name.c_str());
    // The visitor is passed as an lvalue and filled in place, so its f can be returned afterwards.
    std::visit(v, f.rec);
    return v.f;
}

bool near(const Flat& a, const Flat& b) {
    if (a.texts != b.texts || a.numbers.size() != b.numbers.size()) return false;
    // The condition is written as a negated <= so that a NaN on either side counts as a
    // difference.
    for (size_t k = 0; k < a.numbers.size(); ++k)
        if (!(std::abs(a.numbers[k] - b.numbers[k]) <= 1e-5)) return false;
    return true;
}

// The features of two assemblies, order aside: each of one matched by one of the other.
// Returns the texts of those of a that found no match (at most a few).
std::vector<std::string> unmatched(const Assembly& a, const Assembly& b) {
    std::vector<Flat> fb;
    for (const Feature& f : b.features)
        fb.push_back(flat(f));
    // Each feature of b can serve as a match once, so two equal features in a need two in b.
    std::vector<bool> used(fb.size(), false);
    std::vector<std::string> missing;
    for (const Feature& f : a.features) {
        const Flat fa = flat(f);
        bool found = false;
        for (size_t k = 0; k < fb.size() && !found; ++k)
            if (!used[k] && near(fa, fb[k])) used[k] = found = true;
        if (!found && missing.size() < 5) {
            auto show = [](const Flat& x) {
                std::string t = x.texts;
                for (double v : x.numbers)
                    t += " " + std::to_string(v);
                return t;
            };
            std::string t = show(fa);
            // The nearest candidate: the same kind and texts, the most numbers alike.
            size_t best = fb.size(), bestAlike = 0;
            for (size_t k = 0; k < fb.size(); ++k) {
                if (used[k] || fb[k].texts != fa.texts || fb[k].numbers.size() != fa.numbers.size()) continue;
                size_t alike = 0;
                for (size_t i = 0; i < fa.numbers.size(); ++i)
                    alike += std::abs(fa.numbers[i] - fb[k].numbers[i]) <= 1e-5;
                // A strict compare keeps the first of equals, and a candidate with no number alike
                // is never taken: best then stays at fb.size() and no nearest line is printed.
                if (alike > bestAlike) best = k, bestAlike = alike;
            }
            if (best < fb.size()) t += "\n  nearest:" + show(fb[best]);
            missing.push_back(t);
        }
    }
    return missing;
}

TEST(SxfAp202Corpus, SamplePairReadsTheSame) {
    const QString p21 = corpusFile("D0LS004Z_sxf30_ap202.p21");
    const QString sfc = corpusFile("D0LS004Z_sxf30_feature.sfc");
    if (p21.isEmpty() || sfc.isEmpty()) GTEST_SKIP() << "sample corpus absent";
    Contents a, b;
    // a comes from the feature file and b from the AP202 file, each through its own reader.
    ASSERT_EQ(readAll(sfc.toStdString().c_str(), &a), 0);
    ASSERT_EQ(readAllAP202(p21.toStdString().c_str(), &b), 0);
    EXPECT_TRUE(a.tables == b.tables);
    // Agreement alone would also hold if both readers erred alike; a known font name ties the
    // tables to real content. The figure name at the end of the test does the same for the
    // figures.
    EXPECT_EQ(std::string(std::get<FontRec>(b.tables[6][0].second).name), sjis(u"ＭＳ ゴシック"));
    // The three kinds of assembly are sheets, figures and composite curves, in this order.
    for (size_t type = 0; type < 3; ++type) {
        ASSERT_EQ(a.assemblies[type].size(), b.assemblies[type].size()) << "type " << type + 1;
        for (size_t k = 0; k < a.assemblies[type].size(); ++k) {
            const Assembly& x = a.assemblies[type][k];
            const Assembly& y = b.assemblies[type][k];
            EXPECT_EQ(x.code, y.code);
            if (type == 0) {
                // The sheet's own name is not in the AP202 file: its paper is.
                SheetRec sx = std::get<SheetRec>(x.header), sy = std::get<SheetRec>(y.header);
                EXPECT_EQ(std::string(sx.name), sjis(u"図面-1"));
                // The headers were copied so that both names can be blanked over their whole
                // length; the == below then compares all the remaining fields at once.
                std::memset(sx.name, 0, sizeof sx.name);
                std::memset(sy.name, 0, sizeof sy.name);
                EXPECT_EQ(sx, sy);
            } else {
                EXPECT_TRUE(x.header == y.header) << "type " << type + 1 << " #" << k;
            }
            // unmatched() looks from x to y only. With equal counts and each match used once, an
            // empty result means that y has nothing left over either.
            EXPECT_EQ(x.features.size(), y.features.size()) << "type " << type + 1 << " #" << k;
            for (const std::string& m : unmatched(x, y))
                ADD_FAILURE() << "type " << type + 1 << " #" << k << " unmatched: " << m;
        }
    }
    EXPECT_EQ(std::string(std::get<FigureRec>(b.assemblies[1][2].header).name), sjis(u"部分図-2"));
}

} // namespace
