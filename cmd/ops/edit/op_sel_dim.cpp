/*
 * Runs the command for selected dimensions: viewing and changing their attributes, font, value
 * text and spans, and the interactive edits made by clicking. The pair m_nEditKind and m_nEditStep
 * steers it: at step 0 mouse, cursor and prompt calls mostly go to the CKOpSelect base, above 0
 * they belong to the running edit. ckStartEdit sets the pair and clones the target into m_pWork,
 * clicks pass through ckOnStep to the handler of the kind, and backToSelection returns to step 0.
 * Attribute and font are cached per selection, and the cache has to be dropped whenever the
 * entities change.
 */
#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kSdPgSelect = 10031, kSdPgDim = 10009, kSdPgStyle = 10016, kSdPgHidden = 10003;
// The delete button of the dimension page and the style dialog button of the style page.
constexpr int kSdCtrlDelete = 6728, kSdCtrlStyleDlg = 6693;
// Parent step of the span change over the selection.
constexpr USHORT kSdStepSpans = 74;
// Update hint whose object is the region to repaint, or null when no valid region could be worked
// out.
constexpr LPARAM kSdHintRegion = 1;
// Entity type that is handled apart from the other dimensions: enabling, classification and the
// value text command all branch on it, and its kinds 24 to 26 are counted separately.
constexpr int kSdCoordType = 71;

// Mode names of the edit kinds 0-19 (0: none).
constexpr UINT kSdModeNames[20] = {10032, 10033, 10034, 10035, 10036, 10037, 10044, 10046, 10038, 10042,
                                   10037, 10047, 10048, 10049, 0,     0,     10050, 0,     0,     0};

// The first argument becomes m_nMode, the edit kind that ckInitialize starts at once; without
// arguments it is 0 and the command opens in plain selection.
const CKOpMakerRegistration kSdRegDim("CKOpSelDim", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpSelDim(args.empty() ? 0 : args[0]);
});

// Answers null both for a null entity and for one that is no dimension, so lookups can be passed
// straight in but the result has to be tested.
CZlDim* sdAsDim(CZlEnt* e) { return e ? dynamic_cast<CZlDim*>(e) : nullptr; }


} // namespace

CKOpSelDim::CKOpSelDim(int mode) : m_nMode(mode) {}

CKOpSelDim::~CKOpSelDim() = default;

// Seeds the option values from the selection first and starts the edit of m_nMode last, so that
// the edit already finds them. The base class has to succeed before anything here touches the
// selection.
BOOL CKOpSelDim::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    if (!CKOpSelect::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    ckSetOverlayMode(1);
    m_pCacheAttr = nullptr;
    m_pCacheFont = nullptr;
    if (CZlDimExAttr* a = ckGetSelDimAttr(1, nullptr, nullptr)) {
        m_nMultiLayer = a->m_byMultiLine ? 0 : 1;
        m_dPitch = a->m_dSpacing;
    }
    if (CZlDim* d = firstDim()) {
        // The form is read from one dimension's attributes, so with several selected the field
        // keeps its former value.
        if (selCount() == 1) {
            const CZlDimAttr& at = d->m_dimAttr;
            m_nRadiusForm = (at.ckIsDimRDHoleAll() && at.ckIsDimRDNotThunder()) ? 1 : 0;
        }
        // Direction from the first to the second feature point in degrees, within -180 to 180:
        // points (0,0) and (1,1) give 45. With fewer than two points m_dAngle is left as it was.
        if (d->ckType() == kSdCoordType && d->m_dimAttr.m_byKind != 24) {
            int n = 0;
            const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
            if (p && n >= 2) m_dAngle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 57.29577951308232;
        }
    }
    const int kind = m_nMode;
    // Cleared before the start, so a mode that ckStartEdit refuses, such as 10, leaves the command
    // with kind 0.
    m_nEditKind = 0;
    if (kind != 0) ckStartEdit(kind);
    if (CZlEnt* first = firstSel()) {
        CKDReg2D region;
        region.kPreReg();
        if (first->ckGetReg2D(&region) && region.kIsValid()) ckUpdateDrawHint4(&region);
    }
    return 1;
}

UINT CKOpSelDim::ckGetPopupMenuID() { return IDR_OPE_SELDIM; }

int CKOpSelDim::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    // Static because the caller receives a pointer to the array. The hidden page has to stay last,
    // since ckSelMemberSheet never shows the final entry.
    static const int kPages[] = {kSdPgSelect, kSdPgDim, kSdPgStyle, kSdPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

// ---- the selection ----

CZlEnt* CKOpSelDim::firstSel() const {
    // The selection array holds indexes into the group's entities, not pointers. The count is
    // tested first because position 0 exists only in a non-empty selection.
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1) return nullptr;
    return g->ckGetEntAt(int(g->theSelCnAr().GetAt(0)));
}

int CKOpSelDim::selCount() const {
    CZlEntGrp* g = ckThisEntGrp();
    return g ? g->ckGetSelCn() : 0;
}

CZlDim* CKOpSelDim::firstDim() const { return sdAsDim(firstSel()); }

// Answers -1 when the first selected entity is missing or no dimension; no list in ckIsEnable
// contains -1, so the kind tests there then fail.
int CKOpSelDim::firstKind() const {
    CZlDim* d = firstDim();
    return d ? d->m_dimAttr.m_byKind : -1;
}

int CKOpSelDim::ckGetFirstDimForm() { return firstKind(); }

int CKOpSelDim::ckGetFirstEntType() {
    CZlEnt* e = firstSel();
    return e ? e->ckType() : -1;
}

// ---- modes and prompts ----

UINT CKOpSelDim::ckGetModeNameID() {
    // The range test keeps the index inside the 20 table entries. Kinds 5 and 10 share a name
    // because ckStartEdit may turn a requested 5 into 10.
    if (m_nEditStep == 0 || m_nEditKind < 0 || m_nEditKind > 19) return 10032;
    return kSdModeNames[m_nEditKind];
}

UINT CKOpSelDim::ckGetStepMessageID() {
    if (m_nEditStep == 0) return CKOpSelect::ckGetStepMessageID();
    const int s = m_nEditStep;
    switch (m_nEditKind) {
    case 1: return s == 1 ? 10701 : 10740;
    case 2: case 6: case 7: case 9: case 11: case 13: return 10847;
    case 3: case 16: return s == 1 ? 10736 : 10704;
    case 4: case 10: return 10737;
    case 5: return s == 1 ? 10701 : 10740;
    case 8: return 10722;
    case 12: return s == 1 ? 10704 : 10724;
    case 15: return 10957;
    case 17: return 10808;
    case 18: case 19: return 10704;
    default: return CKOpSelect::ckGetStepMessageID();
    }
}

void CKOpSelDim::ckSetCursor(int cursorId) {
    if (m_nEditStep > 0) CKOperate::ckSetCursor(cursorId);
}

int CKOpSelDim::ckGetCursorID() {
    const int k = m_nEditKind, s = m_nEditStep;
    // Some steps of a running edit keep the selection cursor too. For kind 15 the reason is
    // visible in ckOnPitchClick: the click picks one of the selected entities instead of placing a
    // point.
    if (s == 0 || (s == 1 && (k == 15 || k == 17)) || (s == 2 && k == 12)) return CKOpSelect::ckGetCursorID();
    return CKOperate::ckGetCursorID();
}

BOOL CKOpSelDim::ckIsPmodeEnabled() {
    const int k = m_nEditKind, s = m_nEditStep;
    if (s == 0) return CKOpSelect::ckIsPmodeEnabled();
    if (seldim::in(k, {1, 8, 12, 18, 19})) return 1;
    if (k == 3 || k == 16) return s == 1 ? 1 : 0;
    if (k == 5) return s > 1 ? 1 : 0;
    return 0;
}

unsigned CKOpSelDim::ckGetPmodeFlags() {
    const int k = m_nEditKind, s = m_nEditStep;
    if (s == 0) return CKOpSelect::ckGetPmodeFlags();
    if (((k == 1 || k == 5) && s == 2) || ((k == 3 || k == 16) && s == 1) || k == 7 || k == 8) return 513;
    if (k == 12 || k == 18 || k == 19) return s == 1 ? 513 : 2;
    return 1;
}

// For kinds 1 and 5 the second step refers to the first click, which ckOnStep stored in slot 0.
// The pointer leads into the command's own data, so it follows later clicks and should not be
// kept.
tagDVT2D* CKOpSelDim::ckGetStepBasePointPtr() {
    const int k = m_nEditKind, s = m_nEditStep;
    if (s == 0) return CKOpSelect::ckGetStepBasePointPtr();
    if ((k == 1 || k == 5) && s == 2) return &m_vtStep[0];
    if (k == 3 && s == 1 && m_pWork) return m_pWork->ckGetVtVal();
    return nullptr;
}

BOOL CKOpSelDim::ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) {
    return ckStyleBarOfCommon(7, 0, kind, colour, pen, ltype, layer, group);
}

// ---- enabling and starting ----

void CKOpSelDim::classifySelection() {
    // Sets three results: m_nSelClass is 0 without type 71, 1 with only that type among the
    // dimensions and 2 for a mixture; m_nCoordKinds is meant for class 1 and m_nSummaryKind for
    // class 0. Entities that are no dimensions are skipped.
    CZlEntGrp* g = ckThisEntGrp();
    m_nSelClass = 0;
    m_nCoordKinds = 0;
    m_nSummaryKind = -1;
    if (!g) return;
    const int n = g->ckGetSelCn();
    bool coord = false, other = false;
    for (int i = 0; i < n; ++i) {
        CZlDim* d = sdAsDim(g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))));
        if (!d) continue;
        if (d->ckType() == kSdCoordType) {
            coord = true;
            const int k = d->m_dimAttr.m_byKind;
            // One bit per kind: 24 sets 1, 25 sets 2 and 26 sets 4, so a selection holding 24 and
            // 26 gives 5.
            if (k >= 24 && k <= 26) m_nCoordKinds |= 1 << (k - 24);
        } else {
            other = true;
        }
    }
    if (coord && other) {
        m_nSelClass = 2;
        m_nCoordKinds = 0;
        return;
    }
    if (coord) {
        m_nSelClass = 1;
        return;
    }
    m_nCoordKinds = 0;
    // Families of the kinds; -1 never joins another.
    const auto family = [](int k) {
        if (k <= 2) return 0;
        if (k == 3 || k == 4) return 1;
        if (k == 5 || k == 17 || k == 18) return 2;
        if (k == 6) return 3;
        if (k == 7) return 4;
        if (k == 15) return 5;
        if (k == 8 || k == 9) return 6;
        if (seldim::in(k, {10, 11, 12, 19, 23})) return 7;
        if (k == 14 || k == 21) return 8;
        if (seldim::in(k, {13, 16, 20, 22})) return 9;
        return -1;
    };
    // The value -2 means that no dimension has been met yet. Each later one must share the family
    // of the first: kinds 10 and 23 are both family 7 and give summary 2, while 0 and 6 are
    // families 0 and 3 and give -1, although either alone would give 0.
    int summary = -2;
    bool mixed = false;
    for (int i = 0; i < n && !mixed; ++i) {
        CZlDim* d = sdAsDim(g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))));
        if (!d) continue;
        const int k = d->m_dimAttr.m_byKind;
        if (summary == -2) {
            summary = k;
            if (family(k) < 0) mixed = true;
        } else if (family(k) < 0 || family(k) != family(summary)) {
            mixed = true;
        }
    }
    if (mixed || summary < 0) {
        m_nSummaryKind = -1;
    } else if (summary <= 2 || summary == 6) {
        m_nSummaryKind = 0;
    } else if (family(summary) == 7) {
        m_nSummaryKind = 2;
    } else if (family(summary) == 9) {
        m_nSummaryKind = 3;
    } else {
        m_nSummaryKind = 1;
    }
}

// Takes edit kinds, not the command codes of ckOnCmdParam. Most edits need exactly one selected
// entity; kinds 2, 7 and 11 also accept several, provided none is of type 71, and kinds 6 and 9
// leave the decision to the group.
int CKOpSelDim::ckIsEnable(int kind) {
    CZlEnt* first = firstSel();
    const int n = selCount();
    if (!first || n < 1) return 0;
    const bool single = n == 1;
    const bool coord = first->ckType() == kSdCoordType;
    const int k = firstKind();
    // Has a side effect: it recomputes the class, kind bits and summary kind of the selection. It
    // runs only for a multiple selection, as the single case is decided by the type of the first
    // entity.
    const auto classZero = [this] {
        classifySelection();
        return m_nSelClass == 0;
    };
    switch (kind) {
    case 1: return single && !coord;
    case 2:
    case 7:
    case 11: return single ? !coord : classZero();
    case 3: return single && seldim::in(k, {0, 1, 2, 6, 10, 13, 14, 16, 19, 21, 8, 9, 15});
    case 4: return single && seldim::in(k, {0, 1, 2, 6, 8, 9, 15});
    case 5: {
        CZlDim* d = firstDim();
        return single && d && d->m_dimAttr.m_byLeaderMode >= 2 &&
               seldim::in(k, {0, 1, 2, 6, 10, 13, 14, 16, 19, 21, 22, 23, 8, 9, 15});
    }
    case 6: {
        CZlEntGrp* g = ckThisEntGrp();
        return g && g->ckIsDimoAlignAble() ? 1 : 0;
    }
    case 8: return single && seldim::in(k, {0, 1, 2, 3, 4, 5, 7, 18});
    case 9: {
        CZlEntGrp* g = ckThisEntGrp();
        return g && g->ckIsEnableDelDim() ? 1 : 0;
    }
    default: return 0;
    }
}

// Enters an edit, or plain selection for kind 0, from any state; a running edit is simply
// replaced. The target is the entity at m_nTargetIndex if that index is valid, otherwise the first
// selected one.
BOOL CKOpSelDim::ckStartEdit(int kind) {
    // Kind 10 cannot be requested directly; it is reached below from kind 5 when the target's
    // leader mode is 4 or 5.
    if (kind < 0 || kind > 19 || kind == 10) return 0;
    CZlEntGrp* g = ckThisEntGrp();
    CZlEnt* target = (g && m_nTargetIndex >= 0 && m_nTargetIndex < g->ckGetEntCn()) ? g->ckGetEntAt(m_nTargetIndex)
                                                                                   : firstSel();
    // A value placed at a leader end (placement codes 4 and 5) moves with its leader.
    if (kind == 5)
        if (CZlDim* d = sdAsDim(target); d && (d->m_dimAttr.m_byLeaderMode == 4 || d->m_dimAttr.m_byLeaderMode == 5))
            kind = 10;
    ckHideSelWindows();
    // The old rubber image goes while the old kind, step and work copy are still in place; the new
    // one is drawn at the end, once all three have been replaced.
    ckEraseRubber();
    m_nEditStep = 0;
    m_nEditKind = kind;
    m_bDragConfirm = 0;
    // Line mode survives only a change to kinds 12, 17, 18 or 19. Any other kind, 0 included, ends
    // it, and check box 83 is brought into line if the bar has one.
    if (m_bLineMode && !seldim::in(kind, {12, 17, 18, 19})) {
        m_bLineMode = 0;
        if (ckGetCtrlWnd(83)) ckExCheck(this, 0, 83, m_bLineMode);
    }
    if (kind != 0) m_nEditStep = 1;
    m_pWork.reset();
    // m_pWork owns a duplicate, so the edit can alter it without touching the selected dimension.
    // It stays null when the target is no dimension, which is why users of it test it first.
    if (CZlDim* d = sdAsDim(target)) m_pWork.reset(sdAsDim(d->ckDupZlEnt(g)));
    // Flips the direction flag on the copy only; the selected dimension keeps its own until the
    // edit is carried out.
    if (kind == 11 && m_pWork) m_pWork->m_dimAttr.m_byFlags ^= CZlDimAttr::F_DIR;
    if (kind == 16) startFormSwitch();
    ckDrawRubber(0);
    if (m_nEditStep > 0) ckShowStatus();
    return 1;
}

// Ends the edit without applying anything. m_nLeaderOrigin loses only the value 1, and line mode
// is left as it is.
void CKOpSelDim::backToSelection() {
    m_nEditStep = 0;
    m_nEditKind = 0;
    m_nTargetIndex = -1;
    if (m_nLeaderOrigin == 1) m_nLeaderOrigin = 0;
    m_nTypedMark = 0;
    m_pWork.reset();
    // The copy is renewed rather than just dropped, because the enabling of command codes 6 and 7
    // in ckOnCmdParam reads the kind from it while no edit runs.
    if (CZlDim* d = firstDim()) m_pWork.reset(sdAsDim(d->ckDupZlEnt(ckThisEntGrp())));
}

// Starts the pitch edit with a typed value; the next click picks the dimension passed on with it.
// The mark makes ckOnPitchClick clear the selection afterwards, and backToSelection resets it.
void CKOpSelDim::ckSetEditValue(double pitch) {
    m_dPitch = pitch;
    ckStartEdit(15);
    m_nTypedMark = 1;
    ckShowStatus();
    ckRefreshPropSheet(1, 0);
}

void CKOpSelDim::ckApplyEditValues() { ckApplySelAttr(1); }

// ---- steps ----

int CKOpSelDim::ckOnStep() {
    if (m_nEditStep == 0) return CKOpSelect::ckOnStep();
    ckHideSelWindows();
    // Step 1 fills slot 0 and each later step slot 1, so the first click stays available as the
    // base point. This comes before the handlers, which may change the step.
    m_vtStep[m_nEditStep >= 2 ? 1 : 0] = m_vtInput;
    int result = 0;
    // Kind 15 has its own handler. Otherwise the placing code is asked first, and only a click it
    // does not take goes on to the structural edits, whose result is the one returned.
    if (m_nEditKind == 15)
        ckOnPitchClick(m_vtInput);
    else if (!ckOnPlaceStep(m_vtInput) && seldim::in(m_nEditKind, {8, 9, 11, 12, 13, 17, 18, 19}))
        result = ckOnStructClick(m_vtInput);
    // The step may have ended the edit: what the screen shows of its preview and prompt goes.
    ckUpdateOpeDraw(nullptr);
    if (m_nEditStep == 0) ckShowStatus();
    return result;
}

void CKOpSelDim::ckOnDrawOpe(CKDC& dc) {
    if (ckDrawDragHighlight(dc)) return;
    if (ckDrawPlaceOpe(dc)) return;
    if (m_nEditStep > 0 && seldim::in(m_nEditKind, {11, 12, 17, 18, 19})) return ckDrawStructOpe(dc);
    CKOpSelect::ckOnDrawOpe(dc);
}

// Asks the same sources in the same order as ckOnDrawOpe, so that the region belongs to what is
// drawn. A change to one order or kind list has to be made in the other as well.
BOOL CKOpSelDim::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckGetDragHighlightReg2D(region)) return 1;
    if (ckGetPlaceOpeReg2D(region)) return 1;
    if (m_nEditStep > 0 && seldim::in(m_nEditKind, {11, 12, 17, 18, 19})) return ckGetStructOpeReg2D(region);
    return CKOpSelect::ckGetOpeReg2D(region);
}

BOOL CKOpSelDim::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (m_nEditStep == 0) {
        // In plain selection a press may begin a placing drag; only when it does not is it treated
        // as a selection click.
        if (ckOnPlacePress(flags, ckScreenToDrawing(x, y, view))) return 1;
        return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
    }
    // A running edit takes the click as its point; the selection stays.
    m_vtInput = ckScreenToDrawing(x, y, view);
    ckOnStep();
    return 1;
}

// The release goes to a placing drag first. During an edit it is swallowed, because the press was
// taken as a point and the selection base never saw it.
BOOL CKOpSelDim::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    if (ckOnPlaceRelease()) return 1;
    if (m_nEditStep == 0) return CKOpSelect::ckOnLButtonUp(flags, x, y, view);
    return 1;
}

// Finds the selected entity nearest to the click and hands it with m_dPitch to ckAlignLayDims.
// Every FALSE return leaves the edit running, so the user can click again.
BOOL CKOpSelDim::ckOnPitchClick(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g) return FALSE;
    int best = -1;
    double bestDist = 1e15;
    const int n = g->ckGetSelCn();
    for (int i = 0; i < n; ++i) {
        // This is the entity's index in the group, not its position in the selection, and
        // ckAlignLayDims receives it in that form.
        const int index = int(g->theSelCnAr().GetAt(i));
        CZlEnt* e = g->ckGetEntAt(index);
        int part = 0;
        double dist = 0.0;
        tagDVT2D p = point;
        if (!e || !e->ckSelect(&p, &part, &dist)) continue;
        // The strict comparison lets the entity earlier in the selection win when two are equally
        // near.
        if (dist < bestDist) {
            bestDist = dist;
            best = index;
        }
    }
    if (best < 0) return FALSE;
    CZlDim* base = sdAsDim(g->ckGetEntAt(best));
    // Only the nearest hit is tested: type 12 of kinds 0 to 2, or type 20. If it does not qualify,
    // the click fails even when a suitable dimension lies slightly farther away.
    const bool usable = base && ((base->ckType() == 12 && base->m_dimAttr.m_byKind <= 2) || base->ckType() == 20);
    if (!usable) return FALSE;
    if (!ckAlignLayDims(m_dPitch, best)) return FALSE;
    if (m_nTypedMark) {
        if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
        ckPostEndSelEdit();
    } else {
        ckPostEndSelEdit();
    }
    backToSelection();
    return TRUE;
}

// Normally goes back one step: kind 1 at step 2 returns to step 1, and the next call returns to
// the selection. Some edits leave at once, and line mode restarts kind 17 instead.
int CKOpSelDim::ckBackStep(int n) {
    if (m_nEditStep == 0) return CKOpSelect::ckBackStep(n);
    ckEndPlaceDrag();
    if (m_nEditKind == 8) {
        m_bInsParallel = m_bInsSerial = 0;
    }
    ckEraseRubber();
    CZlEnt* first = firstSel();
    const bool coord25 = first && first->ckType() == kSdCoordType && firstKind() == 25;
    // Kind 17, and kind 3 on a type 71 dimension of kind 25, have no earlier step to return to
    // here, so they go straight to the selection. The test comes before that of line mode,
    // otherwise kind 17 would restart itself without end.
    if (m_nEditKind == 17 || (m_nEditKind == 3 && coord25)) {
        m_nEditStep = 0;
    } else if (m_bLineMode) {
        ckStartEdit(17);
        return 0;
    } else {
        --m_nEditStep;
    }
    if (m_nEditStep <= 0) {
        // The span is read before backToSelection, which replaces the work copy with a fresh
        // duplicate.
        if (m_pWork) m_dPitch = m_pWork->ckGetDimSpan();
        backToSelection();
        ckRefreshPropSheet(1, 0);
        CKOperate::ckSetValueEditFlag(0);
    }
    if (m_nLeaderOrigin == 1) m_nLeaderOrigin = 0;
    ckShowStatus();
    return 0;
}

void CKOpSelDim::ckOnDefChange(int arg) {
    CKOpSelect::ckOnDefChange(arg);
    // The pages show the new defaults.
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 1);
}

// Undo may add or remove entities, and the selection is kept as indexes, so a changed entity count
// resets the command. The group is fetched again after the base call instead of reusing the
// earlier pointer.
void CKOpSelDim::ckOnEditUndo() {
    CZlEntGrp* g = ckThisEntGrp();
    const int before = g ? g->ckGetEntCn() : 0;
    CKOpSelect::ckOnEditUndo();
    g = ckThisEntGrp();
    // Undo can change values while the first entity and the count stay the same, which the cache
    // test would not notice.
    m_pCacheAttr = nullptr;
    m_pCacheFont = nullptr;
    if ((g ? g->ckGetEntCn() : 0) != before) {
        ckReset(0);
        return;
    }
    if (m_bLineMode && selCount() == 0) ckReset(0);
}

void CKOpSelDim::ckOnEditRedo() {
    CKOpSelect::ckOnEditRedo();
    m_pCacheAttr = nullptr;
    m_pCacheFont = nullptr;
    if (m_bLineMode && selCount() == 0) ckReset(0);
}

// ---- caches ----

CZlDimExAttr* CKOpSelDim::ckGetSelDimAttr(int refresh, int* dir, int* second) {
    // The cache is keyed by the first selected entity and the selection count. A change of values
    // alone passes unnoticed, so whoever makes one must ask for a refresh or null m_pCacheAttr. On
    // failure the answer is null, dir and second stay unwritten, and the next call tries again.
    CZlEntGrp* g = ckThisEntGrp();
    CZlEnt* first = firstSel();
    const int n = selCount();
    const bool changed = refresh || !m_pCacheAttr || first != m_pAttrFirst || n != m_nAttrCount;
    if (changed) {
        m_pCacheAttr = nullptr;
        if (!g || !first) return nullptr;
        int d = 0, t = 0;
        if (!g->ckGetSelDimExAttr(&m_cacheAttr, &ckDimExMap(), &d, &t)) return nullptr;
        m_nDirByte = d;
        m_nTextByte = t;
        m_pCacheAttr = &m_cacheAttr;
        m_pAttrFirst = first;
        m_nAttrCount = n;
    }
    if (dir) *dir = m_nDirByte;
    if (second) *second = m_nTextByte;
    return m_pCacheAttr;
}

// Works like ckGetSelDimAttr, but the cached font is kept in the form ckGlobalizeFont gives it, so
// it must not be written to entities as it stands.
_CZlFont* CKOpSelDim::ckGetSelFont(BOOL force) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlEnt* first = firstSel();
    const int n = selCount();
    if (!force && m_pCacheFont && first == m_pFontFirst && n == m_nFontCount) return m_pCacheFont;
    m_pCacheFont = nullptr;
    if (!g || !first || !m_pBase) return nullptr;
    if (!g->ckGetSelEntCZlFont(&m_cacheFont, &ckDimFontMap(), 0)) return nullptr;
    m_cacheFont.ckGlobalizeFont(m_pBase);
    m_pCacheFont = &m_cacheFont;
    m_pFontFirst = first;
    m_nFontCount = n;
    return m_pCacheFont;
}

// ---- applying ----

BOOL CKOpSelDim::ckApplySelAttr(int attr) {
    // Writes pending edits to the selection: 1 stands for the attribute record and font, 0 for the
    // value texts. Any other value changes nothing but still clears the mask bits and ends a
    // running edit.
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc || !m_pBase) return FALSE;
    // The extent is taken before the change, as the place the dimensions leave has to be repainted
    // along with the one they move to.
    CKDReg2D before;
    before.kPreReg();
    ckGetSelReg2D(&before, 0);
    CKDReg2D changed;
    changed.kPreReg();
    int ok = 0;
    if (attr == 1) {
        m_nApplyPending = 0;
        // Both calls avoid a refresh on purpose: the values to be written are those in the cache,
        // and a forced reload would overwrite them with what the selection already has.
        CZlDimExAttr* rec = ckGetSelDimAttr(0, nullptr, nullptr);
        _CZlFont* font = ckGetSelFont(0);
        if (rec && font) {
            // The font is localised on a copy, so the cached one keeps its global form for further
            // use.
            _CZlFont local = *font;
            local.ckLocalizeFont(m_pBase);
            ok = g->ckCmdChxCZlDimAttr(local, ckDimFontMap(), *rec, ckDimExMap(), &changed, 0);
            if (ok && m_pWork) {
                // The work copy takes the same values, so that a preview drawn from it agrees with
                // the changed dimensions.
                m_pWork->ckPutCZlDimExAttr(rec);
                m_pWork->m_strAttr.m_font = local;
            }
        }
    } else if (attr == 0) {
        const QString* second = m_strValueText2.isEmpty() ? nullptr : &m_strValueText2;
        ok = g->ckCmdChxCZlDimValue(&m_strValueText, 0, 0.0, 0, second);
        if (ok && !m_strValueText.isEmpty() && m_pWork) m_pWork->ckChxDimValueStr(m_strValueText, g, 0);
    }
    if (ok) {
        m_pDoc->SetModifiedFlag(1);
        CKDReg2D after;
        after.kPreReg();
        if (ckGetSelReg2D(&after, 0)) before.kExpand(after);
        if (changed.kIsValid()) before.kExpand(changed);
        m_pBase->ckUpdateEntBegin();
        g->ckCalReg2D(1, nullptr);
        m_pBase->ckUpdateEntEnd();
        m_pDoc->UpdateAllViews(nullptr, kSdHintRegion, before.kIsValid() ? &before : nullptr);
        m_pCacheAttr = nullptr;
        m_pCacheFont = nullptr;
    }
    m_pBase->ckClearAllSelMaskBit(0);
    // Reached after a failure too, so a running edit ends whether or not the change went through.
    if (m_nEditKind != 0) backToSelection();
    return ok ? TRUE : FALSE;
}

// Adds the amount to each dimension's own span instead of setting one common value: spans 8 and 10
// with an amount of 2 become 10 and 12. The whole selection changes as children of one parent
// step.
BOOL CKOpSelDim::ckAddSpanAll(double amount) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    const int n = g->ckGetSelCn();
    if (n < 1) return FALSE;
    std::vector<int> list(size_t(n), 0);
    std::vector<double> spans(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        list[size_t(i)] = int(g->theSelCnAr().GetAt(i));
        // Both arrays run parallel to the selection, so an entity that is no dimension keeps its
        // place with a span of 0.
        if (CZlDim* d = sdAsDim(g->ckGetEntAt(list[size_t(i)]))) spans[size_t(i)] = d->ckGetDimSpan() + amount;
    }
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 0);
    // A failed change takes the parent step back with it: no empty step stays behind, and
    // what could be redone before can be redone still.
    CKStepAttempt attempt(m_pBase);
    if (!g->ckCmdParent(kSdStepSpans)) {
        attempt.ckRollback();
        return FALSE;
    }
    if (!g->_ckCmdChxDimSpanEx(n, list.data(), spans.data(), 1, 1)) {
        attempt.ckRollback();
        return FALSE;
    }
    m_pDoc->SetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 0)) region.kExpand(after);
    m_pDoc->UpdateAllViews(nullptr, kSdHintRegion, region.kIsValid() ? &region : nullptr);
    // Only the attribute cache is dropped; a change of span does not touch the font.
    m_pCacheAttr = nullptr;
    return TRUE;
}

// ---- the document's dimension commands ----

int CKOpSelDim::ckOnCmdParam(CKCmdPack* pack) {
    // Serves packs of the dimension command range: mode 4 asks whether a code is enabled, 3 starts
    // its edit and 2 opens a value for editing. Everything else goes to the base.
    if (!pack || !pack->m_pValues || pack->m_pValues->m_nCmdID != int(ID_EDDIM_BASE))
        return CKOpSelect::ckOnCmdParam(pack);
    // Kept in a local because mode 4 uses m_nIndex for the answer as well, overwriting the code.
    const int code = pack->m_nIndex;
    switch (pack->m_nMode) {
    case 4: {
        int on = pack->m_nIndex;
        switch (code) {
        case 0: on = ckIsEnable(8); break;
        case 1: on = ckIsEnable(1) && isFree(); break;
        case 2: on = ckIsEnable(2) && isFree(); break;
        // Codes and edit kinds are numbered differently: code 8 stands for edit kind 7, and codes
        // 6 and 7 both stand for kind 8.
        case 8: on = ckIsEnable(7) && isFree(); break;
        case 3: on = ckIsEnable(3) && isFree(); break;
        case 4: on = ckIsEnable(4) && isFree(); break;
        case 11: on = ckIsEnable(11) && isFree(); break;
        case 12: on = isFree(); break;
        case 6: on = ckIsEnable(8) && !(m_pWork && m_pWork->m_dimAttr.m_byKind == 5); break;
        case 7: on = ckIsEnable(8) && m_pWork && (m_pWork->m_dimAttr.m_byKind == 5 || m_pWork->m_dimAttr.m_byKind == 2); break;
        case 5: on = ckIsEnable(9) && isFree(); break;
        case 9: on = isFree(); break;
        case 10: break;
        default: on = 0; break;
        }
        pack->m_nIndex = on ? 1 : 0;
        // Code 10 gets itself back as the answer instead of 0 or 1.
        if (code == 10) pack->m_nIndex = code;
        return 1;
    }
    case 3:
        switch (code) {
        case 1: ckStartEdit(1); break;
        case 2: ckStartEdit(2); break;
        case 8:
            ckStartEdit(7);
            ckCalcSymPreview();
            break;
        case 3:
            ckStartEdit(3);
            // Value 2 outlives the end of the edit, as backToSelection and ckBackStep clear only
            // the value 1.
            m_nLeaderOrigin = 2;
            break;
        case 4: ckStartEdit(4); break;
        case 6:
            // Codes 6 and 7 differ only in this direction; it is set before the start because
            // ckStartEdit already draws the first preview.
            m_nInterruptDir = 0;
            ckStartEdit(8);
            break;
        case 7:
            m_nInterruptDir = 1;
            ckStartEdit(8);
            break;
        case 5:
            // Deletion is left to the property sheet: the message for the page is posted before
            // the one for the delete button on it, and that order has to stay.
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + kSdPgDim, this);
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x70000 + kSdCtrlDelete, this);
            break;
        case 9: ckStartEdit(13); break;
        default: break;
        }
        return 1;
    case 2:
        m_nPendingSet = code;
        if (code == 11) {
            if (ckGetFirstEntType() == kSdCoordType)
                ckEditCoordValue(0);
            else
                ckEditValueText(0);
        } else if (code == 12) {
            // Marks a value edit as running; ckBackStep takes the flag back when it returns to the
            // selection.
            CKOperate::ckSetValueEditFlag(1);
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + kSdPgStyle, this);
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x70000 + kSdCtrlStyleDlg, this);
        }
        return 1;
    default: return CKOpSelect::ckOnCmdParam(pack);
    }
}
