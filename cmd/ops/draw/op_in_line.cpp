/*
 * Draws line segments singly or as a continuous run, where the next segment goes on from the last
 * end, with optional fixed length, fixed or stepped angle, and ends tangent to existing entities.
 * m_nPoint is the state: 0 waits for the start, 1 for the end. Pointer input passes through the
 * constraints into pt(1), the preview copies both points into m_line, and ckOnStep commits a
 * duplicate of m_line and restarts. Tangent ends are solved from the raw picks, m_vtStartPick and
 * m_vtCursor, not from earlier touch points. The option bar and the value commands change the same
 * constraint members.
 */
#include "cmd/ops/draw/op_in_line.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/tangent_line.h"
#include "cmd/app/view.h"
#include "ui/kit/kit_wnd.h"

#include <cmath>

namespace {

constexpr double kLineZero = 1e-6;
constexpr double kLineRadPerDeg = 0.017453292519943295;
constexpr double kLineDegPerRad = 57.29577951308232;
constexpr UINT kLineMkShift = 0x4, kLineMkCtrl = 0x8;
constexpr unsigned kLineNaviTangent = 0xA00;
constexpr unsigned kLineGuideOrtho = 0x100 | 0x200;
// Bar items of the command.
enum LineBarItem : int {
    // These numbers tie the bar tables, the message map and the value exchange together, so a
    // change here needs the same change in the first column of the tables and in the literal ids
    // of ckBuildMsgMap.
    kItemRelative = 25,
    kItemTangent = 51,
    kItemLoadStyle = 60,
    kItemAngleMode = 46,
    kItemLength = 167,
    kItemAngle = 174
};

// Gives the squared distance, so a bound compared with it is squared too: kLineZero against this
// value means a length of 0.001, but against its square root a length of 0.000001.
double lineDist2(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The three option bars: single mode, continuous mode, continuous mode with relative input.
#define TVAN_LINE_ATTRS                                                                                                \
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr}, {98, 54, 0, 0, {}, nullptr},                             \
        {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr},                          \
        {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"}, {1, 8, 0, 0, {}, nullptr},                                     \
        {51, 0, 0, 0, rbBitmap(9026), u"接物"}, {1, 8, 0, 0, {}, nullptr}
// The two text lines of item 46 are the values of m_nAngleMode in order: 0 rounds to multiples of
// the angle, 1 takes the angle as given.
#define TVAN_LINE_VALUES                                                                                               \
    {167, 44, 0, 0, {}, nullptr}, {112, 0, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},                              \
        {46, 32, 0, 0, rbText(u"刻み角:\n指定角:"), nullptr}, {174, 44, 0, 0, {}, nullptr},                            \
        {120, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}

const CKRBarItemDef kLineBarSingle[] = {TVAN_LINE_ATTRS, {4, 0, 0, 0, rbText(u"長さ:"), nullptr}, TVAN_LINE_VALUES};
const CKRBarItemDef kLineBarRun[] = {TVAN_LINE_ATTRS,
                                     {25, 82, 0, 0, rbText(u"マウス相対座標入力"), nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"長さ:"), nullptr},
                                     TVAN_LINE_VALUES};
// Differs from the continuous bar only in the label of the value, a distance instead of a length.
const CKRBarItemDef kLineBarRelative[] = {TVAN_LINE_ATTRS,
                                          {25, 82, 0, 0, rbText(u"マウス相対座標入力"), nullptr},
                                          {1, 8, 0, 0, {}, nullptr},
                                          {4, 0, 0, 0, rbText(u"距離:"), nullptr},
                                          TVAN_LINE_VALUES};
#undef TVAN_LINE_ATTRS
#undef TVAN_LINE_VALUES

// Arguments left out count as 0, so a command made with none draws single segments without tangent
// ends.
const CKOpMakerRegistration kRegInLine("CKOpInLine", [](const std::vector<int>& args) -> CKOperate* {
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    return new CKOpInLine(arg(0), arg(1), arg(2));
});

} // namespace

// ---- the constraints ----

void kConstrainLength(double length, tagDVT2D* point, const tagDVT2D& base) {
    // Moves the point along its own direction from base until it is length away: base (0,0), point
    // (3,4) and length 10 give (6,8). A point closer than kLineZero has no usable direction and
    // goes to the right of base, which also avoids dividing by zero.
    if (!point) return;
    const double d = std::sqrt(lineDist2(*point, base));
    if (d >= kLineZero) {
        point->x = base.x + (point->x - base.x) * length / d;
        point->y = base.y + (point->y - base.y) * length / d;
    } else {
        *point = {base.x + length, base.y};
    }
}

void kConstrainAngle(int keepLength, double angle, int stepMode, double* outAngle, tagDVT2D* point,
                     const tagDVT2D& base) {
    // Has two uses: with outAngle the angle alone is returned and the point stays as it is;
    // without it the point is moved. ckTangentFromStart relies on the first, ckApplyConstraints on
    // the second.
    if (!point) return;
    const double d = std::sqrt(lineDist2(*point, base));
    // With the point on base there is no direction to round, so the angle is handed back
    // unrounded, even in step mode.
    if (d < kLineZero) {
        if (outAngle) *outAngle = angle;
        return;
    }
    double theta = angle;
    if (stepMode) {
        // A step of 0 would divide by zero; 180 leaves just the horizontal directions.
        const double step = angle == 0.0 ? 180.0 : angle;
        const double phi = std::atan2(point->y - base.y, point->x - base.x) * kLineDegPerRad;
        // Rounds to the nearest multiple, with halves away from zero, on either side of 0. With
        // step 45, 50 degrees gives trunc(1.11 + 0.5) = 1, so 45; -70 gives trunc(-1.56 - 0.5) =
        // -2, so -90.
        const double n = std::trunc(phi / step + (phi >= 0.0 ? 0.5 : -0.5));
        theta = n * step;
    }
    if (outAngle) {
        *outAngle = theta;
        return;
    }
    const tagDVT2D dir{base.x + d * std::cos(theta * kLineRadPerDeg), base.y + d * std::sin(theta * kLineRadPerDeg)};
    // Keeping the length swings the point round base; otherwise it drops at a right angle onto the
    // line. For base (0,0), point (3,4) and angle 0 that is (5,0) against (3,0).
    if (keepLength) {
        *point = dir;
        return;
    }
    tagDVT2D foot{0.0, 0.0};
    double t = 0.0;
    if (_kGetPrjVt_Line(point, &base, &dir, &foot, &t)) *point = foot;
}

// ---- life cycle ----

CKOpInLine::CKOpInLine(int startTangent, int endTangent, int continuous)
    : m_bStartTangent(startTangent ? 1 : 0), m_bEndTangent(endTangent ? 1 : 0), m_bContinuous(continuous ? 1 : 0) {
    ckSetOverlayMode(1);
}

CKOpInLine::~CKOpInLine() = default;

BOOL CKOpInLine::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    // At least four points are asked for because ckOnMovePoint writes one place beyond the current
    // step, which is pt(2) while the end is awaited.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax < 4 ? 4 : pointMax, autoFlags)) return 0;
    m_line.ckLoadDefAttr(base, 0xffff);
    CKOpSelect::ckSharedAttrMap().ckInit(0);
    return 1;
}

BOOL CKOpInLine::ckRestart(int flag) {
    // A continuous run goes straight to waiting for an end, and copying pt(1) to pt(0) makes the
    // last end the new start. ckOnStep must therefore have finished with the old pt(0) before it
    // calls this with 1.
    m_nPoint = flag ? (m_bContinuous ? 1 : 0) : 0;
    pt(0) = pt(1);
    return CKOperate::ckRestart(flag);
}

int CKOpInLine::ckBackStep(int n) {
    // Stepping back from the end also lets go of the entity held for a tangent start, so the start
    // can be chosen afresh.
    if (m_nPoint == 1 && m_bStartTangent && m_navi.m_pcTanEnt[0]) {
        m_navi.m_pcTanEnt[0] = nullptr;
        m_bStartTangent = 0;
    }
    // The run is closed here: with the count at 0 and the mark at -1, later undo and redo no
    // longer move the start point.
    m_nRunCount = 0;
    m_nUndoMark = -1;
    return CKOperate::ckBackStep(n);
}

void CKOpInLine::ckShowStatus() {
    if (m_pvtPoint) ckShowDistance(pt(0), pt(1));
    CKOperate::ckShowStatus();
}

_CZlEntAttr* CKOpInLine::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_line;
}

BOOL CKOpInLine::ckIsTangentPoint(int index) {
    if (m_bRelative) return 0;
    // A negative index asks about the current step. There the toggle and the Shift key decide,
    // while the stored start and end flags answer for the other step. Relative input rules
    // tangents out altogether.
    if (index < 0) index = m_nPoint;
    if (index == m_nPoint) return (m_bTangentToggle || kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kLineMkShift)) ? 1 : 0;
    return index == 0 ? m_bStartTangent : m_bEndTangent;
}

BOOL CKOpInLine::ckCanFixAngle() { return (m_nPoint == 0 || (m_nPoint == 1 && !ckIsTangentPoint(1))) ? 1 : 0; }

BOOL CKOpInLine::ckIsPmodeEnabled() {
    if (ckIsTangentPoint(-1)) return 0;
    return (m_nPoint == 1 && m_bLengthFix && m_bAngleFix) ? 0 : 1;
}

UINT CKOpInLine::ckGetStepMessageID() {
    if (ckIsTangentPoint(-1)) return 10712;
    return m_nPoint == 0 ? 10717 : 10718;
}

int CKOpInLine::ckGetCmdEntCount() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!m_bContinuous || m_nRunCount <= 0 || !grp) return -1;
    // The group's entity count before the run began: with 10 entities and 3 segments in the run
    // this is 7. Outside a run the answer is -1.
    return grp->ckGetEntCn() - m_nRunCount;
}

void CKOpInLine::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_line.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

int CKOpInLine::ckGetUndoMode() {
    if (m_bContinuous) return 0;
    return (m_navi.m_pcTanEnt[0] || m_navi.m_pcTanEnt[1]) ? 1 : 0;
}

// Ending by a terminal point makes sense just in a run that already has a start;
// ckOnInputTermpoint then ends it by one step back.
BOOL CKOpInLine::ckIsEnableTermpoint() { return (m_bContinuous && m_nPoint > 0) ? 1 : 0; }

void CKOpInLine::ckOnInputTermpoint(int arg) {
    (void)arg;
    ckOnEditStepBack(1);
}

// ckOnDrawOpe compares this with exactly 2 to recognise a tangent step, so another bit added to
// that value would change how the preview is drawn.
unsigned CKOpInLine::ckGetPmodeFlags() { return ckIsTangentPoint(-1) ? 2u : 0x201u; }

double CKOpInLine::ckGetNaviLength(double anglePitch) {
    (void)anglePitch;
    // The result is a mere yes or no, 1.0 or 0.0; the angle itself is passed on through
    // m_navi.m_dAngPitch.
    if (m_nPoint != 1 || ckIsTangentPoint(1) || !m_bAngleFix) return 0.0;
    m_navi.m_dAngPitch = m_dAngle < 1e-8 ? 0.0 : m_dAngle;
    return 1.0;
}

// In step mode a tiny angle becomes exactly 0.0, so that kConstrainAngle sees its special case and
// steps by 180 instead of dividing by almost nothing.
double CKOpInLine::constraintAngle() const { return (m_nAngleMode == 0 && m_dAngle < 1e-8) ? 0.0 : m_dAngle; }

// ---- constraints and the preview ----

BOOL CKOpInLine::ckApplyConstraints(UINT flags) {
    // A return of 0 means pt(1) was left alone; ckOnMovePoint then stores the raw input itself.
    if (m_nPoint <= 0 || !ckCanFixLength() || !ckCanFixAngle() || ckIsTangentPoint(1)) return 0;
    // Starting again from the raw input keeps repeated calls from adding up. Length comes first,
    // and the angle then turns the point at that length: start (0,0), input (3,4), length 10 and
    // steps of 90 give (6,8), then (0,10). Ctrl in the flags leaves the angle free.
    pt(1) = m_vtInput;
    if (m_bLengthFix) kConstrainLength(m_dLength, &pt(1), pt(0));
    if (m_bAngleFix && !(flags & kLineMkCtrl))
        kConstrainAngle(m_bLengthFix, constraintAngle(), m_nAngleMode == 0, nullptr, &pt(1), pt(0));
    return 1;
}

CZlLine* CKOpInLine::ckGetPreviewLine() {
    // The bound is a squared distance, so a preview needs a length above 0.000001.
    if (m_nPoint != 1 || !m_pvtPoint || lineDist2(pt(0), m_vtInput) <= 1e-12) return nullptr;
    // Asking for the preview is not a pure query: it recomputes pt(1) and overwrites the ends of
    // m_line, and the result points to that shared member, not to a line of the caller's own.
    ckApplyConstraints(0);
    m_line.vs() = pt(0);
    m_line.ve() = pt(1);
    return &m_line;
}

void CKOpInLine::ckShowSegmentValues() {
    // Just the values that are not fixed are written to the bar, so a number the user has fixed is
    // not replaced by the measured one.
    if (m_nPoint != 1 || (m_bLengthFix && m_bAngleFix)) return;
    const double d = std::sqrt(lineDist2(pt(0), pt(1)));
    if (!m_bLengthFix) {
        double shown = d;
        ckExLength(this, 0, kItemLength, shown);
    }
    if (!m_bAngleFix) {
        // A segment too short to have a direction shows 0; otherwise the angle lies between -180
        // and 180 degrees.
        double a = d < kLineZero ? 0.0 : std::atan2(pt(1).y - pt(0).y, pt(1).x - pt(0).x) * kLineDegPerRad;
        ckExAngle(this, 0, kItemAngle, a);
    }
}

CZlEnt* CKOpInLine::ckTangentObjectAt(const tagDVT2D& point, int withLines) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* found = nullptr;
    int index = -1;
    if (!grp->ckSelObjTangent(&point, &found, &index, 0, withLines, 1, 0)) return nullptr;
    // An entity already held for a tangent is refused, so a segment cannot start and end on the
    // same one.
    if (found == m_navi.m_pcTanEnt[0] || found == m_navi.m_pcTanEnt[1]) return nullptr;
    // Without withLines a straight line is no answer. Lines are accepted only for the end of a
    // segment from a free start.
    if (!withLines && dynamic_cast<CZlLine*>(found)) return nullptr;
    return found;
}

bool CKOpInLine::ckTangentFromStart(tagDVT2D& p, tagDVT2D& touch) {
    // On entry p is the wanted end; on success p is the end on the tangent and touch is the
    // contact point, the new start. On failure p is unchanged, as it is written only after the
    // geometry has succeeded.
    CZlEnt* start = m_navi.m_pcTanEnt[0];
    if (!start) return false;
    if (m_bAngleFix) {
        // The tangent of the fixed direction; p goes to the foot on it.
        double theta = 0.0;
        // Gets the angle alone, rounded by the direction from the start pick to p; p itself does
        // not move here.
        kConstrainAngle(0, constraintAngle(), m_nAngleMode == 0, &theta, &p, m_vtStartPick);
        tagDVT2D s{0.0, 0.0}, e{0.0, 0.0}, foot{0.0, 0.0};
        double t = 0.0;
        if (!_kCalcLineTAn(start, theta * kLineRadPerDeg, 100.0, &m_vtStartPick, &s, &e, &touch) ||
            !_kGetPrjVt_Line(&p, &s, &e, &foot, &t))
            return false;
        p = foot;
    } else if (!_kCalcTangentLinePT(&p, &m_vtStartPick, start, &touch)) {
        return false;
    }
    // The length is applied last because it is measured from the contact point, which is known
    // only now.
    if (m_bLengthFix) kConstrainLength(m_dLength, &p, touch);
    return true;
}

// ---- steps ----

int CKOpInLine::ckOnStep() {
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    // A free start takes the input point, a tangent start the raw mouse position together with the
    // entity found there. When none is found m_nPoint stays 0 and the command goes on waiting for
    // a start.
    if (m_nPoint == 0) {
        if (!ckIsTangentPoint(0)) {
            pt(0) = m_vtInput;
            pt(1) = pt(0);
            m_vtStartPick = pt(0);
            ckSetCurPoint(pt(0));
            m_nPoint = 1;
        } else {
            const tagDVT2D at = m_vtMouse;
            if (CZlEnt* obj = ckTangentObjectAt(at, 0)) {
                m_navi.m_pcTanEnt[0] = obj;
                pt(0) = at;
                pt(1) = at;
                m_vtStartPick = at;
                m_bStartTangent = 1;
                ckSetCurPoint(at);
                m_nPoint = 1;
            }
        }
        return CKOperate::ckOnStep();
    }
    // In relative mode an ordinary click, marked 1 by ckOnLPoint, adds no segment once the start
    // is set. A typed distance gets through because OnBarLength sets the mark to 2.
    if (m_bRelative && m_nClickMark == 1) return CKOperate::ckOnStep();

    const bool startTangent = m_bStartTangent && m_navi.m_pcTanEnt[0];
    const bool endTangent = ckIsTangentPoint(1) != 0;
    // The pick is the raw pointer position saved by ckClearNaviState, since m_vtInput may already
    // hold a touch point. The copy is needed again after the commit, to find the entity for the
    // next start.
    const tagDVT2D endPick = m_vtCursor;
    bool ready = false;
    // Both contact points follow from the two picks. A fixed length then slides the end along the
    // tangent, so it can leave its contact point on the second entity.
    if (startTangent && endTangent) {
        CZlEnt* end = ckTangentObjectAt(endPick, 0);
        tagDVT2D touch[2];
        if (end && _kCalcTangentLineTT(&m_vtStartPick, &endPick, m_navi.m_pcTanEnt[0], end, touch)) {
            tagDVT2D a = touch[0], b = touch[1];
            if (m_bLengthFix) kConstrainLength(m_dLength, &b, a);
            if (lineDist2(a, b) >= kLineZero) {
                pt(0) = a;
                pt(1) = b;
                ready = true;
            }
        }
    } else if (endTangent) {
        CZlEnt* end = ckTangentObjectAt(endPick, 1);
        tagDVT2D touch{0.0, 0.0};
        bool onLine = false;
        if (auto* line = dynamic_cast<CZlLine*>(end)) {
            // From a start on the line itself there is no perpendicular.
            tagDVT2D foot{0.0, 0.0};
            double t = 0.0;
            // The bound is squared: a start within 0.00000001 of its foot counts as lying on the
            // line.
            onLine = _kGetPrjVt_Line(&pt(0), &line->vs(), &line->ve(), &foot, &t) && lineDist2(foot, pt(0)) <= 1e-16;
        }
        if (end && !onLine && _kCalcTangentLinePT(&pt(0), &endPick, end, &touch)) {
            if (m_bLengthFix) kConstrainLength(m_dLength, &touch, pt(0));
            if (lineDist2(pt(0), touch) >= kLineZero) {
                pt(1) = touch;
                ready = true;
            }
        }
    } else if (startTangent) {
        tagDVT2D p = m_vtInput, touch{0.0, 0.0};
        if (ckTangentFromStart(p, touch) && lineDist2(p, touch) > kLineZero) {
            pt(0) = touch;
            pt(1) = p;
            ready = true;
        }
    } else {
        // The click's keys count as they did while it was previewed (Ctrl drops the angle).
        if (!(m_bRelative && m_nClickMark == 0)) ckApplyConstraints(m_uClickFlags);
        // No length test is needed in this branch, as ckCommitSegment itself refuses a segment
        // that is too short.
        ready = true;
    }

    m_iAdded = -1;
    if (ready && ckCommitSegment(pt(0), pt(1))) {
        m_navi.m_pcTanEnt[0] = nullptr;
        m_bStartTangent = 0;
        // In a run the entity touched at the end becomes the tangent start of the next segment,
        // picked at the same place. This has to follow the release of the old start, which would
        // otherwise clear the new one.
        if (m_bContinuous && endTangent) {
            if (CZlEnt* next = ckTangentObjectAt(endPick, 0)) {
                m_navi.m_pcTanEnt[0] = next;
                m_vtStartPick = endPick;
                m_bStartTangent = 1;
            }
        }
        // A single segment goes back to waiting for a start; in a run ckRestart(1) below raises
        // this to 1 again.
        m_nPoint = 0;
        ckSetCurPoint(pt(1));
        if (m_iAdded >= 0 && m_pDoc) m_pDoc->czUpdateDrawAdded(ckGetView(), ckThisEntGrp(), m_iAdded);
        else ckUpdateDrawHint3(&m_line);
        ckRestart(1);
    }
    return CKOperate::ckOnStep();
}

int CKOpInLine::ckCommitSegment(const tagDVT2D& start, const tagDVT2D& end) {
    CZlEntGrp* grp = ckThisEntGrp();
    // The comparison is squared, so segments of length 0.001 or less are refused, and nothing has
    // been changed when 0 is returned.
    if (!grp || !m_pBase || lineDist2(start, end) <= kLineZero) return 0;
    m_line.vs() = start;
    m_line.ve() = end;
    // The group receives a duplicate, which leaves m_line free as the template for the next
    // preview. The insertion stands between the begin and end calls so that it forms one command
    // of its own.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    auto* copy = static_cast<CZlEnt*>(m_line.ckDup(grp));
    const int index = grp->ckInc(copy, 1, 0, nullptr);
    m_iAdded = index;
    m_navi.ckAddTouchEnt(index);
    m_pBase->ckOnCmdEnd(1, nullptr);
    // Must come after ckOnCmdEnd, because the undo mark is worked out from the number of commands.
    ckCountRunSegment();
    ckSetModifiedFlag(1);
    return 1;
}

void CKOpInLine::ckCountRunSegment() {
    if (!m_bContinuous) {
        m_nRunCount = 0;
        m_nUndoMark = -1;
        return;
    }
    // The first segment fixes the run's origin and its mark: with 5 commands after it, the mark is
    // 4. pt(0) must still be the segment's start here, so the count comes before ckRestart.
    if (m_nRunCount == 0) {
        m_vtRunStart = pt(0);
        m_nUndoMark = m_pBase->ckGetCmdCn() - 1;
    }
    ++m_nRunCount;
}

// ---- pointer input ----

void CKOpInLine::ckOnLPoint(UINT flags) {
    // The flags and the mark are there for ckOnStep and hold just during this click. They are
    // cleared afterwards so that a step started from the bar does not inherit a Ctrl key.
    m_uClickFlags = flags;
    if (!ckIsFlag40()) m_nClickMark = 1;
    if (!(m_bRelative && m_nClickMark == 0)) ckApplyConstraints(flags);
    CKOperate::ckOnLPoint(flags);
    m_nClickMark = 0;
    m_uClickFlags = 0;
}

void CKOpInLine::ckOnMovePoint(UINT flags) {
    // Constraints come first because the values shown next are measured from pt(1).
    const BOOL applied = ckApplyConstraints(flags);
    ckShowSegmentValues();
    if (!applied && m_pvtPoint && m_nPoint >= 0 && m_nPoint + 1 < m_nPointMax) {
        // With no constraint step possible, the current point and the one after it follow the
        // pointer; at step 0 that keeps start and end together.
        pt(m_nPoint) = m_vtInput;
        pt(m_nPoint + 1) = m_vtInput;
    }
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInLine::ckClearNaviState() {
    // Despite its name this works out the tangent under the pointer. The state starts at 0 and is
    // written at the end in each case, so a tangent found earlier does not linger.
    unsigned state = 0;
    const tagDVT2D pointer = m_vtMouse;
    if (m_nPoint == 0) {
        if (ckIsTangentPoint(0) && ckTangentObjectAt(pointer, 0)) {
            m_vtCursor = pointer;
            state = kLineNaviTangent;
        }
    } else if (m_nPoint == 1 && m_pvtPoint) {
        const bool startTangent = m_bStartTangent && m_navi.m_pcTanEnt[0];
        const bool endTangent = ckIsTangentPoint(1) != 0;
        if (startTangent && endTangent) {
            tagDVT2D touch[2];
            CZlEnt* end = ckTangentObjectAt(pointer, 0);
            if (end && _kCalcTangentLineTT(&m_vtStartPick, &pointer, m_navi.m_pcTanEnt[0], end, touch) &&
                lineDist2(touch[0], touch[1]) > kLineZero) {
                // The raw pointer goes to m_vtCursor, where ckOnStep reads it as the end pick,
                // while pt(0) and m_vtInput take the contact points so that the preview shows the
                // real tangent.
                m_vtCursor = pointer;
                pt(0) = touch[0];
                m_vtInput = touch[1];
                state = kLineNaviTangent;
            }
        } else if (endTangent) {
            tagDVT2D touch{0.0, 0.0};
            CZlEnt* end = ckTangentObjectAt(pointer, 1);
            if (end && _kCalcTangentLinePT(&pt(0), &pointer, end, &touch) && lineDist2(touch, pt(0)) > kLineZero) {
                m_vtCursor = pointer;
                m_vtInput = touch;
                state = kLineNaviTangent;
            }
        } else if (!startTangent) {
            ckApplyConstraints(0);
        } else {
            // Only the start is tangent: it slides along its entity as the pointer moves.
            // m_vtStartPick is left as it was, so the next move is again solved from the original
            // pick.
            tagDVT2D p = m_vtInput, touch{0.0, 0.0};
            if (ckTangentFromStart(p, touch)) {
                pt(1) = p;
                if (lineDist2(p, touch) > kLineZero) {
                    pt(0) = touch;
                    m_vtCursor = m_vtInput;
                }
            }
        }
    }
    m_navi.m_uNaviEnt = state;
}

// ---- drawing ----

void CKOpInLine::ckOnDrawOpe(CKDC& dc) {
    if (CZlEnt* start = m_navi.m_pcTanEnt[0]) start->czDraw(dc);
    CZlLine* line = ckGetPreviewLine();
    if (!line) return;
    // In a tangent step with no tangent found, the line is merely a hint and is drawn with the
    // dotted pen.
    if (ckGetPmodeFlags() == 2 && m_navi.m_uNaviEnt != kLineNaviTangent) {
        line->ckDrawOpZlEntWithFont(&dc, 13, CKDC::sm_ckUI.m_pcPenOpeDot.get());
        return;
    }
    // The guide bits for horizontal and vertical are dropped when the line is neither, tested by
    // exact equality of the coordinates.
    if ((m_navi.m_uGuide & kLineGuideOrtho) && line->vs().x != line->ve().x && line->vs().y != line->ve().y)
        m_navi.m_uGuide &= ~kLineGuideOrtho;
    line->czDraw(dc);
}

BOOL CKOpInLine::ckGetOpeReg2D(CKDReg2D& region) {
    bool any = false;
    region.kPreReg();
    if (CZlLine* line = ckGetPreviewLine()) {
        region.kExpand(line->vs());
        region.kExpand(line->ve());
        any = true;
    }
    // The held start entity is part of the region because ckOnDrawOpe draws it as well, even when
    // there is no preview line.
    if (CZlEnt* start = m_navi.m_pcTanEnt[0]) {
        CKDReg2D r;
        r.kPreReg();
        if (start->coGetReg2D(&r, ckThisEntGrp())) {
            region.kExpand(r);
            any = true;
        }
    }
    return any ? 1 : 0;
}

// ---- undo and redo inside a run ----

void CKOpInLine::ckOnEditUndo() {
    if (!m_bContinuous) {
        CKOperate::ckOnEditUndo();
        return;
    }
    if (!ckIsReady()) return;
    // The held entities are let go before the document's undo, which may remove the very entities
    // they point to.
    m_navi.coClearEntTans();
    m_bStartTangent = 0;
    int type = 0;
    m_pDoc->ckOnEditUndo(&type);
    if (m_nRunCount > 0 && type == 1) {
        --m_nRunCount;
        // The rubber is erased while pt(0) still has the old start, and drawn again only after the
        // change.
        ckEraseRubber();
        CZlEntGrp* grp = ckThisEntGrp();
        auto* last = grp ? dynamic_cast<CZlLine*>(grp->ckGetEntAtLast()) : nullptr;
        // The start falls back to the end of the segment before. In a run A-B-C, the first undo
        // takes the count from 2 to 1 and the start to B; the second takes it to 0 and the start
        // to A, kept in m_vtRunStart.
        pt(0) = (m_nRunCount == 0 || !last) ? m_vtRunStart : last->ve();
        ckSetCurPoint(pt(0));
        ckDrawRubber(0);
    }
}

void CKOpInLine::ckOnEditRedo() {
    if (!m_bContinuous) {
        CKOperate::ckOnEditRedo();
        return;
    }
    if (!ckIsReady()) return;
    int count = 0, type = 0;
    m_pDoc->ckOnEditRedo(&count, &type);
    CZlEntGrp* grp = ckThisEntGrp();
    auto* last = grp ? dynamic_cast<CZlLine*>(grp->ckGetEntAtLast()) : nullptr;
    // Only a redo at or after the run's first command moves the start. The mark outlives an undo
    // down to 0 segments, so the whole run can be redone.
    if (m_nUndoMark >= 0 && type == 1 && count >= m_nUndoMark && last) {
        ckEraseRubber();
        pt(0) = last->ve();
        ++m_nRunCount;
        ckSetCurPoint(pt(0));
        ckDrawRubber(0);
    }
}

// ---- the option bar ----

const CKRBarItemDef* CKOpInLine::ckGetRBarDef() {
    if (!m_bContinuous) return kLineBarSingle;
    return m_bRelative ? kLineBarRelative : kLineBarRun;
}

void CKOpInLine::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // The range is set before the angle is exchanged, as it depends on the mode: steps run from 0
    // to 180, given angles from -360 to 360.
    if (m_nAngleMode == 0)
        ckSetCtrlRange(kItemAngle, 0.0, 180.0);
    else
        ckSetCtrlRange(kItemAngle, -360.0, 360.0);
    ckDDXComboIndex(ex, kItemAngleMode, m_nAngleMode);
    ckDDXLength(ex, kItemLength, m_dLength, RBX_ROUNDLEN);
    ckDDXAngle(ex, kItemAngle, m_dAngle, RBX_ROUNDANG);
    BOOL lengthFix = m_bLengthFix, angleFix = m_bAngleFix, tangent = m_bTangentToggle, relative = m_bRelative;
    ckDDXCheck(ex, kItemLength, lengthFix);
    ckDDXCheck(ex, kItemAngle, angleFix);
    ckDDXCheck(ex, kItemTangent, tangent);
    ckDDXCheck(ex, kItemRelative, relative);
    // The check boxes go through local copies, and the members take them over, as 0 or 1, only in
    // direction 1.
    if (ex->m_nDirection == 1) {
        m_bLengthFix = lengthFix ? 1 : 0;
        m_bAngleFix = angleFix ? 1 : 0;
        m_bTangentToggle = tangent ? 1 : 0;
        m_bRelative = relative ? 1 : 0;
    }
}

void CKOpInLine::ckBuildMsgMap(CKOpMsgMap& map) {
    // A value typed and confirmed, or chosen from the list, arrives as a change (code 1); a
    // combo's code 5 is only an edit of its text.
    constexpr int kChange = 1;
    map.On(kItemTangent, CN_COMMAND, [this](UINT) { OnBarTangent(); })
        .On(kItemRelative, CN_COMMAND, [this](UINT) { OnBarRelative(); })
        .On(kItemLength, CN_COMMAND, [this](UINT) { OnBarLengthFix(); })
        .On(kItemAngle, CN_COMMAND, [this](UINT) { OnBarAngleFix(); })
        .On(kItemLoadStyle, CN_COMMAND, [this](UINT) { OnBarLoadStyle(); });
    // Length and angle have a check box and a value under the same id, told apart by the code:
    // CN_COMMAND for the box, a change for the value.
    map.On(kItemLength, kChange, [this](UINT) { OnBarLength(); })
        .On(kItemAngle, kChange, [this](UINT) { OnBarAngle(); })
        .On(kItemAngleMode, kChange, [this](UINT) { OnBarAngleMode(); });
    map.OnUpdate(kItemTangent, [this](CCmdUI* ui) { ui->Enable(!m_bRelative); });
    for (UINT id : {167u, 112u}) map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(ckCanFixLength()); });
    for (UINT id : {174u, 116u, 120u, 46u})
        map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(!m_bRelative && ckCanFixAngle()); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInLine::ckSetLengthFix(int on, double length) {
    ckRedrawOpe(0);
    m_bLengthFix = on ? 1 : 0;
    m_dLength = length;
    // Collapses the segment until the constraints are applied again, so no end computed with the
    // old length remains.
    if (m_pvtPoint) pt(1) = pt(0);
}

void CKOpInLine::ckSetAngleFix(int on, double angle) {
    ckRedrawOpe(0);
    m_bAngleFix = on ? 1 : 0;
    m_dAngle = angle;
    if (m_pvtPoint) pt(1) = pt(0);
}

void CKOpInLine::OnBarTangent() {
    m_bTangentToggle = m_bTangentToggle ? 0 : 1;
    BOOL on = m_bTangentToggle;
    ckExCheck(this, 0, kItemTangent, on);
}

void CKOpInLine::OnBarRelative() {
    if (!m_bContinuous) return;
    CKDReg2D before, after;
    before.kPreReg();
    after.kPreReg();
    // The region is taken before any setting changes, so that the old preview is covered by the
    // redraw as well.
    const BOOL had = ckGetOpeReg2D(before);
    BOOL on = m_bRelative;
    if (!ckExCheck(this, 1, kItemRelative, on)) return;
    m_bRelative = on ? 1 : 0;
    // Both directions of the switch clear the tangent toggle and the fixed values. Relative input
    // then sets steps of 90 degrees, so a typed distance runs along the axis nearest to the
    // pointer.
    m_bTangentToggle = 0;
    m_bLengthFix = 0;
    m_bAngleFix = 0;
    if (m_bRelative) {
        m_bAngleFix = 1;
        m_dAngle = 90.0;
        m_nAngleMode = 0;
    }
    ckApplyConstraints(0);
    const BOOL has = ckGetOpeReg2D(after);
    // Joins the old and the new region, so one update both removes the former preview and shows
    // the present one.
    if (had) after.kExpand(before);
    if (m_pDoc && (had || has)) m_pDoc->czUpdateDraw(ckGetView(), 0x10000004, &after);
    ckPostSheetCode2();
    // The bar follows the table of the new mode.
    ckRefreshPropSheet(1, 0);
}

void CKOpInLine::OnBarLengthFix() {
    BOOL checked = 0;
    // Direction 1 reads from the bar and 0 writes to it. If a read fails, the handler leaves with
    // the constraint unchanged.
    if (!ckExCheck(this, 1, kItemLength, checked)) return;
    double length = m_dLength;
    if (checked) {
        if (!ckExLength(this, 1, kItemLength, length)) return;
        ckSetFocusCtrl(kItemAngle, 0);
    }
    ckSetLengthFix(checked, length);
}

void CKOpInLine::OnBarAngleFix() {
    BOOL checked = 0;
    if (!ckExCheck(this, 1, kItemAngle, checked)) return;
    double angle = m_dAngle;
    if (checked) {
        if (!ckExAngle(this, 1, kItemAngle, angle)) return;
        ckSetFocusCtrl(kItemLength, 0);
    }
    ckSetAngleFix(checked, angle);
}

void CKOpInLine::OnBarLength() {
    double length = m_dLength;
    if (!ckExLength(this, 1, kItemLength, length)) return;
    // Entering a value switches the constraint on, whatever the check box showed.
    ckSetLengthFix(1, length);
    if (m_bRelative) {
        // In relative mode the typed distance places the point at once. Mark 2 lets ckOnStep pass,
        // and the length is released afterwards so that it does not bind the next segment.
        m_nClickMark = 2;
        ckOnStep();
        ckSetLengthFix(0, length);
        m_nClickMark = 0;
    } else {
        ckSetFocusCtrl(kItemAngle, 0);
    }
    BOOL fixed = m_bLengthFix;
    ckExCheck(this, 0, kItemLength, fixed);
}

void CKOpInLine::OnBarAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kItemAngle, angle)) return;
    ckSetAngleFix(1, angle);
    BOOL fixed = m_bAngleFix;
    ckExCheck(this, 0, kItemAngle, fixed);
    ckSetFocusCtrl(kItemLength, 0);
}

void CKOpInLine::OnBarAngleMode() {
    int mode = m_nAngleMode;
    // A mode other than 0 or 1 is ignored.
    if (!ckExComboIndex(this, 1, kItemAngleMode, mode) || mode < 0 || mode > 1) return;
    m_nAngleMode = mode;
    if (mode == 0)
        ckSetCtrlRange(kItemAngle, 0.0, 180.0);
    else
        ckSetCtrlRange(kItemAngle, -360.0, 360.0);
    // The angle starts over at 0 and unfixed, since a value from one mode may lie outside the
    // other's range: -45 is allowed in mode 1 but not in mode 0.
    ckSetAngleFix(0, 0.0);
    double angle = m_dAngle;
    ckExAngle(this, 0, kItemAngle, angle);
    BOOL fixed = m_bAngleFix;
    ckExCheck(this, 0, kItemAngle, fixed);
}

void CKOpInLine::OnBarLoadStyle() { ckLoadStyle(this); }

// ---- remembered values and value commands ----

int CKOpInLine::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeIntIfSet(0, m_bLengthFix, 0, 1, 0);
    pack->ckExchangeIntIfSet(1, m_bAngleFix, 0, 1, 0);
    pack->ckExchangeDouble(2, m_dLength, 0.000001, 1e15, 100.0);
    // The mode is exchanged before the angle, out of slot order, because it decides the range the
    // angle is held to.
    pack->ckExchangeInt(4, m_nAngleMode, 0, 1, 0);
    if (m_nAngleMode == 0)
        pack->ckExchangeDouble(3, m_dAngle, 0.0, 180.0, 0.0);
    else
        pack->ckExchangeDouble(3, m_dAngle, -360.0, 360.0, 0.0);
    pack->ckExchangeInt(8, m_bRelative, 0, 1, 0);
    // Relative input exists only in a run. When it is on, its settings override whatever was
    // exchanged above, the same ones that OnBarRelative makes.
    if (!m_bContinuous) m_bRelative = 0;
    if (m_bRelative) {
        m_dAngle = 90.0;
        m_bTangentToggle = 0;
        m_bLengthFix = 0;
        m_bAngleFix = 1;
        m_nAngleMode = 0;
    }
    return 1;
}

void CKOpInLine::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 0:
        if (ckCanFixLength()) {
            // The value is written to the bar and the handler reads it back, so commands and
            // clicks share one path. The value is cut to an integer first: 0.9 counts as off.
            BOOL on = int(value) != 0;
            ckExCheck(this, 0, kItemLength, on);
            OnBarLengthFix();
        }
        return;
    case 1:
        if (ckCanFixAngle()) {
            BOOL on = int(value) != 0;
            ckExCheck(this, 0, kItemAngle, on);
            OnBarAngleFix();
        }
        return;
    case 50:
        OnBarLoadStyle();
        return;
    case 100:
        OnBarTangent();
        return;
    case 101: {
        BOOL on = !m_bLengthFix;
        ckExCheck(this, 0, kItemLength, on);
        OnBarLengthFix();
        return;
    }
    case 102: {
        BOOL on = !m_bAngleFix;
        ckExCheck(this, 0, kItemAngle, on);
        OnBarAngleFix();
        return;
    }
    case 103:
    case 104: {
        // 103 selects mode 0 and 104 mode 1; ckUpdateCmdUI uses the same offset for the check
        // marks.
        int m = index - 103;
        ckExComboIndex(this, 0, kItemAngleMode, m);
        OnBarAngleMode();
        ckSetFocusCtrl(kItemAngle, 0);
        return;
    }
    case 105: {
        BOOL on = !m_bRelative;
        ckExCheck(this, 0, kItemRelative, on);
        OnBarRelative();
        return;
    }
    default:
        CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInLine::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // Relative input keeps its steps of 90 degrees, so the angle commands are disabled while it is
    // on.
    const BOOL angleOk = !m_bRelative && ckCanFixAngle();
    switch (index) {
    case 0: cmdUI->Enable(ckCanFixLength()); return;
    case 1: cmdUI->Enable(angleOk); return;
    case 100:
        cmdUI->Enable(!m_bRelative);
        cmdUI->SetCheck(m_bTangentToggle);
        return;
    case 101:
        cmdUI->Enable(ckCanFixLength() && !m_bRelative);
        cmdUI->SetCheck(m_bLengthFix);
        return;
    case 102:
        cmdUI->Enable(angleOk);
        cmdUI->SetCheck(m_bAngleFix);
        return;
    case 103:
    case 104:
        cmdUI->Enable(angleOk);
        cmdUI->SetCheck(m_nAngleMode == index - 103);
        return;
    case 105:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_bRelative);
        return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}
