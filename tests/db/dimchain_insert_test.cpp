// Inserting a dimension into a layered chain, and deleting one dimension out of a chain by
// its three methods.

#include "tests/db/dimchain_support.h"

namespace dimchain_insert {

using namespace dimchaintest;

// Dimension i: kind, join byte, layer, measured from x0 to x1, span.
struct Row {
    int kind, join, layer;
    double x0, x1, span;
};

class DimLayers : public ChainTest {
protected:
    // A set of layered (kind 2) dimensions from the origin: 0-40, 0-70, 0-100 on layers 1,
    // 2, 3 with spans 10, 20, 30 (n of them).
    void layered(int n, double s = 1.0) {
        const double ends[] = {40, 70, 100};
        for (int i = 0; i < n; ++i) add(0, ends[i] * s, 10 * s, 2, i == 0 ? 2 : 3, i + 1, 10.0 * (i + 1) * s);
    }
    void expectRows(std::initializer_list<Row> rows, double s = 1.0) {
        ASSERT_EQ(root()->ckGetEntCn(), int(rows.size())) << chainShot(*root());
        int i = 0;
        for (const Row& r : rows) {
            SCOPED_TRACE(i);
            CZlDim* d = dimAt(i++);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->m_dimAttr.m_byKind, r.kind);
            EXPECT_EQ(d->m_dimAttr.m_byChain, r.join);
            EXPECT_EQ(d->m_dimAttr.m_byTierNo, r.layer);
            int n = 0;
            const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
            EXPECT_NEAR(p[0].x, r.x0 * s, 1e-9 * s);
            EXPECT_NEAR(p[1].x, r.x1 * s, 1e-9 * s);
            EXPECT_NEAR(d->ckGetDimSpan(), r.span * s, 1e-9 * s);
        }
    }
};

// Inside the span of the first layer's dimension: the new dimension becomes the chain start,
// the former start begins the next layer and every later layer moves up one.
TEST_F(DimLayers, InsideTheFirstLayer) {
    base.ckSetWorkDB(1);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        root()->ckDec(root()->ckGetEntCn(), nullptr);
        layered(2, s);
        CKDReg2D reg;
        reg.kPreReg();
        ASSERT_EQ(root()->ckCmdInsLayDim({25 * s, -3 * s}, 0, 10 * s, &reg, 0), 1);
        expectRows({{2, 2, 1, 0, 25, 10}, {2, 3, 2, 0, 40, 20}, {2, 3, 3, 0, 70, 30}}, s);
        EXPECT_TRUE(reg.kIsValid());
    }
}

// Inside a higher layer's dimension: the new one takes that layer, the rest move up.
TEST_F(DimLayers, InsideAHigherLayer) {
    base.ckSetWorkDB(1);
    layered(2);
    ASSERT_EQ(root()->ckCmdInsDim({50, 0}, 1, 10, nullptr, 0, 1), 1);
    expectRows({{2, 2, 1, 0, 40, 10}, {2, 3, 2, 0, 50, 20}, {2, 3, 3, 0, 70, 30}});
}

// Beyond the end of the last layer (status 2) the new one goes on top, selected instead of
// the picked one; beyond the end of a lower layer (status 3) it goes in between.
TEST_F(DimLayers, BeyondTheEnd) {
    base.ckSetWorkDB(1);
    layered(2);
    root()->ckIncSel(1);
    ASSERT_EQ(root()->ckCmdInsLayDim({130, 0}, 1, 10, nullptr, 0), 1);
    expectRows({{2, 2, 1, 0, 40, 10}, {2, 3, 2, 0, 70, 20}, {2, 3, 3, 0, 130, 30}});
    EXPECT_FALSE(root()->ckGetEntAt(1)->ckIsSelected());
    EXPECT_TRUE(root()->ckGetEntAt(2)->ckIsSelected());
    EXPECT_EQ(root()->ckGetSelCn(), 1);

    root()->ckDec(root()->ckGetEntCn(), nullptr);
    layered(2);
    ASSERT_EQ(root()->ckCmdInsLayDim({55, 0}, 0, 10, nullptr, 0), 1);
    expectRows({{2, 2, 1, 0, 40, 10}, {2, 3, 2, 0, 55, 20}, {2, 3, 3, 0, 70, 30}});
}

// Points at the start or the end of the span insert nothing; so does a point beyond a
// dimension inside a serial run.
TEST_F(DimLayers, Refusals) {
    base.ckSetWorkDB(1);
    layered(2);
    const std::string before = chainShot(*root());
    EXPECT_EQ(root()->ckCmdInsLayDim({0, 0}, 0, 10, nullptr, 0), 0);
    EXPECT_EQ(root()->ckCmdInsLayDim({70, 5}, 1, 10, nullptr, 0), 0);
    EXPECT_EQ(root()->ckCmdInsLayDim({-20, 5}, 1, 10, nullptr, 0), 0);
    EXPECT_EQ(chainShot(*root()), before);
    root()->ckDec(root()->ckGetEntCn(), nullptr);
    add(0, 40, 10, 2, 2, 1, 10);
    add(40, 60, 10, 2, 1, 1, 10);
    add(0, 100, 10, 2, 3, 2, 20);
    const std::string serial = chainShot(*root());
    EXPECT_EQ(root()->ckCmdInsLayDim({80, 0}, 1, 10, nullptr, 0), 0);
    EXPECT_EQ(chainShot(*root()), serial);
}

// Deleting out of a chain: the last of a layer is deleted, one before it merges into the
// next, and the methods never mix within one series.
TEST_F(DimLayers, DeleteLastOrMerge) {
    base.ckSetWorkDB(1);
    add(0, 40, 10, 1, 2);
    add(40, 60, 10, 1, 1);
    add(60, 100, 10, 1, 1);
    CKDReg2D reg;
    reg.kPreReg();
    int mode = -1;
    ASSERT_EQ(root()->ckCmdDelDim(2, 10, &reg, 0, mode), 1);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(root()->ckCmdDelDim(0, 10, &reg, 0, mode), 0);
    expectRows({{1, 2, 1, 0, 40, 0}, {1, 1, 1, 40, 60, 0}});
    mode = -1;
    ASSERT_EQ(root()->ckCmdDelDim(0, 10, &reg, 0, mode), 1);
    EXPECT_EQ(mode, 1);
    expectRows({{1, 2, 1, 0, 60, 0}});
    EXPECT_NEAR(valueAt(0), 60, 1e-9);
    EXPECT_TRUE(reg.kIsValid());
}

// A dimension alone in its layer goes and the layers above come down by the step between
// the layers, taken from the layer below; a deleted head hands the start on.
TEST_F(DimLayers, DeleteALayer) {
    base.ckSetWorkDB(1);
    layered(3);
    CKDReg2D reg;
    int mode = -1;
    ASSERT_EQ(root()->ckCmdDelDim(1, 7, &reg, 0, mode), 1);
    EXPECT_EQ(mode, 2);
    expectRows({{2, 2, 1, 0, 40, 10}, {2, 3, 2, 0, 100, 20}});
    root()->ckDec(root()->ckGetEntCn(), nullptr);
    layered(3);
    ASSERT_EQ(root()->ckCmdDelDim(0, 7, &reg, 0, mode), 1);
    expectRows({{2, 2, 1, 0, 70, 13}, {2, 3, 2, 0, 100, 23}});
}

// Lowering a dimension line past its base line puts it on the other side: the reference
// point goes over with it.
TEST_F(DimLayers, LoweringAcrossTheBaseLine) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        root()->ckDec(root()->ckGetEntCn(), nullptr);
        CZlDiml* d = add(0, 40 * s, 10 * s, 2, 2, 2, 5 * s);
        d->m_diml.pts[11] = {0, 15 * s};
        d->ckUpdateEnt(nullptr, root());
        base.ckUpdateEntBegin();
        d->ckUpdateEnt(nullptr, root());
        base.ckUpdateEntEnd();
        EXPECT_NEAR(d->m_diml.pts[4].y, 15 * s, 1e-9 * s);
        ASSERT_EQ(root()->ckDecDimLay(1, 10 * s, 0, 0, nullptr, nullptr), 1);
        EXPECT_EQ(d->m_dimAttr.m_byTierNo, 1);
        EXPECT_NEAR(d->m_diml.span, -5 * s, 1e-9 * s);
        EXPECT_LT(d->m_diml.pts[11].y, 10 * s);
        EXPECT_NEAR(d->m_diml.pts[4].y, 5 * s, 1e-9 * s);
    }
}

// Undo of an insertion and of a deletion out of a chain gives the chain back as it was.
TEST_F(DimLayers, UndoneExactly) {
    if (!dimRecordsWritten()) GTEST_SKIP() << "dimension entity records are not written yet";
    layered(3);
    const std::string before = chainShot(*root());
    ASSERT_EQ(root()->ckCmdInsLayDim({25, -3}, 0, 10, nullptr, 0), 1);
    const std::string inserted = chainShot(*root());
    int mode = -1;
    ASSERT_EQ(root()->ckCmdDelDim(2, 10, nullptr, 0, mode), 1);
    const std::string deleted = chainShot(*root());
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(chainShot(*root()), inserted);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(chainShot(*root()), before);
    ASSERT_EQ(redo(), 1);
    ASSERT_EQ(redo(), 1);
    EXPECT_EQ(chainShot(*root()), deleted);
}

} // namespace dimchain_insert

namespace dimchain_insert {

// The undoable delete of chain members repairs the join bytes (the next member heads the
// chain) and its undo gives the chain back as it was.
TEST_F(DimLayers, DeleteMembersUndoneExactly) {
    if (!dimRecordsWritten()) GTEST_SKIP() << "dimension entity records are not written yet";
    add(0, 40, 10, 1, 2);
    add(40, 60, 10, 1, 1);
    add(60, 100, 10, 1, 1);
    const std::string before = chainShot(*root());
    CKIntAr first;
    first.kInc(0);
    ASSERT_EQ(root()->ckCmdDel(&first, 0, nullptr, 0), 1);
    ASSERT_EQ(root()->ckGetEntCn(), 2);
    EXPECT_EQ(dimAt(0)->m_dimAttr.m_byChain, 2);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byChain, 1);
    const std::string after = chainShot(*root());
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(chainShot(*root()), before);
    ASSERT_EQ(redo(), 1);
    EXPECT_EQ(chainShot(*root()), after);
}

} // namespace dimchain_insert
