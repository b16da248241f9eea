// Fuzz target of the preview reader of native drawing files: byte 0 picks the form (the
// section decoded alone, or a whole file whose directory and sections are the input), byte 1
// the size asked for; the rest is the section or the file. Whatever reads must have the size
// asked for, and a decoded section the size its header gives.

#include "db/file/native/file_att.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QImage>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int form = data[0] & 1;
    const int w = 1 + data[1] % 128, h = 1 + (data[1] >> 1) % 96;
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    try {
        if (form == 0) {
            const QImage image = zlnative::ckDecodePreview(body, n);
            if (!image.isNull()) {
                TVFUZZ_CHECK(n >= 40);
                const int32_t width = int32_t(plat::getLE32(body + 4));
                const int32_t height = int32_t(plat::getLE32(body + 8));
                TVFUZZ_CHECK(image.width() == width && image.height() == std::abs(height));
            }
        } else {
            plat::CMemFile f(body, UINT(n));
            const QImage image = _kArchiveZlPrevBitmap(&f, 0, w, h);
            TVFUZZ_CHECK(image.isNull() || (image.width() == w && image.height() == h));
        }
    } catch (...) {
        // The reader raises nothing; a raise is a finding.
        TVFUZZ_CHECK(false);
    }
    return 0;
}
