#pragma once
// Angle dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Angle dimension.
class CZlDima : public CZlDim {
public:
    CZlDima();
    ~CZlDima() override;

    int ckType() override;
};
