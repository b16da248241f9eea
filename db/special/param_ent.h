#pragma once
// Base of the parametric dimension entities.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Base of the parametric dimension entities.
class CZlParamEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlParamEnt() override;


protected:
    CZlParamEnt();
};
