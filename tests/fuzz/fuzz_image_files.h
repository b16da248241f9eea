#pragma once
// Shared body of the image-reader fuzz targets: the input is one image file of a kind. A file
// that loads gives an image whose size, rows and pixels can be walked, which draws, turns and
// writes back to a stream that reads again; one that does not leaves no image.

#include "image/qn_image.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QImage>

#include <memory>

inline int fuzzImageFile(const uint8_t* data, size_t size, int kind, int mono) {
    plat::CMemFile f(data, UINT(size));
    std::unique_ptr<CqnImage> img(CqnImage::_Load(f, kind, mono));
    if (!img) return 0;
    TVFUZZ_CHECK(img->IsValid());
    TVFUZZ_CHECK(img->GetWidth() > 0 && img->GetHeight() > 0);
    TVFUZZ_CHECK(img->GetType() == (mono ? 100 : 102));
    TVFUZZ_CHECK(img->GetDPI_X() >= 20.0f && img->GetDPI_Y() >= 20.0f);
    const unsigned w = img->GetWidth(), h = img->GetHeight();
    if (uint64_t(w) * h > (uint64_t(1) << 20)) return 0;
    QImage canvas(64, 64, QImage::Format_RGB32);
    CqnImageTarget target(&canvas);
    img->Draw(target, -3, -2, 64.0 / w, 64.0 / h, 0, 0xFFFFFF, 0, -1, 0);
    if (mono) {
        auto& m = static_cast<CqnImgMono&>(*img);
        for (unsigned y = 0; y < h; y += 1 + h / 64)
            for (unsigned x = 0; x < w; x += 1 + w / 64) TVFUZZ_CHECK(m._GetPixel(x, y) <= 1);
        std::vector<int> spans;
        for (int r = 0; r < 8; ++r) m.GetOvpCoods(spans, r, 0.5, 0.5, r & 1);
        TVFUZZ_CHECK(m.Reverse() == 1);
        TVFUZZ_CHECK(m.FlipHorz() == 1);
    } else {
        auto& d = static_cast<CqnImgDIB&>(*img);
        TVFUZZ_CHECK(d.toQImage().size() == QSize(int(w), int(h)));
        double s = 0.5, c = 0.8;
        if (d.GetBitCount() != 1) TVFUZZ_CHECK(d.Rotate(s, c) == 1);
    }
    plat::CMemFile out;
    if (img->Save(out, 1)) {
        out.SeekToBegin();
        std::unique_ptr<CqnImage> back(CqnImage::_Load(out, mono ? kQnFileRLC : kQnFileTIFF, mono));
        TVFUZZ_CHECK(back != nullptr);
        // RLC keeps the stored rows; a TIFF holds the bitmap as it is turned.
        if (mono) {
            TVFUZZ_CHECK(back->GetWidthOrg() == img->GetWidthOrg() && back->GetHeightOrg() == img->GetHeightOrg());
        } else {
            TVFUZZ_CHECK(back->GetWidth() == img->GetWidth() && back->GetHeight() == img->GetHeight());
        }
    }
    return 0;
}
