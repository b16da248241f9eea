// Crossings of curves from 0.001 mm to 1000 mm and at offsets up to 10^7 mm, against references
// worked out here in long double (dense sampling and bisection along one curve, or the
// quadratic of a line and an ellipse): random pairs of every kind, near-tangent pairs, copies
// of one crossing, lines with ellipses and scan lines of ellipses.

#include "db/core/earc.h"
#include "db/core/oval.h"
#include "db/geom/curve_cross.h"
#include "db/geom/line_cross.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vec_calc.h"

#include "tests/db/cross_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace crosstest;
using LD = long double;

constexpr LD kTwoPiL = 6.283185307179586476925286766559L;

struct LP {
    LD x, y;
};

LP lp(const tagDVT2D& p) {
    return {p.x, p.y};
}

LD dist(const LP& a, const LP& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// ---- The reference: a curve in long double ----

// The centre of an arc or elliptic arc.
LP centreOf(const Piece& c) {
    return lp(c.kind == kArc ? c.a.vt[0] : c.e.vt[0]);
}

// The point of the full carrier at the parameter t (angle of a circle, eccentric angle of an
// ellipse).
LP carrierAt(const Piece& c, LD t) {
    const LP o = centreOf(c);
    if (c.kind == kArc) return {o.x + c.a.r * std::cos(t), o.y + c.a.r * std::sin(t)};
    const LD x = c.e.a * std::cos(t), y = c.e.b * std::sin(t);
    const LD s = std::sin(LD(c.e.angle)), co = std::cos(LD(c.e.angle));
    return {o.x + x * co - y * s, o.y + x * s + y * co};
}

// Signed distance of p from the full carrier, to first order, and the unit normal there.
LD signedDist(const Piece& c, const LP& p, LP* normal = nullptr) {
    if (c.kind == kLine) {
        const LP a = lp(c.l.vt[0]), b = lp(c.l.vt[1]);
        const LD dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
        if (normal) *normal = {dy / L, -dx / L};
        return ((p.x - a.x) * dy - (p.y - a.y) * dx) / L;
    }
    const LP o = centreOf(c);
    if (c.kind == kArc) {
        const LD d = dist(p, o);
        if (normal) *normal = {(p.x - o.x) / d, (p.y - o.y) / d};
        return d - c.a.r;
    }
    const LD s = std::sin(LD(c.e.angle)), co = std::cos(LD(c.e.angle));
    const LD dx = p.x - o.x, dy = p.y - o.y;
    const LD x = dx * co + dy * s, y = -dx * s + dy * co;
    const LD a2 = LD(c.e.a) * c.e.a, b2 = LD(c.e.b) * c.e.b;
    const LD gx = 2 * x / a2, gy = 2 * y / b2, g = std::hypot(gx, gy);
    if (normal) *normal = {(gx * co - gy * s) / g, (gx * s + gy * co) / g};
    return (x * x / a2 + y * y / b2 - 1) / g;
}

// The counter-clockwise span of an arc or elliptic arc as polar angles about the centre:
// from *s0 through *sweep (a full turn for equal ends).
void spanOf(const Piece& c, LD* s0, LD* sweep) {
    const bool arcKind = c.kind == kArc;
    const int dir = arcKind ? c.a.dir : c.e.dir;
    LP s = lp(arcKind ? c.a.vt[1] : c.e.vt[1]), e = lp(arcKind ? c.a.vt[2] : c.e.vt[2]);
    if (dir != 1) std::swap(s, e);
    const LP o = centreOf(c);
    *s0 = std::atan2(s.y - o.y, s.x - o.x);
    LD w = std::fmod(std::atan2(e.y - o.y, e.x - o.x) - *s0, kTwoPiL);
    if (w <= 1e-12L) w += kTwoPiL;
    *sweep = w;
}

// How far inside the piece p lies, in the piece's own measure (line parameter, polar angle);
// negative outside.
LD inside(const Piece& c, const LP& p) {
    if (c.kind == kLine) {
        const LP a = lp(c.l.vt[0]), b = lp(c.l.vt[1]);
        const LD dx = b.x - a.x, dy = b.y - a.y;
        const LD u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        return std::min(u, 1 - u);
    }
    LD s0, sw;
    spanOf(c, &s0, &sw);
    if (sw >= kTwoPiL - 1e-12L) return 1;
    const LP o = centreOf(c);
    LD w = std::fmod(std::atan2(p.y - o.y, p.x - o.x) - s0, kTwoPiL);
    if (w < 0) w += kTwoPiL;
    if (w <= sw) return std::min(w, sw - w);
    return -std::min(w - sw, kTwoPiL - w);
}

// The crossing between the parameters lo and hi of S where the other curve's distance changes
// sign, by bisection.
LP bisectAlong(const Piece& S, const Piece& O, LD lo, LD hi) {
    LD flo = signedDist(O, carrierAt(S, lo));
    for (int k = 0; k < 90; ++k) {
        const LD mid = (lo + hi) / 2;
        const LD fm = signedDist(O, carrierAt(S, mid));
        if ((fm < 0) == (flo < 0)) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
        }
    }
    return carrierAt(S, (lo + hi) / 2);
}

// The crossings of the full carriers, by sign changes of O's distance along S (not a line).
std::vector<LP> referenceCrossings(const Piece& S, const Piece& O, int samples = 20000) {
    std::vector<LP> out;
    LD prev = signedDist(O, carrierAt(S, 0));
    for (int i = 1; i <= samples; ++i) {
        const LD t = kTwoPiL * i / samples;
        const LD cur = signedDist(O, carrierAt(S, t));
        if ((prev < 0) != (cur < 0)) out.push_back(bisectAlong(S, O, kTwoPiL * (i - 1) / samples, t));
        prev = cur;
    }
    return out;
}

// The sine of the angle at which the two curves cross at p.
LD crossingSine(const Piece& c1, const Piece& c2, const LP& p) {
    LP n1, n2;
    signedDist(c1, p, &n1);
    signedDist(c2, p, &n2);
    return std::fabs(n1.x * n2.y - n1.y * n2.x);
}

// ---- Random curves at a size and an offset ----

struct Scale {
    double size;   // of the curves
    double offset; // of their centres from the origin
};

const Scale kScalePairs[] = {{1e-3, 0}, {1e-3, 1e3}, {1e-2, 0}, {1, 0}, {1, 1e7}, {1e3, 0}, {1e3, 1e7}};

std::string describe(const Scale& sc) {
    std::ostringstream os;
    os << "size " << sc.size << " offset " << sc.offset;
    return os.str();
}

// Bands of the checks: a part of the size, above the rounding of the offset.
double band(const Scale& sc, double rel) {
    return rel * sc.size + 1e-14 * sc.offset;
}

struct SeededRng {
    std::mt19937 gen;
    explicit SeededRng(unsigned seed) : gen(seed) {}
    double uni(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); }
};

tagDVT2D randomPoint(SeededRng& g, const Scale& sc, double spread) {
    return P(sc.offset + sc.size * g.uni(-spread, spread), -0.7 * sc.offset + sc.size * g.uni(-spread, spread));
}

// An ellipse shape: round, flat or of any ratio.
void randomRadii(SeededRng& g, double size, double* a, double* b) {
    *a = size * g.uni(1, 12);
    const int shape = g.pick(6);
    *b = shape == 0 ? *a : *a * (shape == 1 ? g.uni(0.02, 0.1) : g.uni(0.1, 1.5));
}

Piece randomPiece(SeededRng& g, const Scale& sc, Kind kind, bool whole) {
    Piece c;
    c.kind = kind;
    const tagDVT2D centre = randomPoint(g, sc, 8);
    const double t0 = g.uni(0, kTwoPi);
    const double t1 = whole ? t0 : t0 + g.uni(0.2, 6.0);
    const int dir = g.pick(2);
    if (kind == kLine) {
        const double ang = g.uni(0, kPi), half = sc.size * g.uni(1, 15);
        c.l = line(P(centre.x - half * std::cos(ang), centre.y - half * std::sin(ang)),
                   P(centre.x + half * std::cos(ang), centre.y + half * std::sin(ang)));
    } else if (kind == kArc) {
        c.a = arc(centre, sc.size * g.uni(0.5, 12), t0, t1, dir);
    } else {
        double a, b;
        randomRadii(g, sc.size, &a, &b);
        c.e = earc(centre, a, b, g.uni(-7, 7), t0, t1, dir);
    }
    return c;
}

std::string pairName(const Piece& c1, const Piece& c2, int n, int range, const Scale& sc) {
    return "pair " + std::to_string(c1.kind) + "/" + std::to_string(c2.kind) + " #" + std::to_string(n) + " range " +
           std::to_string(range) + " " + describe(sc);
}

// The smallest radius of the curves (lines have none).
double smallestRadius(const Piece& c1, const Piece& c2) {
    double r = 1e300;
    for (const Piece* c : {&c1, &c2}) {
        if (c->kind == kArc) r = std::min(r, c->a.r);
        if (c->kind == kEarc) r = std::min({r, c->e.a, c->e.b});
    }
    return r;
}

// Every point returned lies on both curves (and pieces, with the range flag); every crossing
// of the reference that lies clear of the pieces' ends and is not a near touch is returned,
// once.
void checkAgainstReference(const Piece& c1, const Piece& c2, const std::vector<LP>& crossings, int range,
                           const Scale& sc, const std::string& what) {
    const std::vector<tagDVT2D> got = solvePair(c1, c2, range);
    // Points lie on the curves to 1e-8 of the smallest radius (up to 1 mm), and are found to
    // 1e-7 of the size.
    const double onTol = 1e-8 * std::min(smallestRadius(c1, c2), 1.0) + band(sc, 0.0);
    const double findTol = band(sc, 1e-7);
    for (const tagDVT2D& q : got) {
        const LP p = lp(q);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << what;
        EXPECT_LT(std::fabs(signedDist(c1, p)), onTol) << what << " (" << q.x << ", " << q.y << ")";
        EXPECT_LT(std::fabs(signedDist(c2, p)), onTol) << what << " (" << q.x << ", " << q.y << ")";
        if (range) {
            EXPECT_GT(inside(c1, p), -1e-6) << what << " off the first piece";
            EXPECT_GT(inside(c2, p), -1e-6) << what << " off the second piece";
        }
    }
    for (const LP& x : crossings) {
        if (range && (inside(c1, x) < 1e-4 || inside(c2, x) < 1e-4)) continue;
        if (crossingSine(c1, c2, x) < 1e-3) continue;
        int copies = 0;
        for (const tagDVT2D& q : got)
            copies += dist(lp(q), x) < findTol ? 1 : 0;
        EXPECT_EQ(copies, 1) << what << " crossing (" << double(x.x) << ", " << double(x.y) << ")";
    }
}

// Random pairs of every kind at every scale; a third of the curves are whole (circles, ovals).
TEST(CurveCrossingsAtScale, RandomPairsMatchTheReference) {
    SeededRng g(7031);
    const Kind kinds[3] = {kLine, kArc, kEarc};
    for (const Scale& sc : kScalePairs) {
        for (int i = 0; i < 3; ++i) {
            for (int j = std::max(i, 1); j < 3; ++j) {
                for (int n = 0; n < 40; ++n) {
                    const Piece c1 = randomPiece(g, sc, kinds[i], g.pick(3) == 0);
                    const Piece c2 = randomPiece(g, sc, kinds[j], g.pick(3) == 0);
                    const std::vector<LP> crossings = referenceCrossings(c2, c1, 5000);
                    for (int range : {0, 1}) {
                        checkAgainstReference(c1, c2, crossings, range, sc, pairName(c1, c2, n, range, sc));
                        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
}

// ---- Near-tangent pairs ----

// A second curve of the given kind that touches the full carrier of c1 from outside at its
// parameter t and is then pushed into it by depth: the two cross twice near the touch.
Piece touchingPiece(SeededRng& g, const Piece& c1, double t, Kind kind, double depth, const Scale& sc) {
    const LP P0 = carrierAt(c1, t);
    LP n;
    signedDist(c1, P0, &n); // outward
    const LP at{P0.x - n.x * depth, P0.y - n.y * depth};
    Piece c;
    c.kind = kind;
    if (kind == kLine) {
        const LD half = sc.size * 3;
        c.l = line(P(double(at.x - n.y * half), double(at.y + n.x * half)),
                   P(double(at.x + n.y * half), double(at.y - n.x * half)));
    } else if (kind == kArc) {
        const double r = sc.size * g.uni(0.3, 6);
        c.a = arc(P(double(at.x + n.x * r), double(at.y + n.y * r)), r, 0, 0, 1);
    } else {
        double a, b;
        randomRadii(g, sc.size, &a, &b);
        const double ang = g.uni(-4, 4);
        // The parameter of the second ellipse whose outward normal is -n.
        const LD s = std::sin(LD(ang)), co = std::cos(LD(ang));
        const LD mx = -(n.x * co + n.y * s), my = -(-n.x * s + n.y * co);
        const LD u = std::atan2(my * b, mx * a);
        const LD lx = a * std::cos(u), ly = b * std::sin(u);
        const LP q{lx * co - ly * s, lx * s + ly * co}; // from the centre
        c.e = earc(P(double(at.x - q.x), double(at.y - q.y)), a, b, ang, 0, 0, 1);
    }
    return c;
}

// The two crossings near the touch, by bisection outwards from it along c1; false when the
// reference cannot separate them.
bool touchCrossings(const Piece& c1, const Piece& c2, LD t, LP out[2]) {
    if (!(signedDist(c2, carrierAt(c1, t)) < 0)) return false;
    for (int side = 0; side < 2; ++side) {
        const LD dirn = side ? 1 : -1;
        LD step = 1e-9L, far = t;
        while (signedDist(c2, carrierAt(c1, t + dirn * step)) < 0) {
            far = t + dirn * step;
            step *= 1.5L;
            if (step > 1) return false;
        }
        out[side] = side ? bisectAlong(c1, c2, far, t + step) : bisectAlong(c1, c2, t - step, far);
    }
    return true;
}

// Pairs with an ellipse that touch and are pushed together by 10^-3 .. 10^-7 of their size:
// both crossings near the touch are returned, each once, and nothing else near it. (Lines and
// circles among themselves touch within the band their solvers state.)
TEST(CurveCrossingsAtScale, NearTangentPairsGiveBothCrossingsOnce) {
    SeededRng g(424242);
    const Kind pairs[3][2] = {{kArc, kEarc}, {kEarc, kArc}, {kEarc, kEarc}};
    int checked = 0;
    for (const Scale& sc : kScalePairs) {
        for (const auto& kk : pairs) {
            const Kind k1 = kk[0], k2 = kk[1];
            {
                for (double depth : {1e-3, 1e-5, 1e-7}) {
                    for (int n = 0; n < 20; ++n) {
                        const Piece c1 = randomPiece(g, sc, k1, true);
                        const double t = g.uni(0, kTwoPi);
                        const Piece c2 = touchingPiece(g, c1, t, k2, depth * sc.size, sc);
                        LP want[2];
                        if (!touchCrossings(c1, c2, t, want)) continue;
                        const double apart = double(dist(want[0], want[1]));
                        if (apart < band(sc, 1e-5)) continue; // closer than the offset's rounding allows
                        ++checked;
                        const std::string what = pairName(c1, c2, n, 0, sc) + " depth " + std::to_string(depth);
                        const std::vector<tagDVT2D> got = solvePair(c1, c2, 0);
                        // Where two curves nearly touch, a point's place along them is fixed far
                        // less well than its distance from them: each crossing is told by being
                        // the nearer of the two, and each point must lie on both curves.
                        const double onTol = 1e-8 * std::min(smallestRadius(c1, c2), 1.0) + band(sc, 0.0);
                        for (const LP& w : want) {
                            int copies = 0;
                            for (const tagDVT2D& q : got)
                                copies += dist(lp(q), w) < 0.25 * apart ? 1 : 0;
                            EXPECT_EQ(copies, 1) << what << " crossing (" << double(w.x) << ", " << double(w.y) << ")";
                        }
                        // Nothing else near the touch.
                        const LP mid{(want[0].x + want[1].x) / 2, (want[0].y + want[1].y) / 2};
                        int nearby = 0;
                        for (const tagDVT2D& q : got) {
                            if (dist(lp(q), mid) >= 2 * apart) continue;
                            ++nearby;
                            EXPECT_LT(std::fabs(signedDist(c1, lp(q))), onTol) << what;
                            EXPECT_LT(std::fabs(signedDist(c2, lp(q))), onTol) << what;
                        }
                        EXPECT_EQ(nearby, 2) << what;
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 600);
}

// ---- Lines with ellipses ----

// Lines of any length from a thousandth of the ellipse's size, in any direction, against the
// quadratic of the line and the ellipse: the count and both points, through the crossing
// routine, the line-and-ellipse routine and the curve solver.
TEST(CurveCrossingsAtScale, LinesWithEllipsesOfEverySize) {
    SeededRng g(99);
    for (const Scale& sc : kScalePairs) {
        for (int n = 0; n < 400; ++n) {
            double a, b;
            randomRadii(g, sc.size * 0.1, &a, &b);
            const tagDVT2D c = randomPoint(g, sc, 1);
            const double phi = g.uni(-4, 4);
            const double ang = g.uni(0, kPi), len = std::max(a, b) * std::pow(10.0, g.uni(-3, 1));
            const tagDVT2D p0 = P(c.x + std::max(a, b) * g.uni(-1.5, 1.5), c.y + std::max(a, b) * g.uni(-1.5, 1.5));
            const tagDVT2D ln[2] = {p0, P(p0.x + len * std::cos(ang), p0.y + len * std::sin(ang))};
            // The reference: the line p0 + s w in the ellipse's frame.
            const LD co = std::cos(LD(phi)), si = std::sin(LD(phi));
            const LD qx = (LD(p0.x) - c.x) * co + (LD(p0.y) - c.y) * si, qy = -(LD(p0.x) - c.x) * si + (LD(p0.y) - c.y) * co;
            const LD dx = LD(ln[1].x) - p0.x, dy = LD(ln[1].y) - p0.y, L = std::hypot(dx, dy);
            const LD wx = (dx * co + dy * si) / L, wy = (-dx * si + dy * co) / L;
            const LD A = wx * wx / (LD(a) * a) + wy * wy / (LD(b) * b);
            const LD B = qx * wx / (LD(a) * a) + qy * wy / (LD(b) * b);
            const LD C = qx * qx / (LD(a) * a) + qy * qy / (LD(b) * b) - 1;
            const LD disc = B * B - A * C; // relative to A: (half chord)^2
            const LD halfChord2 = disc / (A * A);
            const LD size2 = LD(std::min(a, b)) * std::min(a, b);
            if (std::fabs(halfChord2) < 1e-4L * size2) continue; // a near touch: either answer
            const int want = disc > 0 ? 2 : 0;
            const std::string what = describe(sc) + " #" + std::to_string(n);
            Piece e;
            e.kind = kEarc;
            e.e = earc(c, a, b, phi, 0, 0, 1);
            Piece l;
            l.l = line(ln[0], ln[1]);
            tagDVT2D out[2];
            const int n1 = kVecCalcCrossLnOv(ln, &c, a, b, phi, out);
            ASSERT_EQ(n1, want) << what << " kVecCalcCrossLnOv";
            // A line within 1e-6 of the smaller radius (up to 1 mm) of a parallel to an axis
            // over the ellipse is crossed as that parallel.
            const LD dev = std::min(std::fabs(wx), std::fabs(wy)) * std::max(a, b);
            const double axisBand = 1e-6 * std::min({1.0, a, b});
            const double onTol = band(sc, 1e-10) + 1e-13 * len + (dev <= axisBand ? double(dev) : 0.0);
            for (int i = 0; i < n1; ++i) {
                EXPECT_LT(std::fabs(signedDist(e, lp(out[i]))), onTol) << what;
                EXPECT_LT(std::fabs(signedDist(l, lp(out[i]))), onTol) << what;
            }
            if (want == 2) {
                EXPECT_GT(dist(lp(out[0]), lp(out[1])), 1e-3 * std::min(a, b)) << what;
            }
            const int n2 = _kGetCrossVtP2LnEl(out, ln, &c, a, b, phi, 0);
            ASSERT_EQ(n2, want) << what << " _kGetCrossVtP2LnEl";
            for (int i = 0; i < n2; ++i) {
                EXPECT_LT(std::fabs(signedDist(e, lp(out[i]))), onTol) << what;
                EXPECT_LT(std::fabs(signedDist(l, lp(out[i]))), onTol) << what;
            }
            EXPECT_EQ(int(solvePair(l, e, 0).size()), want) << what << " _kVecCalcCrossLE";
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// A line that reaches into an ellipse by a millionth of the ellipse's width across it crosses
// it twice; the tangent itself touches once.
TEST(CurveCrossingsAtScale, ShallowLinesThroughEllipsesCrossTwice) {
    SeededRng g(80);
    for (const Scale& sc : kScalePairs) {
        for (int n = 0; n < 200; ++n) {
            double a, b;
            randomRadii(g, sc.size, &a, &b);
            const tagDVT2D c = randomPoint(g, sc, 1);
            const double phi = g.uni(-4, 4), ang = g.uni(0, 2 * kPi);
            const tagDVT2D u{std::cos(ang), std::sin(ang)}, nd{-u.y, u.x};
            // The direction in the ellipse's frame and the distance of the tangent from the centre.
            const double wx = u.x * std::cos(phi) + u.y * std::sin(phi), wy = -u.x * std::sin(phi) + u.y * std::cos(phi);
            const double width = std::sqrt(a * a * wy * wy + b * b * wx * wx);
            const double reach = 2 * std::max(a, b);
            const std::string what = describe(sc) + " #" + std::to_string(n);
            for (double depth : {1e-6 * width, 0.0}) {
                const double d = width - depth;
                const tagDVT2D p0 = P(c.x + d * nd.x - reach * u.x, c.y + d * nd.y - reach * u.y);
                const tagDVT2D ln[2] = {p0, P(p0.x + 2 * reach * u.x, p0.y + 2 * reach * u.y)};
                tagDVT2D out[2];
                const int got = kVecCalcCrossLnOv(ln, &c, a, b, phi, out);
                if (depth == 0.0) {
                    EXPECT_EQ(got, 1) << what << " tangent";
                    continue;
                }
                ASSERT_EQ(got, 2) << what;
                // Both on the line, the chord about 2 sqrt(2 R depth) long.
                for (const tagDVT2D& q : out) {
                    const double off = (q.x - p0.x) * nd.x + (q.y - p0.y) * nd.y;
                    EXPECT_LT(std::fabs(off), band(sc, 1e-9)) << what;
                }
                EXPECT_GT(double(dist(lp(out[0]), lp(out[1]))), 1e-3 * std::min(a, b) * std::sqrt(std::min(a, b) / std::max(a, b)))
                    << what;
            }
        }
    }
}

// ---- Scan lines of ellipses ----

// Horizontal scan lines of ovals and elliptic arcs of every size: two crossings strictly
// between the lowest and highest point, none outside, each on the ellipse; an elliptic arc
// keeps those within its span.
TEST(CurveCrossingsAtScale, ScanLinesOfEllipsesOfEverySize) {
    SeededRng g(5150);
    for (const Scale& sc : kScalePairs) {
        for (int n = 0; n < 400; ++n) {
            double a, b;
            randomRadii(g, sc.size, &a, &b);
            const tagDVT2D c = randomPoint(g, sc, 8);
            const double phi = g.uni(-4, 4);
            const LD half = std::sqrt(LD(a) * a * std::sin(LD(phi)) * std::sin(LD(phi)) +
                                      LD(b) * b * std::cos(LD(phi)) * std::cos(LD(phi)));
            const double rel = g.uni(-1.3, 1.3);
            const double y = double(c.y + rel * half);
            const LD at = (LD(y) - c.y) / half;
            if (std::fabs(std::fabs(at) - 1) < 1e-4L) continue;
            const int want = std::fabs(at) < 1 ? 2 : 0;
            const std::string what = describe(sc) + " #" + std::to_string(n);
            CZlOval oval(c, a, b, phi);
            tagDVT2DMN rec[2];
            const int got = oval.ckCalCrossVt(y, rec);
            ASSERT_EQ(got, want) << what;
            Piece e;
            e.kind = kEarc;
            e.e = earc(c, a, b, phi, 0, 0, 1);
            for (int i = 0; i < got; ++i)
                EXPECT_LT(std::fabs(signedDist(e, LP{rec[i].x, y})), band(sc, 1e-10)) << what;
            if (got == 2) {
                EXPECT_LT(rec[0].x, rec[1].x) << what;
            }
            // A random elliptic arc of the same ellipse keeps the crossings within its span
            // (those clear of its ends: a crossing within 1e-3 of the larger radius from an end
            // counts as at the end).
            const double t0 = g.uni(0, kTwoPi);
            CZlEarc part;
            static_cast<tagZlEARC&>(part) = earc(c, a, b, phi, t0, t0 + g.uni(0.3, 6), g.pick(2));
            Piece pp;
            pp.kind = kEarc;
            pp.e = part;
            int inSpan = 0;
            bool clear = true;
            for (int i = 0; i < got; ++i) {
                const LP x{rec[i].x, y};
                const LD m = inside(pp, x);
                const LD fromEnds = std::min(dist(x, lp(part.vt[1])), dist(x, lp(part.vt[2])));
                clear = clear && std::fabs(m) > 1e-4L && fromEnds > 2e-3L * std::max(a, b);
                inSpan += m > 0 ? 1 : 0;
            }
            if (clear) {
                EXPECT_EQ(part.ckCalCrossVt(y, rec), inSpan) << what << " elliptic arc";
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

} // namespace
