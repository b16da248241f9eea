// Dimension attribute record, its extended record and the per-kind check map.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/text/dim_attr.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Pins down which attributes apply to each dimension kind, how flag bits and byte images of the
// attribute record behave, and which defaults the extended record takes. The map tests initialise
// a _CZlDimExMap for a kind and a count and compare the bytes it marks; this helper gathers the
// indices holding the expected mark and reports a failure for each other byte that is not NA, so a
// stray value cannot pass unnoticed. The record tests work directly on attribute objects and often
// reuse one across calls, so the order of their steps matters.
std::set<int> applicable(const _CZlDimExMap& m, BYTE mark) {
    std::set<int> out;
    for (int i = 0; i < _CZlDimExMap::SIZE; ++i) {
        if (m.m_by[i] == mark) out.insert(i);
        else EXPECT_EQ(m.m_by[i], _CZlDimExMap::NA) << "byte " << i;
    }
    return out;
}

TEST(DimExMap, ApplicableAttributesPerKind) {
    const std::set<int> sstd{0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 20, 21, 22, 23, 24, 25, 27, 30};
    std::set<int> sslt = sstd;
    sslt.insert(4);
    const std::set<int> run4{0, 1, 2, 3, 7, 9, 10, 11, 12, 13, 18, 20, 22, 23, 24, 25, 27, 30};
    const std::set<int> rad{0, 3, 7, 10, 11, 12, 13, 20, 22, 23, 24, 25, 27, 30};
    // Kinds that share a set share a row, and the sets hold indices into m_by. Kind 17 has no row,
    // because it writes only a few bytes and is checked in the next test.
    const struct {
        std::vector<int> kinds;
        std::set<int> want;
    } rows[] = {
        {{0, 1, 2}, sstd},
        {{3}, {0, 1, 2, 3, 7, 9, 10, 11, 12, 13, 14, 18, 20, 21, 23, 24, 25, 27, 30}},
        {{4, 5}, run4},
        {{6}, sslt},
        {{7}, {0, 1, 2, 3, 5, 6, 7, 9, 11, 12, 13, 18, 23, 24, 25, 26, 27, 30}},
        {{8, 9}, {0, 3, 7, 8, 10, 12, 13, 14, 16, 17, 20, 21, 22, 23, 24, 25, 27, 30}},
        {{10, 16, 19, 22, 23}, rad},
        {{11}, {0, 3, 7, 10, 11, 12, 13, 20, 23, 24, 25, 27, 30}},
        {{12, 20}, {0, 3, 7, 10, 11, 12, 13, 23, 24, 25, 27, 30}},
        {{13}, {0, 3, 7, 10, 11, 12, 13, 20, 21, 22, 23, 24, 25, 27, 30}},
        {{14, 21}, {0, 3, 7, 11, 12, 13, 20, 23, 24, 25, 27, 30}},
        {{15}, {0, 3, 7, 8, 10, 11, 12, 13, 14, 16, 17, 19, 20, 21, 22, 23, 24, 25, 27, 30}},
        {{18}, {0, 1, 2, 3, 7, 10, 11, 12, 13, 20, 22, 23, 24, 25, 27, 30}},
        {{24}, {3, 7, 11, 27, 31, 34}},
        {{25}, {7, 11, 12, 13, 23, 24, 25, 27, 30, 31, 32, 33, 34}},
        {{26}, {7, 12, 13, 27, 31, 33, 34}},
    };
    for (const auto& r : rows) {
        for (int kind : r.kinds) {
            for (int count : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " count " << count);
                _CZlDimExMap m;
                m.ckInit_CZlDim(kind, count);
                // The mark depends on the count: an applicable byte is 0 for one dimension and
                // 0x80 for two, while the set of indices must be the same for both.
                EXPECT_EQ(applicable(m, count == 1 ? 0 : 0x80), r.want);
            }
        }
    }
}

TEST(DimExMap, CountZeroAndKindsWithoutInitialiser) {
    _CZlDimExMap m;
    // Byte 13 applies to kind 3, yet a count of 0 leaves it at 0x40. The second call on the same
    // map must then turn it into 0.
    m.ckInit_CZlDim(3, 0);
    EXPECT_EQ(m.m_by[13], 0x40);
    m.ckInit_CZlDim(3, 1);
    EXPECT_EQ(m.m_by[13], 0);

    // A new map holds 0x40 everywhere; kinds 17 and 40 write only bytes 9, 11, 18, 27 and 30.
    for (int kind : {17, 40}) {
        _CZlDimExMap k;
        for (int i = 0; i < _CZlDimExMap::SIZE; ++i) EXPECT_EQ(k.m_by[i], 0x40);
        // Filling with 0x11 separates bytes that are written from those left alone: 9 and 18 are
        // set to 0x40, which could not be told from the initial value otherwise.
        for (int i = 0; i < _CZlDimExMap::SIZE; ++i) k.m_by[i] = 0x11;
        k.ckInit_CZlDim(kind, 2);
        for (int i = 0; i < _CZlDimExMap::SIZE; ++i) {
            if (i == 11 || i == 27 || i == 30) EXPECT_EQ(k.m_by[i], 0x80) << i;
            else if (i == 9 || i == 18) EXPECT_EQ(k.m_by[i], 0x40) << i;
            else EXPECT_EQ(k.m_by[i], 0x11) << i;
        }
    }
}

TEST(DimAttr, BitAccessorsAndKindTests) {
    CZlDimAttr a;
    a.ckSetDimA_SideDir(1);
    a.ckSetDimA_atype(1);
    EXPECT_EQ(a.kmDimA_dir(), 1);
    EXPECT_EQ(a.kmDimA_atype(), 1);
    a.ckSetDimA_SideDir(2);
    a.ckSetDimA_atype(2);
    // The value 2 has its lowest bit clear, so both setters clear their flag; a whole byte of 0
    // also shows that nothing spilled into a neighbouring bit.
    EXPECT_EQ(a.m_byFlags, 0);
    a.ckSetDimA_UnitDisp(5);
    // This getter returns the bit in place, 0x80 rather than 1, so its result must be tested for
    // nonzero. The zomit getter below yields 1.
    EXPECT_EQ(a.kmDimA_IsUnitDisp(), 0x80);
    a.ckSetDimAEx_MLAnnotate(1);
    EXPECT_EQ(a.kmDimAEx_IsMLAnnotate(), 2);
    a.ckSetDimA_zomit(7);
    EXPECT_EQ(a.kmDimA_zomit(), 1);

    const struct {
        int kind;
        unsigned ins;
    } ins[] = {{2, 3}, {5, 2}, {18, 1}, {6, 0}, {0, 1}, {7, 1}, {8, 0}};
    for (const auto& r : ins) {
        a.m_byKind = BYTE(r.kind);
        EXPECT_EQ(a.ckGetEnableInsDimStatus(), r.ins) << r.kind;
    }
    a.m_byKind = 12;
    EXPECT_TRUE(a.ckIsDimRadAll());
    EXPECT_FALSE(a.ckIsDimRDNotThunder());
    a.m_byKind = 26;
    EXPECT_FALSE(a.ckIsDimScaleableKind());
    EXPECT_TRUE(a.ckIsDimCoord());
}

TEST(DimAttr, ImagesRoundTrip) {
    CZlDimAttr a;
    a.m_byFlags = 0xA5;
    a.m_byKind = 21;
    a.m_byDecimals = 3;
    a.m_byTierNo = 2;
    a.m_byLeaderMode = 5;
    a.m_byTermStart = 1;
    a.m_byTermEnd = 4;
    a.m_byLeaderTerm = 3;
    a.m_byChain = 2;
    a.m_byGroupMark = 1;
    a.m_dwEx = 0x03;
    BYTE img[CZlDimAttr::kBytes];
    a.ckToBytes(img);
    EXPECT_EQ(img[1], 21);
    EXPECT_EQ(img[12], 0x03);
    CZlDimAttr b;
    b.ckFromBytes(img, CZlDimAttr::kBytes);
    // Compares the whole objects, so fields not set above must survive the trip too.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // The old 10-byte image keeps the first ten bytes; the rest reads as 0.
    CZlDimAttr c;
    c.ckFromBytes(img, CZlDimAttr::kBytesOld);
    EXPECT_EQ(c.m_byGroupMark, 1);
    // The extension word starts at byte 12, as img[12] shows, and so lies beyond the old image.
    EXPECT_EQ(c.m_dwEx, 0u);
}

TEST(DimExAttr, DefOnOpeIncAndLoadDef) {
    CZlDimExAttr x;
    x.m_byKind = 3;
    x.m_byTermStart = 1;
    x.ckDefOnOpeInc(1, 1);
    EXPECT_EQ(x.m_byKind, 4);
    EXPECT_EQ(x.m_byTermStart, 0);
    EXPECT_EQ(x.m_byChain, 1);
    EXPECT_EQ(x.m_byTermInside, 1);
    // Clearing the second argument brings kind 4 back to 3 but is no plain undo: the start
    // terminal was 1 at first and is now 3.
    x.ckDefOnOpeInc(1, 0);
    EXPECT_EQ(x.m_byKind, 3);
    EXPECT_EQ(x.m_byTermStart, 3);

    CZlDimExAttr t;
    t.m_byKind = 2;
    t.ckDefOnOpeInc(2, 0);
    EXPECT_EQ(t.m_byTierNo, 2);
    EXPECT_EQ(t.m_byChain, 3);

    CZlBase db;
    CZlDimExAttr d;
    // 7 and 9 differ from the start default of 1, so the first load shows that they are kept and
    // the load for kind 0 that the start value is replaced.
    d.m_byExtLineStart = 7;
    d.m_byExtLineEnd = 9;
    d.ckLoadDef(24, &db);
    EXPECT_EQ(d.m_byExtLineStart, 7); // kept for coordinate kinds
    EXPECT_EQ(d.m_byExtLineEnd, 9);
    EXPECT_STREQ(d.m_szScale, "1/1");
    EXPECT_EQ(d.m_byTierNo, 1);
    d.ckLoadDef(0, &db);
    EXPECT_EQ(d.m_byExtLineStart, 1);
    EXPECT_EQ(d.m_byChain, 0);
    EXPECT_EQ(d.m_dSpacing, db.thisDef()->m_dim.m_dVal[0]);
    d.ckLoadDef(1, &db);
    EXPECT_EQ(d.m_byChain, 2);
}

} // namespace
