// Windows bitmap files: colour and grey bitmaps into DIB images, one-bit bitmaps into
// monochrome images.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/file.h"

#include <cstring>
#include <new>

namespace {

constexpr int kBmpFileHeader = 14;

// The headers of a bitmap file, read at the file's position p.
struct BmpHead {
    uint64_t p = 0;
    uint8_t info[kBiHeaderSize] = {};
    uint32_t bitsOffset = 0;
    bool core = false; // 12-byte core header (converted to 40 bytes), 3-byte colour entries
    int32_t width = 0, height = 0;
};

// Reads the file header and the information header. false on a short read, a bad signature,
// an unknown header size, a top-down, compressed or empty bitmap, or pixels that do not fit in
// the file.
bool bmpReadHeaders(plat::CFile& file, BmpHead& hd) {
    hd.p = file.GetPosition();
    uint8_t fh[kBmpFileHeader];
    if (file.Read(fh, kBmpFileHeader) != UINT(kBmpFileHeader) || fh[0] != 'B' || fh[1] != 'M') return false;
    hd.bitsOffset = uint32_t(qnGet32(fh + 10));
    uint8_t* info = hd.info;
    if (file.Read(info, kBiHeaderSize) != UINT(kBiHeaderSize)) return false;
    const int32_t size = qnGet32(info);
    if (size == 12) {
        uint8_t ch[12];
        file.Seek(int64_t(hd.p + kBmpFileHeader), plat::CFile::begin);
        if (file.Read(ch, 12) != 12u) return false;
        std::memset(info, 0, kBiHeaderSize);
        qnPut32(info + kBiSize, kBiHeaderSize);
        qnPut32(info + kBiWidth, qnGet16(ch + 4));
        qnPut32(info + kBiHeight, qnGet16(ch + 6));
        qnPut16(info + kBiPlanes, qnGet16(ch + 8));
        qnPut16(info + kBiBitCount, qnGet16(ch + 10));
        hd.core = true;
    } else if (size != kBiHeaderSize) {
        return false;
    }
    hd.width = qnGet32(info + kBiWidth);
    hd.height = qnGet32(info + kBiHeight);
    if (hd.width <= 0 || hd.height <= 0 || qnGet32(info + kBiCompression) != 0) return false;
    const uint64_t bytes = qnStride(uint64_t(hd.width), qnGet16(info + kBiBitCount)) * uint64_t(hd.height);
    const uint64_t len = file.GetLength();
    return hd.p + hd.bitsOffset <= len && bytes <= len - (hd.p + hd.bitsOffset);
}

// Reads n colour entries (4 bytes, or 3 for a core header) into table as 4-byte entries.
bool bmpReadColors(plat::CFile& file, int n, bool core, uint8_t* table) {
    if (!core) return file.Read(table, UINT(4 * n)) == UINT(4 * n);
    for (int i = 0; i < n; ++i) {
        uint8_t e[3];
        if (file.Read(e, 3) != 3u) return false;
        table[4 * i] = e[0];
        table[4 * i + 1] = e[1];
        table[4 * i + 2] = e[2];
        table[4 * i + 3] = 0;
    }
    return true;
}

} // namespace

int CqnImgDIB::LoadDIB(plat::CFile& file) {
    try {
        BmpHead hd;
        if (!bmpReadHeaders(file, hd)) return 0;
        const uint8_t* info = hd.info;
        const int n = qnColorCount(info);
        std::vector<uint8_t> hdr(size_t(kBiHeaderSize + 4 * (n > 0 ? n : 1)), 0);
        std::memcpy(hdr.data(), info, kBiHeaderSize);
        if (!bmpReadColors(file, n, hd.core, hdr.data() + kBiHeaderSize)) return 0;
        CqnImgDIB tmp;
        if (!tmp.CreateDIB(hdr.data(), nullptr, 0)) return 0;
        file.Seek(int64_t(hd.p + hd.bitsOffset), plat::CFile::begin);
        if (file.Read(tmp.m_bits.data(), UINT(tmp.m_bits.size())) != UINT(tmp.m_bits.size())) return 0;
        // The bitmap's own resolution, as the one-bit reader takes it.
        const int32_t xm = qnGet32(info + kBiXPelsPerMeter), ym = qnGet32(info + kBiYPelsPerMeter);
        if (xm > 0 && ym > 0) {
            tmp.m_fDpiX = float(xm / 100.0);
            tmp.m_fDpiY = float(ym / 100.0);
        } else {
            tmp.m_fDpiX = tmp.m_fDpiY = 50.0f;
        }
        adopt(tmp);
        return 1;
    } catch (const plat::CException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

int CqnImgMono::LoadMonoDIB(plat::CFile& file) {
    FreeAll();
    try {
        BmpHead hd;
        if (!bmpReadHeaders(file, hd) || qnGet16(hd.info + kBiBitCount) != 1) return 0;
        const uint8_t* info = hd.info;
        const int32_t w = hd.width, h = hd.height;
        const uint64_t stride = qnStride(uint64_t(w), 1);
        uint8_t table[8];
        if (!bmpReadColors(file, 2, hd.core, table)) return 0;
        if (!beginRows(unsigned(w), unsigned(h))) return 0;
        std::vector<uint8_t> row(static_cast<size_t>(stride));
        file.Seek(int64_t(hd.p + hd.bitsOffset), plat::CFile::begin);
        for (int32_t q = 0; q < h; ++q) {
            if (file.Read(row.data(), UINT(stride)) != UINT(stride) || !putBitRow(unsigned(h - 1 - q), row.data())) {
                FreeAll();
                return 0;
            }
        }
        endRows();
        const int32_t xm = qnGet32(info + kBiXPelsPerMeter), ym = qnGet32(info + kBiYPelsPerMeter);
        if (xm != 0 && ym != 0) {
            m_fDpiX = float(xm / 100.0);
            m_fDpiY = float(ym / 100.0);
        } else {
            m_fDpiX = m_fDpiY = 50.0f;
        }
        // Set pixels are the lighter colour (paper).
        if (qnGrey(table[2], table[1], table[0]) > qnGrey(table[6], table[5], table[4])) Reverse();
        return 1;
    } catch (const plat::CException&) {
    } catch (const std::bad_alloc&) {
    }
    FreeAll();
    return 0;
}
