#pragma once
// Moving the value text of a dimension: the packet a move works on and the group's edit.

#include "db/geom/dvt2d.h"

class CZlDim;
class CZlEntGrp;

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

// Places the value text of the dimension at index of grp by a position mode (1 standard,
// 2 free offset, 3 at the point with direction code 1-4, 4 leader parallel to the measured
// line) and a point of coordinate kind 1 (absolute) or 2 (relative to the text's base point),
// as one replacement step (child: chained to the previous step); 0 and nothing changed for
// bad arguments or entities.
int ckCmdChxDimTextPosAt(CZlEntGrp& grp, int index, short mode, short coordKind, tagDVT2D& pt, short dir,
                         int child);
// Changes the packet's dimension copy for the mode (other modes change nothing); 1.
int ckChxDimTextPosAt(CZlEntGrp& grp, _CZlDimXPacket& packet, short mode, short dir);
