#pragma once
// Arc entity: the circular arc of a drawing (type code 4).

#include "db/core/ent_fig.h"
#include "db/core/pending_records.h"
#include "db/core/prim_geom.h"
#include "db/geom/reg2d.h"

// A circular arc; its geometry operations are those of _CZlArc. The exact extent is cached
// (validity bit 0).
class CZlArc : public TZlPendingOldRecords<CZlEntFig>, public _CZlArc {
public:
    // Everything zero.
    CZlArc();
    CZlArc(const CZlArc& o);
    CZlArc& operator=(const CZlArc& o);
    ~CZlArc() override;

    // 4.
    int ckType() override;
    // The common duplicate procedure (the cached extent is copied).
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // Recalculates the cache, then fills reg (when given) through ckGetReg2D.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The cached extent, grown to the centre while the region-centre switch is on; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // (a1 - a0) r with full-circle treatment.
    double ckCalLength() override;
    // 2 pi: the parameter is the angle about the centre.
    double ckGetDeltaT() override;
    // Point of the full circle on the ray from the centre.
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetMiddleVts(tagDVT2D* out) override;
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    // The transforms change the three points (and the radius) and invalidate the cache.
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // The trimmed pieces when trimmed, else the arc; 1.
    int ckDraw(CKDC* dc) override;
    // The common clone test over the 60 bytes of the record.
    int ckIsCloneZlEnt(CZlEnt* other, UINT which) override;
    // Start and end in place, count 2.
    tagDVT2D* ckGetKnotVt(int* count) override;
    // The start point; open (kind 0).
    tagDVT2D* _ckGetAnyVt(BYTE* closed) override;
    // _CZlArc::ckChxTermVt, then the cache is recalculated; 0 when refused.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    // Centre, start, end, count 3; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;

    using _CZlArc::ckCalCrossVt;
    using _CZlArc::ckIsClone;
    using CKObjZil::ckCalCrossVt;
    using CZlEnt::ckIsClone;


    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0}; // cached exact extent, current while validity bit 0 is set

    // --- records (db/file/records/prim_records.cpp); the oldest-layout and old-version
    // records are not built yet (TZlPendingOldRecords) ---
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x1C), then the 60-byte arc part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
};
