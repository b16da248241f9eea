#pragma once
// A process-wide count that moves on whenever the geometry of some object may have changed:
// an extent invalidated or recalculated, a primitive curve transformed, an entity
// assigned, read or freed. Spatial indexes of extents trust their boxes while it stands.

namespace zlgeo {

unsigned long long geoStamp();
void geoTouch();

} // namespace zlgeo
