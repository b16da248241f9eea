#pragma once
// Bases for entity classes that have no record in some layouts of the native drawing files:
// such a record reader gives 0 and its writer raises, so that the file boundary reports the
// failure. A class overrides every layout it has.

#include "db/core/pending.h"

namespace plat {
class CFile;
}
class CZlEntGrp;

// Base for entity classes that write and read their current records (ckWriteZil,
// ckReadZil); an oldest-layout (revisions 1 to 3) or old-version record the class does not
// override reads 0 and its writer raises.
template <class Base> class TZlPendingOldRecords : public Base {
public:
    using Base::Base;

    using Base::ckRead;
    using Base::ckReadOldV;
    using Base::ckWrite;
    using Base::ckWriteOldV;
    void ckWrite(plat::CFile*) override { zlPendingWriteFailure(); }
    int ckRead(plat::CFile*) override { return 0; }
    int ckReadOldV(plat::CFile*, CZlEntGrp*) override { return 0; }
    void ckWriteOldV(plat::CFile*, CZlEntGrp*) override { zlPendingWriteFailure(); }
};

template <class Base> class TZlPendingRecords : public TZlPendingOldRecords<Base> {
public:
    using TZlPendingOldRecords<Base>::TZlPendingOldRecords;

    using Base::ckReadZil;
    using Base::ckWriteZil;
    void ckWriteZil(plat::CFile*, int) override { zlPendingWriteFailure(); }
    int ckReadZil(plat::CFile*, int) override { return 0; }
};
