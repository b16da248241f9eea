/*
 * Fits the selected entities onto a target axis: points 0 and 1 give the reference axis, points 2
 * and 3 the target, and the selection is turned about point 0 and carried by point 2 minus point
 * 0. Within one drawing ckStepMove collects the four points, then ckDoFit and ckCompleteFit finish
 * the run. With the target in another drawing, the command there takes points 0 and 1 and the
 * mirror mode from the source command, and ckStepMoveSrc does the transfer. ckPreviewShape feeds
 * both the drawing and the redraw region, so the two must keep agreeing on its steps.
 */
#include "cmd/ops/edit/op_free.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_cline.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "db/geom/vec_angle.h"
#include "ui/frame/cmd_target.h"

#include <cmath>

double CKOpFree::s_dFitAngle = 45.0;
int CKOpFree::s_bFitAngleFix = 0;

namespace {

constexpr double kFitRadPerDeg = 0.017453292519943295;
constexpr double kFitDegPerRad = 57.29577951308232;
constexpr int kFitItemAngle = 174;
constexpr int kFitChange = 1;
constexpr LPARAM kFitHintRegNow = 0x10000004;

// The two bars differ only in the first button, which offers the opposite mode: the copy commands
// show 52 (move), the move commands 51 (copy). The angle item holds a number and a check under one
// id.
#define TVAN_FIT_BAR(button, bitmap, tip)                                                                             \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"角度:"), nullptr},     \
        {kFitItemAngle, 44, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kFitBarCopy[] = {TVAN_FIT_BAR(52, 9116, u"移動")};
const CKRBarItemDef kFitBarMove[] = {TVAN_FIT_BAR(51, 9118, u"コピー")};
#undef TVAN_FIT_BAR

// Missing maker arguments count as 0, so an empty list makes CKOpFree(0, 0).
const CKOpMakerRegistration kRegFree("CKOpFree", [](const std::vector<int>& args) -> CKOperate* {
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    return new CKOpFree(arg(0), arg(1));
});

// Exact comparison without a tolerance: two points a hair apart still count as different and give
// a direction.
bool fitSame(const tagDVT2D& a, const tagDVT2D& b) { return a.x == b.x && a.y == b.y; }

// Two equal points have no direction, so 0.0 is returned without asking _kGetAngleLine2P about a
// line of no length.
double fitDir(const tagDVT2D& a, const tagDVT2D& b) { return fitSame(a, b) ? 0.0 : _kGetAngleLine2P(a, b); }

} // namespace

CKOpFree::CKOpFree(int copy, int symbol) : CKOpMove(copy, symbol) {
    // Both values are static, so creating one instance also resets them for a command that is
    // already running.
    s_dFitAngle = 45.0;
    s_bFitAngleFix = 0;
}

BOOL CKOpFree::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                            unsigned autoFlags) {
    // The once-per-run flags are cleared here and nowhere else in this class.
    m_bFrameShifted = 0;
    m_bRegShifted = 0;
    // At least six points are requested whatever the caller passes; the steps here index up to
    // pt(3) without a further check.
    return CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, std::max(pointMax, 6), autoFlags);
}

// Null when the source command is missing or of another class, so callers test the result before
// use.
CKOpFree* CKOpFree::ckSourceFree() { return dynamic_cast<CKOpFree*>(ckGetSourceMove()); }

void CKOpFree::ckInputPointAt(int kind, const tagDVT2D* point) {
    // The framework's signature carries the caller's record for these queries.
    auto* out = const_cast<tagDVT2D*>(point);
    if (kind == 9) {
        CKOpMove* src = ckGetSourceMove();
        // The command's own points serve when the source command has none. The caller's record
        // must have room for two points.
        const tagDVT2D* from = src && src->m_pvtPoint ? src->m_pvtPoint : m_pvtPoint;
        if (out && from) {
            out[0] = from[0];
            out[1] = from[1];
        }
        return;
    }
    if ((kind == 10 || kind == 11) && out && m_pvtPoint) {
        out[0] = pt(3);
        return CKOpMove::ckInputPointAt(kind, nullptr);
    }
    CKOpMove::ckInputPointAt(kind, point);
}

UINT CKOpFree::ckGetCmdNameID() {
    if (ckIsSymbolMode()) return 10065;
    return m_bCopy ? 10085 : 10086;
}

UINT CKOpFree::ckGetModeNameID() {
    switch (m_nCmdID) {
    case 1032: return 10108;
    case 1052: return 10123;
    case 1202: return 10196;
    case 1212: return 10200;
    default: return 0;
    }
}

UINT CKOpFree::ckGetPopupMenuID() {
    switch (m_nCmdID) {
    case 1032: return 472;
    case 1052: return 471;
    case 1202:
    case 1212: return 465;
    default: return 0;
    }
}

UINT CKOpFree::ckGetStepMessageID() {
    static const UINT ids[] = {10741, 10742, 10744, 10745};
    int step = m_nPoint;
    // In another drawing the reference axis is already given, so the prompts start at the third:
    // step 0 there yields 10744. Step 4, held while a fit runs, is clamped to 10745.
    if (ckIsOtherDoc() && step < 2) step = 2;
    return ids[step < 0 ? 0 : (step > 3 ? 3 : step)];
}

double CKOpFree::ckFitAngle(const tagDVT2D& target) const {
    if (s_bFitAngleFix) return s_dFitAngle * kFitRadPerDeg;
    // A reference axis at 30 degrees and a target at 75 give a turn of 45 degrees, returned in
    // radians.
    return fitDir(m_pvtPoint[2], target) - fitDir(m_pvtPoint[0], m_pvtPoint[1]);
}

void CKOpFree::ckApplyFixedAngle(tagDVT2D& p) const {
    // Before step 3 point 2 is not settled, so there is nothing to pin the cursor to.
    if (!s_bFitAngleFix || !m_pvtPoint || m_nPoint < 3) return;
    const double a = s_dFitAngle * kFitRadPerDeg, s = std::sin(a), c = std::cos(a);
    // With the axis (0,0) to (10,0), point 2 at (50,20) and 90 degrees fixed, dx is 10 and dy 0,
    // so p becomes (50,30). The pinned point keeps the length of the reference axis, whatever the
    // cursor's distance.
    const double dx = m_pvtPoint[1].x - m_pvtPoint[0].x, dy = m_pvtPoint[1].y - m_pvtPoint[0].y;
    p = {m_pvtPoint[2].x + dx * c - dy * s, m_pvtPoint[2].y + dx * s + dy * c};
}

void CKOpFree::ckFitCorners(const tagDVT2D& to, double angle, tagDVT2D out[4]) const {
    const CKDReg2D& r = m_regFrame;
    const tagDVT2D base = m_pvtPoint[0];
    const tagDVT2D c[4] = {r.vmin, {r.vmax.x, r.vmin.y}, r.vmax, {r.vmin.x, r.vmax.y}};
    const double s = std::sin(angle), co = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
        tagDVT2D p = c[i];
        // Mode 1 flips x, mode 3 flips y and mode 2 flips both. The flip comes before the turn;
        // the other way round, a single flip would reverse the sense of the turn.
        if (m_nMirror == 2 || m_nMirror == 3) p.y = 2.0 * base.y - p.y;
        if (m_nMirror == 1 || m_nMirror == 2) p.x = 2.0 * base.x - p.x;
        const double dx = p.x - base.x, dy = p.y - base.y;
        // With base (0,0), to (10,0) and 90 degrees, the corner (1,1) lands on (9,1).
        out[i] = {to.x + dx * co - dy * s, to.y + dx * s + dy * co};
    }
}

void CKOpFree::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint) {
        // The cursor is pinned before it is stored, so point 3 and the base class both work with
        // the pinned position.
        ckApplyFixedAngle(m_vtInput);
        if (m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = m_vtInput;
        if (m_nPoint == 3 && !s_bFitAngleFix) {
            double deg = (fitDir(pt(2), pt(3)) - fitDir(pt(0), pt(1))) * kFitDegPerRad;
            // A negative difference gets one full turn: a target at 10 degrees against a reference
            // at 30 gives -20, shown as 340.
            if (deg < 0.0) deg += 360.0;
            s_dFitAngle = deg;
            ckExAngle(this, 0, kFitItemAngle, s_dFitAngle);
        }
    }
    CKOpMove::ckOnMovePoint(flags);
}

BOOL CKOpFree::ckIsDragDraw() { return (kIsDragDraw() && ckGetSourceStep() > 1) ? 1 : 0; }

int CKOpFree::ckGetSourceState() {
    // The selection can be taken to another drawing only once both reference points are given,
    // which is step 2.
    if (m_nPoint != 2 || !m_pBase) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    CKIntAr sorted;
    if (!grp || grp->ckSortGetSelAr(sorted) < 1) return 0;
    // The last argument is 1 for a move and 0 for a copy.
    return m_pBase->ckIsSymbEditAbleSatellite(sorted, nullptr, m_bCopy ? 0 : 1) ? 1 : 0;
}

int CKOpFree::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Only the angle is exchanged here; the fixed flag is not kept with it.
    pack->ckExchangeDouble(0, s_dFitAngle, -360.0, 360.0, 45.0);
    return 1;
}

const CKRBarItemDef* CKOpFree::ckGetRBarDef() {
    return (m_nCmdID == 1032 || m_nCmdID == 1202) ? kFitBarCopy : kFitBarMove;
}

void CKOpFree::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    ckSetCtrlRange(kFitItemAngle, -360.0, 360.0);
    ckDDXAngle(ex, kFitItemAngle, s_dFitAngle, RBX_ROUNDANG);
    BOOL fixed = s_bFitAngleFix;
    ckDDXCheck(ex, kFitItemAngle, fixed);
    // The flag is taken back from the local only in direction 1.
    if (ex->m_nDirection == 1) s_bFitAngleFix = fixed ? 1 : 0;
    // Copy or move is held by the source command, so both buttons show its state and are written
    // only, not read back.
    BOOL copy = src->m_bCopy, move = !src->m_bCopy;
    ckDDXCheck(ex, 51, copy, RBX_WRITEONLY);
    ckDDXCheck(ex, 52, move, RBX_WRITEONLY);
}

// Returns 0 outside steps 1 to 3 and then leaves line unset. The corners are filled only when
// withCorners is set, so callers must test it first.
BOOL CKOpFree::ckPreviewShape(int step, tagDVT2D line[2], tagDVT2D corners[4], BOOL* withCorners, BOOL* withRect) {
    *withCorners = 0;
    *withRect = 0;
    if (!m_pvtPoint || step < 1 || step > 3) return 0;
    const tagDVT2D cursor = m_vtInput;
    const double half = kGetViewCLineHalfLen(m_pBase);
    const bool frame = opxform::isSet(m_regFrame);
    switch (step) {
    case 1:
        // Step 1: the line follows the direction from point 0 to the cursor, and the frame is
        // still at its original place.
        kGetCLineByAngle(half, cursor, line, fitDir(pt(0), cursor));
        *withRect = frame ? 1 : 0;
        return 1;
    case 2:
        // Step 2: the line keeps the reference direction and the frame follows the cursor without
        // turning.
        kGetCLineByAngle(half, cursor, line, fitDir(pt(0), pt(1)));
        if (frame) {
            ckFitCorners(cursor, 0.0, corners);
            *withCorners = 1;
        }
        return 1;
    default: {
        tagDVT2D target = cursor;
        ckApplyFixedAngle(target);
        kGetCLineByAngle(half, target, line, fitDir(pt(2), target));
        if (frame) {
            // Step 3: the frame is held at point 2 and only turns; the pinned target makes this
            // follow a fixed angle too.
            ckFitCorners(pt(2), fitDir(pt(2), target) - fitDir(pt(0), pt(1)), corners);
            *withCorners = 1;
        }
        return 1;
    }
    }
}

BOOL CKOpFree::ckDrawMoveFrame(CKDC& dc) {
    if (m_bSuspended || !m_pvtPoint) return 1;
    if (m_nPoint <= 0) {
        // While the selection can still change, the frame is taken again on each draw. In another
        // drawing there is no selection of this command to measure.
        if (!ckIsOtherDoc()) ckCalcFrameReg();
        return 1;
    }
    // The symbol commands take the reference axis into the frame once per run.
    if (ckIsSymbolMode() && m_nPoint >= 2 && !m_bFrameShifted && opxform::isSet(m_regFrame)) {
        // Drawing repeats with each cursor move, so without this flag the frame would drift by one
        // axis length per redraw.
        m_bFrameShifted = 1;
        const double dx = pt(1).x - pt(0).x, dy = pt(1).y - pt(0).y;
        m_regFrame.vmin.x += dx;
        m_regFrame.vmax.x += dx;
        m_regFrame.vmin.y += dy;
        m_regFrame.vmax.y += dy;
    }
    tagDVT2D line[2], corners[4];
    BOOL withCorners = 0, withRect = 0;
    if (!ckPreviewShape(m_nPoint, line, corners, &withCorners, &withRect)) return 1;
    if (withRect) dc.kDrawOpRect(m_regFrame.vmin, m_regFrame.vmax, opxform::opeRop(), opxform::opePen());
    opxform::drawLine(dc, line[0], line[1]);
    if (withCorners) opxform::drawBox(dc, corners);
    return 1;
}

BOOL CKOpFree::ckDrawMoveFrameSrc(CKDC& dc) {
    CKOpFree* src = ckSourceFree();
    if (!src || !src->m_pvtPoint || !m_pvtPoint || !ckGetSourceStateIf()) return 1;
    // The axis, frame and mirror mode are copied on each draw, so a change in the source command
    // shows at the next redraw.
    pt(0) = src->m_pvtPoint[0];
    pt(1) = src->m_pvtPoint[1];
    m_regFrame = src->m_regFrame;
    m_nMirror = src->m_nMirror;
    // The target drawing starts at step 2. ckPreviewShape therefore cannot ask for the plain
    // rectangle here, and withRect is not looked at.
    if (m_nPoint < 2) m_nPoint = 2;
    tagDVT2D line[2], corners[4];
    BOOL withCorners = 0, withRect = 0;
    if (!ckPreviewShape(m_nPoint, line, corners, &withCorners, &withRect)) return 1;
    opxform::drawLine(dc, line[0], line[1]);
    if (withCorners) opxform::drawBox(dc, corners);
    return 1;
}

BOOL CKOpFree::ckGetOpeReg2D(CKDReg2D& region) {
    if (!m_pvtPoint || m_bSuspended) return 0;
    region.kPreReg();
    if (m_nPoint <= 0) {
        if (ckIsOtherDoc()) return 0;
        return ckGetSelReg2D(&region, 1);
    }
    tagDVT2D line[2], corners[4];
    BOOL withCorners = 0, withRect = 0;
    if (!ckPreviewShape(m_nPoint, line, corners, &withCorners, &withRect)) return 0;
    region.kExpand(2, line);
    if (withCorners) region.kExpand(4, corners);
    if (withRect) region.kExpand(m_regFrame);
    // The region has its own flag apart from the frame's, because drawing and region queries may
    // come in either order.
    if (ckIsSymbolMode() && m_nPoint >= 2 && !m_bRegShifted) {
        m_bRegShifted = 1;
        const double dx = pt(1).x - pt(0).x, dy = pt(1).y - pt(0).y;
        region.vmin.x += dx;
        region.vmax.x += dx;
        region.vmin.y += dy;
        region.vmax.y += dy;
    }
    return 1;
}

// Takes one click in the source drawing. A rejected click returns the current step with nothing
// changed, so the user can click again.
int CKOpFree::ckStepMove() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_bSuspended || !grp || !m_pvtPoint) return m_nPoint;
    const tagDVT2D click = m_vtInput;
    switch (m_nPoint) {
    case 0:
        if (grp->ckGetSelCn() < 1) return 0;
        ckCalcFrameReg();
        // Point 1 starts on the click too, so it holds a valid position before the cursor moves.
        pt(0) = pt(1) = click;
        break;
    case 1:
        // A reference axis of no length would have no direction to measure the turn from.
        if (fitSame(click, pt(0))) return m_nPoint;
        pt(1) = pt(2) = click;
        break;
    case 2: pt(2) = pt(3) = click; break;
    default: {
        tagDVT2D target = click;
        ckApplyFixedAngle(target);
        if (fitSame(target, pt(2))) return m_nPoint;
        pt(3) = target;
        m_nPoint = 4;
        // The frame is saved before the fit because ckCompleteFit needs the area the entities
        // occupied beforehand.
        const CKDReg2D oldFrame = m_regFrame;
        ckDoFit();
        _CKMVar::sm_bDragDraw = 0;
        // The qualified call goes past CKOpMove to the step handling below it.
        const int r = CKOpSeledEdit::ckOnStep();
        ckCompleteFit(oldFrame);
        return r;
    }
    }
    ckSetCurPoint(click);
    ++m_nPoint;
    return CKOpSeledEdit::ckOnStep();
}

int CKOpFree::ckDoFit() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    const double angle = ckFitAngle(pt(3));
    // The turn is about point 0 and the shift is point 2 minus point 0, so point 0 ends exactly on
    // point 2. The scale stays 1.0.
    const tagDVT2D vec{pt(2).x - pt(0).x, pt(2).y - pt(0).y};
    const int mirrorH = (m_nMirror == 2 || m_nMirror == 3) ? 1 : 0;
    const int mirrorV = (m_nMirror == 1 || m_nMirror == 2) ? 1 : 0;
    const double s = std::sin(angle), c = std::cos(angle);
    int done = 0;
    if (m_bCopy) {
        // The symbol calls take the sine and cosine instead of the angle and receive no mirror
        // flags.
        done = ckIsSymbolMode() ? grp->ckCmdCopyRotSymb(pt(0), s, c, 0, &vec)
                                : grp->ckCmdCopyTrans(pt(0), vec, 1.0, angle, mirrorH, mirrorV, 0, nullptr);
    } else {
        done = ckIsSymbolMode() ? grp->ckCmdRotateSymb(pt(0), s, c, nullptr, 0, &vec, nullptr)
                                : grp->ckCmdMoveTrans(pt(0), vec, 1.0, angle, mirrorH, mirrorV, 0, nullptr);
        // A move uses up the mirror mode; a copy keeps it for the next placement.
        m_nMirror = 0;
    }
    if (done) ckSetModifiedFlag(1);
    return done;
}

void CKOpFree::ckCompleteFit(const CKDReg2D& oldFrame) {
    CKDReg2D now;
    now.kPreReg();
    if (opxform::isSet(oldFrame)) {
        tagDVT2D corners[4];
        // ckFitCorners reads m_regFrame, so the old frame is put back before the corners are
        // worked out.
        m_regFrame = oldFrame;
        ckFitCorners(pt(2), fitDir(pt(2), pt(3)) - fitDir(pt(0), pt(1)), corners);
        now = opxform::regionOf(corners, 4);
    }
    m_nPoint = 0;
    // After a copy the selection has not moved, so the restored frame still fits; after a move it
    // is measured again.
    if (!m_bCopy) ckCalcFrameReg();
    if (opxform::isSet(oldFrame)) ckUpdateDrawHint4(&oldFrame);
    if (opxform::isSet(now)) ckUpdateDrawHint4(&now);
}

int CKOpFree::ckStepMoveSrc() {
    CKOpFree* src = ckSourceFree();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!src || src == this || !src->m_pvtPoint || !m_pvtPoint || !grp) return m_nPoint;
    // After the first target click the source command is suspended by this method, and that alone
    // is enough to let the second click through.
    if (!ckGetSourceStateIf() && !src->m_bSuspended) return m_nPoint;
    pt(0) = src->m_pvtPoint[0];
    pt(1) = src->m_pvtPoint[1];
    m_nMirror = src->m_nMirror;
    if (m_nPoint < 2) m_nPoint = 2;
    tagDVT2D click = m_vtInput;
    if (m_nPoint == 2) {
        pt(2) = pt(3) = click;
        m_nPoint = 3;
        // While suspended, the source command ignores clicks and draws no preview of its own.
        src->m_bSuspended = 1;
        return m_nPoint;
    }
    if (m_nPoint != 3) {
        m_nPoint = 1;
        ckRefreshPropSheet(1, 1);
        return m_nPoint;
    }
    ckApplyFixedAngle(click);
    if (fitSame(click, pt(2))) return m_nPoint;
    pt(3) = click;
    m_nPoint = 4;
    const double angle = ckFitAngle(pt(3));
    const tagDVT2D vec{pt(2).x - pt(0).x, pt(2).y - pt(0).y};
    const int mirrorH = (m_nMirror == 2 || m_nMirror == 3) ? 1 : 0;
    const int mirrorV = (m_nMirror == 1 || m_nMirror == 2) ? 1 : 0;
    CKDReg2D old;
    old.kPreReg();
    // The old region must be read before the transfer, since a move takes the entities out of the
    // source drawing.
    const BOOL hadOld = src->ckGetSelReg2D(&old, 0);
    CZilView* srcView = src->ckGetView();
    CZilDoc* srcDoc = ckGetSrcDoc();
    CZlBase* from = ckGetSrcBase();
    const int copy = src->m_bCopy;
    int done = 0;
    if (ckIsSymbolMode())
        done = copy ? grp->ckCmdCopyMovSymbEx(from, vec, 0, 0, &pt(0), angle)
                    : grp->ckCmdMoveSymbEx(from, vec, 0, &pt(0), angle);
    else if (copy)
        done = grp->ckCmdCopyTransEx(from, pt(0), vec, 1.0, angle, mirrorH, mirrorV, 0);
    else
        done = grp->ckCmdMoveTransEx(from, pt(0), vec, 1.0, angle, mirrorH, mirrorV, 0);
    // Both commands return to step 0 whether or not the transfer succeeded.
    src->m_bSuspended = 0;
    src->m_nPoint = 0;
    m_nPoint = 0;
    if (done) {
        ckSetModifiedFlag(1);
        // Only a move changes the source drawing, so only then is it marked as modified and the
        // mirror mode cleared.
        if (!copy) {
            src->m_nMirror = 0;
            m_nMirror = 0;
            if (srcDoc) srcDoc->SetModifiedFlag(1);
            ckChxAllOpeDocSrc(m_pDoc);
        }
        CKDReg2D now;
        now.kPreReg();
        if (ckGetSelReg2D(&now, 0)) ckUpdateDrawHint4(&now);
    }
    _CKMVar::sm_bDragDraw = 0;
    if (srcDoc && hadOld) srcDoc->czUpdateDraw(srcView, kFitHintRegNow, &old);
    return m_nPoint;
}

int CKOpFree::ckBackStepMove(int n) {
    const int result = CKOpSeledEdit::ckBackStep(n);
    if (result < 0) {
        m_nPoint = -1;
        if (m_pDoc) m_pDoc->ckExClearSel(0, 0, 0);
        return -1;
    }
    if (result == 0) m_nMirror = 0;
    return result;
}

int CKOpFree::ckBackStepMoveSrc(int n) {
    const int result = CKOpSeledEdit::ckBackStep(n);
    CKOpFree* src = ckSourceFree();
    // Still inside the target axis: the step back stays in this drawing and the source command is
    // released.
    if (result > 1) {
        if (src) src->m_bSuspended = 0;
        return result;
    }
    if (!src || src == this) return result;
    src->m_bSuspended = 0;
    // There is no target point left to undo, so the step back continues in the source command,
    // into its reference axis or selection.
    const int back = src->ckBackStepMove(n);
    m_nPoint = back < 0 ? back : 0;
    if (back >= 0) ckRefreshPropSheet(1, 1);
    return back;
}

BOOL CKOpFree::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw() || !m_pvtPoint) return 0;
    CKOpFree* src = ckSourceFree();
    if (src && src != this && src->m_pvtPoint) {
        pt(0) = src->m_pvtPoint[0];
        pt(1) = src->m_pvtPoint[1];
    }
    const int mirrorH = (m_nMirror == 2 || m_nMirror == 3) ? 1 : 0;
    const int mirrorV = (m_nMirror == 1 || m_nMirror == 2) ? 1 : 0;
    // In another drawing the steps below 2 count as 2, as in ckGetStepMessageID.
    const int step = (ckIsOtherDoc() && m_nPoint < 2) ? 2 : m_nPoint;
    tagDVT2D cursor = m_vtInput;
    if (step == 2) {
        // Step 2 shifts point 0 to the cursor with sine 0 and cosine 1, so nothing turns yet.
        tr.ckInitAs(pt(0), tagDVT2D{cursor.x - pt(0).x, cursor.y - pt(0).y}, 0.0, 1.0, 1.0, mirrorH, mirrorV);
        return 1;
    }
    if (step != 3) return 0;
    ckApplyFixedAngle(cursor);
    const double a = fitDir(pt(2), cursor) - fitDir(pt(0), pt(1));
    // Step 3 fixes the shift at point 2; only the sine and cosine still follow the cursor.
    tr.ckInitAs(pt(0), tagDVT2D{pt(2).x - pt(0).x, pt(2).y - pt(0).y}, std::sin(a), std::cos(a), 1.0, mirrorH,
                mirrorV);
    return 1;
}

void CKOpFree::OnBarCopyToggle() {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    // The toggle acts on the source command, so pressing it in the target drawing changes the
    // whole run.
    src->m_bCopy = src->m_bCopy ? 0 : 1;
    BOOL copy = src->m_bCopy, move = !src->m_bCopy;
    ckExCheck(this, 0, 51, copy);
    ckExCheck(this, 0, 52, move);
    ckShowStatus();
}

void CKOpFree::OnBarAngle() {
    if (!ckGetSourceMove()) return;
    double angle = s_dFitAngle;
    if (!ckExAngle(this, 1, kFitItemAngle, angle)) return;
    s_dFitAngle = angle;
    // Entering an angle also fixes it; otherwise ckOnMovePoint would overwrite it at the next
    // cursor move in step 3.
    s_bFitAngleFix = 1;
    BOOL fixed = 1;
    ckExCheck(this, 0, kFitItemAngle, fixed);
}

void CKOpFree::OnBarAngleCheck() {
    if (!ckGetSourceMove()) return;
    BOOL fixed = s_bFitAngleFix;
    if (!ckExCheck(this, 1, kFitItemAngle, fixed)) return;
    s_bFitAngleFix = fixed ? 1 : 0;
    if (!s_bFitAngleFix) return;
    double angle = s_dFitAngle;
    // On fixing, the field is read again so that the angle in use is the one on display. If it
    // cannot be read, the former angle stays.
    if (ckExAngle(this, 1, kFitItemAngle, angle)) s_dFitAngle = angle;
}

void CKOpFree::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kFitItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleCheck(); })
        .On(kFitItemAngle, kFitChange, [this](UINT) { OnBarAngle(); });
    CKOpMove::ckBuildMsgMap(map);
}
