// The entity group as a container: adding, inserting, deleting, counting, selecting,
// the touch list, nesting links and the undoable adds when no undo step can open.

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/sub_ent.h"
#include "db/geom/sub_grp.h"
#include "group_test_ents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

using tvtest::box;
using tvtest::BoxEnt;

namespace {

using tvtest::kCLine;
using tvtest::kSel;
// Drives the entity group as a container and checks its bookkeeping: order, counters, selection,
// extents, touch list and nesting links. The group keeps its counters up to date with each change;
// recount and expectConsistent work them out again from the entities so that the two can be
// compared. Selecting by hand takes two steps that belong together, the flag on the entity and the
// entry in the group's selection list. An entity that was added belongs to the group, while a
// refused insert leaves it with the caller.
constexpr WORD kMarkup = _CZlEntAttr::MARKUP;
constexpr WORD kBlanked = _CZlEntAttr::BLANKED;
constexpr WORD kPopin = _CZlEntAttr::POPIN;

// Counts an entity the way the group must, written out independently of the group.
void recount(CZlGrpCn& cn, CZlEnt* e) {
    const int t = e->ckType();
    cn.kInc(t);
    if (e->m_wFlag & kMarkup) cn.kIncMarkup();
    if (e->m_wFlag & kBlanked) cn.kIncBlanked();
    if (e->m_wFlag & kCLine) cn.kIncCLine();
    if (t >= 10 && t <= 20) cn.kIncClipText();
    if (e->m_wFlag & kPopin) cn.kIncPopin();
    // Type 27 counts as symbolized by itself, other types only with m_bySymb set. The inner list
    // applies just to those, so a type 44 entity without m_bySymb raises neither counter.
    if (t == 27 || e->m_bySymb) {
        cn.kIncSymbolized();
        if (t == 27 || t == 28 || t == 29 || t == 44 || t == 45 || t == 48 || t == 70) cn.kIncDynSymbSub();
    }
}

// Checks the group's counters and selection against a recount from scratch.
void expectConsistent(CZlEntGrp& g) {
    CZlGrpCn all, sel;
    std::set<int> selected;
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        recount(all, e);
        if (e->ckIsSelected()) {
            recount(sel, e);
            selected.insert(i);
        }
    }
    // A failed ASSERT leaves only this helper. A caller that must stop as well has to wrap the
    // call in ASSERT_NO_FATAL_FAILURE, as the random test does.
    ASSERT_TRUE(g.theEntCn() == all);
    ASSERT_TRUE(g.theSelCnAr().theCn() == sel);
    // A multiset keeps repeats: a selection listing entity 2 twice would pass the comparison of
    // sets and fail only on the size, 2 against 1.
    std::multiset<int> listed;
    for (int i = 0; i < g.ckGetSelCn(); ++i) listed.insert(g.ckGetSelAt(i));
    ASSERT_EQ(std::set<int>(listed.begin(), listed.end()), selected);
    ASSERT_EQ(listed.size(), selected.size()); // each entity listed once
}

TEST(EntGrp, NewGroupIsEmpty) {
    CZlEntGrp g;
    EXPECT_EQ(g.ckType(), 200);
    EXPECT_EQ(g.ckGetEntCn(), 0);
    EXPECT_EQ(g.ckGetEntAt(0), nullptr);
    EXPECT_EQ(g.ckGetEntAtLast(), nullptr);
    EXPECT_EQ(g.ckGetSelAt(0), -1);
    EXPECT_EQ(g.ckGetFirstSelEnt(nullptr), nullptr);
    CKDReg2D r;
    EXPECT_EQ(g.ckGetReg2D(&r), 0);
    EXPECT_EQ(g.ckGetReg2DCline(&r), 0);
    EXPECT_EQ(g.thisDbBase(), nullptr);
    EXPECT_EQ(g.thisGrpRoot(), nullptr);
    EXPECT_FALSE(g.coIsBlockGrp());
    EXPECT_EQ(g.coInvalidateNest(), 0);
}

TEST(EntGrp, AddCountsSelectsAndGrowsExtents) {
    CZlEntGrp g;
    CKDReg2D region;
    EXPECT_EQ(g.ckInc(box(1, 0, 0, 10, 5), 1, 0, &region), 0);
    EXPECT_DOUBLE_EQ(region.vmax.x, 10);
    // ckInc returns the index of the new entity. The select flag is already set here, so the add
    // itself must enter the entity in the selection.
    EXPECT_EQ(g.ckInc(box(4, -3, 2, 1, 8, kSel), 1, 0, nullptr), 1);
    EXPECT_EQ(g.ckInc(box(1, 50, 50, 60, 60, kCLine), 1, 0, nullptr), 2);
    EXPECT_EQ(g.ckGetEntCn(), 3);
    EXPECT_EQ(g.theEntCn().kGetCn(1), 2);
    EXPECT_EQ(g.ckGetCLineCn(), 1);
    EXPECT_EQ(g.ckGetSelCn(), 1);
    EXPECT_EQ(g.ckGetSelAt(0), 1);
    int idx = -1;
    EXPECT_EQ(g.ckGetFirstSelEnt(&idx), g.ckGetEntAt(1));
    EXPECT_EQ(idx, 1);

    CKDReg2D r;
    // The plain extent leaves out the construction line at 50 to 60 and joins the other two boxes:
    // x from -3 to 10, y from 0 to 8. ckGetReg2DCline takes in all three.
    ASSERT_EQ(g.ckGetReg2D(&r), 1);
    EXPECT_DOUBLE_EQ(r.vmin.x, -3);
    EXPECT_DOUBLE_EQ(r.vmin.y, 0);
    EXPECT_DOUBLE_EQ(r.vmax.x, 10);
    EXPECT_DOUBLE_EQ(r.vmax.y, 8);
    ASSERT_EQ(g.ckGetReg2DCline(&r), 1);
    EXPECT_DOUBLE_EQ(r.vmax.x, 60);
    EXPECT_EQ(g._coFindEntIndex(g.ckGetEntAt(2)), 2);
    EXPECT_EQ(g._coFindEntIndex(nullptr), -1);
    expectConsistent(g);
}

TEST(EntGrp, InsertShiftsTheSelection) {
    CZlEntGrp g;
    for (int i = 0; i < 5; ++i) g.ckInc(box(1, i, 0, i + 1, 1, i == 3 ? kSel : 0), 1, 0, nullptr);
    ASSERT_EQ(g.ckGetSelAt(0), 3);
    BoxEnt* e = box(3, 100, 100, 101, 101);
    EXPECT_EQ(g.ckInsert(0, e, 0), 1);
    EXPECT_EQ(g.ckGetEntAt(0), e);
    EXPECT_EQ(g.ckGetSelCn(), 1);
    // The selection holds indices, so an insert before a selected entity has to raise its entry,
    // here from 3 to 4.
    EXPECT_EQ(g.ckGetSelAt(0), 4);
    CKDReg2D r;
    ASSERT_EQ(g.ckGetReg2D(&r), 1);
    EXPECT_DOUBLE_EQ(r.vmax.x, 101);
    // Inserting at the end appends; outside the group is refused.
    EXPECT_EQ(g.ckInsert(g.ckGetEntCn(), box(1, 0, 0, 1, 1), 1), 1);
    BoxEnt* stray = box(1, 0, 0, 1, 1);
    // Valid positions run from 0 to the count, the count itself meaning append. A refused insert
    // returns 0 and does not take the entity, so the test deletes it.
    EXPECT_EQ(g.ckInsert(99, stray, 1), 0);
    EXPECT_EQ(g.ckInsert(-1, stray, 1), 0);
    delete stray;
    expectConsistent(g);
}

TEST(EntGrp, DecDeletesTheLastAndReportsTheirExtent) {
    CZlEntGrp g;
    for (int i = 0; i < 5; ++i) g.ckInc(box(1, 10.0 * i, 0, 10.0 * i + 1, 1, i == 4 ? kSel : 0), 1, 0, nullptr);
    CKDReg2D r;
    // Entities 3 and 4 go, and r receives their joint extent, 30 to 41. The group's own extent
    // must shrink to what is left, 0 to 21.
    g.ckDec(2, &r);
    EXPECT_EQ(g.ckGetEntCn(), 3);
    EXPECT_DOUBLE_EQ(r.vmin.x, 30);
    EXPECT_DOUBLE_EQ(r.vmax.x, 41);
    EXPECT_EQ(g.ckGetSelCn(), 0); // the selected one went with them
    CKDReg2D all;
    ASSERT_EQ(g.ckGetReg2D(&all), 1);
    EXPECT_DOUBLE_EQ(all.vmax.x, 21);
    g.ckDec(10, nullptr); // more than held: everything
    EXPECT_EQ(g.ckGetEntCn(), 0);
    expectConsistent(g);
}

TEST(EntGrp, OnlyConstructionLinesHaveNoPlainExtent) {
    CZlEntGrp g;
    g.ckInc(box(1, 0, 0, 2, 2, kCLine), 1, 0, nullptr);
    g.ckInc(box(1, 5, 5, 6, 6, kCLine), 1, 0, nullptr);
    CKDReg2D r;
    EXPECT_EQ(g.ckGetReg2D(&r), 0);
    EXPECT_EQ(g.ckGetReg2DCline(&r), 1);
    EXPECT_DOUBLE_EQ(r.vmax.x, 6);
    // The same group has an extent with 1 as the second argument, which takes construction lines
    // in, and none with 0.
    EXPECT_EQ(g.ckReGetReg2D(&r, 1), 1);
    EXPECT_DOUBLE_EQ(r.vmin.x, 0);
    EXPECT_EQ(g.ckReGetReg2D(&r, 0), 0);
    EXPECT_EQ(g.ckIsPrintAble(), 0);
}

TEST(EntGrp, MarkupSelectionLeavesGroupCount) {
    CZlEntGrp g;
    g.ckInc(box(1, 0, 0, 1, 1, kMarkup), 1, 0, nullptr);
    g.ckInc(box(1, 0, 0, 1, 1, kMarkup), 1, 0, nullptr);
    CZlEnt* e = g.ckGetEntAt(0);
    e->_ckSelOn();
    g._ckIncSelCnAr(e, 0);
    EXPECT_EQ(g.theSelCnAr().theCn().kGetMarkupCn(), 1);
    EXPECT_EQ(g.ckGetMarkupCn(), 2);
    // The second argument here is the position in the selection list, whereas _ckIncSelCnAr takes
    // the index of the entity in the group. Both happen to be 0 in this test.
    g._ckDecSelCnAr(e, 0);
    e->_ckSelOff();
    EXPECT_EQ(g.ckGetMarkupCn(), 2);
    expectConsistent(g);
}

TEST(EntGrp, SymbolMembersAndStates) {
    CZlEntGrp g;
    g.ckInc(box(27, 0, 0, 1, 1), 1, 0, nullptr);
    BoxEnt* member = box(1, 0, 0, 1, 1, kPopin | kBlanked);
    member->m_bySymb = 1;
    g.ckInc(member, 1, 0, nullptr);
    BoxEnt* para = box(44, 0, 0, 1, 1);
    para->m_bySymb = 2;
    g.ckInc(para, 1, 0, nullptr);
    g.ckInc(box(12, 0, 0, 1, 1), 1, 0, nullptr);
    // The type 27 entity, the member and the type 44 entity are symbolized; of these only types 27
    // and 44 count as dynamic parts, which gives 3 and 2.
    EXPECT_EQ(g.ckGetSymbolizedCn(), 3);
    EXPECT_EQ(g.theEntCn().kGetDynSymbSubCn(), 2);
    EXPECT_EQ(g.ckGetPopinCn(), 1);
    EXPECT_EQ(g.theEntCn().kGetBlankedCn(), 1);
    EXPECT_EQ(g.theEntCn().kGetClipTextCn(), 1);
    expectConsistent(g);
}

TEST(EntGrp, RebuildPutsTheFirstSelectedFirst) {
    CZlEntGrp g;
    for (int i = 0; i < 4; ++i) g.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    for (int i : {2, 0, 3}) {
        g.ckGetEntAt(i)->_ckSelOn();
        g._ckIncSelCnAr(g.ckGetEntAt(i), i);
    }
    g.ckReBuildGrpCnAr(1);
    // A rebuild that simply walked the group would list 0, 2, 3. Entity 2 was selected first and
    // must keep the first place, with the others following.
    ASSERT_EQ(g.ckGetSelCn(), 3);
    EXPECT_EQ(g.ckGetSelAt(0), 2);
    EXPECT_EQ(g.ckGetSelAt(1), 0);
    EXPECT_EQ(g.ckGetSelAt(2), 3);
}

// Random adds, inserts, deletes, selections and deselections: the counters always equal a
// recount from scratch and the selection lists exactly the selected entities.
TEST(EntGrp, RandomSequenceKeepsCountersExact) {
    const int types[] = {1, 2, 3, 4, 10, 11, 54, 12, 71, 21, 25, 49, 26, 27, 28, 29, 44, 45, 53, 70, 55, 99, 60, 61, 62};
    const WORD flagBits[] = {kCLine, kMarkup, kBlanked, kPopin};
    std::mt19937 rng(20261213);
    // Gives 0 to n - 1 and needs n of at least 1, hence the checks for an empty group or selection
    // before the calls below.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    CZlEntGrp g;
    auto randomEnt = [&]() {
        // The lower corner lies in 0 to 99 and the upper in 100 to 199, so a box is never
        // inverted, whatever order the arguments are evaluated in.
        auto* e = box(types[pick(std::size(types))], pick(100), pick(100), 100 + pick(100), 100 + pick(100));
        for (WORD f : flagBits)
            if (pick(6) == 0) e->m_wFlag |= f;
        if (pick(8) == 0) e->m_bySymb = 1;
        if (pick(4) == 0) e->m_wFlag |= kSel;
        return e;
    };
    for (int step = 0; step < 4000; ++step) {
        const int n = g.ckGetEntCn();
        switch (pick(7)) {
        // Three of the seven cases add one entity and one removes up to three, about two on
        // average, so the group grows by roughly one entity in seven steps and long lists get
        // tested too.
        case 0:
        case 1:
            g.ckInc(randomEnt(), pick(2), 0, nullptr);
            break;
        case 2:
            g.ckInsert(pick(n + 1), randomEnt(), pick(2));
            break;
        case 3:
            if (n > 0) g.ckDec(1 + pick(std::min(n, 3)), nullptr);
            break;
        case 4: // select an unselected entity
            if (n > 0) {
                const int i = pick(n);
                CZlEnt* e = g.ckGetEntAt(i);
                // Only a selection that really changed may be entered; listing an entity twice
                // would fail the size check in expectConsistent.
                if (e->ckSelOn()) g._ckIncSelCnAr(e, i);
            }
            break;
        case 5: // deselect the entry at a random position
            if (g.ckGetSelCn() > 0) {
                const int pos = pick(g.ckGetSelCn());
                // pos is a place in the selection list, so it goes through ckGetSelAt to reach the
                // entity, and this happens before the entry is removed.
                CZlEnt* e = g.ckGetEntAt(g.ckGetSelAt(pos));
                g._ckDecSelCnAr(e, pos);
                e->_ckSelOff();
            }
            break;
        case 6:
            if (pick(10) == 0) g.ckReBuildGrpCnAr(pick(2));
            break;
        }
        ASSERT_NO_FATAL_FAILURE(expectConsistent(g)) << "step " << step;
    }
    // The stored extent equals the union of the displayed entities recomputed from scratch.
    CKDReg2D stored, fresh;
    // Empties the region so that the first kExpand sets it; starting values would otherwise become
    // part of the union.
    fresh.kPreReg();
    bool any = false;
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        auto* e = static_cast<BoxEnt*>(g.ckGetEntAt(i));
        // Blanked entities do not count towards the extent but construction lines do, which is why
        // the result is compared with ckGetReg2DCline.
        if (e->IsBlanked()) continue;
        fresh.kExpand(e->m_box);
        any = true;
    }
    if (any) {
        ASSERT_EQ(g.ckGetReg2DCline(&stored), 1);
        EXPECT_DOUBLE_EQ(stored.vmin.x, fresh.vmin.x);
        EXPECT_DOUBLE_EQ(stored.vmin.y, fresh.vmin.y);
        EXPECT_DOUBLE_EQ(stored.vmax.x, fresh.vmax.x);
        EXPECT_DOUBLE_EQ(stored.vmax.y, fresh.vmax.y);
    }
}

TEST(EntGrp, UncountingIsTheExactReverse) {
    // _ckDecGrpCnAr is the exact reverse of _ckIncGrpCnAr, selection included.
    CZlEntGrp g;
    g.ckInc(box(99, 0, 0, 1, 1, kSel | kMarkup), 1, 0, nullptr);
    CZlEnt* e = g.ckGetEntAt(0);
    // The entity was counted by kind, as markup, as selected and as a block within the selection.
    // One call has to take back all four, or later counts would drift.
    g._ckDecGrpCnAr(e, 0);
    EXPECT_EQ(g.theEntCn().kGetKindTotal(), 0);
    EXPECT_EQ(g.ckGetMarkupCn(), 0);
    EXPECT_EQ(g.ckGetSelCn(), 0);
    EXPECT_EQ(g.theSelCnAr().theCn().kGetBlockCn(), 0);
}

TEST(EntGrp, TouchList) {
    CZlEntGrp g;
    for (int i = 0; i < 8; ++i) g.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    g.ckAddTouchEnt(1); // an empty list stays empty
    EXPECT_TRUE(g.theTouchAr().empty());
    g.theTouchAr().push_back(0); // the navigation starts the list
    // The repeated 2 is entered once, so the list reaches exactly five entries and the next new
    // index pushes out the 0.
    for (int i : {1, 2, 2, 3, 4}) g.ckAddTouchEnt(i);
    EXPECT_EQ(g.theTouchAr(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    g.ckAddTouchEnt(5); // at the limit of 5 the oldest goes
    EXPECT_EQ(g.theTouchAr(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(g.coIsTouchedEnt(3));
    EXPECT_FALSE(g.coIsTouchedEnt(0));
    g.ckDec(4, nullptr); // 4 entities remain: 4 and 5 fall out
    std::vector<CZlEnt*> out;
    EXPECT_EQ(g.ckGetTouchEntPtrAr(out), 3);
    EXPECT_EQ(g.theTouchAr(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(out[0], g.ckGetEntAt(1));
    // Removes the last four entities, so no index in the list is valid any more and the list must
    // come back empty.
    g.ckDec(4, nullptr);
    EXPECT_EQ(g.ckGetTouchEntPtrAr(out), 0);
    EXPECT_TRUE(g.theTouchAr().empty());
}

TEST(EntGrp, UndoableAddsWithoutUndoStepAddNothing) {
    // A group outside a database has no undo tree: no step opens.
    CZlEntGrp g;
    EXPECT_EQ(g.ckOnCmdBegin(1, 0, nullptr), 0);
    EXPECT_EQ(g.ckCmdInc(box(1, 0, 0, 1, 1), 1, 0), 0); // the entity is deleted (ASan checks)
    EXPECT_EQ(g.ckCmdIncCLine(box(1, 0, 0, 1, 1, kCLine), 1, 0), 0);
    std::vector<CZlEnt*> batch = {box(1, 0, 0, 1, 1), box(44, 0, 0, 1, 1), nullptr};
    // A failed batch still takes over its entities and accepts the null entry. The vector comes
    // back empty, so the caller keeps no pointers to them.
    EXPECT_EQ(g.ckCmdInc(batch, 1, 1, 1, 0), 0);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(g.ckGetEntCn(), 0);
    EXPECT_EQ(g.theEntCn().kGetKindTotal(), 0);
    // Reading files adds without undo.
    EXPECT_EQ(g.ckCmdIncFileText(box(10, 0, 0, 1, 1), 1, 0), 1);
    EXPECT_EQ(g.ckGetEntCn(), 1);
}

// A piece that makes a box entity (or none, like a terminal mark).
class BoxPiece : public CZlSubEnt {
public:
    BoxPiece(int type, CKDReg2D r) : m_type(type), m_r(r) {}
    int ckType() override { return 256 + m_type; }
    void ckWrite(plat::CFile*) override {}
    int ckRead(plat::CFile*) override { return 0; }
    // Type 0 yields null, which the group has to skip. Otherwise the new entity passes to the
    // caller.
    CZlEnt* ckCreateCZlEnt() override { return m_type ? new BoxEnt(m_type, m_r) : nullptr; }
    int m_type;
    CKDReg2D m_r;
};

TEST(EntGrp, PiecesOfACompositeCurveBecomeEntities) {
    CZlEntGrp g;
    g.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    // Indices are noted only in a list that has been started; without this entry the touch list
    // would stay empty.
    g.theTouchAr().push_back(0);
    CZlSubGrp pieces;
    ASSERT_EQ(pieces.ckInit(3), 1);
    pieces.ckSet(0, new BoxPiece(1, CKDReg2D(0, 0, 5, 5)));
    pieces.ckSet(1, new BoxPiece(0, CKDReg2D(0, 0, 0, 0))); // makes no entity
    pieces.ckSet(2, new BoxPiece(4, CKDReg2D(-1, 2, 3, 9)));
    _CZlEntAttr attr;
    attr.m_wLayer = 7;
    attr.m_byPen1 = 3;
    CKDReg2D region;
    region.kPreReg();
    // The result counts entities made, not pieces: three pieces, one without an entity, give 2,
    // and with the box already there the group holds 3.
    EXPECT_EQ(g.ckIncZlSubGrp(pieces, &attr, &region), 2);
    ASSERT_EQ(g.ckGetEntCn(), 3);
    EXPECT_EQ(g.ckGetEntAt(1)->m_wLayer, 7);
    EXPECT_EQ(g.ckGetEntAt(2)->m_byPen1, 3);
    EXPECT_EQ(g.ckGetEntAt(2)->ckType(), 4);
    EXPECT_DOUBLE_EQ(region.vmin.x, -1);
    EXPECT_DOUBLE_EQ(region.vmax.y, 9);
    EXPECT_EQ(g.theTouchAr(), (std::vector<int32_t>{0, 1, 2}));
    CZlSubGrp empty;
    EXPECT_EQ(g.ckIncZlSubGrp(empty, &attr, nullptr), 0);
    expectConsistent(g);
}

TEST(EntGrp, NestingLinksAndPaths) {
    CZlEntGrp root;
    root.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    root.ckInc(box(99, 0, 0, 1, 1), 1, 0, nullptr);
    CZlEnt* block = root.ckGetEntAt(1);
    CZlEntGrp member(nullptr, &root, block);
    member.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    member.ckInc(box(99, 0, 0, 1, 1), 1, 0, nullptr);
    // The groups are declared from outer to inner and so are destroyed from inner to outer; none
    // outlives the group and block entity it points to.
    CZlEntGrp inner(nullptr, &member, member.ckGetEntAt(1));
    EXPECT_TRUE(member.coIsBlockGrp());
    EXPECT_EQ(inner.thisGrpPa(), &member);
    CKUIntArray path;
    // One index is written per nesting level, so the root's own path is empty. The second call
    // also has to clear what the first left in path.
    EXPECT_EQ(inner._coFindGrpIAr(path), 1);
    ASSERT_EQ(path.GetSize(), 2);
    EXPECT_EQ(path[0], 1u);
    EXPECT_EQ(path[1], 1u);
    EXPECT_EQ(root._coFindGrpIAr(path), 1);
    EXPECT_EQ(path.GetSize(), 0);
    EXPECT_EQ(root.coGetGrpAt(0, nullptr), &root);
    const int toLine[] = {0};
    EXPECT_EQ(root.coGetGrpAt(1, toLine), nullptr); // a line has no member group
    const int outside[] = {7};
    EXPECT_EQ(root.coGetGrpAt(1, outside), nullptr);

    // Invalidating the nest clears the owners' extent caches upward.
    block->ckCalReg2D(nullptr, &root);
    member.ckGetEntAt(1)->ckCalReg2D(nullptr, &member);
    EXPECT_EQ(inner.coInvalidateNest(), 1);
    EXPECT_EQ(block->coIsValid(), 0);
    EXPECT_EQ(member.ckGetEntAt(1)->coIsValid(), 0);

    // Trim state bits.
    member.theTrimSt() = 3;
    inner.theTrimSt() = 3;
    // The value 4 asks for the change to travel to the owner, but only the value 2 does so.
    // Clearing 1 turns inner from 3 to 2 and leaves member at 3; clearing 2 then turns inner to 0
    // and member from 3 to 1.
    inner.coInvalidateTrim(4 | 1);
    EXPECT_EQ(inner.theTrimSt(), 2u);
    EXPECT_EQ(member.theTrimSt(), 3u); // bit 2 passes only bit 1 on
    inner.coInvalidateTrim(4 | 2);
    EXPECT_EQ(inner.theTrimSt(), 0u);
    EXPECT_EQ(member.theTrimSt(), 1u);
}

TEST(EntGrp, TransformsReachEveryEntity) {
    CZlEntGrp g;
    g.ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    g.ckInc(box(1, 2, 2, 3, 3), 1, 0, nullptr);
    g.ckCalReg2D(nullptr, nullptr);
    EXPECT_EQ(g.coIsValid(), 1);
    // A move must drop the cached extent; otherwise the next ckCalReg2D could return the old 0 to
    // 3 instead of 10 to 13.
    g.ckMove(10, 0);
    EXPECT_EQ(g.coIsValid(), 0);
    CKDReg2D r;
    g.ckCalReg2D(&r, nullptr);
    EXPECT_DOUBLE_EQ(r.vmin.x, 10);
    EXPECT_DOUBLE_EQ(r.vmax.x, 13);
}

TEST(EntGrp, PathTrackGroupsAndTemporaryEntity) {
    CZlEntGrp g;
    EXPECT_EQ(g.ckSetSnapTmp(4), 0);
    // Returns the value being replaced, here the 4 set just before, so a caller can put it back
    // later.
    EXPECT_EQ(g.ckSetSnapTmp(1), 4);
    BoxEnt tmp;
    // tmp lives on the stack, so the group may only refer to it and must not delete it.
    g.ckSetEntTmp(&tmp);
    EXPECT_TRUE(g.ckIsTmpEnt(&tmp));
    EXPECT_FALSE(g.ckIsTmpEnt(nullptr));
    EXPECT_EQ(g.thisPtrkGrpLoop(), nullptr);
    EXPECT_EQ(g.ckExGetSelCn(), 0);
}

} // namespace
