#include "font/tsfgen/hershey_font.h"

#include <QFile>

namespace tsfgen {

namespace {

// Hershey coordinates are letters offset from 'R'.
constexpr int kOrigin = 'R';
// Placement on the grid: the baseline (Hershey y 9) sits at grid y 45, the lowest descender
// (Hershey y 16) at the grid bottom; x is centred on the cell's middle, 128.
constexpr double kScale = 6.4;
constexpr double kBaselineY = 45.0;
constexpr int kHersheyBaseline = 9;
constexpr double kCentreX = 128.0;

} // namespace

bool HersheyFont::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    m_glyphs.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        while (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        bool ok = false;
        const int pairs = line.mid(5, 3).trimmed().toInt(&ok);
        if (line.size() < 10 || !ok || pairs < 1) {
            *error = QStringLiteral("%1: bad glyph line %2").arg(path).arg(i + 1);
            return false;
        }
        // Long glyphs may continue on the following lines.
        while (line.size() < 8 + 2 * pairs && i + 1 < lines.size()) {
            QByteArray more = lines[++i];
            while (more.endsWith('\r')) more.chop(1);
            line += more;
        }
        if (line.size() < 8 + 2 * pairs) {
            *error = QStringLiteral("%1: glyph at line %2 is cut short").arg(path).arg(i + 1);
            return false;
        }
        Glyph g;
        g.left = line[8] - kOrigin;
        g.right = line[9] - kOrigin;
        std::vector<QPoint> stroke;
        for (int k = 1; k < pairs; ++k) {
            const char cx = line[8 + 2 * k];
            const char cy = line[9 + 2 * k];
            if (cx == ' ' && cy == 'R') { // pen up
                if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
                stroke.clear();
                continue;
            }
            stroke.emplace_back(cx - kOrigin, cy - kOrigin);
        }
        if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
        m_glyphs.push_back(std::move(g));
    }
    return true;
}

GridGlyph HersheyFont::gridGlyph(int i) const {
    GridGlyph out;
    const Glyph& g = m_glyphs[size_t(i)];
    const double centre = (g.left + g.right) / 2.0;
    for (const auto& s : g.strokes) {
        std::vector<QPointF> pts;
        pts.reserve(s.size());
        for (const QPoint& p : s)
            pts.emplace_back(kCentreX + (p.x() - centre) * kScale, kBaselineY + (kHersheyBaseline - p.y()) * kScale);
        appendStroke(out, pts);
    }
    return out;
}

} // namespace tsfgen
