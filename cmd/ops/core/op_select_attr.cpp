// The select command: its modes from the document's selection settings, the attribute common
// to the selection and its change as one undo step, the property pages and titles, the
// hand-over to the command that suits the selection, and the automation selection request.

#include "cmd/ops/core/op_select.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/core/pic_info.h"
#include "db/select/filter.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QComboBox>
#include <QWidget>

#include <vector>

namespace {

constexpr int kSelAttrLayerLocked = 3141;
constexpr unsigned kSelectEditFlag = OPST_SELEDIT;
constexpr int kPageSelect = 10031;
// The selection page's filter buttons, the sheet codes that select a page and click one of its
// controls, and the packet mode of a value execution.
constexpr int kPageSelectFilter = 6683, kPageSelectAttrFilter = 6685;
constexpr int kSheetCodeSelectPage = 3, kSheetCodeClick = 7;
constexpr int kValueExec = 2;
constexpr int kPageStyle = 10002;
constexpr UINT kMsgStyleUndef = KWM_ORCTRLUNDEF;
// The region hint is sent with the address of a CKDReg2D as the third argument of UpdateAllViews;
// the other two hints are sent with null there.
constexpr LPARAM kSelAttrHintAll = 0;
constexpr LPARAM kSelAttrHintRegion = 1;
constexpr LPARAM kHintDisp = 2;

// Map byte and undetermined test of one attribute field.
bool undetermined(BYTE b) { return (b & (ZLMAP_NA | ZLMAP_VARIES)) != 0; }

// The combo pairs of the attribute fields (first readable wins).
struct FieldCtrls {
    // field indexes _CZlEntAttrMAP::m_by; first and second are control ids tried in that order, so
    // colour reads 129 and falls back to 91 when 129 is not on the bar.
    int field;
    int first;
    int second;
};
constexpr FieldCtrls kColor{_CZlEntAttrMAP::COLOR1, 129, 91};

// The chosen entry of a combo or of a picture-list button (-1: none).
int currentSel(QWidget* w) {
    // A real combo answers directly; a picture-list button is not a QComboBox, so it is asked by
    // message and its reply is narrowed to int, which keeps -1 for no entry.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
    return int(tvui::SendMessage(w, CB_GETCURSEL, 0, 0));
}

void setSel(QWidget* w, int index) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(index);
    else
        tvui::SendMessage(w, CB_SETCURSEL, WPARAM(index), 0);
}

// Reads a control's entry quietly: false when the control is missing.
bool readIndex(CKOperate* op, int id, int& index) {
    CKRBarExchange ex(op, 1, 0);
    QWidget* w = ex.ckFindCtrl(id);
    // index keeps its old value when the control is missing, so callers preset it to -1 and chain
    // two calls with && to try the second control of a pair.
    if (!w) return false;
    index = currentSel(w);
    return true;
}

// Writes an entry through the exchange (write only).
void exchangeSel(CKRBarExchange* ex, int id, int index) {
    // A null from ckPrepare means there is nothing to write for this id, so the caller may list
    // both controls of a pair without checking which one the bar has.
    if (QWidget* w = ex->ckPrepare(id, RBX_WRITEONLY)) setSel(w, index);
}

bool readColor(CKOperate* op, int id, MCOLOR& colour) {
    CKRBarExchange ex(op, 1, 0);
    QWidget* w = ex.ckFindCtrl(id);
    if (!w) return false;
    // The control answers with the colour packed in a DWORD, which iniIn unpacks; colour stays
    // untouched when the control is missing.
    colour.iniIn(DWORD(tvui::SendMessage(w, KWM_OCTRLMCOLOR, 0, 0)));
    return true;
}

// The one of a combo and its button that the bar shows (the combo when neither): the base
// handlers read the control they are told.
UINT shownOf(CKOperate* op, UINT combo, UINT button) {
    // The button is chosen only when the combo is absent and the button present. For 133 and 98:
    // both found gives 133, only 98 found gives 98, neither gives 133.
    CKRBarExchange ex(op, 1, 0);
    return (!ex.ckFindCtrl(int(combo)) && ex.ckFindCtrl(int(button))) ? button : combo;
}

constexpr CKRBarItemDef item(WORD code, short width) {
    CKRBarItemDef d;
    d.code = code;
    d.width = width;
    return d;
}

void writeIndex(CKOperate* op, int id, int index) {
    CKRBarExchange ex(op, 0, 0);
    if (QWidget* w = ex.ckFindCtrl(id)) setSel(w, index);
}

} // namespace

// ---- life cycle ----

CKOpSelect::CKOpSelect() { ckSetSelEditFlag(1); }

// The previews belong to this command and go in any case. The node list belongs to the document,
// so it is dropped only when nothing is selected; with a selection it stays for the command that
// follows. Virtual calls made here reach CKOpSelect's own versions, since a derived part is
// already destroyed.
CKOpSelect::~CKOpSelect() {
    ckDeleteDragClones();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() == 0) ckClearDragNodes(1, 0);
}

// One map serves every select command of the process. ckGetEntAttr resets it whenever it reads the
// selection again, so a checked bit has to be set after that read and used before the next one.
_CZlEntAttrMAP& CKOpSelect::ckSharedAttrMap() {
    static _CZlEntAttrMAP map;
    return map;
}

// Sets the document's selection settings for the start of the command. A plain start resets them
// only when nothing is selected; a start with OPAUTO_KEEPSEL takes kind and remove switch from the
// mode bits of autoFlags instead. Fails only when the base fails.
BOOL CKOpSelect::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    if (!CKOpSelK::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (!ckIsKeepSel()) {
        CZlEntGrp* grp = ckThisEntGrp();
        // With a selection in place the settings stay as they are, because the document switches
        // between selection commands while the user goes on with the same selection.
        if (grp && grp->ckGetSelCn() > 0) return 1;
        doc->m_bSelRemove = 0;
        doc->m_nSelKind = 0;
        doc->m_bSelFilter = 0;
        doc->m_bSelPickOnly = 0;
        doc->m_bSelCross = 0;
        doc->m_bSelInvert = 0;
        if (base) base->thisFilter()->ckInvalidFilterSel();
        return 1;
    }
    const unsigned mode = autoFlags & OPAUTO_MODEMASK;
    switch (mode) {
    // Modes 0 and 9 leave the document's settings alone; 9 still forces method 0, because
    // ckGetSelMethod tests ckIsKeepSelType9 before it looks at the document.
    case 0:
    case 9:
        break;
    case 1: case 2: case 3: case 4:
        doc->m_nSelKind = int(mode) - 1;
        doc->m_bSelRemove = 0;
        break;
    // Modes 5 to 8 repeat 1 to 4 with removal switched on. Mode 7, for example, gives kind 7 - 5 =
    // 2 and remove 1, which ckGetSelMethod turns into method 3.
    case 5: case 6: case 7: case 8:
        doc->m_nSelKind = int(mode) - 5;
        doc->m_bSelRemove = 1;
        break;
    case 10:
    case 11:
        doc->m_nSelKind = 1;
        doc->m_bSelRemove = mode == 11 ? 1 : 0;
        // The lock makes ckGetFilterPreset return a preset and is the condition for
        // ckOnAutoCrossRelease to treat a release as the answer to the request.
        m_bKindLock = 1;
        break;
    case 12:
    case 13:
        doc->m_nSelKind = 0;
        doc->m_bSelRemove = mode == 13 ? 1 : 0;
        // Kind 0 with pick-only makes ckGetSelMethod answer 0 instead of 1.
        doc->m_bSelPickOnly = 1;
        break;
    default:
        doc->m_nSelKind = 0;
        doc->m_bSelRemove = 0;
        break;
    }
    return 1;
}

BOOL CKOpSelect::ckIsKeepSelType9() const {
    return (ckIsKeepSel() && (m_uAutoFlags & OPAUTO_MODEMASK) == 9) ? 1 : 0;
}

void CKOpSelect::ckEndAutoRequest(int result) {
    // Without a waiting automation request there is nobody to answer, so the call does nothing.
    if (!ckGetAutoWait()) return;
    if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), result);
}

void CKOpSelect::ckPostEndSelEdit() { ckPostCmdMessage(int(ID_CHX_SEL_OPERATE)); }

// ---- modes and prompts ----

int CKOpSelect::ckGetSelMethod() {
    // The tests run by priority: picked nodes in drag state 1 or a type 9 request force method 0,
    // then a forced mode wins, and only then the document's kind counts. Kinds 4 to 7 map like 0
    // to 3, so kind 6 gives method 3 just as kind 2 does.
    if ((m_nDragState == 1 && !m_aPickNode.empty()) || ckIsKeepSelType9()) return 0;
    if (m_nForcedMode != -1) return m_nForcedMode;
    if (!m_pDoc) return 1;
    switch (m_pDoc->m_nSelKind) {
    case 0:
    case 4:
        return m_pDoc->m_bSelPickOnly ? 0 : 1;
    case 1:
    case 5:
        return 2;
    case 2:
    case 6:
        return 3;
    case 3:
    case 7:
        return 15;
    default:
        return 1;
    }
}

BOOL CKOpSelect::ckIsRemoveMode() {
    // Ctrl is joined by OR with the document's switch, so it turns removal on for the step but
    // does not turn it off when the switch is already set.
    return ((m_pDoc && m_pDoc->m_bSelRemove) || (m_uSelFlags & SELF_CTRL)) ? 1 : 0;
}

BOOL CKOpSelect::ckIsSymbolSelMode() {
    return (m_pDoc && (m_pDoc->m_nSelKind == 3 || m_pDoc->m_nSelKind == 7)) ? 1 : 0;
}

int CKOpSelect::ckGetFenceState() {
    // Only a forced mode has a fence state. It is 1 up to two fixed points and 2 from the third
    // on.
    if (m_nForcedMode == -1) return -1;
    return m_nSelPoint < 3 ? 1 : 2;
}

int CKOpSelect::ckGetFilterPreset() {
    if (!m_bKindLock) return 0;
    // While ckOnAutoCrossRelease replays a short drag as a click, the kind is 0 for a moment, so
    // the preset changes from 2 to 4 for that click.
    return (m_pDoc && m_pDoc->m_nSelKind == 0) ? 4 : 2;
}

int CKOpSelect::ckGetRealVirtualFilter() { return m_pDoc ? m_pDoc->m_nSelRealVirtual : 0; }

UINT CKOpSelect::ckGetPolyEndMenuID() { return ckGetSelMethod() == 3 ? 422 : 0; }
BOOL CKOpSelect::ckHasEndButton() { return ckIsKeepSel(); }
BOOL CKOpSelect::ckHasPolyEndButton() { return ckGetSelMethod() == 3 ? 1 : 0; }

UINT CKOpSelect::ckGetStepMessageID() {
    // The drag prompts come before those of the selection method, since a drag can run while the
    // method still has its own step count. Method 2 with two or more points falls through to the
    // general prompt.
    if (ckIsFirstEntDrag()) return 10962;
    if (m_nDragState > 0) return 10770;
    const int mode = ckGetSelMethod();
    if (mode == 2 && m_nSelPoint == 0) return 10708;
    if (mode == 2 && m_nSelPoint == 1) return 10709;
    if (mode == 3 && m_nSelPoint > 1) return 10731;
    if (mode == 3) return 10730;
    return 10856;
}

// ---- property sheet ----

int CKOpSelect::ckGetSheetTitleID() {
    if (ckIsKeepSel()) return ckIsKeepSelType9() ? 10601 : 10602;
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckGetSelCn() > 0) ? 10406 : 10405;
}

int CKOpSelect::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kPageSelect, kPageStyle};
    CZlEntGrp* grp = ckThisEntGrp();
    // The count cuts the two-entry table: 0 for a keep-selection request, 1 (page 10031 alone)
    // with nothing selected, 2 when there is a selection whose style can be shown. The table is
    // static, so the pointer handed out stays valid after the call.
    if (count) *count = ckIsKeepSel() ? 0 : ((grp && grp->ckGetSelCn() > 0) ? 2 : 1);
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

CZlProp* CKOpSelect::ckGetSelProp(int* valid) {
    // The record is created on first use and owned by the command. It is returned even when it
    // could not be filled, so a caller has to look at valid and not at the pointer.
    if (!m_propSel) m_propSel = std::make_unique<CZlProp>();
    CZlEntGrp* grp = ckThisEntGrp();
    const int state = grp ? grp->ckGetSelProp(*m_propSel) : 0;
    if (valid) *valid = state;
    return m_propSel.get();
}

void CKOpSelect::ckEndSelEdit(BOOL store) {
    CZlEntGrp* grp = ckThisEntGrp();
    // The record is stored before the selection is cleared below, because ckSetSelProp writes to
    // the entities selected at that moment.
    if (store && grp && m_propSel) grp->ckSetSelProp(m_propSel.get());
    // m_bKeepSel is a member of its own and is not tied to the OPAUTO_KEEPSEL bit that ckIsKeepSel
    // tests.
    if (m_bKeepSel) return;
    if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
    ckPostEndSelEdit();
}

BOOL CKOpSelect::ckIsSelChanged(BOOL force) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() == 0) return 0;
    CZlEnt* first = grp->ckGetEntAt(int(grp->theSelCnAr().GetAt(0)));
    // Only the count and the first selected entity are compared. Going from one entity to two, or
    // to another single entity, counts as a change; force skips the comparison. With an empty
    // selection the function has already returned 0 and left the remembered values alone. The
    // remembered count is shared with ckGetEntAttr.
    if (!force && grp->ckGetSelCn() == m_nCachedSelCount && m_pLastFirstSel && first == m_pLastFirstSel) return 0;
    m_nCachedSelCount = grp->ckGetSelCn();
    m_pLastFirstSel = first;
    return 1;
}

// ---- the common attribute ----

BOOL CKOpSelK::ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) {
    *kind = *pen = *ltype = *layer = *group = -1;
    *colour = MCOLOR(-1);
    return 0;
}

BOOL CKOpSelect::ckStyleBarOfCommon(int code, unsigned omit, int* kind, MCOLOR* colour, int* pen, int* ltype,
                                    int* layer, int* group) {
    // The qualified call runs the base version and not an override, and sets every output to
    // undefined first. The values skipped below, because they vary or are left out by omit,
    // therefore need no branch of their own.
    CKOpSelK::ckGetStyleBarAttr(kind, colour, pen, ltype, layer, group);
    // This read also refills the shared map, so the varying bits tested below belong to the
    // current selection.
    const _CZlEntAttr* attr = ckGetEntAttr(1);
    if (!attr) return 0;
    const _CZlEntAttrMAP& map = ckSharedAttrMap();
    const auto varies = [&map](int field) { return (map.m_by[field] & ZLMAP_VARIES) != 0; };
    *kind = code;
    *layer = attr->m_wLayer;
    *group = attr->m_wGroup;
    // Pen and line type count from 1 in the attribute and from 0 in the bar: pen 3 is handed out
    // as 2.
    if (!(omit & STYB_NOPEN) && !varies(_CZlEntAttrMAP::PEN1)) *pen = int(attr->m_byPen1) - 1;
    if (!(omit & STYB_NOLTYPE) && !varies(_CZlEntAttrMAP::LTYPE)) *ltype = int(attr->m_byLType) - 1;
    const bool cline = (attr->m_wFlag & _CZlEntAttr::CLINE) != 0;
    // STYB_NOCOLOR hides the colour in any case, STYB_NOCOLOR_CLINE only when the common attribute
    // is that of construction entities.
    if (!(omit & STYB_NOCOLOR) && !((omit & STYB_NOCOLOR_CLINE) && cline) && !varies(_CZlEntAttrMAP::COLOR1))
        *colour = attr->m_mcColor1;
    return 1;
}

_CZlEntAttr* CKOpSelect::ckGetEntAttr(int refresh) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() == 0) return nullptr;
    // The attribute is read again on request, after a failed read, or when the number of selected
    // entities differs from the last read. Otherwise the cached one is returned, including values
    // a bar handler has written into it. Each new read overwrites such values and clears the
    // checked bits of the shared map.
    if (refresh || !m_pCommonAttr || grp->ckGetSelCn() != m_nCachedSelCount) {
        m_nCachedSelCount = grp->ckGetSelCn();
        _CZlEntAttrMAP& map = ckSharedAttrMap();
        map = _CZlEntAttrMAP();
        if (grp->ckGetSelEntAttr(&m_attrCommon, &map) <= 0) {
            m_pCommonAttr = nullptr;
            return nullptr;
        }
        // Only bit 0x1, the construction flag, is kept; the other flag bits of the entities do not
        // take part in the common attribute.
        m_attrCommon.m_wFlag &= WORD(0x1);
        // Callers get the address of the member and not a copy. The bar handlers use this to put
        // the new value in place before ckChxSelAttrMap writes m_attrCommon to the entities.
        m_pCommonAttr = &m_attrCommon;
    }
    return m_pCommonAttr;
}

BOOL CKOpSelect::ckChxSelAttr(int arg) {
    (void)arg;
    return ckChxSelAttrMap(ckSharedAttrMap());
}

BOOL CKOpSelect::ckChxSelAttrMap(_CZlEntAttrMAP& map) {
    CZlEntGrp* grp = ckThisEntGrp();
    // With no field checked there is nothing to write, so the call ends before it asks for a
    // region or starts an undo step.
    if (!grp || !m_pDoc || !map.ckIsAnyChecked()) return 0;
    CKDReg2D before;
    // The region is taken before the change. It is needed only on failure, when that area alone is
    // repainted; after a success the views are updated without a region.
    const BOOL hasBefore = ckGetSelReg2D(&before, 0);
    // One undo step over the entities that change; a hidden target layer is shown.
    const int ok = grp->ckCmdChxEntAttr(m_attrCommon, map, 0, nullptr);
    if (ok) {
        m_pDoc->SetModifiedFlag(1);
        grp->ckReGetReg2D(nullptr, 0);
        m_pDoc->UpdateAllViews(nullptr, kSelAttrHintAll, nullptr);
    } else if (hasBefore) {
        m_pDoc->UpdateAllViews(nullptr, kSelAttrHintRegion, &before);
    }
    return ok ? 1 : 0;
}

void CKOpSelect::ckApplyAttrField(int field) {
    // The caller must already have written the new value into the attribute from ckGetEntAttr. The
    // bit is set and the change made before the refresh, which would overwrite the value. The
    // refresh also clears the bit, so the next change does not carry this field along.
    ckSharedAttrMap().m_by[field] |= ZLMAP_CHECKED;
    ckChxSelAttr(0);
    // The map and the cached attribute are read again: the change may end a varying field.
    ckGetEntAttr(1);
    ckRefreshPropSheet(1, 0);
}

void CKOpSelect::ckOnDefChange(int arg) {
    (void)arg;
    ckRefreshPropSheet(1, 0);
}

// ---- undo, selection changes, back step ----

BOOL CKOpSelect::ckIsDbUndoFree() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (!grp || grp->ckGetSelCn() == 0) ? 1 : 0;
}

void CKOpSelect::ckOnSelChanged() {
    // During a keep-selection request the command stays in charge and only the sheet and status
    // follow the selection. Otherwise the remembered line style is forgotten, the drag nodes are
    // rebuilt, and 2146 is posted to hand over to the command that suits the new selection.
    if (ckIsKeepSel()) {
        ckRefreshPropSheet(1, 1);
        ckShowStatus();
        return;
    }
    m_nLineStyle = -1;
    if (kIsDynamicDrag()) ckRebuildDragNodes(1, 1);
    ckPostEndSelEdit();
}

void CKOpSelect::ckOnEditUndo() {
    CZlEntGrp* grp = ckThisEntGrp();
    const int before = grp ? grp->ckGetSelCn() : 0;
    int type = 0;
    if (m_pDoc) m_pDoc->ckOnEditUndo(&type);
    // The group is fetched again because the undo may change what the document holds; the pointer
    // taken before it is not used further.
    grp = ckThisEntGrp();
    const int after = grp ? grp->ckGetSelCn() : 0;
    // Nothing replayed: nothing to repaint.
    if (type == 0 && after == before) return;
    // A changed count goes through ckOnSelChanged, which rebuilds the nodes when dynamic dragging
    // is on. With the same count the entities may still have moved, so the nodes are rebuilt
    // directly, without a repaint, as ckUpdateOpeDraw follows.
    if (after != before)
        ckOnSelChanged();
    else
        ckRebuildDragNodes(0, 0);
    ckUpdateOpeDraw(nullptr);
    m_nLineStyle = -1;
    if (after > 0) ckRefreshPropSheet(1, 1);
}

void CKOpSelect::ckOnEditRedo() {
    CZlEntGrp* grp = ckThisEntGrp();
    const int before = grp ? grp->ckGetSelCn() : 0;
    int count = 0, type = 0;
    if (m_pDoc) m_pDoc->ckOnEditRedo(&count, &type);
    grp = ckThisEntGrp();
    const int after = grp ? grp->ckGetSelCn() : 0;
    if (type == 0 && after == before) return;
    if (after != before) ckOnSelChanged();
    // Unlike undo, redo rebuilds the nodes with a repaint in both cases, also after
    // ckOnSelChanged, and makes no ckUpdateOpeDraw call.
    ckRebuildDragNodes(0, 1);
    if (after > 0) ckRefreshPropSheet(1, 1);
}

int CKOpSelect::ckBackStep(int n) {
    // The drag part first.
    if (kIsDynamicDrag()) ckEmptyNavi(0);
    if (!m_aPickNode.empty() && m_nDragState > 0) {
        // was holds the state before the decrement. Going from 2 to 1 returns at once and keeps
        // the previews; going from 1 to 0 ends the drag and removes them.
        const int was = m_nDragState--;
        if (was != 1) return m_nPoint;
        CKDReg2D region;
        // The region comes from the previews, so it has to be read before they are deleted; it
        // then tells which part of the view to repaint.
        const BOOL has = ckGetDragCloneReg2D(region);
        ckDeleteDragClones();
        if (has) ckRepaintDragRegion(&region, 0);
        ckRefreshPropSheet(1, 0);
        return m_nPoint;
    }
    // Reached in state 3 only when no node is picked; the state goes straight to 0 instead of one
    // step down.
    if (m_nDragState == 3) {
        ckEmptyNavi(0);
        m_nDragState = 0;
        ckRefreshPropSheet(1, 0);
        return m_nPoint;
    }
    const int result = CKOpSelK::ckBackStep(n);
    // A negative result from the base means it had no step left to take back. In a keep-selection
    // request this counts as cancelling: the request is answered with 0, the default command is
    // asked for, and the caller gets 0 instead of the negative value.
    if (result < 0 && ckIsKeepSel()) {
        ckEndAutoRequest(0);
        ckToolDefault();
        return 0;
    }
    if (kIsDynamicDrag()) ckRebuildDragNodes(1, 0);
    return result;
}

// ---- the automation selection request ----

void CKOpSelect::ckOnInputTermpoint(int arg) {
    (void)arg;
    if (ckIsKeepSel()) ckEndAutoRequest(1);
}

BOOL CKOpSelect::ckIsEnableTermpoint() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (ckIsKeepSel() && grp && grp->ckGetSelCn() > 0) ? 1 : 0;
}

void CKOpSelect::ckOnSelPoly(int arg) {
    (void)arg;
    if (ckGetSelMethod() != 3) return;
    // Three or more fixed points make a fence. With two, the smallest number ckIsEnableSelPoly
    // lets through, the points are used as a crossing line.
    if (m_nSelPoint > 2)
        ckSelectByFence();
    else
        ckSelectByCross();
}

BOOL CKOpSelect::ckIsEnableSelPoly() { return (ckGetSelMethod() == 3 && ckHasFencePoints()) ? 1 : 0; }

BOOL CKOpSelect::ckOnAutoCrossRelease(UINT flags, int x, int y, CZilView* view, BOOL* handled) {
    *handled = 0;
    // Takes part only in a keep-selection request with the kind lock, after a press that set bit
    // 0x1 and fixed a first point. In other cases handled stays 0 and the caller goes on with its
    // normal release. Once handled is 1, the return value is that of the base's mouse function.
    CZlEntGrp* grp = ckThisEntGrp();
    if (!m_bKindLock || !ckIsKeepSel() || !(m_uSelFlags & 0x1) || !m_pDoc || !grp || !view || m_nSelPoint < 1)
        return 0;
    *handled = 1;
    const int before = grp->ckGetSelCn();
    const tagDVT2D press = m_vtsFence[0];
    CPoint p;
    view->theKDC().kMMtoIDC(press, p);
    BOOL result = 0;
    // The press point is converted back to view pixels and compared per axis. From a press at
    // (100, 100), a release at (103, 102) is a click, while one at (104, 100) is a drag and is
    // passed on as the press that fixes the second corner.
    if (std::abs(x - p.x) >= 4 || std::abs(y - p.y) >= 4) {
        m_uSelFlags |= flags;
        result = CKOpSelK::ckOnLButtonDown(flags, x, y, view);
    } else {
        // The short drag is replayed as a pick. Kind 0 makes ckGetSelMethod choose a pick method,
        // and point count and flags are cleared so that the press starts a fresh step. Afterwards
        // the kind and control 178 go back to 1 for the next try.
        m_pDoc->m_nSelKind = 0;
        m_nSelPoint = 0;
        m_uSelFlags = 0;
        CKOpSelK::ckOnLButtonDown(flags, p.x, p.y, view);
        result = CKOpSelK::ckOnLButtonUp(flags, p.x, p.y, view);
        m_pDoc->m_nSelKind = 1;
        writeIndex(this, 178, 1);
        // The base version is called on purpose: CKOpSelect::ckBackStep would take a negative
        // result as a cancel and end the automation request, although the click merely hit
        // nothing.
        if (grp->ckGetSelCn() == before) CKOpSelK::ckBackStep(0);
        m_pDoc->ckChangeVtCurr(press);
    }
    // A changed count in either direction answers the request with 1 and releases the lock, after
    // which the document is back at kind 0. With an unchanged count the request stays open.
    if (grp->ckGetSelCn() != before) {
        m_pDoc->ckEmptySelNextAr();
        ckOnInputTermpoint(0);
        m_bKindLock = 0;
        m_pDoc->m_nSelKind = 0;
    }
    return result;
}

// ---- values of menus and scripts ----

int CKOpSelect::ckOnCmdParam(CKCmdPack* pack) {
    // Value execution (mode 2) of index 0 and 1 clicks the selection page's filter buttons
    // (6683, 6685) after selecting the page; other packets change nothing.
    if (!pack || pack->m_nMode != kValueExec || (pack->m_nIndex != 0 && pack->m_nIndex != 1)) return 0;
    CKPropSheet* sheet = ckGetPropSheet();
    // The high word carries the sheet code and the low word the id, here (3 << 16) | 10031. The
    // page is asked for first, because the button clicked by the second message lies on it.
    CKPropSheet::ckPostSheetMessage(sheet, (WPARAM(kSheetCodeSelectPage) << 16) | WPARAM(kPageSelect), this);
    const int button = pack->m_nIndex == 0 ? kPageSelectFilter : kPageSelectAttrFilter;
    CKPropSheet::ckPostSheetMessage(sheet, (WPARAM(kSheetCodeClick) << 16) | WPARAM(button), this);
    return 1;
}

void CKOpSelect::ckSetCmdValue(int index, double value, int mode) {
    if (index == 0 || index == 1) {
        // The value is written into the control and its change handler is then run, so a script
        // value takes the same path as a choice by the user. 178 and 181 are not attribute
        // controls, so OnCmdMsg passes them on to the base.
        writeIndex(this, index == 0 ? 178 : 181, int(value));
        OnCmdMsg(UINT(index == 0 ? 178 : 181), CBN_SELCHANGE, nullptr);
        return;
    }
    if (index >= 500 && index <= 519) {
        // Values 500 to 519 stand for line style entries 0 to 19; 503 picks entry 3.
        // OnBarLineStyle reads the entry back from control 138, so it has to be written first.
        writeIndex(this, 138, index - 500);
        OnBarLineStyle();
        return;
    }
    CKOpSelK::ckSetCmdValue(index, value, mode);
}

void CKOpSelect::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    // Enabled first, so that the base can still switch the item off.
    if (cmdUI) cmdUI->Enable(TRUE);
    CKOpSelK::ckUpdateCmdUI(index, cmdUI);
}

// ---- option bar ----

const CKRBarItemDef* CKOpSelect::ckGetRBarDef() {
    const CKRBarItemDef* base = CKOpSelK::ckGetRBarDef();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() == 0) return base;
    // The selection bar closed by a separator and control 6.
    static const CKRBarItemDef* s_from = nullptr;
    static std::vector<CKRBarItemDef> s_table;
    // The extended table is built once and kept until the base returns another table. It is static
    // and shared by the select commands, so a pointer returned earlier is valid only until the
    // next rebuild.
    if (s_from != base || s_table.empty()) {
        s_table.clear();
        // The end mark is left out of the copy; otherwise the bar would stop before the separator
        // and control 6. The default entry added last closes the new table.
        for (const CKRBarItemDef* r = base; r && (r->code & RBC_MASK) != RBC_END; ++r)
            s_table.push_back(*r);
        CKRBarItemDef sep;
        sep.code = RBC_SEPARATOR;
        sep.width = 4;
        s_table.push_back(sep);
        CKRBarItemDef six;
        six.code = 6;
        s_table.push_back(six);
        s_table.push_back(CKRBarItemDef{});
        s_from = base;
    }
    return s_table.data();
}

const CKRBarItemDef* CKOpSelect::ckGetSelRBarDef() {
    static const CKRBarItemDef kPaint[] = {item(91, 20), item(99, 35), item(97, 20), item(136, 30), {}};
    static const CKRBarItemDef kLayerOnly[] = {item(136, 30), {}};
    static const CKRBarItemDef kAll[] = {item(91, 20), item(99, 35), item(98, 54), item(97, 20), item(136, 30), {}};
    CZlEntGrp* grp = ckThisEntGrp();
    // Only a single selected entity can narrow the bar; several entities get the full set. kPaint
    // is that set without line type control 98, kLayerOnly keeps layer control 136 alone.
    if (grp && grp->ckGetSelCn() == 1) {
        CZlEnt* e = grp->ckGetEntAt(int(grp->theSelCnAr().GetAt(0)));
        const int type = e ? e->ckType() : 0;
        if (type == 26) return kPaint;
        if (type == 27 || type == 44 || type == 45 || type == 70) return kLayerOnly;
    }
    return kAll;
}

void CKOpSelect::ckDDXStyleCombo(CKRBarExchange* ex, int id, int* value, int flags) {
    if (!ex || !value) return;
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    // Direction 1 asks the control for its mark, with 0 as first argument; the other direction
    // sets it, with 1 as first argument and the mark as second.
    if (ex->m_nDirection == 1)
        *value = int(tvui::SendMessage(w, kMsgStyleUndef, 0, 0));
    else
        tvui::SendMessage(w, kMsgStyleUndef, 1, LPARAM(*value));
}

void CKOpSelect::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelK::ckDoRBarExchange(ex);
    if (!ex) return;
    _CZlEntAttrMAP& map = ckSharedAttrMap();
    // While a field is checked the selection is not read again on purpose, since that would clear
    // the check and overwrite the value waiting to be applied.
    const _CZlEntAttr* attr = ckGetEntAttr(map.ckIsAnyChecked() ? 0 : 1);
    const int w = RBX_WRITEONLY;
    if (attr) {
        CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
        const auto na = [&](int field) { return (map.m_by[field] & ZLMAP_NA) != 0; };
        int style = m_nLineStyle;
        // A style the user has just chosen wins over the lookup. Without one, the index comes from
        // colour, pen, line type and layer of the common attribute; without an environment it
        // stays -1.
        if (style < 0 && env)
            style = env->kGetLStyleIndex(attr->m_mcColor1, attr->m_byPen1, attr->m_byLType, attr->m_wLayer);
        exchangeSel(ex, 138, style);
        // A field that does not apply shows no entry (-1); others go from counting by 1 to
        // counting by 0, so line type 3 selects entry 2. A varying field still shows an entry and
        // gets its varying mark further down.
        int ltype = na(_CZlEntAttrMAP::LTYPE) ? -1 : attr->m_byLType - 1;
        exchangeSel(ex, 98, ltype);
        exchangeSel(ex, 133, ltype);
        MCOLOR colour = attr->m_mcColor1;
        if (na(_CZlEntAttrMAP::COLOR1)) colour = MCOLOR();
        ckDDXColor(ex, 91, colour, w);
        ckDDXColor(ex, 129, colour, w);
        int layer = na(_CZlEntAttrMAP::LAYER) ? -1 : attr->m_wLayer - 1;
        exchangeSel(ex, 100, layer);
        exchangeSel(ex, 136, layer);
        int rc = na(_CZlEntAttrMAP::CLINE) ? -1 : (attr->m_wFlag & 0x1);
        exchangeSel(ex, 97, rc);
        exchangeSel(ex, 132, rc);
        int pen = na(_CZlEntAttrMAP::PEN1) ? -1 : attr->m_byPen1 - 1;
        exchangeSel(ex, 99, pen);
        exchangeSel(ex, 134, pen);
        // The varying marks are output only, so reading the bar ends here.
        if (ex->m_nDirection == 1) return;
        const auto varies = [&](int field) { return (map.m_by[field] & ZLMAP_VARIES) ? 1 : 0; };
        int styleMark = (varies(_CZlEntAttrMAP::LTYPE) || varies(_CZlEntAttrMAP::COLOR1) || varies(_CZlEntAttrMAP::PEN1))
                            ? 1
                            : 0;
        // The layer counts towards the style's mark only when the shown style sets one; a style
        // with layer 0 leaves layers alone, so differing layers do not make it vary.
        if (!styleMark && style >= 0 && env) {
            CZlEnvLStyle* s = env->kGetLStyle(style);
            if (s && s->m_byLayer != 0 && varies(_CZlEntAttrMAP::LAYER)) styleMark = 1;
        }
        ckDDXStyleCombo(ex, 138, &styleMark, w);
        const struct {
            int field;
            int a, b;
        } marks[] = {{_CZlEntAttrMAP::LTYPE, 98, 133}, {_CZlEntAttrMAP::COLOR1, 91, 129}, {_CZlEntAttrMAP::PEN1, 99, 134},
                     {_CZlEntAttrMAP::LAYER, 100, 136}, {_CZlEntAttrMAP::CLINE, 97, 132}};
        for (const auto& m : marks) {
            int v = varies(m.field);
            ckDDXStyleCombo(ex, m.a, &v, w);
            ckDDXStyleCombo(ex, m.b, &v, w);
        }
        return;
    }
    // With nothing selected there is nothing that could vary, so marks left from an earlier
    // selection are cleared on both controls of each pair.
    if (ex->m_nDirection == 1) return;
    for (int id : {138, 98, 133, 91, 129, 99, 134, 100, 136, 97, 132}) {
        int zero = 0;
        ckDDXStyleCombo(ex, id, &zero, w);
    }
}

// ---- attribute handlers ----

BOOL CKOpSelect::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // True only when something is selected and none of the listed fields applies to it. Line style
    // control 138 therefore stays enabled as long as one of line type, colour and pen can be set.
    // With nothing selected the controls stay enabled, as they then go to the base.
    const auto attrOff = [&](std::initializer_list<int> fields) {
        const _CZlEntAttr* attr = ckGetEntAttr(0);
        if (!attr) return false;
        for (int f : fields)
            if (!(ckSharedAttrMap().m_by[f] & ZLMAP_NA)) return false;
        return true;
    };
    if (code == CN_UPDATE_COMMAND_UI && cmdUI) {
        bool known = true;
        bool disable = false;
        switch (id) {
        case 138: disable = attrOff({_CZlEntAttrMAP::LTYPE, _CZlEntAttrMAP::COLOR1, _CZlEntAttrMAP::PEN1}); break;
        case 133: case 98: disable = attrOff({_CZlEntAttrMAP::LTYPE}); break;
        case 129: case 91: disable = attrOff({_CZlEntAttrMAP::COLOR1}); break;
        case 132: case 97: disable = attrOff({_CZlEntAttrMAP::CLINE}); break;
        case 134: case 99: disable = attrOff({_CZlEntAttrMAP::PEN1}); break;
        case 136: case 100: break;
        default: known = false; break;
        }
        if (known) {
            cmdUI->Enable(disable ? FALSE : TRUE);
            return TRUE;
        }
        return CKOpSelK::OnCmdMsg(id, code, cmdUI);
    }
    if (code == CBN_SELCHANGE) {
        switch (id) {
        // With a cmdUI the message only asks whether the command is handled, so TRUE is returned
        // without running the handler.
        case 138: if (!cmdUI) OnBarLineStyle(); return TRUE;
        case 133: case 98: if (!cmdUI) OnBarLineType(); return TRUE;
        case 129: case 91: if (!cmdUI) OnBarColor(); return TRUE;
        case 136: case 100: if (!cmdUI) OnBarLayer(); return TRUE;
        case 132: case 97: if (!cmdUI) OnBarRCMode(); return TRUE;
        case 134: case 99: if (!cmdUI) OnBarPen(); return TRUE;
        default: break;
        }
    }
    return CKOpSelK::OnCmdMsg(id, code, cmdUI);
}

namespace {
// The selection's value of a field differs from the new one (an undetermined field always does).
bool differs(const _CZlEntAttrMAP& map, int field, int current, int wanted) {
    return undetermined(map.m_by[field]) || current != wanted;
}
} // namespace

// A field chosen by an entry index: its map byte and combo pair, the value of an index (-1:
// refused), the attribute's value and how the attribute takes a new one.
struct CKOpSelect::IndexField {
    // The members are plain function pointers, so the handlers below can fill them with lambdas
    // that capture nothing and keep the record static.
    int field, first, second;
    int (*value)(int index);
    int (*get)(const _CZlEntAttr& attr);
    void (*set)(_CZlEntAttr& attr, int value);
};

// False means only that there is no common attribute, and the caller then passes the choice to the
// base. True also covers a missing control, a refused entry and an unchanged value, where nothing
// is left to do.
bool CKOpSelect::ckOnBarIndexField(const IndexField& f) {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    if (!attr) return false;
    int index = -1;
    if (!readIndex(this, f.first, index) && !readIndex(this, f.second, index)) return true;
    const int value = index < 0 ? -1 : f.value(index);
    // An equal value leaves no undo step behind. Pen entry 2 means value 3: with a common pen of 3
    // nothing happens, but if the pens vary it is applied, even when the attribute itself shows 3.
    if (value < 0 || !differs(ckSharedAttrMap(), f.field, f.get(*attr), value)) return true;
    f.set(*attr, value);
    ckApplyAttrField(f.field);
    return true;
}

void CKOpSelect::OnBarLineType() {
    static const IndexField kField{_CZlEntAttrMAP::LTYPE, 133, 98, [](int i) { return i + 1; },
                                   [](const _CZlEntAttr& a) { return int(a.m_byLType); },
                                   [](_CZlEntAttr& a, int v) { a.m_byLType = BYTE(v); }};
    // Without a selection the base handles the choice; it is told the control that is really on
    // the bar.
    if (!ckOnBarIndexField(kField)) CKOpSelK::OnCmdMsg(shownOf(this, 133, 98), CBN_SELCHANGE, nullptr);
}

void CKOpSelect::OnBarPen() {
    static const IndexField kField{_CZlEntAttrMAP::PEN1, 134, 99, [](int i) { return i + 1; },
                                   [](const _CZlEntAttr& a) { return int(a.m_byPen1); },
                                   [](_CZlEntAttr& a, int v) { a.m_byPen1 = BYTE(v); }};
    if (!ckOnBarIndexField(kField)) CKOpSelK::OnCmdMsg(shownOf(this, 134, 99), CBN_SELCHANGE, nullptr);
}

void CKOpSelect::OnBarRCMode() {
    // 0 real, 1 construction.
    static const IndexField kField{_CZlEntAttrMAP::CLINE, 132, 97, [](int i) { return i <= 1 ? i : -1; },
                                   [](const _CZlEntAttr& a) { return int(a.m_wFlag & 0x1); },
                                   [](_CZlEntAttr& a, int v) { a.m_wFlag = WORD(v ? (a.m_wFlag | 0x1) : (a.m_wFlag & ~0x1)); }};
    if (!ckOnBarIndexField(kField)) CKOpSelK::OnCmdMsg(shownOf(this, 132, 97), CBN_SELCHANGE, nullptr);
}

void CKOpSelect::OnBarColor() {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    if (!attr) {
        CKOpSelK::OnCmdMsg(shownOf(this, 129, 91), CBN_SELCHANGE, nullptr);
        return;
    }
    MCOLOR colour;
    if (!readColor(this, kColor.first, colour) && !readColor(this, kColor.second, colour)) return;
    // Index colour 0 is not applied to the selection.
    if (colour.isIndexColor() && colour.m_wIndex == 0) return;
    if (!undetermined(ckSharedAttrMap().m_by[kColor.field]) && colour == attr->m_mcColor1) return;
    attr->m_mcColor1 = colour;
    ckApplyAttrField(kColor.field);
}

void CKOpSelect::OnBarLineStyle() {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
    if (!attr || !env) {
        CKOpSelK::OnCmdMsg(138, CBN_SELCHANGE, nullptr);
        // The base handler may have changed the default layer along with the style, so layer
        // control 136 is set again from it, less 1 for the entry index.
        if (m_pBase) writeIndex(this, 136, m_pBase->ckGetCZlPicInfo()->ckGetDefLayer() - 1);
        return;
    }
    int index = -1;
    if (!readIndex(this, 138, index) || index < 0) return;
    // Kept so that the bar goes on showing the chosen entry instead of looking one up from the
    // attributes; selection changes and undo reset it to -1.
    m_nLineStyle = index;
    _CZlEntAttrMAP& map = ckSharedAttrMap();
    const auto und = [&](int f) { return undetermined(map.m_by[f]); };
    const auto varies = [&](int f) { return (map.m_by[f] & ZLMAP_VARIES) != 0; };
    // Undetermined fields go into the lookup as -1, or as a default MCOLOR, and not with the value
    // found in the attribute, which does not hold for the whole selection.
    const int current = env->kGetLStyleIndex(und(_CZlEntAttrMAP::COLOR1) ? MCOLOR() : attr->m_mcColor1,
                                             und(_CZlEntAttrMAP::PEN1) ? -1 : attr->m_byPen1,
                                             und(_CZlEntAttrMAP::LTYPE) ? -1 : attr->m_byLType, attr->m_wLayer);
    CZlEnvLStyle* style = env->kGetLStyle(index);
    if (!style) return;
    // Choosing the style already shown does nothing, unless one of its fields varies; then it is
    // applied to bring the entities into line.
    if (current == index) {
        const bool vary = varies(_CZlEntAttrMAP::LTYPE) || varies(_CZlEntAttrMAP::COLOR1) || varies(_CZlEntAttrMAP::PEN1) ||
                          (style->m_byLayer != 0 && varies(_CZlEntAttrMAP::LAYER));
        if (!vary) return;
    }
    attr->m_byLType = style->m_byLType;
    attr->m_byPen1 = style->m_byPen;
    attr->m_mcColor1 = style->m_mcColor;
    map.m_by[_CZlEntAttrMAP::LTYPE] |= ZLMAP_CHECKED;
    map.m_by[_CZlEntAttrMAP::PEN1] |= ZLMAP_CHECKED;
    map.m_by[_CZlEntAttrMAP::COLOR1] |= ZLMAP_CHECKED;
    // Layer 0 in a style means that it sets no layer, so the entities keep theirs and the field
    // stays unchecked.
    if (style->m_byLayer != 0) {
        attr->m_wLayer = style->m_byLayer;
        map.m_by[_CZlEntAttrMAP::LAYER] |= ZLMAP_CHECKED;
    }
    // All checked fields go in one call, so a single undo takes back the whole style. The refresh
    // comes afterwards because it clears the checks and the new values.
    ckChxSelAttr(0);
    ckGetEntAttr(1);
    ckRefreshPropSheet(1, 0);
}

void CKOpSelect::OnBarLayer() {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    if (!attr) {
        CKOpSelK::OnCmdMsg(shownOf(this, 136, 100), CBN_SELCHANGE, nullptr);
        if (m_pBase) writeIndex(this, 136, m_pBase->ckGetCZlPicInfo()->ckGetDefLayer() - 1);
        return;
    }
    int index = -1;
    if (!readIndex(this, 136, index) && !readIndex(this, 100, index)) return;
    // No entry is chosen when the user typed into the combo. A leading L in either case is skipped
    // and digits are read up to the first other character: "L12" gives 12 and entry 11, "L300" is
    // out of the range 1 to 255 and changes nothing. The limit on n in the loop keeps a long row
    // of digits from overflowing.
    if (index < 0) {
        QString text;
        if (!ckExText(this, 1, 136, text) || text.isEmpty()) return;
        int pos = 0;
        if (text.startsWith(u'L') || text.startsWith(u'l')) pos = 1;
        int n = 0;
        bool digits = false;
        while (pos < text.size() && text[pos].isDigit() && n < 100000) {
            n = n * 10 + text[pos].digitValue();
            digits = true;
            ++pos;
        }
        if (!digits) n = 0;
        if (n < 1 || n > 255) {
            int dummy = 0;
            ckExInt(this, 1, 136, dummy);
            return;
        }
        index = n - 1;
        writeIndex(this, 136, index);
    }
    const int layer = index + 1;
    _CZlEntAttrMAP& map = ckSharedAttrMap();
    // -1 equals no layer number, so a varying layer is treated as changed whichever layer is
    // chosen.
    const int current = undetermined(map.m_by[_CZlEntAttrMAP::LAYER]) ? -1 : attr->m_wLayer;
    CZlLayer* target = m_pBase ? m_pBase->ckGetCZlPicInfo()->ckGetLayer(layer) : nullptr;
    if (layer != current) {
        // Entities are not moved to a locked layer; the sheet is refreshed so that it shows the
        // real layer again.
        if (target && target->isLocked()) {
            ckShowCtrlMessage(kSelAttrLayerLocked, 136);
            ckRefreshPropSheet(1, 0);
            return;
        }
        attr->m_wLayer = WORD(layer);
        ckApplyAttrField(_CZlEntAttrMAP::LAYER);
    }
    // current still holds the value from before the change. The display is updated when the layers
    // varied or the same layer was chosen again. A locked target gets this far only in the second
    // case, since the branch above returns otherwise, and is then passed to the base as command
    // 186.
    if (current == -1 || current == layer) {
        if (m_pBase) m_pBase->ckSetFilterDisp();
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, kHintDisp, nullptr);
        if (target && target->isLocked()) CKOpSelK::OnCmdMsg(186, 0, nullptr);
    }
}
