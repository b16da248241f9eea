// Point lists: duplicate-free appends, merges, thinning and the stored form.

#include "db/geom/vt2d.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<tagDVT2D> pointsOf(const CKVt2Ds& l) {
    return std::vector<tagDVT2D>(l.ckGetVts(), l.ckGetVts() + l.ckGetCn());
}

bool same(const std::vector<tagDVT2D>& a, const std::vector<tagDVT2D>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

CKVt2Ds listOf(const std::vector<tagDVT2D>& pts) {
    CKVt2Ds l;
    l.ckSetData(int(pts.size()), pts.data());
    return l;
}

} // namespace

TEST(Vt2Ds, EqualityIsStrictAndSquare) {
    CKVt2Ds l;
    EXPECT_EQ(l.ckExInc({1, 1}, 0.0), 1);
    EXPECT_EQ(l.ckExInc({1, 1}, 0.0), 1); // tolerance 0 never finds a point equal
    EXPECT_EQ(l.ckExInc({1.0009, 1.0009}, 0.001), 0); // inside the square
    EXPECT_EQ(l.ckExInc({1.002, 1.0}, 0.001), 1);     // outside in x alone
    EXPECT_EQ(l.ckGetCn(), 3);
}

TEST(Vt2Ds, ExIncComparesOnlyWithPointsHeldAtTheStart) {
    const tagDVT2D twice[] = {{5, 5}, {5, 5}};
    CKVt2Ds empty;
    EXPECT_EQ(empty.ckExInc(2, twice, 0.1), 2); // empty list: no comparison at all
    CKVt2Ds l = listOf({{0, 0}});
    const tagDVT2D given[] = {{0, 0.05}, {5, 5}, {5, 5}};
    EXPECT_EQ(l.ckExInc(3, given, 0.1), 2);
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {5, 5}, {5, 5}}));
}

TEST(Vt2Ds, SegmentAppend) {
    CKVt2Ds l = listOf({{0, 0}, {1, 0}});
    EXPECT_EQ(l.ckExInc(tagDVT2D{0, 0}, tagDVT2D{1, 0}, 1e-6), 0);
    EXPECT_EQ(l.ckExInc(tagDVT2D{1, 0}, tagDVT2D{0, 0}, 1e-6), 2); // reverse order is another segment
    EXPECT_EQ(l.ckGetCn(), 4);
}

TEST(Vt2Ds, XorWithOwnPointsEmptiesTheList) {
    CKVt2Ds l = listOf({{0, 0}, {1, 1}, {2, 2}});
    const std::vector<tagDVT2D> copy = pointsOf(l);
    EXPECT_EQ(l.ckExIncXOR(3, copy.data(), 1e-6), -3);
    EXPECT_EQ(l.ckGetCn(), 0);
    // Matched points leave, the unmatched given ones join in their order.
    CKVt2Ds m = listOf({{0, 0}, {1, 1}});
    const tagDVT2D given[] = {{1, 1}, {7, 7}};
    EXPECT_EQ(m.ckExIncXOR(2, given, 1e-6), 0);
    EXPECT_TRUE(same(pointsOf(m), {{0, 0}, {7, 7}}));
    // The other list may be this list itself.
    CKVt2Ds self = listOf({{3, 3}, {4, 4}});
    EXPECT_EQ(self.ckExAppend(0, 1, self, 1e-6), -2);
}

TEST(Vt2Ds, AndRemovesMatches) {
    CKVt2Ds l = listOf({{0, 0}, {1, 1}, {2, 2}, {1, 1}});
    const tagDVT2D given[] = {{1, 1}};
    EXPECT_EQ(l.ckExDelAND(1, given, 1e-6), 2);
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {2, 2}}));
    CKVt2Ds empty;
    EXPECT_EQ(empty.ckExDelAND(1, given, 1e-6), 0);
}

TEST(Vt2Ds, CopyThinsAndKeepsTheLast) {
    struct Case {
        int n;
        std::vector<double> xs;
    } cases[] = {{7, {0, 3, 6}}, {8, {0, 3, 6, 7}}, {1, {0}}, {0, {}}};
    for (const Case& c : cases) {
        CKVt2Ds l;
        for (int i = 0; i < c.n; ++i) l.ckSet(i, {double(i), 0});
        CKVt2Ds out = listOf({{9, 9}});
        EXPECT_EQ(l.ckCopy(out, 3), 1);
        std::vector<double> xs;
        for (const tagDVT2D& p : pointsOf(out)) xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs) << c.n << " points";
    }
}

TEST(Vt2Ds, SetGrowsWithZeroPoints) {
    CKVt2Ds l = listOf({{1, 1}});
    l.ckDec();
    EXPECT_EQ(l.ckGetCn(), 0);
    l.ckSet(2, {5, 5});
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {0, 0}, {5, 5}}));
    l._ckSetCn(1);
    l._ckSetCn(3); // within the capacity the old points come back
    EXPECT_TRUE(same(pointsOf(l), {{0, 0}, {0, 0}, {5, 5}}));
    EXPECT_EQ(l.SetMaxSize(100, 16), 3);
    EXPECT_GE(l.GetMaxSize(), 100);
}

TEST(Vt2Ds, CopiesAreIndependent) {
    CKVt2Ds a = listOf({{1, 2}, {3, 4}});
    CKVt2Ds b = a;
    b.ckSet(0, {9, 9});
    a = b;
    a.ckSet(1, {7, 7});
    EXPECT_TRUE(same(pointsOf(b), {{9, 9}, {3, 4}}));
    EXPECT_TRUE(same(pointsOf(a), {{9, 9}, {7, 7}}));
}

TEST(Vt2Ds, StoredFormRoundTripsByteExact) {
    CKVt2Ds l = listOf({{1.5, -2.25}, {1e300, -0.0}});
    CMemFile f;
    l.ckWrite(&f);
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
        CKVt2Ds l = listOf({{1, 1}});
        EXPECT_EQ(l.ckRead(&f), 0) << c.what;
        EXPECT_TRUE(same(pointsOf(l), {{1, 1}})) << c.what;
    }
}

TEST(Vt2DsDeathTest, AccessOutsideTheListStops) {
    CKVt2Ds l = listOf({{1, 1}});
    EXPECT_DEATH(l.ckGetVti(1), "outside");
    CKVt2Ds empty;
    EXPECT_DEATH(empty.ckGetVte(), "outside");
}
