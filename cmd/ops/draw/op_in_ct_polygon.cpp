/*
 * Takes a regular polygon through steps 0 to 3: centre, size, inside or outside the circle, tilt.
 * ckCalcPolygon reads the current input under the step in m_nPoint and returns how far to advance,
 * or 10 when the figure is complete; ckOnStep acts on that result, while pointer moves use the
 * same calculation just for the preview. Typed values skip steps, so the setters of the option bar
 * move m_nPoint themselves. Corners go into m_aCorner and count only while m_bCornersValid is set;
 * drawing and ckMakePolygon both depend on it.
 */
#include "cmd/ops/draw/op_in_ct_polygon.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/ops/draw/op_in_rect.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"

#include <cmath>

namespace {

// Lengths below this count as zero: a smaller typed size clears the fix, and a click this close to
// the centre gives no radius.
constexpr double kPolyZero = 1e-6;
constexpr double kPolyPi = 3.14159265358979323846;
constexpr double kPolyRadPerDeg = kPolyPi / 180.0;
constexpr double kPolyDegPerRad = 180.0 / kPolyPi;
constexpr int kPolyMinCorners = 3, kPolyMaxCorners = 65535;
constexpr int kPolyChanged = 1; // a value typed and confirmed, or chosen from a list
constexpr int kPolyEnter = 5;   // Enter in a plain edit

// Control ids of the bar; they must match the first number of the rows in kPolygonBar, since the
// handlers and exchanges find their controls by them.
enum PolygonBarItem : int {
    kPolyItemCorners = 31,
    kPolyItemSizeMode = 46,
    kPolyItemStyle = 52,
    kPolyItemSize = 164,
    kPolyItemTilt = 174,
    kPolyItemMeasureSize = 109,
    kPolyItemMeasureTilt = 116
};

// The lines of the list in item 46 are radius, diameter and side length, in the order of
// m_nSizeMode 0, 1, 2; reordering them would change what a typed size means.
const CKRBarItemDef kPolygonBar[] = {{91, 20, 0, 0, {}, nullptr},
                                     {99, 35, 0, 0, {}, nullptr},
                                     {98, 54, 0, 0, {}, nullptr},
                                     {97, 20, 0, 0, {}, nullptr},
                                     {135, 30, 0, 0, {}, nullptr},
                                     {3, 8, 0, 0, {}, nullptr},
                                     {52, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"角数:"), nullptr},
                                     {31, 44, RBF_TABSTOP, 0, {}, nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {46, 21, 0, 0, rbText(u"半径\n直径\n辺長"), nullptr},
                                     {4, 0, 0, 0, rbText(u":"), nullptr},
                                     {164, 44, RBF_TABSTOP, 0, {}, u"大きさ入力"},
                                     {109, 0, 0, 0, {}, nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"傾き:"), nullptr},
                                     {174, 44, RBF_TABSTOP, 0, {}, nullptr},
                                     {116, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

// The registration happens during static initialisation and ties the class name to a factory; the
// factory ignores its argument list.
const CKOpMakerRegistration kRegInCtPolygon("CKOpInCtPolygon", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpInCtPolygon();
});

} // namespace

// Corner i lies at the start angle plus i/n of a full turn. With centre (0, 0), r 100, n 4 and a
// start of 45 degrees the first two corners are (70.71, 70.71) and (-70.71, 70.71). For n below 1
// the result is empty.
std::vector<tagDVT2D> kRegularPolygonCorners(const tagDVT2D& centre, double r, int n, double startRadians) {
    std::vector<tagDVT2D> out;
    if (n < 1) return out;
    out.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double a = startRadians + i * 2.0 * kPolyPi / n;
        out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    // The closing point is a copy, not a computed angle of a full turn, so the outline closes
    // exactly without a rounding gap.
    out.push_back(out.front());
    return out;
}

CKOpInCtPolygon::CKOpInCtPolygon() { ckSetOverlayMode(1); }

CKOpInCtPolygon::~CKOpInCtPolygon() = default;

// The caller's point maximum is ignored in favour of 5, which leaves room for the points of steps
// 0 to 3. Line attributes are loaded only after the base has accepted the start.
BOOL CKOpInCtPolygon::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    m_line.ckLoadDefAttr(base, 0xffff);
    m_bCircle = m_bCornersValid = 0;
    m_bInscribed = 1;
    return 1;
}

// Clears what belongs to one polygon but keeps the typed fixes, sizes and tilt, so the next
// polygon starts with the same settings.
BOOL CKOpInCtPolygon::ckRestart(int flag) {
    m_bCircle = m_bCornersValid = 0;
    m_bInscribed = 1;
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

// Whatever kind is asked for, the caller gets m_line, the template used for both the preview and
// the finished sides, so a change to it affects both.
_CZlEntAttr* CKOpInCtPolygon::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_line;
}

UINT CKOpInCtPolygon::ckGetStepMessageID() {
    switch (m_nPoint) {
    case 0: return 10710;
    case 1: return 10937;
    case 2: return 10938;
    default: return 10825;
    }
}

void CKOpInCtPolygon::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_line.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

// Inscribed corners lie on the circle itself. Circumscribed sides touch it at their midpoints,
// which pushes the corners out to r / cos(pi/n): radius 100 with 4 corners gives 141.42.
double CKOpInCtPolygon::ckCornerRadius() const {
    return m_bInscribed ? m_dRadius : m_dRadius / std::cos(kPolyPi / m_nCorners);
}

// ---- the calculation ----

BOOL CKOpInCtPolygon::ckCalcCorners() {
    m_bCornersValid = 0;
    // Without a known size there is nothing to show. The negated comparison also rejects a radius
    // that is not a number.
    if (!(m_bRadiusFix || m_bCircle) || !(m_dRadius >= kPolyZero) || m_nCorners < kPolyMinCorners) return 0;
    // Until step 3 a tilt that is not fixed previews as 0, so the tilt left from the previous
    // polygon does not show while centre and size are chosen.
    double a = (!m_bTiltFix && m_nPoint < 3) ? 0.0 : m_dTilt;
    // Even counts turn back by half a corner step so that tilt 0 gives a level bottom side: 4
    // corners start at 90 - 45 = 45 degrees. Odd counts start at 90 degrees with a corner on top,
    // which already leaves the bottom level.
    if (m_nCorners % 2 == 0) a -= 180.0 / m_nCorners;
    m_aCorner = kRegularPolygonCorners(m_vtCentre, ckCornerRadius(), m_nCorners, a * kPolyRadPerDeg + kPolyPi / 2.0);
    m_bCornersValid = 1;
    return 1;
}

// Also runs on pointer moves and option changes, so it must not advance m_nPoint or add lines; it
// returns a code and leaves that to the caller.
int CKOpInCtPolygon::ckCalcPolygon() {
    if (!m_pvtPoint) return 0;
    const int s = m_nPoint;
    if (s >= 0 && s < m_nPointMax) pt(s) = m_vtInput;
    // Half a side for a corner radius of 1, as side = 2 r sin(pi/n). A side of 100 with 6 corners
    // gives 50 / 0.5 = 100 for the radius.
    const double half = std::sin(kPolyPi / m_nCorners);
    int code = 0;
    switch (s) {
    case 0:
        m_vtCentre = m_vtInput;
        if (!m_bRadiusFix && !m_bSideFix) {
            code = 1;
        } else if (m_bSideFix) {
            // In side mode m_dRadius is the distance to the corners, so the polygon counts as
            // inscribed and the question of step 2 is skipped: the code is 3, or 10 if the tilt is
            // fixed too.
            m_dRadius = (m_dSide / 2.0) / half;
            m_bCircle = 1;
            code = m_bTiltFix ? 10 : 3;
        } else {
            // A typed radius makes the size click of step 1 needless, so the command goes straight
            // to step 2.
            code = m_dRadius > kPolyZero ? 2 : 0;
        }
        break;
    case 1:
        if (m_bRadiusFix) {
            code = 1;
        } else if (m_bSideFix) {
            m_dRadius = (m_dSide / 2.0) / half;
            m_bCircle = 1;
            code = 2;
        } else {
            const double r = std::hypot(m_vtInput.x - m_vtCentre.x, m_vtInput.y - m_vtCentre.y);
            // A click on the centre gives no size; code 0 keeps the command at this step.
            if (r < kPolyZero) {
                m_bCircle = 0;
                break;
            }
            m_dRadius = r;
            m_dSide = 2.0 * r * half;
            m_bCircle = 1;
            if (m_nSizeMode == 2) {
                m_bInscribed = 1;
                code = m_bTiltFix ? 10 : 2;
            } else {
                code = 1;
            }
        }
        break;
    case 2:
        // A pointer inside the circle puts the corners on it, one on or outside it makes the sides
        // touch it. With radius 100, a pointer 60 from the centre means inscribed, one at 120
        // means circumscribed.
        m_bInscribed = std::hypot(m_vtInput.x - m_vtCentre.x, m_vtInput.y - m_vtCentre.y) < m_dRadius ? 1 : 0;
        code = m_bTiltFix ? 10 : 1;
        break;
    case 3:
        if (!m_bTiltFix) {
            const double dx = m_vtInput.x - m_vtCentre.x, dy = m_vtInput.y - m_vtCentre.y;
            // The direction from centre to pointer is the tilt; on the centre itself there is no
            // direction, so the last tilt stays.
            if (std::hypot(dx, dy) >= kPolyZero) m_dTilt = kNormDegrees(std::atan2(dy, dx) * kPolyDegPerRad);
        }
        code = (m_bRadiusFix || m_bSideFix || m_bCircle) ? 10 : 0;
        break;
    default: break;
    }
    ckCalcCorners();
    return code;
}

BOOL CKOpInCtPolygon::ckMakePolygon() {
    CZlEntGrp* grp = ckThisEntGrp();
    // The corner list must hold the closing point and fit the current count, or a stale list could
    // be turned into lines.
    if (!m_bCornersValid || !grp || !m_pBase || int(m_aCorner.size()) != m_nCorners + 1) return 0;
    std::vector<LineEnds> sides;
    for (size_t i = 0; i + 1 < m_aCorner.size(); ++i) sides.push_back({m_aCorner[i], m_aCorner[i + 1]});
    const int first = ckAppendLines(this, m_line, sides);
    ckSetModifiedFlag(1);
    // The new sides are the last entries of the group, so the range from the first appended index
    // to the end covers exactly them.
    ckUpdateViewsHint16(first, grp->ckGetEntCn() - 1, 1);
    ckRedrawOpe(0);
    if (m_pvtPoint) ckSetCurPoint(pt(1));
    return 1;
}

// ---- steps and input ----

int CKOpInCtPolygon::ckOnStep() {
    const int code = ckCalcPolygon();
    if (code == 10) {
        ckMakePolygon();
        m_aCorner.clear();
        m_bCornersValid = 0;
        ckRestart(1);
    } else if (code > 0) {
        m_nPoint += code;
    }
    return CKOperate::ckOnStep();
}

// Going back must also undo the steps skipped on the way forward. A fixed side led from 0 to 3, so
// n grows by 2; a clicked side led from 1 to 3 and a fixed radius from 0 to 2, so n grows by 1.
int CKOpInCtPolygon::ckBackStep(int n) {
    if (m_nSizeMode == 2 && m_nPoint == 3) {
        n += m_bSideFix ? 2 : 1;
    } else if (m_nSizeMode != 2 && m_nPoint == 2 && m_bRadiusFix) {
        n += 1;
    }
    const int result = CKOperate::ckBackStep(n);
    if (result < 0) return result;
    // State chosen in steps that are open again is reset, then the preview is worked out anew from
    // the current input.
    if (m_nPoint <= 0) m_bCircle = 0;
    if (m_nPoint < 2) m_bInscribed = 1;
    ckCalcPolygon();
    return m_nPoint;
}

void CKOpInCtPolygon::ckUpdateNavi(UINT flags, CZilView* view, int postCursor) {
    ckUpdateNaviNoAngSnap(this, flags, view, postCursor);
}

// The returned code is dropped, so moving never advances a step. The bar then shows the size and
// tilt that a click here would give.
void CKOpInCtPolygon::ckOnMovePoint(UINT flags) {
    ckCalcPolygon();
    double size = m_nSizeMode == 2 ? m_dSide : m_dRadius, tilt = m_dTilt;
    if (m_nSizeMode == 0)
        ckExLength2(this, 0, kPolyItemSize, size, TRUE);
    else if (m_nSizeMode == 1)
        ckExDiameter(this, 0, kPolyItemSize, size, TRUE);
    else
        ckExLength(this, 0, kPolyItemSize, size, TRUE);
    ckExAngle(this, 0, kPolyItemTilt, tilt, TRUE);
    CKOperate::ckOnMovePoint(flags);
}

// ---- drawing ----

void CKOpInCtPolygon::ckOnDrawOpe(CKDC& dc) {
    CPen* dotted = CKDC::sm_ckUI.m_pcPenOpeDot.get();
    // The guide circle uses m_dRadius and not the corner radius, so circumscribed corners lie
    // outside it. In step 3 a level line and a line to the pointer show the angle being set.
    if (ckShowsCircle()) {
        CZlCirc circle;
        if (kCircleByCentreRadius(m_dRadius, m_vtCentre, circle)) circle.ckDrawOpZlEntWithFont(&dc, 13, dotted);
        if (m_nPoint == 3) {
            dc.kDrawOpLine(m_vtCentre, {m_vtCentre.x + m_dRadius, m_vtCentre.y}, 13, dotted);
            dc.kDrawOpLine(m_vtCentre, m_vtInput, 13, dotted);
        }
    }
    if (!m_bCornersValid) return;
    for (size_t i = 0; i + 1 < m_aCorner.size(); ++i) {
        // The ends of m_line are scratch space here; each pass overwrites them for one side.
        m_line.vs() = m_aCorner[i];
        m_line.ve() = m_aCorner[i + 1];
        m_line.czDraw(dc);
    }
}

BOOL CKOpInCtPolygon::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (!m_bRadiusFix && !m_bCircle) return 0;
    // The corner radius is never less than the circle's, so this square holds both circle and
    // polygon. The pointer is added in step 3 because the tilt line reaches it.
    const double r = ckCornerRadius();
    region.kExpand(tagDVT2D{m_vtCentre.x - r, m_vtCentre.y - r});
    region.kExpand(tagDVT2D{m_vtCentre.x + r, m_vtCentre.y + r});
    if (m_nPoint == 3) region.kExpand(m_vtInput);
    return 1;
}

// ---- option changes ----

void CKOpInCtPolygon::ckRepaint() { ckUpdateOpeDraw(nullptr); }

void CKOpInCtPolygon::ckMakeAndRestart() {
    ckMakePolygon();
    m_aCorner.clear();
    m_bCornersValid = 0;
    ckRestart(1);
}

// Below 1e-6 the value is refused and the fix cleared, so callers write the check box back
// afterwards.
void CKOpInCtPolygon::ckSetRadiusFix(BOOL fixed, double value) {
    ckRedrawOpe(0);
    if (fixed && value >= kPolyZero) {
        m_dRadius = value;
        m_bRadiusFix = 1;
    } else {
        m_bRadiusFix = 0;
    }
    m_bCircle = 0;
    if (ckCalcPolygon() == 10) {
        ckMakeAndRestart();
        return;
    }
    // A radius typed while step 1 waits for the size answers it, so the command moves to step 2;
    // taking the fix away later returns to step 1 to ask again.
    if (m_bRadiusFix && m_nPoint == 1)
        m_nPoint = 2;
    else if (!m_bRadiusFix && m_nPoint > 1)
        m_nPoint = 1;
    ckCalcCorners();
    ckShowStatus();
    ckRepaint();
}

void CKOpInCtPolygon::ckSetSideFix(BOOL fixed, double value) {
    ckRedrawOpe(0);
    if (fixed && value >= kPolyZero) {
        m_dSide = value;
        m_dRadius = (m_dSide / 2.0) / std::sin(kPolyPi / m_nCorners);
        m_bCircle = 1;
        m_bSideFix = 1;
    } else {
        m_bSideFix = 0;
        m_bCircle = 0;
    }
    // At step 0 a fixed side and tilt give 10 from the pointer position alone; the step check
    // keeps the polygon from being made before the centre is clicked.
    if (ckCalcPolygon() == 10 && m_nPoint > 0) {
        ckMakeAndRestart();
        return;
    }
    // Side mode has no step 2, so the jump is between 1 and 3.
    if (m_bSideFix && m_nPoint == 1)
        m_nPoint = 3;
    else if (!m_bSideFix && m_nPoint == 3)
        m_nPoint = 1;
    ckCalcCorners();
    ckShowStatus();
    ckRepaint();
}

void CKOpInCtPolygon::ckSetTiltFix(BOOL fixed, double value) {
    ckRedrawOpe(0);
    m_bTiltFix = fixed ? 1 : 0;
    if (fixed) m_dTilt = value;
    // At step 3 centre and size are settled, so a typed tilt finishes the polygon. At earlier
    // steps a 10 only reflects the pointer and must wait for a click.
    if (ckCalcPolygon() == 10 && m_nPoint > 2) {
        ckMakeAndRestart();
        return;
    }
    ckRepaint();
}

// ---- the option bar ----

const CKRBarItemDef* CKOpInCtPolygon::ckGetRBarDef() { return kPolygonBar; }

// The size mode is exchanged before the size because it decides which member and which unit the
// shared size box stands for.
void CKOpInCtPolygon::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kPolyItemCorners, kPolyMinCorners, kPolyMaxCorners);
    ckDDXInt(ex, kPolyItemCorners, m_nCorners);
    ckDDXComboIndex(ex, kPolyItemSizeMode, m_nSizeMode);
    BOOL sizeFix = m_nSizeMode == 2 ? m_bSideFix : m_bRadiusFix, tiltFix = m_bTiltFix;
    if (m_nSizeMode == 0)
        ckDDXLength2(ex, kPolyItemSize, m_dRadius, RBX_ROUNDLEN);
    else if (m_nSizeMode == 1)
        ckDDXDiameter(ex, kPolyItemSize, m_dRadius, RBX_ROUNDLEN);
    else
        ckDDXLength(ex, kPolyItemSize, m_dSide, RBX_ROUNDLEN);
    ckDDXCheck(ex, kPolyItemSize, sizeFix);
    ckDDXAngle(ex, kPolyItemTilt, m_dTilt, RBX_ROUNDANG);
    ckDDXCheck(ex, kPolyItemTilt, tiltFix);
    // Direction 1 reads the bar into the command; only then are the fix flags, held in locals
    // until here, stored.
    if (ex->m_nDirection == 1) {
        (m_nSizeMode == 2 ? m_bSideFix : m_bRadiusFix) = sizeFix ? 1 : 0;
        m_bTiltFix = tiltFix ? 1 : 0;
    }
}

void CKOpInCtPolygon::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kPolyItemStyle, CN_COMMAND, [this](UINT) { OnBarLoadStyle(); })
        .On(kPolyItemSizeMode, kPolyChanged, [this](UINT) { OnBarSizeMode(); })
        .On(kPolyItemCorners, kPolyEnter, [this](UINT) { OnBarCorners(); })
        .On(kPolyItemSize, kPolyChanged, [this](UINT) { OnBarSize(); })
        .On(kPolyItemSize, CN_COMMAND, [this](UINT) { OnBarSizeFix(); })
        .On(kPolyItemTilt, kPolyChanged, [this](UINT) { OnBarTilt(); })
        .On(kPolyItemTilt, CN_COMMAND, [this](UINT) { OnBarTiltFix(); });
    map.OnUpdate(kPolyItemCorners, [](CCmdUI* ui) { ui->Enable(1); });
    // From step 2 on the size is settled, so its box is locked.
    map.OnUpdate(kPolyItemSize, [this](CCmdUI* ui) { ui->Enable(m_nPoint <= 1); });
    map.OnUpdate(kPolyItemMeasureSize, [this](CCmdUI* ui) { ui->Enable(m_nPoint < 2 && !m_bRadiusFix); });
    map.OnUpdate(kPolyItemTilt, [](CCmdUI* ui) { ui->Enable(1); });
    map.OnUpdate(kPolyItemMeasureTilt, [this](CCmdUI* ui) { ui->Enable(!m_bTiltFix); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInCtPolygon::ckWriteSizeCheck() {
    BOOL on = m_nSizeMode == 2 ? m_bSideFix : m_bRadiusFix;
    ckExCheck(this, 0, kPolyItemSize, on);
}

std::optional<double> CKOpInCtPolygon::ckReadSize() {
    double value = m_nSizeMode == 2 ? m_dSide : m_dRadius;
    BOOL read = 0;
    if (m_nSizeMode == 2)
        read = ckExLength(this, 1, kPolyItemSize, value);
    else if (m_nSizeMode == 1)
        read = ckExDiameter(this, 1, kPolyItemSize, value);
    else
        read = ckExLength2(this, 1, kPolyItemSize, value);
    if (!read) return std::nullopt;
    return value;
}

void CKOpInCtPolygon::OnBarSizeMode() {
    int mode = m_nSizeMode;
    if (!ckExComboIndex(this, 1, kPolyItemSizeMode, mode) || mode < 0 || mode > 2 || mode == m_nSizeMode) return;
    // Side mode runs through other steps than radius and diameter, so crossing between them starts
    // over. Between radius and diameter the step stays, but the size fix is dropped in either
    // case.
    if ((mode == 2) != (m_nSizeMode == 2)) ckRestart(0);
    m_bRadiusFix = m_bSideFix = 0;
    m_nSizeMode = mode;
    ckRefreshPropSheet(1, 1);
}

void CKOpInCtPolygon::OnBarCorners() {
    int n = m_nCorners;
    if (ckExInt(this, 1, kPolyItemCorners, n) && n >= kPolyMinCorners && n <= kPolyMaxCorners && n != m_nCorners) {
        _CZlHintRegs regs;
        // The region is collected before and after the change so that the old outline is erased as
        // well as the new one drawn.
        ckAddOpeRegs(regs, 0);
        m_nCorners = n;
        // A fixed side keeps its length, so the radius follows the count: side 100 needs 70.71
        // with 4 corners and 100 with 6.
        if (m_bSideFix) m_dRadius = (m_dSide / 2.0) / std::sin(kPolyPi / m_nCorners);
        ckCalcPolygon();
        ckAddOpeRegs(regs, 0);
        ckUpdateOpeDraw(&regs);
    }
    ckSetFocusCtrl(kPolyItemSize, 0);
}

// The size read through the bar's exchange makes GCC suspect the point buffer of holding its
// address (a false -Wdangling-pointer); the value is passed on by copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
void CKOpInCtPolygon::OnBarSize() {
    const std::optional<double> value = ckReadSize();
    if (!value) return;
    if (m_nSizeMode == 2)
        ckSetSideFix(1, *value);
    else
        ckSetRadiusFix(1, *value);
    ckWriteSizeCheck();
    ckSetFocusCtrl(kPolyItemTilt, 0);
}
#pragma GCC diagnostic pop

// A ticked box whose size cannot be read counts as not fixed; the box is then rewritten to show
// the state really reached.
void CKOpInCtPolygon::OnBarSizeFix() {
    BOOL checked = 0;
    if (!ckExCheck(this, 1, kPolyItemSize, checked)) return;
    const std::optional<double> value = checked ? ckReadSize() : std::nullopt;
    if (m_nSizeMode == 2)
        ckSetSideFix(value.has_value(), value.value_or(0.0));
    else
        ckSetRadiusFix(value.has_value(), value.value_or(0.0));
    ckWriteSizeCheck();
}

void CKOpInCtPolygon::OnBarTilt() {
    double tilt = m_dTilt;
    if (!ckExAngle(this, 1, kPolyItemTilt, tilt)) return;
    ckSetTiltFix(1, tilt);
    BOOL on = m_bTiltFix;
    ckExCheck(this, 0, kPolyItemTilt, on);
    ckSetFocusCtrl(kPolyItemCorners, 0);
}

// Clearing the fix, or failing to read the angle, leaves m_dTilt at its old value; the 0.0 passed
// is not used.
void CKOpInCtPolygon::OnBarTiltFix() {
    BOOL checked = 0;
    if (!ckExCheck(this, 1, kPolyItemTilt, checked)) return;
    double tilt = m_dTilt;
    if (checked && ckExAngle(this, 1, kPolyItemTilt, tilt))
        ckSetTiltFix(1, tilt);
    else
        ckSetTiltFix(0, 0.0);
    BOOL on = m_bTiltFix;
    ckExCheck(this, 0, kPolyItemTilt, on);
}

void CKOpInCtPolygon::OnBarLoadStyle() { ::ckLoadStyle(this); }

// ---- remembered values and value commands ----

int CKOpInCtPolygon::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nSizeMode, 0, 2, 0);
    pack->ckExchangeIntIfSet(1, m_bTiltFix, 0, 1, 0);
    pack->ckExchangeInt(2, m_nCorners, kPolyMinCorners, kPolyMaxCorners, 4);
    pack->ckExchangeDouble(3, m_dRadius, 1e-6, 1e15, 100.0);
    pack->ckExchangeDouble(4, m_dSide, 1e-6, 1e15, 100.0);
    pack->ckExchangeDouble(5, m_dTilt, -360.0, 360.0, 0.0);
    return 1;
}

// Each option command first writes the bar control and then runs its handler, which reads the
// control back, so commands and bar share one path. Index 1 sets the tilt fix to a value, while
// 103 and 104 toggle the size and tilt fixes.
void CKOpInCtPolygon::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 1: {
        BOOL on = int(value) != 0;
        ckExCheck(this, 0, kPolyItemTilt, on);
        OnBarTiltFix();
        return;
    }
    case 50: OnBarLoadStyle(); return;
    case 100:
    case 101:
    case 102: {
        int m = index - 100;
        ckExComboIndex(this, 0, kPolyItemSizeMode, m);
        OnBarSizeMode();
        return;
    }
    case 103: {
        BOOL on = !(m_nSizeMode == 2 ? m_bSideFix : m_bRadiusFix);
        ckExCheck(this, 0, kPolyItemSize, on);
        OnBarSizeFix();
        return;
    }
    case 104: {
        BOOL on = !m_bTiltFix;
        ckExCheck(this, 0, kPolyItemTilt, on);
        OnBarTiltFix();
        return;
    }
    default: CKOperate::ckSetCmdValue(index, value, mode);
    }
}

// The indices match ckSetCmdValue; 103 shows the fix of whichever size the current mode uses.
void CKOpInCtPolygon::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 1: cmdUI->Enable(1); return;
    case 100:
    case 101:
    case 102:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nSizeMode == index - 100);
        return;
    case 103:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nSizeMode == 2 ? m_bSideFix : m_bRadiusFix);
        return;
    case 104:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_bTiltFix);
        return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}
