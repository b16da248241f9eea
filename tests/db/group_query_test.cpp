// Queries over an entity group on small groups with hand-computed answers: extents of every
// kind, printability, used colours, layer marks, lengths, clones and the counts.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "group_test_ents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using tvtest::box;
using tvtest::BoxEnt;

namespace {

using tvtest::kCLine;
using tvtest::kSel;

// Checks what an entity group answers about its contents, mostly on one small drawing whose
// extents can be worked out by hand. The fixture adds five entities to the root group of a
// database, and the tests ask for extents under different filters, then hide layers or drawing
// groups and ask again. Later tests use standalone groups for colours, lengths, clones, counts and
// lines. Expected values depend on the order of adding, because entities are addressed by index,
// and on flags and layers set before an entity is handed over.
void expectReg(const CKDReg2D& r, double x0, double y0, double x1, double y1) {
    EXPECT_DOUBLE_EQ(r.vmin.x, x0);
    EXPECT_DOUBLE_EQ(r.vmin.y, y0);
    EXPECT_DOUBLE_EQ(r.vmax.x, x1);
    EXPECT_DOUBLE_EQ(r.vmax.y, y1);
}

// An extent that has taken in nothing is inverted, with its minimum beyond its maximum. Looking at
// x is enough to recognise it.
bool isEmpty(const CKDReg2D& r) { return r.vmin.x > r.vmax.x; }

// A drawing with: 0 line (0,0)-(10,10) layer 2; 1 symbol (27) (50,50)-(60,60);
// 2 construction line (-20,-5)-(0,0); 3 selected arc (20,0)-(30,5); 4 point (2) (5,40)-(5,40).
class QueryTest : public ::testing::Test {
protected:
    // The order of the calls fixes the indexes 0 to 4 that the tests use. The layer is set before
    // ckInc, so the entity is already on its final layer when the group takes it in.
    void SetUp() override {
        auto add = [&](BoxEnt* e, WORD layer) {
            e->m_wLayer = layer;
            grp().ckInc(e, 1, 0, nullptr);
        };
        add(box(1, 0, 0, 10, 10), 2);
        add(box(27, 50, 50, 60, 60), 1);
        add(box(1, -20, -5, 0, 0, kCLine), 1);
        add(box(4, 20, 0, 30, 5, kSel), 1);
        add(box(2, 5, 40, 5, 40), 1);
    }
    CZlEntGrp& grp() { return *db.thisEntGrpRoot(); }
    CZlBase db{1};
};

TEST_F(QueryTest, StoredAndRecomputedExtents) {
    CKDReg2D r;
    ASSERT_EQ(grp().ckGetReg2D(&r), 1);
    expectReg(r, 0, 0, 60, 60);
    ASSERT_EQ(grp().ckGetReg2DCline(&r), 1);
    // The construction line alone accounts for the difference, moving the lower corner from (0,0)
    // to (-20,-5).
    expectReg(r, -20, -5, 60, 60);
    ASSERT_EQ(grp().ckReGetReg2D(&r, 0), 1);
    expectReg(r, 0, 0, 60, 60);
    ASSERT_EQ(grp().ckReGetReg2D(&r, 1), 1);
    expectReg(r, -20, -5, 60, 60);
    ASSERT_EQ(grp().ckGetReg2D_DrawLayer(&r), 1);
    expectReg(r, 0, 0, 60, 60);

    CKDReg2D plain, all;
    // One pass fills two extents, the first without construction lines and the second with them.
    // The result is 3 when both are filled, so it is not a plain success flag of 1.
    EXPECT_EQ(grp().coReGetReg2D(&plain, &all), 3u);
    expectReg(plain, 0, 0, 60, 60);
    expectReg(all, -20, -5, 60, 60);
    EXPECT_EQ(db.ckGetReg2D(&r), 1);
    expectReg(r, 0, 0, 60, 60);
}

TEST_F(QueryTest, ZoomSelectionAndPrintExtents) {
    CKDReg2D r;
    // Symbols add nothing to the zoom extent; construction lines only when asked.
    ASSERT_EQ(grp().ckGetReg2D_ZoomAll(&r, 0), 1);
    // The line, the arc and the point remain. The arc gives x up to 30 and the point gives y up to
    // 40, while the symbol would have stretched both to 60.
    expectReg(r, 0, 0, 30, 40);
    ASSERT_EQ(grp().ckGetReg2D_ZoomAll(&r, 1), 1);
    expectReg(r, -20, -5, 30, 40);
    EXPECT_EQ(grp().ckGetReg2D_ZoomAll(nullptr, 1), 0);
    ASSERT_EQ(grp().ckGetReg2D_Sel(&r, 0), 1);
    expectReg(r, 20, 0, 30, 5);
    // Print: no symbols, points or construction lines.
    ASSERT_EQ(grp().ckGetReg2D_Print(&r), 1);
    // Without the point the height falls to 10, the top of the line, while the arc still gives the
    // width of 30.
    expectReg(r, 0, 0, 30, 10);
    EXPECT_EQ(grp().ckIsPrintAble(), 1);
    EXPECT_EQ(grp().ckIsSelPrintAble(), 1);
}

TEST_F(QueryTest, RangeAndListExtents) {
    CKDReg2D r;
    ASSERT_EQ(grp().ckGetReg2D(3, 99, &r), 1); // last cut to the final index
    expectReg(r, 5, 0, 30, 40);
    // Here the first index lies beyond the final index 4. That cannot be cut to fit, so the call
    // returns 0.
    EXPECT_EQ(grp().ckGetReg2D(5, 6, &r), 0);
    // A negative entry -n stands for index n - 1, which leaves 0 free to mean index 0. So -4 means
    // the arc, and with the line the union is (0,0) to (30,10).
    const int list[] = {-4, 0}; // -4 stands for index 3
    ASSERT_EQ(grp().ckGetReg2D(2, list, &r), 1);
    expectReg(r, 0, 0, 30, 10);
    // All six entries name the valid index 0, but the count exceeds the five entities in the
    // group, and that alone makes the call return 0.
    const int tooMany[6] = {};
    EXPECT_EQ(grp().ckGetReg2D(6, tooMany, &r), 0);
    // The two arrays describe runs as a first index and a length: one entity from 0 and one from
    // 4, the line and the point.
    const int firsts[] = {0, 4}, counts[] = {1, 1};
    ASSERT_EQ(grp().ckGetReg2D(2, firsts, counts, &r), 1);
    expectReg(r, 0, 0, 10, 40);
    ASSERT_EQ(grp().ckCalReg2D(2, list, &r), 1);
    expectReg(r, 0, 0, 30, 10);
}

TEST_F(QueryTest, SymbolTrimExtents) {
    CKDReg2D r;
    // Only the symbol: skipped without withSymbols, leaving an empty extent and result 1.
    ASSERT_EQ(grp().ckGetReg2DSymbTrim(1, 1, &r, 0), 1);
    EXPECT_TRUE(isEmpty(r));
    ASSERT_EQ(grp().ckGetReg2DSymbTrim(1, 1, &r, 1), 1);
    expectReg(r, 50, 50, 60, 60);
    // Only a construction line: its extent stands in.
    ASSERT_EQ(grp().ckGetReg2DSymbTrim(1, 2, &r, 0), 1);
    expectReg(r, -20, -5, 0, 0);
    // The last index 5 is one past the end. This call refuses it, whereas the plain range query
    // cuts 99 down to the final index.
    EXPECT_EQ(grp().ckGetReg2DSymbTrim(0, 5, &r, 0), 0);
    ASSERT_EQ(grp().ckGetSelReg2DSymbTrim(&r, 0), 1);
    expectReg(r, 20, 0, 30, 5);
    // The entry -1 means index 0, the line. With an ordinary entity in the list the construction
    // line no longer stands in, so the extent stays at (0,0) to (10,10).
    const int list[] = {2, -1};
    ASSERT_EQ(grp().ckGetReg2DSymbTrim(2, list, &r, 0), 1);
    expectReg(r, 0, 0, 10, 10);
}

TEST_F(QueryTest, HiddenLayerLeavesTheExtentsAndPrint) {
    // Layer 2 holds just the line, so hiding it moves the left edge from 0 to 5, where the point
    // lies. The extent is recomputed after the change, since the status is set on the layer and
    // not through the group.
    db.ckGetCZlPicInfo()->ckGetLayer(2)->m_byStatus |= CZlLayer::ST_HIDDEN;
    CKDReg2D r;
    ASSERT_EQ(grp().ckReGetReg2D(&r, 0), 1);
    expectReg(r, 5, 0, 60, 60);
    ASSERT_EQ(grp().ckGetReg2D_Print(&r), 1);
    expectReg(r, 20, 0, 30, 5);
    // The layer marks: layer 2 holds an entity but is hidden; layer 1 is shown.
    EXPECT_EQ(grp().ckReSetLayerStatus(), 1);
    // Being used and being shown are separate: a hidden layer is still marked when an entity lies
    // on it.
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(2)->m_byUsed, 1);
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(1)->m_byUsed, 1);
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(3)->m_byUsed, 0);
    db.ckGetCZlPicInfo()->ckGetLayer(1)->m_byStatus |= CZlLayer::ST_HIDDEN;
    EXPECT_EQ(grp().ckReSetLayerStatus(), 0); // every counted entity lies on a hidden layer
}

TEST_F(QueryTest, LayerStatusRepairsLayers) {
    // Layers 0 and 300 are both out of range and are moved to layer 1. The mark set by hand on the
    // unused layer 9 must disappear, which shows that old marks are cleared before new ones are
    // set.
    grp().ckGetEntAt(4)->m_wLayer = 0;
    grp().ckGetEntAt(1)->m_wLayer = 300;
    db.ckGetCZlPicInfo()->ckGetLayer(9)->m_byUsed = 1;
    EXPECT_EQ(grp().ckReSetLayerStatus(), 1);
    EXPECT_EQ(grp().ckGetEntAt(4)->m_wLayer, 1);
    EXPECT_EQ(grp().ckGetEntAt(1)->m_wLayer, 1);
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(9)->m_byUsed, 0);
    // A construction line's layer is not marked in use.
    grp().ckGetEntAt(2)->m_wLayer = 7;
    grp().ckReSetLayerStatus();
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(7)->m_byUsed, 0);
    // The range 1 to 2 includes both ends and also moves the construction line. Index 3 keeps its
    // layer.
    grp().ckSetLayer(1, 2, 5);
    EXPECT_EQ(grp().ckGetEntAt(1)->m_wLayer, 5);
    EXPECT_EQ(grp().ckGetEntAt(2)->m_wLayer, 5);
    EXPECT_EQ(grp().ckGetEntAt(3)->m_wLayer, 1);
}

TEST_F(QueryTest, HiddenDrawingGroup) {
    // The entity's group word is a bit mask: 0x4 is bit 2, which belongs to m_groups[2]. Clearing
    // that group's display word removes the line from the extent just as a hidden layer does.
    grp().ckGetEntAt(0)->m_wGroup = 0x4;
    db.ckGetCZlPicInfo()->m_groups[2].m_dwDisp = 0;
    CKDReg2D r;
    ASSERT_EQ(grp().ckReGetReg2D(&r, 0), 1);
    expectReg(r, 5, 0, 60, 60);
}

TEST(GroupColors, NewMapCountsPaletteIndexes) {
    CZlEntGrp g;
    BYTE map[263];
    // An empty group already gives 16, from the start marks for indexes 1 to 8 and 256 to 263. The
    // map is uninitialised here, so the call itself has to set every byte.
    EXPECT_EQ(g.coGetColorUsedMap(map, 0, 0), 16);
    BoxEnt* e = box(1, 0, 0, 1, 1);
    e->mColor1().setIndex(40);
    g.ckInc(e, 1, 0, nullptr);
    EXPECT_EQ(g.coGetColorUsedMap(map, 0, 0), 17);
    for (int i = 1; i <= 263; ++i) {
        // Colour index i is stored at map[i - 1], so index 40 is found in byte 39.
        const bool expected = i <= 8 || i == 40 || i >= 256;
        EXPECT_EQ(map[i - 1] != 0, expected) << i;
    }
    // Two colours of one entity, a basic colour, an extended one, and an accumulating call.
    BoxEnt* two = box(1, 0, 0, 1, 1);
    two->m_twoColors = true;
    two->mColor1().setIndex(3);
    two->mColor2().setIndex(200);
    g.ckInc(two, 1, 0, nullptr);
    // Index 3 is among the start marks and adds nothing, so the second entity raises the count
    // from 17 to 18 through index 200 alone.
    EXPECT_EQ(g.coGetColorUsedMap(map, 0, 0), 18);
    // An accumulating call adds to what the map already holds, so the caller has to zero it first.
    // It returns 0 rather than a count.
    BYTE acc[263] = {};
    EXPECT_EQ(g.coGetColorUsedMap(acc, 0, 1), 0);
    EXPECT_EQ(acc[39], 1);
    EXPECT_EQ(acc[199], 1);
    EXPECT_EQ(acc[0], 0); // accumulating leaves the start marks alone
}

TEST(GroupLengths, ListSelectionAndClones) {
    CZlEntGrp g;
    for (double len : {1.5, 2.0, 4.0}) {
        BoxEnt* e = box(1, 0, 0, 1, 1);
        e->m_length = len;
        e->m_dwID = UINT(len * 10);
        g.ckInc(e, 1, 0, nullptr);
    }
    // Index 7 does not exist and is skipped without failing the call, leaving 1.5 + 4.0.
    const int list[] = {0, 2, 7};
    EXPECT_DOUBLE_EQ(g.ckCalLength(3, list), 5.5);
    CZlEnt* e = g.ckGetEntAt(1);
    // Selecting takes two steps: the flag on the entity, then its index in the group's selection
    // list, from which the selected length is summed.
    e->_ckSelOn();
    g._ckIncSelCnAr(e, 1);
    EXPECT_DOUBLE_EQ(g.ckCalLengthSel(), 2.0);

    BoxEnt probe(1);
    probe.m_length = 4.0;
    probe.m_dwID = 40;
    EXPECT_EQ(g.ckFindCloneZlEnt(&probe, 0, 1), 2);
    EXPECT_EQ(g.ckFindCloneZlEnt(&probe, 2, 1), 2);
    // Changing the probe's ID from 40 to 41 is enough to lose the match, so equal length does not
    // make a clone in this call.
    probe.m_dwID = 41;
    EXPECT_EQ(g.ckFindCloneZlEnt(&probe, 2, 1), -1);
}

TEST(GroupCounts, SelectionAndGroupCounts) {
    CZlEntGrp g;
    for (int t : {60, 61, 61, 10, 56})
        g.ckInc(box(t, 0, 0, 1, 1), 1, 0, nullptr);
    EXPECT_EQ(g.ckGetTolerCn(), 1);
    EXPECT_EQ(g.ckGetTolLnCn(), 2);
    // The leader family takes in 60, both 61s and 56, but not the 10.
    EXPECT_EQ(g.ckGetExLlinCn(), 4);
    // Entities with a font are present, but none is selected, and the answer depends on the
    // selection.
    EXPECT_FALSE(g.ckIsFontEditAble());
    auto select = [&](int i) {
        g.ckGetEntAt(i)->_ckSelOn();
        g._ckIncSelCnAr(g.ckGetEntAt(i), i);
    };
    select(1);
    EXPECT_EQ(g.ckGetSelTolLnCn(), 1);
    EXPECT_FALSE(g.ckIsFontEditAble()); // a tolerance leader has no font
    g.ckReBuildGrpCnAr(0);
    CZlEntGrp h;
    // These boxes carry the selection flag when they are added, so ckInc files them as selected
    // without the separate steps used above.
    for (int t : {10, 56}) h.ckInc(box(t, 0, 0, 1, 1, kSel), 1, 0, nullptr);
    EXPECT_TRUE(h.ckIsFontEditAble());
    EXPECT_TRUE(h.ckIsExistSelDTxEnt());
    EXPECT_EQ(h.ckDetectOpSelEnt(), 101);
}

TEST(GroupLines, LineEntitiesFileTheirExtents) {
    CZlEntGrp g;
    _CZlEntAttr attr;
    // The end points are given in mixed order, so the extent has to sort each axis: x runs from -3
    // to 1 and y from 2 to 8.
    g.ckInc(new CZlLine(attr, {1, 2}, {-3, 8}), 1, 0, nullptr);
    attr.m_wFlag = kCLine;
    g.ckInc(new CZlLine(attr, {100, 100}, {200, 100}), 1, 0, nullptr);
    CKDReg2D r;
    ASSERT_EQ(g.ckGetReg2D(&r), 1);
    expectReg(r, -3, 2, 1, 8);
    // The temporary vector lives until the end of the full expression, so its data pointer stays
    // valid during the call.
    EXPECT_DOUBLE_EQ(g.ckCalLength(1, std::vector<int>{0}.data()), std::hypot(4.0, 6.0));
    g.ckMove(1, 1);
    // The extent is calculated from entity 0 itself after the move, so both corners must have
    // shifted by (1,1).
    ASSERT_EQ(g.ckCalReg2D(0, &r), 1);
    expectReg(r, -2, 3, 2, 9);
}

} // namespace
