#pragma once
// Base of the dimension entities (type code 0).
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Base of the dimension entities (type code 0).
class CZlDim : public TZlPendingRecords<CZlEnt> {
public:
    CZlDim();
    ~CZlDim() override;

    int ckType() override;

    // Figure and value text on a surface; the print forms turn them by the print angle about
    // the print origin. Nothing is drawn (0) until the dimension figures and texts are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    virtual int ckPrintStr(CKDC* dc);
    virtual int ckDrawStr(CKDC* dc);

    // A terminal mark at tip pointing away from dir: 1 open arrow, 2 slash, 3 circle, 4 dot
    // (size S); nothing for other kinds or coincident points.
    static void ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size);
};
