// Gravelin: converts a TIFF file (bilevel CCITT G3/G4, PackBits, LZW, uncompressed; grey,
// palette or RGB) into an uncompressed Windows bitmap: libtiff decodes the pixels, bilevel
// images stay 1 bit a pixel (black and white), every other image becomes 24-bit colour.
//   Gravelin <source.tif> <target.bmp>
// Exit code 0 only when the whole bitmap is in place; otherwise the target is left untouched
// (the bitmap is written to a new file beside it and renamed over it at the end).

#include "platform/atomic_file.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <tiffio.h>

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

// The largest TIFF file read and the rows decoded at once.
constexpr qint64 kMaxTiffBytes = qint64(1) << 31;
constexpr uint32_t kChunkRows = 64;
constexpr uint64_t kChunkPixels = uint64_t(1) << 24;

void quietTiff(const char*, const char*, va_list) {}

struct TiffCloser {
    TIFF* tif;
    ~TiffCloser() {
        if (tif) TIFFClose(tif);
    }
};

// Decodes the TIFF's first image into packed bitmap rows held in memory (top row first), 1 bit
// for bilevel images, else 24-bit blue-green-red. false when the file does not decode whole.
bool decodeTiff(const QString& source, BitmapImage& out, std::vector<uint8_t>& pixels) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(source);
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxTiffBytes)
        return false;
    TIFFSetErrorHandler(quietTiff);
    TIFFSetWarningHandler(quietTiff);
    TIFF* tif = TIFFOpen(name.constData(), "r");
    const TiffCloser closer{tif};
    if (!tif) return false;
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    const bool bilevel = bps == 1 && spp == 1;
    out.width = width, out.height = height;
    out.bits = bilevel ? 1 : 24;
    if (bilevel) out.table = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    float rx = 0, ry = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : unit == RESUNIT_INCH ? 1 / 0.0254 : 0.0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx) && rx > 0 && rx < 1e6) out.pelsX = int32_t(rx * perMetre);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &ry) && ry > 0 && ry < 1e6) out.pelsY = int32_t(ry * perMetre);

    const uint64_t stride = strideOf(width, out.bits);
    if (stride > kMaxBitmapBytes || uint64_t(height) > kMaxBitmapBytes / stride) return false;
    // Rows decoded at once, at most 64 MiB of them.
    const uint32_t chunkRows = uint32_t(std::clamp<uint64_t>(kChunkPixels / width, 1, kChunkRows));
    std::vector<uint32_t> chunk;
    try {
        pixels.assign(size_t(stride * height), 0);
        chunk.resize(size_t(width) * chunkRows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    char emsg[1024] = {};
    TIFFRGBAImage img {};
    if (!TIFFRGBAImageOK(tif, emsg) || !TIFFRGBAImageBegin(&img, tif, 1, emsg)) return false;
    img.req_orientation = ORIENTATION_TOPLEFT;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; y += chunkRows) {
        const uint32_t rows = std::min(chunkRows, height - y);
        img.row_offset = int(y);
        img.col_offset = 0;
        ok = TIFFRGBAImageGet(&img, chunk.data(), width, rows) == 1;
        for (uint32_t r = 0; r < rows && ok; ++r) {
            const uint32_t* src = chunk.data() + size_t(r) * width;
            uint8_t* dst = pixels.data() + size_t(stride) * (y + r);
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t p = src[x];
                if (bilevel) {
                    if (TIFFGetR(p) >= 128) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
                } else {
                    dst[3 * x] = uint8_t(TIFFGetB(p)), dst[3 * x + 1] = uint8_t(TIFFGetG(p));
                    dst[3 * x + 2] = uint8_t(TIFFGetR(p));
                }
            }
        }
    }
    TIFFRGBAImageEnd(&img);
    if (!ok) return false;
    const uint8_t* base = pixels.data();
    out.row = [base, stride](uint32_t row, uint8_t* dst) {
        std::memcpy(dst, base + size_t(stride) * row, size_t(stride));
        return true;
    };
    return true;
}

} // namespace

int main(int argc, char** argv) {
    plat::ignoreFileSizeSignal();
    if (argc != 3) {
        std::fprintf(stderr, "usage: Gravelin <source.tif> <target.bmp>\n");
        return kUsage;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (!source.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) &&
        !source.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive))
        return fail(kUsage, "not a TIFF file name", source);
    BitmapImage bitmap;
    std::vector<uint8_t> pixels;
    if (!decodeTiff(source, bitmap, pixels)) return fail(kUnreadable, "cannot read the TIFF file", source);
    if (!writeBitmap(bitmap, target)) return fail(kUnwritable, "cannot write the bitmap", target);
    return kOk;
}
