#include "db/text/dimd.h"

CZlDimd::CZlDimd() = default;
CZlDimd::~CZlDimd() = default;
int CZlDimd::ckType() { return 17; }
