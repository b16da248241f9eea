// Converting the dimension, label and balloon features of a read SXF sheet into entities:
// kinds, slants, terminal marks and lengths at several scales, the label and balloon forms by
// vertex count, and damaged records.

#include "sxf_test_fixture.h"

#include "db/core/circ.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimr.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"

#include <cmath>
#include <cstring>
#include <numbers>

using namespace sxftest;

namespace {

// The sizes run from 0.01 to 1e8 units for a length of 10 s. The usual tolerance of 1e-9 * max(1,
// s) stays at 1e-9 for the first two and grows to 0.01 at 1e7, where coordinates of 1e8 leave too
// few digits of a double for an absolute 1e-9.
constexpr double kRdimScales[] = {1e-3, 1.0, 1e7};

class ReadDim : public ::testing::Test {
protected:
    // Fills slot 1 of each conversion table, the slot that the helper records name in their layer,
    // colour, type, width and font fields. The tables belong to the base, so a test that replaces
    // db must call this again before it converts anything. The four values differ where it
    // matters: a pen of 3 can come from the width slot but not from the colour slot, which gives
    // 2.
    void SetUp() override {
        db->m_aSXFColorCv.SetAtGrow(1, 2);
        db->m_aSXFLTypeCv.SetAtGrow(1, 1);
        db->m_aSXFWidthCv.SetAtGrow(1, 3);
        db->m_aSXFFontCv.SetAtGrow(1, 0);
        db->ckGetCZlEnv()->ckGetPScale(&pscale, nullptr);
    }
    // Looks the group up anew at each call, so it follows db when a test swaps the base; a pointer
    // kept across the swap would dangle.
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    int count() { return grp()->ckGetEntCn(); }
    // Gives null when the entity is of another class, so the tests use it both to fetch an entity
    // and to ask what kind it is.
    template <class T>
    T* at(int i) {
        return dynamic_cast<T*>(grp()->ckGetEntAt(i));
    }

    // Declared before db, so it is built first and destroyed after it; boxes raised while the base
    // is created or torn down still find it alive. It also outlives each base a test swaps in, so
    // its texts add up until they are cleared.
    Boxes boxes;
    // Assigning a new base builds the new one first and then destroys the old one, along with the
    // entities that earlier pointers referred to.
    std::unique_ptr<CZlBase> db = newDb();
    // Holds the paper scale as SetUp read it. A test that sets another scale afterwards must work
    // with its own value, since this one is not refreshed.
    double pscale = 1.0;
};

sxf::DimText rdimText(double x, double y, const char* str = "10", int flag = 1) {
    sxf::DimText t{};
    t.flg = flag;
    t.font = 1;
    // The record is zeroed above and the copy stops one byte short of the field, so a terminator
    // remains even for a text that fills it.
    std::strncpy(t.str, str, sizeof t.str - 1);
    t.text_x = x;
    t.text_y = y;
    t.height = 3.5;
    t.width = 5.0;
    t.b_pnt = 1;
    t.direct = 1;
    return t;
}

sxf::Arrow rdimArrow(double x, double y, int code = 1, int inOut = 1, double size = 1.0) {
    // The fields are filled by position: code1 is the mark's kind, code2 tells inside (1) from
    // outside (2), then come the point and the size factor r.
    return sxf::Arrow{code, inOut, x, y, size};
}

// A linear dimension between (0, 0) and (10 s, 0) whose dimension line runs at height 5 s
// and whose extension lines lean by lean degrees from the normal.
sxf::LinearDimRec rdimLinear(double s, double lean) {
    sxf::LinearDimRec r{};
    r.layer = r.color = r.type = r.line_width = 1;
    // Sideways shift of the dimension line against the measured points. For s = 1 and a lean of 30
    // degrees it is 5 * 0.577 = 2.887, which puts the arrows at x = 2.887 and 12.887; a lean of 0
    // puts them straight above 0 and 10.
    const double dx = 5 * s * std::tan(lean * std::numbers::pi / 180.0);
    const double y = 5 * s;
    // The line runs s past the arrow at each end. The overrun test counts on exactly this length.
    r.sun_x1 = dx - s;
    r.sun_x2 = 10 * s + dx + s;
    r.sun_y1 = r.sun_y2 = y;
    // The extension line starts at 20 percent of the way from the measured point to the dimension
    // line and ends 20 percent beyond it. Both ends use the same factors for x and y, so its
    // direction carries the lean; for s = 1 it rises from y = 1 to y = 6.
    r.ext1 = {1, 0.0, 0.0, 0.2 * dx, 0.2 * y, 1.2 * dx, 1.2 * y};
    r.ext2 = {1, 10 * s, 0.0, 10 * s + 0.2 * dx, 0.2 * y, 10 * s + 1.2 * dx, 1.2 * y};
    r.arr1 = rdimArrow(dx, y);
    r.arr2 = rdimArrow(10 * s + dx, y);
    // Halfway between the two arrows, which is where the dimension itself would put the text.
    // Moving it from here is what turns the leader mode on.
    r.text = rdimText(5 * s + dx, y);
    return r;
}

} // namespace

// Converts an upright and two leaning dimensions at each size and checks that the slant is
// recovered from the geometry, since the record holds no angle of its own.
TEST_F(ReadDim, LinearSlantAndPointsAtScales) {
    struct Case {
        double lean;
        int kind;
        double slant;
    };
    // A lean to either side gives kind 6 and the same absolute slant; the sign is dropped in the
    // check below.
    const Case cases[] = {{0.0, 0, 0.0}, {30.0, 6, std::numbers::pi / 6}, {-30.0, 6, std::numbers::pi / 6}};
    for (const double s : kRdimScales) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " lean " << c.lean);
            db = newDb();
            SetUp();
            sxf::LinearDimRec r = rdimLinear(s, c.lean);
            ASSERT_EQ(grp()->_ckConvLinearDim(&r), 1);
            ASSERT_EQ(count(), 1);
            auto* d = at<CZlDiml>(0);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->m_dimAttr.m_byKind, c.kind);
            EXPECT_NEAR(std::fabs(d->m_diml.slantAngle), c.slant, 1e-9);
            const double tol = 1e-9 * std::max(1.0, s);
            // Points 4 and 5 are the arrow points, not the ends of the dimension line, which lie s
            // further out.
            EXPECT_NEAR(d->m_diml.pts[4].x, r.arr1.x, tol);
            EXPECT_NEAR(d->m_diml.pts[4].y, r.arr1.y, tol);
            EXPECT_NEAR(d->m_diml.pts[5].x, r.arr2.x, tol);
            EXPECT_NEAR(d->m_diml.pts[5].y, r.arr2.y, tol);
            EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("10"));
            EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 0); // the text sits where the dimension puts it
            EXPECT_EQ(d->m_wLayer, 1);
            // The value of width slot 1, so the pen went through the table and is not the record's
            // raw code 1.
            EXPECT_EQ(d->m_byPen1, 3);
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
}

// Checks how the two arrow codes of a record become terminal kinds, one common inside/outside flag
// and a terminal length.
TEST_F(ReadDim, LinearTerminalsFromArrowCodes) {
    struct Case {
        int code1, inOut1, code2, inOut2;
        int term1, term2;
        bool inside;
        double factor; // of size over the paper scale; 0: 4
    };
    // Arrow code 7 becomes kind 4, code 1 kind 1, code 8 kind 2 and code 0 no mark. The length
    // factor goes with the code: 7.5 for code 1, 2.5 for 7 and 8. Where one end has no mark, the
    // other end decides both the direction and the length, as the last two rows show from either
    // side.
    const Case cases[] = {
        {7, 1, 7, 1, 4, 4, true, 2.5},
        {1, 2, 1, 2, 1, 1, false, 7.5},
        {0, 0, 0, 0, 0, 0, true, 0.0},
        {0, 0, 7, 1, 0, 4, true, 2.5},
        {8, 2, 0, 0, 2, 0, false, 2.5},
    };
    for (const double s : kRdimScales) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " codes " << c.code1 << "/" << c.inOut1 << " "
                                            << c.code2 << "/" << c.inOut2);
            db = newDb();
            SetUp();
            sxf::LinearDimRec r = rdimLinear(s, 0.0);
            r.arr1.code1 = c.code1;
            r.arr1.code2 = c.inOut1;
            r.arr2.code1 = c.code2;
            r.arr2.code2 = c.inOut2;
            r.arr1.r = r.arr2.r = 0.8;
            ASSERT_EQ(grp()->_ckConvLinearDim(&r), 1);
            auto* d = at<CZlDiml>(0);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->m_dimAttr.m_byTermStart, c.term1);
            EXPECT_EQ(d->m_dimAttr.m_byTermEnd, c.term2);
            EXPECT_EQ(d->m_dimAttr.kmDimA_dir(), c.inside ? 1 : 0);
            // With size 0.8, code 1 gives 0.8 * 7.5 = 6 and code 7 gives 2, each divided by the
            // paper scale. With no mark at either end the length is a plain 4, not divided by the
            // scale.
            const double want = c.factor == 0.0 ? 4.0 : 0.8 * c.factor / pscale;
            EXPECT_NEAR(d->m_diml.termLengthStart, want, 1e-6);
        }
    }
}

// Converts one record twice into the same base, first with the text in its natural place and then
// moved, so that the difference between the two entities shows the move alone.
TEST_F(ReadDim, MovedTextKeepsTheRecordsPoint) {
    for (const double s : kRdimScales) {
        SCOPED_TRACE(s);
        db = newDb();
        SetUp();
        sxf::LinearDimRec r = rdimLinear(s, 0.0);
        ASSERT_EQ(grp()->_ckConvLinearDim(&r), 1);
        // The text moves by (2 s, s). Unequal steps make a swap of x and y show up in the offsets.
        r.text.text_x += 2 * s;
        r.text.text_y += s;
        ASSERT_EQ(grp()->_ckConvLinearDim(&r), 1);
        auto* still = at<CZlDiml>(0);
        auto* moved = at<CZlDiml>(1);
        ASSERT_TRUE(still && moved);
        EXPECT_EQ(moved->m_dimAttr.m_byLeaderMode, 1);
        // The offset grows by the move in paper units.
        const _CZlFont &f0 = still->m_strAttr.m_font, &f1 = moved->m_strAttr.m_font;
        EXPECT_NEAR(f1.m_dRefOffX - f0.m_dRefOffX, 2 * s / pscale, 1e-9 * std::max(1.0, s));
        EXPECT_NEAR(f1.m_dRefOffY - f0.m_dRefOffY, s / pscale, 1e-9 * std::max(1.0, s));
    }
}

// Puts four dimensions into one group and reads them back by index: angular 0, radius with the
// arrow inside 1, radius with it outside 2, diameter 3. The index checks rely on each conversion
// adding exactly one entity.
TEST_F(ReadDim, AngularRadiusDiameterKinds) {
    for (const double s : kRdimScales) {
        SCOPED_TRACE(s);
        db = newDb();
        SetUp();
        const double R = 10 * s;
        sxf::AngularDimRec a{};
        a.layer = a.color = a.type = a.line_width = 1;
        // The centre lies off the origin, so a conversion that took the arc's points relative to
        // the centre would miss the expected s + R.
        a.center_x = a.center_y = s;
        a.radius = R;
        a.angle0 = 0.0;
        a.angle1 = 90.0;
        a.ext1 = {0, s, s, s, s, s + R, s};
        a.ext2 = {0, s, s, s, s, s, s + R};
        a.arr1 = rdimArrow(s + R, s, 7);
        a.arr2 = rdimArrow(s, s + R, 7);
        // The middle of the quarter arc, at 45 degrees from the centre (s, s).
        a.text = rdimText(s + R * std::cos(std::numbers::pi / 4), s + R * std::sin(std::numbers::pi / 4));
        ASSERT_EQ(grp()->_ckConvAngularDim(&a), 1);

        sxf::RadiusDimRec rr{};
        rr.layer = rr.color = rr.type = rr.line_width = 1;
        rr.sun_x2 = R;
        rr.arr = rdimArrow(R, 0.0, 1, 1, 1.0);
        rr.text = rdimText(0.5 * R, 0.0);
        ASSERT_EQ(grp()->_ckConvRadiusDim(&rr), 1);
        // Only the arrow's side changes between the two radius records, so the step from kind 11
        // to kind 10 comes from this field alone.
        rr.arr.code2 = 2;
        ASSERT_EQ(grp()->_ckConvRadiusDim(&rr), 1);

        sxf::DiameterDimRec dd{};
        dd.layer = dd.color = dd.type = dd.line_width = 1;
        dd.sun_x1 = -R;
        dd.sun_x2 = R;
        dd.arr1 = rdimArrow(-R, 0.0);
        dd.arr2 = rdimArrow(R, 0.0);
        dd.text = rdimText(0.5 * R, 0.0);
        ASSERT_EQ(grp()->_ckConvDiameterDim(&dd), 1);
        ASSERT_EQ(count(), 4);

        auto* ang = at<CZlDima>(0);
        ASSERT_NE(ang, nullptr);
        EXPECT_EQ(ang->m_dimAttr.m_byKind, 8);
        EXPECT_EQ(ang->m_dimAttr.m_byTermStart, 4);
        EXPECT_EQ(ang->m_dima.shaftLength, 0.0); // arrows on the arc's ends
        EXPECT_EQ(ang->m_dima.shaftLength2, 0.0);
        // Points 3 and 4 are the arc's ends at 0 and 90 degrees, (s + R, s) and (s, s + R); one
        // coordinate of each is checked.
        EXPECT_NEAR(ang->m_dima.pts[3].x, s + R, 1e-9 * std::max(1.0, s));
        EXPECT_NEAR(ang->m_dima.pts[4].y, s + R, 1e-9 * std::max(1.0, s));

        auto* in = at<CZlDimr>(1);
        auto* out = at<CZlDimr>(2);
        ASSERT_TRUE(in && out);
        EXPECT_EQ(in->m_dimAttr.m_byKind, 11);
        EXPECT_EQ(out->m_dimAttr.m_byKind, 10);
        EXPECT_EQ(in->m_dimAttr.m_byTermStart, 1);
        EXPECT_NEAR(in->m_dimr.pts[1].x, R, 1e-9 * std::max(1.0, s));

        auto* dia = at<CZlDimd>(3);
        ASSERT_NE(dia, nullptr);
        EXPECT_EQ(dia->m_dimAttr.m_byKind, 13);
        // The record has no centre; point 0 is the middle between the arrows at -R and R.
        EXPECT_NEAR(dia->m_dimd.pts[0].x, 0.0, 1e-9 * std::max(1.0, s));
        // The text lies nearer the line's end: the first point is arrow 1.
        EXPECT_NEAR(dia->m_dimd.pts[1].x, -R, 1e-9 * std::max(1.0, s));
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// Runs each form of the dimension line at two paper scales and three sizes, checking that the
// overrun is found even when one end of the line says nothing about it.
TEST_F(ReadDim, DiameterOverrunFromTheEndOnItsRay) {
    // Arrows at (-R, 0) and (R, 0); the line's start runs o past the first arrow. Its end runs
    // o past the second, or was taken toward a text: far off the line (the start then holds
    // the overrun), near the centre off the line, or on the line short of its arrow (the start
    // holds it in both).
    struct Case {
        const char* what;
        double endX, endY; // in units of R, 0 for (R + o, 0)
        bool outside;
        double overrun; // in units of o
    };
    const Case cases[] = {
        {"both ends past", 0.0, 0.0, true, 1.0},  {"end far toward a text", 3.0, 1.0, true, 1.0},
        {"end near the centre", 0.3, 0.2, true, 1.0}, {"end short on the line", 0.5, 0.0, true, 1.0},
        {"inside, no overrun", 0.0, 0.0, false, 0.0},
    };
    for (const double ps : {1.0, 10.0}) {
        for (const double s : kRdimScales) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << " size " << s << " paper scale " << ps);
                db = newDb();
                SetUp();
                // Has to follow SetUp on the new base. The pscale member keeps the earlier value,
                // so the checks below divide by ps.
                db->ckGetCZlEnv()->ckSetPScaleEx(ps);
                // The overrun is made proportional to the paper scale, so after the conversion
                // divides by it the same 2 s is expected at both scales. At s = 1 and ps = 10 the
                // line runs 20 past the arrow and the entity holds 2.
                const double R = 10 * s, o = c.outside ? 2 * ps * s : 0.0;
                sxf::DiameterDimRec dd{};
                dd.layer = dd.color = dd.type = dd.line_width = 1;
                dd.sun_x1 = -R - o;
                // An endX of 0 marks the regular end at R + o. Other values are fractions of R, so
                // {3, 1} puts the end at (3 R, R), far off the line through the arrows.
                dd.sun_x2 = c.endX == 0.0 ? R + o : c.endX * R;
                dd.sun_y2 = c.endY * R;
                dd.arr1 = rdimArrow(-R, 0.0, 1, c.outside ? 2 : 1, 0.4);
                dd.arr2 = rdimArrow(R, 0.0, 1, c.outside ? 2 : 1, 0.4);
                // On the side of the first arrow, opposite to the text in the test of kinds. The
                // checks below therefore read point 1 from the entity and do not assume which
                // arrow it is.
                dd.text = rdimText(-0.5 * R, 0.0);
                ASSERT_EQ(grp()->_ckConvDiameterDim(&dd), 1);
                auto* d = at<CZlDimd>(0);
                ASSERT_NE(d, nullptr);
                EXPECT_NEAR(d->m_dimd.shaftLength, c.overrun * 2 * s, 1e-9 * std::max(1.0, s));
                // Arrow code 1 has the factor 7.5, so size 0.4 gives a length of 3 at paper scale
                // 1 and 0.3 at 10.
                EXPECT_NEAR(d->m_dimd.termLength, 0.4 * 7.5 / ps, 1e-6);
                // No auxiliary arcs: both reach their marks and are off.
                const tagDVT2D* p = d->m_dimd.pts;
                EXPECT_EQ(d->m_dimAttr.kmDimA_sw1(), 0);
                EXPECT_EQ(d->m_dimAttr.kmDimA_sw2(), 0);
                // The first auxiliary point falls on point 1 and the second on its mirror image
                // through the centre, 2 p0 - p1. The tolerance follows the size with no lower
                // bound, so it is 1e-12 at the smallest scale.
                EXPECT_NEAR(std::hypot(d->m_dimd.auxPt[0].x - p[1].x, d->m_dimd.auxPt[0].y - p[1].y), 0.0, 1e-9 * s);
                EXPECT_NEAR(std::hypot(d->m_dimd.auxPt[1].x + p[1].x - 2 * p[0].x,
                                       d->m_dimd.auxPt[1].y + p[1].y - 2 * p[0].y),
                            0.0, 1e-9 * s);
                EXPECT_TRUE(boxes.texts.empty());
            }
        }
    }
}

// Checks that lengths past the arrows are stored in paper units while points stay in drawing
// units, for linear and radius dimensions in the same group.
TEST_F(ReadDim, LinearOverrunsAndRadiusOverrunInPaperUnits) {
    for (const double ps : {1.0, 10.0}) {
        for (const double s : kRdimScales) {
            SCOPED_TRACE(testing::Message() << "size " << s << " paper scale " << ps);
            db = newDb();
            SetUp();
            db->ckGetCZlEnv()->ckSetPScaleEx(ps);
            const double tol = 1e-9 * std::max(1.0, s);
            // rdimLinear's line runs s past each arrow.
            sxf::LinearDimRec r = rdimLinear(s, 0.0);
            // Lengthens only the end, to 2 s past the second arrow against s past the first, so
            // the two stored overruns cannot be confused.
            r.sun_x2 += s;
            r.arr1.r = r.arr2.r = 0.8;
            ASSERT_EQ(grp()->_ckConvLinearDim(&r), 1);
            auto* l = at<CZlDiml>(0);
            ASSERT_NE(l, nullptr);
            EXPECT_NEAR(l->m_diml.shaftLength, s / ps, tol);
            EXPECT_NEAR(l->m_diml.shaftLength2, 2 * s / ps, tol);
            EXPECT_NEAR(l->m_diml.termLengthStart, 0.8 * 7.5 / ps, 1e-6);
            // A radius line running past its arrow, and one stopping short of it at a text
            // inside the arc.
            const double R = 10 * s;
            // The line ends at 1.5 R or 0.6 R with the arrow at R. The first is an overrun of 0.5
            // R, for instance 0.5 in paper units at s = 1 and ps = 10; the second must give 0 and
            // not a negative length.
            for (const double end : {1.5, 0.6}) {
                sxf::RadiusDimRec rr{};
                rr.layer = rr.color = rr.type = rr.line_width = 1;
                rr.sun_x2 = end * R;
                rr.arr = rdimArrow(R, 0.0, 1, 2, 0.8);
                rr.text = rdimText(0.5 * R, 0.0);
                ASSERT_EQ(grp()->_ckConvRadiusDim(&rr), 1);
            }
            auto* past = at<CZlDimr>(1);
            auto* shortOf = at<CZlDimr>(2);
            ASSERT_TRUE(past && shortOf);
            EXPECT_NEAR(past->m_dimr.shaftLength, 0.5 * R / ps, tol);
            EXPECT_EQ(shortOf->m_dimr.shaftLength, 0.0);
            EXPECT_NEAR(past->m_dimr.termLength, 0.8 * 7.5 / ps, 1e-6);
            // The auxiliary point stays at the arrow, although the line runs on to 1.5 R.
            EXPECT_NEAR(past->m_dimr.auxPt.x, R, tol);
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
}

namespace {

// Builds a label whose vertex count agrees with its arrays; the damaged cases alter the count
// afterwards. Arrow code 7 with size 1 leads to terminal kind 4 and a length of 2.5 over the paper
// scale.
sxf::LabelRec rdimLabel(std::vector<tagDVT2D> v, int textFlag = 1) {
    sxf::LabelRec r{};
    r.layer = r.color = r.type = r.line_width = 1;
    r.vertex_number = int(v.size());
    for (const tagDVT2D& p : v) {
        r.vertex_x.push_back(p.x);
        r.vertex_y.push_back(p.y);
    }
    r.arr_code = 7;
    r.arr_r = 1.0;
    // The text stands at the last vertex. An empty list falls back to the origin, because back()
    // on an empty vector is undefined.
    r.text = rdimText(v.empty() ? 0.0 : v.back().x, v.empty() ? 0.0 : v.back().y, "A1", textFlag);
    return r;
}

} // namespace

// Counts the entities of each class that a label produces, since the number and layout of its
// vertices decide whether it stays one entity or is split up.
TEST_F(ReadDim, LabelFormsByVertexCount) {
    struct Case {
        std::vector<tagDVT2D> v; // in units of the scale
        int leaderTexts, leaderLines, lines, texts;
    };
    // Two vertices, or three with a real last segment, become a single leader text. A repeated
    // last vertex leaves a shelf of no length, and the label splits into a leader line and a text.
    // Seven vertices have six segments: the leader line takes the first five points, so four
    // segments, and the other two become plain lines. With one vertex or none only the text is
    // left.
    const Case cases[] = {
        {{{0, 0}, {5, 5}}, 1, 0, 0, 0},
        {{{0, 0}, {5, 5}, {9, 5}}, 1, 0, 0, 0},
        {{{0, 0}, {5, 5}, {5, 5}}, 0, 1, 0, 1},
        {{{0, 0}, {5, 5}, {9, 5}, {9, 9}}, 0, 1, 0, 1},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, 0, 1, 2, 1},
        {{{3, 3}}, 0, 0, 0, 1},
        {{}, 0, 0, 0, 1},
    };
    for (const double s : kRdimScales) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " vertices " << c.v.size());
            db = newDb();
            SetUp();
            std::vector<tagDVT2D> v = c.v;
            for (tagDVT2D& p : v) p = {p.x * s, p.y * s};
            sxf::LabelRec r = rdimLabel(v);
            ASSERT_EQ(grp()->_ckConvLabel(&r), 1);
            int lt = 0, ll = 0, ln = 0, tx = 0;
            for (int i = 0; i < count(); ++i) {
                lt += at<CZlLtext>(i) != nullptr;
                ll += at<CZlLlin>(i) != nullptr;
                ln += at<CZlLine>(i) != nullptr;
                tx += at<CZlAText>(i) != nullptr;
            }
            EXPECT_EQ(lt, c.leaderTexts);
            EXPECT_EQ(ll, c.leaderLines);
            EXPECT_EQ(ln, c.lines);
            EXPECT_EQ(tx, c.texts);
            // Entered only for the single-entity form; in the split forms the first entity is of
            // another class and the cast gives null.
            if (auto* l = at<CZlLtext>(0)) {
                EXPECT_EQ(l->m_str, QStringLiteral("A1"));
                EXPECT_EQ(l->m_byTermKind, 4);
                EXPECT_NEAR(l->m_dTermSize, 2.5 / pscale, 1e-6);
                EXPECT_EQ(l->m_font.m_byPlace, 1); // knee left of the shelf end
                // The knee is the second vertex and the tip the first, also where the label has
                // only two vertices.
                EXPECT_NEAR(l->m_vtKnee.x, 5 * s, 1e-9 * std::max(1.0, s));
                EXPECT_NEAR(l->m_vtTip.y, 0.0, 1e-9 * std::max(1.0, s));
            }
            if (auto* l = at<CZlLlin>(0)) {
                // A leader line holds at most five points; shorter labels keep all of theirs, a
                // repeated one included.
                EXPECT_EQ(int(l->m_pts.size()), std::min<int>(5, int(v.size())));
                EXPECT_EQ(l->m_byTermKind, 4);
            }
        }
    }
}

// Converts one record three times with different vertex counts into the same group, so the entity
// indexes run on: 0 for the first form, 1 to 3 for the second, 4 and 5 for the third.
TEST_F(ReadDim, BalloonFormsByVertexCount) {
    for (const double s : kRdimScales) {
        SCOPED_TRACE(s);
        db = newDb();
        SetUp();
        const double tol = 1e-9 * std::max(1.0, s);
        sxf::BalloonRec b{};
        b.layer = b.color = b.type = b.line_width = 1;
        b.vertex_number = 2;
        b.vertex_x = {0.0, 3 * s};
        b.vertex_y = {0.0, 4 * s};
        b.radius = 2 * s;
        b.arr_code = 1;
        b.arr_r = 1.0;
        b.text = rdimText(0.0, 0.0, "7", 0); // the text is taken whatever its flag
        ASSERT_EQ(grp()->_ckConvBaloon(&b), 1);
        auto* bl = at<CZlBaln>(0);
        ASSERT_NE(bl, nullptr);
        // The line from (0, 0) to (3 s, 4 s) is 5 s long and the circle touches its end, so the
        // centre lies one radius of 2 s further along the direction (0.6, 0.8), at 7 s from the
        // start.
        EXPECT_NEAR(bl->m_vtCentre.x, 0.6 * 7 * s, tol);
        EXPECT_NEAR(bl->m_vtCentre.y, 0.8 * 7 * s, tol);
        // The size is the diameter, twice the record's radius of 2 s.
        EXPECT_NEAR(bl->m_dSize, 4 * s, tol);
        EXPECT_EQ(bl->m_str, QStringLiteral("7"));
        EXPECT_EQ(bl->m_byTermKind, 1);
        EXPECT_NEAR(bl->m_dTermSize, 7.5 / pscale, 1e-6);

        // Three vertices: circle touching the last, leader line, text.
        b.vertex_number = 3;
        // The last segment runs level to (4 s, 3 s). Adding the radius of 2 s along it puts the
        // centre at (6 s, 3 s).
        b.vertex_x = {0.0, 0.0, 4 * s};
        b.vertex_y = {0.0, 3 * s, 3 * s};
        b.text.flg = 1;
        ASSERT_EQ(grp()->_ckConvBaloon(&b), 1);
        ASSERT_EQ(count(), 4);
        auto* c = at<CZlCirc>(1);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->vc.x, 6 * s, tol);
        EXPECT_NEAR(c->vc.y, 3 * s, tol);
        EXPECT_NE(at<CZlLlin>(2), nullptr);
        EXPECT_NE(at<CZlAText>(3), nullptr);

        // One vertex: the circle about the text and the text.
        b.vertex_number = 1;
        // The vertex arrays still hold three entries starting at the origin, while the count is
        // now 1. Moving the text to 9 s shows that the circle follows the text and not the first
        // vertex.
        b.text.text_x = 9 * s;
        ASSERT_EQ(grp()->_ckConvBaloon(&b), 1);
        ASSERT_EQ(count(), 6);
        auto* c1 = at<CZlCirc>(4);
        ASSERT_NE(c1, nullptr);
        EXPECT_NEAR(c1->vc.x, 9 * s, tol);
        EXPECT_NE(at<CZlAText>(5), nullptr);
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST_F(ReadDim, LongTextIsCutAt256Bytes) {
    sxf::LabelRec r = rdimLabel({{0, 0}, {5, 5}});
    // Every byte is filled, so the conversion must bound its own reading of the field. 'A' takes
    // one byte, which makes the 256 characters expected below equal to 256 bytes.
    std::memset(r.text.str, 'A', sizeof r.text.str); // no terminator
    ASSERT_EQ(grp()->_ckConvLabel(&r), 1);
    auto* l = at<CZlLtext>(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->m_str.size(), 256);
}

// Each damaged record must make its conversion return 0, leave the group empty and raise exactly
// one message box.
TEST_F(ReadDim, DamagedRecordsFailWithOneBox) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        // Builds its own record from a sound one or a zeroed one, spoils one part and returns the
        // converter's result: 1 for success, 0 for failure.
        std::function<int(CZlEntGrp*)> run;
    };
    // The two cases named "after" fail on the text's font, which is reached when other entities of
    // the same feature have already been made. They hold only if the conversion takes those
    // entities back out. The count cases guard against reading vertices past the end of the
    // arrays.
    const std::vector<Case> cases = {
        {"linear NaN", [&](CZlEntGrp* g) { auto r = rdimLinear(1.0, 0.0); r.arr1.x = nan; return g->_ckConvLinearDim(&r); }},
        {"linear arrow code", [&](CZlEntGrp* g) { auto r = rdimLinear(1.0, 0.0); r.arr1.code1 = 12; return g->_ckConvLinearDim(&r); }},
        {"linear colour", [&](CZlEntGrp* g) { auto r = rdimLinear(1.0, 0.0); r.color = 40; return g->_ckConvLinearDim(&r); }},
        {"linear font", [&](CZlEntGrp* g) { auto r = rdimLinear(1.0, 0.0); r.text.font = -3; return g->_ckConvLinearDim(&r); }},
        {"angular infinite radius", [&](CZlEntGrp* g) { sxf::AngularDimRec r{}; r.layer = r.color = r.type = r.line_width = 1; r.radius = INFINITY; return g->_ckConvAngularDim(&r); }},
        {"radius NaN text", [&](CZlEntGrp* g) { sxf::RadiusDimRec r{}; r.layer = r.color = r.type = r.line_width = 1; r.text.height = nan; return g->_ckConvRadiusDim(&r); }},
        {"diameter NaN", [&](CZlEntGrp* g) { sxf::DiameterDimRec r{}; r.layer = r.color = r.type = r.line_width = 1; r.sun_x1 = nan; return g->_ckConvDiameterDim(&r); }},
        {"label count beyond arrays", [&](CZlEntGrp* g) { auto r = rdimLabel({{0, 0}, {5, 5}}); r.vertex_number = 3; return g->_ckConvLabel(&r); }},
        {"label negative count", [&](CZlEntGrp* g) { auto r = rdimLabel({{0, 0}, {5, 5}}); r.vertex_number = -1; return g->_ckConvLabel(&r); }},
        {"label NaN vertex", [&](CZlEntGrp* g) { auto r = rdimLabel({{0, 0}, {5, 5}, {7, 7}, {8, 8}}); r.vertex_y[3] = nan; return g->_ckConvLabel(&r); }},
        {"label font after its lines", [&](CZlEntGrp* g) { auto r = rdimLabel({{0, 0}, {5, 5}, {9, 5}, {9, 9}}); r.text.font = 99; return g->_ckConvLabel(&r); }},
        {"balloon font after its circle", [&](CZlEntGrp* g) { sxf::BalloonRec r{}; r.layer = r.color = r.type = r.line_width = 1; r.vertex_number = 1; r.vertex_x = {0.0}; r.vertex_y = {0.0}; r.arr_code = 1; r.text = rdimText(0.0, 0.0); r.text.font = 99; return g->_ckConvBaloon(&r); }},
        {"label arrow code", [&](CZlEntGrp* g) { auto r = rdimLabel({{0, 0}, {5, 5}}); r.arr_code = -1; return g->_ckConvLabel(&r); }},
        {"balloon count beyond arrays", [&](CZlEntGrp* g) { sxf::BalloonRec r{}; r.layer = r.color = r.type = r.line_width = 1; r.vertex_number = 2; r.vertex_x = {0.0}; r.vertex_y = {0.0}; return g->_ckConvBaloon(&r); }},
        {"balloon NaN radius", [&](CZlEntGrp* g) { sxf::BalloonRec r{}; r.layer = r.color = r.type = r.line_width = 1; r.radius = nan; return g->_ckConvBaloon(&r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db = newDb();
        SetUp();
        // The boxes live as long as the fixture, so without clearing them the count below would
        // include those of earlier cases.
        boxes.texts.clear();
        EXPECT_EQ(c.run(grp()), 0);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
}
