#pragma once
// The process-wide stroke-font store behind the plain exports: the font folder, the font list
// and the fonts loaded so far.

#include "font/tv_font.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace tvfont {

class StrokeFont;
struct StrokeGlyph;

// File name of the default stroke font, the only one the store registers.
inline constexpr char16_t kDefaultFontFile[] = u"DUdavUda.tsf";

// Font folder, font list and loaded fonts of the process.
class FontStore {
public:
    FontStore();
    ~FontStore();
    FontStore(const FontStore&) = delete;
    FontStore& operator=(const FontStore&) = delete;

    // The store of the process.
    static FontStore& instance();

    // Registers the default font of the folder; the number of fonts registered (0 or 1).
    int setFontDirPath(const QString& folder);
    // Id of the first font whose full path matches ignoring case; 0 when none.
    int fontId(const QString& path) const;
    // Full path of a font; false for an unknown id.
    bool fontPath(int id, QString* path) const;
    // Lower-cased base name of a font; false for an unknown id.
    bool fontName(int id, QString* name) const;
    // Glyph of a code in a font, loading the font on first use; null when there is none.
    const StrokeGlyph* glyph(int id, int code);

    // Drops every font and the folder, as at library load (tests only).
    void reset();

private:
    struct Entry {
        int id = 0;
        QString fileName;
        bool loaded = false;
    };
    const Entry* entry(int id) const;
    QString fullPath(const Entry& e) const;

    QString m_folder;
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<StrokeFont>> m_fonts;
    // Fonts of an earlier folder: kept so that glyph arrays handed out stay valid.
    std::vector<std::unique_ptr<StrokeFont>> m_retired;
};

// Double-byte code of the full-width form of a single-byte character, or 0 when it has none.
int fullWidthCode(uint8_t byte);

// Resets the process-wide store (tests only).
TVFONT_API void resetFontStoreForTests();

} // namespace tvfont
