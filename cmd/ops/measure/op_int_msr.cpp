/*
 * Measures lengths or angles on top of another command, from picked entities or from clicked
 * points. ckOnStep branches on ckKind to one of the pick or point methods, which compute the
 * values and pass them to the CDlgOpMsr window. m_nPoint counts the clicks of the current
 * measurement, m_nPickIndex remembers the picked entity and m_nCategory tells ckSetMenu whose
 * labels are showing. The overlay methods read the same state to draw the rubber lines. A chosen
 * value leaves through ckSetMeasureResult, which stores it in the parent command, if there is one,
 * and ends this one.
 */
#include "cmd/ops/measure/op_int_msr.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "db/text/baln.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/ptr_attr.h"
#include "db/special/datum.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "ui/kit/ctrl_id.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kMsrDeg = 57.29577951308232;
constexpr double kMsrPi = 3.14159265358979323846;
constexpr int kMsrKindBox = 41;
constexpr int kMsrPointMax = 8;

// A nonzero first argument makes the angle command; no argument or 0 makes the length command.
const CKOpMakerRegistration kRegIntMsr("CKOpIntMsr", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpIntMsr(args.empty() ? 0 : args[0]);
});

// The lines of the box text must keep the order of kMsrLengthItems and kMsrAngleItems, because
// OnKindBox uses the chosen position as an index into them.
const CKRBarItemDef kMsrLengthBar[] = {{kMsrKindBox, 50, 0, 0, rbText(u"要素参照\n２点間距離"), nullptr},
                                       {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kMsrAngleBar[] = {{kMsrKindBox, 50, 0, 0, rbText(u"要素参照\n２点角度\n３点角度"), nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};

// The kinds the items of box 41 select: length entity reference (for geometry) and two-point
// distance; angle entity reference, two-point and three-point angle.
constexpr int kMsrLengthItems[] = {1, 2};
constexpr int kMsrAngleItems[] = {3, 4, 5};

// Direction in degrees within [0, 360). From (0,0) to (0,-1) atan2 gives -90, which becomes 270.
// The second test is for a tiny negative angle that rounds to 360 once 360 is added. Coincident
// points give 0.
double msrDir(const tagDVT2D& from, const tagDVT2D& to) {
    double a = std::atan2(to.y - from.y, to.x - from.x) * kMsrDeg;
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

double msrDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Into [0, 180].
double msrFold(double d) { return d > 180.0 ? d - 180.0 : d; }

// fmod keeps the sign of its argument, hence the correction: -450 becomes -90 and then 270.
double msrNorm(double a) {
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// A circle or an arc as centre, radius and (for arcs) the sweep.
struct MsrRound {
    tagDVT2D c{0.0, 0.0};
    double r = 0.0;
    bool arc = false;
    // Whatever way the arc entity runs, start is the end from which the sweep goes
    // counter-clockwise. The defaults describe a full circle.
    double start = 0.0, sweep = 360.0; // degrees, counter-clockwise
    // Filled for arcs alone, in the entity's own order, not swapped with start.
    tagDVT2D ends[2]{};
};

bool msrRoundOf(CZlEnt* e, MsrRound& out) {
    // The type test matters because ckFillLength reads type 7 holes through CZlCirc as well; those
    // are not to be taken as circles here.
    if (auto* c = dynamic_cast<CZlCirc*>(e); c && e->ckType() == 3) {
        out.c = c->vc;
        out.r = c->r;
        return true;
    }
    if (auto* a = dynamic_cast<CZlArc*>(e)) {
        out.c = a->vc();
        out.r = a->r;
        out.arc = true;
        double s = msrDir(a->vc(), a->vs()), t = msrDir(a->vc(), a->ve());
        // A dir other than 1 means clockwise, so the ends change places. An arc running from 90
        // down to 0 gets start 0 and sweep 90; without the swap the sweep would be 270.
        if (a->dir != 1) std::swap(s, t);
        out.start = s;
        out.sweep = msrNorm(t - s);
        out.ends[0] = a->vs();
        out.ends[1] = a->ve();
        return true;
    }
    return false;
}

bool msrOnRound(const MsrRound& r, const tagDVT2D& p) {
    if (!r.arc) return true;
    // The angle is taken relative to the start, so arcs that pass through 0 degrees need no
    // special case. A point a hair before the start wraps to almost 360, which the second test
    // accepts.
    const double rel = msrNorm(msrDir(r.c, p) - r.start);
    return rel <= r.sweep + 1e-9 || rel >= 360.0 - 1e-9;
}

// The crossing points of the line through c along the unit direction u with the round.
int msrCross(const MsrRound& r, const tagDVT2D& c, const tagDVT2D& u, tagDVT2D out[2]) {
    // Points c + t u at distance r from the centre.
    const double fx = c.x - r.c.x, fy = c.y - r.c.y;
    // With u of length 1 the condition becomes t*t + 2bt + q = 0, so the roots are -b - s and -b +
    // s. For radius 5 about the origin, c = (3,0) and u = (1,0), b is 3, q is -16 and s is 5; t is
    // then -8 and 2, the points (-5,0) and (5,0).
    const double b = fx * u.x + fy * u.y;
    const double q = fx * fx + fy * fy - r.r * r.r;
    const double disc = b * b - q;
    if (disc < 0.0) return 0;
    const double s = std::sqrt(disc);
    int n = 0;
    // A tangent line has s = 0 and yields the same point twice, which does no harm to callers
    // looking for a minimum. Points off an arc's sweep are dropped, so the count can be 0, 1 or 2.
    for (double t : {-b - s, -b + s}) {
        const tagDVT2D p{c.x + t * u.x, c.y + t * u.y};
        if (msrOnRound(r, p)) out[n++] = p;
    }
    return n;
}

bool msrUnit(tagDVT2D& u) {
    const double l = std::hypot(u.x, u.y);
    // Written as a negation so that a NaN length is refused along with zero; u is then unchanged.
    if (!(l > 0.0)) return false;
    u.x /= l;
    u.y /= l;
    return true;
}


// The category of an annotation entity's values by its type; -1 for the others.
int msrAnnotationCategory(int type) {
    // The geometry branches of ckFillLength and ckFillAngle use 0 to 6 and 21, so annotation
    // categories must stay within 7 to 20.
    switch (type) {
    case 10: return 7;
    case 12: case 13: case 20: return 8;
    case 15: case 17: case 18: return 9;
    case 14: return 10;
    case 16: return 11;
    case 19: return 12;
    case 71: return 13;
    case 22: return 14;
    case 23: case 56: return 15;
    case 24: case 57: return 16;
    case 21: return 17;
    case 60: return 18;
    case 62: return 19;
    case 61: return 20;
    default: return -1;
    }
}

// The first segment of an entity's leader (from its tip); false without a leader.
bool msrLeaderSegment(CZlEnt* e, tagDVT2D& from, tagDVT2D& to) {
    if (auto* l = dynamic_cast<CZlLlin*>(e)) {
        // A leader needs two points to have a direction. The text and balloon branches below have
        // fixed tip and end members and need no such count.
        if (l->m_pts.size() < 2) return false;
        from = l->m_pts[0];
        to = l->m_pts[1];
        return true;
    }
    if (auto* t = dynamic_cast<CZlLtext*>(e)) {
        from = t->m_vtTip;
        to = t->m_vtKnee;
        return true;
    }
    if (auto* b = dynamic_cast<CZlBaln*>(e)) {
        from = b->m_vtTip;
        to = b->m_vtCentre;
        return true;
    }
    // Tolerance leaders and datums share the base _CTvTolerL, so one pointer serves both for
    // reading the point list.
    const _CTvTolerL* lead = dynamic_cast<CZlTolLn*>(e);
    if (!lead) lead = dynamic_cast<CZlDatum*>(e);
    if (!lead || lead->m_pts.GetSize() < 2) return false;
    from = lead->m_pts[0];
    to = lead->m_pts[1];
    return true;
}

// The lengths of an annotation entity: its text values, then those of its kind. The category,
// -1 when the entity has none.
template <class Add> int msrAnnotationLengths(CZlEnt* ent, CZlBase* base, Add&& add) {
    const int type = ent->ckType();
    const int category = msrAnnotationCategory(type);
    if (category < 0) return -1;
    // Categories 17 and 20 have no text values. For the rest a missing font ends the call before
    // anything is added, so the caller's lists stay empty along with the -1.
    if (category != 17 && category != 20) {
        _CZlFont* f = ent->ckVGet_CZlFont(0);
        if (!f) return -1;
        add(f->m_dHeight, u"文字高さ");
        add(f->m_dWidth, u"文字幅");
        add(f->m_dLinePitch, u"行間　");
        add(f->m_dCharPitch, u"字間　");
    }
    if (auto* dim = dynamic_cast<CZlDim*>(ent)) {
        CZlDimExAttr x;
        dim->ckGetCZlDimExAttr(base, &x);
        // These flags pick the dimension values that apply to the category. Category 8 passes all
        // four and so gives eight values with the four text ones; category 10 has no terminal
        // length and gives seven.
        const bool spacing = category == 8 || category == 10;
        const bool distance = category == 8 || category == 9 || category == 10 || category == 12;
        const bool over = category != 11;
        const bool term = category != 10;
        if (spacing) add(x.m_dSpacing, u"寸法線間隔");
        if (distance) add(x.m_dDimDistance, u"寸法距離");
        if (over) add(x.m_dOvershoot, u"はみ出し長");
        if (term) add(x.m_dTermLength, u"端末記号長");
        if (category == 13) add(x.m_dCoordMarkHeight, u"マーク高さ");
        return category;
    }
    // Whatever is not a CZlDim takes its terminal and marker sizes from the pointer attributes;
    // tolerance frames and datums hold their own sizes instead.
    _CZlPointrerAttr ptr;
    _CZlPointrerAttr::s_ckGetCZlPointrerAttr(ent, &ptr);
    switch (category) {
    case 15:
    case 16:
        add(ptr.m_dSize2, u"ﾏｰｶｰｻｲｽﾞ");
        add(ptr.m_dSize3, u"ﾏｰｶｰ長さ");
        if (category == 15) add(ptr.m_dTermSize, u"端末記号長");
        break;
    case 14:
    case 17:
    case 20: add(ptr.m_dTermSize, u"端末記号長"); break;
    case 18:
        if (auto* t = dynamic_cast<CZlToler*>(ent)) {
            add(t->m_dRowH, u"枠高さ");
            add(t->m_dMargin, u"枠ﾏｰｼﾞﾝ");
            add(t->m_dTermSize, u"端末記号長");
        }
        break;
    case 19:
        if (auto* d = dynamic_cast<CZlDatum*>(ent)) {
            add(d->m_dBoxSize, u"枠高さ");
            add(d->m_dBoxMargin, u"枠ﾏｰｼﾞﾝ");
            add(d->m_dTermSize, u"三角記号高");
        }
        break;
    default: break;
    }
    return category;
}

} // namespace

CKOpIntMsr::CKOpIntMsr(int angle) : m_bAngle(angle ? 1 : 0), m_pDlg(std::make_unique<CDlgOpMsr>()) {
    ckSetOverlayMode(1);
}

// The flag is shared with ckSetMeasureResult, which may still be on the call stack when the
// command is destroyed and has to learn of it.
CKOpIntMsr::~CKOpIntMsr() {
    *m_pAlive = false;
    if (m_pDlg) m_pDlg->ckClose();
}

BOOL CKOpIntMsr::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    // The caller's point count gives way to 8, which covers the slots 0 to 2 that the point
    // methods write.
    return CKOpInterupt::ckInitialize(doc, srcDoc, base, cmdId, kMsrPointMax, autoFlags);
}

// The kind lives in static members of CKOperate, one for lengths and one for angles, so it
// outlasts this object and a change takes effect at the next call.
int CKOpIntMsr::ckKind() const { return m_bAngle ? CKOperate::sm_nMeasureKindAng : CKOperate::sm_nMeasureKindLen; }

// Gives 1 for the length command with kind 3, the distance between two entities, and 0 for every
// angle command.
BOOL CKOpIntMsr::ckIsAngleRequest() const { return (!m_bAngle && ckKind() == 3) ? 1 : 0; }

double CKOpIntMsr::ckGetMsrDrawScale() const {
    CZlEntGrp* grp = ckThisEntGrp();
    // Without an entity group the values count as drawn at scale 1.
    return grp ? grp->coGetScaleD() : 1.0;
}

int CKOpIntMsr::ckGetMsrAngleUnit() const { return m_pBase ? m_pBase->ckGetCZlEnv()->kGetUnitAngle() : 0; }

QString CKOpIntMsr::ckGetMsrPScaleText() const {
    if (!m_pBase) return {};
    char text[64] = {};
    m_pBase->ckGetCZlEnv()->ckGetPScale(nullptr, text);
    return QString::fromLocal8Bit(text);
}

BOOL CKOpIntMsr::ckRestart(int flag) {
    // m_bOwnKind lets this happen once. OnKindBox also ends in ckRestart, and without the flag
    // every choice in the box would fall back to the first item.
    if (!m_pParentOp && !m_bOwnKind) {
        // Without an asking command the own kind box decides: it shows its first item, so the
        // command starts on that item's kind.
        m_bOwnKind = 1;
        if (m_bAngle)
            CKOperate::sm_nMeasureKindAng = kMsrAngleItems[0];
        else
            CKOperate::sm_nMeasureKindLen = kMsrLengthItems[0];
    }
    // The window is created at the first start and kept for later ones; a failed creation is tried
    // again at the next restart.
    if (m_pDlg && !m_pDlg->ckHasFrame()) {
        m_pDlg->ckSetClient(this);
        if (m_pDlg->ckCreateFrame(m_pDoc ? m_pDoc->ckGetMainFrameWnd() : nullptr)) {
            int flags[CDlgOpMsr::kMaxValues];
            std::fill(std::begin(flags), std::end(flags), m_bAngle ? 1 : 0);
            m_pDlg->ckSetAngleFlags(CDlgOpMsr::kMaxValues, flags);
            ckSetMenu();
            // Shown at once just when this document is the active one; ckOnActivate takes care of
            // later changes.
            m_pDlg->ckShow(m_pDoc && CZilDoc::s_ckGetActiveDocument() == m_pDoc);
        }
    }
    // A half-finished measurement is dropped; the picked entity index is left for the caller to
    // reset.
    m_nPoint = 0;
    m_nSecondIndex = -1;
    ckSetBarEnabled(true);
    return CKOpInterupt::ckRestart(flag);
}

void CKOpIntMsr::ckSetBarEnabled(bool onlyMeasure) {
    // With a parent the bar on screen is the parent's, see ckGetRBarDef, so its other controls are
    // locked while measuring. Without a parent the bar is this command's own and stays usable.
    if (!m_pParentOp) return;
    QWidget* bar = ckGetRBarContainer(0);
    if (!bar) return;
    for (QWidget* w : tvui::GetDlgItems(bar)) {
        // The low 12 bits carry the item number: 0x106D gives 0x6D, that is 109, and stays
        // enabled. Controls with number 0 are left as they are.
        const int id = tvui::GetDlgCtrlID(w) & 0xFFF;
        if (id == 0) continue;
        w->setEnabled(!onlyMeasure || (id >= 109 && id <= 117));
    }
}

void CKOpIntMsr::ckEndInterupt() {
    // Has to run before the base ends the command, since ckSetBarEnabled does nothing once
    // m_pParentOp is null.
    ckSetBarEnabled(false);
    CKOpInterupt::ckEndInterupt();
}

void CKOpIntMsr::ckOnActivate(BOOL ownDoc) {
    // The window follows its document, so another document's view is not covered by it.
    if (m_pDlg) m_pDlg->ckShow(ownDoc);
    CKOpInterupt::ckOnActivate(ownDoc);
}

UINT CKOpIntMsr::ckGetStepMessageID() {
    const int k = ckKind();
    if (!m_bAngle) {
        if (k == 2) return m_nPoint > 0 ? 10709 : 10708;
        return 10748; // both entities of the element distance too
    }
    if (k == 4) return m_nPoint > 0 ? 10709 : 10708;
    // The three-point angle asks for the vertex first and then shares the first-point and
    // last-point prompts of the two-point kinds.
    if (k == 5) return m_nPoint == 0 ? 10710 : (m_nPoint == 1 ? 10708 : 10709);
    return 10748;
}

unsigned CKOpIntMsr::ckGetPmodeFlags() {
    const int k = ckKind();
    // Kinds that pick entities return 0x2 and those that take points 0x201; the tangent kind 6 has
    // 0x1 of its own.
    if (!m_bAngle) return (k == 0 || k == 1 || k == 3) ? 0x2 : 0x201;
    if (k >= 0 && k <= 3) return 0x2;
    return k == 6 ? 0x1 : 0x201;
}

BOOL CKOpIntMsr::ckIsNaviFree() { return (m_bAngle && ckKind() == 6) ? 1 : CKOpInterupt::ckIsNaviFree(); }

const CKRBarItemDef* CKOpIntMsr::ckGetRBarDef() {
    if (m_pParentOp) return m_pParentOp->ckGetRBarDef();
    return m_bAngle ? kMsrAngleBar : kMsrLengthBar;
}

void CKOpIntMsr::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kMsrKindBox, kChange, [this](UINT) { OnKindBox(); });
    // The unit handler runs first, then the window shows its stored values again, so no new pick
    // is needed.
    map.On(143, kChange, [this](UINT) {
        OnBarUnitAngle();
        if (m_pDlg) m_pDlg->ckShowStored();
    });
    CKOpInterupt::ckBuildMsgMap(map);
}

void CKOpIntMsr::OnKindBox() {
    int item = 0;
    if (!ckExComboIndex(this, 1, kMsrKindBox, item)) return;
    const int* items = m_bAngle ? kMsrAngleItems : kMsrLengthItems;
    const int count = m_bAngle ? 3 : 2;
    // Choosing the current kind again is ignored, which keeps the values and any points already
    // clicked.
    if (item < 0 || item >= count || items[item] == ckKind()) return;
    // Called while ckKind still returns the old kind, because ckOnDrawOpe and ckGetOpeReg2D branch
    // on it.
    ckRedrawOpe(0);
    if (m_bAngle)
        CKOperate::sm_nMeasureKindAng = items[item];
    else
        CKOperate::sm_nMeasureKindLen = items[item];
    if (m_pDlg) {
        const double zero[CDlgOpMsr::kMaxValues] = {};
        m_pDlg->ckSetValues(0, zero);
    }
    // With the category and the pick forgotten, ckSetMenu uses the default labels of the new kind,
    // and the next pick counts as a first one.
    m_nCategory = -1;
    m_nPickIndex = -1;
    ckSetMenu();
    ckRestart(0);
}

// ---- picking ----

bool CKOpIntMsr::ckAccepts(int type) const {
    // Element distance takes lines, circles and arcs, the types ckCalEntDistance can handle. The
    // point kinds accept no entity. Circles and type 58 curves pass for lengths but not for
    // angles.
    const int k = ckKind();
    if (!m_bAngle && k == 3) return type == 1 || type == 3 || type == 4;
    if (!m_bAngle && k != 0 && k != 1) return false;
    if (m_bAngle && k > 3) return k == 6;
    if (type == 1 || (type >= 4 && type <= 7) || type == 10 || (type >= 12 && type <= 24) || type == 56 ||
        type == 57 || (type >= 60 && type <= 62) || type == 71)
        return true;
    return !m_bAngle && (type == 3 || type == 58);
}

// Returns the entity under p, or null without a group, a hit or an accepted type; any = true skips
// the type test. *index is written on success alone, so callers preset it to -1.
CZlEnt* CKOpIntMsr::ckPickAt(const tagDVT2D& p, int* index, bool any) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int found = -1;
    if (!grp->_ckSelObj(&p, &ent, &found, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) || !ent) return nullptr;
    if (!any && !ckAccepts(ent->ckType())) return nullptr;
    if (index) *index = found;
    return ent;
}

void CKOpIntMsr::ckClearNaviState() {
    // The old highlight is dropped first, then the entity under the mouse, if the kind picks
    // entities, becomes the new one.
    m_navi.m_uNaviEnt = 0;
    const int k = ckKind();
    const bool tangent = m_bAngle && k == 6;
    const bool picking = tangent || (!m_bAngle && (k <= 1 || k == 3)) || (m_bAngle && k <= 3);
    if (!picking) return;
    int index = -1;
    CZlEnt* ent = ckPickAt(m_vtMouse, &index, tangent);
    if (!ent) return;
    m_navi.m_iSnapEnt[0] = index;
    m_navi.m_uNaviEnt = 512;
    if (!tangent) return;
    tagDVT2D dir{0.0, 0.0};
    const tagDVT2D at = m_vtMouse;
    CZilView* v = ckGetView();
    if (v && ent->ckGetTangentDir(&at, &dir) && msrUnit(dir)) {
        // Turns 50 pixels into drawing units, so the tangent line looks equally long at every
        // zoom: at 2 pixels per unit half is 25. The lower bound prevents a division by zero.
        const double half = 50.0 / std::max(1e-300, v->theKDC().m_dScaleX);
        m_aNaviLine[0] = {at.x - half * dir.x, at.y - half * dir.y};
        m_aNaviLine[1] = {at.x + half * dir.x, at.y + half * dir.y};
        m_bNaviLine = 1;
    }
}

void CKOpIntMsr::ckOnMovePoint(UINT flags) {
    // The slot of the next click follows the mouse, which makes the rubber line move. The range
    // test protects the array.
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
    CKOpInterupt::ckOnMovePoint(flags);
}

// ---- steps ----

int CKOpIntMsr::ckOnStep() {
    // Before the command is ready or has its point array, the step goes to the base without
    // measuring.
    if (!ckIsReady() || !m_pvtPoint) return CKOperate::ckOnStep();
    const int k = ckKind();
    if (!m_bAngle) {
        if (k == 2)
            ckTwoPoints();
        else if (k == 3)
            ckEntityPair();
        else
            ckPickEntity(false);
    } else if (k == 4) {
        ckTwoPoints();
    } else if (k == 5) {
        ckThreePoints();
    } else if (k == 6) {
        ckTangent();
    } else {
        ckPickEntity(true);
    }
    // Comes after the pick, because ckSetMenu decides by m_nCategory, which the fill methods have
    // just set.
    ckSetMenu();
    return CKOperate::ckOnStep();
}

void CKOpIntMsr::ckPickEntity(bool angles) {
    int index = -1;
    CZlEnt* ent = ckPickAt(m_vtMouse, &index, false);
    if (!ent) return;
    // Counts further picks of the same entity: 0, 1, 2 and so on, back to 0 for another one.
    // ckFillAngle uses odd and even to switch between two directions. A miss returned above and
    // does not break the series.
    m_nRepeat = index == m_nPickIndex ? m_nRepeat + 1 : 0;
    m_nPickIndex = index;
    if (angles)
        ckFillAngle(ent);
    else
        ckFillLength(ent);
    // A repeated pick leaves the window's mode alone.
    if (m_nRepeat == 0 && m_pDlg) m_pDlg->ckSetMode(0, 1);
}

void CKOpIntMsr::ckTwoPoints() {
    if (m_nPoint == 0) {
        // Both slots get the first click, so the rubber line starts with no length until the mouse
        // moves.
        m_pvtPoint[0] = m_pvtPoint[1] = m_vtInput;
        m_nPoint = 1;
        return;
    }
    m_pvtPoint[1] = m_vtInput;
    const tagDVT2D a = m_pvtPoint[0], b = m_pvtPoint[1];
    // Reset before the redraw, so ckOnDrawOpe finds no points and the next click starts a new
    // pair.
    m_nPoint = 0;
    ckRedrawOpe(0);
    if (m_bAngle) {
        double d = msrDir(a, b);
        // With the switch on, a line and its reverse give one angle: 270 becomes 90, while exactly
        // 180 stays.
        if (CKOperate::sm_bMeasureAngSw && d > 180.0) d -= 180.0;
        const QString labels[] = {QStringLiteral("角度　")};
        ckShowValues(QStringLiteral("[２点角度]"), 1, labels, &d, 0);
        return;
    }
    // From (0,0) to (3,4) this gives 5, 3 and 4; the parts are absolute, so click order does not
    // matter.
    const double v[] = {msrDist(a, b), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    const QString labels[] = {QStringLiteral("距離　"), QStringLiteral("水平　"), QStringLiteral("垂直　")};
    ckShowValues(QStringLiteral("[点間距離]"), 3, labels, v, 0);
}

void CKOpIntMsr::ckThreePoints() {
    if (m_nPoint < 2) {
        // Slot 0 is the vertex, slots 1 and 2 are the ends of the legs. Each of the first two
        // clicks also presets the following slot, so the line to it has a defined end at once.
        m_pvtPoint[m_nPoint] = m_vtInput;
        ++m_nPoint;
        m_pvtPoint[m_nPoint] = m_vtInput;
        return;
    }
    m_pvtPoint[2] = m_vtInput;
    const double first = msrDir(m_pvtPoint[0], m_pvtPoint[1]);
    const double second = msrDir(m_pvtPoint[0], m_pvtPoint[2]);
    m_nPoint = 0;
    ckRedrawOpe(0);
    // The angle carries a sign that follows the click order: legs at 30 and 75 give 45, clicked
    // the other way round -45.
    const double v[] = {second - first, first, second};
    const QString labels[] = {QStringLiteral("角度　"), QStringLiteral("開始角"), QStringLiteral("終了角")};
    ckShowValues(QStringLiteral("[３点角度]"), 3, labels, v, 0);
}

void CKOpIntMsr::ckEntityPair() {
    int index = -1;
    CZlEnt* ent = ckPickAt(m_vtMouse, &index, false);
    if (!ent) return;
    CZlEntGrp* grp = ckThisEntGrp();
    // Just the index of the first entity is kept and looked up again here. If it no longer leads
    // to an entity, the present pick becomes the first.
    CZlEnt* first = (grp && m_nPoint > 0 && m_nPickIndex >= 0) ? grp->ckGetNaviEntAt(m_nPickIndex) : nullptr;
    if (!first) {
        m_nPickIndex = index;
        m_nPoint = 1;
        ckUpdateOpeDraw(nullptr);
        return;
    }
    m_nSecondType = ent->ckType();
    m_nSecondIndex = index;
    // Cross lines long enough to pass through everything in view.
    double half = 1e6;
    if (CZilView* v = ckGetView()) {
        const double scale = std::max(1e-300, v->theKDC().m_dScaleX);
        half = 2.0 * std::max(v->width(), v->height()) / scale;
    }
    double d = 0.0;
    // A pair without a distance keeps the first entity, so another second one can be tried
    // straight away.
    if (!ckCalEntDistance(first, ent, half, &d)) return;
    m_nPoint = 0;
    m_nPickIndex = -1;
    ckRedrawOpe(0);
    const QString labels[] = {QStringLiteral("距離　")};
    ckShowValues(QStringLiteral("[要素距離]"), 1, labels, &d, 0);
}

// Measures along one cross line: the perpendicular through the round's centre, or the line through
// both centres. Two lines and type 2 entities have no result. *out is written on success alone.
BOOL CKOpIntMsr::ckCalEntDistance(CZlEnt* a, CZlEnt* b, double halfLen, double* out) {
    if (!a || !b || !out) return 0;
    auto* la = dynamic_cast<CZlLine*>(a);
    auto* lb = dynamic_cast<CZlLine*>(b);
    if ((la && lb) || a->ckType() == 2 || b->ckType() == 2) return 0;
    double best = DBL_MAX;
    (void)halfLen;
    if (la || lb) {
        CZlLine* line = la ? la : lb;
        MsrRound r;
        if (!msrRoundOf(la ? b : a, r)) return 0;
        const tagDVT2D s = line->vs(), e = line->ve();
        const double lx = e.x - s.x, ly = e.y - s.y, l2 = lx * lx + ly * ly;
        if (!(l2 > 0.0)) return 0;
        // Position of the centre's foot along the line, 0 at the start and 1 at the end, with a
        // small tolerance; a foot beyond the ends means no distance. For a line (0,0) to (10,0)
        // and a circle of radius 2 at (4,5), t is 0.4, the foot (4,0), the crossings lie at y 3
        // and 7, and the result is 3.
        const double t = ((r.c.x - s.x) * lx + (r.c.y - s.y) * ly) / l2;
        if (t < -1e-6 || t > 1.000001) return 0;
        const tagDVT2D foot{s.x + t * lx, s.y + t * ly};
        // The cross line through the centre, perpendicular to the line.
        tagDVT2D u{-ly, lx};
        if (!msrUnit(u)) return 0;
        tagDVT2D x[2];
        const int n = msrCross(r, r.c, u, x);
        for (int i = 0; i < n; ++i) best = std::min(best, msrDist(foot, x[i]));
    } else {
        MsrRound r1, r2;
        if (!msrRoundOf(a, r1) || !msrRoundOf(b, r2)) return 0;
        // Centres that coincide define no line between them, so concentric rounds are handled
        // apart.
        if (msrDist(r1.c, r2.c) <= 1e-6) {
            if (r1.arc && r2.arc) {
                // The shorter arc's ends against the other arc along their radii.
                const bool firstShort = r1.sweep * r1.r <= r2.sweep * r2.r;
                // Sweeps are in degrees, but both products carry the same factor, so comparing
                // them still compares arc lengths.
                const MsrRound& shortArc = firstShort ? r1 : r2;
                const MsrRound& other = firstShort ? r2 : r1;
                for (const tagDVT2D& end : shortArc.ends) {
                    tagDVT2D u{end.x - other.c.x, end.y - other.c.y};
                    if (!msrUnit(u)) continue;
                    tagDVT2D x[2];
                    const int n = msrCross(other, other.c, u, x);
                    for (int i = 0; i < n; ++i) best = std::min(best, msrDist(end, x[i]));
                }
            } else {
                // With a full circle involved the gap is the same in every direction: radii 8 and
                // 5 give 3.
                best = std::abs(r1.r - r2.r);
            }
        } else {
            tagDVT2D u{r2.c.x - r1.c.x, r2.c.y - r1.c.y};
            if (!msrUnit(u)) return 0;
            tagDVT2D x1[2], x2[2];
            // Both rounds are cut by the same line through r1.c, and the nearest pair counts.
            // Radius 2 at (0,0) and radius 3 at (10,0) cross it at -2, 2 and at 7, 13, which gives
            // 5.
            const int n1 = msrCross(r1, r1.c, u, x1);
            const int n2 = msrCross(r2, r1.c, u, x2);
            for (int i = 0; i < n1; ++i)
                for (int j = 0; j < n2; ++j) best = std::min(best, msrDist(x1[i], x2[j]));
        }
    }
    // best is untouched when the arcs do not reach the cross line; that counts as no distance.
    if (!(best < DBL_MAX)) return 0;
    *out = best;
    return 1;
}

void CKOpIntMsr::ckTangent() {
    CZlEnt* ent = ckPickAt(m_vtMouse, nullptr, true);
    int index = -1;
    // The second call fetches the index of the same hit. Both pass any = true, since the entity is
    // judged by whether it has a tangent and not by its type.
    if (ent) ckPickAt(m_vtMouse, &index, true);
    tagDVT2D dir{0.0, 0.0};
    const tagDVT2D at = m_vtMouse;
    double d = 0.0;
    // Without a tangent the pick is forgotten and the window shows 0 and 90.
    if (!ent || !ent->ckGetTangentDir(&at, &dir) || !msrUnit(dir)) {
        m_nPickIndex = -1;
    } else {
        d = msrDir({0.0, 0.0}, dir);
        // A second click on the same entity within 0.001 drawing units reverses the direction.
        // Clearing the index makes the third click a first one again, so 30 is followed by 210 and
        // then 30.
        if (index == m_nPickIndex && msrDist(at, m_vtTanPick) <= 0.001) {
            d += 180.0;
            m_nPickIndex = -1;
        } else {
            m_nPickIndex = index;
            m_vtTanPick = at;
        }
    }
    const double v[] = {d, d + 90.0};
    const QString labels[] = {QStringLiteral("角度　"), QStringLiteral("垂直  ")};
    ckShowValues(QStringLiteral("[接物点方向]"), 2, labels, v, 0);
}

// ---- values by entity ----

void CKOpIntMsr::ckShowValues(const QString& caption, int n, const QString* labels, const double* values, int mode) {
    // labels and values must both hold n entries; the fill methods limit n to kMaxValues
    // beforehand. The window title is not passed here, ckSetMenu supplies it.
    if (!m_pDlg) return;
    m_pDlg->ckSetFieldCount(n, mode);
    m_pDlg->ckSetLabels(nullptr, caption, n, labels);
    m_pDlg->ckSetValues(n, values);
}

// The switch handles geometry and sets the category. Types it does not list, and casts that fail,
// keep -1 and go on to msrAnnotationLengths.
void CKOpIntMsr::ckFillLength(CZlEnt* ent) {
    const int type = ent->ckType();
    std::vector<double> v;
    std::vector<QString> labels;
    QString caption = QStringLiteral("[注記要素参照]");
    auto add = [&](double value, const char16_t* label) {
        v.push_back(value);
        labels.push_back(QString::fromUtf16(label));
    };
    int category = -1;
    switch (type) {
    case 1:
        if (auto* l = dynamic_cast<CZlLine*>(ent)) {
            category = 1;
            caption = QStringLiteral("[線要素参照]");
            add(msrDist(l->vs(), l->ve()), u"長さ　");
            add(std::abs(l->ve().x - l->vs().x), u"水平　");
            add(std::abs(l->ve().y - l->vs().y), u"垂直　");
        }
        break;
    case 3:
    // A hole is read as a circle here; category and caption tell them apart.
    case 7:
        if (auto* c = dynamic_cast<CZlCirc*>(ent)) {
            category = type == 3 ? 2 : 6;
            caption = type == 3 ? QStringLiteral("[円要素参照]") : QStringLiteral("[穴要素参照]");
            add(c->r, u"半径　");
            add(2.0 * c->r, u"直径　");
            add(2.0 * kMsrPi * c->r, u"周長　");
        }
        break;
    case 4:
        if (auto* a = dynamic_cast<CZlArc*>(ent)) {
            category = 3;
            caption = QStringLiteral("[円弧要素参照]");
            add(a->r, u"半径　");
            add(2.0 * a->r, u"直径　");
            add(ent->ckCalLength(), u"周長　");
        }
        break;
    case 5:
        if (auto* o = dynamic_cast<CZlOval*>(ent)) {
            category = 4;
            caption = QStringLiteral("[楕円要素参照]");
            add(o->a, u"半径１");
            add(o->b, u"半径２");
            add(ent->ckCalLength(), u"周長　");
        }
        break;
    case 6:
        if (auto* e = dynamic_cast<CZlEarc*>(ent)) {
            category = 5;
            caption = QStringLiteral("[楕円弧要素参照]");
            add(e->a, u"半径１");
            add(e->b, u"半径２");
            add(ent->ckCalLength(), u"周長　");
        }
        break;
    case 58: {
        category = 21;
        caption = QStringLiteral("[自由曲線参照]");
        add(ent->ckCalLength(), u"周長　");
        const tagDVT2D* t = ent->ckGetTermVt();
        // Without end points the two spans are shown as 0, so the field count stays at three.
        add(t ? std::abs(t[1].x - t[0].x) : 0.0, u"２端点の水平距離");
        add(t ? std::abs(t[1].y - t[0].y) : 0.0, u"２端点の垂直距離");
        break;
    }
    default:
        break;
    }
    if (category < 0) category = msrAnnotationLengths(ent, m_pBase, add);
    m_nCategory = category;
    if (category < 0) return; // old values stay
    // Annotation values: the annotation mode, prefix only for annotation entities; geometry
    // values: the conversion shown for annotation entities.
    const bool annotationEnt = category >= 7 && category != 21;
    // Kind 0 gives 2 or 1 and other kinds 3 or 0, the larger number being for annotation entities.
    // Category 21, the free curve, counts as geometry despite its high number.
    int mode = 0;
    if (ckKind() == 0)
        mode = annotationEnt ? 2 : 1;
    else
        mode = annotationEnt ? 3 : 0;
    const int n = int(std::min<size_t>(v.size(), CDlgOpMsr::kMaxValues));
    ckShowValues(caption, n, labels.data(), v.data(), mode);
}

void CKOpIntMsr::ckFillAngle(CZlEnt* ent) {
    const int type = ent->ckType();
    const int k = ckKind();
    // With the switch on, directions are folded to a half turn; with it off, repeated picks
    // alternate through odd.
    const bool half = CKOperate::sm_bMeasureAngSw != 0;
    const bool odd = (m_nRepeat % 2) != 0;
    std::vector<double> v;
    std::vector<QString> labels;
    QString caption = QStringLiteral("[注記要素参照]");
    auto add = [&](double value, const char16_t* label) {
        v.push_back(value);
        labels.push_back(QString::fromUtf16(label));
    };
    // A rotation folded into [0, 180], the other way round on every second pick.
    auto rotation = [&](double radians) {
        // A rotation of 210 shows as 30 on the first pick and 210 on the second; with the
        // half-turn switch it stays 30.
        const double r = msrFold(msrNorm(radians * kMsrDeg));
        return (odd && !half) ? r + 180.0 : r;
    };
    int category = -1;
    if (auto* l = dynamic_cast<CZlLine*>(ent); l && type == 1) {
        category = 0;
        const double d = msrDir(l->vs(), l->ve());
        double value = 0.0;
        const double f = msrFold(d);
        switch (k) {
        // For a line at 30 the perpendicular is 120 first and -60 on the next pick. In half-turn
        // mode 30 gives 120 and 120 gives 30.
        case 1: value = half ? (f > 90.0 ? f - 90.0 : f + 90.0) : (odd ? d - 90.0 : d + 90.0); break;
        // Mirrored about the vertical a line at 30 becomes 150, and about the horizontal, on the
        // next pick, -30.
        case 2: value = half ? 180.0 - f : (odd ? -d : 180.0 - d); break;
        // Parallel, for every other kind: a line at 30 or at 210 gives 30 first and 210 on the
        // next pick.
        default: value = (half || !odd) ? f : f + 180.0; break;
        }
        add(value, u"角度　");
        caption = k == 1 ? QStringLiteral("[線分に直角]")
                         : (k == 2 ? QStringLiteral("[線分に軸対称]") : QStringLiteral("[線分に平行]"));
    } else if (auto* a = dynamic_cast<CZlArc*>(ent); a && type == 4) {
        category = 3;
        caption = QStringLiteral("[円弧要素参照]");
        // These are directions from the centre in stored order; the running direction of the arc
        // is not considered.
        add(msrDir(a->vc(), a->vs()), u"開始角");
        add(msrDir(a->vc(), a->ve()), u"終了角");
    } else if (auto* o = dynamic_cast<CZlOval*>(ent); o && type == 5) {
        category = 4;
        caption = QStringLiteral("[楕円要素参照]");
        add(rotation(o->angle), u"回転角");
    } else if (auto* e = dynamic_cast<CZlEarc*>(ent); e && type == 6) {
        category = 5;
        caption = QStringLiteral("[楕円弧要素参照]");
        add(msrDir(e->vc(), e->vs()), u"開始角");
        add(msrDir(e->vc(), e->ve()), u"終了角");
        add(msrNorm(e->angle * kMsrDeg), u"回転角");
    } else if (auto* h = dynamic_cast<CZlHole*>(ent); h && type == 7) {
        category = 6;
        caption = QStringLiteral("[穴要素参照]");
        add(rotation(h->m_dAngle), u"回転角");
        add(0.0, u"開始角");
        add(0.0, u"終了角");
    } else if (const int c = msrAnnotationCategory(type); c >= 0) {
        _CZlFont* f = ent->ckVGet_CZlFont(0);
        const bool text = c != 17 && c != 20;
        // An entity that should have text but has no font keeps category -1, so nothing new is
        // shown for it.
        if (!text || f) {
            category = c;
            if (text) {
                add(msrDir({0.0, 0.0}, f->m_vtDir), u"文字の記入角度");
                add(f->m_dSlant * kMsrDeg, u"文字の傾き角度");
            }
            tagDVT2D from{0.0, 0.0}, to{0.0, 0.0};
            if (auto* dim = dynamic_cast<CZlDim*>(ent)) {
                // The dimension line's direction.
                int n = 0;
                // The feature points may be missing or give no direction; the field then shows 0
                // rather than disappearing.
                const tagDVT2D* p = dim->ckGetPaFeatureVts(&n, nullptr, nullptr);
                const bool dir = p && CZlDim::s_ckGetTextDirVts(dim->_ckLinKind(), p, &from, &to);
                add(dir ? msrDir(from, to) : 0.0, u"測定方向角度");
            } else if (c == 14 || c == 15 || c == 17 || c == 18 || c == 19 || c == 20) {
                // Leader direction from the tip towards the next point, or 0 for an entity without
                // a leader.
                add(msrLeaderSegment(ent, from, to) ? msrDir(from, to) : 0.0, u"線角度　");
            }
        }
    }
    m_nCategory = category;
    // An entity without angles leaves the window's values as they were.
    if (category < 0) return;
    if (category == 0) {
        // The line caption goes with the menu.
        m_pDlg->ckSetFieldCount(1, 0);
        m_pDlg->ckSetLabels(nullptr, caption, 1, labels.data());
        m_pDlg->ckSetValues(1, v.data());
        return;
    }
    ckShowValues(caption, int(std::min<size_t>(v.size(), CDlgOpMsr::kMaxValues)), labels.data(), v.data(), 0);
}

void CKOpIntMsr::ckSetMenu() {
    if (!m_pDlg) return;
    const QString title = m_bAngle ? QStringLiteral("角度の入力ﾒﾆｭｰ") : QStringLiteral("図形用長さの入力ﾒﾆｭｰ");
    const int k = ckKind();
    QString caption;
    std::vector<QString> labels;
    // Kinds with a fixed set of fields have their captions and labels here as well as in the
    // measuring methods; keep the two in step.
    if (!m_bAngle && k == 3) {
        caption = QStringLiteral("[要素距離]");
        labels = {QStringLiteral("距離　")};
    } else if (!m_bAngle && k == 2) {
        caption = QStringLiteral("[点間距離]");
        labels = {QStringLiteral("距離　"), QStringLiteral("水平　"), QStringLiteral("垂直　")};
    } else if (m_bAngle && k == 4) {
        caption = QStringLiteral("[２点角度]");
        labels = {QStringLiteral("角度　")};
    } else if (m_bAngle && k == 5) {
        caption = QStringLiteral("[３点角度]");
        labels = {QStringLiteral("角度　"), QStringLiteral("開始角"), QStringLiteral("終了角")};
    } else if (m_bAngle && k == 6) {
        caption = QStringLiteral("[接物点方向]");
        labels = {QStringLiteral("角度　"), QStringLiteral("垂直  ")};
    } else if (m_nCategory < 0 || (m_bAngle && m_nCategory == 0)) {
        if (!m_bAngle) {
            caption = QStringLiteral("[要素参照]");
            labels = {QStringLiteral("長さ　"), QStringLiteral("水平　"), QStringLiteral("垂直　")};
        } else {
            // Kind 3 shows the general caption until a line is picked and then the parallel one,
            // as ckFillAngle does.
            caption = (k == 3 && m_nCategory != 0) ? QStringLiteral("[要素参照]")
                      : k == 1                     ? QStringLiteral("[線分に直角]")
                      : k == 2                     ? QStringLiteral("[線分に軸対称]")
                                                   : QStringLiteral("[線分に平行]");
            labels = {QStringLiteral("角度　")};
        }
    } else {
        // An entity's own menu was set with its values: only the title.
        QString kept[CDlgOpMsr::kMaxValues];
        // Labels and caption are read back and set again unchanged, because ckSetLabels takes them
        // together with the title.
        for (int i = 0; i < CDlgOpMsr::kMaxValues; ++i) kept[i] = m_pDlg->ckGetLabel(i);
        const QString caption0 = m_pDlg->ckGetCaption();
        m_pDlg->ckSetLabels(&title, caption0, CDlgOpMsr::kMaxValues, kept);
        return;
    }
    m_pDlg->ckSetLabels(&title, caption, int(labels.size()), labels.data());
    // Fields are laid out here just when there are none yet, so the count and mode set along with
    // measured values survive.
    if (m_pDlg->ckGetFieldCount() == 0) m_pDlg->ckSetFieldCount(int(labels.size()), m_pDlg->ckGetMode());
}

// ---- overlay ----

CZlEnt* CKOpIntMsr::ckFirstOfPair() const {
    // Null unless an element distance is waiting for its second entity; the drawing and the region
    // below both rely on that.
    if (m_bAngle || ckKind() != 3 || m_nPoint < 1 || m_nPickIndex < 0) return nullptr;
    CZlEntGrp* grp = ckThisEntGrp();
    return grp ? grp->ckGetNaviEntAt(m_nPickIndex) : nullptr;
}

void CKOpIntMsr::ckOnDrawOpe(CKDC& dc) {
    const int k = ckKind();
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    if (m_bAngle && k == 6) {
        // Both are tested because ckClearNaviState resets m_uNaviEnt when nothing is hit but
        // leaves m_bNaviLine as it is.
        if (m_bNaviLine && m_navi.m_uNaviEnt) dc.kDrawOpLine(m_aNaviLine[0], m_aNaviLine[1], R2_COPYPEN, pen);
        return;
    }
    if (CZlEnt* first = ckFirstOfPair()) {
        if (first->ckDrawSelAttr(&dc, m_pBase, 1, 0)) first->ckDraw(&dc);
        return;
    }
    const bool points = (!m_bAngle && k == 2) || (m_bAngle && (k == 4 || k == 5));
    if (!points || !m_pvtPoint || m_nPoint < 1) return;
    // Point 0 is an end of both lines: the start of a distance or the vertex of an angle. The
    // second leg appears after two clicks.
    dc.kDrawOpLine(m_pvtPoint[0], m_pvtPoint[1], R2_COPYPEN, pen);
    if (m_nPoint >= 2) dc.kDrawOpLine(m_pvtPoint[0], m_pvtPoint[2], R2_COPYPEN, pen);
}

// Must enclose whatever ckOnDrawOpe paints, so its branches follow the same conditions; 0 means
// there is no overlay.
BOOL CKOpIntMsr::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    const int k = ckKind();
    if (m_bAngle && k == 6) {
        if (!m_bNaviLine) return 0;
        region.kExpand(m_aNaviLine[0]);
        region.kExpand(m_aNaviLine[1]);
        return 1;
    }
    if (CZlEnt* first = ckFirstOfPair()) return first->ckGetReg2D(&region) ? 1 : 0;
    if (!m_pvtPoint || m_nPoint < 1) return 0;
    // The slot after the last click holds the moving point and is included: one click covers slots
    // 0 and 1, two clicks 0 to 2.
    for (int i = 0; i <= std::min(m_nPoint, 2); ++i) region.kExpand(m_pvtPoint[i]);
    return 1;
}

// ---- the value chosen ----

void CKOpIntMsr::ckSetMeasureResult(int ready, double value, const QString& text) {
    if (CKOperate* parent = m_pParentOp) {
        if (m_pDlg) m_pDlg->ckShow(0);
        // Handling events may destroy this command. The local copy keeps the flag itself in
        // existence, so it can be read afterwards without touching the object.
        const std::shared_ptr<bool> alive = m_pAlive;
        QCoreApplication::processEvents();
        // The alive test must come first, since m_pParentOp may be read only while the object
        // exists. If the command is gone, the application is closing or the parent has changed,
        // nothing is handed over.
        if (!*alive || QCoreApplication::closingDown() || m_pParentOp != parent) return;
        parent->m_bMeasureReady = ready;
        parent->m_dMeasure = value;
        if (text.isEmpty())
            parent->m_strMeasure.clear();
        else
            parent->m_strMeasure = text;
    }
    // Without a parent the value goes nowhere and the command just ends.
    ckEndInterupt();
}
