#include "automation/int_ar_x.h"

// The members come with the rest of the object model.
const plat::PClassInfo CXIntAr::s_info{"CXIntAr", nullptr, {}};

CXIntAr::CXIntAr() = default;
