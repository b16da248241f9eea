#pragma once
// Parameter-point tables: the points of an entity that parameters act on.

#include "db/core/items.h"

#include <memory>

namespace plat {
class CFile;
}

// One parameter point (8 bytes in files): a word (0), the code of the entity's point and
// the parameter identifier.
struct _CZlPpp {
    WORD m_wFlag;
    WORD m_wPntCode;
    DWORD m_dwParamID;
};

// A table of parameter points.
class CZlPppTbl : public TCKItems<_CZlPpp> {
public:
    // Replaces item i; 0 when i is not below the count.
    int ckSet(int i, const _CZlPpp& item);
    // Inserts before item i, or appends when i is not below the count. 0 on failure.
    int ckIns(int i, const _CZlPpp& item);
    // Removes item i, closing the gap (the block is not shrunk); 0 when i is not below the count.
    int ckDel(int i);
    // A new table with a copy of the items; null when this one is empty.
    std::unique_ptr<CZlPppTbl> ckDup() const;
    // The points of parameter n collected into out; 0 until parameters are built.
    int ckGetParamPnts(int n, CZlPppTbl& out) const;
    // File record (db/file/records/ent_records.cpp): u16 count, then 8 bytes per item (u16
    // word, u16 point code, u32 parameter identifier). The reader checks the count against
    // the bytes left before it makes room; 0 on a short read; no room raises CMemoryException.
    void ckWrite(plat::CFile* file) const;
    int ckRead(plat::CFile* file);
};
