#pragma once
// Geometry classes of the oval (full ellipse) and the elliptic arc, shared by the entities and
// the pieces of composite curves. An ellipse has the centre c, the first radius a along
// u = (cos angle, sin angle) and the second radius b along v = (-sin angle, cos angle); its
// point at the parameter t is c + a cos t u + b sin t v.

#include "db/core/prim_records.h"

class CKDC;
class _CKParamExeInfo;
struct _CZlPpp;
class CKDReg2D;
class CZlPtrkGrp;
class _CZlEarc;
struct _CZlSegk;
struct _CkENT;
struct tagDVT2DMN;
namespace sxf {
struct EllipseRec;
struct EllipseArcRec;
}

// Geometry of an oval (counter-clockwise).
class _CZlOval : public tagZlOVAL {
public:
    // Parameter execution (db/core/prim_param.cpp): 1 changed, 0 degenerate (unchanged).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    void ckMove(double dx, double dy);
    // Scales the centre about base; both radii times f.
    void ckScale(const tagDVT2D* base, double f);
    // Rotates the centre; the axis angle turns with it and stays non-negative.
    void ckRotate(const tagDVT2D* base, double sin, double cos);
    // Mirrors the centre about the horizontal line at y; the angle becomes 2 pi - angle.
    void _ckMirror(double y);
    // The exact extent: centre plus and minus the half-widths of the turned ellipse.
    void ckCalReg2D(CKDReg2D* reg) const;
    // Circumference by numerical integration.
    double ckCalLength() const;
    // Parameter span: 2 pi (the ellipse's own angle).
    double _ckGetDeltaT() const;
    // The centre (when out is given); 1.
    int coGetChkPoint(tagDVT2D* out) const;
    // The point at the parameter t.
    tagDVT2D ckGetPointAt(double t) const;
    // Centre, c + a u, c + b v, c - a u, c - b v; 5 (also without out).
    int ckGetFeatureVts(tagDVT2D* out) const;
    // The five feature points and their count 5; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count) const;
    // The five feature points in the class buffer (valid until the next call), count 5, no kind
    // table, kind flag 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) const;
    // The four axis ends c + a u, c + b v, c - a u, c - b v; 4.
    int _ckGetSegMiddleVt(tagDVT2D* out) const;
    // The centre (horizontal and vertical alignment alike); 1.
    int czGetAlignXVts(tagDVT2D* out) const;
    int czGetAlignYVts(tagDVT2D* out) const;
    // Counter-clockwise unit tangent at pt; (1, 0) and 0 when degenerate.
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const;
    // Point of the oval on the ray from the centre through pt; 0 when pt is at the centre.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const;
    // 1 when pt lies inside the oval widened by tol along both axes.
    int ckIsInSide(const tagDVT2D* pt, double tol) const;
    // 1 when all four corners of the region lie inside.
    int ckIsInSide(const CKDReg2D* reg, double tol) const;
    // Crossings with the horizontal line at y into out[2]: a touch gives one record with
    // direction 2; two give the smaller x first with direction +1, then -1. 0, 1 or 2.
    int ckCalCrossVt(double y, tagDVT2DMN* out) const;
    // Radii a - d and b - d (side < 0) or a + d and b + d; 0 and unchanged when either would
    // be below 1e-6.
    int ckOffset(int side, double d);
    // 1 when both records are equal byte for byte (40 bytes).
    int ckIsClone(const tagZlOVAL* o) const;
    // The point at parameter 0 in the class buffer; closed kind 1.
    tagDVT2D* _ckGetAnyVt(BYTE* closed) const;
    // Hit test with the pick tolerance t: no hit outside the oval widened by t; *dist2 = the
    // squared distance to the oval point on the ray from the centre (the smaller radius
    // squared at the centre); 1 when it is at most t squared.
    int ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const;
    // Crossings of the segment seg[2] with the oval into out[2] (when given), 0 to 2; with
    // within clear those of the unbounded line.
    int ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const;
    // Number of crossings lying on the segment (the limit is not used).
    int _ckSelectCross(const tagDVT2D* seg, int limit) const;
    // Eccentric angle of pt, in [0, 2 pi).
    double ckGetT(const tagDVT2D* pt) const;
    // As the circle's.
    double ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const;
    // The elliptic arc a segment means: 1 when the segment is cut and has both points; else
    // 0, the whole oval.
    int _ckGetSegEnt(_CZlSegk& seg, _CZlEarc& out) const;
    // As the circle's: ordered by the angle about the centre.
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const;
    // The elliptic arcs of the oval inside the rectangle into out[4]: their count, 0 to draw
    // the oval whole, -1 to draw nothing.
    int coRegCutClip(const CKDReg2D& reg, _CZlEarc* out) const;
    // Draws the oval on the surface; 1 (0 without a surface).
    int ckDraw(CKDC* dc) const;
    // Fills the geometry of an SXF record whose header is set (minus the origin) and writes
    // it; 1 when the library took it (db/sxf).
    int ckWriteSXF(sxf::EllipseRec& rec, const tagDVT2D* origin) const;
};

// Geometry of an elliptic arc: the ellipse of the oval between a start and an end point,
// counter-clockwise from start to end for direction 1, clockwise otherwise.
class _CZlEarc : public tagZlEARC {
public:
    // Parameter execution (db/core/prim_param.cpp): 1 changed, 0 degenerate (unchanged).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    void ckMove(double dx, double dy);
    // Scales the three points about base; both radii times f.
    void ckScale(const tagDVT2D* base, double f);
    // Rotates the three points; the axis angle turns with them and stays non-negative.
    void ckRotate(const tagDVT2D* base, double sin, double cos);
    // Mirrors the three points about the horizontal line at y, toggles the direction; the
    // angle becomes 2 pi - angle.
    void _ckMirror(double y);
    // Exchanges start and end and toggles the direction.
    void ckReverseDir();
    // The eccentric angle of pt in (-pi, pi]: atan2(a y', b x') in the ellipse's frame.
    double ckGetParamOf(const tagDVT2D* pt) const;
    // The counter-clockwise parameter range: *t0 in [0, 2 pi) at the counter-clockwise first
    // end, *t1 the first value not below it at the other end.
    void _ckGetTermParam(double* t0, double* t1) const;
    // The point of the ellipse at the parameter t.
    tagDVT2D ckGetPointAt(double t) const;
    // The exact extent: the two ends and the extremes the sweep passes.
    void ckCalReg2D(CKDReg2D* reg) const;
    // Length by numerical integration over the parameter range (exactly equal ends: the full
    // ellipse).
    double ckCalLength() const;
    // Parameter span: 2 pi (the ellipse's own angle).
    double _ckGetDeltaT() const;
    // The point at the middle parameter; 1.
    int _ckGetSegMiddleVt(tagDVT2D* out) const;
    int coGetChkPoint(tagDVT2D* out) const;
    // 1 when the direction of pt from the centre lies in the sweep (1e-6 slack).
    int _ckIsInArc(const tagDVT2D* pt) const;
    // Crossings with the horizontal line at y that lie on the arc, packed into out[2]; a touch
    // gives direction +-2, two crossings +1/-1 by the arc's direction. 0, 1 or 2.
    int ckCalCrossVt(double y, tagDVT2DMN* out) const;
    // Radii shrink (side towards the centre) or grow by d and both ends move along their rays
    // from the centre onto the new ellipse. 0 and unchanged when a radius would be below 1e-6
    // or an end cannot be moved.
    int ckOffset(int side, double d);
    // Start (index 0) or end becomes pt; refused (0) when pt equals either end within 1e-6.
    int ckChxTermVt(int index, const tagDVT2D* pt);
    // 1 when both records are equal byte for byte (76 bytes).
    int ckIsClone(const tagZlEARC* o) const;
    // Centre, start, end; 3.
    int ckGetFeatureVts(tagDVT2D* out) const;
    // Centre, start, end and their count 3; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count) const;
    // The three record points in place, count 3, kind flag 1, kinds 0xFE, 0, 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag);
    // Centre, start, end; 3.
    int czGetAlignXVts(tagDVT2D* out) const;
    int czGetAlignYVts(tagDVT2D* out) const;
    // Point of the full ellipse on the ray from the centre through pt; 0 at the centre.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const;
    // Unit tangent at pt along the arc's direction; (1, 0) and 0 when degenerate.
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const;
    // Hit test with the pick tolerance t: no hit outside the oval widened by t or at the
    // centre; the oval's distance while the parameter of pt lies in the sweep (1e-10 slack;
    // a sweep below 0.005 degree is the whole ellipse), else the start point, then the end
    // point within t.
    int ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const;
    // 1 when the parameter of pt lies in the sweep as the hit test takes it.
    int _ckIsInSelSpan(const tagDVT2D* pt) const;
    // Crossings of the segment seg[2] with the arc into out[2] (when given), 0 to 2: with
    // within set only those on the segment and in the sweep, else those of the unbounded line
    // with the whole ellipse.
    int ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const;
    // Number of crossings on the segment and in the sweep (the limit is not used).
    int _ckSelectCross(const tagDVT2D* seg, int limit) const;
    // The point of the arc in the direction angle from the centre: the crossings of the
    // segment from the centre to centre + (R + 1)(cos, sin), R the larger radius; 0 or 1.
    int ckCalAngleVt(double angle, tagDVT2D* out, int within) const;
    // Eccentric angle of pt, in [0, 2 pi).
    double ckGetT(const tagDVT2D* pt) const;
    // As the arc's, with this arc's direction.
    double ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const;
    // The piece a segment means (direction flipped when inverse). 1 for a part, 0 for the whole.
    int _ckGetSegEnt(_CZlSegk& seg, _CZlEarc& out) const;
    // As the arc's.
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const;
    // As the oval's (no crossing: 0 when the start lies in the rectangle, else -1).
    int coRegCutClip(const CKDReg2D& reg, _CZlEarc* out) const;
    // Draws the elliptic arc on the surface; 1 (0 without a surface).
    int ckDraw(CKDC* dc) const;
    // As _CZlOval::ckWriteSXF.
    int ckWriteSXF(sxf::EllipseArcRec& rec, const tagDVT2D* origin) const;
};
