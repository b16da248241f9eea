// The RLC stream of monochrome images: a 111-byte header, the coded rows, the size table.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/file.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kRlcHeader = 111;
// The exact resolutions (dots per centimetre, 32-bit floats, x then y) after a mark in the
// header's unused bytes: the whole-number dots per inch of offset 6 would change the size of
// a picture on every save. Readers that know only offset 6 still find it there.
constexpr int kRlcExactAt = 8;
constexpr char kRlcExactMark[4] = {'R', 'E', 'S', '1'};

int rlcDpiOf(float dotsPerCm) { return int(dotsPerCm * 2.54 + 0.5); }

void rlcPutFloat(uint8_t* p, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    qnPut16(p, uint16_t(bits & 0xFFFF));
    qnPut16(p + 2, uint16_t(bits >> 16));
}

float rlcGetFloat(const uint8_t* p) {
    const uint32_t bits = uint32_t(qnGet16(p)) | (uint32_t(qnGet16(p + 2)) << 16);
    float v = 0.0f;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Pixel count of a coded row; -1 when the code ends inside a two-byte run.
int64_t rlcRowPixels(const uint8_t* code, uint32_t size) {
    int64_t sum = 0;
    if (!qnForEachRun(code, size, [&](int len) {
            sum += len;
            return true;
        }))
        return -1;
    return sum;
}

} // namespace

int CqnImgMono::SaveMonoRLC(plat::CFile& file) {
    if (!m_bHasTable) return 0;
    // The stream's width, height and row sizes are 16-bit: larger images do not fit.
    if (m_nWidth > 0xFFFF || m_nHeight > 0xFFFF) return 0;
    uint64_t total = 0;
    for (uint32_t s : m_sizes) {
        if (s == kRowClear) continue;
        if (s >= 0xFFFF) return 0;
        total += s;
    }
    if (total > 0xFFFFFFFFu) return 0;
    std::vector<uint8_t> out;
    try {
        out.assign(size_t(kRlcHeader + total + 2 * uint64_t(m_nHeight)), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    uint8_t* p = out.data();
    qnPut16(p + 0, uint16_t(m_nWidth));
    qnPut16(p + 2, uint16_t(m_nHeight));
    qnPut16(p + 6, uint16_t(rlcDpiOf(GetDPI_X())));
    std::memcpy(p + kRlcExactAt, kRlcExactMark, 4);
    rlcPutFloat(p + kRlcExactAt + 4, GetDPI_X());
    rlcPutFloat(p + kRlcExactAt + 8, GetDPI_Y());
    qnPut16(p + 107, uint16_t(total >> 16));
    qnPut16(p + 109, uint16_t(total & 0xFFFF));
    uint8_t* q = p + kRlcHeader;
    for (unsigned r = 0; r < m_nHeight; ++r) {
        const uint32_t s = m_sizes[r];
        if (s == 0 || s == kRowClear) continue;
        std::memcpy(q, m_rows[r].get(), s);
        q += s;
    }
    for (unsigned r = 0; r < m_nHeight; ++r) qnPut16(q + 2 * r, m_sizes[r] == kRowClear ? 0xFFFF : uint16_t(m_sizes[r]));
    try {
        file.Write(out.data(), UINT(out.size()));
    } catch (const plat::CException&) {
        return 0;
    }
    return 1;
}

int CqnImgMono::LoadMonoRLC(plat::CFile& file) {
    FreeAll();
    try {
        uint8_t h[kRlcHeader];
        if (file.Read(h, kRlcHeader) != UINT(kRlcHeader)) return 0;
        const unsigned w = qnGet16(h), ht = qnGet16(h + 2);
        const unsigned dpiField = qnGet16(h + 6);
        float dpiX = float(dpiField / 2.54), dpiY = dpiX;
        // The exact resolutions, when written and consistent with the whole-number one.
        if (std::memcmp(h + kRlcExactAt, kRlcExactMark, 4) == 0) {
            const float x = rlcGetFloat(h + kRlcExactAt + 4), y = rlcGetFloat(h + kRlcExactAt + 8);
            if (std::isfinite(x) && std::isfinite(y) && x > 0.0f && y > 0.0f && x < 1e6f && y < 1e6f &&
                rlcDpiOf(x) == int(dpiField)) {
                dpiX = x;
                dpiY = y;
            }
        }
        const uint64_t total = (uint64_t(qnGet16(h + 107)) << 16) | qnGet16(h + 109);
        if (w == 0 || ht == 0) return 0;
        const uint64_t p = file.GetPosition();
        const uint64_t len = file.GetLength();
        // Both parts must lie in the file before anything is allocated.
        if (p > len || total + 2 * uint64_t(ht) > len - p) return 0;
        std::vector<uint8_t> sizes(2 * size_t(ht));
        file.Seek(int64_t(p + total), plat::CFile::begin);
        if (file.Read(sizes.data(), UINT(sizes.size())) != UINT(sizes.size())) return 0;
        uint64_t sum = 0;
        for (unsigned r = 0; r < ht; ++r) {
            const uint16_t s = qnGet16(sizes.data() + 2 * r);
            if (s != 0xFFFF) sum += s;
        }
        if (sum != total) return 0;
        std::vector<uint8_t> data(static_cast<size_t>(total));
        file.Seek(int64_t(p), plat::CFile::begin);
        if (total && file.Read(data.data(), UINT(total)) != UINT(total)) return 0;
        if (!beginRows(w, ht)) return 0;
        const uint8_t* q = data.data();
        for (unsigned r = 0; r < ht; ++r) {
            const uint16_t s = qnGet16(sizes.data() + 2 * r);
            if (s == 0xFFFF) {
                m_sizes[r] = kRowClear;
                continue;
            }
            m_sizes[r] = s;
            if (s == 0) continue;
            // Every coded row must cover the width exactly.
            if (rlcRowPixels(q, s) != int64_t(w)) {
                FreeAll();
                return 0;
            }
            m_rows[r].reset(new uint8_t[s]);
            std::memcpy(m_rows[r].get(), q, s);
            q += s;
        }
        file.Seek(int64_t(p + 2 * uint64_t(ht) + total), plat::CFile::begin);
        m_fDpiX = dpiX;
        m_fDpiY = dpiY;
        endRows();
        return 1;
    } catch (const plat::CException&) {
    } catch (const std::bad_alloc&) {
    }
    FreeAll();
    return 0;
}
