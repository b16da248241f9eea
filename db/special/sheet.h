#pragma once
// Sheet frame entity.
// Only the class and its copy: it keeps no data, geometry or drawing of its own. It has no
// record in the entity layouts of the drawing files: its writer writes nothing and its reader
// refuses, so the framed writers leave sheets out (CZlEntGrp::ckIsLeftOutOfRecords); the
// oldest layout holds an empty record that its readers skip; old-version files have no sheet
// code, so their writer writes nothing and their reader refuses.

#include "db/core/entity.h"

// Sheet frame entity.
class CZlSheet : public CZlEnt {
public:
    CZlSheet();
    ~CZlSheet() override;

    int ckType() override;
    // A copy of the entity part (attributes, member byte, property record).
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWriteZil;
    // Writes nothing.
    void ckWriteZil(plat::CFile* file, int version) override;
    // Reads nothing and fails (0).
    int ckReadZil(plat::CFile* file, int version) override;
    // Oldest layout (db/file/records/v4_loop.cpp): writes nothing; reads nothing and fails.
    using CZlEnt::ckRead;
    using CZlEnt::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    // Old-version record: reads nothing and fails (0); the writer stays the entity's (nothing).
    using CZlEnt::ckReadOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
};
