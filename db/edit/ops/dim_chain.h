#pragma once
// Helpers of the dimension chain edits shared with their undo records.

class CKDReg2D;
class CZlDim;
class CZlEnt;
class CZlEntGrp;
struct tagDVT2D;

namespace zledit {

// The dimension at index of the group, or null.
CZlDim* dimAt(CZlEntGrp* grp, int index);
// The unit direction of a linear dimension's line (its first line end to its second); false
// for other entities.
bool dimLineDir(CZlEnt* ent, tagDVT2D* dir);
// Recomputes, once per joined chain, every member of the chains that hold the listed
// dimensions (a dimension that is not joined brings no chain); region grows by them.
void updateDimChains(CZlEntGrp* grp, int n, const int* list, CKDReg2D* region);

} // namespace zledit
