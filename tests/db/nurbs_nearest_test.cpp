// The nearest point of NURBS curves against a dense search along the curve, at sizes from
// 1e-3 to 1e3 and far from the origin.

#include "db/geom/nurbs.h"
#include "nurbs_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(NurbsNearest, NearestPointAgainstADenseSearch) {
    std::mt19937 rng(150);
    std::uniform_real_distribution<double> u(-0.8, 0.8);
    for (double size : {1e-3, 0.1, 1.0, 1e3}) {
        for (double off : {0.0, 1e5}) {
            for (int trial = 0; trial < 150; ++trial) {
                SCOPED_TRACE(::testing::Message() << "size " << size << " off " << off << " trial " << trial);
                const tagDVT2D centre{off, -0.5 * off};
                _CZlNurbs c;
                nurbstest::randomCurve(rng, c, size, centre, trial % 2 == 1);
                const tagDVT2D q{centre.x + size * u(rng), centre.y + size * u(rng)};
                tagDVT2D foot;
                ASSERT_EQ(c.ckGetNearPrjVt(&q, &foot), 1);
                const double band = 1e-9 * size + 1e-15 * off;
                EXPECT_LE(nurbstest::dist(foot, q), nurbstest::distToCurve(c, q) + band);
                EXPECT_LE(nurbstest::distToCurve(c, foot), band);
            }
        }
    }
}

} // namespace
