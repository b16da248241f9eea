#include "db/core/line.h"

#include "db/core/prim_ent_impl.h"

template class TZlPrimEnt<CZlLine, _CZlLine, 1>;

CZlLine::CZlLine() = default;

CZlLine::CZlLine(const _CZlEntAttr& attr, const tagDVT2D& start, const tagDVT2D& end) {
    static_cast<_CZlEntAttr&>(*this) = attr;
    vt[0] = start;
    vt[1] = end;
}

CZlLine::CZlLine(const CZlLine& o) = default;
CZlLine& CZlLine::operator=(const CZlLine& o) = default;
CZlLine::~CZlLine() = default;

tagDVT2D* CZlLine::ckGetMovKnots(int* count) {
    return ckGetKnotVt(count);
}
