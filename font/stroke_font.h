#pragma once
// One loaded stroke font file: its cell header, its glyph data blocks and the glyphs decoded so far.

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tvfont {

// Decoded strokes of one character; the arrays stay put for the life of the font.
struct StrokeGlyph {
    std::vector<int> pointCounts;             // points of each stroke
    std::vector<std::vector<double>> points;  // per stroke: x0, y0, x1, y1, ... in font units
    std::vector<const double*> strokes;       // points[k].data(), handed to callers
};

// One block of glyph data as read from the file (the last block may be short).
struct TsfBlock {
    int number = 0; // from 1
    std::vector<uint8_t> data;
};

// A stroke font file read into process memory. Nothing in the file is trusted: every
// header entry and every record is checked against the data actually read.
class StrokeFont {
public:
    // Reads the file; null when it cannot be opened or read, or is shorter than its header.
    static std::unique_ptr<StrokeFont> load(int id, const QString& path);

    int id() const { return m_id; }
    const QString& path() const { return m_path; }
    int blockCount() const { return int(m_blocks.size()); }

    // Glyph of a served cell, decoded on first request and cached under the code;
    // null when the cell has no glyph or its records run past the data.
    const StrokeGlyph* glyph(int code, int cell);

private:
    StrokeFont(int id, QString path) : m_id(id), m_path(std::move(path)) {}
    std::unique_ptr<StrokeGlyph> decode(uint32_t headerEntry) const;

    int m_id;
    QString m_path;
    std::vector<uint32_t> m_header;
    std::vector<TsfBlock> m_blocks;
    std::unordered_map<int, std::unique_ptr<StrokeGlyph>> m_glyphs;
};

} // namespace tvfont
