/*
 * Lets the user collect closed loops and turns them into one entity of the current group.
 * CKOpInLoopArea holds what loop commands share: the pick method, the option bar, the prompts and
 * the building of the entity; CKOpInPaint adds its work entity m_paint and the input flow. Until
 * the selection has ended, steps, clicks and drawing go to CKOpSelK. The finishing input sets
 * m_nPoint to 1 and calls ckOnStep, which copies the work entity into the group and sets m_nPoint
 * back to 0 for the next round. When another caller waits for the loops, finishing only answers
 * that caller.
 */
#include "cmd/ops/draw/op_in_paint.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

namespace {

// The values double as the item ids in the first column of kPaintBar, so a change here must be
// made there too. kLoopSelChange is a notification code, not an id.
enum PaintBarItem : int {
    kPaintItemStyle = 60,
    kFillItemStyle = 51,
    kLoopItemInner = 25,
    kLoopItemExec = 23,
    kLoopItemMethod = 178,
    kLoopItemRealVirtual = 181,
    kLoopSelChange = 1
};

// The table is handed out as a bare pointer without a count, so the all-zero row has to stay last.
// The order of the combo texts matters: the chosen index is stored unchanged in m_nSelMode (item
// 178) or m_nRealVirtual (item 181).
const CKRBarItemDef kPaintBar[] = {{91, 20, 0, 0, {}, nullptr},
                                   {99, 35, 0, 0, {}, nullptr},
                                   {97, 20, 0, 0, {}, nullptr},
                                   {135, 30, 0, 0, {}, nullptr},
                                   {3, 8, 0, 0, {}, nullptr},
                                   {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   {178, 76, 0, 0,
                                    rbText(u"自動閉ﾙｰﾌﾟ選択\nﾄﾚｰｽ閉ﾙｰﾌﾟ選択\n多点ﾙｰﾌﾟ選択\n要素部分選択\n閉ﾙｰﾌﾟ解除"), nullptr},
                                   {181, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},
                                   {23, 40, 0, 0, rbText(u"終了"), nullptr},
                                   {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInPaint("CKOpInPaint", [](const std::vector<int>&) -> CKOperate* { return new CKOpInPaint(); });

} // namespace

void ckSetBarButtonText(CKOperate* op, int id, const QString& text) {
    QString caption = text;
    if (op) ckExText(op, 0, id, caption);
}

// ---------------------------------------------------------------- the shared loop commands

CKOpInLoopArea::CKOpInLoopArea() { ckSetSelFlag(0); }

// Automatic picking and removal share method 6, so code that looks only at the method cannot tell
// them apart; ckGetStepMessageID asks ckIsRemoveMode for that reason.
int CKOpInLoopArea::ckGetSelMethod() {
    switch (m_nSelMode) {
    case LOOP_AUTO: case LOOP_REMOVE: return 6;
    case LOOP_TRACE: return 8;
    case LOOP_POINTS: return 9;
    default: return 13;
    }
}

BOOL CKOpInLoopArea::ckIsAlsoInLoop() { return _CKMVar::sm_bAlsoInLoop ? 1 : 0; }

_CZlEntAttr* CKOpInLoopArea::ckGetEntAttr(int kind) {
    (void)kind;
    return &ckWorkEnt();
}

int CKOpInLoopArea::ckGetLoopCount() {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp ? grp->ckExGetSelCnLoop() : 0;
}

// In method 9 fence points are enough even with no loop yet, because ckOnInputTermpoint calls
// ckAddLoopTrack before it goes on.
BOOL CKOpInLoopArea::ckIsEnableTermpoint() {
    if (ckGetLoopCount() > 0) return 1;
    return (curMode() == 9 && ckHasFencePoints()) ? 1 : 0;
}

UINT CKOpInLoopArea::ckGetStepMessageID() {
    switch (curMode()) {
    case 6:
        if (ckIsRemoveMode()) return 10817;
        return ckIsEnableTermpoint() ? 10910 : 10909;
    case 8:
        if (ckGetSubStep() == 2) return 10718;
        if (ckGetSubStep() == 0) return ckIsEnableTermpoint() ? 10794 : 10717;
        return 10748;
    case 13:
        return 10748;
    case 9:
        return ckIsEnableTermpoint() ? 10800 : 10799;
    default:
        return m_nCmdID == ID_HATCH_FILL ? 10798 : 10797;
    }
}

void CKOpInLoopArea::ckOnDefChange(int arg) {
    (void)arg;
    // The work entity is the template for the next copy, so changed defaults reach entities made
    // from now on and not those already in the group.
    if (m_pBase) ckWorkEnt().ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

void CKOpInLoopArea::ckOnMovePoint(UINT flags) {
    if (!ckIsSelectionEnded()) {
        CKOpSelK::ckOnMovePoint(flags);
        return;
    }
    if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInLoopArea::ckOnDrawCapture(CKDC& dc) {
    if (!ckIsSelectionEnded()) CKOpSelK::ckOnDrawCapture(dc);
}

void CKOpInLoopArea::ckOnDrawOpe(CKDC& dc) {
    if (!ckIsSelectionEnded()) CKOpSelK::ckOnDrawOpe(dc);
}

// Returns the index of the new entity in the group, or -1. work and outline may be the same
// object, as in CKOpInPaint, so emptying the outline also changes work.
int CKOpInLoopArea::ckMakeLoopEntity(CZlEnt& work, _CTvLoop& outline) {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* loops = grp ? grp->thisPtrkGrpLoop() : nullptr;
    const int n = loops ? loops->ckGetLoopCn() : 0;
    if (!m_pBase || n <= 0) return -1;
    outline._ckInit_CTvLoop();
    // A failed fill may leave the outline partly set, so it is emptied again before giving up.
    if (!loops->ckGetCZlSubGrp(&outline.theSubGrp())) {
        outline._ckInit_CTvLoop();
        return -1;
    }
    // One element count per loop, in loop order: two loops of 4 and 3 elements give {4, 3}.
    std::vector<int32_t> counts(size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        int count = 0;
        loops->ckGetLoopIndex(k, &count);
        counts[size_t(k)] = count;
    }
    outline.ckSetChainTable(n, counts);
    // The region must be taken while work still has its outline; the repaint at the end uses it
    // after the outline has been emptied.
    CKDReg2D reg;
    reg.kPreReg();
    work.ckCalReg2D(&reg, grp);
    // The end call below runs even when no copy was made, which keeps begin and end paired.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    auto* copy = static_cast<CZlEnt*>(work.ckDup(grp));
    int index = -1;
    if (copy) {
        index = grp->ckInc(copy, 0, 0, nullptr);
        m_navi.ckAddTouchEnt(index);
    }
    m_pBase->ckOnCmdEnd(1, nullptr);
    // The work entity keeps no outline between two entities.
    outline._ckInit_CTvLoop();
    grp->ckExSelectAll(0, 0, 0, 0);
    if (index < 0) return -1;
    ckSetModifiedFlag(1);
    ckUpdateDrawHint4(&reg);
    return index;
}

void CKOpInLoopArea::ckEndAutoLoopRequest(int result) {
    if (!ckGetAutoWait()) return;
    if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), result);
}

// A negative result from the base means it had no step to undo. A waiting caller then gets 0 as
// its answer, the default tool takes over, and 0 is returned because the step back has been dealt
// with.
int CKOpInLoopArea::ckBackStepSelection() {
    const int result = CKOpSelK::ckBackStep(1);
    if (result >= 0) return result;
    if (ckIsAutoLoopRequest()) {
        ckEndAutoLoopRequest(0);
        ckToolDefault();
        return 0;
    }
    return result;
}

// ---- bar, values, handlers ----

void CKOpInLoopArea::ckDoRBarExchange(CKRBarExchange* exchange) {
    CKOperate::ckDoRBarExchange(exchange);
    ckDDXComboIndex(exchange, kLoopItemMethod, m_nSelMode);
    ckDDXComboIndex(exchange, kLoopItemRealVirtual, m_nRealVirtual);
    // The static flag goes through a local BOOL, since the exchange may write to it, and is stored
    // back as 0 or 1.
    BOOL inner = _CKMVar::sm_bAlsoInLoop ? 1 : 0;
    ckDDXCheck(exchange, kLoopItemInner, inner);
    _CKMVar::sm_bAlsoInLoop = inner ? 1 : 0;
}

void CKOpInLoopArea::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kLoopItemMethod, kLoopSelChange, [this](UINT) { OnBarSelMode(); })
        .On(kLoopItemRealVirtual, kLoopSelChange, [this](UINT) { OnBarRealVirtual(); })
        .On(kLoopItemInner, CN_COMMAND, [this](UINT) { OnBarAlsoInLoop(); })
        .On(kPaintItemStyle, CN_COMMAND, [this](UINT) { ckLoadStyleFile(); })
        .On(kFillItemStyle, CN_COMMAND, [this](UINT) { ckLoadStyleFile(); })
        .On(kLoopItemExec, CN_COMMAND, [this](UINT) {
            // The update handler only greys the button, so the condition is tested again when the
            // command arrives.
            if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
        });
    map.OnUpdate(kLoopItemExec, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); });
    CKOpExSelK::ckBuildMsgMap(map);
}

BOOL CKOpInLoopArea::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Notifications of the two combos bypass CKOpExSelK; update requests, which carry a cmdUI,
    // still pass through it.
    if (!cmdUI && (id == UINT(kLoopItemMethod) || id == UINT(kLoopItemRealVirtual)))
        return CKOperate::OnCmdMsg(id, code, cmdUI);
    return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
}

void CKOpInLoopArea::OnBarSelMode() {
    int index = m_nSelMode;
    // The second argument 1 reads the bar and 0 writes it. An index outside the list, such as -1
    // for no choice, leaves the mode as it was.
    if (!ckExComboIndex(this, 1, kLoopItemMethod, index) || index < 0 || index > LOOP_REMOVE) return;
    m_nSelMode = index;
    ckOnSelModeChange();
    ckShowStatus();
}

void CKOpInLoopArea::OnBarRealVirtual() {
    int index = m_nRealVirtual;
    if (!ckExComboIndex(this, 1, kLoopItemRealVirtual, index) || index < 0 || index > 2) return;
    m_nRealVirtual = index;
    if (m_pDoc) m_pDoc->ckEmptySelNextAr();
}

void CKOpInLoopArea::OnBarAlsoInLoop() {
    _CKMVar::sm_bAlsoInLoop = _CKMVar::sm_bAlsoInLoop ? 0 : 1;
    BOOL inner = _CKMVar::sm_bAlsoInLoop;
    // The button is set explicitly because ckSetCmdValue also gets here, without a click on the
    // bar.
    ckExCheck(this, 0, kLoopItemInner, inner);
}

void CKOpInLoopArea::ckSetCmdValue(int index, double value, int mode) {
    if (index == 50) {
        ckLoadStyleFile();
        return;
    }
    if (index == 101) {
        if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
        return;
    }
    // Command values map to list positions by offset: 112 gives 112 - 110 = 2, the third pick
    // method. The combo is written too, so that bar and member agree, and the follow-up calls
    // match those of OnBarSelMode.
    if (index >= 110 && index <= 114) {
        int i = index - 110;
        ckExComboIndex(this, 0, kLoopItemMethod, i);
        m_nSelMode = i;
        ckOnSelModeChange();
        ckShowStatus();
        return;
    }
    if (index == 116) {
        OnBarAlsoInLoop();
        return;
    }
    if (index >= 117 && index <= 119) {
        int i = index - 117;
        ckExComboIndex(this, 0, kLoopItemRealVirtual, i);
        m_nRealVirtual = i;
        if (m_pDoc) m_pDoc->ckEmptySelNextAr();
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpInLoopArea::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 50) {
        cmdUI->Enable(1);
        return;
    }
    if (index == 101) {
        cmdUI->Enable(ckIsEnableTermpoint());
        return;
    }
    if (index >= 110 && index <= 114) {
        cmdUI->Enable(1);
        // The reverse of the mapping in ckSetCmdValue: with m_nSelMode 3 only index 113 is
        // checked.
        cmdUI->SetCheck(m_nSelMode == index - 110);
        return;
    }
    if (index == 116) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(_CKMVar::sm_bAlsoInLoop ? 1 : 0);
        return;
    }
    if (index >= 117 && index <= 119) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nRealVirtual == index - 117);
        return;
    }
    CKOperate::ckUpdateCmdUI(index, cmdUI);
}

// ---------------------------------------------------------------- paint

CKOpInPaint::CKOpInPaint() = default;

BOOL CKOpInPaint::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // The mode bits hold the pick method plus one, so that 0 can mean none: 3 gives
    // LOOP_AUTO-based position 2, while 0 gives -1, fails the range test and leads to the defaults
    // being loaded.
    const int wanted = int(autoFlags & OPAUTO_MODEMASK) - 1;
    if ((autoFlags & OPAUTO_KEEPSEL) && wanted >= LOOP_AUTO && wanted <= LOOP_REMOVE)
        m_nSelMode = wanted;
    else
        m_paint.ckLoadDefAttr(base, 0xffff);
    return 1;
}

int CKOpInPaint::ckOnStep() {
    if (!ckIsSelectionEnded()) return CKOpSelK::ckOnStep();
    ckMakeLoopEntity(m_paint, m_paint);
    // Reset whether or not an entity was made, so a failed attempt also returns to picking loops.
    m_nPoint = 0;
    return CKOperate::ckOnStep();
}

int CKOpInPaint::ckBackStep(int n) {
    (void)n;
    return ckBackStepSelection();
}

BOOL CKOpInPaint::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    // Once the selection has ended, clicks are reported as handled and dropped, so they cannot
    // alter the loops.
    if (ckIsSelectionEnded()) return 1;
    return CKOpSelK::ckOnLButtonDown(flags, x, y, view);
}

void CKOpInPaint::ckOnInputTermpoint(int arg) {
    (void)arg;
    // The fence points must become a loop first; otherwise neither the waiting caller nor ckOnStep
    // would find them among the loops.
    if (curMode() == 9) ckAddLoopTrack();
    if (ckIsAutoLoopRequest()) {
        // The caller takes the loops as they stand: nothing is made.
        ckEndAutoLoopRequest(1);
        return;
    }
    m_nPoint = 1;
    ckOnStep();
}

int CKOpInPaint::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nRealVirtual, 0, 2, 1);
    pack->ckExchangeInt(1, m_nSelMode, 0, 4, 0);
    pack->ckExchangeInt(2, _CKMVar::sm_bAlsoInLoop, 0, 0, 0);
    // Loading changes m_nSelMode behind the selection's back, so the mode switch is run by hand;
    // saving changes nothing and skips it.
    if (pack->ckIsLoad()) ckOnSelModeChange();
    return 1;
}

const CKRBarItemDef* CKOpInPaint::ckGetRBarDef() { return kPaintBar; }

void CKOpInPaint::ckLoadStyleFile() { ::ckLoadStyle(this); }
