#pragma once
// Layer range texts: comma-separated items naming layers 1-255 ("n", "a-b", "a-", "-b").

#include <QString>

#include <array>

namespace tvan::layer_range {

inline constexpr int kLayers = 255;
using Flags = std::array<unsigned char, kLayers>;

}

// Reads one item from `pos`. On success sets `a`, `b` (1-based, b = 255 for an open end, not
// range-checked) and moves `pos` past the item and its comma. Returns false on a format error.
bool _kParseLayerRange(const QString& text, int& pos, int& a, int& b);

// Text to 255 flags (all cleared first). Shows message 2031 (empty), 2028 (format) or
// 2029 (outside 1-255) and returns 0 on failure; a reversed item sets nothing. Returns 1.
int _kLayerTextToFlags(const QString& text, tvan::layer_range::Flags& flags);

// 255 flags to text: runs "a-b" or "n" joined by ","; "1" when no flag is set.
QString _kLayerFlagsToText(const tvan::layer_range::Flags& flags);
