// Division of curves into pieces.

#include "db/geom/divide.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/geom/construct_util.h"
#include "db/geom/curve_cross.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"

#include <cmath>
#include <numbers>

using namespace construct;

namespace {

constexpr double kTwoPiDivide = 2 * std::numbers::pi;
constexpr int kCrossCap = 100; // crossings the dispatcher can return

// The geometry of a curve to divide: its kind, centre, radii, axis angle, direction and
// counter-clockwise ends (the line's ends as they stand).
struct Src {
    int kind = 0;
    tagDVT2D c{}, s{}, e{};
    double a = 0, b = 0, phi = 0;
    int dir = 1;
};

bool srcOf(CZlEnt* ent, Src& g) {
    g.kind = kindOf(ent);
    switch (g.kind) {
    case 1:
        if (auto* l = dynamic_cast<CZlLine*>(ent)) {
            g.s = l->vt[0];
            g.e = l->vt[1];
            return true;
        }
        return false;
    case 3:
        if (auto* c = dynamic_cast<CZlCirc*>(ent)) {
            g.c = c->vc;
            g.a = g.b = c->r;
            return true;
        }
        return false;
    case 4:
        if (auto* a = dynamic_cast<CZlArc*>(ent)) {
            g.c = a->vt[0];
            g.a = g.b = a->r;
            g.dir = a->dir;
            g.s = a->dir == 1 ? a->vt[1] : a->vt[2];
            g.e = a->dir == 1 ? a->vt[2] : a->vt[1];
            return true;
        }
        return false;
    case 5:
        if (auto* o = dynamic_cast<CZlOval*>(ent)) {
            g.c = o->vc;
            g.a = o->a;
            g.b = o->b;
            g.phi = o->angle;
            return true;
        }
        return false;
    case 6:
        if (auto* e = dynamic_cast<CZlEarc*>(ent)) {
            g.c = e->vt[0];
            g.a = e->a;
            g.b = e->b;
            g.phi = e->angle;
            g.dir = e->dir;
            g.s = e->dir == 1 ? e->vt[1] : e->vt[2];
            g.e = e->dir == 1 ? e->vt[2] : e->vt[1];
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Pieces made by one call: appended to the caller's list, removed and deleted again on failure.
class Pieces {
public:
    explicit Pieces(std::vector<CZlEnt*>& out) : m_out(out), m_first(out.size()) {}
    ~Pieces() {
        if (m_ok) return;
        for (size_t i = m_first; i < m_out.size(); ++i)
            if (m_out[i]) m_out[i]->ckDel();
        m_out.resize(m_first);
    }
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;

    // The piece of the source from p to q (counter-clockwise for round kinds) in direction dir.
    void add(const Src& g, const tagDVT2D& p, const tagDVT2D& q, int dir) {
        if (g.kind == 1) {
            m_out.push_back(new CZlLine(_CZlEntAttr{}, p, q));
        } else if (g.kind == 3 || g.kind == 4) {
            auto* a = new CZlArc();
            _kVecCalcSetArc(&g.c, &p, &q, g.a, dir, a);
            m_out.push_back(a);
        } else {
            auto* e = new CZlEarc();
            _kVecCalcSetEarc(&g.c, &p, &q, g.a, g.b, g.phi, dir, e);
            m_out.push_back(e);
        }
    }
    int count() const { return static_cast<int>(m_out.size() - m_first); }
    // Keeps the pieces; returns their number.
    int keep() {
        m_ok = true;
        return count();
    }

private:
    std::vector<CZlEnt*>& m_out;
    size_t m_first;
    bool m_ok = false;
};

bool onSpan(const Src& g, const tagDVT2D& p) {
    return kVecCalcCheckArcRad(&p, &g.c, &g.s, &g.e) != 0;
}

// Moves p onto the full curve along the ray from the centre; false when p is at the centre.
bool moveOnto(const Src& g, tagDVT2D& p) {
    if (g.kind == 3 || g.kind == 4) return kVecCalcMoveCarcPnt(&p, &g.c, g.a) != 0;
    return kVecCalcMoveElpsPnt(&p, &g.c, g.a, g.b, g.phi) != 0;
}

tagDVT2D reflect(const tagDVT2D& c, const tagDVT2D& p) {
    return {2 * c.x - p.x, 2 * c.y - p.y};
}

// Counter-clockwise angle at c from the direction of s to that of p, a full turn counting as 0.
double angleFrom(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& p) {
    const double a = _kVecCalcAngle3P(&c, &s, &p);
    return a >= kTwoPiDivide ? 0.0 : a;
}

// The crossings of the full curve with the cutter's full curve that lie within the cutter's
// span; when exactly one does, the outside one angularly nearest to an end of the cutter joins it.
void filterBySpan(const Src& cut, const std::vector<tagDVT2D>& all, std::vector<tagDVT2D>& pts) {
    std::vector<tagDVT2D> outside;
    for (const tagDVT2D& p : all) (onSpan(cut, p) ? pts : outside).push_back(p);
    if (pts.size() != 1 || outside.empty()) return;
    size_t best = 0;
    double bestA = 1e300;
    for (size_t i = 0; i < outside.size(); ++i) {
        const double a = std::min(angleFrom(cut.c, cut.e, outside[i]), angleFrom(cut.c, outside[i], cut.s));
        if (a < bestA) {
            bestA = a;
            best = i;
        }
    }
    pts.push_back(outside[best]);
}

// The crossings of two entities (range flag set) into pts; false for unsupported kinds.
bool crossEnt(CZlEnt* a, CZlEnt* b, std::vector<tagDVT2D>& pts) {
    std::vector<tagDVT2D> buf(kCrossCap);
    uint16_t n = 0;
    if (!_kVecCalcCrossEnt(a, b, &n, buf.data(), 1)) return false;
    if (n > kCrossCap) n = kCrossCap;
    pts.assign(buf.begin(), buf.begin() + n);
    return true;
}

// The cut points of a circle or an oval by the cutter.
bool closedCutPoints(CZlEnt* ent, const Src& g, CZlEnt* cutter, std::vector<tagDVT2D>& pts) {
    Src cut;
    if (!srcOf(cutter, cut)) return false;
    const bool round = g.kind == 3;
    switch (cut.kind) {
    case 1: {
        tagDVT2D x[2];
        const tagDVT2D ln[2] = {cut.s, cut.e};
        const uint16_t n = round ? kVecCalcCrossLnCr(&g.c, g.a, ln, x) : kVecCalcCrossLnOv(ln, &g.c, g.a, g.b, g.phi, x);
        tagZlLINE rec;
        rec.vt[0] = cut.s;
        rec.vt[1] = cut.e;
        bool hit = false;
        for (int i = 0; i < n; ++i) {
            const double t = _kVecCalcGetLineT(&rec, &x[i]);
            if (t >= 0 && t <= 1) hit = true;
        }
        if (hit) pts.assign(x, x + n);
        return true;
    }
    case 3:
    case 5:
        return crossEnt(ent, cutter, pts);
    case 4:
        if (round) {
            tagDVT2D x[2];
            const uint16_t n = kVecCalcCross2Cir(&g.c, g.a, &cut.c, cut.a, x);
            pts.assign(x, x + n);
            return true;
        }
        [[fallthrough]];
    case 6: {
        // The full carrier of the cutter, then its span.
        std::vector<tagDVT2D> all;
        if (cut.kind == 4) {
            CZlCirc full(cut.c, cut.a);
            if (!crossEnt(ent, &full, all)) return false;
        } else {
            CZlOval full(cut.c, cut.a, cut.b, cut.phi);
            if (!crossEnt(ent, &full, all)) return false;
        }
        filterBySpan(cut, all, pts);
        return true;
    }
    default:
        return false;
    }
}

// Ascending selection sort by key: the current slot exchanged with each later point of
// strictly smaller key.
void sortByKey(std::vector<tagDVT2D>& pts, std::vector<double>& key) {
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j)
            if (key[j] < key[i]) {
                std::swap(key[i], key[j]);
                std::swap(pts[i], pts[j]);
            }
}

} // namespace

int _KCalcDivPnt(CZlEnt* ent, const tagDVT2D* pt, std::vector<CZlEnt*>& pieces) {
    Src g;
    if (!pt || !srcOf(ent, g)) return 0;
    Pieces out(pieces);
    const tagDVT2D P = *pt;
    if (g.kind == 1) {
        if (kVecCalcCheckEquPnt(&P, &g.s) || kVecCalcCheckEquPnt(&P, &g.e)) return 0;
        tagDVT2D F;
        _kVecCalcPerLin(&g.s, &g.e, &P, &F);
        tagZlLINE rec;
        rec.vt[0] = g.s;
        rec.vt[1] = g.e;
        const double t = _kVecCalcGetLineT(&rec, &F);
        if (!(t > 0 && t < 1)) return 0;
        out.add(g, g.s, F, 1);
        out.add(g, F, g.e, 1);
        return out.keep();
    }
    if (kVecCalcCheckEquPnt(&P, &g.c)) return 0;
    if (g.kind == 3 || g.kind == 5) {
        tagDVT2D Q = P;
        if (!moveOnto(g, Q)) return 0;
        const tagDVT2D Q2 = reflect(g.c, Q);
        out.add(g, Q, Q2, 1);
        out.add(g, Q2, Q, 1);
        return out.keep();
    }
    if (kVecCalcCheckEquPnt(&P, &g.s) || kVecCalcCheckEquPnt(&P, &g.e)) return 0;
    tagDVT2D Q = P;
    if (!onSpan(g, Q)) {
        Q = reflect(g.c, P);
        if (!onSpan(g, Q)) return 0;
    }
    if (!moveOnto(g, Q)) return 0;
    if (kVecCalcCheckEquPnt(&Q, &g.s) || kVecCalcCheckEquPnt(&Q, &g.e)) return 0;
    out.add(g, g.s, Q, g.dir);
    out.add(g, Q, g.e, g.dir);
    return out.keep();
}

int _KCalcDivEquPart(CZlEnt* ent, int n, const tagDVT2D* pt, std::vector<CZlEnt*>& pieces) {
    Src g;
    if (!srcOf(ent, g)) return 0;
    Pieces out(pieces);
    if (g.kind == 1) {
        if (n < 2) return 0;
        const tagDVT2D step{(g.e.x - g.s.x) / n, (g.e.y - g.s.y) / n};
        tagDVT2D p = g.s;
        for (int i = 0; i < n; ++i) {
            const tagDVT2D q = add(p, step);
            out.add(g, p, q, 1);
            p = q;
        }
        return out.keep();
    }
    if (g.kind == 3) {
        if (!pt) return 0;
        g.s = g.e = *pt;
        g.dir = 0;
    } else if (g.kind != 4) {
        return 0;
    }
    if (n < 1) return 0;
    if (kVecCalcCheckEquPnt(&g.c, &g.s) || kVecCalcCheckEquPnt(&g.c, &g.e)) return 0;
    const double a0 = std::atan2(g.s.y - g.c.y, g.s.x - g.c.x);
    double a1 = std::atan2(g.e.y - g.c.y, g.e.x - g.c.x);
    if (kVecCalcCheckEquPnt(&g.s, &g.e))
        a1 = a0 + kTwoPiDivide;
    else if (a1 < a0)
        a1 += kTwoPiDivide;
    const double step = (a1 - a0) / n;
    tagDVT2D p = g.s;
    double ang = a0;
    for (int i = 0; i < n; ++i) {
        ang += step;
        const tagDVT2D q{g.c.x + g.a * std::cos(ang), g.c.y + g.a * std::sin(ang)};
        out.add(g, p, q, g.dir);
        p = q;
    }
    return out.keep();
}

int _kCalcDivFig(CZlEnt* ent, CZlEnt* cutter, std::vector<CZlEnt*>& pieces) {
    Src g;
    if (!srcOf(ent, g) || !cutter) return 0;
    Pieces out(pieces);
    std::vector<tagDVT2D> pts;
    const bool closed = g.kind == 3 || g.kind == 5;
    if (closed) {
        if (!closedCutPoints(ent, g, cutter, pts)) return 0;
        if (pts.empty()) return 0;
        if (pts.size() == 1 || (pts.size() == 2 && kVecCalcCheckEquPnt(&pts[0], &pts[1])))
            pts = {pts[0], reflect(g.c, pts[0])};
    } else {
        if (!crossEnt(ent, cutter, pts) || pts.empty()) return 0;
    }
    std::vector<double> key(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        if (g.kind == 1)
            key[i] = dist(g.s, pts[i]);
        else if (closed)
            key[i] = _kVecCalcAngle2P(&g.c, &pts[i]);
        else
            key[i] = angleFrom(g.c, g.s, pts[i]);
    }
    sortByKey(pts, key);
    auto piece = [&](const tagDVT2D& p, const tagDVT2D& q) {
        if (!kVecCalcCheckEquPnt(&p, &q)) out.add(g, p, q, closed ? 1 : g.dir);
    };
    if (closed) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) piece(pts[i], pts[i + 1]);
        piece(pts.back(), pts.front());
    } else {
        piece(g.s, pts.front());
        for (size_t i = 0; i + 1 < pts.size(); ++i) piece(pts[i], pts[i + 1]);
        piece(pts.back(), g.e);
    }
    if (out.count() < 2) return 0;
    return out.keep();
}
