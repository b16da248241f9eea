#pragma once
// Reference to a picture file.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/ref_ent.h"

// Reference to a picture file.
class CZlRpict : public CZlRefEnt {
public:
    // Built with the group the entity is read into.
    explicit CZlRpict(CZlEntGrp* grp);
    ~CZlRpict() override;

    int ckType() override;
};
