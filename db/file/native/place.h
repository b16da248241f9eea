#pragma once
// The frame the placement readers of older files share: the process-wide current drawing
// pointed at the group's while the records are read, the class of the placement, and the
// drawing's update counter raised while more than a move is applied.

#include "db/core/ent_grp.h"
#include "db/edit/ops/transform_util.h"
#include "db/geom/point_transform.h"

namespace zlnative {

class PlaceFrame {
public:
    // withMirror: a mirror is applied too (it raises the counter as well); counting: nothing is
    // placed (the counter stays).
    PlaceFrame(CZlEntGrp& grp, double scale, double sin, double cos, double dx, double dy, bool withMirror,
               bool counting)
        : m_current(grp.thisDbBase()), m_kind(_kGetTransType(scale, sin, cos, dx, dy, 1e-6)),
          m_update(grp.thisDbBase(), !counting && ((m_kind & ~1) != 0 || withMirror)) {}
    PlaceFrame(const PlaceFrame&) = delete;
    PlaceFrame& operator=(const PlaceFrame&) = delete;

    // The class of _kGetTransType: 0 none, 1 move, 2 scale, ... 7 all three.
    int kind() const { return m_kind; }

private:
    zledit::CurrentDb m_current;
    int m_kind;
    zledit::TransCounter m_update;
};

} // namespace zlnative
