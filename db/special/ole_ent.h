#pragma once
// Embedded OLE object entity.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Embedded OLE object entity.
class CZlOleEnt : public TZlPendingRecords<CZlEnt> {
public:
    // Built with the group the entity is read into.
    explicit CZlOleEnt(CZlEntGrp* grp);
    ~CZlOleEnt() override;

    int ckType() override;
};
