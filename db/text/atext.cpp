#include "db/text/atext.h"

CZlAText::CZlAText() = default;
CZlAText::~CZlAText() = default;
int CZlAText::ckType() { return 10; }
