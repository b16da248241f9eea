#pragma once
// NURBS curve entity (type code 58): a figure entity holding one NURBS curve that answers its
// geometric operations.

#include "db/core/ent_fig.h"
#include "db/geom/nurbs.h"

class CZlSpline;

// The free-curve entity. Its own validity word and the curve's extent bit are kept apart.
class CZlNurbs : public CZlEntFig {
public:
    CZlNurbs();
    ~CZlNurbs() override;
    CZlNurbs& operator=(const CZlNurbs&) = delete;

    // A new entity of the spline's attributes and its curve converted; null without points.
    static CZlNurbs* s_ckMakeNurbs(CZlSpline* spline);
    // The spline this curve came from (attributes, properties and parameter points copied);
    // null unless the curve can go back to a spline.
    CZlSpline* ckMakeMSpline();
    // Moves the first (which 0) or the last (which 1) through point.
    int ckChxTermVt(int which, const tagDVT2D* pt) { return m_nurbs.ckChxTermVt(which, pt); }
    // Draws the piece from 50 % to 80 % of the first span (a diagnostic).
    void _ckDrawClipTest(CKDC* dc);

    int ckType() override;
    int coIsValid() override;
    void coInvalidate() override;
    int coIsCloseGeo() override;
    using CZlEnt::ckRead;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWrite;
    using CZlEnt::ckWriteZil;
    // The common entity part, then the curve record.
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    // Nothing for revisions up to 10; else the common header (class value 28), then the curve record.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    void ckGetSegReg2D(_CZlSegk& seg, CKDReg2D* reg) override;
    double ckCalLength() override;
    double ckCalSegLength(_CZlSegk& seg) override;
    int ckGetSegMiddleVt(_CZlSegk& seg, tagDVT2D* out) override;
    tagDVT2D* ckGetTermVt() override;
    double ckGetT(const tagDVT2D* pt) override;
    double ckGetDT(BYTE flag, double t, const tagDVT2D* pt) override;
    double ckGetDeltaT() override;
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetMiddleVts(tagDVT2D* out) override;
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    int ckCalCrossVt(double y, CKVt2DMNAr& out) override;
    int ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) override;
    int czGetNearestSelfCrsPnt(const tagDVT2D* pt, tagDVT2D& out, double* dist) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelSeg(_CZlSegk& seg, const tagDVT2D* pt, int* part, double* dist) override;
    int ckDraw(CKDC* dc) override;
    void ckDrawSeg(CKDC* dc, _CZlSegk& seg) override;
    int ckIsCloneZlEnt(CZlEnt* other, UINT which) override;
    CZlSubEnt* ckGetSubEnt(_CZlSegk& seg) override;
    CZlEnt* ckGetSegEnt(_CZlSegk& seg, BYTE withAttr) override;
    int ckSelectCross(const tagDVT2D* line) override;
    tagDVT2D* ckGetKnotVt(int* count) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    tagDVT2D* _ckGetAnyVt(BYTE* closed) override;
    int ckCalGetSegPtrkAr(CZlPtrkGrp& out, _CkENT& ent, int n, tagDVT2D* pts) override;
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    int ckIsToArcAble() override;

    // The clip segment from p0 to p2 that respects self-crossings: both at one crossing give
    // its loop (parameter form); p1 chooses the direction; 0 for a zero-length open piece.
    int _ckGetClipSeg(const tagDVT2D* p0, const tagDVT2D* p1, const tagDVT2D* p2, _CZlSegk& seg, int ignored);
    // The piece from the end of the given side (1 the curve's end, 0 its start) to the nearest
    // of the points inside the curve; 0 when none lies inside.
    int _coGetCLipSegTm(int side, const CKVt2Ds& pts, _CZlSegk& seg);

    _CZlNurbs m_nurbs;

protected:
    // Attributes, flags, properties and trimmed pieces as CZlEntFig copies them; the curve deep.
    CZlNurbs(const CZlNurbs& o);
};
