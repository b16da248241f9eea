#pragma once
// Datum symbol.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/gt_ent.h"

// Datum symbol.
class CZlDatum : public CZlGtEnt {
public:
    CZlDatum();
    ~CZlDatum() override;

    int ckType() override;
};
