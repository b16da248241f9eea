/*
 * Runs the interactive angle dimension command, measuring either between two picked lines or
 * around a vertex with two points, which may come from an arc or circle. The measuring steps
 * collect input in m_pt and the two line arrays. ckUpdateWorkDim then derives the vertex, two
 * counter-clockwise angles and a signed radius, and fills m_dima for both preview and creation.
 * Its branches depend on m_nPoint, so the step must be set before it is called. Later steps go to
 * CKOpDim. In a chain the second side becomes the next first side, and undo and redo rebuild that
 * state from the group's last dimension.
 */
#include "cmd/ops/dim/op_dim_angle.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/mvar.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "ui/frame/cmd_pack.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Serves both as a length tolerance and as an angle tolerance in radians.
constexpr double kAngZero = 1e-6;
constexpr double kAngPi = 3.14159265358979323846;
constexpr double kAngTwoPi = 2.0 * kAngPi;
constexpr UINT kAngMkLButton = 0x1;
// Control ids of the bar: chain mode, extension switch.
constexpr int kAngCtrlChain = 43;
constexpr int kAngCtrlExt = 81;
// Undo step codes that added the dimension (alone, or heading a neighbour's change).
bool angIsAddStep(int type) { return type == 1 || type == 101; }

tagDVT2D angSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
tagDVT2D angAdd(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
double angLen(const tagDVT2D& a) { return std::hypot(a.x, a.y); }
double angDist(const tagDVT2D& a, const tagDVT2D& b) { return angLen(angSub(a, b)); }
double angDir(const tagDVT2D& from, const tagDVT2D& to) { return std::atan2(to.y - from.y, to.x - from.x); }
// A negative r gives the point across the centre, which is how a dimension on the opposite side of
// the vertex is placed.
tagDVT2D angPolar(const tagDVT2D& c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }
// fmod keeps the sign of its argument, so a negative remainder needs one more turn: -90 degrees
// becomes 270.
double angNorm(double a) {
    a = std::fmod(a, kAngTwoPi);
    return a < 0.0 ? a + kAngTwoPi : a;
}

} // namespace

CKOpDimAngle::CKOpDimAngle() : CKOpDim(10) {
    m_pWorkDim = &m_dima;
    m_dRadius = 100.0;
    m_nDimFamily = 3;
    ckSetOverlayMode(1);
}

CKOpDimAngle::~CKOpDimAngle() {
    // The picked entity is this object's own duplicate, so it is deleted here.
    ckDropPicked();
    // m_dima is destroyed before the base destructor runs, so the base must not be left with a
    // pointer to it.
    m_pWorkDim = nullptr;
}

BOOL CKOpDimAngle::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOpDim::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_dimExAttr.ckLoadDef(8, base);
    m_dimExAttr.m_byKind = 8;
    // Kind 8 is a standalone dimension; ckUpdateWorkDim changes it to 9 while a chain is running.
    m_dima.m_dimAttr.m_byKind = 8;
    ckDropPicked();
    ckResetRun();
    ckRefreshPropSheet(1, 1);
    return 1;
}

// Deletes the private copy made with ckDup. Clearing the pointer makes a second call harmless.
void CKOpDimAngle::ckDropPicked() {
    if (m_pPicked) m_pPicked->ckDel();
    m_pPicked = nullptr;
}

// Clears the state of one run of dimensions. It touches neither m_nPoint nor m_nChainCount, so
// callers settle those themselves. The -1 in m_nFirstCmdCount tells ckOnEditRedo that no run
// exists to return to.
void CKOpDimAngle::ckResetRun() {
    m_bRadiusFollows = 1;
    m_nRunCount = 0;
    m_nFirstCmdCount = -1;
    m_bLine = 0;
    m_bLine2 = 0;
    m_bDragging = 0;
    m_bDragStarted = 0;
    m_bDirPrompt = 0;
    m_bOrdered = 0;
}

// m_pPicked may also hold a copy of a line, so a non-null pointer alone does not tell which kind
// of measurement is under way.
BOOL CKOpDimAngle::ckIsCircArcPicked() const {
    if (!m_pPicked) return 0;
    const int t = m_pPicked->ckType();
    return (t == 3 || t == 4) ? 1 : 0;
}

// Projects p onto the infinite line and clamps the result to the segment. If no projection can be
// made, p itself comes back.
tagDVT2D CKOpDimAngle::ckNearestOnLine(const tagDVT2D* line, const tagDVT2D& p) {
    tagDVT2D foot{0.0, 0.0};
    double t = 0.0;
    if (!_kGetPrjVt_Line(&p, &line[0], &line[1], &foot, &t)) return p;
    if (t >= 0.0 && t <= 1.0) return foot;
    // The foot lies beyond one end here, so the nearer end is the closest point of the segment.
    return angDist(foot, line[0]) <= angDist(foot, line[1]) ? line[0] : line[1];
}

// Searches at the raw mouse position instead of m_vtInput. The result is the group's own entity,
// so a caller that wants to keep it must duplicate it; ends is written only on success.
CZlEnt* CKOpDimAngle::ckPickLine(tagDVT2D* ends) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    CZlEnt* ent = nullptr;
    const tagDVT2D raw = m_vtMouse;
    if (!grp->ckGetObjNearestLine(&raw, &ent, 1, 0) || !ent) return nullptr;
    auto* line = dynamic_cast<CZlLine*>(ent);
    if (!line) return nullptr;
    if (ends) {
        ends[0] = line->vt[0];
        ends[1] = line->vt[1];
    }
    return ent;
}

// ---- measuring steps ----

int CKOpDimAngle::ckOnStep() {
    // Throughout the measuring steps, returning m_nPoint unchanged means that the input was
    // refused and the step stays open.
    const int S = ckGetMeasureStepCount();
    if (m_nPoint >= S) return CKOpDim::ckOnStep();
    CZlEntGrp* grp = ckThisEntGrp();
    const tagDVT2D c = m_vtInput;
    if (m_nPoint == 0) {
        m_pt[0] = m_pt[1] = c;
        if (m_nMeasureObj == OBJ_3POINTS) {
            if (!m_bClickAccepted) return m_nPoint;
            m_vtVertex = c;
            m_nPoint = 1;
            return CKOperate::ckOnStep();
        }
        CZlEnt* ent = nullptr;
        // Arcs and circles are tried before lines, so they win where both are in reach.
        if (grp && grp->ckGetObjNearestCircArc(&c, &ent, 1, 0) && ent) {
            ckDropPicked();
            // A duplicate is kept so that the following steps do not depend on the entity in the
            // group.
            m_pPicked = static_cast<CZlEnt*>(ent->ckDup(grp));
            if (auto* a = dynamic_cast<CZlArc*>(ent)) m_vtVertex = a->vt[0];
            else if (auto* ci = dynamic_cast<CZlCirc*>(ent)) m_vtVertex = ci->vc;
            m_pt[0] = m_vtVertex;
            tagDVT2D on = c;
            ent->ckGetNearPrjVt(&c, &on);
            m_pt[1] = m_pt[2] = on;
            // Provisional second point, one unit from the first, until pointer moves supply a real
            // one.
            m_pt[2].x += 1.0;
            ckSetCurPoint(c);
            m_bDragging = 0;
            m_bDragStarted = 0;
            // One pick fixes both the vertex and the first point, so the count jumps from 0 to 2;
            // ckBackStep takes the same two steps back.
            m_nPoint = 2;
            return CKOperate::ckOnStep();
        }
        tagDVT2D ends[2];
        if (CZlEnt* line = ckPickLine(ends)) {
            m_bLine = 1;
            m_bLine2 = 0;
            ckDropPicked();
            m_pPicked = static_cast<CZlEnt*>(line->ckDup(grp));
            ckUpdateDrawHint3(line);
            // Both line slots start out equal; m_bLine2 at 0 is what says that the second line is
            // still open.
            m_vtLine1[0] = m_vtLine2[0] = ends[0];
            m_vtLine1[1] = m_vtLine2[1] = ends[1];
            if (m_bExtension) {
                // The end farther from the click becomes the vertex. For a line from (0,0) to
                // (10,0) clicked at (9,0) the distances are 9 and 1, so the vertex is (0,0) and
                // the first ray runs to (10,0).
                const bool firstFar = angDist(ends[0], c) >= angDist(ends[1], c);
                m_pt[0] = firstFar ? ends[0] : ends[1];
                m_pt[1] = firstFar ? ends[1] : ends[0];
                m_pt[2] = m_pt[1];
                // The click is kept because it is needed again to find the near point if a second
                // line is picked instead of an axis.
                m_pt[3] = c;
                m_nPoint = 2;
                ckUpdateWorkDim();
                return CKOperate::ckOnStep();
            }
            m_pt[1] = m_pt[0] = ckNearestOnLine(ends, c);
            m_vtNear1 = m_vtNear2 = ckNearestOnLine(ends, m_vtMouse);
            ckSetCurPoint(c);
            m_nPoint = 1;
            return CKOperate::ckOnStep();
        }
        // Empty space: a vertex of the automatic measuring object.
        if (!m_bClickAccepted || m_nMeasureObj != OBJ_AUTO) return m_nPoint;
        if (m_bExtension) {
            // The extension needs a line, so it is switched off for a free vertex. m_bRestoreExt
            // lets ckBackStep turn it on again.
            m_bExtension = 0;
            m_bRestoreExt = 1;
            ckUpdateRBar(0, kAngCtrlExt);
        }
        m_vtVertex = c;
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    if (m_nPoint == 1) {
        if (!ckIsLineFlow()) {
            // A first point on top of the vertex has no direction, so at least 0.00001 must lie
            // between them.
            if (!m_bClickAccepted || !(angDist(c, m_vtVertex) >= 0.00001)) return m_nPoint;
            m_pt[0] = m_vtVertex;
            m_pt[1] = c;
            ckSetCurPoint(c);
            m_nPoint = 2;
            m_pt[2] = {c.x + 1.0, c.y};
            ckUpdateWorkDim();
            return CKOperate::ckOnStep();
        }
        tagDVT2D ends[2];
        CZlEnt* line = ckPickLine(ends);
        if (!line) return m_nPoint;
        // ckUpdateWorkDim reads the second line from the members, so the candidate has to be
        // installed before it can be tested. These copies put the former line back if the test
        // fails.
        const tagDVT2D keep[2] = {m_vtLine2[0], m_vtLine2[1]};
        const tagDVT2D keepNear = m_vtNear2;
        m_vtLine2[0] = ends[0];
        m_vtLine2[1] = ends[1];
        m_vtNear2 = ckNearestOnLine(ends, m_vtMouse);
        m_bLine2 = 1;
        m_pt[1] = c;
        // Fails when the lines are parallel without a common end, when a ray has no length or both
        // rays share a direction, or when a chained line misses the chain's vertex.
        if (!ckUpdateWorkDim()) {
            m_bLine2 = 0;
            m_vtLine2[0] = keep[0];
            m_vtLine2[1] = keep[1];
            m_vtNear2 = keepNear;
            return m_nPoint;
        }
        if (m_pPicked && m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
        // The test ran with the raw click; the point is now moved onto the segment, so the work
        // dimension is computed again.
        m_pt[1] = ckNearestOnLine(ends, c);
        ckSetCurPoint(c);
        ckUpdateWorkDim();
        return CKOpDim::ckOnStep();
    }
    // Step 2 (and the unused step 3): the second measuring point.
    if (!m_bClickAccepted) return m_nPoint;
    if (ckIsCircArcPicked()) {
        tagDVT2D on{0.0, 0.0};
        if (!ckTakeOnCircArc(c, &on)) return m_nPoint;
        m_pt[2] = on;
        if (!ckBeginPlacementIfValid(c)) return m_nPoint;
        return CKOpDim::ckOnStep();
    }
    // With the extension on, a second line under the pointer turns the measurement into an
    // ordinary one between two lines. Otherwise the click chooses the axis to measure against.
    if (m_bExtension && m_bLine) {
        tagDVT2D ends[2];
        if (ckPickLine(ends)) {
            const tagDVT2D keep[2] = {m_vtLine2[0], m_vtLine2[1]};
            const tagDVT2D keepPts[2] = {m_pt[0], m_pt[1]};
            m_vtLine2[0] = ends[0];
            m_vtLine2[1] = ends[1];
            m_vtNear2 = ckNearestOnLine(ends, m_vtMouse);
            // The first line's near point was not set when it was picked with the extension on, so
            // it is derived here from the stored click.
            m_vtNear1 = ckNearestOnLine(m_vtLine1, m_pt[3]);
            m_pt[0] = m_vtNear1;
            m_pt[1] = c;
            m_bLine2 = 1;
            // The switch and the step are changed before the trial, because ckUpdateWorkDim and
            // the base's ckOnStep work from them. Both are put back if the trial fails.
            m_bExtension = 0;
            const int keepStep = m_nPoint;
            m_nPoint = 1;
            if (ckUpdateWorkDim()) {
                // Set only after the trial has succeeded, so a failed one leaves no trace in the
                // switch.
                m_bRestoreExt = 1;
                ckUpdateRBar(0, kAngCtrlExt);
                m_pt[1] = ckNearestOnLine(ends, c);
                ckSetCurPoint(c);
                ckUpdateWorkDim();
                return CKOpDim::ckOnStep();
            }
            // The lines do not meet: the angle to an axis instead.
            m_bExtension = 1;
            m_bLine2 = 0;
            m_nPoint = keepStep;
            m_vtLine2[0] = keep[0];
            m_vtLine2[1] = keep[1];
            m_pt[0] = keepPts[0];
            m_pt[1] = keepPts[1];
        }
        if (!ckAxisReference(c)) return m_nPoint;
        if (!ckBeginPlacementIfValid(c)) return m_nPoint;
        return CKOpDim::ckOnStep();
    }
    m_pt[2] = c;
    if (!ckBeginPlacementIfValid(c)) return m_nPoint;
    return CKOpDim::ckOnStep();
}

// Projects c onto the picked copy. On an arc the projected point must also lie within its span,
// while a circle accepts it anywhere. out stays untouched on failure.
BOOL CKOpDimAngle::ckTakeOnCircArc(const tagDVT2D& c, tagDVT2D* out) {
    if (!m_pPicked) return 0;
    tagDVT2D on = c;
    if (!m_pPicked->ckGetNearPrjVt(&c, &on)) return 0;
    if (auto* a = dynamic_cast<CZlArc*>(m_pPicked))
        if (!a->_ckIsInArc(&on)) return 0;
    *out = on;
    return 1;
}

// Gate between measuring and placement. The second point must be at least 1e-6 from the vertex
// (1e-12 squared), the geometry must compute, and the sweep must exceed kAngZero. It does not
// advance the step; the caller does that.
BOOL CKOpDimAngle::ckBeginPlacementIfValid(const tagDVT2D& click) {
    const tagDVT2D d = angSub(m_pt[2], m_pt[0]);
    if (!(d.x * d.x + d.y * d.y >= 1e-12)) return 0;
    if (!ckUpdateWorkDim()) return 0;
    if (!(std::fabs(m_dEndAngle - m_dStartAngle) > kAngZero)) return 0;
    ckSetCurPoint(click);
    return 1;
}

// Sets up three points for the angle between the first line and an axis: the far end as vertex,
// the other end for the first ray, and a step of length L along x or y for the second. Only the
// step's direction affects the angle.
BOOL CKOpDimAngle::ckAxisReference(const tagDVT2D& c) {
    const tagDVT2D* l = m_vtLine1;
    const double minX = std::min(l[0].x, l[1].x), maxX = std::max(l[0].x, l[1].x);
    const double minY = std::min(l[0].y, l[1].y), maxY = std::max(l[0].y, l[1].y);
    // A click strictly inside the line's bounding box does not tell which axis is meant.
    // Horizontal and vertical lines have no such interior, so they are never refused here.
    if (c.x > minX + kAngZero && c.x < maxX - kAngZero && c.y > minY + kAngZero && c.y < maxY - kAngZero) return 0;
    const double L = m_dimExAttr.m_dDimDistance;
    int far = 0;
    tagDVT2D step{0.0, 0.0};
    if (maxX - minX <= kAngZero) {
        // Vertical: along x towards the click's side.
        far = std::fabs(l[0].y - c.y) >= std::fabs(l[1].y - c.y) ? 0 : 1;
        step = {c.x >= l[far].x ? L : -L, 0.0};
    } else if (maxY - minY <= kAngZero) {
        // Horizontal: along y towards the click's side.
        far = std::fabs(l[0].x - c.x) >= std::fabs(l[1].x - c.x) ? 0 : 1;
        step = {0.0, c.y >= l[far].y ? L : -L};
    } else if (c.y >= minY && c.y <= maxY) {
        // Within the line's y range: along x towards the other end.
        far = std::fabs(l[0].x - c.x) >= std::fabs(l[1].x - c.x) ? 0 : 1;
        step = {l[1 - far].x >= l[far].x ? L : -L, 0.0};
    } else {
        // Above or below the line's y range the reference is the y axis. The same line from (0,0)
        // to (10,5) clicked at (3,9) gives far 0 and a step of +L upwards, hence about 63.4
        // degrees.
        far = std::fabs(l[0].y - c.y) >= std::fabs(l[1].y - c.y) ? 0 : 1;
        step = {0.0, l[1 - far].y >= l[far].y ? L : -L};
    }
    m_pt[0] = l[far];
    m_pt[1] = l[1 - far];
    m_pt[2] = angAdd(l[far], step);
    return 1;
}

// ---- pointer ----

void CKOpDimAngle::ckOnLPoint(UINT flags) {
    // Measuring steps take the framework's input; placement the base's.
    if (m_nPoint < ckGetMeasureStepCount()) {
        CKOperate::ckOnLPoint(flags);
        return;
    }
    CKOpDim::ckOnLPoint(flags);
}

// Holding the button down and dragging after picking an arc measures the whole arc at once.
// Returns 1 only when the measurement is complete and the step has been advanced; until then
// ckOnMovePoint goes on with ordinary tracking.
BOOL CKOpDimAngle::ckDragAlongArc(UINT flags) {
    if (m_nPoint != 2 || m_nRunCount > 0 || !(flags & kAngMkLButton)) return 0;
    auto* arc = dynamic_cast<CZlArc*>(m_pPicked);
    CZilView* v = ckGetView();
    if (!arc || !v) return 0;
    // The first move with the button down only records where the drag began; the distance is
    // judged from the next move on.
    if (!m_bDragStarted) {
        m_bDragStarted = 1;
        m_vtDragStart = m_vtMouse;
        return 0;
    }
    // The threshold is converted through the view's KDC so that it can be compared with distances
    // in drawing coordinates.
    const double judge = v->theKDC().kDCtoMM(_CKMVar::sm_nDimJudgeLen);
    if (!(angDist(m_vtMouse, m_vtDragStart) > judge)) return 0;
    // Counter-clockwise from the first end to the second.
    tagDVT2D s = arc->vt[1], e = arc->vt[2];
    if (arc->dir != 1) std::swap(s, e);
    // Set before the cursor is moved, so that ckOnDrawOpe skips the preview for as long as the
    // step is still 2.
    m_bDragging = 1;
    m_pt[0] = m_vtVertex;
    m_pt[1] = s;
    m_pt[2] = e;
    ckMoveCursorTo(e);
    // The input point must agree with the moved cursor, since placement continues from the arc's
    // end.
    m_vtInput = e;
    if (!ckBeginPlacementIfValid(e)) {
        m_bDragging = 0;
        return 0;
    }
    CKOpDim::ckOnStep();
    return 1;
}

BOOL CKOpDimAngle::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    m_bDragging = 0;
    m_bDragStarted = 0;
    return CKOpDim::ckOnLButtonUp(flags, x, y, view);
}

void CKOpDimAngle::ckOnMovePoint(UINT flags) {
    const int S = ckGetMeasureStepCount();
    if (m_nPoint >= S) {
        CKOpDim::ckOnMovePoint(flags);
        return;
    }
    // Moving without the button ends a pending drag, so the next press records a fresh start
    // point.
    if (!(flags & kAngMkLButton)) m_bDragStarted = 0;
    const tagDVT2D c = m_vtInput;
    if (m_nPoint == 2 && ckIsCircArcPicked()) {
        if (ckDragAlongArc(flags)) {
            CKOperate::ckOnMovePoint(flags);
            return;
        }
        tagDVT2D on{0.0, 0.0};
        if (ckTakeOnCircArc(c, &on)) {
            m_pt[2] = on;
            ckUpdateWorkDim();
        }
    } else if (m_nPoint == 2 && m_bExtension && m_bLine) {
        if (ckAxisReference(c)) ckUpdateWorkDim();
    } else {
        // The open point follows the pointer, and the index check keeps that within the first
        // three points. At step 0 there is nothing to compute yet.
        if (m_nPoint >= 0 && m_nPoint < 3) m_pt[m_nPoint] = c;
        if (m_nPoint >= 1) ckUpdateWorkDim();
    }
    CKOperate::ckOnMovePoint(flags);
}

// ---- geometry ----

void CKOpDimAngle::ckDecideSide(const tagDVT2D& cursor) {
    // Gives the radius its sign. The half plane facing away from the bisector M runs from M + 90
    // to M + 270 degrees, and a cursor inside it makes the radius negative. With angles 0 and 90,
    // M is 45 and the range is 135 to 315, so a cursor at 200 degrees selects the opposite side.
    double s = angNorm(m_dStartAngle), e = angNorm(m_dEndAngle);
    if (e < s) e += kAngTwoPi;
    const double M = (s + e) * 0.5;
    double K = angNorm(angDir(m_vtVertex, cursor));
    const double O = M + kAngPi / 2, P = O + kAngPi;
    // The range may pass a full turn. Angles 100 and 200 give 240 to 420, and a cursor at 30
    // degrees must count as 390 to be found inside.
    if (P > kAngTwoPi && K < O) K += kAngTwoPi;
    // Starting from the absolute value keeps repeated calls from flipping the side back and forth.
    const double r = std::fabs(m_dRadius);
    m_dRadius = (O < K && K < P) ? -r : r;
}

// Derives the geometry for the current step and rebuilds m_dima from it. Callers also use the
// result as a validity test: on 0 the work dimension has not been rebuilt. Without lines, a step
// below 2 returns 1 with nothing computed.
BOOL CKOpDimAngle::ckUpdateWorkDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    const int S = ckGetMeasureStepCount();
    const int step = m_nPoint;
    if (!ckIsLineFlow()) {
        if (step < 2) return 1;
        m_vtVertex = m_pt[0];
        // Only the first dimension of a run takes its radius from the measuring points; chained
        // ones keep it so that their arcs line up.
        if (m_bRadiusFollows && m_nChainCount == 0 && step < S) m_dRadius = angDist(m_pt[1], m_vtVertex);
        double s = angDir(m_vtVertex, m_pt[1]);
        // Coinciding points are given the same angle, so the sweep is zero and
        // ckBeginPlacementIfValid refuses it.
        double e = angDist(m_pt[1], m_pt[2]) < kAngZero ? s : angDir(m_vtVertex, m_pt[2]);
        m_vtRef1 = m_pt[1];
        m_vtRef2 = m_pt[2];
        if (m_bExtension && m_bLine) {
            // atan2 reports the negative x direction as +180 degrees. With an end at -150, a start
            // of -180 gives the wanted sweep of 30; left at +180, the exchange below would produce
            // 330.
            if (std::fabs(s - kAngPi) < kAngZero && e < 0.0) s = -s;
            // An angle to an axis is kept as the small one by exchanging the sides: 60 and 0
            // become 0 to 60. The reference points change places too, so that they still belong to
            // their angles.
            if (s > e || e > s + kAngPi / 2) {
                std::swap(s, e);
                std::swap(m_vtRef1, m_vtRef2);
                // The exchanged pair may wrap past the negative x axis as well.
                if (std::fabs(s - kAngPi) < kAngZero && e < 0.0) s = -s;
                if (e < s) e += kAngTwoPi;
            }
        } else if (e < s) {
            // The end must lie counter-clockwise after the start: 170 and -170 degrees become 170
            // to 190, a sweep of 20.
            e += kAngTwoPi;
        }
        m_dStartAngle = s;
        m_dEndAngle = e;
    } else {
        if (step < 1) return 0;
        tagDVT2D v = m_vtVertex;
        tagDVT2D r1 = m_pt[0], r2 = m_pt[1];
        // Without a second line the first dimension has no angle yet, so only the radius follows
        // the pointer. In a chain the vertex is already known, and the pointer in m_pt[1] stands
        // in for the second ray.
        if (!m_bLine2) {
            if (m_nChainCount == 0) {
                m_dRadius = angDist(m_vtInput, m_vtVertex);
                return 0;
            }
        } else {
            const tagDVT2D* a = m_vtLine1;
            const tagDVT2D* b = m_vtLine2;
            const double ax = a[1].x - a[0].x, ay = a[1].y - a[0].y;
            const double bx = b[1].x - b[0].x, by = b[1].y - b[0].y;
            // Cross product of the two directions; it approaches zero as the lines become
            // parallel.
            const double det = ax * by - ay * bx;
            if (std::fabs(det) < 1e-10) {
                // Parallel: a shared end is the vertex.
                bool found = false;
                for (int i = 0; i < 2 && !found; ++i)
                    for (int j = 0; j < 2 && !found; ++j) {
                        const tagDVT2D d = angSub(a[i], b[j]);
                        if (d.x * d.x + d.y * d.y < 1e-10) {
                            v = a[i];
                            found = true;
                        }
                    }
                if (!found) return 0;
            } else {
                // Position of the crossing along the first line, taken as infinite, so the vertex
                // may lie beyond either segment. For (0,0)-(10,0) and (5,5)-(5,10), det is 50 and
                // t is 25 / 50 = 0.5, giving (5,0).
                const double t = ((b[0].x - a[0].x) * by - (b[0].y - a[0].y) * bx) / det;
                v = {a[0].x + ax * t, a[0].y + ay * t};
            }
            if (m_nChainCount > 0) {
                // Chained dimensions share one vertex, so a line that crosses the first one
                // elsewhere is refused.
                if (!(angDist(v, m_vtVertex) <= 0.00001)) return 0;
            }
            double t = 0.0;
            if (!_kGetPrjVt_Line(&m_pt[0], &a[0], &a[1], &r1, &t)) return 0;
            // A click that projects onto the vertex gives no ray direction; the near point found
            // from the mouse position is tried instead.
            if (angDist(r1, v) < kAngZero && !_kGetPrjVt_Line(&m_vtNear1, &a[0], &a[1], &r1, &t)) return 0;
            if (!_kGetPrjVt_Line(&m_pt[1], &b[0], &b[1], &r2, &t)) return 0;
            if (angDist(r2, v) < kAngZero && !_kGetPrjVt_Line(&m_vtNear2, &b[0], &b[1], &r2, &t)) return 0;
            // Both rays along one direction measure nothing.
            if (angDist(r1, v) < kAngZero || angDist(r2, v) < kAngZero) return 0;
            if (std::fabs(angNorm(angDir(v, r1)) - angNorm(angDir(v, r2))) < kAngZero) return 0;
            // Stored only after all checks, so a refused line leaves the previous vertex in place.
            m_vtVertex = v;
        }
        double s = angDir(m_vtVertex, r1);
        double e = angDir(m_vtVertex, r2);
        // The sweep runs counter-clockwise from the first line to the second, so picking order
        // matters: rays at 0 and 90 degrees give 90, while the reverse order gives 270.
        if (e < s) e += kAngTwoPi;
        m_dStartAngle = s;
        m_dEndAngle = e;
        m_vtRef1 = r1;
        m_vtRef2 = r2;
        if (m_bRadiusFollows && m_nChainCount == 0 && step < S) m_dRadius = angDist(m_vtInput, m_vtVertex);
    }
    // The side of the dimension line.
    if (step == ckStepOf(PS_DIMLINE)) {
        if (m_bRadiusFollows && m_nChainCount == 0) m_dRadius = angDist(m_vtDimLine, m_vtVertex);
        ckDecideSide(m_vtDimLine);
    } else if (step == ckStepOf(PS_CONFIRM) && m_bDirPrompt) {
        // At the confirm step only the side is chosen; the size of the radius stays.
        ckDecideSide(m_vtInput);
    }
    const double r = m_dRadius;
    m_vtArcStart = angPolar(m_vtVertex, r, m_dStartAngle);
    m_vtArcEnd = angPolar(m_vtVertex, r, m_dEndAngle);
    m_vtArcMid = angPolar(m_vtVertex, r, (m_dStartAngle + m_dEndAngle) * 0.5);
    // The middle is the value's and the leader's default: the value and leader steps keep the
    // points they were given.
    if (!ckIsPlacementMid()) m_vtValue = m_vtBend = m_vtArcMid;
    // Preview arc (counter-clockwise from the arc start).
    m_workArc.vt[0] = m_vtVertex;
    m_workArc.vt[1] = m_vtArcStart;
    m_workArc.vt[2] = m_vtArcEnd;
    // The end points already carry the sign of the radius, so the arc itself takes the plain
    // length.
    m_workArc.r = std::fabs(r);
    m_workArc.dir = 1;

    // The work dimension.
    CZlDima& d = m_dima;
    const BYTE kind = BYTE(m_nChainCount > 0 ? 9 : 8);
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    const double gap = m_pBase->ckGetCZlEnv()->m_dDimTxtOff;
    m_dimExAttr.m_byKind = kind;
    d.ckPutCZlDimExAttr(&m_dimExAttr);
    d.m_dimAttr.m_byKind = kind;
    _CZlFont& f = d.m_strAttr.m_font;
    d.m_dimAttr.m_byLeaderMode = 0;
    f.m_byPlace = 4;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    tagDVT2D* p = d.m_dima.pts;
    // ckContinueFrom reads slots 0, 2 and 4 back from finished dimensions, and ckJoinTerminals
    // reads 3 and 4, so this layout must stay in step with both.
    p[0] = m_vtVertex;
    p[1] = m_vtRef1;
    p[2] = m_vtRef2;
    p[3] = m_vtArcStart;
    p[4] = m_vtArcEnd;
    p[9] = p[10] = m_vtArcMid;
    const int ps = ckGetPlacementStep();
    if (ps == PS_VALUE) {
        d.m_dimAttr.m_byLeaderMode = 1;
        f.m_byPlace = 1;
        // Text offsets are measured from the arc's middle and stored divided by the scale: a shift
        // of 10 at scale 2 is stored as 5.
        f.m_dRefOffX = (m_vtValue.x - m_vtArcMid.x) / scale;
        f.m_dRefOffY = (m_vtValue.y - m_vtArcMid.y) / scale;
    } else if (ps == PS_BEND || ps == PS_LEADDIR) {
        tagDVT2D u = angSub(m_vtLeadEnd, m_vtBend);
        const double l = angLen(u);
        // A leader without length has no direction and is taken as pointing right.
        u = l > kAngZero ? tagDVT2D{u.x / l, u.y / l} : tagDVT2D{1.0, 0.0};
        // A nearly vertical leader pointing up counts as right even if x is a hair below zero, so
        // the side does not flicker there.
        const bool right = u.x >= 0.0 || (std::fabs(u.x) < kAngZero && u.y >= 0.0);
        d.m_dimAttr.m_byLeaderMode = BYTE(right ? 2 : 3);
        f.m_byPlace = BYTE(right ? 1 : 7);
        d.m_dima.leaderDir = u;
        f.m_dRefOffX = (m_vtBend.x - m_vtArcMid.x) / scale;
        f.m_dRefOffY = (m_vtBend.y - m_vtArcMid.y) / scale;
        if (ps == PS_LEADDIR) {
            // Moved by the gap across the leader direction (instead of upwards).
            const double ax = std::fabs(u.x) < kAngZero ? std::fabs(u.y) : std::fabs(u.x);
            f.m_dRefOffX -= gap * u.y;
            f.m_dRefOffY += gap * ax;
        } else {
            f.m_dRefOffY += gap;
        }
    } else if (ps == PS_SHOWPOS) {
        // The leader end projected onto the arc's circle.
        const double a = angDir(m_vtVertex, m_vtLeadEnd) + (r < 0.0 ? kAngPi : 0.0);
        // Angle counted from the arc's start. Inside the sweep the nearer end is chosen, code 5
        // for the start and 4 for the end. Outside, the end with the shorter way round wins: with
        // a sweep of 90 and the leader at 120, past is 30 and before is 240, so the code is 4 and
        // a radius of 100 gives along as about 52.4.
        double rel = angNorm(a - m_dStartAngle);
        const double sweep = m_dEndAngle - m_dStartAngle;
        int code = 0;
        double along = 0.0;
        if (rel <= sweep) {
            code = rel <= sweep * 0.5 ? 5 : 4;
        } else {
            const double past = rel - sweep, before = kAngTwoPi - rel;
            code = past <= before ? 4 : 5;
            along = std::fabs(r) * (past <= before ? past : before);
        }
        d.m_dimAttr.m_byLeaderMode = BYTE(code);
        // In this mode leaderDir.x carries the arc length beyond the chosen end, not a direction.
        d.m_dima.leaderDir = {along, 0.0};
        const tagDVT2D endAt = code == 4 ? m_vtArcEnd : m_vtArcStart;
        const tagDVT2D dir = angSub(endAt, m_vtVertex);
        const double dl = angLen(dir);
        const tagDVT2D du = dl > kAngZero ? tagDVT2D{dir.x / dl, dir.y / dl} : tagDVT2D{0.0, 0.0};
        // The gap is applied along the ray from the vertex through the chosen arc end, so the text
        // moves outwards.
        f.m_dRefOffX = (m_vtLeadEnd.x - m_vtArcMid.x) / scale + gap * du.x;
        f.m_dRefOffY = (m_vtLeadEnd.y - m_vtArcMid.y) / scale + gap * du.y;
        p[10] = m_vtLeadEnd;
    }
    d.ckClearValPost(0);
    d.ckClearValPost(1);
    ckApplyValueText();
    if (m_bAutoRev && CZlDim::s_ckIsNeedOutTerm(m_pBase, &d, scale, 0))
        d.m_dimAttr.m_byFlags &= BYTE(~CZlDimAttr::F_DIR);
    // The ordered line ends are handed over only while ckCreateDim has m_bOrdered set; previews
    // pass null.
    tagDVT2D* legs = m_bOrdered ? m_aOrdered : nullptr;
    d.ckChxEntPnt(grp, p, 1, legs);
    d.ckCalDimaHLs(grp, p, legs, legs ? 1 : 0, nullptr);
    d.ckCalReg2D(nullptr, grp);
    return 1;
}

// ---- creating ----

void CKOpDimAngle::ckJoinTerminals() {
    // Expects the chain's previous dimension to be the last entity of the group. The cast ends the
    // work quietly if something else is there.
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || m_nChainCount <= 0) return;
    const int index = grp->ckGetEntCn() - 1;
    auto* prev = dynamic_cast<CZlDima*>(grp->ckGetEntAt(index));
    if (!prev) return;
    // The arc ends: start (3) and end (4).
    const tagDVT2D* a = prev->m_dima.pts;
    const tagDVT2D* w = m_dima.m_dima.pts;
    const tagDVT2D prevEnds[2] = {a[3], a[4]}, workEnds[2] = {w[3], w[4]};
    if (ckJoinAdjacentTerminals(prev, index, prevEnds, &m_dima, workEnds) >= 0)
        m_dima.m_dimAttr.m_byFlags |= CZlDimAttr::F_DIR;
}

int CKOpDimAngle::ckCreateDim() {
    // Finishes the work dimension, adds it through the base, then either restarts the command or
    // prepares the next link of the chain. A failed add leaves the chain count as it was.
    const bool lineFlow = ckIsLineFlow() != 0;
    if (lineFlow) {
        // The ends of each line are ordered with the one nearer to its reference point first;
        // entries 0 and 1 hold the first line, 2 and 3 the second.
        const bool n1 = angDist(m_vtLine1[0], m_vtRef1) <= angDist(m_vtLine1[1], m_vtRef1);
        const bool n2 = angDist(m_vtLine2[0], m_vtRef2) <= angDist(m_vtLine2[1], m_vtRef2);
        m_aOrdered[0] = n1 ? m_vtLine1[0] : m_vtLine1[1];
        m_aOrdered[1] = n1 ? m_vtLine1[1] : m_vtLine1[0];
        m_aOrdered[2] = n2 ? m_vtLine2[0] : m_vtLine2[1];
        m_aOrdered[3] = n2 ? m_vtLine2[1] : m_vtLine2[0];
        m_bOrdered = 1;
    }
    const BOOL valid = ckUpdateWorkDim();
    // Lowered again at once, before the result is looked at, so that later previews never use
    // these ends.
    m_bOrdered = 0;
    if (!valid) return 0;
    ckJoinTerminals();
    if (m_nChainCount == 0) {
        // The dimension lies on the opposite side: the chain asks for the side.
        const tagDVT2D a = angSub(m_vtRef1, m_vtVertex), b = angSub(m_vtArcStart, m_vtVertex);
        const double la = angLen(a), lb = angLen(b);
        if (la > 0.0 && lb > 0.0) {
            const tagDVT2D ua{a.x / la, a.y / la}, ub{b.x / lb, b.y / lb};
            // The directions differ when a negative radius has put the arc across the vertex.
            if (!_kCheckEqual1Px1P(&ua, &ub, kAngZero)) m_bDirPrompt = 1;
        }
    }
    if (lineFlow) {
        tagDVT2D legs[4];
        int cl[2] = {0, 0};
        CZlEntGrp* grp = ckThisEntGrp();
        tagDVT2D* p = m_dima.m_dima.pts;
        if (grp && m_dima.ckGetDimaMrLines(grp, legs, cl)) {
            for (int i = 0; i < 2; ++i) {
                const tagDVT2D end = p[3 + i];
                // A reference point at or beyond the arc is pulled in to one unit from the vertex
                // on the same ray, so the measured angle does not change. With radius 100, a point
                // at 120 moves to 1.
                if (angDist(p[1 + i], p[0]) >= angDist(end, p[0]) - 1e-12) {
                    const double a = angDir(p[0], p[1 + i]);
                    p[1 + i] = angPolar(p[0], 1.0, a);
                }
            }
            m_dima.ckCalDimaHLs(grp, 0, 1);
        }
    }
    // Saved before the base call so that a failed add can restore it.
    const int chainBefore = m_nChainCount;
    const int ok = CKOpDim::ckCreateDim();
    m_dima.m_dimAttr.m_byKind = 8;
    m_dimExAttr.m_byKind = 8;
    if (!ok) {
        // Nothing added: the run stays where it was.
        m_bPendingChange = 0;
        m_nChainCount = chainBefore;
        if (chainBefore == 0) m_bDirPrompt = 0;
        return 0;
    }
    // A single dimension, or one the extension switch made (also when switched off for it).
    if (m_nChainMode == 1 || (m_bExtension && m_bLine) || m_bRestoreExt) {
        ckReset(1);
        return 1;
    }
    // From here on the radius is fixed for the rest of the chain.
    m_bRadiusFollows = 0;
    if (!lineFlow) {
        // The second point becomes the first of the next dimension, and step 2 waits for a new
        // second point around the same vertex.
        m_pt[1] = m_pt[2];
        m_pt[0] = m_vtVertex;
        m_bLine = 0;
        m_nPoint = 2;
    } else {
        // The second line becomes the first of the next dimension. Exchanging instead of copying
        // keeps the old first line, which ckOnEditUndo swaps back when the run is undone to its
        // beginning.
        for (int i = 0; i < 2; ++i) std::swap(m_vtLine1[i], m_vtLine2[i]);
        std::swap(m_vtNear1, m_vtNear2);
        m_bLine2 = 0;
        m_vtUndoLine0 = m_pt[0];
        m_pt[0] = m_pt[1];
        m_nPoint = 1;
    }
    ckUpdateWorkDim();
    return 1;
}

void CKOpDimAngle::ckOnDimAdded(int cmdCount) {
    // The values that undo returns to are taken from the run's first dimension only.
    if (m_nRunCount == 0) {
        m_dUndoRadius = m_dRadius;
        m_vtUndoFirst = m_pt[1];
        m_nFirstCmdCount = cmdCount;
    }
    ++m_nRunCount;
}

// ---- undo and redo inside the chain ----

int CKOpDimAngle::ckGetCmdEntCount() {
    // Index of the run's first entity, counted back from the end of the group: 12 entities with a
    // run of 3 give 9. Without a run the result is -1.
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || m_nRunCount <= 0) return -1;
    return grp->ckGetEntCn() - m_nRunCount;
}

BOOL CKOpDimAngle::ckIsDbUndoFree() {
    CZlEntGrp* grp = ckThisEntGrp();
    const int at = ckGetCmdEntCount();
    // While entities of this run are in the group, undo must go through the command so that its
    // counters stay in step.
    if (grp && at >= 0 && at < grp->ckGetEntCn()) return 0;
    return (grp && grp->ckGetSelCn() > 0) ? 0 : 1;
}

void CKOpDimAngle::ckContinueFrom(CZlDima* last) {
    // Rebuilds the state for the next link from a finished dimension, whose arc end becomes the
    // new first side.
    const tagDVT2D* p = last->m_dima.pts;
    tagDVT2D endPt = p[4];
    // An opposite dimension's arc end lies across the vertex from its ray.
    const tagDVT2D ray = angSub(p[2], p[0]), toEnd = angSub(endPt, p[0]);
    // A negative dot product reveals an opposite dimension, and its arc end is mirrored back
    // through the vertex. With the vertex at (0,0), a ray along (5,0) and an arc end at (-100,0),
    // the product is -500 and the point becomes (100,0).
    if (ray.x * toEnd.x + ray.y * toEnd.y < 0.0) endPt = angSub(p[0], toEnd);
    m_vtVertex = p[0];
    m_pt[0] = m_vtVertex;
    m_pt[1] = endPt;
    m_pt[2] = m_vtInput;
    if (ckIsLineFlow()) {
        // The dimension does not hold the picked line, so one from the vertex to the arc end takes
        // its place. Starting at the vertex lets the next line meet it there.
        m_vtLine1[0] = m_vtVertex;
        m_vtLine1[1] = endPt;
        m_vtNear1 = endPt;
        m_bLine2 = 0;
        m_pt[0] = endPt;
        m_pt[1] = m_vtInput;
        m_nPoint = 1;
    } else {
        m_nPoint = 2;
    }
}

void CKOpDimAngle::ckOnEditUndo() {
    if (!ckIsReady()) return;
    if (m_nRunCount <= 0) {
        CKOpDim::ckOnEditUndo();
        if (m_nPoint == 1 && m_pPicked) ckUpdateDrawHint3(m_pPicked);
        return;
    }
    int type = 0;
    m_pDoc->ckOnEditUndo(&type);
    // Undoing another kind of step changes no dimension count, so the run is left alone.
    if (!angIsAddStep(type)) return;
    --m_nRunCount;
    if (m_nChainCount > 0) --m_nChainCount;
    ckRedrawOpe(0);
    CZlEntGrp* grp = ckThisEntGrp();
    auto* last = grp ? dynamic_cast<CZlDima*>(grp->ckGetEntAtLast()) : nullptr;
    // With dimensions left, the chain picks up at the last one. Otherwise the state from before
    // the first is restored and the radius follows the input again.
    if (m_nRunCount > 0 && last) {
        ckContinueFrom(last);
    } else {
        m_nRunCount = 0;
        m_nChainCount = 0;
        m_bRadiusFollows = 1;
        m_bDirPrompt = 0;
        m_dRadius = m_dUndoRadius;
        m_pt[1] = m_vtUndoFirst;
        m_pt[2] = m_vtInput;
        if (ckIsLineFlow()) {
            for (int i = 0; i < 2; ++i) std::swap(m_vtLine1[i], m_vtLine2[i]);
            std::swap(m_vtNear1, m_vtNear2);
            m_bLine2 = 0;
            m_pt[0] = m_vtUndoLine0;
            m_nPoint = 0;
        } else {
            m_pt[0] = m_vtVertex;
            m_nPoint = 2;
        }
    }
    ckUpdateWorkDim();
    ckShowStatus();
    ckUpdateOpeDraw(nullptr);
}

void CKOpDimAngle::ckOnEditRedo() {
    if (!ckIsReady()) return;
    int count = 0, type = 0;
    m_pDoc->ckOnEditRedo(&count, &type);
    // A redo from before this run's first command does not belong to the run and must not raise
    // its counters.
    if (!angIsAddStep(type) || m_nFirstCmdCount < 0 || count < m_nFirstCmdCount) return;
    CZlEntGrp* grp = ckThisEntGrp();
    auto* last = grp ? dynamic_cast<CZlDima*>(grp->ckGetEntAtLast()) : nullptr;
    if (!last) return;
    ckRedrawOpe(0);
    if (m_nRunCount == 0) {
        // Redoing the first dimension fixes its radius again, as creating it did.
        m_dRadius = m_dUndoRadius;
        m_bRadiusFollows = 0;
    }
    ++m_nChainCount;
    ++m_nRunCount;
    ckContinueFrom(last);
    ckUpdateWorkDim();
    ckShowStatus();
    ckUpdateOpeDraw(nullptr);
}

// ---- back step and reset ----

int CKOpDimAngle::ckBackStep(int n) {
    const int S = ckGetMeasureStepCount();
    if (m_nPoint == 0) return -1;
    if (m_nPoint >= S) {
        const int r = CKOpDim::ckBackStep(n);
        // Back at the second line's step, that line is open again.
        if (m_nPoint == 1 && ckIsLineFlow() && m_nChainCount == 0) m_bLine2 = 0;
        if (m_nPoint == 0) ckResetRun();
        if (m_nPoint < S) ckUpdateWorkDim();
        return r;
    }
    if (m_nChainCount > 0) {
        m_bLine2 = 0;
        m_nChainCount = 0;
        CKOperate::ckBackStep(-1);
    } else {
        int count = 1;
        // These picks advanced two steps at once, so both are taken back together; a single one
        // would stop at a step they never passed through.
        if (m_nPoint == 2 && ((m_bExtension && m_bLine) || ckIsCircArcPicked())) count = 2;
        CKOperate::ckBackStep(count);
    }
    if (m_nPoint <= 0) {
        m_nPoint = 0;
        ckResetRun();
        // Brings back the extension that was switched off for this measurement alone.
        if (m_bRestoreExt) {
            m_bExtension = 1;
            m_bRestoreExt = 0;
            ckUpdateRBar(0, kAngCtrlExt);
        }
    } else if (m_nPoint == 1) {
        if (m_pPicked) ckUpdateDrawHint3(m_pPicked);
        m_bLine2 = 0;
    }
    return m_nPoint;
}

BOOL CKOpDimAngle::ckReset(BOOL restart) {
    ckResetRun();
    return CKOpDim::ckReset(restart);
}

void CKOpDimAngle::ckOnMeasureObjChanged() {
    m_bExtension = 0;
    ckUpdateRBar(0, kAngCtrlExt);
    ckReset(1);
}

// The extension decides how a line pick is read, so it may change only before the second measuring
// point and outside a run; with three points it has no use.
BOOL CKOpDimAngle::ckIsExtSwitchEnabled() {
    if (m_nMeasureObj == OBJ_3POINTS || m_nRunCount > 0) return 0;
    if (m_nPoint == 0) return 1;
    return (m_nPoint == 1 && m_bLine) ? 1 : 0;
}

BOOL CKOpDimAngle::ckGetSymbolValueText(QString& out) {
    out.clear();
    if (!ckIsMeasured()) {
        // Until two sides are known there is no angle to show, and during an arc drag the text is
        // held back as well.
        if (m_nPoint <= 1 || (m_nPoint == 2 && m_bDragging)) return 0;
        return ckMakeSymbolText(out);
    }
    return CKOpDim::ckGetSymbolValueText(out);
}

// ---- remembered values ----

int CKOpDimAngle::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack || !pack->m_pValues) return 0;
    if (pack->m_nMode == 2 || pack->m_nMode == 4 || pack->m_pValues->m_nCmdID != m_nCmdID)
        return CKOpDim::ckOnCmdParam(pack);
    // Values are matched by index, so the numbers 0, 1 and 2 must keep their meaning.
    pack->ckExchangeIndex(0, m_nMeasureObj, 3, OBJ_AUTO);
    pack->ckExchangeIndex(1, m_nChainMode, 2, 0);
    pack->ckExchangeBool(2, m_bExtension, 0);
    return 1;
}

// ---- prompts, snapping, navigation ----

BOOL CKOpDimAngle::ckIsPmodeEnabled() {
    // Step 1 between lines accepts nothing but a line.
    if (m_nPoint < ckGetMeasureStepCount()) return (m_nPoint == 1 && ckIsLineFlow()) ? 0 : 1;
    return CKOpDim::ckIsPmodeEnabled();
}

UINT CKOpDimAngle::ckGetStepMessageID() {
    const int S = ckGetMeasureStepCount();
    // Has to come before the base's messages, because only this command asks for the side when
    // confirming.
    if (m_nPoint == ckStepOf(PS_CONFIRM) && m_bDirPrompt) return 10837;
    if (m_nPoint >= S) return CKOpDim::ckGetStepMessageID();
    switch (m_nPoint) {
    case 0:
        if (m_bExtension) return 10759;
        if (m_nMeasureObj == OBJ_ELEMENT) return 10761;
        if (m_nMeasureObj == OBJ_3POINTS) return 10710;
        return 10762;
    case 1:
        if (m_bExtension) return 10747;
        if (m_bLine) return 10760;
        return 10746;
    default:
        return 10747;
    }
}

tagDVT2D* CKOpDimAngle::ckGetStepBasePointPtr() {
    if (!m_bLine && (m_nPoint == 1 || m_nPoint == 2)) return &m_vtVertex;
    if (m_nPoint == ckStepOf(PS_BEND)) return &m_vtArcMid;
    return nullptr;
}

unsigned CKOpDimAngle::ckGetPmodeFlags() { return (m_bLine && m_nPoint <= 1) ? 2u : 513u; }

// Looks for an element that the current step could take. On a hit, the raw mouse position replaces
// the input point, so the pick refers to the place under the pointer.
void CKOpDimAngle::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_nMeasureObj == OBJ_3POINTS) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    const tagDVT2D raw = m_vtMouse;
    CZlEnt* ent = nullptr;
    int index = -1;
    bool hit = false;
    if (m_nPoint == 0) {
        // Arcs and circles come first, as in ckOnStep, but are left out with the extension on.
        hit = (!m_bExtension && grp->ckSelObjCircArc(&raw, &ent, &index, 0, 1, 0) && ent) ||
              (grp->ckSelObjLine(&raw, &ent, &index, 0, 1, 0) && ent);
    } else if ((m_nPoint == 1 && ckIsLineFlow()) || (m_nPoint == 2 && m_bExtension && m_bLine)) {
        hit = grp->ckSelObjLine(&raw, &ent, &index, 0, 1, 0) && ent;
    }
    if (!hit) return;
    m_vtInput = raw;
    m_navi.m_vtNavi = raw;
    m_navi.m_uNaviEnt = kNaviElemTouched;
}

// ---- preview ----

void CKOpDimAngle::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint == 2 && m_bDragging) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    const bool lineFlow = ckIsLineFlow() != 0;
    if (!lineFlow) {
        if (m_nPoint == 0) return;
        if (m_nPoint == 1) {
            dc.kDrawOpLine(m_vtVertex, m_vtInput, 13, pen);
            return;
        }
        if (m_nPoint == 2) dc.kDrawOpLine(m_vtVertex, m_vtArcStart, 13, pen);
        else dc.kDrawOpLine(m_vtRef1, m_vtArcStart, 13, pen);
    } else {
        // Only one line is known here, so there is no angle to draw yet.
        if (m_nPoint == 0 || (m_nPoint == 1 && !m_bLine2 && m_nChainCount == 0)) {
            dc.kDrawOpLine(m_vtLine1[0], m_vtLine1[1], 13, pen);
            return;
        }
        dc.kDrawOpLine(m_vtRef1, m_vtArcStart, 13, pen);
    }
    dc.kDrawOpLine(m_vtRef2, m_vtArcEnd, 13, pen);
    // The preview arc as a polyline.
    constexpr int kSeg = 48;
    tagDVT2D arc[kSeg + 1];
    for (int i = 0; i <= kSeg; ++i)
        arc[i] = angPolar(m_vtVertex, m_dRadius, m_dStartAngle + (m_dEndAngle - m_dStartAngle) * i / kSeg);
    dc.kDrawOpPolyLine(kSeg + 1, arc, 13, pen);
    const int ps = ckGetPlacementStep();
    if (ps == PS_BEND || ps == PS_LEADDIR) dc.kDrawOpLine(m_vtArcMid, m_vtBend, 13, pen);
    m_dima.czDrawAsOpTx(&dc);
}

// The region has to cover whatever ckOnDrawOpe may draw, otherwise parts of the preview could be
// left behind on screen.
BOOL CKOpDimAngle::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nPoint == 0 && !m_pPicked) return 0;
    region.kInit(m_vtVertex);
    region.kExpand(m_vtInput);
    for (const tagDVT2D& p : {m_vtRef1, m_vtRef2, m_vtArcStart, m_vtArcEnd, m_vtArcMid, m_vtBend, m_vtLeadEnd})
        region.kExpand(p);
    const double r = std::fabs(m_dRadius);
    // The square around the full circle covers the arc on either side of the vertex, whatever its
    // angles.
    region.kExpand({m_vtVertex.x - r, m_vtVertex.y - r});
    region.kExpand({m_vtVertex.x + r, m_vtVertex.y + r});
    if (m_bLine) {
        for (const tagDVT2D& p : {m_vtLine1[0], m_vtLine1[1], m_vtLine2[0], m_vtLine2[1]}) region.kExpand(p);
    }
    if (m_pPicked) {
        CKDReg2D r2;
        r2.kPreReg();
        if (m_pPicked->ckGetReg2D(&r2)) region.kExpand(r2);
    }
    ckExpandByWorkDim(region, m_dima);
    return 1;
}

namespace {
// Registered during static initialisation. Each call of the maker returns a new object as a raw
// pointer and ignores the vector argument.
const CKOpMakerRegistration kRegDimAngle("CKOpDimAngle",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpDimAngle(); });
} // namespace
