#pragma once
// Small records of a drawing's file head: the tag directory, the revision record, the
// reference record and the folder record.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>

#include <vector>

// One directory entry: section id, file offset and length.
struct ZlFileTag {
    WORD m_wId = 0;
    DWORD m_dwOffset = 0;
    DWORD m_dwLength = 0;
};

// The tag directory of a drawing file; empty when new.
class CZlTag {
public:
    std::vector<ZlFileTag> m_items;
    // Number of entries.
    int ckGetCn() const { return int(m_items.size()); }
};

// A small revision record: revision 20 and five words of zero when new.
class _CZlRevEx {
public:
    // Back to the new state.
    void InitZlRevEx() { *this = _CZlRevEx(); }

    int32_t m_iRevision = 20;
    DWORD m_dwV[5] = {0, 0, 0, 0, 0};
};

// The drawing's insertion base point and its stored reference extent (empty when new).
class CZlRef {
public:
    // 0 when the region's maximum x is not greater than its minimum x; else the region and 1.
    int ckGetReg2D(CKDReg2D* out) const;

    tagDVT2D m_vtBase{0.0, 0.0};
    tagDREG2D m_reg{{0.0, 0.0}, {0.0, 0.0}};
};

// Folder record of a drawing: three folder paths without a trailing separator.
class _CZlPathRef {
public:
    QString m_str[3];
};
