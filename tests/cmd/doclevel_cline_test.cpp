// Deleting every construction line including those inside blocks (1087) through the main
// window: nested blocks, blocks left empty, the block construction-line switch, hidden drawing
// groups and one undo step.

#include "doclevel_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/special/block.h"

namespace doclevel {

namespace {

class BlockCLineTest : public LevelTest {
protected:
    CZlLine* cline(double x, int layer = 1) {
        CZlLine attr;
        attr.ckLoadDefAttr(base(), 1);
        auto* e = new CZlLine(attr, {x, 0}, {x, 10});
        e->m_wLayer = WORD(layer);
        return e;
    }
    static CZlLine* plain(double y) {
        auto* e = new CZlLine(_CZlEntAttr(), {0, y}, {5, y});
        e->m_wLayer = 1;
        return e;
    }
    static CZlBlock* block(CZlEntGrp* owner, std::initializer_list<CZlEnt*> members) {
        auto* blk = new CZlBlock(owner);
        for (CZlEnt* m : members) blk->thisGrp()->ckInc(m, 1, 0, nullptr);
        blk->m_wLayer = 1;
        owner->ckInc(blk, 1, 0, nullptr);
        return blk;
    }
    // Counts (entities, construction lines) of a group.
    static std::pair<int, int> counts(CZlEntGrp* g) { return {g->ckGetEntCn(), g->ckGetCLineCn()}; }
    void build() {
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(plain(-1), 1, 0, nullptr);
        group()->ckInc(cline(-5), 1, 0, nullptr);
        // Only construction lines: the block goes with them.
        block(group(), {cline(1), cline(2)});
        // A line and a construction line, with a nested block of the same.
        CZlBlock* outer = block(group(), {plain(3), cline(4)});
        block(outer->thisGrp(), {plain(5), cline(6)});
        base()->ckOnCmdEnd(1, nullptr);
        doc->OnToolDefault(doc);
    }
};

} // namespace

TEST_F(BlockCLineTest, DeletesConstructionLinesInNestedBlocksAsOneStep) {
    build();
    ASSERT_EQ(counts(group()), std::make_pair(4, 1));
    ASSERT_TRUE(frameUpdate(ID_CLINE_ALLDELB).m_bEnabled);
    fire(ID_CLINE_ALLDELB);
    // The free line and the mixed block stay; the block of construction lines is gone.
    ASSERT_EQ(counts(group()), std::make_pair(2, 0));
    EXPECT_FALSE(group()->ckGetEntAt(0)->ckIsCLine());
    auto* outer = dynamic_cast<CZlBlock*>(group()->ckGetEntAt(1));
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(counts(outer->thisGrp()), std::make_pair(2, 0));
    auto* inner = dynamic_cast<CZlBlock*>(outer->thisGrp()->ckGetEntAt(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(counts(inner->thisGrp()), std::make_pair(1, 0));
    EXPECT_FALSE(base()->IsBlkEditing()) << "the edited group is the root again";
    EXPECT_EQ(base()->thisEntGrp(), group());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->ckGetCurrCmdID(), ID_SELECT);
    EXPECT_FALSE(frameUpdate(ID_CLINE_ALLDELB).m_bEnabled) << "nothing left to delete";
    // One undo step brings every one back, in its own group.
    USHORT type = 0;
    ASSERT_EQ(base()->ckOnEditUndo(type), 1);
    ASSERT_EQ(counts(group()), std::make_pair(4, 1));
    auto* emptied = dynamic_cast<CZlBlock*>(group()->ckGetEntAt(2));
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(counts(emptied->thisGrp()), std::make_pair(2, 2));
    outer = dynamic_cast<CZlBlock*>(group()->ckGetEntAt(3));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(counts(outer->thisGrp()), std::make_pair(3, 1));
    inner = dynamic_cast<CZlBlock*>(outer->thisGrp()->ckGetEntAt(2));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(counts(inner->thisGrp()), std::make_pair(2, 1));
    EXPECT_EQ(base()->thisEntGrp(), group());
    // And redo deletes them again.
    ASSERT_EQ(base()->ckOnEditRedo(type), 1);
    EXPECT_EQ(counts(group()), std::make_pair(2, 0));
    EXPECT_EQ(counts(outer->thisGrp()), std::make_pair(2, 0));
    EXPECT_EQ(base()->thisEntGrp(), group());
}

TEST_F(BlockCLineTest, HiddenBlockConstructionLinesAndHiddenGroupsStay) {
    base()->ckOnCmdBegin(1, 0, nullptr);
    CZlBlock* blk = block(group(), {plain(0), cline(1)});
    base()->ckOnCmdEnd(1, nullptr);
    doc->OnToolDefault(doc);
    // With the construction lines of blocks hidden, the block is left out and nothing is left.
    base()->ckGetCZlEnv()->kSetEnvBlkClineDisp(0);
    EXPECT_FALSE(frameUpdate(ID_CLINE_ALLDELB).m_bEnabled);
    EXPECT_EQ(base()->coCmdDelAllCLineB(0), 0);
    EXPECT_EQ(blk->thisGrp()->ckGetCLineCn(), 1);
    base()->ckGetCZlEnv()->kSetEnvBlkClineDisp(1);
    // A construction line of a hidden drawing group is not deleted either.
    blk->thisGrp()->ckGetEntAt(1)->m_wGroup = WORD(1u << 3);
    base()->ckGetCZlPicInfo()->ckSetTvGroupDispState(3, 0);
    EXPECT_FALSE(frameUpdate(ID_CLINE_ALLDELB).m_bEnabled);
    EXPECT_EQ(base()->coCmdDelAllCLineB(0), 0);
    EXPECT_EQ(blk->thisGrp()->ckGetCLineCn(), 1);
    base()->ckGetCZlPicInfo()->ckSetTvGroupDispState(3, 1);
    EXPECT_TRUE(frameUpdate(ID_CLINE_ALLDELB).m_bEnabled);
    // During a block edit the command does nothing.
    group()->ckSelOnEnt(0);
    ASSERT_EQ(base()->coOnBlockEdit(), 1);
    EXPECT_FALSE(frameUpdate(ID_CLINE_ALLDELB).m_bEnabled);
    EXPECT_EQ(base()->coCmdDelAllCLineB(0), 0);
    EXPECT_EQ(group()->ckGetCLineCn(), 1);
    base()->coOnBlockEditEnd();
    EXPECT_EQ(base()->coCmdDelAllCLineB(0), 1);
    EXPECT_EQ(blk->thisGrp()->ckGetCLineCn(), 0);
}

} // namespace doclevel
