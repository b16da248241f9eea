#pragma once
// Radius dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Radius dimension.
class CZlDimr : public CZlDim {
public:
    CZlDimr();
    ~CZlDimr() override;

    int ckType() override;
};
