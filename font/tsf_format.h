#pragma once
// Layout of the stroke font file (".tsf") and the character cells of its header.

#include <cstdint>

namespace tvfont {

// Header: one unsigned 32-bit little-endian entry per character cell.
constexpr int kTsfCellCount = 7896;
constexpr int kTsfHeaderSize = kTsfCellCount * 4; // 31,584 bytes
// Glyph data after the header: 3-byte records read in blocks of 11,000 records.
constexpr int kTsfRecordSize = 3;
constexpr int kTsfBlockSize = 33000;

// Pen codes of a glyph record.
constexpr int kTsfPenMove = 0; // start a new stroke
constexpr int kTsfPenEnd = 7;  // end of the glyph

// True when lead and trail byte of the code are both in the code page 932 double-byte ranges.
constexpr bool tsfIsDoubleByteCode(int code) {
    if (code < 0 || code > 0xFFFF) return false;
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const bool trailOk = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    return leadOk && trailOk;
}

// Character cell of a double-byte code (188 cells per lead byte, from 0x8140), or -1 when the
// code is not a double-byte code. Only cells 1 to kTsfCellCount - 1 are served.
constexpr int tsfCellOfCode(int code) {
    if (!tsfIsDoubleByteCode(code)) return -1;
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
    const int column = trail <= 0x7E ? trail - 0x40 : trail - 0x41;
    return row * 188 + column;
}

// True when the cell may hold a glyph.
constexpr bool tsfIsServedCell(int cell) { return cell >= 1 && cell < kTsfCellCount; }

// The double-byte code of a served cell (inverse of tsfCellOfCode).
constexpr int tsfCodeOfCell(int cell) {
    const int row = cell / 188;
    const int column = cell % 188;
    const int lead = row <= 0x9F - 0x81 ? row + 0x81 : row + 0xC1;
    const int trail = column <= 0x7E - 0x40 ? column + 0x40 : column + 0x41;
    return (lead << 8) | trail;
}

} // namespace tvfont
