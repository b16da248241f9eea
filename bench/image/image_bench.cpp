// A scanned A0 sheet at 400 dpi: 14,000 x 19,800 one-bit pixels, CCITT G4, generated here (a
// frame, a grid of drawing lines and blocks of text-like strokes). Targets on the reference
// machine: load under 1.5 s, drawing at 1:8 into 1920 x 1080 under 150 ms, a quarter turn
// under 5 s. The floor is libtiff decoding the same strips without anything else.

#include "image/qn_image.h"
#include "platform/file.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <cstdio>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Draws a synthetic scan into a G4 TIFF once per process, keeps its bytes in memory and times
// loading, drawing and turning it, beside libtiff decoding the same bytes. The benchmarks get the
// sheet from sheetTiff, directly or through loadSheet, ahead of their timed loops, so generating
// it is not measured. The width must stay a multiple of eight, as the row buffer holds kW / 8
// bytes.
constexpr uint32_t kW = 14000, kH = 19800;

// The generated sheet as a TIFF file in memory.
const std::vector<uint8_t>& sheetTiff() {
    // Filled by the lambda on the first call; later calls return the same bytes. A short read back
    // leaves it empty.
    static std::vector<uint8_t> bytes = [] {
        char path[] = "/tmp/tvan-bench-sheet-XXXXXX";
        const int fd = mkstemp(path);
        // mkstemp has already created the file, and TIFFOpen opens it again by path, so this
        // descriptor is not needed.
        if (fd >= 0) close(fd);
        TIFF* t = TIFFOpen(path, "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 128u);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 400.0);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 400.0);
        std::vector<uint8_t> row(kW / 8);
        std::mt19937 rng(42);
        // Sets pixels x0 up to but excluding x1, leftmost in the highest bit: x = 10 sets 0x20 in
        // byte 1. Under MINISWHITE a set bit is black. Pixels past the right edge are dropped.
        auto ink = [&](uint32_t x0, uint32_t x1) {
            for (uint32_t x = x0; x < x1 && x < kW; ++x) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        };
        for (uint32_t y = 0; y < kH; ++y) {
            std::fill(row.begin(), row.end(), 0);
            const bool frame = y < 40 || y >= kH - 40;
            if (frame) ink(0, kW);
            ink(0, 40);
            ink(kW - 40, kW);
            if (y % 700 < 4) ink(200, kW - 200); // drawing lines
            for (uint32_t x = 700; x < kW; x += 1400) ink(x, x + 3);
            // Text: rows of 60-pixel characters in bands.
            if (y % 350 > 250 && y % 350 < 310) {
                // Seeding by band number gives all rows of a band the same sequence, so gaps and
                // strokes line up vertically: rows 951 to 1009 all use seed 2.
                std::mt19937 line(y / 350);
                for (uint32_t x = 300; x + 50 < kW - 300; x += 60) {
                    if (line() % 5 == 0) continue;
                    const uint32_t shape = line();
                    const uint32_t yy = y % 350 - 250;
                    // Odd shapes get a 6-pixel stem over the full height, even ones just its ends,
                    // yy 1 to 3 and 56 to 59.
                    if (yy < 4 || yy > 55 || (shape & 1)) ink(x + shape % 30, x + shape % 30 + 6);
                    if ((shape >> 3) % 3 == 0) ink(x + 5, x + 45);
                }
            }
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        // Closing writes the last strip and the directory, so it must come before the file is read
        // back.
        TIFFClose(t);
        std::vector<uint8_t> out;
        if (FILE* f = std::fopen(path, "rb")) {
            std::fseek(f, 0, SEEK_END);
            out.resize(size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
            std::fclose(f);
        }
        std::remove(path);
        return out;
    }();
    return bytes;
}

std::unique_ptr<CqnImgMono> loadSheet() {
    const auto& b = sheetTiff();
    plat::CMemFile f(b.data(), UINT(b.size()));
    auto img = std::make_unique<CqnImgMono>();
    if (!img->LoadMonoTiff(f)) return nullptr;
    return img;
}

void BM_SheetLoadMonoTiff(benchmark::State& state) {
    const auto& b = sheetTiff();
    for (auto _ : state) {
        plat::CMemFile f(b.data(), UINT(b.size()));
        CqnImgMono img;
        if (!img.LoadMonoTiff(f)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(img.GetMaxLineSize());
    }
    state.counters["tiff_bytes"] = double(b.size());
}
BENCHMARK(BM_SheetLoadMonoTiff)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: libtiff decoding every strip into a buffer.
void BM_SheetFloorLibtiffDecode(benchmark::State& state) {
    const auto& b = sheetTiff();
    char path[] = "/tmp/tvan-bench-floor-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, b.data(), b.size()) != ssize_t(b.size())) state.SkipWithError("temp file");
    if (fd >= 0) close(fd);
    for (auto _ : state) {
        // The m turns off libtiff's memory mapping, so the strips come in through ordinary reads.
        TIFF* t = TIFFOpen(path, "rm");
        // Room for a full strip, 128 rows of 1,750 bytes = 224,000; the last one, with 88 rows,
        // fits too.
        std::vector<uint8_t> strip(size_t(TIFFStripSize(t)));
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s)
            TIFFReadEncodedStrip(t, s, strip.data(), tmsize_t(strip.size()));
        benchmark::DoNotOptimize(strip.data());
        TIFFClose(t);
    }
    std::remove(path);
}
BENCHMARK(BM_SheetFloorLibtiffDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SheetDrawOneEighth(benchmark::State& state) {
    auto img = loadSheet();
    if (!img) {
        state.SkipWithError("load failed");
        return;
    }
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    CqnImageTarget target(&canvas);
    for (auto _ : state) {
        // At 0.125 the sheet measures 1,750 x 2,475 pixels, within the canvas's width but over
        // twice its height.
        img->Draw(target, 0, 0, 0.125, 0.125, 0x000000, 0xFFFFFF, 0, -1, 0);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_SheetDrawOneEighth)->Unit(benchmark::kMillisecond);

void BM_SheetRotate90(benchmark::State& state) {
    auto img = loadSheet();
    if (!img) {
        state.SkipWithError("load failed");
        return;
    }
    // The image is not reloaded between rounds, so the second turn starts from what the first
    // left.
    for (auto _ : state) {
        if (!img->Rotate90(1)) state.SkipWithError("turn failed");
    }
}
BENCHMARK(BM_SheetRotate90)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
