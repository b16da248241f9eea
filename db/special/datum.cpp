#include "db/special/datum.h"

CZlDatum::CZlDatum() = default;
CZlDatum::~CZlDatum() = default;
int CZlDatum::ckType() { return 62; }
