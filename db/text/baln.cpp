#include "db/text/baln.h"

CZlBaln::CZlBaln() = default;
CZlBaln::~CZlBaln() = default;
int CZlBaln::ckType() { return 23; }
