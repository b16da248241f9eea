// The SXF writers of the linear, half, chamfer, radius, diameter, large-arc radius, angle and
// arc-length dimensions: their features read back through the binding, and round trips of
// whole drawings through ".sfc" at several scales.

#include "sxfdim_support.h"

#include "db/core/ent_grp.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/text/atext.h"
#include "tests/db/dim_kinds_support.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

using namespace sxfdimtest;

namespace {

// Fixture for tests that write one dimension per file. An entity is made in the root group, given
// to it with own(), changed through its public fields, then passed to writeOne(), which opens the
// file, writes, closes and reads the features back. Changes made between two writeOne() calls show
// up in the second result, so one entity can serve several cases.
class SxfDimWrite : public AnnFile {
protected:
    // Returns the pointer it was given, so a dimension can be made and added in one expression.
    // The tests go on using the pointer after the group has it and do not delete it.
    template <class D> D* own(D* d) {
        grp()->ckInc(d, 1, 0, nullptr);
        return d;
    }
    // Writes the entity into a new file; its result and the features read back.
    std::vector<Feature> writeOne(CZlEnt* e, int* result = nullptr, tagDVT2D o = {0, 0}) {
        // A failed open is recorded but does not stop the call, because a function with a return
        // value cannot use the ASSERT macros.
        EXPECT_TRUE(open());
        const int r = e->ckWriteSXF(grp(), &o);
        if (result) *result = r;
        // A message box raised during the write counts as a failure of the test. The list is then
        // emptied so that the next call reports only its own boxes. A test that expects a box has
        // to call open(), ckWriteSXF() and close() itself.
        for (const QString& t : boxes.texts) ADD_FAILURE() << "box: " << t.toStdString();
        boxes.texts.clear();
        return close();
    }
};

// Compares each axis on its own, so tol is a bound per coordinate and not a distance. The default
// is too tight for large sizes: near 1e7 neighbouring doubles are about 1.9e-9 apart, which is why
// the tests that vary the size pass 1e-9 * s.
void expectPt(double x, double y, tagDVT2D want, double tol = 1e-9) {
    EXPECT_NEAR(x, want.x, tol);
    EXPECT_NEAR(y, want.y, tol);
}

CZlDiml* horizontalDiml(CZlEntGrp* g) {
    // Measured points (0, 0) and (100, 0), dimension line at y = 30.
    return dimltest::makeDiml(g, {0, 0}, {100, 0}, {0, 30});
}

} // namespace

TEST_F(SxfDimWrite, LinearOverrunsAndTerminals) {
    // The overrun is a paper length, so it is multiplied by the paper scale: 2.0 at scale 10 moves
    // the ends from 0 and 100 to -20 and 120, at scale 1 to -2 and 102. With the terminals inside,
    // the line stops at its ends.
    const struct {
        bool inside;
        double scale;
        double x0, x1;
    } cases[] = {{false, 10.0, -20.0, 120.0}, {true, 10.0, 0.0, 100.0}, {false, 1.0, -2.0, 102.0}};
    for (const auto& c : cases) {
        setPaperScale(c.scale);
        CZlDiml* d = own(horizontalDiml(grp()));
        // Puts the ends of the dimension line on the measured points, although the entity was made
        // with its line at y = 30. The writer takes these stored points as they are, so the
        // expected y is 0.
        d->m_diml.pts[4] = {0, 0};
        d->m_diml.pts[5] = {100, 0};
        d->m_diml.shaftLength = d->m_diml.shaftLength2 = 2.0;
        if (c.inside) d->m_dimAttr.kmDimA_SetInsideDir();
        else d->m_dimAttr.kmDimA_SetOutsideDir();
        // Different kinds at the two ends show that each terminal is written from its own field:
        // kind 0 gives the dot (code 7), kind 1 the head with code 9.
        d->m_dimAttr.m_byTermStart = 0;
        d->m_dimAttr.m_byTermEnd = 1;
        d->m_diml.termLengthStart = d->m_diml.termLengthEnd = 3.5;
        int result = 0;
        const auto fs = writeOne(d, &result);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(namesOf(fs), "LINEAR_DIMENSION");
        const auto& r = fs[0].as<sxf::LinearDimRec>();
        expectPt(r.sun_x1, r.sun_y1, {c.x0, 0});
        expectPt(r.sun_x2, r.sun_y2, {c.x1, 0});
        expectPt(r.arr1.x, r.arr1.y, {0, 0});
        expectPt(r.arr2.x, r.arr2.y, {100, 0});
        // A missing first terminal is the invisible dot with the direction's code.
        EXPECT_EQ(r.arr1.code1, 7);
        EXPECT_EQ(r.arr1.r, 1e-6);
        EXPECT_EQ(r.arr1.code2, c.inside ? 1 : 2);
        EXPECT_EQ(r.arr2.code1, 9);
        // The written size is a factor, the drawn length divided by 7.5 for this kind: 3.5 * 10 /
        // 7.5 is about 4.67 at scale 10 and about 0.47 at scale 1. The dot above keeps 1e-6 at
        // both scales.
        EXPECT_NEAR(r.arr2.r, 3.5 * c.scale / 7.5, 1e-12);
        EXPECT_EQ(r.ext1.flg, 1);
        EXPECT_EQ(r.ext2.flg, 1);
        EXPECT_EQ(r.text.flg, 1);
    }
}

// A hidden extension line is still part of the feature. It is written as a stub of length 1
// centred on the end of the dimension line, while its base point stays the measured point.
TEST_F(SxfDimWrite, LinearHiddenExtensionLineAndHead) {
    CZlDiml* d = own(horizontalDiml(grp()));
    d->m_dimAttr.ckSetDimA_sw1(0);
    d->m_byPen1 = 3;
    // The conversion table gives line type 5 the code 1, but the feature is expected to have the
    // code of line type 1. The entity's own line type therefore does not reach the feature,
    // whereas its pen does.
    d->m_byLType = 5;
    const auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "LINEAR_DIMENSION");
    const auto& r = fs[0].as<sxf::LinearDimRec>();
    EXPECT_EQ(r.line_width, 3);
    EXPECT_EQ(r.type, ltCodes.back()); // line type 1's code
    // The stub ends expected below, 29.5 and 30.5, are 30 minus and plus half a unit, so they hold
    // only if the line end really lies at y = 30.
    ASSERT_NEAR(d->m_diml.pts[4].y, 30.0, 1e-9);
    expectPt(r.ext1.ho0_x, r.ext1.ho0_y, {0, 0});
    expectPt(r.ext1.ho1_x, r.ext1.ho1_y, {0, 29.5});
    expectPt(r.ext1.ho2_x, r.ext1.ho2_y, {0, 30.5});
    // The shown second extension line is the stored one.
    expectPt(r.ext2.ho1_x, r.ext2.ho1_y, d->m_diml.pts[7]);
    expectPt(r.ext2.ho2_x, r.ext2.ho2_y, d->m_diml.pts[9]);
}

// The line mode decides what follows the dimension feature: nothing for 0 and 1, a three-point
// polyline for 2 and 3, a single line for 4 and 5. Mode 6 makes the writer return 0, yet the
// dimension feature is already in the file.
TEST_F(SxfDimWrite, LinearLeadersByLineMode) {
    const struct {
        int mode;
        const char* names;
        int result;
    } cases[] = {{0, "LINEAR_DIMENSION", 1},          {1, "LINEAR_DIMENSION", 1},
                 {2, "LINEAR_DIMENSION POLYLINE", 1}, {3, "LINEAR_DIMENSION POLYLINE", 1},
                 {4, "LINEAR_DIMENSION LINE", 1},     {5, "LINEAR_DIMENSION LINE", 1},
                 {6, "LINEAR_DIMENSION", 0}};
    for (const auto& c : cases) {
        CZlDiml* d = own(horizontalDiml(grp()));
        tagDVT2D* p = d->m_diml.pts;
        d->m_dimAttr.m_byLeaderMode = BYTE(c.mode);
        // Point 10 is the leader start and point 12 the knee. Together they run at 45 degrees,
        // which modes 4 and 5 use as their direction.
        p[10] = {50, 40};
        p[12] = {60, 50};
        d->m_diml.leaderDir = {0, 2}; // not normalised: only its angle counts
        int result = -1;
        const auto fs = writeOne(d, &result);
        EXPECT_EQ(namesOf(fs), c.names) << c.mode;
        EXPECT_EQ(result, c.result) << c.mode;
        if (fs.size() < 2) continue;
        // The width is taken from the record that was read back, so the expected leader lengths
        // follow the text as written and do not depend on font metrics.
        const double w = fs[0].as<sxf::LinearDimRec>().text.width;
        ASSERT_GT(w, 0.0);
        if (c.mode <= 3) {
            const auto& l = fs[1].as<sxf::PolylineRec>();
            ASSERT_EQ(l.number, 3);
            expectPt(l.x[0], l.y[0], {50, 40});
            expectPt(l.x[1], l.y[1], {60, 50});
            // The last piece runs under the text, as long as the text is wide. The leader
            // direction (0, 2) has the angle 90 degrees, so the width is added to y alone.
            expectPt(l.x[2], l.y[2], {60, 50 + w});
        } else {
            // From the dimension-line end of the mode along the leader start to the knee.
            const tagDVT2D end = c.mode == 4 ? p[5] : p[4];
            const auto& l = fs[1].as<sxf::LineRec>();
            expectPt(l.start_x, l.start_y, end);
            // Past the knee the line goes on by the text width along (10, 10), which adds w /
            // sqrt(2) to each coordinate. The feature is one straight line from the dimension-line
            // end to that point, so the leader start gives only the direction.
            const double k = w / std::sqrt(2.0);
            expectPt(l.end_x, l.end_y, {60 + k, 50 + k});
        }
    }
    // A knee on the dimension-line end lengthens the line by the terminal size.
    setPaperScale(2.0);
    CZlDiml* d = own(horizontalDiml(grp()));
    tagDVT2D* p = d->m_diml.pts;
    d->m_dimAttr.m_byLeaderMode = 4;
    // The leader start lies 10 to the left of the knee, so the direction is +x and the whole
    // length can be read from the x coordinates. The terminal size is a paper length and counts
    // twice at paper scale 2.
    p[10] = {p[5].x - 10, p[5].y};
    p[12] = p[5];
    const auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "LINEAR_DIMENSION LINE");
    const double w = fs[0].as<sxf::LinearDimRec>().text.width;
    const auto& l = fs[1].as<sxf::LineRec>();
    EXPECT_NEAR(l.end_x - l.start_x, w + d->m_diml.termLengthStart * 2.0, 1e-9);
}

// An empty value is handled differently by the two kinds that share the LINEAR_DIMENSION feature:
// the linear dimension clears its text flag, the half dimension keeps it at 1 with an empty
// string. Both still report success.
TEST_F(SxfDimWrite, EmptyValueTextFlags) {
    CZlDiml* l = own(horizontalDiml(grp()));
    CZlDims* h = own(dimradtest::makeDims(grp(), {0, 0}, {10, 0}, {0, -4}, {1, 0}, 2, {0, -4}));
    for (CZlDim* d : {static_cast<CZlDim*>(l), static_cast<CZlDim*>(h)}) {
        // A typed text of one line feed clears to nothing.
        d->m_strAttr.m_str = QString(QChar(u'\n'));
        // Selects the typed text in m_str in place of the measured value; without it the line feed
        // would not be what is written.
        d->m_dimAttr.ckSetDimA_textFlag(1);
        ASSERT_TRUE(open());
        tagDVT2D o{0, 0};
        EXPECT_EQ(d->ckWriteSXF(grp(), &o), 1);
        const auto fs = close();
        ASSERT_EQ(fs.size(), 1u);
        const auto& t = fs[0].as<sxf::LinearDimRec>().text;
        EXPECT_EQ(t.str[0], 0);
        EXPECT_EQ(t.flg, d == l ? 0 : 1);
    }
}

// Runs at three sizes because lengths of different nature meet here: the points grow with s, while
// the stub length 1 and the overrun 2 stay fixed. At s = 1e-3 the stub is a hundred times the
// measured 0.01, at 1e7 it is tiny beside it.
TEST_F(SxfDimWrite, HalfDimensionHasOneTerminal) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        CZlDims* d = own(dimradtest::makeDims(grp(), {0, 0}, {10 * s, 0}, {0, -4 * s}, {1, 0}, 2 * s, {0, -4 * s}));
        d->m_dimAttr.ckSetDimA_sw1(0);
        const tagDVT2D* p = d->m_dims.pts;
        const auto fs = writeOne(d);
        ASSERT_EQ(namesOf(fs), "LINEAR_DIMENSION");
        const auto& r = fs[0].as<sxf::LinearDimRec>();
        // The open end has no terminal, so the first head is the dot placed at point 8. The real
        // terminal goes into the second head at point 4.
        EXPECT_EQ(r.arr1.code1, 7);
        EXPECT_EQ(r.arr1.r, 1e-6);
        expectPt(r.arr1.x, r.arr1.y, p[8], 1e-9 * s);
        expectPt(r.arr2.x, r.arr2.y, p[4], 1e-9 * s);
        EXPECT_EQ(r.arr2.code1, 9);
        expectPt(r.ext1.ho0_x, r.ext1.ho0_y, p[0], 1e-9 * s);
        expectPt(r.ext2.ho0_x, r.ext2.ho0_y, p[1], 1e-9 * s);
        // Both extension lines are stubs of length 1 on the dimension line.
        for (const sxf::ExtLine& e : {r.ext1, r.ext2}) {
            EXPECT_NEAR(distOf(e.ho1_x, e.ho1_y, e.ho2_x, e.ho2_y), 1.0, 1e-6);
            const double cy = 0.5 * (e.ho1_y + e.ho2_y);
            EXPECT_NEAR(cy, r.sun_y2, 1e-9 * s + 1e-9);
        }
        // The two x values of a stub add up to twice its centre. The first stub is centred on x =
        // 0 and the second on x = 10 * s, hence the sums 0 and 20 * s.
        EXPECT_NEAR(r.ext1.ho1_x + r.ext1.ho2_x, 0.0, 1e-9 * s);
        EXPECT_NEAR(r.ext2.ho1_x + r.ext2.ho2_x, 20 * s, 1e-9 * s);
        // Outside the terminal the line runs on by the overrun (paper 2); it runs past the
        // open end under the text.
        EXPECT_NEAR(distOf(r.sun_x2, r.sun_y2, p[4].x, p[4].y), 2.0, 1e-9 * s + 1e-9);
        EXPECT_LT(r.sun_x1, p[8].x);
        d->m_dimAttr.kmDimA_SetInsideDir();
        const auto& in = writeOne(d).at(0).as<sxf::LinearDimRec>();
        EXPECT_NEAR(distOf(in.sun_x2, in.sun_y2, p[4].x, p[4].y), 0.0, 1e-9 * s);
        EXPECT_EQ(in.arr1.code2, 1);
    }
}

// A chamfer dimension has no dimension feature of its own here. It becomes a LABEL made of its
// leader and text, followed by a LINE for the extension line when that is switched on.
TEST_F(SxfDimWrite, ChamferLabelFirstLineAndTableArrow) {
    auto* d = static_cast<CZlDimc*>(tvtest::dimKindAt(grp(), 18, 1.0));
    own(d);
    // The label takes the text up to the character U+E084, which separates the lines, so "C4" does
    // not get into it.
    d->m_strAttr.m_str = QStringLiteral("C3") + QChar(0xE084) + QStringLiteral("C4");
    d->m_dimAttr.ckSetDimA_textFlag(1);
    // Kind 0 does not mean a missing terminal in this case: the label still gets arrow code 9,
    // where the linear dimension would get the dot with code 7.
    d->m_dimAttr.m_byTermStart = 0;
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimc.extBase = d->m_dimc.pts[0]; // the extension line from a chamfer end
    const auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "LABEL LINE");
    const auto& r = fs[0].as<sxf::LabelRec>();
    EXPECT_STREQ(r.text.str, "C3");
    EXPECT_EQ(r.arr_code, 9);
    ASSERT_EQ(r.vertex_number, 3);
    expectPt(r.vertex_x[0], r.vertex_y[0], d->m_dimc.pts[2]);
    expectPt(r.vertex_x[1], r.vertex_y[1], d->m_dimc.pts[3]);
    // The first two vertices are stored points. The third is computed so that the last leg under
    // the text is as long as the text is wide.
    EXPECT_NEAR(distOf(r.vertex_x[1], r.vertex_y[1], r.vertex_x[2], r.vertex_y[2]), r.text.width, 1e-9);
    d->m_dimAttr.ckSetDimA_sw1(0);
    // With the first extension line switched off the LINE disappears altogether; no stub takes its
    // place as it does in the linear feature.
    EXPECT_EQ(namesOf(writeOne(d)), "LABEL");
}

// Where the radius line ends depends on the terminal side and on the text. Outside, it is a single
// line inside the feature that reaches under the text. Inside, the feature's line stops at the arc
// and a separate LINE, written before it, carries the part that reaches the text.
TEST_F(SxfDimWrite, RadiusLineInsideAndOutside) {
    CZlDimr* d = own(dimradtest::makeDimr(grp(), {0, 0}, {10, 0}, {25, 0}));
    tagDVT2D* p = d->m_dimr.pts;
    d->m_dimAttr.m_byLeaderMode = 0;
    p[2] = {25, 0};
    p[3] = {40, 0};
    d->m_dimAttr.kmDimA_SetOutsideDir();
    auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "RADIUS_DIMENSION");
    const auto& r = fs[0].as<sxf::RadiusDimRec>();
    // A copy is needed because assigning to fs below invalidates r, while w is used again for the
    // inside case.
    const double w = r.text.width;
    ASSERT_GT(w, 0.0);
    expectPt(r.sun_x1, r.sun_y1, {0, 0});
    expectPt(r.sun_x2, r.sun_y2, {25 + w, 0});
    expectPt(r.arr.x, r.arr.y, {10, 0});
    // A text inside the arc: the line still runs the overrun (2 at paper scale 10) past
    // the terminal.
    setPaperScale(10.0);
    p[2] = {3, 0};
    fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "RADIUS_DIMENSION");
    // The end is the terminal at 10 plus 2 * 10 of overrun, which is 30. The text point at x = 3
    // has no influence on it.
    expectPt(fs[0].as<sxf::RadiusDimRec>().sun_x2, fs[0].as<sxf::RadiusDimRec>().sun_y2, {30, 0});
    setPaperScale(1.0);
    p[2] = {25, 0};
    d->m_dimAttr.kmDimA_SetInsideDir();
    fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "LINE RADIUS_DIMENSION");
    const auto& l = fs[0].as<sxf::LineRec>();
    expectPt(l.start_x, l.start_y, {0, 0});
    // This line starts at the centre and ends at point 3 plus the text width, 40 + w. The outside
    // case above used point 2 and gave 25 + w.
    expectPt(l.end_x, l.end_y, {40 + w, 0});
    const auto& r2 = fs[1].as<sxf::RadiusDimRec>();
    expectPt(r2.sun_x2, r2.sun_y2, {10, 0});
    EXPECT_EQ(r2.arr.code2, 1);
}

// Both kinds treat leaders alike, so they are driven through the base class and its access to
// points and leader direction. Modes 2 and 3 add one LINE under the text, mode 0 adds nothing, and
// mode 4 returns 0 although the dimension feature is written.
TEST_F(SxfDimWrite, RadiusAndDiameterLeaderModes) {
    CZlDimr* r = own(dimradtest::makeDimr(grp(), {0, 0}, {10, 0}, {25, 0}));
    CZlDimd* d = own(dimradtest::makeDimd(grp(), {0, 0}, {10, 0}, {25, 0}));
    for (CZlDim* dim : {static_cast<CZlDim*>(r), static_cast<CZlDim*>(d)}) {
        const std::string feature = dim == r ? "RADIUS_DIMENSION" : "DIAMETER_DIMENSION";
        tagDVT2D* p = dim->_ckDimbdrPts();
        *dim->_ckDimbdrLeaderDir() = {-1, 0};
        p[3] = {20, 20};
        for (const int mode : {0, 2, 3, 4}) {
            dim->m_dimAttr.m_byLeaderMode = BYTE(mode);
            int result = -1;
            const auto fs = writeOne(dim, &result);
            EXPECT_EQ(result, mode <= 3 ? 1 : 0) << mode;
            if (mode == 2 || mode == 3) {
                ASSERT_EQ(namesOf(fs), feature + " LINE") << mode;
                const auto& l = fs[1].as<sxf::LineRec>();
                expectPt(l.start_x, l.start_y, {20, 20});
                const double w = dim == r ? fs[0].as<sxf::RadiusDimRec>().text.width
                                          : fs[0].as<sxf::DiameterDimRec>().text.width;
                // The leader direction is (-1, 0), so the line from point 3 at x = 20 goes left by
                // the text width. A writer that ignored the direction would end at 20 + w.
                expectPt(l.end_x, l.end_y, {20 - w, 20});
            } else {
                EXPECT_EQ(namesOf(fs), feature) << mode;
            }
        }
    }
}

// The line of a diameter is first extended past both marks by the overrun, then one end may be
// moved to take in the text. The cases cover a text outside, a missing second terminal and a text
// that needs no longer line.
TEST_F(SxfDimWrite, DiameterOverrunTextSideAndSecondTerminal) {
    CZlDimd* d = own(dimradtest::makeDimd(grp(), {0, 0}, {10, 0}, {20, 0}));
    tagDVT2D* p = d->m_dimd.pts;
    p[2] = {20, 0};
    p[3] = {30, 0};
    d->m_dimAttr.m_byLeaderMode = 0;
    d->m_dimAttr.kmDimA_SetOutsideDir();
    d->m_dimd.shaftLength = 2.0;
    d->m_dimAttr.m_byTermStart = 1;
    d->m_dimAttr.m_byTermEnd = 1;
    auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "DIAMETER_DIMENSION");
    const auto& r = fs[0].as<sxf::DiameterDimRec>();
    const double w = r.text.width;
    // (12, 0) to (-12, 0); the end nearer the text then goes to the leader end plus the text.
    expectPt(r.sun_x1, r.sun_y1, {30 + w, 0});
    expectPt(r.sun_x2, r.sun_y2, {-12, 0});
    expectPt(r.arr1.x, r.arr1.y, {10, 0});
    expectPt(r.arr2.x, r.arr2.y, {-10, 0});
    EXPECT_EQ(r.arr2.code1, 9);
    EXPECT_EQ(r.arr2.code2, 2);
    // No second terminal: the dot at the line's second end.
    d->m_dimAttr.m_byTermEnd = 0;
    fs = writeOne(d);
    const auto& r2 = fs.at(0).as<sxf::DiameterDimRec>();
    EXPECT_EQ(r2.arr2.code1, 7);
    EXPECT_EQ(r2.arr2.r, 1e-6);
    // The missing terminal's dot goes to the end of the line at -12, overrun included, and not to
    // the circle at -10 where the real terminal stood.
    expectPt(r2.arr2.x, r2.arr2.y, {-12, 0});
    // A text inside the box of a slanted diameter keeps both ends.
    p[1] = {10, 10};
    p[2] = {2, 3};
    fs = writeOne(d);
    const auto& r3 = fs.at(0).as<sxf::DiameterDimRec>();
    // The half length is sqrt(200) + 2, about 16.14; divided by sqrt(2) it gives about 11.41 for
    // each coordinate. Point 2 at (2, 3) lies within the box of that line, so neither end moves,
    // even though point 3 is still at (30, 0).
    const double k = (std::hypot(10.0, 10.0) + 2.0) / std::sqrt(2.0);
    expectPt(r3.sun_x1, r3.sun_y1, {k, k});
    expectPt(r3.sun_x2, r3.sun_y2, {-k, -k});
}

// The shortened radius line of a large arc does not reach the centre. The feature holds the
// straight part between points 2 and 1, and the polyline goes on from point 2 through 3 to 4, so
// the two meet without a gap. The terminal kind changes the head but not this pair.
TEST_F(SxfDimWrite, LargeArcRadiusAlwaysWritesItsJog) {
    for (const int kind : {0, 1, 4}) {
        auto* d = static_cast<CZlDimb*>(tvtest::dimKindAt(grp(), 16, 1.0));
        own(d);
        d->m_dimAttr.m_byTermStart = BYTE(kind);
        const tagDVT2D* p = d->m_dimb.pts;
        const auto fs = writeOne(d);
        ASSERT_EQ(namesOf(fs), "RADIUS_DIMENSION POLYLINE");
        const auto& r = fs[0].as<sxf::RadiusDimRec>();
        EXPECT_EQ(r.arr.code1, kind == 4 ? 7 : 9);
        // Kind 0 has no side and gets 0. The other kinds get 1 for inside and 2 for outside, the
        // dot of kind 4 included.
        EXPECT_EQ(r.arr.code2, kind == 0 ? 0 : d->m_dimAttr.kmDimA_dir() ? 1 : 2);
        // The divisor depends on the kind: a length of 3.0 gives 0.4 for kind 1 and 1.2 for kinds
        // 0 and 4.
        EXPECT_NEAR(r.arr.r, 3.0 / (kind == 1 ? 7.5 : 2.5), 1e-12);
        expectPt(r.sun_x1, r.sun_y1, p[2]);
        expectPt(r.sun_x2, r.sun_y2, p[1]);
        const auto& j = fs[1].as<sxf::PolylineRec>();
        ASSERT_EQ(j.number, 3);
        for (size_t i = 0; i < 3; ++i) expectPt(j.x[i], j.y[i], p[i + 2]);
    }
}

// Terminals outside the arc add a tail at each arc end as a separate LINE, while terminals inside
// leave the angular feature alone. The arc itself, 0 to 90 degrees at radius 10 * s, is the same
// either way.
TEST_F(SxfDimWrite, AngleArcTerminalsTailsAndStubs) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        auto* d = own(dimradtest::makeDima(grp(), {0, 0}, {10 * s, 0}, {0, 10 * s}, {7 * s, 7 * s}));
        tagDVT2D* p = d->m_dima.pts;
        // P1 is moved out to 20 * s so that it differs from the arc end A1 at 10 * s. The hidden
        // extension line takes its direction from P1 to A1, which here points at the centre; its
        // first end is therefore at 10 * s + 0.5 and its second at 10 * s - 0.5.
        p[1] = {20 * s, 0};
        p[3] = {10 * s, 0};
        p[4] = {0, 10 * s};
        d->m_dimAttr.m_byLeaderMode = 0;
        d->m_dimAttr.m_byTermStart = 0;
        d->m_dimAttr.m_byTermEnd = 1;
        d->m_dimAttr.ckSetDimA_sw1(0);
        for (const bool inside : {true, false}) {
            if (inside) d->m_dimAttr.kmDimA_SetInsideDir();
            else d->m_dimAttr.kmDimA_SetOutsideDir();
            const auto fs = writeOne(d);
            ASSERT_EQ(namesOf(fs), inside ? "ANGULAR_DIMENSION" : "ANGULAR_DIMENSION LINE LINE");
            const auto& r = fs[0].as<sxf::AngularDimRec>();
            EXPECT_NEAR(r.radius, 10 * s, 1e-9 * s);
            EXPECT_NEAR(r.angle0, 0.0, 1e-9);
            EXPECT_NEAR(r.angle1, 90.0, 1e-9);
            EXPECT_EQ(r.arr1.code1, 7);
            EXPECT_EQ(r.arr1.r, 1e-6);
            EXPECT_EQ(r.arr2.code1, 9);
            // The hidden first extension line: length 1 centred on A1 along P1 to A1.
            const tagDVT2D a{r.ext1.ho1_x, r.ext1.ho1_y}, b{r.ext1.ho2_x, r.ext1.ho2_y};
            expectPt(a.x, a.y, {10 * s + 0.5, 0}, 1e-9 * s);
            expectPt(b.x, b.y, {10 * s - 0.5, 0}, 1e-9 * s);
            if (!inside) {
                // Tails of the tail length from the arc ends, along the tangents.
                for (size_t i : {1u, 2u}) {
                    const auto& l = fs[i].as<sxf::LineRec>();
                    EXPECT_NEAR(distOf(l.start_x, l.start_y, l.end_x, l.end_y), 2.0, 1e-9 * s + 1e-9);
                }
                expectPt(fs[1].as<sxf::LineRec>().start_x, fs[1].as<sxf::LineRec>().start_y, p[3], 1e-9 * s);
                // The tangent of the arc at (10 * s, 0) is vertical, so the tail keeps its x. The
                // length 2 checked above is a paper length and does not grow with s.
                EXPECT_NEAR(fs[1].as<sxf::LineRec>().end_x, 10 * s, 1e-9 * s);
            }
        }
    }
}

// An arc length is written without a dimension feature, as separate arcs, lines, circles and a
// text. Hidden parts are simply left out, so the list of names shows exactly which parts were
// switched on.
TEST_F(SxfDimWrite, ArcLengthAsPrimitives) {
    auto* d = static_cast<CZlDimk*>(tvtest::dimKindAt(grp(), 6, 1.0));
    own(d);
    // Mode 0 keeps the arc in one piece. With mode 1 it is split around the text, and the list of
    // names would begin with two arcs.
    db->ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
    d->m_dimAttr.m_byLeaderMode = 0;
    d->m_dimAttr.kmDimA_SetInsideDir();
    // Kind 4 is drawn as two circles about one centre at each arc end, with radii of one twelfth
    // and one sixth of the terminal length. That makes the four CIRCLE features.
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 4;
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(0);
    // The text takes its colour from the second colour field, so an index other than 1 shows that
    // the first one was not used.
    d->m_mcColor2.setIndex(2);
    auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "ARC LINE CIRCLE CIRCLE CIRCLE CIRCLE TEXT");
    const auto& arc = fs[0].as<sxf::ArcRec>();
    EXPECT_EQ(arc.direction, 0);
    const double r = d->m_dima.termLengthStart / 6.0;
    EXPECT_NEAR(fs[2].as<sxf::CircleRec>().radius, r / 2, 1e-12);
    EXPECT_NEAR(fs[3].as<sxf::CircleRec>().radius, r, 1e-12);
    EXPECT_EQ(fs[2].as<sxf::CircleRec>().center_x, fs[3].as<sxf::CircleRec>().center_x);
    EXPECT_EQ(fs[6].as<sxf::TextRec>().color, 2);
    // Arc ends that coincide: a circle.
    d->m_dima.pts[4] = d->m_dima.pts[3];
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 0;
    d->m_dimAttr.kmDimA_SetOutsideDir();
    fs = writeOne(d);
    ASSERT_GE(fs.size(), 1u);
    EXPECT_EQ(fs[0].name.toStdString(), "CIRCLE");
    // Outside terminals: two tails after the arc.
    d = static_cast<CZlDimk*>(tvtest::dimKindAt(grp(), 6, 1.0));
    own(d);
    d->m_dimAttr.m_byLeaderMode = 0;
    d->m_dimAttr.kmDimA_SetOutsideDir();
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 2;
    d->m_dimAttr.ckSetDimA_sw1(0);
    d->m_dimAttr.ckSetDimA_sw2(0);
    // Two of the four lines are the tails. Both extension lines are off, so the other two come
    // from the terminals of kind 2, one for each end.
    EXPECT_EQ(namesOf(writeOne(d)), "ARC LINE LINE LINE LINE TEXT");
}

namespace {

// A drawing of one linear, angle, radius and diameter dimension of size s about c (and a text
// of the stroke font), written whole and read back into a new drawing.
class SxfDimRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // New drawings at the paper scale ps.
    void fresh(double ps) {
        // New drawings for each case leave one dimension of each kind in them, which firstOf()
        // relies on. Pointers taken from the earlier drawings must not be used after this call.
        src = sxftest::newDb();
        dst = sxftest::newDb();
        src->ckGetCZlEnv()->ckSetPScaleEx(ps);
        // Terminal lengths and overruns are scaled to drawing size on writing and have to be
        // divided again on reading, so both drawings need the same paper scale.
        dst->ckGetCZlEnv()->ckSetPScaleEx(ps);
    }
    // A text of the stroke font at c, which puts that font in the file's table.
    void addFontText(const tagDVT2D& c) {
        CZlEntGrp* g = src->thisEntGrpRoot();
        auto* t = dynamic_cast<CZlAText*>(CZlEnt::ckCreate(10, g));
        // A failed assertion leaves only this helper. The calling test goes on, without the text.
        ASSERT_TRUE(t);
        t->m_str = QStringLiteral("T");
        t->m_vtRef = c;
        t->m_font = texttest::strokeFont(3.5, 3.5);
        t->m_wLayer = 1;
        t->m_mcColor1.setIndex(1);
        t->m_byPen1 = t->m_byLType = 1;
        t->ckCalReg2D(nullptr, g);
        g->ckInc(t, 1, 0, nullptr);
    }
    // Writes the source drawing whole into the file and reads it into the other; false on a
    // failure. The origin is where the file's coordinates start in the source.
    bool writeAndRead(const QString& name, tagDVT2D* origin) {
        CZlEntGrp* g = src->thisEntGrpRoot();
        // The lower left corner of the whole drawing becomes the zero point of the file. A point
        // read back is therefore the source point minus this corner, and the tests add it again
        // before comparing.
        CKDReg2D extent(0, 0, 0, 0);
        g->ckGetReg2D(&extent);
        *origin = extent.vmin;
        const QString path = dir.filePath(name);
        // This is the group's own writer, which makes the whole file with its tables. The
        // conversion tables of each drawing are cleared once its write or read has succeeded.
        if (g->ckWriteSXF(path) != 1) return false;
        src->ckClearSXFCvTab(1);
        if (dst->thisEntGrpRoot()->ckReadSXF(path) != 1) return false;
        dst->ckClearSXFCvTab(0);
        for (const QString& b : boxes.texts) ADD_FAILURE() << "box: " << b.toStdString();
        boxes.texts.clear();
        return true;
    }
    std::unique_ptr<CZlBase> src = sxftest::newDb();
    std::unique_ptr<CZlBase> dst = sxftest::newDb();
    sxftest::Boxes boxes;
    QTemporaryDir dir;
};

// Searches in the order of the group and gives null when nothing matches, so callers check the
// result before using it. The cast also accepts classes derived from D; with several matches the
// earliest wins.
template <class D> D* firstOf(CZlEntGrp* g) {
    for (int i = 0; i < g->ckGetEntCn(); ++i)
        if (auto* d = dynamic_cast<D*>(g->ckGetEntAt(i))) return d;
    return nullptr;
}

} // namespace

TEST_F(SxfDimRoundTrip, DimensionsComeBackAsDimensions) {
    const struct {
        double s, ps; // size and paper scale
    } cases[] = {{1e-3, 1.0}, {1.0, 1.0}, {1e7, 1.0}, {1e-3, 10.0}, {1.0, 10.0}, {1e7, 10.0}};
    for (const auto& [s, ps] : cases) {
        fresh(ps);
        CZlEntGrp* g = src->thisEntGrpRoot();
        const tagDVT2D c{3 * s, -2 * s};
        // The kinds are, in order, linear, angle, radius and diameter. Line mode 0 keeps leaders
        // out, so no loose lines are written beside the features.
        for (const int kind : {0, 4, 7, 11}) {
            CZlDim* d = tvtest::dimKindAt(g, kind, s, c);
            d->m_dimAttr.m_byLeaderMode = 0;
            g->ckInc(d, 1, 0, nullptr);
        }
        addFontText(c);
        tagDVT2D o{};
        // Size and paper scale are part of the name, so the cases use different files in the one
        // temporary directory.
        ASSERT_TRUE(writeAndRead(QStringLiteral("round%1_%2.sfc").arg(int(std::log10(s))).arg(int(ps)), &o)) << s;
        CZlEntGrp* h = dst->thisEntGrpRoot();
        // At s = 1e7 the product s * 1e-7 is about 1, so the tolerance is 1e-6 at all three sizes
        // and would grow only beyond that. For the largest size this is a very small relative
        // error.
        const double tol = 1e-6 * std::max(1.0, s * 1e-7);
        auto near = [&](const tagDVT2D& got, const tagDVT2D& want, const char* what) {
            EXPECT_NEAR(got.x + o.x, want.x, tol) << what << " " << s;
            EXPECT_NEAR(got.y + o.y, want.y, tol) << what << " " << s;
        };
        const auto* l0 = firstOf<CZlDiml>(g);
        const auto* l1 = firstOf<CZlDiml>(h);
        ASSERT_TRUE(l1) << s;
        // Points 0 and 1 are the measured points, 4 and 5 the ends of the dimension line. Other
        // points are not compared here.
        for (int i : {0, 1, 4, 5}) near(l1->m_diml.pts[i], l0->m_diml.pts[i], "linear");
        const auto* a0 = firstOf<CZlDima>(g);
        const auto* a1 = firstOf<CZlDima>(h);
        ASSERT_TRUE(a1) << s;
        for (int i : {0, 3, 4}) near(a1->m_dima.pts[i], a0->m_dima.pts[i], "angle");
        const auto* r0 = firstOf<CZlDimr>(g);
        const auto* r1 = firstOf<CZlDimr>(h);
        ASSERT_TRUE(r1) << s;
        for (int i : {0, 1}) near(r1->m_dimr.pts[i], r0->m_dimr.pts[i], "radius");
        const auto* d0 = firstOf<CZlDimd>(g);
        const auto* d1 = firstOf<CZlDimd>(h);
        ASSERT_TRUE(d1) << s;
        near(d1->m_dimd.pts[0], d0->m_dimd.pts[0], "diameter centre");
        const tagDVT2D m = d0->m_dimd.pts[0], t1 = d0->m_dimd.pts[1];
        const tagDVT2D got{d1->m_dimd.pts[1].x + o.x, d1->m_dimd.pts[1].y + o.y};
        // Either end of a diameter may come back as its mark. The other end is the mirror image 2
        // * m - t1: with the centre at 3 and the mark at 13 it is -7. The smaller of the two
        // distances counts.
        const double off = std::min(distOf(got.x, got.y, t1.x, t1.y), distOf(got.x, got.y, 2 * m.x - t1.x, 2 * m.y - t1.y));
        EXPECT_NEAR(off, 0.0, tol) << "diameter mark " << s;
    }
}

namespace {

// The ends of a diameter dimension's drawn line (text width 0), origin added.
std::pair<tagDVT2D, tagDVT2D> diameterLineOf(const CZlDimd& d, double ps, const tagDVT2D& o) {
    tagDVT2D e0{}, e1{};
    // The method is not const, hence the cast. A text width of 0 keeps the text from lengthening
    // the line, so two drawings can be compared by their geometry alone.
    const_cast<CZlDimd&>(d).ckGetDimentionVt(0.0, ps, &e0, &e1);
    return {{e0.x + o.x, e0.y + o.y}, {e1.x + o.x, e1.y + o.y}};
}

} // namespace

TEST_F(SxfDimRoundTrip, PaperSizesOverrunsAndDiameterLineComeBack) {
    // Terminal lengths and overruns are paper millimetres: they come back unchanged at every
    // size and paper scale; the diameter's line keeps its ends and gains no auxiliary arc.
    const struct {
        double s, ps; // size and paper scale
    } cases[] = {{1e-3, 1.0}, {1.0, 1.0}, {1e7, 1.0}, {1e-3, 10.0}, {1.0, 10.0}, {1e7, 10.0}};
    for (const auto& [s, ps] : cases) {
        SCOPED_TRACE(testing::Message() << "size " << s << " paper scale " << ps);
        fresh(ps);
        CZlEntGrp* g = src->thisEntGrpRoot();
        const tagDVT2D c{-4 * s, 7 * s};
        auto* lin = static_cast<CZlDiml*>(tvtest::dimKindAt(g, 0, s, c));
        lin->m_diml.shaftLength = 2.0;
        // Differs from the first overrun so that a swap of the two ends on the way through the
        // file would be noticed.
        lin->m_diml.shaftLength2 = 1.5;
        lin->m_diml.termLengthStart = lin->m_diml.termLengthEnd = 3.0;
        auto* rad = static_cast<CZlDimr*>(tvtest::dimKindAt(g, 7, s, c));
        auto* dia = static_cast<CZlDimd*>(tvtest::dimKindAt(g, 11, s, c));
        // The list type is spelled out because the three pointers have different types, from which
        // a plain braced list could not deduce one.
        for (CZlDim* d : std::initializer_list<CZlDim*>{lin, rad, dia}) {
            d->m_dimAttr.m_byLeaderMode = 0;
            d->m_dimAttr.kmDimA_SetOutsideDir();
            // The lengths and the side were changed after the entity was made, so its points and
            // then its extent are updated before it joins the group. The extent is what the file
            // origin and the box comparisons below are taken from.
            d->ckChxEntPnt(g, nullptr, 1, nullptr);
            d->ckCalReg2D(nullptr, g);
            g->ckInc(d, 1, 0, nullptr);
        }
        addFontText(c);
        tagDVT2D o{};
        ASSERT_TRUE(writeAndRead(QStringLiteral("paper%1_%2.sfc").arg(int(std::log10(s))).arg(int(ps)), &o));
        CZlEntGrp* h = dst->thisEntGrpRoot();

        const auto* l1 = firstOf<CZlDiml>(h);
        const auto* r1 = firstOf<CZlDimr>(h);
        const auto* d1 = firstOf<CZlDimd>(h);
        ASSERT_TRUE(l1 && r1 && d1);
        EXPECT_NEAR(l1->m_diml.termLengthStart, 3.0, 1e-6);
        EXPECT_NEAR(l1->m_diml.termLengthEnd, 3.0, 1e-6);
        EXPECT_NEAR(l1->m_diml.shaftLength, 2.0, 1e-6);
        EXPECT_NEAR(l1->m_diml.shaftLength2, 1.5, 1e-6);
        EXPECT_EQ(l1->m_dimAttr.kmDimA_dir(), 0);
        EXPECT_NEAR(r1->m_dimr.termLength, rad->m_dimr.termLength, 1e-6);
        EXPECT_NEAR(r1->m_dimr.shaftLength, rad->m_dimr.shaftLength, 1e-6);
        EXPECT_NEAR(d1->m_dimd.termLength, dia->m_dimd.termLength, 1e-6);
        EXPECT_NEAR(d1->m_dimd.shaftLength, dia->m_dimd.shaftLength, 1e-6);
        EXPECT_EQ(d1->m_dimAttr.kmDimA_dir(), 0);

        auto* drawn = const_cast<CZlDimd*>(d1);
        EXPECT_TRUE(dimradtest::piecesWith(*drawn, CZlDimd::FIG_AUX).empty());
        EXPECT_FALSE(dimradtest::piecesWith(*drawn, CZlDimd::FIG_LINE).empty());
        // The drawn diameter line: the same two ends (in either order).
        const double tol = 1e-6 * std::max(1.0, s * 1e-7) + 1e-9 * s;
        // The source line is already in source coordinates, so its origin is zero; the line read
        // back needs the file origin added.
        const auto [w0, w1] = diameterLineOf(*dia, ps, {0, 0});
        const auto [g0, g1] = diameterLineOf(*d1, ps, o);
        const double same = distOf(g0.x, g0.y, w0.x, w0.y) + distOf(g1.x, g1.y, w1.x, w1.y);
        const double swapped = distOf(g0.x, g0.y, w1.x, w1.y) + distOf(g1.x, g1.y, w0.x, w0.y);
        // Each sum pairs both ends at once, so one end cannot be matched twice. A line with one
        // correct end and one wrong end fails in both pairings.
        EXPECT_NEAR(std::min(same, swapped), 0.0, tol);
        CKDReg2D box0(0, 0, 0, 0), box1(0, 0, 0, 0);
        ASSERT_EQ(dia->ckGetReg2D(&box0), 1);
        ASSERT_EQ(drawn->ckGetReg2D(&box1), 1);
        // The read-back extent is the original's (no longer line, no arc, text of its size).
        EXPECT_NEAR(box1.vmin.x + o.x, box0.vmin.x, 1e-6 * s);
        EXPECT_NEAR(box1.vmin.y + o.y, box0.vmin.y, 1e-6 * s);
        EXPECT_NEAR(box1.vmax.x + o.x, box0.vmax.x, 1e-6 * s);
        EXPECT_NEAR(box1.vmax.y + o.y, box0.vmax.y, 1e-6 * s);
        // The radius's text where it was (its height the same), its line as long.
        ASSERT_EQ(rad->ckGetReg2D(&box0), 1);
        ASSERT_EQ(const_cast<CZlDimr*>(r1)->ckGetReg2D(&box1), 1);
        EXPECT_NEAR(box1.vmin.x + o.x, box0.vmin.x, 1e-6 * s);
        EXPECT_NEAR(box1.vmin.y + o.y, box0.vmin.y, 1e-6 * s);
        EXPECT_NEAR(box1.vmax.x + o.x, box0.vmax.x, 1e-6 * s);
        EXPECT_NEAR(box1.vmax.y + o.y, box0.vmax.y, 1e-6 * s);
    }
}

// The terminals' side (inside or outside the arc) of radius and diameter dimensions comes back
// with them at every size.
TEST_F(SxfDimRoundTrip, TerminalSidesComeBack) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const bool inside : {false, true}) {
            SCOPED_TRACE(testing::Message() << "size " << s << (inside ? " inside" : " outside"));
            fresh(1.0);
            CZlEntGrp* g = src->thisEntGrpRoot();
            const tagDVT2D c{2 * s, -3 * s};
            // Radius and diameter only; kinds 7 and 11 are the same ones as in the other round
            // trips.
            for (const int kind : {7, 11}) {
                CZlDim* d = tvtest::dimKindAt(g, kind, s, c);
                d->m_dimAttr.m_byLeaderMode = 0;
                if (inside) d->m_dimAttr.kmDimA_SetInsideDir();
                else d->m_dimAttr.kmDimA_SetOutsideDir();
                d->ckChxEntPnt(g, nullptr, 1, nullptr);
                d->ckCalReg2D(nullptr, g);
                g->ckInc(d, 1, 0, nullptr);
            }
            addFontText(c);
            tagDVT2D o{};
            ASSERT_TRUE(writeAndRead(QStringLiteral("side%1_%2.sfc").arg(int(std::log10(s))).arg(int(inside)), &o));
            const auto* r1 = firstOf<CZlDimr>(dst->thisEntGrpRoot());
            const auto* d1 = firstOf<CZlDimd>(dst->thisEntGrpRoot());
            ASSERT_TRUE(r1 && d1);
            // The direction flag reads 1 for inside and 0 for outside. Running both values rules
            // out a reader that leaves the flag at one fixed setting.
            EXPECT_EQ(r1->m_dimAttr.kmDimA_dir(), inside ? 1 : 0);
            EXPECT_EQ(d1->m_dimAttr.kmDimA_dir(), inside ? 1 : 0);
        }
    }
}

// Uses open(), ckWriteSXF() and close() directly, since writeOne() would report the expected
// message box as a failure and would not let the exception be checked.
TEST_F(SxfDimWrite, FailuresKeepWhatWasWrittenAndThrowOnBadAttributes) {
    // The library refuses a font code it was not given: the radius feature fails after the
    // outside text line was written, which stays; one box, 0.
    CZlDimr* d = own(dimradtest::makeDimr(grp(), {0, 0}, {10, 0}, {25, 0}));
    // With the terminals inside, the LINE that reaches the text is written before the radius
    // feature. That order is what leaves something in the file when the feature itself is refused.
    d->m_dimr.pts[3] = {40, 0};
    d->m_dimAttr.m_byLeaderMode = 0;
    d->m_dimAttr.kmDimA_SetInsideDir();
    // The tables written by open() hold one font, so code 99 names none of them. The line has no
    // font and is accepted.
    db->m_aSXFFontCv[0] = 99;
    ASSERT_TRUE(open());
    tagDVT2D o{0, 0};
    EXPECT_EQ(d->ckWriteSXF(grp(), &o), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("SXF出力エラー"))) << boxes.texts[0].toStdString();
    boxes.texts.clear();
    EXPECT_EQ(namesOf(close()), "LINE");
    // A pen beyond the width table throws before anything is written.
    db->m_aSXFFontCv[0] = 1;
    // The width table has entries for pens 1 to 8, so pen 9 is the first one outside. The font
    // code was put back before, which leaves the pen as the only cause.
    d->m_byPen1 = 9;
    ASSERT_TRUE(open());
    EXPECT_THROW(d->ckWriteSXF(grp(), &o), std::invalid_argument);
    // The file can still be closed and read after the exception, and its sheet is empty.
    EXPECT_EQ(namesOf(close()), "");
}

// A broad sweep of 20 kinds, 3 sizes and 3 line modes, 180 files in all. It checks that something
// is written and that the numbers are finite and in range, not that they have particular values.
TEST_F(SxfDimWrite, EveryKindAndLineModeWritesFiniteFeatures) {
    // Linear 0-3, angle 4-5, arc length 6, radius 7-10, diameter 11-13, half 14-15, large arc
    // 16-17, chamfer 18-19.
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (int kind = 0; kind < 20; ++kind) {
            for (const int mode : {0, 2, 5}) {
                CZlDim* d = own(tvtest::dimKindAt(grp(), kind, s, {s, -s}));
                d->m_dimAttr.m_byLeaderMode = BYTE(mode);
                if (mode == 2) {
                    // Kinds without a leader direction give null and are left as they are. The
                    // others get an upward leader, so that mode 2 has a defined direction.
                    if (tagDVT2D* dir = d->_ckDimbdrLeaderDir()) *dir = {0, 1};
                }
                int result = -1;
                // An origin other than zero takes the shift of coordinates through every kind as
                // well.
                const auto fs = writeOne(d, &result, {-s, -s});
                EXPECT_FALSE(fs.empty()) << kind << " " << mode << " " << s;
                // Modes 0 and 2 have to succeed for every kind. Mode 5 may return 0, because some
                // kinds do not support it, but it must still leave a feature in the file.
                EXPECT_TRUE(result == 1 || mode == 5) << kind << " " << mode << " " << s;
                for (const Feature& f : fs) {
                    if (f.name == "LINEAR_DIMENSION") {
                        const auto& r = f.as<sxf::LinearDimRec>();
                        for (double v : {r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2, r.ext1.ho1_x, r.ext1.ho2_y, r.ext2.ho1_x,
                                         r.ext2.ho2_y, r.arr1.r, r.arr2.r, r.text.text_x, r.text.height})
                            EXPECT_TRUE(std::isfinite(v)) << kind;
                    } else if (f.name == "ANGULAR_DIMENSION") {
                        const auto& r = f.as<sxf::AngularDimRec>();
                        EXPECT_GT(r.radius, 0.0);
                        for (double v : {r.angle0, r.angle1}) {
                            // Written angles are brought into the range from 0 up to but not
                            // including 360, so a negative angle or a full 360 would fail here.
                            EXPECT_GE(v, 0.0);
                            EXPECT_LT(v, 360.0);
                        }
                    } else if (f.name == "LABEL") {
                        const auto& r = f.as<sxf::LabelRec>();
                        ASSERT_EQ(r.vertex_number, 3);
                        for (double v : r.vertex_x) EXPECT_TRUE(std::isfinite(v)) << kind;
                    } else if (f.name == "ARC") {
                        const auto& r = f.as<sxf::ArcRec>();
                        EXPECT_TRUE(std::isfinite(r.start_angle) && std::isfinite(r.end_angle)) << kind;
                    }
                }
            }
        }
    }
}

// In line modes 4 and 5 the text lies beyond an arc end and the written arc is extended to reach
// under it. The text corners are set by hand, so the expected angles follow from them directly.
TEST_F(SxfDimWrite, AngleArcTakesInATextBeyondItsEnds) {
    auto* d = own(dimradtest::makeDima(grp(), {0, 0}, {10, 0}, {0, 10}, {7, 7}));
    tagDVT2D* p = d->m_dima.pts;
    p[3] = {10, 0};
    p[4] = {0, 10};
    const struct {
        int mode;
        tagDVT2D f1, f2;
        double a0, a1;
    } cases[] = {
        // Beyond the second end: on to the farther text corner.
        {4, {-5, 9}, {-8, 6}, 0.0, std::atan2(6.0, -8.0) * 180 / tvtest::kPi},
        // Beyond the first end.
        {5, {9, -5}, {6, -8}, 360.0 + std::atan2(-8.0, 6.0) * 180 / tvtest::kPi, 90.0},
        // Line mode 0 keeps the arc ends.
        {0, {-5, 9}, {-8, 6}, 0.0, 90.0},
    };
    for (const auto& c : cases) {
        d->m_dimAttr.m_byLeaderMode = BYTE(c.mode);
        d->m_textBox[0] = c.f1;
        d->m_textBox[1] = c.f2;
        const auto fs = writeOne(d);
        // Line modes other than 0 may add further features, so only the first one, the angular
        // dimension, is looked at.
        ASSERT_FALSE(fs.empty());
        const auto& r = fs[0].as<sxf::AngularDimRec>();
        EXPECT_NEAR(r.angle0, c.a0, 1e-9) << c.mode;
        EXPECT_NEAR(r.angle1, c.a1, 1e-9) << c.mode;
    }
}

TEST_F(SxfDimWrite, ArcLengthSplitByItsTextGap) {
    auto* d = static_cast<CZlDimk*>(tvtest::dimKindAt(grp(), 6, 1.0));
    own(d);
    // This mode leaves a gap in the arc for the text. With terminals and extension lines switched
    // off, the two arcs and the text are all that is written.
    db->ckGetCZlEnv()->kSetEnvDimMode_sstd(1);
    d->m_dimAttr.m_byLeaderMode = 0;
    d->m_dimAttr.kmDimA_SetInsideDir();
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 0;
    d->m_dimAttr.ckSetDimA_sw1(0);
    d->m_dimAttr.ckSetDimA_sw2(0);
    const auto fs = writeOne(d);
    ASSERT_EQ(namesOf(fs), "ARC ARC TEXT");
    const auto& a = fs[0].as<sxf::ArcRec>();
    const auto& b = fs[1].as<sxf::ArcRec>();
    EXPECT_EQ(a.center_x, b.center_x);
    EXPECT_EQ(a.radius, b.radius);
    // The gap lies between the parts, about the text point.
    const double mid = std::atan2(d->m_dima.pts[9].y - a.center_y, d->m_dima.pts[9].x - a.center_x) * 180 / tvtest::kPi;
    EXPECT_LT(a.end_angle, mid);
    EXPECT_GT(b.start_angle, mid);
    // The first part still begins at the arc end in point 3. Its angle is computed without
    // subtracting a centre, which is right only while the dimension is centred on the origin.
    EXPECT_NEAR(a.start_angle, std::atan2(d->m_dima.pts[3].y, d->m_dima.pts[3].x) * 180 / tvtest::kPi, 1e-9);
}

