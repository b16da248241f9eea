#include "font/tsfgen/lff_font.h"

#include "font/tsfgen/input_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsfgen {

namespace {

constexpr qint64 kMaxFileBytesLffFont = 64 << 20;
// References may nest this deep; deeper is taken for a cycle.
constexpr int kMaxReferenceDepth = 16;
constexpr size_t kMaxGlyphPoints = 65536;
// Arcs are flattened to one chord per 10 degrees at most.
constexpr double kArcStep = std::numbers::pi / 18;

struct Vertex {
    QPointF p;
    double bulge = 0; // of the piece from the previous point: tan(sweep / 4), counter-clockwise > 0
};

struct Item {
    int line = 0;
    bool isReference = false;
    char32_t reference = 0;
    std::vector<Vertex> vertices;
};

struct RawGlyph {
    std::vector<Item> items;
};

std::vector<QByteArrayView> splitView(QByteArrayView text, char separator) {
    std::vector<QByteArrayView> parts;
    for (qsizetype at = 0;;) {
        const qsizetype end = text.indexOf(separator, at);
        parts.push_back(text.sliced(at, (end < 0 ? text.size() : end) - at));
        if (end < 0) return parts;
        at = end + 1;
    }
}

bool parseNumber(QByteArrayView text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

bool parseCodePoint(QByteArrayView hex, char32_t* codePoint) {
    hex = hex.trimmed();
    if (hex.isEmpty() || hex.size() > 6) return false;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok || value > 0x10FFFF) return false;
    *codePoint = char32_t(value);
    return true;
}

// Appends the points of an arc from the last point of out to b, b itself last.
void appendArc(std::vector<QPointF>& out, QPointF b, double bulge) {
    const QPointF a = out.back();
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double chord = std::hypot(dx, dy);
    const double sweep = 4 * std::atan(bulge);
    const int n = int(std::ceil(std::abs(sweep) / kArcStep));
    if (chord > 0 && n > 1) {
        // The centre lies on the chord's normal, left of a->b for a counter-clockwise arc under a half turn.
        const double d = chord / 2 / std::tan(sweep / 2);
        const QPointF c((a.x() + b.x()) / 2 - dy / chord * d, (a.y() + b.y()) / 2 + dx / chord * d);
        const double r = std::hypot(a.x() - c.x(), a.y() - c.y());
        const double start = std::atan2(a.y() - c.y(), a.x() - c.x());
        for (int i = 1; i < n; ++i) {
            const double t = start + sweep * i / n;
            out.emplace_back(c.x() + r * std::cos(t), c.y() + r * std::sin(t));
        }
    }
    out.push_back(b);
}

} // namespace

bool LffFont::load(const QString& path, QString* error) {
    QByteArray text;
    if (!readInputFile(path, kMaxFileBytesLffFont, &text, error)) return false;
    return parse(text, path, error);
}

bool LffFont::parse(const QByteArray& text, const QString& path, QString* error) {
    m_glyphs.clear();
    m_lowestY = m_highestY = 0;
    std::map<char32_t, RawGlyph> raw;
    RawGlyph* current = nullptr;
    int lineNo = 0;
    auto fail = [&](int line, const QString& what) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(what);
        m_glyphs.clear();
        return false;
    };

    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0) end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(at, end - at).trimmed();
        at = end + 1;
        ++lineNo;
        if (line.isEmpty() || line.front() == '#') continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            char32_t cp = 0;
            if (close < 0 || !parseCodePoint(line.sliced(1, close - 1), &cp))
                return fail(lineNo, QStringLiteral("bad glyph code"));
            current = &raw[cp];
            current->items.clear();
            continue;
        }
        if (!current) return fail(lineNo, QStringLiteral("strokes before the first glyph"));
        Item item;
        item.line = lineNo;
        if (line.front() == 'C') {
            item.isReference = true;
            if (!parseCodePoint(line.sliced(1), &item.reference))
                return fail(lineNo, QStringLiteral("bad glyph reference"));
            current->items.push_back(std::move(item));
            continue;
        }
        for (QByteArrayView point : splitView(line, ';')) {
            if (point.trimmed().isEmpty()) continue;
            const std::vector<QByteArrayView> fields = splitView(point, ',');
            Vertex v;
            double x = 0, y = 0;
            if (fields.size() < 2 || !parseNumber(fields[0], &x) || !parseNumber(fields[1], &y))
                return fail(lineNo, QStringLiteral("bad point"));
            v.p = QPointF(x, y);
            for (size_t i = 2; i < fields.size(); ++i) {
                const QByteArrayView f = fields[i].trimmed();
                if (f.isEmpty() || f.front() != 'A' || !parseNumber(f.sliced(1), &v.bulge))
                    return fail(lineNo, QStringLiteral("bad point"));
            }
            item.vertices.push_back(v);
        }
        current->items.push_back(std::move(item));
    }

    // Resolves references depth first; the strokes of each glyph are built anew.
    QString problem;
    int problemLine = 0;
    auto resolve = [&](auto& self, const RawGlyph& glyph, int depth, Strokes& out, size_t& points) -> bool {
        for (const Item& item : glyph.items) {
            if (item.isReference) {
                const auto it = raw.find(item.reference);
                if (it == raw.end()) {
                    problem = QStringLiteral("refers to the missing glyph %1")
                                  .arg(uint(item.reference), 4, 16, QChar(u'0'));
                } else if (depth >= kMaxReferenceDepth) {
                    problem = QStringLiteral("glyph references nest too deep or form a cycle");
                } else if (self(self, it->second, depth + 1, out, points)) {
                    continue;
                } else {
                    return false;
                }
                problemLine = item.line;
                return false;
            }
            std::vector<QPointF> stroke;
            for (const Vertex& v : item.vertices) {
                if (stroke.empty())
                    stroke.push_back(v.p);
                else if (v.p == stroke.back())
                    continue; // a piece of no length
                else if (v.bulge != 0)
                    appendArc(stroke, v.p, v.bulge);
                else
                    stroke.push_back(v.p);
            }
            if (stroke.size() < 2) continue; // a single point draws nothing
            points += stroke.size();
            if (points > kMaxGlyphPoints) {
                problem = QStringLiteral("glyph has more than %1 points").arg(kMaxGlyphPoints);
                problemLine = item.line;
                return false;
            }
            if (!out.empty() && out.back().back() == stroke.front())
                out.back().insert(out.back().end(), stroke.begin() + 1, stroke.end());
            else
                out.push_back(std::move(stroke));
        }
        return true;
    };
    bool first = true;
    for (const auto& [cp, glyph] : raw) {
        Strokes strokes;
        size_t points = 0;
        if (!resolve(resolve, glyph, 0, strokes, points)) return fail(problemLine, problem);
        for (const auto& s : strokes)
            for (const QPointF& p : s) {
                m_lowestY = first ? p.y() : std::min(m_lowestY, p.y());
                m_highestY = first ? p.y() : std::max(m_highestY, p.y());
                first = false;
            }
        m_glyphs.emplace(cp, std::move(strokes));
    }
    return true;
}

const LffFont::Strokes& LffFont::strokes(char32_t codePoint) const {
    static const Strokes kNone;
    const auto it = m_glyphs.find(codePoint);
    return it == m_glyphs.end() ? kNone : it->second;
}

GridGlyph LffFont::gridGlyph(char32_t codePoint, const GridPlacement& placement) const {
    GridGlyph out;
    appendPlaced(out, strokes(codePoint), placement);
    return out;
}

} // namespace tsfgen
