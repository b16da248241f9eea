// The block merge and join commands follow what the selection allows.

#include "docstate_support.h"

#include "cmd/app/cmd_ids.h"

namespace docstate {

TEST_F(DocStateTest, BlockMergeAndJoinFollowTheSelection) {
    giveMakers({ID_BLOCK_MERGE, ID_MERGE_ENT, ID_MERGE_ATTR});
    addLine({0, 0}, {10, 0});
    addLine({10, 0}, {20, 0});
    doc->OnToolDefault(doc);
    for (UINT id : {ID_BLOCK_MERGE, ID_MERGE_ENT, ID_MERGE_ATTR})
        EXPECT_FALSE(update(id).m_bEnabled) << id << " with nothing selected";
    selectAll();
    for (UINT id : {ID_BLOCK_MERGE, ID_MERGE_ENT, ID_MERGE_ATTR})
        EXPECT_TRUE(update(id).m_bEnabled) << id << " with two touching lines selected";
    doc->m_bCmdLock = 1;
    EXPECT_FALSE(update(ID_BLOCK_MERGE).m_bEnabled) << "locked";
    doc->m_bCmdLock = 0;
    // The join runs as one step: one line, which one undo makes two again.
    doc->OnCmdMsg(ID_MERGE_ATTR, CN_COMMAND, nullptr);
    EXPECT_EQ(group()->ckGetEntCn(), 1);
    EXPECT_FALSE(update(ID_MERGE_ENT).m_bEnabled) << "nothing left to join";
    USHORT type = 0;
    ASSERT_EQ(base()->ckOnEditUndo(type), 1);
    EXPECT_EQ(group()->ckGetEntCn(), 2);
}

} // namespace docstate
