/*
 * Implements the line, circle, arc, oval and elliptic-arc pieces of composite curves as one
 * template that hands most calls to the geometry class it inherits from. Moves, rotations, offsets
 * and end-point edits finish in afterChange, which drops the validity state of the kinds that
 * track it, and ckCalReg2D sets that state again. Approximation by points goes through the
 * zlRecGetDda overloads, which ask the drawing surface or subdivide in world units. The explicit
 * instantiations and the factory at the end tie the template to its concrete classes.
 */
#include "db/geom/sub_pieces.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/sub_nurbs.h"
#include "db/draw/kdc.h"
#include "db/file/records/records.h"
#include "db/geom/area_moment.h"
#include "db/geom/popin_clip.h"
#include "db/geom/reg2d.h"
#include "db/geom/subdivide.h"
#include "db/select/pick_state.h"

#include <cmath>
#include <new>
#include <type_traits>

namespace {

// The record part of a piece, for the record readers and writers.
template <class Geo> auto& recOf(Geo& g) {
    // Whatever matches none of the four tested bases is taken as an elliptic arc, so a new record
    // kind needs its own branch before the last one. ckCreateCZlEnt also applies this to entities,
    // which lets it copy the record and nothing else.
    if constexpr (std::is_base_of_v<tagZlLINE, Geo>) return static_cast<tagZlLINE&>(g);
    else if constexpr (std::is_base_of_v<tagZlCIRC, Geo>) return static_cast<tagZlCIRC&>(g);
    else if constexpr (std::is_base_of_v<tagZlARC, Geo>) return static_cast<tagZlARC&>(g);
    else if constexpr (std::is_base_of_v<tagZlOVAL, Geo>) return static_cast<tagZlOVAL&>(g);
    else return static_cast<tagZlEARC&>(g);
}

// Walks n adjacent doubles in memory, so the counts below hold only while each record keeps its
// numbers contiguous from the named first member. An arc has three points and a radius, 3 * 2 + 1
// = 7; an elliptic arc has three points, two radii and an angle, 9. The direction is not checked.
bool finiteRec(const double* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
bool finiteRec(const tagZlLINE& g) { return finiteRec(&g.vt[0].x, 4); }
bool finiteRec(const tagZlCIRC& g) { return finiteRec(&g.vc.x, 3); }
bool finiteRec(const tagZlARC& g) { return finiteRec(&g.vt[0].x, 7); }
bool finiteRec(const tagZlOVAL& g) { return finiteRec(&g.vc.x, 5); }
bool finiteRec(const tagZlEARC& g) { return finiteRec(&g.vt[0].x, 9); }

// The subdivision step of world points at tolerance 1.
double worldStep(double r) { return _kGetArcStepDeg(std::abs(r), 1, 1.0, 0); }

} // namespace

// ---- geometry records as points ----

int zlRecGetDda(const _CZlLine& g, tagDVT2D* out, CKDC* dc) {
    if (!out) return 2;
    if (dc) {
        dc->coMMtoDC(g.vt[0], out[0]);
        dc->coMMtoDC(g.vt[1], out[1]);
    } else {
        out[0] = g.vt[0];
        out[1] = g.vt[1];
    }
    return 2;
}

int zlRecGetDda(const _CZlCirc& g, tagDVT2D* out, CKDC* dc) {
    // The surface picks its own subdivision, so a count obtained with a null out should be used
    // only for a second call with the same dc.
    if (dc) return dc->kGetDdaCirc(g.vc, g.r, out);
    // Radius 10 at tolerance 1 gives a step of 8 degrees, which becomes 12 points per quarter turn
    // and 4 * 12 + 1 = 49 points, the last repeating the first.
    return _kGetDdaCirc(g.vc, g.r, out, worldStep(g.r));
}

int zlRecGetDda(const _CZlArc& g, tagDVT2D* out, CKDC* dc) {
    if (dc) return dc->kGetDdaArc(g, out);
    // Any dir other than 1 is passed on as clockwise. The subdivision stores start and end exactly
    // as the record has them and computes only the points between, so the polygon ends on the
    // record's own end points.
    return _kGetDdaArc(g.vc(), g.vs(), g.ve(), g.r, out, worldStep(g.r), g.dir == 1 ? 1 : 0, nullptr);
}

int zlRecGetDda(const _CZlOval& g, tagDVT2D* out, CKDC* dc) {
    if (dc) return dc->kGetDdaOval(g, out);
    // The larger radius sets the step, so the long axis decides how fine the polygon is: radii 10
    // and 2 give 8 degrees, where 2 alone would give 20.
    return _kGetDdaOval(g.vc, g.a, g.b, g.angle, out, worldStep(std::max(g.a, g.b)));
}

int zlRecGetDda(const _CZlEarc& g, tagDVT2D* out, CKDC* dc) {
    if (dc) return dc->kGetDdaEarc(g, out);
    return _kGetDdaEarc(g.vc(), g.vs(), g.ve(), g.a, g.b, g.angle, out, worldStep(std::max(g.a, g.b)),
                        g.dir == 1 ? 1 : 0, nullptr);
}

// ---- the piece template ----

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::coIsValid() {
    if constexpr (kTracksValid) return (m_dwValid & 1) ? 1 : 0;
    else return 1;
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::coIsCloseGeo() { return kClosed ? 1 : 0; }

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckWrite(plat::CFile* file) {
    zlWriteGeomZil(file, recOf<Geo>(*this));
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckRead(plat::CFile* file) {
    // rec is a copy, because auto drops the reference. A short or non-finite record therefore
    // leaves the piece as it was.
    auto rec = recOf<Geo>(*this);
    if (!zlReadGeomZil(file, rec) || !finiteRec(rec)) return 0;
    recOf<Geo>(*this) = rec;
    // Called directly instead of through afterChange, so it runs for lines and circles too, though
    // their coIsValid does not look at the bit.
    coInvalidate();
    return 1;
}

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckWriteZil(plat::CFile* file, int) { ckWrite(file); }
template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckReadZil(plat::CFile* file, int) { return ckRead(file); }
template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    ckWrite(file);
}

template <class Geo, int Type> CKObjZil* TZlSubPrim<Geo, Type>::ckDup(CZlEntGrp*) {
    // The most derived class is the one piece class over this template.
    using Piece = std::conditional_t<
        Type == 257, CZlSubLine,
        std::conditional_t<Type == 259, CZlSubCirc,
                           std::conditional_t<Type == 260, CZlSubArc,
                                              std::conditional_t<Type == 261, CZlSubOval, CZlSubEarc>>>>;
    // The downcast holds only while Piece is the class actually built over this instantiation; a
    // further derived class would be cut down to Piece here. Returns null when memory runs out.
    return new (std::nothrow) Piece(static_cast<const Piece&>(*this));
}

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    // A null reg skips the calculation but still marks the piece valid.
    if (reg) Geo::ckCalReg2D(reg);
    _coValidate();
}

template <class Geo, int Type> double TZlSubPrim<Geo, Type>::ckCalLength() { return Geo::ckCalLength(); }

template <class Geo, int Type> tagDVT2D* TZlSubPrim<Geo, Type>::ckGetTermVt() {
    // Points into the record, with the end right after the start. Writing through the pointer does
    // not pass afterChange, so the caller has to invalidate the piece itself.
    if constexpr (kClosed) return nullptr;
    else return &this->vs();
}

template <class Geo, int Type> double TZlSubPrim<Geo, Type>::ckGetDeltaT() { return Geo::_ckGetDeltaT(); }

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) {
    return Geo::ckGetNearPrjVt(pt, out);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckGetFeatureVts(tagDVT2D* out) {
    if constexpr (Type == 259) {
        if (out) out[0] = this->vc;
        return 1;
    } else {
        return Geo::ckGetFeatureVts(out);
    }
}

template <class Geo, int Type>
tagDVT2D* TZlSubPrim<Geo, Type>::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    return Geo::ckGetPaFeatureVts(n, kinds, flag);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckGetMiddleVts(tagDVT2D* out) {
    if constexpr (Type == 257 || Type == 260) return Geo::ckGetMiddleVts(out);
    else return CZlSubEnt::ckGetMiddleVts(out);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::coGetChkPoint(tagDVT2D* out) {
    return Geo::coGetChkPoint(out);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) {
    return Geo::ckGetTangentDir(pt, dir);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckCalCrossVt(double y, CKVt2DMNAr& out) {
    // Geo is named explicitly because deduction would pick the piece class, whose own ckCalCrossVt
    // hides the record solver that fills a plain buffer.
    return zlRecCalCrossVt<Geo>(*this, y, out);
}

template <class Geo, int Type>
int TZlSubPrim<Geo, Type>::ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) {
    return zlRecCalLnCrossVt<Geo>(*this, seg, out, bounded);
}

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckMove(double dx, double dy) {
    Geo::ckMove(dx, dy);
    afterChange();
}

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    Geo::ckScale(base, f);
    afterChange();
}

template <class Geo, int Type>
void TZlSubPrim<Geo, Type>::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    Geo::ckRotate(base, sin, cos);
    afterChange();
}

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::_ckMirror(double y) {
    Geo::_ckMirror(y);
    afterChange();
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    // The part argument is unnamed and stays unwritten, since a primitive piece has no parts to
    // tell apart.
    return _kSelectTolrHit<Geo>(*this, pt, dist);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckDraw(CKDC* dc) {
    Geo::ckDraw(dc);
    return 1;
}

template <class Geo, int Type> CZlEnt* TZlSubPrim<Geo, Type>::ckCreateCZlEnt() {
    using Ent = std::conditional_t<
        Type == 257, CZlLine,
        std::conditional_t<Type == 259, CZlCirc,
                           std::conditional_t<Type == 260, CZlArc, std::conditional_t<Type == 261, CZlOval, CZlEarc>>>>;
    Ent* e = new (std::nothrow) Ent();
    if (!e) return nullptr;
    recOf<Geo>(*e) = recOf<Geo>(*this);
    return e;
}

template <class Geo, int Type> void TZlSubPrim<Geo, Type>::ckReverseDir() {
    if constexpr (kHasTerm) {
        Geo::ckReverseDir();
        afterChange();
    }
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckChxTermVt(int index, const tagDVT2D* pt) {
    if constexpr (kHasTerm) {
        // A refused change returns before afterChange, so the validity state survives.
        if (!Geo::ckChxTermVt(index, pt)) return 0;
        afterChange();
        return 1;
    } else {
        return 0;
    }
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckIsInSide(const tagDVT2D* pt, double margin) {
    if constexpr (kClosed) return Geo::ckIsInSide(pt, margin);
    else return CZlSubEnt::ckIsInSide(pt, margin);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::_ckSelectCross(const tagDVT2D* pts, int n) {
    return Geo::_ckSelectCross(pts, n);
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckOffset(int side, double dist) {
    if (!Geo::ckOffset(side, dist)) return 0;
    afterChange();
    return 1;
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::ckGetDda(tagDVT2D* out, CKDC* dc) {
    return zlRecGetDda(static_cast<const Geo&>(*this), out, dc);
}

template <class Geo, int Type>
int TZlSubPrim<Geo, Type>::_ckCalAreaBeltBound(short sense, const tagDVT2D* belt, double tol, tyAREAMOM* out) {
    if constexpr (Type == 257) {
        return CZlSubEnt::_ckCalAreaBeltBound(sense, belt, tol, out);
    } else {
        // A circle or oval record always runs counter-clockwise here, so a negative sense is
        // expressed by swapping the belt points. An arc keeps the belt order and flips its
        // direction instead.
        const bool back = sense < 0;
        tagDVT2D centre;
        if constexpr (kClosed) centre = this->vc;
        else centre = this->vc();
        if constexpr (Type == 259 || Type == 260) {
            tagZlARC a{};
            a.vt[0] = centre;
            // With sense -1 on a circle, the start becomes belt[1] and the end belt[0]: going
            // clockwise from belt[0] to belt[1] covers the same stretch as going counter-clockwise
            // back.
            a.vt[1] = belt[back && Type == 259 ? 1 : 0];
            a.vt[2] = belt[back && Type == 259 ? 0 : 1];
            if constexpr (Type == 259) {
                a.r = this->r;
                a.dir = 1;
            } else {
                a.r = this->r;
                const int ccw = this->dir == 1 ? 1 : 0;
                // An arc with dir 1 and sense -1 gives ccw 1 and a direction of 0, from belt[0] to
                // belt[1].
                a.dir = back ? 1 - ccw : ccw;
            }
            return _kCalcAreaBeltBoundArc(out, tol, &a);
        } else {
            tagZlEARC e{};
            e.vt[0] = centre;
            e.vt[1] = belt[back && Type == 261 ? 1 : 0];
            e.vt[2] = belt[back && Type == 261 ? 0 : 1];
            e.a = this->a;
            e.b = this->b;
            e.angle = this->angle;
            if constexpr (Type == 261) {
                e.dir = 1;
            } else {
                const int ccw = this->dir == 1 ? 1 : 0;
                e.dir = back ? 1 - ccw : ccw;
            }
            return _kCalcAreaBeltBoundEarc(out, tol, &e);
        }
    }
}

template <class Geo, int Type> int TZlSubPrim<Geo, Type>::_ckSortPoint(tagDVT2D* pts, int& n) {
    return zlPopinSortPoint(static_cast<const Geo&>(*this), pts, n);
}

template <class Geo, int Type>
int TZlSubPrim<Geo, Type>::_ckPopinCheckOnEnt(CZlSubEnt* other, const tagDVT2D* stretch) {
    return zlPopinCheckOnEnt(static_cast<const Geo&>(*this), other, stretch);
}

// The member bodies exist only in this source file, so other sources link against these
// instantiations. A new kind needs a line here and a branch in the type choices of ckDup and
// ckCreateCZlEnt, which otherwise fall through to the elliptic arc.
template class TZlSubPrim<_CZlLine, 257>;
template class TZlSubPrim<_CZlCirc, 259>;
template class TZlSubPrim<_CZlArc, 260>;
template class TZlSubPrim<_CZlOval, 261>;
template class TZlSubPrim<_CZlEarc, 262>;

// ---- the piece classes ----

CZlSubLine::CZlSubLine(double x0, double y0, double x1, double y1) {
    vt[0] = {x0, y0};
    vt[1] = {x1, y1};
}
CZlSubLine::~CZlSubLine() = default;

CZlSubCirc::CZlSubCirc(const tagDVT2D& centre, double radius) {
    vc = centre;
    r = radius;
}
CZlSubCirc::~CZlSubCirc() = default;

CZlSubArc::CZlSubArc(const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, double radius, int d) {
    // The order centre, start, end is the one vc(), vs() and ve() rely on elsewhere. The radius is
    // stored as given, without comparing it with the points.
    vt[0] = centre;
    vt[1] = start;
    vt[2] = end;
    r = radius;
    dir = d;
}
CZlSubArc::~CZlSubArc() = default;

CZlSubOval::CZlSubOval(const tagDVT2D& centre, double ra, double rb, double ang) {
    vc = centre;
    a = ra;
    b = rb;
    angle = ang;
}
CZlSubOval::~CZlSubOval() = default;

CZlSubEarc::CZlSubEarc(const tagZlEARC& rec) { static_cast<tagZlEARC&>(*this) = rec; }
CZlSubEarc::~CZlSubEarc() = default;

// ---- the piece factory ----

CZlSubEnt* CZlSubEnt::ckCreate(int type) {
    // These codes are not the ckType values: for the five primitives ckType is the code plus 256,
    // so 1 makes a piece of type 257 and 6 one of type 262. The caller owns the new piece, and
    // null means an unknown code or no memory.
    switch (type) {
    case 1: return new (std::nothrow) CZlSubLine();
    case 3: return new (std::nothrow) CZlSubCirc();
    case 4: return new (std::nothrow) CZlSubArc();
    case 5: return new (std::nothrow) CZlSubOval();
    case 6: return new (std::nothrow) CZlSubEarc();
    case 58: return new (std::nothrow) CZlSubNurbs();
    default: return nullptr;
    }
}
