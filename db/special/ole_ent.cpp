#include "db/special/ole_ent.h"

CZlOleEnt::CZlOleEnt(CZlEntGrp*) {}
CZlOleEnt::~CZlOleEnt() = default;
int CZlOleEnt::ckType() { return 48; }
