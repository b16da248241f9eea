#include "db/special/param_a.h"

CZlParamA::CZlParamA() = default;
CZlParamA::~CZlParamA() = default;
int CZlParamA::ckType() { return 70; }
