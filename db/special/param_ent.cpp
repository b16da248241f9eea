#include "db/special/param_ent.h"

CZlParamEnt::CZlParamEnt() = default;
CZlParamEnt::~CZlParamEnt() = default;
