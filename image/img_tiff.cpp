// TIFF streams over the file class, and the TIFF readers and writer of images.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/file.h"


#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <new>

namespace {

// One open stream's link to its file.
struct TCFile {
    // Passed to the TIFF library as the client handle, so the procedures below find their file
    // through it. base is the file position where the TIFF starts; library offsets count from
    // there, so a TIFF may begin in the middle of a file. owned means that closing the stream
    // deletes file.
    plat::CFile* file;
    uint64_t base;
    bool owned;
};

// The open streams; records keep their addresses while their streams are open.
std::list<TCFile>& tiffStreams() {
    // A list, because adding or removing one stream must not move the records of the others, whose
    // addresses the library holds.
    static std::list<TCFile> streams;
    return streams;
}

// Shared by all streams and cleared by qnTiffOpenFile before each open, so opening a second stream
// allows a new box for the first as well.
bool g_tiffErrorShown = false;

void tiffErrorHandler(const char*, const char*, va_list) {
    // One box per stream, whatever the library reports.
    if (g_tiffErrorShown) return;
    g_tiffErrorShown = true;
    qnImageFormatError();
}

// The client procedures never let a file exception into the library: it sees a short count.
tmsize_t tiffReadProc(thandle_t h, void* buf, tmsize_t size) {
    auto* rec = static_cast<TCFile*>(h);
    if (size <= 0) return 0;
    try {
        // The file takes a 32-bit count, so a larger request is cut down and comes back as a short
        // read.
        return tmsize_t(rec->file->Read(buf, UINT(std::min<tmsize_t>(size, 0x7FFFFFFF))));
    } catch (...) {
        return 0;
    }
}

tmsize_t tiffWriteProc(thandle_t h, void* buf, tmsize_t size) {
    auto* rec = static_cast<TCFile*>(h);
    if (size <= 0) return 0;
    // Refused whole, not cut down: the library is told either that everything was written or that
    // nothing was.
    if (size > 0x7FFFFFFF) return 0;
    try {
        rec->file->Write(buf, UINT(size));
        return size;
    } catch (...) {
        return 0;
    }
}

toff_t tiffSeekProc(thandle_t h, toff_t off, int whence) {
    auto* rec = static_cast<TCFile*>(h);
    try {
        uint64_t pos = 0;
        switch (whence) {
        // With base 100, a seek to offset 8 goes to file position 108 and is reported back as 8.
        case SEEK_SET: pos = rec->file->Seek(int64_t(rec->base + off), plat::CFile::begin); break;
        // toff_t is unsigned; the cast to a signed value gives a backward step its minus sign
        // again.
        case SEEK_CUR: pos = rec->file->Seek(int64_t(off), plat::CFile::current); break;
        case SEEK_END: pos = rec->file->Seek(int64_t(off), plat::CFile::end); break;
        default: return toff_t(-1);
        }
        // A position before base lies outside the stream, and subtracting would wrap to a huge
        // offset.
        if (pos < rec->base) return toff_t(-1);
        return toff_t(pos - rec->base);
    } catch (...) {
        return toff_t(-1);
    }
}

// Ends the record's life: deletes the file if the stream owns it, then drops the record from the
// list. The handle is dangling afterwards, so this must run exactly once for each stream.
int tiffCloseProc(thandle_t h) {
    auto* rec = static_cast<TCFile*>(h);
    if (rec->owned) delete rec->file;
    auto& streams = tiffStreams();
    // Matched by address, since two streams may hold equal values. The test compares pointers and
    // does not read through rec.
    streams.remove_if([rec](const TCFile& r) { return &r == rec; });
    return 0;
}

toff_t tiffSizeProc(thandle_t h) {
    auto* rec = static_cast<TCFile*>(h);
    try {
        return toff_t(rec->file->GetLength());
    } catch (...) {
        return 0;
    }
}

// Closes a stream when the reader leaves.
struct TiffCloser {
    // Must not be null: build the closer after the check of the open result.
    TIFF* t;
    ~TiffCloser() { TIFFClose(t); }
};

// Zero tells the library that the file cannot be mapped, so it reads through tiffReadProc.
int tiffMapProc(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmapProc(thandle_t, void*, toff_t) {}

// Colour-map entries as 8-bit values: value * 255 / 65535 when any value is 256 or more,
// else the low bytes.
void tiffMapTo8(const uint16_t* r, const uint16_t* g, const uint16_t* b, int n, uint8_t* out) {
    bool wide = false;
    for (int i = 0; i < n; ++i) wide = wide || r[i] >= 256 || g[i] >= 256 || b[i] >= 256;
    for (int i = 0; i < n; ++i) {
        out[3 * i] = uint8_t(wide ? r[i] * 255u / 65535u : r[i] & 0xFF);
        out[3 * i + 1] = uint8_t(wide ? g[i] * 255u / 65535u : g[i] & 0xFF);
        out[3 * i + 2] = uint8_t(wide ? b[i] * 255u / 65535u : b[i] & 0xFF);
    }
}

// Resolution in dots per centimetre from the resolution tags (50 when not given in inches or
// centimetres); pixels per metre beside it.
void tiffResolution(TIFF* tif, float& dx, float& dy) {
    uint16_t unit = RESUNIT_INCH;
    float xr = 0, yr = 0;
    // The defaulted getter supplies inches when the file has no unit tag.
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool have = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr);
    dx = dy = 50.0f;
    if (!have) return;
    if (unit == RESUNIT_INCH) {
        dx = float(xr / 2.54);
        dy = float(yr / 2.54);
    } else if (unit == RESUNIT_CENTIMETER) {
        dx = xr;
        dy = yr;
    }
}

} // namespace

// Opens a TIFF that starts at the file's current position. With owned set, the file belongs to
// this call from the start: it is deleted on failure too, so the caller must not touch it after a
// null result.
tiff* qnTiffOpenFile(plat::CFile* file, bool owned, const char* mode) {
    TCFile rec{file, 0, owned};
    try {
        rec.base = file->GetPosition();
    } catch (...) {
        if (owned) delete file;
        return nullptr;
    }
    auto& streams = tiffStreams();
    streams.push_back(rec);
    // The address is taken from the list element; the local rec is gone when the library calls
    // back.
    TCFile* h = &streams.back();
    // Both handlers are global to the library, not tied to this stream. A null warning handler
    // silences warnings.
    TIFFSetErrorHandler(tiffErrorHandler);
    TIFFSetWarningHandler(nullptr);
    g_tiffErrorShown = false;
    TIFF* tif = TIFFClientOpen("image", mode, thandle_t(h), tiffReadProc, tiffWriteProc, tiffSeekProc,
                               tiffCloseProc, tiffSizeProc, tiffMapProc, tiffUnmapProc);
    // On some failures the library does not call the close procedure: the record (and an owned
    // file) must not outlive the attempt.
    if (!tif && std::any_of(streams.begin(), streams.end(), [h](const TCFile& r) { return &r == h; }))
        tiffCloseProc(thandle_t(h));
    return tif;
}

// Builds the picture in a local image and hands it over with adopt at the very end, so each
// failure return before that leaves the current image as it was. The file stays the caller's.
int CqnImgDIB::LoadTiff(plat::CFile& file) {
    // The "m" in the mode turns off memory mapping in the library.
    TIFF* tif = qnTiffOpenFile(&file, false, "rm");
    if (!tif) return 0;
    const TiffCloser closer{tif};
    uint32_t width = 0, length = 0, rowsPerStrip = 0;
    uint16_t bps = 1, photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // CreateDIB takes signed int sizes, so larger values would turn negative in the casts below.
    if (width == 0 || length == 0 || width > 0x7FFFFFFF || length > 0x7FFFFFFF) return 0;
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const tmsize_t scan = TIFFScanlineSize(tif);
    if (scan <= 0) return 0;
    // Separate planes: the scan line holds one sample per pixel; three 8-bit planes are red,
    // green and blue.
    const bool planes = planar == PLANARCONFIG_SEPARATE && samples > 1;
    if (planes && (samples != 3 || bps != 8)) return 0;
    // Samples per pixel follow from the line size: width 100 with 300 bytes gives 3. A 1-bit line
    // of 13 bytes gives 0 and is raised to 1. 16-bit grey has 200 bytes, gives 2 and is refused
    // below.
    const int spp = planes ? 3 : std::max(1, int(scan / tmsize_t(width)));
    // 16-bit samples and pixels of more than 24 bits have no depth here; other sample layouts
    // than grey, palette and three 8-bit samples are refused too.
    if (!((spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8)) || (spp == 3 && bps == 8))) return 0;
    const int b = spp * bps;
    // Two-bit samples go into a 4-bit image, as CreateDIB has no 2-bit depth.
    const int bits = b <= 1 ? 1 : b <= 4 ? 4 : b <= 8 ? 8 : 24;
    // A file without this tag reports a huge default meaning a single strip. The clamp to length
    // also keeps r += rowsPerStrip in the loop below from wrapping around.
    if (rowsPerStrip == 0 || rowsPerStrip > length) rowsPerStrip = length;
    if (uint64_t(rowsPerStrip) * uint64_t(scan) > kMaxImageBytes) return 0;
    CqnImgDIB img;
    if (!img.CreateDIB(int(width), int(length), bits, 0)) return 0;
    float dx = 50, dy = 50;
    tiffResolution(tif, dx, dy);
    img.m_fDpiX = dx;
    img.m_fDpiY = dy;
    // The header wants dots per metre, hence the factor 100: 118.11 per centimetre is stored as
    // 11811.
    qnPut32(img.m_header.data() + kBiXPelsPerMeter, int32_t(dx * 100));
    qnPut32(img.m_header.data() + kBiYPelsPerMeter, int32_t(dy * 100));
    const int n = img.m_nColors;
    if (photometric == PHOTOMETRIC_PALETTE && spp == 1) {
        uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &bl)) return 0;
        const int entries = 1 << bps;
        std::vector<uint8_t> rgb(size_t(3 * entries));
        tiffMapTo8(r, g, bl, entries, rgb.data());
        // A 2-bit file has 4 map entries but its 4-bit image has a larger table, so the smaller
        // count limits the loop.
        for (int i = 0; i < std::min(entries, n); ++i)
            img.SetColor(i, (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2]);
    } else if (spp == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)) {
        // A grey ramp over the sample values, inverted when white is zero.
        const int levels = 1 << bps;
        for (int i = 0; i < n; ++i) {
            // With 2-bit samples the levels are 0, 85, 170 and 255. Table entries beyond the
            // sample range get 255, before the inversion.
            int v = i < levels ? i * 255 / (levels - 1) : 255;
            if (photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
            img.SetColor(i, uint32_t(v) * 0x010101u);
        }
    }
    std::vector<uint8_t> strip;
    try {
        strip.resize(size_t(rowsPerStrip) * size_t(scan));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const size_t rowBytes = std::min<size_t>((size_t(width) * bits + 7) / 8, img.GetStride());
    for (uint32_t r = 0; r < length; r += rowsPerStrip) {
        // The last strip may be shorter: 100 rows in strips of 32 leave 4 rows for the strip at
        // row 96.
        const uint32_t nrows = std::min(rowsPerStrip, length - r);
        if (planes) {
            // Each plane's strip goes into its byte of the blue-green-red pixels.
            for (uint16_t plane = 0; plane < 3; ++plane) {
                if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, r, plane), strip.data(), tmsize_t(nrows) * scan) < 0)
                    return 0;
                for (uint32_t k = 0; k < nrows; ++k) {
                    const uint8_t* src = strip.data() + size_t(k) * size_t(scan);
                    // r + k counts from the top; GetLineBitAddr turns it into the row's place in
                    // memory. Plane 0 is red and lands in byte 2 of each pixel.
                    uint8_t* dst = img.GetLineBitAddr(r + k) + (2 - plane);
                    for (uint32_t x = 0; x < width; ++x) dst[3 * x] = src[x];
                }
            }
            continue;
        }
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, r, 0), strip.data(), tmsize_t(nrows) * scan) < 0)
            return 0;
        for (uint32_t k = 0; k < nrows; ++k) {
            const uint8_t* src = strip.data() + size_t(k) * size_t(scan);
            uint8_t* dst = img.GetLineBitAddr(r + k);
            if (spp == 3) {
                for (uint32_t x = 0; x < width; ++x) {
                    dst[3 * x] = src[3 * x + 2];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x];
                }
            } else if (bps == 2) {
                // Two-bit samples widen to nibbles.
                for (uint32_t x = 0; x < width; ++x) {
                    // The leftmost pixel sits in the highest bits. For x = 5 this reads byte 1
                    // shifted right by 4.
                    const uint8_t v = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                    // Even pixels take the high nibble, odd ones the low. The OR relies on the new
                    // image's pixel memory starting as zeros.
                    dst[x >> 1] |= (x & 1) ? v : uint8_t(v << 4);
                }
            } else {
                // Limited by both sides, as the file's line and the image's padded row can differ
                // in length.
                std::memcpy(dst, src, std::min<size_t>(rowBytes, size_t(scan)));
            }
        }
    }
    adopt(img);
    return 1;
}

// Unlike LoadTiff, this drops the current image first, so a failed load leaves none. Rows are
// coded one at a time, so just one strip is held unpacked.
int CqnImgMono::LoadMonoTiff(plat::CFile& file) {
    FreeAll();
    TIFF* tif = qnTiffOpenFile(&file, false, "rm");
    if (!tif) return 0;
    const TiffCloser closer{tif};
    uint32_t width = 0, length = 0, rowsPerStrip = 0;
    // The photometric value set here stands when the file lacks the tag; LoadTiff starts from the
    // opposite assumption.
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (bps != 1 || spp != 1 || width == 0 || length == 0 || width > kQnMaxMonoSide || length > kQnMaxMonoSide)
        return 0;
    float dx = 50, dy = 50;
    tiffResolution(tif, dx, dy);
    // A set bit must mean paper. Where zero is white the bits have the opposite sense, so the
    // image is inverted after loading.
    bool reverse = photometric == PHOTOMETRIC_MINISWHITE;
    if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
            uint8_t rgb[6];
            tiffMapTo8(r, g, b, 2, rgb);
            // Entry 0 lighter than entry 1 means that clear bits are the paper, the same case as
            // white is zero.
            reverse = qnGrey(rgb[0], rgb[1], rgb[2]) > qnGrey(rgb[3], rgb[4], rgb[5]);
        }
    }
    const tmsize_t scan = TIFFScanlineSize(tif);
    const tmsize_t stripSize = TIFFStripSize(tif);
    // Each row handed to putBitRow must cover the full width: 10 pixels need 2 bytes.
    if (scan < tmsize_t((width + 7) / 8) || stripSize <= 0) return 0;
    if (rowsPerStrip == 0 || rowsPerStrip > length) rowsPerStrip = length;
    if (uint64_t(rowsPerStrip) * uint64_t(scan) > CqnImgDIB::kMaxImageBytes) return 0;
    std::vector<uint8_t> strip;
    try {
        strip.resize(std::max<size_t>(size_t(stripSize), size_t(rowsPerStrip) * size_t(scan)));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!beginRows(width, length)) return 0;
    for (uint32_t r = 0; r < length; r += rowsPerStrip) {
        const uint32_t nrows = std::min(rowsPerStrip, length - r);
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, r, 0), strip.data(), tmsize_t(nrows) * scan) < 0) {
            // Drops the rows coded so far, so that no partly filled image remains.
            FreeAll();
            return 0;
        }
        for (uint32_t k = 0; k < nrows; ++k) {
            if (!putBitRow(r + k, strip.data() + size_t(k) * size_t(scan))) {
                FreeAll();
                return 0;
            }
        }
    }
    m_fDpiX = dx;
    m_fDpiY = dy;
    endRows();
    // Comes after endRows, when the row-by-row building is finished.
    if (reverse) Reverse();
    return 1;
}

// Writes at the file's current position. 16-bit images are refused before the file is touched, but
// a failure after the open may leave part of a TIFF behind.
int CqnImgDIB::SaveTiff(plat::CFile& file, int compression) {
    if (!m_bValid) return 0;
    const int bits = GetBitCount();
    uint16_t bps = 0, spp = 0, photometric = 0;
    switch (bits) {
    case 1: bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK; break;
    case 4: bps = 4, spp = 1, photometric = PHOTOMETRIC_PALETTE; break;
    case 8: bps = 8, spp = 1, photometric = PHOTOMETRIC_PALETTE; break;
    case 24: bps = 8, spp = 3, photometric = PHOTOMETRIC_RGB; break;
    case 32: bps = 8, spp = 4, photometric = PHOTOMETRIC_RGB; break;
    default: return 0;
    }
    TIFF* tif = qnTiffOpenFile(&file, false, "w");
    if (!tif) return 0;
    const uint32_t w = GetWidth(), h = GetHeight();
    const uint32_t rowBytes = ((uint32_t(bits) * w + 15) / 8) & ~1u;
    // Strips of about 8 KB: a 24-bit row of 100 pixels is 300 bytes, giving 27 rows. A row longer
    // than 8192 bytes gets a strip of its own.
    const uint32_t rowsPerStrip = std::max<uint32_t>(1, rowBytes ? 8192 / rowBytes : 1);
    // Codes outside 1 to 5 fall back to LZW.
    const uint16_t comp = uint16_t(compression >= 1 && compression <= 5 ? compression : COMPRESSION_LZW);
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps) && TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, comp) && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp) && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (ok) {
        QByteArray version(TIFFGetVersion());
        // The library's version text has several lines; the first is kept.
        version = version.left(version.indexOf('\n') < 0 ? version.size() : version.indexOf('\n'));
        // No time stamp: two saves of the same picture are the same bytes.
        ok = TIFFSetField(tif, TIFFTAG_SOFTWARE, version.constData()) &&
             TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
             TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(GetDPI_X() * 2.54)) &&
             TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(GetDPI_Y() * 2.54));
    }
    if (ok && photometric == PHOTOMETRIC_PALETTE) {
        // 16-bit colour-map values: each 8-bit value v is v * 257.
        const int entries = 1 << bps;
        std::vector<uint16_t> r(static_cast<size_t>(entries)), g(r), b(r);
        for (int i = 0; i < entries; ++i) {
            const uint32_t c = GetColor(i);
            // tiffMapTo8 undoes this exactly: 128 becomes 32896, and 32896 * 255 / 65535 is 128
            // again.
            r[size_t(i)] = uint16_t(((c >> 16) & 0xFF) * 257);
            g[size_t(i)] = uint16_t(((c >> 8) & 0xFF) * 257);
            b[size_t(i)] = uint16_t((c & 0xFF) * 257);
        }
        // The library copies the three arrays, so they may go out of scope here.
        ok = TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    std::vector<uint8_t> buf;
    if (ok) {
        try {
            // Must hold a whole scan line, since TIFFWriteScanline reads that many bytes whatever
            // the copy below supplied.
            buf.resize(std::max<size_t>(size_t(w) * 4, size_t(std::max<tmsize_t>(0, TIFFScanlineSize(tif)))) + 4);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    for (uint32_t y = 0; ok && y < h; ++y) {
        const uint8_t* row = GetLineBitAddr(y);
        if (bits == 24 || bits == 32) {
            const int step = bits / 8;
            for (uint32_t x = 0; x < w; ++x) {
                // Swaps blue-green-red to the red-green-blue order of the file; the fourth byte of
                // 32-bit pixels is passed through.
                buf[step * x] = row[step * x + 2];
                buf[step * x + 1] = row[step * x + 1];
                buf[step * x + 2] = row[step * x];
                if (step == 4) buf[step * x + 3] = row[step * x + 3];
            }
        } else {
            std::memcpy(buf.data(), row, std::min<size_t>(GetStride(), buf.size()));
        }
        if (TIFFWriteScanline(tif, buf.data(), y, 0) < 0) ok = false;
    }
    // TIFFClose returns no result, so an error while writing out the remaining data can only be
    // noticed by flushing first.
    if (ok && !TIFFFlush(tif)) ok = false;
    TIFFClose(tif);
    return ok ? 1 : 0;
}
