#pragma once
// A process-wide count that moves on whenever the geometry of some object may have changed:
// an extent invalidated or recalculated, a primitive curve transformed, an entity
// assigned, read or freed. Spatial indexes of extents trust their boxes while it stands.
//
// A touch that names its object is also noted in a short journal, so that an index can ask
// which objects were touched since a stamp and look at those only.

#include <vector>

class CKObjZil;

namespace zlgeo {

unsigned long long geoStamp();
// Moves the stamp on; obj is the object whose geometry may have changed (null: unknown).
void geoTouch(const CKObjZil* obj = nullptr);
// The objects touched after the stamp `since` up to now, into out (repeats possible); false
// when that is not known: a touch without an object, or more touches than the journal holds.
bool geoTouchedSince(unsigned long long since, std::vector<const CKObjZil*>& out);

} // namespace zlgeo
