// Head reads for placing a drawing file into the open drawing, and the loaders of referenced
// files. Neither is built yet: every form reports failure (0) without opening anything or
// showing a message, and fills nothing.

#include "db/core/base.h"

int CZlBase::ckAppendPre(plat::CFile*, tagDVT2D*, int*, CZlProp*, CKDReg2D*, int, double*) { return 0; }

int CZlBase::ckAppendPre(const QString&, tagDVT2D*, int*, CZlProp*, CKDReg2D*, int, double*) { return 0; }

int CZlBase::ckAppendPreOldV(plat::CFile*, tagDVT2D*, int*, CZlProp*, CKDReg2D*, int, double*) { return 0; }

int CZlBase::ckAppendPreOldV(const QString&, tagDVT2D*, int*, CZlProp*, CKDReg2D*, int, double*) { return 0; }

int CZlBase::ckAppendRef(const QString&, int, CZlEntGrp*, const tagDVT2D*, double, double, CKDReg2D*, UINT, int*,
                         QString*) {
    return 0;
}

int CZlBase::ckAppendRefOldV(const QString&, int, CZlEntGrp*, const tagDVT2D*, double, double, CKDReg2D*, UINT,
                             int*, QString*) {
    return 0;
}
