// Placing old-version files (".pi3", ".sy3", ".pr3") into the open drawing. Their head and
// entity readers are not built yet: every form reports failure without opening anything or
// showing a message, and fills nothing.

#include "db/core/base.h"

int CZlBase::ckAppendPreOldV(plat::CFile*, tagDVT2D*, int*, CZlProp*, CKDReg2D*, int, double*) { return 0; }

int CZlBase::ckAppendPreOldV(const QString&, tagDVT2D*, int*, CZlProp*, CKDReg2D*, int, double*) { return 0; }

int CZlBase::ckAppendOldV(plat::CFile*, const tagDVT2D&, double, double, double, double, double, int, int, int, int,
                          WORD, int, CKDReg2D*, int, int) {
    return -1;
}

int CZlBase::ckAppendOldV(const QString&, const tagDVT2D&, double, double, double, double, double, int, int, int,
                          int, WORD, int, CKDReg2D*, int, int) {
    return -1;
}

int CZlBase::ckAppendRefOldV(plat::CFile*, int, CZlEntGrp*, const tagDVT2D*, double, double, CKDReg2D*) {
    return -1;
}

int CZlBase::ckAppendRefOldV(const QString&, int, CZlEntGrp*, const tagDVT2D*, double, double, CKDReg2D*, UINT,
                             int*, QString*) {
    return -1;
}

int CZlBase::ckAppendPtnOldV(plat::CFile*, tagDVT2D*, double, double, double, double, int, WORD, int, CKDReg2D*,
                             int*) {
    return -1;
}

int CZlBase::ckAppendPtnOldV(const QString&, tagDVT2D*, double, double, double, double, int, WORD, int, CKDReg2D*,
                             int*) {
    return -1;
}
