/*
 * Defines the circle entity's constructors, assignment and destructor, and explicitly instantiates
 * its shared template base.
 */
#include "db/core/circ.h"

#include "db/core/prim_ent_impl.h"

template class TZlPrimEnt<CZlCirc, _CZlCirc, 3, kZlPrimClosed>;

CZlCirc::CZlCirc() = default;

CZlCirc::CZlCirc(const tagDVT2D& centre, double radius) {
    vc = centre;
    r = radius;
}

CZlCirc::CZlCirc(const CZlCirc& o) = default;
CZlCirc& CZlCirc::operator=(const CZlCirc& o) = default;
CZlCirc::~CZlCirc() = default;
