/*
 * Builds circles and arcs from up to three inputs, where an input is a point, a tangent entity or
 * a given size. Pointer moves and steps fill shared points, kinds and held tangents; m_nPoint
 * counts the inputs taken, and ckCalcCircle turns them into m_circ. A made circle goes to
 * ckOnCircleDone, which in the circle command adds a copy to the drawing and starts over. The arc
 * command reuses that path but overrides ckOnCircleDone: it keeps the circle as a temporary entity
 * and takes two more steps for the start and end directions. Bar handlers and value commands lead
 * into the same steps, so kinds and lock must be set before ckOnStep runs.
 */
#include "cmd/ops/draw/op_in_circle.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/num_util.h"
#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/line_cross.h"
#include "db/geom/reg2d.h"
#include "db/geom/tangent_circ.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_work_memo.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Serves both as the smallest radius a circle may have and as the tolerance below which two
// positions count as the same.
constexpr double kCircZero = 1e-6;
constexpr double kCircPi = 3.14159265358979323846;
constexpr double kCircDegPerRad = 57.29577951308232;
constexpr double kCircRadPerDeg = 0.017453292519943295;
constexpr UINT kCircMkShift = 0x4;
// Put into m_uNaviEnt by ckClearNaviState while a tangent candidate lies under the pointer; 0
// stands there otherwise.
constexpr unsigned kCircNaviTangent = 0xA00;
// Bar items of the commands.
enum CircBarItem : int {
    // These values repeat the first field of the bar tables below and the bare ids in the message
    // maps, so a number changed here has to change there too.
    kCircItemRepeat = 7,
    kCircItemFinish = 23,
    kCircItemRadiusMode = 46,
    kCircItemEndMode = 47,
    kCircItemTangent = 51,
    kCircItemLoadStyle = 60,
    kCircItemRadius = 164,
    kCircItemDiameter = 166,
    kCircItemArcLength = 167,
    kCircItemStartAngle = 174,
    kCircItemEndAngle = 175
};

// The option bars: compass or ruler, radius or diameter.
#define TVAN_CIRC_ATTRS                                                                                                \
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr}, {98, 54, 0, 0, {}, nullptr},                             \
        {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr},                          \
        {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"}, {1, 8, 0, 0, {}, nullptr},                                     \
        {51, 0, 0, 0, rbBitmap(9026), u"接物"}, {1, 8, 0, 0, {}, nullptr}
// The box argument is the id of the value field, 164 for a radius and 166 for a diameter.
// ckGetRBarDef hands the tables out as bare pointers without a length, so the all-zero item at the
// end has to stay last.
#define TVAN_CIRC_SIZE(box)                                                                                            \
    {1, 4, 0, 0, {}, nullptr}, {46, 21, 0, 0, rbText(u"半径\n直径"), nullptr}, {4, 0, 0, 0, rbText(u":"), nullptr},   \
        {box, 44, 0, 0, {}, nullptr}, {109, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}
#define TVAN_CIRC_REPEAT {7, 30, 0, 0, rbText(u"反復"), nullptr}
#define TVAN_CIRC_FINISH {23, 30, 0, 0, rbText(u"終了"), nullptr}

// Compass bars carry the repeat switch, ruler bars the finish button in the same place. That
// matches the handlers, which force m_bRepeat to 0 when ckIsCompass is false.
const CKRBarItemDef kCircBarCompassR[] = {TVAN_CIRC_ATTRS, TVAN_CIRC_REPEAT, TVAN_CIRC_SIZE(164)};
const CKRBarItemDef kCircBarCompassD[] = {TVAN_CIRC_ATTRS, TVAN_CIRC_REPEAT, TVAN_CIRC_SIZE(166)};
const CKRBarItemDef kCircBarRulerR[] = {TVAN_CIRC_ATTRS, TVAN_CIRC_FINISH, TVAN_CIRC_SIZE(164)};
const CKRBarItemDef kCircBarRulerD[] = {TVAN_CIRC_ATTRS, TVAN_CIRC_FINISH, TVAN_CIRC_SIZE(166)};

// The arc phase: the attributes, repeat for the compass arc, the start angle and the end box.
#define TVAN_ARC_ATTRS                                                                                                 \
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr}, {98, 54, 0, 0, {}, nullptr},                             \
        {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr}
// The three text lines of item 47 follow the values of m_nEndMode: 0 is the end angle, 1 the
// opening counted from the start, 2 the arc length. Modes 0 and 1 share box 175, while mode 2
// needs box 167.
#define TVAN_ARC_ENDS(box, measure)                                                                                    \
    {1, 4, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"開始角:"), nullptr}, {174, 44, 0, 0, {}, nullptr},               \
        {116, 0, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},                                                        \
        {47, 28, 0, 0, rbText(u"終了角\n中心角\n円弧長"), nullptr}, {4, 0, 0, 0, rbText(u":"), nullptr},              \
        {box, 44, 0, 0, {}, nullptr}, {measure, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}

const CKRBarItemDef kArcBarCompassAngle[] = {TVAN_ARC_ATTRS, TVAN_CIRC_REPEAT, TVAN_ARC_ENDS(175, 117)};
const CKRBarItemDef kArcBarCompassLength[] = {TVAN_ARC_ATTRS, TVAN_CIRC_REPEAT, TVAN_ARC_ENDS(167, 112)};
const CKRBarItemDef kArcBarRulerAngle[] = {TVAN_ARC_ATTRS, TVAN_ARC_ENDS(175, 117)};
const CKRBarItemDef kArcBarRulerLength[] = {TVAN_ARC_ATTRS, TVAN_ARC_ENDS(167, 112)};
#undef TVAN_CIRC_ATTRS
#undef TVAN_CIRC_SIZE
#undef TVAN_CIRC_REPEAT
#undef TVAN_CIRC_FINISH
#undef TVAN_ARC_ATTRS
#undef TVAN_ARC_ENDS

// The arguments are the kinds of the three inputs; one left out becomes 1, so a list of two
// entries gives 1 as its third kind.
const CKOpMakerRegistration kRegInCircle("CKOpInCircle", [](const std::vector<int>& args) -> CKOperate* {
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 1; };
    return new CKOpInCircle(arg(0), arg(1), arg(2));
});
const CKOpMakerRegistration kRegInArc("CKOpInArc", [](const std::vector<int>& args) -> CKOperate* {
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 1; };
    return new CKOpInArc(arg(0), arg(1), arg(2));
});

double circDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Common gate of the kCircleBy functions: out is written only when the radius and centre are
// usable, so a construction that returns 0 leaves the previous circle as it was.
bool circSet(CZlCirc& out, const tagDVT2D& centre, double radius) {
    // The comparison is negated on purpose: NaN fails radius >= kCircZero and is refused along
    // with 0 and negative values. The finite tests then stop infinite results of nearly degenerate
    // input.
    if (!(radius >= kCircZero) || !std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return false;
    out.vc = centre;
    out.r = radius;
    return true;
}

// The projection of p onto ent (its nearest point), or false.
bool circProject(CZlEnt* ent, const tagDVT2D& p, tagDVT2D& out) { return ent && ent->ckGetNearPrjVt(&p, &out); }

// Degrees in [0, 360) of point q about c; exactly vertical differences give 90 or 270.
double arcAngleOf(const tagDVT2D& c, const tagDVT2D& q) {
    const double dx = q.x - c.x, dy = q.y - c.y;
    // Avoids atan2 for a vertical direction, so 90 and 270 come out without rounding. A point
    // equal to the centre also ends here and gives 270, so callers that need a real direction must
    // rule that case out first.
    if (dx == 0.0) return dy > 0.0 ? 90.0 : 270.0;
    double a = std::atan2(dy, dx) * kCircDegPerRad;
    // atan2 gives -180 to 180 degrees; q at (-1, -1) from c at (0, 0) gives -135, which becomes
    // 225.
    if (a < 0.0) a += 360.0;
    return a;
}

} // namespace

// Folds an angle into one turn. fmod keeps the sign of its first argument, hence the correction
// below: 725 gives 5, and -30 stays -30 and then becomes 330.
double kNormDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0.0) a += 360.0;
    // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added; it is returned
    // as 0 to keep the result below 360.
    return a >= 360.0 ? 0.0 : a;
}

// ---- the style load ----

int ckReadStyleFile(CKOperate* op, int family, int mode, CZlDef& def) {
    // The result is -1 without a command or base, when the read fails or when no file was chosen;
    // otherwise it is the reader's own code, which the caller has to check.
    if (!op || !op->ckGetBase()) return -1;
    // The folder is remembered under the command id, so two commands with different ids keep
    // separate starting folders.
    const unsigned kind = unsigned(op->ckGetCmdID());
    QString start;
    {
        // The memo lives for this block alone, so it is gone before the reader runs and before a
        // second one writes the new folder.
        CkProfileWorkMemo memo;
        start = memo.GetLastStylePath(kind);
    }
    // A folder starts the dialog in itself.
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    // The reader gets def already filled with the defaults of the base. The assignment replaces
    // what the caller had in it even when the read then fails, so def counts only with a result of
    // 0 or more.
    def = *op->ckGetBase()->thisDef();
    CqnInitValue reader(op->ckGetBase(), op->ckGetView());
    const int read = reader.ReadData(family, &def, mode, start);
    if (read < 0 || reader.m_strFile.isEmpty()) return -1;
    {
        CkProfileWorkMemo memo;
        // absolutePath drops the file name and, except for a root folder, ends without a slash,
        // which is why the slash is appended when the path is read back above.
        memo.WriteLastStylePath(kind, QFileInfo(reader.m_strFile).absolutePath());
    }
    return read;
}

void ckApplyStyleAttr(_CZlEntAttr* attr, const CZlDef& def) {
    attr->m_mcColor1 = def.ckGetDefColor();
    attr->m_byPen1 = def.ckGetDefPen();
    attr->m_byLType = def.ckGetDefLType();
    attr->m_byColorC = def.ckGetDefColorC();
    // Mode 1 clears the CLINE flag and other modes set it, so the flag afterwards depends on the
    // style alone and not on what attr held before.
    if (def.ckGetDefRCmode() == 1)
        attr->m_wFlag &= WORD(~_CZlEntAttr::CLINE);
    else
        attr->m_wFlag |= _CZlEntAttr::CLINE;
}

int ckLoadStyle(CKOperate* op) {
    if (!op || !op->ckGetBase()) return 0;
    _CZlEntAttr* attr = op->ckGetEntAttr(0);
    if (!attr) return 0;
    CZlDef def;
    // Only the all-items record carries the general attributes.
    if (ckReadStyleFile(op, 0, 0, def) != 0) return 0;
    // attr belongs to the running command and def is a local copy, so loading a style changes what
    // this command draws and leaves the defaults of the base alone.
    ckApplyStyleAttr(attr, def);
    op->ckUpdateRBar(0, 0);
    return 1;
}

// ---- constructions ----

int kCircleByCentreRadius(double radius, const tagDVT2D& centre, CZlCirc& out) {
    return circSet(out, centre, radius) ? 1 : 0;
}

int kCircleByCentrePoint(const tagDVT2D& centre, const tagDVT2D& point, CZlCirc& out) {
    return circSet(out, centre, circDist(centre, point)) ? 1 : 0;
}

int kCircleByDiameter(const tagDVT2D& a, const tagDVT2D& b, CZlCirc& out) {
    // The midpoint is the centre and the radius is measured from it to a: (0, 0) and (6, 8) give
    // centre (3, 4) and radius 5. Coinciding points give radius 0, which circSet refuses.
    const tagDVT2D m{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    return circSet(out, m, circDist(m, a)) ? 1 : 0;
}

int kCircleByRadius2Points(double radius, const tagDVT2D& a, const tagDVT2D& b, CZlCirc& out) {
    // Tested before the solver is called, so a zero, negative or NaN radius does not reach its
    // arithmetic.
    if (!(radius >= kCircZero)) return 0;
    tagDVT2D c{0.0, 0.0};
    if (!kCalCirc2PR(radius, &a, &b, &c)) return 0;
    return circSet(out, c, radius) ? 1 : 0;
}

int kCircleBy3Points(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, CZlCirc& out) {
    tagDVT2D centre{0.0, 0.0};
    double r = 0.0;
    if (!kCalCirc3P(&a, &b, &c, &centre, &r)) return 0;
    return circSet(out, centre, r) ? 1 : 0;
}

int kCircleByCentreTangent(const tagDVT2D& centre, const tagDVT2D& pick, CZlEnt* ent, CZlCirc& out,
                           tagDVT2D* touch) {
    tagDVT2D t{0.0, 0.0};
    double r = 0.0;
    if (!ent || !_kCalcTangentCircCT(&centre, &pick, ent, &t, &r) || !circSet(out, centre, r)) return 0;
    // Written on success only, so after a result of 0 the caller's touch point still has its old
    // value.
    if (touch) *touch = t;
    return 1;
}

int kCircleByRadius2Tangents(double radius, const tagDVT2D& pick0, const tagDVT2D& pick1, CZlEnt* e0, CZlEnt* e1,
                             CZlCirc& out) {
    if (!(radius >= kCircZero) || !e0 || !e1) return 0;
    // work is room for the solver's own points; only the centre is used from here on.
    tagDVT2D work[4], c{0.0, 0.0};
    if (!_kCalcTangentCircR2T(radius, &pick0, &pick1, e0, e1, work, &c)) return 0;
    return circSet(out, c, radius) ? 1 : 0;
}

int kCircleBy2PointsTangent(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& pick, CZlEnt* ent, CZlCirc& out) {
    if (!ent) return 0;
    tagDVT2D work[4], c{0.0, 0.0};
    double r = 0.0;
    if (!_kCalcTangentCirc2PT(&a, &b, &pick, ent, work, &c, &r)) return 0;
    return circSet(out, c, r) ? 1 : 0;
}

int kCircleBy2TangentsPoint(const tagDVT2D& pick0, const tagDVT2D& pick1, const tagDVT2D& point, CZlEnt* e0,
                            CZlEnt* e1, CZlCirc& out) {
    if (!e0 || !e1) return 0;
    tagDVT2D work[4], c{0.0, 0.0};
    double r = 0.0;
    if (!_kCalcTangentCirc2TP(&pick0, &pick1, &point, e0, e1, work, &c, &r)) return 0;
    return circSet(out, c, r) ? 1 : 0;
}

int kCircleByRadiusTangentPoint(double radius, const tagDVT2D& pick, const tagDVT2D& point, CZlEnt* ent,
                                CZlCirc& out) {
    if (!(radius >= kCircZero) || !ent) return 0;
    tagDVT2D q{0.0, 0.0};
    // The solver wants a point on the entity as well as the raw pick, so the pick is projected
    // first; without a projection there is no circle.
    if (!circProject(ent, pick, q)) return 0;
    tagDVT2D work[4], c{0.0, 0.0};
    if (!_kCalcTangentCircRTP(radius, &pick, &point, &q, ent, work, &c)) return 0;
    return circSet(out, c, radius) ? 1 : 0;
}

int kCircleBy3Tangents(const tagDVT2D& pick0, const tagDVT2D& pick1, const tagDVT2D& pick2, CZlEnt* e0, CZlEnt* e1,
                       CZlEnt* e2, CZlCirc& out) {
    if (!e0 || !e1 || !e2) return 0;
    tagDVT2D work[4], c{0.0, 0.0};
    double r = 0.0;
    if (!_kCalcTangentCirc3T(&pick0, &pick1, &pick2, e0, e1, e2, work, &c, &r)) return 0;
    return circSet(out, c, r) ? 1 : 0;
}

// Takes points[0] and points[1] as directions from the centre and puts the arc's ends where those
// directions meet its circle. The centre and radius of arc must be set before the call.
int kSetArcEndsByDir(CZlArc& arc, const tagDVT2D* points) {
    if (!points) return 0;
    const tagDVT2D c = arc.vc();
    const double r = arc.r;
    tagDVT2D ends[2];
    for (int i = 0; i < 2; ++i) {
        // Scales the direction to the radius: with centre (0, 0), radius 5 and point (6, 8), d is
        // 10 and the end becomes (3, 4). A point on the centre has no direction and would divide
        // by zero.
        const double d = circDist(points[i], c);
        if (d < kCircZero) return 0;
        ends[i] = {c.x + r * (points[i].x - c.x) / d, c.y + r * (points[i].y - c.y) / d};
    }
    // Both ends are worked out before either is stored, so a bad second point does not leave the
    // arc half changed.
    arc.vs() = ends[0];
    arc.ve() = ends[1];
    const double dx = ends[1].x - ends[0].x, dy = ends[1].y - ends[0].y;
    // The limit applies to the squared distance, so ends less than 0.001 apart return 0. They are
    // stored already at this point, and callers rely on it: the preview and the start angle read
    // them despite the 0.
    if (dx * dx + dy * dy < 1e-6) return 0;
    arc.ckCalReg2D(nullptr, nullptr);
    return 1;
}

// ---- the circle command: life cycle ----

CKOpInCircle::CKOpInCircle(int kind0, int kind1, int kind2)
    : m_aKind{kind0, kind1, kind2}, m_aKindDef{kind0, kind1, kind2} {
    // m_aKind is overwritten as the steps go, while m_aKindDef keeps the kinds the command was
    // made with, so that going back or starting over can restore them.
    m_circ.r = m_dRadius;
    ckSetOverlayMode(1);
}

CKOpInCircle::~CKOpInCircle() {
    // The two copies were made by ckHoldTangent and belong to the command. The entities in m_navi
    // and m_pTan0/m_pTan1 belong to the drawing and must not be deleted here.
    if (m_pTanCopy0) m_pTanCopy0->ckDel();
    if (m_pTanCopy1) m_pTanCopy1->ckDel();
    m_pTanCopy0 = m_pTanCopy1 = nullptr;
}

BOOL CKOpInCircle::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    // Five places are the minimum because the arc command also keeps its start and end directions
    // in pt(3) and pt(4), after the three circle inputs.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax < 5 ? 5 : pointMax, autoFlags)) return 0;
    m_circ.ckLoadDefAttr(base, 0xffff);
    if (m_pvtPoint) pt(2) = pt(1) = pt(0) = m_circ.vc;
    m_navi.coClearEntTans();
    m_pTan0 = m_pTan1 = nullptr;
    return 1;
}

BOOL CKOpInCircle::ckRestart(int flag) {
    // Cleared before the base class runs, so that virtual functions it may call see the command at
    // its first input.
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

BOOL CKOpInCircle::ckReset(BOOL restart) { return CKOperate::ckReset(restart); }

UINT CKOpInCircle::ckGetEndMenuID() { return ckGetCmdNameID() == 10003 ? 426 : 425; }

_CZlEntAttr* CKOpInCircle::ckGetEntAttr(int kind) {
    (void)kind;
    // The circle under construction holds the attributes itself, and ckOnCircleDone duplicates
    // this very object into the drawing.
    return &m_circ;
}

void CKOpInCircle::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_circ.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

int CKOpInCircle::ckGetUndoMode() { return (m_navi.m_pcTanEnt[0] || m_navi.m_pcTanEnt[1]) ? 1 : 0; }

// ---- kinds and counts ----

int CKOpInCircle::ckGetInputKind(int index) {
    // A negative index asks for the input now being given.
    if (index < 0) index = m_nPoint;
    // Indexes above 2 read the third kind, so the call stays within the table even after the last
    // input.
    const int stored = m_aKind[index <= 0 ? 0 : (index == 1 ? 1 : 2)];
    // Shift and the tangent switch affect just the input in progress, and not a radius or a first
    // centre. Once m_nPoint has moved on, the stored kind is what counts, so ckOnStep must write
    // KIND_TANGENT into m_aKind before it raises m_nPoint.
    if (index == m_nPoint && stored != KIND_RADIUS && !(index == 0 && stored == KIND_CENTRE)) {
        const bool shift = kIsShiftDown() || (UINT(m_navi.m_uMouseFlags) & kCircMkShift);
        if (shift || m_bTangentMode) return KIND_TANGENT;
    }
    return stored;
}

int CKOpInCircle::ckGetInputCount() {
    // As the kinds take Shift into account, the count can change between two calls with no step in
    // between: a diameter end and a point need 2 inputs, but with Shift held at the first input
    // they read as tangent and point and need 3.
    const int k0 = ckGetInputKind(0), k1 = ckGetInputKind(1);
    const bool lock = m_bRadiusLock != 0;
    const auto pointOrTangent = [](int k) { return k == KIND_POINT || k == KIND_TANGENT; };
    // A locked radius stands in for one input: a centre alone is enough, and two points or
    // tangents need no third. Three plain points take 3 inputs unlocked and 2 locked.
    if (lock && k0 == KIND_CENTRE) return 1;
    if (!lock && k0 == KIND_CENTRE && k1 == KIND_RADIUS) return 2;
    if (lock && (pointOrTangent(k0) || pointOrTangent(k1))) return 2;
    switch (k0) {
    case KIND_CENTRE: return pointOrTangent(k1) ? 2 : 3;
    case KIND_POINT:
    case KIND_TANGENT: return (k1 == KIND_DIAMETER || k1 == KIND_CENTRE) ? 2 : 3;
    case KIND_DIAMETER: return pointOrTangent(k1) ? 2 : 3;
    default: return 3;
    }
}

BOOL CKOpInCircle::ckIsInputDone() { return m_nPoint >= ckGetInputCount() ? 1 : 0; }

BOOL CKOpInCircle::ckIsRadiusLockAllowed() {
    // A diameter end or a typed radius already fixes the size, so a lock on top of it would define
    // the circle twice.
    const auto given = [](int k) { return k == KIND_DIAMETER || k == KIND_RADIUS; };
    switch (m_nPoint) {
    case 0: return 1;
    case 1: return given(ckGetInputKind(0)) ? 0 : 1;
    case 2: return (given(ckGetInputKind(0)) || given(ckGetInputKind(1))) ? 0 : 1;
    default: return 0;
    }
}

void CKOpInCircle::ckSetInputKind(int kind) {
    ckRedrawOpe(0);
    switch (m_nPoint) {
    // The kinds after the one being set go back to their defaults, so a later choice made for the
    // earlier kind is not combined with the new one.
    case 0:
        m_aKind[0] = kind;
        m_aKind[1] = m_aKindDef[1];
        m_aKind[2] = m_aKindDef[2];
        break;
    case 1:
        m_aKind[1] = kind;
        m_aKind[2] = m_aKindDef[2];
        break;
    case 2: m_aKind[2] = kind; break;
    default: break;
    }
}

BOOL CKOpInCircle::ckIsPmodeEnabled() {
    const int k = ckGetInputKind(-1);
    return (k == KIND_CENTRE || k == KIND_POINT || k == KIND_DIAMETER) ? 1 : 0;
}

UINT CKOpInCircle::ckGetStepMessageID() {
    switch (ckGetInputKind(-1)) {
    case KIND_CENTRE: return 10710;
    case KIND_POINT: return 10775;
    case KIND_TANGENT: return 10712;
    case KIND_DIAMETER: return 10935;
    default: return 0;
    }
}

unsigned CKOpInCircle::ckGetPmodeFlags() { return ckGetInputKind(-1) == KIND_TANGENT ? 2u : 0x201u; }

BOOL CKOpInCircle::ckIsEnableTermpoint() {
    // Finishing early is possible when two inputs are in and could also be the ends of a diameter:
    // two points, or a point and a tangent in either order. ckOnFinish accepts the same pairs, so
    // the two must be changed together.
    if (m_nPoint != 2) return 0;
    const int k0 = m_aKind[0], k1 = m_aKind[1];
    return ((k0 == KIND_POINT && k1 == KIND_POINT) || (k0 == KIND_POINT && k1 == KIND_TANGENT) ||
            (k0 == KIND_TANGENT && k1 == KIND_POINT))
               ? 1
               : 0;
}

tagDVT2D* CKOpInCircle::ckGetStepBasePointPtr() {
    if (m_nPoint != 1 || ckGetInputKind(1) != KIND_POINT) return nullptr;
    const int k0 = ckGetInputKind(0);
    return (k0 == KIND_CENTRE || k0 == KIND_POINT) ? &m_vtFirst : nullptr;
}

// ---- the construction table ----

int CKOpInCircle::ckCalcCircle(const tagDVT2D* points, CZlEnt* const* ents, int preview) {
    // m_nPoint must be the number of inputs before the newest one: with m_nPoint at 1, points[0]
    // and points[1] are both valid. That is why the steps call this before they raise the count
    // and ckSetRadiusLock lowers it for the call.
    if (!points || !ents) return 0;
    const int k0 = ckGetInputKind(0), k1 = ckGetInputKind(1), k2 = ckGetInputKind(2);
    const tagDVT2D &p0 = points[0], &p1 = points[1], &p2 = points[2];
    CZlEnt *e0 = ents[0], *e1 = ents[1], *e2 = ents[2];
    const double R = m_dRadius;
    const bool lock = m_bRadiusLock != 0;
    if (lock && k0 == KIND_CENTRE) return kCircleByCentreRadius(R, p0, m_circ);
    // Without a locked radius and a centre, one input defines no circle.
    if (m_nPoint < 1) return 0;
    const auto isPoint = [](int k) { return k == KIND_POINT; };
    const auto isTan = [](int k) { return k == KIND_TANGENT; };
    if (m_nPoint == 1 || lock) {
        if (lock) {
            if (isPoint(k0) && isPoint(k1)) return kCircleByRadius2Points(R, p0, p1, m_circ);
            if ((isPoint(k0) && isTan(k1)) || (isTan(k0) && isPoint(k1))) {
                // The helper takes the tangent pick first and the point second, so the pair is
                // swapped when the point was given first.
                const bool tanFirst = isTan(k0);
                const int made = tanFirst ? kCircleByRadiusTangentPoint(R, p0, p1, e0, m_circ)
                                          : kCircleByRadiusTangentPoint(R, p1, p0, e1, m_circ);
                // For the preview a circle through the raw positions is put into m_circ, but the
                // result stays 0. ckOnDrawOpe then draws it dotted, as a hint and not as a result.
                if (!made && preview) kCircleByRadius2Points(R, p0, p1, m_circ);
                return made;
            }
            if (isTan(k0) && isTan(k1)) return kCircleByRadius2Tangents(R, p0, p1, e0, e1, m_circ);
            return 0;
        }
        if (k0 == KIND_CENTRE) {
            if (isPoint(k1)) return kCircleByCentrePoint(p0, p1, m_circ);
            if (isTan(k1)) {
                tagDVT2D touch{0.0, 0.0};
                const int made = kCircleByCentreTangent(p0, p1, e1, m_circ, &touch);
                // The pointer position is replaced by the real point of contact on the entity.
                if (made && m_pvtPoint) pt(1) = touch;
                if (!made && preview) kCircleByCentrePoint(p0, p1, m_circ);
                return made;
            }
            if (k1 == KIND_RADIUS) return kCircleByCentreRadius(R, p0, m_circ);
            return 0;
        }
        tagDVT2D q{0.0, 0.0};
        if (k0 == KIND_DIAMETER) {
            if (isPoint(k1)) return kCircleByDiameter(p0, p1, m_circ);
            // The far end of the diameter is the point of the entity nearest to the given end. For
            // p0 at (0, 0) and a line x = 4 it is (4, 0), so the centre is (2, 0), the radius is 2
            // and the circle touches the line there.
            if (isTan(k1)) return circProject(e1, p0, q) ? kCircleByDiameter(p0, q, m_circ) : 0;
            return 0;
        }
        // The mirrored case, where the second input is the diameter end. ckOnFinish sets these
        // kinds when a tangent was followed by a point.
        if (k1 == KIND_DIAMETER) {
            if (isPoint(k0)) return kCircleByDiameter(p0, p1, m_circ);
            if (isTan(k0)) return circProject(e0, p1, q) ? kCircleByDiameter(q, p1, m_circ) : 0;
        }
        // Two plain points or tangents without a lock land here. The 0 is no error: ckOnStep sees
        // that three inputs are needed and goes on to the third.
        return 0;
    }
    // Three inputs.
    int made = 0;
    const bool t0 = isTan(k0), t1 = isTan(k1), t2 = isTan(k2);
    // Centre, radius and diameter kinds have no construction from three inputs, so each kind must
    // be a point or a tangent.
    const bool valid = (t0 || isPoint(k0)) && (t1 || isPoint(k1)) && (t2 || isPoint(k2));
    if (valid) {
        // The eight mixes of point and tangent share four helpers. These take points before
        // tangents, except that the helper for two tangents takes the point last, so arguments are
        // reordered: point, tangent, point passes p0 and p2 as the points and p1 with e1 as the
        // tangent.
        if (!t0 && !t1 && !t2)
            made = kCircleBy3Points(p0, p1, p2, m_circ);
        else if (!t0 && !t1 && t2)
            made = kCircleBy2PointsTangent(p0, p1, p2, e2, m_circ);
        else if (!t0 && t1 && !t2)
            made = kCircleBy2PointsTangent(p0, p2, p1, e1, m_circ);
        else if (t0 && !t1 && !t2)
            made = kCircleBy2PointsTangent(p1, p2, p0, e0, m_circ);
        else if (!t0 && t1 && t2)
            made = kCircleBy2TangentsPoint(p1, p2, p0, e1, e2, m_circ);
        else if (t0 && !t1 && t2)
            made = kCircleBy2TangentsPoint(p0, p2, p1, e0, e2, m_circ);
        else if (t0 && t1 && !t2)
            made = kCircleBy2TangentsPoint(p0, p1, p2, e0, e1, m_circ);
        else
            made = kCircleBy3Tangents(p0, p1, p2, e0, e1, e2, m_circ);
    }
    // As with two inputs, the preview falls back to the circle through the three raw positions
    // while the result still says 0.
    if (!made && preview) kCircleBy3Points(p0, p1, p2, m_circ);
    return made;
}

// ---- tangent entities ----

CZlEnt* CKOpInCircle::ckTangentAt(const tagDVT2D& point) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* found = nullptr;
    int index = -1;
    if (!grp->ckSelObjTangent(&point, &found, &index, 0, 1, 1, 0)) return nullptr;
    // The group's temporary entity is helper geometry, such as the circle the arc command
    // registers, and must not become a tangent input.
    if (grp->ckIsTmpEnt(found)) return nullptr;
    return found;
}

void CKOpInCircle::ckHoldTangent(int index, CZlEnt* ent) {
    // Takes index 0 or 1. The copy is owned here and is what ckOnDrawOpe draws; m_navi and
    // m_pTan0/m_pTan1 merely point at the entity of the drawing. A null ent releases the copy and
    // clears the pointers, which is how ckDropTangent works.
    CZlEnt*& copy = index == 0 ? m_pTanCopy0 : m_pTanCopy1;
    if (copy) copy->ckDel();
    copy = ent ? static_cast<CZlEnt*>(ent->ckDup(ckThisEntGrp())) : nullptr;
    m_navi.m_pcTanEnt[index] = ent;
    (index == 0 ? m_pTan0 : m_pTan1) = ent;
}

void CKOpInCircle::ckDropTangent(int index) { ckHoldTangent(index, nullptr); }

// ---- steps ----

int CKOpInCircle::ckOnStep() {
    // With the inputs complete there is nothing left to take, so the step goes straight to the
    // base class.
    if (!m_pvtPoint || m_nPoint >= ckGetInputCount()) return CKOperate::ckOnStep();
    const tagDVT2D input = m_vtInput;
    if (m_nPoint == 0) {
        m_vtFirst = input;
        if (ckGetInputKind(0) == KIND_TANGENT) {
            CZlEnt* ent = ckTangentAt(m_vtFirst);
            // No entity under the pointer: m_nPoint stays as it is and the same input is asked for
            // again.
            if (!ent) return CKOperate::ckOnStep();
            ckHoldTangent(0, ent);
            m_aKind[0] = KIND_TANGENT;
        }
        pt(0) = m_vtFirst;
        ckSetCurPoint(input);
        // The places not given yet repeat the first point, so ckCalcCircle can bind its references
        // to real values.
        const tagDVT2D points[3] = {m_vtFirst, m_vtFirst, m_vtFirst};
        CZlEnt* const ents[3] = {m_navi.m_pcTanEnt[0], nullptr, nullptr};
        const int made = ckCalcCircle(points, ents, 0);
        // Records what a repeated run keeps: 0 means the first input came first, 1 means the
        // radius was typed first. A value set earlier stays.
        if (m_nRepeatFrom == -1) m_nRepeatFrom = 0;
        // Raised before ckOnCircleDone, because ckStartOver inside it sets the count for the next
        // circle; an assignment afterwards would undo that.
        m_nPoint = 1;
        if (made) ckOnCircleDone();
    } else if (m_nPoint == 1) {
        const bool typed = ckGetInputKind(1) == KIND_RADIUS;
        // A second click on the first point is ignored, since it would give a radius of 0. A typed
        // radius needs no second position and is let through.
        if (!typed && std::fabs(input.x - pt(0).x) < kCircZero && std::fabs(input.y - pt(0).y) < kCircZero)
            return CKOperate::ckOnStep();
        m_vtSecond = input;
        // ckOnFinish replays this step with the second tangent still held; in that case the entity
        // is kept and not picked again.
        if (ckGetInputKind(1) == KIND_TANGENT && !m_navi.m_pcTanEnt[1]) {
            CZlEnt* ent = ckTangentAt(m_vtSecond);
            if (!ent) return CKOperate::ckOnStep();
            ckHoldTangent(1, ent);
            m_aKind[1] = KIND_TANGENT;
        }
        const tagDVT2D points[3] = {m_vtFirst, m_vtSecond, m_vtSecond};
        CZlEnt* const ents[3] = {m_navi.m_pcTanEnt[0], m_navi.m_pcTanEnt[1], nullptr};
        const int made = ckCalcCircle(points, ents, 0);
        // Failure matters when these two inputs should have been enough. If a third is still to
        // come, 0 is the normal answer and the step goes on.
        if (!made && (typed || ckGetInputCount() == 2)) {
            // A typed radius counts only where it makes the circle: the step asks again.
            if (typed) m_aKind[1] = m_aKindDef[1];
            return CKOperate::ckOnStep();
        }
        ckSetCurPoint(input);
        m_nPoint = 2;
        if (made) ckOnCircleDone();
    } else if (m_nPoint == 2) {
        // The third entity is needed for this one calculation, so it is passed on directly and no
        // copy is held.
        CZlEnt* ent2 = nullptr;
        if (ckGetInputKind(2) == KIND_TANGENT) {
            ent2 = ckTangentAt(input);
            if (!ent2) return CKOperate::ckOnStep();
            m_aKind[2] = KIND_TANGENT;
        }
        ckSetCurPoint(input);
        const tagDVT2D points[3] = {m_vtFirst, m_vtSecond, input};
        CZlEnt* const ents[3] = {m_navi.m_pcTanEnt[0], m_navi.m_pcTanEnt[1], ent2};
        if (ckCalcCircle(points, ents, 0)) {
            m_nPoint = 3;
            ckOnCircleDone();
        } else {
            // m_nPoint stays at 2, so the third input is asked for again, with its original kind
            // in place of a tangent set just above.
            m_aKind[2] = m_aKindDef[2];
        }
    }
    return CKOperate::ckOnStep();
}

void CKOpInCircle::ckOnCircleDone() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return;
    // The entity count before the addition marks the start of the range to repaint: with 10
    // entities before and one added, both first and the last index below are 10.
    const int first = m_pBase->ckGetEntCn();
    // The addition must lie between ckOnCmdBegin and ckOnCmdEnd so that the base treats it as one
    // command.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    // A duplicate goes into the group, so m_circ stays with the command and can be reshaped for
    // the next circle.
    auto* copy = static_cast<CZlEnt*>(m_circ.ckDup(grp));
    const int index = grp->ckInc(copy, 0, 0, nullptr);
    m_navi.ckAddTouchEnt(index);
    m_pBase->ckOnCmdEnd(1, nullptr);
    ckSetModifiedFlag(1);
    // ckOnFinish and OnBarRadius compare this counter before and after ckOnStep to learn whether a
    // circle came out.
    ++m_nMadeCount;
    ckStartOver();
    ckUpdateViewsHint16(first, m_pBase->ckGetEntCn() - 1, 1);
    ckRedrawOpe(0);
    ckSetCurPoint(m_vtInput);
}

void CKOpInCircle::ckStartOver() {
    ckDropTangent(1);
    m_aKind[1] = m_aKindDef[1];
    m_aKind[2] = m_aKindDef[2];
    m_nPoint = 1;
    // With repeat on and the first input given first, that input is kept and the next circle
    // starts at the second one, for example several radii about one centre. Otherwise the first
    // input is cleared as well.
    if (!m_bRepeat || m_nRepeatFrom != 0) {
        m_navi.m_pcTanEnt[0] = nullptr;
        m_pTan0 = nullptr;
        m_aKind[0] = m_aKindDef[0];
        m_nPoint = 0;
    }
    if (m_pTanCopy0) m_pTanCopy0->ckDel();
    m_pTanCopy0 = nullptr;
    // With repeat on and the radius typed first, the lock survives and the positions start over.
    // In the other cases the compass drops the lock, while the ruler keeps it.
    if (!m_bRepeat || m_nRepeatFrom != 1) {
        if (ckIsCompass()) m_bRadiusLock = 0;
        ckWriteRadiusLock();
    }
    if (!m_bRepeat) m_nRepeatFrom = -1;
}

int CKOpInCircle::ckBackStep(int n) {
    // Cleans up by the count as it is before the base class handles the step back, so this has to
    // come first.
    switch (m_nPoint) {
    case 2:
        ckDropTangent(1);
        m_aKind[1] = m_aKindDef[1];
        m_aKind[2] = m_aKindDef[2];
        break;
    case 1:
        // A radius of 0 makes ckGetPreviewEnt return null, so the old circle is no longer drawn.
        m_circ.r = 0.0;
        ckDropTangent(0);
        m_aKind[0] = m_aKindDef[0];
        m_aKind[1] = m_aKindDef[1];
        break;
    case 0: m_aKind[0] = m_aKindDef[0]; break;
    default: break;
    }
    return CKOperate::ckBackStep(n);
}

// ---- pointer movement and the preview ----

void CKOpInCircle::ckPreview(CZlEnt* current) {
    // Inputs not given yet follow the pointer, and current is the entity under it for the input in
    // progress; tangents taken earlier come from m_navi.
    const tagDVT2D points[3] = {m_vtFirst, m_nPoint >= 1 ? m_vtSecond : m_vtInput, m_vtInput};
    CZlEnt* const ents[3] = {m_nPoint == 0 ? current : m_navi.m_pcTanEnt[0],
                             m_nPoint == 1 ? current : m_navi.m_pcTanEnt[1], m_nPoint == 2 ? current : nullptr};
    m_bPreviewOK = ckCalcCircle(points, ents, 1);
}

void CKOpInCircle::ckOnMovePoint(UINT flags) {
    // Two places are written, so the one after the current input must also lie inside the point
    // buffer.
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint + 1 < m_nPointMax) {
        pt(m_nPoint) = m_vtInput;
        pt(m_nPoint + 1) = m_vtInput;
    }
    if (m_nPoint == 0) m_vtFirst = m_vtInput;
    if (m_nPoint == 1) m_vtSecond = m_vtInput;
    // A tangent input is left out because its preview needs the entity under the pointer, which
    // ckClearNaviState looks up.
    if (ckGetPmodeFlags() != 2 && m_nPoint < ckGetInputCount()) ckPreview(nullptr);
    // The box follows the preview only while the radius is not locked; otherwise a pointer move
    // would overwrite the value that was typed.
    if (!m_bRadiusLock && m_nPoint < ckGetInputCount()) {
        double r = m_circ.r;
        if (m_bDiameter)
            ckExDiameter(this, 0, kCircItemDiameter, r);
        else
            ckExLength2(this, 0, kCircItemRadius, r);
    }
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInCircle::ckClearNaviState() {
    unsigned state = 0;
    m_bPreviewOK = 0;
    // Besides resetting the state, this looks for a tangent candidate under the pointer and
    // previews with it. If none is found, the preview runs with a null entity and can show no more
    // than the dotted fallback.
    if (ckGetInputKind(-1) == KIND_TANGENT && m_nPoint < ckGetInputCount()) {
        const tagDVT2D at = m_vtInput;
        CZlEnt* found = ckTangentAt(at);
        if (found) {
            m_vtCursor = at;
            state = kCircNaviTangent;
        }
        if (m_nPoint == 0) m_vtFirst = at;
        if (m_nPoint == 1) m_vtSecond = at;
        ckPreview(found);
    }
    m_navi.m_uNaviEnt = state;
}

CZlEnt* CKOpInCircle::ckGetPreviewEnt() {
    // Drawn from the last needed input on: a construction from three inputs shows nothing until
    // two have been taken.
    return (m_nPoint >= ckGetInputCount() - 1 && m_circ.r > 0.0) ? &m_circ : nullptr;
}

void CKOpInCircle::ckOnDrawOpe(CKDC& dc) {
    if (m_pTanCopy0) m_pTanCopy0->czDraw(dc);
    if (m_pTanCopy1) m_pTanCopy1->czDraw(dc);
    if (CZlEnt* preview = ckGetPreviewEnt()) {
        // Normal drawing means a click here would make this circle; dotted means the positions are
        // just a hint.
        if (m_bPreviewOK)
            preview->czDraw(dc);
        else if (!ckIsInputDone())
            preview->ckDrawOpZlEntWithFont(&dc, 13, CKDC::sm_ckUI.m_pcPenOpeDot.get());
    }
    if (m_nPoint >= 2 && m_pvtPoint) dc.kDrawOpMarkX(pt(0), 6, CKDC::sm_ckUI.m_pcPenOpe.get(), 0);
}

BOOL CKOpInCircle::ckGetOpeReg2D(CKDReg2D& region) {
    // Gathers the regions of what ckOnDrawOpe draws, so something added to the drawing there needs
    // its region here too. The result is 0 when nothing contributes.
    region.kPreReg();
    bool any = false;
    if (CZlEnt* preview = ckGetPreviewEnt()) {
        CKDReg2D r;
        r.kPreReg();
        if (preview->ckGetReg2D(&r)) {
            region.kExpand(r);
            any = true;
        }
    }
    for (CZlEnt* copy : {m_pTanCopy0, m_pTanCopy1}) {
        if (!copy) continue;
        CKDReg2D r;
        r.kPreReg();
        if (copy->coGetReg2D(&r, ckThisEntGrp())) {
            region.kExpand(r);
            any = true;
        }
    }
    if (m_nPoint >= 2 && m_pvtPoint) {
        region.kExpand(pt(0));
        any = true;
    }
    return any ? 1 : 0;
}

// ---- finish ----

void CKOpInCircle::ckOnInputTermpoint(int arg) {
    (void)arg;
    ckOnFinish();
}

void CKOpInCircle::ckOnFinish() {
    if (m_nPoint != 2) return;
    ckRedrawOpe(0);
    // The stored kinds are kept so they can be put back if the two inputs do not make a circle as
    // a diameter.
    const int k0 = m_aKind[0], k1 = m_aKind[1];
    if ((k0 == KIND_POINT && (k1 == KIND_POINT || k1 == KIND_TANGENT)))
        m_aKind[0] = KIND_DIAMETER;
    else if (k0 == KIND_TANGENT && k1 == KIND_POINT)
        m_aKind[1] = KIND_DIAMETER;
    else
        return;
    const int made = m_nMadeCount;
    // Replays the second step with its original position, since the pointer has moved on. With
    // points (0, 0) and (6, 0) the first kind is now a diameter end, and the step makes centre (3,
    // 0) and radius 3.
    m_vtInput = m_vtSecond;
    m_nPoint = 1;
    ckOnStep();
    // The counter changed, so a circle was made and the next run is already set up; restoring the
    // kinds now would spoil it.
    if (m_nMadeCount != made) return;
    m_aKind[0] = k0;
    m_aKind[1] = k1;
    m_nPoint = 2;
    ckRedrawOpe(0);
}

// ---- the radius box and its lock ----

int CKOpInCircle::ckRadiusItem() const { return m_bDiameter ? kCircItemDiameter : kCircItemRadius; }

void CKOpInCircle::ckWriteRadiusLock() {
    BOOL on = m_bRadiusLock;
    ckExCheck(this, 0, ckRadiusItem(), on);
}

BOOL CKOpInCircle::ckReadRadiusBox(double& radius) {
    radius = m_dRadius;
    return m_bDiameter ? ckExDiameter(this, 1, kCircItemDiameter, radius)
                       : ckExLength2(this, 1, kCircItemRadius, radius);
}

BOOL CKOpInCircle::ckMayLockNow() {
    if (!ckIsRadiusLockAllowed()) return 0;
    return (ckIsCompass() && ckGetInputKind(-1) == KIND_TANGENT) ? 0 : 1;
}

void CKOpInCircle::ckSetRadiusLock(int lock, double radius) {
    if (m_dRadius < kCircZero) lock = 0;
    ckRedrawOpe(0);
    m_dRadius = radius;
    m_bRadiusLock = lock ? 1 : 0;
    if (m_bRadiusLock && (m_nPoint == 1 || m_nPoint == 2) && m_pvtPoint) {
        // The inputs given so far with the locked radius.
        const int step = m_nPoint;
        // ckCalcCircle expects the count before the newest input, so m_nPoint is lowered for the
        // call and put back right after.
        m_nPoint = step - 1;
        const tagDVT2D points[3] = {m_vtFirst, m_vtSecond, m_vtSecond};
        CZlEnt* const ents[3] = {m_navi.m_pcTanEnt[0], step == 2 ? m_navi.m_pcTanEnt[1] : nullptr, nullptr};
        const int made = ckCalcCircle(points, ents, 0);
        m_nPoint = step;
        // The lock can lower the number of inputs needed. With two points taken and a third
        // awaited, the count drops from 3 to 2, so the circle is complete at once.
        if (made && ckGetInputCount() == m_nPoint) {
            if (m_bRepeat) {
                ckSetFocusCtrl(ckRadiusItem(), 0);
                ckRefreshPropSheet(1, 0);
            }
            ckOnCircleDone();
            return;
        }
    }
    ckUpdateOpeDraw(nullptr);
}

void CKOpInCircle::OnBarRadiusLock() {
    if (ckMayLockNow()) {
        BOOL lock = 0;
        double radius = m_dRadius;
        // The box has to hold a readable radius just for switching the lock on; switching it off
        // works without one.
        if (ckExCheck(this, 1, ckRadiusItem(), lock) && (!lock || ckReadRadiusBox(radius)))
            ckSetRadiusLock(lock, radius);
    }
    // Runs in each case, so a click that was refused is reversed in the bar and the box shows the
    // real state.
    ckWriteRadiusLock();
}

void CKOpInCircle::OnBarRadius() {
    double radius = m_dRadius;
    if (!ckReadRadiusBox(radius)) return;
    if (ckMayLockNow()) {
        // The radius came before the first input, so a repeated run keeps the radius and asks for
        // the positions again.
        if (m_nRepeatFrom == -1) m_nRepeatFrom = 1;
        ckSetRadiusLock(1, radius);
        ckWriteRadiusLock();
        return;
    }
    if (m_nPoint != 1 && m_nPoint != 2) return;
    // A radius input of the current step: the circle of that radius where the inputs given
    // make one (a centre), else the value changes nothing.
    if (radius < kCircZero) return;
    // The typed value is tried out: if ckOnStep makes no circle, the old radius and the default
    // kind are put back below.
    const double kept = m_dRadius;
    m_dRadius = radius;
    ckSetInputKind(KIND_RADIUS);
    const int made = m_nMadeCount;
    ckOnStep();
    if (m_nMadeCount == made) {
        m_dRadius = kept;
        // The bound on m_nPoint keeps the index inside the three entries of m_aKind.
        if (m_nPoint <= 2 && m_aKind[m_nPoint] == KIND_RADIUS) m_aKind[m_nPoint] = m_aKindDef[m_nPoint];
    }
}

void CKOpInCircle::OnBarRepeat() {
    // Flips the member and then writes it to the box; the box is not read, so a caller that sets
    // the box beforehand must not change the member too.
    m_bRepeat = m_bRepeat ? 0 : 1;
    BOOL on = m_bRepeat;
    ckExCheck(this, 0, kCircItemRepeat, on);
    if (!m_bRepeat) m_nRepeatFrom = -1;
}

void CKOpInCircle::OnBarRadiusMode() {
    int mode = m_bDiameter;
    if (!ckExComboIndex(this, 1, kCircItemRadiusMode, mode) || mode < 0 || mode > 1) return;
    if (mode == m_bDiameter) return;
    m_bDiameter = mode;
    // Radius and diameter use different bar tables, so the sheet has to change and not just its
    // values.
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 1);
}

void CKOpInCircle::OnBarTangent() {
    m_bTangentMode = m_bTangentMode ? 0 : 1;
    BOOL on = m_bTangentMode;
    ckExCheck(this, 0, kCircItemTangent, on);
    // For command 1102, switching on tangent mode releases the locked radius. Both boxes are
    // cleared, whichever of the two the present bar shows.
    if (ckGetCmdID() == 1102 && m_bTangentMode && m_bRadiusLock) {
        m_bRadiusLock = 0;
        BOOL off = 0;
        ckExCheck(this, 0, kCircItemRadius, off);
        ckExCheck(this, 0, kCircItemDiameter, off);
    }
}

// The leading :: is needed: without it the name finds this member, which takes no argument, and
// not the free function.
void CKOpInCircle::ckLoadStyle() { ::ckLoadStyle(this); }

// ---- the option bar ----

const CKRBarItemDef* CKOpInCircle::ckGetRBarDef() {
    if (ckIsCompass()) return m_bDiameter ? kCircBarCompassD : kCircBarCompassR;
    return m_bDiameter ? kCircBarRulerD : kCircBarRulerR;
}

void CKOpInCircle::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    BOOL repeat = m_bRepeat, lock = m_bRadiusLock, tangent = m_bTangentMode;
    ckDDXCheck(ex, kCircItemRepeat, repeat);
    ckDDXComboIndex(ex, kCircItemRadiusMode, m_bDiameter);
    if (m_bDiameter)
        ckDDXDiameter(ex, kCircItemDiameter, m_dRadius, RBX_ROUNDLEN);
    else
        ckDDXLength2(ex, kCircItemRadius, m_dRadius, RBX_ROUNDLEN);
    // The lock is the check mark of the value box itself, so one item carries both the number and
    // the lock.
    ckDDXCheck(ex, ckRadiusItem(), lock);
    ckDDXCheck(ex, kCircItemTangent, tangent);
    // Direction 1 is the way from the bar to the command. The switches pass through locals and are
    // stored as 0 or 1 here, so filling the bar leaves them unchanged.
    if (ex->m_nDirection == 1) {
        m_bRepeat = repeat ? 1 : 0;
        m_bRadiusLock = lock ? 1 : 0;
        m_bTangentMode = tangent ? 1 : 0;
        if (!ckIsCompass()) m_bRepeat = 0;
    }
}

void CKOpInCircle::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    // A value box has two handlers: its check mark toggles the lock, and a changed number goes to
    // OnBarRadius.
    map.On(kCircItemRadius, CN_COMMAND, [this](UINT) { OnBarRadiusLock(); })
        .On(kCircItemDiameter, CN_COMMAND, [this](UINT) { OnBarRadiusLock(); })
        .On(kCircItemRepeat, CN_COMMAND, [this](UINT) { OnBarRepeat(); })
        .On(kCircItemFinish, CN_COMMAND, [this](UINT) { ckOnFinish(); })
        .On(kCircItemTangent, CN_COMMAND, [this](UINT) { OnBarTangent(); })
        .On(kCircItemLoadStyle, CN_COMMAND, [this](UINT) { ckLoadStyle(); });
    map.On(kCircItemRadius, kChange, [this](UINT) { OnBarRadius(); })
        .On(kCircItemDiameter, kChange, [this](UINT) { OnBarRadius(); })
        .On(kCircItemRadiusMode, kChange, [this](UINT) { OnBarRadiusMode(); });
    for (UINT id : {164u, 166u, 109u, 111u})
        map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(ckIsRadiusLockAllowed()); });
    map.OnUpdate(kCircItemFinish, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); });
    map.OnUpdate(kCircItemTangent, [](CCmdUI* ui) { ui->Enable(1); });
    CKOperate::ckBuildMsgMap(map);
}

// ---- remembered values and value commands ----

int CKOpInCircle::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The first argument is the slot of the remembered value, followed further on by limits and
    // default. Slots 0 to 3 are taken here and the arc command adds 4, so a renumbering would mix
    // up remembered values.
    pack->ckExchangeIntIfSet(0, m_bRadiusLock, 0, 1, 0);
    pack->ckExchangeIntIfSet(1, m_bRepeat, 0, 1, 0);
    pack->ckExchangeInt(2, m_bDiameter, 0, 1, 0);
    pack->ckExchangeDouble(3, m_dRadius, 0.000001, 1e15, 100.0);
    m_circ.r = m_dRadius;
    // The ruler has no repeat switch, so a remembered 1 must not take effect where it could not be
    // turned off.
    if (!ckIsCompass()) m_bRepeat = 0;
    return 1;
}

void CKOpInCircle::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 0: {
        // The value is written to the box and the bar handler then reads it back, so this path
        // obeys the same lock rules as a click.
        BOOL on = int(value) != 0;
        ckExCheck(this, 0, ckRadiusItem(), on);
        OnBarRadiusLock();
        return;
    }
    case 2: {
        BOOL on = int(value) != 0;
        ckExCheck(this, 0, kCircItemRepeat, on);
        m_bRepeat = on ? 1 : 0;
        if (!ckIsCompass()) m_bRepeat = 0;
        return;
    }
    case 50: ckLoadStyle(); return;
    case 100: {
        // OnBarTangent flips the member itself; here the box is merely set to what it will show
        // afterwards.
        BOOL on = !m_bTangentMode;
        ckExCheck(this, 0, kCircItemTangent, on);
        OnBarTangent();
        return;
    }
    case 101:
    case 102: {
        int m = index == 101 ? 1 : 0;
        ckExComboIndex(this, 0, kCircItemRadiusMode, m);
        OnBarRadiusMode();
        ckSetFocusCtrl(ckRadiusItem(), 0);
        return;
    }
    case 103: {
        BOOL on = !m_bRadiusLock;
        ckExCheck(this, 0, ckRadiusItem(), on);
        OnBarRadiusLock();
        return;
    }
    case 104: {
        BOOL on = !m_bRepeat;
        ckExCheck(this, 0, kCircItemRepeat, on);
        OnBarRepeat();
        return;
    }
    case 105: ckOnFinish(); return;
    default: CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInCircle::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    const BOOL open = !ckIsInputDone();
    switch (index) {
    case 0: cmdUI->Enable(ckIsRadiusLockAllowed()); return;
    case 2: cmdUI->Enable(1); return;
    case 50:
        // Switches the command off once the inputs are complete, but does not switch it on, so a
        // state set before this call is kept.
        if (!open) cmdUI->Enable(0);
        return;
    case 100:
        cmdUI->Enable(open);
        cmdUI->SetCheck(m_bTangentMode);
        return;
    case 101:
        cmdUI->Enable(open);
        cmdUI->SetCheck(m_bDiameter);
        return;
    case 102:
        cmdUI->Enable(open);
        cmdUI->SetCheck(!m_bDiameter);
        return;
    case 103:
        cmdUI->Enable(open);
        cmdUI->SetCheck(m_bRadiusLock);
        return;
    case 104:
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_bRepeat);
        return;
    case 105: cmdUI->Enable(open && ckIsEnableTermpoint()); return;
    default: CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}

// ---- the arc command ----

CKOpInArc::CKOpInArc(int kind0, int kind1, int kind2) : CKOpInCircle(kind0, kind1, kind2) {}

CKOpInArc::~CKOpInArc() {
    // During the arc phase the group holds a pointer to m_circ, a member about to be destroyed, so
    // it has to be cleared here. The test leaves a temporary entity set by someone else alone.
    if (m_nArcPhase >= 0)
        if (CZlEntGrp* grp = ckThisEntGrp())
            if (grp->ckIsTmpEnt(&m_circ)) grp->ckSetEntTmp(nullptr);
}

BOOL CKOpInArc::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                             unsigned autoFlags) {
    if (!CKOpInCircle::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_circ.ckLoadDefAttr(base, 1);
    m_arc.ckLoadDefAttr(base, 0xffff);
    // -1 means no arc phase; from 0 on, m_circ is registered with the group and ckLeaveArcPhase
    // has to run before the command lets go of it.
    m_nArcPhase = -1;
    return 1;
}

void CKOpInArc::ckLeaveArcPhase(CKDReg2D* region) {
    if (m_nArcPhase < 0) return;
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSetEntTmp(nullptr);
    // A caller that repaints passes a region, which is widened by the circle that is about to
    // disappear from the screen.
    if (region) {
        CKDReg2D r;
        r.kPreReg();
        if (m_circ.ckGetReg2D(&r)) region->kExpand(r);
    }
    m_nArcPhase = -1;
}

BOOL CKOpInArc::ckReset(BOOL restart) {
    if (m_nArcPhase >= 0) {
        // The circle is taken out of the group before its area is refreshed, so the repaint no
        // longer finds it there.
        ckLeaveArcPhase(nullptr);
        if (ckGetView()) ckUpdateDrawHint6(&m_circ);
    }
    return CKOpInCircle::ckReset(restart);
}

UINT CKOpInArc::ckGetStepMessageID() {
    if (!ckIsArcPhase()) return CKOpInCircle::ckGetStepMessageID();
    return m_nPoint == ckGetInputCount() ? 10874 : 10875;
}

_CZlEntAttr* CKOpInArc::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_arc;
}

void CKOpInArc::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_arc.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

tagDVT2D* CKOpInArc::ckGetStepBasePointPtr() {
    return ckIsArcPhase() ? &m_arc.vc() : CKOpInCircle::ckGetStepBasePointPtr();
}

unsigned CKOpInArc::ckGetPmodeFlags() { return ckIsArcPhase() ? 0x201u : CKOpInCircle::ckGetPmodeFlags(); }

void CKOpInArc::ckClearNaviState() {
    if (ckIsArcPhase()) {
        m_navi.m_uNaviEnt = 0;
        return;
    }
    CKOpInCircle::ckClearNaviState();
}

CZlEnt* CKOpInArc::ckGetPreviewEnt() {
    if (!ckIsArcPhase()) return CKOpInCircle::ckGetPreviewEnt();
    if (!m_pvtPoint) return nullptr;
    // The ends are refreshed from pt(3) and pt(4) at each request. The result is ignored, so the
    // arc is still returned when both directions coincide.
    kSetArcEndsByDir(m_arc, &pt(3));
    return m_arc.r > 0.0 ? &m_arc : nullptr;
}

void CKOpInArc::ckOnCircleDone() {
    if (m_circ.r < kCircZero) return;
    // The arc takes over centre and radius. Its ends start at the pointer and move onto the circle
    // at the first kSetArcEndsByDir call.
    m_arc.vc() = m_circ.vc;
    m_arc.r = m_circ.r;
    m_arc.dir = 1;
    m_arc.vs() = m_arc.ve() = m_vtInput;
    m_bPreviewOK = 1;
    if (m_pvtPoint) pt(4) = pt(3) = m_vtInput;
    ckSetCurPoint(m_circ.vc);
    // The group gets the address of the member and not a copy, so the circle stays visible while
    // the arc ends are chosen and must be unregistered later.
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSetEntTmp(&m_circ);
    m_nArcPhase = 0;
    // Counts the finished circle, not the arc, so that ckOnFinish and OnBarRadius see their
    // replayed step as a success.
    ++m_nMadeCount;
    ckUpdateDrawHint6(&m_circ);
    ckPostSheetCode2();
}

int CKOpInArc::ckOnStep() {
    if (!m_pvtPoint || !ckIsArcPhase()) return CKOpInCircle::ckOnStep();
    const int n = ckGetInputCount();
    const tagDVT2D input = m_vtInput;
    // The arc phase continues the same count: n means the start direction is asked for, and n + 1
    // the end.
    if (m_nPoint == n) {
        // A click on the centre gives no direction, so it is passed over and the start is asked
        // for again.
        if (!(std::fabs(input.x - m_arc.vc().x) < kCircZero && std::fabs(input.y - m_arc.vc().y) < kCircZero)) {
            pt(3) = pt(4) = input;
            // Both directions are equal here, so the call returns 0; it has stored the ends all
            // the same, and the start angle is read from them.
            kSetArcEndsByDir(m_arc, &pt(3));
            m_dStartAngle = arcAngleOf(m_arc.vc(), m_arc.vs());
            m_nPoint = n + 1;
        }
    } else if (m_nPoint == n + 1) {
        pt(4) = input;
        // An end that falls on the start or on the centre is refused, and the end stays the open
        // input.
        if (kSetArcEndsByDir(m_arc, &pt(3))) {
            CKDReg2D region;
            region.kPreReg();
            // The temporary circle goes before the arc is added, and its region is collected so
            // that one update covers both shapes.
            ckLeaveArcPhase(&region);
            CZlEntGrp* grp = ckThisEntGrp();
            m_arc.ckCalReg2D(nullptr, grp);
            CKDReg2D r;
            r.kPreReg();
            if (m_arc.ckGetReg2D(&r)) region.kExpand(r);
            if (grp && m_pBase) {
                m_pBase->ckOnCmdBegin(1, 0, nullptr);
                auto* copy = static_cast<CZlEnt*>(m_arc.ckDup(grp));
                const int index = grp->ckInc(copy, 0, 0, nullptr);
                m_navi.ckAddTouchEnt(index);
                m_pBase->ckOnCmdEnd(1, nullptr);
                ckSetModifiedFlag(1);
                if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
            }
            // Comes after the arc has been duplicated, because it resets the count and the
            // tangents for the next arc.
            ckStartOver();
            ckPostSheetCode2();
            ckUpdateDrawHint4(&region);
        }
    }
    // Calls CKOperate directly: the step of CKOpInCircle would handle this click as a circle
    // input.
    return CKOperate::ckOnStep();
}

int CKOpInArc::ckBackStep(int n) {
    if (!ckIsArcPhase()) return CKOpInCircle::ckBackStep(n);
    const int result = CKOperate::ckBackStep(n);
    // The base step has lowered the count to a circle input while the circle is still registered,
    // so the arc phase is closed here.
    if (m_nArcPhase >= 0 && !ckIsArcPhase()) {
        ckPostSheetCode2();
        CKDReg2D region;
        region.kPreReg();
        ckLeaveArcPhase(&region);
        for (int i = 0; i < 2; ++i) {
            // ckOnFinish may have turned a point into a diameter end. It becomes a point again so
            // that a third input can follow, and the zero radius hides the old circle.
            if (m_aKind[i] == KIND_DIAMETER) {
                m_aKind[i] = KIND_POINT;
                m_circ.r = 0.0;
            }
        }
        if (m_nPoint == 1 && m_aKind[1] == KIND_TANGENT) {
            ckDropTangent(1);
            m_aKind[1] = m_aKindDef[1];
        }
        ckUpdateDrawHint4(&region);
        m_nArcPhase = -1;
        return m_nPoint;
    }
    return result;
}

void CKOpInArc::ckShowEndValues() {
    m_dEndAngle = arcAngleOf(m_arc.vc(), m_arc.ve());
    const double start = arcAngleOf(m_arc.vc(), m_arc.vs());
    // Equal start and end angles count as length 0 and not as a full turn.
    m_dArcLength = std::fabs(m_dEndAngle - start) < 1e-8 ? 0.0 : m_arc.ckCalLength();
    double length = m_dArcLength;
    ckExLength(this, 0, kCircItemArcLength, length);
    // In mode 1 the box shows the opening: start 350 and end 20 give -330, which is folded to 30.
    double shown = m_nEndMode == 1 ? kNormDegrees(m_dEndAngle - m_dStartAngle) : m_dEndAngle;
    ckExAngle(this, 0, kCircItemEndAngle, shown);
}

void CKOpInArc::ckOnMovePoint(UINT flags) {
    if (!ckIsArcPhase() || !m_pvtPoint) {
        CKOpInCircle::ckOnMovePoint(flags);
        return;
    }
    const int n = ckGetInputCount();
    if (m_nPoint == n) {
        // Both directions follow the pointer while the start is chosen, so the end has no stale
        // position when its turn comes.
        pt(3) = pt(4) = m_vtInput;
        kSetArcEndsByDir(m_arc, &pt(3));
        m_dStartAngle = arcAngleOf(m_arc.vc(), m_arc.vs());
        double shown = m_dStartAngle;
        ckExAngle(this, 0, kCircItemStartAngle, shown);
    } else if (m_nPoint == n + 1) {
        pt(4) = m_vtInput;
        kSetArcEndsByDir(m_arc, &pt(3));
        ckShowEndValues();
    }
    CKOperate::ckOnMovePoint(flags);
}

// Turns a typed angle into a point on the circle and enters it like a clicked one, so it is
// handled by ckOnStep. Centre (10, 0), radius 5 and 90 degrees give (10, 5).
void CKOpInArc::ckEnterAngle(double degrees) {
    const double a = degrees * kCircRadPerDeg;
    const tagDVT2D p{m_arc.vc().x + m_arc.r * std::cos(a), m_arc.vc().y + m_arc.r * std::sin(a)};
    ckOnOpecmdInc(5, &p);
}

void CKOpInArc::OnBarStartAngle() {
    double angle = m_dStartAngle;
    if (!ckExAngle(this, 1, kCircItemStartAngle, angle)) return;
    // The folded value is also written back to the box, so typing -30 shows 330.
    m_dStartAngle = kNormDegrees(angle);
    double shown = m_dStartAngle;
    ckExAngle(this, 0, kCircItemStartAngle, shown);
    // Outside the start step the angle is stored but no point is entered, since it would count for
    // another input.
    if (m_nPoint != ckGetInputCount()) return;
    ckEnterAngle(m_dStartAngle);
    ckSetFocusCtrl(kCircItemEndAngle, 0);
}

void CKOpInArc::OnBarEndAngle() {
    double value = m_dEndAngle;
    if (!ckExAngle(this, 1, kCircItemEndAngle, value)) return;
    if (m_nPoint != ckGetInputCount() + 1) return;
    // In mode 1 the typed number is added to the start: start 300 and opening 90 give 390, stored
    // as an end angle of 30.
    m_dEndAngle = kNormDegrees(m_nEndMode == 1 ? m_dStartAngle + value : value);
    double shown = m_nEndMode == 1 ? kNormDegrees(value) : m_dEndAngle;
    ckExAngle(this, 0, kCircItemEndAngle, shown);
    ckEnterAngle(m_dEndAngle);
}

void CKOpInArc::OnBarArcLength() {
    double length = 0.0;
    if (!ckExDouble(this, 1, kCircItemArcLength, length)) return;
    // The radius is a divisor below, so a circle without size is turned away together with a value
    // typed at the wrong step.
    if (m_nPoint != ckGetInputCount() + 1 || m_arc.r < kCircZero) return;
    m_dArcLength = length * ckGetUnitScale();
    // Length over radius is the opening in radians: radius 10, length 15.708 and start 0 give
    // about 90 degrees. A length beyond the full circle wraps round.
    m_dEndAngle = kNormDegrees(m_dArcLength / m_arc.r * kCircDegPerRad + m_dStartAngle);
    ckEnterAngle(m_dEndAngle);
}

void CKOpInArc::OnBarEndMode() {
    int mode = m_nEndMode;
    if (!ckExComboIndex(this, 1, kCircItemEndMode, mode) || mode < 0 || mode > 2) return;
    const int old = m_nEndMode;
    m_nEndMode = mode;
    // Modes 0 and 1 share a bar table and need just new values, while a change to or from the
    // length mode needs the other table.
    if ((old == 2) != (mode == 2))
        ckPostSheetCode2();
    else
        ckRefreshPropSheet(1, 1);
}

const CKRBarItemDef* CKOpInArc::ckGetRBarDef() {
    if (!ckIsArcPhase()) return CKOpInCircle::ckGetRBarDef();
    if (ckIsCompass()) return m_nEndMode == 2 ? kArcBarCompassLength : kArcBarCompassAngle;
    return m_nEndMode == 2 ? kArcBarRulerLength : kArcBarRulerAngle;
}

void CKOpInArc::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInCircle::ckDoRBarExchange(ex);
    ckDDXAngle(ex, kCircItemStartAngle, m_dStartAngle, RBX_ROUNDANG);
    int mode = m_nEndMode;
    // Sent to the bar but not read from it here; OnBarEndMode takes the choice and checks its
    // range.
    ckDDXComboIndex(ex, kCircItemEndMode, mode, RBX_WRITEONLY);
    const int n = ckGetInputCount();
    switch (m_nEndMode) {
    case 0: ckDDXAngle(ex, kCircItemEndAngle, m_dEndAngle, RBX_ROUNDANG); break;
    case 1: {
        double opening = kNormDegrees(m_dEndAngle - m_dStartAngle);
        // The opening is derived from two stored angles, so it is shown and not read back;
        // OnBarEndAngle turns a typed opening into the end angle.
        ckDDXAngle(ex, kCircItemEndAngle, opening, RBX_ROUNDANG | RBX_WRITEONLY);
        break;
    }
    default: {
        // Brought up to date only while the end is being asked for; at other times the last length
        // stays in the box.
        if (m_nPoint == n + 1) m_dArcLength = m_circ.r * kNormDegrees(m_dEndAngle - m_dStartAngle) * kCircRadPerDeg;
        ckDDXLength(ex, kCircItemArcLength, m_dArcLength, RBX_ROUNDLEN);
        const double scale = ckGetUnitScale();
        if (m_circ.r > 0.0 && scale > 0.0) {
            // The upper limit is the full circumference in the units of the box: radius 10 at
            // scale 1 with two decimals gives 62.83. The scale is a divisor, hence the test above.
            const double most = kiRound(2.0 * kCircPi * m_circ.r / scale, CKUi::sm_nDecL);
            ckSetCtrlRange(kCircItemArcLength, 1e-6, most);
        }
        break;
    }
    }
}

void CKOpInArc::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    // These boxes have a check mark like the radius box but no lock behind it, so a click on it is
    // taken back at once.
    const auto unlock = [this](int id) {
        BOOL off = 0;
        ckExCheck(this, 0, id, off);
    };
    map.On(kCircItemEndMode, kChange, [this](UINT) { OnBarEndMode(); })
        .On(kCircItemStartAngle, CN_COMMAND, [unlock](UINT) { unlock(kCircItemStartAngle); })
        .On(kCircItemEndAngle, CN_COMMAND, [unlock](UINT) { unlock(kCircItemEndAngle); })
        .On(kCircItemArcLength, CN_COMMAND, [unlock](UINT) { unlock(kCircItemArcLength); })
        .On(kCircItemStartAngle, kChange, [this](UINT) { OnBarStartAngle(); })
        .On(kCircItemEndAngle, kChange, [this](UINT) { OnBarEndAngle(); })
        .On(kCircItemArcLength, kChange, [this](UINT) { OnBarArcLength(); });
    // The start items are open only for the first arc step and the end items below only for the
    // second, which matches the steps at which the handlers accept a value.
    for (UINT id : {174u, 116u})
        map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(ckIsArcPhase() && m_nPoint == ckGetInputCount()); });
    for (UINT id : {175u, 167u, 47u, 117u, 112u})
        map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(ckIsArcPhase() && m_nPoint == ckGetInputCount() + 1); });
    CKOpInCircle::ckBuildMsgMap(map);
}

int CKOpInArc::ckOnCmdParam(CKCmdPack* pack) {
    if (!CKOpInCircle::ckOnCmdParam(pack)) return 0;
    // Slot 4 follows the four slots of the circle command, which are exchanged first.
    pack->ckExchangeInt(4, m_nEndMode, 0, 2, 0);
    return 1;
}

void CKOpInArc::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 110 && index <= 112) {
        // Indexes 110 to 112 stand for end modes 0 to 2. The combo is set first because
        // OnBarEndMode reads the mode from it.
        int m = index - 110;
        ckExComboIndex(this, 0, kCircItemEndMode, m);
        OnBarEndMode();
        ckSetFocusCtrl(index == 112 ? kCircItemArcLength : kCircItemEndAngle, 0);
        return;
    }
    CKOpInCircle::ckSetCmdValue(index, value, mode);
}

void CKOpInArc::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && index >= 110 && index <= 112) {
        cmdUI->Enable(m_nPoint >= ckGetInputCount() + 1);
        cmdUI->SetCheck(m_nEndMode == index - 110);
        return;
    }
    CKOpInCircle::ckUpdateCmdUI(index, cmdUI);
}
