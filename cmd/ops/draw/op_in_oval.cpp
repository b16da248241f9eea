/*
 * Runs two interactive drawing commands, one for an ellipse and one for an elliptic arc laid on an
 * ellipse. Clicks, pointer moves and values typed in the option bar all lead to one of two
 * calculations, centre-based or three-point, which work on the shared m_oval and the step count
 * m_nPoint. A calculation returns 10 when the ellipse is complete, and otherwise the number of
 * steps to advance. Completion goes through the virtual ckOnOvalDone: the ellipse command stores a
 * copy and restarts, while the arc command moves on to step 3 and asks for a start and an end.
 * Angles shown to the user are in degrees and those in m_oval in radians, so code that changes one
 * must change the other.
 */
#include "cmd/ops/draw/op_in_oval.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/tangent_circ.h"
#include "ui/kit/win_msg.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest length that counts as a real radius or distance; shorter values are treated as no
// input.
constexpr double kOvalZero = 1e-6;
constexpr double kOvalPi = 3.14159265358979323846;
constexpr double kOvalRadPerDeg = 0.017453292519943295;
constexpr double kOvalDegPerRad = 57.29577951308232;
constexpr UINT kOvalMkShift = 0x4;
// Written to m_uNaviEnt while a tangent solution exists under the pointer.
constexpr unsigned kOvalNaviTangent = 0xA00;
constexpr int kOvalEdited = 1; // a value typed and confirmed, or chosen from a combo's list
constexpr int kOvalEnter = 5;  // Enter in a plain edit

// These ids must agree with the bare numbers in the bar tables below and in the OnUpdate lists of
// the two ckBuildMsgMap methods, for example 164 for the first radius and 31 for the ratio.
enum OvalBarItem : int {
    kOvalItemFinish = 7,
    kOvalItemRatio = 31,
    kOvalItemMinorMode = 46,
    kOvalItemTangent = 51,
    kOvalItemLoadStyle = 60,
    kOvalItemR1 = 164,
    kOvalItemR2 = 165,
    kOvalItemProj = 174,
    kOvalItemRot = 175,
    kOvalItemStart = 176,
    kOvalItemEnd = 177
};

double ovalDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }
tagDVT2D ovalDir(double radians) { return {std::cos(radians), std::sin(radians)}; }

// The three ellipse layouts share their head and tail and differ in the box for the second
// measure, so an item common to them is changed once, in these macros.
#define TVAN_OVAL_ATTRS                                                                                                \
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr}, {98, 54, 0, 0, {}, nullptr},                             \
        {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr}
#define TVAN_OVAL_HEAD                                                                                                 \
    TVAN_OVAL_ATTRS, {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"}, {1, 8, 0, 0, {}, nullptr},                        \
        {51, 0, 0, 0, rbBitmap(9026), u"接物"}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"半径1:"), nullptr},  \
        {164, 44, RBF_TABSTOP, 0, {}, nullptr}, {109, 0, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}
// The closing item with id 0 ends the table, so this macro has to stay last in each layout that
// uses it.
#define TVAN_OVAL_TAIL                                                                                                 \
    {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"回転角:"), nullptr}, {175, 44, RBF_TABSTOP, 0, {}, nullptr},     \
        {117, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}

// Chosen for minor mode 0, where the second radius is given as a length. The combo 46 lists the
// three modes in the order of m_nMinorMode: radius, projection angle, flatness ratio.
const CKRBarItemDef kOvalBarR2[] = {TVAN_OVAL_HEAD,
                                    {46, 21, 0, 0, rbText(u"半径2\n投影角\n偏平率"), nullptr},
                                    {4, 0, 0, 0, rbText(u":"), nullptr},
                                    {165, 44, RBF_TABSTOP, 0, {}, nullptr},
                                    {110, 0, 0, 0, {}, nullptr},
                                    TVAN_OVAL_TAIL};
const CKRBarItemDef kOvalBarProj[] = {TVAN_OVAL_HEAD,
                                      {46, 25, 0, 0, rbText(u"半径2\n投影角\n偏平率"), nullptr},
                                      {4, 0, 0, 0, rbText(u":"), nullptr},
                                      {174, 44, RBF_TABSTOP, 0, {}, nullptr},
                                      {116, 0, 0, 0, {}, nullptr},
                                      TVAN_OVAL_TAIL};
const CKRBarItemDef kOvalBarRatio[] = {TVAN_OVAL_HEAD,
                                       {46, 25, 0, 0, rbText(u"半径2\n投影角\n偏平率"), nullptr},
                                       {4, 0, 0, 0, rbText(u":"), nullptr},
                                       {31, 44, 0x48, 0, {}, nullptr},
                                       TVAN_OVAL_TAIL};
// Three clicked points fix the whole ellipse, so this layout has no value boxes; code that touches
// those boxes has to cope with their absence, as writeLocks does.
const CKRBarItemDef kOvalBarThree[] = {{91, 20, 0, 0, {}, nullptr},
                                       {99, 35, 0, 0, {}, nullptr},
                                       {98, 54, 0, 0, {}, nullptr},
                                       {97, 20, 0, 0, {}, nullptr},
                                       {135, 30, RBF_TABSTOP, 0, {}, nullptr},
                                       {3, 8, 0, 0, {}, nullptr},
                                       {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                       {1, 8, 0, 0, {}, nullptr},
                                       {51, 0, 0, 0, rbBitmap(9026), u"接物"},
                                       {0, 0, 0, 0, {}, nullptr}};
// Layout for steps 3 and 4 of the arc command, where the ellipse is settled and just the two end
// angles are open.
const CKRBarItemDef kEarcBarArc[] = {TVAN_OVAL_ATTRS,
                                     {4, 0, 0, 0, rbText(u"開始角:"), nullptr},
                                     {176, 44, RBF_TABSTOP, 0, {}, nullptr},
                                     {118, 0, 0, 0, {}, nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"終了角:"), nullptr},
                                     {177, 44, RBF_TABSTOP, 0, {}, nullptr},
                                     {119, 0, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
#undef TVAN_OVAL_ATTRS
#undef TVAN_OVAL_HEAD
#undef TVAN_OVAL_TAIL

// The first argument selects the construction: nonzero means three points, zero or an empty list
// means centre and radii. The caller receives a newly allocated object.
CKOperate* makeWithMode(const std::vector<int>& args, bool arc) {
    const int mode = args.empty() ? 0 : args[0];
    if (arc) return new CKOpInEarc(mode);
    return new CKOpInOval(mode);
}
// Registration happens as a side effect of constructing these namespace-scope objects, under the
// name given as the string.
const CKOpMakerRegistration kRegInOval("CKOpInOval", [](const std::vector<int>& a) { return makeWithMode(a, false); });
const CKOpMakerRegistration kRegInEarc("CKOpInEarc", [](const std::vector<int>& a) { return makeWithMode(a, true); });

} // namespace

// Projects pts[0] and pts[1] onto the ellipse and makes them the arc's ends. The two points must
// lie next to each other in memory, as callers pass &pt(3) and rely on pt(4) following it. The arc
// is left untouched on failure.
bool kSetEarcEndsByPrj(CZlOval& oval, CZlEarc& arc, const tagDVT2D* pts) {
    tagDVT2D s{0.0, 0.0}, e{0.0, 0.0};
    if (!pts || !oval.ckGetNearPrjVt(&pts[0], &s) || !oval.ckGetNearPrjVt(&pts[1], &e)) return false;
    const double dx = s.x - e.x, dy = s.y - e.y;
    // The squared distance is compared, so ends closer than 0.001 count as the same point and no
    // arc is set.
    if (dx * dx + dy * dy < 1e-6) return false;
    arc.vs() = s;
    arc.ve() = e;
    arc.dir = 1;
    return true;
}

// ---- the ellipse command: life cycle ----

CKOpInOval::CKOpInOval(int threePoint) : m_bThreePoint(threePoint ? 1 : 0) {
    m_oval.vc = {0.0, 0.0};
    m_oval.a = 200.0;
    m_oval.b = 100.0;
    m_oval.angle = 0.0;
    ckSetOverlayMode(1);
}

CKOpInOval::~CKOpInOval() = default;

// Loads the default attributes into m_oval and puts its angle in step with m_dRotation.
BOOL CKOpInOval::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    // Five points are requested whatever the caller passes: the ellipse uses slots 0 to 2 and the
    // derived arc command slots 3 and 4.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    m_oval.ckLoadDefAttr(base, 0xffff);
    pt(2) = pt(1) = pt(0) = m_oval.vc;
    m_oval.angle = m_dRotation * kOvalRadPerDeg;
    return 1;
}

// The step count has to be zero before the base class restarts. Locks and radii are not reset
// here, so the next ellipse starts with the same fixed values.
BOOL CKOpInOval::ckRestart(int flag) {
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

// Steps back through the base class, then passes over a step that had nothing to ask.
int CKOpInOval::ckBackStep(int n) {
    const int result = CKOperate::ckBackStep(n);
    if (result < 0) return result;
    // With the first radius and the rotation both locked, placing the centre jumps from step 0 to
    // step 2. Going back to step 1 would ask for a point that decides nothing, so the count goes
    // on to 0.
    if (!m_bThreePoint && m_nPoint == 1 && m_bLockR1 && m_bLockRot) m_nPoint = 0;
    ckRefreshPropSheet(1, 1);
    return m_nPoint;
}

_CZlEntAttr* CKOpInOval::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_oval;
}

UINT CKOpInOval::ckGetStepMessageID() {
    if (ckIsTangentInput()) return 10712;
    if (!m_bThreePoint && m_nPoint == 0) return 10710;
    return m_nPoint <= 1 ? 10772 : 10883;
}

void CKOpInOval::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_oval.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

// Step 1 is the one step measured from an earlier point: the first axis end in three-point mode,
// the centre otherwise. The pointer refers to a member, so it is not the caller's to free.
tagDVT2D* CKOpInOval::ckGetStepBasePointPtr() {
    if (m_nPoint != 1) return nullptr;
    return m_bThreePoint ? &pt(0) : &m_oval.vc;
}

// The value 2 marks tangent input at steps 1 and 2. ckOnMovePoint and ckClearNaviState compare
// against it to decide which of them does the calculation.
unsigned CKOpInOval::ckGetPmodeFlags() {
    return ((m_nPoint == 1 || m_nPoint == 2) && ckIsTangentInput()) ? 2u : 0x201u;
}

// ---- the calculations ----

BOOL CKOpInOval::ckIsTangentInput() {
    const bool asked = m_bTangentMode || kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kOvalMkShift);
    // A tangent solution sets the rotation itself, so it cannot be combined with a locked
    // rotation.
    if (!asked || m_bLockRot) return 0;
    if (m_bThreePoint) return m_nPoint == 2 ? 1 : 0;
    // At step 1 exactly one radius must be locked: the solver needs one radius to start from and
    // supplies the other. With both locked, or neither, there is no such problem to solve.
    if (m_nPoint == 1) return ((m_bLockR1 != 0) != (m_bLockR2 != 0)) ? 1 : 0;
    return m_nPoint == 2 ? 1 : 0;
}

// Brings the projection angle and the ratio in line with the radii, then writes the box of the
// current minor mode. Call it after a change to either radius.
void CKOpInOval::ckUpdateDerived() {
    const double a = m_oval.a, b = m_oval.b;
    if (a > kOvalZero && b > kOvalZero) {
        // Smaller over larger keeps q at or below 1, so acos stays in its domain even when b is
        // the longer radius. With a = 200 and b = 100, q is 0.5, giving 60 degrees and a ratio of
        // 0.5. Locked values are kept as the user gave them.
        const double q = std::min(a, b) / std::max(a, b);
        if (!m_bLockProj) m_dProjAngle = std::clamp(std::acos(q) * kOvalDegPerRad, 0.001, 90.0);
        if (!m_bLockRatio) m_dRatio = std::clamp(q, 1e-6, 1.0);
    }
    switch (m_nMinorMode) {
    case 0: {
        double v = m_oval.b;
        ckExLength2(this, 0, kOvalItemR2, v);
        break;
    }
    case 1: {
        double v = m_dProjAngle;
        ckExAngle(this, 0, kOvalItemProj, v);
        break;
    }
    default: {
        // Rounding applies to the displayed copy alone; m_dRatio keeps its full precision for the
        // geometry. With 2 decimals, f is 100 and 0.3333 is shown as 0.33.
        const double f = std::pow(10.0, std::clamp(CKUi::sm_nDecS, 0, 15));
        double v = std::round(m_dRatio * f) / f;
        ckExDouble(this, 0, kOvalItemRatio, v);
        break;
    }
    }
}

// Finds the ellipse around the fixed centre that touches ent near the pick, starting from one
// known radius. It returns 10 on success and 0 otherwise, and m_oval stays unchanged on failure.
int CKOpInOval::ckCalcTangentOval(CZlEnt* ent, const tagDVT2D& pick) {
    // The known radius is b when the second radius is locked, and otherwise a, which is either
    // locked or fixed by an earlier step.
    const double given = m_bLockR2 ? m_oval.b : m_oval.a;
    if (!ent || given < kOvalZero) return 0;
    tagDVT2D vec{0.0, 0.0};
    double other = 0.0, kept = 0.0, angle = 0.0;
    if (!_kCalcTangentOvalCrT(given, &m_oval.vc, &pick, ent, &vec, &other, &kept, &angle) || other < kOvalZero)
        return 0;
    if (m_bLockR2) {
        m_oval.a = other;
        m_oval.angle = angle;
    } else {
        m_oval.b = other;
        // The solver's angle is taken as the direction of the computed axis. Here that axis is b,
        // so the angle of a lies a quarter turn back: a result of 120 degrees stores 30.
        m_oval.angle = angle - kOvalPi / 2.0;
    }
    m_dRotation = kNormDegrees(m_oval.angle * kOvalDegPerRad);
    ckUpdateDerived();
    return 10;
}

// Updates m_oval from the current input for the present step. It returns 10 when the ellipse is
// complete, and otherwise how many steps to advance, 0 meaning stay. The lock setters pass follow
// = 0 so that a typed value does not turn the ellipse towards the pointer; clicks and moves pass
// 1.
int CKOpInOval::ckCalcCentreOval(CZlEnt* ent, int follow) {
    const tagDVT2D P = m_vtInput;
    const bool minor = ckHasMinorLock() != 0;
    int result = 0;
    // Tangent solving uses the raw mouse position as the pick, not the processed input point in P.
    if (ent && ((m_nPoint == 1 && (m_bLockR1 || m_bLockR2)) || m_nPoint == 2))
        return ckCalcTangentOval(ent, m_vtMouse) == 10 ? 10 : 0;
    // Both ends of the guide line start at the input point; equal ends mean that ckOnDrawOpe draws
    // no line.
    m_vtAxis0 = m_vtAxis1 = P;
    if (m_nPoint == 0) {
        m_oval.vc = P;
        result = 1;
        // Locks shorten the sequence. Radius, second measure and rotation all locked complete the
        // ellipse with the centre click; radius and rotation alone skip step 1 and leave the
        // second radius to ask for.
        if (m_bLockR1) {
            if (minor && m_bLockRot)
                result = 10;
            else if (m_bLockRot)
                result = 2;
        }
        if (m_bLockR1 || m_bLockR2) {
            // Without a locked rotation there is no direction yet, so the guide is laid along the
            // x axis.
            const tagDVT2D u = m_bLockRot ? ovalDir(m_oval.angle) : tagDVT2D{1.0, 0.0};
            if (m_bLockR1 && minor) {
                m_vtAxis0 = P;
                m_vtAxis1 = {P.x + m_oval.a * u.x, P.y + m_oval.a * u.y};
            } else {
                // The guide spans the full diameter of the locked axis. The second radius is
                // perpendicular to u: with u = (1, 0) and b = 100 the offset is (0, 100).
                const tagDVT2D v = m_bLockR1 ? tagDVT2D{m_oval.a * u.x, m_oval.a * u.y}
                                             : tagDVT2D{-m_oval.b * u.y, m_oval.b * u.x};
                m_vtAxis0 = {P.x + v.x, P.y + v.y};
                m_vtAxis1 = {P.x - v.x, P.y - v.y};
            }
        }
    } else if (m_nPoint == 1) {
        // Step 1 takes the distance from the centre as the first radius, unless that is locked,
        // and the direction as the rotation. The step is complete with 10 if a second measure is
        // locked and the rotation is known, and otherwise moves on by 1.
        const tagDVT2D d{P.x - m_oval.vc.x, P.y - m_oval.vc.y};
        const double len = std::hypot(d.x, d.y);
        if (!m_bLockR1) {
            m_oval.a = len;
            // The second radius follows the mode even when its value is not locked, so the preview
            // keeps its proportions. For a = 200, a projection angle of 60 degrees gives b = 200 *
            // 0.5 = 100, as does a ratio of 0.5.
            if (m_nMinorMode == 1) m_oval.b = m_oval.a * std::cos(m_dProjAngle * kOvalRadPerDeg);
            if (m_nMinorMode == 2) m_oval.b = m_oval.a * m_dRatio;
        }
        // A pointer lying on the centre has no direction, so the previous angle is kept.
        if (!m_bLockRot && follow && len >= kOvalZero) {
            m_oval.angle = std::atan2(d.y, d.x);
            m_dRotation = kNormDegrees(m_oval.angle * kOvalDegPerRad);
        }
        ckUpdateDerived();
        // A vertex on the centre gives no direction.
        if (m_oval.a > kOvalZero && (len >= kOvalZero || m_bLockRot)) result = (minor && (m_bLockRot || follow)) ? 10 : 1;
        const tagDVT2D u = ovalDir(m_oval.angle);
        m_vtAxis0 = m_oval.vc;
        m_vtAxis1 = {m_oval.vc.x + m_oval.a * u.x, m_oval.vc.y + m_oval.a * u.y};
    } else if (m_nPoint == 2) {
        if (!m_bLockR2) {
            const bool fromProj = m_nMinorMode == 1 && m_bLockProj;
            const bool fromRatio = m_nMinorMode == 2 && m_bLockRatio;
            // A locked angle or ratio outranks the pointer: b is worked out from a and the click
            // position does not matter.
            if (fromProj || fromRatio) {
                m_oval.b = fromProj ? m_oval.a * std::cos(m_dProjAngle * kOvalRadPerDeg) : m_oval.a * m_dRatio;
                if (m_bLockR1) m_bLockR2 = 1;
                ckUpdateDerived();
                if (m_oval.b > kOvalZero) result = 10;
            } else {
                // With no locked measure, b is the distance from the input point to the line of
                // the first axis. A second point on that line is needed, here the end of the axis;
                // its direction is the current rotation.
                const tagDVT2D u = ovalDir(m_oval.angle);
                const tagDVT2D far{m_oval.vc.x + m_oval.a * u.x, m_oval.vc.y + m_oval.a * u.y};
                tagDVT2D foot{0.0, 0.0};
                double t = 0.0;
                _kGetPrjVt_Line(&P, &m_oval.vc, &far, &foot, &t);
                m_oval.b = ovalDist(P, foot);
                ckUpdateDerived();
                if (m_oval.b > kOvalZero) result = 10;
            }
        } else if (!m_bLockRot && follow) {
            // Reached when both radii are settled and just the rotation is open. The pointer turns
            // the ellipse, but the result stays 0 during the move; ckOnStep raises the step to 3
            // first when both radii are locked, and so takes the last branch and finishes.
            const tagDVT2D d{P.x - m_oval.vc.x, P.y - m_oval.vc.y};
            if (std::hypot(d.x, d.y) >= kOvalZero) {
                m_oval.angle = std::atan2(d.y, d.x);
                m_dRotation = kNormDegrees(m_oval.angle * kOvalDegPerRad);
            }
            ckUpdateDerived();
        } else {
            result = 10;
        }
    } else {
        ckUpdateDerived();
        result = 10;
    }
    // Three locked values define the ellipse whatever the step has worked out, so a result of 0, 1
    // or nothing usable still becomes complete.
    if (result <= 1 && m_bLockR1 && m_bLockR2 && m_bLockRot) result = 10;
    return result;
}

// Builds the ellipse from both ends of the first axis and a third point that sets the second
// radius. The return value has the same meaning as in ckCalcCentreOval.
int CKOpInOval::ckCalcThreePointOval(CZlEnt* ent) {
    const tagDVT2D P = m_vtInput;
    switch (m_nPoint) {
    case 0:
        pt(0) = pt(1) = P;
        return 1;
    case 1: {
        pt(1) = pt(2) = P;
        // Points (0, 0) and (6, 8) give a radius of 5 and the centre (3, 4). Coinciding points
        // return 0, so the command keeps asking for the second end.
        const tagDVT2D d{pt(1).x - pt(0).x, pt(1).y - pt(0).y};
        const double half = std::hypot(d.x, d.y) / 2.0;
        if (half <= kOvalZero) return 0;
        m_oval.a = half;
        // The second radius is unknown until step 2, and zero makes ckGetPreviewEnt return no
        // ellipse in the meantime.
        m_oval.b = 0.0;
        double angle = std::atan2(d.y, d.x);
        // Brings the range of atan2 from -pi to pi up to 0 to 2 pi.
        if (angle < 0.0) angle += 2.0 * kOvalPi;
        m_oval.angle = angle;
        m_dRotation = kNormDegrees(angle * kOvalDegPerRad);
        m_oval.vc = {(pt(0).x + pt(1).x) / 2.0, (pt(0).y + pt(1).y) / 2.0};
        return 1;
    }
    case 2: {
        if (ent) return ckCalcTangentOval(ent, m_vtMouse) == 10 ? 10 : 0;
        const tagDVT2D u = ovalDir(m_oval.angle);
        // The 100 units are arbitrary: the projection needs a second point on the axis line, and
        // the foot does not depend on how far away it is.
        const tagDVT2D far{m_oval.vc.x + 100.0 * u.x, m_oval.vc.y + 100.0 * u.y};
        tagDVT2D foot{0.0, 0.0};
        double t = 0.0;
        _kGetPrjVt_Line(&P, &m_oval.vc, &far, &foot, &t);
        m_oval.b = ovalDist(P, foot);
        ckUpdateDerived();
        return m_oval.b > kOvalZero ? 10 : 0;
    }
    default: return 10;
    }
}

// Looks for an object at the point that an ellipse can be made tangent to, and returns null when
// there is no group or no hit.
CZlEnt* CKOpInOval::ckTangentObjectAt(const tagDVT2D& point) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* found = nullptr;
    int index = -1;
    if (!grp->ckSelObjTangent(&point, &found, &index, 0, 1, 1, 0)) return nullptr;
    return found;
}

// ---- steps ----

int CKOpInOval::ckOnStep() {
    if (!m_pvtPoint || m_nPoint >= 3) return CKOperate::ckOnStep();
    CZlEnt* ent = nullptr;
    if (ckIsTangentInput()) {
        ent = ckTangentObjectAt(m_vtMouse);
        // In tangent mode a click that hits no object is not used as a plain point; the step stays
        // where it is.
        if (!ent) return CKOperate::ckOnStep();
    }
    int b = 0;
    if (m_bThreePoint) {
        b = ckCalcThreePointOval(ent);
    } else {
        // With both radii locked, step 2 had just the rotation to choose, and the pointer moves
        // have set it already. Step 3 makes ckCalcCentreOval return 10 without changing the angle.
        if (m_nPoint == 2 && m_bLockR1 && m_bLockR2) m_nPoint = 3;
        b = ckCalcCentreOval(ent, 1);
    }
    if (b == 10) {
        // A return of 0 from ckOnOvalDone means that the command goes on with the same ellipse, so
        // it must not be restarted.
        if (ckOnOvalDone()) ckRestart(1);
    } else {
        m_nPoint += b;
        ckSetCurPoint(m_vtInput);
    }
    return CKOperate::ckOnStep();
}

// Stores the finished ellipse in the current group. A nonzero return asks the caller to restart
// the command, and is also given when there is no group or base to write to.
int CKOpInOval::ckOnOvalDone() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 1;
    CKDReg2D reg;
    reg.kPreReg();
    m_oval.ckCalReg2D(&reg, grp);
    // The insertion has to sit between ckOnCmdBegin and ckOnCmdEnd so that it is recorded as one
    // command.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    // A duplicate is inserted because m_oval is a member of this command and goes on serving as
    // the working shape for the next ellipse.
    auto* copy = static_cast<CZlEnt*>(m_oval.ckDup(nullptr));
    const int index = grp->ckInc(copy, 0, 0, nullptr);
    m_navi.ckAddTouchEnt(index);
    m_pBase->ckOnCmdEnd(1, nullptr);
    ckSetModifiedFlag(1);
    ckUpdateViewsHint16(index, index, 0);
    if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    ckRedrawOpe(0);
    ckSetCurPoint(m_vtInput);
    return 1;
}

// Completion from the option bar, with the same restart rule as a click in ckOnStep.
void CKOpInOval::ckMakeOval() {
    if (ckOnOvalDone()) ckRestart(1);
}

// Gives the shape to draw while input is going on, or null when there is none yet. The result
// points to a member and must not be freed.
CZlEnt* CKOpInOval::ckGetPreviewEnt() {
    if (m_oval.a <= kOvalZero || m_oval.b <= kOvalZero) return nullptr;
    bool show = false;
    if (m_bThreePoint)
        show = m_nPoint > 1;
    else
        show = m_nPoint > 0 || (m_bLockR1 && ckHasMinorLock());
    return show ? &m_oval : nullptr;
}

void CKOpInOval::ckOnMovePoint(UINT flags) {
    // During tangent input the calculation is left to ckClearNaviState, which looks up the object;
    // running the free-point version here would overwrite its result.
    if (ckGetPmodeFlags() != 2 && m_pvtPoint && m_nPoint < 3) {
        const int r = m_bThreePoint ? ckCalcThreePointOval(nullptr) : ckCalcCentreOval(nullptr, 1);
        m_bPreviewOK = r > 0 ? 1 : 0;
    }
    // The box helpers take the value by variable, so copies are passed and the geometry keeps its
    // unrounded values.
    double a = m_oval.a, b = m_oval.b, proj = m_dProjAngle, rot = m_dRotation;
    if (!m_bThreePoint) {
        ckExLength2(this, 0, kOvalItemR1, a);
        if (m_nMinorMode == 0) ckExLength2(this, 0, kOvalItemR2, b);
        if (m_nMinorMode == 1) ckExAngle(this, 0, kOvalItemProj, proj);
        ckExAngle(this, 0, kOvalItemRot, rot);
    }
    CKOperate::ckOnMovePoint(flags);
}

// Besides clearing the marker, this recalculates the current step, with the object under the
// pointer in tangent mode. The marker and m_bPreviewOK are set when an object was found and a
// solution exists.
void CKOpInOval::ckClearNaviState() {
    m_bPreviewOK = 0;
    unsigned state = 0;
    if (m_pvtPoint && m_nPoint < 3) {
        CZlEnt* ent = nullptr;
        if (ckGetPmodeFlags() == 2) {
            ent = ckTangentObjectAt(m_vtMouse);
            if (ent) m_vtCursor = m_vtMouse;
        }
        const int r = m_bThreePoint ? ckCalcThreePointOval(ent) : ckCalcCentreOval(ent, 1);
        if (r > 0 && ent) {
            state = kOvalNaviTangent;
            m_bPreviewOK = 1;
        }
    }
    m_navi.m_uNaviEnt = state;
}

// ---- drawing ----

void CKOpInOval::ckOnDrawOpe(CKDC& dc) {
    CPen* dotted = CKDC::sm_ckUI.m_pcPenOpeDot.get();
    CZlEnt* preview = ckGetPreviewEnt();
    // A confirmed preview is drawn as a normal entity, an unconfirmed one with the dotted pen.
    const auto drawPreview = [&] {
        if (!preview) return;
        if (m_bPreviewOK)
            preview->czDraw(dc);
        else if (m_nPoint < ckGetInputCount() + 2)
            preview->ckDrawOpZlEntWithFont(&dc, 13, dotted);
    };
    if (m_bThreePoint) {
        if (m_nPoint == 1) dc.kDrawOpLine(pt(0), pt(1), 13, dotted);
        if (m_nPoint >= 2) drawPreview();
        // The centre is the midpoint of the first axis, calculated in step 1 of
        // ckCalcThreePointOval.
        if (m_nPoint >= 1) dc.kDrawOpMarkX(m_oval.vc, 6, CKDC::sm_ckUI.m_pcPenOpe.get(), 0);
        return;
    }
    drawPreview();
    if (m_nPoint >= 2) {
        dc.kDrawOpMarkX(m_oval.vc, 6, CKDC::sm_ckUI.m_pcPenOpe.get(), 0);
        return;
    }
    if (m_vtAxis0.x != m_vtAxis1.x || m_vtAxis0.y != m_vtAxis1.y) dc.kDrawOpLine(m_vtAxis0, m_vtAxis1, 13, dotted);
}

// Collects the area covered by the temporary drawing. It has to follow ckOnDrawOpe: a guide line
// drawn there but left out here would fall outside the reported region. Returns 0 when nothing is
// shown.
BOOL CKOpInOval::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    bool any = false;
    if (m_nPoint <= 1 && m_pvtPoint) {
        if (m_bThreePoint) {
            region.kExpand(pt(0));
            region.kExpand(pt(1));
        } else {
            region.kExpand(m_vtAxis0);
            region.kExpand(m_vtAxis1);
        }
        any = true;
    }
    if (CZlEnt* e = ckGetPreviewEnt()) {
        CKDReg2D r;
        r.kPreReg();
        e->ckCalReg2D(&r, ckThisEntGrp());
        region.kExpand(r);
        region.kExpand(m_oval.vc);
        any = true;
    }
    return any ? 1 : 0;
}

// ---- locks ----

void CKOpInOval::ckSetLockR1(int lock, double value) {
    ckRedrawOpe(0);
    m_bLockR1 = 0;
    if (lock && value >= kOvalZero) {
        m_oval.a = value;
        m_bLockR1 = 1;
        // A locked angle or ratio ties b to a, so a new radius must change both. With the ratio
        // locked at 0.5, typing 300 gives b = 150. A locked second radius stays as it is.
        if (!m_bLockR2) {
            if (m_bLockProj) m_oval.b = value * std::cos(m_dProjAngle * kOvalRadPerDeg);
            if (m_bLockRatio) m_oval.b = value * m_dRatio;
        }
        ckUpdateDerived();
    }
    const int b = ckCalcCentreOval(nullptr, 0);
    // From step 1 the centre is already placed, so a complete ellipse can be stored at once. At
    // step 0 it still has to wait for the centre click.
    if (b == 10 && m_nPoint >= 1) {
        ckMakeOval();
        return;
    }
    adjustStepAfterLock(m_bLockR1, m_bLockRot, b, kOvalItemR2, 1);
}

// The second radius, the projection angle and the ratio are three ways to give one quantity, so at
// most one of them stays locked here.
void CKOpInOval::ckSetLockR2(int lock, double value) {
    ckRedrawOpe(0);
    m_bLockProj = m_bLockRatio = m_bLockR2 = 0;
    if (lock && value >= kOvalZero) {
        m_oval.b = value;
        m_bLockR2 = 1;
        ckUpdateDerived();
    }
    const int b = ckCalcCentreOval(nullptr, 0);
    if (b == 10 && m_nPoint > 1) {
        ckMakeOval();
        return;
    }
    // At step 0 or 1 a complete ellipse is redrawn but not stored; the next click confirms it.
    if (b == 10) {
        ckUpdateOpeDraw(nullptr);
        return;
    }
    adjustStepAfterLock(m_bLockR2, m_bLockR1, b, kOvalItemRot, 2);
}

void CKOpInOval::ckSetLockProj(int lock, double value) { setMinorLock(1, lock, value); }
void CKOpInOval::ckSetLockRatio(int lock, double value) { setMinorLock(2, lock, value); }

// Common part of the projection and ratio locks: mode 1 is the angle in degrees, mode 2 the ratio.
// Both become a length by way of the first radius, so 60 degrees or 0.5 on a = 200 gives b = 100.
void CKOpInOval::setMinorLock(int mode, int lock, double value) {
    ckRedrawOpe(0);
    m_bLockProj = m_bLockRatio = m_bLockR2 = 0;
    if (lock) {
        (mode == 1 ? m_bLockProj : m_bLockRatio) = 1;
        (mode == 1 ? m_dProjAngle : m_dRatio) = value;
        if (m_oval.a >= kOvalZero) m_oval.b = m_oval.a * (mode == 1 ? std::cos(value * kOvalRadPerDeg) : value);
    }
    int b = 0;
    // The result counts just when the other values are known or the first axis is finished. In the
    // other case the calculation refreshes m_oval and b stays 0, which keeps step 1 in place
    // below.
    if ((m_bLockR1 && m_bLockRot) || m_nPoint > 1) {
        b = ckCalcCentreOval(nullptr, 0);
        if (b == 10 && m_nPoint >= 2) {
            ckMakeOval();
            return;
        }
    } else {
        ckCalcCentreOval(nullptr, 0);
    }
    adjustStepAfterLock(lock, 1, b, kOvalItemRot, 2);
}

// Locks the rotation to a value in degrees, or frees it.
void CKOpInOval::ckSetLockRot(int lock, double value) {
    ckRedrawOpe(0);
    if (lock) {
        m_bLockRot = 1;
        m_dRotation = value;
        m_oval.angle = value * kOvalRadPerDeg;
    } else {
        m_bLockRot = 0;
    }
    int b = 0;
    if (m_bLockR1 && m_bLockR2) {
        // Both radii are fixed and step 2 was waiting for the rotation, which has now been typed.
        // Moving to step 3 makes the calculation return 10, and the ellipse is stored without
        // another click.
        if (m_nPoint == 2) m_nPoint = 3;
        b = ckCalcCentreOval(nullptr, 0);
        if (b == 10 && m_nPoint >= 2) {
            ckMakeOval();
            return;
        }
    } else {
        ckCalcCentreOval(nullptr, 0);
    }
    adjustStepAfterLock(m_bLockRot, m_bLockR1, b, kOvalItemR2, 1);
}

// Moves the step count after a lock has changed. Locking at step 1 goes on to b + 1 if advance
// allows it: b = 1 leads to step 2, while b = 0 stays at 1 and just moves the focus. Releasing a
// lock goes back to the step that asks for the freed value, given by fallback.
void CKOpInOval::adjustStepAfterLock(int locked, int advance, int b, int focus, int fallback) {
    if (locked) {
        if (m_nPoint == 1 && advance) {
            m_nPoint = b + 1;
            ckSetFocusCtrl(focus, 0);
        }
    } else if (m_nPoint > fallback) {
        m_nPoint = fallback;
    }
    ckUpdateOpeDraw(nullptr);
}

// Finishes an ellipse of known size with its first axis horizontal, sparing the user the rotation
// step.
void CKOpInOval::OnAxisFinish() {
    if (m_bThreePoint || m_nPoint < 1 || !m_bLockR1 || !ckHasMinorLock() || m_bLockRot) return;
    m_dRotation = 0.0;
    m_oval.angle = 0.0;
    // The lock is held for this one calculation: it makes the result complete and stops follow = 1
    // from taking the angle of the pointer. It is released before the ellipse is stored, so the
    // next one is free to rotate.
    m_bLockRot = 1;
    const int b = ckCalcCentreOval(nullptr, 1);
    m_bLockRot = 0;
    if (b == 10) {
        ckMakeOval();
        return;
    }
    ckUpdateOpeDraw(nullptr);
}

// ---- the option bar ----

int CKOpInOval::minorItem() const {
    return m_nMinorMode == 0 ? kOvalItemR2 : (m_nMinorMode == 1 ? kOvalItemProj : kOvalItemRatio);
}

int CKOpInOval::minorLock() const {
    return m_nMinorMode == 0 ? m_bLockR2 : (m_nMinorMode == 1 ? m_bLockProj : m_bLockRatio);
}

// Shows the lock flags on the bar. Run it after a setter, as setters may refuse a lock or clear
// others.
void CKOpInOval::writeLocks() {
    const struct {
        int id;
        int on;
    } locks[] = {{kOvalItemR1, m_bLockR1}, {kOvalItemR2, m_bLockR2}, {kOvalItemProj, m_bLockProj}, {kOvalItemRatio, m_bLockRatio},
                 {kOvalItemRot, m_bLockRot}};
    for (const auto& l : locks) {
        // Each layout contains one of the three second-measure boxes, so controls missing from the
        // current bar are skipped.
        if (!ckGetCtrlWnd(l.id)) continue;
        BOOL on = l.on;
        ckExCheck(this, 0, l.id, on);
    }
}

const CKRBarItemDef* CKOpInOval::ckGetRBarDef() {
    if (m_bThreePoint) return kOvalBarThree;
    return m_nMinorMode == 0 ? kOvalBarR2 : (m_nMinorMode == 1 ? kOvalBarProj : kOvalBarRatio);
}

// Moves values between the bar and the members, in the direction given by ex.
void CKOpInOval::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    if (!m_bThreePoint) {
        // The upper limits match the geometry: the ratio of the shorter to the longer radius
        // cannot exceed 1, and its arccosine cannot exceed 90 degrees.
        ckSetCtrlRange(kOvalItemProj, 1e-6, 90.0);
        ckSetCtrlRange(kOvalItemRatio, 1e-6, 1.0);
        ckDDXComboIndex(ex, kOvalItemMinorMode, m_nMinorMode);
        ckDDXLength2(ex, kOvalItemR1, m_oval.a, RBX_ROUNDLEN);
        ckDDXLength2(ex, kOvalItemR2, m_oval.b, RBX_ROUNDLEN);
        ckDDXAngle(ex, kOvalItemProj, m_dProjAngle, RBX_ROUNDANG);
        ckDDXAngle(ex, kOvalItemRot, m_dRotation, RBX_ROUNDANG);
        ckDDXDouble(ex, kOvalItemRatio, m_dRatio, RBX_ROUNDSCL);
        BOOL l1 = m_bLockR1, l2 = m_bLockR2, lp = m_bLockProj, lq = m_bLockRatio, lr = m_bLockRot;
        ckDDXCheck(ex, kOvalItemRatio, lq);
        ckDDXCheck(ex, kOvalItemR1, l1);
        ckDDXCheck(ex, kOvalItemR2, l2);
        ckDDXCheck(ex, kOvalItemProj, lp);
        ckDDXCheck(ex, kOvalItemRot, lr);
        // Direction 1 reads from the bar. In the other direction the flags are left alone, and the
        // locals just carry them to the check boxes.
        if (ex->m_nDirection == 1) {
            m_bLockR1 = l1 ? 1 : 0;
            m_bLockR2 = l2 ? 1 : 0;
            m_bLockProj = lp ? 1 : 0;
            m_bLockRatio = lq ? 1 : 0;
            m_bLockRot = lr ? 1 : 0;
        }
    }
    BOOL tangent = m_bTangentMode;
    ckDDXCheck(ex, kOvalItemTangent, tangent);
    if (ex->m_nDirection == 1) m_bTangentMode = tangent ? 1 : 0;
}

// Connects the bar with the handlers. For a value box, the edit notification means a new value and
// CN_COMMAND a click on its lock. The ratio is a plain edit and reports Enter with its own code.
void CKOpInOval::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kOvalItemR1, kOvalEdited, [this](UINT) { OnBarR1(); })
        .On(kOvalItemR1, CN_COMMAND, [this](UINT) { OnBarR1Lock(); })
        .On(kOvalItemR2, kOvalEdited, [this](UINT) { OnBarR2(); })
        .On(kOvalItemR2, CN_COMMAND, [this](UINT) { OnBarR2Lock(); })
        .On(kOvalItemProj, kOvalEdited, [this](UINT) { OnBarProjAngle(); })
        .On(kOvalItemProj, CN_COMMAND, [this](UINT) { OnBarProjAngleLock(); })
        .On(kOvalItemRatio, kOvalEnter, [this](UINT) { OnBarRatio(); })
        .On(kOvalItemRatio, CN_COMMAND, [this](UINT) { OnBarRatioLock(); })
        .On(kOvalItemRot, kOvalEdited, [this](UINT) { OnBarRotation(); })
        .On(kOvalItemRot, CN_COMMAND, [this](UINT) { OnBarRotationLock(); })
        .On(kOvalItemMinorMode, kOvalEdited, [this](UINT) { OnBarMinorMode(); })
        .On(kOvalItemTangent, CN_COMMAND, [this](UINT) { OnBarTangent(); })
        .On(kOvalItemFinish, CN_COMMAND, [this](UINT) { OnAxisFinish(); })
        .On(kOvalItemLoadStyle, CN_COMMAND, [this](UINT) { OnBarLoadStyle(); });
    // The value boxes are closed once step 3 is reached, so the arc command cannot have its
    // ellipse altered under it.
    for (UINT id : {164u, 165u, 174u, 175u, 31u})
        map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(!m_bThreePoint && m_nPoint < 3); });
    const struct {
        UINT button;
        int CKOpInOval::*lock;
    } measures[] = {{109, &CKOpInOval::m_bLockR1},
                    {110, &CKOpInOval::m_bLockR2},
                    {116, &CKOpInOval::m_bLockProj},
                    {117, &CKOpInOval::m_bLockRot}};
    for (const auto& m : measures) {
        // The member pointer is copied so that the handler holds its own value and does not depend
        // on the local table, which is gone when this method returns.
        int CKOpInOval::*lock = m.lock;
        map.OnUpdate(m.button, [this, lock](CCmdUI* ui) { ui->Enable(!m_bThreePoint && !(this->*lock) && m_nPoint < 3); });
    }
    map.OnUpdate(kOvalItemFinish, [this](CCmdUI* ui) {
        ui->Enable(!m_bThreePoint && m_nPoint >= 1 && m_nPoint < 3 && m_bLockR1 && ckHasMinorLock() && !m_bLockRot);
    });
    map.OnUpdate(kOvalItemTangent, [this](CCmdUI* ui) {
        bool on = false;
        if (!m_bLockRot) {
            if (m_bThreePoint)
                on = m_nPoint == 2;
            else
                on = (m_nPoint == 1 && (m_bLockR1 != 0) != (m_bLockR2 != 0)) || m_nPoint == 2;
        }
        ui->Enable(on);
    });
    CKOperate::ckBuildMsgMap(map);
}

// Takes a typed value: reads the box, locks the value through the setter, and refreshes the bar.
// The setter may complete the ellipse and restart the command before it returns.
void CKOpInOval::valueFromBox(int id, BoxReader read, LockSetter set, double current, int focus) {
    double v = current;
    if (!read(this, 1, id, v, FALSE)) return;
    (this->*set)(1, v);
    writeLocks();
    if (id == kOvalItemR1 || id == kOvalItemR2) {
        // ckUpdateDerived writes just the box of the current minor mode, so the projection angle
        // is written here after a change of radius.
        double proj = m_dProjAngle;
        ckExAngle(this, 0, kOvalItemProj, proj);
    }
    ckSetFocusCtrl(focus, 0);
}

// The click has already flipped the check box, so its new state is read from the control and then
// applied. If the value cannot be read, the lock is released and writeLocks shows it as off.
void CKOpInOval::lockFromBox(int id, BoxReader read, LockSetter set, double current) {
    BOOL on = 0;
    if (!ckExCheck(this, 1, id, on)) return;
    double v = current;
    if (on && read(this, 1, id, v, FALSE))
        (this->*set)(1, v);
    else
        (this->*set)(0, 0.0);
    writeLocks();
    if (id == kOvalItemR1 || id == kOvalItemR2) {
        double proj = m_dProjAngle;
        ckExAngle(this, 0, kOvalItemProj, proj);
    }
}

// Once the first radius is confirmed, the focus moves to whichever box the current mode uses for
// the second measure.
void CKOpInOval::OnBarR1() { valueFromBox(kOvalItemR1, ckExLength2, &CKOpInOval::ckSetLockR1, m_oval.a, minorItem()); }
void CKOpInOval::OnBarR1Lock() { lockFromBox(kOvalItemR1, ckExLength2, &CKOpInOval::ckSetLockR1, m_oval.a); }
void CKOpInOval::OnBarR2() { valueFromBox(kOvalItemR2, ckExLength2, &CKOpInOval::ckSetLockR2, m_oval.b, kOvalItemRot); }
void CKOpInOval::OnBarR2Lock() { lockFromBox(kOvalItemR2, ckExLength2, &CKOpInOval::ckSetLockR2, m_oval.b); }
void CKOpInOval::OnBarProjAngle() {
    valueFromBox(kOvalItemProj, ckExAngle, &CKOpInOval::ckSetLockProj, m_dProjAngle, kOvalItemRot);
}
void CKOpInOval::OnBarProjAngleLock() { lockFromBox(kOvalItemProj, ckExAngle, &CKOpInOval::ckSetLockProj, m_dProjAngle); }
void CKOpInOval::OnBarRatio() { valueFromBox(kOvalItemRatio, ckExDouble, &CKOpInOval::ckSetLockRatio, m_dRatio, kOvalItemRot); }
void CKOpInOval::OnBarRatioLock() { lockFromBox(kOvalItemRatio, ckExDouble, &CKOpInOval::ckSetLockRatio, m_dRatio); }
void CKOpInOval::OnBarRotation() {
    valueFromBox(kOvalItemRot, ckExAngle, &CKOpInOval::ckSetLockRot, m_dRotation, kOvalItemR1);
}
void CKOpInOval::OnBarRotationLock() { lockFromBox(kOvalItemRot, ckExAngle, &CKOpInOval::ckSetLockRot, m_dRotation); }

// Changes how the second measure is entered. Picking the current mode again returns early and so
// keeps its lock.
void CKOpInOval::OnBarMinorMode() {
    int mode = m_nMinorMode;
    if (!ckExComboIndex(this, 1, kOvalItemMinorMode, mode) || mode < 0 || mode > 2 || mode == m_nMinorMode) return;
    // A lock from the old mode would go on fixing b with no box on the new bar to release it.
    m_bLockR2 = m_bLockProj = m_bLockRatio = 0;
    m_nMinorMode = mode;
    ckPostSheetCode2();
}

void CKOpInOval::OnBarTangent() {
    m_bTangentMode = m_bTangentMode ? 0 : 1;
    BOOL on = m_bTangentMode;
    ckExCheck(this, 0, kOvalItemTangent, on);
}

void CKOpInOval::OnBarLoadStyle() {
    ::ckLoadStyle(this);
}

// ---- remembered values and value commands ----

int CKOpInOval::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nMinorMode, 0, 2, 0);
    pack->ckExchangeDouble(2, m_oval.a, 0.000001, 1e15, 200.0);
    pack->ckExchangeDouble(3, m_oval.b, 0.000001, 1e15, 100.0);
    pack->ckExchangeDouble(4, m_dRatio, 0.000001, 1.0, 0.5);
    pack->ckExchangeDouble(5, m_dRotation, -360.0, 360.0, 0.0);
    pack->ckExchangeDouble(6, m_dProjAngle, 0.000001, 90.0, 60.0);
    return 1;
}

// Runs a bar action by number. The numbers 50 and 100 to 499 are ignored from step 3 on, when the
// ellipse is no longer open to change.
void CKOpInOval::ckSetCmdValue(int index, double value, int mode) {
    if (index == 50 || (index >= 100 && index <= 499)) {
        if (m_nPoint >= 3) return;
    }
    switch (index) {
    case 50: OnBarLoadStyle(); return;
    case 100: OnBarTangent(); return;
    case 101: {
        if (m_bThreePoint) return;
        // The handler reads the lock state from the control, so the flipped state must be written
        // there first; calling the handler alone would apply the old state again.
        BOOL on = !m_bLockR1;
        ckExCheck(this, 0, kOvalItemR1, on);
        OnBarR1Lock();
        ckSetFocusCtrl(kOvalItemR1, 0);
        return;
    }
    case 102: {
        if (m_bThreePoint) return;
        const int id = minorItem();
        BOOL on = !minorLock();
        ckExCheck(this, 0, id, on);
        if (id == kOvalItemR2)
            OnBarR2Lock();
        else if (id == kOvalItemProj)
            OnBarProjAngleLock();
        else
            OnBarRatioLock();
        ckSetFocusCtrl(id, 0);
        return;
    }
    case 103: {
        if (m_bThreePoint) return;
        BOOL on = !m_bLockRot;
        ckExCheck(this, 0, kOvalItemRot, on);
        OnBarRotationLock();
        ckSetFocusCtrl(kOvalItemRot, 0);
        return;
    }
    case 104:
    case 105:
    case 106: {
        // Numbers 104 to 106 stand for modes 0 to 2, so 105 selects the projection angle. As with
        // the locks, the combo is set first because OnBarMinorMode reads it.
        int m = index - 104;
        ckExComboIndex(this, 0, kOvalItemMinorMode, m);
        OnBarMinorMode();
        ckSetFocusCtrl(m == 0 ? kOvalItemR2 : (m == 1 ? kOvalItemProj : kOvalItemRatio), 0);
        return;
    }
    default: CKOperate::ckSetCmdValue(index, value, mode);
    }
}

// Enables and checks the entries for the numbers accepted by ckSetCmdValue.
void CKOpInOval::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if ((index == 50 || (index >= 100 && index <= 499)) && m_nPoint >= 3) {
        cmdUI->Enable(0);
        return;
    }
    switch (index) {
    case 100: {
        bool on = false;
        // The same condition enables the tangent button in ckBuildMsgMap and is tested in
        // ckIsTangentInput; a change has to be made in all three places.
        if (!m_bLockRot)
            on = m_bThreePoint ? m_nPoint == 2
                               : ((m_nPoint == 1 && (m_bLockR1 != 0) != (m_bLockR2 != 0)) || m_nPoint == 2);
        cmdUI->Enable(on);
        cmdUI->SetCheck(m_bTangentMode);
        return;
    }
    case 101:
        cmdUI->Enable(!m_bThreePoint);
        cmdUI->SetCheck(m_bLockR1);
        return;
    case 102:
        cmdUI->Enable(!m_bThreePoint);
        cmdUI->SetCheck(minorLock());
        return;
    case 103:
        cmdUI->Enable(!m_bThreePoint);
        cmdUI->SetCheck(m_bLockRot);
        return;
    case 104:
    case 105:
    case 106:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nMinorMode == index - 104);
        return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}

// ---- the elliptic-arc command ----

CKOpInEarc::CKOpInEarc(int threePoint) : CKOpInOval(threePoint) {
    m_earc.vc() = {0.0, 0.0};
    m_earc.vs() = m_earc.ve() = {0.0, 0.0};
    m_earc.a = 100.0;
    m_earc.b = 50.0;
    m_earc.angle = 0.0;
    m_earc.dir = 1;
}

CKOpInEarc::~CKOpInEarc() = default;

// Builds on the ellipse set-up. The arc gets the full default attributes, because it is the entity
// that is stored and that ckGetEntAttr offers for editing, while m_oval serves as its guide.
BOOL CKOpInEarc::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    if (!CKOpInOval::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_oval.ckLoadDefAttr(base, 1);
    m_earc.ckLoadDefAttr(base, 0xffff);
    // A negative phase means that the ellipse is still being entered; ckOnOvalDone sets it to 0.
    m_nArcPhase = -1;
    return 1;
}

_CZlEntAttr* CKOpInEarc::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_earc;
}

UINT CKOpInEarc::ckGetStepMessageID() {
    if (m_nPoint == 3) return 10874;
    if (m_nPoint >= 4) return 10875;
    return CKOpInOval::ckGetStepMessageID();
}

void CKOpInEarc::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_earc.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

// Withdraws the guide ellipse that ckOnOvalDone gave to the group as temporary entity. Repeated
// calls do no harm, since a negative phase returns at once.
void CKOpInEarc::leaveArcPhase() {
    if (m_nArcPhase < 0) return;
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSetEntTmp(nullptr);
    m_nArcPhase = -1;
}

// Direction of a point seen from the centre, measured from the first axis and in degrees. With the
// ellipse turned by 30 degrees, a point straight above the centre gives 90 - 30 = 60.
double CKOpInEarc::angleOf(const tagDVT2D& p) const {
    return kNormDegrees(std::atan2(p.y - m_earc.vc().y, p.x - m_earc.vc().x) * kOvalDegPerRad -
                       m_oval.angle * kOvalDegPerRad);
}

// Takes over where the ellipse command would store its result: copies the geometry to the arc,
// shows the ellipse as a guide and goes to step 3. It returns 0 so that the callers do not restart
// the command, which would lose the ellipse.
int CKOpInEarc::ckOnOvalDone() {
    CKDReg2D sel;
    sel.kPreReg();
    if (ckGetSelReg2D(&sel, 0) && sel.kIsValid()) {
        if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSelectAll(0, 0, 0, 0, 0, 1);
        ckUpdateDrawHint4(&sel);
    }
    if (m_oval.a < kOvalZero || m_oval.b < kOvalZero) return 0;
    m_earc.vc() = m_oval.vc;
    m_earc.a = m_oval.a;
    m_earc.b = m_oval.b;
    m_earc.angle = m_oval.angle;
    m_earc.dir = 1;
    m_bPreviewOK = 1;
    // Both end slots start at the same point, so no arc is shown until the end has moved away from
    // the start.
    pt(4) = pt(3) = m_vtInput;
    ckSetCurPoint(m_oval.vc);
    m_nPoint = 3;
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSetEntTmp(&m_oval);
    m_nArcPhase = 0;
    ckUpdateDrawHint6(&m_oval);
    ckPostSheetCode2();
    return 0;
}

// Steps 0 to 2 are those of the ellipse. Step 3 fixes the start point, and step 4 the end point,
// after which the arc is stored.
int CKOpInEarc::ckOnStep() {
    if (!m_pvtPoint || m_nPoint < 3) return CKOpInOval::ckOnStep();
    if (m_nPoint == 3) {
        if (m_oval.a >= kOvalZero && m_oval.b >= kOvalZero) {
            pt(3) = pt(4) = m_vtInput;
            kSetEarcEndsByPrj(m_oval, m_earc, &pt(3));
            m_nPoint = 4;
        }
    } else {
        pt(4) = m_vtInput;
        CZlEntGrp* grp = ckThisEntGrp();
        // If both points project to nearly the same place there is no arc; nothing is stored and
        // step 4 goes on waiting for another end.
        if (grp && m_pBase && kSetEarcEndsByPrj(m_oval, m_earc, &pt(3))) {
            CKDReg2D reg;
            reg.kPreReg();
            // The area of the whole ellipse is measured before the guide is withdrawn and then
            // joined with that of the arc, so the redraw at the end covers what disappears as well
            // as what is new.
            m_oval.ckCalReg2D(&reg, grp);
            leaveArcPhase();
            CKDReg2D arcReg;
            arcReg.kPreReg();
            m_earc.ckCalReg2D(&arcReg, grp);
            reg.kExpand(arcReg);
            m_pBase->ckOnCmdBegin(1, 0, nullptr);
            auto* copy = static_cast<CZlEnt*>(m_earc.ckDup(nullptr));
            const int index = grp->ckInc(copy, 0, 0, nullptr);
            m_navi.ckAddTouchEnt(index);
            m_pBase->ckOnCmdEnd(1, nullptr);
            ckSetModifiedFlag(1);
            if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
            ckUpdateDrawHint4(&reg);
            // The restart sets the step to 0 before the sheet code is posted; ckGetRBarDef picks
            // its layout by the step.
            ckRestart(1);
            ckPostSheetCode2();
        }
    }
    return CKOperate::ckOnStep();
}

// Stepping back within the arc steps is left to the base class; falling below step 3 reopens the
// ellipse and removes the guide.
int CKOpInEarc::ckBackStep(int n) {
    if (m_nPoint < 3) return CKOpInOval::ckBackStep(n);
    const int result = CKOperate::ckBackStep(n);
    if (result < 0) return result;
    if (m_nPoint < 3 && m_nArcPhase >= 0) {
        ckPostSheetCode2();
        leaveArcPhase();
        ckUpdateDrawHint6(&m_oval);
        // Steps that the locks had made unnecessary are passed over. With the radius and rotation
        // locked, input resumes at the centre; with a locked second measure, at step 1, where such
        // an ellipse can be completed.
        if (!m_bThreePoint) {
            if (m_bLockR1 && m_bLockRot)
                m_nPoint = 0;
            else if (ckHasMinorLock())
                m_nPoint = 1;
        }
    }
    return m_nPoint;
}

// The guide must be withdrawn before the base class resets the command. The redraw is requested
// just when the document has an active view.
BOOL CKOpInEarc::ckReset(BOOL restart) {
    if (m_nArcPhase >= 0) {
        leaveArcPhase();
        if (m_pDoc && m_pDoc->ckGetActiveView()) ckUpdateDrawHint6(&m_oval);
    }
    return CKOpInOval::ckReset(restart);
}

void CKOpInEarc::ckOnMovePoint(UINT flags) {
    if (!m_pvtPoint || m_nPoint < 3) {
        CKOpInOval::ckOnMovePoint(flags);
        return;
    }
    if (m_nPoint == 3) {
        // Both slots follow the pointer while the start is chosen. kSetEarcEndsByPrj would reject
        // two equal points, so the start is projected on its own here.
        pt(4) = pt(3) = m_vtInput;
        tagDVT2D s{0.0, 0.0};
        if (m_oval.ckGetNearPrjVt(&pt(3), &s)) {
            m_earc.vs() = s;
            m_dStartAngle = angleOf(s);
        }
        double v = m_dStartAngle;
        ckExAngle(this, 0, kOvalItemStart, v);
    } else {
        pt(4) = m_vtInput;
        // The angle is taken from the projected end, not from the pointer, and keeps its last
        // value when the projection is refused.
        if (kSetEarcEndsByPrj(m_oval, m_earc, &pt(3))) m_dEndAngle = angleOf(m_earc.ve());
        double v = m_dEndAngle;
        ckExAngle(this, 0, kOvalItemEnd, v);
    }
    CKOperate::ckOnMovePoint(flags);
}

tagDVT2D* CKOpInEarc::ckGetStepBasePointPtr() {
    if (m_nPoint >= 3) return &m_earc.vc();
    return CKOpInOval::ckGetStepBasePointPtr();
}

// The arc steps take free points, so tangent input is ruled out from step 3 on.
unsigned CKOpInEarc::ckGetPmodeFlags() { return m_nPoint >= 3 ? 0x201u : CKOpInOval::ckGetPmodeFlags(); }

// The base version would set m_bPreviewOK to 0, and the arc would lose the normal drawing that
// ckOnOvalDone switched on for it.
void CKOpInEarc::ckClearNaviState() {
    if (m_nPoint >= 3) {
        m_navi.m_uNaviEnt = 0;
        return;
    }
    CKOpInOval::ckClearNaviState();
}

const CKRBarItemDef* CKOpInEarc::ckGetRBarDef() {
    return m_nPoint >= 3 ? kEarcBarArc : CKOpInOval::ckGetRBarDef();
}

void CKOpInEarc::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInOval::ckDoRBarExchange(ex);
    ckDDXAngle(ex, kOvalItemStart, m_dStartAngle, RBX_ROUNDANG);
    ckDDXAngle(ex, kOvalItemEnd, m_dEndAngle, RBX_ROUNDANG);
}

// From step 3 on, the arc's ends are worked out again from slots 3 and 4 on each call. Null is
// returned while they coincide, so nothing is drawn as long as the start is being chosen.
CZlEnt* CKOpInEarc::ckGetPreviewEnt() {
    if (m_nPoint < 3) return CKOpInOval::ckGetPreviewEnt();
    if (!m_pvtPoint || m_oval.a <= 0.0 || m_oval.b <= 0.0) return nullptr;
    return kSetEarcEndsByPrj(m_oval, m_earc, &pt(3)) ? &m_earc : nullptr;
}

// Takes a typed start angle, normalises it and writes it back, so the box shows the value in use.
void CKOpInEarc::OnBarStartAngle() {
    double v = m_dStartAngle;
    if (!ckExAngle(this, 1, kOvalItemStart, v)) return;
    m_dStartAngle = kNormDegrees(v);
    double shown = m_dStartAngle;
    ckExAngle(this, 0, kOvalItemStart, shown);
    // The typed angle counts from the first axis, so the rotation is added to get a direction in
    // the drawing: 60 degrees on an ellipse turned by 30 points to 90. The resulting point goes in
    // through ckOnOpecmdInc instead of being written to the arc.
    const tagDVT2D u = ovalDir(m_dStartAngle * kOvalRadPerDeg + m_oval.angle);
    const tagDVT2D p{m_oval.vc.x + m_oval.a * u.x, m_oval.vc.y + m_oval.a * u.y};
    ckOnOpecmdInc(5, &p);
    ckSetFocusCtrl(kOvalItemEnd, 0);
}

// Works like the start angle, with the focus left where it is because no further box follows.
void CKOpInEarc::OnBarEndAngle() {
    double v = m_dEndAngle;
    if (!ckExAngle(this, 1, kOvalItemEnd, v)) return;
    m_dEndAngle = kNormDegrees(v);
    double shown = m_dEndAngle;
    ckExAngle(this, 0, kOvalItemEnd, shown);
    const tagDVT2D u = ovalDir(m_dEndAngle * kOvalRadPerDeg + m_oval.angle);
    const tagDVT2D p{m_oval.vc.x + m_oval.a * u.x, m_oval.vc.y + m_oval.a * u.y};
    ckOnOpecmdInc(5, &p);
}

void CKOpInEarc::ckBuildMsgMap(CKOpMsgMap& map) {
    // The angle boxes cannot be locked: a click on a lock writes it back off.
    for (int id : {int(kOvalItemStart), int(kOvalItemEnd)})
        map.On(UINT(id), CN_COMMAND, [this, id](UINT) {
            BOOL off = 0;
            ckExCheck(this, 0, id, off);
        });
    map.On(kOvalItemStart, kOvalEdited, [this](UINT) { OnBarStartAngle(); })
        .On(kOvalItemEnd, kOvalEdited, [this](UINT) { OnBarEndAngle(); });
    // Each angle box and the button beside it are open just during their own step, so the end
    // cannot be typed before the start is fixed.
    for (UINT id : {176u, 118u}) map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_nPoint == 3); });
    for (UINT id : {177u, 119u}) map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_nPoint == 4); });
    CKOpInOval::ckBuildMsgMap(map);
}
