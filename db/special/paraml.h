#pragma once
// Length parameter.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/param_ent.h"

// Length parameter.
class CZlParaml : public CZlParamEnt {
public:
    CZlParaml();
    ~CZlParaml() override;

    int ckType() override;
};
