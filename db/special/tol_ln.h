#pragma once
// Tolerance leader (type 61): a polyline leader with a terminator mark at the feature and an
// optional extension line. Sizes are paper sizes; the drawing's plot scale applies.

#include "db/geom/reg2d.h"
#include "db/special/gt_ent.h"
#include "db/special/toler_data.h"

class CZlDef;

// Tolerance leader. The older-version records (ckWrite/ckRead of a file) are empty: older
// revisions receive the entity decomposed.
class CZlTolLn : public CZlGtEnt, public _CTvTolerL {
public:
    // Part-code kinds of the hit test (kind x 16,777,216 + index).
    enum : int { PK_HLINE = 2, PK_TERM = 6, PK_LEADER = 7, PK_LINK = 8, PK_FRAME = 9, PK_INSIDE = 10,
                 PK_CMT1 = 11, PK_CMT2 = 12, PK_OUTALL = 13 };
    static constexpr int s_ckPart(int kind, int index) { return kind * 16777216 + index; }

    CZlTolLn();
    ~CZlTolLn() override;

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
    // Common header (record flag byte 28), then the leader record.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version files hold no tolerance entities: nothing is read (1) or written.
    using CZlGtEnt::ckReadOldV;
    using CZlGtEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

    // Same class, attributes, symbol and record flag bytes, a copy of the property list, no
    // parameter points, a copy of the leader data; extent invalid.
    CKObjZil* ckDup(CZlEntGrp* grp) override;

    // ---- extent ----
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    int ckGetReg2D(CKDReg2D* reg) override;

    // ---- points ----
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* allOrNothing) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    // 0 for a point equal to a leader point or an index outside the list.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Parameter execution on the leader: the extension base point first, then the leader points;
    // 1 unless two consecutive leader points meet.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;

    // ---- transforms (each invalidates) ----
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;

    // ---- picking ----
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;

    // ---- drawing ----
    int ckDraw(CKDC* dc) override;
    // Construction entity, or the first colour and pen visible.
    int ckIsDrawFig(CKDC* dc);

    // ---- sizes, colours, pens, defaults ----
    void cvAnnScale(CZlEntGrp* grp, double scale) override;
    virtual void _ckMdfAnnScale(CZlEntGrp* grp, double factor);
    int coGetColors(MCOLOR* out) override;
    int coGetPens(BYTE* out) override;
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    void ckSaveDefAttr(CZlBase* base) override;
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSaveDef(CZlBase* base, int part) override;

    // ---- attribute parts (db/special/gt_parts.cpp): L (tolerance kind, link length,
    // tolerance size) and H (the extension line, when there is one) ----
    int ckGetGtL(_CMaGtL* part, _CMmGtL* map) override;
    int ckGetGtH(_CMaGtH* part, _CMmGtH* map) override;
    int ckChxGtL(const _CMaGtL& part, const _CMmGtL* map) override;
    // Leader attributes of tolerance leaders and frames: terminator size and kind; kind 2 is never taken (db/special/gt_leader_attr.cpp).
    int ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) override;
    int ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;
    int ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) override;
    int ckChxGtH(const _CMaGtH& part, const _CMmGtH* map) override;

    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};

protected:
    // The leader's extent at plot scale s into reg; 0 without points.
    int _coCalLeaderReg2D(double s, CKDReg2D& reg);
    // Terminator, leader polyline and extension line on the surface.
    void _ckDrawLeader(CKDC* dc, double s, int withLine);
    // The extension line (with its pen and colour) when present and visible.
    void _ckDrawHLine(CKDC* dc, double s);
    // Hit tests of terminator, leader and extension line; the best so far in best/part.
    void _ckSelectLeader(const tagDVT2D* pt, double s, double& best, int& part);
    // Crossing with the leader polyline, extension line and terminator.
    int _ckCrossLeader(const tagDVT2D* line, double s, int withTerm);
    // The values loaded from the tolerance, dimension and pointer defaults (all: also the
    // extension line and the terminator size).
    void _coLoadLeaderDef(CZlDef* def, int all);
};
