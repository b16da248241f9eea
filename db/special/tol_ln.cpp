#include "db/special/tol_ln.h"

CZlTolLn::CZlTolLn() = default;
CZlTolLn::~CZlTolLn() = default;
int CZlTolLn::ckType() { return 61; }
