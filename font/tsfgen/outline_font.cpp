#include "font/tsfgen/outline_font.h"

#include <QFileInfo>
#include <QPainterPath>
#include <QtEndian>

namespace tsfgen {

namespace {

// The character cell of the grid: x 10-246, y 8-244 (y up, bottom is the em box bottom).
constexpr double kCellLeft = 10.0;
constexpr double kCellBottom = 8.0;
constexpr double kCellSize = 236.0;
// Em box bottom below the baseline when the font does not give it.
constexpr double kDefaultDescent = 0.12;

} // namespace

bool OutlineFont::load(const QString& path, QString* error) {
    // One em is one cell: pixel size = cell size, so paths come in grid units.
    m_font = QRawFont(path, kCellSize, QFont::PreferNoHinting);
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
    m_baselineY = kCellBottom + descent * kCellSize;
    return true;
}

GridGlyph OutlineFont::gridGlyph(char16_t ch) const {
    GridGlyph out;
    const QList<quint32> indexes = m_font.glyphIndexesForString(QString(QChar(ch)));
    if (indexes.size() != 1 || indexes[0] == 0) return out;
    const QList<QPointF> advances = m_font.advancesForGlyphIndexes(indexes);
    const double advance = advances.isEmpty() ? kCellSize : advances[0].x();
    // Paths are y down from the baseline; the grid is y up. Centre the advance in the cell.
    const QTransform toGrid(1, 0, 0, -1, kCellLeft + (kCellSize - advance) / 2, m_baselineY);
    const QPainterPath path = m_font.pathForGlyph(indexes[0]);
    for (const QPolygonF& poly : path.toSubpathPolygons(toGrid))
        appendStroke(out, std::vector<QPointF>(poly.begin(), poly.end()));
    return out;
}

} // namespace tsfgen
