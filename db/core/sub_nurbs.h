#pragma once
// NURBS piece of a composite curve (type code 314).

#include "db/core/sub_ent.h"
#include "db/geom/nurbs.h"

// A NURBS piece: one curve answering the piece's operations.
class CZlSubNurbs : public CZlSubEnt {
public:
    CZlSubNurbs();
    ~CZlSubNurbs() override;
    CZlSubNurbs(const CZlSubNurbs&) = delete;
    CZlSubNurbs& operator=(const CZlSubNurbs&) = delete;

    int ckType() override;
    int coIsCloseGeo() override;
    using CKObjZil::ckRead;
    using CKObjZil::ckReadZil;
    using CKObjZil::ckWrite;
    using CKObjZil::ckWriteZil;
    // The curve record (the same bytes for every file version).
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Flags 0, index -1, value 0 and a copy of the curve.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    double ckCalLength() override;
    tagDVT2D* ckGetTermVt() override;
    double ckGetDeltaT() override;
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    int ckCalCrossVt(double y, CKVt2DMNAr& out) override;
    int ckCalLnCrossVt(const tagDVT2D* seg, CKVt2Ds& out, int bounded) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckDraw(CKDC* dc) override;
    // A new NURBS entity with zeroed attributes and a copy of the curve.
    CZlEnt* ckCreateCZlEnt() override;
    void ckReverseDir() override;
    int ckIsInSide(const tagDVT2D* pt, double margin) override;
    int _ckSelectCross(const tagDVT2D* pts, int n) override;
    int ckGetDda(tagDVT2D* out, CKDC* dc) override;
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;

    _CZlNurbs m_nurbs;
};
