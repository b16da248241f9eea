/*
 * Scales the selection about a clicked base point and previews the result while the pointer moves.
 * CKOpScale takes its factor from the bar or a command pack, and ckStepMove applies it at the
 * input point. CKOpScale2PLen is a state machine on m_nPoint: step 0 takes the base point, 1 and 2
 * the reference length, 3 and 4 the target length, and a fixed length skips its own clicks. Both
 * end in opxform::scaleSelection and set m_nPoint back to 0, ready for another base point.
 */
#include "cmd/ops/edit/op_scale.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "ui/frame/cmd_target.h"

#include <cmath>

namespace {

// Shorter lengths count as zero. ckOnStep refuses them, since a reference near zero would blow up
// the factor and a target near zero would collapse the selection.
constexpr double kSclLenZero = 1e-6;
// The bar tables below spell these ids out as 34, 167 and 168, so both places must change
// together.
constexpr int kSclItemFactor = 34, kSclItemRef = 167, kSclItemTarget = 168;
constexpr int kSclChange = 1;
// Enter in an edit of the bar.
constexpr int kSclEditEnter = 5;

// Used while copying, yet its button is captioned with the other mode, because pressing it
// switches to that mode. The bar is handed out as a bare pointer without a count, so the all-zero
// entry must stay last.
const CKRBarItemDef kScaleBarCopy[] = {{52, 0, 0, 0, rbBitmap(9116), u"移動"},
                                       {1, 8, 0, 0, {}, nullptr},
                                       {4, 0, 0, 0, rbText(u"倍率:"), nullptr},
                                       {34, 44, 0, 0, {}, nullptr},
                                       {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kScaleBarMove[] = {{51, 0, 0, 0, rbBitmap(9118), u"コピー"},
                                       {1, 8, 0, 0, {}, nullptr},
                                       {4, 0, 0, 0, rbText(u"倍率:"), nullptr},
                                       {34, 44, 0, 0, {}, nullptr},
                                       {0, 0, 0, 0, {}, nullptr}};
// Both length bars share this layout and differ only in the mode button, so the edits keep the
// same ids in either mode.
#define TVAN_LEN_BAR(button, bitmap, tip)                                                                             \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"計測長:"), nullptr},   \
        {167, 44, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"目的長:"), nullptr},            \
        {168, 44, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kLenBarCopy[] = {TVAN_LEN_BAR(52, 9116, u"移動")};
const CKRBarItemDef kLenBarMove[] = {TVAN_LEN_BAR(51, 9118, u"コピー")};
#undef TVAN_LEN_BAR

// Without arguments the copy flag falls back to 0.
const CKOpMakerRegistration kRegScale("CKOpScale", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpScale(args.empty() ? 0 : args[0]);
});
const CKOpMakerRegistration kRegScale2PLen("CKOpScale2PLen", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpScale2PLen(args.empty() ? 0 : args[0]);
});

double sclDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The rectangle of the region's corners scaled about base by f.
void sclDrawScaledRect(CKDC& dc, const CKDReg2D& region, const tagDVT2D& base, double f) {
    if (!opxform::isSet(region)) return;
    tagDVT2D corners[4];
    opxform::scaledCorners(region, base, f, corners);
    opxform::drawBox(dc, corners);
}

} // namespace

// ---- CKOpScale ----

CKOpScale::CKOpScale(int copy) : CKOpMove(copy, 0) {}

// The preview is dealt with before the base class restarts, while the members it was drawn from
// still hold their values.
BOOL CKOpScale::ckRestart(int flag) {
    if (!ckIsOtherDoc()) {
        if (ckIsOverlayMode())
            ckDrawCapture(nullptr);
        else
            ckDrawRubber(0);
    }
    return CKOpMove::ckRestart(flag);
}

BOOL CKOpScale::ckIsRubberDone(int arg) {
    (void)arg;
    return m_nPoint == 1 ? 1 : 0;
}

BOOL CKOpScale::ckIsDragDraw() { return (kIsDragDraw() && !ckIsOtherDoc()) ? 1 : 0; }

// The limits equal those of the bar edit in ckDoRBarExchange, so zero and negative factors lie
// outside the range on both routes.
int CKOpScale::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(2, m_dFactor, 1e-6, 1e15, 2.0);
    return 1;
}

const CKRBarItemDef* CKOpScale::ckGetRBarDef() { return m_bCopy ? kScaleBarCopy : kScaleBarMove; }

void CKOpScale::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kSclItemFactor, 1e-6, 1e15);
    ckDDXDouble(ex, kSclItemFactor, m_dFactor, RBX_ROUNDSCL);
    opxform::exchangeCopy(*this, ex);
}

// Refreshes the union of the old and the new frame, so a frame that shrank or moved leaves no
// trace. With nothing selected any more the new frame is unset and the old one alone is refreshed.
void CKOpScale::ckOnSelChanged() {
    CKDReg2D old = m_regFrame;
    m_regFrame.kPreReg();
    ckGetSelReg2D(&m_regFrame, 0);
    CKDReg2D both = old;
    if (opxform::isSet(m_regFrame)) both.kExpand(m_regFrame);
    if (opxform::isSet(both)) ckUpdateDrawHint4(&both);
}

BOOL CKOpScale::ckDrawMoveFrame(CKDC& dc) {
    if (ckIsOtherDoc()) return 1;
    CKDReg2D sel;
    sel.kPreReg();
    if (!ckGetSelReg2D(&sel, 0)) return 1;
    tagDVT2D c[4];
    // Factor 1.0 leaves the corners in place, giving the box at its present size; the next call
    // adds the scaled one. With the input point at (0, 0) and m_dFactor 2, a corner at (10, 5) is
    // drawn there and at (20, 10).
    opxform::scaledCorners(sel, m_vtInput, 1.0, c);
    opxform::drawBox(dc, c);
    sclDrawScaledRect(dc, sel, m_vtInput, m_dFactor);
    return 1;
}

BOOL CKOpScale::ckDrawMoveFrameSrc(CKDC& dc) {
    (void)dc;
    return 1;
}

int CKOpScale::ckStepMove() {
    pt(0) = pt(1) = m_vtInput;
    // Taken before the drag flag and m_nPoint are reset below, so scaleSelection gets the state in
    // which the click was made.
    const BOOL drag = ckIsDragDraw();
    opxform::scaleSelection(*this, pt(0), m_dFactor, drag);
    _CKMVar::sm_bDragDraw = 0;
    m_nPoint = 0;
    ckSetCurPoint(pt(0));
    // Calls CKOperate directly, so no step handling of CKOpMove runs on top of the finished
    // scaling.
    return CKOperate::ckOnStep();
}

// Uses the same base point and factor as ckStepMove, so the dragged picture matches the edit a
// click would make.
BOOL CKOpScale::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw()) return 0;
    tr.ckInitAsScale(m_vtInput, m_dFactor);
    return 1;
}

void CKOpScale::OnBarCopyToggle() { opxform::toggleCopy(*this); }

// The redraw comes first, while m_dFactor still holds the value the preview was drawn with. The
// edit is read into a local, so a failed read leaves the factor alone.
void CKOpScale::OnBarFactor() {
    ckRedrawOpe(0);
    double f = m_dFactor;
    if (ckExDouble(this, 1, kSclItemFactor, f)) m_dFactor = f;
}

void CKOpScale::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kSclItemFactor, kSclEditEnter, [this](UINT) { OnBarFactor(); });
    CKOpMove::ckBuildMsgMap(map);
}

// ---- CKOpScale2PLen ----

CKOpScale2PLen::CKOpScale2PLen(int copy) : CKOpMove(copy, 0) {}

// Asks for 8 points whatever the caller passes: the steps use pt(0) to pt(4), and ckOnMovePoint
// also writes pt(5) at step 4.
BOOL CKOpScale2PLen::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                  unsigned autoFlags) {
    (void)pointMax;
    return CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, 8, autoFlags);
}

UINT CKOpScale2PLen::ckGetStepMessageID() {
    static const UINT ids[] = {10701, 10763, 10764, 10765, 10766};
    // The clamp keeps the index inside the five ids: a negative step gives 10701, a step above 4
    // gives 10766.
    return ids[m_nPoint < 0 ? 0 : (m_nPoint > 4 ? 4 : m_nPoint)];
}

// Advances one step per click, but calls itself again with the same input when a fixed length
// makes the next click needless. With both lengths fixed a single click runs through steps 0, 1, 3
// and 4 and scales at once.
int CKOpScale2PLen::ckOnStep() {
    if (ckIsOtherDoc()) return m_nPoint;
    const tagDVT2D click = m_vtInput;
    switch (m_nPoint) {
    case 0:
        pt(0) = pt(1) = click;
        m_nPoint = 1;
        if (m_bRefFix) return ckOnStep();
        break;
    case 1:
    case 2:
        if (m_nPoint == 1) pt(1) = pt(2) = click;
        if (m_bRefFix) {
            // A typed length has no direction, so the second point is laid out along +X: pt(1) =
            // (10, 5) with length 40 gives (50, 5). It serves the drawn line and the region; the
            // ratio uses m_dRefLength.
            pt(2) = {pt(1).x + m_dRefLength, pt(1).y};
            m_nPoint = 3;
        } else if (m_nPoint == 1) {
            m_nPoint = 2;
        } else {
            pt(2) = click;
            m_dRefLength = sclDist(pt(1), pt(2));
            // Two clicks on the same spot leave the command at step 2, so the next click tries
            // again.
            if (m_dRefLength >= kSclLenZero) m_nPoint = 3;
        }
        if (m_nPoint == 3 && m_bTargetFix) {
            m_nPoint = 4;
            return ckOnStep();
        }
        break;
    case 3:
        pt(3) = pt(4) = click;
        m_nPoint = 4;
        if (m_bTargetFix) return ckOnStep();
        break;
    default: {
        if (!m_bTargetFix) {
            pt(4) = click;
            // Tested before it is stored; a click on top of pt(3) ends here with m_nPoint still 4
            // and nothing scaled.
            const double measured = sclDist(pt(3), pt(4));
            if (measured < kSclLenZero) break;
            m_dTargetLength = measured;
        }
        if (m_dRefLength < kSclLenZero || m_dTargetLength < kSclLenZero) break;
        // A reference of 50 and a target of 75 scale by 1.5 about pt(0).
        opxform::scaleSelection(*this, pt(0), m_dTargetLength / m_dRefLength, 0);
        _CKMVar::sm_bDragDraw = 0;
        m_nPoint = 0;
        // The reference is released for the next run while a fixed target stays fixed. The bar is
        // refreshed because its reference check is now out of date.
        m_bRefFix = 0;
        ckUpdateRBar(0, 0);
        break;
    }
    }
    return CKOperate::ckOnStep();
}

// With a reference of 40 and the cursor 100 away from point 3 the result is 2.5. The tests on both
// lengths avoid a division by zero and a preview collapsed to a point.
double CKOpScale2PLen::ckPreviewFactor(const tagDVT2D& cursor) const {
    if (m_bTargetFix) return 1.0;
    if (m_dRefLength < kSclLenZero) return 1.0;
    const double d = sclDist(m_pvtPoint[3], cursor);
    return d > kSclLenZero ? d / m_dRefLength : 1.0;
}

BOOL CKOpScale2PLen::ckDrawOpe(CKDC& dc, int arg) {
    (void)arg;
    if (ckIsOtherDoc()) return 1;
    if (m_nPoint >= 2) opxform::drawLine(dc, pt(1), pt(2));
    if (m_nPoint >= 3) opxform::drawLine(dc, pt(3), pt(4));
    if (m_nPoint == 4) sclDrawScaledRect(dc, m_regFrame, pt(0), ckPreviewFactor(pt(4)));
    return 1;
}

void CKOpScale2PLen::ckOnMovePoint(UINT flags) {
    // Carries the current point and the one after it, so the loose end of the line being drawn
    // follows the pointer. The bound keeps the second write below m_nPointMax.
    if (m_nPoint >= 0 && m_nPoint + 1 < m_nPointMax) pt(m_nPoint) = pt(m_nPoint + 1) = m_vtInput;
    CKOpMove::ckOnMovePoint(flags);
    if (ckIsOtherDoc()) return;
    // Shows the measured length live in the bar. A fixed length is skipped, or pointer movement
    // would overwrite the typed value.
    if (m_nPoint == 2 && !m_bRefFix) {
        m_dRefLength = sclDist(pt(1), pt(2));
        ckExLength(this, 0, kSclItemRef, m_dRefLength);
    } else if (m_nPoint == 4 && !m_bTargetFix) {
        m_dTargetLength = sclDist(pt(3), pt(4));
        ckExLength(this, 0, kSclItemTarget, m_dTargetLength);
    }
}

// Limited to step 4, the only one where the reference is settled and the target is still following
// the pointer.
BOOL CKOpScale2PLen::ckIsDragDraw() { return (kIsDragDraw() && m_nPoint == 4 && !ckIsOtherDoc()) ? 1 : 0; }

// Gives the first point of the length being measured, and null at steps that do not measure from a
// point.
tagDVT2D* CKOpScale2PLen::ckGetStepBasePointPtr() {
    if (m_nPoint == 2) return &pt(1);
    if (m_nPoint == 4) return &pt(3);
    return nullptr;
}

BOOL CKOpScale2PLen::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckIsOtherDoc() || m_nPoint < 2) return 0;
    region.kPreReg();
    region.kExpand(pt(1));
    region.kExpand(pt(2));
    if (m_nPoint >= 3) {
        region.kExpand(pt(3));
        region.kExpand(pt(4));
    }
    return 1;
}

int CKOpScale2PLen::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(1, m_dRefLength, 1e-6, 1e15, 0.0);
    pack->ckExchangeDouble(2, m_dTargetLength, 1e-6, 1e15, 1.0);
    return 1;
}

const CKRBarItemDef* CKOpScale2PLen::ckGetRBarDef() { return m_bCopy ? kLenBarCopy : kLenBarMove; }

void CKOpScale2PLen::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckDDXLength(ex, kSclItemRef, m_dRefLength, RBX_ROUNDLEN);
    ckDDXLength(ex, kSclItemTarget, m_dTargetLength, RBX_ROUNDLEN);
    // The checks pass through locals and reach the members only in direction 1, normalised to 0 or
    // 1; in the other direction the flags stay as they are.
    BOOL refFix = m_bRefFix, targetFix = m_bTargetFix;
    ckDDXCheck(ex, kSclItemRef, refFix);
    ckDDXCheck(ex, kSclItemTarget, targetFix);
    if (ex->m_nDirection == 1) {
        m_bRefFix = refFix ? 1 : 0;
        m_bTargetFix = targetFix ? 1 : 0;
    }
    opxform::exchangeCopy(*this, ex);
}

BOOL CKOpScale2PLen::ckGetDragTrans(CKTrans& tr) {
    if (!ckIsDragDraw()) return 0;
    tr.ckInitAsScale(pt(0), ckPreviewFactor(m_vtInput));
    return 1;
}

void CKOpScale2PLen::ckRepeatPoint(int index) {
    // Copied first, because handling the click overwrites the entries of pt().
    const tagDVT2D p = pt(index);
    ckOnOpecmdInc(5, &p);
}

void CKOpScale2PLen::OnBarCopyToggle() { opxform::toggleCopy(*this); }

// Typing a length also fixes it and ticks its check. If the command is waiting for that length it
// moves on by itself: a reference typed at step 2 repeats pt(1), and ckOnStep then lays out pt(2)
// from the typed value.
void CKOpScale2PLen::OnBarLength(int which) {
    const int id = which ? kSclItemTarget : kSclItemRef;
    double value = which ? m_dTargetLength : m_dRefLength;
    if (!ckExLength(this, 1, id, value)) return;
    (which ? m_dTargetLength : m_dRefLength) = value;
    (which ? m_bTargetFix : m_bRefFix) = 1;
    BOOL on = 1;
    ckExCheck(this, 0, id, on);
    if (ckIsOtherDoc()) return;
    if (!which && (m_nPoint == 1 || m_nPoint == 2))
        ckRepeatPoint(m_nPoint - 1);
    else if (which && m_nPoint >= 3)
        ckOnOpecmdInc(5, nullptr);
}

void CKOpScale2PLen::OnBarLengthCheck(int which) {
    const int id = which ? kSclItemTarget : kSclItemRef;
    int& fixed = which ? m_bTargetFix : m_bRefFix;
    BOOL on = fixed;
    if (!ckExCheck(this, 1, id, on)) return;
    fixed = on ? 1 : 0;
    // Clearing the check only releases the length, whose value is kept. Setting it goes on to read
    // the edit and advance the command as OnBarLength does.
    if (!fixed) return;
    double value = which ? m_dTargetLength : m_dRefLength;
    if (ckExLength(this, 1, id, value)) (which ? m_dTargetLength : m_dRefLength) = value;
    if (ckIsOtherDoc()) return;
    if (!which && (m_nPoint == 1 || m_nPoint == 2))
        ckRepeatPoint(m_nPoint - 1);
    else if (which && m_nPoint >= 3)
        ckOnOpecmdInc(5, nullptr);
}

void CKOpScale2PLen::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kSclItemRef, CN_COMMAND, [this](UINT) { OnBarLengthCheck(0); })
        .On(kSclItemTarget, CN_COMMAND, [this](UINT) { OnBarLengthCheck(1); })
        .On(kSclItemRef, kSclChange, [this](UINT) { OnBarLength(0); })
        .On(kSclItemTarget, kSclChange, [this](UINT) { OnBarLength(1); });
    CKOpMove::ckBuildMsgMap(map);
}
