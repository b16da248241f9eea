// Length dimension runs over the levels of a drawing: the end a series continues from, the
// parallel level mode stacking every dimension one level further out from the same base, a
// failed addition that leaves the run and its neighbour as they were, and the block pick that
// passes over a block searched in vain.

#include "opdim_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_ln.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/edit/undo/undo_test_hook.h"
#include "db/special/block.h"
#include "db/text/diml.h"
#include "tests/db/undo_support.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

using opdimtest::nearPt;

class DimLevelTest : public opdimtest::DimCommandTest {
protected:
    void SetUp() override {
        DimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0, {10, 0});
    }
};

// A series run continues from the end of the level nearer to the pointer: past the last
// dimension it goes on from that one's second point, before the first it starts at the first
// dimension's first point; every dimension of the level shares the run's level point.
TEST_F(DimLevelTest, SeriesContinuesFromTheNearerEndOfTheLevel) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    firstDimension();
    clickAt({25, 0});
    clickAt({20, 6});
    ASSERT_EQ(entityCount(), 2);
    // Before the first: from (0, 0) leftwards.
    clickAt({-6, 0});
    EXPECT_TRUE(nearPt(op->m_vtM1, {0, 0}, 1e-9));
    clickAt({-3, 6});
    ASSERT_EQ(entityCount(), 3);
    CZlDiml* left = dimlAt(2);
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->ckGetDimnAutoValue(0), 6.0, 1e-9);
    EXPECT_TRUE(nearPt(left->m_diml.pts[0], {0, 0}, 1e-9));
    EXPECT_NEAR(left->m_diml.pts[4].y, 5.0, 1e-9);
    EXPECT_NEAR(left->m_diml.pts[5].y, 5.0, 1e-9);
    // It joins the run by its join byte; measured the other way, the walk of a layer (same
    // direction only) starts at it.
    EXPECT_EQ(left->m_dimAttr.m_byChain, 1);
    EXPECT_EQ(CZlDim::s_ckGetDimJoinTop(group()->ckGetEntData(), 2, 0), 0);
    EXPECT_EQ(group()->ckGetDimJoinTopLay(2, 0, 0), 2);
    // Past the last of the level again: from the second one's second point (25, 0), which the
    // confirmation finds as the previous dimension of the level nearest to the new point.
    clickAt({32, 0});
    clickAt({30, 6});
    ASSERT_EQ(entityCount(), 4);
    CZlDiml* right = dimlAt(3);
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(nearPt(right->m_diml.pts[0], {25, 0}, 1e-9));
    EXPECT_NEAR(right->ckGetDimnAutoValue(0), 7.0, 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearPt(dimlAt(i)->m_diml.pts[11], dimlAt(0)->m_diml.pts[11], 1e-12)) << i;
    EXPECT_EQ(group()->ckFindPreviusSameLayDiml(dimlAt(0)->m_diml.pts[11], 1, nullptr), 3);
    setScale(12.0, {12, 3});
    view->repaint();
    spin(20);
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_series_ends.png")), "PNG"));
}

// In level mode "並列寸法" the side chosen for the second dimension holds for the run: each
// following dimension stacks one spacing further out from the same base point, also after an
// undo.
TEST_F(DimLevelTest, ParallelModeStacksEveryDimensionFromTheBase) {
    setScale(5.0, {15, 10});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
    op->ckSetCmdValue(167, 0.0, 0);
    ASSERT_EQ(op->m_nLevelMode, 2);
    firstDimension();
    ASSERT_EQ(entityCount(), 1);
    // The second: confirmed beyond the text near the base end.
    clickAt({25, 0});
    moveTo({2, 25});
    EXPECT_EQ(op->ckGetLevelSide(), 1);
    clickAt({2, 25});
    ASSERT_EQ(entityCount(), 2);
    // The run is stacked again at once for the third.
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetLevelSide(), 1);
    clickAt({40, 0});
    clickAt({20, 30});
    ASSERT_EQ(entityCount(), 3);
    struct Want {
        double from, to, lineY;
        int tier;
    } wants[] = {{0, 10, 5.0, 1}, {0, 25, 5.0 + out, 2}, {0, 40, 5.0 + 2 * out, 3}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CZlDiml* d = dimlAt(i);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(nearPt(d->m_diml.pts[0], {wants[i].from, 0}, 1e-9));
        EXPECT_TRUE(nearPt(d->m_diml.pts[1], {wants[i].to, 0}, 1e-9));
        EXPECT_NEAR(d->m_diml.pts[4].y, wants[i].lineY, 1e-9);
        EXPECT_NEAR(d->m_diml.pts[5].y, wants[i].lineY, 1e-9);
        EXPECT_EQ(d->m_dimAttr.m_byTierNo, wants[i].tier);
    }
    // Undo takes the third back; the next one takes its level again.
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetLevelSide(), 1);
    clickAt({35, 0});
    clickAt({20, 30});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_TRUE(nearPt(dimlAt(2)->m_diml.pts[0], {0, 0}, 1e-9));
    EXPECT_NEAR(dimlAt(2)->ckGetDimnAutoValue(0), 35.0, 1e-9);
    EXPECT_NEAR(dimlAt(2)->m_diml.pts[4].y, 5.0 + 2 * out, 1e-9);
    EXPECT_EQ(dimlAt(2)->m_dimAttr.m_byTierNo, 3);
    setScale(8.0, {18, 10});
    view->repaint();
    spin(20);
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_parallel.png")), "PNG"));
}

// A level opened with the spacing locked keeps the run's reference line: each level lies one
// more spacing from it, with that offset as its span. Undoing the dimension that opened a level
// takes the run back to the level below, its offset and its joined chain, so the next one joins
// that chain; redo takes the opened level again.
TEST_F(DimLevelTest, LevelsKeepTheirOffsetAndChainOverUndo) {
    base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(1);
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->m_bSpacingLock);
    const double sp = op->m_dSpacing;
    const double out = sp * base()->ckGetCZlEnv()->m_dPScale;
    // Measured leftwards, the reference point at y 3, the line above it.
    clickAt({10, 0});
    clickAt({0, 0});
    clickAt({5, 3});
    clickAt({5, 4});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_NEAR(dimlAt(0)->m_diml.pts[4].y, 3.0 + out, 1e-9);
    clickAt({-10, 0});
    clickAt({-5, 4});
    ASSERT_EQ(entityCount(), 2);
    moveTo({1, 1});
    command(ID_INPUT_DIMLAY_FIRST);
    clickAt({20, 0});
    clickAt({15, 9});
    ASSERT_EQ(entityCount(), 3);
    struct Want {
        double lineY, span;
        int tier, chain;
    };
    auto check = [&](int i, const Want& w) {
        SCOPED_TRACE(i);
        CZlDiml* d = dimlAt(i);
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->m_diml.pts[2].y, 3.0, 1e-9);
        EXPECT_NEAR(d->m_diml.pts[4].y, w.lineY, 1e-9);
        EXPECT_NEAR(d->m_diml.pts[5].y, w.lineY, 1e-9);
        EXPECT_NEAR(std::fabs(d->m_diml.span), w.span, 1e-9);
        EXPECT_EQ(d->m_dimAttr.m_byTierNo, w.tier);
        EXPECT_EQ(d->m_dimAttr.m_byChain, w.chain);
    };
    check(0, {3.0 + out, sp, 1, 2});
    check(1, {3.0 + out, sp, 1, 1});
    check(2, {3.0 + 2 * out, 2 * sp, 2, 3});
    EXPECT_EQ(op->m_aSideCounter[0] + op->m_aSideCounter[1], 0);
    setScale(8.0, {2, 12});
    view->repaint();
    spin(20);
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_level_offset.png")), "PNG"));
    setScale(10.0, {10, 0});
    // Undo the level's first: the next dimension goes on at the first level, in its chain.
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->m_nLevelCount, 2);
    EXPECT_EQ(op->m_nLevelCounter, 0);
    clickAt({-16, 0});
    clickAt({-13, 4});
    ASSERT_EQ(entityCount(), 3);
    check(2, {3.0 + out, sp, 1, 1});
    EXPECT_EQ(group()->ckGetDimJoinTopLay(2, 0, 0), 0);
    // Redo after undo: the level is opened again and the run goes on at it.
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 2);
    command(ID_EDIT_REDO);
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(op->m_nLevelCount, 3);
    base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(0);
}

// Undoing a dimension of a level opened by the level side keeps the count of levels opened on
// each side: a level stacked outwards and then one stacked inwards are counted on their sides,
// and undoing the inner one leaves the outer one counted.
TEST_F(DimLevelTest, SideCountersFollowUndo) {
    setScale(5.0, {15, 10});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    firstDimension();
    ASSERT_EQ(entityCount(), 1);
    // Outwards: confirmed beyond the text.
    clickAt({25, 0});
    moveTo({2, 25});
    ASSERT_EQ(op->ckGetLevelSide(), 1);
    clickAt({2, 25});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_byTierNo, 2);
    EXPECT_EQ(op->m_aSideCounter[0], 1);
    EXPECT_EQ(op->m_aSideCounter[1], 0);
    // Inwards: confirmed below the measured points.
    clickAt({30, 0});
    moveTo({28, -6});
    ASSERT_EQ(op->ckGetLevelSide(), -1);
    clickAt({28, -6});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(op->m_aSideCounter[0], 1);
    EXPECT_EQ(op->m_aSideCounter[1], 1);
    // One more on the inner level ("直列寸法": no side from the cursor); undoing it keeps
    // both sides counted.
    op->ckSetCmdValue(166, 0.0, 0);
    ASSERT_EQ(op->m_nLevelMode, 1);
    clickAt({36, 0});
    clickAt({33, -6});
    ASSERT_EQ(entityCount(), 4);
    EXPECT_EQ(dimlAt(3)->m_dimAttr.m_byTierNo, dimlAt(2)->m_dimAttr.m_byTierNo);
    EXPECT_EQ(dimlAt(3)->m_dimAttr.m_byChain, 1);
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(op->m_aSideCounter[0], 1);
    EXPECT_EQ(op->m_aSideCounter[1], 1);
    EXPECT_EQ(op->m_nLevelCount, 1);
    op->ckSetCmdValue(165, 0.0, 0);
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->m_aSideCounter[0], 1);
    EXPECT_EQ(op->m_aSideCounter[1], 0);
    EXPECT_EQ(op->m_nLevelCounter, 1);
    EXPECT_EQ(op->m_nLevelCount, 1);
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(op->m_aSideCounter[0], 0);
    EXPECT_EQ(op->m_nLevelCounter, 0);
    EXPECT_EQ(op->m_nLevelCount, 1);
}

// When the drawing cannot record the addition, nothing of the joined-terminal change stays,
// the run keeps its count and waits at the confirmation; once recording works the same click
// adds the dimension, its step headed by the addition with the neighbour's change under it.
TEST_F(DimLevelTest, FailedAdditionKeepsTheRunAndTheNeighbour) {
    BYTE normal = 0, joined = 0;
    CKOpDimLn* op = startShortJoinedRun(&normal, &joined);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(entityCount(), 1);
    // A scratch file that takes no more bytes, with a byte of the next record waiting in its
    // buffer: the next step cannot be begun.
    CKCmdTree* tree = base()->thisCmdTree();
    auto file = std::make_unique<tvtest::FailingFile>();
    tvtest::FailingFile* raw = file.get();
    tree->_ckSetFileForTests(std::move(file));
    raw->writeBudget = 0;
    const BYTE pending = 0;
    tree->thisFile()->Seek(tree->ckGetWriteOffset(), plat::CFile::begin);
    tree->thisFile()->Write(&pending, 1);
    clickAt({1.0, 0});
    clickAt({0.75, 3});
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, normal);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), 4 + CKOpDim::PS_CONFIRM);
    EXPECT_EQ(op->m_bPendingChange, 0);
    EXPECT_EQ(tree->ckGetCmdCn(), 0);
    raw->writeBudget = -1;
    clickAt({0.75, 3});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, joined);
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_byTermStart, joined);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    ASSERT_EQ(tree->ckGetCmdCn(), 2);
    EXPECT_EQ(tree->ckGetKnot(0).ckGetType(), 1);
    EXPECT_EQ(tree->ckGetKnot(0).ckIsChildCmd(), 0);
    EXPECT_EQ(tree->ckGetKnot(1).ckIsChildCmd(), 1);
    // One undo takes both back.
    command(ID_EDIT_UNDO);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, normal);
}

// The first dimension of a run placed with "任意位置" that cannot be added keeps its value
// position and waits at the value step; the same click then adds it and the run goes on.
TEST_F(DimLevelTest, FailedFreeValueKeepsThePosition) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    keyClick(Qt::Key_F3, Qt::ShiftModifier);
    spin(20);
    ASSERT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREE);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    ASSERT_EQ(op->ckGetPoint(), 4 + CKOpDim::PS_VALUE);
    const int cmds = base()->ckGetCmdCn();
    ckFailUndoBeginsForTests(1);
    clickAt({7, 8});
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds);
    EXPECT_EQ(op->ckGetPoint(), 4 + CKOpDim::PS_VALUE);
    EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREE);
    EXPECT_EQ(op->ckGetChainCount(), 0);
    clickAt({7, 8});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_NORMAL);
    EXPECT_EQ(op->ckGetPoint(), 3);
}

// A block under the point that holds nothing to pick is passed over and the next one under
// the point is searched; the mark that passes it over is gone afterwards.
TEST_F(DimLevelTest, BlockPickPassesOverABlockSearchedInVain) {
    setScale(20.0, {20, 10});
    auto* line = new CZlLine();
    line->vt[0] = {15, 5};
    line->vt[1] = {25, 15};
    auto* circle = new CZlCirc();
    circle->vc = {20, 16.02};
    circle->r = 6;
    base()->ckOnCmdBegin(1, 0, nullptr);
    auto* empty = new CZlBlock(group());
    empty->thisGrp()->ckInc(line, 1, 0, nullptr);
    empty->m_wLayer = 1;
    auto* full = new CZlBlock(group());
    full->thisGrp()->ckInc(circle, 1, 0, nullptr);
    full->m_wLayer = 1;
    group()->ckInc(full, 1, 0, nullptr);
    group()->ckInc(empty, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    CZlEntGrp* root = group();
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    moveTo({20, 0});
    // The block with the line lies nearer: it is entered first and holds no circle.
    const tagDVT2D at{20, 10};
    CZlEnt* hit = nullptr;
    int index = -1;
    ASSERT_TRUE(root->ckSelObjBlockAndSymb(&at, &hit, &index, 0, 1, 0));
    ASSERT_EQ(hit, empty);
    EXPECT_EQ(op->ckPickInBlock(at, 1, nullptr, &index), circle);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(op->m_bBlockEntered, 1);
    EXPECT_EQ(base()->thisEntGrp(), full->thisGrp());
    EXPECT_EQ(empty->m_wFlag & 0x20, 0);
    EXPECT_EQ(full->m_wFlag & 0x20, 0);
    op->ckLeaveBlockEdit();
    EXPECT_EQ(base()->thisEntGrp(), root);
    // Nothing anywhere: passed, nothing entered, no mark left.
    EXPECT_EQ(op->ckPickInBlock({16, 6}, 1, nullptr, &index), nullptr);
    EXPECT_EQ(op->m_bBlockEntered, 0);
    EXPECT_EQ(base()->thisEntGrp(), root);
    EXPECT_EQ(empty->m_wFlag & 0x20, 0);
}

// The next-level command in an oblique run with the spacing and the slant locked stacks the
// next dimension one spacing times the paper scale further out, on the side of the first, for
// measured lines in every quadrant.
TEST_F(DimLevelTest, ObliqueNextLevelStacksOutwardsAtEveryAngle) {
    setScale(10.0, {0, 0});
    base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(1);
    for (double deg : {0.0, 20.0, 160.0, 250.0}) {
        SCOPED_TRACE(deg);
        const double a = deg * 0.017453292519943295;
        const tagDVT2D u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
        auto at = [&](double s, double t) { return tagDVT2D{s * u.x + t * n.x, s * u.y + t * n.y}; };
        CKOpDimLn* op = startRow(1247);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(op->m_bSpacingLock);
        op->m_bSlantLock = 1;
        op->m_dSlantAngle = 20.0;
        const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
        const int first = entityCount();
        clickAt(at(0, 0));
        clickAt(at(8, 0));
        clickAt(at(4, 3));
        clickAt(at(4, 4));
        ASSERT_EQ(entityCount(), first + 1);
        CZlDiml* d0 = dimlAt(first);
        ASSERT_NE(d0, nullptr);
        EXPECT_EQ(d0->m_dimAttr.m_byKind, 6);
        // Signed distances from the first measured line, along its normal.
        const tagDVT2D m1 = d0->m_diml.pts[0], m2 = d0->m_diml.pts[1];
        const double len = std::hypot(m2.x - m1.x, m2.y - m1.y);
        const tagDVT2D nn{-(m2.y - m1.y) / len, (m2.x - m1.x) / len};
        auto off = [&](const tagDVT2D& p) { return (p.x - m1.x) * nn.x + (p.y - m1.y) * nn.y; };
        const double line0 = off(d0->m_diml.pts[4]);
        EXPECT_GT(line0, 0.0);
        moveTo(at(14, 1));
        command(ID_INPUT_DIMLAY_FIRST);
        clickAt(at(14, 0));
        clickAt(at(12, 9));
        ASSERT_EQ(entityCount(), first + 2);
        CZlDiml* d1 = dimlAt(first + 1);
        ASSERT_NE(d1, nullptr);
        EXPECT_EQ(d1->m_dimAttr.m_byKind, 6);
        EXPECT_NEAR(off(d1->m_diml.pts[1]), 0.0, 1e-9);
        // One spacing further out along the slanted extension lines.
        const double more = out * std::cos(20.0 * 0.017453292519943295);
        EXPECT_NEAR(off(d1->m_diml.pts[4]), line0 + more, 1e-6);
        EXPECT_NEAR(off(d1->m_diml.pts[5]), line0 + more, 1e-6);
        EXPECT_NEAR(off(d1->m_diml.pts[2]), off(d0->m_diml.pts[2]), 1e-6);
        // The slant carries over: the extension lines keep the first one's direction.
        const tagDVT2D x0{d0->m_diml.pts[4].x - d0->m_diml.pts[0].x, d0->m_diml.pts[4].y - d0->m_diml.pts[0].y};
        const tagDVT2D x1{d1->m_diml.pts[5].x - d1->m_diml.pts[1].x, d1->m_diml.pts[5].y - d1->m_diml.pts[1].y};
        EXPECT_NEAR(x0.x * x1.y - x0.y * x1.x, 0.0, 1e-6 * std::hypot(x0.x, x0.y) * std::hypot(x1.x, x1.y));
        // The run goes on in series at the new level.
        clickAt(at(18, 0));
        clickAt(at(16, 9));
        ASSERT_EQ(entityCount(), first + 3);
        CZlDiml* d2 = dimlAt(first + 2);
        ASSERT_NE(d2, nullptr);
        EXPECT_TRUE(nearPt(d2->m_diml.pts[0], d1->m_diml.pts[1], 1e-9));
        EXPECT_NEAR(off(d2->m_diml.pts[5]), line0 + more, 1e-6);
        // Undone, the run goes on at the stacked level again.
        command(ID_EDIT_UNDO);
        ASSERT_EQ(entityCount(), first + 2);
        clickAt(at(19, 0));
        clickAt(at(17, 9));
        ASSERT_EQ(entityCount(), first + 3);
        d2 = dimlAt(first + 2);
        ASSERT_NE(d2, nullptr);
        EXPECT_TRUE(nearPt(d2->m_diml.pts[0], d1->m_diml.pts[1], 1e-9));
        EXPECT_NEAR(off(d2->m_diml.pts[4]), line0 + more, 1e-6);
        EXPECT_NEAR(off(d2->m_diml.pts[5]), line0 + more, 1e-6);
        if (deg == 20.0) {
            view->repaint();
            spin(20);
            EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_oblique_level.png")), "PNG"));
        }
        doc->ckCmdToolDefault();
        spin(0);
    }
    base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(0);
}

// The next-level command in a progressive run stacks the next dimension one spacing times the
// paper scale beyond the last one, on its side of the measured line, with the spacing locked
// or not, for lines running either way.
TEST_F(DimLevelTest, ProgressiveNextLevelStacksOutwards) {
    setScale(10.0, {0, 0});
    struct Case {
        double deg, lineAt;
        int refPoint;
    };
    for (const Case& c : {Case{0.0, 5.0, 0}, Case{0.0, -5.0, 0}, Case{160.0, 5.0, 0}, Case{160.0, -5.0, 0},
                          Case{0.0, 4.0, 1}, Case{160.0, -4.0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.deg << " " << c.lineAt << " " << c.refPoint);
        base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(c.refPoint);
        const double a = c.deg * 0.017453292519943295;
        const tagDVT2D u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
        auto at = [&](double s, double t) { return tagDVT2D{s * u.x + t * n.x, s * u.y + t * n.y}; };
        CKOpDimLn* op = startRow(1245);
        ASSERT_NE(op, nullptr);
        // Measured along the points, without the recognition.
        op->m_nDirIndex = 3;
        const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
        const int first = entityCount();
        clickAt(at(0, 0));
        clickAt(at(8, 0));
        if (c.refPoint) clickAt(at(4, c.lineAt > 0 ? 3 : -3));
        clickAt(at(4, c.lineAt));
        ASSERT_EQ(entityCount(), first + 1);
        CZlDiml* d0 = dimlAt(first);
        ASSERT_NE(d0, nullptr);
        const tagDVT2D m1 = d0->m_diml.pts[0], m2 = d0->m_diml.pts[1];
        const double len = std::hypot(m2.x - m1.x, m2.y - m1.y);
        const tagDVT2D nn{-(m2.y - m1.y) / len, (m2.x - m1.x) / len};
        auto off = [&](const tagDVT2D& p) { return (p.x - m1.x) * nn.x + (p.y - m1.y) * nn.y; };
        const double line0 = off(d0->m_diml.pts[4]);
        EXPECT_GT(line0 * c.lineAt, 0.0);
        moveTo(at(14, c.lineAt));
        command(ID_INPUT_DIMLAY_FIRST);
        clickAt(at(14, 0));
        clickAt(at(12, c.lineAt * 2));
        ASSERT_EQ(entityCount(), first + 2);
        CZlDiml* d1 = dimlAt(first + 1);
        ASSERT_NE(d1, nullptr);
        const double want = line0 + (line0 > 0 ? out : -out);
        EXPECT_NEAR(off(d1->m_diml.pts[4]), want, 1e-6);
        EXPECT_NEAR(off(d1->m_diml.pts[5]), want, 1e-6);
        doc->ckCmdToolDefault();
        spin(0);
    }
    base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(0);
}

// One-arrow runs stack each dimension one spacing times the paper scale further out on the
// side of the first, above or below lines running either way.
TEST_F(DimLevelTest, OneArrowRunStacksOutwardsOnEitherSide) {
    setScale(10.0, {0, 0});
    for (double deg : {0.0, 160.0})
        for (double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << deg << " " << side);
            const double a = deg * 0.017453292519943295;
            const tagDVT2D u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
            auto at = [&](double s, double t) { return tagDVT2D{s * u.x + t * n.x, s * u.y + t * n.y}; };
            CKOpDimLn* op = startRow(1246);
            ASSERT_NE(op, nullptr);
            op->m_nDirIndex = 3;
            const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
            const int first = entityCount();
            clickAt(at(0, 0));
            clickAt(at(8, 0));
            clickAt(at(4, 5 * side));
            clickAt(at(4, 8 * side));
            ASSERT_EQ(entityCount(), first + 1);
            CZlDims* d0 = dimsAt(first);
            ASSERT_NE(d0, nullptr);
            const tagDVT2D m1 = d0->m_dims.pts[0], m2 = d0->m_dims.pts[1];
            const double len = std::hypot(m2.x - m1.x, m2.y - m1.y);
            const tagDVT2D nn{-(m2.y - m1.y) / len, (m2.x - m1.x) / len};
            auto off = [&](const tagDVT2D& p) { return (p.x - m1.x) * nn.x + (p.y - m1.y) * nn.y; };
            const double line0 = off(d0->m_dims.pts[4]);
            EXPECT_GT(line0 * side, 0.0);
            clickAt(at(14, 0));
            clickAt(at(10, 9 * side));
            ASSERT_EQ(entityCount(), first + 2);
            CZlDims* d1 = dimsAt(first + 1);
            ASSERT_NE(d1, nullptr);
            EXPECT_NEAR(off(d1->m_dims.pts[4]), line0 + (line0 > 0 ? out : -out), 1e-6);
            doc->ckCmdToolDefault();
            spin(0);
        }
}

} // namespace
