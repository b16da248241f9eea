// Composite curves as lists: chains, 16-bit limits, empty slots, stacking, terminal marks,
// polylines, conversions, area and older-format copies, loops and their background fill.

#include "db/core/line.h"
#include "db/core/sub_nurbs.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_table.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/tv_loop.h"
#include "db/geom/vt2d.h"
#include "draw_test_support.h"
#include "nurbs_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Builds small composite curves by hand and compares what their operations return, and how they
// rewrite the piece list, with values worked out in advance. Most curves start from straight
// segments: fillLines turns rows into pieces, linesOf reads the pieces back, and sameSegs compares
// the two lists, so a piece that was turned, dropped or reordered shows up. Pieces made with new
// are handed to the curve, which owns them from then on; raw pointers kept by a test are good only
// while that curve lives. Chain counts come from a chain check or are written by hand, and are
// then passed to the area, polygon and key table calls.
struct Seg {
    double x0, y0, x1, y1;
};

// A curve of line pieces; a segment with x0 = NaN stands for a circle of radius 1 at (x1, y1).
void fillLines(CZlSubGrp& g, const std::vector<Seg>& segs) {
    g.ckEmpty();
    for (const Seg& s : segs) {
        CZlSubEnt* p = std::isnan(s.x0) ? static_cast<CZlSubEnt*>(new CZlSubCirc({s.x1, s.y1}, 1))
                                        : new CZlSubLine(s.x0, s.y0, s.x1, s.y1);
        // Using the current count as the index appends the piece. ASSERT_EQ returns from this
        // helper alone, so after a failed append the calling test still runs on, with a shorter
        // curve.
        ASSERT_EQ(g.ckSetEx(USHORT(g.ckGetCn()), p), 1);
    }
}

// The curve as segments again (circles as NaN rows), to compare whole lists.
std::vector<Seg> linesOf(const CZlSubGrp& g) {
    std::vector<Seg> out;
    for (int i = 0; i < g.ckGetCn(); ++i) {
        CZlSubEnt* p = g.ckGetObj(i);
        // A null terminal array is taken to mean a circle, and the cast below is unchecked. So
        // linesOf suits curves made of lines and circles, with no empty slot: a null piece would
        // be dereferenced here.
        const tagDVT2D* t = p->ckGetTermVt();
        if (!t) {
            auto* c = static_cast<CZlSubCirc*>(p);
            out.push_back({NAN, 0, c->vc.x, c->vc.y});
        } else {
            out.push_back({t[0].x, t[0].y, t[1].x, t[1].y});
        }
    }
    return out;
}

// NaN compares unequal even to itself, so circle rows are matched by isnan first and then by their
// centre in x1, y1. The coordinates are compared exactly: the chain check is expected to swap the
// ends of a line, not to recompute them.
bool sameSegs(const std::vector<Seg>& a, const std::vector<Seg>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i].x0) != std::isnan(b[i].x0)) return false;
        if (!std::isnan(a[i].x0) && (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0)) return false;
        if (a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1) return false;
    }
    return true;
}

// Counter-clockwise, with each row ending where the next begins and the last returning to (0, 0).
// This is the form the rows with a reversed line must come back to.
const Seg kSq[4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};

} // namespace

// A positive result is the number of closed chains, and pieces outside them are removed: the
// square followed by two open lines returns 1 and keeps four pieces. With no closed chain the
// result is negative and the list stays as given, even the line that runs backwards in the open
// row.
TEST(SubGrpChain, CheckChainTable) {
    const Seg sqRev2[4] = {kSq[0], {10, 10, 10, 0}, kSq[2], kSq[3]};
    const Seg sqRev1[4] = {{10, 0, 0, 0}, kSq[1], kSq[2], kSq[3]};
    const double nan = NAN;
    struct Row {
        const char* name;
        std::vector<Seg> in;
        int result;
        // Pieces per chain, in list order. A circle closes on itself and makes a chain of one, so
        // a circle and a square give {1, 4}. A zero-length line between two meeting lines is
        // counted, which makes the square a chain of 5; at a chain start it is dropped.
        std::vector<int32_t> counts;
        std::vector<Seg> out; // empty: the input unchanged
    } rows[] = {
        {"second line backwards", {sqRev2, sqRev2 + 4}, 1, {4}, {kSq, kSq + 4}},
        {"first line backwards", {sqRev1, sqRev1 + 4}, 1, {4}, {kSq, kSq + 4}},
        {"zero-length line between meeting lines",
         {kSq[0], {10, 0, 10, 0}, kSq[1], kSq[2], kSq[3]},
         1,
         {5},
         {}},
        {"zero-length line at a chain start", {{5, 5, 5, 5}, kSq[0], kSq[1], kSq[2], kSq[3]}, 1, {4}, {kSq, kSq + 4}},
        {"circle then square", {{nan, 0, 20, 20}, kSq[0], kSq[1], kSq[2], kSq[3]}, 2, {1, 4}, {}},
        {"square then two open lines",
         {kSq[0], kSq[1], kSq[2], kSq[3], {20, 0, 30, 0}, {30, 0, 30, 5}},
         1,
         {4},
         {kSq, kSq + 4}},
        {"three open lines, one backwards", {{0, 0, 1, 0}, {2, 1, 1, 0}, {2, 1, 3, 3}}, -2, {99}, {}},
        // A second piece meeting neither end of a one-piece chain ends the scan: the two arcs
        // around the stray line are not counted as a chain of two over three slots.
        {"stray piece inside a one-piece chain",
         {kSq[0], kSq[1], kSq[2], kSq[3], {20, 0, 25, 5}, {50, 50, 60, 60}, {25, 5, 20, 0}},
         1,
         {4},
         {kSq, kSq + 4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CZlSubGrp g;
        fillLines(g, r.in);
        // The 99 is a marker: the row that returns -2 expects it back, which shows that a failed
        // check leaves the caller's counts untouched.
        std::vector<int32_t> counts{99};
        EXPECT_EQ(g.ckCheckChain(&counts), r.result);
        EXPECT_EQ(counts, r.counts);
        EXPECT_TRUE(sameSegs(linesOf(g), r.out.empty() ? r.in : r.out));
    }
    CZlSubGrp empty;
    // An empty curve has its own result, -1, apart from the -2 for pieces that do not close. The
    // counts pointer may be null.
    EXPECT_EQ(empty.ckCheckChain(nullptr), -1);
}

TEST(SubGrpChain, SixteenBitLimitsFailInsteadOfWrapping) {
    CZlSubGrp g;
    auto* p = new CZlSubLine(0, 0, 1, 0);
    // Index 0xFFFF would need 0x10000 slots, one more than a 16-bit count holds. The failed call
    // must leave the piece with the caller, because the same pointer is stored two steps later at
    // 0xFFFE, the last usable index.
    EXPECT_EQ(g.ckSetEx(0xFFFF, p), 0);
    EXPECT_EQ(g.ckGetCn(), 0);
    ASSERT_EQ(g.ckSetEx(0xFFFE, p), 1);
    EXPECT_EQ(g.ckGetCn(), 0xFFFF);
    EXPECT_EQ(g.ckStackLine(0xFFFF, {0, 0}, {1, 1}, 0), 0);
    EXPECT_EQ(g.ckGetCn(), 0xFFFF);
    EXPECT_EQ(g.ckSetSizeEx(0x10000), 0);
    EXPECT_EQ(g.ckInit(0x10000), 0);

    CZlSubGrp a, b;
    ASSERT_EQ(a.ckSetSizeEx(40000), 1);
    ASSERT_EQ(b.ckSetSizeEx(30000), 1);
    b.ckSet(5, new CZlSubLine(0, 0, 1, 1));
    // 40000 + 30000 is 70000, which would wrap to 4464 in 16 bits. The append has to refuse before
    // it moves a piece, so both lists keep their sizes.
    EXPECT_EQ(a.coAppendMv(b), 0);
    EXPECT_EQ(a.ckGetCn(), 40000);
    EXPECT_EQ(b.ckGetCn(), 30000);
    ASSERT_EQ(b.ckSetSizeEx(20000), 1);
    b.m_wFlags = 3;
    // Now 40000 + 20000 fits. The piece from slot 5 of b lands in slot 40005, empty slots are
    // carried along so that the offsets hold, and b ends up empty with its flags cleared.
    EXPECT_EQ(a.coAppendMv(b), 1);
    EXPECT_EQ(a.ckGetCn(), 60000);
    EXPECT_NE(a.ckGetObj(40005), nullptr);
    EXPECT_EQ(b.ckGetCn(), 0);
    EXPECT_EQ(b.m_wFlags, 0);
}

TEST(SubGrpChain, EveryWalkerPassesEmptySlotsOver) {
    CZlSubGrp g;
    ASSERT_EQ(g.ckSetEx(1, new CZlSubLine(0, 0, 10, 0)), 1);
    // With slots 1 and 4 filled, slots 0, 2 and 3 stay null: empty slots at the front and in the
    // middle. The arc is the right half of a circle of radius 5 about (10, 5), so the curve spans
    // x from 0 to 15.
    ASSERT_EQ(g.ckSetEx(4, new CZlSubArc({10, 5}, {10, 0}, {10, 10}, 5, 1)), 1);
    ASSERT_EQ(g.ckGetCn(), 5);
    EXPECT_EQ(g.ckGetObj(0), nullptr);
    EXPECT_EQ(g.ckGetObj(3), nullptr);
    g.ckMove(1, 0);
    const tagDVT2D c{0, 0};
    g.ckRotate(&c, 0, 1);
    g.ckScale(&c, 1);
    g._ckMirror(0);
    g._ckMirror(0);
    g.ckMirror(c, 0, 1);
    g.ckDraw(nullptr);
    CKDReg2D r;
    g.ckCalReg2D(&r);
    // The move by 1 turns the x range 0 to 15 into 1 to 16. The calls after it are a rotation with
    // sine 0 and cosine 1, a scale by 1 and mirrors that leave the x range as it was, so just the
    // move shows here.
    EXPECT_EQ(r.vmin.x, 1.0);
    EXPECT_EQ(r.vmax.x, 16.0);
    EXPECT_EQ(g.ckGetFeatureVts(nullptr), 5);
    EXPECT_NEAR(g.ckCalLength(), 10 + 5 * std::numbers::pi, 1e-9);
    std::unique_ptr<CZlSubGrp> copy(g.ckDup());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ckGetCn(), 5);
    EXPECT_EQ(copy->ckGetObj(2), nullptr);
    std::vector<CZlEnt*> ents;
    EXPECT_EQ(g.coDup2EntAr(ents, _CZlEntAttr()), 2);
    for (CZlEnt* e : ents) e->ckDel();
    CZlLine cut(_CZlEntAttr(), {5, -5}, {5, 5});
    CKVt2Ds pts;
    EXPECT_EQ(g.ckCalCrossVtAr(&cut, pts, -1, 0), 1);
    _CKyAr keys;
    EXPECT_EQ(g._ckGet_CKyTbls(keys, 0), 2 + 2);
    // A chain count covers slots, not pieces: all five slots are named, and the area copy is
    // expected to hold the two real pieces.
    const int32_t counts[1] = {5};
    std::vector<int32_t> outCounts;
    CZlSubGrp area;
    EXPECT_EQ(g.coGetAreaCZlSubGrp(1, counts, area, outCounts), 2);
    _CKdyAr table;
    EXPECT_EQ(g._ckGet_CKdyTblYsV4(table, nullptr), 2);
    EXPECT_EQ(g._ckGet_CKdyTblYs(1, counts, table, nullptr), 3); // and the closing connector
    int per[1] = {0};
    EXPECT_EQ(g._ckGetPolyPolygon(nullptr, 1, counts, per, nullptr), 2 + g.ckGetObj(4)->ckGetDda(nullptr, nullptr) - 1);
    // The chain check drops the empty slots first.
    EXPECT_EQ(g.ckCheckChain(nullptr), -2);
    EXPECT_EQ(g.ckGetCn(), 2);
}

TEST(SubGrpChain, ListEditing) {
    CZlSubGrp g;
    ASSERT_EQ(g.ckStackLine(0, {0, 0}, {1, 0}, 7), 1);
    ASSERT_EQ(g.ckStackCircle(1, {5, 5}, 2, 8), 1);
    ASSERT_EQ(g.ckStackArc(2, {0, 0}, {1, 0}, {0, 1}, 1, 0), 1);
    ASSERT_EQ(g.ckStackArcNormal(3, {0, 0}, {1, 0}, {0, 1}, 1, 0), 1);
    EXPECT_EQ(g.ckGetObj(0)->m_nVal, 7);
    EXPECT_EQ(g.ckGetObj(1)->m_nVal, 8);
    EXPECT_EQ(static_cast<CZlSubArc*>(g.ckGetObj(2))->dir, 1);
    // Both calls get the same centre and end points; the direction differs. With dir 1 the arc
    // runs counter-clockwise from its first point to its second, with dir 0 clockwise.
    EXPECT_EQ(static_cast<CZlSubArc*>(g.ckGetObj(3))->dir, 0);
    EXPECT_EQ(g.coGetCnOfType(260), 2);
    EXPECT_EQ(g.coGetCnOfType(314), 0);
    EXPECT_EQ(g.coRemoveAt(4), 0);
    // Removing the circle moves the later pieces down by one, so index 1 now holds an arc, type
    // 260.
    EXPECT_EQ(g.coRemoveAt(1), 1);
    EXPECT_EQ(g.ckGetCn(), 3);
    EXPECT_EQ(g.ckGetObj(1)->ckType(), 260);
    EXPECT_EQ(g.ckSetSizeEx(1), 1);
    EXPECT_EQ(g.ckGetCn(), 1);
    // Growing again after the cut to one piece gives null slots; the pieces that were cut off do
    // not come back.
    EXPECT_EQ(g.ckSetSizeEx(3), 1);
    EXPECT_EQ(g.ckGetObj(2), nullptr);
}

TEST(SubGrpChain, RegionRectangleRunsCounterClockwise) {
    CZlSubGrp g(CKDReg2D(1, 2, 4, 6));
    ASSERT_EQ(g.ckGetCn(), 4);
    const Seg want[4] = {{1, 2, 4, 2}, {4, 2, 4, 6}, {4, 6, 1, 6}, {1, 6, 1, 2}};
    EXPECT_TRUE(sameSegs(linesOf(g), {want, want + 4}));
    double area2 = 0;
    for (const Seg& s : linesOf(g)) area2 += s.x0 * s.y1 - s.x1 * s.y0;
    // The sum of cross products is positive for a counter-clockwise outline, so the sign is
    // checked together with the size: 3 wide by 4 high gives +12.
    EXPECT_DOUBLE_EQ(area2 / 2, 12.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.ckGetObj(i)->m_byFlag, 0);
    std::vector<int32_t> counts;
    EXPECT_EQ(g.ckCheckChain(&counts), 1);
}

TEST(SubGrpChain, TerminalMarks) {
    _CKMVar::_ckInitConsts();
    // An oblique tick pointing left is the tick pointing right.
    std::unique_ptr<CKZlSubTerm> right(CKZlSubTerm::_ckCreate(2, {5, 5}, {0, 5}, 2));
    std::unique_ptr<CKZlSubTerm> left(CKZlSubTerm::_ckCreate(2, {5, 5}, {10, 5}, 2));
    ASSERT_TRUE(right && left);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(left->m_term.m_vt[i].x, right->m_term.m_vt[i].x, 1e-12);
        EXPECT_NEAR(left->m_term.m_vt[i].y, right->m_term.m_vt[i].y, 1e-12);
    }
    // The first end lies at the mark's size from the tip, along the pointing direction turned 45
    // degrees counter-clockwise: 5 + 2 cos 45 gives about 6.414 in both coordinates. The downward
    // mark below is first folded to point up, so size 1 gives (-0.707, 0.707).
    EXPECT_NEAR(right->m_term.m_vt[0].x, 5 + std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(right->m_term.m_vt[0].y, 5 + std::sqrt(2.0), 1e-9);
    // Vertical: pointing down is pointing up.
    std::unique_ptr<CKZlSubTerm> down(CKZlSubTerm::_ckCreate(2, {0, 0}, {0, 3}, 1));
    EXPECT_NEAR(down->m_term.m_vt[0].x, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(down->m_term.m_vt[0].y, std::sqrt(0.5), 1e-9);

    // A tip equal to its direction point makes no mark.
    EXPECT_EQ(CKZlSubTerm::_ckCreate(1, {3, 3}, {3, 3}, 2), nullptr);
    EXPECT_EQ(CKZlSubTerm::_ckCreate(5, {3, 3}, {0, 0}, 2), nullptr);
    CZlSubGrp g;
    // A distance of 1e-7 already counts as no direction. The call returns 0 and the list does not
    // grow, so no empty slot is left behind.
    EXPECT_EQ(g.ckStackTermMark(0, 1, {3, 3}, {3, 3 + 1e-7}, 2, 0), 0);
    EXPECT_EQ(g.ckGetCn(), 0);

    // Arrow wings 10 degrees either side of the shaft, at the size from the tip.
    ASSERT_EQ(g.ckStackTermMark(0, 1, {10, 0}, {0, 0}, 3, 0x20), 1);
    auto* a = static_cast<CKZlSubTerm*>(g.ckGetObj(0));
    EXPECT_EQ(a->ckType(), 263);
    EXPECT_EQ(a->m_nVal, 0x20);
    const double deg10 = std::numbers::pi / 18;
    // With the tip at x = 10 and size 3, the wing ends are near (7.046, 0.521) and (7.046,
    // -0.521). The test leaves open which wing comes first and checks that they mirror each other
    // about the shaft.
    EXPECT_NEAR(a->m_term.m_vt[1].x, 10 - 3 * std::cos(deg10), 1e-9);
    EXPECT_NEAR(std::abs(a->m_term.m_vt[1].y), 3 * std::sin(deg10), 1e-9);
    EXPECT_NEAR(a->m_term.m_vt[1].y, -a->m_term.m_vt[2].y, 1e-12);

    // Round marks hold the radius size / 6 and span the tip plus and minus it.
    std::unique_ptr<CKZlSubTerm> dot(CKZlSubTerm::_ckCreate(4, {1, 1}, {0, 1}, 3));
    EXPECT_EQ(dot->m_term.radius(), 0.5);
    CKDReg2D r;
    dot->ckCalReg2D(&r, nullptr);
    EXPECT_EQ(r.vmin.x, 0.5);
    EXPECT_EQ(r.vmax.y, 1.5);
    // Marks are neither copied nor moved; a rotation turns them.
    EXPECT_EQ(dot->ckDup(nullptr), nullptr);
    EXPECT_EQ(dot->ckCreateCZlEnt(), nullptr);
    dot->ckMove(5, 5);
    EXPECT_EQ(dot->m_term.m_vt[0].x, 1.0);
    const tagDVT2D o{0, 0};
    dot->ckRotate(&o, 1, 0, nullptr);
    EXPECT_NEAR(dot->m_term.m_vt[0].x, -1.0, 1e-12);
    EXPECT_EQ(dot->m_term.radius(), 0.5);
}

TEST(SubGrpChain, PolylineCopiesOwnTheirPoints) {
    tagDVT2D pts[3] = {{0, 0}, {1, 0}, {1, 1}};
    CKZlSubPoly a(3, pts, 1);
    a.m_nIdx = 4;
    CKZlSubPoly b;
    b = a;
    ASSERT_NE(b.m_poly.pts(), nullptr);
    EXPECT_NE(b.m_poly.pts(), a.m_poly.pts());
    EXPECT_EQ(b.m_poly.m_n, 3);
    EXPECT_EQ(b.m_nIdx, 4);
    // If b shared the array, this move would also take the last point of a from x = 1 to x = 6.
    b.ckMove(5, 0);
    EXPECT_EQ(a.m_poly.pts()[2].x, 1.0);
    std::unique_ptr<CKObjZil, CKObjZilDel> d(a.ckDup(nullptr));
    auto* dp = dynamic_cast<CKZlSubPoly*>(d.get());
    ASSERT_NE(dp, nullptr);
    EXPECT_NE(dp->m_poly.pts(), a.m_poly.pts());
    // Adopting: the piece frees the caller's array.
    auto* own = new tagDVT2D[2]{{0, 0}, {2, 0}};
    CZlSubGrp g;
    // The 0 before the last argument hands the array over, so it has to come from new[] and must
    // not be freed here. A 1 in that place copies the points, as needed for arrays on the stack.
    ASSERT_EQ(g.ckStackPolyline(0, 2, own, 0, 0), 1);
    EXPECT_EQ(static_cast<CKZlSubPoly*>(g.ckGetObj(0))->m_poly.pts(), own);
    CKDReg2D r;
    g.ckCalReg2D(&r);
    EXPECT_EQ(r.vmax.x, 2.0);
}

TEST(SubGrpChain, ConversionsAndSelection) {
    CZlSubGrp g;
    g.ckStackLine(0, {0, 0}, {4, 0}, 0);
    tagDVT2D poly[4] = {{4, 0}, {4, 4}, {0, 4}, {0, 2}};
    g.ckStackPolyline(1, 4, poly, 1, 0);
    g.ckStackArc(2, {0, 0}, {0, 2}, {0, -2}, 2, 1);
    g.ckStackTermMark(3, 2, {0, 0}, {1, 1}, 1, 0);
    _CZlEntAttr attr;
    attr.m_byLType = 3;
    std::vector<CZlEnt*> ents;
    // One line, three lines for the four-point polyline and one arc. The terminal mark gives no
    // entity.
    EXPECT_EQ(g.coDup2EntAr(ents, attr), 1 + 3 + 1);
    for (CZlEnt* e : ents) {
        EXPECT_EQ(e->m_byLType, 3);
        e->ckDel();
    }

    int n = 0;
    tagDVT2D pts[8], ends[2];
    EXPECT_EQ(g._coGetSelGtSubVt(0x01000000, {2, 0}, n, pts, ends), 2);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ends[1].x, 4.0);
    // A pick code is 0x01000000 plus the piece index. This one lies just below the base, the next
    // names piece 9 of a list of four, and the one after it names the terminal mark, which offers
    // nothing to select.
    EXPECT_EQ(g._coGetSelGtSubVt(0x00FFFFFF, {2, 0}, n, pts, ends), 0);
    EXPECT_EQ(g._coGetSelGtSubVt(0x01000009, {2, 0}, n, pts, ends), 0);
    EXPECT_EQ(g._coGetSelGtSubVt(0x01000003, {0, 0}, n, pts, ends), 0);
    EXPECT_EQ(g._coGetSelGtSubVt(0x01000001, {2, 4}, n, pts, ends), 4);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(ends[0].x, 4.0);
    EXPECT_EQ(ends[1].x, 0.0);
    // The pick at (-5, 0) is carried onto the arc at (-2, 0). For a curved piece the two ends are
    // that point and a point one unit along the tangent.
    EXPECT_EQ(g._coGetSelGtSubVt(0x01000002, {-5, 0}, n, pts, ends), 2);
    EXPECT_NEAR(ends[0].x, -2.0, 1e-12);
    EXPECT_NEAR(ends[1].y, -1.0, 1e-12); // counter-clockwise tangent at (-2, 0)
    EXPECT_EQ(pts[2].y, 2.0);

    // Crossings with an entity: once per point; pieces of one source can be skipped.
    // Marks and polylines make no entity and give none.
    g.ckGetObj(0)->m_nIdx = 12;
    g.ckStackLine(4, {0, 1}, {4, 1}, 0);
    CZlLine cut(attr, {1, -1}, {1, 5});
    CKVt2Ds xs;
    EXPECT_EQ(g.ckCalCrossVtAr(&cut, xs, 12, 1), 1);
    EXPECT_EQ(g.ckCalCrossVtAr(&cut, xs, 12, 0), 1);
    EXPECT_EQ(g.ckCalCrossVtAr(&cut, xs, 12, 0), 0);
    EXPECT_EQ(xs.GetSize(), 2);
}

TEST(SubGrpChain, ClipLinkMeetsAtCorners) {
    CZlSubGrp g;
    g.ckStackLine(0, {0, 0}, {8, 0}, 0);  // short of the corner
    g.ckStackLine(1, {10, 1}, {10, 12}, 0); // starts above it
    g.ckStackLine(2, {11, 10}, {0, 10}, 0); // overshoots
    g.ckStackLine(3, {0, 9}, {0, 1}, 0);
    // Neighbouring lines are extended or cut back to their intersection, the last with the first
    // as well. So (8, 0) and (10, 1) both become (10, 0), while (10, 12) and (11, 10) both become
    // (10, 10).
    g.ckClipLink(1);
    const Seg want[4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
    const auto got = linesOf(g);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x0, want[i].x0, 1e-12) << i;
        EXPECT_NEAR(got[i].y0, want[i].y0, 1e-12) << i;
        EXPECT_NEAR(got[i].x1, want[i].x1, 1e-12) << i;
        EXPECT_NEAR(got[i].y1, want[i].y1, 1e-12) << i;
    }
    std::vector<int32_t> counts;
    EXPECT_EQ(g.ckCheckChain(&counts), 1);
}

TEST(SubGrpChain, PolygonOfPiecesSharesTheirJoints) {
    CZlSubGrp g;
    g.ckStackLine(0, {-2, 0}, {2, 0}, 0);
    g.ckStackArc(1, {0, 0}, {2, 0}, {-2, 0}, 2, 1);
    const int arcPts = g.ckGetObj(1)->ckGetDda(nullptr, nullptr);
    ASSERT_GT(arcPts, 2);
    const int32_t counts[1] = {2};
    int per[1] = {0};
    // Two passes: a null output gives the size, the second call fills the points. The line's end
    // and the arc's start are one point, hence the minus 1.
    const int total = g._ckGetPolyPolygon(nullptr, 1, counts, per, nullptr);
    EXPECT_EQ(total, 2 + arcPts - 1);
    EXPECT_EQ(per[0], total);
    std::vector<tagDVT2D> pts(static_cast<size_t>(total));
    EXPECT_EQ(g._ckGetPolyPolygon(nullptr, 1, counts, per, pts.data()), total);
    EXPECT_EQ(pts[0].x, -2.0);
    EXPECT_EQ(pts[1].x, 2.0);
    EXPECT_NEAR(pts.back().x, -2.0, 1e-12);
}

TEST(SubGrpChain, AreaAndOlderFormatCopiesOfNurbsPieces) {
    auto* nb = new CZlSubNurbs();
    nurbstest::setCurve(nb->m_nurbs, 3, {{10, 0}, {13, 4}, {17, -4}, {20, 0}}, {}, nurbstest::clamped(3, {}));
    CKDReg2D r;
    nb->ckCalReg2D(&r, nullptr);
    const int poly = nb->m_nurbs.ddaCount();
    // The overflow case at the end relies on this: 65534 lines plus at least two segments for the
    // curve make 65536 pieces, one over the limit.
    ASSERT_GE(poly, 3);
    CZlSubGrp g;
    // line - NURBS - line, closed by a last line; the neighbours end 1e-4 off the curve ends.
    g.ckStackLine(0, {0, 0}, {10, 1e-4}, 0);
    g.ckSetEx(1, nb);
    g.ckStackLine(2, {20, -1e-4}, {20, 10}, 0);
    g.ckStackLine(3, {20, 10}, {0, 0}, 0);
    g.m_wFlags = 0x41;
    std::vector<int32_t> counts;
    ASSERT_EQ(g.ckCheckChain(&counts), 1);
    EXPECT_EQ(g._coGetAreaSubEntCn(1, 1), poly - 1);

    CZlSubGrp area;
    std::vector<int32_t> areaCounts;
    // The three lines stay and the curve becomes poly - 1 segments through its own polygon points.
    // The copy made by coGetZorpCZlSubGrp below instead pulls its outer segments onto the
    // neighbouring lines, to y = 1e-4 and -1e-4, so the joints meet exactly.
    ASSERT_EQ(g.coGetAreaCZlSubGrp(1, counts.data(), area, areaCounts), 3 + poly - 1);
    EXPECT_EQ(areaCounts, std::vector<int32_t>{3 + poly - 1});
    EXPECT_EQ(area.m_wFlags, 0x41);
    EXPECT_EQ(area.coGetCnOfType(314), 0);
    EXPECT_EQ(area.ckGetObj(1)->ckGetTermVt()[0].x, nb->m_nurbs.ddaPoints()[0].x);

    CZlSubGrp zorp;
    std::vector<int32_t> zorpCounts;
    ASSERT_EQ(g.coGetZorpCZlSubGrp(1, counts.data(), zorp, zorpCounts), 3 + poly - 1);
    const tagDVT2D* firstLine = zorp.ckGetObj(1)->ckGetTermVt();
    const tagDVT2D* lastLine = zorp.ckGetObj(poly - 1)->ckGetTermVt();
    EXPECT_EQ(firstLine[0].x, 10.0);
    EXPECT_EQ(firstLine[0].y, 1e-4);
    EXPECT_EQ(lastLine[1].x, 20.0);
    EXPECT_EQ(lastLine[1].y, -1e-4);
    std::vector<int32_t> again;
    EXPECT_EQ(zorp.ckCheckChain(&again), 1);

    // Over 65,535 pieces: 0, and the target is left alone.
    CZlSubGrp big;
    ASSERT_EQ(big.ckSetSizeEx(0xFFFF - 1), 1);
    for (int i = 0; i < big.ckGetCn(); ++i) big.ckSet(USHORT(i), new CZlSubLine(i, 0, i + 1, 0));
    auto* nb2 = new CZlSubNurbs();
    nb->m_nurbs._ckCopy_Nurbs(nb2->m_nurbs);
    ASSERT_EQ(big.ckSetEx(USHORT(big.ckGetCn()), nb2), 1);
    const int32_t bigCount[1] = {big.ckGetCn()};
    CZlSubGrp target;
    target.ckStackLine(0, {0, 0}, {1, 1}, 0);
    std::vector<int32_t> bigOut;
    EXPECT_EQ(big.coGetAreaCZlSubGrp(1, bigCount, target, bigOut), 0);
    EXPECT_EQ(target.ckGetCn(), 1);
}

TEST(SubGrpChain, LoopKeepsItsChainTable) {
    _CTvLoop loop;
    CZlSubGrp& g = loop.theSubGrp();
    g.ckStackCircle(0, {20, 20}, 1, 0);
    for (int i = 0; i < 4; ++i) g.ckStackLine(USHORT(i + 1), {kSq[i].x0, kSq[i].y0}, {kSq[i].x1, kSq[i].y1}, 0);
    // Unlike the curve's own check, this returns 1 for success; the number of chains, 2 here, is
    // read from ckGetChainCn.
    ASSERT_EQ(loop.ckCheckChain(), 1);
    EXPECT_EQ(loop.ckGetChainCn(), 2);
    EXPECT_EQ(loop.theChainAr(), (std::vector<int32_t>{1, 4}));
    _CTvLoop copy;
    ASSERT_EQ(loop._ckCopy_CTvLoop(copy), 1);
    EXPECT_EQ(copy.theChainAr(), loop.theChainAr());
    EXPECT_NE(copy.theSubGrp().ckGetObj(0), g.ckGetObj(0));
    // Removing pieces shortens the chain that held them (listed ascending, removed from the end).
    EXPECT_EQ(loop.coRemoveAt(9), 0);
    // Slot 0 is the circle and slots 1 to 4 are the square, so both removed pieces come off the
    // second count: {1, 4} becomes {1, 2}.
    loop.coRemoveSubEnts({2, 4});
    EXPECT_EQ(loop.theChainAr(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(g.ckGetCn(), 3);

    // An outline that does not chain stays marked so.
    _CTvLoop open;
    open.theSubGrp().ckStackLine(0, {0, 0}, {1, 0}, 0);
    EXPECT_EQ(open.ckCheckChain(), 0);
    EXPECT_LT(open.ckGetChainCn(), 0);
    open.theSubGrp().ckStackLine(1, {1, 0}, {0, 0}, 0);
    EXPECT_EQ(open.ckCheckChain(), 0);
}

class SubGrpBkg : public drawtest::DrawEnv {};

TEST_F(SubGrpBkg, BackgroundFillCoversTheChainsButNotTheHole) {
    QImage image(200, 200, QImage::Format_RGB32);
    // Magenta marks pixels that were not painted, so the checks below need no knowledge of the
    // fill colour.
    image.fill(QColor(255, 0, 255));
    CImageDC idc(&image);
    CKDC dc;
    dc.kInit(0, 200, 10, -10); // 10 pixels per millimetre, y up
    dc.kOnViewDraw(nullptr, &idc, CRect(0, 0, 200, 200), CRect(0, 0, 200, 200));
    _CTvLoop loop;
    CZlSubGrp& g = loop.theSubGrp();
    g.ckStackLine(0, {2, 2}, {18, 2}, 0);
    g.ckStackArc(1, {18, 10}, {18, 2}, {18, 18}, 8, 1);
    g.ckStackLine(2, {18, 18}, {2, 18}, 0);
    g.ckStackLine(3, {2, 18}, {2, 2}, 0);
    g.ckStackCircle(4, {10, 10}, 3, 0); // a hole
    // No chain check is made beforehand: drawing the background works the chains out itself, as
    // the count of 2 at the end shows.
    loop.coDrawBkg(&dc);
    dc.kEndDraw();
    drawtest::keepImage(image, "subgrp_background_fill.png");
    const QRgb bkg = QColor(255, 0, 255).rgb();
    // Follows the mapping given to kInit, with y turned over: (4, 4) in millimetres is pixel (40,
    // 160).
    auto at = [&](double x, double y) { return image.pixel(int(x * 10), int(200 - y * 10)); };
    EXPECT_NE(at(4, 4), bkg);   // inside the outline
    EXPECT_NE(at(24, 10), bkg); // inside the arc's bulge
    EXPECT_EQ(at(10, 10), bkg); // in the hole
    EXPECT_EQ(at(1, 1), bkg);   // outside
    EXPECT_EQ(at(19, 19), bkg); // outside beside the bulge's end
    EXPECT_EQ(loop.ckGetChainCn(), 2);
}

TEST(SubGrpChain, KeyTablesOfPieces) {
    CZlSubGrp g;
    _CKyAr keys;
    keys.Add(_CKyTbl(9, 0, 0, 1.0));
    EXPECT_EQ(g._ckGet_CKyTbls(keys, 0), 0);
    EXPECT_EQ(keys.GetSize(), 1);

    g.ckStackLine(0, {0, 0}, {10, 10}, 0);
    g.ckStackLine(1, {0, 10}, {10, 0}, 0);
    g.ckStackLine(2, {10, 10}, {20, 10}, 0); // meets piece 0 only at its end
    g.ckStackCircle(3, {30, 0}, 2, 0);
    // The entry already there stays in front and each piece adds two keys, so piece k starts at
    // index 1 + 2k. The circle, piece 3, therefore starts at index 7, with its top at y = 2.
    EXPECT_EQ(g._ckGet_CKyTbls(keys, 0), 1 + 2 + 2 + 2 + 2);
    EXPECT_GE(keys.GetMaxSize(), 4 + 1024);
    EXPECT_EQ(keys[7].m_nPiece, 3);
    EXPECT_EQ(keys[7].m_byEnd, 3);
    EXPECT_EQ(keys[7].m_dY, 2.0);

    std::vector<CKDReg2D> regs(4);
    for (int i = 0; i < 4; ++i) g.ckGetObj(i)->ckGetReg2D(&regs[size_t(i)]);
    _CKyAr cross;
    // The diagonals cross at (5, 5), which gives one key of height 5 filed under piece 0. The
    // regions are passed by piece index, so their order has to match the list.
    EXPECT_EQ(g._ckGet_CKyTblsCross(regs.data(), cross), 1);
    EXPECT_EQ(cross[0].m_nPiece, 0);
    EXPECT_EQ(cross[0].m_byEnd, 2);
    EXPECT_NEAR(cross[0].m_dY, 5.0, 1e-12);
}
