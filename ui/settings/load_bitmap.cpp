#include "ui/settings/load_bitmap.h"

#include "platform/regular_file.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr qint64 kMaxFileBytes = qint64(64) << 20;
// Larger images come only from damaged or hostile headers; a picture button never needs them.
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(1) << 26;

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// The two headers, copied out of the file once its size is known to hold them.
using Headers = std::array<uchar, kFileHeaderBytes + kInfoHeaderBytes>;
uint32_t u32(const Headers& h, int at) { return qFromLittleEndian<uint32_t>(h.data() + at); }
int32_t i32(const Headers& h, int at) { return qFromLittleEndian<int32_t>(h.data() + at); }
uint16_t u16LoadBitmap(const Headers& h, int at) { return qFromLittleEndian<uint16_t>(h.data() + at); }

// Checks the headers against the file before anything is decoded: the sizes they promise must
// be sane and the pixel data they describe must lie inside the file. Fills the image size.
bool headerFits(const QByteArray& file, int64_t& width, int64_t& height) {
    const int64_t fileSize = file.size();
    Headers hd;
    if (fileSize < int64_t(hd.size())) return false;
    std::memcpy(hd.data(), file.constData(), hd.size());
    if (hd[0] != 'B' || hd[1] != 'M') return false;
    const int64_t offBits = u32(hd, 10);
    const int64_t infoSize = u32(hd, 14);
    width = i32(hd, 18);
    height = i32(hd, 22);
    const int bitCount = u16LoadBitmap(hd, 28);
    const uint32_t compression = u32(hd, 30);
    const int64_t sizeImage = u32(hd, 34);
    const int64_t clrUsed = u32(hd, 46);

    if (infoSize < kInfoHeaderBytes || infoSize > 124) return false;
    const bool topDown = height < 0;
    height = std::llabs(height);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return false;
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (compression == BI_RLE8 && bitCount != 8) return false;
    if (compression == BI_RLE4 && bitCount != 4) return false;
    if (compression == BI_BITFIELDS && bitCount != 16 && bitCount != 32) return false;
    if (compression > BI_BITFIELDS) return false;
    if (rle && topDown) return false;

    // Colour table: 2^bits entries for 8 bits or less, fewer when the header says so.
    int64_t colours = bitCount <= 8 ? (int64_t(1) << bitCount) : 0;
    if (clrUsed != 0 && clrUsed < colours) colours = clrUsed;
    int64_t tableEnd = kFileHeaderBytes + infoSize + colours * 4;
    if (compression == BI_BITFIELDS && infoSize == kInfoHeaderBytes) tableEnd += 12; // the masks
    const int64_t dataStart = std::max(offBits, tableEnd);
    const int64_t dataBytes = rle ? sizeImage : ((bitCount * width + 31) / 32) * 4 * height;
    if (rle && dataBytes == 0) return false;
    return dataStart + dataBytes <= fileSize;
}

} // namespace

int Zilui_LoadBitmap(QImage& bitmap, const QString& path, int width, int height) {
    bitmap = QImage();
    QByteArray file;
    if (plat::readRegularFile(path, kMaxFileBytes, &file) != plat::ReadStatus::Ok) return 0;
    int64_t imageWidth = 0, imageHeight = 0;
    if (!headerFits(file, imageWidth, imageHeight)) return 0;
    QImage image;
    if (!image.loadFromData(file, "BMP") || image.width() != imageWidth || image.height() != imageHeight)
        return 0;

    // Fit the box: divide by the larger of the two ratios.
    if (width < 0 || height < 0) return 0;
    const double targetW = width == 0 ? double(imageWidth) : width;
    const double targetH = height == 0 ? double(imageHeight) : height;
    const double factor = std::max(imageHeight / targetH, imageWidth / targetW);
    const double w = std::floor(imageWidth / factor), h = std::floor(imageHeight / factor);
    if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels)) return 0;
    const QSize size(std::max(1, int(w)), std::max(1, int(h)));
    QImage screen = image.convertToFormat(QImage::Format_RGB32);
    bitmap = size == screen.size() ? screen
                                   : screen.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return bitmap.isNull() ? 0 : 1;
}
