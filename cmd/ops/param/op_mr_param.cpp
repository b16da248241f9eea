// The measured-length change commands: measuring, the change value, influence regions and the
// execution of the change.

#include "cmd/ops/param/op_mr_param.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/ppp_tbl.h"
#include "db/draw/kui.h"
#include "db/special/param_exe.h"
#include "db/special/param_order.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/text/dim.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/kit_wnd.h"

#include <cmath>

namespace {

// Changes existing geometry so that a measured length or radius takes a typed value. Points, a
// picked entity or a picked dimension fill the work dimension m_pWork, ckMeasured reads the
// present value from it, and the value field sets m_dChange. The influence step then highlights
// the points to move, and ckExecuteChange passes them with both values to mrExecute. A fillet
// skips the influence step, as its points come with the pick. The length and the radius command
// have different bases, so what they share sits in free functions that take the operation.
// m_backup keeps the executed points for highlighting after an undo.
constexpr int kMrNotifyChange = 1;
constexpr int kMrNotifyEnter = 5;
constexpr USHORT kMrParent = 77;
// The upper limit for both commands; a length may also go down to its negative.
constexpr double kMrValueMax = 1e15;
constexpr UINT kMrNaviTouched = 256;

const CKOpMakerRegistration kRegMrParamL("CKOpMrParamL",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpMrParamL; });

// Other commands enter this bar further on: at entry 3 without the measuring direction, at entry 6
// without the change direction as well. The two leading groups therefore keep their three entries,
// label, field and spacer. The lines of the change direction stand for m_nChxDir 0 and 1.
const CKRBarItemDef kMrParamLBar[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"測定方向:"), nullptr},
    {CKOpInParamNm::kBarDir, 44, 0, 0, rbText(u"水平\n垂直\n任意"), nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"変更方向:"), nullptr},
    {CKOpMrParamL::kBarChxDir, 44, 0, 0, rbText(u"正方向\n逆方向"), nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"変更値:"), nullptr},
    {CKOpMrParamL::kBarValue, 40, 0, 0, {}, nullptr},
    {112, 0, 0, 0, {}, nullptr},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {CKOpInParamNm::kBarEntSel, 44, 0, 0, rbText(u"要素選択"), nullptr},
    {CKOpInParamNm::kBarMode, 100, 0, 0, rbText(u"影響点選択\n影響点選択(ブロック除外)\n影響点解除"), nullptr},
    {CKOpInParamNm::kBarEndSel, 36, 0, 0, rbText(u"選択終了"), nullptr},
    {CKOpInParamNm::kBarConfirm, 36, 0, 0, rbText(u"実行"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// The termpoint of both measured changes: enabled in the influence step with fence points or
// highlighted points.
BOOL mrEnableTermpoint(CKOpInParamNm& op) {
    CZlEntGrp* grp = op.ckThisEntGrp();
    // Without a group there can be no highlighted points, but a pending fence is enough by itself.
    return op.ckInInfluence() && (op.ckHasFencePoints() || (grp && !grp->theExPppTblAr().empty())) ? 1 : 0;
}

// The influence step's message: execute with highlighted points, end a pending fence, else
// give a region.
UINT mrInfluenceMessage(CKOpInParamNm& op) {
    CZlEntGrp* grp = op.ckThisEntGrp();
    if (grp && !grp->theExPppTblAr().empty()) return 10768;
    return op.ckHasFencePoints() ? 10858 : 10705;
}

// The influence step's end menu: end the region while a fence is pending, else execute with
// highlighted points.
UINT mrEndMenu(CKOpInParamNm& op) {
    if (!op.ckInInfluence()) return 0;
    // The fence is tested ahead of the highlighted points, as in mrTermpointExecutes, so the menu
    // offers to end the region as long as one is open.
    if (op.ckHasFencePoints()) return 407;
    CZlEntGrp* grp = op.ckThisEntGrp();
    return grp && !grp->theExPppTblAr().empty() ? 406 : 0;
}

// The work dimension's text: the measured value in the drawing's length unit at the length
// decimals (after prefix).
void mrSetWorkText(CKOpInParamNm& op, const QString& prefix, double measured) {
    CZlParamEnt* w = op.m_pWork.get();
    if (!w) return;
    const CZlBase* base = op.m_pBase;
    double unit = base && base->ckGetCZlEnv() ? base->ckGetCZlEnv()->kGetUnitLenSize() : 1.0;
    // Written as a negated comparison so that a zero, a negative and a NaN unit all fall back to
    // 1, which keeps the division below defined.
    if (!(unit > 0.0)) unit = 1.0;
    // A measured 1234.5 with a unit of 10 shows as 123.45, then rounded to the length decimals.
    // This affects the label alone; the change uses ckMeasured.
    const double shown = kiRound(measured / unit, CKUi::sm_nDecL);
    // The format is made from the rounded value and handed to asprintf with one double, so it has
    // to contain exactly one conversion for a double.
    const QString format = kGetValuePrecision(shown, 0x1000);
    w->m_strAttr.m_str = prefix + QString::asprintf(format.toLatin1().constData(), shown);
}

// The work dimension drawn in the selection colours.
void mrDrawWork(CKOpInParamNm& op, CKDC& dc) {
    CZlParamEnt* w = op.m_pWork.get();
    if (w && w->ckDrawSelAttr(&dc, op.m_pBase, 1, 0)) w->ckDraw(&dc);
}

// The work dimension's region, widened to its label's position.
bool mrWorkRegion(CKOpInParamNm& op, CKDReg2D& region) {
    // Adds to region without resetting it, so the caller prepares it with kPreReg. On false the
    // region is unchanged.
    CZlParamEnt* w = op.m_pWork.get();
    CKDReg2D r;
    r.kPreReg();
    if (!w || !w->ckGetReg2D(&r)) return false;
    region.kExpand(r);
    // The label can lie outside the lines of the dimension, and without its position a moved label
    // would not be redrawn.
    if (tagDVT2D* t = w->ckVGetTextPosVt()) region.kExpand(*t);
    return true;
}

// After a selection click: the button that ends what the user is doing takes the focus.
void mrFocusButton(CKOpInParamNm& op) {
    CZlEntGrp* grp = op.ckThisEntGrp();
    if (grp && !grp->theExPppTblAr().empty()) {
        // The update handlers may not have enabled the button yet, so it is enabled here before it
        // takes the focus. Highlighted points win over a pending fence.
        op.ckEnableCtrl(CKOpInParamNm::kBarConfirm, 1);
        op.ckSetFocusCtrl(CKOpInParamNm::kBarConfirm, 0);
    } else if (op.ckHasFencePoints()) {
        op.ckEnableCtrl(CKOpInParamNm::kBarEndSel, 1);
        op.ckSetFocusCtrl(CKOpInParamNm::kBarEndSel, 0);
    }
}

// Button 8's menu value: enabled with highlighted points in the influence step.
bool mrUpdateExecute(CKOpInParamNm& op, int index, CCmdUI* ui) {
    // False means that the index is not this one and the caller goes on with its own entries. True
    // means handled, even when the entry ends up disabled.
    if (index != 102 || !ui) return false;
    CZlEntGrp* grp = op.ckThisEntGrp();
    ui->Enable(op.ckInInfluence() && grp && !grp->theExPppTblAr().empty());
    return true;
}

// The hover of a pick step: the entity found is highlighted.
void mrTouch(CKOpInParamNm& op, int index) {
    op.m_navi.m_iSnapEnt[0] = index;
    op.m_navi.m_vtNavi = op.m_vtMouse;
    op.m_navi.m_uNaviEnt = kMrNaviTouched;
}

// The hover of the dimension pick: the dimension the picker finds under the pointer.
using DimPicker = int (CZlEntGrp::*)(const tagDVT2D*, CZlEnt**, int*, int, int, int);
// The picker is a member pointer, so one hover serves both the length and the radius dimensions
// and finds just what the click would pick.
void mrTouchDim(CKOpInParamNm& op, DimPicker pick) {
    // Reset before the search, so that moving off a dimension removes its highlight.
    op.m_navi.m_uNaviEnt = 0;
    CZlEntGrp* grp = op.ckThisEntGrp();
    CZlEnt* ent = nullptr;
    int index = -1;
    if (grp && (grp->*pick)(&op.m_vtMouse, &ent, &index, 0, 0, 0) && ent) mrTouch(op, index);
}

// The termpoint of the influence step: fence points (or a picked entity) select their points;
// true when the change is to be executed instead.
bool mrTermpointExecutes(CKOpInParamNm& op, int how) {
    // True is the signal to execute. False covers two cases: the influence step has not been
    // reached, or a region was ended here and its points have just been highlighted.
    if (!op.ckInInfluence()) return false;
    if (op.ckHasFencePoints()) {
        // No outline is asked for, since these commands create no dimension that would store a
        // region.
        op.ckCompleteSelection(how, nullptr);
        op.ckRefreshPropSheet(0, 0);
        op.ckShowStatus();
        return false;
    }
    return true;
}

// After an undo in the influence step the executed points are highlighted again.
void mrRestoreBackup(CKOpInParamNm& op, const CZlExPppTblAr& backup) {
    // The backup is used only while the command is still in the influence step and has executed
    // something. Elsewhere the highlight would have no step that could use it.
    if (CZlEntGrp* grp = op.ckThisEntGrp(); grp && !backup.empty() && op.ckInInfluence()) {
        grp->ckRestorePppTblAr(backup);
        CKDReg2D region;
        region.kPreReg();
        if (grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &region)) op.ckUpdateDrawHint4(&region);
    }
}

// Moves the highlighted points of grp from cur to change as one parent undo step (dir 1 or -1);
// regetFirst refreshes the group's extent before the step.
void mrExecute(CKOpInParamNm& op, CZlEntGrp* grp, CZlParamEnt* w, double cur, double change, int dir,
               bool regetFirst) {
    // Runs the change in a fixed order: find the extent, open the undo step, move the points, then
    // drop the highlight and redraw. The operation's step is left alone, so the length command
    // stays in the influence step and can execute again.
    op.ckClearOpeDraw(nullptr);
    op.m_nSelPoint = 0;
    CKDReg2D region;
    region.kPreReg();
    // Without highlighted points nothing is executed and no undo step is opened.
    if (!grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &region)) return;
    _CKParamExe rec;
    rec.m_iEnt = 0;
    rec.m_iID = 0;
    rec.m_nParam = 0;
    rec.m_dCurVal = cur;
    // The new value is the target and not the difference: a length of 50 to become 60 is passed as
    // 50 and 60.
    rec.m_dNewVal = change;
    rec.m_wKind = w->m_wKind;
    if (regetFirst) grp->ckReGetReg2D(nullptr, 0);
    // Opened ahead of the change, so that one undo takes back the movement as a whole. If it
    // cannot be opened the geometry and the highlight stay as they are.
    if (!grp->ckCmdParent(kMrParent)) return;
    grp->ckCmdExecuteMrParam(w, rec, grp->theExPppTblAr(), dir, 1);
    op.ckSetModifiedFlag(1);
    // This region was taken before the move and marks the old place of the points.
    op.ckUpdateDrawHint4(&region);
    // The list is emptied after the execution because the call above works on that same list.
    grp->ckEmptySelParamPntsAr();
    // The points have moved, so the group's extent is worked out again before the views are
    // redrawn.
    grp->ckReGetReg2D(nullptr, 0);
    if (CZilDoc* doc = op.ckGetDoc()) doc->UpdateAllViews(nullptr, 0);
    op.ckShowStatus();
}

// The influence-step controls of both bars, after the command's own.
void mrMapInfluenceBar(CKOpInParamNm& op, CKOpMsgMap& map) {
    // The handlers run after this function has returned, so the operation has to live as long as
    // the map does.
    CKOpInParamNm* p = &op;
    map.On(CKOpInParamNm::kBarMode, kMrNotifyChange, [p](UINT) { p->OnBarMode(); })
        .OnUpdate(CKOpInParamNm::kBarMode, [p](CCmdUI* ui) { ui->Enable(p->ckInInfluence()); })
        .On(CKOpInParamNm::kBarEntSel, CN_COMMAND, [p](UINT) { p->OnBarEntSel(); })
        .OnUpdate(CKOpInParamNm::kBarEntSel, [p](CCmdUI* ui) { ui->Enable(p->ckInInfluence()); })
        .On(CKOpInParamNm::kBarEndSel, CN_COMMAND, [p](UINT) { p->OnBarExec(); })
        .OnUpdate(CKOpInParamNm::kBarEndSel,
                  [p](CCmdUI* ui) { ui->Enable(p->ckInInfluence() && p->ckHasFencePoints()); })
        .On(CKOpInParamNm::kBarConfirm, CN_COMMAND, [p](UINT) { p->OnBarExec(); })
        .OnUpdate(CKOpInParamNm::kBarConfirm, [p](CCmdUI* ui) {
            // Looked up at each update, because the highlighted points change with the selection.
            CZlEntGrp* grp = p->ckThisEntGrp();
            ui->Enable(p->ckInInfluence() && grp && !grp->theExPppTblAr().empty());
        });
}

} // namespace

BOOL CKOpMrParamL::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    (void)pointMax;
    if (!CKOpInParamNm::ckInitialize(doc, srcDoc, base, cmdId, 11, autoFlags)) return 0;
    // Real orders start at 1, so 0 marks a dimension outside the execution order. The work
    // dimension serves for measuring and is not inserted into the group.
    if (m_pWork) m_pWork->m_nParam = 0;
    m_dChange = 0.0;
    m_iDim = -1;
    return 1;
}

// The influence step is asked first and the value step second. What remains are the point steps,
// where an existing dimension needs just the pick and, for the split form, the base point.
UINT CKOpMrParamL::ckGetStepMessageID() {
    const int n = ckPointCount();
    if (ckInInfluence()) return mrInfluenceMessage(*this);
    if (m_nPoint == n) return 10861;
    if (ckOnExisting()) return m_nPoint == 0 ? 10738 : 10716;
    switch (m_nPoint) {
    case 0:
        return 10706;
    case 1:
        return 10707;
    case 2:
        return 10704;
    default:
        return 10716;
    }
}

UINT CKOpMrParamL::ckGetEndMenuID() { return mrEndMenu(*this); }

void CKOpMrParamL::ckOnSelClick() { mrFocusButton(*this); }

void CKOpMrParamL::ckClearNaviState() {
    // Dimensions are highlighted under the pointer just while one is to be picked; the other steps
    // keep the inherited hover.
    if (!ckOnExisting() || m_nPoint != 0) {
        CKOpInParamNm::ckClearNaviState();
        return;
    }
    mrTouchDim(*this, &CZlEntGrp::ckSelDimParamlAble);
}

void CKOpMrParamL::ckOnEffDirChanged() {
    // A copy goes to the field, so the combo shows the direction in force while m_nDir keeps the
    // user's choice.
    int shown = m_nEffDir;
    ckExComboIndex(this, 0, kBarDir, shown);
}

// On for the steps that ask for a geometric point. Off for the display position at step 2 and for
// the pick of a dimension.
BOOL CKOpMrParamL::ckIsPmodeEnabled() {
    if (ckInInfluence()) return CKOpExSelK::ckIsPmodeEnabled();
    if (ckOnExisting()) return ckKind() == 3 && m_nPoint == 1 ? 1 : 0;
    return (m_nPoint < ckPointCount() && m_nPoint != 2) ? 1 : 0;
}

unsigned CKOpMrParamL::ckGetPmodeFlags() {
    if (!ckInInfluence() && ckOnExisting() && m_nPoint == 0) return 2u;
    return CKOpInParamNm::ckGetPmodeFlags();
}

void CKOpMrParamL::ckOnDrawOpe(CKDC& dc) {
    const int n = ckPointCount();
    // Once the points are in, the work dimension with its label takes the place of the plain
    // preview lines, and the selection is drawn over it.
    if (!ckOnExisting() && m_nPoint >= n) {
        mrDrawWork(*this, dc);
        if (ckInInfluence()) CKOpExSelK::ckOnDrawOpe(dc);
        return;
    }
    // The picked dimension shows itself; only the measuring has a preview.
    if (ckOnExisting() && !ckInInfluence()) return;
    CKOpInParamNm::ckOnDrawOpe(dc);
}

// Follows the cases of ckOnDrawOpe, so that what is drawn is also what gets erased. For a picked
// dimension it gives that dimension's own extent.
BOOL CKOpMrParamL::ckGetOpeReg2D(CKDReg2D& region) {
    const int n = ckPointCount();
    if (!ckOnExisting() && m_nPoint >= n) {
        region.kPreReg();
        bool any = mrWorkRegion(*this, region);
        // The selection's extent is collected in a region of its own and then merged, so resetting
        // it in the called code cannot lose the work dimension's part.
        CKDReg2D sel;
        sel.kPreReg();
        if (ckInInfluence() && CKOpExSelK::ckGetOpeReg2D(sel)) {
            region.kExpand(sel);
            any = true;
        }
        return any ? 1 : 0;
    }
    if (ckOnExisting() && !ckInInfluence()) {
        // The picked dimension's region.
        region.kPreReg();
        CZlEntGrp* grp = ckThisEntGrp();
        CZlEnt* dim = grp && m_iDim >= 0 ? grp->ckGetEntAt(m_iDim) : nullptr;
        return dim && dim->ckGetReg2D(&region) ? 1 : 0;
    }
    return CKOpInParamNm::ckGetOpeReg2D(region);
}

// At the value step the label is built again on each move, and the preview is redrawn only when
// the text came out different. This picks up a change of unit or decimals without redrawing for
// every move.
void CKOpMrParamL::ckOnMovePoint(UINT flags) {
    CKOpInParamNm::ckOnMovePoint(flags);
    if (m_nPoint == ckPointCount() && ckKind() != 3 && m_pWork) {
        const QString before = m_pWork->m_strAttr.m_str;
        mrSetWorkText(*this, QString(), ckMeasured());
        if (m_pWork->m_strAttr.m_str != before) ckDrawRubber(0);
    }
}

// Copies the ends of the picked dimension into the work dimension, which from then on is measured
// like one made from points. On false the command stays at the pick step and m_iDim is unchanged.
bool CKOpMrParamL::ckPickDimension() {
    CZlEntGrp* grp = ckThisEntGrp();
    auto* w = dynamic_cast<CZlParaml*>(m_pWork.get());
    if (!grp || !w) return false;
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->ckSelDimParamlAble(&m_vtInput, &ent, &index, 0, 0, 0) || !ent) return false;
    auto* dim = dynamic_cast<CZlDim*>(ent);
    if (!dim) return false;
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0};
    dim->ckGetDimVtIts(&a, &b);
    // A dimension of no length has nothing to change.
    if (std::hypot(b.x - a.x, b.y - a.y) <= 1e-9) return false;
    // The first end serves as the base point until the split form replaces it in its next step.
    w->m_vt[0] = a;
    // A picked dimension gives two points, so each end is used both as the measured point and as
    // its foot on the dimension line.
    w->m_vt[1] = w->m_vt[3] = a;
    w->m_vt[2] = w->m_vt[4] = b;
    w->m_vt[5] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    m_iDim = index;
    CKDReg2D region;
    region.kPreReg();
    if (ent->ckGetReg2D(&region)) ckUpdateDrawHint4(&region);
    return true;
}

BOOL CKOpMrParamL::ckIsRubberDone(int arg) {
    (void)arg;
    // Wider than in the inherited command, because the work dimension stays on display during the
    // influence step too.
    return m_nPoint >= ckPointCount() ? 1 : 0;
}

// Worked out from the work dimension at each call, so its points have to be set first. Without a
// work dimension the result is 0.
double CKOpMrParamL::ckMeasured() const {
    return m_pWork ? _CKParamExe::s_ckRoundValue(m_pWork->ckVGet_MrDist()) : 0.0;
}

// Has three parts: the pick and base point of an existing dimension, the measured points through
// the inherited step, and the passage from the value to the influence step. In each, a refused
// input returns with the step unchanged.
int CKOpMrParamL::ckOnStep() {
    const int n = ckPointCount();
    if (ckInInfluence()) return CKOpExSelK::ckOnStep();
    if (m_nPoint < n && ckOnExisting()) {
        if (m_nPoint == 0) {
            if (!ckPickDimension()) return m_nPoint;
            m_pvtPoint[0] = m_vtInput;
            // The field starts at the present value, which the user then overwrites; OnBarValue
            // refuses it if it is entered unchanged.
            m_dChange = ckMeasured();
            m_nPoint = 1;
        } else {
            // The split base point of 1326.
            m_pvtPoint[1] = m_vtInput;
            if (auto* w = dynamic_cast<CZlParaml*>(m_pWork.get())) w->m_vt[0] = m_vtInput;
            m_nPoint = 2;
        }
        ckUpdateRBar(0, 0);
        // With one point the pick already leads to the value. The split form still needs its base
        // point, and the change direction gets the focus meanwhile.
        if (m_nPoint == n) {
            ckEnableCtrl(kBarValue, 1);
            ckSetFocusCtrl(kBarValue, 0);
        } else {
            ckSetFocusCtrl(kBarChxDir, 0);
        }
        CKOperate::ckOnStep();
        return m_nPoint;
    }
    if (m_nPoint < n) {
        // The inherited step would create a dimension at step n if m_strText held a text. This
        // command has no field for one, so the text stays empty and the step just stops there.
        CKOpInParamNm::ckOnStep();
        if (m_nPoint == n) {
            // All points in: the work dimension measures them; the change starts at its value.
            tagDVT2D f0, f1;
            // Uses the direction in force, which can differ from the chosen one while Control is
            // held.
            _kDimLnCalVtNt01(m_nEffDir, m_pvtPoint[0], m_pvtPoint[1], m_pvtPoint[2], &f0, &f1, tagDVT2D{1.0, 0.0});
            auto* w = dynamic_cast<CZlParaml*>(m_pWork.get());
            if (w) {
                // The base point is the fourth point for the split form and otherwise the first
                // measured one, the same layout that ckCreate gives a new dimension.
                w->m_vt[0] = ckKind() == 1 ? m_pvtPoint[3] : m_pvtPoint[0];
                w->m_vt[3] = m_pvtPoint[0];
                w->m_vt[4] = m_pvtPoint[1];
                w->m_vt[1] = f0;
                w->m_vt[2] = f1;
                w->m_vt[5] = {(f0.x + f1.x) / 2, (f0.y + f1.y) / 2};
                w->_ckCalTextRefOffset(f0, f1, nullptr);
            }
            // Comes after the slots are filled, because ckMeasured reads the distance from them.
            m_dChange = ckMeasured();
            mrSetWorkText(*this, QString(), m_dChange);
            ckUpdateRBar(0, 0);
            ckEnableCtrl(kBarValue, 1);
            ckSetFocusCtrl(kBarValue, 0);
        }
        return m_nPoint;
    }
    // The value step: the influence step begins.
    m_nPoint = n + 1;
    // Each influence step starts by adding points, whatever mode the previous one ended with.
    m_nInfMode = 0;
    ckUpdateRBar(0, 0);
    CKOperate::ckOnStep();
    return m_nPoint;
}

void CKOpMrParamL::OnBarValue() {
    double v = 0.0;
    if (!ckExLength(this, 1, kBarValue, v)) return;
    // A value within 1e-6 of the measured one would move nothing: 100.0000005 is refused for a
    // length of 100. The message is shown and the field keeps the focus.
    if (std::fabs(zlparam::fixCalcError(v - ckMeasured())) < 1e-6) {
        _ZilMessageBox(3056, MB_OK | MB_ICONEXCLAMATION);
        ckSetFocusCtrl(kBarValue, 0);
        return;
    }
    m_dChange = v;
    // At the value step the entry leads on to the influence step. Later it just replaces the value
    // for the next execution.
    if (m_nPoint == ckPointCount()) {
        ckOnStep();
        ckShowStatus();
    }
}

void CKOpMrParamL::OnBarChxDir() {
    int index = m_nChxDir;
    // A failed read or an index outside 0 and 1 keeps the previous direction.
    if (ckExComboIndex(this, 1, kBarChxDir, index) && index >= 0 && index <= 1) m_nChxDir = index;
}

BOOL CKOpMrParamL::ckIsEnableTermpoint() { return mrEnableTermpoint(*this); }

void CKOpMrParamL::ckOnInputTermpoint(int how) {
    if (mrTermpointExecutes(*this, how)) ckExecuteChange();
}

void CKOpMrParamL::ckExecuteChange() {
    CZlEntGrp* grp = ckThisEntGrp();
    auto* w = m_pWork.get();
    if (!grp || !w) return;
    // The points are saved first, since mrExecute empties the list once they have moved.
    grp->ckBackupPppTblAr(m_backup);
    // The second line of the change direction, index 1, becomes -1 and reverses the movement. The
    // group's extent is refreshed beforehand.
    mrExecute(*this, grp, w, ckMeasured(), m_dChange, m_nChxDir ? -1 : 1, true);
}

void CKOpMrParamL::ckOnEditUndo() {
    // Calls CKOperate directly. The inherited undo would set the work dimension's order to the
    // next free one, but here it has to stay 0.
    CKOperate::ckOnEditUndo();
    // The executed points are highlighted again.
    mrRestoreBackup(*this, m_backup);
}

// Drops the input as a whole: highlight, backup, fence, step and picked dimension. The step is
// back at 0 before the bar and views are refreshed, so they show the start of the command.
void CKOpMrParamL::ckResetInput() {
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckEmptySelParamPntsAr();
    // Without this a later undo could highlight points that belong to an input already given up.
    m_backup.clear();
    m_nInfMode = 0;
    m_nSelPoint = 0;
    m_nPoint = 0;
    if (ckOnExisting() && m_pDoc) m_pDoc->ckExClearSel(0, 2, 0);
    m_iDim = -1;
    ckRefreshPropSheet(0, 0);
    ckUpdateRBar(0, 0);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0);
}

// Fence points go one at a time. Otherwise, once the value step is reached or a dimension is
// picked, the whole input is dropped; while measured points are still being given, one point is
// taken back.
int CKOpMrParamL::ckBackStep(int n) {
    if (ckInInfluence() || m_nPoint == ckPointCount() || (ckOnExisting() && m_nPoint > 0)) {
        if (ckInInfluence() && m_nSelPoint > 0) return CKOpExSelK::ckBackStep(n);
        ckResetInput();
        return 0;
    }
    return CKOperate::ckBackStep(n);
}

BOOL CKOpMrParamL::ckReset(BOOL restart) {
    ckClearOpeDraw(nullptr);
    if (m_nPoint >= ckPointCount() && ckGetView()) ckResetInput();
    // Goes past the inherited reset, which would finish a creation cycle and hand points to a new
    // dimension; here none was made.
    return CKOpExSelK::ckReset(restart);
}

int CKOpMrParamL::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nDir, 0, 2, 2);
    // The mode and the switch sit in slots 2 and 3 here. Slot 1 is not exchanged, so the change
    // direction is not remembered through this pack.
    pack->ckExchangeInt(2, m_nInfMode, 0, 2, 0);
    int sel = m_bEntSel ? 1 : 0;
    pack->ckExchangeInt(3, sel, 0, 1, 0);
    m_bEntSel = sel;
    // Dragging from a press follows the entity switch, so the two are set together when the
    // settings are loaded.
    m_bPressDrag = m_bEntSel;
    // Once the first point is given the direction in force is left alone, as it already belongs to
    // the measuring under way.
    if (m_nPoint < 1) m_nEffDir = m_nDir;
    return 1;
}

void CKOpMrParamL::ckSetCmdValue(int index, double value, int mode) {
    // Entries 113 and 114 choose a direction by their number, so 114 gives 1, the reverse one.
    // Index 1 with a mode carries the direction as its value. Values other than 0 and 1 change
    // nothing.
    if (index == 113 || index == 114 || (index == 1 && mode)) {
        const int dir = index == 1 ? int(value) : index - 113;
        if (dir == 0 || dir == 1) m_nChxDir = dir;
        ckUpdateRBar(0, 0);
        return;
    }
    CKOpInParamNm::ckSetCmdValue(index, value, mode);
}

void CKOpMrParamL::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    // The execute entry is offered first, so the inherited code does not decide on index 102.
    if (!cmdUI || mrUpdateExecute(*this, index, cmdUI)) return;
    if (index == 1 || index == 113 || index == 114) {
        cmdUI->Enable(1);
        if (index != 1) cmdUI->SetRadio(m_nChxDir == index - 113);
        return;
    }
    CKOpInParamNm::ckUpdateCmdUI(index, cmdUI);
}

BOOL CKOpMrParamL::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // This id is unknown to the inherited list, which would pass it on to CKOpExSelK, so it is
    // sent to CKOperate here.
    if (int(id) == kBarChxDir) return CKOperate::OnCmdMsg(id, code, cmdUI);
    return CKOpInParamNm::OnCmdMsg(id, code, cmdUI);
}

const CKRBarItemDef* CKOpMrParamL::ckGetRBarDef() {
    // On an existing dimension the bar has no measuring direction.
    return ckOnExisting() ? kMrParamLBar + 3 : kMrParamLBar;
}

void CKOpMrParamL::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    if (!ex || ex->m_nDirection != 0) return;
    // Negative lengths can be typed, unlike in the radius command.
    ckSetCtrlRange(kBarValue, -kMrValueMax, kMrValueMax);
    // The direction Control forces shows while it is forced.
    int shown = m_nPoint >= 1 ? m_nEffDir : m_nDir;
    ckDDXComboIndex(ex, kBarDir, shown);
    ckDDXComboIndex(ex, kBarMode, m_nInfMode);
    ckDDXComboIndex(ex, kBarChxDir, m_nChxDir);
    ckDDXLength(ex, kBarValue, m_dChange);
    ckDDXCheck(ex, kBarEntSel, m_bEntSel);
}

void CKOpMrParamL::ckBuildMsgMap(CKOpMsgMap& map) {
    // The handler keeps a copy, since the point count does not change with the step. The value
    // field is usable from the value step on, the influence step included.
    const int n = ckPointCount();
    map.On(kBarDir, kMrNotifyChange, [this](UINT) { OnBarDir(); })
        .OnUpdate(kBarDir, [this](CCmdUI* ui) { ui->Enable(m_nPoint < 2); })
        .On(kBarChxDir, kMrNotifyChange, [this](UINT) { OnBarChxDir(); })
        .On(kBarValue, kMrNotifyEnter, [this](UINT) { OnBarValue(); })
        .OnUpdate(kBarValue, [this, n](CCmdUI* ui) { ui->Enable(m_nPoint >= n); });
    mrMapInfluenceBar(*this, map);
    CKOperate::ckBuildMsgMap(map);
}

// ---------------------------------------------------------------- the measured-radius change

namespace {

const CKOpMakerRegistration kRegMrParamR("CKOpMrParamR",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpMrParamR; });

// A fillet is changed as soon as the value is entered, so the bar needs neither influence controls
// nor an execute button.
const CKRBarItemDef kMrParamFilletBar[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"変更値:"), nullptr},
    {CKOpMrParamR::kBarValue, 40, 0, 0, {}, nullptr},
    {112, 0, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// The smallest radius that can be typed. Zero is below it and is reached through the separate zero
// entry.
constexpr double kMrRadiusMin = 1e-6;

} // namespace

BOOL CKOpMrParamR::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOpInParamR::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (m_pWork) m_pWork->m_nParam = 0;
    // A placeholder until something is picked; ckOnStep then replaces it with the measured radius.
    m_dChange = 100.0;
    m_iDim = -1;
    return 1;
}

UINT CKOpMrParamR::ckGetStepMessageID() {
    if (m_nPoint == 0) return ckIsFillet() ? 10724 : ckOnDim() ? 10739 : 10725;
    if (m_nPoint == 1) return ckIsFillet() ? 10862 : 10861;
    return mrInfluenceMessage(*this);
}

UINT CKOpMrParamR::ckGetEndMenuID() { return mrEndMenu(*this); }

void CKOpMrParamR::ckOnSelClick() { mrFocusButton(*this); }

void CKOpMrParamR::ckClearNaviState() {
    if (!ckOnDim() || m_nPoint != 0) {
        CKOpInParamR::ckClearNaviState();
        return;
    }
    mrTouchDim(*this, &CZlEntGrp::ckSelDimParamrAble);
}

BOOL CKOpMrParamR::ckDrawOpe(CKDC& dc, int arg) {
    // The inherited draw shows nothing before the influence step, so at the value step the work
    // dimension is drawn here.
    if (m_nPoint == 1 && !ckOnDim()) {
        mrDrawWork(*this, dc);
        return 1;
    }
    return CKOpInParamR::ckDrawOpe(dc, arg);
}

void CKOpMrParamR::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint >= 1 && !ckOnDim()) mrDrawWork(*this, dc);
    CKOpInParamR::ckOnDrawOpe(dc);
}

void CKOpMrParamR::ckOnMovePoint(UINT flags) {
    CKOpInParamR::ckOnMovePoint(flags);
    if (m_nPoint == 1 && !ckOnDim() && m_pWork) {
        const QString before = m_pWork->m_strAttr.m_str;
        // The prefix has to match the one set in ckOnStep, or the comparison would find a
        // difference on the first move and redraw for it.
        mrSetWorkText(*this, QStringLiteral("R"), ckMeasured());
        if (m_pWork->m_strAttr.m_str != before) ckDrawRubber(0);
    }
}

// Covers the work dimension from the value step on, with the selection merged in during the
// influence step. For a picked dimension at step 1 it gives that dimension's extent.
BOOL CKOpMrParamR::ckGetOpeReg2D(CKDReg2D& region) {
    if (m_nPoint >= 1 && !ckOnDim()) {
        region.kPreReg();
        bool any = mrWorkRegion(*this, region);
        CKDReg2D sel;
        sel.kPreReg();
        if (ckInInfluence() && CKOpExSelK::ckGetOpeReg2D(sel)) {
            region.kExpand(sel);
            any = true;
        }
        return any ? 1 : 0;
    }
    if (ckOnDim() && m_nPoint == 1) {
        region.kPreReg();
        CZlEntGrp* grp = ckThisEntGrp();
        CZlEnt* dim = grp && m_iDim >= 0 ? grp->ckGetEntAt(m_iDim) : nullptr;
        return dim && dim->ckGetReg2D(&region) ? 1 : 0;
    }
    return CKOpInParamR::ckGetOpeReg2D(region);
}

// Takes the centre and the mark on the arc from the picked dimension. The members are set after
// the last check, so a refused pick leaves the earlier values in place.
bool CKOpMrParamR::ckPickDimension() {
    CZlEntGrp* grp = ckThisEntGrp();
    auto* w = dynamic_cast<CZlParamr*>(m_pWork.get());
    if (!grp || !w) return false;
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->ckSelDimParamrAble(&m_vtInput, &ent, &index, 0, 0, 0) || !ent) return false;
    auto* dim = dynamic_cast<CZlDim*>(ent);
    if (!dim) return false;
    // The centre and the mark on the measured arc.
    tagDVT2D c{0.0, 0.0}, mark{0.0, 0.0};
    dim->ckGetDimVtIts(&c, &mark);
    // A mark on the centre gives no radius to measure. The negated form refuses a NaN distance
    // too.
    if (!(std::hypot(mark.x - c.x, mark.y - c.y) > 0.0)) return false;
    m_vtCentre = c;
    m_vtDisplay = mark;
    w->m_vt[0] = c;
    w->m_vt[1] = mark;
    w->m_vt[2] = mark;
    w->_ckCalTextRefOffset(c, mark, nullptr);
    m_iDim = index;
    CKDReg2D region;
    region.kPreReg();
    if (ent->ckGetReg2D(&region)) ckUpdateDrawHint4(&region);
    return true;
}

// Undo is off while points are highlighted and possible again once the list is empty, as it is
// after an execution.
BOOL CKOpMrParamR::ckIsUndoEnabled() {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp && grp->theExPppTblAr().empty() ? 1 : 0;
}

double CKOpMrParamR::ckMeasured() const {
    return m_pWork ? _CKParamExe::s_ckRoundValue(m_pWork->ckVGet_MrDist()) : 0.0;
}

// NaN and infinity are refused first. Zero passes for a fillet and fails for a circle, arc or
// hole, which need at least kMrRadiusMin.
bool CKOpMrParamR::ckValueAllowed(double v) const {
    if (!std::isfinite(v) || v > kMrValueMax) return false;
    return ckIsFillet() ? v >= 0.0 : v >= kMrRadiusMin;
}

// The pick leads to step 1 and the value leads on from there. A fillet is executed in the same
// call and returns to the pick, while the others go to the influence step.
int CKOpMrParamR::ckOnStep() {
    if (ckInInfluence()) return CKOpExSelK::ckOnStep();
    if (m_nPoint == 0 && ckOnDim()) {
        if (!ckPickDimension()) return m_nPoint;
        ckSetCurPoint(m_vtDisplay);
        m_dChange = ckMeasured();
        m_nPoint = 1;
        ckRefreshPropSheet(0, 0);
        ckUpdateRBar(0, 0);
        ckEnableCtrl(kBarValue, 1);
        ckSetFocusCtrl(kBarValue, 0);
        CKOperate::ckOnStep();
        return m_nPoint;
    }
    if (m_nPoint == 0) {
        // The inherited pick also highlights a fillet's points. With no variable text in this
        // command it stops at step 1 and creates no dimension.
        CKOpInParamR::ckOnStep();
        if (m_nPoint == 1) {
            // The work dimension receives the final centre and mark before ckMeasured reads the
            // radius from it.
            if (auto* w = dynamic_cast<CZlParamr*>(m_pWork.get())) {
                w->m_vt[0] = m_vtCentre;
                w->m_vt[1] = m_vtDisplay;
                w->m_vt[2] = m_vtDisplay;
                w->_ckCalTextRefOffset(m_vtCentre, m_vtDisplay, nullptr);
            }
            m_dChange = ckMeasured();
            mrSetWorkText(*this, QStringLiteral("R"), m_dChange);
            ckUpdateRBar(0, 0);
            ckEnableCtrl(kBarValue, 1);
            ckSetFocusCtrl(kBarValue, 0);
        }
        return m_nPoint;
    }
    // Step 1: a fillet executes at once; the others go to the influence step.
    if (ckIsFillet()) {
        // The points to move are those highlighted by the pick. The step returns to 0 afterwards
        // whether or not the change went through.
        ckExecuteChange();
        m_nPoint = 0;
    } else {
        m_nPoint = 2;
        m_nInfMode = 0;
    }
    ckUpdateRBar(0, 0);
    CKOperate::ckOnStep();
    return m_nPoint;
}

void CKOpMrParamR::OnBarValue() {
    double v = 0.0;
    if (!ckExLength(this, 1, kBarValue, v)) return;
    // Typed values have to reach kMrRadiusMin for a fillet too, although ckValueAllowed would let
    // its zero pass. The message names both limits.
    if (!ckValueAllowed(v) || (v < kMrRadiusMin)) {
        _ZilMessageBoxEx(3059, MB_OK | MB_ICONEXCLAMATION, kMrRadiusMin, kMrValueMax);
        ckSetFocusCtrl(kBarValue, 0);
        return;
    }
    // Compared with the measured radius at the value step alone. In the influence step the entry
    // merely replaces the value to execute with.
    if (m_nPoint == 1 && std::fabs(zlparam::fixCalcError(v - ckMeasured())) < 1e-6) {
        _ZilMessageBox(3056, MB_OK | MB_ICONEXCLAMATION);
        ckSetFocusCtrl(kBarValue, 0);
        return;
    }
    m_dChange = v;
    if (m_nPoint == 1) {
        ckOnStep();
        ckShowStatus();
    }
}

BOOL CKOpMrParamR::ckIsEnableTermpoint() { return mrEnableTermpoint(*this); }

void CKOpMrParamR::ckOnInputTermpoint(int how) {
    if (mrTermpointExecutes(*this, how)) ckExecuteChange();
}

void CKOpMrParamR::ckExecuteChange() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlParamEnt* w = m_pWork.get();
    if (!grp || !w) return;
    // A zero radius only squares a fillet's corner; circles, arcs and holes keep theirs.
    if (!ckValueAllowed(m_dChange)) {
        _ZilMessageBoxEx(3059, MB_OK | MB_ICONEXCLAMATION, kMrRadiusMin, kMrValueMax);
        return;
    }
    // A fillet is not saved, because its command goes back to the pick and has no influence step
    // in which the points could be highlighted again.
    if (!ckIsFillet()) grp->ckBackupPppTblAr(m_backup);
    // A radius has no change direction, so the movement is passed as 1, and the group's extent is
    // not refreshed beforehand.
    mrExecute(*this, grp, w, ckMeasured(), m_dChange, 1, false);
}

void CKOpMrParamR::ckOnEditUndo() {
    CKOperate::ckOnEditUndo();
    // The fillet form stores no points to highlight, so the plain undo is enough.
    if (ckIsFillet()) return;
    mrRestoreBackup(*this, m_backup);
}

// Clears the highlight, backup, fence and step together; leaving one of them would mix the old
// input with the next pick. The document's selection is cleared only for the form that picks a
// dimension.
void CKOpMrParamR::ckResetInput() {
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckEmptySelParamPntsAr();
    m_backup.clear();
    m_nInfMode = 0;
    m_nSelPoint = 0;
    m_nPoint = 0;
    if (ckOnDim() && m_pDoc) m_pDoc->ckExClearSel(0, 2, 0);
    m_iDim = -1;
    ckUpdateRBar(0, 0);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0);
}

BOOL CKOpMrParamR::ckReset(BOOL restart) {
    ckClearOpeDraw(nullptr);
    // A picked fillet is cleared even without a view, whereas the other forms are cleared only
    // when there is one.
    if (ckIsFillet() && m_nPoint == 1) {
        // The fillet's points picked at once go with the input.
        ckResetInput();
    } else if (m_nPoint >= 1 && ckGetView()) {
        ckResetInput();
    }
    return CKOpExSelK::ckReset(restart);
}

// There is one pick to go back to, so after the fence points are taken back the next step back
// drops the whole input.
int CKOpMrParamR::ckBackStep(int n) {
    if (m_nPoint >= 1) {
        if (ckInInfluence() && m_nSelPoint > 0) return CKOpExSelK::ckBackStep(n);
        ckResetInput();
        return 0;
    }
    return CKOperate::ckBackStep(n);
}

void CKOpMrParamR::ckSetCmdValue(int index, double value, int mode) {
    if (index == kCmdZero) {
        // Command 9: change value 0, then the change.
        if (m_nPoint < 1) return;
        m_dChange = 0.0;
        // Passes for a fillet, whose corner becomes square, and is refused with the message for a
        // circle, arc or hole.
        if (!ckValueAllowed(0.0)) {
            _ZilMessageBoxEx(3059, MB_OK | MB_ICONEXCLAMATION, kMrRadiusMin, kMrValueMax);
            return;
        }
        // At the value step the zero takes the same way as a typed value, through ckOnStep, which
        // executes a fillet and resets the step.
        if (m_nPoint == 1) ckOnStep();
        else ckExecuteChange();
        return;
    }
    CKOpInParamR::ckSetCmdValue(index, value, mode);
}

void CKOpMrParamR::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI || mrUpdateExecute(*this, index, cmdUI)) return;
    if (index == kCmdZero) {
        cmdUI->Enable(m_nPoint >= 1);
        return;
    }
    CKOpInParamR::ckUpdateCmdUI(index, cmdUI);
}

int CKOpMrParamR::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // With no direction to remember, the mode and the switch use slots 0 and 1, unlike in the
    // length command.
    pack->ckExchangeInt(0, m_nInfMode, 0, 2, 0);
    int sel = m_bEntSel ? 1 : 0;
    pack->ckExchangeInt(1, sel, 0, 1, 0);
    m_bEntSel = sel;
    m_bPressDrag = m_bEntSel;
    return 1;
}

const CKRBarItemDef* CKOpMrParamR::ckGetRBarDef() {
    // Past the two directions the length bar serves.
    static_assert(int(kBarValue) == int(CKOpMrParamL::kBarValue));
    // The shared entries carry the value id of the length command while the handlers here are
    // bound to this class's id. The two have to be equal, or a typed radius would reach no
    // handler.
    return ckIsFillet() ? kMrParamFilletBar : kMrParamLBar + 6;
}

void CKOpMrParamR::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    if (!ex || ex->m_nDirection != 0) return;
    // The lower limit is above zero, so the field takes positive radii only.
    ckSetCtrlRange(kBarValue, kMrRadiusMin, kMrValueMax);
    ckDDXComboIndex(ex, kBarMode, m_nInfMode);
    ckDDXLength(ex, kBarValue, m_dChange);
    ckDDXCheck(ex, kBarEntSel, m_bEntSel);
}

void CKOpMrParamR::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kBarValue, kMrNotifyEnter, [this](UINT) { OnBarValue(); })
        .OnUpdate(kBarValue, [this](CCmdUI* ui) { ui->Enable(m_nPoint >= 1); });
    mrMapInfluenceBar(*this, map);
    CKOperate::ckBuildMsgMap(map);
}
