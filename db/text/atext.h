#pragma once
// Text entity (type code 10): a string drawn in one font record at one reference point; a
// string may hold several lines and the private layout controls.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "db/text/str_attr.h"

#include <QString>

class CKDC;
class CZlBase;

// A text: font record and string (CZlStrAttr), reference point, region and the turned box
// around the text (without the clip margin). Stored sizes are paper sizes; the drawing's plot
// scale applies whenever the text is laid out.
class CZlAText : public CZlEnt, public CZlStrAttr {
public:
    // Empty header and text, clip margin ratio 1.0, font index 0.
    CZlAText();
    // Header from the attributes, the whole font record, the text and the reference point.
    CZlAText(const _CZlEntAttr& attr, const tagDVT2D& point, const _CZlFont& font, const QString& text);
    CZlAText(const CZlAText& o);
    CZlAText& operator=(const CZlAText& o);
    ~CZlAText() override;

    // 10.
    int ckType() override;
    // A new text of the same class with this one's data, its own property record and no
    // parameter-point table.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes one SXF TEXT per line (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // The same for a text whose lines each keep their own reference point.
    int ckWriteSXF_RPL(CZlEntGrp* grp, tagDVT2D* origin);

    // ---- region ----
    // Measures the text in the group's drawing (the pick drawing without a group): box and
    // region; a clip text with a clip margin ratio above 1 widens the region by its margin.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The stored region; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // The reference point; 1.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // Grip 0 (move handle) at the reference point.
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Grip 0 moves the reference point to pt; other grips are refused.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    // The reference point in place, count 1, no kind table, flag 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;

    // ---- transforms (each invalidates) ----
    void ckMove(double dx, double dy) override;
    // The reference point only: the font keeps its sizes.
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    // The reference point and the font direction.
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // About y = a: the reference point's y becomes 2a - y, the direction's x is negated.
    void _ckMirror(double a) override;

    // ---- picking ----
    // The region widened by the tolerance, then the text box (parts 0-3 edges, 4 inside).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the closed text box.
    int ckSelectCross(const tagDVT2D* line) override;

    // ---- drawing ----
    // A non-empty string through the surface's text dispatcher in world sizes with the
    // drawing's ratios and plot scale; 1.
    int ckDraw(CKDC* dc) override;
    // The preview drawing: the box of the text alone (nothing for an empty text).
    void cvDrawTrans(CKDC& dc) override;
    // As ckDraw with the surface's text-clip switch off for the call; 1.
    int ckPrint(CKDC* dc) override;
    // The surface's clip window of the text box, grown by the clip margin when the ratio is not
    // 1 (without a surface the stored box so grown); 1.
    int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) override;

    // ---- entity traits ----
    // 2.
    UINT coKind() override;
    // 0.
    int coIsOrderAble() override;
    // 1.
    int cvIsAnnScalable() override;
    // Height, width and both spacings times the factor.
    void cvAnnScale(CZlEntGrp* grp, double scale) override;
    // The font record for 0; null for the second record.
    _CZlFont* ckVGet_CZlFont(int which) override;
    // The string.
    const QString* cvGetStr() override;
    // IsValidClipText.
    int ckIsClipText() override;
    // The reference point in place, count 1.
    tagDVT2D* ckGetMovKnots(int* count) override;
    // Moves the reference point to pt and recomputes the region; 0 when it is there already
    // (within 1e-6 in x and y).
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    // The reference point, count 1; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;

    // ---- defaults ----
    // The attribute defaults with the pen-override (line-type) byte cleared.
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    // Part -1 or 0: attributes; part -1 or 1: the text font defaults.
    void ckLoadDef(CZlBase* base, int part) override;
    // Part -1 or 0: attributes; part -1 or 1: the font into the text font defaults.
    void ckSaveDef(CZlBase* base, int part) override;

    // ---- positioning ----
    // Mode 0: at points[0]; 1: _ckSetTextPosOnLine; 2-5: _ckSetTextPos2P; other modes 0.
    int ckSetTextPos(CZlBase* base, int mode, tagDVT2D* points);
    // points = pick, line start, line end: the foot of the pick on the line, the direction
    // along the line, reversed unless the pick lies strictly on its left. 1.
    int _ckSetTextPosOnLine(CZlBase* base, int mode, tagDVT2D* points);
    // Between the corners points[0], points[1] (mode 2 spread, 3 left, 4 right, 5 centred):
    // direction (1, 0), line spacing fitting the height, placement by mode. 0 when the corners
    // coincide or the text does not fit.
    int _ckSetTextPos2P(CZlBase* base, int mode, tagDVT2D* points);

    // ---- text file placement ----
    // Each line of text (split at U+001C 'n') becomes a copy of this text added to the
    // drawing's edited group, placed by kind (0 along the direction from points[0]; 1 on the
    // line points[1]-points[2] at the pick points[0]; 2 spread, 3 left, 4 right, 5 centred
    // between the corners points[0], points[1]). With undoable set the additions are one undo
    // step (79). 0 when the kind is above 5 or (kinds 2-5) the block does not fit.
    int ckSetTextFile(const QString& text, CZlBase* base, int kind, tagDVT2D* points, int undoable);
    // The characters from start up to the next U+001C 'n' (a lone U+001C stays); the index
    // after that pair, or the text's length.
    static int _ckGetTextLine(const QString& text, int start, QString& line);

    // ---- records (db/text/text_records.cpp) ----
    // Oldest-layout record (db/file/records/v4_text.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The common header (content flags 60), the reference point, the text attribute record
    // (special switch 1).
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when any part is short or not finite (the entity then keeps nothing of the record).
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_text.cpp): the reference point and the old text
    // attribute. No old-version writer.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    tagDVT2D m_vtRef{0.0, 0.0}; // reference point
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_vtBox[4] = {};   // text box: corners 0-3 counter-clockwise from the baseline start

protected:
    // The drawing to lay out in: the group's, else the pick drawing.
    static CZlBase* layoutBase(CZlEntGrp* grp);
    // The clip margin (ratio - 1) x height x plot scale; 0 unless the ratio differs from 1.
    double clipMargin(CZlBase* base) const;
    // Loads the second-kind font defaults when set (CZlSyText).
    void loadFontDef(CZlBase* base, bool second);
    void saveFontDef(CZlBase* base, bool second);
};

// Grows a four-corner box by m on each side: each corner moves m away from both neighbours.
void _kGrowTextBox(tagDVT2D* box4, double m);
