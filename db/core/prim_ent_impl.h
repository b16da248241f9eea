/*
 * Answers an entity's virtual calls from the geometry record it inherits, with compile-time
 * options choosing between the record, the entity base and a cached extent. Calls that change the
 * curve alter the record first, then stamp the entity through geoTouch, then invalidate or
 * recalculate the cached extent, so the cache must not be read again before ckCalReg2D has run.
 * The segment calls share one path: Geo::_ckGetSegEnt fills a piece record, and its result tells a
 * closed curve whether the segment is a part or the whole. Two small type maps then lead from the
 * record to the entity or composite-curve class to create.
 */
#pragma once
// Member bodies of TZlPrimEnt; included by the entity sources that instantiate it.

#include "db/core/geo_stamp.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/prim_ent.h"
#include "db/core/prim_frame.h"
#include "db/geom/reg2d.h"
#include "db/geom/segk.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/distance.h"

#include <type_traits>
#include "db/select/pick_state.h"

// Whether an open curve's extent reaches its centre (db/core/num_util.h; not included: it
// brings the string headers into every curve entity).
int _oIsRegCent();

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckType() {
    return Type;
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::coIsValid() {
    if constexpr (kCachedReg) return TBase::coIsValid();
    else return 1;
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::coIsCloseGeo() {
    if constexpr (kClosed) return 1;
    else return TBase::coIsCloseGeo();
}

template <class Ent, class Geo, int Type, unsigned Opt>
CKObjZil* TZlPrimEnt<Ent, Geo, Type, Opt>::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(self());
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    // The stamp is repeated here because ckExecuteParam only invalidates and leaves the rest to
    // the caller's recalculation, which arrives at this call.
    zlgeo::geoTouch(this);
    if constexpr (kCachedReg) {
        Geo::ckCalReg2D(&self().m_reg);
        this->_coValidate();
        // The copy goes through ckGetReg2D so that the centre is added to the caller's rectangle
        // only. m_reg keeps the bare extent and stays right when the region-centre switch changes.
        if (reg) ckGetReg2D(reg);
    } else {
        Geo::ckCalReg2D(reg);
        this->_coValidate();
    }
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetReg2D(CKDReg2D* reg) {
    if constexpr (kCachedReg) {
        // The validity bit is not tested here: after a transform the old extent would be copied
        // until ckCalReg2D runs. A null reg is accepted only in this cached branch.
        if (!reg) return 1;
        *reg = self().m_reg;
        if constexpr (!kClosed) {
            if (_oIsRegCent()) reg->kExpand(this->vc());
        }
    } else {
        Geo::ckCalReg2D(reg);
    }
    return 1;
}

template <class Ent, class Geo, int Type, unsigned Opt>
double TZlPrimEnt<Ent, Geo, Type, Opt>::ckCalLength() {
    return Geo::ckCalLength();
}

template <class Ent, class Geo, int Type, unsigned Opt>
double TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetDeltaT() {
    return Geo::_ckGetDeltaT();
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return Geo::ckGetNearPrjVt(pt, out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetFeatureVts(tagDVT2D* out) {
    return Geo::ckGetFeatureVts(out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::czGetAlignXVts(tagDVT2D* out) {
    return Geo::czGetAlignXVts(out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::czGetAlignYVts(tagDVT2D* out) {
    return Geo::czGetAlignYVts(out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
tagDVT2D* TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return Geo::ckGetPaFeatureVts(n, kinds, flag);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetMiddleVts(tagDVT2D* out) {
    // The test is made at compile time on a const Geo, so a record whose ckGetMiddleVts is missing
    // or not const falls to the entity base without a compile error.
    if constexpr (requires(const Geo& g, tagDVT2D* p) { g.ckGetMiddleVts(p); }) return Geo::ckGetMiddleVts(out);
    else return TBase::ckGetMiddleVts(out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::coGetChkPoint(tagDVT2D* out) {
    return Geo::coGetChkPoint(out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return Geo::ckGetTangentDir(pt, dir);
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::ckMove(double dx, double dy) {
    Geo::ckMove(dx, dy);
    zlgeo::geoTouch(this);
    // Only the validity is dropped; m_reg still holds the extent from before the move. A run of
    // transforms thus costs one recalculation at the end instead of one per step.
    if constexpr (kCachedReg) this->coInvalidate();
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    Geo::ckScale(base, f);
    zlgeo::geoTouch(this);
    if constexpr (kCachedReg) this->coInvalidate();
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    Geo::ckRotate(base, sin, cos);
    zlgeo::geoTouch(this);
    if constexpr (kCachedReg) this->coInvalidate();
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::_ckMirror(double y) {
    Geo::_ckMirror(y);
    zlgeo::geoTouch(this);
    if constexpr (kCachedReg) this->coInvalidate();
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckDraw(CKDC* dc) {
    if (this->IsTrimed()) return this->coDrawTrim(dc);
    Geo::ckDraw(dc);
    return 1;
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckIsCloneZlEnt(CZlEnt* other, UINT which) {
    // The cast gives null for an entity of another class as well as for a null pointer, and both
    // count as no clone.
    auto* o = dynamic_cast<Ent*>(other);
    if (!o) return 0;
    return zlIsClonePrimEnt(*this, *o, which, Geo::ckIsClone(o) != 0);
}

template <class Ent, class Geo, int Type, unsigned Opt>
tagDVT2D* TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetKnotVt(int* count) {
    if constexpr (kClosed) {
        return TBase::ckGetKnotVt(count);
    } else {
        if (count) *count = 2;
        // The caller reads the end point as element 1, so the record must keep its start and end
        // next to each other. The pointer leads into the live record: a write through it changes
        // the curve without a stamp or an invalidation.
        return &this->vs();
    }
}

template <class Ent, class Geo, int Type, unsigned Opt>
tagDVT2D* TZlPrimEnt<Ent, Geo, Type, Opt>::_ckGetAnyVt(BYTE* closed) {
    if constexpr (kClosed) {
        return Geo::_ckGetAnyVt(closed);
    } else {
        if (closed) *closed = 0;
        return &this->vs();
    }
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if constexpr (kClosed) {
        return TBase::ckChxKnotVt(i, pt, grp);
    } else {
        // A refused change returns before the stamp, leaving the cached extent in force.
        if (!Geo::ckChxTermVt(i, pt)) return 0;
        zlgeo::geoTouch(this);
        // Unlike the transforms, a knot change refreshes the extent at once, so m_reg can be read
        // directly afterwards.
        if constexpr (kCachedReg) ckCalReg2D(nullptr, grp);
        return 1;
    }
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return Geo::ckGetDrawExVts(out, count);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    if constexpr (kCachedReg) {
        CKDReg2D reg;
        // This early miss returns before anything is written to dist, so callers may use the
        // distance only after a hit.
        if (!this->coGetReg2D(&reg, nullptr) || !reg.kIsInSide(*pt, _kGetSelectTolr())) return 0;
    }
    return _kSelectTolrHit<Geo>(*this, pt, dist);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckSelectCross(const tagDVT2D* line) {
    return Geo::_ckSelectCross(line, 1) > 0 ? 1 : 0;
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckIsToArcAble() {
    if constexpr ((Opt & kZlPrimToArc) != 0) return 1;
    else return TBase::ckIsToArcAble();
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckCalCrossVt(double y, CKVt2DMNAr& out) {
    return zlRecCalCrossVt(static_cast<const Geo&>(*this), y, out);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) {
    return zlRecCalLnCrossVt(static_cast<const Geo&>(*this), seg, out, bounded);
}

// The record of the piece a segment of a Geo curve means, and the entity class of that record.
template <class Geo>
struct ZlSegPiece {
    using Rec = Geo;
};
// A part of a circle is an arc, so its segments need another record type than the curve itself.
// The same holds below for an oval and its elliptic arc.
template <>
struct ZlSegPiece<_CZlCirc> {
    using Rec = _CZlArc;
};
template <>
struct ZlSegPiece<_CZlOval> {
    using Rec = _CZlEarc;
};
// The entity and the composite-curve piece of each record.
template <class Rec>
struct ZlRecEnt;
template <>
struct ZlRecEnt<_CZlLine> {
    using Ent = CZlLine;
    using Sub = CZlSubLine;
};
// There is no Ent here because ckGetSegEnt creates a whole circle as its own entity class, and a
// part is looked up under the arc record. The oval entry is short for the same reason.
template <>
struct ZlRecEnt<_CZlCirc> {
    using Sub = CZlSubCirc;
};
template <>
struct ZlRecEnt<_CZlArc> {
    using Ent = CZlArc;
    using Sub = CZlSubArc;
};
template <>
struct ZlRecEnt<_CZlOval> {
    using Sub = CZlSubOval;
};
template <>
struct ZlRecEnt<_CZlEarc> {
    using Ent = CZlEarc;
    using Sub = CZlSubEarc;
};

// A new piece of the record rec with the pop-in flag of the segment.
template <class Rec>
CZlSubEnt* zlNewSubOfRec(const Rec& rec, const _CZlSegk& seg) {
    auto* p = new typename ZlRecEnt<Rec>::Sub;
    // The assignment goes through the record base, so only the geometry is copied and the other
    // members of the new piece keep their constructor values.
    static_cast<Rec&>(*p) = rec;
    p->m_byFlag = seg.IsPopIn() ? 0x80 : 0;
    return p;
}

template <class Ent, class Geo, int Type, unsigned Opt>
double TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetT(const tagDVT2D* pt) {
    return Geo::ckGetT(pt);
}

template <class Ent, class Geo, int Type, unsigned Opt>
double TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) {
    return Geo::ckGetDT(reverse, t, pt);
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetSegReg2D(_CZlSegk& seg, CKDReg2D* reg) {
    if (!reg) return;
    typename ZlSegPiece<Geo>::Rec piece;
    if (Geo::_ckGetSegEnt(seg, piece)) piece.ckCalReg2D(reg);
    else this->coGetReg2D(reg, nullptr);
}

template <class Ent, class Geo, int Type, unsigned Opt>
double TZlPrimEnt<Ent, Geo, Type, Opt>::ckCalSegLength(_CZlSegk& seg) {
    typename ZlSegPiece<Geo>::Rec piece;
    if (Geo::_ckGetSegEnt(seg, piece)) return piece.ckCalLength();
    return Geo::ckCalLength();
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out) {
    typename ZlSegPiece<Geo>::Rec piece;
    const int part = Geo::_ckGetSegEnt(seg, piece);
    if constexpr (kClosed) {
        if (!part) {
            tagDVT2D axis[4];
            // The whole closed curve may yield several middle points, so they go into a local
            // buffer and only the first reaches out, which need hold just one point.
            Geo::_ckGetSegMiddleVt(axis);
            *out = axis[0];
            return 1;
        }
    }
    // An open curve gets here whatever _ckGetSegEnt returned, so its record must fill piece even
    // when the segment means the whole curve.
    piece._ckGetSegMiddleVt(out);
    return 1;
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int*, double* dist) {
    typename ZlSegPiece<Geo>::Rec piece;
    double d2 = 0.0;
    const int hit = Geo::_ckGetSegEnt(seg, piece) ? piece.ckSelectTolr(pt, _kGetSelectTolr(), &d2)
                                                  : Geo::ckSelectTolr(pt, _kGetSelectTolr(), &d2);
    // The distance is handed over on a miss too, and is 0 if the hit test wrote none.
    if (dist) *dist = d2;
    return hit;
}

template <class Ent, class Geo, int Type, unsigned Opt>
void TZlPrimEnt<Ent, Geo, Type, Opt>::ckDrawSeg(CKDC* dc, _CZlSegk& seg) {
    typename ZlSegPiece<Geo>::Rec piece;
    if (Geo::_ckGetSegEnt(seg, piece)) piece.ckDraw(dc);
    else Geo::ckDraw(dc);
}

template <class Ent, class Geo, int Type, unsigned Opt>
CZlEnt* TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetSegEnt(_CZlSegk& seg, BYTE flags) {
    using Rec = typename ZlSegPiece<Geo>::Rec;
    Rec piece;
    CZlEnt* made = nullptr;
    // For an open curve the condition stops at kClosed, and the piece is filled by the call in the
    // else branch. For a part of a closed curve that call fills the same piece a second time. Both
    // branches compile for every Geo, so the record of a part must have an Ent in ZlRecEnt.
    if (kClosed && !Geo::_ckGetSegEnt(seg, piece)) {
        auto* whole = new Ent;
        static_cast<Geo&>(*whole) = *this;
        made = whole;
    } else {
        Geo::_ckGetSegEnt(seg, piece);
        auto* part = new typename ZlRecEnt<Rec>::Ent;
        static_cast<Rec&>(*part) = piece;
        made = part;
    }
    if (flags) this->_ckDup_CZlEnt(made, flags);
    // Only geometry was assigned, so the new entity has no extent of its own yet. Invalidating
    // after the attribute copy makes sure that none is taken as valid.
    made->coInvalidate();
    return made;
}

template <class Ent, class Geo, int Type, unsigned Opt>
CZlSubEnt* TZlPrimEnt<Ent, Geo, Type, Opt>::ckGetSubEnt(_CZlSegk& seg) {
    typename ZlSegPiece<Geo>::Rec piece;
    // The cast makes the template deduce the record type. With the entity type, ZlRecEnt would
    // have no matching entry and the call would not compile.
    if (kClosed && !Geo::_ckGetSegEnt(seg, piece)) return zlNewSubOfRec(static_cast<const Geo&>(*this), seg);
    Geo::_ckGetSegEnt(seg, piece);
    return zlNewSubOfRec(piece, seg);
}

template <class Ent, class Geo, int Type, unsigned Opt>
int TZlPrimEnt<Ent, Geo, Type, Opt>::ckCalGetSegPtrkAr(CZlPtrkGrp& out, _CkENT& ent, int n, tagDVT2D* pts) {
    // Open curves give one track more than there are points, closed ones as many as points but at
    // least two: a line cut at 2 points gives 3 tracks, a circle cut at 2 gives 2, and a circle
    // cut at 1 gives none and returns 0.
    return Geo::ckCalGetSegPtrkAr(out, ent, n, pts);
}

template <class Ent, class Geo, int Type, unsigned Opt>
CZlSubEnt* TZlPrimEnt<Ent, Geo, Type, Opt>::coGetAuxSubEnt(const tagDVT2D* pt) {
    if constexpr (std::is_same_v<Geo, _CZlLine>) {
        const double t = Geo::ckGetT(pt);
        // Points on the line, with a slack of 1e-6 at both ends, need no extension. Past this test
        // the sign of t alone tells the side: 1.5 joins the point to the end, -0.25 joins it to
        // the start.
        if (t > -1e-6 && t < 1.000001) return nullptr;
        return new CZlSubLine(*pt, t >= 0 ? this->ve() : this->vs());
    } else if constexpr (std::is_same_v<Geo, _CZlArc> || std::is_same_v<Geo, _CZlEarc>) {
        if (Geo::_ckIsInArc(pt)) return nullptr;
        // The copy keeps the centre, size and direction, so the extension runs on along the same
        // curve in the same sense.
        Geo rec = *this;
        // From the point to the start when it is nearer to the start (ties go to the end),
        // else from the end to the point.
        if (kDistance2Dp2(pt, &this->vs()) < kDistance2Dp2(pt, &this->ve())) {
            // The ends are read from the entity and written to the copy, so neither assignment
            // disturbs the other. For a counter-clockwise arc from 0 to 90 degrees, a point at 330
            // gives the piece 330 to 0, and a point at 120 gives 90 to 120.
            rec.vs() = *pt;
            rec.ve() = this->vs();
        } else {
            rec.vs() = this->ve();
            rec.ve() = *pt;
        }
        // The default segment serves only to supply the pop-in flag.
        return zlNewSubOfRec(rec, _CZlSegk());
    } else {
        return TBase::coGetAuxSubEnt(pt);
    }
}
