#pragma once
// The NURBS curve of free-curve entities, NURBS pieces and the spline's converted form:
// spans, evaluation, the adaptive subdivision into DDA points that drawing, hit tests,
// lengths and parameter look-ups work on, crossings, approximation by arcs, point queries,
// through-point editing, segments and pieces. No virtual table: the entity and the piece
// embed one and forward to it.

#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/crs.h"
#include "db/geom/karray.h"
#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <cstdint>
#include <vector>

namespace plat {
class CFile;
}
class CKDC;
class CKObjZil;
class CKVt2DMNAr;
class CKVt2Ds;
class CZlPtrkGrp;
class CZlSpline;
class _CKParamExeInfo;
struct _CZlPpp;
struct _CZlSegk;
struct _CkENT;
struct tyLINE_COFF;
namespace sxf {
struct SplineRec;
}

// A weighted (homogeneous) point.
struct tagDVT2DW {
    double x;
    double y;
    double w;
};

// Arcs and straight pieces of an approximation; a straight piece has radius 0.
class _CZlArcAr : public TKArray<_CZlArc> {};

// A non-NURBS curve a crossing solver works against: 1 line, 3 circle, 4 arc, 5 oval,
// 6 elliptic arc.
struct _CZlRefObj {
    int kind = 0;
    const void* obj = nullptr;

    // Crossings of the object with the line through seg[0], seg[1] into out (room for 2);
    // bounded 1 keeps the object as drawn, 0 takes the full carrier. Their number.
    int ckCalLnCrossVt(const tagDVT2D* seg, tagDVT2D* out, int bounded) const;
    // The object's own parameter of a point; 0 for other kinds.
    double ckGetT(const tagDVT2D& pt) const;
};

// One span of the DDA points: first and last point index, knot index, parameter range and
// the extent of the span's control polygon.
struct _CZlDdaPat {
    int first;
    int last;
    int k;
    double t0;
    double t1;
    CKDReg2D reg;
};
class _CZlDdaPatAr : public TKArray<_CZlDdaPat> {};

// A NURBS curve in the plane. Copies are made with _ckCopy_Nurbs only.
class _CZlNurbs {
public:
    // Curve flags.
    enum : WORD { F_CLOSE = 0x0001, F_SPLINE = 0x0008, F_MODIFIED = 0x8000 };

    _CZlNurbs();
    ~_CZlNurbs();
    _CZlNurbs(const _CZlNurbs&) = delete;
    _CZlNurbs& operator=(const _CZlNurbs&) = delete;

    // ---- construction and storage ----
    void _ckFreeAll();
    // Drops every cache: extent, DDA points, deviation table, crossing records.
    void ckInvalidTmp();
    // The stored record, little-endian, field by field.
    void ckWrite(plat::CFile* file) const;
    // Reads the record; 0 (curve left empty) when a count is negative, does not fit the bytes
    // left, the knot count is not n + p + 1, the degree is 0 or not below n, the knots
    // decrease, a coordinate or knot is not finite or beyond 1e100, or a weight lies outside
    // [1e-100, 1e100].
    int ckRead(plat::CFile* file);
    // Deep copy of everything into dest.
    void _ckCopy_Nurbs(_CZlNurbs& dest) const;
    // Same flags, kind, degree, counts and byte-equal control points, knots and weights.
    int ckIsClone(const _CZlNurbs* other) const;
    // Sets the geometry (weights may be null); caches dropped. False when the counts do not
    // make a valid curve.
    bool ckSetCurve(int degree, int nCtrl, const tagDVT2D* ctrl, const double* weights, int nKnot,
                    const double* knots);

    // ---- spans ----
    double _ckGetT0() const;
    double _ckGetT1() const;
    double _ckGetDeltaT() const { return _ckGetT1() - _ckGetT0(); }
    int _ckGetKi(double t) const;
    int _ckGetKiEx(const tagDVT2D& pt);
    int ckGetPatchFirst(double& t0, double& t1) const;
    int ckGetPatchNext(int k, double& t0, double& t1) const;
    int _ckGetPatch(int k, double& t0, double& t1) const;
    int ckGetPatchCn() const;
    int _ckGetLastKi(int k) const;
    int _ckGetNextKi(int k) const;
    int _ckGetLastKiEx(int k) const;
    int _ckGetNextKiEx(int k) const;

    // ---- evaluation ----
    int ckCalVt(double t, int k, tagDVT2D* out) const;
    int ckCalVtDt(double t, int k, tagDVT2D* out) const;
    int ckCalVtEx(double t, tagDVT2D* out);
    int _ckDdaCalVt(double t, tagDVT2D* out);
    // The p + 1 control points from index first as weighted (W) and plain (Q) points.
    void _ckGetDeBoorQ(int first, tagDVT2DW* W, tagDVT2D* Q) const;
    static bool coIsDdaCrs() { return sm_uFlagNurbCrs == 0; }
    static double& theDdaReqTolr();
    static double& theDdaReqTolrp2();
    static UINT sm_uFlagNurbCrs; // non-zero: exact evaluation and the patch crossing method

    // ---- subdivision ----
    int ckCalDda();
    // The points of one span; scale multiplies the subdivision band (0: the curve's own).
    void ckCalDdaPatch(double t0, double t1, int k, int s, std::vector<tagDVT2DN>& out, double scale = 0.0);
    // The factor of the subdivision band: the square of the curve's size below 1 mm, else 1,
    // and never so small that the band falls below the rounding of the coordinates.
    double _ckDdaBandScale() const;
    static int ckGetPatchDivPw(int spans);
    double _DdaN2T(int n) const;
    double _DdaGetT(int i, const tagDVT2D* pt);
    int _ckGetSkipTolrPw(double tol2) const;
    // Points to draw at the squared deviation tol2 (0: all); the list is left as it was when
    // there are fewer than two.
    void _ckGetDrawPoly(CKVt2Ds& list, double tol2);

    // ---- entity-level geometry ----
    void ckCalReg2D(CKDReg2D* reg);
    int ckGetReg2D(CKDReg2D* reg);
    void ckCalReg2DPatch(int first, CKDReg2D& reg) const;
    int ckDraw(CKDC* dc);
    int ckGetDda(tagDVT2D* out, CKDC* dc);
    int ckSelect(const tagDVT2D* pt, int* index, double* dist2);
    int ckSelectCross(const tagDVT2D* line);
    double ckCalLength();
    int ckIsInSide(const tagDVT2D* pt, double tol);
    int ckCalCrossVt(double y, CKVt2DMNAr& out);
    bool _ckIsClose() const;
    bool _ckIsCloseNurb() const { return (m_wFlag & F_CLOSE) != 0; }
    bool _isLine() const { return m_knots.empty() && m_nThrough == 2 && m_through.size() >= 2; }
    bool _isModified() const { return (m_wFlag & F_MODIFIED) != 0; }
    void _setModified() { m_wFlag |= F_MODIFIED; }
    tagDVT2D* ckGetTermVt();
    tagDVT2D* _ckGetThroughPoint(int& count);
    int ckGetFeatureVts(tagDVT2D* out);
    int czGetAlignXVts(tagDVT2D* out) const;
    int czGetAlignYVts(tagDVT2D* out) const { return czGetAlignXVts(out); }
    int ckGetDrawExVts(tagDVT2D* out, int* count);
    tagDVT2D* ckGetPaFeatureVts(int* count, BYTE** kinds, int* flags);
    tagDVT2D* ckGetKnotVt(int* count);
    tagDVT2D* ckGetMovKnots(int* count) { return ckGetKnotVt(count); }
    void ckMove(double dx, double dy);
    void ckScale(const tagDVT2D* base, double f);
    void ckRotate(const tagDVT2D* base, double sin, double cos);
    void _ckMirror(double y);
    void ckReverseDir();

    // ---- spline conversions ----
    void _ckMSpline2Nurbs(const CZlSpline& spline);
    void _ckReMSpline2Nurbs();
    bool _CanBack2MSpline() const { return m_sSrcKind == 9 && !_isModified(); }
    void _ckNurbs2MSpline(CZlSpline& spline) const;

    // ---- crossings (DDA method by default, patch method while sm_uFlagNurbCrs is set) ----
    int ckCalNurbCrossVt(CKObjZil* obj, CKVt2Ds& out, int bounded);
    int _ckCalDdaCrVt_RefObj(const _CZlRefObj& ref, const CKDReg2D& objReg, _CZlCrsAr& out, int bounded);
    int _ckCalDdaCrVt_Nurb(_CZlNurbs& other, _CZlCrsAr& out);
    int _ckGetDdaPat(_CZlDdaPatAr& out);
    int _ckCalCrossVt_Ln(const tagDVT2D* line, _CZlCrsAr& out, int bounded);
    int _ckCalCrossVt_RefObj(const _CZlRefObj& ref, const CKDReg2D& objReg, _CZlCrsAr& out, int bounded);
    int _ckCalCrossVt_Nurb(_CZlNurbs& other, _CZlCrsAr& out);
    int _ckCalCrossVt_LnEx(int k, const tyLINE_COFF& line, _CZlCrsAr& out);
    int _ckCalCrossVtSelf(_CZlCrsAr& out);
    int _ckCalCrossVtSelf(CKVt2Ds& out);
    static double _ckDistp2Of_Bezier(int p, const tagDVT2D* poly);
    static double _ckCalCrossKnotT(double dx, double dy, const tagDVT2D& a, const tagDVT2D& x);
    int _ckGetNearPrjVtEx(const tagDVT2D* pt, const tagDVT2D* hint, const tagDVT2D* dir, tagDVT2D* out, int& k);
    int _ckNurbs2Arc(_CZlArcAr& arcs) const;

    // ---- division and pieces ----
    static void _ckDivNurbs(int homogeneous, const double* knots, int p, double t, const tagDVT2DW* in,
                            tagDVT2DW* left, tagDVT2DW* right, tagDVT2D* leftPts, tagDVT2D* rightPts);
    void _ckGetClipNurbSeg(int k, double t, tagDVT2D* leftPts, double* leftW, tagDVT2D* rightPts,
                           double* rightW) const;
    // The piece a segment means, into dest; 0 (dest empty) when it cannot be built.
    int _ckClipCopy_Nurbs(_CZlNurbs& dest, _CZlSegk& seg);

    // ---- queries ----
    double ckGetT(const tagDVT2D* pt);
    double ckGetDT(BYTE which, double t, const tagDVT2D* pt);
    void _ckGetIndexT_INC(int n, const tagDVT2D* pts, double* params, int* order);
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out);
    int coGetNearPrjVt(const tagDVT2D* pt, const tagDVT2D* hint, tagDVT2D* out);
    int coGetTgnVtEx(const tagDVT2D* linePt, const tagDVT2D* hint, const tagDVT2D* dir, tagDVT2D* out);
    int coGetTgnVtLineTA(double angle, double length, const tagDVT2D* hint, tagDVT2D* outStart,
                         tagDVT2D* outEnd, tagDVT2D* outTouch);
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* out);

    // ---- through-point editing ----
    int ckChxKnotVt(int i, const tagDVT2D* pt);
    int ckChxTermVt(int which, const tagDVT2D* pt);
    int _ckShiftCtrlVt(int i, const tagDVT2D& delta);
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    void _ckExecuteParamCtrl(_CKParamExeInfo& info, int a, int b);

    // ---- segments ----
    int _ckGetSegT01(_CZlSegk& seg, double& t0, double& t1);
    void _ckGetSegEnt(_CZlSegk& seg, _CZlNurbs& dest);
    double ckCalSegLength(_CZlSegk& seg);
    void ckDrawSeg(CKDC* dc, _CZlSegk& seg);
    int ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int* index, double* dist2);
    void ckGetSegReg2D(_CZlSegk& seg, CKDReg2D* reg);
    int _ckGetSegMiddleVt(tagDVT2D* out);
    int ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out);
    int ckCalGetSegPtrkAr(CZlPtrkGrp& grp, _CkENT& ent, int count, const tagDVT2D* cuts);
    int _ckGetSegPtrkAr(CZlPtrkGrp& grp, _CkENT& ent, int count, const tagDVT2D* cuts, const double* params,
                        const int* order);

    // ---- SXF output (db/sxf) ----
    // Fills an SXF spline record whose header is set with the control points (minus the
    // origin) and the open/closed flag, and writes it; 1 when the library took it.
    int ckWriteSXF(sxf::SplineRec& rec, const tagDVT2D* origin) const;

    // ---- diagnostics ----
    void _ckDrawDiv(CKDC* dc);
    void _ckDrawDivPatch(CKDC* dc, double t0, double t1, int k);

    // ---- data ----
    int degree() const { return m_wDeg; }
    int ctrlCount() const { return int(m_ctrl.size()); }
    int knotCount() const { return int(m_knots.size()); }
    bool isRational() const { return !m_weights.empty(); }
    int ddaCount() const { return int(m_dda.size()); }
    const tagDVT2DN* ddaPoints() const { return m_dda.empty() ? nullptr : m_dda.data(); }
    int ddaPw() const { return m_nPw; }
    // True when the knots and degree make spans that can be evaluated.
    bool _hasSpans() const;

    WORD m_wFlag = 0;      // F_CLOSE, F_SPLINE, F_MODIFIED
    short m_sSrcKind = 0;  // type code of the entity the curve was built from (9 spline)
    WORD m_wState = 0;     // bit 0 extent valid, bit 1 crossing records valid
    WORD m_wDeg = 0;       // degree p
    int32_t m_nThrough = 0; // number of through points in use
    int32_t m_nReserved = 0;
    double m_dReserved[3] = {0.0, 0.0, 0.0};
    tagDVT2D m_vTan0{0.0, 0.0};
    tagDVT2D m_vTan1{0.0, 0.0};
    tagDVT2D m_vTerm[2] = {{0.0, 0.0}, {0.0, 0.0}};
    std::vector<double> m_knots;
    std::vector<double> m_weights; // empty for a non-rational curve
    std::vector<tagDVT2D> m_ctrl;
    std::vector<tagDVT2D> m_through;
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    std::vector<tagDVT2DN> m_dda;
    int m_nPw = 0;
    std::vector<double> m_dev; // per level, the largest squared deviation met
    _CZlCrsAr m_crs;

private:
    void _ckRepCalDdaPatch(double a, double b, int k, const tagDVT2D& A, const tagDVT2D& B, int na, int nb,
                           int level, double scale, std::vector<tagDVT2DN>& out);
    // Through points after a rebuild or edit: control points and knots from the through points.
    void _ckBuildSplineForm(bool closed, int nThrough, const tagDVT2D* q);
};
