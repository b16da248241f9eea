#include "db/text/ltext.h"

CZlLtext::CZlLtext() = default;
CZlLtext::~CZlLtext() = default;
int CZlLtext::ckType() { return 22; }
