// The angle dimension command (1262) started from its command table row and driven by clicks
// and drags in the drawing window: two lines, three points with the opposite angle, the whole
// arc by a drag, chains with their own undo and redo, joined terminators, the extension to an
// axis, and a failed addition that leaves the command where it was.

#include "rbar_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_angle.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/undo/undo_test_hook.h"
#include "db/text/dima.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

constexpr double kAngTestPi = 3.14159265358979323846;

bool angNear(const tagDVT2D& p, const tagDVT2D& q, double tol) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

class DimAngleTest : public rbartest::CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0);
    }
    void TearDown() override {
        if (base()) base()->thisDef()->ckGetDefDimEx()->m_byRes1[1] = 0;
        CommandBarTest::TearDown();
    }
    // The command with the measuring object (0 element, 1 three points, 2 automatic), the
    // chain mode and the extension switch set.
    CKOpDimAngle* startAngle(int object = CKOpDimAngle::OBJ_AUTO, int chain = 0, int ext = 0) {
        EXPECT_TRUE(doc->ckNewOpCommand(1262, doc, 0));
        spin(0);
        auto* op = dynamic_cast<CKOpDimAngle*>(current());
        if (!op) return nullptr;
        if (op->m_nMeasureObj != object) op->ckSetCmdValue(119 + object, 0.0, 0);
        op->m_nChainMode = chain;
        op->m_bExtension = ext;
        op->ckReset(1);
        return op;
    }
    CZlDima* dimaAt(int i) const { return dynamic_cast<CZlDima*>(entity(i)); }
    void addArc(const tagDVT2D& c, double r, double a0, double a1) {
        auto* arc = new CZlArc();
        arc->vt[0] = c;
        arc->vt[1] = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        arc->vt[2] = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        arc->r = r;
        arc->dir = 1;
        ASSERT_TRUE(group()->ckCmdInc(arc, 1, 0));
    }
    static constexpr int S = 4;
};

// Two collinear lines sharing an end measure 180 degrees about that end; parallel lines
// without a shared point refuse the second line.
TEST_F(DimAngleTest, TwoLinesSharedEndAndParallelRefused) {
    addLine({-10, 0}, {0, 0});
    addLine({0, 0}, {10, 0});
    addLine({-10, 6}, {0, 6});
    CKOpDimAngle* op = startAngle();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetModeNameID(), 10230u);
    EXPECT_EQ(op->ckGetStepMessageID(), 10762u);
    // Parallel and apart: the second line is refused.
    clickAt({-5, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10760u);
    EXPECT_EQ(op->ckGetPmodeFlags(), 2u);
    clickAt({-5, 6});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_bLine2, 0);
    // Collinear with a shared end: that end is the vertex.
    clickAt({5, 0});
    ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_DIMLINE);
    EXPECT_TRUE(angNear(op->m_vtVertex, {0, 0}, 1e-9));
    const int before = entityCount();
    clickAt({0, -4});
    ASSERT_EQ(entityCount(), before + 1);
    CZlDima* d = dimaAt(before);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 8);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 180.0, 1e-9);
    EXPECT_TRUE(angNear(d->m_dima.pts[0], {0, 0}, 1e-9));
    EXPECT_TRUE(angNear(d->m_dima.pts[3], {-4, 0}, 1e-9));
    EXPECT_TRUE(angNear(d->m_dima.pts[4], {4, 0}, 1e-9));
    // The chain goes on with the second line as the first.
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_TRUE(angNear(op->m_vtLine1[1], {10, 0}, 1e-9));
}

// A cursor beyond the vertex at the dimension-line step gives the opposite angle: a negative
// radius puts the arc across the vertex, the value stays end minus start; at every scale.
TEST_F(DimAngleTest, CursorBeyondVertexGivesTheOppositeAngle) {
    for (double s : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        setScale(20.0 / s);
        for (bool opposite : {false, true}) {
            SCOPED_TRACE(opposite);
            CKOpDimAngle* op = startAngle(CKOpDimAngle::OBJ_3POINTS, 1);
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->ckGetStepMessageID(), 10710u);
            const int before = entityCount();
            clickAt({0, 0});
            clickAt({5 * s, 0});
            EXPECT_EQ(op->ckGetStepMessageID(), 10747u);
            clickAt({0, 5 * s});
            ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_DIMLINE);
            const double c = opposite ? -3 * s : 3 * s;
            moveTo({c, c});
            EXPECT_EQ(op->m_dRadius < 0.0, opposite);
            clickAt({c, c});
            ASSERT_EQ(entityCount(), before + 1);
            CZlDima* d = dimaAt(before);
            ASSERT_NE(d, nullptr);
            const double r = std::sqrt(18.0) * s * (opposite ? -1.0 : 1.0);
            const tagDVT2D* p = d->m_dima.pts;
            EXPECT_NEAR(d->ckGetDimnAutoValue(0), 90.0, 1e-9);
            EXPECT_TRUE(angNear(p[1], {5 * s, 0}, 1e-9 * s));
            EXPECT_TRUE(angNear(p[2], {0, 5 * s}, 1e-9 * s));
            EXPECT_TRUE(angNear(p[3], {r, 0}, 1e-9 * s));
            EXPECT_TRUE(angNear(p[4], {0, r}, 1e-9 * s));
            // A single dimension: the command starts again.
            EXPECT_EQ(op->ckGetPoint(), 0);
        }
    }
}

// After an opposite first dimension the chain asks for the side at the confirmation
// (prompt 10837), and the cursor chooses it there.
TEST_F(DimAngleTest, ChainAfterAnOppositeDimensionAsksForTheSide) {
    CKOpDimAngle* op = startAngle();
    ASSERT_NE(op, nullptr);
    const int before = entityCount();
    clickAt({0, 0});
    clickAt({5, 0});
    clickAt({0, 5});
    clickAt({-3, -3});
    ASSERT_EQ(entityCount(), before + 1);
    EXPECT_EQ(op->m_bDirPrompt, 1);
    clickAt({-5, 0});
    ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_CONFIRM);
    EXPECT_EQ(op->ckGetStepMessageID(), 10837u);
    moveTo({-2, 2});
    EXPECT_GT(op->m_dRadius, 0.0);
    moveTo({2, -2});
    EXPECT_LT(op->m_dRadius, 0.0);
    clickAt({2, -2});
    ASSERT_EQ(entityCount(), before + 2);
    CZlDima* d = dimaAt(before + 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 9);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 90.0, 1e-9);
    EXPECT_TRUE(angNear(d->m_dima.pts[3], {0, -std::sqrt(18.0)}, 1e-9));
    EXPECT_TRUE(angNear(d->m_dima.pts[4], {std::sqrt(18.0), 0}, 1e-9));
}

// Dragging along an arc farther than the judge length dimensions the whole arc; a short drag
// leaves the second point to be clicked.
TEST_F(DimAngleTest, DragAlongAnArcDimensionsTheWholeArc) {
    addArc({0, 0}, 5, 0.0, kAngTestPi / 2);
    CKOpDimAngle* op = startAngle(CKOpDimAngle::OBJ_ELEMENT, 1);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetStepMessageID(), 10761u);
    // Too short: the press picks the arc and waits for the second point.
    const double judge = _CKMVar::sm_nDimJudgeLen / 20.0;
    dragTo({4.95, 0.7}, {4.95 - judge * 0.5, 0.7 + judge * 0.5}, 3);
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_TRUE(angNear(op->m_vtVertex, {0, 0}, 1e-9));
    // A point off the arc's span is refused.
    clickAt({-3, -4});
    EXPECT_EQ(op->ckGetPoint(), 2);
    op->ckReset(1);
    dragTo({4.95, 0.7}, {3.55, 3.5}, 4);
    ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_DIMLINE);
    const int before = entityCount();
    clickAt({2, 2});
    ASSERT_EQ(entityCount(), before + 1);
    CZlDima* d = dimaAt(before);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 90.0, 1e-9);
    EXPECT_TRUE(angNear(d->m_dima.pts[1], {5, 0}, 1e-9));
    EXPECT_TRUE(angNear(d->m_dima.pts[2], {0, 5}, 1e-9));
    EXPECT_TRUE(angNear(d->m_dima.pts[3], {std::sqrt(8.0), 0}, 1e-9));
}

// A three-point chain: each next point continues from the previous end with the same radius;
// undo after two dimensions returns to the first one's end, undo of the first to the first
// point; redo continues the chain again.
TEST_F(DimAngleTest, ThreePointChainUndoAndRedo) {
    CKOpDimAngle* op = startAngle();
    ASSERT_NE(op, nullptr);
    const int before = entityCount();
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10746u);
    clickAt({5, 0});
    clickAt({5, 5});
    clickAt({3, 1});
    ASSERT_EQ(entityCount(), before + 1);
    CZlDima* first = dimaAt(before);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->ckGetDimnAutoValue(0), 45.0, 1e-9);
    const tagDVT2D firstEnd = first->m_dima.pts[4];
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetCmdEntCount(), before);
    EXPECT_FALSE(op->ckIsDbUndoFree());
    // The next point and the confirmation.
    clickAt({0, 5});
    ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_CONFIRM);
    clickAt({1, 3});
    ASSERT_EQ(entityCount(), before + 2);
    CZlDima* second = dimaAt(before + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_dimAttr.m_byKind, 9);
    EXPECT_NEAR(second->ckGetDimnAutoValue(0), 45.0, 1e-9);
    EXPECT_TRUE(angNear(second->m_dima.pts[3], firstEnd, 1e-9));
    EXPECT_EQ(op->ckGetChainCount(), 2);

    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), before + 1);
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_TRUE(angNear(op->m_pt[1], firstEnd, 1e-9));
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), before);
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetChainCount(), 0);
    EXPECT_TRUE(angNear(op->m_pt[1], {5, 0}, 1e-9));
    EXPECT_EQ(op->ckGetCmdEntCount(), -1);

    command(ID_EDIT_REDO);
    EXPECT_EQ(entityCount(), before + 1);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_TRUE(angNear(op->m_pt[1], firstEnd, 1e-9));
    EXPECT_NEAR(op->m_dRadius, std::sqrt(10.0), 1e-9);
    command(ID_EDIT_REDO);
    EXPECT_EQ(entityCount(), before + 2);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    // The chain goes on from the redone end.
    clickAt({-5, 0});
    clickAt({-1, 3});
    ASSERT_EQ(entityCount(), before + 3);
    CZlDima* third = dimaAt(before + 2);
    ASSERT_NE(third, nullptr);
    EXPECT_NEAR(third->ckGetDimnAutoValue(0), 90.0, 1e-9);
    EXPECT_TRUE(angNear(third->m_dima.pts[3], dimaAt(before + 1)->m_dima.pts[4], 1e-9));

    // Keep a picture of the chain (the command back at its start, no preview).
    op->ckReset(1);
    setScale(40.0, {0, 2});
    view->repaint();
    spin(20);
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("opdim_angle_chain.png")), "PNG"));
}

// With the joined-terminator default, a chained dimension whose arc starts at the previous
// arc's end changes the terminators of both at that point in one undo step.
TEST_F(DimAngleTest, JoinedTerminatorsInOneUndoStep) {
    base()->thisDef()->ckGetDefDimEx()->m_byRes1[1] = 1;
    CKOpDimAngle* op = startAngle();
    ASSERT_NE(op, nullptr);
    const BYTE startKind = op->m_dimExAttr.m_byTermStart, endKind = op->m_dimExAttr.m_byTermEnd;
    // An outside-terminator kind unlike both ends.
    BYTE joined = 2;
    while (joined == startKind || joined == endKind) ++joined;
    op->m_dimExAttr.m_byNarrowTerm = joined;
    const int before = entityCount();
    // Small arcs of 10 degrees leave no room for the terminators inside.
    const double a = 10.0 * kAngTestPi / 180.0;
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({10 * std::cos(a), 10 * std::sin(a)});
    clickAt({1, 0.1});
    ASSERT_EQ(entityCount(), before + 1);
    clickAt({10 * std::cos(2 * a), 10 * std::sin(2 * a)});
    clickAt({1, 0.25});
    ASSERT_EQ(entityCount(), before + 2);
    CZlDima* prev = dimaAt(before);
    CZlDima* next = dimaAt(before + 1);
    ASSERT_NE(prev, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(angNear(prev->m_dima.pts[4], next->m_dima.pts[3], 1e-6));
    EXPECT_EQ(prev->m_dimAttr.m_byTermEnd, joined);
    EXPECT_EQ(prev->m_dimAttr.m_byTermStart, startKind);
    EXPECT_EQ(next->m_dimAttr.m_byTermStart, joined);
    EXPECT_EQ(next->m_dimAttr.m_byTermEnd, endKind);
    EXPECT_NE(next->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR, 0);
    // One undo takes both back.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), before + 1);
    prev = dimaAt(before);
    ASSERT_NE(prev, nullptr);
    EXPECT_EQ(prev->m_dimAttr.m_byTermEnd, endKind);
    EXPECT_EQ(op->ckGetChainCount(), 1);
}

// With the extension switch a line is measured against the axis through its end farther from
// the click: a horizontal line clicked above gives a vertical ray upwards, a vertical line
// clicked to its right a horizontal ray to the right, an oblique line clicked beside it within its
// height a horizontal ray towards its other end. The dimension ends the run.
TEST_F(DimAngleTest, ExtensionToAnAxisFromTheFartherEnd) {
    struct Case {
        const char* name;
        tagDVT2D a, b, pick, click;
        tagDVT2D vertex, ref1, ref2; // ref2 as a unit step times L (added to the vertex)
        bool stepIsRef1;
        double value;
    } cases[] = {
        {"horizontal", {0, 0}, {10, 0}, {8, 0}, {6, 3}, {0, 0}, {10, 0}, {0, 1}, false, 90.0},
        {"vertical", {0, 0}, {0, 10}, {0, 8}, {3, 6}, {0, 0}, {1, 0}, {0, 10}, true, 90.0},
        {"oblique", {0, 0}, {10, 10}, {8, 8}, {-3, 6}, {10, 10}, {-1, 0}, {0, 0}, true, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = addLine(c.a, c.b);
        CKOpDimAngle* op = startAngle(CKOpDimAngle::OBJ_AUTO, 0, 1);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetStepMessageID(), 10759u);
        EXPECT_TRUE(op->ckIsExtSwitchEnabled());
        const double L = op->m_dimExAttr.m_dDimDistance;
        ASSERT_GT(L, 1e-6);
        clickAt(c.pick);
        ASSERT_EQ(op->ckGetPoint(), 2);
        clickAt(c.click);
        ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_DIMLINE);
        const int before = entityCount();
        // The dimension line inside the angle.
        const tagDVT2D r1 = c.stepIsRef1 ? tagDVT2D{c.vertex.x + L * c.ref1.x, c.vertex.y + L * c.ref1.y} : c.ref1;
        const tagDVT2D r2 = c.stepIsRef1 ? c.ref2 : tagDVT2D{c.vertex.x + L * c.ref2.x, c.vertex.y + L * c.ref2.y};
        const tagDVT2D mid{(r1.x + r2.x) / 2, (r1.y + r2.y) / 2};
        const tagDVT2D at{c.vertex.x + (mid.x - c.vertex.x) * 0.5, c.vertex.y + (mid.y - c.vertex.y) * 0.5};
        clickAt(at);
        ASSERT_EQ(entityCount(), before + 1);
        CZlDima* d = dimaAt(before);
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), c.value, 1e-9);
        EXPECT_NEAR(op->ckGetMeasuredValue(), c.value, 1e-9);
        EXPECT_TRUE(angNear(d->m_dima.pts[0], c.vertex, 1e-9));
        EXPECT_TRUE(angNear(d->m_dima.pts[1], r1, 1e-9)) << d->m_dima.pts[1].x << "," << d->m_dima.pts[1].y;
        EXPECT_TRUE(angNear(d->m_dima.pts[2], r2, 1e-9)) << d->m_dima.pts[2].x << "," << d->m_dima.pts[2].y;
        EXPECT_GT(d->m_dima.pts[3].x * (r1.x - c.vertex.x) + d->m_dima.pts[3].y * (r1.y - c.vertex.y) -
                      c.vertex.x * (r1.x - c.vertex.x) - c.vertex.y * (r1.y - c.vertex.y),
                  0.0);
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(op->ckGetChainCount(), 0);
        EXPECT_EQ(op->m_nChainMode, 1);
        // The line and the dimension out of the way of the next case.
        CKIntAr list;
        list.kInc(line);
        list.kInc(before);
        ASSERT_EQ(group()->ckCmdDel(&list, 0, nullptr, 0), 1);
        ASSERT_EQ(entityCount(), 0);
    }
}

// The value placements of the placement steps S+2 to S+5 on a three-point right angle (arc
// middle (3, 3)): "任意位置" puts the value at the click (code 1); "任意引出" makes a leader
// from the bend clicked whose direction gives code 2 or 3, the value lifted once by the
// drawing's gap across the leader; "平行引出" projects the leader end onto the arc: beyond the
// end code 4 with the arc length to it, inside the arc the nearer end with length 0.
TEST_F(DimAngleTest, ValuePlacementSteps) {
    const double gap = 0.5;
    base()->ckGetCZlEnv()->m_dDimTxtOff = gap;
    const double scale = base()->ckGetCZlEnv()->m_dPScale;
    const double r = 3 * std::sqrt(2.0);
    // The parallel leader's value offsets are the dimension's own; the font's placement code
    // is checked for the leaders only.
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Qt::Key key;
        std::vector<tagDVT2D> clicks;
        std::vector<int> steps; // the step after each click but the last
        int code, place;
        tagDVT2D dir, off;
    } cases[] = {
        {"free", Qt::Key_F3, {{6, 7}}, {}, 1, 0, {0, 0}, {3 / scale, 4 / scale}},
        {"leader right", Qt::Key_F4, {{6, 7}, {10, 7.5}}, {S + CKOpDim::PS_LEADDIR}, 2, 1, {1, 0},
         {3 / scale, 4 / scale + gap}},
        {"leader left", Qt::Key_F4, {{6, 7}, {2, 7.5}}, {S + CKOpDim::PS_LEADDIR}, 3, 7, {-1, 0},
         {3 / scale, 4 / scale + gap}},
        {"parallel beyond the end", Qt::Key_F5, {{-3, 3}}, {}, 4, 0, {r * kAngTestPi / 4, 0}, {nan, nan}},
        {"parallel inside", Qt::Key_F5, {{4, 1}}, {}, 5, 0, {0, 0}, {nan, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKOpDimAngle* op = startAngle();
        ASSERT_NE(op, nullptr);
        const int before = entityCount();
        keyClick(c.key, Qt::ShiftModifier);
        spin(20);
        clickAt({0, 0});
        clickAt({5, 0});
        clickAt({0, 5});
        ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_DIMLINE);
        clickAt({3, 3});
        EXPECT_EQ(entityCount(), before);
        EXPECT_EQ(op->ckGetPoint(), S + (c.key == Qt::Key_F3   ? CKOpDim::PS_VALUE
                                         : c.key == Qt::Key_F4 ? CKOpDim::PS_BEND
                                                               : CKOpDim::PS_SHOWPOS));
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            moveTo(c.clicks[i]);
            clickAt(c.clicks[i]);
            if (i < c.steps.size()) EXPECT_EQ(op->ckGetPoint(), c.steps[i]);
        }
        ASSERT_EQ(entityCount(), before + 1);
        CZlDima* d = dimaAt(before);
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), 90.0, 1e-9);
        EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, c.code);
        const _CZlFont& f = d->m_strAttr.m_font;
        if (c.place) EXPECT_EQ(f.m_byPlace, c.place);
        if (c.code >= 2) {
            EXPECT_NEAR(d->m_dima.leaderDir.x, c.dir.x, 1e-9);
            EXPECT_NEAR(d->m_dima.leaderDir.y, c.dir.y, 1e-9);
        }
        if (!std::isnan(c.off.x)) {
            EXPECT_NEAR(f.m_dRefOffX, c.off.x, 1e-9);
            EXPECT_NEAR(f.m_dRefOffY, c.off.y, 1e-9);
        }
        EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_NORMAL);
        command(ID_EDIT_UNDO);
    }
    base()->ckGetCZlEnv()->m_dDimTxtOff = 0.0;
}

// A failed addition (its undo step cannot begin) adds nothing, changes no neighbour and
// leaves the command at its step with its chain.
TEST_F(DimAngleTest, FailedAdditionKeepsStepAndChain) {
    base()->thisDef()->ckGetDefDimEx()->m_byRes1[1] = 1;
    CKOpDimAngle* op = startAngle();
    ASSERT_NE(op, nullptr);
    op->m_dimExAttr.m_byNarrowTerm = BYTE(op->m_dimExAttr.m_byTermEnd + 1);
    const double a = 10.0 * kAngTestPi / 180.0;
    // The first dimension fails at the dimension-line step.
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({10 * std::cos(a), 10 * std::sin(a)});
    ckFailUndoBeginsForTests(1);
    clickAt({1, 0.1});
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(op->ckGetPoint(), S + CKOpDim::PS_DIMLINE);
    EXPECT_EQ(op->ckGetChainCount(), 0);
    EXPECT_EQ(op->m_nRunCount, 0);
    clickAt({1, 0.1});
    ASSERT_EQ(entityCount(), 1);
    ASSERT_NE(dimaAt(0), nullptr);
    const BYTE endKind = dimaAt(0)->m_dimAttr.m_byTermEnd;
    // The chained one fails at the confirmation.
    clickAt({10 * std::cos(2 * a), 10 * std::sin(2 * a)});
    ASSERT_EQ(op->ckGetPoint(), S + CKOpDim::PS_CONFIRM);
    ckFailUndoBeginsForTests(1);
    clickAt({1, 0.25});
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(dimaAt(0)->m_dimAttr.m_byTermEnd, endKind);
    EXPECT_EQ(op->ckGetPoint(), S + CKOpDim::PS_CONFIRM);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_EQ(op->m_nRunCount, 1);
    clickAt({1, 0.25});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    EXPECT_EQ(dimaAt(0)->m_dimAttr.m_byTermEnd, op->m_dimExAttr.m_byNarrowTerm);
    // One undo step each.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(dimaAt(0)->m_dimAttr.m_byTermEnd, endKind);
}

} // namespace
