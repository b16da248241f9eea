#pragma once
// Angle parameter.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/param_ent.h"

// Angle parameter.
class CZlParamA : public CZlParamEnt {
public:
    CZlParamA();
    ~CZlParamA() override;

    int ckType() override;
};
