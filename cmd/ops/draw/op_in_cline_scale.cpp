/*
 * Stretches, shrinks or reverses lines about their midpoints by m_dFactor. With m_nSelMode 0 a
 * click scales the line under it at once; with 1, clicks and two-point fences collect indices in
 * m_aSelIdx until the execute button runs ckScaleLines on them. That list and the group's own
 * selection describe the same lines, so ckClearSelection takes entries from both together, and
 * stepping back or resetting goes through it.
 */
#include "cmd/ops/draw/op_in_cline.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/ent_grp.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "ui/frame/cmd_target.h"

#include <cmath>

namespace {

constexpr int kScaleItemMode = 42, kScaleItemExec = 23, kScaleItemFactor = 140;

const CKRBarItemDef kCLineScaleBar[] = {
    {4, 0, 0, 0, rbText(u"選択:"), nullptr},   {42, 50, 0, 0, rbText(u"単一\n複数"), nullptr},
    {1, 8, 0, 0, {}, nullptr},                  {23, 40, 0, 0, rbText(u"実行"), nullptr},
    {1, 8, 0, 0, {}, nullptr},                  {4, 0, 0, 0, rbText(u"倍率:"), nullptr},
    {140, 44, 0, 0, {}, nullptr},               {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInCLineScale("CKOpInCLineScale",
                                             [](const std::vector<int>&) -> CKOperate* { return new CKOpInCLineScale; });

} // namespace

// index may be null and is written only on success.
CZlLine* CKOpInCLineScale::ckPickCLine(const tagDVT2D& p, int select, int includeSel, int* index) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int at = -1;
    if (!grp->ckSelObjLine(&p, &ent, &at, select, includeSel, 2)) return nullptr;
    auto* line = dynamic_cast<CZlLine*>(ent);
    if (!line) return nullptr;
    if (index) *index = at;
    return line;
}

void CKOpInCLineScale::ckRedrawIndex(int index) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (grp && index >= 0 && index < grp->ckGetEntCn()) ckUpdateDrawHint3(grp->ckGetEntAt(index));
}

int CKOpInCLineScale::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return CKOperate::ckOnStep();
    if (m_nPoint == 0) {
        int index = -1;
        if (ckPickCLine(m_vtInput, m_nSelMode, 0, &index)) {
            if (m_nSelMode == 1) {
                ckRedrawIndex(index);
                m_aSelIdx.push_back(index);
            } else {
                ckScaleLines(index);
            }
            ckSetCurPoint(m_vtInput);
        } else if (m_nSelMode == 1) {
            // Both fence ends start at the click, so the rubber line has no length until the
            // pointer moves.
            pt(0) = pt(1) = m_vtInput;
            m_nPoint = 1;
        }
        return CKOperate::ckOnStep();
    }
    pt(1) = m_vtInput;
    const tagDVT2D fence[2] = {pt(0), pt(1)};
    CKDReg2D region;
    region.kPreReg();
    bool any = false;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        auto* crossing = dynamic_cast<CZlLine*>(grp->ckGetEntAt(i));
        if (!crossing || !crossing->ckSelectCross(fence)) continue;
        int index = -1;
        // The crossing test only finds candidates. The pick at each one's start point does the
        // selecting, and the index it reports, not i, goes into m_aSelIdx.
        CZlLine* line = ckPickCLine(crossing->vs(), 1, 0, &index);
        if (!line) continue;
        m_aSelIdx.push_back(index);
        region.kExpand(line->vs());
        region.kExpand(line->ve());
        any = true;
    }
    m_nPoint = 0;
    if (any) ckUpdateDrawHint4(&region);
    return CKOperate::ckOnStep();
}

// A non-negative index scales that line alone, a negative one everything in m_aSelIdx.
void CKOpInCLineScale::ckScaleLines(int index) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    const std::vector<int> lines = index >= 0 ? std::vector<int>{index} : m_aSelIdx;
    CKDReg2D region;
    region.kPreReg();
    int chain = 0;
    for (int at : lines) {
        auto* line = at < grp->ckGetEntCn() ? dynamic_cast<CZlLine*>(grp->ckGetEntAt(at)) : nullptr;
        if (!line) continue;
        const tagDVT2D s = line->vs(), e = line->ve();
        const tagDVT2D m{(s.x + e.x) / 2, (s.y + e.y) / 2};
        // h runs from the midpoint to the new start. For ends (0, 0) and (10, 0) with factor 2, m
        // is (5, 0) and h is (-10, 0), so the ends become (-5, 0) and (15, 0); with -1 they become
        // (10, 0) and (0, 0).
        const tagDVT2D h{(s.x - m.x) * m_dFactor, (s.y - m.y) * m_dFactor};
        // A factor near zero or a line without length would put both ends on one point.
        if (std::abs(h.x) <= 1e-6 && std::abs(h.y) <= 1e-6) continue;
        region.kExpand(s);
        region.kExpand(e);
        const tagDVT2D ns{m.x + h.x, m.y + h.y}, ne{m.x - h.x, m.y - h.y};
        const int knot0 = 0, knot1 = 1;
        // Reversed in place (factor -1) the new start is the old end: the line would pass
        // through a point of no length, which the drawing refuses, so the end steps aside.
        const double dx = ns.x - e.x, dy = ns.y - e.y;
        const bool aside = dx * dx + dy * dy <= 1e-12;
        if (aside) {
            // For the line from (0, 0) to (10, 0) and factor -1 the end first moves to (-5, 0),
            // then the start to (10, 0), and only then the end to (0, 0).
            const tagDVT2D away{ne.x + (ne.x - m.x), ne.y + (ne.y - m.y)};
            if (!grp->ckCmdChxKnotVt(1, &at, &knot1, &away, chain)) continue;
            // chain is 0 until a change succeeds and 1 for the calls after it, and so also tells
            // below whether anything was modified.
            chain = 1;
        }
        if (!grp->ckCmdChxKnotVt(1, &at, &knot0, &ns, chain)) {
            // The end has already been moved aside, so it goes back to its old place when the
            // start cannot move.
            if (aside) grp->ckCmdChxKnotVt(1, &at, &knot1, &e, 1);
            continue;
        }
        chain = 1;
        grp->ckCmdChxKnotVt(1, &at, &knot1, &ne, 1);
        region.kExpand(ns);
        region.kExpand(ne);
    }
    if (chain) ckSetModifiedFlag(1);
    ckClearSelection(-1, 0);
    if (m_pDoc && region.kIsValid()) m_pDoc->czUpdateDraw(ckGetView(), 0x10000004, &region);
}

// n below 0 or above the list size means all; entries leave from the back. ckDecSel learns only a
// count, so m_aSelIdx must hold the lines in the order they were selected. It runs before the
// redraws, which then show the lines unselected.
void CKOpInCLineScale::ckClearSelection(int n, BOOL redraw) {
    const int size = int(m_aSelIdx.size());
    if (n < 0 || n > size) n = size;
    if (n == 0) return;
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckDecSel(n);
    for (int k = 0; k < n; ++k) {
        if (redraw) ckRedrawIndex(m_aSelIdx.back());
        m_aSelIdx.pop_back();
    }
}

// A started fence is withdrawn first, then the whole selection at once; only with neither does the
// base class get n.
int CKOpInCLineScale::ckBackStep(int n) {
    if (m_nPoint == 1 && m_pvtPoint) {
        pt(1) = m_vtInput;
        pt(0) = pt(1);
        return CKOperate::ckBackStep(1);
    }
    if (m_nPoint == 0 && !m_aSelIdx.empty()) {
        ckClearSelection(-1, 1);
        return CKOperate::ckBackStep(0);
    }
    return CKOperate::ckBackStep(n);
}

BOOL CKOpInCLineScale::ckReset(BOOL restart) {
    ckClearSelection(-1, 1);
    return CKOpInCLine::ckReset(restart);
}

// Keeps pt(1) on the pointer, which is the end ckOnDrawCapture draws to.
void CKOpInCLineScale::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInCLineScale::ckOnDrawCapture(CKDC& dc) {
    // Both raster modes restore the screen when the same line is drawn twice. XOR with a black pen
    // changes nothing, so a foreground of 0 takes the inverted form.
    if (m_nPoint == 1 && m_pvtPoint)
        dc.kDrawOpLine(pt(0), pt(1), CKUi::sm_rgbFrg ? R2_XORPEN : R2_NOTXORPEN, CKDC::sm_ckUI.m_pcPenOpeDot.get());
    CKOpInCLine::ckOnDrawCapture(dc);
}

void CKOpInCLineScale::ckClearNaviState() {
    unsigned state = 0;
    if (m_nPoint == 0 && ckPickCLine(m_vtMouse, 0, 1, nullptr)) {
        m_vtCursor = m_vtMouse;
        state = 0x200;
    }
    m_navi.m_uNaviEnt = state;
}

int CKOpInCLineScale::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nSelMode, 0, 1, 0);
    return 1;
}

void CKOpInCLineScale::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 112:
    case 113: {
        int m = index - 112;
        // The mode goes into the combo first because OnBarSelMode reads it from there: 112 gives 0
        // and 113 gives 1.
        ckExComboIndex(this, 0, kScaleItemMode, m);
        OnBarSelMode();
        return;
    }
    case 100:
        OnBarExecute();
        return;
    default:
        CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInCLineScale::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 100: cmdUI->Enable(ckCanExecute()); return;
    case 112:
    case 113:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nSelMode == index - 112);
        return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}

const CKRBarItemDef* CKOpInCLineScale::ckGetRBarDef() { return kCLineScaleBar; }

void CKOpInCLineScale::ckDoRBarExchange(CKRBarExchange* ex) {
    ckDDXComboIndex(ex, kScaleItemMode, m_nSelMode);
    // A negative factor reverses the lines.
    ckSetCtrlRange(kScaleItemFactor, -1e15, 1e15);
    ckDDXDouble(ex, kScaleItemFactor, m_dFactor);
}

void CKOpInCLineScale::OnBarSelMode() {
    int mode = m_nSelMode;
    if (!ckExComboIndex(this, 1, kScaleItemMode, mode) || mode < 0 || mode > 1) return;
    m_nSelMode = mode;
    // Single mode scales on the click, so lines collected before the switch would otherwise stay
    // selected.
    if (mode == 0) ckClearSelection(-1, 1);
}

void CKOpInCLineScale::OnBarExecute() { ckScaleLines(-1); }

void CKOpInCLineScale::OnBarFactor() {
    double factor = m_dFactor;
    if (ckExDouble(this, 1, kScaleItemFactor, factor)) m_dFactor = factor;
}

void CKOpInCLineScale::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kScaleItemMode, kChange, [this](UINT) { OnBarSelMode(); })
        .On(kScaleItemExec, CN_COMMAND, [this](UINT) { OnBarExecute(); })
        .On(kScaleItemFactor, kChange, [this](UINT) { OnBarFactor(); });
    map.OnUpdate(kScaleItemExec, [this](CCmdUI* ui) { ui->Enable(ckCanExecute()); });
    CKOperate::ckBuildMsgMap(map);
}
