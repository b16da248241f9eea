/*
 * Dimensions a straight chamfer edge: one click picks the line, the next two set the dimension
 * line and the display point, and a release or a drag there decides between a plain value and a
 * free leader. The step and move handlers store the cursor, then ckUpdateWorkDim derives the
 * points of m_dimc from the edge ends, the step and that cursor; preview, drag threshold and
 * creation read its results. The counter m_nPoint chooses the branch, and from kSteps on the base
 * class takes over. The update has to run at step 0 before step 1, because the edge's middle is
 * set there.
 */
#include "cmd/ops/dim/op_dim_cut.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "db/text/dim_geo.h"
#include "cmd/ops/core/cmd_pack.h"

#include <algorithm>
#include <cmath>

namespace {

namespace cdg = dimgeo;
constexpr double kCutZero = 1e-6;
// The left-button bit of the mouse flags, the same value as MK_LBUTTON in Windows.
constexpr UINT kCutMkLButton = 0x1;


// The projection of p on the line through a and b (a when they coincide).
tagDVT2D cutProject(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const tagDVT2D d = cdg::sub(b, a);
    const double l2 = cdg::dot(d, d);
    // Guards the division below, and the negated test catches NaN too. For p (3,4), a (0,0), b
    // (10,0) the dot product is 30 and l2 is 100, so the result lies 0.3 along the line, at (3,0).
    if (!(l2 > 0.0)) return a;
    return cdg::add(a, cdg::mul(d, cdg::dot(cdg::sub(p, a), d) / l2));
}

} // namespace

CKOpDimCut::CKOpDimCut() : CKOpDim(9) {
    m_pWorkDim = &m_dimc;
    m_nDimFamily = 2;
    ckSetOverlayMode(1);
}

// The base holds a pointer to a member that is destroyed before the base destructor runs, so it is
// cleared here.
CKOpDimCut::~CKOpDimCut() { m_pWorkDim = nullptr; }

BOOL CKOpDimCut::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    if (!CKOpDim::ckInitialize(doc, srcDoc, base, cmdId, 10, autoFlags)) return 0;
    const int kind = ckTargetKind();
    m_dimc.m_dimAttr.m_byKind = BYTE(kind);
    m_dimExAttr.ckLoadDef(kind, base);
    m_dimExAttr.m_byKind = BYTE(kind);
    ckRefreshPropSheet(1, 1);
    return 1;
}

void CKOpDimCut::ckOnMeasureTargetChanged() {
    const int kind = ckTargetKind();
    m_dimExAttr.m_byKind = BYTE(kind);
    m_dimc.m_dimAttr.m_byKind = BYTE(kind);
    // Without a picked edge there are no points to compute from, so the new kind just waits in the
    // attributes.
    if (m_nPoint > 0) ckUpdateWorkDim();
}

int CKOpDimCut::ckOnCmdParam(CKCmdPack* pack) {
    if (pack && pack->m_pValues && pack->m_pValues->m_nCmdID == m_nCmdID && (pack->ckIsLoad() || pack->ckIsStore())) {
        const int target = m_nMeasureTarget;
        pack->ckExchangeIndex(0, m_nMeasureTarget, 2, 0);
        if (pack->ckIsLoad() && target != m_nMeasureTarget) ckOnMeasureTargetChanged();
        return 1;
    }
    return CKOpDim::ckOnCmdParam(pack);
}

// The leg of a 45 degree chamfer, which is the edge length divided by the root of 2. An edge from
// (0,0) to (3,3) gives 18 / 2 = 9, so the value is 3.
double CKOpDimCut::ckGetMeasuredValue() {
    const tagDVT2D d = cdg::sub(m_vtP2, m_vtP1);
    return std::sqrt(cdg::dot(d, d) / 2.0);
}

double CKOpDimCut::ckDragThreshold() const {
    const tagDVT2D* b = m_dimc.m_textBox;
    return std::min(cdg::dist(b[0], b[1]), cdg::dist(b[1], b[2]));
}

// ---- steps ----

void CKOpDimCut::ckBackToPick() {
    if (m_bBlockEntered) ckLeaveBlockEdit();
}

// Takes the click as the edge pick and returns the step counter, unchanged when nothing usable was
// hit. Failures after a block may have been entered go through ckBackToPick, so that block editing
// does not stay open.
int CKOpDimCut::ckPickEdge(const tagDVT2D& p) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    m_dimc.m_dimc.leaderDir = {0.0, 0.0};
    CZlEnt* ent = nullptr;
    if (!grp->ckGetObjNearestLine(&p, &ent, 1, 0) || !ent) return m_nPoint;
    CZlEnt* top = nullptr;
    int index = -1;
    if (!grp->ckSelObjLine(&p, &top, &index, 0, 1, 0) || top != ent) {
        // The edge lies inside a block or symbol: enter it.
        ent = ckPickInBlock(p, 3, ent, &index);
        if (!ent) return m_nPoint;
    }
    auto* line = dynamic_cast<CZlLine*>(ent);
    if (!line) {
        ckBackToPick();
        return m_nPoint;
    }
    m_vtP1 = line->vt[0];
    m_vtP2 = line->vt[1];
    m_vtCur = p;
    // Still at step 0, this sets the middle and the first normal segment and refuses an edge that
    // is too short. The second update below, at step 1, builds on that middle.
    if (!ckUpdateWorkDim()) {
        ckBackToPick();
        return m_nPoint;
    }
    ckSetCurPoint(p);
    m_nPoint = 1;
    ckUpdateWorkDim();
    return CKOperate::ckOnStep();
}

int CKOpDimCut::ckStartPlacement() {
    // The base's placement reads m_vtInput, so the display point replaces the cursor position
    // there.
    m_vtInput = m_vtD;
    m_nPoint = 2;
    return CKOpDim::ckOnStep();
}

int CKOpDimCut::ckOnStep() {
    if (m_nPoint >= kSteps) return CKOpDim::ckOnStep();
    const tagDVT2D p = m_vtInput;
    switch (m_nPoint) {
    case 0:
        return ckPickEdge(p);
    case 1:
        m_vtCur = p;
        if (!ckUpdateWorkDim()) return m_nPoint;
        ckSetCurPoint(p);
        m_nPoint = 2;
        return CKOperate::ckOnStep();
    case 2:
        m_vtCur = p;
        if (!ckUpdateWorkDim()) return m_nPoint;
        ckSetCurPoint(p);
        // With a value position already chosen, the click itself replaces the projected display
        // point and the press state is skipped.
        if (m_nValuePosMode != VP_NORMAL) {
            m_vtD = p;
            return ckStartPlacement();
        }
        m_nPoint = kStepPress;
        return m_nPoint;
    case kStepPress:
        if (m_nValuePosMode != VP_NORMAL) return ckStartPlacement();
        // A failed creation returns to the display point; a successful one has already set the
        // counter back to 0.
        if (!ckCreateDim()) m_nPoint = 2;
        return CKOperate::ckOnStep();
    default:
        return m_nPoint;
    }
}

void CKOpDimCut::ckOnLUpPoint(UINT flags) {
    // The release at the display point without a drag places the value there.
    if (m_nPoint == kStepPress) {
        ckSetValuePosMode(VP_NORMAL);
        ckOnStep();
        ckRedrawOpe(0);
        return;
    }
    CKOpDim::ckOnLUpPoint(flags);
}

int CKOpDimCut::ckBackStep(int n) {
    if (m_nPoint <= 0) return -1;
    if (m_nPoint >= kSteps) {
        const int r = CKOpDim::ckBackStep(n);
        // When the base has stepped back into the measuring steps, the bend and leader end must
        // collapse onto the display point again, which the update does.
        if (m_nPoint < kSteps) ckUpdateWorkDim();
        return r;
    }
    --m_nPoint;
    if (m_nPoint == 0) ckBackToPick();
    CKOperate::ckBackStep(0);
    return m_nPoint;
}

// ---- queries ----

BOOL CKOpDimCut::ckIsPmodeEnabled() { return m_nPoint < kSteps ? 0 : CKOpDim::ckIsPmodeEnabled(); }

unsigned CKOpDimCut::ckGetPmodeFlags() { return m_nPoint == 0 ? 2u : 513u; }

int CKOpDimCut::ckGetCursorID() { return m_nPoint == 0 ? 7014 : OPCURSOR_FIRST; }

UINT CKOpDimCut::ckGetStepMessageID() {
    if (m_nPoint >= kSteps) return CKOpDim::ckGetStepMessageID();
    switch (m_nPoint) {
    case 0:
        return 10711;
    case 1:
        return 10836;
    case 2:
        return 10704;
    default:
        return 0;
    }
}

void CKOpDimCut::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_nPoint != 0) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    const tagDVT2D raw = m_vtMouse;
    CZlEnt* line = nullptr;
    int index = -1;
    if (!grp->ckSelObjLine(&raw, &line, &index, 0, 1, 0) || !line) return;
    // The raw mouse position replaces any snapped input, so the pick happens exactly where the
    // line was found.
    m_vtInput = raw;
    m_navi.m_vtNavi = raw;
    m_navi.m_uNaviEnt = kNaviTouched;
}

// ---- cursor moves ----

void CKOpDimCut::ckOnMovePoint(UINT flags) {
    if (m_nPoint >= kSteps) {
        CKOpDim::ckOnMovePoint(flags);
        return;
    }
    const tagDVT2D c = m_vtInput;
    if (m_nPoint == kStepPress) {
        if (flags & kCutMkLButton) {
            // A short move with the button held changes nothing. With a value box of 12 by 5 the
            // threshold is 5: a drag of 4 keeps waiting, a drag of 6 starts the leader.
            if (cdg::dist(c, m_vtD) > ckDragThreshold()) {
                // Dragged away: a free leader from the display point.
                ckSetValuePosMode(VP_FREELEADER);
                ckOnStep();
            }
        } else {
            // A move without the button means the release did not arrive here, so the value is
            // placed as if it had.
            ckSetValuePosMode(VP_NORMAL);
            ckOnStep();
        }
        CKOperate::ckOnMovePoint(flags);
        return;
    }
    m_vtCur = c;
    if (m_nPoint >= 1) ckUpdateWorkDim();
    CKOperate::ckOnMovePoint(flags);
}

// ---- the work dimension ----

BOOL CKOpDimCut::ckUpdateWorkDim() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    const tagDVT2D d = cdg::sub(m_vtP2, m_vtP1);
    const double l = cdg::len(d);
    if (!(l >= kCutZero) || !std::isfinite(l)) return 0;
    const CZlEnv* env = m_pBase->ckGetCZlEnv();
    const double scale = env->m_dPScale;
    _CZlFont& font = m_dimc.m_strAttr.m_font;
    // The unit normal, the edge direction turned a quarter counterclockwise. For an edge from
    // (0,0) to (4,0) it is (0,1) and half is 2, so step 0 gives M (2,0), A (2,2) and B (2,-2).
    const tagDVT2D n{-d.y / l, d.x / l};
    const double half = l / 2.0;
    const int step = m_nPoint;
    int code = 0;
    if (step == 0) {
        m_vtM = cdg::add(m_vtP1, cdg::mul(d, 0.5));
        m_vtA = cdg::add(m_vtM, cdg::mul(n, half));
        m_vtB = cdg::sub(cdg::mul(m_vtM, 2.0), m_vtA);
        m_vtD = m_vtLeadStart = m_vtLeadFoot = m_vtM;
        m_nExtSide = 0;
        font.m_byPlace = 4;
        font.m_dRefOffX = font.m_dRefOffY = 0.0;
    } else if (step == 1) {
        const tagDVT2D e = cutProject(m_vtCur, m_vtP1, m_vtP2);
        const double minX = std::min(m_vtP1.x, m_vtP2.x), maxX = std::max(m_vtP1.x, m_vtP2.x);
        const double minY = std::min(m_vtP1.y, m_vtP2.y), maxY = std::max(m_vtP1.y, m_vtP2.y);
        const double tol = kCutZero * std::max(1.0, l);
        // Over the edge the dimension line stays at the middle; beyond it, it follows the cursor.
        // With the edge (0,0)-(4,0), cursor (3,1) keeps A at (2,2), while cursor (7,1) gives A
        // (7,2), B (7,-2) and a leader from (4,0) to (7,0).
        const bool inside = e.x >= minX - tol && e.x <= maxX + tol && e.y >= minY - tol && e.y <= maxY + tol;
        if (inside) {
            m_vtA = cdg::add(m_vtM, cdg::mul(n, half));
            m_vtB = cdg::sub(cdg::mul(m_vtM, 2.0), m_vtA);
            m_vtD = cutProject(e, m_vtA, m_vtB);
            m_vtLeadStart = m_vtLeadFoot = m_vtM;
        } else {
            m_vtA = cdg::add(e, cdg::mul(n, half));
            m_vtB = cdg::sub(cdg::mul(e, 2.0), m_vtA);
            m_vtD = e;
            m_vtLeadStart = cdg::dist(e, m_vtP1) <= cdg::dist(e, m_vtP2) ? m_vtP1 : m_vtP2;
            m_vtLeadFoot = e;
        }
        const tagDVT2D af = cdg::sub(m_vtLeadFoot, m_vtA);
        // Moves the display point a hair away from A, so that it does not coincide with the leader
        // foot.
        if (cdg::len(af) > 0.0) m_vtD = cdg::add(m_vtD, cdg::mul(af, 0.00001 / cdg::len(af)));
        m_nExtSide = 1;
    } else if (step == 2) {
        m_vtD = cutProject(m_vtCur, m_vtA, m_vtB);
        // The position along A-B, 0 at A and 1 at B, taken from y when the segment is vertical.
        // For A (2,2), B (2,-2) and a display point (2,-6), t is -8 / -4 = 2, beyond B.
        double t = 0.0;
        if (std::fabs(m_vtB.x - m_vtA.x) > 0.0) t = (m_vtD.x - m_vtA.x) / (m_vtB.x - m_vtA.x);
        else if (std::fabs(m_vtB.y - m_vtA.y) > 0.0) t = (m_vtD.y - m_vtA.y) / (m_vtB.y - m_vtA.y);
        m_nExtSide = t < 0.0 ? -1 : (t > 1.0 ? 1 : 0);
    }
    if (step < kSteps) m_vtBend = m_vtLeadEnd = m_vtD;
    const int place = ckGetPlacementStep();
    if (place == PS_BEND || place == PS_LEADDIR) {
        const tagDVT2D v = cdg::sub(m_vtLeadEnd, m_vtBend);
        const tagDVT2D u = cdg::len(v) > 0.0 ? cdg::mul(v, 1.0 / cdg::len(v)) : tagDVT2D{1.0, 0.0};
        // A direction whose x is negative by less than 1e-6 still counts as right when it points
        // up, so rounding does not flip the value on a vertical leader.
        const bool right = u.x >= 0.0 || (std::fabs(u.x) < kCutZero && u.y >= 0.0);
        code = right ? 2 : 3;
        font.m_byPlace = BYTE(right ? 1 : 7);
        m_dimc.m_dimc.leaderDir = u;
        const double gap = env->m_dDimTxtOff;
        // Offsets are stored divided by the scale, with the gap added unscaled across the leader.
        // Display point (0,0), bend (10,5), scale 2, gap 1 and direction (1,0) give 5 and 3.5.
        font.m_dRefOffX = (m_vtBend.x - m_vtD.x) / scale - gap * (std::fabs(u.x) < kCutZero ? std::fabs(u.y) : u.y);
        font.m_dRefOffY = (m_vtBend.y - m_vtD.y) / scale + gap * std::fabs(u.x);
    } else if (place == PS_VALUE) {
        code = 1;
        font.m_dRefOffX = (m_vtValue.x - m_vtD.x) / scale;
        font.m_dRefOffY = (m_vtValue.y - m_vtD.y) / scale;
    }
    m_dimExAttr.m_byKind = BYTE(ckTargetKind());
    m_dimExAttr.m_byLeaderMode = BYTE(code);
    // A copy, not a reference: the place and offsets just computed are put back after the
    // attributes are written, whatever that call leaves in the font.
    const _CZlFont keep = font;
    m_dimc.ckPutCZlDimExAttr(&m_dimExAttr);
    m_dimc.m_strAttr.m_font.m_byPlace = keep.m_byPlace;
    m_dimc.m_strAttr.m_font.m_dRefOffX = keep.m_dRefOffX;
    m_dimc.m_strAttr.m_font.m_dRefOffY = keep.m_dRefOffY;
    m_dimc.ckClearValPost(0);
    m_dimc.ckClearValPost(1);
    ckApplyValueText();
    _CZlDimc& c = m_dimc.m_dimc;
    c.pts[0] = m_vtP1;
    c.pts[1] = m_vtP2;
    c.pts[2] = m_vtLeadFoot;
    c.pts[3] = m_vtD;
    c.pts[4] = m_vtD;
    c.extBase = m_vtLeadStart;
    m_dimc.m_dimAttr.m_byFlags |= CZlDimAttr::F_DIR;
    // The points above must be final here, since the extent and the value box are computed from
    // the dimension; ckDragThreshold later reads that box.
    m_dimc.ckChxEntPnt(grp, nullptr, 1, nullptr);
    m_dimc.ckCalReg2D(nullptr, grp);
    m_dimc.ckCalDimTextBox(grp, &m_vtD, 0, nullptr);
    return 1;
}

int CKOpDimCut::ckCreateDim() {
    if (!ckUpdateWorkDim()) return 0;
    if (!CKOpDim::ckCreateDim()) return 0;
    // The block is left after the base has created the dimension, not before, and stays entered
    // when the creation fails.
    if (m_bBlockEntered) {
        ckLeaveBlockEdit();
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    }
    m_nPoint = 0;
    // Each chamfer dimension stands alone: the counter returns to the edge pick and no chain is
    // carried on.
    m_nChainCount = 0;
    return 1;
}

// ---- preview ----

void CKOpDimCut::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint < 1) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    dc.kDrawOpLine(m_vtA, m_vtB, 13, pen);
    if (m_nExtSide == -1) dc.kDrawOpLine(m_vtD, m_vtA, 13, pen);
    else if (m_nExtSide == 1) dc.kDrawOpLine(m_vtD, m_vtB, 13, pen);
    if (m_dimc.m_dimAttr.m_byFlags & CZlDimAttr::F_SW1) dc.kDrawOpLine(m_vtLeadStart, m_vtLeadFoot, 13, pen);
    m_dimc.czDrawAsOpTx(&dc);
}

BOOL CKOpDimCut::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nPoint < 1) return 0;
    region.kInit(m_vtA);
    region.kExpand(m_vtB);
    if (m_nExtSide != 0) {
        region.kExpand(m_vtD);
        region.kExpand(m_vtLeadStart);
    }
    region.kExpand(m_vtLeadFoot);
    region.kExpand(m_vtBend);
    region.kExpand(m_vtLeadEnd);
    ckExpandByWorkDim(region, m_dimc);
    return 1;
}

namespace {
// Static initialisation registers the maker under the class name; each call returns a new command
// through a raw pointer, and the integer list is ignored.
const CKOpMakerRegistration kRegDimCut("CKOpDimCut",
                                       [](const std::vector<int>&) -> CKOperate* { return new CKOpDimCut(); });
} // namespace
