/*
 * Instantiates the shared primitive-entity template for CZlArc and defines its defaulted special
 * members.
 */
#include "db/core/arc.h"

#include "db/core/prim_ent_impl.h"

template class TZlPrimEnt<CZlArc, _CZlArc, 4, kZlPrimCachedReg>;

CZlArc::CZlArc() = default;
CZlArc::CZlArc(const CZlArc& o) = default;
CZlArc& CZlArc::operator=(const CZlArc& o) = default;
CZlArc::~CZlArc() = default;
