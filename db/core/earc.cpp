/*
 * Instantiates the TZlPrimEnt template for CZlEarc and defines its defaulted construction, copying
 * and destruction.
 */
#include "db/core/earc.h"

#include "db/core/prim_ent_impl.h"

template class TZlPrimEnt<CZlEarc, _CZlEarc, 6, kZlPrimCachedReg | kZlPrimToArc>;

CZlEarc::CZlEarc() = default;
CZlEarc::CZlEarc(const CZlEarc& o) = default;
CZlEarc& CZlEarc::operator=(const CZlEarc& o) = default;
CZlEarc::~CZlEarc() = default;
