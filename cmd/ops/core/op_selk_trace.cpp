// The trace modes of the selection base: automatic open and closed traces, automatic loops,
// manual traces through start, entity and end, the whole entity as a track and the clipped
// traces between neighbouring crossings. Their results are the loop and free path tracks of
// the current entity group.

#include "cmd/ops/core/op_select.h"

#include "cmd/ops/core/op_selk_util.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>

namespace {

// The distance stays squared, so callers compare it with tol * tol and no root is taken.
double selkTrDist2(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The trace's tolerance for a figure spanning reg: a millionth of its size, and no less than
// doubles resolve at its coordinates, so that it holds from the smallest drawing to the largest.
double selkTrTolr(const CKDReg2D& reg) {
    // A region whose minimum exceeds its maximum holds nothing. The zero tolerance then lets only
    // exactly equal points pass as coincident.
    if (reg.vmin.x > reg.vmax.x || reg.vmin.y > reg.vmax.y) return 0.0;
    const double size = std::hypot(reg.vmax.x - reg.vmin.x, reg.vmax.y - reg.vmin.y);
    const double far = std::max({std::fabs(reg.vmin.x), std::fabs(reg.vmin.y), std::fabs(reg.vmax.x),
                                 std::fabs(reg.vmax.y)});
    // For a figure 100 long near the origin the size term wins, with 1e-4. For one 1 wide at
    // coordinate 1e7 the size gives 1e-6 but the coordinate gives 1e-5, which is taken.
    return std::max(size * 1e-6, far * 1e-12);
}

// An entity that reports no region gets tolerance 0, the same as an empty region.
double selkTrEntTolr(CZlEnt* ent) {
    CKDReg2D reg;
    reg.kPreReg();
    return ent->ckGetReg2D(&reg) ? selkTrTolr(reg) : 0.0;
}

// Whether the chain's last end meets its first start.
bool selkTrChainCloses(CZlPtrkGrp* chain, const tagDVT2D& end) {
    // A chain that can give no first start counts as open. Callers add the new piece first and
    // pass its end, so a single piece can close the chain by itself.
    tagDVT2D first{0.0, 0.0};
    if (!chain->ckGetVt0(first)) return false;
    CKDReg2D reg;
    reg.kPreReg();
    chain->ckCalReg2D(&reg);
    reg.kExpand(end);
    const double tol = selkTrTolr(reg);
    return selkTrDist2(first, end) <= tol * tol;
}

// The end point of a piece.
tagDVT2D selkTrPieceEnd(const CZlPtrk& piece) {
    // The piece goes alone into a temporary group so that the group's own point lookup, asked for
    // piece 0, finds the end. The entity group's tracks are not touched.
    CZlPtrkGrp one;
    one.ckInc(piece, nullptr);
    tagDVT2D end{0.0, 0.0};
    one.ckGetVt(1, 0, end);
    return end;
}

// Creates the group's loop tracks on first use and hands them to the entity group. Later calls
// return that same object, so loops gathered by earlier clicks are kept.
CZlPtrkGrp* selkTrLoopTracks(CZlEntGrp* grp, CZlBase* base) {
    if (!grp->thisPtrkGrpLoop()) grp->ckSetPtrkGrpLoop(new CZlPtrkGrp(base));
    return grp->thisPtrkGrpLoop();
}

CZlPtrkGrp* selkTrFreeTracks(CZlEntGrp* grp, CZlBase* base) {
    if (!grp->thisPtrkGrpFree()) grp->ckSetPtrkGrpFree(new CZlPtrkGrp(base));
    return grp->thisPtrkGrpFree();
}

void selkTrExpandBy(CKDReg2D& reg, const CZlPtrkGrp* g) {
    // A null or empty track group leaves reg as it was, so callers need not test for either.
    if (g && g->ckGetCn() > 0) reg.kExpand(g->theReg());
}

} // namespace

// Runs the ordinary navigation snap under a temporarily changed point mode. On a miss, out is left
// untouched; on a hit it receives m_vtInput as it stands after the snap.
BOOL CKOpSelK::ckSnapTracePoint(tagDVT2D* out, UINT flags, int x, int y, CZilView* view) {
    (void)view;
    const int oldPmode = m_navi.m_iPmode;
    const int oldRegSw = _CKMVar::sm_bPmodeRegSw;
    const int p = oldPmode;
    // Modes 0, 3 and 4 are searched as mode 4. Mode 1 joins them only when automatic free snapping
    // is on or bit 4 of the automatic options is set; other modes stay as the user chose them.
    if (p == 0 || p == 3 || p == 4 ||
        (p == 1 && (_CKMVar::sm_bAutoOptFree || (_CKMVar::sm_uAutoOpt & 4u))))
        m_navi.m_iPmode = 4;
    // This switch is static and so outlives the call. It must be put back after the snap, on a hit
    // and on a miss alike, together with m_iPmode.
    _CKMVar::sm_bPmodeRegSw = 0;
    const BOOL found = ckSnapNaviPoint(flags, x, y);
    m_navi.m_iPmode = oldPmode;
    _CKMVar::sm_bPmodeRegSw = oldRegSw;
    if (found) *out = m_vtInput;
    return found;
}

// Handles one click of a trace mode. Modes 4, 6, 7 and 10 finish within the click, while 5, 8, 13
// and 14 carry a chain from click to click through fence(0) and m_nSelPoint. Without an entity
// group or base it returns before changing anything.
void CKOpSelK::ckOnStepTrace(int mode) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return;
    const int remove = ckIsRemoveMode();
    const int rv = ckGetRealVirtualFilter();
    const int shift = (m_uSelFlags & SELF_SHIFT) ? 1 : 0;
    const int ctrl = (m_uSelFlags & SELF_CTRL) ? 1 : 0;
    CKDReg2D reg;
    reg.kPreReg();
    tagDVT2D pt = m_vtInput;
    // The preset lasts until ckInvalidFilterPreset below. The cases therefore leave by break and
    // not by return, or the preset would stay in force after the click.
    ckApplyFilterPreset(1);
    switch (mode) {
    case 4:
        if (grp->ckSelAutoTraceFree(remove, &pt, selkTrFreeTracks(grp, m_pBase), &reg, shift, ctrl, rv, 0,
                                    ckGetSelIndexList())) {
            repaint(reg);
            s_bStepChanged = 1;
        }
        break;
    case 6: {
        CZlPtrkGrp* loop = selkTrLoopTracks(grp, m_pBase);
        int changed = 0;
        // Loop navigation has its own search calls, which also take the navigation option. Only
        // within it does the also-in-loop setting choose between the two variants.
        if (ckIsLoopNav())
            changed = ckIsAlsoInLoop() ? grp->coSelLoopAutoEx(remove, &pt, loop, &reg, shift, ctrl, rv,
                                                              ckGetLoopOption(), ckGetLoopNavOption())
                                       : grp->coSelLoopAuto(remove, &pt, loop, &reg, shift, ctrl, rv,
                                                            ckGetLoopOption(), ckGetLoopNavOption());
        else
            changed = grp->ckSelLoopAuto(remove, &pt, loop, &reg, shift, ctrl, rv, ckGetLoopOption());
        if (changed) {
            repaint(reg);
            s_bStepChanged = 1;
        }
        break;
    }
    case 7:
        if (grp->ckSelAutoTraceLoop(remove, &pt, selkTrLoopTracks(grp, m_pBase), &reg, shift, ctrl, rv,
                                    ckGetLoopOption())) {
            repaint(reg);
            s_bStepChanged = 1;
        }
        break;
    case 5: case 8:
        selkTrFreeTracks(grp, m_pBase);
        if (mode == 8) selkTrLoopTracks(grp, m_pBase);
        // The first click stores the start, the second picks an entity through it, and the third
        // forms the piece. A second click that ckPickTraceEnt rejects changes no state, so it can
        // simply be repeated.
        if (ckGetSubStep() == 0) {
            fence(0) = m_vtInput;
            ckSetCurPoint(m_vtInput);
            m_nSelPoint = 1;
        } else if (ckGetSubStep() == 1) {
            if (mode == 5)
                ckPickFreeTraceEnt();
            else
                ckPickTraceEnt(8);
        } else {
            ckAddTracePiece(mode);
        }
        break;
    case 10: {
        CZlEnt* ent = nullptr;
        int index = -1;
        if (grp->_ckSelObj(&pt, &ent, &index, 0, rv, nullptr, nullptr, nullptr, nullptr, 1) && ent) {
            CZlPtrk track;
            tagDVT2D* term = ent->ckGetTermVt();
            // An entity with terminal points becomes an open track from the first to the second.
            // One without them, which returns null here, is taken as a closed track.
            if (term)
                track.Set(0, 0, &term[0], 0, &term[1]);
            else
                track.m_byClose = _CZlSegk::C_CLOSE;
            // The track refers to its entity by group and index, not by the ent pointer.
            track.m_ent = _CkENT(grp, index);
            CKDReg2D er;
            er.kPreReg();
            ent->ckGetReg2D(&er);
            if (selkTrFreeTracks(grp, m_pBase)->ckExInc(remove, track, &er, shift, ctrl)) s_bStepChanged = 1;
            ckUpdateDrawHint3(ent);
        }
        break;
    }
    case 13: case 14:
        // ckAddClipPiece reads both track groups straight from the entity group and uses them
        // without a null test, so they must exist before it is called.
        selkTrFreeTracks(grp, m_pBase);
        selkTrLoopTracks(grp, m_pBase);
        ckAddClipPiece(mode);
        break;
    default:
        break;
    }
    ckInvalidFilterPreset();
    // The shift and ctrl flags count for one click only and must not reach the next.
    m_uSelFlags = 0;
}

void CKOpSelK::ckPickFreeTraceEnt() { ckPickTraceEnt(5); }

// Takes the second point of a manual trace. The hint entity, the count and fence(1) are set only
// after every test has passed, so a failed pick leaves the start point and the step as they were.
void CKOpSelK::ckPickTraceEnt(int mode) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return;
    CZlEnt* ent = nullptr;
    int index = -1;
    CZlEntGrp* entGrp = grp;
    tagDVT2D pt = m_vtInput;
    const int rv = ckGetRealVirtualFilter();
    int found = 0;
    // Only mode 8 searches by loop navigation, which can name another group as the entity's owner.
    // If it names none, the current group stands in.
    if (mode == 8 && ckIsLoopNav()) {
        found = grp->_coNavObj(&pt, &entGrp, &index, &ent, rv, ckGetLoopNavOption());
        if (!entGrp) entGrp = grp;
    } else {
        found = grp->_ckSelObj(&pt, &ent, &index, 0, rv, nullptr, nullptr, nullptr, nullptr, 1);
    }
    if (!found || !ent) return;
    // The entity must pass through the start point.
    int part = 0;
    double d = 0.0;
    tagDVT2D start = fence(0);
    const double tol = selkTrEntTolr(ent);
    // The trace tolerance and the filter mode are both shared state of the base. They are put back
    // before the result is tested, so that the early return below cannot leave them changed.
    _kBeginTrace(m_pBase, tol);
    int through = 0;
    const int oldFilterMode = m_pBase->ckGetFilterMode();
    if (mode == 5) m_pBase->ckSetFilterMode(2);
    through = ent->ckSelect(&start, &part, &d);
    m_pBase->ckSetFilterMode(oldFilterMode);
    _kEndTrace();
    if (!through) return;
    tagDVT2D prj{0.0, 0.0};
    // The second point picks which way along the entity the trace runs, so it must differ from the
    // start. With an entity 100 long the tolerance is about 1e-4, and a click projecting nearer
    // than that is refused.
    if (!ent->ckGetNearPrjVt(&pt, &prj) || selkTrDist2(prj, start) <= tol * tol) return;
    m_nSelPoint = 2;
    m_pHintEnt = ent;
    m_nHintEnt = index;
    m_pHintGrp = entGrp;
    fence(1) = prj;
    ckUpdateDrawHint3(ent);
}

// Forms the piece that runs from fence(0) by way of fence(1) to the clicked point. Mode 5 stores
// it as a free track at once. Mode 8 uses the free tracks as a working chain and passes them to
// the loops when the chain closes.
void CKOpSelK::ckAddTracePiece(int mode) {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* ent = m_pHintEnt;
    if (!grp || !ent) return;
    const int remove = ckIsRemoveMode();
    const int shift = (m_uSelFlags & SELF_SHIFT) ? 1 : 0;
    const int ctrl = (m_uSelFlags & SELF_CTRL) ? 1 : 0;
    CZlPtrk piece;
    tagDVT2D p0 = fence(0), p1 = fence(1), p2 = m_vtInput;
    // On failure nothing has changed yet, so the count and the hint entity remain and another
    // third point can be given.
    if (!ent->ckGetTraceSeg(&p0, &p1, &p2, piece, 0)) return;
    piece.m_ent = _CkENT(mode == 5 ? grp : (m_pHintGrp ? m_pHintGrp : grp), m_nHintEnt);
    CZlPtrkGrp* free = selkTrFreeTracks(grp, m_pBase);
    CKDReg2D reg;
    reg.kPreReg();
    if (mode == 5) {
        free->ckExInc(remove, piece, &reg, shift, ctrl);
        const tagDVT2D end = selkTrPieceEnd(piece);
        // The end of this piece becomes the start of the next, and a count of 1 makes the next
        // click pick an entity through it.
        fence(0) = end;
        m_nSelPoint = 1;
        ckSetCurPoint(end);
        ckUpdateHintObj();
        s_bStepChanged = 1;
    } else {
        CZlPtrkGrp* loop = selkTrLoopTracks(grp, m_pBase);
        // A closed piece is a whole loop by itself: it has no end to continue from, and any open
        // chain gathered so far is dropped in its favour.
        const bool closedPiece = (piece.m_byClose & _CZlSegk::C_CLOSE) != 0;
        bool closes = closedPiece;
        tagDVT2D end{0.0, 0.0};
        if (!closedPiece) {
            free->ckInc(piece, nullptr);
            end = selkTrPieceEnd(piece);
            fence(0) = end;
            closes = selkTrChainCloses(free, end);
        }
        if (closes) {
            // The region must be collected before ckChainToLoops, which empties the free tracks.
            // Afterwards the extent of the old chain could no longer be found for the repaint.
            selkTrExpandBy(reg, free);
            selkTrExpandBy(reg, loop);
            CKDReg2D er;
            er.kPreReg();
            if (ent->ckGetReg2D(&er)) reg.kExpand(er);
            if (closedPiece) {
                free->ckEmpty();
                free->ckInc(piece, nullptr);
            }
            ckChainToLoops(free, loop, remove, shift, ctrl);
            m_nSelPoint = 0;
            m_pHintEnt = nullptr;
            repaint(reg);
        } else {
            m_nSelPoint = 1;
            ckUpdateHintObj();
        }
        // Only an open piece has set end; for a closed one it still holds the origin.
        if (!closedPiece) ckSetCurPoint(end);
        s_bStepChanged = 1;
    }
    m_pHintEnt = nullptr;
    m_uSelFlags = 0;
}

// Adds the part of the clicked entity that lies between the crossings on either side of the click.
// Both modes need each piece to begin where the last one ended; they differ in where the pieces go
// once the chain closes.
void CKOpSelK::ckAddClipPiece(int mode) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    const int next = ckGetSubStep() > 0;
    const int rv = ckGetRealVirtualFilter();
    const int remove = ckIsRemoveMode();
    const int shift = (m_uSelFlags & SELF_SHIFT) ? 1 : 0;
    const int ctrl = (m_uSelFlags & SELF_CTRL) ? 1 : 0;
    tagDVT2D pt = m_vtInput;
    CZlEnt* ent = nullptr;
    int index = -1;
    CZlEntGrp* entGrp = grp;
    int found = 0;
    if (ckIsLoopNav()) {
        found = grp->_coNavObj(&pt, &entGrp, &index, &ent, rv, next ? 1 : ckGetLoopNavOption());
        if (!entGrp) entGrp = grp;
    } else {
        found = grp->_ckSelObj(&pt, &ent, &index, 0, rv, ckGetSelIndexList(), nullptr, nullptr, nullptr, 1);
    }
    // A click that forms no piece leaves the count as it was: the next click starts afresh
    // rather than being compared with a point this click never set.
    if (!found || !ent) return;
    tagDVT2D prj{0.0, 0.0};
    if (!ent->ckGetNearPrjVt(&pt, &prj)) return;
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0};
    const int clip = ckIsLoopNav() ? grp->_coGetAutoClipPnt(ent, index, &prj, &a, &b, rv, next ? 1 : 0)
                                   : grp->_ckGetAutoClipPnt(ent, index, &prj, &a, &b, rv);
    if (!clip) return;
    if (!next) {
        // The first piece starts at the crossing nearer the click and runs to the farther one.
        // With crossings at 0 and 10 and a click at 8, the swap gives a = 10 and b = 0, so the
        // chain goes on from 0.
        if (selkTrDist2(b, prj) < selkTrDist2(a, prj)) std::swap(a, b);
    } else {
        const tagDVT2D start = fence(0);
        const double tol = selkTrEntTolr(ent);
        // A later piece must have one crossing at the chain's end. If that is b, the two are
        // swapped so the piece starts there; if it is neither, the click is refused and the chain
        // stays as it was.
        if (selkTrDist2(b, start) <= tol * tol)
            std::swap(a, b);
        else if (selkTrDist2(a, start) > tol * tol)
            return;
    }
    CZlPtrk piece;
    if (!ent->ckGetClipSeg(&a, &prj, &b, piece)) return;
    piece.m_ent = _CkENT(entGrp, index);
    CZlPtrkGrp* free = grp->thisPtrkGrpFree();
    CZlPtrkGrp* loop = grp->thisPtrkGrpLoop();
    CKDReg2D reg;
    reg.kPreReg();
    CKDReg2D er;
    er.kPreReg();
    if (ent->ckGetReg2D(&er)) reg.kExpand(er);
    // A closed piece clicked during a chain replaces the chain and goes to the loops at once.
    if (next && (piece.m_byClose & _CZlSegk::C_CLOSE)) {
        selkTrExpandBy(reg, free);
        selkTrExpandBy(reg, loop);
        free->ckEmpty();
        free->ckInc(piece, nullptr);
        ckChainToLoops(free, loop, remove, shift, ctrl);
        m_nSelPoint = 0;
        s_bStepChanged = 1;
        repaint(reg);
        m_uSelFlags = 0;
        return;
    }
    // In mode 14 the pieces themselves are the result, so remove, shift and ctrl apply to each
    // one. In mode 13 they only build a chain, and the flags take effect when that chain joins the
    // loops.
    if (mode == 14)
        free->ckExInc(remove, piece, nullptr, shift, ctrl);
    else
        free->ckInc(piece, nullptr);
    const tagDVT2D end = selkTrPieceEnd(piece);
    fence(0) = end;
    if (!selkTrChainCloses(free, end)) {
        m_nSelPoint = 1;
        ckUpdateDrawHint3(ent);
    } else {
        selkTrExpandBy(reg, free);
        selkTrExpandBy(reg, loop);
        // On closing, mode 14 keeps the chain as free tracks and empties the loops, while mode 13
        // turns the chain into a loop.
        if (mode == 14) {
            loop->ckEmpty();
        } else {
            ckChainToLoops(free, loop, remove, shift, ctrl);
        }
        m_nSelPoint = 0;
        repaint(reg);
    }
    s_bStepChanged = 1;
    m_uSelFlags = 0;
}

// The free tracks are emptied whatever the loop call did, so a caller that needs their region or
// their pieces must read them beforehand.
void CKOpSelK::ckChainToLoops(CZlPtrkGrp* free, CZlPtrkGrp* loop, int remove, int shift, int ctrl) {
    if (ckIsAlsoInLoop())
        loop->coExIncLoop(remove, free, 1, shift, ctrl, ckGetRealVirtualFilter(), ckGetLoopOption());
    else
        loop->ckExIncLoop(remove, free, 1, shift, ctrl);
    free->ckEmpty();
}

// Takes back the last free track and repaints its region. The result 0 means there was none, which
// lets ckBackStepClip go on to the loops.
BOOL CKOpSelK::ckDecFreeTrack() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!free || free->ckGetCn() == 0) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    free->ckDec(1, 1, &reg);
    repaint(reg);
    return 1;
}

BOOL CKOpSelK::ckDecLoopTrack() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* loop = grp ? grp->thisPtrkGrpLoop() : nullptr;
    if (!loop || loop->ckGetCn() == 0) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    if (!loop->ckDecLoop(1, &reg)) return 0;
    repaint(reg);
    return 1;
}

// Undoes the open chain first and touches the loops only when no free track is left to remove.
BOOL CKOpSelK::ckBackStepClip() {
    if (!ckDecFreeTrack() && !ckDecLoopTrack()) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!free || free->ckGetCn() == 0)
        --m_nSelPoint;
    else
        free->ckGetVt(1, free->ckGetCn() - 1, fence(0));
    if (selk::liveView(*this)) ckRefreshPropSheet(1, 1);
    ckShowStatus();
    return 1;
}

void CKOpSelK::ckBackStepManualLoop() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!free || free->ckGetCn() == 0) return;
    ckDecFreeTrack();
    if (free->ckGetCn() > 0) {
        free->ckGetVt(1, free->ckGetCn() - 1, fence(0));
        m_nSelPoint = 1;
    }
}

// Draws the piece only between the second and third clicks, when fence(0), fence(1) and the hint
// entity are all set. It asks ckGetTraceSeg just as ckAddTracePiece does, so the preview matches
// what a click would add.
void CKOpSelK::ckDrawTracePiece(CKDC& dc) {
    if (m_nSelPoint != 2 || !m_pHintEnt) return;
    _CZlSegk piece;
    tagDVT2D p0 = fence(0), p1 = fence(1), p2 = m_vtInput;
    if (!m_pHintEnt->ckGetTraceSeg(&p0, &p1, &p2, piece, 0)) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    m_pHintEnt->ckDrawSegOp(&dc, 6, pen ? pen : CDC::stockPen(BLACK_PEN), piece);
}
