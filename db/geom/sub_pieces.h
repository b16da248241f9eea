#pragma once
// Pieces of composite curves for the primitive curve kinds: line (257), circle (259), arc
// (260), oval (261) and elliptic arc (262). Each piece carries the geometry record of its
// kind and answers through that kind's geometry class, without attributes or identifier.

#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/core/sub_ent.h"

// Scan-line and segment crossings of a geometry record into the caller's arrays: the record
// solver writes into a buffer of four, the array is sized to the count (0 empties it) and
// receives the entries in the solver's order. Return the count.
template <class Geo> int zlRecCalCrossVt(const Geo& g, double y, CKVt2DMNAr& out);
template <class Geo> int zlRecCalLnCrossVt(const Geo& g, const tagDVT2D* seg, CKVt2Ds& out, int bounded);

// Points approximating a record: device points from the surface when one is given, else
// world points at tolerance 1. With a null out only the count. A line gives its two ends.
int zlRecGetDda(const _CZlLine& g, tagDVT2D* out, CKDC* dc);
int zlRecGetDda(const _CZlCirc& g, tagDVT2D* out, CKDC* dc);
int zlRecGetDda(const _CZlArc& g, tagDVT2D* out, CKDC* dc);
int zlRecGetDda(const _CZlOval& g, tagDVT2D* out, CKDC* dc);
int zlRecGetDda(const _CZlEarc& g, tagDVT2D* out, CKDC* dc);

// A piece over the geometry class Geo with the piece type code Type. The copy (construction,
// assignment, ckDup) takes the validity word, flag byte, index and value words and the record.
template <class Geo, int Type>
class TZlSubPrim : public CZlSubEnt, public Geo {
public:
    // Base state of a new piece (validity 0, flag 0, index -1, value 0); the record zeroed.
    TZlSubPrim() : Geo() {}
    TZlSubPrim(const TZlSubPrim&) = default;
    TZlSubPrim& operator=(const TZlSubPrim&) = default;
    ~TZlSubPrim() override = default;

    int ckType() override { return Type; }
    // Line and circle: 1; the others: validity bit 0.
    int coIsValid() override;
    // Circle and oval: 1.
    int coIsCloseGeo() override;
    using CKObjZil::ckRead;
    using CKObjZil::ckReadZil;
    using CKObjZil::ckWrite;
    using CKObjZil::ckWriteZil;
    using CKObjZil::ckWriteOldV;
    // The geometry record alone (the same bytes for every file version). A read takes the
    // record only when it is whole and finite.
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // A new piece of the same class with the whole state copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // The extent into reg when given; sets validity bit 0.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    double ckCalLength() override;
    // Start and end in place; null for the circle and the oval.
    tagDVT2D* ckGetTermVt() override;
    double ckGetDeltaT() override;
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    // Line: both points; circle: the centre; arc, elliptic arc: centre, start, end; oval: the
    // record's five.
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // Line: the midpoint; arc: the record's; the others none (0).
    int ckGetMiddleVts(tagDVT2D* out) override;
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    int ckCalCrossVt(double y, CKVt2DMNAr& out) override;
    int ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) override;
    // The transforms change the record; all but line and circle then invalidate.
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // Hit test at the installed pick tolerance.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckDraw(CKDC* dc) override;
    // The geometry's rule (db/core/prim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override {
        const int r = Geo::ckExecuteParam(info, n, items);
        afterChange();
        return r;
    }

    // A new entity of the piece's kind: attributes zero, the record copied.
    CZlEnt* ckCreateCZlEnt() override;
    // Line, arc, elliptic arc: start and end exchanged (arcs toggle the direction).
    void ckReverseDir() override;
    // Line, arc, elliptic arc: the record's rule; 0 for closed pieces.
    int ckChxTermVt(int index, const tagDVT2D* pt) override;
    // Circle and oval: the record's test; the others 0.
    int ckIsInSide(const tagDVT2D* pt, double margin) override;
    // Number of crossings with the segment pts[2].
    int _ckSelectCross(const tagDVT2D* pts, int n) override;
    int ckOffset(int side, double dist) override;
    int ckGetDda(tagDVT2D* out, CKDC* dc) override;
    // Circle, arc, oval, elliptic arc: the area-moment records of the part between the two
    // belt points belt[2], measured against their chord (a negative sense runs the other
    // way); the record count. Lines: 0.
    int _ckCalAreaBeltBound(short sense, const tagDVT2D* belt, double tol, tyAREAMOM* out) override;
    // Drops cut points within 1e-6 of an earlier one and orders the rest along the piece: a
    // line by distance from its start, a circle or an oval by angle from the first point, an
    // arc or elliptic arc from its start in its direction. Returns the count left.
    int _ckSortPoint(tagDVT2D* pts, int& n) override;
    // 1 when the stretch (or the whole piece with null) lies on other (db/geom/popin_clip.h).
    int _ckPopinCheckOnEnt(CZlSubEnt* other, const tagDVT2D* stretch) override;

protected:
    static constexpr bool kClosed = Type == 259 || Type == 261;
    static constexpr bool kHasTerm = !kClosed;
    static constexpr bool kTracksValid = Type != 257 && Type != 259;

    void afterChange() {
        if constexpr (kTracksValid) coInvalidate();
    }
};

// Line piece (257).
class CZlSubLine : public TZlSubPrim<_CZlLine, 257> {
public:
    CZlSubLine() = default;
    CZlSubLine(double x0, double y0, double x1, double y1);
    CZlSubLine(const tagDVT2D& start, const tagDVT2D& end) : CZlSubLine(start.x, start.y, end.x, end.y) {}
    CZlSubLine(const CZlSubLine&) = default;
    CZlSubLine& operator=(const CZlSubLine&) = default;
    ~CZlSubLine() override;
};

// Circle piece (259), counter-clockwise.
class CZlSubCirc : public TZlSubPrim<_CZlCirc, 259> {
public:
    CZlSubCirc() = default;
    CZlSubCirc(const tagDVT2D& centre, double radius);
    CZlSubCirc(const CZlSubCirc&) = default;
    CZlSubCirc& operator=(const CZlSubCirc&) = default;
    ~CZlSubCirc() override;
};

// Arc piece (260).
class CZlSubArc : public TZlSubPrim<_CZlArc, 260> {
public:
    CZlSubArc() = default;
    // dir 1: counter-clockwise from start to end.
    CZlSubArc(const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, double radius, int dir);
    CZlSubArc(const CZlSubArc&) = default;
    CZlSubArc& operator=(const CZlSubArc&) = default;
    ~CZlSubArc() override;
};

// Oval piece (261).
class CZlSubOval : public TZlSubPrim<_CZlOval, 261> {
public:
    CZlSubOval() = default;
    CZlSubOval(const tagDVT2D& centre, double a, double b, double angle);
    CZlSubOval(const CZlSubOval&) = default;
    CZlSubOval& operator=(const CZlSubOval&) = default;
    ~CZlSubOval() override;
};

// Elliptic-arc piece (262).
class CZlSubEarc : public TZlSubPrim<_CZlEarc, 262> {
public:
    CZlSubEarc() = default;
    CZlSubEarc(const tagZlEARC& rec);
    CZlSubEarc(const CZlSubEarc&) = default;
    CZlSubEarc& operator=(const CZlSubEarc&) = default;
    ~CZlSubEarc() override;
};

// ---- template bodies of the crossing wrappers ----

#include "db/geom/scan_crs.h"
#include "db/geom/vt2d.h"

template <class Geo> int zlRecCalCrossVt(const Geo& g, double y, CKVt2DMNAr& out) {
    tagDVT2DMN buf[4] = {};
    const int n = g.ckCalCrossVt(y, buf);
    out.SetSize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) out[i] = buf[i];
    return n > 0 ? n : 0;
}

template <class Geo> int zlRecCalLnCrossVt(const Geo& g, const tagDVT2D* seg, CKVt2Ds& out, int bounded) {
    tagDVT2D buf[4] = {};
    const int n = g.ckCalLnCrossVt(seg, buf, bounded);
    out.SetSize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) out[i] = buf[i];
    return n > 0 ? n : 0;
}
