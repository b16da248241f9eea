/*
 * Moves the ends of drawing entities in three ways: ends gathered at a click go to a second click
 * (mode 1), an end is stretched by a length or to a point (mode 2), or an end is taken to a
 * crossing with a boundary entity (mode 3). ckOnStep drives it all, with m_nPoint as the step
 * counter that the messages, pick flags, overlay and bar also read. Single picks go through
 * termAt, while a two-point segment sends the entities it crosses through runSegment. Each edit
 * gathers the touched extents in a region for the redraw, then calls ckRestart, which may keep the
 * target point or boundary for the next pick.
 */
#include "cmd/ops/edit/op_term_point.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/curve_cross.h"
#include "db/geom/distance.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kTermItemLength = 169;
constexpr int kTermItemLine = 25;
constexpr double kTermPi2 = 6.283185307179586;
// Used both as a length and as an angle in radians, so it suits only tests against zero or a full
// turn.
constexpr double kTermTiny = 1e-10;

// Item 169 carries both the length field and its check box, so the handlers tell the two apart by
// notification code and not by id.
const CKRBarItemDef kTermStretchBar[] = {{4, 0, 0, 0, rbText(u"伸縮長さ:"), nullptr},
                                         {kTermItemLength, 44, 0, 0, {}, u"伸縮値入力"},
                                         {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kTermEmptyBar[] = {{0, 0, 0, 0, {}, nullptr}};

// An empty argument list passes 1, but the constructor ignores the value; ckInitialize picks the
// mode from the command id.
const CKOpMakerRegistration kRegTermPoint("CKOpTermPoint", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpTermPoint(args.empty() ? 1 : args[0]);
});

// A null entity, or one that reports no extent, leaves the region as it was.
void termAddExtent(CKDReg2D& region, CZlEnt* ent, CZlEntGrp* grp) {
    CKDReg2D r;
    if (ent && ent->coGetReg2D(&r, grp)) region.kExpand(r);
}

// Null counts as type 0 and is refused. runSegment admits type 3 as well, but only in mode 3.
bool termStretchable(CZlEnt* e) {
    const int t = e ? e->ckType() : 0;
    return t == 1 || t == 4 || t == 6;
}

// A vector of no length gives (0, 0) instead of dividing by zero; ckLineEndToMove tests for that
// result.
tagDVT2D termUnit(const tagDVT2D& v) {
    const double n = std::hypot(v.x, v.y);
    return n > 0.0 ? tagDVT2D{v.x / n, v.y / n} : tagDVT2D{0.0, 0.0};
}

// Counter-clockwise angle from a to b in [0, 2pi).
double termCcwSpan(double a, double b) {
    // fmod keeps the sign of b - a, so a negative remainder needs one more turn: from 3 to -3 the
    // difference is -6, which becomes about 0.283.
    double d = std::fmod(b - a, kTermPi2);
    if (d < 0.0) d += kTermPi2;
    return d;
}

} // namespace

CKOpTermPoint::CKOpTermPoint(int arg) {
    (void)arg;
    ckSetOverlayMode(1);
    // The end-choosing rule is copied when the command is built, and stretchTo works from this
    // copy.
    m_nChxPointEnt = _CKMVar::sm_nChxPointEnt;
}

CKOpTermPoint::~CKOpTermPoint() {
    if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
}

// An index out of range, or a missing point array, yields a shared spare point, so callers may
// write without a test but must not rely on what they read there.
tagDVT2D& CKOpTermPoint::pt(int i) {
    static tagDVT2D spare{};
    return (m_pvtPoint && i >= 0 && i < m_nPointMax) ? m_pvtPoint[i] : spare;
}

// Three points are requested whatever pointMax says, because the longest sequence is a target
// point or boundary followed by the two ends of a segment. base must not be null: its command
// count is read here for ckIsUndoEnabled.
BOOL CKOpTermPoint::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->_ckClearBackupSel();
    clearAll();
    m_nCmdCnStart = base->ckGetCmdCn();
    m_nMode = cmdId == 1304 ? 2 : cmdId == 1305 ? 3 : 1;
    return 1;
}

// m_pBound and m_pStretchGrp are plain pointers into the drawing and are only forgotten, while the
// duplicates and the preview belong to this command and are freed. The settings m_bLength,
// m_dLength and m_bLine survive.
void CKOpTermPoint::clearAll() {
    m_pBound = nullptr;
    m_pBoundDup.reset();
    m_pStretchDup.reset();
    m_pPreview.reset();
    m_pStretchGrp = nullptr;
    m_nStretchIndex = -1;
    m_knots.RemoveAll();
    m_navi.coClearEntKnts();
    m_cross.RemoveAll();
}

void CKOpTermPoint::ckSetMode(int mode) {
    if (mode < 1 || mode > 3 || mode == m_nMode) return;
    // The reset has to run under the old mode, because ckReset decides by m_nMode what to drop.
    if (m_nPoint > 0) ckReset(0);
    m_nMode = mode;
    ckRestart(0);
}

UINT CKOpTermPoint::ckGetModeNameID() {
    return m_nMode == 1 ? 10058 : m_nMode == 2 ? 10059 : 10060;
}

UINT CKOpTermPoint::ckGetStepMessageID() {
    switch (m_nMode) {
    case 1: return m_nPoint <= 0 ? 10774 : 10776;
    case 3: return m_nPoint <= 0 ? 10829 : 10777;
    default:
        if (m_nPoint <= 0 && !m_bLength) return 10915;
        // The second end of the segment is due at step 2 after a target point, but already at step
        // 1 when stretching by length, which takes no target.
        if ((m_bLine && m_nPoint == 2) || (m_bLine && m_bLength && m_nPoint == 1)) return 10905;
        return 10777;
    }
}

BOOL CKOpTermPoint::ckIsPmodeEnabled() {
    switch (m_nMode) {
    case 1: return m_nPoint > 0 ? 1 : 0;
    case 2: return (m_nPoint <= 0 && !(m_bLine && m_bLength)) ? 1 : 0;
    default: return 0;
    }
}

// Returns 513 for steps where only the position of the click counts, and 2 for steps where the
// click has to find an entity or its ends. It must follow the same step order as ckOnStep.
unsigned CKOpTermPoint::ckGetPmodeFlags() {
    switch (m_nMode) {
    case 1: return m_nPoint > 0 ? 513 : 2;
    case 2:
        if (m_nPoint <= 0 && !m_bLength) return 513;
        if (m_bLine) return 513;
        return 2;
    default: return (m_nPoint >= 1 && (m_bLine || m_nPoint != 1)) ? 513 : 2;
    }
}

BOOL CKOpTermPoint::ckIsUndoEnabled() {
    if (m_nMode == 1) return m_nPoint <= 0 ? 1 : 0;
    if (!m_pBound) return 1;
    // With a boundary held, undo is offered only before a crossing or second segment end is
    // awaited, and only if the command count has grown since ckInitialize.
    return (m_nPoint <= 1 && m_pBase && m_pBase->ckGetCmdCn() > m_nCmdCnStart) ? 1 : 0;
}

void CKOpTermPoint::ckOnEditUndo() {
    if (m_pDoc) m_pDoc->ckOnEditUndo(nullptr);
}

void CKOpTermPoint::ckOnDefChange(int arg) {
    (void)arg;
    ckRefreshPropSheet(1, 1);
    ckUpdateRBar(0, 0);
}

BOOL CKOpTermPoint::ckRestart(int flag) {
    // Flag 1 asks to go on with the same first input: the target point in mode 2 without a length,
    // or the boundary in mode 3 if one is held. The step then resumes at 1; in other cases
    // everything is cleared and it starts at 0.
    const bool keep = flag == 1 && ((m_nMode == 2 && !m_bLength) || (m_nMode == 3 && m_pBound));
    if (keep) {
        m_nPoint = 1;
        m_pStretchDup.reset();
        m_pPreview.reset();
        // ckOnStep refuses to commit while the crossing list is empty, so clearing it keeps the
        // previous pick from being used again.
        m_cross.RemoveAll();
    } else {
        m_nPoint = 0;
        clearAll();
    }
    if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
    return CKOperate::ckRestart(flag);
}

// Dropping the boundary here means that a later ckRestart(1) in mode 3 finds nothing to keep and
// starts from the first pick.
BOOL CKOpTermPoint::ckReset(BOOL restart) {
    if (m_nMode == 3) {
        m_pBound = nullptr;
        m_pBoundDup.reset();
    } else if (m_nMode == 1) {
        m_knots.RemoveAll();
    }
    m_pStretchDup.reset();
    m_pPreview.reset();
    return CKOperate::ckReset(restart);
}

int CKOpTermPoint::ckBackStep(int n) {
    if (m_nPoint == 1) {
        // The redraw comes before the resets, while the knots, boundary and preview that
        // ckOnDrawOpe paints still exist.
        ckRedrawOpe(0);
        if (m_nMode == 1) m_knots.RemoveAll();
        if (m_nMode == 3) {
            m_pBound = nullptr;
            m_pBoundDup.reset();
        }
    }
    if (m_pPreview) {
        ckRedrawOpe(0);
        m_pPreview.reset();
        m_pStretchDup.reset();
    }
    return CKOperate::ckBackStep(n);
}

// Finds the entity whose end lies at p, along with its group, its index there and the number of
// that end. The entity may sit in a group other than this command's own. The outputs are written
// only on success.
CZlEnt* CKOpTermPoint::termAt(const tagDVT2D& p, CZlEntGrp** grp, int* index, int* knot) {
    CZlEntGrp* own = ckThisEntGrp();
    if (!own) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    _CZdSnap r;
    CZlEnt* ent = nullptr;
    int end = 0;
    if (!own->coNavTermObj(&p, r, &end, &ent, 0, 1) || !ent) return nullptr;
    *grp = r.m_pcGrpSnap[0] ? r.m_pcGrpSnap[0] : own;
    *index = r.m_iSnapEnt[0];
    *knot = end;
    return ent;
}

// Moves one end and widens region by the extent before and after, so that the redraw covers both
// places. The entity is looked up again by index after the change instead of trusting the old
// pointer. Type 58 needs its own change routine.
int CKOpTermPoint::moveKnot(CZlEntGrp* grp, int index, int knot, const tagDVT2D& to, int child, CKDReg2D& region) {
    CZlEntGrp* own = ckThisEntGrp();
    if (!own || !grp) return 0;
    CZlEnt* ent = grp->ckGetEntAt(index);
    termAddExtent(region, ent, grp);
    CoGrpEntKtAr list;
    list.coInc(grp, index, knot);
    const int ok = ent && ent->ckType() == 58 ? own->coCmdChxKnotVt_Nurbs(list, &to, child)
                                               : own->coCmdChxKnotVt(list, &to, child);
    if (ok) termAddExtent(region, grp->ckGetEntAt(index), grp);
    return ok;
}

// Computes where an end lands when the entity grows by length, negative to shorten, without
// changing the entity. End 0 is the start, any other value the far end. Returns 0 and leaves out
// untouched when no valid result exists.
int CKOpTermPoint::ckStretchEnd(CZlEnt* ent, int end, double length, tagDVT2D* out) {
    if (!ent || !out || !std::isfinite(length)) return 0;
    if (auto* line = dynamic_cast<CZlLine*>(ent)) {
        const tagDVT2D fixed = line->vt[end ? 0 : 1], moved = line->vt[end ? 1 : 0];
        const double l = std::hypot(moved.x - fixed.x, moved.y - fixed.y);
        // A line of no length has no direction; a result of no length or reversed is refused.
        // The margin grows with the length: at large sizes the sum carries rounding of its own.
        if (!(l > kTermTiny) || !(l + length > kTermTiny + 1e-12 * l)) return 0;
        // For a line from (0, 0) to (10, 0), end 1 and length 5 give f = 1.5 and the point (15,
        // 0). A length of -10 has already been refused, as nothing would remain.
        const double f = (l + length) / l;
        *out = {fixed.x + f * (moved.x - fixed.x), fixed.y + f * (moved.y - fixed.y)};
        return 1;
    }
    if (auto* arc = dynamic_cast<CZlArc*>(ent)) {
        const double r = arc->r;
        if (!(r > kTermTiny)) return 0;
        const tagDVT2D c = arc->vc();
        const double ts = std::atan2(arc->vs().y - c.y, arc->vs().x - c.x);
        const double te = std::atan2(arc->ve().y - c.y, arc->ve().x - c.x);
        const bool ccw = arc->dir == 1;
        // The swept angle is measured counter-clockwise in both cases, so a clockwise arc is
        // measured from its end to its start.
        double span = ccw ? termCcwSpan(ts, te) : termCcwSpan(te, ts);
        // Coinciding ends count as a full turn, so such an arc can only be shortened.
        if (span <= 0.0) span = kTermPi2;
        // Arc length over radius gives radians: 5 on a radius of 10 turns the end by 0.5.
        const double delta = length / r;
        // The arc keeps a length and stays short of a full turn.
        if (!(span + delta > kTermTiny) || !(span + delta < kTermPi2 - kTermTiny)) return 0;
        // Growing raises the angle at the end of a counter-clockwise arc and at the start of a
        // clockwise one; the other two ends move the opposite way.
        const bool plus = (ccw && end == 1) || (!ccw && end == 0);
        double t = (end ? te : ts) + (plus ? delta : -delta);
        t -= kTermPi2 * std::trunc(t / kTermPi2);
        *out = {c.x + r * std::cos(t), c.y + r * std::sin(t)};
        return 1;
    }
    // An entity that is neither a line nor an arc cannot be stretched by length, and runSegment
    // then passes over it.
    return 0;
}

// Chooses which end of a line goes to the crossing x. When x lies between the ends, the end on the
// pick's side moves, so the picked part is cut off. On a line from (0, 0) to (10, 0) with x at (4,
// 0), a pick at (4.5, 0) is nearer end 0 but lies on the side of end 1, so end 1 moves and 0 to 4
// remains. A nonzero rule keeps the given end.
int CKOpTermPoint::ckLineEndToMove(const tagDVT2D& p0, const tagDVT2D& p1, int end, const tagDVT2D& pickFoot,
                                   const tagDVT2D& x, int rule) {
    if (rule != 0) return end;
    CKDReg2D ext(p0);
    ext.kExpand(p1);
    // A crossing outside the line's extent means lengthening, where the given end is already the
    // answer. The box test suffices because x lies on the line or its extension.
    if (!ext.kIsInSide(x, 1e-6)) return end;
    const tagDVT2D toPick = termUnit({pickFoot.x - x.x, pickFoot.y - x.y});
    const tagDVT2D chosen = end ? p1 : p0;
    const tagDVT2D toEnd = termUnit({chosen.x - x.x, chosen.y - x.y});
    // If the pick or the chosen end falls exactly on x, there is no side to compare.
    if ((toPick.x == 0.0 && toPick.y == 0.0) || (toEnd.x == 0.0 && toEnd.y == 0.0)) return end;
    // Both unit vectors lie along the same line, so they differ by about 0 or about 2, and the
    // tolerance only absorbs rounding.
    return std::hypot(toPick.x - toEnd.x, toPick.y - toEnd.y) > 1e-6 ? (end ? 0 : 1) : end;
}

int CKOpTermPoint::stretchTo(CZlEnt* ent, CZlEntGrp* grp, int index, int knot, const tagDVT2D& pick,
                             const tagDVT2D& x, int child, CKDReg2D& region) {
    // The choice of end applies only to a line meeting a boundary of type 1; other pairs move the
    // end they were given. The pick is first projected onto the line, so that its direction from x
    // can be compared with that of an end.
    if (auto* line = dynamic_cast<CZlLine*>(ent); line && m_pBound && m_pBound->ckType() == 1) {
        tagDVT2D foot = pick;
        ent->ckGetNearPrjVt(&pick, &foot);
        knot = ckLineEndToMove(line->vt[0], line->vt[1], knot, foot, x, m_nChxPointEnt);
    }
    return moveKnot(grp, index, knot, x, child, region);
}

// The restart must come last, since it clears the state of the finished step. Flag 1 keeps the
// target point or boundary for another pick, and 0 starts afresh.
void CKOpTermPoint::finishChange(CKDReg2D& region, int flag) {
    ckSetModifiedFlag(1);
    ckRedrawOpe(0);
    ckUpdateDrawHint4(&region);
    ckRestart(flag);
}

// Applies the current mode to the entities of the command's own group that the segment a-b
// crosses, and returns how many changed. Entities that do not qualify are skipped without stopping
// the rest. The caller sets the modified flag and redraws.
int CKOpTermPoint::runSegment(const tagDVT2D& a, const tagDVT2D& b, CKDReg2D& region) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    const tagDVT2D seg[2] = {a, b};
    CKIntAr list;
    grp->ckSelectCross(list, seg, 0, 0, 0);
    int changed = 0;
    for (int i = 0; i < list.ckGetCn(); ++i) {
        const int index = list[i];
        CZlEnt* ent = grp->ckGetEntAt(index);
        if (!termStretchable(ent) && !(m_nMode == 3 && ent && ent->ckType() == 3)) continue;
        CKVt2Ds hits;
        if (ent->ckCalLnCrossVt(seg, hits, 1) <= 0 || hits.GetSize() <= 0) continue;
        const tagDVT2D hit = hits[0];
        const tagDVT2D* t = ent->ckGetTermVt();
        if (!t) continue;
        // The end nearer the crossing with the segment is the one that moves: a line from (0, 0)
        // to (10, 0) crossed at x = 7 moves end 1.
        const int knot = kGetNearVtOfPoly2D(hit, 2, t, nullptr);
        int ok = 0;
        if (m_nMode == 2 && m_bLength) {
            tagDVT2D to;
            // The child argument stays 0 until one entity has been changed and is 1 for those
            // after it.
            ok = ckStretchEnd(ent, knot, m_dLength, &to) && moveKnot(grp, index, knot, to, changed ? 1 : 0, region);
        } else if (m_nMode == 2) {
            tagDVT2D to = pt(0);
            ent->ckGetNearPrjVt(&pt(0), &to);
            ok = moveKnot(grp, index, knot, to, changed ? 1 : 0, region);
        } else if (m_pBound) {
            CKVt2Ds xs;
            if (_kCalcCrossVts(m_pBound, ent, xs, 0) <= 0) continue;
            // When the boundary is met several times, the meeting point nearest the segment is
            // taken.
            const int k = kGetNearVtOfPoly2D(hit, xs.GetSize(), xs.GetData(), nullptr);
            ok = stretchTo(ent, grp, index, knot, hit, xs[k], changed ? 1 : 0, region);
        }
        if (ok) ++changed;
    }
    return changed;
}

// Takes one click. A click that finds nothing usable returns with m_nPoint unchanged, so the same
// step waits for the next click.
int CKOpTermPoint::ckOnStep() {
    CZlEntGrp* own = ckThisEntGrp();
    if (!own) return m_nPoint;
    const tagDVT2D p = m_vtInput;
    // Stored before any branch runs, so pt(0) is the target in mode 2 without a length, or the
    // segment's first end with one.
    if (m_nPoint >= 0 && m_nPoint < m_nPointMax) pt(m_nPoint) = p;
    CKDReg2D region;
    region.kPreReg();

    if (m_nMode == 1) {
        if (m_nPoint <= 0) {
            m_knots.RemoveAll();
            if (!own->coNavMovKnots(&p, m_knots)) return m_nPoint;
            ckSetCurPoint(p);
            m_nPoint = 1;
            return CKOperate::ckOnStep();
        }
        // The extent is taken before the move and joined with the one after it, so the old place
        // is redrawn too.
        m_knots._coGetReg2D(&region);
        if (own->coCmdChxKnotVt(m_knots, &p, 0)) {
            CKDReg2D after;
            if (m_knots._coGetReg2D(&after)) region.kExpand(after);
            ckSetModifiedFlag(1);
        }
        m_knots.RemoveAll();
        ckSetCurPoint(p);
        ckRedrawOpe(0);
        ckUpdateDrawHint4(&region);
        ckRestart(0);
        return m_nPoint;
    }

    if (m_nMode == 2 && m_bLength) {
        // Stretch by a length.
        if (!(std::fabs(m_dLength) > kTermTiny)) return m_nPoint;
        // With a length there is no target point to click, so the segment's ends are the first two
        // clicks.
        if (m_bLine) {
            if (m_nPoint <= 0) {
                m_nPoint = 1;
                return CKOperate::ckOnStep();
            }
            if (runSegment(pt(0), p, region)) ckSetModifiedFlag(1);
            ckRedrawOpe(0);
            ckUpdateDrawHint4(&region);
            ckRestart(0);
            return m_nPoint;
        }
        CZlEntGrp* grp = nullptr;
        int index = -1, knot = 0;
        CZlEnt* ent = termAt(p, &grp, &index, &knot);
        if (!ent || (ent->ckType() != 1 && ent->ckType() != 4)) return m_nPoint;
        double length = m_dLength;
        // An entity in another group is measured at that group's scale. With scale 100 there and
        // 50 here, a length of 5 becomes 10; a zero scale here skips the conversion.
        if (grp != own) {
            const double rootScale = own->coGetScaleR();
            if (rootScale != 0.0) length *= grp->coGetScaleR() / rootScale;
        }
        tagDVT2D to;
        if (!ckStretchEnd(ent, knot, length, &to)) return m_nPoint;
        if (moveKnot(grp, index, knot, to, 0, region)) finishChange(region, 0);
        return m_nPoint;
    }

    if (m_nMode == 2) {
        if (m_nPoint <= 0) {
            ckSetCurPoint(p);
            // The segment's first end is given a value now, because ckGetOpeReg2D reads it from
            // step 1 on if the segment option is on.
            pt(1) = p;
            m_nPoint = 1;
            return CKOperate::ckOnStep();
        }
        if (m_bLine) {
            if (m_nPoint == 1) {
                pt(2) = pt(1);
                m_nPoint = 2;
                return CKOperate::ckOnStep();
            }
            if (runSegment(pt(1), p, region)) ckSetModifiedFlag(1);
            ckRedrawOpe(0);
            ckUpdateDrawHint4(&region);
            // Flag 1 keeps the target point, so another segment can be drawn towards it.
            ckRestart(1);
            return m_nPoint;
        }
        CZlEntGrp* grp = nullptr;
        int index = -1, knot = 0;
        CZlEnt* ent = termAt(p, &grp, &index, &knot);
        if (!ent) return m_nPoint;
        tagDVT2D to = pt(0);
        // The end goes to the target's projection on the entity, not to the target itself, so a
        // target beside the entity does not pull it sideways.
        if (!ent->ckGetNearPrjVt(&pt(0), &to)) return m_nPoint;
        if (moveKnot(grp, index, knot, to, 0, region)) finishChange(region, 1);
        return m_nPoint;
    }

    // Mode 3.
    if (m_nPoint <= 0) {
        if (CZilView* v = ckGetView()) ckPreparePick(v);
        _CZdSnap r;
        CZlEnt* bound = nullptr;
        if (!own->coNavObjTangent(&p, r, &bound, 1, 0) || !bound) return m_nPoint;
        m_pBound = bound;
        // The duplicate is only for the overlay; crossings are computed with the real entity
        // through m_pBound.
        m_pBoundDup.reset(bound->ckDupZlEnt(r.m_pcGrpSnap[0] ? r.m_pcGrpSnap[0] : own));
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    if (m_bLine) {
        if (m_nPoint == 1) {
            m_nPoint = 2;
            return CKOperate::ckOnStep();
        }
        if (runSegment(pt(1), p, region)) ckSetModifiedFlag(1);
        ckRedrawOpe(0);
        ckUpdateDrawHint4(&region);
        ckRestart(1);
        return m_nPoint;
    }
    if (m_nPoint == 1) {
        CZlEntGrp* grp = nullptr;
        int index = -1, knot = 0;
        CZlEnt* ent = termAt(p, &grp, &index, &knot);
        // The boundary cannot be stretched to itself.
        if (!ent || !m_pBound || ent == m_pBound) return m_nPoint;
        m_cross.RemoveAll();
        if (_kCalcCrossVts(m_pBound, ent, m_cross, 0) <= 0 || m_cross.GetSize() <= 0) return m_nPoint;
        // The pick is remembered by group and index because the change may come with a later
        // click, where the entity is looked up anew.
        m_pStretchGrp = grp;
        m_nStretchIndex = index;
        m_nStretchKnot = knot;
        m_vtStretchPick = p;
        m_pStretchDup.reset(ent->ckDupZlEnt(grp));
        // Several crossings need one more click to choose between them, with a preview meanwhile.
        // A single crossing, or an entity of type 58, falls through and is settled by this same
        // click.
        if (m_cross.GetSize() > 1 && ent->ckType() != 58) {
            m_pPreview.reset(ent->ckDupZlEnt(grp));
            m_nPoint = 2;
            return CKOperate::ckOnStep();
        }
    }
    if (!m_pStretchGrp || m_cross.GetSize() <= 0) return m_nPoint;
    CZlEnt* ent = m_pStretchGrp->ckGetEntAt(m_nStretchIndex);
    // After a fall-through p is the pick itself, otherwise it is the choosing click. If no nearest
    // crossing is reported, the first one is used.
    const int k = kGetNearVtOfPoly2D(p, m_cross.GetSize(), m_cross.GetData(), nullptr);
    const tagDVT2D x = m_cross[k < 0 ? 0 : k];
    int ok = 0;
    if (ent && ent->ckType() == 58) {
        CoGrpEntKtAr list;
        list.coInc(m_pStretchGrp, m_nStretchIndex, m_nStretchKnot);
        termAddExtent(region, ent, m_pStretchGrp);
        ok = own->coCmdChxKnotVt_Nurbs(list, &x, 0);
    } else if (ent) {
        ok = stretchTo(ent, m_pStretchGrp, m_nStretchIndex, m_nStretchKnot, m_vtStretchPick, x, 0, region);
    }
    if (ok) {
        ckSetCurPoint(x);
        finishChange(region, 1);
    } else {
        // A refused change goes back to step 1 with the boundary still held, so another entity can
        // be picked.
        m_pPreview.reset();
        m_pStretchDup.reset();
        m_nPoint = 1;
    }
    return m_nPoint;
}

void CKOpTermPoint::ckOnMovePoint(UINT flags) {
    if (m_nMode == 3 && m_nPoint == 2 && m_pPreview && m_pStretchDup) {
        tagDVT2D foot = m_vtInput;
        double d = 0.0;
        (void)d;
        if (m_pStretchDup->ckGetNearPrjVt(&m_vtInput, &foot)) {
            CZlEntGrp* grp = m_pStretchGrp ? m_pStretchGrp : ckThisEntGrp();
            // Each move starts from the unchanged duplicate, so earlier cursor positions leave no
            // trace in the preview.
            m_pPreview.reset(m_pStretchDup->ckDupZlEnt(grp));
            m_pPreview->ckChxKnotVt(m_nStretchKnot, &foot, grp);
            // An arc grows on the cursor's side: its turning follows the stretched entity's
            // while the cursor lies within that entity's span (start to end, counter-clockwise).
            const auto turn = [&](auto* from, auto* to) {
                if (!from || !to) return;
                const tagDVT2D c = from->vc();
                const double ts = std::atan2(from->vs().y - c.y, from->vs().x - c.x);
                double te = std::atan2(from->ve().y - c.y, from->ve().x - c.x);
                // The angles are lifted so that the span runs upwards from ts. With ts = 3 and te
                // = -3, te becomes 3.283; a cursor at -3.1 becomes 3.183 and is inside, while one
                // at 0 becomes 6.283 and reverses the turning.
                if (te < ts) te += kTermPi2;
                double t = std::atan2(m_vtInput.y - c.y, m_vtInput.x - c.x);
                while (t < ts) t += kTermPi2;
                const bool inside = t <= te;
                to->dir = inside ? from->dir : (from->dir == 1 ? 0 : 1);
            };
            // A cast that does not fit yields null and the lambda returns at once, so a line
            // passes through both calls unaffected.
            turn(dynamic_cast<CZlArc*>(m_pStretchDup.get()), dynamic_cast<CZlArc*>(m_pPreview.get()));
            turn(dynamic_cast<CZlEarc*>(m_pStretchDup.get()), dynamic_cast<CZlEarc*>(m_pPreview.get()));
        }
    }
    if (m_nPoint >= 0 && m_nPoint < m_nPointMax && m_bLine) pt(m_nPoint) = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

// Besides clearing the hint flag, this searches again under the cursor with the same lookups that
// ckOnStep uses, and sets the flag when an end or entity is found. Changes to the step order there
// must be matched here.
void CKOpTermPoint::ckClearNaviState() {
    CZlEntGrp* own = ckThisEntGrp();
    m_navi.m_uNaviEnt = 0;
    if (!own) return;
    const tagDVT2D at = m_vtInput;
    CZlEnt* ent = nullptr;
    int end = 0;
    if (m_nMode == 1) {
        m_navi.coClearEntKnts();
        if (m_nPoint <= 0 && own->coNavMovKnots(&at, m_navi.m_ktAr)) m_navi.m_uNaviEnt = 256;
        return;
    }
    if (m_nMode == 2) {
        if (m_bLine) return;
        if ((m_nPoint <= 0 && m_bLength) || m_nPoint >= 1)
            if (own->coNavTermObj(&at, m_navi, &end, &ent, 0, 1) && ent) m_navi.m_uNaviEnt = 2304;
        return;
    }
    if (m_nPoint <= 0) {
        if (own->coNavObjTangent(&at, m_navi, &ent, 1, 0) && ent) m_navi.m_uNaviEnt = 2304;
    } else if (m_nPoint == 1 && !m_bLine) {
        if (own->coNavTermObj(&at, m_navi, &end, &ent, 0, 1) && ent) m_navi.m_uNaviEnt = 2304;
    }
}

void CKOpTermPoint::ckOnDrawOpe(CKDC& dc) {
    const int rop = CKUi::sm_rgbFrg != 0 ? 7 : 10;
    if (m_nMode == 1 && m_nPoint >= 1) m_knots._czDraw(dc);
    if (m_nMode == 3 && m_pBoundDup) m_pBoundDup->czDraw(dc);
    // The rubber line appears once the segment's first end is fixed. With a length that end is
    // pt(0), otherwise pt(1), since the first click was the target or the boundary.
    const bool segment = m_bLine && ((m_nMode == 2 && !m_bLength && m_nPoint == 2) ||
                                     (m_nMode == 2 && m_bLength && m_nPoint == 1) || (m_nMode == 3 && m_nPoint == 2));
    if (segment) {
        const tagDVT2D a = (m_nMode == 2 && m_bLength) ? pt(0) : pt(1);
        dc.kDrawOpLine(a, m_vtInput, rop, CKDC::sm_ckUI.m_pcPenOpe.get());
    }
    if (m_nMode == 3 && m_nPoint == 2 && m_pPreview) m_pPreview->czDraw(dc);
    CKOperate::ckOnDrawOpe(dc);
}

// The region has to cover whatever ckOnDrawOpe paints for this command, including the rubber line
// to the cursor. If there is nothing of its own to show, the base class answers.
BOOL CKOpTermPoint::ckGetOpeReg2D(CKDReg2D& region) {
    CKDReg2D r;
    r.kPreReg();
    bool any = false;
    if (m_nMode == 1 && m_nPoint >= 1) any = m_knots._coGetReg2D(&r) != 0;
    CZlEntGrp* grp = ckThisEntGrp();
    for (CZlEnt* e : {m_pBoundDup.get(), m_pPreview.get()}) {
        CKDReg2D er;
        if (e && e->coGetReg2D(&er, grp)) {
            r.kExpand(er);
            any = true;
        }
    }
    if (m_bLine && m_nPoint >= 1) {
        r.kExpand(pt(m_nMode == 2 && m_bLength ? 0 : 1));
        r.kExpand(m_vtInput);
        any = true;
    }
    if (!any) return CKOperate::ckGetOpeReg2D(region);
    region = r;
    return 1;
}

// ---- remembered values, option codes and the bar ----

int CKOpTermPoint::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Slot 0 is exchanged only for command 1304; other commands leave m_bLength as it is, while
    // slots 1 and 2 are exchanged for all.
    if (m_nCmdID == 1304) pack->ckExchangeIntIfSet(0, m_bLength, 0, 1, 0);
    pack->ckExchangeDouble(1, m_dLength, 1e-6, 1e15, 0.0);
    pack->ckExchangeInt(2, m_bLine, 0, 1, 0);
    return 1;
}

void CKOpTermPoint::ckSetCmdValue(int index, double value, int mode) {
    if (index == 101) {
        // The option flips the setting, writes it to the check box and then runs the same
        // follow-up as a click on the bar.
        m_bLine = !m_bLine;
        BOOL on = m_bLine;
        ckExCheck(this, 0, kTermItemLine, on);
        OnBarLine();
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpTermPoint::ckUpdateCmdUI(int index, CCmdUI* ui) {
    if (index == 101 && ui) {
        ui->Enable(1);
        ui->SetCheck(m_bLine ? 1 : 0);
        return;
    }
    CKOperate::ckUpdateCmdUI(index, ui);
}

const CKRBarItemDef* CKOpTermPoint::ckGetRBarDef() { return m_nMode == 2 ? kTermStretchBar : kTermEmptyBar; }

void CKOpTermPoint::ckDoRBarExchange(CKRBarExchange* ex) {
    if (m_nMode == 2) {
        // Negative lengths are allowed because they shorten the entity.
        ckSetCtrlRange(kTermItemLength, -1e15, 1e15);
        ckDDXLength(ex, kTermItemLength, m_dLength, RBX_ROUNDLEN);
        BOOL on = m_bLength;
        ckDDXCheck(ex, kTermItemLength, on);
        m_bLength = on ? 1 : 0;
    }
    if (m_nMode >= 2) {
        BOOL line = m_bLine;
        ckDDXCheck(ex, kTermItemLine, line);
        m_bLine = line ? 1 : 0;
    }
    CKOperate::ckDoRBarExchange(ex);
}

void CKOpTermPoint::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kTermItemLength, kChange, [this](UINT) { OnBarLength(); })
        .On(kTermItemLength, CN_COMMAND, [this](UINT) { OnBarLengthCheck(); })
        .On(kTermItemLine, CN_COMMAND, [this](UINT) {
            BOOL on = m_bLine;
            if (ckExCheck(this, 1, kTermItemLine, on)) m_bLine = on ? 1 : 0;
            OnBarLine();
        });
    // The length is locked after the first click, since m_bLength decides what each click means.
    // The segment option opens after that click, or at once with a length, where the first click
    // is already a segment end.
    map.OnUpdate(kTermItemLength, [this](CCmdUI* ui) { ui->Enable(m_nPoint <= 0 ? 1 : 0); });
    map.OnUpdate(kTermItemLine, [this](CCmdUI* ui) { ui->Enable(m_nPoint > 0 || m_bLength ? 1 : 0); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpTermPoint::OnBarLength() {
    double length = m_dLength;
    if (!ckExLength(this, 1, kTermItemLength, length)) return;
    // A typed zero is stored and shown as 0 without touching the check box or the current step;
    // another value also switches stretching by length on and starts over.
    if (!(std::fabs(length) > kTermTiny)) {
        m_dLength = 0.0;
        ckExLength(this, 0, kTermItemLength, m_dLength);
        return;
    }
    m_dLength = length;
    m_bLength = 1;
    BOOL on = 1;
    ckExCheck(this, 0, kTermItemLength, on);
    ckReset(0);
    ckRestart(0);
}

void CKOpTermPoint::OnBarLengthCheck() {
    BOOL on = m_bLength;
    if (!ckExCheck(this, 1, kTermItemLength, on)) return;
    if (on) {
        // Ticking the box takes over the value in the field. A zero is accepted here, but ckOnStep
        // then ignores clicks until a length is entered.
        double length = m_dLength;
        if (ckExLength(this, 1, kTermItemLength, length)) m_dLength = length;
    }
    m_bLength = on ? 1 : 0;
    ckReset(0);
    ckRestart(0);
}

void CKOpTermPoint::OnBarLine() {
    // Without the segment option, step 2 in mode 3 means that a crossing is being chosen. Staying
    // there after the option is switched off would leave clicks with no crossings to choose from,
    // so the step returns to 1.
    if (!m_bLine && m_nPoint == 2) {
        ckRedrawOpe(0);
        m_nPoint = 1;
        ckShowStatus();
    }
}
