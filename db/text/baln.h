#pragma once
// Balloon (type 23): a text inside a closed outline joined by a leader to the point it
// annotates; the outline builder is shared with the markers.

#include "db/geom/reg2d.h"
#include "db/text/tx_ptr_ent.h"

#include <vector>

class CZlSubGrp;
class _CZlPointrerAttr;
class _CZlPointerMap;

// The outline of a balloon or marker: built upright around the centre and turned by the
// reading direction. a = size x scale / 2 (half height), b = size2 x scale / 2 (half width).
struct CZlMarkShape {
    tagDVT2D centre{0.0, 0.0};
    tagDVT2D dir{1.0, 0.0}; // reading direction (need not be unit)
    double size = 0.0;      // full height (paper length)
    double size2 = 0.0;     // full width (paper length)
    int kind = 0;           // shape code 0-7; none above
    bool twoRow = false;    // with the dividing line

    // Code 0 with sizes within 1e-6: a plain circle.
    int isCompatible() const;
    // 0 for codes above 5 and the compatible circle, else 1.
    int isSlotType() const;
    // Pieces of the outline (without the dividing line when divider is false).
    int count(bool divider = true) const;
    // Fills sub from slot 0 (sized by the caller to count(divider) slots) at the scale;
    // the number of pieces; only the number with a null sub.
    int build(CZlSubGrp* sub, double scale, bool divider = true) const;
    // The closed outline (no divider) at the scale chained into one loop in sub, with its
    // chain counts; 0 when there is none.
    int buildLoop(CZlSubGrp& sub, double scale, std::vector<int32_t>& counts) const;
    // Clip area: 2 for the compatible circle with a zero flag (centre; radius in both
    // coordinates of the second point), else the chained outline as a polygon in world units.
    int clipArea(CKDC* dc, double scale, tagDVT2D* out, int flag) const;
    // Visible outer parts of the segment start, start + disp (outputs 0-1 from the start,
    // 2-3 from the end): 1, 2 or their sum; 0 when hidden or not crossed.
    int crossVt(double scale, const tagDVT2D& start, const tagDVT2D& disp, tagDVT2D* out4) const;
};

class CZlBaln : public CZlTxPtrEnt {
public:
    CZlBaln();
    CZlBaln(const CZlBaln&);
    CZlBaln& operator=(const CZlBaln&);
    ~CZlBaln() override;

    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double scale) override;

    // ---- geometry ----
    int ckGetReg2D(CKDReg2D* reg) override;
    // The leader square, the text box widened by the plot scale, the built outline's extent
    // and the grown clip box.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double a) override;
    // Tip and centre turned, the font direction too; region recomputed.
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;

    // ---- outline ----
    int ckIsCompatible() override;
    int ckIsSlotType() override;
    int ckIsShapeClip() override;
    int ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int flag) override;
    int ckGetShapeCrossVt(double scale, tagDVT2D* start, tagDVT2D* disp, tagDVT2D* out4) override;
    // Outline pieces at the scale into sub from slot 0; their number (only that with null).
    int _ckGetMarkDrawSub(CZlSubGrp* sub, double scale);
    // The square of the outer circle widened by the tip and its terminal mark.
    void _ckCalReg2D_Line(CKDReg2D* reg, CZlBase* base);

    // ---- drawing ----
    int ckDraw(CKDC* dc) override;
    // The preview drawing: the figure and, with a text, its box.
    void cvDrawTrans(CKDC& dc) override;
    int ckDrawFig(CKDC* dc) override;
    int ckDrawStr(CKDC* dc) override;
    int ckPrintFig(CKDC* dc) override;
    int ckPrintStr(CKDC* dc) override;
    int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) override;

    // ---- picking ----
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;

    // ---- defaults and leader attributes ----
    void ckLoadDef(CZlBase* base, int part) override;
    int ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) override;

    // ---- records (db/text/leader_records.cpp; the two-row kind shares them) ----
    // Oldest-layout record (db/file/records/v4_text.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The common header (content flags 60), tip, centre, the outline height and the terminal
    // size; from revision 9 the width and shape code, from 18 the shape clip; the terminal
    // kind, three zero bytes and the text attribute record (special switch 0).
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when any part is short or not finite (the fields after the header then keep nothing
    // of it). Older records take the width from the height, shape code and clip 0; the text
    // reads horizontal.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_text.cpp): tip, centre, size, terminal kind and
    // size, the old text attribute; the text runs along x at placement 5, the width copies the
    // height. No old-version writer.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    // SXF: a plain circle as "BALLOON", any other outline as its pieces and a "LABEL"; a
    // two-row balloon adds its divider and other row (db/sxf/sxf_write_lead.cpp).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // The "BALLOON" feature, and the outline pieces with the "LABEL", of the current text.
    int _ckWriteSXFBaln(CZlEntGrp* grp, const tagDVT2D* origin);
    int _ckWriteSXFParts(CZlEntGrp* grp, const tagDVT2D* origin);
    CZlMarkShape shape() const;

    tagDVT2D m_vtTip{0.0, 0.0};     // point 0: where the leader points
    tagDVT2D m_vtCentre{0.0, 0.0};  // point 1: centre of the outline and text
    double m_dSize = 0.0;           // full height of the outline (paper)
    double m_dTermSize = 0.0;       // terminal mark size (paper)
    BYTE m_byTermKind = 0;          // terminal kind; 0 none
    double m_dSize2 = 0.0;          // full width of the outline (paper)
    BYTE m_byKind = 0;              // shape code
    BYTE m_byClip = 0;              // the outline clips the lines beneath it
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_vtBox[4] = {};       // text box
    tagDVT2D m_vtLeadEnd{0.0, 0.0}; // where the drawn leader met the outline, or the centre

protected:
    void setPointerAttr(const _CZlPointrerAttr& attr) override;

};

// Shared by balloons and markers: draws the outline pieces at the surface's plot scale.
void zlDrawMarkShape(CKDC* dc, const CZlMarkShape& shape, double scale);
// The two-row text of a balloon or marker around pt (first line above, rest below).
void zlDrawTwoRowText(CZlEnt* ent, CKDC* dc, const _CZlFont& font, const QString& text, const tagDVT2D& pt,
                      bool testAttr);
// The boxes of those two rows (an empty row has none): bit r of the result set when row r has
// its box in boxes[r].
int zlGetTwoRowTextBoxes(CKDC* dc, const _CZlFont& font, const QString& text, const tagDVT2D& pt,
                         tagDVT2D boxes[2][4]);
