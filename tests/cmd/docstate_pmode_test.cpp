// Point modes with their redraw rules, the dynamic-drag switch, the quick buttons and their
// state, clearing the selection and the private-character test.

#include "docstate_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "platform/dialogs.h"
#include "ui/settings/profile_customize.h"

#include <QSignalSpy>

namespace docstate {

namespace {

int redraws(const std::vector<LPARAM>& hints, LPARAM kind) {
    int n = 0;
    for (LPARAM h : hints)
        if (h == kind) ++n;
    return n;
}

} // namespace

// Each mode command sets its mode and checks only its own item; 1359's item checks mode 9.
TEST_F(DocStateTest, ModeCommandsSetAndCheckTheirMode) {
    struct Case {
        UINT id;
        int mode;
    } const cases[] = {{ID_PMODE_FREE, 0},      {ID_PMODE_AUTO, 1},     {ID_PMODE_EXIST, 2},
                       {ID_PMODE_GRID, 3},      {ID_PMODE_ENT_ON, 4},   {ID_PMODE_CR2OBJ, 5},
                       {ID_PMODE_ENT_CROSS, 6}, {ID_PMODE_EMT_MIDDLE, 7}, {ID_PMODE_CLINE, 8},
                       {ID_PMODE_CRCENTER, 10}, {ID_PMODE_LCROSS, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doc->m_bCmdLock = 1; // the mode commands ignore the lock
        ASSERT_TRUE(doc->OnCmdMsg(c.id, CN_COMMAND, nullptr));
        EXPECT_EQ(_CKMVar::sm_iPmode, c.mode);
        for (const Case& other : cases) {
            const Probe p = update(other.id);
            EXPECT_TRUE(p.m_bEnabled);
            EXPECT_EQ(p.checked, other.id == c.id ? 1 : 0) << other.id;
        }
        doc->m_bCmdLock = 0;
    }
    _CKMVar::sm_iPmode = 9;
    EXPECT_EQ(update(ID_PMODE_PTLAST).checked, 1);
}

// Leaving mode 5 empties the navigation and redraws; 2 to 1 redraws nothing; leaving the grid
// mode with the grid off redraws; the grid mode chosen twice redraws twice; with the grid on,
// coming from another mode, it redraws nothing.
TEST_F(DocStateTest, ModeSwitchRedrawRules) {
    CZlEnv* env = base()->ckGetCZlEnv();
    struct Case {
        int from;
        UINT cmd;
        bool gridOn;
        int redraws;
    } const cases[] = {
        {5, ID_PMODE_AUTO, false, 1},  {2, ID_PMODE_AUTO, false, 0},    {3, ID_PMODE_AUTO, false, 1},
        {3, ID_PMODE_AUTO, true, 0},   {3, ID_PMODE_GRID, true, 1},     {1, ID_PMODE_GRID, true, 0},
        {1, ID_PMODE_GRID, false, 1},  {3, ID_PMODE_CRCENTER, false, 1}, {3, ID_PMODE_LCROSS, true, 0},
        {5, ID_PMODE_CR2OBJ, false, 0}, {0, ID_PMODE_CR2OBJ, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.cmd << " grid " << c.gridOn);
        env->kSetGrid(c.gridOn);
        _CKMVar::sm_iPmode = c.from;
        hints().clear();
        doc->OnCmdMsg(c.cmd, CN_COMMAND, nullptr);
        EXPECT_EQ(redraws(hints(), ZLHINT_ALL), c.redraws);
    }
    // The grid mode chosen twice redraws twice (grid on).
    env->kSetGrid(1);
    _CKMVar::sm_iPmode = 1;
    hints().clear();
    doc->OnCmdMsg(ID_PMODE_GRID, CN_COMMAND, nullptr);
    doc->OnCmdMsg(ID_PMODE_GRID, CN_COMMAND, nullptr);
    doc->OnCmdMsg(ID_PMODE_GRID, CN_COMMAND, nullptr);
    EXPECT_EQ(redraws(hints(), ZLHINT_ALL), 2);
}

// The auto-recognition dialog cancelled: no switch changes.
TEST_F(DocStateTest, CancelledAutoOptionsChangeNothing) {
    const int free = _CKMVar::sm_bAutoOptFree;
    const unsigned opt = _CKMVar::sm_uAutoOpt;
    _CKMVar::sm_bAutoOptFree = !free;
    const plat::ModalDialogHandler old =
        plat::setModalDialogHandler([](const plat::ModalDialogRequest&) { return int(IDCANCEL); });
    doc->OnCmdMsg(ID_PMODE_AUTOEXT, CN_COMMAND, nullptr);
    plat::setModalDialogHandler(old);
    EXPECT_EQ(_CKMVar::sm_bAutoOptFree, !free);
    EXPECT_EQ(_CKMVar::sm_uAutoOpt, opt);
    _CKMVar::sm_bAutoOptFree = free;
}

// 2026 through the frame's command road toggles the process switch and keeps it as a setting.
TEST_F(DocStateTest, DynamicDragCommandTogglesTheSwitch) {
    _CKMVar::sm_bEnDynamicDrag = 1;
    frame->OnCommand(ID_ENABLE_DYNAMICDRAG, 0, nullptr);
    EXPECT_EQ(_CKMVar::sm_bEnDynamicDrag, 0);
    EXPECT_EQ(CkProfileCustomize().ReadEnDynamicDrag(), 0);
    frame->OnCommand(ID_ENABLE_DYNAMICDRAG, 0, nullptr);
    EXPECT_EQ(_CKMVar::sm_bEnDynamicDrag, 1);
    EXPECT_EQ(CkProfileCustomize().ReadEnDynamicDrag(), 1);
}

// Each quick button toggles its switch, reports the new state and redraws (hint 2) unless
// its table says not to; the document becomes modified only with a redraw.
TEST_F(DocStateTest, QuickButtonsToggleAndReportTheirSwitch) {
    auto* info = const_cast<QBtnInfo*>(m_app->ckGetQBtnInfo(0));
    ASSERT_TRUE(info);
    const QBtnInfo saved = *info;
    struct Case {
        int id;
        bool redraw;
    } const cases[] = {{ID_QBTN_REFDISP, true},   {ID_QBTN_EXPTDISP, true},    {ID_QBTN_SYMBOLDISP, true},
                       {ID_QBTN_PARAMDISP, true}, {ID_QBTN_ANTDOSCV, true},    {ID_QBTN_PENON, true},
                       {ID_QBTN_DISPPENSW, true}, {ID_QBTN_DIMUNITDISP, false}, {ID_QBTN_GRID, true},
                       {ID_QBTN_PMODEREG, false}, {ID_QBTN_PRNSHEETDISP, true},  {ID_QBTN_BACKLOCKCOLOR, true},
                       {ID_QBTN_ONLYLOCKCOLOR, true}, {ID_QBTN_CONFCOLOR, true},  {ID_QBTN_MARKUPHIDE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        info->commandId = c.id;
        doc->SetModifiedFlag(0);
        const int before = doc->ckGetQBtnState(0);
        hints().clear();
        doc->ckOnQBtnExec(0);
        EXPECT_EQ(doc->ckGetQBtnState(0), before ? 0 : 1);
        EXPECT_EQ(redraws(hints(), 2), c.redraw ? 1 : 0);
        EXPECT_EQ(doc->IsModified() != 0, c.redraw);
        doc->ckOnQBtnExec(0);
        EXPECT_EQ(doc->ckGetQBtnState(0), before);
    }
    // Navigation and dynamic drag go to the frame as commands.
    for (int id : {ID_QBTN_NAVI, ID_QBTN_DYNAMICDRAG}) {
        info->commandId = id;
        const int before = doc->ckGetQBtnState(0);
        hints().clear();
        doc->ckOnQBtnExec(0);
        EXPECT_EQ(doc->ckGetQBtnState(0), before) << "posted, not run yet";
        spin();
        EXPECT_EQ(doc->ckGetQBtnState(0), before ? 0 : 1) << id;
        EXPECT_TRUE(hints().empty());
    }
    info->commandId = 3018;
    EXPECT_EQ(doc->ckGetQBtnState(0), 0);
    EXPECT_EQ(doc->ckGetQBtnState(8), 0);
    EXPECT_EQ(doc->ckGetQBtnState(-1), 0);
    *info = saved;
}

// Clearing the selection redraws its region (hint 1) once; with nothing selected nothing.
TEST_F(DocStateTest, ClearSelRedrawsOnlyWithASelection) {
    for (double scale : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(scale);
        addLine({0, 0}, {10 * scale, 0});
        hints().clear();
        doc->ckClearSel(0, 0, 0);
        EXPECT_TRUE(hints().empty());
        selectAll();
        doc->ckClearSel(0, 0, 0);
        EXPECT_EQ(group()->ckGetSelCn(), 0);
        EXPECT_EQ(redraws(hints(), ZLHINT_REGION), 1);
    }
}

// The private characters U+E082-U+E090 except U+E08D.
TEST_F(DocStateTest, PrivateCharacters) {
    for (char16_t c = 0xE080; c <= 0xE092; ++c)
        EXPECT_EQ(CZilDoc::s_ckIsPrivateChar(c), c >= 0xE082 && c <= 0xE090 && c != 0xE08D) << int(c);
    EXPECT_FALSE(CZilDoc::s_ckIsPrivateChar(u'A'));
}

} // namespace docstate
