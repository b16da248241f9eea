/*
 * Keeps pieces of a traced contour and turns them into extents, picks, drawings, composite curves
 * and new entities. A track with a negative entity index is answered from its own two points; the
 * others pass the request to the live entity their reference names, so that reference must be
 * current. Clones bridge a renumbering: they are built before it and matched after it. The group
 * methods loop over the tracks, and the conversions go from track to piece, then to a curve or
 * entity, and finally into the entity group. The group's extent is stored rather than derived on
 * demand, so several edits leave it to the caller to refresh it.
 */
#include "db/geom/ptrk_grp.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/sub_ent.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/distance.h"
#include "db/geom/mvar.h"
#include "db/geom/projection.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/select/pick_state.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kEndTolr = 0.001; // same end of two tracks

// Deep copy through ckDup; a copy that turns out not to be an entity is deleted here, and the
// result is null.
CZlEnt* dupEnt(const CZlEnt* e) {
    if (!e) return nullptr;
    CKObjZil* copy = const_cast<CZlEnt*>(e)->ckDup(nullptr);
    auto* ent = dynamic_cast<CZlEnt*>(copy);
    if (!ent && copy) copy->ckDel();
    return ent;
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void delEnt(CZlEnt*& e) {
    if (e) e->ckDel();
    e = nullptr;
}

// Which of the two points of pair (1 first, 2 second) p is; 0 for neither.
int matchEnd(const tagDVT2D& p, const tagDVT2D* pair) { return _kCheckEqual1Px2P(&p, pair, kEndTolr); }

using TraceScope = _CTraceScope;

// The point of the track's own piece nearest pt: for an arc or elliptic arc, a foot outside
// the sweep gives way to the nearer end. False when the track yields no piece or no foot.
bool pieceFoot(CZlPtrk& t, const tagDVT2D* pt, tagDVT2D& foot) {
    CZlSubEnt* piece = t.ckGetSubEnt();
    if (!piece) return false;
    auto* arc = dynamic_cast<_CZlArc*>(piece);
    auto* earc = dynamic_cast<_CZlEarc*>(piece);
    bool ok = piece->ckGetNearPrjVt(pt, &foot) != 0;
    const bool outside = !ok || (arc && !arc->_ckIsInArc(&foot)) || (earc && !earc->_ckIsInArc(&foot));
    const tagDVT2D* ends = piece->ckGetTermVt();
    // Arcs and elliptic arcs fall back to an end even when the projection itself failed, so ok
    // becomes true again. Other pieces keep the foot and the result they got.
    if ((arc || earc) && outside && ends) {
        foot = kDistance2D(pt, &ends[0]) <= kDistance2D(pt, &ends[1]) ? ends[0] : ends[1];
        ok = true;
    }
    // The piece is released only now because ends was obtained from it and is read above.
    piece->ckDel();
    return ok;
}

} // namespace

// ------------------------------------------------------------------ CZlPtrk

CZlPtrk::CZlPtrk(const CZlPtrk& o) : _CZlSegk(o), m_dwCloneFlag(o.m_dwCloneFlag), m_pClone(dupEnt(o.m_pClone)) {}

CZlPtrk& CZlPtrk::operator=(const CZlPtrk& o) {
    if (this == &o) return *this;
    // The new clone is made before the old one is deleted, so an exception while copying leaves
    // this track as it was.
    CZlEnt* clone = dupEnt(o.m_pClone);
    delEnt(m_pClone);
    static_cast<_CZlSegk&>(*this) = o;
    m_dwCloneFlag = o.m_dwCloneFlag;
    m_pClone = clone;
    return *this;
}

// Only the clone changes hands; the segment record is copied. The source is left with a null
// clone, so its destructor has nothing to delete.
CZlPtrk::CZlPtrk(CZlPtrk&& o) noexcept
    : _CZlSegk(o), m_dwCloneFlag(o.m_dwCloneFlag), m_pClone(std::exchange(o.m_pClone, nullptr)) {}

CZlPtrk& CZlPtrk::operator=(CZlPtrk&& o) noexcept {
    if (this == &o) return *this;
    // The old clone has to go first, because its pointer is overwritten below.
    delEnt(m_pClone);
    static_cast<_CZlSegk&>(*this) = o;
    m_dwCloneFlag = o.m_dwCloneFlag;
    m_pClone = std::exchange(o.m_pClone, nullptr);
    return *this;
}

CZlPtrk::~CZlPtrk() { delEnt(m_pClone); }

// Reads the flag word of e without a check, so e must not be null.
bool ptrkClineOk(const CZlEnt* e, int mode) {
    const bool cline = (e->m_wFlag & _CZlEntAttr::CLINE) != 0;
    return mode == 0 ? true : (mode == 1 ? !cline : cline);
}

// Each axis is tested alone and strictly: with tol 1, (0, 0) and (1, 1) do not differ, although
// they are 1.41 apart.
bool ptrkDiffer(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::abs(a.x - b.x) > tol || std::abs(a.y - b.y) > tol;
}

// The clone wins here, while the geometry methods below work on the referenced entity and never
// look at the clone.
CZlEnt* CZlPtrk::ckGetEntPtr() const { return m_pClone ? m_pClone : m_ent.thisEnt(); }

void CZlPtrk::ckMakeClone() {
    // An existing clone is kept, so repeated calls do not replace the stored state with a later
    // one.
    if (m_ent.idx < 0 || m_pClone) return;
    m_pClone = dupEnt(m_ent.thisEnt());
    _ckSetMatchClone(true);
}

void CZlPtrk::ckMatchClone() {
    if (m_ent.idx < 0 || !m_pClone || !m_ent.grp) return;
    // The old index goes along with the search. On failure it stays in place and only bit 0 of the
    // flag records the mismatch, which a later successful match clears again.
    const int found = m_ent.grp->ckFindCloneZlEnt(m_pClone, m_ent.idx, 3);
    if (found >= 0) m_ent.idx = found;
    _ckSetMatchClone(found >= 0);
}

CZlSubEnt* CZlPtrk::ckGetSubEnt() {
    if (ckIsPlain()) return new CZlSubLine(m_vt0, m_vt1);
    CZlEnt* e = m_ent.thisEnt();
    return e ? e->ckGetSubEnt(*this) : nullptr;
}

void CZlPtrk::ckCalReg2D(CKDReg2D* reg) {
    if (!reg) return;
    // Emptied before the entity is looked up, so a missing entity leaves an empty box and not the
    // caller's old values.
    reg->kPreReg();
    if (ckIsPlain()) {
        reg->kExpand(m_vt0);
        reg->kExpand(m_vt1);
        return;
    }
    if (CZlEnt* e = m_ent.thisEnt()) e->ckGetSegReg2D(*this, reg);
}

int CZlPtrk::ckSelSeg(const tagDVT2D* pt, int* part, double* dist2) {
    if (ckIsPlain()) {
        CKDReg2D reg;
        reg.kPreReg();
        reg.kExpand(m_vt0);
        reg.kExpand(m_vt1);
        // The box of the two ends, tested with the pick tolerance, confines hits to the
        // neighbourhood of the piece. A point refused here leaves dist2 untouched, whereas one
        // inside the box but too far from the line still gets its distance written along with the
        // result 0.
        if (!reg.kIsInSide(*pt, CZlBase::sm_dTolr)) return 0;
        double d2 = 0.0;
        kDistp2Of_PntToLine(pt, &m_vt0, &m_vt1, &d2);
        if (dist2) *dist2 = d2;
        // Both sides are squares, which saves the root.
        return d2 <= CZlBase::sm_dTolrp2 ? 1 : 0;
    }
    CZlEnt* e = m_ent.thisEnt();
    return e ? e->ckSelSeg(*this, pt, part, dist2) : 0;
}

int CZlPtrk::ckGetSegMiddleVt(tagDVT2D* out) {
    if (ckIsPlain()) {
        *out = {(m_vt0.x + m_vt1.x) / 2, (m_vt0.y + m_vt1.y) / 2};
        return 1;
    }
    CZlEnt* e = m_ent.thisEnt();
    return e ? e->ckGetSegMiddleVt(*this, out) : 0;
}

// With neither end present and no entity to ask, out keeps the value it came in with.
void CZlPtrk::coGetAnyVtOnSeg(tagDVT2D& out) {
    if (HasVt0()) out = m_vt0;
    else if (HasVt1()) out = m_vt1;
    else ckGetSegMiddleVt(&out);
}

void CZlPtrk::ckDrawSel(CKDC* dc) {
    if (!dc) return;
    if (ckIsPlain()) {
        dc->_coSelectDrawPen(CKUi::sm_rgbExs[0], 0, 0);
        dc->ckDrawLine(m_vt0, m_vt1, 0);
        const tagDVT2D pts[2] = {m_vt0, m_vt1};
        dc->ckExportDrawPolyline(2, pts, 0);
        return;
    }
    CZlEnt* e = m_ent.thisEnt();
    if (!e) return;
    CZlBase* base = m_ent.grp ? m_ent.grp->thisDbBase() : nullptr;
    // The attribute call decides whether anything is drawn; it is also told when the clone has
    // lost its entity.
    if (e->ckDrawSelAttr(dc, base, 1, _ckIsDisMatchClone() ? 1 : 0)) e->ckDrawSeg(dc, *this);
}

int CZlPtrk::ckMatchTmVt(const tagDVT2D* pt) const {
    if (IsClose() || ckIsPlain()) return 0;
    const tagDVT2D pair[2] = {m_vt0, m_vt1};
    return matchEnd(*pt, pair);
}

// done carries over between calls, so several tracks can share one array. Entries that are already
// nonzero are not tested again, and the count includes those set to 1 by earlier calls.
int CZlPtrk::ckMatchVts(int n, const tagDVT2D* pts, int* done) {
    if (ckIsPlain()) return 0;
    CZlEnt* e = m_ent.thisEnt();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!done[i] && e) {
            int part = 0;
            double d2 = 0.0;
            if (e->ckSelSeg(*this, &pts[i], &part, &d2)) done[i] = 1;
        }
        if (done[i] == 1) ++count;
    }
    return count;
}

double CZlPtrk::ckCalLength() {
    if (ckIsPlain()) return kDistance2D(&m_vt0, &m_vt1);
    CZlEnt* e = m_ent.thisEnt();
    return e ? e->ckCalSegLength(*this) : 0.0;
}

// ------------------------------------------------------------------ CZlPtrkGrp

CZlEntGrp* CZlPtrkGrp::thisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

int CZlPtrkGrp::ckGetVt0(tagDVT2D& out) const {
    if (m_ar.empty()) return 0;
    out = m_ar.front().m_vt0;
    return 1;
}

// i is not checked and must be a valid track index.
void CZlPtrkGrp::ckGetVt(int end, int i, tagDVT2D& out) const {
    const CZlPtrk& t = m_ar[size_t(i)];
    out = end == 0 ? t.m_vt0 : t.m_vt1;
}

void CZlPtrkGrp::ckEmpty() {
    m_ar.clear();
    m_loopCn.clear();
    m_reg.kPreReg();
}

// The extent grows only by the box passed in, not by the track itself; without reg it is out of
// date until ckCalReg2D runs.
int CZlPtrkGrp::ckInc(const CZlPtrk& track, const CKDReg2D* reg) {
    m_ar.push_back(track);
    if (reg) m_reg.kExpand(*reg);
    return 1;
}

// at may equal the track count, which appends. Neither the extent nor the loop counts are
// adjusted.
int CZlPtrkGrp::ckInsert(int at, const CZlPtrk& track, int n) {
    if (at < 0 || at > ckGetCn() || n < 0) return 0;
    m_ar.insert(m_ar.begin() + at, size_t(n), track);
    return 1;
}

void CZlPtrkGrp::ckDec(int n, int recalc, CKDReg2D* reg) {
    if (n <= 0) return;
    // Asking for more tracks than there are removes them all.
    if (n > ckGetCn()) n = ckGetCn();
    ckRemove(ckGetCn() - n, n, recalc, reg);
}

int CZlPtrkGrp::ckRemove(int first, int n, int recalc, CKDReg2D* reg) {
    if (first < 0 || n < 0 || first + n > ckGetCn()) return 0;
    // Measured before the erase, while the tracks still exist. Loop counts are left alone, and
    // with recalc 0 the stored extent still covers the removed tracks.
    if (reg) ckCalReg2D(first, n, reg);
    m_ar.erase(m_ar.begin() + first, m_ar.begin() + first + n);
    if (recalc) ckCalReg2D(nullptr);
    return 1;
}

// With force 0, a track already present is not added twice and an absent one is not removed. With
// force set, presence alone decides and removeMode has no effect. The result is 1 even when
// nothing changed.
int CZlPtrkGrp::ckExInc(int removeMode, const CZlPtrk& track, CKDReg2D* reg, int, int force) {
    const int found = ckMatchPtrk(track);
    if (found < 0) {
        if (removeMode == 0 || force) ckInc(track, reg);
    } else if (removeMode || force) {
        ckRemove(found, 1, 1, nullptr);
    }
    return 1;
}

int CZlPtrkGrp::ckMatchPtrk(const CZlPtrk& track) const {
    const tagDVT2D pair[2] = {track.m_vt0, track.m_vt1};
    for (int i = 0; i < ckGetCn(); ++i) {
        const CZlPtrk& t = m_ar[size_t(i)];
        if (!(t.m_ent == track.m_ent)) continue;
        // If either track is closed, the shared reference is enough and the ends are not compared.
        if (t.IsClose() || track.IsClose()) return i;
        if (matchEnd(t.m_vt0, pair) && matchEnd(t.m_vt1, pair)) return i;
    }
    return -1;
}

int CZlPtrkGrp::ckMatchFree(const tagDVT2D* pt, const _CkENT& ref) {
    for (int i = 0; i < ckGetCn(); ++i) {
        CZlPtrk& t = m_ar[size_t(i)];
        int part = 0;
        double d2 = 0.0;
        // The reference is compared first, so the costlier pick runs only on tracks of that
        // entity.
        if (t.m_ent == ref && t.ckSelSeg(pt, &part, &d2)) return i;
    }
    return -1;
}

int CZlPtrkGrp::ckMatchTerm(const _CkENT& ref, const tagDVT2D* pt) const {
    for (const CZlPtrk& t : m_ar)
        if (t.m_ent == ref && t.ckMatchTmVt(pt) > 0) return 1;
    return 0;
}

int CZlPtrkGrp::isEntOf(const _CkENT& ref) const {
    for (const CZlPtrk& t : m_ar)
        if (t.m_ent == ref) return 1;
    return 0;
}

void CZlPtrkGrp::ckCalReg2D(CKDReg2D* reg) {
    ckCalReg2D(0, ckGetCn(), &m_reg);
    if (reg) *reg = m_reg;
}

void CZlPtrkGrp::ckCalReg2D(int first, int n, CKDReg2D* reg) {
    if (!reg) return;
    reg->kPreReg();
    for (int i = first; i < first + n && i < ckGetCn(); ++i) {
        CKDReg2D r;
        m_ar[size_t(i)].ckCalReg2D(&r);
        // A track with a missing entity returns an empty box, whose minimum lies above its
        // maximum; it is skipped so that it cannot distort the union.
        if (r.vmin.x <= r.vmax.x && r.vmin.y <= r.vmax.y) reg->kExpand(r);
    }
}

void CZlPtrkGrp::ckMove(double dx, double dy) {
    for (CZlPtrk& t : m_ar) t.ckMove(dx, dy);
    // The stored extent is shifted along, which spares a recomputation.
    m_reg.ckMove(dx, dy);
}

int CZlPtrkGrp::ckDraw(CKDC* dc) {
    for (CZlPtrk& t : m_ar) t.ckDrawSel(dc);
    return 1;
}

// An empty group also gives 1.
int CZlPtrkGrp::ckExIsPoly() const {
    for (const CZlPtrk& t : m_ar)
        if (!t.ckIsPlain()) return 0;
    return 1;
}

int CZlPtrkGrp::ckGetEntIAr(CKIntAr& out) const {
    for (const CZlPtrk& t : m_ar)
        if (!out.kIsThere(t.m_ent.idx)) out.kInc(t.m_ent.idx);
    return out.ckGetCn();
}

namespace {

// Sets or clears the bits without saving their former state, so clearing also drops a bit that was
// set before the matching Begin. Tracks and indexes must stay the same between the two calls, or
// other entities get cleared than were marked.
void maskEnts(CZlPtrkGrp& g, WORD mask, const CKIntAr* extra, bool set) {
    if (g.ckGetCn() == 0) return;
    auto apply = [&](CZlEntGrp* grp, int idx) {
        CZlEnt* e = grp ? grp->ckGetEntAt(idx) : nullptr;
        if (!e) return;
        e->m_wFlag = WORD(set ? (e->m_wFlag | mask) : (e->m_wFlag & ~mask));
    };
    CZlEntGrp* grp = g.thisEntGrp();
    for (int i = 0; i < g.ckGetCn(); ++i) {
        const CZlPtrk& t = g.ckGetAt(i);
        // The database's current group takes precedence; the group in the track's reference serves
        // only when there is no database group. Entities of extra have no such fallback.
        if (t.m_ent.idx >= 0) apply(grp ? grp : t.m_ent.grp, t.m_ent.idx);
    }
    if (extra && grp)
        for (int i = 0; i < extra->ckGetCn(); ++i) apply(grp, extra->ckGetAt(i));
}

} // namespace

void CZlPtrkGrp::_ckExcludeBegin(WORD mask, const CKIntAr* extra) { maskEnts(*this, mask, extra, true); }
void CZlPtrkGrp::_ckExcludeEnd(WORD mask, const CKIntAr* extra) { maskEnts(*this, mask, extra, false); }

void CZlPtrkGrp::ckBuildClone() {
    for (CZlPtrk& t : m_ar) t.ckMakeClone();
}

void CZlPtrkGrp::ckMatchClone() {
    for (CZlPtrk& t : m_ar) t.ckMatchClone();
}

int CZlPtrkGrp::ckGetCZlSubGrp(CZlSubGrp* out) {
    // Piece positions are passed on as USHORT, hence the limit of 65535 tracks.
    if (m_ar.empty() || !out || ckGetCn() > 0xFFFF) return 0;
    if (!out->ckInit(ckGetCn())) return 0;
    for (int i = 0; i < ckGetCn(); ++i) {
        CZlPtrk& t = m_ar[size_t(i)];
        CZlSubEnt* piece = t.ckGetSubEnt();
        if (!piece) {
            // One missing piece voids the entire curve, so no caller sees a contour with a gap.
            out->ckEmpty();
            return 0;
        }
        // Records which entity the piece came from; for a plain track this is its negative index.
        piece->m_nIdx = t.m_ent.idx;
        out->ckSet(USHORT(i), piece);
    }
    return 1;
}

namespace {

// The entity of a track's piece: attributes from attr, or with attr null from the tracked
// entity (when the low byte of flags asks for them). Null when no piece can be made.
CZlEnt* pieceEntity(CZlPtrk& t, const _CZlEntAttr* attr, DWORD flags) {
    CZlSubEnt* piece = t.ckGetSubEnt();
    if (!piece) return nullptr;
    CZlEnt* e = piece->ckCreateCZlEnt();
    piece->ckDel();
    if (!e) return nullptr;
    // Only the low byte counts: flags 0x100 copies no attributes even when attr is given.
    if (flags & 0xFF) {
        if (attr) static_cast<_CZlEntAttr&>(*e) = *attr;
        else if (CZlEnt* src = t.m_ent.thisEnt()) src->_ckDup_CZlEnt(e, BYTE(flags));
    }
    return e;
}

} // namespace

int CZlPtrkGrp::ckGetCZlEnts(std::vector<CZlEnt*>& out, const _CZlEntAttr* attr, DWORD flags) {
    int added = 0;
    for (CZlPtrk& t : m_ar) {
        // A plain track has no entity to take attributes from, so it needs attr.
        if (!attr && t.ckIsPlain()) continue;
        CZlEnt* e = pieceEntity(t, attr, flags);
        if (!e) continue;
        e->coInvalidate();
        e->ckCalReg2D(nullptr, thisEntGrp());
        out.push_back(e);
        ++added;
    }
    return added;
}

int CZlPtrkGrp::ckTransIncToCZlBase(CZlBase* base, const _CZlEntAttr* attr, CKDReg2D* reg) {
    if (m_ar.empty()) return 0;
    if (reg) reg->kPreReg();
    CZlEntGrp* grp = base ? base->thisEntGrp() : nullptr;
    if (!grp) return 0;
    int added = 0;
    for (CZlPtrk& t : m_ar) {
        // Without attr the flags are 0, so the new entities do not inherit the attributes of the
        // tracked ones.
        CZlEnt* e = pieceEntity(t, attr, attr ? 0xFF : 0);
        if (!e) continue;
        CKDReg2D r;
        r.kPreReg();
        e->ckCalReg2D(&r, grp);
        const int index = grp->ckInc(e, 0, 0, nullptr);
        // A refused entity still belongs to this function and is deleted; its box is never added
        // to reg.
        if (index < 0) {
            e->ckDel();
            continue;
        }
        grp->ckAddTouchEnt(index);
        if (reg) reg->kExpand(r);
        ++added;
    }
    return added;
}

// Appends to the tracks already held, while a given reg replaces the stored extent instead of
// widening it.
void CZlPtrkGrp::ckMapCZlBaseEnts(CZlBase* base, int n, int first, const CKDReg2D* reg) {
    m_pBase = base;
    if (reg) m_reg = *reg;
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    for (int i = first; i < first + n; ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        if (!e) continue;
        CZlPtrk t;
        // An entity with end points becomes an open track between them, one without becomes a
        // closed track.
        if (const tagDVT2D* term = e->ckGetTermVt()) t.ckCreateEx(_CkENT(grp, i), 0, term);
        else t.ckInitClosed(_CkENT(grp, i));
        m_ar.push_back(std::move(t));
    }
}

int CZlPtrkGrp::ckExIncPoly(int n, const tagDVT2D* pts, const _CkENT& ref) {
    if (n < 2 || !pts) return 0;
    tagDVT2D box[4];
    // Two points are opposite corners: (0, 0) and (4, 3) become (0, 0), (4, 0), (4, 3), (0, 3) and
    // so four tracks. The array lives outside this block because pts refers to it afterwards.
    if (n == 2) {
        box[0] = pts[0];
        box[1] = {pts[1].x, pts[0].y};
        box[2] = pts[1];
        box[3] = {pts[0].x, pts[1].y};
        pts = box;
        n = 4;
    }
    auto add = [&](const tagDVT2D& a, const tagDVT2D& b) {
        CZlPtrk t;
        t.Set(0, 0, &a, 0, &b);
        // The reference is stored as given; its index decides whether these tracks count as plain.
        t.m_ent = ref;
        m_ar.push_back(std::move(t));
    };
    for (int i = 0; i + 1 < n; ++i) add(pts[i], pts[i + 1]);
    // Closes the polygon unless the last point already repeats the first, which would add a piece
    // of no length.
    if (kDistance2D(&pts[n - 1], &pts[0]) > 1e-6) add(pts[n - 1], pts[0]);
    return 1;
}

int CZlPtrkGrp::_ckGetCZlSubGrpOffset(CZlSubGrp* out, int n, const int* order, int side, double dist) {
    if (n <= 0 || !out || n > 0xFFFF) return 0;
    if (!out->ckInit(n)) return 0;
    for (int i = 0; i < n; ++i) {
        const int j = order ? order[i] : i;
        // A reversed track j is coded as -j-1 because 0 has no sign: -1 is track 0 backwards, -3
        // is track 2 backwards.
        const int k = j < 0 ? -j - 1 : j;
        if (k >= ckGetCn()) return 0;
        CZlSubEnt* piece = m_ar[size_t(k)].ckGetSubEnt();
        if (!piece) return 0;
        // Reversing must come before the offset, since the side is meant relative to the running
        // direction.
        if (j < 0) piece->ckReverseDir();
        if (!piece->ckOffset(side, dist)) {
            // This piece has not been handed to out yet, so it is deleted here. Pieces set earlier
            // stay in out, whose contents are not to be used after a 0.
            piece->ckDel();
            return 0;
        }
        out->ckSet(USHORT(i), piece);
    }
    return n;
}

int CZlPtrkGrp::ckFindNearSeg(const tagDVT2D* pt, int n, const int* order) {
    // The object lives until the function returns, so every pick below runs within its scope.
    TraceScope scope(m_pBase, _CKMVar::sm_dMAX);
    int best = -1;
    double bestDist = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = order ? order[i] : i;
        const int k = j < 0 ? -j - 1 : j;
        if (k >= ckGetCn()) continue;
        CZlPtrk& t = m_ar[size_t(k)];
        int part = 0;
        double d2 = 0.0;
        if (!t.ckSelSeg(pt, &part, &d2)) continue;
        double d = 0.0;
        CZlEnt* e = t.ckIsPlain() ? nullptr : t.m_ent.thisEnt();
        if (!e) {
            // ckSelSeg reports a squared distance, while the entity branch yields a plain one; the
            // root makes them comparable.
            d = std::sqrt(d2);
        } else {
            tagDVT2D foot = *pt;
            if (e->ckType() == 1) {
                const tagDVT2D* ends = e->ckGetTermVt();
                double tt = 0.0;
                if (ends && _kGetPrjVt_Line(pt, &ends[0], &ends[1], &foot, &tt)) {
                    // Clamps the foot to the segment: for ends (0, 0) and (10, 0) and pt (12, 5),
                    // tt is 1.2, the foot becomes (10, 0) and the distance about 5.39.
                    if (tt <= 0) foot = ends[0];
                    else if (tt >= 1) foot = ends[1];
                }
            } else if (!pieceFoot(t, pt, foot)) {
                e->ckGetNearPrjVt(pt, &foot);
            }
            d = kDistance2D(pt, &foot);
        }
        // Strictly smaller, so the earlier of two equally near tracks wins. The result is a
        // position in order, not a track index.
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

int CZlPtrkGrp::ckGetRefDir(const tagDVT2D* pt, int n, const int* order) {
    const int pos = ckFindNearSeg(pt, n, order);
    if (pos < 0) return 0;
    const int j = order ? order[pos] : pos;
    CZlPtrk& t = m_ar[size_t(j < 0 ? -j - 1 : j)];
    CZlEnt* e = t.ckIsPlain() ? nullptr : t.m_ent.thisEnt();
    if (!e) return 0; // a plain track has no side to ask
    const int c = e->ckGetRefDir(pt);
    if (c == 0) return 0;
    // The entity answers for its own direction. An inverse track flips the side, and so does a
    // reversed entry in order; together they cancel. An inverse track listed as -1 gives c, the
    // same track listed as 0 gives -c.
    return (t.IsInverse() == (j < 0)) ? c : -c;
}

int CZlPtrkGrp::_ckOffsetIncToCZlBase(int n, const int* order, int linkMode, int side, double dist,
                                      const _CZlEntAttr* attr, CZlPtrkGrp* outGrp, CKDReg2D* reg) {
    if (reg) reg->kPreReg();
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return 0;
    CZlSubGrp curve;
    // The whole offset curve is built before the group is touched, so a failing piece adds no
    // entities at all.
    const int count = _ckGetCZlSubGrpOffset(&curve, n, order, side, dist);
    if (count <= 0) return 0;
    // A single piece has no neighbour to be clipped or linked with.
    if (count > 1) curve.ckClipLink(linkMode == 3 ? 1 : 0);
    CKDReg2D made;
    made.kPreReg();
    _CZlEntAttr a = attr ? *attr : _CZlEntAttr{};
    const int added = grp->ckIncZlSubGrp(curve, &a, &made);
    if (reg) *reg = made;
    // The new entities are taken to be the last ones in the group: with 12 entities after adding
    // 3, tracks are made for indexes 9 to 11.
    if (outGrp) outGrp->ckMapCZlBaseEnts(m_pBase, added, grp->ckGetEntCn() - added, &made);
    return curve.ckGetCn();
}

int CZlPtrkGrp::ckOffsetIncToCZlBase(int n, const int* order, int linkMode, int side, double dist,
                                     const _CZlEntAttr* attr, CZlPtrkGrp* outGrp, CKDReg2D* reg) {
    if (side != 2) return _ckOffsetIncToCZlBase(n, order, linkMode, side, dist, attr, outGrp, reg);
    CKDReg2D r1, r2;
    // The two sides are independent: if one fails it contributes 0 and no extent, while the
    // entities of the other remain.
    const int a = _ckOffsetIncToCZlBase(n, order, linkMode, 1, dist, attr, nullptr, &r1);
    const int b = _ckOffsetIncToCZlBase(n, order, linkMode, -1, dist, attr, nullptr, &r2);
    if (reg) {
        reg->kPreReg();
        if (a > 0) reg->kExpand(r1);
        if (b > 0) reg->kExpand(r2);
    }
    return a + b;
}

void CZlPtrkGrp::ckTarceFree(const tagDVT2D*, int a, int& begin, int& end) const {
    const int n = ckGetCn();
    auto ends = [&](int i, tagDVT2D* pair) {
        pair[0] = m_ar[size_t(i)].m_vt0;
        pair[1] = m_ar[size_t(i)].m_vt1;
    };
    auto closed = [&](int i) { return m_ar[size_t(i)].IsClose(); };
    // Which end of j (1 start, 2 end) the end point of i, or failing that its start, meets.
    auto linked = [&](int i, int j) {
        if (closed(j)) return 0;
        tagDVT2D pj[2];
        ends(j, pj);
        // The end point of i is tried before its start, so it decides when both meet j.
        const int r = matchEnd(m_ar[size_t(i)].m_vt1, pj);
        return r ? r : matchEnd(m_ar[size_t(i)].m_vt0, pj);
    };
    auto farEnd = [&](int j, int met) { return met == 1 ? m_ar[size_t(j)].m_vt1 : m_ar[size_t(j)].m_vt0; };
    // Follows the chain from j (met at its end met) in steps of dir; the last track reached.
    auto follow = [&](int j, int met, int dir) {
        // far is the open end of the chain. Each next track must touch it with either end, and its
        // opposite end then becomes far; the walk stops at a closed track, a gap or the end of the
        // array.
        tagDVT2D far = farEnd(j, met);
        for (int k = j + dir; k >= 0 && k < n && !closed(k); k += dir) {
            tagDVT2D pk[2];
            ends(k, pk);
            const int r = matchEnd(far, pk);
            if (!r) break;
            j = k;
            far = farEnd(k, r);
        }
        return j;
    };
    // The answer for a closed track or an index out of range; otherwise the starting run, which
    // the steps below widen.
    begin = end = a;
    if (a < 0 || a >= n || closed(a)) return;
    // For tracks running 0 to 1, 1 to 2 and 2 to 3 along x, starting at the middle one, this step
    // moves end to 2 and the next moves begin to 0.
    if (a + 1 < n)
        if (const int r = linked(a, a + 1)) end = follow(a + 1, r, 1);
    if (a > 0)
        if (const int r = linked(a, a - 1)) begin = follow(a - 1, r, -1);
    // The following tracks may continue the chain from its first track instead of its last. With
    // tracks 1 to 2, 2 to 3 and 0 to 1 along x and a = 0, the forward walk stops at track 1, but
    // track 2 meets the start of track 0, so end becomes 2.
    if (end + 1 < n && !closed(end + 1))
        if (const int r = linked(begin, end + 1)) end = follow(end + 1, r, 1);
    // The mirror case: an earlier run whose first track touches begin. With tracks 2 to 3, 3 to 4
    // and 1 to 2 along x and a = 2, track 1 does not touch track 2, but walking back from it
    // reaches track 0, which does, so begin becomes 0.
    if (begin > 0) {
        int k = begin - 1;
        if (k > 0 && !closed(k - 1))
            if (const int r = linked(begin - 1, begin - 2)) k = follow(begin - 2, r, -1);
        if (!closed(k)) {
            tagDVT2D pb[2];
            ends(begin, pb);
            if (matchEnd(m_ar[size_t(k)].m_vt1, pb) || matchEnd(m_ar[size_t(k)].m_vt0, pb)) begin = k;
        }
    }
}

// Summed afresh on each call; tracks whose entity is missing add 0.
double CZlPtrkGrp::ckCalLength() {
    double sum = 0.0;
    for (CZlPtrk& t : m_ar) sum += t.ckCalLength();
    return sum;
}
