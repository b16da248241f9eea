/*
 * Edits selected texts: their string, their style and, for a single text, its placement by clicks
 * in the drawing. m_nPoint decides who handles input: at 0 the selection base class does, above 0
 * the clicks are placement steps read according to m_nEditMode. String and style changes pass
 * through two caches and ckApplySelAttr with kind 0 or 1. Placement is worked out on a private
 * copy, the work text, and kind 2 carries the result over to the real entity.
 */
#include "cmd/ops/edit/op_sel_text.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/atext.h"
#include "res/zil_res.h"
#include "ui/dialogs/sty_text_dialog.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/stack_txt.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTxtPgSelect = 10031, kTxtPgText = 10021, kTxtPgStyle = 10020, kTxtPgTextStyle = 10011;
constexpr int kTxtStrBtn = 52, kTxtStyleBtn = 53, kTxtModeList = 41;
constexpr int kTxtNoteChange = 1;

// The list position is the edit mode itself: 0 corrects the string, 1 places the text on a line, 2
// to 5 fit or align it between two points. Reordering the entries would break ckOnStep and the
// command numbers.
const CKRBarItemDef kTxtBarOne[] = {{kTxtStrBtn, 0, 0, 9054, {}, u"文字列入力ダイアログ表示"},
                                    {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                    {kTxtModeList, 60, 8, 0, rbText(u"文字修正\n線上配置\n均等割付\n左寄せ\n右寄せ\n中央揃え"), nullptr},
                                    {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                    {kTxtStyleBtn, 0, 0, 9086, {}, u"文字スタイル"},
                                    {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                    {5, 0, 0, 0, {}, nullptr},
                                    {0, 0, 0, 0, {}, nullptr}};
// With several texts only the first entry is offered, because ckSetEditMode turns the placement
// modes back to 0 for such a selection.
const CKRBarItemDef kTxtBarMany[] = {{kTxtStrBtn, 0, 0, 9054, {}, u"文字列入力ダイアログ表示"},
                                     {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                     {kTxtModeList, 60, 8, 0, rbText(u"文字修正"), nullptr},
                                     {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                     {kTxtStyleBtn, 0, 0, 9086, {}, u"文字スタイル"},
                                     {RBC_SEPARATOR, 8, 0, 0, {}, nullptr},
                                     {5, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kTxtSelBar[] = {{91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr},
                                    {97, 20, 0, 0, {}, nullptr}, {136, 30, 0, 0, {}, nullptr},
                                    {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kTxtReg("CKOpSelText", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelText; });

// The test goes by class and not by kind number. An empty selection gives false, so callers may
// read the first entry after a true result.
bool txtAllTexts(CZlEntGrp* g) {
    if (!g || g->ckGetSelCn() < 1) return false;
    for (int i = 0; i < g->ckGetSelCn(); ++i)
        if (!dynamic_cast<CZlAText*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))))) return false;
    return true;
}

} // namespace

CKOpSelText::CKOpSelText() { ckSetOverlayMode(1); }
CKOpSelText::~CKOpSelText() = default;

_CZlFontMap& CKOpSelText::ckFontMap() {
    // One map serves all objects of the class; the style cache keeps its address, which the static
    // lifetime keeps valid.
    static _CZlFontMap map;
    return map;
}

CKSelTextCache& CKOpSelText::texts() {
    CZlEntGrp* g = ckThisEntGrp();
    // Both caches are made for the same group and replaced together. The work text is dropped too,
    // as it was copied from an entity of the former group.
    if (!m_text || m_pCacheGroup != g) {
        m_text = std::make_unique<CKSelTextCache>(g);
        m_style = std::make_unique<CKSelStyleCache>(g, &ckFontMap(), false);
        m_pCacheGroup = g;
        m_pWorkText.reset();
    }
    return *m_text;
}

CKSelStyleCache& CKOpSelText::style() {
    // Called for its side effect: it makes sure m_style exists and belongs to the current group.
    texts();
    return *m_style;
}

int CKOpSelText::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kTxtPgSelect, kTxtPgText, kTxtPgStyle, kTxtPgTextStyle};
    if (count) *count = 4;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelText::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    m_text.reset();
    m_style.reset();
    m_pWorkText.reset();
    m_nEditMode = 0;
    // The placement steps need room for at least three points; ckOnStep stores the first click in
    // slot 1 of m_pvtPoint. A larger request is passed on unchanged.
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax < 3 ? 3 : pointMax, autoFlags);
}

UINT CKOpSelText::ckGetStepMessageID() {
    // The prompt follows the input state: choosing a text, then for mode 1 pointing at a line, and
    // for the other modes the first or the second point.
    if (m_nPoint == 0) return 10856;
    if (m_nEditMode == 1) return 10830;
    return m_nPoint == 1 ? 10708 : 10709;
}

BOOL CKOpSelText::ckIsPmodeEnabled() {
    // Modes 2 to 5 take free points, so point mode is allowed. Mode 1 picks a line, and there it
    // is off.
    if (m_nPoint > 0) return (m_nEditMode >= 2 && m_nEditMode <= 5) ? 1 : 0;
    return CKOpSelect::ckIsPmodeEnabled();
}

unsigned CKOpSelText::ckGetPmodeFlags() {
    if (m_nPoint > 0) return (m_nEditMode == 1 && m_pWorkText) ? 2u : 0x201u;
    return CKOpSelect::ckGetPmodeFlags();
}

BOOL CKOpSelText::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    // Before placement a click selects; during placement it goes straight to CKOperate as a point,
    // so it cannot alter the selection. The button-up handler has to make the same choice.
    if (m_nPoint == 0) return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
    return CKOperate::ckOnLButtonDown(flags, x, y, view);
}

BOOL CKOpSelText::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    if (m_nPoint == 0) return CKOpSelect::ckOnLButtonUp(flags, x, y, view);
    return CKOperate::ckOnLButtonUp(flags, x, y, view);
}

BOOL CKOpSelText::ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    CZlEntGrp* g = ckThisEntGrp();
    // In-place editing is offered only outside placement and for exactly one selected text;
    // otherwise the pointer stays null and the base class gets the double click.
    auto* text = (m_nPoint == 0 && view && g && g->ckGetSelCn() == 1)
                     ? dynamic_cast<CZlAText*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))))
                     : nullptr;
    if (text) {
        const tagDVT2D p = ckScreenToDrawing(x, y, view);
        // Four pixels are turned into drawing units, so the margin feels the same at each zoom.
        const double grow = pixelTolerance(4.0);
        double x0 = text->m_vtBox[0].x, x1 = x0, y0 = text->m_vtBox[0].y, y1 = y0;
        // The hit area is the upright rectangle around the box corners, so for a rotated text it
        // is larger than the text. With corners from x 10 to 30 and a margin of 0.5, a click at x
        // 9.6 still counts.
        for (const tagDVT2D& c : text->m_vtBox) {
            x0 = std::min(x0, c.x);
            x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y);
        }
        if (p.x >= x0 - grow && p.x <= x1 + grow && p.y >= y0 - grow && p.y <= y1 + grow &&
            ckActiveTextEdit(text->m_vtBox, text->m_str, view, 0, -1.0))
            return 1;
    }
    return CKOpSelect::ckOnLButtonDblClk(flags, x, y, view);
}

CZlAText* CKOpSelText::ckGetWorkText(BOOL force) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!txtAllTexts(g)) return nullptr;
    CZlEnt* first = g->ckGetEntAt(int(g->theSelCnAr().GetAt(0)));
    // The copy is kept as long as the first selected entity and the number selected are the same,
    // so placement steps build on one another. Force discards such intermediate results.
    if (force || !m_pWorkText || m_pWorkOf != first || m_nWorkCount != g->ckGetSelCn()) {
        auto* text = dynamic_cast<CZlAText*>(first);
        m_pWorkText.reset(text ? new CZlAText(*text) : nullptr);
        m_pWorkOf = first;
        m_nWorkCount = g->ckGetSelCn();
        if (m_pWorkText) {
            g->ckGetSelEntCZlFont(&m_pWorkText->m_font, &ckFontMap(), 0);
            // The copy's font is put into global form here; ckPlaceText turns it back before
            // comparing it with the entity's font.
            m_pWorkText->m_font.ckGlobalizeFont(m_pBase);
        }
    }
    return m_pWorkText.get();
}

CKSelTextWork* CKOpSelText::ckGetSelTextEnt(BOOL force) {
    ckGetWorkText(force);
    return texts().ckGetSelTextEnt(force);
}

void CKOpSelText::ckSetEditMode(int mode) {
    // Unknown modes and selections of more than one text fall back to 0, because placement works
    // on the first text alone.
    if (mode < 0 || mode > 5) mode = 0;
    CZlEntGrp* g = ckThisEntGrp();
    if (g && g->ckGetSelCn() > 1) mode = 0;
    // The overlay call comes before the mode and the point count change, while both still describe
    // what is on the screen.
    ckRedrawOpe(0);
    m_nEditMode = mode;
    texts().ckSetEditMode(mode);
    // Any placement mode waits for its first click at once; mode 0 returns the mouse to selection.
    m_nPoint = mode ? 1 : 0;
    ckRefreshPropSheet(1, 0);
    ckShowStatus();
}

int CKOpSelText::ckIsSameStr() { return texts().ckIsSameStr(); }

_CZlFont* CKOpSelText::ckGetSelFont(BOOL force) { return style().ckGetSelFont(force); }

BOOL CKOpSelText::ckApplySelAttr(int kind) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!txtAllTexts(g) || !m_pDoc) return FALSE;
    // Placement has its own undo and redraw handling. It also returns before the work text is
    // dropped at the end, so the pointer that ckOnStep holds stays valid.
    if (kind == 2) return ckPlaceText();
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 1);
    BOOL ok = FALSE;
    {
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        // Kind 0 writes the string and 1 the style; any other value ends as a failure without a
        // change.
        ok = kind == 0 ? texts().ckApplyEdit(0) : (kind == 1 ? style().ckApplyStyle() : FALSE);
    }
    if (!ok) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
    // The copy no longer matches the edited entity, so the next ckGetWorkText makes a new one.
    m_pWorkText.reset();
    return TRUE;
}

BOOL CKOpSelText::ckPlaceText() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pWorkText || g->ckGetSelCn() < 1 || !m_pDoc) return FALSE;
    const int index = int(g->theSelCnAr().GetAt(0));
    auto* text = dynamic_cast<CZlAText*>(g->ckGetEntAt(index));
    if (!text) return FALSE;
    CKIntAr list;
    list.kCopy(1, &index);
    _CZlFontMap map;
    map.ckInit_CZlText(1, 1);
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 1);
    int moved = 0, changed = 0;
    {
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        // Only the reference point and the font are carried over from the copy. A shift below 1e-6
        // in both directions counts as none: from x 10 to 10.0000005 nothing moves, to 10.001 it
        // does.
        const tagDVT2D to = m_pWorkText->m_vtRef;
        if (std::fabs(text->m_vtRef.x - to.x) >= 1e-6 || std::fabs(text->m_vtRef.y - to.y) >= 1e-6) {
            const int knot = 0;
            moved = g->ckCmdChxKnotVt(1, &index, &knot, &to, 0);
        }
        _CZlFont font = m_pWorkText->m_font;
        font.ckLocalizeFont(m_pBase);
        // The font is written only if it really differs, and the command is told whether a move
        // came before it.
        if (!text->m_font.ckIsSame_CZlFont(&font, &map))
            changed = g->ckCmdChxCZlFont(&list, font, map, 1, moved ? 1 : 0, 0);
    }
    // If neither position nor font changed, the document is not marked and nothing is redrawn.
    if (!moved && !changed) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
    return TRUE;
}

int CKOpSelText::ckOnStep() {
    if (m_nPoint == 0) return CKOpSelect::ckOnStep();
    CZlAText* work = ckGetWorkText(0);
    if (!work) return CKOperate::ckOnStep();
    if (m_nEditMode == 1) {
        CZlEntGrp* g = ckThisEntGrp();
        // The pick settings are prepared for the current view before the line under the click is
        // looked for.
        if (CZilView* v = ckGetView()) ckPreparePick(v);
        CZlEnt* line = nullptr;
        int index = -1;
        const tagDVT2D at = m_vtInput;
        if (g && g->ckSelObjLine(&at, &line, &index, 0, 1, 0) && line) {
            int count = 0;
            // Only the first two points of the line are used, and an entity with fewer is ignored.
            // The click goes first in the array, followed by the two ends.
            const tagDVT2D* ends = line->ckGetKnotVt(&count);
            if (ends && count >= 2) {
                tagDVT2D pts[3] = {at, ends[0], ends[1]};
                if (work->ckSetTextPos(m_pBase, 1, pts)) {
                    work->ckCalReg2D(nullptr, g);
                    ckApplySelAttr(2);
                }
            }
        }
        // The step count returns to 1 whether or not a line was hit, so the user can point at
        // another one at once.
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    if (m_nPoint == 1) {
        // The first click is only remembered and made the base of the next step; the text does not
        // change until the second.
        m_vtFirst = m_vtInput;
        if (m_pvtPoint) m_pvtPoint[1] = m_vtFirst;
        m_vtStepBase = m_vtFirst;
        m_nPoint = 2;
        return CKOperate::ckOnStep();
    }
    tagDVT2D pts[2] = {m_vtFirst, m_vtInput};
    // The count is reset before the outcome is known, so after a success or a failure the next
    // click starts a new pair of points.
    m_nPoint = 1;
    // The placement is tried on a second copy, so points that ckSetTextPos rejects leave the work
    // text as it was and only bring up the message.
    CZlAText trial(*work);
    if (trial.ckSetTextPos(m_pBase, m_nEditMode, pts)) {
        *work = trial;
        work->ckCalReg2D(nullptr, ckThisEntGrp());
        ckApplySelAttr(2);
    } else {
        _ZilMessageBox(3046, MB_OK | MB_ICONEXCLAMATION);
    }
    return CKOperate::ckOnStep();
}

int CKOpSelText::ckBackStep(int n) {
    // Stepping back from the second point (2 - 1 = 1) stays in placement and is left to CKOperate.
    // From the first (1 - 1 = 0) placement ends, the mode becomes 0 and the selection is kept.
    if (m_nPoint == 0 || m_nPoint - n <= 0) {
        if (m_nPoint > 0) {
            m_nPoint = 0;
            m_nEditMode = 0;
            texts().ckSetEditMode(0);
            ckRefreshPropSheet(1, 0);
            return 0;
        }
        return CKOpSelect::ckBackStep(n);
    }
    return CKOperate::ckBackStep(n);
}

void CKOpSelText::OnBarString() {
    CZlAText* work = ckGetWorkText(0);
    if (!work) return;
    CDlgTxLead dlg(nullptr);
    // The cached string has priority, since the page may have changed it; the work text serves
    // only if there is no cache entry.
    dlg.m_strText = texts().ckGetSelTextEnt(0) ? texts().ckGetSelTextEnt(0)->m_str : work->m_str;
    dlg.m_pZlBase = m_pBase;
    dlg.m_nMaxLength = kTextStrMax;
    // An empty string counts as a cancel, so a text cannot be emptied this way.
    if (dlg.DoModal() != IDOK || dlg.m_strText.isEmpty()) return;
    const QString text = _kCutTextAtLimit(dlg.m_strText, kTextStrMax);
    CKSelTextWork* w = texts().ckGetSelTextEnt(0);
    if (!w) return;
    // The string goes into the cache, which ckApplySelAttr(0) writes out, and into the work copy
    // so that both agree.
    w->m_str = text;
    work->m_str = text;
    muStackTxt(text, 1);
    ckApplySelAttr(0);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelText::OnBarStyle() {
    // The font is re-read by force, so the dialog starts from the present selection. It gets
    // pointers to the cached font and to the shared maps, and its results are therefore in place
    // when it closes.
    _CZlFont* font = ckGetSelFont(1);
    if (!font || !m_pBase) return;
    CPdlgStyText dlg(tvui::mainWindow());
    dlg.m_bStyleMenu = 1;
    dlg.m_pZlBase = m_pBase;
    dlg.m_pFont = font;
    dlg.m_pFontMap = &ckFontMap();
    dlg.m_pAttr = ckGetEntAttr(0);
    dlg.m_pAttrMap = &ckSharedAttrMap();
    if (dlg.DoModal() != IDOK) return;
    ckApplySelAttr(1);
    // Style and common attributes are separate changes; the second is made only if something was
    // checked in the dialog.
    if (ckSharedAttrMap().ckIsAnyChecked()) ckChxSelAttr(0);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelText::ckApplyEditText(const QString& text) {
    CKSelTextWork* w = texts().ckGetSelTextEnt(0);
    // Empty input or a missing cache entry changes nothing; longer input is cut to the same limit
    // as in the string dialog.
    if (!w || text.isEmpty()) return;
    w->m_str = _kCutTextAtLimit(text, kTextStrMax);
    ckApplySelAttr(0);
}

void CKOpSelText::OnBarMode() {
    int index = m_nEditMode;
    if (!ckExComboIndex(this, 1, kTxtModeList, index)) return;
    // Choosing the current mode again is ignored, since ckSetEditMode would set the step back to
    // the first point and lose a click already made.
    if (index != m_nEditMode) ckSetEditMode(index);
}

const CKRBarItemDef* CKOpSelText::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    if (s_nBarPage <= 0 || !g || g->ckGetSelCn() < 1) return CKOpSelect::ckGetRBarDef();
    return g->ckGetSelCn() > 1 ? kTxtBarMany : kTxtBarOne;
}

const CKRBarItemDef* CKOpSelText::ckGetSelRBarDef() { return kTxtSelBar; }

void CKOpSelText::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    if (!ex || !txtAllTexts(ckThisEntGrp())) return;
    int mode = m_nEditMode;
    if (ex->m_nDirection == 0) ckDDXComboIndex(ex, kTxtModeList, mode, RBX_WRITEONLY);
}

void CKOpSelText::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kTxtModeList, kTxtNoteChange, [this](UINT) { OnBarMode(); })
        .On(kTxtStrBtn, CN_COMMAND, [this](UINT) { OnBarString(); })
        .On(kTxtStyleBtn, CN_COMMAND, [this](UINT) { OnBarStyle(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelText::ckSetCmdValue(int index, double value, int mode) {
    if (index == 101) {
        OnBarString();
        return;
    }
    if (index == 102) {
        OnBarStyle();
        return;
    }
    if (index >= 110 && index <= 115) {
        CZlEntGrp* g = ckThisEntGrp();
        // With several texts selected only command 110 is accepted, in line with the shorter list
        // of that bar.
        if (index > 110 && g && g->ckGetSelCn() > 1) return;
        int i = index - 110;
        ckExComboIndex(this, 0, kTxtModeList, i);
        // The list is set first so that it shows the new mode, then the mode is set directly and
        // not read back. Command 113 gives mode 3.
        if (index - 110 != m_nEditMode) ckSetEditMode(index - 110);
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

void CKOpSelText::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // The two dialog commands keep whatever state the menu item already has.
    if (index == 101 || index == 102) return;
    if (index >= 110 && index <= 115) {
        CZlEntGrp* g = ckThisEntGrp();
        // Command 110 is available in every case; the placement commands are greyed as soon as
        // more than one entity is selected.
        cmdUI->Enable(index == 110 || !g || g->ckGetSelCn() <= 1);
        cmdUI->SetCheck(index - 110 == m_nEditMode ? 1 : 0);
        return;
    }
    CKOpSelect::ckUpdateCmdUI(index, cmdUI);
}
