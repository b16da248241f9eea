#pragma once
// A group's member array for code that only reads through it. The writable accessor counts a
// change of the array, which sends every cache keyed on that count (the spatial index) over
// the whole array again; searches and drawing that never write it take it from here.

#include "db/core/ent_grp.h"

inline CZlEnt** zlReadEnts(const CZlEntGrp& g) { return const_cast<CZlEnt**>(g.ckGetEntData()); }
