#pragma once
// Radius dimension (type code 15; kinds 10 from the centre, 11 from the arc outwards, 19 and
// 23 hole radius): a line from the centre (or the arc) with one terminal mark on the arc,
// an optional auxiliary arc to the measured arc, and the value text on or beyond the line
// or on a leader.

#include "db/text/dim.h"

#include <cstdint>

// The radius point array and sizes (136 bytes in drawing files, written field by field).
struct _CZlDimr {
    static constexpr int kPtCn = 4;
    static constexpr int kImageSize = 136;

    // P0 centre, P1 point of the arc (mark), P2 text point, P3 hole or leader point.
    tagDVT2D pts[kPtCn] = {};
    tagDVT2D leaderDir{0.0, 0.0}; // text line of a leader
    tagDVT2D auxPt{0.0, 0.0};     // P4: the point of the measured arc the auxiliary arc reaches
    double termLength = 0.0;      // paper length
    double shaftLength = 0.0;     // line beyond an outside mark
    double dimDistance = 0.0;     // gap of the auxiliary arc before the measured arc (arc length)
    double overshoot = 0.0;       // auxiliary arc beyond the mark (arc length)
    int32_t auxArcDir = 0;        // non-zero: counter-clockwise from the mark to the measured arc

    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Radius dimension.
class CZlDimr : public CZlDim {
public:
    enum : UINT {
        FIG_LINE = (1u << 24) | (1u << 28), // radius line
        FIG_AUX = (1u << 25) | (1u << 28),  // auxiliary arc
        FIG_LEADER = 1u << 26,              // leader polyline
    };

    CZlDimr();
    CZlDimr(const CZlDimr& o);
    CZlDimr& operator=(const CZlDimr& o);
    ~CZlDimr() override;

    // 15.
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
    // The radius family's re-computation on the own array; 1.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    void ckMakeDimText(CZlEntGrp* grp) override;
    // Turns P1-P3 about P0 towards pt and re-fits to the arc entity at index; 1.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int index) override;
    void _ckReCalcRDHLine(CZlEntGrp* grp, int index) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // P2.
    tagDVT2D* ckGetVtVal() override;
    tagDVT2D* _ckDimbdrPts() override;
    tagDVT2D* _ckDimbdrLeaderDir() override;
    DimRadLens _ckRadLens() override;

    // 0 for kinds other than 19, 23; 1 P3 beyond P1 on the ray from P0, 2 P3 nearer to P1
    // than P0 is, else 3.
    int ckGetHoleDir();
    // The cached ends of the auxiliary arc.
    void _ckGetAuxLineVts(tagDVT2D* start, tagDVT2D* end) const;
    // Ends of the auxiliary arc (cached); 1 when it is to be drawn.
    int _ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s);
    // Radius line E0-E1 for the text length w and plot scale s.
    void ckGetDimentionVt(double w, double s, tagDVT2D* e0, tagDVT2D* e1);

    // The settings of a radius parameter's figure (the length parameter's rule, one mark).
    void _ckSetParamrAttr(CKDC* dc, int dcKind, double plotScale);

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;

    // ---- points ----
    int ckGetFeatureVts(tagDVT2D* out) override;
    // P0, P1, P2, P4 (per-object storage, valid until the next call).
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    // ---- transforms ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double f) override;

    // SXF output: an outside text line, "RADIUS_DIMENSION", the text leader (db/sxf/sxf_write_dim_rad.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDimr m_dimr;
    tagDVT2D m_auxLine[2] = {}; // cached start and end of the auxiliary arc

private:
    tagDVT2D m_paFeature[4] = {};
};
