#pragma once
// Plain data of geometric tolerancing: datum texts and datum references, the rows of a
// tolerance frame, the frame's text attributes and comments, the frame data, the leader data
// of tolerance leaders and datums, and a datum's label data; their file records, copies,
// comparison, row operations, merging and the frame layout (db/special/toler_layout.cpp).
//
// Sizes of the annotation (row height, margin, terminator size, link length, extension gap and
// overshoot, box size) are paper millimetres; users multiply them by the drawing's plot scale.
// Cell widths cache a measurement: 0 not measured, positive measured (cleared by
// _coInvalidTmp), negative a fixed width whose absolute value is used and never cleared.

#include "db/draw/mcolor.h"
#include "db/geom/dvt2d.h"
#include "db/geom/vt2d.h"
#include "db/text/font.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace plat {
class CFile;
}
class CKDC;
class CKDReg2D;
class CZlBase;
class CZlSubGrp;

// One datum text: the letters and a circled material-condition letter code (0 none, 1-5).
class _CMtDatum {
public:
    void ckSetDatum(const QString& text, BYTE form) {
        m_str = text;
        m_byForm = form;
    }
    void ckEmpty() {
        m_str.clear();
        m_byForm = 0;
    }
    // The text into out; 0 when it is empty.
    int coGetDatumStr(QString& out) const {
        out = m_str;
        return m_str.isEmpty() ? 0 : 1;
    }
    // Texts equal character for character and equal form codes.
    int ckIsSameD(const _CMtDatum& o) const { return (m_str == o.m_str && m_byForm == o.m_byForm) ? 1 : 0; }

    // u8 form, u8 reserved, the string field.
    void ckWrite(plat::CFile* file, int revision) const;
    // 0 on a short read (the datum then holds what arrived).
    int ckRead(plat::CFile* file, int revision);

    // Width of the text ("-" in front when dashed) with its mark, in the scaled font F.
    double _coGetWidthD(CZlBase* db, const _CZlFont& F, int dashed) const;
    // Draws the text at q (font reference point) and its mark; the advance along the font
    // direction.
    double _ckDrawKer(CKDC* dc, CZlBase* db, const tagDVT2D& q, const _CZlFont& F, int dashed) const;

    QString m_str;
    BYTE m_byForm = 0;
};

// One datum reference cell: the first datum, the cell width cache and an optional common
// datum (drawn after the first, preceded by "-"). Copies are deep.
class _CMrDatum : public _CMtDatum {
public:
    _CMrDatum() = default;
    _CMrDatum(const _CMrDatum& o) { *this = o; }
    _CMrDatum& operator=(const _CMrDatum& o);
    _CMrDatum(_CMrDatum&&) noexcept = default;
    _CMrDatum& operator=(_CMrDatum&&) noexcept = default;

    // Sets the first datum, clears the width cache, and creates, updates or (commonText empty)
    // deletes the common datum.
    void ckSetDatum(const QString& text, BYTE form, const QString& commonText, BYTE commonForm);
    using _CMtDatum::ckSetDatum;
    // Texts, form, width and common datum cleared.
    void ckEmpty();
    _CMtDatum* thisDatumCom() const { return m_pCom.get(); }
    void _coInvalidTmp() {
        if (m_dWidth > 0.0) m_dWidth = 0.0;
    }
    // Appends the first and the common datum text when not empty (each once with unique);
    // the list's count.
    int coGetDatumList(QStringList& list, QString& work, int unique) const;
    // First datums equal and common datums both absent or equal.
    int ckIsSameD(const _CMrDatum& o) const;

    // Cell width with smallest width R and margin M (cached); pad receives the left pad of
    // the text when given.
    double coGetWidthK(CZlBase* db, const _CZlFont& F, double R, double M, double* pad);
    // Draws the cell's texts from q (the cell's left end on the row's middle line); the cell
    // width.
    double ckDraw(CKDC* dc, CZlBase* db, const tagDVT2D& q, const _CZlFont& F, double pad) const;

    // The datum, f64 width, u8 common flag, the common datum when the flag is set.
    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);

    double m_dWidth = 0.0;
    std::unique_ptr<_CMtDatum> m_pCom;
};

// Empty tag base of the datum arrays and of the frame entity.
class _CCToler {};

// The datum references of one row in cell order. Element access outside the array stops the
// program as the point lists do (db/geom/karray.h): callers check the index first, or use
// _CMbTolerD::theDtmAt, which refuses a bad index.
class _CMrDatumAr : public _CCToler {
public:
    int GetSize() const { return int(m_ar.size()); }
    _CMrDatum& ElementAt(int i) {
        if (i < 0 || i >= GetSize()) tvdb::arrayIndexFault(i, GetSize());
        return m_ar[size_t(i)];
    }
    const _CMrDatum& GetAt(int i) const {
        if (i < 0 || i >= GetSize()) tvdb::arrayIndexFault(i, GetSize());
        return m_ar[size_t(i)];
    }
    int Add(const _CMrDatum& d) {
        m_ar.push_back(d);
        return int(m_ar.size()) - 1;
    }
    void RemoveAll() { m_ar.clear(); }
    // Room for n elements without changing the count; the count.
    int SetMaxSize(int n, int grow);

    void _coInvalidTmp();
    int coGetDatumList(QStringList& list, QString& work, int unique) const;
    // Same count and each pair the same.
    int ckIsSameD(const _CMrDatumAr& o) const;
    // Sum of the cell widths.
    double coGetWidthK(CZlBase* db, const _CZlFont& F, double R, double M);

    // i32 count, then the references.
    void ckWrite(plat::CFile* file, int revision) const;
    // 0 on a negative count, a count the bytes left cannot hold, or a failing entry.
    int ckRead(plat::CFile* file, int revision);

    std::vector<_CMrDatum> m_ar;
};

// One row of a tolerance frame, and the chain of rows that follows it (owned; copies are
// deep; the chain is copied, read and destroyed iteratively).
class _CMbTolerD {
public:
    enum : BYTE { FL_DBLVAL = 0x01, FL_OUTALL = 0x02 };
    // Longest chain a record is read with.
    static constexpr int kMaxRows = 65535;

    _CMbTolerD() = default;
    _CMbTolerD(const _CMbTolerD& o) { o.ckCopy(*this); }
    _CMbTolerD& operator=(const _CMbTolerD& o) {
        if (this != &o) o.ckCopy(*this);
        return *this;
    }
    virtual ~_CMbTolerD();

    int coGetRowCn() const;
    int coGetLnCn() const;
    _CMbTolerD* rowMbTolerD(int n);
    const _CMbTolerD* rowMbTolerD(int n) const;
    _CMbTolerD* nextMbTolerD() const { return m_pNext; }
    int indexLn2Row(int line) const;
    int coGetDtmCn() const { return m_dtm.GetSize(); }
    // Datum reference i of this row; null (and a debug assertion) outside 0..count-1.
    _CMrDatum* theDtmAt(int i);
    int _coGetVolCn() const { return coGetDtmCn() + 2; }
    int coGetVolCn(int n) const;
    int coIsValFin() const;
    int _coIsContourSymb() const { return (m_bySymCode == 5 || m_bySymCode == 6) ? 1 : 0; }
    int coIsDblVal() const { return (m_byFlags & FL_DBLVAL) ? 1 : 0; }
    void coSetDblVal(int on) { m_byFlags = on ? BYTE(m_byFlags | FL_DBLVAL) : BYTE(m_byFlags & ~FL_DBLVAL); }
    int coIsOutAll() const { return ((m_byFlags & FL_OUTALL) && _coIsContourSymb()) ? 1 : 0; }
    void coSetOutAll(int on) { m_byFlags = on ? BYTE(m_byFlags | FL_OUTALL) : BYTE(m_byFlags & ~FL_OUTALL); }

    // Appends row (taking ownership) after the last row.
    void _coAdd(_CMbTolerD* row);
    // Deletes row n; 0 for the only row or an index outside the chain.
    int coDelRow(int n);
    // This row's fields, texts and datums into target (not the link).
    void _ckCopy(_CMbTolerD& target) const;
    // The whole chain into target's chain.
    void ckCopy(_CMbTolerD& target) const;
    int _ckIsSameMbD(const _CMbTolerD& o) const;
    int ckIsSameMbD(const _CMbTolerD& o) const;
    int coGetDatumList(QStringList& list, QString& work, int unique) const;
    void _coInvalidTmp();
    // Merges the other chain: its rows after this chain's, or before with otherFirst.
    void _coMerge(const _CMbTolerD& other, int otherFirst);
    // Destroys the rows after this one.
    void _coDelNext();

    // The chain record, one row after the other.
    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);

    // ---- symbols and marks (db/special/toler_sym.cpp) ----
    // The placed symbol of code (1-14) at pos, along the unit direction dir, size high; 0
    // (out unchanged) for a code without figure.
    static int s_ckGetTolerSymSubGrp(CZlSubGrp& out, const tagDVT2D& pos, const tagDVT2D& dir, int code,
                                     double size);
    static void s_ckDrawTolerSym(CKDC* dc, const tagDVT2D& pos, const tagDVT2D& dir, int code, double size);
    // The letter of a form code (1-5); 0 and an empty text for other codes.
    static int s_coGetTolerForm(int code, QString& out);
    // The circled letter with its left end at pos in the font (its height and width and the
    // surface's text-clip switch are restored).
    static void s_ckDrawTolerForm(CKDC* dc, CZlBase* db, int code, const tagDVT2D& pos, _CZlFont& font);

    // ---- layout (db/special/toler_layout.cpp); F the scaled tolerance font ----
    double _coCalValWidthK(int line, CZlBase* db, const _CZlFont& F) const;
    double coGetValWidthK(CZlBase* db, const _CZlFont& F, double M);
    // Value cell plus datum cells; valueWidth receives the value cell's width when given.
    double coGetWidthK(CZlBase* db, const _CZlFont& F, double R, double M, double* valueWidth);

    BYTE m_bySymCode = 0;
    BYTE m_byFlags = 0;
    BYTE m_bySyCirc = 0;
    BYTE m_byForm = 0;
    double m_dValWidth = 0.0;
    QString m_strVal;
    QString m_strVal2;
    _CMrDatumAr m_dtm;

protected:
    _CMbTolerD* m_pNext = nullptr;
};

// Text attributes and comments of a tolerance frame.
class _CMaTolerD {
public:
    _CMaTolerD();

    _CZlFont& theZlFont() { return m_font; }
    _CZlFont& theZlFontCmt() { return m_fontCmt; }
    int ckIsClipTextTol() const { return m_font.ckIsClipText(); }
    int ckIsClipTextCmt() const {
        return ((!m_strCmt1.isEmpty() || !m_strCmt2.isEmpty()) && m_fontCmt.ckIsClipText()) ? 1 : 0;
    }
    // Both comments merged (see _CTvTolerD::_coMerge); fonts, colours and sizes stay.
    void _coMerge(const _CMaTolerD& other, int otherFirst);

    // Layout version 1: both fonts, comment colour and pen, comments, frame colour and pen, row
    // height, margin. Version 0 has no comment attributes (they become the tolerance font, colour
    // index 1 and pen 1).
    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);

    _CZlFont m_font;    // values, datum letters, symbol size; reference code 2
    _CZlFont m_fontCmt; // comments; reference code 3
    QString m_strCmt1;  // above the frame
    QString m_strCmt2;  // below the frame
    MCOLOR m_mcFrame;
    BYTE m_byFramePen = 0;
    double m_dRowH = 0.0;
    double m_dMargin = 0.0;
    MCOLOR m_mcCmt;
    BYTE m_byCmtPen = 0;
};

// The data of a tolerance frame: the attributes, then the first row of the chain.
class _CTvTolerD : public _CMaTolerD, public _CMbTolerD {
public:
    _CTvTolerD() = default;
    _CTvTolerD(const _CTvTolerD& o) : _CMaTolerD(o), _CMbTolerD(o) {}
    _CTvTolerD& operator=(const _CTvTolerD& o) {
        if (this != &o) o.ckCopy(*this);
        return *this;
    }

    // Attributes and rows.
    void ckCopy(_CTvTolerD& target) const;
    // Comments and rows only.
    void _ckCopyD(_CTvTolerD& target) const;
    // Comments and rows compare; fonts, colours, pens and sizes do not take part.
    int _ckIsSameD(const _CTvTolerD& o) const;
    void _coEmptyD(int keepSymbol);
    void _coMerge(const _CTvTolerD& other, int otherFirst);

    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);
    // Comments and rows only.
    void _ckWriteD(plat::CFile* file, int revision) const;
    int _ckReadD(plat::CFile* file, int revision);

    // ---- layout (db/special/toler_layout.cpp) ----
    // The tolerance font scaled by the drawing's plot scale, R and M; the plot scale.
    double coGetLayout(CZlBase* db, _CZlFont& F, double& R, double& M) const;
    double coGetFrameW(CZlBase* db, int row);
    double coGetFrameWmax(CZlBase* db, const _CZlFont& F, double R, double M);
    double coGetFrameWc(CZlBase* db);
    double coGetFrameH(double s) const { return coGetLnCn() * s * m_dRowH; }
    // Per row (total width, bottom); runs receives the number of width runs. The row count.
    int _coGetFrameWHs(CZlBase* db, const _CZlFont& F, double R, double M, std::vector<tagDVT2D>& out,
                       int& runs);
    int coGetFrameWHs(CZlBase* db, std::vector<tagDVT2D>& out, int& runs);
    // The outline from the top-left corner T along u (down is u turned clockwise).
    static int _coGetFramePolygon(const tagDVT2D& T, const tagDVT2D& u, const std::vector<tagDVT2D>& wh, int runs,
                                  CKVt2Ds& out);
    int _coGetFramePolygon(CZlBase* db, const tagDVT2D& T, const _CZlFont& F, double R, double M, CKVt2Ds& out);
    // The frame's rectangle and the boxes of the non-empty comments; 0 without rows.
    int _coCalReg2D(CZlBase* db, const tagDVT2D& T, CKDReg2D* region);
    // The text box of comment 1 or 2 (which) from the corner T; 0 when the comment is empty.
    int _coGetCmtBox(CZlBase* db, const tagDVT2D& T, int which, tagDVT2D* box4);
    // Draws the separators, symbols, values and datums (with T the top-left corner).
    void _ckDrawSeparators(CKDC* dc, CZlBase* db, const tagDVT2D& T, const _CZlFont& F, double R, double M);
    void _ckDrawSym(CKDC* dc, const tagDVT2D& T, const _CZlFont& F, double R) const;
    void _ckDrawValDtm(CKDC* dc, CZlBase* db, const tagDVT2D& X, const _CZlFont& F, double R, double M);
    // Comment texts in the comment font scaled by s.
    void _ckDrawCmt(CKDC* dc, CZlBase* db, const tagDVT2D& T, double s, const _CZlFont& F, double M);
};

// Leader data of tolerance leaders and frames (and, with the datum operations, of datums).
class _CTvTolerL {
public:
    enum : BYTE { FL_HLINE = 0x01, FL_OFFLINE = 0x02, FL_OFFLEFT = 0x04, FL_BOXDIMR = 0x10 };

    CKVt2Ds& theTolerLine() { return m_pts; }
    CKVt2Ds& theLine() { return m_pts; }
    void coSetHLine(int on) { m_byFlags = on ? BYTE(m_byFlags | FL_HLINE) : BYTE(m_byFlags & ~FL_HLINE); }
    void coSetHLine(int on, const tagDVT2D& base, const tagDVT2D& dir) {
        coSetHLine(on);
        m_vtHBase = base;
        m_vtHDir = dir;
    }
    int coHasHLine() const { return (m_byFlags & FL_HLINE) ? 1 : 0; }
    // Offset line on or off; left sets the off-left bit too (cleared otherwise).
    void coSetOffLine(int on, int left) {
        m_byFlags = BYTE(m_byFlags & ~(FL_OFFLINE | FL_OFFLEFT));
        if (on) m_byFlags |= FL_OFFLINE;
        if (on && left) m_byFlags |= FL_OFFLEFT;
    }
    int coHasOffLine() const { return (m_byFlags & FL_OFFLINE) ? 1 : 0; }
    int coIsOffLeft() const { return (m_byFlags & FL_OFFLEFT) ? 1 : 0; }
    void coSetBoxDimr(int on) { m_byFlags = on ? BYTE(m_byFlags | FL_BOXDIMR) : BYTE(m_byFlags & ~FL_BOXDIMR); }
    int coIsBoxDimr() const { return (m_byFlags & FL_BOXDIMR) ? 1 : 0; }
    // 1 when no two consecutive leader points coincide.
    int _ckChkOpGtLine() const;
    // The extension line's two points at plot scale s; 0 (nothing written) without points.
    int _coCalLineH(double s, tagDVT2D* out) const;
    // Half width of the datum triangle; 0 for tolerance leaders.
    virtual double _coGetTmTrWidthHalf() const { return 0.0; }
    void ckCopy(_CTvTolerL& target) const { target = *this; }

    // The points and, with an extension line, its base point and direction moved, scaled,
    // rotated, mirrored about the horizontal line at y or about the line through base
    // (db/special/tol_ln.cpp).
    void _coMoveL(double dx, double dy);
    void _coScaleL(const tagDVT2D& base, double f);
    void _coRotateL(const tagDVT2D& base, double sin, double cos);
    void _coMirrorYL(double y);
    void _coMirrorL(const tagDVT2D& base, double sin, double cos);
    // The points into out (when given); their count.
    int _coCopyPts(tagDVT2D* out) const;
    // The points as parameter feature points (all or nothing with an extension line).
    tagDVT2D* _coGetPaFeatureVts(int* n, BYTE** kinds, int* allOrNothing);
    // The points as knots.
    tagDVT2D* _coGetMovKnots(int* count);
    // Point i set to pt; 0 for a point equal to a leader point or an index outside the list.
    int _coChxKnotVt(int i, const tagDVT2D* pt);

    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);

    virtual ~_CTvTolerL() = default;

    BYTE m_byFlags = 0;
    BYTE m_byRes = 0;
    BYTE m_byTermKind = 0;
    BYTE m_byStyle = 0;
    double m_dLink = 0.0;
    double m_dTermSize = 0.0;
    CKVt2Ds m_pts;
    MCOLOR m_mcH;
    BYTE m_byHPen = 0;
    double m_dHGap = 0.0;
    double m_dHOver = 0.0;
    tagDVT2D m_vtHBase{0.0, 0.0};
    tagDVT2D m_vtHDir{1.0, 0.0};
};

// The same record with the datum operations.
class _CTvDatumL : public _CTvTolerL {
public:
    void coSetOffLine(int on) { _CTvTolerL::coSetOffLine(on, 0); }
    // Terminator bit 0: a triangle twice as wide as high, else equilateral.
    double _coGetTmTrWidthHalf() const override {
        return (m_byTermKind & 1) ? m_dTermSize : m_dTermSize * 0.5773502691896257;
    }

    // ---- triangle and offset line (db/special/datum_layout.cpp) ----
    // direction = unit(p0 - p1), apex = p0 - height x direction; 0 (nothing set) when p0 and
    // p1 lie closer than 1e-6.
    static int _coGalFirstVt(const tagDVT2D& p0, const tagDVT2D& p1, double height, tagDVT2D* apex, tagDVT2D* dir);
    // The triangle of terminator kind (bit 0: half width = height, else height / sqrt 3) as 4
    // points: apex, the two base corners on p0, apex again; 0 when _coGalFirstVt fails.
    static int _coGetTermPolygon(int kind, const tagDVT2D& p0, const tagDVT2D& p1, double height, tagDVT2D* out);
    // Draws the triangle, filled with kind bit 1.
    static void _coDrawDatumTerm(CKDC* dc, int kind, const tagDVT2D& p0, const tagDVT2D& p1, double height);
    // Unit direction of the last leader segment; 0 without the offset-line flag, with fewer
    // than 2 points or a segment shorter than 1e-200 (out is then (0, 1)).
    int _coGetOffLineDir(tagDVT2D* out) const;
    // last point + (link length x s) x dir; 0 with fewer than 2 points.
    int _coGetLinkVt(double s, const tagDVT2D& dir, tagDVT2D* out) const;
    // From the second-to-last point to the link point; 0 with fewer than 2 points.
    int _coGetOffLine(double s, const tagDVT2D& dir, tagDVT2D* out) const;
    // The points, the triangle's first three points and the extension line at plot scale s;
    // 0 without points.
    int _coCalReg2D(double s, CKDReg2D& region) const;
};

// The label data of a datum symbol.
class _CTvDatumD {
public:
    _CTvDatumD();
    _CZlFont& theZlFont() { return m_font; }
    // The label into out; 0 when it is empty.
    int coGetDatumStr(QString& out) const;
    void ckCopy(_CTvDatumD& target) const { target = *this; }
    // Box colour, pen, size, margin, label font, label.
    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);

    MCOLOR m_mcBox;
    BYTE m_byBoxPen = 0;
    double m_dBoxSize = 0.0;
    double m_dBoxMargin = 0.0;
    _CZlFont m_font;
    QString m_strLabel;
};

// The data of a datum symbol: label data, then leader data.
class _CTvDatum : public _CTvDatumD, public _CTvDatumL {
public:
    void ckCopy(_CTvDatum& target) const {
        _CTvDatumD::ckCopy(target);
        _CTvDatumL::ckCopy(target);
    }
    void ckWrite(plat::CFile* file, int revision) const;
    int ckRead(plat::CFile* file, int revision);
};

// 1 when no two consecutive points of the list lie closer than 1e-6.
int _kChkGtLine(int n, const tagDVT2D* pts);

// A tolerancing font from default text metrics v (height, width, character spacing, line
// spacing, slant): direction (1, 0), no reference offsets, reference-point code place.
void _kGtFontMetrics(_CZlFont& f, const double* v, BYTE place);
// Bold and italic from default switches (2 = on).
void _kGtFontStyle(_CZlFont& f, BYTE bold, BYTE italic);

// The figure of symbol code index + 1 in unit size (index 0-13); null for other indexes.
const CZlSubGrp* _oGetTolerSymbFig(int index);
// Width (and height) of a text in the already scaled font F, measured without a further
// plot scale (the drawing's ratios when db is given).
double _kGtTextWidth(CZlBase* db, const QString& text, const _CZlFont& F, double* height = nullptr);
// Draws a text at its reference point in the already scaled font F.
void _kGtDrawText(CKDC* dc, const tagDVT2D& ref, const QString& text, const _CZlFont& F);
