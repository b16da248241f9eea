// Cutting the primitive curves at points into path tracks, and the pieces of a large circle or
// ellipse inside a rectangle.

#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/projection.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kCutTwoPi = 2 * std::numbers::pi;
constexpr BYTE kCutEnd = _CZlSegk::E_CUT;

// Counter-clockwise angle of p about c measured from ref, in [0, 2 pi); below 1e-6 counts as 0.
double angleFromRef(const tagDVT2D& c, double ref, const tagDVT2D& p) {
    double d = std::atan2(p.y - c.y, p.x - c.x) - ref;
    while (d < 0)
        d += kCutTwoPi;
    while (d >= kCutTwoPi)
        d -= kCutTwoPi;
    if (d < 1e-6 || kCutTwoPi - d < 1e-6) d = 0.0;
    return d;
}

// The indexes 0..n-1 in increasing key (stable).
std::vector<int> orderBy(int n, const std::vector<double>& key) {
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
    return order;
}

void addTrack(CZlPtrkGrp& out, const _CkENT& ref, BYTE attr, BYTE b0, const tagDVT2D& p0, BYTE b1,
              const tagDVT2D& p1) {
    CZlPtrk t;
    t.Set(attr, b0, &p0, b1, &p1);
    t.m_ent = ref;
    out.ckInc(t, nullptr);
}

// Tracks from the own end `from` through the given points (in order) to the own end `to`.
int openTracks(CZlPtrkGrp& out, const _CkENT& ref, BYTE attr, const tagDVT2D& from, const tagDVT2D& to, int n,
               const tagDVT2D* pts, const std::vector<int>& order) {
    tagDVT2D prev = from;
    BYTE prevBits = 0;
    for (int k = 0; k < n; ++k) {
        const tagDVT2D& p = pts[order[size_t(k)]];
        addTrack(out, ref, attr, prevBits, prev, kCutEnd, p);
        prev = p;
        prevBits = kCutEnd;
    }
    addTrack(out, ref, attr, prevBits, prev, 0, to);
    return n + 1;
}

// Arcs and elliptic arcs: the points ordered about the centre from the start (direction 1) or
// from the end (clockwise; the tracks then run inverse from the end).
int arcTracks(CZlPtrkGrp& out, const _CkENT& ref, const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e,
              int dir, int n, const tagDVT2D* pts) {
    if (n < 0 || (n > 0 && !pts)) return 0;
    const bool ccw = dir == 1;
    const tagDVT2D& from = ccw ? s : e;
    const tagDVT2D& to = ccw ? e : s;
    const double ref0 = std::atan2(from.y - c.y, from.x - c.x);
    double sweep = angleFromRef(c, ref0, to);
    if (sweep == 0.0) sweep = kCutTwoPi;
    // A point off the sweep (crossings are found with a little slack) is taken as the nearer
    // end itself: no track may run on round the rest of the circle.
    std::vector<double> key(static_cast<size_t>(n));
    std::vector<tagDVT2D> at(pts, pts + n);
    for (int i = 0; i < n; ++i) {
        double& k = key[size_t(i)];
        k = angleFromRef(c, ref0, pts[i]);
        if (k <= sweep) continue;
        const bool nearEnd = k - sweep < kCutTwoPi - k;
        k = nearEnd ? sweep : 0.0;
        at[size_t(i)] = nearEnd ? to : from;
    }
    return openTracks(out, ref, ccw ? 0 : _CZlSegk::A_INVERSE, from, to, n, at.data(), orderBy(n, key));
}

// Circles and ovals: n tracks between the points ordered about the centre from angle 0.
int closedTracks(CZlPtrkGrp& out, const _CkENT& ref, const tagDVT2D& c, int n, const tagDVT2D* pts) {
    if (n < 2 || !pts) return 0;
    std::vector<double> key(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        key[size_t(i)] = angleFromRef(c, 0.0, pts[i]);
    const std::vector<int> order = orderBy(n, key);
    for (int k = 0; k < n; ++k)
        addTrack(out, ref, 0, kCutEnd, pts[order[size_t(k)]], kCutEnd, pts[order[size_t((k + 1) % n)]]);
    return n;
}

bool cutDiffer(const tagDVT2D& a, const tagDVT2D& b) {
    return std::abs(a.x - b.x) > 1e-6 || std::abs(a.y - b.y) > 1e-6;
}

bool inReg(const CKDReg2D& r, const tagDVT2D& p) {
    return p.x >= r.vmin.x && p.x <= r.vmax.x && p.y >= r.vmin.y && p.y <= r.vmax.y;
}

// Hands every crossing of the record with the horizontal lines at the two levels to keep.
template <class Geo, class Keep> void levelCuts(const Geo& g, double level0, double level1, Keep keep) {
    for (double y : {level0, level1}) {
        tagDVT2DMN x[2];
        const int n = g.ckCalCrossVt(y, x);
        for (int i = 0; i < n && i < 2; ++i)
            keep(y, x[i]);
    }
}

// Crossings of a curve with the horizontal lines y-min and y-max that lie within x-min..x-max.
template <class Geo> void horizontalCuts(const Geo& g, const CKDReg2D& r, std::vector<tagDVT2D>& cuts) {
    levelCuts(g, r.vmin.y, r.vmax.y, [&](double, const tagDVT2DMN& c) {
        if (c.x >= r.vmin.x && c.x <= r.vmax.x) cuts.push_back({c.x, c.y});
    });
}

// The crossings of a record with x and y exchanged at the lines y = x-min and x-max, turned
// back, strictly between y-min and y-max.
template <class Geo> void swappedCuts(const Geo& swapped, const CKDReg2D& r, std::vector<tagDVT2D>& cuts) {
    levelCuts(swapped, r.vmin.x, r.vmax.x, [&](double ex, const tagDVT2DMN& c) {
        if (r.vmin.y < c.x && c.x < r.vmax.y) cuts.push_back({ex, c.x});
    });
}

// The crossings of an ellipse record with the vertical edges: a copy turned +90 degrees about
// the centre is crossed at the turned corner's height and each crossing turned back.
template <class Geo>
void turnedCuts(const Geo& g, const tagDVT2D& c, const CKDReg2D& r, std::vector<tagDVT2D>& cuts) {
    Geo turned = g;
    turned.ckRotate(&c, 1.0, 0.0);
    const tagDVT2D corners[2] = {r.vmin, r.vmax};
    for (const tagDVT2D& k : corners) {
        const double y = c.y + (k.x - c.x); // the corner turned +90 degrees
        tagDVT2DMN x[2];
        const int n = turned.ckCalCrossVt(y, x);
        for (int i = 0; i < n && i < 2; ++i) {
            const tagDVT2D back{c.x + (x[i].y - c.y), c.y - (x[i].x - c.x)};
            if (r.vmin.y < back.y && back.y < r.vmax.y) cuts.push_back(back);
        }
    }
}

// Steps 4 and 5 of the rectangle clip: cut at the crossings, keep the pieces whose middle lies
// in the rectangle (at most 4).
template <class Geo, class Piece, class Cut>
int keepInside(const Geo& g, const CKDReg2D& r, std::vector<tagDVT2D>& cuts, Piece* out, Cut cut) {
    CZlPtrkGrp tracks;
    _CkENT none;
    if (cut(tracks, none, int(cuts.size()), cuts.data()) <= 0 || tracks.ckGetCn() == 0) return 0;
    int written = 0;
    for (int i = 0; i < tracks.ckGetCn() && written < 4; ++i) {
        CZlPtrk& t = tracks.ckGetAt(i);
        if (!cutDiffer(t.m_vt0, t.m_vt1)) continue;
        Piece piece;
        g._ckGetSegEnt(t, piece);
        tagDVT2D mid;
        piece._ckGetSegMiddleVt(&mid);
        if (inReg(r, mid)) out[written++] = piece;
    }
    return written;
}

} // namespace

// ------------------------------------------------------------------ cutting at points

int _CZlLine::ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const {
    if (n < 0 || (n > 0 && !pts)) return 0;
    std::vector<double> key(static_cast<size_t>(n));
    std::vector<tagDVT2D> feet(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double dx = pts[i].x - vt[0].x, dy = pts[i].y - vt[0].y;
        key[size_t(i)] = dx * dx + dy * dy;
        double t = 0.0;
        _kGetPrjVt_Line(&pts[i], &vt[0], &vt[1], &feet[size_t(i)], &t);
    }
    return openTracks(out, ref, 0, vt[0], vt[1], n, feet.data(), orderBy(n, key));
}

int _CZlArc::ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const {
    return arcTracks(out, ref, vt[0], vt[1], vt[2], dir, n, pts);
}

int _CZlEarc::ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const {
    return arcTracks(out, ref, vt[0], vt[1], vt[2], dir, n, pts);
}

int _CZlCirc::ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const {
    return closedTracks(out, ref, vc, n, pts);
}

int _CZlOval::ckCalGetSegPtrkAr(CZlPtrkGrp& out, const _CkENT& ref, int n, const tagDVT2D* pts) const {
    return closedTracks(out, ref, vc, n, pts);
}

// ------------------------------------------------------------------ rectangle clipping

void _CZlCirc::coSwXyGet(_CZlCirc& out) const {
    out = *this;
    std::swap(out.vc.x, out.vc.y);
}

void _CZlArc::coSwXyGet(_CZlArc& out) const {
    out = *this;
    for (tagDVT2D& p : out.vt)
        std::swap(p.x, p.y);
    out.dir = dir == 1 ? 0 : 1;
}

int _CZlCirc::coRegCutClip(const CKDReg2D& r, _CZlArc* out) const {
    if (r.IsCircInReg(vc, this->r)) return 0;
    if (r.IsRegInCirc(vc, this->r)) return -1;
    std::vector<tagDVT2D> cuts;
    horizontalCuts(*this, r, cuts);
    _CZlCirc sw;
    coSwXyGet(sw);
    swappedCuts(sw, r, cuts);
    if (cuts.empty()) return 0;
    return keepInside(*this, r, cuts, out, [this](CZlPtrkGrp& t, _CkENT& e, int n, const tagDVT2D* p) {
        return ckCalGetSegPtrkAr(t, e, n, p);
    });
}

int _CZlArc::coRegCutClip(const CKDReg2D& reg, _CZlArc* out) const {
    if (reg.IsCircInReg(vt[0], r)) return 0;
    if (reg.IsRegInCirc(vt[0], r)) return -1;
    std::vector<tagDVT2D> cuts;
    horizontalCuts(*this, reg, cuts);
    _CZlArc sw;
    coSwXyGet(sw);
    swappedCuts(sw, reg, cuts);
    if (cuts.empty()) return inReg(reg, vt[1]) ? 0 : -1;
    return keepInside(*this, reg, cuts, out, [this](CZlPtrkGrp& t, _CkENT& e, int n, const tagDVT2D* p) {
        return ckCalGetSegPtrkAr(t, e, n, p);
    });
}

int _CZlOval::coRegCutClip(const CKDReg2D& r, _CZlEarc* out) const {
    if (r.IsCircInReg(vc, std::max(a, b))) return 0;
    if (ckIsInSide(&r, 0.0)) return -1;
    std::vector<tagDVT2D> cuts;
    horizontalCuts(*this, r, cuts);
    turnedCuts(*this, vc, r, cuts);
    if (cuts.empty()) return 0;
    return keepInside(*this, r, cuts, out, [this](CZlPtrkGrp& t, _CkENT& e, int n, const tagDVT2D* p) {
        return ckCalGetSegPtrkAr(t, e, n, p);
    });
}

int _CZlEarc::coRegCutClip(const CKDReg2D& r, _CZlEarc* out) const {
    if (r.IsCircInReg(vt[0], std::max(a, b))) return 0;
    if (r.IsRegInCirc(vt[0], std::min(a, b))) return -1;
    std::vector<tagDVT2D> cuts;
    horizontalCuts(*this, r, cuts);
    turnedCuts(*this, vt[0], r, cuts);
    if (cuts.empty()) return inReg(r, vt[1]) ? 0 : -1;
    return keepInside(*this, r, cuts, out, [this](CZlPtrkGrp& t, _CkENT& e, int n, const tagDVT2D* p) {
        return ckCalGetSegPtrkAr(t, e, n, p);
    });
}
