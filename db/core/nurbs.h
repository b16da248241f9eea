#pragma once
// NURBS curve entity.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/ent_fig.h"
#include "db/core/pending_records.h"

// NURBS curve entity.
class CZlNurbs : public TZlPendingRecords<CZlEntFig> {
public:
    CZlNurbs();
    ~CZlNurbs() override;

    int ckType() override;
};
