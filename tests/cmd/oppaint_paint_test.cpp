// The paint and hatching commands through clicks and their option bar: loops picked inside
// closed regions, islands as holes, fence loops, pass points, the pattern dialog, remembered
// values, the automation loop request and the undo steps.

#include "oppaint_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "db/geom/reg2d.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/hatch_ptn_dialog.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using painttest::PaintTest;

// The feature points of an entity, rounded to a grid of step for comparison.
std::vector<std::pair<long long, long long>> paintCorners(CZlEnt* e, double step) {
    // The count is capped at the buffer's 256 entries, so a larger return cannot lead to reads
    // past the array. A null entity gives 0 and an empty list.
    tagDVT2D pts[256];
    const int n = e ? std::min(e->ckGetFeatureVts(pts), 256) : 0;
    std::vector<std::pair<long long, long long>> out;
    // Rounding to whole steps lets exact comparison work on computed points: with step 1.0,
    // 9.9999999 and 10.0 both become 10.
    for (int i = 0; i < n; ++i) out.emplace_back(std::llround(pts[i].x / step), std::llround(pts[i].y / step));
    std::sort(out.begin(), out.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first. A corner
    // reported by two adjoining pieces then counts once, and the result does not depend on where
    // the outline starts or which way it runs.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

TEST_F(PaintTest, SquarePickedInsideGivesOnePaintInOneUndoStep) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetSelMethod(), 6);
    EXPECT_EQ(op->ckGetStepMessageID(), 10909u);
    EXPECT_FALSE(op->ckIsEnableTermpoint());
    clickAt({5, 5});
    ASSERT_EQ(loopCount(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10910u);
    ASSERT_TRUE(clickBar(23));
    // Four lines plus the paint make five. New entities go to the end, so the paint is read at
    // index 4.
    ASSERT_EQ(entityCount(), 5);
    CZlPaint* paint = paintAt(4);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->theSubGrp().ckGetCn(), 4);
    EXPECT_EQ(paint->ckGetChainCn(), 1);
    EXPECT_EQ(paint->theChainAr(), std::vector<int32_t>({4}));
    CKDReg2D reg;
    paint->ckGetReg2D(&reg);
    EXPECT_NEAR(reg.vmin.x, 0.0, 1e-9);
    EXPECT_NEAR(reg.vmin.y, 0.0, 1e-9);
    EXPECT_NEAR(reg.vmax.x, 10.0, 1e-9);
    EXPECT_NEAR(reg.vmax.y, 10.0, 1e-9);
    const auto corners = paintCorners(paint, 1.0);
    // The expected pairs are in ascending order, x before y, because that is how paintCorners
    // returns them.
    EXPECT_EQ(corners, (std::vector<std::pair<long long, long long>>{{0, 0}, {0, 10}, {10, 0}, {10, 10}}));
    EXPECT_EQ(loopCount(), 0) << "the selection is emptied";
    EXPECT_EQ(op->ckGetPoint(), 0) << "back to the selection";
    EXPECT_TRUE(doc->IsModified());
    undo();
    EXPECT_EQ(entityCount(), 4) << "one undo step removes the paint";
    EXPECT_EQ(base()->ckIsUndoAble(), 1) << "the lines' own steps stay";
    undo();
    // The second undo takes away a single line, so the square's last side was recorded as a step
    // of its own.
    EXPECT_EQ(entityCount(), 3);
}

// Both cases run on the same drawing. The paint of the first pass is still there in the second, so
// the count is read again inside the loop: 8 entities before the first paint, 9 before the second.
TEST_F(PaintTest, InnerLoopsMakeTheIslandAHoleOfTheSameEntity) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    addSquare(3, 3, 4);
    struct Case {
        int inner;
        int chains;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.inner);
        auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
        ASSERT_NE(op, nullptr);
        // Value 116 toggles the switch.
        if (c.inner) op->ckSetCmdValue(116, 0.0, 0);
        // Because the value toggles rather than sets, this holds only if the switch is off when
        // the command starts. The first case checks exactly that, and the second checks that one
        // toggle turns it on.
        EXPECT_EQ(_CKMVar::sm_bAlsoInLoop, c.inner);
        const int before = entityCount();
        // The point lies in the ring, between the outer side at x = 0 and the island's side at x =
        // 3, so the outer square is the loop found in both cases.
        clickAt({1.5, 5});
        ASSERT_TRUE(clickBar(23));
        ASSERT_EQ(entityCount(), before + 1);
        CZlPaint* paint = paintAt(before);
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->ckGetChainCn(), c.chains);
        EXPECT_EQ(paint->theSubGrp().ckGetCn(), 4 * c.chains);
        // Inside the island is no part of the paint with the switch on.
        int part = 0;
        double d = 0.0;
        tagDVT2D island{5, 5}, ring{1.5, 5};
        EXPECT_EQ(paint->ckSelect(&ring, &part, &d) != 0, true);
        // With the switch off the paint covers the island and a pick at its middle hits. With it
        // on, the island is a second chain that cuts a hole, and the same pick misses.
        EXPECT_EQ(paint->ckSelect(&island, &part, &d) != 0, c.inner == 0);
    }
}

// The drawing starts empty, so the outline can come only from the clicked points and not from
// lines found around them.
TEST_F(PaintTest, MultiPointLoopAloneBecomesOneLoop) {
    setScale(10.0, {5, 5});
    auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickBar(178, 2));
    EXPECT_EQ(op->m_nSelMode, 2);
    EXPECT_EQ(op->ckGetSelMethod(), 9);
    EXPECT_EQ(op->ckGetStepMessageID(), 10799u);
    clickAt({0, 0});
    EXPECT_FALSE(op->ckIsEnableTermpoint()) << "one point is no outline";
    clickAt({8, 0});
    clickAt({4, 6});
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    EXPECT_EQ(op->ckGetStepMessageID(), 10800u);
    ASSERT_TRUE(clickBar(23));
    // A total of one means that the paint is the only entity added: the fence outline leaves no
    // lines of its own in the drawing.
    ASSERT_EQ(entityCount(), 1);
    CZlPaint* paint = paintAt(0);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->ckGetChainCn(), 1);
    // Only two sides lie between the three clicks. The third piece, from (4, 6) back to (0, 0), is
    // added by the command when it closes the loop.
    EXPECT_EQ(paint->theSubGrp().ckGetCn(), 3);
    EXPECT_EQ(paintCorners(paint, 1.0), (std::vector<std::pair<long long, long long>>{{0, 0}, {4, 6}, {8, 0}}));
}

TEST_F(PaintTest, RemoveLoopAndBackStepUndoTheLoops) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 4);
    addSquare(6, 0, 4);
    auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
    ASSERT_NE(op, nullptr);
    clickAt({2, 2});
    clickAt({8, 2});
    ASSERT_EQ(loopCount(), 2);
    ASSERT_TRUE(pickBar(178, 4));
    EXPECT_TRUE(op->ckIsRemoveMode());
    EXPECT_EQ(op->ckGetStepMessageID(), 10817u);
    // In remove mode a click inside a selected region takes out that region's loop, so the count
    // drops from 2 to 1 and the square at x = 6 stays selected.
    clickAt({2, 2});
    EXPECT_EQ(loopCount(), 1);
    // The back step takes the last loop away; another one ends the command.
    EXPECT_EQ(op->ckBackStep(1), 0);
    EXPECT_EQ(loopCount(), 0);
    ASSERT_TRUE(clickBar(23));
    EXPECT_EQ(entityCount(), 8) << "nothing made without a loop";
}

TEST_F(PaintTest, EndingWithoutALoopMakesNothing) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    for (UINT id : {ID_HATCH_PAINT, ID_HATCH_FILL}) {
        SCOPED_TRACE(id);
        // Both commands are held through their common base, so one set of checks serves for both.
        // A failed start stays null through the cast and is caught by the assertion below.
        CKOperate* op = id == ID_HATCH_PAINT ? static_cast<CKOperate*>(startRow<CKOpInPaint>(id))
                                              : static_cast<CKOperate*>(startRow<CKOpInFill>(id));
        ASSERT_NE(op, nullptr);
        // Drawing the square has already left undo steps, so the test compares with this count and
        // not with zero.
        const int undoSteps = base()->ckIsUndoAble();
        // The square has also marked the document as modified. Without clearing the flag here, the
        // check below could not tell whether the command had touched it.
        doc->SetModifiedFlag(0);
        op->ckOnInputTermpoint(0);
        op->ckSetCmdValue(101, 0.0, 0);
        EXPECT_EQ(entityCount(), 4);
        EXPECT_EQ(base()->ckIsUndoAble(), undoSteps);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(op->ckGetPoint(), 0);
    }
}

TEST_F(PaintTest, HatchAsksForThePassPointOnlyWhenThePatternTakesOne) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    struct Case {
        int pattern;
        int type;
        bool pass;
    };
    // Pattern 0 is type 1 (single lines), pattern 10 type 4 (sand).
    for (const Case c : {Case{0, 1, true}, Case{10, 4, false}}) {
        SCOPED_TRACE(c.pattern);
        auto* op = startRow<CKOpInFill>(ID_HATCH_FILL);
        ASSERT_NE(op, nullptr);
        // The pattern is set after the start because starting the command resets this shared
        // index. The bar then has to be updated for the caption to follow.
        CZlDef::sm_iHatPatrnIndex = c.pattern;
        op->ckUpdateRBar(0, 0);
        EXPECT_EQ(buttonText(7), QString::fromUtf16(CZlDef::s_ckGetFillPatName(c.pattern)));
        const int before = entityCount();
        clickAt({5, 5});
        ASSERT_TRUE(clickBar(23));
        if (c.pass) {
            EXPECT_EQ(entityCount(), before) << "waits for the pass point";
            // Ending the selection only moves the command on to its second stage. The hatch is
            // made by the next click, whose position becomes its base point.
            EXPECT_EQ(op->ckGetPoint(), 1);
            EXPECT_EQ(op->ckGetSelMethod(), 16);
            EXPECT_EQ(op->ckGetStepMessageID(), 10730u);
            EXPECT_TRUE(op->ckIsPmodeEnabled());
            clickAt({2, 3});
        }
        ASSERT_EQ(entityCount(), before + 1);
        CZlFill* fill = fillAt(before);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->ckGetFillType(), c.type);
        EXPECT_EQ(fill->ckGetChainCn(), 1);
        EXPECT_EQ(fill->ckGetPatValueCn() > 0, CZlDef::s_ckGetFillPatItemCn(c.pattern) > 0);
        const tagDVT2D pass = fill->theBaseVt();
        // A pattern that takes no pass point is finished at once and keeps (0, 0) as its base
        // point. For pattern 0 it is the clicked (2, 3).
        EXPECT_NEAR(pass.x, c.pass ? 2.0 : 0.0, 1e-9);
        EXPECT_NEAR(pass.y, c.pass ? 3.0 : 0.0, 1e-9);
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(loopCount(), 0);
    }
    // Each hatch is its own undo step.
    undo();
    EXPECT_EQ(entityCount(), 5);
    undo();
    EXPECT_EQ(entityCount(), 4);
}

TEST_F(PaintTest, PassPointBackStepReturnsToTheSelection) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    auto* op = startRow<CKOpInFill>(ID_HATCH_FILL);
    ASSERT_NE(op, nullptr);
    CZlDef::sm_iHatPatrnIndex = 0;
    clickAt({5, 5});
    op->ckOnInputTermpoint(0);
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckBackStep(1), 0);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->ckGetSelMethod(), 6);
    // The four lines are still alone: stepping back from the pass point drops the pending hatch
    // without adding anything.
    EXPECT_EQ(entityCount(), 4);
}

TEST_F(PaintTest, HatchStartsAtPatternZeroUnlessOneIsRemembered) {
    // 7 is itself a valid index, so finding 0 after the start shows that a value left in the
    // static by earlier use is not taken over.
    CZlDef::sm_iHatPatrnIndex = 7;
    ASSERT_NE(startRow<CKOpInFill>(ID_HATCH_FILL), nullptr);
    EXPECT_EQ(CZlDef::sm_iHatPatrnIndex, 0);
    struct Case {
        double stored;
        int loaded;
    };
    // Out of range values load the default.
    for (const Case c : {Case{10, 10}, Case{23, 23}, Case{24, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.stored);
        // The command that ends stores its own values: end it before storing.
        doc->ckNewOpCommand(ID_SELECT, doc, 0);
        spin(0);
        CKCmdPack pack(CKCmdPack::kStore, -1, int(ID_HATCH_FILL));
        pack.m_pValues->ckSetValue(0, 1);
        pack.m_pValues->ckSetValue(1, 0);
        // Slot 2 of the pack holds the pattern index. 23 is the highest value accepted here, while
        // 24 and -1 both load 0.
        pack.m_pValues->ckSetValue(2, c.stored);
        pack.m_pValues->ckSetValue(3, 0);
        ASSERT_TRUE(doc->ckCommandParam(ID_HATCH_FILL, &pack));
        // 5 is none of the expected results, so the check below can pass only if the start really
        // wrote the index.
        CZlDef::sm_iHatPatrnIndex = 5;
        ASSERT_NE(startRow<CKOpInFill>(ID_HATCH_FILL), nullptr);
        EXPECT_EQ(CZlDef::sm_iHatPatrnIndex, c.loaded);
    }
}

TEST_F(PaintTest, RememberedMethodsAreRangeChecked) {
    struct Case {
        double rv, mode;
        int wantRv, wantMode;
    };
    // The first case is in range and is kept. In the others both values are out of range, above
    // and then below, and each falls back to its own default: 1 for the first, 0 for the mode.
    for (const Case c : {Case{2, 3, 2, 3}, Case{3, 5, 1, 0}, Case{-1, -2, 1, 0}}) {
        SCOPED_TRACE(c.mode);
        // The command of the previous pass is ended before the new values are stored. Otherwise
        // its own values, written as it ends, would replace them.
        doc->ckNewOpCommand(ID_SELECT, doc, 0);
        spin(0);
        CKCmdPack pack(CKCmdPack::kStore, -1, int(ID_HATCH_PAINT));
        pack.m_pValues->ckSetValue(0, c.rv);
        pack.m_pValues->ckSetValue(1, c.mode);
        pack.m_pValues->ckSetValue(2, 0);
        ASSERT_TRUE(doc->ckCommandParam(ID_HATCH_PAINT, &pack));
        auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nRealVirtual, c.wantRv);
        EXPECT_EQ(op->m_nSelMode, c.wantMode);
        EXPECT_EQ(op->ckGetRealVirtualFilter(), c.wantRv);
    }
}

TEST_F(PaintTest, PatternDialogWorksOnTheCommandsCopyOfTheDefaults) {
    auto* op = startRow<CKOpInFill>(ID_HATCH_FILL);
    ASSERT_NE(op, nullptr);
    // The command's copy differs from the drawing's record in its single-line pitch.
    ZlDefFillSingle own = *base()->thisDef()->ckGetDefFillSgl();
    // Both records are held by value, so changing the pitch here touches neither the drawing nor
    // the command until the copy is set explicitly.
    ZlDefFillSingle changed = own;
    changed.m_set[0].m_dPitch = own.m_set[0].m_dPitch + 7.5;
    op->m_defCopy.ckSetDefFillSgl(changed);
    double seenPitch = 0.0;
    const plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CPdlgHatchPtn*>(r.dialog);
        // Any other dialog is cancelled. seenPitch then stays 0 and the comparison below fails
        // instead of passing by chance.
        if (!d) return IDCANCEL;
        // The dialog reads its defaults through the drawing, so the command must put its own copy
        // there while the dialog is open and restore the record afterwards. The two pitch checks
        // below cover one half each.
        seenPitch = d->m_pZlBase->thisDef()->ckGetDefFillSgl()->m_set[0].m_dPitch;
        d->m_nCurPtn = 10;
        CZlDef::sm_iHatPatrnIndex = 10;
        return IDOK;
    });
    op->ckSetCmdValue(100, 0.0, 0);
    // The handler is global and captures seenPitch by reference, so it must be replaced before
    // this function returns.
    plat::setModalDialogHandler(previous);
    EXPECT_DOUBLE_EQ(seenPitch, changed.m_set[0].m_dPitch) << "the dialog sees the command's copy";
    EXPECT_DOUBLE_EQ(base()->thisDef()->ckGetDefFillSgl()->m_set[0].m_dPitch, own.m_set[0].m_dPitch)
        << "the drawing's own record is back";
    EXPECT_EQ(buttonText(7), QString::fromUtf16(CZlDef::s_ckGetFillPatName(10)));
}

TEST_F(PaintTest, HatchDataComeFromTheCommandsCopy) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    auto* op = startRow<CKOpInFill>(ID_HATCH_FILL);
    ASSERT_NE(op, nullptr);
    // Pattern 0 is a single-line pattern of the drawing's first set (angle, pitch).
    CZlDef::sm_iHatPatrnIndex = 0;
    ZlDefFillSingle sets = *op->m_defCopy.ckGetDefFillSgl();
    sets.m_set[0].m_dAngle = 0.25;
    sets.m_set[0].m_dPitch = 1.75;
    op->m_defCopy.ckSetDefFillSgl(sets);
    clickAt({5, 5});
    op->ckOnInputTermpoint(0);
    // Pattern 0 waits for a pass point, so the hatch and its values exist only after this second
    // click.
    clickAt({1, 1});
    ASSERT_EQ(entityCount(), 5);
    CZlFill* fill = fillAt(4);
    ASSERT_NE(fill, nullptr);
    // The count is asserted before indexing, so a hatch with fewer values stops the test instead
    // of reading past its array.
    ASSERT_GE(fill->ckGetPatValueCn(), 2);
    EXPECT_DOUBLE_EQ(fill->ckGetPatValues()[0], 0.25);
    EXPECT_DOUBLE_EQ(fill->ckGetPatValues()[1], 1.75);
}

TEST_F(PaintTest, AutomationLoopRequestEndsWithTheLoopSelected) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    const int wait = m_app->ckBeginAutoWait();
    // Loop method 0 asked by the low bits (method + 1).
    ASSERT_TRUE(doc->ckNewOpCommand(ID_HATCH_PAINT, doc, OPAUTO_STARTED | OPAUTO_KEEPSEL | 1u));
    spin(0);
    auto* op = dynamic_cast<CKOpInPaint*>(current());
    ASSERT_NE(op, nullptr);
    // This command was started directly on the document and not through startRow, so its bar is
    // shown here before clickBar uses it.
    showBar(op);
    EXPECT_EQ(op->m_nSelMode, 0);
    EXPECT_EQ(op->ckGetAutoWait(), wait) << std::hex << op->ckGetAutoFlags();
    clickAt({5, 5});
    ASSERT_EQ(loopCount(), 1);
    ASSERT_TRUE(clickBar(23));
    EXPECT_FALSE(m_app->ckIsAutoRunning(wait));
    // Ending with a loop gives result 1. The next test backs out before picking one and gets 0.
    EXPECT_EQ(m_app->ckGetAutoResult(wait), 1);
    EXPECT_EQ(entityCount(), 4) << "no paint added";
    EXPECT_EQ(loopCount(), 1) << "the loop stays selected";
    m_app->ckClearAutoRunning(wait);
    m_app->ckLoopOpeCmdActiveX(wait);
}

TEST_F(PaintTest, AutomationLoopRequestCancelledByTheBackStep) {
    setScale(10.0, {5, 5});
    addSquare(0, 0, 10);
    const int wait = m_app->ckBeginAutoWait();
    ASSERT_TRUE(doc->ckNewOpCommand(ID_HATCH_PAINT, doc, OPAUTO_STARTED | OPAUTO_KEEPSEL | 3u));
    spin(0);
    auto* op = dynamic_cast<CKOpInPaint*>(current());
    ASSERT_NE(op, nullptr);
    // The request carries 3 in its low bits, so the mode is 3 - 1 = 2.
    EXPECT_EQ(op->m_nSelMode, 2) << "method + 1 in the low bits";
    op->ckBackStep(1);
    EXPECT_FALSE(m_app->ckIsAutoRunning(wait));
    EXPECT_EQ(m_app->ckGetAutoResult(wait), 0);
    m_app->ckClearAutoRunning(wait);
    m_app->ckLoopOpeCmdActiveX(wait);
}

// Squares of side s at an offset of 3 s from the origin, at scales 1e-3 to 1e7: the paint's
// outline is the square and its extent the square's, with a random point inside the loop as
// the pick point.
TEST_F(PaintTest, SquaresAtManyScales) {
    // The fixed seed gives the same pick points on every run, so a failure can be repeated.
    std::mt19937 rng(94);
    // Keeping to 0.2 to 0.8 of the side leaves the pick at least a fifth of the square away from
    // every line.
    std::uniform_real_distribution<double> u(0.2, 0.8);
    for (double s : {1e-3, 1e-2, 1.0, 250.0, 1e5, 1e7}) {
        SCOPED_TRACE(s);
        const tagDVT2D origin{3 * s, -2 * s};
        // The scale is inverse to the side, so the square has the same size in the view on every
        // pass: 300000 for s = 1e-3 and 0.00003 for s = 1e7, both giving 300.
        setScale(300.0 / s, {origin.x + s / 2, origin.y + s / 2});
        const int before = entityCount();
        // Earlier squares stay in the drawing but do not overlap this one, since each spans 3 s to
        // 4 s in x. The count was taken before these four lines, so the paint is at before + 4.
        addSquare(origin.x, origin.y, s);
        auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
        ASSERT_NE(op, nullptr);
        clickAt({origin.x + u(rng) * s, origin.y + u(rng) * s});
        ASSERT_EQ(loopCount(), 1);
        op->ckOnInputTermpoint(0);
        ASSERT_EQ(entityCount(), before + 5);
        CZlPaint* paint = paintAt(before + 4);
        ASSERT_NE(paint, nullptr);
        CKDReg2D reg;
        paint->ckGetReg2D(&reg);
        // The tolerance grows with the square, from 1e-12 at s = 1e-3 to 0.01 at s = 1e7, because
        // rounding errors in the coordinates grow with their size.
        EXPECT_NEAR(reg.vmin.x, origin.x, s * 1e-9);
        EXPECT_NEAR(reg.vmax.y, origin.y + s, s * 1e-9);
        EXPECT_EQ(paint->theSubGrp().ckGetCn(), 4);
    }
}

TEST_F(PaintTest, HatchedRegionWithAnIslandPicture) {
    setScale(20.0, {5, 5});
    addSquare(0, 0, 10);
    addPolygon({{3, 3}, {7, 3}, {5, 7}});
    auto* op = startRow<CKOpInFill>(ID_HATCH_FILL);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(116, 0.0, 0);
    CZlDef::sm_iHatPatrnIndex = 3; // cross lines
    clickAt({1, 1});
    op->ckOnInputTermpoint(0);
    clickAt({0, 0});
    // Four sides of the square, three of the triangle and the hatch make eight, so the hatch is at
    // index 7.
    ASSERT_EQ(entityCount(), 8);
    CZlFill* fill = fillAt(7);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->ckGetChainCn(), 2);
    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("oppaint_hatch_island.png"))));
    // Hatch lines pass through the ring but not through the island's middle.
    const QPoint ring = toView({1.5, 5});
    const QPoint island = toView({5, 4.5});
    // Counts the pixels in a square of 2 r + 1 a side that differ from the one at (2, 2), which
    // serves as background. Comparing with the picture itself avoids relying on a fixed colour.
    auto dark = [&](QPoint c, int r) {
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const QRgb px = picture.pixel(c.x() + dx, c.y() + dy);
                if (px != picture.pixel(2, 2)) ++n;
            }
        return n;
    };
    // Both windows have to stay clear of the outlines, or a boundary line would be counted as
    // hatching. The ring's lies between x = 0 and the triangle, and the island's smaller one fits
    // well inside the triangle.
    EXPECT_GT(dark(ring, 12), 0);
    EXPECT_EQ(dark(island, 6), 0);
}

} // namespace
