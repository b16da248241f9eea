#include "font/tsfgen/stroke_glyph.h"

#include <algorithm>
#include <cmath>

namespace tsfgen {

void appendStroke(GridGlyph& glyph, const std::vector<QPointF>& points) {
    GridStroke stroke;
    stroke.reserve(points.size());
    for (const QPointF& p : points) {
        const QPoint q(std::clamp(int(std::lround(p.x())), 0, 255), std::clamp(int(std::lround(p.y())), 0, 255));
        if (stroke.empty() || stroke.back() != q) stroke.push_back(q);
    }
    if (stroke.size() >= 2) glyph.push_back(std::move(stroke));
}

} // namespace tsfgen
