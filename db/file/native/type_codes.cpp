/*
 * Turns old type codes into current ones: 24 becomes 25, 25 becomes 27, Placement's 28 becomes 31.
 */
#include "db/file/native/type_codes.h"

namespace zlnative {

int ckOldVTypeCode(OldVCodeMap map, int oldCode) {
    if (oldCode < 0 || oldCode >= kOldVEndCode) return -1;
    if (oldCode <= 24) return oldCode + 1;
    if (map == OldVCodeMap::Placement && oldCode >= 28) return oldCode + 3;
    return oldCode + 2;
}

} // namespace zlnative
