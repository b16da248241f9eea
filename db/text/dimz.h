#pragma once
// Coordinate dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Coordinate dimension.
class CZlDimz : public CZlDim {
public:
    CZlDimz();
    ~CZlDimz() override;

    int ckType() override;
};
