// pagrast <pdf> <tiff>: renders the first page of the PDF and writes it as a TIFF under the
// given name. Exit 0 on success, 1 on wrong arguments, 2 when the page cannot be rendered,
// 3 when the TIFF cannot be written.

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The same value goes to the renderer and into the TIFF resolution tags, so the printed size is
// kept: 1654 pixels at 200 dpi come out 8.27 inches wide.
constexpr int kDpi = 200;
constexpr int kRenderTimeoutMs = 100000;

// A growing memory buffer the TIFF library writes into.
struct MemTiff {
    QByteArray bytes;
    // May lie past the end of bytes after a seek; the next write then enlarges the buffer.
    qint64 pos = 0;
};

// Clamps the count to what is left and never below zero: with 100 bytes and pos 90 a request for
// 20 gives 10, and with pos 120 it gives 0.
tmsize_t memRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemTiff*>(h);
    const qint64 k = std::max<qint64>(0, std::min<qint64>(n, m->bytes.size() - m->pos));
    std::memcpy(buf, m->bytes.constData() + m->pos, size_t(k));
    m->pos += k;
    return k;
}

// Overwrites in place and grows only past the end, because the library goes back to patch offsets
// it wrote earlier. With 100 bytes and pos 90, writing 20 leaves 110.
tmsize_t memWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemTiff*>(h);
    if (m->pos + n > m->bytes.size()) m->bytes.resize(m->pos + n);
    std::memcpy(m->bytes.data() + m->pos, buf, size_t(n));
    m->pos += n;
    return n;
}

// toff_t is unsigned, so a backward offset arrives wrapped and the cast to qint64 makes it
// negative again. A target before the start fails and leaves pos as it was.
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemTiff*>(h);
    qint64 p = whence == SEEK_SET ? qint64(off) : whence == SEEK_CUR ? m->pos + qint64(off) : m->bytes.size() + qint64(off);
    if (p < 0) return toff_t(-1);
    m->pos = p;
    return toff_t(p);
}

// The buffer belongs to the caller of writeTiff and is read after TIFFClose, so nothing is
// released here.
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return toff_t(static_cast<MemTiff*>(h)->bytes.size()); }
// Zero means that mapping is not available, so the library goes through memRead instead.
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}

// Needs 32-bit pixels. The mask drops the unused top byte, and a single pixel such as 0x808080 is
// enough to send the page down the colour path.
bool isBilevel(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            if (c != 0 && c != 0xFFFFFF) return false;
        }
    }
    return true;
}

bool writeTiff(const QImage& img, bool bilevel, MemTiff& out) {
    TIFF* tif = TIFFClientOpen("page", "w", thandle_t(&out), memRead, memWrite, memSeek, memClose, memSize, memMap,
                               memUnmap);
    if (!tif) return false;
    const uint32_t w = uint32_t(img.width()), h = uint32_t(img.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bilevel ? 1 : 3);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Group 4 codes each row against the one above, so one strip for the page compresses best.
    // Colour strips aim at 8192 bytes: width 500 gives 8192 / 1500 = 5 rows, and widths above 2730
    // would give 0 without the max.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, bilevel ? h : std::max<uint32_t>(1, 8192 / (w * 3)));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(kDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(kDpi));
    std::vector<uint8_t> row(size_t(w) * 3 + 8);
    bool ok = true;
    for (uint32_t y = 0; ok && y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(int(y)));
        // Bits are only ever set below, so ink from the row before would stay without this.
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < w; ++x) {
            // Pixels are packed from the high bit down: x = 10 goes to byte 1 with mask 0x80 >> 2
            // = 0x20.
            if (bilevel) {
                // White is zero: ink is a set bit.
                if ((line[x] & 0xFFFFFF) == 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else {
                row[3 * x] = uint8_t(qRed(line[x]));
                row[3 * x + 1] = uint8_t(qGreen(line[x]));
                row[3 * x + 2] = uint8_t(qBlue(line[x]));
            }
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    // TIFFClose returns nothing, so a failure in writing the last data has to be caught by
    // flushing first.
    ok = ok && TIFFFlush(tif);
    TIFFClose(tif);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    plat::ignoreFileSizeSignal();
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pagrast <pdf> <tiff>\n");
        return 1;
    }
    // An absolute path starts with a slash, so a file name beginning with a dash cannot be read as
    // an option by pdftocairo.
    const QString pdf = QFileInfo(args.at(1)).absoluteFilePath();
    const QString tiff = args.at(2);
    const QString base = plat::privateTempDir();
    if (base.isEmpty()) return 2;
    // The directory and the PNG in it are removed when this object goes, on each return below.
    QTemporaryDir work(base + QStringLiteral("/pagrast-XXXXXX"));
    if (!work.isValid()) return 2;
    // No suffix here: with -singlefile the renderer appends .png itself and adds no page number.
    const QString stem = work.filePath(QStringLiteral("page"));
    QProcess render;
    render.setProgram(QStringLiteral("pdftocairo"));
    render.setArguments({QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"), QString::number(kDpi),
                         QStringLiteral("-antialias"), QStringLiteral("none"), pdf, stem});
    render.setStandardInputFile(QProcess::nullDevice());
    render.setStandardOutputFile(QProcess::nullDevice());
    render.start();
    if (!render.waitForStarted(10000)) return 2;
    if (!render.waitForFinished(kRenderTimeoutMs)) {
        // Waiting after the kill lets the child end before its working directory is deleted.
        render.kill();
        render.waitForFinished(5000);
        return 2;
    }
    if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) return 2;
    QImage page(stem + QStringLiteral(".png"));
    if (page.isNull()) return 2;
    // Both isBilevel and writeTiff read scan lines as QRgb, which is right only for a 32-bit
    // format.
    page = page.convertToFormat(QImage::Format_RGB32);
    MemTiff out;
    if (!writeTiff(page, isBilevel(page), out)) return 3;
    return plat::writeFileAtomic(tiff, out.bytes) ? 0 : 3;
}
