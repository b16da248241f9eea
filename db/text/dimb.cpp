#include "db/text/dimb.h"

CZlDimb::CZlDimb() = default;
CZlDimb::~CZlDimb() = default;
int CZlDimb::ckType() { return 16; }
