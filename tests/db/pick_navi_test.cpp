// Navigation pickers, the joint and knot pickers, the markup, block and blanked pickers and the
// clip selection: what each finds, and the selection filter left neutral after every one.

#include "pick_support.h"

#include "db/geom/ptrk_grp.h"
#include "db/select/nav_state.h"
#include "db/special/block.h"

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace seltest;

class NaviPickTest : public FilterDb {
protected:
    CZlLine* cline(tagDVT2D a, tagDVT2D b) {
        CZlLine* e = line(a, b);
        e->m_wFlag |= _CZlEntAttr::CLINE;
        return e;
    }
    bool masked(int i) { return (at(i)->m_wFlag & _CZlEntAttr::SELMASK) != 0; }
    CZlBlock* block(std::initializer_list<CZlEnt*> members) {
        auto* blk = new CZlBlock(grp());
        static_cast<_CZlEntAttr&>(*blk) = attr();
        for (CZlEnt* e : members) blk->thisGrp()->ckInc(e, 1, 0, nullptr);
        add(blk);
        return blk;
    }
    _CZdSnap snap;
};

TEST_F(NaviPickTest, EveryPickerLeavesTheFilterNeutral) {
    add(line({0, 0}, {10, 0}));
    add(circle({20, 0}, 5));
    add(arc({40, 0}, 5, 0.0, 2.0));
    CZlLine* mk = line({0, 20}, {10, 20});
    mk->m_wFlag |= _CZlEntAttr::MARKUP;
    add(mk);
    using P = std::function<int(CZlEntGrp*, tagDVT2D)>;
    const std::vector<std::pair<const char*, P>> pickers = {
        {"markup", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjMarkup(&p, nullptr, nullptr, 1, 1, 0); }},
        {"blocksymb", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjBlockAndSymb(&p, nullptr, nullptr, 1, 1, 0); }},
        {"blanked", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjBlanked(&p, nullptr, nullptr, 1, 1, 0); }},
        {"nearline", [](CZlEntGrp* g, tagDVT2D p) { return g->ckGetObjNearestLine(&p, nullptr, 1, 0); }},
        {"nearcircarc", [](CZlEntGrp* g, tagDVT2D p) { return g->ckGetObjNearestCircArc(&p, nullptr, 1, 0); }},
        {"nearhole", [](CZlEntGrp* g, tagDVT2D p) { return g->ckGetObjNearestCircArcHole(&p, nullptr, 1, 0); }},
        {"nearlinecnt",
         [](CZlEntGrp* g, tagDVT2D p) {
             std::vector<CZlEnt*> v;
             return g->ckGetObjNearestLineCnt(&p, v, 1, 0);
         }},
        {"nearcircarccnt",
         [](CZlEntGrp* g, tagDVT2D p) {
             std::vector<CZlEnt*> v;
             return g->ckGetObjNearestCircArcCnt(&p, v, 1, 0);
         }},
        {"nearholecnt",
         [](CZlEntGrp* g, tagDVT2D p) {
             std::vector<CZlEnt*> v;
             return g->ckGetObjNearestCircArcHoleCnt(&p, v, 1, 0);
         }},
        {"navline",
         [this](CZlEntGrp* g, tagDVT2D p) { return g->coNavObjLine(&p, snap, nullptr, 0); }},
        {"navterm",
         [this](CZlEntGrp* g, tagDVT2D p) {
             int end = 0;
             return g->coNavTermObj(&p, snap, &end, nullptr, 0, 1);
         }},
        {"navtangent", [this](CZlEntGrp* g, tagDVT2D p) { return g->coNavObjTangent(&p, snap, nullptr, 1, 0); }},
    };
    for (int hold = 0; hold < 2; ++hold) {
        _CTvFilter::ckSetSelFilterSysHold(hold);
        // The same-circle arc picker refuses anything but a radius or diameter dimension.
        userFilter();
        EXPECT_EQ(grp()->ckSelObjSameDimCR_ArcCnt(at(0), nullptr, nullptr, nullptr, 1, 1, 0), 0);
        EXPECT_TRUE(neutral()) << "same-circle arcs, hold " << hold;
        userFilter();
        EXPECT_EQ(grp()->ckSelObjSameDimCR_ArcCnt(nullptr, nullptr, nullptr, nullptr, 1, 1, 0), 0);
        EXPECT_TRUE(neutral()) << "same-circle arcs, hold " << hold;
        for (const auto& [name, pick] : pickers)
            for (tagDVT2D p : {tagDVT2D{5, 0}, tagDVT2D{25, 0}, tagDVT2D{5, 20}, tagDVT2D{500, 500}}) {
                SCOPED_TRACE(std::string(name) + " hold " + std::to_string(hold) + " at " + std::to_string(p.x));
                userFilter();
                pick(grp(), p);
                EXPECT_TRUE(neutral());
            }
    }
}

TEST_F(NaviPickTest, MarkupBlockAndBlankedPickers) {
    CZlLine* mk = line({0, 0}, {10, 0});
    mk->m_wFlag |= _CZlEntAttr::MARKUP;
    const int im = add(mk);
    const int il = add(line({0, 5}, {10, 5}));
    const tagDVT2D onMarkup{5, 0.1};
    CZlEnt* e = nullptr;
    int idx = -1;
    // Only the markup picker sees markups.
    EXPECT_EQ(grp()->ckSelObjLine(&onMarkup, &e, &idx, 0, 1, 0), 0);
    ASSERT_EQ(grp()->ckSelObjMarkup(&onMarkup, &e, &idx, 1, 1, 0), 1);
    EXPECT_EQ(idx, im);
    EXPECT_EQ(e, at(im));
    EXPECT_TRUE(sel(im));
    EXPECT_EQ(selList(), std::vector<int>{im});
    // Again with select: counted once; without include selected: not found.
    ASSERT_EQ(grp()->ckSelObjMarkup(&onMarkup, &e, &idx, 1, 1, 0), 1);
    EXPECT_EQ(selList(), std::vector<int>{im});
    EXPECT_EQ(grp()->ckSelObjMarkup(&onMarkup, &e, &idx, 1, 0, 0), 0);
    const tagDVT2D onLine{5, 5.1};
    EXPECT_EQ(grp()->ckSelObjMarkup(&onLine, &e, &idx, 0, 1, 0), 0);
    EXPECT_EQ(grp()->ckSelObjBlockAndSymb(&onLine, &e, &idx, 0, 1, 0), 0);
    // (Blocks and symbols are not hit until their hit tests are built; only what the block
    // picker refuses is checked here.)
    block({line({20, 0}, {30, 0})});
    const tagDVT2D onBlock{25, 0.1};
    EXPECT_EQ(grp()->ckSelObjLine(&onBlock, &e, &idx, 0, 1, 0), 0);
    // Construction-line mode 2 takes construction lines only.
    EXPECT_EQ(grp()->ckSelObjMarkup(&onMarkup, &e, &idx, 0, 1, 2), 0);
    (void)il;
}

TEST_F(NaviPickTest, ClipSelectionExtents) {
    CKDReg2D r(1, 2, 3, 4);
    EXPECT_EQ(grp()->ckGetClipSelReg2D(&r), 0);
    EXPECT_EQ(grp()->ckExGetSelReg2D(&r), 0);
    EXPECT_EQ(grp()->ckClearClipSel(), 0);
    add(line({100, 100}, {110, 100}));

    auto* loop = new CZlPtrkGrp(&base);
    const tagDVT2D box[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    ASSERT_EQ(loop->ckIncLoop(4, box, nullptr, 1), 1);
    grp()->ckSetPtrkGrpLoop(loop);
    ASSERT_EQ(grp()->ckExGetSelReg2D(&r), 1); // no entity selected, only the loop
    EXPECT_NEAR(r.vmin.x, 0, 1e-9);
    EXPECT_NEAR(r.vmax.x, 10, 1e-9);
    EXPECT_NEAR(r.vmax.y, 5, 1e-9);
    ASSERT_EQ(grp()->ckGetClipSelReg2D(&r), 1);
    EXPECT_NEAR(r.vmax.x, 10, 1e-9);

    // With a selected entity the extents combine.
    grp()->ckIncSel(0);
    ASSERT_EQ(grp()->ckExGetSelReg2D(&r), 1);
    EXPECT_NEAR(r.vmin.x, 0, 1e-9);
    EXPECT_GE(r.vmax.x, 110 - 1e-9);
    EXPECT_GE(r.vmax.y, 100 - 1e-9);
    EXPECT_EQ(grp()->ckExGetSelCn(), 1 + 1);

    // Select-all clears the clip selection first.
    EXPECT_EQ(grp()->ckExSelectAll(0, 0, 0, 0), 1);
    EXPECT_EQ(grp()->ckGetClipSelReg2D(&r), 0);
    EXPECT_EQ(grp()->ckGetSelCn(), 0);
    ASSERT_EQ(loop->ckIncLoop(4, box, nullptr, 1), 1);
    EXPECT_EQ(grp()->ckExSelectAll(0, 0, 0, 0), 1); // nothing selected, but the loop was cleared
    EXPECT_EQ(grp()->ckExSelectAll(0, 0, 0, 0), 0);
    ASSERT_EQ(loop->ckIncLoop(4, box, nullptr, 1), 1);
    EXPECT_EQ(grp()->ckClearClipSel(), 1);
    EXPECT_EQ(grp()->ckClearClipSel(), 0);
}

TEST_F(NaviPickTest, SelectAllSkipsMarkups) {
    add(line({0, 0}, {10, 0}));
    CZlLine* mk = line({0, 5}, {10, 5});
    mk->m_wFlag |= _CZlEntAttr::MARKUP;
    add(mk);
    EXPECT_EQ(grp()->ckExSelectAll(1, 0, 0, 0), 1);
    EXPECT_EQ(selFlags(), std::vector<int>{0});
}

TEST_F(NaviPickTest, SelOffArrayActsOnValidPositions) {
    for (int i = 0; i < 4; ++i) add(line({0, double(i)}, {10, double(i)}));
    grp()->ckExSelectAll(1, 0, 0, 0);
    const int some[] = {1, 3};
    EXPECT_EQ(grp()->ckSelOffArray(2, some), 1);
    EXPECT_EQ(selFlags(), (std::vector<int>{0, 2}));
    EXPECT_EQ(grp()->ckGetSelCn(), 2);
    const int bad[] = {0, 7, -1};
    EXPECT_EQ(grp()->ckSelOffArray(3, bad), 0);
    EXPECT_EQ(selFlags(), std::vector<int>{2});
    EXPECT_EQ(selList(), std::vector<int>{2});
    EXPECT_EQ(grp()->ckSelOffArray(0, some), 0);
    EXPECT_EQ(grp()->ckSelOffArray(2, nullptr), 0);
}

// The joint picker: lines only, the start point on a halfway pick, and the unique mode.
TEST_F(NaviPickTest, JointPicker) {
    struct Out {
        int r = 0, i1 = -1, end1 = -1, i2 = -1, end2 = -1;
    };
    const auto joint = [&](tagDVT2D p, int linesOnly, int unique) {
        Out o;
        CZlEnt *e1 = nullptr, *e2 = nullptr;
        o.r = grp()->ckSelJoint2Objs(&p, &e1, &o.i1, &o.end1, &e2, &o.i2, &o.end2, linesOnly, unique);
        return o;
    };
    add(line({0, 0}, {10, 0}));      // 0
    add(arc({10, 5}, 5, -M_PI / 2, 0)); // 1: starts at (10, 0)
    add(line({10, 0}, {10, -8}));    // 2
    Out o = joint({9, 0.1}, 0, 0);
    ASSERT_EQ(o.r, 1);
    EXPECT_EQ(o.i1, 0);
    EXPECT_EQ(o.end1, 1);
    EXPECT_EQ(o.i2, 1); // the arc lies nearer the pick than the vertical line
    EXPECT_EQ(o.end2, 0);
    o = joint({9, 0.1}, 1, 0); // lines only: the arc is no partner
    ASSERT_EQ(o.r, 1);
    EXPECT_EQ(o.i2, 2);
    EXPECT_EQ(joint({9, 0.1}, 0, 1).r, 0); // three meet at the corner
    EXPECT_EQ(joint({9, 0.1}, 1, 1).r, 1); // only two lines
    EXPECT_EQ(joint({14.9, 4}, 1, 0).r, 0); // the arc is never the first entity with lines only
    // A pick exactly halfway takes the start point.
    grp()->ckDec(3, nullptr);
    add(line({0, 0}, {10, 0}));
    add(line({0, 0}, {0, 10}));
    add(line({10, 0}, {10, 10}));
    o = joint({5, 0}, 1, 0);
    ASSERT_EQ(o.r, 1);
    EXPECT_EQ(o.i1, 0);
    EXPECT_EQ(o.end1, 0);
    EXPECT_EQ(o.i2, 1);
    EXPECT_EQ(o.end2, 0);
}

// (Arcs have no movable knots: a line end and a point share the knot here.)
TEST_F(NaviPickTest, KnotPickerSelectAndMask) {
    const int il = add(line({0, 0}, {10, 0}));
    const int ia = add(point({10, 0}));
    add(line({30, 0}, {40, 0}));
    add(arc({10, 5}, 5, -M_PI / 2, 0)); // starts at (10, 0) too
    const tagDVT2D p{10.05, 0.02};
    CKIntAr ents, knots;
    ASSERT_EQ(grp()->ckSelMovKnots(&p, &ents, knots, 1, 0), 1);
    ASSERT_EQ(ents.ckGetCn(), 2);
    EXPECT_EQ(ents[0], il);
    EXPECT_EQ(ents[1], ia);
    ASSERT_EQ(knots.ckGetCn(), 2);
    EXPECT_TRUE(sel(il));
    EXPECT_TRUE(sel(ia));
    EXPECT_EQ(grp()->ckGetSelCn(), 2);
    // Select mode starts the selection list anew: a second pick lists the pair once.
    ASSERT_EQ(grp()->ckSelMovKnots(&p, &ents, knots, 1, 0), 1);
    EXPECT_EQ(grp()->ckGetSelCn(), 2);
    grp()->ckExSelectAll(0, 0, 0, 0);

    // Mask mode: the first call masks both, the second unmasks the nearest and keeps the other.
    ASSERT_EQ(grp()->ckSelMovKnots(&p, nullptr, knots, 0, 1), 1);
    EXPECT_TRUE(masked(il));
    EXPECT_TRUE(masked(ia));
    EXPECT_EQ(grp()->ckSelMovKnots(&p, nullptr, knots, 0, 1), 0);
    EXPECT_FALSE(masked(il));
    EXPECT_TRUE(masked(ia));
    EXPECT_EQ(knots.ckGetCn(), 0);
    // A masked nearest entity lists nothing in select mode.
    grp()->ckSetSelMaskBit(at(il), il);
    EXPECT_EQ(grp()->ckSelMovKnots(&p, &ents, knots, 1, 0), 0);
    EXPECT_EQ(ents.ckGetCn(), 0);
    EXPECT_FALSE(sel(il));
    // Nothing near.
    const tagDVT2D far{20, 20};
    EXPECT_EQ(grp()->ckSelMovKnots(&far, &ents, knots, 1, 0), 0);
}

// The hover pick: selection states, ties within 1e-10 by the smaller extent, then a real line
// over a construction line.
TEST_F(NaviPickTest, HoverPick) {
    add(line({0, 0}, {10, 0}));
    const tagDVT2D p{5, 0.1};
    int idx = -1;
    EXPECT_EQ(grp()->ckNaviSelectObj(1, &p, &idx, 0, 0, 0, nullptr, 1), 0); // f 1, g 0, unselected
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(grp()->ckNaviSelectObj(1, &p, &idx, 1, 0, 0, nullptr, 1), 1);
    grp()->ckIncSel(0);
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(grp()->ckNaviSelectObj(1, &p, &idx, 0, 0, 0, nullptr, 1), 1);
    grp()->ckExSelectAll(0, 0, 0, 0);
    // Construction-line modes and the index list.
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 2, 0, nullptr, 1), 0);
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 3, 0, nullptr, 1), 0);
    const int none[] = {1, 5};
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 0, 0, none, 1), 0);

    // A markup is skipped only when asked.
    grp()->ckDec(1, nullptr);
    CZlLine* mk = line({0, 0}, {10, 0});
    mk->m_wFlag |= _CZlEntAttr::MARKUP;
    add(mk);
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 0, 0, nullptr, 0), 1);
}

// Hits at squared distances 1 and 1 + 1e-11 tie: the smaller extent wins; equal extents keep
// the earlier member unless it is a construction line and the later one is not.
TEST_F(NaviPickTest, HoverPickTies) {
    _kPreSelect(&base, 2.0, nullptr);
    const double off = std::sqrt(1.0 + 1e-11);
    const tagDVT2D p{5, 0};
    struct Case {
        const char* name;
        std::function<void()> build;
        int want;
    };
    const Case cases[] = {
        // (the area of a flat extent is its length)
        {"long line then shorter", [&] { add(line({0, 1}, {20, 1})); add(line({0, -off}, {10, -off})); }, 1},
        {"shorter line then long", [&] { add(line({0, -off}, {10, -off})); add(line({0, 1}, {20, 1})); }, 0},
        {"circle then long line", [&] { add(circle({5, 2}, 1)); add(line({-20, -off}, {30, -off})); }, 0},
        {"long line then circle", [&] { add(line({-20, -off}, {30, -off})); add(circle({5, 2}, 1)); }, 1},
        {"equal areas", [&] { add(line({0, 1}, {10, 1})); add(line({0, -off}, {10, -off})); }, 0},
        {"construction line first", [&] { add(cline({0, 1}, {10, 1})); add(line({0, -off}, {10, -off})); }, 1},
        {"construction line later", [&] { add(line({0, 1}, {10, 1})); add(cline({0, -off}, {10, -off})); }, 0},
        {"clearly nearer", [&] { add(circle({5, 2}, 1)); add(line({-20, -0.9}, {30, -0.9})); }, 1},
    };
    for (const Case& c : cases) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        c.build();
        int idx = -1;
        ASSERT_EQ(grp()->ckNaviSelectObj(0, &p, &idx, 0, 0, 0, nullptr, 1), 1) << c.name;
        EXPECT_EQ(idx, c.want) << c.name;
    }
    _kPreSelect(&base, 1.0, nullptr);
}

TEST_F(NaviPickTest, NavigationPickersAcrossGroups) {
    add(line({0, 0}, {10, 0}));                    // 0
    CZlBlock* blk = block({line({0, 0.2}, {10, 0.2})}); // the same pick distance from y = 0.1
    (void)blk;
    const tagDVT2D p{5, 0.1};
    CZlEnt* e = nullptr;
    ASSERT_EQ(grp()->coNavObjLine(&p, snap, &e, 0), 1);
    EXPECT_EQ(snap.m_pcGrpSnap[0], grp()); // strictly smaller needed to replace
    EXPECT_EQ(snap.m_iSnapEnt[0], 0);
    EXPECT_EQ(e, at(0));
    const tagDVT2D q{5, 0.17};
    ASSERT_EQ(grp()->coNavObjLine(&q, snap, &e, 0), 1);
    EXPECT_EQ(snap.m_pcGrpSnap[0], blk->thisGrp());
    EXPECT_EQ(snap.m_iSnapEnt[0], 0);
    // The first tangent entity is refused; slot 0 still names it.
    snap.m_pcTanEnt[0] = at(0);
    e = reinterpret_cast<CZlEnt*>(0x1);
    EXPECT_EQ(grp()->coNavObjLine(&p, snap, &e, 0), 0);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(snap.m_iSnapEnt[0], 0);
    EXPECT_EQ(snap.m_pcGrpSnap[0], grp());
    snap.coClearEntTans();

    // Terminal objects: the nearer end of a long line.
    grp()->ckDec(2, nullptr);
    add(line({-1000, 0}, {10, 0}));
    int end = -1;
    const tagDVT2D nearEnd{9.8, 0.1};
    ASSERT_EQ(grp()->coNavTermObj(&nearEnd, snap, &end, &e, 0, 0), 1);
    EXPECT_EQ(end, 1);
    // A circle has no terminal points; the tangent picker takes it, and refuses it when held.
    add(circle({30, 0}, 5));
    const tagDVT2D onCirc{35.1, 0};
    EXPECT_EQ(grp()->coNavTermObj(&onCirc, snap, &end, &e, 0, 1), 0);
    ASSERT_EQ(grp()->coNavObjTangent(&onCirc, snap, &e, 0, 0), 1);
    EXPECT_EQ(e, at(1));
    snap.m_pcTanEnt[1] = at(1);
    EXPECT_EQ(grp()->coNavObjTangent(&onCirc, snap, &e, 0, 0), 0);
    EXPECT_EQ(snap.m_iSnapEnt[0], 1);
    EXPECT_EQ(grp()->coNavObjLine(&onCirc, snap, &e, 0), 0); // not a line; slot 1 is no matter
    snap.coClearEntTans();
    // Nothing found: the outputs are untouched.
    const tagDVT2D far{500, 500};
    e = at(0);
    end = 7;
    EXPECT_EQ(grp()->coNavTermObj(&far, snap, &end, &e, 0, 1), 0);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(e, at(0));
}

TEST_F(NaviPickTest, MovableKnotsOfEveryGroup) {
    add(line({0, 0}, {10, 0}));
    CZlBlock* blk = block({line({10, 0}, {10, 10})});
    const tagDVT2D p{10.02, 0.01};
    CoGrpEntKtAr knots;
    ASSERT_EQ(grp()->coNavMovKnots(&p, knots), 1);
    ASSERT_EQ(knots.GetSize(), 2);
    EXPECT_EQ(knots[0].m_pcGrp, grp());
    EXPECT_EQ(knots[1].m_pcGrp, blk->thisGrp());
    EXPECT_FALSE(sel(0)); // neither selected nor masked
    EXPECT_FALSE(masked(0));
    const tagDVT2D far{500, 500};
    EXPECT_EQ(grp()->coNavMovKnots(&far, knots), 1); // records from before count
    EXPECT_EQ(knots.GetSize(), 2);
    CoGrpEntKtAr none;
    EXPECT_EQ(grp()->coNavMovKnots(&far, none), 0);
}

TEST_F(NaviPickTest, NearestTypedPickers) {
    add(line({0, 0}, {10, 0}));
    add(circle({20, 0}, 5));
    auto* hole = new CZlHole();
    static_cast<_CZlEntAttr&>(*hole) = attr();
    hole->vc = {40, 0};
    hole->r = 2;
    add(hole);
    CZlEnt* e = nullptr;
    const tagDVT2D onLine{5, 0.1}, onCirc{25.1, 0}, onHole{42.1, 0};
    EXPECT_EQ(grp()->ckGetObjNearestLine(&onLine, &e, 1, 0), 1);
    EXPECT_EQ(e, at(0));
    EXPECT_EQ(grp()->ckGetObjNearestLine(&onCirc, &e, 1, 0), 0);
    EXPECT_EQ(grp()->ckGetObjNearestCircArc(&onCirc, &e, 1, 0), 1);
    EXPECT_EQ(e, at(1));
    EXPECT_EQ(grp()->ckGetObjNearestCircArc(&onHole, &e, 1, 0), 0);
    EXPECT_EQ(grp()->ckGetObjNearestCircArcHole(&onHole, &e, 1, 0), 1);
    EXPECT_EQ(e, at(2));
    std::vector<CZlEnt*> v;
    grp()->ckGetObjNearestCircArcHoleCnt(&onCirc, v, 1, 0);
    EXPECT_EQ(v.size(), 1u);
}

// The knot picker at several scales: a shared end is found with both entities, a knot beyond
// the pick tolerance is not.
TEST_F(NaviPickTest, KnotPickerAtEveryScale) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        _kPreSelect(&base, 0.01 * s, nullptr);
        const tagDVT2D j{u(rng) * 100 * s, u(rng) * 100 * s};
        add(line({j.x - 10 * s, j.y}, j));
        add(line(j, {j.x, j.y + 10 * s}));
        add(line({j.x + 0.05 * s, j.y}, {j.x + 5 * s, j.y})); // start beyond the tolerance
        CKIntAr ents, knots;
        const tagDVT2D p{j.x + 0.003 * s, j.y - 0.002 * s};
        ASSERT_EQ(grp()->ckSelMovKnots(&p, &ents, knots, 0, 0), 1) << s;
        EXPECT_EQ(ents.ckGetCn(), 2) << s;
        const tagDVT2D q{j.x + 0.011 * s, j.y};
        EXPECT_EQ(grp()->ckSelMovKnots(&q, &ents, knots, 0, 0), 0) << s;
    }
    _kPreSelect(&base, 1.0, nullptr);
}

} // namespace

namespace {

// A block whose members are edited holds the tracks of their clip selection in its extent
// (not in the construction-line extent); when they are not edited it does not.
TEST_F(NaviPickTest, BlockUnderEditHoldsItsClipSelection) {
    CZlBlock* blk = block({line({0, 0}, {10, 0})});
    blk->ckCalReg2D(nullptr, grp());
    CZlEntGrp* members = blk->thisGrp();
    auto* loop = new CZlPtrkGrp(&base);
    const tagDVT2D box[4] = {{50, 50}, {60, 50}, {60, 55}, {50, 55}};
    ASSERT_EQ(loop->ckIncLoop(4, box, nullptr, 1), 1);
    members->ckSetPtrkGrpLoop(loop);
    CKDReg2D r, cl;
    blk->_coGetReg2D(&r, &cl);
    EXPECT_LT(r.vmax.x, 50);
    grp()->ckIncSel(grp()->ckGetEntCn() - 1);
    ASSERT_EQ(base.coOnBlockEdit(), 1);
    ASSERT_EQ(base.thisEntGrp(), members);
    blk->_coGetReg2D(&r, &cl);
    EXPECT_NEAR(r.vmax.x, 60, 1e-9);
    EXPECT_NEAR(r.vmax.y, 55, 1e-9);
    EXPECT_LT(cl.vmax.x, 50);
    members->ckClearClipSel();
    blk->_coGetReg2D(&r, &cl);
    EXPECT_LT(r.vmax.x, 50);
    base.coOnBlockEditEnd();
}

} // namespace

namespace {

// Random lines in the drawing and in two blocks at every scale: the line picker takes a line
// hit at the cursor that no line of any group beats by more than the tie tolerance, and the
// terminal picker's end is the nearer end of the entity it names.
TEST_F(NaviPickTest, LinePickerAcrossGroupsAtEveryScale) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        const auto rl = [&] {
            const tagDVT2D a{u(rng) * 10 * s, u(rng) * 10 * s};
            return line(a, {a.x + u(rng) * 5 * s, a.y + u(rng) * 5 * s});
        };
        for (int i = 0; i < 40; ++i) add(rl());
        CZlBlock* b1 = block({rl(), rl(), rl(), rl(), rl(), rl()});
        CZlBlock* b2 = block({rl(), rl(), rl(), rl(), rl(), rl()});
        std::vector<CZlEntGrp*> groups{grp(), b1->thisGrp(), b2->thisGrp()};
        const double t = 0.5 * s;
        _kPreSelect(&base, t, nullptr);
        int found = 0;
        for (int k = 0; k < 300; ++k) {
            const tagDVT2D p{u(rng) * 12 * s, u(rng) * 12 * s};
            double best = -1;
            for (CZlEntGrp* g : groups)
                for (int i = 0; i < g->ckGetEntCn(); ++i) {
                    CZlEnt* e = g->ckGetEntAt(i);
                    int part = 0;
                    double d = 0;
                    if (e->ckType() == 1 && e->ckSelect(&p, &part, &d) && (best < 0 || d < best)) best = d;
                }
            _CZdSnap r;
            CZlEnt* e = nullptr;
            const int got = grp()->coNavObjLine(&p, r, &e, 0);
            EXPECT_EQ(got != 0, best >= 0) << s << " " << k;
            if (!got) continue;
            ++found;
            ASSERT_NE(r.m_pcGrpSnap[0], nullptr);
            EXPECT_EQ(r.m_pcGrpSnap[0]->ckGetEntAt(r.m_iSnapEnt[0]), e);
            int part = 0;
            double d = 0;
            ASSERT_TRUE(e->ckSelect(&p, &part, &d));
            EXPECT_LE(d, best + 1e-10 + 1e-12 * s * s) << s << " " << k;
            int end = -1;
            CZlEnt* te = nullptr;
            ASSERT_EQ(grp()->coNavTermObj(&p, r, &end, &te, 0, 0), 1);
            const tagDVT2D* v = te->ckGetTermVt();
            const double d0 = (v[0].x - p.x) * (v[0].x - p.x) + (v[0].y - p.y) * (v[0].y - p.y);
            const double d1 = (v[1].x - p.x) * (v[1].x - p.x) + (v[1].y - p.y) * (v[1].y - p.y);
            EXPECT_EQ(end, d1 < d0 ? 1 : 0) << s << " " << k;
        }
        EXPECT_GT(found, 20) << s;
        EXPECT_TRUE(neutral());
    }
    _kPreSelect(&base, 1.0, nullptr);
}

// The pick across groups: unselected, markups skipped, this group kept on a tie, another group
// only when strictly nearer, and the drawing's selection filter does not hide a block's group.
TEST_F(NaviPickTest, NavObjAcrossGroups) {
    add(line({0, 0}, {10, 0})); // 0
    CZlLine* mk = line({0, 0.1}, {10, 0.1});
    mk->m_wFlag |= _CZlEntAttr::MARKUP;
    add(mk);                                                // 1: right under the cursor
    CZlBlock* blk = block({line({0, 0.2}, {10, 0.2})});     // 2
    CZlEntGrp* g = reinterpret_cast<CZlEntGrp*>(0x1);
    CZlEnt* e = reinterpret_cast<CZlEnt*>(0x1);
    int idx = -7;
    const tagDVT2D tie{5, 0.1};
    ASSERT_EQ(grp()->_coNavObj(&tie, &g, &idx, &e, 0, 1), 1);
    EXPECT_EQ(g, grp());
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(e, at(0));
    const tagDVT2D nearer{5, 0.17};
    ASSERT_EQ(grp()->_coNavObj(&nearer, &g, &idx, &e, 0, 1), 1);
    EXPECT_EQ(g, blk->thisGrp());
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(e, blk->thisGrp()->ckGetEntAt(0));
    // A filter in force that admits lines only: the block's group is still searched.
    _CZlFilterECPLLG& f = base.theFilterSel();
    f.ckInit(0);
    f.m_byKind[_CZlFilterECPLLG::K_LINE] = 1;
    base.ckSetFilterSel();
    ASSERT_EQ(grp()->_coNavObj(&nearer, &g, &idx, &e, 0, 1), 1);
    EXPECT_EQ(g, blk->thisGrp());
    base.ckInvalidFilterSel();
    // A selected entity is passed over.
    ASSERT_EQ(pick({5, 0}), 1);
    ASSERT_TRUE(sel(0));
    ASSERT_EQ(grp()->_coNavObj(&tie, &g, &idx, &e, 0, 1), 1);
    EXPECT_EQ(g, blk->thisGrp());
    // Nothing near: 0, group and entity cleared, no point: 0.
    const tagDVT2D far{500, 500};
    EXPECT_EQ(grp()->_coNavObj(&far, &g, &idx, &e, 0, 1), 0);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(grp()->_coNavObj(nullptr, &g, &idx, &e, 0, 1), 0);
}

// Against every entity of every group at several scales: the pick is the nearest hit.
TEST_F(NaviPickTest, NavObjIsTheNearestHitAtEveryScale) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        const auto rl = [&]() -> CZlEnt* {
            const tagDVT2D a{u(rng) * 10 * s, u(rng) * 10 * s};
            if (u(rng) > 0.3) return line(a, {a.x + u(rng) * 5 * s, a.y + u(rng) * 5 * s});
            return circle(a, (1.5 + u(rng)) * s);
        };
        for (int i = 0; i < 30; ++i) add(rl());
        CZlBlock* b1 = block({rl(), rl(), rl(), rl(), rl()});
        CZlBlock* b2 = block({rl(), rl(), rl(), rl(), rl()});
        std::vector<CZlEntGrp*> groups{grp(), b1->thisGrp(), b2->thisGrp()};
        _kPreSelect(&base, 0.5 * s, nullptr);
        int found = 0;
        for (int k = 0; k < 300; ++k) {
            const tagDVT2D p{u(rng) * 12 * s, u(rng) * 12 * s};
            double best = -1;
            for (CZlEntGrp* gr : groups)
                for (int i = 0; i < gr->ckGetEntCn(); ++i) {
                    CZlEnt* c = gr->ckGetEntAt(i);
                    int part = 0;
                    double d = 0;
                    if (c->ckType() != 99 && c->ckSelect(&p, &part, &d) && (best < 0 || d < best)) best = d;
                }
            CZlEntGrp* g = nullptr;
            CZlEnt* e = nullptr;
            int idx = -1;
            const int got = grp()->_coNavObj(&p, &g, &idx, &e, 0, 1);
            if (!got || best < 0) {
                EXPECT_FALSE(!got && best >= 0) << s << " " << k; // a hit exists
                EXPECT_TRUE(!got || e->ckType() == 99) << s << " " << k; // a block hit as a whole
                continue;
            }
            ++found;
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->ckGetEntAt(idx), e);
            int part = 0;
            double d = 0;
            ASSERT_TRUE(e->ckSelect(&p, &part, &d));
            if (e->ckType() != 99) {
                EXPECT_LE(d, best + 1e-10 + 1e-12 * s * s) << s << " " << k;
            }
        }
        EXPECT_GT(found, 20) << s;
    }
    _kPreSelect(&base, 1.0, nullptr);
}

} // namespace
