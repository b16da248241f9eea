#include "db/core/sub_ent.h"

#include "db/geom/scan_crs.h"

CZlSubEnt::~CZlSubEnt() = default;

int CZlSubEnt::isSubEnt() { return 1; }

int CZlSubEnt::ckGetReg2D(CKDReg2D* reg) {
    ckCalReg2D(reg, nullptr);
    return 1;
}

CZlEnt* CZlSubEnt::ckCreateCZlEnt() { return nullptr; }
void CZlSubEnt::ckReverseDir() {}
int CZlSubEnt::ckChxTermVt(int, const tagDVT2D*) { return 0; }
int CZlSubEnt::ckIsInSide(const tagDVT2D*, double) { return 0; }
int CZlSubEnt::_ckSelectCross(const tagDVT2D*, int) { return 0; }
int CZlSubEnt::ckOffset(int, double) { return 0; }
int CZlSubEnt::ckGetDda(tagDVT2D*, CKDC*) { return 0; }
int CZlSubEnt::_ckCalAreaBeltBound(short, const tagDVT2D*, double, tyAREAMOM*) { return 0; }

// Picking parameter points comes with the parametric entities; it fails until then.
// ckSelParamPnts is with the parameter-point picks (db/select/param_pick.cpp).

int CZlSubEnt::ckExecuteParam(_CKParamExeInfo&, int, _CZlPpp*) { return 1; }
int CZlSubEnt::_ckSortPoint(tagDVT2D*, int&) { return 0; }
int CZlSubEnt::_ckPopinCheckOnEnt(CZlSubEnt*, const tagDVT2D*) { return 0; }

int CZlSubEnt::_ckCalBeltVts(double y1, double y2, short side, tagDVT2D* out) {
    tagDVT2D pick[2];
    const double levels[2] = {y1, y2};
    for (int k = 0; k < 2; ++k) {
        CKVt2DMNAr crs;
        ckCalCrossVt(levels[k], crs);
        if (crs.GetSize() < 1) return 0;
        const tagDVT2DMN* r = &crs.GetAt(0);
        if (crs.GetSize() >= 2 && r->n != side) r = &crs.GetAt(1);
        pick[k] = {r->x, r->y};
    }
    out[0] = pick[0];
    out[1] = pick[1];
    return 1;
}
