#pragma once
// Radius parameter.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/param_ent.h"

// Radius parameter.
class CZlParamr : public CZlParamEnt {
public:
    CZlParamr();
    ~CZlParamr() override;

    int ckType() override;
};
