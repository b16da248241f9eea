/*
 * Drives the interactive placing of length, oblique, progressive and one-arrow dimensions, singly
 * or as a run. Clicks and cursor moves set a small group of points (measured, projected, reference
 * line and dimension line ends), ckUpdateWorkDim turns them into geometry and ckPutPoints writes
 * that into the work dimension. Step 0 picks a reference line or the first point, steps 2 and 3
 * take the second point, and from 4 on the base class runs the placement. After a dimension is
 * made, ckContinueRun or ckNextLevel moves the points on to the next one. Undo, redo and the
 * choice of a level side rebuild the same points from saved states or from the dimensions in the
 * drawing.
 */
#include "cmd/ops/dim/op_dim_ln.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"

#include <algorithm>
#include <cmath>

namespace {

// Tolerance for lengths and coordinate differences. Many tests are written as !(length >
// tolerance) so that a NaN length counts as degenerate too.
constexpr double kDimLnZero = 1e-6;
constexpr double kDimLnRadPerDeg = 0.017453292519943295;
constexpr double kDimLnDegPerRad = 57.29577951308232;
constexpr double kDimLnPi = 3.14159265358979323846;

tagDVT2D lnAdd(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
tagDVT2D lnSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
tagDVT2D lnMul(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
double lnDot(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.x + a.y * b.y; }
double lnLen(const tagDVT2D& a) { return std::hypot(a.x, a.y); }
tagDVT2D lnMid(const tagDVT2D& a, const tagDVT2D& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// The end (0 first, 1 second) of a linear dimension whose extension line the line through c
// along its dimension line crosses nearer to c, with that distance; -1 without a line.
int lnNearerEnd(const CZlDiml* d, const tagDVT2D& c, double* dist) {
    // Point layout shared by the whole class: 0 and 1 are the measured points, 2 and 3 the
    // reference line ends, 4 and 5 the dimension line ends. End k therefore owns points k, 2 + k
    // and 4 + k.
    const tagDVT2D* p = d->m_diml.pts;
    tagDVT2D dir = lnSub(p[5], p[4]);
    if (!(lnLen(dir) > kDimLnZero)) dir = lnSub(p[3], p[2]);
    if (!(lnLen(dir) > kDimLnZero)) return -1;
    dir = lnMul(dir, 1.0 / lnLen(dir));
    int best = -1;
    for (int k = 0; k < 2; ++k) {
        tagDVT2D ext = lnSub(p[4 + k], p[k]);
        // With the dimension line running through the measured point the extension line has no
        // length, so the normal of the dimension line stands in for its direction.
        if (!(lnLen(ext) > kDimLnZero)) ext = {-dir.y, dir.x};
        // c + t dir meets p[k] + s ext.
        const double den = dir.x * ext.y - dir.y * ext.x;
        // As dir has length 1, den is the length of ext times the sine of the angle between the
        // two, so the limit is one on the sine whatever the length of the extension line.
        if (std::fabs(den) < 1e-12 * lnLen(ext)) continue;
        const tagDVT2D w = lnSub(p[k], c);
        // As dir is a unit vector, t is a signed distance. Measured points (0,0) and (10,0),
        // dimension line at y = 5 and c = (3,5) give t = -3 for end 0 and t = 7 for end 1, so end
        // 0 is returned with distance 3.
        const double t = (w.x * ext.y - w.y * ext.x) / den;
        const double dk = std::fabs(t);
        // On a tie the first end stays. The distance is written only together with an end, so a
        // caller must not use it after -1.
        if (best < 0 || dk < *dist) {
            best = k;
            *dist = dk;
        }
    }
    return best;
}

} // namespace

// The work dimension is a pointer to one of two members, chosen here by mode. Code that touches
// m_diml directly therefore has to keep mode 4 out first.
CKOpDimLn::CKOpDimLn(int mode) : CKOpDim(mode) {
    m_pWorkDim = mode == 4 ? static_cast<CZlDim*>(&m_dims) : static_cast<CZlDim*>(&m_diml);
    ckSetOverlayMode(1);
}

// Drops the two entity copies held here. The work dimension is a member and is destroyed before
// the base destructor runs, so the base pointer to it is cleared first.
CKOpDimLn::~CKOpDimLn() {
    ckClearPickedLine();
    ckDropDrag();
    m_pWorkDim = nullptr;
}

BOOL CKOpDimLn::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                             unsigned autoFlags) {
    if (!CKOpDim::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // Indexed by m_nKind, this gives the kind stored in the entity: 1 gives 2, 3 gives 3, 4 gives
    // 5 and 5 gives 6. Later tests on m_byKind use these stored values, and tests on m_nKind use
    // the modes; the two must not be mixed.
    static constexpr BYTE kKindOfMode[6] = {0, 2, 0, 3, 5, 6};
    const int kind = (m_nKind >= 1 && m_nKind <= 5) ? kKindOfMode[m_nKind] : 2;
    m_pWorkDim->m_dimAttr.m_byKind = BYTE(kind);
    if (m_nKind == 1 || m_nKind == 4) m_bChaining = 1;
    if (m_nKind == 3 || m_nKind == 4) m_nDimFamily = 4;
    if (m_nKind == 5) m_bFixedDir = 1;
    m_dimExAttr.ckLoadDef(kind, base);
    m_dimExAttr.m_byKind = BYTE(kind);
    // The default slant is in radians while m_dSlantAngle is kept in degrees; a locked slant keeps
    // its own value. The attribute is then zeroed, because ckPutPoints puts the slant back only
    // for a locked oblique dimension.
    if (!m_bSlantLock) m_dSlantAngle = m_dimExAttr.m_dSlantAngle * kDimLnDegPerRad;
    m_dimExAttr.m_dSlantAngle = 0.0;
    if (m_dimExAttr.m_dSpacing > 0.0) m_dSpacing = m_dimExAttr.m_dSpacing;
    // -1 stands for no first dimension yet. The undo, redo and index shifting code tests for it.
    m_nFirstIndex = -1;
    m_nAddedCount = 0;
    m_nFirstCmdCount = -1;
    ckRefreshPropSheet(1, 1);
    return 1;
}

// Command 1241 and mode 1 go on as a run only with chain mode 0; the other modes go on in every
// chain mode. ckCreateDim asks this to decide between continuing and starting over.
BOOL CKOpDimLn::ckIsRunMode() {
    if (m_nCmdID == 1241 || m_nKind == 1) return m_nChainMode == 0 ? 1 : 0;
    return 1;
}

// During a circle drag the direction follows the cursor, so the index must not overwrite it.
// Indices 0 and 3 both give DIR_POINTS, but only 0 lets ckOnMovePoint change the direction by
// itself afterwards.
void CKOpDimLn::ckSetDirFromIndex() {
    if (m_bCircleDrag) return;
    static constexpr int kModes[6] = {DIR_POINTS, DIR_HORZ, DIR_VERT, DIR_POINTS, DIR_REFPARA, DIR_REFPERP};
    if (m_nDirIndex >= 0 && m_nDirIndex < 6) ckSetDirMode(kModes[m_nDirIndex]);
}

// Projects p from m_vtA along the direction in force. The reference directions need a picked line;
// without one p comes back unchanged. The comparison relies on the reference modes being the
// highest values of the direction modes.
tagDVT2D CKOpDimLn::ckCalcSecondPoint(const tagDVT2D& p) {
    if (m_nDirMode >= DIR_REFPARA && !m_pPickedLine) return p;
    return kDimDirPoint(m_vtA, p, m_nDirMode, m_vtLine);
}

// Clears the old pick first, so an entity that is not a line leaves nothing picked. The duplicate
// belongs to this object, and the index is kept so that ckBackStep can look for the original
// again.
void CKOpDimLn::ckSetPickedLine(CZlEnt* line, int index) {
    ckClearPickedLine();
    auto* l = dynamic_cast<CZlLine*>(line);
    if (!l || !m_pBase) return;
    m_pPickedLine = static_cast<CZlEnt*>(l->ckDup(ckThisEntGrp()));
    m_nPickedIndex = index;
    m_vtLine[0] = l->vt[0];
    m_vtLine[1] = l->vt[1];
}

void CKOpDimLn::ckClearPickedLine() {
    if (m_pPickedLine) m_pPickedLine->ckDel();
    m_pPickedLine = nullptr;
    m_nPickedIndex = -1;
}

tagDVT2D CKOpDimLn::ckOntoRunLine(const tagDVT2D& p) {
    // The line through p with direction (sin a, cos a), a = pi - (run line angle + slant),
    // crossed with the run's first measured line.
    const double a = kDimLnPi - (m_dRunLineAngle + m_dSlantAngle * kDimLnRadPerDeg);
    // The direction is the perpendicular of the run line turned by the slant. Run line from (0,0)
    // to (10,0), no slant and p = (15,4) give d = (0,-1), den = 10 and t = 4, so the result is
    // (15,0).
    const tagDVT2D d{std::sin(a), std::cos(a)};
    const tagDVT2D m1 = m_aFirstState[0], m2 = m_aFirstState[1];
    const tagDVT2D e = lnSub(m2, m1);
    const double den = d.x * e.y - d.y * e.x;
    // A zero cross product means that the two directions are parallel or that the first measured
    // line has no length. There is no crossing then, and p is returned as it came.
    if (std::fabs(den) < 1e-12) return p;
    const double t = ((m1.x - p.x) * e.y - (m1.y - p.y) * e.x) / den;
    return lnAdd(p, lnMul(d, t));
}

// ---- element drag ----

BOOL CKOpDimLn::ckGetDragCircle(tagDVT2D* centre, double* radius) {
    if (auto* c = dynamic_cast<CZlCirc*>(m_pDragEnt)) {
        *centre = c->vc;
        *radius = c->r;
        return 1;
    }
    if (auto* a = dynamic_cast<CZlArc*>(m_pDragEnt)) {
        *centre = a->vt[0];
        *radius = a->r;
        return 1;
    }
    return 0;
}

// Deletes the dragged copy and clears both flags. Clearing m_bCircleDrag also gives the direction
// back to the direction index.
void CKOpDimLn::ckDropDrag() {
    if (m_pDragEnt) m_pDragEnt->ckDel();
    m_pDragEnt = nullptr;
    m_bDragged = 0;
    m_bCircleDrag = 0;
}

// Notes the press position, from which ckDragElement picks the element and measures the drag. An
// element left by a press that did not become a drag is dropped so that this press picks afresh;
// after a real drag it stays, since the placement still needs it.
BOOL CKOpDimLn::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (CZilView* v = ckGetView()) {
        v->theKDC().kDCtoMM(CPoint(x, y), m_vtPress);
        if (m_pDragEnt && !m_bDragged) ckDropDrag();
    }
    return CKOpDim::ckOnLButtonDown(flags, x, y, view);
}

// Tests the square around the circle, not the circle itself: with centre (0,0) and radius 5 the
// point (4,4) counts as inside although it is about 5.66 away. The radius is reduced by the
// tolerance, so a point on the edge is outside.
BOOL CKOpDimLn::ckIsInCircleSquare(const tagDVT2D& p) {
    if (!m_bCircleDrag) return 0;
    const double r = m_dCircRadius - kDimLnZero;
    return (std::fabs(p.x - m_vtCircCentre.x) <= r && std::fabs(p.y - m_vtCircCentre.y) <= r) ? 1 : 0;
}

// Turns a drag on an element into the first two measuring steps. It works only before a second
// point is set, outside a run and once per drag. A result of 1 means that ckOnStep has already run
// and the caller must not handle the move for the old step.
BOOL CKOpDimLn::ckDragElement(UINT flags) {
    if (m_nPoint > 2 || m_nChainCount > 0 || m_bDragged) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    CZilView* v = ckGetView();
    if (!grp || !v) return 0;
    // Once bit 0x1 is gone the drag is over, and a copy that did not get past the threshold is
    // dropped.
    if (!(flags & 0x1)) {
        if (m_pDragEnt) ckDropDrag();
        return 0;
    }
    const tagDVT2D raw = m_vtMouse;
    if (!m_pDragEnt) {
        // The element under the press.
        CZlEnt* ent = nullptr;
        int index = -1;
        // The search uses the press position, as the cursor may have left the element by now. A
        // line is preferred; circles, arcs and holes are tried only when no line is found.
        if (!grp->ckSelObjLine(&m_vtPress, &ent, &index, 0, 1, 0) || !ent) {
            ent = nullptr;
            if (!grp->ckSelObjCircArcHole(&m_vtPress, &ent, &index, 0, 1, 0)) ent = nullptr;
        }
        if (!ent) return 0;
        // The copy is made on the first move only; later moves find m_pDragEnt set and go straight
        // to the distance test.
        m_pDragEnt = static_cast<CZlEnt*>(ent->ckDup(grp));
    }
    // The threshold is a device length converted with the current view, so the same hand movement
    // starts a drag at every zoom.
    const double judge = v->theKDC().kDCtoMM(_CKMVar::sm_nDimJudgeLen);
    if (!(lnLen(lnSub(raw, m_vtPress)) > judge)) return 0;
    tagDVT2D m1{0.0, 0.0}, m2{0.0, 0.0};
    if (auto* l = dynamic_cast<CZlLine*>(m_pDragEnt)) {
        m1 = l->vt[0];
        m2 = l->vt[1];
    } else if (ckGetDragCircle(&m_vtCircCentre, &m_dCircRadius)) {
        if (!m_pDragEnt->ckGetNearPrjVt(&m_vtPress, &m1)) return 0;
        m2 = {2 * m_vtCircCentre.x - m1.x, 2 * m_vtCircCentre.y - m1.y};
        m_bCircleDrag = 1;
        const tagDVT2D d = lnSub(m_vtCircCentre, m_vtPress);
        // The larger offset from the centre decides. A press at (5,1) on a circle round (0,0) lies
        // mostly sideways, so the vertical diameter is measured and its dimension line can be
        // placed at that side.
        ckSetDirMode(std::fabs(d.y) < std::fabs(d.x) ? DIR_VERT : DIR_HORZ);
        // The diameter across the direction measured.
        const double r = m_dCircRadius;
        const tagDVT2D c = m_vtCircCentre;
        if (m_nDirMode == DIR_HORZ) {
            m1 = {c.x - r, c.y};
            m2 = {c.x + r, c.y};
        } else {
            m1 = {c.x, c.y - r};
            m2 = {c.x, c.y + r};
        }
    } else {
        return 0;
    }
    if (!(lnLen(lnSub(m2, m1)) > kDimLnZero)) return 0;
    m_bDragged = 1;
    // Sets the state as if the first point had been clicked at m1, then feeds m2 to ckOnStep as
    // the second click. m_bDragged is already set, so later moves do not start the same drag
    // again.
    m_vtM1 = m_vtA = m_vtQ = m_vtRef = m_vtDimLine = m1;
    m_nPoint = 2;
    m_vtInput = m2;
    ckOnStep();
    return 1;
}

// For a dragged circle both measured points depend on the direction, so they are taken anew from
// the centre and radius and the dimension is recomputed before the base shows the value.
void CKOpDimLn::ckShowMeasuredValue() {
    if (m_bCircleDrag) {
        const double r = m_dCircRadius;
        const tagDVT2D c = m_vtCircCentre;
        if (m_nDirMode == DIR_HORZ) {
            m_vtM1 = {c.x - r, c.y};
            m_vtM2 = {c.x + r, c.y};
        } else if (m_nDirMode == DIR_VERT) {
            m_vtM1 = {c.x, c.y - r};
            m_vtM2 = {c.x, c.y + r};
        }
        m_vtA = m_vtM1;
        m_vtQ = kDimDirPoint(m_vtA, m_vtM2, m_nDirMode, nullptr);
        const int keep = m_nPoint;
        // ckUpdateWorkDim computes the line geometry only at step 3 and at certain placement
        // steps. The step is therefore set to 3 for the call and put back afterwards.
        m_nPoint = 3;
        ckUpdateWorkDim();
        m_nPoint = keep;
    }
    CKOpDim::ckShowMeasuredValue();
}

// ---- measuring steps ----

int CKOpDimLn::ckOnStep() {
    // The numbers mean: 0 the reference line or the first point, 1 the first point after a
    // reference line, 2 the second point, 3 the second point of a continuing run, 4 and more the
    // placement in the base.
    const tagDVT2D p = m_vtInput;
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_nPoint >= 4) {
        // The input and the gap may be replaced below for this one call of the base. Both are put
        // back right after it, otherwise the next dimension would inherit the centre as input and
        // a zero gap.
        const int chainBefore = m_nChainCount;
        const tagDVT2D keepInput = m_vtInput;
        const double keepGap = m_dimExAttr.m_dShiftLineLength;
        if (m_bCircleDrag) {
            // The dimension line through the centre when placed inside the circle's square.
            if (ckIsInCircleSquare(m_vtInput)) {
                m_vtInput = m_vtCircCentre;
                m_dimExAttr.m_dShiftLineLength = 0.0;
            }
            // A dragged circle gets the diameter sign in front of the automatic value, but only if
            // no value text is set yet, so a text already entered is kept.
            if (!m_pValueText && m_pWorkDim) {
                QString text = QStringLiteral("φ") + m_pWorkDim->ckGetDimnAutoValueStr(grp, 0);
                m_pValueText = std::make_unique<QString>(text);
            }
        }
        if (m_nPoint == ckStepOf(PS_CONFIRM)) ckChooseEndAtConfirm(m_vtInput);
        const int r = CKOpDim::ckOnStep();
        m_vtInput = keepInput;
        m_dimExAttr.m_dShiftLineLength = keepGap;
        // A grown count means that a dimension was made. A drag gives just one, so the command is
        // reset here instead of going on as a run.
        if (m_bDragged && m_nChainCount > chainBefore) {
            ckDropDrag();
            ckReset(1);
            return m_nPoint;
        }
        // Parallel levels: the next dimension stacks again on the side first chosen.
        if (m_nChainCount > chainBefore) ckRestackParallel();
        return r;
    }
    if (m_nPoint == 0 && ckIsRefLineMode()) {
        if (!grp) return m_nPoint;
        CZlEnt* line = nullptr;
        int index = -1;
        // A click that hits no line leaves the step at 0, so the pick can simply be tried again.
        if (!grp->ckSelObjLine(&p, &line, &index, 1, 1, 0) || !line) return m_nPoint;
        ckSetPickedLine(line, index);
        if (m_pPickedLine) ckUpdateDrawHint3(line);
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    if (m_nPoint <= 1) {
        // All derived points start on the first point, so no position from an earlier dimension
        // reaches the geometry.
        m_vtM1 = m_vtA = m_vtQ = m_vtM2 = p;
        m_vtDimLine = m_vtRef = p;
        ckSetCurPoint(p);
        m_nPoint = 2;
        if (m_pPickedLine && m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
        return CKOperate::ckOnStep();
    }
    // The second point (steps 2 and 3).
    tagDVT2D at = p;
    if (m_nChainCount > 0 && m_pWorkDim->m_dimAttr.m_byKind == 6) at = ckOntoRunLine(at);
    // The order matters: the direction is settled first, then ckChooseRunEnd may move m_vtA to
    // another end, and only then is the second point projected from m_vtA.
    ckSetDirFromIndex();
    if (m_nPoint == 3) ckChooseRunEnd(at, 0);
    const tagDVT2D q = ckCalcSecondPoint(at);
    if (m_nChainCount == 0) {
        double diff;
        if (m_nDirIndex == 1) diff = std::fabs(q.x - m_vtA.x);
        else if (m_nDirIndex == 2) diff = std::fabs(q.y - m_vtA.y);
        else diff = lnLen(lnSub(q, m_vtA));
        // A first dimension without length is refused and the step stays. Measured horizontally,
        // the points (0,0) and (0,8) differ by 0 in x and are refused, although they lie 8 apart.
        if (!(diff > kDimLnZero)) return m_nPoint;
    } else if (!(lnLen(lnSub(q, m_vtA)) > kDimLnZero)) {
        return m_nPoint;
    }
    m_vtM2 = at;
    m_vtQ = q;
    // Oblique dimensions measure to the projected point itself; the other modes keep the point as
    // given in m_vtM2 and its projection in m_vtQ.
    if (m_nKind == 5) m_vtM2 = m_vtQ;
    if (m_nLevelSide != 0) {
        // The series state kept while stacked takes the new second point too.
        m_aNormalState[1] = m_vtM2;
        m_aNormalState[3] = m_vtQ;
    }
    ckSetCurPoint(m_vtM2);
    // Must be set before the call, since ckUpdateWorkDim returns 0 below step 3.
    m_nPoint = 3;
    if (!ckUpdateWorkDim()) return m_nPoint;
    return CKOpDim::ckOnStep();
}

// Returns -1 when there is nothing to go back from. A run waiting for its next point is ended as a
// whole instead of going back one point.
int CKOpDimLn::ckBackStep(int n) {
    if (m_nPoint <= 0) return -1;
    if (m_pDragEnt && m_nPoint < 4) ckDropDrag();
    if (m_nPoint >= 4) {
        // A stacked preview is turned back into the series state first, so the base steps back
        // with the points the run had before stacking.
        if (m_nPoint != ckStepOf(PS_LEADDIR) && m_nLevelSide != 0) ckSetLevelSide(0);
        const int r = CKOpDim::ckBackStep(n);
        if (m_nPoint == 3 && m_nChainCount > 0) ckUpdateWorkDim();
        return r;
    }
    if (m_nChainCount > 0) {
        // A run waiting for its next point ends.
        ckReset(0);
        CKOperate::ckBackStep(0);
        return m_nPoint;
    }
    int to = m_nPoint - 1;
    // Step 1 exists only after a picked reference line. Without one, going back from step 2 leads
    // straight to step 0.
    if (to == 1 && !ckIsRefLineMode()) to = 0;
    if (to == 1 && m_pPickedLine && m_pBase)
        if (CZlEntGrp* grp = ckThisEntGrp()) {
            // Taking the first point cleared the selection. The original line is searched for by
            // its copy and old index and selected again, so the user sees which reference is in
            // force.
            const int index = grp->ckFindCloneZlEnt(m_pPickedLine, m_nPickedIndex, 3);
            if (index >= 0)
                if (CZlEnt* ent = grp->ckGetEntAt(index)) {
                    if (!ent->ckIsSelected()) grp->ckIncSel(index);
                    ckUpdateDrawHint3(ent);
                }
        }
    m_nPoint = to;
    if (m_nPoint == 0) {
        ckClearPickedLine();
        m_nFirstIndex = -1;
        m_nLevelCount = 0;
        m_nLevelCounter = 0;
        m_nFirstSide = 0;
        m_aSideCounter[0] = m_aSideCounter[1] = 0;
    }
    CKOperate::ckBackStep(0);
    return m_nPoint;
}

// Puts the run's state back to its start before the base resets its own part.
BOOL CKOpDimLn::ckReset(BOOL restart) {
    ckClearPickedLine();
    ckDropDrag();
    if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    m_nLevelCount = 0;
    m_nLevelCounter = 0;
    m_dLevelOffset = 0.0;
    m_bStackPending = 0;
    m_nAddedCount = 0;
    m_nFirstCmdCount = -1;
    m_nFirstIndex = -1;
    // The level points may still be mirrored to the other side. They must be flipped back while
    // m_nSideSel still tells so; setting it to 1 first would leave them mirrored.
    if (m_nSideSel != 1) ckFlipLevelSide();
    m_nSideSel = 1;
    m_nLevelSide = 0;
    m_nFirstSide = 0;
    m_aSideCounter[0] = m_aSideCounter[1] = 0;
    return CKOpDim::ckReset(restart);
}

BOOL CKOpDimLn::ckIsPmodeEnabled() {
    if (m_nPoint < 4) return (m_nPoint == 0 && ckIsRefLineMode()) ? 0 : 1;
    return CKOpDim::ckIsPmodeEnabled();
}

unsigned CKOpDimLn::ckGetPmodeFlags() { return (m_nPoint == 0 && ckIsRefLineMode()) ? 2u : 513u; }

UINT CKOpDimLn::ckGetStepMessageID() {
    if (m_nPoint >= 4) return CKOpDim::ckGetStepMessageID();
    if (m_nPoint == 0 && ckIsRefLineMode()) return 10711;
    if (m_nPoint <= 1) return 10726;
    return 10707;
}

// The result points into this object, so a pointer kept by the caller follows later changes of
// m_vtA or m_vtMid. Null means that the step has no base point.
tagDVT2D* CKOpDimLn::ckGetStepBasePointPtr() {
    if (m_nPoint == 1 || m_nPoint == 2) return &m_vtA;
    if (m_nPoint == ckStepOf(PS_BEND)) return &m_vtMid;
    return nullptr;
}

// ---- cursor moves and the direction recognition ----

void CKOpDimLn::ckOnMovePoint(UINT flags) {
    if (flags & 0x2) {
        CKOperate::ckOnMovePoint(flags);
        return;
    }
    // A drag that has just been accepted has already moved the command on to a later step, so
    // nothing below may run with the old step in mind.
    if (ckDragElement(flags)) {
        CKOperate::ckOnMovePoint(flags);
        return;
    }
    const tagDVT2D c = m_vtInput;
    if (m_nPoint < 4) {
        // Up to the second point the preview takes the same path as ckOnStep: direction, run line,
        // run end, projection. A change to one has to be made in the other, or a click would give
        // something else than the preview.
        ckSetDirFromIndex();
        if (m_nPoint >= 2) {
            tagDVT2D at = c;
            if (m_nChainCount > 0 && m_pWorkDim->m_dimAttr.m_byKind == 6) at = ckOntoRunLine(at);
            if (m_nPoint == 3) ckChooseRunEnd(at, 0);
            const tagDVT2D q = ckCalcSecondPoint(at);
            // A cursor too close to the start point is ignored, so the last valid preview stays.
            if (lnLen(lnSub(q, m_vtA)) > kDimLnZero) {
                m_vtM2 = m_nKind == 5 ? q : at;
                m_vtQ = q;
                if (m_nLevelSide != 0) {
                    m_aNormalState[1] = m_vtM2;
                    m_aNormalState[3] = m_vtQ;
                }
                const int keep = m_nPoint;
                m_nPoint = 3;
                ckUpdateWorkDim();
                m_nPoint = keep;
            }
        }
        CKOperate::ckOnMovePoint(flags);
        return;
    }
    // The level side follows the cursor at the confirmation of a continued run.
    if (ckGetPlacementStep() == PS_CONFIRM && m_nChainCount > 0 && m_nKind != 4) {
        const int kind = m_pWorkDim->m_dimAttr.m_byKind;
        // No side is chosen for kinds 3, 4 and 6, for a spacing of practically zero, in level mode
        // 1, or with the cursor on the second point.
        if (kind != 3 && kind != 4 && kind != 6 && std::fabs(m_dSpacing) >= 1e-10 && m_nLevelMode != 1 &&
            lnLen(lnSub(c, m_vtM2)) > kDimLnZero)
            ckSetLevelSide(ckSideFromCursor(c));
        // Comes after the level side on purpose: ckChooseEndAtConfirm does nothing while a side is
        // set, as a stacked dimension already has its start.
        ckChooseEndAtConfirm(c);
    }
    // Automatic recognition at the reference-point and dimension-line steps.
    const bool recognising =
        (m_nDirIndex == 0 || m_bCircleDrag) && !m_bFixedDir && m_nChainCount == 0 && m_nKind != 5;
    const int p = ckGetPlacementStep();
    // The direction is recognised at the step that first places something off the measured points:
    // the reference point with a locked spacing, otherwise the dimension line.
    const bool dirStep = (p == PS_REFPOINT && m_bSpacingLock) || (p == PS_DIMLINE && !m_bSpacingLock);
    if (recognising && dirStep && m_bCircleDrag) {
        if (ckIsInCircleSquare(c)) {
            m_vtInput = m_vtCircCentre;
        } else {
            const tagDVT2D d = lnSub(m_vtCircCentre, c);
            const int mode = std::fabs(d.y) < std::fabs(d.x) ? DIR_VERT : DIR_HORZ;
            if (mode != m_nDirMode) {
                m_nDirMode = mode;
                ckShowMeasuredValue();
            }
        }
    } else if (recognising && dirStep) {
        const double minX = std::min(m_vtM1.x, m_vtM2.x), maxX = std::max(m_vtM1.x, m_vtM2.x);
        const double minY = std::min(m_vtM1.y, m_vtM2.y), maxY = std::max(m_vtM1.y, m_vtM2.y);
        // For points (0,0) and (10,4), a cursor at (5,2) is inside both ranges and measures point
        // to point, (5,9) gives horizontal and (14,2) vertical. At (14,9) it is outside both
        // ranges and the current direction is kept.
        int mode = m_nDirMode;
        const bool inX = c.x - minX > kDimLnZero && maxX - c.x > kDimLnZero;
        const bool inY = c.y - minY > kDimLnZero && maxY - c.y > kDimLnZero;
        if (inX && inY) mode = DIR_POINTS;
        else if (c.x - minX > 0.0 && c.x - minX < maxX - minX) mode = DIR_HORZ;
        else if (c.y - minY > 0.0 && c.y - minY < maxY - minY) mode = DIR_VERT;
        if (mode != m_nDirMode) {
            m_nDirMode = mode;
            // No reference line is passed, because the direction set here is one of the three that
            // do not need it.
            m_vtQ = kDimDirPoint(m_vtA, m_vtM2, m_nDirMode, nullptr);
            const int keep = m_nPoint;
            m_nPoint = 3;
            ckUpdateWorkDim();
            m_nPoint = keep;
        }
    }
    CKOpDim::ckOnMovePoint(flags);
}

// With a locked slant only its range is checked. Otherwise the angle is taken from the cursor and
// stored, so a successful test changes m_dSlantAngle.
BOOL CKOpDimLn::ckIsSlantAccepted() {
    if (m_bSlantLock) return (m_dSlantAngle >= -90.0 && m_dSlantAngle <= 90.0) ? 1 : 0;
    const tagDVT2D c = m_vtInput;
    const tagDVT2D toM2 = lnSub(m_vtM2, c);
    const double lc = lnLen(toM2);
    const tagDVT2D back = lnSub(m_vtM1, m_vtM2);
    const double lb = lnLen(back);
    if (lc < kDimLnZero || lb < kDimLnZero) return 0;
    // The difference of two unit vectors has length 0 when they point the same way and 2 when they
    // are opposite. In both cases the cursor lies on the measured line and gives no slant.
    const tagDVT2D diff = lnSub(lnMul(toM2, 1.0 / lc), lnMul(back, 1.0 / lb));
    const double dl = lnLen(diff);
    if (!(dl >= kDimLnZero && dl < 2.0 - kDimLnZero)) return 0;
    // The angle is taken against the perpendicular of the slant line and folded into -90 to 90.
    // With that line at 0 degrees and m_vtM2 = (10,0), a cursor at (10,5) gives -180, which
    // becomes 0; one at (5,5) gives -135, which becomes 45.
    double a = (std::atan2(toM2.y, toM2.x) - m_dSlantLineAngle) * kDimLnDegPerRad - 90.0;
    if (std::fabs(std::fabs(a) - 90.0) <= 0.001) return 0;
    while (a > 90.0) a -= 180.0;
    while (a < -90.0) a += 180.0;
    m_dSlantAngle = a;
    ckUpdateRBar(0, 174);
    return 1;
}

// ---- geometry ----

BOOL CKOpDimLn::ckCalcDimLine() {
    // Places the dimension line of the first dimension of a run; later ones reuse the direction
    // and normal found here. m_vtN is m_vtU turned left by 90 degrees, so offsets are positive on
    // the left of the way from m_vtA to m_vtQ.
    const tagDVT2D aq = lnSub(m_vtQ, m_vtA);
    const double len = lnLen(aq);
    if (!(len >= kDimLnZero) || !std::isfinite(len)) return 0;
    m_vtU = lnMul(aq, 1.0 / len);
    m_vtN = {-m_vtU.y, m_vtU.x};
    // For an oblique dimension the spacing lock counts only together with the slant lock.
    const bool lock = m_bSpacingLock && (m_nKind != 5 || m_bSlantLock);
    const double scale = m_pBase ? m_pBase->ckGetCZlEnv()->m_dPScale : 1.0;
    double o = 0.0, r = 0.0;
    m_dLevelOffset = 0.0;
    if (!lock) {
        o = lnDot(m_vtN, lnSub(m_vtDimLine, m_vtRef));
        if (m_nKind != 5 && !m_bSpacingLock) o = lnDot(m_vtN, lnSub(m_vtDimLine, m_vtA));
    } else if (m_nPoint == ckStepOf(PS_REFPOINT)) {
        o = lnDot(m_vtN, lnSub(m_vtRef, m_vtA));
    } else {
        r = lnDot(m_vtN, lnSub(m_vtRef, m_vtA));
        const double e = lnDot(m_vtN, lnSub(m_vtDimLine, m_vtRef));
        // With a locked spacing only the side of the cursor counts, not its distance. Start (0,0),
        // normal (0,1), reference at height 20, cursor at height 35, spacing 7 and scale 1 give r
        // = 20, e = 15 and a line at 27. The level offset stays a paper length; the scale is
        // applied only to the position.
        m_dLevelOffset = e < 0.0 ? -m_dSpacing : m_dSpacing;
        o = m_dLevelOffset * scale + r;
    }
    if (m_nKind == 5 && m_bSlantLock) {
        // The ends are kept unslanted and the entity turns them, so the offset has to be the
        // length along the slanted extension line. A height of 10 at 60 degrees needs 10 / 0.5 =
        // 20. Near 90 degrees the cosine vanishes and the division is left out.
        const double cs = std::cos(m_dSlantAngle * kDimLnRadPerDeg);
        if (std::fabs(cs) > kDimLnZero) {
            o /= cs;
            r /= cs;
        }
    }
    m_vtE1 = lnAdd(m_vtA, lnMul(m_vtN, o));
    m_vtE2 = lnAdd(m_vtQ, lnMul(m_vtN, o));
    // The reference line is separate from the dimension line only after a locked reference point
    // has been given; otherwise the two coincide.
    if (lock && m_nPoint > ckStepOf(PS_REFPOINT)) {
        m_vtR1 = lnAdd(m_vtA, lnMul(m_vtN, r));
        m_vtR2 = lnAdd(m_vtQ, lnMul(m_vtN, r));
    } else {
        m_vtR1 = m_vtE1;
        m_vtR2 = m_vtE2;
    }
    return 1;
}

// Computes the geometry for the step in force, writes it with ckPutPoints and then applies what
// the placement step adds. Returns 0 below step 3 or when the measured length is degenerate.
BOOL CKOpDimLn::ckUpdateWorkDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_nPoint < 3 || !grp || !m_pBase) return 0;
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    // The multi-level display option ("OFF": value 2 of the flag word) goes with the
    // extended attributes the points are written with.
    m_dimExAttr.m_byMultiLine = BYTE(m_nMultiLevel == 1 ? 2 : 0);
    // The first dimension of a mode 3 run has kind 3 and each later one kind 4. This has to
    // precede ckPutPoints, which copies the kind from the work dimension.
    if (m_nKind == 3) {
        const BYTE k = BYTE(m_nChainCount == 0 ? 3 : 4);
        m_pWorkDim->m_dimAttr.m_byKind = k;
        m_dimExAttr.m_byKind = k;
    }
    const int step = m_nPoint;
    const bool lineStep = step == 3 || step == ckStepOf(PS_REFPOINT) || step == ckStepOf(PS_DIMLINE) ||
                          step == ckStepOf(PS_SLANT);
    // At other steps the line stays where it was placed; only the value, leader or level side
    // change there.
    if (lineStep) {
        if (m_nChainCount == 0) {
            if (!ckCalcDimLine()) return 0;
        } else {
            const tagDVT2D aq = lnSub(m_vtQ, m_vtA);
            if (!(lnLen(aq) >= kDimLnZero)) return 0;
            // E2: Q projected onto the line through E1 along u.
            const tagDVT2D line[2] = {{0.0, 0.0}, m_vtU};
            // Keeps a run on one line whatever the height of the new point. With m_vtE1 = (10,27),
            // direction (1,0) and m_vtQ = (25,3) the end becomes (25,27). The reference end then
            // gets the same offset as at the first end.
            m_vtE2 = kDimProjectOnDir(m_vtQ, m_vtE1, line);
            m_vtR2 = lnAdd(m_vtE2, lnSub(m_vtR1, m_vtE1));
        }
        if (m_nKind == 5) {
            if (step == ckStepOf(PS_SLANT)) {
                // Both ends are moved by the same vector, so the line stays parallel to the
                // measured one and its second end sits on the given point.
                m_vtE1 = lnAdd(m_vtA, lnSub(m_vtDimLine, m_vtQ));
                m_vtE2 = m_vtDimLine;
                m_vtR1 = m_vtE1;
                m_vtR2 = m_vtE2;
            }
        }
        m_vtMid = lnMid(m_vtE1, m_vtE2);
        m_vtValue = m_vtBend = m_vtMid;
        // The level direction is fixed by the first dimension and holds for the whole run. For
        // kinds 2 and 5 it points from the dimension line back to the measured point, so levels
        // grow against it.
        if (m_nChainCount == 0) {
            const tagDVT2D em = lnSub(m_vtM1, m_vtE1);
            const int kind = m_pWorkDim->m_dimAttr.m_byKind;
            if ((kind == 2 || kind == 5) && lnLen(em) > kDimLnZero) {
                m_vtLevelDirU = lnMul(em, 1.0 / lnLen(em));
            } else {
                const tagDVT2D d = m_pWorkDim->m_strAttr.m_font.m_vtDir;
                m_vtLevelDirU = {-d.y, d.x};
            }
            m_vtProbe = lnAdd(lnMid(m_vtR1, m_vtR2), m_vtLevelDirU);
            // The run's level point: one unit off the reference line on the side of the
            // dimension line (the entity puts its span on that side).
            m_vtLevelMid = lnMid(m_vtR1, m_vtR2);
            const tagDVT2D off = lnSub(m_vtE1, m_vtR1);
            m_vtLevelPt = lnLen(off) > kDimLnZero ? lnAdd(m_vtLevelMid, lnMul(off, 1.0 / lnLen(off)))
                                                  : lnSub(m_vtLevelMid, m_vtLevelDirU);
        }
    }
    ckPutPoints();
    const int p = ckGetPlacementStep();
    if (p == PS_VALUE && m_pWorkDim) {
        _CZlFont& f = m_pWorkDim->m_strAttr.m_font;
        f.m_byPlace = 1;
        const tagDVT2D base = m_nKind == 4 ? m_dims.m_dims.pts[8] : m_vtMid;
        // The value's offset is stored as a paper length, hence the division by the scale. Its
        // origin is point 8 of a one-arrow dimension and the middle of the dimension line
        // otherwise.
        f.m_dRefOffX = (m_vtValue.x - base.x) / scale;
        f.m_dRefOffY = (m_vtValue.y - base.y) / scale;
        ckApplyValueText();
        m_pWorkDim->ckChxEntPnt(grp, nullptr, 1, nullptr);
    } else if (m_nKind != 4 && (p == PS_BEND || p == PS_LEADDIR)) {
        m_diml.m_diml.pts[12] = m_vtMid;
        // With the leader end still on the bend there is no direction to take, and the x axis is
        // used.
        tagDVT2D dir{1.0, 0.0};
        if (p == PS_LEADDIR) {
            const tagDVT2D d = lnSub(m_vtLeadEnd, m_vtBend);
            if (lnLen(d) > kDimLnZero) dir = lnMul(d, 1.0 / lnLen(d));
            m_diml.m_diml.pts[10] = m_vtBend;
        } else {
            m_diml.m_diml.pts[10] = m_vtBend;
        }
        m_diml.ckCalRefOffset_LlinFree(m_pBase, dir);
        m_diml.m_diml.leaderDir = dir;
    } else if (m_nKind != 4 && p == PS_SHOWPOS) {
        tagDVT2D start{0.0, 0.0};
        m_diml.ckCalRefOffset_LlinParl(m_pBase, m_vtLeadEnd, &start);
    } else if (p == PS_LEVELDIR && m_nKind == 4) {
        // The level side of the first one-arrow dimension follows the click.
        const double side = lnDot(m_vtN, lnSub(m_vtLevelDir, m_vtE1));
        // Only the side of the click is kept: the level point is put one unit off the line on that
        // side.
        m_dims.m_dims.pts[7] = lnAdd(m_vtE1, lnMul(m_vtN, side < 0.0 ? -1.0 : 1.0));
    }
    // The extent is refreshed only after a successful recomputation.
    if (m_pWorkDim->ckChxEntPnt(grp, nullptr, 1, nullptr)) m_pWorkDim->ckCalReg2D(nullptr, grp);
    return 1;
}

void CKOpDimLn::ckPutPoints() {
    CZlEntGrp* grp = ckThisEntGrp();
    // Tiers count from 1 and the level counter from 0. ckTakeStateFromLast undoes this with the
    // tier number minus 1, so the two must stay in step.
    const int tier = m_nLevelCounter + 1;
    const int kind = m_pWorkDim->m_dimAttr.m_byKind;
    m_dimExAttr.m_byKind = BYTE(kind);
    m_dimExAttr.m_dSlantAngle = (m_nKind == 5 && m_bSlantLock) ? m_dSlantAngle * kDimLnRadPerDeg : 0.0;
    if (m_nKind == 4) {
        tagDVT2D q[_CZlDims::kPtCn] = {};
        q[0] = m_vtM1;
        q[1] = m_vtQ;
        // The base line stays on the run's first line; the level offset carries the stack.
        q[2] = m_vtR1;
        q[3] = m_vtR2;
        q[4] = m_vtE2;
        q[5] = m_vtQ;
        q[7] = m_nLevelCounter > 0 ? m_vtE1 : lnAdd(m_vtE1, m_vtLevelDirU);
        q[8] = m_vtE1;
        m_dims.ckPutCZlDimExAttr(&m_dimExAttr);
        // The offset goes in without its sign here, while the length dimensions below pass it
        // signed.
        m_dims._ckRePutCZlDimAttr(tier, m_nLevelCount, std::fabs(m_dLevelOffset));
        ckApplyValueText();
        m_dims.ckChxEntPnt(grp, q, 1, nullptr);
        m_dims.ckCalReg2D(nullptr, grp);
        return;
    }
    tagDVT2D q[_CZlDiml::kPtCn] = {};
    q[0] = m_vtM1;
    q[1] = m_nKind == 5 ? m_vtQ : m_vtM2;
    if (m_nKind != 5 && m_nDirMode != DIR_POINTS) q[1] = m_vtM2;
    q[2] = m_vtR1;
    q[3] = m_vtR2;
    q[4] = m_vtE1;
    q[5] = m_vtE2;
    q[10] = m_vtMid;
    q[12] = m_vtMid;
    // Every length dimension of a level shares the run's level point (the search for the
    // previous dimension of a level goes by it).
    q[11] = (m_nKind == 3 && m_nChainCount == 0) ? m_vtR1 : m_nKind == 1 ? m_vtLevelPt : m_vtMid;
    // The level point lies on the side the dimension line is moved to (the entity takes the
    // side of its span from it).
    m_diml.ckPutCZlDimExAttr(&m_dimExAttr);
    m_diml._ckRePutCZlDimAttr(tier, m_nLevelCount, m_dLevelOffset);
    ckApplyValueText();
    // The entity copies the measured and base points; the level, value and leader points are
    // its own (later re-computations read them).
    m_diml.m_diml.pts[10] = q[10];
    m_diml.m_diml.pts[11] = q[11];
    m_diml.m_diml.pts[12] = q[12];
    m_diml.ckChxEntPnt(grp, q, 1, nullptr);
    if (m_nKind == 3 && m_nChainCount == 0) {
        // The zero dimension at the start of a progressive run.
        m_diml.m_dimAttr.m_byTermStart = BYTE(m_bZeroDim ? 3 : 0);
        m_diml.m_dimAttr.ckSetDimA_sw2(m_bZeroDim ? 1 : 0);
    }
    m_diml.ckCalReg2D(nullptr, grp);
}

// ---- the end a series run continues from ----

BOOL CKOpDimLn::ckIsAlongMeasure(const tagDVT2D& end, const tagDVT2D& m2) {
    // True only when the two points coincide within the tolerance; no direction is looked at.
    return lnLen(lnSub(end, m2)) <= kDimLnZero ? 1 : 0;
}

// Lets a mode 1 run go on from the dimension end nearest to the given point instead of the last
// one made. It moves the start point and the line points taken from that end, so the caller has to
// project the second point again.
void CKOpDimLn::ckChooseRunEnd(const tagDVT2D& at, BOOL atConfirm) {
    if (m_nKind != 1 || m_nChainCount <= 0 || m_bStackPending || m_nLevelSide != 0) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    // The search stays within the entities made by this run, so an older dimension in the drawing
    // cannot become the start.
    const int lowest = std::max(m_nFirstIndex, 0);
    const int last = grp->ckGetEntCn() - 1;
    int cands[2] = {-1, -1};
    if (atConfirm) {
        // At the confirmation the second point is fixed, so the previous dimension of the same
        // level is looked up by it. Before that, the top of the joined chain and the last
        // dimension are compared.
        cands[0] = grp->ckFindPreviusSameLayDiml(m_vtLevelPt, m_nLevelCounter + 1, &m_vtM2);
    } else {
        cands[0] = grp->ckGetDimJoinTopLay(last, lowest, 0);
        cands[1] = last;
    }
    CZlDiml* pick = nullptr;
    int end = -1;
    double best = 0.0;
    for (int i : cands) {
        if (i < lowest || i > last) continue;
        auto* d = dynamic_cast<CZlDiml*>(grp->ckGetEntAt(i));
        if (!d || d->m_dimAttr.m_byKind != 2) continue;
        double dist = 0.0;
        const int k = lnNearerEnd(d, at, &dist);
        if (k >= 0 && (!pick || dist < best)) {
            pick = d;
            end = k;
            best = dist;
        }
    }
    if (!pick) return;
    const tagDVT2D* p = pick->m_diml.pts;
    m_bEndAlong = ckIsAlongMeasure(p[end], atConfirm ? m_vtM2 : at);
    // If the nearest end is the very point being measured, the dimension would have no length, so
    // the opposite end is taken. ckSideFromCursor reads the flag too.
    if (m_bEndAlong) end = 1 - end;
    // The start, the dimension line and the reference line come from the same end of the existing
    // dimension, which keeps the new one in line with it.
    m_vtM1 = m_vtA = p[end];
    m_vtE1 = p[4 + end];
    m_vtR1 = p[2 + end];
}

void CKOpDimLn::ckChooseEndAtConfirm(const tagDVT2D& c) {
    if (m_nKind != 1 || m_nChainCount <= 0 || m_bStackPending || m_nLevelSide != 0) return;
    // With no spacing there is no separate level to point at, so the second point itself decides
    // instead of the cursor. The start may have moved, hence the new projection and recomputation.
    ckChooseRunEnd(std::fabs(m_dSpacing) < 1e-10 ? m_vtM2 : c, 1);
    m_vtQ = ckCalcSecondPoint(m_vtM2);
    ckRecomputeAt3();
}

// ---- creating and continuing ----

int CKOpDimLn::ckCreateDim() {
    // The terminals are joined before the base makes the dimension. If the base fails, the change
    // noted for the neighbour is withdrawn so that it does not go with a later dimension.
    ckApplyValueText();
    if (!ckUpdateWorkDimKeepStep()) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    const int before = m_nChainCount;
    ckJoinTerminals();
    if (!CKOpDim::ckCreateDim()) {
        m_bPendingChange = 0;
        return 0;
    }
    // Read right after the creation, when the new dimension is the last entity.
    if (m_nFirstIndex == -1 && grp) m_nFirstIndex = grp->ckGetEntCn() - 1;
    // The first state serves three purposes: undo back to the first dimension, the line on which
    // oblique runs keep their points, and the common start of one-arrow levels.
    if (before == 0) ckSaveFirstState();
    // A stacked dimension is made: the run goes on in series from it; the first side made
    // is the run's choice.
    if (m_nLevelSide != 0) {
        if (m_nFirstSide == 0) m_nFirstSide = m_nLevelSide;
        // The run goes on in series, so level points mirrored for the stacked dimension are turned
        // back first.
        if (m_nSideSel != 1) {
            ckFlipLevelSide();
            m_nSideSel = 1;
        }
        m_nLevelSide = 0;
    }
    ++m_nLevelCount;
    m_nPoint = 0;
    ckClearPickedLine();
    if (ckIsRunMode()) {
        ckContinueRun();
    } else {
        m_nChainCount = 0;
        m_nPoint = 0;
    }
    // With chain mode 1 each dimension stands alone: the count just raised is taken back and the
    // first index is forgotten.
    if (m_nKind == 1 && m_nChainMode == 1) {
        --m_nLevelCount;
        m_nFirstIndex = -1;
    }
    return 1;
}

BOOL CKOpDimLn::ckUpdateWorkDimKeepStep() {
    // The work dimension is recomputed where it stands (the points of the step in force).
    return (lnLen(lnSub(m_vtQ, m_vtA)) >= kDimLnZero) ? 1 : 0;
}

// Where the new dimension meets an earlier one and at least one of them needs outside terminators,
// both get the narrow terminator at the common point. The new one is changed at once; the change
// to the earlier one is only recorded.
void CKOpDimLn::ckJoinTerminals() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlDef* def = m_pBase ? m_pBase->thisDef() : nullptr;
    if (!grp || !def || !def->ckGetDefDimEx()->m_byRes1[1]) return;
    if (!(m_nKind == 1 || m_nKind == 5) || m_nChainCount <= 0) return;
    const tagDVT2D* w = m_diml.m_diml.pts;
    // Length runs: the previous dimensions of the level at the two ends of the work dimension
    // (a run going on before its first dimension meets that one); oblique runs: the last one.
    const int last = grp->ckGetEntCn() - 1;
    int cands[2] = {last, -1};
    if (m_nKind == 1) {
        cands[0] = grp->ckFindPreviusSameLayDiml(m_vtLevelPt, m_nLevelCounter + 1, &w[4]);
        cands[1] = grp->ckFindPreviusSameLayDiml(m_vtLevelPt, m_nLevelCounter + 1, &w[5]);
    }
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    CZlDiml* cand = nullptr;
    int index = -1, ce = -1, we = -1;
    for (int i : cands) {
        auto* d = (i >= 0 && i <= last) ? dynamic_cast<CZlDiml*>(grp->ckGetEntAt(i)) : nullptr;
        if (!d) continue;
        if (!CZlDim::s_ckIsNeedOutTerm(m_pBase, d, scale, 1) && !CZlDim::s_ckIsNeedOutTerm(m_pBase, &m_diml, scale, 1))
            continue;
        const tagDVT2D* c = d->m_diml.pts;
        // Candidate end and work end that meet: first with second, second with first, first
        // with first, second with second.
        static constexpr int kPairs[4][2] = {{4, 5}, {5, 4}, {4, 4}, {5, 5}};
        // The first pair that meets wins, and the search ends with the first candidate that has
        // one, so at most one neighbour is changed.
        for (const auto& pr : kPairs)
            if (lnLen(lnSub(c[pr[0]], w[pr[1]])) <= kDimLnZero) {
                ce = pr[0];
                we = pr[1];
                break;
            }
        if (ce >= 0) {
            cand = d;
            index = i;
            break;
        }
    }
    if (!cand) return;
    const BYTE joined = m_dimExAttr.m_byNarrowTerm;
    if (we == 4) m_diml.m_dimAttr.m_byTermStart = joined;
    else m_diml.m_dimAttr.m_byTermEnd = joined;
    cand->ckGetCZlDimExAttr(m_pBase, &m_pendingAttr);
    // An empty map followed by a single mark limits the change to the one terminator at the common
    // point.
    m_pendingMap = _CZlDimExMap();
    // The change exchanges the items of a dimension whose selection direction runs backwards
    // (bit 0): they are handed over exchanged too.
    const bool swapped = (grp->ckGetSelDimDirection(cand) & 1) != 0;
    // If the end at point 4 meets and the direction runs backwards, the result is false and the
    // end terminator is written, which the exchange then carries to the start.
    const bool startEnd = (ce == 4) != swapped;
    if (startEnd) {
        m_pendingAttr.m_byTermStart = joined;
        m_pendingMap.m_by[13] = 0x01;
    } else {
        m_pendingAttr.m_byTermEnd = joined;
        m_pendingMap.m_by[14] = 0x01;
    }
    m_bPendingChange = 1;
    m_nPendingIndex = index;
}

void CKOpDimLn::ckContinueRun() {
    if (m_nKind == 4) {
        // Stacked: one spacing times the paper scale further out along the level direction.
        m_bStackPending = 0;
        // ckNextLevel works only at step 3, so the step is set before the call.
        m_nPoint = 3;
        ckNextLevel(0);
        return;
    }
    // The next dimension starts where this one ended. The second point still equals the new start,
    // so the recomputation below stops at its length check until the cursor moves, but a mode 3
    // run has its kind switched by then.
    m_vtA = m_vtQ;
    m_vtE1 = m_vtE2;
    m_vtR1 = m_vtR2;
    m_vtM1 = m_vtM2;
    m_bStackPending = 0;
    m_nPoint = 3;
    ckUpdateWorkDim();
}

BOOL CKOpDimLn::ckCanNextLevel() { return (m_nPoint == 3 && m_nChainCount > 0) ? 1 : 0; }

// Opens the next level: picks the start, moves the line by one spacing and raises the level
// counter. Does nothing without a dimension in the run or away from step 3.
void CKOpDimLn::ckNextLevel(BOOL redraw) {
    if (m_nChainCount <= 0 || m_nPoint != 3 || !m_pBase) return;
    if (redraw) ckRedrawOpe(0);
    const double step = m_dSpacing * m_pBase->ckGetCZlEnv()->m_dPScale;
    // The level direction points to the measured side, so the move goes the other way. Normal
    // (0,1) and level direction (0,-1) give -1 and therefore side 1, outwards along the normal.
    double side = lnDot(m_vtN, m_vtLevelDirU) < 0.0 ? 1.0 : -1.0;
    // Progressive and oblique runs keep the line and reference offsets of the run (unslanted:
    // the entity turns them by the slant); the level grows away from the measured line on the
    // side of the last one.
    const bool keepOffsets = m_nKind == 3 || m_nKind == 5;
    const tagDVT2D runLine = lnSub(m_vtE1, m_vtA);
    const tagDVT2D runRef = lnSub(m_vtR1, m_vtA);
    if (keepOffsets && std::fabs(lnDot(m_vtN, runLine)) > kDimLnZero)
        side = lnDot(m_vtN, runLine) < 0.0 ? -1.0 : 1.0;
    // The points move in drawing units while the level offset grows in paper units: spacing 7 at
    // scale 2 moves the line by 14 and the offset by 7.
    const tagDVT2D mv = lnMul(m_vtN, step * side);
    double levelBase = std::fabs(m_dLevelOffset);
    if (m_nKind == 4) {
        // One-arrow levels all measure from the run's first point, so the start is taken from the
        // first state each time.
        m_vtM1 = m_aFirstState[0];
        m_vtA = m_aFirstState[2];
        m_dLevelOffset = m_dLevelOffset + m_dSpacing;
    } else if (CZlEntGrp* grp = ckThisEntGrp()) {
        // The previous dimension of the level and the top of its joined chain. A level above
        // a stacked one starts where that one started; otherwise at the end of either nearer
        // to the pointer.
        const int lowest = std::max(m_nFirstIndex, 0);
        const int last = grp->ckGetEntCn() - 1;
        int found = grp->ckFindPreviusSameLayDiml(m_vtLevelPt, m_nLevelCounter + 1, nullptr);
        if (found < lowest || found > last) found = last;
        auto* foundDim = dynamic_cast<CZlDiml*>(grp->ckGetEntAt(found));
        auto* topDim = dynamic_cast<CZlDiml*>(grp->ckGetEntAt(grp->ckGetDimJoinTopLay(found, lowest, 0)));
        CZlDiml* from = nullptr;
        int k = 0;
        // A top dimension already above the first tier is used with its first end, whatever the
        // cursor position; k stays 0.
        if (topDim && topDim->m_dimAttr.m_byKind == 2 && topDim->m_dimAttr.m_byTierNo > 1) {
            from = topDim;
        } else {
            double best = 0.0;
            for (CZlDiml* d : {topDim, foundDim}) {
                double dist = 0.0;
                const int e = d ? lnNearerEnd(d, m_vtInput, &dist) : -1;
                if (e >= 0 && (!from || dist < best)) {
                    from = d;
                    k = e;
                    best = dist;
                }
            }
        }
        if (from) {
            const tagDVT2D* lp = from->m_diml.pts;
            m_vtM1 = m_vtA = lp[k];
            if (keepOffsets) {
                m_vtE1 = lnAdd(m_vtA, runLine);
                m_vtR1 = lnAdd(m_vtA, runRef);
            } else {
                m_vtE1 = lp[4 + k];
                m_vtR1 = lp[2 + k];
            }
            // The new offset builds on the chosen dimension's own span, taken without its sign
            // because the sign is set again by the side.
            levelBase = std::fabs(from->m_diml.span);
        }
    }
    m_vtE1 = lnAdd(m_vtE1, mv);
    m_vtE2 = lnAdd(m_vtE2, mv);
    if (keepOffsets && m_bSpacingLock && (m_nKind == 3 || m_bSlantLock)) {
        // Locked: the entity puts the line the level offset beyond the run's reference line.
        m_vtR2 = lnAdd(m_vtE2, lnSub(m_vtR1, m_vtE1));
        m_dLevelOffset = side * (levelBase + m_dSpacing);
    } else if (m_nKind == 1) {
        // The level keeps the run's reference line; its offset from it grows by the spacing,
        // signed as the move along the normal.
        m_vtR2 = lnAdd(m_vtE2, lnSub(m_vtR1, m_vtE1));
        // A base offset of 7, a spacing of 7 and side -1 give -14.
        m_dLevelOffset = side * (levelBase + m_dSpacing);
    } else if (m_nKind != 4) {
        m_vtR1 = m_vtE1;
        m_vtR2 = m_vtE2;
    }
    // The new level holds no dimension yet. m_bStackPending keeps ckChooseRunEnd from replacing
    // the start just chosen until the dimension is made.
    ++m_nLevelCounter;
    m_nLevelCount = 0;
    m_bStackPending = 1;
    ckUpdateWorkDim();
    if (redraw) ckUpdateOpeDraw(nullptr);
}

void CKOpDimLn::ckOnInputDimLay(int cmdId) {
    (void)cmdId;
    ckNextLevel(1);
}

void CKOpDimLn::ckOnSpacingLockChanged() {
    if (m_nKind == 5) return;
    if (m_bSpacingLock) {
        // The dimension-line step goes back to ask for the reference point.
        if (m_nPoint == ckStepOf(PS_DIMLINE) && m_nChainCount == 0) {
            // The reference-point step takes over the entry of the step it replaces, so going back
            // from it leads to the same place.
            m_aStepFrom[PS_REFPOINT] = m_aStepFrom[PS_DIMLINE];
            m_nPoint = ckStepOf(PS_REFPOINT);
            ckShowStatus();
        }
    } else if ((m_nPoint == ckStepOf(PS_REFPOINT) || m_nPoint == ckStepOf(PS_DIMLINE)) && m_nChainCount == 0) {
        // The second point again, so that the line is placed without a reference point.
        m_vtInput = m_vtM2;
        // The second click is repeated with the point already given. m_vtM2 holds that point, so
        // the measurement stays the same and only the steps after it change.
        m_nPoint = 2;
        ckOnStep();
    }
}

void CKOpDimLn::ckOnOneArrowChanged() {
    if (m_nKind == 4) m_dims.m_dimAttr.m_byKind = 5;
}

// The order of the eight points must match ckRestoreFirstState. ckOntoRunLine reads entries 0 and
// 1 and ckNextLevel entries 0 and 2 directly, so a new point belongs at the end.
void CKOpDimLn::ckSaveFirstState() {
    const tagDVT2D s[8] = {m_vtM1, m_vtM2, m_vtA, m_vtQ, m_vtE1, m_vtE2, m_vtR1, m_vtR2};
    std::copy(s, s + 8, m_aFirstState);
    m_dRunLineAngle = std::atan2(m_vtM2.y - m_vtM1.y, m_vtM2.x - m_vtM1.x);
}

void CKOpDimLn::ckRestoreFirstState() {
    m_vtM1 = m_aFirstState[0];
    m_vtM2 = m_aFirstState[1];
    m_vtA = m_aFirstState[2];
    m_vtQ = m_aFirstState[3];
    m_vtE1 = m_aFirstState[4];
    m_vtE2 = m_aFirstState[5];
    m_vtR1 = m_aFirstState[6];
    m_vtR2 = m_aFirstState[7];
}

// ---- undo and redo inside a run ----

int CKOpDimLn::ckGetCmdEntCount() { return (ckIsRunMode() && m_nChainCount > 0) ? m_nFirstIndex : -1; }

// The index is a position in the entity list, so it moves with the entities a command adds or
// removes before it; -1 means no run and stays as it is.
void CKOpDimLn::ckOnCmdRedo(int count) {
    if (m_nFirstIndex != -1) m_nFirstIndex += count;
}

void CKOpDimLn::ckOnCmdUndo(int count) {
    if (m_nFirstIndex != -1) m_nFirstIndex -= count;
}

BOOL CKOpDimLn::ckIsDbUndoFree() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (ckIsRunMode() && m_nChainCount > 0 && m_nFirstIndex >= 0 && grp && m_nFirstIndex < grp->ckGetEntCn())
        return 0;
    return (grp && grp->ckGetSelCn() > 0) ? 0 : 1;
}

void CKOpDimLn::ckOnDimAdded(int cmdCount) {
    if (ckIsRunMode()) {
        // The count at the run's first dimension is kept so that ckOnEditRedo can tell steps of
        // this run from earlier ones.
        if (m_nAddedCount == 0) m_nFirstCmdCount = cmdCount;
        ++m_nAddedCount;
    } else {
        m_nAddedCount = 0;
        m_nFirstCmdCount = -1;
    }
}

// Rebuilds the run from the dimension now last in the drawing, as if it had just been made.
// Returns 0 when that entity is not of the type the run makes; the counts must be corrected by the
// caller beforehand.
BOOL CKOpDimLn::ckTakeStateFromLast(const CZlEnt* removed) {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* last = grp ? grp->ckGetEntAtLast() : nullptr;
    if (m_nKind == 4) {
        auto* d = dynamic_cast<CZlDims*>(last);
        if (!d) return 0;
        // Stacked again from the run's first dimension, one level per dimension left.
        ckRestoreFirstState();
        m_dLevelOffset = 0.0;
        m_nLevelCounter = 0;
        m_nPoint = 3;
        // The levels are replayed rather than read back: with two dimensions left, two calls give
        // a level counter of 2, and the next dimension goes on tier 3.
        for (int i = 0; i < m_nAddedCount; ++i) ckNextLevel(0);
        return 1;
    }
    auto* d = dynamic_cast<CZlDiml*>(last);
    if (!d) return 0;
    const int lastIndex = grp->ckGetEntCn() - 1;
    const int lowest = std::max(m_nFirstIndex, 0);
    // The dimensions of its level in the run: those of its joined chain.
    m_nLevelCount = lastIndex - grp->ckGetDimJoinTopLay(lastIndex, lowest, 0) + 1;
    // The run goes on at the level of the last dimension; the levels opened on each side are
    // the layer starts of the run whose level point lies on that side.
    if (d->m_dimAttr.m_byKind == 2 && d->m_dimAttr.m_byTierNo >= 1) {
        m_nLevelCounter = d->m_dimAttr.m_byTierNo - 1;
        m_aSideCounter[0] = m_aSideCounter[1] = 0;
        for (int i = lowest; i <= lastIndex; ++i) {
            auto* e = dynamic_cast<CZlDiml*>(grp->ckGetEntAt(i));
            if (!e || e->m_dimAttr.m_byKind != 2 || e->m_dimAttr.m_byChain != 3) continue;
            ++m_aSideCounter[lnLen(lnSub(e->m_diml.pts[11], m_vtLevelPt)) <= kDimLnZero ? 0 : 1];
        }
    }
    // Parallel levels start again where the removed dimension started; otherwise the run
    // continues from the last one's second end, at its level's offset.
    auto* gone = dynamic_cast<const CZlDiml*>(removed);
    // Only an undo hands over the removed dimension. After a redo the argument is null and the run
    // goes on from the last one's second end.
    if (m_nLevelMode == 2 && gone && m_nKind == 1) {
        m_vtM1 = m_vtA = gone->m_diml.pts[0];
        m_vtE1 = gone->m_diml.pts[4];
        m_vtR1 = gone->m_diml.pts[2];
        m_dLevelOffset = gone->m_diml.span;
    } else {
        m_vtM1 = m_vtA = d->m_diml.pts[1];
        m_vtE1 = d->m_diml.pts[5];
        m_vtR1 = d->m_diml.pts[3];
        if (m_nKind == 1) m_dLevelOffset = d->m_diml.span;
        if (m_nKind == 5) {
            // The entity keeps its ends turned by the slant; the run keeps them unslanted.
            auto unslant = [&](const tagDVT2D& p) {
                // The length of the slanted vector is laid along the normal with its side kept.
                // With normal (0,1), a vector of length 10 leaning to the right becomes (0,10).
                const tagDVT2D v = lnSub(p, m_vtA);
                return lnAdd(m_vtA, lnMul(m_vtN, lnDot(v, m_vtN) < 0.0 ? -lnLen(v) : lnLen(v)));
            };
            m_vtE1 = unslant(m_vtE1);
            m_vtR1 = unslant(m_vtR1);
            m_dLevelOffset = d->m_diml.span;
        }
    }
    m_nPoint = 3;
    // Oblique runs keep their points on the first dimension's measured line.
    if (m_nKind == 5) m_vtM2 = ckOntoRunLine(m_vtM2);
    // The start has just changed, so the projection is taken anew; oblique runs then measure to
    // the projected point itself.
    m_vtQ = ckCalcSecondPoint(m_vtM2);
    if (m_nKind == 5) m_vtM2 = m_vtQ;
    ckUpdateWorkDim();
    return 1;
}

// Looks first for the same entity by address, then for an equal one by the copy. The address is
// only compared and not followed, as the entity may be gone after the step. Without a match the
// index stays.
void CKOpDimLn::ckRefindFirstIndex(CZlEnt* held, CZlEnt* copy) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || (!held && !copy)) return;
    const int n = grp->ckGetEntCn();
    for (int i = n - 1; i >= 0; --i)
        if (held && grp->ckGetEntAt(i) == held) {
            m_nFirstIndex = i;
            return;
        }
    if (copy)
        for (int i = n - 1; i >= 0; --i)
            if (CZlEnt* e = grp->ckGetEntAt(i); e && e->ckType() == copy->ckType() && copy->ckIsCloneZlEnt(e, 3)) {
                m_nFirstIndex = i;
                return;
            }
}

namespace {

// Steps of these types are counted as a dimension of the run added or taken away. After any other
// type the run keeps its counts and only its first index is looked up again.
bool lnIsAddStep(int type) { return type == 1 || type == 2 || type == 24 || type == 68 || type == 101; }

// The entity at the run's first index and a copy of it, kept over an undo or redo step.
struct LnHeldFirst {
    // The entity pointer is only borrowed, while the copy is owned and deleted at the end of the
    // scope. An index out of range leaves both null. Copying is forbidden because two holders
    // would delete the same copy.
    CZlEnt* ent = nullptr;
    CZlEnt* copy = nullptr;
    LnHeldFirst(CZlEntGrp* grp, int index) {
        if (!grp || index < 0 || index >= grp->ckGetEntCn()) return;
        ent = grp->ckGetEntAt(index);
        if (ent) copy = static_cast<CZlEnt*>(ent->ckDup(grp));
    }
    ~LnHeldFirst() {
        if (copy) copy->ckDel();
    }
    LnHeldFirst(const LnHeldFirst&) = delete;
    LnHeldFirst& operator=(const LnHeldFirst&) = delete;
};

} // namespace

// Outside a run the base does the work. Inside one, the document's undo is followed by bringing
// the points and counters back in line with the dimensions left.
void CKOpDimLn::ckOnEditUndo() {
    if (!ckIsReady()) return;
    const bool inRun = ckIsRunMode() && m_nChainCount > 0;
    if (!inRun) {
        CKOpDim::ckOnEditUndo();
        return;
    }
    int type = 0;
    // The stacked preview is closed before anything is undone, so the counters describe the made
    // dimensions only.
    ckLeaveLevelSide();
    ckRedrawOpe(0);
    const LnHeldFirst held(ckThisEntGrp(), m_nFirstIndex);
    CZlEntGrp* grp = ckThisEntGrp();
    // The last dimension is copied before the undo, because its start points are needed after it
    // has left the drawing.
    const LnHeldFirst removed(grp, grp ? grp->ckGetEntCn() - 1 : -1);
    m_pDoc->ckOnEditUndo(&type);
    if (!lnIsAddStep(type)) {
        // Another kind of step moved the entities: the run's first dimension is found again.
        ckRefindFirstIndex(held.ent, held.copy);
        ckRestackParallel();
        return;
    }
    if (m_nAddedCount <= 0) {
        ckRestackParallel();
        return;
    }
    --m_nAddedCount;
    --m_nChainCount;
    // With no dimension left, the command goes back to asking for the second point, with the first
    // point still set.
    if (m_nAddedCount == 0) {
        // Back to the first dimension's second point.
        ckRestoreFirstState();
        m_nChainCount = 0;
        m_nLevelCount = 0;
        m_nLevelCounter = 0;
        m_dLevelOffset = 0.0;
        m_nFirstIndex = -1;
        m_nPoint = 2;
        ckSetCurPoint(m_vtA);
    } else if (!ckTakeStateFromLast(removed.copy)) {
        m_nChainCount = 0;
        m_nPoint = 0;
    } else {
        ckRestackParallel();
    }
    ckShowStatus();
    ckUpdateOpeDraw(nullptr);
}

void CKOpDimLn::ckOnEditRedo() {
    if (!ckIsReady()) return;
    int count = 0, type = 0;
    ckLeaveLevelSide();
    ckRedrawOpe(0);
    // Read before the redo, as the step itself changes the count.
    const int before = m_pBase ? m_pBase->ckGetCmdCn() : 0;
    const LnHeldFirst held(ckThisEntGrp(), m_nFirstIndex);
    m_pDoc->ckOnEditRedo(&count, &type);
    if (!ckIsRunMode()) return;
    if (!lnIsAddStep(type)) {
        ckRefindFirstIndex(held.ent, held.copy);
        ckRestackParallel();
        return;
    }
    // A redo that began below the count noted with the run's first dimension brings back an older
    // step, which must not be counted as part of this run.
    if (m_nFirstCmdCount < 0 || before < m_nFirstCmdCount) {
        ckRestackParallel();
        return;
    }
    CZlEntGrp* grp = ckThisEntGrp();
    // The first dimension has come back: the state saved when it was made holds again and it is
    // the last entity now.
    if (m_nAddedCount == 0) {
        ckRestoreFirstState();
        if (grp) m_nFirstIndex = grp->ckGetEntCn() - 1;
    }
    ++m_nAddedCount;
    ++m_nChainCount;
    if (ckTakeStateFromLast(nullptr)) ckRestackParallel();
    ckShowStatus();
    ckUpdateOpeDraw(nullptr);
}

// ---- level side ----

void CKOpDimLn::ckRecomputeAt3() {
    // Recomputes the line geometry from a later step and leaves the step as it was. Callers must
    // have set the start and second point already.
    const int keep = m_nPoint;
    m_nPoint = 3;
    ckUpdateWorkDim();
    m_nPoint = keep;
}

// Keeps the series state while a stacked dimension is tried. The order must match
// ckRestoreNormalState; entries 1 and 3 are the second point and its projection, which other
// methods refresh while stacked.
void CKOpDimLn::ckSaveNormalState() {
    const tagDVT2D s[8] = {m_vtM1, m_vtM2, m_vtA, m_vtQ, m_vtE1, m_vtE2, m_vtR1, m_vtR2};
    std::copy(s, s + 8, m_aNormalState);
    m_dNormalOffset = m_dLevelOffset;
    m_nNormalLevelCount = m_nLevelCount;
}

void CKOpDimLn::ckRestoreNormalState() {
    m_vtM1 = m_aNormalState[0];
    m_vtM2 = m_aNormalState[1];
    m_vtA = m_aNormalState[2];
    m_vtQ = m_aNormalState[3];
    m_vtE1 = m_aNormalState[4];
    m_vtE2 = m_aNormalState[5];
    m_vtR1 = m_aNormalState[6];
    m_vtR2 = m_aNormalState[7];
    m_dLevelOffset = m_dNormalOffset;
    m_nLevelCount = m_nNormalLevelCount;
}

void CKOpDimLn::ckFlipLevelSide() {
    // Twice the level direction: back and forth lands on the same probe.
    m_vtProbe = lnSub(m_vtProbe, lnMul(m_vtLevelDirU, 2.0));
    m_vtLevelDirU = lnMul(m_vtLevelDirU, -1.0);
    // Mirrors the level point at the middle of the reference line: middle (5,20) and point (5,21)
    // give (5,19), and a second call gives (5,21) again.
    m_vtLevelPt = lnSub(lnMul(m_vtLevelMid, 2.0), m_vtLevelPt);
}

// Side 0 is the series position, 1 and -1 are a stacked level on either side. A change from one
// side to the other goes through the series state, so trying sides with the cursor does not pile
// up levels.
void CKOpDimLn::ckSetLevelSide(int side) {
    if (side < -1 || side > 1) return;
    // Parallel levels keep the side of the first stacked dimension once the run has more than one,
    // whatever side is asked for.
    if (m_nLevelMode == 2 && m_nFirstSide != 0 && m_nChainCount > 1) side = m_nFirstSide;
    if (side == m_nLevelSide) {
        ckRecomputeAt3();
        ckRefreshPropSheet(1, 1);
        return;
    }
    if (m_nLevelSide == 0) {
        ckSaveNormalState();
    } else {
        // The level opened for the preview is taken back from both counters before the points are
        // restored; the guards keep them from going below zero.
        int& counter = m_aSideCounter[m_nLevelSide > 0 ? 0 : 1];
        if (counter > 0) --counter;
        if (m_nLevelCounter > 0) --m_nLevelCounter;
        ckRestoreNormalState();
    }
    if (side != 0) {
        if (m_nSideSel != side) {
            ckFlipLevelSide();
            m_nSideSel = side;
        }
        const int keep = m_nPoint;
        m_nPoint = 3;
        const int levels = m_nLevelCounter;
        ckNextLevel(1);
        m_nPoint = keep;
        // ckNextLevel may return without opening a level, so the side is counted only if the level
        // counter has grown.
        if (m_nLevelCounter > levels) ++m_aSideCounter[side > 0 ? 0 : 1];
        m_nLevelSide = side;
        // The series state takes the new second point.
        m_aNormalState[1] = m_vtM2;
        m_aNormalState[3] = m_vtQ;
    } else {
        if (m_nSideSel != 1) {
            ckFlipLevelSide();
            m_nSideSel = 1;
        }
        m_nLevelSide = 0;
        m_bStackPending = 0;
        ckRecomputeAt3();
    }
    ckRefreshPropSheet(1, 1);
}

void CKOpDimLn::ckLeaveLevelSide() {
    if (m_nLevelSide == 0) return;
    // Parallel levels would keep the side: the series state comes back first all the same.
    const int mode = m_nLevelMode;
    // With mode 2 in force ckSetLevelSide could replace side 0 by the first side, so the mode is
    // switched off for the call and put back.
    m_nLevelMode = 0;
    ckSetLevelSide(0);
    m_nLevelMode = mode;
}

// Called after creating, undo and redo, which leave the run in series: with parallel levels the
// next dimension goes back to the stacked side at once.
void CKOpDimLn::ckRestackParallel() {
    if (m_nLevelMode == 2 && m_nChainCount > 0 && m_nPoint == 3 && m_nFirstSide != 0 && m_nKind != 4)
        ckSetLevelSide(m_nFirstSide);
}

// Returns 1 for a cursor beyond the last dimension, -1 for one on the far side of its measured
// points and, as a rule, 0 between them. 0 is also returned when there is no such dimension to
// compare with.
int CKOpDimLn::ckSideFromCursor(const tagDVT2D& c) {
    CZlEntGrp* grp = ckThisEntGrp();
    auto* prev = grp ? dynamic_cast<CZlDiml*>(grp->ckGetEntAtLast()) : nullptr;
    if (!prev || !m_pBase) return 0;
    const tagDVT2D* p = prev->m_diml.pts;
    tagDVT2D d = lnSub(p[2], p[3]);
    if (!(lnLen(d) > kDimLnZero)) d = lnSub(p[4], p[5]);
    if (!(lnLen(d) > kDimLnZero)) return 0;
    d = lnMul(d, 1.0 / lnLen(d));
    // Outwards: from the measured point towards the dimension line.
    tagDVT2D o{-d.y, d.x};
    const double lift = lnDot(o, lnSub(p[5], p[1]));
    if (std::fabs(lift) > kDimLnZero) {
        if (lift < 0.0) o = lnMul(o, -1.0);
    } else if (lnDot(o, m_vtLevelDirU) * double(m_nSideSel) > 0.0) {
        o = lnMul(o, -1.0);
    }
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    // The limit lies one text height beyond the line. Measured points at 0, line at 27, height 3
    // and scale 1 put it at 30: a cursor at 32 gives 1, at 15 normally 0 and at -2 gives -1.
    const tagDVT2D outer = lnAdd(lnMid(p[4], p[5]), lnMul(o, prev->m_strAttr.m_font.m_dHeight * scale));
    if (lnDot(o, lnSub(c, outer)) > kDimLnZero) return 1;
    if (lnDot(o, lnSub(c, p[1])) > kDimLnZero) return m_bEndAlong ? 1 : (m_nLevelMode == 2 ? -1 : 0);
    return -1;
}

void CKOpDimLn::ckExLevelMode() {
    const int old = m_nLevelMode;
    CKOpDim::ckExLevelMode();
    // Anything but a change into mode 2 returns to the series position. The second point is stored
    // first, because restoring the series state would otherwise bring back an old one.
    if (m_nLevelMode == old || m_nLevelMode != 2) {
        if (m_nLevelSide != 0) {
            m_aNormalState[1] = m_vtM2;
            m_aNormalState[3] = m_vtQ;
        }
        ckSetLevelSide(0);
    } else if (m_nChainCount > 0) {
        ckSetLevelSide(m_nLevelSide >= 0 ? 1 : -1);
    }
}

// ---- navigation and the value text before the measuring ----

void CKOpDimLn::ckUpdateNavi(UINT flags, CZilView* view, int postCursor) {
    // Ctrl snaps the value here; it never asks for an orthogonal guide.
    CKOperate::ckUpdateNavi(flags & ~UINT(0x8), view, postCursor);
}

void CKOpDimLn::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_nPoint != 0 || !ckIsRefLineMode()) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    CZlEnt* line = nullptr;
    int index = -1;
    const tagDVT2D raw = m_vtMouse;
    if (!grp->ckSelObjLine(&raw, &line, &index, 0, 1, 0) || !line) return;
    // The input goes back to the bare cursor position, the same one the line was found with, so a
    // click picks the line shown as touched.
    m_vtInput = raw;
    m_navi.m_vtNavi = raw;
    m_navi.m_uNaviEnt = kNaviLineTouched;
}

// Returns 0 with an empty text when no symbol applies. Before the measuring is finished it builds
// the text itself from the value in the work dimension, and only for a run waiting for its next
// point.
BOOL CKOpDimLn::ckGetSymbolValueText(QString& out) {
    out.clear();
    if (ckIsMeasured() || m_bCircleDrag) return ckMakeSymbolText(out);
    // A run waiting for its next second point shows the symbol with the value to come.
    if (m_nPoint != 3 || m_nChainCount <= 0 || !m_pWorkDim || !m_pBase) return 0;
    const int code = ckSymbolCode();
    if (code == 0) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    const QString value = m_pWorkDim->ckGetDimnAutoValueStr(grp, 0);
    // Codes from kUserSymbolCode on count through the user symbols: that code plus 2 means entry
    // 2. The value is stripped before the entry's own prefix and suffix are added.
    if (code >= dimtext::kUserSymbolCode) {
        const dimtext::UserSymbol u = dimtext::userSymbolAt(*m_pBase->thisDef(), code - dimtext::kUserSymbolCode);
        out = u.prefix + ckStripValueText(value) + u.suffix;
        return 1;
    }
    // Without the bits of 0x30 the symbol is a plain prefix chosen by the low four bits; other
    // codes are left to ckMakeSymbolText.
    if (!(code & 0x30)) {
        out = dimtext::prefixText(code & 0xF, m_pBase->ckGetCZlEnv()->kGetEnvAntDosCv() != 0) + value;
        return 1;
    }
    return ckMakeSymbolText(out);
}

// ---- preview ----

void CKOpDimLn::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint < 2) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    if (m_nPoint == 2) {
        // The line goes to the projected point, not to the cursor, so the direction in force can
        // be seen before the click.
        const tagDVT2D q = ckCalcSecondPoint(m_vtInput);
        dc.kDrawOpLine(m_vtA, q, 13, pen);
        return;
    }
    const int p = ckGetPlacementStep();
    if ((m_nPoint == 3 || p == PS_REFPOINT || p == PS_DIMLINE) && lnLen(lnSub(m_vtE1, m_vtE2)) < kDimLnZero) return;
    // The extension line at the start is drawn for the first dimension of a run only.
    if (m_nChainCount == 0) dc.kDrawOpLine(m_vtM1, m_vtE1, 13, pen);
    dc.kDrawOpLine(m_nKind == 5 ? m_vtQ : m_vtM2, m_vtE2, 13, pen);
    dc.kDrawOpLine(m_vtE1, m_vtE2, 13, pen);
    if (m_nKind != 4 && (p == PS_BEND || p == PS_LEADDIR)) dc.kDrawOpLine(m_vtValue, m_vtBend, 13, pen);
    m_pWorkDim->czDrawAsOpTx(&dc);
}

// The region has to cover what ckOnDrawOpe draws at the same step, so a new preview line needs its
// end points added here. Returns 0 before step 2, when nothing is drawn.
BOOL CKOpDimLn::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nPoint < 2) return 0;
    if (m_nPoint == 2) {
        region.kInit(m_vtA);
        region.kExpand(ckCalcSecondPoint(m_vtInput));
        return 1;
    }
    region.kInit(m_vtM1);
    region.kExpand(m_vtE1);
    region.kExpand(m_vtM2);
    region.kExpand(m_vtQ);
    region.kExpand(m_vtE2);
    region.kExpand(m_vtBend);
    region.kExpand(m_vtLeadEnd);
    ckExpandByWorkDim(region, *m_pWorkDim);
    return 1;
}

namespace {
// The registration runs when this static object is constructed. Without an argument, or with a
// mode other than 3, 4 or 5, the operation is made with mode 1.
const CKOpMakerRegistration kRegDimLn("CKOpDimLn", [](const std::vector<int>& args) -> CKOperate* {
    const int mode = args.empty() ? 1 : args[0];
    return new CKOpDimLn(mode == 3 || mode == 4 || mode == 5 ? mode : 1);
});
} // namespace
