// The preview of a native drawing file (section 1) read without loading the drawing: a
// device-independent bitmap whose every size is checked against the section before anything
// is allocated or read.

#include "db/core/head_rec.h"
#include "db/file/native/file_att.h"
#include "platform/file.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

constexpr uint32_t kInfoHeaderMin = 40;
// The largest preview section read: a bitmap of the largest side at 32 bits and its colours.
constexpr uint64_t kPreviewSectionMax =
    uint64_t(zlnative::kPreviewSideMax) * zlnative::kPreviewSideMax * 4 + 1024 + 1024;

int32_t le32s(const BYTE* p) { return int32_t(plat::getLE32(p)); }

} // namespace

namespace zlnative {

QImage ckDecodePreview(const BYTE* data, size_t len) {
    if (!data || len < kInfoHeaderMin) return {};
    const uint32_t headerSize = plat::getLE32(data);
    const int32_t width = le32s(data + 4);
    const int32_t rawHeight = le32s(data + 8);
    const int planes = plat::getLE16(data + 12);
    const int bits = plat::getLE16(data + 14);
    const uint32_t compression = plat::getLE32(data + 16);
    const uint32_t clrUsed = plat::getLE32(data + 32);
    if (headerSize < kInfoHeaderMin || headerSize > len || planes != 1 || compression != 0) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    // A height of INT32_MIN has no positive counterpart.
    if (width <= 0 || width > kPreviewSideMax || rawHeight == 0 || rawHeight < -kPreviewSideMax ||
        rawHeight > kPreviewSideMax)
        return {};
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const bool topDown = rawHeight < 0;

    // Colours: 2^bits up to 8 bits, fewer when the header says so; above 8 bits a colour
    // table may only be a hint, at most 256 entries, and is skipped.
    const uint32_t fullColours = bits <= 8 ? (1u << bits) : 0;
    if (clrUsed > 256 || (bits <= 8 && clrUsed > fullColours)) return {};
    const uint32_t colours = bits <= 8 ? (clrUsed ? clrUsed : fullColours) : clrUsed;
    const uint64_t rowBytes = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
    const uint64_t pixelsAt = uint64_t(headerSize) + uint64_t(colours) * 4;
    if (pixelsAt + rowBytes * uint64_t(height) > len) return {};

    std::vector<QRgb> table(256, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < colours && bits <= 8; ++i) {
        const BYTE* q = data + headerSize + 4 * i;
        table[i] = qRgb(q[2], q[1], q[0]);
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const BYTE* row = data + pixelsAt + rowBytes * uint64_t(topDown ? y : height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bits) {
            case 1: out[x] = table[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: out[x] = table[row[x]]; break;
            case 16: {
                const unsigned v = plat::getLE16(row + 2 * x);
                out[x] = qRgb(int((v >> 10) & 31) * 255 / 31, int((v >> 5) & 31) * 255 / 31, int(v & 31) * 255 / 31);
                break;
            }
            case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return image;
}

} // namespace zlnative

QImage _kArchiveZlPrevBitmap(plat::CFile* file, int, int width, int height) {
    if (!file || width <= 0 || height <= 0 || width > zlnative::kPreviewSideMax ||
        height > zlnative::kPreviewSideMax)
        return {};
    try {
        file->SeekToBegin();
        CZlTag tag;
        if (!tag.ckRead(file)) return {};
        ZlFileTag item;
        if (!tag.ckGetTagItem(CZlTag::TAG_BITMAP, &item)) return {};
        const uint64_t end = uint64_t(item.m_dwOffset) + item.m_dwLength;
        if (item.m_dwLength < kInfoHeaderMin || item.m_dwLength > kPreviewSectionMax || end > file->GetLength())
            return {};
        std::vector<BYTE> bytes(item.m_dwLength);
        file->Seek(int64_t(item.m_dwOffset), plat::CFile::begin);
        if (file->Read(bytes.data(), UINT(bytes.size())) != bytes.size()) return {};
        const QImage image = zlnative::ckDecodePreview(bytes.data(), bytes.size());
        if (image.isNull()) return {};
        return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } catch (const plat::CException&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

QImage _kLoadZlPrevBitmap(const QString& path, int unused, int width, int height) {
    if (!QFileInfo(path).isFile()) return {};
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return {};
    return _kArchiveZlPrevBitmap(&file, unused, width, height);
}
