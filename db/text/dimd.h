#pragma once
// Diameter dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Diameter dimension.
class CZlDimd : public CZlDim {
public:
    CZlDimd();
    ~CZlDimd() override;

    int ckType() override;
};
