#include "db/core/nurbs.h"

CZlNurbs::CZlNurbs() = default;
CZlNurbs::~CZlNurbs() = default;
int CZlNurbs::ckType() { return 58; }
