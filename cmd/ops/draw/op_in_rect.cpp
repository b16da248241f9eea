/*
 * Builds a rectangle, upright or turned, as four separate lines from clicks, typed sizes or a mix
 * of both. ckCalcRect combines the stored clicks, the pointer and the fixed values into corners
 * and a result code. ckOnStep and the option setters act on that code: they advance m_nPoint, or
 * call ckMakeRect and then ckRestart for the next rectangle. The overlay is drawn from the stored
 * corners, so changed inputs show only after the next calculation. A width or height counts as
 * given when it is fixed in the bar or taken from the points; fixed ones survive a restart, taken
 * ones do not.
 */
#include "cmd/ops/draw/op_in_rect.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"

#include <cmath>

namespace {

// Used both as the least distance between two successive points and as the least width or height
// that counts as taken.
constexpr double kRectZero = 1e-6;
constexpr double kRectRadPerDeg = 0.017453292519943295;
constexpr double kRectDegPerRad = 57.29577951308232;
constexpr UINT kRectMkShift = 0x4;
constexpr int kRectChanged = 1; // a value typed and confirmed, or chosen from a list

// These ids must agree with the first column of kRectBar. The width, height and angle ids each
// serve a value box and its check together.
enum RectBarItem : int {
    kRectItemStyle = 52,
    kRectItemBasePos = 61,
    kRectItemHeight = 171,
    kRectItemWidth = 172,
    kRectItemAngle = 174,
    kRectItemMeasureH = 114,
    kRectItemMeasureW = 115,
    kRectItemMeasureA = 116
};

// The order is column by column from the left, top to bottom within each. ckCalcRect relies on it:
// index / 3 is the column and index % 3 the row, so 4 is the centre and 2, the default, the lower
// left corner.
const char16_t* const kRectBaseTexts[] = {u"左上", u"左中", u"左下", u"中上", u"中心", u"中下", u"右上", u"右中", u"右下"};
const CKRBarBmpList kRectBaseList{9, nullptr, kRectBaseTexts};

// ckGetRBarDef hands the table out without a length, so the row of zeros has to stay last.
const CKRBarItemDef kRectBar[] = {{91, 20, 0, 0, {}, nullptr},
                                  {99, 35, 0, 0, {}, nullptr},
                                  {98, 54, 0, 0, {}, nullptr},
                                  {97, 20, 0, 0, {}, nullptr},
                                  {135, 30, 0, 0, {}, nullptr},
                                  {3, 8, 0, 0, {}, nullptr},
                                  {52, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {61, 0, 0, 0, rbList(&kRectBaseList), u"基準点"},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"幅:"), nullptr},
                                  {172, 44, RBF_TABSTOP, 0, {}, nullptr},
                                  {115, 0, 0, 0, {}, nullptr},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"高さ:"), nullptr},
                                  {171, 44, RBF_TABSTOP, 0, {}, nullptr},
                                  {114, 0, 0, 0, {}, nullptr},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"角度:"), nullptr},
                                  {174, 44, RBF_TABSTOP, 0, {}, nullptr},
                                  {116, 0, 0, 0, {}, nullptr},
                                  {0, 0, 0, 0, {}, nullptr}};

double rectDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The direction lies in one of the diagonal ranges (the two points are opposite corners).
bool rectIsDiagonal(double degrees) {
    // Directions within 20 degrees of an axis fall outside the ranges and mean a side instead: 45
    // is diagonal, 10 and 95 are not.
    const double a = std::fabs(degrees);
    return (a >= 20.0 && a <= 70.0) || (a >= 110.0 && a <= 160.0) || (a >= 200.0 && a <= 250.0) ||
           (a >= 290.0 && a <= 340.0);
}

// Registers the maker under the class name during static initialisation; the argument list is
// ignored.
const CKOpMakerRegistration kRegInRect("CKOpInRect", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpInRect();
});

} // namespace

// The ends of work are overwritten and stay at the last pair; its other attributes pass to each
// duplicate. The early return comes before ckOnCmdBegin, so a begun step is also ended.
int ckAppendLines(CKOperate* op, CZlLine& work, const std::vector<LineEnds>& lines) {
    CZlEntGrp* grp = op ? op->ckThisEntGrp() : nullptr;
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    if (!grp || !base || lines.empty()) return -1;
    // The count before adding is the index the first new line gets: with 10 entities present, four
    // lines become 10 to 13.
    const int first = grp->ckGetEntCn();
    base->ckOnCmdBegin(1, 0, nullptr);
    for (const LineEnds& ends : lines) {
        work.vs() = ends[0];
        work.ve() = ends[1];
        auto* copy = static_cast<CZlEnt*>(work.ckDup(grp));
        op->m_navi.ckAddTouchEnt(grp->ckInc(copy, 0, 0, nullptr));
    }
    base->ckOnCmdEnd(1, nullptr);
    return first;
}

void ckUpdateNaviNoAngSnap(CKOperate* op, UINT flags, CZilView* view, int postCursor) {
    if (!op) return;
    if (_CKMVar::sm_bNavi) {
        // The qualified call is needed: CKOpInRect overrides ckUpdateNavi to come here, so a
        // virtual call would recurse without end.
        op->CKOperate::ckUpdateNavi(flags, view, postCursor);
        return;
    }
    // The old value is saved when restore is constructed, so this must stand before the switch is
    // cleared. The destructor puts it back however the function is left.
    struct Restore {
        int saved = _CKMVar::sm_bSnapAng;
        ~Restore() { _CKMVar::sm_bSnapAng = saved; }
    } restore;
    _CKMVar::sm_bSnapAng = 0;
    op->CKOperate::ckUpdateNavi(flags, view, postCursor);
}

CKOpInRect::CKOpInRect() { ckSetOverlayMode(1); }

CKOpInRect::~CKOpInRect() = default;

BOOL CKOpInRect::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    // The caller's pointMax is not used; this command asks for 6 points itself.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 6, autoFlags)) return 0;
    m_line.ckLoadDefAttr(base, 0xffff);
    return 1;
}

// Only the taken flags and the step state are cleared. The fixed flags, sizes and angle stay, so
// the next rectangle can reuse them.
BOOL CKOpInRect::ckRestart(int flag) {
    m_bWidthTaken = m_bHeightTaken = 0;
    m_nCorner = 0;
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

// Measurements are forgotten so that the next pointer move takes them afresh. With a width or
// height fixed, a step back that lands on step 1 goes on to step 0, and the returned step is the
// one after this correction.
int CKOpInRect::ckBackStep(int n) {
    if (!m_bWidthFix) m_bWidthTaken = 0;
    if (!m_bHeightFix) m_bHeightTaken = 0;
    const int result = CKOperate::ckBackStep(n);
    if (result < 0) return result;
    if (m_nPoint == 1 && (m_bWidthFix || m_bHeightFix)) m_nPoint = 0;
    m_nCorner = 0;
    return m_nPoint;
}

_CZlEntAttr* CKOpInRect::ckGetEntAttr(int kind) {
    (void)kind;
    // m_line is the template that ckMakeRect duplicates, so a change to its attributes reaches the
    // sides of later rectangles.
    return &m_line;
}

UINT CKOpInRect::ckGetStepMessageID() {
    // With all three values fixed a single click completes the rectangle, hence a prompt of its
    // own.
    if (m_nPoint == 0) return (m_bAngleFix && m_bWidthFix && m_bHeightFix) ? 10826 : 10751;
    return m_nPoint == 1 ? 10752 : 10936;
}

void CKOpInRect::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_line.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 1);
}

// Only step 1 has a base point. The pointer is to a member that ckCalcRect refreshes from the
// first click.
tagDVT2D* CKOpInRect::ckGetStepBasePointPtr() { return m_nPoint == 1 ? &m_vtBase : nullptr; }

// ---- the calculation ----

int CKOpInRect::ckCalcRect(BOOL fromEvent) {
    if (!m_pvtPoint) return kRectRefused;
    // Steps beyond 2 are treated as step 2, the last one that takes a measurement.
    const int s = m_nPoint < 2 ? m_nPoint : 2;
    // Too close to the previous point: refused before anything is changed, so the last corners and
    // values stay in place.
    if (s > 0 && rectDist(m_vtInput, pt(s - 1)) < kRectZero) return kRectRefused;
    // Pointer moves write here too, so the slot of the current step is provisional until a click
    // advances m_nPoint.
    pt(s) = m_vtInput;
    m_nCorner = 0;
    const bool shift = kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kRectMkShift);
    const tagDVT2D B = pt(0);
    if (s == 0) {
        m_nWidthSign = m_nHeightSign = 1;
    } else if (s == 1) {
        m_nWidthSign = m_nHeightSign = 1;
        const tagDVT2D d{pt(1).x - pt(0).x, pt(1).y - pt(0).y};
        const double a = kNormDegrees(std::atan2(d.y, d.x) * kRectDegPerRad);
        if (!m_bAngleFix) m_dAngle = a;
        if (!m_bWidthFix) {
            // The taken width is the full distance between the two points, even with a fixed
            // angle; it is not projected onto that direction.
            m_dWidth = std::hypot(d.x, d.y);
            m_bWidthTaken = m_dWidth > kRectZero;
            // A stand-by height for the bar until step 2 measures one; m_bHeightTaken stays 0, so
            // it does not count as given.
            if (!m_bHeightFix) m_dHeight = 100.0;
            m_bHeightTaken = 0;
            if (m_bAngleFix) {
                // The side keeps the fixed angle but runs backwards when the pointer lies behind
                // the base point. With the angle fixed at 30 and a direction of 200, the
                // difference is 170 and the sign becomes -1.
                const double off = kNormDegrees(a - m_dAngle);
                if (off > 90.0 && off < 270.0) m_nWidthSign = -1;
            }
        }
        // Without Shift, the opposite-corner reading applies only while nothing is fixed. From
        // (0,0) to (30,40) the direction is about 53 degrees, giving width 30, height 40 and angle
        // 0; to (100,10) it is about 6, so the points give a side and the height follows in step
        // 2.
        if (shift || (!m_bAngleFix && !m_bWidthFix && !m_bHeightFix)) {
            if (shift || rectIsDiagonal(m_dAngle)) {
                // Opposite corners; the signs follow the direction of the two points.
                m_dWidth = std::fabs(d.x);
                m_dHeight = std::fabs(d.y);
                // The sizes are stored positive, so the quadrant goes into the signs: from (0,0)
                // to (-30,40) the direction is about 127 degrees, giving width sign -1 and height
                // sign 1.
                m_nWidthSign = (a > 90.0 && a <= 270.0) ? -1 : 1;
                m_nHeightSign = (a > 180.0 && a < 360.0) ? -1 : 1;
                m_dAngle = 0.0;
                m_bWidthTaken = m_dWidth > kRectZero;
                m_bHeightTaken = m_dHeight > kRectZero;
            } else {
                m_bHeightTaken = 0;
                m_dHeight = 100.0;
            }
        }
    } else {
        const double r = m_dAngle * kRectRadPerDeg;
        // u runs along the width side and nrm is u turned 90 degrees counter-clockwise, the
        // direction of a positive height.
        const tagDVT2D u{std::cos(r), std::sin(r)}, nrm{-u.y, u.x};
        const tagDVT2D v{m_vtInput.x - B.x, m_vtInput.y - B.y};
        if (!m_bHeightFix) {
            // The cross product with the unit vector is the signed distance from the base side.
            // With angle 0, base (0,0) and pointer (30,-40) it is -40: height 40, sign -1.
            const double cross = u.x * v.y - u.y * v.x;
            m_dHeight = std::fabs(cross);
            m_bHeightTaken = m_dHeight > kRectZero;
            m_nHeightSign = cross < 0.0 ? -1 : 1;
            // A pointer on the base line gives no height. m_nCorner is already 0 here, so no
            // rectangle can be made from earlier corners.
            if (m_dHeight < kRectZero) return kRectRefused;
        } else if (!m_bWidthFix && (fromEvent || !m_bWidthTaken)) {
            const double along = u.x * v.x + u.y * v.y;
            m_dWidth = std::fabs(along);
            m_bWidthTaken = m_dWidth > kRectZero;
            // Left of the side c0 to c3 (direction sh times the normal).
            const double sideCross = m_nHeightSign * (nrm.x * v.y - nrm.y * v.x);
            // With a height sign of 1, sideCross equals minus along, so a pointer behind the base
            // point gives -1.
            m_nWidthSign = sideCross > 0.0 ? -1 : 1;
            if (m_dWidth < kRectZero) return kRectRefused;
        }
    }
    m_vtBase = B;

    // Turns an offset in the rectangle's own axes about B: offset (10,0) at 90 degrees gives B +
    // (0,10).
    const auto turned = [&](double lx, double ly, double degrees) {
        const double r = degrees * kRectRadPerDeg, c = std::cos(r), sn = std::sin(r);
        return tagDVT2D{B.x + lx * c - ly * sn, B.y + lx * sn + ly * c};
    };
    const double W = m_dWidth, H = m_dHeight;
    const int sw = m_nWidthSign, sh = m_nHeightSign;
    int code = kRectRefused;
    if (!ckWidthGiven() && !ckHeightGiven()) {
        if (m_bAngleFix) {
            m_vtCorner[0] = turned(-200.0, 0.0, m_dAngle);
            m_vtCorner[1] = turned(200.0, 0.0, m_dAngle);
            m_nCorner = 2;
        }
    } else if (!ckWidthGiven()) {
        m_vtCorner[0] = B;
        m_vtCorner[1] = turned(sh * H, 0.0, m_dAngle + 90.0);
        m_nCorner = 2;
        code = kRectMore;
    } else if (!ckHeightGiven()) {
        m_vtCorner[0] = B;
        m_vtCorner[1] = turned(sw * W, 0.0, m_dAngle);
        m_nCorner = 2;
        // With angle and width both fixed the first click settles the whole side, so the code asks
        // ckOnStep to move two steps.
        code = (m_bAngleFix && m_bWidthFix) ? kRectSideFixed : kRectMore;
    } else {
        double ox = 0.0, oy = 0.0;
        int w = sw, h = sh;
        // The reference position applies only when both sizes are fixed. The offset moves the
        // lower left corner so that the chosen position falls on the click: position 7 with width
        // 100 and height 40 gives (-100,-20), the middle of the right side.
        if (m_bWidthFix && m_bHeightFix) {
            w = h = 1;
            m_nWidthSign = m_nHeightSign = 1;
            const int pos = (m_nBasePos >= 0 && m_nBasePos <= 8) ? m_nBasePos : 2;
            ox = -(pos / 3) * W / 2.0;
            oy = (pos % 3 == 0) ? -H : ((pos % 3 == 1) ? -H / 2.0 : 0.0);
        }
        m_vtCorner[0] = turned(ox, oy, m_dAngle);
        m_vtCorner[1] = turned(ox + w * W, oy, m_dAngle);
        m_vtCorner[2] = turned(ox + w * W, oy + h * H, m_dAngle);
        m_vtCorner[3] = turned(ox, oy + h * H, m_dAngle);
        m_nCorner = 4;
        // At step 0 both sizes alone are not enough: the second point still has to give the angle,
        // unless that is fixed too.
        code = (s > 0 || (m_bAngleFix && m_bWidthFix && m_bHeightFix)) ? kRectDone : kRectMore;
    }
    // The first click is accepted even when nothing is given yet; otherwise the command could not
    // leave step 0.
    if (s == 0 && code == kRectRefused) code = kRectMore;
    return code;
}

BOOL CKOpInRect::ckMakeRect() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase || m_nCorner != 4) return 0;
    if (std::fabs(m_vtCorner[0].x - m_vtCorner[2].x) < kRectZero &&
        std::fabs(m_vtCorner[0].y - m_vtCorner[2].y) < kRectZero)
        return 0;
    std::vector<LineEnds> sides;
    // The modulo joins the last corner to the first and so closes the outline.
    for (int i = 0; i < 4; ++i) sides.push_back({m_vtCorner[i], m_vtCorner[(i + 1) % 4]});
    const int first = ckAppendLines(this, m_line, sides);
    ckSetModifiedFlag(1);
    // The new lines sit at the end of the group, so the range from first to the last index covers
    // exactly them.
    ckUpdateViewsHint16(first, grp->ckGetEntCn() - 1, 1);
    return 1;
}

// ---- steps and input ----

int CKOpInRect::ckOnStep() {
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    // A click runs the same calculation as a pointer move, so what is made matches the preview for
    // that point. If ckMakeRect then refuses, the step stays as it is.
    const int code = ckCalcRect(1);
    ckSetCurPoint(m_vtInput);
    if (code == kRectDone) {
        if (ckMakeRect()) {
            ckRedrawOpe(0);
            ckRestart(1);
        }
    } else if (code > 0) {
        // A fixed side from the first click goes straight to the height.
        const int next = m_nPoint + code < 2 ? m_nPoint + code : 2;
        // Step 1 was skipped, but step 2 compares the pointer with pt(1), so that slot needs a
        // real point.
        if (m_nPoint == 0 && next == 2) pt(1) = pt(0);
        m_nPoint = next;
    }
    return CKOperate::ckOnStep();
}

void CKOpInRect::ckOnMovePoint(UINT flags) {
    ckCalcRect(1);
    ckShowRectValues();
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInRect::ckShowRectValues() {
    // Copies are passed so that the exchange cannot alter the calculated values, which keep their
    // full precision.
    double w = m_dWidth, h = m_dHeight, a = m_dAngle;
    if (!m_bWidthFix) ckExLength(this, 0, kRectItemWidth, w, TRUE);
    if (!m_bHeightFix) ckExLength(this, 0, kRectItemHeight, h, TRUE);
    if (!m_bAngleFix) ckExAngle(this, 0, kRectItemAngle, a, TRUE);
}

// ---- drawing ----

void CKOpInRect::ckOnDrawOpe(CKDC& dc) {
    if (m_nCorner == 2 || m_nCorner == 4) {
        // Two corners are one line; going round them as a closed outline would draw it twice. The
        // ends of m_line are scratch space here.
        const int sides = m_nCorner == 2 ? 1 : 4;
        for (int i = 0; i < sides; ++i) {
            m_line.vs() = m_vtCorner[i];
            m_line.ve() = m_vtCorner[(i + 1) % m_nCorner];
            m_line.czDraw(dc);
        }
    }
    if (ckShowsTurnGuide()) {
        dc.kDrawOpLine(m_vtBase, m_vtInput, CKUi::sm_rgbFrg != 0 ? 7 : 10, CKDC::sm_ckUI.m_pcPenOpeDot.get());
    }
}

BOOL CKOpInRect::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nCorner != 2 && m_nCorner != 4) return 0;
    CKDReg2D::kGetPolyReg2D(m_nCorner, m_vtCorner, &region);
    // The region has to cover what ckOnDrawOpe paints. The guide starts at the base point, which
    // lies on or inside the rectangle, so only its pointer end needs adding.
    if (ckShowsTurnGuide()) region.kExpand(m_vtInput);
    return 1;
}

// ---- option changes ----

void CKOpInRect::ckAfterOption(BOOL tryMake) {
    // With tryMake 0 nothing is recalculated here and the next pointer move does it. The step test
    // keeps a change at step 0 from placing a rectangle before the first click.
    if (tryMake && ckCalcRect(0) == kRectDone && m_nPoint > 0) {
        if (ckMakeRect()) {
            ckRestart(1);
            return;
        }
    }
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

void CKOpInRect::ckSetWidthFix(BOOL fixed, double value) {
    // Comes before the members change, while the stored corners still describe the overlay on
    // screen.
    ckRedrawOpe(0);
    m_dWidth = value;
    m_bWidthFix = fixed ? 1 : 0;
    const bool others = m_bHeightFix && m_bAngleFix;
    // Unless this value completes the set, measured sizes are dropped and taken again from the
    // pointer.
    if (!others) m_bWidthTaken = m_bHeightTaken = 0;
    ckAfterOption(others);
}

void CKOpInRect::ckSetHeightFix(BOOL fixed, double value) {
    ckRedrawOpe(0);
    m_dHeight = value;
    m_bHeightFix = fixed ? 1 : 0;
    const bool others = m_bWidthFix && m_bAngleFix;
    // At step 2 the base side is known, so a typed height finishes the rectangle: after a side of
    // 100, typing 40 makes it 100 by 40 on the side the pointer was last on.
    if (m_nPoint <= 1 && !others) {
        m_bWidthTaken = m_bHeightTaken = 0;
        ckAfterOption(0);
        return;
    }
    ckAfterOption(1);
}

void CKOpInRect::ckSetAngleFix(BOOL fixed, double value) {
    ckRedrawOpe(0);
    m_dAngle = value;
    m_bAngleFix = fixed ? 1 : 0;
    // With both sizes fixed the angle is the last open value, so after the first click fixing it
    // makes the rectangle at once.
    if (m_bWidthFix && m_bHeightFix) {
        if (ckCalcRect(0) == kRectDone && m_nPoint > 0 && ckMakeRect()) {
            ckRestart(1);
            return;
        }
    } else if (m_nPoint <= 2) {
        ckCalcRect(0);
    }
    if (m_nPoint == 1 && m_bWidthFix) {
        // The side is given: the next click gives the height.
        m_nPoint = 2;
        // The prompt depends on m_nPoint, which has just changed outside ckOnStep.
        ckShowStatus();
    }
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

// ---- the option bar ----

const CKRBarItemDef* CKOpInRect::ckGetRBarDef() { return kRectBar; }

void CKOpInRect::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckDDXComboIndex(ex, kRectItemBasePos, m_nBasePos);
    ckDDXLength(ex, kRectItemWidth, m_dWidth, RBX_ROUNDLEN);
    ckDDXLength(ex, kRectItemHeight, m_dHeight, RBX_ROUNDLEN);
    ckDDXAngle(ex, kRectItemAngle, m_dAngle, RBX_ROUNDANG);
    BOOL w = m_bWidthFix, h = m_bHeightFix, a = m_bAngleFix;
    ckDDXCheck(ex, kRectItemWidth, w);
    ckDDXCheck(ex, kRectItemHeight, h);
    ckDDXCheck(ex, kRectItemAngle, a);
    // Direction 1 is from the bar to the members; in the other direction the flags are left alone.
    if (ex->m_nDirection == 1) {
        m_bWidthFix = w ? 1 : 0;
        m_bHeightFix = h ? 1 : 0;
        m_bAngleFix = a ? 1 : 0;
    }
}

void CKOpInRect::ckBuildMsgMap(CKOpMsgMap& map) {
    // For the width, height and angle ids, CN_COMMAND means the check was clicked and kRectChanged
    // that a value was entered.
    map.On(kRectItemStyle, CN_COMMAND, [this](UINT) { OnBarLoadStyle(); })
        .On(kRectItemBasePos, kRectChanged, [this](UINT) { OnBarBasePos(); })
        .On(kRectItemWidth, CN_COMMAND, [this](UINT) { OnBarWidthFix(); })
        .On(kRectItemHeight, CN_COMMAND, [this](UINT) { OnBarHeightFix(); })
        .On(kRectItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleFix(); })
        .On(kRectItemWidth, kRectChanged, [this](UINT) { OnBarWidth(); })
        .On(kRectItemHeight, kRectChanged, [this](UINT) { OnBarHeight(); })
        .On(kRectItemAngle, kRectChanged, [this](UINT) { OnBarAngle(); });
    map.OnUpdate(kRectItemBasePos, [this](CCmdUI* ui) { ui->Enable(m_bWidthFix && m_bHeightFix); });
    // These conditions are repeated in ckUpdateCmdUI for the command side; the two have to be
    // changed together.
    map.OnUpdate(kRectItemWidth,
                 [this](CCmdUI* ui) { ui->Enable(m_nPoint <= 1 || (m_bWidthFix && !m_bWidthTaken)); });
    map.OnUpdate(kRectItemHeight, [this](CCmdUI* ui) { ui->Enable(!(m_nPoint >= 2 && m_bHeightTaken)); });
    map.OnUpdate(kRectItemAngle, [](CCmdUI* ui) { ui->Enable(1); });
    map.OnUpdate(kRectItemMeasureW, [this](CCmdUI* ui) { ui->Enable(!m_bWidthFix && m_nPoint <= 1); });
    map.OnUpdate(kRectItemMeasureH, [this](CCmdUI* ui) { ui->Enable(!m_bHeightFix && m_nPoint <= 1); });
    map.OnUpdate(kRectItemMeasureA, [this](CCmdUI* ui) { ui->Enable(!m_bAngleFix); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInRect::OnBarBasePos() {
    int index = m_nBasePos;
    // An unreadable, out-of-range or unchanged choice does nothing, so callers may set the list
    // and call this without checking first.
    if (!ckExComboIndex(this, 1, kRectItemBasePos, index) || index < 0 || index > 8 || index == m_nBasePos) return;
    ckRedrawOpe(0);
    m_nBasePos = index;
    // The result code is ignored on purpose of the step logic: choosing a position only moves the
    // preview and never places the rectangle.
    ckCalcRect(0);
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

void CKOpInRect::ckFixClicked(int id, void (CKOpInRect::*set)(BOOL, double), double current, int focus, bool angle) {
    BOOL checked = 0;
    if (!ckExCheck(this, 1, id, checked)) return;
    // Clearing the check keeps the current value and only releases it. Setting it takes the number
    // in the box, and a failed read returns before any member changes.
    double value = current;
    if (checked) {
        if (!(angle ? ckExAngle(this, 1, id, value) : ckExLength(this, 1, id, value))) return;
        ckSetFocusCtrl(focus, 0);
    }
    (this->*set)(checked, value);
}

void CKOpInRect::ckValueTyped(int id, void (CKOpInRect::*set)(BOOL, double), double current, int focus, bool angle) {
    double value = current;
    if (!(angle ? ckExAngle(this, 1, id, value) : ckExLength(this, 1, id, value))) return;
    (this->*set)(1, value);
    // The flag is read after the setter has run, so the check shows the state that really
    // resulted.
    const int fixed = id == kRectItemWidth ? m_bWidthFix : (id == kRectItemHeight ? m_bHeightFix : m_bAngleFix);
    BOOL on = fixed;
    ckExCheck(this, 0, id, on);
    ckSetFocusCtrl(focus, 0);
}

void CKOpInRect::OnBarWidthFix() {
    // The focus goes round from width to height to angle and back to width, so the three values
    // can be entered in turn.
    ckFixClicked(kRectItemWidth, &CKOpInRect::ckSetWidthFix, m_dWidth, kRectItemHeight, false);
}
void CKOpInRect::OnBarHeightFix() {
    ckFixClicked(kRectItemHeight, &CKOpInRect::ckSetHeightFix, m_dHeight, kRectItemAngle, false);
}
void CKOpInRect::OnBarAngleFix() {
    ckFixClicked(kRectItemAngle, &CKOpInRect::ckSetAngleFix, m_dAngle, kRectItemWidth, true);
}
void CKOpInRect::OnBarWidth() {
    ckValueTyped(kRectItemWidth, &CKOpInRect::ckSetWidthFix, m_dWidth, kRectItemHeight, false);
}
void CKOpInRect::OnBarHeight() {
    ckValueTyped(kRectItemHeight, &CKOpInRect::ckSetHeightFix, m_dHeight, kRectItemAngle, false);
}
void CKOpInRect::OnBarAngle() {
    ckValueTyped(kRectItemAngle, &CKOpInRect::ckSetAngleFix, m_dAngle, kRectItemWidth, true);
}
void CKOpInRect::OnBarLoadStyle() { ::ckLoadStyle(this); }

// ---- remembered values and value commands ----

int CKOpInRect::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The slot order is part of the stored form: the flags go height, width, angle but the values
    // width, height, angle.
    pack->ckExchangeIntIfSet(0, m_bHeightFix, 0, 1, 0);
    pack->ckExchangeIntIfSet(1, m_bWidthFix, 0, 1, 0);
    pack->ckExchangeIntIfSet(2, m_bAngleFix, 0, 1, 0);
    // The lower limit equals kRectZero, so a remembered size is not below what the calculation
    // accepts.
    pack->ckExchangeDouble(3, m_dWidth, 1e-6, 1e15, 100.0);
    pack->ckExchangeDouble(4, m_dHeight, 1e-6, 1e15, 100.0);
    pack->ckExchangeDouble(5, m_dAngle, -360.0, 360.0, 0.0);
    return 1;
}

void CKOpInRect::ckSetCmdValue(int index, double value, int mode) {
    // Each command first sets the bar control and then calls its handler, so it takes the same
    // path as a user's click.
    const auto setCheck = [this](int id, BOOL on) { ckExCheck(this, 0, id, on); };
    switch (index) {
    case 0: setCheck(kRectItemHeight, int(value) != 0); OnBarHeightFix(); return;
    case 1: setCheck(kRectItemWidth, int(value) != 0); OnBarWidthFix(); return;
    case 2: setCheck(kRectItemAngle, int(value) != 0); OnBarAngleFix(); return;
    case 3: {
        // The fraction is dropped; a number outside 0 to 8 is turned away by OnBarBasePos.
        int i = int(value);
        ckExComboIndex(this, 0, kRectItemBasePos, i);
        OnBarBasePos();
        return;
    }
    case 50: OnBarLoadStyle(); return;
    // Indexes 100 to 102 ignore the value and toggle the present state.
    case 100: setCheck(kRectItemWidth, !m_bWidthFix); OnBarWidthFix(); return;
    case 101: setCheck(kRectItemHeight, !m_bHeightFix); OnBarHeightFix(); return;
    case 102: setCheck(kRectItemAngle, !m_bAngleFix); OnBarAngleFix(); return;
    default:
        // One index for each reference position: 160 is the upper left, 164 the centre and 168 the
        // lower right.
        if (index >= 160 && index <= 168) {
            int i = index - 160;
            ckExComboIndex(this, 0, kRectItemBasePos, i);
            OnBarBasePos();
            return;
        }
        CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInRect::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // After step 1 the width can be changed only if it is fixed and was not taken from the points.
    const BOOL widthOk = m_nPoint <= 1 || (m_bWidthFix && !m_bWidthTaken);
    const BOOL heightOk = !(m_nPoint >= 2 && m_bHeightTaken);
    switch (index) {
    case 0: cmdUI->Enable(heightOk); return;
    case 1: cmdUI->Enable(widthOk); return;
    case 2:
    case 3: cmdUI->Enable(1); return;
    case 100:
        cmdUI->Enable(widthOk);
        cmdUI->SetCheck(m_bWidthFix);
        return;
    case 101:
        cmdUI->Enable(heightOk);
        cmdUI->SetCheck(m_bHeightFix);
        return;
    case 102:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_bAngleFix);
        return;
    default:
        if (index >= 160 && index <= 168) {
            cmdUI->Enable(m_bWidthFix && m_bHeightFix);
            cmdUI->SetCheck(m_nBasePos == index - 160);
            return;
        }
        CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}
