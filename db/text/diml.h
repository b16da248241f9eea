#pragma once
// Linear dimension.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/dim.h"

// Linear dimension.
class CZlDiml : public CZlDim {
public:
    CZlDiml();
    ~CZlDiml() override;

    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
};
