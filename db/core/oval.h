#pragma once
// Oval entity: the full ellipse of a drawing (type code 5).

#include "db/core/prim_ent.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/reg2d.h"

// A full ellipse running counter-clockwise; its geometry operations are those of _CZlOval
// (TZlPrimEnt). The exact extent is cached (validity bit 0); the oval can be approximated by
// arcs.
class CZlOval : public TZlPrimEnt<CZlOval, _CZlOval, 5, kZlPrimClosed | kZlPrimCachedReg | kZlPrimToArc> {
public:
    // Everything zero.
    CZlOval();
    // Empty attributes, the given centre, radii and first-axis angle.
    CZlOval(const tagDVT2D& centre, double a, double b, double angle);
    CZlOval(const CZlOval& o);
    CZlOval& operator=(const CZlOval& o);
    ~CZlOval() override;

    // Grips: 0 centre, 1-4 the axis ends turned with the oval.
    int czGetCtrlVt(CKVt2DMNAr& out) override;
    // Drags grip index to pt; 1 done, 0 refused.
    int czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) override;
    // Writes the entity's SXF feature (db/sxf); 1, or 0 after the output error box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0}; // cached exact extent, current while validity bit 0 is set

    // --- records (db/file/records/prim_records.cpp) ---
    // Oldest-layout record (db/file/records/v4_prim.cpp).
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Entity record: the common header (class value 0x0C), then the 40-byte oval part.
    void ckWriteZil(plat::CFile* file, int version) override;
    // 0 when a part is short or not finite.
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body (db/file/records/oldv_prim.cpp): the geometry record (40 bytes). The reader fails on a short or
    // non-finite body; the writer puts the u16 body length first.
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
};
