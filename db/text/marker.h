#pragma once
// Marker (type 24): a balloon without a leader, its text inside one of the balloon outlines
// at a single point.

#include "db/geom/reg2d.h"
#include "db/text/baln.h"

class CZlMarker : public CZlTxPtrEnt {
public:
    CZlMarker();
    CZlMarker(const CZlMarker&);
    CZlMarker& operator=(const CZlMarker&);
    ~CZlMarker() override;

    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    void cvAnnScale(CZlEntGrp* grp, double scale) override;

    // ---- geometry ----
    int ckGetReg2D(CKDReg2D* reg) override;
    // The square of the outline height, the text box of the plot-scaled font, the built
    // outline's extent and the grown clip box.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double a) override;
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // The index is ignored: the single point.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    // Grip 0 at the point.
    int czGetCtrlVt(CKVt2DMNAr& out) override;

    // ---- outline ----
    int ckIsCompatible() override;
    int ckIsSlotType() override;
    int ckIsShapeClip() override;
    int ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int flag) override;
    int ckGetShapeCrossVt(double scale, tagDVT2D* start, tagDVT2D* disp, tagDVT2D* out4) override;
    int _ckGetMarkDrawSub(CZlSubGrp* sub, double scale);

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
    // The common header (content flags 60), the point, the outline height; from revision 9
    // the width and shape code, from 18 the shape clip; the text attribute record (special
    // switch 0).
    void ckWriteZil(plat::CFile* file, int version) override;
    // As the balloon's reader.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_text.cpp): point, size, the old text attribute;
    // the text runs along x at placement 5, the width copies the height. No old-version writer.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    // SXF: the outline pieces and the text (two texts for the two-row kind)
    // (db/sxf/sxf_write_mark.cpp).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    CZlMarkShape shape() const;

    tagDVT2D m_vtPos{0.0, 0.0}; // centre of the outline and reference point of the text
    double m_dSize = 0.0;       // full height of the outline (paper)
    double m_dSize2 = 0.0;      // full width of the outline (paper)
    BYTE m_byKind = 0;          // shape code
    BYTE m_byClip = 0;          // the outline clips the lines beneath it
    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    tagDVT2D m_vtBox[4] = {};

protected:
    void setPointerAttr(const _CZlPointrerAttr& attr) override;
};
