// The document's enabling rules: the update handler of the operation range 1000-1899 with its
// check mark, the update handlers of single commands and the two rules the view and frames ask
// for (quick replace, PDF output).

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/mvar.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"

namespace {

// Selection kind of a parts list; entity types of a block and an image.
constexpr int kSelKindPartsList = 46;
constexpr int kTypeBlock = 99;
constexpr int kTypeImage = 55;

// The one selected entity of the edited group, null unless exactly one is selected.
CZlEnt* onlySelected(const CZilDoc* doc) {
    CZlEntGrp* grp = doc->thisEntGrp();
    if (!grp || grp->ckGetSelCn() != 1) return nullptr;
    // The count test above makes position 0 valid. The selection holds indices into the group, so
    // the entity takes a second lookup.
    return grp->ckGetEntAt(grp->ckGetSelAt(0));
}

// Both ends belong to the range, so the identifiers first to last must be numbered without foreign
// ones between them.
bool enableInRange(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

// The operations that edit the selection: the selection command, the select-and-modify
// operations and (for the plain edit test) the clip command.
bool isSelEditOperation(CKOperate* op, bool withClip) {
    if (!op) return false;
    const UINT id = UINT(op->ckGetCmdID());
    return id == ID_SELECT || op->ckIsSelEditOp() || (withClip && id == ID_EDIT_CLIP);
}

} // namespace

// ---- selection tests ----

int CZilDoc::ckIsEnableSelEdit() {
    // The clip command counts as an editing operation here, unlike in ckIsEnableCheckMdfAnnotate.
    // A running operation alone is not enough: at least one entity must be selected.
    if (!isSelEditOperation(m_pOperate, true)) return 0;
    CZlEntGrp* grp = thisEntGrp();
    return grp && grp->ckGetSelCn() > 0 ? 1 : 0;
}

int CZilDoc::ckIsEnableSelEditSymb() {
    // Narrows ckIsEnableSelEdit, so a symbol edit is never offered where a plain edit is refused.
    if (!ckIsEnableSelEdit()) return 0;
    CZlEntGrp* grp = thisEntGrp();
    return grp && grp->ckIsSymbEditAble() ? 1 : 0;
}

int CZilDoc::ckIsEnableCheckMdfAnnotate() {
    if (!isSelEditOperation(m_pOperate, false)) return 0;
    CZlEntGrp* grp = thisEntGrp();
    return grp && grp->coIsEnableAnnScaleSel(_CKMVar::sm_bAnnScaleBlkElm) ? 1 : 0;
}

// ---- the operation range ----

int CZilDoc::ckOpeCommandRule(UINT id, int* markable) {
    // The state is gathered once, then the first matching branch below decides, so a special case
    // must stand above a range that contains it. An identifier without a branch reaches the last
    // else and is enabled unless commands are locked. The answer is 1 or 0; markable is written on
    // each call and must not be null.
    const bool locked = ckIsCmdLocked() != 0;
    const bool inPlace = ckIsInPlace() != 0;
    const bool blockEdit = IsBlkEditing() != 0;
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    const int entities = grp ? grp->ckGetEntCn() : 0;
    *markable = 1;
    // Hands its argument through unchanged and clears markable on the way: never(true) enables a
    // command that still gets no check mark.
    const auto never = [markable](bool on) {
        *markable = 0;
        return on;
    };
    // Tests for identifiers that do not lie side by side; enableInRange covers the runs.
    const auto is = [id](std::initializer_list<UINT> ids) {
        for (UINT i : ids)
            if (i == id) return true;
        return false;
    };
    bool on = false;
    // These commands open no lasting state to show, so the rule goes through never and they carry
    // no check mark.
    if (is({ID_FILE_ADDREF, ID_FILE_PRINT_SHEETSET}) || enableInRange(id, ID_MPARAM_FIRST, ID_MPARAM_CORNER))
        on = never(!locked && !blockEdit);
    else if (is({ID_FILE_PRINT_MODIFY, ID_FILE_PRINT_MOVE}))
        on = !locked && !blockEdit && base && base->ckIsPrintOrgVtOn();
    else if (id == ID_EDIT_MDFANNOTATE)
        on = !locked && ckIsEnableCheckMdfAnnotate();
    else if (id == ID_BLOCK_MERGE)
        on = !locked && ckIsEnableSelEdit() && grp && grp->ckIsEnableMerBlockSel();
    else if (enableInRange(id, ID_COPY, ID_COPY_LAYER) || is({ID_COPY_AXISMIRROR, ID_MOVE_AXISMIRROR, ID_MOVE_ARRAY}) ||
             enableInRange(id, ID_MOVE, ID_MOVE_REL))
        on = !locked && ckIsEnableSelEdit();
    else if (id == ID_CHX_ORDER_UP || id == ID_CHX_ORDER_DOWN)
        on = !locked && ckIsEnableSelEdit() && grp && grp->ckIsEnableChxOrderSel(id == ID_CHX_ORDER_UP ? 0 : 1, 0);
    else if (is({ID_INPUT_IMAGE, ID_SYMB_LOCATE, ID_SYMB_LOCATE_CHX, ID_MPARAM_PUT_PIC, ID_MPARAM_PUT_SYM}))
        on = !locked && !inPlace;
    else if (id == ID_INPUT_CMDLIN)
        on = true;
    else if (id == ID_SYMB_LOCATE_BASE)
        on = !locked && !blockEdit && !inPlace;
    else if (id == ID_SYMB_REG)
        on = !locked && grp && grp->ckIsEnableRegSymbSel();
    else if (id == ID_SYMB_REG_OUT)
        on = !locked && grp && grp->ckIsEnableRegSymb();
    else if (id == ID_SYMB_DYN)
        on = !locked && grp && grp->ckIsEnableDynaRegSymbSel();
    else if (id == ID_SYMB_DYN_OUT)
        on = !locked && grp && grp->ckIsEnableDynaRegSymb();
    else if (enableInRange(id, ID_SYMB_COPY, ID_SYMB_COPY_ARRAY) || enableInRange(id, ID_SYMB_MOVE, ID_SYMB_MOVE_ROT) ||
             id == ID_SYMB_MOVE_ARRAY)
        on = !locked && ckIsEnableSelEditSymb();
    else if (id == ID_SYMB_CHXPNT)
        on = !locked && base && base->ckGetSymbCn() > 0;
    else if (id == ID_DEL_MARKUP)
        on = never(base && base->ckGetMarkupCn() > 0);
    else if (is({ID_MPARAM_EXEC, ID_MPARAM_EFFECTPNT, ID_MPARAM_EXECSS}))
        on = !locked && !blockEdit && base && base->ckGetParamCn() > 0;
    else if (is({ID_CAL_LENTH, ID_CAL_AREA}))
        on = !locked && entities > 0;
    else if (is({ID_SET_SHOWFILT, ID_SET_ENV, ID_ZOOM_ALL, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_RECT_IN,
                 ID_ZOOM_RECT_OUT, ID_VIEW_CLIPSCROLL, ID_VIEW_CENTERINGSCROLL, ID_TOOL_DEFAULT}) ||
             enableInRange(id, ID_WINDOW_2DIV, ID_WINDOW_4DIV))
        on = true;
    else if (id == ID_SET_LAYER)
        on = !_CKMVar::sm_bBlankEditMode;
    else if (enableInRange(id, ID_SET_ORGPOINT, ID_SET_ORGPOINTREL))
        on = !locked && !blockEdit;
    else if (id == ID_OPE_NOCLASS || id == ID_AUTO_PATTERN) {
        // Both commands share the condition, but only ID_AUTO_PATTERN loses its check mark.
        on = !locked && !inPlace;
        if (id == ID_AUTO_PATTERN) *markable = 0;
    } else if (id == ID_IMAGE_EDIT) {
        // Needs exactly one selected entity, and that an image; two selected images give null from
        // onlySelected and disable the command.
        CZlEnt* ent = onlySelected(this);
        on = never(ent && ent->ckType() == kTypeImage);
    } else
        on = !locked;
    return on ? 1 : 0;
}

void CZilDoc::OnUpdateOpeCommand(CCmdUI* cmdUI) {
    const UINT id = cmdUI->m_nID;
    // A command of the document's own, or of the view (which comes first on the road and
    // has no update handler for it), is enabled by its handler.
    CCmdUI probe(nullptr, id);
    CZilView* view = ckGetActiveView();
    if (cmdMap().HasSingleCommand(id) || (view && view->OnCmdMsg(id, CN_COMMAND, &probe))) {
        // Passes the request on to the next target of the command route; the rule for the range
        // must not decide for a command that has a handler of its own.
        cmdUI->ContinueRouting();
        return;
    }
    int markable = 0;
    const int on = ckOpeCommandRule(id, &markable);
    // A command whose row starts nothing stays disabled whatever the rule says.
    cmdUI->Enable(on && ckCmdStartsSomething(id) ? TRUE : FALSE);
    // An operation in this state suppresses the mark even for the command that is current.
    const bool noMarks = m_pOperate && (m_pOperate->ckGetState() & OPST_NOCHECKMARK);
    // Three conditions meet here: the rule allows a mark, the operation does not suppress it, and
    // the command is the current one. Enabling plays no part, so a disabled command can still be
    // shown as current.
    cmdUI->SetCheck(markable && !noMarks && id == m_nCurrCmdID ? 1 : 0);
    // Without a row a later target may still handle the command and enable it.
    if (!ckFindCmdRow(id)) cmdUI->ContinueRouting();
}

// ---- single commands ----

void CZilDoc::ckEnableHandled(CCmdUI* cmdUI, bool on) {
    // The common end of the single-command handlers. A command is enabled when its own rule holds
    // and something would run it, either a handler in the document's map or a table row that
    // starts something. The handlers therefore state only their own condition.
    const UINT id = cmdUI->m_nID;
    const bool handled = cmdMap().HasSingleCommand(id) || ckCmdStartsSomething(id);
    cmdUI->Enable(on && handled ? TRUE : FALSE);
}

void CZilDoc::OnUpdateSelectAll(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    const int entities = grp ? grp->ckGetEntCn() : 0;
    // The count is 0 without a group, so the test entities > 0 also guards the use of grp to its
    // right and has to stay before it. With 10 entities the command is enabled up to 9 selected
    // and disabled at 10.
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && entities > 0 && grp->ckGetSelCn() < entities);
}

void CZilDoc::OnUpdateSelectNext(CCmdUI* cmdUI) {
    // The cast gives null both for no operation and for one of another class, so a single test
    // covers the two cases.
    auto* sel = dynamic_cast<CKOpSelK*>(m_pOperate);
    ckEnableHandled(cmdUI, sel && !ckIsCmdLocked() && sel->ckIsEnableSelectNext());
}

void CZilDoc::OnUpdateSelectClear(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && grp && grp->ckGetSelCn() > 0);
}

void CZilDoc::OnUpdateSelectRestore(CCmdUI* cmdUI) {
    CZlBase* base = ckGetDBase();
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && base && base->ckOnUpdateSelRestore());
}

void CZilDoc::OnUpdateEditDelete(CCmdUI* cmdUI) { ckEnableHandled(cmdUI, !ckIsCmdLocked() && ckIsEnableSelEdit()); }

void CZilDoc::OnUpdateSymbDel(CCmdUI* cmdUI) { ckEnableHandled(cmdUI, !ckIsCmdLocked() && ckIsEnableSelEditSymb()); }

void CZilDoc::OnUpdateBlockSeparate(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // One block in the count is enough; other entities may be selected beside it.
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && grp && grp->theSelCnAr().theCn().kGetBlockCn() > 0);
}

void CZilDoc::OnUpdateBlockEdit(CCmdUI* cmdUI) {
    // A block edit needs one definite block, so a selection of several entities disables it even
    // if all of them are blocks.
    CZlEnt* ent = onlySelected(this);
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && ent && ent->ckType() == kTypeBlock);
}

void CZilDoc::OnUpdateBlockEditBack(CCmdUI* cmdUI) { ckEnableHandled(cmdUI, !ckIsCmdLocked() && IsBlkEditing()); }

void CZilDoc::OnUpdateChxOrderUpMost(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // The first argument 0 stands for upwards, as in ckOpeCommandRule; the second is 1 here for
    // the move to the very end and 0 there for the single step.
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && ckIsEnableSelEdit() && grp && grp->ckIsEnableChxOrderSel(0, 1));
}

void CZilDoc::OnUpdateChxOrderDownMost(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && grp && grp->ckIsEnableChxOrderSel(1, 1));
}

void CZilDoc::OnUpdateMergeEnt(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // Only the selection command itself will do. The select-and-modify operations that
    // isSelEditOperation accepts are not enough here.
    ckEnableHandled(cmdUI, m_nCurrCmdID == ID_SELECT && grp && grp->ckIsEnableMerge());
}

void CZilDoc::OnUpdateInterpolateArc(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && grp && grp->ckIsArcAble());
}

void CZilDoc::OnUpdatePlistSplit(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // The count is tested first, so the kind is asked only for a single entity.
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && grp && grp->ckGetSelCn() == 1 &&
                               grp->ckDetectOpSelEnt() == kSelKindPartsList);
}

void CZilDoc::OnUpdateSetLayer(CCmdUI* cmdUI) {
    // Serves the show, hide and reverse commands of the layers too, so blank edit mode disables
    // them together with the layer setting.
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && !_CKMVar::sm_bBlankEditMode);
}

void CZilDoc::OnUpdateClineRoot(CCmdUI* cmdUI) {
    // The operation of the active document decides, which may be another document than the one
    // asked; without an active document this one answers.
    CZilDoc* doc = s_ckGetActiveDocument();
    if (!doc) doc = this;
    // Enabled only while an interrupting operation is running, the same test that ckOnEscape makes
    // before it calls OnCLineRoot.
    ckEnableHandled(cmdUI, dynamic_cast<CKOpInterupt*>(doc->m_pOperate) != nullptr);
}

namespace {

bool frameLocked() {
    // Asks the lock of the main frame, not that of the document. Without a main frame of this
    // class nothing counts as locked.
    auto* frame = dynamic_cast<CMainFrame*>(tvui::mainWindow());
    return frame && frame->ckIsCmdLocked();
}

} // namespace

void CZilDoc::OnUpdateClineAllDel(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // Offered only while no construction line is selected. With 5 lines in the group and 1 of them
    // selected the command is disabled.
    ckEnableHandled(cmdUI, !frameLocked() && grp && grp->ckGetCLineCn() > 0 && grp->ckGetSelCLineCn() == 0);
}

void CZilDoc::OnUpdateClineAllDelB(CCmdUI* cmdUI) {
    // Outside a block edit the edited group is the root group.
    CZlEntGrp* grp = thisEntGrp();
    // The edited group stands in for the root group here, which holds only outside a block edit;
    // the IsBlkEditing test keeps that true.
    ckEnableHandled(cmdUI, !frameLocked() && !IsBlkEditing() && grp && grp->ckGetSelCLineCn() == 0 &&
                               ckGetDBase()->coIsAbleDelAllCLineB());
}

void CZilDoc::OnUpdateFileSave(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // A named drawing emptied since it was saved has its emptiness to save.
    const bool content = grp && (grp->ckGetEntCn() > 0 || (!GetPathName().isEmpty() && IsModified()));
    // An unnamed drawing without entities has nothing to save and stays disabled, while a named
    // one that is empty and modified passes. A block edit has to be left before saving.
    ckEnableHandled(cmdUI, !ckIsCmdLocked() && !IsBlkEditing() && content &&
                               dynamic_cast<CMainFrame*>(tvui::mainWindow()) != nullptr);
}

void CZilDoc::OnUpdateNabiCacheClear(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    // Needs the limit to be switched on and at least one touched entity in the edited group.
    ckEnableHandled(cmdUI, _CKMVar::sm_bNaviLimit && grp && !grp->ckGetTouchEntAr().empty());
}

// Enables directly instead of through ckEnableHandled, so the answer does not depend on a handler
// in the document's map.
void CZilDoc::OnUpdateQReplace(CCmdUI* cmdUI) { cmdUI->Enable(!ckIsCmdLocked() && m_nCurrCmdID == ID_SELECT); }

void CZilDoc::OnUpdatePdfOutput(CCmdUI* cmdUI) {
    CZlEntGrp* grp = thisEntGrp();
    CZlBase* base = ckGetDBase();
    // Construction lines do not count as content: 5 entities of which 5 are construction lines
    // leave the command disabled, a sixth entity enables it.
    const bool figures = grp && grp->ckGetEntCn() > grp->ckGetCLineCn();
    cmdUI->Enable(figures && !ckIsCmdLocked() && !IsBlkEditing() && base && base->ckIsPrintAble());
}

// Binds the update handlers above to their identifiers. The stored functions keep this document's
// pointer, so the map must not be used after the document is gone.
void CZilDoc::ckAddEnableHandlers(CKCmdMap& m) {
    using Upd = void (CZilDoc::*)(CCmdUI*);
    const auto upd = [&](std::initializer_list<UINT> ids, Upd f) {
        // The identifier list and f are locals of this call, so the stored function takes f by
        // value; a reference would dangle once the handlers are called.
        for (UINT id : ids) m.OnUpdate(id, [this, f](CCmdUI* ui) { (this->*f)(ui); });
    };
    upd({ID_SELECT_ALL}, &CZilDoc::OnUpdateSelectAll);
    upd({ID_SELECT_NEXT}, &CZilDoc::OnUpdateSelectNext);
    upd({ID_SELECT_CLEAR}, &CZilDoc::OnUpdateSelectClear);
    upd({ID_SELECT_RESTORE}, &CZilDoc::OnUpdateSelectRestore);
    upd({ID_EDIT_DELET}, &CZilDoc::OnUpdateEditDelete);
    // Splitting a symbol and deleting one need the same thing, an editable selection that passes
    // the symbol test.
    upd({ID_SYMB_SPLIT, ID_SYMB_DEL}, &CZilDoc::OnUpdateSymbDel);
    upd({ID_BLOCK_SEPARATE, ID_BLOCK_SEPALL}, &CZilDoc::OnUpdateBlockSeparate);
    upd({ID_BLOCK_EDIT}, &CZilDoc::OnUpdateBlockEdit);
    upd({ID_BLOCK_EDIT_END, ID_BLOCK_EDIT_BACK}, &CZilDoc::OnUpdateBlockEditBack);
    upd({ID_CHX_ORDER_UPMOST}, &CZilDoc::OnUpdateChxOrderUpMost);
    upd({ID_CHX_ORDER_DOWNMOST}, &CZilDoc::OnUpdateChxOrderDownMost);
    upd({ID_MERGE_ENT, ID_MERGE_ATTR}, &CZilDoc::OnUpdateMergeEnt);
    upd({ID_INTERPOLATE_ARC}, &CZilDoc::OnUpdateInterpolateArc);
    upd({ID_PLIST_SPLIT}, &CZilDoc::OnUpdatePlistSplit);
    upd({ID_SET_LAYER, ID_LAYER_SHOWALL, ID_LAYER_HIDEALL, ID_LAYER_REVERSE}, &CZilDoc::OnUpdateSetLayer);
    // These settings have no condition besides the lock, so one inline rule replaces a handler for
    // each.
    for (UINT id : {ID_SET_SHOWFILT, ID_SET_INIVALUE, ID_SET_LINSTY, ID_SET_ENV})
        m.OnUpdate(id, [this](CCmdUI* ui) { ckEnableHandled(ui, !ckIsCmdLocked()); });
    upd({ID_CLINE_ROOT}, &CZilDoc::OnUpdateClineRoot);
    upd({ID_CLINE_ALLDEL}, &CZilDoc::OnUpdateClineAllDel);
    upd({ID_CLINE_ALLDELB}, &CZilDoc::OnUpdateClineAllDelB);
    upd({ID_FILE_SAVE, ID_FILE_SAVE_AS}, &CZilDoc::OnUpdateFileSave);
    upd({ID_NABI_CACHE_CLEAR}, &CZilDoc::OnUpdateNabiCacheClear);
}
