#include "db/text/dimk.h"

#include "db/core/ent_grp.h"
#include "db/geom/sub_grp.h"



CZlDimk::CZlDimk() = default;
CZlDimk::CZlDimk(const CZlDimk& o) : CZlDima(o) {}
CZlDimk& CZlDimk::operator=(const CZlDimk& o) {
    if (this == &o) return *this;
    CZlDima::operator=(o);

    return *this;
}
CZlDimk::~CZlDimk() = default;
int CZlDimk::ckType() { return 19; }
CKObjZil* CZlDimk::ckDup(CZlEntGrp* grp) { return {}; }
int CZlDimk::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* legs) { return {}; }
int CZlDimk::s_ckDimkBasePoint(int type, tagDVT2D* pts, const tagDVT2D& r) { return {}; }
void CZlDimk::ckCalDimkVts(CZlEntGrp* grp, tagDVT2D* pts) {}
