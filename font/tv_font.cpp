// The plain exports of the stroke-font store.

#include "font/tv_font.h"

#include "font/font_store.h"
#include "font/stroke_font.h"

#include <algorithm>

namespace {

QString fromUtf16(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Copies at most 255 units and a terminating zero.
void copyOut(const QString& text, char16_t* buffer) {
    const qsizetype n = std::min<qsizetype>(text.size(), 255);
    for (qsizetype i = 0; i < n; ++i) buffer[i] = char16_t(text.at(i).unicode());
    buffer[n] = 0;
}

} // namespace

extern "C" {

int TvSetFontDirPath(const char16_t* folder) {
    return tvfont::FontStore::instance().setFontDirPath(fromUtf16(folder));
}

int TvGetFontID(const char16_t* path) {
    return tvfont::FontStore::instance().fontId(fromUtf16(path));
}

int TvGetFontPath(int id, char16_t* buffer) {
    QString path;
    if (!buffer || !tvfont::FontStore::instance().fontPath(id, &path)) return 0;
    copyOut(path, buffer);
    return 1;
}

int TvGetFontName(int id, char16_t* buffer) {
    QString name;
    if (!buffer || !tvfont::FontStore::instance().fontName(id, &name)) return 0;
    copyOut(name, buffer);
    return 1;
}

int TvGetFont(int id, int code, int* strokeCount, int** pointCounts, const double*** strokes) {
    const tvfont::StrokeGlyph* g = tvfont::FontStore::instance().glyph(id, code);
    if (!g) return 0;
    if (strokeCount) *strokeCount = int(g->pointCounts.size());
    // The caller only reads the counts; the exported signature is not const.
    if (pointCounts) *pointCounts = const_cast<int*>(g->pointCounts.data());
    if (strokes) *strokes = const_cast<const double**>(g->strokes.data());
    return 1;
}

} // extern "C"
