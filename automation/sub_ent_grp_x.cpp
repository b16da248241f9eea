#include "automation/sub_ent_grp_x.h"

// The members come with the rest of the object model.
const plat::PClassInfo CxSubEntGrp::s_info{"CxSubEntGrp", nullptr, {}};

CxSubEntGrp::CxSubEntGrp() = default;
