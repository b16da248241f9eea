// A HATCH record as records the walk reads: its boundary paths as LWPOLYLINE, LINE, ARC,
// ELLIPSE and SPLINE records, a solid fill as SOLID trapezoids, and pattern lines as LINE and
// POINT records clipped to the boundary (even-odd rule).
#include "outside/morrit/loader.h"

#include <algorithm>
#include <cmath>

namespace morrit {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// A hatch with more items than this (4194304) before its extended data gives no records at all;
// explodeHatch() tests it before anything is read.
constexpr size_t kMaxPathItems = 1u << 22;
constexpr double kMaxWork = 5e7; // segment tests and dash steps one hatch may take

struct Pt {
    double x = 0.0, y = 0.0;
};

// Items of the hatch record before its extended data, read front to back.
class Cursor {
public:
    // The end is fixed at the start of the extended data, so a group code that also occurs in
    // there cannot be taken for part of the hatch definition.
    Cursor(const Store& st, uint32_t r) : m_st(st), m_r(r), m_n(st.info(r).xdata) {}
    bool atEnd() const { return m_i >= m_n; }
    // At the end the code is -1, which equals no group code asked for here, so the typed readers
    // below fail there without a bounds test of their own.
    int code() const { return atEnd() ? -1 : m_st.codeAt(m_r, m_i); }
    size_t left() const { return m_n - m_i; }
    // Has no end test: callers look at code() first, and what they match is never the -1 of the
    // end.
    Item take() { return m_st.item(m_r, m_i++); }
    // Takes the item only if its code matches. Otherwise neither the position nor *v changes, so a
    // caller can try an optional group and keep the default it put in *v.
    bool real(int c, double* v) {
        if (code() != c) return false;
        *v = take().real;
        return true;
    }
    bool integer(int c, int64_t* v) {
        if (code() != c) return false;
        *v = take().integer;
        return true;
    }
    // The y group has the x group's code plus 10. If x matches and y does not, x is already
    // consumed, so a false result for a required point has to end the reading.
    bool point(int c, Pt* p) { return real(c, &p->x) && real(c + 10, &p->y); }
    // Without such a code ahead this runs to the end of the items, and the reads that follow fail.
    // Search on a copy when the group may be missing and later ones are still wanted.
    void skipTo(int c) {
        while (!atEnd() && code() != c) ++m_i;
    }

private:
    const Store& m_st;
    uint32_t m_r;
    size_t m_n;
    size_t m_i = 0;
};

// One piece of a boundary path. After readEdge() the angles or parameters run counter-clockwise
// from start to end whatever the file said; reversed alone remembers that the boundary passes the
// piece the other way.
struct Edge {
    int type = 0; // 1 line, 2 arc, 3 ellipse, 4 spline
    Pt a, b;      // line ends; arc/ellipse centre (a) and major axis (b)
    double radius = 0, start = 0, end = 0; // arc: degrees (ccw); ellipse: parameters (ccw)
    bool reversed = false; // the boundary runs from end to start (clockwise)
    double ratio = 1;
    int degree = 3;
    std::vector<double> knots, weights;
    std::vector<Pt> ctrl;
};

// Either verts and bulges are filled, one bulge for each vertex, or edges. The loops over verts
// index bulges without a test, so the two must grow together.
struct Path {
    bool polyline = false;
    bool closed = true;
    std::vector<Pt> verts;
    std::vector<double> bulges;
    std::vector<Edge> edges;
};

// Angle seen from the centre to the parameter of x = cos t, y = ratio * sin t. With ratio 0.5, 45
// degrees becomes atan2(1.414, 0.707), about 63.4 degrees. Using atan2 keeps the quadrant, and a
// ratio of 0 is replaced by a tiny one so that nothing is divided by zero.
double angleToParam(double ratio, double angleRad) {
    return std::atan2(std::sin(angleRad) / (ratio == 0.0 ? 1e-12 : ratio), std::cos(angleRad));
}

// Reads one edge in the fixed order of its groups. False means a required group is missing or the
// type is unknown, and the caller then gives up the whole hatch, since the start of the next edge
// is no longer known.
bool readEdge(Cursor& c, Edge& e) {
    int64_t type = 0;
    if (!c.integer(72, &type)) return false;
    e.type = int(type);
    int64_t ccw = 1;
    switch (type) {
    case 1:
        return c.point(10, &e.a) && c.point(11, &e.b);
    case 2: {
        if (!c.point(10, &e.a) || !c.real(40, &e.radius) || !c.real(50, &e.start) || !c.real(51, &e.end))
            return false;
        // A missing direction group leaves ccw at 1, so the edge counts as counter-clockwise.
        c.integer(73, &ccw);
        // Clockwise angles are measured the other way round, so they are mirrored and swapped. A
        // stored 0 to 90 becomes 270 to 360 with reversed set: the same piece, now described
        // counter-clockwise.
        if (!ccw) {
            const double s = e.start;
            e.start = 360.0 - e.end;
            e.end = 360.0 - s;
            e.reversed = true;
        }
        return true;
    }
    case 3: {
        double s = 0, t = 0;
        if (!c.point(10, &e.a) || !c.point(11, &e.b) || !c.real(40, &e.ratio) || !c.real(50, &s) ||
            !c.real(51, &t))
            return false;
        c.integer(73, &ccw);
        if (!ccw) {
            const double k = s;
            s = 360.0 - t;
            t = 360.0 - k;
            e.reversed = true;
        }
        e.start = angleToParam(e.ratio, s * kDegree);
        e.end = angleToParam(e.ratio, t * kDegree);
        // atan2 gives values from -pi to pi, so an end past the half turn may come out below the
        // start. One turn more puts it behind the start again, and a full ellipse, 0 to 360
        // degrees, gets a sweep of a whole turn instead of none.
        if (e.end <= e.start) e.end += 2 * kPi;
        return true;
    }
    case 4: {
        int64_t degree = 3, rational = 0, periodic = 0, nk = 0, nc = 0;
        if (!c.integer(94, &degree)) return false;
        // Both flags are read just to get past them: whether the spline is rational is decided in
        // emitBoundary() from the weights really found.
        c.integer(73, &rational);
        c.integer(74, &periodic);
        if (!c.integer(95, &nk) || !c.integer(96, &nc)) return false;
        // Counts are checked against the items left before anything is allocated.
        if (nk < 0 || nc < 0 || size_t(nk) > c.left() || size_t(nc) * 2 > c.left()) return false;
        e.degree = int(degree);
        e.knots.reserve(size_t(nk));
        for (int64_t i = 0; i < nk; ++i) {
            double k = 0;
            if (!c.real(40, &k)) return false;
            e.knots.push_back(k);
        }
        e.ctrl.reserve(size_t(nc));
        for (int64_t i = 0; i < nc; ++i) {
            Pt p;
            if (!c.point(10, &p)) return false;
            e.ctrl.push_back(p);
            double w = 1;
            // Weights are optional per control point, so there may be fewer weights than points;
            // emitBoundary() compares the two counts before it uses them.
            if (c.real(42, &w)) e.weights.push_back(w);
        }
        int64_t nf = 0;
        if (c.integer(97, &nf)) {
            if (nf < 0 || size_t(nf) * 2 > c.left()) return false;
            for (int64_t i = 0; i < nf; ++i) {
                Pt p;
                if (!c.point(11, &p)) return false;
            }
            Pt t;
            c.point(12, &t);
            c.point(13, &t);
        }
        return true;
    }
    default:
        return false;
    }
}

// Reads one boundary path with the cursor on its group 92. Bit 2 of the flags tells the two
// layouts apart: a vertex list with bulges, or a list of typed edges.
bool readPath(Cursor& c, Path& p) {
    int64_t flags = 0;
    if (!c.integer(92, &flags)) return false;
    p.polyline = (flags & 2) != 0;
    if (p.polyline) {
        int64_t hasBulge = 0, closed = 1, n = 0;
        c.integer(72, &hasBulge);
        c.integer(73, &closed);
        // A vertex takes at least two items, so a count that the remaining items cannot hold is
        // refused before memory is reserved for it. The edge count below is treated the same way
        // with three items an edge.
        if (!c.integer(93, &n) || n < 0 || size_t(n) * 2 > c.left()) return false;
        p.closed = true; // a boundary is closed whatever its flag says
        p.verts.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i) {
            Pt v;
            if (!c.point(10, &v)) return false;
            double b = 0;
            c.real(42, &b);
            p.verts.push_back(v);
            p.bulges.push_back(b);
        }
    } else {
        int64_t n = 0;
        if (!c.integer(93, &n) || n < 0 || size_t(n) * 3 > c.left()) return false;
        p.edges.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i) {
            Edge e;
            if (!readEdge(c, e)) return false;
            p.edges.push_back(std::move(e));
        }
    }
    int64_t sources = 0;
    // The number of source objects is not relied on: the 330 groups are passed over for as long as
    // they follow, which leaves the cursor at the next path or at the hatch's later groups.
    if (c.integer(97, &sources))
        while (c.code() == 330) c.take();
    return true;
}

// Appends points from a0 to a1 (radians, either direction) at most 5 degrees apart, as long as 720
// steps suffice: 92 degrees give 18.4, so 19 steps. A sweep that is not a number falls to one
// step. With first false the point at a0 is left out because the caller has already added it.
void flattenArc(Pt centre, double r, double a0, double a1, std::vector<Pt>& out, bool first) {
    const double sweep = a1 - a0;
    const double want = std::ceil(std::fabs(sweep) / (5.0 * kDegree));
    const int steps = want >= 1.0 && want <= 720.0 ? int(want) : want > 720.0 ? 720 : 1;
    for (int i = first ? 0 : 1; i <= steps; ++i) {
        const double a = a0 + sweep * double(i) / double(steps);
        out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
}

// The path as one closed polygon.
std::vector<Pt> flatten(const Path& p) {
    // Each piece adds its start and inner points but not its end, which is the start of the next
    // piece. The last point is not a copy of the first either: explodeHatch() closes the polygon
    // by wrapping the index.
    std::vector<Pt> out;
    if (p.polyline) {
        const size_t n = p.verts.size();
        for (size_t i = 0; i < n; ++i) {
            const Pt a = p.verts[i], b = p.verts[(i + 1) % n];
            out.push_back(a);
            const double bulge = p.bulges[i];
            if (bulge == 0.0 || (i + 1 == n && !p.closed)) continue;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double chord = std::hypot(dx, dy);
            if (chord == 0.0) continue;
            // A bulge is the tangent of a quarter of the arc's angle, positive for
            // counter-clockwise. Bulge 1 gives theta = pi, r = chord / 2 and h = 0: a half circle
            // centred on the middle of the chord.
            const double theta = 4.0 * std::atan(bulge);
            const double r = chord / (2.0 * std::sin(theta / 2.0));
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            const double h = r * std::cos(theta / 2.0);
            // The centre lies h along the chord's left normal from its middle. For a negative
            // bulge r and h are negative too, which puts the centre on the right without a
            // separate case.
            const Pt centre{mx - dy / chord * h, my + dx / chord * h};
            const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
            std::vector<Pt> arc;
            flattenArc(centre, std::fabs(r), a0, a0 + theta, arc, false);
            if (!arc.empty()) arc.pop_back(); // the next vertex follows
            out.insert(out.end(), arc.begin(), arc.end());
        }
        return out;
    }
    for (const Edge& e : p.edges) {
        switch (e.type) {
        case 1:
            out.push_back(e.a);
            break;
        case 2: {
            // The sweep in (0, 360]: whole turns are dropped at once. Points go in the order
            // the boundary runs.
            double sweep = std::fmod(e.end - e.start, 360.0);
            // From 350 to 10 the difference is -340, which becomes a sweep of 20. Equal angles
            // give 0 and so a full circle.
            if (!(sweep > 0.0)) sweep += 360.0;
            if (!std::isfinite(sweep)) sweep = 360.0;
            const double a0 = e.reversed ? e.start + sweep : e.start, a1 = e.reversed ? e.start : e.start + sweep;
            flattenArc(e.a, e.radius, a0 * kDegree, a1 * kDegree, out, true);
            // Drops the arc's end point, which the next edge brings as its start. There is one to
            // drop, as flattenArc() adds at least two points when first is true.
            out.pop_back();
            break;
        }
        case 3: {
            const double major = std::hypot(e.b.x, e.b.y);
            const double rot = std::atan2(e.b.y, e.b.x);
            const int steps = 72;
            // A reversed ellipse is walked from end to start, so its points join those of the
            // neighbouring edges in boundary order.
            const double t0 = e.reversed ? e.end : e.start, t1 = e.reversed ? e.start : e.end;
            for (int i = 0; i < steps; ++i) {
                const double t = t0 + (t1 - t0) * double(i) / double(steps);
                const double x = major * std::cos(t), y = major * e.ratio * std::sin(t);
                out.push_back({e.a.x + x * std::cos(rot) - y * std::sin(rot),
                               e.a.y + x * std::sin(rot) + y * std::cos(rot)});
            }
            break;
        }
        case 4:
            for (const Pt& c : e.ctrl) out.push_back(c); // the control polygon
            break;
        default:
            break;
        }
    }
    return out;
}

// Makes the new records. Between begin() and end() the caller adds the groups of that one record;
// when begin() returns false nothing was opened and end() must not be called. The number of
// records made stays within the budget, and each one is listed and marked as made from the hatch.
class Emitter {
public:
    Emitter(Store& st, uint32_t hatch, std::vector<uint32_t>& list, size_t budget)
        : m_st(st), m_hatch(hatch), m_head(commonHeader(st, hatch)), m_list(list), m_budget(budget) {}
    // Reserved records count as if already made. With a budget of 10 and 3 reserved, the fill and
    // pattern stop after 7 records, and reserve(0) then frees the last 3 for the boundary.
    bool full() const { return m_count + m_reserved >= m_budget; }
    // Keeps room for n records to come (the boundary's) while the fill and pattern are made.
    void reserve(size_t n) { m_reserved = n; }
    bool begin(int kind, std::string_view type) {
        if (full()) return false;
        m_rec = m_st.beginRecord(kind, type);
        addItems(m_st, m_head);
        return true;
    }
    void end() {
        m_st.endRecord();
        m_st.markMadeFrom(m_rec, m_hatch);
        m_list.push_back(m_rec);
        ++m_count;
    }
    void point(int code, Pt p) {
        m_st.addReal(code, p.x);
        m_st.addReal(code + 10, p.y);
        m_st.addReal(code + 20, 0.0);
    }
    void line(Pt a, Pt b) {
        if (!begin(kLine, "LINE")) return;
        point(10, a);
        point(11, b);
        end();
    }
    Store& st() { return m_st; }

private:
    Store& m_st;
    uint32_t m_hatch;
    std::vector<Item> m_head; // the hatch's common header, copied into every record made
    std::vector<uint32_t>& m_list;
    size_t m_budget;
    size_t m_reserved = 0;
    size_t m_count = 0;
    uint32_t m_rec = 0;
};

// Writes a vertex path as one closed LWPOLYLINE and an edge path as one record per edge. Arcs and
// ellipses are written from start to end without regard to reversed, because those records run
// counter-clockwise by definition.
void emitBoundary(Emitter& em, const Path& p) {
    Store& st = em.st();
    if (p.polyline) {
        if (!em.begin(kLwpolyline, "LWPOLYLINE")) return;
        st.addInt(90, int64_t(p.verts.size()));
        st.addInt(70, 1);
        for (size_t i = 0; i < p.verts.size(); ++i) {
            st.addReal(10, p.verts[i].x);
            st.addReal(20, p.verts[i].y);
            if (p.bulges[i] != 0.0) st.addReal(42, p.bulges[i]);
        }
        em.end();
        return;
    }
    for (const Edge& e : p.edges) {
        switch (e.type) {
        case 1:
            em.line(e.a, e.b);
            break;
        case 2:
            if (!em.begin(kArc, "ARC")) return;
            em.point(10, e.a);
            st.addReal(40, e.radius);
            st.addReal(50, e.start);
            st.addReal(51, e.end);
            em.end();
            break;
        case 3:
            if (!em.begin(kEllipse, "ELLIPSE")) return;
            em.point(10, e.a);
            em.point(11, e.b);
            st.addReal(40, e.ratio);
            st.addReal(41, e.start);
            st.addReal(42, e.end);
            em.end();
            break;
        case 4: {
            if (!em.begin(kSpline, "SPLINE")) return;
            // Weights are written only when every control point has one; otherwise the curve goes
            // out as not rational, since a partial list could not be matched to the points.
            const bool rational = !e.weights.empty() && e.weights.size() == e.ctrl.size();
            st.addInt(70, 8 | (rational ? 4 : 0));
            st.addInt(71, e.degree);
            st.addInt(72, int64_t(e.knots.size()));
            st.addInt(73, int64_t(e.ctrl.size()));
            st.addInt(74, 0);
            for (double k : e.knots) st.addReal(40, k);
            for (size_t i = 0; i < e.ctrl.size(); ++i) {
                em.point(10, e.ctrl[i]);
                if (rational) st.addReal(41, e.weights[i]);
            }
            em.end();
            break;
        }
        default:
            break;
        }
    }
}

struct Seg {
    Pt a, b;
    size_t loop; // the boundary path it belongs to
};

// Which nesting depths are filled: style 0 odd depths, 1 the outermost area only, 2 all.
bool filled(int style, int depth) {
    // For a square with a smaller square inside, the ring has depth 1 and the inner area depth 2.
    // Styles 0 and 1 fill the ring, style 2 fills both. A third square inside, at depth 3, is
    // filled by style 0 but not by style 1.
    if (style == 1) return depth == 1;
    if (style == 2) return depth >= 1;
    return depth % 2 == 1;
}

// Crossings of one scan line, sorted along it, as the filled intervals between them. A point
// is as deep as the number of paths it is inside of.
struct Crossing {
    double at;
    size_t loop;
};
template <typename OnInterval>
void filledIntervals(std::vector<Crossing>& xs, size_t loops, int style, OnInterval onInterval) {
    // The callback gets indices into xs as sorted here, not in the order the crossings were
    // collected.
    std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.at < r.at; });
    // One flag per path, switched at each crossing of that path. Crossings at 0 and 10 of path 0
    // and at 3 and 7 of path 1 give depths 1, 2, 1, so style 0 reports 0 to 3 and 7 to 10.
    std::vector<char> inside(loops, 0);
    int depth = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        char& in = inside[xs[i].loop];
        in = char(!in);
        depth += in ? 1 : -1;
        if (filled(style, depth) && !onInterval(i, i + 1)) return;
    }
}

// Trapezoids of the filled area, one SOLID each.
// Work left to a hatch (segment tests and dash steps): what would take more than is left is
// not begun.
class Work {
public:
    explicit Work(double left) : m_left(left) {}
    bool spend(double n) {
        // Written as a negated comparison so that an amount that is not a number is refused as
        // well. A refusal takes nothing, so a smaller request may still succeed later.
        if (!(n <= m_left)) return false;
        m_left -= n;
        return true;
    }
    double left() const { return m_left; }

private:
    double m_left;
};

// Cuts the area into horizontal bands at every distinct vertex height. No segment ends inside a
// band, so a segment either spans the whole band or is left out of it, and neighbouring sides
// bound a trapezoid.
void emitSolid(Emitter& em, const std::vector<Seg>& segs, size_t loops, int style, Work& work) {
    std::vector<double> ys;
    for (const Seg& s : segs) {
        ys.push_back(s.a.y);
        ys.push_back(s.b.y);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    if (!work.spend(double(ys.size()) * double(segs.size()))) return; // boundaries only
    struct Side {
        double mid, bottom, top;
        size_t loop;
    };
    std::vector<Side> sides;
    std::vector<char> inside(loops, 0);
    for (size_t k = 0; k + 1 < ys.size() && !em.full(); ++k) {
        const double y0 = ys[k], y1 = ys[k + 1], ym = (y0 + y1) / 2;
        sides.clear();
        for (const Seg& s : segs) {
            const double lo = std::min(s.a.y, s.b.y), hi = std::max(s.a.y, s.b.y);
            // Horizontal segments bound no band sideways, and leaving them out also keeps the
            // division in at() away from zero.
            if (lo > y0 || hi < y1 || lo == hi) continue;
            auto at = [&](double y) { return s.a.x + (s.b.x - s.a.x) * (y - s.a.y) / (s.b.y - s.a.y); };
            sides.push_back({at(ym), at(y0), at(y1), s.loop});
        }
        // Ordered at half height because sides often meet at the top or bottom of a band, where
        // they would tie. For the triangle (0,0), (4,0), (2,2) the sides have mid 1 and 3 but the
        // same top, 2.
        std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) { return l.mid < r.mid; });
        std::fill(inside.begin(), inside.end(), 0);
        int depth = 0;
        for (size_t i = 0; i + 1 < sides.size(); ++i) {
            char& in = inside[sides[i].loop];
            in = char(!in);
            depth += in ? 1 : -1;
            if (!filled(style, depth)) continue;
            if (!em.begin(kSolid, "SOLID")) return;
            em.point(10, {sides[i].bottom, y0});
            em.point(11, {sides[i + 1].bottom, y0});
            // The third corner lies above the first, not above the second: a SOLID takes its last
            // two corners crosswise, and the other order would draw a bow tie.
            em.point(12, {sides[i].top, y1});
            em.point(13, {sides[i + 1].top, y1});
            em.end();
        }
    }
}

struct PatternLine {
    double angle = 0;
    Pt base, offset;
    std::vector<double> dashes;
};

// Lays out one family of parallel lines: finds which line numbers can meet the boundary, cuts each
// line at the segments, and draws the filled intervals whole or dashed. Line k passes through base
// + k * offset.
void emitPattern(Emitter& em, const std::vector<Seg>& segs, size_t loops, int style, const PatternLine& pl,
                 size_t budget, Work& work) {
    const double a = pl.angle * kDegree;
    const Pt d{std::cos(a), std::sin(a)};
    const Pt n{-d.y, d.x};
    // Distance between neighbouring lines, measured across them. It may be negative. Near zero the
    // lines would coincide and the line numbers below would grow without limit, so such a family
    // gives nothing.
    const double spacing = pl.offset.x * n.x + pl.offset.y * n.y;
    if (!(std::fabs(spacing) > 1e-12) || segs.empty()) return;
    double tmin = HUGE_VAL, tmax = -HUGE_VAL;
    for (const Seg& s : segs) {
        for (Pt p : {s.a, s.b}) {
            const double t = (p.x - pl.base.x) * n.x + (p.y - pl.base.y) * n.y;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
    }
    // With base (0,0), angle 0, offset (0,3) and a boundary from y = 0 to 10, k runs from 0 to 4.
    // The inner min and max are needed because a negative spacing swaps the two quotients.
    double k0 = std::floor(std::min(tmin / spacing, tmax / spacing));
    double k1 = std::ceil(std::max(tmin / spacing, tmax / spacing));
    // More lines than the hatch may give, or more work than a hatch may take.
    if (!(k1 - k0 < double(budget)) || !work.spend((k1 - k0 + 1) * double(segs.size()))) return;
    double period = 0;
    for (double v : pl.dashes) period += std::fabs(v);
    const double shift = pl.offset.x * d.x + pl.offset.y * d.y; // dash shift per line
    std::vector<Crossing> us;
    // Lines are counted, not stepped by adding 1 to k: far from the origin k + 1 == k.
    const size_t lineCount = size_t(k1 - k0) + 1;
    bool stop = false;
    for (size_t line = 0; line < lineCount && !stop && !em.full(); ++line) {
        const double k = k0 + double(line);
        const Pt o{pl.base.x + k * pl.offset.x, pl.base.y + k * pl.offset.y};
        us.clear();
        for (const Seg& s : segs) {
            const double sa = (s.a.x - o.x) * n.x + (s.a.y - o.y) * n.y;
            const double sb = (s.b.x - o.x) * n.x + (s.b.y - o.y) * n.y;
            if ((sa > 0) == (sb > 0)) continue; // half-open: a vertex on the line counts once
            // The two ends are on different sides here, so sa - sb is not zero and f lies between
            // 0 and 1.
            const double f = sa / (sa - sb);
            const Pt x{s.a.x + (s.b.x - s.a.x) * f, s.a.y + (s.b.y - s.a.y) * f};
            us.push_back({(x.x - o.x) * d.x + (x.y - o.y) * d.y, s.loop});
        }
        auto at = [&](double u) { return Pt{o.x + d.x * u, o.y + d.y * u}; };
        filledIntervals(us, loops, style, [&](size_t i, size_t j) {
            const double u0 = us[i].at, u1 = us[j].at;
            if (pl.dashes.empty() || !(period > 1e-12)) {
                em.line(at(u0), at(u1));
                return !em.full();
            }
            // More dash periods in one interval than records allowed: the whole family is given
            // up, not just this line.
            if ((u1 - u0) / period > double(budget)) {
                stop = true;
                return false;
            }
            // Dash pattern anchored at the line's origin, shifted along each successive line.
            const double phase = std::fmod(k * shift, period);
            // Starts at the last period boundary at or before u0. For dashes 0.5, -0.25 (period
            // 0.75), phase 0 and u0 = 1 that is 0.75, and the first dash, 0.75 to 1.25, is clipped
            // to 1 to 1.25.
            double u = std::floor((u0 - phase) / period) * period + phase;
            while (u < u1 && !em.full()) {
                const double before = u;
                for (double v : pl.dashes) {
                    if (!work.spend(1)) {
                        stop = true;
                        return false;
                    }
                    const double s = u, e = u + std::fabs(v);
                    // Zero is a dot, a positive value a dash and a negative one a gap, which just
                    // moves u on.
                    if (v == 0) {
                        if (s >= u0 && s <= u1 && em.begin(kPoint, "POINT")) {
                            em.point(10, at(s));
                            em.end();
                        }
                    } else if (v > 0) {
                        const double cs = std::max(s, u0), ce = std::min(e, u1);
                        if (ce > cs) em.line(at(cs), at(ce));
                    }
                    u = e;
                    if (u >= u1) break;
                }
                // Dashes below the rounding step at this coordinate: the pattern cannot be
                // laid out here, and the position would never reach the interval's end.
                if (!(u > before)) return true;
            }
            return !em.full();
        });
    }
}

// The boundary and pattern of a hatch whose extrusion is (0, 0, -1), in world coordinates:
// the object coordinate system's x axis is then the world's -x (the arbitrary-axis rule).
void mirrorX(std::vector<Path>& bounds, std::vector<PatternLine>& lines) {
    // Mirroring turns the sense of rotation, so besides the x values the bulges change sign, and
    // arc and ellipse ranges are negated and swapped to stay counter-clockwise. An arc from 0 to
    // 90 becomes 90 to 180.
    const auto flip = [](Pt& p) { p.x = -p.x; };
    for (Path& p : bounds) {
        for (Pt& v : p.verts) flip(v);
        for (double& b : p.bulges) b = -b;
        for (Edge& e : p.edges) {
            flip(e.a);
            switch (e.type) {
            case 1:
                flip(e.b);
                break;
            case 2: {
                const double s = e.start;
                e.start = 180.0 - e.end;
                e.end = 180.0 - s;
                e.reversed = !e.reversed;
                break;
            }
            case 3: {
                flip(e.b);
                const double s = e.start;
                e.start = -e.end;
                e.end = -s;
                e.reversed = !e.reversed;
                break;
            }
            case 4:
                for (Pt& c : e.ctrl) flip(c);
                break;
            default:
                break;
            }
        }
    }
    for (PatternLine& pl : lines) {
        pl.angle = 180.0 - pl.angle;
        flip(pl.base);
        flip(pl.offset);
    }
}

} // namespace

// Reads the whole definition first and makes records afterwards, so a path that cannot be read
// leaves list and *workLeft untouched. The new records are appended to list: fill, then pattern,
// then boundary. workLeft may be null; otherwise it is lowered by the work spent here.
void explodeHatch(Store& st, uint32_t hatch, std::vector<uint32_t>& list, size_t maxRecords, double* workLeft) {
    Cursor c(st, hatch);
    if (maxRecords == 0 || st.info(hatch).xdata > kMaxPathItems) return;
    int64_t solid = 0, paths = 0;
    c.skipTo(70);
    c.integer(70, &solid);
    c.skipTo(91);
    if (!c.integer(91, &paths) || paths < 0 || size_t(paths) > c.left()) return;
    std::vector<Path> bounds;
    for (int64_t i = 0; i < paths; ++i) {
        Path p;
        if (!readPath(c, p)) return; // a malformed hatch gives nothing
        bounds.push_back(std::move(p));
    }
    int64_t style = 0;
    {
        // The style is looked for with a copy, since a search for a missing group 75 would carry
        // the cursor to the end and lose the pattern lines.
        Cursor look = c;
        look.skipTo(75);
        look.integer(75, &style);
    }
    std::vector<PatternLine> lines;
    int64_t count = 0;
    c.skipTo(78);
    if (!solid && c.integer(78, &count) && count > 0 && size_t(count) <= c.left()) {
        for (int64_t i = 0; i < count; ++i) {
            PatternLine pl;
            int64_t nd = 0;
            // A pattern line cut short ends the reading, but the complete lines before it are
            // still drawn.
            if (!c.real(53, &pl.angle) || !c.real(43, &pl.base.x) || !c.real(44, &pl.base.y) ||
                !c.real(45, &pl.offset.x) || !c.real(46, &pl.offset.y))
                break;
            if (c.integer(79, &nd)) {
                if (nd < 0 || size_t(nd) > c.left()) break;
                for (int64_t k = 0; k < nd; ++k) {
                    double v = 0;
                    if (!c.real(49, &v)) break;
                    pl.dashes.push_back(v);
                }
            }
            lines.push_back(std::move(pl));
        }
    }

    if (const std::optional<Item> z = st.first(hatch, 230); z && z->type == ItemType::Real && z->real < 0) {
        const std::optional<Item> x = st.first(hatch, 210), y = st.first(hatch, 220);
        const double nx = x ? x->real : 0.0, ny = y ? y->real : 0.0;
        // Only an extrusion straight down counts, with x and y below a millionth of z's size. With
        // any other direction the coordinates stay as read.
        if (std::fabs(nx) < 1e-6 * -z->real && std::fabs(ny) < 1e-6 * -z->real) mirrorX(bounds, lines);
    }

    Emitter em(st, hatch, list, maxRecords);
    std::vector<Seg> segs;
    size_t loops = 0;
    for (const Path& p : bounds) {
        const std::vector<Pt> poly = flatten(p);
        for (size_t i = 0; poly.size() >= 2 && i < poly.size(); ++i) {
            segs.push_back({poly[i], poly[(i + 1) % poly.size()], loops});
        }
        // Counted for a path without usable points too, so that loops equals the number of paths
        // and each Seg::loop is a valid index into the inside flags.
        ++loops;
    }
    // The hatch's own share of the work, and no more than the load has left.
    const double share = std::min(kMaxWork, workLeft ? *workLeft : kMaxWork);
    Work work(share);
    size_t boundaryRecords = 0;
    for (const Path& p : bounds) boundaryRecords += p.polyline ? 1 : p.edges.size();
    // The room for the boundary is set aside before the fill and pattern, which could otherwise
    // use up maxRecords and leave the hatch without its outline.
    em.reserve(boundaryRecords);
    if (solid) emitSolid(em, segs, loops, int(style), work);
    for (const PatternLine& pl : lines) emitPattern(em, segs, loops, int(style), pl, maxRecords, work);
    if (workLeft) *workLeft -= share - work.left();
    em.reserve(0);
    for (const Path& p : bounds) emitBoundary(em, p);
}

} // namespace morrit
