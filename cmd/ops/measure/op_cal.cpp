/*
 * Implements three measuring commands for angle, distance and coordinates, whose results go to the
 * option bar or property sheet and, on request, to the text stack. Each takes points through
 * ckOnStep, keeps the result in members and shows it with calmeasure::showResult. Angle and
 * coordinate texts are built from the stored numbers whenever they are needed, while the distance
 * command caches its texts and must rebuild them when the format changes. The bar exchange only
 * writes to the controls; user input comes back through the handlers of ckBuildMsgMap or through
 * ckSetCmdValue. Overlay drawing and overlay region read the same step and mode members, so these
 * change only after the old overlay has been redrawn.
 */
#include "cmd/ops/measure/op_cal.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/point.h"
#include "db/core/str_util.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "platform/numfmt.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/stack_txt.h"

#include <algorithm>
#include <cmath>

namespace {

// The ids are shared by the three bars, but a button's meaning depends on the bar: button 1
// selects the two-point angle in one and adds to the stack in the other two.
enum CalBarItem : int {
    kCalItemFullWidth = 25,
    kCalItemValue1 = 31,
    kCalItemValue2 = 32,
    kCalItemCombo = 41,
    kCalItemButton1 = 51,
    kCalItemButton2 = 52,
    kCalItemButton3 = 53
};
constexpr int kCalSelChange = 1;

const CKRBarItemDef kCalAngleBar[] = {{51, 0, 0, 0, rbBitmap(9101), u"２点角度"},
                                      {52, 0, 0, 0, rbBitmap(9103), u"３点角度"},
                                      {1, 2, 0, 0, {}, nullptr},
                                      {4, 0, 0, 0, rbText(u"角度:"), nullptr},
                                      {32, 100, 0, 0, {}, nullptr},
                                      {1, 2, 0, 0, {}, nullptr},
                                      {25, 44, 0, 0, rbText(u"全角表示"), nullptr},
                                      {1, 2, 0, 0, {}, nullptr},
                                      {53, 0, 0, 0, rbBitmap(9099), u"スタックへ追加"},
                                      {0, 0, 0, 0, {}, nullptr}};

// The order of the combo lines (horizontal, vertical, any) is the numbering of m_nDirection, 0 to
// 2; reordering the text would change what a choice measures.
const CKRBarItemDef kCalDistBar[] = {{4, 0, 0, 0, rbText(u"距離:"), nullptr},
                                     {31, 80, RBF_READONLY, 0, {}, nullptr},
                                     {1, 2, 0, 0, {}, nullptr},
                                     {51, 0, 0, 0, rbBitmap(9099), u"距離をスタックへ追加"},
                                     {1, 2, 0, 0, {}, nullptr},
                                     {32, 180, RBF_READONLY, 0, {}, nullptr},
                                     {1, 2, 0, 0, {}, nullptr},
                                     {52, 0, 0, 0, rbBitmap(9099), u"X・Yの方向距離をスタックへ追加"},
                                     {1, 2, 0, 0, {}, nullptr},
                                     {25, 44, 0, 0, rbText(u"全角表示"), nullptr},
                                     {1, 2, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"測定方向:"), nullptr},
                                     {41, 48, 0, 0, rbText(u"水平\n垂直\n任意"), nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

// The combo lines (last point only, all points, none) correspond to m_nShowMode 0, 1 and 2.
const CKRBarItemDef kCalPointBar[] = {{4, 0, 0, 0, rbText(u"点表示:"), nullptr},
                                      {41, 76, 0, 0, rbText(u"最終点だけ表示\n全て表示\n表示しない"), nullptr},
                                      {1, 2, 0, 0, {}, nullptr},
                                      {4, 0, 0, 0, rbText(u"X座標:"), nullptr},
                                      {31, 80, RBF_READONLY, 0, {}, nullptr},
                                      {4, 0, 0, 0, rbText(u"Y座標:"), nullptr},
                                      {32, 80, RBF_READONLY, 0, {}, nullptr},
                                      {1, 2, 0, 0, {}, nullptr},
                                      {25, 44, 0, 0, rbText(u"全角表示"), nullptr},
                                      {1, 2, 0, 0, {}, nullptr},
                                      {51, 0, 0, 0, rbBitmap(9099), u"スタックへ追加"},
                                      {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegCalAngle("CKOpCalAngle",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpCalAngle(); });
const CKOpMakerRegistration kRegCalDistance("CKOpCalDistance",
                                            [](const std::vector<int>&) -> CKOperate* { return new CKOpCalDistance(); });
const CKOpMakerRegistration kRegCalPoint("CKOpCalPoint",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpCalPoint(); });

constexpr double kCalRadToDeg = 57.29577951308232;
constexpr double kCalTwoPi = 6.283185307179586;

// The check box of the full-width switch written again.
void calWriteCheck(CKOperate* op, int id, BOOL on) {
    BOOL value = on ? 1 : 0;
    ckExCheck(op, 0, id, value);
}

} // namespace

// ---------------------------------------------------------------- shared helpers

const calmeasure::AreaUnit calmeasure::kAreaUnits[kAreaUnitCount] = {
    {u"mm", 1.0},         {u"cm", 10.0},     {u"m", 1000.0},     {u"km", 1000000.0},
    {u"inch", 25.4},      {u"feet", 304.8},  {u"yard", 914.4},   {u"mile", 1609340.0}};

// Finds the unit by its size in millimetres with a small tolerance, so 25.4 gives index 4 (inch).
// A size that matches no unit falls back to index 0, millimetres.
int calmeasure::areaUnitOf(double sizeMm) {
    for (int i = 0; i < kAreaUnitCount; ++i)
        if (std::fabs(kAreaUnits[i].size - sizeMm) < 1e-6) return i;
    return 0;
}

// The value is rounded first and the format is then chosen for the rounded number, so that the
// precision fits what is printed.
QString calmeasure::valueText(double value) {
    const double r = kiRound(value, CKUi::sm_nDecS);
    const QString format = kGetValuePrecision(r, 0x4000);
    return plat::formatW(reinterpret_cast<const char16_t*>(format.utf16()), r);
}

QString calmeasure::shown(const QString& text, BOOL fullWidth) {
    if (!fullWidth || text.isEmpty()) return text;
    QString out;
    muStr2FullWidth(text, out);
    return out;
}

// A live property sheet takes precedence over the bar; post matters only for the sheet.
void calmeasure::showResult(CKOperate* op, int post) {
    if (CKPropSheet::ckIsLiveSheet(op->ckGetPropSheet()))
        op->ckRefreshPropSheet(1, post);
    else
        op->ckUpdateRBar(0, 0);
}

// An empty value means there is no result, and returning early keeps a bare label off the stack.
int calmeasure::pushStack(const QString& label, const QString& value) {
    if (value.isEmpty()) return 0;
    return muStackTxt(label + value, 1);
}

// ---------------------------------------------------------------- angle

CKOpCalAngle::CKOpCalAngle() { ckSetOverlayMode(1); }

// Three points are used at most: two for the plain angle, or centre, start and end for the
// three-point one. The work arc takes its drawing attributes from the base because it is drawn as
// a real entity in the overlay.
BOOL CKOpCalAngle::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    m_arcWork.ckLoadDefAttr(base, 0xffff);
    m_arcWork.dir = 1;
    for (int i = 0; i < 3; ++i) m_pvtPoint[i] = {0.0, 0.0};
    return 1;
}

// The three-point mode asks for the centre first and then reuses the two prompts of the two-point
// mode, one step later.
UINT CKOpCalAngle::ckGetStepMessageID() {
    if (m_nAngleMode == 0) return m_nPoint == 0 ? 10708 : 10709;
    if (m_nPoint == 0) return 10710;
    return m_nPoint == 1 ? 10708 : 10709;
}

BOOL CKOpCalAngle::ckIsRubberDone(int arg) {
    (void)arg;
    return 1;
}

// The moving cursor is written into the slot of the point still to be set, so the overlay follows
// it. The index check keeps the write inside the point limit given at initialization.
void CKOpCalAngle::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

// Recomputes the ends of m_arcWork from the directions of points 1 and 2. The centre and radius
// must have been set by ckOnStep before, which is why nothing is returned up to step 1.
CZlArc* CKOpCalAngle::ckGetWorkArc() {
    if (m_nPoint <= 1 || !m_pvtPoint) return nullptr;
    return kSetArcEndsByDir(m_arcWork, &m_pvtPoint[1]) ? &m_arcWork : nullptr;
}

// Two-point mode measures the direction from point 0 to point 1 against the X axis. Three-point
// mode takes point 0 as centre and measures from the direction of point 1 to that of point 2. A
// finished measurement sets the step back to 0, so the next click begins a new one.
int CKOpCalAngle::ckOnStep() {
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    tagDVT2D* p = m_pvtPoint;
    p[m_nPoint] = m_vtInput;
    bool measured = false;
    double a = 0.0;
    if (m_nPoint == 0) {
        // The second point starts on the first, so the rubber line has no length until the cursor
        // moves.
        p[1] = p[0];
        ckSetCurPoint(p[0]);
        // The previous result is cleared and shown as empty as soon as a new measurement starts.
        m_bHasResult = 0;
        calmeasure::showResult(this, 0);
        m_nPoint = 1;
    } else if (m_nPoint == 1 && m_nAngleMode == 1) {
        // A start point on the centre gives no direction or radius; the step then stays at 1 and
        // the point can be set again.
        const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
        if (r > 1e-6) {
            p[2] = p[1];
            m_arcWork.vc() = p[0];
            m_arcWork.vs() = p[1];
            m_arcWork.r = r;
            m_nPoint = 2;
        }
    } else if (m_nPoint == 1) {
        const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y;
        a = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
        measured = true;
    } else if (m_nPoint == 2) {
        // If the arc ends cannot be set, nothing is measured and the command keeps waiting for the
        // third point.
        if (kSetArcEndsByDir(m_arcWork, &p[1])) {
            const tagDVT2D& c = m_arcWork.vc();
            // The end direction minus the start direction: from 90 to 0 degrees gives -90, which
            // becomes 270 below.
            a = std::atan2(m_arcWork.ve().y - c.y, m_arcWork.ve().x - c.x) -
                std::atan2(m_arcWork.vs().y - c.y, m_arcWork.vs().x - c.x);
            measured = true;
        }
    }
    if (measured) {
        // Rounding noise is cut to zero before the sign test; otherwise -1e-12 would be lifted by
        // a full turn and shown as 360 instead of 0.
        if (std::fabs(a) < 1e-10) a = 0.0;
        if (a < 0.0) a += kCalTwoPi;
        m_dAngle = a * kCalRadToDeg;
        m_bHasResult = 1;
        m_nPoint = 0;
        calmeasure::showResult(this, 0);
    }
    return CKOperate::ckOnStep();
}

QString CKOpCalAngle::ckAngleText() {
    if (!m_bHasResult) return QString();
    const CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
    QString text;
    if (env && env->kGetUnitAngle() != 0) {
        int d = int(m_dAngle);
        const double minutes = (m_dAngle - d) * 60.0;
        int m = int(minutes);
        double s = kiRound((minutes - m) * 60.0, std::min(CKUi::sm_nDecA, 9));
        // Rounding can lift the seconds to 60, so they carry into minutes and degrees. With two
        // decimals, 29.99999999 would read 29:59:60 without this and reads 30:0:0 with it.
        if (s >= 60.0) {
            s -= 60.0;
            if (++m >= 60) {
                m = 0;
                ++d;
            }
        }
        text = plat::formatW(m_bFullWidth ? u"%d°%d′%g″" : u"%d:%d:%g", d, m, s);
    } else {
        text = calmeasure::valueText(m_dAngle);
    }
    return calmeasure::shown(text, m_bFullWidth);
}

// From step 1 the first leg is drawn; the second leg and the arc follow only once the arc can be
// built.
void CKOpCalAngle::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint <= 0 || !m_pvtPoint) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    dc.kDrawOpLine(m_pvtPoint[0], m_pvtPoint[1], R2_COPYPEN, pen);
    if (m_nPoint >= 2) {
        if (CZlArc* arc = ckGetWorkArc()) {
            dc.kDrawOpLine(m_pvtPoint[0], m_pvtPoint[2], R2_COPYPEN, pen);
            arc->czDraw(dc);
        }
    }
}

BOOL CKOpCalAngle::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nPoint == 0 || !m_pvtPoint) return 0;
    if (m_nPoint == 1) {
        region.kExpand(m_pvtPoint[0]);
        region.kExpand(m_vtInput);
        return 1;
    }
    // The arc can bulge beyond the three points, so its own region is included as well as theirs.
    if (CZlArc* arc = ckGetWorkArc()) arc->ckCalReg2D(&region, nullptr);
    region.kExpand(3, m_pvtPoint);
    return 1;
}

int CKOpCalAngle::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Slot 0 holds the full-width switch and slot 1 the mode; the other two commands use the same
    // layout, with a mode range of 0 to 2.
    pack->ckExchangeInt(0, m_bFullWidth, 0, 1, 0);
    pack->ckExchangeInt(1, m_nAngleMode, 0, 1, 0);
    return 1;
}

// Abandons a measurement in progress, because its points have different meanings in the two modes.
// The last result is kept.
void CKOpCalAngle::ckSetAngleMode(int mode) {
    // Has to come before the step is cleared, since at step 0 the overlay reports no region.
    ckRedrawOpe(0);
    m_nAngleMode = mode ? 1 : 0;
    m_nPoint = 0;
    BOOL two = m_nAngleMode == 0 ? 1 : 0;
    BOOL three = m_nAngleMode;
    ckExCheck(this, 0, kCalItemButton1, two);
    ckExCheck(this, 0, kCalItemButton2, three);
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    ckShowStatus();
}

// No text needs rebuilding here: ckAngleText formats the stored number again when the result is
// shown.
void CKOpCalAngle::ckToggleFullWidth() {
    m_bFullWidth = m_bFullWidth ? 0 : 1;
    calWriteCheck(this, kCalItemFullWidth, m_bFullWidth);
    calmeasure::showResult(this, 0);
}

int CKOpCalAngle::ckAddStack() {
    const QString value = ckAngleText();
    return calmeasure::pushStack(m_bFullWidth ? QStringLiteral(u"角度　＝　") : QStringLiteral(u"角度 = "), value);
}

void CKOpCalAngle::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101: ckToggleFullWidth(); return;
    // The stack entry is made only with a result, matching the enabled state set in ckUpdateCmdUI.
    case 102: if (m_bHasResult) ckAddStack(); return;
    case 110: ckSetAngleMode(0); return;
    case 111: ckSetAngleMode(1); return;
    default: CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpCalAngle::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101: cmdUI->SetCheck(m_bFullWidth ? 1 : 0); return;
    case 102: cmdUI->Enable(m_bHasResult); return;
    case 110: cmdUI->SetCheck(m_nAngleMode == 0 ? 1 : 0); return;
    case 111: cmdUI->SetCheck(m_nAngleMode == 1 ? 1 : 0); return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}

const CKRBarItemDef* CKOpCalAngle::ckGetRBarDef() { return kCalAngleBar; }

void CKOpCalAngle::ckDoRBarExchange(CKRBarExchange* exchange) {
    QString text = ckAngleText();
    ckDDXText(exchange, kCalItemValue2, text, RBX_WRITEONLY);
    ckDDXCheck(exchange, kCalItemFullWidth, m_bFullWidth, RBX_WRITEONLY);
    BOOL two = m_nAngleMode == 0 ? 1 : 0;
    ckDDXCheck(exchange, kCalItemButton1, two, RBX_WRITEONLY);
    ckDDXCheck(exchange, kCalItemButton2, m_nAngleMode, RBX_WRITEONLY);
}

void CKOpCalAngle::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCalItemFullWidth, CN_COMMAND, [this](UINT) { ckToggleFullWidth(); })
        .On(kCalItemButton1, CN_COMMAND, [this](UINT) { ckSetAngleMode(0); })
        .On(kCalItemButton2, CN_COMMAND, [this](UINT) { ckSetAngleMode(1); })
        .On(kCalItemButton3, CN_COMMAND, [this](UINT) {
            // The handler checks for a result itself and does not rely on the button being
            // disabled.
            if (m_bHasResult) ckAddStack();
        });
    map.OnUpdate(kCalItemButton3, [this](CCmdUI* ui) { ui->Enable(m_bHasResult); });
    CKOperate::ckBuildMsgMap(map);
}

// ---------------------------------------------------------------- distance

CKOpCalDistance::CKOpCalDistance() { ckSetOverlayMode(1); }

BOOL CKOpCalDistance::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    m_dDist = 0.0;
    for (int i = 0; i < 3; ++i) m_pvtPoint[i] = {0.0, 0.0};
    return 1;
}

void CKOpCalDistance::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

// The first click sets the start, the second completes the measurement and returns the command to
// step 0. The distances are stored in drawing units; the unit scale is applied only when the texts
// are built.
int CKOpCalDistance::ckOnStep() {
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    tagDVT2D* p = m_pvtPoint;
    p[m_nPoint] = m_vtInput;
    if (m_nPoint == 0) {
        p[1] = p[0];
        ckSetCurPoint(p[0]);
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    const double dx = std::fabs(p[1].x - p[0].x), dy = std::fabs(p[1].y - p[0].y);
    const double d = std::hypot(dx, dy);
    // Coinciding points are refused: the step stays at 1 and the earlier result remains shown.
    if (d < 1e-10) return 1;
    // From (0,0) to (3,4), direction 0 gives 3 with Y zero, direction 1 gives 4 with X zero, and
    // direction 2 gives 5 with the parts 3 and 4.
    switch (m_nDirection) {
    case 0: m_dDist = dx, m_dDistX = dx, m_dDistY = 0.0; break;
    case 1: m_dDist = dy, m_dDistX = 0.0, m_dDistY = dy; break;
    default: m_dDist = d, m_dDistX = dx, m_dDistY = dy; break;
    }
    // The texts are cached here, so anything that alters their format has to build them again, as
    // ckToggleFullWidth does.
    m_strDist = ckDistText();
    m_strDistXY = ckDistXYText();
    m_nPoint = 0;
    const int result = CKOperate::ckOnStep();
    calmeasure::showResult(this, 0);
    return result;
}

// A distance of zero counts as no result and gives an empty text. That covers the state after
// initialization and also a vertical pair of points measured horizontally.
QString CKOpCalDistance::ckDistText() {
    if (!(m_dDist > 0.0)) return QString();
    return calmeasure::shown(calmeasure::valueText(m_dDist / ckGetUnitScale()), m_bFullWidth);
}

// Empty only when both parts are zero; a purely vertical measurement still shows X as zero beside
// Y.
QString CKOpCalDistance::ckDistXYText() {
    if (!(m_dDistX > 0.0) && m_dDistY == 0.0) return QString();
    const double f = ckGetUnitScale();
    const QString text = QStringLiteral("X=") + calmeasure::valueText(m_dDistX / f) + QStringLiteral(" , Y=") +
                         calmeasure::valueText(m_dDistY / f);
    return calmeasure::shown(text, m_bFullWidth);
}

void CKOpCalDistance::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint > 0 && m_pvtPoint)
        dc.kDrawOpLine(m_pvtPoint[0], m_pvtPoint[1], R2_COPYPEN, CKDC::sm_ckUI.m_pcPenOpe.get());
}

// Covers the rubber line from the first point to the cursor and reports nothing outside step 1.
BOOL CKOpCalDistance::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nPoint != 1 || !m_pvtPoint) return 0;
    region.kExpand(m_pvtPoint[0]);
    region.kExpand(m_vtInput);
    return 1;
}

int CKOpCalDistance::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_bFullWidth, 0, 1, 0);
    pack->ckExchangeInt(1, m_nDirection, 0, 2, 0);
    return 1;
}

// Ignores values outside 0 to 2 and the direction already set. A change drops a measurement in
// progress, but the last result is not converted; the new direction applies from the next
// measurement.
void CKOpCalDistance::ckSetDirection(int direction) {
    if (direction < 0 || direction > 2 || direction == m_nDirection) return;
    ckRedrawOpe(0);
    m_nDirection = direction;
    // The step is remembered because clearing it makes ckGetOpeReg2D report nothing, while the
    // area of the old rubber line still has to be redrawn.
    const int had = m_nPoint;
    m_nPoint = 0;
    ckShowStatus();
    if (had > 0 && m_pvtPoint) {
        CKDReg2D box;
        box.kPreReg();
        box.kExpand(m_pvtPoint[0]);
        box.kExpand(m_pvtPoint[1]);
        ckUpdateDrawHint4(&box);
    }
    ckUpdateOpeDraw(nullptr);
}

void CKOpCalDistance::ckToggleFullWidth() {
    m_bFullWidth = m_bFullWidth ? 0 : 1;
    // Both cached texts are rebuilt before showResult, which would otherwise display the previous
    // width.
    m_strDist = ckDistText();
    m_strDistXY = ckDistXYText();
    calWriteCheck(this, kCalItemFullWidth, m_bFullWidth);
    calmeasure::showResult(this, 0);
}

int CKOpCalDistance::ckAddStack(int which) {
    if (which == 0)
        return calmeasure::pushStack(m_bFullWidth ? QStringLiteral(u"距離　＝　") : QStringLiteral(u"距離 = "),
                                     m_strDist);
    return calmeasure::pushStack(m_bFullWidth ? QStringLiteral(u"方向距離　") : QStringLiteral(u"方向距離 "),
                                 m_strDistXY);
}

void CKOpCalDistance::ckSetCmdValue(int index, double value, int mode) {
    if (index == 101) return ckToggleFullWidth();
    if (index == 102 || index == 103) {
        // 102 adds the distance and 103 the X and Y parts. One check serves both, since in each
        // direction a zero distance also leaves both parts zero.
        if (!m_strDist.isEmpty()) ckAddStack(index - 102);
        return;
    }
    if (index >= 110 && index <= 112) {
        int i = index - 110;
        // The combo is written here because the choice did not come from the bar.
        ckExComboIndex(this, 0, kCalItemCombo, i);
        ckSetDirection(i);
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpCalDistance::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 101) return cmdUI->SetCheck(m_bFullWidth ? 1 : 0);
    if (index == 102 || index == 103) return cmdUI->Enable(!m_strDist.isEmpty());
    if (index >= 110 && index <= 112) return cmdUI->SetCheck(m_nDirection == index - 110 ? 1 : 0);
    CKOperate::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpCalDistance::ckGetRBarDef() { return kCalDistBar; }

void CKOpCalDistance::ckDoRBarExchange(CKRBarExchange* exchange) {
    ckDDXCheck(exchange, kCalItemFullWidth, m_bFullWidth, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalItemCombo, m_nDirection, RBX_WRITEONLY);
    ckDDXText(exchange, kCalItemValue1, m_strDist, RBX_WRITEONLY);
    ckDDXText(exchange, kCalItemValue2, m_strDistXY, RBX_WRITEONLY);
}

void CKOpCalDistance::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCalItemFullWidth, CN_COMMAND, [this](UINT) { ckToggleFullWidth(); })
        .On(kCalItemButton1, CN_COMMAND, [this](UINT) { ckAddStack(0); })
        .On(kCalItemButton2, CN_COMMAND, [this](UINT) { ckAddStack(1); })
        .On(kCalItemCombo, kCalSelChange, [this](UINT) {
            // Starts from the current direction; if the combo returns the same one, ckSetDirection
            // does nothing.
            int index = m_nDirection;
            if (ckExComboIndex(this, 1, kCalItemCombo, index)) ckSetDirection(index);
        });
    map.OnUpdate(kCalItemButton1, kCalItemButton2, [this](CCmdUI* ui) { ui->Enable(!m_strDist.isEmpty()); });
    CKOperate::ckBuildMsgMap(map);
}

// ---------------------------------------------------------------- coordinates

CKOpCalPoint::CKOpCalPoint() { ckSetOverlayMode(1); }

BOOL CKOpCalPoint::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    (void)pointMax;
    m_vtInput = {0.0, 0.0};
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags);
}

// Each click is a complete measurement, so the step never leaves 0 here. When the list has reached
// kMaxPoints it is emptied, and collecting begins again with the new point.
int CKOpCalPoint::ckOnStep() {
    if (int(m_vtsPoints.size()) >= kMaxPoints) m_vtsPoints.clear();
    m_vtsPoints.push_back(m_vtInput);
    m_bHasResult = 1;
    m_nPoint = 0;
    const int result = CKOperate::ckOnStep();
    calmeasure::showResult(this, 0);
    return result;
}

// Axis 0 gives X and any other value Y, taken from the last point. The unit scale is applied on
// every call, so a changed scale shows up at the next refresh.
QString CKOpCalPoint::ckCoordText(int axis) {
    if (m_vtsPoints.empty()) return QString();
    const tagDVT2D& p = m_vtsPoints.back();
    return calmeasure::shown(calmeasure::valueText((axis ? p.y : p.x) / ckGetUnitScale()), m_bFullWidth);
}

// The single place that decides which marks are visible; drawing and region both use it and
// therefore agree.
std::vector<tagDVT2D> CKOpCalPoint::shownPoints() const {
    if (m_nShowMode == 2 || m_vtsPoints.empty()) return {};
    if (m_nShowMode == 0) return {m_vtsPoints.back()};
    return m_vtsPoints;
}

void CKOpCalPoint::ckOnDrawOpe(CKDC& dc) {
    for (const tagDVT2D& p : shownPoints()) {
        CZlPoint mark(p, 2);
        mark.czDraw(dc);
    }
}

BOOL CKOpCalPoint::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    const std::vector<tagDVT2D> points = shownPoints();
    for (const tagDVT2D& p : points) {
        CZlPoint mark(p, 2);
        // A mark's own region is used instead of the bare point, so that the whole drawn symbol is
        // redrawn.
        CKDReg2D r;
        r.kPreReg();
        mark.ckGetReg2D(&r);
        region.kExpand(r);
    }
    return points.empty() ? 0 : 1;
}

int CKOpCalPoint::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_bFullWidth, 0, 1, 0);
    pack->ckExchangeInt(1, m_nShowMode, 0, 2, 0);
    return 1;
}

// Only the display changes; the collected points are kept, so going from none to all brings the
// earlier marks back.
void CKOpCalPoint::ckSetShowMode(int mode) {
    if (mode < 0 || mode > 2 || mode == m_nShowMode) return;
    // The old marks are redrawn while the old mode still tells which ones they are.
    ckRedrawOpe(0);
    m_nShowMode = mode;
    ckUpdateOpeDraw(nullptr);
}

void CKOpCalPoint::ckToggleFullWidth() {
    m_bFullWidth = m_bFullWidth ? 0 : 1;
    calWriteCheck(this, kCalItemFullWidth, m_bFullWidth);
    calmeasure::showResult(this, 0);
}

// Adds both coordinates as one entry, separated by a comma that follows the chosen width, as the
// label does. X is empty only when no point was taken, and then Y is empty too, so one test is
// enough.
int CKOpCalPoint::ckAddStack() {
    const QString x = ckCoordText(0), y = ckCoordText(1);
    if (x.isEmpty()) return 0;
    if (m_bFullWidth) return calmeasure::pushStack(QStringLiteral(u"座標：　"), x + QStringLiteral(u"，") + y);
    return calmeasure::pushStack(QStringLiteral(u"座標: "), x + QStringLiteral(",") + y);
}

void CKOpCalPoint::ckSetCmdValue(int index, double value, int mode) {
    if (index == 101) return ckToggleFullWidth();
    if (index == 102) {
        if (m_bHasResult) ckAddStack();
        return;
    }
    if (index >= 110 && index <= 112) {
        // Commands 110 to 112 map to the modes 0 to 2, and the combo is brought into line before
        // the mode is set.
        int i = index - 110;
        ckExComboIndex(this, 0, kCalItemCombo, i);
        ckSetShowMode(i);
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpCalPoint::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 101) return cmdUI->SetCheck(m_bFullWidth ? 1 : 0);
    if (index == 102) return cmdUI->Enable(m_bHasResult);
    if (index >= 110 && index <= 112) return cmdUI->SetCheck(m_nShowMode == index - 110 ? 1 : 0);
    CKOperate::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpCalPoint::ckGetRBarDef() { return kCalPointBar; }

// The coordinates are formatted afresh for each exchange, so the bar needs no cached text.
void CKOpCalPoint::ckDoRBarExchange(CKRBarExchange* exchange) {
    ckDDXCheck(exchange, kCalItemFullWidth, m_bFullWidth, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalItemCombo, m_nShowMode, RBX_WRITEONLY);
    QString x = ckCoordText(0), y = ckCoordText(1);
    ckDDXText(exchange, kCalItemValue1, x, RBX_WRITEONLY);
    ckDDXText(exchange, kCalItemValue2, y, RBX_WRITEONLY);
}

void CKOpCalPoint::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCalItemFullWidth, CN_COMMAND, [this](UINT) { ckToggleFullWidth(); })
        .On(kCalItemButton1, CN_COMMAND, [this](UINT) {
            if (m_bHasResult) ckAddStack();
        })
        .On(kCalItemCombo, kCalSelChange, [this](UINT) {
            int index = m_nShowMode;
            if (ckExComboIndex(this, 1, kCalItemCombo, index)) ckSetShowMode(index);
        });
    // Keeps the stack button disabled until the first point has been taken.
    map.OnUpdate(kCalItemButton1, [this](CCmdUI* ui) { ui->Enable(m_bHasResult); });
    CKOperate::ckBuildMsgMap(map);
}
