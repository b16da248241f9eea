#include "db/core/spline.h"

CZlSpline::CZlSpline() = default;
CZlSpline::~CZlSpline() = default;
int CZlSpline::ckType() { return 9; }
