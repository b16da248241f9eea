#include "db/text/dimz.h"

CZlDimz::CZlDimz() = default;
CZlDimz::~CZlDimz() = default;
int CZlDimz::ckType() { return 71; }
