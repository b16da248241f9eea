#pragma once
// Chamfer dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Chamfer dimension.
class CZlDimc : public CZlDim {
public:
    CZlDimc();
    ~CZlDimc() override;

    int ckType() override;
};
