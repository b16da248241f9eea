#pragma once
// Text entity.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Text entity.
class CZlAText : public TZlPendingRecords<CZlEnt> {
public:
    CZlAText();
    ~CZlAText() override;

    int ckType() override;
};
