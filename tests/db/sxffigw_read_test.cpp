// Terminal lengths of the selected dimensions, leaders and balloons scaled by a factor, and the
// angle dimension whose extension line crosses its arc away from the arc's end.

#include "sxf_test_fixture.h"

#include "db/core/line.h"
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

// The terminal lengths of an entity: the two of linear and angle dimensions, else one.
std::vector<double> termLengths(CZlEnt* e) {
    if (auto* d = dynamic_cast<CZlDiml*>(e)) return {d->m_diml.termLengthStart, d->m_diml.termLengthEnd};
    if (auto* d = dynamic_cast<CZlDima*>(e)) return {d->m_dima.termLengthStart, d->m_dima.termLengthEnd};
    if (auto* d = dynamic_cast<CZlDimr*>(e)) return {d->m_dimr.termLength};
    if (auto* d = dynamic_cast<CZlDimd*>(e)) return {d->m_dimd.termLength};
    if (auto* l = dynamic_cast<CZlLlin*>(e)) return {l->m_dTermSize};
    if (auto* l = dynamic_cast<CZlLtext*>(e)) return {l->m_dTermSize};
    if (auto* b = dynamic_cast<CZlBaln*>(e)) return {b->m_dTermSize};
    return {};
}

void setTermLengths(CZlEnt* e, double v) {
    if (auto* d = dynamic_cast<CZlDiml*>(e)) d->m_diml.termLengthStart = d->m_diml.termLengthEnd = v;
    else if (auto* d = dynamic_cast<CZlDima*>(e)) d->m_dima.termLengthStart = d->m_dima.termLengthEnd = v;
    else if (auto* d = dynamic_cast<CZlDimr*>(e)) d->m_dimr.termLength = v;
    else if (auto* d = dynamic_cast<CZlDimd*>(e)) d->m_dimd.termLength = v;
    else if (auto* l = dynamic_cast<CZlLlin*>(e)) l->m_dTermSize = v;
    else if (auto* l = dynamic_cast<CZlLtext*>(e)) l->m_dTermSize = v;
    else if (auto* b = dynamic_cast<CZlBaln*>(e)) b->m_dTermSize = v;
}

} // namespace

// Every kind with terminal marks, selected or not, and a line: only the selected marked kinds
// change, each of their lengths by the factor.
TEST(SxfTermLen, SelectedKindsScaled) {
    const int types[] = {12, 13, 19, 15, 17, 21, 22, 23, 1};
    for (const double f : {1e-3, 0.5, 2.0, 1e7}) {
        SCOPED_TRACE(f);
        auto db = newDb();
        CZlEntGrp* grp = db->thisEntGrpRoot();
        for (int round = 0; round < 2; ++round)
            for (int t : types) {
                CZlEnt* e = CZlEnt::ckCreate(t, grp);
                ASSERT_NE(e, nullptr) << t;
                e->m_wLayer = 1;
                setTermLengths(e, 3.0);
                grp->ckInc(e, 1, 0, nullptr);
            }
        const int n = int(std::size(types));
        for (int i = 0; i < n; ++i) grp->ckSelOnEnt(i);
        EXPECT_EQ(grp->_ckReCalcTermLen(f), n - 1);
        for (int i = 0; i < 2 * n; ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            SCOPED_TRACE(e->ckType());
            const std::vector<double> lens = termLengths(e);
            if (e->ckType() == 1) EXPECT_TRUE(lens.empty());
            for (double l : lens) EXPECT_DOUBLE_EQ(l, i < n ? 3.0 * f : 3.0);
        }
    }
    // Nothing selected: nothing changes.
    auto db = newDb();
    EXPECT_EQ(db->thisEntGrpRoot()->_ckReCalcTermLen(2.0), 0);
}

namespace {

constexpr double kRdPiFig = std::numbers::pi;

sxf::Arrow figArrow(double x, double y) { return sxf::Arrow{7, 1, x, y, 1.0}; }

// An angle dimension about (s, s) of radius 10 s from 0 to 120 degrees whose first extension
// line runs along the ray at lean1 degrees and second along the ray at lean2 degrees.
sxf::AngularDimRec figAngular(double s, double lean1, double lean2) {
    sxf::AngularDimRec a{};
    a.layer = a.color = a.type = a.line_width = 1;
    a.center_x = a.center_y = s;
    const double R = 10 * s;
    a.radius = R;
    a.angle0 = 0.0;
    a.angle1 = 120.0;
    const double r1 = lean1 * kRdPiFig / 180, r2 = lean2 * kRdPiFig / 180;
    a.ext1 = {1, s, s, s + 2 * s * std::cos(r1), s + 2 * s * std::sin(r1), s + 12 * s * std::cos(r1),
              s + 12 * s * std::sin(r1)};
    a.ext2 = {1, s, s, s + 2 * s * std::cos(r2), s + 2 * s * std::sin(r2), s + 12 * s * std::cos(r2),
              s + 12 * s * std::sin(r2)};
    a.arr1 = figArrow(s + R * std::cos(r1), s + R * std::sin(r1));
    a.arr2 = figArrow(s + R * std::cos(r2), s + R * std::sin(r2));
    a.text.flg = 0;
    a.text.font = 1;
    return a;
}

} // namespace

// Extension lines on the arc's ends leave the arc as it is; one that crosses the arc inside it
// moves that end to the crossing and keeps the old end as the leader along the arc (mode 5 at
// the start, 4 at the end, the start winning), whose end the dimension gives back.
TEST(SxfAngularCrossing, LeaderAlongArc) {
    struct Case {
        double lean1, lean2;
        int mode;
    } const cases[] = {
        {0.0, 120.0, 0},
        {20.0, 120.0, 5},
        {0.0, 100.0, 4},
        {20.0, 100.0, 5},
        {0.0 + 0.0001 * 180 / kRdPiFig / 10, 120.0, 0}, // within 0.001 of the end at radius 10
    };
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << s << " " << c.lean1 << " " << c.lean2);
            auto db = newDb();
            db->m_aSXFColorCv.SetAtGrow(1, 2);
            db->m_aSXFLTypeCv.SetAtGrow(1, 1);
            db->m_aSXFWidthCv.SetAtGrow(1, 3);
            db->m_aSXFFontCv.SetAtGrow(1, 0);
            Boxes boxes;
            sxf::AngularDimRec a = figAngular(s, c.lean1, c.lean2);
            ASSERT_EQ(db->thisEntGrpRoot()->_ckConvAngularDim(&a), 1);
            auto* d = dynamic_cast<CZlDima*>(db->thisEntGrpRoot()->ckGetEntAt(0));
            ASSERT_NE(d, nullptr);
            // The tiny lean is within 0.001 of the arc's end only while the arc is small enough.
            const bool tiny = c.lean1 > 0 && c.lean1 < 1;
            const int mode = tiny ? (10 * s * c.lean1 * kRdPiFig / 180 > 0.001 ? 5 : 0) : c.mode;
            EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, mode);
            const double R = 10 * s, tol = 1e-7 * std::max(1.0, s);
            auto onRay = [&](double deg) { return tagDVT2D{s + R * std::cos(deg * kRdPiFig / 180), s + R * std::sin(deg * kRdPiFig / 180)}; };
            if (mode == 5) {
                EXPECT_NEAR(d->m_dima.pts[3].x, onRay(c.lean1).x, tol);
                EXPECT_NEAR(d->m_dima.pts[3].y, onRay(c.lean1).y, tol);
                EXPECT_NEAR(d->m_dima.leaderDir.x, R * c.lean1 * kRdPiFig / 180, tol);
                const tagDVT2D hp = d->ckGetVtParlHP();
                EXPECT_NEAR(hp.x, onRay(0).x, tol);
                EXPECT_NEAR(hp.y, onRay(0).y, tol);
            } else if (mode == 4) {
                EXPECT_NEAR(d->m_dima.pts[4].x, onRay(c.lean2).x, tol);
                EXPECT_NEAR(d->m_dima.pts[4].y, onRay(c.lean2).y, tol);
                const tagDVT2D hp = d->ckGetVtParlHP();
                EXPECT_NEAR(hp.x, onRay(120).x, tol);
                EXPECT_NEAR(hp.y, onRay(120).y, tol);
            } else if (!tiny) {
                EXPECT_NEAR(d->m_dima.pts[3].x, onRay(0).x, tol);
                EXPECT_NEAR(d->m_dima.pts[4].y, onRay(120).y, tol);
            }
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
    // Extension lines of enormous or zero length, and a zero radius: the arc stays as read.
    for (const double big : {1e300, 0.0}) {
        auto db = newDb();
        db->m_aSXFColorCv.SetAtGrow(1, 2);
        db->m_aSXFLTypeCv.SetAtGrow(1, 1);
        db->m_aSXFWidthCv.SetAtGrow(1, 3);
        db->m_aSXFFontCv.SetAtGrow(1, 0);
        Boxes boxes;
        sxf::AngularDimRec a = figAngular(1.0, 20.0, 100.0);
        a.ext1 = {1, 1, 1, big, -big, -big, big};
        a.ext2 = {1, 1, 1, 1, 1, 1, 1};
        if (big == 0.0) a.radius = 0.0;
        ASSERT_EQ(db->thisEntGrpRoot()->_ckConvAngularDim(&a), 1);
        auto* d = dynamic_cast<CZlDima*>(db->thisEntGrpRoot()->ckGetEntAt(0));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 0);
    }
}
