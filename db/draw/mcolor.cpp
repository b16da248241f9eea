#include "db/draw/mcolor.h"

#include "db/draw/kui.h"
#include "platform/file.h"

#include <cstdlib>

namespace {

// A direct colour: any of bits 24-31 set.
bool isDirect(DWORD rgb) { return rgb >= 0x1000000; }

// The palette entry of an index; indexes 0 and above 263 use entry 0.
int paletteEntry(int index) { return (index >= 1 && index <= MCOLOR::kMaxIndex) ? index - 1 : 0; }

// An index read from outside brought into the palette: a direct colour takes its nearest
// index, anything else the foreground index 1 (the colour an out-of-range index shows).
WORD repairIndex(WORD index, DWORD rgb) {
    if (index <= MCOLOR::kMaxIndex) return index;
    if (isDirect(rgb)) {
        int dist = 0;
        return WORD(ohNearColor(rgb & 0xFFFFFF, MCOLOR::kMaxIndex, dist));
    }
    return 1;
}

} // namespace

SHORT MCOLOR::Index(int mode) const {
    if (mode <= 0) return SHORT(m_wIndex);
    const COLORREF* pal = CKUi::sm_rgbs.data();
    if (mode == 1) {
        if (m_wIndex <= 8) return SHORT(m_wIndex);
        if (m_wIndex >= 256 && m_wIndex <= kMaxIndex) return SHORT(m_wIndex - 247);
        if (m_wIndex > kMaxIndex) return -1;
        COLORREF c;
        if (!isIndexColor()) c = m_dwRgb & 0xFFFFFF;
        else if (m_wIndex <= 10) c = pal[m_wIndex - 1];
        else c = pal[(m_wIndex / 10) * 10 - 1];
        int dist = 0;
        return SHORT(zlNearColor(c, dist));
    }
    if (m_wIndex <= 255) return SHORT(m_wIndex);
    const COLORREF c = isIndexColor() ? pal[paletteEntry(m_wIndex)] : (m_dwRgb & 0xFFFFFF);
    int dist = 0;
    return SHORT(ohNearColor(c, 255, dist));
}

COLORREF MCOLOR::Rgb(int mode) const {
    if (!isIndexColor()) return m_dwRgb & 0xFFFFFF;
    const int t = paletteEntry(m_wIndex);
    if (mode == 0 && CKUi::sm_rgbFrg != 0) return CKUi::sm_rgbRs[t];
    return CKUi::sm_rgbs[t];
}

WORD MCOLOR::setRgb(COLORREF rgb, int mode, int extended) {
    rgb &= 0xFFFFFF;
    int dist = 0;
    m_wIndex = WORD(ohNearColor(rgb, SHORT(extended ? kMaxIndex : 255), dist));
    m_dwRgb = (mode == 0 || (mode == 1 && extended)) ? (rgb | 0x1000000) : 0;
    return m_wIndex;
}

DWORD MCOLOR::iniOut() const {
    if (isIndexColor()) return iniOutIndex(m_wIndex <= kMaxIndex ? m_wIndex : 1);
    // The index travels in the top byte. An index that does not fit a byte (256-263) or is
    // undefined would give a top byte of 0 to 7: the value could then read back as an older
    // colour code or as another palette colour. Such colours store their nearest index of
    // the 255-colour palette instead, which keeps the direct colour and a valid index.
    DWORD top = m_wIndex;
    if (top < 1 || top > 255) {
        int dist = 0;
        top = DWORD(ohNearColor(m_dwRgb & 0xFFFFFF, 255, dist));
    }
    return (top << 24) | (m_dwRgb & 0xFFFFFF);
}

void MCOLOR::iniIn(DWORD v) {
    if (v < 264) {
        setIndexCvt(int(v));
        return;
    }
    m_dwRgb = (v & 0xFFFFFF) | 0x1000000;
    m_wIndex = WORD(v >> 24);
    if (m_wIndex == 0) {
        // Written by older code for an extended index whose low byte is 0: find it again.
        int dist = 0;
        m_wIndex = WORD(ohNearColor(v & 0xFFFFFF, kMaxIndex, dist));
    }
}

int ohDiffColor(COLORREF a, COLORREF b) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
           std::abs(int(GetBValue(a)) - int(GetBValue(b)));
}

int _ohNearColor(COLORREF colour, SHORT n, const COLORREF* table, int& dist) {
    if (n <= 0 || !table) {
        dist = 0xFFFFFF;
        return 1;
    }
    int best = 1;
    int bestDist = ohDiffColor(colour, table[0]);
    for (int i = 1; i < n && bestDist > 0; ++i) {
        const int d = ohDiffColor(colour, table[i]);
        if (d < bestDist) {
            bestDist = d;
            best = i + 1;
        }
    }
    dist = bestDist;
    return best;
}

int ohNearColor(COLORREF colour, SHORT n, int& dist) {
    if (n > MCOLOR::kMaxIndex) n = MCOLOR::kMaxIndex;
    return _ohNearColor(colour, n, CKUi::sm_rgbs.data(), dist);
}

int zlNearColor(COLORREF colour, int& dist) {
    int best = 1;
    int bestDist = 0x7FFFFFFF;
    for (int code = 1; code <= 16; ++code) {
        const int entry = code <= 8 ? code - 1 : code + 246;
        const int d = ohDiffColor(colour, CKUi::sm_rgbs[entry]);
        if (d < bestDist) {
            bestDist = d;
            best = code;
        }
    }
    dist = bestDist;
    return best;
}

void zlIndex2Colors(int n, const BYTE* codes, MCOLOR* colours) {
    for (int i = 0; i < n; ++i) colours[i].setIndexCvt(codes[i]);
}

void zlColor2Indexs(int n, const MCOLOR* colours, BYTE* codes) {
    for (int i = 0; i < n; ++i) codes[i] = BYTE(colours[i].Index(1));
}

void ohWriteColor(plat::CFile* file, const MCOLOR& colour, int revision) {
    if (revision >= 14) {
        BYTE buf[6];
        plat::putLE16(buf, repairIndex(colour.m_wIndex, colour.m_dwRgb));
        plat::putLE32(buf + 2, colour.m_dwRgb);
        file->Write(buf, 6);
        return;
    }
    const SHORT code = colour.Index(1);
    const BYTE b = code < 0 ? BYTE(255) : BYTE(code);
    file->Write(&b, 1);
}

int ohReadColor(plat::CFile* file, MCOLOR& colour, int revision) {
    if (revision >= 14) {
        BYTE buf[6];
        if (file->Read(buf, 6) != 6) return 0;
        colour.m_dwRgb = plat::getLE32(buf + 2);
        colour.m_wIndex = repairIndex(plat::getLE16(buf), colour.m_dwRgb);
        return 1;
    }
    BYTE b = 0;
    if (file->Read(&b, 1) != 1) return 0;
    colour.setIndexCvt(b);
    return 1;
}
