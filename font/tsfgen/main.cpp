// tsfgen: builds the default stroke font from the single-stroke font KST32B (kana, kanji,
// full-width Latin letters, digits and symbols), a Hershey vector font (the full-width forms
// of the ASCII characters KST32B lacks) and the outlines of a Japanese TrueType font (every
// other double-byte character of code page 932).
//
//   tsfgen [--lff kst32b.lff] --hershey futural.jhf --outline ipag.ttf --output DUdavUda.tsf

#include "font/tsfgen/font_builder.h"
#include "font/tsfgen/hershey_font.h"
#include "font/tsfgen/lff_font.h"
#include "font/tsfgen/outline_font.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "tsfgen: %s\n", qPrintable(message));
    return 1;
}

QString argValue(const QStringList& args, const QString& name) {
    const qsizetype i = args.indexOf(name);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : QString();
}

} // namespace

int main(int argc, char** argv) {
    plat::ignoreFileSizeSignal();
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const QString lffPath = argValue(args, QStringLiteral("--lff"));
    const QString hersheyPath = argValue(args, QStringLiteral("--hershey"));
    const QString outlinePath = argValue(args, QStringLiteral("--outline"));
    const QString outputPath = argValue(args, QStringLiteral("--output"));
    if ((args.contains(QStringLiteral("--lff")) && lffPath.isEmpty()) || hersheyPath.isEmpty() ||
        outlinePath.isEmpty() || outputPath.isEmpty())
        return fail(QStringLiteral(
            "usage: tsfgen [--lff FILE.lff] --hershey FILE.jhf --outline FILE.ttf --output FILE.tsf"));
    if (!lffPath.isEmpty() && !QFileInfo(lffPath).isFile())
        return fail(QStringLiteral("single-stroke font %1 is missing (Debian package librecad-data)").arg(lffPath));
    if (!QFileInfo(hersheyPath).isFile())
        return fail(QStringLiteral("Hershey font %1 is missing (Debian package hershey-fonts-data)").arg(hersheyPath));
    if (!QFileInfo(outlinePath).isFile())
        return fail(QStringLiteral("TrueType font %1 is missing (Debian package fonts-ipafont-gothic)").arg(outlinePath));

    // Outline fonts need the GUI font engine; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString error;
    tsfgen::FontSources sources;
    tsfgen::LffFont strokes;
    if (!lffPath.isEmpty()) {
        if (!strokes.load(lffPath, &error)) return fail(error);
        sources.strokes = &strokes;
    }
    tsfgen::HersheyFont hershey;
    if (!hershey.load(hersheyPath, &error)) return fail(error);
    constexpr int kAsciiGlyphs = 0x7F - 0x20; // blank to '~'
    if (hershey.glyphCount() < kAsciiGlyphs)
        return fail(QStringLiteral("%1 holds %2 glyphs, fewer than the %3 printable ASCII characters")
                        .arg(hersheyPath).arg(hershey.glyphCount()).arg(kAsciiGlyphs));
    sources.hershey = &hershey;
    tsfgen::OutlineFont outline;
    if (!outline.load(outlinePath, &error)) return fail(error);
    sources.outline = &outline;

    const tsfgen::BuiltFont font = tsfgen::buildDefaultFont(sources);
    if (!font.complete) return fail(QStringLiteral("the glyph data outgrew the font file's header"));
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    int err = 0;
    if (!plat::writeFileAtomic(outputPath, font.bytes, &err))
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, QString::fromLocal8Bit(std::strerror(err))));
    std::printf("tsfgen: %d glyphs (%d single-stroke, %d Hershey, %d outline), %lld bytes, written to %s\n",
                font.glyphs, font.fromStrokes, font.fromHershey, font.fromOutline,
                static_cast<long long>(font.bytes.size()), qPrintable(outputPath));
    return 0;
}
