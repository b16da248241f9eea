#pragma once
// Geometry classes of the primitive curves: every geometric operation of a line, circle and
// arc, written once on the plain record and shared by the entity classes and the pieces of
// composite curves. No virtual table: the classes sit beside the entity base.

#include "db/core/prim_records.h"

class CKDC;
class _CKParamExeInfo;
struct _CZlPpp;
class CKDReg2D;
class CZlPtrkGrp;
struct _CZlSegk;
struct _CkENT;
class _CZlArc;
struct tagDVT2DMN;
namespace sxf {
struct LineRec;
struct CircleRec;
struct ArcRec;
}

// Geometry of a straight segment.
class _CZlLine : public tagZlLINE {
public:
    // Parameter execution (db/core/prim_param.cpp): 1 changed, 0 degenerate (unchanged).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    // Swaps start and end.
    void ckReverseDir();
    // Moves both points by d along the left normal (side < 0) or the right normal; 1.
    int ckOffset(int side, double d);
    // Crossing with the horizontal line at y into out (x, y, direction n: -1 upwards,
    // +1 downwards); 0 or 1. m is not written.
    int ckCalCrossVt(double y, tagDVT2DMN* out) const;
    // 1 when both records are equal byte for byte.
    int ckIsClone(const tagZlLINE* o) const;
    // The two points (when out is given) and their count (when count is given); 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count) const;
    // Extent of the two points.
    void ckCalReg2D(CKDReg2D* reg) const;
    // Distance from start to end.
    double ckCalLength() const;
    // Parameter span: 1 (0 at the start, 1 at the end).
    double _ckGetDeltaT() const;
    // The two points (when out is given); 2.
    int ckGetFeatureVts(tagDVT2D* out) const;
    // The two points in place, count 2, no kind table, kind flag 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag);
    // The midpoint (when out is given); 1.
    int ckGetMiddleVts(tagDVT2D* out) const;
    int coGetChkPoint(tagDVT2D* out) const;
    // Unit direction from start to end whatever the point; 0 and (1, 0) for a zero length.
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const;
    // Moves both points.
    void ckMove(double dx, double dy);
    // Scales both points about base.
    void ckScale(const tagDVT2D* base, double f);
    // Rotates both points about base by the angle of (cos, sin).
    void ckRotate(const tagDVT2D* base, double sin, double cos);
    // Mirrors both points about the horizontal line at y.
    void _ckMirror(double y);
    // Point index (0 start, any other the end) becomes pt; refused (0) when pt equals either
    // end within 1e-6.
    int ckChxTermVt(int index, const tagDVT2D* pt);
    // Foot of the perpendicular from pt on the unbounded line; 0 for a line shorter than 1e-20.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const;
    // The two points, then the midpoint while the midpoint snap is on; 2 or 3.
    int czGetAlignXVts(tagDVT2D* out) const;
    int czGetAlignYVts(tagDVT2D* out) const;
    // Hit test with the pick tolerance t: no hit unless pt lies in the extent widened by t;
    // *dist2 = squared distance to the segment; 1 when it is at most t squared.
    int ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const;
    // Crossing of the segment seg[2] with this segment: the point into out (when given) and
    // 0 or 1; with within clear the crossing of the two unbounded lines.
    int ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const;
    // Number of crossings with the segment seg[2] (0 or 1; the limit is not used).
    int _ckSelectCross(const tagDVT2D* seg, int limit) const;
    // Projection parameter of pt (0 at the start, 1 at the end, unbounded).
    double ckGetT(const tagDVT2D* pt) const;
    // Parameter distance from t to pt, forward (reverse 0) or backward; not wrapped.
    double ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const;
    // The piece a segment means (a whole line when cut at neither end; reversed when inverse).
    // 1 for a part of the line, 0 for the whole.
    int _ckGetSegEnt(_CZlSegk& seg, _CZlLine& out) const;
    // The midpoint; 1.
    int _ckGetSegMiddleVt(tagDVT2D* out) const;
    // Tracks of the line cut at the n points (projected, ordered by the squared distance of the
    // given points from the start), from the start to the end; n + 1.
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const;
    // Draws the segment on the surface; 1 (0 without a surface).
    int ckDraw(CKDC* dc) const;
    // Fills the geometry of an SXF record whose header is set (minus the origin) and writes
    // it; 1 when the library took it (db/sxf).
    int ckWriteSXF(sxf::LineRec& rec, const tagDVT2D* origin) const;
};

// Geometry of a full circle (counter-clockwise).
class _CZlCirc : public tagZlCIRC {
public:
    // Parameter execution (db/core/prim_param.cpp): 1 changed, 0 degenerate (unchanged).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    void ckMove(double dx, double dy);
    // Scales the centre about base; the radius times f.
    void ckScale(const tagDVT2D* base, double f);
    void ckRotate(const tagDVT2D* base, double sin, double cos);
    void _ckMirror(double y);
    // Centre plus and minus the radius.
    void ckCalReg2D(CKDReg2D* reg) const;
    // 2 pi r.
    double ckCalLength() const;
    // Parameter span: 2 pi (the angle about the centre).
    double _ckGetDeltaT() const;
    // The centre (when out is given); 1.
    int coGetChkPoint(tagDVT2D* out) const;
    // Centre, then (cx + r, cy), (cx, cy + r), (cx - r, cy), (cx, cy - r); 5 (also without out).
    int ckGetFeatureVts(tagDVT2D* out) const;
    // The four axis points; 4 (also without out).
    int ckGetMiddleVts(tagDVT2D* out) const;
    // Counter-clockwise unit tangent at pt; 0 and (1, 0) at the centre.
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const;
    // Point of the circle on the ray from the centre through pt; c + (r, 0) and 0 at the centre.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const;
    // The five feature points and their count 5; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count) const;
    // The five feature points in the class buffer, count 5, kind flag 1, kinds 0xFE, 0, 0, 0, 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) const;
    // Centre and horizontal extremes (3), or the extremes alone (2), or none (0), by the snap
    // switches; only the count without out.
    int czGetAlignXVts(tagDVT2D* out) const;
    // The same with the vertical extremes.
    int czGetAlignYVts(tagDVT2D* out) const;
    // 1 when pt lies within radius + tol of the centre.
    int ckIsInSide(const tagDVT2D* pt, double tol) const;
    // Crossings with the horizontal line at y into out[2] (a top or bottom touch: one record
    // with direction -2 or +2); 0, 1 or 2.
    int ckCalCrossVt(double y, tagDVT2DMN* out) const;
    // New radius r - d (side < 0) or r + d; 0 and unchanged when it would be below 1e-6.
    int ckOffset(int side, double d);
    // 1 when both records are equal byte for byte.
    int ckIsClone(const tagZlCIRC* o) const;
    // The point (cx + r, cy) in the class buffer; closed kind 1.
    tagDVT2D* _ckGetAnyVt(BYTE* closed) const;
    // Hit test with the pick tolerance t: no hit farther than r + t from the centre; else
    // *dist2 = (distance from the centre - r) squared; 1 when it is at most t squared.
    int ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const;
    // Crossings of the segment seg[2] with the circle into out[2] (when given), 0 to 2; with
    // within clear those of the unbounded line.
    int ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const;
    // Number of crossings lying on the segment (the limit is not used).
    int _ckSelectCross(const tagDVT2D* seg, int limit) const;
    // Polar angle of pt about the centre, in [0, 2 pi).
    double ckGetT(const tagDVT2D* pt) const;
    // Angle from t to pt, forward (reverse 0) or backward, in [0, 2 pi); 2 pi for a null point.
    double ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const;
    // The arc a segment means (direction 1 unless inverse): 1 when the segment is cut and has
    // both points; else 0, the whole circle.
    int _ckGetSegEnt(_CZlSegk& seg, _CZlArc& out) const;
    // (cx + r, cy); 1.
    int _ckGetSegMiddleVt(tagDVT2D* out) const;
    // n tracks between the points ordered by their angle about the centre from angle 0, the
    // last back to the first (both ends cut); 0 for n below 2.
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const;
    // The record with x and y exchanged.
    void coSwXyGet(_CZlCirc& out) const;
    // The arcs of the circle inside the rectangle into out[4]: their count, 0 to draw the
    // circle whole, -1 to draw nothing.
    int coRegCutClip(const CKDReg2D& reg, _CZlArc* out) const;
    // Draws the circle on the surface; 1 (0 without a surface).
    int ckDraw(CKDC* dc) const;
    // As _CZlLine::ckWriteSXF.
    int ckWriteSXF(sxf::CircleRec& rec, const tagDVT2D* origin) const;
};

// Geometry of a circular arc.
class _CZlArc : public tagZlARC {
public:
    // Parameter execution (db/core/prim_param.cpp): 1 changed, 0 degenerate (unchanged).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    void ckMove(double dx, double dy);
    // Scales the three points about base; the radius times f.
    void ckScale(const tagDVT2D* base, double f);
    void ckRotate(const tagDVT2D* base, double sin, double cos);
    // Mirrors the three points about the horizontal line at y and toggles the direction.
    void _ckMirror(double y);
    // Terminal angles, counter-clockwise from *a0 in [0, 2 pi) to *a1 in [a0, a0 + 2 pi].
    // With full set, a sweep below 1e-6 becomes a full turn and the result is 1; else 0.
    int _ckGetTermAngle(double* a0, double* a1, int full) const;
    // (a1 - a0) r with full-circle treatment.
    double ckCalLength() const;
    // Parameter span: 2 pi (the angle about the centre).
    double _ckGetDeltaT() const;
    // The centre (zero radius, 1), the four axis points (full circle, 4, also without out),
    // else the point at the middle angle (1).
    int ckGetMiddleVts(tagDVT2D* out) const;
    // The point at the middle angle without full-circle treatment; 1.
    int coGetChkPoint(tagDVT2D* out) const;
    // The exact extent (quadrant extremes passed by the sweep).
    void ckCalReg2D(CKDReg2D* reg) const;
    // 1 when pt lies within radius + tol of the centre and inside the sweep (1e-6 slack).
    int ckIsInSide(const tagDVT2D* pt, double tol) const;
    // The sweep test of ckIsInSide alone.
    int _ckIsInArc(const tagDVT2D* pt) const;
    // Crossings with the horizontal line at y that lie on the arc into out[2]; 0, 1 or 2.
    int ckCalCrossVt(double y, tagDVT2DMN* out) const;
    // Radius shrinks (side towards the centre) or grows by d; 0 and unchanged when the new
    // radius would be below 1e-6.
    int ckOffset(int side, double d);
    // Exchanges start and end and toggles the direction.
    void ckReverseDir();
    // Start (index 0) or end becomes pt; refused (0) when pt equals either end within 1e-6.
    int ckChxTermVt(int index, const tagDVT2D* pt);
    // 1 when both records are equal byte for byte (60 bytes).
    int ckIsClone(const tagZlARC* o) const;
    // Centre, start, end; 3.
    int ckGetFeatureVts(tagDVT2D* out) const;
    // Centre, start, end and their count 3; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count) const;
    // The three record points in place, count 3, kind flag 1, kinds 0xFE, 0, 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag);
    // Centre, start, end; 3.
    int czGetAlignXVts(tagDVT2D* out) const;
    int czGetAlignYVts(tagDVT2D* out) const;
    // Point of the full circle on the ray from the centre through pt.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) const;
    // Unit tangent at pt along the arc's direction; 0 and (1, 0) at the centre.
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) const;
    // Hit test with the pick tolerance t: the circle's test inside the sweep (ckIsInSide with
    // t), else the start point, then the end point within t (*dist2 its squared distance).
    int ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const;
    // Crossings of the segment seg[2] with the arc into out[2] (when given), 0 to 2: with
    // within set only those on the segment and in the sweep (a sweep below 1e-6 is a full
    // turn), else those of the unbounded line with the whole circle.
    int ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int within) const;
    // Number of crossings on the segment and in the sweep (the limit is not used).
    int _ckSelectCross(const tagDVT2D* seg, int limit) const;
    // Polar angle of pt about the centre, in [0, 2 pi).
    double ckGetT(const tagDVT2D* pt) const;
    // Angle from t to pt along the arc's direction (forward for reverse 0); a difference in
    // (-1e-6, 0) is returned as it is, others are wrapped into [0, 2 pi). 2 pi for a null point.
    double ckGetDT(BYTE reverse, double t, const tagDVT2D* pt) const;
    // The piece a segment means (direction flipped when inverse). 1 for a part, 0 for the whole.
    int _ckGetSegEnt(_CZlSegk& seg, _CZlArc& out) const;
    // The point at the middle angle; 1.
    int _ckGetSegMiddleVt(tagDVT2D* out) const { return coGetChkPoint(out); }
    // Tracks of the arc cut at the points (used as given), ordered by their angle from the
    // start (direction 1) or, inverse, from the end (clockwise); n + 1.
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const;
    // The record with x and y exchanged; the direction inverted.
    void coSwXyGet(_CZlArc& out) const;
    // As the circle's (no crossing: 0 when the start lies in the rectangle, else -1).
    int coRegCutClip(const CKDReg2D& reg, _CZlArc* out) const;
    // Draws the arc on the surface; 1 (0 without a surface).
    int ckDraw(CKDC* dc) const;

    // Bodies shared with the elliptic arc, on the three head points (centre, start, end).
    static void s_ckMoveHead(tagDVT2D* head, double dx, double dy);
    static int s_ckGetHeadVts(const tagDVT2D* head, tagDVT2D* out);
    static int s_ckGetDrawExHeadVts(const tagDVT2D* head, tagDVT2D* out, int* count);
    static int s_ckChxTermVt(tagDVT2D* head, int index, const tagDVT2D* pt);
    // As _CZlLine::ckWriteSXF.
    int ckWriteSXF(sxf::ArcRec& rec, const tagDVT2D* origin) const;
};
