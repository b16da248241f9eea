#include "db/text/dim_attr.h"
unsigned CZlDimAttr::ckGetEnableInsDimStatus() const { return 0; }
int CZlDimAttr::ckIsDimRadAll() const { return 0; }
int CZlDimAttr::ckIsDimDiamAll() const { return 0; }
int CZlDimAttr::ckIsDimRDNotThunder() const { return 0; }
void CZlDimAttr::ckToBytes(BYTE*) const {}
void CZlDimAttr::ckFromBytes(const BYTE*, int) {}
void CZlDimExAttr::ckLoadDef(int, CZlBase*) {}
void CZlDimExAttr::ckDefOnOpeInc(int, int) {}
void _CZlDimExMap::ckInit_CZlDim(int, int) {}
