#pragma once
// Tolerance leader.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/gt_ent.h"

// Tolerance leader.
class CZlTolLn : public CZlGtEnt {
public:
    CZlTolLn();
    ~CZlTolLn() override;

    int ckType() override;
};
