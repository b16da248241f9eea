// Scan-line crossings and inside tests of composite curves: a table of the edge cases and a
// property test on random polygons at several scales against an even-odd test of its own.

#include "db/geom/scan_crs.h"
#include "db/geom/scan_table.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<tagDVT2D>;

// Line pieces along each ring (closed back to its first point); the chain counts.
std::vector<int32_t> stackRings(CZlSubGrp& g, const std::vector<Ring>& rings) {
    g.ckEmpty();
    std::vector<int32_t> counts;
    for (const Ring& r : rings) {
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(g.ckStackLine(USHORT(g.ckGetCn()), r[i], r[(i + 1) % r.size()], 0), 1);
        counts.push_back(int32_t(r.size()));
    }
    return counts;
}

// Even-odd rule over the rings' edges (half-open in y), for points off the outline.
bool evenOdd(const std::vector<Ring>& rings, const tagDVT2D& p) {
    bool in = false;
    for (const Ring& r : rings) {
        for (size_t i = 0; i < r.size(); ++i) {
            const tagDVT2D& a = r[i];
            const tagDVT2D& b = r[(i + 1) % r.size()];
            if ((a.y > p.y) == (b.y > p.y)) continue;
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) in = !in;
        }
    }
    return in;
}

// Distance from p to the nearest edge of the rings.
double edgeDistance(const std::vector<Ring>& rings, const tagDVT2D& p) {
    double best = INFINITY;
    for (const Ring& r : rings) {
        for (size_t i = 0; i < r.size(); ++i) {
            const tagDVT2D& a = r[i];
            const tagDVT2D& b = r[(i + 1) % r.size()];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
    }
    return best;
}

// A star-shaped ring: sorted angles, radii between rMin and rMax times s, about c.
Ring starRing(std::mt19937& rng, int n, tagDVT2D c, double s, double rMin, double rMax, bool ccw) {
    std::uniform_real_distribution<double> ang(0, 2 * std::numbers::pi), rad(rMin, rMax);
    std::vector<double> a(static_cast<size_t>(n));
    for (double& v : a) v = ang(rng);
    std::sort(a.begin(), a.end());
    Ring r;
    for (double v : a) {
        const double rr = rad(rng) * s;
        r.push_back({c.x + rr * std::cos(v), c.y + rr * std::sin(v)});
    }
    if (!ccw) std::reverse(r.begin(), r.end());
    return r;
}

} // namespace

TEST(SubGrpInside, EdgeCases) {
    const Ring square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    // A notch whose bottom vertex (5, 0) turns back on the scan line y = 0.
    const Ring notch = {{0, -5}, {10, -5}, {10, 5}, {7, 5}, {5, 0}, {3, 5}, {0, 5}};
    // A left side passing downwards through the vertex (0, 0).
    const Ring through = {{2, -5}, {10, -5}, {10, 5}, {2, 5}, {0, 0}};
    // A square whose last line stops 0.0005 above the start.
    const Ring gap = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.0005}};
    struct Row {
        const char* name;
        std::vector<Ring> rings;
        bool openLast; // the last ring's closing piece left out (the gap case)
        tagDVT2D pt;
        double f;
        int inside;
        int crossings; // at the point's height; -1 not checked
    } rows[] = {
        {"square middle", {square}, false, {5, 5}, 1, 1, 2},
        {"left of the square", {square}, false, {-1, 5}, 1, 0, 2},
        {"right of the square", {square}, false, {11, 5}, 0, 0, 2},
        {"on the left edge, factor 0", {square}, false, {0, 5}, 0, 1, 2},
        {"just outside the left edge", {square}, false, {-1e-7, 5}, 1, 0, 2},
        {"notch: left of the turning vertex", {notch}, false, {2, 0}, 1, 1, 2},
        {"notch: right of the turning vertex", {notch}, false, {8, 0}, 1, 1, 2},
        {"notch: under the notch", {notch}, false, {5, -1}, 1, 1, 2},
        {"notch: in the notch", {notch}, false, {5, 3}, 1, 0, 4},
        {"through a vertex", {through}, false, {5, 0}, 1, 1, 2},
        {"left of a through vertex", {through}, false, {-0.5, 0}, 1, 0, 2},
        {"ring: between the squares", {square, hole}, false, {1, 5}, 1, 1, 4},
        {"ring: in the hole", {square, hole}, false, {5, 5}, 1, 0, 4},
        {"ring: right band", {square, hole}, false, {8.5, 5}, 1, 1, 4},
        {"gap: through the connector", {gap}, true, {5, 0.00025}, 1, 1, 2},
        {"gap: left of the connector", {gap}, true, {-0.5, 0.00025}, 1, 0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CZlSubGrp g;
        std::vector<int32_t> counts = stackRings(g, r.rings);
        if (r.openLast) {
            ASSERT_EQ(g.coRemoveAt(g.ckGetCn() - 1), 1);
            --counts.back();
            std::vector<int32_t> checked;
            ASSERT_EQ(g.ckCheckChain(&checked), 1); // closes within 0.001
            ASSERT_EQ(checked, counts);
        }
        const int n = int(counts.size());
        EXPECT_EQ(g._ckIsInSide(r.pt, n, counts.data(), r.f), r.inside);
        EXPECT_EQ(g._ckIsInSide(1, &r.pt, n, counts.data(), r.f), r.inside);
        CKVt2DMNAr xs;
        g._ckCalCrossVt(n, counts.data(), r.pt.y, xs);
        if (r.crossings >= 0) {
            EXPECT_EQ(xs.GetSize(), r.crossings);
        }
        for (int i = 1; i < xs.GetSize(); ++i) EXPECT_LE(xs[i - 1].x, xs[i].x);
    }
}

TEST(SubGrpInside, ScanTableOfChainsWithConnectors) {
    CZlSubGrp g;
    g.ckStackLine(0, {0, 0}, {10, 0}, 0);
    g.ckStackLine(1, {10, 0}, {10, 10}, 0);
    g.ckStackLine(2, {10, 10.0004}, {0, 10}, 0); // starts 0.0004 above the end before it
    g.ckStackLine(3, {0, 10}, {0, 0.0005}, 0);   // the chain closes 0.0005 above its start
    g.ckStackCircle(4, {20, 5}, 2, 0);
    std::vector<int32_t> counts;
    ASSERT_EQ(g.ckCheckChain(&counts), 2);
    _CKdyAr table;
    CKDReg2D reg;
    ASSERT_EQ(g._ckGet_CKdyTblYs(2, counts.data(), table, &reg), 5 + 2);
    EXPECT_EQ(reg.vmax.x, 22.0);
    int connectors = 0;
    for (int i = 0; i < table.GetSize(); ++i) {
        const _CKdyTbl& t = table[i];
        if (t.m_nPiece >= 0) continue;
        ++connectors;
        EXPECT_EQ(t.m_nChain, 0);
        EXPECT_TRUE(t.m_nPiece == -2 || t.m_nPiece == -4) << t.m_nPiece; // into piece 2; closing
    }
    EXPECT_EQ(connectors, 2);
    // The window at one height gives the same crossings as the whole chains.
    table.ckSort();
    int low = 0, high = 0;
    for (double y : {10.0002, 5.0, 0.00025}) {
        ASSERT_EQ(_CKdyTbl::s_ckSortGetCrossIndex01(y, table.GetSize(), table.GetData(), low, high), 1);
        CKVt2DMNKAr win;
        CKVt2DMNAr all;
        const int a = g._ckExCalCrossVt(high - low, table.GetData() + low, 2, counts.data(), y, win);
        const int b = g._ckCalCrossVt(2, counts.data(), y, all);
        EXPECT_EQ(a, b) << y;
        ASSERT_EQ(win.GetSize(), all.GetSize()) << y;
        for (int i = 0; i < win.GetSize(); ++i) EXPECT_EQ(win[i].x, all[i].x);
        EXPECT_EQ(win.GetSize() % 2, 0) << y;
    }

    // The simpler variant: pieces only, a circle touched once is passed over.
    EXPECT_EQ(g._ckGet_CKdyTblYsV4(table, nullptr), 5);
    EXPECT_EQ(g._ckIsInSideV4({5, 5}), 1);
    EXPECT_EQ(g._ckIsInSideV4({20, 5}), 1);
    EXPECT_EQ(g._ckIsInSideV4({15, 5}), 0);
    EXPECT_EQ(g._ckIsInSideV4({20, 30}), 0);
    CKVt2DMNKAr touch;
    const _CKdyTbl circ(0, 4, 7, 3);
    EXPECT_EQ(g._ckExCalCrossVtV4(1, &circ, 7, touch), 0);
}

TEST(SubGrpInside, BetweenPairsFromTheEnd) {
    const tagDVT2DMN recs[5] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}};
    struct Row {
        double x;
        int n, result;
    } rows[] = {{1.5, 5, 0}, {2.5, 5, 1}, {3.5, 5, 0}, {4, 5, 1}, {5, 5, 1}, {1.5, 4, 1}, {2.5, 4, 0}, {0, 0, 0}};
    for (const Row& r : rows) EXPECT_EQ(_kIsBetweenPairsX(r.x, r.n, recs), r.result) << r.x << " " << r.n;
    const int32_t v[4] = {1, 4, 0, -2};
    EXPECT_EQ(_kSumIntAr(v, 4), 3);
}

TEST(SubGrpInside, RandomPolygonsAgreeWithEvenOdd) {
    std::mt19937 rng(55);
    int checked = 0, onHeights = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 40; ++trial) {
            std::uniform_real_distribution<double> off(-3 * s, 3 * s);
            const tagDVT2D c{off(rng), off(rng)};
            std::uniform_int_distribution<int> cnt(3, 40);
            std::vector<Ring> rings{starRing(rng, cnt(rng), c, s, 0.3, 1.0, rng() % 2 == 0)};
            if (trial % 2 == 1) rings.push_back(starRing(rng, cnt(rng), c, s, 0.05, 0.25, rng() % 2 == 0));
            // Near-degenerate shapes: a repeated vertex (a zero-length piece) and a vertex on
            // the line between its neighbours.
            if (trial % 5 == 2) rings[0].insert(rings[0].begin() + 1, rings[0][1]);
            if (trial % 5 == 3) {
                const tagDVT2D a = rings[0][0], b = rings[0][1];
                rings[0].insert(rings[0].begin() + 1, tagDVT2D{(a.x + b.x) / 2, (a.y + b.y) / 2});
            }
            CZlSubGrp g;
            const std::vector<int32_t> counts = stackRings(g, rings);
            const int n = int(counts.size());
            std::uniform_real_distribution<double> px(c.x - 1.2 * s, c.x + 1.2 * s), py(c.y - 1.2 * s, c.y + 1.2 * s);
            std::vector<tagDVT2D> inside;
            for (int k = 0; k < 120; ++k) {
                tagDVT2D p{px(rng), py(rng)};
                // A quarter of the points lie at the height of a vertex.
                if (k % 4 == 0) {
                    const Ring& r = rings[size_t(k / 4) % rings.size()];
                    p.y = r[size_t(k) % r.size()].y;
                    ++onHeights;
                }
                if (edgeDistance(rings, p) < 1e-7 * s) continue;
                const int want = evenOdd(rings, p) ? 1 : 0;
                for (double f : {0.0, 1.0}) {
                    ASSERT_EQ(g._ckIsInSide(p, n, counts.data(), f), want)
                        << "scale " << s << " trial " << trial << " point " << p.x << ", " << p.y << " f " << f;
                }
                if (want) inside.push_back(p);
                ++checked;
            }
            // The many-point form over the scan table agrees: all inside, and one outside
            // point spoils it.
            EXPECT_EQ(g._ckIsInSide(int(inside.size()), inside.data(), n, counts.data(), 1.0), 1);
            inside.push_back({c.x + 2 * s, c.y});
            EXPECT_EQ(g._ckIsInSide(int(inside.size()), inside.data(), n, counts.data(), 1.0), 0);
        }
    }
    EXPECT_GT(checked, 15000);
    EXPECT_GT(onHeights, 4000);
}
