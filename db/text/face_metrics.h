#pragma once
// Metrics of TrueType faces read with FreeType from the font files fontconfig finds, so that
// texts measure the same in programs with and without a GUI application.

#include <QPainterPath>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One font file's design metrics. Made once per file and style, kept for the process.
class CFaceMetrics {
public:
    // The face a family name resolves to (a leading "@" of vertical faces left out, the Windows
    // faces through their installed substitutes, any other name through fontconfig's own
    // matching) in the given weight and slant; null when no scalable font is installed.
    static const CFaceMetrics* ckFind(const QString& face, bool bold, bool italic);

    // A font file and the index of the face in it.
    struct File {
        QString path;
        int index = 0;
    };

    ~CFaceMetrics();
    CFaceMetrics(const CFaceMetrics&) = delete;
    CFaceMetrics& operator=(const CFaceMetrics&) = delete;

    // The family name of the file (what Qt's font matching finds the same file by).
    const QString& family() const { return m_family; }
    // Advance of a character in pixels at a pixel height (the em) and a stretch in percent;
    // characters the face lacks measure as its missing-glyph box.
    int advancePx(char16_t ch, int pixelSize, int stretch = 100) const;
    // Ascent plus descent in pixels at a pixel height.
    int heightPx(int pixelSize) const;
    // Average character width in pixels at a pixel height.
    int averageCharWidthPx(int pixelSize) const;

    // Ascent in pixels at a pixel height.
    int ascentPx(int pixelSize) const;
    // The outlines of a text at a pixel height and stretch, the pen at (0, 0) on the baseline,
    // y down, each character advanced by its own width: how texts are drawn where Qt's font
    // database cannot be had (no GUI application).
    QPainterPath outlinePath(QStringView text, int pixelSize, int stretch = 100) const;

private:
    CFaceMetrics() = default;
    // The face of a font file, opened once for the process; null when it cannot be read.
    static std::shared_ptr<CFaceMetrics> open(const QString& path, int index);
    int32_t advanceUnits(char16_t ch) const;
    bool hasChar(char16_t ch) const;
    // The first of the faces fontconfig falls back to that has the character; null when none.
    const CFaceMetrics* fallbackFor(char16_t ch) const;

    QString m_family;
    double m_unitsPerEm = 1000;
    double m_height = 0;       // ascent + descent, design units
    double m_averageWidth = 0; // design units
    double m_ascent = 0;       // design units
    struct Face;
    std::unique_ptr<Face> m_face;
    // Advances by UTF-16 unit, filled on first use (-1: not asked yet).
    mutable std::unique_ptr<std::atomic<int32_t>[]> m_advance;
    mutable std::mutex m_lock;  // guards the fallbacks
    std::vector<File> m_fallbacks; // fontconfig's fallback files of the family that found this face
    bool m_fallbacksKnown = false;
};

// True for the faces of vertical writing ("@ＭＳ ゴシック"): their name begins with "@".
inline bool kIsVerticalFace(const QString& face) { return face.startsWith(u'@'); }
