#pragma once
// Strokes of one generated glyph on the 0-255 font grid.

#include <QPoint>
#include <QPointF>
#include <vector>

namespace tsfgen {

using GridStroke = std::vector<QPoint>;
using GridGlyph = std::vector<GridStroke>;

// Appends a stroke rounded to the grid: points clamped to 0-255, consecutive duplicates
// dropped; a stroke left with fewer than two points is not added.
void appendStroke(GridGlyph& glyph, const std::vector<QPointF>& points);

} // namespace tsfgen
