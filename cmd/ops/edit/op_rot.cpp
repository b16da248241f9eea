/*
 * Rotates the selection about a centre by an angle taken from given points, from the option bar or
 * from both. While the pointer moves, ckOnMovePoint writes it into the current and the next point
 * slot; the step methods then fix the points one by one, and the last step turns the angle into a
 * sine and cosine for opxform::rotateSelection. Preview and drag transform use the same angle
 * method as that last step, so they show what the edit will do. Bar handlers store a typed angle,
 * mark it as fixed and advance the command if it is waiting for that angle. m_nPoint is the
 * current step on which these paths depend.
 */
#include "cmd/ops/edit/op_rot.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "db/geom/vec_angle.h"
#include "ui/frame/cmd_target.h"

#include <cmath>

namespace {

// Members and bar items hold degrees; the conversion to radians happens just before the
// trigonometry.
constexpr double kRotRadPerDeg = 0.017453292519943295;
constexpr double kRotDegPerRad = 57.29577951308232;
// Each of these ids serves both an angle box and its check mark, which is why the code exchanges
// an angle and a check with the same id.
constexpr int kRotItemAngle = 174, kRotItemTarget = 175;
// A value typed and confirmed, or chosen from the list, arrives as a change.
constexpr int kRotChange = 1;

// The literal 174 here and 175 in the tables below must stay equal to kRotItemAngle and
// kRotItemTarget, or the handlers and exchanges would address other items.
#define TVAN_ROT_BAR(button, bitmap, tip, label)                                                                     \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(label), nullptr},       \
        {174, 44, 0, 0, {}, nullptr}
// The button shows the mode it switches to: the copy bar carries button 52 labelled as move, the
// move bar button 51 labelled as copy.
const CKRBarItemDef kRotBarCopy[] = {TVAN_ROT_BAR(52, 9116, u"移動", u"角度:"), {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRotBarMove[] = {TVAN_ROT_BAR(51, 9118, u"コピー", u"角度:"), {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRot2ABarCopy[] = {TVAN_ROT_BAR(52, 9116, u"移動", u"絶対始角:"),
                                       {1, 8, 0, 0, {}, nullptr},
                                       {4, 0, 0, 0, rbText(u"絶対終角:"), nullptr},
                                       {175, 44, 0, 0, {}, nullptr},
                                       {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRot2ABarMove[] = {TVAN_ROT_BAR(51, 9118, u"コピー", u"絶対始角:"),
                                       {1, 8, 0, 0, {}, nullptr},
                                       {4, 0, 0, 0, rbText(u"絶対終角:"), nullptr},
                                       {175, 44, 0, 0, {}, nullptr},
                                       {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRot2PABarCopy[] = {TVAN_ROT_BAR(52, 9116, u"移動", u"相対角:"), {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRot2PABarMove[] = {TVAN_ROT_BAR(51, 9118, u"コピー", u"相対角:"), {0, 0, 0, 0, {}, nullptr}};
#undef TVAN_ROT_BAR

// Missing arguments count as 0, so a CKOpRot made without its third argument takes the three-point
// form.
int rotArgAt(const std::vector<int>& args, size_t i) { return i < args.size() ? args[i] : 0; }

const CKOpMakerRegistration kRegRot("CKOpRot", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpRot(rotArgAt(args, 0), rotArgAt(args, 1), rotArgAt(args, 2));
});
const CKOpMakerRegistration kRegRot2A("CKOpRot2A", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpRot2A(rotArgAt(args, 0));
});
const CKOpMakerRegistration kRegRot2PA("CKOpRot2PA", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpRot2PA(rotArgAt(args, 0));
});

void rotSinCos(double radians, double* s, double* c) {
    *s = radians == 0.0 ? 0.0 : std::sin(radians);
    *c = radians == 0.0 ? 1.0 : std::cos(radians);
}

// The frame corners rotated about centre, drawn as a closed box.
void rotDrawTurnedFrame(CKOpMove& op, CKDC& dc, const tagDVT2D& centre, double s, double c) {
    if (!opxform::isSet(op.m_regFrame)) return;
    tagDVT2D corners[4];
    opxform::turnedCorners(op.m_regFrame, centre, s, c, corners);
    opxform::drawBox(dc, corners);
}

} // namespace

double kRotDirDegrees(const tagDVT2D& a, const tagDVT2D& b) {
    // Coincident points have no direction, so they are caught before the angle is asked for.
    if (std::hypot(b.x - a.x, b.y - a.y) < 1e-12) return 0.0;
    return _kGetAngleLine2P(a, b) * kRotDegPerRad;
}

double kRotAngleOf3P(const tagDVT2D& centre, const tagDVT2D& from, const tagDVT2D& to) {
    if (std::hypot(from.x - centre.x, from.y - centre.y) < 1e-12 || std::hypot(to.x - centre.x, to.y - centre.y) < 1e-12)
        return 0.0;
    return _kGet2dAngleOf3P(&centre, &from, &to) * kRotDegPerRad;
}

// ---- CKOpRot ----

CKOpRot::CKOpRot(int copy, int symbol, int dirMode) : CKOpMove(copy, symbol), m_nDirMode(dirMode ? 1 : 0) {}

UINT CKOpRot::ckGetStepMessageID() {
    CKOperate* src = ckGetSourceOperate();
    // When there is a source operate, its step decides the prompt instead of this command's own.
    const int step = src ? src->ckGetPoint() : m_nPoint;
    if (step <= 0) return 10702;
    if (!m_nDirMode && step == 1) return 10778;
    return 10703;
}

BOOL CKOpRot::ckIsRubberDone(int arg) {
    (void)arg;
    return (!ckIsOtherDoc() && m_nPoint == ckAngleStep()) ? 1 : 0;
}

void CKOpRot::ckGetSinCos(const tagDVT2D& cursor, double* s, double* c) {
    // A fixed angle comes first and ignores the cursor altogether; 90 gives a sine of 1 and a
    // cosine of practically 0 wherever the pointer is.
    if (m_bAngleFix) {
        rotSinCos(m_dAngle * kRotRadPerDeg, s, c);
        return;
    }
    if (m_nDirMode) {
        _kGet_sinAcosA(&pt(0), &cursor, s, c);
        return;
    }
    rotSinCos(kRotAngleOf3P(pt(0), pt(1), cursor) * kRotRadPerDeg, s, c);
}

void CKOpRot::ckOnMovePoint(UINT flags) {
    // Filling the next slot too gives the following step a valid point before the pointer moves
    // again. The bound keeps that second write inside the point array.
    if (m_nPoint >= 0 && m_nPoint + 1 < m_nPointMax) pt(m_nPoint) = pt(m_nPoint + 1) = m_vtInput;
    CKOpMove::ckOnMovePoint(flags);
    // With a fixed angle the update stops here; otherwise moving the pointer would overwrite the
    // typed value in m_dAngle and in the bar.
    if (ckIsOtherDoc() || m_bAngleFix || m_nPoint != ckAngleStep()) return;
    m_dAngle = m_nDirMode ? kRotDirDegrees(pt(0), m_vtInput) : kRotAngleOf3P(pt(0), pt(1), m_vtInput);
    ckExAngle(this, 0, kRotItemAngle, m_dAngle);
}

BOOL CKOpRot::ckIsDragDraw() {
    return (kIsDragDraw() && !ckIsOtherDoc() && m_nPoint == ckAngleStep()) ? 1 : 0;
}

// Before the centre is given there is no base point, hence null at step 0.
tagDVT2D* CKOpRot::ckGetStepBasePointPtr() { return m_nPoint > 0 ? &pt(0) : nullptr; }

BOOL CKOpRot::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckIsOtherDoc() || m_nPoint <= 0) return 0;
    region.kPreReg();
    region.kExpand(pt(0));
    // The region must cover what ckDrawMoveFrame draws: the lines between centre, reference point
    // and pointer, and at the angle step the turned frame as well.
    region.kExpand(pt(m_nPoint));
    if (m_nPoint > 1) region.kExpand(pt(1));
    if (opxform::isSet(m_regFrame) && m_nPoint == ckAngleStep()) {
        double s = 0.0, c = 1.0;
        ckGetSinCos(pt(m_nPoint), &s, &c);
        tagDVT2D corners[4];
        opxform::turnedCorners(m_regFrame, pt(0), s, c, corners);
        region.kExpand(4, corners);
    }
    return 1;
}

int CKOpRot::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(1, m_dAngle, -360.0, 360.0, 45.0);
    return 1;
}

const CKRBarItemDef* CKOpRot::ckGetRBarDef() { return m_bCopy ? kRotBarCopy : kRotBarMove; }

void CKOpRot::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kRotItemAngle, -360.0, 360.0);
    ckDDXAngle(ex, kRotItemAngle, m_dAngle, RBX_ROUNDANG);
    BOOL fixed = m_bAngleFix;
    ckDDXCheck(ex, kRotItemAngle, fixed);
    // The check state passes through a BOOL local and is stored only when the bar is read
    // (direction 1); filling the bar leaves the member alone.
    if (ex->m_nDirection == 1) m_bAngleFix = fixed ? 1 : 0;
    opxform::exchangeCopy(*this, ex);
}

BOOL CKOpRot::ckDrawMoveFrame(CKDC& dc) {
    if (m_nPoint <= 0) return 1;
    const tagDVT2D& cursor = pt(m_nPoint);
    if (!m_nDirMode && m_nPoint >= 2) opxform::drawLine(dc, pt(0), pt(1));
    // The line to the pointer is left out for a fixed angle, since the pointer then has no
    // influence on the rotation.
    if (!m_bAngleFix) opxform::drawLine(dc, pt(0), cursor);
    if (m_nPoint == ckAngleStep()) {
        double s = 0.0, c = 1.0;
        ckGetSinCos(cursor, &s, &c);
        rotDrawTurnedFrame(*this, dc, pt(0), s, c);
    }
    return 1;
}

BOOL CKOpRot::ckDrawMoveFrameSrc(CKDC& dc) {
    (void)dc;
    return 1;
}

int CKOpRot::ckStepMove() {
    if (m_nPoint == 0) {
        pt(0) = pt(1) = m_vtInput;
        ckSetCurPoint(m_vtInput);
        m_nPoint = 1;
        // With a direction point and a fixed angle nothing more is needed after the centre. The
        // nested call finds m_nPoint at 1 and goes straight on to the rotation, so one click
        // completes it. The reference form does not take this shortcut and still asks for its
        // reference point.
        if (m_nDirMode && m_bAngleFix) return ckStepMove();
        return CKOperate::ckOnStep();
    }
    if (!m_nDirMode && m_nPoint == 1) {
        // The reference point of the three-point form.
        pt(1) = pt(2) = m_vtInput;
        m_nPoint = 2;
        return CKOperate::ckOnStep();
    }
    pt(m_nPoint) = m_vtInput;
    double s = 0.0, c = 1.0;
    ckGetSinCos(m_vtInput, &s, &c);
    ckDoRotate(pt(0), s, c);
    // A fixed angle serves one rotation. The member and the check mark are cleared together so
    // that the pointer decides again afterwards.
    m_bAngleFix = 0;
    BOOL fixed = 0;
    ckExCheck(this, 0, kRotItemAngle, fixed);
    _CKMVar::sm_bDragDraw = 0;
    return CKOperate::ckOnStep();
}

BOOL CKOpRot::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw()) return 0;
    double s = 0.0, c = 1.0;
    ckGetSinCos(pt(m_nPoint), &s, &c);
    tr.ckInitAsRotate(pt(0), s, c);
    return 1;
}

int CKOpRot::ckDoRotate(const tagDVT2D& centre, double s, double c) {
    return opxform::rotateSelection(*this, centre, s, c, m_bSymbol, 0);
}

void CKOpRot::OnBarCopyToggle() { opxform::toggleCopy(*this); }

void CKOpRot::OnBarAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kRotItemAngle, angle)) return;
    m_dAngle = angle;
    m_bAngleFix = 1;
    BOOL fixed = 1;
    ckExCheck(this, 0, kRotItemAngle, fixed);
    // At the angle step the command advances at once. At an earlier step the value is only kept,
    // and ckStepMove picks it up when it gets there.
    if (!ckIsOtherDoc() && m_nPoint == ckAngleStep()) ckOnOpecmdInc(5, nullptr);
}

void CKOpRot::OnBarAngleCheck() {
    BOOL fixed = m_bAngleFix;
    if (!ckExCheck(this, 1, kRotItemAngle, fixed)) return;
    m_bAngleFix = fixed ? 1 : 0;
    // Clearing the mark hands the angle back to the pointer and does not advance the command.
    if (!m_bAngleFix) return;
    double angle = m_dAngle;
    // The box is read again because the mark can be set without a change message for the angle; if
    // the read fails, the previous angle stays in force.
    if (ckExAngle(this, 1, kRotItemAngle, angle)) m_dAngle = angle;
    if (!ckIsOtherDoc() && m_nPoint == ckAngleStep()) ckOnOpecmdInc(5, nullptr);
}

void CKOpRot::ckBuildMsgMap(CKOpMsgMap& map) {
    // Both button ids lead to the same toggle, as the bar shows one or the other depending on the
    // mode. For the angle item the notification code separates the check mark (CN_COMMAND) from a
    // changed value (kRotChange).
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kRotItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleCheck(); })
        .On(kRotItemAngle, kRotChange, [this](UINT) { OnBarAngle(); });
    CKOpMove::ckBuildMsgMap(map);
}

// ---- CKOpRot2A ----

CKOpRot2A::CKOpRot2A(int copy) : CKOpMove(copy, 0) {}

BOOL CKOpRot2A::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                             unsigned autoFlags) {
    (void)pointMax;
    // The caller's point limit is replaced by 8, which leaves room for the three points used here
    // and for the slot after them that ckOnMovePoint fills.
    return CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, 8, autoFlags);
}

UINT CKOpRot2A::ckGetModeNameID() {
    if (m_nCmdID == 1038) return 10113;
    if (m_nCmdID == 1058) return 10128;
    return UINT(-1);
}

UINT CKOpRot2A::ckGetPopupMenuID() {
    if (m_nCmdID == 1038) return 472;
    if (m_nCmdID == 1058) return 471;
    return 0;
}

UINT CKOpRot2A::ckGetStepMessageID() {
    if (m_nPoint <= 0) return 10710;
    return m_nPoint == 1 ? 10708 : 10709;
}

double CKOpRot2A::ckGetTurn(const tagDVT2D& target) const {
    const tagDVT2D* p = m_pvtPoint;
    // Each direction is taken from the bar or from the points independently of the other. The
    // difference is not normalised and need not be, since only its sine and cosine are used:
    // reference 350 and target 10 give -340 degrees, the same rotation as +20.
    const double a = m_bRefFix ? m_dRefAngle * kRotRadPerDeg : _kGetAngleLine2P(p[0], p[1]);
    const double b = m_bTargetFix ? m_dTargetAngle * kRotRadPerDeg : _kGetAngleLine2P(p[0], target);
    return b - a;
}

int CKOpRot2A::ckOnStep() {
    // In another document the step number is returned unchanged and no point is taken.
    if (ckIsOtherDoc()) return m_nPoint;
    switch (m_nPoint) {
    case 0:
        pt(0) = pt(1) = m_vtInput;
        m_nPoint = 1;
        // The box is enabled before it is offered the focus; it stays usable only while its own
        // step is current, as the update handlers in ckBuildMsgMap decide.
        ckEnableCtrl(kRotItemAngle, 1);
        ckSetFocusCtrlIfFree(kRotItemAngle);
        break;
    case 1:
        pt(1) = pt(2) = m_vtInput;
        m_nPoint = 2;
        ckEnableCtrl(kRotItemTarget, 1);
        ckSetFocusCtrlIfFree(kRotItemTarget);
        break;
    default: {
        pt(2) = m_vtInput;
        // The drag state is read before the edit because sm_bDragDraw is cleared after a
        // successful one.
        const BOOL drag = ckIsDragDraw();
        double s = 0.0, c = 1.0;
        rotSinCos(ckGetTurn(pt(2)), &s, &c);
        // Success returns to step 0 for a new centre. On failure the command stays at step 2 with
        // its centre and reference, so another target can be given.
        if (opxform::rotateSelection(*this, pt(0), s, c, 0, drag)) {
            m_nPoint = 0;
            _CKMVar::sm_bDragDraw = 0;
        }
        break;
    }
    }
    return CKOperate::ckOnStep();
}

BOOL CKOpRot2A::ckDrawOpe(CKDC& dc, int arg) {
    (void)arg;
    if (ckIsOtherDoc() || m_nPoint <= 0) return 1;
    // A line is drawn only for a direction that comes from a point; a fixed one has no point to
    // show.
    if (!m_bRefFix) opxform::drawLine(dc, pt(0), pt(1));
    if (m_nPoint >= 2) {
        if (!m_bTargetFix) opxform::drawLine(dc, pt(0), pt(2));
        double s = 0.0, c = 1.0;
        rotSinCos(ckGetTurn(pt(2)), &s, &c);
        rotDrawTurnedFrame(*this, dc, pt(0), s, c);
    }
    return 1;
}

void CKOpRot2A::ckOnMovePoint(UINT flags) {
    if (m_nPoint >= 0 && m_nPoint + 1 < m_nPointMax) pt(m_nPoint) = pt(m_nPoint + 1) = m_vtInput;
    if (!ckIsOtherDoc()) {
        // Each step refreshes only its own angle, and only while that angle is not fixed, so typed
        // values survive pointer movement.
        if (m_nPoint == 1 && !m_bRefFix) {
            m_dRefAngle = kRotDirDegrees(pt(0), pt(1));
            ckExAngle(this, 0, kRotItemAngle, m_dRefAngle);
        } else if (m_nPoint == 2 && !m_bTargetFix) {
            m_dTargetAngle = kRotDirDegrees(pt(0), pt(2));
            ckExAngle(this, 0, kRotItemTarget, m_dTargetAngle);
        }
    }
    CKOpMove::ckOnMovePoint(flags);
}

BOOL CKOpRot2A::ckIsDragDraw() { return (kIsDragDraw() && m_nPoint == 2 && !ckIsOtherDoc()) ? 1 : 0; }

int CKOpRot2A::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(1, m_dRefAngle, -360.0, 360.0, 0.0);
    pack->ckExchangeDouble(2, m_dTargetAngle, -360.0, 360.0, 0.0);
    return 1;
}

const CKRBarItemDef* CKOpRot2A::ckGetRBarDef() { return m_bCopy ? kRot2ABarCopy : kRot2ABarMove; }

void CKOpRot2A::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kRotItemAngle, -360.0, 360.0);
    ckSetCtrlRange(kRotItemTarget, -360.0, 360.0);
    ckDDXAngle(ex, kRotItemAngle, m_dRefAngle, RBX_ROUNDANG);
    ckDDXAngle(ex, kRotItemTarget, m_dTargetAngle, RBX_ROUNDANG);
    BOOL refFix = m_bRefFix, targetFix = m_bTargetFix;
    ckDDXCheck(ex, kRotItemAngle, refFix);
    ckDDXCheck(ex, kRotItemTarget, targetFix);
    if (ex->m_nDirection == 1) {
        m_bRefFix = refFix ? 1 : 0;
        m_bTargetFix = targetFix ? 1 : 0;
    }
    opxform::exchangeCopy(*this, ex);
}

BOOL CKOpRot2A::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw()) return 0;
    double s = 0.0, c = 1.0;
    rotSinCos(ckGetTurn(pt(2)), &s, &c);
    tr.ckInitAsRotate(pt(0), s, c);
    return 1;
}

void CKOpRot2A::OnBarCopyToggle() { opxform::toggleCopy(*this); }

void CKOpRot2A::OnBarAngle(int which) {
    const int id = which ? kRotItemTarget : kRotItemAngle;
    // The reference binds to the chosen member, so one handler serves both boxes: which 0 is the
    // reference angle and which 1 the target angle.
    double& angle = which ? m_dTargetAngle : m_dRefAngle;
    double value = angle;
    if (!ckExAngle(this, 1, id, value)) return;
    angle = value;
    (which ? m_bTargetFix : m_bRefFix) = 1;
    BOOL fixed = 1;
    ckExCheck(this, 0, id, fixed);
    // The reference angle is awaited at step 1 and the target angle at step 2. A value arriving at
    // another step is stored and fixed without advancing the command.
    if (!ckIsOtherDoc() && m_nPoint == (which ? 2 : 1)) ckOnOpecmdInc(5, nullptr);
}

void CKOpRot2A::OnBarAngleCheck(int which) {
    const int id = which ? kRotItemTarget : kRotItemAngle;
    int& fixed = which ? m_bTargetFix : m_bRefFix;
    BOOL on = fixed;
    if (!ckExCheck(this, 1, id, on)) return;
    fixed = on ? 1 : 0;
    if (!fixed) return;
    double value = which ? m_dTargetAngle : m_dRefAngle;
    // A failed read keeps the stored angle, which is fixed all the same.
    if (ckExAngle(this, 1, id, value)) (which ? m_dTargetAngle : m_dRefAngle) = value;
    if (!ckIsOtherDoc() && m_nPoint == (which ? 2 : 1)) ckOnOpecmdInc(5, nullptr);
}

void CKOpRot2A::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kRotItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleCheck(0); })
        .On(kRotItemTarget, CN_COMMAND, [this](UINT) { OnBarAngleCheck(1); })
        .On(kRotItemAngle, kRotChange, [this](UINT) { OnBarAngle(0); })
        .On(kRotItemTarget, kRotChange, [this](UINT) { OnBarAngle(1); });
    map.OnUpdate(kRotItemAngle, [this](CCmdUI* ui) { ui->Enable(m_nPoint == 1); });
    map.OnUpdate(kRotItemTarget, [this](CCmdUI* ui) { ui->Enable(m_nPoint == 2); });
    CKOpMove::ckBuildMsgMap(map);
}

// ---- CKOpRot2PA ----

CKOpRot2PA::CKOpRot2PA(int copy) : CKOpMove(copy, 0) {}

BOOL CKOpRot2PA::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    return CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, 8, autoFlags);
}

UINT CKOpRot2PA::ckGetModeNameID() {
    if (m_nCmdID == 1039) return 10114;
    if (m_nCmdID == 1059) return 10129;
    return UINT(-1);
}

UINT CKOpRot2PA::ckGetPopupMenuID() {
    if (m_nCmdID == 1039) return 472;
    if (m_nCmdID == 1059) return 471;
    return 0;
}

UINT CKOpRot2PA::ckGetStepMessageID() {
    static const UINT ids[] = {10710, 10740, 10743, 10825};
    // The step is clamped to the table: -1 uses the first message, and steps above 3 use the last.
    return ids[m_nPoint < 0 ? 0 : (m_nPoint > 3 ? 3 : m_nPoint)];
}

double CKOpRot2PA::ckGetTurn(const tagDVT2D& target) const {
    const tagDVT2D* p = m_pvtPoint;
    double turn = kRotAngleOf3P(p[0], p[1], target) * kRotRadPerDeg;
    // The typed angle is added on top of the angle between the points. The sum may pass a full
    // turn without harm: 300 and 90 make 390 degrees, which rotates by 30.
    if (m_bAngleSet) turn += m_dAddAngle * kRotRadPerDeg;
    return turn;
}

int CKOpRot2PA::ckOnStep() {
    if (ckIsOtherDoc()) return m_nPoint;
    switch (m_nPoint) {
    case 0:
        pt(0) = pt(1) = m_vtInput;
        m_nPoint = 1;
        break;
    case 1:
        pt(1) = pt(2) = m_vtInput;
        m_nPoint = 2;
        break;
    case 2:
        pt(2) = m_vtInput;
        m_nPoint = 3;
        // If the added angle is already fixed, the second point completes the input. The nested
        // call runs with m_nPoint at 3 and rotates at once instead of waiting for the bar.
        if (m_bAngleSet) return ckOnStep();
        break;
    default: {
        // Step 3 waits for the typed angle; a step without one changes nothing and stays here.
        if (!m_bAngleSet) break;
        // The flag is saved before it is cleared below. Unlike the step, which goes back to 0 only
        // on success, the flag is cleared after a failed rotation too.
        const BOOL drag = _CKMVar::sm_bDragDraw ? 1 : 0;
        double s = 0.0, c = 1.0;
        rotSinCos(ckGetTurn(pt(2)), &s, &c);
        const int ok = opxform::rotateSelection(*this, pt(0), s, c, 0, drag);
        _CKMVar::sm_bDragDraw = 0;
        if (ok) m_nPoint = 0;
        break;
    }
    }
    return CKOperate::ckOnStep();
}

BOOL CKOpRot2PA::ckDrawOpe(CKDC& dc, int arg) {
    (void)arg;
    if (ckIsOtherDoc() || m_nPoint <= 0) return 1;
    opxform::drawLine(dc, pt(0), pt(1));
    if (m_nPoint >= 2) {
        opxform::drawLine(dc, pt(0), pt(2));
        double s = 0.0, c = 1.0;
        // Until the added angle is fixed, the preview shows the angle between the points alone.
        rotSinCos(ckGetTurn(pt(2)), &s, &c);
        rotDrawTurnedFrame(*this, dc, pt(0), s, c);
    }
    return 1;
}

void CKOpRot2PA::ckOnMovePoint(UINT flags) {
    // The angle step takes no point: the second point stays where it was given.
    if (m_nPoint >= 0 && m_nPoint < 3 && m_nPoint + 1 < m_nPointMax) pt(m_nPoint) = pt(m_nPoint + 1) = m_vtInput;
    CKOpMove::ckOnMovePoint(flags);
}

BOOL CKOpRot2PA::ckIsDragDraw() {
    // Dragging is offered at step 2 only with the added angle fixed, because only then does the
    // second point determine the whole rotation.
    return (kIsDragDraw() && m_nPoint == 2 && m_bAngleSet && !ckIsOtherDoc()) ? 1 : 0;
}

int CKOpRot2PA::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(1, m_dAddAngle, -360.0, 360.0, 0.0);
    return 1;
}

const CKRBarItemDef* CKOpRot2PA::ckGetRBarDef() { return m_bCopy ? kRot2PABarCopy : kRot2PABarMove; }

void CKOpRot2PA::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kRotItemAngle, -360.0, 360.0);
    ckDDXAngle(ex, kRotItemAngle, m_dAddAngle, RBX_ROUNDANG);
    BOOL set = m_bAngleSet;
    ckDDXCheck(ex, kRotItemAngle, set);
    if (ex->m_nDirection == 1) m_bAngleSet = set ? 1 : 0;
    opxform::exchangeCopy(*this, ex);
}

BOOL CKOpRot2PA::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw()) return 0;
    double s = 0.0, c = 1.0;
    rotSinCos(ckGetTurn(pt(2)), &s, &c);
    tr.ckInitAsRotate(pt(0), s, c);
    return 1;
}

void CKOpRot2PA::OnBarCopyToggle() { opxform::toggleCopy(*this); }

void CKOpRot2PA::OnBarAngle() {
    double angle = m_dAddAngle;
    if (!ckExAngle(this, 1, kRotItemAngle, angle)) return;
    m_dAddAngle = angle;
    // This has to be set before the command advances, as step 3 rotates only when the angle counts
    // as entered.
    m_bAngleSet = 1;
    BOOL on = 1;
    ckExCheck(this, 0, kRotItemAngle, on);
    if (!ckIsOtherDoc() && m_nPoint == 3) ckOnOpecmdInc(5, nullptr);
}

void CKOpRot2PA::OnBarAngleCheck() {
    BOOL on = m_bAngleSet;
    if (!ckExCheck(this, 1, kRotItemAngle, on)) return;
    m_bAngleSet = on ? 1 : 0;
    // Without the mark the stored angle no longer enters ckGetTurn, and at step 3 the command goes
    // on waiting.
    if (!m_bAngleSet) return;
    double angle = m_dAddAngle;
    if (ckExAngle(this, 1, kRotItemAngle, angle)) m_dAddAngle = angle;
    if (!ckIsOtherDoc() && m_nPoint == 3) ckOnOpecmdInc(5, nullptr);
}

void CKOpRot2PA::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kRotItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleCheck(); })
        .On(kRotItemAngle, kRotChange, [this](UINT) { OnBarAngle(); });
    CKOpMove::ckBuildMsgMap(map);
}
