// JPEG streams over the file class through 4096-byte buffers, and the JPEG reader and writer
// of DIB images. The library's fatal errors return by longjmp to the frame that called it;
// those frames hold no objects with destructors, and no file exception enters the library.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

// Connects libjpeg to the file class and moves rows between its RGB order and the BGR rows of DIB
// images. LoadJPG and SaveJPG own the C++ objects and call jpegDecode and jpegEncode, which set up
// the library and loop over the rows. The library in turn calls the source and destination
// functions here whenever its buffer runs empty or full. A fatal error from any of these ends in
// jpegErrorExit and comes back as a return of 0.
constexpr size_t kJpegBuf = 4096;

// The library's part must stay first, because jpegErrorExit casts the library's pointer back to
// this type. The jump buffer is valid only while the function that called setjmp is still running.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Must not return to the library. The value 1 makes setjmp return a second time as true, which
// leads into the cleanup branch.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

// Silences the library, which would otherwise print warnings to the standard error stream.
void jpegOutputMessage(j_common_ptr) {}

// The library's part comes first here as well, for the same kind of cast. startOfFile tells an
// empty file from one that ends too early.
struct JpegSource {
    jpeg_source_mgr pub;
    plat::CFile* file;
    JOCTET* buffer;
    boolean startOfFile;
};

// Reads up to n bytes; a file exception counts as nothing read.
size_t jpegRead(plat::CFile* file, void* buf, size_t n) {
    // An exception must not pass through the C frames of the library, so it is turned into a count
    // here.
    try {
        return file->Read(buf, UINT(n));
    } catch (...) {
        return 0;
    }
}

// Writes n bytes; the count written (0 after a file exception).
size_t jpegWrite(plat::CFile* file, const void* buf, size_t n) {
    try {
        file->Write(buf, UINT(n));
        return n;
    } catch (...) {
        return 0;
    }
}

void jpegInitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = TRUE;
}

// Refills the buffer. No data at the very start is a fatal error. Later on, an end marker is
// supplied instead, so a file cut short still decodes with a warning and keeps the rows it has.
boolean jpegFillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = jpegRead(src->file, src->buffer, kJpegBuf);
    if (n == 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = FALSE;
    return TRUE;
}

// Skips by using up whole buffers. With n = 5000 and 1000 bytes left, 4000 remain; a refill of
// 4096 then leaves 96 unread. The loop also ends past the end of the file, since each refill
// yields at least two bytes.
void jpegSkipInput(j_decompress_ptr cinfo, long n) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (n <= 0) return;
    while (n > long(src->pub.bytes_in_buffer)) {
        n -= long(src->pub.bytes_in_buffer);
        jpegFillInput(cinfo);
    }
    src->pub.next_input_byte += size_t(n);
    src->pub.bytes_in_buffer -= size_t(n);
}

// Nothing to release. The file may stand beyond the end of the JPEG data, because whole buffers
// are read ahead.
void jpegTermSource(j_decompress_ptr) {}

// Attaches the file to a decompressor; the file stays open and with its owner. Memory comes from
// the permanent pool, so it lasts until the decompressor is destroyed and needs no separate
// release.
void jpegSrcFromFile(j_decompress_ptr cinfo, plat::CFile* file) {
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
        auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
        src->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, kJpegBuf * sizeof(JOCTET)));
    }
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->pub.init_source = jpegInitSource;
    src->pub.fill_input_buffer = jpegFillInput;
    src->pub.skip_input_data = jpegSkipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = jpegTermSource;
    src->file = file;
    // An empty buffer makes the library ask for data at its first read.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

struct JpegDest {
    jpeg_destination_mgr pub;
    plat::CFile* file;
    JOCTET* buffer;
};

// Called when compression starts. The buffer lives in the image pool, which the library frees at
// the end of the image or on destroy.
void jpegInitDest(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    dest->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_IMAGE, kJpegBuf * sizeof(JOCTET)));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpegBuf;
}

// Called when the buffer is full, so the whole of it is written whatever the free count says.
boolean jpegEmptyOutput(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    if (jpegWrite(dest->file, dest->buffer, kJpegBuf) != kJpegBuf) ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpegBuf;
    return TRUE;
}

// Writes the rest at the end: with 1000 bytes free, 3096 are left. A failed write is still a fatal
// error at this point and makes jpegEncode return 0.
void jpegTermDest(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    const size_t n = kJpegBuf - dest->pub.free_in_buffer;
    if (n > 0 && jpegWrite(dest->file, dest->buffer, n) != n) ERREXIT(cinfo, JERR_FILE_WRITE);
    try {
        dest->file->Flush();
    } catch (...) {
    }
}

void jpegDestToFile(j_compress_ptr cinfo, plat::CFile* file) {
    if (!cinfo->dest)
        cinfo->dest = static_cast<jpeg_destination_mgr*>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(JpegDest)));
    auto* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    dest->pub.init_destination = jpegInitDest;
    dest->pub.empty_output_buffer = jpegEmptyOutput;
    dest->pub.term_destination = jpegTermDest;
    dest->file = file;
}

// What the decoding frame needs of the image, as plain calls. Coded data needs some bits per
// 8 x 8 block, so a stream of n bytes cannot hold much more than 512 n pixels: larger sizes
// (a damaged or cut header) are refused before anything is allocated.
int jpegMakeImage(CqnImgDIB* img, unsigned w, unsigned h, uint64_t streamBytes) {
    const uint64_t px = uint64_t(w) * h;
    // The lower limit of 1048576 pixels lets small, highly compressed pictures through. A stream
    // of 10000 bytes allows 5120000 pixels. The 64-bit product cannot overflow with 32-bit sides.
    if (px > kQnMaxJpegPixels || px > std::max<uint64_t>(uint64_t(1) << 20, streamBytes * 512)) return 0;
    return img->CreateDIB(int(w), int(h), 24, 0);
}

// The bytes from the file's position to its end.
uint64_t jpegStreamBytes(plat::CFile* file) {
    try {
        const uint64_t len = file->GetLength(), pos = file->GetPosition();
        return len > pos ? len - pos : 0;
    } catch (...) {
        // With 0 the size check in jpegMakeImage falls back to its lower limit, so loading can
        // still go on.
        return 0;
    }
}

// The decoding frame: plain data only, so a longjmp out of the library leaves nothing behind.
int jpegDecode(plat::CFile* file, CqnImgDIB* img, float* dpi, uint64_t streamBytes) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    // The error handlers and the jump target have to be in place before the first call that can
    // fail, which is the creation itself.
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = jpegErrorExit;
    jerr.pub.output_message = jpegOutputMessage;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpegSrcFromFile(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (!jpegMakeImage(img, cinfo.image_width, cinfo.image_height, streamBytes)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // 50 pixels per centimetre unless the file states a resolution. Unit 1 is per inch, so 300
    // becomes about 118.1; unit 2 is per centimetre already. With unit 0 the densities give only a
    // ratio, and 50 stays.
    dpi[0] = dpi[1] = 50.0f;
    if (cinfo.X_density != 0 && cinfo.Y_density != 0) {
        if (cinfo.density_unit == 1) {
            dpi[0] = float(cinfo.X_density / 2.54);
            dpi[1] = float(cinfo.Y_density / 2.54);
        } else if (cinfo.density_unit == 2) {
            dpi[0] = float(cinfo.X_density);
            dpi[1] = float(cinfo.Y_density);
        }
    }
    jpeg_start_decompress(&cinfo);
    const unsigned comps = unsigned(cinfo.output_components);
    const unsigned ow = cinfo.output_width;
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(j_common_ptr(&cinfo), JPOOL_IMAGE, ow * comps, 1);
    // Rows must match the image that was created, and only grey or three-component output is
    // handled; four-component files are refused.
    if (!rows || ow != img->GetWidth() || (comps != 1 && comps != 3)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves the library's row counter on.
        const unsigned y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        uint8_t* dst = img->GetLineBitAddr(y);
        const JSAMPLE* src = rows[0];
        for (unsigned x = 0; x < ow; ++x) {
            if (comps == 1) {
                // A grey sample fills all three channels, as the image has 24 bits in either case.
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
            } else {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

// The encoding frame, with the row buffer handed in.
int jpegEncode(plat::CFile* file, CqnImgDIB* img, int quality, uint8_t* row) {
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = jpegErrorExit;
    jerr.pub.output_message = jpegOutputMessage;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpegDestToFile(&cinfo, file);
    // Size and colour space come before jpeg_set_defaults, which chooses its settings from the
    // colour space; the quality then adjusts those defaults.
    cinfo.image_width = img->GetWidth();
    cinfo.image_height = img->GetHeight();
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const unsigned w = cinfo.image_width;
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library wants rows from the top down, which is how GetLineBitAddr counts them.
        const uint8_t* src = img->GetLineBitAddr(cinfo.next_scanline);
        for (unsigned x = 0; x < w; ++x) {
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        JSAMPROW rp = row;
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    // Writes out what is still buffered through jpegTermDest, so a full disk may first show up
    // here.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

} // namespace

// Decodes into a separate image and adopts it on success, so a damaged file leaves the current
// picture unchanged.
int CqnImgDIB::LoadJPG(plat::CFile& file) {
    CqnImgDIB img;
    float dpi[2] = {50.0f, 50.0f};
    if (!jpegDecode(&file, &img, dpi, jpegStreamBytes(&file))) return 0;
    img.m_fDpiX = dpi[0];
    img.m_fDpiY = dpi[1];
    // Stored in the header per metre: 118.11 becomes 11811. It has to precede adopt, which moves
    // the header away.
    qnPut32(img.m_header.data() + kBiXPelsPerMeter, int32_t(dpi[0] * 100));
    qnPut32(img.m_header.data() + kBiYPelsPerMeter, int32_t(dpi[1] * 100));
    adopt(img);
    return 1;
}

// Writes 24-bit pictures only; other depths return 0 before anything reaches the file.
int CqnImgDIB::SaveJPG(plat::CFile& file, int quality) {
    if (!m_bValid || GetBitCount() != 24) return 0;
    std::vector<uint8_t> row;
    try {
        // Allocated here because a longjmp out of jpegEncode would skip its destructor there. The
        // stride covers three bytes a pixel: a width of 5 needs 15 and gets 16.
        row.resize(GetStride());
    } catch (...) {
        return 0;
    }
    return jpegEncode(&file, this, quality, row.data());
}
