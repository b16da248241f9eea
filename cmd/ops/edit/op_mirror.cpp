/*
 * Reflects the selected entities about an axis, either in place or as a mirrored copy, and lets
 * the user repeat this on the same selection. Clicks arrive in ckOnStep, which fills pt(0) and
 * pt(1) from the pointer or from a picked line and hands over to ckDoMirror for the edit. The axis
 * direction comes from the two points or, while m_bAngleFix is set, from m_dAxisAngle in degrees.
 * The preview and the redraw region both come from ckPreviewShape, which reflects the corners of
 * the inherited m_regFrame. After an edit the step count returns to 0, so the next click starts a
 * new axis.
 */
#include "cmd/ops/edit/op_mirror.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_cline.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "db/geom/vec_angle.h"
#include "ui/frame/cmd_target.h"

#include <cmath>

namespace {

constexpr double kMirRadPerDeg = 0.017453292519943295;
constexpr double kMirDegPerRad = 57.29577951308232;
constexpr double kMirZero = 1e-6;
// CKOpMove uses the same id 174 for its rotation step, which is why this class treats the bar
// exchange and the message map separately.
constexpr int kMirItemAngle = 174;
constexpr int kMirChange = 1;
// Navigation state of a line under the pointer.
constexpr unsigned kMirNaviEnt = 256;

// The button on a bar leads to the opposite mode, and the entry with id 0 closes the list.
const CKRBarItemDef kMirBarToMove[] = {{52, 0, 0, 0, rbBitmap(9116), u"移動"}, {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kMirBarToCopy[] = {{51, 0, 0, 0, rbBitmap(9118), u"コピー"}, {0, 0, 0, 0, {}, nullptr}};
// The angle field carries both the value and a check box under one id, so one entry serves both.
#define TVAN_MIR_ANGLE_BAR(button, bitmap, tip)                                                                       \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"角度:"), nullptr},     \
        {kMirItemAngle, 44, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kMirBarAngleToMove[] = {TVAN_MIR_ANGLE_BAR(52, 9116, u"移動")};
const CKRBarItemDef kMirBarAngleToCopy[] = {TVAN_MIR_ANGLE_BAR(51, 9118, u"コピー")};
#undef TVAN_MIR_ANGLE_BAR

const CKOpMakerRegistration kRegMirror("CKOpMirror", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpMirror(args.empty() ? 0 : args[0]);
});

// p reflected about the line through a and b (a != b).
tagDVT2D mirReflect(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    // Projects p onto the line and goes the same distance beyond the foot. With a = (0,0), b =
    // (2,2) and p = (3,1), len2 is 8, t is 1, the foot is (2,2) and the result is (1,3).
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Coinciding axis points have no direction; returning p unchanged avoids a division by zero.
    if (len2 <= 0.0) return p;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    const tagDVT2D foot{a.x + t * dx, a.y + t * dy};
    return {2.0 * foot.x - p.x, 2.0 * foot.y - p.y};
}

// Compares the two components separately, so an axis of (5e-7, 0) is short while (2e-6, 0) is not.
bool mirShortAxis(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(b.x - a.x) < kMirZero && std::fabs(b.y - a.y) < kMirZero;
}

} // namespace

CKOpMirror::CKOpMirror(int copy) : CKOpMove(copy, 0) {}

BOOL CKOpMirror::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    // The base runs first and its failure ends the setup before a mode is chosen. Commands that
    // match no case below keep both flags at 0 and so take their axis from two points.
    if (!CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    switch (m_nCmdID) {
    case 1033:
    case 1053:
        m_bAngleFix = 1;
        m_dAxisAngle = 0.0;
        break;
    case 1034:
    case 1054:
        m_bAngleFix = 1;
        m_dAxisAngle = 90.0;
        break;
    case 1048:
    case 1049: m_bLinePick = 1; break;
    default: break;
    }
    return 1;
}

UINT CKOpMirror::ckGetModeNameID() {
    switch (m_nCmdID) {
    case 1033: return 10109;
    case 1034: return 10110;
    case 1035: return 10111;
    case 1048: return 10162;
    case 1049: return 10163;
    case 1053: return 10124;
    case 1054: return 10125;
    default: return 10126;
    }
}

UINT CKOpMirror::ckGetPopupMenuID() {
    switch (m_nCmdID) {
    case 1033:
    case 1034:
    case 1035:
    case 1048: return 472;
    case 1049:
    case 1053:
    case 1054:
    case 1055: return 471;
    default: return 0;
    }
}

UINT CKOpMirror::ckGetStepMessageID() {
    // The fixed angle is tested before the line pick because ticking the angle box turns a
    // line-pick command into a one-click command; ckOnStep ranks the two flags the same way.
    if (m_bAngleFix) return 10779;
    if (m_bLinePick) return 10757;
    if (m_bCopy) return m_nPoint <= 0 ? 10755 : 10756;
    return m_nPoint <= 0 ? 10753 : 10754;
}

tagDVT2D CKOpMirror::ckAxisEnd(const tagDVT2D& cursor) const {
    if (!m_bAngleFix || !m_pvtPoint) return cursor;
    // The 10 units only give the axis a direction, since the reflection doesn't depend on the axis
    // length. For 90 degrees and a first point of (5,5) the end is (5,15), apart from rounding.
    const double a = m_dAxisAngle * kMirRadPerDeg;
    const tagDVT2D& p0 = m_pvtPoint[0];
    return {p0.x + 10.0 * std::cos(a), p0.y + 10.0 * std::sin(a)};
}

int CKOpMirror::ckOnStep() {
    if (ckIsOtherDoc() || !m_pvtPoint) return m_nPoint;
    // Line pick finishes in one click: the ends of the line become the axis. If nothing is hit, or
    // the entity is not a CZlLine, the cast yields null and the step passes without an edit.
    if (m_bLinePick && !m_bAngleFix) {
        CZlEntGrp* grp = ckThisEntGrp();
        CZlEnt* ent = nullptr;
        int index = -1;
        tagDVT2D at = m_vtInput;
        auto* line = (grp && grp->ckSelObjLine(&at, &ent, &index, 0, 1, 0)) ? dynamic_cast<CZlLine*>(ent) : nullptr;
        if (line) {
            pt(0) = line->vs();
            pt(1) = line->ve();
            m_nPoint = 2;
            ckGetSelReg2D(&m_regFrame, 0);
            ckDoMirror();
        }
        return CKOpSeledEdit::ckOnStep();
    }
    // The first click stores the axis point and measures the selection. A free axis then waits for
    // a second click, while a fixed angle falls through and mirrors in this same click.
    if (m_nPoint <= 0) {
        pt(0) = pt(1) = m_vtInput;
        m_regFrame.kPreReg();
        ckGetSelReg2D(&m_regFrame, 0);
        m_nPoint = 1;
        ckSetCurPoint(m_vtInput);
        if (!m_bAngleFix) return CKOpSeledEdit::ckOnStep();
    } else if (!m_bAngleFix) {
        // When the angle was fixed after the first point, this click doesn't supply a second
        // point; ckDoMirror derives it from the angle.
        pt(1) = m_vtInput;
    }
    m_nPoint = 2;
    ckDoMirror();
    return CKOpSeledEdit::ckOnStep();
}

int CKOpMirror::ckDoMirror() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return 0;
    if (m_bAngleFix) {
        // Recomputed here because pt(1) may still hold a pointer position written by
        // ckOnMovePoint.
        pt(1) = ckAxisEnd(pt(0));
    } else if (pt(1).x == pt(0).x && pt(1).y == pt(0).y) {
        // Two identical points define no axis, so the command goes back to waiting for the second
        // point and keeps the first.
        m_nPoint = 1;
        return 0;
    }
    // Read before the edit, because the result depends on m_nPoint and on the drag flag, and both
    // are reset at the end of this method.
    const BOOL drag = ckIsDragDraw();
    const tagDVT2D axis[2] = {pt(0), pt(1)};
    CKDReg2D changed;
    changed.kPreReg();
    int done = 0;
    // An axis shorter than the point tolerance on both axes has no usable direction: neither
    // the copy nor the move runs on it.
    if (!mirShortAxis(axis[0], axis[1])) {
        if (m_bCopy) {
            // A copy leaves the selection where it was, so the area to redraw is the reflected
            // frame. For a frame (0,0)-(2,1) and the axis x = 5 that is (8,0)-(10,1). All four
            // corners are reflected because a slanted axis can make any of them the extreme one.
            done = grp->ckCmdCopyMirror(axis, 0, nullptr);
            if (done && opxform::isSet(m_regFrame)) {
                tagDVT2D c[4];
                opxform::scaledCorners(m_regFrame, axis[0], 1.0, c);
                for (auto& p : c) p = mirReflect(p, axis[0], axis[1]);
                changed = opxform::regionOf(c, 4);
            }
        } else {
            done = grp->ckCmdMirror(axis, 0, nullptr);
            if (done && !drag) {
                // The old frame has to be saved before m_regFrame is measured again; both places
                // are redrawn below, otherwise the figure would remain visible at its former
                // position.
                changed = m_regFrame;
                m_regFrame.kPreReg();
                ckGetSelReg2D(&m_regFrame, 0);
            }
        }
        if (done) ckSetModifiedFlag(1);
    }
    if (done) {
        if (drag) {
            ckUpdateDbOpDraw(nullptr);
        } else {
            if (opxform::isSet(changed)) ckUpdateDrawHint4(&changed);
            if (opxform::isSet(m_regFrame)) ckUpdateDrawHint4(&m_regFrame);
        }
    }
    // Step 0 makes the next click start another axis for the same selection.
    pt(0) = pt(1);
    m_nPoint = 0;
    // The flag is static and shared by the commands, so a finished drag must not leave it set.
    _CKMVar::sm_bDragDraw = 0;
    return done;
}

void CKOpMirror::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = m_vtInput;
    // While the second point follows the pointer, the angle of the free axis is shown in the bar
    // and kept in m_dAxisAngle. A pointer exactly on the first point has no direction and leaves
    // the last angle standing.
    if (!ckIsOtherDoc() && m_nPoint == 1 && !m_bAngleFix && m_pvtPoint) {
        const tagDVT2D& p0 = pt(0);
        if (m_vtInput.x != p0.x || m_vtInput.y != p0.y) {
            m_dAxisAngle = _kGetAngleLine2P(p0, m_vtInput) * kMirDegPerRad;
            ckExAngle(this, 0, kMirItemAngle, m_dAxisAngle);
        }
    }
    CKOpMove::ckOnMovePoint(flags);
}

BOOL CKOpMirror::ckIsDragDraw() {
    // With a fixed angle the pointer position alone defines the axis, so dragging can show a
    // result before the first point is set.
    return (kIsDragDraw() && (m_nPoint >= 1 || m_bAngleFix) && !ckIsOtherDoc()) ? 1 : 0;
}

unsigned CKOpMirror::ckGetPmodeFlags() { return (m_bLinePick && !m_bAngleFix) ? 2u : 513u; }

void CKOpMirror::ckClearNaviState() {
    if (!m_bLinePick || m_bAngleFix) {
        CKOpMove::ckClearNaviState();
        return;
    }
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* ent = nullptr;
    int index = -1;
    // Uses the same search as the pick in ckOnStep, but at the mouse position, so the pointer
    // state announces a line under the same test that the click applies.
    tagDVT2D at = m_vtMouse;
    const int found = grp ? grp->ckSelObjLine(&at, &ent, &index, 0, 1, 0) : 0;
    m_navi.m_uNaviEnt = (found && dynamic_cast<CZlLine*>(ent)) ? kMirNaviEnt : 0;
}

int CKOpMirror::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    CKOpMove::ckOnCmdParam(pack);
    pack->ckExchangeDouble(1, m_dAxisAngle, -360.0, 360.0, 45.0);
    return 1;
}

const CKRBarItemDef* CKOpMirror::ckGetRBarDef() {
    switch (m_nCmdID) {
    case 1033:
    case 1034: return kMirBarToMove;
    case 1053:
    case 1054: return kMirBarToCopy;
    case 1035:
    case 1048: return kMirBarAngleToMove;
    default: return kMirBarAngleToCopy;
    }
}

void CKOpMirror::ckDoRBarExchange(CKRBarExchange* ex) {
    // Skips the version in CKOpMove on purpose to be kept in mind: that one would write its
    // rotation state into item 174, which here holds the axis angle.
    CKOperate::ckDoRBarExchange(ex);
    if (ckGetCtrlWnd(kMirItemAngle)) {
        ckSetCtrlRange(kMirItemAngle, -360.0, 360.0);
        ckDDXAngle(ex, kMirItemAngle, m_dAxisAngle, RBX_ROUNDANG);
        BOOL fixed = m_bAngleFix;
        ckDDXCheck(ex, kMirItemAngle, fixed);
        // Direction 1 reads from the bar; in the other direction the local value has merely been
        // shown.
        if (ex->m_nDirection == 1) m_bAngleFix = fixed ? 1 : 0;
    }
    opxform::exchangeCopy(*this, ex);
}

// Returns 0 when there is nothing to preview. A result of 1 with zeroAxis set means that the first
// point exists but the direction doesn't, and then axis and corners stay unfilled.
BOOL CKOpMirror::ckPreviewShape(tagDVT2D axis[2], tagDVT2D corners[4], BOOL* zeroAxis) {
    *zeroAxis = 1;
    if (ckIsOtherDoc() || !m_pvtPoint) return 0;
    if (m_bLinePick && !m_bAngleFix) return 0;
    if (m_nPoint > 1 || (m_nPoint < 1 && !m_bAngleFix)) return 0;
    // Before the first click of a fixed-angle axis, the axis travels with the pointer.
    if (m_nPoint < 1) pt(0) = m_vtInput;
    const tagDVT2D& p0 = pt(0);
    const tagDVT2D end = m_bAngleFix ? ckAxisEnd(p0) : m_vtInput;
    if (end.x == p0.x && end.y == p0.y) return 1;
    *zeroAxis = 0;
    const double angle = m_bAngleFix ? m_dAxisAngle * kMirRadPerDeg : _kGetAngleLine2P(p0, end);
    kGetCLineByAngle(kGetViewCLineHalfLen(m_pBase), m_bAngleFix ? p0 : m_vtInput, axis, angle);
    // The corners are filled only for a set frame, so callers must test m_regFrame before they use
    // them.
    if (opxform::isSet(m_regFrame)) {
        opxform::scaledCorners(m_regFrame, p0, 1.0, corners);
        for (int i = 0; i < 4; ++i) corners[i] = mirReflect(corners[i], p0, end);
    }
    return 1;
}

BOOL CKOpMirror::ckDrawMoveFrame(CKDC& dc) {
    tagDVT2D axis[2], corners[4];
    BOOL zero = 1;
    // The frame is measured on demand, since it may still be empty before the first click.
    if (!opxform::isSet(m_regFrame) && !ckIsOtherDoc()) ckGetSelReg2D(&m_regFrame, 0);
    if (!ckPreviewShape(axis, corners, &zero)) return 1;
    if (opxform::isSet(m_regFrame)) dc.kDrawOpRect(m_regFrame.vmin, m_regFrame.vmax, opxform::opeRop(), opxform::opePen());
    if (zero) return 1;
    opxform::drawLine(dc, axis[0], axis[1]);
    if (opxform::isSet(m_regFrame)) opxform::drawBox(dc, corners);
    return 1;
}

BOOL CKOpMirror::ckGetOpeReg2D(CKDReg2D& region) {
    tagDVT2D axis[2], corners[4];
    BOOL zero = 1;
    if (!ckPreviewShape(axis, corners, &zero)) return 0;
    region.kPreReg();
    // Collects the same parts that ckDrawMoveFrame draws: the frame, the axis line and the
    // reflected box. With no direction yet, the frame is all there is.
    if (opxform::isSet(m_regFrame)) region.kExpand(m_regFrame);
    if (zero) return opxform::isSet(region) ? 1 : 0;
    region.kExpand(2, axis);
    if (opxform::isSet(m_regFrame)) region.kExpand(4, corners);
    return 1;
}

// Goes straight to the selection-edit base and leaves out the redraw or rubber-band erasure of
// CKOpMove::ckResetMove.
void CKOpMirror::ckResetMove() { CKOpSeledEdit::ckBackStep(-1); }

BOOL CKOpMirror::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw() || !m_pvtPoint) return 0;
    double s = 0.0, c = 1.0;
    if (m_bAngleFix) {
        // Angle 0 keeps the exact sine 0 and cosine 1 set above.
        if (m_dAxisAngle != 0.0) {
            s = std::sin(m_dAxisAngle * kMirRadPerDeg);
            c = std::cos(m_dAxisAngle * kMirRadPerDeg);
        }
    } else {
        // The offset divided by its length gives sine and cosine directly: (3,4) has length 5 and
        // yields 0.8 and 0.6. A zero length gives no transform.
        const double dx = m_vtInput.x - pt(0).x, dy = m_vtInput.y - pt(0).y, h = std::hypot(dx, dy);
        if (h == 0.0) return 0;
        s = dy / h;
        c = dx / h;
    }
    tr.ckInitAsMirror(m_nPoint < 1 ? m_vtInput : pt(0), s, c);
    return 1;
}

void CKOpMirror::OnBarAngle() {
    double angle = m_dAxisAngle;
    if (!ckExAngle(this, 1, kMirItemAngle, angle)) return;
    m_dAxisAngle = angle;
    // Entering an angle also fixes it and ticks the box. If the first point is already set,
    // nothing more is needed from the user, so the step is triggered at once.
    m_bAngleFix = 1;
    BOOL fixed = 1;
    ckExCheck(this, 0, kMirItemAngle, fixed);
    if (!ckIsOtherDoc() && m_nPoint == 1) ckOnOpecmdInc(5, nullptr);
}

void CKOpMirror::OnBarAngleCheck() {
    BOOL fixed = m_bAngleFix;
    if (!ckExCheck(this, 1, kMirItemAngle, fixed)) return;
    m_bAngleFix = fixed ? 1 : 0;
    // Unticking leaves the angle value alone and returns the command to a free axis or a line
    // pick. On ticking, a failed read of the field keeps the previous angle.
    if (!m_bAngleFix) return;
    double angle = m_dAxisAngle;
    if (ckExAngle(this, 1, kMirItemAngle, angle)) m_dAxisAngle = angle;
    if (!ckIsOtherDoc() && m_nPoint == 1) ckOnOpecmdInc(5, nullptr);
}

void CKOpMirror::ckBuildMsgMap(CKOpMsgMap& map) {
    // The check box and the edit part report under the same id with different codes. CKOpMove
    // binds the same id and codes to its rotation handlers, so keep this pair ahead of the base
    // call.
    map.On(kMirItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleCheck(); })
        .On(kMirItemAngle, kMirChange, [this](UINT) { OnBarAngle(); });
    CKOpMove::ckBuildMsgMap(map);
}
