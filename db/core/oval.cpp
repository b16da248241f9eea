/*
 * Instantiates the shared primitive-entity template for the full ellipse, with its closed,
 * cached-extent and to-arc flags, and defines the oval's construction, copying and destruction.
 */
#include "db/core/oval.h"

#include "db/core/prim_ent_impl.h"

template class TZlPrimEnt<CZlOval, _CZlOval, 5, kZlPrimClosed | kZlPrimCachedReg | kZlPrimToArc>;

CZlOval::CZlOval() = default;

CZlOval::CZlOval(const tagDVT2D& centre, double ra, double rb, double ang) {
    vc = centre;
    a = ra;
    b = rb;
    angle = ang;
}

CZlOval::CZlOval(const CZlOval& o) = default;
CZlOval& CZlOval::operator=(const CZlOval& o) = default;
CZlOval::~CZlOval() = default;
