#pragma once
// Leader line.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Leader line. Leader attributes: the CZlEnt forms (none held) until the
// data is built, so they are never changed or recorded.
class CZlLlin : public TZlPendingRecords<CZlEnt> {
public:
    CZlLlin();
    ~CZlLlin() override;

    int ckType() override;
};
