#pragma once
// Tolerance frame.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/tol_ln.h"

// Tolerance frame.
class CZlToler : public CZlTolLn {
public:
    CZlToler();
    ~CZlToler() override;

    int ckType() override;

    // Figure and texts on a surface (the print forms alike). Nothing is drawn (0) until the
    // tolerance frame's figure and texts are built.
    int ckDrawFig(CKDC* dc);
    int ckPrintFig(CKDC* dc);
    int ckDrawStr(CKDC* dc);
    int ckPrintStr(CKDC* dc);
};
