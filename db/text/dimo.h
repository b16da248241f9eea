#pragma once
// Ordinate dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Ordinate dimension.
class CZlDimo : public CZlDim {
public:
    CZlDimo();
    ~CZlDimo() override;

    int ckType() override;
};
