// The AP202 library writing: every kind it writes read back through it at several scales, the
// refusals of the writing calls, the outside sample read, written and read again.

#include "outside/sxf/feature_form.h"
#include "tests/outside/sxf_ap202_util.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unistd.h>

namespace {

using namespace sxftest;

// Starts a record with every byte 0, so the makers below set only the fields that differ from 0.
template <class T> T blank() {
    T r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// ---- records compared within a tolerance ----

// The arguments of a record as the feature-comment form writes them, every code taken as defined.
std::vector<std::string> argsOf(const std::string& name, const void* rec, bool table) {
    // The form writer checks a record's codes against the defined ones. These ranges are wider
    // than any code used here, so a comparison doesn't depend on which tables the drawing has.
    form::DefinedCodes all;
    all.layers = 256;
    all.fonts = 1024;
    all.colours.assign(300, true);
    all.lineTypes.assign(40, true);
    all.widths.assign(40, true);
    all.inCurve = true;
    const form::KindInfo* k = table ? nullptr : form::byHandedName(name);
    std::string text;
    EXPECT_EQ(form::writeInstance(k ? k->kind : form::Kind::Count, rec, all, text), 0) << name;
    std::vector<std::string> out;
    std::string cur;
    // Skips the name in front of the arguments. Without a parenthesis find gives npos, npos + 1
    // wraps to 0, and the whole text is split.
    for (char c : text.substr(std::min(text.size(), text.find('(') + 1))) {
        if (c == ',' || c == '(' || c == ')' || c == '\'') {
            // Empty pieces are dropped, so x('1','','2.5') gives 1 and 2.5. A string holding a
            // comma or a quote falls into several pieces, but it does so alike on both sides of a
            // comparison.
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // Whatever follows the last separator is left in cur and is not an argument.
    return out;
}

// Numbers within a tolerance relative to the record's largest number; the rest byte-equal.
::testing::AssertionResult nearFeature(const Feature& a, const Feature& b) {
    // Compares two features through their written arguments rather than field by field, so one
    // routine serves every record type. The name has to match first, because it chooses the form
    // in argsOf.
    if (a.name != b.name) return ::testing::AssertionFailure() << a.name << " vs " << b.name;
    const auto x = std::visit([&](const auto& r) { return argsOf(a.name, &r, false); }, a.rec);
    const auto y = std::visit([&](const auto& r) { return argsOf(b.name, &r, false); }, b.rec);
    // Since empty arguments are dropped, a text that is empty on one side only shows up here as a
    // different count.
    if (x.size() != y.size()) return ::testing::AssertionFailure() << a.name << ": argument counts differ";
    // Starting at 1 keeps the tolerance from falling below 1e-9 for records of tiny numbers.
    double scale = 1;
    std::vector<double> xs(x.size()), ys(y.size());
    std::vector<bool> numeric(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        char* e1 = nullptr;
        char* e2 = nullptr;
        xs[k] = std::strtod(x[k].c_str(), &e1);
        ys[k] = std::strtod(y[k].c_str(), &e2);
        // A piece is a number only if strtod consumes it to the end on both sides. The emptiness
        // tests are needed because strtod also stops at the terminator of an empty string.
        numeric[k] = !x[k].empty() && !y[k].empty() && *e1 == 0 && *e2 == 0;
        if (numeric[k]) scale = std::max({scale, std::fabs(xs[k]), std::fabs(ys[k])});
    }
    for (size_t k = 0; k < x.size(); ++k) {
        // With coordinates near 1e7 the tolerance is about 0.01: wide enough for rounding in the
        // file, yet a code that is off by 1 still fails.
        const bool same = numeric[k] ? std::fabs(xs[k] - ys[k]) <= 1e-9 * scale : x[k] == y[k];
        if (!same)
            return ::testing::AssertionFailure() << a.name << " argument " << k << ": " << x[k] << " vs " << y[k];
    }
    return ::testing::AssertionSuccess();
}

// Tables, codes and headers must be equal exactly; only features get the tolerance. The ASSERT
// lines guard the indexing that follows them, and they leave this function only, so the calling
// test runs on.
void expectSame(const Contents& read, const Contents& written) {
    for (size_t t = 0; t < 7; ++t)
        EXPECT_EQ(read.tables[t], written.tables[t]) << "table " << t + 1;
    for (size_t a = 0; a < 3; ++a) {
        // Order counts as well: the k-th assembly read is held against the k-th written.
        ASSERT_EQ(read.assemblies[a].size(), written.assemblies[a].size()) << "type " << a + 1;
        for (size_t k = 0; k < read.assemblies[a].size(); ++k) {
            const Assembly& r = read.assemblies[a][k];
            const Assembly& w = written.assemblies[a][k];
            EXPECT_EQ(r.code, w.code);
            EXPECT_EQ(r.header, w.header) << "type " << a + 1 << " #" << k;
            ASSERT_EQ(r.features.size(), w.features.size()) << "type " << a + 1 << " #" << k;
            for (size_t f = 0; f < r.features.size(); ++f)
                EXPECT_TRUE(nearFeature(r.features[f], w.features[f])) << "type " << a + 1 << " #" << k;
        }
    }
}

// ---- a drawing of every kind the AP202 form carries ----

class Gen {
public:
    // Random but repeatable numbers. The fixed seed gives the same drawing on each run, and each
    // draw moves the generator on, so an added or removed draw changes all the values after it.
    // Records filled in braces draw in the order written, because C++ evaluates a braced list from
    // left to right.
    explicit Gen(double scale, unsigned seed = 7) : m_scale(scale), m_rng(seed) {}
    // A coordinate on either side of 0: at scale 1e3, from -1000 up to 1000.
    double d() { return std::uniform_real_distribution<double>(-1, 1)(m_rng) * m_scale; }
    // A size that is never 0: at scale 1e3, from 50 up to 1000.
    double pos() { return std::uniform_real_distribution<double>(0.05, 1)(m_rng) * m_scale; }
    // Angles away from 0 and 360, where a turn read back may land on the other side.
    double angle() { return std::uniform_real_distribution<double>(1, 359)(m_rng); }
    // The coordinates of n vertices along one axis; a record needs two such lists of equal length.
    std::vector<double> list(int n) {
        std::vector<double> v;
        for (int k = 0; k < n; ++k)
            v.push_back(d());
        return v;
    }
    double scale() const { return m_scale; }

private:
    // Stretches coordinates and sizes, but not angles.
    double m_scale;
    std::mt19937 m_rng;
};

// A text block as the form carries it: a drawn one, or the empty one of a dimension without text.
DimText dimText(Gen& g, const std::string& s, int b) {
    auto t = blank<DimText>();
    // Returns before anything is drawn from g, so a block without text leaves the following values
    // unchanged. Its flg stays 0, and b is ignored in favour of base point 1.
    if (s.empty()) {
        t.font = -1;
        t.b_pnt = 1;
        t.direct = 1;
        return t;
    }
    t.flg = 1;
    t.font = 1;
    setText(t.str, sizeof t.str, s);
    t.text_x = g.d();
    t.text_y = g.d();
    t.height = g.pos();
    t.width = g.pos();
    t.spc = g.pos() / 10;
    t.angle = g.angle();
    t.slant = 15;
    t.b_pnt = b;
    // Odd base points get direction 1 and even ones 2, so both come up without a second loop.
    t.direct = b % 2 ? 1 : 2;
    return t;
}

// Builds one drawing with its tables, two composite curves, four figures and a sheet. Codes tie
// the parts together: features cite table entries, fills cite the curves 1 and 2. writeAllAP202
// expects the library to give back exactly these codes, so entries must stay in this order.
Contents everyWrittenKind(double scale) {
    Gen g(scale);
    Contents c;
    everyTable(c, [&](int) { return g.pos(); });
    auto font = blank<FontRec>();
    // The quote and the backslash both have a meaning inside a string of the file, so they have to
    // survive being escaped and read back. The figure's text uses this font by its code 2.
    setText(font.name, sizeof font.name, "it's \\ a font");
    c.tables[6].emplace_back(2, font);

    // Composite curves: their pieces carry geometry only.
    Assembly curve{1, CurveRec{17, 8, 10, 1}, {}};
    // The four leading zeros are the layer, colour, line type and width. The pieces are compared
    // as written, so they must come back as 0.
    curve.features.push_back({"POLYLINE", PolylineRec{0, 0, 0, 0, 5, g.list(5), g.list(5)}});
    curve.features.push_back({"ARC", ArcRec{0, 0, 0, 0, g.d(), g.d(), g.pos(), 1, g.angle(), g.angle()}});
    curve.features.push_back({"LINE", LineRec{0, 0, 0, 0, g.d(), g.d(), g.d(), g.d()}});
    curve.features.push_back({"ELLIPSE_ARC", EllipseArcRec{0, 0, 0, 0, g.d(), g.d(), g.pos(), g.pos(), 0,
                                                           g.angle(), g.angle(), g.angle()}});
    curve.features.push_back({"SPLINE", SplineRec{0, 0, 0, 0, 1, 7, g.list(7), g.list(7)}});
    c.assemblies[2].push_back(curve);
    // Curve 2, a single circle, serves as the outline of the fills with out_id 2 and as the inner
    // boundary of those with in_id 2.
    c.assemblies[2].push_back(
        Assembly{2, CurveRec{2, 1, 1, 0}, {{"CIRCLE", CircleRec{0, 0, 0, 0, g.d(), g.d(), g.pos()}}}});

    // Figures of the four kinds; the first holds a text and a fill.
    for (int flag = 1; flag <= 4; ++flag) {
        auto fig = blank<FigureRec>();
        // The names of figures 1 and 3 are repeated by the SFIG_LOCATE features on the sheet and
        // have to match them.
        setText(fig.name, sizeof fig.name, flag == 1 ? sjis(u"部分図-2") : "fig" + std::to_string(flag));
        fig.flag = flag;
        // The figures are pushed in the order of flag, so flag serves as the assembly's code too.
        Assembly a{flag, fig, {{"LINE", LineRec{1, 2, 8, 10, g.d(), g.d(), g.d(), g.d()}}}};
        if (flag == 1) {
            auto t = blank<TextRec>();
            t.layer = 2;
            t.color = 17;
            t.font = 2;
            // A hard string on purpose: in Shift_JIS the second byte of both Japanese characters
            // is 0x5C, the backslash, so a bytewise search would cut them in half. A real
            // backslash, a quote and a comment end follow.
            setText(t.str, sizeof t.str, sjis(u"ソ表\\'x*/y'"));
            t.text_x = g.d();
            t.text_y = g.d();
            t.height = g.pos();
            t.width = g.pos();
            t.angle = g.angle();
            t.b_pnt = 5;
            t.direct = 1;
            a.features.push_back({"TEXT", t});
            // Fills the inside of curve 2 with colour 17; it has no inner boundaries, hence the 0
            // and the empty list.
            a.features.push_back({"FILL_AREA_STYLE_COLOUR", FillColourRec{2, 17, 2, 0, {}}});
        }
        c.assemblies[1].push_back(a);
    }

    auto sheet = blank<SheetRec>();
    setText(sheet.name, sizeof sheet.name, sjis(u"図面-1"));
    // Type 9 comes with an x and y of its own, here 1300 by 700, which are not stretched by scale.
    sheet.type = 9;
    sheet.orient = 0;
    sheet.x = 1300;
    sheet.y = 700;
    Assembly s{1, sheet, {}};
    // Only marker 7 is given an angle. The others carry 0, and 0 is what has to be read back.
    for (int code : {2, 5, 7})
        s.features.push_back(
            {"POINT_MARKER", PointMarkerRec{1, code == 5 ? 17 : 2, g.d(), g.d(), code, code == 7 ? g.angle() : 0, 1}});
    // The open spline has 4 points and the closed one 4 + 3 = 7.
    for (int closed : {0, 1})
        s.features.push_back({"SPLINE", SplineRec{1, 2, 1, 1, closed, 4 + 3 * closed, g.list(4 + 3 * closed),
                                                  g.list(4 + 3 * closed)}});
    s.features.push_back({"LINE", LineRec{2, 8, 1, 1, g.d(), g.d(), g.d(), g.d()}});
    s.features.push_back({"POLYLINE", PolylineRec{1, 2, 17, 11, 3, g.list(3), g.list(3)}});
    s.features.push_back({"CIRCLE", CircleRec{1, 17, 8, 10, g.d(), g.d(), g.pos()}});
    // The same kind of arc in both turning directions, each with its own random centre, radius and
    // angles.
    for (int dir : {0, 1})
        s.features.push_back({"ARC", ArcRec{1, 2, 1, 1, g.d(), g.d(), g.pos(), dir, g.angle(), g.angle()}});
    s.features.push_back({"ELLIPSE", EllipseRec{1, 2, 1, 1, g.d(), g.d(), g.pos(), g.pos(), g.angle()}});
    s.features.push_back(
        {"ELLIPSE_ARC", EllipseArcRec{1, 2, 1, 1, g.d(), g.d(), g.pos(), g.pos(), 1, g.angle(), g.angle(), g.angle()}});
    // Texts at each of the nine base points, both directions.
    for (int b = 1; b <= 9; ++b) {
        auto t = blank<TextRec>();
        t.layer = 1;
        t.color = 2;
        t.font = 1;
        setText(t.str, sizeof t.str, sjis(u"文字") + std::to_string(b));
        t.text_x = g.d();
        t.text_y = g.d();
        t.height = g.pos();
        t.width = g.pos();
        t.spc = g.pos() / 10;
        // Base point 1 keeps a text without rotation and base point 2 one with a negative slant,
        // so both cases are met among the turned, upright rest.
        t.angle = b == 1 ? 0 : g.angle();
        t.slant = b == 2 ? -15 : 0;
        t.b_pnt = b;
        t.direct = b % 2 ? 1 : 2;
        s.features.push_back({"TEXT", t});
    }
    // Linear dimensions: drawn extension lines, arrows pointing out and in, with and without text.
    auto ext = [&] {
        return ExtLine{1, g.d(), g.d(), g.d(), g.d(), g.d(), g.d()};
    };
    for (int k = 0; k < 3; ++k) {
        // The ends are drawn ahead of the record because the arrows have to sit on exactly the
        // same points.
        const double x1 = g.d(), y1 = g.d(), x2 = g.d(), y2 = g.d();
        LinearDimRec d{1, 8, 1, 10, x1, y1, x2, y2, ext(), ext(),
                       Arrow{9, 1, x1, y1, g.pos() / 10}, Arrow{k == 2 ? 0 : 10, k == 2 ? 0 : 2, 0, 0, 0},
                       dimText(g, k == 1 ? "" : "800", 7 + k % 3)};
        // The third dimension, k = 2, has no second arrow, and its fields all stay 0. Only an
        // arrow that exists is moved to the second end and given a size.
        if (d.arr2.code1) {
            d.arr2.x = x2;
            d.arr2.y = y2;
            d.arr2.r = g.pos() / 10;
        }
        s.features.push_back({"LINEAR_DIMENSION", d});
    }
    // Unlike the arrows of the linear dimensions, these lie anywhere, so their positions have to
    // be carried in the file by themselves.
    auto arrow = [&](int code, int side) {
        return Arrow{code, side, g.d(), g.d(), g.pos() / 10};
    };
    s.features.push_back({"ANGULAR_DIMENSION",
                          AngularDimRec{1, 2, 1, 1, g.d(), g.d(), g.pos(), g.angle(), g.angle(), ext(), ext(),
                                        arrow(9, 1), arrow(4, 2), dimText(g, sjis(u"45°"), 8)}});
    // The sparse counterpart of the one above: the second extension line and the second arrow are
    // all zeros, and there is no text.
    s.features.push_back({"ANGULAR_DIMENSION",
                          AngularDimRec{1, 2, 1, 1, g.d(), g.d(), g.pos(), g.angle(), g.angle(),
                                        ExtLine{1, g.d(), g.d(), g.d(), g.d(), g.d(), g.d()}, ExtLine{},
                                        arrow(7, 2), Arrow{}, dimText(g, "", 1)}});
    // Side 1 goes with base point 3 and side 2 with base point 6.
    for (int side : {1, 2})
        s.features.push_back({"RADIUS_DIMENSION", RadiusDimRec{2, 17, 8, 11, g.d(), g.d(), g.d(), g.d(),
                                                               arrow(9, side), dimText(g, "R10", 3 * side)}});
    s.features.push_back({"DIAMETER_DIMENSION",
                          DiameterDimRec{1, 2, 1, 1, g.d(), g.d(), g.d(), g.d(), arrow(10, 2), arrow(9, 1),
                                         dimText(g, sjis(u"φ20"), 2)}});
    s.features.push_back({"BALLOON", BalloonRec{1, 2, 1, 1, 2, g.list(2), g.list(2), g.d(), g.d(), g.pos(), 7,
                                                g.pos() / 10, dimText(g, "1", 5)}});
    // Three vertices, but neither an arrow nor a text; the arrow's code and size are both 0.
    s.features.push_back(
        {"BALLOON", BalloonRec{2, 8, 1, 1, 3, g.list(3), g.list(3), g.d(), g.d(), g.pos(), 0, 0, dimText(g, "", 1)}});
    s.features.push_back(
        {"LABEL", LabelRec{1, 2, 1, 1, 3, g.list(3), g.list(3), 7, g.pos() / 10, dimText(g, "D13", 1)}});
    s.features.push_back({"LABEL", LabelRec{1, 2, 1, 1, 2, g.list(2), g.list(2), 0, 0, dimText(g, "", 1)}});
    auto exh = blank<ExHatchRec>();
    exh.layer = 1;
    setText(exh.name, sizeof exh.name, "Area_control");
    // Outline and hole are given by assembly code: curve 1 with curve 2 cut out. number has to
    // agree with the length of in_id.
    exh.out_id = 1;
    exh.number = 1;
    exh.in_id = {2};
    s.features.push_back({"EXTERNALLY_DEFINED_HATCH", exh});
    auto hatch = blank<FillHatchRec>();
    hatch.layer = 2;
    hatch.hatch_number = 4;
    // Four line patterns in one hatch, hatch_number being their count. Even and odd ones differ in
    // colour, type and width, so patterns read back in the wrong order are noticed.
    for (int k = 0; k < 4; ++k) {
        hatch.hatch_color[k] = k % 2 ? 2 : 18;
        hatch.hatch_type[k] = k % 2 ? 1 : 17;
        hatch.hatch_line_width[k] = k % 2 ? 1 : 11;
        hatch.hatch_start_x[k] = g.d();
        hatch.hatch_start_y[k] = g.d();
        hatch.hatch_spacing[k] = g.pos();
        hatch.hatch_angle[k] = g.angle();
    }
    hatch.out_id = 2;
    s.features.push_back({"FILL_AREA_STYLE_HATCHING", hatch});
    auto tiles = blank<FillTilesRec>();
    tiles.layer = 1;
    setText(tiles.name, sizeof tiles.name, sjis(u"タイル"));
    tiles.color = 17;
    tiles.out_id = 1;
    tiles.number = 1;
    tiles.in_id = {2};
    s.features.push_back({"FILL_AREA_STYLE_TILES", tiles});
    // Flag 0 goes with layer 2, colour 2 and no turn, flag 1 with layer 1, colour 18 and a random
    // angle.
    for (int flag : {0, 1}) {
        auto sym = blank<ExSymbolRec>();
        sym.layer = 2 - flag;
        sym.color_flag = flag;
        sym.color = flag ? 18 : 2;
        setText(sym.name, sizeof sym.name, "sxf_hatch_style_7_symbol");
        sym.start_x = g.d();
        sym.start_y = g.d();
        sym.rotate_angle = flag ? g.angle() : 0;
        sym.scale = g.pos();
        s.features.push_back({"EXTERNALLY_DEFINED_SYMBOL", sym});
    }
    // Places figure 1 on layer 0 without a turn and figure 3 on layer 1 with one. The ratios
    // differ in x and y, so swapping them would show.
    for (int l : {0, 1}) {
        auto loc = blank<SfigLocateRec>();
        loc.layer = l;
        setText(loc.name, sizeof loc.name, l ? "fig3" : sjis(u"部分図-2"));
        loc.x = g.d();
        loc.y = g.d();
        loc.rotation_angle = l ? g.angle() : 0;
        loc.ratio_x = 0.1;
        loc.ratio_y = 0.05;
        s.features.push_back({"SFIG_LOCATE", loc});
    }
    // A drawing has one sheet; the library refuses a second with ErrOneSheet.
    c.assemblies[0].push_back(s);
    return c;
}

// Gives each test a directory of its own and a library with no file open and no message waiting,
// since both would otherwise carry over from test to test.
class SxfAp202Write : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        popMsgAP202();
    }
    void TearDown() override {
        SXFclose_AP202(); // a test that failed half-way leaves nothing open
        // With nothing open the close itself fails and leaves ErrNotOpen, which must not reach the
        // next test.
        popMsgAP202();
    }
    std::string path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)).toStdString(); }
    // Empty when the file can't be opened, so the comparison in the test fails instead.
    static QByteArray bytes(const std::string& file) {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Removed with all its files when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(SxfAp202Write, EveryKindReadsBackAtEveryScale) {
    // From far below the unit to ten million. Each round writes over the files of the round
    // before, and the trace tells which scale failed.
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        const Contents written = everyWrittenKind(scale);
        const std::string file = path("all.p21");
        ASSERT_EQ(writeAllAP202(file.c_str(), written), 0);
        Contents read;
        ASSERT_EQ(readAllAP202(file.c_str(), &read), 0);
        expectSame(read, written);
        // Plain ASCII, in the AP202 form.
        const QByteArray text = bytes(file);
        // The opening is the same as in the hand-made files of ap202File, so both take the same
        // way into the reader.
        EXPECT_TRUE(text.startsWith("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 AP202_mode'),"));
        EXPECT_TRUE(text.endsWith("ENDSEC;\r\nEND-ISO-10303-21;\r\n"));
        // Japanese names and texts are part of the drawing, so this holds only if the writer has
        // encoded them all.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n';
        }));
        // Written again from what was read, the file reads the same once more.
        const std::string again = path("again.p21");
        // Writes what was read, not the original, to show that the values and codes coming out of
        // the reader are accepted by the writer unchanged.
        ASSERT_EQ(writeAllAP202(again.c_str(), read), 0);
        Contents reread;
        ASSERT_EQ(readAllAP202(again.c_str(), &reread), 0);
        expectSame(reread, read);
    }
}

TEST_F(SxfAp202Write, DegenerateGeometryStillReadsBack) {
    // Zero-length lines and dimensions, arrows on the other end, zero radii and sizes.
    Contents c = everyWrittenKind(1.0);
    // Only there because dimText asks for it; with empty texts nothing is drawn from it.
    Gen g(1.0);
    // Replaces the sheet's features alone. The tables, curves and figures stay, so the codes used
    // below are defined.
    Assembly& s = c.assemblies[0][0];
    s.features = {{"LINE", LineRec{1, 2, 1, 1, 5, 5, 5, 5}},
                  {"CIRCLE", CircleRec{1, 2, 1, 1, 0, 0, 0}},
                  {"POLYLINE", PolylineRec{1, 2, 1, 1, 2, {1, 1}, {2, 2}}},
                  {"LINEAR_DIMENSION",
                   LinearDimRec{1, 2, 1, 1, 3, 3, 3, 3, ExtLine{1, 3, 3, 3, 3, 3, 3}, ExtLine{1, 3, 3, 3, 3, 3, 3},
                                Arrow{9, 1, 3, 3, 0}, Arrow{9, 1, 3, 3, 0}, dimText(g, "", 1)}},
                  {"LABEL", LabelRec{1, 2, 1, 1, 1, {4}, {4}, 9, 0, dimText(g, "", 1)}}};
    const std::string file = path("flat.p21");
    ASSERT_EQ(writeAllAP202(file.c_str(), c), 0);
    Contents read;
    ASSERT_EQ(readAllAP202(file.c_str(), &read), 0);
    expectSame(read, c);
}

TEST_F(SxfAp202Write, RefusalsOfTheWritingCalls) {
    const std::string file = path("calls.p21");
    // The old content is there to be found again after the failed close at the end.
    ASSERT_TRUE(putFile(file, "old"));
    ASSERT_EQ(SXFopen_AP202(file.c_str(), 1, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    int end = 0;
    void* rec = nullptr;
    auto layer = blank<LayerRec>();
    // Reading calls while writing.
    EXPECT_LT(SXFread_table_AP202(1, &layer, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpenMode);
    EXPECT_LT(SXFread_assembly_name_AP202(1, &rec, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpenMode);
    // Tables: names entered once, codes checked.
    setText(layer.name, sizeof layer.name, "L");
    layer.lflag = 1;
    // The first entry gets code 1; the same name again is refused rather than answered with the
    // old code.
    EXPECT_EQ(SXFwrite_table_AP202(1, &layer), 1);
    EXPECT_LT(SXFwrite_table_AP202(1, &layer), 0);
    EXPECT_EQ(popMsgAP202().code, ErrSameName);
    auto colour = blank<PreColourRec>();
    setText(colour.name, sizeof colour.name, "mauve");
    EXPECT_LT(SXFwrite_table_AP202(2, &colour), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNotPreColour);
    setText(colour.name, sizeof colour.name, "red");
    // The code comes from the name, not from the order of writing: red is the first colour entered
    // and still gets 2. In the same way the width 0.25 gets 3.
    EXPECT_EQ(SXFwrite_table_AP202(2, &colour), 2);
    auto lt = blank<PreLineTypeRec>();
    setText(lt.name, sizeof lt.name, "continuous");
    EXPECT_EQ(SXFwrite_table_AP202(4, &lt), 1);
    const WidthRec w{0.25};
    EXPECT_EQ(SXFwrite_table_AP202(6, &w), 3);
    EXPECT_LT(SXFwrite_table_AP202(6, &w), 0);
    EXPECT_EQ(popMsgAP202().code, ErrSameWidth);
    // Features need an assembly and defined codes.
    LineRec line{1, 2, 1, 3, 0, 0, 1, 1};
    // Layer 1, colour 2, line type 1 and width 3 are all defined by now, so the missing assembly
    // is the only reason left for a refusal.
    EXPECT_LT(SXFwrite_next_feature_AP202("LINE", &line), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNoAssembly);
    auto sheet = blank<SheetRec>();
    setText(sheet.name, sizeof sheet.name, "s");
    sheet.type = 3;
    sheet.orient = 1;
    EXPECT_EQ(SXFwrite_assembly_name_AP202(1, &sheet), 1);
    EXPECT_LT(SXFwrite_assembly_name_AP202(1, &sheet), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOneSheet);
    // One field is wrong at a time, and it is put right before the next is tried, so each message
    // can have only one cause.
    line.layer = 2;
    EXPECT_LT(SXFwrite_next_feature_AP202("LINE", &line), 0);
    EXPECT_EQ(popMsgAP202().code, ErrLayerCode);
    line.layer = 1;
    line.color = 5;
    EXPECT_LT(SXFwrite_next_feature_AP202("LINE", &line), 0);
    EXPECT_EQ(popMsgAP202().code, ErrColourCode);
    line.color = 2;
    // After all these refusals a correct line is still taken: a refused call doesn't end the
    // writing.
    EXPECT_EQ(SXFwrite_next_feature_AP202("LINE", &line), 0);
    EXPECT_LT(SXFwrite_next_feature_AP202("CLOTHOID", &line), 0);
    EXPECT_EQ(popMsgAP202().code, ErrFeatureType);
    const PointMarkerRec marker{1, 2, 0, 0, 8, 0, 1}; // no such marker
    EXPECT_LT(SXFwrite_next_feature_AP202("POINT_MARKER", &marker), 0);
    // The whole message is kept, because the first text must name the kind and the second say that
    // it can't be written in this form.
    const Failure m = popMsgAP202();
    EXPECT_EQ(m.code, ErrFeatureType);
    EXPECT_EQ(m.text1, "POINT_MARKER");
    EXPECT_EQ(plat::toUnicode(m.text2.c_str()), QString::fromUtf16(u"AP202形式で書き出せない図形です。"));
    // A fill whose composite curve never comes: the close fails and the old file stands.
    const FillColourRec fill{1, 2, 4, 0, {}};
    // Curve 4 isn't there, but the call succeeds, since the curve could still follow. Only the
    // close can tell.
    EXPECT_EQ(SXFwrite_next_feature_AP202("FILL_AREA_STYLE_COLOUR", &fill), 0);
    EXPECT_LT(SXFclose_AP202(), 0);
    EXPECT_EQ(popMsgAP202().code, ErrInstance);
    EXPECT_EQ(bytes(file), QByteArray("old"));
    // The failed close has ended the session all the same, so another one finds nothing open.
    EXPECT_LT(SXFclose_AP202(), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNotOpen);
}

TEST_F(SxfAp202Write, AFileOverTheMemoryCapIsRefusedBeforeReading) {
    const std::string file = path("huge.p21");
    ASSERT_TRUE(putFile(file, ap202File("")));
    // Stretches a valid file to one byte over the cap: 512 * 1048576 + 1 = 536870913 bytes. The
    // beginning stays well formed, so the size is the only thing to object to.
    ASSERT_EQ(::truncate(file.c_str(), (off_t(512) << 20) + 1), 0); // sparse: nothing is stored
    EXPECT_LT(SXFopen_AP202(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    const Failure f = popMsgAP202();
    EXPECT_EQ(f.code, ErrOpen);
    EXPECT_EQ(f.text1, file);
    EXPECT_EQ(plat::toUnicode(f.text2.c_str()), QString::fromUtf16(u"ファイルが大きすぎます（上限 512 MiB）。"));
}

TEST_F(SxfAp202Write, SampleReadWrittenAndReadAgainIsTheSame) {
    const QString dir = tvtest::corpusDir();
    const QString sample = dir + QStringLiteral("/sxf/D0LS004Z_sxf30_ap202.p21");
    // Skipped, not failed, where the samples are missing, as they are no part of the test itself.
    if (dir.isEmpty() || !QFile::exists(sample)) GTEST_SKIP() << "sample corpus absent";
    Contents first;
    ASSERT_EQ(readAllAP202(sample.toStdString().c_str(), &first), 0);
    const std::string file = path("sample.p21");
    ASSERT_EQ(writeAllAP202(file.c_str(), first), 0);
    Contents second;
    ASSERT_EQ(readAllAP202(file.c_str(), &second), 0);
    // Holds the two readings against each other, not the bytes of the files, which may be laid out
    // differently.
    expectSame(second, first);
}

} // namespace
