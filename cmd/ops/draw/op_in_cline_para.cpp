/*
 * Draws lines at a set angle to a picked reference line, or perpendicular to it: through a point,
 * tangent to a curve, or as a series spaced by an interval. ckOnStep first stores the reference in
 * m_vtA and m_vtB, then turns later input into lines; ckCalcCLines works out their position and
 * angle. m_nPoint tells which input comes next. m_nIntState below 0 means no series, 0 a series
 * whose direction is still being computed, above 0 one whose direction in m_vtDir is fixed. Clicks
 * and bar handlers change both values, so they have to stay in step.
 */
#include "cmd/ops/draw/op_in_cline.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/ent_grp.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/tangent_line.h"
#include "ui/frame/cmd_target.h"

#include <cmath>

namespace {

constexpr double kClParaRad = 0.017453292519943295;
constexpr double kClParaDeg = 57.29577951308232;
constexpr UINT kClParaMkShift = 0x4;
constexpr int kClParaItemInterval = 169, kClParaItemAngle = 174, kClParaItemPerp = 7;

const CKRBarItemDef kCLineParaBar[] = {
    {91, 20, 0, 0, {}, nullptr},
    {99, 35, 0, 0, {}, nullptr},
    {98, 54, 0, 0, {}, nullptr},
    {97, 20, 0, 0, {}, nullptr},
    {135, 30, 0, 0, {}, nullptr},
    {3, 8, 0, 0, {}, nullptr},
    {41, 44, 0, 0, rbText(u"基準固定\n基準移動\n双方向"), nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"間隔:"), nullptr},
    {169, 74, 0, 0, {}, nullptr},
    {112, 0, 0, 0, {}, nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {7, 26, 0, 0, rbText(u"直交"), nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"角度:"), nullptr},
    {174, 44, 0, 0, {}, nullptr},
    {116, 0, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInCLinePara("CKOpInCLinePara",
                                            [](const std::vector<int>&) -> CKOperate* { return new CKOpInCLinePara; });

tagDVT2D paraFoot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    tagDVT2D foot = p;
    double t = 0.0;
    _kGetPrjVt_Line(&p, &a, &b, &foot, &t);
    return foot;
}

} // namespace

// Result in degrees. atan2 gives -180 to 180, so negative angles gain 360 before the turn is
// added, and the sum may reach or pass 360: a reference pointing straight down gives -90, then
// 270, and 360 when m_bPerp is set.
double CKOpInCLinePara::ckTheta() const {
    double a = std::atan2(m_vtB.y - m_vtA.y, m_vtB.x - m_vtA.x) * kClParaDeg;
    if (a < 0.0) a += 360.0;
    return a + (m_bPerp ? 90.0 : m_dAngle);
}

// Shift counts from the keyboard state or from the mouse flags. It asks for a tangent only after
// the reference is set and while no series runs; during the reference pick, shift sets the angle
// to 90 instead.
BOOL CKOpInCLinePara::ckIsTangentInput() {
    const bool shift = kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kClParaMkShift);
    return (shift && m_nPoint > 0 && m_nIntState < 0) ? 1 : 0;
}

CZlLine* CKOpInCLinePara::ckLineAt(const tagDVT2D& p) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->ckSelObjLine(&p, &ent, &index, 0, 1, 0)) return nullptr;
    return dynamic_cast<CZlLine*>(ent);
}

// m_aShown holds the ends now on screen. They go into the region before they change and the new
// ends after, so one update erases the old line and draws the new one.
void CKOpInCLinePara::ckDrawReference(BOOL clear) {
    CKDReg2D region;
    region.kPreReg();
    region.kExpand(m_aShown[0]);
    region.kExpand(m_aShown[1]);
    if (clear) {
        m_bRefLine = 0;
        m_bKeep = 0;
        m_aShown[0] = m_aShown[1] = {0.0, 0.0};
    } else if (m_bRefLine || m_bKeep) {
        if (m_bKeep && (m_nIntMode == 1 || m_nIntState < 0)) {
            m_aShown[0] = m_aKeep[0];
            m_aShown[1] = m_aKeep[1];
        } else if (!m_bKeep) {
            m_aShown[0] = m_vtA;
            m_aShown[1] = m_vtB;
        }
        region.kExpand(m_aShown[0]);
        region.kExpand(m_aShown[1]);
    }
    if (m_pDoc && region.kIsValid()) m_pDoc->czUpdateDraw(ckGetView(), 0x10000004, &region);
}

void CKOpInCLinePara::ckOnDrawOpe(CKDC& dc) {
    if (!m_bRefLine && !m_bKeep) return;
    dc.kDrawOpLine(m_aShown[0], m_aShown[1], R2_COPYPEN, CKDC::sm_ckUI.m_pcPenOpe.get());
}

BOOL CKOpInCLinePara::ckGetOpeReg2D(CKDReg2D& region) {
    if (!m_bRefLine && !m_bKeep) return 0;
    region.kPreReg();
    region.kExpand(m_aShown[0]);
    region.kExpand(m_aShown[1]);
    return 1;
}

int CKOpInCLinePara::ckOnStep() {
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    CZlLine* picked = nullptr;
    if (m_nIntState >= 0) {
        CZlLine* hit = ckLineAt(m_vtMouse);
        if (m_bDirInd || !hit) return CKOpInCLine::ckOnStep();
        // A line clicked during a series ends it.
        ckClearCapture(nullptr);
        ckDrawReference(1);
        m_dInterval = 0.0;
        ckExLength(this, 0, kClParaItemInterval, m_dInterval);
        m_bRef = 0;
        m_nIntState = -1;
        picked = hit;
    }
    if (m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = m_vtInput;
    if (m_nPoint == 0) {
        CZlLine* line = picked ? picked : ckLineAt(m_vtMouse);
        if (!line) return CKOperate::ckOnStep();
        ckClearCapture(nullptr);
        ckDrawReference(1);
        m_bRef = 0;
        m_vtA = line->vs();
        m_vtB = line->ve();
        m_bRefLine = 1;
        ckDrawReference(0);
        // The foot of the click on the reference is kept in m_vtPick as the base point for an
        // interval typed later in OnBarParaInterval.
        m_vtPick = paraFoot(m_vtMouse, m_vtA, m_vtB);
        m_vtRef = m_vtPick;
        if (m_dInterval != 0.0) m_nIntState = 0;
        if (!m_bPerp && (kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kClParaMkShift))) {
            m_dAngle = 90.0;
            ckExAngle(this, 0, kClParaItemAngle, m_dAngle);
        }
        ckSetCurPoint(m_vtInput);
        // A perpendicular first needs a base point along the reference, so this takes back the
        // series start above and goes to step 2.
        if (m_bPerp) {
            m_nPoint = 2;
            m_nIntState = -1;
            m_bKeep = 0;
        } else {
            m_nPoint = 1;
        }
        return CKOperate::ckOnStep();
    }
    bool make = false;
    if (ckIsTangentInput()) {
        CZlEntGrp* grp = ckThisEntGrp();
        if (CZilView* v = ckGetView()) ckPreparePick(v);
        CZlEnt* obj = nullptr;
        int index = -1;
        const tagDVT2D at = m_vtMouse;
        tagDVT2D l1{0.0, 0.0}, l2{0.0, 0.0}, touch{0.0, 0.0};
        // ckTheta is in degrees, hence the conversion. A failed pick or tangent returns before
        // make is set, so no line is made.
        if (!grp || !grp->ckSelObjTangent(&at, &obj, &index, 0, 1, 1, 0) || !obj ||
            !_kCalcLineTAn(obj, ckTheta() * kClParaRad, 100.0, &at, &l1, &l2, &touch))
            return CKOperate::ckOnStep();
        m_vtInput = m_vtRef = touch;
        make = true;
    } else if (m_nPoint == 2 && std::abs(m_dInterval) > 1e-8) {
        // The base point of the intervals along the reference.
        pt(2) = {m_vtInput.x - pt(0).x, m_vtInput.y - pt(0).y};
        // pt(0) is overwritten only after pt(2) has taken the offset from it. No line is made yet:
        // state 0 leaves the direction to be computed.
        pt(0) = m_vtInput;
        m_vtRef = m_vtInput;
        m_nIntState = 0;
        m_nPoint = 1;
        m_bKeep = 0;
    } else {
        m_vtRef = m_vtInput;
        make = true;
    }
    if (make && ckMakeCLines(0)) {
        ckRestart(1);
        ckSetCurPoint(m_vtInput);
    }
    return CKOperate::ckOnStep();
}

BOOL CKOpInCLinePara::ckMakeCLines(BOOL chain) {
    if (!CKOpInCLine::ckMakeCLines(chain)) return 0;
    ckDrawReference(0);
    return 1;
}

// p counts only while no series runs; then it becomes m_vtRef. In a series the position comes from
// m_vtRef, m_dInterval and m_vtDir, and the pointer is read from m_vtInput. Returns 0 when,
// outside a series, the reference is still to be picked.
BOOL CKOpInCLinePara::ckCalcCLines(tagDVT2D p, tagDVT2D* out) {
    if (m_nIntState < 0) {
        if (m_nPoint == 0) return 0;
        m_vtRef = p;
    }
    const double theta = ckTheta();
    tagDVT2D pos = m_vtRef;
    if (m_dInterval != 0.0 && m_nIntState == 0) {
        if (m_bDirInd) {
            // The side of the pointer: across the kept line, across A-B, or, for
            // perpendicular lines, along the reference from the base point.
            tagDVT2D a = m_bRef ? m_aKeep[0] : m_vtA, b = m_bRef ? m_aKeep[1] : m_vtB;
            if (m_bPerp) {
                a = m_vtRef;
                // b is m_vtRef plus A-B turned a quarter, which makes a-b the perpendicular
                // through the base point. For A (0, 0), B (10, 0) and base (3, 0), b is (3, 10);
                // input (7, 4) has its foot at (3, 4), so m_vtDir becomes (1, 0).
                b = {m_vtRef.x - (m_vtB.y - m_vtA.y), m_vtRef.y + (m_vtB.x - m_vtA.x)};
            }
            const tagDVT2D f = paraFoot(m_vtInput, a, b);
            const double d = std::hypot(m_vtInput.x - f.x, m_vtInput.y - f.y);
            // A pointer on the line gives no side: the previous direction stays, and nothing is
            // divided by a length near zero.
            if (d >= 1e-6) m_vtDir = {(m_vtInput.x - f.x) / d, (m_vtInput.y - f.y) / d};
        } else {
            // The normal of the line is folded into one half turn, so opposite references give the
            // same side: theta 135 gives 225 and then 45, theta 315 gives 405 and also 45.
            double d = theta + 90.0;
            if (d > 360.0) d -= 360.0;
            if (d > 180.0) d -= 180.0;
            m_vtDir = {std::cos(d * kClParaRad), std::sin(d * kClParaRad)};
        }
    }
    if (m_dInterval != 0.0 && m_nIntState >= 0) {
        pos = {m_vtRef.x + m_dInterval * m_vtDir.x, m_vtRef.y + m_dInterval * m_vtDir.y};
        ckSetFocusCtrl(kClParaItemInterval, 0);
    }
    if (out) *out = pos;
    kGetCLineByAngle(kGetViewCLineHalfLen(m_pBase), pos, m_aLines[0], theta * kClParaRad);
    return 1;
}

// The direction in which a series grows when no pointer chooses the side: along the reference for
// perpendiculars, with both parts made non-negative, otherwise c turned a quarter
// counter-clockwise. With c at (1, 0) that is (1, 0) for perpendiculars and (0, 1) for the others.
tagDVT2D CKOpInCLinePara::ckSeriesAxis() const {
    const double turn = m_dAngle * kClParaRad;
    const tagDVT2D d{m_vtB.x - m_vtA.x, m_vtB.y - m_vtA.y};
    const tagDVT2D e{d.x * std::cos(turn) - d.y * std::sin(turn), d.x * std::sin(turn) + d.y * std::cos(turn)};
    tagDVT2D c{1.0, 0.0};
    kCanonicalDir({0.0, 0.0}, e, &c);
    if (m_bPerp) return {std::abs(c.x), std::abs(c.y)};
    return {-c.y, c.x};
}

// Outside a series, stepping back with a reference or kept line drops it and returns to the
// reference pick. In a series the base class steps back first; the perpendicular case then
// overrides m_nPoint, since it resumes at its base point.
int CKOpInCLinePara::ckBackStep(int n) {
    if (m_nIntState < 0) {
        if ((m_nPoint == 1 && m_bRefLine) || m_bKeep || m_nPoint == 2) {
            m_nPoint = 0;
            ckDrawReference(1);
            return CKOperate::ckBackStep(0);
        }
        return CKOperate::ckBackStep(n);
    }
    ckDrawReference(1);
    const int result = CKOpInCLine::ckBackStep(n);
    if (m_bPerp) {
        m_nPoint = 2;
        m_nIntState = -1;
        return 2;
    }
    return result;
}

UINT CKOpInCLinePara::ckGetStepMessageID() {
    if (m_nPoint == 0 && m_nIntState > 0) return 10946;
    if (m_nPoint <= 1 && m_nIntState >= 0) return CKOpInCLine::ckGetStepMessageID();
    if (m_nPoint == 1 || m_nPoint == 2) {
        if (ckIsTangentInput()) return 10712;
        if (m_bPerp && m_nPoint == 2 && m_nIntState < 0) return 10732;
        return 10733;
    }
    return m_bKeep ? 10946 : 10711;
}

unsigned CKOpInCLinePara::ckGetPmodeFlags() {
    if (m_nPoint == 0 && (m_nIntState < 0 || m_nIntState > 1)) return 2u;
    return ckIsTangentInput() ? 2u : 0x201u;
}

int CKOpInCLinePara::ckOnCmdParam(CKCmdPack* pack) {
    if (!CKOpInCLine::ckOnCmdParam(pack)) return 0;
    pack->ckExchangeInt(5, m_bPerp, 0, 1, 0);
    return 1;
}

// Index 120 toggles and ignores value, so sending it twice restores the first state.
void CKOpInCLinePara::ckSetCmdValue(int index, double value, int mode) {
    if (index == 120) {
        OnBarPerpendicular();
        return;
    }
    CKOpInCLine::ckSetCmdValue(index, value, mode);
}

void CKOpInCLinePara::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (index == 120 && cmdUI) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_bPerp);
        return;
    }
    CKOpInCLine::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpInCLinePara::ckGetRBarDef() { return kCLineParaBar; }

void CKOpInCLinePara::OnBarPerpendicular() {
    ckClearCapture(nullptr);
    m_bPerp = m_bPerp ? 0 : 1;
    if (!m_bPerp && m_bKeep) {
        ckDrawReference(1);
        m_nIntState = -1;
        m_nPoint = 0;
    } else if (m_bPerp && m_nPoint == 1) {
        m_nPoint = 2;
        m_nIntState = -1;
        m_bKeep = 0;
    }
    if (m_bDirInd || m_nIntState < 0) {
        ckCalcCLines(m_vtInput, nullptr);
    } else {
        const tagDVT2D axis = ckSeriesAxis();
        ckCalcCLines({m_vtRef.x + 10.0 * axis.x, m_vtRef.y + 10.0 * axis.y}, nullptr);
        // The larger part of m_vtDir is made positive, with near ties decided by y: (-0.8, 0.6)
        // becomes (0.8, -0.6), and (0.6, -0.8) becomes (-0.6, 0.8).
        const bool yDominant = std::abs(m_vtDir.y) >= std::abs(m_vtDir.x) - 1e-6;
        if ((yDominant ? m_vtDir.y : m_vtDir.x) < 0.0) m_vtDir = {-m_vtDir.x, -m_vtDir.y};
        m_nIntState = 1;
    }
    ckDrawCapture(nullptr);
}

void CKOpInCLinePara::OnBarParaInterval() {
    double value = m_dInterval;
    if (!ckExLength(this, 1, kClParaItemInterval, value)) return;
    ckClearCapture(nullptr);
    // A kept line lets a new interval resume from m_vtLast, except for a perpendicular whose
    // interval goes from zero to a real value. The test needs the old m_dInterval, so the
    // assignment comes after it.
    if (m_nIntState < 0 && m_bKeep && !(m_bPerp && std::abs(m_dInterval) < 1e-6 && std::abs(value) > 1e-6)) {
        m_bRef = 1;
        m_vtRef = m_vtLast;
        m_nIntState = 0;
    }
    m_dInterval = value;
    ckExLength(this, 0, kClParaItemInterval, m_dInterval);
    if ((m_nPoint == 1 || m_nPoint == 2) && m_nIntState < 0) {
        m_vtRef = m_vtPick;
        // Perpendiculars stay out of the series until ckOnStep has taken the base point.
        if (m_nPoint != 2) m_nIntState = 0;
    }
    if (m_nIntState >= 1 || value == 0.0) {
        if (ckMakeSeries()) ckRestart(1);
        ckSetFocusCtrl(kClParaItemInterval, 0);
        if (std::abs(value) < 1e-6) m_nIntState = -1;
    } else if (m_bDirInd || m_nPoint == 2 || (m_nPoint == 0 && !m_bKeep)) {
        ckCalcCLines(m_vtInput, nullptr);
    } else {
        const tagDVT2D axis = ckSeriesAxis();
        ckCalcCLines({m_vtRef.x + 10.0 * axis.x, m_vtRef.y + 10.0 * axis.y}, nullptr);
        if (m_bPerp) {
            if (m_vtDir.y < 0.0 && (std::abs(m_vtDir.y) >= std::abs(m_vtDir.x) - 1e-6 || m_vtDir.x < 0.0))
                m_vtDir = {-m_vtDir.x, -m_vtDir.y};
        } else {
            m_vtDir = axis;
        }
        // ckCalcCLines recomputes m_vtDir only in state 0, so moving to 1 first protects the
        // direction just set.
        m_nIntState = 1;
        const BOOL made = ckMakeCLines(0);
        // Mode 2 adds the mirrored line by negating the interval for one call: with 50 the lines
        // lie at +50 and -50 from m_vtRef. The sign is put back before m_dInterval is used again.
        if (m_nIntMode == 2 && std::abs(m_dInterval) > 1e-6) {
            m_dInterval = -m_dInterval;
            ckMakeCLines(1);
            m_dInterval = -m_dInterval;
        }
        if (made) ckRestart(1);
        ckSetFocusCtrl(kClParaItemInterval, 0);
    }
    ckDrawCapture(nullptr);
    ckShowStatus();
    if (!m_bPerp && m_nIntState < 0) ckSetFocusCtrl(kClParaItemAngle, 0);
}

void CKOpInCLinePara::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kClParaItemInterval, kChange, [this](UINT) { OnBarParaInterval(); })
        .On(kClParaItemPerp, CN_COMMAND, [this](UINT) { OnBarPerpendicular(); });
    // The angle field is closed for perpendiculars, where ckTheta ignores m_dAngle, and while a
    // series runs.
    map.OnUpdate(kClParaItemAngle, [this](CCmdUI* ui) { ui->Enable(!m_bPerp && m_nIntState < 0); });
    map.OnUpdate(kClParaItemPerp, [this](CCmdUI* ui) { ui->SetCheck(m_bPerp); });
    CKOpInCLine::ckBuildMsgMap(map);
}
