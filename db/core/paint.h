#pragma once
// Solid-paint entity.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Solid-paint entity.
class CZlPaint : public TZlPendingRecords<CZlEnt> {
public:
    CZlPaint();
    ~CZlPaint() override;

    int ckType() override;
};
