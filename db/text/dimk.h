#pragma once
// Arc-length dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dima.h"

// Arc-length dimension.
class CZlDimk : public CZlDima {
public:
    CZlDimk();
    ~CZlDimk() override;

    int ckType() override;
};
