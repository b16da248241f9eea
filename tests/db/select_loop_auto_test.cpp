// The automatic search for the loop around a picked point: rectangles, circles, grid cells,
// touching and tangent junctions, islands, a property test against a polygonisation of random
// lines, and cancelling by a pending Escape.

#include "db/core/nurbs.h"
#include "db/geom/area_moment.h"
#include "db/geom/distance.h"
#include "db/geom/ptrk_grp.h"
#include "db/select/loop_auto.h"
#include "platform/input_pending.h"
#include "select_support.h"
#include "tests/support/test_math.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <map>
#include <random>

namespace {

using namespace seltest;

class LoopAuto : public SelDb {
protected:
    int pickLoop(tagDVT2D p, int removeMode = 0, int toggle = 0) {
        reg.kPreReg();
        return grp()->ckSelLoopAuto(removeMode, &p, &loops, &reg, 0, toggle, 0, 0);
    }
    void rect(double x0, double y0, double x1, double y1) {
        add(line({x0, y0}, {x1, y0}));
        add(line({x1, y0}, {x1, y1}));
        add(line({x1, y1}, {x0, y1}));
        add(line({x0, y1}, {x0, y0}));
    }
    // Shoelace area of the loop k of plain or line tracks from their points.
    double loopArea(const CZlPtrkGrp& g, int k) {
        int n = 0;
        const int first = g.ckGetLoopIndex(k, &n);
        double a = 0;
        for (int i = first; i < first + n; ++i) {
            const tagDVT2D& p = g.ckGetAt(i).m_vt0;
            const tagDVT2D& q = g.ckGetAt(i).m_vt1;
            a += p.x * q.y - q.x * p.y;
        }
        return a / 2;
    }
    // Every track ends where the next one starts (cyclically).
    bool chained(const CZlPtrkGrp& g, double tol) {
        for (int i = 0; i < g.ckGetCn(); ++i) {
            const tagDVT2D& e = g.ckGetAt(i).m_vt1;
            const tagDVT2D& s = g.ckGetAt((i + 1) % g.ckGetCn()).m_vt0;
            if (std::fabs(e.x - s.x) > tol || std::fabs(e.y - s.y) > tol) return false;
        }
        return true;
    }
    CZlPtrkGrp loops{&base};
    CKDReg2D reg;
};

TEST_F(LoopAuto, RectanglePickedAddsAndRemoves) {
    for (double s : {1.0, 1e3, 1e7}) {
        base.thisEntGrpRoot()->ckEmpty();
        loops.ckEmpty();
        rect(0, 0, 20 * s, 10 * s);
        ASSERT_EQ(pickLoop({5 * s, 3 * s}), 1) << s;
        ASSERT_EQ(loops.ckGetLoopCn(), 1);
        EXPECT_EQ(loops.ckGetCn(), 4);
        EXPECT_NEAR(reg.vmin.x, 0, 1e-9 * s);
        EXPECT_NEAR(reg.vmax.x, 20 * s, 1e-9 * s);
        EXPECT_NEAR(reg.vmax.y, 10 * s, 1e-9 * s);
        EXPECT_NEAR(loopArea(loops, 0), 200 * s * s, 1e-9 * s * s);
        EXPECT_TRUE(chained(loops, 1e-9 * s));
        EXPECT_EQ(pickLoop({15 * s, 7 * s}), 0) << s; // the same loop again, adding: nothing
        EXPECT_EQ(loops.ckGetLoopCn(), 1);
        EXPECT_EQ(pickLoop({15 * s, 7 * s}, 1), 1) << s; // remove mode
        EXPECT_EQ(loops.ckGetLoopCn(), 0);
        EXPECT_EQ(pickLoop({15 * s, 7 * s}, 1), 0); // nothing to remove
        EXPECT_EQ(pickLoop({15 * s, 7 * s}, 0, 1), 1);
        EXPECT_EQ(pickLoop({1 * s, 1 * s}, 0, 1), 1); // toggle removes
        EXPECT_EQ(loops.ckGetLoopCn(), 0);
        EXPECT_EQ(loops.ckGetCn(), 0);
    }
    EXPECT_DOUBLE_EQ(_kGetSelectTolr(), 1.0); // the pick tolerance is put back
}

TEST_F(LoopAuto, LoneCircleClosesAsOneTrack) {
    for (double s : tvtest::kScales) {
        base.thisEntGrpRoot()->ckEmpty();
        loops.ckEmpty();
        const int c = add(circle({3 * s, -2 * s}, 5 * s));
        add(line({20 * s, 20 * s}, {30 * s, 30 * s})); // elsewhere
        ASSERT_EQ(pickLoop({4 * s, -1 * s}), 1) << s;
        ASSERT_EQ(loops.ckGetCn(), 1);
        EXPECT_TRUE(loops.ckGetAt(0).IsClose());
        EXPECT_EQ(loops.ckGetAt(0).m_ent.idx, c);
        EXPECT_NEAR(reg.vmax.x, 8 * s, 1e-9 * s);
        EXPECT_EQ(pickLoop({9 * s, -2 * s}), 0); // outside
    }
}

// Two lines that leave the circle and cross outside it close a small face outside the circle:
// the loop around a point inside is the circle alone, not the circle with that face.
TEST_F(LoopAuto, LinesCrossingOutsideTheCircleStayOutOfItsLoop) {
    for (double s : {1.0, 10.0, 1e3}) {
        for (double off : {0.0, 1e5}) {
            base.thisEntGrpRoot()->ckEmpty();
            loops.ckEmpty();
            auto at = [&](double x, double y) { return tagDVT2D{off + s * x, off + s * y}; };
            const double r = 38.6 * s;
            const int c = add(circle(at(41.7, 39.1), r));
            add(line(at(61, 38.5), at(125.8, 87.4)));
            add(line(at(121.7, 114.1), at(78.1, 48.8)));
            ASSERT_EQ(pickLoop(at(36, 42)), 1) << s << " " << off;
            ASSERT_EQ(loops.ckGetCn(), 1) << s << " " << off;
            EXPECT_TRUE(loops.ckGetAt(0).IsClose());
            EXPECT_EQ(loops.ckGetAt(0).m_ent.idx, c);
            std::vector<tyAREAMOM> coll;
            double o[4];
            EXPECT_NEAR(loops.ckCalArea(o[0], o[1], o[2], o[3], nullptr, coll), tvtest::kPi * r * r, 1e-9 * r * r);
            // The face outside the circle is a loop of its own.
            loops.ckEmpty();
            ASSERT_EQ(pickLoop(at(79.54, 51.8)), 1) << s << " " << off;
            EXPECT_EQ(loops.ckGetCn(), 3);
        }
    }
}

TEST_F(LoopAuto, GridCellIsTheSmallestLoop) {
    const int n = 8;
    for (double s : {0.01, 1.0, 1e3, 1e7}) {
        base.thisEntGrpRoot()->ckEmpty();
        loops.ckEmpty();
        for (int i = 0; i <= n; ++i) {
            add(line({-0.5 * s, i * s}, {(n + 0.5) * s, i * s}));
            add(line({i * s, -0.5 * s}, {i * s, (n + 0.5) * s}));
        }
        struct Row {
            double x, y;
        } cells[] = {{3.5, 4.25}, {0.3, 0.7}, {7.7, 7.8}, {5.5, 0.5}}; // 0.003 and more from the lines at 0.01
        for (const Row& c : cells) {
            loops.ckEmpty();
            ASSERT_EQ(pickLoop({c.x * s, c.y * s}), 1) << s << " " << c.x;
            EXPECT_EQ(loops.ckGetCn(), 4);
            EXPECT_NEAR(reg.vmin.x, std::floor(c.x) * s, 1e-9 * s);
            EXPECT_NEAR(reg.vmin.y, std::floor(c.y) * s, 1e-9 * s);
            EXPECT_NEAR(loopArea(loops, 0), s * s, 1e-9 * s * s);
        }
        EXPECT_EQ(pickLoop({-0.25 * s, 3.5 * s}), 0) << s; // outside every cell
        EXPECT_EQ(pickLoop({3.5 * s, 8.25 * s}), 0) << s;
    }
}

TEST_F(LoopAuto, TouchingAndTangentJunctions) {
    // Lines ending on other lines (T junctions) a little short of them, where the crossing
    // solver finds nothing and only the touch test joins them.
    add(line({0, -5}, {0, 15}));
    add(line({10, -5}, {10, 15}));
    add(line({0.0004, 0}, {9.9996, 0}));
    add(line({0.0003, 10}, {9.9995, 10}));
    ASSERT_EQ(pickLoop({5, 5}), 1);
    EXPECT_EQ(loops.ckGetCn(), 4);
    EXPECT_NEAR(reg.vmin.y, 0, 1e-3);
    EXPECT_NEAR(reg.vmax.y, 10, 1e-3);
    EXPECT_NEAR(reg.vmax.x, 10, 1e-3);

    // A slot: two lines with half circles tangent to both at either end.
    for (double s : {0.1, 1.0, 1e4}) {
        base.thisEntGrpRoot()->ckEmpty();
        loops.ckEmpty();
        add(line({0, 0}, {5 * s, 0}));
        add(line({5 * s, 2 * s}, {0, 2 * s}));
        add(arc({5 * s, 1 * s}, 1 * s, -tvtest::kPi / 2, tvtest::kPi / 2));
        add(arc({0, 1 * s}, 1 * s, tvtest::kPi / 2, 3 * tvtest::kPi / 2));
        add(line({-3 * s, 1 * s}, {-2 * s, 1 * s})); // apart
        ASSERT_EQ(pickLoop({2.5 * s, 1.5 * s}), 1) << s;
        EXPECT_EQ(loops.ckGetCn(), 4) << s;
        EXPECT_NEAR(reg.vmin.x, -1 * s, 1e-6 * s);
        EXPECT_NEAR(reg.vmax.x, 6 * s, 1e-6 * s);
        EXPECT_NEAR(loops.ckCalLength(), 10 * s + 2 * tvtest::kPi * s, 1e-6 * s);
    }
}

TEST_F(LoopAuto, ArcTangentToALineInsideARectangle) {
    // A quarter arc that leaves the bottom edge tangentially and ends on the right edge.
    rect(0, 0, 10, 10);
    add(arc({4, 6}, 6, -tvtest::kPi / 2, 0)); // from (4, 0) to (10, 6)
    ASSERT_EQ(pickLoop({9, 1}), 1); // below the arc
    EXPECT_EQ(loops.ckGetCn(), 3);
    EXPECT_NEAR(reg.vmin.x, 4, 1e-6);
    EXPECT_NEAR(reg.vmax.y, 6, 1e-6);
    loops.ckEmpty();
    ASSERT_EQ(pickLoop({2, 8}), 1); // above it
    EXPECT_EQ(loops.ckGetCn(), 5);
    EXPECT_NEAR(reg.vmax.y, 10, 1e-6);
    EXPECT_NEAR(reg.vmin.x, 0, 1e-6);
}

TEST_F(LoopAuto, IslandsOfTheExtendedSearch) {
    rect(0, 0, 10, 10);
    const int c = add(circle({5, 5}, 2));
    auto pickEx = [&](tagDVT2D p, int removeMode, int toggle) {
        return grp()->coSelLoopAutoEx(removeMode, &p, &loops, &reg, 0, toggle, 0, 0, 0);
    };
    ASSERT_EQ(pickEx({1, 5}, 0, 0), 1);
    ASSERT_EQ(loops.ckGetLoopCn(), 2);
    EXPECT_EQ(loops.m_loopCn, (std::vector<UINT>{4, 1}));
    EXPECT_EQ(loops.ckGetAt(4).m_ent.idx, c);
    EXPECT_TRUE(loops.ckGetAt(4).IsClose());
    EXPECT_EQ(pickEx({1, 5}, 0, 0), 0);
    EXPECT_EQ(pickEx({9, 9}, 1, 0), 1); // the outline with its island removed
    EXPECT_EQ(loops.ckGetLoopCn(), 0);
    // A lone line inside gives no island; the plain search takes the circle when inside it.
    base.thisEntGrpRoot()->ckEmpty();
    rect(0, 0, 10, 10);
    add(line({3, 3}, {6, 4}));
    ASSERT_EQ(pickEx({1, 5}, 0, 0), 1);
    EXPECT_EQ(loops.m_loopCn, (std::vector<UINT>{4}));
    loops.ckEmpty();
    add(circle({5, 5}, 2));
    tagDVT2D in{5, 5.5};
    ASSERT_EQ(grp()->coSelLoopAuto(0, &in, &loops, &reg, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(loops.ckGetCn(), 1);
}

TEST_F(LoopAuto, PolygonLoopTakesItsIslands) {
    const int sq = grp()->ckGetEntCn();
    rect(0, 0, 10, 10);
    add(circle({5, 5}, 2)); // inside the square island: not an island of its own
    add(circle({30, 30}, 2)); // outside the polygon
    const tagDVT2D poly[2] = {{-1, -1}, {11, 11}};
    ASSERT_EQ(loops.coExIncPolyLoop(2, poly, nullptr, 1, 0, 0), 1);
    ASSERT_EQ(loops.m_loopCn, (std::vector<UINT>{4, 4}));
    EXPECT_EQ(loops.ckGetAt(0).m_ent.idx, -1);
    for (int i = 4; i < 8; ++i) {
        EXPECT_GE(loops.ckGetAt(i).m_ent.idx, sq);
        EXPECT_LT(loops.ckGetAt(i).m_ent.idx, sq + 4);
    }
    EXPECT_NEAR(loops.theReg().vmax.x, 11, 1e-9);
    // The plain polygon loop takes none.
    CZlPtrkGrp plain(&base);
    ASSERT_EQ(plain.ckIncLoop(2, poly, nullptr, 1), 1);
    EXPECT_EQ(plain.m_loopCn, (std::vector<UINT>{4}));
    // A chain of free tracks around the square toggles with its island.
    CZlPtrkGrp chain(&base);
    chain.ckExIncPoly(2, poly, _CkENT());
    chain.ckCalReg2D(nullptr);
    CZlPtrkGrp held(&base);
    EXPECT_EQ(held.coExIncLoop(0, &chain, 1, 0, 0, 0, 0), 1);
    EXPECT_EQ(held.m_loopCn, (std::vector<UINT>{4, 4}));
}

TEST_F(LoopAuto, EveryCrossingAheadOfAKnotCounts) {
    // A zigzag curve crossing a line 130 times ahead of the line's start: each crossing in the
    // middle of the curve gives two continuations, whatever their number.
    for (double s : {1e-2, 1.0, 1e4}) {
        base.thisEntGrpRoot()->ckEmpty();
        const int n = 131;
        const int l = add(line({-1 * s, 0}, {200 * s, 0}));
        auto* z = new CZlNurbs();
        std::vector<tagDVT2D> ctrl;
        std::vector<double> knots{0.0, 0.0};
        for (int i = 0; i < n; ++i) ctrl.push_back({i * s, (i % 2 ? 1.0 : -1.0) * s});
        for (int i = 1; i < n - 1; ++i) knots.push_back(double(i) / (n - 1));
        knots.insert(knots.end(), {1.0, 1.0});
        ASSERT_TRUE(z->m_nurbs.ckSetCurve(1, n, ctrl.data(), nullptr, int(knots.size()), knots.data()));
        static_cast<_CZlEntAttr&>(*z) = attr();
        add(z);
        COkEntAr ents;
        ents.push_back(_CkENT(grp(), l));
        ents.push_back(_CkENT(grp(), l + 1));
        _CKTraceKnot k;
        k.to = 0;
        k.pt = {-1 * s, 0};
        k.t = ents.coEntAt(0)->ckGetT(&k.pt);
        CKTraceKnotAr cands, visited;
        _CTraceScope trace(&base, 0.001);
        EXPECT_EQ(ents._coGetTraceKnotAr(k, cands, visited, 0), 2 * (n - 1)) << s;
        // Left turns first, nearest first.
        ASSERT_FALSE(cands.empty());
        EXPECT_LT(cands.front().angle, 0);
        EXPECT_NEAR(cands.front().pt.x, 0.5 * s, 1e-6 * s);
    }
}

// ---------------------------------------------------------------- property test

// A polygonisation of segments: every bounded face's outer cycle with its signed area.
struct Faces {
    struct Cycle {
        std::vector<tagDVT2D> pts;
        double area = 0;
    };
    std::vector<Cycle> cycles;
    double minSep = 1e300; // smallest distance between two distinct vertices

    explicit Faces(const std::vector<std::pair<tagDVT2D, tagDVT2D>>& segs) {
        std::vector<tagDVT2D> verts;
        auto vertexOf = [&](tagDVT2D p) {
            for (size_t i = 0; i < verts.size(); ++i)
                if (std::hypot(verts[i].x - p.x, verts[i].y - p.y) < 1e-9 * (1 + std::fabs(p.x) + std::fabs(p.y)))
                    return int(i);
            verts.push_back(p);
            return int(verts.size() - 1);
        };
        std::vector<std::pair<int, int>> edges;
        for (size_t i = 0; i < segs.size(); ++i) {
            const tagDVT2D a = segs[i].first, b = segs[i].second;
            std::vector<double> ts{0.0, 1.0};
            for (size_t j = 0; j < segs.size(); ++j) {
                if (i == j) continue;
                const tagDVT2D c = segs[j].first, d = segs[j].second;
                const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
                if (std::fabs(den) < 1e-300) continue;
                const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
                const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
                if (t >= 0 && t <= 1 && u >= 0 && u <= 1) ts.push_back(t);
            }
            std::sort(ts.begin(), ts.end());
            for (size_t k = 0; k + 1 < ts.size(); ++k) {
                const int p = vertexOf({a.x + ts[k] * (b.x - a.x), a.y + ts[k] * (b.y - a.y)});
                const int q = vertexOf({a.x + ts[k + 1] * (b.x - a.x), a.y + ts[k + 1] * (b.y - a.y)});
                if (p != q) edges.push_back({p, q});
            }
        }
        for (size_t i = 0; i < verts.size(); ++i)
            for (size_t j = i + 1; j < verts.size(); ++j)
                minSep = std::min(minSep, std::hypot(verts[i].x - verts[j].x, verts[i].y - verts[j].y));
        // Half-edges sorted by angle around each vertex; the face on the left of each.
        std::map<int, std::vector<std::pair<double, int>>> around; // vertex -> (angle, to)
        for (auto [p, q] : edges) {
            around[p].push_back({std::atan2(verts[q].y - verts[p].y, verts[q].x - verts[p].x), q});
            around[q].push_back({std::atan2(verts[p].y - verts[q].y, verts[p].x - verts[q].x), p});
        }
        for (auto& [v, out] : around) std::sort(out.begin(), out.end());
        std::map<std::pair<int, int>, bool> used;
        for (auto& [v0, out0] : around)
            for (auto& [ang0, w0] : out0) {
                if (used[{v0, w0}]) continue;
                Cycle c;
                int u = v0, w = w0;
                while (!used[{u, w}]) {
                    used[{u, w}] = true;
                    c.pts.push_back(verts[size_t(u)]);
                    // At w, the edge back to u; the next one clockwise keeps the face on the left.
                    auto& out = around[w];
                    size_t k = 0;
                    while (out[k].second != u) ++k;
                    const size_t next = (k + out.size() - 1) % out.size();
                    u = w;
                    w = out[next].second;
                }
                for (size_t i = 0; i < c.pts.size(); ++i) {
                    const tagDVT2D& p = c.pts[i];
                    const tagDVT2D& q = c.pts[(i + 1) % c.pts.size()];
                    c.area += (p.x * q.y - q.x * p.y) / 2;
                }
                cycles.push_back(std::move(c));
            }
    }
    static bool inside(const std::vector<tagDVT2D>& poly, tagDVT2D p) {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
                p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                in = !in;
        return in;
    }
    // Area of the smallest bounded face cycle around p; 0 when p lies in no bounded face.
    double faceAround(tagDVT2D p) const {
        double best = 0;
        for (const Cycle& c : cycles)
            if (c.area > 0 && inside(c.pts, p) && (best == 0 || c.area < best)) best = c.area;
        return best;
    }
};

TEST_F(LoopAuto, FoundLoopIsTheSmallestFaceAroundThePoint) {
    std::mt19937 rng(6101);
    int compared = 0, outside = 0, crowded = 0;
    for (double s : tvtest::kScales) {
        // The search works to 0.001 absolutely: drawings below that size are out of its reach,
        // so the smallest scale draws 100 units of it.
        const double span = s < 1 ? 100 * s * 1000 : 100 * s;
        std::uniform_real_distribution<double> u(0, span), wide(-0.3 * span, 1.3 * span);
        for (int round = 0; round < 50; ++round) {
            base.thisEntGrpRoot()->ckEmpty();
            std::vector<std::pair<tagDVT2D, tagDVT2D>> segs;
            const int n = 6 + int(rng() % 8);
            for (int i = 0; i < n; ++i) segs.push_back({{wide(rng), wide(rng)}, {wide(rng), wide(rng)}});
            Faces faces(segs);
            if (faces.minSep < 1e-4 * span) {
                ++crowded;
                continue;
            } // junctions closer than the search can tell
            for (auto& [a, b] : segs) add(line(a, b));
            for (int k = 0; k < 12; ++k) {
                const tagDVT2D p{u(rng), u(rng)};
                bool nearLine = false;
                for (auto& [a, b] : segs) {
                    double d2 = 0;
                    kDistp2Of_PntToLine(&p, &a, &b, &d2);
                    nearLine = nearLine || d2 < 1e-6 * span * span;
                }
                if (nearLine) continue;
                const double want = faces.faceAround(p);
                loops.ckEmpty();
                const int got = pickLoop(p);
                if (want == 0) {
                    EXPECT_EQ(got, 0) << s << " round " << round;
                    ++outside;
                    continue;
                }
                ASSERT_EQ(got, 1) << s << " round " << round << " point " << p.x << "," << p.y;
                EXPECT_NEAR(std::fabs(loopArea(loops, 0)), want, 1e-7 * want) << s << " round " << round;
                EXPECT_TRUE(chained(loops, 1e-6 * span)) << s << " round " << round;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 200) << crowded;
    EXPECT_GT(outside, 20);
}

// ---------------------------------------------------------------- cancelling

class KeyRecorder : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(e)->key());
        if (e->type() == QEvent::MouseButtonPress) keys.push_back(-1);
        return QObject::event(e);
    }
    std::vector<int> keys;
};

TEST_F(LoopAuto, PendingEscapeEndsTheSearchAndStillArrives) {
    rect(0, 0, 20, 10);
    KeyRecorder rec;
    QCoreApplication::postEvent(&rec, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(&rec, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(&rec, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    EXPECT_EQ(pickLoop({5, 5}), 0);
    EXPECT_TRUE(zlloop::s_bSelLoopAutoCancel);
    EXPECT_EQ(loops.ckGetCn(), 0);
    EXPECT_TRUE(rec.keys.empty()); // nothing ran during the search
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rec.keys, (std::vector<int>{Qt::Key_A, Qt::Key_Escape, Qt::Key_B}));
    // Other input does not cancel, and is handed on in order too.
    rec.keys.clear();
    QCoreApplication::postEvent(&rec, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c"));
    EXPECT_EQ(pickLoop({5, 5}), 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rec.keys, (std::vector<int>{Qt::Key_C}));
    // A mouse press cancels as well.
    loops.ckEmpty();
    rec.keys.clear();
    QCoreApplication::postEvent(&rec, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                      Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    EXPECT_EQ(pickLoop({5, 5}), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rec.keys, (std::vector<int>{-1}));
}

TEST(InputPeek, HoldsEventsOnlyWhilePolling) {
    KeyRecorder rec;
    {
        plat::InputPeekScope outer;
        {
            plat::InputPeekScope inner; // nested: the outer one holds
            QCoreApplication::postEvent(&rec, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
            EXPECT_FALSE(plat::isCancelInputPending());
        }
        EXPECT_EQ(plat::heldInputEventCount(), 1);
        EXPECT_TRUE(rec.keys.empty());
        // Events sent directly outside a poll are not touched.
        QKeyEvent direct(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
        QCoreApplication::sendEvent(&rec, &direct);
        EXPECT_EQ(rec.keys, (std::vector<int>{Qt::Key_Y}));
    }
    EXPECT_EQ(plat::heldInputEventCount(), 0);
    EXPECT_FALSE(plat::isCancelInputPending()); // no scope
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rec.keys, (std::vector<int>{Qt::Key_Y, Qt::Key_X}));
}

} // namespace
