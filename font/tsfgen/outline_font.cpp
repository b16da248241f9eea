#include "font/tsfgen/outline_font.h"

#include "font/tsfgen/input_file.h"

#include <QPainterPath>
#include <QtEndian>

namespace tsfgen {

namespace {

constexpr qint64 kMaxFileBytesOutlineFont = 64 << 20;
// Japanese fonts draw their ideographs in the middle 90 % of the em box; that face goes on the
// grid's cell, so the ideographs stand on the baseline like those of the stroke font.
constexpr double kIdeographicFace = 0.9;
constexpr double kPixelsPerEm = kGridCellSize / kIdeographicFace;
// Em box bottom below the baseline, in ems, when the font does not give it.
constexpr double kDefaultDescent = 0.12;

} // namespace

bool OutlineFont::load(const QString& path, QString* error) {
    QByteArray data;
    if (!readInputFile(path, kMaxFileBytesOutlineFont, &data, error)) return false;
    // Paths come in grid units: one em is kPixelsPerEm pixels.
    m_font.loadFromData(data, kPixelsPerEm, QFont::PreferNoHinting);
    if (!m_font.isValid()) {
        *error = QStringLiteral("cannot load the TrueType font %1").arg(path);
        return false;
    }
    // The em box bottom is the typographic descender of the OS/2 table.
    double descent = kDefaultDescent;
    const QByteArray os2 = m_font.fontTable("OS/2");
    if (os2.size() >= 72 && m_font.unitsPerEm() > 0) {
        const qint16 typoDescender = qFromBigEndian<qint16>(os2.constData() + 70);
        if (typoDescender < 0) descent = -typoDescender / m_font.unitsPerEm();
    }
    // Source y up in pixels, the font's baseline at 0.
    m_placement.baselineY = (-descent + (1 - kIdeographicFace) / 2) * kPixelsPerEm;
    m_placement.lowestY = -m_font.descent();
    m_placement.highestY = m_font.ascent();
    return true;
}

GridGlyph OutlineFont::gridGlyph(char16_t ch) const {
    GridGlyph out;
    const QList<quint32> indexes = m_font.glyphIndexesForString(QString(QChar(ch)));
    if (indexes.size() != 1 || indexes[0] == 0) return out;
    const QList<QPointF> advances = m_font.advancesForGlyphIndexes(indexes);
    GridPlacement placement = m_placement;
    placement.centreX = (advances.isEmpty() ? kPixelsPerEm : advances[0].x()) / 2;
    // Paths are y down from the baseline.
    std::vector<std::vector<QPointF>> strokes;
    for (const QPolygonF& poly : m_font.pathForGlyph(indexes[0]).toSubpathPolygons(QTransform(1, 0, 0, -1, 0, 0)))
        strokes.emplace_back(poly.begin(), poly.end());
    appendPlaced(out, strokes, placement);
    return out;
}

} // namespace tsfgen
