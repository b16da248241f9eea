// SXF features of the hole symbol: its circle and the eight lines of its centre-line cross.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/sxf/sxf_write_ann.h"

#include <algorithm>
#include <cmath>

int CZlHole::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    CZlBase* base = grp->thisDbBase();
    const sxfann::Head h = sxfann::headOwnLTypeOf(*grp, *this);
    if (!sxfann::writeCircle(h, vc, r, *o)) return 0;

    // The cross: second colour and pen, line type 4 inside the circle and 1 beyond it.
    const double reach = m_dExtLen > 0.0 ? m_dExtLen + r : 1.1 * r;
    const double cs = std::cos(m_dAngle), sn = std::sin(m_dAngle);
    const tagDVT2D dirs[4] = {{cs, sn}, {-cs, -sn}, {-sn, cs}, {sn, -cs}};
    sxfann::Head cross = h;
    cross.colour = grp->_ckGetSXFColorCode(m_mcColor2);
    cross.width = base->m_aSXFWidthCv.ckGetInt(std::clamp<int>(m_byPen2, 1, 8) - 1);
    cross.ltype = base->m_aSXFLTypeCv.ckGetInt(3);
    for (const tagDVT2D& u : dirs)
        if (!sxfann::writeSegment(cross, vc, {vc.x + r * u.x, vc.y + r * u.y}, *o)) return 0;
    cross.ltype = base->m_aSXFLTypeCv.ckGetInt(0);
    for (const tagDVT2D& u : dirs)
        if (!sxfann::writeSegment(cross, {vc.x + r * u.x, vc.y + r * u.y}, {vc.x + reach * u.x, vc.y + reach * u.y}, *o))
            return 0;
    return 1;
}
