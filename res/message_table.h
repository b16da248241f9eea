#pragma once
// The library's string table: message texts, file-type filters and fixed texts.

#include "platform/win_types.h"

#include <span>

namespace zilres {

// One text of the table and its number.
struct TextRow {
    UINT number;
    const char16_t* text;
};

// Message texts by message number (resource number minus 30000), ascending.
extern const std::span<const TextRow> messageTexts;
// Filter and fixed texts by resource number (34001 and above), ascending.
extern const std::span<const TextRow> resourceTexts;

// Offset between a message number and its resource number.
constexpr UINT kMessageResourceBase = 30000;

// The text of a resource number, or null when the table has none.
const char16_t* findText(UINT resourceId);

} // namespace zilres
