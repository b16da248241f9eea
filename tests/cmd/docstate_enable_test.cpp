// The document's enabling rules of the operation range and of single commands, and the check
// mark of the current command.

#include "docstate_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/line.h"

namespace docstate {

// Lock x block edit x selection over commands of the table, with the selection command
// current. Every command's row starts something, so only the rule decides.
TEST_F(DocStateTest, EnablingTableOverLockBlockEditAndSelection) {
    giveMakers({ID_FILE_PRINT_SHEETSET, ID_MPARAM_EXEC, ID_COPY, ID_LINE, ID_CAL_LENTH, ID_SET_ORGPOINT});
    addLine({0, 0}, {10, 0});
    base()->m_env.m_dwSnapSw = 0;
    struct Case {
        UINT id;
        bool lock, block, sel;
        bool enabled;
    } const cases[] = {
        {ID_FILE_PRINT_SHEETSET, false, false, false, true}, {ID_FILE_PRINT_SHEETSET, false, true, false, false},
        {ID_FILE_PRINT_SHEETSET, true, false, false, false}, {ID_MPARAM_EXEC, false, false, false, false},
        {ID_COPY, false, false, false, false},               {ID_COPY, false, false, true, true},
        {ID_COPY, false, true, true, true},                  {ID_COPY, true, false, true, false},
        {ID_TOOL_DEFAULT, true, true, false, true},
        {ID_LINE, true, false, false, false},                {ID_LINE, false, true, false, true},
        {ID_CAL_LENTH, false, false, false, true},           {ID_CAL_LENTH, true, false, false, false},
        {ID_SET_ORGPOINT, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " lock " << c.lock << " block " << c.block << " sel " << c.sel);
        doc->OnToolDefault(doc);
        if (c.sel) selectAll();
        setBlockEdit(c.block);
        doc->m_bCmdLock = c.lock ? 1 : 0;
        const Probe p = update(c.id);
        doc->m_bCmdLock = 0;
        setBlockEdit(false);
        EXPECT_TRUE(p.m_bEnableChanged);
        EXPECT_EQ(p.m_bEnabled != 0, c.enabled);
    }
}

// A parameter entity is not needed for the rule of 1335 to fail in block edit, and the
// markup command follows only the markup count, lock or not.
TEST_F(DocStateTest, MarkupCommandFollowsTheCountWithoutLockTest) {
    giveMakers({ID_DEL_MARKUP});
    for (bool lock : {false, true}) {
        doc->m_bCmdLock = lock ? 1 : 0;
        EXPECT_FALSE(update(ID_DEL_MARKUP).m_bEnabled) << lock;
    }
    _CZlEntAttr attr;
    attr.SetMarkupBit();
    base()->ckOnCmdBegin(1, 0, nullptr);
    group()->ckInc(new CZlLine(attr, {0, 0}, {5, 5}), 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    for (bool lock : {false, true}) {
        doc->m_bCmdLock = lock ? 1 : 0;
        const Probe p = update(ID_DEL_MARKUP);
        EXPECT_TRUE(p.m_bEnabled) << lock;
        EXPECT_EQ(p.checked, 0);
    }
    doc->m_bCmdLock = 0;
}

// The mark goes to the current command only (1091, not 1092), never to 1444, and not at all
// while the operation carries the no-mark flag.
TEST_F(DocStateTest, CheckMarkFollowsTheCurrentCommand) {
    giveMakers({ID_LINE_CONTINUE, ID_LINE});
    auto* op = start(new PlainOp, ID_LINE_CONTINUE);
    EXPECT_EQ(update(ID_LINE_CONTINUE).checked, 1);
    EXPECT_EQ(update(ID_LINE).checked, 0);
    op->setState(OPST_NOCHECKMARK);
    EXPECT_EQ(update(ID_LINE_CONTINUE).checked, 0);
    start(new PlainOp, ID_LINE);
    EXPECT_EQ(update(ID_LINE_CONTINUE).checked, 0);
    EXPECT_EQ(update(ID_LINE).checked, 1);
    start(new PlainOp, ID_AUTO_PATTERN);
    EXPECT_EQ(update(ID_AUTO_PATTERN).checked, 0);
}

// A command whose row starts nothing stays disabled whatever its rule.
TEST_F(DocStateTest, CommandThatStartsNothingStaysDisabled) {
    const CKCmdRow* row = ckFindCmdRow(ID_COPY);
    ASSERT_TRUE(row && row->className);
    m_makers[row->className] = ckRegisterOpMaker(row->className, {});
    addLine({0, 0}, {1, 1});
    doc->OnToolDefault(doc);
    selectAll();
    EXPECT_FALSE(update(ID_COPY).m_bEnabled);
}

// Single commands: select all, clear, delete, block edit back, quick replace and PDF output.
TEST_F(DocStateTest, SingleCommandRules) {
    doc->OnToolDefault(doc);
    EXPECT_FALSE(update(ID_SELECT_ALL).m_bEnabled);
    EXPECT_FALSE(update(ID_SELECT_CLEAR).m_bEnabled);
    EXPECT_FALSE(update(ID_EDIT_DELET).m_bEnabled);
    addLine({0, 0}, {10, 0});
    addLine({0, 5}, {10, 5});
    EXPECT_TRUE(update(ID_SELECT_ALL).m_bEnabled);
    selectAll();
    EXPECT_FALSE(update(ID_SELECT_ALL).m_bEnabled);
    EXPECT_TRUE(update(ID_SELECT_CLEAR).m_bEnabled);
    EXPECT_TRUE(update(ID_EDIT_DELET).m_bEnabled);
    doc->m_bCmdLock = 1;
    EXPECT_FALSE(update(ID_SELECT_CLEAR).m_bEnabled);
    EXPECT_FALSE(update(ID_EDIT_DELET).m_bEnabled);
    doc->m_bCmdLock = 0;

    Probe q(ID_EDIT_QREPLACE);
    doc->OnUpdateQReplace(&q);
    EXPECT_TRUE(q.m_bEnabled);
    start(new PlainOp, ID_LINE);
    doc->OnUpdateQReplace(&q);
    EXPECT_FALSE(q.m_bEnabled);

    Probe pdf(ID_PDF_OUTPUT);
    doc->OnUpdatePdfOutput(&pdf);
    EXPECT_EQ(pdf.m_bEnabled != 0, base()->ckIsPrintAble() != 0);
    setBlockEdit(true);
    doc->OnUpdatePdfOutput(&pdf);
    EXPECT_FALSE(pdf.m_bEnabled);
    setBlockEdit(false);
}

// The navigation cache command needs the limit switch and a touched entity.
TEST_F(DocStateTest, NavigationCacheClear) {
    _CKMVar::sm_bNaviLimit = 1;
    EXPECT_FALSE(update(ID_NABI_CACHE_CLEAR).m_bEnabled);
    group()->ckGetTouchEntAr().push_back(0);
    EXPECT_TRUE(update(ID_NABI_CACHE_CLEAR).m_bEnabled);
    _CKMVar::sm_bNaviLimit = 0;
    EXPECT_FALSE(update(ID_NABI_CACHE_CLEAR).m_bEnabled);
    _CKMVar::sm_bNaviLimit = 1;
    doc->OnCmdMsg(ID_NABI_CACHE_CLEAR, CN_COMMAND, nullptr);
    EXPECT_TRUE(group()->ckGetTouchEntAr().empty());
}

} // namespace docstate
