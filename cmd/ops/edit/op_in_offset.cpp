/*
 * Draws offsets of a chain of linked tracks at a measured or typed distance. Step 0 collects the
 * tracks through the selection base class, and ckOnInputTermpoint closes it; step 1 finds the side
 * from a click, and step 2 makes one offset per click. ckRelink fills the track count, link order
 * and link kind that the distance, side and offset calls all read, so it must run again whenever
 * the tracks change. The phase selects the option bar, and bar handlers and command values change
 * the same fields as the clicks do.
 */
#include "cmd/ops/edit/op_in_offset.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/num_util.h"
#include "db/core/sub_ent.h"
#include "db/draw/kui.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "ui/kit/kit_wnd.h"

#include <cmath>
#include <memory>

namespace {

// These ids tie together the bar tables, the value exchange and the message map. The distance item
// serves as both a number field and a check.
enum OffsetBarItem : int {
    kOffItemPrev = 5,
    kOffItemNext = 6,
    kOffItemEnd = 23,
    kOffItemStep = 31,
    kOffItemBase = 43,
    kOffItemBoth = 51,
    kOffItemStyle = 60,
    kOffItemDist = 167,
    kOffItemMethod = 178,
    kOffItemRealVirtual = 181,
    kOffItemFilterOn = 182,
    kOffItemFilterDlg = 183
};

constexpr int kOffNotifyChange = 1;
constexpr int kOffNotifyEnter = 5;

// The order of the lines in the combo texts is the meaning of the stored index: the first
// selection method is m_nSelModeIndex 0, and command values 110 to 114 count in the same order.
#define TVAN_OFFSET_SEL_ITEMS                                                                                \
    {kOffItemMethod,                                                                                         \
     62,                                                                                                     \
     0,                                                                                                      \
     0,                                                                                                      \
     rbText(u"自動ﾄﾚｰｽ選択\n任意ﾄﾚｰｽ選択\n単一要素選択\n要素部分選択\n自動ﾄﾚｰｽ解除"),                        \
     nullptr},                                                                                               \
        {kOffItemRealVirtual, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},                         \
        {1, 2, 0, 0, {}, nullptr}, {kOffItemFilterOn, 10, 0, 0, {}, u"フィルタ有効"},                        \
        {kOffItemFilterDlg, 42, 0, 0, rbText(u"ﾌｨﾙﾀ"), nullptr}, {1, 2, 0, 0, {}, nullptr}, {                \
        kOffItemEnd, 34, 0, 0, rbText(u"終了"), nullptr                                                      \
    }

const CKRBarItemDef kOffsetAutoBar[] = {TVAN_OFFSET_SEL_ITEMS, {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kOffsetSelBar[] = {
    TVAN_OFFSET_SEL_ITEMS, {1, 8, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

#undef TVAN_OFFSET_SEL_ITEMS

// The bar shown once the chain is closed: base mode, both sides, distance and step.
const CKRBarItemDef kOffsetBar[] = {{91, 20, 0, 0, {}, nullptr},
                                    {99, 35, 0, 0, {}, nullptr},
                                    {98, 54, 0, 0, {}, nullptr},
                                    {97, 20, 0, 0, {}, nullptr},
                                    {135, 30, 0, 0, {}, nullptr},
                                    {3, 8, 0, 0, {}, nullptr},
                                    {kOffItemStyle, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                    {1, 8, 0, 0, {}, nullptr},
                                    {kOffItemBase, 44, 0, 0, rbText(u"基準固定\n基準移動"), nullptr},
                                    {kOffItemBoth, 0, 0, 0, rbBitmap(9098), u"双方向"},
                                    {1, 8, 0, 0, {}, nullptr},
                                    {4, 0, 0, 0, rbText(u"距離:"), nullptr},
                                    {kOffItemDist, 44, RBF_TABSTOP, 0, {}, nullptr},
                                    {112, 4, 0, 0, {}, nullptr},
                                    {1, 8, 0, 0, {}, nullptr},
                                    {4, 0, 0, 0, rbText(u"刻み:"), nullptr},
                                    {kOffItemStep, 40, RBF_TABSTOP, 0, {}, nullptr},
                                    {1, 8, 0, 0, {}, nullptr},
                                    {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInOffset("CKOpInOffset", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpInOffset();
});

double offsetDefaultStep() {
    // One unit of the last displayed decimal: with sm_nDecL at 2 the step is 0.01.
    return std::pow(10.0, -double(CKUi::sm_nDecL));
}

} // namespace

// The cursor position of the last distance measurement, shared by all instances.
tagDVT2D CKOpInOffset::s_vtSample{0.0, 0.0};

double ckQuantizeOffsetDist(double dist, double step) {
    // Written as a negated test so that NaN, like zero or a negative step, leaves the distance as
    // it is.
    if (!(step > 0.0)) return dist;
    const double r = kiRound(dist / step, 0);
    // The result is at least one step: with a step of 0.5, 2.3 gives 4.6, rounds to 5 and returns
    // 2.5, while 0.1 rounds to 0 and returns 0.5. The distance must not be negative, since any
    // negative value would come back as plus one step.
    return r < 1.0 ? step : r * step;
}

CKOpInOffset::CKOpInOffset() {
    m_dStep = offsetDefaultStep();
}

CZlPtrkGrp* CKOpInOffset::freeTracks() const {
    CZlEntGrp* grp = ckThisEntGrp();
    // Null without an entity group. Callers fetch the tracks anew each time, because ckMakeOffset
    // can replace the group.
    return grp ? grp->thisPtrkGrpFree() : nullptr;
}

BOOL CKOpInOffset::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOpExSelAttr::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (m_pvtPoint) m_pvtPoint[0] = {0.0, 0.0};
    m_order.clear();
    m_nTrackCount = 0;
    m_nSide = 1;
    if (ckIsAutoRun()) {
        // The low 16 bits carry the selection method plus one: 1 to 4 select methods 0 to 3, and 0
        // keeps the current one.
        const int mode = int(autoFlags & 0xFFFFu) - 1;
        if (mode >= 0 && mode <= 3) m_nSelModeIndex = mode;
    }
    return 1;
}

// ---- the chain ----

int CKOpInOffset::ckRelink() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = freeTracks();
    m_nTrackCount = grp ? grp->ckExGetSelCnFree() : 0;
    // The array must hold one entry per track before ckLinkPre fills it.
    m_order.assign(size_t(m_nTrackCount), 0);
    // Without tracks the kind is 0; ckIsEnableTermpoint takes only a kind above 0 as a chain that
    // can be offset.
    m_nLinkKind = (free && m_nTrackCount > 0) ? free->ckLinkPre(m_nTrackCount, m_order.data()) : 0;
    return m_nLinkKind;
}

BOOL CKOpInOffset::ckIsEnableTermpoint() {
    if (m_nPoint != 0) return 0;
    // The question has a side effect: it rebuilds the order and link kind. At later steps it
    // returns above, so the chain in use is not touched.
    return ckRelink() > 0 ? 1 : 0;
}

// Measures from p to the nearest piece of the chain. Feet that lie within a piece's own region win
// over feet on its extension, and 0.0 is returned when no piece gives a foot.
double CKOpInOffset::ckNearestChainDist(const tagDVT2D& p) {
    CZlPtrkGrp* free = freeTracks();
    if (!free || m_order.empty() || free->ckGetCn() == 0) return 0.0;
    bool anyFoot = false, anyOn = false;
    double best = 0.0, bestOn = 0.0;
    for (const int j : m_order) {
        // A negative entry encodes its piece as -index - 1, so that piece 0 can be marked as well:
        // -1 means piece 0 and -3 means piece 2.
        const int k = j < 0 ? -j - 1 : j;
        if (k >= free->ckGetCn()) continue;
        CZlSubEnt* piece = free->ckGetAt(k).ckGetSubEnt();
        if (!piece) continue;
        tagDVT2D at = p, foot{0.0, 0.0};
        if (piece->ckGetNearPrjVt(&at, &foot)) {
            const double d = std::hypot(p.x - foot.x, p.y - foot.y);
            CKDReg2D reg;
            reg.kPreReg();
            piece->ckGetReg2D(&reg);
            // The foot is tested against the piece's bounding region, widened by the tolerance.
            // With a foot 3 away outside its piece and another 5 away inside, the answer is 5.
            if (reg.kIsInSide(foot, CZlBase::sm_dTolr) && (!anyOn || d < bestOn)) {
                bestOn = d;
                anyOn = true;
            }
            if (!anyFoot || d < best) best = d;
            anyFoot = true;
        }
        // Each piece obtained above is given back here, so a new early exit in this loop must do
        // the same.
        piece->ckDel();
    }
    return anyOn ? bestOn : (anyFoot ? best : 0.0);
}

int CKOpInOffset::ckMakeOffset() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = freeTracks();
    if (!grp || !free || !m_pBase || m_order.empty()) return 0;
    std::unique_ptr<CZlPtrkGrp> moved;
    // Only a moving base needs the new tracks collected; they become the chain for the next
    // offset.
    if (m_nBaseMode == 1) moved = std::make_unique<CZlPtrkGrp>(m_pBase);
    CKDReg2D reg;
    reg.kPreReg();
    // The begin and end calls enclose the creation, and the end call runs on failure too, told by
    // its first argument whether anything was made.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    const int c = free->ckOffsetIncToCZlBase(m_nTrackCount, m_order.data(), m_nLinkKind, m_nSide, m_dDist,
                                             &m_attr, moved.get(), &reg);
    m_pBase->ckOnCmdEnd(c > 0, nullptr);
    if (c <= 0) return 0;
    ckSetModifiedFlag(1);
    // The old tracks' region is added before the group is replaced below, because free must not be
    // used after that.
    if (free->ckGetCn() > 0) reg.kExpand(free->theReg());
    if (moved) {
        // Ownership passes to the entity group. The order still describes the former tracks, so
        // the chain is linked again at once.
        grp->ckSetPtrkGrpFree(moved.release());
        ckRelink();
    }
    repaint(reg);
    return c;
}

void CKOpInOffset::writeDist() {
    ckExLength(this, 0, kOffItemDist, m_dDist);
}

void CKOpInOffset::ckAfterOffset() {
    // The fixed distance holds for one offset; afterwards the cursor sets the distance again.
    m_bDistFixed = 0;
    BOOL fixed = 0;
    ckExCheck(this, 0, kOffItemDist, fixed);
    writeDist();
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
    ckShowStatus();
}

// ---- steps ----

int CKOpInOffset::ckOnStep() {
    if (m_nPoint == 0) return CKOpExSelAttr::ckOnStep();
    CZlPtrkGrp* free = freeTracks();
    if (m_nPoint == 1) {
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        // Side 2 means both sides and needs no click to decide it. Otherwise the side comes from
        // where the click lies relative to the chain, and m_nSideFound remembers it for when both
        // sides is switched off.
        if (m_nSide != 2) {
            tagDVT2D at = m_vtInput;
            m_nSide = m_nSideFound = free ? free->ckGetRefDir(&at, m_nTrackCount, m_order.data()) : 0;
        }
        // With side 0 nothing was decided, so the command stays at step 1.
        if (m_nSide == 2 || m_nSide == 1 || m_nSide == -1) m_nPoint = 2;
        // Without a fixed distance this click gives only the side; the focus moves to the distance
        // field, and the next click makes the offset.
        if (!m_bDistFixed) {
            if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
            ckShowStatus();
            ckSetFocusCtrl(kOffItemDist, 0);
            return m_nPoint;
        }
        // A fixed distance of zero makes no offset.
        if (m_dDist == 0.0) return m_nPoint;
        ckMakeOffset();
        ckAfterOffset();
        return m_nPoint;
    }
    if (!m_bDistFixed) {
        // Measured from the click itself, since the last cursor sample may lie up to one step
        // away.
        m_dDist = ckQuantizeOffsetDist(ckNearestChainDist(m_vtInput), m_dStep);
        tagDVT2D at = m_vtInput;
        m_nSideAtCursor = free ? free->ckGetRefDir(&at, m_nTrackCount, m_order.data()) : 0;
        // With one side chosen, a cursor across the chain turns the distance negative: side 1,
        // cursor on side -1 and 5 away gives -5.
        if (m_nSideAtCursor != 0 && m_nSideAtCursor != m_nSide) m_dDist = -m_dDist;
    }
    ckMakeOffset();
    ckAfterOffset();
    return m_nPoint;
}

void CKOpInOffset::ckOnMovePoint(UINT flags) {
    if (m_nPoint == 0) return CKOpExSelAttr::ckOnMovePoint(flags);
    if (m_nPoint == 2 && !m_bDistFixed &&
        std::hypot(m_vtInput.x - s_vtSample.x, m_vtInput.y - s_vtSample.y) >= m_dStep) {
        s_vtSample = m_vtInput;
        m_dDist = ckQuantizeOffsetDist(ckNearestChainDist(m_vtInput), m_dStep);
        CZlPtrkGrp* free = freeTracks();
        tagDVT2D at = m_vtInput;
        m_nSideAtCursor = free ? free->ckGetRefDir(&at, m_nTrackCount, m_order.data()) : 0;
        if (m_nSideAtCursor != 0 && m_nSideAtCursor != m_nSide) m_dDist = -m_dDist;
        writeDist();
    }
    CKOperate::ckOnMovePoint(flags);
}

int CKOpInOffset::ckBackStep(int n) {
    if (m_nPoint != 0) {
        int step = CKOperate::ckBackStep(n);
        // With both sides on, step 1 was skipped on the way in, so going back skips it too and
        // ends at the selection.
        if (step == 1 && m_nSide == 2) step = m_nPoint = 0;
        if (step == 0) {
            // The selection starts again.
            ckEmptyTrackFree();
            m_order.clear();
            m_nTrackCount = 0;
            // The tracks and their order are dropped together, then the selection base starts
            // afresh and phase 0 brings its bar back.
            CKOpSelK::ckReset(1);
            m_nPhase = 0;
            ckPostSheetCode2();
        }
        return step;
    }
    const int step = CKOpExSelAttr::ckBackStep(n);
    // Backing out of an automatic run ends the wait with 0, while ckOnInputTermpoint ends it with
    // 1. The default tool then takes over and 0 is returned.
    if (step < 0 && ckIsAutoRun()) {
        if (ckGetAutoWait())
            if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 0);
        ckToolDefault();
        return 0;
    }
    return step;
}

void CKOpInOffset::ckOnInputTermpoint(int arg) {
    (void)arg;
    // The check also relinks the chain, so the steps that follow work with the current order.
    if (m_nPoint != 0 || !ckIsEnableTermpoint()) return;
    if (ckIsAutoRun()) {
        // The automation outline request ends here with the chain selected.
        if (ckGetAutoWait())
            if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 1);
        return;
    }
    m_bDistFixed = 0;
    m_nPhase = 1;
    // With both sides on there is no side to pick, so the distance step follows directly.
    m_nPoint = m_nSide == 2 ? 2 : 1;
    ckPostSheetCode2();
    ckRefreshPropSheet(1, 0);
    ckShowStatus();
}

// ---- what the view asks ----

int CKOpInOffset::ckGetCursorID() {
    return m_nPoint != 0 ? OPCURSOR_NEXT : CKOpExSelAttr::ckGetCursorID();
}

BOOL CKOpInOffset::ckIsPmodeEnabled() {
    if (m_nPoint == 0) return CKOpExSelAttr::ckIsPmodeEnabled();
    // Off during the side pick of step 1, on again while the distance is being set.
    return m_nPoint != 1 ? 1 : 0;
}

unsigned CKOpInOffset::ckGetPmodeFlags() {
    return m_nPoint != 0 ? 1u : CKOpExSelAttr::ckGetPmodeFlags();
}

BOOL CKOpInOffset::ckIsRubberDone(int arg) {
    (void)arg;
    return m_nPoint == 2 ? 1 : 0;
}

BOOL CKOpInOffset::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    // Once the chain is closed, mouse and drawing calls go straight to CKOperate; through the
    // selection class a click would still select.
    if (m_nPoint != 0) return CKOperate::ckOnLButtonDown(flags, x, y, view);
    return CKOpExSelAttr::ckOnLButtonDown(flags, x, y, view);
}

BOOL CKOpInOffset::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    if (m_nPoint != 0) return CKOperate::ckOnLButtonUp(flags, x, y, view);
    return CKOpExSelAttr::ckOnLButtonUp(flags, x, y, view);
}

void CKOpInOffset::ckOnDrawCapture(CKDC& dc) {
    if (m_nPoint != 0) return CKOperate::ckOnDrawCapture(dc);
    CKOpExSelAttr::ckOnDrawCapture(dc);
}

UINT CKOpInOffset::ckGetStepMessageID() {
    if (m_nPoint == 1) return 10887;
    if (m_nPoint == 2) return 10888;
    if (ckIsRemoveMode()) return 10818;
    const int method = ckGetSelMethod();
    // This call must come before the link kind is read below, because it is what brings the kind
    // up to date.
    const BOOL linkable = ckIsEnableTermpoint();
    CZlEntGrp* grp = ckThisEntGrp();
    const int tracks = grp ? grp->ckExGetSelCnFree() : 0;
    if (method == 4 || method == 10) {
        // Both prompts mean that the chain can be closed; link kind 3 has its own text.
        if (linkable) return m_nLinkKind == 3 ? 10802 : 10805;
        return tracks > 0 ? 10803 : 10748;
    }
    if (method == 5) {
        switch (ckGetSubStep()) {
        case 2:
            return 10718;
        case 0:
            return linkable ? 10794 : 10717;
        default:
            if (linkable) return tracks > 0 ? (m_nLinkKind == 3 ? 10802 : 10805) : 10748;
            return (tracks > 0 && m_nLinkKind <= 0) ? 10803 : 10748;
        }
    }
    return 10748;
}

// Turns the combo index into the method number of the selection classes: 0 to 3 become 4, 5, 10
// and 14, and any other index counts as 0.
int CKOpInOffset::ckGetSelMethod() {
    switch (m_nSelModeIndex) {
    case 1:
        return 5;
    case 2:
        return 10;
    case 3:
        return 14;
    default:
        return 4;
    }
}

// ---- undo inside the command ----

BOOL CKOpInOffset::ckIsUndoEnabled() {
    return m_nPoint != 0 ? 1 : CKOpExSelAttr::ckIsUndoEnabled();
}

void CKOpInOffset::ckUndoRedoKeepingChain(bool redo) {
    CZlPtrkGrp* free = freeTracks();
    // Only a chain already closed for offsetting has to survive; during the selection, undo is
    // left to the base class.
    const bool keep = free && free->ckGetCn() > 0 && m_nPoint > 0;
    if (keep) free->ckBuildClone();
    if (redo)
        CKOpExSelAttr::ckOnEditRedo();
    else
        CKOpExSelAttr::ckOnEditUndo();
    if (!keep) return;
    // The group is fetched again because undo or redo may have put another one in place; the clone
    // taken before is then matched against it.
    if (CZlPtrkGrp* now = freeTracks()) now->ckMatchClone();
}

void CKOpInOffset::ckOnEditUndo() {
    ckUndoRedoKeepingChain(false);
}

void CKOpInOffset::ckOnEditRedo() {
    ckUndoRedoKeepingChain(true);
}

// ---- filters ----

int CKOpInOffset::ckGetFilterPresetArg() {
    // The check on the bar is read first, so the value returned is what the user sees.
    ckExCheck(this, 1, kOffItemFilterOn, m_bFilter);
    return m_bFilter;
}

// ---- remembered values ----

int CKOpInOffset::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // This combination only posts two messages to the property sheet; no value is exchanged.
    if (pack->m_nMode == 2 && pack->m_nIndex == 0) {
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + 10044, this);
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x70000 + 7040, this);
        return 1;
    }
    pack->ckExchangeInt(0, m_nSelModeIndex, 0, 0, 0);
    // A damaged value (negative or beyond the last method that selects) starts at the first.
    if (m_nSelModeIndex < 0 || m_nSelModeIndex > 3) m_nSelModeIndex = 0;
    // The document gets the index only after it has been brought into range.
    if (m_pDoc) m_pDoc->m_nSelKind = m_nSelModeIndex;
    pack->ckExchangeInt(1, m_nBaseMode, 0, 0, 0);
    pack->ckExchangeDouble(2, m_dDist, -1e15, 1e15, 5.0);
    // The default step follows the displayed decimals, so it is worked out at the time of the
    // call.
    pack->ckExchangeDouble(3, m_dStep, 0.0, 1e15, offsetDefaultStep());
    return 1;
}

// ---- the option bars ----

const CKRBarItemDef* CKOpInOffset::ckGetRBarDef() {
    // An automatic run ends with the selected chain, so it gets the selection items alone,
    // whatever the phase.
    if (ckIsAutoRun()) return kOffsetAutoBar;
    return m_nPhase == 0 ? kOffsetSelBar : kOffsetBar;
}

void CKOpInOffset::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // The condition matches ckGetRBarDef: the distance items below exist only on the other bar.
    if (m_nPhase == 0 || ckIsAutoRun()) {
        ckDDXComboIndex(ex, kOffItemMethod, m_nSelModeIndex);
        ckDDXComboIndex(ex, kOffItemRealVirtual, m_nRealVirtual);
        ckDDXCheck(ex, kOffItemFilterOn, m_bFilter);
        return;
    }
    ckSetCtrlRange(kOffItemStep, 0.0, 1e15);
    ckSetCtrlRange(kOffItemDist, -1e15, 1e15);
    ckDDXComboIndex(ex, kOffItemBase, m_nBaseMode);
    ckDDXLength(ex, kOffItemDist, m_dDist, RBX_ROUNDLEN);
    ckDDXCheck(ex, kOffItemDist, m_bDistFixed);
    ckDDXLength(ex, kOffItemStep, m_dStep, RBX_ROUNDLEN);
    // The check is only written here; a click on it goes through OnBarBothSides, which also has to
    // adjust the step.
    BOOL both = m_nSide == 2 ? 1 : 0;
    ckDDXCheck(ex, kOffItemBoth, both, RBX_WRITEONLY);
}

void CKOpInOffset::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kOffItemPrev, CN_COMMAND, [this](UINT) { OnBarPage(0); })
        .On(kOffItemNext, CN_COMMAND, [this](UINT) { OnBarPage(1); })
        .On(kOffItemMethod, kOffNotifyChange, [this](UINT) { OnBarSelMode(); })
        .On(kOffItemRealVirtual, kOffNotifyChange, [this](UINT) { OnBarRealVirtual(); })
        .On(kOffItemFilterOn, CN_COMMAND, [this](UINT) { ckApplyFilter(); })
        .On(kOffItemFilterDlg, CN_COMMAND, [this](UINT) { OnBarFilter(); })
        .On(kOffItemEnd, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kOffItemEnd, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); })
        .On(kOffItemBase, kOffNotifyChange, [this](UINT) { OnBarBaseMode(); })
        .OnUpdate(kOffItemBase,
                  [this](CCmdUI* ui) {
                      // A moving base and both sides exclude each other. If both are set when the
                      // bar updates, both sides wins and the base becomes fixed again.
                      if (m_nSide == 2 && m_nBaseMode == 1) {
                          m_nBaseMode = 0;
                          ckExComboIndex(this, 0, kOffItemBase, m_nBaseMode);
                      }
                      ui->Enable(1);
                  })
        .On(kOffItemBoth, CN_COMMAND, [this](UINT) { OnBarBothSides(); })
        .OnUpdate(kOffItemBoth, [this](CCmdUI* ui) { ui->Enable(m_nBaseMode == 0); })
        .On(kOffItemDist, kOffNotifyChange, [this](UINT) { OnBarDist(); })
        .On(kOffItemDist, CN_COMMAND, [this](UINT) { OnBarDistFixed(); })
        .On(kOffItemStep, kOffNotifyEnter, [this](UINT) { OnBarStep(); })
        .On(kOffItemStyle, CN_COMMAND, [this](UINT) { ckLoadStyle(this); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInOffset::OnBarSelMode() {
    int index = m_nSelModeIndex;
    // A failed read or an empty combo choice leaves the method unchanged.
    if (!ckExComboIndex(this, 1, kOffItemMethod, index) || index < 0) return;
    if (m_pDoc) m_pDoc->m_nSelKind = index;
    m_nSelModeIndex = index;
    ckOnSelModeChange();
    // Candidates gathered under the former method are dropped, as they need not fit the new one.
    if (m_pDoc) m_pDoc->ckEmptySelNextAr();
    ckShowStatus();
}

void CKOpInOffset::OnBarRealVirtual() {
    int index = m_nRealVirtual;
    if (!ckExComboIndex(this, 1, kOffItemRealVirtual, index) || index < 0) return;
    m_nRealVirtual = index;
    if (m_pDoc) m_pDoc->ckEmptySelNextAr();
}

void CKOpInOffset::OnBarBaseMode() {
    int mode = m_nBaseMode;
    if (!ckExComboIndex(this, 1, kOffItemBase, mode) || mode < 0) return;
    m_nBaseMode = mode;
    if (m_nBaseMode == 1) {
        BOOL off = 0;
        ckExCheck(this, 0, kOffItemBoth, off);
    }
    m_nSide = m_nSideFound;
    // No side has been found yet, so the side must be clicked before the next offset.
    if (m_nSide == 0 && m_nPoint != 0) m_nPoint = 1;
    ckShowStatus();
}

void CKOpInOffset::OnBarBothSides() {
    // Refused while the base moves; the bar item and command value 103 are held to the same
    // condition.
    if (m_nBaseMode != 0) return;
    if (m_nSide == 2) {
        m_nSide = m_nSideFound;
    } else {
        m_nSide = 2;
        m_nBaseMode = 0;
        ckExComboIndex(this, 0, kOffItemBase, m_nBaseMode);
    }
    BOOL both = m_nSide == 2 ? 1 : 0;
    ckExCheck(this, 0, kOffItemBoth, both);
    // Switching both sides on answers the question of step 1, so the command goes on to step 2,
    // and with a fixed distance an input follows at once.
    if (m_nSide == 2 && m_nPoint == 1) {
        m_nPoint = 2;
        if (m_bDistFixed) ckInputPointAt(5, nullptr);
    } else if (m_nSide == 0 && m_nPoint == 2) {
        m_nPoint = 1;
    }
    ckShowStatus();
}

void CKOpInOffset::OnBarDist() {
    double dist = m_dDist;
    if (ckExLength(this, 1, kOffItemDist, dist)) {
        m_dDist = dist;
        if (m_nPoint > 0) {
            // Typing a distance fixes it, which keeps cursor movement from overwriting it. The
            // input that makes the offset follows only when the side is settled.
            m_bDistFixed = 1;
            BOOL on = 1;
            ckExCheck(this, 0, kOffItemDist, on);
            if (m_nPoint == 2 || (m_nPoint == 1 && m_nSide == 2)) ckInputPointAt(5, nullptr);
        }
    }
    // Written back in every case, so a text that could not be read is replaced by the distance
    // still in force.
    writeDist();
}

void CKOpInOffset::OnBarDistFixed() {
    if (m_nPoint == 0) {
        // The check has no meaning during the selection, so the click is undone by writing the
        // stored state back.
        ckExCheck(this, 0, kOffItemDist, m_bDistFixed);
        return;
    }
    BOOL fixed = m_bDistFixed;
    if (!ckExCheck(this, 1, kOffItemDist, fixed)) return;
    m_bDistFixed = fixed;
    if (!m_bDistFixed) return;
    double dist = m_dDist;
    // The number is read together with the check, so the distance fixed is the one in the field.
    if (!ckExLength(this, 1, kOffItemDist, dist)) return;
    m_dDist = dist;
    if (m_nPoint == 2 || (m_nPoint == 1 && m_nSide == 2)) ckInputPointAt(5, nullptr);
}

void CKOpInOffset::OnBarStep() {
    double step = m_dStep;
    if (!ckExLength(this, 1, kOffItemStep, step)) return;
    m_dStep = step;
    if (!m_bDistFixed) {
        const double sign = m_dDist < 0.0 ? -1.0 : 1.0;
        // The sign is set aside because ckQuantizeOffsetDist expects a magnitude: -2.3 with a step
        // of 0.5 becomes -2.5, keeping the offset on its side of the chain.
        m_dDist = sign * ckQuantizeOffsetDist(std::fabs(m_dDist), m_dStep);
        ckExLength(this, 0, kOffItemStep, m_dStep);
        writeDist();
    }
    ckSetFocusCtrl(kOffItemDist, 0);
}

// ---- command values ----

void CKOpInOffset::ckSetCmdValue(int index, double value, int mode) {
    // Goes through the combo when the bar shows it, since the handler reads its choice back from
    // there; without the control the field is set directly.
    auto viaCombo = [this](int id, int choice, void (CKOpInOffset::*handler)(), int& field) {
        if (ckGetCtrlWnd(id) && ckExComboIndex(this, 0, id, choice)) {
            (this->*handler)();
        } else {
            field = choice;
        }
    };
    switch (index) {
    case 50:
        ckLoadStyle(this);
        return;
    case 101:
        if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
        return;
    case 102:
        if (m_nPoint != 0) return;
        m_bFilter = m_bFilter ? 0 : 1;
        ckExCheck(this, 0, kOffItemFilterOn, m_bFilter);
        // Without the check box on the bar, the document is given the flag here before the filter
        // is applied.
        if (m_pDoc && !ckGetCtrlWnd(kOffItemFilterOn)) m_pDoc->m_bSelFilter = m_bFilter;
        ckApplyFilter();
        return;
    case 103:
        if (isEnabledBothSides()) OnBarBothSides();
        return;
    case 110:
    case 111:
    case 112:
    case 113:
    case 114:
        if (m_nPoint == 0)
            viaCombo(kOffItemMethod, index - 110, &CKOpInOffset::OnBarSelMode, m_nSelModeIndex);
        return;
    case 117:
    case 118:
    case 119:
        if (m_nPoint == 0)
            viaCombo(kOffItemRealVirtual, index - 117, &CKOpInOffset::OnBarRealVirtual, m_nRealVirtual);
        return;
    case 120:
        if (m_nPoint == 0) OnBarFilter();
        return;
    case 121:
        // Accepted without effect and kept from CKOperate.
        return;
    case 125:
    case 126:
        // Base mode can change only after the selection: 125 fixes the base and 126 moves it.
        if (m_nPoint != 0) viaCombo(kOffItemBase, index - 125, &CKOpInOffset::OnBarBaseMode, m_nBaseMode);
        return;
    default:
        CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInOffset::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    // The shared selection values are tried first; a true result means the item has already been
    // updated.
    if (!cmdUI || ckUpdateSelValueUI(index, cmdUI, m_bFilter, m_nRealVirtual)) return;
    switch (index) {
    case 103:
        cmdUI->Enable(isEnabledBothSides());
        cmdUI->SetCheck(m_nSide == 2 ? 1 : 0);
        return;
    case 110:
    case 111:
    case 112:
    case 113:
    case 114:
        // The same step condition as in ckSetCmdValue, so a menu item is enabled just when its
        // command would act.
        cmdUI->Enable(m_nPoint == 0);
        cmdUI->SetCheck(m_nSelModeIndex == index - 110 ? 1 : 0);
        return;
    case 125:
    case 126:
        cmdUI->Enable(m_nPoint != 0);
        cmdUI->SetCheck(m_nBaseMode == index - 125 ? 1 : 0);
        return;
    default:
        CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}
