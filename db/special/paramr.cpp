#include "db/special/paramr.h"

CZlParamr::CZlParamr() = default;
CZlParamr::~CZlParamr() = default;
int CZlParamr::ckType() { return 45; }
