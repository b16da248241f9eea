#include "db/special/sheet.h"

CZlSheet::CZlSheet() = default;
CZlSheet::~CZlSheet() = default;
int CZlSheet::ckType() { return 30; }

void CZlSheet::ckWriteZil(plat::CFile*, int) {}
int CZlSheet::ckReadZil(plat::CFile*, int) { return 0; }
