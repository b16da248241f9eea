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

    // Figure and texts on a surface (the print forms alike). Nothing is drawn (0) until the
    // datum's figure and texts are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int ckPrintStr(CKDC* dc);
};
