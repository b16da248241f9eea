#pragma once
// Named text properties of an entity.

#include "db/core/items.h"

#include <QtContainerFwd>

#include <memory>

class QString;
namespace plat {
class CFile;
}
class CZlHead;

// One property: name (16 UTF-16 units and a zero) and value (64 units and a zero); 164 bytes in files.
struct ZlPropItem {
    char16_t m_szName[17];
    char16_t m_szValue[65];
};

// The property record of an entity.
class CZlProp : public TCKItems<ZlPropItem> {
public:
    // Longest name and value in characters.
    static constexpr int kNameMax = 16;
    static constexpr int kValueMax = 64;
    // Bytes of one stored item: UTF-16 from revision 20, code page 932 below.
    static constexpr int kItemSize = 164;
    static constexpr int kNarrowItemSize = 82;

    // --- the item array ---
    // Appends a copy of the item. 0 (list unchanged) when the buffer cannot grow.
    int ckInc(const ZlPropItem& item);
    // Inserts a copy at index (later items move up), or appends it when index is not below
    // the count. 0 (list unchanged) when the buffer cannot grow.
    int ckIns(int index, const ZlPropItem& item);
    // Overwrites the item at index; 0 when index is outside the list.
    int ckSet(int index, const ZlPropItem& item);
    // Removes the item at index (later items move down); 0 when index is outside the list.
    int ckDel(int index);
    // Appends an item, reusing room the block already has. 0 on failure.
    int ckExInc(const ZlPropItem& item, int capacity);

    // --- properties ---
    // The value field of the first item whose name is exactly name; null when none.
    const char16_t* ckGetValue(const char16_t* name) const;
    // Copies the name and value of item index; 0 when index is outside the list.
    int ckGetItem(int index, QString& name, QString& value) const;
    // Appends (name cut to 16, value to 64 characters); 0 for a null text, an empty name or
    // a name already present.
    int ckAddItem(const char16_t* name, const char16_t* value);
    // The same, inserted at index.
    int ckInsItem(int index, const char16_t* name, const char16_t* value);
    // Replaces item index; 0 for a null text, an empty name, a name held by another item or
    // an index outside the list.
    int ckChxItem(int index, const char16_t* name, const char16_t* value);
    // Renames an item (new name cut to 16 characters); 0 for null or empty names, an absent
    // old name or a new name already present.
    int ckChxName(const char16_t* oldName, const char16_t* newName);
    // A new record with a copy of the items; null when this one is empty.
    std::unique_ptr<CZlProp> ckDup() const;
    // Appends the label text of the items to out: each name padded with blanks to 18
    // characters, ": ", the value; items separated by "\r\n". 0 (nothing appended) when empty.
    int _ckGetDrawCZlProp(QString& out) const;
    // Index of the first item whose name equals name in its first 16 characters; -1 when
    // none (also for a null name).
    int ckFindName(const char16_t* name) const;
    // Removes the item of that name (later items move down); 0 for a null, empty or absent name.
    int ckDelItem(const char16_t* name);
    // 1 when both hold the same names and values in the same order.
    int ckIsSameProp(const CZlProp& other) const;
    // Appends the pair to the parallel lists unless an index holds exactly this pair; 1 when
    // appended.
    static int s_ckMergeInto(const QString& name, const QString& value, QStringList& names,
                             QStringList& values);
    // Merges every item into the lists; the number of pairs appended.
    int ckMergeInto(QStringList& names, QStringList& values) const;
    // Replaces the target's items with copies of these.
    void _ckDup(CZlProp& target) const;

    // The stored list: u16 count, then the items (164 bytes each from revision 20; below,
    // 82 bytes of code page 932, each field ending in a zero at a character boundary). 1.
    int ckWrite(plat::CFile* file, int revision) const;
    // Reads the stored list, replacing the items. 0 on a short read (the count is checked
    // against the bytes left before anything is allocated).
    int ckRead(plat::CFile* file, int revision);
    // Skips a stored list (at most to the end of the file); 1.
    static int ckSeek(plat::CFile* file, int revision);

    // Longest name and value in the drawing's head, in characters.
    static constexpr int kHeadNameMax = 16;
    static constexpr int kHeadValueMax = 64;
    // Writes the drawing's items as head sub-section 2: a u8 count, then each name and value.
    // Items end at the first item with an empty name (at most 255); nothing is written when
    // none remains.
    void ckWriteH(plat::CFile* file, int revision) const;
    // Reads head sub-section 2 (with a head, sought by its directory: absent gives no items;
    // with null at the file's position) and replaces the items. 0 (items unchanged) on a
    // short read or a name or value longer than its maximum.
    int ckReadH(plat::CFile* file, int revision, CZlHead* head);
};
