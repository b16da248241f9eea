// The dimension-line and terminal-mark highlights of the dimension modify command driven in the
// view: a press on the line or on a mark of any dimension type starts its drag, the drags on a
// radius and an angle dimension end in one undo step, the line move of a kind-2 dimension
// without span and of radii drawn from the arc, and the typed coordinate angle.

#include "selmod_support.h"

#include "cmd/ops/edit/op_sel_dim.h"
#include "db/text/dim.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dimr.h"
#include "db/core/env.h"
#include "db/select/pick_state.h"
#include "db/text/dimz.h"
#include "db/text/font_table.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/text_diml_support.h"
#include "tests/support/test_env.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <initializer_list>
#include <vector>

using selmodtest::SelModTest;

namespace {

class SelDimLineHlTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
    }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    CKOpSelDim* selectOnly(std::initializer_list<int> list) {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        for (int i : list) group()->ckIncSel(i);
        doc->OnChxSelOperate();
        spin(20);
        return dynamic_cast<CKOpSelDim*>(current());
    }
    void undo() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
    std::vector<tagDVT2D> featurePoints(int i) const {
        tagDVT2D pts[32];
        const int n = dim(i)->ckGetFeatureVts(pts);
        return std::vector<tagDVT2D>(pts, pts + n);
    }
    // The largest distance between corresponding points (1e300 for different counts).
    static double pointsApart(const std::vector<tagDVT2D>& a, const std::vector<tagDVT2D>& b) {
        if (a.size() != b.size()) return 1e300;
        double m = 0.0;
        for (size_t k = 0; k < a.size(); ++k) m = std::fmax(m, std::hypot(a[k].x - b[k].x, a[k].y - b[k].y));
        return m;
    }
};

tagDVT2D hlAt(const tagDVT2D& p, double s) { return {p.x * s, p.y * s}; }

// A dimension of tvtest::dimKindAt (unit size), a point on its dimension line and one off it
// that the cursor leaves to, and when the kind has marks a point on a mark edge (off the
// line) and one away from the marks; through: the moved line passes through the point it
// was dropped at.
struct HlRow {
    const char* name;
    int index;
    tagDVT2D line, lineAway;
    bool marks;
    tagDVT2D mark, markAway;
    bool through;
};

const HlRow kHlRows[] = {
    {"radius", 7, {4, 0}, {4, -3}, true, {11.477, 0.26}, {11.5, 5}, true},
    {"diameter", 11, {-5, 0}, {-5, -3}, true, {-11.477, -0.26}, {-11.5, -5}, true},
    {"angle", 4, {9.302, 3.386}, {6.5, 2.37}, true, {10.16, -1.477}, {14, -3}, true},
    {"arc length", 6, {11.023, 6.364}, {8, 4.6}, true, {13.027, 1.085}, {17, 0}, true},
    {"half", 14, {5, -2}, {5, -0.5}, true, {11.477, -1.74}, {11.5, 3}, true},
    {"ordinate", 21, {12.5, 10}, {16, 10}, false, {}, {}, false},
    {"jogged radius", 16, {60, 5}, {64, 5}, false, {}, {}, false},
    {"chamfer", 18, {-56, 47.5}, {-57, 52}, false, {}, {}, false},
};

} // namespace

// Every dimension type: a press on its dimension line is part 3 and leaving the line starts
// the line move (kind 12); a press on an edge of a terminal mark is part 2 and leaving the
// marks starts the reversal (kind 11). Small moves on the part start nothing. The line at a
// unit and a large size (the pick tolerance follows the view), the marks at unit size (their
// size is a paper length).
TEST_F(SelDimLineHlTest, PressOnLineOrMarksOfEveryTypeStartsItsDrag) {
    for (const HlRow& row : kHlRows) {
        for (const double s : {1.0, 1000.0}) {
            SCOPED_TRACE(testing::Message() << row.name << " size " << s);
            const int e = add(tvtest::dimKindAt(group(), row.index, s, {0, 0}));
            setScale(20.0 / s, hlAt(row.line, s));
            auto* op = selectOnly({e});
            ASSERT_NE(op, nullptr);
            if (row.marks && s == 1.0) {
                pressAt(row.mark);
                spin(0);
                EXPECT_EQ(op->ckGetDragPart(), 2);
                moveTo({row.mark.x + 0.02, row.mark.y});
                EXPECT_EQ(op->ckGetEditKind(), 0);
                moveTo(row.markAway);
                EXPECT_EQ(op->ckGetEditKind(), 11);
                releaseAt(row.markAway);
                spin(0);
                op->ckBackStep(1);
                EXPECT_EQ(op->ckGetEditKind(), 0);
                op = selectOnly({e});
                ASSERT_NE(op, nullptr);
            }
            pressAt(hlAt(row.line, s));
            spin(0);
            EXPECT_EQ(op->ckGetDragPart(), 3);
            moveTo(hlAt({row.line.x + 0.04, row.line.y + 0.04}, s));
            EXPECT_EQ(op->ckGetEditKind(), 0);
            moveTo(hlAt(row.lineAway, s));
            EXPECT_EQ(op->ckGetEditKind(), 12);
            releaseAt(hlAt(row.lineAway, s));
            spin(0);
            // The confirming click moves the line; undo gives the dimension back.
            const std::vector<tagDVT2D> before = featurePoints(e);
            const int steps = undoSteps();
            clickAt(hlAt(row.lineAway, s));
            EXPECT_GT(undoSteps(), steps);
            EXPECT_EQ(op->ckGetEditKind(), 0);
            EXPECT_GT(pointsApart(before, featurePoints(e)), 1e-3 * s);
            if (row.through) {
                op->ckBuildDimHighlights(dim(e));
                const double off = op->ckHitDimLine(hlAt(row.lineAway, s), 0.05 * s);
                EXPECT_GE(off, 0.0);
            }
            undo();
            EXPECT_EQ(undoSteps(), steps);
            EXPECT_LT(pointsApart(before, featurePoints(e)), 1e-9 * s);
        }
        resetSelection();
    }
}

// The mark drag of a radius and of an angle dimension reverses the terminals at the
// confirming click and the line drag moves the line through the click (the radius turns
// towards it, the angle's arc passes through it), each in one undo step that takes it back.
// The pressed line of the angle dimension and the pressed mark of the radius are drawn
// highlighted (kept as PNGs).
TEST_F(SelDimLineHlTest, RadiusAndAngleDragsReverseAndMoveInOneStep) {
    struct Row {
        const char* name;
        int index;
        tagDVT2D line, mark, to;
    };
    const Row rows[] = {
        {"angle", 4, {9.302, 3.386}, {10.16, -1.477}, {5, 5}},
        {"radius", 7, {4, 0}, {11.477, 0.26}, {0, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A face of the drawing's own list: the overlays must not take it for the global table's.
        CZlDim* made = tvtest::dimKindAt(group(), row.index, 1.0, {0, 0});
        const int face = foreignFace();
        ASSERT_GT(face, 0);
        made->m_strAttr.m_font.m_iFont = face;
        made->ckMakeDimText(group());
        made->ckCalReg2D(nullptr, group());
        const int fonts = _kGetZlBaseFont(base())->ckGetAllFontCn();
        const int e = add(made);
        setScale(20.0, {4, 3});
        auto* op = selectOnly({e});
        ASSERT_NE(op, nullptr);
        const int flags = dim(e)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR;
        const int steps = undoSteps();
        pressAt(row.mark);
        if (row.index == 7) {
            spin(20);
            const QImage image = view->grab().toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("seldim_mark_highlight_radius.png")), "PNG"));
        }
        for (const tagDVT2D p : {tagDVT2D{row.mark.x + 2, row.mark.y}, tagDVT2D{row.mark.x + 5, row.mark.y}}) moveTo(p);
        ASSERT_EQ(op->ckGetEditKind(), 11);
        releaseAt({row.mark.x + 5, row.mark.y});
        spin(0);
        clickAt({row.mark.x + 5, row.mark.y});
        EXPECT_NE(dim(e)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR, flags);
        EXPECT_GT(undoSteps(), steps);
        undo();
        EXPECT_EQ(dim(e)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR, flags);
        EXPECT_EQ(undoSteps(), steps);

        op = selectOnly({e});
        ASSERT_NE(op, nullptr);
        pressAt(row.line);
        spin(0);
        ASSERT_EQ(op->ckGetDragPart(), 3);
        if (row.index == 4) {
            spin(20);
            const QImage image = view->grab().toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("seldim_line_highlight_angle.png")), "PNG"));
        }
        moveTo({(row.line.x + row.to.x) / 2, (row.line.y + row.to.y) / 2});
        moveTo(row.to);
        ASSERT_EQ(op->ckGetEditKind(), 12);
        spin(20);
        ASSERT_NE(op->ckGetWorkDim(), nullptr);
        EXPECT_EQ(op->ckGetWorkDim()->m_strAttr.m_font.m_iFont, face);
        releaseAt(row.to);
        spin(0);
        clickAt(row.to);
        // The screen shows the moved dimension, with nothing left of the old one or the preview.
        EXPECT_TRUE(screenMatchesRedraw());
        EXPECT_GT(undoSteps(), steps);
        EXPECT_EQ(dim(e)->m_strAttr.m_font.m_iFont, face);
        EXPECT_EQ(_kGetZlBaseFont(base())->ckGetAllFontCn(), fonts);
        EXPECT_EQ(op->ckGetEditKind(), 0);
        if (auto* r = dynamic_cast<CZlDimr*>(dim(e))) {
            // The mark point lies on the circle in the click's direction.
            EXPECT_NEAR(std::atan2(r->m_dimr.pts[1].y, r->m_dimr.pts[1].x), std::atan2(row.to.y, row.to.x), 0.02);
            EXPECT_NEAR(std::hypot(r->m_dimr.pts[1].x, r->m_dimr.pts[1].y), 10.0, 1e-6);
        } else {
            const tagDVT2D* p = dynamic_cast<CZlDima*>(dim(e))->m_dima.pts;
            EXPECT_NEAR(std::hypot(p[3].x, p[3].y), std::hypot(row.to.x, row.to.y), 0.05);
            EXPECT_NEAR(std::hypot(p[4].x, p[4].y), std::hypot(row.to.x, row.to.y), 0.05);
        }
        undo();
        EXPECT_EQ(undoSteps(), steps);
        resetSelection();
    }
}

// A kind-2 dimension whose line lies on its base line (span 0): the line move puts the line
// on the side of the cursor, on either side, horizontal and vertical, at several sizes.
TEST_F(SelDimLineHlTest, ZeroSpanKindTwoLineFollowsTheCursorSide) {
    for (const bool vertical : {false, true}) {
        for (const double s : {0.01, 1.0, 100.0}) {
            for (const double side : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << "vertical " << vertical << " size " << s << " side " << side);
                const tagDVT2D b = vertical ? tagDVT2D{0, 40 * s} : tagDVT2D{40 * s, 0};
                const int e = add(dimltest::makeDiml(group(), {0, 0}, b, {0, 0}, 2));
                ASSERT_NEAR(dim(e)->ckGetDimSpan(), 0.0, 1e-12);
                const tagDVT2D to = vertical ? tagDVT2D{side * 8 * s, 20 * s} : tagDVT2D{20 * s, side * 8 * s};
                setScale(10.0 / s, to);
                auto* op = selectOnly({e});
                ASSERT_NE(op, nullptr);
                const int steps = undoSteps();
                ASSERT_TRUE(op->ckStartEdit(12));
                moveTo(to);
                clickAt(to);
                EXPECT_GT(undoSteps(), steps);
                const tagDVT2D* p = dynamic_cast<CZlDiml*>(dim(e))->m_diml.pts;
                const double at = vertical ? p[4].x : p[4].y;
                EXPECT_NEAR(at, side * 8 * s, 0.1 * s);
                undo();
                EXPECT_NEAR(dim(e)->ckGetDimSpan(), 0.0, 1e-12);
                resetSelection();
            }
        }
    }
}

// Radii drawn from the arc outwards (kind 11) and hole radii with a leader (kind 23): their
// line (the mark's line or the leader, and the text segment) is dragged and the mark turns to
// the click's direction about the centre in one undo step.
TEST_F(SelDimLineHlTest, RadiusFromTheArcLineMoveTurnsToTheClick) {
    struct Row {
        int index;
        tagDVT2D press;
    };
    for (const Row row : {Row{8, {11, 0}}, Row{8, {5, 2}}, Row{10, {7.5, 1}}}) {
        SCOPED_TRACE(testing::Message() << row.index << " at " << row.press.x << "," << row.press.y);
        const int e = add(tvtest::dimKindAt(group(), row.index, 1.0, {0, 0}));
        setScale(20.0, {4, 3});
        auto* op = selectOnly({e});
        ASSERT_NE(op, nullptr);
        const int steps = undoSteps();
        pressAt(row.press);
        spin(0);
        ASSERT_EQ(op->ckGetDragPart(), 3);
        const tagDVT2D to{-3, 9};
        moveTo({row.press.x - 1, row.press.y + 3});
        moveTo(to);
        ASSERT_EQ(op->ckGetEditKind(), 12);
        releaseAt(to);
        spin(0);
        clickAt(to);
        EXPECT_GT(undoSteps(), steps);
        const tagDVT2D* p = dynamic_cast<CZlDimr*>(dim(e))->m_dimr.pts;
        EXPECT_NEAR(std::atan2(p[1].y, p[1].x), std::atan2(to.y, to.x), 0.02);
        EXPECT_NEAR(std::hypot(p[1].x, p[1].y), 10.0, 1e-6);
        undo();
        const tagDVT2D* back = dynamic_cast<CZlDimr*>(dim(e))->m_dimr.pts;
        EXPECT_NEAR(back[1].x, 10.0, 1e-9);
        EXPECT_NEAR(back[1].y, 0.0, 1e-9);
        resetSelection();
    }
}

// The angle value of a coordinate dimension (control 175) is in no bar table; its handler runs
// when the framework delivers the control's change. With the angle mode on (option 108) the
// leader turns at once to the angle (here the direction of the origin to the point) in one
// undo step; with the mode off (option 107) the move waits for its point with the angle switch.
TEST_F(SelDimLineHlTest, TypedCoordinateAngleMovesTheLeaderAtOnce) {
    const int e = add(tvtest::dimKindAt(group(), 23, 1.0, {0, 0}));
    auto* z = dynamic_cast<CZlDimz*>(dim(e));
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->m_dimAttr.m_byKind, 25);
    setScale(10.0, {30, 20});
    auto* op = selectOnly({e});
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    const double before = std::atan2(z->m_pts[3].y - z->m_pts[1].y, z->m_pts[3].x - z->m_pts[1].x);
    op->ckSetCmdValue(108, 0, 0);
    op->OnCmdMsg(175, 1, nullptr);
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    EXPECT_GT(undoSteps(), steps);
    z = dynamic_cast<CZlDimz*>(dim(e));
    const double want = std::atan2(z->m_pts[1].y - z->m_pts[0].y, z->m_pts[1].x - z->m_pts[0].x);
    EXPECT_NEAR(std::atan2(z->m_pts[3].y - z->m_pts[1].y, z->m_pts[3].x - z->m_pts[1].x), want, 1e-9);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    z = dynamic_cast<CZlDimz*>(dim(e));
    EXPECT_NEAR(std::atan2(z->m_pts[3].y - z->m_pts[1].y, z->m_pts[3].x - z->m_pts[1].x), before, 1e-9);

    op = selectOnly({e});
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(107, 0, 0);
    op->OnCmdMsg(175, 1, nullptr);
    spin(0);
    EXPECT_EQ(op->ckGetEditKind(), 12);
    EXPECT_EQ(op->ckGetStep(), 1);
    EXPECT_EQ(undoSteps(), steps);
}

// In ordinate mode 2 the line of an ordinate dimension with a value runs from the foot on the
// ordinate direction to the leader end and is dragged there; in mode 0 that place holds no
// line. A coordinate dimension with its leader on: the leader is its line, dragged round the
// measured point, and undo turns it back.
TEST_F(SelDimLineHlTest, OrdinateModeTwoAndCoordinateLeaderLines) {
    const int o = add(tvtest::dimKindAt(group(), 21, 1.0, {0, 0}));
    ASSERT_GT(std::fabs(dim(o)->ckGetDimnAutoValue(0)), 1e-6);
    setScale(20.0, {6, 30});
    for (const int mode : {2, 0}) {
        SCOPED_TRACE(mode);
        base()->ckGetCZlEnv()->kSetEnvDimMode_ordd(mode);
        auto* op = selectOnly({o});
        ASSERT_NE(op, nullptr);
        pressAt({6, 30});
        spin(0);
        EXPECT_EQ(op->ckGetDragPart(), mode == 2 ? 3 : 0);
        if (mode != 2) {
            releaseAt({6, 30});
            continue;
        }
        moveTo({6, 33});
        EXPECT_EQ(op->ckGetEditKind(), 12);
        releaseAt({6, 33});
        spin(0);
        op->ckBackStep(1);
        EXPECT_EQ(op->ckGetEditKind(), 0);
    }
    resetSelection();

    auto* made = tvtest::dimKindAt(group(), 23, 1.0, {0, 0});
    made->m_dimAttr.ckSetDimA_sw1(1);
    made->ckChxEntPnt(group(), nullptr, 1, nullptr);
    const int c = add(made);
    setScale(10.0, {45, 28});
    auto* op = selectOnly({c});
    ASSERT_NE(op, nullptr);
    const tagDVT2D p3 = dynamic_cast<CZlDimz*>(dim(c))->m_pts[3];
    const int steps = undoSteps();
    pressAt({47.5, 27.5});
    spin(0);
    ASSERT_EQ(op->ckGetDragPart(), 3);
    moveTo({44, 31});
    moveTo({40, 35});
    ASSERT_EQ(op->ckGetEditKind(), 12);
    releaseAt({40, 35});
    spin(0);
    clickAt({40, 35});
    EXPECT_GT(undoSteps(), steps);
    auto* z = dynamic_cast<CZlDimz*>(dim(c));
    EXPECT_NEAR(std::atan2(z->m_pts[3].y - z->m_pts[1].y, z->m_pts[3].x - z->m_pts[1].x), std::atan2(15.0, 0.0), 0.02);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    z = dynamic_cast<CZlDimz*>(dim(c));
    EXPECT_NEAR(z->m_pts[3].x, p3.x, 1e-9);
    EXPECT_NEAR(z->m_pts[3].y, p3.y, 1e-9);
}

// The composite hit test the highlights use: the strictly nearest piece wins (the first on
// equal distances), its part is its index plus its value word, nothing beyond the tolerance;
// at a small and a large scale.
TEST(SelDimHighlightPick, NearestPieceWithinTolerance) {
    for (const double s : {1e-3, 1.0, 1e6}) {
        SCOPED_TRACE(s);
        CZlSubGrp g;
        ASSERT_TRUE(g.ckStackLine(0, {0, 0}, {10 * s, 0}, 0));
        ASSERT_TRUE(g.ckStackLine(1, {0, s}, {10 * s, s}, 0x100));
        struct Case {
            double y, tol;
            int hit, part;
            double dist2;
        };
        for (const Case c : {Case{0.4, 0.6, 1, 0, 0.16}, Case{0.6, 0.6, 1, 1 + 0x100, 0.16}, Case{0.5, 0.6, 1, 0, 0.25},
                             Case{0.5, 0.3, 0, -1, -1}, Case{-0.2, 0.3, 1, 0, 0.04}}) {
            _CTraceScope scope(nullptr, c.tol * s);
            const tagDVT2D p{5 * s, c.y * s};
            int part = -1;
            double d2 = -1;
            EXPECT_EQ(g.ckSelect(&p, &part, &d2), c.hit) << c.y;
            EXPECT_EQ(part, c.part) << c.y;
            if (c.hit) { EXPECT_NEAR(d2, c.dist2 * s * s, 1e-9 * s * s) << c.y; }
        }
    }
}
