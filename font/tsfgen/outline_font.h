#pragma once
// Outlines of a TrueType font flattened to polylines on the font grid.

#include "font/tsfgen/stroke_glyph.h"

#include <QRawFont>
#include <QString>

namespace tsfgen {

// A TrueType font whose em box is mapped onto the character cell of the grid.
class OutlineFont {
public:
    // Loads the font file; false with a message when it cannot be used.
    bool load(const QString& path, QString* error);

    // The outline of one character as closed polylines; empty when the font lacks it.
    GridGlyph gridGlyph(char16_t ch) const;

private:
    QRawFont m_font;
    double m_baselineY = 0; // grid y of the font's baseline
};

} // namespace tsfgen
