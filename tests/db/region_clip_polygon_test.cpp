// Clipping device polygons to a rectangle whose border counts as inside.

#include "db/geom/clip_polygon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace region_clip_polygon_test {

using Pts = std::vector<CPoint>;

Pts clipPolygon(const CRect& rc, const Pts& in) {
    Pts out(4 * (in.size() > 0 ? in.size() - 1 : 0) + 1);
    const int n = _kCalClipPolygon(rc, in.data(), int(in.size()), out.data());
    out.resize(std::size_t(n));
    return out;
}

// Twice the signed area of the part of a closed polygon inside the rectangle, counted on a
// grid of cell centres (even-odd), for comparing fills.
long insideCells(const CRect& rc, const Pts& poly) {
    long count = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool in = false;
            for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            count += in;
        }
    }
    return count;
}

const CRect kRc(0, 0, 100, 50);

TEST(ClipPolygon, Table) {
    struct Case {
        const char* name;
        Pts in, out;
    };
    const std::vector<Case> cases = {
        {"inside touching the border is unchanged", {{0, 0}, {100, 10}, {20, 50}, {0, 0}},
         {{0, 0}, {100, 10}, {20, 50}, {0, 0}}},
        {"wholly right gives nothing", {{150, 10}, {200, 10}, {180, 40}, {150, 10}}, {}},
        {"min x on the right side gives nothing", {{100, 10}, {200, 10}, {180, 40}, {100, 10}}, {}},
        // The vertex (130, 40) is replaced by two border crossings and its clamp.
        {"triangle with one vertex out", {{10, 10}, {130, 40}, {10, 40}, {10, 10}},
         {{10, 10}, {100, 33}, {100, 40}, {10, 40}, {10, 10}}},
        {"surrounding polygon gives the outline", {{-10, -10}, {110, -10}, {110, 60}, {-10, 60}, {-10, -10}},
         {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
        {"spike out along the border is removed", {{10, 0}, {50, 0}, {50, -30}, {60, -30}, {60, 0}, {90, 0}, {50, 40}, {10, 0}},
         {{10, 0}, {90, 0}, {50, 40}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clipPolygon(kRc, c.in), c.out);
    }
}

TEST(ClipPolygon, DiagonalCrossingsAndCornersKeepTheFilledArea) {
    // A diamond larger than the rectangle in both directions, and random polygons reaching far
    // outside: the part inside fills the same cells as the original.
    std::vector<Pts> polys = {{{50, -40}, {150, 25}, {50, 90}, {-50, 25}, {50, -40}},
                              {{-1000000, 20}, {50, -1000000}, {1000000, 30}, {50, 1000000}, {-1000000, 20}}};
    std::mt19937 rng(3);
    for (int scale : {10, 1000, 1000000}) {
        std::uniform_int_distribution<int> d(-scale, scale);
        for (int t = 0; t < 20; ++t) {
            // Convex by construction: points on an ellipse around the rectangle's middle.
            Pts p;
            const int n = 3 + t % 6;
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * (i + 0.3 * (d(rng) % 3)) / n;
                p.push_back({LONG(50 + scale * std::cos(a)), LONG(25 + scale * 0.7 * std::sin(a))});
            }
            p.push_back(p.front());
            polys.push_back(p);
        }
    }
    for (const Pts& p : polys) {
        const Pts out = clipPolygon(kRc, p);
        for (const CPoint& q : out) {
            EXPECT_GE(q.x, kRc.left);
            EXPECT_LE(q.x, kRc.right);
            EXPECT_GE(q.y, kRc.top);
            EXPECT_LE(q.y, kRc.bottom);
        }
        const long want = insideCells(kRc, p);
        if (out.empty()) {
            EXPECT_EQ(want, 0);
            continue;
        }
        EXPECT_EQ(out.front().x, out.back().x);
        EXPECT_EQ(out.front().y, out.back().y);
        // Crossings round to whole units: cells along a cut edge may change.
        EXPECT_NEAR(double(insideCells(kRc, out)), double(want), 2.0 * (kRc.Width() + kRc.Height()) / 4 + 2);
    }
}

} // namespace region_clip_polygon_test
