#include "db/text/marker.h"

CZlMarker::CZlMarker() = default;
CZlMarker::~CZlMarker() = default;
int CZlMarker::ckType() { return 24; }
