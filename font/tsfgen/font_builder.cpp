#include "font/tsfgen/font_builder.h"

#include "font/tsf_format.h"
#include "font/tsfgen/drafting_symbols.h"
#include "font/tsfgen/hershey_font.h"
#include "font/tsfgen/lff_font.h"
#include "font/tsfgen/outline_font.h"
#include "font/tsfgen/tsf_writer.h"
#include "platform/codepage.h"

namespace tsfgen {

namespace {

// The Hershey files hold the printable ASCII characters in order from the blank.
constexpr char16_t kFirstHershey = 0x20;
constexpr char16_t kFullWidthFirst = 0xFF01; // full-width form of '!'
constexpr char16_t kFullWidthLast = 0xFF5E;  // full-width form of '~'
constexpr char16_t kUndefinedMark = 0x30FB;  // what the codec gives for an undefined code
constexpr int kUndefinedMarkCode = 0x8145;   // the cell that really holds U+30FB

constexpr double kSingleStrokeUnit = 10.0 / 32;

} // namespace

GridPlacement singleStrokePlacement(const LffFont& font) {
    GridPlacement p;
    p.scale = kGridCellSize / (28 * kSingleStrokeUnit);
    p.centreX = 14 * kSingleStrokeUnit;
    p.baselineY = 2 * kSingleStrokeUnit;
    p.lowestY = font.lowestY();
    p.highestY = font.highestY();
    return p;
}

char16_t jisVariant(char16_t ch) {
    switch (ch) {
    case 0xFF5E:
        return 0x301C; // wave dash
    case 0x2225:
        return 0x2016; // double vertical line
    case 0xFF0D:
        return 0x2212; // minus sign
    case 0xFFE0:
        return 0x00A2; // cent sign
    case 0xFFE1:
        return 0x00A3; // pound sign
    case 0xFFE2:
        return 0x00AC; // not sign
    case 0x2015:
        return 0x2014; // horizontal bar
    default:
        return 0;
    }
}

BuiltFont buildDefaultFont(const FontSources& sources) {
    BuiltFont built;
    TsfWriter writer;
    GridPlacement strokePlacement;
    if (sources.strokes) strokePlacement = singleStrokePlacement(*sources.strokes);
    for (int cell = 1; cell < tvfont::kTsfCellCount; ++cell) {
        const int code = tvfont::tsfCodeOfCell(cell);
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        const QString text = plat::toUnicode(QByteArrayView(bytes, 2));
        if (text.size() != 1) continue;
        const char16_t ch = char16_t(text.at(0).unicode());
        if (ch == kUndefinedMark && code != kUndefinedMarkCode) continue;

        if (sources.strokes) {
            const char16_t variant = jisVariant(ch);
            const char16_t key = sources.strokes->has(ch) || variant == 0 ? ch : variant;
            if (writer.setGlyph(cell, sources.strokes->gridGlyph(key, strokePlacement))) {
                ++built.fromStrokes;
                continue;
            }
        }
        if (sources.hershey && ch >= kFullWidthFirst && ch <= kFullWidthLast) {
            const int index = ch - kFullWidthFirst + 0x21 - kFirstHershey;
            if (index < sources.hershey->glyphCount() &&
                writer.setGlyph(cell, sources.hershey->gridGlyph(index))) {
                ++built.fromHershey;
                continue;
            }
        }
        if (sources.outline && writer.setGlyph(cell, sources.outline->gridGlyph(ch))) ++built.fromOutline;
    }
    for (int code : kDraftingSymbolCodes)
        if (writer.setGlyph(tvfont::tsfCellOfCode(code), draftingSymbol(code, sources.strokes, strokePlacement)))
            ++built.fromSymbols;
    built.bytes = writer.bytes();
    built.glyphs = writer.glyphCount();
    built.complete = !writer.overflowed();
    return built;
}

} // namespace tsfgen
