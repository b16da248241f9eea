#include "db/text/diml.h"

CZlDiml::CZlDiml() = default;
CZlDiml::~CZlDiml() = default;
int CZlDiml::ckType() { return 12; }

CKObjZil* CZlDiml::ckDup(CZlEntGrp*) { return ckDupDim(*this); }
