#include "db/text/baln2.h"

CZlBaln2::CZlBaln2() = default;
CZlBaln2::~CZlBaln2() = default;
int CZlBaln2::ckType() { return 56; }
