// The work drawing of a transform packet: transformed copies of the selection (or of a whole
// drawing), rebuilt on every update, leaving the source untouched.

#include "undo_transform_support.h"

#include "db/geom/trans_packet.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

using tvtest::shotOf;

class TransformPreview : public ::testing::Test {
protected:
    tvtest::ScopedTempHome home;
};

TEST_F(TransformPreview, NeverUpdatedPacketHasNoWorkDrawing) {
    CKTransPacket p;
    EXPECT_EQ(p.m_pWorkBase, nullptr);
    EXPECT_EQ(p.ckUpdateTransDb(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(p.m_pWorkBase, nullptr);
}

// The selection, in selection order, moved and turned; flags reduced to construction line,
// markup and pop-in; the source as it was.
TEST_F(TransformPreview, SelectionCopiedThroughTheTransform) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db;
        tvtest::fillTransformDrawing(db, s); // selected: 7, 1, 5, 3
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckGetEntAt(1)->m_wFlag |= _CZlEntAttr::CLINE | _CZlEntAttr::SELBACKUP;
        const tvtest::DrawingShot source = shotOf(g);
        CKTransPacket p;
        p.ckInitAs({0, 0}, {5 * s, 0}, 1.0, 0.0, 1.0, 0, 0); // a quarter turn about (0, 0), then (5s, 0)
        ASSERT_EQ(p.ckUpdateTransDb(&db, &db, nullptr, 0), 1);
        EXPECT_EQ(tvtest::diff(source, shotOf(g), 0.0), "");
        ASSERT_NE(p.m_pWorkBase, nullptr);
        EXPECT_TRUE(p.m_pWorkBase->ckIsWorkDB());
        EXPECT_EQ(p.m_pSrcBase, &db);
        EXPECT_EQ(p.m_pHomeBase, &db);
        CZlEntGrp& w = *p.m_pWorkBase->thisEntGrp();
        ASSERT_EQ(w.ckGetEntCn(), 4);
        const int order[] = {7, 1, 5, 3};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w.ckGetEntAt(i)->ckType(), g.ckGetEntAt(order[i])->ckType());
        EXPECT_EQ(w.ckGetEntAt(1)->m_wFlag, _CZlEntAttr::CLINE);
        EXPECT_EQ(w.ckGetSelCn(), 0);
        // The arc's centre (1.5s, 0.5s) lands on (-0.5s + 5s, 1.5s).
        auto* arc = dynamic_cast<tagZlARC*>(w.ckGetEntAt(1));
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->vc().x, 4.5 * s, 1e-12 * s);
        EXPECT_NEAR(arc->vc().y, 1.5 * s, 1e-12 * s);
    }
}

// Each update replaces the work drawing; a whole drawing given as other is copied entirely.
TEST_F(TransformPreview, UpdateReplacesTheWorkDrawing) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0);
    CZlBase other;
    tvtest::fillTransformDrawing(other, 2.0);
    CKTransPacket p;
    p.ckInitAsMove(1, 1);
    ASSERT_EQ(p.ckUpdateTransDb(&db, &db, nullptr, 0), 1);
    EXPECT_EQ(p.m_pWorkBase->thisEntGrp()->ckGetEntCn(), 4);
    ASSERT_EQ(p.ckUpdateTransDb(&db, &db, &other, 0), 1);
    EXPECT_EQ(p.m_pWorkBase->thisEntGrp()->ckGetEntCn(), other.thisEntGrpRoot()->ckGetEntCn());

    // Nothing selected: an empty work drawing and 0.
    CZlBase bare;
    bare.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    EXPECT_EQ(p.ckUpdateTransDb(&bare, &bare, nullptr, 0), 0);
    EXPECT_EQ(p.m_pWorkBase->thisEntGrp()->ckGetEntCn(), 0);
}

// With flag bit 1, popped-in members stay out behind a symbol drawn above its figure and
// come in behind any other symbol.
TEST_F(TransformPreview, PoppedInMembersFollowTheSymbolMode) {
    for (BYTE mode : {BYTE(3), BYTE(1), BYTE(5)}) {
        SCOPED_TRACE(int(mode));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* sym = new CZlSymb();
        sym->m_bySymb = mode;
        g.ckInc(sym, 1, 0, nullptr);
        auto* popped = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 0});
        popped->m_bySymb = 1;
        popped->m_wFlag = _CZlEntAttr::POPIN;
        g.ckInc(popped, 1, 0, nullptr);
        g.ckInc(new CZlLine(_CZlEntAttr(), {0, 1}, {1, 1}), 1, 0, nullptr);
        CKTransPacket p;
        ASSERT_EQ(p.ckUpdateTransDb(&db, &db, &db, 2), 1);
        EXPECT_EQ(p.m_pWorkBase->thisEntGrp()->ckGetEntCn(), mode == 3 ? 2 : 3);
        ASSERT_EQ(p.ckUpdateTransDb(&db, &db, &db, 0), 1);
        EXPECT_EQ(p.m_pWorkBase->thisEntGrp()->ckGetEntCn(), 3);
    }
}

} // namespace
