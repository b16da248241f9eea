// The dimension modify command on leadered radius, diameter and chamfer dimensions: the first
// leader point of the chamfer dimension on its leader line, the moved leader point of hole
// radii taking the leader's direction, where a moved diameter leader starts its line, and the
// form switch's preview that leaves the work copy's font alone.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/text/dim.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "tests/db/dim_kinds_support.h"

#include <cmath>
#include <memory>

using selmodtest::dist;
using selmodtest::SelModTest;

namespace {

tagDVT2D along(const tagDVT2D& a, const tagDVT2D& b, double t, double normal = 0.0) {
    const tagDVT2D d{b.x - a.x, b.y - a.y};
    return {a.x + d.x * t - d.y * normal, a.y + d.y * t + d.x * normal};
}

// Parameter of p's foot on a-b and p's distance from that line.
void footOf(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& p, double* t, double* off) {
    const tagDVT2D d{b.x - a.x, b.y - a.y};
    const double l2 = d.x * d.x + d.y * d.y;
    *t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2;
    *off = std::fabs((p.x - a.x) * d.y - (p.y - a.y) * d.x) / std::sqrt(l2);
}

class SelDimLeaderTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
    }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    const tagDVT2D* pts(int i) const { return dim(i)->_ckDimbdrPts(); }
    // Dimension i of the kinds table at size s, drawn at the paper scale 1/s so that its text
    // and marks keep their proportion to it.
    CZlDim* sizedDim(int i, double s, const tagDVT2D& at) {
        base()->ckGetCZlEnv()->ckSetPScaleEx(s);
        return tvtest::dimKindAt(group(), i, s, at);
    }
};

} // namespace

// The first leader point of the chamfer dimension (kinds 14 and 21) goes onto its leader line
// from the mark (P2) through the knee (P3): behind the mark it is refused, anywhere else the
// knee moves to its foot, for the arbitrary leader started by a value drag or the document
// command and for the moved leader point; the text line then turns to a right angle. One undo
// step each, at small, unit and large sizes.
TEST_F(SelDimLeaderTest, ChamferLeaderPointOnItsLeaderLine) {
    struct Case {
        int row;        // of the dimension kinds table
        bool drag;      // kind 3 started by dragging the value onto the knee
        double behind;  // refused point, along the leader line
        double taken;   // taken point, along the leader line
        double moved;   // the leader point moved there by kind 5 (along the new line)
    } cases[] = {
        {18, true, -0.4, 1.5, 0.6},
        {19, false, -0.05, 0.5, 1.8},
        {18, false, -2.0, 2.5, 0.3},
    };
    double x0 = 0;
    for (const double s : {0.01, 1.0, 1e4}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "size " << s << " row " << k.row << " drag " << k.drag);
            resetSelection();
            x0 += 400 * s;
            const int d = add(sizedDim(k.row, s, {x0, 0}));
            ASSERT_EQ(dim(d)->ckType(), 18);
            const tagDVT2D a = pts(d)[2], b = pts(d)[3];
            const double length = dist(a, b), ppu = 8.0 / s, px = 1.0 / ppu;
            setScale(ppu, b);
            auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueBoxCentre(dim(d))));
            ASSERT_NE(op, nullptr);
            ASSERT_EQ(group()->ckGetSelCn(), 1);
            const int steps = undoSteps();
            if (k.drag) {
                // The value dropped on the knee's square: an arbitrary leader waiting for its
                // first point.
                const tagDVT2D from = valueBoxCentre(dim(d));
                pressAt(from);
                for (int i = 1; i <= 4; ++i) moveTo(along(from, b, i / 4.0));
                releaseAt(b);
                spin(0);
                ASSERT_EQ(op->ckGetLeaderOrigin(), 0);
            } else {
                doc->OnCmdMsg(ID_EDDIM_BASE + 3, CN_COMMAND, nullptr);
                spin(0);
            }
            ASSERT_EQ(op->ckGetEditKind(), 3);
            ASSERT_EQ(op->ckGetStep(), 1);
            clickAt(along(a, b, k.behind, 0.1));
            EXPECT_EQ(op->ckGetStep(), 1);
            clickAt(along(a, b, k.taken, 0.1));
            ASSERT_EQ(op->ckGetStep(), 2);
            ASSERT_NE(op->ckGetWorkDim(), nullptr);
            const tagDVT2D knee = const_cast<CZlDim*>(op->ckGetWorkDim())->_ckDimbdrPts()[3];
            double t = 0, off = 0;
            footOf(a, b, knee, &t, &off);
            EXPECT_NEAR(off, 0.0, 1e-9 * length);
            EXPECT_NEAR(t, k.taken, 2 * px / length);
            // The text line a little off the horizontal ends horizontal.
            clickAt({knee.x + 6 * s, knee.y + 0.8 * s});
            spin(20);
            EXPECT_EQ(undoSteps(), steps + 1);
            EXPECT_NEAR(dist(pts(d)[3], knee), 0.0, 1e-9 * length);
            EXPECT_NEAR(dist(pts(d)[2], a), 0.0, 1e-12 * length);
            EXPECT_EQ(dim(d)->m_dimAttr.m_byLeaderMode, 2);
            const tagDVT2D dir = dynamic_cast<CZlDimc*>(dim(d))->m_dimc.leaderDir;
            EXPECT_NEAR(dir.x, 1.0, 1e-12);
            EXPECT_NEAR(dir.y, 0.0, 1e-12);

            // The leader point moved along the same line.
            ASSERT_TRUE(op->ckIsEnable(5));
            const int leadered = undoSteps();
            ASSERT_TRUE(op->ckStartEdit(5));
            clickAt({knee.x + 20 * s, knee.y + 20 * s});
            ASSERT_EQ(op->ckGetStep(), 2);
            clickAt(along(a, knee, -0.3, 0.1));
            EXPECT_EQ(op->ckGetStep(), 2);
            EXPECT_EQ(undoSteps(), leadered);
            clickAt(along(a, knee, k.moved, 0.05));
            spin(20);
            EXPECT_EQ(undoSteps(), leadered + 1);
            footOf(a, knee, pts(d)[3], &t, &off);
            EXPECT_NEAR(off, 0.0, 1e-9 * length);
            EXPECT_NEAR(t, k.moved, 2 * px / dist(a, knee));
            EXPECT_EQ(dim(d)->m_dimAttr.m_byLeaderMode, 2);
            EXPECT_NEAR(dynamic_cast<CZlDimc*>(dim(d))->m_dimc.leaderDir.x, 1.0, 1e-12);
            if (s == 1.0 && k.row == 19) keepWindowPng("seldim_chamfer_leader_moved.png");
            undoEdit();
            EXPECT_NEAR(dist(pts(d)[3], knee), 0.0, 1e-9 * length);
            undoEdit();
            EXPECT_EQ(undoSteps(), steps);
            EXPECT_NEAR(dist(pts(d)[3], b), 0.0, 1e-12 * length);
            EXPECT_LT(dim(d)->m_dimAttr.m_byLeaderMode, 2);
        }
    }
}

// The first leader point on the chamfer and jogged kinds, as a table: the chamfer's refused
// only behind its mark, the jogged radius's and diameter's inside the arc; a taken point lands
// on the foot. Near degenerate: on the mark, on the arc.
TEST(SelDimLeaderSnap, ChamferAndJoggedFirstPoint) {
    _CKMVar::_ckInitConsts();
    struct Case {
        int row;
        double t, normal; // along the line, and off it by a share of its length
        bool taken;
    } cases[] = {
        {18, -0.3, 0.1, false}, {18, -1e-6, 0.0, false}, {18, 0.0, 0.0, true},  {18, 0.4, 0.1, true},
        {18, 3.0, -0.2, true},  {19, -5.0, 0.1, false},  {19, 1.0, 0.1, true},  {16, 0.5, 0.1, false},
        {16, 1.0 - 1e-6, 0.0, false}, {16, 1.0, 0.0, true}, {16, 1.7, 0.1, true}, {17, -0.5, 0.1, false},
        {17, 0.99, 0.1, false}, {17, 1.2, -0.1, true},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        CZlEntGrp grp;
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << s << " row " << k.row << " t " << k.t);
            std::unique_ptr<CZlDim> d(tvtest::dimKindAt(&grp, k.row, s, {3 * s, -2 * s}));
            const tagDVT2D* p = d->_ckDimbdrPts();
            ASSERT_NE(p, nullptr);
            const bool chamfer = d->ckType() == 18;
            const tagDVT2D a = chamfer ? p[2] : p[0], b = chamfer ? p[3] : p[1];
            tagDVT2D at = along(a, b, k.t, k.normal);
            const tagDVT2D before = at;
            EXPECT_EQ(CKOpSelDim::ckSnapRadLeaderPoint(d.get(), false, &at) != 0, k.taken);
            if (!k.taken) {
                EXPECT_EQ(at.x, before.x);
                EXPECT_EQ(at.y, before.y);
                continue;
            }
            const tagDVT2D foot = along(a, b, k.t);
            EXPECT_NEAR(dist(at, foot), 0.0, 1e-9 * dist(a, b));
        }
    }
}

// The moved leader point of a hole radius (kinds 19 and 23) takes the direction of the leader
// segment from the mark: into the hole when it lies inside the circle, outwards beyond it; the
// text's side follows. Other radii keep their leader's direction. One undo step each.
TEST_F(SelDimLeaderTest, MovedLeaderPointOfHoleRadiusTakesTheSegmentsDirection) {
    struct Case {
        int row;
        double t; // along centre to mark
        tagDVT2D dir;
        int mode;
    } cases[] = {
        {9, 0.4, {-1, 0}, 3},
        {9, 1.6, {1, 0}, 2},
        {10, 0.5, {-1, 0}, 3},
        {10, 2.2, {1, 0}, 2},
        {7, 1.6, {0, 1}, 2}, // a plain radius keeps its direction
    };
    double x0 = 0;
    for (const double s : {0.01, 1.0, 1e4}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "size " << s << " row " << k.row << " t " << k.t);
            resetSelection();
            x0 += 300 * s;
            CZlDim* made = sizedDim(k.row, s, {x0, 0});
            // A leader placed beyond the arc with an upright text line.
            tagDVT2D* q = made->_ckDimbdrPts();
            q[2] = along(q[0], q[1], 1.3);
            made->m_dimAttr.m_byLeaderMode = 2;
            *made->_ckDimbdrLeaderDir() = {0.0, 1.0};
            made->ckChxEntPnt(group(), nullptr, 1, nullptr);
            made->ckCalReg2D(nullptr, group());
            const int d = add(made);
            const tagDVT2D c = pts(d)[0], m = pts(d)[1];
            const double r = dist(c, m), ppu = 8.0 / s;
            setScale(ppu, m);
            auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueBoxCentre(dim(d))));
            ASSERT_NE(op, nullptr);
            ASSERT_TRUE(op->ckIsEnable(5));
            const int steps = undoSteps();
            ASSERT_TRUE(op->ckStartEdit(5));
            ASSERT_EQ(op->ckGetEditKind(), 5);
            clickAt({m.x + 3 * s, m.y + 7 * s});
            ASSERT_EQ(op->ckGetStep(), 2);
            clickAt(along(c, m, k.t, 0.05));
            spin(20);
            ASSERT_EQ(undoSteps(), steps + 1);
            double t = 0, off = 0;
            footOf(c, m, pts(d)[2], &t, &off);
            EXPECT_NEAR(off, 0.0, 1e-9 * r);
            EXPECT_NEAR(t, k.t, 2.0 / ppu / r);
            const tagDVT2D dir = *dim(d)->_ckDimbdrLeaderDir();
            EXPECT_NEAR(dir.x, k.dir.x, 1e-12);
            EXPECT_NEAR(dir.y, k.dir.y, 1e-12);
            EXPECT_EQ(dim(d)->m_dimAttr.m_byLeaderMode, k.mode);
            if (k.row != 7) {
                // The hole's text runs along the new text line, not across it.
                const tagDVT2D centre = valueBoxCentre(dim(d));
                const double across = (centre.x - pts(d)[2].x) * dir.y - (centre.y - pts(d)[2].y) * dir.x;
                const double on = (centre.x - pts(d)[2].x) * dir.x + (centre.y - pts(d)[2].y) * dir.y;
                EXPECT_LT(std::fabs(across), std::fabs(on)) << across << " " << on;
            }
            if (s == 1.0 && k.row == 9 && k.t < 1) keepWindowPng("seldim_hole_radius_leader_inside.png");
            undoEdit();
            EXPECT_EQ(undoSteps(), steps);
            EXPECT_NEAR(dim(d)->_ckDimbdrLeaderDir()->y, 1.0, 1e-12);
        }
    }
}

// A plain diameter's leader from the document command, its text line turned to the nearest
// right angle; its leader point then moved beyond either end: the line starts at the other
// end and runs through the centre to the leader point.
TEST_F(SelDimLeaderTest, MovedDiameterLeaderStartsItsLineAtTheFarEnd) {
    double x0 = -3000;
    for (const double s : {0.01, 1.0, 1e4}) {
        for (const double t : {-0.4, 1.5}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " t " << t);
            resetSelection();
            x0 -= 300 * s;
            const int d = add(sizedDim(11, s, {x0, 0}));
            const tagDVT2D c = pts(d)[0];
            const double ppu = 6.0 / s;
            setScale(ppu, c);
            auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueBoxCentre(dim(d))));
            ASSERT_NE(op, nullptr);
            doc->OnCmdMsg(ID_EDDIM_BASE + 3, CN_COMMAND, nullptr);
            spin(0);
            clickAt({c.x + 16 * s, c.y + 0.3 * s});
            clickAt({c.x + 24 * s, c.y + 0.5 * s});
            spin(20);
            ASSERT_GE(dim(d)->m_dimAttr.m_byLeaderMode, 2);
            // The text line a little off the horizontal was turned to it, as its preview was.
            EXPECT_NEAR(dim(d)->_ckDimbdrLeaderDir()->x, 1.0, 1e-12);
            EXPECT_NEAR(dim(d)->_ckDimbdrLeaderDir()->y, 0.0, 1e-12);
            // Either end, in the line's terms before the move.
            const tagDVT2D first = pts(d)[1], second{2 * c.x - first.x, 2 * c.y - first.y};
            const int steps = undoSteps();
            ASSERT_TRUE(op->ckStartEdit(5));
            clickAt({c.x, c.y + 30 * s});
            clickAt(along(first, second, t, 0.02));
            spin(20);
            ASSERT_EQ(undoSteps(), steps + 1);
            auto* dd = dynamic_cast<CZlDimd*>(dim(d));
            ASSERT_NE(dd, nullptr);
            tagDVT2D e0, e1;
            dd->ckGetDimentionVt(0.0, s, &e0, &e1);
            const tagDVT2D far = t <= 0 ? second : first;
            const double r = dist(c, first);
            // The start at the far end (the marks outside: a shaft beyond it).
            EXPECT_LT(dist(e0, far), 0.5 * r);
            EXPECT_GT(dist(e0, c), r - 1e-9 * r);
            EXPECT_NEAR(dist(e1, dd->m_dimd.pts[3]), 0.0, 1e-12 * r);
            EXPECT_GT(dist(e1, far), 2 * r);
            EXPECT_NEAR(dist(dd->m_dimd.pts[2], along(first, second, t)), 0.0, 2.0 / ppu);
        }
    }
}

// The form switch's preview draws the text from a duplicate whose font is globalised: the work
// copy keeps its drawing font, the drawing's font list gains nothing, and the committed
// dimension carries the font it had.
TEST_F(SelDimLeaderTest, FormSwitchPreviewKeepsTheWorkCopysFont) {
    CZlFont* local = _kGetZlBaseFont(base());
    ASSERT_NE(local, nullptr);
    const int li = foreignFace();
    ASSERT_GT(li, 0);
    const int fonts = local->ckGetAllFontCn();

    CZlDim* made = tvtest::dimKindAt(group(), 7, 1.0, {0, 0});
    made->m_strAttr.m_font.m_iFont = li;
    made->ckMakeDimText(group());
    made->ckCalReg2D(nullptr, group());
    const int r = add(made);
    setScale(6.0, {0, 0});
    auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueBoxCentre(dim(r))));
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    op->ckSetCmdValue(136, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 16);
    for (const tagDVT2D at : {tagDVT2D{-12, 9}, tagDVT2D{-14, 8}, tagDVT2D{-15, 7}}) {
        moveTo(at);
        spin(20);
        ASSERT_NE(op->ckGetWorkDim(), nullptr);
        EXPECT_EQ(op->ckGetWorkDim()->m_strAttr.m_font.m_iFont, li);
    }
    EXPECT_EQ(local->ckGetAllFontCn(), fonts);
    keepWindowPng("seldim_form_switch_preview.png");
    clickAt({-15, 7});
    spin(20);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(dim(r)->m_dimAttr.m_byKind, 19);
    EXPECT_EQ(dim(r)->m_strAttr.m_font.m_iFont, li);
    EXPECT_EQ(local->ckGetAllFontCn(), fonts);
    undoEdit();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dim(r)->m_dimAttr.m_byKind, 10);
    EXPECT_EQ(dim(r)->m_strAttr.m_font.m_iFont, li);
}
