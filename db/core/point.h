#pragma once
// Point entity: a drawn point mark (type code 2).

#include "db/core/entity.h"
#include "db/core/prim_records.h"

// A point mark: a position and a shape code (1 small circle, 2 small square, 3 diagonal cross,
// other values draw nothing). It is no figure, so it is never trimmed; its extent depends on
// the device scale of the current drawing surface and is not cached.
class CZlPoint : public CZlEnt, public tagZlPOINT {
public:
    // Everything zero.
    CZlPoint();
    // Empty attributes, the given position and shape.
    CZlPoint(const tagDVT2D& pos, BYTE shape);
    CZlPoint(const CZlPoint& o);
    CZlPoint& operator=(const CZlPoint& o);
    ~CZlPoint() override;

    // 2.
    int ckType() override;
    // 1: nothing is cached.
    int coIsValid() override;
    // Clears the validity word.
    void coInvalidate() override;
    // The common duplicate procedure.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // The extent of ckGetReg2D into reg (when given); sets validity bit 0.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The position grown by 2 device units of the current drawing surface (or of the surface
    // collecting redraw regions); the position alone without either; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // How far ckGetReg2D grows the position now (0 without a surface).
    static double ckGetMarkReach();
    // The position; 1.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // The position in place, count 1, no kind table, kind flag 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // Mirrors the position about the horizontal line at y.
    void _ckMirror(double y) override;
    // The mark of the shape at the device point, with the pen the caller has selected; 1.
    int ckDraw(CKDC* dc) override;
    // 4.
    UINT coKind() override;
    // Part -1 or 0: the attribute defaults; part -1 or 1: the shape from the default point shape.
    void ckLoadDef(CZlBase* base, int part) override;
    // Part -1 or 0: the attributes into the defaults; part -1 or 1: the shape into the default
    // point shape.
    void ckSaveDef(CZlBase* base, int part) override;
    // The position in place, count 1.
    tagDVT2D* ckGetMovKnots(int* count) override;
    // The position becomes pt, whatever the index; 1.
    int ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) override;
    // The position, count 1; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;
    // Hit test with the pick tolerance t: *dist2 = squared distance from the position; 1 when
    // it is at most t squared.
    int ckSelectTolr(const tagDVT2D* pt, double t, double* dist2) const;

    // --- records (db/file/records/prim_records.cpp) ---
    // Oldest-layout record (db/file/records/v4_prim.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x14), then the point and the u32 shape word.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_prim.cpp): the point (16 bytes); the shape becomes 1. The reader fails on a short or
    // non-finite body; the writer puts the u16 body length first.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
};
