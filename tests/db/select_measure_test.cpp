// Area and length of what is selected: the closed shapes among the selected curves measured the
// same as the loop tracks of the loop search around them, shapes that do not close, and the
// length with the free tracks; the first selected symbol or block.

#include "db/core/int_array.h"
#include "db/geom/ptrk_grp.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "select_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace {

using namespace seltest;

// The results of one ckCalArea call. The starting values of -1 and -7 are ones that the tests do
// not expect, so an output that the call leaves unwritten shows up, above all where zeros are
// wanted.
struct Measure {
    double area = -1.0;
    tagDVT2D c{-7.0, -7.0};
    double ix = -7.0, iy = -7.0;
    CKDReg2D ext{-7.0, -7.0, -7.0, -7.0};
};

// Measures a drawing from one of two sources, the selected curves or the loop tracks. bySelection
// and byLoopSearch each clear the other source before they call measure, so neither result mixes
// the two. The using declaration makes add public because the drawing lambdas call it through a
// SelMeasure reference.
class SelMeasure : public SelDb {
public:
    using SelDb::add;
    Measure measure() {
        Measure m;
        m.area = grp()->ckCalArea(&m.c, &m.ix, &m.iy, &m.ext);
        return m;
    }
    // The area of the selected curves, no loop tracks.
    Measure bySelection() {
        // Loop tracks left from an earlier search would otherwise be there to be measured along
        // with the selection.
        grp()->ckEmptyPtrkGrpLoop();
        grp()->ckSelOnAll();
        Measure m = measure();
        grp()->ckSelOffAll();
        return m;
    }
    // The area of the loop the loop search (with islands) finds around pt, nothing selected.
    Measure byLoopSearch(tagDVT2D pt) {
        grp()->ckSelOffAll();
        // The new track group is handed to the drawing and fetched back through thisPtrkGrpLoop;
        // the test does not delete it.
        grp()->ckSetPtrkGrpLoop(new CZlPtrkGrp(&base));
        CKDReg2D reg;
        reg.kPreReg();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning Measure cannot do. After a failed search the measurement still runs.
        EXPECT_EQ(grp()->coSelLoopAutoEx(0, &pt, grp()->thisPtrkGrpLoop(), &reg, 0, 0, 0, 0, 0), 1);
        Measure m = measure();
        grp()->ckEmptyPtrkGrpLoop();
        return m;
    }
    // Lines of the square (x0, y0) side a, in a scrambled order with two drawn backwards.
    void square(double x0, double y0, double a) {
        // The order is top, left, right, bottom. Left and right share no end, so the ring cannot
        // be followed in the order of adding, and the left side has to be walked from its end to
        // its start after the top.
        add(line({x0 + a, y0 + a}, {x0, y0 + a}));
        add(line({x0, y0}, {x0, y0 + a}));
        add(line({x0 + a, y0}, {x0 + a, y0 + a}));
        add(line({x0, y0}, {x0 + a, y0}));
    }
};

// The tolerance grows with the dimension of the value: size for the centroid, its square for the
// area, its fourth power for ix and iy. With size 10 that is 1e-7, 1e-6 and 1e-4, so one relative
// accuracy serves all the scales.
void expectMeasure(const Measure& m, double area, tagDVT2D c, double ix, double iy, double size,
                   const char* what) {
    const double tol = 1e-8;
    EXPECT_NEAR(m.area, area, tol * size * size) << what;
    EXPECT_NEAR(m.c.x, c.x, tol * size) << what;
    EXPECT_NEAR(m.c.y, c.y, tol * size) << what;
    EXPECT_NEAR(m.ix, ix, tol * std::pow(size, 4)) << what;
    EXPECT_NEAR(m.iy, iy, tol * std::pow(size, 4)) << what;
}

TEST_F(SelMeasure, ClosedShapesMeasureAsTheirLoopTracks) {
    constexpr double pi = std::numbers::pi;
    struct Shape {
        const char* name;
        std::function<void(SelMeasure&, double)> make;
        tagDVT2D inside;             // a point inside, in units of s
        // ix and iy are taken about the shape's own centroid: the square of side 10 has 10^4 / 12,
        // where an axis along its side would give 10^4 / 3. An ix of 0 means that no reference
        // value is given.
        double area, cx, cy, ix, iy; // in units of s
    };
    const Shape shapes[] = {
        {"square of four lines",
         [](SelMeasure& t, double s) { t.square(0, 0, 10 * s); },
         {1, 1},
         100,
         5,
         5,
         1e4 / 12,
         1e4 / 12},
        {"circle",
         [](SelMeasure& t, double s) {
             t.add(circle({2 * s, -s}, 3 * s));
         },
         {2, -0.5},
         9 * pi,
         2,
         -1,
         81 * pi / 4,
         81 * pi / 4},
        {"circle of two arcs",
         [](SelMeasure& t, double s) {
             // The second arc starts where the first ends and ends where the first starts, so two
             // open curves make one ring.
             t.add(arc({0, 0}, 3 * s, 0, pi));
             t.add(arc({0, 0}, 3 * s, pi, 2 * pi));
         },
         {0.5, 0.5},
         9 * pi,
         0,
         0,
         81 * pi / 4,
         81 * pi / 4},
        {"turned ellipse",
         [](SelMeasure& t, double s) {
             // For half axes 4 and 2 the area is 8 pi, and the factor pi a b / 4 is 2 pi. The turn
             // of 0.3 mixes the squares 16 and 4 into ix and iy through its sine and cosine.
             t.add(oval({0, 0}, 4 * s, 2 * s, 0.3));
         },
         {0.5, 0.5},
         8 * pi,
         0,
         0,
         2 * pi * (16 * std::pow(std::sin(0.3), 2) + 4 * std::pow(std::cos(0.3), 2)),
         2 * pi * (16 * std::pow(std::cos(0.3), 2) + 4 * std::pow(std::sin(0.3), 2))},
        {"turned ellipse of two elliptic arcs",
         [](SelMeasure& t, double s) {
             t.add(earc({0, 0}, 4 * s, 2 * s, 0.3, 0, pi));
             t.add(earc({0, 0}, 4 * s, 2 * s, 0.3, pi, 2 * pi));
         },
         {0.5, 0.5},
         8 * pi,
         0,
         0,
         2 * pi * (16 * std::pow(std::sin(0.3), 2) + 4 * std::pow(std::cos(0.3), 2)),
         2 * pi * (16 * std::pow(std::cos(0.3), 2) + 4 * std::pow(std::sin(0.3), 2))},
        {"rectangle with a round end",
         [](SelMeasure& t, double s) {
             t.add(line({0, 0}, {10 * s, 0}));
             t.add(line({0, 2 * s}, {10 * s, 2 * s}));
             t.add(line({0, 0}, {0, 2 * s}));
             // The half circle runs from (10, 0) to (10, 2) and takes the place of a right side.
             // Its centroid lies 4 / (3 pi), about 0.424, beyond x = 10, which gives (100 + 16.37)
             // / 21.57, about 5.395, for the whole shape.
             t.add(arc({10 * s, s}, s, -pi / 2, pi / 2));
         },
         {5, 1},
         20 + pi / 2,
         (100 + pi / 2 * (10 + 4 / (3 * pi))) / (20 + pi / 2),
         1,
         0,
         0},
        {"square with a round hole",
         [](SelMeasure& t, double s) {
             t.square(0, 0, 10 * s);
             // The circle has to be subtracted: its area is 4 pi, and pi r^4 / 4 with r = 2 is 4
             // pi as well. It shares the square's centre, so the centroid stays at (5, 5). The
             // picked point (1, 1) lies between the square and the hole.
             t.add(circle({5 * s, 5 * s}, 2 * s));
         },
         {1, 1},
         100 - 4 * pi,
         5,
         5,
         1e4 / 12 - 4 * pi,
         1e4 / 12 - 4 * pi},
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Shape& sh : shapes) {
            grp()->ckEmpty();
            sh.make(*this, s);
            const Measure sel = bySelection();
            const Measure loop = byLoopSearch({sh.inside.x * s, sh.inside.y * s});
            SCOPED_TRACE(std::string(sh.name) + " at " + std::to_string(s));
            if (sh.ix > 0) {
                expectMeasure(sel, sh.area * s * s, {sh.cx * s, sh.cy * s}, sh.ix * std::pow(s, 4),
                              sh.iy * std::pow(s, 4), 10 * s, "selection");
            } else {
                // Without a reference for ix and iy only area and centroid are checked here; the
                // comparison with the loop tracks below still covers ix and iy.
                EXPECT_NEAR(sel.area, sh.area * s * s, 1e-8 * s * s * 100);
                EXPECT_NEAR(sel.c.x, sh.cx * s, 1e-8 * s * 10);
            }
            // Both ways are one computation: the same values.
            expectMeasure(loop, sel.area, sel.c, sel.ix, sel.iy, 10 * s, "loop tracks");
            EXPECT_NEAR(loop.ext.vmin.x, sel.ext.vmin.x, 1e-9 * 10 * s);
            EXPECT_NEAR(loop.ext.vmax.y, sel.ext.vmax.y, 1e-9 * 10 * s);
        }
    }
}

// The zeros are compared exactly: a drawing without a closed shape must have its outputs set to 0,
// not left as they were or filled with a small remainder.
TEST_F(SelMeasure, NothingClosedGivesZero) {
    const struct {
        const char* name;
        std::function<void(SelMeasure&)> make;
    } cases[] = {
        {"nothing", [](SelMeasure&) {}},
        {"open chain",
         [](SelMeasure& t) {
             t.add(line({0, 0}, {10, 0}));
             t.add(line({10, 0}, {10, 10}));
             t.add(line({10, 10}, {0, 10}));
         }},
        // A junction of three ends does not say which ring is meant.
        {"square with a tail",
         [](SelMeasure& t) {
             t.square(0, 0, 10);
             t.add(line({10, 10}, {20, 20}));
         }},
        {"gap of a thousandth of the size",
         [](SelMeasure& t) {
             t.add(line({0, 0}, {10, 0}));
             t.add(line({10, 0}, {10, 10}));
             t.add(line({10, 10}, {0, 10}));
             // The last line stops 0.01 short of (0, 0) in a square of side 10. An opening of this
             // size must not be bridged, whereas the far smaller offsets in RandomRingsOfLines
             // must be.
             t.add(line({0, 10}, {0, 0.01}));
         }},
        {"a point and a zero-length line",
         [](SelMeasure& t) {
             t.add(point({1, 1}));
             t.add(line({2, 2}, {2, 2}));
         }},
        {"circle of radius 0",
         [](SelMeasure& t) {
             t.add(circle({1, 1}, 0));
         }},
    };
    for (const auto& c : cases) {
        grp()->ckEmpty();
        c.make(*this);
        const Measure m = bySelection();
        EXPECT_EQ(m.area, 0.0) << c.name;
        EXPECT_EQ(m.c.x, 0.0) << c.name;
        EXPECT_EQ(m.c.y, 0.0) << c.name;
        EXPECT_EQ(m.ix, 0.0) << c.name;
        EXPECT_EQ(m.iy, 0.0) << c.name;
        EXPECT_EQ(m.ext.vmax.x, 0.0) << c.name;
    }
    // Only the selected curves count; unselected ones do not close a ring.
    grp()->ckEmpty();
    square(0, 0, 10);
    // Selects the top and left sides only. measure is called directly because bySelection would
    // select the whole square and close the ring.
    grp()->ckSelOnEnt(0);
    grp()->ckSelOnEnt(1);
    EXPECT_EQ(measure().area, 0.0);
}

// Property: a ring of lines around a random polygon, shuffled and partly reversed, with ends
// off by rounding, measures its shoelace area and centroid; a second, separate ring
// adds up.
TEST_F(SelMeasure, RandomRingsOfLines) {
    std::mt19937 rng(131);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 20; ++round) {
            grp()->ckEmpty();
            // Gives 3 to 11 corners.
            const int n = 3 + int(u(rng) * 9);
            const tagDVT2D centre{(u(rng) - 0.5) * 100 * s, (u(rng) - 0.5) * 100 * s};
            std::vector<tagDVT2D> pts;
            const double turn = u(rng) * 2 * std::numbers::pi;
            for (int k = 0; k < n; ++k) {
                // The corners go counterclockwise at equal angles, at distances of 5 to 10 s from
                // the centre. Steps of at most 120 degrees keep the ring from crossing itself, and
                // the shoelace area comes out positive.
                const double a = turn + 2 * std::numbers::pi * k / n;
                const double r = (5 + 5 * u(rng)) * s;
                pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
            }
            double area = 0, cx = 0, cy = 0;
            for (int k = 0; k < n; ++k) {
                const tagDVT2D& p = pts[size_t(k)];
                const tagDVT2D& q = pts[size_t((k + 1) % n)];
                // w is twice the signed area of the triangle made by the origin, p and q. cx and
                // cy gather first moments and become the centroid only once divided by the area.
                // For the corners (0,0), (1,0), (0,1) the area is 1/2 and cx is 1/6, so the
                // centroid's x is 1/3.
                const double w = p.x * q.y - q.x * p.y;
                area += w / 2;
                cx += (p.x + q.x) * w / 6;
                cy += (p.y + q.y) * w / 6;
            }
            std::vector<int> order(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                order[size_t(k)] = k;
            std::shuffle(order.begin(), order.end(), rng);
            for (int k : order) {
                tagDVT2D p = pts[size_t(k)], q = pts[size_t((k + 1) % n)];
                // Only q moves, by at most 1.5e-11 s, while the next line starts at the exact
                // corner, so neighbouring ends nearly meet. This comes before the swap, so the
                // shifted end can be either end of the line.
                q.x += (u(rng) - 0.5) * 3e-11 * s; // a few units in the last place
                if (u(rng) < 0.5) std::swap(p, q);
                add(line(p, q));
            }
            const Measure one = bySelection();
            SCOPED_TRACE("n " + std::to_string(n) + " at " + std::to_string(s));
            EXPECT_NEAR(one.area, area, 1e-6 * s * s);
            EXPECT_NEAR(one.c.x, cx / area, 1e-6 * s);
            EXPECT_NEAR(one.c.y, cy / area, 1e-6 * s);
            // A circle well apart from the ring: areas add, the centroid is the weighted mean.
            const tagDVT2D far{centre.x + 1000 * s, centre.y};
            // The ring reaches at most 10 s from its centre, so a circle of radius 2 s placed 1000
            // s away can neither touch nor enclose it.
            add(circle(far, 2 * s));
            const double ca = 4 * std::numbers::pi * s * s;
            const Measure two = bySelection();
            EXPECT_NEAR(two.area, area + ca, 1e-6 * s * s);
            EXPECT_NEAR(two.c.x, (cx + ca * far.x) / (area + ca), 1e-6 * s);
        }
    }
}

TEST_F(SelMeasure, LengthAddsTheFreeTracks) {
    for (double s : {1e-3, 1.0, 1e7}) {
        grp()->ckSelOffAll();
        grp()->ckEmpty();
        // The free tracks of the previous scale would otherwise count in the first check, which
        // wants exactly 0 with nothing selected.
        grp()->ckEmptyPtrkGrpFree();
        add(line({0, 0}, {3 * s, 4 * s}));
        add(circle({0, 0}, s));
        // This line is never selected; its 100 s would stand out in the sum of 5 s for the first
        // line and 2 pi s for the circle.
        add(line({0, 0}, {100 * s, 0}));
        EXPECT_EQ(grp()->ckExCalLength(), 0.0);
        grp()->ckSelOnEnt(0);
        grp()->ckSelOnEnt(1);
        EXPECT_NEAR(grp()->ckExCalLength(), 5 * s + 2 * std::numbers::pi * s, 1e-12 * s);
        auto* free = new CZlPtrkGrp(&base);
        const tagDVT2D poly[] = {{0, 0}, {0, 7 * s}, {24 * s, 7 * s}};
        ASSERT_EQ(free->ckExIncPoly(3, poly, _CkENT()), 1);
        grp()->ckSetPtrkGrpFree(free);
        EXPECT_NEAR(grp()->ckExCalLength(), 5 * s + 2 * std::numbers::pi * s + free->ckCalLength(),
                    1e-12 * s);
        // The sum above takes the free length from the track group itself, so this gives it a
        // floor of its own: the two pieces are 7 s and 24 s long, 31 s together, less a margin for
        // rounding.
        EXPECT_GE(free->ckCalLength(), 31 * s * (1 - 1e-12));
    }
}

TEST_F(SelMeasure, FirstSelectedSymbolOrBlock) {
    add(line({0, 0}, {1, 1}));
    auto* sy = new CZlSymb();
    const int symb = add(sy);
    auto* b = new CZlBlock(grp());
    b->thisGrp()->ckInc(line({0, 0}, {2, 2}), 1, 0, nullptr);
    const int block = add(b);
    // Starts at 7 so that the -1 reported when nothing fits is seen to be written.
    int index = 7;
    EXPECT_EQ(grp()->_ckGetSelZlSymbBlock(&index), nullptr);
    EXPECT_EQ(index, -1);
    grp()->ckSelOnEnt(0);
    EXPECT_EQ(grp()->_ckGetSelZlSymbBlock(&index), nullptr);
    grp()->ckSelOnEnt(block);
    EXPECT_EQ(grp()->_ckGetSelZlSymbBlock(&index), at(block));
    EXPECT_EQ(index, block);
    EXPECT_EQ(grp()->_ckGetSelZlSymb(nullptr), nullptr); // a block is no symbol
    // The symbol was added before the block but selected after it. The block is still returned, so
    // the order of selecting decides and not the position in the drawing.
    grp()->ckSelOnEnt(symb);                             // selected after the block
    EXPECT_EQ(grp()->_ckGetSelZlSymbBlock(&index), at(block));
    grp()->ckSelOffAll();
    grp()->ckSelOnEnt(symb);
    grp()->ckSelOnEnt(block);
    // With the order of selecting reversed the symbol comes first. The index pointer may be null
    // when the caller needs only the entity.
    EXPECT_EQ(grp()->_ckGetSelZlSymbBlock(nullptr), at(symb));
}

} // namespace
