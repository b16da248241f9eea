/*
 * Turns pointer input into changes of the entity selection: single picks, drag windows, crossing
 * lines, polygon fences, auto-dimension boxes and traces. Clicks become drawing coordinates in
 * m_vtInput; ckOnStep then dispatches on curMode(), while the press-and-drag modes 1 and 15 are
 * finished by ckEndZone on release. m_nSelPoint counts the points fixed so far, m_vtsFence holds
 * them plus one slot for the moving point, and m_uSelFlags gathers modifier keys until the gesture
 * ends. Selection calls run between ckApplyFilterPreset and ckInvalidFilterPreset. The drawing,
 * back-step and mode-change code works from the same fence and count, so these must change
 * together.
 */
#include "cmd/ops/core/op_select.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/op_selk_util.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/sel_prints.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/select/filter.h"
#include "db/select/pick_state.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

int CKOpSelK::s_nBarPage = 1;
// Carries the outcome of the void step handlers back to ckOnStep, which clears it before
// dispatching. It is static and so shared by all instances; its value means something only right
// after a handler has run.
int CKOpSelK::s_bStepChanged = 0;


// ---------------------------------------------------------------- life cycle

CKOpSelK::CKOpSelK() {
    m_vtsFence.ckInit(256, 256);
    ckSetOverlayMode(1);
    ckSetSelFlag(1);
}

CKOpSelK::~CKOpSelK() {
    // Traced loops, free tracks and auto-dimension points are held by the entity group, not by the
    // command, so they would outlive it if they were not emptied here.
    if (CZlEntGrp* grp = ckThisEntGrp()) {
        grp->ckEmptyPtrkGrpLoop();
        grp->ckEmptyPtrkGrpFree();
        grp->ckEmptyAutoDimVts();
    }
    // Modes 1 and 15 clip the cursor on button down and release it in ckEndZone. This covers a
    // command destroyed in the middle of a drag.
    if (CZilView* v = selk::liveView(*this)) v->kClipCursor(0, 0);
}

BOOL CKOpSelK::ckRestart(int flag) {
    ckCreateSelWindows();
    return CKOperate::ckRestart(flag);
}

BOOL CKOpSelK::ckReset(BOOL restart) {
    if (curMode() == 12) ckEmptyAutoDimVts();
    ckUpdateHintObj();
    // The clip command drops its clip selection. The extended selection of the other commands
    // is not kept apart from the ordinary one yet, so it is left alone: clearing it would drop
    // the entities the command selected.
    if (m_pDoc && m_nCmdID == selk::kCmdClip) m_pDoc->ckClearClipSel();
    const BOOL result = CKOperate::ckReset(restart);
    // The coordinates stay in m_vtsFence; a zero count is what makes them void, because drawing
    // and stepping go by m_nSelPoint.
    m_nSelPoint = 0;
    m_uSelFlags = 0;
    return result;
}

BOOL CKOpSelK::ckEndOperate(CKOperate* next) {
    if (CZilView* v = selk::liveView(*this)) {
        if (ckIsTextEditShown(v)) {
            // The text handed back by the edit goes into a local and is dropped, so ending the
            // command does nothing further with it here.
            QString dropped;
            ckEndTextEdit(dropped, v);
        }
    }
    ckReset(0);
    ckLoadCmdParam(1, 1);
    ckHideSelWindows();
    // The base detaches the command from the sheet and deletes it; the selection stays.
    m_uAutoFlags |= OPAUTO_KEEPSEL;
    // Keep this call last: the object may be gone when it returns, so no member can be touched
    // afterwards.
    return CKOperate::ckEndOperate(next);
}

// ---------------------------------------------------------------- helpers

int CKOpSelK::curMode() { return m_nForcedMode >= 0 ? m_nForcedMode : ckGetSelMethod(); }

// Gives access to a fence slot and creates it with a zero point if the array is still too short,
// so callers can write one slot past the last point. Use or copy the reference before asking for a
// higher slot, since growing the array may move its storage. The index must not be negative.
tagDVT2D& CKOpSelK::fence(int i) {
    if (m_vtsFence.GetSize() <= i) m_vtsFence.ckSet(i, tagDVT2D{0.0, 0.0});
    return m_vtsFence[i];
}

// Sends the region to the views as the hint object. A null sender means that no view is skipped.
// The copy exists because UpdateAllViews takes a non-const pointer, and it lives just for the
// duration of the call.
void CKOpSelK::repaint(const CKDReg2D& reg, LPARAM hint) {
    if (!m_pDoc) return;
    CKDReg2D copy = reg;
    m_pDoc->UpdateAllViews(nullptr, hint, &copy);
}

void CKOpSelK::repaintAll() {
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0);
}

tagDVT2D CKOpSelK::ckScreenToDrawing(int x, int y, CZilView* view) {
    CZilView* v = view ? view : selk::liveView(*this);
    // Without a view there is no pixel transform, so the last input point is returned. Callers
    // cannot tell this fallback from a converted position.
    if (!v) return m_vtInput;
    ckPreparePick(v);
    tagDVT2D p{0.0, 0.0};
    v->kDCtoMM(CPoint(x, y), p);
    return p;
}

// Converts a distance in pixels to drawing units by dividing by the horizontal view scale: 10
// pixels at a scale of 4 or -4 give 2.5. With no view or a zero scale the result is 0.001, which
// also avoids the division by zero.
double CKOpSelK::pixelTolerance(double pixels) {
    CZilView* v = selk::liveView(*this);
    if (!v) return 0.001;
    const double scale = std::fabs(v->theKDC().m_dScaleX);
    return scale > 0.0 ? pixels / scale : 0.001;
}

// Installs the command's filter preset on the base just before a selection call. Preset 1 and
// unknown numbers leave the base's filter as it is. A nonzero keepHint spares m_pHintEnt, which
// the hover lookup in ckClearNaviState needs; otherwise the hint is forgotten while the substep is
// below 2.
void CKOpSelK::ckApplyFilterPreset(BOOL keepHint) {
    CZlBase* base = m_pBase;
    if (!base) return;
    const int preset = ckGetFilterPreset();
    m_bPresetFilter = 0;
    switch (preset) {
    case 0:
        base->ckSetFilterSel();
        break;
    case 1:
        break;
    case 2:
        base->ckSetFilterSelLineOnly();
        break;
    case 3:
        base->ckSetFilterSelCircArcOnly();
        break;
    case 4:
        base->ckSetFilterSelCornerArcOnly();
        break;
    case 5:
        base->ckSetFilterSelOvalEarcOnly();
        break;
    case 6:
        base->ckSetFilterSelTangentOnly(1);
        break;
    case 7:
        base->ckSetFilterSelProjAbleOnly(1);
        break;
    case 8:
        base->ckSetFilterSelClipModEnt();
        break;
    case 9:
        base->ckSetFilterSelProjAbleOnly(0);
        break;
    case 10:
        base->ckSetFilterSelOffset(ckGetFilterPresetArg());
        break;
    default:
        break;
    }
    // Only presets from 2 up with a zero argument are marked for removal by ckInvalidFilterPreset.
    // Preset 10 with argument 5, for example, leaves the flag at 0, so its offset filter stays in
    // the base after the selection call.
    if (preset >= 2) m_bPresetFilter = ckGetFilterPresetArg() == 0 ? 1 : 0;
    if (!keepHint && ckGetSubStep() < 2) m_pHintEnt = nullptr;
}

// Counterpart of ckApplyFilterPreset. It touches the base only if the flag is set and then clears
// the flag, so a second call in a row has no effect.
void CKOpSelK::ckInvalidFilterPreset() {
    if (m_bPresetFilter && m_pBase) m_pBase->ckInvalidFilterSel();
    m_bPresetFilter = 0;
}

BOOL CKOpSelK::ckEmptyAutoDimVts() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->theAutoDimVtAr().GetSize() == 0) return 0;
    CKDReg2D reg;
    // The bounds must be taken before the points are emptied, as nothing would be left to compute
    // the repaint area from. The return value of 1 tells ckBackStep that something was undone.
    CKDReg2D::kGetPolyReg2D(grp->theAutoDimVtAr().GetSize(), grp->theAutoDimVtAr().ckGetVts(), &reg);
    grp->ckEmptyAutoDimVts();
    repaint(reg);
    return 1;
}

BOOL CKOpSelK::ckUpdateHintObj() {
    if (!m_pHintEnt) return 0;
    CZlEnt* ent = m_pHintEnt;
    // Cleared before the redraw call, so that code drawing from m_pHintEnt, such as ckDrawHintEnt,
    // no longer finds the entity by then.
    m_pHintEnt = nullptr;
    ckUpdateDrawHint3(ent);
    return 1;
}

BOOL CKOpSelK::ckEmptyTrackFree() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!free || free->ckGetCn() == 0) return 0;
    // Taken as a copy because emptying the group on the next line may change the region it
    // reports.
    const CKDReg2D reg = free->theReg();
    grp->ckEmptyPtrkGrpFree();
    repaint(reg);
    return 1;
}

// ---------------------------------------------------------------- the click as a point

BOOL CKOpSelK::ckSnapSelPoint(tagDVT2D* out, UINT flags, int x, int y, CZilView* view) {
    const int mode = curMode();
    BOOL accepted = 1;
    // Three treatments: plain conversion for the picking modes, cursor snapping for modes 3, 11
    // and 12, and a snap that can refuse the click for modes 5, 8 and 9. A return of 0 means the
    // click is not accepted, and the callers then redraw the rubber band instead of stepping.
    switch (mode) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 10: case 13: case 14:
        *out = ckScreenToDrawing(x, y, view);
        break;
    case 3: case 11: case 12: {
        tagDVT2D p = ckScreenToDrawing(x, y, view);
        // m_vtMouse is set from the raw position before p is snapped, so hover tests and click
        // distances work with where the mouse really is.
        m_vtMouse = p;
        ckSnapCursor(&p, ckIsPmodeEnabled());
        *out = p;
        break;
    }
    case 5: case 8:
        // The second point of a trace is taken as it lies. The other points have to pass
        // ckSnapTracePoint, which may reject the click.
        if (m_nSelPoint == 1) {
            *out = ckScreenToDrawing(x, y, view);
        } else {
            accepted = ckSnapTracePoint(out, flags, x, y, view);
        }
        break;
    case 9: {
        const tagDVT2D raw = ckScreenToDrawing(x, y, view);
        CZlEntGrp* grp = ckThisEntGrp();
        tagDVT2D snapped = raw;
        const int onEnt = (_CKMVar::sm_uAutoOpt & 4u) ? 1 : 0;
        const bool found = grp && grp->ckSnapPoint(const_cast<tagDVT2D*>(&raw), &snapped, 1,
                                                   _CKMVar::sm_bAutoOptFree, onEnt) != 0;
        // A snap hit counts only when sm_iPmode is not 0; otherwise the raw point goes through
        // _ckSnapRound. Acceptance is decided separately: with a hit and sm_iPmode 0 the click is
        // taken, but at the rounded raw position; with no hit it is taken only when sm_iPmode is
        // 1.
        if (!found || _CKMVar::sm_iPmode == 0) {
            snapped = raw;
            if (m_pBase) m_pBase->ckGetCZlEnv()->_ckSnapRound(raw, snapped);
        }
        *out = snapped;
        accepted = (found || _CKMVar::sm_iPmode == 1) ? 1 : 0;
        break;
    }
    // Accepted without writing *out, so the caller's point keeps its earlier value.
    case 16:
        break;
    default: // 15 and above 16
        return 0;
    }
    if (!accepted) return 0;
    // The first point replaces the flags and later points add to them, so Shift held on one click
    // of a fence stays in force until the fence ends. Mode 9 leaves the flags untouched.
    if (mode != 9) m_uSelFlags = m_nSelPoint == 0 ? flags : (m_uSelFlags | flags);
    return 1;
}

// ---------------------------------------------------------------- pointer input

BOOL CKOpSelK::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (ckPlaceSelWindowsAtClick(flags, x, y, view)) return 1;
    const int mode = curMode();
    // These modes work by press and drag: the press fixes one corner here, and ckEndZone completes
    // the window on release. Both slots get the press point, so the rubber band starts with no
    // size.
    if (mode == 1 || mode == 15) {
        ckSnapClickPoint(flags, x, y, 0);
        CZilView* v = selk::liveView(*this);
        if (v) v->kClipCursor(1, 0);
        m_vtInput = ckScreenToDrawing(x, y, v);
        fence(0) = m_vtInput;
        fence(1) = m_vtInput;
        // Alt is left out on purpose of the press flags: ckOnMovePoint follows it while the mouse
        // moves.
        m_uSelFlags = flags & (SELF_SHIFT | SELF_CTRL);
        ckApplyFilterPreset(0);
        m_nSelPoint = 1;
        ckBindSelWindows();
        return 1;
    }
    CZilView* v = selk::liveView(*this);
    if (!v || !ckIsReady()) return 0;
    // Windows mouse messages carry Shift and Ctrl in their flags but not Alt, so its state is
    // asked for separately.
    if (selk::kIsAltDown()) flags |= SELF_ALT;
    ckPreLButtonDown();
    // With press-drag on, a press in mode 11 is not a point yet. Its pixel position is parked
    // until the mouse leaves the click box in ckOnMovePoint or the button comes up in
    // ckOnLButtonUp; either one then places the point at the parked position.
    if (mode == 11 && !m_bPressPending && m_bPressDrag) {
        m_bPressPending = 1;
        m_ptPress = CPoint(x, y);
    } else if (ckSnapSelPoint(&m_vtInput, flags, x, y, v)) {
        ckOnLPoint(flags);
    } else {
        ckDrawRubber(0);
    }
    ckBindSelWindows();
    return 1;
}

void CKOpSelK::ckOnMovePoint(UINT flags) {
    if (curMode() == 11 && m_bPressPending) {
        CZilView* v = m_pDoc ? m_pDoc->ckGetActiveView() : nullptr;
        if (v) {
            // Compared in pixels, so the distance that turns a press into a drag does not depend
            // on the zoom.
            const CPoint now = selk::toPixel(v, m_vtMouse);
            if (std::abs(now.x - m_ptPress.x) > selk::kClickPixels || std::abs(now.y - m_ptPress.y) > selk::kClickPixels) {
                m_bPressPending = 0;
                // ckOnLPoint takes no coordinates and the step handlers read m_vtInput, so the
                // press position is swapped in for the call and the moving point is put back
                // afterwards. The pending flag is already down, so the press cannot be placed
                // twice.
                const tagDVT2D saved = m_vtInput;
                tagDVT2D p = ckScreenToDrawing(m_ptPress.x, m_ptPress.y, v);
                ckSnapCursor(&p, ckIsPmodeEnabled());
                m_vtInput = p;
                ckOnLPoint(1);
                m_vtInput = saved;
            }
        } else {
            m_bPressPending = 0;
        }
    }
    // The slot after the last fixed point follows the mouse and forms the free end of the rubber
    // band. With two points fixed, slots 0 and 1 stay and slot 2 moves.
    fence(m_nSelPoint) = m_vtInput;
    // Alt is tracked on each move, so releasing it during a drag switches the crossing test off
    // again. ckEndZone goes by the state stored here, merged with the release flags.
    if (flags & SELF_ALT)
        m_uSelFlags |= SELF_ALT;
    else
        m_uSelFlags &= ~unsigned(SELF_ALT);
    CKOperate::ckOnMovePoint(flags & ~unsigned(SELF_ALT));
}

BOOL CKOpSelK::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    const int mode = curMode();
    CZlEntGrp* grp = ckThisEntGrp();
    // Remembered so that the end of the method can tell whether this event emptied the selection
    // or it was empty before.
    const int countBefore = grp ? grp->ckGetSelCn() : 0;
    BOOL result = 0;
    if (mode == 11 && m_bPressPending) {
        m_bPressPending = 0;
        tagDVT2D p = ckScreenToDrawing(m_ptPress.x, m_ptPress.y, view);
        ckSnapCursor(&p, ckIsPmodeEnabled());
        m_vtInput = p;
        ckOnLPoint(1);
    }
    // The document's invert option acts as if Shift were held. Both lines must come before
    // ckEndZone, which ignores its flags argument and reads m_uSelFlags.
    if (m_pDoc && m_pDoc->m_bSelInvert) flags |= SELF_SHIFT;
    m_uSelFlags |= flags;
    if (mode == 1 || mode == 15) {
        const int zone = ckEndZone(flags, x, y, view);
        // Still the press position: ckEndZone resets the count but writes only slot 1.
        const tagDVT2D press = fence(0);
        CZilView* v = view ? view : selk::liveView(*this);
        CPoint p0 = v ? selk::toPixel(v, press) : CPoint(0, 0);
        const bool near = !v || (std::abs(x - p0.x) <= selk::kClickPixels && std::abs(y - p0.y) <= selk::kClickPixels);
        // A click in mode 1 that hit nothing becomes the first vertex of a polygon: mode 3 is
        // forced and the same pixel is fed in again as a click. First, though, an empty click
        // outside a block being edited leaves the block. A zone of -1, no open drag, or 1,
        // something done, does not get here.
        if (zone == 0 && near && mode == 1) {
            if (ckLeaveBlockAt(v, m_vtMouse, &press)) return 1;
            m_nForcedMode = 3;
            ckPreLButtonDown();
            if (ckSnapSelPoint(&m_vtInput, flags, x, y, v))
                ckOnLPoint(flags);
            else
                ckDrawRubber(0);
        }
        result = 1;
    } else if (mode == 3) {
        // A release on the first edge closes the polygon, provided three points are fixed. Exactly
        // three are handed on as two, which is below the number ckSelectByFence needs to select
        // anything.
        if (m_nSelPoint >= 3 && ckIsOnFirstEdge(m_vtInput)) {
            if (m_nSelPoint == 3) m_nSelPoint = 2;
            ckOnSelPoly(0);
            ckRefreshPropSheet(0, 1);
        }
        result = CKOperate::ckOnLButtonUp(flags, x, y, view);
    }
    // Remove mode ends when this event has deselected the last entity. With 1 selected before and
    // 0 now the flag is cleared; with 0 before and 0 now it stays.
    if (grp && grp->ckGetSelCn() != countBefore && grp->ckGetSelCn() == 0 && m_pDoc) m_pDoc->m_bSelRemove = 0;
    if (ckHasEndButton() && ckIsEnableTermpoint()) {
        ckEnableCtrl(selk::kCtrlEnd, 1);
        ckPostSheetCode9(selk::kCtrlEnd);
    }
    return result;
}

BOOL CKOpSelK::ckOnRButtonUp(UINT flags, int x, int y, CZilView* view) {
    CZlEntGrp* grp = ckThisEntGrp();
    const int before = grp ? grp->ckGetSelCn() : 0;
    const BOOL result = CKOperate::ckOnRButtonUp(flags, x, y, view);
    // The same rule as for the left button, but limited to the plain selection command.
    if (m_nCmdID == int(ID_SELECT) && grp && grp->ckGetSelCn() != before && grp->ckGetSelCn() == 0 && m_pDoc)
        m_pDoc->m_bSelRemove = 0;
    return result;
}

// Posts the command that leaves block editing and returns 1 when an empty click lies outside the
// edited region. This needs the plain selection command, a block being edited and an empty
// selection. Both the mouse and the optional second point must be outside, so a gesture that
// touches the block on either end does not leave it.
BOOL CKOpSelK::ckLeaveBlockAt(CZilView* v, const tagDVT2D& mouse, const tagDVT2D* other) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_nCmdID != int(ID_SELECT) || !m_pBase || !m_pBase->IsBlkEditing() || !grp || grp->ckGetSelCn() != 0)
        return 0;
    // The edited region is widened by the click tolerance, so a click just beside its border still
    // counts as inside.
    const double t = v ? pixelTolerance(selk::kClickPixels) : 0.001;
    const CKDReg2D& ed = m_pBase->theRegEd();
    auto inside = [&](const tagDVT2D& p) {
        return p.x >= ed.vmin.x - t && p.x <= ed.vmax.x + t && p.y >= ed.vmin.y - t && p.y <= ed.vmax.y + t;
    };
    if (inside(mouse) || (other && inside(*other))) return 0;
    ckPostCmdMessage(selk::kCmdBlockBack);
    return 1;
}

// ---------------------------------------------------------------- drag zone

int CKOpSelK::ckEndZone(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    // Result -1 means no drag was open, 0 that nothing was selected, and 1 that the selection
    // changed or the release was dealt with.
    if (m_nSelPoint == 0) {
        m_uSelFlags = 0;
        return -1;
    }
    CZilView* v = view ? view : selk::liveView(*this);
    const int mode = curMode();
    // Done while m_nSelPoint and the fence still describe the rubber band on screen, because
    // ckDrawFigure draws nothing once the count is 0.
    ckClearCapture(nullptr);
    m_nSelPoint = 0;
    if (v) v->kClipCursor(0, 0);
    const CPoint p0 = v ? selk::toPixel(v, fence(0)) : CPoint(0, 0);
    m_vtInput = ckScreenToDrawing(x, y, v);
    fence(1) = m_vtInput;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) {
        m_uSelFlags = 0;
        ckInvalidFilterPreset();
        return 0;
    }
    // The value returned here has to go back into the matching end call, so no return may be
    // placed between the two.
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    const int* list = ckGetSelIndexList();
    const int outside = (m_uSelFlags & SELF_SHIFT) ? 1 : 0;
    const int remove = ckIsRemoveMode();
    const int kind = mode == 15 ? 3 : ckGetKindFilter();
    const int rv = ckGetRealVirtualFilter();
    // More than kClickPixels along either axis makes a window; anything shorter is a pick at the
    // release point.
    const bool drag = v && (std::abs(x - p0.x) > selk::kClickPixels || std::abs(y - p0.y) > selk::kClickPixels);
    int changed = 0;
    bool handled = false;
    CKDReg2D reg;
    if (drag) {
        CKDReg2D win;
        // The region starts empty and grows by both corners, so the drag direction does not
        // matter: from (10, 8) to (2, 3) gives vmin (2, 3) and vmax (10, 8).
        win.kPreReg();
        win.kExpand(fence(0));
        win.kExpand(fence(1));
        reg = win;
        std::vector<int> grown;
        changed = grp->ckSelectRect(remove, &reg, outside, 0, rv, kind, 1, list, &grown) ? 1 : 0;
        // With the cross option or Alt, the four window sides are also tested as crossing lines,
        // which brings in entities cut by the border. For an outside selection the call runs as a
        // removal, so entities touching the border are taken out instead.
        if ((m_pDoc && m_pDoc->m_bSelCross) || (m_uSelFlags & SELF_ALT)) {
            tagDVT2D c[4];
            win.kGetVt4(c);
            for (int i = 0; i < 4; ++i) {
                tagDVT2D edge[2] = {c[i], c[(i + 1) % 4]};
                CKDReg2D er;
                er.kPreReg();
                if (grp->ckSelectCross(outside || remove, edge, 0, rv, kind, 0, &er, nullptr)) {
                    changed = 1;
                    grown.clear(); // more than the window selected
                    // If the call reported no area, er still has its minimum above its maximum and
                    // must not be merged.
                    if (er.vmin.x <= er.vmax.x) reg.kExpand(er);
                }
            }
        }
        if (changed) {
            ckEmptyNavi(0);
            // Selecting outside the window can change entities anywhere in the drawing, so the
            // window region is not enough to repaint.
            if (outside) {
                repaintAll();
            } else {
                // The views may paint just the members the window selected.
                std::optional<zldraw::SelPrints::GrowthNote> note;
                // The note must stay alive during the repaint, hence the optional declared outside
                // the condition. It is omitted when grown is empty, in particular after the
                // crossing test added entities that the list does not name.
                if (!grown.empty()) note.emplace(*grp, grown);
                repaint(reg, LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY);
            }
        }
    } else {
        tagDVT2D pt = m_vtInput;
        // Mode 15 goes on to a pick only where ckSelFindSymb finds something. Otherwise the
        // release counts as handled, and 1 is returned although the selection did not change.
        if (mode == 15 && !grp->ckSelFindSymb(&pt, remove, rv)) {
            handled = true;
        } else {
            CZlEnt* ent = nullptr;
            int index = -1;
            reg.kPreReg();
            changed = grp->ckSelectObj(remove, &pt, &reg, &ent, &index, outside, 0, rv, kind, 1, nullptr, list) ? 1
                                                                                                                : 0;
            if (changed) repaint(reg, LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY);
        }
    }
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    // Flags and filter are cleaned up before ckOnSelChanged, so overrides of it run with the
    // gesture already finished.
    m_uSelFlags = 0;
    ckInvalidFilterPreset();
    if (changed) {
        ckOnSelChanged();
        return 1;
    }
    return handled ? 1 : 0;
}

// ---------------------------------------------------------------- steps

int CKOpSelK::ckOnStep() {
    const int mode = curMode();
    s_bStepChanged = 0;
    // Each handler consumes the point in m_vtInput and sets s_bStepChanged if it altered the
    // selection. Without a change the base step runs, and mode and remove state are remembered for
    // the comparison in ckOnSelModeChange.
    switch (mode) {
    case 0: case 1:
        ckOnStepPick();
        break;
    case 2:
        ckOnStepCross();
        break;
    case 3: case 9:
        ckOnStepFence(1);
        break;
    case 11:
        ckOnStepFence(0);
        break;
    case 12:
        ckOnStepAutoDim();
        break;
    case 4: case 5: case 6: case 7: case 8: case 10: case 13: case 14:
        ckOnStepTrace(mode);
        break;
    default:
        break;
    }
    int result = 0;
    if (s_bStepChanged) {
        // Mode 2 is left out because ckSelectByCross has already called ckOnSelChanged itself.
        if (mode != 2) ckOnSelChanged();
    } else {
        m_nLastMode = mode;
        m_bLastRemove = ckIsRemoveMode();
        result = CKOperate::ckOnStep();
    }
    if (ckIsEnableTermpoint()) {
        ckEnableCtrl(selk::kCtrlExec, 1);
        ckSetFocusCtrl(selk::kCtrlExec, 0);
    }
    return result;
}

// Picks at m_vtInput in a single click, so no fence point is used. If nothing is hit,
// s_bStepChanged stays 0 and ckOnStep goes on to the base step.
void CKOpSelK::ckOnStepPick() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    ckApplyFilterPreset(0);
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    CKDReg2D reg;
    reg.kPreReg();
    CZlEnt* ent = nullptr;
    int index = -1;
    tagDVT2D pt = m_vtInput;
    if (grp->ckSelectObj(ckIsRemoveMode(), &pt, &reg, &ent, &index, 0, 0, ckGetRealVirtualFilter(),
                         ckGetKindFilter(), 1, nullptr, nullptr)) {
        repaint(reg, LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY);
        s_bStepChanged = 1;
    }
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    ckInvalidFilterPreset();
    m_uSelFlags = 0;
}

// The first click fixes the start of the crossing line and sets both ends to it; the second click
// hands over to ckSelectByCross.
void CKOpSelK::ckOnStepCross() {
    if (m_nSelPoint == 0) {
        fence(0) = m_vtInput;
        fence(1) = m_vtInput;
        m_nSelPoint = 1;
        s_bStepChanged = 0;
        ckResetForcedMode();
        ckRefreshPropSheet(0, 1);
        return;
    }
    ckSelectByCross();
}

void CKOpSelK::ckSelectByCross() {
    // With one point fixed, the current input becomes the far end. Otherwise the two slots are
    // used as they stand.
    if (m_nSelPoint == 1) fence(1) = m_vtInput;
    ckClearCapture(nullptr);
    m_nSelPoint = 0;
    int changed = 0;
    if (CZlEntGrp* grp = ckThisEntGrp()) {
        ckApplyFilterPreset(0);
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
        CKDReg2D reg;
        reg.kPreReg();
        tagDVT2D seg[2] = {fence(0), fence(1)};
        changed = grp->ckSelectCross(ckIsRemoveMode(), seg, 0, ckGetRealVirtualFilter(), ckGetKindFilter(), 1, &reg,
                                     nullptr)
                      ? 1
                      : 0;
        if (changed) repaint(reg, LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY);
        CKDC::s_ckEndGetReg2DAllViews(collecting);
        ckInvalidFilterPreset();
    }
    m_uSelFlags = 0;
    s_bStepChanged = changed;
    ckResetForcedMode();
    ckRefreshPropSheet(0, 1);
    if (changed) ckOnSelChanged();
}

void CKOpSelK::ckOnStepFence(BOOL withEdge) {
    const tagDVT2D p = m_vtInput;
    if (m_nSelPoint > 0) {
        const tagDVT2D& last = fence(m_nSelPoint - 1);
        const double dx = p.x - last.x, dy = p.y - last.y;
        // Squared distance against 1e-12, which is 1e-6 in drawing units. A repeated click on the
        // same spot therefore adds no edge of zero length.
        if (dx * dx + dy * dy <= 1e-12) return;
    }
    ckClearCapture(nullptr);
    if (withEdge && m_pDoc) m_pDoc->ckChangeVtCurr(p);
    // The moving slot becomes a fixed vertex and the next slot is seeded with the same point. The
    // third click, for example, writes slots 2 and 3 and leaves the count at 3.
    fence(m_nSelPoint) = p;
    ++m_nSelPoint;
    fence(m_nSelPoint) = p;
    // The first edge is kept for ckIsOnFirstEdge, which lets the user close the fence by pointing
    // at it. Mode 11 passes 0 for withEdge and so records no such edge.
    if (withEdge && m_nSelPoint == 2) {
        m_lnFirstEdge[0] = fence(0);
        m_lnFirstEdge[1] = p;
    }
}

void CKOpSelK::ckOnStepAutoDim() {
    if (m_nSelPoint == 0) {
        fence(0) = m_vtInput;
        fence(1) = m_vtInput;
        m_nSelPoint = 1;
        return;
    }
    ckClearCapture(nullptr);
    m_nSelPoint = 0;
    fence(1) = m_vtInput;
    CKDReg2D box;
    box.kPreReg();
    box.kExpand(fence(0));
    box.kExpand(fence(1));
    m_uSelFlags = 0;
    // A box thinner than 1e-6 in either direction selects nothing. The point count was already
    // reset, so the next click starts a new box.
    if (box.vmax.x - box.vmin.x <= 1e-6 || box.vmax.y - box.vmin.y <= 1e-6) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    int a = 0, b = 0, c = 0, d = 0;
    ckGetAutoDimArgs(&a, &b, &c, &d);
    ckApplyFilterPreset(0);
    if (grp->ckSelAutoDimVts(ckIsRemoveMode(), a, b, c, d, &box, 0, ckGetRealVirtualFilter())) {
        repaint(box);
        s_bStepChanged = 1;
    }
    ckInvalidFilterPreset();
}

BOOL CKOpSelK::ckIsOnFirstEdge(const tagDVT2D& p) const {
    // With fewer than two points m_lnFirstEdge may still hold the edge of an earlier fence, so it
    // must not be tested.
    if (m_nSelPoint < 2) return 0;
    const tagDVT2D a = m_lnFirstEdge[0], b = m_lnFirstEdge[1];
    const double tol = _kGetSelectTolr();
    return selk::pointOnSegment(p, a, b, tol > 0.0 ? tol : 1e-6) ? 1 : 0;
}

void CKOpSelK::ckSelectByFence() {
    CZlEntGrp* grp = ckThisEntGrp();
    ckClearCapture(nullptr);
    // Copied because the member is zeroed before the repaint. A fence of fewer than three points
    // selects nothing but still gets the full cleanup below.
    const int n = m_nSelPoint;
    if (m_pDoc && m_pDoc->m_bSelInvert) m_uSelFlags |= SELF_SHIFT;
    int changed = 0;
    CKDReg2D reg;
    reg.kPreReg();
    if (grp && n >= 3) {
        ckApplyFilterPreset(0);
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
        const int outside = (m_uSelFlags & SELF_SHIFT) ? 1 : 0;
        const int remove = ckIsRemoveMode();
        const int rv = ckGetRealVirtualFilter();
        CKDReg2D polyReg;
        polyReg.kPreReg();
        changed = grp->_ckSelectPolygonVts(n, m_vtsFence.ckGetVts(), remove, &polyReg, outside, 0, rv, 1,
                                           ckGetSelIndexList())
                      ? 1
                      : 0;
        if ((m_pDoc && m_pDoc->m_bSelCross) || (m_uSelFlags & SELF_ALT)) {
            for (int i = 0; i < n; ++i) {
                tagDVT2D edge[2] = {fence(i), fence(i + 1)};
                CKDReg2D er;
                er.kPreReg();
                if (grp->ckSelectCross(outside || remove, edge, 0, rv, ckGetKindFilter(), 0, &er, nullptr))
                    changed = 1;
            }
        }
        CKDReg2D::kGetPolyReg2D(n, m_vtsFence.ckGetVts(), &reg);
        CKDC::s_ckEndGetReg2DAllViews(collecting);
    }
    m_nSelPoint = 0;
    // Read before the flags are cleared on the next line; it decides between repainting the
    // polygon's bounds and the whole drawing.
    const bool outside = (m_uSelFlags & SELF_SHIFT) != 0;
    m_uSelFlags = 0;
    if (changed) {
        if (outside)
            repaintAll();
        else
            repaint(reg);
    }
    ckInvalidFilterPreset();
    if (changed) ckOnSelChanged();
    // Ends the mode 3 that ckOnLButtonUp forces after an empty click, so the command's own
    // selection method applies again.
    ckResetForcedMode();
}

// ---------------------------------------------------------------- back step and mode change

int CKOpSelK::ckBackStep(int n) {
    // Undoes one step. A negative n resets the command. With no points fixed, the last result of
    // the mode is undone instead: a selection, a track or auto-dimension points; this returns 0,
    // or -1 if there was nothing to undo. With points fixed, one is taken back and the remaining
    // count is returned.
    m_uSelFlags = 0;
    if (n < 0) {
        ckReset(1);
        return m_nSelPoint;
    }
    const int mode = curMode();
    if (m_nSelPoint == 0) {
        bool undone = false;
        switch (mode) {
        case 0: case 1: case 2: case 3: case 15:
            undone = ckStepBackSelection() > 0;
            break;
        case 4: case 5: case 10:
            undone = ckDecFreeTrack();
            break;
        case 11:
            return -1;
        case 12:
            undone = ckEmptyAutoDimVts();
            break;
        default: // 6-9, 13, 14
            // The free track is shortened first; a finished loop is touched only when that reports
            // nothing to remove.
            undone = ckDecFreeTrack() || ckDecLoopTrack();
            break;
        }
        if (!undone) return -1;
        ckOnSelChanged();
        return 0;
    }
    if (mode == 13 || mode == 14) {
        if (ckBackStepClip()) return m_nSelPoint;
    } else {
        ckUpdateHintObj();
    }
    if (selk::liveView(*this)) {
        ckClearCapture(nullptr);
        --m_nSelPoint;
        // Taking back the first point of a mode 8 trace also needs the manual loop stepped back.
        if (mode == 8 && m_nSelPoint == 0) ckBackStepManualLoop();
        // Removing the only vertex of a forced fence ends the forced mode too, otherwise the
        // command would stay in polygon mode with nothing drawn.
        if (m_nSelPoint == 0 && m_nForcedMode >= 0) {
            ckResetForcedMode();
            ckRefreshPropSheet(0, 1);
        }
        ckRefreshPropSheet(1, 1);
    }
    // The slot just given up becomes the moving end again: going from 3 points to 2 puts the
    // current input into slot 2.
    fence(m_nSelPoint) = m_vtInput;
    ckShowStatus();
    return m_nSelPoint;
}

int CKOpSelK::ckStepBackSelection() {
    CZlBase* base = m_pBase;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!base || !grp) return -1;
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    CKDReg2D oldReg;
    oldReg.kPreReg();
    const bool hadSel = grp->ckGetSelCn() > 0 && grp->ckGetSelReg2D(&oldReg);
    int result = 0;
    // Both step-back calls must succeed and leave something selected. If not, an empty selection
    // before and after means there was nothing to undo and just the filter is dropped; the
    // remaining case goes through ckSelectAll and repaints the old area.
    if (base->ckOnUpdateSelStepBack() && base->ckOnSelStepBack() && grp->ckGetSelCn() > 0) {
        // The area covers the selection before and after the step, so entities that lost their
        // highlight are redrawn as well.
        CKDReg2D reg = oldReg;
        CKDReg2D now;
        now.kPreReg();
        if (grp->ckGetSelReg2D(&now)) reg.kExpand(now);
        repaint(reg);
        result = 1;
    } else if (!hadSel && grp->ckGetSelCn() == 0) {
        base->ckInvalidFilterSel();
        result = 0;
    } else if (grp->ckGetSelCn() > 0 || hadSel) {
        grp->ckSelectAll(0, 0, 2, 0, 0, 1);
        repaint(oldReg);
        result = 1;
    }
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    return result;
}

int CKOpSelK::ckOnSelModeChange() {
    ckClearOpeDraw(nullptr);
    // A forced mode is dropped first, so the comparison below uses the method the command itself
    // reports.
    m_nForcedMode = -1;
    const int mode = ckGetSelMethod();
    const BOOL remove = ckIsRemoveMode();
    const int old = m_nLastMode;
    // On the first call, or without a change, only the mode is noted and the previous value is
    // returned. Going from -1 to 1 returns -1, while a real change from 3 to 1 falls through,
    // abandons the fence and returns 0.
    if ((mode == m_nLastMode && remove == m_bLastRemove) || m_nLastMode == -1) {
        m_nLastMode = mode;
        return old;
    }
    if (old == 11 && mode == 11) {
        m_bLastRemove = remove;
        return old;
    }
    // These modes collect vertices over several clicks, so a half-drawn fence has to be taken off
    // the screen before its count is dropped.
    if (old == 3 || old == 9 || old == 11) {
        m_uSelFlags = 0;
        if (m_nSelPoint > 0 && selk::liveView(*this)) {
            ckClearCapture(nullptr);
            m_nSelPoint = 0;
        }
        ckShowStatus();
    }
    ckUpdateHintObj();
    // A free track left by mode 8 would otherwise be carried into these modes.
    if ((mode == 6 || mode == 7 || mode == 9) && old == 8) ckEmptyTrackFree();
    m_nSelPoint = 0;
    m_uSelFlags = 0;
    m_nLastMode = mode;
    m_bLastRemove = remove;
    return 0;
}

// ---------------------------------------------------------------- what the view asks

int CKOpSelK::ckGetCursorID() {
    CZlEntGrp* grp = ckThisEntGrp();
    // The first or next cursor depends on where each mode keeps its progress: the loop group for
    // 4, 6 and 7, the substep for 5, 8 and 11, and the free group for 9. An absent group counts as
    // empty.
    switch (curMode()) {
    case 4: case 6: case 7: {
        CZlPtrkGrp* loop = grp ? grp->thisPtrkGrpLoop() : nullptr;
        return (loop && loop->ckGetCn() > 0) ? OPCURSOR_NEXT : OPCURSOR_FIRST;
    }
    case 5: case 8: case 11:
        return ckGetSubStep() != 0 ? OPCURSOR_NEXT : OPCURSOR_FIRST;
    case 9: {
        CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
        return (free && free->ckGetCn() > 0) ? OPCURSOR_NEXT : OPCURSOR_FIRST;
    }
    default:
        return 0;
    }
}

// Modes 3, 11 and 12 yield 0 here, and that is the value ckSnapSelPoint then passes to
// ckSnapCursor for them.
BOOL CKOpSelK::ckIsPmodeEnabled() {
    switch (curMode()) {
    case 5: case 8:
        return ckGetSubStep() != 1 ? 1 : 0;
    case 9:
        return 1;
    default:
        return 0;
    }
}

// The value follows the progress of the gesture: mode 1 gives 2 before the press and 1 while
// dragging, whereas modes 5 and 8 give 1 for their first and third point and 2 for the second.
unsigned CKOpSelK::ckGetPmodeFlags() {
    const int mode = curMode();
    switch (mode) {
    case 0: case 4: case 10: case 13: case 14:
        return 2;
    case 1: case 15:
        return m_nSelPoint == 0 ? 2 : 1;
    case 5: case 8:
        return (m_nSelPoint == 0 || m_nSelPoint == 2) ? 1 : 2;
    case 11:
        return (m_nSelPoint == 0 && m_bPressDrag) ? 2 : 1;
    default:
        return mode > 16 ? 0x201 : 1;
    }
}

void CKOpSelK::ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) {
    CKOperate::ckGetPmode(flags, mode, autoOpt, extra);
    // Applied after the base has filled the values, so it overrides them for the second point of a
    // mode 8 trace.
    if (curMode() == 8 && m_nSelPoint == 1 && mode) *mode = 4;
}

BOOL CKOpSelK::ckIsPmodeRegOff() {
    const int mode = curMode();
    if ((mode == 5 || mode == 8) && (m_nSelPoint == 0 || m_nSelPoint == 2)) {
        const int p = m_navi.m_iPmode;
        if (p == 0 || p == 3 || p == 4) return 1;
        if (p == 1 && !_CKMVar::sm_bAutoOptFree && !(_CKMVar::sm_uAutoOpt & 4u)) return 1;
        return 0;
    }
    return CKOperate::ckIsPmodeRegOff();
}

BOOL CKOpSelK::ckGetParamPntOption() { return (curMode() == 11 && m_nParamPick == 1) ? 1 : 0; }

CZlProp* CKOpSelK::ckGetSelProp(int* valid) {
    if (valid) *valid = 0;
    return nullptr;
}

void CKOpSelK::ckGetAutoDimArgs(int* a, int* b, int* c, int* d) {
    *a = 0;
    *b = 33;
    *c = 7;
    *d = 0;
}

// Looks up the entity under the mouse and marks it for highlighting in m_navi. The mark is cleared
// first, so it remains off if nothing is found or the mode does not call for a lookup.
void CKOpSelK::ckClearNaviState() {
    const int mode = curMode();
    CZlEntGrp* grp = ckThisEntGrp();
    const int oldKind = m_pDoc ? m_pDoc->m_nSelKind : 0;
    // The kind restriction is lifted for the lookup and put back at the end, where a saved 0 comes
    // back as 1. A return added in between would leave it lifted.
    if (m_bKindLock && m_pDoc) m_pDoc->m_nSelKind = 0;
    m_navi.m_uNaviEnt = 0;
    if (grp) {
        const int remove = ckIsRemoveMode();
        int rv = ckGetRealVirtualFilter();
        bool look = false;
        if (mode == 15) {
            tagDVT2D pt = m_vtMouse;
            look = grp->ckSelFindSymb(&pt, remove, rv) != 0;
            rv = 0;
        } else if (mode == 0 || mode == 1 || mode == 10) {
            // Highlighting is limited to the moment when the next click would pick an entity,
            // which is before the press here and at the second point in mode 5.
            look = m_nSelPoint == 0;
        } else if (mode == 5) {
            look = m_nSelPoint == 1;
        } else if (mode == 11 && m_bPressDrag && m_nSelPoint == 0) {
            CZlEnt* ent = nullptr;
            int index = -1;
            if (grp->_ckSelObj(&m_vtMouse, &ent, &index, 1, rv, nullptr, nullptr, nullptr, nullptr, 1)) {
                m_vtCursor = m_vtMouse;
                m_navi.m_iSnapEnt[0] = index;
                m_navi.m_uNaviEnt = selk::kNaviHighlight;
            }
        }
        if (look) {
            // The argument keeps m_pHintEnt: merely moving the mouse must not drop the hint
            // entity.
            ckApplyFilterPreset(1);
            CZlEnt* ent = nullptr;
            int index = -1;
            if (grp->_ckSelObj(&m_vtMouse, &ent, &index, remove, rv, ckGetSelIndexList(), nullptr, nullptr, nullptr,
                               1)) {
                m_navi.m_iSnapEnt[0] = index;
                m_navi.m_uNaviEnt = selk::kNaviHighlight;
            }
            ckInvalidFilterPreset();
        }
    }
    if (m_bKindLock && m_pDoc) m_pDoc->m_nSelKind = oldKind ? oldKind : 1;
}

// ---------------------------------------------------------------- rubber band and overlay

namespace {

// XOR with a black pen leaves pixels unchanged, so for a colour of 0 the inverse operation is
// used, which inverts them instead. With both, drawing the same line twice restores the screen.
int selkRubberRop() { return CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN; }

CPen* selkUiPen(int which) {
    CPen* pen = nullptr;
    switch (which) {
    case 1:
        pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        break;
    case 2:
        pen = CKDC::sm_ckUI.m_pcPenOpeDot.get();
        break;
    default:
        pen = CKDC::sm_ckUI.m_pcPenEx.get();
        break;
    }
    // Falls back to the stock black pen while the UI pen has not been set up.
    return pen ? pen : CDC::stockPen(BLACK_PEN);
}

// The corners may come in either order, since the outline just runs through the two mixed corners
// and repeats the first point to close.
void selkDrawBox(CKDC& dc, const tagDVT2D& a, const tagDVT2D& b, int pen) {
    const tagDVT2D pts[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    dc.kDrawOpPolyLine(5, pts, selkRubberRop(), selkUiPen(pen));
}

// The five commands whose fence is drawn with the zone pen and its closing edge highlighted.
bool selkFenceCmd(int id) { return id == 1011 || id == 1175 || id == 1192 || id == 1194 || id == 1373; }

} // namespace

void CKOpSelK::ckDrawFigure(CKDC& dc) {
    if (m_nSelPoint == 0) return;
    const int mode = curMode();
    switch (mode) {
    case 1: case 15: case 12:
        selkDrawBox(dc, fence(0), fence(1), 2);
        break;
    case 2: {
        const tagDVT2D seg[2] = {fence(0), fence(1)};
        dc.kDrawOpPolyLine(2, seg, selkRubberRop(), selkUiPen(2));
        break;
    }
    case 3: case 9: case 11: {
        if (mode == 11 && m_bPressPending) break;
        // The fixed vertices plus the moving one: three clicks draw four points.
        const int n = m_nSelPoint + 1;
        // Called only for its side effect of creating the moving slot, because the drawing calls
        // below read the raw array directly.
        fence(m_nSelPoint);
        if (selkFenceCmd(m_nCmdID)) {
            // Over the first edge, that edge is drawn with the highlight pen and the rest of the
            // fence starts at vertex 1. Drawing the whole fence as well would cover the edge twice
            // and cancel it under XOR. With three fixed points, n is 4 and three points from slot
            // 1 on are drawn.
            if (m_nSelPoint >= 2 && ckIsOnFirstEdge(m_vtInput)) {
                dc.kDrawOpPolyLine(2, m_lnFirstEdge, selkRubberRop(), selkUiPen(3));
                dc.kDrawOpPolyLine(n - 1, m_vtsFence.ckGetVts() + 1, selkRubberRop(), selkUiPen(2));
            } else {
                dc.kDrawOpPolyLine(n, m_vtsFence.ckGetVts(), selkRubberRop(), selkUiPen(2));
            }
        } else {
            dc.kDrawOpPolyLine(n, m_vtsFence.ckGetVts(), selkRubberRop(), selkUiPen(1));
            if (m_nSelPoint <= 2) selkDrawBox(dc, fence(0), fence(1), 1);
        }
        break;
    }
    case 5: case 8:
        ckDrawTracePiece(dc);
        break;
    default:
        break;
    }
}

void CKOpSelK::ckDrawCrossMark(CKDC& dc) {
    const int mode = curMode();
    if ((mode != 13 && mode != 14) || m_nSelPoint == 0) return;
    // Half of 10 pixels in drawing units, so the mark keeps its size on screen. At a scale of 4
    // each arm is 1.25 long.
    const double h = pixelTolerance(10.0) / 2.0;
    const tagDVT2D c = fence(0);
    const tagDVT2D a[2] = {{c.x - h, c.y}, {c.x + h, c.y}};
    const tagDVT2D b[2] = {{c.x, c.y - h}, {c.x, c.y + h}};
    dc.kDrawOpPolyLine(2, a, selkRubberRop(), selkUiPen(1));
    dc.kDrawOpPolyLine(2, b, selkRubberRop(), selkUiPen(1));
}

void CKOpSelK::ckDrawHintEnt(CKDC& dc) {
    if (!m_pHintEnt || !m_pBase) return;
    if (m_pHintEnt->ckDrawSelAttr(&dc, m_pBase, 1, 0)) m_pHintEnt->ckDraw(&dc);
}

void CKOpSelK::ckOnDrawOpe(CKDC& dc) {
    ckDrawHintEnt(dc);
    ckDrawCrossMark(dc);
}

void CKOpSelK::ckOnDrawCapture(CKDC& dc) {
    ckDrawFigure(dc);
    CKOperate::ckOnDrawCapture(dc);
}

BOOL CKOpSelK::ckDrawOpe(CKDC& dc, int arg) {
    // In overlay mode, which the constructor turns on, nothing is drawn here: ckOnDrawOpe paints
    // the hint entity and cross mark, and ckOnDrawCapture the rubber band.
    if (ckIsOverlayMode()) return 1;
    if (arg) ckDrawHintEnt(dc);
    ckDrawFigure(dc);
    return 1;
}

// Reports the area covered by what ckOnDrawOpe paints: the hint entity if there is one, otherwise
// the cross mark. A return of 0 means there is no such area.
BOOL CKOpSelK::ckGetOpeReg2D(CKDReg2D& region) {
    if (m_pHintEnt) {
        region.kPreReg();
        return m_pHintEnt->ckGetReg2D(&region) ? 1 : 0;
    }
    const int mode = curMode();
    if ((mode == 13 || mode == 14) && m_nSelPoint > 0) {
        // Twice the arm length used in ckDrawCrossMark, which leaves a margin around the mark. The
        // lower limit keeps the region from collapsing at extreme zoom.
        const double h = std::max(0.00001, pixelTolerance(10.0));
        const tagDVT2D c = fence(0);
        region.vmin = {c.x - h, c.y - h};
        region.vmax = {c.x + h, c.y + h};
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- the select-first base

BOOL CKOpExSelK::ckIsUndoEnabled() {
    // Below the limit, or with a limit of -1, undo is allowed without further checks. From the
    // limit on, dependent tracks or entries in the group's table forbid it, and exactly at the
    // limit so does a trace in modes 4 to 8 that is already under way.
    const int limit = ckGetUndoStepLimit();
    if (limit == -1 || m_nPoint < limit) return 1;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 1;
    const int mode = ckGetSelMethod();
    if (grp->ckIsDependentPtrkGrp()) return 0;
    if (grp->ckGetExPppTblArCn() > 0) return 0;
    if (m_nPoint == limit && mode >= 4 && mode <= 8 && ckGetSubStep() > 0) return 0;
    return 1;
}

void CKOpExSelK::ckOnSelChanged() {
    ckShowStatus();
    ckRefreshPropSheet(1, 1);
}

void CKOpExSelK::ckAddLoopTrack() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return;
    // Created on first use and handed to the entity group, which keeps it beyond this call; the
    // destructor of CKOpSelK empties it there.
    if (!grp->thisPtrkGrpLoop()) grp->ckSetPtrkGrpLoop(new CZlPtrkGrp(m_pBase));
    CZlPtrkGrp* loop = grp->thisPtrkGrpLoop();
    ckClearCapture(nullptr);
    if (ckIsAlsoInLoop())
        loop->coExIncPolyLoop(m_nSelPoint, m_vtsFence.ckGetVts(), nullptr, 1, ckGetRealVirtualFilter(),
                              ckGetLoopOption());
    else
        loop->ckIncLoop(m_nSelPoint, m_vtsFence.ckGetVts(), nullptr, 1);
    // Only now may the count be dropped, as both calls above take it as the number of fence
    // points.
    m_nSelPoint = 0;
    m_uSelFlags = 0;
    repaint(loop->theReg());
}

void CKOpExSelK::ckSelectPolyRegion() {
    CZlEntGrp* grp = ckThisEntGrp();
    ckClearCapture(nullptr);
    int n = m_nSelPoint;
    CKDReg2D reg;
    CKDReg2D::kGetPolyReg2D(n, m_vtsFence.ckGetVts(), &reg);
    // Closes the outline by repeating the first point, so four vertices are passed as five. Two
    // points stay two: they stand for opposite corners, the same form ckSelectAt uses.
    if (n != 2 && n > 0) {
        fence(n) = fence(0);
        m_vtInput = fence(0);
        ++n;
    }
    if (grp && n > 0 &&
        grp->ckSelParamPnts(ckIsRemoveMode(), ckGetParamPntKind(), n, m_vtsFence.ckGetVts(),
                            (m_uSelFlags & SELF_SHIFT) ? 1 : 0, (m_uSelFlags & SELF_CTRL) ? 1 : 0, ckGetParamPntEnt(),
                            &reg, ckIsParamPntSel(), ckGetParamPntOption()))
        repaint(reg);
    m_nSelPoint = 0;
    m_uSelFlags = 0;
}

int CKOpExSelK::ckSelectAt(int index) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    // An index out of range returns the number of entities rather than a selection result, so a
    // nonzero value means success only for a valid index.
    if (index < 0 || index >= grp->ckGetEntCn()) return grp->ckGetEntCn();
    CZlEnt* ent = grp->ckGetEntAt(index);
    CKDReg2D reg;
    reg.kPreReg();
    tagDVT2D feats[64];
    const int nf = ent ? ent->ckGetFeatureVts(feats) : 0;
    for (int i = 0; i < nf && i < 64; ++i) reg.kExpand(feats[i]);
    CKDReg2D er;
    er.kPreReg();
    if (ent && ent->ckGetReg2D(&er)) reg.kExpand(er);
    // The entity's bounds are passed as two opposite corners, as if the user had framed it. The
    // call takes the index in the place where ckSelectPolyRegion passes its region.
    fence(0) = reg.vmin;
    fence(1) = reg.vmax;
    ckClearCapture(nullptr);
    const int result =
        grp->ckSelParamPnts(ckIsRemoveMode(), ckGetParamPntKind(), 2, m_vtsFence.ckGetVts(),
                            (m_uSelFlags & SELF_SHIFT) ? 1 : 0, (m_uSelFlags & SELF_CTRL) ? 1 : 0, ckGetParamPntEnt(),
                            index, ckIsParamPntSel(), ckGetParamPntOption());
    if (result) repaint(reg);
    m_nSelPoint = 0;
    m_uSelFlags = 0;
    return result;
}

// ---------------------------------------------------------------- the plain selection command

void CKOpSelK::ckRebuildDragNodes(BOOL reset, BOOL repaint) {
    (void)reset;
    (void)repaint;
}

void CKOpSelK::ckClearDragNodes(BOOL reset, BOOL repaint) {
    (void)reset;
    (void)repaint;
}

// Distinguishes only between some selection, 0, and none, -1. A missing entity group counts as
// none.
int CKOpSelect::ckGetSelKind() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckGetSelCn() > 0) ? 0 : -1;
}

void CKOpSelect::ckToolDefault() {
    ckClearDragNodes(1, 1);
    CKOperate::ckToolDefault();
}

namespace {
// The constructors of these namespace-scope objects run during static initialisation, so both
// names are registered without an explicit call. The makers ignore their argument list and return
// an object from new, which the base deletes when the command ends.
const CKOpMakerRegistration kRegSelect("CKOpSelect", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSelect;
});
const CKOpMakerRegistration kRegSeledEdit("CKOpSeledEdit", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSeledEdit;
});
} // namespace
