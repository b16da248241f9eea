/*
 * Edits selected tolerance frames, their leaders and datums through dialogs and bar controls.
 * Common attributes live in a cached record with a flag map, the data of a single frame in the
 * work copy m_toler, and a datum's letter in a string held by the cache. Each handler changes one
 * of these and calls ckApplyEdit with the number that says which: 0 for attributes, 1 for the
 * frame, 2 for the letter. That method makes the change, repaints the old and new extents and
 * refreshes the property sheet.
 */
#include "cmd/ops/edit/op_sel_gt.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/gt_attr.h"
#include "db/special/toler.h"
#include "ui/dialogs/ed_datum_dialog.h"
#include "ui/dialogs/in_toler_dialog.h"
#include "ui/dialogs/sty_gt_dialog.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"

namespace {

// These ids tie the bar tables to the handlers in ckBuildMsgMap, and the colour and pen ids also
// to ckDoRBarExchange, so a changed number has to reach all of them through these names.
constexpr int kGtTolerBtn = 52, kGtStyleBtn = 53, kGtDatumBtn = 54, kGtColor = 103, kGtPen = 108;
constexpr int kGtNoteChange = 1;

const CKRBarItemDef kGtBarToler[] = {{kGtTolerBtn, 0, 0, 9159, {}, u"幾何公差編集"},
                                     {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                     {kGtStyleBtn, 0, 0, 9086, {}, u"幾何特性スタイル"},
                                     {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                     {5, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kGtBarDatum[] = {{kGtDatumBtn, 0, 0, 9160, {}, u"記号文字編集"},
                                     {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                     {kGtStyleBtn, 0, 0, 9086, {}, u"幾何特性スタイル"},
                                     {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                     {5, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kGtBarPlain[] = {{kGtStyleBtn, 0, 0, 9086, {}, u"幾何特性スタイル"},
                                     {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                     {5, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kGtSelBar[] = {{kGtColor, 20, 0, 0, {}, nullptr}, {kGtPen, 35, 0, 0, {}, nullptr},
                                   {97, 20, 0, 0, {}, nullptr},       {136, 30, 0, 0, {}, nullptr},
                                   {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kGtReg("CKOpSelGtEnt", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelGtEnt; });

// Accepts types 60 to 63. A missing entity counts as type 0 and fails, as does an empty selection.
bool gtAllGt(CZlEntGrp* g) {
    if (!g || g->ckGetSelCn() < 1) return false;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        const int t = e ? e->ckType() : 0;
        if (t < 60 || t > 63) return false;
    }
    return true;
}

} // namespace

// A change of entity group replaces the record; otherwise callers share the same one, which lets a
// handler set a value and its flag before ckApplyEdit reads them.
CKSelGtCache& CKOpSelGtEnt::cache() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_cache || m_pCacheGroup != g) {
        m_cache = std::make_unique<CKSelGtCache>(g);
        m_pCacheGroup = g;
    }
    return *m_cache;
}

// Gives 0 for an empty selection or a missing entity, which matches none of the types the callers
// compare with.
int CKOpSelGtEnt::firstType() {
    CZlEntGrp* g = ckThisEntGrp();
    CZlEnt* e = (g && g->ckGetSelCn() > 0) ? g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))) : nullptr;
    return e ? e->ckType() : 0;
}

int CKOpSelGtEnt::ckGetSheetTitleID() {
    CZlEntGrp* g = ckThisEntGrp();
    // No group is treated like code 64 and so gets the general title 10631.
    const int code = g ? g->ckDetectOpSelEnt() : 64;
    if (code == 60 || code == 61 || code == 63) return 10632;
    return code == 62 ? 10633 : 10631;
}

int CKOpSelGtEnt::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    CZlEntGrp* g = ckThisEntGrp();
    // The list is kept in a member because the caller receives a pointer into it; that pointer
    // holds until the next call replaces the list.
    m_pages = _kGtSheetPages(g ? g->ckDetectOpSelEnt() : 64, g ? g->ckGetSelCn() : 0);
    if (count) *count = int(m_pages.size());
    if (pageIds) *pageIds = m_pages.data();
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelGtEnt::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    m_cache.reset();
    // Without this the work copy of an earlier run could be taken for the current frame's data.
    m_bToler = false;
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

int CKOpSelGtEnt::ckGetSelBarState() {
    if (s_nBarPage <= 0) return CKOpSelect::ckGetSelBarState();
    CZlEntGrp* g = ckThisEntGrp();
    const int code = g ? g->ckDetectOpSelEnt() : 0;
    // State 1 needs at least two entities under code 60 or 62: two frames give 1, a single frame
    // gives 0.
    return (g && g->ckGetSelCn() >= 2 && (code == 60 || code == 62)) ? 1 : 0;
}

_CMaGtAttr* CKOpSelGtEnt::ckGetSelAttr(BOOL force) { return cache().ckGetSelAttr(force); }
_CMmGtAttr* CKOpSelGtEnt::ckGetSelMap() { return cache().ckGetSelMap(); }
QString* CKOpSelGtEnt::ckGetDatumStr() { return cache().ckGetDatumStr(); }

// The copy is taken from the first selected frame when there is none yet or the selection has
// changed. Otherwise the same copy is returned, so edits not yet applied survive repeated calls.
// Null means that the first entity is not a frame.
_CTvTolerD* CKOpSelGtEnt::ckGetWorkToler() {
    CZlEntGrp* g = ckThisEntGrp();
    auto* frame = (g && g->ckGetSelCn() > 0) ? dynamic_cast<CZlToler*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))))
                                             : nullptr;
    if (!frame) return nullptr;
    if (!m_bToler || ckIsSelChanged(0)) {
        frame->_ckCopyD(m_toler);
        m_bToler = true;
    }
    return &m_toler;
}

BOOL CKOpSelGtEnt::ckApplyEdit(int arg) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1 || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    // The extents before the edit are needed as well as those after it, or a frame that shrinks
    // would leave its old outline unpainted.
    ckGetSelReg2D(&region, 1);
    BOOL ok = FALSE;
    {
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        if (arg == 1) {
            // Needs a work copy taken earlier and a frame as first entity; the data goes to that
            // frame alone, even when several are selected.
            if (m_bToler && firstType() == 60)
                ok = g->ckCmdChxGtD(int(g->theSelCnAr().GetAt(0)), m_toler, 0) > 0 ? TRUE : FALSE;
            // The copy is dropped whether or not the change succeeded, so the next request reads
            // the frame again.
            m_bToler = false;
        } else if (arg == 0 || arg == 2) {
            // Any argument other than 0, 1 or 2 leaves ok at FALSE, and nothing is marked or
            // repainted.
            ok = cache().ckApplyEdit(arg);
        }
    }
    if (!ok) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
    ckRefreshPropSheet(1, 1);
    return TRUE;
}

void CKOpSelGtEnt::OnBarToler() {
    if (firstType() != 60) return;
    // Forces a new copy, so the dialog starts from the frame's present data and not from edits
    // left over on a page.
    m_bToler = false;
    _CTvTolerD* work = ckGetWorkToler();
    CZlEntGrp* g = ckThisEntGrp();
    auto* frame = dynamic_cast<CZlToler*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))));
    if (!work || !frame) return;
    CDlgInToler dlg(nullptr);
    dlg.m_pZlBase = m_pBase;
    dlg.m_pTolerOrg = frame;
    dlg.m_pTolerD = work;
    dlg.m_nMode = 2;
    if (dlg.DoModal() != IDOK) {
        // The dialog was given the work copy itself, so cancelling has to discard it along with
        // whatever was altered in it.
        m_bToler = false;
        return;
    }
    ckApplyEdit(1);
}

void CKOpSelGtEnt::OnBarDatum() {
    QString letter;
    // The letter is read from the selected datum first, so that the dialog opens with the current
    // one and not with an earlier entry in the cached string.
    if (firstType() != 62 || !ckGetSelDatum(this, &letter)) return;
    QString* target = ckGetDatumStr();
    *target = letter;
    CDlgEdDatum dlg(nullptr);
    dlg.m_pDrawing = m_pBase;
    dlg.m_pstrDatum = target;
    if (dlg.DoModal() != IDOK) return;
    ckApplyEdit(2);
}

void CKOpSelGtEnt::OnBarStyle() {
    _CMaGtAttr* a = ckGetSelAttr(1);
    if (!a || !m_pBase) return;
    // The font indexes are switched to global ones for the dialog. The originals are kept so that
    // cancelling can put them back, as the record outlives the dialog.
    const int font1 = a->m_font1.m_iFont, font2 = a->m_font2.m_iFont;
    a->m_font1.ckGlobalizeFont(m_pBase);
    a->m_font2.ckGlobalizeFont(m_pBase);
    CDlgStyGt dlg(tvui::mainWindow());
    dlg.m_pZlBase = m_pBase;
    dlg.m_pGtAttr = a;
    dlg.m_pGtMap = ckGetSelMap();
    dlg.m_nMode = 1;
    if (dlg.DoModal() != IDOK) {
        a->m_font1.m_iFont = font1;
        a->m_font2.m_iFont = font2;
        return;
    }
    // Back to the drawing's own font indexes before the edit; applying first would hand global
    // indexes to the entities.
    a->m_font1.ckLocalizeFont(m_pBase);
    a->m_font2.ckLocalizeFont(m_pBase);
    ckApplyEdit(0);
}

void CKOpSelGtEnt::OnBarColor() {
    _CMaGtAttr* a = ckGetSelAttr(0);
    if (!a) return;
    MCOLOR colour = a->m_attr.m_mcColor1;
    if (!ckExColor(this, 1, kGtColor, colour)) return;
    BYTE& flag = ckGetSelMap()->m_attr.m_by[_CZlEntAttrMAP::COLOR1];
    // A flag up to 63 has neither 0x40 nor 0x80 set. In that case choosing the colour already in
    // the record changes nothing; with a higher flag, such as 0x80 for undefined, the same colour
    // is still applied.
    if (flag <= 63 && colour == a->m_attr.m_mcColor1) return;
    a->m_attr.m_mcColor1 = colour;
    // The mark is set for this one edit and removed afterwards, so that a later edit of another
    // attribute does not write the colour again.
    flag |= ZLMAP_CHECKED;
    ckApplyEdit(0);
    flag &= BYTE(~ZLMAP_CHECKED);
}

void CKOpSelGtEnt::OnBarPen() {
    _CMaGtAttr* a = ckGetSelAttr(0);
    if (!a) return;
    // Pens are stored from 1 while the combo counts from 0: pen 3 is entry 2. The range test below
    // admits entries 0 to 7, which are pens 1 to 8.
    int index = a->m_attr.m_byPen1 - 1;
    if (!ckExComboIndex(this, 1, kGtPen, index) || index < 0 || index > 7) return;
    BYTE& flag = ckGetSelMap()->m_attr.m_by[_CZlEntAttrMAP::PEN1];
    // The pen every selected frame already has: nothing to record.
    if (flag <= 63 && index + 1 == a->m_attr.m_byPen1) return;
    a->m_attr.m_byPen1 = BYTE(index + 1);
    flag |= ZLMAP_CHECKED;
    ckApplyEdit(0);
    flag &= BYTE(~ZLMAP_CHECKED);
}

// The frame and datum buttons open dialogs for one entity, so they appear for a single selection
// of type 60 or 62; other non-empty selections get the style button alone.
const CKRBarItemDef* CKOpSelGtEnt::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1) return CKOpSelect::ckGetRBarDef();
    if (g->ckGetSelCn() == 1 && firstType() == 60) return kGtBarToler;
    if (g->ckGetSelCn() == 1 && firstType() == 62) return kGtBarDatum;
    return kGtBarPlain;
}

const CKRBarItemDef* CKOpSelGtEnt::ckGetSelRBarDef() { return kGtSelBar; }

void CKOpSelGtEnt::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    // The colour and pen are filled in for direction 0 alone, and for a selection made up wholly
    // of types 60 to 63.
    if (!ex || ex->m_nDirection != 0 || !gtAllGt(ckThisEntGrp())) return;
    _CMaGtAttr* a = ckGetSelAttr(0);
    if (!a) return;
    const _CMmGtAttr& map = *ckGetSelMap();
    MCOLOR colour = a->m_attr.m_mcColor1;
    int pen = a->m_attr.m_byPen1 - 1;
    // Either control may be absent from the bar on show, so each is looked up before it is written
    // or marked undefined.
    if (ex->ckFindCtrl(kGtColor)) ckDDXColor(ex, kGtColor, colour, RBX_WRITEONLY);
    if (ex->ckFindCtrl(kGtPen)) ckDDXComboIndex(ex, kGtPen, pen, RBX_WRITEONLY);
    if (QWidget* w = ex->ckFindCtrl(kGtColor)) ckbar::setUndef(w, (map.m_attr.m_by[_CZlEntAttrMAP::COLOR1] & 0x80) != 0);
    if (QWidget* w = ex->ckFindCtrl(kGtPen)) ckbar::setUndef(w, (map.m_attr.m_by[_CZlEntAttrMAP::PEN1] & 0x80) != 0);
}

void CKOpSelGtEnt::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kGtTolerBtn, CN_COMMAND, [this](UINT) { OnBarToler(); })
        .On(kGtDatumBtn, CN_COMMAND, [this](UINT) { OnBarDatum(); })
        .On(kGtStyleBtn, CN_COMMAND, [this](UINT) { OnBarStyle(); })
        .On(kGtColor, kGtNoteChange, [this](UINT) { OnBarColor(); })
        .On(kGtPen, kGtNoteChange, [this](UINT) { OnBarPen(); });
    // The base adds its own entries after those of this command.
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelGtEnt::ckSetCmdValue(int index, double value, int mode) {
    // Gives the three dialogs a second way in, through command values; value and mode are ignored
    // for them.
    switch (index) {
    case 101: OnBarToler(); return;
    case 102: OnBarDatum(); return;
    case 103: OnBarStyle(); return;
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}
