// Point modes of the document's commands, the cursor variants of the snap area, the
// auto-recognition options, the navigation cache, the dynamic-drag switch and the state of the
// status bar's quick buttons.

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "ui/dialogs/pmode_opt_dialog.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_customize.h"

#include <QWidget>

namespace {

// Modes 3 and 5 are also tested by the handlers below, because leaving or entering them needs
// extra drawing work; the other named values serve only as rows of kPmodeCmds.
constexpr int kPmodeGrid = 3;
constexpr int kPmodeCross2 = 5;
constexpr int kPmodePtLast = 9;
constexpr int kPmodeCrCenter = 10;
constexpr int kPmodeLCross = 11;

// The point mode of each mode command.
struct PmodeCmd {
    UINT id;
    int mode;
};
// The modes 0 to 11 each appear once. ckAddPmodeHandlers walks this table, so a new row gets a
// check mark and, unless its id is singled out there, _OnPmodeChx as its handler.
constexpr PmodeCmd kPmodeCmds[] = {
    {ID_PMODE_FREE, 0},     {ID_PMODE_AUTO, 1},          {ID_PMODE_EXIST, 2},         {ID_PMODE_GRID, kPmodeGrid},
    {ID_PMODE_ENT_ON, 4},   {ID_PMODE_CR2OBJ, kPmodeCross2}, {ID_PMODE_ENT_CROSS, 6}, {ID_PMODE_EMT_MIDDLE, 7},
    {ID_PMODE_CLINE, 8},    {ID_PMODE_PTLAST, kPmodePtLast}, {ID_PMODE_CRCENTER, kPmodeCrCenter},
    {ID_PMODE_LCROSS, kPmodeLCross}};

// A document without a database counts as having its grid off.
int gridShown(CZilDoc* doc) {
    CZlBase* base = doc->ckGetDBase();
    return base && base->ckGetCZlEnv()->kIsGridOn() ? 1 : 0;
}

// The selection command, when it is current.
CKOpSelK* pmodeSelectCmd(CZilDoc* doc) {
    // The cast yields null when no command runs or when it is of another class. The id is tested
    // as well because a CKOpSelK may be running under a command id other than ID_SELECT.
    auto* op = dynamic_cast<CKOpSelK*>(doc->ckGetOperate());
    return op && op->ckGetCmdID() == int(ID_SELECT) ? op : nullptr;
}

} // namespace

void CZilDoc::ckRedrawAllViews(LPARAM hint) { UpdateAllViews(nullptr, hint, nullptr); }

// ---- point modes ----

void CZilDoc::_OnPmodeChx(int mode) {
    // The old mode is read before anything changes, since the cleanup depends on the mode being
    // left. Going from 5 to 1 empties the navigation, redraws and later rebuilds the drag nodes;
    // going from 3 to 0 with the grid off only redraws; going from 5 to 5 does neither.
    const int current = _CKMVar::sm_iPmode;
    bool rebuild = false;
    if (mode != current && current == kPmodeCross2) {
        czEmptyNavi(0);
        ckRedrawAllViews(ZLHINT_ALL);
        rebuild = true;
    } else if (current == kPmodeGrid && !gridShown(this)) {
        // The grid points drawn for the grid mode go.
        ckRedrawAllViews(ZLHINT_ALL);
    }
    // The mode is stored before the drag nodes are rebuilt, so that code reading sm_iPmode during
    // the rebuild finds the new mode.
    _CKMVar::sm_iPmode = mode;
    if (rebuild)
        if (CKOpSelK* sel = pmodeSelectCmd(this)) sel->ckRebuildDragNodes(1, 1);
}

// _OnPmodeChx rebuilds the drag nodes only when mode 5 is left, so entering it needs the rebuild
// here.
void CZilDoc::OnPmodeCr2Obj() {
    _OnPmodeChx(kPmodeCross2);
    if (CKOpSelK* sel = pmodeSelectCmd(this)) sel->ckRebuildDragNodes(1, 1);
}

// The old mode must be read before it is overwritten. The redraw is skipped in one case only: the
// grid is already shown and the mode was not the grid mode.
void CZilDoc::OnPmodeGrid() {
    const bool wasGrid = _CKMVar::sm_iPmode == kPmodeGrid;
    _CKMVar::sm_iPmode = kPmodeGrid;
    if (!gridShown(this) || wasGrid) ckRedrawAllViews(ZLHINT_ALL);
}

// Sets the mode for the two commands ID_PMODE_CRCENTER and ID_PMODE_LCROSS. Views are redrawn only
// when the grid mode is left while the environment's own grid is off; with that grid on, its
// points stay visible anyway.
void CZilDoc::ckPmodeLeavingGrid(int mode) {
    if (_CKMVar::sm_iPmode == kPmodeGrid && !gridShown(this)) ckRedrawAllViews(ZLHINT_ALL);
    _CKMVar::sm_iPmode = mode;
}

// Stores no mode itself: the running command decides what happens, and without one the request is
// dropped.
void CZilDoc::OnPmodePtlast() {
    if (m_pOperate) m_pOperate->ckOnPmodePtlast();
}

void CZilDoc::OnPmodeAutoext() {
    // A widget still holding the mouse grab would keep the mouse events from the modal dialog.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // Sent rather than posted, so the view has handled the loss of focus before the dialog opens.
    if (CZilView* view = ckGetActiveView()) tvui::SendMessage(view, WM_KILLFOCUS, 0, 0);
    CDlgPmodeOpt dlg;
    dlg.m_bFree = _CKMVar::sm_bAutoOptFree;
    dlg.m_bOnEntity = (_CKMVar::sm_uAutoOpt & 0x4u) ? 1 : 0;
    dlg.m_bOld = _CKMVar::sm_bAutoOld;
    dlg.m_bDual = _CKMVar::sm_bAutoDual;
    dlg.m_bExCross = _CKMVar::sm_bAutoExCross;
    dlg.m_bExExist = _CKMVar::sm_bAutoExExist;
    dlg.m_bExMiddle = _CKMVar::sm_bAutoExMiddle;
    dlg.m_nHelpId = _ZilGetCommandHelpID(ID_PMODE_AUTOEXT, 1);
    // The dialog works on copies, so any answer but OK leaves both the live settings and the
    // profile as they were.
    if (dlg.DoModal() != IDOK) return;
    _CKMVar::sm_bAutoOptFree = dlg.m_bFree;
    // Only bit 0x4 belongs to this option and the other bits are kept: 0x3 becomes 0x7 when it is
    // ticked, and 0x7 becomes 0x3 when it is cleared.
    _CKMVar::sm_uAutoOpt = dlg.m_bOnEntity ? (_CKMVar::sm_uAutoOpt | 0x4u) : (_CKMVar::sm_uAutoOpt & ~0x4u);
    _CKMVar::sm_bAutoOld = dlg.m_bOld;
    _CKMVar::sm_bAutoDual = dlg.m_bDual;
    _CKMVar::sm_bAutoExCross = dlg.m_bExCross;
    _CKMVar::sm_bAutoExExist = dlg.m_bExExist;
    _CKMVar::sm_bAutoExMiddle = dlg.m_bExMiddle;
    CkProfileCustomize profile;
    profile.WriteSysAutoPmodeOpt(dlg.m_bFree, dlg.m_bOnEntity);
    profile.WriteSysAutoPmodeOldDual(dlg.m_bOld, dlg.m_bDual);
    profile.WriteSysAutoPmodeOptEx(dlg.m_bExCross, dlg.m_bExExist, dlg.m_bExMiddle);
}

// ---- navigation cache and dynamic drag ----

void CZilDoc::OnNabiCacheClear() {
    if (CZlEntGrp* grp = thisEntGrp()) grp->ckGetTouchEntAr().clear();
}

// Flips the switch for the running program only; OnDynamicDragSw adds the writing to the profile.
// A current selection command gains or loses its drag nodes at once, so what it offers agrees with
// the switch.
void CZilDoc::ckChangeDynamicDragSw() {
    _CKMVar::sm_bEnDynamicDrag = _CKMVar::sm_bEnDynamicDrag ? 0 : 1;
    if (CKOpSelK* sel = pmodeSelectCmd(this)) {
        if (_CKMVar::sm_bEnDynamicDrag)
            sel->ckRebuildDragNodes(1, 1);
        else
            sel->ckClearDragNodes(1, 1);
    }
}

void CZilDoc::OnDynamicDragSw() {
    ckChangeDynamicDragSw();
    // The switch is a setting: it is kept as the frame's command keeps it.
    CkProfileCustomize().WriteEnDynamicDrag(_CKMVar::sm_bEnDynamicDrag);
}

// ---- quick-button state ----

int CZilDoc::ckGetQBtnState(int index) {
    QBtnInfo info;
    CZilApp* app = ckGetZilApp();
    if (!app || !app->ckGetQBtnInfo(index, &info)) return 0;
    CZlBase* base = ckGetDBase();
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    // Reads the same settings that ckOnQBtnExec toggles, so a new button needs a case in both.
    // Environment settings read as 0 without a database, while the three _CKMVar switches are
    // shared by the program and answer even then.
    switch (info.commandId) {
    case ID_QBTN_REFDISP: return env ? env->kIsEnvRefDisp() : 0;
    case ID_QBTN_EXPTDISP: return env ? env->kIsEnvExptDisp() : 0;
    case ID_QBTN_SYMBOLDISP: return env ? env->kIsEnvSymbolDisp() : 0;
    case ID_QBTN_PARAMDISP: return env ? env->kIsEnvParamDisp() : 0;
    case ID_QBTN_ANTDOSCV: return env ? env->kGetEnvAntDosCv() : 0;
    case ID_QBTN_PENON: return env ? env->kIsEnvPenOn() : 0;
    case ID_QBTN_DISPPENSW: return env ? env->kIsEnvDispPenSw() : 0;
    case ID_QBTN_DIMUNITDISP: return env ? env->kIsEnvDimUnitDisp() : 0;
    case ID_QBTN_GRID: return env ? env->kIsGridOn() : 0;
    case ID_QBTN_PMODEREG: return _CKMVar::sm_bPmodeRegSw;
    case ID_QBTN_NAVI: return _CKMVar::sm_bNavi;
    case ID_QBTN_DYNAMICDRAG: return _CKMVar::sm_bEnDynamicDrag;
    case ID_QBTN_PRNSHEETDISP: return env ? env->kIsEnvPrnSheetDisp() : 0;
    case ID_QBTN_BACKLOCKCOLOR: return env && env->m_byBackSSw ? 1 : 0;
    case ID_QBTN_ONLYLOCKCOLOR: return env && env->m_byOnlySSw ? 1 : 0;
    case ID_QBTN_CONFCOLOR: return env && env->m_byConfCSw ? 1 : 0;
    case ID_QBTN_MARKUPHIDE: return env && env->m_byMarkupSw ? 1 : 0;
    default: return 0;
    }
}

// ---- handlers ----

void CZilDoc::ckAddPmodeHandlers(CKCmdMap& m) {
    for (const PmodeCmd& c : kPmodeCmds) {
        // The id and mode are copied because the handlers run long after the loop has ended. The
        // command handlers also hold the document's pointer, so the map must not call them once
        // the document is gone.
        const UINT id = c.id;
        const int mode = c.mode;
        m.OnUpdate(id, [mode](CCmdUI* ui) {
            ui->Enable(TRUE);
            // Every mode command compares itself with the one shared mode, so at most one of them
            // is checked at a time.
            ui->SetCheck(_CKMVar::sm_iPmode == mode ? 1 : 0);
        });
        if (id == ID_PMODE_GRID)
            m.OnCommand(id, [this] { OnPmodeGrid(); });
        else if (id == ID_PMODE_CR2OBJ)
            m.OnCommand(id, [this] { OnPmodeCr2Obj(); });
        else if (id == ID_PMODE_PTLAST)
            m.OnCommand(id, [this] { OnPmodePtlast(); });
        else if (id == ID_PMODE_CRCENTER || id == ID_PMODE_LCROSS)
            m.OnCommand(id, [this, mode] { ckPmodeLeavingGrid(mode); });
        else
            m.OnCommand(id, [this, mode] { _OnPmodeChx(mode); });
    }
    m.OnCommand(ID_PMODE_AUTOEXT, [this] { OnPmodeAutoext(); });
    m.OnUpdate(ID_PMODE_AUTOEXT, [](CCmdUI* ui) { ui->Enable(TRUE); });
    m.OnCommand(ID_NABI_CACHE_CLEAR, [this] { OnNabiCacheClear(); });
    m.OnCommand(ID_ENABLE_DYNAMICDRAG, [this] { OnDynamicDragSw(); });
}
