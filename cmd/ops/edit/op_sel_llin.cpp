/*
 * Edits selected leader-type entities: their text, their pointer style, the multi-row setting of
 * type 22, and the nodes of a single entity of type 21. Text and style live in two caches built
 * together for the current group; handlers fill them and ckApplySelAttr turns them into commands,
 * the modified mark and a repaint. The first selected entity decides which bar, pages and dialogs
 * are offered. In node-edit mode that entity stays at index 0 as the one being edited, the
 * entities behind it are drawn in the operation colour, and deselect clicks are kept from hitting
 * it.
 */
#include "cmd/ops/edit/op_sel_llin.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_toggle.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/ltext.h"
#include "ui/dialogs/sty_mark_dialog.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/stack_txt.h"

#include <vector>

namespace {

constexpr int kLlnPgSelect = 10031, kLlnPgMark = 10022, kLlnPgStyleM = 10017, kLlnPgStyMark = 10019;
constexpr int kLlnTextBtn = 52, kLlnStyleBtn = 53, kLlnMultiBtn = 71;
// The limit counts QChar units and applies to each row separately in the two-row dialog, so a
// two-row text can reach 254 + 1 + 254 = 509.
constexpr int kLlnTextMax = 254;
// A character from Unicode's private use area, placed between the upper and lower row of a two-row
// text.
constexpr QChar kLlnBreak(0xE084);

// Used when the selection is of type 22. The ON and OFF entries give the index stored in
// m_nMultiLine: 0 is ON, 1 is OFF.
const CKRBarItemDef kLlnBarLText[] = {{kLlnTextBtn, 0, 0, 9054, {}, u"文字列入力ダイアログ表示"},
                                      {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                      {kLlnStyleBtn, 0, 0, 9086, {}, u"ポインタスタイル"},
                                      {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                      {kLlnMultiBtn, 0, 0, 9182, rbText(u"ON\nOFF"), u"多段表示"},
                                      {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                      {5, 0, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kLlnBarText[] = {{kLlnTextBtn, 0, 0, 9054, {}, u"文字列入力ダイアログ表示"},
                                     {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                     {kLlnStyleBtn, 0, 0, 9086, {}, u"ポインタスタイル"},
                                     {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                     {5, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kLlnBarPlain[] = {{kLlnStyleBtn, 0, 0, 9086, {}, u"ポインタスタイル"},
                                      {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                      {5, 0, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kLlnSelBar[] = {{103, 20, 0, 0, {}, nullptr}, {108, 35, 0, 0, {}, nullptr},
                                    {97, 20, 0, 0, {}, nullptr},  {136, 30, 0, 0, {}, nullptr},
                                    {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kLlnNoBar[] = {{0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kLlnReg("CKOpSelExLlin", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelExLlin; });

// Gives null for a missing group or an empty selection, so callers test the result and not the
// group.
CZlEnt* llnFirst(CZlEntGrp* g) {
    return (g && g->ckGetSelCn() > 0) ? g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))) : nullptr;
}

} // namespace

_CZlFontMap& CKOpSelExLlin::ckFontMap() {
    // The map is a function static, so all instances of the command share it and its state
    // outlasts a single run.
    static _CZlFontMap map;
    return map;
}

CKSelStrCache& CKOpSelExLlin::strings() {
    CZlEntGrp* g = ckThisEntGrp();
    // Both caches are replaced together, so text and style can't refer to different groups. The
    // test compares the group pointer alone; ckInitialize clears the caches for a new run in the
    // same group.
    if (!m_strings || m_pCacheGroup != g) {
        m_strings = std::make_unique<CKSelStrCache>(g);
        m_style = std::make_unique<CKSelStyleCache>(g, &ckFontMap(), true);
        m_pCacheGroup = g;
    }
    // Copied on each access, because the row mode can change while the group, and so the cache,
    // stays the same.
    m_strings->m_bTwoRows = m_bTwoRows;
    return *m_strings;
}

CKSelStyleCache& CKOpSelExLlin::style() {
    // Called for its effect: it creates or renews m_style along with the string cache, without
    // which the dereference below could meet a null pointer.
    strings();
    return *m_style;
}

// Null means no selection or a first entity without text. Other methods use this as the test for
// whether text editing applies at all.
const QString* CKOpSelExLlin::firstText() {
    CZlEnt* e = llnFirst(ckThisEntGrp());
    return e ? e->cvGetStr() : nullptr;
}

int CKOpSelExLlin::ckGetSheetTitleID() {
    CZlEntGrp* g = ckThisEntGrp();
    const int code = g ? g->ckDetectOpSelEnt() : 0;
    // Besides finding the title, the method passes the detected code on to _kSetLlinSelCode
    // together with this object. OnBarText relies on that and drops the title.
    _kSetLlinSelCode(*this, code);
    switch (code) {
    case 21: return 10468;
    case 22: return 10467;
    case 23: return 10469;
    case 24: return 10470;
    case 56: return 10622;
    case 57: return 10623;
    case 105: return 10624;
    default: return 10554;
    }
}

int CKOpSelExLlin::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kMarker[] = {kLlnPgSelect, kLlnPgMark, kLlnPgStyleM, kLlnPgStyMark};
    static const int kPlain[] = {kLlnPgSelect, kLlnPgStyleM, kLlnPgStyMark};
    if (show) *show = 0;
    // Node editing offers no pages: the count and the title are 0, yet pageIds still receives a
    // valid array.
    if (m_bNodeEdit) {
        if (count) *count = 0;
        if (pageIds) *pageIds = kPlain;
        return 0;
    }
    const int title = ckGetSheetTitleID();
    CZlEntGrp* g = ckThisEntGrp();
    // The kLlnPgMark page is added when the first entity has text and the group reports no entity
    // through ckIsExistSelDTxEnt. The count must match the array: 4 with that page, 3 without.
    const bool marker = firstText() && g && !g->ckIsExistSelDTxEnt();
    if (count) *count = marker ? 4 : 3;
    if (pageIds) *pageIds = marker ? kMarker : kPlain;
    return title;
}

BOOL CKOpSelExLlin::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    // Caches and node-edit mode are cleared before the base initialisation, so nothing it calls
    // sees state from an earlier run, and a failed start leaves them cleared.
    m_strings.reset();
    m_style.reset();
    m_bNodeEdit = 0;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    CZlEntGrp* g = ckThisEntGrp();
    m_nMultiLine = 0;
    // The index is the reverse of the entity's flag: a set m_byMLA gives 0, the ON entry, and a
    // clear one gives 1. Selections other than type 22 keep 0.
    if (g && g->ckDetectOpSelEnt() == 22)
        if (auto* lt = dynamic_cast<CZlLtext*>(llnFirst(g))) m_nMultiLine = lt->m_byMLA ? 0 : 1;
    // The results are dropped; the forced calls load the font and pointer attributes into the
    // style cache before a page or dialog asks for them.
    style().ckGetSelFont(1);
    style().ckGetSelPtrAttr(1);
    return 1;
}

int CKOpSelExLlin::ckDetectOpSelEnt() {
    // In node-edit mode further entities may be selected behind the leader, so the type is taken
    // from the first one and not from the whole selection.
    if (m_bNodeEdit) {
        CZlEnt* e = llnFirst(ckThisEntGrp());
        return e ? e->ckType() : 0;
    }
    return CKOpSelect::ckDetectOpSelEnt();
}

QString CKOpSelExLlin::ckGetSelStr(int arg) { return strings().ckGetSelStr(arg); }
int CKOpSelExLlin::ckIsSameStr() { return strings().ckIsSameStr(); }
void CKOpSelExLlin::ckSetEditStr(const QString& text) { strings().ckSetEditStr(text); }
int CKOpSelExLlin::ckGetDiffTextParts() { return strings().ckGetStrRowDiff(); }
_CZlFont* CKOpSelExLlin::ckGetSelFont(BOOL force) { return style().ckGetSelFont(force); }
_CZlPointrerAttr* CKOpSelExLlin::ckGetSelPtrAttr(BOOL force) { return style().ckGetSelPtrAttr(force); }
BOOL CKOpSelExLlin::ckSelHasNonLeader() { return style().ckSelHasNonLeader(); }

// Kind 0 applies the text, kind 1 the style, and another value goes to the string cache unchanged
// as its own argument. The new values must already be in the caches.
BOOL CKOpSelExLlin::ckApplySelAttr(int kind) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1 || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 1);
    BOOL ok = FALSE;
    {
        // The inner scope ends the keeper's life before the document is marked as modified and the
        // views are updated.
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        if (kind == 0)
            ok = strings().ckApplyStrEdit(0);
        else if (kind == 1)
            ok = style().ckApplyStyle();
        else
            ok = strings().ckApplyStrEdit(kind);
    }
    if (!ok) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    // New text or a new pointer style can change the extent, so the areas before and after are
    // joined. Repainting one alone could leave old strokes or miss new ones.
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
    return TRUE;
}

void CKOpSelExLlin::OnBarText() {
    const QString* first = firstText();
    if (!first) return;
    // Called for its side effect of passing the selection code on before m_bTwoRows is read.
    ckGetSheetTitleID();
    QString text;
    if (m_bTwoRows) {
        QString upper, lower;
        _kSplitStrRows(*first, &upper, &lower);
        CDlgTxLead2 dlg(nullptr);
        dlg.m_strText1 = upper;
        dlg.m_strText2 = lower;
        if (dlg.DoModal() != IDOK) return;
        // Each row is cut before joining, so the separator is never cut off. Rows "AB" and empty
        // give "AB" followed by the separator; an edit with both rows empty is dropped.
        text = dlg.m_strText1.left(kLlnTextMax) + kLlnBreak + dlg.m_strText2.left(kLlnTextMax);
        if (dlg.m_strText1.isEmpty() && dlg.m_strText2.isEmpty()) return;
    } else {
        CDlgTxLead dlg(nullptr);
        dlg.m_strText = *first;
        dlg.m_pZlBase = m_pBase;
        if (dlg.DoModal() != IDOK || dlg.m_strText.isEmpty()) return;
        text = dlg.m_strText.left(kLlnTextMax);
        // The text is recorded after the cut, so the stack holds the same string that the entity
        // is given.
        muStackTxt(text, 1);
    }
    strings().ckSetEditStr(text);
    ckApplySelAttr(0);
    ckRefreshPropSheet(1, 1);
}

BOOL CKOpSelExLlin::ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    CZlEntGrp* g = ckThisEntGrp();
    // In-place editing needs a single selected entity outside node-edit mode. In other cases e
    // stays null and the double click goes to the base class.
    CZlEnt* e = (!m_bNodeEdit && view && g && g->ckGetSelCn() == 1) ? llnFirst(g) : nullptr;
    CKDReg2D box;
    tagDVT2D corners[4];
    // The order matters: e is tested first, and the box and corners are filled by the calls in
    // this condition before the block uses them.
    if (e && e->cvGetStr() && m_pBase && m_pBase->ckGetTxtBoxReg2D(e, &box) && e->ckVGetClipTextBox(nullptr, corners)) {
        const tagDVT2D p = ckScreenToDrawing(x, y, view);
        // The text box is widened by a tolerance of 4 pixels on all four sides, so a click just
        // beside the text still counts. If the editor doesn't open, the base class gets the click
        // as well.
        const double grow = pixelTolerance(4.0);
        if (p.x >= box.vmin.x - grow && p.x <= box.vmax.x + grow && p.y >= box.vmin.y - grow &&
            p.y <= box.vmax.y + grow && ckActiveTextEdit(corners, *e->cvGetStr(), view, 0, -1.0))
            return 1;
    }
    return CKOpSelect::ckOnLButtonDblClk(flags, x, y, view);
}

void CKOpSelExLlin::ckApplyEditText(const QString& text) {
    // Empty text is ignored, so a text can't be deleted this way. The check of firstText covers a
    // selection that no longer has any text.
    if (text.isEmpty() || !firstText()) return;
    const QString cut = text.left(kLlnTextMax);
    muStackTxt(cut, 1);
    strings().ckSetEditStr(cut);
    if (ckApplySelAttr(0)) ckRefreshPropSheet(1, 1);
}

void CKOpSelExLlin::OnBarStyle() {
    _CZlFont* font = ckGetSelFont(1);
    _CZlPointrerAttr* attr = ckGetSelPtrAttr(1);
    if (!font || !attr || !m_pBase) return;
    CPdlgStyMark dlg(tvui::mainWindow());
    dlg.m_bStyleMenu = 1;
    dlg.m_pZlBase = m_pBase;
    // The dialog gets pointers into the style cache, not copies, and ckApplySelAttr(1) applies
    // from that same cache. The font and pointer must therefore stay alive until the dialog
    // closes.
    dlg.m_pFont = font;
    dlg.m_pFontMap = &ckFontMap();
    dlg.m_pPtrAttr = attr;
    dlg.m_pPtrMap = &ckPointerMap();
    dlg.m_pAttr = ckGetEntAttr(0);
    dlg.m_pAttrMap = &ckSharedAttrMap();
    if (dlg.DoModal() != IDOK) return;
    ckApplySelAttr(1);
    // General attributes are not part of the style cache. They go through a separate call, made
    // when at least one item in the shared map is checked.
    if (ckSharedAttrMap().ckIsAnyChecked()) ckChxSelAttr(0);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelExLlin::OnBarMultiLine() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return;
    int index = m_nMultiLine;
    // If no index can be read from the bar, the command works as a toggle between 0 and 1.
    if (!ckExComboIndex(this, 1, kLlnMultiBtn, index)) index = m_nMultiLine ? 0 : 1;
    m_nMultiLine = index;
    // Index and flag run in opposite directions: ON is index 0 and gives the value 1. An entity
    // whose m_byMLA is 0 is then listed, while one already set is left out.
    const int32_t value = index ? 0 : 1;
    std::vector<int> list;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        const int at = int(g->theSelCnAr().GetAt(i));
        // The list takes positions within the group, not within the selection. Entities that are
        // not CZlLtext are skipped.
        if (auto* lt = dynamic_cast<CZlLtext*>(g->ckGetEntAt(at)); lt && (lt->m_byMLA ? 1 : 0) != value)
            list.push_back(at);
    }
    if (list.empty()) return;
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 1);
    const int32_t n = int32_t(list.size());
    // The parameter holds addresses of value, n and the list data, so these must stay unchanged
    // and alive until ckOnCmdEnd has returned.
    CKCmdXLTextMLAParam param{&value, &n, list.data()};
    {
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        const int opened = g->ckOnCmdBegin(CKCmdXLTextMLA::kType, 0, &param);
        const int ok = opened ? g->ckChxLTextMLA(n, list.data(), value) : 0;
        // The end call is made even when opening failed, with ok as 0. A failure then leaves
        // before the modified mark and the repaint.
        g->ckOnCmdEnd(ok, &param);
        if (!opened || !ok) return;
    }
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
}

BOOL CKOpSelExLlin::ckCanNodeEdit() {
    CZlEntGrp* g = ckThisEntGrp();
    CZlEnt* e = llnFirst(g);
    // Node editing needs a positive dynamic drag count and exactly one selected entity, of type
    // 21.
    return (kGetDynamicDragCount() > 0 && g && g->ckGetSelCn() == 1 && e && e->ckType() == 21) ? 1 : 0;
}

void CKOpSelExLlin::ckSetNodeEdit(BOOL on) {
    // A refused start returns without a refresh. Switching on twice changes nothing but still
    // refreshes the sheet, and switching off needs no condition.
    if (on && !m_bNodeEdit) {
        if (!ckCanNodeEdit()) return;
        m_bNodeEdit = 1;
        ckHideSelWindows();
    } else if (!on) {
        m_bNodeEdit = 0;
    }
    ckRefreshPropSheet(1, 0);
}

// ---- node-edit mode ----

namespace {

// Entity flag: left out of picking for the moment.
constexpr WORD kLlnNoPick = 0x0020;

// Sets the pick exclusion on e for its lifetime, as it was before afterwards.
struct LlnNoPick {
    explicit LlnNoPick(CZlEnt* entity) : e(entity) {
        if (!e) return;
        // The earlier state is remembered so that an exclusion set elsewhere is still there after
        // the destructor. A null entity makes the guard do nothing.
        had = (e->m_wFlag & kLlnNoPick) != 0;
        e->m_wFlag |= kLlnNoPick;
    }
    ~LlnNoPick() {
        if (e && !had) e->m_wFlag &= WORD(~kLlnNoPick);
    }
    // A copy would clear the flag when the first of the two objects dies, while the other still
    // counts on it.
    LlnNoPick(const LlnNoPick&) = delete;
    LlnNoPick& operator=(const LlnNoPick&) = delete;
    CZlEnt* e;
    bool had = false;
};

} // namespace

CZlEnt* CKOpSelExLlin::ckKeptLeader(UINT flags) {
    // The deselect option of the bar, or Ctrl held for this click.
    if (!m_bNodeEdit || !(ckIsRemoveMode() || (flags & SELF_CTRL))) return nullptr;
    // During a deselect click this returns the leader that has to stay selected. In other cases
    // the null result turns the guard in the mouse handlers into a no-op.
    CZlEnt* e = llnFirst(ckThisEntGrp());
    return e && e->ckType() == 21 ? e : nullptr;
}

void CKOpSelExLlin::ckOnDrawOpe(CKDC& dc) {
    CKOpSelect::ckOnDrawOpe(dc);
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_bNodeEdit || !g) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    // Starts at 1 because index 0 is the leader under edit, which the base class call above is
    // left to deal with.
    for (int i = 1; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        if (!e) continue;
        // Drawn as an unselected figure in the operation colour.
        const WORD flags = e->m_wFlag;
        e->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
        e->ckDrawOp(&dc, R2_COPYPEN, pen);
        // The whole flag word is put back, so clearing the selected bit lasts for this one drawing
        // call.
        e->m_wFlag = flags;
    }
}

BOOL CKOpSelExLlin::ckGetOpeReg2D(CKDReg2D& region) {
    BOOL any = CKOpSelect::ckGetOpeReg2D(region);
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_bNodeEdit || !g) return any;
    for (int i = 1; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        CKDReg2D r;
        r.kPreReg();
        if (!e || !e->ckGetReg2D(&r)) continue;
        // If the base class gave no area, the region is prepared on the first entity found; after
        // that any is true and later areas are added to it. Index 0 is skipped as in ckOnDrawOpe,
        // so drawn and reported entities match.
        if (!any) region.kPreReg();
        region.kExpand(r);
        any = TRUE;
    }
    return any;
}

void CKOpSelExLlin::ckOnSelChanged() {
    CZlEntGrp* g = ckThisEntGrp();
    // With entities selected behind the leader, the base handling is skipped: the selection
    // windows stay hidden and the operation drawing is renewed instead.
    if (m_bNodeEdit && g && g->ckGetSelCn() > 1) {
        ckHideSelWindows();
        ckRedrawOpe(0);
        return;
    }
    CKOpSelect::ckOnSelChanged();
}

int CKOpSelExLlin::ckBackStep(int n) {
    CZlEntGrp* g = ckThisEntGrp();
    // Once nothing is selected there is no leader left to edit, so the mode ends before the base
    // class steps back.
    if (m_bNodeEdit && (!g || g->ckGetSelCn() == 0)) ckSetNodeEdit(0);
    return CKOpSelect::ckBackStep(n);
}

BOOL CKOpSelExLlin::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    // The guard lives until the base call has returned, so the leader is out of picking for this
    // click and available again afterwards.
    const LlnNoPick keep(ckKeptLeader(flags));
    return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
}

BOOL CKOpSelExLlin::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    const LlnNoPick keep(ckKeptLeader(flags));
    return CKOpSelect::ckOnLButtonUp(flags, x, y, view);
}

void CKOpSelExLlin::ckClearNaviState() {
    CKOpSelect::ckClearNaviState();
    CZlEntGrp* g = ckThisEntGrp();
    // No mouse flags are available here, so 0 is passed and Ctrl does not count; the deselect
    // option of the bar alone can yield a leader.
    CZlEnt* kept = ckKeptLeader(0);
    const int at = m_navi.m_iSnapEnt[0];
    // The snap index is checked against the entity count before it is used. The snap is dropped
    // when it points at the kept leader and left alone for other entities.
    if (kept && g && (m_navi.m_uNaviEnt & 0x100) && at >= 0 && at < g->ckGetEntCn() && g->ckGetEntAt(at) == kept)
        m_navi.m_uNaviEnt = 0;
}

const CKRBarItemDef* CKOpSelExLlin::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    if (s_nBarPage <= 0 || !g || g->ckGetSelCn() < 1) return CKOpSelect::ckGetRBarDef();
    // Text is tested before node-edit mode, so an entity with text keeps its bar there. One
    // without text gets the base bar in node-edit mode and the plain bar otherwise.
    if (firstText()) return g->ckDetectOpSelEnt() == 22 ? kLlnBarLText : kLlnBarText;
    if (m_bNodeEdit) return CKOpSelect::ckGetRBarDef();
    return kLlnBarPlain;
}

const CKRBarItemDef* CKOpSelExLlin::ckGetSelRBarDef() { return m_bNodeEdit ? kLlnNoBar : kLlnSelBar; }

void CKOpSelExLlin::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    if (!ex || ex->m_nDirection != 0) return;
    int multi = m_nMultiLine;
    // Of the three bars, just the one for type 22 has this control, so its presence is tested
    // first. The exchange works on a copy of m_nMultiLine.
    if (ex->ckFindCtrl(kLlnMultiBtn)) ckDDXComboIndex(ex, kLlnMultiBtn, multi, RBX_WRITEONLY);
}

void CKOpSelExLlin::ckBuildMsgMap(CKOpMsgMap& map) {
    // The multi-row button is bound to both its command and its notification 1, and both lead to
    // the same handler, which reads the index or toggles.
    map.On(kLlnTextBtn, CN_COMMAND, [this](UINT) { OnBarText(); })
        .On(kLlnStyleBtn, CN_COMMAND, [this](UINT) { OnBarStyle(); })
        .On(kLlnMultiBtn, CN_COMMAND, [this](UINT) { OnBarMultiLine(); })
        .On(kLlnMultiBtn, 1, [this](UINT) { OnBarMultiLine(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelExLlin::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101: OnBarText(); return;
    case 102: OnBarStyle(); return;
    case 103: ckSetNodeEdit(m_bNodeEdit ? 0 : 1); return;
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}

void CKOpSelExLlin::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101:
    case 102: return;
    case 103:
        // The item stays enabled while the mode is on. Otherwise selecting a second entity would
        // make ckCanNodeEdit fail and leave the user unable to switch the mode off here.
        cmdUI->Enable(m_bNodeEdit || ckCanNodeEdit());
        cmdUI->SetCheck(m_bNodeEdit ? 1 : 0);
        return;
    case 1016: cmdUI->Enable(!m_bNodeEdit); return;
    default: CKOpSelect::ckUpdateCmdUI(index, cmdUI);
    }
}
