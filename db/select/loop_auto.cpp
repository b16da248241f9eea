// The automatic search for the closed loop around a picked point.

#include "db/select/loop_auto.h"

#include "db/core/ent_grp.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/scan_crs.h"

namespace zlloop {
bool s_bSelLoopAutoCancel = false;
}

void CKTraceKnotAr::coIncSorted(const _CKTraceKnot& k, int) { push_back(k); }
int CKTraceKnotAr::coFindKnot(const _CKTraceKnot&) const { return -1; }

int COkEntAr::coFindOf(const _CkENT&) const { return -1; }
int COkEntAr::coIncUni(const _CkENT&) { return 0; }
int COkEntAr::coGetEntArRegInside(COkEntAr& out, const CKDReg2D&) const { return int(out.size()); }
int COkEntAr::coGetEntArForInLoop(COkEntAr& out, const CKDReg2D&, const CZlPtrkGrp&) const { return int(out.size()); }
int COkEntAr::_coGetCrossAr(const tagDVT2D&, CKVt2DMNAr&) { return 0; }
int COkEntAr::_coSelLoopAuto(const tagDVT2D&, const CKVt2DMNAr&, CZlPtrkGrp&, CKDReg2D*) { return 0; }
int COkEntAr::_coSelLoopAutoOne(const tagDVT2D&, const tagDVT2DMN&, CZlPtrkGrp&, int) { return 0; }
int COkEntAr::_coSelLoopAutoOneRep(const tagDVT2D&, const _CKTraceKnot&, CKTraceKnotAr&, CZlPtrkGrp&, CKTraceKnotAr&,
                                   int) {
    return 0;
}
int COkEntAr::_coGetTraceKnotAr(const _CKTraceKnot&, CKTraceKnotAr&, const CKTraceKnotAr&, int) { return 0; }
void COkEntAr::_coGetCrossKnots(CKTraceKnotAr&, const CKTraceKnotAr&, const _CKTraceKnot&, const tagDVT2D*, CZlEnt*,
                                int, CZlEnt*, int) {}
int COkEntAr::_coSelLoopIncTraceKnotChkFin(const tagDVT2D&, const _CKTraceKnot&, const _CKTraceKnot&, CZlPtrkGrp&,
                                           int) {
    return 0;
}
int COkEntAr::_coSelLoopInLoop(const tagDVT2D&, CZlPtrkGrp&, const CKDReg2D&) { return 0; }

int CZlEntGrp::_ckGet_kEntAr_ForSelLoop(COkEntAr& out, int, int) { return int(out.size()); }
int CZlEntGrp::_coGet_kEntAr_ForSelLoop(COkEntAr& out, int, int, int) { return int(out.size()); }
