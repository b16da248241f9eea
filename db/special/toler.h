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
};
