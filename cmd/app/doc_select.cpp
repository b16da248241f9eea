// The document's commands on the selection as a whole (select all, reverse, clear, restore,
// next, delete) and the switch of the selection operation to the one that suits what is
// selected. The selection lives in the edited group; the document decides which operation
// owns it and what to redraw.

#include "cmd/app/cmd_table.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cursors.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/op_doc.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "ui/frame/ex_frame.h"

#include <vector>

namespace {

// Commands during which the selection commands select symbols only (ID_SYMB_REG_OUT: kind 2,
// ID_SYMB_DYN_OUT: kind 1) or everything passing the options (ID_SET_GROUP), without switching
// the operation.
// The pick mode of the selection command that selects symbols (select-all kind 3).
constexpr int kSymbPickMode = 15;

// The hint kinds of the redraws.
constexpr LPARAM kHintAll = 0;
constexpr LPARAM kHintRegion = 1;
// A region redraw that keeps the overlay out of the update.
constexpr LPARAM kHintRegionNoOpe = 0x20001;

int currentCmd(const CZilDoc* doc) { return doc->ckGetOperate() ? doc->ckGetOperate()->ckGetCmdID() : 0; }

CKOpSelK* selectionOp(const CZilDoc* doc) { return dynamic_cast<CKOpSelK*>(doc->ckGetOperate()); }

// The selection command itself (1011), null while another operation is current.
CKOpSelK* selectCmd(const CZilDoc* doc) {
    CKOpSelK* op = selectionOp(doc);
    return op && op->ckGetCmdID() == int(ID_SELECT) ? op : nullptr;
}

// The selection options of the document, as the group's select-all takes them.
int clineOption(const CZilDoc* doc) { return doc->m_nOpState[0]; }
int filterOption(const CZilDoc* doc) { return doc->m_nOpState[1]; }

// Starts the default command from a selection command. The default command clears the
// selection through OnSelectClear, which may start it again when it did not take: the depth
// keeps that from recursing.
void startDefault(CZilDoc* doc) {
    static int depth = 0;
    if (depth > 0) return;
    ++depth;
    doc->OnToolDefault(doc);
    --depth;
}

// The kind of select-all and whether the operation is switched afterwards, for the operation
// that is current; any operation but the selection command first gives way to the default
// command.
struct SelectAllMode {
    int kind = 0;
    bool switchOp = true;
};

SelectAllMode selectAllMode(CZilDoc* doc) {
    switch (currentCmd(doc)) {
    case int(ID_SYMB_REG_OUT):
        return {2, false};
    case int(ID_SYMB_DYN_OUT):
        return {1, false};
    default:
        break;
    }
    if (CKOpSelK* sel = selectCmd(doc)) return {sel->ckGetSelMode() == kSymbPickMode ? 3 : 0, true};
    startDefault(doc);
    return {0, true};
}

// The redraw of one region of the drawing in every view (nothing for the empty state).
void redrawRegion(CZilDoc* doc, const CKDReg2D& reg, LPARAM hint = kHintRegion) {
    if (reg.vmin.x > reg.vmax.x || reg.vmin.y > reg.vmax.y) return;
    CKDReg2D copy = reg;
    doc->UpdateAllViews(nullptr, hint, &copy);
}

// The region of the selection, taken with every view's surface collecting; the empty state
// when nothing is selected.
CKDReg2D selectionRegion(CZilDoc* doc, CZlEntGrp* grp) { return doc->ckGetSelRegAllViews(grp); }

// After select-all or reverse: when the operation may be switched, a selection operation
// rebuilds its dragged nodes and the operation is switched; otherwise the sheet follows the
// operation that stays.
void switchAfterSelect(CZilDoc* doc, bool switchOp) {
    if (!switchOp) {
        doc->ckChangePropSheet(0, 0);
        return;
    }
    if (CKOpSelK* op = selectionOp(doc)) op->ckRebuildDragNodes(1, 0);
    doc->ckChxSelOperate();
}

// The selection command notes a changed selection count in the style bar.
void noteCountChange(CZilDoc* doc, CZlEntGrp* grp, int before) {
    if (grp->ckGetSelCn() == before) return;
    if (CKOpSelK* sel = selectCmd(doc)) sel->ckUpdateStyleBarState();
}

} // namespace

// ---- switching the selection operation ----

void CZilDoc::OnChxSelOperate() { ckChxSelOperate(); }

void CZilDoc::ckChxSelOperate() {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    const int kind = grp->ckDetectOpSelEnt();
    CKOperate* cur = m_pOperate;
    const bool same = cur && cur->ckGetCmdID() == int(ID_SELECT) && cur->ckGetSelKind() == kind;
    if (!same) {
        if (CKOperate* op = ckNewSelOperate(kind)) {
            ckNewOperate(op, ID_SELECT, this, 0, 1, 0);
            kSetCursor(IDC_ARROW);
        } else if (m_pOperate) {
            m_pOperate->ckRefreshPropSheet(1, 1);
        }
    }
    if (!CkPropertySheet::sm_PinOn && m_pOperate) m_pOperate->ckPostSheetCode1(0);
}

// ---- select all, reverse, clear, restore, next ----

void CZilDoc::OnSelectAll() {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    const int before = grp->ckGetSelCn();
    if (currentCmd(this) == int(ID_SET_GROUP)) {
        grp->ckSelectAll(1, clineOption(this), 1, filterOption(this), 0, 1);
        UpdateAllViews(nullptr, kHintAll);
        return;
    }
    const SelectAllMode mode = selectAllMode(this);
    grp = thisEntGrp();
    grp->ckSelectAll(1, clineOption(this), 1, filterOption(this), mode.kind, 1);
    redrawRegion(this, selectionRegion(this, grp), kHintRegion | ZLHINT_SELONLY);
    switchAfterSelect(this, mode.switchOp);
    noteCountChange(this, grp, before);
}

void CZilDoc::OnSelectReverse() {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    std::vector<int> old;
    for (int i = 0; i < grp->ckGetSelCn(); ++i) old.push_back(grp->ckGetSelAt(i));
    const CKDReg2D oldReg = selectionRegion(this, grp);
    const SelectAllMode mode = selectAllMode(this);
    grp = thisEntGrp();
    grp->ckSelectAll(1, clineOption(this), 1, filterOption(this), mode.kind, 1);
    if (!old.empty()) grp->ckSelOffArray(int(old.size()), old.data());
    switchAfterSelect(this, mode.switchOp);

    CKDReg2D reg;
    reg.kPreReg();
    CKDReg2D part;
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 0);
    if (grp->ckGetReg2D(&part)) reg.kExpand(part);
    if (grp->ckGetReg2DCline(&part)) reg.kExpand(part);
    if (grp->ckGetSelReg2D(&part)) reg.kExpand(part);
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    if (oldReg.vmin.x <= oldReg.vmax.x) reg.kExpand(oldReg);
    redrawRegion(this, reg);
}

void CZilDoc::OnSelectClear() {
    const int cmd = currentCmd(this);
    const bool switchOp =
        cmd != int(ID_SYMB_REG_OUT) && cmd != int(ID_SYMB_DYN_OUT) && cmd != int(ID_SET_GROUP);
    if (switchOp && !selectCmd(this)) startDefault(this);
    CZlEntGrp* grp = thisEntGrp();
    if (!grp || grp->ckGetSelCn() == 0) return;
    ckDisableEditTextAll();
    const bool all = grp->ckGetSelCn() >= grp->ckGetEntCn();
    const CKDReg2D reg = all ? CKDReg2D() : selectionRegion(this, grp);
    grp->ckSelectAll(0, clineOption(this), 0, filterOption(this), 0, 1);
    // The selection command's grips go before the views are redrawn, so that none is left.
    if (switchOp)
        if (CKOpSelK* op = selectionOp(this)) op->ckRebuildDragNodes(1, 0);
    if (all) UpdateAllViews(nullptr, kHintAll);
    else redrawRegion(this, reg);
    if (!switchOp) return;
    if (CZlBase* base = ckGetDBase()) base->ckClearAllSelMaskBit(1);
    ckChxSelOperate();
}

void CZilDoc::OnSelectRestore() {
    int kind = 0;
    bool switchOp = false;
    switch (currentCmd(this)) {
    case int(ID_SYMB_REG_OUT):
        kind = 2;
        break;
    case int(ID_SYMB_DYN_OUT):
        kind = 1;
        break;
    case int(ID_SET_GROUP):
        break;
    default:
        startDefault(this);
        switchOp = true;
        break;
    }
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    const int before = grp->ckGetSelCn();
    if (base->ckOnSelRestore(kind) && grp->ckGetSelCn() > 0) {
        redrawRegion(this, selectionRegion(this, grp));
        if (switchOp) ckChxSelOperate();
    }
    noteCountChange(this, grp, before);
    if (CKOpSelK* sel = selectCmd(this)) sel->ckRebuildDragNodes(1, 0);
}

void CZilDoc::OnSelectNext() {
    if (CKOpSelK* op = selectionOp(this)) op->ckOnSelectNext(-1);
}

// ---- delete ----

void CZilDoc::OnEditDelete() {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    base->ckClearAllSelMaskBit(0);
    auto* op = new CKOpSeledEdit;
    _ckNewOperate(op);
    op->ckInitialize(this, this, base, ID_EDIT_DELET, 4, 0);

    CZlEntGrp* grp = thisEntGrp();
    const int count = grp->ckGetEntCn();
    CKDReg2D reg;
    reg.kPreReg();
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 0);
    // The group answers 1 once the selection is resolved, even when it kept every entity
    // (protected ordinate origins): only a smaller group counts as deleted.
    const bool deleted = grp->ckCmdDel(nullptr, 0, &reg, 0) && grp->ckGetEntCn() < count;
    if (deleted) {
        SetModifiedFlag(TRUE);
        redrawRegion(this, reg);
    }
    CKDC::s_ckEndGetReg2DAllViews(collecting);

    m_nCurrCmdID = ID_EDIT_DELET;
    OnToolDefault(this);
    ckChangePropSheet(0, 0);
}

void CZilDoc::OnUpdateEditPaste(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_nCurrCmdID == ID_EDIT_KPASTE ? 1 : 0);
    // A drawing block or a picture can be pasted: other programs' objects cannot be embedded.
    cmdUI->Enable(!ckIsCmdLocked() && m_nCurrCmdID != ID_EDIT_KPASTE && (zlclip::hasBlock() || zlclip::hasPicture()));
}

// ---- services ----

void CZilDoc::ckExClearSel(int a, int b, int c) { ckClearSelWithHint(a, b, c, kHintRegionNoOpe); }

void CZilDoc::ckClearSel(int a, int b, int c) { ckClearSelWithHint(a, b, c, kHintRegion); }

void CZilDoc::ckClearSelWithHint(int a, int b, int c, LPARAM hint) {
    if (ckIsEmpty(1)) return;
    CZlEntGrp* grp = thisEntGrp();
    if (!grp || grp->ckExGetSelCn() == 0) return;
    CKDReg2D reg;
    reg.kPreReg();
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 0);
    if (!grp->ckExGetSelReg2D(&reg)) reg.kPreReg();
    grp->ckExSelectAll(0, a, b, c);
    redrawRegion(this, reg, hint);
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    tvui::RequestCmdUIUpdate();
}

void CZilDoc::ckClearClipSel() {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    CKDReg2D reg;
    reg.kPreReg();
    const bool measured = grp->ckGetClipSelReg2D(&reg) != 0;
    if (grp->ckClearClipSel() && measured) redrawRegion(this, reg, kHintRegion);
}

void CZilDoc::ckEmptySelNextAr() {
    if (CZlBase* base = ckGetDBase()) base->ckEmptySelNextAr();
}

void CZilDoc::ckDisableEditTextAll() {
    for (CZilViewBase* v : ckGetViews())
        if (auto* view = dynamic_cast<CZilView*>(v)) view->ckDisableTextEdit();
}
