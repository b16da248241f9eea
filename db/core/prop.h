#pragma once
// Named text properties of an entity.

#include "db/core/items.h"

#include <memory>

class QString;

// One property: name (16 UTF-16 units and a zero) and value (64 units and a zero); 164 bytes in files.
struct ZlPropItem {
    char16_t m_szName[17];
    char16_t m_szValue[65];
};

// The property record of an entity.
class CZlProp : public TCKItems<ZlPropItem> {
public:
    // Appends an item, reusing room the block already has. 0 on failure.
    int ckExInc(const ZlPropItem& item, int capacity);
    // A new record with a copy of the items; null when this one is empty.
    std::unique_ptr<CZlProp> ckDup() const;
    // Appends the label text of the items to out: each name padded with blanks to 18
    // characters, ": ", the value; items separated by "\r\n". 0 (nothing appended) when empty.
    int _ckGetDrawCZlProp(QString& out) const;
};
