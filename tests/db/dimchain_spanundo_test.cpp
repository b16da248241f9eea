// Undo and redo of a span change move the dimension line with the span, for a dimension
// outside any chain, at several paper scales.

#include "tests/db/dimchain_support.h"

namespace dimchain_spanundo {

using namespace dimchaintest;

TEST(DimChainSpanUndo, LineFollowsTheSpanBackAndForth) {
    _CKMVar::_ckInitConsts();
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db;
        db.ckGetCZlEnv()->ckSetPScaleEx(s);
        CZlEntGrp* g = db.thisEntGrpRoot();
        g->ckInc(makeChainDiml(g, 0, 30 * s, 10 * s, 0, 0, 1, 5), 1, 0, nullptr);
        g->ckInc(makeChainDiml(g, 0, 50 * s, 10 * s, 0, 0, 1, 9), 1, 0, nullptr);
        auto lineY = [&](int i) { return static_cast<CZlDiml*>(g->ckGetEntAt(i))->m_diml.pts[4].y; };
        const double before[2] = {lineY(0), lineY(1)};
        ASSERT_NEAR(before[0], 15 * s, 1e-9 * s);
        const int list[2] = {0, 1};
        const double spans[2] = {12, 20};
        ASSERT_EQ(g->_ckCmdChxDimSpanEx(2, list, spans, 1, 0), 1);
        EXPECT_NEAR(lineY(0), 22 * s, 1e-9 * s);
        EXPECT_NEAR(lineY(1), 30 * s, 1e-9 * s);
        USHORT t = 0;
        ASSERT_EQ(db.ckOnEditUndo(t), 1);
        EXPECT_NEAR(lineY(0), before[0], 1e-9 * s);
        EXPECT_NEAR(lineY(1), before[1], 1e-9 * s);
        ASSERT_EQ(db.ckOnEditRedo(t), 1);
        EXPECT_NEAR(lineY(0), 22 * s, 1e-9 * s);
        EXPECT_NEAR(lineY(1), 30 * s, 1e-9 * s);
    }
}

} // namespace dimchain_spanundo
