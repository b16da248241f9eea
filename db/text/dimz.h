#pragma once
// Coordinate dimension (type code 71; kinds 24 origin, 25 both values, 26 one value): a point
// annotated with its coordinates from an origin. It keeps a second value text (the Y text, or
// the origin's second text) with its own box and value positions, and reads some attribute
// bytes as its own settings: the second switch shows the origin of kind 24, the second
// terminal byte is the coordinate mark (0 none, 1 circle, 2 cross) and the leader terminal
// byte the value format 0-6.

#include "db/text/dim.h"

// Coordinate dimension.
class CZlDimz : public CZlDim {
public:
    enum : UINT {
        FIG_LINE = 1u << 24,                 // dimension line
        FIG_MARK = (1u << 25) | (1u << 26),  // coordinate mark
        FIG_LEADER = 1u << 26,               // free text line
        FIG_AXIS = (1u << 24) | (1u << 29),  // origin: axis lines
        FIG_CIRCLE = (1u << 25) | (1u << 28) // origin: circles
    };

    CZlDimz();
    CZlDimz(const CZlDimz& o);
    CZlDimz& operator=(const CZlDimz& o);
    ~CZlDimz() override;

    // 71.
    int ckType() override;
    // ---- records (db/text/dim_records.cpp) ----
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;

    // Kind 24 with its origin switched off: no points, no selection, no figure, no text.
    bool ckIsHiddenOrigin() const { return m_dimAttr.m_byKind == 24 && !m_dimAttr.kmDimA_sw2(); }
    int ckValueFormat() const { return m_dimAttr.m_byLeaderTerm; }
    int ckMarkKind() const { return m_dimAttr.m_byTermEnd; }

    // ---- value texts ----
    // The X text; for kind 25 joined with the Y text in the value format.
    QString ckCalDimzValueStr(CZlEntGrp* grp, int endMark);
    // The combined text of a value format (full: full-width forms; endMark: U+E08C after
    // each part).
    static QString s_ckFormatDimzText(int format, bool full, const QString& x, const QString& y, bool endMark);
    // Box of the combined text at anchor into textBox.
    void ckCalDimzTextBox(CZlEntGrp* grp, const tagDVT2D* anchor);
    // Kind 24: the points of the X and Y texts of the origin o (p0 when null); 0 for other
    // kinds.
    int ckGetDimzOrgTextVt(CZlBase* base, tagDVT2D* out1, tagDVT2D* out2, const tagDVT2D* origin);
    // Standard reference offset and placement code of kinds 25 and 26 into the font.
    void _ckCalDimzStdTextRefOffset(CZlBase* base, double* x, double* y);
    // Enters a typed Y text (null or empty: the automatic text).
    void ckOpInDimValueStrY(CZlEntGrp* grp, const CZlDimExAttr* attr, const QString* typed);
    QString ckDimDisplayText(CZlEntGrp* grp, int selector) override;
    QString* ckValueText(int which) override;
    const tagDVT2D* _ckSecondTextBox() override;
    int ckGetValPostTop(int which) override;
    int ckGetValPostLast(int which) override;
    void ckSetValPost(int top, int last, int which) override;
    void ckClearValPost(int which) override;
    int ckIsValidValPost(int which) override;
    int ckIsValidValPos(int which) { return ckIsValidValPost(which); }

    // ---- geometry ----
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* unused) override;
    void ckMakeDimText(CZlEntGrp* grp) override;
    CZlSubGrp* ckCalcDrawFig(CZlEntGrp* grp) override;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // p2.
    tagDVT2D* ckGetVtVal() override;
    // The leader direction; 1.
    int ckGetHPDir(tagDVT2D* dir) override;
    // Turns p2 and p3 about p1 towards pt; 0 for kind 24.
    int ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int selector) override;
    int coIsSelPossible() override;
    // Kind 24: the two origin texts beside the axis arrows; others the value text.
    int ckDrawStr(CKDC* dc) override;
    // Kind 24: the origin texts turned by the print rotation; others the value text.
    int ckPrintStr(CKDC* dc) override;
    // Parameter ids 607-610 move p0-p3; 0 (changed) when p0 and p1 meet on kinds other than 24.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;

    // ---- attributes ----
    void ckPutCZlDimExAttr(const CZlDimExAttr* attr) override;
    void ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) override;
    int ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) override;
    int ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) override;

    // ---- points ----
    // p0-p3: 4 (kind 24 hidden: 0).
    int ckGetFeatureVts(tagDVT2D* out) override;
    // p0-p3 with their parameter marks (per-object storage, valid until the next call).
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // p0-p2 (kind 24 hidden: none, 0).
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    // ---- transforms ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double f) override;
    void _ckMdfAnnScale(CZlEntGrp* grp, double f);

    // SXF: the origin figure and its two labels (kind 24, 0 when the origin is hidden), or
    // the point mark, terminal, leader and value lines as primitives (db/sxf/sxf_write_ord.cpp).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    // p0 origin, p1 measured point, p2 text anchor, p3 leader end, then the leader direction.
    tagDVT2D m_pts[5] = {};
    double m_termLength = 0.0;
    double m_markHeight = 0.0;
    double m_overshoot = 0.0;
    QString m_yText;
    tagDVT2D m_yTextBox[4] = {};
    int m_yValPostTop = -1;
    int m_yValPostLast = -1;

protected:
    // The Y value text (selector 1) merged into an edited Y text; its length.
    int ckCalDimnValueStrY(CZlEntGrp* grp, QString* out);
    QString _ckGetFormatedDimText(CZlEntGrp* grp, const QString& x, const QString& y, int endMark);

private:
    // Automatic X and Y values before a transform, and their texts rewritten after it.
    void _ckRewriteTexts(CZlEntGrp* grp, const double* before);
    // The two origin texts of kind 24, on a surface or printed.
    int _ckDrawOrgTexts(CKDC* dc, bool print);
    tagDVT2D m_paFeature[4] = {};
    BYTE m_paKinds[4] = {};
};
