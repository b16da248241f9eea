#pragma once
// Tolerance frame (type 60): a tolerance leader that ends in a frame of rows (symbol, value and
// datum cells) with optional comments above and below, laid out at the drawing's plot scale.

#include "db/special/tol_ln.h"
#include "db/special/toler_data.h"

#include <QStringList>

// Tolerance frame. State word bit 8: the cached frame corner is current.
class CZlToler : public CZlTolLn, public _CTvTolerD, public _CCToler {
public:
    static constexpr DWORD VALID_CORNER = 0x100;

    CZlToler();
    ~CZlToler() override;

    int ckType() override;
    UINT coKind() override;
    // Clears the extent, the corner and the measured cell widths.
    void coInvalidate() override;

    // ---- records ----
    using CZlTolLn::ckRead;
    using CZlTolLn::ckReadZil;
    using CZlTolLn::ckWrite;
    using CZlTolLn::ckWriteZil;
    // Common header (record flag byte 60), the leader record, the frame data record.
    void ckWriteZil(plat::CFile* file, int version) override;
    // Below revision 14 the off-left flag is derived (_coIsOffLeftOldData).
    int ckReadZil(plat::CFile* file, int version) override;
    // Sets the offset-line and off-left flags when the file (revision below 14) had an offset
    // line and the last leader segment runs against the text direction; 1 when it set them.
    int _coIsOffLeftOldData(int version);

    CKObjZil* ckDup(CZlEntGrp* grp) override;

    // ---- extent and transforms ----
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // Rotates both fonts, then the points.
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // Also toggles the side of a frame without an extension line.
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;

    // ---- picking ----
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;

    // ---- drawing (db/special/toler_layout.cpp for the frame and texts) ----
    int ckDraw(CKDC* dc) override;
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int ckPrintStr(CKDC* dc);
    // The frame lines alone (frame pen and colour).
    int ckDrawFrame(CKDC* dc);
    // Construction entity, or the second colour and pen visible.
    int ckIsDrawStr(CKDC* dc);

    // ---- traits ----
    const QString* cvGetStr() override;
    _CZlFont* ckVGet_CZlFont(int which) override;
    int ckIsClipText() override;
    // The axis-parallel box of the outline (empty without a frame); 1.
    int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) override;
    // The outline points; their count (0 without a frame).
    int ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int n) override;
    // The boxes that mask lines under the frame's texts when they clip (the outline's box, and
    // the boxes of the non-empty comments when the comment font clips), four corners each,
    // appended to out; their number.
    int coGetClipTextBoxes(CZlBase* base, std::vector<tagDVT2D>& out);

    // ---- sizes, colours, pens, defaults ----
    void _ckMdfAnnScale(CZlEntGrp* grp, double factor) override;
    int coGetColors(MCOLOR* out) override;
    int coGetPens(BYTE* out) override;
    void ckLoadDef(CZlBase* base, int part) override;
    // Loads from a given defaults record (nothing when null); all: also the entity attributes,
    // extension line, terminator size and both fonts' metrics. Font indexes as given.
    void _coReLoadDef(CZlDef* def, int all);

    // ---- attribute parts (db/special/gt_parts.cpp): K (frame colour, pen, row height, cell
    // margin) and C (comment colour and pen) besides the leader's ----
    int ckGetGtK(_CMaGtK* part, _CMmGtK* map) override;
    int ckGetGtC(_CMaGtC* part, _CMmGtC* map) override;
    int ckChxGtK(const _CMaGtK& part, const _CMmGtK* map) override;
    int ckChxGtC(const _CMaGtC& part, const _CMmGtC* map) override;

    // The zone prefix text of a kind (1 "Ｓφ", 2 "φ"); 0 and an empty text for other kinds.
    static int s_coGetTolerSyCirc(int kind, QString& out);

    // ---- frame data ----
    // Replaces the comments and rows and invalidates the entity; 1.
    virtual int ckChxGtD(const _CTvTolerD& data);
    // Appends the datum labels of all rows, each once; the list's count.
    virtual int coGetDatumList(QStringList& list, QString& work);
    // A duplicate into whose data data is merged; null when it cannot be copied.
    CZlToler* coMergeDup(const _CTvTolerD& data, int otherFirst);

    // ---- layout (db/special/toler_layout.cpp) ----
    // Direction of the offset line; adjust turns the last leader segment along it.
    int _coGetOffLineDir(tagDVT2D* out, int adjust);
    int _coIsLineEndVert();
    int _coGetFrameLinkVt(const tagDVT2D& dir, double length, tagDVT2D* out);
    int coGetFrameLinkVt(double s, tagDVT2D* out, int nonZero);
    int coGetFrameLinkLn(double s, tagDVT2D* out);
    int coGetFrameLinkLn(CZlBase* db, tagDVT2D* out);
    int coGetFrameTopLeftVt(CZlBase* db, tagDVT2D* T);
    int coGetFramePolygon(CZlBase* db, CKVt2Ds& out);
    int coGetFrameSideLn(CZlBase* db, int i, tagDVT2D* out);
    // The frame lines in the current pen.
    void _ckDrawFrm(CKDC* dc);

    tagDVT2D m_vtCorner{0.0, 0.0};

private:
    // Clears the caches when the plot scale differs from the one they were measured at.
    void checkScale(double s);
    void toggleSide();
    // The frame's values from the defaults (all: also the extension line, terminator size and
    // both fonts' metrics); font indexes made global in globalizeIn when given.
    void _coLoadFrameDef(CZlDef* def, int all, CZlBase* globalizeIn);

    double m_dCacheScale = 0.0;
};
