#pragma once
// Parts-list entity (type 46): a table of a title row and value rows with its own column
// widths, an outer frame, ruled lines and a bound line under the title row. All cell texts live
// in one text: rows end with "\r\n" (the last may end without it), cells within a row end with
// a tab. Sizes are paper millimetres, multiplied by the drawing's plot scale where drawn.

#include "db/core/entity.h"
#include "db/draw/mcolor.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"

#include <QString>
#include <QStringView>

#include <vector>

class CZlPlistMap;
class _CZlEntAttrMAP;
class CKDC;
class CZlBase;

// One column (10 bytes stored: width, title alignment, value alignment). Alignment 1 centred,
// 2 right-aligned, 3 spread over the cell, anything else left-aligned.
struct tagZlPLISTCOL {
    double m_dWidth = 0.0;
    BYTE m_byTitleAlign = 0;
    BYTE m_byValueAlign = 0;
    bool operator==(const tagZlPLISTCOL&) const = default;
    static constexpr int kImageSize = 10;
};

// The table record (64 bytes stored little-endian, colours as 6 bytes each).
struct tagZlPLIST {
    // Display switches.
    enum : BYTE { DISP_TITLE = 0x01, DISP_VALUE = 0x02, DISP_FRAME = 0x04, DISP_RULE = 0x08, DISP_BOUND = 0x10 };
    static constexpr int kImageSize = 64;

    tagDVT2D m_vtOrg{0.0, 0.0}; // reference point on the table box (drawing millimetres)
    double m_dTitleH = 0.0;     // title row height
    double m_dPitch = 0.0;      // height of every value row
    USHORT m_wRows = 0;         // rows including the title row
    USHORT m_wCols = 0;         // columns
    BYTE m_byPlace = 0;         // placement code 1-9 of the origin on the table box
    BYTE m_byTitleBottom = 0;   // non-zero: the title row is the bottom row, rows go upward
    BYTE m_byDisp = 0;          // DISP_ bits
    BYTE m_byExSw = 0;          // bit 0: the extended value switch
    BYTE m_byValPen = 0;        // pen of the value texts
    BYTE m_byFrameLType = 0;    // line type of the frame lines
    MCOLOR m_mcVal;             // colour of the value texts
    BYTE m_byRulePen = 0;
    BYTE m_byRuleLType = 0;
    MCOLOR m_mcRule;
    BYTE m_byBoundPen = 0;
    BYTE m_byBoundLType = 0;
    MCOLOR m_mcBound;
};

// Parts-list entity. The entity attributes carry the frame (first colour and pen) and the
// title texts (second colour and pen); their line type is the value texts'.
class CZlPlist : public CZlEnt, public tagZlPLIST {
public:
    // Rows and columns a table may have.
    static constexpr int kMaxRows = 0xFFFF;
    static constexpr int kMaxCols = 0xFFFF;
    // Longest table text a cell edit makes (the longest text a record holds).
    static constexpr qint64 kMaxTextLen = qint64(64) << 20;

    // An empty table: no rows, columns or text, both fonts of scale 1.
    CZlPlist();
    // Copies own their column array (a copy never shares it with its source).
    CZlPlist(const CZlPlist& o);
    CZlPlist& operator=(const CZlPlist& o);
    ~CZlPlist() override;

    int ckType() override;
    // SXF output (db/sxf/sxf_write_plist.cpp): the frame, bound and ruled lines and the cell
    // texts the display switches show; 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    // The entity as a parts list, or null.
    static CZlPlist* s_ckAsPlist(CZlEnt* e);

    // ---- records (db/special/plist_records.cpp) ----
    // Oldest-layout record (db/file/records/v4_special.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Header (record flag byte 28, 60 with a text), the table record (64 bytes from revision
    // 14, the 56-byte form before), the columns, both fonts, then the text when there is one.
    void ckWriteZil(plat::CFile* file, int version) override;
    // Every read is checked; the column count is bounded by the bytes left. 0 (nothing of the
    // table changed) on any failure.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version files have no parts-list code: ckReadOldV and ckWriteOldV stay the entity's
    // (nothing read, nothing written), as for every kind that came after that layout.
    // The body of the oldest record layout (revisions 1-3), after the older entity header.
    void _ckWriteOldBody(plat::CFile* file) const;
    int _ckReadOldBody(plat::CFile* file);

    // ---- copies ----
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // The same; with keepText 0 the copy's text is empty.
    CZlPlist* _ckDup(int keepText);

    // ---- columns and cells ----
    int ckGetColCn() const { return int(m_cols.size()); }
    const tagZlPLISTCOL* ckGetCol(int i) const;
    tagZlPLISTCOL* ckGetCol(int i);
    // Replaces the columns (the column count follows).
    void ckSetCols(const std::vector<tagZlPLISTCOL>& cols);
    // The text of cell (column, text row) into out; 0 (out empty) when out of range, the text
    // is empty or the cell is missing.
    int ckGetCellText(int col, int row, QString& out) const;
    // Sets the text of cell (column, text row), completing the table text with tabs and row
    // ends as needed; 0 for indexes out of range, a null text, an empty table text or a text
    // that would grow beyond kMaxTextLen.
    int ckSetCellText(int col, int row, const QString* text);
    // Left edges of the columns in paper millimetres: columns + 1 values, the total width last.
    void _ckGetCellXs(double* out) const;
    std::vector<double> _ckGetCellXs() const;
    // Every column width from the widest of its measured texts plus one font height.
    int ckCalColWidth(CZlBase* db);
    // Corners of a cell (lower left, lower right, upper right, upper left) at visual row (from
    // the top row of the table); a negative column gives the whole row, a negative row the
    // whole column. 0 when both are negative, out of range or out is null.
    int ckGetCellBox(tagDVT2D* out, int col, int vrow, CZlBase* db) const;
    // Prepares the (already plot-scaled) font copy of a cell text of n characters (plus one)
    // and gives the reference point's offset inside the cell; the placement code.
    int ckPreCellStrAttr(CZlBase* db, int lenPlus1, const char16_t* text, double s, int row, int col,
                         _CZlFont* font, tagDVT2D* offset) const;

    // Visits the cells of the text in order: f(text row, column, cell text) -> false stops.
    template <class F> static void s_ckWalkCells(QStringView text, F&& f);

    // ---- geometry ----
    // The table box corners at plot scale s (0 lower left, 1 lower right, 2 upper right, 3
    // upper left, in the table's direction).
    void coCalCorners(double s, tagDVT2D* out) const;
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    // The four corners, then the origin; 5.
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    void ckMove(double dx, double dy) override;
    // The origin only: sizes stay.
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    int ckIsMirrorAble() override { return 1; }
    // The origin becomes the box centre mirrored about the line at y, placement 5; both
    // fonts mirrored.
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;

    // The drawing's plot scale; one that is not above zero counts as 1.
    static double s_ckDrawScale(CZlBase* db);

    // ---- drawing (db/special/plist_draw.cpp) ----
    int ckDraw(CKDC* dc) override;
    int ckDrawFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int IsDrawFrame(CKDC* dc);
    int IsDrawRuler(CKDC* dc);
    int IsDrawBound(CKDC* dc);
    int IsDrawStrVal(CKDC* dc);
    int IsDrawTitle(CKDC* dc);
    // The bound line and the ruled lines (rows, then columns) of corners c at plot scale s,
    // appended to out as pairs of points.
    void coGetBoundLn(const tagDVT2D* c, double s, tagDVT2D* out) const;
    void coGetRuleLns(const tagDVT2D* c, double s, std::vector<tagDVT2D>& out) const;
    // One cell text as the table draws it: the reference point and the font with its sizes in
    // paper millimetres (the plot scale taken out again).
    struct CellText {
        int row;
        int col;
        QString text;
        tagDVT2D ref;
        _CZlFont font;
    };
    // The cell texts that the display switches show (titles with bit 0, values with bit 1);
    // with within, only those of the rows whose band (widened by a row) meets it.
    std::vector<CellText> coGetCellTexts(CZlBase* db, int titles, int values, const CKDReg2D* within = nullptr) const;

    // ---- decomposition (db/special/plist_decompose.cpp) ----
    // The cell texts as one-line texts appended to the database's current group; 1.
    int _ckDecomposeString(CZlBase* db);

    // ---- traits, sizes, colours, pens, defaults ----
    int cvIsAnnScalable() override { return 1; }
    void cvAnnScale(CZlEntGrp* grp, double factor) override;
    void _ckMdfAnnScale(double factor);
    // Frame, title, value, ruled-line and bound-line colours; 5 (nothing written when null).
    int coGetColors(MCOLOR* out) override;
    // The pens in the same order; 5.
    int coGetPens(BYTE* out) const;
    _CZlFont* ckVGet_CZlFont(int which) override;
    const QString* cvGetStr() override { return &m_str; }
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSetExA_DimzValue(int on);
    int ckGetExA_DimzValue() const { return (m_byExSw & 1) ? 1 : 0; }

    // Attribute records for dissolving and export.
    void ckGet_CZlEntAttrFrameLn(_CZlEntAttr* out) const;
    void ckGet_CZlEntAttrRuleLn(_CZlEntAttr* out) const;
    void ckGet_CZlEntAttrBoundLn(_CZlEntAttr* out) const;
    void ckGet_CZlEntAttrTitleStr(_CZlEntAttr* out) const;
    void ckGet_CZlEntAttrValueStr(_CZlEntAttr* out) const;

    // ---- multi-entity editing ----
    // 1 when the checked entity attributes, fonts, table fields, columns and text of other
    // equal this table's.
    virtual int ckIsSame_CZlEnt(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const;
    // Copies the checked fields of src; 1.
    virtual int _ckChxPlist(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map);
    // The undo form of the whole parts list (header at revision 20, the table record from the
    // title row height on, columns, fonts, text); 1.
    virtual int _ckWriteUndo(plat::CFile* f);
    // Reads the undo form over this parts list; 0 (nothing changed) when it is short.
    virtual int _ckReadUndo(plat::CFile* f);
    // The table bytes of map other than the frame line type merged with next's fields into
    // this table (CZlPlistMap::ckMergeMap). 1 when one still does not vary.
    virtual int _ckMergeMapTable(CZlPlistMap& map, const CZlPlistMap& nextMap, const CZlPlist& next);

    QString m_str;       // all cell texts
    _CZlFont m_fontTitle; // title row; its direction is the table's
    _CZlFont m_fontValue; // value rows
    std::vector<tagZlPLISTCOL> m_cols;
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_vtBox[4] = {};

protected:
    // The parts of the comparison and the copy common to every parts list: the entity
    // attributes under entMap, the frame line type under byte 13 of map and the two fonts of
    // ckVGet_CZlFont under the font maps when both tables have them.
    int _ckIsSameEntPart(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const;
    void _ckChxEntPart(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map);

    // Gives the column array the stored column count: columns cut off, or added as copies of
    // from's columns of the same places (empty columns past them).
    void _coFitCols(const CZlPlist* from);
    // Puts a whole record that was read into the table (the columns taken over); 1.
    int _coTakeRead(const tagZlPLIST& t, std::vector<tagZlPLISTCOL>& cols, const _CZlFont& title,
                    const _CZlFont& value, const QString& str);

private:
    // Height of text row r at plot scale s (the title row or a value row).
    double rowHeight(int r) const { return r == 0 ? m_dTitleH : m_dPitch; }
    static double s_plotScale(CZlBase* base);
    static CZlBase* s_baseOf(CZlEntGrp* grp);
};

// Dissolves a parts list into lines and one-line texts appended to the database's current
// group (the table stays); 1.
int plstDecompose(CZlBase* db, CZlPlist* plist);

template <class F> void CZlPlist::s_ckWalkCells(QStringView text, F&& f) {
    const qsizetype n = text.size();
    int row = 0, col = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            ++row;
            col = 0;
            i += (i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        } else if (c == u'\t') {
            ++col;
            ++i;
        } else if (c == u'\n') {
            ++i;
        } else {
            qsizetype j = i;
            while (j < n && text[j] != u'\t' && text[j] != u'\r' && text[j] != u'\n')
                ++j;
            if (!f(row, col, text.mid(i, j - i))) return;
            i = j;
        }
    }
}
