#pragma once
// Line entity: the straight segment of a drawing (type code 1).

#include "db/core/prim_ent.h"
#include "db/core/prim_geom.h"

// A straight segment; its geometry operations are those of _CZlLine (TZlPrimEnt). A line whose
// flag bit 0 is set is a construction line. The extent is not cached.
class CZlLine : public TZlPrimEnt<CZlLine, _CZlLine, 1> {
public:
    // Everything zero.
    CZlLine();
    // The attribute record copied whole, then the two points.
    CZlLine(const _CZlEntAttr& attr, const tagDVT2D& start, const tagDVT2D& end);
    CZlLine(const CZlLine& o);
    CZlLine& operator=(const CZlLine& o);
    ~CZlLine() override;

    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // Grips: 0 midpoint, 1 start, 2 end.
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Drags grip index to pt; 1 done, 0 refused.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    // The two knots as ckGetKnotVt.
    tagDVT2D* ckGetMovKnots(int* count) override;

    // --- records (db/file/records/prim_records.cpp) ---
    // Oldest-layout record (db/file/records/v4_prim.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x04), then the 32-byte line part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_prim.cpp): the geometry record (32 bytes). The reader fails on a short or
    // non-finite body; the writer puts the u16 body length first.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
};
