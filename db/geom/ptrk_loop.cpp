// Loops of path-track groups: the loop index, adding and removing loops, matching them,
// absorbing enclosed loops, linking tracks into a chain and painting.

#include "db/geom/ptrk_grp.h"

#include "db/select/loop_auto.h"

int CZlPtrkGrp::ckGetLoopIndex(int, int* count) const {
    if (count) *count = 0;
    return 0;
}
int CZlPtrkGrp::ckIncLoop(const CZlPtrkGrp&, int) { return 0; }
int CZlPtrkGrp::ckIncLoop(int, const tagDVT2D*, const _CkENT*, int) { return 0; }
int CZlPtrkGrp::ckIncLoop(const CZlPtrk&, const CKDReg2D*) { return 0; }
void CZlPtrkGrp::ckRemoveLoop(int, int, CKDReg2D*) {}
int CZlPtrkGrp::ckDecLoop(int, CKDReg2D*) { return 0; }
void CZlPtrkGrp::coRemoveLoops(const std::vector<int>&, int, CKDReg2D*) {}
int CZlPtrkGrp::coIncLoops(const CZlPtrkGrp&, int) { return 0; }
int CZlPtrkGrp::ckMatchLoop(CZlPtrkGrp&) { return -1; }
int CZlPtrkGrp::_coMatchLoop(int, CZlPtrk*) { return -1; }
int CZlPtrkGrp::coMatchLoops(CZlPtrkGrp&, std::vector<int>&) { return 0; }
int CZlPtrkGrp::ckMatchLoopEnts(int, const CZlPtrk*, int, const CZlPtrk*) { return 0; }
int CZlPtrkGrp::ckMatchLoopVts(int, CZlPtrk*, int, CZlPtrk*) { return 0; }
int CZlPtrkGrp::_ckMatchLoopVts(CZlPtrk&, int, CZlPtrk*) { return 0; }
int CZlPtrkGrp::ckExIncLoop(int, CZlPtrkGrp*, int, int, int) { return 0; }
int CZlPtrkGrp::coExIncLoop(int, CZlPtrkGrp*, int, int, int, int, int) { return 0; }
int CZlPtrkGrp::coExIncPolyLoop(int, const tagDVT2D*, const _CkENT*, int, int, int) { return 0; }
int CZlPtrkGrp::coIncInLoopOneWithRemove(CZlPtrkGrp&, CZlSubGrp&, COkEntAr&) { return 0; }
int CZlPtrkGrp::ckLinkPre(int, int*) const { return 0; }
int CZlPtrkGrp::ckDrawPaint(CKDC*) { return 0; }

int CZlPtrkGrp::ckSelPtrk(const tagDVT2D*, int, int, double*) { return -1; }
int CZlPtrkGrp::ckSelLoop(const tagDVT2D*, double*) { return -1; }
int CZlPtrkGrp::ckSelFree(const tagDVT2D*, double*) { return -1; }
void CZlPtrkGrp::_ckShiftTrace(int, int, int) {}
void CZlPtrkGrp::coIncTraceKnotH(BYTE, BYTE, const tagDVT2D*, const _CkENT&) {}
void CZlPtrkGrp::coIncTraceKnotC(const _CkENT&) {}
int CZlPtrkGrp::coIncTraceKnotT(const _CkENT&, const tagDVT2D*) { return 0; }
void CZlPtrkGrp::ckSetCn(int) {}
int CZlPtrkGrp::_coPreChkSelLoopAutoClose(const tagDVT2D&) const { return 0; }
int CZlPtrkGrp::_ckPostChkSelLoopAutoInside(const tagDVT2D&) { return -1; }
