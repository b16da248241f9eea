#include "db/text/llin.h"

CZlLlin::CZlLlin() = default;
CZlLlin::~CZlLlin() = default;
int CZlLlin::ckType() { return 21; }
