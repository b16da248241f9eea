#pragma once
// The entity of a primitive curve over its geometry class, written once: the virtual members
// that the geometry class answers are forwarded here, and the entity class keeps only what is
// its own (constructors, records, SXF feature, its quirks). The member bodies are in
// prim_ent_impl.h; each entity's source instantiates its base explicitly.

#include "db/core/ent_fig.h"

// Options of TZlPrimEnt.
enum : unsigned {
    // A closed curve: closed geometry, any point from the geometry, no knots.
    kZlPrimClosed = 1u << 0,
    // The exact extent is cached in the entity's m_reg (validity bit 0): the transforms
    // invalidate it, a knot change recalculates it, and the hit test first tries the extent.
    // The cache of an open curve grows to its centre while the region-centre switch is on.
    kZlPrimCachedReg = 1u << 1,
    // The curve can be approximated by arcs.
    kZlPrimToArc = 1u << 2,
};

// Base of the entity class Ent (derived from this) over the geometry class Geo, type code
// Type. Geo gives the geometry operations; an open curve's two knots are its start and end
// (Geo::vs() and the point after it). Without an option, a member that is not the geometry's
// answers as the entity base does.
template <class Ent, class Geo, int Type, unsigned Opt = 0>
class TZlPrimEnt : public CZlEntFig, public Geo {
public:
    // The geometry record zeroed.
    TZlPrimEnt() : Geo() {}

    // Type.
    int ckType() override;
    // 1 when the extent is not cached, else validity bit 0.
    int coIsValid() override;
    // 1 for a closed curve.
    int coIsCloseGeo() override;
    // The common duplicate procedure on Ent (a cached extent is copied).
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Not cached: the geometry's extent into reg (when given). Cached: recalculates the cache,
    // then fills reg (when given) through ckGetReg2D.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The geometry's extent, or the cached one (see kZlPrimCachedReg); 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    double ckCalLength() override;
    // The parameter span of the geometry.
    double ckGetDeltaT() override;
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // The geometry's middle points where it has them, else none (0).
    int ckGetMiddleVts(tagDVT2D* out) override;
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    // The transforms change the geometry (and invalidate a cached extent).
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // The trimmed pieces when trimmed, else the curve; 1.
    int ckDraw(CKDC* dc) override;
    // The common clone test over the geometry record, against another Ent.
    int ckIsCloneZlEnt(CZlEnt* other, UINT which) override;
    // Open: start and end in place, count 2.
    tagDVT2D* ckGetKnotVt(int* count) override;
    // Open: the start point, kind 0. Closed: the geometry's point, kind 1.
    tagDVT2D* _ckGetAnyVt(BYTE* closed) override;
    // Open: Geo::ckChxTermVt (then a cached extent is recalculated); 0 when refused.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;
    // 1 with kZlPrimToArc.
    int ckIsToArcAble() override;
    // The geometry's rule; the caller recalculates the extent.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override {
        const int r = Geo::ckExecuteParam(info, n, items);
        if constexpr (kCachedReg) self().coInvalidate();
        return r;
    }
    // Curve parameter of pt and the parameter distance from t to pt (the geometry's).
    double ckGetT(const tagDVT2D* pt) override;
    double ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) override;
    // On the piece a segment means (Geo::_ckGetSegEnt): its extent (the entity's own for the
    // whole entity), length, middle point, hit test at the installed pick tolerance, drawing.
    void ckGetSegReg2D(_CZlSegk& seg, CKDReg2D* reg) override;
    double ckCalSegLength(_CZlSegk& seg) override;
    int ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out) override;
    int ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int* part, double* dist) override;
    void ckDrawSeg(CKDC* dc, _CZlSegk& seg) override;
    // A new composite-curve piece of the segment (owned by the caller): a line, arc or
    // elliptic-arc piece, or the whole circle or oval; its pop-in flag from the segment's.
    CZlSubEnt* ckGetSubEnt(_CZlSegk& seg) override;
    // Open curves: a piece continuing the curve from its nearer end to pt beyond it; null when
    // pt is not beyond the curve (and for circles and ovals).
    CZlSubEnt* coGetAuxSubEnt(const tagDVT2D* pt) override;
    // A new entity of the piece (owned by the caller): a line, arc or elliptic arc, or a copy
    // of the whole circle or oval; the attributes copied when the low byte of flags is set.
    CZlEnt* ckGetSegEnt(_CZlSegk& seg, BYTE flags) override;
    // Crossings with the horizontal line at y from the geometry's solver, in its order; the count.
    int ckCalCrossVt(double y, CKVt2DMNAr& out) override;
    // Crossings with the line seg[2] (with bounded set only those on the segment and on the
    // curve); the count.
    int ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) override;
    // The geometry's tracks of the curve cut at the n points.
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, _CkENT& ent, int n, tagDVT2D* pts) override;

    using Geo::ckCalCrossVt;
    using Geo::ckIsClone;
    using CKObjZil::ckCalCrossVt;
    using CZlEnt::ckIsClone;

private:
    using TBase = CZlEntFig;
    static constexpr bool kClosed = (Opt & kZlPrimClosed) != 0;
    static constexpr bool kCachedReg = (Opt & kZlPrimCachedReg) != 0;

    Ent& self() { return static_cast<Ent&>(*this); }
};
