/*
 * Runs the interactive placing of dimensions as a state machine over m_nPoint: values below the
 * measure step count belong to measuring, the values from there on to placement steps. A click
 * passes from ckOnStep through ckOnPlacementStep and ckGoPlacement, while ckOnMovePoint writes
 * largely the same point members for the preview, so both feed ckUpdateWorkDim. The work dimension
 * m_pWorkDim serves as a template: ckCreateDim adds a copy of it to the entity group and counts it
 * in m_nChainCount, which decides whether the next dimension repeats the placement or asks for it
 * again. ckInitialize has to run first, since it loads the defaults and remembers the group that
 * block picking returns to.
 */
#include "cmd/ops/dim/op_dim.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"
#include "db/text/diml.h"
#include "db/text/dims.h"

#include <cmath>
#include <utility>
#include <vector>

// Both maps are static and thus shared by all commands of this class; they are set up again in
// ckGetDimExAttr and ckGetDimFont, so their content belongs to the latest call.
_CZlDimExMap CKOpDim::sm_dimExMap;
_CZlFontMap CKOpDim::sm_fontMap;

namespace {

// Distance in drawing units below which two points count as one; it also decides whether a pair of
// points is level or upright.
constexpr double kOpDimZero = 1e-6;
constexpr double kOpDimDegPerRad = 57.29577951308232;
constexpr double kOpDimRadPerDeg = 0.017453292519943295;
constexpr double kOpDimPi = 3.14159265358979323846;
// Entity flag the pickers pass over: a block searched in vain.
constexpr WORD kOpDimPassMark = 0x0020;
constexpr UINT kOpDimMkCtrl = 0x8;
constexpr UINT kOpDimVkShift = 16;
constexpr UINT kOpDimVkF2 = 113;
constexpr UINT kOpDimVkF5 = 116;

// Mode name ids by kind 1-10 (kind 2 has none).
constexpr UINT kOpDimModeNames[11] = {0, 10217, 0, 10221, 10222, 10223, 10224, 10225, 10228, 10229, 10230};

// The measured points of the work dimension (linear: P0, P1; half: P1 and its mirror P0).
bool opDimMeasured(CZlDim* dim, tagDVT2D* p1, tagDVT2D* p2) {
    if (auto* l = dynamic_cast<CZlDiml*>(dim)) {
        *p1 = l->m_diml.pts[0];
        *p2 = l->m_diml.pts[1];
        return true;
    }
    // The order is turned round here: p1 receives pts[1] and p2 receives pts[0].
    if (auto* s = dynamic_cast<CZlDims*>(dim)) {
        *p1 = s->m_dims.pts[1];
        *p2 = s->m_dims.pts[0];
        return true;
    }
    // The outputs stay untouched for other types, which is why the callers preset both points to
    // zero.
    return false;
}

// The crossing of the lines a0-a1 and b0-b1; false when parallel.
bool opDimCross(const tagDVT2D& a0, const tagDVT2D& a1, const tagDVT2D& b0, const tagDVT2D& b1, tagDVT2D* out) {
    const double ax = a1.x - a0.x, ay = a1.y - a0.y, bx = b1.x - b0.x, by = b1.y - b0.y;
    // The cross product equals la * lb * sin(angle), so comparing it with 1e-12 * la * lb tests
    // the angle alone, whatever the lengths. Example: (0,0)-(10,0) and (4,-3)-(4,5) give d = 80
    // and t = 32 / 80 = 0.4, hence the crossing (4,0). It may lie beyond both segments.
    const double d = ax * by - ay * bx;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la < 1e-12 || lb < 1e-12 || std::fabs(d) <= 1e-12 * la * lb) return false;
    const double t = ((b0.x - a0.x) * by - (b0.y - a0.y) * bx) / d;
    *out = {a0.x + ax * t, a0.y + ay * t};
    return true;
}

} // namespace

// ---- geometry ----

tagDVT2D kDimProjectOnDir(const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D* line) {
    // Drops p onto the line through q that runs parallel to the given line; without a usable
    // direction the answer is q itself.
    if (!line) return q;
    const double dx = line[1].x - line[0].x, dy = line[1].y - line[0].y;
    const double len2 = dx * dx + dy * dy;
    // Written as a negated comparison so that a NaN length is turned away together with zero.
    if (!(len2 > 0.0) || !std::isfinite(len2)) return q;
    // Example: p (3,4), q (0,0) and a line (0,0)-(10,0) give t = 30 / 100 = 0.3 and the point
    // (3,0).
    const double t = ((p.x - q.x) * dx + (p.y - q.y) * dy) / len2;
    return {q.x + dx * t, q.y + dy * t};
}

// Replaces the second measured point so that the way from p1 to the result has the direction of
// the mode: 0 level, 1 upright, 2 along the points, 3 and 4 tied to a reference line. An unknown
// mode, or 3 and 4 without a line, gives p2 back.
tagDVT2D kDimDirPoint(const tagDVT2D& p1, const tagDVT2D& p2, int mode, const tagDVT2D* line) {
    switch (mode) {
    case 0:
        return {p2.x, p1.y};
    case 1:
        return {p1.x, p2.y};
    case 2: {
        const double dx = std::fabs(p2.x - p1.x), dy = std::fabs(p2.y - p1.y);
        // A pair that is almost level or upright is made exactly so: (0,0) and (10,0.0000005) give
        // (10,0). Other pairs keep p2.
        if (dx >= dy) {
            if (dy < kOpDimZero) return {p2.x, p1.y};
        } else if (dx < kOpDimZero) {
            return {p1.x, p2.y};
        }
        return p2;
    }
    case 3:
    case 4: {
        if (!line) return p2;
        // Direction from the second end to the first; turned by +90 degrees for mode 4.
        tagDVT2D dir{line[0].x - line[1].x, line[0].y - line[1].y};
        if (mode == 4) dir = {-dir.y, dir.x};
        // The projection uses the direction of this line and not its place, so it may start at the
        // origin. With p1 (0,0), p2 (10,5) and a level reference line, mode 3 gives (0,5) and mode
        // 4 gives (10,0).
        const tagDVT2D l[2] = {{0.0, 0.0}, dir};
        return kDimProjectOnDir(p1, p2, l);
    }
    default:
        return p2;
    }
}

// Turns the direction from base to point to the nearest multiple of step degrees and keeps the
// distance; a step of 0 stands for 180. Example: base (0,0), point (3,4), step 90: 53.13 / 90
// rounds to 1, so the result is (0,5).
tagDVT2D CKOpDim::ckSnapDirection(const tagDVT2D& base, const tagDVT2D& point, double step) {
    const double dx = point.x - base.x, dy = point.y - base.y;
    const double dist = std::hypot(dx, dy);
    // Points closer than the tolerance have no usable direction, and a NaN distance fails the
    // comparison too; the point then comes back unchanged.
    if (!(dist >= kOpDimZero) || !std::isfinite(dist)) return point;
    const double s = step == 0.0 ? 180.0 : step;
    const double deg = std::atan2(dy, dx) * kOpDimDegPerRad;
    const double k = std::round(deg / s); // half away from zero
    const double a = k * s * kOpDimRadPerDeg;
    return {base.x + dist * std::cos(a), base.y + dist * std::sin(a)};
}

// ---- construction ----

CKOpDim::CKOpDim(int kind) : m_nKind(kind) {
    // A line style chosen in the bar becomes the drawing default too.
    CKOperate::sm_bAttrOnly = 0;
}

CKOpDim::~CKOpDim() = default;

// The caller's pointMax is ignored and 10 is handed to the base command. The result is 0 without a
// base or when the base command refuses.
BOOL CKOpDim::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                           unsigned autoFlags) {
    (void)pointMax;
    if (!base) return 0;
    // For these kinds the environment may ask for a locked spacing. The lock adds a reference
    // point step: ckOnStep then goes to PS_REFPOINT before the dimension line is placed.
    const bool spacingKind = m_nKind == 1 || m_nKind == 3 || m_nKind == 4 || m_nKind == 5 || m_nKind == 6;
    m_bSpacingLock = (spacingKind && base->ckGetCZlEnv()->kGetEnvDimMode_RefPoint()) ? 1 : 0;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 10, autoFlags)) return 0;
    if (m_pWorkDim) {
        // The template takes the drawing's defaults here; later dimensions are copies of it, so
        // these values reach each of them until the user changes something.
        m_pWorkDim->ckLoadDefAttr(base, 0xFFFF);
        m_pWorkDim->ckLoadDefText(base);
        m_pWorkDim->m_strAttr.m_font.ckGlobalizeFont(base);
    }
    sm_fontMap.ckInit_CZlDim(0, 0);
    if (CZlDef* def = base->thisDef()) {
        m_dSpacing = def->ckGetDefDim()->m_dVal[0];
        m_bAutoRev = def->ckGetDefDimEx()->m_byRes1[0] == 1 ? 1 : 0;
    }
    m_nChainCount = 0;
    // The group current at the start is kept because entering a block changes the current group;
    // ckLeaveBlockEdit climbs back until it meets this one.
    m_pInitGrp = base->thisEntGrp();
    return 1;
}

// The focus is moved whether or not the base restart succeeded; the result is that of the base
// restart.
BOOL CKOpDim::ckRestart(int flag) {
    const BOOL ok = CKOperate::ckRestart(flag);
    ckSetFocusCtrlIfFree(m_nCmdID == 1247 ? 174 : 167);
    return ok;
}

UINT CKOpDim::ckGetModeNameID() { return (m_nKind >= 1 && m_nKind <= 10) ? kOpDimModeNames[m_nKind] : 0; }

// Attribute changes go straight into the template, so they show in the preview and in the
// dimensions copied from it afterwards. Null while there is no work dimension.
_CZlEntAttr* CKOpDim::ckGetEntAttr(int kind) {
    (void)kind;
    return m_pWorkDim;
}

BOOL CKOpDim::ckIsMeasured() { return m_nPoint >= ckGetMeasureStepCount() ? 1 : 0; }

BOOL CKOpDim::ckIsMeasuringFirst() {
    return (m_nPoint < ckGetMeasureStepCount() && m_nChainCount == 0) ? 1 : 0;
}

// True while measuring and up to placement step 1, the dimension line: with two measure steps that
// means m_nPoint from 0 to 3.
BOOL CKOpDim::ckIsBeforeDimLine() { return m_nPoint <= ckGetMeasureStepCount() + 1 ? 1 : 0; }

// A mode outside 0 to 4 is ignored; otherwise both members change together, so writing m_nDirMode
// directly would leave the copy behind.
void CKOpDim::ckSetDirMode(int mode) {
    if (mode < 0 || mode > 4) return;
    m_nDirMode = mode;
    m_nDirModeCopy = mode;
}

// The leader code of the extended attributes is derived from the mode: modes 0, 1, 2 and 3 give 0,
// 0, 2 and 4. Setting the mode elsewhere would let the two drift apart.
void CKOpDim::ckSetValuePosMode(int mode) {
    if (mode < 0 || mode > 3) return;
    m_nValuePosMode = mode;
    m_dimExAttr.m_byLeaderMode = BYTE(mode == 2 ? 2 : mode == 3 ? 4 : 0);
}

// Fetching the attributes also rebuilds the shared map for the kind of the work dimension and then
// marks the items that do not apply. The map must therefore be read after this call; kind code 0
// is used while there is no work dimension.
CZlDimExAttr* CKOpDim::ckGetDimExAttr() {
    const int code = m_pWorkDim ? m_pWorkDim->m_dimAttr.m_byKind : 0;
    sm_dimExMap.ckInit_CZlDim(code, 0);
    CZlDef* def = m_pBase ? m_pBase->thisDef() : nullptr;
    if (def) {
        // The default tested here is the same one that lets ckJoinAdjacentTerminals act.
        if ((code == 2 || code == 6 || code == 8 || code == 9 || code == 15) && def->ckGetDefDimEx()->m_byRes1[1])
            sm_dimExMap.m_by[15] = _CZlDimExMap::NA;
        if (code == 25 || code == 26) sm_dimExMap.m_by[3] = _CZlDimExMap::NA;
    }
    return &m_dimExAttr;
}

_CZlFont* CKOpDim::ckGetDimFont() {
    sm_fontMap.ckInit_CZlDim(0, 0);
    return m_pWorkDim ? &m_pWorkDim->m_strAttr.m_font : nullptr;
}

// ---- placement steps ----

int CKOpDim::ckGetPlacementStep() {
    // Example: with two measure steps, m_nPoint 3 is placement step 1 (PS_DIMLINE), and m_nPoint 1
    // gives -1 because measuring still goes on.
    const int n = m_nPoint - ckGetMeasureStepCount();
    return (n >= 0 && n < PS_COUNT) ? n : -1;
}

BOOL CKOpDim::ckIsPlacementStep(int n) { return m_nPoint == ckStepOf(n) ? 1 : 0; }

BOOL CKOpDim::ckIsPlacementMid() {
    // A range test, so it depends on the numbering of the steps: a new step numbered between these
    // two would count as well.
    return (m_nPoint >= ckStepOf(PS_VALUE) && m_nPoint <= ckStepOf(PS_SHOWPOS)) ? 1 : 0;
}

// Enters placement step n and notes the step it was entered from, which ckBackStep uses to return.
// m_nPoint changes before the update, so that the work dimension is computed for the new step. A
// number outside the steps is ignored.
void CKOpDim::ckGoPlacement(int n) {
    if (n < 0 || n >= PS_COUNT) return;
    m_aStepFrom[n] = m_nPoint;
    m_nPoint = ckStepOf(n);
    ckUpdateWorkDim();
}

BOOL CKOpDim::ckCreateAndReset() {
    // A dimension that could not be added keeps the value position it was placed with.
    if (!ckCreateDim()) return 0;
    ckSetValuePosMode(0);
    return 1;
}

// Ends the placement: either creates the dimension and returns -1, or returns the placement step
// still needed. The caller has to enter that step itself with ckGoPlacement.
int CKOpDim::ckFinishPlacement() {
    if (m_nKind == 4) {
        // The first kind 4 dimension without a spacing lock still needs a direction click; the
        // dimension line point serves as the preset. Later ones in the run reuse the placement and
        // are created at once.
        m_vtLevelDir = m_vtDimLine;
        if (ckIsChainFirst() && !m_bSpacingLock) return PS_LEVELDIR;
        ckCreateAndReset();
        return -1;
    }
    if (m_nKind == 10 && m_bExtension) {
        m_nChainMode = 1;
        ckUpdateRBar(0, 43);
    }
    if (!ckCreateAndReset()) return -1;
    // An extension that was suspended for this one dimension comes back on, and measuring starts
    // afresh with an empty run. This happens after a successful creation; a failed one has already
    // returned.
    if (m_bRestoreExt) {
        m_bExtension = 1;
        m_bRestoreExt = 0;
        m_nPoint = 0;
        m_nChainCount = 0;
    }
    return -1;
}

// Handles one accepted point. A call while m_nPoint is still below the measure step count counts
// as the click that completes the measuring and picks the first placement step. Later calls go to
// ckOnPlacementStep. The base step runs at the end in each case.
int CKOpDim::ckOnStep() {
    const int S = ckGetMeasureStepCount();
    if (S < 0 || !m_pWorkDim) return CKOperate::ckOnStep();
    const tagDVT2D q = m_vtInput;
    const int code = m_pWorkDim->m_dimAttr.m_byKind;
    if (m_nPoint < S) {
        // The dimension line and reference point start at the last measured point, so the preview
        // has a place before the pointer moves.
        m_vtDimLine = m_vtRef = q;
        if (m_nChainCount > 0) {
            // A continued chain reuses the placement: handled at once as step 1.
            m_aStepFrom[PS_DIMLINE] = m_nPoint;
            m_nPoint = ckStepOf(PS_DIMLINE);
        } else {
            // The order of the tests matters: kind 5 with an open slant goes to the dimension line
            // even under a spacing lock, because the slant must be known first. After that the
            // lock wins over the value position mode, and family 2, which has no dimension line
            // step here, goes to the value or the leader.
            int target = PS_DIMLINE;
            if (m_nKind == 5 && !m_bSlantLock) {
                target = PS_DIMLINE;
            } else if (m_bSpacingLock) {
                target = PS_REFPOINT;
            } else if (m_nDimFamily == 2) {
                if (m_nValuePosMode == VP_FREE && code != 16 && code != 22) {
                    target = PS_VALUE;
                } else {
                    m_vtBend = m_vtLeadEnd = q;
                    target = PS_LEADDIR;
                }
            } else if (m_nValuePosMode == VP_FREE && (code == 16 || code == 22)) {
                target = PS_VALUE;
            }
            // The step is entered without handling the click there: this point belongs to the
            // measurement, and the chosen step waits for a click of its own. A continued run
            // differs, as it goes on to ckOnPlacementStep with the same point.
            m_aStepFrom[target] = m_nPoint;
            m_nPoint = ckStepOf(target);
            return CKOperate::ckOnStep();
        }
    }
    ckOnPlacementStep(q);
    return CKOperate::ckOnStep();
}

// Fixes the dimension line and chooses what follows. The first dimension of a run, any of kind 6,
// and kind 5 with a special value position go on by value mode; the others stop at PS_CONFIRM.
void CKOpDim::ckOnDimLineStep(const tagDVT2D& q) {
    m_vtDimLine = q;
    if (m_nChainCount == 0 || m_nKind == 6 || (m_nKind == 5 && m_nValuePosMode != VP_NORMAL)) {
        // With an open slant the extension lines are turned next. The work dimension is updated
        // first because its points are read right below.
        if (m_nKind == 5 && !m_bSlantLock && m_nChainCount == 0) {
            ckUpdateWorkDim();
            tagDVT2D p1{0.0, 0.0}, p2{0.0, 0.0};
            if (opDimMeasured(m_pWorkDim, &p1, &p2)) {
                double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
                // Folds the direction into the range from 0 to below pi, since a line has no sense
                // of direction: from (5,5) to (0,0) the angle is -135 degrees and becomes 45. The
                // second test is needed because atan2 can return pi itself, which becomes 0.
                if (a < 0.0) a += kOpDimPi;
                if (a >= kOpDimPi) a -= kOpDimPi;
                m_dSlantLineAngle = a;
                // For a linear dimension the distance runs from the second measured point to
                // pts[5]; for another type both points are the same and the distance is 0.
                tagDVT2D e2 = p2;
                if (auto* l = dynamic_cast<CZlDiml*>(m_pWorkDim)) e2 = l->m_diml.pts[5];
                m_dSlantLineDist = std::hypot(e2.x - p2.x, e2.y - p2.y);
            }
            // The dimension line keeps running through this point during the slant step, where
            // clicks slide along it.
            m_vtSlantBase = q;
            ckGoPlacement(PS_SLANT);
            return;
        }
        switch (m_nValuePosMode) {
        // The value starts on the dimension line, and the cursor goes there so that the next move
        // continues from that spot.
        case VP_FREE:
            m_vtValue = m_vtLeadEnd = q;
            ckMoveCursorTo(m_vtValue);
            ckGoPlacement(PS_VALUE);
            return;
        case VP_FREELEADER:
            ckMoveCursorTo(m_vtBend);
            ckGoPlacement(PS_BEND);
            return;
        case VP_PARALEADER:
            m_vtLeadEnd = q;
            ckGoPlacement(PS_SHOWPOS);
            return;
        default: {
            // The normal position needs no further click, so the dimension is finished here unless
            // ckFinishPlacement names another step.
            ckUpdateWorkDim();
            const int next = ckFinishPlacement();
            if (next >= 0) ckGoPlacement(next);
            return;
        }
        }
    }
    ckUpdateWorkDim();
    ckGoPlacement(PS_CONFIRM);
}

// Carries out the click at q for the current placement step: store the point, update the work
// dimension, then go to the next step or create. Outside the placement steps nothing happens.
void CKOpDim::ckOnPlacementStep(const tagDVT2D& q) {
    const int code = m_pWorkDim ? m_pWorkDim->m_dimAttr.m_byKind : 0;
    switch (ckGetPlacementStep()) {
    case PS_REFPOINT:
        // The dimension line starts on the reference point and leaves it with the next pointer
        // move.
        m_vtRef = m_vtDimLine = q;
        ckSetCurPoint(q);
        ckGoPlacement(PS_DIMLINE);
        break;
    case PS_DIMLINE:
        ckOnDimLineStep(q);
        break;
    case PS_VALUE:
        m_vtValue = q;
        ckUpdateWorkDim();
        if (ckIsChainFirst()) {
            const int next = ckFinishPlacement();
            // Still the run's first when the dimension could not be added: the mode stays.
            if (next >= 0 || !ckIsChainFirst()) ckSetValuePosMode(0);
            if (next >= 0) ckGoPlacement(next);
        } else {
            ckCreateAndReset();
        }
        break;
    case PS_BEND:
        m_vtBend = m_vtLeadEnd = q;
        ckUpdateWorkDim();
        ckGoPlacement(PS_LEADDIR);
        break;
    case PS_LEADDIR:
        // The leader end is held to multiples of 90 degrees around the bend, as in the preview of
        // ckOnMovePoint, so the click gives what was shown.
        m_vtLeadEnd = ckSnapDirection(m_vtBend, q, 90.0);
        ckUpdateWorkDim();
        if (!ckIsChainFirst()) {
            ckCreateAndReset();
        } else if (m_nValuePosMode == VP_FREE && (code == 16 || code == 22)) {
            ckGoPlacement(PS_VALUE);
        } else {
            const int next = ckFinishPlacement();
            // Still the run's first when the dimension could not be added: the mode stays.
            if (next >= 0 || !ckIsChainFirst()) ckSetValuePosMode(0);
            if (next >= 0) ckGoPlacement(next);
        }
        break;
    case PS_SHOWPOS:
        m_vtLeadEnd = q;
        ckUpdateWorkDim();
        if (ckIsChainFirst()) {
            const int next = ckFinishPlacement();
            if (next >= 0) ckGoPlacement(next);
        } else {
            ckCreateAndReset();
        }
        break;
    case PS_LEVELDIR:
        m_vtLevelDir = q;
        ckUpdateWorkDim();
        ckCreateAndReset();
        break;
    case PS_CONFIRM:
        switch (m_nValuePosMode) {
        case VP_FREE:
            m_vtBend = q;
            // In a continued run the value starts from the dimension line point already fixed,
            // while the click itself becomes the bend.
            m_vtValue = m_vtLeadEnd = m_vtDimLine;
            ckGoPlacement(PS_VALUE);
            break;
        case VP_FREELEADER:
            m_vtBend = q;
            ckGoPlacement(PS_BEND);
            break;
        case VP_PARALEADER:
            m_vtBend = m_vtLeadEnd = q;
            ckGoPlacement(PS_SHOWPOS);
            break;
        default: {
            // The update runs as if the command stood at point 3, which is the dimension line step
            // when there are two measure steps. The real step is put back before the dimension is
            // created, and nothing is created when the update fails.
            const int keep = m_nPoint;
            m_nPoint = 3;
            const BOOL ok = ckUpdateWorkDim();
            m_nPoint = keep;
            m_nPoint = ckStepOf(PS_CONFIRM);
            if (ok) ckCreateAndReset();
            break;
        }
        }
        break;
    case PS_SLANT: {
        tagDVT2D p1{0.0, 0.0}, p2{0.0, 0.0};
        opDimMeasured(m_pWorkDim, &p1, &p2);
        // A second point on the dimension line, 100 units along; the length does not affect the
        // crossing, which is taken on endless lines.
        const tagDVT2D dir{std::cos(m_dSlantLineAngle) * 100.0, std::sin(m_dSlantLineAngle) * 100.0};
        tagDVT2D at = q;
        // The line from the click through the second measured point is the slanted extension line;
        // where it meets the dimension line is the new place. Example: second point (10,0), level
        // dimension line through (0,5) and a click at (14,8) give (12.5,5). When the two are
        // parallel, the former point stays.
        if (opDimCross(q, p2, m_vtSlantBase, {m_vtSlantBase.x + dir.x, m_vtSlantBase.y + dir.y}, &at))
            m_vtDimLine = at;
        ckMoveCursorTo(m_vtDimLine);
        // A refused slant leaves the command at this step, waiting for another click.
        if (!ckIsSlantAccepted()) break;
        // With the slant locked, the next dimensions skip this step, and ckBackStep no longer
        // reloads the default angle.
        m_bSlantLock = 1;
        ckUpdateWorkDim();
        switch (m_nValuePosMode) {
        case VP_FREE:
            m_vtValue = m_vtLeadEnd = m_vtDimLine;
            ckMoveCursorTo(m_vtDimLine);
            ckGoPlacement(PS_VALUE);
            break;
        case VP_FREELEADER:
            ckMoveCursorTo(m_vtBend);
            ckGoPlacement(PS_BEND);
            break;
        case VP_PARALEADER:
            m_vtLeadEnd = q;
            ckGoPlacement(PS_SHOWPOS);
            break;
        default:
            m_nPoint = ckStepOf(PS_SLANT);
            // Under a spacing lock the dimension line found by the slant becomes the reference.
            // The work dimension is updated for the reference step, and the command then waits at
            // the dimension line step instead of creating.
            if (m_bSpacingLock) {
                m_vtRef = m_vtDimLine;
                m_nPoint = ckStepOf(PS_REFPOINT);
                ckUpdateWorkDim();
                m_nPoint = ckStepOf(PS_DIMLINE);
            } else {
                ckCreateAndReset();
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}

// Returns to the step noted on entry rather than to the previous number, because placement steps
// are skipped by mode. While measuring, m_nPoint comes back unchanged and the base is not called.
int CKOpDim::ckBackStep(int n) {
    (void)n;
    const int p = ckGetPlacementStep();
    if (p < 0) return m_nPoint;
    m_nPoint = m_aStepFrom[p];
    // A suspended extension is switched on again, and this overrides the noted step: measuring
    // starts at point 0.
    if (m_bRestoreExt) {
        m_bExtension = 1;
        m_bRestoreExt = 0;
        m_nPoint = 0;
    }
    if (m_nKind == 5 && !m_bSlantLock && m_pBase) {
        CZlDimExAttr def;
        def.ckLoadDef(6, m_pBase);
        // The default is kept in radians and the command's own slant angle in degrees; the bar
        // control is then written again to show it.
        m_dSlantAngle = def.m_dSlantAngle * kOpDimDegPerRad;
        ckUpdateRBar(0, 174);
    }
    CKOperate::ckBackStep(0);
    return m_nPoint;
}

BOOL CKOpDim::ckReset(BOOL restart) {
    // Block editing is left before the base reset, so that the reset works on the drawing's own
    // group. The run count is cleared whatever the result.
    ckLeaveBlockEdit();
    const BOOL ok = CKOperate::ckReset(restart);
    m_nChainCount = 0;
    return ok;
}

BOOL CKOpDim::ckIsPmodeEnabled() {
    switch (ckGetPlacementStep()) {
    case PS_REFPOINT:
    case PS_VALUE:
    case PS_BEND:
    case PS_SHOWPOS:
    case PS_SLANT:
        return 1;
    case PS_DIMLINE:
        // Kind 5 needs both locks before this turns off; for the other kinds the spacing lock
        // alone is enough. ckGetStepMessageID uses the same rule for its locked text, so the two
        // should change together.
        if (m_nKind == 5) return (m_bSpacingLock && m_bSlantLock) ? 0 : 1;
        return m_bSpacingLock ? 0 : 1;
    case PS_LEADDIR:
    case PS_LEVELDIR:
        return 0;
    case PS_CONFIRM:
        return m_nChainCount == 0 ? 1 : 0;
    default:
        return CKOperate::ckIsPmodeEnabled();
    }
}

UINT CKOpDim::ckGetStepMessageID() {
    switch (ckGetPlacementStep()) {
    case PS_REFPOINT:
        return 10701;
    case PS_DIMLINE: {
        const bool locked = m_nKind == 5 ? (m_bSpacingLock && m_bSlantLock) : m_bSpacingLock != 0;
        return locked ? 10837 : 10836;
    }
    case PS_VALUE:
        return 10838;
    case PS_BEND:
        return 10736;
    case PS_LEADDIR:
        return 10737;
    case PS_SHOWPOS:
        return 10704;
    case PS_LEVELDIR:
        return 10833;
    case PS_CONFIRM:
        return 10853;
    case PS_SLANT:
        return 10940;
    default:
        return 0;
    }
}

// With all equal to 1 the template takes over the complete defaults, text and extended attributes
// included. Otherwise the general attributes alone are reloaded, and the colours and pens chosen
// in the command survive.
void CKOpDim::ckOnDefChange(int all) {
    if (m_pWorkDim && m_pBase) {
        if (all == 1) {
            m_pWorkDim->ckLoadDefAttr(m_pBase, 0xFFFF);
            m_pWorkDim->ckLoadDefText(m_pBase);
            m_pWorkDim->m_strAttr.m_font.ckGlobalizeFont(m_pBase);
            m_dimExAttr.ckLoadDef(m_pWorkDim->m_dimAttr.m_byKind, m_pBase);
        } else {
            // Loading with the full mask overwrites these four, so they are saved before and put
            // back after.
            const MCOLOR c1 = m_pWorkDim->m_mcColor1, c2 = m_pWorkDim->m_mcColor2;
            const BYTE p1 = m_pWorkDim->m_byPen1, p2 = m_pWorkDim->m_byPen2;
            m_pWorkDim->ckLoadDefAttr(m_pBase, 0xFFFF);
            m_pWorkDim->m_mcColor1 = c1;
            m_pWorkDim->m_mcColor2 = c2;
            m_pWorkDim->m_byPen1 = p1;
            m_pWorkDim->m_byPen2 = p2;
        }
    }
    if (m_pBase)
        if (CZlDef* def = m_pBase->thisDef()) m_bAutoRev = def->ckGetDefDimEx()->m_byRes1[0] == 1 ? 1 : 0;
    ckRefreshPropSheet(1, 1);
}

// ---- pointer and keys ----

void CKOpDim::ckOnMovePoint(UINT flags) {
    // Previews the current step by writing the point members that a click would set, then updating
    // the work dimension. The base is called in any case, also while measuring.
    const int p = ckGetPlacementStep();
    if (p >= 0 && m_pWorkDim) {
        const tagDVT2D c = m_vtInput;
        switch (p) {
        case PS_REFPOINT:
            m_vtRef = m_vtDimLine = c;
            ckUpdateWorkDim();
            break;
        case PS_DIMLINE:
            // The direction point follows the dimension line, so that kind 4 has a direction to
            // preview before it is asked for.
            m_vtDimLine = m_vtLevelDir = c;
            ckUpdateWorkDim();
            break;
        case PS_VALUE: {
            tagDVT2D v = c;
            if ((flags & kOpDimMkCtrl) && ckIsValueSnapKind()) ckSnapValueToLine(&v);
            m_vtValue = v;
            ckUpdateWorkDim();
            break;
        }
        case PS_BEND:
            m_vtBend = m_vtLeadEnd = c;
            ckUpdateWorkDim();
            break;
        case PS_LEADDIR:
            m_vtLeadEnd = ckSnapDirection(m_vtBend, c, 90.0);
            ckUpdateWorkDim();
            break;
        case PS_SHOWPOS:
            m_vtLeadEnd = c;
            ckUpdateWorkDim();
            break;
        case PS_SLANT: {
            tagDVT2D p1{0.0, 0.0}, p2{0.0, 0.0};
            opDimMeasured(m_pWorkDim, &p1, &p2);
            const tagDVT2D dir{std::cos(m_dSlantLineAngle) * 100.0, std::sin(m_dSlantLineAngle) * 100.0};
            tagDVT2D at = c;
            if (opDimCross(c, p2, m_vtSlantBase, {m_vtSlantBase.x + dir.x, m_vtSlantBase.y + dir.y}, &at))
                m_vtDimLine = m_vtLevelDir = at;
            if (ckIsSlantAccepted()) {
                // The slant is previewed without the spacing lock, which would otherwise take part
                // in the update; the lock is put back at once.
                const int keep = m_bSpacingLock;
                m_bSpacingLock = 0;
                ckUpdateWorkDim();
                m_bSpacingLock = keep;
            }
            break;
        }
        default:
            ckUpdateWorkDim();
            break;
        }
    }
    CKOperate::ckOnMovePoint(flags);
}

void CKOpDim::ckOnLPoint(UINT flags) {
    // The input point itself is moved, because ckOnStep takes its point from m_vtInput. Ctrl is
    // then removed from the flags, so the base handles a plain click.
    if (ckGetPlacementStep() == PS_VALUE && (flags & kOpDimMkCtrl) && ckIsValueSnapKind()) {
        ckSnapValueToLine(&m_vtInput);
        flags &= ~kOpDimMkCtrl;
        m_vtValue = m_vtInput;
    }
    CKOperate::ckOnLPoint(flags);
}

// Takes over clicks in overlay mode; other modes go to the base. The result is 1 even when the
// click was not used, and m_bClickAccepted tells whether a navigation snap carried it.
BOOL CKOpDim::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (!ckIsOverlayMode()) return CKOperate::ckOnLButtonDown(flags, x, y, view);
    if (!ckIsReady() || !ckGetView()) return 0;
    m_bClickAccepted = 0;
    if (ckIsNaviClickOK()) {
        ckRedrawOpe(0);
        m_bClickAccepted = 1;
        ckOnLPoint(flags);
    } else if (m_nKind >= 7 && m_nKind <= 10) {
        // Picking an entity does not depend on a navigation snap.
        ckOnLPoint(flags);
    }
    return 1;
}

// Claims F2 to F5, pressed with modifier value 1, for the value position modes 0 to 3, as far as
// the kind offers them. The position can be changed up to the dimension line step and at placement
// step 7, not in the steps between.
BOOL CKOpDim::ckIsNeedExecKeyProc(UINT key, UINT modifiers) {
    if (modifiers == 1 && key >= kOpDimVkF2 && key <= kOpDimVkF5 && m_pWorkDim) {
        const int S = ckGetMeasureStepCount();
        if (!(m_nPoint <= S + 1 || m_nPoint == S + 7)) return 0;
        int count = 2;
        if (m_nKind == 1 || m_nKind == 5 || m_nKind == 10) count = 4;
        else if (((m_nKind == 7 || m_nKind == 8) && m_nShape == 0) || m_nKind == 9) count = 3;
        // Example: F5 stands for mode 3; kind 9 has 3 modes, and since 3 is not below 3 the key is
        // refused.
        return int(key - kOpDimVkF2) < count ? 1 : 0;
    }
    return CKOperate::ckIsNeedExecKeyProc(key, modifiers);
}

void CKOpDim::ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) {
    CKOperate::ckOnKeyDown(key, down, view, modifiers);
    if (!m_pWorkDim) return;
    // Releasing Shift, not pressing it, toggles the fixed direction, and just while the direction
    // index is 0 and the kind code is not 6.
    if (key == kOpDimVkShift && !down && m_nDirIndex == 0 && m_pWorkDim->m_dimAttr.m_byKind != 6) {
        m_bFixedDir = m_bFixedDir ? 0 : 1;
        return;
    }
    // The key is checked again here, so a mode the kind does not offer cannot be set by the key.
    if (down && key >= kOpDimVkF2 && key <= kOpDimVkF5 && ckIsNeedExecKeyProc(key, modifiers)) {
        ckSetValuePosMode(int(key - kOpDimVkF2));
        ckUpdateRBar(0, 70);
        ckShowStatus();
    }
}

// Turns the bar's direction choice into a mode. Kind 6 lacks the first entry, so its index is
// shifted: its 0 means horizontal, like 1 elsewhere. Entries 0 and 3 share a mode and differ in
// m_bFixedDir; an unknown index keeps the mode but fixes the direction.
void CKOpDim::ckApplyDirectionIndex() {
    const int i = m_nDirIndex + (m_nKind == 6 ? 1 : 0);
    m_bFixedDir = 1;
    bool reset = false;
    switch (i) {
    case 0:
        ckSetDirMode(DIR_POINTS);
        m_bFixedDir = 0;
        break;
    case 1:
        ckSetDirMode(DIR_HORZ);
        break;
    case 2:
        ckSetDirMode(DIR_VERT);
        break;
    case 3:
        ckSetDirMode(DIR_POINTS);
        break;
    case 4:
        ckSetDirMode(DIR_REFPARA);
        reset = true;
        break;
    case 5:
        ckSetDirMode(DIR_REFPERP);
        reset = true;
        break;
    default:
        break;
    }
    // The two reference modes start the command again, dropping the points taken so far; the
    // others keep them and refresh the shown value once measuring is complete.
    if (reset) ckReset(1);
    else if (m_nPoint >= ckGetMeasureStepCount()) ckShowMeasuredValue();
}

// ---- Ctrl snap of the value ----

BOOL CKOpDim::ckIsValueSnapKind() {
    if (!m_pWorkDim) return 0;
    const int t = m_pWorkDim->ckType();
    return (t == 12 || t == 20 || t == 13 || t == 14 || t == 19) ? 1 : 0;
}

// Moves the point onto a line parallel to the dimension line, one text gap away from the value.
// The point stays as it is when the work dimension has no value point or is of another type.
void CKOpDim::ckSnapValueToLine(tagDVT2D* point) {
    if (!point || !m_pWorkDim || !m_pBase) return;
    tagDVT2D* val = m_pWorkDim->ckGetVtVal();
    if (!val) return;
    const CZlEnv* env = m_pBase->ckGetCZlEnv();
    const double gap = env->m_dDimTxtOff * env->m_dPScale;
    // Across the text direction (the font's up direction).
    const tagDVT2D d = m_pWorkDim->m_strAttr.m_font.m_vtDir;
    // The text direction turned by 90 degrees gives the way across. Example: direction (1,0),
    // value (10,20) and gap 2 give (10,22); on a level dimension line a cursor at (17,30) then
    // becomes (17,22).
    const tagDVT2D ref{val->x - d.y * gap, val->y + d.x * gap};
    const int type = m_pWorkDim->ckType();
    if (type == 12) {
        auto* l = static_cast<CZlDiml*>(m_pWorkDim);
        const tagDVT2D line[2] = {l->m_diml.pts[4], l->m_diml.pts[5]};
        *point = kDimProjectOnDir(*point, ref, line);
    } else if (type == 20) {
        auto* s = static_cast<CZlDims*>(m_pWorkDim);
        const tagDVT2D line[2] = {s->m_dims.pts[4], s->m_dims.pts[8]};
        *point = kDimProjectOnDir(*point, ref, line);
    }
    // The ordinate, angle and arc-length kinds snap in their own commands.
}

// ---- making the dimension ----

int CKOpDim::ckCreateDim() {
    // Adds a copy of the work dimension to the group, preceded by a zero dimension where needed,
    // and applies the neighbour's terminal change noted by ckJoinAdjacentTerminals. Returns 1 when
    // the dimension was added; the work dimension stays with the command.
    CZlEntGrp* grp = ckThisEntGrp();
    if (!m_pWorkDim || !grp || !m_pBase) return 0;
    m_pWorkDim->ckCalReg2D(nullptr, grp);
    auto* copy = dynamic_cast<CZlDim*>(m_pWorkDim->ckDup(grp));
    if (!copy) return 0;
    // Both counts are taken before anything is added, so the view update below also covers a zero
    // dimension.
    const int cmdCount = m_pBase->ckGetCmdCn();
    const int first = grp->ckGetEntCn();
    // The first dimension of a kind 6 run may need its zero dimension in the drawing first. It
    // counts as a member of the run, so the count stands at 2 after both.
    if (m_nChainCount == 0 && m_bZeroDim && m_nKind == 6)
        if (CZlDim* zero = ckGetZeroDim()) {
            zero->ckClearValPost(0);
            zero->ckClearValPost(1);
            // Without its zero dimension the run's first dimension is not added either.
            if (!grp->ckCmdIncEntWithFont(zero, 0, 0)) {
                m_bPendingChange = 0;
                copy->ckDel();
                return 0;
            }
            ++m_nChainCount;
        }
    CKDReg2D changed;
    changed.kPreReg();
    // The noted index is checked against the group as it is now, and the note is dropped in any
    // case, so it cannot act on a later dimension.
    const bool pending = m_bPendingChange && m_nPendingIndex >= 0 && m_nPendingIndex < grp->ckGetEntCn();
    m_bPendingChange = 0;
    if (pending)
        if (auto* old = dynamic_cast<CZlDim*>(grp->ckGetEntAt(m_nPendingIndex))) changed.kExpand(old->m_reg);
    if (m_bValueIsText) copy->m_dimAttr.m_byFlags |= CZlDimAttr::F_TEXT;
    copy->ckClearValPost(0);
    copy->ckClearValPost(1);
    // Copied now because the group takes charge of the copy with the next call and deletes it on
    // failure.
    const CKDReg2D newReg = copy->m_reg;
    // The addition heads the step and the neighbour's change joins it, so that a failed
    // addition leaves nothing behind: no dimension, no changed neighbour, the run where it
    // was. The group deletes the copy when it cannot be added.
    if (!grp->ckCmdIncEntWithFont(copy, 0, 0)) return 0;
    m_bValueIsText = 0;
    ckOnDimAdded(cmdCount);
    ckSetModifiedFlag(1);
    ++m_nChainCount;
    if (pending) {
        const int list[1] = {m_nPendingIndex};
        if (grp->_ckCmdChxCZlDimAttr(1, list, m_pendingAttr, m_pendingMap, 0, 1)) {
            CKDReg2D upd;
            upd.kPreReg();
            grp->ckUpdateEnts(1, list, &upd);
            changed.kExpand(upd);
        }
        changed.kExpand(newReg);
        ckUpdateDrawHint4(&changed);
    }
    const int keep = m_nPoint;
    // The views are updated as if no point had been taken, then the step is put back.
    m_nPoint = 0;
    ckUpdateViewsHint16(first, grp->ckGetEntCn() - 1, 0);
    m_nPoint = keep;
    // Texts and the break value apply to one dimension; left in the template they would carry over
    // to the next one.
    if (QString* second = m_pWorkDim->ckValueText(1)) second->clear();
    m_pValueText.reset();
    m_strValueText2.clear();
    m_dimExAttr.m_dBreakValue = 0.0;
    return 1;
}

// Extends the region by the text box, enlarged by the factor 1.1, and by the dimension's own
// region when it has one. The enlargement does not touch the latter.
void CKOpDim::ckExpandByWorkDim(CKDReg2D& region, CZlDim& dim) {
    CKDReg2D box;
    box.kInit(dim.m_textBox[0]);
    box.kExpand(4, dim.m_textBox);
    box.kExpandEx(1.1);
    region.kExpand(box);
    CKDReg2D r;
    r.kPreReg();
    if (dim.ckGetReg2D(&r)) region.kExpand(r);
}

// Looks for an end shared by the previous and the work dimension and gives both the narrow
// terminal there. The work dimension changes at once; the change to prev is merely noted and
// carried out by ckCreateDim. Returns the touching end of the work dimension, 0 or 1, or -1 when
// nothing was joined.
int CKOpDim::ckJoinAdjacentTerminals(CZlDim* prev, int index, const tagDVT2D* prevEnds, CZlDim* work,
                                     const tagDVT2D* workEnds) {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlDef* def = m_pBase ? m_pBase->thisDef() : nullptr;
    if (!grp || !def || !prev || !work || !def->ckGetDefDimEx()->m_byRes1[1]) return -1;
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    // Nothing is joined unless at least one of the two needs outside terminals.
    if (!CZlDim::s_ckIsNeedOutTerm(m_pBase, prev, scale, 1) && !CZlDim::s_ckIsNeedOutTerm(m_pBase, work, scale, 1))
        return -1;
    // End pairs in order of trial, previous first: opposite ends come before equal ends, and the
    // first pair within the tolerance wins.
    static constexpr int kPairs[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
    for (const auto& pr : kPairs) {
        const double dx = prevEnds[pr[0]].x - workEnds[pr[1]].x, dy = prevEnds[pr[0]].y - workEnds[pr[1]].y;
        if (!(std::hypot(dx, dy) <= kOpDimZero)) continue;
        const BYTE joined = m_dimExAttr.m_byNarrowTerm;
        if (pr[1] == 0) work->m_dimAttr.m_byTermStart = joined;
        else work->m_dimAttr.m_byTermEnd = joined;
        prev->ckGetCZlDimExAttr(m_pBase, &m_pendingAttr);
        // Starting from a fresh map leaves the one terminal item set below as the single change to
        // the neighbour.
        m_pendingMap = _CZlDimExMap();
        // The change exchanges the items of a dimension whose selection direction runs
        // backwards (bit 0): they are handed over exchanged too.
        const bool backwards = (grp->ckGetSelDimDirection(prev) & 1) != 0;
        // Example: end 0 of a dimension running forwards changes the start item; the same end of
        // one running backwards changes the end item.
        if ((pr[0] == 0) != backwards) {
            m_pendingAttr.m_byTermStart = joined;
            m_pendingMap.m_by[13] = 0x01;
        } else {
            m_pendingAttr.m_byTermEnd = joined;
            m_pendingMap.m_by[14] = 0x01;
        }
        m_bPendingChange = 1;
        m_nPendingIndex = index;
        return pr[1];
    }
    return -1;
}

// ---- picking inside blocks ----

CZlEnt* CKOpDim::ckPickInBlock(const tagDVT2D& point, int type, CZlEnt* wanted, int* index) {
    // Picks a line, arc or hole at the point, first in the current group, then inside blocks.
    // After a find inside a block the block stays entered, and index refers to that block's group,
    // so the caller must end with ckLeaveBlockEdit, which ckReset also calls. With wanted given,
    // another entity counts as a miss.
    CZlEntGrp* grp = ckThisEntGrp();
    if (index) *index = -1;
    if (!grp || !m_pBase) return nullptr;
    // The selection mode is a shared static, so it is saved here and put back at the end.
    const int keepMode = _CKMVar::sm_bBlockSelMode;
    _CKMVar::sm_bBlockSelMode = 1;
    auto pick = [&](CZlEntGrp* g, int* at) -> CZlEnt* {
        CZlEnt* ent = nullptr;
        int i = -1;
        int found = 0;
        if (type == 1) found = g->ckSelObjCircArc(&point, &ent, &i, 0, 1, 0);
        else if (type == 2) found = g->ckSelObjCircArcHole(&point, &ent, &i, 0, 1, 0);
        else found = g->ckSelObjLine(&point, &ent, &i, 0, 1, 0);
        if (!found || !ent || (wanted && ent != wanted)) return nullptr;
        if (at) *at = i;
        return ent;
    };
    CZlEnt* ent = pick(grp, index);
    // A block entered in vain is marked so that the block pick passes over it, and the search
    // starts again from the drawing; the marks go once the search is over.
    std::vector<std::pair<CZlEnt*, WORD>> passed;
    for (int round = 0; !ent && round < 256; ++round) {
        CZlEnt* entered = nullptr;
        // Goes down through nested blocks, up to 16 levels, trying the pick again in each one. The
        // variable entered ends as the innermost block, which is the one marked when the search
        // fails.
        for (int depth = 0; !ent && depth < 16; ++depth) {
            CZlEnt* block = nullptr;
            int bi = -1;
            if (!grp->ckSelObjBlockAndSymb(&point, &block, &bi, 1, 1, 0) || !block) break;
            if (!m_pBase->coOnBlockEdit()) break;
            m_pBase->coSetDisableEdBlockDraw(1);
            m_bBlockEntered = 1;
            entered = block;
            grp = m_pBase->thisEntGrp();
            if (!grp) break;
            ent = pick(grp, index);
        }
        if (ent || !entered || !m_bBlockEntered) break;
        ckLeaveBlockEdit();
        passed.emplace_back(entered, entered->m_wFlag & kOpDimPassMark);
        entered->m_wFlag |= kOpDimPassMark;
        grp = ckThisEntGrp();
        if (!grp) break;
    }
    // Restored in reverse order, so a block noted twice ends with the flag it had before the first
    // mark; the other flag bits are kept.
    for (auto it = passed.rbegin(); it != passed.rend(); ++it)
        it->first->m_wFlag = WORD((it->first->m_wFlag & ~kOpDimPassMark) | it->second);
    if (!ent && m_bBlockEntered) ckLeaveBlockEdit();
    _CKMVar::sm_bBlockSelMode = keepMode;
    return ent;
}

// Climbs out of nested blocks until the group remembered at the start is current again, at most 64
// levels, then clears the selection and lets block drawing resume. Does nothing when no block was
// entered by the picking.
void CKOpDim::ckLeaveBlockEdit() {
    if (!m_bBlockEntered || !m_pBase) return;
    for (int depth = 0; depth < 64 && m_pBase->thisEntGrp() != m_pInitGrp; ++depth)
        if (!m_pBase->coOnBlockEditBack()) break;
    if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    m_pBase->coSetDisableEdBlockDraw(0);
    m_bBlockEntered = 0;
}
