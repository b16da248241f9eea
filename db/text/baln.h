#pragma once
// Balloon.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/tx_ptr_ent.h"

// Balloon.
class CZlBaln : public CZlTxPtrEnt {
public:
    CZlBaln();
    ~CZlBaln() override;

    int ckType() override;
};
