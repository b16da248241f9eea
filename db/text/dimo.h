#pragma once
// Ordinate dimension (type code 14; kind 7): the distance of a measured point from an origin
// along a base direction, written at the end of an extension line that may end in a shift
// line; the value text is shifted by whole character cells so that the decimal points of a
// row line up.

#include "db/text/dim.h"

// The ordinate point array and sizes (200 bytes in drawing files, 192 without termLength
// below revision 16; written field by field). Sizes are paper lengths.
struct _CZlDimo {
    static constexpr int kPtCn = 9;
    static constexpr int kImageSize = 200;
    static constexpr int kImageSizeOld = 192;

    // P0 origin, P1 measured point, P2, P3 their feet on the base line, P4 end of the
    // extension line on the dimension line, P5 its start, P6 end of the shift line, P7 span
    // reference point, P8 text point.
    tagDVT2D pts[kPtCn] = {};
    double dimDistance = 0.0;  // gap between P1 and the extension line
    double span = 0.0;         // signed offset of the dimension line from the base line
    double overshoot = 0.0;    // from P6 to the text along the extension
    double shiftLength = 0.0;  // shift line beyond P4
    double shiftHeight = 0.0;  // signed sideways offset of the shift line
    double breakValue = 0.0;
    double termLength = 0.0;   // terminal mark of ordinate mode 2

    // size is kImageSize or kImageSizeOld (termLength left out, and 0 when read).
    // Text alignment: the shift line's length and its sideways offset (paper lengths).
    void ckChxDimoShifts(double shiftBase, double textShift) {
        shiftLength = shiftBase;
        shiftHeight = textShift;
    }
    void coToImage(BYTE* out, int size = kImageSize) const;
    void coFromImage(const BYTE* in, int size = kImageSize);
};

// Ordinate dimension. The attribute byte of the first terminal holds the mould digits, that of
// the second the terminal kind of ordinate mode 2.
class CZlDimo : public CZlDim {
public:
    enum : UINT {
        FIG_LINE = 1u << 24, // extension, shift and text line
        FIG_BASE = 1u << 25, // line from the origin's direction line (mode 2)
        FIG_TERM = 1u << 28, // terminal mark (mode 2)
    };

    CZlDimo();
    CZlDimo(const CZlDimo& o);
    CZlDimo& operator=(const CZlDimo& o);
    ~CZlDimo() override;

    // 14.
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

    // The value is at most 1e-6: the origin dimension.
    int ckIsOrigin();
    int ckMouldDigits() const { return m_dimAttr.m_byTermStart; }

    // ---- re-computation ----
    // New points (null: the own array, keep set); the text direction follows the extension
    // when keep is set or the base direction turned with equal offsets. 1.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    // P4, P5, P6, P8 and, for leader mode 0, the text placement; 0 (P6 and P8 unchanged) when
    // no extension direction can be found.
    int ckCalDimoVts(CZlEntGrp* grp, tagDVT2D* pts);
    // P8 from the extension direction u and the reference offset (x, y) of the text; the
    // placement code (ordinate mode 0: 1 or 7, else 2 or 8).
    int ckCalDimoTextPoint(CZlEntGrp* grp, tagDVT2D* pts, const tagDVT2D& u, double* x, double* y);
    // a moved cells text cells along the unit direction u (code 8: scaled by the decimal ratio).
    static tagDVT2D s_ckCalDimoExtend(CZlBase* base, const tagDVT2D& u, const tagDVT2D& a, int cells, double cw,
                                      double cs, int point, int code);
    // Far end of the line under a text of length w (modes 1 and 2: P8).
    tagDVT2D ckGetDimentionVt(int mode, double w);
    void ckMakeDimText(CZlEntGrp* grp) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // Moves the dimension line to the foot of pt on P1-P8 (base line with it); 1.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) override;
    // Side of the shift line after a rotation or mirror.
    void _ckMovDimoSftH();
    // P8.
    tagDVT2D* ckGetVtVal() override;
    double ckGetDimBreak() override;
    void ckSetDimBreak(double value, int on) override;
    double ckGetDimSpan() override;
    // The half family's span sign.
    using CZlDim::ckCalDimlSpan;
    void ckCalDimlSpan(int kind, int mode, tagDVT2D* pts, const tagDVT2D* r, double* b, double* sin,
                       double* cos, const double* prev) override;
    // A new ordinate dimension of pt from the same origin; null when pt lies on this one's
    // extension line.
    CZlDim* ckSplitDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg, int, int) override;
    // Text alignment: origin, base point P2 and span reference P7 agree with other's.
    int ckIsAlignAble(CZlDimo* other);
    // Unit direction of the extension line, else from P1's foot on the base line to P7; 0
    // when neither has a length.
    int _ckGetDimoDir(tagDVT2D* dir);

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;

    // ---- points ----
    // P0-P6, P8: 8.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // P0-P6 (the record's own array).
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // Mode bit 0: P1-P4, P6, P8; else P0-P6, P8.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // The grip on the first leader leg longer than 1e-6, else the dimension's.
    int czGetCtrlVt(CKVt2DMNAr& out) override;

    // ---- transforms ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double f) override;
    void _ckMdfAnnScale(double f);

    // SXF: the leader "POLYLINE" and the value "TEXT" (db/sxf/sxf_write_ord.cpp).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDimo m_dimo;
    // The leader's four vertices (P5, P4, P6, end of the text line) of the last figure.
    tagDVT2D m_legs[4] = {};
};
