#pragma once
// Large-arc radius dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Large-arc radius dimension.
class CZlDimb : public CZlDim {
public:
    CZlDimb();
    ~CZlDimb() override;

    int ckType() override;
};
