#pragma once
// Linear dimension (type code 12; kinds 0-2 standard, 3 and 4 run, 6 slanted): the distance
// between two measured points with a dimension line, two extension lines, terminal marks and
// a value text.

#include "db/text/dim.h"

#include <cstdint>
#include <memory>

// The linear point array and sizes (320 bytes in drawing files, written field by field).
// Sizes are paper lengths.
struct _CZlDiml {
    static constexpr int kPtCn = 13;
    static constexpr int kImageSize = 320;

    // P0, P1 measured points; P2, P3 base points; P4, P5 dimension-line ends; P6-P9 extension
    // lines (starts, ends); P10 text point; P11 second text point; P12 leader point.
    tagDVT2D pts[kPtCn] = {};
    tagDVT2D leaderDir{0.0, 0.0}; // text line of a free leader; (0, 0) unset
    tagDVT2D extDir{0.0, 0.0};    // unit direction of the first extension line
    double dimDistance = 0.0;     // gap before the extension lines
    double span = 0.0;            // signed offset of the dimension line from the base line
    double overshoot = 0.0;       // extension lines beyond the dimension line
    double termLengthStart = 0.0; // mark at P4
    double termLengthEnd = 0.0;   // mark at P5
    double leaderTermLength = 0.0;
    double slantAngle = 0.0;      // radians (kind 6)
    double breakValue = 0.0;
    double shaftLength = 0.0;     // line beyond an outside mark
    double shaftLength2 = 0.0;    // written with shaftLength, not read by the geometry

    // Little-endian image of kImageSize bytes, and back.
    void coToImage(BYTE* out) const;
    void coFromImage(const BYTE* in);
};

// Linear dimension.
class CZlDiml : public CZlDim {
public:
    // Piece flag words of the figure.
    enum : UINT {
        FIG_EXT = 1u << 25,                   // extension line
        FIG_LINE = 1u << 24,                  // whole dimension line
        FIG_PART = (1u << 24) | (1u << 29),   // dimension line from an end to the text gap or a shaft end
        FIG_INNER = (1u << 24) | (1u << 26),  // inner line of outside marks; leader along the line
        FIG_LEADER = 1u << 26,                // free-leader polyline
    };

    CZlDiml();
    CZlDiml(const CZlDiml& o);
    CZlDiml& operator=(const CZlDiml& o);
    ~CZlDiml() override;

    // 12.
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
    // A copy with its own previous span, property record, no parameter list and no figure.
    CKObjZil* ckDup(CZlEntGrp* grp) override;

    // ---- re-computation ----
    // New measured and base points (null: the own array); keep non-zero re-computes only. 1.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    // Moves the dimension line through pt; 0 when it has no length.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int unused) override;
    // Places the value text (reference offset, leader, direction).
    void ckMakeDimText(CZlEntGrp* grp) override;
    // The figure, or null when it has no piece.
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // P4 for leader mode 5, P5 for 4, else P10.
    tagDVT2D* ckGetVtVal() override;
    int ckGetHPDir(tagDVT2D* out) override;
    // The break value; 0 for kinds above 7.
    double ckGetDimBreak() override;
    void ckSetDimBreak(double value, int on) override;
    double ckGetDimSpan() override;
    void ckDecDimLay(int n, double step) override;
    // Joined chains (db/text/dim_chain.cpp).
    CZlDim* ckSplitDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg, int side, int) override;
    CZlDim* ckInsertLayDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg) override;
    // Takes over the second side of other, which follows this one in its chain.
    void ckMergeDim(const CZlDiml& other);
    // Sign of the span (b in/out) from the reference point r; mode 0 vertical, 1 horizontal, 2
    // oblique base line (sine and cosine of its angle out).
    using CZlDim::ckCalDimlSpan;
    void ckCalDimlSpan(int kind, int mode, tagDVT2D* pts, const tagDVT2D* r, double* b, double* sin,
                       double* cos, const double* prev) override;

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    // After a change of chain position.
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

    // ---- text on leaders ----
    // Free leader: mode, placement and offset from P12, P10 along dir.
    void ckCalRefOffset_LlinFree(CZlBase* base, const tagDVT2D& dir);
    // Leader along the dimension line towards c; the leader start goes to start.
    void ckCalRefOffset_LlinParl(CZlBase* base, const tagDVT2D& c, tagDVT2D* start);

    // The settings of a length parameter's figure: extension lines on, terminal marks inside
    // (the first only for symmetric kinds 1 and 3), no leader, break and clearances 0, marks of
    // 15 device units (the drawing's default on surface kinds 1 and 5).
    void _ckSetParamlAttr(CKDC* dc, int kind, int dcKind, double plotScale);

    // ---- statics ----
    // P2, P3 from P0, P1 on the base line through b along d.
    static void s_ckCalDimlBasePoint(tagDVT2D* pts, const tagDVT2D& d, const tagDVT2D& b);
    // P2, P4, P6, P8 turned about P0 and P3, P5, P7, P9 about P1 by the angle; P10 the middle
    // of P4, P5.
    static void s_ckCalSsltPnts(tagDVT2D* pts, double angle);
    // Parameter execution helpers over a point copy (db/text/dim_param.cpp): both extension
    // offsets equal; the slant side of kind 6; slanting again; the re-lay after the measured
    // segment turned; the general path (marks of the thirteen points, mode 0-3).
    static int s_ckIsSameDist_Mr_It(const tagDVT2D* pts);
    static int s_ckGetDstSsltDirFg(const tagDVT2D* pts);
    static void s_ckGetDstSsltPnts(tagDVT2D* pts, int dirFlag);
    static void s_reSetDimnDistBasePoint(int kind, const tagDVT2D* old, tagDVT2D* pts);
    int _ckExecuteParam(_CKParamExeInfo& info, const tagDVT2D* old, const tagDVT2D& F, tagDVT2D* pts, bool* marks,
                        const tagDVT2D& D, int mode, int same);

    // SXF output: "LINEAR_DIMENSION", then the leader of line modes 2 to 5 (db/sxf/sxf_write_dim_lin.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    _CZlDiml m_diml;
    std::unique_ptr<double> m_prevSpan; // span before the last tier or span change; one-shot

protected:
    // Dimension-line points E0, E1 for text mode m around M (a: character width, w, h: text).
    void ckGetDimentionVt(int m, const tagDVT2D& mid, double a, double w, double h, double s, tagDVT2D* e0,
                          tagDVT2D* e1) const;
    // The leader-aware wrapper of rotations and mirrors.
    template <class F> void textKeepingTransform(CZlEntGrp* grp, F&& work);
    // Reference offset turned with the dimension line from the old P4, P5.
    void turnParlOffset(const tagDVT2D& old4, const tagDVT2D& old5);
};
