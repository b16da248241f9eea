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

// Texts of the application library (command strings and prompts), ascending by resource
// number; findText looks there after the library's own texts. Set at start-up.
void setApplicationTexts(std::span<const TextRow> rows);

// The text of a resource number, or null when the table has none.
const char16_t* findText(UINT resourceId);

} // namespace zilres
