#pragma once
// Datum symbol (type 62): a triangle standing on the feature, a leader from its apex and, with
// the offset-line flag, an offset line to a box holding the datum label. Sizes are paper
// sizes; the drawing's plot scale applies.

#include "db/geom/reg2d.h"
#include "db/special/gt_ent.h"
#include "db/special/toler_data.h"

#include <QString>

class CZlDef;

// Datum symbol. The older-version records (ckWrite/ckRead of a file) are empty.
class CZlDatum : public CZlGtEnt, public _CTvDatum {
public:
    CZlDatum();
    ~CZlDatum() override;

    int ckType() override;
    UINT coKind() override;
    int ckIsGtEnt() override;

    // ---- records ----
    using CZlGtEnt::ckRead;
    using CZlGtEnt::ckReadZil;
    using CZlGtEnt::ckWrite;
    using CZlGtEnt::ckWriteZil;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    // Common header (record flag byte 60), the label record, the leader record.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version files hold no datums: nothing is read (1) or written.
    using CZlGtEnt::ckReadOldV;
    using CZlGtEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    // Same class, attributes, symbol and record flag bytes, a copy of the property list, no
    // parameter points, a copy of the datum data; extent invalid.
    CKObjZil* ckDup(CZlEntGrp* grp) override;

    // ---- extent ----
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;

    // ---- points ----
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* allOrNothing) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Parameter execution: the extension base point first, then the leader points.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;

    // ---- transforms (each invalidates; rotations and mirrors re-align the box) ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // Rotates the label font, then the points.
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;

    // ---- picking ----
    // Triangle (kind 6); with the offset-line flag also the leader (7 + segment), the offset
    // line (8), the extension line (2) and the box (10 + side).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;

    // ---- drawing ----
    int ckDraw(CKDC* dc) override;
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int ckPrintStr(CKDC* dc);
    // The box outline (box pen and colour); 0 when nothing was drawn.
    int ckDrawFrame(CKDC* dc);
    // Construction entity, or the first colour and pen visible.
    int ckIsDrawFig(CKDC* dc);
    // Construction entity, or the second colour and pen visible.
    int ckIsDrawStr(CKDC* dc);

    // ---- traits ----
    const QString* cvGetStr() override;
    _CZlFont* ckVGet_CZlFont(int which) override;
    int ckIsClipText() override;
    // The box's four corners (zeros without a box); 1.
    int ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) override;

    // ---- sizes, colours, pens, defaults ----
    void cvAnnScale(CZlEntGrp* grp, double scale) override;
    void _ckMdfAnnScale(CZlEntGrp* grp, double factor);
    int coGetColors(MCOLOR* out) override;
    int coGetPens(BYTE* out) override;
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void ckSaveDefAttr(CZlBase* base) override;
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSaveDef(CZlBase* base, int part) override;
    // Loads from a given defaults record (nothing when null); all: also the entity
    // attributes, the extension line and the label font.
    void _coReLoadDef(CZlDef* def, int all);

    // ---- attribute parts: L (datum kind, link length, datum size), K (box colour, pen,
    // size; the margin not applicable), H (the extension line) ----
    int ckGetGtL(_CMaGtL* part, _CMmGtL* map) override;
    int ckGetGtK(_CMaGtK* part, _CMmGtK* map) override;
    int ckGetGtH(_CMaGtH* part, _CMmGtH* map) override;
    int ckChxGtL(const _CMaGtL& part, const _CMmGtL* map) override;
    // Leader attributes of datums: the terminator size only (db/special/gt_leader_attr.cpp).
    int ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) override;
    int ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;
    int ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;
    int ckChxGtK(const _CMaGtK& part, const _CMmGtK* map) override;
    int ckChxGtH(const _CMaGtH& part, const _CMmGtH* map) override;

    // The datum's label data.
    virtual _CTvDatumD* thisDatumD();

    // ---- box and label (db/special/datum_layout.cpp) ----
    // Placement code of the box for a leader direction: 4 or 6 (box above or below the link
    // point) when the direction runs more across the label than along it, else 8 or 2.
    int coGetBoxRefType(const tagDVT2D& dir) const;
    // The same for the offset direction; 0 without one.
    int coGetBoxRefType() const;
    // The box's corners (bottom left, bottom right, top right, top left) at the drawing's plot
    // scale and the label's left pad; the placement code, 0 without an offset direction.
    int coGetDatumBox(CZlBase* db, tagDVT2D* corners, double* pad);
    // The offset line at plot scale s; 0 without an offset direction.
    int coGetOffLine(double s, tagDVT2D* out) const;
    // With the box-aligned flag: the label runs across the last leader segment, its x
    // component not negative.
    void _coMatchBox2Dimr();
    // Intersection of the line through p1 along d1 with the line through p2 along d2; 0 when the
    // directions are parallel (|d1 x d2| < 1e-6). t1, t2 (when given): (out - p1).d1, (out - p2).d2.
    static int s_ohGetCrossEx(const tagDVT2D& p1, const tagDVT2D& d1, const tagDVT2D& p2, const tagDVT2D& d2,
                              tagDVT2D* out, double* t1, double* t2);
    // Drags the box by (dx, dy), re-routing the leader so that its end arrives along the
    // placement code's direction; 1 when the box then has that placement and its corner number
    // corner lies at target, else 0 with the leader restored.
    int _coSnapGtMove(CZlBase* db, int placement, double dx, double dy, int corner, const tagDVT2D& target);

    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};

private:
    // The values loaded from the tolerance, dimension and pointer defaults.
    void _coLoadDatumDef(CZlDef* def, int all);
    // The leader's line work on the surface (triangle, leader, offset line).
    void _ckDrawLeader(CKDC* dc, double s);
};
