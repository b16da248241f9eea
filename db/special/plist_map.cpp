/*
 * Gives one-index access to the check map's bytes, sets its starting state, and folds one further
 * parts list at a time into the map and its accumulated table.
 */
#include "db/special/plist_map.h"

#include "db/special/plist.h"
#include "db/text/map_merge.h"

BYTE& CZlPlistMap::at(int i) {
    constexpr int table = TABLESIZE, font = _CZlFontMap::SIZE;
    // With 20 table bytes and 17 per font map, index 36 is the title map's entry 16 and index 37
    // the value map's entry 0.
    if (i < table) return m_by[i];
    if (i < table + font) return m_mapTitle.m_by[i - table];
    if (i < table + 2 * font) return m_mapValue.m_by[i - table - font];
    return i == SIZE - 2 ? m_byCol : m_byText;
}

void CZlPlistMap::ckInit(int count) {
    *this = CZlPlistMap();
    if (count > 1) m_byCol = 0x40;
    for (_CZlFontMap* m : {&m_mapTitle, &m_mapValue})
        for (int i : {6, 7, 9, 12, 13, 14, 15, 16})
            m->m_by[i] = 0x40;
}

int CZlPlistMap::ckMergeMap(CZlPlist& acc, const CZlPlistMap& nextMap, const CZlPlist& next) {
    int left = acc._ckMergeMapTable(*this, nextMap, next);
    _ckMergeMapByte(m_by[FRAMELTYPE], acc.m_byFrameLType, nextMap.m_by[FRAMELTYPE], next.m_byFrameLType);
    if (!(m_by[FRAMELTYPE] & 0x80)) left = 1;
    auto& nx = const_cast<CZlPlist&>(next);
    for (int slot : {0, 1}) {
        _CZlFont* a = acc.ckVGet_CZlFont(slot);
        const _CZlFont* b = nx.ckVGet_CZlFont(slot);
        _CZlFontMap& m = slot == 0 ? m_mapTitle : m_mapValue;
        // A slot is folded only when both tables give a font for it.
        if (a && b) left |= m.ckMergeMap(a, slot == 0 ? &nextMap.m_mapTitle : &nextMap.m_mapValue, b);
    }
    return left;
}
