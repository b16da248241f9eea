/*
 * Places point entities one by one, divided along a segment between two picked points, or divided
 * along an existing line, arc or circle. ckOnStep gathers the clicks, and m_nPoint tells which
 * click is awaited. The two division functions turn count and pitch into positions, ckAppendPoints
 * adds them as copies of m_point, and ckAfterPlacement redraws and restarts. On an element, the
 * command works from its own copy of the picked entity, m_pPickEnt, which has to be kept before a
 * circular division and dropped before the steps begin again. The option bar and the value
 * commands change the same members through the same handlers.
 */
#include "cmd/ops/draw/op_in_point.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "res/zil_res.h"

#include <cmath>

namespace {

// Two picks closer than this count as the same point, and a circle with a smaller radius is not
// divided.
constexpr double kPtZero = 1e-6;
constexpr double kPtPi = 3.14159265358979323846;
// Upper limit shared by the count edit, the remembered count and the whole parts that a pitch may
// give.
constexpr int kPtMaxCount = 1000;
constexpr UINT kPtMsgUnsuitable = 3137;
constexpr unsigned kPtNaviElement = 0x200;
constexpr int kPtChanged = 1; // a choice made, or a value typed and confirmed
constexpr int kPtEnter = 5;   // Enter in a plain edit

// These ids must match the rows of the bar table below, since the exchange and the message map
// reach the controls through them.
enum PointBarItem : int { kPtItemPlace = 61, kPtItemShape = 42, kPtItemCount = 31, kPtItemPitch = 167 };

// The order of the texts fixes the meaning of m_nPlaceMode: in the free command 0 is both ends and
// between, 1 is between only. On an element 0 is the whole element and 1 is the part between two
// points.
const char16_t* const kPtFreeTexts[] = {u"両端と間", u"間のみ"};
const char16_t* const kPtElemTexts[] = {u"要素全体", u"２点間"};
const CKRBarBmpList kPtFreeList{2, nullptr, kPtFreeTexts};
const CKRBarBmpList kPtElemList{2, nullptr, kPtElemTexts};

// Both bars use the same rows and differ only in the placement list, its tip and the flags of the
// pitch edit, so a row added here appears in both commands.
#define TVAN_POINT_BAR(list, tip, pitchFlags)                                                                          \
    {{91, 20, 0, 0, {}, nullptr},                                                                                      \
     {97, 20, 0, 0, {}, nullptr},                                                                                      \
     {135, 30, 0, 0, {}, nullptr},                                                                                     \
     {3, 8, 0, 0, {}, nullptr},                                                                                        \
     {61, 0, 0, 0, rbList(list), tip},                                                                                 \
     {42, 20, 0, 0, rbText(u"○\n□\n×"), nullptr},                                                                   \
     {1, 8, 0, 0, {}, nullptr},                                                                                        \
     {4, 0, 0, 0, rbText(u"分割数:"), nullptr},                                                                        \
     {31, 30, RBF_TABSTOP, 0, {}, nullptr},                                                                            \
     {1, 8, 0, 0, {}, nullptr},                                                                                        \
     {4, 0, 0, 0, rbText(u"間隔:"), nullptr},                                                                          \
     {167, 30, pitchFlags, 0, {}, nullptr},                                                                            \
     {112, 0, 0, 0, {}, nullptr},                                                                                      \
     {0, 0, 0, 0, {}, nullptr}}
const CKRBarItemDef kPtBarFree[] = TVAN_POINT_BAR(&kPtFreeList, u"配置方法", RBF_TABSTOP);
const CKRBarItemDef kPtBarElem[] = TVAN_POINT_BAR(&kPtElemList, u"分割方法", RBF_TABSTOP | RBF_LOCK0);
#undef TVAN_POINT_BAR

double ptDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Angle of p seen from o, moved from the range of atan2 into 0 up to 2 pi, so that differences
// need at most one turn of correction.
double ptAngle(const tagDVT2D& o, const tagDVT2D& p) {
    const double a = std::atan2(p.y - o.y, p.x - o.x);
    return a < 0.0 ? a + 2.0 * kPtPi : a;
}

// The number of parts from the pitch: whole parts, one more for a remainder; 0 when none or
// more than the count allows.
int partsFromPitch(double span, double step, double allowance) {
    // The allowance keeps a span a hair short of a multiple from losing a part: span 8.999998,
    // step 3 and allowance 0.000005 give 3, not 2.
    const double whole = std::floor((span + allowance) / step);
    // Written as a negated test so that NaN and infinity are refused too, before the conversion to
    // int. The callers treat -1 like any other count that is too small.
    if (!(whole <= kPtMaxCount)) return -1;
    int n = int(whole);
    // Only a remainder left over adds a part; the allowance may already have taken it.
    if ((n == 0 && span > step) || span - step * n > 1e-6) ++n;
    // Span 10 with step 3 has 3 whole parts and a remainder of 1, so 4 parts; span 9 with step 3
    // stays at 3.
    return n;
}

// The arc's counter-clockwise start and end angles.
void arcCcwEnds(const CZlArc& arc, tagDVT2D& first, tagDVT2D& second) {
    first = arc.dir == 1 ? arc.vs() : arc.ve();
    second = arc.dir == 1 ? arc.ve() : arc.vs();
}

// The counter-clockwise part from a to b stays on the arc.
bool ccwWithinArc(const CZlArc& arc, const tagDVT2D& a, const tagDVT2D& b) {
    tagDVT2D first, second;
    arcCcwEnds(arc, first, second);
    const double s0 = ptAngle(arc.vc(), first);
    // The difference lies between -2 pi and 2 pi; adding 4 pi keeps the argument of fmod positive,
    // so the result is too.
    const auto rel = [&](const tagDVT2D& p) { return std::fmod(ptAngle(arc.vc(), p) - s0 + 4.0 * kPtPi, 2.0 * kPtPi); };
    double sweep = rel(second);
    // Coinciding ends mean a full turn, not an empty arc.
    if (sweep < 1e-12) sweep = 2.0 * kPtPi;
    const double ta = rel(a), tb = rel(b);
    return ta <= sweep + 1e-9 && tb <= sweep + 1e-9 && ta < tb;
}

// Registers the maker during static initialisation. The first argument selects the on-element
// form; without arguments the free form is made.
const CKOpMakerRegistration kRegInPoint("CKOpInPoint", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpInPoint(args.empty() ? 0 : args[0]);
});

} // namespace

// ---- the divisions ----

PointDivision kDividePointsOnSegment(const tagDVT2D& a, const tagDVT2D& b, int count, double pitch, bool withEnds) {
    PointDivision out;
    const double d = ptDist(a, b);
    int n = count;
    double p = pitch;
    if (n <= 0) {
        if (!(p > 0.0)) return out;
        n = partsFromPitch(d, p, 0.000005);
    } else if (p == 0.0) {
        p = d / n;
        if (p == 0.0) return out;
    }
    // Without the ends a single part has no inner point, so at least two parts are needed. A zero
    // length is refused because the loop divides by it.
    if (n <= 0 || (!withEnds && n < 2) || !(d > 0.0)) return out;
    int start = 1;
    if (withEnds) {
        // The loop runs to n - 2, so n parts give n - 1 inner points; adding 2 and starting at 0
        // gives n + 1 points, both ends included.
        n += 2;
        start = 0;
    }
    out.ok = true;
    for (int i = 0; i <= n - 2; ++i) {
        const double t = p * (start + i) / d;
        out.points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    return out;
}

// Divides counter-clockwise from start to end. An open part yields only the inner points: 90
// degrees in 3 parts gives 30 and 60. A full turn has no ends to leave out, so 4 parts give 4
// points, the first at start.
PointDivision kDividePointsOnCircle(const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, int count,
                                    double pitch, bool fullTurn) {
    PointDivision out;
    const double r = ptDist(centre, start);
    if (r < kPtZero) return out;
    const double a = ptAngle(centre, start);
    double b = ptAngle(centre, end);
    // Equal angles mean a whole circle only if the caller allows a full turn; otherwise the sweep
    // is 0 and, with no pitch, the division fails.
    const bool full = fullTurn && std::fabs(a - b) < 1e-9;
    if (full) b = a + 2.0 * kPtPi;
    double f = b - a;
    // An end angle below the start angle has passed angle 0: from 90 to 0 degrees the sweep is -90
    // + 360 = 270.
    if (f < 0.0) f += 2.0 * kPtPi;
    int n = count;
    // The pitch is a length along the arc, so dividing by the radius gives the angle step. Radius
    // 10 and pitch 20 give 2 radians; a full turn then takes 4 parts, at 0, 2, 4 and 6 radians,
    // with a shorter last gap.
    double e = pitch / r;
    if (n <= 0) {
        n = pitch > 0.0 ? partsFromPitch(f, e, 0.0) : 0;
    } else if (pitch == 0.0) {
        e = f / n;
        if (e == 0.0) n = 0;
    }
    if (n <= 1) return out;
    out.ok = true;
    const int first = full ? 0 : 1;
    const int last = full ? n - 1 : n - 2;
    for (int i = 0; i <= last; ++i) {
        const double t = a + e * (first + i);
        out.points.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
    }
    return out;
}

// ---- life cycle ----

CKOpInPoint::CKOpInPoint(int onElement) : m_bOnElement(onElement ? 1 : 0) {
    m_nDivision = m_bOnElement ? 2 : 0;
    ckSetOverlayMode(1);
}

// The kept pick is a private copy owned by this command, so it is deleted here and not by the
// drawing.
CKOpInPoint::~CKOpInPoint() { delete m_pPickEnt; }

BOOL CKOpInPoint::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    (void)pointMax;
    // The caller's pointMax is ignored: the steps use pt(0) to pt(3), so the command asks for its
    // own 5 points.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    m_point.vt = {0.0, 0.0};
    m_point.ckLoadDef(base, -1);
    // The shape combo has three entries for shapes 1 to 3; a default outside them would leave the
    // combo without a valid index.
    if (m_point.byShape < 1 || m_point.byShape > 3) m_point.byShape = 1;
    m_nPickIndex = -1;
    return 1;
}

BOOL CKOpInPoint::ckRestart(int flag) {
    // The pick goes before the step is reset and the base restarts, so no step 0 begins with an
    // old element still held.
    ckDropPick(1);
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

int CKOpInPoint::ckBackStep(int n) {
    // The element was chosen in the step that led to 1, so going back from 1 gives it up. From
    // step 2 it is kept, and only the first point on it is chosen again.
    if (m_nPoint == 1) ckDropPick(1);
    return CKOperate::ckBackStep(n);
}

_CZlEntAttr* CKOpInPoint::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_point;
}

UINT CKOpInPoint::ckGetStepMessageID() {
    if (m_bOnElement) return m_nPoint == 0 ? 10898 : (m_nPoint == 1 ? 10717 : 10718);
    if (ckIsSinglePoint()) return 10852;
    return m_nPoint == 0 ? 10717 : 10718;
}

void CKOpInPoint::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_point.ckLoadDef(m_pBase, -1);
    // The reloaded default can bring another shape value, so it is limited as at the start.
    if (m_point.byShape < 1 || m_point.byShape > 3) m_point.byShape = 1;
    ckRefreshPropSheet(1, 0);
}

// ---- the kept element ----

void CKOpInPoint::ckRedrawKept() {
    if (m_pPickEnt) ckUpdateDrawHint3(m_pPickEnt);
}

// Replaces the held copy; null just empties it. The copy keeps its geometry when undo or redo
// changes the group, and the index serves as a hint for finding the original again. ent must not
// be the held copy itself, which is deleted first.
void CKOpInPoint::ckKeepPick(CZlEnt* ent, int index) {
    delete m_pPickEnt;
    m_pPickEnt = ent ? static_cast<CZlEnt*>(ent->ckDup(nullptr)) : nullptr;
    m_nPickIndex = ent ? index : -1;
}

// Gives up the pick. The redraw has to come before the delete, because it needs the copy to know
// what to repaint.
void CKOpInPoint::ckDropPick(BOOL redraw) {
    if (redraw && m_pDoc) {
        CZlEntGrp* grp = ckThisEntGrp();
        if (grp && grp->ckGetSelCn() > 0)
            m_pDoc->ckClearSel(0, 0, 0);
        else
            ckRedrawKept();
    }
    delete m_pPickEnt;
    m_pPickEnt = nullptr;
    m_nPickIndex = -1;
}

// Undo and redo can shift indexes or remove the element, so the copy is searched for in the group
// and its index renewed. This matters only between two points on an element, where the pick is
// shown selected.
void CKOpInPoint::ckReselectPick() {
    if (!m_bOnElement || m_nPlaceMode != 1 || m_nPoint < 1 || !m_pPickEnt) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    const int index = grp->ckFindCloneZlEnt(m_pPickEnt, m_nPickIndex, 3);
    if (index >= 0) {
        CZlEnt* ent = grp->ckGetEntAt(index);
        if (ent && !ent->ckIsSelected()) {
            grp->ckIncSel(index);
            ckUpdateDrawHint3(ent);
        }
    }
    // A failed search stores its negative index, while the copy itself stays, so the later steps
    // can still project onto it.
    m_nPickIndex = index;
}

void CKOpInPoint::ckOnEditUndo() {
    if (!ckIsReady()) return;
    m_pDoc->ckOnEditUndo(nullptr);
    ckReselectPick();
}

void CKOpInPoint::ckOnEditRedo() {
    if (!ckIsReady()) return;
    m_pDoc->ckOnEditRedo(nullptr, nullptr);
    ckReselectPick();
}

// ---- placing ----

void CKOpInPoint::ckAppendPoints(const std::vector<tagDVT2D>& positions, bool touch, CKDReg2D& extent) {
    CZlEntGrp* grp = ckThisEntGrp();
    // Returns without touching m_aLastPlaced, which ckOnStep has cleared; an empty list there
    // means that nothing was added.
    if (!grp || !m_pBase || positions.empty()) return;
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    for (const tagDVT2D& p : positions) {
        m_point.vt = p;
        auto* copy = static_cast<CZlEnt*>(m_point.ckDup(grp));
        const int index = grp->ckInc(copy, 0, 0, nullptr);
        if (touch) m_navi.ckAddTouchEnt(index);
        extent.kExpand(p);
    }
    m_pBase->ckOnCmdEnd(1, nullptr);
    m_aLastPlaced = positions;
}

BOOL CKOpInPoint::ckPlaceOnSegment(const tagDVT2D& a, const tagDVT2D& b, CKDReg2D& extent) {
    // Only the free command in mode 0 puts points on the ends; on an element the ends are left
    // out.
    const PointDivision d = kDividePointsOnSegment(a, b, m_nDivision, m_dPitch, !m_bOnElement && m_nPlaceMode == 0);
    if (!d.ok) {
        _ZilMessageBox(kPtMsgUnsuitable, MB_OK);
        return 0;
    }
    ckAppendPoints(d.points, true, extent);
    return 1;
}

BOOL CKOpInPoint::ckPlaceOnCircle(const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end,
                                  CKDReg2D& extent) {
    // Whether a full turn is allowed is read from the kept pick, so the caller must keep the
    // element before calling this, even when it places at once.
    const bool circle = dynamic_cast<CZlCirc*>(m_pPickEnt) != nullptr;
    const PointDivision d = kDividePointsOnCircle(centre, start, end, m_nDivision, m_dPitch, circle);
    if (!d.ok) {
        _ZilMessageBox(kPtMsgUnsuitable, MB_OK);
        return 0;
    }
    ckAppendPoints(d.points, false, extent);
    return 1;
}

// Finishes a successful placement: the pick is dropped, the new entities and the extent are
// redrawn, and the command restarts for the next input.
void CKOpInPoint::ckAfterPlacement(const tagDVT2D& last, CKDReg2D& extent) {
    if (m_pvtPoint) pt(0) = last;
    ckSetModifiedFlag(1);
    ckDropPick(1);
    // The marks are a few device units wide: the views redraw the new entities.
    CZlEntGrp* grp = ckThisEntGrp();
    const int count = int(m_aLastPlaced.size());
    // The new points are the last entries of the group: with 4 placed and 50 entities now, indexes
    // 46 to 49 are refreshed.
    if (grp && count > 0) ckUpdateViewsHint16(grp->ckGetEntCn() - count, grp->ckGetEntCn() - 1, 1);
    if (m_pDoc && extent.kIsValid()) m_pDoc->czUpdateDraw(ckGetView(), 0x10000004, &extent);
    ckSetCurPoint(m_vtInput);
    ckRestart(1);
}

// Handles one click. The free form takes a start and an end. On an element, step 0 picks it, step
// 1 takes the start on a circle or the first of two points, and step 2 takes the second point. A
// click that doesn't fit leaves the step as it is, so the user can click again.
int CKOpInPoint::ckOnStep() {
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    CKDReg2D extent;
    extent.kPreReg();
    m_aLastPlaced.clear();
    bool placed = false;
    const tagDVT2D input = m_vtInput;
    CZlEntGrp* grp = ckThisEntGrp();
    if (ckIsSinglePoint()) {
        ckAppendPoints({input}, true, extent);
        placed = true;
    } else if (!m_bOnElement) {
        if (m_nPoint == 0) {
            // Both points start equal so that the rubber line has no length until the pointer
            // moves.
            pt(0) = pt(1) = input;
            ckSetCurPoint(input);
            m_nPoint = 1;
        } else {
            pt(1) = input;
            // A second click on the first point is ignored and the end is still awaited.
            if (ptDist(pt(0), pt(1)) >= kPtZero) {
                extent.kExpand(pt(0));
                extent.kExpand(pt(1));
                placed = ckPlaceOnSegment(pt(0), pt(1), extent) != 0;
            }
        }
    } else if (m_nPoint == 0) {
        pt(0) = input;
        CZlEnt* ent = nullptr;
        int index = -1;
        if (grp) {
            if (CZilView* v = ckGetView()) ckPreparePick(v);
            if (!grp->ckSelObjSepAble(&input, &ent, &index, 1, 0, 0)) ent = nullptr;
        }
        auto* line = dynamic_cast<CZlLine*>(ent);
        auto* arc = dynamic_cast<CZlArc*>(ent);
        auto* circ = dynamic_cast<CZlCirc*>(ent);
        if (m_nPlaceMode == 0) {
            if (line) {
                // A line is divided at once from its own ends and needs no kept copy, since the
                // segment division doesn't look at the pick.
                placed = ckPlaceOnSegment(line->vs(), line->ve(), extent) != 0;
            } else if (arc) {
                ckKeepPick(ent, index);
                ckRedrawKept();
                tagDVT2D first, second;
                arcCcwEnds(*arc, first, second);
                placed = ckPlaceOnCircle(arc->vc(), first, second, extent) != 0;
            } else if (circ) {
                ckKeepPick(ent, index);
                ckRedrawKept();
                // A circle has no ends to divide from, so one more click is needed to set where
                // the points begin.
                m_nPoint = 1;
            }
        } else if (line || arc || circ) {
            ckKeepPick(ent, index);
            ckRedrawKept();
            // The selection mark is set on the copy, not on the entity in the group; the redraws
            // before and after it replace the plain picture with the selected one.
            m_pPickEnt->ckSelOn();
            ckRedrawKept();
            m_nPoint = 1;
        }
    } else if (m_pPickEnt) {
        tagDVT2D near{0.0, 0.0};
        // Clicks are projected onto the element, so the user needn't hit it exactly; without a
        // projection the click has no effect.
        const bool onIt = m_pPickEnt->ckGetNearPrjVt(&input, &near) != 0;
        auto* line = dynamic_cast<CZlLine*>(m_pPickEnt);
        auto* arc = dynamic_cast<CZlArc*>(m_pPickEnt);
        auto* circ = dynamic_cast<CZlCirc*>(m_pPickEnt);
        if (m_nPlaceMode == 0) {
            // The same point as start and end makes the division a full turn from the clicked
            // position.
            if (circ && onIt) placed = ckPlaceOnCircle(circ->vc, near, near, extent) != 0;
        } else if (m_nPoint == 1 && onIt) {
            const tagDVT2D centre = circ ? circ->vc : (arc ? arc->vc() : tagDVT2D{0.0, 0.0});
            if (line || circ || (arc && arc->_ckIsInArc(&near))) {
                pt(1) = near;
                if (!line) {
                    const double r = ptDist(centre, near), a = ptAngle(centre, near) + 0.1;
                    pt(3) = {centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
                }
                ckSetCurPoint(pt(1));
                m_nPoint = 2;
            }
        } else if (m_nPoint == 2 && onIt) {
            pt(2) = near;
            const bool same = ptDist(pt(1), pt(2)) < kPtZero;
            if (line && !same) {
                placed = ckPlaceOnSegment(pt(1), pt(2), extent) != 0;
            } else if (circ) {
                // A second click on the first point means the whole circle. pt(1) is passed twice
                // because the angles must agree to 1e-9, closer than the 1e-6 that counts as the
                // same point.
                placed = ckPlaceOnCircle(circ->vc, pt(1), same ? pt(1) : pt(2), extent) != 0;
            } else if (arc && !same && arc->_ckIsInArc(&pt(2)) && ccwWithinArc(*arc, pt(1), pt(2))) {
                placed = ckPlaceOnCircle(arc->vc(), pt(1), pt(2), extent) != 0;
            }
        }
    }
    // A placement can report success although no group was there to add to, so the list is tested
    // before back() is used.
    if (placed && !m_aLastPlaced.empty()) ckAfterPlacement(m_aLastPlaced.back(), extent);
    return CKOperate::ckOnStep();
}

// ---- pointer, navigation and overlay ----

void CKOpInPoint::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) {
        if (!m_bOnElement) {
            // The awaited point follows the pointer, so the overlay shows the result of a click
            // before it is made.
            pt(m_nPoint) = m_vtInput;
        } else if (m_nPlaceMode == 1 && m_nPoint >= 1 && m_pPickEnt) {
            tagDVT2D near{0.0, 0.0};
            // On an element the awaited point slides along it; when the projection fails, the last
            // good position stays.
            if (m_pPickEnt->ckGetNearPrjVt(&m_vtInput, &near)) pt(m_nPoint) = near;
        }
    }
    CKOperate::ckOnMovePoint(flags);
}

// While the element is still awaited, a hit test at the pointer sets the flag that marks an
// element under the cursor. In later steps the flag is cleared, because further clicks refer to
// the kept copy.
void CKOpInPoint::ckClearNaviState() {
    unsigned state = 0;
    if (m_bOnElement && m_nPoint == 0) {
        CZlEntGrp* grp = ckThisEntGrp();
        CZlEnt* ent = nullptr;
        int index = -1;
        if (grp) {
            if (CZilView* v = ckGetView()) ckPreparePick(v);
            const tagDVT2D pointer = m_vtMouse;
            if (grp->ckSelObjSepAble(&pointer, &ent, &index, 0, 0, 0) && ent) {
                m_vtCursor = pointer;
                state = kPtNaviElement;
            }
        }
    }
    m_navi.m_uNaviEnt = state;
}

// Yields the part between the two points on the element, or false when there is nothing to show.
// Drawing and region both use it, so the invalidated area matches what is drawn. centre is filled
// only when arcLike is true.
bool CKOpInPoint::ckTracePart(tagDVT2D& from, tagDVT2D& to, tagDVT2D& centre, bool& arcLike) {
    if (!m_bOnElement || m_nPlaceMode != 1 || m_nPoint != 2 || !m_pPickEnt || !m_pvtPoint) return false;
    from = pt(1);
    to = pt(2);
    if (auto* line = dynamic_cast<CZlLine*>(m_pPickEnt)) {
        (void)line;
        arcLike = false;
        return ptDist(from, to) >= kPtZero;
    }
    arcLike = true;
    if (auto* circ = dynamic_cast<CZlCirc*>(m_pPickEnt)) {
        centre = circ->vc;
        return true;
    }
    if (auto* arc = dynamic_cast<CZlArc*>(m_pPickEnt)) {
        centre = arc->vc();
        return ccwWithinArc(*arc, from, to);
    }
    return false;
}

void CKOpInPoint::ckOnDrawOpe(CKDC& dc) {
    tagDVT2D from, to, centre;
    bool arcLike = false;
    if (ckTracePart(from, to, centre, arcLike)) {
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        if (!arcLike) {
            dc.kDrawOpLine(from, to, 6, pen);
        } else {
            CZlArc part;
            part.vc() = centre;
            part.vs() = from;
            part.ve() = to;
            part.r = ptDist(centre, from);
            // Counter-clockwise, like the division, so the preview covers the side of a circle
            // that will receive the points.
            part.dir = 1;
            part.ckDrawOp(&dc, 6, pen);
        }
        return;
    }
    if (!m_bOnElement && !ckIsSinglePoint() && m_nPoint == 1 && m_pvtPoint)
        dc.kDrawOpLine(pt(0), pt(1), CKUi::sm_rgbFrg != 0 ? 7 : 10, CKDC::sm_ckUI.m_pcPenOpeDot.get());
}

BOOL CKOpInPoint::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    tagDVT2D from, to, centre;
    bool arcLike = false;
    if (ckTracePart(from, to, centre, arcLike)) {
        if (!arcLike) {
            region.kExpand(from);
            region.kExpand(to);
        } else {
            const double r = ptDist(centre, from);
            // The box of the whole circle is used for any part of it: larger than needed, but no
            // extreme point of the arc has to be worked out.
            region.kExpand(tagDVT2D{centre.x - r, centre.y - r});
            region.kExpand(tagDVT2D{centre.x + r, centre.y + r});
        }
        return 1;
    }
    if (!m_bOnElement && !ckIsSinglePoint() && m_nPoint == 1 && m_pvtPoint) {
        region.kExpand(pt(0));
        region.kExpand(pt(1));
        return 1;
    }
    return 0;
}

// ---- the option bar ----

const CKRBarItemDef* CKOpInPoint::ckGetRBarDef() { return m_bOnElement ? kPtBarElem : kPtBarFree; }

void CKOpInPoint::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kPtItemCount, 0.0, kPtMaxCount);
    ckSetCtrlRange(kPtItemPitch, 0.0, 1e15);
    ckDDXComboIndex(ex, kPtItemPlace, m_nPlaceMode);
    int shape = int(m_point.byShape) - 1;
    ckDDXComboIndex(ex, kPtItemShape, shape);
    // The combo counts from 0 and the shape from 1. The shape is written back only when values
    // come from the bar and the index is valid, so an empty choice keeps the old one.
    if (ex->m_nDirection == 1 && shape >= 0 && shape <= 2) m_point.byShape = BYTE(shape + 1);
    ckDDXInt(ex, kPtItemCount, m_nDivision);
    ckDDXLength(ex, kPtItemPitch, m_dPitch, RBX_ROUNDLEN);
}

void CKOpInPoint::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kPtItemPlace, kPtChanged, [this](UINT) { OnBarPlaceMode(); })
        .On(kPtItemShape, kPtChanged, [this](UINT) { OnBarShape(); })
        .On(kPtItemCount, kPtEnter, [this](UINT) { OnBarDivision(); })
        .On(kPtItemPitch, kPtChanged, [this](UINT) { OnBarPitch(); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInPoint::OnBarPlaceMode() {
    int mode = m_nPlaceMode;
    if (!ckExComboIndex(this, 1, kPtItemPlace, mode) || mode < 0 || mode > 1 || mode == m_nPlaceMode) return;
    // The later steps mean different things in the two modes, so a pick under way is abandoned and
    // the command returns to step 0. The overlay is redrawn first, while the old state still
    // describes it. The free form keeps its start point, as its mode matters only when placing.
    if (m_bOnElement && m_nPoint > 0) {
        ckRedrawOpe(0);
        ckDropPick(1);
        m_nPlaceMode = mode;
        m_nPoint = 0;
        ckRefreshPropSheet(1, 1);
        ckShowStatus();
        return;
    }
    m_nPlaceMode = mode;
}

void CKOpInPoint::OnBarShape() {
    int index = int(m_point.byShape) - 1;
    if (ckExComboIndex(this, 1, kPtItemShape, index) && index >= 0 && index <= 2) m_point.byShape = BYTE(index + 1);
}

void CKOpInPoint::OnBarDivision() {
    int count = m_nDivision;
    // A value that can't be read or is out of range leaves the old count in place.
    if (!ckExInt(this, 1, kPtItemCount, count) || count < 0 || count > kPtMaxCount) return;
    // Count 0 can change which kind of input is expected, so a started division is dropped instead
    // of being carried on with its points.
    if (count == 0 && m_nPoint > 0) {
        ckRedrawOpe(0);
        ckDropPick(1);
        m_nPoint = 0;
    }
    m_nDivision = count;
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
    // Confirming the count moves the focus to the pitch, and confirming the pitch moves it back,
    // so both can be typed in turn.
    ckSetFocusCtrl(kPtItemPitch, 0);
}

void CKOpInPoint::OnBarPitch() {
    double pitch = m_dPitch;
    // Zero is accepted and means that the spacing follows from the count.
    if (!ckExLength(this, 1, kPtItemPitch, pitch) || pitch < 0.0) return;
    m_dPitch = pitch;
    ckShowStatus();
    ckSetFocusCtrl(kPtItemCount, 0);
}

// ---- remembered values and value commands ----

int CKOpInPoint::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nPlaceMode, 0, 1, 0);
    // The default matches the constructor: 2 parts on an element, none in the free form.
    pack->ckExchangeInt(2, m_nDivision, 0, kPtMaxCount, m_bOnElement ? 2 : 0);
    pack->ckExchangeDouble(3, m_dPitch, 0.000001, 1e15, 0.0);
    return 1;
}

void CKOpInPoint::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 110 && index <= 112) {
        int i = index - 110;
        // The index is put into the combo and the bar's handler then reads it back, so a command
        // value takes the same path and checks as a user's choice: 111 sets index 1, which becomes
        // shape 2.
        ckExComboIndex(this, 0, kPtItemShape, i);
        OnBarShape();
        return;
    }
    if (index == 116 || index == 117) {
        int i = index - 116;
        ckExComboIndex(this, 0, kPtItemPlace, i);
        OnBarPlaceMode();
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpInPoint::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index >= 110 && index <= 112) {
        // Values 110 to 112 stand for shapes 1 to 3, hence the offset of 109.
        cmdUI->SetCheck(m_point.byShape == index - 109);
        return;
    }
    if (index == 116 || index == 117) {
        cmdUI->SetCheck(m_nPlaceMode == index - 116);
        return;
    }
    // Indexes below 110 end here with their state unchanged; the base sees only the remaining ones
    // from 113 up.
    if (index < 110) return;
    CKOperate::ckUpdateCmdUI(index, cmdUI);
}
