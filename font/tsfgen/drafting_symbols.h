#pragma once
// Single-stroke glyphs of the drafting symbols that texts ask the default stroke font for in
// cells of their own (outside the characters of code page 932).

#include "font/tsfgen/stroke_glyph.h"

#include <array>

namespace tsfgen {

class LffFont;

// Cells of the symbols: triangle, wave, circled P, deep counterbore, counterbore, hole depth.
constexpr std::array<int, 6> kDraftingSymbolCodes = {0x8563, 0x8564, 0x8565, 0x8567, 0x8568, 0x8569};

// The glyph of a symbol cell on the grid's cell and baseline; the wave is the single-stroke
// font's wave dash when it has one (placed as its other glyphs). Empty for other codes.
GridGlyph draftingSymbol(int code, const LffFont* strokes, const GridPlacement& strokePlacement);

} // namespace tsfgen
