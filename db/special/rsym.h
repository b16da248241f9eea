#pragma once
// Reference to a symbol file (type 28).

#include "db/special/ref_ent.h"

// Reference to a symbol file.
class CZlRsym : public CZlRefEnt {
public:
    // Its member group gets the group's drawing (none without group) and the group as parent.
    explicit CZlRsym(CZlEntGrp* grp);
    ~CZlRsym() override;

    int ckType() override;
    // A new reference in grp (the source's parent group when null) with the attributes,
    // properties, path, state, time, frame and a copy of the loaded entities; null when a
    // loaded entity cannot be copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
};
