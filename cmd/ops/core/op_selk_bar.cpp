// The selection bar of the selecting commands and what hangs on it: the document's selection
// settings, the user's selection filter and the symbol-kind filter, select-next with the
// candidate window and bar, the command values of menus and drag menus, double clicks and the
// in-place text edit on a selected text.

#include "cmd/ops/core/op_select.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/op_mu_sel.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/select_rbar.h"
#include "cmd/ops/core/op_selk_util.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/dc.h"
#include "db/core/entity.h"
#include "db/core/filter_state.h"
#include "db/draw/kdc.h"
#include "db/draw/mcolor.h"
#include "db/geom/mvar.h"
#include "db/text/str_attr.h"
#include "db/select/filter.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QPointer>

#include <algorithm>
#include <memory>


namespace {

// Controls of the selection bar.
enum : UINT {
    // These ids tie the rows of kSelBarSelBarDef to the cases in ckOnBarCommand and
    // ckOnUpdateBarCtrl, so a changed value has to suit all three. The two page ids and
    // kSelBarFilterNone have no row in that table.
    kSelBarPagePrev = 5, kSelBarPageNext = 6, kSelBarMethod = 178, kSelBarRemove = 180, kSelBarRealVirtual = 181, kSelBarFilterOn = 182,
    kSelBarFilterDlg = 183, kSelBarFilterNone = 184, kSelBarSelAll = 185, kSelBarSelClear = 186, kSelBarSelRestore = 187, kSelBarPolyEnd = 188,
    kSelBarEnd = 189, kSelBarCross = 190, kSelBarInvert = 191, kSelBarReverse = 192
};

// The candidate window and the candidate bar, one each for the process.
CDlgOpMuSel& selBarCandidateWindow() {
    // Built at the first call and kept until the process ends. Since commands share it,
    // ckHideSelWindows asks for its owner before hiding it.
    static CDlgOpMuSel window;
    return window;
}

// QPointer turns null by itself when the bar widget is destroyed, which is how ckCreateSelWindows
// knows that it has to make a new one.
QPointer<CorSelectRBar>& selBarCandidateBar() {
    static QPointer<CorSelectRBar> bar;
    return bar;
}

// The method index of the bar from the document's kind and pick-only switch.
int selBarMethodIndex(const CZilDoc* d) {
    // Kind 0 fills two rows of the combo box, 0 for normal and 1 for pick-only. The later kinds
    // therefore move up by one, so kind 3 is row 4.
    if (d->m_nSelKind == 0) return d->m_bSelPickOnly ? 1 : 0;
    return d->m_nSelKind + 1;
}

// The reverse of selBarMethodIndex: row 4 is stored as kind 3. A negative row counts as row 0.
// From row 2 on the pick-only switch keeps its value, which the index ignores while the kind is
// not 0.
void selBarStoreMethod(CZilDoc* d, int index) {
    if (index <= 0) {
        d->m_nSelKind = 0;
        d->m_bSelPickOnly = 0;
    } else if (index == 1) {
        d->m_nSelKind = 0;
        d->m_bSelPickOnly = 1;
    } else {
        d->m_nSelKind = index - 1;
    }
}

// The filter counts as on when at least one of three sources is active: the filter record, the EV
// filter or a checked property. Without a base it is off.
int selBarFilterStatus(CZlBase* b) {
    if (!b) return 0;
    return (b->theFilterSel().ckGetFilterSelStatus() || b->theFilterSelEV().isEV_ON() ||
            b->theFilterSelProp().ckGetChkedPropCn() > 0)
               ? 1
               : 0;
}

// The check box read through the exchange; false when the bar has no such control.
bool selBarReadCheck(CKOperate* op, int id, BOOL& value) {
    // Direction 1 reads the control and 0 writes it, as in selBarWriteCheck. Callers preset value
    // with the document's flag, so that a bar without this check box leaves them a usable setting.
    CKRBarExchange ex(op, 1, id);
    if (!ex.ckFindCtrl(id)) return false;
    try {
        ckDDXCheck(&ex, id, value);
    } catch (const CKRBarRefusal&) {
        return false;
    }
    return true;
}

// A missing control or a refusal is passed over silently, because the setting itself is held by
// the document and the box only shows it.
void selBarWriteCheck(CKOperate* op, int id, BOOL value) {
    CKRBarExchange ex(op, 0, id);
    if (!ex.ckFindCtrl(id)) return;
    try {
        ckDDXCheck(&ex, id, value);
    } catch (const CKRBarRefusal&) {
    }
}

} // namespace

// ---------------------------------------------------------------- the bar

namespace {
// The row order of the combo captions is part of the logic. The five method captions must follow
// selBarMethodIndex, rows 0 to 4, and the three of kSelBarRealVirtual are stored as they are in
// m_nSelRealVirtual, 0 to 2. The row with id 0 ends the table.
const CKRBarItemDef kSelBarSelBarDef[] = {
    {kSelBarInvert, 75, 0, 0, rbText(u"選択範囲を反転"), u"選択範囲を反転"},
    {kSelBarCross, 45, 0, 0, rbText(u"交差含む"), u"交差含む"},
    {kSelBarMethod, 45, 0, 0, rbText(u"通常\n単選択\nクロス\n多点\nシンボル"), u"選択方法"},
    {kSelBarReverse, 0, 0, 0, rbText(u""), u"選択要素を反転"},
    {kSelBarRemove, 30, 0, 0, rbText(u"解除"), u"選択解除"},
    {kSelBarRealVirtual, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},
    {RBC_SPACER, 2, 0, 0, {}, nullptr},
    {kSelBarFilterOn, 10, 0, 0, {}, u"フィルタ有効"},
    {kSelBarFilterDlg, 42, 0, 0, rbText(u"ﾌｨﾙﾀ"), nullptr},
    {RBC_SPACER, 4, 0, 0, {}, nullptr},
    {kSelBarSelAll, 36, 0, 0, rbText(u"全選択"), nullptr},
    {kSelBarSelClear, 36, 0, 0, rbText(u"全解除"), nullptr},
    {kSelBarSelRestore, 36, 0, 0, rbText(u"復\u3000帰"), nullptr},
    {kSelBarPolyEnd, 40, 0, 0, rbText(u"多点終了"), nullptr},
    {kSelBarEnd, 40, 0, 0, rbText(u"終\u3000了"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};
} // namespace

const CKRBarItemDef* CKOpSelK::ckGetRBarDef() { return kSelBarSelBarDef; }

// The control id goes into the low 16 bits below the code 9, so id 188 (0xBC) is posted as
// 0x900BC. The mask keeps a larger id from changing the code.
void CKOpSelK::ckPostSheetCode9(int id) {
    CKPropSheet::ckPostSheetMessage(m_pPropSheet, WPARAM(0x90000 + (id & 0xFFFF)), this);
}

// One routine serves both directions. Each setting is copied to a local, exchanged and stored
// back, so writing to the bar leaves it as it was and reading takes the control's value. The
// method needs the detour through its row number as well.
void CKOpSelK::ckDoRBarExchange(CKRBarExchange* ex) {
    CZilDoc* d = m_pDoc;
    if (!d) return CKOperate::ckDoRBarExchange(ex);
    int method = selBarMethodIndex(d);
    CKOperate::ckDoRBarExchange(ex);
    BOOL cross = d->m_bSelCross, invert = d->m_bSelInvert;
    ckDDXCheck(ex, kSelBarCross, cross);
    ckDDXCheck(ex, kSelBarInvert, invert);
    d->m_bSelCross = cross;
    d->m_bSelInvert = invert;
    ckDDXComboIndex(ex, kSelBarMethod, method);
    selBarStoreMethod(d, method);
    ckDDXComboIndex(ex, kSelBarRealVirtual, d->m_nSelRealVirtual);
    BOOL remove = d->m_bSelRemove;
    ckDDXCheck(ex, kSelBarRemove, remove);
    d->m_bSelRemove = remove;
    // The box starts from the real state of the filters and not from the document's flag, which is
    // thereby brought back in line at each exchange. The second store takes over what the control
    // returned.
    BOOL filter = selBarFilterStatus(m_pBase);
    d->m_bSelFilter = filter;
    ckDDXCheck(ex, kSelBarFilterOn, filter);
    d->m_bSelFilter = filter;
}

// The result is a sum of two parts. The polygon button gives 0 when absent, 2 below three points
// and 1 from three on; the selection adds 0, 3, 6 or 9. With the button shown, two points set,
// groups present and nothing selected, the state is 2 + 3 = 5.
int CKOpSelK::ckGetSelBarState() {
    int base = 0;
    if (ckHasPolyEndButton()) base = m_nSelPoint < 3 ? 2 : 1;
    CZlEntGrp* grp = ckThisEntGrp();
    const int selCn = grp ? grp->ckGetSelCn() : 0;
    const bool groups = m_pBase && m_pBase->theGrpIAr().GetSize() > 0;
    // A single selected block on page 0 has its own states and must be tested first, since the
    // next line catches every other selection on page 0. A later page with something selected adds
    // nothing to base.
    if (s_nBarPage == 0 && grp && selCn == 1 && grp->ckGetSelBlockCn() == 1) return base + (groups ? 9 : 6);
    if (s_nBarPage == 0 || selCn == 0) return base + (groups ? 3 : 0);
    return base;
}

// A result of 1 means the command is used up, while 0 lets OnCmdMsg pass it on to the base class.
// ckSetCmdValue calls this too, so menus and bar run through the same steps.
BOOL CKOpSelK::ckOnBarCommand(UINT id, int code) {
    CZilDoc* d = m_pDoc;
    if (!d) return 0;
    const bool click = code == int(BN_CLICKED);
    const bool change = code == int(CBN_SELCHANGE);
    switch (id) {
    case kSelBarPagePrev:
        if (!click) return 0;
        s_nBarPage = std::max(0, s_nBarPage - 1);
        ckPostSheetCode2();
        ckRefreshPropSheet(1, 0);
        return 1;
    case kSelBarPageNext:
        if (!click) return 0;
        ++s_nBarPage;
        ckPostSheetCode2();
        ckRefreshPropSheet(1, 0);
        return 1;
    case kSelBarMethod:
        if (!change) return 0;
        // The combo box is read into the document before the mode is tested. Both filter calls may
        // be repeated without harm: saving does nothing while a copy exists, restoring does
        // nothing without one.
        ckUpdateRBar(1, kSelBarMethod);
        if (ckIsSymbolSelMode())
            ckSaveFilterSel();
        else
            ckRestoreFilterSel();
        ckOnSelModeChange();
        d->ckEmptySelNextAr();
        ckRefreshPropSheet(1, 0);
        return 1;
    case kSelBarRealVirtual:
        if (!change) return 0;
        ckUpdateRBar(1, kSelBarRealVirtual);
        // Candidates gathered under the former setting would no longer fit, so the select-next
        // list is emptied before the sheet is refreshed.
        d->ckEmptySelNextAr();
        ckRefreshPropSheet(1, 0);
        return 1;
    case kSelBarRemove:
    case kSelBarCross:
    case kSelBarInvert: {
        if (!click) return 0;
        // The reference picks one of three flags for a common read path. The flag changes only if
        // the box could be read; on a bar without the box it keeps its value, which the toggles of
        // ckSetCmdValue rely on.
        int& field = id == kSelBarRemove ? d->m_bSelRemove : (id == kSelBarCross ? d->m_bSelCross : d->m_bSelInvert);
        BOOL value = field;
        if (selBarReadCheck(this, int(id), value)) field = value;
        ckRefreshPropSheet(1, 0);
        return 1;
    }
    case kSelBarFilterOn:
        if (!click) return 0;
        ckApplyFilter();
        return 1;
    case kSelBarFilterDlg:
        if (!click) return 0;
        OnBarFilter();
        return 1;
    case kSelBarFilterNone:
        return click ? 1 : 0;
    case kSelBarSelAll:
        if (!click) return 0;
        d->OnSelectAll();
        return 1;
    case kSelBarSelClear:
        if (!click) return 0;
        d->OnSelectClear();
        return 1;
    case kSelBarSelRestore:
        if (!click) return 0;
        d->OnSelectRestore();
        return 1;
    case kSelBarPolyEnd:
        if (!click) return 0;
        d->ckEmptySelNextAr();
        ckOnSelPoly(0);
        return 1;
    case kSelBarEnd:
        if (!click) return 0;
        d->ckEmptySelNextAr();
        // The user's filter goes back before the kind is reset to 0, because the test asks for the
        // method still in force.
        if (ckIsSymbolSelMode()) ckRestoreFilterSel();
        d->m_nSelKind = 0;
        d->m_bSelPickOnly = 0;
        // The bar is written after the document has returned to the normal method, so that a later
        // read of the combo box does not bring the old method back.
        ckUpdateRBar(0, kSelBarMethod);
        ckOnSelModeChange();
        if (m_nCmdID == 1373)
            ckPostCmdMessage(1901);
        else
            ckOnInputTermpoint(0);
        return 1;
    case kSelBarReverse:
        if (!click) return 0;
        d->OnSelectReverse();
        return 1;
    default:
        return 0;
    }
}

// ckUpdateCmdUI passes menu entries through here as well, so several menu entries are enabled by
// the same conditions as their buttons.
BOOL CKOpSelK::ckOnUpdateBarCtrl(UINT id, CCmdUI* ui) {
    CZilDoc* d = m_pDoc;
    CZlEntGrp* grp = ckThisEntGrp();
    switch (id) {
    case kSelBarPageNext:
        if (QWidget* w = ckGetCtrlWnd(kSelBarPageNext)) w->setVisible(ckGetSelKind() > 0);
        return 1;
    case kSelBarMethod:
        ui->Enable(!m_bKindLock);
        return 1;
    case kSelBarFilterOn:
        ui->Enable(!ckIsSymbolSelMode());
        return 1;
    case kSelBarSelAll:
        // Disabled once nothing is left to add, for example with 5 of 5 entities selected, and
        // also in an empty group.
        ui->Enable(grp && grp->ckGetEntCn() > 0 && grp->ckGetSelCn() < grp->ckGetEntCn());
        return 1;
    case kSelBarSelClear:
        ui->Enable(grp && grp->ckGetSelCn() > 0);
        return 1;
    case kSelBarSelRestore:
        ui->Enable(m_pBase && m_pBase->ckOnUpdateSelRestore());
        return 1;
    case kSelBarPolyEnd: {
        QWidget* w = ckGetCtrlWnd(kSelBarPolyEnd);
        if (w) w->setVisible(ckHasPolyEndButton() != 0);
        const BOOL on = ckIsEnableSelPoly();
        // The old state has to be read before Enable changes it. The sheet is then told when the
        // button goes from disabled to enabled, and not again at each update while it stays
        // enabled.
        const bool was = w && w->isEnabled();
        ui->Enable(on);
        // The caption follows the number of points: two points still show the cross selection, the
        // third changes it to the end of the polygon.
        ui->SetText(m_nSelPoint > 2 ? QStringLiteral("多点終了") : QStringLiteral("ｸﾛｽ選択"));
        if (on && !was) ckPostSheetCode9(kSelBarPolyEnd);
        return 1;
    }
    case kSelBarEnd:
        if (QWidget* w = ckGetCtrlWnd(kSelBarEnd)) w->setVisible(ckHasEndButton() != 0);
        ui->Enable(ckIsEnableTermpoint());
        return 1;
    default:
        (void)d;
        return 0;
    }
}

// Update requests and commands arrive by the same entry. Only a call without cmdUI can run a
// command, so a query never changes the selection.
BOOL CKOpSelK::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (code == CN_UPDATE_COMMAND_UI) {
        if (cmdUI && ckOnUpdateBarCtrl(id, cmdUI)) return 1;
        return CKOperate::OnCmdMsg(id, code, cmdUI);
    }
    if (cmdUI) return CKOperate::OnCmdMsg(id, code, cmdUI);
    if (ckOnBarCommand(id, code)) return 1;
    return CKOperate::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- command values

void CKOpSelK::ckSetCmdValue(int index, double value, int mode) {
    CZilDoc* d = m_pDoc;
    // Indexes 51 to 77 belong to the selection bar and the others to the base class. For these
    // indexes neither value nor mode is read; the index alone says what to do.
    if (!d || index < 51 || index > 77) return CKOperate::ckSetCmdValue(index, value, mode);
    // The flag is flipped and the box written before the click is simulated, because
    // ckOnBarCommand reads the box back into the flag. With the old state still in the box, that
    // read would undo the flip.
    auto toggle = [&](int& field, UINT id) {
        field = field ? 0 : 1;
        selBarWriteCheck(this, int(id), field);
        ckOnBarCommand(id, int(BN_CLICKED));
    };
    switch (index) {
    case 51:
        // Works as a switch between page 0 and the next: page 0 goes to 1, page 1 back to 0. From
        // page 2 it steps back to 1 only.
        ckOnBarCommand(s_nBarPage > 0 ? kSelBarPagePrev : kSelBarPageNext, int(BN_CLICKED));
        break;
    case 52:
        toggle(d->m_bSelRemove, kSelBarRemove);
        break;
    case 53:
        toggle(d->m_bSelCross, kSelBarCross);
        break;
    case 54:
        toggle(d->m_bSelInvert, kSelBarInvert);
        break;
    case 55: case 56: case 57: case 58: case 59:
        // Index 55 is row 0, so 59 gives row 4 and is stored as kind 3. The combo box is written
        // next, since the handler called after it reads the row from there.
        selBarStoreMethod(d, index - 55);
        ckUpdateRBar(0, kSelBarMethod);
        ckOnBarCommand(kSelBarMethod, int(CBN_SELCHANGE));
        break;
    case 60: case 61: case 62:
        d->m_nSelRealVirtual = index - 60;
        ckUpdateRBar(0, kSelBarRealVirtual);
        ckOnBarCommand(kSelBarRealVirtual, int(CBN_SELCHANGE));
        break;
    case 63:
        d->m_bSelFilter = d->m_bSelFilter ? 0 : 1;
        // ckApplyFilter takes its state from the box when there is one, so the box must show the
        // new state before the call.
        selBarWriteCheck(this, kSelBarFilterOn, d->m_bSelFilter);
        ckApplyFilter();
        break;
    case 64:
        // The filter dialog is modal, so it opens only for the document that is active at the
        // moment.
        if (d == CZilDoc::s_ckGetActiveDocument()) OnBarFilter();
        break;
    case 66:
        ckOnBarCommand(kSelBarSelAll, int(BN_CLICKED));
        break;
    case 67:
        ckOnBarCommand(kSelBarSelClear, int(BN_CLICKED));
        break;
    case 68:
        ckOnBarCommand(kSelBarSelRestore, int(BN_CLICKED));
        break;
    case 69:
        d->OnSelectNext();
        break;
    case 71:
        ckOnBarCommand(kSelBarReverse, int(BN_CLICKED));
        break;
    case 72: case 73:
        ckOnBarCommand(kSelBarPolyEnd, int(BN_CLICKED));
        break;
    case 74:
        ckOnBarCommand(kSelBarEnd, int(BN_CLICKED));
        break;
    case 76:
        ckPostCmdMessage(selk::kCmdBlockEnd);
        break;
    case 77:
        ckPostCmdMessage(selk::kCmdBlockBack);
        break;
    default:
        break;
    }
}

void CKOpSelK::ckUpdateCmdUI(int index, CCmdUI* ui) {
    CZilDoc* d = m_pDoc;
    // An index in the range but without a case, such as 64, leaves the menu entry as it came and
    // does not reach the base class.
    if (!d || !ui || index < 51 || index > 77) return CKOperate::ckUpdateCmdUI(index, ui);
    switch (index) {
    case 51:
        ui->SetCheck(s_nBarPage > 0 ? 1 : 0);
        break;
    case 52:
        ui->SetCheck(d->m_bSelRemove ? 1 : 0);
        break;
    case 53:
        ui->SetCheck(d->m_bSelCross ? 1 : 0);
        break;
    case 54:
        ui->SetCheck(d->m_bSelInvert ? 1 : 0);
        break;
    case 55: case 56: case 57: case 58: case 59:
        // The shared condition disables all five method entries while the kind is locked; the
        // check mark is still set, so the current method stays visible.
        ckOnUpdateBarCtrl(kSelBarMethod, ui);
        ui->SetCheck(selBarMethodIndex(d) == index - 55 ? 1 : 0);
        break;
    case 60: case 61: case 62:
        ui->SetCheck(d->m_nSelRealVirtual == index - 60 ? 1 : 0);
        break;
    case 63:
        ckOnUpdateBarCtrl(kSelBarFilterOn, ui);
        ui->SetCheck(d->m_bSelFilter ? 1 : 0);
        break;
    case 66:
        ckOnUpdateBarCtrl(kSelBarSelAll, ui);
        break;
    case 67:
        ckOnUpdateBarCtrl(kSelBarSelClear, ui);
        break;
    case 68:
        ckOnUpdateBarCtrl(kSelBarSelRestore, ui);
        break;
    case 69:
        ui->Enable(ckIsEnableSelectNext());
        break;
    case 72: case 73:
        ui->Enable(ckIsEnableSelPoly());
        break;
    case 74:
        ui->Enable(ckIsEnableTermpoint());
        break;
    case 76: case 77:
        ui->Enable(m_pBase && m_pBase->IsBlkEditing());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- filters

int CKOpSelK::ckApplyFilter() {
    CZilDoc* d = m_pDoc;
    CZlBase* b = m_pBase;
    if (!d || !b) return 0;
    // The document's flag is the starting value and the box replaces it if the bar has one, so the
    // function also works without the control.
    BOOL on = d->m_bSelFilter;
    selBarReadCheck(this, kSelBarFilterOn, on);
    if (on) {
        // Switching on copies theFilterSelB over the working filter. Whatever was changed in
        // theFilterSel alone is lost here, and lasting settings have to be in theFilterSelB.
        b->theFilterSel() = b->theFilterSelB();
        b->ckSetFilterSel();
        b->ckSetFilterPropSel();
        b->theFilterSelEV().setEV_ON(1);
    } else {
        b->ckInvalidFilterSel();
        b->ckInvalidFilterSelProp();
    }
    // The state is normalised to 0 or 1 and written back, so that document and box agree before
    // the sheet is refreshed.
    d->m_bSelFilter = on ? 1 : 0;
    selBarWriteCheck(this, kSelBarFilterOn, d->m_bSelFilter);
    ckRefreshPropSheet(1, 0);
    return d->m_bSelFilter;
}

void CKOpSelK::ckSaveFilterSel() {
    CZilDoc* d = m_pDoc;
    CZlBase* b = m_pBase;
    // An existing copy means that the symbol filter is already in place. A second save would store
    // that filter as the user's own and lose the real one.
    if (!d || !b || d->m_pSelFilterSaved) return;
    _CZlFilterECPLLG& f = b->theFilterSel();
    // The whole record is kept; the kind flags, their summary and the symbol-member switch
    // are what the symbol kind changes and what comes back.
    d->m_pSelFilterSaved = std::make_unique<_CZlFilterECPLLG>(f);
    // All kinds are cleared and then only the row of type 27 is set. A negative index means there
    // is no such row, and writing to it would fall outside the array.
    std::fill(std::begin(f.m_byKind), std::end(f.m_byKind), BYTE(0));
    const int symb = _CZlFilterECPLLG::s_ckKindIndex(27);
    if (symb >= 0) f.m_byKind[symb] = 1;
    f.m_bySymbSub = 1;
    // The on/off switch belongs to the document and not to the record, so it needs its own saved
    // value.
    d->m_bSelFilterSaved = d->m_bSelFilter;
    d->m_bSelFilter = 1;
    // The filter is set directly and not through ckApplyFilter, which would copy theFilterSelB
    // over the flags just made.
    b->ckSetFilterSel();
    ckRefreshPropSheet(0, 1);
}

void CKOpSelK::ckRestoreFilterSel() {
    CZilDoc* d = m_pDoc;
    CZlBase* b = m_pBase;
    if (!d || !b || !d->m_pSelFilterSaved) return;
    _CZlFilterECPLLG& f = b->theFilterSel();
    const _CZlFilterECPLLG& saved = *d->m_pSelFilterSaved;
    // Only what ckSaveFilterSel changed comes back. Other fields of the record keep the values
    // they were given while the symbol method was on.
    std::copy(std::begin(saved.m_byKind), std::end(saved.m_byKind), std::begin(f.m_byKind));
    f.m_iKindOn = saved.m_iKindOn;
    f.m_bySymbSub = saved.m_bySymbSub;
    // saved refers to the object freed here, so all reads from it must stay above this line. The
    // empty pointer also allows the next save.
    d->m_pSelFilterSaved.reset();
    d->m_bSelFilter = d->m_bSelFilterSaved;
    if (d->m_bSelFilter)
        b->ckSetFilterSel();
    else
        b->ckInvalidFilterSel();
    ckRefreshPropSheet(0, 1);
}

void CKOpSelK::OnBarFilter() {
    CZilDoc* d = m_pDoc;
    CZlBase* b = m_pBase;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!d || !b || !grp) return;
    CDlgFilterSheet sheet(QStringLiteral("フィルタ"), nullptr, 0);
    int kind = 0, pen = 0, ltype = 0, layer = 0, group = 0;
    MCOLOR colour;
    CZlEnt* templ = nullptr;
    // The dialog gets a template only if ckGetSelEntFilterData succeeds, that is for exactly one
    // selected entity with a filter row. The values it fills in are not used further here.
    if (ckGetSelEntFilterData(&kind, &colour, &pen, &ltype, &layer, &group) && grp->ckGetSelCn() > 0)
        templ = grp->ckGetEntAt(grp->ckGetSelAt(0));
    if (grp->ckGetSelCn() == 0 && b->ckGetFilterSelValid()) b->ckInvalidFilterSelProp();
    CDlgFilterSheet::sm_pcZlBase = b;
    sheet.ckSetDlgData(ckIsSymbolSelMode(), templ, m_nCmdID == 1174 ? 1 : 0, grp);
    if (sheet.DoModal() != IDOK) return;
    // Confirming the dialog counts as switching the filter on. The box is set first because
    // ckApplyFilter reads it.
    selBarWriteCheck(this, kSelBarFilterOn, 1);
    d->m_bSelFilter = 1;
    ckApplyFilter();
    // This has to follow ckApplyFilter, which has just replaced the working record by a copy of
    // theFilterSelB; done earlier, its result would be overwritten.
    b->theFilterSel().ckDetectSelcFilter();
    b->ckSetFilterPropSel();
    _CZlFilterProp* prop = b->ckGetFilterPropSel();
    // With checked properties the filter is applied once more, which also refreshes the sheet.
    // Otherwise the candidates are dropped and the sheet is refreshed here.
    if (prop && prop->ckGetChkedPropCn() > 0) {
        selBarWriteCheck(this, kSelBarFilterOn, 1);
        d->m_bSelFilter = 1;
        ckApplyFilter();
    } else {
        d->ckEmptySelNextAr();
        ckRefreshPropSheet(1, 1);
    }
}

// Returns 1 with the attributes of the one selected entity, using -1 for an attribute it does not
// have. With several entities selected, or one without a filter row, layer and group are not
// written, so the caller must preset them. None of the six pointers may be null.
BOOL CKOpSelK::ckGetSelEntFilterData(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) {
    CZlEntGrp* grp = ckThisEntGrp();
    const int selCn = grp ? grp->ckGetSelCn() : 0;
    *kind = -1;
    *pen = -1;
    *ltype = -1;
    *colour = MCOLOR(-1);
    CZlEnt* e = selCn == 1 ? grp->ckGetEntAt(grp->ckGetSelAt(0)) : nullptr;
    if (selCn == 0) {
        *layer = -1;
        *group = -1;
    }
    if (!e) return 0;
    const int k = tvfilt::kindRowOfEnt(e);
    // The attributes a kind does not carry.
    bool noLtype = false, noPen = false, noColour = false;
    // Type 99 is decided before the row is looked at. Of the rows, 12 loses pen, line type and
    // colour, 13 keeps its colour, and 6 to 11 lose only the line type.
    if (e->ckType() == 99) {
        noPen = noLtype = true;
    } else if (k == 12 || k == 16 || k == 17) {
        noPen = noLtype = noColour = true;
    } else if (k == 13 || k == 14 || k == 18) {
        noPen = noLtype = true;
    } else if (k >= 6 && k <= 11) {
        noLtype = true;
    }
    // Pen and line type are stored one higher than the values handed out: a pen byte of 3 gives 2,
    // and 0 gives -1, the same as no value.
    if (k < 0) return 0;
    *kind = k;
    *layer = e->m_wLayer;
    *group = e->m_wGroup;
    *colour = e->m_mcColor1;
    *pen = int(e->m_byPen1) - 1;
    *ltype = int(e->m_byLType) - 1;
    // Applies whatever the row said, and has to come before the three lines that replace the
    // values by -1.
    if (e->ckIsCLine()) noPen = noLtype = noColour = true;
    if (noPen) *pen = -1;
    if (noLtype) *ltype = -1;
    if (noColour) *colour = MCOLOR(-1);
    return 1;
}

// ---------------------------------------------------------------- select next and candidates

BOOL CKOpSelK::ckIsEnableSelectNext() {
    const int mode = curMode();
    CZlEntGrp* grp = ckThisEntGrp();
    return ((mode == 0 || mode == 1) && grp && grp->ckIsAbleSelNext()) ? 1 : 0;
}

void CKOpSelK::ckOnSelectNext(int index) {
    if (!ckIsEnableSelectNext()) return;
    CZlEntGrp* grp = ckThisEntGrp();
    // While collecting is on, the regions are measured for all views. The closing call stands
    // before the early return, so that collecting also ends when nothing moved.
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    CKDReg2D oldReg, newReg;
    oldReg.kPreReg();
    newReg.kPreReg();
    // The old region has to be taken before the move, as the selection it belongs to is gone
    // afterwards.
    const bool hadOld = grp->ckGetSelReg2D(&oldReg) != 0;
    int reached = -1;
    // A negative index steps to the next candidate, any other picks that candidate directly. Both
    // report the position reached, which ckOnSelectNextDone receives.
    const int moved = index < 0 ? grp->ckSelectNext(&reached) : grp->ckSelectNextAt(index, &reached);
    const bool hasNew = grp->ckGetSelReg2D(&newReg) != 0;
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    if (!moved) return;
    CKDReg2D reg;
    reg.kPreReg();
    // The repaint covers old and new selection together, so the former highlight disappears as the
    // new one is drawn. A side without a region is left out of the union.
    if (hadOld) reg.kExpand(oldReg);
    if (hasNew) reg.kExpand(newReg);
    if (hadOld || hasNew) repaint(reg);
    ckOnSelChanged();
    ckOnSelectNextDone(reached);
}

void CKOpSelK::ckCreateSelWindows() {
    QPointer<CorSelectRBar>& bar = selBarCandidateBar();
    if (!bar) bar = new CorSelectRBar(0);
    // Object and window are tested separately: a bar whose window could not be created is kept,
    // and the next call tries again. The document is set before the window is created.
    if (!bar->ckHasWindow()) {
        bar->m_pDoc = m_pDoc;
        if (bar->ckCreateBar()) bar->ckUpdateFromOpe(this);
    }
    CDlgOpMuSel& window = selBarCandidateWindow();
    if (!window.ckHasWindow() && window.ckCreateFrame(m_pDoc ? m_pDoc->ckGetMainFrameWnd() : nullptr))
        window.ckUpdateFromOpe(this);
}

void CKOpSelK::ckBindSelWindows() {
    selBarCandidateWindow().ckUpdateFromOpe(this);
    if (CorSelectRBar* bar = selBarCandidateBar()) bar->ckUpdateFromOpe(this);
}

void CKOpSelK::ckHideSelWindows() {
    // The windows are shared by the commands, so each is hidden only if this command owns it.
    // Otherwise a command that ends late would close the windows of its successor.
    if (selBarCandidateWindow().ckGetOpe() == this) selBarCandidateWindow().ckShow(0, 0);
    if (CorSelectRBar* bar = selBarCandidateBar()) {
        if (bar->m_pOperate == this) bar->ckShowPane(0, 0);
        // The owner is asked again because hiding the pane may have changed it. Clearing it keeps
        // the bar from pointing to a command that no longer exists.
        if (bar->m_pOperate == this) bar->m_pOperate = nullptr;
    }
}

void CKOpSelK::ckShowOpWindows(BOOL show) {
    CKOperate::ckShowOpWindows(show);
    if (show)
        ckBindSelWindows();
    else
        ckHideSelWindows();
}

void CKOpSelK::ckOnActivate(BOOL ownDoc) {
    CKOperate::ckOnActivate(ownDoc);
    if (ownDoc) ckBindSelWindows();
}

// Returns 1 only when an open in-place edit was closed and its text handed to ckApplyEditText. A
// result of 0 can also mean that the edit was closed with empty text.
BOOL CKOpSelK::ckPlaceSelWindowsAtClick(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    if (_CKMVar::sm_nMSelDpMode == 0) selBarCandidateWindow().ckPlaceWindow(nullptr);
    CZilView* v = view ? view : selk::liveView(*this);
    if (!v || !ckIsTextEditShown(v)) return 0;
    QString text;
    ckEndTextEdit(text, v);
    text = text.trimmed();
    const UINT modeName = ckGetModeNameID();
    // Empty or blank text is dropped, except in mode 10039, where it is passed on as a valid
    // entry.
    if (text.isEmpty() && modeName != 10039) return 0;
    ckApplyEditText(text);
    return 1;
}

// The in-place edit's text to the command: the text and parts-list modify commands and the
// select command's pointer text take it with their own routines; nothing here.
void CKOpSelK::ckApplyEditText(const QString& text) { (void)text; }

// ---------------------------------------------------------------- double clicks

namespace {

// The select command's sheet when it has more than minPages pages, else null.
CKPropSheet* selectSheet(CKOperate& op, CZilDoc* d, int minPages) {
    // The page count must be greater than minPages: 1 asks for at least two pages, 2 for at least
    // three. Callers can then use page 1 without a further test.
    if (!d || op.ckGetCmdID() != int(ID_SELECT)) return nullptr;
    CKSheetFrame* frame = d->ckGetSheetFrame();
    CKPropSheet* sheet = frame ? frame->ckGetPropSheet() : nullptr;
    return sheet && sheet->GetPageCount() > minPages ? sheet : nullptr;
}

// The single selected entity, else null.
CZlEnt* singleSel(CZlEntGrp* grp) {
    if (!grp || grp->ckGetSelCn() != 1) return nullptr;
    return grp->ckGetEntAt(int(grp->theSelCnAr().GetAt(0)));
}

} // namespace

void CKOpSelK::ckDblClkSheetPage(int x, int y, CZilView* view) {
    CZilDoc* d = m_pDoc;
    CKPropSheet* sheet = selectSheet(*this, d, 1);
    if (!sheet) return;
    CKSheetFrame* frame = d->ckGetSheetFrame();
    int page = ckGetDblClkPage();
    // A value of -1 leaves the choice to the steps below. Any other negative value ends at the
    // later test without switching, and 0 or more names the page directly.
    if (page == -1) {
        CZlEnt* e = singleSel(ckThisEntGrp());
        CKDReg2D box;
        box.kPreReg();
        CZilView* v = view ? view : selk::liveView(*this);
        // For type 46 the place of the click does not matter, while the next branch requires it to
        // lie inside the text box.
        if (e && e->ckType() == 46) {
            page = 1;
        } else if (e && m_pBase && v && m_pBase->ckGetTxtBoxReg2D(e, &box) &&
                   box.kIsInSide(ckScreenToDrawing(x, y, v), 0.0)) {
            // A dimension leads to page 1. Other text opens the in-place edit over its box and
            // returns, so the sheet page stays as it is.
            if (e->ckIsDimEnt()) {
                page = 1;
            } else {
                const QString* text = e->cvGetStr();
                // The corners run round the box from its minimum. A box from (0,0) to (10,5) gives
                // (0,0), (10,0), (10,5), (0,5).
                const tagDVT2D corners[4] = {
                    box.vmin, {box.vmax.x, box.vmin.y}, box.vmax, {box.vmin.x, box.vmax.y}};
                ckActiveTextEdit(corners, text ? *text : QString(), v, 0, -1.0);
                return;
            }
        } else {
            // With no text hit, the first page of the style type is taken. If the sheet has none,
            // page stays -1 and nothing is switched.
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (dynamic_cast<CKPropPgStyleB*>(sheet->GetPage(i))) {
                    page = i;
                    break;
                }
        }
    }
    if (page < 0) return;
    frame->ckSetActivePage(page);
    d->ckChangePropSheet(1, 0);
}

BOOL CKOpSelK::ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    // The sheet is served first, while the selection is still the one that was clicked; the fence
    // below may change it.
    ckDblClkSheetPage(x, y, view);
    CZilDoc* d = m_pDoc;
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_nSelPoint > 1 && d && (d->m_nSelKind == 0 || d->m_nSelKind == 2) && grp) {
        // The count is kept because m_nSelPoint is reset before the loop, which ends the sub-step.
        const int n = m_nSelPoint;
        ckClearCapture(nullptr);
        m_nSelPoint = 0;
        ckApplyFilterPreset(0);
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(d, 0);
        int changed = 0;
        for (int i = 0; i < n; ++i) {
            // Each edge selects on its own as a cross line. For n = 3 the edges are 0-1, 1-2 and
            // 2-3, so the fence must hold n + 1 points.
            tagDVT2D edge[2] = {fence(i), fence(i + 1)};
            CKDReg2D reg;
            reg.kPreReg();
            if (grp->ckSelectCross(ckIsRemoveMode(), edge, 0, ckGetRealVirtualFilter(), ckGetKindFilter(), 1, &reg,
                                   nullptr)) {
                changed = 1;
                repaint(reg);
            }
        }
        CKDC::s_ckEndGetReg2DAllViews(collecting);
        m_uSelFlags = 0;
        ckInvalidFilterPreset();
        s_bStepChanged = changed;
        // The change is reported once after all edges, not for each, when collecting has ended and
        // the filter preset has been withdrawn.
        if (changed) ckOnSelChanged();
    }
    ckOnSelModeChange();
    return 0;
}

BOOL CKOpSelK::ckOnRButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    // Only the points of the sub-step in progress count: the fence list keeps the length of the
    // longest zone drawn before.
    if (m_nSelPoint > 1) return 0;
    return ckLeaveBlockAt(view ? view : selk::liveView(*this), m_vtMouse, nullptr);
}

BOOL CKOpSelK::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    CZlEntGrp* grp = ckThisEntGrp();
    // Works out the box for text being typed, and only for the select command with a sheet of at
    // least three pages and a single selected entity.
    CZlEnt* e = selectSheet(*this, m_pDoc, 2) ? singleSel(grp) : nullptr;
    CKDReg2D box;
    box.kPreReg();
    if (!e || e->ckIsDimEnt() || !m_pBase || !m_pBase->ckGetTxtBoxReg2D(e, &box)) return 0;
    // A trial copy with the typed text gives the box the edit covers.
    std::unique_ptr<CKObjZil> copy(e->ckDup(grp));
    // The copy must be both an entity, to be measured, and a text carrier, to take the string. The
    // unique_ptr frees it on every return, and the selected entity keeps its text.
    auto* trial = dynamic_cast<CZlEnt*>(copy.get());
    auto* str = dynamic_cast<CZlStrAttr*>(copy.get());
    if (!trial || !str) return 0;
    str->m_str = text;
    CKDReg2D reg;
    reg.kPreReg();
    trial->ckCalReg2D(&reg, grp);
    // box still holds the extent of the original entity and is cleared before the trial is
    // measured.
    box.kPreReg();
    if (!m_pBase->ckGetTxtBoxReg2D(trial, &box) || !box.kIsValid()) return 0;
    // Despite its const type, region is the output, so the caller must pass an object that may be
    // modified, or null if only the result counts. It is written only on success.
    if (auto* out = const_cast<CKDReg2D*>(region)) *out = box;
    return 1;
}
