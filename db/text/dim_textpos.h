#pragma once
// Moving the value text of a dimension: the packet a move works on (the group's edit is
// CZlEntGrp::ckCmdChxDimTextPosAt).

#include "db/geom/dvt2d.h"

class CZlDim;

// A dimension copy and the points a text move works on: the reference point the text is
// placed from, the leader's text point (null for kinds without one), the leader direction
// (null when none), copies of the reference point (base) and of the two measured points, and
// the target filled by the move. Kinds 17 and 24 and above leave every pointer null.
struct _CZlDimXPacket {
    explicit _CZlDimXPacket(CZlDim* dim);

    CZlDim* m_pDim = nullptr;
    tagDVT2D* m_pRefPt = nullptr;
    tagDVT2D* m_pTextPt = nullptr;
    tagDVT2D* m_pDir = nullptr;
    tagDVT2D m_base{0.0, 0.0};
    tagDVT2D m_textPt{0.0, 0.0};
    tagDVT2D m_measured[2] = {};
    tagDVT2D m_target{0.0, 0.0};
};
