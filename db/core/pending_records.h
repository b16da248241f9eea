#pragma once
// Base for entity classes whose records are written and read with the native drawing files
// (not built yet; listed in docs/PENDING.md): every record reader gives 0 and every writer
// raises, so that the file boundary reports the failure. A class that gets its own records
// derives from its entity base directly again.

#include "db/core/pending.h"

namespace plat {
class CFile;
}
class CZlEntGrp;

template <class Base> class TZlPendingRecords : public Base {
public:
    using Base::Base;

    using Base::ckRead;
    using Base::ckReadOldV;
    using Base::ckReadZil;
    using Base::ckWrite;
    using Base::ckWriteOldV;
    using Base::ckWriteZil;
    void ckWrite(plat::CFile*) override { zlPendingWriteFailure(); }
    int ckRead(plat::CFile*) override { return 0; }
    void ckWriteZil(plat::CFile*, int) override { zlPendingWriteFailure(); }
    int ckReadZil(plat::CFile*, int) override { return 0; }
    int ckReadOldV(plat::CFile*, CZlEntGrp*) override { return 0; }
    void ckWriteOldV(plat::CFile*, CZlEntGrp*) override { zlPendingWriteFailure(); }
};
