// Windows bitmap files: colour and grey bitmaps into DIB images, one-bit bitmaps into
// monochrome images.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/file.h"

#include <cstring>
#include <new>

namespace {

constexpr int kBmpFileHeader = 14;

// Reads the file header and the information header at the file's position p: the header
// (a 12-byte core header converted to 40 bytes), the bits offset and whether the colour table
// has 3-byte entries. false on a short read, a bad signature or an unknown header size.
bool bmpReadHeaders(plat::CFile& file, uint64_t p, uint8_t* info, uint32_t& bitsOffset, bool& core) {
    uint8_t fh[kBmpFileHeader];
    if (file.Read(fh, kBmpFileHeader) != UINT(kBmpFileHeader) || fh[0] != 'B' || fh[1] != 'M') return false;
    bitsOffset = uint32_t(qnGet32(fh + 10));
    if (file.Read(info, kBiHeaderSize) != UINT(kBiHeaderSize)) return false;
    const int32_t size = qnGet32(info);
    core = false;
    if (size == kBiHeaderSize) return true;
    if (size != 12) return false;
    uint8_t ch[12];
    file.Seek(int64_t(p + kBmpFileHeader), plat::CFile::begin);
    if (file.Read(ch, 12) != 12u) return false;
    std::memset(info, 0, kBiHeaderSize);
    qnPut32(info + kBiSize, kBiHeaderSize);
    qnPut32(info + kBiWidth, qnGet16(ch + 4));
    qnPut32(info + kBiHeight, qnGet16(ch + 6));
    qnPut16(info + kBiPlanes, qnGet16(ch + 8));
    qnPut16(info + kBiBitCount, qnGet16(ch + 10));
    core = true;
    return true;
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
        const uint64_t p = file.GetPosition();
        uint8_t info[kBiHeaderSize];
        uint32_t bitsOffset = 0;
        bool core = false;
        if (!bmpReadHeaders(file, p, info, bitsOffset, core)) return 0;
        const int32_t w = qnGet32(info + kBiWidth), h = qnGet32(info + kBiHeight);
        // Top-down, compressed and empty bitmaps are refused.
        if (w <= 0 || h <= 0 || qnGet32(info + kBiCompression) != 0) return 0;
        const int bits = qnGet16(info + kBiBitCount);
        const uint64_t size = qnStride(uint64_t(w), unsigned(bits)) * uint64_t(h);
        const uint64_t len = file.GetLength();
        if (p + bitsOffset > len || size > len - (p + bitsOffset)) return 0;
        const int n = qnColorCount(info);
        std::vector<uint8_t> hdr(size_t(kBiHeaderSize + 4 * (n > 0 ? n : 1)), 0);
        std::memcpy(hdr.data(), info, kBiHeaderSize);
        if (!bmpReadColors(file, n, core, hdr.data() + kBiHeaderSize)) return 0;
        CqnImgDIB tmp;
        if (!tmp.CreateDIB(hdr.data(), nullptr, 0)) return 0;
        file.Seek(int64_t(p + bitsOffset), plat::CFile::begin);
        if (file.Read(tmp.m_bits.data(), UINT(tmp.m_bits.size())) != UINT(tmp.m_bits.size())) return 0;
        DeleteObject();
        m_header = std::move(tmp.m_header);
        m_bits = std::move(tmp.m_bits);
        m_bValid = true;
        m_iUsage = 0;
        m_nColors = tmp.m_nColors;
        m_orgHeader.clear();
        m_orgBits.clear();
        m_dAngle = 0.0;
        return 1;
    } catch (const plat::CException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

int CqnImgMono::LoadMonoDIB(plat::CFile& file) {
    FreeAll();
    try {
        const uint64_t p = file.GetPosition();
        uint8_t info[kBiHeaderSize];
        uint32_t bitsOffset = 0;
        bool core = false;
        if (!bmpReadHeaders(file, p, info, bitsOffset, core)) return 0;
        const int32_t w = qnGet32(info + kBiWidth), h = qnGet32(info + kBiHeight);
        if (w <= 0 || h <= 0 || qnGet16(info + kBiBitCount) != 1 || qnGet32(info + kBiCompression) != 0) return 0;
        const uint64_t stride = qnStride(uint64_t(w), 1);
        const uint64_t len = file.GetLength();
        if (p + bitsOffset > len || stride * uint64_t(h) > len - (p + bitsOffset)) return 0;
        uint8_t table[8];
        if (!bmpReadColors(file, 2, core, table)) return 0;
        if (!beginRows(unsigned(w), unsigned(h))) return 0;
        std::vector<uint8_t> row(static_cast<size_t>(stride));
        file.Seek(int64_t(p + bitsOffset), plat::CFile::begin);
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
