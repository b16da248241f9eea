/*
 * Edits selected circles, arcs, ellipses and holes from the command bar, and draws new circles or
 * arcs concentric with one selected circle or arc. The shared base class pushes cached selection
 * values to the bar and takes typed values back: a handler changes the cached value, raises its
 * write bit, applies the edit and clears the bit. The derived commands supply the bar tables, the
 * value layout and the message handlers. The concentric sub-modes instead keep a work entity as a
 * template, turn clicks and typed numbers into points, and insert an entity once the last point is
 * accepted. While a sub-mode runs, attribute and property edits go to the work entity, not to the
 * selection.
 */
#include "cmd/ops/edit/op_sel_curve.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_tree.h"
#include "platform/msgbox.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kCrvRadToDeg = 57.29577951308232;
constexpr double kCrvDegToRad = 0.017453292519943295;
constexpr double kCrvTwoPi = 6.283185307179586;
// Common tolerance for lengths: the smallest radius and arc length accepted for a new entity, the
// smallest gap left before an arc closes into a full circle, and the distance within which two
// circles count as the same.
constexpr double kCrvSame = 1e-6;
// Page kinds.
constexpr int kCrvPgSelect = 10031, kCrvPgStyle = 10002, kCrvPgStyleHole = 10015, kCrvPgCirc = 10005, kCrvPgArc = 10006,
              kCrvPgOval = 10007, kCrvPgHole = 10008, kCrvPgHidden = 10003;
// Notifications of the bar: selection change or combo value, value entered.
// A choice made in a list, or a value typed and confirmed.
constexpr int kCrvNoteChange = 1;
// Value kinds of ckOnBarValue.
enum { kCrvValLength, kCrvValDiameter, kCrvValAngle };

const CKRBarItemDef kCrvBack = {5, 0, 0, 0, {}, nullptr};
#define TVAN_LABEL(t) {RBC_LABEL, 0, 0, 0, rbText(t), nullptr}
#define TVAN_SPACE(n) {RBC_SPACER, n, 0, 0, {}, nullptr}
#define TVAN_GAP(id) {id, 0, 0, 0, {}, nullptr}
// An item with id 0 closes a table. The tables are handed out as bare pointers without a length,
// so a table without this item has no detectable end.
#define TVAN_END {0, 0, 0, 0, {}, nullptr}
// The order of the combo rows is the meaning of m_nRadiusKind: row 0 is the radius, row 1 the
// diameter. Field 164 serves both.
#define TVAN_RADIUS                                                                                                    \
    {46, 21, 0, 0, rbText(u"半径\n直径"), nullptr}, TVAN_LABEL(u":"), {164, 44, 0x108, 0, {}, u"半径･直径入力"},       \
        TVAN_GAP(109)
#define TVAN_CONC {51, 0, 0, 0, rbBitmap(9193), u"同心円追加"}, {52, 0, 0, 0, rbBitmap(9194), u"同心円弧追加"}
#define TVAN_START(style) TVAN_LABEL(u"開始角:"), {174, 44, style, 0, {}, nullptr}, TVAN_GAP(116)
// The order of the rows is the meaning of m_nThirdKind: 0 end angle, 1 central angle, 2 arc
// length. The comparisons with 1 and 2 in the code below depend on it.
#define TVAN_THIRD {47, 28, 0, 0, rbText(u"終了角\n中心角\n円弧長"), nullptr}, TVAN_LABEL(u":")

// Arc tables 1 and 2 carry the concentric buttons and serve a single arc; 3 and 4 leave them out
// for several. Within each pair the first has angle field 175 and the second length field 167.
const CKRBarItemDef kCrvArc1[] = {TVAN_RADIUS, TVAN_SPACE(8), TVAN_START(0x008), TVAN_SPACE(4), TVAN_THIRD,
                               {175, 44, 0x008, 0, {}, nullptr}, TVAN_GAP(117), TVAN_CONC, TVAN_SPACE(4), kCrvBack,
                               TVAN_END};
const CKRBarItemDef kCrvArc2[] = {TVAN_RADIUS, TVAN_SPACE(8), TVAN_START(0x108), TVAN_SPACE(4), TVAN_THIRD,
                               {167, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(112), TVAN_CONC, TVAN_SPACE(4), kCrvBack,
                               TVAN_END};
const CKRBarItemDef kCrvArc3[] = {TVAN_RADIUS, TVAN_SPACE(8), TVAN_START(0x008), TVAN_SPACE(4), TVAN_THIRD,
                               {175, 44, 0x008, 0, {}, nullptr}, TVAN_GAP(117), kCrvBack, TVAN_END};
const CKRBarItemDef kCrvArc4[] = {TVAN_RADIUS, TVAN_SPACE(8), TVAN_START(0x108), TVAN_SPACE(4), TVAN_THIRD,
                               {167, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(112), kCrvBack, TVAN_END};
// Circles show these two tables while a concentric arc is drawn, since only then do a start and a
// third value exist. They differ in the third field: 175 for an angle, 167 for a length.
const CKRBarItemDef kCrvCirc3[] = {TVAN_RADIUS, TVAN_SPACE(8), TVAN_START(0x108), TVAN_SPACE(4), TVAN_THIRD,
                                   {175, 44, 0x008, 0, {}, nullptr}, TVAN_GAP(117), TVAN_SPACE(4), TVAN_CONC,
                                   TVAN_SPACE(4), kCrvBack, TVAN_END};
const CKRBarItemDef kCrvCirc4[] = {TVAN_RADIUS, TVAN_SPACE(8), TVAN_START(0x108), TVAN_SPACE(4), TVAN_THIRD,
                                   {167, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(112), TVAN_SPACE(4), TVAN_CONC,
                                   TVAN_SPACE(4), kCrvBack, TVAN_END};
// For several circles: no concentric buttons, because a sub-mode needs exactly one entity to take
// the centre from.
const CKRBarItemDef kCrvCirc1[] = {TVAN_RADIUS, TVAN_SPACE(4), kCrvBack, TVAN_END};
const CKRBarItemDef kCrvCirc2[] = {TVAN_RADIUS, TVAN_SPACE(4), TVAN_CONC, TVAN_SPACE(4), kCrvBack, TVAN_END};
const CKRBarItemDef kCrvOvalBar[] = {TVAN_LABEL(u"半径1:"), {164, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(109),
                                  TVAN_LABEL(u"半径2:"), {165, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(110),
                                  TVAN_LABEL(u"回転角:"), {175, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(116),
                                  TVAN_SPACE(4), kCrvBack, TVAN_END};
const CKRBarItemDef kCrvHoleBar[] = {TVAN_LABEL(u"中心線:"), {103, 20, 0, 0, {}, nullptr}, {108, 35, 0, 0, {}, nullptr},
                                  TVAN_SPACE(8), TVAN_LABEL(u"直径:"), {166, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(111),
                                  TVAN_SPACE(8), TVAN_LABEL(u"角度:"), {174, 44, 0x108, 0, {}, nullptr},
                                  TVAN_GAP(116), TVAN_SPACE(4), TVAN_LABEL(u"はみ出し:"),
                                  {168, 44, 0x108, 0, {}, nullptr}, TVAN_GAP(112), TVAN_SPACE(8),
                                  {51, 0, 0, 0, rbBitmap(9226), u"穴記号分解"}, TVAN_SPACE(8), kCrvBack, TVAN_SPACE(8),
                                  TVAN_END};

#undef TVAN_LABEL
#undef TVAN_SPACE
#undef TVAN_GAP
#undef TVAN_END
#undef TVAN_RADIUS
#undef TVAN_CONC
#undef TVAN_START
#undef TVAN_THIRD

// Bit 0x80 of a cache flag shows the field as undefined; a clear bit removes that state again. A
// control that the current bar layout does not hold is skipped, so callers need not know which
// table is in use.
void markMixedCrv(CKRBarExchange* ex, int id, BYTE flag) {
    if (QWidget* w = ex->ckFindCtrl(id)) ckbar::setUndef(w, (flag & 0x80) != 0);
}

// These objects register during static initialisation. The string is the key by which a command is
// made, so it has to stay equal to the name that is asked for; the parameter vector is ignored by
// the four makers.
const CKOpMakerRegistration kCrvRegCirc("CKOpSelCirc", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelCirc; });
const CKOpMakerRegistration kCrvRegArc("CKOpSelArc", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelArc; });
const CKOpMakerRegistration kCrvRegOval("CKOpSelOval", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelOval; });
const CKOpMakerRegistration kCrvRegHole("CKOpSelHole", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelHole; });

} // namespace

// Reports one page fewer than the table stores: a table of 4 gives a count of 3, so the last entry
// lies in the array but beyond the reported count. The output pointers are optional. The array
// itself is handed out, not a copy, so it has to outlive the call.
int ckSelMemberSheet(const int* pages, int stored, int title, int* count, const int** pageIds, int* show) {
    if (count) *count = stored - 1;
    if (pageIds) *pageIds = pages;
    if (show) *show = 0;
    return title;
}

// ---- the common part ----

BOOL CKOpSelCurve::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

// True when the selection is not empty and the type of each selected entity is in the list. A null
// entity counts as type 0, which none of the callers lists, so it makes the answer false. Callers
// use this before showing values that make sense for one kind only.
BOOL CKOpSelCurve::ckIsSelAllOf(std::initializer_list<int> types) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1) return 0;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        const int t = e ? e->ckType() : 0;
        if (std::find(types.begin(), types.end(), t) == types.end()) return 0;
    }
    return 1;
}

// The commands' own bar needs both a bar page in use and a selection; otherwise the bar tables and
// the value exchange fall back to the general select command.
BOOL CKOpSelCurve::ckIsMemberBar() {
    CZlEntGrp* g = ckThisEntGrp();
    return (s_nBarPage > 0 && g && g->ckGetSelCn() > 0) ? 1 : 0;
}

BOOL CKOpSelCurve::ckApplyEdit(int arg) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g) return FALSE;
    // Takes the extent before the edit and joins the extent after it, so that a shrunken or moved
    // curve is also erased where it used to be.
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 0);
    BOOL ok = FALSE;
    {
        // The braces end the keeper's life right after the edit, before the document is marked as
        // modified and redrawn.
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        // The qualified name is needed: an unqualified call would enter this same method again and
        // never end.
        ok = CKSelCurveCache::ckApplyEdit(arg);
    }
    if (ok) {
        ckSetModifiedFlag(1);
        CKDReg2D after;
        after.kPreReg();
        if (ckGetSelReg2D(&after, 0)) region.kExpand(after);
        if (region.kIsValid()) ckUpdateDrawHint4(&region);
    }
    // The circle and arc commands leave no entity masked.
    if ((m_nKind == 3 || m_nKind == 4) && m_pBase) m_pBase->ckClearAllSelMaskBit(0);
    return ok;
}

void CKOpSelCurve::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    // Only the direction towards the controls is handled here. Typed values come back through the
    // message handlers, one field at a time.
    if (!ex || ex->m_nDirection != 0 || !ckIsMemberBar()) return;
    ckExchangeValues(ex);
}

// Reads one typed value into the cache and applies it to the selection. The reference points at
// the cached value, and the work is done on a copy, so a refused entry leaves the cache as it was.
// Cached angles are in radians and the bar works in degrees: 90 typed is stored as about 1.5708.
void CKOpSelCurve::ckOnBarValue(int id, double& value, BYTE& flag, int kind) {
    // A drawing sub-mode edits nothing of the selection.
    if (m_nSubMode != 0) return;
    double v = value;
    BOOL ok = FALSE;
    switch (kind) {
    case kCrvValDiameter: ok = ckExDiameter(this, 1, id, v); break;
    case kCrvValAngle: {
        double deg = v * kCrvRadToDeg;
        ok = ckExAngle(this, 1, id, deg);
        v = deg * kCrvDegToRad;
        break;
    }
    default: ok = ckExLength(this, 1, id, v); break;
    }
    if (!ok) return;
    value = v;
    // The bit tells the apply step which value was edited, so it has to be set before the call. It
    // is cleared afterwards, or the next edit of another field would write this value again.
    flag |= 0x01;
    ckApplySelAttr(0);
    flag &= BYTE(~0x01);
    ckRefreshPropSheet(1, 1);
}

// ---- the concentric circle sub-mode ----

void CKOpSelCurve::OnBarConcCircle() { ckEnterSubMode(1); }

void CKOpSelCurve::OnBarConcArc() { ckEnterSubMode(2); }

// Starts sub-mode 1 (circles) or 2 (arcs) around the one selected entity. Centre and radius come
// from that entity, and a work entity is built as the template for what will be added. Nothing
// changes when the mode is already active, when the selection is not exactly one entity, or when
// that entity is neither a circle nor an arc. Going straight from one sub-mode to the other is
// allowed and rebuilds the work entities.
void CKOpSelCurve::ckEnterSubMode(int mode) {
    CZlEntGrp* g = ckThisEntGrp();
    if (m_nSubMode == mode || !g || g->ckGetSelCn() != 1) return;
    CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(0)));
    // The type number is tested besides the cast, because an object of a class derived from
    // CZlCirc would pass the cast alone.
    if (auto* c = dynamic_cast<CZlCirc*>(e); c && e->ckType() == 3) {
        m_vtBase = c->vc;
        m_dWorkRadius = c->r;
    } else if (auto* a = dynamic_cast<CZlArc*>(e)) {
        m_vtBase = a->vc();
        m_dWorkRadius = a->r;
    } else {
        return;
    }
    constexpr WORD kNotSelected = WORD(~(_CZlEntAttr::SELECTED | _CZlEntAttr::SELMASK));
    // The work circle: the selected entity's attributes and property items.
    m_pWorkCirc = std::make_unique<CZlCirc>(m_vtBase, m_dWorkRadius);
    e->_ckDup_CZlEnt(m_pWorkCirc.get(), 1);
    // The source is selected at this moment, so the selection bits are cleared after the
    // duplication. Otherwise entities made from the template could start out marked as selected.
    m_pWorkCirc->m_wFlag &= kNotSelected;
    // Drops an arc left from an earlier sub-mode 2, so that a template exists only for the mode
    // being entered.
    m_pWorkArc.reset();
    if (mode == 2) {
        // The arcs take the selected entity's attributes and items; the circle shown while
        // the radius is taken is a construction line.
        if (auto* a = dynamic_cast<CZlArc*>(e)) {
            m_pWorkArc = std::make_unique<CZlArc>(*a);
        } else {
            // A circle has no arc to copy, so a new arc gets the circle's attributes first and
            // then its centre and radius. The start and end points are filled in when the arc is
            // added.
            m_pWorkArc = std::make_unique<CZlArc>();
            e->_ckDup_CZlEnt(m_pWorkArc.get(), 1);
            m_pWorkArc->vc() = m_vtBase;
            m_pWorkArc->r = m_dWorkRadius;
        }
        m_pWorkArc->m_wFlag &= kNotSelected;
        // Set after the duplication, and on the circle alone: the arc template keeps the line
        // attributes of the selected entity, and so do the arcs made from it.
        m_pWorkCirc->m_wFlag |= _CZlEntAttr::CLINE;
    }
    // The mode is set once the work entities exist, because ckGetWorkEnt and the bar tables answer
    // by it from here on. The circle command then has to switch to a different table, hence the
    // posted message before the refresh.
    m_nSubMode = mode;
    m_nArcStep = 0;
    ckPostSheetCode2();
    ckRefreshPropSheet(1, 1);
}

// Adds a copy of the work circle with the given radius about the stored centre. The sub-mode stays
// active, so several circles can be added one after another. The selected entity is not touched.
BOOL CKOpSelCurve::ckAddConcCircle(double radius) {
    CZlEntGrp* g = ckThisEntGrp();
    // The negated comparison also refuses a radius that is not a number, which a plain test for
    // too small a value would let through.
    if (m_nSubMode != 1 || !m_pWorkCirc || !g || !(radius > kCrvSame)) return FALSE;
    auto* circle = new CZlCirc(*m_pWorkCirc);
    circle->vc = m_vtBase;
    circle->r = radius;
    if (!g->ckCmdInc(circle, 1, 0)) return FALSE;
    // The new entity is taken to be the last of the group, here and for the extent below, so
    // nothing else may be added in between.
    m_navi.ckAddTouchEnt(g->ckGetEntCn() - 1);
    ckSetModifiedFlag(1);
    CKDReg2D added;
    added.kPreReg();
    if (g->ckGetReg2D(g->ckGetEntCn() - 1, g->ckGetEntCn() - 1, &added) && added.kIsValid()) ckUpdateDrawHint4(&added);
    ckRefreshPropSheet(1, 1);
    return TRUE;
}

namespace {
// The point of the circle about c of radius r in the direction of p (c itself when p is c).
tagDVT2D crvProject(const tagDVT2D& c, double r, const tagDVT2D& p) {
    // For centre (0,0), radius 5 and point (6,8) the distance is 10, and the result is (3,4). The
    // test that follows keeps a point on the centre from dividing by zero.
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    if (!(d > 0.0)) return c;
    return {c.x + (p.x - c.x) * r / d, c.y + (p.y - c.y) * r / d};
}
} // namespace

// Takes the three points of a concentric arc in turn: step 0 fixes the radius, step 1 the start
// point, step 2 the end point and adds the arc. Clicks and typed values both arrive here, so the
// limits are checked in one place. FALSE means the point was refused and the step is unchanged, so
// another one can be given.
BOOL CKOpSelCurve::ckOnConcArcPoint(const tagDVT2D& p) {
    CZlEntGrp* g = ckThisEntGrp();
    if (m_nSubMode != 2 || !m_pWorkCirc || !g) return FALSE;
    if (m_nArcStep == 0) {
        const double r = std::hypot(p.x - m_vtBase.x, p.y - m_vtBase.y);
        if (!(r > kCrvSame)) return FALSE;
        // From here on the radius is fixed: later points give only a direction and are projected
        // onto this circle.
        m_dWorkRadius = r;
        m_nArcStep = 1;
        return TRUE;
    }
    const tagDVT2D on = crvProject(m_vtBase, m_dWorkRadius, p);
    if (m_nArcStep == 1) {
        // A point on the centre has no direction, so it cannot set a start.
        if (!(std::hypot(p.x - m_vtBase.x, p.y - m_vtBase.y) > 0.0)) return FALSE;
        m_vtArcStart = on;
        m_nArcStep = 2;
        return TRUE;
    }
    // The template is copied and not used up, so the next arc gets the same attributes.
    auto arc = m_pWorkArc ? std::make_unique<CZlArc>(*m_pWorkArc) : std::make_unique<CZlArc>();
    arc->vc() = m_vtBase;
    arc->r = m_dWorkRadius;
    arc->vs() = m_vtArcStart;
    arc->ve() = on;
    arc->dir = 1;
    const double length = arc->ckCalLength();
    // Refuses an arc of almost no length and one that almost closes. With radius 10 the
    // circumference is about 62.832; an end point placed on the start gives a length near 0 or
    // near 62.832, and both are refused.
    if (!(length >= kCrvSame) || kCrvTwoPi * m_dWorkRadius - length < kCrvSame) return FALSE;
    if (!g->ckCmdInc(arc.release(), 1, 0)) return FALSE;
    m_navi.ckAddTouchEnt(g->ckGetEntCn() - 1);
    ckSetModifiedFlag(1);
    CKDReg2D added;
    added.kPreReg();
    if (g->ckGetReg2D(g->ckGetEntCn() - 1, g->ckGetEntCn() - 1, &added) && added.kIsValid()) ckUpdateDrawHint4(&added);
    // Returns to the radius step with the sub-mode still on, so the next arc begins with a new
    // radius about the same centre.
    m_nArcStep = 0;
    ckRefreshPropSheet(1, 1);
    return TRUE;
}

// Turns a typed number into the point that a click would have given and passes it to
// ckOnConcArcPoint. Field 164 is the radius, 174 the start angle, 167 the arc length and 175 the
// end or central angle. A value that does not fit the current step is refused.
BOOL CKOpSelCurve::ckOnConcArcValue(int id) {
    if (m_nSubMode != 2) return FALSE;
    double v = 0.0;
    BOOL ok = FALSE;
    if (id == 164) {
        v = m_dWorkRadius;
        ok = ckExLength(this, 1, 164, v);
        if (!ok || m_nArcStep != 0) return FALSE;
        // The point lies at distance v from the centre, and step 0 uses the distance alone: 12
        // gives the point 12 units to the right and therefore radius 12.
        return ckOnConcArcPoint({m_vtBase.x + v, m_vtBase.y});
    }
    // A start or a third value can be placed only on a known radius.
    if (m_nArcStep == 0) return FALSE;
    if (id == 174) {
        if (!ckExAngle(this, 1, 174, v)) return FALSE;
        const double a = v * kCrvDegToRad;
        const tagDVT2D start{m_vtBase.x + m_dWorkRadius * std::cos(a), m_vtBase.y + m_dWorkRadius * std::sin(a)};
        // At step 1 the start goes through the point handler, which moves on to step 2. At step 2
        // it merely replaces the stored start, and the step stays.
        if (m_nArcStep == 1) return ckOnConcArcPoint(start);
        m_vtArcStart = start;
        return TRUE;
    }
    // Arc length, end angle and central angle are all measured from the start point, so the start
    // must be set.
    if (m_nArcStep != 2) return FALSE;
    double central = 0.0;
    if (id == 167) {
        if (!ckExLength(this, 1, 167, v)) return FALSE;
        // Length divided by radius is the angle in radians: 31.416 on radius 10 gives about
        // 3.1416, half a turn. The radius cannot be zero here, because step 0 accepts only values
        // above the tolerance.
        central = v / m_dWorkRadius;
    } else {
        if (!ckExAngle(this, 1, 175, v)) return FALSE;
        if (m_nThirdKind == 1) {
            central = v * kCrvDegToRad;
        } else {
            // atan2 returns the start between minus and plus half a turn, so the difference may
            // come out negative and is lifted by full turns. A start at 270 degrees is read as
            // -90; with an end at 30 the sweep is 120 degrees. A start at 90 with an end at 30
            // gives -60, which becomes 300.
            const double start = std::atan2(m_vtArcStart.y - m_vtBase.y, m_vtArcStart.x - m_vtBase.x);
            central = v * kCrvDegToRad - start;
            while (central < 0.0) central += kCrvTwoPi;
        }
    }
    // Rotates the offset of the start from the centre by the central angle: (10,0) turned by 90
    // degrees becomes (0,10). The resulting end point takes the same checks as a clicked one.
    const double c = std::cos(central), sn = std::sin(central);
    const double dx = m_vtArcStart.x - m_vtBase.x, dy = m_vtArcStart.y - m_vtBase.y;
    return ckOnConcArcPoint({m_vtBase.x + dx * c - dy * sn, m_vtBase.y + dx * sn + dy * c});
}

BOOL CKOpSelCurve::ckSubModePoint(UINT flags, int x, int y, int setCursor, tagDVT2D& p) {
    // Snapped as every point input; a click that finds nothing may be refused.
    if (!ckSnapClickPoint(flags, x, y, setCursor)) return FALSE;
    p = m_vtInput;
    return TRUE;
}

// The switch for attribute editing: null outside a sub-mode, which sends the overrides below to
// the selection, and otherwise the template that receives the edits. In sub-mode 2 the arc comes
// first, because the circle there is only the construction line of the preview.
CZlEnt* CKOpSelCurve::ckGetWorkEnt() {
    if (m_nSubMode == 2 && m_pWorkArc) return m_pWorkArc.get();
    return m_nSubMode != 0 ? m_pWorkCirc.get() : nullptr;
}

_CZlEntAttr* CKOpSelCurve::ckGetEntAttr(int refresh) {
    CZlEnt* work = ckGetWorkEnt();
    if (!work) return CKOpSelect::ckGetEntAttr(refresh);
    // A single entity has no differing fields, so a refresh empties the map instead of collecting
    // states from the selection.
    if (refresh) ckSharedAttrMap() = _CZlEntAttrMAP();
    return work;
}

// During a sub-mode this fills m_propSel with a copy of the template's property items. The page
// edits that copy, and ckEndSelEdit brings it back to the template or leaves it unused.
CZlProp* CKOpSelCurve::ckGetSelProp(int* valid) {
    CZlEnt* work = ckGetWorkEnt();
    if (!work) return CKOpSelect::ckGetSelProp(valid);
    if (!m_propSel) m_propSel = std::make_unique<CZlProp>();
    m_propSel->ckEmpty();
    if (work->m_pProp) *m_propSel = *work->m_pProp;
    if (valid) *valid = m_propSel->ckGetCn() > 0 ? 1 : 0;
    return m_propSel.get();
}

// Writes the edited property copy back to the template when store is set. The item list and the
// OPT_PROP bit have to change together: an emptied list removes both, a filled one sets both.
void CKOpSelCurve::ckEndSelEdit(BOOL store) {
    CZlEnt* work = ckGetWorkEnt();
    if (!work) {
        CKOpSelect::ckEndSelEdit(store);
        return;
    }
    if (!store || !m_propSel) return;
    if (m_propSel->ckGetCn() > 0) {
        work->m_pProp = m_propSel->ckDup();
        work->m_byOpt |= CZlEnt::OPT_PROP;
    } else {
        work->m_pProp.reset();
        work->m_byOpt &= BYTE(~CZlEnt::OPT_PROP);
    }
}

BOOL CKOpSelCurve::ckChxSelAttr(int arg) {
    if (!ckGetWorkEnt()) return CKOpSelect::ckChxSelAttr(arg);
    // The edited field is already in the work entity.
    ckSharedAttrMap() = _CZlEntAttrMAP();
    return 1;
}

int CKOpSelCurve::ckGetCursorID() {
    if (m_nSubMode == 0) return CKOpSelect::ckGetCursorID();
    return (m_nSubMode == 2 && m_nArcStep > 0) ? OPCURSOR_NEXT : OPCURSOR_FIRST;
}

BOOL CKOpSelCurve::ckIsPmodeEnabled() { return m_nSubMode != 0 ? 1 : CKOpSelect::ckIsPmodeEnabled(); }

unsigned CKOpSelCurve::ckGetPmodeFlags() { return m_nSubMode != 0 ? 0x201u : CKOpSelect::ckGetPmodeFlags(); }

BOOL CKOpSelCurve::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (m_nSubMode == 0) return CKOpSelect::ckOnLButtonDown(flags, x, y, view);
    tagDVT2D p{0.0, 0.0};
    // A refused point still answers 1. The click belongs to the sub-mode and must not reach the
    // selection handling of the base class, which could change the entity the centre came from.
    if (!ckSubModePoint(flags, x, y, 0, p)) return 1;
    if (m_nSubMode == 1)
        ckAddConcCircle(std::hypot(p.x - m_vtBase.x, p.y - m_vtBase.y));
    else
        ckOnConcArcPoint(p);
    ckSetCursor(ckGetCursorID());
    ckDrawCapture(nullptr);
    return 1;
}

BOOL CKOpSelCurve::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    // The press was not passed to the base class, so the release is kept from it as well.
    return m_nSubMode != 0 ? 1 : CKOpSelect::ckOnLButtonUp(flags, x, y, view);
}

BOOL CKOpSelCurve::ckOnMouseMove(UINT flags, int x, int y, CZilView* view) {
    if (m_nSubMode == 0) return CKOpSelect::ckOnMouseMove(flags, x, y, view);
    tagDVT2D p{0.0, 0.0};
    ckSubModePoint(flags, x, y, 1, p);
    // The result of the snap is not tested: m_vtInput is taken in either case, so the preview and
    // the bar keep following the input point.
    p = m_vtInput;
    m_vtPointer = p;
    // The radius follows the pointer only while it is being chosen. Once an arc has passed step 0
    // it has to stay fixed, or the start point would no longer lie on the circle.
    if (m_nSubMode == 1 || m_nArcStep == 0) m_dWorkRadius = std::hypot(p.x - m_vtBase.x, p.y - m_vtBase.y);
    ckShowPointerValues();
    ckDrawCapture(nullptr);
    return 1;
}

// Shows in the bar what a click at the pointer would give: the radius while it is open, then the
// start angle, then the third value in its chosen kind. It writes to the controls only and moves
// no step.
void CKOpSelCurve::ckShowPointerValues() {
    if (m_nSubMode == 0) return;
    if (m_nSubMode == 1 || m_nArcStep == 0) {
        double r = m_dWorkRadius;
        if (m_nRadiusKind == 1)
            ckExDiameter(this, 0, 164, r);
        else
            ckExLength(this, 0, 164, r);
        return;
    }
    // Brings the angle from the range of atan2 to 0 up to 360 degrees, as the bar shows it: -90
    // becomes 270.
    const auto degreesOf = [this](const tagDVT2D& q) {
        double a = std::atan2(q.y - m_vtBase.y, q.x - m_vtBase.x) * kCrvRadToDeg;
        if (a < 0.0) a += 360.0;
        return a;
    };
    // With the pointer on the centre there is no direction, so the fields keep their last angles.
    if (std::hypot(m_vtPointer.x - m_vtBase.x, m_vtPointer.y - m_vtBase.y) <= 0.0) return;
    double pointer = degreesOf(m_vtPointer);
    if (m_nArcStep == 1) {
        ckExAngle(this, 0, 174, pointer);
        return;
    }
    const double start = degreesOf(m_vtArcStart);
    // With the start at 270 and the pointer at 30 the difference is -240, which becomes 120. On
    // radius 10 the length shown for it is about 20.944.
    double central = pointer - start;
    if (central < 0.0) central += 360.0;
    if (m_nThirdKind == 2) {
        double length = m_dWorkRadius * central * kCrvDegToRad;
        ckExLength(this, 0, 167, length);
    } else if (m_nThirdKind == 1) {
        ckExAngle(this, 0, 175, central);
    } else {
        ckExAngle(this, 0, 175, pointer);
    }
}

// Sets when the fields can be used, for the circle and the arc command. The conditions are read at
// each update, so they follow the current sub-mode and step; the arc argument is captured by value
// because this call has long returned by then.
void CKOpSelCurve::ckMapStepEnabling(CKOpMsgMap& map, bool arc) {
    // Locked after step 0 of an arc, since start and end lie on the circle of that radius.
    map.OnUpdate(164, [this](CCmdUI* ui) { ui->Enable(m_nSubMode != 2 || m_nArcStep == 0 ? TRUE : FALSE); });
    map.OnUpdate(174, [this, arc](CCmdUI* ui) {
        if (m_nSubMode == 2)
            ui->Enable(m_nArcStep <= 1 ? TRUE : FALSE);
        else
            ui->Enable(!arc || m_nSubMode == 0 ? TRUE : FALSE);
    });
    // Only the arc command shows these fields outside sub-mode 2. There they belong to the
    // selected arc and mean nothing for a concentric circle, so sub-mode 1 locks them.
    for (UINT id : {47u, 175u, 167u})
        map.OnUpdate(id, [this, arc](CCmdUI* ui) { ui->Enable(!arc || m_nSubMode != 1 ? TRUE : FALSE); });
}

// Draws the preview over the base drawing: the circle in question, or at step 2 the arc from the
// start to the pointer projected onto the circle. A radius within the tolerance draws nothing,
// just as it could not be added.
void CKOpSelCurve::ckOnDrawCapture(CKDC& dc) {
    CKOpSelect::ckOnDrawCapture(dc);
    if (m_nSubMode == 0 || !m_pWorkCirc || !(m_dWorkRadius > kCrvSame)) return;
    if (m_nSubMode == 2 && m_nArcStep == 2) {
        // A local arc is enough for the preview and leaves the geometry of the template alone.
        CZlArc arc;
        arc.vc() = m_vtBase;
        arc.r = m_dWorkRadius;
        arc.vs() = m_vtArcStart;
        arc.ve() = crvProject(m_vtBase, m_dWorkRadius, m_vtPointer);
        arc.dir = 1;
        arc.ckDrawOp(&dc, 13, CKDC::sm_ckUI.m_pcPenOpe.get());
        return;
    }
    // The preview writes its centre and radius into the template. That is harmless to the result,
    // because ckAddConcCircle sets both again on its copy.
    m_pWorkCirc->vc = m_vtBase;
    m_pWorkCirc->r = m_dWorkRadius;
    m_pWorkCirc->ckDrawOp(&dc, 13, (m_nSubMode == 2 ? CKDC::sm_ckUI.m_pcPenOpeDot : CKDC::sm_ckUI.m_pcPenOpe).get());
}

// Goes back through the arc steps one at a time, 2 to 1 to 0. A further step back, or the first
// one in circle mode, leaves the sub-mode, drops the templates and returns the bar to the
// selection. Entities already added stay.
int CKOpSelCurve::ckBackStep(int n) {
    if (m_nSubMode == 0) return CKOpSelect::ckBackStep(n);
    if (m_nSubMode == 2 && m_nArcStep > 0) {
        --m_nArcStep;
        ckDrawCapture(nullptr);
        return 0;
    }
    m_nSubMode = 0;
    m_pWorkCirc.reset();
    m_pWorkArc.reset();
    ckPostSheetCode2();
    ckRefreshPropSheet(1, 1);
    return 0;
}

UINT CKOpSelCurve::ckGetStepMessageID() {
    if (m_nSubMode == 1 || (m_nSubMode == 2 && m_nArcStep == 0)) return 10935;
    if (m_nSubMode == 2) return m_nArcStep == 1 ? 10874 : 10875;
    return CKOpSelect::ckGetStepMessageID();
}

// ---- circles ----

int CKOpSelCirc::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    // Static because ckSelMemberSheet passes the address on; a local array would be gone when the
    // caller reads it. The other three commands keep their page tables the same way.
    static const int kPages[] = {kCrvPgSelect, kCrvPgCirc, kCrvPgStyle, kCrvPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

int CKOpSelCirc::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nRadiusKind, 0, 1, 0);
    return 1;
}

const CKRBarItemDef* CKOpSelCirc::ckGetRBarDef() {
    if (!ckIsMemberBar()) return CKOpSelect::ckGetRBarDef();
    // In the arc sub-mode the bar needs a start and a third field, and the kind decides between
    // length field 167 and angle field 175.
    if (m_nSubMode == 2) return m_nThirdKind == 2 ? kCrvCirc4 : kCrvCirc3;
    CZlEntGrp* g = ckThisEntGrp();
    return (g && g->ckGetSelCn() > 1) ? kCrvCirc1 : kCrvCirc2;
}

int CKOpSelCirc::ckGetSelBarState() {
    if (s_nBarPage <= 0) return CKOpSelect::ckGetSelBarState();
    return m_nSubMode == 2 ? 1 : 0;
}

// Shows the radius kind in any case, but the radius itself only when the selection holds nothing
// but circles. The forced read refreshes the cache; the local copy keeps the exchange from
// changing the cached radius.
void CKOpSelCirc::ckExchangeValues(CKRBarExchange* ex) {
    int kind = m_nRadiusKind;
    ckDDXComboIndex(ex, 46, kind, RBX_WRITEONLY);
    if (!ckIsSelAllOf({3})) return;
    double* r = ckGetSelCircR(1);
    if (!r) return;
    double radius = *r;
    if (m_nRadiusKind == 1)
        ckDDXDiameter(ex, 164, radius, RBX_WRITEONLY | RBX_ROUNDLEN);
    else
        ckDDXLength(ex, 164, radius, RBX_WRITEONLY | RBX_ROUNDLEN);
    markMixedCrv(ex, 164, g_byCircR);
}

void CKOpSelCirc::OnBarRadiusKind() {
    int kind = m_nRadiusKind;
    if (ckExComboIndex(this, 1, 46, kind) && (kind == 0 || kind == 1)) m_nRadiusKind = kind;
    ckRefreshPropSheet(1, 1);
}

// The same field has three uses: the first step of a concentric arc, the radius of a concentric
// circle, or an edit of the selected circles. The variable holds a radius in the circle and
// selection cases; the diameter kind changes only how the typed number is read.
void CKOpSelCirc::OnBarRadius() {
    if (m_nSubMode == 2) {
        ckOnConcArcValue(164);
        return;
    }
    if (m_nSubMode == 1) {
        double radius = m_dWorkRadius;
        const BOOL ok = m_nRadiusKind == 1 ? ckExDiameter(this, 1, 164, radius) : ckExLength(this, 1, 164, radius);
        if (ok) ckAddConcCircle(radius);
        return;
    }
    // Read without force, so that the typed value lands in the same cached radius that the apply
    // step works from.
    double* r = ckGetSelCircR(0);
    if (!r) return;
    ckOnBarValue(164, *r, g_byCircR, m_nRadiusKind == 1 ? kCrvValDiameter : kCrvValLength);
}

void CKOpSelCirc::OnBarThirdKind() {
    int kind = m_nThirdKind;
    if (!ckExComboIndex(this, 1, 47, kind) || kind < 0 || kind > 2) return;
    // End angle and central angle share field 175, so changing between them needs only new values.
    // Entering or leaving the length kind swaps 175 for 167, which takes a different bar table.
    const bool rebuild = (kind == 2) != (m_nThirdKind == 2);
    m_nThirdKind = kind;
    if (rebuild)
        ckPostSheetCode2();
    else
        ckRefreshPropSheet(1, 1);
}

void CKOpSelCirc::ckBuildMsgMap(CKOpMsgMap& map) {
    // The enabling first: the value handlers below would answer the update otherwise.
    ckMapStepEnabling(map, false);
    map.On(46, kCrvNoteChange, [this](UINT) { OnBarRadiusKind(); })
        .On(164, kCrvNoteChange, [this](UINT) { OnBarRadius(); })
        .On(51, CN_COMMAND, [this](UINT) { OnBarConcCircle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarConcArc(); });
    map.On(47, kCrvNoteChange, [this](UINT) { OnBarThirdKind(); });
    for (UINT id : {174u, 175u, 167u}) {
        map.On(id, kCrvNoteChange, [this](UINT i) { ckOnConcArcValue(int(i)); });
    }
    map.OnUpdate(51, 52, [this](CCmdUI* ui) {
        CZlEntGrp* g = ckThisEntGrp();
        ui->Enable(g && g->ckGetSelCn() == 1 ? TRUE : FALSE);
    });
    // Comes last, so that the entries of this command are in the map before those of the base
    // class.
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelCirc::ckSetCmdValue(int index, double value, int mode) {
    if (index == 130 || index == 131) {
        if (index == 130)
            OnBarConcCircle();
        else
            OnBarConcArc();
        return;
    }
    if (index == 120 || index == 121) {
        int kind = index - 120;
        ckExComboIndex(this, 0, 46, kind);
        // Also set directly, because the handler keeps the old kind when it cannot read the combo.
        m_nRadiusKind = index - 120;
        OnBarRadiusKind();
        ckPostSheetCode9(164);
        return;
    }
    if (index == 122) {
        ckPostSheetCode9(174);
        return;
    }
    if (index >= 123 && index <= 125) {
        int kind = index - 123;
        // The kind reaches the handler through the combo and is not assigned here: the handler
        // compares it with the old m_nThirdKind to see whether the bar must change.
        ckExComboIndex(this, 0, 47, kind);
        OnBarThirdKind();
        ckPostSheetCode9(index == 125 ? 167 : 175);
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

void CKOpSelCirc::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && (index == 120 || index == 121)) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(m_nRadiusKind == index - 120 ? 1 : 0);
        return;
    }
    if (cmdUI && index >= 123 && index <= 125) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(m_nThirdKind == index - 123 ? 1 : 0);
        return;
    }
    if (cmdUI && index == 122) {
        cmdUI->Enable(TRUE);
        return;
    }
    if (cmdUI && (index == 130 || index == 131)) {
        CZlEntGrp* g = ckThisEntGrp();
        cmdUI->Enable(g && g->ckGetSelCn() == 1 ? TRUE : FALSE);
        return;
    }
    CKOpSelect::ckUpdateCmdUI(index, cmdUI);
}

// ---- arcs ----

int CKOpSelArc::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kCrvPgSelect, kCrvPgArc, kCrvPgStyle, kCrvPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

int CKOpSelArc::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nRadiusKind, 0, 1, 0);
    pack->ckExchangeInt(1, m_nThirdKind, 0, 2, 0);
    return 1;
}

const CKRBarItemDef* CKOpSelArc::ckGetRBarDef() {
    if (!ckIsMemberBar()) return CKOpSelect::ckGetRBarDef();
    CZlEntGrp* g = ckThisEntGrp();
    const bool one = g && g->ckGetSelCn() == 1;
    // The sub-mode plays no part in the choice, since arc bars already hold the start and third
    // fields that a concentric arc needs.
    if (m_nThirdKind == 2) return one ? kCrvArc2 : kCrvArc4;
    return one ? kCrvArc1 : kCrvArc3;
}

// Converts the cached arc values for display. The cache holds radius, start, end, central angle
// and length in this order, with angles in radians; start and end below zero are raised by 360, so
// -90 shows as 270. Without cached values the defaults of BarValues are returned.
CKOpSelArc::BarValues CKOpSelArc::ckGetBarValues(BOOL force) {
    BarValues b;
    double* v = ckGetSelArcAttr(force);
    if (!v) return b;
    b.radius = v[0];
    b.start = v[1] * kCrvRadToDeg;
    b.end = v[2] * kCrvRadToDeg;
    b.central = v[3] * kCrvRadToDeg;
    if (b.start < 0.0) b.start += 360.0;
    if (b.end < 0.0) b.end += 360.0;
    b.length = v[4];
    CZlEntGrp* g = ckThisEntGrp();
    double bound = std::numeric_limits<double>::max();
    bool any = false;
    for (int i = 0; g && i < g->ckGetSelCn(); ++i) {
        auto* arc = dynamic_cast<CZlArc*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))));
        if (!arc) continue;
        // The length shown is that of the first selected arc, calculated from its geometry, in
        // place of the cached one.
        if (!any) b.length = arc->ckCalLength();
        any = true;
        // The smallest circumference in the selection limits the length, so that one typed length
        // fits every selected arc: radii 5 and 8 give about 31.416 and 50.265, and the bound is
        // 31.416.
        bound = std::min(bound, kCrvTwoPi * arc->r);
    }
    // Without an arc the bound is 0, so the huge starting value never reaches the control.
    b.bound = any ? bound : 0.0;
    return b;
}

void CKOpSelArc::ckExchangeValues(CKRBarExchange* ex) {
    int kind = m_nRadiusKind, third = m_nThirdKind;
    ckDDXComboIndex(ex, 46, kind, RBX_WRITEONLY);
    ckDDXComboIndex(ex, 47, third, RBX_WRITEONLY);
    if (!ckIsSelAllOf({4})) return;
    BarValues b = ckGetBarValues(1);
    const BYTE* flags = ckGetArcFlags();
    if (m_nRadiusKind == 1)
        ckDDXDiameter(ex, 164, b.radius, RBX_WRITEONLY | RBX_ROUNDLEN);
    else
        ckDDXLength(ex, 164, b.radius, RBX_WRITEONLY | RBX_ROUNDLEN);
    markMixedCrv(ex, 164, flags[0]);
    ckDDXAngle(ex, 174, b.start, RBX_WRITEONLY | RBX_ROUNDANG);
    markMixedCrv(ex, 174, flags[1]);
    if (m_nThirdKind == 2) {
        const double unit = ckGetUnitScale();
        // The bound is in model lengths and the control's range in units, hence the division: a
        // bound of 62.8 with a unit of 10 allows 6.28. A scale of zero or less is not divided by.
        ckSetCtrlRange(167, 1e-6, unit > 0.0 ? b.bound / unit : b.bound);
        ckDDXLength(ex, 167, b.length, RBX_WRITEONLY | RBX_ROUNDLEN);
        markMixedCrv(ex, 167, flags[4]);
    } else {
        double third = m_nThirdKind == 1 ? b.central : b.end;
        ckDDXAngle(ex, 175, third, RBX_WRITEONLY | RBX_ROUNDANG);
        markMixedCrv(ex, 175, flags[m_nThirdKind == 1 ? 3 : 2]);
    }
}

void CKOpSelArc::OnBarRadiusKind() {
    int kind = m_nRadiusKind;
    if (ckExComboIndex(this, 1, 46, kind) && (kind == 0 || kind == 1)) m_nRadiusKind = kind;
    ckRefreshPropSheet(1, 1);
}

void CKOpSelArc::OnBarThirdKind() {
    int kind = m_nThirdKind;
    if (!ckExComboIndex(this, 1, 47, kind) || kind < 0 || kind > 2) return;
    const bool rebuild = (kind == 2) != (m_nThirdKind == 2);
    m_nThirdKind = kind;
    if (rebuild)
        ckPostSheetCode2();
    else
        ckRefreshPropSheet(1, 1);
}

// Handles the four value fields of the arc bar. In sub-mode 2 they feed the new arc; in sub-mode 1
// the radius adds a circle. Otherwise radius, start and length change one cached value through
// ckOnBarValue, while field 175 is done here because end and central angle have to change
// together.
void CKOpSelArc::OnBarAngle(int id) {
    if (m_nSubMode == 2) {
        ckOnConcArcValue(id);
        return;
    }
    double* v = ckGetSelArcAttr(0);
    BYTE* flags = ckGetArcFlags();
    if (!v) return;
    if (id == 164) {
        if (m_nSubMode == 1) {
            double radius = m_dWorkRadius;
            const BOOL ok = m_nRadiusKind == 1 ? ckExDiameter(this, 1, 164, radius) : ckExLength(this, 1, 164, radius);
            if (ok) ckAddConcCircle(radius);
            return;
        }
        ckOnBarValue(164, v[0], flags[0], m_nRadiusKind == 1 ? kCrvValDiameter : kCrvValLength);
        return;
    }
    if (id == 174) {
        ckOnBarValue(174, v[1], flags[1], kCrvValAngle);
        return;
    }
    if (id == 167) {
        ckOnBarValue(167, v[4], flags[4], kCrvValLength);
        return;
    }
    // ckOnBarValue makes this test for the other fields; 175 does not pass through it.
    if (m_nSubMode != 0) return;
    // 175: the end angle, or the central angle with the end following it.
    double deg = (m_nThirdKind == 1 ? v[3] : v[2]) * kCrvRadToDeg;
    if (!ckExAngle(this, 1, 175, deg)) return;
    // The cached start may be negative. It has to be in the range of the typed end before the two
    // are compared or added.
    double start = v[1] * kCrvRadToDeg;
    if (start < 0.0) start += 360.0;
    if (m_nThirdKind == 1) {
        // A start of 300 with a central angle of 90 gives 390, stored as an end of 30. Exactly 360
        // is kept.
        double end = start + deg;
        if (end > 360.0) end -= 360.0;
        v[3] = deg * kCrvDegToRad;
        v[2] = end * kCrvDegToRad;
        // Both values are stored, but only the typed one is marked, which tells the apply step
        // which of the two leads.
        flags[3] |= 0x01;
    } else {
        // An end below the start passes through zero: from 300 to 30 the central angle is 30 + 360
        // - 300 = 90.
        double central = deg - start;
        if (deg < start) central = deg + 360.0 - start;
        v[2] = deg * kCrvDegToRad;
        v[3] = central * kCrvDegToRad;
        flags[2] |= 0x01;
    }
    ckApplySelAttr(0);
    // Both bits are cleared whichever was set, so that neither angle is written by a later edit of
    // another field.
    flags[2] &= BYTE(~0x01);
    flags[3] &= BYTE(~0x01);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelArc::ckBuildMsgMap(CKOpMsgMap& map) {
    // The enabling first: the value handlers below would answer the update otherwise.
    ckMapStepEnabling(map, true);
    map.On(46, kCrvNoteChange, [this](UINT) { OnBarRadiusKind(); })
        .On(47, kCrvNoteChange, [this](UINT) { OnBarThirdKind(); });
    for (UINT id : {164u, 174u, 175u, 167u}) {
        map.On(id, kCrvNoteChange, [this](UINT i) { OnBarAngle(int(i)); });
    }
    map.On(51, CN_COMMAND, [this](UINT) { OnBarConcCircle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarConcArc(); });
    map.OnUpdate(51, 52, [this](CCmdUI* ui) {
        CZlEntGrp* g = ckThisEntGrp();
        ui->Enable(g && g->ckGetSelCn() == 1 ? TRUE : FALSE);
    });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelArc::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 120:
    case 121: {
        int kind = index - 120;
        ckExComboIndex(this, 0, 46, kind);
        OnBarRadiusKind();
        ckPostSheetCode9(164);
        return;
    }
    case 122:
        if (m_nSubMode != 1) ckPostSheetCode9(174);
        return;
    case 123:
    case 124:
    case 125: {
        // The field and combo for the third value are locked while a concentric circle is drawn,
        // so the menu commands for it do nothing either.
        if (m_nSubMode == 1) return;
        int kind = index - 123;
        ckExComboIndex(this, 0, 47, kind);
        OnBarThirdKind();
        ckPostSheetCode9(index == 125 ? 167 : 175);
        return;
    }
    case 130: OnBarConcCircle(); return;
    case 131: OnBarConcArc(); return;
    case 132: OnBarArcToCircle(); return;
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}

void CKOpSelArc::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    CZlEntGrp* g = ckThisEntGrp();
    switch (index) {
    case 120:
    case 121:
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(m_nRadiusKind == index - 120 ? 1 : 0);
        return;
    case 122: cmdUI->Enable(m_nSubMode != 1 ? TRUE : FALSE); return;
    case 123:
    case 124:
    case 125:
        cmdUI->Enable(m_nSubMode != 1 ? TRUE : FALSE);
        cmdUI->SetCheck(m_nThirdKind == index - 123 ? 1 : 0);
        return;
    case 130:
    case 131: cmdUI->Enable(g && g->ckGetSelCn() == 1 ? TRUE : FALSE); return;
    case 132: cmdUI->Enable(g && g->ckGetSelCn() == 1 ? TRUE : FALSE); return;
    default: CKOpSelect::ckUpdateCmdUI(index, cmdUI);
    }
}

// Takes over the circle. Without a group it is deleted here and 0 returned, which the caller
// treats as a failed step.
int CKOpSelArc::ckAddReplacement(CZlCirc* circle) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g) {
        delete circle;
        return 0;
    }
    return g->ckCmdInc(circle, 1, 1);
}

// Replaces the one selected arc by the full circle of the same centre and radius, as a single
// step: open the step, delete the arc, insert the circle. A failure on the way takes back what was
// recorded. FALSE also comes when the question about a duplicate is declined, and that happens
// before anything is changed.
BOOL CKOpSelArc::OnBarArcToCircle() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pBase || !m_pDoc || g->ckGetSelCn() != 1) return FALSE;
    const int index = int(g->theSelCnAr().GetAt(0));
    auto* arc = dynamic_cast<CZlArc*>(g->ckGetEntAt(index));
    if (!arc) return FALSE;
    // Another circle or arc of the same centre and radius: asked once.
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        // The arc itself would match its own centre and radius and raise the question each time.
        if (i == index) continue;
        CZlEnt* e = g->ckGetEntAt(i);
        const int t = e ? e->ckType() : 0;
        tagDVT2D c{};
        double r = 0.0;
        if (t == 3) {
            auto* o = static_cast<CZlCirc*>(e);
            c = o->vc;
            r = o->r;
        } else if (t == 4) {
            auto* o = static_cast<CZlArc*>(e);
            c = o->vc();
            r = o->r;
        } else {
            continue;
        }
        // Centre and radius must both agree within the tolerance. Arcs count whatever their
        // angles, since the new circle would cover them.
        if (std::hypot(c.x - arc->vc().x, c.y - arc->vc().y) < kCrvSame && std::fabs(r - arc->r) < kCrvSame) {
            if (plat::messageBox(QStringLiteral(u"置換後の円と重複してしまう円・円弧が存在します。\n実行しますか？"),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
                return FALSE;
            break;
        }
    }
    // Built before the deletion, as the arc must not be read once it has been removed from the
    // group.
    auto* circle = new CZlCirc(arc->vc(), arc->r);
    arc->_ckDup_CZlEnt(circle, 1);
    circle->m_wFlag &= WORD(~(_CZlEntAttr::SELECTED | _CZlEntAttr::SELMASK));

    CKDReg2D region;
    region.kPreReg();
    // What could be redone before the attempt comes back when it is taken back.
    CKStepAttempt attempt(m_pBase);
    if (!g->ckCmdParent(107)) {
        delete circle;
        attempt.ckRollback();
        return FALSE;
    }
    CKIntAr list;
    list.kInc(index);
    // The deletion comes first and the circle is inserted only if it succeeded. The region
    // collects the extent of the arc; that of the circle is joined to it further down.
    if (!g->ckCmdDel(&list, 0, &region, 1) || !ckAddReplacement(circle)) {
        // All or nothing: the recorded part of the step is taken back.
        attempt.ckRollback();
        // The rollback may have put entities back, so the extent of the whole group is redrawn
        // instead of the region collected so far.
        CKDReg2D all;
        all.kPreReg();
        if (g->ckGetReg2D(&all) && all.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &all);
        return FALSE;
    }
    CKDReg2D added;
    added.kPreReg();
    if (g->ckGetReg2D(g->ckGetEntCn() - 1, g->ckGetEntCn() - 1, &added)) region.kExpand(added);
    ckSetModifiedFlag(1);
    m_pDoc->UpdateAllViews(nullptr, 1, &region);
    m_pDoc->ckCmdToolDefault();
    return TRUE;
}

// ---- ellipses ----

int CKOpSelOval::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kCrvPgSelect, kCrvPgOval, kCrvPgStyle, kCrvPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

const CKRBarItemDef* CKOpSelOval::ckGetRBarDef() {
    return ckIsMemberBar() ? kCrvOvalBar : CKOpSelect::ckGetRBarDef();
}

void CKOpSelOval::ckExchangeValues(CKRBarExchange* ex) {
    // Types 5 and 6 share one value layout, two radii and a rotation angle in radians, and may be
    // selected together.
    if (!ckIsSelAllOf({5, 6})) return;
    double* v = ckGetSelOval2RA(1);
    if (!v) return;
    double r1 = v[0], r2 = v[1], deg = v[2] * kCrvRadToDeg;
    ckDDXLength(ex, 164, r1, RBX_WRITEONLY | RBX_ROUNDLEN);
    ckDDXLength(ex, 165, r2, RBX_WRITEONLY | RBX_ROUNDLEN);
    ckDDXAngle(ex, 175, deg, RBX_WRITEONLY | RBX_ROUNDANG);
    markMixedCrv(ex, 164, g_byOval2RA[0]);
    markMixedCrv(ex, 165, g_byOval2RA[1]);
    markMixedCrv(ex, 175, g_byOval2RA[2]);
}

void CKOpSelOval::ckBuildMsgMap(CKOpMsgMap& map) {
    const auto value = [this](UINT id) {
        double* v = ckGetSelOval2RA(0);
        if (!v) return;
        // One index picks both the value and its flag, so the two arrays have to keep the same
        // order.
        const int i = id == 164 ? 0 : (id == 165 ? 1 : 2);
        ckOnBarValue(int(id), v[i], g_byOval2RA[i], i == 2 ? kCrvValAngle : kCrvValLength);
    };
    for (UINT id : {164u, 165u, 175u}) map.On(id, kCrvNoteChange, value);
    CKOpSelect::ckBuildMsgMap(map);
}

// ---- holes ----

int CKOpSelHole::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kCrvPgSelect, kCrvPgHole, kCrvPgStyleHole, kCrvPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

const CKRBarItemDef* CKOpSelHole::ckGetRBarDef() {
    return ckIsMemberBar() ? kCrvHoleBar : CKOpSelect::ckGetRBarDef();
}

void CKOpSelHole::ckExchangeValues(CKRBarExchange* ex) {
    // Set before the type test, so the field has its range even when the selection is mixed.
    ckSetCtrlRange(168, 0.0, 1e15);
    if (!ckIsSelAllOf({7})) return;
    if (const _CZlEntAttr* attr = ckGetEntAttr(1)) {
        const _CZlEntAttrMAP& map = ckSharedAttrMap();
        MCOLOR colour = attr->m_mcColor2;
        ckDDXColor(ex, 103, colour, RBX_WRITEONLY);
        // Stored pens count from 1 and the rows of the list from 0: pen 1 is row 0. OnBarCenterPen
        // adds the 1 again.
        if (QWidget* w = ex->ckPrepare(108, RBX_WRITEONLY))
            tvui::SendMessage(w, CB_SETCURSEL, WPARAM(int(attr->m_byPen2) - 1), 0);
        int varies = (map.m_by[_CZlEntAttrMAP::COLOR2] & ZLMAP_VARIES) ? 1 : 0;
        ckDDXStyleCombo(ex, 103, &varies, RBX_WRITEONLY);
        varies = (map.m_by[_CZlEntAttrMAP::PEN2] & ZLMAP_VARIES) ? 1 : 0;
        ckDDXStyleCombo(ex, 108, &varies, RBX_WRITEONLY);
    }
    double* v = ckGetSelHoleAttr(1);
    const BYTE* flags = ckGetHoleFlags();
    if (!v) return;
    // The cache holds the radius, the angle in radians and the overhang. The bar shows the first
    // as a diameter, and the exchange function does that conversion.
    double r = v[0], deg = v[1] * kCrvRadToDeg, over = v[2];
    ckDDXDiameter(ex, 166, r, RBX_WRITEONLY | RBX_ROUNDLEN);
    ckDDXAngle(ex, 174, deg, RBX_WRITEONLY | RBX_ROUNDANG);
    ckDDXLength(ex, 168, over, RBX_WRITEONLY | RBX_ROUNDLEN);
    markMixedCrv(ex, 166, flags[0]);
    markMixedCrv(ex, 174, flags[1]);
    markMixedCrv(ex, 168, flags[2]);
}

void CKOpSelHole::ckBuildMsgMap(CKOpMsgMap& map) {
    const auto value = [this](UINT id) {
        double* v = ckGetSelHoleAttr(0);
        BYTE* flags = ckGetHoleFlags();
        if (!v) return;
        const int i = id == 166 ? 0 : (id == 174 ? 1 : 2);
        ckOnBarValue(int(id), v[i], flags[i], i == 0 ? kCrvValDiameter : (i == 1 ? kCrvValAngle : kCrvValLength));
    };
    for (UINT id : {166u, 174u, 168u}) map.On(id, kCrvNoteChange, value);
    // In this command button 51 splits the hole symbol; in the circle and arc commands the same id
    // adds a concentric circle.
    map.On(51, CN_COMMAND, [this](UINT) { OnBarSolveHole(); })
        .On(103, kCrvNoteChange, [this](UINT) { OnBarCenterColor(); })
        .On(108, kCrvNoteChange, [this](UINT) { OnBarCenterPen(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelHole::ckSetCmdValue(int index, double value, int mode) {
    if (index == 123) {
        OnBarSolveHole();
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

// Applies the colour chosen for the centre lines to the selected holes. The shared attribute
// record gets the new colour, its map entry is marked, and the marked fields are written to the
// selection. The exchange object serves only to find the control.
void CKOpSelHole::OnBarCenterColor() {
    _CZlEntAttr* attr = ckGetEntAttr(0);
    CKRBarExchange ex(this, 1, 0);
    QWidget* w = ex.ckFindCtrl(103);
    if (!attr || !w) return;
    MCOLOR colour;
    colour.iniIn(DWORD(tvui::SendMessage(w, KWM_OCTRLMCOLOR, 0, 0)));
    // Index colour 0 is not taken as a choice, and the selection stays unchanged.
    if (colour.isIndexColor() && colour.m_wIndex == 0) return;
    _CZlEntAttrMAP& map = ckSharedAttrMap();
    // An equal colour is skipped only when the holes agree on it. When they differ, the record
    // holds just one of their colours, and choosing that one must still be applied to the others.
    if (!(map.m_by[_CZlEntAttrMAP::COLOR2] & ZLMAP_VARIES) && colour == attr->m_mcColor2) return;
    attr->m_mcColor2 = colour;
    map.m_by[_CZlEntAttrMAP::COLOR2] |= ZLMAP_CHECKED;
    ckChxSelAttrMap(map);
    // Reads the attributes again, so that the record and its map show the state after the edit
    // before the pages are refreshed.
    ckGetEntAttr(1);
    ckRefreshPropSheet(1, 0);
}

void CKOpSelHole::OnBarCenterPen() {
    _CZlEntAttr* attr = ckGetEntAttr(0);
    CKRBarExchange ex(this, 1, 0);
    QWidget* w = ex.ckFindCtrl(108);
    if (!attr || !w) return;
    const int pen = int(tvui::SendMessage(w, CB_GETCURSEL, 0, 0));
    // No selected row is reported as -1. The upper limit keeps pen + 1 at 255 or below, so it fits
    // into a byte.
    if (pen < 0 || pen > 254) return;
    _CZlEntAttrMAP& map = ckSharedAttrMap();
    if (!(map.m_by[_CZlEntAttrMAP::PEN2] & ZLMAP_VARIES) && pen + 1 == attr->m_byPen2) return;
    attr->m_byPen2 = BYTE(pen + 1);
    map.m_by[_CZlEntAttrMAP::PEN2] |= ZLMAP_CHECKED;
    ckChxSelAttrMap(map);
    ckGetEntAttr(1);
    ckRefreshPropSheet(1, 0);
}

BOOL CKOpSelHole::OnBarSolveHole() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || g->ckGetSelCn() < 1) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    // Any answer other than 1 counts as failure and leaves the document unmarked. The region
    // collects the area to redraw.
    if (g->ckCmdSolveHole(&region) != 1) return FALSE;
    ckSetModifiedFlag(1);
    if (region.kIsValid()) ckUpdateDrawHint4(&region);
    ckPostEndSelEdit();
    return TRUE;
}
