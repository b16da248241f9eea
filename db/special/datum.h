#pragma once
// Datum symbol.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/gt_ent.h"
#include "db/special/toler_data.h"

#include <QString>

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

    // The datum's label data; null while the datum's data is not built, so it has no label.
    virtual _CTvDatumD* thisDatumD();
};
