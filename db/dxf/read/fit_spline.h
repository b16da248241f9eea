#pragma once
// The cubic B-spline of a SPLINE record that gives only fit points: the curve passes through
// every fit point, with parameters by chord length and continuous curvature at each of them.

#include "db/geom/dvt2d.h"

#include <vector>

struct DxfFitCurve {
    std::vector<tagDVT2D> ctrl;  // control points, knots.size() - 4 of them
    std::vector<double> knots;   // clamped: 0 four times, one knot per inner fit point, 1 four times
};

// Builds the curve through the fit points. An open curve takes the end tangents' directions
// where they are given (not null, not zero) and no curvature at an end without one; a closed
// curve returns to its first point with equal slope and curvature there. Consecutive equal fit
// points count once. False when fewer than two distinct points (three for a closed curve)
// remain or a value is not finite.
bool dxfCurveThroughFitPoints(const std::vector<tagDVT2D>& fit, const tagDVT2D* startTangent,
                              const tagDVT2D* endTangent, bool closed, DxfFitCurve& out);
