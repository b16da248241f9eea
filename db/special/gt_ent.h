#pragma once
// Base of the tolerancing entities.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"

// Base of the tolerancing entities.
class CZlGtEnt : public CZlEnt {
public:
    ~CZlGtEnt() override;

    using CZlEnt::ckRead;
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWrite;
    using CZlEnt::ckWriteOldV;
    using CZlEnt::ckWriteZil;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

protected:
    CZlGtEnt();
};
