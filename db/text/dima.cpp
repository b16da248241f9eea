#include "db/text/dima.h"

CZlDima::CZlDima() = default;
CZlDima::~CZlDima() = default;
int CZlDima::ckType() { return 13; }
