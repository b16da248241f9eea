// The direction guides of the pointer's navigation (horizontal and vertical through the base
// point, equal x or y of a nearby entity point, the angle pitch, extensions of nearby lines).
// The guide searches are not built yet: the command's own horizontal or vertical lock (bits
// 0x300 of the navigation's guide word) is passed through and no guide is found.

#include "db/core/ent_grp.h"
#include "db/select/nav_state.h"

UINT CZlEntGrp::czNaviDir(UINT autoOpt, const tagDVT2D* base, const tagDVT2D& pointer, tagDVT2D& point,
                          _CZtNavi& navi) {
    (void)autoOpt;
    (void)base;
    (void)pointer;
    (void)point;
    return navi.m_uGuide & 0x300u;
}
