#pragma once
// Leader text.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/tx_ptr_ent.h"

// Leader text.
class CZlLtext : public CZlTxPtrEnt {
public:
    CZlLtext();
    ~CZlLtext() override;

    int ckType() override;
};
