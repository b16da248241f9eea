#pragma once
// Circle entity: the full circle of a drawing (type code 3).

#include "db/core/ent_fig.h"
#include "db/core/pending_records.h"
#include "db/core/prim_geom.h"

// A full circle running counter-clockwise; its geometry operations are those of _CZlCirc.
// The extent is not cached.
class CZlCirc : public TZlPendingOldRecords<CZlEntFig>, public _CZlCirc {
public:
    // Everything zero.
    CZlCirc();
    // Empty attributes, the given centre and radius.
    CZlCirc(const tagDVT2D& centre, double radius);
    CZlCirc(const CZlCirc& o);
    CZlCirc& operator=(const CZlCirc& o);
    ~CZlCirc() override;

    // 3.
    int ckType() override;
    // 1: the extent is not cached.
    int coIsValid() override;
    // 1: closed.
    int coIsCloseGeo() override;
    // The common duplicate procedure.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // Centre plus and minus the radius into reg (when given).
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // Centre plus and minus the radius; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    double ckCalLength() override;
    // 2 pi: the parameter is the angle about the centre.
    double ckGetDeltaT() override;
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetMiddleVts(tagDVT2D* out) override;
    // The centre; 1.
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // The trimmed pieces when trimmed, else the circle; 1.
    int ckDraw(CKDC* dc) override;
    // The common clone test over the 24 bytes of the circle record.
    int ckIsCloneZlEnt(CZlEnt* other, UINT which) override;
    // The point (cx + r, cy) in the class buffer; closed (kind 1).
    tagDVT2D* _ckGetAnyVt(BYTE* closed) override;
    // The five feature points, count 5; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;

    using _CZlCirc::ckCalCrossVt;
    using _CZlCirc::ckIsClone;
    using CKObjZil::ckCalCrossVt;
    using CZlEnt::ckIsClone;

    // --- records (db/file/records/prim_records.cpp); the oldest-layout and old-version
    // records are not built yet (TZlPendingOldRecords) ---
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x0C), then the 24-byte circle part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
};
