// The colour or grey image in the device-independent bitmap layout: creation, rows, copies,
// flips, quarter turns, rotation from the kept unrotated copy, grey conversion and the
// conversion of monochrome images.

#include "image/qn_image.h"
#include "image/img_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Keeps a colour or grey picture as two byte blocks, a header with its colour table and the pixel
// rows, and creates, turns and converts it. New blocks from both CreateDIB forms, the quarter turn
// and the free rotation pass through replaceWith, which checks them before the old ones go.
// RotateAng sets the unrotated blocks aside the first time and reads from them at later angles;
// RotateZero puts them back. Code that needs rows in picture order asks GetLineBitAddr, which
// hides whether they are stored bottom-up or top-down.
int qnColorCount(const uint8_t* header) {
    const int bits = qnGet16(header + kBiBitCount);
    if (bits != 1 && bits != 4 && bits != 8) return 0;
    const int n = 1 << bits;
    const uint32_t used = uint32_t(qnGet32(header + kBiClrUsed));
    // In an 8-bit header a used count of 16 gives 16, while 0 or 300 gives the full 256.
    return used != 0 && used < uint32_t(n) ? int(used) : n;
}

namespace {

bool dibBitsOk(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Pixel access in a row for 4 bits (nibbles) and whole-byte depths.
inline uint32_t dibGetPx(const uint8_t* row, int x, int bits) {
    switch (bits) {
    // The leftmost pixel is the highest bit, so x = 10 is bit 5 of byte 1.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even columns sit in the high nibble: x = 4 and x = 5 are the high and low halves of byte 2.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
    case 24: return uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
    default:
        return uint32_t(row[4 * x]) | (uint32_t(row[4 * x + 1]) << 8) | (uint32_t(row[4 * x + 2]) << 16) |
               (uint32_t(row[4 * x + 3]) << 24);
    }
}

// Counterpart of dibGetPx with the same layout. Below 8 bits it rewrites the pixel's own bits and
// keeps its neighbours in the byte; bits of v above the depth are dropped.
inline void dibSetPx(uint8_t* row, int x, int bits, uint32_t v) {
    switch (bits) {
    case 1:
        if (v & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
        break;
    case 4:
        if (x & 1) row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
        else row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
    case 8: row[x] = uint8_t(v); break;
    case 16:
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
        break;
    case 24:
        row[3 * x] = uint8_t(v);
        row[3 * x + 1] = uint8_t(v >> 8);
        row[3 * x + 2] = uint8_t(v >> 16);
        break;
    default:
        for (int i = 0; i < 4; ++i) row[4 * x + i] = uint8_t(v >> (8 * i));
    }
}

// A header block of the given width, height and bit count with n colour entries.
std::vector<uint8_t> dibMakeHeader(int width, int height, int bits, int n) {
    // Room for one colour entry is kept even when n is 0, so the block has at least 44 bytes.
    std::vector<uint8_t> h(size_t(kBiHeaderSize + 4 * std::max(n, 1)), 0);
    qnPut32(h.data() + kBiSize, kBiHeaderSize);
    qnPut32(h.data() + kBiWidth, width);
    qnPut32(h.data() + kBiHeight, height);
    qnPut16(h.data() + kBiPlanes, 1);
    qnPut16(h.data() + kBiBitCount, uint16_t(bits));
    return h;
}

} // namespace

CqnImgDIB::~CqnImgDIB() = default;

// Takes over a header block and builds a pixel block to match, zeroed and then filled from bits
// when given. The old content is released after the checks and the allocation have passed, so a
// return of 0 leaves the image as it was. The kept unrotated copy, the angle and the resolution
// are not touched; callers look after those.
int CqnImgDIB::replaceWith(std::vector<uint8_t>&& header, int usage, const uint8_t* bits) {
    const int32_t w = qnGet32(header.data() + kBiWidth);
    const int32_t h = qnGet32(header.data() + kBiHeight);
    const int b = qnGet16(header.data() + kBiBitCount);
    // A negative height marks a top-down picture and is accepted. INT32_MIN is refused because its
    // positive value does not fit 32 bits.
    if (!dibBitsOk(b) || w <= 0 || h == 0 || h == INT32_MIN || qnGet32(header.data() + kBiCompression) != 0)
        return 0;
    // A 10 pixel wide row at 24 bits needs 240 bits, which rounds up to 8 words or 32 bytes; a
    // height of 5 or -5 then gives 160 bytes.
    const uint64_t size = qnStride(uint64_t(w), unsigned(b)) * uint64_t(h < 0 ? -int64_t(h) : h);
    if (size > kMaxImageBytes) return 0;
    // The caller's size field has to be read before the computed size overwrites it, since it
    // limits the copy from bits below.
    const uint32_t stated = uint32_t(qnGet32(header.data() + kBiSizeImage));
    qnPut32(header.data() + kBiSizeImage, int32_t(size));
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (bits) std::memcpy(pixels.data(), bits, std::min<size_t>(stated, size_t(size)));
    DeleteObject();
    m_header = std::move(header);
    m_bits = std::move(pixels);
    m_bValid = true;
    m_iUsage = usage ? 1 : 0;
    m_nColors = qnColorCount(m_header.data());
    return 1;
}

// Moves a freshly loaded picture in and empties the source. The unrotated copy and the angle
// belonged to the old picture, so they are reset; otherwise a later RotateZero would bring that
// picture back.
void CqnImgDIB::adopt(CqnImgDIB& loaded) {
    DeleteObject();
    m_header = std::move(loaded.m_header);
    m_bits = std::move(loaded.m_bits);
    m_bValid = true;
    m_iUsage = 0;
    m_nColors = loaded.m_nColors;
    m_orgHeader.clear();
    m_orgBits.clear();
    m_dAngle = 0.0;
    m_fDpiX = loaded.m_fDpiX;
    m_fDpiY = loaded.m_fDpiY;
    loaded.DeleteObject();
}

int CqnImgDIB::CreateDIB(int width, int height, int bitCount, int usage) {
    if (!dibBitsOk(bitCount) || width <= 0 || height == 0) return 0;
    // Built without a table first, because qnColorCount needs the bit count in a header to tell
    // how many entries to add.
    std::vector<uint8_t> h = dibMakeHeader(width, height, bitCount, 0);
    const int n = qnColorCount(h.data());
    try {
        h.resize(size_t(kBiHeaderSize + 4 * std::max(n, 1)), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    uint8_t* table = h.data() + kBiHeaderSize;
    if (usage) {
        // With usage set, the table holds 16-bit indices instead of colours, here each entry
        // pointing to its own number.
        for (int i = 0; i < n; ++i) qnPut16(table + 2 * i, uint16_t(i));
    } else if (n == 2) {
        std::memset(table + 4, 0xFF, 3); // entry 0 black, entry 1 white
    }
    return replaceWith(std::move(h), usage, nullptr);
}

// Copies the caller's header and table, so 40 bytes plus 4 for each counted colour must be
// readable at headerInfo. With bits null the pixels start as zeros, which lets a loader read them
// from its file afterwards.
int CqnImgDIB::CreateDIB(const uint8_t* headerInfo, const uint8_t* bits, int usage) {
    if (!headerInfo) return 0;
    const int n = qnColorCount(headerInfo);
    std::vector<uint8_t> h;
    try {
        h.assign(headerInfo, headerInfo + kBiHeaderSize + 4 * n);
        h.resize(size_t(kBiHeaderSize + 4 * std::max(n, 1)), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    qnPut32(h.data() + kBiSize, kBiHeaderSize);
    return replaceWith(std::move(h), usage, bits);
}

// Drops the current picture but leaves the unrotated copy, the angle and the resolution alone,
// which replaceWith relies on when it is called during a rotation.
int CqnImgDIB::DeleteObject() {
    m_header.clear();
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_bValid = false;
    m_iUsage = 0;
    m_nColors = 0;
    return 1;
}

unsigned CqnImgDIB::GetWidth() const {
    return m_header.empty() ? 0 : unsigned(std::abs(qnGet32(m_header.data() + kBiWidth)));
}

unsigned CqnImgDIB::GetHeight() const {
    return m_header.empty() ? 0 : unsigned(std::abs(int64_t(qnGet32(m_header.data() + kBiHeight))));
}

// While an unrotated copy is kept this is its width, not that of the larger box around the rotated
// picture.
unsigned CqnImgDIB::GetWidthOrg() const {
    return m_orgHeader.empty() ? GetWidth() : unsigned(std::abs(qnGet32(m_orgHeader.data() + kBiWidth)));
}

unsigned CqnImgDIB::GetHeightOrg() const {
    return m_orgHeader.empty() ? GetHeight()
                               : unsigned(std::abs(int64_t(qnGet32(m_orgHeader.data() + kBiHeight))));
}

int CqnImgDIB::GetBitCount() const { return m_header.empty() ? 0 : qnGet16(m_header.data() + kBiBitCount); }

uint32_t CqnImgDIB::GetStride() const { return uint32_t(qnStride(GetWidth(), unsigned(GetBitCount()))); }

// Entries are stored blue, green, red; the result is 0x00RRGGBB. An index outside the table gives
// 0, the same value as black.
uint32_t CqnImgDIB::GetColor(int i) const {
    if (i < 0 || i >= m_nColors) return 0;
    const uint8_t* e = m_header.data() + kBiHeaderSize + 4 * i;
    return (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
}

void CqnImgDIB::SetColor(int i, uint32_t rgb) {
    if (i < 0 || i >= m_nColors) return;
    uint8_t* e = m_header.data() + kBiHeaderSize + 4 * i;
    e[0] = uint8_t(rgb);
    e[1] = uint8_t(rgb >> 8);
    e[2] = uint8_t(rgb >> 16);
}

// Row 0 is the top of the picture. With a positive height the rows are stored bottom-up, so in a
// picture 100 rows high row 0 starts at 99 strides. A row past the end falls back to row 0 rather
// than to null; null means there is no picture.
const uint8_t* CqnImgDIB::GetLineBitAddr(unsigned row) const {
    if (!m_bValid || GetBitCount() == 0) return nullptr;
    const unsigned h = GetHeight();
    if (row >= h) row = 0;
    const size_t stride = GetStride();
    if (qnGet32(m_header.data() + kBiHeight) > 0) return m_bits.data() + size_t(h - 1 - row) * stride;
    return m_bits.data() + size_t(row) * stride;
}

uint8_t* CqnImgDIB::GetLineBitAddr(unsigned row) {
    return const_cast<uint8_t*>(static_cast<const CqnImgDIB*>(this)->GetLineBitAddr(row));
}

// The caller owns the returned image. Null means that either the object or its content could not
// be allocated or copied.
CqnImage* CqnImgDIB::Dup() {
    auto* img = new (std::nothrow) CqnImgDIB;
    if (!img) return nullptr;
    if (!img->Copy(*this)) {
        delete img;
        return nullptr;
    }
    return img;
}

// Copies a DIB image only. A rotated source is not copied as it looks: its unrotated picture is
// taken and rotated here again, so that this image too can later return to angle zero without
// loss.
int CqnImgDIB::Copy(CqnImage& source) {
    if (source.GetType() != kQnImgDIB) return 0;
    auto& src = static_cast<CqnImgDIB&>(source);
    if (&src == this) return 1;
    if (!src.IsValid()) {
        DeleteObject();
        return 1;
    }
    m_fDpiX = src.m_fDpiX;
    m_fDpiY = src.m_fDpiY;
    if (std::fabs(src.m_dAngle) < 1e-6) {
        if (!CreateDIB(src.m_header.data(), src.m_bits.data(), 0)) return 0;
        m_orgHeader.clear();
        m_orgBits.clear();
        m_dAngle = 0.0;
        return 1;
    }
    if (!CreateDIB(src.m_orgHeader.data(), src.m_orgBits.data(), 0)) return 0;
    // Must come before RotateAng, which keeps the current picture as the unrotated one only when
    // no such copy exists.
    m_orgHeader.clear();
    m_orgBits.clear();
    const double a = src.m_dAngle * kQnPi / 180.0;
    if (!RotateAng(std::sin(a), std::cos(a))) return 0;
    m_dAngle = src.m_dAngle;
    return 1;
}

// Swaps rows from the outside inwards; with an odd height the middle row stays in place.
int CqnImgDIB::FlipVert() {
    if (!m_bValid) return 0;
    const unsigned h = GetHeight();
    const size_t stride = GetStride();
    std::vector<uint8_t> tmp(stride);
    for (unsigned i = 0; i < h / 2; ++i) {
        uint8_t* a = GetLineBitAddr(i);
        uint8_t* b = GetLineBitAddr(h - 1 - i);
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
    return 1;
}

// Swaps the pixels of each row end for end. A width of 5 swaps columns 0 with 4 and 1 with 3.
// One-bit pictures are refused, as in the rotations.
int CqnImgDIB::FlipHorz() {
    const int bits = GetBitCount();
    if (!m_bValid || bits == 1) return 0;
    const int w = int(GetWidth());
    const unsigned h = GetHeight();
    for (unsigned r = 0; r < h; ++r) {
        uint8_t* row = GetLineBitAddr(r);
        for (int i = 0; i < w / 2; ++i) {
            const uint32_t a = dibGetPx(row, i, bits), b = dibGetPx(row, w - 1 - i, bits);
            dibSetPx(row, i, bits, b);
            dibSetPx(row, w - 1 - i, bits, a);
        }
    }
    return 1;
}

// A quarter turn, clockwise when flag is set and counter-clockwise otherwise. The result is stored
// bottom-up whatever the source was, since the new height is the positive old width.
int CqnImgDIB::Rotate90(int flag) {
    const int bits = GetBitCount();
    if (!m_bValid || bits == 1) return 0;
    const unsigned w = GetWidth(), h = GetHeight();
    CqnImgDIB turned;
    std::vector<uint8_t> hdr(m_header);
    qnPut32(hdr.data() + kBiWidth, int32_t(h));
    qnPut32(hdr.data() + kBiHeight, int32_t(w));
    qnPut32(hdr.data() + kBiXPelsPerMeter, qnGet32(m_header.data() + kBiYPelsPerMeter));
    qnPut32(hdr.data() + kBiYPelsPerMeter, qnGet32(m_header.data() + kBiXPelsPerMeter));
    if (!turned.replaceWith(std::move(hdr), m_iUsage, nullptr)) return 0;
    for (unsigned y = 0; y < w; ++y) {
        uint8_t* dst = turned.GetLineBitAddr(y);
        for (unsigned x = 0; x < h; ++x) {
            // For each target pixel the source pixel is looked up. With flag set, target (0, 0)
            // comes from (0, h - 1), the bottom left corner; without it from (w - 1, 0), the top
            // right.
            const unsigned ox = flag ? y : w - 1 - y;
            const unsigned oy = flag ? h - 1 - x : x;
            dibSetPx(dst, int(x), bits, dibGetPx(GetLineBitAddr(oy), int(ox), bits));
        }
    }
    // Validity, usage and colour count still hold, as the depth and the table have not changed.
    m_header = std::move(turned.m_header);
    m_bits = std::move(turned.m_bits);
    std::swap(m_fDpiX, m_fDpiY);
    return 1;
}

// The angle a is in degrees and measured from the unrotated picture, because RotateAng starts from
// that copy each time. Repeated turns therefore do not add up resampling losses.
int CqnImgDIB::Rotate(double& sine, double& cosine) {
    const double a = addAngle(sine, cosine);
    if (a < 1e-6) {
        m_dAngle = 0.0;
        RotateZero();
        return 1;
    }
    const double rad = a * kQnPi / 180.0;
    if (!RotateAng(std::sin(rad), std::cos(rad))) return 0;
    // Recorded after success, so a failed rotation keeps the angle that matches the pixels still
    // shown.
    m_dAngle = a;
    return 1;
}

// Puts the kept unrotated picture back and frees the copy. Without a copy there is nothing to
// undo.
void CqnImgDIB::RotateZero() {
    if (m_orgHeader.empty()) return;
    // replaceWith consumes its header, so it gets a duplicate; if it fails, the kept copy is still
    // whole.
    std::vector<uint8_t> hdr(m_orgHeader);
    if (!replaceWith(std::move(hdr), m_iUsage, m_orgBits.data())) return;
    m_orgHeader.clear();
    m_orgBits.clear();
    m_orgBits.shrink_to_fit();
    m_dAngle = 0.0;
}

// Rotates the unrotated picture into a new box by nearest pixel. It leaves m_dAngle to the caller.
// One-bit pictures are refused.
int CqnImgDIB::RotateAng(double sine, double cosine) {
    const int bits = GetBitCount();
    if (!m_bValid || bits == 1) return 0;
    // The first rotation saves the current picture; later ones find the copy and leave it alone.
    if (m_orgHeader.empty()) {
        try {
            m_orgHeader = m_header;
            m_orgBits = m_bits;
        } catch (const std::bad_alloc&) {
            m_orgHeader.clear();
            m_orgBits.clear();
            return 0;
        }
    }
    const int w = std::abs(qnGet32(m_orgHeader.data() + kBiWidth));
    const int h = int(std::abs(int64_t(qnGet32(m_orgHeader.data() + kBiHeight))));
    const double c = std::fabs(cosine), s = std::fabs(sine);
    // The box that holds the turned picture. With sine 0.6 and cosine 0.8 a 200 x 100 picture
    // needs 160 + 60 = 220 by 120 + 80 = 200 pixels.
    const int W = int(c * w) + int(s * h);
    const int H = int(s * w) + int(c * h);
    if (W <= 0 || H <= 0) return 0;
    std::vector<uint8_t> hdr(m_orgHeader);
    qnPut32(hdr.data() + kBiWidth, W);
    // Keeping the sign of the height keeps the storage order, so the loop can walk both pixel
    // blocks in memory order.
    qnPut32(hdr.data() + kBiHeight, qnGet32(m_orgHeader.data() + kBiHeight) < 0 ? -H : H);
    CqnImgDIB out;
    if (!out.replaceWith(std::move(hdr), m_iUsage, nullptr)) return 0;
    const double th = std::atan2(sine, cosine);
    const double ct = std::cos(th), st = std::sin(th);
    const size_t srcStride = qnStride(uint64_t(w), unsigned(bits));
    const size_t dstStride = out.GetStride();
    for (int r = 0; r < H; ++r) {
        uint8_t* dst = out.m_bits.data() + size_t(r) * dstStride;
        const int F = r - H / 2;
        for (int q = 0; q < W; ++q) {
            const int E = q - W / 2;
            // Turns the target position back about the centre to find its source pixel, so no
            // target pixel inside the picture is missed. In the 220 x 200 example q = 110, r = 100
            // gives E = F = 0 and source (100, 50), the centre.
            const int G = w / 2 + int(E * ct + F * st);
            const int R = h / 2 + int(F * ct - E * st);
            // Corners of the box outside the picture keep the zeros from replaceWith. In the
            // example q = 0, r = 0 gives a G near -48.
            if (G < 0 || G >= w || R < 0 || R >= h) continue;
            dibSetPx(dst, q, bits, dibGetPx(m_orgBits.data() + size_t(R) * srcStride, G, bits));
        }
    }
    m_header = std::move(out.m_header);
    m_bits = std::move(out.m_bits);
    return 1;
}

// With 4 or 8 bits the table is changed and the pixel indices stay; with 24 or 32 bits each pixel
// is. Pictures of 1 or 16 bits are left as they are. Pure red 255 becomes 255 * 77 / 256 = 76.
void CqnImgDIB::CnvGrayscale() {
    if (!m_bValid) return;
    const int bits = GetBitCount();
    if (bits == 4 || bits == 8) {
        for (int i = 0; i < m_nColors; ++i) {
            uint8_t* e = m_header.data() + kBiHeaderSize + 4 * i;
            const uint8_t g = uint8_t(qnGrey(e[2], e[1], e[0]));
            e[0] = e[1] = e[2] = g;
        }
    } else if (bits == 24 || bits == 32) {
        const size_t step = size_t(bits / 8);
        const unsigned h = GetHeight(), w = GetWidth();
        for (unsigned r = 0; r < h; ++r) {
            uint8_t* p = GetLineBitAddr(r);
            for (unsigned x = 0; x < w; ++x, p += step) {
                const uint8_t g = uint8_t(qnGrey(p[2], p[1], p[0]));
                p[0] = p[1] = p[2] = g;
            }
        }
    }
}

// Makes a one-bit picture from the coded rows of a monochrome image at its unrotated size. Set
// pixels get entry 1 of the new table, which is white.
int CqnImgDIB::AttachFromImgMono(CqnImgMono& mono) {
    if (!mono.IsValid()) return 0;
    const unsigned w = mono.GetWidthOrg(), h = mono.GetHeightOrg();
    if (!CreateDIB(int(w), int(h), 1, 0)) return 0;
    m_fDpiX = mono.GetDPI_X();
    m_fDpiY = mono.GetDPI_Y();
    // The resolution is held in pixels per centimetre, the header's in pixels per metre: 50
    // becomes 5000.
    qnPut32(m_header.data() + kBiXPelsPerMeter, int32_t(m_fDpiX * 100));
    qnPut32(m_header.data() + kBiYPelsPerMeter, int32_t(m_fDpiY * 100));
    auto setBits = [](uint8_t* row, unsigned from, unsigned to) {
        for (unsigned x = from; x < to; ++x) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    };
    // Runs end at the width itself: the last column is a column like any other.
    for (unsigned r = 0; r < h; ++r) {
        uint8_t* row = GetLineBitAddr(r);
        std::memset(row, 0, (w + 7) / 8);
        int count = 0;
        // Without runs, a count of -1 stands for a row set from end to end; other counts leave it
        // clear.
        const int* runs = mono.GetInterpolateBits(count, int(r), 1.0, 1.0);
        if (!runs) {
            if (count == -1) setBits(row, 0, w);
            continue;
        }
        unsigned pos = 0;
        for (int k = 0; k < count; ++k) {
            // The index k alone decides the colour, so an empty run is skipped without upsetting
            // the alternation. Runs 3, 4, 3 leave columns 0 to 2 clear, set 3 to 6 and leave 7 to
            // 9 clear.
            if (runs[k] <= 0) continue;
            const unsigned end = std::min(pos + unsigned(runs[k]), w);
            if (k % 2 == 1) setBits(row, pos, end);
            pos = end;
        }
    }
    return 1;
}

// Makes a top-down Qt image with its own pixels, empty when there is no picture or no memory.
QImage CqnImgDIB::toQImage() const {
    if (!m_bValid) return {};
    const int bits = GetBitCount();
    const int w = int(GetWidth()), h = int(GetHeight());
    QVector<QRgb> table;
    for (int i = 0; i < m_nColors; ++i) {
        // A table of indices holds no colours, so a grey ramp stands in: entry 3 of 16 becomes 3 *
        // 255 / 15 = 51. The lower bound of 1 avoids a division by zero with a single entry.
        if (m_iUsage) table.push_back(qRgb(i * 255 / std::max(1, m_nColors - 1), i * 255 / std::max(1, m_nColors - 1),
                                           i * 255 / std::max(1, m_nColors - 1)));
        else table.push_back(0xFF000000u | GetColor(i));
    }
    QImage::Format f = QImage::Format_Indexed8;
    switch (bits) {
    case 1: f = QImage::Format_Mono; break;
    case 16: f = QImage::Format_RGB555; break;
    case 24: f = QImage::Format_BGR888; break;
    case 32: f = QImage::Format_RGB32; break;
    default: break;
    }
    QImage img(w, h, f);
    if (img.isNull()) return {};
    if (bits <= 8) img.setColorTable(table);
    const size_t stride = GetStride();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = GetLineBitAddr(unsigned(y));
        uchar* dst = img.scanLine(y);
        // Qt has no 4-bit format, so each nibble is widened to one index byte.
        if (bits == 4) {
            for (int x = 0; x < w; ++x) dst[x] = uchar(dibGetPx(src, x, 4));
        } else {
            std::memcpy(dst, src, std::min<size_t>(stride, size_t(img.bytesPerLine())));
        }
    }
    return img;
}
