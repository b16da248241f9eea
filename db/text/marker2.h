#pragma once
// Marker of the second kind.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/marker.h"

// Marker of the second kind.
class CZlMarker2 : public CZlMarker {
public:
    CZlMarker2();
    ~CZlMarker2() override;

    int ckType() override;
};
