// Point lists: duplicate-free appends, merges, thinning and the stored form.

#include "db/geom/vt2d.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Runs the point list through appends, merges, thinning, copying and its stored form, and compares
// the points it holds afterwards. vtListOf builds a list from plain points and pointsOf copies one
// back out, so contents are compared in order and not just by count. Depending on the merge, the
// return value is the number added, the number removed or the net change. The long random test
// works out what it expects with plain loops of its own, independent of the list's matching.
std::vector<tagDVT2D> pointsOf(const CKVt2Ds& l) {
    return std::vector<tagDVT2D>(l.ckGetVts(), l.ckGetVts() + l.ckGetCn());
}

// Compares exactly, without a tolerance. NaN counts as equal to NaN, otherwise a list holding one
// could never match its expected copy; 0.0 and -0.0 are equal too.
bool same(const std::vector<tagDVT2D>& a, const std::vector<tagDVT2D>& b) {
    if (a.size() != b.size()) return false;
    auto eq = [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); };
    for (size_t i = 0; i < a.size(); ++i)
        if (!eq(a[i].x, b[i].x) || !eq(a[i].y, b[i].y)) return false;
    return true;
}

// The argument is often a temporary that is gone after the caller's statement, so the tests rely
// on ckSetData taking its own copy of the points.
CKVt2Ds vtListOf(const std::vector<tagDVT2D>& pts) {
    CKVt2Ds l;
    l.ckSetData(int(pts.size()), pts.data());
    return l;
}

} // namespace

TEST(Vt2Ds, EqualityIsStrictAndSquare) {
    CKVt2Ds l;
    EXPECT_EQ(l.ckExInc({1, 1}, 0.0), 1);
    EXPECT_EQ(l.ckExInc({1, 1}, 0.0), 1); // tolerance 0 never finds a point equal
    // Both differences are 0.0009 and below the tolerance, although the straight distance is about
    // 0.00127; a round test would have added this point.
    EXPECT_EQ(l.ckExInc({1.0009, 1.0009}, 0.001), 0); // inside the square
    EXPECT_EQ(l.ckExInc({1.002, 1.0}, 0.001), 1);     // outside in x alone
    EXPECT_EQ(l.ckGetCn(), 3);
}

TEST(Vt2Ds, ExIncComparesOnlyWithPointsHeldAtTheStart) {
    const tagDVT2D twice[] = {{5, 5}, {5, 5}};
    CKVt2Ds empty;
    EXPECT_EQ(empty.ckExInc(2, twice, 0.1), 2); // empty list: no comparison at all
    CKVt2Ds l = vtListOf({{0, 0}});
    const tagDVT2D given[] = {{0, 0.05}, {5, 5}, {5, 5}};
    // (0, 0.05) equals the held (0, 0) and is dropped. The two (5, 5) are not compared with each
    // other, so both join.
    EXPECT_EQ(l.ckExInc(3, given, 0.1), 2);
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {5, 5}, {5, 5}}));
}

TEST(Vt2Ds, SegmentAppend) {
    CKVt2Ds l = vtListOf({{0, 0}, {1, 0}});
    EXPECT_EQ(l.ckExInc(tagDVT2D{0, 0}, tagDVT2D{1, 0}, 1e-6), 0);
    EXPECT_EQ(l.ckExInc(tagDVT2D{1, 0}, tagDVT2D{0, 0}, 1e-6), 2); // reverse order is another segment
    EXPECT_EQ(l.ckGetCn(), 4);
}

TEST(Vt2Ds, XorWithOwnPointsEmptiesTheList) {
    CKVt2Ds l = vtListOf({{0, 0}, {1, 1}, {2, 2}});
    const std::vector<tagDVT2D> copy = pointsOf(l);
    EXPECT_EQ(l.ckExIncXOR(3, copy.data(), 1e-6), -3);
    EXPECT_EQ(l.ckGetCn(), 0);
    // Matched points leave, the unmatched given ones join in their order.
    CKVt2Ds m = vtListOf({{0, 0}, {1, 1}});
    const tagDVT2D given[] = {{1, 1}, {7, 7}};
    // One point leaves and one joins, so the net change is 0 even though the list is different
    // afterwards.
    EXPECT_EQ(m.ckExIncXOR(2, given, 1e-6), 0);
    EXPECT_TRUE(same(pointsOf(m), {{0, 0}, {7, 7}}));
    // The other list may be this list itself.
    CKVt2Ds self = vtListOf({{3, 3}, {4, 4}});
    EXPECT_EQ(self.ckExAppend(0, 1, self, 1e-6), -2);
}

TEST(Vt2Ds, AndRemovesMatches) {
    // One given point removes both held copies of (1, 1): the result counts held points removed,
    // not given points matched.
    CKVt2Ds l = vtListOf({{0, 0}, {1, 1}, {2, 2}, {1, 1}});
    const tagDVT2D given[] = {{1, 1}};
    EXPECT_EQ(l.ckExDelAND(1, given, 1e-6), 2);
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {2, 2}}));
    CKVt2Ds empty;
    EXPECT_EQ(empty.ckExDelAND(1, given, 1e-6), 0);
}

// Long lists are matched through cells: the merges must give exactly what comparing every
// point with every other gives, at every scale, near the tolerance's edge, for coincident
// points and for points without a cell (not finite, or too far out).
TEST(Vt2Ds, LongMergesMatchThePlainComparison) {
    // Any comparison with NaN is false, and infinity minus infinity is NaN, so such points equal
    // nothing, not even themselves. Two points at 1e300 do match, as their difference is 0.
    auto equal = [](const tagDVT2D& a, const tagDVT2D& b, double tol) {
        return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
    };
    auto firstEqual = [&](const tagDVT2D& p, const std::vector<tagDVT2D>& in, double tol) {
        for (size_t i = 0; i < in.size(); ++i)
            if (equal(p, in[i], tol)) return int(i);
        return -1;
    };
    // One engine serves all 16 combinations in turn, so leaving one out changes the input of those
    // after it.
    std::mt19937 rng(7);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int shape = 0; shape < 4; ++shape) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " shape " << shape);
            const double tol = scale * 1e-3;
            std::uniform_real_distribution<double> u(-scale, scale);
            std::uniform_int_distribution<int> pick(0, 5);
            auto point = [&](const std::vector<tagDVT2D>& near) {
                tagDVT2D p{u(rng), u(rng)};
                if (shape == 1) p = {0.0, 0.0}; // all coincident
                if (shape == 2) p = {std::round(p.x / tol) * tol, std::round(p.y / tol) * tol}; // on the cell edges
                // About half the points are placed beside an earlier one. Independent points would
                // match in only about one pair in a million, because the tolerance is a thousandth
                // of the scale. This applies to shapes 1 and 2 as well.
                if (!near.empty() && pick(rng) < 3) {
                    const tagDVT2D& q = near[size_t(rng() % near.size())];
                    // The values sit just inside, on and just outside the tolerance. x and y pick
                    // separately, so some points match on one axis only. If rounding tips a sum
                    // over the edge, the plain loops see the same rounded point.
                    const double d[] = {0.0, 0.999 * tol, -0.999 * tol, tol, 1.001 * tol, 0.5 * tol};
                    p = {q.x + d[pick(rng)], q.y + d[pick(rng)]};
                }
                if (shape == 3 && pick(rng) == 0) {
                    const double odd[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 1e300};
                    p.x = odd[pick(rng)];
                }
                return p;
            };
            std::vector<tagDVT2D> held, given;
            for (int i = 0; i < 500; ++i) held.push_back(point(held));
            for (int i = 0; i < 400; ++i) given.push_back(point(held));

            // AND: the held points equal to some given point leave.
            std::vector<tagDVT2D> want;
            for (const tagDVT2D& p : held)
                if (firstEqual(p, given, tol) < 0) want.push_back(p);
            CKVt2Ds andList = vtListOf(held);
            EXPECT_EQ(andList.ckExDelAND(int(given.size()), given.data(), tol), int(held.size() - want.size()));
            EXPECT_TRUE(same(pointsOf(andList), want));

            // XOR: matched held points leave, given points matched first by none join.
            std::vector<char> taken(given.size(), 0);
            want.clear();
            for (const tagDVT2D& p : held) {
                const int k = firstEqual(p, given, tol);
                if (k < 0) want.push_back(p);
                else taken[size_t(k)] = 1;
            }
            for (size_t i = 0; i < given.size(); ++i)
                if (!taken[i]) want.push_back(given[i]);
            CKVt2Ds xorList = vtListOf(held);
            xorList.ckExIncXOR(int(given.size()), given.data(), tol);
            EXPECT_TRUE(same(pointsOf(xorList), want));

            // Plain merge: given points equal to none held at the start join.
            want = held;
            for (const tagDVT2D& p : given)
                if (firstEqual(p, held, tol) < 0) want.push_back(p);
            CKVt2Ds incList = vtListOf(held);
            EXPECT_EQ(incList.ckExInc(int(given.size()), given.data(), tol), int(want.size() - held.size()));
            EXPECT_TRUE(same(pointsOf(incList), want));
        }
    }
}

TEST(Vt2Ds, CopyThinsAndKeepsTheLast) {
    struct Case {
        int n;
        // At step 3 the last of 7 points is index 6, already kept, and is not doubled; the last of
        // 8 is index 7, off the step, and is added.
        std::vector<double> xs;
    } cases[] = {{7, {0, 3, 6}}, {8, {0, 3, 6, 7}}, {1, {0}}, {0, {}}};
    for (const Case& c : cases) {
        CKVt2Ds l;
        for (int i = 0; i < c.n; ++i) l.ckSet(i, {double(i), 0});
        // The target starts with a point to show that the copy replaces its contents, also when
        // the source is empty.
        CKVt2Ds out = vtListOf({{9, 9}});
        EXPECT_EQ(l.ckCopy(out, 3), 1);
        std::vector<double> xs;
        for (const tagDVT2D& p : pointsOf(out)) xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs) << c.n << " points";
    }
}

TEST(Vt2Ds, SetGrowsWithZeroPoints) {
    CKVt2Ds l = vtListOf({{1, 1}});
    l.ckDec();
    EXPECT_EQ(l.ckGetCn(), 0);
    // Slot 0 held (1, 1) before the ckDec, so the gap must really be filled with zeros and not
    // just uncovered.
    l.ckSet(2, {5, 5});
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {0, 0}, {5, 5}}));
    l._ckSetCn(1);
    l._ckSetCn(3); // within the capacity the old points come back
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {0, 0}, {5, 5}}));
    EXPECT_EQ(l.SetMaxSize(100, 16), 3);
    EXPECT_GE(l.GetMaxSize(), 100);
}

TEST(Vt2Ds, CopiesAreIndependent) {
    CKVt2Ds a = vtListOf({{1, 2}, {3, 4}});
    CKVt2Ds b = a;
    b.ckSet(0, {9, 9});
    a = b;
    a.ckSet(1, {7, 7});
    EXPECT_TRUE(same(pointsOf(b), {{9, 9}, {3, 4}}));
    EXPECT_TRUE(same(pointsOf(a), {{9, 9}, {7, 7}}));
}

TEST(Vt2Ds, StoredFormRoundTripsByteExact) {
    CKVt2Ds l = vtListOf({{1.5, -2.25}, {1e300, -0.0}});
    CMemFile f;
    l.ckWrite(&f);
    // A 32-bit little-endian count, then x and y of each point as 8-byte doubles: 4 + 2 * 16 = 36
    // bytes.
    ASSERT_EQ(f.GetLength(), 4u + 32u);
    const BYTE* b = f.data();
    EXPECT_EQ(plat::getLE32(b), 2u);
    EXPECT_EQ(plat::getLEDouble(b + 4), 1.5);
    EXPECT_EQ(plat::getLEDouble(b + 12), -2.25);
    f.SeekToBegin();
    CKVt2Ds r;
    ASSERT_EQ(r.ckRead(&f), 1);
    EXPECT_TRUE(same(pointsOf(r), pointsOf(l)));

    CMemFile e;
    CKVt2Ds empty;
    empty.ckWrite(&e);
    EXPECT_EQ(e.GetLength(), 4u);
}

TEST(Vt2Ds, ReadRejectsBadCountsWithoutChangingTheList) {
    // Writes n as the count but supplies only the given number of zero points, so header and
    // length can disagree. 0x7FFFFFFF points would need about 34 GB.
    auto stored = [](int32_t n, int points) {
        std::vector<BYTE> b(4 + 16 * size_t(points), 0);
        plat::putLE32(b.data(), uint32_t(n));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"negative count", stored(-1, 0)},
        {"count beyond the file", stored(0x7FFFFFFF, 1)},
        {"one point short", stored(3, 2)},
        {"count cut short", {0x02, 0x00}},
    };
    for (const Case& c : cases) {
        CMemFile f(c.bytes.data(), UINT(c.bytes.size()));
        CKVt2Ds l = vtListOf({{1, 1}});
        EXPECT_EQ(l.ckRead(&f), 0) << c.what;
        EXPECT_TRUE(same(pointsOf(l), {{1, 1}})) << c.what;
    }
}

TEST(Vt2DsDeathTest, AccessOutsideTheListStops) {
    CKVt2Ds l = vtListOf({{1, 1}});
    // Index 1 is one past the only point. EXPECT_DEATH runs the access in a child process and
    // looks for the word in its error output.
    EXPECT_DEATH(l.ckGetVti(1), "outside");
    CKVt2Ds empty;
    EXPECT_DEATH(empty.ckGetVte(), "outside");
}
