// The dynamic drag of the select command through the real view: the node list of the
// selection, node drags and whole-selection moves and copies with their undo steps, the
// judge length, the node-object limit, point mode 5, and the node marks on the screen image
// after a drag at two zoom levels.

#include "opselect_support.h"

#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <random>

namespace seltest {
namespace {

bool nearPt(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

class DragTest : public SelectTest {
protected:
    void SetUp() override {
        SelectTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0);
    }
    // Two lines sharing the end (10, 0), both selected under the select command.
    void twoLinesSharingEnd() {
        addLine({0.0, 0.0}, {10.0, 0.0});
        addLine({10.0, 0.0}, {10.0, 10.0});
        ASSERT_NE(startSelect(), nullptr);
        selectAll();
    }
};

TEST_F(DragTest, SharedEndIsOneNodeAndDraggingItMovesBothEndsInOneUndoStep) {
    twoLinesSharingEnd();
    // Each line: midpoint, start, end; the second line's start lies on the first one's end.
    EXPECT_EQ(nodeCount(), 6);
    EXPECT_EQ(visibleNodes(), 5);
    const int steps = undoSteps();
    dragTo({10.0, 0.0}, {14.0, 3.0}, 6);
    EXPECT_TRUE(nearPt(line(0)->ve(), {14.0, 3.0}));
    EXPECT_TRUE(nearPt(line(1)->vs(), {14.0, 3.0}));
    EXPECT_TRUE(nearPt(line(0)->vs(), {0.0, 0.0}));
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_NE(sel(), nullptr);
    EXPECT_EQ(sel()->m_nDragState, 0);
    EXPECT_TRUE(sel()->m_aDragClone.empty());
    // The nodes follow the moved ends.
    bool found = false;
    for (int i = 0; i < doc->m_dragNodes.GetSize(); ++i)
        found = found || nearPt({doc->m_dragNodes[i].x, doc->m_dragNodes[i].y}, {14.0, 3.0});
    EXPECT_TRUE(found);
    doc->OnEditUndo();
    spin(0);
    EXPECT_TRUE(nearPt(line(0)->ve(), {10.0, 0.0}));
    EXPECT_TRUE(nearPt(line(1)->vs(), {10.0, 0.0}));
}

TEST_F(DragTest, ReleaseBeforeTheJudgeLengthChangesNothing) {
    twoLinesSharingEnd();
    const int steps = undoSteps();
    // 0.9 drawing units at 10 pixels per unit: 9 pixels, below the judge length of 10.
    dragTo({10.0, 0.0}, {10.9, 0.0}, 3);
    EXPECT_TRUE(nearPt(line(0)->ve(), {10.0, 0.0}));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(sel()->m_nDragState, 0);
    // A judge length of 5 makes the same gesture a drag.
    _CKMVar::sm_nDDragJudgeLen = 5;
    dragTo({10.0, 0.0}, {10.9, 0.0}, 3);
    EXPECT_TRUE(nearPt(line(0)->ve(), {10.9, 0.0}));
}

TEST_F(DragTest, ShiftAtTheReleaseCopiesAndKeepsTheOriginalsSelected) {
    twoLinesSharingEnd();
    const int steps = undoSteps();
    moveTo({10.0, 0.0});
    pressAt({10.0, 0.0});
    moveTo({12.0, 0.0});
    moveTo({15.0, 5.0});
    releaseAt({15.0, 5.0}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(entityCount(), 4);
    EXPECT_TRUE(nearPt(line(0)->ve(), {10.0, 0.0}));
    EXPECT_TRUE(nearPt(line(1)->vs(), {10.0, 0.0}));
    EXPECT_TRUE(nearPt(line(2)->ve(), {15.0, 5.0}));
    EXPECT_TRUE(nearPt(line(3)->vs(), {15.0, 5.0}));
    EXPECT_EQ(group()->ckGetSelCn(), 2);
    EXPECT_TRUE(line(0)->ckIsSelected() && line(1)->ckIsSelected());
    EXPECT_FALSE(line(2)->ckIsSelected() || line(3)->ckIsSelected());
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(DragTest, PressOnASelectedEntityAwayFromNodesMovesOrCopiesTheSelection) {
    struct Case {
        Qt::KeyboardModifiers release;
        int entities;
    };
    for (const Case c : {Case{{}, 2}, Case{Qt::ShiftModifier, 4}}) {
        SCOPED_TRACE(int(c.release));
        TearDown();
        SetUp();
        twoLinesSharingEnd();
        const int steps = undoSteps();
        // A quarter along the first line: no node within 6 pixels.
        moveTo({2.5, 0.0});
        pressAt({2.5, 0.0});
        ASSERT_EQ(sel()->m_nDragState, 3);
        moveTo({4.0, 1.0});
        moveTo({5.5, 2.0});
        releaseAt({5.5, 2.0}, Qt::LeftButton, c.release);
        ASSERT_EQ(entityCount(), c.entities);
        const int moved = c.entities == 2 ? 0 : 2;
        EXPECT_TRUE(nearPt(line(moved)->vs(), {3.0, 2.0}));
        EXPECT_TRUE(nearPt(line(moved + 1)->ve(), {13.0, 12.0}));
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(group()->ckGetSelCn(), 2);
        doc->OnEditUndo();
        spin(0);
        EXPECT_EQ(entityCount(), 2);
        EXPECT_TRUE(nearPt(line(0)->vs(), {0.0, 0.0}));
    }
}

TEST_F(DragTest, RightButtonOnANodeMovesTheSelectionFromThatNode) {
    twoLinesSharingEnd();
    moveTo({10.0, 0.0});
    pressAt({10.0, 0.0}, Qt::RightButton);
    ASSERT_EQ(sel()->m_nDragState, 3);
    moveTo({11.0, 0.0});
    moveTo({12.0, -3.0});
    releaseAt({12.0, -3.0}, Qt::RightButton);
    EXPECT_TRUE(nearPt(line(0)->vs(), {2.0, -3.0}));
    EXPECT_TRUE(nearPt(line(1)->ve(), {12.0, 7.0}));
}

TEST_F(DragTest, NoNodesBeyondTheLimitOrInPointMode5) {
    struct Case {
        int lines;
        int pmode;
    };
    for (const Case c : {Case{6, 0}, Case{1, 5}}) {
        SCOPED_TRACE(c.lines * 10 + c.pmode);
        TearDown();
        SetUp();
        _CKMVar::sm_iPmode = c.pmode;
        for (int i = 0; i < c.lines; ++i)
            addLine({0.0, double(i)}, {10.0, double(i)});
        ASSERT_NE(startSelect(), nullptr);
        selectAll();
        EXPECT_EQ(nodeCount(), 0);
        // A press on a selected entity is an ordinary selection press: no drag state.
        moveTo({2.5, 0.0});
        pressAt({2.5, 0.0});
        EXPECT_EQ(sel()->m_nDragState, 0);
        moveTo({4.0, 3.0});
        releaseAt({4.0, 3.0});
        EXPECT_TRUE(nearPt(line(0)->vs(), {0.0, 0.0}));
    }
}

TEST_F(DragTest, DragSwitchOffEmptiesTheNodesAndOnRebuildsThem) {
    twoLinesSharingEnd();
    ASSERT_EQ(nodeCount(), 6);
    doc->ckChangeDynamicDragSw();
    EXPECT_EQ(nodeCount(), 0);
    doc->ckChangeDynamicDragSw();
    EXPECT_EQ(nodeCount(), 6);
}

// The node marks after a drag, on the view's screen image: the area around the node's old
// place must look as it does after a full repaint.
TEST_F(DragTest, NoNodeMarkPixelsStayBehindAfterADragAtZoom10And01) {
    for (const double zoom : {10.0, 0.1}) {
        SCOPED_TRACE(zoom);
        TearDown();
        SetUp();
        setScale(zoom);
        // 200 pixels long at every zoom.
        const double len = 200.0 / zoom;
        addLine({-len, 0.0}, {0.0, 0.0});
        ASSERT_NE(startSelect(), nullptr);
        selectAll();
        spin(20);
        const QPoint old = toView({0.0, 0.0});
        // The nodes' repaint region holds the 12-pixel mark and one pixel more on every side,
        // and is no wider than a few marks, at every zoom.
        CKDReg2D reg;
        ASSERT_TRUE(sel()->ckGetDragNodeReg2D(reg));
        CRect px;
        view->theKDC().kMMtoIDC(reg, px);
        px.NormalizeRect();
        EXPECT_LE(px.left, toView({-len, 0.0}).x() - 7);
        EXPECT_GE(px.right, old.x() + 7);
        EXPECT_LE(px.top, old.y() - 7);
        EXPECT_GE(px.bottom, old.y() + 7);
        EXPECT_LE(px.Height(), 40);
        const QImage before = view->ckGetScreenImage().copy();
        // The target stays well inside the view, whatever the bars above it take.
        const tagDVT2D target{-len / 2.0, -len / 4.0};
        ASSERT_TRUE(view->rect().contains(toView(target))) << toView(target).x() << "," << toView(target).y();
        dragTo({0.0, 0.0}, target, 8);
        spin(20);
        ASSERT_TRUE(nearPt(line(0)->ve(), target, len * 1e-9)) << line(0)->ve().x << "," << line(0)->ve().y;
        const QImage after = view->ckGetScreenImage().copy();
        view->ckInvalidateRect(nullptr, 0);
        view->repaint();
        spin(20);
        const QImage full = view->ckGetScreenImage().copy();
        after.save(tvtest::artifactPath(QString("opselect_drag_zoom%1.png").arg(zoom)));
        ASSERT_EQ(after.size(), full.size());
        int differing = 0, markBefore = 0;
        for (int y = old.y() - 10; y <= old.y() + 10; ++y)
            for (int x = old.x() - 10; x <= old.x() + 10; ++x) {
                if (!after.rect().contains(x, y)) continue;
                if (after.pixel(x, y) != full.pixel(x, y)) ++differing;
                if (before.pixel(x, y) != full.pixel(x, y)) ++markBefore;
            }
        EXPECT_GT(markBefore, 0) << "the node mark was not on the screen before the drag";
        EXPECT_EQ(differing, 0);
    }
}

// The shared-node rule: a node equal (within 1e-6) to any earlier node is hidden, every other
// node keeps its flags; compared with the plain pairwise loop at several scales, with many
// coincident and nearly coincident points.
TEST(SharedNodes, EqualsThePairwiseRuleAtEveryScale) {
    std::mt19937 rng(52);
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        for (int round = 0; round < 40; ++round) {
            const int n = 1 + int(rng() % 120);
            std::uniform_int_distribution<int> grid(0, 6);
            std::uniform_real_distribution<double> jitter(-1.5e-6, 1.5e-6);
            std::vector<tagDVT2DMN> nodes(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                double x = grid(rng) * scale, y = grid(rng) * scale;
                // A third land near a grid point, within and just beyond the tolerance.
                if (rng() % 3 == 0) {
                    x += jitter(rng);
                    y += jitter(rng);
                }
                nodes[size_t(i)] = tagDVT2DMN{x, y, int32_t(rng() % 2 ? 0x2 : 0x1), i % 3};
            }
            std::vector<tagDVT2DMN> expect = nodes;
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j) {
                    const tagDVT2D p{nodes[size_t(i)].x, nodes[size_t(i)].y}, q{nodes[size_t(j)].x, nodes[size_t(j)].y};
                    if (_kCheckEqual1Px1P(&p, &q, 1e-6)) expect[size_t(j)].m |= 0x200;
                }
            ckHideSharedNodes(n, nodes.data());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(nodes[size_t(i)].m, expect[size_t(i)].m) << "node " << i << " of " << n;
        }
    }
}

} // namespace
} // namespace seltest
