#pragma once
// Line entity: the straight segment of a drawing (type code 1).

#include "db/core/ent_fig.h"
#include "db/core/pending_records.h"
#include "db/core/prim_geom.h"

// A straight segment; its geometry operations are those of _CZlLine. A line whose flag bit 0
// is set is a construction line.
class CZlLine : public TZlPendingOldRecords<CZlEntFig>, public _CZlLine {
public:
    // Everything zero.
    CZlLine();
    // The attribute record copied whole, then the two points.
    CZlLine(const _CZlEntAttr& attr, const tagDVT2D& start, const tagDVT2D& end);
    CZlLine(const CZlLine& o);
    CZlLine& operator=(const CZlLine& o);
    ~CZlLine() override;

    // 1.
    int ckType() override;
    // 1: the extent is not cached.
    int coIsValid() override;
    // The common duplicate procedure.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // The extent of the two points into reg (when given).
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The extent of the two points; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    double ckCalLength() override;
    // 1.0: the parameter runs from 0 at the start to 1 at the end.
    double ckGetDeltaT() override;
    int ckGetNearPrjVt(const tagDVT2D* pt, tagDVT2D* out) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    int ckGetMiddleVts(tagDVT2D* out) override;
    // The midpoint; 1.
    int coGetChkPoint(tagDVT2D* out) override;
    int ckGetTangentDir(const tagDVT2D* pt, tagDVT2D* dir) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // The trimmed pieces when trimmed, else the segment; 1.
    int ckDraw(CKDC* dc) override;
    // The common clone test over the 32 bytes of the record.
    int ckIsCloneZlEnt(CZlEnt* other, UINT which) override;
    // The two points in place, count 2.
    tagDVT2D* ckGetKnotVt(int* count) override;
    tagDVT2D* ckGetMovKnots(int* count) override;
    // The start point; open (kind 0).
    tagDVT2D* _ckGetAnyVt(BYTE* closed) override;
    // _CZlLine::ckChxTermVt.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    // The two points, count 2; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;

    using _CZlLine::ckCalCrossVt;
    using _CZlLine::ckIsClone;
    using CKObjZil::ckCalCrossVt;
    using CZlEnt::ckIsClone;

    // --- records (db/file/records/prim_records.cpp); the oldest-layout and old-version
    // records are not built yet (TZlPendingOldRecords) ---
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x04), then the 32-byte line part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
};
