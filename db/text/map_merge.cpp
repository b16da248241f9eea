/*
 * Folds one attribute of each edited entity into a running value and check byte, to show whether
 * the entities agree. The functions share one template and differ only in how values are compared
 * and copied. An equal value is not copied, so comparison stays against the first value taken:
 * reals 0, 0.9e-6 and 1.8e-6 end as differing.
 */
#include "db/text/map_merge.h"

#include "db/core/ent_attr_map.h"
#include "db/draw/mcolor.h"

#include <cmath>

namespace {

// The common frame of every step; same(a) tells whether the accumulated value equals the
// entity's, take() copies the entity's value.
template <class Same, class Take> int mergeStep(BYTE& map, BYTE entMap, Same same, Take take) {
    if (map & ZLMAP_VARIES) return 0;
    if (map & ZLMAP_NA) {
        if (!(entMap & ZLMAP_NA)) {
            // Clears bits 6 and 7 and then sets bit 7, keeping the chosen bit: 0x41 becomes 0x81.
            // The value taken next is then final, because later calls return at the top.
            map = BYTE((map & 0x3F) | ZLMAP_VARIES);
            take();
        }
        return 1;
    }
    if ((entMap & ZLMAP_NA) || !same()) map |= ZLMAP_VARIES;
    return 1;
}

// NaN fails both comparisons, so it counts as differing even from itself.
bool nearRealMapMerge(double a, double b) {
    const double d = a - b;
    return d > -1e-6 && d < 1e-6;
}

} // namespace

int _ckMergeMapByte(BYTE& map, BYTE& value, BYTE entMap, BYTE entValue) {
    return mergeStep(
        map, entMap, [&] { return int8_t(value) == int8_t(entValue); }, [&] { value = entValue; });
}

int _ckMergeMapColor(BYTE& map, MCOLOR& value, BYTE entMap, const MCOLOR& entValue) {
    return mergeStep(
        map, entMap, [&] { return value == entValue; }, [&] { value = entValue; });
}

int _ckMergeMapInt(BYTE& map, int32_t& value, BYTE entMap, int32_t entValue) {
    return mergeStep(
        map, entMap, [&] { return value == entValue; }, [&] { value = entValue; });
}

int _ckMergeMapReal(BYTE& map, double& value, BYTE entMap, double entValue) {
    return mergeStep(
        map, entMap, [&] { return nearRealMapMerge(value, entValue); }, [&] { value = entValue; });
}

int _ckMergeMapVt(BYTE& map, tagDVT2D& value, BYTE entMap, const tagDVT2D& entValue) {
    return mergeStep(
        map, entMap,
        [&] { return nearRealMapMerge(value.x, entValue.x) && nearRealMapMerge(value.y, entValue.y); },
        [&] { value = entValue; });
}

// Length plays no part: (1,0) and (5,0) count as equal.
int _ckMergeMapDir(BYTE& map, tagDVT2D& value, BYTE entMap, const tagDVT2D& entValue) {
    return mergeStep(
        map, entMap,
        [&] { return std::fabs(std::atan2(value.y, value.x) - std::atan2(entValue.y, entValue.x)) < 1e-6; },
        [&] { value = entValue; });
}

int _ckMergeMapBits(BYTE& map, BYTE& value, BYTE entMap, BYTE entValue, BYTE mask) {
    // With mask 0x0F, value 0xA3 and entity value 0x57 differ in the low half, and taking gives
    // 0xA7.
    return mergeStep(
        map, entMap, [&] { return (value & mask) == (entValue & mask); },
        [&] { value = BYTE((value & ~mask) | (entValue & mask)); });
}
