#include "automation/ent_attr_x.h"

// The members come with the rest of the object model.
const plat::PClassInfo CxEntAttr::s_info{"CxEntAttr", nullptr, {}};

CxEntAttr::CxEntAttr() = default;
