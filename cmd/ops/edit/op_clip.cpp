/*
 * Turns a traced boundary into a cut and then, depending on m_nMode, into placements. m_nPoint is
 * the state: at 0 nearly all input goes to CKOpExSelK, which builds the boundary; 1 waits for the
 * base point and 2 for destinations. ckRunClip is the way out of 0: it either resets for the next
 * boundary or enters 1. In mode 1 the result is the temporary m_pieces, owned here and outside the
 * drawing, while in mode 2 it is the drawing's own selection. Drawing, regions, undo and preview
 * all branch on that difference, and share m_pvtPoint and m_regPlaced to know where the last
 * placement lies.
 */
#include "cmd/ops/edit/op_clip.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "db/geom/trans_packet.h"
#include "ui/frame/cmd_target.h"

#include <algorithm>
#include <climits>

namespace {

// Ids of the bar items. The bar tables, the exchange, OnCmdMsg and the message map all use them,
// so a new item has to be entered in each of these.
constexpr int kClipItemKind = 41, kClipItemMethod = 178, kClipItemFilter = 181, kClipItemEnd = 189;
constexpr int kClipChange = 1;
// Smallest move that counts as a placement, tested on x and y separately in ckPlace.
constexpr double kClipZero = 1e-6;
constexpr LPARAM kClipHintRegNow = 0x10000004;

// Both bars share one layout and differ only in the width and the entries of the method list. The
// order of the entries matters: their indexes are the values exchanged with the command, so kind
// 0, 1, 2 must match ckGetKind and method 0 to 4 the tables in ckGetSelMethod, with 4 as the
// release entry.
#define TVAN_CLIP_BAR(width, methods)                                                                                 \
    {kClipItemKind, 70, 0, 0, rbText(u"開ﾙｰﾌﾟ\n閉ﾙｰﾌﾟ\n閉ﾙｰﾌﾟ(輪郭含む)"), u"閉図形・開図形"},                      \
        {1, 8, 0, 0, {}, nullptr}, {kClipItemMethod, width, 0, 0, rbText(methods), u"選択方法"},                        \
        {kClipItemFilter, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"}, {1, 8, 0, 0, {}, nullptr},            \
        {kClipItemEnd, 40, 0, 0, rbText(u"終　了"), nullptr}, {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kClipBarLoop[] = {
    TVAN_CLIP_BAR(74, u"自動閉ﾙｰﾌﾟ選択\nﾄﾚｰｽ閉ﾙｰﾌﾟ選択\n多点ﾙｰﾌﾟ選択\n要素部分選択\n閉ﾙｰﾌﾟ解除")};
const CKRBarItemDef kClipBarFree[] = {
    TVAN_CLIP_BAR(70, u"自動ﾄﾚｰｽ選択\n任意ﾄﾚｰｽ選択\n単一要素選択\n要素部分選択\n自動ﾄﾚｰｽ解除")};
#undef TVAN_CLIP_BAR

const CKOpMakerRegistration kRegClip("CKOpClip", [](const std::vector<int>&) -> CKOperate* { return new CKOpClip(); });

} // namespace

// m_regPlaced starts as an unset region, which ckDrawOpe and ckGetOpeReg2D test before they use
// it.
CKOpClip::CKOpClip() : m_pTransPacket(std::make_unique<CKTransPacket>()) { m_regPlaced.kPreReg(); }

CKOpClip::~CKOpClip() { ckDeletePieces(); }

// Frees all that came from the last clip: the packet's work database first, then the piece
// database it was filled from, then the pieces themselves. Dropping m_pPieceBase also makes the
// next preview copy the new pieces instead of showing the old ones.
void CKOpClip::ckDeletePieces() {
    m_pTransPacket->m_pWorkBase.reset();
    m_pPieceBase.reset();
    for (CZlEnt* e : m_pieces) delete e;
    m_pieces.clear();
}

BOOL CKOpClip::ckIsDragDraw() { return (kIsDragDraw() && m_nPoint == 2 && m_pvtPoint) ? 1 : 0; }

// Sets up the preview with the same vector ckPlace would use, so the picture and the click agree.
// It is called from the drawing code and therefore builds the transform anew each time.
int CKOpClip::ckUpdateDragPacket() {
    m_pTransPacket->m_pWorkBase.reset();
    if (!m_pBase || !m_pvtPoint) return 0;
    // Mode 1 measures from the base point in slot 0, since the pieces never move. Mode 2 measures
    // from slot 1, the last destination, since the selection is already there.
    const tagDVT2D from = m_nMode == 1 ? m_pvtPoint[0] : m_pvtPoint[1];
    CKTrans tr;
    tr.ckInitAsScale(from, 1.0);
    tr.ckRenewMov(m_vtInput.x - from.x, m_vtInput.y - from.y);
    // Only the transform part of the packet is replaced; its other members stay as they are.
    static_cast<CKTrans&>(*m_pTransPacket) = tr;
    // In mode 2 the moved entities are already in the drawing, so no separate source database is
    // handed over.
    if (m_nMode != 1) return m_pTransPacket->ckUpdateTransDb(m_pBase, m_pBase, nullptr, 0);
    // The pieces belong to no database, so unselected duplicates go into a work database once. It
    // is kept across pointer moves until ckDeletePieces drops it.
    if (!m_pPieceBase) {
        m_pPieceBase.reset(m_pBase->_czNewWorkBb());
        CZlEntGrp* into = m_pPieceBase ? m_pPieceBase->thisEntGrp() : nullptr;
        if (!into) return 0;
        for (CZlEnt* piece : m_pieces)
            if (auto* dup = piece ? dynamic_cast<CZlEnt*>(piece->ckDup(into)) : nullptr) {
                dup->ckSelOff();
                into->ckInc(dup, 1, 1, nullptr);
            }
    }
    return m_pTransPacket->ckUpdateTransDb(m_pBase, m_pBase, m_pPieceBase.get(), 0);
}

// Union of the extents of the pieces. Without pieces, or when none gives an extent, the result
// stays unset, so callers check it with opxform::isSet.
CKDReg2D CKOpClip::ckPiecesRegion() const {
    CKDReg2D out;
    out.kPreReg();
    for (CZlEnt* e : m_pieces) {
        CKDReg2D r;
        r.kPreReg();
        if (e && e->coGetReg2D(&r, nullptr)) out.kExpand(r);
    }
    return out;
}

// Kind 0 leaves m_bContour alone, so the contour choice survives a spell with open traces: after
// kind 2 and then 0, command value 3 switched on gives kind 2 again.
void CKOpClip::ckSetKind(int kind) {
    m_bLoop = kind > 0 ? 1 : 0;
    if (m_bLoop) m_bContour = kind == 2 ? 1 : 0;
}

// Translates the method index of the bar into the selection mode of CKOpExSelK. With a closed
// loop, method 2 gives 9; with an open trace it gives 10. Method 4 yields the same mode as method
// 0, and only ckIsRemoveMode tells the two apart. An index outside 0 to 4 gives -1.
int CKOpClip::ckGetSelMethod() {
    const int method = ckCurMethod();
    static const int freeModes[] = {4, 5, 10, 14, 4};
    static const int loopModes[] = {7, 8, 9, 13, 7};
    if (method < 0 || method > 4) return -1;
    return m_bLoop ? loopModes[method] : freeModes[method];
}

// Tells whether there is a boundary to clip with. An open trace needs at least one selected free
// track and a loop at least one selected loop. In mode 9 pending fence points are enough, because
// ckRunClip turns them into a loop before it cuts.
BOOL CKOpClip::ckIsEnableTermpoint() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    if (!m_bLoop) return grp->ckExGetSelCnFree() > 0 ? 1 : 0;
    if (grp->ckExGetSelCnLoop() > 0) return 1;
    return (curMode() == 9 && ckHasFencePoints()) ? 1 : 0;
}

BOOL CKOpClip::ckHasPoint() { return (m_nPoint != 0 && m_nSelPoint > 0) ? 1 : 0; }

// Modes 5 and 8 go through a start point, an entity pick and an end point as m_nSelPoint runs 0,
// 1, 2. The answer is no just for the middle one, where an entity is wanted and not a position.
BOOL CKOpClip::ckIsPmodeEnabled() {
    if (m_nPoint == 1 || m_nPoint == 2) return 1;
    const int mode = curMode();
    if (mode == 9) return 1;
    if (mode == 5 || mode == 8) return m_nSelPoint != 1 ? 1 : 0;
    return CKOpExSelK::ckIsPmodeEnabled();
}

int CKOpClip::ckGetCursorID() { return m_nPoint == 0 ? CKOpExSelK::ckGetCursorID() : 7015; }

unsigned CKOpClip::ckGetPmodeFlags() { return (m_nPoint == 1 || m_nPoint == 2) ? 513u : CKOpExSelK::ckGetPmodeFlags(); }

// Modes 5 and 8 use 10717, 10748 and 10718 for m_nSelPoint 0, 1 and 2, the same sequence
// CKOpClipEnt shows. In the loop modes 7, 8 and 9 the message also changes once a boundary is
// ready to be closed.
UINT CKOpClip::ckGetStepMessageID() {
    if (m_nPoint == 1) return 10701;
    if (m_nPoint == 2) return m_nMode == 2 ? 10780 : 10781;
    const BOOL release = ckIsRemoveMode();
    switch (curMode()) {
    case 4:
    case 10: return release ? 10818 : 10748;
    case 5:
        if (m_nSelPoint == 1) return 10748;
        return m_nSelPoint == 2 ? 10718 : 10717;
    case 7:
        if (release) return 10817;
        return ckIsEnableTermpoint() ? 10796 : 10798;
    case 8:
        if (m_nSelPoint == 1) return 10748;
        if (m_nSelPoint == 2) return 10718;
        return ckIsEnableTermpoint() ? 10794 : 10717;
    case 9: return ckIsEnableTermpoint() ? 10800 : 10799;
    default: return 10748;
    }
}

// Past the boundary step a press is an ordinary point input, so it must bypass the picking of
// CKOpExSelK.
BOOL CKOpClip::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (m_nPoint == 0) return CKOpExSelK::ckOnLButtonDown(flags, x, y, view);
    return CKOperate::ckOnLButtonDown(flags, x, y, view);
}

// The pointer is stored in the slot of the current step. At step 2 that is slot 2, so slots 0 and
// 1, from which the move is measured, stay intact while the pointer travels.
void CKOpClip::ckOnMovePoint(UINT flags) {
    if ((m_nPoint == 1 || m_nPoint == 2) && m_pvtPoint && m_nPoint < m_nPointMax) {
        m_pvtPoint[m_nPoint] = m_vtInput;
        CKOperate::ckOnMovePoint(flags);
        return;
    }
    CKOpExSelK::ckOnMovePoint(flags);
}

// At step 0 the input extends the boundary, at step 1 it fixes the base point, and at step 2 each
// click is a destination. Nothing here leaves step 2, which is how several placements follow one
// clip.
int CKOpClip::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_nPoint == 0) {
        // The old selection is cleared only at the first point of a boundary part; doing it at
        // later points would disturb the part being built.
        if (m_pDoc && m_nSelPoint == 0) m_pDoc->ckClearSel(0, 2, 0);
        const int r = CKOpExSelK::ckOnStep();
        // The end button is enabled as soon as the input has made the boundary usable.
        if (ckIsEnableTermpoint()) {
            ckEnableCtrl(kClipItemEnd, 1);
            ckPostSheetCode9(kClipItemEnd);
        }
        return r;
    }
    if (!grp || !m_pvtPoint) return m_nPoint;
    if (m_nPoint == 1) {
        // Both slots start on the base point. Slot 0 keeps it for mode 1, while slot 1 moves on
        // with every placement.
        m_pvtPoint[0] = m_pvtPoint[1] = m_vtInput;
        ckSetCurPoint(m_vtInput);
        m_regPlaced.kPreReg();
        // The frame starts out around the source itself: the pieces in mode 1, the selection in
        // mode 2. From then on ckPlace keeps it on the last placement.
        if (m_nMode == 1)
            m_regPlaced = ckPiecesRegion();
        else
            ckGetSelReg2D(&m_regPlaced, 0);
        m_nPoint = 2;
        return CKOperate::ckOnStep();
    }
    const tagDVT2D dest = m_vtInput;
    m_pvtPoint[2] = dest;
    // Asked before the placement and before the switch is cleared, so it tells whether a preview
    // was showing when the click came.
    const BOOL drag = ckIsDragDraw();
    ckPlace(dest);
    _CKMVar::sm_bDragDraw = 0;
    // The drag drawing ends with the placement: its picture leaves the overlay.
    if (drag) ckUpdateOpeDraw(nullptr);
    return CKOperate::ckOnStep();
}

// With base point (0,0) and destinations (10,0) and then (15,0), mode 1 puts copies at 10 and 15
// from the original pieces, while mode 2 moves the selection by 10 and then by a further 5.
int CKOpClip::ckPlace(const tagDVT2D& dest) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    const tagDVT2D from = m_nMode == 1 ? m_pvtPoint[0] : m_pvtPoint[1];
    const double dx = dest.x - from.x, dy = dest.y - from.y;
    // A click on the reference point places nothing: no undo step is recorded and m_nPlaced stays.
    // Both differences must lie inside the limit, so a purely horizontal or vertical move still
    // counts.
    if (dx > -kClipZero && dx < kClipZero && dy > -kClipZero && dy < kClipZero) return 0;
    CKDReg2D before;
    before.kPreReg();
    int done = 0;
    if (m_nMode == 2) {
        // The extent before the move is kept, because the place the selection leaves has to be
        // redrawn as well.
        ckGetSelReg2D(&before, 0);
        tagDVT2D record[3] = {{dx, dy}, dest, {1.0, 0.0}};
        // The move is recorded between ckOnCmdBegin and ckOnCmdEnd, and a refused begin is closed
        // with 0. Slot 1 and the frame advance only on success, so the next move starts from where
        // the selection really is.
        if (m_pBase->ckOnCmdBegin(9, 0, record)) {
            grp->ckMoveSel(dx, dy, nullptr);
            m_pBase->ckOnCmdEnd(1, nullptr);
            done = 1;
            m_pvtPoint[1] = dest;
            m_regPlaced.kPreReg();
            ckGetSelReg2D(&m_regPlaced, 0);
        } else {
            m_pBase->ckOnCmdEnd(0, nullptr);
        }
    } else {
        // The entity count before the insertion marks where the copies will start.
        const int n = grp->ckGetEntCn();
        std::vector<CZlEnt*> copies;
        for (CZlEnt* piece : m_pieces) {
            // Duplicates are moved, never the pieces, so that m_pieces stays at its original
            // position for the next destination. A piece that cannot be duplicated is skipped.
            auto* dup = piece ? dynamic_cast<CZlEnt*>(piece->ckDup(grp)) : nullptr;
            if (!dup) continue;
            dup->ckSelOff();
            dup->ckMove(dx, dy);
            copies.push_back(dup);
        }
        const int k = int(copies.size());
        if (k > 0 && grp->ckCmdInc(copies, 1, 0, 0, 0)) {
            done = 1;
            grp->ckReBuildGrpCnAr(1);
            m_regPlaced.kPreReg();
            // The new extent is read from the entities now in the group. With 40 entities before
            // and 3 copies, indexes 40, 41 and 42 are visited; the second test stops the loop if
            // the group holds fewer.
            for (int i = n; i < n + k && i < grp->ckGetEntCn(); ++i) {
                CKDReg2D r;
                r.kPreReg();
                if (CZlEnt* e = grp->ckGetEntAt(i); e && e->coGetReg2D(&r, grp)) m_regPlaced.kExpand(r);
            }
            if (opxform::isSet(m_regPlaced)) m_pDoc->czUpdateDraw(ckGetView(), kClipHintRegNow, &m_regPlaced);
            m_pvtPoint[1] = dest;
        }
    }
    if (!done) return 0;
    // Counted only after a real change, since ckOnEditUndo uses this number as its limit.
    ++m_nPlaced;
    ckSetModifiedFlag(1);
    ckSetFlag4(1);
    ckSetCurPoint(dest);
    CKDReg2D now;
    now.kPreReg();
    ckGetSelReg2D(&now, 0);
    if (opxform::isSet(before)) now.kExpand(before);
    if (opxform::isSet(now)) ckUpdateDrawHint4(&now);
    return 1;
}

// Closing the boundary has a meaning only at step 0; during placement the call is ignored.
void CKOpClip::ckOnInputTermpoint(int arg) {
    (void)arg;
    if (m_nPoint != 0) return;
    ckRunClip();
}

// Order matters here: pending input is turned into tracks first, the cut reads the tracks, and
// only then is the clip selection cleared. On failure the command stays at step 0 with an empty
// boundary and returns 0.
int CKOpClip::ckRunClip() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pDoc) return 0;
    if (m_bLoop) {
        // Mode 9 holds its boundary as loose fence points until now; they have to become a loop
        // track before the cut can see them.
        if (curMode() == 9) ckAddLoopTrack();
        ckUpdateHintObj();
        // Leftover free tracks are dropped, so that a loop clip works from loops only.
        ckEmptyTrackFree();
    } else {
        ckUpdateHintObj();
    }
    m_nSelPoint = 0;
    int ok = 0;
    if (m_nMode == 1) {
        // The pieces of an earlier clip are freed before the vector is filled again, as nothing
        // else owns them.
        ckDeletePieces();
        if (m_bLoop)
            grp->ckGetClipLoop(m_bContour, 1, m_nFilter, m_pieces);
        else
            grp->ckGetClipFree(m_nFilter, m_pieces);
        ok = m_pieces.empty() ? 0 : 1;
    } else {
        const int stepsBefore = m_pBase ? m_pBase->ckGetCmdCn() : 0;
        grp->ckCmdClip(m_bLoop, m_bContour, (m_bLoop || m_bStored) ? 1 : 0, m_nFilter, 0);
        // Success is judged by the selection the clip leaves behind, which is also what mode 3
        // erases and mode 2 moves afterwards.
        ok = grp->ckGetSelCn() > 0 ? 1 : 0;
        // The erase joins the clip's step, so that one undo takes both back. A clip that cut
        // nothing records no step: its erase stands alone rather than joining an earlier edit.
        const int clipStep = m_pBase && m_pBase->ckGetCmdCn() > stepsBefore ? 1 : 0;
        if (ok && m_nMode == 3) grp->ckCmdDel(nullptr, 0, nullptr, clipStep);
        if (ok) ckSetModifiedFlag(1);
    }
    m_pDoc->ckClearClipSel();
    if (!ok) {
        ckRefreshPropSheet(1, 1);
        ckShowStatus();
        return 0;
    }
    // Modes 1 and 2 go on to the base point with a fresh placement count. Modes 0 and 3 are
    // finished and return to the boundary for another clip.
    if (m_nMode == 1 || m_nMode == 2) {
        m_nPoint = 1;
        m_nPlaced = 0;
        grp->ckReBuildGrpCnAr(1);
        if (m_nMode == 1) {
            CKDReg2D r = ckPiecesRegion();
            if (opxform::isSet(r)) m_pDoc->UpdateAllViews(nullptr, 1, &r);
        }
        ckShowStatus();
    } else {
        ckResetClip();
    }
    return 1;
}

void CKOpClip::ckResetClip() {
    ckReset(0);
    m_nPoint = 0;
    m_nPlaced = 0;
    ckShowStatus();
}

// During placement one step back gives up the whole placement phase and returns to the boundary,
// from step 2 as well as from step 1. Placements already made stay in the drawing.
int CKOpClip::ckBackStep(int n) {
    if (m_nPoint != 1 && m_nPoint != 2) return CKOpExSelK::ckBackStep(n);
    CKDReg2D r;
    r.kPreReg();
    if (m_nMode == 1) {
        // The extent is taken before the pieces are deleted or the selection is cleared;
        // afterwards there would be nothing left to tell which area to redraw.
        r = ckPiecesRegion();
        ckDeletePieces();
    } else if (CZlEntGrp* grp = ckThisEntGrp()) {
        ckGetSelReg2D(&r, 0);
        grp->ckSelOffAll();
    }
    if (opxform::isSet(r) && m_pDoc) m_pDoc->UpdateAllViews(nullptr, 1, &r);
    ckResetClip();
    return 0;
}

// During placement undo is offered only for placements made since the clip, so it cannot reach the
// clip itself while its pieces or selection are still in use.
BOOL CKOpClip::ckIsUndoEnabled() {
    if (m_nPoint == 1 || m_nPoint == 2) return (m_nPlaced > 0 && CKOperate::ckIsUndoEnabled()) ? 1 : 0;
    return CKOpExSelK::ckIsUndoEnabled();
}

// In mode 2 slot 1 has to follow the selection back. The shift is found by comparing the centre of
// its extent before and after: with centres at x 20 and then 15, a slot 1 at x 15 returns to 10,
// and the next move is measured from there.
void CKOpClip::ckOnEditUndo() {
    if ((m_nPoint != 1 && m_nPoint != 2) || m_nPlaced <= 0) {
        if (m_nPoint == 0) CKOpExSelK::ckOnEditUndo();
        return;
    }
    CKDReg2D before, after;
    before.kPreReg();
    after.kPreReg();
    if (m_nMode == 2) ckGetSelReg2D(&before, 0);
    m_pDoc->ckOnEditUndo(nullptr);
    if (m_nMode == 2 && m_pvtPoint && ckGetSelReg2D(&after, 0) && opxform::isSet(before)) {
        m_pvtPoint[1].x -= (before.vmin.x + before.vmax.x) / 2.0 - (after.vmin.x + after.vmax.x) / 2.0;
        m_pvtPoint[1].y -= (before.vmin.y + before.vmax.y) / 2.0 - (after.vmin.y + after.vmax.y) / 2.0;
        m_regPlaced = after;
    }
    --m_nPlaced;
}

// Mirrors ckOnEditUndo: slot 1 and the frame follow the selection forward, and the redone
// placement counts again, so it can be undone.
void CKOpClip::ckOnEditRedo() {
    if (m_nPoint != 1 && m_nPoint != 2) {
        CKOpExSelK::ckOnEditRedo();
        return;
    }
    CKDReg2D before, after;
    before.kPreReg();
    after.kPreReg();
    if (m_nMode == 2) ckGetSelReg2D(&before, 0);
    m_pDoc->ckOnEditRedo(nullptr, nullptr);
    if (m_nMode == 2 && m_pvtPoint && ckGetSelReg2D(&after, 0) && opxform::isSet(before)) {
        m_pvtPoint[1].x -= (before.vmin.x + before.vmax.x) / 2.0 - (after.vmin.x + after.vmax.x) / 2.0;
        m_pvtPoint[1].y -= (before.vmin.y + before.vmax.y) / 2.0 - (after.vmin.y + after.vmax.y) / 2.0;
        m_regPlaced = after;
    }
    ++m_nPlaced;
}

// The frame is the last placed extent shifted by the pointer's distance from slot 1. An extent
// from (0,0) to (10,5) with slot 1 at (2,2) and the pointer at (12,2) is drawn from (10,0) to
// (20,5).
BOOL CKOpClip::ckDrawOpe(CKDC& dc, int arg) {
    if (m_nPoint == 0) return CKOpExSelK::ckDrawOpe(dc, arg);
    if (m_nPoint != 2 || !m_pvtPoint || !opxform::isSet(m_regPlaced)) return 1;
    const double dx = m_vtInput.x - m_pvtPoint[1].x, dy = m_vtInput.y - m_pvtPoint[1].y;
    dc.kDrawOpRect(tagDVT2D{m_regPlaced.vmin.x + dx, m_regPlaced.vmin.y + dy},
                   tagDVT2D{m_regPlaced.vmax.x + dx, m_regPlaced.vmax.y + dy}, opxform::opeRop(), opxform::opePen());
    return 1;
}

void CKOpClip::ckOnDrawCapture(CKDC& dc) {
    if (m_nPoint == 0) {
        CKOpExSelK::ckOnDrawCapture(dc);
        return;
    }
    // With the drag drawing the overlay draws the frame.
    if (!ckIsDragDraw()) ckDrawOpe(dc, 0);
    CKOperate::ckOnDrawCapture(dc);
}

void CKOpClip::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint == 0) {
        CKOpExSelK::ckOnDrawOpe(dc);
        return;
    }
    // In mode 1 the pieces are not part of the drawing, so they are visible only because they are
    // drawn here. In the other modes the list is empty.
    for (CZlEnt* e : m_pieces) {
        if (!e) continue;
        e->ckDrawSelAttr(&dc, m_pBase, 1, 0);
        e->czDraw(dc);
    }
    if (!ckIsDragDraw()) return;
    // The frame of the placed extent, and inside it what the click would place.
    ckDrawOpe(dc, 0);
    if (ckUpdateDragPacket()) m_pTransPacket->czDraw(&dc);
}

// Covers both the source and the shifted frame at the pointer. Two opposite corners are enough to
// take in the upright frame.
BOOL CKOpClip::ckGetOpeReg2D(CKDReg2D& region) {
    if (m_nPoint == 0) return CKOpExSelK::ckGetOpeReg2D(region);
    region.kPreReg();
    if (m_nMode == 1) {
        const CKDReg2D r = ckPiecesRegion();
        if (opxform::isSet(r)) region.kExpand(r);
    } else {
        CKDReg2D r;
        r.kPreReg();
        if (ckGetSelReg2D(&r, 0)) region.kExpand(r);
    }
    if (m_nPoint == 2 && m_pvtPoint && opxform::isSet(m_regPlaced)) {
        const double dx = m_vtInput.x - m_pvtPoint[1].x, dy = m_vtInput.y - m_pvtPoint[1].y;
        region.kExpand(tagDVT2D{m_regPlaced.vmin.x + dx, m_regPlaced.vmin.y + dy});
        region.kExpand(tagDVT2D{m_regPlaced.vmax.x + dx, m_regPlaced.vmax.y + dy});
    }
    return opxform::isSet(region) ? 1 : 0;
}

// Applies to the destination step only and needs a non-empty selection. The last argument
// separates placing copies (0) from changing the selected entities (1).
int CKOpClip::ckGetSourceState() {
    if (m_nPoint != 2 || !m_pBase) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    CKIntAr sorted;
    if (!grp || grp->ckSortGetSelAr(sorted) < 1) return 0;
    return m_pBase->ckIsSymbEditAbleSatellite(sorted, nullptr, m_nMode != 1 ? 1 : 0) ? 1 : 0;
}

int CKOpClip::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nFilter, 0, 2, 0);
    pack->ckExchangeInt(1, m_nLoopMethod, 0, 4, 0);
    pack->ckExchangeInt(2, m_nFreeMethod, 0, 4, 0);
    pack->ckExchangeInt(3, m_bLoop, 0, 1, 0);
    pack->ckExchangeInt(4, m_bContour, 0, 1, 1);
    pack->ckExchangeInt(5, m_bStored, 0, 1, 1);
    // The kind is derived from m_bLoop and m_bContour, so a local copy is exchanged; a value
    // coming back in it changes neither member.
    int kind = ckGetKind();
    pack->ckExchangeInt(6, kind, INT_MIN, INT_MAX, 0);
    pack->ckExchangeInt(7, m_nMode, 0, 3, 0);
    return 1;
}

const CKRBarItemDef* CKOpClip::ckGetRBarDef() { return m_bLoop ? kClipBarLoop : kClipBarFree; }

// The bar is only filled here, from local copies for kind and method. The user's choices come in
// through OnBarKind, OnBarMethod and OnBarFilter.
void CKOpClip::ckDoRBarExchange(CKRBarExchange* exchange) {
    CKOperate::ckDoRBarExchange(exchange);
    int kind = ckGetKind();
    ckDDXComboIndex(exchange, kClipItemKind, kind, RBX_WRITEONLY);
    int method = ckCurMethod();
    ckDDXComboIndex(exchange, kClipItemMethod, method, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kClipItemFilter, m_nFilter, RBX_WRITEONLY);
}

// The command's own bar items go straight to CKOperate's dispatch, past the routing of CKOpExSelK;
// all other ids take the inherited path.
BOOL CKOpClip::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (id == UINT(kClipItemKind) || id == UINT(kClipItemMethod) || id == UINT(kClipItemFilter) ||
        id == UINT(kClipItemEnd))
        return CKOperate::OnCmdMsg(id, code, cmdUI);
    return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
}

void CKOpClip::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kClipItemKind, kClipChange, [this](UINT) { OnBarKind(); })
        .On(kClipItemMethod, kClipChange, [this](UINT) { OnBarMethod(); })
        .On(kClipItemFilter, kClipChange, [this](UINT) { OnBarFilter(); })
        .On(kClipItemEnd, CN_COMMAND, [this](UINT) { ckOnInputTermpoint(0); });
    map.OnUpdate(kClipItemEnd, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); });
    CKOpExSelK::ckBuildMsgMap(map);
}

// A boundary begun as one kind cannot be carried on as the other, so the selection point and the
// clip selection are dropped. A failed read or an index outside 0 to 2 changes nothing.
void CKOpClip::OnBarKind() {
    int kind = ckGetKind();
    if (!ckExComboIndex(this, 1, kClipItemKind, kind) || kind < 0 || kind > 2) return;
    const int wasLoop = m_bLoop;
    ckSetKind(kind);
    ckUpdateHintObj();
    m_nSelPoint = 0;
    if (m_pDoc) m_pDoc->ckClearClipSel();
    // The method list differs between the kinds: the bar is built again.
    if (wasLoop != m_bLoop) ckPostSheetCode2();
    ckShowStatus();
}

// The index goes to the field of the current kind, so open traces and loops each remember their
// own method.
void CKOpClip::OnBarMethod() {
    int method = ckCurMethod();
    if (!ckExComboIndex(this, 1, kClipItemMethod, method) || method < 0 || method > 4) return;
    (m_bLoop ? m_nLoopMethod : m_nFreeMethod) = method;
    ckOnSelModeChange();
    ckShowStatus();
}

void CKOpClip::OnBarFilter() {
    int f = m_nFilter;
    if (ckExComboIndex(this, 1, kClipItemFilter, f) && f >= 0 && f <= 2) m_nFilter = f;
}

// The same settings reached by command value instead of the bar, with the bar updated to match.
// Values 110 to 112 give kinds 0 to 2, 115 and 116 filters 0 and 1, and 120 to 124 methods 0 to 4,
// so 122 selects method 2. The cases that set kind fall out of the switch to the shared code
// below; the others return at once.
void CKOpClip::ckSetCmdValue(int index, double value, int mode) {
    const int v = int(value);
    int kind = -1;
    switch (index) {
    case 0:
        // A value out of range keeps the old filter, and the bar is then set back to it.
        if (v >= 0 && v <= 2) m_nFilter = v;
        ckExComboIndex(this, 0, kClipItemFilter, m_nFilter);
        return;
    case 3: kind = v == 0 ? 0 : (m_bContour ? 2 : 1); break;
    // The contour setting matters only for loops; with an open trace the kind stays 0.
    case 4: kind = m_bLoop ? (v ? 2 : 1) : 0; break;
    case 101: ckOnInputTermpoint(0); return;
    case 110:
    case 111:
    case 112: kind = index - 110; break;
    case 115:
    case 116:
        m_nFilter = index - 115;
        ckExComboIndex(this, 0, kClipItemFilter, m_nFilter);
        return;
    default:
        if (index >= 120 && index <= 124) {
            int method = index - 120;
            ckExComboIndex(this, 0, kClipItemMethod, method);
            (m_bLoop ? m_nLoopMethod : m_nFreeMethod) = index - 120;
            ckOnSelModeChange();
            ckShowStatus();
            return;
        }
        CKOpExSelK::ckSetCmdValue(index, value, mode);
        return;
    }
    // From here on as in OnBarKind: switching between kinds 1 and 2 keeps the bar, because both
    // use the loop list.
    ckExComboIndex(this, 0, kClipItemKind, kind);
    const int wasLoop = m_bLoop;
    ckSetKind(kind);
    ckUpdateHintObj();
    m_nSelPoint = 0;
    if (m_pDoc) m_pDoc->ckClearClipSel();
    if (wasLoop != m_bLoop) ckPostSheetCode2();
    ckShowStatus();
}

// Uses the same index ranges as ckSetCmdValue, so a new value has to be added in both places.
void CKOpClip::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 101) {
        cmdUI->Enable(ckIsEnableTermpoint());
        return;
    }
    if (index >= 110 && index <= 112) {
        cmdUI->SetCheck(ckGetKind() + 110 == index ? 1 : 0);
        return;
    }
    if (index == 115 || index == 116) {
        cmdUI->SetCheck(m_nFilter + 115 == index ? 1 : 0);
        return;
    }
    if (index >= 120 && index <= 124) {
        cmdUI->SetCheck(ckCurMethod() + 120 == index ? 1 : 0);
        return;
    }
    CKOpExSelK::ckUpdateCmdUI(index, cmdUI);
}
