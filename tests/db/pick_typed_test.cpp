// Typed pickers: each admits only its kinds, selects on request, runs its own test, and leaves
// the selection filter in force neutral on every outcome.

#include "pick_support.h"

#include "db/select/pickers.h"

#include <cstring>
#include <functional>
#include <numbers>
#include <string>

namespace {

using namespace seltest;
using F = _CZlFilterECPLLG;

// Adds nothing to FilterDb. Its use is the inherited TearDown, which turns the filter hold back on
// and puts an invalidated filter record into force, so tests here may change either without
// undoing it themselves.
class TypedPickTest : public FilterDb {};

using Picker = std::function<int(CZlEntGrp*, tagDVT2D)>;

// Pairs a label for failure traces with a callable that hides the pickers' differing argument
// lists behind a group and a point.
struct NamedPicker {
    const char* name;
    Picker pick;
};

// Wraps each picker in the one Picker shape, so a single loop can run them all. Entity and index
// outputs are passed as null, and values written to local outputs are dropped. The point arrives
// by value, so each lambda passes the address of its own copy. A new picker needs an entry here to
// be covered by the neutral-filter test.
std::vector<NamedPicker> allPickers() {
    std::vector<NamedPicker> v;
    auto add = [&](const char* n, Picker p) { v.push_back({n, std::move(p)}); };
    add("tangent", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjTangent(&p, nullptr, nullptr, 1, 1, 1, 0); });
    add("divable", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjDivAble(&p, nullptr, nullptr, 1, 1, 1, 0); });
    add("projable", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjProjAble(&p, nullptr, nullptr, 1, 1, 0); });
    add("circarchole", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjCircArcHole(&p, nullptr, nullptr, 1, 1, 0); });
    add("gt", [](CZlEntGrp* g, tagDVT2D p) {
        int part = 0;
        return g->ckSelObjGT(&p, nullptr, nullptr, &part, 1, 1, 0);
    });
    add("txline", [](CZlEntGrp* g, tagDVT2D p) {
        int part = 0;
        return g->ckSelObjTxLine(&p, nullptr, nullptr, &part, 1, 1, 0);
    });
    add("line", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjLine(&p, nullptr, nullptr, 1, 1, 0); });
    add("circarc", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjCircArc(&p, nullptr, nullptr, 1, 1, 0); });
    add("ovalearc", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjOvalEarc(&p, nullptr, nullptr, 1, 1, 0); });
    add("sepable", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjSepAble(&p, nullptr, nullptr, 1, 1, 0); });
    add("cornerarc", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjCornerArc(&p, nullptr, nullptr, 1, 1, 0); });
    add("arcable", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjArcAble(&p, nullptr, nullptr, 1, 1, 0); });
    add("param", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjParam(&p, nullptr, nullptr, 1, 1, 0); });
    add("symb", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelObjOnlyCZlSymb(&p, nullptr, nullptr, 1, 1, 0); });
    add("orderable", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelOrderAbleObj(&p, nullptr, nullptr, 1, 0); });
    // 0x1ff sets the nine low bits, one for each dimension type from 12 to 20 in the numbering the
    // KindMask test uses.
    add("dimonly", [](CZlEntGrp* g, tagDVT2D p) {
        const double dir = 0.0;
        return g->ckSelDimOnly(&p, nullptr, nullptr, 0x1ff, 1, 1, 0, &dir);
    });
    add("dimparaml", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelDimParamlAble(&p, nullptr, nullptr, 1, 1, 0); });
    add("dimparamr", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelDimParamrAble(&p, nullptr, nullptr, 1, 1, 0); });
    add("dimparama", [](CZlEntGrp* g, tagDVT2D p) { return g->ckSelDimParamAAble(&p, nullptr, nullptr, 1, 1, 0); });
    add("term", [](CZlEntGrp* g, tagDVT2D p) {
        int end = -1;
        return g->ckSelTermObj(&p, nullptr, nullptr, &end, 1, 1, 0, 1);
    });
    add("knot", [](CZlEntGrp* g, tagDVT2D p) {
        int knot = -1;
        return g->ckSelKnotObj(&p, nullptr, nullptr, &knot, 1, 1, 0);
    });
    // Returns the number of entities collected, not the call's own result. With two hits the
    // crossing test below accepts 0 from that call, so it cannot serve as a found flag.
    add("circarccnt", [](CZlEntGrp* g, tagDVT2D p) {
        std::vector<CZlEnt*> ents;
        CKIntAr idx;
        g->ckSelObjCircArcCnt(&p, ents, idx, 1, 1, 0);
        return int(ents.size());
    });
    add("circarcholecnt", [](CZlEntGrp* g, tagDVT2D p) {
        std::vector<CZlEnt*> ents;
        CKIntAr idx;
        g->ckSelObjCircArcHoleCnt(&p, ents, idx, 1, 1, 0);
        return int(ents.size());
    });
    return v;
}

// Runs every picker at four points under both hold settings. Selections pile up across the runs
// because the pickers are called with select on; only the filter state is checked.
TEST_F(TypedPickTest, FilterIsNeutralAfterEveryPickerFoundOrNot) {
    add(line({0, 0}, {10, 0}));
    add(circle({20, 0}, 5));
    add(arc({40, 0}, 5, 0.0, 2.0));
    for (int hold = 0; hold < 2; ++hold) {
        _CTvFilter::ckSetSelFilterSysHold(hold);
        for (const NamedPicker& p : allPickers()) {
            // Points on the line, on the circle, on the end of the line, and far from all.
            for (tagDVT2D at : {tagDVT2D{5, 0}, tagDVT2D{25, 0}, tagDVT2D{0, 0}, tagDVT2D{500, 500}}) {
                // The x coordinate alone identifies the point, since the four points have x values
                // 5, 25, 0 and 500.
                SCOPED_TRACE(std::string(p.name) + " hold " + std::to_string(hold) + " at " +
                             std::to_string(at.x));
                // The filter must be dirtied again before each pick. After one pick it is expected
                // to be neutral, so without this the later checks would pass even for a picker
                // that never touches it.
                userFilter();
                // The result is ignored on purpose: a hit and a miss must both leave the filter
                // neutral.
                p.pick(grp(), at);
                EXPECT_TRUE(neutral());
            }
        }
    }
}

// The pickers are called at one and the same point and return different entities, so the kind
// decides and not the position. Select is 0 in each call, which the final check on the flags
// relies on.
TEST_F(TypedPickTest, PickersAdmitOnlyTheirKinds) {
    // A line runs through the circle's rim so both are hit at (20, 5); the line is nearer.
    const int il = add(line({0, 5.1}, {40, 5.1}));
    const int ic = add(circle({20, 0}, 5));
    const tagDVT2D p{20, 5.05};
    int idx = -1;
    CZlEnt* e = nullptr;
    ASSERT_EQ(grp()->ckSelObjCircArc(&p, &e, &idx, 0, 1, 0), 1);
    EXPECT_EQ(idx, ic);
    EXPECT_EQ(e, at(ic));
    ASSERT_EQ(grp()->ckSelObjLine(&p, &e, &idx, 0, 1, 0), 1);
    EXPECT_EQ(idx, il);
    EXPECT_EQ(grp()->ckSelObjOvalEarc(&p, &e, &idx, 0, 1, 0), 0);
    EXPECT_EQ(grp()->ckSelObjTangent(&p, &e, &idx, 0, 0, 1, 0), 1) << "circles take tangents";
    // The line pick left il in idx, so reading ic here shows that the tangent picker wrote the
    // index itself.
    EXPECT_EQ(idx, ic);
    EXPECT_TRUE(selFlags().empty()) << "nothing selected without select";
}

// The calls build on each other: the first selects the line, and the later ones depend on it still
// being selected.
TEST_F(TypedPickTest, SelectingCountsOnceAndHonoursIncludeSelected) {
    const int il = add(line({0, 0}, {10, 0}));
    const tagDVT2D p{5, 0};
    ASSERT_EQ(grp()->ckSelObjLine(&p, nullptr, nullptr, 1, 1, 0), 1);
    EXPECT_EQ(selList(), (std::vector<int>{il}));
    // Picking the selected line again with include-selected keeps one selection entry.
    ASSERT_EQ(grp()->ckSelObjLine(&p, nullptr, nullptr, 1, 1, 0), 1);
    EXPECT_EQ(selList(), (std::vector<int>{il}));
    // Without include-selected the selected line is no candidate.
    EXPECT_EQ(grp()->ckSelObjLine(&p, nullptr, nullptr, 1, 0, 0), 0);
    // Construction-line mode 2 wants only construction lines.
    EXPECT_EQ(grp()->ckSelObjLine(&p, nullptr, nullptr, 0, 1, 2), 0);
}

// A masked entity is marked without being selected. All three pickers must find the circle, but
// only the tangent and divable pickers turn the mask into a selection; circarc leaves the count at
// 0.
TEST_F(TypedPickTest, TangentAndDivPickersSelectMaskedEntities) {
    const int ic = add(circle({0, 0}, 5));
    const tagDVT2D p{5, 0};
    struct Case {
        const char* name;
        std::function<int()> pick;
        bool selects;
    } cases[] = {
        {"tangent", [&] { return grp()->ckSelObjTangent(&p, nullptr, nullptr, 1, 0, 1, 0); }, true},
        {"divable", [&] { return grp()->ckSelObjDivAble(&p, nullptr, nullptr, 1, 0, 1, 0); }, true},
        {"circarc", [&] { return grp()->ckSelObjCircArc(&p, nullptr, nullptr, 1, 1, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both mask and selection are cleared for each case. The divable case leaves the circle
        // selected, which would otherwise break the circarc case's expectation of no selection.
        grp()->ckClearAllSelMaskBit(0);
        grp()->ckSelectAll(0, 0, 0, 0, 0, 0);
        ASSERT_EQ(grp()->ckSetSelMaskBit(at(ic), ic), 1);
        ASSERT_TRUE(at(ic)->IsSelMasked());
        EXPECT_EQ(c.pick(), 1);
        EXPECT_EQ(sel(ic), c.selects);
        EXPECT_EQ(grp()->ckGetSelCn(), c.selects ? 1 : 0);
    }
}

// Both starting values are tried, so a picker that simply left the switch at a fixed 0 or 1 would
// fail one round. The near point covers the hit path, the far point the miss path.
TEST_F(TypedPickTest, GtPickersRestoreTheGtSwitch) {
    add(line({0, 0}, {10, 0}));
    const tagDVT2D p{5, 0};
    for (int before : {0, 1}) {
        _CSelGt::sm_bSelGt = before;
        int part = -1;
        // EXPECT rather than ASSERT keeps the test running to its last line, where the static
        // switch is reset.
        EXPECT_EQ(grp()->ckSelObjGT(&p, nullptr, nullptr, &part, 0, 1, 0), 1);
        EXPECT_EQ(_CSelGt::sm_bSelGt, before);
        const tagDVT2D far{100, 100};
        EXPECT_EQ(grp()->ckSelObjTxLine(&far, nullptr, nullptr, &part, 0, 1, 0), 0);
        EXPECT_EQ(_CSelGt::sm_bSelGt, before);
    }
    // The switch is static and the last round leaves it at 1, which would otherwise carry over
    // into later tests.
    _CSelGt::sm_bSelGt = 0;
}

// Geometry, pick points and tolerance all grow with s, so each scale must give the same answers; a
// fixed absolute tolerance inside a picker would show up at 1e-3 or 1e7.
TEST_F(TypedPickTest, TerminalAndKnotPicksAtSeveralScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        // Empties the group, so that the line added below is the only candidate in each round.
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        grp()->ckSelectAll(0, 0, 0, 0, 0, 0);
        _kSetSelectTolr(0.1 * s);
        const int il = add(line({0, 0}, {10 * s, 0}));
        int end = -1, knot = -1, idx = -1;
        // On a line of length 10 s this point is 2 s from the far end and 8 s from the start, so
        // end 1 is expected. Its offset of 0.01 s is within the tolerance of 0.1 s.
        tagDVT2D nearEnd{8 * s, 0.01 * s};
        ASSERT_EQ(grp()->ckSelTermObj(&nearEnd, nullptr, &idx, &end, 0, 1, 0, 0), 1);
        EXPECT_EQ(idx, il);
        EXPECT_EQ(end, 1);
        tagDVT2D nearStart{2 * s, 0};
        ASSERT_EQ(grp()->ckSelTermObj(&nearStart, nullptr, &idx, &end, 0, 1, 0, 0), 1);
        EXPECT_EQ(end, 0);
        // On the line but farther than the tolerance from both knots: nothing, nothing selected.
        tagDVT2D middle{5 * s, 0};
        EXPECT_EQ(grp()->ckSelKnotObj(&middle, nullptr, nullptr, &knot, 1, 1, 0), 0);
        // The miss must leave the initial -1, so a caller can tell that no knot was chosen.
        EXPECT_EQ(knot, -1);
        EXPECT_TRUE(selFlags().empty());
        // At s = 1 this is x = 9.95, which is 0.05 from the knot at 10 and within the tolerance of
        // 0.1.
        tagDVT2D atEnd{10 * s - 0.05 * s, 0};
        ASSERT_EQ(grp()->ckSelKnotObj(&atEnd, nullptr, nullptr, &knot, 1, 1, 0), 1);
        EXPECT_EQ(knot, 1);
        EXPECT_EQ(selList(), (std::vector<int>{il}));
    }
}

TEST_F(TypedPickTest, CircArcCountAtTheCrossingOfTwoCircles) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        grp()->ckSelectAll(0, 0, 0, 0, 0, 0);
        _kSetSelectTolr(0.01 * s);
        const int a = add(circle({0, 0}, 5 * s));
        // This line also passes exactly through the crossing point, so only its kind can keep it
        // out of the result.
        add(line({-10 * s, 4 * s}, {10 * s, 4 * s}));
        const int b = add(circle({6 * s, 0}, 5 * s));
        // The circles cross at (3, 4) (scaled).
        const tagDVT2D x{3 * s, 4 * s};
        std::vector<CZlEnt*> ents;
        CKIntAr idx;
        const int nearest = grp()->ckSelObjCircArcCnt(&x, ents, idx, 1, 1, 0);
        ASSERT_EQ(ents.size(), 2u) << "the line is no candidate";
        EXPECT_EQ(idx[0], a);
        EXPECT_EQ(idx[1], b);
        // The point is on both circles (3² + 4² = 25 from either centre), so rounding may decide
        // which one counts as nearest. Either position is accepted.
        EXPECT_TRUE(nearest == 0 || nearest == 1);
        EXPECT_EQ(selFlags(), (std::vector<int>{a, b}));
        EXPECT_EQ(grp()->ckGetSelCn(), 2);
    }
}

// A line is not a dimension, and a null entity is a permitted input; both give 0.
TEST_F(TypedPickTest, SameCircleArcsNeedARadiusOrDiameterDimension) {
    const int il = add(line({0, 0}, {1, 0}));
    EXPECT_EQ(grp()->ckSelObjSameDimCR_ArcCnt(at(il), nullptr, nullptr, nullptr, 1, 1, 0), 0);
    EXPECT_EQ(grp()->ckSelObjSameDimCR_ArcCnt(nullptr, nullptr, nullptr, nullptr, 1, 1, 0), 0);
}

// Directions are compared without regard to which end comes first. For example, (0,0) to
// (-1e7,-1e7) has the angle -3pi/4, and adding pi gives the expected pi/4. The cases also bracket
// the angular tolerance: 0.000005 rad matches and 0.0001 rad does not.
TEST(DimensionTests, DirectionIsReducedModuloPi) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        tagDVT2D a, b;
        double dir;
        bool match;
    } cases[] = {
        {{10, 0}, {0, 0}, 0.0, true},  // right to left: atan2 gives pi, reduced to 0
        {{0, 0}, {10, 0}, 0.0, true},
        {{0, 0}, {10 * std::cos(0.0001), 10 * std::sin(0.0001)}, 0.0, false},
        {{0, 0}, {10 * std::cos(0.000005), 10 * std::sin(0.000005)}, 0.0, true},
        {{0, 0}, {0, -10}, pi / 2, true},  // downwards: -pi/2 raised to pi/2
        {{0, 0}, {-1e7, -1e7}, pi / 4, true},
        {{0, 0}, {1e-3, 1e-3}, pi / 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zlsel::dimDirMatches(c.a, c.b, c.dir), c.match) << c.b.x << "," << c.b.y;
}

TEST(DimensionTests, KindMask) {
    for (int type : {12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        // Type 12 maps to bit 0 and type 20 to bit 8. The first check sets just that bit, the
        // second sets all nine except it.
        EXPECT_TRUE(zlsel::dimKindPasses(type, 1 << (type - 12)));
        EXPECT_FALSE(zlsel::dimKindPasses(type, 0x1ff & ~(1 << (type - 12))));
    }
    // 0x10 is bit 4, which belongs to type 12 + 4 = 16; type 15 would need 0x8.
    EXPECT_TRUE(zlsel::dimKindPasses(16, 0x10));
    EXPECT_FALSE(zlsel::dimKindPasses(15, 0x10));
    // A mask of -1 has every bit set, so these types must be refused by their range and not by the
    // mask. 11 and 21 are the values just outside it.
    for (int other : {71, 0, 11, 21, 1})
        EXPECT_FALSE(zlsel::dimKindPasses(other, -1)) << other;
}

} // namespace
