#pragma once
// Marker.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/tx_ptr_ent.h"

// Marker.
class CZlMarker : public CZlTxPtrEnt {
public:
    CZlMarker();
    ~CZlMarker() override;

    int ckType() override;
};
