/*
 * Builds the selection page from code and ties its controls to the selection settings kept in the
 * document and to the running command. The settings live in the document, so DoDataExchange
 * carries them both ways, and handlers first store the controls with ckExchange(1, -1), then act
 * on the document's values. Clicks and list changes arrive through OnCmdMsg, which hands them to
 * one handler each. Handlers that change what can be picked also empty the document's candidate
 * list and notify the command. ckUpdatePage runs the other way, setting the count, the filter
 * switch and the enabled buttons from the command's entity group.
 */
#include "cmd/pages/prop_pg_select.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/filter_state.h"
#include "db/draw/mcolor.h"
#include "db/select/filter.h"
#include "res/zil_res.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/dialogs/sel_prop_filter_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The control ID set here is what OnCmdMsg switches on and what EnableDlgItem and ShowDlgItem
// address. Auto-default is off so that Enter in a dialog does not press whichever button last had
// the focus.
QPushButton* addButton(QWidget* parent, int id, const char16_t* text) {
    auto* b = new QPushButton(QString::fromUtf16(text), parent);
    b->setAutoDefault(false);
    tvui::SetDlgCtrlID(b, id);
    return b;
}

QCheckBox* addCheck(QWidget* parent, int id, const char16_t* text) {
    auto* c = new QCheckBox(QString::fromUtf16(text), parent);
    tvui::SetDlgCtrlID(c, id);
    return c;
}

CqnComboBox* addList(QWidget* parent, int id, std::initializer_list<const char16_t*> items) {
    auto* c = new CqnComboBox(parent);
    // Sorting is cleared because the rows are identified by index; a sorted list would no longer
    // match the index conversions below.
    c->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(c, id);
    for (const char16_t* item : items) c->AddString(QString::fromUtf16(item));
    return c;
}

} // namespace

CKPropPgSelect::CKPropPgSelect() : CKPropPage(IDD, 0) {}

void CKPropPgSelect::BuildTemplate() {
    SetCaption(QStringLiteral(u"選択"));
    ckSetTemplateSize(202, 76);
    // Controls at template positions in dialog units of the page's font.
    const QFontMetrics fm(font());
    // Average letter width over the 52 letters, rounded to the nearest pixel: an advance of 364
    // gives 364 / 26 = 14, then (14 + 1) / 2 = 7. The lower bound of 1 keeps controls from
    // collapsing to nothing.
    const int baseX = std::max(1, (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2);
    const int baseY = std::max(1, fm.height());
    // Horizontal units are quarters of baseX and vertical units eighths of baseY. Multiplying
    // before dividing keeps the precision: with baseX 7, x = 94 gives 658 / 4 = 164, whereas 7 / 4
    // first would give 94.
    const auto place = [&](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(x * baseX / 4, y * baseY / 8, cx * baseX / 4, cy * baseY / 8);
    };
    auto* box = new QGroupBox(QStringLiteral(u"選択・解除設定"), this);
    place(box, 2, 0, 198, 51);
    // The row order is fixed by ckItemOfMode and ckModeOfItem: rows 0 and 1 are both mode 0, told
    // apart by the single-pick flag, and rows 2 to 4 are modes 1 to 3.
    m_cbMode = addList(this, IDC_MODE, {u"通常", u"単選択", u"クロス", u"多点", u"シンボル"});
    place(m_cbMode, 6, 10, 48, 12);
    place(addList(this, IDC_REALVIRTUAL, {u"実・仮", u"実", u"仮"}), 56, 10, 34, 12);
    place(addCheck(this, IDC_REMOVE, u"解除(&K)"), 94, 11, 36, 10);
    place(addCheck(this, IDC_CROSS, u"交差含む(&C)"), 132, 11, 64, 10);
    place(addCheck(this, IDC_INVERT, u"選択範囲を反転(&O)"), 6, 24, 86, 10);
    place(addButton(this, IDC_NEXT, u"候補(&N)"), 94, 23, 36, 12);
    place(addButton(this, IDC_REVERSE, u"選択要素反転(&V)"), 132, 23, 64, 12);
    place(addButton(this, IDC_SELALL, u"全選択(&S)"), 6, 36, 42, 12);
    place(addButton(this, IDC_SELCLEAR, u"全解除(&D)"), 50, 36, 42, 12);
    place(addButton(this, IDC_RESTORE, u"復帰(&R)"), 94, 36, 36, 12);
    place(addCheck(this, IDC_FILTER_ON, u""), 4, 56, 10, 10);
    place(addButton(this, IDC_FILTER, u"ﾌｨﾙﾀｰ(&F)..."), 16, 54, 50, 12);
    // The property filter of the drawing's name and value pairs (enabled while there are any).
    QPushButton* attr = addButton(this, IDC_ATTR_FILTER, u"属性ﾌｨﾙﾀｰ(&A)...");
    place(attr, 16, 66, 50, 10);
    attr->setEnabled(false);
    place(new QLabel(QStringLiteral(u"選択要素数："), this), 70, 56, 44, 10);
    m_edCount = new CqnEditP(this);
    m_edCount->setReadOnly(true);
    tvui::SetDlgCtrlID(m_edCount, IDC_COUNT);
    place(m_edCount, 114, 54, 36, 12);
    place(addButton(this, IDC_END, u"終了(&E)"), 152, 54, 46, 10);
    place(addButton(this, IDC_POLY_END, u"多点終了(&P)"), 152, 65, 46, 10);
    // The group box stays behind its controls.
    box->lower();
}

// Any mode above 0 outranks the single-pick flag, so mode 3 shows as item 4 whatever the flag
// holds. Only mode 0 consults it, giving item 1 when set and item 0 otherwise.
int CKPropPgSelect::ckItemOfMode(int mode, int single) {
    if (mode > 0) return mode + 1;
    return single ? 1 : 0;
}

// Inverse of ckItemOfMode. From item 2 up, single is left as the caller passed it, which does no
// harm to the shown item since ckItemOfMode ignores the flag for those modes.
void CKPropPgSelect::ckModeOfItem(int item, int& mode, int& single) {
    if (item <= 0) {
        mode = 0;
        single = 0;
    } else if (item == 1) {
        mode = 0;
        single = 1;
    } else {
        mode = item - 1;
    }
}

// Items number the full five-row list, while combo indexes follow the rows present. Once row 3 is
// removed, item 4 sits at index 3 and item 3 has no row, hence -1 for no selection.
int CKPropPgSelect::comboIndexOfItem(int item) const {
    if (!m_bNoMultiPoint || item < 3) return item;
    return item == 3 ? -1 : item - 1;
}

int CKPropPgSelect::itemOfComboIndex(int index) const {
    if (!m_bNoMultiPoint || index < 3) return index;
    return index + 1;
}

// Null both without a command and when the command is not a CKOpSelK, so callers must test the
// result.
CKOpSelK* CKPropPgSelect::selOp() const { return dynamic_cast<CKOpSelK*>(m_pOpe); }

bool CKPropPgSelect::isServedCommand() const {
    if (!m_pOpe) return false;
    const int id = m_pOpe->ckGetCmdID();
    return id == kCmdSelect || id == kCmdSymbReg || id == kCmdSymbRegDyn || id == kCmdGroup;
}

void CKPropPgSelect::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    CZilDoc* d = m_pDoc;
    if (!d) return;
    // The locals start from the document's values in both directions. When saving, the DDX calls
    // overwrite them with the control states; when loading, they are what the controls show.
    int index = comboIndexOfItem(ckItemOfMode(d->m_nSelKind, d->m_bSelPickOnly));
    DDX_CBIndex(pDX, IDC_MODE, index);
    int realVirtual = d->m_nSelRealVirtual;
    DDX_CBIndex(pDX, IDC_REALVIRTUAL, realVirtual);
    int remove = d->m_bSelRemove, filter = d->m_bSelFilter, cross = d->m_bSelCross, invert = d->m_bSelInvert;
    DDX_Check(pDX, IDC_REMOVE, remove);
    DDX_Check(pDX, IDC_FILTER_ON, filter);
    DDX_Check(pDX, IDC_CROSS, cross);
    DDX_Check(pDX, IDC_INVERT, invert);
    if (!pDX->IsSaving()) {
        DDX_Text(pDX, IDC_COUNT, m_nSelCount);
        return;
    }
    // A list without a selected row yields a negative index, and the document then keeps its mode.
    // This covers multi-point mode on a page whose multi-point row was removed.
    if (index >= 0) ckModeOfItem(itemOfComboIndex(index), d->m_nSelKind, d->m_bSelPickOnly);
    if (realVirtual >= 0) d->m_nSelRealVirtual = realVirtual;
    d->m_bSelRemove = remove ? 1 : 0;
    d->m_bSelFilter = filter ? 1 : 0;
    d->m_bSelCross = cross ? 1 : 0;
    d->m_bSelInvert = invert ? 1 : 0;
}

BOOL CKPropPgSelect::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_nHelpID = _ZilGetCommandHelpID(IDD, 1);
    if (CKOpSelK* op = selOp()) {
        if (!op->ckHasEndButton()) ShowDlgItem(UINT(IDC_END), FALSE);
        const int cmd = op->ckGetCmdID();
        if ((cmd == kCmdSymbReg || cmd == kCmdSymbRegDyn) && m_cbMode && !m_bNoMultiPoint) {
            // Removal and flag belong together: without the flag, index 3 would be read as
            // multi-point (mode 2) instead of symbol (mode 3). The flag also keeps a second
            // initialization from removing another row.
            m_cbMode->removeItem(3);
            m_bNoMultiPoint = true;
        }
        if (cmd == kCmdSelect || cmd == kCmdGroup)
            if (auto* select = dynamic_cast<CKOpSelect*>(op); select && select->ckIsKeepSelType9())
                EnableDlgItem(UINT(IDC_MODE), FALSE);
    }
    ckUpdateApply(TRUE);
    return TRUE;
}

// Kind 2 is the multi-point mode, item 3 of the list.
BOOL CKPropPgSelect::ckIsUpdateOnShow() { return (m_pDoc && m_pDoc->m_nSelKind == 2) ? TRUE : FALSE; }

// True if one of three filters is active: the element record, a checked name and value pair, or
// the EV filter. fromSaved only chooses which element record is tested, the saved copy or the live
// one; the other two tests are the same either way.
BOOL CKPropPgSelect::filterStatus(BOOL fromSaved) const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    if (!base) return FALSE;
    _CZlFilterECPLLG& record = fromSaved ? base->theFilterSelB() : base->theFilterSel();
    record.ckDetectSelcFilter();
    if (record.ckGetFilterSelStatus()) return TRUE;
    const _CZlFilterProp* prop = base->ckGetFilterPropSel();
    if (prop && prop->ckGetChkedPropCn() > 0) return TRUE;
    return base->theFilterSelEV().isEV_ON() ? TRUE : FALSE;
}

// With up to two points the multi-point button offers a cross selection, and from the third point
// on it ends the multi-point input. The end button is only enabled or disabled for commands that
// have one; for others it stays hidden.
void CKPropPgSelect::updateEndButtons() {
    CKOpSelK* op = selOp();
    if (!op) return;
    const BOOL multi = op->ckHasPolyEndButton();
    if (multi)
        if (QWidget* w = GetDlgItem(IDC_POLY_END))
            if (auto* b = qobject_cast<QPushButton*>(w))
                b->setText(op->m_nSelPoint > 2 ? QStringLiteral(u"多点終了") : QStringLiteral(u"ｸﾛｽ選択"));
    ShowDlgItem(UINT(IDC_POLY_END), multi);
    EnableDlgItem(UINT(IDC_POLY_END), op->ckIsEnableSelPoly());
    const BOOL forCommand = op->ckHasEndButton();
    ShowDlgItem(UINT(IDC_END), forCommand);
    if (forCommand) EnableDlgItem(UINT(IDC_END), op->ckIsEnableTermpoint());
}

void CKPropPgSelect::ckUpdatePage(int mode) {
    CKOpSelK* op = selOp();
    if (!op || !m_pDoc || !isServedCommand()) return;
    CZlBase* base = op->ckGetBase();
    CZlEntGrp* grp = op->ckThisEntGrp();
    const int selCn = grp ? grp->ckGetSelCn() : 0;
    const int entCn = grp ? grp->ckGetEntCn() : 0;
    m_nSelCount = selCn;
    EnableDlgItem(UINT(IDC_NEXT), op->ckIsEnableSelectNext());
    // Needs at least one entity still unselected: 3 of 5 enables it, while 5 of 5 or an empty
    // group disables it.
    EnableDlgItem(UINT(IDC_SELALL), entCn > 0 && selCn < entCn);
    EnableDlgItem(UINT(IDC_SELCLEAR), selCn > 0);
    EnableDlgItem(UINT(IDC_RESTORE), base && base->ckOnUpdateSelRestore());
    updateEndButtons();
    EnableDlgItem(UINT(IDC_FILTER_ON), !op->ckIsSymbolSelMode());
    const _CZlFilterProp* pairs = base ? base->ckGetFilterPropSel() : nullptr;
    EnableDlgItem(UINT(IDC_ATTR_FILTER), pairs && !pairs->m_keys.isEmpty());
    // The switch follows the live filter, and it must be set before the exchange below so the
    // check box shows the new state.
    m_pDoc->m_bSelFilter = filterStatus(FALSE) ? 1 : 0;
    // A positive mode is turned into 0, so a refresh never stores the controls over the document's
    // settings; negative modes pass through unchanged.
    ckExchange(mode < 0 ? mode : 0, -1);
}

// The command is told of the change twice: first while the document still holds the old mode, then
// after the new one is stored. Whether the filter is saved or restored is decided after the
// exchange, so it depends on the mode just chosen.
void CKPropPgSelect::OnSelChangeMode() {
    CKOpSelK* op = selOp();
    if (!op || !m_pDoc) return;
    op->ckOnSelModeChange();
    ckExchange(1, -1);
    if (op->ckIsSymbolSelMode())
        op->ckSaveFilterSel();
    else
        op->ckRestoreFilterSel();
    m_pDoc->ckEmptySelNextAr();
    EnableDlgItem(UINT(IDC_NEXT), FALSE);
    op->ckOnSelModeChange();
    ckNotifyOpe();
    updateEndButtons();
}

void CKPropPgSelect::OnSelChangeRealVirtual() {
    if (!m_pOpe || !m_pDoc) return;
    ckExchange(1, -1);
    m_pDoc->ckEmptySelNextAr();
    EnableDlgItem(UINT(IDC_NEXT), FALSE);
    ckNotifyOpe();
}

void CKPropPgSelect::OnCheckFilter() {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    if (!base || !m_pDoc) return;
    ckExchange(1, -1);
    m_pDoc->ckEmptySelNextAr();
    EnableDlgItem(UINT(IDC_NEXT), FALSE);
    // A switch turned on without any filter part set turns itself off again.
    if (m_pDoc->m_bSelFilter) m_pDoc->m_bSelFilter = filterStatus(TRUE) ? 1 : 0;
    // Turning on copies the saved element record into the live one before applying it, matching
    // the saved record that the test above looked at.
    if (m_pDoc->m_bSelFilter) {
        base->theFilterSel() = base->theFilterSelB();
        base->ckSetFilterSel();
    } else {
        base->ckInvalidFilterSel();
    }
    ckUpdateApply(TRUE);
    ckNotifyOpe();
}

void CKPropPgSelect::OnCheckSwitch() {
    if (!m_pOpe || !m_pDoc) return;
    ckExchange(1, -1);
    ckUpdateApply(TRUE);
    ckNotifyOpe();
}

void CKPropPgSelect::OnSelectCommand(int id) {
    CZilDoc* d = m_pDoc;
    if (!d || !m_pOpe) return;
    switch (id) {
    case IDC_SELALL:
        d->OnSelectAll();
        break;
    case IDC_SELCLEAR:
        d->OnSelectClear();
        break;
    case IDC_RESTORE:
        d->OnSelectRestore();
        break;
    // Next candidate and reverse return directly, without the ckUpdateApply that follows the other
    // three commands.
    case IDC_NEXT:
        d->OnSelectNext();
        return;
    case IDC_REVERSE:
        d->OnSelectReverse();
        return;
    default:
        return;
    }
    ckUpdateApply(TRUE);
}

// The group command ends through a posted message; the others receive a termination point
// directly. Candidates are dropped first in both cases.
void CKPropPgSelect::OnEnd() {
    if (!m_pOpe || !m_pDoc) return;
    m_pDoc->ckEmptySelNextAr();
    if (m_pOpe->ckGetCmdID() == kCmdGroup)
        m_pOpe->ckPostCmdMessage(kCmdGroupEnd);
    else
        m_pOpe->ckOnInputTermpoint(0);
}

void CKPropPgSelect::OnPolyEnd() {
    if (!m_pOpe || !m_pDoc) return;
    m_pDoc->ckEmptySelNextAr();
    m_pOpe->ckOnSelPoly(0);
}

void CKPropPgSelect::OnFilter() {
    CKOpSelK* op = selOp();
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    if (!op || !base || !m_pDoc) return;
    CZlEntGrp* grp = op->ckThisEntGrp();
    CDlgFilterSheet sheet(QStringLiteral(u"フィルタ"), nullptr, 0);
    int kind = 0, pen = 0, ltype = 0, layer = 0, group = 0;
    MCOLOR colour;
    // The first selected entity is handed to the sheet as guide, and only when the command can
    // supply filter data and something is selected; otherwise guide stays null.
    CZlEnt* guide = nullptr;
    if (op->ckGetSelEntFilterData(&kind, &colour, &pen, &ltype, &layer, &group) && grp && grp->ckGetSelCn() > 0)
        guide = grp->ckGetEntAt(grp->ckGetSelAt(0));
    CDlgFilterSheet::sm_pcZlBase = base;
    sheet.ckSetDlgData(op->ckIsSymbolSelMode(), guide, op->ckGetCmdID() == kCmdOffset ? 1 : 0, grp);
    if (sheet.DoModal() != IDOK) return;
    base->ckSetFilterSel();
    m_pDoc->m_bSelFilter = 1;
    // The check box has to show the new switch before OnCheckFilter runs, because that handler
    // starts by storing the controls: an old unchecked box would reset the 1 just set.
    // OnCheckFilter may still clear the switch if no filter part is set.
    ckExchange(0, -1);
    OnCheckFilter();
}

void CKPropPgSelect::OnAttrFilter() {
    CKOpSelK* op = selOp();
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    _CZlFilterProp* pairs = base ? base->ckGetFilterPropSel() : nullptr;
    if (!pairs || !m_pDoc) return;
    CPdlgSelPropFilter dialog(m_pDoc->ckGetMainFrameWnd());
    // The dialog gets the base's own pair filter, not a copy. After OK the steps and their order
    // are those of OnFilter.
    dialog.m_pPropFilter = pairs;
    if (dialog.DoModal() != IDOK) return;
    base->ckSetFilterSel();
    m_pDoc->m_bSelFilter = 1;
    ckExchange(0, -1);
    OnCheckFilter();
}

// Only real notifications are handled here; calls with a cmdUI, unknown IDs and other notification
// codes, such as a list merely dropping down, fall through to the base class.
BOOL CKPropPgSelect::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        const bool click = code == int(BN_CLICKED);
        switch (int(id)) {
        case IDC_MODE:
            if (code != int(CBN_SELCHANGE)) break;
            OnSelChangeMode();
            return TRUE;
        case IDC_REALVIRTUAL:
            if (code != int(CBN_SELCHANGE)) break;
            OnSelChangeRealVirtual();
            return TRUE;
        case IDC_FILTER_ON:
            if (!click) break;
            OnCheckFilter();
            return TRUE;
        case IDC_REMOVE:
        case IDC_CROSS:
        case IDC_INVERT:
            if (!click) break;
            OnCheckSwitch();
            return TRUE;
        case IDC_SELALL:
        case IDC_SELCLEAR:
        case IDC_RESTORE:
        case IDC_NEXT:
        case IDC_REVERSE:
            if (!click) break;
            OnSelectCommand(int(id));
            return TRUE;
        case IDC_END:
            if (!click) break;
            OnEnd();
            return TRUE;
        case IDC_POLY_END:
            if (!click) break;
            OnPolyEnd();
            return TRUE;
        case IDC_FILTER:
            if (!click) break;
            OnFilter();
            return TRUE;
        case IDC_ATTR_FILTER:
            if (!click) break;
            OnAttrFilter();
            return TRUE;
        default:
            break;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
