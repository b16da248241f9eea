#include "db/text/marker2.h"

CZlMarker2::CZlMarker2() = default;
CZlMarker2::~CZlMarker2() = default;
int CZlMarker2::ckType() { return 57; }
