#pragma once
// Check map of parts lists: one byte per table field (bit 0 checked, bit 6 not applicable,
// bit 7 varying), with a font map for the title row and one for the value rows.

#include "db/text/font.h"
#include "platform/win_types.h"

class CZlPlist;

// 56 bytes, no virtual table.
class CZlPlistMap {
public:
    // Table bytes 0-19 (then the font maps 20-36 and 37-53, the columns 54, the text 55).
    enum {
        TITLEH,
        PITCH,
        ROWS,
        COLS,
        PLACE,
        TITLEBOTTOM,
        DISP0, // display switch bits 0-4: bytes 6-10
        VALPEN = 11,
        VALCOLOR,
        FRAMELTYPE,
        RULEPEN,
        RULECOLOR,
        RULELTYPE,
        BOUNDPEN,
        BOUNDCOLOR,
        BOUNDLTYPE,
        TABLESIZE
    };
    static constexpr int SIZE = 56;

    // Clears every byte; from two tables on the column byte is not applicable; in both font
    // maps the entries 6, 7, 9 and 12 to 16 are not applicable.
    void ckInit(int count);
    // Folds the next table (its map and values) into this map and the accumulated table acc:
    // the table bytes (the frame line type here, the others by the parts list), then the two
    // font maps with the tables' fonts. 1 when an attribute still does not vary.
    int ckMergeMap(CZlPlist& acc, const CZlPlistMap& nextMap, const CZlPlist& next);
    // The column byte is not applicable.
    int ckIsColDisable() const { return (m_byCol & 0x40) ? 1 : 0; }
    // Byte i (0-55) of the map's image.
    BYTE& at(int i);
    BYTE at(int i) const { return const_cast<CZlPlistMap*>(this)->at(i); }
    // Table byte i takes part: checked and applicable.
    bool ckIsOn(int i) const { return (at(i) & 0x41) == 0x01; }

    BYTE m_by[TABLESIZE] = {};
    _CZlFontMap m_mapTitle;
    _CZlFontMap m_mapValue;
    BYTE m_byCol = 0;
    BYTE m_byText = 0;
};
static_assert(sizeof(CZlPlistMap) == CZlPlistMap::SIZE);
