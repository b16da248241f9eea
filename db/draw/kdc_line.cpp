// Lines, polylines and text clipping of the drawing surface.

#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/kdc_env.h"
#include "db/geom/line_cross.h"
#include "db/geom/tlmn.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double distKdcLine(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Positions on a pattern walk are counted in periods: step is the device vector of one period, so
// pos 2.5 lies two and a half pitches from a.
tagDVT2D along(const tagDVT2D& a, const tagDVT2D& step, double pos) { return {a.x + step.x * pos, a.y + step.y * pos}; }

// Pattern walks longer than this many periods skip the periods that lie off the device.
constexpr double kLongWalk = 4096.0;

// The visible part of a long pattern walk, in periods from its start: every period after the
// first is the same, so whole periods outside the device may be skipped without changing
// the phase of what is drawn.
struct WalkGuard {
    bool on = false;
    double pIn = 0.0;  // first visible period position
    double pOut = 0.0; // last visible period position
    // Whether a dash from period position a to b may be seen.
    bool visible(double a, double b) const { return !on || (b >= pIn - 1.0 && a <= pOut + 1.0); }
};

WalkGuard walkGuard(const CDC* dc, const tagDVT2D& a, const tagDVT2D& b, double periods) {
    WalkGuard g;
    if (!dc || !(periods > kLongWalk)) return g;
    CRect box = dc->GetClipBox();
    box.InflateRect(16, 16);
    g.on = true;
    double t0, t1;
    // The clip gives fractions of the segment, scaled here to periods: a range of 0.5 to 0.6 in
    // 10000 periods becomes 5000 to 6000. A segment that misses the device gets both limits at its
    // end, which marks nearly the whole walk as hidden.
    if (_kClipSegParam(a, b, box.left, box.top, box.right, box.bottom, t0, t1)) {
        g.pIn = t0 * periods;
        g.pOut = t1 * periods;
    } else {
        g.pIn = g.pOut = periods;
    }
    return g;
}

// Moves a walk at the start of a period over the whole periods before the visible part;
// false when the walk has passed the visible part.
bool guardStep(const WalkGuard& g, double& pos) {
    if (!g.on) return true;
    // Whole periods keep the phase: from 0 with pIn 5000.4 the walk moves to 5000, where the
    // pattern starts anew just before the visible part. In the middle of a period the caller's
    // element index would no longer fit.
    if (pos + 1.0 < g.pIn) pos += std::floor(g.pIn - pos);
    return pos <= g.pOut + 1.0;
}

// Signed side of Q from the line through P along D, and the parameter of a point on it.
struct LineEq {
    tagDVT2D p;
    tagDVT2D d;
    double a, b, c;
    bool byX;
    // Negative to the left of D with y pointing up: for a line from the origin along (1, 0) the
    // point (0, 2) gives -2. The value grows with the length of D, so its sign and ratios count,
    // not its size.
    double side(const tagDVT2D& q) const { return a * q.x + b * q.y + c; }
    double param(const tagDVT2D& x) const { return byX ? (x.x - p.x) / d.x : (x.y - p.y) / d.y; }
};

// The line equation; false for a direction shorter than 1e-20.
bool lineEq(const tagDVT2D& p, const tagDVT2D& d, LineEq& eq) {
    eq.p = p;
    eq.d = d;
    eq.a = d.y;
    eq.b = -d.x;
    eq.c = -(d.y * p.x) + d.x * p.y;
    eq.byX = std::abs(d.x) >= std::abs(d.y);
    return eq.byX ? std::abs(d.x) > 1e-20 : std::abs(d.y) > 1e-20;
}

// Crossings of the line with the four edges of one text window (counter-clockwise corners),
// inserted in order; with segmentOnly only those with 0 <= t <= 1.
void windowCrossings(const LineEq& eq, const tagDVT2D* box, int window, bool segmentOnly, CKTlmnAr& out) {
    for (int k = 0; k < 4; ++k) {
        const tagDVT2D& a = box[(k + 3) % 4];
        const tagDVT2D& b = box[k];
        const double da = eq.side(a);
        const double db = eq.side(b);
        // Both ends must lie strictly on opposite sides, so an edge along the line or a corner
        // just touched adds no crossing.
        if (!(da * db < 0)) continue;
        const double f = da / (da - db);
        const tagDVT2D x{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        const double t = eq.param(x);
        if (segmentOnly && (t < 0 || t > 1)) continue;
        // With counter-clockwise corners, dir 1 marks where the line enters the window and -1
        // where it leaves; the piece finders below rest on this. For a line along x through a unit
        // box at half height, the left edge runs down from the upper corner, where the side is
        // -0.5, so dir is 1.
        out.ckIncSort(CKTlmn{t, 0, int16_t(da > 0 ? -1 : 1), window});
    }
}

} // namespace

// ---- plain functions ----

int _kClipSegRect(const CRect& rc, tagDVT2D& p, tagDVT2D& q) {
    // The point of the segment at the given y, or x.
    const auto atY = [](const tagDVT2D& a, const tagDVT2D& b, double y) {
        return tagDVT2D{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y};
    };
    const auto atX = [](const tagDVT2D& a, const tagDVT2D& b, double x) {
        return tagDVT2D{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)};
    };
    // Cuts to the top, bottom, right and left sides in turn, moving the end that sticks out and
    // keeping p and q in their roles. A segment from (0, -50) to (100, 50) with the top at 0 has p
    // moved to (50, 0). The strict tests on both ends keep the divisor from being 0, and a segment
    // lying on a side counts as outside. On a 0 result p and q may already have been moved.
    double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
    if (lo < rc.top && rc.top < hi) {
        const tagDVT2D c = atY(p, q, rc.top);
        (p.y < q.y ? p : q) = c;
    } else if (hi <= rc.top) {
        return 0;
    }
    lo = std::min(p.y, q.y);
    hi = std::max(p.y, q.y);
    if (lo < rc.bottom && rc.bottom < hi) {
        const tagDVT2D c = atY(p, q, rc.bottom);
        (p.y > q.y ? p : q) = c;
    } else if (lo >= rc.bottom) {
        return 0;
    }
    lo = std::min(p.x, q.x);
    hi = std::max(p.x, q.x);
    if (lo < rc.right && rc.right < hi) {
        const tagDVT2D c = atX(p, q, rc.right);
        (p.x > q.x ? p : q) = c;
    } else if (lo >= rc.right) {
        return 0;
    }
    lo = std::min(p.x, q.x);
    hi = std::max(p.x, q.x);
    if (lo < rc.left && rc.left < hi) {
        const tagDVT2D c = atX(p, q, rc.left);
        (p.x < q.x ? p : q) = c;
    } else if (hi <= rc.left) {
        return 0;
    }
    return 1;
}

// A pattern whose elements are all (nearly) zero would never get along the line: it is drawn solid.
static bool patternAdvances(int count, const double* e) {
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum += std::fabs(e[k]);
    return sum > 1e-9;
}

void _kDrawLine(CDC* dc, int ltype, const tagDVT2D& d1, const tagDVT2D& d2) {
    if (!dc) return;
    const auto strokeDC = [dc](const tagDVT2D& a, const tagDVT2D& b) {
        dc->MoveTo(kRoundDC(a.x), kRoundDC(a.y));
        dc->LineTo(kRoundDC(b.x), kRoundDC(b.y));
    };
    double pitch = 0.0;
    const double* e = nullptr;
    const int count = CKDC::sm_ckLType.kGetDCLType(ltype, pitch, e);
    if (count <= 1 || !(pitch > 0) || !patternAdvances(count, e)) {
        strokeDC(d1, d2);
        return;
    }
    const double r = distKdcLine(d1, d2);
    if (r < 1) return;
    // A line of 100 at pitch 20 has 5 periods, and step is a fifth of it. Elements are fractions
    // of a period too: positive for a dash, negative for a gap, which is why a gap is subtracted
    // to move on.
    const double s = r / pitch;
    const tagDVT2D step{(d2.x - d1.x) / s, (d2.y - d1.y) / s};
    const WalkGuard guard = walkGuard(dc, d1, d2, s);
    double pos = 0.0;
    for (int k = 0;; k = (k + 1) % count) {
        // The guard may jump at the start of a period only, where k is 0; elsewhere it would shift
        // the phase.
        if (k == 0 && pos > 0 && !guardStep(guard, pos)) return;
        const double g = e[k];
        if (g < 0) {
            pos -= g;
            if (pos >= s) return;
        } else {
            const double end = pos + g;
            const bool last = end >= s;
            // The last dash ends on d2 itself, so rounding in the walk cannot leave the line
            // short.
            if (guard.visible(pos, end)) strokeDC(along(d1, step, pos), last ? d2 : along(d1, step, end));
            if (last) return;
            pos = end;
        }
    }
}

// ---- surface helpers ----

void CKDC::stroke(const tagDVT2D& a, const tagDVT2D& b) {
    m_pcDC->MoveTo(kRoundDC(a.x), kRoundDC(a.y));
    m_pcDC->LineTo(kRoundDC(b.x), kRoundDC(b.y));
}

void CKDC::polylineDC(int n, const tagDVT2D* d) {
    if (n < 2) return;
    CPoint small[32];
    std::vector<CPoint> big;
    CPoint* pts = small;
    if (n > 32) {
        big.resize(size_t(n));
        pts = big.data();
    }
    for (int i = 0; i < n; ++i) pts[i] = CPoint(kRoundDC(d[i].x), kRoundDC(d[i].y));
    m_pcDC->Polyline(pts, n);
}

int CKDC::patternOf(double& pitch, const double*& e) const {
    const int count = sm_ckLType.kGetDCLType(m_iLType, pitch, e);
    if (m_iLType == 0 || (m_uDrawAs & 0xFF) == DRAW_OP || (m_uTrans & 1) || count < 2 || !(pitch > 0)) return 1;
    return count;
}

void CKDC::clientGuard(double* r, CRect& clip) const {
    // A negative scale swaps the corners, so they are ordered by min and max. The guard r has one
    // unit of margin on its four sides, while clip starts at -1 whatever the origin.
    const double x0 = m_dOrgX + m_dScaleX * m_regClient.vmin.x;
    const double x1 = m_dOrgX + m_dScaleX * m_regClient.vmax.x;
    const double y0 = m_dOrgY + m_dScaleY * m_regClient.vmin.y;
    const double y1 = m_dOrgY + m_dScaleY * m_regClient.vmax.y;
    r[0] = std::min(x0, x1) - 1;
    r[1] = std::min(y0, y1) - 1;
    r[2] = std::max(x0, x1) + 1;
    r[3] = std::max(y0, y1) + 1;
    clip = CRect(-1, -1, kRoundDC(std::trunc(r[2])), kRoundDC(std::trunc(r[3])));
}

// ---- lines ----

void CKDC::_ckDrawLine(const tagDVT2D& p1, const tagDVT2D& p2, int cont) {
    if (!m_pcDC) return;
    tagDVT2D d1, d2;
    coMMtoDC(p1, d1);
    coMMtoDC(p2, d2);
    // d1 and d2 keep the full line, c1 and c2 what is left of it after the cut. The pattern is
    // fitted to the full length below, but the walk runs over the cut line.
    tagDVT2D c1 = d1, c2 = d2;
    // Cut to the update rectangle only where the device could not take the ends: the ends of a
    // cut segment round elsewhere, so its pixels would differ from those of a whole render.
    constexpr double kDeviceReach = 32000.0;
    const bool inReach = std::fabs(d1.x) <= kDeviceReach && std::fabs(d1.y) <= kDeviceReach &&
                         std::fabs(d2.x) <= kDeviceReach && std::fabs(d2.y) <= kDeviceReach;
    if (ckIsNeedBoundClip() && !inReach && !_kClipSegRect(m_rcUpdate, c1, c2)) return;
    if (m_iLType == 0) {
        stroke(c1, c2);
        return;
    }
    const double L = distKdcLine(d1, d2);
    const double a = distKdcLine(c1, d1);
    const double b = distKdcLine(c2, d1);
    if (b < 1 && m_iLType != 0) {
        stroke(c1, c2);
        return;
    }
    double pitch = 0.0;
    const double* e = nullptr;
    const int count = patternOf(pitch, e);
    // A line on its own (cont 0) shorter than one period is drawn solid: at pitch 20, length 15
    // gets one stroke. A continued line goes on to the pattern whatever its length.
    if (count < 2 || !patternAdvances(count, e) || ((L + 1e-10) - pitch < -1e-10 && cont == 0)) {
        stroke(c1, c2);
        return;
    }
    const double s = (b - a) / pitch;
    if (!(s > 1e-12)) {
        stroke(c1, c2);
        return;
    }
    const tagDVT2D step{(c2.x - c1.x) / s, (c2.y - c1.y) / s};
    double elems[20];
    int n = count;
    std::copy(e, e + count, elems);
    double first = 0.0;
    bool useFirst = false;
    if (cont == 0) {
        // The adjusted first element applies once, at the start of the walk; later periods use the
        // pattern's own value for it.
        useFirst = _ckAdjustPattern(count, e, pitch, L, first) != 0;
    } else if (m_iLType == 3 && L < pitch * (1 - e[4]) + 1e-10) {
        // A short continued chain line is centred on its short dash.
        if (L <= 2 * e[2] * pitch) {
            stroke(c1, c2);
            return;
        }
        // A new four-element cycle: e[2], the gap e[1], twice e[0], the gap e[3]. The walk begins
        // half way through e[2], so first holds half of it; a line no longer than two such dashes
        // was drawn solid above.
        elems[0] = e[2];
        elems[1] = e[1];
        elems[2] = 2 * e[0];
        elems[3] = e[3];
        n = 4;
        first = e[2] / 2;
        useFirst = true;
    }
    const WalkGuard guard = walkGuard(m_pcDC, c1, c2, s);
    double pos = 0.0;
    bool firstElem = true;
    for (int k = 0;; k = (k + 1) % n) {
        if (k == 0 && !firstElem && !guardStep(guard, pos)) return;
        const double g = (firstElem && useFirst) ? first : elems[k];
        firstElem = false;
        if (g < 0) {
            pos -= g;
            if (pos + 1e-10 >= s) return;
        } else {
            const double end = pos + g;
            // The tolerance counts a dash ending a rounding error short of the end as the last
            // one, so no sliver is drawn after it.
            const bool last = end + 1e-10 >= s;
            if (guard.visible(pos, end)) stroke(along(c1, step, pos), last ? c2 : along(c1, step, end));
            if (last) return;
            pos = end;
        }
    }
}

int CKDC::ckLineTextClip(const tagDVT2D& p, const tagDVT2D& d, CKTlmnAr& crossings) {
    // Results: 1 when crossings cut the line, 0 to draw it whole, -1 when nothing is left to draw,
    // -2 for a direction too short to test. Crossings are taken on the endless line through p, so
    // t may lie outside 0 to 1; that is how a start inside a window is recognised, by an entry at
    // t below 0.
    crossings.ckSetCn(0);
    if (!m_pcClipStack || !m_pcFocusTextClip || m_pcFocusTextClip->ckGetCn() == 0) return 0;
    LineEq eq;
    if (!lineEq(p, d, eq)) return -2;
    const CKIntAr& focus = *m_pcFocusTextClip;
    for (int w = 0; w < focus.ckGetCn(); ++w) {
        const int idx = focus[w];
        if (idx < 0 || size_t(idx) >= m_pcClipStack->size()) continue;
        CZlEnt* ent = (*m_pcClipStack)[size_t(idx)];
        if (!ent) continue;
        if (ent->ckIsShapeClip()) {
            double scale = 1.0;
            kdcenv::plotScale(m_pcDbBase, scale);
            tagDVT2D start = p, dir = d, out[4] = {};
            // An entity with a shape of its own ends the search: it returns up to two pieces in
            // out, drawn here at once, and -1 tells the caller to draw nothing more. With no flag
            // set the line is drawn whole, without looking at the windows after it.
            const int flags = ent->ckGetShapeCrossVt(scale, &start, &dir, out);
            if (flags == 0) return 0;
            if (flags & 1) _ckDrawLine(out[0], out[1], 0);
            if (flags & 2) _ckDrawLine(out[2], out[3], 0);
            return -1;
        }
        tagDVT2D box[4];
        ent->ckVGetClipTextBox(this, box);
        windowCrossings(eq, box, w, false, crossings);
    }
    const int cn = crossings.ckGetCn();
    // An endless line that passes through a box crosses its outline twice; fewer than two
    // crossings cut nothing.
    if (cn < 2) return 0;
    const CKTlmn* cr = crossings.ckGetData();
    // Both crossings lie beyond the ends, so the line is in one state throughout: entry at -0.2
    // and exit at 1.3 hide it, while exit then entry puts it between two windows and leaves it
    // visible.
    if (cn == 2 && cr[0].t <= 0 && cr[1].t >= 1) return (cr[0].dir == -1 && cr[1].dir == 1) ? 0 : -1;
    return 1;
}

namespace {
// The next visible piece of a text-clipped line; 0 when there is none.
int nextLinePiece(const tagDVT2D& p, const tagDVT2D& d, const CKTlmnAr& crossings, int start, int& next,
                  tagDVT2D& ps, tagDVT2D& pe) {
    // Called again with start set to next until it returns 0. Entry at 0.3 and exit at 0.6 give
    // the piece 0 to 0.3 with next 1, then 0.6 to 1 with next 2, then 0.
    const int cn = crossings.ckGetCn();
    if (start >= cn) return 0;
    const CKTlmn* cr = crossings.ckGetData();
    const auto at = [&](double t) { return tagDVT2D{p.x + t * d.x, p.y + t * d.y}; };
    if (start == 0 && cr[0].dir == 1 && cr[0].t > 0) {
        ps = p;
        pe = at(std::min(cr[0].t, 1.0));
        next = 1;
        return 1;
    }
    // Between windows a piece runs from an exit to the entry right after it; two entries or two
    // exits in a row come from overlapping windows and show nothing.
    for (int q = start; q + 1 < cn; ++q) {
        if (cr[q].dir != 1 && cr[q + 1].dir != -1 && cr[q].t + 1e-12 <= cr[q + 1].t) {
            ps = cr[q].t <= 0 ? p : at(cr[q].t);
            pe = at(std::min(cr[q + 1].t, 1.0));
            next = q + 2;
            return 1;
        }
    }
    const CKTlmn& last = cr[cn - 1];
    if (last.dir == -1 && last.t < 1) {
        ps = at(std::max(last.t, 0.0));
        pe = at(1.0);
        next = cn;
        return 1;
    }
    return 0;
}
} // namespace

void CKDC::ckDrawLine(const tagDVT2D& p1, const tagDVT2D& p2, int cont) {
    if (!hasTextClipFocus()) {
        _ckDrawLine(p1, p2, cont);
        return;
    }
    const tagDVT2D d{p2.x - p1.x, p2.y - p1.y};
    CKTlmnAr cr;
    cr.ckAlloc(4 * m_pcFocusTextClip->ckGetCn() + 4);
    const int res = ckLineTextClip(p1, d, cr);
    if (res < 0) return;
    if (res == 0) {
        // Drawn with cont 0, as are the pieces below: under a text clip the pattern starts anew on
        // each stroke.
        _ckDrawLine(p1, p2, 0);
        return;
    }
    int start = 0, next = 0;
    tagDVT2D ps, pe;
    while (nextLinePiece(p1, d, cr, start, next, ps, pe)) {
        _ckDrawLine(ps, pe, 0);
        start = next;
    }
}

// ---- polylines ----

void CKDC::_ckDrawPolyline(int n, const tagDVT2D* pts) {
    if (!m_pcDC || n <= 1) return;
    if (m_uTrans & 1) {
        std::vector<CPoint> ip(static_cast<size_t>(n));
        coMMtoIDC(n, pts, ip.data());
        m_pcDC->Polyline(ip.data(), n);
        return;
    }
    double pitch = 0.0;
    const double* e = nullptr;
    const int count = patternOf(pitch, e);
    std::vector<tagDVT2D> d(static_cast<size_t>(n));
    coMMtoDC(n, pts, d.data());
    if (count > 1) {
        _ckDrawPolylineDC(n, d.data(), count, pitch, e, nullptr);
        return;
    }
    double R[4];
    CRect clip;
    clientGuard(R, clip);
    for (int i = 0; i + 1 < n; ++i) {
        tagDVT2D p = d[size_t(i)], q = d[size_t(i) + 1];
        const double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
        const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
        // Segments inside the guard are drawn with their own ends, as a cut would change how they
        // round; those wholly outside are dropped, and the ones that straddle it are cut.
        if (x0 >= R[0] && x1 <= R[2] && y0 >= R[1] && y1 <= R[3]) {
            stroke(p, q);
        } else if (x1 < R[0] || x0 > R[2] || y1 < R[1] || y0 > R[3]) {
            continue;
        } else if (_kClipSegRect(clip, p, q)) {
            stroke(p, q);
        }
    }
}

namespace {
// Length of a device polyline after rounding its points.
double roundedLength(int n, const tagDVT2D* d) {
    double len = 0.0;
    for (int i = 1; i < n; ++i)
        len += std::hypot(double(kRoundDC(d[i].x) - kRoundDC(d[i - 1].x)),
                          double(kRoundDC(d[i].y) - kRoundDC(d[i - 1].y)));
    return len;
}

// One device polyline through rounded points, consecutive equal points left out.
void distinctPolyline(CDC* dc, int n, const tagDVT2D* d) {
    std::vector<CPoint> pts;
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const CPoint p(kRoundDC(d[i].x), kRoundDC(d[i].y));
        if (pts.empty() || pts.back() != p) pts.push_back(p);
    }
    if (pts.size() >= 2) dc->Polyline(pts.data(), int(pts.size()));
}
} // namespace

void CKDC::_ckDrawPolylineNew(int n, const tagDVT2D* pts) {
    if (!m_pcDC || n <= 1) return;
    double pitch = 0.0;
    const double* e = nullptr;
    const int count = patternOf(pitch, e);
    if (count > 1) {
        std::vector<tagDVT2D> d(static_cast<size_t>(n));
        coMMtoDC(n, pts, d.data());
        double first = 0.0;
        // Unlike _ckDrawPolyline, this fits the first element to the length of the whole polyline
        // before the walk; a null first keeps the pattern as it is.
        const int adj = _ckAdjustPattern(count, e, pitch, roundedLength(n, d.data()), first);
        _ckDrawPolylineDC(n, d.data(), count, pitch, e, adj ? &first : nullptr);
        return;
    }
    // Runs of segments that overlap the client region, each one device polyline.
    std::vector<CPoint> run;
    const auto flush = [&] {
        if (run.size() >= 2) m_pcDC->Polyline(run.data(), int(run.size()));
        run.clear();
    };
    for (int i = 0; i + 1 < n; ++i) {
        CKDReg2D seg;
        CKDReg2D::kGetReg2D(pts[i], pts[i + 1], &seg);
        // A hidden segment ends the run and the next visible one starts again from its own first
        // point: with segments 0, 1 and 3 visible, polylines of 3 and 2 points go out. The final
        // flush draws the run still open at the end.
        if (!seg.kIsOverlap(m_regClient)) {
            flush();
            continue;
        }
        CPoint p;
        if (run.empty()) {
            coMMtoIDC(pts[i], p);
            run.push_back(p);
        }
        coMMtoIDC(pts[i + 1], p);
        run.push_back(p);
    }
    flush();
}

void CKDC::_ckDrawPolyline(int n, const tagDVT2D* inner, const tagDVT2D& first, const tagDVT2D& last) {
    if (!m_pcDC) return;
    // One visible piece of a clipped polyline: n inner points between two cut ends. n may be 0,
    // giving a single segment; the pattern starts anew on the piece.
    std::vector<tagDVT2D> d(size_t(n) + 2);
    kMMtoDC(first, d[0]);
    kMMtoDC(n, inner, d.data() + 1);
    kMMtoDC(last, d[size_t(n) + 1]);
    double pitch = 0.0;
    const double* e = nullptr;
    const int count = patternOf(pitch, e);
    if (count > 1) _ckDrawPolylineDC(n + 2, d.data(), count, pitch, e, nullptr);
    else polylineDC(n + 2, d.data());
}

void CKDC::_ckDrawPolylineNew(int n, const tagDVT2D* inner, const tagDVT2D& first, const tagDVT2D& last) {
    if (!m_pcDC) return;
    std::vector<tagDVT2D> d(size_t(n) + 2);
    kMMtoDC(first, d[0]);
    kMMtoDC(n, inner, d.data() + 1);
    kMMtoDC(last, d[size_t(n) + 1]);
    double pitch = 0.0;
    const double* e = nullptr;
    const int count = patternOf(pitch, e);
    if (count > 1) {
        double adjusted = 0.0;
        const int adj = _ckAdjustPattern(count, e, pitch, roundedLength(n + 2, d.data()), adjusted);
        _ckDrawPolylineDC(n + 2, d.data(), count, pitch, e, adj ? &adjusted : nullptr);
    } else {
        distinctPolyline(m_pcDC, n + 2, d.data());
    }
}

void CKDC::_ckDrawPolylineDC(int n, const tagDVT2D* d, int count, double pitch, const double* e, const double* first) {
    if (!m_pcDC || n <= 0) return;
    double R[4];
    CRect clip;
    clientGuard(R, clip);
    const auto inR = [&](const tagDVT2D& p) { return p.x >= R[0] && p.x <= R[2] && p.y >= R[1] && p.y <= R[3]; };
    // A run holds at most one point per input point and two per re-entry: 2n in all. Short
    // curves keep it on the stack.
    constexpr int kStackRun = 256;
    tagDVT2D stackRun[kStackRun];
    std::vector<tagDVT2D> heapRun;
    if (2 * size_t(n) > size_t(kStackRun)) heapRun.resize(2 * size_t(n));
    tagDVT2D* const runData = heapRun.empty() ? stackRun : heapRun.data();
    struct {
        tagDVT2D* data;
        size_t n = 0;
        void push_back(const tagDVT2D& p) { data[n++] = p; }
        void clear() { n = 0; }
        size_t size() const { return n; }
    } run{runData};
    // While open is true the run can take the next point. Each run starts the pattern from the
    // beginning, with the adjusted first element when one is given.
    bool open = inR(d[0]);
    if (open) run.push_back(d[0]);
    tagDVT2D prev = d[0];
    for (int j = 1; j < n; ++j) {
        const tagDVT2D cur = d[j];
        if (cur.x == prev.x && cur.y == prev.y) continue;
        const double x0 = std::min(prev.x, cur.x), x1 = std::max(prev.x, cur.x);
        const double y0 = std::min(prev.y, cur.y), y1 = std::max(prev.y, cur.y);
        const bool outside = x0 >= R[2] || x1 <= R[0] || y0 >= R[3] || y1 <= R[1];
        if (outside) {
            // The segment cannot be seen: the run ends at its start.
            if (open) {
                _ckDrawPolylineDCTr(int(run.size()), run.data, count, pitch, e, first);
                run.clear();
                open = false;
            }
        } else if (open) {
            // A segment that leaves the guard goes in uncut; a segment is cut when it is met with
            // no run open.
            run.push_back(cur);
        } else {
            tagDVT2D p = prev, q = cur;
            if (_kClipSegRect(clip, p, q)) {
                run.push_back(p);
                run.push_back(q);
                open = true;
            }
        }
        prev = cur;
    }
    if (open) _ckDrawPolylineDCTr(int(run.size()), run.data, count, pitch, e, first);
}

void CKDC::_ckDrawPolylineDCTr(int n, const tagDVT2D* d, int count, double pitch, const double* e,
                               const double* first) {
    if (!m_pcDC || n < 2) return;
    if (count <= 1 || !(pitch > 0)) {
        polylineDC(n, d);
        return;
    }
    std::vector<tagDVT2D> run;
    // The run holds the points of the dash being built, or the one point where the next dash
    // starts. Element k and the remainder r pass from segment to segment, so dashes bend round
    // corners. With pitch 10, pattern 0.7 and -0.3, and segments of 5 and 8, the first dash covers
    // 5 and then 2 past the corner, the gap ends at 5 on the second segment, and the next dash
    // stops at that segment's end.
    run.reserve(16);
    run.push_back(d[0]);
    const auto drawRun = [&] {
        if (run.size() >= 2) polylineDC(int(run.size()), run.data());
    };
    const auto restart = [&](const tagDVT2D& p) {
        drawRun();
        run.clear();
        run.push_back(p);
    };
    enum class Carry { NONE, GAP, DASH };
    Carry carry = Carry::NONE;
    double r = 0.0; // length (periods) of the element carried into the next segment
    int k = 0;
    bool firstElem = true;
    for (int j = 0; j + 1 < n; ++j) {
        const tagDVT2D A = d[j];
        const tagDVT2D B = d[j + 1];
        const bool lastSeg = j + 2 == n;
        const double len = distKdcLine(A, B) / pitch;
        if (!(len > 0)) continue;
        const tagDVT2D unit{(B.x - A.x) / len, (B.y - A.y) / len};
        double pos = 0.0;
        if (carry == Carry::GAP) {
            if (len <= r) {
                r -= len;
                continue;
            }
            pos = r;
            restart(along(A, unit, pos));
        } else if (carry == Carry::DASH) {
            // The dash covers the segment whole, so the segment's end is added as a corner of the
            // same polyline.
            if (r >= len) {
                r -= len;
                run.push_back(B);
                if (lastSeg) drawRun();
                continue;
            }
            pos = r;
            run.push_back(along(A, unit, pos));
            restart(run.back());
        }
        carry = Carry::NONE;
        const WalkGuard guard = walkGuard(m_pcDC, A, B, len);
        for (;;) {
            if (k == 0 && !firstElem && guard.on) {
                // Whole periods off the device are passed over; so is the rest of a
                // segment whose visible part lies behind.
                const double before = pos;
                // A walk past the visible part cannot stop as it does for a single line, since the
                // next segment needs the phase. It jumps close to the end instead: from 5000 in a
                // length of 9000.5 it moves 3999 periods, leaving 1.5 to be walked.
                if (!guardStep(guard, pos)) pos += std::max(0.0, std::floor(len - pos) - 1.0);
                if (pos != before) restart(along(A, unit, pos));
            }
            const double g = (firstElem && first) ? *first : e[k];
            firstElem = false;
            // k moves on before the element is handled, so after a carry it already names the
            // element that follows.
            k = (k + 1) % count;
            if (g < 0) {
                pos -= g;
                if (pos < len) {
                    restart(along(A, unit, pos));
                } else {
                    carry = Carry::GAP;
                    r = pos - len;
                    break;
                }
            } else {
                pos += g;
                if (pos < len) {
                    run.push_back(along(A, unit, pos));
                    restart(run.back());
                } else {
                    run.push_back(B);
                    carry = Carry::DASH;
                    r = pos - len;
                    // With no segment left to carry it on, the unfinished dash is drawn as far as
                    // it goes.
                    if (lastSeg) drawRun();
                    break;
                }
            }
        }
    }
}

void CKDC::_ckDrawPolylineDCNew(int n, const tagDVT2D* d, int count, double pitch, const double* e) {
    if (!m_pcDC || n < 2) return;
    if (count <= 1) {
        distinctPolyline(m_pcDC, n, d);
        return;
    }
    // Segments shorter than one device unit are merged into the next.
    std::vector<tagDVT2D> pts;
    pts.reserve(size_t(n));
    pts.push_back(d[0]);
    for (int i = 1; i < n; ++i) {
        // Measured from the last point kept, so short steps add up: points at 0, 0.6 and 1.2 keep
        // 0 and 1.2. If no point lies a unit away from the start, nothing is drawn.
        if (distKdcLine(pts.back(), d[i]) >= 1.0) pts.push_back(d[i]);
    }
    if (pts.size() < 2) return;
    _ckDrawPolylineDCTr(int(pts.size()), pts.data(), count, pitch, e, nullptr);
}

// ---- text clipping of polylines ----

int CKDC::_ckPolyLineTextClipFirst(int n, const tagDVT2D* pts, CKTlmnAr& crossings) {
    crossings.ckSetCn(0);
    int i = 1;
    for (; i < n; ++i) {
        // Leading points equal to the first give no direction, so the test line runs to the first
        // point that differs; the result is -2 when none does.
        if (std::hypot(pts[i].x - pts[0].x, pts[i].y - pts[0].y) >= 1e-20) break;
    }
    if (i >= n) return -2;
    const tagDVT2D dir{pts[i].x - pts[0].x, pts[i].y - pts[0].y};
    const int res = ckLineTextClip(pts[0], dir, crossings);
    if (res == 0 || res == -2) {
        crossings.ckSetCn(0);
        return 0;
    }
    if (res < 0) {
        crossings.ckSetCn(0);
        return 1;
    }
    int ret = 0;
    const CKTlmn c0 = crossings.ckGetData()[0];
    if (c0.dir == -1) {
        crossings.ckRemove(0);
    } else if (c0.t <= 0) {
        // An entry at or behind the start is taken as a polyline that begins covered: the entry is
        // dropped and 1 returned, so the list goes on with the crossing after it.
        crossings.ckRemove(0);
        ret = 1;
    }
    if (i > 1) {
        // With repeated points in front, the direction was that of a later segment and t does not
        // fit segment 0. The caller's loop finds that segment's crossings itself.
        crossings.ckSetCn(0);
    } else if (crossings.ckGetCn() > 0 && crossings.ckGetData()[crossings.ckGetCn() - 1].t >= 1) {
        crossings.ckDec();
    }
    return ret;
}

int CKDC::_ckPolyLineTextClipNext(const tagDVT2D* seg, CKTlmnAr& crossings) {
    crossings.ckSetCn(0);
    const tagDVT2D d{seg[1].x - seg[0].x, seg[1].y - seg[0].y};
    if (std::abs(d.x) < 1e-20 && std::abs(d.y) < 1e-20) return 0;
    if (!m_pcClipStack || !m_pcFocusTextClip) return 0;
    LineEq eq;
    if (!lineEq(seg[0], d, eq)) return 0;
    const CKIntAr& focus = *m_pcFocusTextClip;
    for (int w = 0; w < focus.ckGetCn(); ++w) {
        const int idx = focus[w];
        if (idx < 0 || size_t(idx) >= m_pcClipStack->size()) continue;
        CZlEnt* ent = (*m_pcClipStack)[size_t(idx)];
        if (!ent) continue;
        tagDVT2D box[4];
        ent->ckVGetClipTextBox(this, box);
        windowCrossings(eq, box, w, true, crossings);
    }
    return crossings.ckGetCn();
}

int CKDC::ckPolylineTextClip(int n, const tagDVT2D* pts, CKTlmnAr& crossings) {
    const int res = _ckPolyLineTextClipFirst(n, pts, crossings);
    if (res == -2) return res;
    CKTlmn* cr = crossings.ckGetData();
    for (int i = 0; i < crossings.ckGetCn(); ++i) cr[i].seg = 0;
    CKTlmnAr segList;
    // n points have segments 0 to n - 2, and segment 0 was handled above. They are taken in order,
    // as the piece finder reads the crossings along the polyline.
    for (int i = 1; i <= n - 2; ++i) {
        if (_ckPolyLineTextClipNext(pts + i, segList) > 0) crossings.ckIncEx(i, segList);
    }
    return res;
}

namespace {
// The point of a crossing on its polyline segment.
tagDVT2D crossPoint(const tagDVT2D* pts, const CKTlmn& c) {
    const tagDVT2D& a = pts[c.seg];
    const tagDVT2D& b = pts[c.seg + 1];
    return {a.x + c.t * (b.x - a.x), a.y + c.t * (b.y - a.y)};
}
} // namespace

namespace {
// Draws the visible pieces of a text-clipped polyline with the given piece drawer (null: the
// whole polyline).
template <class Draw>
void drawPolylinePieces(int n, const tagDVT2D* pts, CKTlmnAr& cr, int res, Draw draw) {
    const int cn = cr.ckGetCn();
    if (cn == 0) {
        // Without crossings the polyline is in one state throughout: drawn whole for res 0, hidden
        // for res 1.
        if (res == 0) draw(nullptr);
        return;
    }
    const CKTlmn* c = cr.ckGetData();
    // A piece from segment sa (start point ps) to segment sb (end point pe): its start, the
    // points strictly between the two segments, its end.
    const auto piece = [&](int sa, const tagDVT2D& ps, int sb, const tagDVT2D& pe) {
        std::vector<tagDVT2D> all;
        all.reserve(size_t(std::max(sb - sa, 0)) + 2);
        all.push_back(ps);
        // Points sa + 1 to sb: from segment 0 to segment 2 these are points 1 and 2. Within one
        // segment there are none, leaving the two ends.
        for (int i = sa + 1; i <= sb; ++i) all.push_back(pts[i]);
        all.push_back(pe);
        draw(&all);
    };
    // An entry on segment 0 and an exit on segment 2 of a 4-point polyline give two pieces: point
    // 0 to the entry, and the exit to point 3.
    if (c[0].dir == 1) piece(0, pts[0], c[0].seg, crossPoint(pts, c[0]));
    for (int q = 0; q + 1 < cn; ++q) {
        if (c[q].dir == -1 && c[q + 1].dir == 1) piece(c[q].seg, crossPoint(pts, c[q]), c[q + 1].seg, crossPoint(pts, c[q + 1]));
    }
    if (c[cn - 1].dir == -1) piece(c[cn - 1].seg, crossPoint(pts, c[cn - 1]), n - 2, pts[n - 1]);
}
} // namespace

void CKDC::ckDrawPolyline(int n, const tagDVT2D* pts) {
    if (n <= 1) return;
    if (!hasTextClipFocus()) {
        _ckDrawPolyline(n, pts);
        return;
    }
    CKTlmnAr cr;
    // A straight segment crosses a box at most twice, so 10 points and 3 windows get room for 64
    // crossings.
    cr.ckAlloc(2 * n * m_pcFocusTextClip->ckGetCn() + 4);
    const int res = ckPolylineTextClip(n, pts, cr);
    if (res == -2) return;
    drawPolylinePieces(n, pts, cr, res, [&](const std::vector<tagDVT2D>* all) {
        if (!all) _ckDrawPolyline(n, pts);
        else _ckDrawPolyline(int(all->size()) - 2, all->data() + 1, all->front(), all->back());
    });
}

void CKDC::ckDrawPolylineNew(int n, const tagDVT2D* pts) {
    if (n <= 1) return;
    if (!hasTextClipFocus()) {
        _ckDrawPolylineNew(n, pts);
        return;
    }
    CKTlmnAr cr;
    cr.ckAlloc(2 * n * m_pcFocusTextClip->ckGetCn() + 4);
    const int res = ckPolylineTextClip(n, pts, cr);
    if (res == -2) return;
    drawPolylinePieces(n, pts, cr, res, [&](const std::vector<tagDVT2D>* all) {
        if (!all) _ckDrawPolylineNew(n, pts);
        else _ckDrawPolylineNew(int(all->size()) - 2, all->data() + 1, all->front(), all->back());
    });
}

// ---- boxes ----

void CKDC::_ckDrawBox(const tagDVT2D* corners) {
    const tagDVT2D pts[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    _ckDrawPolyline(5, pts);
    ckExportDrawPolyline(5, pts, 0);
}

void CKDC::kDrawReg(const CKDReg2D& reg) {
    const tagDVT2D pts[5] = {{reg.vmin.x, reg.vmin.y},
                             {reg.vmax.x, reg.vmin.y},
                             {reg.vmax.x, reg.vmax.y},
                             {reg.vmin.x, reg.vmax.y},
                             {reg.vmin.x, reg.vmin.y}};
    ckDrawPolyline(5, pts);
    // The export gets the full outline even where text windows cut the drawn one.
    ckExportDrawPolyline(5, pts, 0);
}

void CKDC::_ckGetClipBox(const tagDVT2D* in, tagDVT2D* out, const tagDVT2D& dir, double height) const {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
    if (!IsPrinting()) {
        int mode = 0;
        kdcenv::textMode(m_pcDbBase, mode);
        // Off the printer the box stays as given in mode 2, and in mode 0 for text under 6 device
        // units: height 2 at scale 2 is 4.
        if (mode == 2 || (mode == 0 && height * m_dScaleX < 6)) return;
    }
    // The margin m is negative and in device units, so with a positive scale subtracting o below
    // moves the sides inward. At m -2 and scale 4, o is -0.5 and a box from 0 to 10 becomes 0.5 to
    // 9.5. When printing, it comes to 0.18 drawing units if both scales are equal.
    double m;
    if (m_iDCType == 4) m = -20;
    else if (IsPrinting()) m = -0.18 * (std::abs(m_dScaleX) + std::abs(m_dScaleY)) / 2;
    else m = -2;
    const double o = m / m_dScaleX;
    // The box in the text's own frame about corner 0.
    const double len = std::hypot(dir.x, dir.y);
    const double c = len > 0 ? dir.x / len : 1.0;
    const double s = len > 0 ? dir.y / len : 0.0;
    const tagDVT2D base = in[0];
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = in[i].x - base.x, dy = in[i].y - base.y;
        const double u = dx * c + dy * s;
        const double v = -dx * s + dy * c;
        if (i == 0 || u < x0) x0 = u;
        if (i == 0 || u > x1) x1 = u;
        if (i == 0 || v < y0) y0 = v;
        if (i == 0 || v > y1) y1 = v;
    }
    // Shrunk only when wider than both margins together, so the sides cannot pass each other; the
    // height is tested by itself.
    if (x1 - x0 > std::abs(2 * o)) {
        x0 -= o;
        x1 += o;
    }
    if (y1 - y0 > std::abs(2 * o)) {
        y0 -= o;
        y1 += o;
    }
    const tagDVT2D local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        // The inverse of the rotation above, about the same corner. The corners come out
        // counter-clockwise in the text's frame, the order windowCrossings needs to tell entry
        // from exit.
        out[i] = {base.x + local[i].x * c - local[i].y * s, base.y + local[i].x * s + local[i].y * c};
    }
}
