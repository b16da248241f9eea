/*
 * Collects clicked points and turns them into one NURBS curve in the drawing. Each accepted click
 * fixes a point in m_points and opens one more slot behind it, which follows the cursor, so
 * m_nPoint counts the fixed points and the array holds one more. The preview and its region use
 * that extra point, the finished curve does not. Ending the input builds the curve, inserts it and
 * sets the count to 0, so the next curve can start in the same command. The closed switch is
 * static and is reached from the bar, the command parameters and the value indexes alike.
 */
#include "cmd/ops/draw/op_in_bspline.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/nurbs.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "ui/kit/win_msg.h"

namespace {

enum BsplBarItem : int { kBsplItemFinish = 7, kBsplItemClosed = 53, kBsplItemLoadStyle = 60 };

const CKRBarItemDef kBsplineBar[] = {{91, 20, 0, 0, {}, nullptr},
                                     {99, 35, 0, 0, {}, nullptr},
                                     {98, 54, 0, 0, {}, nullptr},
                                     {97, 20, 0, 0, {}, nullptr},
                                     {135, 30, 0, 0, {}, nullptr},
                                     {3, 8, 0, 0, {}, nullptr},
                                     {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {53, 0, 0, 0, rbBitmap(9014), u"閉曲線"},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {7, 40, RBF_TABSTOP, 0, rbText(u"終了"), nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInBspline("CKOpInBspline",
                                          [](const std::vector<int>&) -> CKOperate* { return new CKOpInBspline(); });

} // namespace

int CKOpInBspline::sm_bClosed = 0;

CKOpInBspline::CKOpInBspline() {
    // The switch is shared by all instances, so each new command starts with an open curve.
    sm_bClosed = 0;
    m_points.ckInit(256, 256);
    ckSetOverlayMode(1);
}

CKOpInBspline::~CKOpInBspline() = default;

BOOL CKOpInBspline::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    // The caller's pointMax is not used; the base gets a fixed value.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    m_spline.ckLoadDef(base, -1);
    return 1;
}

_CZlEntAttr* CKOpInBspline::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_spline;
}

void CKOpInBspline::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_spline.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

BOOL CKOpInBspline::ckIsEnableTermpoint() { return m_nPoint >= (sm_bClosed ? 3 : 2) ? 1 : 0; }

// The last fixed point, not the one under the cursor; null before the first click.
tagDVT2D* CKOpInBspline::ckGetStepBasePointPtr() { return m_nPoint > 0 ? &m_points[m_nPoint - 1] : nullptr; }

int CKOpInBspline::ckOnStep() {
    bool take = m_nPoint == 0;
    if (!take) {
        const tagDVT2D& last = m_points[m_nPoint - 1];
        const double dx = last.x - m_vtInput.x, dy = last.y - m_vtInput.y;
        // Compares squared lengths: 1e-12 means a distance of 1e-6. A second click on the same
        // spot therefore adds no duplicate point.
        take = dx * dx + dy * dy > 1e-12;
    }
    // The curve takes at most kMaxPoints points: a click past them is ignored.
    if (take && m_nPoint < kMaxPoints) {
        ckSetCurPoint(m_vtInput);
        m_points.ckSet(m_nPoint, m_vtInput);
        ++m_nPoint;
        // Fills the cursor's slot at once, since the preview reads m_nPoint + 1 points and may be
        // drawn before the cursor moves again.
        m_points.ckSet(m_nPoint, m_vtInput);
    }
    if (ckIsEnableTermpoint()) {
        ckEnableCtrl(kBsplItemFinish, 1);
        ckSetFocusCtrl(kBsplItemFinish, 0);
    }
    return CKOperate::ckOnStep();
}

void CKOpInBspline::ckOnMovePoint(UINT flags) {
    // Writes behind the fixed points, so moving never changes one of them.
    if (m_nPoint >= 0) m_points.ckSet(m_nPoint, m_vtInput);
    CKOperate::ckOnMovePoint(flags);
}

// With too few points nothing is built and the points stay, so the input can go on: two points
// with the closed switch on wait for a third.
void CKOpInBspline::ckOnInputTermpoint(int arg) {
    (void)arg;
    CZlEntGrp* grp = ckThisEntGrp();
    // A closed curve needs three points, an open one two.
    if (ckIsEnableTermpoint() && grp && m_pBase) {
        m_spline.ckSetPoints(m_nPoint, m_points.GetData(), sm_bClosed != 0);
        if (CZlNurbs* curve = CZlNurbs::s_ckMakeNurbs(&m_spline)) {
            CKDReg2D reg;
            reg.kPreReg();
            curve->ckCalReg2D(&reg, grp);
            // The insertion stands between begin and end of one command step; both calls are
            // needed, in this order.
            m_pBase->ckOnCmdBegin(1, 0, nullptr);
            const int index = grp->ckInc(curve, 0, 0, nullptr);
            m_navi.ckAddTouchEnt(index);
            m_pBase->ckOnCmdEnd(1, nullptr);
            ckSetModifiedFlag(1);
            ckUpdateViewsHint16(index, index, 0);
            ckRedrawOpe(0);
            // Reads the last fixed point, so it must come before the count is set to 0.
            ckSetCurPoint(m_points[m_nPoint - 1]);
        }
        // Runs even when no curve could be made, so the attribute record never carries old points
        // into the next curve.
        m_spline.ckSetPoints(0, nullptr, false);
        m_nPoint = 0;
    }
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
}

void CKOpInBspline::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint < 1) return;
    // Draws the cursor's point too, hence one more than the fixed count.
    dc.kDrawOpPolyLine(m_nPoint + 1, m_points.GetData(), 13, CKDC::sm_ckUI.m_pcPenOpeDot.get());
}

BOOL CKOpInBspline::ckGetOpeReg2D(CKDReg2D& region) {
    if (m_nPoint < 1) return 0;
    region.kPreReg();
    region.kExpand(m_nPoint + 1, m_points.GetData());
    return region.kIsValid() || m_nPoint >= 1 ? 1 : 0;
}

int CKOpInBspline::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, sm_bClosed, INT_MIN, INT_MAX, 0);
    return 1;
}

void CKOpInBspline::OnBarClosed() {
    // The static is changed first and then written to the check box, so the bar shows the new
    // state also when the call came through value index 100.
    sm_bClosed = sm_bClosed ? 0 : 1;
    BOOL on = sm_bClosed;
    ckExCheck(this, 0, kBsplItemClosed, on);
}

void CKOpInBspline::OnBarLoadStyle() {
    ::ckLoadStyle(this);
}

// Index 0 sets the closed switch to a given value, while 100 flips it. The value is cut to an
// integer, so 0.5 means open.
void CKOpInBspline::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 0: {
        sm_bClosed = int(value);
        BOOL on = sm_bClosed;
        ckExCheck(this, 0, kBsplItemClosed, on);
        return;
    }
    case 50: OnBarLoadStyle(); return;
    case 100: OnBarClosed(); return;
    case 101: OnBarExec(); return;
    default: CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInBspline::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 0: cmdUI->Enable(1); return;
    case 100:
        cmdUI->Enable(1);
        cmdUI->SetCheck(sm_bClosed);
        return;
    case 101: OnUpdateBarExec(cmdUI); return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}

const CKRBarItemDef* CKOpInBspline::ckGetRBarDef() { return kBsplineBar; }

void CKOpInBspline::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    BOOL on = sm_bClosed;
    ckDDXCheck(ex, kBsplItemClosed, on);
    // Only direction 1 brings the box's state back into the switch, reduced to 0 or 1; otherwise
    // the exchange leaves the switch alone.
    if (ex->m_nDirection == 1) sm_bClosed = on ? 1 : 0;
}

void CKOpInBspline::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kBsplItemClosed, CN_COMMAND, [this](UINT) { OnBarClosed(); })
        .On(kBsplItemFinish, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .On(kBsplItemLoadStyle, CN_COMMAND, [this](UINT) { OnBarLoadStyle(); });
    map.OnUpdate(kBsplItemClosed, [](CCmdUI* ui) { ui->Enable(1); })
        .OnUpdate(kBsplItemFinish, [this](CCmdUI* ui) { OnUpdateBarExec(ui); });
    CKOperate::ckBuildMsgMap(map);
}
