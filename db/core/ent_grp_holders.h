#pragma once
// The positions of a group's members of the kinds that hold a group of their own (types 28, 29
// and 99), kept between calls for a large group: the walks of the masks and member groups look
// at these only.

#include <vector>

class CZlEntGrp;

namespace zlgrp {

// Ascending positions, into out. A member's kind never changes, so the list follows the group by its
// new members alone while no entity was freed since (the geometry journal tells); otherwise
// the group is walked again.
void holderPositions(CZlEntGrp& grp, std::vector<int>& out);

} // namespace zlgrp
