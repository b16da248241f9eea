#include "font/tsfgen/drafting_symbols.h"

#include "font/tsfgen/lff_font.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tsfgen {

namespace {

using Points = std::vector<QPointF>;

// Points of an arc about (cx, cy) from angle a0 to a1 (degrees, counter-clockwise when a1 > a0).
Points arc(double cx, double cy, double r, double a0, double a1, int steps) {
    Points p;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * std::numbers::pi / 180;
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

GridGlyph glyphOf(const std::vector<Points>& strokes) {
    GridGlyph g;
    for (const Points& s : strokes) appendStroke(g, s);
    return g;
}

// The cell: x 10-246, baseline 8, top 244.
constexpr double L = kGridCellLeft, B = kGridBaseline, M = kGridCentreX;

} // namespace

GridGlyph draftingSymbol(int code, const LffFont* strokes, const GridPlacement& strokePlacement) {
    switch (code) {
    case 0x8563:
        // Finish triangle, point down on the baseline; two in a row touch (no spacing after it).
        return glyphOf({{{L, B + 204}, {L + 236, B + 204}, {M, B}, {L, B + 204}}});
    case 0x8564: {
        // Wave: the single-stroke font's wave dash, else a sine period at mid height.
        for (char32_t cp : {char32_t(0x301C), char32_t(0xFF5E)})
            if (strokes && strokes->has(cp)) {
                GridGlyph g = strokes->gridGlyph(cp, strokePlacement);
                if (!g.empty()) return g;
            }
        Points p;
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 32.0;
            p.emplace_back(L + 16 + 204 * t, B + 110 + 28 * std::sin(2 * std::numbers::pi * t));
        }
        return glyphOf({p});
    }
    case 0x8565: {
        // Circled P in a square cell: the circle on the cell, the P inside it.
        Points bowl{{M - 34, B + 60}, {M - 34, B + 180}, {M + 6, B + 180}};
        const Points round = arc(M + 6, B + 148, 32, 90, -90, 12);
        bowl.insert(bowl.end(), round.begin() + 1, round.end());
        bowl.emplace_back(M - 34, B + 116);
        return glyphOf({arc(M, B + 118, 112, 90, 450, 48), bowl});
    }
    case 0x8567:
        // Deep counterbore (countersink form): a 90-degree V, its point on the baseline.
        return glyphOf({{{M - 100, B + 100}, {M, B}, {M + 100, B + 100}}});
    case 0x8568:
        // Counterbore: a box open at the top.
        return glyphOf({{{M - 92, B + 110}, {M - 92, B}, {M + 92, B}, {M + 92, B + 110}}});
    case 0x8569:
        // Hole depth: an arrow down onto a bar on the baseline.
        return glyphOf({{{M, B + 236}, {M, B}}, {{M - 36, B + 64}, {M, B}, {M + 36, B + 64}}, {{M - 70, B}, {M + 70, B}}});
    default:
        return {};
    }
}

} // namespace tsfgen
