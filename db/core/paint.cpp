#include "db/core/paint.h"

CZlPaint::CZlPaint() = default;
CZlPaint::~CZlPaint() = default;
int CZlPaint::ckType() { return 26; }
