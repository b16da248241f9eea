#include "db/text/sytext.h"

CZlSyText::CZlSyText() = default;
CZlSyText::~CZlSyText() = default;
int CZlSyText::ckType() { return 54; }
