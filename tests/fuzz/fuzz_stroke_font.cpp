// Fuzz target of the stroke-font store: builds a ".tsf" file from the input (a few header
// entries, then glyph data placed after a run of zero bytes so block ends are reached), loads
// it through the plain exports and decodes the glyphs the entries point at.
//
// Input: byte 0 the zero run in 500-byte steps; byte 1 the entry count; per entry a u16 cell
// and a u32 entry (high bit set: stored as it is; else an offset into the data), then the data.

#include "font/font_store.h"
#include "font/tsf_format.h"
#include "font/tv_font.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void checkGlyph(int code) {
    int strokes = -1;
    int* counts = nullptr;
    const double** points = nullptr;
    if (!TvGetFont(0, code, &strokes, &counts, &points)) return;
    TVFUZZ_CHECK(strokes >= 0);
    TVFUZZ_CHECK(strokes == 0 || (counts && points));
    for (int k = 0; k < strokes; ++k) {
        TVFUZZ_CHECK(counts[k] >= 1);
        for (int i = 0; i < 2 * counts[k]; ++i) TVFUZZ_CHECK(points[k][i] >= 0.0 && points[k][i] <= 255.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t zeros = size_t(data[0]) * 500;
    const size_t entries = data[1] % 33;
    size_t pos = 2;
    std::vector<std::pair<int, uint32_t>> cells;
    for (size_t e = 0; e < entries && pos + 6 <= size; ++e, pos += 6)
        cells.emplace_back(int(data[pos] | data[pos + 1] << 8) % tvfont::kTsfCellCount, le32(data + pos + 2));
    const size_t dataLength = zeros + (size - pos);

    std::vector<uint8_t> file(size_t(tvfont::kTsfHeaderSize) + dataLength, 0);
    for (const auto& [cell, raw] : cells) {
        const uint32_t entry = (raw & 0x80000000u) ? raw : uint32_t(raw % (dataLength + 4));
        uint8_t* h = file.data() + 4 * cell;
        h[0] = uint8_t(entry);
        h[1] = uint8_t(entry >> 8);
        h[2] = uint8_t(entry >> 16);
        h[3] = uint8_t(entry >> 24);
    }
    std::copy(data + pos, data + size, file.begin() + tvfont::kTsfHeaderSize + zeros);

    static const QString folder = [] {
        const QString dir = tvfuzz::tempHome() + QStringLiteral("/font");
        QDir().mkpath(dir);
        return dir;
    }();
    tvfuzz::writeInput(QStringLiteral("font/DUdavUda.tsf"), file.data(), file.size());

    tvfont::resetFontStoreForTests();
    const std::u16string dir = folder.toStdU16String();
    TVFUZZ_CHECK(TvSetFontDirPath(dir.c_str()) == 1);
    for (const auto& [cell, raw] : cells) {
        (void)raw;
        const int code = tvfont::tsfCodeOfCell(cell);
        checkGlyph(code);
        checkGlyph(code); // the cached glyph
    }
    // Single bytes go through their full-width forms.
    for (size_t i = pos; i < size && i < pos + 4; ++i) checkGlyph(data[i]);
    checkGlyph(-1);
    checkGlyph(0x10000);
    return 0;
}
