/*
 * Moves or copies the selection from a base point to a target point, optionally scaled, mirrored
 * and turned about the base. Within one document ckStepMove does the work; when the pointer is in
 * another document, ckStepMoveSrc brings the entities over from the source document. In that case
 * the state belongs to the source's CKOpMove: bar handlers change it through ckGetSourceMove, and
 * ckCopyFromSource fetches it before previews and edits. The frame preview, the drag transform and
 * the edit commands all use the same base, shift, scale, angle and mirror values, so a change to
 * one has to be carried to the others. The selection-edit base's undo and redo are defined here as
 * well.
 */
#include "cmd/ops/edit/op_move.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/core/int_array.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/or_edit.h"

#include <cmath>

namespace {

constexpr double kMoveRadPerDeg = 0.017453292519943295;
// Shifts below this on both axes count as no movement.
constexpr double kMoveZero = 1e-6;
// The lower limit is above zero, so a scale read within this range can neither collapse the
// selection nor flip it.
constexpr double kMoveScaleMin = 1e-6, kMoveScaleMax = 1e15;
constexpr LPARAM kMoveHintRegNow = 0x10000004;

// Bar items of the family.
enum MoveBarItem : int {
    kItemScale = 31,
    kItemCopy = 51,
    kItemMove = 52,
    kItemMirror = 53,
    kItemCoord = 158,
    kItemFixX = 159,
    kItemFixY = 160,
    // CKOpMirror uses the same id for its axis angle.
    kItemRotStep = 174
};

// The coordinate field: check word bits of the fixed parts.
constexpr WORD kFixXBit = 0x01, kFixYBit = 0x10;

// Reference symbols and reference pictures: a selection holding one cannot be mirrored.
constexpr int kTypeRefSymb = 28, kTypeRefPict = 29;

// The bars: the copy/move button, the coordinate field and (not in the symbol commands) the
// scale edit.
#define TVAN_MOVE_COORD                                                                                                \
    {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"座標:"), nullptr}, {kItemCoord, 88, 0, 0, {}, nullptr}
#define TVAN_MOVE_SCALE                                                                                                \
    {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"倍率:"), nullptr}, {kItemScale, 40, 0, 0, {}, nullptr}
#define TVAN_MOVE_TO_COPY {kItemCopy, 0, 0, 0, rbBitmap(9118), u"コピー"}
#define TVAN_MOVE_TO_MOVE {kItemMove, 0, 0, 0, rbBitmap(9116), u"移動"}
#define TVAN_MOVE_END {0, 0, 0, 0, {}, nullptr}
// The name tells the mode the command is in, while the button leads to the other one: kMoveBarMove
// holds kItemCopy.
const CKRBarItemDef kMoveBarMove[] = {TVAN_MOVE_TO_COPY, TVAN_MOVE_COORD, TVAN_MOVE_SCALE, TVAN_MOVE_END};
const CKRBarItemDef kMoveBarCopy[] = {TVAN_MOVE_TO_MOVE, TVAN_MOVE_COORD, TVAN_MOVE_SCALE, TVAN_MOVE_END};
const CKRBarItemDef kMoveBarSymbCopy[] = {TVAN_MOVE_TO_MOVE, TVAN_MOVE_COORD, TVAN_MOVE_END};
const CKRBarItemDef kMoveBarSymbMove[] = {TVAN_MOVE_TO_COPY, TVAN_MOVE_COORD, TVAN_MOVE_END};
#undef TVAN_MOVE_COORD
#undef TVAN_MOVE_SCALE
#undef TVAN_MOVE_TO_COPY
#undef TVAN_MOVE_TO_MOVE
#undef TVAN_MOVE_END

bool isSymbolCmd(int id) { return id == 1201 || id == 1203 || id == 1211 || id == 1213; }

// The region of entities first .. last - 1 of the group; false when none has one.
bool entsRegion(CZlEntGrp* grp, int first, int last, CKDReg2D& out) {
    // The range is cut to the entities that exist: with first 10, last 13 and 12 entities, 10 and
    // 11 are examined. A null group gives false and an empty region.
    out.kPreReg();
    bool any = false;
    for (int i = std::max(0, first); grp && i < last && i < grp->ckGetEntCn(); ++i) {
        CKDReg2D r;
        r.kPreReg();
        CZlEnt* e = grp->ckGetEntAt(i);
        if (e && e->coGetReg2D(&r, grp)) {
            out.kExpand(r);
            any = true;
        }
    }
    return any;
}

// Missing arguments count as 0, which makes a plain move without the symbol flag.
const CKOpMakerRegistration kRegMove("CKOpMove", [](const std::vector<int>& args) -> CKOperate* {
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    return new CKOpMove(arg(0), arg(1));
});

} // namespace

// ---- the selection-edit base ----

void CKOpSeledEdit::ckOnEditUndo() {
    if (!ckIsReady()) return;
    CZilDoc* doc = m_pDoc;
    // From another document the undo is just passed on, because the selection this command works
    // on is not in that document.
    if (ckIsOtherDoc()) {
        doc->ckOnEditUndo(nullptr);
        return;
    }
    doc->ckOnEditUndo(nullptr);
    CZlEntGrp* grp = ckThisEntGrp();
    // Undo can change or remove what was selected. The command goes on with a refreshed frame if a
    // selection remains, and otherwise gives way to the default command.
    if (grp && grp->ckGetSelCn() > 0)
        ckOnSelChanged();
    else
        ckToolDefault();
}

void CKOpSeledEdit::ckOnEditRedo() {
    if (!ckIsReady()) return;
    CZilDoc* doc = m_pDoc;
    if (ckIsOtherDoc()) {
        doc->ckOnEditRedo(nullptr, nullptr);
        return;
    }
    doc->ckOnEditRedo(nullptr, nullptr);
    CZlEntGrp* grp = ckThisEntGrp();
    // As after undo, the command continues only if there is still something selected.
    if (grp && grp->ckGetSelCn() > 0)
        ckOnSelChanged();
    else
        ckToolDefault();
}

// ---- the move command: construction and the family's services ----

CKOpMove::CKOpMove(int copy, int symbol)
    : m_pTransPacket(std::make_unique<CKTransPacket>()), m_bCopy(copy ? 1 : 0), m_bSymbol(symbol ? 1 : 0) {
    ckSetOverlayMode(1);
    // kPreReg marks the region as empty by leaving the minimum above the maximum; the drawing
    // methods test for exactly that.
    m_regFrame.kPreReg();
}

// The drag flag is static, so a command that ends during a drag must clear it for its successor.
CKOpMove::~CKOpMove() { _CKMVar::sm_bDragDraw = 0; }

CKOpMove* CKOpMove::ckGetSourceMove() {
    if (!ckIsOtherDoc()) return this;
    // Null when the source document is running some other kind of command; callers have to check.
    return dynamic_cast<CKOpMove*>(ckGetSourceOperate());
}

BOOL CKOpMove::ckSourceHasBase() {
    // Within the own document the step count tells whether a base point is set; elsewhere the step
    // of the source command does.
    if (!ckIsOtherDoc()) return m_nPoint > 0 ? 1 : 0;
    return ckGetSourceStep() > 0 ? 1 : 0;
}

void CKOpMove::ckApplyFix(tagDVT2D& point) const {
    // The axes are locked independently: with X fixed at 100, the pointer position (37,20) becomes
    // (100,20).
    if (m_bFixX) point.x = m_dFixX;
    if (m_bFixY) point.y = m_dFixY;
}

// The angle is a number of equal steps, converted to radians: 3 steps of 30 degrees give 90
// degrees, about 1.5708.
double CKOpMove::ckGetRotAngle() const { return m_nRotCount * m_dRotStep * kMoveRadPerDeg; }

BOOL CKOpMove::ckCalcFrameReg() {
    // Emptied first, so a failed measurement leaves no outdated frame behind.
    m_regFrame.kPreReg();
    CKDReg2D r;
    r.kPreReg();
    if (!ckGetSelReg2D(&r, 1)) return 0;
    m_regFrame = r;
    return 1;
}

void CKOpMove::ckCopyFromSource(BOOL frame) {
    CKOpMove* src = ckGetSourceMove();
    // Does nothing in the own document, so callers needn't distinguish the cases.
    if (!src || src == this) return;
    // The frame is wanted for previews only; the edit steps pass 0. m_bCopy is not among the
    // copied values, so code that needs the mode must read it from the source command.
    if (frame) m_regFrame = src->m_regFrame;
    m_dScale = src->m_dScale;
    m_dRotStep = src->m_dRotStep;
    m_nRotCount = src->m_nRotCount;
    m_nMirror = src->m_nMirror;
    m_bFixX = src->m_bFixX;
    m_bFixY = src->m_bFixY;
    m_dFixX = src->m_dFixX;
    m_dFixY = src->m_dFixY;
    if (m_pvtPoint && src->m_pvtPoint) pt(0) = src->m_pvtPoint[0];
}

void CKOpMove::ckGetFrameCorners(tagDVT2D corners[4]) {
    const CKDReg2D& r = m_regFrame;
    // Corners run around the box from vmin, so that joining them in order draws its outline.
    corners[0] = r.vmin;
    corners[1] = tagDVT2D{r.vmax.x, r.vmin.y};
    corners[2] = r.vmax;
    corners[3] = tagDVT2D{r.vmin.x, r.vmax.y};
    if (!m_pvtPoint) return;
    const tagDVT2D base = pt(0);
    for (int i = 0; i < 4; ++i) {
        tagDVT2D& c = corners[i];
        // Scaling, mirroring and turning happen about the base in this order, followed by the
        // shift. With base (0,0), scale 2, m_nMirror 1, 90 degrees and pointer (10,10), the corner
        // (2,1) goes to (4,2), (-4,2), (-2,-4) and finally (8,6).
        if (m_dScale != 1.0) {
            c.x = base.x + (c.x - base.x) * m_dScale;
            c.y = base.y + (c.y - base.y) * m_dScale;
        }
        // m_nMirror has four states: 0 leaves the figure as it is, 1 flips x, 2 flips both, 3
        // flips y.
        if (m_nMirror == 2 || m_nMirror == 3) c.y = 2.0 * base.y - c.y;
        if (m_nMirror == 1 || m_nMirror == 2) c.x = 2.0 * base.x - c.x;
        // Turning must follow the mirroring, because swapping the two would turn a singly mirrored
        // figure the opposite way.
        if (m_dRotStep != 0.0 && m_nRotCount != 0) {
            const double a = ckGetRotAngle(), s = std::sin(a), co = std::cos(a);
            const double dx = c.x - base.x, dy = c.y - base.y;
            c.x = base.x + dx * co - dy * s;
            c.y = base.y + dx * s + dy * co;
        }
    }
    // The locks are applied to a copy, so that drawing leaves the stored input alone.
    tagDVT2D p1 = m_vtInput;
    ckApplyFix(p1);
    for (int i = 0; i < 4; ++i) {
        corners[i].x += p1.x - base.x;
        corners[i].y += p1.y - base.y;
    }
}

void CKOpMove::ckRedrawMoveOpe() {
    // The bar handlers call ckRedrawOpe before they change a value and this method afterwards.
    // During a drag the figure is drawn by ckOnDrawOpe instead, so there is nothing to do here.
    if (ckIsDragDraw()) return;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    ckDrawCapture(nullptr);
}

// ---- operations of the framework ----

BOOL CKOpMove::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                            unsigned autoFlags) {
    if (!CKOpSeledEdit::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // Until the first click the base is the middle of the selection: a frame (0,0)-(10,4) gives
    // (5,2). The first step replaces it with the clicked point.
    if (!ckIsOtherDoc() && ckCalcFrameReg() && m_pvtPoint)
        pt(0) = tagDVT2D{(m_regFrame.vmin.x + m_regFrame.vmax.x) / 2.0, (m_regFrame.vmin.y + m_regFrame.vmax.y) / 2.0};
    return 1;
}

int CKOpMove::ckOnStep() { return ckIsOtherDoc() ? ckStepMoveSrc() : ckStepMove(); }

int CKOpMove::ckBackStep(int n) { return ckIsOtherDoc() ? ckBackStepMoveSrc(n) : ckBackStepMove(n); }

UINT CKOpMove::ckGetCmdNameID() {
    if (isSymbolCmd(m_nCmdID)) return 10065;
    return m_bCopy ? 10085 : 10086;
}

UINT CKOpMove::ckGetModeNameID() {
    switch (m_nCmdID) {
    case 1031: return 10107;
    case 1201:
    case 1203: return 10195;
    case 1211:
    case 1213: return 10199;
    default: return 10122;
    }
}

UINT CKOpMove::ckGetPopupMenuID() {
    if (m_nCmdID == 1031) return 472;
    return isSymbolCmd(m_nCmdID) ? 465 : 471;
}

int CKOpMove::ckGetCursorID() {
    if (ckIsOtherDoc()) {
        CKOperate* src = ckGetSourceOperate();
        // The pointer in another document takes its shape from the source command, whose step
        // decides what the click means.
        return src ? src->ckGetCursorID() : OPCURSOR_FIRST;
    }
    return m_nPoint <= 0 ? OPCURSOR_FIRST : OPCURSOR_NEXT;
}

BOOL CKOpMove::ckDrawOpe(CKDC& dc, int arg) {
    (void)arg;
    if (!ckGetView()) return 1;
    return ckIsOtherDoc() ? ckDrawMoveFrameSrc(dc) : ckDrawMoveFrame(dc);
}

// Another document accepts points only while the source command reports that its selection can be
// brought over.
BOOL CKOpMove::ckIsPmodeEnabled() { return ckIsOtherDoc() ? (ckGetSourceStateIf() ? 1 : 0) : 1; }

BOOL CKOpMove::ckHasPoint() { return (!ckIsOtherDoc() && m_nPoint > 0) ? 1 : 0; }

UINT CKOpMove::ckGetStepMessageID() {
    if (!ckSourceHasBase()) return 10701;
    CKOpMove* src = ckGetSourceMove();
    // The mode comes from the source command, since the copy/move button changes it there.
    const int copy = src ? src->m_bCopy : m_bCopy;
    return copy ? 10781 : 10780;
}

void CKOpMove::ckOnMovePoint(UINT flags) {
    // The locks are applied to the input itself, so that the coordinate field, the stored point
    // and the base method see the same position.
    ckApplyFix(m_vtInput);
    if (ckSourceHasBase()) {
        tagDVT2D shown = m_vtInput;
        ckExPoint(this, 0, kItemCoord, shown, TRUE);
    }
    // The bounds check matters because m_nPoint can be -1 after a cancelled step.
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = m_vtInput;
    CKOpSeledEdit::ckOnMovePoint(flags);
}

// Dragging is limited to the step between base and target, judged by the command that owns the
// base.
BOOL CKOpMove::ckIsDragDraw() { return (kIsDragDraw() && ckGetSourceStep() == 1) ? 1 : 0; }

void CKOpMove::ckOnDrawCapture(CKDC& dc) {
    // Complements ckOnDrawOpe: the frame is drawn here outside a drag and there during one, so it
    // is not drawn twice.
    if (!ckIsDragDraw()) ckDrawOpe(dc, 0);
    CKOpSeledEdit::ckOnDrawCapture(dc);
}

void CKOpMove::ckOnDrawOpe(CKDC& dc) {
    if (!ckIsDragDraw()) return;
    ckDrawOpe(dc, 0);
    CKTrans tr;
    if (!ckGetDragTrans(tr) || !m_pTransPacket) return;
    // Only the CKTrans part of the packet is replaced; the rest of its state remains.
    static_cast<CKTrans&>(*m_pTransPacket) = tr;
    CKDC* saved = CKDC::sm_pcKDC;
    // The static drawing context is cleared for the transformed drawing and must be put back
    // afterwards, because other drawing code shares it. An exit added between the two lines would
    // have to restore it too.
    CKDC::sm_pcKDC = nullptr;
    // The selection drawn through the transform, texts as boxes.
    m_pTransPacket->coDrawTrans(&dc, m_pBase, ckGetDragSrcBase() ? ckGetDragSrcBase() : ckGetSrcBase(),
                                ckGetDragFlags());
    CKDC::sm_pcKDC = saved;
}

BOOL CKOpMove::ckGetOpeReg2D(CKDReg2D& region) {
    CKOpMove* src = ckGetSourceMove();
    if (!src || !src->m_pvtPoint || !ckSourceHasBase() || !m_pvtPoint) return 0;
    if (src != this) ckCopyFromSource(1);
    // An empty frame has its minimum above its maximum and would turn into a meaningless region
    // once its corners are transformed.
    if (m_regFrame.vmin.x > m_regFrame.vmax.x) return 0;
    tagDVT2D c[4];
    ckGetFrameCorners(c);
    region.kPreReg();
    region.kExpand(4, c);
    return 1;
}

int CKOpMove::ckGetSourceState() {
    // Other documents may take the selection only after the base point is set, and only if it
    // passes the check for a copy or, with a last argument of 1, for a move.
    if (m_nPoint != 1 || !m_pBase) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    CKIntAr sorted;
    if (!grp || grp->ckSortGetSelAr(sorted) < 1) return 0;
    return m_pBase->ckIsSymbEditAbleSatellite(sorted, nullptr, m_bCopy ? 0 : 1) ? 1 : 0;
}

void CKOpMove::ckChxAllOpeDocSrc(CZilDoc* doc) {
    // The values must be fetched while the source command can still be reached, hence before the
    // base method runs.
    ckCopyFromSource(0);
    CKOpSeledEdit::ckChxAllOpeDocSrc(doc);
}

// ---- steps ----

BOOL CKOpMove::ckDrawMoveFrame(CKDC& dc) {
    if (!m_pvtPoint || (!ckIsOtherDoc() && m_nPoint <= 0)) return 1;
    if (m_regFrame.vmin.x > m_regFrame.vmax.x || m_regFrame.vmin.y > m_regFrame.vmax.y) return 1;
    tagDVT2D c[4];
    ckGetFrameCorners(c);
    // The first corner is repeated to close the outline.
    const tagDVT2D pts[5] = {c[0], c[1], c[2], c[3], c[0]};
    // Both raster modes restore the screen when the same line is drawn twice. Under R2_XORPEN a
    // black pen would change nothing, which is why a colour value of 0 selects the inverse mode.
    const int rop = CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN;
    dc.kDrawOpPolyLine(5, pts, rop, CKDC::sm_ckUI.m_pcPenOpe.get());
    return 1;
}

BOOL CKOpMove::ckDrawMoveFrameSrc(CKDC& dc) {
    if (!ckSourceHasBase()) return 1;
    ckCopyFromSource(1);
    return ckDrawMoveFrame(dc);
}

int CKOpMove::ckStepMove() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!m_pvtPoint || !grp) return CKOpSeledEdit::ckOnStep();
    // The first click sets the base. The lock values start there too, so locking an axis before
    // anything is typed means no shift along it.
    if (m_nPoint <= 0) {
        pt(0) = m_vtInput;
        pt(1) = m_vtInput;
        m_dFixX = m_vtInput.x;
        m_dFixY = m_vtInput.y;
        ckSetCurPoint(pt(0));
        ckCalcFrameReg();
        m_nPoint = 1;
        ckEnableCtrl(kItemCoord, 1);
        ckSetFocusCtrl(kItemCoord, 0);
        return CKOpSeledEdit::ckOnStep();
    }
    tagDVT2D p = m_vtInput;
    ckApplyFix(p);
    pt(1) = p;
    const tagDVT2D vec{p.x - pt(0).x, p.y - pt(0).y};
    const double angle = ckGetRotAngle();
    // With no shift, scale, turn or mirroring there is nothing to change. Leaving here avoids an
    // empty edit and, when copying, a duplicate lying exactly on the original.
    if (vec.x > -kMoveZero && vec.x < kMoveZero && vec.y > -kMoveZero && vec.y < kMoveZero && m_dScale == 1.0 &&
        m_nRotCount * m_dRotStep == 0.0 && m_nMirror == 0)
        return CKOpSeledEdit::ckOnStep();
    // The H flag flips y and the V flag flips x, matching the m_nMirror states in
    // ckGetFrameCorners.
    const int mirrorH = (m_nMirror == 2 || m_nMirror == 3) ? 1 : 0;
    const int mirrorV = (m_nMirror == 1 || m_nMirror == 2) ? 1 : 0;
    int done = 0;
    CKDReg2D old;
    old.kPreReg();
    BOOL hadOld = 0;
    if (m_bCopy) {
        // The counts are taken before the edit so that the new entities can be found behind the
        // old ones. With 100 entities and 3 selected, the scan covers 100 to 102; it goes further
        // if the copy added more.
        const int n = grp->ckGetEntCn();
        const int k = grp->ckGetSelCn();
        done = m_bSymbol ? grp->ckCmdCopyMovSymb(vec, 0)
                         : grp->ckCmdCopyTrans(pt(0), vec, m_dScale, angle, mirrorH, mirrorV, 0, nullptr);
        CKDReg2D added;
        if (done && entsRegion(grp, n, std::max(n + k, grp->ckGetEntCn()), added))
            m_pDoc->czUpdateDraw(ckGetView(), kMoveHintRegNow, &added);
    } else {
        // The old place must be measured before the entities leave it, or it couldn't be redrawn.
        hadOld = ckGetSelReg2D(&old, 0);
        done = m_bSymbol ? grp->ckCmdMoveSymb(vec, nullptr, 0, nullptr)
                         : grp->ckCmdMoveTrans(pt(0), vec, m_dScale, angle, mirrorH, mirrorV, 0, nullptr);
        if (done) {
            // After a move the entities already have the new size and position, so the scale
            // returns to 1 and the target becomes the next base. A copy keeps both, and further
            // clicks place more copies from the same base.
            m_dScale = 1.0;
            pt(0) = pt(1);
        }
    }
    if (done) {
        ckSetModifiedFlag(1);
        ckSetFlag4(1);
        CKDReg2D now;
        now.kPreReg();
        const BOOL hasNow = ckGetSelReg2D(&now, 0);
        ckCalcFrameReg();
        ckSetCurPoint(pt(1));
        if (!m_bCopy) {
            // The turn and the mirroring are now part of the moved entities; keeping them would
            // apply them again at the next click. The step angle itself is kept.
            m_nRotCount = 0;
            m_nMirror = 0;
            // Joining the old and new places lets one redraw cover both.
            if (hadOld) now.kExpand(old);
        }
        if (hasNow || hadOld) ckUpdateDrawHint4(&now);
        ckSetFocusCtrl(kItemCoord, 0);
        ckUpdateRBar(0, 0);
    }
    _CKMVar::sm_bDragDraw = 0;
    return CKOpSeledEdit::ckOnStep();
}

int CKOpMove::ckStepMoveSrc() {
    CKOpMove* src = ckGetSourceMove();
    CZlEntGrp* grp = ckThisEntGrp();
    // Without a usable source command, base point or transferable selection the click is ignored
    // and the step stays as it is.
    if (!src || !src->m_pvtPoint || !m_pvtPoint || !grp || !ckGetSourceStateIf() || m_nPoint > 1) return m_nPoint;
    ckCopyFromSource(0);
    pt(0) = src->m_pvtPoint[0];
    tagDVT2D p = m_vtInput;
    ckApplyFix(p);
    pt(1) = p;
    // Unlike ckStepMove, a zero shift is not skipped, because bringing entities into another
    // document is a change even at the same coordinates.
    const tagDVT2D vec{p.x - pt(0).x, p.y - pt(0).y};
    const double angle = ckGetRotAngle();
    const int mirrorH = (m_nMirror == 2 || m_nMirror == 3) ? 1 : 0;
    const int mirrorV = (m_nMirror == 1 || m_nMirror == 2) ? 1 : 0;
    const BOOL drag = ckIsDragDraw();
    CKDReg2D old;
    old.kPreReg();
    BOOL hadOld = 0;
    // Measured in the source document before the edit, since a move takes the entities away from
    // there.
    if (!drag) hadOld = src->ckGetSelReg2D(&old, 0);
    CZlBase* from = ckGetSrcBase();
    const int copy = src->m_bCopy;
    int done = 0;
    if (m_bSymbol)
        done = copy ? grp->ckCmdCopyMovSymbEx(from, vec, 0, 1, nullptr, 0.0)
                    : grp->ckCmdMoveSymbEx(from, vec, 0, nullptr, 0.0);
    else if (copy)
        done = grp->ckCmdCopyTransEx(from, pt(0), vec, m_dScale, angle, mirrorH, mirrorV, 0);
    else
        done = grp->ckCmdMoveTransEx(from, pt(0), vec, m_dScale, angle, mirrorH, mirrorV, 0);
    if (done) {
        // A copy changes this document alone, while a move also marks the source document as
        // modified.
        if (copy) {
            ckSetModifiedFlag(1);
            m_pDoc->ckExClearSel(0, 0, 0);
        } else {
            CZilDoc* srcDoc = ckGetSrcDoc();
            ckSetModifiedFlag(1);
            if (srcDoc) srcDoc->SetModifiedFlag(1);
            // Taken before ckChxAllOpeDocSrc, after which src is no longer used; the old place is
            // redrawn through this saved view.
            CZilView* srcView = src->ckGetView();
            ckChxAllOpeDocSrc(m_pDoc);
            // These resets have to follow ckChxAllOpeDocSrc, because it copies the base, scale,
            // turn and mirroring from the source once more.
            pt(0) = pt(1);
            m_dScale = 1.0;
            m_nRotCount = 0;
            m_nMirror = 0;
            if (drag) {
                ckUpdateDbOpDraw(nullptr);
            } else {
                ckCalcFrameReg();
                // The source view redraws the place the entities left; their new place is redrawn
                // in this document below.
                if (srcDoc && hadOld) srcDoc->czUpdateDraw(srcView, kMoveHintRegNow, &old);
                CKDReg2D now;
                now.kPreReg();
                if (ckGetSelReg2D(&now, 0)) ckUpdateDrawHint4(&now);
            }
        }
        if (!drag) ckSetFlag4(1);
    }
    _CKMVar::sm_bDragDraw = 0;
    // The command is ready for another target point whether or not the edit succeeded.
    m_nPoint = 1;
    return m_nPoint;
}

int CKOpMove::ckBackStepMove(int n) {
    const int result = CKOpSeledEdit::ckBackStep(n);
    // A negative result ends the command, so the selection is released along with it.
    if (result < 0) {
        if (ckIsDragDraw()) ckUpdateOpeDraw(nullptr);
        m_nPoint = -1;
        if (m_pDoc) m_pDoc->ckExClearSel(0, 0, 0);
        return -1;
    }
    if (result == 0) {
        // Going back to the choice of a base drops the turn and mirroring, but keeps the scale and
        // the step angle.
        m_nRotCount = 0;
        m_nMirror = 0;
        ckUpdateRBar(0, 0);
    }
    return result;
}

int CKOpMove::ckBackStepMoveSrc(int n) {
    const int was = m_nPoint;
    m_nPoint -= 1;
    // From step 2 only this document's command goes back; the source command keeps its base point.
    if (was == 2) return m_nPoint = 1;
    CKOpMove* src = ckGetSourceMove();
    if (!src || src == this) return m_nPoint = std::max(-1, m_nPoint);
    // Otherwise the source command takes the step back, as the base point is its own, and this one
    // adopts the result.
    const int result = src->ckBackStepMove(n);
    m_nPoint = result;
    // Below 0 this command returns to the default command, which every drawing takes.
    if (result >= 0) ckRefreshPropSheet(1, 1);
    return result;
}

void CKOpMove::ckResetMove() {
    if (ckIsOverlayMode())
        ckRedrawOpe(0);
    else
        ckEraseRubber();
    CKOpSeledEdit::ckBackStep(-1);
}

BOOL CKOpMove::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw() || !m_pvtPoint) return 0;
    if (ckIsOtherDoc()) {
        CKOpMove* src = ckGetSourceMove();
        if (!src || !src->m_pvtPoint) return 0;
        ckCopyFromSource(0);
        // A provisional value only; the locked pointer position replaces it just below.
        pt(1) = src->m_pvtPoint[1];
    }
    tagDVT2D p1 = m_vtInput;
    ckApplyFix(p1);
    pt(1) = p1;
    const double a = ckGetRotAngle();
    // Uses the same base, shift, angle and mirror flags as the edit commands, so the dragged
    // figure shows what the click will produce.
    tr.ckInitAs(pt(0), tagDVT2D{p1.x - pt(0).x, p1.y - pt(0).y}, std::sin(a), std::cos(a), m_dScale,
                (m_nMirror == 2 || m_nMirror == 3) ? 1 : 0, (m_nMirror == 1 || m_nMirror == 2) ? 1 : 0);
    return 1;
}

void CKOpMove::ckOnSelChanged() {
    CZlEntGrp* grp = ckThisEntGrp();
    // Symbol commands continue only with a selection whose symbols can be edited; other commands
    // accept the new selection as it is.
    if (!m_bSymbol || (grp && grp->ckIsSymbOpeEditAble(1))) {
        if (CZilApp* app = ckGetZilApp()) app->ckOpeCommandEx(1, m_pDoc);
        // The frame is a captured figure: taken off with the old region, put back with the
        // new one (a band drawn again outside the capture would stay on the screen).
        ckClearCapture(nullptr);
        ckCalcFrameReg();
        ckDrawCapture(nullptr);
        return;
    }
    ckToolDefault();
}

// ---- the option bar ----

const CKRBarItemDef* CKOpMove::ckGetRBarDef() {
    switch (m_nCmdID) {
    case 1031: return kMoveBarCopy;
    case 1201: return kMoveBarSymbCopy;
    case 1211: return kMoveBarSymbMove;
    default: return kMoveBarMove;
    }
}

void CKOpMove::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSeledEdit::ckDoRBarExchange(ex);
    // Scale, mode and rotation are exchanged with the source command, while the coordinate mode
    // and the lock values belong to this one.
    CKOpMove* src = ckGetSourceMove();
    if (!src) src = this;
    ckSetCtrlRange(kItemScale, kMoveScaleMin, kMoveScaleMax);
    ckDDXDouble(ex, kItemScale, src->m_dScale);
    int mode = m_nCoordMode;
    ckDDXComboIndex(ex, kItemCoord, mode);
    // An index outside 0 to 2 read from the bar is ignored and the former mode remains.
    if (ex->m_nDirection == 1 && mode >= 0 && mode <= 2) m_nCoordMode = mode;
    // The point typed into the field is read in the field's own mode.
    ckSetLastCoordMode(m_nCoordMode);
    tagDVT2D fixed{m_dFixX, m_dFixY};
    ckDDXPoint(ex, kItemCoord, fixed);
    // One word carries both locks: X alone is 0x01, Y alone 0x10, both 0x11.
    WORD check = WORD((m_bFixX ? kFixXBit : 0) | (m_bFixY ? kFixYBit : 0));
    // A field without lock states keeps the command's fixes.
    auto* xy = dynamic_cast<CorEditXY*>(ckGetCtrlWnd(kItemCoord));
    ckDDXCheckW(ex, kItemCoord, check, (xy && xy->GetLockMode() > 0) ? 0 : RBX_WRITEONLY);
    if (ex->m_nDirection == 1) {
        m_dFixX = fixed.x;
        m_dFixY = fixed.y;
        if (xy && xy->GetLockMode() > 0) {
            m_bFixX = (check & kFixXBit) ? 1 : 0;
            m_bFixY = (check & kFixYBit) ? 1 : 0;
        }
    }
    // Written to the bar from local values and not read back, because the handlers below change
    // these states.
    BOOL copy = src->m_bCopy, move = !src->m_bCopy, rot = src->m_nRotCount > 0;
    ckDDXCheck(ex, kItemCopy, copy, RBX_WRITEONLY);
    ckDDXCheck(ex, kItemMove, move, RBX_WRITEONLY);
    ckDDXCheck(ex, kItemRotStep, rot, RBX_WRITEONLY);
    if (m_nCmdID == 1051 || m_nCmdID == 1031) {
        ckSetCtrlRange(kItemRotStep, -360.0, 360.0);
        ckDDXAngle(ex, kItemRotStep, src->m_dRotStep);
    }
}

void CKOpMove::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1, kEnter = 5;
    // Both mode buttons lead to the same toggle. Items that hold a value as well as a button have
    // a second handler below for changes of the value.
    map.On(kItemCopy, CN_COMMAND, [this](UINT) { OnBarCopyMode(); })
        .On(kItemMove, CN_COMMAND, [this](UINT) { OnBarCopyMode(); })
        .On(kItemMirror, CN_COMMAND, [this](UINT) { OnBarMirror(); })
        .On(kItemRotStep, CN_COMMAND, [this](UINT) { OnBarRotCheck(); })
        .On(kItemFixX, CN_COMMAND, [this](UINT) { OnBarFixXCmd(); })
        .On(kItemFixY, CN_COMMAND, [this](UINT) { OnBarFixYCmd(); });
    map.On(kItemScale, kEnter, [this](UINT) { OnBarScale(); })
        .On(kItemCoord, kChange, [this](UINT id) { OnBarCoordMode(id); })
        .On(kItemFixX, kEnter, [this](UINT) { OnBarFixX(); })
        .On(kItemFixY, kEnter, [this](UINT) { OnBarFixY(); })
        .On(kItemRotStep, kChange, [this](UINT) { OnBarRotStep(); });
    map.OnUpdate(kItemScale, [this](CCmdUI* ui) { OnUpdateBarScale(ui); })
        .OnUpdate(kItemCoord, [this](CCmdUI* ui) { OnUpdateBarCoordMode(ui); })
        .OnUpdate(kItemMirror, [this](CCmdUI* ui) { OnUpdateBarMirror(ui); });
    CKOpSeledEdit::ckBuildMsgMap(map);
}

void CKOpMove::OnBarCopyMode() {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    // Flips the mode instead of setting one, so calling it twice restores the former state.
    src->m_bCopy = src->m_bCopy ? 0 : 1;
    BOOL copy = src->m_bCopy, move = !src->m_bCopy;
    ckExCheck(this, 0, kItemCopy, copy);
    ckExCheck(this, 0, kItemMove, move);
    ckShowStatus();
}

void CKOpMove::OnBarScale() {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    // The old figure has to be redrawn away while the old scale still applies. A failed read keeps
    // that scale, and the figure is put back in either case.
    ckRedrawOpe(0);
    double scale = src->m_dScale;
    if (ckExDouble(this, 1, kItemScale, scale)) src->m_dScale = scale;
    ckRedrawMoveOpe();
}

void CKOpMove::OnUpdateBarScale(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(m_bSymbol ? 0 : 1);
}

void CKOpMove::OnBarCoordMode(UINT id) {
    (void)id;
    int mode = m_nCoordMode;
    if (!ckExComboIndex(this, 1, kItemCoord, mode) || mode < 0 || mode > 2) return;
    m_nCoordMode = mode;
    ckRefreshPropSheet(1, 0);
}

void CKOpMove::OnUpdateBarCoordMode(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(ckSourceHasBase());
}

void CKOpMove::ckOnBarFix(int axis, BOOL onlyWhenFixed) {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    // Pressing the button acts only if the axis is already locked, while confirming a value locks
    // it in any case.
    if (onlyWhenFixed && !(axis == 0 ? src->m_bFixX : src->m_bFixY)) return;
    ckRedrawOpe(0);
    // Reads the typed coordinates into this command's lock values. If that fails, the locks stay
    // unchanged and only the figure is restored.
    if (!ckUpdateRBar(1, kItemCoord)) {
        ckRedrawMoveOpe();
        return;
    }
    if (src != this) {
        src->m_dFixX = m_dFixX;
        src->m_dFixY = m_dFixY;
    }
    // A reference, so that setting it below locks the axis in the source command directly.
    int& mine = axis == 0 ? src->m_bFixX : src->m_bFixY;
    const int other = axis == 0 ? src->m_bFixY : src->m_bFixX;
    mine = 1;
    // With both axes locked the target is complete: X locked at 100 and then Y entered as 50 give
    // the point (100,50), which is passed on like a click. The locks are cleared first so that
    // they don't hold the pointer afterwards.
    if (other) {
        const tagDVT2D point{src->m_dFixX, src->m_dFixY};
        src->m_bFixX = 0;
        src->m_bFixY = 0;
        m_bFixX = m_bFixY = 0;
        ckOnOpecmdInc(5, &point);
        if (m_bSymbol) ckSetFocusCtrl(kItemCoord, 1);
    } else {
        // With one axis locked, the pointer still decides the other; the locks are repeated here
        // because ckApplyFix reads this command's own values.
        m_bFixX = src->m_bFixX;
        m_bFixY = src->m_bFixY;
    }
    ckUpdateRBar(0, kItemCoord);
    ckRedrawMoveOpe();
}

void CKOpMove::OnBarFixX() { ckOnBarFix(0, 0); }
void CKOpMove::OnBarFixXCmd() { ckOnBarFix(0, 1); }
void CKOpMove::OnBarFixY() { ckOnBarFix(1, 0); }
void CKOpMove::OnBarFixYCmd() { ckOnBarFix(1, 1); }

void CKOpMove::OnBarRotStep() {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    ckRedrawOpe(0);
    double angle = src->m_dRotStep;
    if (ckGetCtrlWnd(kItemRotStep) && !ckExAngle(this, 1, kItemRotStep, angle)) {
        ckRedrawMoveOpe();
        return;
    }
    // Confirming the same angle again adds a step: 30 degrees confirmed three times gives 90. A
    // different angle starts over with one step, and 0 removes the turn. Without the field in the
    // bar the stored angle is used, which adds a step.
    if (angle == src->m_dRotStep) {
        ++src->m_nRotCount;
    } else {
        src->m_dRotStep = angle;
        src->m_nRotCount = angle == 0.0 ? 0 : 1;
    }
    if (src->m_nRotCount > 0) {
        BOOL on = 1;
        ckExCheck(this, 0, kItemRotStep, on);
    }
    ckRedrawMoveOpe();
}

void CKOpMove::OnBarRotCheck() {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    BOOL on = 0;
    if (!ckExCheck(this, 1, kItemRotStep, on)) return;
    // OnBarRotStep adds 1 when the angle is unchanged, so ticking ends at one step and unticking
    // at none.
    src->m_nRotCount = on ? 0 : -1;
    OnBarRotStep();
}

void CKOpMove::OnBarMirror() {
    CKOpMove* src = ckGetSourceMove();
    if (!src) return;
    ckRedrawOpe(0);
    // Cycles through 0, 1, 2, 3 and back to 0, that is none, x, both and y.
    src->m_nMirror = src->m_nMirror >= 3 ? 0 : src->m_nMirror + 1;
    ckRedrawMoveOpe();
}

void CKOpMove::OnUpdateBarMirror(CCmdUI* cmdUI) {
    // A negative m_nRefTest means not yet tested. The result is kept, so the selection is searched
    // once and the message appears once, not at each update of the button.
    if (m_nRefTest < 0) {
        m_nRefTest = 1;
        CZlEntGrp* grp = ckThisEntGrp();
        CKIntAr sel;
        if (grp && grp->ckSortGetSelAr(sel) > 0)
            for (int i = 0; i < sel.ckGetCn() && m_nRefTest; ++i) {
                CZlEnt* e = grp->ckGetEntAt(sel.ckGetAt(i));
                if (e && (e->ckType() == kTypeRefSymb || e->ckType() == kTypeRefPict)) m_nRefTest = 0;
            }
        if (!m_nRefTest) ckShowCtrlMessage(3149, kItemMirror);
    }
    if (!cmdUI) return;
    cmdUI->Enable(m_nRefTest ? 1 : 0);
    CKOpMove* src = ckGetSourceMove();
    cmdUI->SetCheck((src ? src->m_nMirror : m_nMirror) != 0 ? 1 : 0);
}

// ---- remembered values and value commands ----

int CKOpMove::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    CKOpMove* src = ckGetSourceMove();
    if (!src) src = this;
    pack->ckExchangeInt(1, m_nCoordMode, 0, 2, 0);
    pack->ckExchangeDouble(2, src->m_dScale, kMoveScaleMin, kMoveScaleMax, 1.0);
    pack->ckExchangeDouble(3, src->m_dRotStep, -360.0, 360.0, 0.0);
    // Repeats the loaded values here, so that this command and the source agree from the start.
    m_dScale = src->m_dScale;
    m_dRotStep = src->m_dRotStep;
    return 1;
}

void CKOpMove::ckSetCmdValue(int index, double value, int mode) {
    CKOpMove* src = ckGetSourceMove();
    switch (index) {
    case 101:
    case 102:
        // Both menu entries flip the mode, just like the two bar buttons.
        OnBarCopyMode();
        return;
    case 103:
        OnBarMirror();
        return;
    case 104:
        // Repeats the current step; with a step of 0 there is no angle to add.
        if (src && src->m_dRotStep != 0.0) OnBarRotStep();
        return;
    case 105:
    case 106:
    case 107: {
        int m = index - 105;
        // The mode is written to the field first because OnBarCoordMode reads it back from there.
        // The indexes 105 to 107 stand for modes 0 to 2.
        ckExComboIndex(this, 0, kItemCoord, m);
        m_nCoordMode = m;
        OnBarCoordMode(kItemCoord);
        return;
    }
    default:
        CKOpSeledEdit::ckSetCmdValue(index, value, mode);
    }
}

void CKOpMove::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    CKOpMove* src = ckGetSourceMove();
    if (!src) src = this;
    switch (index) {
    case 101: cmdUI->SetCheck(src->m_bCopy ? 1 : 0); return;
    case 102: cmdUI->SetCheck(src->m_bCopy ? 0 : 1); return;
    case 103: OnUpdateBarMirror(cmdUI); return;
    case 104: cmdUI->SetCheck(src->m_nRotCount > 0 ? 1 : 0); return;
    case 105:
    case 106:
    case 107:
        // As with the coordinate field, the modes can be chosen only once a base point is set.
        cmdUI->Enable(ckSourceHasBase());
        cmdUI->SetCheck(m_nCoordMode == index - 105 ? 1 : 0);
        return;
    default: CKOpSeledEdit::ckUpdateCmdUI(index, cmdUI);
    }
}
