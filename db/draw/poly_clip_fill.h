#pragma once
// Filled polygon sets kept within the device: chains that leave the client rectangle are cut
// to it before they reach the device context.

#include "db/geom/dvt2d.h"

class CKDC;

// As CKDC::_ckDrawPolyPolygonDC (device points, even-odd; fill selects a solid brush in the
// pen colour, else the selected brush is used). When a point lies outside the client
// rectangle widened by one unit, every polygon is clipped to that rectangle and those keeping
// more than two points are drawn; nothing when none does.
void kDrawPolyPolygonClipDC(CKDC* dc, const tagDVT2D* pts, const int* counts, int total, int polys, int fill);
