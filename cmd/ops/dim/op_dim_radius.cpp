/*
 * Runs the radius (kind 7) and diameter (kind 8) dimension commands, from picking a circle, arc
 * or, for the diameter, a hole to storing the finished dimension. The pick is duplicated,
 * ckLoadCircle takes centre and radius from it, and later steps and cursor moves put points into
 * m_aStepPt from which ckUpdateWorkDim lays out the work dimension that the preview draws.
 * m_nPoint selects the step in ckOnStep and ckOnMovePoint alike; from kSteps on the base class
 * handles the placement. Shape 1 inserts two more points. ckCreateDim stores the dimension, drops
 * the pick and goes back to step 0.
 */
#include "cmd/ops/dim/op_dim_radius.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/env.h"
#include "db/core/hole.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dimb.h"
#include "db/text/dimd.h"
#include "db/text/dimr.h"
#include "cmd/ops/core/cmd_pack.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

namespace rdg = dimgeo;
// Lengths up to about this size count as zero: a radius, a cursor on the centre, an auxiliary arc
// or a leader without direction.
constexpr double kRadZero = 1e-6;
constexpr int kTypeCirc = 3;
constexpr int kTypeArc = 4;
constexpr int kTypeHole = 7;
constexpr UINT kRadMkLButton = 0x1;


// A zero vector gives the x direction instead of a division by zero, so a leader whose ends
// coincide still gets a direction.
tagDVT2D radUnit(const tagDVT2D& v) {
    const double l = rdg::len(v);
    return l > 0.0 ? rdg::mul(v, 1.0 / l) : tagDVT2D{1.0, 0.0};
}

// 16 and 19 are the hole style of diameter and radius; 22 and 23 are what ckUpdateWorkDim makes of
// a plain dimension with a free leader. For all four ckPutPoints writes a leader direction.
bool radIsHoleKind(int k) { return k == 16 || k == 19 || k == 22 || k == 23; }

// Points of the arc about c of radius r from a to b the shorter way, for the preview.
void radArcPolyline(const tagDVT2D& c, double r, const tagDVT2D& a, const tagDVT2D& b, std::vector<tagDVT2D>& out) {
    out.clear();
    const double a0 = std::atan2(a.y - c.y, a.x - c.x);
    // Two atan2 results can differ by almost a full turn, so the sweep is brought between -pi and
    // pi, which is the shorter way round. From 170 to -170 degrees the raw difference of -340
    // becomes 20.
    double sweep = std::atan2(b.y - c.y, b.x - c.x) - a0;
    constexpr double kPi = 3.14159265358979323846;
    while (sweep > kPi) sweep -= 2 * kPi;
    while (sweep < -kPi) sweep += 2 * kPi;
    // One segment for each full 5 degrees and one more, but at least 2. A sweep of 92 degrees
    // gives 18 + 1 = 19 segments, hence 20 points.
    const int n = std::clamp(int(std::fabs(sweep) / (kPi / 36)) + 1, 2, 72);
    for (int i = 0; i <= n; ++i) {
        const double t = a0 + sweep * double(i) / n;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

} // namespace

// Any mode but 8 means radius. m_pOwnDim owns the work dimension and m_pWorkDim is the plain
// pointer the shared code works with, so the two have to be changed together.
CKOpDimRadius::CKOpDimRadius(int mode) : CKOpDim(mode == 8 ? 8 : 7) {
    if (m_nKind == 8) m_pOwnDim = std::make_unique<CZlDimd>();
    else m_pOwnDim = std::make_unique<CZlDimr>();
    m_pWorkDim = m_pOwnDim.get();
    ckSetOverlayMode(1);
}

CKOpDimRadius::~CKOpDimRadius() {
    ckDropPicked();
    // The pointer owns nothing; it is cleared so that no later part of the destruction finds a
    // dimension that is being freed.
    m_pWorkDim = nullptr;
}

BOOL CKOpDimRadius::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    if (!CKOpDim::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    const int kind = m_nKind == 8 ? 13 : 10;
    m_pWorkDim->m_dimAttr.m_byKind = BYTE(kind);
    m_dimExAttr.ckLoadDef(kind, base);
    m_dimExAttr.m_byKind = BYTE(kind);
    m_dR = 0.0;
    m_bHasCircle = 0;
    ckDropPicked();
    m_nDirMode = m_nDirModeCopy = 0;
    // Replaces the constructor's dimension, which was made before a base was given, by one of the
    // right class with the base's defaults loaded.
    ckOnShapeChanged();
    ckRefreshPropSheet(1, 1);
    return 1;
}

// ---- kinds and shapes ----

int CKOpDimRadius::ckWorkKind() const { return m_pWorkDim ? m_pWorkDim->m_dimAttr.m_byKind : 0; }

// The kind without hole style or free leader, worked out from shape, command and line range.
// ckSetDirMode returns to it when the hole style ends.
int CKOpDimRadius::ckPlainKind() const {
    if (m_nShape == 1) return m_nKind == 8 ? 20 : 12;
    if (m_nKind == 8) return 13;
    return m_nLineRange == 1 ? 11 : 10;
}

// Mode 1 turns the hole style on and mode 0 returns to the plain kind. The kind is kept both in
// m_dimExAttr and in the work dimension, and the two must agree.
void CKOpDimRadius::ckSetDirMode(int mode) {
    m_nDirMode = m_nDirModeCopy = mode;
    const int k = ckWorkKind();
    int kind = ckPlainKind();
    // The diameter switches only from 13, 16 or 22, so in shape 1 its kind 20 stays as it is. The
    // radius likewise takes the hole style in shape 0 only.
    if (m_nKind == 8 && (k == 13 || k == 16 || k == 22)) kind = mode == 1 ? 16 : 13;
    else if (m_nKind == 7 && mode == 1 && m_nShape == 0) kind = 19;
    m_dimExAttr.m_byKind = BYTE(kind);
    if (m_pWorkDim) m_pWorkDim->m_dimAttr.m_byKind = BYTE(kind);
}

// The shape decides the class of the work dimension, so a change needs a new object and not just
// another kind byte. The old object is freed on the way, and pointers to it end there.
void CKOpDimRadius::ckOnShapeChanged() {
    if (m_pWorkDim && ckIsInitialized()) ckRedrawOpe(0);
    _CZlEntAttr attr;
    _CZlFont font;
    const bool keep = m_pWorkDim != nullptr;
    if (keep) {
        // Only the entity attributes and the font are carried over, since the rest depends on the
        // class. They are copied by value because the old dimension is gone once m_pOwnDim is
        // replaced.
        attr = *static_cast<_CZlEntAttr*>(m_pWorkDim);
        font = m_pWorkDim->m_strAttr.m_font;
    }
    std::unique_ptr<CZlDim> dim;
    if (m_nShape == 1) dim = std::make_unique<CZlDimb>();
    else if (m_nKind == 8) dim = std::make_unique<CZlDimd>();
    else dim = std::make_unique<CZlDimr>();
    if (m_pBase) {
        dim->ckLoadDefAttr(m_pBase, 0xFFFF);
        dim->ckLoadDefText(m_pBase);
    }
    // Comes after the defaults: the other way round, loading them would overwrite the attributes
    // the user has already set.
    if (keep) {
        *static_cast<_CZlEntAttr*>(dim.get()) = attr;
        dim->m_strAttr.m_font = font;
    }
    const int kind = ckPlainKind();
    dim->m_dimAttr.m_byKind = BYTE(kind);
    m_dimExAttr.m_byKind = BYTE(kind);
    m_pOwnDim = std::move(dim);
    m_pWorkDim = m_pOwnDim.get();
    // Shape 1 has no hole style, so a mode left over from shape 0 is switched off.
    if (m_nShape == 1 && m_nDirMode == 1) m_nDirMode = m_nDirModeCopy = 0;
    // After the first step the new dimension has to be laid out again from the points already
    // given.
    if (m_nPoint > 0) ckUpdateWorkDim();
}

void CKOpDimRadius::ckOnLineRangeChanged() {
    if (m_nKind != 7 || m_nShape != 0) return;
    const int kind = m_nLineRange == 1 ? 11 : 10;
    m_dimExAttr.m_byKind = BYTE(kind);
    if (m_pWorkDim) m_pWorkDim->m_dimAttr.m_byKind = BYTE(kind);
    if (m_nPoint > 0) ckUpdateWorkDim();
}

int CKOpDimRadius::ckOnCmdParam(CKCmdPack* pack) {
    // The command's own set is handled here, with the shape in slot 0 and, for the radius only,
    // the line range in slot 1. Dialog requests and the shared set go on to the base class.
    if (pack && pack->m_pValues && pack->m_pValues->m_nCmdID == m_nCmdID && (pack->ckIsLoad() || pack->ckIsStore())) {
        const int shape = m_nShape;
        pack->ckExchangeIndex(0, m_nShape, 2, 0);
        if (m_nKind == 7) pack->ckExchangeIndex(1, m_nLineRange, 3, 0);
        if (pack->ckIsLoad()) {
            // A new shape rebuilds the dimension through ckPlainKind, which already reads the
            // loaded line range. The range therefore needs a call of its own only when the shape
            // stays the same.
            if (m_nShape != shape) ckOnShapeChanged();
            else ckOnLineRangeChanged();
        }
        return 1;
    }
    return CKOpDim::ckOnCmdParam(pack);
}

void CKOpDimRadius::ckMarkStyleMap() {
    if (!m_bPickedArc) sm_dimExMap.m_by[20] |= _CZlDimExMap::NA;
}

// ---- the picked entity ----

void CKOpDimRadius::ckTakePicked(CZlEnt* ent, int index) {
    // Keeps a duplicate made in the current group, which ckDropPicked deletes again. The old
    // duplicate goes first, so ent must never be m_pPicked itself.
    ckDropPicked();
    if (!ent) return;
    m_pPicked = static_cast<CZlEnt*>(ent->ckDup(ckThisEntGrp()));
    m_nPickedIndex = index;
}

// Resets everything that depends on the pick along with it. m_vtZ and m_dR keep their old numbers,
// so m_bHasCircle has to be tested before they are used.
void CKOpDimRadius::ckDropPicked() {
    if (m_pPicked) m_pPicked->ckDel();
    m_pPicked = nullptr;
    m_nPickedIndex = -1;
    m_bHasCircle = 0;
    m_bPickedArc = 0;
    m_aAuxOn[0] = m_aAuxOn[1] = 0;
}

BOOL CKOpDimRadius::ckLoadCircle() {
    m_bHasCircle = 0;
    m_bPickedArc = 0;
    if (!m_pPicked) return 0;
    if (m_nShape != 1) m_aJog[0] = m_aJog[1] = m_aJog[2] = m_vtZ;
    const int type = m_pPicked->ckType();
    // A hole is read through the circle class and only for the diameter; the radius command falls
    // through to the refusal.
    if (type == kTypeCirc || (type == kTypeHole && m_nKind == 8)) {
        auto* c = static_cast<CZlCirc*>(m_pPicked);
        m_vtZ = c->vc;
        m_dR = c->r;
    } else if (type == kTypeArc) {
        auto* a = static_cast<CZlArc*>(m_pPicked);
        m_vtZ = a->vt[0];
        m_dR = a->r;
        m_bPickedArc = 1;
    } else {
        return 0;
    }
    // The comparison is negated so that a radius that is not a number fails as well. m_bHasCircle
    // stays 0 then, although m_vtZ and m_dR have already been overwritten.
    if (!(m_dR >= kRadZero) || !std::isfinite(m_dR)) return 0;
    m_bHasCircle = 1;
    ckUpdateWorkDim();
    return 1;
}

void CKOpDimRadius::ckRestartPick() {
    ckDropPicked();
    ckLeaveBlockEdit();
    m_bSeveral = 0;
    ckSetValuePosMode(0);
}

// ---- steps ----

int CKOpDimRadius::ckPickStep(const tagDVT2D& p) {
    ckDropPicked();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    m_vtPick = p;
    m_bSeveral = 0;
    // The diameter takes the nearest entity at once. The radius, further down, collects all
    // entities at the point and asks when there is more than one. A refused pick returns the
    // unchanged step number.
    if (m_nKind == 8) {
        CZlEnt* ent = nullptr;
        if (!grp->ckGetObjNearestCircArcHole(&p, &ent, 1, 0) || !ent) return m_nPoint;
        CZlEnt* top = nullptr;
        int index = -1;
        // The nearest entity must also be the one selected at the top level. If nothing or
        // something else is selected there, ckPickInBlock looks for it inside a block.
        if (!grp->ckSelObjCircArcHole(&p, &top, &index, 0, 1, 0) || top != ent) {
            ent = ckPickInBlock(p, 2, ent, &index);
            if (!ent) return m_nPoint;
        }
        ckTakePicked(ent, index);
        m_aStepPt[0] = p;
        if (!ckLoadCircle()) {
            ckRestartPick();
            return m_nPoint;
        }
        ckSetCurPoint(p);
        // In shape 0 the diameter line turns with the cursor at step 3, so the separate direction
        // step 2 is left out; shape 1 still needs it.
        m_nPoint = m_nShape == 0 ? 3 : 2;
        m_aStepPt[m_nPoint] = p;
        ckUpdateWorkDim();
        return CKOperate::ckOnStep();
    }
    std::vector<CZlEnt*> nearest;
    grp->ckGetObjNearestCircArcHoleCnt(&p, nearest, 1, 0);
    if (nearest.empty()) return m_nPoint;
    std::vector<CZlEnt*> cands;
    CKIntAr indexes;
    grp->ckSelObjCircArcHoleCnt(&p, cands, indexes, 0, 1, 0);
    if (cands.empty()) {
        // Nothing at the top level: the pick steps into the block or symbol under the point.
        int index = -1;
        if (!ckPickInBlock(p, 2, nullptr, &index)) return m_nPoint;
        // Stepping into a block changes the current group, so it is fetched again before the
        // search is repeated.
        grp = ckThisEntGrp();
        if (grp) grp->ckSelObjCircArcHoleCnt(&p, cands, indexes, 0, 1, 0);
        if (cands.empty()) {
            ckLeaveBlockEdit();
            return m_nPoint;
        }
    }
    m_aStepPt[0] = p;
    // With several candidates none is taken yet. m_vtPick keeps the place, and ckChooseStep
    // repeats the search there.
    if (cands.size() > 1) {
        m_bSeveral = 1;
        ckSetCurPoint(p);
        m_nPoint = 1;
        m_aStepPt[1] = p;
        return CKOperate::ckOnStep();
    }
    // A hole has no radius to dimension.
    if (cands[0]->ckType() == kTypeHole) {
        ckLeaveBlockEdit();
        return m_nPoint;
    }
    ckTakePicked(cands[0], indexes.ckGetCn() > 0 ? indexes.ckGetAt(0) : -1);
    if (!ckLoadCircle()) {
        ckRestartPick();
        return m_nPoint;
    }
    ckSetCurPoint(p);
    m_nPoint = 2;
    m_aStepPt[2] = p;
    ckUpdateWorkDim();
    m_aAuxFrom[0] = m_aAuxFrom[1] = m_vtQ;
    m_aAuxOn[0] = m_aAuxOn[1] = 0;
    return CKOperate::ckOnStep();
}

int CKOpDimRadius::ckChooseStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    const tagDVT2D raw = m_vtMouse;
    CZlEnt* ent = nullptr;
    if (!grp->ckGetObjNearestCircArcHole(&raw, &ent, 1, 0) || !ent) return m_nPoint;
    std::vector<CZlEnt*> cands;
    CKIntAr indexes;
    // The entity nearest to the cursor counts only if it was also a candidate at the original pick
    // point, so pointing at an unrelated circle changes nothing.
    grp->ckSelObjCircArcHoleCnt(&m_vtPick, cands, indexes, 0, 1, 0);
    int at = -1;
    for (size_t k = 0; k < cands.size(); ++k)
        if (cands[k] == ent) at = int(k);
    if (at < 0) return m_nPoint;
    // The radius command takes no hole: the choice waits for a circle or an arc.
    if (m_nKind == 7 && ent->ckType() == kTypeHole) return m_nPoint;
    ckTakePicked(ent, at < indexes.ckGetCn() ? indexes.ckGetAt(at) : -1);
    if (!ckLoadCircle()) {
        // Only the pick is dropped; the command stays at step 1, where another candidate can be
        // chosen.
        ckDropPicked();
        return m_nPoint;
    }
    m_nPoint = 2;
    m_aStepPt[2] = raw;
    ckUpdateWorkDim();
    return CKOperate::ckOnStep();
}

// Carries out the current step with m_vtInput and returns the step number that results. Input that
// a step refuses leaves m_nPoint as it was, so the same step is asked again.
int CKOpDimRadius::ckOnStep() {
    if (m_nPoint >= kSteps) return CKOpDim::ckOnStep();
    const tagDVT2D p = m_vtInput;
    switch (m_nPoint) {
    case 0:
        return ckPickStep(p);
    case 1:
        return ckChooseStep();
    case 2: {
        if (!m_bHasCircle || !m_pPicked) return m_nPoint;
        // A cursor on the centre gives no direction.
        if (rdg::dist(p, m_vtZ) < kRadZero) return m_nPoint;
        tagDVT2D q = p;
        // The point is moved onto the entity. If that fails the cursor position is used, and
        // ckUpdateWorkDim scales it to the radius anyway.
        if (!m_pPicked->ckGetNearPrjVt(&p, &q)) q = p;
        m_aStepPt[2] = q;
        // Laid out while the step is still 2, so a failure leaves the command there. It runs again
        // after the change to 3, because the layout depends on the step number.
        if (!ckUpdateWorkDim()) return m_nPoint;
        ckMoveCursorTo(q);
        ckSetCurPoint(q);
        m_nPoint = 3;
        m_aStepPt[3] = q;
        ckUpdateWorkDim();
        return CKOperate::ckOnStep();
    }
    case 3:
        m_aStepPt[3] = p;
        if (m_nShape == 1) {
            if (!ckUpdateWorkDim()) return m_nPoint;
            // In shape 1 this step fixes the first jog point. The other two start on it and are
            // set by steps 4 and 5.
            m_aJog[0] = m_aJog[1] = m_aJog[2] = m_vtE;
            ckSetCurPoint(m_vtE);
            m_nPoint = 4;
            m_aStepPt[4] = p;
            ckUpdateWorkDim();
            return CKOperate::ckOnStep();
        }
        // With a free leader, a point nearer to the centre than the radius is refused, unless the
        // hole style is on.
        if (m_nValuePosMode == VP_FREELEADER && rdg::dist(p, m_vtZ) < m_dR) {
            const int k = ckWorkKind();
            if (k != 16 && k != 19) return m_nPoint;
        }
        if (!ckUpdateWorkDim()) return m_nPoint;
        // The press is not final yet. Its point is kept while kStepPress waits: a drag is judged
        // in ckOnMovePoint, a plain release in ckOnLUpPoint.
        m_vtPress = p;
        m_nPoint = kStepPress;
        m_aStepPt[kStepPress] = p;
        return m_nPoint;
    case 4:
        m_aStepPt[4] = p;
        m_aJog[1] = m_aJog[2] = p;
        ckSetCurPoint(p);
        m_nPoint = 5;
        m_aStepPt[5] = p;
        ckUpdateWorkDim();
        return CKOperate::ckOnStep();
    case 5:
        m_aStepPt[5] = p;
        m_aJog[2] = p;
        if (!ckUpdateWorkDim()) return m_nPoint;
        // A free value still has to be placed, so the base class goes on from m_vtE. In the other
        // modes the dimension is finished here.
        if (m_nValuePosMode == VP_FREE) {
            m_vtInput = m_vtE;
            return CKOpDim::ckOnStep();
        }
        ckCreateDim();
        return CKOperate::ckOnStep();
    case kStepPress:
        return ckResolvePress();
    default:
        return m_nPoint;
    }
}

int CKOpDimRadius::ckResolvePress() {
    // Returns to step 3 with the point where the button went down, so the layout does not depend
    // on where the cursor has moved since.
    m_nPoint = 3;
    m_aStepPt[3] = m_vtPress;
    ckSetCurPoint(m_vtPress);
    if (!ckUpdateWorkDim()) return CKOperate::ckOnStep();
    if (m_nValuePosMode != VP_NORMAL) {
        m_vtBend = m_vtLeadEnd = m_vtE;
        m_vtInput = m_vtE;
        // The base step is called by name: m_nPoint is 3 again, and this class's ckOnStep would
        // start the press over.
        return CKOpDim::ckOnStep();
    }
    if (ckIsHoleStyle()) {
        m_vtBend = m_vtE;
        // The leader end goes 10 units beyond m_vtE, away from m_vtQ. If the two coincide, radUnit
        // gives the x direction, so the end lies at m_vtE.x + 10.
        m_vtLeadEnd = rdg::add(m_vtE, rdg::mul(radUnit(rdg::sub(m_vtE, m_vtQ)), 10.0));
        m_aStepFrom[PS_BEND] = 3;
        // ckUpdateWorkDim lays out a leader only when the placement step is one of the leader
        // steps, so the command enters the bend step before the dimension is created. A failure
        // puts it back to step 3.
        m_nPoint = ckStepOf(PS_BEND);
        ckUpdateWorkDim();
        if (!ckCreateDim()) m_nPoint = 3;
        return CKOperate::ckOnStep();
    }
    ckCreateDim();
    return CKOperate::ckOnStep();
}

void CKOpDimRadius::ckOnLUpPoint(UINT flags) {
    // The release at the display step without a drag places the value there.
    if (m_nPoint == kStepPress) {
        // The two free modes stay in force; any other one becomes the normal mode. ckOnStep then
        // reaches ckResolvePress, as the step is still kStepPress.
        if (m_nValuePosMode != VP_FREE && m_nValuePosMode != VP_FREELEADER) ckSetValuePosMode(VP_NORMAL);
        ckOnStep();
        ckRedrawOpe(0);
        return;
    }
    CKOpDim::ckOnLUpPoint(flags);
}

int CKOpDimRadius::ckBackStep(int n) {
    if (m_nPoint <= 0) return -1;
    if (m_nPoint >= kSteps) {
        const int r = CKOpDim::ckBackStep(n);
        // The base class may step back into this class's own steps, whose layout has to be worked
        // out again.
        if (m_nPoint < kSteps) ckUpdateWorkDim();
        return r;
    }
    int to = m_nPoint - 1;
    // Going back from step 3 ends the hole style. In shape 0 the diameter came straight from step
    // 0 and returns there.
    if (m_nPoint == 3 && m_nShape == 0) {
        if (ckIsHoleStyle()) ckSetDirMode(0);
        if (m_nKind == 8) to = 0;
    }
    // Step 1 is skipped on the way back: choosing among candidates needs a fresh pick, and below
    // step 2 the pick is dropped anyway.
    if (m_nPoint == 2) to = 0;
    if (m_nPoint == kStepPress) to = 3;
    m_nPoint = to;
    if (m_nPoint < 2) ckRestartPick();
    else ckUpdateWorkDim();
    ckSetValuePosMode(0);
    CKOperate::ckBackStep(0);
    return m_nPoint;
}

BOOL CKOpDimRadius::ckReset(BOOL restart) {
    ckDropPicked();
    m_bSeveral = 0;
    ckSetDirMode(0);
    return CKOpDim::ckReset(restart);
}

// ---- queries ----

BOOL CKOpDimRadius::ckIsMeasured() { return (m_nPoint > 0 && m_nPoint != 12) ? 1 : 0; }

BOOL CKOpDimRadius::ckIsPmodeEnabled() {
    if (m_nPoint >= kSteps) return CKOpDim::ckIsPmodeEnabled();
    if (m_nPoint <= 1) return 0;
    if (m_nPoint == 3) {
        const int k = ckWorkKind();
        return (k == 16 || k == 22) ? 1 : 0;
    }
    return 1;
}

unsigned CKOpDimRadius::ckGetPmodeFlags() { return m_nPoint <= 1 ? 2u : 513u; }

int CKOpDimRadius::ckGetCursorID() { return m_nPoint <= 1 ? 7014 : OPCURSOR_NEXT; }

UINT CKOpDimRadius::ckGetStepMessageID() {
    if (m_nPoint >= kSteps) return CKOpDim::ckGetStepMessageID();
    switch (m_nPoint) {
    case 0:
        return m_nKind == 8 ? 10725 : 10723;
    case 1:
        return 10929;
    case 2:
        return 10836;
    case 3:
    case kStepPress:
        return 10704;
    case 4:
        return m_nShape == 1 ? 10734 : 10718;
    case 5:
        return 10718;
    default:
        return 0;
    }
}

// Each jog step is measured from the jog point before it; the other steps have no base point. The
// pointer leads into this object.
tagDVT2D* CKOpDimRadius::ckGetStepBasePointPtr() {
    if (m_nShape != 1) return nullptr;
    if (m_nPoint == 4) return &m_aJog[0];
    if (m_nPoint == 5) return &m_aJog[1];
    return nullptr;
}

BOOL CKOpDimRadius::ckIsNaviFree() {
    return (m_nPoint < 2 || CKOperate::ckIsNaviFree()) ? 1 : 0;
}

void CKOpDimRadius::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    // While an entity is being picked, the raw mouse position replaces the snapped input as soon
    // as it touches a usable entity, so the pick hits what lies under the cursor. A hole does not
    // count for the radius.
    if (m_nPoint > 1) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    const tagDVT2D raw = m_vtMouse;
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->ckSelObjCircArcHole(&raw, &ent, &index, 0, 1, 0) || !ent) return;
    if (m_nKind == 7 && ent->ckType() == kTypeHole) return;
    m_vtInput = raw;
    m_navi.m_vtNavi = raw;
    m_navi.m_uNaviEnt = kNaviTouched;
}

// Only the radius is kept, and the diameter is derived from it: 12.5 is reported as 25.
double CKOpDimRadius::ckGetMeasuredValue() { return m_nKind == 8 ? 2.0 * m_dR : m_dR; }

// A drag has to exceed the shorter side of the value's text box: 4 for a box of 30 by 4. The box
// comes from the last ckUpdateWorkDim.
double CKOpDimRadius::ckDragThreshold() const {
    if (!m_pWorkDim) return 0.0;
    const tagDVT2D* b = m_pWorkDim->m_textBox;
    return std::min(rdg::dist(b[0], b[1]), rdg::dist(b[1], b[2]));
}

// ---- cursor moves ----

void CKOpDimRadius::ckOnMovePoint(UINT flags) {
    if (m_nPoint >= kSteps) {
        CKOpDim::ckOnMovePoint(flags);
        return;
    }
    const tagDVT2D c = m_vtInput;
    const bool held = (flags & kRadMkLButton) != 0;
    if (m_nPoint == kStepPress) {
        // The free leader is already chosen, so a drag has nothing to decide and the step waits
        // for the release.
        if (m_nValuePosMode == VP_FREELEADER) {
            CKOperate::ckOnMovePoint(flags);
            return;
        }
        const double thr = ckDragThreshold();
        if (held) {
            // A small movement with the button down still counts as a click.
            if (!(rdg::dist(c, m_vtPress) > thr)) {
                CKOperate::ckOnMovePoint(flags);
                return;
            }
            // Dragged off the circle: the hole style.
            if (m_nShape == 0 && !ckIsHoleStyle() && std::fabs(rdg::dist(c, m_vtZ) - m_dR) > thr) {
                ckSetDirMode(1);
            } else {
                const int k = ckWorkKind();
                // Otherwise the drag asks for a free leader, if the hole style is on already or
                // the point lies beyond the far end of the measured line.
                if (k == 16 || k == 19 || m_nPosClass == -1) ckSetValuePosMode(VP_FREELEADER);
            }
        } else if (m_nValuePosMode != VP_FREE) {
            ckSetValuePosMode(VP_NORMAL);
        }
        // The decision is made, so ckOnStep leaves kStepPress through ckResolvePress.
        ckOnStep();
        CKOperate::ckOnMovePoint(flags);
        return;
    }
    // The cursor stands in for the point of the current step, so the layout shows what a click
    // here would give.
    m_aStepPt[m_nPoint] = c;
    if (m_nPoint == 3 && m_nShape == 0 && !ckIsHoleStyle() && held && m_bHasCircle &&
        std::fabs(rdg::dist(c, m_vtZ) - m_dR) > ckDragThreshold())
        ckSetDirMode(1);
    if (m_nShape == 1) {
        if (m_nPoint == 4) m_aJog[1] = m_aJog[2] = c;
        else if (m_nPoint == 5) m_aJog[2] = c;
    }
    if (m_nPoint >= 2 && m_bHasCircle) ckUpdateWorkDim();
    CKOperate::ckOnMovePoint(flags);
}

// ---- the work dimension ----

void CKOpDimRadius::ckCalcAuxArcs() {
    // Finds where an arc must be extended to meet the dimension line: side 0 is m_vtQ, side 1 is
    // m_vtF and is used by the diameter only. For a full circle both sides stay off.
    m_aAuxOn[0] = m_aAuxOn[1] = 0;
    m_aAuxFrom[0] = m_vtQ;
    m_aAuxFrom[1] = m_vtF;
    auto* arc = m_bPickedArc ? dynamic_cast<CZlArc*>(m_pPicked) : nullptr;
    if (!arc) return;
    double a0 = 0.0, a1 = 0.0;
    arc->_ckGetTermAngle(&a0, &a1, 0);
    const int ends = m_nKind == 8 ? 2 : 1;
    for (int side = 0; side < ends; ++side) {
        const tagDVT2D m = side == 0 ? m_vtQ : m_vtF;
        if (arc->_ckIsInArc(&m)) continue;
        tagDVT2D end = m;
        bool cw = false;
        // A true result needs no auxiliary arc. Otherwise end is where the extension starts, and
        // the side is switched on only if it has a length.
        if (rdg::arcReach(m_vtZ, m_dR, a0, a1 - a0, m, &end, &cw)) continue;
        m_aAuxFrom[side] = end;
        m_aAuxOn[side] = rdg::dist(end, m) > kRadZero ? 1 : 0;
    }
}

void CKOpDimRadius::ckPutPoints(CZlEntGrp* grp) {
    const int kind = ckWorkKind();
    // The default of the drawing decides whether auxiliary arcs are switched on, and only for a
    // picked arc; their points are stored in either case.
    const bool aux = m_bPickedArc && dimenv::auxLineDefault(m_pBase) == 1;
    CZlDimAttr& a = m_pWorkDim->m_dimAttr;
    if (auto* r = dynamic_cast<CZlDimr*>(m_pWorkDim)) {
        r->m_dimr.pts[0] = m_vtZ;
        r->m_dimr.pts[1] = m_vtQ;
        r->m_dimr.pts[2] = m_vtTextPt;
        r->m_dimr.pts[3] = m_vtLeadEnd;
        r->m_dimr.auxPt = m_aAuxOn[0] ? m_aAuxFrom[0] : m_vtQ;
        r->m_dimr.auxArcDir = 0;
        if (m_aAuxOn[0]) {
            // Only the turning sense is still wanted here. The cast holds because m_aAuxOn is set
            // only after ckCalcAuxArcs has found a CZlArc.
            bool cw = false;
            tagDVT2D e;
            double a0 = 0.0, a1 = 0.0;
            static_cast<CZlArc*>(m_pPicked)->_ckGetTermAngle(&a0, &a1, 0);
            rdg::arcReach(m_vtZ, m_dR, a0, a1 - a0, m_vtQ, &e, &cw);
            r->m_dimr.auxArcDir = cw ? 1 : 0;
        }
        a.ckSetDimA_sw1(aux && m_aAuxOn[0] ? 1 : 0);
        if (m_nValuePosMode >= VP_FREELEADER || radIsHoleKind(kind))
            r->m_dimr.leaderDir = radUnit(rdg::sub(m_vtLeadEnd, m_vtBend));
    } else if (auto* d = dynamic_cast<CZlDimd*>(m_pWorkDim)) {
        d->m_dimd.pts[0] = m_vtZ;
        d->m_dimd.pts[1] = m_vtQ;
        d->m_dimd.pts[2] = m_vtTextPt;
        d->m_dimd.pts[3] = m_vtLeadEnd;
        d->m_dimd.auxPt[0] = m_aAuxOn[0] ? m_aAuxFrom[0] : m_vtQ;
        d->m_dimd.auxPt[1] = m_aAuxOn[1] ? m_aAuxFrom[1] : m_vtF;
        a.ckSetDimA_sw1(aux && m_aAuxOn[0] ? 1 : 0);
        a.ckSetDimA_sw2(aux && m_aAuxOn[1] ? 1 : 0);
        if (m_nValuePosMode >= VP_FREELEADER || radIsHoleKind(kind))
            d->m_dimd.leaderDir = radUnit(rdg::sub(m_vtLeadEnd, m_vtBend));
    } else if (auto* b = dynamic_cast<CZlDimb*>(m_pWorkDim)) {
        // The jogged form stores all three jog points after the centre and the point on the
        // circle. It takes neither auxiliary arcs nor a leader direction.
        b->m_dimb.pts[0] = m_vtZ;
        b->m_dimb.pts[1] = m_vtQ;
        b->m_dimb.pts[2] = m_aJog[0];
        b->m_dimb.pts[3] = m_aJog[1];
        b->m_dimb.pts[4] = m_aJog[2];
    }
    // The outside-terminal switch follows the position class.
    const bool jog = m_nShape == 1;
    // Kinds 10, 19 and 23 go outside only beyond m_vtQ, the diameter beyond either end. In these
    // two branches the other position classes leave the switch as it was.
    if (!jog && (kind == 10 || kind == 19 || kind == 23)) {
        if (m_nPosClass == 1) a.kmDimA_SetOutsideDir();
    } else if (!jog && m_nKind == 8) {
        if (m_nPosClass != 0) a.kmDimA_SetOutsideDir();
    } else {
        a.kmDimA_SetInsideDir();
    }
    (void)grp;
}

BOOL CKOpDimRadius::ckUpdateWorkDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    // Works in a fixed order: points on the circle, kind, font offsets, attributes, then text and
    // extents, each using the results before it. Without a loaded circle it returns 0 and changes
    // nothing.
    if (!grp || !m_pBase || !m_pWorkDim || !m_bHasCircle) return 0;
    const int step = m_nPoint;
    const bool dia = m_nKind == 8;
    const bool jog = m_nShape == 1;
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    _CZlFont& font = m_pWorkDim->m_strAttr.m_font;
    m_pWorkDim->ckClearValPost(0);
    m_pWorkDim->ckClearValPost(1);
    m_dimExAttr.m_byMultiLine = BYTE(m_nMultiLevel == 1 ? 2 : 0);
    // Each step lays out from its own point, step 1 from the original pick. The placement steps
    // have none in m_aStepPt and use that of step 3.
    tagDVT2D p = step == 1 ? m_vtPick : (step < kSteps ? m_aStepPt[step] : m_aStepPt[3]);
    int leaderMode = 0;
    // While the direction is open, m_vtQ is put on the circle along the ray from the centre
    // through p. With centre (0,0), radius 5 and p at (6,8), the length is 10, m_vtQ is (3,4) and
    // the diameter's m_vtF is (-3,-4). A p on the centre gives no ray and fails.
    if (step < 3 || (step == 3 && dia && !jog) || (step == kStepPress && dia && !jog)) {
        const tagDVT2D v = rdg::sub(p, m_vtZ);
        const double l = rdg::len(v);
        if (!(l >= kRadZero) || !std::isfinite(l)) return 0;
        m_vtQ = rdg::add(m_vtZ, rdg::mul(v, m_dR / l));
        m_vtF = dia ? rdg::sub(rdg::mul(m_vtZ, 2.0), m_vtQ) : m_vtZ;
        if (jog) m_aJog[0] = m_aJog[1] = m_aJog[2] = m_vtZ;
        font.m_dRefOffX = font.m_dRefOffY = 0.0;
        font.m_byPlace = 4;
        if (step == 2) p = m_vtQ;
    }
    if (step < 4 || step == kStepPress) {
        const tagDVT2D fq = rdg::sub(m_vtQ, m_vtF);
        const double l2 = rdg::dot(fq, fq);
        // Projects p onto the line from m_vtF (t = 0) to m_vtQ (t = 1). For a radius from (0,0) to
        // (5,0) and p at (8,3), t is 40 / 25 = 1.6, so m_vtE is (8,0) and the class is 1.
        const double t = l2 > 0.0 ? rdg::dot(rdg::sub(p, m_vtF), fq) / l2 : 0.0;
        m_vtE = rdg::add(m_vtF, rdg::mul(fq, t));
        // The limit lies a little below 1, so a point on the circle counts as class 1 in spite of
        // rounding.
        m_nPosClass = t < 0.0 ? -1 : (t > 0.99999999 ? 1 : 0);
        int kind = ckWorkKind();
        if (jog) {
            kind = dia ? 20 : 12;
            // The jogged form keeps m_vtE between the two ends of the line.
            if (m_nPosClass == -1) m_vtE = m_vtF;
            else if (m_nPosClass == 1) m_vtE = m_vtQ;
        } else if (!dia) {
            if (ckIsHoleStyle()) kind = 19;
            else if (m_nLineRange == 0) kind = m_nPosClass == -1 ? 11 : 10;
            else kind = m_nLineRange == 1 ? 11 : 10;
            if (kind == 10) {
                // Kind 10 does not reach behind the centre, and kind 11 does not run past the
                // circle. A free leader of kind 10 starts on the circle unless the point is
                // already beyond it.
                if (m_nValuePosMode == VP_FREELEADER && m_nPosClass != 1) m_vtE = m_vtQ;
                else if (m_nPosClass == -1) m_vtE = m_vtF;
            } else if (kind == 11 && m_nPosClass == 1) {
                m_vtE = m_vtQ;
            }
        } else {
            kind = ckIsHoleStyle() ? 16 : 13;
            if (kind == 13 && m_nPosClass < 1 && m_nValuePosMode == VP_FREELEADER) m_vtE = m_vtQ;
        }
        m_pWorkDim->m_dimAttr.m_byKind = BYTE(kind);
        // Until placement begins, value, bend and leader end all sit on m_vtE; the placement steps
        // then move them apart.
        m_vtValue = m_vtBend = m_vtLeadEnd = m_vtE;
    }
    m_vtTextPt = m_vtE;
    ckCalcAuxArcs();
    int kind = ckWorkKind();
    const int place = ckGetPlacementStep();
    if (place == PS_BEND || place == PS_LEADDIR) {
        const tagDVT2D d = rdg::sub(m_vtLeadEnd, m_vtBend);
        const tagDVT2D u = rdg::len(d) > kRadZero ? radUnit(d) : tagDVT2D{1.0, 0.0};
        // The leader's x sign picks the side of the text, and y decides for a vertical leader. A
        // leader to the left gives place 7 and mode 3, one to the right place 1 and mode 2.
        const double test = std::fabs(u.x) < kRadZero ? u.y : u.x;
        font.m_byPlace = BYTE(test <= 0.0 ? 7 : 1);
        leaderMode = test <= 0.0 ? 3 : 2;
        // The free leader of a plain dimension; the hole kinds keep theirs.
        if (place == PS_BEND && kind != 16 && kind != 19 && !jog) {
            kind = dia ? 22 : 23;
            m_pWorkDim->m_dimAttr.m_byKind = BYTE(kind);
        }
        m_vtTextPt = m_vtBend;
        if (kind != 22 && kind != 23) {
            // The value stands off the leader point by the drawing's text gap.
            const double gap = dimenv::textOffset(m_pBase);
            font.m_dRefOffX = (m_vtBend.x - m_vtTextPt.x) / scale + u.x * gap;
            font.m_dRefOffY = (m_vtBend.y - m_vtTextPt.y) / scale + u.y * gap;
        }
    } else if (place == PS_VALUE) {
        // Offsets are kept without the drawing scale: a value 100 to the right of m_vtE at a scale
        // of 50 is stored as 2.
        font.m_dRefOffX = (m_vtValue.x - m_vtE.x) / scale;
        font.m_dRefOffY = (m_vtValue.y - m_vtE.y) / scale;
        if (!radIsHoleKind(kind)) leaderMode = 1;
        if (dia && !jog) font.m_byPlace = 1;
    } else if (radIsHoleKind(kind)) {
        leaderMode = 2;
    }
    m_dimExAttr.m_byKind = BYTE(kind);
    m_dimExAttr.m_byLeaderMode = BYTE(leaderMode);
    // The offsets and the place worked out above are saved and put back after the attribute set is
    // applied, so that it cannot replace them.
    const _CZlFont keepFont = font;
    m_pWorkDim->ckPutCZlDimExAttr(&m_dimExAttr);
    m_pWorkDim->m_strAttr.m_font.m_dRefOffX = keepFont.m_dRefOffX;
    m_pWorkDim->m_strAttr.m_font.m_dRefOffY = keepFont.m_dRefOffY;
    m_pWorkDim->m_strAttr.m_font.m_byPlace = keepFont.m_byPlace;
    ckPutPoints(grp);
    ckApplyValueText();
    m_pWorkDim->ckChxEntPnt(grp, nullptr, 1, nullptr);
    m_pWorkDim->ckCalReg2D(nullptr, grp);
    // Comes last, since the box depends on the points and text set just before. ckDragThreshold
    // takes its size from here.
    m_pWorkDim->ckCalDimTextBox(grp, m_pWorkDim->ckGetVtVal(), 0, nullptr);
    return 1;
}

int CKOpDimRadius::ckCreateDim() {
    if (!m_bHasCircle) return 0;
    // Lays the dimension out once more, so what is stored matches the current points. On any
    // failure the pick and the step stay, and the callers can let the user go on.
    if (!ckUpdateWorkDim()) return 0;
    if (!CKOpDim::ckCreateDim()) return 0;
    // Read before the block is left, so the test below does not depend on what leaving does to the
    // flag.
    const bool entered = m_bBlockEntered != 0;
    ckLeaveBlockEdit();
    if (entered && m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    m_nPoint = 0;
    ckDropPicked();
    m_bSeveral = 0;
    m_nChainCount = 0;
    ckSetDirMode(0);
    return 1;
}

// ---- preview ----

void CKOpDimRadius::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint < 2 || !m_bHasCircle || !m_pWorkDim) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    const int kind = ckWorkKind();
    if (m_nShape == 1) {
        dc.kDrawOpLine(m_vtE, m_vtQ, 13, pen);
        if (m_nPoint >= 4 && m_nPoint < kSteps) dc.kDrawOpLine(m_aJog[0], m_aJog[1], 13, pen);
        if (m_nPoint >= 5 && m_nPoint < kSteps) dc.kDrawOpLine(m_aJog[1], m_aJog[2], 13, pen);
    } else {
        if (!radIsHoleKind(kind)) dc.kDrawOpLine(m_vtF, m_vtQ, 13, pen);
        // The line to the value starts at m_vtQ when the value lies beyond the circle or the kind
        // points outward, otherwise at m_vtF.
        const bool fromQ = m_nPosClass == 1 || kind == 19 || kind == 23;
        dc.kDrawOpLine(fromQ ? m_vtQ : m_vtF, m_vtE, 13, pen);
    }
    std::vector<tagDVT2D> pts;
    const CZlDimAttr& a = m_pWorkDim->m_dimAttr;
    for (int side = 0; side < 2; ++side) {
        const bool on = side == 0 ? a.kmDimA_sw1() : a.kmDimA_sw2();
        // An auxiliary arc is drawn only when the attribute switch is on and an arc was worked out
        // for that side.
        if (!on || !m_aAuxOn[side]) continue;
        radArcPolyline(m_vtZ, m_dR, m_aAuxFrom[side], side == 0 ? m_vtQ : m_vtF, pts);
        dc.kDrawOpPolyLine(int(pts.size()), pts.data(), 13, pen);
    }
    m_pWorkDim->czDrawAsOpTx(&dc);
}

BOOL CKOpDimRadius::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    // The same condition as in ckOnDrawOpe, so a region is reported exactly when there is
    // something to draw.
    if (m_nPoint < 2 || !m_bHasCircle || !m_pWorkDim) return 0;
    // The region starts from one point of the layout and grows around the others, with the text
    // and the rest of the work dimension added at the end.
    region.kInit(m_vtQ);
    region.kExpand(m_vtF);
    region.kExpand(m_vtE);
    region.kExpand(m_vtZ);
    region.kExpand(m_vtBend);
    region.kExpand(m_vtLeadEnd);
    for (const tagDVT2D& j : m_aJog) region.kExpand(j);
    for (int side = 0; side < 2; ++side)
        if (m_aAuxOn[side]) {
            // The whole circle bounds an auxiliary arc.
            region.kExpand(tagDVT2D{m_vtZ.x - m_dR, m_vtZ.y - m_dR});
            region.kExpand(tagDVT2D{m_vtZ.x + m_dR, m_vtZ.y + m_dR});
        }
    ckExpandByWorkDim(region, *m_pWorkDim);
    return 1;
}

namespace {
// Registers the command under its name. The first argument selects the mode: 8 gives the diameter,
// and anything else or no argument gives the radius. The new object passes to the caller.
const CKOpMakerRegistration kRegDimRadius("CKOpDimRadius", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpDimRadius(!args.empty() && args[0] == 8 ? 8 : 7);
});
} // namespace
