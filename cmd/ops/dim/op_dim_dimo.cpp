/*
 * Builds runs of ordinate dimensions: an origin, a measuring direction, then one measured point
 * after another, with an optional zero dimension at the origin. Clicks and moves set the origin,
 * the measured point m_vtM and its foot m_vtF; ckUpdateWorkDim copies them into m_dimo, adds the
 * value shift and recomputes it for preview and creation. After a creation the counter returns to
 * step 3 and m_vtRef holds the last foot, so the next dimension lines up with it. m_nChainCount
 * and m_bZeroInRun describe the run and must stay in step with the drawing, also through undo and
 * redo.
 */
#include "cmd/ops/dim/op_dim_dimo.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Lengths below this count as zero, and so do differences between direction components.
constexpr double kDimoZero = 1e-6;
// The remembered values: direction index, zero dimension, value shift.
constexpr int kDimoParamDir = 0;
constexpr int kDimoParamZero = 1;
constexpr int kDimoParamShift = 2;
// The drag menu's single-value write.
constexpr int kDimoPackSetOne = 7;
// The direction index without a remembered packet: parallel to the measured points.
constexpr int kDimoDefaultDir = 2;

tagDVT2D dmoAdd(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
tagDVT2D dmoSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
tagDVT2D dmoMul(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
double dmoDot(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.x + a.y * b.y; }
double dmoLen(const tagDVT2D& a) { return std::hypot(a.x, a.y); }

// The projection of p on the line through q along the unit direction u.
tagDVT2D dmoFoot(const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D& u) {
    // u must have length 1, as the dot product is used directly as the distance along the line.
    // For p (3,4), q (0,0) and u (1,0) the foot is (3,0).
    return dmoAdd(q, dmoMul(u, dmoDot(dmoSub(p, q), u)));
}

// Distance of p from the line through q along the unit direction u.
double dmoLineDist(const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D& u) {
    return dmoLen(dmoSub(p, dmoFoot(p, q, u)));
}

// Distance of p from the segment of half length h about q along the unit direction u.
double dmoSegDist(const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D& u, double h) {
    double t = dmoDot(dmoSub(p, q), u);
    // Clamping makes the end of the segment the nearest point for anything beyond it. With q
    // (0,0), u (1,0), h 4 and p (8,3), t drops from 8 to 4 and the distance is 5.
    t = std::max(-h, std::min(h, t));
    return dmoLen(dmoSub(p, dmoAdd(q, dmoMul(u, t))));
}

// The side a positive shift moves the value to, for the extension direction u (the ordinate
// dimension's own rule).
tagDVT2D dmoShiftSide(const tagDVT2D& u) {
    // A vertical extension line shifts to the right whether it points up or down. Otherwise the
    // normal with positive y is taken, so (1,0) and (-1,0) both give (0,1) and reversing the line
    // does not change the sign of a shift.
    if (std::fabs(u.x) < kDimoZero) return {1.0, 0.0};
    return u.x > 0.0 ? tagDVT2D{-u.y, u.x} : tagDVT2D{u.y, -u.x};
}

// Deletes an entity through its own deleter.
struct DimoEntDel {
    // Lets a unique_ptr hold a temporary dimension that has to go through ckDel instead of a plain
    // delete.
    void operator()(CZlDim* d) const {
        if (d) d->ckDel();
    }
};

} // namespace

CKOpDimDimo::CKOpDimDimo() : CKOpDim(6) {
    m_pWorkDim = &m_dimo;
    ckSetOverlayMode(1);
}

CKOpDimDimo::~CKOpDimDimo() {
    // The copy of the reference entity belongs to this command and is released here; the pointer
    // to the member m_dimo is cleared before the base destructor runs.
    ckClearPickedEnt();
    m_pWorkDim = nullptr;
}

BOOL CKOpDimDimo::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    if (!CKOpDim::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_dimExAttr.ckLoadDef(7, base);
    m_dimExAttr.m_byKind = 7;
    m_dimo.m_dimAttr.m_byKind = 7;
    // Defaults apply when the document holds no parameters for this command. The spacing comes
    // from the attributes, so they must be loaded first.
    if (!doc->ckCommandParam(UINT(cmdId), nullptr)) {
        m_nDirIndex = kDimoDefaultDir;
        m_nValueShift = SHIFT_NONE;
        m_dSpacing = m_dimExAttr.m_dSpacing;
    }
    // An index outside the table of ckSetDirFromIndex would leave the direction mode unset, so it
    // falls back to the default.
    if (m_nDirIndex < 0 || m_nDirIndex > 4) m_nDirIndex = kDimoDefaultDir;
    ckSetDirFromIndex();
    // The command count at the start; ckOnEditRedo compares with it to tell this command's
    // dimensions from older steps.
    m_nStartCmdCount = base->ckGetCmdCn();
    m_bZeroInRun = 0;
    ckRefreshPropSheet(1, 1);
    return 1;
}

void CKOpDimDimo::ckSetDirFromIndex() {
    static constexpr int kModes[5] = {DIR_HORZ, DIR_VERT, DIR_POINTS, DIR_REFPARA, DIR_REFPERP};
    if (m_nDirIndex < 0 || m_nDirIndex > 4) return;
    ckSetDirMode(kModes[m_nDirIndex]);
    m_bFixedDir = 1;
}

tagDVT2D CKOpDimDimo::ckCalcDirPoint(const tagDVT2D& p) {
    const bool ref = m_nDirMode == DIR_REFPARA || m_nDirMode == DIR_REFPERP;
    // A reference without two distinct ends gives no direction to follow, so the cursor itself
    // then sets it freely.
    if (ref && !m_bPickedLine) return p;
    return kDimDirPoint(m_vtO, p, m_nDirMode, ref ? m_vtLine : nullptr);
}

// ---- remembered values ----

int CKOpDimDimo::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack || !pack->m_pValues || pack->m_pValues->m_nCmdID != m_nCmdID || m_nCmdID == 0)
        return CKOpDim::ckOnCmdParam(pack);
    if (pack->m_nMode == kDimoPackSetOne) {
        // One value written while the command runs (the direction sub-commands): kept, so
        // that it is remembered when the command ends.
        const double v = pack->m_pValues->ckGetValue(pack->m_nIndex);
        // NaN and infinity become -1, which fails the range checks below, so the old value stays.
        // A value of 3.0 at the direction index passes and selects the fourth entry, parallel to
        // the reference.
        const int i = std::isfinite(v) ? int(v) : -1;
        if (pack->m_nIndex == kDimoParamDir && i >= 0 && i <= 4) m_nDirIndex = i;
        else if (pack->m_nIndex == kDimoParamZero && (i == 0 || i == 1)) m_bZeroDim = i;
        else if (pack->m_nIndex == kDimoParamShift && i >= 0 && i <= 2) m_nValueShift = i;
        return 1;
    }
    // An empty packet counts as handled and leaves the current values alone.
    if (pack->ckIsLoad() && pack->m_pValues->m_nCount == 0) return 1;
    if (!pack->ckIsLoad() && !pack->ckIsStore()) return CKOpDim::ckOnCmdParam(pack);
    pack->ckExchangeIndex(kDimoParamDir, m_nDirIndex, 5, kDimoDefaultDir);
    pack->ckExchangeBool(kDimoParamZero, m_bZeroDim, 1);
    pack->ckExchangeIndex(kDimoParamShift, m_nValueShift, 3, SHIFT_NONE);
    return 1;
}

// ---- the picked reference entity ----

void CKOpDimDimo::ckSetPickedEnt(CZlEnt* ent, int index) {
    // The previous copy is deleted first, so ent must not be that copy.
    ckClearPickedEnt();
    if (!ent) return;
    // A copy is kept rather than the drawing's own entity; ckReselectPickedEnt uses it, together
    // with the index, to find the matching entity again after undo, redo or a step back.
    m_pPickedEnt = static_cast<CZlEnt*>(ent->ckDup(ckThisEntGrp()));
    m_nPickedIndex = index;
    m_bPickedLine = 0;
    if (const tagDVT2D* t = m_pPickedEnt ? m_pPickedEnt->ckGetTermVt() : nullptr) {
        // An entity whose ends coincide is still kept as the pick, but gives no line to measure
        // along.
        if (dmoLen(dmoSub(t[1], t[0])) >= kDimoZero) {
            m_vtLine[0] = t[0];
            m_vtLine[1] = t[1];
            m_bPickedLine = 1;
        }
    }
}

void CKOpDimDimo::ckClearPickedEnt() {
    if (m_pPickedEnt) m_pPickedEnt->ckDel();
    m_pPickedEnt = nullptr;
    m_nPickedIndex = -1;
    m_bPickedLine = 0;
}

void CKOpDimDimo::ckReselectPickedEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!m_pPickedEnt || !grp) return;
    const int index = grp->ckFindCloneZlEnt(m_pPickedEnt, m_nPickedIndex, 3);
    if (index < 0) return;
    CZlEnt* ent = grp->ckGetEntAt(index);
    if (!ent) return;
    // The selection is raised once; an entity that is already selected is left as it is.
    if (!ent->ckIsSelected()) grp->ckIncSel(index);
    ckUpdateDrawHint3(ent);
}

// ---- measuring steps ----

int CKOpDimDimo::ckOnStep() {
    if (m_nPoint >= ckGetMeasureStepCount()) return CKOpDim::ckOnStep();
    const tagDVT2D p = m_vtInput;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    if (m_nPoint == 0 && ckIsRefMode()) {
        CZlEnt* ent = nullptr;
        int index = -1;
        // A click that hits nothing leaves the step at 0, so the command goes on asking for the
        // reference.
        if (!grp->ckSelObjTangent(&p, &ent, &index, 1, 1, 1, 0) || !ent) return m_nPoint;
        ckSetPickedEnt(ent, index);
        ckUpdateDrawHint3(ent);
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    switch (m_nPoint) {
    case 0:
    case 1:
        m_vtO = m_vtO2 = p;
        ckSetCurPoint(p);
        m_nPoint = 2;
        // The origin ends the highlighting of the reference in the drawing, while the copy stays
        // for the direction step.
        if (m_pPickedEnt && m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
        return CKOperate::ckOnStep();
    case 2: {
        const tagDVT2D o2 = ckCalcDirPoint(p);
        const tagDVT2D d = dmoSub(o2, m_vtO);
        const double len = dmoLen(d);
        // A direction point on the origin has no direction and would divide by zero below. The
        // test comes before the fields change, so a refused click leaves them intact.
        if (!(len >= kDimoZero) || !std::isfinite(len)) return m_nPoint;
        m_vtO2 = o2;
        // This click sets both the direction and the first measured point, which is why step 3 of
        // a first dimension asks for the foot and not for another point.
        m_vtM = m_vtF = m_vtS = p;
        m_vtN = {-d.y / len, d.x / len};
        m_vtN10 = dmoMul(m_vtN, 10.0);
        ckSetCurPoint(p);
        m_nPoint = 3;
        return CKOperate::ckOnStep();
    }
    case 3: {
        // The pair serves as a direction across the measuring line. For direction (1,0) and M
        // (10,3), a first click at (14,20) puts the foot at (10,20). The next point (25,5) takes
        // its foot from that one, at (25,20).
        const tagDVT2D along[2] = {{0.0, 0.0}, m_vtN10};
        if (ckIsFirstOfRun()) {
            m_vtF = kDimProjectOnDir(p, m_vtM, along);
        } else {
            m_vtM = p;
            m_vtF = kDimProjectOnDir(m_vtRef, m_vtM, along);
        }
        m_vtS = p;
        m_vtValue = m_vtRef = m_vtF;
        m_nPoint = 4;
        ckUpdateWorkDim();
        return CKOperate::ckOnStep();
    }
    default:
        break;
    }
    // Step 4: the reference point, or the confirmation of a later dimension.
    m_vtS = p;
    if (!ckUpdateWorkDim()) return m_nPoint;
    if (m_nValuePosMode != VP_FREE) {
        ckCreateDim();
        return CKOperate::ckOnStep();
    }
    // With free value placement the zero dimension enters the drawing before the value of the
    // first one is placed. The chain count rises with it, so the creation that follows no longer
    // sees an empty run.
    if (ckIsFirstOfRun() && m_nChainCount == 0 && m_bZeroDim) {
        if (CZlDim* zero = ckGetZeroDim()) {
            zero->ckClearValPost(0);
            zero->ckClearValPost(1);
            if (grp->ckCmdIncEntWithFont(zero, 0, 0)) {
                ckSetModifiedFlag(1);
                ++m_nChainCount;
                m_bZeroInRun = 1;
                const int last = grp->ckGetEntCn() - 1;
                ckUpdateViewsHint16(last, last, 0);
            }
        }
    }
    // The placement steps start from the value's foot.
    m_vtInput = m_vtRef;
    ckSetCurPoint(m_vtRef);
    return CKOpDim::ckOnStep();
}

int CKOpDimDimo::ckBackStep(int n) {
    if (m_nPoint <= 0) return -1;
    if (m_nPoint >= ckGetMeasureStepCount()) return CKOpDim::ckBackStep(n);
    // Dimensions already added stay in the drawing; the reset drops the run state and the
    // reference.
    if (m_nChainCount > 0 && m_nPoint <= 3) {
        // A run waiting for its next point ends: back to the origin.
        ckReset(1);
        return m_nPoint;
    }
    int to = m_nPoint - 1;
    // Step 1 exists just for the reference modes, so the others go from the direction straight
    // back to the origin.
    if (to == 1 && !ckIsRefMode()) to = 0;
    m_nPoint = to;
    if (to == 1) ckReselectPickedEnt();
    if (to == 0) {
        ckClearPickedEnt();
        if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    }
    CKOperate::ckBackStep(0);
    return m_nPoint;
}

BOOL CKOpDimDimo::ckReset(BOOL restart) {
    ckClearPickedEnt();
    m_bZeroInRun = 0;
    return CKOpDim::ckReset(restart);
}

BOOL CKOpDimDimo::ckIsPmodeEnabled() {
    if (m_nPoint >= ckGetMeasureStepCount()) return CKOpDim::ckIsPmodeEnabled();
    if (m_nPoint == 0 && ckIsRefMode()) return 0;
    return m_nPoint == 4 ? 0 : 1;
}

unsigned CKOpDimDimo::ckGetPmodeFlags() { return (m_nPoint == 0 && ckIsRefMode()) ? 2u : 513u; }

UINT CKOpDimDimo::ckGetStepMessageID() {
    switch (m_nPoint) {
    case 0:
        return ckIsRefMode() ? 10711 : 10771;
    case 1:
        return 10771;
    case 2:
        return 10719;
    case 3:
        return ckIsFirstOfRun() ? 10704 : 10719;
    case 4:
        return ckIsFirstOfRun() ? 10721 : 10853;
    default:
        return CKOpDim::ckGetStepMessageID();
    }
}

tagDVT2D* CKOpDimDimo::ckGetStepBasePointPtr() { return (m_nPoint == 1 || m_nPoint == 2) ? &m_vtO : nullptr; }

// ---- undo and redo ----

BOOL CKOpDimDimo::ckIsDbUndoFree() {
    // A selection, such as the highlighted reference, makes the answer 0.
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckGetSelCn() > 0) ? 0 : 1;
}

void CKOpDimDimo::ckOnEditUndo() {
    if (!ckIsReady()) return;
    int type = 0;
    const int before = m_pBase->ckGetCmdCn();
    m_pDoc->ckOnEditUndo(&type);
    if (m_nPoint == 1) ckReselectPickedEnt();
    // The chain shrinks when the undo really lowered the command count, so an undo without effect
    // does not disturb the run. Once the chain is empty, the zero dimension cannot be part of it
    // either.
    if (m_nChainCount > 0 && m_pBase->ckGetCmdCn() < before) --m_nChainCount;
    if (m_nChainCount == 0) m_bZeroInRun = 0;
}

void CKOpDimDimo::ckOnEditRedo() {
    if (!ckIsReady()) return;
    int count = 0, type = 0;
    const int before = m_pBase->ckGetCmdCn();
    m_pDoc->ckOnEditRedo(&count, &type);
    if (m_nPoint == 1) ckReselectPickedEnt();
    // A redo counts for the run if the drawing was at or past the command's starting point and the
    // command count grew. Redoing older work therefore does not lengthen the chain.
    if (!(before >= m_nStartCmdCount && m_pBase->ckGetCmdCn() > before)) return;
    ++m_nChainCount;
    // The run's zero dimension came back.
    if (m_nChainCount == 1)
        if (CZlEntGrp* grp = ckThisEntGrp())
            if (auto* z = dynamic_cast<CZlDimo*>(grp->ckGetEntAtLast()); z && z->ckIsOrigin()) m_bZeroInRun = 1;
}

// ---- cursor moves and navigation ----

void CKOpDimDimo::ckOnMovePoint(UINT flags) {
    if (m_nPoint >= ckGetMeasureStepCount()) {
        CKOpDim::ckOnMovePoint(flags);
        return;
    }
    const tagDVT2D c = m_vtInput;
    const tagDVT2D along[2] = {{0.0, 0.0}, m_vtN10};
    switch (m_nPoint) {
    case 1:
        m_vtO = c;
        break;
    case 2:
        m_vtO2 = ckCalcDirPoint(c);
        break;
    case 3:
        // The same two cases as step 3 of ckOnStep, so that the previewed foot is the one a click
        // would give.
        if (ckIsFirstOfRun()) {
            m_vtF = kDimProjectOnDir(c, m_vtM, along);
        } else {
            m_vtM = c;
            m_vtF = kDimProjectOnDir(m_vtRef, m_vtM, along);
        }
        break;
    case 4:
        m_vtS = c;
        ckUpdateWorkDim();
        break;
    default:
        break;
    }
    CKOperate::ckOnMovePoint(flags);
}

void CKOpDimDimo::ckUpdateNavi(UINT flags, CZilView* view, int postCursor) {
    // Ctrl never asks for an orthogonal guide here.
    CKOperate::ckUpdateNavi(flags & ~UINT(0x8), view, postCursor);
}

void CKOpDimDimo::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_nPoint != 0 || !ckIsRefMode()) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    CZlEnt* ent = nullptr;
    int index = -1;
    const tagDVT2D raw = m_vtMouse;
    if (!grp->ckSelObjTangent(&raw, &ent, &index, 0, 1, 1, 0) || !ent) return;
    m_vtInput = raw;
    m_navi.m_vtNavi = raw;
    m_navi.m_uNaviEnt = kNaviEntTouched;
}

// ---- the work dimension ----

double CKOpDimDimo::ckCalcManualShift() {
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    tagDVT2D m = m_vtM;
    if (dmoLen(dmoSub(m_vtM, m_vtF)) < kDimoZero) {
        // No extension line: the side is taken across the measuring line.
        const tagDVT2D d = dmoSub(m_vtO2, m_vtO);
        const double len = dmoLen(d);
        if (!(len >= kDimoZero)) return 0.0;
        const tagDVT2D proj = dmoFoot(m_vtS, m_vtO, dmoMul(d, 1.0 / len));
        // Moves the start of the line so that its direction becomes the one from the measuring
        // line to the cursor. A cursor on the measuring line leaves no length, and the shift is 0.
        m = dmoSub(m, dmoSub(m_vtS, proj));
    }
    const tagDVT2D u = dmoSub(m_vtF, m);
    const double len = dmoLen(u);
    if (!(len >= kDimoZero) || !std::isfinite(len) || !(scale > 0.0)) return 0.0;
    const tagDVT2D e = dmoMul(u, 1.0 / len);
    const tagDVT2D off = dmoSub(m_vtS, dmoFoot(m_vtS, m_vtF, e));
    return dmoDot(off, dmoShiftSide(e)) / scale;
}

// Finds the shift that keeps the value clear of its neighbour in the run. It reads the points of
// m_dimo, so the dimension must have been put without a shift just before.
double CKOpDimDimo::ckCalcAutoShift() {
    CZlEntGrp* grp = ckThisEntGrp();
    const CZlEnv* env = m_pBase->ckGetCZlEnv();
    const double scale = env->m_dPScale;
    tagDVT2D e{0.0, 0.0};
    if (!m_dimo._ckGetDimoDir(&e) || !(scale > 0.0)) return 0.0;
    const tagDVT2D* w = m_dimo.m_dimo.pts;
    const double h = 4.0 * dmoLen(dmoSub(w[1], w[8]));
    tagDVT2D probe{0.0, 0.0}, near{0.0, 0.0};
    if (ckIsFirstOfRun()) {
        // The zero dimension: the one already in the run, else the one to come.
        std::unique_ptr<CZlDim, DimoEntDel> zero;
        CZlDimo* z = nullptr;
        if (m_bZeroInRun) {
            z = dynamic_cast<CZlDimo*>(grp->ckGetEntAtLast());
        } else if (m_bZeroDim) {
            zero.reset(ckGetZeroDim());
            z = dynamic_cast<CZlDimo*>(zero.get());
        }
        if (!z) return 0.0;
        probe = z->m_dimo.pts[0];
        near = z->m_dimo.pts[8];
    } else {
        const int n = grp->ckGetEntCn();
        // The run's dimensions are taken to be the last entities of the group, and the zero
        // dimension is not counted. The scan below keeps the aligned one with the same direction
        // whose value lies farthest from the origin's line, or falls back to the first.
        const int count = std::min(n, m_nChainCount - (m_bZeroInRun ? 1 : 0));
        if (count <= 0) return 0.0;
        auto* first = dynamic_cast<CZlDimo*>(grp->ckGetEntAt(n - count));
        if (!first) return 0.0;
        probe = first->m_dimo.pts[0];
        CZlDimo* best = nullptr;
        double bestDist = -1.0;
        for (int i = n - 1; i >= n - count; --i) {
            auto* d = dynamic_cast<CZlDimo*>(grp->ckGetEntAt(i));
            tagDVT2D de{0.0, 0.0};
            if (!d || !m_dimo.ckIsAlignAble(d) || !d->_ckGetDimoDir(&de)) continue;
            if (std::fabs(de.x - e.x) > kDimoZero || std::fabs(de.y - e.y) > kDimoZero) continue;
            const double dist = dmoLineDist(d->m_dimo.pts[8], probe, e);
            if (dist > bestDist) {
                bestDist = dist;
                best = d;
            }
        }
        if (!best) best = first;
        near = best->m_dimo.pts[8];
    }
    const _CZlFont& f = m_dimo.m_strAttr.m_font;
    // The room one value needs. Height 3, pitch 1 and offset 1 at scale 2 need (3 + 1 + 1) * 2 =
    // 10.
    double c = f.m_dHeight + f.m_dLinePitch;
    if (env->kGetEnvDimMode_ordd() == 0) c += env->m_dDimTxtOff;
    c *= scale;
    const double workDist = dmoLineDist(w[8], probe, e);
    const double nearDist = dmoLineDist(near, probe, e);
    // No shift when the neighbour is not farther out and the value is at least c away from its
    // line. With c 10 and the neighbour at 12, a value at 30 stays, while one beside it at 18
    // moves to 22, a shift of 4 before dividing by the scale.
    if (!(nearDist > workDist) && !(dmoSegDist(w[8], near, e, h) < c)) return 0.0;
    // Outwards: from the origin's line towards the measured point.
    tagDVT2D out{-e.y, e.x};
    if (dmoDot(dmoSub(w[1], probe), out) < 0.0) out = dmoMul(out, -1.0);
    const tagDVT2D to = dmoAdd(dmoFoot(w[8], near, e), dmoMul(out, c));
    const tagDVT2D off = dmoSub(to, dmoFoot(to, w[1], e));
    // Only the part across the measured point's own extension line counts, with the sign that
    // dmoShiftSide defines.
    return dmoDot(off, dmoShiftSide(e)) / scale;
}

// Pushes the attributes and the value text into m_dimo and recomputes it. The points must be set
// before, because the extent comes from them.
void CKOpDimDimo::ckPutWorkDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    m_dimo.ckPutCZlDimExAttr(&m_dimExAttr);
    ckApplyValueText();
    m_dimo.ckClearValPost(0);
    m_dimo.ckClearValPost(1);
    m_dimo.ckChxEntPnt(grp, nullptr, 1, nullptr);
    m_dimo.ckCalReg2D(nullptr, grp);
}

BOOL CKOpDimDimo::ckUpdateWorkDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    // Before step 3 there is no measured point, so the work dimension is left untouched.
    if (m_nPoint < 3 || !grp || !m_pBase) return 0;
    if (!(dmoLen(dmoSub(m_vtO2, m_vtO)) >= kDimoZero)) return 0;
    const double scale = m_pBase->ckGetCZlEnv()->m_dPScale;
    m_dimExAttr.m_byMultiLine = BYTE(m_nMultiLevel == 1 ? 2 : 0);
    m_dimExAttr.m_byKind = 7;
    tagDVT2D* q = m_dimo.m_dimo.pts;
    const bool measuring = m_nPoint < ckGetMeasureStepCount();
    if (m_nPoint == 3 || measuring) {
        q[0] = m_vtO;
        q[1] = m_vtM;
    }
    if (measuring) {
        // A later dimension of the run keeps the origin foot and reference point that the first
        // one stored; its own measured point and foot are still updated.
        if (ckIsFirstOfRun()) {
            const tagDVT2D along[2] = {{0.0, 0.0}, m_vtN10};
            q[2] = kDimProjectOnDir(m_vtF, m_vtO, along);
            q[7] = m_vtS;
        }
        q[3] = m_vtF;
    }
    m_dimExAttr.m_dSpacing = m_bSpacingLock ? m_dSpacing : 0.0;
    if (m_nPoint == 4) {
        // Cleared first, so that neither a turned-off shift nor the previous result leaks into the
        // new computation. Past step 4 the shift found there is kept.
        m_dimExAttr.m_dShiftLineHeight = 0.0;
        if (m_nValueShift == SHIFT_MANUAL) {
            m_dimExAttr.m_dShiftLineHeight = ckCalcManualShift();
        } else if (m_nValueShift == SHIFT_AUTO) {
            // The neighbours are compared with the unshifted value.
            ckPutWorkDim();
            m_dimExAttr.m_dShiftLineHeight = ckCalcAutoShift();
        }
    }
    ckPutWorkDim();
    _CZlFont& f = m_dimo.m_strAttr.m_font;
    if (m_nValuePosMode == VP_FREE) {
        if (measuring) {
            m_vtValue = q[8];
        } else if (m_nPoint == ckStepOf(PS_VALUE) && scale > 0.0) {
            // The value stays where it was put, also when the dimension is recomputed.
            m_dimo.m_dimAttr.m_byLeaderMode = 1;
            f.m_dRefOffX = (m_vtValue.x - q[8].x) / scale;
            f.m_dRefOffY = (m_vtValue.y - q[8].y) / scale;
            // The offsets changed after ckPutWorkDim, so the value box and the extent have to be
            // computed again.
            m_dimo.ckCalDimTextBox(grp, &q[8], 0, nullptr);
            m_dimo.ckCalReg2D(nullptr, grp);
        }
    } else {
        m_vtValue = q[8];
    }
    return 1;
}

// Returns a new dimension at the origin, or null when the run is not at its very start. The caller
// owns it: ckCalcAutoShift deletes its copy, while ckOnStep hands it to the drawing.
CZlDim* CKOpDimDimo::ckGetZeroDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!ckIsFirstOfRun() || m_nChainCount > 0 || !grp) return nullptr;
    auto* z = dynamic_cast<CZlDimo*>(m_dimo.ckDup(grp));
    if (!z) return nullptr;
    tagDVT2D* p = z->m_dimo.pts;
    // Saved before the move, because the origin's foot and the reference point must end up where
    // they were.
    const tagDVT2D base = p[2], ref = p[7];
    // The copy slides along the measuring direction onto the origin's extension line.
    const tagDVT2D line[2] = {p[2], p[0]};
    // Without length the extension line gives no direction to slide along. For origin (0,0), its
    // foot (0,20) and measured point (10,3), the projection is (0,3), so the copy moves by
    // (-10,0).
    if (dmoLen(dmoSub(p[0], p[2])) >= kDimoZero) {
        const tagDVT2D proj = kDimProjectOnDir(p[1], p[2], line);
        z->ckMove(proj.x - p[1].x, proj.y - p[1].y);
    }
    // Origin and measured point become the same, which makes the measured distance zero.
    p[0] = p[1] = m_vtO;
    p[2] = p[3] = base;
    p[7] = ref;
    // Its value stays at its own extension line.
    z->m_dimo.shiftHeight = 0.0;
    z->m_dimAttr.m_byLeaderMode = 0;
    CZlDimExAttr attr = m_dimExAttr;
    attr.m_dShiftLineHeight = 0.0;
    z->ckOpInDimValueStr(grp, &attr, nullptr);
    z->ckChxEntPnt(grp, nullptr, 1, nullptr);
    z->ckCalReg2D(nullptr, grp);
    return z;
}

// ---- creating and continuing ----

int CKOpDimDimo::ckCreateDim() {
    ckApplyValueText();
    if (!ckUpdateWorkDim()) return 0;
    const int before = m_nChainCount;
    const int ok = CKOpDim::ckCreateDim();
    // A zero dimension the base put in first belongs to the run, also when the dimension
    // itself could not be added.
    if (before == 0 && m_nChainCount > (ok ? 1 : 0)) m_bZeroInRun = 1;
    if (!ok) return 0;
    ckClearPickedEnt();
    // Prepares the next dimension of the run: its foot will line up with this one, the stored
    // reference point is taken over, and a hand-placed value does not carry on to it.
    m_vtRef = m_vtF;
    m_vtS = m_dimo.m_dimo.pts[7];
    m_dimo.m_dimAttr.m_byLeaderMode = 0;
    m_nPoint = 3;
    return 1;
}

double CKOpDimDimo::ckGetMeasuredValue() { return m_dimo.ckGetDimnAutoValue(0); }

void CKOpDimDimo::ckOnValueShiftChanged() {
    ckRedrawOpe(0);
    // At step 3 the shift plays no part yet, so a change there needs no recomputing.
    if (m_nPoint > 3) ckUpdateWorkDim();
    ckUpdateOpeDraw(nullptr);
}

// ---- preview ----

void CKOpDimDimo::ckOnDrawOpe(CKDC& dc) {
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    if (m_nPoint == 2) {
        dc.kDrawOpLine(m_vtO, m_vtO2, 13, pen);
        return;
    }
    if (m_nPoint == 3) {
        dc.kDrawOpLine(m_vtM, m_vtF, 13, pen);
        return;
    }
    if (m_nPoint < 4) return;
    const tagDVT2D* q = m_dimo.m_dimo.pts;
    // The dimension's line is drawn as two pieces meeting at point 4, followed by its value.
    dc.kDrawOpLine(q[5], q[4], 13, pen);
    dc.kDrawOpLine(q[4], q[6], 13, pen);
    m_dimo.czDrawAsOpTx(&dc);
}

// Follows ckOnDrawOpe step by step, so a line added to the preview needs its points here as well.
// A result of 0 means that nothing is drawn yet.
BOOL CKOpDimDimo::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nPoint == 2) {
        region.kInit(m_vtO);
        region.kExpand(m_vtO2);
        return 1;
    }
    if (m_nPoint == 3) {
        region.kInit(m_vtM);
        region.kExpand(m_vtF);
        return 1;
    }
    if (m_nPoint < 4) return 0;
    const tagDVT2D* q = m_dimo.m_dimo.pts;
    region.kInit(q[5]);
    region.kExpand(q[4]);
    region.kExpand(q[6]);
    region.kExpand(4, m_dimo.m_textBox);
    return 1;
}

namespace {
// Registers the maker under the class name when the program starts; the integer list is not used.
const CKOpMakerRegistration kRegDimDimo("CKOpDimDimo",
                                        [](const std::vector<int>&) -> CKOperate* { return new CKOpDimDimo(); });
} // namespace
