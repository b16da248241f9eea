// Undo records of stack levels (68) and of the span of joined dimensions (102).

#include "tests/db/dimchain_support.h"

#include "db/edit/undo/cmd_tree.h"

#include <vector>

namespace dimchain_records {

using namespace dimchaintest;

class DimRecords : public ChainTest {};

// Lowering the layers of the dimensions along x only: undo raises them again, redo lowers
// them again; the dimension along y is left alone throughout.
TEST_F(DimRecords, StackLevelsWithDirection) {
    add(0, 40, 10, 2, 2, 2, 20);
    add(0, 70, 10, 2, 3, 3, 30);
    CZlDiml* up = add(0, 50, 10, 2, 3, 4, 40);
    const tagDVT2D o{0, 0};
    up->ckRotate(&o, 1.0, 0.0, root());
    const std::string before = chainShot(*root());
    const tagDVT2D x{1, 0};
    CKDReg2D reg;
    ASSERT_EQ(root()->ckCmdDecDimLay(1, 10, 0, 2, &reg, 0, &x), 1);
    EXPECT_EQ(dimAt(0)->m_dimAttr.m_byTierNo, 1);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byTierNo, 2);
    EXPECT_EQ(dimAt(2)->m_dimAttr.m_byTierNo, 4);
    EXPECT_NEAR(dimAt(1)->ckGetDimSpan(), 20, 1e-12);
    const std::string after = chainShot(*root());
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(chainShot(*root()), before);
    ASSERT_EQ(redo(), 1);
    EXPECT_EQ(chainShot(*root()), after);
}

// A change recorded with the direction (0, 0), or with none, replays as one without a
// direction: every dimension of the range moves.
TEST_F(DimRecords, StackLevelsZeroDirectionReplaysAsNone) {
    add(0, 40, 10, 2, 2, 2, 20);
    CZlDiml* up = add(0, 50, 10, 2, 3, 3, 30);
    const tagDVT2D o{0, 0};
    up->ckRotate(&o, 1.0, 0.0, root());
    const tagDVT2D zero{0, 0};
    ASSERT_EQ(root()->ckCmdDecDimLay(1, 10, 0, 1, nullptr, 0, &zero), 1);
    // The change itself matched no direction.
    EXPECT_EQ(dimAt(0)->m_dimAttr.m_byTierNo, 2);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byTierNo, 3);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(dimAt(0)->m_dimAttr.m_byTierNo, 3);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byTierNo, 4);
    ASSERT_EQ(redo(), 1);
    EXPECT_EQ(dimAt(0)->m_dimAttr.m_byTierNo, 2);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byTierNo, 3);
    // Without a direction the change and its replays agree.
    ASSERT_EQ(root()->ckCmdDecDimLay(1, 10, 0, 1, nullptr, 0, nullptr), 1);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byTierNo, 2);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(dimAt(0)->m_dimAttr.m_byTierNo, 2);
    EXPECT_EQ(dimAt(1)->m_dimAttr.m_byTierNo, 3);
    // An empty or reversed range records nothing.
    const int steps = base.ckGetCmdCn();
    EXPECT_EQ(root()->ckCmdDecDimLay(1, 10, 1, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(root()->ckCmdDecDimLay(1, 10, 0, 5, nullptr, 0, nullptr), 0);
    EXPECT_EQ(base.ckGetCmdCn(), steps);
}

// Undo of a span change of one dimension of a joined chain restores its span and recomputes
// the other dimensions of the chain; a dimension outside the chain is not touched.
TEST_F(DimRecords, SpanOfAJoinedChain) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db;
        CZlEntGrp* g = db.thisEntGrpRoot();
        for (const auto& r : std::vector<std::vector<double>>{{0, 40, 2}, {40, 60, 1}, {60, 100, 1}, {0, 50, 0}})
            g->ckInc(makeChainDiml(g, r[0] * s, r[1] * s, 10 * s, 1, int(r[2]), 1, 5 * s), 1, 0, nullptr);
        const double spans[1] = {25 * s};
        const int list[1] = {1};
        ASSERT_EQ(g->_ckCmdChxDimSpanEx(1, list, spans, 1, 0), 1);
        auto dim = [&](int i) { return dynamic_cast<CZlDim*>(g->ckGetEntAt(i)); };
        EXPECT_NEAR(dim(1)->ckGetDimSpan(), 25 * s, 1e-9 * s);
        // Dimension-line ends moved off: only a recomputation puts them back.
        auto lineEnd = [&](int i) -> tagDVT2D& { return static_cast<CZlDiml*>(dim(i))->m_diml.pts[4]; };
        std::vector<tagDVT2D> ends;
        for (int i : {0, 2, 3}) {
            ends.push_back(lineEnd(i));
            lineEnd(i) = {-7 * s, -7 * s};
        }
        USHORT t = 0;
        ASSERT_EQ(db.ckOnEditUndo(t), 1);
        EXPECT_NEAR(dim(1)->ckGetDimSpan(), 5 * s, 1e-9 * s);
        EXPECT_NEAR(lineEnd(0).y, ends[0].y, 1e-9 * s);
        EXPECT_NEAR(lineEnd(2).y, ends[1].y, 1e-9 * s);
        EXPECT_EQ(lineEnd(3).y, -7 * s);
        ASSERT_EQ(db.ckOnEditRedo(t), 1);
        EXPECT_NEAR(dim(1)->ckGetDimSpan(), 25 * s, 1e-9 * s);
    }
}

// The span change refuses lists that are empty or name anything but dimensions.
TEST_F(DimRecords, SpanRefusals) {
    add(0, 40);
    root()->ckInc(new CZlLine(), 1, 0, nullptr);
    const double spans[2] = {3, 4};
    const int bad[2] = {0, 1};
    EXPECT_EQ(root()->_ckCmdChxDimSpanEx(0, bad, spans, 1, 0), 0);
    EXPECT_EQ(root()->_ckCmdChxDimSpanEx(2, bad, spans, 1, 0), 0);
    EXPECT_EQ(root()->_ckCmdChxDimSpanEx(1, bad, nullptr, 1, 0), 0);
    EXPECT_EQ(base.ckGetCmdCn(), 0);
    EXPECT_NEAR(dimAt(0)->ckGetDimSpan(), 0, 0);
}

} // namespace dimchain_records
