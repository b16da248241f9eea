// The proof that a picked point reaches open space clear of every entity, which ends the
// automatic loop search early: a table of drawings, and random drawings at several scales with
// touching, coincident and zero-length entities where the search with the early exits must
// give exactly what it gives without them.

#include "db/geom/ptrk_grp.h"
#include "db/geom/scan_crs.h"
#include "db/select/loop_auto.h"
#include "select_support.h"
#include "tests/support/test_math.h"

#include <algorithm>
#include <random>

namespace {

using namespace seltest;
using tvtest::kPi;

class LoopOpen : public SelDb {
public:
    using SelDb::add;
    void TearDown() override {
        zlloop::s_bSelLoopAutoPrune = true;
        SelDb::TearDown();
    }
    int reachesOpen(tagDVT2D p) {
        COkEntAr ents;
        for (int i = 0; i < grp()->ckGetEntCn(); ++i) ents.push_back(_CkENT(grp(), i));
        return ents.coReachesOpen(p);
    }
    void rect(double x0, double y0, double x1, double y1) {
        add(line({x0, y0}, {x1, y0}));
        add(line({x1, y0}, {x1, y1}));
        add(line({x1, y1}, {x0, y1}));
        add(line({x0, y1}, {x0, y0}));
    }
};

TEST_F(LoopOpen, OpenSpaceTable) {
    // want 1: the point reaches open space (asserted from scale 1, where the features stand
    // well apart from the clearance); want 0: it never does, at any scale.
    struct Row {
        const char* name;
        void (*draw)(LoopOpen&, double s);
        tagDVT2D p;
        int want;
        double lift = 0; // added to the scaled point's y
    } rows[] = {
        {"inside a square", [](LoopOpen& t, double s) { t.rect(0, 0, 10 * s, 10 * s); }, {5, 5}, 0},
        {"beside a square", [](LoopOpen& t, double s) { t.rect(0, 0, 10 * s, 10 * s); }, {15, 5}, 1},
        {"on a side", [](LoopOpen& t, double s) { t.rect(0, 0, 10 * s, 10 * s); }, {10, 5}, 0},
        {"square with a gap",
         [](LoopOpen& t, double s) {
             t.add(line({0, 0}, {10 * s, 0}));
             t.add(line({10 * s, 0}, {10 * s, 10 * s}));
             t.add(line({10 * s, 10 * s}, {6 * s, 10 * s}));
             t.add(line({4 * s, 10 * s}, {0, 10 * s}));
             t.add(line({0, 10 * s}, {0, 0}));
         },
         {5, 5},
         1},
        {"square closed by a touch",
         [](LoopOpen& t, double s) {
             // The top ends 0.0005 short of the left side: the search's junctions close it.
             t.add(line({0, -1 * s}, {0, 11 * s}));
             t.add(line({-1 * s, 0}, {10 * s, 0}));
             t.add(line({10 * s, 0}, {10 * s, 10 * s}));
             t.add(line({10 * s, 10 * s}, {0.0005, 10 * s}));
         },
         {5, 5},
         0},
        {"inside a circle", [](LoopOpen& t, double s) { t.add(circle({0, 0}, 5 * s)); }, {1, 1}, 0},
        {"beside a circle", [](LoopOpen& t, double s) { t.add(circle({0, 0}, 5 * s)); }, {6, 0}, 1},
        {"in the mouth of an arc",
         [](LoopOpen& t, double s) { t.add(arc({0, 0}, 5 * s, kPi / 6, 2 * kPi - kPi / 6)); },
         {0, 0},
         1},
        {"arc closed by a chord",
         [](LoopOpen& t, double s) {
             t.add(arc({0, 0}, 5 * s, kPi / 6, 2 * kPi - kPi / 6));
             t.add(line({5 * s * std::cos(kPi / 6), 5 * s * std::sin(kPi / 6)},
                        {5 * s * std::cos(kPi / 6), -5 * s * std::sin(kPi / 6)}));
         },
         {0, 0},
         0},
        {"zero-length line inside a square",
         [](LoopOpen& t, double s) {
             t.rect(0, 0, 10 * s, 10 * s);
             t.add(line({5 * s, 5 * s}, {5 * s, 5 * s}));
         },
         {5.5, 5},
         0},
        {"beside a zero-length line", [](LoopOpen& t, double s) { t.add(line({5 * s, 5 * s}, {5 * s, 5 * s})); },
         {5.5, 5},
         1},
        {"inside an oval", [](LoopOpen& t, double s) { t.add(oval({0, 0}, 5 * s, 3 * s, 0.3)); }, {1, 0}, 0},
        {"beside an oval",
         [](LoopOpen& t, double s) {
             t.add(oval({0, 0}, 5 * s, 3 * s, 0.3));
             t.rect(20 * s, 20 * s, 30 * s, 30 * s);
         },
         {-8, -8},
         1},
        {"open frame joined to a closed box, close above the joining line",
         [](LoopOpen& t, double s) {
             // As the loop benchmark: the point is 0.3 s above the joining line, far closer
             // than the grid's cells are wide.
             t.rect(0, 0, 600 * s, 600 * s);
             t.add(line({-50 * s, -50 * s}, {-50 * s, 650 * s}));
             t.add(line({-50 * s, 650 * s}, {700 * s, 650 * s}));
             t.add(line({-50 * s, -50 * s}, {700 * s, -50 * s}));
             t.add(line({-50 * s, 300.2 * s}, {0, 300.2 * s}));
         },
         {-20, 300.5},
         1},
        {"in a triangle, close to a side far from the origin",
         [](LoopOpen& t, double s) {
             t.add(line({0, 0}, {10 * s, 0}));
             t.add(line({10 * s, 0}, {10 * s, 10 * s}));
             t.add(line({10 * s, 10 * s}, {0, 0}));
         },
         {5, 0},
         0,
         0.015},
        {"frame closed on the right",
         [](LoopOpen& t, double s) {
             t.rect(0, 0, 600 * s, 600 * s);
             t.rect(-50 * s, -50 * s, 700 * s, 650 * s);
             t.add(line({-50 * s, 300.2 * s}, {0, 300.2 * s}));
         },
         {-20, 300.5},
         0},
    };
    for (double s : tvtest::kScales)
        for (const Row& r : rows) {
            grp()->ckEmpty();
            r.draw(*this, s);
            const int got = reachesOpen({r.p.x * s, r.p.y * s + r.lift});
            if (r.want == 0) {
                EXPECT_NE(got, 1) << r.name << " at " << s;
            } else if (s >= 1) {
                EXPECT_EQ(got, 1) << r.name << " at " << s;
            }
        }
}

TEST_F(LoopOpen, CirclesNarrowerThanACellHoldTheirInside) {
    // Circles far smaller than the grid's cells, at offsets that put a cell edge anywhere across
    // them: a point inside never reaches open space.
    for (double s : tvtest::kScales)
        for (int k = 0; k < 16; ++k) {
            grp()->ckEmpty();
            add(line({0, 0}, {1 * s, 0}));
            add(line({999 * s, 1000 * s}, {1000 * s, 1000 * s}));
            const tagDVT2D c{(500 + 0.13 * k) * s, 500 * s};
            add(circle(c, 0.2 * s));
            for (double dx : {-0.15, -0.05, 0.05, 0.15}) {
                EXPECT_NE(reachesOpen({c.x + dx * s, c.y}), 1) << s << " " << k << " " << dx;
            }
            if (s >= 1) {
                EXPECT_EQ(reachesOpen({c.x + 0.3 * s, c.y}), 1) << s << " " << k;
            }
        }
}

TEST_F(LoopOpen, PointTooCloseToTellSearchesInFull) {
    // Within the clearance of a line the proof gives up (-1) and the search decides.
    for (double s : {1.0, 1e3, 1e7}) {
        grp()->ckEmpty();
        rect(0, 0, 10 * s, 10 * s);
        EXPECT_EQ(reachesOpen({10 * s + 0.005, 5 * s}), -1) << s;
        EXPECT_EQ(reachesOpen({10 * s + 0.02, 5 * s}), 1) << s;
    }
}

// Random drawings of lines, arcs and circles with touching (exactly and within the junction
// tolerance), coincident and zero-length entities.
void drawRandom(LoopOpen& t, std::mt19937& rng, double span) {
    std::uniform_real_distribution<double> u(0, span), f(0, 1), ang(0, 2 * kPi);
    std::vector<std::pair<tagDVT2D, tagDVT2D>> segs;
    const int n = 2 + int(rng() % 8);
    auto addLine = [&](tagDVT2D a, tagDVT2D b) {
        t.add(line(a, b));
        segs.push_back({a, b});
    };
    for (int i = 0; i < n; ++i) addLine({u(rng), u(rng)}, {u(rng), u(rng)});
    // A large rectangle or triangle: faces far wider than the crossings of the random lines.
    const tagDVT2D c{u(rng), u(rng)};
    const double rw = span * (0.2 + 0.6 * f(rng)), rh = span * (0.2 + 0.6 * f(rng));
    std::vector<tagDVT2D> poly{{c.x - rw, c.y - rh}, {c.x + rw, c.y - rh}, {c.x + rw, c.y + rh}};
    if (rng() % 2) poly.push_back({c.x - rw, c.y + rh});
    for (size_t i = 0; i < poly.size(); ++i) addLine(poly[i], poly[(i + 1) % poly.size()]);
    const int extras = 2 + int(rng() % 5);
    for (int i = 0; i < extras; ++i) {
        const auto [a, b] = segs[rng() % segs.size()];
        const double k = f(rng);
        const tagDVT2D on{a.x + k * (b.x - a.x), a.y + k * (b.y - a.y)};
        switch (rng() % 7) {
        case 0: addLine(on, {u(rng), u(rng)}); break; // a T junction
        case 1: {                                      // a touch just short of the line
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) break;
            const tagDVT2D nrm{-(b.y - a.y) / len, (b.x - a.x) / len};
            addLine({on.x + 0.0005 * nrm.x, on.y + 0.0005 * nrm.y}, {on.x + span / 3 * nrm.x, on.y + span / 3 * nrm.y});
            break;
        }
        case 2: addLine(a, b); break; // coincident
        case 3: addLine(b, a); break; // coincident, reversed
        case 4: addLine(on, on); break; // zero length
        case 5: {                        // an arc from the line
            const double r = span * (0.05 + 0.3 * f(rng)), a0 = ang(rng);
            t.add(arc({on.x - r * std::cos(a0), on.y - r * std::sin(a0)}, r, a0, a0 + 0.5 + 4 * f(rng)));
            break;
        }
        default: t.add(circle({u(rng), u(rng)}, span * (0.02 + 0.2 * f(rng)))); break;
        }
    }
}

TEST_F(LoopOpen, EarlyExitsKeepEveryResult) {
    std::mt19937 rng(6161);
    int picks = 0, open = 0, found = 0;
    for (double s : tvtest::kScales) {
        const double span = 100 * s;
        std::uniform_real_distribution<double> u(-0.2 * span, 1.2 * span), near(-2e-3, 2e-3);
        for (int round = 0; round < 40; ++round) {
            grp()->ckEmpty();
            drawRandom(*this, rng, span);
            for (int k = 0; k < 12; ++k) {
                tagDVT2D p{u(rng), u(rng)};
                if (k % 4 == 3) {
                    // Close to an entity's end: within and just beyond the clearance.
                    const auto* ends = at(int(rng() % unsigned(grp()->ckGetEntCn())))->ckGetTermVt();
                    if (ends) p = {ends[0].x + near(rng) * 10, ends[0].y + near(rng) * 10};
                }
                CZlPtrkGrp pruned(&base), plain(&base);
                CKDReg2D r1, r2;
                r1.kPreReg();
                r2.kPreReg();
                zlloop::s_bSelLoopAutoPrune = true;
                open += reachesOpen(p) == 1;
                const int a = grp()->ckSelLoopAuto(0, &p, &pruned, &r1, 0, 0, 0, 0);
                zlloop::s_bSelLoopAutoPrune = false;
                const int b = grp()->ckSelLoopAuto(0, &p, &plain, &r2, 0, 0, 0, 0);
                ++picks;
                found += b;
                ASSERT_EQ(a, b) << s << " round " << round << " point " << p.x << "," << p.y;
                ASSERT_EQ(pruned.ckGetCn(), plain.ckGetCn()) << s << " round " << round;
                if (a) {
                    EXPECT_EQ(r1.vmin.x, r2.vmin.x);
                    EXPECT_EQ(r1.vmax.y, r2.vmax.y);
                }
            }
        }
    }
    // Both outcomes are exercised, and the proof decides a good share of the picks.
    EXPECT_GT(found, picks / 10) << picks;
    EXPECT_GT(open, picks / 5) << picks;
}

// Random lines over the span with small separate squares among them: linked sets of every size.
void drawSquaresAndLines(LoopOpen& t, std::mt19937& rng, double span) {
    std::uniform_real_distribution<double> u(0, span), f(0, 1);
    const int squares = 3 + int(rng() % 6), lines = int(rng() % 8);
    for (int i = 0; i < squares; ++i) {
        const double x = u(rng), y = u(rng), w = span * (0.02 + 0.1 * f(rng));
        t.rect(x, y, x + w, y + w);
    }
    for (int i = 0; i < lines; ++i) {
        const tagDVT2D a{u(rng), u(rng)};
        const double len = span * 0.3 * f(rng), dir = 2 * kPi * f(rng);
        t.add(line(a, {a.x + len * std::cos(dir), a.y + len * std::sin(dir)}));
    }
}

TEST_F(LoopOpen, LinkedSetsAgreeWithAllPairs) {
    // Whether the set linked with a start can surround the point, against the sets joined over
    // every pair of extents (widened by twice the junction tolerance), asked from many points in
    // turn of one array and for the starts in a shuffled order.
    std::mt19937 rng(9094);
    int yes = 0, no = 0;
    for (double s : tvtest::kScales) {
        const double span = 100 * s;
        std::uniform_real_distribution<double> u(-0.1 * span, 1.1 * span);
        for (int round = 0; round < 30; ++round) {
            grp()->ckEmpty();
            if (round % 2) drawRandom(*this, rng, span);
            else drawSquaresAndLines(*this, rng, span);
            const int n = grp()->ckGetEntCn();
            std::vector<CKDReg2D> regs(static_cast<size_t>(n));
            std::vector<int> root(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                regs[size_t(i)].kPreReg();
                ASSERT_TRUE(at(i)->coGetReg2D(&regs[size_t(i)], grp()));
                root[size_t(i)] = i;
            }
            auto find = [&](int i) {
                while (root[size_t(i)] != i) i = root[size_t(i)];
                return i;
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    CKDReg2D w = regs[size_t(i)];
                    w.kExpand(0.002);
                    if (w.kIsOverlap(regs[size_t(j)])) root[size_t(find(i))] = find(j);
                }
            COkEntAr ents;
            for (int i = 0; i < n; ++i) ents.push_back(_CkENT(grp(), i));
            for (int k = 0; k < 6; ++k) {
                const tagDVT2D p{u(rng), u(rng)};
                std::vector<int> order(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) order[size_t(i)] = i;
                std::shuffle(order.begin(), order.end(), rng);
                for (int pos : order) {
                    bool left = false, up = false, down = false;
                    const double t = 0.001;
                    for (int i = 0; i < n; ++i) {
                        if (find(i) != find(pos)) continue;
                        const CKDReg2D& r = regs[size_t(i)];
                        const bool spansY = r.vmin.y <= p.y + t && r.vmax.y >= p.y - t;
                        const bool spansX = r.vmin.x <= p.x + t && r.vmax.x >= p.x - t;
                        left = left || (spansY && r.vmin.x <= p.x + t);
                        up = up || (spansX && r.vmax.y >= p.y - t);
                        down = down || (spansX && r.vmin.y <= p.y + t);
                    }
                    const bool want = left && up && down;
                    (want ? yes : no) += 1;
                    ASSERT_EQ(ents.coMaySurround(p, pos), want) << s << " round " << round << " pos " << pos;
                }
            }
        }
    }
    EXPECT_GT(yes, 100);
    EXPECT_GT(no, 100);
}

TEST_F(LoopOpen, EarlyExitsKeepEveryTrack) {
    // The loops found with the early exits, piece by piece and in order, are those of the full
    // search: points inside squares, on the random lines' faces and anywhere.
    std::mt19937 rng(4094);
    int found = 0;
    for (double s : tvtest::kScales) {
        const double span = 100 * s;
        std::uniform_real_distribution<double> u(-0.1 * span, 1.1 * span), f(0.1, 0.9);
        for (int round = 0; round < 25; ++round) {
            grp()->ckEmpty();
            if (round % 2) drawRandom(*this, rng, span);
            else drawSquaresAndLines(*this, rng, span);
            for (int k = 0; k < 8; ++k) {
                tagDVT2D p{u(rng), u(rng)};
                if (k % 2 == 0) {
                    // Within the extent of some entity.
                    CKDReg2D r;
                    r.kPreReg();
                    at(int(rng() % unsigned(grp()->ckGetEntCn())))->coGetReg2D(&r, grp());
                    p = {r.vmin.x + f(rng) * r.dx(), r.vmin.y + f(rng) * r.dy()};
                }
                CZlPtrkGrp pruned(&base), plain(&base);
                CKDReg2D r1, r2;
                r1.kPreReg();
                r2.kPreReg();
                zlloop::s_bSelLoopAutoPrune = true;
                const int a = grp()->ckSelLoopAuto(0, &p, &pruned, &r1, 0, 0, 0, 0);
                zlloop::s_bSelLoopAutoPrune = false;
                const int b = grp()->ckSelLoopAuto(0, &p, &plain, &r2, 0, 0, 0, 0);
                found += b;
                ASSERT_EQ(a, b) << s << " round " << round << " point " << p.x << "," << p.y;
                ASSERT_EQ(pruned.ckGetCn(), plain.ckGetCn()) << s << " round " << round;
                for (int i = 0; i < plain.ckGetCn(); ++i) {
                    const CZlPtrk& x = pruned.ckGetAt(i);
                    const CZlPtrk& y = plain.ckGetAt(i);
                    EXPECT_EQ(x.m_ent.idx, y.m_ent.idx) << s << " round " << round << " track " << i;
                    EXPECT_EQ(x.m_byAttr, y.m_byAttr);
                    EXPECT_EQ(x.m_byClose, y.m_byClose);
                    EXPECT_EQ(x.m_vt0.x, y.m_vt0.x);
                    EXPECT_EQ(x.m_vt0.y, y.m_vt0.y);
                    EXPECT_EQ(x.m_vt1.x, y.m_vt1.x);
                    EXPECT_EQ(x.m_vt1.y, y.m_vt1.y);
                }
            }
        }
    }
    EXPECT_GT(found, 40);
}

} // namespace
