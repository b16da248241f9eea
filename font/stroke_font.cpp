#include "font/stroke_font.h"

#include "font/tsf_format.h"

#include <QFile>
#include <algorithm>

namespace tvfont {

namespace {

// Glyph data past this many bytes cannot be reached by any 32-bit header entry.
constexpr int64_t kAddressableData = int64_t(UINT32_MAX) + kTsfBlockSize;

uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the records of one glyph from a stream position, across block ends.
class RecordCursor {
public:
    RecordCursor(const std::vector<TsfBlock>& blocks, uint64_t position)
        : m_blocks(blocks), m_block(size_t(position / kTsfBlockSize)), m_offset(size_t(position % kTsfBlockSize)) {}

    // The next record, or null when the data ends before a whole record.
    const uint8_t* next() {
        if (m_block >= m_blocks.size()) return nullptr;
        const std::vector<uint8_t>* data = &m_blocks[m_block].data;
        if (m_offset == size_t(kTsfBlockSize) && data->size() == size_t(kTsfBlockSize)) {
            if (++m_block >= m_blocks.size()) return nullptr;
            m_offset = 0;
            data = &m_blocks[m_block].data;
        }
        if (m_offset + kTsfRecordSize > data->size()) return nullptr;
        const uint8_t* r = data->data() + m_offset;
        m_offset += kTsfRecordSize;
        return r;
    }

private:
    const std::vector<TsfBlock>& m_blocks;
    size_t m_block;
    size_t m_offset;
};

} // namespace

std::unique_ptr<StrokeFont> StrokeFont::load(int id, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const int64_t length = file.size();
    if (length < kTsfHeaderSize) return nullptr;

    std::unique_ptr<StrokeFont> font(new StrokeFont(id, path));
    std::vector<uint8_t> raw(kTsfHeaderSize);
    if (file.read(reinterpret_cast<char*>(raw.data()), kTsfHeaderSize) != kTsfHeaderSize) return nullptr;
    font->m_header.resize(kTsfCellCount);
    for (int i = 0; i < kTsfCellCount; ++i) font->m_header[size_t(i)] = readLe32(raw.data() + 4 * i);

    const int64_t dataLength = std::min(length - kTsfHeaderSize, kAddressableData);
    const int64_t blockCount = (dataLength + kTsfBlockSize - 1) / kTsfBlockSize;
    font->m_blocks.reserve(size_t(blockCount));
    for (int64_t i = 0; i < blockCount; ++i) {
        TsfBlock block;
        block.number = int(i + 1);
        block.data.resize(kTsfBlockSize);
        const int64_t got = file.read(reinterpret_cast<char*>(block.data.data()), kTsfBlockSize);
        // Only the last block may be short (the file may also have shrunk since its size was taken).
        if (got < 0 || (got < kTsfBlockSize && i + 1 < blockCount)) return nullptr;
        block.data.resize(size_t(got));
        block.data.shrink_to_fit();
        font->m_blocks.push_back(std::move(block));
    }
    return font;
}

const StrokeGlyph* StrokeFont::glyph(int code, int cell) {
    if (!tsfIsServedCell(cell)) return nullptr;
    if (auto it = m_glyphs.find(code); it != m_glyphs.end()) return it->second.get();
    std::unique_ptr<StrokeGlyph> g = decode(m_header[size_t(cell)]);
    if (!g) return nullptr;
    return m_glyphs.emplace(code, std::move(g)).first->second.get();
}

std::unique_ptr<StrokeGlyph> StrokeFont::decode(uint32_t headerEntry) const {
    // Entry 0 would be position -1, before the glyph data: no glyph.
    if (headerEntry == 0) return nullptr;
    const uint64_t position = uint64_t(headerEntry) - 1;

    // First pass: find the end record and size the strokes, so a damaged glyph allocates nothing.
    std::vector<int> counts;
    {
        RecordCursor cursor(m_blocks, position);
        for (;;) {
            const uint8_t* r = cursor.next();
            if (!r) return nullptr;
            const int pen = int8_t(r[0]);
            if (pen == kTsfPenEnd) break;
            if (pen == kTsfPenMove) counts.push_back(0);
            if (!counts.empty()) ++counts.back(); // records before the first stroke start belong to none
        }
    }

    auto g = std::make_unique<StrokeGlyph>();
    g->pointCounts = counts;
    g->points.resize(counts.size());
    for (size_t k = 0; k < counts.size(); ++k) g->points[k].reserve(size_t(counts[k]) * 2);
    RecordCursor cursor(m_blocks, position);
    size_t stroke = 0;
    bool started = false;
    for (const uint8_t* r = cursor.next(); r && int8_t(r[0]) != kTsfPenEnd; r = cursor.next()) {
        if (int8_t(r[0]) == kTsfPenMove) {
            if (started) ++stroke;
            started = true;
        }
        if (!started) continue;
        g->points[stroke].push_back(double(r[1]));
        g->points[stroke].push_back(double(r[2]));
    }
    g->strokes.reserve(g->points.size());
    for (const auto& p : g->points) g->strokes.push_back(p.data());
    return g;
}

} // namespace tvfont
