/*
 * Interactive drawing of construction lines, through one point at a set angle or through two
 * points, and then of parallel lines at typed intervals. A click or bar entry fills the input
 * points; ckCalcCLines turns them into the end points in m_aLines, and ckMakeCLines copies the
 * template m_line for them and advances the series. The series lives in m_nIntState: below 0 none,
 * 0 a reference line whose offset side is still open, above 0 the side is settled in m_vtDir. A
 * new line lies at m_vtRef plus the signed interval along m_vtDir, so the side must be settled
 * before the state leaves 0. The derived classes supply the geometry and the tangent input, while
 * the base class runs the series and the bar.
 */
#include "cmd/ops/draw/op_in_cline.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/tangent_line.h"
#include "db/geom/vec_angle.h"
#include "ui/frame/cmd_target.h"

#include <algorithm>
#include <cmath>

namespace {

// Angles are held in degrees in the members and on the bar; these factors convert them at the
// calls of the trigonometric and geometry functions, which work in radians.
constexpr double kCLineRad = 0.017453292519943295;
constexpr double kCLineDeg = 57.29577951308232;
constexpr unsigned kCLineNaviTangent = 0xA00;
constexpr UINT kCLineMkShift = 0x4;
// These ids must agree with the bar tables below: the handlers address the boxes by them.
constexpr int kCLineItemMode = 41, kCLineItemInterval = 169, kCLineItemAngle = 174;

// Squared distance, which saves the root; the limits it is compared with are therefore squared
// too, 1e-6 standing for a distance of 0.001.
double clineDist2(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The family's bar: attributes, interval mode, interval, angle.
#define TVAN_CLINE_HEAD                                                                                                \
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr}, {98, 54, 0, 0, {}, nullptr},                             \
        {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr},                          \
        {41, 44, 0, 0, rbText(u"基準固定\n基準移動\n双方向"), nullptr}, {1, 8, 0, 0, {}, nullptr},                     \
        {4, 0, 0, 0, rbText(u"間隔:"), nullptr}, {169, 74, 0, 0, {}, nullptr}, {112, 0, 0, 0, {}, nullptr},          \
        {1, 8, 0, 0, {}, nullptr}
#define TVAN_CLINE_TAIL                                                                                                \
    {4, 0, 0, 0, rbText(u"角度:"), nullptr}, {174, 44, 0, 0, {}, nullptr}, {116, 0, 0, 0, {}, nullptr},               \
        {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kCLineBarP[] = {TVAN_CLINE_HEAD, TVAN_CLINE_TAIL};
const CKRBarItemDef kCLineBar2P[] = {TVAN_CLINE_HEAD, TVAN_CLINE_TAIL};
#undef TVAN_CLINE_HEAD
#undef TVAN_CLINE_TAIL

// The first argument is the mode that tells the one-point commands apart: 0 a cross of two lines,
// 2 the angle turned by 90 degrees, 3 an angle starting at 45. Without an argument it is 0.
const CKOpMakerRegistration kRegInCLineP("CKOpInCLineP", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpInCLineP(args.empty() ? 0 : args[0]);
});
const CKOpMakerRegistration kRegInCLine2P("CKOpInCLine2P",
                                          [](const std::vector<int>&) -> CKOperate* { return new CKOpInCLine2P; });

} // namespace

// ---- geometry ----

double kGetViewCLineHalfLen(CZlBase* base) {
    // The view is taken from the document of base, or is the active view when base has no such
    // document. Without a view, or with a zero scale that could not be divided by, the half length
    // is 1.0.
    CZilView* view = nullptr;
    auto* doc = base ? dynamic_cast<CZilDoc*>(base->thisDbDoc()) : nullptr;
    view = doc ? doc->ckGetActiveView() : CZilView::s_ckGetActiveView();
    if (!view) return 1.0;
    const double scale = view->theKDC().m_dScaleX;
    if (scale == 0.0) return 1.0;
    const CRect client = view->ckGetClientRect();
    // The longer side of the window in pixels, divided by the scale, gives drawing units. With a
    // side of 1000, a scale of 2 and a factor of 1 the half length is 1000 / 2 * 1 * 0.5 = 250.
    const double side = std::max(client.Width(), client.Height());
    const double factor = base ? base->thisDef()->ckGetDefCline()->m_dV : ZlDefCline{}.m_dV;
    return side / std::abs(scale) * factor * 0.5;
}

// The angle is in radians and p becomes the midpoint of the line.
void kGetCLineByAngle(double halfLen, const tagDVT2D& p, tagDVT2D line[2], double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    // The cosine of 90 degrees comes out near 6e-17 in floating point. Snapping such remainders to
    // 0 gives both ends of a vertical line exactly the same x, and those of a horizontal one the
    // same y.
    if (std::abs(c) < 1e-10) c = 0.0;
    if (std::abs(s) < 1e-10) s = 0.0;
    line[0] = {p.x + halfLen * c, p.y + halfLen * s};
    line[1] = {p.x - halfLen * c, p.y - halfLen * s};
}

// Gives a line one direction whichever way its ends are ordered: x is made positive, and a
// vertical line points to negative y. So (-1, 0) becomes (1, 0) and (0, 1) becomes (0, -1). When
// no direction can be found the result is 0 and out is left as it was.
BOOL kCanonicalDir(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* out) {
    tagDVT2D d{0.0, 0.0};
    if (!out || !_kGet2dDirOf2P(&a, &b, &d)) return 0;
    if (d.x < 0.0 || (d.x == 0.0 && d.y > 0.0)) d = {-d.x, -d.y};
    // Catches the nearly vertical directions that the exact test against 0 above lets through, so
    // that rounding in x does not flip the result.
    if (std::abs(d.x) < 1e-6 && d.y > 0.0) d = {-d.x, -d.y};
    *out = d;
    return 1;
}

void kLengthenCLine(double d, tagDVT2D line[2]) {
    const double len = std::sqrt(clineDist2(line[0], line[1]));
    const double want = 1.2 * d;
    // A line of almost no length has no direction to stretch along, and the division by len below
    // would blow up.
    if (len < 1e-6 || len >= want) return;
    const tagDVT2D m{(line[0].x + line[1].x) / 2, (line[0].y + line[1].y) / 2};
    const double k = want / len;
    line[0] = {m.x + (line[0].x - m.x) * k, m.y + (line[0].y - m.y) * k};
    line[1] = {m.x + (line[1].x - m.x) * k, m.y + (line[1].y - m.y) * k};
}

// ---- the family base ----

CKOpInCLine::CKOpInCLine() : m_bDirInd(_CKMVar::sm_iCLineDir ? 1 : 0) { ckSetOverlayMode(1); }

CKOpInCLine::~CKOpInCLine() = default;

// The caller's pointMax is ignored: the family asks for room for 8 points. The template line takes
// the drawing's default attributes here, before the first line can be made.
BOOL CKOpInCLine::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    (void)pointMax;
    if (!CKOpInterupt::ckInitialize(doc, srcDoc, base, cmdId, 8, autoFlags)) return 0;
    pt(0) = {0.0, 0.0};
    m_line.ckLoadDefAttr(base, 1);
    CKOpSelect::ckSharedAttrMap().ckInit(0);
    return 1;
}

// Returns to the first input without touching the interval, reference or series state, which is
// why a series survives the restart after each new line.
BOOL CKOpInCLine::ckRestart(int flag) {
    m_nPoint = 0;
    return CKOpInterupt::ckRestart(flag);
}

int CKOpInCLine::ckOnStep() {
    // In a series a click has work to do only while the side is open and is shown by the pointer.
    // The line made here moves the state on to 1, and further lines then come from the interval
    // box.
    if (m_nIntState == 0 && m_bDirInd && ckMakeCLines(0)) ckRestart(1);
    return CKOpInterupt::ckOnStep();
}

int CKOpInCLine::ckBackStep(int n) {
    // Outside a series this is an ordinary step back. Inside one, the lines already made stay and
    // the interval is set to 0, since a value left there would start a new series with the next
    // line.
    if (m_nIntState < 0) return CKOpInterupt::ckBackStep(n);
    // The series ends; the command stays.
    m_dInterval = 0.0;
    ckExLength(this, 0, kCLineItemInterval, m_dInterval);
    m_nIntState = -1;
    m_bRef = 0;
    ckRefreshPropSheet(1, 1);
    return m_nPoint;
}

_CZlEntAttr* CKOpInCLine::ckGetEntAttr(int kind) {
    (void)kind;
    // ckMakeCLines duplicates this same line, so an attribute changed through the pointer shows up
    // in the lines made afterwards.
    return &m_line;
}

UINT CKOpInCLine::ckGetStepMessageID() {
    if (m_nIntState >= 0 && !m_bDirInd) return 10866;
    if (m_nIntState == 0) return 10939;
    if (m_nIntState > 0) return 10866;
    return 0;
}

void CKOpInCLine::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_line.ckLoadDefAttr(m_pBase, 1);
    ckRefreshPropSheet(1, 0);
}

// The point handed to ckCalcCLines when the pointer does not choose the side. Without a reference
// it is still the input point.
tagDVT2D CKOpInCLine::ckIntervalPoint() const {
    if (m_bDirInd || !m_bRef) return m_vtInput;
    if (m_nCmdID == 1071) return {m_vtRef.x + m_dInterval, m_vtRef.y + m_dInterval};
    // The direction (1, 0) stands in when the kept line gives none. The point lies 10 units along
    // the left normal: for a horizontal line through (0, 0) it is (0, 10).
    tagDVT2D c{1.0, 0.0};
    kCanonicalDir(m_aKeep[0], m_aKeep[1], &c);
    return {m_vtRef.x - 10.0 * c.y, m_vtRef.y + 10.0 * c.x};
}

// Sets m_vtDir to the unit normal of a line at e degrees, the way in which a positive interval
// goes.
void CKOpInCLine::ckSettleDir(double e, const tagDVT2D& p) {
    double a;
    if (m_bDirInd) {
        // The cross product of the line direction and the way from the reference to p is positive
        // on the left. With e = 0 and the reference at (0, 0), p = (0, 5) gives 5 and the angle
        // 90; p = (0, -5) gives -5 and 270.
        const double cross = std::cos(e * kCLineRad) * (p.y - m_vtRef.y) - std::sin(e * kCLineRad) * (p.x - m_vtRef.x);
        a = cross >= 0.0 ? e + 90.0 : e + 270.0;
    } else {
        double r = std::fmod(e, 360.0);
        if (r < 0.0) r += 360.0;
        // Without the pointer the sign of the interval must mean the same for a line and its
        // reverse. At 0 and at 180 degrees the normal is 90, towards positive y; at 90 and at 270
        // it points to positive x.
        a = (r >= 90.0 && r < 270.0) ? e - 90.0 : e + 90.0;
    }
    m_vtDir = {std::cos(a * kCLineRad), std::sin(a * kCLineRad)};
}

// The kept line gives ckIntervalPoint its direction, and m_bKeep lets OnBarInterval start a series
// from a line made earlier.
void CKOpInCLine::ckKeepLine(const tagDVT2D line[2]) {
    m_aKeep[0] = line[0];
    m_aKeep[1] = line[1];
    m_bKeep = 1;
}

BOOL CKOpInCLine::ckCalcCLines(tagDVT2D p, tagDVT2D* out) {
    (void)p;
    (void)out;
    // The base class has no geometry of its own; 0 makes ckMakeCLines stop before anything is
    // added.
    return 0;
}

// Adds the current line, or both lines of a cross, and moves the series on once. chain goes to
// ckIncCLineEnt with the first line; the second of a cross passes 1, as the second line of a
// two-sided pair does. Returns 0 with the series state unchanged when the geometry or the first
// insertion fails.
BOOL CKOpInCLine::ckMakeCLines(BOOL chain) {
    CZlEntGrp* grp = ckThisEntGrp();
    tagDVT2D pos{0.0, 0.0};
    if (!grp || !ckCalcCLines(m_vtInput, &pos)) return 0;
    int first = -1, last = -1;
    for (int b = 0; b < m_nLineCn && b < 2; ++b) {
        m_line.vs() = m_aLines[b][0];
        m_line.ve() = m_aLines[b][1];
        auto* copy = static_cast<CZlEnt*>(m_line.ckDup(grp));
        int index = -1;
        // If the second line of a cross fails, the first one stays and the call still counts as
        // done.
        if (!ckIncCLineEnt(copy, b == 0 ? chain : 1, &index)) {
            if (b == 0) return 0;
            break;
        }
        // The second line only widens the index range for the views. Advancing the series here as
        // well would count one cross twice.
        if (b > 0) {
            last = index;
            continue;
        }
        first = last = index;
        ckKeepLine(m_aLines[0]);
        m_vtLast = pos;
        // The first line with an interval set becomes the reference. After that, mode 1 moves the
        // reference to the new line and the other modes leave it. From a reference at 0 the
        // entries 10 and 25 give lines at 10 and 35 in mode 1, but at 10 and 25 in mode 0.
        if (m_dInterval != 0.0) {
            if (m_nIntState < 0) {
                m_nIntState = 0;
                m_bRef = 1;
                m_vtRef = pos;
            } else if (m_nIntMode == 1) {
                m_nIntState = 1;
                m_bRef = 1;
                m_vtRef = pos;
            } else {
                ++m_nIntState;
            }
        }
    }
    ckSetModifiedFlag(1);
    // The views hear of the new lines while no step is current.
    m_nPoint = -1;
    ckUpdateViewsHint16(std::min(first, last), std::max(first, last), 0);
    m_nPoint = 0;
    return 1;
}

// Adds the next line of a running series. In mode 2 an interval of 10 gives one line at -10 and
// one at +10 from the same reference; the sign is turned for the first call and put back before
// the second.
BOOL CKOpInCLine::ckMakeSeries() {
    if (m_nIntMode == 2 && m_dInterval != 0.0) {
        m_dInterval = -m_dInterval;
        const BOOL neg = ckMakeCLines(0);
        m_dInterval = -m_dInterval;
        // The call stands before neg because || stops at the first true value: the other way
        // round, a successful first line would suppress the second. One line made is enough for
        // success.
        return ckMakeCLines(neg ? 1 : 0) || neg;
    }
    return ckMakeCLines(0);
}

void CKOpInCLine::OnBarInterval() {
    double value = m_dInterval;
    if (!ckExLength(this, 1, kCLineItemInterval, value)) return;
    ckClearCapture(nullptr);
    // An interval typed after a line was made without one takes that last line as the reference,
    // so the series can begin without drawing it again.
    if (m_nIntState < 0 && m_bKeep) {
        m_bRef = 1;
        m_vtRef = m_vtLast;
        m_nIntState = 0;
    }
    m_dInterval = value;
    ckExLength(this, 0, kCLineItemInterval, m_dInterval);
    BOOL made = 0;
    // Zero ends the series but leaves the kept line, so a later interval can start again from it.
    if (value == 0.0) {
        m_bRef = 0;
        m_nIntState = -1;
    } else if (m_nIntState >= 1) {
        made = ckMakeSeries();
        if (made) ckRestart(1);
        ckSetFocusCtrl(kCLineItemInterval, 0);
    } else if (m_bDirInd) {
        ckCalcCLines(m_vtInput, nullptr);
    } else if (m_bRef) {
        BOOL neg = 0;
        // In mode 2 the mirrored line comes first. An interval this close to 0 would put both
        // lines on the same place, so one is made.
        if (m_nIntMode == 2 && std::abs(m_dInterval) > 1e-6) {
            m_dInterval = -m_dInterval;
            neg = ckMakeCLines(0);
            m_dInterval = -m_dInterval;
        }
        // ckCalcCLines settles the direction only in state 0, so it has to run before the state is
        // raised to 1.
        ckCalcCLines(ckIntervalPoint(), nullptr);
        m_nIntState = std::max(m_nIntState, 1);
        made = ckMakeCLines(neg ? 1 : 0) || neg;
        if (made) ckRestart(1);
        ckSetFocusCtrl(kCLineItemInterval, 0);
    }
    ckDrawCapture(nullptr);
    ckShowStatus();
    if (!made) ckSetFocusCtrl(kCLineItemAngle, 0);
}

void CKOpInCLine::OnBarIntervalMode() {
    int mode = m_nIntMode;
    if (!ckExComboIndex(this, 1, kCLineItemMode, mode) || mode == m_nIntMode || mode < 0 || mode > 2) return;
    ckRedrawOpe(0);
    m_nIntMode = mode;
    ckCalcCLines(m_vtInput, nullptr);
    ckSetFocusCtrl(kCLineItemInterval, 0);
    // With lines on both sides there is no side to point at. Leaving mode 2 brings back the
    // setting, and a running series returns to state 0 so that its side is settled anew.
    if (mode == 2) {
        m_bDirInd = 0;
    } else {
        if (m_nIntState > 0) m_nIntState = 0;
        m_bDirInd = _CKMVar::sm_iCLineDir ? 1 : 0;
    }
}

void CKOpInCLine::OnBarAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kCLineItemAngle, angle)) return;
    if (angle != m_dAngle) {
        ckRedrawOpe(0);
        m_dAngle = angle;
        // The offset direction is the normal of the old angle, so a new angle ends the series. The
        // interval stays, and the next line made becomes a new reference.
        m_nIntState = -1;
        ckCalcCLines(m_vtInput, nullptr);
        ckExAngle(this, 0, kCLineItemAngle, m_dAngle);
        ckDrawCapture(nullptr);
        ckShowStatus();
    }
    ckSetFocusCtrl(kCLineItemInterval, 0);
}

void CKOpInCLine::ckOnDrawCapture(CKDC& dc) {
    // Both modes restore the screen when the same line is drawn a second time. XOR with a black
    // pen changes no pixel, which is where the inverted form is needed.
    const int rop = CKUi::sm_rgbFrg ? R2_XORPEN : R2_NOTXORPEN;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    bool show = false;
    // Without the pointer's side a typed interval makes its line at once, so a preview is of use
    // only before the series. With it, the preview shows where the offset line will fall until the
    // click.
    if (!m_bDirInd)
        show = m_nIntState < 0 && ckCalcCLines(ckIntervalPoint(), nullptr);
    else
        show = m_nIntState >= 0 && m_nPoint >= 0 && ckCalcCLines(m_vtInput, nullptr);
    if (show)
        for (int b = 0; b < m_nLineCn && b < 2; ++b) dc.kDrawOpLine(m_aLines[b][0], m_aLines[b][1], rop, pen);
    if (m_nIntState >= 0 && m_dInterval != 0.0) {
        // Dividing by the scale keeps the arrow the same size on screen: 50 pixels are 25 drawing
        // units at a scale of 2.
        const double s = std::abs(dc.m_dScaleX) > 0 ? std::abs(dc.m_dScaleX) : 1.0;
        const tagDVT2D tip{m_vtRef.x + 50.0 / s * m_vtDir.x, m_vtRef.y + 50.0 / s * m_vtDir.y};
        dc.kDrawOpMarkArrow(m_vtRef, tip, rop, pen, 16.0 / s);
    }
    CKOpInterupt::ckOnDrawCapture(dc);
}

// The parameters are loaded under 1070 whichever command of the family runs.
int CKOpInCLine::ckLoadCmdParam(int direction, int refresh) { return ckLoadCmdParamAs(1070, direction, refresh); }

int CKOpInCLine::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(1, m_nIntMode, 0, 2, 0);
    // The angles of 1074 and 1080 have slots of their own, so neither overwrites the other or the
    // angle of the remaining commands.
    switch (m_nCmdID) {
    case 1074: pack->ckExchangeDouble(4, m_dAngle, -360.0, 360.0, 45.0); break;
    case 1080: pack->ckExchangeDouble(6, m_dAngle, -360.0, 360.0, 0.0); break;
    case 1075: break;
    default: pack->ckExchangeDouble(3, m_dAngle, -360.0, 360.0, 0.0); break;
    }
    if (m_nCmdID != 1075) pack->ckExchangeDouble(2, m_dInterval, -1e300, 1e300, 0.0);
    // Whatever the slot held, the commands without an angle of their own work from 0; ckLineAngle
    // adds the 90 degrees of mode 2.
    if (m_nCmdID != 1074 && m_nCmdID != 1080) m_dAngle = 0.0;
    m_bDirInd = m_nIntMode == 2 ? 0 : (_CKMVar::sm_iCLineDir ? 1 : 0);
    return 1;
}

void CKOpInCLine::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 110 && index <= 112) {
        int m = index - 110;
        // OnBarIntervalMode reads the mode from the box, so the box must be written first. Value
        // 111 selects mode 1.
        ckExComboIndex(this, 0, kCLineItemMode, m);
        OnBarIntervalMode();
        return;
    }
    CKOpInterupt::ckSetCmdValue(index, value, mode);
}

void CKOpInCLine::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index >= 110 && index <= 112) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nIntMode == index - 110);
        return;
    }
    CKOpInterupt::ckUpdateCmdUI(index, cmdUI);
}

void CKOpInCLine::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInterupt::ckDoRBarExchange(ex);
    // The interval is signed; 0 ends a series.
    ckSetCtrlRange(kCLineItemInterval, -1e15, 1e15);
    ckDDXComboIndex(ex, kCLineItemMode, m_nIntMode);
    ckDDXLength(ex, kCLineItemInterval, m_dInterval, RBX_ROUNDLEN);
    ckDDXAngle(ex, kCLineItemAngle, m_dAngle, RBX_ROUNDANG);
}

void CKOpInCLine::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kCLineItemMode, kChange, [this](UINT) { OnBarIntervalMode(); })
        .On(kCLineItemInterval, kChange, [this](UINT) { OnBarInterval(); })
        .On(kCLineItemAngle, kChange, [this](UINT) { OnBarAngle(); });
    map.OnUpdate(kCLineItemMode, [](CCmdUI* ui) { ui->Enable(1); });
    // The angle is locked during a series because m_vtDir was settled from it.
    for (UINT id : {174u, 116u}) map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_nIntState < 0); });
    CKOpInterupt::ckBuildMsgMap(map);
}

// ---- through one point (1071-1074) ----

CKOpInCLineP::CKOpInCLineP(int mode) : m_nMode(mode) {
    // ckMakeCLines takes the number of lines per input from here; the second line of the cross
    // stands at 90 degrees to the first.
    if (mode == 0) m_nLineCn = 2;
    if (mode == 3) m_dAngle = 45.0;
}

BOOL CKOpInCLineP::ckIsTangentInput() {
    // Shift counts whether it is held now or was recorded with the mouse event. A running series
    // does not take tangent input.
    return (m_nIntState < 0 && (kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kCLineMkShift))) ? 1 : 0;
}

double CKOpInCLineP::ckLineAngle() const { return m_nMode == 2 ? m_dAngle + 90.0 : m_dAngle; }

UINT CKOpInCLineP::ckGetStepMessageID() {
    if (m_nIntState >= 0) return CKOpInCLine::ckGetStepMessageID();
    return ckIsTangentInput() ? 10712 : 10730;
}

// Finds the line at the set angle that touches the object under the pointer. foot is the pointer
// projected onto that line, not the touching point: any point on the line fixes it, and this one
// lies nearest the pointer. Returns 0 when there is no object or no such tangent.
BOOL CKOpInCLineP::ckTangentFoot(tagDVT2D* foot) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* obj = nullptr;
    int index = -1;
    const tagDVT2D at = m_vtMouse;
    if (!grp->ckSelObjTangent(&at, &obj, &index, 0, 1, 1, 0) || !obj) return 0;
    tagDVT2D l1{0.0, 0.0}, l2{0.0, 0.0};
    if (!_kCalcLineTAn(obj, ckLineAngle() * kCLineRad, 100.0, &at, &l1, &l2, nullptr)) return 0;
    double t = 0.0;
    return _kGetPrjVt_Line(&at, &l1, &l2, foot, &t) ? 1 : 0;
}

int CKOpInCLineP::ckOnStep() {
    if (m_nIntState >= 0 || !m_pvtPoint) return CKOpInCLine::ckOnStep();
    if (ckIsTangentInput()) {
        tagDVT2D foot{0.0, 0.0};
        // Without a tangent the click makes nothing and the command keeps waiting.
        if (!ckTangentFoot(&foot)) return CKOperate::ckOnStep();
        pt(0) = foot;
        // ckMakeCLines computes from m_vtInput and ckCalcCLines writes that back into the current
        // point, so setting pt(0) alone would lose the foot.
        m_vtInput = foot;
    } else {
        pt(0) = m_vtInput;
    }
    if (ckMakeCLines(0)) {
        ckSetCurPoint(pt(0));
        ckRestart(1);
    }
    return CKOperate::ckOnStep();
}

int CKOpInCLineP::ckBackStep(int n) {
    const int result = CKOpInCLine::ckBackStep(n);
    // When a series ends in mode 3, the angle box can be used again and gets the focus, as the
    // angle is the main input of that command.
    if (m_nMode == 3 && m_nIntState < 0 && result >= 0) {
        ckEnableCtrl(kCLineItemAngle, 1);
        ckSetFocusCtrl(kCLineItemAngle, 0);
    }
    return result;
}

void CKOpInCLineP::ckClearNaviState() {
    unsigned state = 0;
    tagDVT2D foot{0.0, 0.0};
    if (ckIsTangentInput() && ckTangentFoot(&foot)) {
        pt(0) = foot;
        // Input and cursor move to the foot along with the point, so the preview already shows the
        // tangent line that a click would make.
        m_vtInput = m_vtCursor = foot;
        state = kCLineNaviTangent;
    }
    m_navi.m_uNaviEnt = state;
}

const CKRBarItemDef* CKOpInCLineP::ckGetRBarDef() { return kCLineBarP; }

void CKOpInCLineP::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInCLine::ckDoRBarExchange(ex);
    // Direction 0 writes the values to the bar; the focus is set then and not when they are read
    // back.
    if (m_nMode == 3 && ex && ex->m_nDirection == 0) ckSetFocusCtrl(kCLineItemAngle, 0);
}

// Stores p as the current input, settles the side while it is open, and computes one line or the
// cross at the resulting position.
BOOL CKOpInCLineP::ckCalcCLines(tagDVT2D p, tagDVT2D* out) {
    if (m_pvtPoint && m_nPoint >= 0) pt(m_nPoint) = p;
    const double e = ckLineAngle();
    if (m_dInterval != 0.0 && m_nIntState == 0) {
        if (m_nMode != 0) {
            ckSettleDir(e, p);
        } else {
            // A cross moves along a diagonal, so that both of its lines shift. Without the pointer
            // it is the one at 45 degrees to the first line.
            double a = e + 45.0;
            if (m_bDirInd) {
                // The pointer's angle is measured from the first line and picks the quadrant. With
                // e = 0 and the reference at (0, 0), p = (-3, 2) lies at about 146 degrees and
                // gives the diagonal at 135.
                double u = std::atan2(p.y - m_vtRef.y, p.x - m_vtRef.x) * kCLineDeg - e;
                u = std::fmod(u, 360.0);
                if (u < 0.0) u += 360.0;
                a = u < 90.0 ? e + 45.0 : u < 180.0 ? e + 135.0 : u < 270.0 ? e + 225.0 : e + 315.0;
            }
            m_vtDir = {std::cos(a * kCLineRad), std::sin(a * kCLineRad)};
        }
    }
    tagDVT2D pos = p;
    if (m_dInterval != 0.0 && m_nIntState >= 0) {
        // The diagonal step is longer by the root of 2 so that each line moves by the interval
        // itself. An interval of 10 gives 14.14 along 45 degrees, which is (10, 10).
        const double t = m_nMode == 0 ? m_dInterval * std::sqrt(2.0) : m_dInterval;
        pos = {m_vtRef.x + t * m_vtDir.x, m_vtRef.y + t * m_vtDir.y};
    }
    if (out) *out = pos;
    const double half = kGetViewCLineHalfLen(m_pBase);
    kGetCLineByAngle(half, pos, m_aLines[0], e * kCLineRad);
    if (m_nMode == 0) kGetCLineByAngle(half, pos, m_aLines[1], (m_dAngle + 90.0) * kCLineRad);
    return 1;
}

// ---- through two points (1080) ----

BOOL CKOpInCLine2P::ckIsTangentInput() {
    const bool shift = kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kCLineMkShift);
    // With a fixed angle the first input completes the line, so a tangent object is accepted there
    // and not for a second point.
    return (shift && (m_nPoint == 0 || !m_bAngleFix)) ? 1 : 0;
}

UINT CKOpInCLine2P::ckGetStepMessageID() {
    if (m_nIntState >= 0) return CKOpInCLine::ckGetStepMessageID();
    if (ckIsTangentInput()) return m_nPoint == 0 ? 10713 : 10714;
    return m_nPoint == 0 ? 10708 : 10709;
}

// Picks the object a tangent can touch. withLines 0 refuses straight lines, as the common tangent
// of two objects needs curves; a line that the pick still returns is dropped by the type test.
CZlEnt* CKOpInCLine2P::ckObjectAt(const tagDVT2D& p, int withLines) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* obj = nullptr;
    int index = -1;
    if (!grp->ckSelObjTangent(&p, &obj, &index, 0, withLines, 1, 0) || !obj) return nullptr;
    if (!withLines && dynamic_cast<CZlLine*>(obj)) return nullptr;
    return obj;
}

// Completes the line when the second input is an object: from the start object, if there is one,
// as a common tangent, otherwise from the first point. On failure it returns 0 and leaves m_vtA
// and m_vtB alone.
BOOL CKOpInCLine2P::ckSecondTangent(const tagDVT2D& pointer, const tagDVT2D& pick) {
    if (CZlEnt* start = startObj()) {
        // The common tangent of the start object and the curve under the pointer.
        CZlEnt* end = ckObjectAt(pointer, 0);
        tagDVT2D touch[2];
        // The same object twice has no common tangent to offer, and touching points closer than
        // 0.001 would give no usable direction.
        if (!end || end == start || !_kCalcTangentLineTT(&pt(0), &pointer, start, end, touch) ||
            clineDist2(touch[0], touch[1]) <= 1e-6)
            return 0;
        m_vtA = touch[0];
        m_vtB = m_vtInput = touch[1];
        return 1;
    }
    // From the first point to the object under the pointer (lines too).
    CZlEnt* obj = ckObjectAt(pointer, 1);
    tagDVT2D t{0.0, 0.0};
    if (!obj || !_kCalcTangentLinePT(&pt(0), &pick, obj, &t) || clineDist2(pt(0), t) <= 1e-6) return 0;
    m_vtA = pt(0);
    m_vtB = m_vtInput = t;
    return 1;
}

// The first input either makes the line, when the angle is fixed, or leads on to the second. An
// object chosen first is only remembered, because its touching point depends on the other end.
int CKOpInCLine2P::ckOnStep() {
    if (m_nIntState >= 0 || !m_pvtPoint) return CKOpInCLine::ckOnStep();
    if (m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = m_vtInput;
    const tagDVT2D pointer = m_vtMouse;
    bool make = false;
    if (m_nPoint == 0) {
        if (ckIsTangentInput()) {
            CZlEnt* obj = ckObjectAt(pointer, 1);
            if (!obj) return CKOperate::ckOnStep();
            // Angle and object determine the line completely, so one click is enough. Both ends
            // collapse to the foot, and ckCalcCLines takes its direction from m_dAngle.
            if (m_bAngleFix) {
                tagDVT2D l1{0.0, 0.0}, l2{0.0, 0.0}, foot{0.0, 0.0};
                double t = 0.0;
                if (!_kCalcLineTAn(obj, m_dAngle * kCLineRad, 100.0, &pointer, &l1, &l2, nullptr) ||
                    !_kGetPrjVt_Line(&m_vtInput, &l1, &l2, &foot, &t))
                    return CKOperate::ckOnStep();
                pt(0) = m_vtInput = m_vtA = m_vtB = foot;
                make = true;
            } else {
                startObj() = obj;
                m_vtA = m_vtB = m_vtInput;
                m_nPoint = 1;
            }
        } else {
            m_vtA = m_vtB = m_vtInput;
            if (m_bAngleFix)
                make = true;
            else
                m_nPoint = 1;
            ckSetCurPoint(pt(0));
        }
    } else if (ckIsTangentInput()) {
        make = ckSecondTangent(pointer, m_vtInput) != 0;
    } else if (CZlEnt* start = startObj()) {
        // The start object with an ordinary second point: the tangent is computed backwards, from
        // the new point to the object, with pt(0) telling near which place it should touch.
        tagDVT2D t{0.0, 0.0};
        if (_kCalcTangentLinePT(&m_vtInput, &pt(0), start, &t) && clineDist2(m_vtInput, t) > 1e-6) {
            m_vtA = t;
            m_vtB = m_vtInput;
            make = true;
        }
    } else {
        m_vtA = pt(0);
        m_vtB = m_vtInput;
        make = true;
    }
    // The start object is released only once the line exists; after a failure it is still there
    // for another try at the second input.
    if (make && ckMakeCLines(0)) {
        startObj() = nullptr;
        ckRestart(1);
        ckSetCurPoint(m_vtInput);
    }
    return CKOperate::ckOnStep();
}

void CKOpInCLine2P::ckOnMovePoint(UINT flags) {
    // Two entries are written from the current index, so there must be room for the next one as
    // well.
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint + 1 < m_nPointMax && m_nIntState < 0) {
        pt(m_nPoint) = m_vtInput;
        pt(m_nPoint + 1) = m_vtInput;
        if (m_nPoint == 1 && !ckIsTangentInput() && startObj()) {
            tagDVT2D t{0.0, 0.0};
            // The previous touching point serves as the pick, so the tangent follows the pointer
            // from where it last touched. The result goes into pt(0), where ckOnStep takes its own
            // pick from.
            if (_kCalcTangentLinePT(&m_vtInput, &m_vtA, startObj(), &t) && clineDist2(m_vtInput, t) > 1e-6) {
                pt(0) = t;
                pt(1) = m_vtInput;
            }
        }
        if (m_nPoint == 1) {
            m_vtA = startObj() ? pt(0) : m_vtA;
            m_vtB = pt(1);
        } else {
            m_vtA = m_vtB = m_vtInput;
        }
    }
    CKOpInCLine::ckOnMovePoint(flags);
}

tagDVT2D* CKOpInCLine2P::ckGetStepBasePointPtr() {
    if (m_nPoint == 1 && m_nIntState < 0 && !ckIsTangentInput()) return &m_vtRef;
    return nullptr;
}

void CKOpInCLine2P::ckOnDrawOpe(CKDC& dc) {
    // Keeps the chosen start object visible while the second input is awaited; ckGetOpeReg2D
    // reports the extent of the same object.
    if (CZlEnt* start = startObj()) start->czDraw(dc);
}

BOOL CKOpInCLine2P::ckGetOpeReg2D(CKDReg2D& region) {
    CZlEnt* start = startObj();
    if (!start) return 0;
    region.kPreReg();
    return start->coGetReg2D(&region, ckThisEntGrp()) ? 1 : 0;
}

void CKOpInCLine2P::ckClearNaviState() {
    unsigned state = 0;
    const tagDVT2D pointer = m_vtMouse;
    if (m_nPoint == 1 && ckIsTangentInput()) {
        const bool common = startObj() != nullptr;
        // ckSecondTangent writes m_vtA and m_vtB itself, so the preview is up to date here. For a
        // common tangent the cursor stays at the pointer; from a fixed first point it jumps to the
        // touching point.
        if (ckSecondTangent(pointer, pointer)) {
            m_vtCursor = common ? pointer : m_vtB;
            state = kCLineNaviTangent;
        }
    } else if (m_nPoint == 0 && ckIsTangentInput()) {
        if (ckObjectAt(pointer, 1)) {
            m_vtA = m_vtB = m_vtCursor = pointer;
            state = kCLineNaviTangent;
        }
    } else if (m_nPoint == 0) {
        m_vtA = m_vtB = m_vtInput;
    } else if (m_pvtPoint) {
        m_vtA = pt(0);
        m_vtB = m_vtInput;
    }
    m_navi.m_uNaviEnt = state;
}

BOOL CKOpInCLine2P::ckCalcCLines(tagDVT2D p, tagDVT2D* out) {
    (void)p;
    // Reference and angle come from the input points only outside a series. Within one they belong
    // to the reference line, and recomputing them would move its base.
    if (m_nIntState < 0) {
        if (m_nPoint <= 0) {
            m_vtRef = m_vtA;
            if (!m_bAngleFix) return 0;
        } else if (!m_bAngleFix) {
            // Points closer than 1e-6 give no direction, so there is no line.
            if (clineDist2(m_vtA, m_vtB) <= 1e-12) return 0;
            const bool ortho = std::abs(m_vtA.x - m_vtB.x) < 1e-12 || std::abs(m_vtA.y - m_vtB.y) < 1e-12;
            // These guide bits are kept only while the two points share an x or a y.
            if ((m_navi.m_uGuide & 0x300) && !ortho) m_navi.m_uGuide &= ~0x300u;
            // The angle is brought into 0 to 360: from (0, 0) to (0, -5) atan2 gives -90, which
            // becomes 270. It is also shown in the bar while the pointer moves.
            double a = std::atan2(m_vtB.y - m_vtA.y, m_vtB.x - m_vtA.x) * kCLineDeg;
            if (a < 0.0) a += 360.0;
            m_dAngle = a;
            ckExAngle(this, 0, kCLineItemAngle, m_dAngle);
            // Centring the line on the midpoint lets it reach equally far beyond both points.
            m_vtRef = {(m_vtA.x + m_vtB.x) / 2, (m_vtA.y + m_vtB.y) / 2};
        }
    }
    if (m_dInterval != 0.0 && m_nIntState == 0) ckSettleDir(m_dAngle, m_vtInput);
    tagDVT2D pos = m_vtRef;
    if (m_dInterval != 0.0 && m_nIntState >= 0)
        pos = {m_vtRef.x + m_dInterval * m_vtDir.x, m_vtRef.y + m_dInterval * m_vtDir.y};
    if (out) *out = pos;
    kGetCLineByAngle(kGetViewCLineHalfLen(m_pBase), pos, m_aLines[0], m_dAngle * kCLineRad);
    // The line's length depends on the view, so points far apart could lie outside it. For points
    // 100 apart it is at least 120 long, 10 beyond each of them.
    kLengthenCLine(std::sqrt(clineDist2(m_vtA, m_vtB)), m_aLines[0]);
    return 1;
}

int CKOpInCLine2P::ckBackStep(int n) {
    if (m_nIntState >= 0) return CKOpInCLine::ckBackStep(n);
    if (m_nPoint == 1) {
        // With both ends together the preview has no line left, and the first input starts without
        // the old object.
        m_vtB = m_vtA;
        startObj() = nullptr;
    }
    return CKOperate::ckBackStep(n);
}

// Fixing the angle after the first point was given completes the line at once. Switching the fix
// off leaves m_dAngle as it is.
void CKOpInCLine2P::ckSetAngleFix(double angle, BOOL on) {
    m_bAngleFix = on ? 1 : 0;
    if (!on) return;
    m_dAngle = angle;
    if (m_nPoint != 1 || !m_pvtPoint) return;
    if (CZlEnt* start = startObj()) {
        tagDVT2D l1{0.0, 0.0}, l2{0.0, 0.0}, foot{0.0, 0.0};
        double t = 0.0;
        // With a start object the line must touch it at the new angle, and the first point moves
        // onto that tangent. If there is none, the fix is taken back and the second input goes on
        // as before.
        if (!_kCalcLineTAn(start, angle * kCLineRad, 100.0, &pt(0), &l1, &l2, nullptr) ||
            !_kGetPrjVt_Line(&pt(0), &l1, &l2, &foot, &t)) {
            m_bAngleFix = 0;
            return;
        }
        pt(0) = foot;
    }
    // Index 0 makes ckCalcCLines treat the input as one point with a fixed angle instead of
    // measuring the angle between two points.
    m_nPoint = 0;
    m_vtA = m_vtB = pt(0);
    m_vtInput = pt(0);
    if (ckMakeCLines(0)) {
        startObj() = nullptr;
        ckRestart(1);
    } else {
        m_bAngleFix = 0;
    }
}

void CKOpInCLine2P::OnBarAngleFix() {
    BOOL checked = m_bAngleFix;
    if (!ckExCheck(this, 1, kCLineItemAngle, checked) || bool(checked) == bool(m_bAngleFix)) return;
    ckRedrawOpe(0);
    double angle = m_dAngle;
    if (checked) ckExAngle(this, 1, kCLineItemAngle, angle);
    ckSetAngleFix(angle, checked);
    ckExAngle(this, 0, kCLineItemAngle, m_dAngle);
    // ckSetAngleFix may have taken the fix back, so the box is rewritten from the member and not
    // left as the user set it.
    BOOL fixed = m_bAngleFix;
    ckExCheck(this, 0, kCLineItemAngle, fixed);
    ckDrawCapture(nullptr);
    ckShowStatus();
}

void CKOpInCLine2P::OnBar2PAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kCLineItemAngle, angle)) return;
    // Typing an angle switches the fix on, even when the value equals the one already shown from
    // two free points.
    if (angle != m_dAngle || !m_bAngleFix) {
        ckRedrawOpe(0);
        ckSetAngleFix(angle, 1);
        ckExAngle(this, 0, kCLineItemAngle, m_dAngle);
        BOOL fixed = m_bAngleFix;
        ckExCheck(this, 0, kCLineItemAngle, fixed);
        ckDrawCapture(nullptr);
        ckShowStatus();
    }
    ckSetFocusCtrl(kCLineItemInterval, 0);
}

const CKRBarItemDef* CKOpInCLine2P::ckGetRBarDef() { return kCLineBar2P; }

void CKOpInCLine2P::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInCLine::ckDoRBarExchange(ex);
    BOOL fixed = m_bAngleFix;
    ckDDXCheck(ex, kCLineItemAngle, fixed);
    // The box is copied into the member only when the bar is being read; in the other direction
    // the local value just carries the member to it.
    if (ex && ex->m_nDirection == 1) m_bAngleFix = fixed ? 1 : 0;
}

void CKOpInCLine2P::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    // One item id serves both the check box and the angle field; the notification code tells a
    // click on the box from a changed value.
    map.On(kCLineItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleFix(); })
        .On(kCLineItemAngle, kChange, [this](UINT) { OnBar2PAngle(); });
    map.OnUpdate(kCLineItemAngle, [this](CCmdUI* ui) { ui->Enable(m_nPoint <= 1 && m_nIntState < 0); });
    CKOpInCLine::ckBuildMsgMap(map);
}
