// Gravelin: converts a TIFF file (bilevel CCITT G3/G4, PackBits, LZW, uncompressed; grey,
// palette or RGB) into an uncompressed Windows bitmap through the image library.
//   Gravelin <source.tif> <target.bmp>
// Exit code 0 only when the whole bitmap is in place; otherwise the target is left untouched
// (the bitmap is written to a new file beside it and renamed over it at the end).

#include "image/qn_image.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

enum Exit { kOk = 0, kUsage = 2, kUnreadable = 3, kUnwritable = 4 };

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;
// A bitmap's sizes are 32-bit fields.
constexpr uint64_t kMaxBitmapBytes = 0x7FFFFFFFu;

void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF), put16(p + 2, v >> 16);
}

int fail(int code, const char* what, const QString& path) {
    std::fprintf(stderr, "Gravelin: %s: %s\n", what, path.toLocal8Bit().constData());
    return code;
}

// What goes into the bitmap: its size and depth, the colour table (4 bytes an entry), the
// resolution fields, and a reader of the rows counted from the top.
struct BitmapImage {
    uint32_t width = 0, height = 0;
    int bits = 0;
    std::vector<uint8_t> table;
    int32_t pelsX = 0, pelsY = 0;
    std::function<bool(uint32_t row, uint8_t* out)> row;
};

uint64_t strideOf(uint32_t width, int bits) { return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4; }

// The bitmap file: file header, a 40-byte information header (bottom-up, no compression)
// with the colour table, then the rows from the bottom.
bool writeBitmap(const BitmapImage& img, const QString& target) {
    if (img.width == 0 || img.height == 0 || img.width > 0x7FFFFFFF || img.height > 0x7FFFFFFF) return false;
    const uint64_t stride = strideOf(img.width, img.bits);
    const uint64_t head = uint64_t(kFileHeader + kInfoHeader) + img.table.size();
    if (stride == 0 || stride > kMaxBitmapBytes || uint64_t(img.height) > (kMaxBitmapBytes - head) / stride)
        return false;
    const uint64_t bits = stride * img.height;

    QByteArray top(int(head), '\0');
    auto* h = reinterpret_cast<uint8_t*>(top.data());
    h[0] = 'B', h[1] = 'M';
    put32(h + 2, uint32_t(head + bits));
    put32(h + 10, uint32_t(head));
    uint8_t* bi = h + kFileHeader;
    put32(bi + 0, kInfoHeader);
    put32(bi + 4, img.width);
    put32(bi + 8, img.height);
    put16(bi + 12, 1);
    put16(bi + 14, uint32_t(img.bits));
    put32(bi + 16, 0);
    put32(bi + 20, uint32_t(bits));
    put32(bi + 24, uint32_t(img.pelsX));
    put32(bi + 28, uint32_t(img.pelsY));
    put32(bi + 32, uint32_t(img.table.size() / 4));
    if (!img.table.empty()) std::memcpy(bi + kInfoHeader, img.table.data(), img.table.size());

    std::vector<uint8_t> line;
    try {
        line.assign(size_t(stride), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    plat::AtomicFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(top) != top.size()) return false;
    for (uint32_t i = 0; i < img.height; ++i) {
        std::fill(line.begin(), line.end(), 0);
        if (!img.row(img.height - 1 - i, line.data())) return false;
        if (out.write(reinterpret_cast<const char*>(line.data()), qint64(stride)) != qint64(stride)) return false;
    }
    return out.commit();
}

int32_t get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A colour or grey image: its own depth and colour table.
BitmapImage fromDib(const CqnImgDIB& dib) {
    BitmapImage b;
    const uint8_t* info = dib.GetHeader();
    const int colours = dib.GetColorCount();
    if (!info || dib.GetUsage() != 0 || colours < 0 || colours > 256) return b;
    b.width = dib.GetWidth(), b.height = dib.GetHeight();
    b.bits = dib.GetBitCount();
    b.table.assign(info + kInfoHeader, info + kInfoHeader + 4 * colours);
    b.pelsX = get32(info + 24), b.pelsY = get32(info + 28);
    const size_t bytes = size_t(std::min<uint64_t>(dib.GetStride(), strideOf(b.width, b.bits)));
    b.row = [&dib, bytes](uint32_t row, uint8_t* out) {
        const uint8_t* src = dib.GetLineBitAddr(row);
        if (!src) return false;
        std::memcpy(out, src, bytes);
        return true;
    };
    return b;
}

// A bilevel image: 1 bit a pixel, set pixels white (entry 1), clear ones black.
BitmapImage fromMono(const CqnImgMono& mono) {
    BitmapImage b;
    b.width = mono.GetWidthOrg(), b.height = mono.GetHeightOrg();
    b.bits = 1;
    b.table = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    b.pelsX = int32_t(mono.GetDPI_X() * 100), b.pelsY = int32_t(mono.GetDPI_Y() * 100);
    const int bytes = int(strideOf(b.width, 1));
    b.row = [&mono, bytes](uint32_t row, uint8_t* out) {
        const uint32_t size = mono.GetLineSize(row);
        if (size == CqnImgMono::kRowClear) return true;
        const uint8_t* code = mono.GetLine(row);
        if (size != 0 && !code) return false;
        if (size == 0xFFFF || size > 0x7FFFFFFFu) return false; // 0xFFFF reads as a clear row
        CqnImgMono::DecompressLine(out, bytes, code, int(size));
        return true;
    };
    return b;
}

} // namespace

int main(int argc, char** argv) {
    plat::ignoreFileSizeSignal();
    // The image library's format complaints go to stderr, never to a window.
    plat::setMessageBoxHandler([](const plat::MessageBoxRequest& r) {
        std::fprintf(stderr, "Gravelin: %s\n", r.text.toLocal8Bit().constData());
        return plat::defaultMessageBoxAnswer(r);
    });
    if (argc != 3) {
        std::fprintf(stderr, "usage: Gravelin <source.tif> <target.bmp>\n");
        return kUsage;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (CqnImage::_GetBmpFileType(source) != kQnFileTIFF) return fail(kUsage, "not a TIFF file name", source);

    std::unique_ptr<CqnImage> image(CqnImage::_Load(source));
    if (!image || !image->IsValid()) return fail(kUnreadable, "cannot read the TIFF file", source);
    BitmapImage bitmap;
    if (image->GetType() == kQnImgMono) bitmap = fromMono(static_cast<const CqnImgMono&>(*image));
    else if (image->GetType() == kQnImgDIB) bitmap = fromDib(static_cast<const CqnImgDIB&>(*image));
    if (!bitmap.row) return fail(kUnreadable, "unsupported image", source);
    if (!writeBitmap(bitmap, target)) return fail(kUnwritable, "cannot write the bitmap", target);
    return kOk;
}
