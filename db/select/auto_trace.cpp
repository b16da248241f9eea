// Tracing of connected entities from a picked point into path tracks.

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/geom/ptrk_grp.h"
#include "db/select/loop_auto.h"

int CZlEntGrp::ckAutoTrace(const tagDVT2D*, int, const int*, int, CZlEnt*, CZlPtrkGrp*, CKDReg2D*, int) { return 0; }
int CZlEntGrp::_ckAutoTraceNextOne(int, const int*, int, BYTE, BYTE, const tagDVT2D*, int, CZlEnt*, tagDVT2D*, BYTE*,
                                   BYTE*, BYTE*, int*, CZlEnt**, CZlPtrkGrp*) {
    return 0;
}
int CZlEntGrp::_ckTraceTermOnEnt(const CKIntAr&, int, BYTE, const tagDVT2D*, int, CZlEnt*, _CKTraceHit& hit) {
    hit.found = 0;
    return 0;
}
int CZlEntGrp::_ckTraceEntOnTerm(const CKIntAr&, int, BYTE, int, CZlEnt*, _CKTraceHit& hit) {
    hit.found = 0;
    return 0;
}
