#pragma once
// Circle entity: the full circle of a drawing (type code 3).

#include "db/core/prim_ent.h"
#include "db/core/prim_geom.h"

// A full circle running counter-clockwise; its geometry operations are those of _CZlCirc
// (TZlPrimEnt). The extent is not cached.
class CZlCirc : public TZlPrimEnt<CZlCirc, _CZlCirc, 3, kZlPrimClosed> {
public:
    // Everything zero.
    CZlCirc();
    // Empty attributes, the given centre and radius.
    CZlCirc(const tagDVT2D& centre, double radius);
    CZlCirc(const CZlCirc& o);
    CZlCirc& operator=(const CZlCirc& o);
    ~CZlCirc() override;

    // Grips: 0 centre, 1-4 the axis points at angles 0, 90, 180 and 270 degrees.
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Drags grip index to pt; 1 done, 0 refused.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    // --- records (db/file/records/prim_records.cpp) ---
    // Oldest-layout record (db/file/records/v4_prim.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x0C), then the 24-byte circle part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_prim.cpp): the geometry record (24 bytes). The reader fails on a short or
    // non-finite body; the writer puts the u16 body length first.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
};
