#pragma once
// Shared inside the image library only.

#include <QString>

#include <cstdint>

namespace plat {
class CFile;
}
struct tiff;

constexpr double kQnPi = 3.14159265358979323846;
// The longest side of a monochrome image, in pixels.
constexpr unsigned kQnMaxMonoSide = 1u << 20;
// The largest image file read whole by name.
constexpr int64_t kQnMaxFileBytes = int64_t(1) << 30;
// The most pixels of a decoded JPEG.
constexpr uint64_t kQnMaxJpegPixels = uint64_t(1) << 28;

// A TIFF stream over an open file from its current position (seeks relative to it, the size
// being the file's whole length, never mapped); null when the library refuses it. The file
// object is deleted when the stream closes when owned is true.
tiff* qnTiffOpenFile(plat::CFile* file, bool owned, const char* mode);
// Reads a whole regular file into a new memory file positioned at 0; null when it cannot.
plat::CFile* qnReadWholeFile(const QString& path);
// The image-format error box.
void qnImageFormatError();

// Little-endian fields of an information header.
inline int32_t qnGet32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
inline uint16_t qnGet16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void qnPut32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
inline void qnPut16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

// Offsets in the 40-byte information header.
enum : int {
    kBiSize = 0, kBiWidth = 4, kBiHeight = 8, kBiPlanes = 12, kBiBitCount = 14, kBiCompression = 16,
    kBiSizeImage = 20, kBiXPelsPerMeter = 24, kBiYPelsPerMeter = 28, kBiClrUsed = 32, kBiClrImportant = 36,
    kBiHeaderSize = 40
};

// Colour count of a header: 2^bits for 1, 4 and 8 bits (or the used count when smaller and
// not zero), else 0.
int qnColorCount(const uint8_t* header);
// Row stride of a width and bit count: whole 32-bit words.
inline uint64_t qnStride(uint64_t width, unsigned bits) { return ((width * bits + 31) / 32) * 4; }
// Grey of a colour: (r 77 + g 150 + b 29) / 256.
inline int qnGrey(int r, int g, int b) { return (r * 77 + g * 150 + b * 29) >> 8; }

// Calls f(length) for each run of a coded row in order (the first run set) until f returns
// false; false when the code ends inside a two-byte run.
template <class F>
bool qnForEachRun(const uint8_t* code, uint32_t size, F f) {
    for (uint32_t i = 0; i < size;) {
        int len = code[i];
        if (len & 0x80) {
            if (i + 1 >= size) return false;
            len = ((len & 0x7F) << 8) + code[i + 1];
            i += 2;
        } else {
            ++i;
        }
        if (!f(len)) return true;
    }
    return true;
}
