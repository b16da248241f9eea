#include "db/special/plist.h"

CZlPlist::CZlPlist() = default;
CZlPlist::~CZlPlist() = default;
int CZlPlist::ckType() { return 46; }
