// The dimension modify command: placing the value text (arbitrary, normal, leaders, the
// symmetric position, mould alignment) and the direct drags of the value.

#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/construct_util.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dims.h"
#include "res/zil_res.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace seldim {
// Turns the ray from bend to p onto the nearest multiple of 90 degrees and keeps its length, so
// the result is not a projection. With bend (0,0) and p (3,4) the angle is about 53 degrees, q is
// 0.59, it rounds to 1, and the result is (0,5). A point closer than 1e-6 has no usable direction
// and comes back unchanged.
tagDVT2D rightAngleAbout(const tagDVT2D& bend, const tagDVT2D& p) {
    const tagDVT2D d = construct::sub(p, bend);
    const double l = construct::len(d);
    if (l < 1e-6) return p;
    const double quarter = std::acos(-1.0) / 2.0;
    const double q = std::atan2(d.y, d.x) / quarter;
    // Halves round away from zero on both signs, so mirrored cursor positions snap alike: 0.5
    // becomes 1 and -0.5 becomes -1.
    const double ang = (q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5)) * quarter;
    return construct::add(bend, {l * std::cos(ang), l * std::sin(ang)});
}

// A null entity, a failed query or an invalid region leaves the collected region as it was, so
// callers can pass a lookup result without testing it first.
void growReg(CKDReg2D& region, CZlEnt* e) {
    CKDReg2D r;
    if (e && e->ckGetReg2D(&r) && r.kIsValid()) region.kExpand(r);
}
} // namespace seldim

namespace {

constexpr USHORT kPlStepParent = 74;
constexpr LPARAM kPlHintRegion = 0x10000004;
constexpr int kPlTypeLinear = 12, kPlTypeRadius = 15, kPlTypeDiameter = 17, kPlTypeCoord = 71;
constexpr double kPlTol = 1e-6;

// Gives null both for a null entity and for one that is not a dimension, which lets callers check
// the index lookup and the type in one test.
CZlDim* plDim(CZlEnt* e) { return e ? dynamic_cast<CZlDim*>(e) : nullptr; }


using construct::add;
using construct::dot;
using construct::len;
using construct::sub;
tagDVT2D plMul(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
// The parameter of p's foot on the line a-b (0 at a, 1 at b); 0 for a point line.
double plParam(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& p) {
    // Example: a (0,0), b (10,0), p (4,3) gives 40 / 100 = 0.4. The result is not clamped; feet
    // beyond the ends give values below 0 or above 1, and plEndSnap relies on that to tell them
    // apart.
    const tagDVT2D d = sub(b, a);
    const double l2 = dot(d, d);
    return l2 > 0 ? dot(sub(p, a), d) / l2 : 0.0;
}

tagDVT2D plCentre(const tagDVT2D* q) {
    return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4.0, (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0};
}

// Whether p lies in the convex quadrilateral q (either winding). Distances to the sides are
// compared with a tolerance relative to the quadrilateral's size, so that tiny and huge
// outlines behave alike.
bool plInQuad(const tagDVT2D* q, const tagDVT2D& p) {
    // The longer diagonal serves as the size. An outline collapsed to one point has size 0 and
    // contains nothing, which covers the all-zero box that plTextBox gives a dimension without a
    // value point.
    const double size = std::max(len(sub(q[2], q[0])), len(sub(q[3], q[1])));
    if (!(size > 0.0)) return false;
    const double tol = 1e-9 * size;
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const tagDVT2D e = sub(q[(i + 1) % 4], q[i]), v = sub(p, q[i]);
        const double l = len(e);
        // A side of zero length has no direction, and dividing by its length would spoil the test;
        // the remaining sides decide.
        if (l <= 0.0) continue;
        const double d = (e.x * v.y - e.y * v.x) / l;
        if (d > tol) ++pos;
        if (d < -tol) ++neg;
    }
    // The point is inside unless two sides see it on opposite hands. For the unit square,
    // (0.5,0.5) lies left of all four sides; (2,0.5) lies left of three and right of one, so it is
    // outside. Distances within the tolerance count for neither hand, which makes the border part
    // of the inside.
    return pos == 0 || neg == 0;
}

// region grown by the outline q moved so that its centre lies at to.
void plExpandMoved(CKDReg2D& region, const tagDVT2D* q, const tagDVT2D& to) {
    const tagDVT2D shift = sub(to, plCentre(q));
    for (int i = 0; i < 4; ++i) region.kExpand(add(q[i], shift));
}

// p mirrored about the line through a and b (a rotation by 180 degrees about a when they meet).
tagDVT2D plMirror(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const tagDVT2D d = sub(b, a);
    const double l = len(d);
    // Without this exit the division below would run on a length near zero. The regular path
    // doubles the foot and subtracts p: (3,2) about the x axis has its foot at (3,0) and becomes
    // (3,-2).
    if (l < kPlTol) return sub(plMul(a, 2.0), p);
    const tagDVT2D u = plMul(d, 1.0 / l);
    const tagDVT2D f = add(a, plMul(u, dot(sub(p, a), u)));
    return sub(plMul(f, 2.0), p);
}

// The ends of the line a leader end may lie on: the dimension line of linear kinds, the
// leader line of radius (centre to arc) and diameter (arc to opposite arc) kinds.
bool plLeaderLine(CZlDim* d, tagDVT2D* a, tagDVT2D* b) {
    // Linear dimensions are recognised by their class and take the ends from their own record. The
    // others depend on the point array; when that is null the result is false and the outputs stay
    // unset, so they must not be read then.
    if (auto* l = dynamic_cast<CZlDiml*>(d)) {
        *a = l->m_diml.pts[4];
        *b = l->m_diml.pts[5];
        return true;
    }
    const tagDVT2D* p = d->_ckDimbdrPts();
    if (!p) return false;
    if (d->ckType() == kPlTypeDiameter) {
        *a = p[1];
        *b = sub(plMul(p[0], 2.0), p[1]);
    } else {
        *a = p[0];
        *b = p[1];
    }
    return true;
}

// The text box of the dimension at its value point.
void plTextBox(CZlEntGrp* g, CZlDim* d, tagDVT2D* box) {
    // Without a value point the box is filled with zeros instead of being left uninitialised, and
    // plInQuad then reports no hit on it.
    const tagDVT2D* v = d->ckGetVtVal();
    if (!v) {
        std::fill(box, box + 4, tagDVT2D{0.0, 0.0});
        return;
    }
    const tagDVT2D at = *v;
    d->ckCalDimTextBox(g, &at, 0, box);
}

// To be called after a change to the offset, the placement code or the leader direction. The text
// is made first and the region calculated after it, because callers go on to read that region for
// the redraw.
void plRebuild(CZlEntGrp* g, CZlDim* d) {
    d->ckMakeDimText(g);
    d->ckCalReg2D(nullptr, g);
}

// The placement code a free move gives d: a leader placement (2-5) whose value still runs
// along the dimension's leader direction (either way) stays, the hole kinds 16 and 19 keep
// theirs, anything else becomes arbitrary (1).
int plFreeMoveCode(CZlDim* d) {
    const int code = d->m_dimAttr.m_byLeaderMode;
    const int k = d->m_dimAttr.m_byKind;
    if (k == 16 || k == 19) return code;
    if (code < 2 || code > 5) return 1;
    // When no leader direction can be obtained there is nothing to compare the text direction
    // with, so the move falls back to arbitrary. The comparison below works on components, which
    // presumes that both directions have the same length.
    tagDVT2D r{0.0, 0.0};
    if (!d->ckGetHPDir(&r)) return 1;
    const tagDVT2D v = d->m_strAttr.m_font.m_vtDir;
    const bool same = std::fabs(v.x - r.x) <= kPlTol && std::fabs(v.y - r.y) <= kPlTol;
    const bool opposite = std::fabs(v.x + r.x) <= kPlTol && std::fabs(v.y + r.y) <= kPlTol;
    return (same || opposite) ? code : 1;
}


// The point of a parallel leader on a linear dimension: on its dimension line it snaps to the
// nearer end.
tagDVT2D plEndSnap(CZlDim* w, const tagDVT2D& p) {
    // Just the foot on the line is tested, not the distance from it: with ends (0,0) and (10,0),
    // the point (4,3) has parameter 0.4 and snaps to (0,0). A foot beyond either end leaves the
    // point as it is, as do dimensions that are not linear.
    tagDVT2D a, b;
    if (!w || !dynamic_cast<CZlDiml*>(w) || !plLeaderLine(w, &a, &b)) return p;
    const double t = plParam(a, b, p);
    if (t >= 0.0 && t <= 1.0) return t <= 0.5 ? a : b;
    return p;
}

// The point d measures its value offset from under placement code.
tagDVT2D plValuePointAt(CZlDim* d, int code) {
    // The value point is looked up under the current placement code, so the code is swapped in for
    // the query and put back afterwards. The point is copied out before the code is restored. The
    // dimension is unchanged on return; a missing value point gives the origin.
    const BYTE keep = d->m_dimAttr.m_byLeaderMode;
    d->m_dimAttr.m_byLeaderMode = BYTE(code);
    const tagDVT2D* v = d->ckGetVtVal();
    const tagDVT2D p = v ? *v : tagDVT2D{0.0, 0.0};
    d->m_dimAttr.m_byLeaderMode = keep;
    return p;
}

// The value's offset (drawing mm) at the start of a free move of d, measured from the point
// the code after the move refers to, so that the value does not jump: a value at a leader end
// that becomes arbitrary is measured from the middle of the line instead of the leader end.
tagDVT2D plFreeMoveOffset(CZlDim* d, double scale) {
    const _CZlFont& f = d->m_strAttr.m_font;
    // The font holds its offsets unscaled; multiplying by the scale gives drawing units, and
    // updatePlaceWork divides by the same scale when it stores them back.
    const tagDVT2D off{f.m_dRefOffX * scale, f.m_dRefOffY * scale};
    const int code = d->m_dimAttr.m_byLeaderMode;
    const int after = plFreeMoveCode(d);
    if (after == code) return off;
    // The position is held fixed while the reference changes. With a leader end at (10,0), an
    // offset of (1,2) and a line middle at (5,0), the anchor is (11,2) and the new offset becomes
    // (6,2).
    const tagDVT2D anchor = add(plValuePointAt(d, code), off);
    return sub(anchor, plValuePointAt(d, after));
}

// A linear value at least as wide as its dimension line offers an outline of the line's
// length, centred on the text box, so that the squares at the line's ends stay reachable.
void plFitOutlineToLine(CZlDim* d, tagDVT2D* q) {
    auto* l = d->ckType() == 12 ? dynamic_cast<CZlDiml*>(d) : nullptr;
    if (!l) return;
    const double line = len(sub(l->m_diml.pts[5], l->m_diml.pts[4]));
    const tagDVT2D along = sub(q[1], q[0]);
    const double width = len(along);
    // Text narrower than the line keeps its own outline. The tolerance test also protects the
    // division by the width below.
    if (width < kPlTol || width < line) return;
    const tagDVT2D c = plCentre(q);
    // The factor shrinks the side to the line's length and keeps its direction: a width of 10 over
    // a line of 4 gives 0.2, so the half side is 2. The height and the centre stay, so the
    // symmetric position calculated from the centre is not affected.
    const tagDVT2D half = plMul(along, 0.5 * line / width), up = plMul(sub(q[3], q[0]), 0.5);
    q[0] = sub(sub(c, half), up);
    q[1] = sub(add(c, half), up);
    q[2] = add(add(c, half), up);
    q[3] = add(sub(c, half), up);
}

} // namespace

// ---- symmetric position ----

int CKOpSelDim::ckIsSymEnable(CZlBase* base, CZlEnt* ent) {
    // Whether the symmetric position is offered depends on the dimension's kind and the mode set
    // for that family of kinds; kinds not listed have it regardless of mode. The candidates, the
    // drag kind, the preview, the commit and the drawing all ask here, which keeps them in
    // agreement.
    CZlDim* d = plDim(ent);
    if (!d) return 0;
    const int k = d->m_dimAttr.m_byKind;
    if (seldim::in(k, {0, 1, 2, 5, 6, 18})) return dimenv::modeStd(base) == 3;
    if (k == 3 || k == 4) return dimenv::modeRun(base) != 1;
    if (k == 7) return base && base->ckGetCZlEnv()->kGetEnvDimMode_ordd() == 0;
    if (seldim::in(k, {8, 9, 15})) return dimenv::modeStd(base) == 0;
    return 1;
}

// Mirrors about the dimension line, about a line fixed by the dimension's own points, or, when
// neither applies, through the value point. That last way turns the point by 180 degrees: about
// (5,5), (5,7) becomes (5,3). With no value point the input comes back, so the shift is zero and
// commitSymmetric passes the dimension over.
tagDVT2D CKOpSelDim::ckSymPoint(CZlDim* d, const tagDVT2D& pt) {
    const int k = d->m_dimAttr.m_byKind;
    tagDVT2D a, b;
    if ((k == 3 || k == 4) && plLeaderLine(d, &a, &b)) return plMirror(pt, a, b);
    if (const tagDVT2D* p = d->_ckDimbdrPts()) {
        if (seldim::in(k, {10, 11, 12, 13, 20, 22, 23})) return plMirror(pt, p[0], p[3]);
        if (k == 14 || k == 21) return plMirror(pt, p[2], p[3]);
        // The hole kinds' text line runs from the leader point (P3) along the leader direction.
        if (k == 16 || k == 19)
            if (const tagDVT2D* ld = d->_ckDimbdrLeaderDir(); ld && len(*ld) >= kPlTol)
                return plMirror(pt, p[3], add(p[3], *ld));
    }
    const tagDVT2D* v = d->ckGetVtVal();
    const tagDVT2D c = v ? *v : pt;
    return sub(plMul(c, 2.0), pt);
}

// Puts the value at its normal place by setting the offset to the gap at right angles to the text
// direction: direction (1,0) with gap 1 gives (0,1), direction (0,1) gives (-1,0). The dimension
// is changed in place and its earlier offset and placement code are lost, so callers hand in a
// copy and read the old code from the original.
void CKOpSelDim::ckNormalizeDim(CZlEntGrp* g, CZlDim* d) {
    CZlBase* base = g ? g->thisDbBase() : nullptr;
    const int k = d->m_dimAttr.m_byKind;
    _CZlFont& f = d->m_strAttr.m_font;
    const double gap = dimenv::textOffset(base);
    f.m_dRefOffX = -f.m_vtDir.y * gap;
    f.m_dRefOffY = f.m_vtDir.x * gap;
    d->m_dimAttr.m_byLeaderMode = BYTE((k == 16 || k == 19) ? 3 : 0);
    plRebuild(g, d);
}

// ---- the target and its candidates ----

int CKOpSelDim::placeTarget() const {
    // A target index within the group's range wins, even if that entity is not selected; otherwise
    // the first selected entity is taken. The result is -1 when there is no group or no selection,
    // and callers test for it.
    CZlEntGrp* g = ckThisEntGrp();
    if (!g) return -1;
    if (m_nTargetIndex >= 0 && m_nTargetIndex < g->ckGetEntCn()) return m_nTargetIndex;
    return g->ckGetSelCn() > 0 ? int(g->theSelCnAr().GetAt(0)) : -1;
}

// Rebuilds the places a drag can drop the value on. Order carries meaning: index 0 is the normal
// place, index 1 the mirrored one, and later entries are squares at leader ends; dragKindAt turns
// the index into an edit kind. The list stays empty without a target dimension or for the
// coordinate type.
void CKOpSelDim::buildCandidates() {
    m_cands.clear();
    CZlEntGrp* g = ckThisEntGrp();
    const int t = placeTarget();
    CZlDim* src = g && t >= 0 ? plDim(g->ckGetEntAt(t)) : nullptr;
    if (!src || src->ckType() == kPlTypeCoord) return;
    // The outlines are measured on a temporary duplicate, because normalising would otherwise move
    // the value of the entity in the drawing.
    std::unique_ptr<CZlDim> w(plDim(src->ckDupZlEnt(g)));
    if (!w) return;
    // These are the codes ckNormalizeDim assigns. A dimension that already has its normal code is
    // measured as it stands, with its current offset.
    const int normal = seldim::in(w->m_dimAttr.m_byKind, {16, 19}) ? 3 : 0;
    if (w->m_dimAttr.m_byLeaderMode != normal) ckNormalizeDim(g, w.get());
    PlaceQuad q0;
    plTextBox(g, w.get(), q0.p);
    plFitOutlineToLine(w.get(), q0.p);
    m_cands.push_back(q0);
    const tagDVT2D c0 = plCentre(q0.p);
    const tagDVT2D shift = sub(ckSymPoint(w.get(), c0), c0);
    PlaceQuad q1;
    for (int i = 0; i < 4; ++i) q1.p[i] = add(q0.p[i], shift);
    m_cands.push_back(q1);
    // Squares at the leader-end positions.
    double pscale = 1.0;
    if (m_pBase) m_pBase->ckGetCZlEnv()->ckGetPScale(&pscale, nullptr);
    // Half the text height, scaled, is half the side, so a square is as wide as the text is high:
    // height 3.5 at scale 2 gives h = 3.5 and a side of 7.
    const double h = 0.5 * w->m_strAttr.m_font.m_dHeight * pscale;
    const auto square = [&](const tagDVT2D& c) {
        PlaceQuad q;
        q.p[0] = {c.x - h, c.y - h};
        q.p[1] = {c.x + h, c.y - h};
        q.p[2] = {c.x + h, c.y + h};
        q.p[3] = {c.x - h, c.y + h};
        m_cands.push_back(q);
    };
    const int k = w->m_dimAttr.m_byKind;
    tagDVT2D a, b;
    // Two squares bring the list to four entries, with the line's ends at index 2 and 3. The
    // leader band in dragKindAt depends on exactly that layout.
    if (seldim::in(k, {0, 1, 2, 6}) && plLeaderLine(w.get(), &a, &b)) {
        square(a);
        square(b);
    } else if (seldim::in(k, {5, 17, 18}) && plLeaderLine(w.get(), &a, &b)) {
        square(a);
    } else if (auto* h2 = seldim::in(k, {5, 17, 18}) ? dynamic_cast<CZlDims*>(w.get()) : nullptr) {
        // The half dimension's line starts at its terminal mark.
        square(h2->m_dims.pts[4]);
    } else if (auto* an = seldim::in(k, {8, 9, 15}) ? dynamic_cast<CZlDima*>(w.get()) : nullptr) {
        square(an->m_dima.pts[3]);
        square(an->m_dima.pts[4]);
    } else if (const tagDVT2D* p = w->_ckDimbdrPts()) {
        if (seldim::in(k, {10, 11, 19, 23})) {
            square(p[3]);
        } else if (seldim::in(k, {13, 16, 22})) {
            square(p[3]);
            // The second square lies opposite the first through p[0]: with p[0] at (0,0) and p[3]
            // at (7,0) it is centred on (-7,0).
            square(sub(plMul(p[0], 2.0), p[3]));
        } else if (k == 14 || k == 21) {
            square(p[3]);
        }
    }
    if (!ckIsSymEnable(m_pBase, w.get())) {
        // Fewer than three entries mean that no square was added, so the normal outline alone
        // remains. Otherwise the last square replaces the mirrored outline: normal, mirrored, a, b
        // becomes normal, b, a.
        if (m_cands.size() < 3) {
            m_cands.resize(1);
        } else {
            m_cands[1] = m_cands.back();
            m_cands.pop_back();
        }
    }
}

// Where outlines overlap, the one whose centre is nearest to the point wins. The loop runs from
// the back and replaces on a strictly smaller distance, so on a tie the later entry is kept and a
// leader square beats the value outline. Returns -1 when the point is in none.
int CKOpSelDim::ckCandidateAt(const tagDVT2D& p) const {
    int best = -1;
    double bestDist = 0.0;
    for (int i = int(m_cands.size()) - 1; i >= 0; --i) {
        if (!plInQuad(m_cands[size_t(i)].p, p)) continue;
        const double dist = len(sub(plCentre(m_cands[size_t(i)].p), p));
        if (best < 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}

int CKOpSelDim::dragKindAt(const tagDVT2D& point) const {
    const int c = ckCandidateAt(point);
    // Outside the outlines the drag is a free move (1), on the normal place a reset (2), on the
    // mirrored one a symmetric move (7), and on a leader square a parallel leader (4).
    int kind = c < 0 ? 1 : c == 0 ? 2 : c == 1 ? 7 : 4;
    CZlEntGrp* g = ckThisEntGrp();
    const int t = placeTarget();
    CZlDim* d = g && t >= 0 ? plDim(g->ckGetEntAt(t)) : nullptr;
    if (!d) return kind;
    // With several dimensions selected just the normal and symmetric kinds are offered, since
    // their commits go through the whole selection, while commitPlace changes the target alone.
    if (selCount() > 1) return kind == 2 ? 2 : 7;
    const int k = d->m_dimAttr.m_byKind;
    // The band applies once the drag already shows kind 3 or 4 and the cursor is outside the
    // outlines, so leaving a square does not drop straight back to a free move.
    if (c < 0 && (m_nEditKind == 3 || m_nEditKind == 4) && m_nEditStep > 0 && seldim::in(k, {0, 1, 2, 6}) &&
        m_cands.size() == 4) {
        // The leader band: near the line through the two end squares a parallel leader,
        // farther away a free one.
        const tagDVT2D s2 = plCentre(m_cands[2].p), s3 = plCentre(m_cands[3].p);
        const tagDVT2D mid = plMul(add(s2, s3), 0.5);
        // The band's half width is the distance from the normal value place to the middle between
        // the squares. With squares at (0,0) and (10,0) and the normal centre at (5,3) it is 3.
        const double L = len(sub(plCentre(m_cands[0].p), mid));
        const tagDVT2D dir = sub(s3, s2);
        const double dl = len(dir);
        if (dl < kPlTol) return 3;
        const tagDVT2D u = plMul(dir, 1.0 / dl), n{-u.y, u.x};
        // The cursor projected onto the two lines at +L and -L; their midpoint lies on the
        // line through the squares.
        const tagDVT2D onLine = add(s2, plMul(u, dot(sub(point, s2), u)));
        const tagDVT2D p1 = add(onLine, plMul(n, L)), p2 = sub(onLine, plMul(n, L));
        const tagDVT2D pm = plMul(add(p1, p2), 0.5);
        // pm falls on the cursor's foot, so this measures the distance at right angles to the line
        // and the band has no end along it. With a half width of 3 about the x axis, (20,2) gives
        // the parallel leader and (20,4) the free one.
        return len(sub(point, pm)) <= L ? 4 : 3;
    }
    if (kind == 7 && !ckIsSymEnable(m_pBase, d)) kind = 1;
    // A square does not mean a parallel leader for every kind of dimension: some move freely, some
    // shift the leader with its direction kept (5), others get a leader with a bend (3). Kinds not
    // named here keep 4.
    if (kind == 4) {
        if (seldim::in(k, {5, 11, 17, 18})) kind = 1;
        else if (k == 22 || k == 23) kind = 5;
        else if (seldim::in(k, {3, 4, 10, 13, 14, 16, 19, 21})) kind = 3;
    }
    return kind;
}

// ---- the work copy ----

void CKOpSelDim::ckCalcSymPreview() {
    if (m_nEditKind != 7 || !m_pWork) return;
    CZlEntGrp* g = ckThisEntGrp();
    buildCandidates();
    if (m_cands.empty() || !ckIsSymEnable(m_pBase, m_pWork.get())) return;
    const tagDVT2D c0 = plCentre(m_cands[0].p);
    // The start point is the centre of the normal outline, so the work copy has to be at its
    // normal place too, or the shift would add to an earlier offset.
    ckNormalizeDim(g, m_pWork.get());
    double s = dimenv::plotScale(m_pBase);
    const _CZlFont& f = m_pWork->m_strAttr.m_font;
    m_vtTextOff0 = {f.m_dRefOffX * s, f.m_dRefOffY * s};
    const tagDVT2D cursor = m_vtInput;
    m_vtStep[0] = c0;
    // Kind and step are set to a free move for the duration of one call, because updatePlaceWork
    // chooses its calculation by them. The move runs from the normal centre to its mirror point;
    // afterwards kind 7, step 1 and the cursor are put back.
    m_nEditKind = 1;
    m_nEditStep = 2;
    updatePlaceWork(ckSymPoint(m_pWork.get(), c0));
    m_nEditKind = 7;
    m_nEditStep = 1;
    m_vtInput = cursor;
}

// Recalculates the work copy for a cursor position according to the edit kind and step. Moves are
// measured from the stored start, not from the previous position, so repeated calls do not add up.
// Combinations not handled here leave the copy as it is.
void CKOpSelDim::updatePlaceWork(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* w = m_pWork.get();
    if (!g || !w) return;
    const double s = dimenv::plotScale(m_pBase);
    _CZlFont& f = w->m_strAttr.m_font;
    if (m_nEditKind == 1 && m_nEditStep == 2) {
        // Example: scale 2, starting offset (2,0), a move from (10,0) to (14,6) gives (6,6) in the
        // drawing and (3,3) in the font.
        const tagDVT2D off = add(sub(point, m_vtStep[0]), m_vtTextOff0);
        f.m_dRefOffX = off.x / s;
        f.m_dRefOffY = off.y / s;
        // The starting offset was measured by plFreeMoveOffset from the reference point of this
        // code, so offset and code have to change together; under the old code the value would
        // jump.
        w->m_dimAttr.m_byLeaderMode = BYTE(plFreeMoveCode(w));
    } else if ((m_nEditKind == 4 || m_nEditKind == 10) && m_nEditStep == 1) {
        // A non-zero result ends the update here, before the rebuild below, so the linear
        // calculation runs just for dimensions the arc placement leaves alone.
        if (ckArcPlaceWork(point) != 0) return;
        auto* l = dynamic_cast<CZlDiml*>(w);
        if (!l) return;
        l->ckCalRefOffset_LlinParl(m_pBase, point, nullptr);
    } else if (m_nEditKind == 5 && m_nEditStep == 2) {
        // The leader keeps its direction; its end and the value follow the cursor.
        const tagDVT2D d = sub(point, m_vtStep[0]);
        f.m_dRefOffX = m_vtTextOff0.x / s + d.x / s;
        f.m_dRefOffY = m_vtTextOff0.y / s + d.y / s;
    } else if (m_nEditKind == 3 && m_nEditStep == 2) {
        const tagDVT2D bend = m_vtStep[0];
        const tagDVT2D d = sub(point, bend);
        // A cursor on the bend gives no direction; the copy keeps its last state instead of being
        // divided by a length near zero.
        if (len(d) < kPlTol) return;
        const tagDVT2D* v = w->ckGetVtVal();
        if (!v) return;
        // The leader runs from the value's reference point over the bend towards the cursor.
        const int mode = CZlDim::s_ckCalRefOffset_LlinFree(m_pBase, d, bend, *v, &f, nullptr);
        const tagDVT2D u = plMul(d, 1.0 / len(d));
        // The unit direction goes to wherever the dimension's class keeps it, and the placement
        // code found by the offset calculation is stored with it; both must be in place before the
        // rebuild.
        if (auto* l = dynamic_cast<CZlDiml*>(w)) l->m_diml.leaderDir = u;
        else if (tagDVT2D* ld = w->_ckDimbdrLeaderDir()) *ld = u;
        w->m_dimAttr.m_byLeaderMode = BYTE(mode);
    } else {
        return;
    }
    plRebuild(g, w);
}

// ---- steps ----

BOOL CKOpSelDim::ckOnPlaceStep(const tagDVT2D& point) {
    // Takes a click during a placement edit. FALSE means the edit kind is not a placement, so the
    // click is the caller's to handle; TRUE means it was used up, even when nothing could be done
    // with it or the commit failed.
    const int kind = m_nEditKind;
    if (!seldim::in(kind, {1, 2, 3, 4, 5, 6, 7, 10, 16})) return FALSE;
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pWork) return TRUE;
    // The pending drag is tested before the kinds, since its work copy is already complete: the
    // click's position is ignored and the copy is committed as shown.
    if (m_bDragConfirm) {
        // The click after a drag confirms what the drag showed.
        m_bDragConfirm = 0;
        commitPlace();
        return TRUE;
    }
    if (ckIsRadPlace()) return ckOnRadStep(point);
    switch (kind) {
    case 2: commitNormal(); return TRUE;
    case 6: alignMould(); return TRUE;
    case 7:
        ckCalcSymPreview();
        commitSymmetric();
        return TRUE;
    case 1:
    case 5:
        // The first click fixes the start point and the offset the value had there. A free move
        // can change the placement code, so its offset is converted to the new reference point;
        // kind 5 keeps its code and uses the plain offset.
        if (m_nEditStep == 1) {
            m_vtStep[0] = point;
            const double s = dimenv::plotScale(m_pBase);
            const _CZlFont& f = m_pWork->m_strAttr.m_font;
            m_vtTextOff0 = kind == 1 ? plFreeMoveOffset(m_pWork.get(), s) : tagDVT2D{f.m_dRefOffX * s, f.m_dRefOffY * s};
            m_nEditStep = 2;
            ckShowStatus();
            return TRUE;
        }
        updatePlaceWork(point);
        commitPlace();
        return TRUE;
    case 3:
        if (m_nEditStep == 1) {
            const tagDVT2D p = point;
            m_vtStep[0] = p;
            m_nEditStep = 2;
            ckShowStatus();
            return TRUE;
        }
        // The second point is forced to a right angle about the bend just as ckOnMovePoint does
        // for the preview, so what is committed matches what was shown.
        updatePlaceWork(seldim::rightAngleAbout(m_vtStep[0], point));
        commitPlace();
        return TRUE;
    case 4:
    case 10: {
        if (ckArcPlaceStep(point)) return TRUE;
        if (!dynamic_cast<CZlDiml*>(m_pWork.get())) return TRUE;
        updatePlaceWork(plEndSnap(m_pWork.get(), point));
        commitPlace();
        return TRUE;
    }
    case 16:
        return formSwitchStep(point);
    default:
        return TRUE;
    }
}

// ---- commits ----

void CKOpSelDim::endPlace(int kind) {
    if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
    m_cands.clear();
    m_nDragPart = 0;
    m_bDragConfirm = 0;
    m_bDragMoved = 0;
    // The target is read before the return to the selection and set again before the restart, so
    // that a repeated edit continues on the same dimension. The restart needs the value edit flag
    // and one of the listed kinds.
    const int target = m_nTargetIndex;
    const bool again = ckIsValueEditFlag() && seldim::in(kind, {1, 3, 16, 4, 10});
    backToSelection();
    if (again) {
        m_nTargetIndex = target;
        ckStartEdit(kind);
    } else {
        ckShowStatus();
    }
}

// Replaces the target dimension with a copy of the work copy as one undo step. The normal and
// symmetric kinds are passed on to their own commits, which work on the selection. A failure
// returns FALSE without endPlace, so the edit stays open.
BOOL CKOpSelDim::commitPlace() {
    const int kind = m_nEditKind;
    if (kind == 7) return commitSymmetric();
    if (kind == 2) return commitNormal();
    CZlEntGrp* g = ckThisEntGrp();
    const int t = placeTarget();
    CZlDim* src = g && t >= 0 ? plDim(g->ckGetEntAt(t)) : nullptr;
    if (!src || !m_pWork || !m_pDoc) return FALSE;
    if (kind == 1) m_pWork->m_dimAttr.m_byLeaderMode = BYTE(plFreeMoveCode(m_pWork.get()));
    CKDReg2D region;
    region.kPreReg();
    // The area of the old dimension has to be collected before the replacement, and that of the
    // new one afterwards by a fresh lookup at the index, so that the redraw covers both.
    seldim::growReg(region, src);
    std::unique_ptr<CZlDim> copy(plDim(m_pWork->ckDupZlEnt(g)));
    if (!copy) return FALSE;
    plRebuild(g, copy.get());
    CKStepAttempt attempt(m_pBase);
    if (!g->ckCmdChxCZlEnt(t, copy.get(), 1, 1, 0)) {
        attempt.ckRollback();
        return FALSE;
    }
    // Ownership is given up after the command has succeeded and not earlier; on the failure path
    // the pointer still owns the copy and destroys it on return.
    copy.release();
    if (CZlEnt* now = g->ckGetEntAt(t)) seldim::growReg(region, now);
    m_pDoc->SetModifiedFlag(1);
    m_pDoc->czUpdateDraw(nullptr, kPlHintRegion, region.kIsValid() ? &region : nullptr);
    m_pCacheAttr = nullptr;
    endPlace(kind);
    return TRUE;
}

CKIntAr CKOpSelDim::ckSelIndexes() const {
    CKIntAr list;
    if (CZlEntGrp* g = const_cast<CKOpSelDim*>(this)->ckThisEntGrp())
        for (int i = 0; i < g->ckGetSelCn(); ++i) list.kInc(int(g->theSelCnAr().GetAt(i)));
    return list;
}

// Replaces the listed dimensions by normalised copies in one command. Entry i of raw belongs to
// entry i of list, and the region grows by the old and the new extent. The chained argument goes
// to the command: alignMould passes 1 under its parent step, commitNormal passes 0.
BOOL CKOpSelDim::ckReplaceNormalised(const CKIntAr& list, int chained, CKDReg2D& region) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || list.ckGetCn() < 1) return FALSE;
    std::vector<std::unique_ptr<CZlEnt>> copies;
    std::vector<CZlEnt*> raw;
    for (int i = 0; i < list.ckGetCn(); ++i) {
        CZlDim* d = plDim(g->ckGetEntAt(list[i]));
        std::unique_ptr<CZlDim> c(d ? plDim(d->ckDupZlEnt(g)) : nullptr);
        // A list entry that is not a dimension or cannot be duplicated stops the whole replacement
        // before the command runs, so no part of the list is changed in the drawing.
        if (!c) return FALSE;
        seldim::growReg(region, d);
        ckNormalizeDim(g, c.get());
        seldim::growReg(region, c.get());
        raw.push_back(c.get());
        copies.emplace_back(c.release());
    }
    if (!g->ckCmdChxCZlEnts(list, raw.data(), 1, 1, chained)) return FALSE;
    for (auto& c : copies) c.release();
    return TRUE;
}

// Works on the whole selection and on the entities themselves; the work copy plays no part. One
// selected entity that is not a dimension makes the commit fail.
BOOL CKOpSelDim::commitNormal() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    CKStepAttempt attempt(m_pBase);
    if (!ckReplaceNormalised(ckSelIndexes(), 0, region)) {
        attempt.ckRollback();
        return FALSE;
    }
    m_pDoc->SetModifiedFlag(1);
    m_pDoc->czUpdateDraw(nullptr, kPlHintRegion, region.kIsValid() ? &region : nullptr);
    m_pCacheAttr = nullptr;
    endPlace(2);
    return TRUE;
}

BOOL CKOpSelDim::commitSymmetric() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    const double s = dimenv::plotScale(m_pBase);
    const int n = g->ckGetSelCn();
    CKIntAr all, moved;
    std::vector<std::unique_ptr<CZlEnt>> copies;
    std::vector<CZlEnt*> raw;
    CKDReg2D region;
    region.kPreReg();
    for (int i = 0; i < n; ++i) {
        const int index = int(g->theSelCnAr().GetAt(i));
        // The list all receives every selected index, while moved receives those that get a copy.
        // Each index in moved must have its copy at the same position in raw, so the two are
        // filled together at the end of the loop.
        all.kInc(index);
        CZlDim* d = plDim(g->ckGetEntAt(index));
        if (!d || !ckIsSymEnable(m_pBase, d)) continue;
        std::unique_ptr<CZlDim> c(plDim(d->ckDupZlEnt(g)));
        if (!c) continue;
        const int code = d->m_dimAttr.m_byLeaderMode;
        ckNormalizeDim(g, c.get());
        tagDVT2D box[4];
        plTextBox(g, c.get(), box);
        const tagDVT2D centre = plCentre(box);
        const tagDVT2D shift = sub(ckSymPoint(c.get(), centre), centre);
        // A mirrored place equal to the normal one means there is nothing to move; the dimension
        // stays in all but gets no copy.
        if (len(shift) < kPlTol) continue;
        _CZlFont& f = c->m_strAttr.m_font;
        f.m_dRefOffX += shift.x / s;
        f.m_dRefOffY += shift.y / s;
        const int k = c->m_dimAttr.m_byKind;
        // The code comes from the original, because ckNormalizeDim has already overwritten the
        // copy's. Codes 4 and 5 survive the mirroring, the kinds 16 and 19 get 3, and the rest
        // become arbitrary.
        c->m_dimAttr.m_byLeaderMode = BYTE((code == 4 || code == 5) ? code : (k == 16 || k == 19) ? 3 : 1);
        plRebuild(g, c.get());
        seldim::growReg(region, d);
        seldim::growReg(region, c.get());
        moved.kInc(index);
        raw.push_back(c.get());
        copies.emplace_back(c.release());
    }
    // With nothing to move the edit ends without an undo step and returns FALSE. A failed command
    // below also returns FALSE but leaves the edit open.
    if (raw.empty()) {
        endPlace(7);
        return FALSE;
    }
    CKStepAttempt attempt(m_pBase);
    if (!g->ckCmdChxCZlEntsMirror(all, moved, raw.data(), 1, 1, 0)) {
        attempt.ckRollback();
        return FALSE;
    }
    for (auto& c : copies) c.release();
    m_pDoc->SetModifiedFlag(1);
    m_pDoc->czUpdateDraw(nullptr, kPlHintRegion, region.kIsValid() ? &region : nullptr);
    m_pCacheAttr = nullptr;
    endPlace(7);
    return TRUE;
}

// Asks for confirmation, then normalises and aligns the dimensions the group reports as alignable.
// Answering no leaves the edit as it is. Fewer than two dimensions, or a failing command, lead to
// the message and the end of the edit.
void CKOpSelDim::alignMould() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return;
    if (_ZilMessageBox(3131, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    int ref = -1;
    CKIntAr list;
    bool done = false;
    if (g->ckGetAllAlignAbleDimo(ref, list) > 1) {
        CKDReg2D region;
        region.kPreReg();
        CKStepAttempt attempt(m_pBase);
        // The order matters: the parent step comes first so that the replacement and the alignment
        // fall under it, and the values are normalised before they are aligned. A failure at any
        // of the three leads to the rollback below.
        if (g->ckCmdParent(kPlStepParent) && ckReplaceNormalised(list, 1, region)) {
            if (g->ckCmdAlignDimo(ref, list, 1, 1)) {
                done = true;
                for (int i = 0; i < list.ckGetCn(); ++i)
                    if (CZlEnt* e = g->ckGetEntAt(list[i])) seldim::growReg(region, e);
                m_pDoc->czUpdateDraw(nullptr, kPlHintRegion, region.kIsValid() ? &region : nullptr);
                m_pDoc->ckClearSel(0, 2, 0);
                m_pDoc->SetModifiedFlag(1);
                ckPostEndSelEdit();
                if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
            }
        }
        if (!done) attempt.ckRollback();
    }
    if (!done) _ZilMessageBox(3132, 0);
    if (!done) endPlace(6);
}

// ---- direct drags ----

BOOL CKOpSelDim::ckOnPlacePress(UINT flags, const tagDVT2D& point) {
    (void)flags;
    // Begins a direct drag, possible as long as no edit step is running. It records the target,
    // the part hit and the starting offset, but the edit itself starts in ckOnMovePoint. FALSE
    // leaves the press to the selection command.
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || m_nEditStep != 0) return FALSE;
    const int n = g->ckGetSelCn();
    if (n < 1) return FALSE;
    const bool ctrl = kIsCtrlDown();
    CZlDim* first = firstDim();
    const auto singleFree = [&] {
        if (n != 1 || !first) return false;
        const int type = first->ckType();
        const int k = first->m_dimAttr.m_byKind;
        return type == kPlTypeLinear || seldim::in(k, {5, 7, 8, 9, 15, 18});
    };
    if (ctrl && !singleFree()) return FALSE;
    const double tol = pickTolerance();
    // The target when it is hit, else the first selected dimension hit by the point.
    int hit = -1;
    const int target = placeTarget();
    // Index -1 stands for the current target, which is tested ahead of the selection so that it
    // wins where several dimensions overlap at the point.
    for (int i = -1; i < n && hit < 0; ++i) {
        const int index = i < 0 ? target : int(g->theSelCnAr().GetAt(i));
        CZlDim* d = index >= 0 ? plDim(g->ckGetEntAt(index)) : nullptr;
        if (!d) continue;
        if (partAt(d, point, tol, ctrl) != 0) hit = index;
    }
    if (hit < 0) return FALSE;
    CZlDim* d = plDim(g->ckGetEntAt(hit));
    const int part = partAt(d, point, tol, ctrl);
    // A press on a grip of the dimension line is the selection command's drag.
    if (part == 3 && ckPickDragNode(point)) return FALSE;
    m_nTargetIndex = hit;
    m_pWork.reset(plDim(d->ckDupZlEnt(g)));
    buildCandidates();
    m_nDragPart = part;
    m_vtPressAt = point;
    m_vtTextOff0 = plFreeMoveOffset(m_pWork ? m_pWork.get() : d, dimenv::plotScale(m_pBase));
    ckUpdateOpeDraw(nullptr);
    return TRUE;
}

double CKOpSelDim::pickTolerance() {
    CZilView* v = ckGetView();
    if (!v) return 1.0;
    // Four screen units converted to drawing units make the tolerance follow the zoom: at 0.5
    // drawing units per screen unit it is 2. Without a view, or with a zero distance, 1.0 is used
    // so that the tolerance stays positive.
    const tagDVT2D a = ckScreenToDrawing(0, 0, v), b = ckScreenToDrawing(4, 0, v);
    const double t = len(sub(b, a));
    return t > 0 ? t : 1.0;
}

// Tells which part lies under the point: 1 the value, 2 the terminal marks, 3 the dimension line,
// 0 none. The highlights are rebuilt for this dimension before the hit tests, which read them; a
// negative distance means a miss.
int CKOpSelDim::partAt(CZlDim* d, const tagDVT2D& point, double tol, bool ctrl) {
    CZlEntGrp* g = ckThisEntGrp();
    const int k = d->m_dimAttr.m_byKind;
    tagDVT2D box[4];
    plTextBox(g, d, box);
    const bool inBox = plInQuad(box, point);
    // The highlights of the dimension line and the terminal marks.
    ckBuildDimHighlights(d);
    const double lineDist = ckHitDimLine(point, tol), markDist = ckHitDimMarks(point, tol);
    const bool lineHit = lineDist >= 0, markHit = markDist >= 0;
    // With Ctrl, or after a drag of line or marks that was released without starting an edit, the
    // value is tested first and the line cannot be picked. Otherwise line and marks take
    // precedence over the value.
    if (ctrl || m_bDragMoved) {
        if (inBox) return 1;
        if (!lineHit && markHit) return 2;
        return 0;
    }
    if (!lineHit) {
        if (markHit) return 2;
        return (inBox && k != 24 && k != 26) ? 1 : 0;
    }
    // When both are hit the nearer one counts, and equal distances go to the marks.
    return (markHit && markDist <= lineDist) ? 2 : 3;
}

void CKOpSelDim::ckOnMovePoint(UINT flags) {
    if (m_nDragPart == 2 || m_nDragPart == 3) {
        CKOperate::ckOnMovePoint(flags);
        CZlEntGrp* g = ckThisEntGrp();
        CZlDim* d = g && m_nTargetIndex >= 0 ? plDim(g->ckGetEntAt(m_nTargetIndex)) : nullptr;
        // Nothing starts while the cursor is still on the pressed part, so a small tremble of the
        // mouse does not begin an edit.
        if (m_nEditStep == 0 && d && partAt(d, m_vtInput, pickTolerance(), false) != m_nDragPart) {
            // Leaving the marks reverses them, leaving the line moves it.
            const int target = m_nTargetIndex;
            ckStartEdit(m_nDragPart == 2 ? 11 : 12);
            m_nTargetIndex = target;
        }
        return;
    }
    if (m_nDragPart != 1 || m_bDragConfirm) {
        if (!m_bDragConfirm && ckOnRadMove(flags)) return;
        const bool live = (m_nEditStep == 2 && seldim::in(m_nEditKind, {1, 3, 5})) ||
                          (m_nEditStep == 1 && (m_nEditKind == 4 || m_nEditKind == 10));
        if (live && !m_bDragConfirm) {
            CKOperate::ckOnMovePoint(flags);
            // The preview takes the point as the step will.
            tagDVT2D p = m_vtInput;
            // These corrections must stay the same as those in ckOnPlaceStep, or the click would
            // commit something other than the preview.
            if (m_nEditKind == 3) p = seldim::rightAngleAbout(m_vtStep[0], p);
            if (m_nEditKind == 4 || m_nEditKind == 10) p = plEndSnap(m_pWork.get(), p);
            updatePlaceWork(p);
            return;
        }
        if (m_nEditStep > 0 && (seldim::in(m_nEditKind, {1, 2, 3, 4, 5, 6, 7, 10, 16}))) {
            CKOperate::ckOnMovePoint(flags);
            return;
        }
        CKOpSelect::ckOnMovePoint(flags);
        return;
    }
    CKOperate::ckOnMovePoint(flags);
    CZlEntGrp* g = ckThisEntGrp();
    if (!g) return;
    const tagDVT2D cursor = m_vtInput;
    const bool ctrl = kIsCtrlDown();
    const int kind = ctrl ? 1 : dragKindAt(cursor);
    // The kind is judged anew at each move, and the edit restarts when the cursor enters a zone of
    // another kind. Target, starting offset and candidates are saved around ckStartEdit, so the
    // drag continues with the values taken at the press.
    if (kind != m_nEditKind || m_nEditStep == 0) {
        const int target = m_nTargetIndex;
        const tagDVT2D off0 = m_vtTextOff0;
        const auto cands = m_cands;
        ckStartEdit(kind);
        m_nTargetIndex = target;
        m_vtTextOff0 = off0;
        m_cands = cands;
        if (kind == 1) {
            // The first point is the value's own position, so that it follows the cursor.
            const tagDVT2D v = m_pWork ? plValuePointAt(m_pWork.get(), plFreeMoveCode(m_pWork.get())) : cursor;
            // Starting at value point v plus offset o makes the later offset p - (v + o) + o = p -
            // v, which puts the value's reference exactly on the cursor p, wherever in the text
            // the press was.
            m_vtStep[0] = add(v, m_vtTextOff0);
            m_nEditStep = 2;
        }
        if (kind == 7) ckCalcSymPreview();
    }
    if (m_nEditKind == 4) updatePlaceWork(plEndSnap(m_pWork.get(), cursor));
    if (m_nEditKind == 1 && m_pWork) {
        tagDVT2D p = cursor;
        // With Ctrl the value slides along the line (circle) through its normal place.
        if (ctrl) ckSlideValuePoint(cursor, p);
        updatePlaceWork(p);
    }
    ckUpdateOpeDraw(nullptr);
}

BOOL CKOpSelDim::ckOnPlaceRelease() {
    if (m_nDragPart == 0 || m_bDragConfirm) return FALSE;
    if (m_nDragPart == 2 || m_nDragPart == 3) {
        // If the cursor left the part, the edit is under way and continues with its own steps. If
        // not, m_bDragMoved is set, which changes what partAt accepts on the next press.
        const bool started = m_nEditStep > 0;
        if (!started) m_bDragMoved = 1;
        m_nDragPart = 0;
        ckUpdateOpeDraw(nullptr);
        if (started) ckShowStatus();
        return TRUE;
    }
    if (m_nEditStep == 0) {
        // A press without a move: the selection command's click.
        m_nDragPart = 0;
        m_cands.clear();
        return FALSE;
    }
    // A drag that showed the whole edit waits for the confirming click; the others go on with
    // their steps.
    m_bDragConfirm = seldim::in(m_nEditKind, {1, 2, 4, 7}) ? 1 : 0;
    // The drag part is kept while a confirmation is pending, and ckOnMovePoint then follows the
    // cursor without altering the work copy. For the other kinds it is cleared, so later moves
    // take the path of the stepwise edit.
    if (!m_bDragConfirm) m_nDragPart = 0;
    ckUpdateOpeDraw(nullptr);
    ckShowStatus();
    return TRUE;
}

BOOL CKOpSelDim::ckDrawPlaceOpe(CKDC& dc) {
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    CZlEntGrp* g = ckThisEntGrp();
    // Before an edit starts, the pressed part of the dimension itself is outlined: the value box,
    // the line or the marks. Afterwards the work copy is drawn. FALSE means there is no placement
    // to draw.
    if (m_nEditStep == 0) {
        CZlDim* d = g && m_nTargetIndex >= 0 ? plDim(g->ckGetEntAt(m_nTargetIndex)) : nullptr;
        if (!d || m_nDragPart < 1 || m_nDragPart > 3) return FALSE;
        auto* l = dynamic_cast<CZlDiml*>(d);
        if (m_nDragPart == 1) {
            tagDVT2D box[4];
            plTextBox(g, d, box);
            dc.kDrawOpBox(box, R2_COPYPEN, pen);
        } else if (l && m_nDragPart == 3) {
            dc.kDrawOpLine(l->m_diml.pts[4], l->m_diml.pts[5], R2_COPYPEN, pen);
        } else if (l) {
            const double m = std::max(l->m_diml.termLengthStart, l->m_diml.termLengthEnd) * dimenv::plotScale(m_pBase);
            const tagDVT2D a = l->m_diml.pts[4], b = l->m_diml.pts[5];
            const tagDVT2D ab = sub(b, a);
            const double n = len(ab);
            if (n > kPlTol) {
                // Scales the line's vector to the mark length m: a line of 50 with marks of 3 is
                // multiplied by 0.06. The arrows run from that far inside the line to its ends.
                const tagDVT2D u = plMul(ab, m / n);
                dc.kDrawOpMarkArrow(add(a, u), a, R2_COPYPEN, pen, m);
                dc.kDrawOpMarkArrow(sub(b, u), b, R2_COPYPEN, pen, m);
            }
        }
        return TRUE;
    }
    if (!seldim::in(m_nEditKind, {1, 2, 3, 4, 5, 6, 7, 10, 16})) return FALSE;
    if (!m_pWork || m_nEditKind == 6) return TRUE;
    if (ckDrawRadOpe(dc)) return TRUE;
    const tagDVT2D* v = m_pWork->ckGetVtVal();
    if (v && m_nEditStep == 2 && (m_nEditKind == 3 || m_nEditKind == 5))
        dc.kDrawOpLine(*v, m_nEditKind == 3 ? m_vtStep[0] : m_vtInput, R2_COPYPEN, pen);
    if (v && m_nEditStep == 1 && (m_nEditKind == 4 || m_nEditKind == 10) && dynamic_cast<CZlDiml*>(m_pWork.get()))
        dc.kDrawOpLine(*v, m_vtInput, R2_COPYPEN, pen);
    ckDrawArcPlace(dc);
    // The leaders show their work copy from the step that has their bend or leader point.
    if ((m_nEditKind == 3 || m_nEditKind == 5) && m_nEditStep == 1) return TRUE;
    if (m_nEditKind == 7 && !ckIsSymEnable(m_pBase, m_pWork.get())) return TRUE;
    // Kind 1 shows its work copy at step 2 as well: the value follows the cursor.
    m_pWork->czDrawAsOpTxOrg(&dc);
    return TRUE;
}

// Gives the area the overlay needs, and has to cover what ckDrawPlaceOpe draws; a new shape there
// must be added here as well. FALSE means there is no area, either because no placement is active
// or because the region came out invalid.
BOOL CKOpSelDim::ckGetPlaceOpeReg2D(CKDReg2D& region) {
    CZlEntGrp* g = ckThisEntGrp();
    if (m_nEditStep == 0) {
        CZlDim* d = g && m_nTargetIndex >= 0 ? plDim(g->ckGetEntAt(m_nTargetIndex)) : nullptr;
        if (!d || m_nDragPart < 1 || m_nDragPart > 3) return FALSE;
        region.kPreReg();
        if (m_nDragPart == 1) {
            const int c = ckCandidateAt(m_vtInput);
            if (c >= 0) {
                region.kExpand(4, m_cands[size_t(c)].p);
            } else {
                // No candidate: candidate 0 moved to the cursor, and the value box the overlay
                // draws.
                if (!m_cands.empty()) plExpandMoved(region, m_cands[0].p, m_vtInput);
                tagDVT2D box[4];
                plTextBox(g, d, box);
                region.kExpand(4, box);
            }
        } else {
            d->ckGetReg2D(&region);
        }
        return region.kIsValid() ? TRUE : FALSE;
    }
    if (!seldim::in(m_nEditKind, {1, 2, 3, 4, 5, 6, 7, 10, 16}) || !m_pWork || m_nEditKind == 6) return FALSE;
    region.kPreReg();
    m_pWork->ckGetReg2D(&region);
    ckArcPlaceReg2D(region);
    // The helper lines run to the bend or to the cursor, which can lie outside the work copy's own
    // region, so both points are added.
    if (m_nEditStep >= 1) region.kExpand(m_vtStep[0]);
    region.kExpand(m_vtInput);
    return region.kIsValid() ? TRUE : FALSE;
}
