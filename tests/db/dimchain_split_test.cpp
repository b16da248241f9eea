// Splitting a dimension at a point: the status of the point on the measured span, the two
// dimensions a split makes, the refusals, and undo of the split.

#include "tests/db/dimchain_support.h"

namespace dimchain_split {

using namespace dimchaintest;

class DimSplit : public ChainTest {};

// Status of a point on the span 0..100 s: before or at the start and at the end 0, inside 1,
// beyond the end 2 for a chain end and 3 otherwise; the foot lies on the span's line.
TEST_F(DimSplit, StatusOfAPoint) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        std::unique_ptr<CZlDiml, CKObjZilDel> d(makeChainDiml(root(), 0, 100 * s, 10 * s, 1, 0, 1));
        const struct {
            double x, y;
            int end;
            int status;
        } cases[] = {
            {40, 3, 1, 1},   {40, -7, 0, 1}, {0, 0, 1, 0},  {-5, 0, 1, 0}, {100, 4, 1, 0},
            {150, 0, 1, 2},  {150, 0, 0, 3}, {99.9, 0, 0, 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.x);
            tagDVT2D f{-1, -1};
            EXPECT_EQ(d->_ckGetSplitStatus({c.x * s, c.y * s}, c.end, &f), c.status);
            if (c.status) {
                EXPECT_NEAR(f.x, c.x * s, 1e-9 * s);
                EXPECT_NEAR(f.y, 10 * s, 1e-9 * s);
            }
        }
    }
    // A span without length splits nowhere.
    std::unique_ptr<CZlDiml, CKObjZilDel> zero(makeChainDiml(root(), 5, 5, 10, 1, 0, 1));
    EXPECT_EQ(zero->_ckGetSplitStatus({5, 0}, 1, nullptr), 0);
    EXPECT_EQ(zero->_ckGetSplitStatus({7, 0}, 1, nullptr), 0);
}

// A single standard dimension 0-100 split at 40 gives 0-40, the chain start, and 40-100, both
// of kind 1; the copy starts plain (no break, no typed value, no text offsets).
TEST_F(DimSplit, SingleDimensionBecomesAChain) {
    base.ckSetWorkDB(1);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        root()->ckDec(root()->ckGetEntCn(), nullptr);
        CZlDiml* d = add(0, 100 * s, 10 * s);
        d->m_dimAttr.ckSetDimA_bflag(1);
        d->m_diml.breakValue = 3 * s;
        d->m_strAttr.m_font.m_dRefOffX = 2;
        CKDReg2D reg;
        reg.kPreReg();
        ASSERT_EQ(root()->ckCmdSplitDim(0, {40 * s, 5 * s}, &reg, 0), 1);
        ASSERT_EQ(root()->ckGetEntCn(), 2);
        CZlDim* a = dimAt(0);
        CZlDim* b = dimAt(1);
        EXPECT_EQ(a->m_dimAttr.m_byKind, 1);
        EXPECT_EQ(b->m_dimAttr.m_byKind, 1);
        EXPECT_EQ(a->m_dimAttr.m_byChain, 2);
        EXPECT_EQ(b->m_dimAttr.m_byChain, 1);
        EXPECT_NEAR(valueAt(0), 40 * s, 1e-9 * s);
        EXPECT_NEAR(valueAt(1), 60 * s, 1e-9 * s);
        EXPECT_EQ(a->m_dimAttr.kmDimA_bflag(), 0);
        EXPECT_EQ(static_cast<CZlDiml*>(a)->m_diml.breakValue, 0.0);
        EXPECT_EQ(a->m_strAttr.m_font.m_dRefOffX, 0.0);
        EXPECT_EQ(b->m_dimAttr.kmDimA_bflag(), 1);
        EXPECT_TRUE(reg.kIsValid());
    }
}

// Beyond the end of the last dimension of a chain a dimension from its end to the point is
// added; beyond the end of a middle one, on the span end or before the start nothing is.
TEST_F(DimSplit, BeyondTheEndOnlyAtTheChainEnd) {
    base.ckSetWorkDB(1);
    add(0, 40, 10, 1, 2);
    add(40, 100, 10, 1, 1);
    const std::string before = chainShot(*root());
    for (const tagDVT2D& pt : {tagDVT2D{120, 0}, tagDVT2D{40, 0}, tagDVT2D{0, 3}, tagDVT2D{-10, 3}})
        EXPECT_EQ(root()->ckCmdSplitDim(0, pt, nullptr, 0), 0) << pt.x;
    EXPECT_EQ(root()->ckCmdSplitDim(1, {100, 7}, nullptr, 0), 0);
    EXPECT_EQ(chainShot(*root()), before);
    ASSERT_EQ(root()->ckCmdSplitDim(1, {150, 7}, nullptr, 0), 1);
    ASSERT_EQ(root()->ckGetEntCn(), 3);
    EXPECT_NEAR(valueAt(1), 60, 1e-9);
    EXPECT_NEAR(valueAt(2), 50, 1e-9);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byChain, 1);
    EXPECT_EQ(dimAt(2)->m_dimAttr.m_byChain, 1);
    EXPECT_EQ(dimAt(2)->m_dimAttr.m_byKind, 1);
    // Other entities and half dimensions do not split.
    root()->ckInc(new CZlLine(), 1, 0, nullptr);
    EXPECT_EQ(root()->ckCmdSplitDim(3, {10, 0}, nullptr, 0), 0);
    EXPECT_EQ(root()->ckCmdSplitDim(7, {10, 0}, nullptr, 0), 0);
}

// The split of an ordinate dimension inserts the copy at its index; on its own extension line
// it is refused. The copy takes the drawing's default scale text when that scale is not 1.
TEST_F(DimSplit, OrdinateSplitAndScaleText) {
    base.ckSetWorkDB(1);
    root()->ckInc(makeChainDimo(root(), 30), 1, 0, nullptr);
    EXPECT_EQ(root()->ckCmdSplitDim(0, {30, 20}, nullptr, 0), 0);
    tagTvDefDIM& def = base.thisDef()->m_dim;
    def.m_dV5 = 2.0;
    std::snprintf(def.m_szValue, sizeof def.m_szValue, "1/2");
    ASSERT_EQ(root()->ckCmdSplitDim(0, {50, -5}, nullptr, 0), 1);
    ASSERT_EQ(root()->ckGetEntCn(), 2);
    EXPECT_STREQ(dimAt(0)->m_szScale, "1/2");
    EXPECT_STREQ(dimAt(1)->m_szScale, "1/1");
    // A linear split copies it too.
    add(0, 100);
    ASSERT_EQ(root()->ckCmdSplitDim(2, {40, 0}, nullptr, 0), 1);
    EXPECT_STREQ(dimAt(2)->m_szScale, "1/2");
}

// Undo of a split gives back the dimension as it was; redo splits again.
TEST_F(DimSplit, UndoneExactly) {
    if (!dimRecordsWritten()) GTEST_SKIP() << "dimension entity records are not written yet";
    add(0, 100);
    add(200, 300, 10, 1, 2);
    add(300, 350, 10, 1, 1);
    const std::string before = chainShot(*root());
    ASSERT_EQ(root()->ckCmdSplitDim(0, {40, 0}, nullptr, 0), 1);
    ASSERT_EQ(root()->ckCmdSplitDim(3, {400, 0}, nullptr, 0), 1);
    const std::string after = chainShot(*root());
    ASSERT_EQ(undo(), 1);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(chainShot(*root()), before);
    ASSERT_EQ(redo(), 1);
    ASSERT_EQ(redo(), 1);
    EXPECT_EQ(chainShot(*root()), after);
}

} // namespace dimchain_split
