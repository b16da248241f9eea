// tsfgen: builds the default stroke font from a Hershey vector font (ASCII letters, digits and
// symbols, placed at their full-width cells) and the outlines of a Japanese TrueType font
// (every other double-byte character of code page 932).
//
//   tsfgen --hershey futural.jhf --outline ipag.ttf --output DUdavUda.tsf

#include "font/tsf_format.h"
#include "font/tsfgen/hershey_font.h"
#include "font/tsfgen/outline_font.h"
#include "font/tsfgen/tsf_writer.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

namespace {

// The Hershey files hold the printable ASCII characters in order from the blank.
constexpr char16_t kFirstHershey = 0x20;
constexpr char16_t kFullWidthFirst = 0xFF01; // full-width form of '!'
constexpr char16_t kFullWidthLast = 0xFF5E;  // full-width form of '~'
constexpr char16_t kUndefinedMark = 0x30FB;  // what the codec gives for an undefined code
constexpr int kUndefinedMarkCode = 0x8145;   // the cell that really holds U+30FB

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
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const QString hersheyPath = argValue(args, QStringLiteral("--hershey"));
    const QString outlinePath = argValue(args, QStringLiteral("--outline"));
    const QString outputPath = argValue(args, QStringLiteral("--output"));
    if (hersheyPath.isEmpty() || outlinePath.isEmpty() || outputPath.isEmpty())
        return fail(QStringLiteral("usage: tsfgen --hershey FILE.jhf --outline FILE.ttf --output FILE.tsf"));
    if (!QFileInfo(hersheyPath).isFile())
        return fail(QStringLiteral("Hershey font %1 is missing (Debian package hershey-fonts-data)").arg(hersheyPath));
    if (!QFileInfo(outlinePath).isFile())
        return fail(QStringLiteral("TrueType font %1 is missing (Debian package fonts-ipafont-gothic)").arg(outlinePath));

    // Outline fonts need the GUI font engine; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString error;
    tsfgen::HersheyFont hershey;
    if (!hershey.load(hersheyPath, &error)) return fail(error);
    const int asciiGlyphs = kFullWidthLast - kFullWidthFirst + 2; // blank to '~'
    if (hershey.glyphCount() < asciiGlyphs)
        return fail(QStringLiteral("%1 holds %2 glyphs, fewer than the %3 printable ASCII characters")
                        .arg(hersheyPath).arg(hershey.glyphCount()).arg(asciiGlyphs));
    tsfgen::OutlineFont outline;
    if (!outline.load(outlinePath, &error)) return fail(error);

    tsfgen::TsfWriter writer;
    int fromHershey = 0;
    for (int cell = 1; cell < tvfont::kTsfCellCount; ++cell) {
        const int code = tvfont::tsfCodeOfCell(cell);
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        const QString text = plat::toUnicode(QByteArrayView(bytes, 2));
        if (text.size() != 1) continue;
        const char16_t ch = char16_t(text.at(0).unicode());
        if (ch == kUndefinedMark && code != kUndefinedMarkCode) continue;
        if (ch >= kFullWidthFirst && ch <= kFullWidthLast) {
            const int ascii = ch - kFullWidthFirst + 0x21;
            if (writer.setGlyph(cell, hershey.gridGlyph(ascii - kFirstHershey))) ++fromHershey;
            continue;
        }
        writer.setGlyph(cell, outline.gridGlyph(ch));
    }

    const QByteArray data = writer.bytes();
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    QSaveFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(outputPath));
    std::printf("tsfgen: %d glyphs (%d from the Hershey font), %lld bytes, written to %s\n", writer.glyphCount(),
                fromHershey, static_cast<long long>(data.size()), qPrintable(outputPath));
    return 0;
}
