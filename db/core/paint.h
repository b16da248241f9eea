#pragma once
// Solid-paint entity: a region bounded by a closed outline (one or more chains of curve
// pieces) filled solid in the entity's colour.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "db/geom/tv_loop.h"

#include <cstdint>

// Solid-paint entity. The paint owns its outline pieces and chain table: copies are made by
// ckDup only.
class CZlPaint : public CZlEnt, public _CTvLoop {
public:
    CZlPaint();
    CZlPaint(const CZlPaint&) = delete;
    CZlPaint& operator=(const CZlPaint&) = delete;
    ~CZlPaint() override;

    int ckType() override;
    // Oldest-layout record (db/file/records/v4_loop.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // The record (db/file/records/loop_records.cpp); the reader fails when the outline loop
    // cannot be read.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    // (Old-version files hold no paint: the entity's old-version read accepts, its writer
    // writes nothing.)

    // A new paint with the attributes, value and extent, its own outline and chain table, a
    // deep copy of the property record and no parameter-point table; null when a piece
    // cannot be copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Recomputes the cached extent from the outline; copies it to reg when given.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The cached extent (recomputed when it is not current); 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // The outline's feature points; their number.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // The transforms move the outline and invalidate the extent.
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    void _ckMirror(double y) override;
    // Fills the chains as one polygon set, even-odd, in the colour of the selected pen; chains
    // leaving the device rectangle are clipped to it first. 1.
    int ckDraw(CKDC* dc) override;
    CZlSubGrp* ckGetSubGrp() override;
    // Parameter execution: the points of one parameter follow its change.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    // The outline's feature points; their number in count. 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit when pt lies in the extent and inside the chains (an outline without chains is
    // never hit); dist receives the squared pick tolerance / 10.
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the outline has chains and the segment line[2] crosses one of its pieces.
    int ckSelectCross(const tagDVT2D* line) override;

    // The selection drawing: the polygon set filled with a backward-diagonal hatch in the
    // surface's pen colour. 1.
    int _ckDrawSel(CKDC* dc);

    // SXF (db/sxf/sxf_write_area.cpp): the boundary as composite curves, its curve set kept
    // under the writer's running number (1, or 0 after the box); and the fill features of
    // the next set (0 without one).
    int ckWriteSXFLoop(CZlEntGrp* grp, tagDVT2D* origin);
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    int32_t m_nValue = 0; // carried by the file record only
    CKDReg2D m_reg{0, 0, 0, 0}; // cached extent of the outline
};
