#pragma once
// Large-arc dimension (type code 16; kinds 12 radius and 20 diameter): a jogged line of three
// segments from a point of the arc towards the centre, one terminal mark on the arc and the
// value text at the first corner.

#include "db/text/dim.h"

// The large-arc point array and sizes (96 bytes in drawing files, written field by field).
struct _CZlDimb {
    static constexpr int kPtCn = 5;
    static constexpr int kImageSize = 96;

    // P0 centre, P1 point of the arc (mark), P2 first corner (text point), P3 second corner,
    // P4 end of the line.
    tagDVT2D pts[kPtCn] = {};
    double termLength = 0.0;  // paper length
    double shaftLength = 0.0; // exchanged and annotation-scaled only

    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Large-arc dimension.
class CZlDimb : public CZlDim {
public:
    // Empty, the record cleared: the commands' work dimension, which they give its kind, marks
    // and points before ckChxEntPnt.
    CZlDimb();
    CZlDimb(const CZlDimb& o);
    CZlDimb& operator=(const CZlDimb& o);
    ~CZlDimb() override;

    // 16.
    int ckType() override;
    // ---- records (db/text/dim_records.cpp) ----
    // Oldest-layout record (db/file/records/v4_dim.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version record (db/file/records/oldv_dim.cpp).
    using CZlEnt::ckReadOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;

    // ---- re-computation ----
    // The radius family's re-computation with five points; 1.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    void ckMakeDimText(CZlEntGrp* grp) override;
    // Swings P1-P4 about P0 towards pt (the radius is kept); 1.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int index) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // P2.
    tagDVT2D* ckGetVtVal() override;
    // No text line of its own: (0, 0) and 0.
    int ckGetHPDir(tagDVT2D* dir) override;
    tagDVT2D* _ckDimbdrPts() override;
    DimRadLens _ckRadLens() override;

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;

    // ---- points ----
    // P0-P4: 5.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // The point array itself, 5 points.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    // ---- transforms ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // Font annotation-scaled, the reference offset scaled about the standard one in every
    // leader mode, the lengths scaled.
    void cvAnnScale(CZlEntGrp* grp, double f) override;

    // SXF output: "RADIUS_DIMENSION" and the jog (db/sxf/sxf_write_dim_rad.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDimb m_dimb;
};
