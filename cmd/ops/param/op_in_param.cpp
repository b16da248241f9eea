// The length parameter input commands: measuring, the variable text and order, creation, the
// influence regions and the end of a cycle.

#include "cmd/ops/param/op_in_param.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/param/param_common.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/ppp_tbl.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/special/param_data.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/text/dim.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/kit_wnd.h"

#include <cmath>
#include <vector>

namespace {

// Drives the interactive commands that add a parametric length or radius dimension to a drawing.
// The step counter m_nPoint is the shared state: below ckPointCount() a step takes a point, at
// ckPointCount() the command waits for the variable text, and one past it the influence step hands
// input to the selection of CKOpExSelK. ckOnStep has ckCreate put a copy of the work dimension
// m_pWork into the group and keep its index in m_iNew. ckFinishCycle then gives the highlighted
// points to that dimension and returns to step 0. The radius command runs the same cycle with one
// picked entity.
constexpr int kInNotifyChange = 1;
constexpr int kInNotifyEnter = 5;
// Points this close or closer count as one: it refuses a second measured point without length, and
// an arc whose two ends meet.
constexpr double kSamePoint = 1e-6;

// The maker ignores its arguments. The normal and the split form share this class and differ by
// the command id that ckKind reads.
const CKOpMakerRegistration kRegInParamNm("CKOpInParamNm",
                                          [](const std::vector<int>&) -> CKOperate* { return new CKOpInParamNm; });

// The radius bar starts three entries in, so the label, field and spacer of the direction have to
// stay together at the front. The lines of a combo text follow the numbers the code tests, for
// example mode 2, the third line, for removing points. The zero entry closes the list.
const CKRBarItemDef kInParamBar[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"測定方向:"), nullptr},
    {CKOpInParamNm::kBarDir, 44, 0, 0, rbText(u"水平\n垂直\n任意"), nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"変数名(式):"), nullptr},
    {CKOpInParamNm::kBarText, 60, 0, 0, {}, nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"実行順番:"), nullptr},
    {CKOpInParamNm::kBarOrder, 30, 0, 0, {}, nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {CKOpInParamNm::kBarEntSel, 44, 0, 0, rbText(u"要素選択"), nullptr},
    {CKOpInParamNm::kBarMode, 100, 0, 0, rbText(u"影響点選択\n影響点選択(ブロック除外)\n影響点解除"), nullptr},
    {CKOpInParamNm::kBarEndSel, 36, 0, 0, rbText(u"選択終了"), nullptr},
    {CKOpInParamNm::kBarConfirm, 36, 0, 0, rbText(u"確定"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

} // namespace

CKOpInParamNm::CKOpInParamNm() = default;
// Defined here and not in the header, where CZlParamEnt is merely declared: destroying m_pWork
// needs the complete type.
CKOpInParamNm::~CKOpInParamNm() = default;

// The order a new dimension gets by default and the highest one OnBarOrder accepts. With three
// parameters in the base it is 4, and without a base it is 1.
int CKOpInParamNm::ckNextOrder() const { return (m_pBase ? m_pBase->ckGetParamCn() : 0) + 1; }

BOOL CKOpInParamNm::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    // The caller's pointMax is replaced by 8. The steps here fill at most four points and also
    // write the slot after the current one, which ckOnStep checks against m_nPointMax.
    if (!CKOpExSelK::ckInitialize(doc, srcDoc, base, cmdId, 8, autoFlags)) return 0;
    // Comes after the base call because the work dimension is initialised from m_pBase and the
    // command's kind. The call is virtual, so the radius command gets its own type of dimension.
    ckNewWork();
    m_iNew = -1;
    m_nInfMode = 0;
    if (base && base->ckGetParamCn() > 0) ckShowParamDisp(base->ckGetCZlEnv(), doc);
    return 1;
}

// Step 3 has two meanings: with three points it already waits for the text, with four it still
// asks for the split base point, and the text message then comes at step 4 after the switch.
// Anything later is the influence step, where a pending fence changes the message.
UINT CKOpInParamNm::ckGetStepMessageID() {
    const int n = ckPointCount();
    switch (m_nPoint) {
    case 0:
        return 10706;
    case 1:
        return 10707;
    case 2:
        return 10704;
    case 3:
        return n == 4 ? 10716 : 10863;
    default:
        break;
    }
    if (m_nPoint == n) return 10863;
    return ckHasFencePoints() ? 10858 : 10767;
}

BOOL CKOpInParamNm::ckIsPmodeEnabled() {
    if (ckInInfluence()) return CKOpExSelK::ckIsPmodeEnabled();
    // On for the two measured points and for the split base point, off for the display position at
    // step 2 and while the text is awaited.
    return (m_nPoint <= 1 || (ckKind() == 1 && m_nPoint == 3)) ? 1 : 0;
}

BOOL CKOpInParamNm::ckIsRubberDone(int arg) {
    (void)arg;
    // True just at the text step, when the points are in and the dimension is not made yet.
    return m_nPoint == ckPointCount() ? 1 : 0;
}

int CKOpInParamNm::ckGetCursorID() {
    if (ckInInfluence()) return CKOpExSelK::ckGetCursorID();
    return m_nPoint == 0 ? OPCURSOR_FIRST : OPCURSOR_NEXT;
}

unsigned CKOpInParamNm::ckGetPmodeFlags() {
    if (ckInInfluence()) return CKOpExSelK::ckGetPmodeFlags();
    return m_nPoint < ckPointCount() ? 0x201u : 0u;
}

// An undo can take away or bring back a parameter, which changes the count behind ckNextOrder. The
// work dimension's order is then set to the new next one, and that also replaces a lower order
// typed before the undo.
void CKOpInParamNm::ckOnEditUndo() {
    CKOpExSelK::ckOnEditUndo();
    if (m_pWork && m_pWork->m_nParam != ckNextOrder()) {
        m_pWork->m_nParam = ckNextOrder();
        ckUpdateRBar(0, 0);
        ckSetFocusCtrl(kBarText, 0);
    }
}

// The counterpart of ckOnEditUndo: a redo can change the parameter count as well, so the pending
// order is matched to it again.
void CKOpInParamNm::ckOnEditRedo() {
    CKOpExSelK::ckOnEditRedo();
    if (m_pWork && m_pWork->m_nParam != ckNextOrder()) {
        m_pWork->m_nParam = ckNextOrder();
        ckUpdateRBar(0, 0);
        ckSetFocusCtrl(kBarText, 0);
    }
}

BOOL CKOpInParamNm::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (ckInInfluence()) return CKOpExSelK::ckOnLButtonDown(flags, x, y, view);
    CZilView* v = view ? view : ckGetView();
    if (!v || !ckIsReady()) return 0;
    ckPreLButtonDown();
    // The qualified call takes the snap of CKOperate and not the override of this class. When
    // nothing is snapped no step is made, yet the press still counts as handled.
    if (CKOperate::ckSnapClickPoint(flags, x, y, 0)) ckOnLPoint(flags);
    return 1;
}

void CKOpInParamNm::ckOnMovePoint(UINT flags) {
    if (ckInInfluence()) {
        CKOpExSelK::ckOnMovePoint(flags);
        return;
    }
    // The slot of the point being asked for follows the pointer, so code that reads the array sees
    // the pending point too. The bound matters because m_nPoint can stand one past the last point
    // taken.
    if (m_pvtPoint && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

// Needs both measured points in m_pvtPoint, so callers use it from step 2 on. The preview, its
// region and ckCreate share it, which keeps the created dimension where the preview showed it.
void CKOpInParamNm::ckFeet(const tagDVT2D& display, tagDVT2D* f0, tagDVT2D* f1) const {
    tagDVT2D dir{1.0, 0.0};
    _kDimLnCalMeasureDir(m_nDir, m_pvtPoint[0], m_pvtPoint[1], &dir);
    _kDimLnCalVtNt01(m_nDir, m_pvtPoint[0], m_pvtPoint[1], display, f0, f1, dir);
}

BOOL CKOpInParamNm::ckDrawOpe(CKDC& dc, int arg) {
    if (ckInInfluence()) return CKOpExSelK::ckDrawOpe(dc, arg);
    ckOnDrawOpe(dc);
    return 1;
}

void CKOpInParamNm::ckOnDrawOpe(CKDC& dc) {
    if (ckInInfluence()) {
        CKOpExSelK::ckOnDrawOpe(dc);
        return;
    }
    if (!m_pvtPoint || m_nPoint < 1 || m_nPoint > ckPointCount()) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    // Until the display position is given the dimension line follows the pointer; from step 3 on
    // it stays at the stored point.
    const tagDVT2D display = m_nPoint >= 3 ? m_pvtPoint[2] : m_vtInput;
    if (m_nPoint == 1) {
        dc.kDrawOpLine(m_pvtPoint[0], m_vtInput, R2_COPYPEN, pen);
        return;
    }
    tagDVT2D f0, f1;
    ckFeet(display, &f0, &f1);
    // The preview is two extension lines from the measured points to their feet, with the
    // dimension line between the feet.
    dc.kDrawOpLine(m_pvtPoint[0], f0, R2_COPYPEN, pen);
    dc.kDrawOpLine(f0, f1, R2_COPYPEN, pen);
    dc.kDrawOpLine(m_pvtPoint[1], f1, R2_COPYPEN, pen);
}

// Has to cover what ckOnDrawOpe draws, so it takes the same display point and the same feet.
// Before the first point and after the last step of the preview it returns 0 with the region reset
// to empty.
BOOL CKOpInParamNm::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckInInfluence()) return CKOpExSelK::ckGetOpeReg2D(region);
    region.kPreReg();
    if (!m_pvtPoint || m_nPoint < 1 || m_nPoint > ckPointCount()) return 0;
    region.kExpand(m_pvtPoint[0]);
    region.kExpand(m_vtInput);
    if (m_nPoint >= 2) {
        const tagDVT2D display = m_nPoint >= 3 ? m_pvtPoint[2] : m_vtInput;
        tagDVT2D f0, f1;
        ckFeet(display, &f0, &f1);
        region.kExpand(m_pvtPoint[1]);
        region.kExpand(f0);
        region.kExpand(f1);
    }
    return 1;
}

void CKOpInParamNm::ckOnDrawCapture(CKDC& dc) {
    if (ckInInfluence()) CKOpExSelK::ckOnDrawCapture(dc);
}

// Replaces and so frees the previous work dimension. Its type has to match the cast in ckCreate,
// which otherwise finds no work dimension and creates nothing.
void CKOpInParamNm::ckNewWork() {
    m_pWork = std::make_unique<CZlParaml>();
    m_pWork->ckInitCZlParamEnt(m_pBase, USHORT(ckKind()));
}

// Fills the work dimension and inserts a duplicate, so m_pWork stays with the command for the next
// cycle. A return of 0 leaves m_iNew and the step as they were, and the command goes on waiting at
// the text step.
int CKOpInParamNm::ckCreate() {
    CZlEntGrp* grp = ckThisEntGrp();
    auto* work = dynamic_cast<CZlParaml*>(m_pWork.get());
    if (!grp || !work || m_strText.isEmpty()) return 0;
    tagDVT2D f0, f1;
    ckFeet(m_pvtPoint[2], &f0, &f1);
    // The split form keeps its own base point, the fourth one given. The normal form uses the
    // first measured point as its base.
    const tagDVT2D split = ckKind() == 1 ? m_pvtPoint[3] : m_pvtPoint[0];
    CZlParaml& w = *work;
    w.m_strAttr.m_str = m_strText;
    w.m_vt[0] = split;
    w.m_vt[3] = m_pvtPoint[0];
    w.m_vt[4] = m_pvtPoint[1];
    w.m_vt[1] = f0;
    w.m_vt[2] = f1;
    // The midpoint of the dimension line: feet at (0, 8) and (10, 8) give (5, 8).
    w.m_vt[5] = {(f0.x + f1.x) / 2, (f0.y + f1.y) / 2};
    w._ckCalTextRefOffset(f0, f1, nullptr);
    auto* copy = dynamic_cast<CZlParaml*>(w.ckDup(grp));
    if (!copy) return 0;
    int index = -1;
    if (!grp->ckCmdIncParamEnt(copy, index)) return 0;
    // The index is kept because the influence step finds the new dimension by it when regions and
    // points are handed over.
    m_iNew = index;
    ckSetModifiedFlag(1);
    ckSetCurPoint(split);
    if (CZlEnt* e = grp->ckGetEntAt(index)) ckUpdateDrawHint3(e);
    m_nInfMode = 0;
    return 1;
}

// Takes one point per call until ckPointCount() is reached. The last point falls through to the
// creation below, so a text typed in advance makes the dimension in the same call.
int CKOpInParamNm::ckOnStep() {
    const int n = ckPointCount();
    if (ckInInfluence()) return CKOpExSelK::ckOnStep();
    if (m_nPoint < n) {
        if (m_nPoint == 1) {
            const double dx = std::fabs(m_vtInput.x - m_pvtPoint[0].x), dy = std::fabs(m_vtInput.y - m_pvtPoint[0].y);
            // The second point needs a distance along the measured direction, not just a different
            // place. From (10, 5) to (10, 30) is refused when measuring horizontally, since dx is
            // 0, but accepted vertically with dy 25. A refused point leaves the step unchanged.
            const bool same = m_nDir == 0 ? dx <= kSamePoint : (m_nDir == 1 ? dy <= kSamePoint : std::hypot(dx, dy) <= kSamePoint);
            if (same) return m_nPoint;
        }
        m_pvtPoint[m_nPoint] = m_vtInput;
        // The next slot starts at the same place, so it holds a defined point before the pointer
        // moves again.
        if (m_nPoint + 1 < m_nPointMax) m_pvtPoint[m_nPoint + 1] = m_vtInput;
        ++m_nPoint;
        if (m_nPoint < n) {
            CKOperate::ckOnStep();
            return m_nPoint;
        }
    }
    // Step n: the dimension is made once the variable text is there.
    if (m_nPoint == n && !m_strText.isEmpty()) {
        // The preview is removed while the step and points it was drawn from still hold; ckCreate
        // and the new step would change what is drawn.
        ckEraseRubber();
        // If the creation fails the step stays at n, so entering the text again makes another
        // attempt.
        if (ckCreate()) m_nPoint = n + 1;
        ckRefreshPropSheet(0, 0);
        ckUpdateRBar(0, 0);
    }
    CKOperate::ckOnStep();
    return m_nPoint;
}

// Has two uses in the influence step: with a fence pending it ends that region and the step goes
// on, without one it confirms the selection and closes the cycle.
void CKOpInParamNm::ckOnInputTermpoint(int how) {
    (void)how;
    if (!ckInInfluence()) return;
    if (!ckHasFencePoints()) {
        ckFinishCycle();
        return;
    }
    // The region: two corners as the closed rectangle, a fence of k points closed with k + 1.
    std::vector<tagDVT2D> region;
    // The fence is copied before ckSelectPolyRegion runs, so the stored outline does not depend on
    // what that call does with the fence points.
    const int k = m_nSelPoint;
    if (k == 2) {
        const tagDVT2D a = fence(0), b = fence(1);
        // Corners (0, 0) and (4, 3) give (0, 0), (4, 0), (4, 3), (0, 3), (0, 0): five points, the
        // last equal to the first.
        region = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    } else {
        for (int i = 0; i < k; ++i) region.push_back(fence(i));
        region.push_back(fence(0));
    }
    ckSelectPolyRegion();
    if (CZlEntGrp* grp = ckThisEntGrp())
        if (auto* dim = dynamic_cast<CZlParamEnt*>(grp->ckGetEntAt(m_iNew)))
            dim->m_regTbl._ckAddTbl(int(region.size()), region.data(), m_nInfMode != 0 ? 1 : 0);
    ckRefreshPropSheet(0, 0);
    ckShowStatus();
}

// Hands the highlighted points to the dimension at m_iNew and makes the command ready for the next
// one. The order counts: m_iNew is read before it is cleared, and the bar is refreshed after the
// step is back at 0.
void CKOpInParamNm::ckFinishCycle() {
    CZlEntGrp* grp = ckThisEntGrp();
    ckClearOpeDraw(nullptr);
    m_nPoint = 0;
    m_nSelPoint = 0;
    if (grp) {
        CKDReg2D region;
        region.kPreReg();
        // The points are measured before they are handed over, as their region is also what gets
        // redrawn afterwards.
        const bool any = grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &region) != 0;
        auto* dim = dynamic_cast<CZlParamEnt*>(grp->ckGetEntAt(m_iNew));
        if (any && dim) {
            grp->ckSetParamEffPnts(dim, &region, 1);
            ckUpdateDrawHint4(&region);
        } else {
            // With no points or no dimension to take them the highlight is dropped, so that it
            // does not carry over into the next cycle.
            grp->ckEmptySelParamPntsAr();
        }
    }
    if (m_pWork) m_pWork->ckInitCZlParamEnt(m_pBase, USHORT(ckKind()));
    m_iNew = -1;
    m_nInfMode = 0;
    // A text left here would make ckOnStep create the next dimension under the same name as soon
    // as its points were in.
    m_strText.clear();
    ckUpdateRBar(0, 0);
    // The field is disabled during the influence step, so it is enabled before it is given the
    // focus.
    ckEnableCtrl(kBarText, 1);
    ckSetFocusCtrl(kBarText, 0);
    ckShowStatus();
}

// In the influence step a pending fence is taken back point by point by the selection. Without a
// fence, stepping back confirms: the dimension stays, takes the highlighted points and a new cycle
// begins.
int CKOpInParamNm::ckBackStep(int n) {
    if (ckInInfluence()) {
        if (ckHasFencePoints()) return CKOpExSelK::ckBackStep(n);
        ckFinishCycle();
        ckRefreshPropSheet(0, 0);
        return m_nPoint;
    }
    return CKOperate::ckBackStep(n);
}

BOOL CKOpInParamNm::ckReset(BOOL restart) {
    // The dimension already exists at this point, so leaving the command still stores the points
    // selected for it.
    if (ckInInfluence()) ckFinishCycle();
    return CKOpExSelK::ckReset(restart);
}

int CKOpInParamNm::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The slot numbers identify the remembered settings: direction 0, influence mode 1, entity
    // switch 2. Commands derived from this one use other numbers, so a change here does not reach
    // them.
    pack->ckExchangeInt(0, m_nDir, 0, 2, 2);
    pack->ckExchangeInt(1, m_nInfMode, 0, 2, 0);
    int sel = m_bEntSel ? 1 : 0;
    pack->ckExchangeInt(2, sel, 0, 1, 0);
    m_bEntSel = sel;
    return 1;
}

// The controls of the bar go straight to CKOperate, past the handling of CKOpExSelK. A control
// added to the bar needs its id in this list to be treated the same way.
BOOL CKOpInParamNm::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    switch (int(id)) {
    case kBarDir:
    case kBarText:
    case kBarOrder:
    case kBarEntSel:
    case kBarMode:
    case kBarEndSel:
    case kBarConfirm:
        return CKOperate::OnCmdMsg(id, code, cmdUI);
    default:
        return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
    }
}

const CKRBarItemDef* CKOpInParamNm::ckGetRBarDef() { return kInParamBar; }

void CKOpInParamNm::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // Direction 0 is the way from the members to the controls. The other way is not handled here,
    // since the On... handlers read and check their fields themselves.
    if (!ex || ex->m_nDirection != 0) return;
    ckDDXComboIndex(ex, kBarDir, m_nDir);
    ckDDXComboIndex(ex, kBarMode, m_nInfMode);
    ckDDXText(ex, kBarText, m_strText);
    int order = m_pWork ? m_pWork->m_nParam : ckNextOrder();
    ckDDXInt(ex, kBarOrder, order);
    ckDDXCheck(ex, kBarEntSel, m_bEntSel);
}

void CKOpInParamNm::ckBuildMsgMap(CKOpMsgMap& map) {
    // Copied into the handlers below, which is sound because the point count depends on the
    // command id and not on the step. The step itself is read at each call.
    const int n = ckPointCount();
    map.On(kBarDir, kInNotifyChange, [this](UINT) { OnBarDir(); })
        .OnUpdate(kBarDir, [this](CCmdUI* ui) { ui->Enable(m_nPoint < 2); })
        .On(kBarText, kInNotifyEnter, [this](UINT) { OnBarText(); })
        .OnUpdate(kBarText, [this, n](CCmdUI* ui) { ui->Enable(m_nPoint <= n); })
        .On(kBarOrder, kInNotifyEnter, [this](UINT) { OnBarOrder(); })
        .OnUpdate(kBarOrder, [this, n](CCmdUI* ui) { ui->Enable(m_nPoint <= n); })
        .On(kBarMode, kInNotifyChange, [this](UINT) { OnBarMode(); })
        .OnUpdate(kBarMode, [this](CCmdUI* ui) { ui->Enable(ckInInfluence()); })
        .On(kBarEntSel, CN_COMMAND, [this](UINT) { OnBarEntSel(); })
        .OnUpdate(kBarEntSel, [this](CCmdUI* ui) { ui->Enable(ckInInfluence()); })
        .On(kBarEndSel, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kBarEndSel, [this](CCmdUI* ui) { ui->Enable(ckInInfluence() && ckHasFencePoints()); })
        .On(kBarConfirm, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kBarConfirm, [this](CCmdUI* ui) { ui->Enable(ckInInfluence() && !ckHasFencePoints()); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInParamNm::OnBarDir() {
    int index = m_nDir;
    if (!ckExComboIndex(this, 1, kBarDir, index) || index == m_nDir || index < 0 || index > 2) return;
    // The preview is erased before m_nDir changes, since its old lines can be found again only
    // with the old direction.
    ckEraseRubber();
    m_nDir = index;
    ckDrawRubber(0);
}

void CKOpInParamNm::OnBarText() {
    QString text;
    ckExText(this, 1, kBarText, text);
    // Cleared before the check, so a refused text leaves none behind and the last point cannot
    // create a dimension under an earlier name.
    m_strText.clear();
    if (!ckCheckParamNameText(text)) return;
    m_strText = text;
    // Before the text step the text is just kept for later. At the text step it is the missing
    // input, and ckOnStep creates the dimension.
    if (m_nPoint == ckPointCount()) {
        ckEraseRubber();
        ckOnStep();
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0);
    }
}

void CKOpInParamNm::OnBarOrder() {
    int v = 0;
    // An unreadable entry becomes 0, which is below the range and so takes the same path as a
    // wrong number.
    if (!ckExInt(this, 1, kBarOrder, v)) v = 0;
    // With three parameters present, 1 to 4 are accepted. Otherwise, after the message, both the
    // work dimension and the field go back to the next free order.
    if (v >= 1 && v <= ckNextOrder()) {
        if (m_pWork) m_pWork->m_nParam = v;
        ckSetFocusCtrl(kBarText, 0);
        return;
    }
    _ZilMessageBox(3006, MB_OK | MB_ICONEXCLAMATION);
    int back = ckNextOrder();
    if (m_pWork) m_pWork->m_nParam = back;
    ckExInt(this, 0, kBarOrder, back);
}

void CKOpInParamNm::OnBarMode() {
    int index = m_nInfMode;
    if (!ckExComboIndex(this, 1, kBarMode, index) || index == m_nInfMode || index < 0 || index > 2) return;
    m_nInfMode = index;
    ckOnSelModeChange();
}

// Flips the member without reading the control, so the two agree as long as one click arrives here
// once.
void CKOpInParamNm::OnBarEntSel() { m_bEntSel = m_bEntSel ? 0 : 1; }

// ---------------------------------------------------------------- the radius parameters

namespace {

const CKOpMakerRegistration kRegInParamR("CKOpInParamR",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpInParamR; });

// A fillet's influence points come with the pick, so this bar has no influence controls. It reuses
// the ids of the length bar, and with them the inherited handlers.
const CKRBarItemDef kInParamFilletBar[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"変数名(式):"), nullptr},
    {CKOpInParamNm::kBarText, 60, 0, 0, {}, nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"実行順番:"), nullptr},
    {CKOpInParamNm::kBarOrder, 30, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// Centre and radius of a circle, arc or hole.
bool circleOf(CZlEnt* e, tagDVT2D* c, double* r) {
    // On an entity of neither type the outputs stay untouched and the result is false, which keeps
    // the caller at its pick step.
    if (auto* g = dynamic_cast<_CZlCirc*>(e)) {
        *c = g->vc;
        *r = g->r;
        return true;
    }
    if (auto* a = dynamic_cast<_CZlArc*>(e)) {
        *c = a->vc();
        *r = a->r;
        return true;
    }
    return false;
}

} // namespace

// The steps and ckCreate of the radius command cast m_pWork to CZlParamr, so the inherited length
// type would not do here.
void CKOpInParamR::ckNewWork() {
    m_pWork = std::make_unique<CZlParamr>();
    m_pWork->ckInitCZlParamEnt(m_pBase, USHORT(ckKind()));
}

UINT CKOpInParamR::ckGetStepMessageID() {
    if (ckIsFillet()) return m_nPoint == 1 ? 10863 : 10724;
    if (m_nPoint == 0) return 10725;
    if (m_nPoint == 1) return 10863;
    return ckHasFencePoints() ? 10858 : 10767;
}

BOOL CKOpInParamR::ckIsPmodeEnabled() { return ckInInfluence() ? CKOpExSelK::ckIsPmodeEnabled() : 0; }

unsigned CKOpInParamR::ckGetPmodeFlags() {
    if (ckInInfluence()) return CKOpExSelK::ckGetPmodeFlags();
    return m_nPoint == 0 ? 2u : 0u;
}

BOOL CKOpInParamR::ckDrawOpe(CKDC& dc, int arg) {
    // Before the influence step there is no preview: the draw counts as done without drawing, and
    // ckGetOpeReg2D reports an empty region to match.
    if (ckInInfluence()) return CKOpExSelK::ckDrawOpe(dc, arg);
    return 1;
}

void CKOpInParamR::ckOnDrawOpe(CKDC& dc) {
    if (ckInInfluence()) CKOpExSelK::ckOnDrawOpe(dc);
}

BOOL CKOpInParamR::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckInInfluence()) return CKOpExSelK::ckGetOpeReg2D(region);
    region.kPreReg();
    return 0;
}

const CKRBarItemDef* CKOpInParamR::ckGetRBarDef() {
    // Past the measuring direction the length bar serves.
    return ckIsFillet() ? kInParamFilletBar : kInParamBar + 3;
}

// Takes back the highlight made by a fillet pick. The region is measured while the points are
// still listed, and redrawn after they are gone.
void CKOpInParamR::ckDropFilletPoints() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->theExPppTblAr().empty()) return;
    CKDReg2D region;
    region.kPreReg();
    grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &region);
    grp->ckEmptySelParamPntsAr();
    // A region that took in no point still has its minimum above its maximum, and then there is
    // nothing to redraw.
    if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
}

// Step 0 picks the entity and step 1 waits for the text. A text already present carries the pick
// straight on to the creation within one call.
int CKOpInParamR::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return -1;
    if (ckInInfluence()) return CKOpExSelK::ckOnStep();
    if (m_nPoint == 0) {
        CZlEnt* ent = nullptr;
        int index = -1;
        tagDVT2D c{0.0, 0.0};
        double r = 0.0;
        if (ckIsFillet()) {
            if (!grp->ckSelObjCircArc(&m_vtInput, &ent, &index, 0, 0, 0) || !ent || ent->ckType() != 4) return m_nPoint;
            auto* arc = dynamic_cast<_CZlArc*>(ent);
            if (!arc) return m_nPoint;
            const tagDVT2D s = arc->vs(), e = arc->ve();
            // A full circle or an arc whose ends meet has no corner.
            if (std::hypot(s.x - e.x, s.y - e.y) <= kSamePoint) return m_nPoint;
            c = arc->vc();
            r = arc->r;
            tagDVT2D poly[5];
            // The arc's direction flag decides which end comes first, so the outline runs round
            // the same way for arcs drawn in either direction.
            poly[0] = arc->dir ? s : e;
            poly[2] = arc->dir ? e : s;
            poly[3] = c;
            // The point opposite the centre. For a quarter arc from (0, 10) to (10, 0) round (10,
            // 10) it is (0, 0), the corner that the fillet rounds off.
            poly[1] = {poly[0].x + poly[2].x - c.x, poly[0].y + poly[2].y - c.y};
            const double dx = poly[1].x - poly[3].x, dy = poly[1].y - poly[3].y, len = std::hypot(dx, dy);
            // For a half circle this point falls on the centre and len is 0, so the widening is
            // skipped instead of dividing by zero.
            if (len > 0) {
                // Moves the corner and the centre 1e-6 apart along their diagonal, so that points
                // lying exactly on either end are enclosed. In the quarter arc the corner goes
                // from (0, 0) to about (-0.0000007, -0.0000007).
                const double ux = dx / len * 1e-6, uy = dy / len * 1e-6;
                poly[1] = {poly[1].x + ux, poly[1].y + uy};
                poly[3] = {poly[3].x - ux, poly[3].y - uy};
            }
            poly[4] = poly[0];
            CKDReg2D fillet;
            fillet.kPreReg();
            ent->ckGetReg2D(&fillet);
            fillet.kExpand(c);
            // A separate copy goes to the search and is used for the redraw, while fillet keeps
            // the extent of arc and centre that is stored in the work dimension.
            CKDReg2D work = fillet;
            // The work dimension measures the arc while its fillet points are looked for.
            if (auto* w = dynamic_cast<CZlParamr*>(m_pWork.get())) {
                const double ddx = m_vtInput.x - c.x, ddy = m_vtInput.y - c.y, dl = std::hypot(ddx, ddy);
                w->m_vt[0] = c;
                // The mark lies on the arc's circle towards the pointer: centre (10, 10), radius
                // 10 and pointer (7, 6) give (4, 2). A pointer on the centre has no direction, so
                // the arc's start is used.
                w->m_vt[1] = dl > 0 ? tagDVT2D{c.x + ddx / dl * r, c.y + ddy / dl * r} : s;
                w->m_vt[2] = w->m_vt[1];
            }
            if (!grp->ckSelParamFilletPnts(ckIsRemoveMode(), ckKind(), 5, poly, 1, 0, -1, m_pWork.get(), &work,
                                           ckIsParamPntSel()))
                return m_nPoint;
            ckUpdateDrawHint4(&work);
            // The table is emptied first, so the work dimension holds the region of this fillet
            // and none from an earlier pick.
            m_pWork->m_regTbl.ckEmpty();
            m_pWork->_ckSetTVaneRegTbl(fillet);
        } else {
            if (!grp->ckSelObjCircArcHole(&m_vtInput, &ent, &index, 0, 0, 0) || !ent || !circleOf(ent, &c, &r))
                return m_nPoint;
        }
        const double dx = m_vtInput.x - c.x, dy = m_vtInput.y - c.y, len = std::hypot(dx, dy);
        m_vtCentre = c;
        // The pointer is projected onto the circle: centre (0, 0), radius 5 and pointer (6, 8)
        // give (3, 4). With the pointer on the centre the point at angle zero is taken.
        m_vtDisplay = len > 0 ? tagDVT2D{c.x + dx / len * r, c.y + dy / len * r} : tagDVT2D{c.x + r, c.y};
        ckSetCurPoint(m_vtDisplay);
        m_nPoint = 1;
    }
    if (m_nPoint == 1 && !m_strText.isEmpty()) {
        // A fillet has its points from the pick, so its cycle ends here and the step returns to 0.
        // A circle, arc or hole goes to step 2, the influence step. A failed creation stays at
        // step 1.
        if (ckCreate()) {
            if (ckIsFillet())
                ckFinishCycle();
            else
                m_nPoint = 2;
        }
    }
    ckRefreshPropSheet(0, 0);
    ckUpdateRBar(0, 0);
    CKOperate::ckOnStep();
    return m_nPoint;
}

int CKOpInParamR::ckCreate() {
    CZlEntGrp* grp = ckThisEntGrp();
    auto* work = dynamic_cast<CZlParamr*>(m_pWork.get());
    if (!grp || !work || m_strText.isEmpty()) return 0;
    work->m_strAttr.m_str = m_strText;
    work->m_vt[0] = m_vtCentre;
    work->m_vt[1] = m_vtDisplay;
    // Both slots hold the mark on the circle, as there is one measured point and not a pair of
    // feet.
    work->m_vt[2] = m_vtDisplay;
    work->_ckCalTextRefOffset(m_vtCentre, m_vtDisplay, nullptr);
    auto* copy = dynamic_cast<CZlParamr*>(work->ckDup(grp));
    if (!copy) return 0;
    int index = -1;
    if (!grp->ckCmdIncParamEnt(copy, index)) return 0;
    m_iNew = index;
    ckSetModifiedFlag(1);
    ckSetCurPoint(m_vtCentre);
    if (CZlEnt* e = grp->ckGetEntAt(index)) ckUpdateDrawHint3(e);
    m_nInfMode = 0;
    return 1;
}

// Differs from the length command in what it stores: the bounding box of the fence instead of its
// outline. A fence through (0, 0), (4, 1) and (2, 5) becomes the box from (0, 0) to (4, 5).
void CKOpInParamR::ckOnInputTermpoint(int how) {
    (void)how;
    if (!ckInInfluence()) return;
    if (!ckHasFencePoints()) {
        ckFinishCycle();
        return;
    }
    CKDReg2D region;
    region.kPreReg();
    for (int i = 0; i < m_nSelPoint; ++i) region.kExpand(fence(i));
    ckSelectPolyRegion();
    if (CZlEntGrp* grp = ckThisEntGrp())
        if (auto* dim = dynamic_cast<CZlParamEnt*>(grp->ckGetEntAt(m_iNew))) {
            // Emptying the table makes a new region replace the previous one, where the length
            // command adds to its table.
            dim->m_regTbl.ckEmpty();
            dim->_ckSetTVaneRegTbl(region);
        }
    ckRefreshPropSheet(0, 0);
    ckShowStatus();
}

int CKOpInParamR::ckBackStep(int n) {
    // The highlight belongs to the pick being undone. It goes first, while the step still tells
    // that a fillet is picked.
    if (ckIsFillet() && m_nPoint == 1) ckDropFilletPoints();
    return CKOpInParamNm::ckBackStep(n);
}

BOOL CKOpInParamR::ckReset(BOOL restart) {
    // Same as in ckBackStep: a fillet picked but not yet named leaves no highlighted points
    // behind.
    if (ckIsFillet() && m_nPoint == 1) ckDropFilletPoints();
    return CKOpInParamNm::ckReset(restart);
}
