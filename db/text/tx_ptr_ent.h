#pragma once
// Base of the entities with a text and a pointer.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Base of the entities with a text and a pointer.
class CZlTxPtrEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlTxPtrEnt() override;


protected:
    CZlTxPtrEnt();
};
