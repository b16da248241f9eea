// Sorted records: curve crossings, clip parameters and scan-line crossings.

#include "db/geom/crs.h"
#include "db/geom/scan_crs.h"
#include "db/geom/tlmn.h"
#include "db/geom/vt2d.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Repeats t1 and t2 in the last two fields, so a point read back through ckGetVts shows which
// record it came from.
_CZlCrs crs(double t1, double t2, int span1 = 0, int span2 = 0) { return {t1, t2, span1, span2, t1, t2}; }

// Copies the parameters in stored order, so one vector comparison checks both count and order.
std::vector<double> tsOf(const CKTlmnAr& a) {
    std::vector<double> ts;
    for (int i = 0; i < a.ckGetCn(); ++i) ts.push_back(a.ckGetData()[i].t);
    return ts;
}

// Takes the arguments in another order than the fields, so that tests can leave out direction and
// segment. The casts are needed because braces do not allow an int variable to narrow to int16_t.
CKTlmn tl(double t, int key, int dir = 1, int seg = 0) { return {t, int16_t(seg), int16_t(dir), key}; }

} // namespace

TEST(CrsAr, SortedInsertAndDuplicates) {
    _CZlCrsAr a;
    // The return value is the index of the record in the sorted array, not a count. Order is by
    // t1, then by t2.
    EXPECT_EQ(a.ckIncSort(crs(0.5, 0.1)), 0);
    EXPECT_EQ(a.ckIncSort(crs(0.7, 0.3)), 1);
    EXPECT_EQ(a.ckIncSort(crs(0.5, 0.3)), 1); // same t1, larger t2: after (0.5, 0.1)
    EXPECT_EQ(a.ckIncSort(crs(0.5, 0.3)), 1); // already held
    EXPECT_EQ(a.GetSize(), 3);
    // The new smallest t1 goes to the front and shifts the others, so the records with t1 = 0.5
    // now sit at 1 and 2.
    EXPECT_EQ(a.ckIncSort(crs(0.2, 0.9)), 0);
    // Nothing is inserted: the size goes from 4 to 5 only through the next call.
    EXPECT_EQ(a.ckIncSort(crs(0.5, 0.0, 0, -2)), 1); // equal t1 and no second span: the held index
    // A t1 of 0.0 would sort to the front, but the span of -1 takes the record out of the ordering
    // and puts it at index 4.
    EXPECT_EQ(a.ckIncSort(crs(0.0, 0.0, -1, 0)), 4); // no parameter: to the end
    EXPECT_EQ(a.GetSize(), 5);
    const double t1s[] = {0.2, 0.5, 0.5, 0.7, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.GetAt(i).t1, t1s[i]);
    CKVt2Ds pts;
    EXPECT_EQ(a.ckGetVts(pts), 5);
    EXPECT_EQ(pts.ckGetVti(1)->x, 0.5);
    _CZlCrsAr empty;
    // With no records the call returns 0 and leaves the five points from before in pts.
    EXPECT_EQ(empty.ckGetVts(pts), 0);
    EXPECT_EQ(pts.ckGetCn(), 5);
}

TEST(CalCrsAr, Defaults) {
    _CZlCalCrsAr a;
    EXPECT_EQ(a.m_nIdx1, -1);
    EXPECT_EQ(a.m_nIdx2, -1);
    EXPECT_EQ(a.m_dTolr, 0.001);
    EXPECT_EQ(a.m_dFlatTolr, 1e-6);
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(TlmnAr, NearEqualParametersOfOneBoxCancel) {
    CKTlmnAr one(8);
    one.ckIncSort(tl(0.5, 1));
    // Here the result is the number of records left. Both have key 1 and lie 1e-13 apart, so the
    // new one is not stored and the held one goes too, which leaves 0.
    EXPECT_EQ(one.ckIncSort(tl(0.5 + 1e-13, 1)), 0);
    CKTlmnAr two;
    two.ckIncSort(tl(0.5, 1));
    // The same gap with different keys cancels nothing, and both records stay in order of t.
    EXPECT_EQ(two.ckIncSort(tl(0.5 + 1e-13, 2)), 2);
    EXPECT_EQ(two.ckGetData()[0].key, 1);
    EXPECT_EQ(two.ckGetData()[1].key, 2);
}

TEST(TlmnAr, EndRecordsAndOrder) {
    CKTlmnAr a;
    // Parameters below 0 and above 1 are end records. The array keeps one at each end, the one
    // nearest the 0 to 1 range, while records inside the range are simply sorted.
    a.ckIncSort(tl(0.6, 1));
    a.ckIncSort(tl(0.3, 2));
    a.ckIncSort(tl(1.2, 3));
    a.ckIncSort(tl(-0.5, 4));
    EXPECT_EQ(tsOf(a), (std::vector<double>{-0.5, 0.3, 0.6, 1.2}));
    a.ckIncSort(tl(-0.2, 5)); // nearer the start: replaces the front record
    a.ckIncSort(tl(-0.9, 6)); // farther: dropped
    a.ckIncSort(tl(1.1, 7));  // nearer the end: replaces the last record
    a.ckIncSort(tl(1.5, 8));  // dropped
    EXPECT_EQ(tsOf(a), (std::vector<double>{-0.2, 0.3, 0.6, 1.1}));
    a.ckIncSort(tl(-0.2, 9, -1)); // equal at the front: only direction +1 replaces
    // The parameters are equal, so only the key shows which record was kept.
    EXPECT_EQ(a.ckGetData()[0].key, 5);
    a.ckIncSort(tl(-0.2, 10, 1));
    EXPECT_EQ(a.ckGetData()[0].key, 10);
    a.ckIncSort(tl(1.1, 11, 1)); // equal at the end: only direction -1 replaces
    EXPECT_EQ(a.ckGetData()[3].key, 7);
    a.ckIncSort(tl(1.1, 12, -1));
    EXPECT_EQ(a.ckGetData()[3].key, 12);
}

TEST(TlmnAr, JoiningSegmentsKeepsASharedEndOnce) {
    CKTlmnAr a;
    a.ckInc(tl(1.0, 1, 1, 0));
    CKTlmnAr next;
    next.ckInc(tl(0.0, 1, 1, 9));
    next.ckInc(tl(0.5, 2, -1, 9));
    // The last record of a at 1.0 and the first of next at 0.0 have the same key and direction, so
    // they are one crossing at the joint. One of the two is skipped, giving 1 + 2 - 1 = 2, and the
    // first argument becomes the segment number of what is appended.
    EXPECT_EQ(a.ckIncEx(1, next), 2);
    EXPECT_EQ(a.ckGetData()[1].seg, 1);
    EXPECT_EQ(next.ckGetData()[1].seg, 1); // renumbered in the source too
    EXPECT_EQ(next.ckGetData()[0].seg, 9); // the skipped record is not
    CKTlmnAr other;
    other.ckInc(tl(0.0, 1, -1, 0)); // another direction: kept
    EXPECT_EQ(a.ckIncEx(2, other), 3);
    CKTlmnAr empty;
    EXPECT_EQ(a.ckIncEx(3, empty), 3);
}

TEST(TlmnAr, GrowthAndCopies) {
    CKTlmnAr a;
    for (int i = 0; i < 1000; ++i) a.ckInc(tl(i / 1000.0, i));
    a.ckInsert(0, tl(-1, -1));
    // Index 1 is the former first record, pushed back by the insert, so the count returns from
    // 1001 to 1000.
    a.ckRemove(1);
    EXPECT_EQ(a.ckGetCn(), 1000);
    CKTlmnAr b = a; // a real copy: both free their own records
    // Changing b must leave the first record of a at -1, which would fail if the two shared
    // storage.
    b.ckSet(0, tl(2, 2));
    EXPECT_EQ(a.ckGetData()[0].t, -1);
    a = b;
    EXPECT_EQ(a.ckGetData()[0].t, 2);
    EXPECT_EQ(a.ckDec(), 999);
    a.ckSetCn(10);
    EXPECT_EQ(a.ckGetCn(), 10);
    // Allocating for 0 records succeeds and empties the array.
    EXPECT_EQ(a.ckAlloc(0), 1);
    EXPECT_EQ(a.ckGetCn(), 0);
}

TEST(ScanCrs, SortedInsertKeepsOlderRecordsFirst) {
    CKVt2DMNAr a;
    const tagDVT2DMN first[] = {{1, 0, 0, 1}, {5, 0, 0, -1}};
    EXPECT_EQ(a.ckSortInc(2, first), 2);
    const tagDVT2DMN more[] = {{1, 0, 7, 1}, {3, 0, 7, -1}, {9, 0, 7, 1}};
    // The result counts the records passed in, 3, not the 5 now held. The batches differ in m, so
    // the ms table shows that the older record at x = 1 stays ahead of the newer one.
    EXPECT_EQ(a.ckSortInc(3, more), 3);
    const double xs[] = {1, 1, 3, 5, 9};
    const int ms[] = {0, 7, 7, 0, 7};
    ASSERT_EQ(a.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i].x, xs[i]);
        EXPECT_EQ(a[i].m, ms[i]);
    }
    const tagDVT2DMN after[] = {{9, 0, 1, 1}, {10, 0, 1, 1}};
    a.ckSortInc(2, after); // not below the last: appended as they are
    EXPECT_EQ(a[5].m, 1);
    tagDVT2DMN loop[] = {{2, 0, 0, 1}, {4, 0, 0, 0}};
    a.ckSortIncForLoopAutoSt(3, 2, loop);
    // Seven records were held and only one of the two in loop is a crossing, so the size becomes
    // 8. The first argument, 3, is written as m into the stored record and into the caller's
    // record as well.
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(a[2].x, 2);
    EXPECT_EQ(a[2].m, 3);
    EXPECT_EQ(loop[0].m, 3);
    EXPECT_EQ(loop[1].m, 0); // not a crossing: skipped
}

TEST(ScanCrs, FilterCancelsAndMergesCloseCrossings) {
    struct Case {
        const char* what;
        std::vector<tagDVT2DMN> in;
        std::vector<double> xs;
    } cases[] = {
        {"opposite pair cancels", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1 + 1e-7, 0, 0, -1}, {2, 0, 0, -1}}, {0, 2}},
        {"same direction: the later stays", {{0, 0, 0, 1}, {2, 0, 0, -1}, {2 + 1e-7, 0, 0, -1}}, {0, 2 + 1e-7}},
        {"fewer than two remain", {{1, 0, 0, 1}, {1, 0, 0, -1}, {3, 0, 0, 1}}, {}},
        {"one record", {{1, 0, 0, 1}}, {}},
    };
    for (Case& c : cases) {
        CKVt2DMNAr a;
        a.ckSetData(int(c.in.size()), c.in.data());
        EXPECT_EQ(a._ckFilt(), int(c.xs.size())) << c.what;
        for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i].x, c.xs[size_t(i)]) << c.what;
    }
    CKVt2DMNKAr k;
    const tagDVT2DMNK kr[] = {{0, 0, 0, 1, 5}, {0, 0, 0, -1, 6}, {4, 0, 0, 1, 7}, {6, 0, 0, -1, 8}};
    k.ckSetData(4, kr);
    // The variant with an extra k field filters alike. The two records at x = 0 cancel, and the
    // survivors keep their own k, so the first is 7.
    EXPECT_EQ(k._ckFilt(), 2);
    EXPECT_EQ(k[0].k, 7);
}
