#include "db/text/dims.h"

CZlDims::CZlDims() = default;
CZlDims::~CZlDims() = default;
int CZlDims::ckType() { return 20; }
