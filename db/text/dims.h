#pragma once
// Half dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Half dimension.
class CZlDims : public CZlDim {
public:
    CZlDims();
    ~CZlDims() override;

    int ckType() override;
};
