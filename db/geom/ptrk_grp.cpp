#include "db/geom/ptrk_grp.h"

// Path tracks are not built yet: no visible pieces can be made.
CZlSubGrp* CZlPtrkGrp::coCreateTrimFig(CZlEnt*) { return nullptr; }

// Path tracks are not built yet: nothing is kept.
int CZlPtrkGrp::ckInc(const CZlPtrk&, const CKDReg2D*) { return 0; }
