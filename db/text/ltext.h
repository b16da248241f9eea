#pragma once
// Leader text (type 22): a text on a shelf at the end of a one-segment leader (tip, knee,
// shelf end); every text line is underlined. The layout (text box, shelf length and the
// shelf offset that keeps the leader out of the text) is worked out with the region.

#include "db/geom/reg2d.h"
#include "db/text/tx_ptr_ent.h"

#include <memory>

class CZlSubGrp;
struct tyTEXTVOL;

class CZlLtext : public CZlTxPtrEnt {
public:
    CZlLtext();
    CZlLtext(const CZlLtext&);
    CZlLtext& operator=(const CZlLtext&);
    ~CZlLtext() override;

    int ckType() override;
    // A copy without the print figure.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double scale) override;

    // ---- geometry ----
    int ckGetReg2D(CKDReg2D* reg) override;
    // Layout and region: text box, shelf end, shelf offset.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    // The three points; the direction and placement then follow the shelf.
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double a) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // ckCalReg2D, then the print figure turned about the base.
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // 0 tip, 1 knee (the shelf end follows), 2 shelf end (snapped to 90 degrees).
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;

    // ---- layout ----
    // The text reference point before turning, and the measure of the text (left as passed
    // for an empty text).
    void ckGetTextVt(CZlBase* base, tagDVT2D* pt, tyTEXTVOL* vol);
    // The lift of a block laid out as one (0 when that is off).
    int ckGetMLAOffset(CZlBase* base, double* x, double* y);
    // The text reference point as drawn; 0 for an empty text.
    int _coGetTxPos(CZlBase* base, tagDVT2D* out);
    // The shelf offset of the current layout.
    tagDVT2D ckCalOffsetHP();
    // Underlines from the start point turned about the centre: drawn on the surface and added
    // to sub when given.
    void _kDrawTextUnderLines(CKDC* dc, const tagDVT2D& start, const tagDVT2D& centre, _CZlFont* font,
                              const QString& text, int len, CZlSubGrp* sub);
    // The same measured by the drawing, into sub from slot first on; the next free slot.
    int _kStackTextUnderLines(CZlBase* base, const tagDVT2D& start, const tagDVT2D& centre, _CZlFont* font,
                              const QString& text, int len, CZlSubGrp* sub, int first);
    // The print figure turned about the base by (sin, cos).
    void ckCalcPrintFig(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp);

    // ---- drawing ----
    int ckDraw(CKDC* dc) override;
    // The preview drawing: the figure and the box of the text when it has one.
    void cvDrawTrans(CKDC& dc) override;
    // Parameter execution: the points of one parameter follow its change.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckDrawFig(CKDC* dc) override;
    int ckDrawStr(CKDC* dc) override;
    int ckPrintFig(CKDC* dc) override;
    int ckPrintStr(CKDC* dc) override;
    int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) override;

    // ---- picking ----
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;
    // Tip and knee (and the underline's end for part low bits above 0): 3, or 0.
    int _coGetSelGtSubVt(DWORD part, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* seg);

    // ---- defaults and leader attributes ----
    void ckLoadDef(CZlBase* base, int part) override;
    int ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) override;

    // ---- records (db/text/leader_records.cpp) ----
    // Oldest-layout record (db/file/records/v4_text.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The common header (content flags 60), tip, knee and shelf end, the terminal size and
    // kind, the block-layout switch (a zero filler below revision 14), two zero bytes and the
    // text attribute record (special switch 1); below revision 20 the two reference offsets of
    // the font are stored as 0 (the entity keeps its own).
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when any part is short or not finite (the fields after the header then keep nothing
    // of it). A shelf that does not run along the font direction is turned onto it, keeping
    // its length.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_text.cpp): three points, terminal kind and size,
    // the old text attribute; then the shelf and the text direction by the placement rule.
    // No old-version writer.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // Where the shelf of the text would end: from the knee along the direction to the shelf
    // end by the measured width of the text (its first line for placement 1) times the paper
    // scale, or by 1 for an empty or unmeasurable text.
    tagDVT2D ckSetLtextRefPoint(CZlBase* base);
    // SXF: a "LABEL" carrying the first line, then a "TEXT" and its underline "LINE" for each
    // further line (db/sxf/sxf_write_lead.cpp).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    tagDVT2D m_vtTip{0.0, 0.0};  // point 0
    tagDVT2D m_vtKnee{0.0, 0.0}; // point 1: start of the shelf
    tagDVT2D m_vtEnd{0.0, 0.0};  // point 2: far end of the shelf
    double m_dTermSize = 0.0;
    BYTE m_byTermKind = 0;
    BYTE m_byMLA = 0;            // the text laid out as one block
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_vtBox[4] = {};    // base line start, end, top line end, start
    std::unique_ptr<CZlSubGrp> m_pPrintFig;
    tagDVT2D m_vtPrintTx{0.0, 0.0};

protected:
    void setPointerAttr(const _CZlPointrerAttr& attr) override;

private:
    // Direction and placement from the shelf.
    void dirFromShelf();
    // The reference point turned about the knee plus the block lift.
    tagDVT2D drawnTextPoint(CZlBase* base);
    // Knee + unit direction to the shelf end (the font direction when they coincide).
    tagDVT2D unitShelfEnd() const;
};
