#include "db/special/sheet.h"

CZlSheet::CZlSheet() = default;
CZlSheet::~CZlSheet() = default;
int CZlSheet::ckType() { return 30; }
