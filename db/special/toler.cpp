#include "db/special/toler.h"

CZlToler::CZlToler() = default;
CZlToler::~CZlToler() = default;
int CZlToler::ckType() { return 60; }
