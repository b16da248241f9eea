// Automatic-dimension points: the collectors by kind, the merge into the group's list, the
// crossings and fillet corners against a plain all-pairs search at several scales, and the
// drawn marks (kept as "autodim_points.png").

#include "db/core/pic_info.h"
#include "db/geom/curve_cross.h"
#include "db/special/block.h"
#include "select_render_support.h"
#include "select_support.h"
#include "tests/support/test_env.h"

#include <QFileInfo>
#include <QImage>

#include <functional>
#include <random>

namespace {

using namespace seltest;
using Pts = std::vector<tagDVT2D>;

// Tolerance that the comparison searches hand to ckExInc. It has to equal the one the group merges
// with, which the merge test brackets: 0.9e-6 away is the same point, 1.1e-6 away is another.
constexpr double kAdTol = 1e-6;

// Takes the angle in degrees, while m_dAngle holds radians. A zero or negative ext is passed on
// unchanged because the cases below rely on it.
CZlHole* hole(tagDVT2D c, double r, double angleDeg, double ext) {
    auto* h = new CZlHole();
    static_cast<_CZlEntAttr&>(*h) = attr();
    h->vc = c;
    h->r = r;
    h->m_dAngle = angleDeg * M_PI / 180.0;
    h->m_dExtLen = ext;
    return h;
}

// Compares each axis on its own, limits included, so the accepted area is a square and not a disc.
// A tol of 0 demands equal coordinates.
bool near(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Order counts here and coordinates must be equal, unlike in expectSet. Use it where the sequence
// of the list is part of the expectation.
bool same(const Pts& a, const Pts& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!near(a[i], b[i], 0)) return false;
    return true;
}

std::string show(const Pts& v) {
    std::string s;
    for (const auto& p : v) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s;
}

// Fixture for the point list that the group keeps between searches. Each search merges its finds
// into that list, so a test that wants only its own points empties it first with
// ckEmptyAutoDimVts; deleting entities is a separate step.
class AutoDim : public SelDb {
protected:
    // The corners are stored as given and not sorted, so pass the lower left one first.
    CKDReg2D box(double x0, double y0, double x1, double y1) {
        CKDReg2D r;
        r.vmin = {x0, y0};
        r.vmax = {x1, y1};
        return r;
    }
    // Puts the arguments that vary most first; remove and toggle come last here but sit at other
    // places in ckSelAutoDimVts. The result is 1 when the search found points, even if the merge
    // added none of them, and 0 when it found nothing.
    int search(CKDReg2D r, int mask, int crossMask, int horizontal = 1, int skip = 0, int remove = 0,
               int toggle = 0) {
        return grp()->ckSelAutoDimVts(remove, horizontal, mask, crossMask, skip, &r, toggle, 0);
    }
    void drop(int i) { ASSERT_EQ(grp()->ckDel(1, &i, 0, nullptr, nullptr, nullptr), 1); }
    // Deletes from the last index down, so the indices of the remaining entities never shift under
    // the loop.
    void clear() {
        while (grp()->ckGetEntCn() > 0) drop(grp()->ckGetEntCn() - 1);
    }
    // Returns a copy, so a result stays usable after the group's list changes. The null pointer
    // the group gives for an empty list becomes an empty vector.
    Pts list() {
        int n = -1;
        const tagDVT2D* p = grp()->ckGetAutoDimVts(&n);
        return p ? Pts(p, p + n) : Pts();
    }
    // Every expected point once, within tol, and nothing else.
    void expectSet(const Pts& got, const Pts& want, double tol = 1e-9) {
        // Equal sizes plus exactly one hit for each wanted point make this a one-to-one match in
        // any order. It needs wanted points further apart than tol: a point wanted twice would
        // score two hits and fail.
        EXPECT_EQ(got.size(), want.size()) << show(got);
        for (const auto& w : want) {
            int hits = 0;
            for (const auto& g : got) hits += near(g, w, tol);
            EXPECT_EQ(hits, 1) << w.x << ", " << w.y << " in " << show(got);
        }
    }
};

// Bits as the cases use them: 0x01 line ends, 0x02 arc ends, 0x04 points, 0x10 holes, 0x20 circle
// centres, 0x40 arc centres. 0x80 is added to a centre bit to get a radius pair, the centre
// followed by a rim point. For an arc the pair takes the place of the ends, as 0xC2 shows.
TEST_F(AutoDim, CollectsEachKindByItsMaskBit) {
    // Cosine and sine of 45 degrees. With centre (5, 5) and radius 2 the rim point is (6.414,
    // 6.414). For centre (9, 9) it would be (10.414, 10.414), outside the region, and then the
    // centre is dropped as well although it lies inside.
    const double s = std::sqrt(0.5);
    struct Case {
        const char* what;
        // A factory, so that the entity is created when its case runs and not when the table is
        // built.
        std::function<CZlEnt*()> make;
        int mask;
        int horizontal;
        int skip;
        Pts want;
    };
    // A hole at a multiple of 90 degrees gives two extreme points along the search direction, r +
    // ext from the centre: 1 + 0.5 puts them at 3.5 and 6.5. With ext zero or negative the
    // distance is 1.1 r, so radius 2 gives 5 - 2.2 = 2.8 and 7.2. At other angles only the centre
    // is given. With skip set, a line square to the search direction gives nothing, and a tilt of
    // 5e-7 still counts as square.
    const std::vector<Case> cases = {
        {"line ends", [] { return line({1, 2}, {5, 7}); }, 0x01, 1, 0, {{1, 2}, {5, 7}}},
        {"vertical line, horizontal search, skip", [] { return line({3, 1}, {3 + 5e-7, 8}); }, 0x01, 1, 1, {}},
        {"vertical line, vertical search, skip", [] { return line({3, 1}, {3, 8}); }, 0x01, 0, 1, {{3, 1}, {3, 8}}},
        {"horizontal line, vertical search, skip", [] { return line({1, 4}, {8, 4}); }, 0x01, 0, 1, {}},
        {"horizontal line, horizontal search, skip", [] { return line({1, 4}, {8, 4}); }, 0x01, 1, 1,
         {{1, 4}, {8, 4}}},
        {"vertical line without skip", [] { return line({3, 1}, {3, 8}); }, 0x01, 1, 0, {{3, 1}, {3, 8}}},
        {"line end outside", [] { return line({5, 5}, {15, 5}); }, 0x01, 1, 0, {{5, 5}}},
        {"circle centre", [] { return circle({5, 5}, 2); }, 0x20, 1, 0, {{5, 5}}},
        {"circle radius pair", [] { return circle({5, 5}, 2); }, 0xA0, 1, 0, {{5, 5}, {5 + 2 * s, 5 + 2 * s}}},
        {"circle radius pair, rim outside", [] { return circle({9, 9}, 2); }, 0xA0, 1, 0, {}},
        {"circle not asked", [] { return circle({5, 5}, 2); }, 0x40, 1, 0, {}},
        {"arc ends", [] { return arc({5, 5}, 2, 0, M_PI / 2); }, 0x02, 1, 0, {{7, 5}, {5, 7}}},
        {"arc centre", [] { return arc({5, 5}, 2, 0, M_PI / 2); }, 0x40, 1, 0, {{5, 5}}},
        {"arc centre and ends", [] { return arc({5, 5}, 2, 0, M_PI / 2); }, 0x42, 1, 0, {{5, 5}, {7, 5}, {5, 7}}},
        {"arc radius pair", [] { return arc({5, 5}, 2, 0, M_PI / 2); }, 0xC2, 1, 0, {{5, 5}, {5 + 2 * s, 5 + 2 * s}}},
        {"point", [] { return point({4, 6}); }, 0x04, 1, 0, {{4, 6}}},
        {"point not asked", [] { return point({4, 6}); }, 0x01, 1, 0, {}},
        {"hole at 30 degrees", [] { return hole({5, 5}, 1, 30, 0.5); }, 0x10, 1, 0, {{5, 5}}},
        {"hole at 90 degrees, horizontal", [] { return hole({5, 5}, 1, 90, 0.5); }, 0x10, 1, 0, {{3.5, 5}, {6.5, 5}}},
        {"hole at 90 degrees, vertical", [] { return hole({5, 5}, 1, 90, 0.5); }, 0x10, 0, 0, {{5, 3.5}, {5, 6.5}}},
        {"hole at 270 degrees", [] { return hole({5, 5}, 1, 270, 0.5); }, 0x10, 1, 0, {{3.5, 5}, {6.5, 5}}},
        {"hole at 45 degrees", [] { return hole({5, 5}, 1, 45, 0.5); }, 0x10, 1, 0, {{5, 5}}},
        {"hole, no extension", [] { return hole({5, 5}, 2, 0, 0); }, 0x10, 1, 0, {{2.8, 5}, {7.2, 5}}},
        {"hole, negative extension", [] { return hole({5, 5}, 2, 180, -1); }, 0x10, 1, 0, {{2.8, 5}, {7.2, 5}}},
        {"hole, extreme point outside", [] { return hole({8, 5}, 2, 0, 0.5); }, 0x10, 1, 0, {{5.5, 5}}},
        {"hole radius pair", [] { return hole({5, 5}, 2, 90, 0.5); }, 0x90, 1, 0, {{5, 5}, {5 + 2 * s, 5 + 2 * s}}},
        {"hole not asked", [] { return hole({5, 5}, 2, 0, 0.5); }, 0x20, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the points of the previous case would remain and be counted with the new
        // ones.
        grp()->ckEmptyAutoDimVts();
        const int i = add(c.make());
        EXPECT_EQ(search(box(0, 0, 10, 10), c.mask, 0, c.horizontal, c.skip), c.want.empty() ? 0 : 1);
        expectSet(list(), c.want);
        // Leaves the group empty, so the next case sees its own entity alone.
        drop(i);
    }
}

TEST_F(AutoDim, SymbolBasePointCountsOnlyInsideTheRegion) {
    auto* in = new CZlBlock(grp());
    static_cast<_CZlEntAttr&>(*in) = attr();
    in->m_vtIns = {2, 3};
    in->thisGrp()->ckInc(line({2, 3}, {4, 3}), 1, 0, nullptr);
    add(in);
    // The member line runs from x = 12 to x = 8, so the block's extent overlaps the region while
    // its insertion point does not lie in it. Taking the point on the strength of the extent would
    // list (12, 3) too.
    auto* out = new CZlBlock(grp());
    static_cast<_CZlEntAttr&>(*out) = attr();
    out->m_vtIns = {12, 3};
    out->thisGrp()->ckInc(line({12, 3}, {8, 3}), 1, 0, nullptr); // reaches into the region
    add(out);
    EXPECT_EQ(search(box(0, 0, 10, 10), 0x08, 0), 1);
    expectSet(list(), {{2, 3}});
}

// The entities pile up through this test and the list carries over from step to step, so each
// expectation depends on the steps before it. Kept points hold the order in which they were first
// found, and new ones go to the end.
TEST_F(AutoDim, MergesByAddingRemovingAndToggling) {
    add(line({1, 1}, {5, 1}));
    add(line({5, 1}, {5, 4})); // shares an end: once
    const CKDReg2D all = box(0, 0, 10, 10);
    ASSERT_EQ(search(all, 0x01, 0), 1);
    EXPECT_TRUE(same(list(), Pts{{1, 1}, {5, 1}, {5, 4}})) << show(list());
    // The same points again, and points closer than 1e-6: nothing new.
    add(point({1 + 0.9e-6, 1 - 0.9e-6}));
    ASSERT_EQ(search(all, 0x05, 0), 1);
    EXPECT_TRUE(same(list(), Pts{{1, 1}, {5, 1}, {5, 4}})) << show(list());
    // 1.1e-6 away is another point.
    add(point({5 + 1.1e-6, 4}));
    // The small box holds (5, 4) and its neighbour only. The first is already listed, so the size
    // grows from 3 to 4.
    ASSERT_EQ(search(box(4.5, 3.5, 6, 6), 0x05, 0), 1);
    ASSERT_EQ(list().size(), 4u);
    EXPECT_TRUE(near(list()[3], {5 + 1.1e-6, 4}, 0));
    // Remove: the region's points (and their near twins) leave the list.
    ASSERT_EQ(search(box(0, 0, 2, 2), 0x05, 0, 1, 0, 1), 1);
    // The box finds both (1, 1) and the point 0.9e-6 beside it; they stand for one list entry, so
    // one entry goes.
    EXPECT_TRUE(same(list(), Pts{{5, 1}, {5, 4}, {5 + 1.1e-6, 4}})) << show(list());
    // Toggle: present ones go, absent ones come.
    ASSERT_EQ(search(box(0, 0, 5.5, 1.5), 0x05, 0, 1, 0, 0, 1), 1);
    // The box finds (5, 1) twice, once from each line, and (1, 1) along with its near twin. The
    // finds must be reduced to distinct points before toggling: flipping them one by one would
    // take (5, 1) out and put it back, and would add (1, 1) and remove it again.
    EXPECT_TRUE(same(list(), Pts{{5, 4}, {5 + 1.1e-6, 4}, {1, 1}})) << show(list());
    // Nothing found: 0 and the list as it was.
    EXPECT_EQ(search(box(20, 20, 30, 30), 0x05, 0xF), 0);
    // With both masks zero no kind is asked for, so even a region full of entities counts as
    // nothing found.
    EXPECT_EQ(search(all, 0, 0), 0);
    EXPECT_EQ(list().size(), 3u);
    grp()->ckEmptyAutoDimVts();
    int n = -1;
    EXPECT_EQ(grp()->ckGetAutoDimVts(&n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(grp()->ckGetAutoDimVts(nullptr), nullptr);
}

// 0x100 makes the merge treat centre and rim point as one unit. A rim point is then listed
// directly after its own centre, even when that centre is in the list already.
TEST_F(AutoDim, RadiusPairsAreAddedAsPairsOnce) {
    const double s = std::sqrt(0.5);
    add(circle({5, 5}, 2));
    add(circle({5, 5}, 2)); // the same pair again: one after the other, not added
    add(circle({5, 5}, 1)); // the centre again, with another rim point: added as a pair
    const CKDReg2D all = box(0, 0, 10, 10);
    ASSERT_EQ(search(all, 0x1A0, 0), 1);
    // The centre occurs twice on purpose, so this needs same() and not expectSet, which would
    // count two hits for it.
    const Pts pairs = {{5, 5}, {5 + 2 * s, 5 + 2 * s}, {5, 5}, {5 + s, 5 + s}};
    EXPECT_TRUE(same(list(), pairs)) << show(list());
    // Searching again adds nothing.
    ASSERT_EQ(search(all, 0x1A0, 0), 1);
    EXPECT_TRUE(same(list(), pairs)) << show(list());
    // Singly (without 0x100) each point once.
    grp()->ckEmptyAutoDimVts();
    ASSERT_EQ(search(all, 0xA0, 0), 1);
    EXPECT_TRUE(same(list(), Pts{{5, 5}, {5 + 2 * s, 5 + 2 * s}, {5 + s, 5 + s}})) << show(list());
}

TEST_F(AutoDim, CrossingFlagsTakeTheirPairs) {
    // Two lines crossing at (5, 5), a circle crossed by the first line, an arc crossing the circle.
    add(line({0, 0}, {10, 10}));                    // A
    add(line({0, 10}, {10, 0}));                    // B
    add(circle({5, 5}, 2));                         // C: crosses A and B
    // The centre (8, 5) is 3 / sqrt 2 = 2.12 from both lines, more than the radius 2, so the arc
    // misses them. It meets the circle at about 139 and 221 degrees, inside its range of 100 to
    // 260.
    add(arc({8, 5}, 2, 100 * M_PI / 180, 260 * M_PI / 180)); // D: crosses C, passes the lines
    // Offset of the crossings along each axis: radius 2 at 45 degrees gives 2 * 0.7071 = 1.414.
    const double s = std::sqrt(2.0);
    const Pts ab = {{5, 5}};
    const Pts lineCirc = {{5 - s, 5 - s}, {5 + s, 5 + s}, {5 - s, 5 + s}, {5 + s, 5 - s}};
    // The circle and the arc (radius 2, centres 3 apart) cross at (6.5, 5 +- sqrt 1.75).
    const Pts circArc = {{6.5, 5 - std::sqrt(1.75)}, {6.5, 5 + std::sqrt(1.75)}};
    auto join = [](std::initializer_list<Pts> parts) {
        Pts v;
        for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    struct Case {
        int crossMask;
        Pts want;
    };
    // Lines come before curves in the list, so flag 2 (curve first) sees only curve pairs.
    const std::vector<Case> cases = {
        {1, ab},
        {4, lineCirc},
        {2, circArc},
        {5, join({ab, lineCirc})},
        {7, join({ab, lineCirc, circArc})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crossMask);
        grp()->ckEmptyAutoDimVts();
        ASSERT_EQ(search(box(-1, -1, 11, 11), 0, c.crossMask), 1);
        expectSet(list(), c.want, 1e-9);
    }
    // Crossings outside the region are left out.
    grp()->ckEmptyAutoDimVts();
    ASSERT_EQ(search(box(4, 4, 6, 6), 0, 1), 1);
    expectSet(list(), ab);
}

// The order in the group decides which flags see a pair. With the circle first, flag 2 takes the
// curve and line pair, and flag 4 takes it too; flag 1 needs two lines and finds none.
TEST_F(AutoDim, CurveBeforeLineIsTakenByTheCurvePass) {
    add(circle({5, 5}, 2));
    add(line({0, 5}, {10, 5}));
    ASSERT_EQ(search(box(0, 0, 10, 10), 0, 2), 1);
    expectSet(list(), {{3, 5}, {7, 5}});
    grp()->ckEmptyAutoDimVts();
    ASSERT_EQ(search(box(0, 0, 10, 10), 0, 4), 1);
    expectSet(list(), {{3, 5}, {7, 5}});
    grp()->ckEmptyAutoDimVts();
    EXPECT_EQ(search(box(0, 0, 10, 10), 0, 1), 0);
}

TEST_F(AutoDim, FilletCornersAtSeveralScales) {
    for (double k : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(k);
        grp()->ckEmptyAutoDimVts();
        clear();
        // A corner at (10, 10) k rounded by radius 2 k: lines end at the arc's ends.
        const double r = 2 * k, cx = 10 * k;
        // For k = 1 the arc's centre is (8, 8) and its ends are (10, 8) and (8, 10). The two lines
        // stop at those ends, and extended they meet at (10, 10), a point that lies on no entity
        // and must be computed.
        add(line({0, cx}, {cx - r, cx}));
        add(line({cx, 0}, {cx, cx - r}));
        add(arc({cx - r, cx - r}, r, 0, M_PI / 2));
        // A line that touches the arc's end but whose foot is elsewhere, and a far line.
        add(line({cx, cx - r}, {cx + 5 * k, cx + 3 * k}));
        add(line({-5 * k, -5 * k}, {-1 * k, -5 * k}));
        // A full-circle arc next to two lines ending on it: no fillet.
        add(arc({30 * k, 30 * k}, r, 0, 2 * M_PI));
        // Both lines end at (32, 30) k, the point where the full turn starts and also ends.
        add(line({30 * k + r, 20 * k}, {30 * k + r, 30 * k}));
        add(line({20 * k, 30 * k}, {30 * k + r, 30 * k}));
        ASSERT_EQ(search(box(-10 * k, -10 * k, 40 * k, 40 * k), 0, 8), 1);
        const Pts got = list();
        ASSERT_EQ(got.size(), 1u) << show(got);
        // The slack grows with the scale and has a fixed floor: about 1e-9 at k = 1e-3 and 0.01 at
        // k = 1e7.
        EXPECT_NEAR(got[0].x, cx, 1e-9 * k + 1e-9);
        EXPECT_NEAR(got[0].y, cx, 1e-9 * k + 1e-9);
        // A region without the corner point leaves it out.
        grp()->ckEmptyAutoDimVts();
        EXPECT_EQ(search(box(-10 * k, -10 * k, 9 * k, 9 * k), 0, 8), 0);
    }
}

// The crossing flags are all set, but the drawing has neither lines nor curves. The empty crossing
// passes must neither clear the points collected before them nor turn the result into 0.
TEST_F(AutoDim, PointsFoundSurviveACrossingPassWithNoCandidates) {
    add(point({2, 2}));
    add(hole({5, 5}, 1, 30, 0));
    ASSERT_EQ(search(box(0, 0, 10, 10), 0x14, 0xF), 1);
    expectSet(list(), {{2, 2}, {5, 5}});
}

TEST_F(AutoDim, MembersOfHiddenLayersGiveNoPoints) {
    const int i = add(line({1, 1}, {5, 1}));
    add(line({1, 1}, {1, 5}));
    at(i)->m_wLayer = 5;
    base.ckGetCZlPicInfo()->ckGetLayer(5)->m_byStatus = CZlLayer::ST_HIDDEN;
    // Has to follow the change of the layer's status, so that the display filter is set with the
    // layer hidden. The shared end (1, 1) is still expected, since the visible line has it too.
    base.ckSetFilterDisp();
    ASSERT_EQ(search(box(0, 0, 10, 10), 0x01, 1), 1);
    expectSet(list(), {{1, 1}, {1, 5}});
}

// The all-pairs crossing search and the linear duplicate test, for comparison.
Pts plainCrossings(CZlEntGrp* g, const CKDReg2D& r, int flag, Pts start) {
    CKVt2Ds out;
    // Adds the points of earlier passes unchanged, without the duplicate test, so that the passes
    // can be chained and keep their order.
    for (const auto& p : start) out.Add(p);
    std::vector<CZlEnt*> ents;
    for (int i = 0; i < g->ckGetEntCn(); ++i) ents.push_back(g->ckGetEntAt(i));
    tagDVT2D pts[100];
    for (size_t i = 0; i + 1 < ents.size(); ++i) {
        const bool aLine = ents[i]->ckType() == 1;
        // First entity of a pair: a line leads under flags 1 and 4, a curve under 2 and 4.
        // Whatever is not a line counts as a curve, so the drawing must hold only lines, circles
        // and arcs.
        if (aLine ? !(flag == 1 || flag == 4) : !(flag == 2 || flag == 4)) continue;
        for (size_t j = i + 1; j < ents.size(); ++j) {
            const bool bLine = ents[j]->ckType() == 1;
            // Second entity: flag 1 wants line with line, flag 2 a curve followed by anything,
            // flag 4 one of each in either order. A curve followed by a line thus comes up under
            // both 2 and 4, and ckExInc drops the repeat.
            if (bLine ? ((flag == 1 && !aLine) || (flag == 4 && aLine))
                      : (flag == 1 || (flag == 2 && aLine) || (flag == 4 && !aLine)))
                continue;
            // The earlier entity is passed first. The results are compared with zero tolerance, so
            // swapping the two could change the last digits or the order of the points.
            const int n = _kCalcCrossVts(ents[i], ents[j], pts, 1);
            for (int m = 0; m < n; ++m)
                if (r.kIsInSide(pts[m], 0.0)) out.ckExInc(pts[m], kAdTol);
        }
    }
    return Pts(out.GetData(), out.GetData() + out.ckGetCn());
}

// The seed is fixed, so a failure can be repeated. The expected points are computed from the same
// drawing, not stored.
TEST_F(AutoDim, RandomCrossingsMatchTheAllPairsSearch) {
    std::mt19937 rng(60);
    for (double k : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << "scale " << k << " round " << round);
            clear();
            grp()->ckEmptyAutoDimVts();
            std::uniform_real_distribution<double> u(0, 100 * k), len(0.5 * k, 30 * k), ang(0, 2 * M_PI);
            for (int i = 0; i < 60; ++i) {
                const tagDVT2D a{u(rng), u(rng)};
                const double l = len(rng), t = ang(rng);
                switch (i % 3) {
                case 0: add(line(a, {a.x + l * std::cos(t), a.y + l * std::sin(t)})); break;
                case 1: add(circle(a, l / 3)); break;
                default: add(arc(a, l / 3, t, t + ang(rng) / 2)); break;
                }
            }
            // Near degenerate: a line through an existing crossing, a tangent line, a touching line.
            add(line({10 * k, 50 * k}, {90 * k, 50 * k}));
            // Crosses the line before it at (50, 50) k, where the next line starts, so three pairs
            // meet in one point that may be listed once. The circle below also touches y = 50 k,
            // at (30, 50) k.
            add(line({50 * k, 10 * k}, {50 * k, 90 * k}));
            add(line({50 * k, 50 * k}, {50 * k + 20 * k, 50 * k + 20 * k}));
            add(circle({30 * k, 60 * k}, 10 * k));
            add(line({10 * k, 70 * k}, {50 * k, 70 * k})); // tangent at (30, 70)
            const CKDReg2D r = box(10 * k, 10 * k, 90 * k, 90 * k);
            ASSERT_EQ(search(r, 0, 7), 1);
            // The passes are chained as 1, 4, 2 and the lists are compared index by index, so the
            // group has to merge its passes in this same order.
            Pts want = plainCrossings(grp(), r, 1, {});
            want = plainCrossings(grp(), r, 4, want);
            want = plainCrossings(grp(), r, 2, want);
            EXPECT_EQ(list().size(), want.size());
            // Guards the indexing below when the sizes differ; that failure has been reported
            // already.
            if (list().size() == want.size()) {
                for (size_t i = 0; i < want.size(); ++i)
                    EXPECT_TRUE(near(list()[i], want[i], 0)) << i;
            }
        }
    }
}

TEST_F(AutoDim, NearDuplicatesAtEveryScaleMatchTheLinearTest) {
    std::mt19937 rng(7);
    // Within the loop this name hides the fixture's drawing of the same name.
    for (double base : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(base);
        clear();
        grp()->ckEmptyAutoDimVts();
        // Clusters of points around a few centres, offsets of a few tolerances, some exactly
        // on the grid's cell lines (multiples of 2e-6) and their neighbours.
        std::uniform_int_distribution<int> steps(-4, 4), which(0, 4), jitter(-2, 2);
        // Grows point by point in the order the entities are added. Whether a point counts as new
        // depends on those kept before it, so another order could keep a different set.
        CKVt2Ds want;
        for (int i = 0; i < 400; ++i) {
            const double cx = base * (1 + which(rng)), cy = base * (2 + which(rng));
            const double dx = steps(rng) * 0.5e-6 + jitter(rng) * 1e-7;
            const double dy = steps(rng) * 0.5e-6 + jitter(rng) * 1e-7;
            // Snaps the centre to a multiple of 2e-6, then shifts it by up to 2.2e-6 on each axis
            // in steps of 1e-7. At 1e7 neighbouring doubles are about 2e-9 apart, so these shifts
            // still tell points apart.
            const tagDVT2D p{std::round(cx / 2e-6) * 2e-6 + dx, std::round(cy / 2e-6) * 2e-6 + dy};
            add(point(p));
            want.ckExInc(p, kAdTol);
        }
        CKDReg2D r = box(0, 0, base * 10, base * 10);
        ASSERT_EQ(search(r, 0x04, 0), 1);
        ASSERT_EQ(list().size(), size_t(want.ckGetCn()));
        for (int i = 0; i < want.ckGetCn(); ++i) EXPECT_TRUE(near(list()[size_t(i)], want[i], 0)) << i;
    }
}

TEST_F(AutoDim, DrawsCrossesInTheMarkPen) {
    // The interface statics are shared by the whole process, so they are reset here and again at
    // the end.
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    add(line({-40, -20}, {40, -20}));
    add(line({-40, -20}, {-40, 20}));
    // The line y = 5 added next crosses this circle at (2, 5) and (18, 5) and also runs through
    // its centre.
    add(circle({10, 5}, 8));
    add(line({-20, 5}, {30, 5}));
    CKDReg2D r = box(-50, -30, 50, 30);
    ASSERT_EQ(grp()->ckSelAutoDimVts(0, 1, 0x21, 4, 0, &r, 0, 0), 1);
    const Pts pts = list();
    ASSERT_EQ(pts.size(), 8u) << show(pts); // four line ends (one shared), two more ends, centre, two crossings

    QImage image = drawRootImage(base, grp());
    const QString path = tvtest::artifactPath("autodim_points.png");
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0);
    // Each point carries pixels of the mark colour near it (on its diagonals, off the lines).
    const COLORREF mark = CKUi::sm_rgbExs[1];
    for (const auto& p : pts) {
        int n = 0;
        // The drawing's origin is at pixel (400, 300), with 4 pixels to a unit and y pointing down
        // in the image: (10, 5) becomes (440, 280).
        const int px = int(std::lround(400 + 4 * p.x)), py = int(std::lround(300 - 4 * p.y));
        // Walks both diagonals through the point. At d = 0 the two coincide, so the middle pixel
        // counts twice.
        for (int d = -6; d <= 6; ++d)
            for (int e : {d, -d}) {
                const int x = px + d, y = py + e;
                if (x < 0 || y < 0 || x >= 800 || y >= 600) continue;
                const QRgb c = image.pixel(x, y);
                // QRgb and COLORREF order their colour bytes differently, so the colour is rebuilt
                // from its components before it is compared.
                n += RGB(qRed(c), qGreen(c), qBlue(c)) == mark;
            }
        EXPECT_GT(n, 4) << p.x << ", " << p.y;
    }
    // Emptied, nothing of the mark colour is drawn.
    grp()->ckEmptyAutoDimVts();
    // Drawn again from the same entities, so the mark colour can only come from points left in the
    // list.
    image = drawRootImage(base, grp());
    int marks = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const QRgb c = image.pixel(x, y);
            marks += RGB(qRed(c), qGreen(c), qBlue(c)) == mark;
        }
    EXPECT_EQ(marks, 0);
    CKUi::_ckResetStatics();
}

} // namespace
