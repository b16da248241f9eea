// Index arrays: growth, ranges, unique appends, copies, sorting and comparison.

#include "db/core/int_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <vector>

namespace {

// Pins down the storage rules of two index arrays, the signed CKIntAr and the unsigned
// CKUIntArray. Two helpers copy an array into a std::vector, so that contents and order are
// compared in one step. The CKIntAr tests follow its buffer through growth, refilling, copying and
// release, and the CKUIntArray tests cover sorting, conversion from signed values and size limits.
// Rejected input is checked as well, since a refused call has to leave the earlier contents in
// place.
std::vector<int> entries(const CKIntAr& a) { return std::vector<int>(a.ckGetData(), a.ckGetData() + a.ckGetCn()); }

std::vector<UINT> elements(const CKUIntArray& a) {
    std::vector<UINT> v;
    for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]);
    return v;
}

TEST(IntAr, GrowsBy256WhenCountPlusOneReachesCapacity) {
    CKIntAr a;
    EXPECT_EQ(a.ckGetData(), nullptr);
    a.kInc(0);
    EXPECT_EQ(a.ckGetMaxCn(), 256);
    // These appends bring the count to 255. The last one starts at count 254, and 254 + 1 is still
    // below 256. The next starts at 255, where 255 + 1 reaches the capacity, so the buffer grows
    // with one slot still free.
    for (int i = 1; i < 255; ++i) a.kInc(i);
    EXPECT_EQ(a.ckGetCn(), 255);
    EXPECT_EQ(a.ckGetMaxCn(), 256); // the 255th append still fits
    a.kInc(255);
    EXPECT_EQ(a.ckGetMaxCn(), 512); // the 256th grows first
    ASSERT_EQ(a.ckGetCn(), 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(a[i], i);
}

// Appending to a large array moves it a logarithmic number of times, not once per 256 values
// (a select-all of a large drawing appends every position), and keeps every value.
TEST(IntAr, LargeArraysGrowByHalfTheirSize) {
    CKIntAr a;
    int moves = 0, last = 0;
    const int n = 1000000;
    for (int i = 0; i < n; ++i) {
        a.kInc(i * 3);
        if (a.ckGetMaxCn() != last) {
            ++moves;
            // Every growth adds at least 256 slots or half the old capacity, whichever is more:
            // 512 must become at least 768, and 768 at least 1152.
            EXPECT_GE(a.ckGetMaxCn(), last + std::max(256, last / 2));
            last = a.ckGetMaxCn();
        }
    }
    // Growing by half needs about 21 moves for a million values, while fixed steps of 256 would
    // need about 3900. The limit of 40 leaves room for other growth factors but fails on linear
    // growth.
    EXPECT_LE(moves, 40);
    ASSERT_EQ(a.ckGetCn(), n);
    for (int i = 0; i < n; i += 9973) EXPECT_EQ(a[i], i * 3);
    EXPECT_EQ(a[n - 1], (n - 1) * 3);
}

TEST(IntAr, AllocKeepsCountAndZeroFrees) {
    CKIntAr a(4);
    EXPECT_EQ(a.ckGetCn(), 0);
    EXPECT_EQ(a.ckGetMaxCn(), 4);
    // Without a source, kCopy fills the array with its own positions, 0 to 3 here.
    a.kCopy(4, nullptr);
    EXPECT_EQ(entries(a), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(a.ckAlloc(0), 1);
    EXPECT_EQ(a.ckGetCn(), 0);
    EXPECT_EQ(a.ckGetMaxCn(), 0);
    EXPECT_EQ(a.ckGetData(), nullptr);
    EXPECT_EQ(a.ckAlloc(-1), 0);
}

TEST(IntAr, CopyGrowsTheBufferWhenTooSmall) {
    CKIntAr a(2);
    const int src[] = {9, 8, 7, 6, 5};
    a.kCopy(5, src);
    EXPECT_EQ(entries(a), (std::vector<int>{9, 8, 7, 6, 5}));
}

TEST(IntAr, MakeArrayMinMax) {
    CKIntAr a;
    a.kInc(42);
    a.ckMakeArrayMinMax(5, 4); // end before start: unchanged
    EXPECT_EQ(entries(a), (std::vector<int>{42}));
    // The distance between these ends is 4294967295, which does not fit an int, so the range must
    // be refused before a count is derived from it.
    a.ckMakeArrayMinMax(INT_MIN, INT_MAX); // span beyond 0x7FFFFFFE: unchanged
    EXPECT_EQ(entries(a), (std::vector<int>{42}));
    a.ckMakeArrayMinMax(4, 4);
    EXPECT_EQ(entries(a), (std::vector<int>{4}));
    a.ckMakeArrayMinMax(-2, 2);
    EXPECT_EQ(entries(a), (std::vector<int>{-2, -1, 0, 1, 2}));
    // Both ends are included, giving five values. The capacity is exactly 5, although the first
    // append had made it 256.
    EXPECT_EQ(a.ckGetMaxCn(), 5);
}

TEST(IntAr, UniqueAppendSkipsEntriesAlreadyPresent) {
    CKIntAr a, other;
    a.kInc(7);
    for (int v : {3, 3, 7}) other.kInc(v);
    // The second 3 is skipped because the first has just been appended, so the check covers values
    // added during the same call.
    a.kInc(other, 1);
    EXPECT_EQ(entries(a), (std::vector<int>{7, 3}));
    a.kInc(other, 0);
    EXPECT_EQ(entries(a), (std::vector<int>{7, 3, 3, 3, 7}));
    // The source grows while it is being read, so the append has to stop at the original 5
    // entries.
    a.kInc(a, 0); // appending itself doubles it
    EXPECT_EQ(a.ckGetCn(), 10);
    EXPECT_TRUE(a.kIsThere(3));
    EXPECT_FALSE(a.kIsThere(4));
    EXPECT_FALSE(CKIntAr().kIsThere(0));
}

TEST(IntAr, CopiesAreIndependent) {
    CKIntAr a;
    for (int i = 0; i < 300; ++i) a.kInc(i);
    CKIntAr b(a);
    CKIntAr c;
    c = a;
    b[0] = -1;
    c.kInc(1000);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a.ckGetCn(), 300);
    EXPECT_NE(a.ckGetData(), b.ckGetData());
    // A copy takes over the capacity, not just the 300 used entries.
    EXPECT_EQ(b.ckGetMaxCn(), a.ckGetMaxCn());
    CKIntAr d(std::move(c));
    EXPECT_EQ(c.ckGetCn(), 0);
    EXPECT_EQ(d.ckGetCn(), 301);
    // The reference makes this an assignment of the array to itself, which must not release the
    // buffer it is about to read.
    const CKIntAr& self = a;
    a = self;
    EXPECT_EQ(a.ckGetCn(), 300);
}

TEST(IntAr, SortsAsSignedValues) {
    CKIntAr a;
    // The extremes matter: a comparison by subtraction would overflow on INT_MIN against a
    // positive value and misplace it.
    for (int v : {5, -1, INT_MIN, 0, INT_MAX, 2}) a.kInc(v);
    a.ckSortINC();
    EXPECT_EQ(entries(a), (std::vector<int>{INT_MIN, -1, 0, 2, 5, INT_MAX}));
}

TEST(UIntArray, SortAndSortedCopy) {
    CKUIntArray u;
    for (UINT v : {9u, 2u, 5u}) u.Add(v);
    CKIntAr out;
    out.kInc(77);
    // The sorted result replaces the 77 already in the output. An empty source, below, returns 0
    // and leaves the output as it was.
    EXPECT_EQ(u.GetSortAr(out), 1);
    EXPECT_EQ(entries(out), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(elements(u), (std::vector<UINT>{9, 2, 5})); // the array itself stays

    CKUIntArray empty;
    CKIntAr untouched;
    untouched.kInc(1);
    EXPECT_EQ(empty.GetSortAr(untouched), 0);
    EXPECT_EQ(entries(untouched), (std::vector<int>{1}));

    CKUIntArray s;
    s.Add(0);
    s.Add(0xFFFFFFFFu);
    s.Add(3);
    s.SortINC();
    // The order is that of signed values, so 0xFFFFFFFF counts as -1 and comes before 0.
    EXPECT_EQ(elements(s), (std::vector<UINT>{0xFFFFFFFFu, 0, 3}));
}

TEST(UIntArray, RangesConversionAndComparison) {
    CKUIntArray u;
    EXPECT_EQ(u.MakeArrayMinMax(3, 6), 4);
    EXPECT_EQ(elements(u), (std::vector<UINT>{3, 4, 5, 6}));
    EXPECT_EQ(u.MakeArrayMinMax(6, 3), 0);
    EXPECT_EQ(u.GetSize(), 4);

    CKIntAr src;
    for (int v : {4, -1, 8}) src.kInc(v);
    CKUIntArray m;
    m.coMake(src);
    // Conversion keeps the bit pattern, so -1 becomes 0xFFFFFFFF and is not dropped.
    EXPECT_EQ(elements(m), (std::vector<UINT>{4, 0xFFFFFFFFu, 8}));

    CKUIntArray a, b;
    for (UINT v : {1u, 2u, 3u}) a.Add(v);
    for (UINT v : {3u, 2u, 1u}) b.Add(v);
    EXPECT_TRUE(a != b); // same elements, other order
    b = a;
    EXPECT_TRUE(a == b);
    b.Add(4);
    EXPECT_FALSE(a == b);
}

TEST(UIntArray, SetMaxSizeGrowsCapacityOnlyOrCuts) {
    CKUIntArray u;
    for (UINT v : {1u, 2u, 3u}) u.Add(v);
    u.SetMaxSize(100, 16);
    EXPECT_EQ(u.GetSize(), 3);
    EXPECT_GE(u.GetMaxSize(), 100);
    EXPECT_EQ(elements(u), (std::vector<UINT>{1, 2, 3}));
    // A limit below the current size cuts elements from the end: 3 is lost, and 1 and 2 stay.
    u.SetMaxSize(2, 16);
    EXPECT_EQ(elements(u), (std::vector<UINT>{1, 2}));
}

} // namespace
