#pragma once
// Diameter dimension (type code 17; kinds 13 diameter, 16 and 22 hole diameter): a line
// through the centre with a mark at each end on the circle (hole kinds: from the circle to
// the hole's second point, one mark), auxiliary arcs to the measured arc on both sides, and
// the value text on or beyond the line or on a leader.

#include "db/text/dim.h"

#include <cstdint>

// The diameter point array and sizes (152 bytes in drawing files, written field by field).
struct _CZlDimd {
    static constexpr int kPtCn = 4;
    static constexpr int kImageSize = 152;

    // P0 centre, P1 first mark, P2 text point, P3 hole or leader point.
    tagDVT2D pts[kPtCn] = {};
    tagDVT2D leaderDir{0.0, 0.0};
    tagDVT2D auxPt[2] = {};    // P4, P5: measured-arc points the auxiliary arcs reach
    double termLength = 0.0;   // both marks (paper length)
    double shaftLength = 0.0;  // line beyond an outside mark
    double dimDistance = 0.0;  // gap of an auxiliary arc before the measured arc (arc length)
    double overshoot = 0.0;    // auxiliary arc beyond the mark (arc length)
    int32_t auxArcDir = 0;     // 1: counter-clockwise from the first mark to the measured arc

    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Diameter dimension.
class CZlDimd : public CZlDim {
public:
    enum : UINT {
        FIG_LINE = 1u << 24,                // dimension line
        FIG_AUX = (1u << 25) | (1u << 28),  // auxiliary arcs
        FIG_LEADER = 1u << 26,              // leader polyline
    };

    CZlDimd();
    CZlDimd(const CZlDimd& o);
    CZlDimd& operator=(const CZlDimd& o);
    ~CZlDimd() override;

    // 17.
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
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    void ckMakeDimText(CZlEntGrp* grp) override;
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int index) override;
    void _ckReCalcRDHLine(CZlEntGrp* grp, int index) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    tagDVT2D* ckGetVtVal() override;
    // Pieces of the dimension line (top bytes 0x01, 0x21) answer with the diameter line; the
    // leader (0x04) with its segment starting at the mark nearer to the pick.
    int _coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) override;
    tagDVT2D* _ckDimbdrPts() override;
    tagDVT2D* _ckDimbdrLeaderDir() override;
    DimRadLens _ckRadLens() override;

    // 0 for kinds other than 16, 22; else 1, 2 or 3 as for the hole radius.
    int ckGetHoleDir();
    // The four cached ends of the auxiliary arcs.
    void _ckGetAuxLineVts(tagDVT2D* out) const;
    // Ends of the auxiliary arc of a side (cached); 1 when it is to be drawn.
    int _ckCalcAuxLineVts(tagDVT2D* start, tagDVT2D* end, double s, int side);
    void ckGetDimentionVt(double w, double s, tagDVT2D* e0, tagDVT2D* e1);

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;

    // ---- points ----
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    // ---- transforms ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double f) override;

    // SXF output: "DIAMETER_DIMENSION", the text leader (db/sxf/sxf_write_dim_rad.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDimd m_dimd;
    tagDVT2D m_auxLine[4] = {}; // cached ends of the two auxiliary arcs

private:
    tagDVT2D m_paFeature[6] = {};
    BYTE m_paFlags[6] = {};
};
