#pragma once
// Chamfer dimension (type code 18; kinds 14 and 21): a leader starting with a terminal mark
// on the chamfer (or on its extension, joined to the nearer chamfer end by an extension line)
// and carrying the value text, straight on through the text point or bending into a free
// text line.

#include "db/text/dim.h"

// The chamfer point array and sizes (136 bytes in drawing files, written field by field).
// Sizes are paper lengths.
struct _CZlDimc {
    static constexpr int kPtCn = 5;
    static constexpr int kImageSize = 136;

    // P0, P1 chamfer ends; P2 leader start (mark); P3 text point (knee); P4 start of the free
    // text line.
    tagDVT2D pts[kPtCn] = {};
    tagDVT2D leaderDir{0.0, 0.0}; // free text line; (0, 0) unset
    tagDVT2D extBase{0.0, 0.0};   // P5: the chamfer end the extension line starts from
    double termLength = 0.0;
    double dimDistance = 0.0;     // gap before the extension line
    double overshoot = 0.0;       // extension line beyond P2

    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Chamfer dimension.
class CZlDimc : public CZlDim {
public:
    enum : UINT {
        FIG_LEADER = 1u << 26, // leader polyline
        FIG_EXT = 1u << 25,    // extension line
    };

    CZlDimc();
    CZlDimc(const CZlDimc& o);
    CZlDimc& operator=(const CZlDimc& o);
    ~CZlDimc() override;

    // 18.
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
    // Moves the leader start to the foot of pt on the chamfer line (the chamfer's middle when
    // the foot lies on it); 1.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // P3.
    tagDVT2D* ckGetVtVal() override;
    // The free line's direction (leader modes above 1), else the unit vector from P2 to P3;
    // (0, 0) and 0 when P2 and P3 coincide.
    int ckGetHPDir(tagDVT2D* dir) override;
    tagDVT2D* _ckDimbdrPts() override;
    tagDVT2D* _ckDimbdrLeaderDir() override;
    DimRadLens _ckRadLens() override;

    // Extension line from P5 (shortened by dimDistance) to overshoot past P2, cached; 1 when
    // P2 and P5 are apart.
    int _ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s);
    // The leader polyline for the text length w: its points into out, their count.
    int ckGetDimentionVt(double w, int* n, tagDVT2D* out);

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;

    // ---- points ----
    // P0-P4, P5, the extension line's end and start: 8.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // P0, P1, P2, P3, P5 (per-object storage, valid until the next call).
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    // ---- transforms ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double f) override;

    // SXF output: "LABEL", then the extension line (db/sxf/sxf_write_dim_lin.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDimc m_dimc;
    tagDVT2D m_auxVts[2] = {}; // cached start and end of the extension line

private:
    tagDVT2D m_paFeature[5] = {};
    BYTE m_paKinds[5] = {0, 0, 253, 253, 0};
};
