#include "db/text/dimr.h"

CZlDimr::CZlDimr() = default;
CZlDimr::~CZlDimr() = default;
int CZlDimr::ckType() { return 15; }
