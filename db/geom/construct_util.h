#pragma once
// Small inline helpers of the tangent, fillet and join constructions.

#include "db/core/entity.h"
#include "db/geom/dvt2d.h"
#include "db/geom/ellipse_foot.h"
#include "db/geom/geom_band.h"

#include <algorithm>
#include <cmath>

namespace construct {

// (x, y) turned a quarter counter-clockwise: (-y, x).
inline tagDVT2D rot90(const tagDVT2D& v) {
    return {-v.y, v.x};
}

inline tagDVT2D sub(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x - b.x, a.y - b.y};
}

inline tagDVT2D add(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x + b.x, a.y + b.y};
}

// a + k v.
inline tagDVT2D addMul(const tagDVT2D& a, double k, const tagDVT2D& v) {
    return {a.x + k * v.x, a.y + k * v.y};
}

inline double dot(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.x + a.y * b.y;
}

inline double cross(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.y - a.y * b.x;
}

inline double len(const tagDVT2D& v) {
    return std::hypot(v.x, v.y);
}

inline double dist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline tagDVT2D mid(const tagDVT2D& a, const tagDVT2D& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Both coordinates within tol.
inline bool equ(const tagDVT2D& p, const tagDVT2D& q, double tol) {
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
}

// The conic of a circle, arc, oval or elliptic arc.
struct Conic {
    tagDVT2D c{};
    double a = 0, b = 0, phi = 0;

    double size() const { return std::min(std::fabs(a), std::fabs(b)); }
    double mag() const { return geomband::magnitude(c) + std::max(std::fabs(a), std::fabs(b)); }
};

inline int getConic(CZlEnt* curve, Conic& k) {
    tagDVT2D s{}, e{};
    return _kVecCalcGetConic(curve, &k.c, &s, &e, &k.a, &k.b, &k.phi);
}

// Curve kinds by type code.
inline int kindOf(CZlEnt* curve) {
    return curve ? curve->ckType() : 0;
}
inline bool isLine(int k) {
    return k == 1;
}
inline bool isRound(int k) {
    return k == 3 || k == 4;
}
inline bool isElliptic(int k) {
    return k == 5 || k == 6;
}

} // namespace construct
