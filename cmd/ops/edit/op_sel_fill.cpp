/*
 * Changes the pattern, pattern parameters and pass point of the selected fills. The values sit in
 * one cached attribute record with a parallel map of flag bytes; the bar and the pattern dialog
 * alter both, and ckApplyEdit has the cache carry them to the fills. A pass point comes from a
 * pick mode that diverts the mouse, cursor and step-back handlers from CKOpSelect. ckOnPickPoint
 * ends that mode and, depending on who started it, applies the point at once or leaves it for the
 * page to collect.
 */
#include "cmd/ops/edit/op_sel_fill.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_tree.h"
#include "ui/dialogs/hatch_ptn_dialog.h"
#include "ui/frame/cmd_target.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFilPgSelect = 10031, kFilPgStyle = 10002, kFilPgFill = 10014, kFilPgHidden = 10003;
constexpr double kFilRadToDeg = 57.29577951308232;
constexpr double kFilDegToRad = 0.017453292519943295;
constexpr int kFilPattern = 7, kFilPick = 8, kFilPassX = 31, kFilPassY = 32;

const CKRBarItemDef kFilBar[] = {{kFilPattern, 86, 0, 0, rbText(u" シングル タイプ１ "), nullptr},
                                 {RBC_SPACER, 8, 0, 0, {}, nullptr},
                                 {kFilPick, 40, 0, 0, rbText(u"通過点:"), nullptr},
                                 {RBC_LABEL, 0, 0, 0, rbText(u"X"), nullptr},
                                 {kFilPassX, 40, RBF_READONLY, 0, {}, nullptr},
                                 {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                 {RBC_LABEL, 0, 0, 0, rbText(u"Y"), nullptr},
                                 {kFilPassY, 40, RBF_READONLY, 0, {}, nullptr},
                                 {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                 {5, 0, 0, 0, {}, nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};

// An empty selection, a missing entity or a single entity of another kind gives false, so callers
// can treat the selection as uniform once this passes.
bool filAllFills(CZlEntGrp* g) {
    if (!g || g->ckGetSelCn() < 1) return false;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        if (!e || e->ckType() != 49) return false;
    }
    return true;
}

const CKOpMakerRegistration kRegFill("CKOpSelFill", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelFill; });

} // namespace

// The record is rebuilt when the entity group differs from the one it was made for. While the
// group stays the same, callers share one record and map, so what one method sets the next one
// sees.
CKSelFillCache& CKOpSelFill::cache() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_cache || m_pCacheGroup != g) {
        m_cache = std::make_unique<CKSelFillCache>(g);
        m_pCacheGroup = g;
    }
    return *m_cache;
}

int CKOpSelFill::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kFilPgSelect, kFilPgFill, kFilPgStyle, kFilPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

BOOL CKOpSelFill::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    m_nPickMode = 0;
    m_bPickForBar = 0;
    // Dropping the cache makes the next access build a new one even when the group pointer has not
    // changed.
    m_cache.reset();
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

_CZlFillExAttr* CKOpSelFill::ckGetSelAttr(int force) { return cache().ckGetSelAttr(force); }
_CZlFillExMap* CKOpSelFill::ckGetSelMap() { return cache().ckGetSelMap(); }
void CKOpSelFill::ckSetPassPoint(const tagDVT2D& point) { cache().ckSetPassPoint(point); }

// Starting a pick discards the previous result, whereas stopping one keeps it, so a finished point
// can still be read through ckGetPickPoint.
void CKOpSelFill::ckSetPickMode(int on) {
    m_nPickMode = on;
    m_nSelPoint = 0;
    if (on) m_bPicked = 0;
}

// Reading does not consume the point: later calls return the same one until a new pick starts. A
// null pointer just asks whether there is one.
int CKOpSelFill::ckGetPickPoint(tagDVT2D* point) {
    if (!m_bPicked) return 0;
    if (point) *point = m_vtPicked;
    return 1;
}

BOOL CKOpSelFill::ckApplyEdit(int arg) {
    if (!filAllFills(ckThisEntGrp())) return FALSE;
    {
        // The inner braces end the redo keeper's life before the modified mark and the repaint; a
        // failed cache edit leaves from inside them and does neither.
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        if (!cache().ckApplyEdit(0)) return FALSE;
    }
    ckSetModifiedFlag(1);
    if (arg) {
        CKDReg2D region;
        region.kPreReg();
        if (ckGetSelReg2D(&region, 0) && region.kIsValid()) ckUpdateDrawHint4(&region);
    }
    return TRUE;
}

UINT CKOpSelFill::ckGetStepMessageID() { return m_nPickMode ? 10730 : CKOpSelect::ckGetStepMessageID(); }

// A pick swallows the click even when snapping fails. The mode then stays on and the user can
// click again.
BOOL CKOpSelFill::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (!m_nPickMode) return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
    // Snapped as every point input; a click that finds nothing may be refused.
    if (ckSnapClickPoint(flags, x, y, 0)) ckOnPickPoint(m_vtInput);
    return 1;
}

BOOL CKOpSelFill::ckOnMouseMove(UINT flags, int x, int y, CZilView* view) {
    if (!m_nPickMode) return CKOpSelect::ckOnMouseMove(flags, x, y, view);
    ckSnapClickPoint(flags, x, y, 1);
    return 1;
}

int CKOpSelFill::ckGetCursorID() { return m_nPickMode ? OPCURSOR_FIRST : CKOpSelect::ckGetCursorID(); }

BOOL CKOpSelFill::ckIsPmodeEnabled() { return m_nPickMode ? 1 : CKOpSelect::ckIsPmodeEnabled(); }

unsigned CKOpSelFill::ckGetPmodeFlags() { return m_nPickMode ? 0x201u : CKOpSelect::ckGetPmodeFlags(); }

BOOL CKOpSelFill::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    // After a refused click the mode is still on, so its release is kept from the selection as
    // well.
    if (m_nPickMode) return 1;
    return CKOpSelect::ckOnLButtonUp(flags, x, y, view);
}

// In a pick, stepping back abandons it whatever n is, and the fills stay as they are.
int CKOpSelFill::ckBackStep(int n) {
    if (!m_nPickMode) return CKOpSelect::ckBackStep(n);
    m_nPickMode = 0;
    m_bPickForBar = 0;
    ckPostSheetCode1(1);
    ckRefreshPropSheet(1, 1);
    return 0;
}

void CKOpSelFill::ckOnPickPoint(const tagDVT2D& point) {
    m_vtPicked = point;
    if (m_bPickForBar) {
        // Without a record the point is not applied, but the pick still ends below.
        if (_CZlFillExAttr* a = ckGetSelAttr(1)) {
            a->m_vtPass = point;
            // Bit 0x01 marks the pass point as a field to write. It is cleared after the edit so
            // that a later edit of other fields does not write this point again; the remaining
            // bits are left alone.
            ckGetSelMap()->m_by[_CZlFillExMap::PASS] |= 0x01;
            ckApplyEdit(1);
            ckGetSelMap()->m_by[_CZlFillExMap::PASS] &= BYTE(~0x01);
        }
        m_bPickForBar = 0;
    } else {
        // The flag is set before the refresh, so a page that asks during it already gets the
        // point.
        m_bPicked = 1;
        ckPostSheetCode1(1);
        CKPropPgTvFill::sm_bPickPass = 1;
        ckRefreshPropSheet(1, 1);
    }
    m_nPickMode = 0;
}

void CKOpSelFill::OnBarPick() {
    // This selects the bar branch in ckOnPickPoint; a pick started through ckSetPickMode alone is
    // handed to the page.
    m_bPickForBar = 1;
    ckSetPickMode(1);
    ckRefreshPropSheet(1, 0);
}

// For type 2 the dialog positions 0, 1, 2, 3 map to the record slots 0, 2, 1, 3; other types map
// straight through.
int CKOpSelFill::ckDialogParamIndex(int i, int type) { return type == 2 ? i / 2 + (i % 2) * 2 : i; }

// Rounding to the displayed decimals comes before the wrap: with two decimals 180.004 becomes 180
// and stays 180, where wrapping first would show 0. One half turn is taken off or added, so 190
// shows as 10 and -200 as -20.
double CKOpSelFill::ckShownAngle(double radians) {
    const int decimals = std::clamp(CKUi::sm_nDecA, 0, 9);
    const double scale = std::pow(10.0, decimals);
    double deg = std::round(radians * kFilRadToDeg * scale) / scale;
    if (deg > 180.0)
        deg -= 180.0;
    else if (deg < -180.0)
        deg += 180.0;
    return deg;
}

BOOL CKOpSelFill::OnBarPattern() {
    _CZlFillExAttr* a = ckGetSelAttr(1);
    if (!a || !m_pBase) return FALSE;
    _CZlFillExMap& map = *ckGetSelMap();
    const int count = std::min(a->ckGetValCn(), _CZlFillExAttr::kMaxVal);
    CPdlgHatchPtn dlg;
    dlg.m_pZlBase = m_pBase;
    dlg.m_bModify = 1;
    dlg.m_nEntPtn = _kFindFillPatOfType(a->m_nType);
    dlg.m_bPtnFlags = map.m_by[_CZlFillExMap::TYPE];
    for (int i = 0; i < 6; ++i) {
        dlg.m_dEntValue[i] = 0.0;
        dlg.m_bValFlags[i] = 0;
        if (i >= count) continue;
        const int k = ckDialogParamIndex(i, a->m_nType);
        // The slot needs its own check because reordering can point past the count: for type 2
        // with two values, position 1 maps to slot 2.
        if (k >= count) continue;
        // Whether a parameter is an angle is asked by dialog position i, while its value and flag
        // come from slot k.
        dlg.m_dEntValue[i] = _kIsFillPatParamKind2(i, a->m_nType) ? ckShownAngle(a->m_dVal[k]) : a->m_dVal[k];
        dlg.m_bValFlags[i] = map.m_by[_CZlFillExMap::VAL0 + k];
    }
    // The dialog works on its own copies and the record is written only after OK, so cancelling
    // keeps its values.
    if (dlg.DoModal() != IDOK) return FALSE;
    const int type = CZlDef::s_ckGetFillPatType(dlg.m_nEntPtn);
    a->m_nType = type;
    map.m_by[_CZlFillExMap::TYPE] = dlg.m_bPtnFlags;
    const int used = std::min(_kGetFillPatParamCn(type), _CZlFillExAttr::kMaxVal);
    a->m_nValCn = used;
    bool any = (dlg.m_bPtnFlags & 0x01) != 0;
    // The new pattern may use fewer parameters than the old one; clearing every slot keeps old
    // values from lingering behind the new count.
    for (int k = 0; k < _CZlFillExAttr::kMaxVal; ++k) a->m_dVal[k] = 0.0;
    for (int i = 0; i < used; ++i) {
        const int k = ckDialogParamIndex(i, type);
        if (k >= used) continue;
        const double v = dlg.m_dEntValue[i];
        // Angles are stored in radians, so 45 entered in the dialog becomes about 0.7854.
        a->m_dVal[k] = _kIsFillPatParamKind2(i, type) ? v * kFilDegToRad : v;
        map.m_by[_CZlFillExMap::VAL0 + k] = dlg.m_bValFlags[i];
        if (dlg.m_bValFlags[i] & 0x01) any = true;
    }
    // OK with no field flagged by bit 0x01 sends nothing to the fills.
    if (!any) return FALSE;
    const BOOL ok = ckApplyEdit(1);
    ckRefreshPropSheet(1, 1);
    return ok;
}

const CKRBarItemDef* CKOpSelFill::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    // A non-empty selection is enough for the bar itself; ckDoRBarExchange makes the stricter test
    // that it holds nothing but fills.
    return (s_nBarPage > 0 && g && g->ckGetSelCn() > 0) ? kFilBar : CKOpSelect::ckGetRBarDef();
}

void CKOpSelFill::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    // The work below runs for direction 0 alone, carrying values from the record to the bar.
    if (!ex || ex->m_nDirection != 0 || s_nBarPage <= 0 || !filAllFills(ckThisEntGrp())) return;
    _CZlFillExAttr* a = ckGetSelAttr(1);
    if (!a) return;
    const _CZlFillExMap& map = *ckGetSelMap();
    QString name = _kGetFillPatName(_kFindFillPatOfType(a->m_nType) + 1);
    ckDDXText(ex, kFilPattern, name, RBX_WRITEONLY);
    tagDVT2D pass = a->m_vtPass;
    ckDDXLength(ex, kFilPassX, pass.x, RBX_WRITEONLY | RBX_ROUNDLEN);
    ckDDXLength(ex, kFilPassY, pass.y, RBX_WRITEONLY | RBX_ROUNDLEN);
    const auto mark = [&](int id, BYTE flag) {
        // Bit 0x80 of a flag byte shows the control as undefined; a control that is not on the bar
        // is skipped.
        if (QWidget* w = ex->ckFindCtrl(id)) ckbar::setUndef(w, (flag & 0x80) != 0);
    };
    mark(kFilPattern, map.m_by[_CZlFillExMap::TYPE]);
    mark(kFilPassX, map.m_by[_CZlFillExMap::PASS]);
    mark(kFilPassY, map.m_by[_CZlFillExMap::PASS]);
}

void CKOpSelFill::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kFilPattern, CN_COMMAND, [this](UINT) { OnBarPattern(); })
        .On(kFilPick, CN_COMMAND, [this](UINT) { OnBarPick(); });
    // The button follows the pattern type in the cached record, since the pass point is not
    // editable for every type, and is disabled when there is no record.
    map.OnUpdate(kFilPick, [this](CCmdUI* ui) {
        const _CZlFillExAttr* a = ckGetSelAttr(0);
        ui->Enable(a && CZlFill::s_ckIsPassVtEditable(a->m_nType) ? TRUE : FALSE);
    });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelFill::ckSetCmdValue(int index, double value, int mode) {
    // These indexes run the same handlers as the bar's buttons, so value and mode play no part in
    // them.
    switch (index) {
    case 101: OnBarPick(); return;
    case 102: OnBarPattern(); return;
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}

void CKOpSelFill::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 101) {
        const _CZlFillExAttr* a = ckGetSelAttr(0);
        cmdUI->Enable(a && CZlFill::s_ckIsPassVtEditable(a->m_nType) ? TRUE : FALSE);
        // The check mark follows the bar's own pick; one started by the page does not set it.
        cmdUI->SetCheck(m_bPickForBar ? 1 : 0);
        return;
    }
    if (index == 102) {
        cmdUI->Enable(TRUE);
        return;
    }
    CKOpSelect::ckUpdateCmdUI(index, cmdUI);
}
