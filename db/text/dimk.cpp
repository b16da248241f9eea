#include "db/text/dimk.h"

CZlDimk::CZlDimk() = default;
CZlDimk::~CZlDimk() = default;
int CZlDimk::ckType() { return 19; }
