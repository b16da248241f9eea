#pragma once
// Extended attributes of fills (pattern type, pass point and pattern values) and their check
// map, as the fill edits and their undo record carry them.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <cstdint>

namespace plat {
class CFile;
}

// Pattern type, pass point, up to five pattern values and their count. Copied whole by
// assignment; 72 bytes in memory and in the undo scratch file (padding written as zeros).
class _CZlFillExAttr {
public:
    static constexpr int kMaxVal = 5;
    static constexpr int kBytes = 72;

    // The stored form: i32 type, 4 zero bytes, pass point (2 f64), 5 f64 values, i32 count,
    // 4 zero bytes.
    void coWrite(plat::CFile* f) const;
    // Reads the stored form; raises the file exception on a short read.
    void coRead(plat::CFile* f);
    // The count clamped to 0 .. kMaxVal.
    int ckGetValCn() const { return m_nValCn < 0 ? 0 : (m_nValCn > kMaxVal ? kMaxVal : m_nValCn); }

    int32_t m_nType = 0;
    tagDVT2D m_vtPass{0.0, 0.0};
    double m_dVal[kMaxVal] = {};
    int32_t m_nValCn = 0;
};
static_assert(sizeof(_CZlFillExAttr) == _CZlFillExAttr::kBytes);

// One check byte each for the type, the pass point and up to five values (bit 0 checked,
// bit 6 not applicable, bit 7 varying).
class _CZlFillExMap {
public:
    enum { TYPE, PASS, VAL0, SIZE = VAL0 + _CZlFillExAttr::kMaxVal };

    // Byte i takes part: checked and applicable.
    bool ckIsOn(int i) const { return (m_by[i] & 0x41) == 0x01; }
    // Folds one more fill (its map and attributes) into this map and the accumulated
    // attributes: the pass-point byte, then the value bytes of acc's count. A varying byte
    // stays; a not-applicable byte takes the other's value and varies unless the other's is
    // not applicable too; an applicable byte varies when the other's is not applicable or its
    // value is 1e-6 or more away. 1 when one of these bytes still does not vary.
    int ckMergeMap(_CZlFillExAttr& acc, const _CZlFillExMap& otherMap, const _CZlFillExAttr& other);

    BYTE m_by[SIZE] = {};
};
static_assert(sizeof(_CZlFillExMap) == 7);
