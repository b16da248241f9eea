#pragma once
// Entity type codes of old-version files (".pi3", ".sy3", ".pr3") and the current codes they
// stand for. The readers agree on the codes of the classes they build and differ on the codes
// they skip, so each keeps its own map.

namespace zlnative {

// The byte that ends an old-version entity section.
constexpr int kOldVEndCode = 255;

// Which reader maps the code.
enum class OldVCodeMap {
    Section,   // the entity section: +1 up to old code 24, +2 from 25
    Placement, // placement and pattern readers: +1 up to 24, +2 for 25 to 27, +3 from 28
    Search     // the text search walk: +1 up to 24, +2 above
};

// The current code an old code stands for in the given reader; -1 outside 0 to 254.
int ckOldVTypeCode(OldVCodeMap map, int oldCode);

// The current code the placement reader gives old code 29: an outline of the symbol before it.
constexpr int kOldVSymbOutlineCode = 32;

// The first current code that has no class in the entity section (its body is skipped).
constexpr int kOldVSectionSkipFrom = 30;

} // namespace zlnative
