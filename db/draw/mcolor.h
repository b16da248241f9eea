#pragma once
// Colours of entities and settings: a palette index, optionally with a direct colour, and the
// nearest-colour searches over the palettes.

#include "platform/win_types.h"

namespace plat {
class CFile;
}

// A colour: palette index 0-263 (0 undefined, 1-8 basic pen colours, 9-255 the palette,
// 256-263 the extended basic colours) and, for a direct colour, the colour value with
// bit 24 set (0 otherwise). 6 bytes in files: u16 index, u32 rgb.
class MCOLOR {
public:
    // Highest palette index.
    static constexpr int kMaxIndex = 263;

    MCOLOR() = default;
    explicit MCOLOR(int i) : m_wIndex(WORD(i)) {}

    // Index i, no direct colour.
    void setIndex(int i) {
        m_wIndex = WORD(i);
        m_dwRgb = 0;
    }
    // Index from the older sixteen-colour numbering, no direct colour.
    void setIndexCvt(int oldCode) {
        m_wIndex = iniInIndex(oldCode);
        m_dwRgb = 0;
    }
    // Older numbering to palette index: up to 8 stays, 9-16 become 256-263, above 16 code - 8.
    static WORD iniInIndex(int c) { return WORD(c <= 8 ? c : c <= 16 ? c + 247 : c - 8); }
    // Palette index to the older numbering: up to 8 stays, from 256 index - 247, else index + 8.
    static WORD iniOutIndex(int i) { return WORD(i <= 8 ? i : i >= 256 ? i - 247 : i + 8); }
    // 1 when the colour is not direct.
    int isIndexColor() const { return m_dwRgb < 0x1000000 ? 1 : 0; }
    // The palette index: mode <= 0 as stored, 1 reduced to the older sixteen colours (-1 for an
    // index above 263), otherwise reduced to the 255-colour palette.
    SHORT Index(int mode) const;
    // The colour value: the direct colour, else the palette colour (mode 0: for the screen,
    // following its scheme; otherwise for paper and files).
    COLORREF Rgb(int mode) const;
    // Sets the nearest palette index (over 263 entries when extended, else 255) and keeps the
    // direct colour for mode 0, or mode 1 with extended; returns the index.
    WORD setRgb(COLORREF rgb, int mode, int extended);
    // Packed 32-bit form of the settings files.
    DWORD iniOut() const;
    // Reads the packed form.
    void iniIn(DWORD v);

    bool operator==(const MCOLOR& o) const { return m_wIndex == o.m_wIndex && m_dwRgb == o.m_dwRgb; }
    bool operator!=(const MCOLOR& o) const { return !(*this == o); }

    WORD m_wIndex = 0; // palette index
    DWORD m_dwRgb = 0; // direct colour value with bit 24, or 0
};

// |dR| + |dG| + |dB| of two colour values (0-765).
int ohDiffColor(COLORREF a, COLORREF b);
// 1-based position of the first of n table colours nearest to colour (earliest wins ties);
// dist receives the difference. n <= 0 gives 1 and 0xFFFFFF.
int _ohNearColor(COLORREF colour, SHORT n, const COLORREF* table, int& dist);
// The nearest of palette indexes 1..n (paper colours).
int ohNearColor(COLORREF colour, SHORT n, int& dist);
// The nearest of the sixteen basic colours, in the older numbering 1-16.
int zlNearColor(COLORREF colour, int& dist);
// Older-numbering codes to index colours.
void zlIndex2Colors(int n, const BYTE* codes, MCOLOR* colours);
// Colours to older-numbering codes (Index (1)).
void zlColor2Indexs(int n, const MCOLOR* colours, BYTE* codes);
// Writes a colour in the file form of the revision (6 bytes from 14, else 1 byte).
void ohWriteColor(plat::CFile* file, const MCOLOR& colour, int revision);
// Reads a colour in the file form of the revision; 1 on success, 0 (colour unchanged) when
// the bytes are missing. Out-of-range indexes are repaired.
int ohReadColor(plat::CFile* file, MCOLOR& colour, int revision);
