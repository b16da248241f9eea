#pragma once
// Reference to a symbol file.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/special/ref_ent.h"

// Reference to a symbol file.
class CZlRsym : public CZlRefEnt {
public:
    // Built with the group the entity is read into.
    explicit CZlRsym(CZlEntGrp* grp);
    ~CZlRsym() override;

    int ckType() override;
};
