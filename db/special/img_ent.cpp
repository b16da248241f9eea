#include "db/special/img_ent.h"

CZlImgEnt::CZlImgEnt() = default;
CZlImgEnt::~CZlImgEnt() = default;
int CZlImgEnt::ckType() { return 55; }
