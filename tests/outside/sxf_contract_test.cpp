// The calls of the SXF feature library as its callers use them: every table and feature kind
// written and read back field for field, the end flags, the order of assemblies, and each
// refusal with the code SXFPopMsg hands out.

#include "tests/outside/sxf_ap202_util.h"
#include "tests/outside/sxf_test_util.h"

#include "outside/sxf/common_lib_AP202.h"
#include "platform/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace sxftest;

// Distinct reals from 1e-3 to 1e7, most without a short decimal form.
struct ContractGen {
    // One counter serves both d() and i(), so each draw shifts all later values. Adding, removing
    // or reordering a draw in everyKind() changes the numbers in the records after it, though a
    // given build order yields the same contents on each call.
    int n = 0;
    double d() {
        ++n;
        // The exponent n % 11 - 3 runs from -3 to 7. For n = 1 the value is 0.8234567890123457 *
        // 10^-2, about 0.00823.
        const double v = (n * 0.7234567890123457 + 0.1) * std::pow(10.0, n % 11 - 3);
        // Multiples of three come out negative: n = 3 gives about -2.27. The magnitude is never
        // zero, because 0.1 is added to a positive product before scaling.
        return n % 3 ? v : -v;
    }
    // Yields 0 to 6; arrow() adds 1 to get a code from 1 to 7.
    int i() { return ++n % 7; }
    // Draws count values in sequence, so two lists built one after the other, such as the x and y
    // of a polyline, hold different numbers.
    std::vector<double> list(int count) {
        std::vector<double> v;
        for (int k = 0; k < count; ++k)
            v.push_back(d());
        return v;
    }
};

// Texts that stress the quoting: double-byte characters whose second byte is a backslash,
// a backslash, a quote, a comment end and the closing sequence of a string.
const std::string kAwkward = sjis(u"ソ表\\'x*/y'\\\\") + "\\";

// Starts a record with its bytes at zero, so that fields a builder leaves unset have a known value
// when the record read back is compared with it.
template <class T> T zeroed() {
    T r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// Builds the text part of a dimension with font code 1 and seven generated reals. The flag tells
// whether a value text is present: 1 goes with a string, 0 with an empty one.
DimText contractDimText(ContractGen& g, int flag, const std::string& s) {
    auto t = zeroed<DimText>();
    t.flg = flag;
    t.font = 1;
    setText(t.str, sizeof t.str, s);
    // The order of this list decides which generated value lands in which field; as consecutive
    // draws differ, two fields swapped on the way through the file would show up in the
    // comparison.
    for (double* p : {&t.text_x, &t.text_y, &t.height, &t.width, &t.spc, &t.angle, &t.slant})
        *p = g.d();
    t.b_pnt = 7;
    t.direct = 2;
    return t;
}
ExtLine extLine(ContractGen& g) {
    // Only the leading flag is set here; the six coordinates are placeholders that the loop below
    // overwrites.
    ExtLine e{1, 0, 0, 0, 0, 0, 0};
    for (double* p : {&e.ho0_x, &e.ho0_y, &e.ho1_x, &e.ho1_y, &e.ho2_x, &e.ho2_y})
        *p = g.d();
    return e;
}
Arrow arrow(ContractGen& g) {
    // Members in braces are evaluated from left to right, so the integer draw comes before the
    // three reals and the result does not depend on the compiler. The larger braced records below
    // rely on the same rule.
    return Arrow{g.i() + 1, 2, g.d(), g.d(), g.d()};
}

// A file's worth of every table and feature kind, with the codes the library gives.
Contents everyKind() {
    // A fresh generator for each call makes everyKind() repeatable: tests call it again to get the
    // expected counts instead of keeping a copy.
    ContractGen g;
    Contents c;
    // Type 0 gets a signed value moved up by 10; the other types get a magnitude, which is greater
    // than zero.
    everyTable(c, [&](int type) { return type == 0 ? g.d() + 10 : std::fabs(g.d()); });

    // Composite curves: pieces with the header codes, or 0 as many files write them.
    auto polyline = [&](int layer, int colour, int lt, int w, int n) {
        // The count and both lists come from the same n, as the writer demands: a list longer or
        // shorter than the count is refused, as FeatureRefusals shows.
        PolylineRec r{layer, colour, lt, w, n, g.list(n), g.list(n)};
        return Feature{"POLYLINE", r};
    };
    // Assemblies are stored at their type number less one: curves, type 3, in assemblies[2],
    // figures in assemblies[1], the sheet in assemblies[0]. The first member is the code expected
    // back, counted from 1 within each type.
    Assembly curve{1, CurveRec{17, 8, 10, 1}, {}};
    curve.features.push_back(polyline(0, 0, 0, 0, 5));
    // The integer among the reals is 0 here and 1 in the sheet's arc, so both values make the trip
    // through the file. The elliptical arcs and splines are paired the same way, with 1 here and 0
    // in the sheet.
    curve.features.push_back({"ARC", ArcRec{1, 2, 1, 4, g.d(), g.d(), g.d(), 0, g.d(), g.d()}});
    curve.features.push_back(
        {"ELLIPSE_ARC", EllipseArcRec{2, 18, 17, 11, g.d(), g.d(), g.d(), g.d(), 1, g.d(), g.d(), g.d()}});
    curve.features.push_back({"SPLINE", SplineRec{0, 0, 0, 0, 1, 7, g.list(7), g.list(7)}});
    c.assemblies[2].push_back(curve);
    Assembly curve2{2, CurveRec{2, 1, 1, 0}, {polyline(0, 0, 0, 0, 2)}};
    c.assemblies[2].push_back(curve2);

    auto fig = zeroed<FigureRec>();
    // The same double-byte name is used by the SFIG_LOCATE feature further down, which places this
    // figure on the sheet.
    setText(fig.name, sizeof fig.name, sjis(u"部分図-2"));
    fig.flag = 1;
    Assembly figure{1, fig, {}};
    figure.features.push_back({"LINE", LineRec{1, 2, 8, 10, g.d(), g.d(), g.d(), g.d()}});
    auto text = zeroed<TextRec>();
    text.layer = 2;
    text.color = 17;
    text.font = 1;
    setText(text.str, sizeof text.str, kAwkward);
    // The finished record is used twice, in this figure and later on the sheet, so the awkward
    // string is written inside two types of assembly.
    for (double* p :
         {&text.text_x, &text.text_y, &text.height, &text.width, &text.spc, &text.angle, &text.slant})
        *p = g.d();
    text.b_pnt = 9;
    text.direct = 1;
    figure.features.push_back({"TEXT", text});
    c.assemblies[1].push_back(figure);
    // The first figure already holds its own copy of the header, so fig can be given a new name
    // and flag for the second one.
    setText(fig.name, sizeof fig.name, "sym");
    fig.flag = 4;
    c.assemblies[1].push_back(Assembly{2, fig, {{"CIRCLE", CircleRec{1, 8, 1, 1, g.d(), g.d(), g.d()}}}});

    auto sheet = zeroed<SheetRec>();
    setText(sheet.name, sizeof sheet.name, sjis(u"図面-1"));
    sheet.type = 9;
    sheet.orient = 1;
    sheet.x = 1300;
    sheet.y = 700;
    Assembly s{1, sheet, {}};
    s.features.push_back({"POINT_MARKER", PointMarkerRec{1, 2, g.d(), g.d(), 5, g.d(), g.d()}});
    s.features.push_back({"LINE", LineRec{2, 8, 1, 1, g.d(), g.d(), g.d(), g.d()}});
    s.features.push_back(polyline(1, 2, 17, 4, 3));
    s.features.push_back({"CIRCLE", CircleRec{1, 17, 18, 10, g.d(), g.d(), g.d()}});
    s.features.push_back({"ARC", ArcRec{1, 2, 1, 4, g.d(), g.d(), g.d(), 1, g.d(), g.d()}});
    s.features.push_back({"ELLIPSE", EllipseRec{1, 2, 1, 4, g.d(), g.d(), g.d(), g.d(), g.d()}});
    s.features.push_back(
        {"ELLIPSE_ARC", EllipseArcRec{1, 2, 1, 4, g.d(), g.d(), g.d(), g.d(), 0, g.d(), g.d(), g.d()}});
    s.features.push_back({"TEXT", text});
    s.features.push_back({"SPLINE", SplineRec{1, 2, 1, 4, 0, 4, g.list(4), g.list(4)}});
    // Two outline lines, two arrows and a text are nested in this record, each with its own draws,
    // so an exchange of the first and second line or arrow would not compare equal.
    LinearDimRec lin{1,
                     2,
                     1,
                     4,
                     g.d(),
                     g.d(),
                     g.d(),
                     g.d(),
                     extLine(g),
                     extLine(g),
                     arrow(g),
                     arrow(g),
                     contractDimText(g, 1, "800")};
    s.features.push_back({"LINEAR_DIMENSION", lin});
    // The first dimension was copied into the list, so changing lin now affects only the second.
    // Both share geometry and arrows and differ in the text alone.
    lin.text = contractDimText(g, 0, "");
    lin.text.font = -1; // no value text: the font code is not used
    s.features.push_back({"LINEAR_DIMENSION", lin});
    s.features.push_back(
        {"ANGULAR_DIMENSION", AngularDimRec{1, 2, 1, 4, g.d(), g.d(), g.d(), g.d(), g.d(), extLine(g),
                                            extLine(g), arrow(g), arrow(g), contractDimText(g, 1, sjis(u"45°"))}});
    s.features.push_back({"RADIUS_DIMENSION", RadiusDimRec{1, 2, 1, 4, g.d(), g.d(), g.d(), g.d(), arrow(g),
                                                           contractDimText(g, 1, "R10")}});
    s.features.push_back(
        {"DIAMETER_DIMENSION", DiameterDimRec{1, 2, 1, 4, g.d(), g.d(), g.d(), g.d(), arrow(g), arrow(g),
                                              contractDimText(g, 1, sjis(u"φ20"))}});
    // Here the count, 4, has to match the length of both lists, as for a polyline; the balloon
    // below does the same with 2.
    s.features.push_back(
        {"LABEL", LabelRec{1, 2, 1, 4, 4, g.list(4), g.list(4), 9, g.d(), contractDimText(g, 1, "D13")}});
    s.features.push_back({"BALLOON", BalloonRec{1, 2, 1, 4, 2, g.list(2), g.list(2), g.d(), g.d(), g.d(), 7,
                                                g.d(), contractDimText(g, 1, "1")}});
    auto exh = zeroed<ExHatchRec>();
    exh.layer = 1;
    setText(exh.name, sizeof exh.name, "sxf_hatch_style_5");
    // Codes 1 and 2 are those of the two curves built above: curve 1 is the outer boundary and
    // curve 2 the inner one. number is the length of in_id.
    exh.out_id = 1;
    exh.number = 1;
    exh.in_id = {2};
    s.features.push_back({"EXTERNALLY_DEFINED_HATCH", exh});
    // The boundary case of a fill without inner curves: the count is 0 and the list is empty, with
    // curve 2 as the outer one.
    s.features.push_back({"FILL_AREA_STYLE_COLOUR", FillColourRec{2, 17, 2, 0, {}}});
    auto hatch = zeroed<FillHatchRec>();
    hatch.layer = 1;
    hatch.hatch_number = 4;
    // Fills all four entries, matching hatch_number; a count of 5 is refused in FeatureRefusals.
    // Even entries take the codes 18, 17 and 11, odd ones 2, 1 and 4, so neighbouring entries
    // differ in each code as well as in the reals.
    for (int k = 0; k < 4; ++k) {
        hatch.hatch_color[k] = k % 2 ? 2 : 18;
        hatch.hatch_type[k] = k % 2 ? 1 : 17;
        hatch.hatch_line_width[k] = k % 2 ? 4 : 11;
        hatch.hatch_start_x[k] = g.d();
        hatch.hatch_start_y[k] = g.d();
        hatch.hatch_spacing[k] = g.d();
        hatch.hatch_angle[k] = g.d();
    }
    hatch.out_id = 1;
    hatch.number = 1;
    hatch.in_id = {2};
    s.features.push_back({"FILL_AREA_STYLE_HATCHING", hatch});
    auto tiles = zeroed<FillTilesRec>();
    tiles.layer = 2;
    setText(tiles.name, sizeof tiles.name, "tile");
    tiles.color = 8;
    // number and in_id stay empty from zeroed(), so this fill too has no inner curves.
    tiles.out_id = 2;
    s.features.push_back({"FILL_AREA_STYLE_TILES", tiles});
    auto loc = zeroed<SfigLocateRec>();
    setText(loc.name, sizeof loc.name, sjis(u"部分図-2"));
    loc.x = g.d();
    loc.y = g.d();
    loc.rotation_angle = g.d();
    // Neither 0.1 nor 0.05 has an exact binary form, so these ratios compare equal only if the
    // text in the file leads back to the same double.
    loc.ratio_x = 0.1;
    loc.ratio_y = 0.05;
    s.features.push_back({"SFIG_LOCATE", loc});
    auto sym = zeroed<ExSymbolRec>();
    sym.layer = 1;
    sym.color_flag = 1;
    sym.color = 2;
    setText(sym.name, sizeof sym.name, "sxf_hatch_style_7_symbol");
    sym.start_x = g.d();
    sym.start_y = g.d();
    sym.rotate_angle = g.d();
    sym.scale = g.d();
    s.features.push_back({"EXTERNALLY_DEFINED_SYMBOL", sym});
    c.assemblies[0].push_back(s);
    return c;
}

// The calls take no handle: the open file and the last message are state shared by the whole
// process. The fixture therefore clears both around each test, and gives each one a folder of its
// own.
class SxfLib : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test writes to a path in a
        // folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        // Drops a message left over from earlier calls, which would otherwise be taken for the
        // first refusal of this test.
        popMsg();
    }
    void TearDown() override {
        // After a test that closed its file this call is itself refused with ErrNotOpen, which is
        // why the message is popped after it and not before.
        SXFclose_part21(); // a test that failed half-way leaves nothing open
        popMsg();
    }
    // Returns a string by value. A call such as path("x").c_str() is valid only inside the
    // expression that makes it; tests that need the name longer keep the string.
    std::string path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)).toStdString(); }
    // The folder and its files are removed when the fixture object is destroyed, which comes after
    // TearDown() has closed the library's file.
    QTemporaryDir m_dir;
};

// Takes the contents through the file twice. The first pass compares table by table and feature by
// feature, so a failure names the place; the second compares the whole at once.
TEST_F(SxfLib, EveryKindReadsBackFieldForField) {
    const Contents written = everyKind();
    const std::string file = path("all.sfc");
    ASSERT_EQ(writeAll(file.c_str(), written), 0);
    Contents read;
    ASSERT_EQ(readAll(file.c_str(), &read), 0);
    for (size_t t = 0; t < 7; ++t)
        EXPECT_EQ(read.tables[t], written.tables[t]) << "table " << t + 1;
    for (size_t a = 0; a < 3; ++a) {
        // Fatal, because the loop below indexes both sides with the same k; a shorter written list
        // would be read past its end.
        ASSERT_EQ(read.assemblies[a].size(), written.assemblies[a].size()) << "type " << a + 1;
        for (size_t k = 0; k < read.assemblies[a].size(); ++k) {
            const Assembly& r = read.assemblies[a][k];
            const Assembly& w = written.assemblies[a][k];
            EXPECT_EQ(r.code, w.code);
            EXPECT_EQ(r.header, w.header);
            // Fatal for the same reason as the assembly count: w.features[f] is indexed up to the
            // size of the list that was read.
            ASSERT_EQ(r.features.size(), w.features.size());
            for (size_t f = 0; f < r.features.size(); ++f)
                EXPECT_EQ(r.features[f], w.features[f]) << w.features[f].name << " in type " << a + 1;
        }
    }
    // Written again from what was read, the file reads the same once more.
    const std::string again = path("again.sfc");
    // Writes the records exactly as the reader handed them out, which shows that the codes and
    // counts it fills in are accepted by the writer.
    ASSERT_EQ(writeAll(again.c_str(), read), 0);
    Contents reread;
    ASSERT_EQ(readAll(again.c_str(), &reread), 0);
    EXPECT_TRUE(reread == read);
}

TEST_F(SxfLib, WrittenFileHasTheFeatureCommentForm) {
    const std::string file = path("form.sfc");
    ASSERT_EQ(writeAll(file.c_str(), everyKind()), 0);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(
        text.startsWith("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),"));
    EXPECT_TRUE(text.contains("FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n"));
    EXPECT_TRUE(text.contains("('user'),\r\n        (''),"));
    // Strings stand between \' pairs while numbers stand between plain quotes. The first instance
    // number given out is 10.
    EXPECT_TRUE(text.contains("\r\n/*SXF\r\n#10 = layer_feature(\\'D-TTL\\','1')\r\nSXF*/\r\n"));
    EXPECT_TRUE(text.contains("width_feature('0.13')"));
    EXPECT_TRUE(text.endsWith("ENDSEC;\r\nEND-ISO-10303-21;\r\n"));
    // Members stand before their assembly; the sheet comes last.
    const qsizetype sheet = text.indexOf("drawing_sheet_feature(");
    // The comparison with the last locate feature puts the sheet's own line behind its members.
    EXPECT_GT(sheet, text.lastIndexOf("sfig_locate_feature("));
    EXPECT_GT(text.indexOf("composite_curve_org_feature("),
              text.indexOf("polyline_feature('0','0','0','0','5'"));
    // Equal counts mean that no line feed stands without a carriage return before it.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    // A reader that knows nothing of feature strings ends every comment where it ends: the texts
    // hold "*/" (kAwkward), written so that it does not close the comment.
    ASSERT_TRUE(text.contains(QByteArray::fromStdString(sjis(u"ソ表"))));
    int comments = 0;
    for (qsizetype at = text.indexOf("/*"); at >= 0; at = text.indexOf("/*", at)) {
        // The search starts two bytes on, so the asterisk of the opening cannot count as part of
        // the end.
        const qsizetype close = text.indexOf("*/", at + 2);
        // Fatal, since with close at -1 the next search would start from index 1 and find the same
        // opening again without end.
        ASSERT_GT(close, at);
        EXPECT_EQ(text.mid(at, 6), "/*SXF\r") << at;
        EXPECT_EQ(text.mid(close - 5, 7), "\r\nSXF*/") << at;
        EXPECT_EQ(text.mid(close + 2, 2), "\r\n") << at;
        at = close + 2;
        ++comments;
    }
    // Keeps the loop from passing without having seen the contents: everyKind() holds 30 features
    // and 5 assemblies, 35 in all, before its table records are counted.
    EXPECT_GT(comments, 30);
}

// Header texts other than ASCII are written as the characters they are (UTF-16 runs), not as
// the bytes of their code page.
TEST_F(SxfLib, HeaderTextsAreWrittenAsUnicode) {
    const std::string file = path("head.sfc");
    const std::string author = sjis(u"山田 太郎");
    // The arguments after the name are the mode (1 writes, 0 reads), two tolerances, a further
    // number, the level, the form and four header texts. An empty text and a null pointer are both
    // accepted among the texts.
    ASSERT_EQ(SXFopen_part21(file.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, author.c_str(), "", sjis(u"版20").c_str(), nullptr),
              0);
    LayerRec layer{};
    setText(layer.name, sizeof layer.name, "L");
    layer.lflag = 1;
    // One layer and a sheet without any feature are enough for a file that closes without an error
    // and opens again.
    ASSERT_EQ(SXFwrite_table(1, &layer), 1);
    SheetRec sheet{};
    setText(sheet.name, sizeof sheet.name, "S");
    sheet.type = 3;
    sheet.orient = 1;
    ASSERT_EQ(SXFwrite_assembly_name(1, &sheet), 1);
    ASSERT_EQ(SXFclose_part21(), 0);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // A run of characters outside ASCII is written as \X2\, four hex digits for each UTF-16 unit,
    // then \X0\. The space is ASCII and so splits the author into two runs: 5C71 7530, a plain
    // space, 592A 90CE.
    EXPECT_TRUE(text.contains("('\\X2\\5C717530\\X0\\ \\X2\\592A90CE\\X0\\')")) << text.toStdString();
    EXPECT_TRUE(text.contains("'\\X2\\7248\\X0\\20'"));
    // The header reads back.
    EXPECT_EQ(SXFopen_part21(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0) << popMsg().code;
    EXPECT_EQ(SXFclose_part21(), 0);
}

// The records kept from one read serve the next open of the same file only while the file is
// unchanged: a file rewritten under the same name is read again.
TEST_F(SxfLib, ReopeningAFileReadsWhatItHoldsNow) {
    const std::string file = path("again.sfc");
    Contents one = everyKind();
    ASSERT_EQ(writeAll(file.c_str(), one), 0);
    Contents first, second;
    ASSERT_EQ(readAll(file.c_str(), &first), 0);
    // Nothing touched the file in between, so this read may be served from kept records and must
    // give the same contents as the first.
    ASSERT_EQ(readAll(file.c_str(), &second), 0);
    EXPECT_TRUE(first == second);
    // Rewritten whole (a new file) and rewritten in place with another size.
    Contents two = one;
    // Takes off the last feature of the sheet, the external symbol, so the new file differs from
    // the old one by exactly one feature.
    two.assemblies[0][0].features.pop_back();
    ASSERT_EQ(writeAll(file.c_str(), two), 0);
    Contents third;
    ASSERT_EQ(readAll(file.c_str(), &third), 0);
    EXPECT_EQ(third.assemblies[0][0].features.size(), one.assemblies[0][0].features.size() - 1);
    const std::string other = path("other.sfc");
    ASSERT_EQ(writeAll(other.c_str(), one), 0);
    QFile src(QString::fromStdString(other));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    // Puts the bytes of the full contents back under the first name, so the next read has to match
    // the first one and not the shortened contents read last.
    ASSERT_TRUE(putFile(file, src.readAll().toStdString()));
    Contents fourth;
    ASSERT_EQ(readAll(file.c_str(), &fourth), 0);
    EXPECT_TRUE(fourth == first);
    // Rewritten in place with the same size and its old modification time: the bytes decide.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    const qsizetype at = bytes.indexOf("layer_feature(\\'D-TTL\\'");
    ASSERT_GT(at, 0);
    // Offset 20 is the L of D-TTL: 14 bytes of "layer_feature(", the backslash and quote at 14 and
    // 15, then D at 16. Replacing one byte with another keeps the size.
    bytes[at + 20] = 'M';
    ASSERT_TRUE(putFile(file, bytes.toStdString()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Restores the access and modification times, so neither size nor modification time tells the
    // edited file from the one read before.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    Contents fifth;
    ASSERT_EQ(readAll(file.c_str(), &fifth), 0);
    EXPECT_STREQ(std::get<LayerRec>(fifth.tables[0][0].second).name, "D-TTM");
    // A file gone is not found, whatever was kept of it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    // The open has to look at the disk before it uses kept records; otherwise a deleted file would
    // still open.
    EXPECT_LT(SXFopen_part21(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrNotFound);
}

TEST_F(SxfLib, EndFlagOnlyOnTheLastRecordThenTheEndCodes) {
    const std::string file = path("ends.sfc");
    ASSERT_EQ(writeAll(file.c_str(), everyKind()), 0);
    // When reading, null pointers are accepted for the four header texts.
    ASSERT_EQ(SXFopen_part21(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, nullptr, nullptr, nullptr, nullptr), 0);
    for (int t = 1; t <= 7; ++t) {
        int end = 0, n = 0;
        // One buffer serves the seven tables: the union gives it the size and alignment of its
        // largest member, and the table number tells the library which record to write there.
        union {
            LayerRec a;
            UserLineTypeRec b;
            PreColourRec c;
        } buf;
        void* rec = &buf;
        while (!end) {
            // Fatal, because a refused read need not set end, and the loop would then not stop. It
            // also requires each table to hold at least one record.
            ASSERT_GT(SXFread_table(t, rec, &end), 0) << t;
            ++n;
        }
        EXPECT_EQ(n, int(everyKind().tables[size_t(t - 1)].size()));
        EXPECT_LT(SXFread_table(t, rec, &end), 0);
        // Each table has its own end code, from 20041 for table 1 to 20047 for table 7.
        EXPECT_EQ(popMsg().code, 20040 + t);
    }
    // Assemblies: curves, figures, the sheet; the end flag with the last of each type.
    for (int type : {3, 2, 1}) {
        int end = 0, n = 0;
        while (!end) {
            void* header = nullptr;
            ASSERT_GT(SXFread_assembly_name(type, &header, &end), 0);
            ++n;
            int fend = 0, features = 0;
            // The flag comes with the last feature itself, not with a further call, so the loop
            // body has to handle the record before the flag is tested again.
            while (!fend) {
                char name[kNameBytes];
                void* rec = nullptr;
                ASSERT_EQ(SXFread_next_feature(name, &rec, &fend), 0);
                ++features;
                // Each record is given back under the name it was handed out with; the library
                // checks that name, as RecordsNotGivenBackAreFreedAtClose shows.
                ASSERT_EQ(SXFdelete_feature(name, &rec), 0);
            }
            EXPECT_GT(features, 0);
            char name[kNameBytes];
            void* rec = nullptr;
            // A read past the last feature is refused and does not run on into the next assembly.
            EXPECT_LT(SXFread_next_feature(name, &rec, &fend), 0);
            EXPECT_EQ(popMsg().code, ErrNoFeature);
            // The header is given back with its type, and the library sets the caller's pointer to
            // null.
            ASSERT_EQ(SXFdelete_assembly(type, &header), 0);
            EXPECT_EQ(header, nullptr);
        }
        EXPECT_EQ(n, int(everyKind().assemblies[size_t(type - 1)].size()));
        void* header = nullptr;
        EXPECT_LT(SXFread_assembly_name(type, &header, &end), 0);
        EXPECT_EQ(popMsg().code, ErrNoAssemblyLeft);
    }
    EXPECT_EQ(SXFclose_part21(), 0);
}

TEST_F(SxfLib, AssembliesAreServedCurvesFiguresSheetInFileOrder) {
    // Sheet first, then two figures, then curves: the reader still serves 3, 2, 1.
    const std::string file = path("order.sfc");
    // Each feature belongs to the next assembly that follows it: #1 to the sheet, #3 to figure A,
    // #5 to figure B, #7 to the curve. Figure B places A and the sheet places B. #5 and #6 share
    // one comment, and the layer comes last of all.
    const std::string text =
        sfcFile("/*SXF #1 = sfig_locate_feature('0',\\'B\\','1.0','2.0','0.0','1.0','1.0') SXF*/\r\n"
                "/*SXF #2 = drawing_sheet_feature(\\'S\\','4','1','0','0') SXF*/\r\n"
                "/*SXF #3 = line_feature('1','1','1','1','0','0','1','1') SXF*/\r\n"
                "/*SXF #4 = sfig_org_feature(\\'A\\','3') SXF*/\r\n"
                "/*SXF #5 = sfig_locate_feature('0',\\'A\\','0.0','0.0','0.0','1.0','1.0')\r\n"
                "#6 = sfig_org_feature(\\'B\\','1') SXF*/\r\n"
                "/*SXF #7 = polyline_feature('0','0','0','0','2','(0,1)','(0,1)') SXF*/\r\n"
                "/*SXF #8 = composite_curve_org_feature('1','1','1','0') SXF*/\r\n"
                "/* an ordinary comment */\r\n"
                "/*SXF #9 = layer_feature(\\'L\\','1') SXF*/\r\n");
    ASSERT_TRUE(putFile(file, text));
    Contents c;
    ASSERT_EQ(readAll(file.c_str(), &c), 0);
    ASSERT_EQ(c.assemblies[2].size(), 1u);
    EXPECT_EQ(c.assemblies[2][0].features[0].name, "POLYLINE");
    ASSERT_EQ(c.assemblies[1].size(), 2u);
    // Within a type the file order stands: A precedes B, and the codes 1 and 2 count the figures
    // in that order, whatever their instance numbers #4 and #6.
    EXPECT_STREQ(std::get<FigureRec>(c.assemblies[1][0].header).name, "A");
    EXPECT_EQ(c.assemblies[1][0].code, 1);
    EXPECT_STREQ(std::get<FigureRec>(c.assemblies[1][1].header).name, "B");
    EXPECT_EQ(c.assemblies[1][1].code, 2);
    ASSERT_EQ(c.assemblies[0].size(), 1u);
    // Only #1 stands before the sheet, so the line and the locate feature that follow it must not
    // be counted here.
    EXPECT_EQ(c.assemblies[0][0].features.size(), 1u);
    // The layer is found although it follows all assemblies, so tables do not depend on their
    // place in the file.
    ASSERT_EQ(c.tables[0].size(), 1u);
}

TEST_F(SxfLib, FeaturesNotConvertedComeUnderTheirOwnNames) {
    const std::string file = path("other.sfc");
    // The comments follow each other without line breaks, which the reader must accept. Names are
    // handed out in capitals without the _feature ending.
    const std::string text =
        sfcFile("/*SXF #1 = clothoid_feature('1','2','1','1','0.0','0.0','10.0','1','0.0','0.0','5.0') SXF*/"
                "/*SXF #2 = curve_dim_feature('1',\\'a\\\\b\\','(1,2)') SXF*/"
                "/*SXF #3 = drawing_sheet_feature(\\'S\\','4','1','0','0') SXF*/ ");
    ASSERT_TRUE(putFile(file, text));
    Contents c;
    ASSERT_EQ(readAll(file.c_str(), &c), 0);
    ASSERT_EQ(c.assemblies[0].at(0).features.size(), 2u);
    const Feature& clothoid = c.assemblies[0][0].features[0];
    EXPECT_EQ(clothoid.name, "CLOTHOID");
    const auto& args = std::get<OtherFeatureRec>(clothoid.rec).args;
    ASSERT_EQ(args.size(), 11u);
    // Arguments of such a feature stay as the text of the file: 10.0 keeps its spelling and is not
    // turned into a number.
    EXPECT_EQ(std::string(args[6].begin(), args[6].end()), "10.0");
    const Feature& dim = c.assemblies[0][0].features[1];
    EXPECT_EQ(dim.name, "CURVE_DIM");
    const auto& dimArgs = std::get<OtherFeatureRec>(dim.rec).args;
    ASSERT_EQ(dimArgs.size(), 3u);
    // The file holds two backslashes between the quotes, and the reader undoes the doubling to
    // one.
    EXPECT_EQ(std::string(dimArgs[1].begin(), dimArgs[1].end()), "a\\b");
    // A list is kept as one argument with its parentheses; its inner comma does not split it,
    // hence three arguments and not four.
    EXPECT_EQ(std::string(dimArgs[2].begin(), dimArgs[2].end()), "(1,2)");
}

TEST_F(SxfLib, OneOpenFileAndModes) {
    const std::string file = path("one.sfc");
    ASSERT_EQ(SXFopen_part21(file.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_LT(SXFopen_part21(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    const Failure f = popMsg();
    EXPECT_EQ(f.code, ErrAlreadyOpen);
    // The first text of the message names the file whose opening was refused.
    EXPECT_EQ(f.text1, file);
    EXPECT_EQ(f.text2, "");
    int end = 0;
    LayerRec layer{};
    // The refused second open leaves the first file open for writing, so a read is turned down for
    // its mode and not for want of a file.
    EXPECT_LT(SXFread_table(1, &layer, &end), 0);
    EXPECT_EQ(popMsg().code, ErrOpenMode);
    EXPECT_EQ(SXFclose_part21(), 0);
    EXPECT_LT(SXFclose_part21(), 0);
    EXPECT_EQ(popMsg().code, ErrNotOpen);
    // After a pop the message is gone.
    EXPECT_EQ(popMsg().code, 0);

    struct Case {
        int mode, level, form, code;
    };
    // Each case spoils one argument. Form 2 is the one the AP202 calls accept and is refused as a
    // mismatch, while 5 is not a known form at all. A refused open must leave nothing open, or the
    // next case would report ErrAlreadyOpen.
    for (const Case& c : {Case{2, 2, 1, ErrReadWriteFlag}, Case{1, 1, 1, ErrLevel},
                          Case{1, 2, 2, ErrModeMismatch}, Case{1, 2, 5, ErrModeValue}}) {
        EXPECT_LT(SXFopen_part21(file.c_str(), c.mode, 1e-6, 1e-6, 0, c.level, c.form, "", "", "", ""), 0);
        EXPECT_EQ(popMsg().code, c.code);
    }
    EXPECT_LT(SXFopen_part21(path("missing.sfc").c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrNotFound);
    // A missing folder when writing gives ErrOpen, unlike a missing file when reading, which gives
    // ErrNotFound.
    EXPECT_LT(SXFopen_part21(path("no/such/dir/x.sfc").c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrOpen);
}

TEST_F(SxfLib, TableRefusalsAndTheRetriedLayerName) {
    const std::string file = path("tables.sfc");
    ASSERT_EQ(SXFopen_part21(file.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    LayerRec layer{};
    setText(layer.name, sizeof layer.name, "A");
    layer.lflag = 1;
    EXPECT_EQ(SXFwrite_table(1, &layer), 1);
    EXPECT_LT(SXFwrite_table(1, &layer), 0);
    const Failure same = popMsg();
    EXPECT_EQ(same.code, ErrSameName);
    EXPECT_EQ(same.text1, "A");
    setText(layer.name, sizeof layer.name, "A_1");
    // The code is 2 and not 3: the refused attempt did not use one up, so a caller can retry under
    // a changed name.
    EXPECT_EQ(SXFwrite_table(1, &layer), 2);

    PreColourRec pc{};
    setText(pc.name, sizeof pc.name, "pink");
    // 256 is one more than the largest value of a colour component, 255.
    UserColourRec uc{0, 256, 0};
    UserLineTypeRec ult{};
    setText(ult.name, sizeof ult.name, "u");
    ult.segment = 9;
    WidthRec w0{0.0}, w1{0.5};
    FontRec font{};
    LayerRec noName{};
    LayerRec badFlag{};
    setText(badFlag.name, sizeof badFlag.name, "B");
    badFlag.lflag = 2;
    struct Case {
        int table;
        const void* rec;
        int code;
    };
    // The records are refused one after another on the same open file, so none of these failures
    // may stop the later calls. The last case pairs a good width with a table number beyond 7.
    const Case cases[] = {{2, &pc, ErrNotPreColour},   {3, &uc, ErrRgb},
                          {5, &ult, ErrSegment},       {6, &w0, ErrWidth},
                          {7, &font, ErrNoFontName},   {1, &noName, ErrNoLayerName},
                          {1, &badFlag, ErrLayerFlag}, {8, &w1, ErrTableType}};
    for (const Case& c : cases) {
        EXPECT_LT(SXFwrite_table(c.table, c.rec), 0) << c.table;
        EXPECT_EQ(popMsg().code, c.code) << c.table;
    }
    // The code follows from the value and not from the order of entry: 0.5 gives 5 as the first
    // width accepted here, and 0.25 gives 3 in FeatureRefusals.
    EXPECT_EQ(SXFwrite_table(6, &w1), 5);
    EXPECT_LT(SXFwrite_table(6, &w1), 0);
    EXPECT_EQ(popMsg().code, ErrSameWidth);
    EXPECT_EQ(SXFclose_part21(), 0);
}

TEST_F(SxfLib, FeatureRefusals) {
    const std::string file = path("features.sfc");
    ASSERT_EQ(SXFopen_part21(file.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    LineRec line{1, 2, 1, 1, 0, 0, 1, 1};
    // The file is open for writing, but a feature needs an assembly to belong to, and none has
    // been named yet.
    EXPECT_LT(SXFwrite_next_feature("LINE", &line), 0);
    EXPECT_EQ(popMsg().code, ErrNoAssembly);

    LayerRec layer{};
    setText(layer.name, sizeof layer.name, "L");
    layer.lflag = 1;
    // The four entries return the codes 1, 2, 1 and 3 for layer, colour, line type and width. A
    // valid line on this sheet therefore starts with 1, 2, 1, 3.
    ASSERT_EQ(SXFwrite_table(1, &layer), 1);
    PreColourRec red{};
    setText(red.name, sizeof red.name, "red");
    ASSERT_EQ(SXFwrite_table(2, &red), 2);
    PreLineTypeRec cont{};
    setText(cont.name, sizeof cont.name, "continuous");
    ASSERT_EQ(SXFwrite_table(4, &cont), 1);
    WidthRec w{0.25};
    ASSERT_EQ(SXFwrite_table(6, &w), 3);
    SheetRec sheet{};
    setText(sheet.name, sizeof sheet.name, "S");
    sheet.type = 3;
    sheet.orient = 1;
    ASSERT_EQ(SXFwrite_assembly_name(1, &sheet), 1);
    EXPECT_LT(SXFwrite_assembly_name(1, &sheet), 0);
    EXPECT_EQ(popMsg().code, ErrOneSheet);

    // The accepted record comes first, as the measure for the cases below, each of which changes
    // one value of it.
    line = LineRec{1, 2, 1, 3, 0, 0, 1, 1};
    EXPECT_EQ(SXFwrite_next_feature("LINE", &line), 0);
    struct Case {
        LineRec rec;
        int code;
    };
    for (const Case& c :
         {Case{{0, 2, 1, 3, 0, 0, 1, 1}, ErrLayerCode}, Case{{2, 2, 1, 3, 0, 0, 1, 1}, ErrLayerCode},
          Case{{1, 3, 1, 3, 0, 0, 1, 1}, ErrColourCode}, Case{{1, 2, 2, 3, 0, 0, 1, 1}, ErrLineTypeCode},
          Case{{1, 2, 1, 1, 0, 0, 1, 1}, ErrWidthCode}, Case{{1, 2, 1, 3, NAN, 0, 1, 1}, ErrNotReal}}) {
        EXPECT_LT(SXFwrite_next_feature("LINE", &c.rec), 0);
        const Failure f = popMsg();
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.text1, "LINE");
    }
    TextRec text{};
    text.layer = 1;
    text.color = 2;
    text.font = 1; // no font entered
    EXPECT_LT(SXFwrite_next_feature("TEXT", &text), 0);
    EXPECT_EQ(popMsg().code, ErrFontCode);
    // Counts that disagree with their lists or exceed the record's capacity.
    PolylineRec poly{1, 2, 1, 3, 3, {0, 1}, {0, 1}};
    EXPECT_LT(SXFwrite_next_feature("POLYLINE", &poly), 0);
    EXPECT_EQ(popMsg().code, ErrTooFewItems);
    poly.number = 1;
    EXPECT_LT(SXFwrite_next_feature("POLYLINE", &poly), 0);
    EXPECT_EQ(popMsg().code, ErrTooManyItems);
    FillHatchRec hatch{};
    hatch.layer = 1;
    hatch.hatch_number = 5;
    EXPECT_LT(SXFwrite_next_feature("FILL_AREA_STYLE_HATCHING", &hatch), 0);
    EXPECT_EQ(popMsg().code, ErrHatchCount);
    // CLOTHOID is a name the reader hands out but the writer does not take, and names are matched
    // by case, so "line" is not LINE.
    for (const char* name : {"CLOTHOID", "line", "NO_SUCH"}) {
        EXPECT_LT(SXFwrite_next_feature(name, &line), 0);
        EXPECT_EQ(popMsg().code, ErrFeatureType) << name;
    }
    EXPECT_EQ(SXFclose_part21(), 0);
}

TEST_F(SxfLib, LongTextsAreCutAt256BytesOnACharacterBoundary) {
    // 255 single bytes then a double-byte character: the character does not fit and is left out.
    const std::string kanji = sjis(u"表");
    struct Case {
        std::string text;
        size_t kept;
    };
    // The limit is 256 bytes. After 255 single bytes the character would need byte 257, so 255
    // remain; after 254 it just fits. The last text has 400 bytes, cut to 128 whole characters.
    const Case cases[] = {{std::string(255, 'a') + kanji + "zz", 255},
                          {std::string(254, 'a') + kanji + "zz", 256},
                          {std::string(300, 'b'), 256},
                          {sjis(std::u16string(200, u'ソ').c_str()), 256}};
    for (const Case& c : cases) {
        const std::string file = path("long.sfc");
        // No single-byte backslash in these texts: they stand in the file as they are.
        ASSERT_TRUE(putFile(file, sfcFile("/*SXF #1 = text_font_feature(\\'" + c.text +
                                          "\\') SXF*/ /*SXF #2 = layer_feature(\\'L\\','1') SXF*/ ")));
        Contents contents;
        ASSERT_EQ(readAll(file.c_str(), &contents), 0);
        const FontRec& font = std::get<FontRec>(contents.tables[6].at(0).second);
        EXPECT_EQ(std::string(font.name), c.text.substr(0, c.kept));
        // The field has one byte beyond the 256 of the longest text, so even a full text ends in a
        // zero.
        EXPECT_EQ(font.name[256], 0);
    }
    // A caller's field without a terminator is cut the same way when written.
    const std::string file = path("longw.sfc");
    ASSERT_EQ(SXFopen_part21(file.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    FontRec font;
    // 255 single bytes and a two-byte character make 257, so the copy fills the field up to its
    // last byte with the character's second half.
    std::string full = std::string(255, 'c') + kanji;
    std::memcpy(font.name, full.data(), sizeof font.name);
    ASSERT_EQ(SXFwrite_table(7, &font), 1);
    LayerRec layer{};
    setText(layer.name, sizeof layer.name, "L");
    ASSERT_EQ(SXFwrite_table(1, &layer), 1);
    ASSERT_EQ(SXFclose_part21(), 0);
    Contents contents;
    ASSERT_EQ(readAll(file.c_str(), &contents), 0);
    EXPECT_EQ(std::string(std::get<FontRec>(contents.tables[6].at(0).second).name), std::string(255, 'c'));
}

TEST_F(SxfLib, RecordsNotGivenBackAreFreedAtClose) {
    const std::string file = path("keep.sfc");
    ASSERT_EQ(writeAll(file.c_str(), everyKind()), 0);
    ASSERT_EQ(SXFopen_part21(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    void* header = nullptr;
    int end = 0;
    ASSERT_GT(SXFread_assembly_name(1, &header, &end), 0);
    char name[kNameBytes];
    void* rec = nullptr;
    ASSERT_EQ(SXFread_next_feature(name, &rec, &end), 0);
    // Given back under another name or type, nothing is freed.
    EXPECT_LT(SXFdelete_feature("LINE", &rec), 0);
    EXPECT_EQ(popMsg().code, ErrFeatureType);
    // The pointer is left alone by a refusal, so the caller could still give the record back
    // correctly.
    EXPECT_NE(rec, nullptr);
    EXPECT_LT(SXFdelete_assembly(2, &header), 0);
    EXPECT_EQ(popMsg().code, ErrAssemblyType);
    // Overwrites the only pointer the test had to the first feature. From here on just the library
    // can free it.
    ASSERT_EQ(SXFread_next_feature(name, &rec, &end), 0); // two outstanding features
    // The close has three records to free: the sheet header and two features.
    EXPECT_EQ(SXFclose_part21(), 0);                      // AddressSanitizer reports any leak
}

// The AP202 library reads and writes with the calls, records, end flags and end codes of the
// feature-comment library.
class SxfAp202Lib : public ::testing::Test {
protected:
    // Writes the small AP202 file anew on each call and returns its path. It uses EXPECT_TRUE
    // because the fatal assertions of the test library cannot stand in a function that returns a
    // value.
    std::string small() {
        const std::string file = m_dir.filePath("small.p21").toStdString();
        EXPECT_TRUE(putFile(file, ap202File(smallAp202Data())));
        return file;
    }
    QTemporaryDir m_dir;
};

TEST_F(SxfAp202Lib, OpenModesAndOneOpenFile) {
    const std::string file = small();
    struct Case {
        int mode, level, form, code;
    };
    // Mirrors the cases of the feature-comment library: here form 2 is the right one and form 1
    // the mismatch. A wrong level is refused both for reading and for writing.
    for (const Case& c : {Case{2, 2, 2, ErrReadWriteFlag}, Case{0, 1, 2, ErrLevel}, Case{0, 2, 1, ErrModeMismatch},
                          Case{0, 2, 5, ErrModeValue}, Case{1, 1, 2, ErrLevel}}) {
        EXPECT_LT(SXFopen_AP202(file.c_str(), c.mode, 1e-6, 1e-6, 0, c.level, c.form, "", "", "", ""), 0);
        EXPECT_EQ(popMsgAP202().code, c.code) << c.mode << c.level << c.form;
    }
    // Writing: a folder is no file to write; one file open at a time in either mode.
    EXPECT_LT(SXFopen_AP202(m_dir.path().toStdString().c_str(), 1, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpen);
    const std::string out = m_dir.filePath("out.p21").toStdString();
    ASSERT_EQ(SXFopen_AP202(out.c_str(), 1, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    EXPECT_LT(SXFopen_AP202(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    EXPECT_EQ(popMsgAP202().code, ErrAlreadyOpen);
    EXPECT_EQ(SXFclose_AP202(), 0);
    // The file exists after the close even though no record was written to it.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(out)));
    EXPECT_LT(SXFopen_AP202(m_dir.filePath("none.p21").toStdString().c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "",
                            ""),
              0);
    EXPECT_EQ(popMsgAP202().code, ErrNotFound);

    ASSERT_EQ(SXFopen_AP202(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_LT(SXFopen_AP202(file.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    EXPECT_EQ(popMsgAP202().code, ErrAlreadyOpen);
    // The same layer record is passed to all three write calls, also where a sheet or a line
    // belongs; the refusal is for the mode and not for the record.
    LayerRec layer{};
    EXPECT_LT(SXFwrite_table_AP202(1, &layer), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpenMode);
    EXPECT_LT(SXFwrite_assembly_name_AP202(1, &layer), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpenMode);
    EXPECT_LT(SXFwrite_next_feature_AP202("LINE", &layer), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpenMode);
    EXPECT_EQ(SXFclose_AP202(), 0);
    EXPECT_LT(SXFclose_AP202(), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNotOpen);
    EXPECT_EQ(popMsgAP202().code, 0);
    int end = 0;
    void* rec = nullptr;
    char name[kNameBytes];
    // Once the file is closed, the read calls report that nothing is open, the same code as a
    // second close.
    EXPECT_LT(SXFread_table_AP202(1, &layer, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNotOpen);
    EXPECT_LT(SXFread_assembly_name_AP202(1, &rec, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNotOpen);
    EXPECT_LT(SXFread_next_feature_AP202(name, &rec, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNotOpen);
}

TEST_F(SxfAp202Lib, EndFlagsEndCodesAndGivingBack) {
    ASSERT_EQ(SXFopen_AP202(small().c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    // Expected records of tables 1 to 7 in the small file; tables 3 and 5 are empty, so their
    // first read is refused.
    const int tableCounts[7] = {2, 1, 0, 1, 0, 1, 1};
    for (int t = 1; t <= 7; ++t) {
        union {
            LayerRec a;
            UserLineTypeRec b;
        } buf;
        int end = 0, n = 0;
        // The bound on n stops the loop after one record too many if the end flag never comes, so
        // a fault shows as a wrong count and not as a hang.
        while (!end && n <= tableCounts[t - 1]) {
            if (SXFread_table_AP202(t, &buf, &end) <= 0) break;
            ++n;
        }
        EXPECT_EQ(n, tableCounts[t - 1]) << t;
        EXPECT_LT(SXFread_table_AP202(t, &buf, &end), 0);
        // The end codes follow each other in table order: ErrNoLayer for table 1, ErrNoLayer + 6
        // for table 7.
        EXPECT_EQ(popMsgAP202().code, ErrNoLayer + t - 1);
    }
    int end = 0;
    char name[kNameBytes];
    void* rec = nullptr;
    // Before any assembly has been read the code is ErrNoAssembly; after the last feature of one
    // it is ErrNoFeature.
    EXPECT_LT(SXFread_next_feature_AP202(name, &rec, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrNoAssembly);
    EXPECT_LT(SXFread_table_AP202(8, &rec, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrTableType);
    EXPECT_LT(SXFread_assembly_name_AP202(4, &rec, &end), 0);
    EXPECT_EQ(popMsgAP202().code, ErrAssemblyType);
    // One assembly of each type, served 3, 2, 1 with the end flag; then the end code.
    for (int type : {3, 2, 1}) {
        void* header = nullptr;
        ASSERT_EQ(SXFread_assembly_name_AP202(type, &header, &end), 1);
        EXPECT_EQ(end, 1);
        int fend = 0, n = 0;
        while (!fend) {
            ASSERT_EQ(SXFread_next_feature_AP202(name, &rec, &fend), 0);
            ++n;
            // Tried once per assembly: a wrong name must leave the record with the caller, so that
            // giving it back under its own name just below still works.
            if (n == 1) {
                EXPECT_LT(SXFdelete_feature_AP202("NO_SUCH", &rec), 0);
                EXPECT_EQ(popMsgAP202().code, ErrFeatureType);
                EXPECT_NE(rec, nullptr);
            }
            ASSERT_EQ(SXFdelete_feature_AP202(name, &rec), 0);
            EXPECT_EQ(rec, nullptr);
        }
        EXPECT_EQ(n, type == 1 ? 6 : 1);
        EXPECT_LT(SXFread_next_feature_AP202(name, &rec, &fend), 0);
        EXPECT_EQ(popMsgAP202().code, ErrNoFeature);
        // Picks a valid type that is not the header's own: 2 for the sheet, 1 for the curve and
        // the figure.
        EXPECT_LT(SXFdelete_assembly_AP202(type == 1 ? 2 : 1, &header), 0);
        EXPECT_EQ(popMsgAP202().code, ErrAssemblyType);
        ASSERT_EQ(SXFdelete_assembly_AP202(type, &header), 0);
        EXPECT_EQ(header, nullptr);
        EXPECT_LT(SXFread_assembly_name_AP202(type, &header, &end), 0);
        EXPECT_EQ(popMsgAP202().code, ErrNoAssemblyLeft);
    }
    // A record not given back is freed at close (AddressSanitizer reports any leak).
    void* header = nullptr;
    EXPECT_LT(SXFread_assembly_name_AP202(1, &header, &end), 0);
    // Clears the refusal just caused, so that it is not left behind for a later call.
    popMsgAP202();
    EXPECT_EQ(SXFclose_AP202(), 0);
    // The same file reads again from the start.
    Contents c;
    // Both the end of the assemblies and the records served belong to one opening; a new one
    // starts over and finds the sheet's six features again.
    EXPECT_EQ(readAllAP202(small().c_str(), &c), 0);
    EXPECT_EQ(c.assemblies[0].at(0).features.size(), 6u);
}

} // namespace
