#include "db/special/gt_ent.h"

CZlGtEnt::CZlGtEnt() = default;
CZlGtEnt::~CZlGtEnt() = default;
