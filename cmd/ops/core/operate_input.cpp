// Pointer and key input of the operations: window positions to drawing points, the click
// snap of the exclusive-or model, the navigation of the overlay model with its cursors, the
// Shift toggle of drag drawing, coordinates typed as values, and the view's in-place text edit
// box as the text commands use it. The snaps themselves are the drawing's (ckSnapPoint,
// ckSnapNavPoint, czNaviDir); the rubber band and the overlay are drawn by operate_draw.cpp.

#include "cmd/ops/core/operate.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"
#include "platform/cursor_pos.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_edit.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>

#include <cmath>

namespace {

constexpr UINT kMkCtrl = 0x8;
constexpr UINT kMkAlt = 0x20;
constexpr UINT kVkShiftOperateInput = 16;
// Guide bits of the navigation: the kinds of guides and the horizontal and vertical locks.
constexpr UINT kGuideBits = 0x3F0;
constexpr UINT kGuideH = 0x100, kGuideV = 0x200;
constexpr UINT kTermBits = 0xF00;
// Cursors of the snaps.
constexpr int kCurFound = 7019, kCurAutoFirst = 7014, kCurAutoNext = 7018, kCurNoPoint = 7032;
constexpr int kCurNaviNone = 6400, kCurNaviSelect = 6401, kCurNaviPick = 7028;
constexpr double kRadToDeg = 57.29577951308232, kDegToRad = 0.017453292519943295;
// Enlargement of the hidden text box's rectangle when it is invalidated.
constexpr int kEditMargin = 10;

// Shift was last released (a key-down then toggles drag drawing; auto-repeat does not).
int g_shiftReleased = 1;
// The coordinate mode of typed values when a command names no combo.
int g_lastCoordMode = 0;

// The modifier keys as the input being handled left them (what its events carried): asking
// the window system instead waits for its answer on every pointer move.
BOOL modifierHeld(Qt::KeyboardModifier m) { return (QGuiApplication::keyboardModifiers() & m) ? 1 : 0; }

// The command's view while its document still has it.
CZilView* liveView(const CKOperate& op) {
    return (op.m_pView && op.m_pDoc && op.m_pDoc->ckIsValidView(op.m_pView)) ? op.m_pView : nullptr;
}

// Zeros as +0: the view's y axis runs downwards, so a point on the x axis comes out with
// y = -0, and rounding small negatives to the grid gives -0 too.
tagDVT2D plusZeros(tagDVT2D p) {
    // Under the default rounding, -0 + 0 gives +0 and other values stay as they are, so no test is
    // needed. A floating-point option that lets additions of zero be dropped would undo this.
    p.x += 0.0;
    p.y += 0.0;
    return p;
}

tagDVT2D drawingPoint(const CZilView* view, int x, int y) {
    tagDVT2D p{0.0, 0.0};
    view->kDCtoMM(CPoint(x, y), p);
    return plusZeros(p);
}

// Without a drawing there is no grid to ask for, so the point passes through unrounded and just
// its zeros are normalized.
tagDVT2D snapRound(const CZlBase* base, const tagDVT2D& p) {
    tagDVT2D out = p;
    if (base) base->ckGetCZlEnv()->_ckSnapRound(p, out);
    return plusZeros(out);
}

// The orthogonal lock through base: the larger offset wins, equal offsets go vertical. TRUE
// when the point became horizontal.
bool orthogonal(const tagDVT2D& base, tagDVT2D& p) {
    // With base (10, 10) and p (14, 13) the offsets are 4 and 3, so p becomes (14, 10) and the
    // result is true. With p (13, 13) the strict comparison fails and p becomes (10, 13).
    if (std::fabs(p.y - base.y) < std::fabs(p.x - base.x)) {
        p.y = base.y;
        return true;
    }
    p.x = base.x;
    return false;
}

// The index (1-10) of two combined guides, 0 for anything else.
int guideIndex(UINT guide) { return CZlEntGrp::s_czNaviComb(guide); }

// The cursor of the first guide bit (0x10, 0x20, 0x40, 0x80, 0x100, 0x200 in this order) from
// a table of six, other when none.
int byGuide(UINT guide, const int (&table)[6], int other) {
    // The lowest set bit decides: guide 0x120 stops at i = 1 (0x20) and gives table[1], although
    // 0x100 is set as well.
    for (int i = 0; i < 6; ++i)
        if (guide & (0x10u << i)) return table[i];
    return other;
}

} // namespace

// ---- keys held now, cursors, the last coordinate mode ----

BOOL kIsCtrlDown() { return modifierHeld(Qt::ControlModifier); }
BOOL kIsShiftDown() { return modifierHeld(Qt::ShiftModifier); }

// Exchanges three snap cursors while the region switch is on. Size 0 selects the first number of
// each pair and size 2 the second, so 7014 becomes 7027 or 7022; another size changes nothing. The
// no-point cursor is exchanged only when the caller passes noPoint, as ckOnSetNaviCursor does.
int ckPmodeRegCursorID(int cursorId, BOOL noPoint) {
    if (!_CKMVar::sm_bPmodeRegSw) return cursorId;
    const int size = _CKMVar::sm_iPmodeRegSize;
    if (size != 0 && size != 2) return cursorId;
    const bool small = size == 0;
    switch (cursorId) {
    case kCurAutoFirst: return small ? 7027 : 7022;
    case kCurAutoNext: return small ? 7026 : 7024;
    case kCurNoPoint: return noPoint ? (small ? 7034 : 7033) : cursorId;
    default: return cursorId;
    }
}

int ckGetLastCoordMode() { return g_lastCoordMode; }
// A mode outside 0 to 3 is ignored and the last good one stays, because the conversions below use
// this value without checking it again.
void ckSetLastCoordMode(int mode) {
    if (mode >= 0 && mode <= 3) g_lastCoordMode = mode;
}

// ---- mouse slots ----

void CKOperate::ckPreLButtonDown() {
    // The figure has to go before the click changes the points it is drawn from. ckOnLButtonDown
    // comes here only in the exclusive-or model; its overlay branch calls ckRedrawOpe(0) itself,
    // after the click has been accepted.
    if (ckIsOverlayMode())
        ckRedrawOpe(1);
    else
        ckEraseRubber();
}

// An inverting figure disappears only when it is drawn again from the same points. It is therefore
// taken off here, before the snap of the new position overwrites them.
void CKOperate::ckPreMouseMove() {
    if (ckIsOverlayMode())
        ckClearCapture(nullptr);
    else
        ckEraseRubber();
}

void CKOperate::ckOnMovePoint(UINT flags) {
    (void)flags;
    // Puts back the band that ckPreMouseMove erased, now at the new point. In the overlay model
    // nothing is drawn here; ckOnMouseMove asks for the repaint after this call.
    if (!ckIsOverlayMode()) ckDrawRubber(0);
    if (m_pDoc && m_pDoc == CZilDoc::s_ckGetActiveDocument()) {
        ckShowStatus();
        ckRefreshPropSheet(0, 1);
    }
}

BOOL CKOperate::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    (void)view;
    if (!liveView(*this) || !ckIsReady()) return 0;
    if (!ckIsOverlayMode()) {
        // The snap looks for Alt in flags, next to the Ctrl bit, so the held key is added there
        // first.
        if (modifierHeld(Qt::AltModifier)) flags |= kMkAlt;
        ckPreLButtonDown();
        // The band is already off the screen at this point, so a refused click has to draw it
        // again or it would be missing until the next move.
        if (ckSnapClickPoint(flags, x, y, 0))
            ckOnLPoint(flags);
        else
            ckDrawRubber(0);
        return 1;
    }
    // The overlay model does not snap again on a click: x and y go unused, and the point and
    // navigation state left by the last ckOnMouseMove are judged and entered. A refused click
    // still returns 1.
    if (ckIsNaviClickOK()) {
        // The first of two picked elements keeps its highlight.
        if (!(m_navi.m_iPmode == 5 && m_navi.m_iSnapKind == 13)) ckRedrawOpe(0);
        ckOnLPoint(flags);
    }
    return 1;
}

// The other buttons: the base hooks before the point operation.
BOOL CKOperate::ckOnLButtonUp(UINT flags, int, int, CZilView*) {
    if (!ckIsReady()) return 0;
    ckPreLButtonUp();
    ckOnLUpPoint(flags);
    return 1;
}

BOOL CKOperate::ckOnRButtonDown(UINT flags, int, int, CZilView*) {
    if (!ckIsReady()) return 0;
    ckPreRButtonDown();
    ckOnRPoint(flags);
    return 1;
}

BOOL CKOperate::ckOnRButtonUp(UINT flags, int, int, CZilView*) {
    if (!ckIsReady()) return 0;
    ckPreRButtonUp();
    ckOnRUpPoint(flags);
    return 1;
}

// Double clicks: the base ignores them (the first press has entered its point).
BOOL CKOperate::ckOnLButtonDblClk(UINT, int, int, CZilView*) { return 0; }
BOOL CKOperate::ckOnRButtonDblClk(UINT, int, int, CZilView*) { return 0; }

BOOL CKOperate::ckOnMouseMove(UINT flags, int x, int y, CZilView* view) {
    (void)view;
    CZilView* v = liveView(*this);
    if (!v || !ckIsReady()) return 0;
    if (modifierHeld(Qt::AltModifier)) flags |= kMkAlt;
    if (!ckIsOverlayMode()) {
        // The band comes off before the view may scroll and before the snap moves the points, so
        // that the second drawing covers the first exactly.
        ckPreMouseMove();
        v->ckMouseScroll(CPoint(x, y));
        ckSnapClickPoint(flags, x, y, 1);
        ckOnMovePoint(flags);
        return 1;
    }
    if (ckIsDragDraw()) {
        v->ckMouseScroll(CPoint(x, y));
        ckPreparePick(v);
        m_vtMouse = m_vtInput = drawingPoint(v, x, y);
        ckUpdateNavi(flags, v, 1);
        ckOnMovePoint(flags);
        // Null stands for the whole overlay, which is why this path collects no regions before and
        // after the move.
        ckUpdateOpeDraw(nullptr);
        return 1;
    }
    ckClearCapture(v);
    _CZlHintRegs regs;
    // The regions are collected twice into one set: here those of the old overlay, and after
    // ckOnMovePoint those of the new one. Without this first call the figure at the previous
    // position would stay on the screen.
    ckAddOpeRegs(regs, 0);
    // The scroll comes before the conversion to a drawing point, because it can change which part
    // of the drawing lies under x, y.
    v->ckMouseScroll(CPoint(x, y));
    ckPreparePick(v);
    m_vtMouse = m_vtInput = drawingPoint(v, x, y);
    ckUpdateNavi(flags, v, 1);
    ckOnMovePoint(flags);
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    // The inverting figure goes on last, over the updated overlay. It was taken off at the start
    // of the move, while its old points were still in place.
    ckDrawCapture(v);
    return 1;
}

BOOL CKOperate::ckMoveCursorTo(const tagDVT2D& point) {
    CZilView* v = liveView(*this);
    if (!v) return 0;
    tagDVT2D d{0.0, 0.0};
    v->kMMtoDC(point, d);
    // Keeps values that do not fit an int, or make no sense as a pixel, away from the rounding
    // below: a point that maps to x = 2.5e6 returns 0 and the pointer stays where it is.
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || std::fabs(d.x) > 1e6 || std::fabs(d.y) > 1e6) return 0;
    const QPoint global = v->mapToGlobal(QPoint(int(std::lround(d.x)), int(std::lround(d.y))));
    QCursor::setPos(global);
    plat::forgetCursorPos();
    // A window system may refuse to move the pointer, so the position is read back and success is
    // reported only when it really is the one asked for.
    return QCursor::pos() == global ? 1 : 0;
}

// ---- keys ----

void CKOperate::ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) {
    (void)modifiers;
    if (key != kVkShiftOperateInput || !view) return;
    const int before = _CKMVar::sm_bDragDraw;
    if (down) {
        // Shift works as a latch. Holding it sends down, down, down: the first turns drag drawing
        // from 0 to 1 and clears g_shiftReleased, the repeats change nothing, and the release only
        // arms the next press.
        if (g_shiftReleased) _CKMVar::sm_bDragDraw = _CKMVar::sm_bDragDraw ? 0 : 1;
        g_shiftReleased = 0;
    } else {
        g_shiftReleased = 1;
    }
    // When drag drawing has just been switched off, the whole overlay is repainted once, since
    // ordinary moves then go back to repainting collected regions.
    if (before && !_CKMVar::sm_bDragDraw) ckUpdateOpeDraw(nullptr);
    // A move is replayed at the pointer's present place, so that the figure follows the new
    // setting without waiting for the pointer to move.
    const QPoint at = view->mapFromGlobal(QCursor::pos());
    ckOnMouseMove(0, at.x(), at.y(), m_pView);
}

BOOL CKOperate::ckIsNeedExecKeyProc(UINT key, UINT modifiers) {
    (void)key;
    (void)modifiers;
    return 0;
}

// ---- the click snap (exclusive-or model) ----

BOOL CKOperate::ckSnapClickPoint(UINT flags, int x, int y, int setCursor) {
    CZilView* v = liveView(*this);
    CZlEntGrp* grp = ckThisEntGrp();
    if (!v || !ckIsReady() || !grp) return 0;
    const int mode = _CKMVar::sm_iPmode;
    // Alt only switches the snap off here. It does not switch it on in mode 0, unlike in
    // ckGetPmode, where it works in both directions.
    const bool autoSnap = ckIsPmodeEnabled() && mode != 0 && !(flags & kMkAlt);
    const int onEnt = (_CKMVar::sm_uAutoOpt & 4u) ? 1 : 0;
    BOOL result = 1;
    bool found = false;
    ckPreparePick(v);
    // Nothing found: refused unless free points are allowed in automatic mode.
    const BOOL missed = mode == 1 ? (_CKMVar::sm_bAutoOptFree ? 1 : 0) : ((flags & kMkAlt) ? 1 : 0);
    tagDVT2D base{0.0, 0.0};
    // Ctrl locks the point to the horizontal or vertical through the step's base point. Before a
    // first point exists, or when the step has no base, Ctrl is ignored and the ordinary snap
    // below is used.
    if ((flags & kMkCtrl) && ckHasPoint() && ckGetStepBasePoint(&base)) {
        m_vtMouse = drawingPoint(v, x, y);
        if (autoSnap) {
            found = grp->ckSnapPoint(&m_vtMouse, &m_vtCursor, 1, _CKMVar::sm_bAutoOptFree, onEnt) != 0;
            if (!found) {
                m_vtCursor = snapRound(m_pBase, m_vtMouse);
                result = missed;
            }
        } else {
            m_vtCursor = snapRound(m_pBase, m_vtMouse);
        }
        // The lock comes after the snap and the rounding, so the point ends exactly on the base's
        // line even when the base is off the grid. Base (10.3, 5) with a snapped point (20, 8)
        // gives (20, 5).
        orthogonal(base, m_vtCursor);
        m_vtInput = m_vtCursor;
    } else {
        m_vtMouse = drawingPoint(v, x, y);
        if (!autoSnap) {
            m_vtMouse = snapRound(m_pBase, m_vtMouse);
            m_vtInput = m_vtMouse;
        } else {
            found = grp->ckSnapPoint(&m_vtMouse, &m_vtInput, 1, _CKMVar::sm_bAutoOptFree, onEnt) != 0;
            if (!found) {
                // The rounded position is stored even when the click will be refused, so the band
                // still follows the pointer.
                m_vtInput = snapRound(m_pBase, m_vtMouse);
                // This branch runs only without Alt, so outside mode 1 a miss is refused; in mode
                // 1 sm_bAutoOptFree decides.
                result = missed;
            }
        }
        m_vtCursor = m_vtMouse;
    }
    if (setCursor) {
        // Moves pass setCursor 1 and clicks 0. Mode 3 does not show the found cursor: even after a
        // hit it shows the first or next shape, chosen by whether a point has been entered.
        if (!autoSnap)
            ckSetCursor(ckGetCursorID());
        else
            ckSetCursor(found && mode != 3 ? kCurFound : (m_nPoint <= 0 ? kCurAutoFirst : kCurAutoNext));
    }
    return result;
}

// Snaps or rounds *point in place, then sets the matching cursor and returns its number. Snapping
// off, mode 0 or no entity group leads to plain rounding with the command's own cursor; a null
// point returns 0 and leaves the cursor alone.
int CKOperate::ckSnapCursor(tagDVT2D* point, BOOL snap) {
    if (!point) return 0;
    const int mode = _CKMVar::sm_iPmode;
    CZlEntGrp* grp = ckThisEntGrp();
    int cursor = 0;
    if (snap && mode != 0 && grp) {
        ckPreparePick(liveView(*this));
        tagDVT2D out = *point;
        const int onEnt = (_CKMVar::sm_uAutoOpt & 4u) ? 1 : 0;
        const int found = grp->ckSnapNavPoint(mode, point, &out, m_navi, onEnt);
        *point = found ? out : snapRound(m_pBase, *point);
        cursor = found && mode != 3 ? kCurFound : (m_nPoint <= 0 ? kCurAutoFirst : kCurAutoNext);
    } else {
        *point = snapRound(m_pBase, *point);
        cursor = ckGetCursorID();
    }
    ckSetCursor(cursor);
    return cursor;
}

// ---- the navigation (overlay model) ----

void CKOperate::ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) {
    const unsigned pf = ckGetPmodeFlags();
    const BOOL enabled = ckIsPmodeEnabled();
    int m = 0;
    if (pf & 0x1) {
        m = _CKMVar::sm_iPmode;
        // Alt turns snapping off, or on in the free mode.
        if (flags & kMkAlt) m = m == 0 ? 1 : 0;
        // Stands after the Alt swap, so that Alt cannot turn snapping on in a command that has it
        // disabled.
        if (!enabled) m = 0;
    }
    unsigned a = 0;
    // The guides depend on the mode left after the Alt swap: in mode 4, Alt makes m zero and so
    // drops the guides too, while in mode 0 it makes m 1 and can bring them in.
    if ((pf & 0x200) && ((m == 1 && !_CKMVar::sm_bAutoOld) || m == 4)) a = enabled ? (_CKMVar::sm_uAutoOpt & 0x3F0u) : 0;
    unsigned e = ((pf & 0x100) && m == 1 && (_CKMVar::sm_uAutoOpt & 0x8u)) ? 15u : 0u;
    // Replaces the value above rather than adding to it: a command with flag 0x2 gets 0xF00
    // whatever the mode and options say.
    if (pf & 0x2) e = 0xF00u;
    if (mode) *mode = m;
    if (autoOpt) *autoOpt = a;
    if (extra) *extra = e;
}

void CKOperate::ckUpdateNavi(UINT flags, CZilView* view, int postCursor) {
    // The order of the steps matters. The request fields are filled first because the snap reads
    // them; then come the snap, the Ctrl lock and the guides, and grid rounding is last because it
    // applies only to a point that none of them has placed. m_vtMouse and m_vtInput must already
    // hold the pointer's position.
    int mode = 0;
    unsigned autoOpt = 0, extra = 0;
    ckGetPmode(flags, &mode, &autoOpt, &extra);
    m_navi.m_iPmode = mode;
    m_navi.m_uGuideOpt = autoOpt;
    m_navi.m_uNaviReq = extra;
    const int regSw = _CKMVar::sm_bPmodeRegSw;
    // The switch is shared by all commands and is only lent to this call: it is put back near the
    // end, so a return in between would leave it off everywhere. While it is off, ckCalcNaviDir is
    // skipped as well.
    if (ckIsPmodeRegOff()) _CKMVar::sm_bPmodeRegSw = 0;

    m_navi.m_uGuide = 0;
    m_navi.m_uNaviEnt = 0;
    m_navi.m_uMouseFlags = int(flags);
    const double length = ckGetNaviLength(m_navi.m_dAngPitch);
    // A nonzero length must not truncate to 0, which would count as no length and let the Ctrl
    // lock below act. So 0.4 and -0.5 give 1, 12.7 gives 12, and only 0.0 gives 0.
    m_navi.m_nNaviLen = length == 0.0 ? 0 : (std::fabs(length) < 1.0 ? 1 : int(length));
    m_navi.m_bDual = (_CKMVar::sm_bAutoDual && !_CKMVar::sm_bAutoOld && mode == 1 && _CKMVar::sm_bAutoExCross &&
                      !(_CKMVar::sm_uAutoOpt & 4u) && autoOpt != 0)
                         ? 1
                         : 0;

    m_navi.m_vtNavi = m_vtInput;
    CPoint device(0, 0);
    // Device coordinates are worked out for ckSnapNaviPoint, whose version here ignores them and
    // searches from m_vtInput. Without a view they stay at 0, 0.
    if (view) view->kMMtoIDC(m_vtMouse, device);
    ckSnapNaviPoint(flags, device.x, device.y);
    if (ckIsNaviFree() && m_pDoc && m_pDoc == CZilDoc::s_ckGetActiveDocument()) ckClearNaviState();

    tagDVT2D base{0.0, 0.0};
    // Recording the lock as a guide bit also keeps ckSnapRoundPoint from rounding the point off
    // the base's line.
    if (m_navi.m_nNaviLen == 0 && (flags & kMkCtrl) && ckHasPoint() && ckGetStepBasePoint(&base))
        m_navi.m_uGuide |= orthogonal(base, m_vtInput) ? kGuideH : kGuideV;
    if (_CKMVar::sm_bPmodeRegSw) ckCalcNaviDir(&m_vtInput);
    ckSnapRoundPoint(&m_vtInput);
    if (postCursor && view) tvui::PostMessage(view, WMK_SETNAVICURSOR, 0, 0);

    _CKMVar::sm_bPmodeRegSw = regSw;
    ckPreparePick(view);
}

BOOL CKOperate::ckSnapNaviPoint(UINT flags, int x, int y) {
    (void)flags;
    (void)x;
    (void)y;
    m_vtCursor = m_vtMouse;
    CZlEntGrp* grp = ckThisEntGrp();
    int result = 0;
    if (grp) {
        // The search writes its result into m_vtInput, so it is given a copy to start from;
        // otherwise source and target would be the same variable.
        const tagDVT2D in = m_vtInput;
        // There are two ways to the same option. ckUpdateNavi sets m_bDual only while option bit 4
        // is clear, so at most one of them applies after it.
        const int option = ((_CKMVar::sm_uAutoOpt & 4u) || m_navi.m_bDual) ? 1 : 0;
        result = grp->ckSnapNavPoint(m_navi.m_iPmode, &in, &m_vtInput, m_navi, option);
    }
    m_navi.m_vtNavi = m_vtInput;
    m_navi.m_iSnapKind = result;
    return result;
}

BOOL CKOperate::ckCalcNaviDir(tagDVT2D* point) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    tagDVT2D& p = point ? *point : m_vtInput;
    // The guide bits are assigned, not added, so whatever the earlier steps left in m_uGuide is
    // replaced by the result for this point.
    m_navi.m_uGuide = grp->czNaviDir(m_navi.m_uGuideOpt, ckGetStepBasePointPtr(), m_vtMouse, p, m_navi);
    m_navi.m_vtNavi = p;
    return m_navi.m_uGuide ? 1 : 0;
}

BOOL CKOperate::ckSnapRoundPoint(tagDVT2D* point) {
    // A point placed on an element or a guide stays where it is, as rounding could pull it off.
    // Returns 1 only when it did round.
    if (m_navi.m_iSnapKind != 0 || m_navi.m_uGuide != 0) return 0;
    tagDVT2D& p = point ? *point : m_vtInput;
    p = snapRound(m_pBase, p);
    return 1;
}

// A nonzero answer makes ckUpdateNavi run with the region switch off.
BOOL CKOperate::ckIsPmodeRegOff() { return 0; }

// Zero means no fixed length, which also leaves the Ctrl lock of ckUpdateNavi available.
double CKOperate::ckGetNaviLength(double anglePitch) {
    (void)anglePitch;
    return 0.0;
}

BOOL CKOperate::ckIsNaviFree() { return m_navi.m_iSnapKind == 0 ? 1 : 0; }

void CKOperate::ckClearNaviState() { m_navi.m_uNaviEnt = 0; }

BOOL CKOperate::ckIsNaviClickOK() { return (ckIsNaviPointValid() && ckIsNaviTermOK()) ? 1 : 0; }

BOOL CKOperate::ckIsNaviPointValid() {
    // A snapped point, two combined guides or a command without snapping pass at once. A single
    // guide is not enough and is judged by mode like a free point: with snap kind 0 and guide 0x10
    // alone, mode 1 follows sm_bAutoOptFree and mode 4 refuses.
    if (!ckIsPmodeEnabled() || m_navi.m_iSnapKind != 0 || guideIndex(m_navi.m_uGuide) != 0) return 1;
    switch (m_navi.m_iPmode) {
    case 0: return 1;
    case 1: return _CKMVar::sm_bAutoOptFree ? 1 : 0;
    default: return 0;
    }
}

// A guide in the bits 0x100 to 0x800 needs an element in m_uNaviEnt: guide 0x400 with m_uNaviEnt 0
// refuses the click, while guide 0x40 passes.
BOOL CKOperate::ckIsNaviTermOK() { return ((m_navi.m_uGuide & kTermBits) && m_navi.m_uNaviEnt == 0) ? 0 : 1; }

void CKOperate::ckOnSetNaviCursor(CZilView* view) {
    if (!view) return;
    const unsigned pf = ckGetPmodeFlags();
    const UINT guide = m_navi.m_uGuide;
    const int result = m_navi.m_iSnapKind;
    const bool first = m_nPoint <= 0;
    int id = 0;
    // The tests run from the general to the particular: first what the command takes at all (flags
    // 0x1 and 0x2), then the free mode, combined guides, single guides, and last the kind of snap.
    // Moving a test changes which cursor wins when several apply.
    if (!(pf & 0x3)) {
        id = kCurNaviNone;
    } else if (!(pf & 0x1)) {
        if (ckGetCmdID() == int(ID_SELECT))
            id = ckGetCursorID();
        else
            id = (m_navi.m_uNaviEnt == 0x200 || m_navi.m_uNaviEnt == 0xA00) ? kCurNaviPick : kCurNaviSelect;
    } else if (m_navi.m_iPmode == 0) {
        id = ckGetCursorID();
    } else if (const int gi = guideIndex(guide)) {
        static const int kCombined[10] = {6409, 6417, 6420, 6423, 6425, 6427, 6429, 6431, 6435, 6436};
        // The condition has excluded 0, so indexes 1 to 10 map to entries 0 to 9. More guide
        // combinations would need a longer table.
        id = kCombined[gi - 1];
    } else if (result == 4 && (guide & kGuideBits)) {
        static const int kOnEnt[6] = {6437, 6438, 6439, 6440, 6441, 6443};
        id = byGuide(guide, kOnEnt, 6407);
    } else if (result == 0 && (guide & kGuideBits)) {
        static const int kValid[6] = {6411, 6410, 6404, 6445, 6402, 6403};
        static const int kInvalid[6] = {6447, 6449, 6450, 6451, 6452, 6453};
        // The same guide has two shapes, depending on whether a click would be taken here: guide
        // 0x40 shows 6404 for a valid point and 6450 for an invalid one.
        id = byGuide(guide, ckIsNaviPointValid() ? kValid : kInvalid, ckGetCursorID());
    } else {
        switch (result) {
        case 2: id = 6405; break;
        case 3: id = first ? 6455 : 6457; break;
        case 4: id = 6407; break;
        case 5: id = 6415; break;
        case 6: id = 6406; break;
        case 7: id = 6412; break;
        case 8:
        case 9:
        case 11: id = kCurFound; break;
        case 10: id = 6413; break;
        case 12: id = 6408; break;
        case 13: id = m_navi.m_nPickCn ? kCurNoPoint : 6415; break;
        default:
            // Snap kinds 0 and 4 with guide bits were handled above, so only another kind without
            // a case of its own gets here with a guide.
            if (guide & kGuideBits) {
                id = kCurFound;
            } else if (m_navi.m_iPmode == 1) {
                const bool plainFree = _CKMVar::sm_bAutoOptFree && !(_CKMVar::sm_uAutoOpt & 4u) &&
                                       !_CKMVar::sm_bAutoExCross && !_CKMVar::sm_bAutoExExist &&
                                       !_CKMVar::sm_bAutoExMiddle;
                if (plainFree)
                    id = ckGetCursorID();
                else if (_CKMVar::sm_bAutoOptFree)
                    id = first ? kCurAutoFirst : kCurAutoNext;
                else
                    id = kCurNoPoint;
            } else {
                id = kCurNoPoint;
            }
        }
    }
    view->ckSetCursor(UINT(ckPmodeRegCursorID(id, 1)));
}

// ---- coordinates ----

BOOL CKOperate::ckGetCurPoint(tagDVT2D* out, BOOL inputUnits) {
    if (!out) return 0;
    return ckGetCurPointXY(&out->x, &out->y, inputUnits);
}

BOOL CKOperate::ckGetCurPointXY(double* x, double* y, BOOL inputUnits) {
    if (!m_pDoc || !x || !y) return 0;
    tagDVT2D p{0.0, 0.0};
    m_pDoc->ckGetVtCurr(p);
    if (inputUnits) {
        const double unit = ckGetUnitScale();
        // A zero scale leaves the values in drawing units instead of dividing by it. With scale
        // 10, a current x of 25 comes back as 2.5.
        if (unit != 0.0) {
            p.x /= unit;
            p.y /= unit;
        }
    }
    *x = p.x;
    *y = p.y;
    return 1;
}

namespace {
// Drawing units per input unit, 1 when the drawing gives none that can be used.
double usableUnit(double unit) { return (std::isfinite(unit) && unit > 0.0) ? unit : 1.0; }

// What the values of a coordinate mode are relative to: the current coordinate (1, 3), the
// drawing's relative origin (2), else the origin.
tagDVT2D coordReference(const CKOperate& op, int mode) {
    tagDVT2D ref{0.0, 0.0};
    if ((mode == 1 || mode == 3) && op.m_pDoc) op.m_pDoc->ckGetVtCurr(ref);
    if (mode == 2 && op.m_pBase) op.m_pBase->ckGetOrgVtRel(ref);
    return ref;
}
} // namespace

void CKOperate::ckToInputCoord(double x, double y, double* a, double* b, int mode, BOOL rounded) {
    // Mode 3 gives length and angle in degrees, the others give x and y offsets. With unit 10 and
    // reference (100, 0), the point (100, 50) becomes 5 and 90 in mode 3, and 0 and 5 in mode 1.
    // Angles run from -180 to 180.
    const double unit = usableUnit(ckGetUnitScale());
    const tagDVT2D ref = coordReference(*this, mode);
    double u = 0.0, w = 0.0;
    if (mode == 3) {
        const double dx = x - ref.x, dy = y - ref.y;
        u = std::hypot(dx, dy) / unit;
        w = std::atan2(dy, dx) * kRadToDeg;
        if (rounded) {
            u = kiRound(u, CKUi::sm_nDecL);
            // Angles have their own number of decimals; lengths and offsets share the other.
            w = kiRound(w, CKUi::sm_nDecA);
        }
    } else {
        u = (x - ref.x) / unit;
        w = (y - ref.y) / unit;
        if (rounded) {
            u = kiRound(u, CKUi::sm_nDecL);
            w = kiRound(w, CKUi::sm_nDecL);
        }
    }
    if (a) *a = u;
    if (b) *b = w;
}

void CKOperate::ckFromInputCoord(double a, double b, tagDVT2D* out, int mode) {
    if (!out) return;
    // The reverse of ckToInputCoord. In mode 3 only the length is scaled by the unit, so 5 and 90
    // with unit 10 and reference (100, 0) give (100, 50). Values that were rounded for display do
    // not lead back to the exact point.
    const double unit = usableUnit(ckGetUnitScale());
    const tagDVT2D ref = coordReference(*this, mode);
    if (mode == 3) {
        const double angle = b * kDegToRad;
        *out = tagDVT2D{ref.x + a * unit * std::cos(angle), ref.y + a * unit * std::sin(angle)};
    } else {
        *out = tagDVT2D{ref.x + a * unit, ref.y + b * unit};
    }
}

int CKOperate::ckGetCoordMode(int comboId) {
    // The combo's index is used as the mode itself, so its entries have to stand in mode order.
    // With no id, bar, combo or selection the last mode applies.
    if (comboId != -1)
        if (QWidget* bar = ckGetRBarContainer(0))
            if (auto* combo = qobject_cast<QComboBox*>(tvui::GetDlgItem(bar, comboId)))
                if (combo->currentIndex() >= 0) return combo->currentIndex();
    return g_lastCoordMode;
}

namespace {
// Point index of a command's buffer, or its input point for -1; false outside the buffer.
bool bufferPoint(const CKOperate& op, int index, tagDVT2D& out) {
    if (index == -1) {
        out = op.m_vtInput;
        return true;
    }
    // The limit is m_nPointMax, not the count of entered points, so a slot beyond m_nPoint is
    // handed out with whatever it holds.
    if (index < 0 || index >= op.m_nPointMax || !op.m_pvtPoint) return false;
    out = op.m_pvtPoint[index];
    return true;
}
} // namespace

BOOL CKOperate::ckGetPointCoordAbs(int index, double* x, double* y, BOOL rounded) {
    tagDVT2D p{0.0, 0.0};
    if (!bufferPoint(*this, index, p)) return 0;
    ckToInputCoord(p.x, p.y, x, y, 0, rounded);
    return 1;
}

BOOL CKOperate::ckGetPointCoord(int index, double* x, double* y, BOOL rounded) {
    tagDVT2D p{0.0, 0.0};
    if (!bufferPoint(*this, index, p)) return 0;
    // Unlike ckGetPointCoordAbs, which measures from the origin, this uses the last coordinate
    // mode, so the pair may be length and angle.
    ckToInputCoord(p.x, p.y, x, y, g_lastCoordMode, rounded);
    return 1;
}

int CKOperate::ckInputCoord(double a, double b) {
    tagDVT2D p{0.0, 0.0};
    // Only mode 1 makes the typed values relative to the current coordinate; with 0, 2 or 3 as the
    // last mode they count from the origin.
    ckFromInputCoord(a, b, &p, g_lastCoordMode == 1 ? 1 : 0);
    ckOnOpecmdInc(5, &p);
    return m_nPoint;
}

int CKOperate::ckInputPolar(double length, double angle) {
    tagDVT2D cur{0.0, 0.0};
    if (m_pDoc) m_pDoc->ckGetVtCurr(cur);
    const double r = length * usableUnit(ckGetUnitScale());
    // The angle is in radians here, while ckFromInputCoord takes degrees. Without a document the
    // point is measured from the origin.
    const tagDVT2D p{cur.x + r * std::cos(angle), cur.y + r * std::sin(angle)};
    ckOnOpecmdInc(5, &p);
    return m_nPoint;
}

// ---- the view's in-place text edit box ----

BOOL CKOperate::ckActiveTextEdit(const tagDVT2D* corners, const QString& text, CZilView* view, int lineLimit,
                                 double width) {
    CZilView* v = view ? view : m_pView.data();
    if (!v) return 0;
    CqnEditJ* edit = v->ckGetTextEditCtrl();
    edit->SetMaxLine(lineLimit > 0 ? lineLimit : 0);
    v->ckActiveTextEdit(corners, &text, width);
    // Selecting everything lets the first typed character replace the preset text.
    edit->selectAll();
    m_bEditHidden = 0;
    return v->ckIsTextEditOpen() ? 1 : 0;
}

void CKOperate::ckShowTextEdit(const QString* text, CZilView* view) {
    CZilView* v = view ? view : m_pView.data();
    if (!v || !v->ckIsTextEditOpen()) return;
    QString t = text ? *text : v->ckGetTextEditCtrl()->text();
    // ckOnTextEdit is never given an empty text. The replacement goes into the local copy, so the
    // box itself stays empty.
    if (t.isEmpty()) t = QStringLiteral("AA");
    ckOnTextEdit(&v->ckGetTextEditReg(), t);
    v->ckActiveTextEdit(nullptr, nullptr, -1.0);
}

void CKOperate::ckGetTextEditText(QString& text, CZilView* view) {
    CZilView* v = view ? view : m_pView.data();
    // With no open box, text is left as the caller passed it, so the caller has to preset it.
    if (v && v->ckIsTextEditOpen()) text = v->ckGetTextEditCtrl()->text();
    m_bEditHidden = 0;
}

BOOL CKOperate::ckIsTextEditShown(CZilView* view) {
    CZilView* v = view ? view : m_pView.data();
    // A box put away by ckShowOpWindows still counts as shown, because it will come back.
    return ((v && v->ckIsTextEditOpen()) || m_bEditHidden) ? 1 : 0;
}

void CKOperate::ckEndTextEdit(QString& text, CZilView* view) {
    CZilView* v = view ? view : m_pView.data();
    if (v && v->ckIsTextEditOpen()) {
        CqnEditJ* edit = v->ckGetTextEditCtrl();
        edit->SwitchFEP(FALSE);
        // The text is taken out before the box is disabled. With no open box, text keeps the
        // caller's value, but the focus still goes to the bar.
        text = edit->text();
        v->ckDisableTextEdit();
    }
    if (QWidget* bar = ckGetRBarContainer(0)) bar->setFocus();
}

void CKOperate::ckShowOpWindows(BOOL show) {
    CZilView* v = liveView(*this);
    if (!v) return;
    CqnEditJ* edit = v->ckGetTextEditCtrl();
    if (!show) {
        // Only a box that was visible is hidden and marked, so the later show brings back just a
        // box that this call put away.
        if (!edit->isVisible() || m_bEditHidden) return;
        edit->hide();
        const QRect r = edit->geometry().adjusted(-kEditMargin, -kEditMargin, kEditMargin, kEditMargin);
        // QRect's right and bottom are the last pixels inside, CRect's lie one beyond, hence the +
        // 1. A box at x = 100 and 50 wide ends at 149, with the margin at 159, and gives 90 to
        // 160.
        const CRect area(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        v->ckInvalidateRect(&area, 1);
        m_bEditHidden = 1;
        return;
    }
    if (!m_bEditHidden) return;
    m_bEditHidden = 0;
    edit->show();
    edit->setFocus();
    ckShowTextEdit(nullptr, nullptr);
}
