#pragma once
// Angle dimension (type code 13; kinds 8 and 9): a dimension arc about the vertex between two
// legs, a terminal mark at each end, an extension line along each leg and the value text at
// the middle of the arc or on a leader.

#include "db/text/dim.h"

class CZlLine;

// The angle point array and sizes (256 bytes in drawing files, written field by field); the
// arc-length dimension reads the same record.
struct _CZlDima {
    static constexpr int kPtCn = 11;
    static constexpr int kImageSize = 256;

    // P0 vertex, P1, P2 leg points, P3, P4 arc ends, P5, P6 extension starts, P7, P8
    // extension ends, P9 text point, P10 leader point.
    tagDVT2D pts[kPtCn] = {};
    tagDVT2D leaderDir{0.0, 0.0};
    double dimDistance = 0.0;
    double spacing = 0.0;
    double overshoot = 0.0;
    double termLengthStart = 0.0; // mark at P3
    double termLengthEnd = 0.0;   // mark at P4
    double leaderTermLength = 0.0;
    double shaftLength = 0.0;
    double shaftLength2 = 0.0;

    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Angle dimension.
class CZlDima : public CZlDim {
public:
    enum : UINT {
        FIG_EXT = 1u << 25, // extension line
    };

    CZlDima();
    CZlDima(const CZlDima& o);
    CZlDima& operator=(const CZlDima& o);
    ~CZlDima() override;

    // 13.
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
    // Q's P0-P4 taken (null: the own array), extension lines, text point, text; 1.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* legs) override;
    // Parameter execution (db/text/dim_param.cpp). s_ckSetDimaPnt re-lays the arc (points 3,
    // 4) after the vertex and sides moved: 1, -1 degenerate, 0 the second side on the vertex.
    static int s_ckSetDimaPnt(const tagDVT2D* old, tagDVT2D* pts);
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    void ckMakeDimText(CZlEntGrp* grp) override;
    // The arc through pt; 0 when pt lies on the vertex.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // P9.
    tagDVT2D* ckGetVtVal() override;
    int ckGetHPDir(tagDVT2D* out) override;
    tagDVT2D* _ckDimbdrLeaderDir() override;

    // Arc ends P3, P4 on the legs at the distance of r from P0.
    static void s_ckDimaBasePoint(tagDVT2D* pts, const tagDVT2D& r);
    // Centre of the drawn arc and its radius.
    tagDVT2D ckGetVtNtCent(double* radius);
    // End of a leader running on along the arc (leader modes 4, 5).
    tagDVT2D ckGetVtParlHP();
    // Both legs found as line entities: their ends (nearer the arc end first) into out[4],
    // construction flags into clines; 1.
    int ckGetDimaMrLines(CZlEntGrp* grp, tagDVT2D* out, int* clines);
    // Extension lines of pts along the legs (four points, or null); setSw re-decides the
    // switches; keep[i] starts side i at its leg point.
    void ckCalDimaHLs(CZlEntGrp* grp, tagDVT2D* pts, const tagDVT2D* legs, int setSw, const int* keep);
    // The same after finding the legs.
    void ckCalDimaHLs(CZlEntGrp* grp, int setSw, int useClines);
    // Extension lines, text point and leader point.
    void ckCalDimaVts(CZlEntGrp* grp, tagDVT2D* pts, const tagDVT2D* legs);
    int _ckCalDimaStdTextRefOffset(CZlBase* base, double* ox, double* oy, const tagDVT2D* pts);
    void _ckSetDimaTextDir(CZlBase* base, const tagDVT2D* pts, const tagDVT2D& t, double oy, double ox);
    // Ends E0, E1 of the gap in the arc and the points d0, d1 the marks point away from.
    void ckGetDimentionVt(int m, double w, double h, double d, tagDVT2D* e0, tagDVT2D* e1, tagDVT2D* d0,
                          tagDVT2D* d1);

    // ---- attributes (the bodies serve the arc-length dimension too) ----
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
    // Reference offset scaled about the standard one; lengths by f.
    void _ckMdfAnnScale(CZlEntGrp* grp, double f);

    // SXF output: "ANGULAR_DIMENSION", tails, the text leader (db/sxf/sxf_write_dim_ang.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDima m_dima;

protected:
    // The two sides exchanged (points, lengths, mark kinds, switches).
    void swapSides();
};
