#pragma once
// Search-filter setters that build a selection record item by item, and the geometric tests
// of the typed pickers.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

class _CZlFilterECPLLG;

// Each returns 1 when the value was accepted, 0 (record unchanged) when out of range; no
// summary word changes.
// Colour index 1-263.
int ckSetSFilterColor(_CZlFilterECPLLG& f, WORD colour);
// Pen 1-8.
int ckSetSFilterPen(_CZlFilterECPLLG& f, BYTE pen);
// Line type 1-16.
int ckSetSFilterLType(_CZlFilterECPLLG& f, BYTE ltype);
// Layer 1-255: its flag and the layer-filter byte; layers add up.
int ckSetSFilterLayer(_CZlFilterECPLLG& f, short layer);
// Drawing group 1-10: replaces the group and sets the group-filter byte.
int ckSetSFilterGroup(_CZlFilterECPLLG& f, WORD group);
// An entity type code or a kind group code (34-43, 47, 50-52, 63, 64).
int ckSetSFilterEntType(_CZlFilterECPLLG& f, int code);

namespace zlsel {

// Whether the line from a to b runs in direction dir (radians) modulo pi, within 0.00001.
bool dimDirMatches(const tagDVT2D& a, const tagDVT2D& b, double dir);
// Whether a dimension of the type passes the kind mask (bit type - 12 for types 12-20).
bool dimKindPasses(int type, int kindMask);

} // namespace zlsel
