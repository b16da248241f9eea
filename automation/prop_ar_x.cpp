#include "automation/prop_ar_x.h"

// The list's members come with the rest of the object model.
const plat::PClassInfo CxPropAr::s_info{"CxPropAr", nullptr, {}};

CxPropAr::CxPropAr() = default;
