#pragma once
// Small vector helpers of the dimension geometry (inline, header only).

#include "db/geom/dvt2d.h"

#include <cmath>

namespace dimgeo {

constexpr double kDimTol = 1e-6;

inline tagDVT2D add(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
inline tagDVT2D sub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
inline tagDVT2D mul(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
inline tagDVT2D mid(const tagDVT2D& a, const tagDVT2D& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
inline double dot(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.x + a.y * b.y; }
inline double cross(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.y - a.y * b.x; }
inline double len(const tagDVT2D& a) { return std::hypot(a.x, a.y); }
inline double dist(const tagDVT2D& a, const tagDVT2D& b) { return len(sub(a, b)); }
inline bool same(const tagDVT2D& a, const tagDVT2D& b, double tol = kDimTol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}
// Unit vector; fallback when shorter than tol.
inline tagDVT2D dimUnit(const tagDVT2D& a, tagDVT2D fallback = {1.0, 0.0}, double tol = kDimTol) {
    const double l = len(a);
    return l < tol ? fallback : tagDVT2D{a.x / l, a.y / l};
}
// The normal on the reading side: d turned to point right (up when vertical), then (-y, x).
inline tagDVT2D upNormal(tagDVT2D d) {
    if (std::fabs(d.x) < kDimTol ? d.y < 0 : d.x < 0) d = {-d.x, -d.y};
    return {-d.y, d.x};
}
// The readable form of a direction: x not negative, y following the side.
inline tagDVT2D readable(const tagDVT2D& d) {
    if (std::fabs(d.x) < kDimTol) return {std::fabs(d.x), std::fabs(d.y)};
    return {std::fabs(d.x), d.x > 0 ? d.y : -d.y};
}
// Counter-clockwise angle from a to b about c in [0, 2 pi).
inline double ccwAngle(const tagDVT2D& c, const tagDVT2D& a, const tagDVT2D& b) {
    double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    const double two = 2 * 3.14159265358979323846;
    while (t < 0) t += two;
    while (t >= two) t -= two;
    return t;
}
// p turned about c by angle a.
inline tagDVT2D turnAbout(const tagDVT2D& p, const tagDVT2D& c, double a) {
    const double s = std::sin(a), k = std::cos(a);
    const tagDVT2D v = sub(p, c);
    return {c.x + v.x * k - v.y * s, c.y + v.x * s + v.y * k};
}
// Where a point m of a circle about c meets the arc running counter-clockwise from angle a0
// over span: true when m lies on the arc; otherwise the arc end reached by the shorter way
// along the circle into end, and cw set when that way is clockwise.
inline bool arcReach(const tagDVT2D& c, double r, double a0, double span, const tagDVT2D& m, tagDVT2D* end,
                     bool* cw) {
    const double two = 2 * 3.14159265358979323846;
    auto norm = [two](double t) {
        t = std::fmod(t, two);
        return t < 0 ? t + two : t;
    };
    const double am = std::atan2(m.y - c.y, m.x - c.x);
    if (norm(am - a0) <= span + 1e-12) return true;
    const double toStart = norm(a0 - am);        // counter-clockwise to the start
    const double toEnd = norm(am - (a0 + span)); // clockwise to the end
    const double a = toStart <= toEnd ? a0 : a0 + span;
    *cw = toStart > toEnd;
    *end = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    return false;
}
// The point at distance t from a towards b (a when they coincide).
inline tagDVT2D dimTowards(const tagDVT2D& a, const tagDVT2D& b, double t) {
    const double l = dist(a, b);
    if (l <= 0.0) return a;
    return {a.x + (b.x - a.x) * t / l, a.y + (b.y - a.y) * t / l};
}
// The foot of p on the line through a and b (a when they coincide).
inline tagDVT2D foot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const tagDVT2D d = sub(b, a);
    const double l2 = dot(d, d);
    if (l2 <= 0.0) return a;
    return add(a, mul(d, dot(sub(p, a), d) / l2));
}

} // namespace dimgeo
