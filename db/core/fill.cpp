#include "db/core/fill.h"

CZlFill::CZlFill() = default;
CZlFill::~CZlFill() = default;
int CZlFill::ckType() { return 49; }
