#include "db/text/dimo.h"

CZlDimo::CZlDimo() = default;
CZlDimo::~CZlDimo() = default;
int CZlDimo::ckType() { return 14; }
