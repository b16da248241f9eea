#pragma once
// Chamfer and fillet cuts: the chamfer line between two lines and the fillet arc between two
// lines, arcs or circles, with the trimmed or extended copies of the two curves. Only geometry
// is written, into objects the caller provides.

#include "db/geom/dvt2d.h"

class CZlArc;
class CZlEnt;
class CZlLine;

// The chamfer of L1 and L2 picked at P1 and P2. mode 0: len1 along L1, len2 along L2 (-1:
// len1); other modes: len1 along L1 and the chamfer angle len2. out1, out2 receive the
// trimmed ends of the lines, outC the chamfer from L1 to L2; flags (or null) [0] 1 when out1
// kept L1's start, [1] 1 when out1 kept L1's end. 1, or 0 on failure.
int kCalcCutElst(double len1, double len2, int mode, CZlLine* L1, CZlLine* L2, tagDVT2D* P1, tagDVT2D* P2,
                 CZlLine* out1, CZlLine* out2, CZlLine* outC, int* flags);
// The fillet of radius r between E1 and E2 (lines, arcs, circles) picked at P1 and P2: the
// arc into outArc, the trimmed copies into out1 and out2; r = 0 moves the picked ends to the
// corner. flags (or null, r > 0 only): per output 1 when a trimmed line kept its source's
// start, 0 when not, -1 for other kinds. 1, or 0 on failure.
int kCalcFiletElst(double r, CZlEnt* E1, CZlEnt* E2, tagDVT2D* P1, tagDVT2D* P2, CZlEnt* out1, CZlEnt* out2,
                   CZlArc* outArc, int* flags);
