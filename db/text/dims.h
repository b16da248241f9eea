#pragma once
// Half dimension (type code 20; kinds 5 and 18): one measured point with one extension line
// and one terminal mark; the dimension line runs across the mirrored point and on under the
// value text, which shows the whole symmetric distance.

#include "db/text/dim.h"

// The half point array and sizes (192 bytes in drawing files, written field by field).
// Sizes are paper lengths.
struct _CZlDims {
    static constexpr int kPtCn = 9;
    static constexpr int kImageSize = 192;

    // P0 mirrored point, P1 measured point, P2, P3 their feet on the base line, P4 terminal
    // point, P5, P6 extension line, P7 span reference point, P8 far end of the line (text).
    tagDVT2D pts[kPtCn] = {};
    double dimDistance = 0.0; // gap before the extension line
    double span = 0.0;        // signed offset of the dimension line from the base line
    double overshoot = 0.0;   // extension line beyond the dimension line
    double termLength = 0.0;  // the one terminal mark
    double breakValue = 0.0;
    double shaftLength = 0.0; // line beyond an outside mark

    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Half dimension.
class CZlDims : public CZlDim {
public:
    enum : UINT {
        FIG_EXT = 1u << 25,                  // extension line
        FIG_LINE = (1u << 24) | (1u << 28),  // every piece of the dimension line
    };

    CZlDims();
    CZlDims(const CZlDims& o);
    CZlDims& operator=(const CZlDims& o);
    ~CZlDims() override;

    // 20.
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
    // New points (null: the own array); keep non-zero takes Q's base direction. 1.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    // Moves the dimension line through pt across P0-P1; 0 when P0 and P1 coincide.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) override;
    void ckMakeDimText(CZlEntGrp* grp) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // P8.
    tagDVT2D* ckGetVtVal() override;
    double ckGetDimBreak() override;
    void ckSetDimBreak(double value, int on) override;
    double ckGetDimSpan() override;
    // Pieces of the dimension line (top byte 0x11) answer with the whole symmetric line.
    int _coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) override;
    void ckDecDimLay(int n, double step) override;
    // Joined chains (db/text/dim_chain.cpp).
    CZlDim* ckInsertLayDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg) override;
    // Sign of the span from the side of the reference point r.
    using CZlDim::ckCalDimlSpan;
    void ckCalDimlSpan(int kind, int mode, tagDVT2D* pts, const tagDVT2D* r, double* b, double* sin,
                       double* cos, const double* prev) override;
    // The half family's span sign (half and ordinate kinds): b takes the side of r from the
    // base line through P2 (mode 0 vertical, 1 horizontal, 2 slanted: sin and cos of its angle).
    static void s_ckHalfSpanSign(int mode, const tagDVT2D* pts, const tagDVT2D& r, double* b, double* sin,
                                 double* cos);

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    void _ckRePutCZlDimAttr(int tier, int flag, double value);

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

    // Dimension-line points E0, E1 for text mode m around K (a: character width, w, h: text).
    void ckGetDimentionVt(int m, const tagDVT2D& k, double a, double w, double h, double s, tagDVT2D* e0,
                          tagDVT2D* e1) const;

    // SXF output: "LINEAR_DIMENSION" (db/sxf/sxf_write_dim_lin.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDims m_dims;
};
