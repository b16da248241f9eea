#pragma once
// Assembles the default stroke font from its source fonts, cell by cell.

#include "font/tsfgen/stroke_glyph.h"

#include <QByteArray>

namespace tsfgen {

class HersheyFont;
class LffFont;
class OutlineFont;

// The source fonts in order of preference; any of them may be absent.
struct FontSources {
    const LffFont* strokes = nullptr;     // single-stroke font (KST32B)
    const HersheyFont* hershey = nullptr; // printable ASCII from the blank, for the full-width forms
    const OutlineFont* outline = nullptr; // everything else
};

struct BuiltFont {
    QByteArray bytes; // the whole font file
    int glyphs = 0;
    int fromStrokes = 0;
    int fromHershey = 0;
    int fromOutline = 0;
    int fromSymbols = 0; // drafting symbols of cells outside the code page's characters
    bool complete = true; // false when a glyph could not be placed within the header's reach
};

// Every served cell gets the glyph of the first source that draws its character; the drafting
// symbols' cells follow, drawn by the generator itself.
BuiltFont buildDefaultFont(const FontSources& sources);

// Placement of the single-stroke font KST32B: its coordinates are a 32-unit design grid in
// steps of 10/32, its ideographs fill x 0-28 and y 2-30 of those units.
GridPlacement singleStrokePlacement(const LffFont& font);

// The code point that JIS X 0208 fonts give a character under where code page 932 maps the
// same code to another one (U+FF5E for U+301C and the like); 0 when both agree.
char16_t jisVariant(char16_t ch);

} // namespace tsfgen
