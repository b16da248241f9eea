#include "db/text/dimc.h"

CZlDimc::CZlDimc() = default;
CZlDimc::~CZlDimc() = default;
int CZlDimc::ckType() { return 18; }
