// The structure and dimension-line edits of the dimension modify command: interrupt, layered
// delete, terminal reversal, dimension-line move, decomposition, the dimension-line mode and
// the ordinate offsets.

#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/select/pick_state.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"
#include "db/text/text_measure.h"
#include "res/zil_res.h"

#include <cmath>
#include <vector>

namespace {

constexpr UINT kSdMsgNoInterrupt = 3053;
// Goes with each UpdateAllViews call here, next to either the changed region or a null region when
// that region is not valid.
constexpr LPARAM kSdHintAll = 1;

CZlDim* stAsDim(CZlEnt* e) { return e ? dynamic_cast<CZlDim*>(e) : nullptr; }

tagDVT2D stSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
double stDot(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.x + a.y * b.y; }
double stCross(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.y - a.y * b.x; }
double stLen(const tagDVT2D& a) { return std::hypot(a.x, a.y); }
// A vector no longer than 1e-12 gives the zero vector instead of a division by almost nothing, so
// a caller has to test the length of the result, as ckLineOffsetOf does.
tagDVT2D stUnit(const tagDVT2D& a) {
    const double l = stLen(a);
    return l > 1e-12 ? tagDVT2D{a.x / l, a.y / l} : tagDVT2D{0.0, 0.0};
}

// Distance of p from the segment a-b.
double stSegDist(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const tagDVT2D d = stSub(b, a);
    const double l2 = stDot(d, d);
    // The parameter of the foot of the perpendicular, clamped to the segment so that beyond an end
    // the distance to that end counts. With a = (0,0), b = (10,0) and p = (13,4), t is 1.3,
    // becomes 1, and the distance is 5. A segment without length keeps t = 0 and measures to a.
    double t = l2 > 1e-24 ? stDot(stSub(p, a), d) / l2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return stLen(stSub(p, {a.x + d.x * t, a.y + d.y * t}));
}

// Whether p lies inside the quadrilateral q (either winding).
bool stInQuad(const tagDVT2D& p, const tagDVT2D* q) {
    // Counts on which side of each edge p lies. Mixed signs mean outside. A point on an edge adds
    // to neither count and still passes through the other edges, while a box shrunk to one point
    // gives four zeros and is never hit.
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const double c = stCross(stSub(q[(i + 1) % 4], q[i]), stSub(p, q[i]));
        if (c > 1e-12) ++pos;
        if (c < -1e-12) ++neg;
    }
    return !(pos && neg) && (pos || neg);
}

// Callers divide by the result, so a missing base or environment and a scale that is not clearly
// positive all give 1.
double stPScale(CZlBase* base) {
    double s = 1.0;
    if (base && base->ckGetCZlEnv()) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s > 1e-12 ? s : 1.0;
}

// The map of one extended attribute (its real) of dim.
_CZlDimExMap stOneField(CZlDim* dim, int field) {
    // Starts from the map the dimension reports, clears bit 0 in every byte and sets it again for
    // field alone, also dropping NA there. The number has to match the attribute the caller filled
    // in: 1 goes with m_dSpacing, 3 with m_dOvershoot and 6 with m_dShiftLineHeight.
    _CZlDimExMap map;
    dim->ckGetCZlDimExMap(&map, 1);
    for (BYTE& b : map.m_by) b = BYTE(b & ~1);
    map.m_by[field] = BYTE((map.m_by[field] | 1) & ~_CZlDimExMap::NA);
    return map;
}

// point turned about the coordinate dimension's measured point to the nearest multiple of
// step degrees (below 1e-8: 180) and projected onto that direction.
tagDVT2D stSnapCoord(CZlDim* dim, const tagDVT2D& point, double step) {
    auto* z = dynamic_cast<CZlDimz*>(dim);
    if (!z) return point;
    const tagDVT2D c = z->m_pts[1];
    const tagDVT2D d = stSub(point, c);
    if (stLen(d) < 1e-12) return point;
    // With a step of 45 and the cursor 10 away at 50 degrees, the angle rounds to 45 and the
    // projected length is 10 * cos(5), about 9.96. The fallback of 180 leaves only the horizontal
    // direction, to either side. Another dimension class, or a point on the centre, returns the
    // point unchanged above.
    const double unit = (std::fabs(step) < 1e-8 ? 180.0 : std::fabs(step)) * 3.141592653589793 / 180.0;
    const double a = std::round(std::atan2(d.y, d.x) / unit) * unit;
    const tagDVT2D u{std::cos(a), std::sin(a)};
    const double t = stDot(d, u);
    return {c.x + u.x * t, c.y + u.y * t};
}

// The point the line move records as the one before: moving the line through it must give
// the dimension back as it is, since undo moves the line through that point. The preferred
// point first, then the dimension's own points; the preferred one when none does.
tagDVT2D stRestorePoint(CZlEntGrp* g, CZlDim* dim, const tagDVT2D& preferred, int mode) {
    // The feature points go into fixed arrays, so a dimension with more points than this cannot be
    // checked and keeps the preferred point.
    constexpr int kMaxPts = 32;
    tagDVT2D now[kMaxPts];
    const int n = dim->ckGetFeatureVts(nullptr);
    if (n < 1 || n > kMaxPts) return preferred;
    dim->ckGetFeatureVts(now);
    // Starting at 1 makes the tolerance below absolute for small coordinates and relative for
    // large ones: 1e-9 near the origin, but 5e-5 at coordinates of 50000, where rounding is
    // coarser.
    double size = 1.0;
    for (int i = 0; i < n; ++i) size = std::fmax(size, std::fmax(std::fabs(now[i].x), std::fabs(now[i].y)));
    // Tries the move on a duplicate, so dim itself stays untouched. The point is accepted only if
    // the move succeeds, the number of feature points is the same and each one lands where it was.
    const auto keeps = [&](tagDVT2D at) {
        std::unique_ptr<CZlDim> dup(stAsDim(dim->ckDupZlEnt(g)));
        if (!dup || !dup->ckMoveDimLine(g, &at, mode)) return false;
        tagDVT2D after[kMaxPts];
        if (dup->ckGetFeatureVts(nullptr) != n) return false;
        dup->ckGetFeatureVts(after);
        for (int i = 0; i < n; ++i)
            if (stLen(stSub(after[i], now[i])) > 1e-9 * size) return false;
        return true;
    };
    if (keeps(preferred)) return preferred;
    for (int i = 0; i < n; ++i)
        if (keeps(now[i])) return now[i];
    return preferred;
}

// The amount a line move gives a dimension without span: size on the side of the cursor,
// the sign taken from where the dimension's own layout puts a positive span.
double stZeroSpanAmount(CZlEntGrp* g, CZlBase* base, CZlDim* dim, const tagDVT2D& point, double size) {
    // The sign cannot be read from a dimension whose line lies on its base line, so it is found by
    // trial: a duplicate gets the positive spacing, is laid out again, and the side its pts[4]
    // falls on is compared with the side of the cursor. If 5 puts the line on the left of
    // pts[2]-pts[3] and the cursor is on the right, the result is -5.
    auto* l = dynamic_cast<CZlDiml*>(dim);
    if (!l || size < 1e-10) return size;
    const tagDVT2D a = l->m_diml.pts[2], u = stSub(l->m_diml.pts[3], a);
    const double cursor = stCross(u, stSub(point, a));
    std::unique_ptr<CZlDim> dup(stAsDim(dim->ckDupZlEnt(g)));
    if (!dup) return cursor >= 0.0 ? size : -size;
    CZlDimExAttr attr;
    dim->ckGetCZlDimExAttr(base, &attr);
    attr.m_dSpacing = size;
    const _CZlDimExMap map = stOneField(dim, 1);
    dup->ckChxCZlDimExAttr(g, &attr, &map);
    dup->ckUpdateEnt(nullptr, g);
    const double positive = stCross(u, stSub(static_cast<CZlDiml*>(dup.get())->m_diml.pts[4], a));
    return (positive >= 0.0) == (cursor >= 0.0) ? size : -size;
}

} // namespace

// ---- dispatch ----

int CKOpSelDim::ckOnStructClick(const tagDVT2D& point) {
    // Runs the click for the current edit kind. The result is 0 on every path, also after a failed
    // edit, so it does not tell the caller whether anything changed.
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc || !m_pBase) return 0;
    switch (m_nEditKind) {
    case 8: return interruptClick(point);
    case 9: {
        int mode = -1;
        CKDReg2D region;
        region.kPreReg();
        const double pitch = m_pBase->thisDef() ? m_pBase->thisDef()->ckGetDefDim()->m_dVal[0] : 0.0;
        // Opened before the edit so that a failure can be rolled back. The document is marked as
        // modified and the views are updated only past this check; the same pattern guards the
        // other edits here.
        CKStepAttempt attempt(m_pBase);
        if (!g->ckCmdDelDim(-1, pitch, &region, 0, mode)) {
            attempt.ckRollback();
            return 0;
        }
        m_pDoc->SetModifiedFlag(1);
        ckUpdateDrawHint4(region.kIsValid() ? &region : nullptr);
        m_pBase->ckClearAllSelMaskBit(0);
        ckPostEndSelEdit();
        backToSelection();
        return 0;
    }
    case 11:
    case 13: {
        // Begins with the extents of the selection before the edit and grows by what the edit
        // reports, so the repaint covers both the old and the new figures.
        CKDReg2D region;
        region.kPreReg();
        ckGetSelReg2D(&region, 0);
        CKStepAttempt attempt(m_pBase);
        const int ok = m_nEditKind == 11 ? g->ckCmdChxDimTermReverse(seldim::GrowingReg(region).ptr())
                                         : g->ckCmdSolveDim(seldim::GrowingReg(region).ptr());
        if (ok != 1) {
            attempt.ckRollback();
            return 0;
        }
        m_pDoc->SetModifiedFlag(1);
        m_pDoc->UpdateAllViews(nullptr, kSdHintAll, region.kIsValid() ? &region : nullptr);
        // Decomposition ends the selection edit, while the reversal only drops the cached
        // attributes, which no longer match the dimensions.
        if (m_nEditKind == 13) {
            ckPostEndSelEdit();
        } else {
            m_pCacheAttr = nullptr;
        }
        m_workDups.clear();
        m_nDupKind = 0;
        backToSelection();
        return 0;
    }
    case 12: return lineMoveClick(point);
    case 17: {
        // Built afresh: an undo or redo may have moved the dimension.
        ckBuildLineHandles();
        const int h = ckLineHandleAt(point);
        if (h < 0) return 0;
        // Without a target index lineTarget falls back to firstDim, the dimension the handles were
        // built from.
        m_nTargetIndex = -1;
        // Handle 0, the dimension line, starts the line move; handle 1 starts the edit of
        // m_dShiftLineHeight and handle 2 that of m_dOvershoot. The move call after it fills the
        // preview for this point at once instead of waiting for the next mouse movement.
        ckStartEdit(h == 0 ? 12 : h == 1 ? 18 : 19);
        ckOnStructMove(point);
        return 0;
    }
    case 18:
    case 19: return ordOffsetClick(m_nEditKind, point);
    default: return 0;
    }
}

// Updates only the preview: the amounts, the work copies and the hot handle. The dimensions in the
// drawing are changed by the clicks. It does nothing before the first step has begun.
void CKOpSelDim::ckOnStructMove(const tagDVT2D& point) {
    if (m_nEditStep < 1) return;
    switch (m_nEditKind) {
    case 12: {
        CZlDim* t = lineTarget();
        // In step 2 the cursor picks an arc and no longer places the line, so the preview state is
        // left alone.
        if (!t || m_nEditStep != 1) return;
        const int type = t->ckType();
        const double ps = stPScale(m_pBase);
        if (type == 12 || type == 14 || type == 20) {
            // The offset is in drawing units and the span is not scaled, hence the division. With
            // a scale of 2, a cursor 20 away and a span of 8, off is 10: m_dLineAmount becomes the
            // difference 2 and m_dPitch the full 10.
            const double off = ckLineOffsetOf(t, point) / ps;
            m_dLineAmount = off - t->ckGetDimSpan();
            // Without span the side follows the cursor against the measuring direction.
            if (t->m_dimAttr.m_byKind == 2 && std::fabs(t->ckGetDimSpan()) < 1e-10)
                m_dLineAmount = stZeroSpanAmount(ckThisEntGrp(), m_pBase, t, point, std::fabs(off));
            if (std::fabs(m_dLineAmount) < 1e-6) m_dLineAmount = 0.0;
            m_dPitch = off;
            buildWorkDups();
        } else if (m_pWork) {
            // The other types move the work copy itself to the cursor. The snap is the same one
            // lineMoveClick applies, so the preview and the result agree. The -1 stands where the
            // click may pass the index of a chosen arc.
            tagDVT2D p = point;
            if (type == 71 && m_bAngleSwitch && !m_nAngleMode) p = stSnapCoord(t, p, m_dAngle);
            m_pWork->ckMoveDimLine(ckThisEntGrp(), &p, -1);
            const double s = m_pWork->ckGetDimSpan();
            m_dPitch = std::fabs(s) < 1e-10 ? 0.0 : s;
        }
        return;
    }
    case 17:
        // Rebuilt on each movement, since the dimension may have changed in between; a hot handle
        // of -1 makes the overlay draw nothing.
        ckBuildLineHandles();
        m_nHandleHot = ckLineHandleAt(point);
        return;
    case 18:
    case 19: {
        CZlDim* d = firstDim();
        if (!d) return;
        const double v = ckOrdOffsetAt(m_nEditKind, point);
        CZlDimExAttr attr;
        d->ckGetCZlDimExAttr(m_pBase, &attr);
        const double cur = m_nEditKind == 18 ? attr.m_dShiftLineHeight : attr.m_dOvershoot;
        // The copy is taken afresh from the dimension each time, so successive movements do not
        // add up. When the value is practically the current one, the plain copy remains as the
        // preview.
        m_pWork.reset(stAsDim(d->ckDupZlEnt(ckThisEntGrp())));
        if (!m_pWork || std::fabs(v - cur) < 1e-6) return;
        (m_nEditKind == 18 ? attr.m_dShiftLineHeight : attr.m_dOvershoot) = v;
        const _CZlDimExMap map = stOneField(d, m_nEditKind == 18 ? 6 : 3);
        m_pWork->ckChxCZlDimExAttr(ckThisEntGrp(), &attr, &map);
        m_pWork->ckUpdateEnt(nullptr, ckThisEntGrp());
        return;
    }
    default: return;
    }
}

// ---- interrupt ----

int CKOpSelDim::interruptClick(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* d = firstDim();
    if (!d) return 0;
    const int k = d->m_dimAttr.m_byKind;
    // Only kind 2 follows the direction setting. Kinds 5 and 18 are fixed to 1 and the remaining
    // kinds to 0, whatever m_nInterruptDir holds.
    int dir = m_nInterruptDir ? 1 : 0;
    if (k == 5 || k == 18) dir = 1;
    else if (k != 2) dir = 0;
    m_pBase->ckClearAllSelMaskBit(0);
    const double pitch = m_pBase->thisDef() ? m_pBase->thisDef()->ckGetDefDim()->m_dVal[0] : 0.0;
    CKDReg2D region;
    region.kPreReg();
    // Takes the old extents before the edit changes the dimension; the edit then adds its own to
    // them.
    d->ckGetReg2D(&region);
    CKStepAttempt attempt(m_pBase);
    if (!g->ckCmdInsDim(point, -1, pitch, seldim::GrowingReg(region).ptr(), 0, dir)) {
        attempt.ckRollback();
        _ZilMessageBox(kSdMsgNoInterrupt, 0);
        return 0;
    }
    m_pDoc->SetModifiedFlag(1);
    ckUpdateDrawHint4(region.kIsValid() ? &region : nullptr);
    ckPostEndSelEdit();
    backToSelection();
    return 0;
}

// ---- dimension-line move ----

CZlDim* CKOpSelDim::lineTarget() const {
    // The stored index is used only while it is within the group and names a dimension. Otherwise
    // the first dimension stands in, so a caller still has to test for null.
    CZlEntGrp* g = ckThisEntGrp();
    if (g && m_nTargetIndex >= 0 && m_nTargetIndex < g->ckGetEntCn())
        if (CZlDim* d = stAsDim(g->ckGetEntAt(m_nTargetIndex))) return d;
    return firstDim();
}

// Signed distance from the base of the dimension to point, in drawing units; callers divide by
// stPScale before comparing it with a span. A null dimension, an unsupported class or a figure
// without a usable direction gives 0.
double CKOpSelDim::ckLineOffsetOf(CZlDim* dim, const tagDVT2D& point) {
    if (!dim) return 0.0;
    if (auto* l = dynamic_cast<CZlDiml*>(dim)) {
        const tagDVT2D* p = l->m_diml.pts;
        tagDVT2D u = stSub(p[5], p[4]);
        // The two ends of the dimension line may coincide; the direction then comes from pts[2]
        // and pts[3], and if these coincide too there is nothing to measure along.
        if (stLen(u) < 1e-12) u = stSub(p[3], p[2]);
        const double n = stLen(u);
        if (n < 1e-12) return 0.0;
        u = {u.x / n, u.y / n};
        // Normal pointing from the base line to the dimension line; with no span, the
        // side of the first extension.
        tagDVT2D side = stSub(p[4], p[2]);
        if (stLen(side) < 1e-6) side = l->m_diml.extDir;
        // Makes the present side of the dimension line the positive one. With u = (1,0) and the
        // line above the base, s is 1, so a point 3 above gives 3 and one 3 below gives -3; with
        // the line below the base both signs turn round.
        double s = stCross(u, side) >= 0.0 ? 1.0 : -1.0;
        if (stLen(side) < 1e-12) s = 1.0;
        double dist = stCross(u, stSub(point, p[2])) * s;
        // The distance so far is perpendicular to the line, but this kind measures along its
        // slanted extensions. A distance of 10 at a slant of 60 degrees becomes 20. Near 90
        // degrees the cosine vanishes and the perpendicular value is kept.
        if (dim->m_dimAttr.m_byKind == 6) {
            const double c = std::cos(l->m_diml.slantAngle);
            if (std::fabs(c) > 1e-8) dist /= c;
        }
        return dist;
    }
    if (auto* h = dynamic_cast<CZlDims*>(dim)) {
        const tagDVT2D* p = h->m_dims.pts;
        const tagDVT2D u = stUnit(stSub(p[3], p[2]));
        if (stLen(u) < 1e-12) return 0.0;
        // Positive on the side of the dimension line; without offset, above the text.
        double side = stCross(u, stSub(p[4], p[2]));
        if (std::fabs(side) < 1e-6) {
            // The text direction turned a quarter left points above the text, which settles the
            // sign when the dimension line passes through pts[2].
            const tagDVT2D t = dim->m_strAttr.m_font.m_vtDir;
            side = stCross(u, {-t.y, t.x});
        }
        return stCross(u, stSub(point, p[2])) * (side >= 0.0 ? 1.0 : -1.0);
    }
    if (auto* o = dynamic_cast<CZlDimo*>(dim)) {
        const tagDVT2D* p = o->m_dimo.pts;
        // Along the extension from the base line foot.
        tagDVT2D u{};
        if (!o->_ckGetDimoDir(&u)) return 0.0;
        // Only the part along the extension counts, so moving the cursor sideways does not change
        // the offset. Behind the foot the value is negative.
        return stDot(stSub(point, p[3]), u);
    }
    return 0.0;
}

// Common end of a successful line move. The handles are marked invalid because they describe the
// old position; in the dimension-line mode the edit goes back to kind 17 with new handles,
// otherwise back to the selection.
void CKOpSelDim::endLineEdit() {
    m_nTargetIndex = -1;
    m_workDups.clear();
    m_nDupKind = 0;
    m_arcCands.clear();
    m_bHandles = 0;
    if (m_bLineMode) {
        ckStartEdit(17);
        ckBuildLineHandles();
    } else {
        backToSelection();
    }
}

// Call it after the edit, with before holding the extents taken ahead of it. The new extents are
// joined to them, so the old figure is cleared and the new one drawn in a single update.
void CKOpSelDim::repaintSel(CKDReg2D& before) {
    m_pDoc->SetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 0)) before.kExpand(after);
    m_pDoc->UpdateAllViews(nullptr, kSdHintAll, before.kIsValid() ? &before : nullptr);
    m_pCacheAttr = nullptr;
}

// There are three routes: a change of span by a relative amount for type 12 and for several
// selected dimensions of type 14 or 20, an absolute spacing for a single one of these two types,
// and a move of the line through a point for the rest. A radius or diameter may need a second
// click to choose its arc.
int CKOpSelDim::lineMoveClick(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* t = lineTarget();
    if (!t) return 0;
    const int type = t->ckType();
    CKDReg2D before;
    before.kPreReg();
    ckGetSelReg2D(&before, 0);
    // Both the old point and the new one go into the edit. The old one starts as the position of
    // the value, or the new point if there is none, and stRestorePoint then checks that it leads
    // back to the present figure.
    const auto moveLine = [&](tagDVT2D at, int mode) {
        if (type == 71 && m_bAngleSwitch && !m_nAngleMode) at = stSnapCoord(t, at, m_dAngle);
        tagDVT2D from = t->ckGetVtVal() ? *t->ckGetVtVal() : at;
        // A radius drawn from the arc outwards is measured from its point on the arc.
        if (type == 15 && seldim::in(t->m_dimAttr.m_byKind, {11, 23}))
            from = static_cast<CZlDimr*>(t)->m_dimr.pts[1];
        from = stRestorePoint(g, t, from, mode);
        CKStepAttempt attempt(m_pBase);
        // The edit reports the new extents only: the old ones stay in before.
        if (g->ckCmdMoveDimLine(seldim::GrowingReg(before).ptr(), from, at, 0, mode) != 1) {
            attempt.ckRollback();
            return false;
        }
        return true;
    };
    // In step 2 this click only chooses the arc; the position of the line comes from m_vtStep[0].
    // A click that finds no single arc is ignored and the step stays open.
    bool ok = false;
    if (m_nEditStep == 2) {
        const int arc = ckArcCandidateAt(point);
        if (arc < 0) return 0;
        ok = moveLine(m_vtStep[0], arc);
    } else if (type == 12 || ((type == 14 || type == 20) && selCount() > 1)) {
        // Recomputes the amount for exactly this point, since the last preview may belong to
        // another one. An amount below 1e-6 is no move, and the edit stays active.
        ckOnStructMove(point);
        const double amount = m_dLineAmount;
        if (std::fabs(amount) < 1e-6) return 0;
        // The amount is a difference, not a common spacing: in the preview, spans of 8 and 15 with
        // an amount of 2 become 10 and 17.
        ok = ckAddSpanAll(amount) != 0;
    } else if (type == 14 || type == 20) {
        const double off = ckLineOffsetOf(t, point) / stPScale(m_pBase);
        if (std::fabs(off - t->ckGetDimSpan()) < 1e-6) return 0;
        CZlDimExAttr attr;
        t->ckGetCZlDimExAttr(m_pBase, &attr);
        attr.m_dSpacing = off;
        const _CZlDimExMap map = stOneField(t, 1);
        _CZlFont* font = ckGetSelFont(0);
        if (!font) return 0;
        // Works on a copy, so that localizing the font does not alter the one the selection holds.
        _CZlFont local = *font;
        local.ckLocalizeFont(m_pBase);
        CKStepAttempt attempt(m_pBase);
        ok = g->ckCmdChxCZlDimAttr(local, ckDimFontMap(), attr, map, seldim::GrowingReg(before).ptr(), 0) != 0;
        if (!ok) attempt.ckRollback();
    } else if (type == 15 || type == 17) {
        std::vector<CZlEnt*> ents;
        CKIntAr idx;
        // A null point counts all arcs that fit this dimension. With two or more, their indices
        // are kept and step 2 waits for a click; a single one is taken directly, and with none the
        // move runs with -1.
        const int n = g->ckSelObjSameDimCR_ArcCnt(t, nullptr, &ents, &idx, 0, 1, 0);
        if (n >= 2) {
            m_arcCands.assign(idx.ckGetData(), idx.ckGetData() + idx.ckGetCn());
            m_nEditStep = 2;
            ckShowStatus();
            return 0;
        }
        ok = moveLine(point, n == 1 ? int(idx[0]) : -1);
    } else {
        ok = moveLine(point, -1);
    }
    // Repaints the old area, does not mark the document as modified, and leaves the edit open for
    // another try.
    if (!ok) {
        m_pDoc->UpdateAllViews(nullptr, kSdHintAll, before.kIsValid() ? &before : nullptr);
        return 0;
    }
    if (t->ckType() == 71) {
        // Reads the angle that really resulted from the first two feature points, in degrees.
        // Setting m_nAngleMode then turns off the snap in moveLine and in the preview, so a later
        // move is not forced back to multiples of this angle. The control is refreshed only if it
        // exists.
        int n = 0;
        const tagDVT2D* p = t->ckGetPaFeatureVts(&n, nullptr, nullptr);
        if (p && n >= 2) m_dAngle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 57.29577951308232;
        m_nAngleMode = 1;
        if (ckGetCtrlWnd(175)) ckExAngle(this, 0, 175, m_dAngle);
    }
    repaintSel(before);
    endLineEdit();
    return 0;
}

// Acts for a typed angle as if a point had been clicked: the input point is put 10 units from the
// measured point in that direction, straight above it for 90 degrees, and the normal step runs.
// Outside the first step of a line move, or for another dimension class, it does nothing.
void CKOpSelDim::ckRunCoordAngleStep() {
    if (m_nEditKind != 12 || m_nEditStep != 1) return;
    auto* z = dynamic_cast<CZlDimz*>(lineTarget());
    if (!z) return;
    const double a = m_dAngle * 3.141592653589793 / 180.0;
    m_vtInput = {z->m_pts[1].x + 10.0 * std::cos(a), z->m_pts[1].y + 10.0 * std::sin(a)};
    ckOnStep();
}

int CKOpSelDim::ckArcCandidateAt(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* t = lineTarget();
    if (!g || !t) return -1;
    std::vector<CZlEnt*> ents;
    CKIntAr idx;
    // With a point given, the search has to yield exactly one arc. None or several count as no
    // choice, so the callers see either a definite entity index or -1.
    if (g->ckSelObjSameDimCR_ArcCnt(t, &point, &ents, &idx, 0, 1, 0) != 1) return -1;
    return int(idx[0]);
}

// ---- dimension-line mode ----

BOOL CKOpSelDim::ckBuildLineHandles() {
    // Marked invalid first, so that an early return cannot leave the handles of an earlier figure
    // in use.
    m_bHandles = 0;
    m_nHandleHot = -1;
    CZlDim* d = firstDim();
    CZlEntGrp* g = ckThisEntGrp();
    if (!d || !g) return FALSE;
    tagDVT2D base{}, lead1{}, lead2{}, value{};
    if (auto* o = dynamic_cast<CZlDimo*>(d)) {
        const tagDVT2D* p = o->m_dimo.pts;
        base = p[5];
        lead1 = p[4];
        lead2 = p[6];
        value = p[8];
    } else if (auto* l = dynamic_cast<CZlDiml*>(d)) {
        const tagDVT2D* p = l->m_diml.pts;
        base = p[4];
        lead1 = p[5];
        // This class has no separate shift line, so both lead points are the same. Handle 1 then
        // has no length and ckLineHandleAt skips it.
        lead2 = p[5];
        value = p[10];
    } else {
        int n = 0;
        const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
        if (!p || n < 2) return FALSE;
        base = p[0];
        lead1 = p[1];
        // With only two feature points the second serves for both leads, and without a value
        // position the last handle shrinks to a point as well.
        lead2 = n > 2 ? p[2] : p[1];
        value = d->ckGetVtVal() ? *d->ckGetVtVal() : lead2;
    }
    // The three handles form a chain from base over lead1 and lead2 to value, each beginning where
    // the one before it ends.
    m_vtHandle[0][0] = base;
    m_vtHandle[0][1] = lead1;
    m_vtHandle[1][0] = lead1;
    m_vtHandle[1][1] = lead2;
    m_vtHandle[2][0] = lead2;
    m_vtHandle[2][1] = value;
    const tagDVT2D* anchor = d->ckGetVtVal();
    d->ckCalDimTextBox(g, anchor, 0, m_vtValueBox);
    m_bHandles = 1;
    return TRUE;
}

int CKOpSelDim::ckLineHandleAt(const tagDVT2D& point) {
    if (!m_bHandles && !ckBuildLineHandles()) return -1;
    // The inside of the value box wins over any line crossing it. After it come the handle
    // segments within the tolerance, and last the edges of the box, which catch a point just
    // outside the text.
    if (stInQuad(point, m_vtValueBox)) return 2;
    double tol = 1.0;
    if (CZilView* v = m_pDoc ? m_pDoc->ckGetActiveView() : nullptr) {
        // Turns four screen units into drawing units, so the catch range looks the same at every
        // zoom: at 0.5 drawing units per screen unit it is 2. Without a view it is 1.
        const tagDVT2D a = ckScreenToDrawing(0, 0, v), b = ckScreenToDrawing(4, 0, v);
        tol = std::fmax(stLen(stSub(b, a)), 1e-9);
    }
    int best = -1;
    double bestDist = tol;
    for (int h = 0; h < 3; ++h) {
        if (stLen(stSub(m_vtHandle[h][1], m_vtHandle[h][0])) < 1e-9) continue;
        const double dist = stSegDist(point, m_vtHandle[h][0], m_vtHandle[h][1]);
        // With equal distances the later handle wins, so a point right on the joint of handles 0
        // and 1 gives 1. Starting bestDist at the tolerance also shuts out anything farther away.
        if (dist <= bestDist) {
            bestDist = dist;
            best = h;
        }
    }
    if (best >= 0) return best;
    for (int i = 0; i < 4; ++i)
        if (stSegDist(point, m_vtValueBox[i], m_vtValueBox[(i + 1) % 4]) <= tol) return 2;
    return -1;
}

// ---- ordinate offsets ----

double CKOpSelDim::ckOrdOffsetAt(int kind, const tagDVT2D& point) {
    CZlDim* d = firstDim();
    auto* o = dynamic_cast<CZlDimo*>(d);
    if (!o) return 0.0;
    const double ps = stPScale(m_pBase);
    tagDVT2D u{};
    if (!o->_ckGetDimoDir(&u)) return 0.0;
    double v = 0.0;
    if (kind == 18) {
        // Across the extension: along the base direction, from the extension line.
        const tagDVT2D b{-u.y, u.x};
        // Only the part across the extension counts, positive to the left of its direction u. This
        // is the value for m_dShiftLineHeight before scaling.
        v = stDot(stSub(point, o->m_dimo.pts[4]), b);
    } else {
        // The overshoot is measured from where the line would end without one, so a copy is laid
        // out with an overshoot of 0 to get that point. Measuring from the present end would leave
        // out the overshoot already there. With the reference at 30 along u, the cursor at 36 and
        // a scale of 2, the result is 3.
        std::unique_ptr<CZlDimo> dup(dynamic_cast<CZlDimo*>(o->ckDupZlEnt(ckThisEntGrp())));
        if (!dup) return 0.0;
        CZlDimExAttr attr;
        dup->ckGetCZlDimExAttr(m_pBase, &attr);
        attr.m_dOvershoot = 0.0;
        const _CZlDimExMap map = stOneField(dup.get(), 3);
        dup->ckChxCZlDimExAttr(ckThisEntGrp(), &attr, &map);
        dup->ckUpdateEnt(nullptr, ckThisEntGrp());
        int mode = 0;
        if (m_pBase && m_pBase->thisDef()) mode = m_pBase->thisDef()->ckGetDefDimEx()->m_byRes1[1];
        const tagDVT2D from = dup->ckGetDimentionVt(mode, 0.0);
        v = stDot(stSub(point, from), u);
    }
    v /= ps;
    // Rounding noise around zero is returned as a plain 0.
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

int CKOpSelDim::ordOffsetClick(int kind, const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* d = firstDim();
    if (!d) return 0;
    const double v = ckOrdOffsetAt(kind, point);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(m_pBase, &attr);
    // A reference into attr, so writing the new value through it below also fills the attribute
    // set handed to the edit.
    double& field = kind == 18 ? attr.m_dShiftLineHeight : attr.m_dOvershoot;
    if (std::fabs(v - field) >= 1e-6) {
        field = v;
        const _CZlDimExMap map = stOneField(d, kind == 18 ? 6 : 3);
        if (_CZlFont* font = ckGetSelFont(0)) {
            _CZlFont local = *font;
            local.ckLocalizeFont(m_pBase);
            CKDReg2D before;
            before.kPreReg();
            ckGetSelReg2D(&before, 0);
            CKStepAttempt attempt(m_pBase);
            if (g->ckCmdChxCZlDimAttr(local, ckDimFontMap(), attr, map, seldim::GrowingReg(before).ptr(), 0)) {
                // Brings the work copy in line with the dimension just changed.
                if (m_pWork) m_pWork->ckChxCZlDimExAttr(g, &attr, &map);
                repaintSel(before);
            } else {
                attempt.ckRollback();
            }
        }
    }
    // Reached with or without a change and after a failed edit too: the old handles are dropped
    // and the dimension-line mode takes over again.
    m_bHandles = 0;
    ckStartEdit(17);
    ckBuildLineHandles();
    return 0;
}

// ---- overlay ----

BOOL CKOpSelDim::ckOnMouseMove(UINT flags, int x, int y, CZilView* view) {
    // True for the line move and for kinds 17 to 19 once a step is open. The other kinds have no
    // preview that depends on the cursor.
    const bool follows = m_nEditStep > 0 && (m_nEditKind == 12 || m_nEditKind >= 17) && m_nEditKind <= 19;
    // The state follows the cursor before the overlay is drawn, then the snapped point.
    if (follows && view) ckOnStructMove(ckScreenToDrawing(x, y, view));
    const BOOL done = CKOpSelect::ckOnMouseMove(flags, x, y, view);
    if (follows) ckOnStructMove(m_vtInput);
    return done;
}

void CKOpSelDim::buildWorkDups() {
    CZlEntGrp* g = ckThisEntGrp();
    m_workDups.clear();
    // Recorded even if no copy gets built, since the overlay compares it with the edit kind and
    // would otherwise call this again on each drawing.
    m_nDupKind = m_nEditKind;
    if (!g) return;
    const int n = g->ckGetSelCn();
    // A reversal of a single dimension is shown with m_pWork. The line move uses these copies even
    // for one dimension.
    if (n < 2 && m_nEditKind != 12) return;
    for (int i = 0; i < n; ++i) {
        CZlDim* d = stAsDim(g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))));
        if (!d || (d->ckType() != 12 && d->ckType() != 14 && d->ckType() != 20)) continue;
        std::unique_ptr<CZlDim> dup(stAsDim(d->ckDupZlEnt(g)));
        if (!dup) continue;
        if (m_nEditKind == 11) {
            dup->m_dimAttr.m_byFlags ^= CZlDimAttr::F_DIR;
        } else if (std::fabs(m_dLineAmount) > 1e-6) {
            CZlDimExAttr attr;
            d->ckGetCZlDimExAttr(m_pBase, &attr);
            // Counted from the span of the dimension itself and not from an earlier copy, so
            // repeated cursor movements do not accumulate. A span of 8 with an amount of 2 gives
            // 10 each time.
            attr.m_dSpacing = d->ckGetDimSpan() + m_dLineAmount;
            const _CZlDimExMap map = stOneField(d, 1);
            dup->ckChxCZlDimExAttr(g, &attr, &map);
        }
        dup->ckUpdateEnt(nullptr, g);
        m_workDups.push_back(std::move(dup));
    }
}

namespace {

// The lines of a dimension's figure the overlay shows, and its text.
void stDrawDim(CKDC& dc, CZlDim* d) {
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    // Both modes combine the pen with what is on the screen, so drawing the same line a second
    // time restores the background. The overlay relies on unchanged figures between drawing and
    // erasing.
    const int rop = CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN;
    const auto line = [&](const tagDVT2D& a, const tagDVT2D& b) {
        if (a.x != b.x || a.y != b.y) dc.kDrawOpLine(a, b, rop, pen);
    };
    if (auto* l = dynamic_cast<CZlDiml*>(d)) {
        const tagDVT2D* p = l->m_diml.pts;
        line(p[4], p[5]);
        line(p[6], p[8]);
        line(p[7], p[9]);
    } else if (auto* o = dynamic_cast<CZlDimo*>(d)) {
        const tagDVT2D* p = o->m_dimo.pts;
        line(p[5], p[4]);
        line(p[4], p[6]);
    }
    // The copies hold the drawing's own font: no conversion from the global table.
    d->czDrawAsOpTxOrg(&dc);
}

} // namespace

void CKOpSelDim::ckDrawStructOpe(CKDC& dc) {
    if (m_nEditKind == 17) {
        // Only the handle under the cursor is shown, and the value box is added for handle 2.
        if (m_nHandleHot < 0 || !m_bHandles) return;
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        const int rop = CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN;
        const tagDVT2D* h = m_vtHandle[m_nHandleHot];
        if (h[0].x != h[1].x || h[0].y != h[1].y) dc.kDrawOpLine(h[0], h[1], rop, pen);
        if (m_nHandleHot == 2) dc.kDrawOpBox(m_vtValueBox, rop, pen);
        return;
    }
    if (m_nEditKind == 12 && m_nEditStep == 2) {
        // The arc the next click would choose.
        CZlEntGrp* g = ckThisEntGrp();
        const int arc = ckArcCandidateAt(m_vtInput);
        auto* a = arc >= 0 && g ? dynamic_cast<CZlArc*>(g->ckGetEntAt(arc)) : nullptr;
        if (!a) return;
        const tagDVT2D c = a->vc();
        double a0 = std::atan2(a->vs().y - c.y, a->vs().x - c.x);
        double a1 = std::atan2(a->ve().y - c.y, a->ve().x - c.x);
        // The points below run counter-clockwise, so an arc of the other direction swaps its ends.
        // The end angle is then raised by full turns until it exceeds the start: 350 and 10
        // degrees become 350 and 370, a sweep of 20, and equal angles give a full circle.
        if (a->dir != 1) std::swap(a0, a1);
        while (a1 <= a0) a1 += 2 * 3.141592653589793;
        constexpr int kSegs = 48;
        tagDVT2D pts[kSegs + 1];
        for (int i = 0; i <= kSegs; ++i) {
            const double t = a0 + (a1 - a0) * i / kSegs;
            pts[i] = {c.x + a->r * std::cos(t), c.y + a->r * std::sin(t)};
        }
        dc.kDrawOpPolyLine(kSegs + 1, pts, CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN,
                           CKDC::sm_ckUI.m_pcPenOpe.get());
        return;
    }
    const bool several = selCount() > 1;
    if ((m_nEditKind == 11 || m_nEditKind == 12) && several) {
        // The copies may be absent or belong to the other edit kind, whose change they would show.
        if (m_nDupKind != m_nEditKind) buildWorkDups();
        for (auto& d : m_workDups) stDrawDim(dc, d.get());
        return;
    }
    // A single dimension of type 12, 14 or 20 has its copy here; the other types are moved in
    // m_pWork and drawn at the end.
    if (m_nEditKind == 12 && !m_workDups.empty()) {
        stDrawDim(dc, m_workDups.front().get());
        return;
    }
    if (!m_pWork) return;
    // The reversal toggled the work copy's flag; its figure follows.
    if (m_nEditKind == 11) m_pWork->ckUpdateEnt(nullptr, ckThisEntGrp());
    stDrawDim(dc, m_pWork.get());
}

BOOL CKOpSelDim::ckGetStructOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    if (m_nEditKind == 17) {
        if (!m_bHandles) return 0;
        for (const auto& h : m_vtHandle) region.kExpand(2, h);
        region.kExpand(4, m_vtValueBox);
        return region.kIsValid();
    }
    if (m_nEditKind == 12 && m_nEditStep == 2) {
        CZlEntGrp* g = ckThisEntGrp();
        const int arc = ckArcCandidateAt(m_vtInput);
        auto* a = arc >= 0 && g ? dynamic_cast<CZlArc*>(g->ckGetEntAt(arc)) : nullptr;
        if (!a) return 0;
        // Uses the box of the full circle, which is larger than needed for a short arc but
        // contains it in any position.
        region.kExpand(tagDVT2D{a->vc().x - a->r, a->vc().y - a->r});
        region.kExpand(tagDVT2D{a->vc().x + a->r, a->vc().y + a->r});
        return region.kIsValid();
    }
    CKDReg2D r;
    // Ignores null pointers and figures without valid extents. Resetting r for each figure keeps
    // the extents of one from leaking into the next.
    const auto add = [&](CZlDim* d) {
        r.kPreReg();
        if (d && d->ckGetReg2D(&r) && r.kIsValid()) region.kExpand(r);
    };
    // Joins the copies, the work copy and the dimension itself without asking which of them is
    // drawn, so the region covers each variant of the overlay.
    for (auto& d : m_workDups) add(d.get());
    add(m_pWork.get());
    add(lineTarget());
    return region.kIsValid();
}

// ---- dimension-line and terminal-mark highlights ----

namespace {

tagDVT2D stAdd(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
tagDVT2D stMul(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
bool stApart(const tagDVT2D& a, const tagDVT2D& b) { return stLen(stSub(a, b)) >= 1e-9; }

// Width of the value text as the figure measures it.
double stTextWidth(CZlDim* d, CZlEntGrp* g) {
    tyTEXTVOL vol;
    return d->ckGetDimTextVol(g, &vol, 1) ? vol.m_dWidth : 0.0;
}

// The centre and radius of the arc an angle or arc-length dimension draws.
tagDVT2D stArcCentre(CZlDima* a, double* radius) {
    const tagDVT2D* p = a->m_dima.pts;
    tagDVT2D z = p[0];
    double r = stLen(stSub(p[3], p[0]));
    // An arc-length dimension whose pts[9] lies nearer the centre than pts[1] is drawn in one of
    // two ways. Either the arc keeps the centre and passes through pts[9], or it keeps the radius
    // of pts[1] and its centre moves. With pts[0] = (0,0), that radius 10 and pts[9] = (6,0), the
    // centre becomes (-4,0), which is again 10 from pts[9].
    if (a->ckType() == 19 && stLen(stSub(p[9], p[0])) < stLen(stSub(p[1], p[0]))) {
        if (a->m_dimAttr.kmDimA_atype()) {
            r = stLen(stSub(p[9], p[0]));
        } else {
            r = stLen(stSub(p[1], p[0]));
            z = stAdd(p[9], stMul(stUnit(stSub(p[0], p[9])), r));
        }
    }
    *radius = r;
    return z;
}

} // namespace

// Builds two sets of pieces, the dimension line in m_lineHl and the terminal marks in m_pMarkHl,
// which the hit tests and the drag highlight then share. Both are emptied first, so a null
// dimension leaves nothing to hit. They hold a snapshot and have to be built again after the
// dimension changes.
void CKOpSelDim::ckBuildDimHighlights(CZlDim* d) {
    m_lineHl.ckEmpty();
    m_pMarkHl.reset();
    CZlEntGrp* g = ckThisEntGrp();
    if (!d || !g) return;
    const double s = dimenv::plotScale(m_pBase);
    const int kind = d->m_dimAttr.m_byKind;
    USHORT n = 0;
    // The counter advances only when a piece was really stored, so pieces without length or
    // refused ones leave no gap in the numbering.
    const auto line = [&](const tagDVT2D& a, const tagDVT2D& b) {
        if (stApart(a, b) && m_lineHl.ckStackLine(n, a, b, 0)) ++n;
    };
    // The value text's length along its base line.
    const auto textLine = [&] {
        const tagDVT2D* v = d->ckGetVtVal();
        if (!v) return;
        tagDVT2D box[4];
        const tagDVT2D at = *v;
        d->ckCalDimTextBox(g, &at, 0, box);
        // The first two corners of the text box span the base line of the text.
        line(box[0], box[1]);
    };
    switch (d->ckType()) {
    case 12: {
        const tagDVT2D* p = static_cast<CZlDiml*>(d)->m_diml.pts;
        line(p[4], p[5]);
        break;
    }
    case 13:
    case 19: {
        auto* a = static_cast<CZlDima*>(d);
        const tagDVT2D* p = a->m_dima.pts;
        double r = 0.0;
        const tagDVT2D z = stArcCentre(a, &r);
        if (r < 1e-9) break;
        // Equal end points mean a closed dimension line, which is stored as a circle because an
        // arc between equal ends would have no clear sweep.
        if (!stApart(p[3], p[4])) {
            if (m_lineHl.ckStackCircle(n, z, r, 0)) ++n;
        } else if (m_lineHl.ckStackArc(n, z, p[3], p[4], r, 0)) {
            ++n;
        }
        break;
    }
    case 14: {
        auto* o = static_cast<CZlDimo*>(d);
        const tagDVT2D* p = o->m_dimo.pts;
        const int mode = m_pBase && m_pBase->ckGetCZlEnv() ? m_pBase->ckGetCZlEnv()->kGetEnvDimMode_ordd() : 0;
        if (mode == 2 && std::fabs(d->ckGetDimnAutoValue(0)) >= 1e-6) {
            // From the foot of the leader end on the ordinate direction to the leader end.
            const tagDVT2D u = stUnit(d->m_strAttr.m_font.m_vtDir);
            // Projects the leader end onto the line through pts[0] along the text direction. With
            // pts[0] = (0,0), u = (1,0) and pts[6] = (7,4), the foot is (7,0) and the highlight
            // runs from there up to (7,4).
            const tagDVT2D f = stAdd(p[0], stMul(u, stDot(stSub(p[6], p[0]), u)));
            line(f, p[6]);
        } else {
            // The extension up to the dimension line and the shift line after it.
            line(p[5], p[4]);
            line(p[4], p[6]);
        }
        break;
    }
    case 15: {
        auto* r = static_cast<CZlDimr*>(d);
        const tagDVT2D* p = r->m_dimr.pts;
        if (d->m_dimAttr.ckIsDimRadHole()) {
            // A hole radius draws its leader from the mark instead of a radius line.
            line(p[1], p[3]);
        } else {
            tagDVT2D e0, e1;
            // The ends depend on the width of the text, so the width is measured the way the
            // figure does it; a failed measurement counts as 0.
            r->ckGetDimentionVt(stTextWidth(d, g), s, &e0, &e1);
            line(e0, e1);
        }
        textLine();
        break;
    }
    case 16: {
        const tagDVT2D* p = static_cast<CZlDimb*>(d)->m_dimb.pts;
        line(p[1], p[2]);
        line(p[2], p[3]);
        line(p[3], p[4]);
        break;
    }
    case 17: {
        auto* m = static_cast<CZlDimd*>(d);
        tagDVT2D e0, e1;
        m->ckGetDimentionVt(stTextWidth(d, g), s, &e0, &e1);
        const tagDVT2D u = stUnit(stSub(e1, e0));
        const double ext = m->m_dimd.shaftLength * s;
        // Lengthens the line by the scaled shaft at both ends: from 0 to 20 with a shaft of 3 it
        // runs from -3 to 23.
        line(stSub(e0, stMul(u, ext)), stAdd(e1, stMul(u, ext)));
        textLine();
        break;
    }
    case 18: {
        const tagDVT2D* p = static_cast<CZlDimc*>(d)->m_dimc.pts;
        line(p[2], p[3]);
        break;
    }
    case 20: {
        const tagDVT2D* p = static_cast<CZlDims*>(d)->m_dims.pts;
        line(p[4], p[8]);
        break;
    }
    case 71: {
        auto* z = static_cast<CZlDimz*>(d);
        if (kind != 24 && d->m_dimAttr.kmDimA_sw1()) line(z->m_pts[1], z->m_pts[3]);
        break;
    }
    default: break;
    }

    // The terminal marks.
    auto marks = std::make_unique<CZlSubGrp>();
    USHORT m = 0;
    // A mark kind of 0 or less means no mark at that end. The point from only gives the direction
    // in which the mark is laid at tip.
    const auto mark = [&](int k, const tagDVT2D& tip, const tagDVT2D& from, double size) {
        if (k > 0 && marks->ckStackTermMark(m, k, tip, from, size, 0)) ++m;
    };
    const bool inside = d->m_dimAttr.kmDimA_dir() != 0;
    if (seldim::in(kind, {0, 1, 2, 6}) && d->ckType() == 12) {
        const _CZlDiml& r = static_cast<CZlDiml*>(d)->m_diml;
        // Inside marks take their direction from the middle of the line. For outside marks the
        // middle is mirrored about each end: with ends at 0 and 10 the middle is 5, and the
        // direction points become -5 and 15, which turns both marks round.
        const tagDVT2D mm = stMul(stAdd(r.pts[4], r.pts[5]), 0.5);
        const tagDVT2D f0 = inside ? mm : stSub(stMul(r.pts[4], 2.0), mm);
        const tagDVT2D f1 = inside ? mm : stSub(stMul(r.pts[5], 2.0), mm);
        mark(d->m_dimAttr.m_byTermStart, r.pts[4], f0, r.termLengthStart * s);
        mark(d->m_dimAttr.m_byTermEnd, r.pts[5], f1, r.termLengthEnd * s);
    } else if (seldim::in(kind, {5, 17, 18}) && d->ckType() == 20) {
        const _CZlDims& r = static_cast<CZlDims*>(d)->m_dims;
        const tagDVT2D k = stAdd(r.pts[4], stSub(r.pts[2], r.pts[3]));
        mark(d->m_dimAttr.m_byTermStart, r.pts[4], inside ? k : stSub(stMul(r.pts[4], 2.0), k), r.termLength * s);
    } else if (seldim::in(kind, {8, 9, 15}) && (d->ckType() == 13 || d->ckType() == 19)) {
        auto* a = static_cast<CZlDima*>(d);
        const _CZlDima& r = a->m_dima;
        double rad = 0.0;
        const tagDVT2D z = stArcCentre(a, &rad);
        // Tangents at the two ends, obtained by turning the radius a quarter: to the left at
        // pts[3] and to the right at pts[4], so that both point into an arc running
        // counter-clockwise. For a centre (0,0) and pts[3] = (10,0) the inside direction point is
        // (10,10) and the outside one (10,-10).
        const tagDVT2D t3{-(r.pts[3].y - z.y), r.pts[3].x - z.x};
        const tagDVT2D t4{r.pts[4].y - z.y, -(r.pts[4].x - z.x)};
        mark(d->m_dimAttr.m_byTermStart, r.pts[3], inside ? stAdd(r.pts[3], t3) : stSub(r.pts[3], t3),
             r.termLengthStart * s);
        mark(d->m_dimAttr.m_byTermEnd, r.pts[4], inside ? stAdd(r.pts[4], t4) : stSub(r.pts[4], t4),
             r.termLengthEnd * s);
    } else if (seldim::in(kind, {10, 11, 19, 23}) && d->ckType() == 15) {
        tagDVT2D tip, from;
        if (d->ckGetDimTermVt(0, &tip, &from))
            mark(d->m_dimAttr.m_byTermStart, tip, from, static_cast<CZlDimr*>(d)->m_dimr.termLength * s);
    } else if (seldim::in(kind, {13, 16, 22}) && d->ckType() == 17) {
        const double t = static_cast<CZlDimd*>(d)->m_dimd.termLength * s;
        // Kind 13 has marks at both ends, kinds 16 and 22 at the first one only. Both ends use the
        // start mark setting.
        for (int side = 0; side < (kind == 13 ? 2 : 1); ++side) {
            tagDVT2D tip, from;
            if (d->ckGetDimTermVt(side, &tip, &from)) mark(d->m_dimAttr.m_byTermStart, tip, from, t);
        }
    }
    // Without a mark the pointer stays null, which ckHitDimMarks reports as no hit.
    if (m > 0) m_pMarkHl = std::move(marks);
}

namespace {

// Distance of point from the pieces of grp at the pick tolerance tol; -1 without a hit.
double stHit(CZlBase* base, const CZlSubGrp& grp, const tagDVT2D& point, double tol) {
    // Has to stay alive across ckSelect, because the tolerance is handed over through this scope
    // and not as an argument of the search.
    _CTraceScope scope(base, tol);
    double d2 = 0.0;
    if (!grp.ckSelect(&point, nullptr, &d2)) return -1.0;
    // The search yields a squared distance; clamping it at 0 keeps a tiny negative value from
    // turning into NaN under the root.
    return std::sqrt(std::fmax(d2, 0.0));
}

// An arc of the highlight as a polyline, counter-clockwise from a0 to a1 about c.
void stArcPoints(const tagDVT2D& c, double r, double a0, double a1, std::vector<tagDVT2D>& out) {
    // One segment for each 3.75 degrees, but at least 8: a full circle gets about 96, and an arc
    // of 10 degrees gets 8.
    const int segs = std::max(8, int(std::ceil((a1 - a0) / (3.141592653589793 / 48))));
    out.clear();
    for (int i = 0; i <= segs; ++i) {
        const double t = a0 + (a1 - a0) * i / segs;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

// Draws the pieces of grp in the operation colour.
void stDrawPieces(CKDC& dc, const CZlSubGrp& grp) {
    // Draws with R2_COPYPEN, so unlike the overlay above a second drawing does not erase the
    // first. Piece types without a case below are skipped.
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < grp.ckGetCn(); ++i) {
        CZlSubEnt* p = grp.ckGetObj(i);
        if (!p) continue;
        switch (p->ckType()) {
        case 257: {
            auto* l = static_cast<CZlSubLine*>(p);
            dc.kDrawOpLine(l->vs(), l->ve(), R2_COPYPEN, pen);
            break;
        }
        case 259: {
            auto* c = static_cast<CZlSubCirc*>(p);
            stArcPoints(c->vc, c->r, 0.0, 2 * 3.141592653589793, pts);
            dc.kDrawOpPolyLine(int(pts.size()), pts.data(), R2_COPYPEN, pen);
            break;
        }
        case 260: {
            auto* a = static_cast<CZlSubArc*>(p);
            double a0 = 0.0, a1 = 0.0;
            a->_ckGetTermAngle(&a0, &a1, 1);
            stArcPoints(a->vc(), a->r, a0, a1, pts);
            dc.kDrawOpPolyLine(int(pts.size()), pts.data(), R2_COPYPEN, pen);
            break;
        }
        case 263: {
            const _CKZlTerm& t = static_cast<CKZlSubTerm*>(p)->m_term;
            if (t.m_nKind == 1) {
                // The first corner is repeated to close the triangle.
                const tagDVT2D tri[4] = {t.m_vt[0], t.m_vt[1], t.m_vt[2], t.m_vt[0]};
                dc.kDrawOpPolyLine(4, tri, R2_COPYPEN, pen);
            } else if (t.m_nKind == 2) {
                dc.kDrawOpLine(t.m_vt[0], t.m_vt[1], R2_COPYPEN, pen);
            } else if (t.m_nKind == 3 || t.m_nKind == 4) {
                stArcPoints(t.m_vt[0], t.radius(), 0.0, 2 * 3.141592653589793, pts);
                dc.kDrawOpPolyLine(int(pts.size()), pts.data(), R2_COPYPEN, pen);
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace

// Returns the distance to the highlighted dimension line, or -1 for no hit, so a caller has to
// test the sign before comparing distances. It works on the pieces of the last
// ckBuildDimHighlights call.
double CKOpSelDim::ckHitDimLine(const tagDVT2D& point, double tol) {
    if (m_lineHl.ckGetCn() < 1) return -1.0;
    return stHit(m_pBase, m_lineHl, point, tol);
}

double CKOpSelDim::ckHitDimMarks(const tagDVT2D& point, double tol) {
    if (!m_pMarkHl) return -1.0;
    return stHit(m_pBase, *m_pMarkHl, point, tol);
}

BOOL CKOpSelDim::ckDrawDragHighlight(CKDC& dc) {
    // The highlight belongs to the time before an edit step begins. Part 2 stands for the terminal
    // marks and part 3 for the dimension line; TRUE is returned for these even if there are no
    // pieces to draw.
    if (m_nEditStep != 0 || (m_nDragPart != 2 && m_nDragPart != 3)) return FALSE;
    if (m_nDragPart == 2 && m_pMarkHl) stDrawPieces(dc, *m_pMarkHl);
    if (m_nDragPart == 3) stDrawPieces(dc, m_lineHl);
    return TRUE;
}

BOOL CKOpSelDim::ckGetDragHighlightReg2D(CKDReg2D& region) {
    if (m_nEditStep != 0 || (m_nDragPart != 2 && m_nDragPart != 3)) return FALSE;
    region.kPreReg();
    // The same choice of pieces as in the drawing, so the region matches what is shown; without
    // pieces there is no region.
    CZlSubGrp* grp = m_nDragPart == 2 ? m_pMarkHl.get() : &m_lineHl;
    if (!grp || grp->ckGetCn() < 1) return FALSE;
    CKDReg2D r;
    grp->ckCalReg2D(&r);
    region.kExpand(r);
    // Widened by the pick tolerance, so that a straight line, whose own box may have no width,
    // still gives an area around it to repaint.
    region.kExpand(pickTolerance());
    return region.kIsValid() ? TRUE : FALSE;
}
