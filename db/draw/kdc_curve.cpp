// Curves, polygons, background fills, marks and rubber bands of the drawing surface.

#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/core/prim_records.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/geom/clip_polygon.h"
#include "db/geom/reg2d.h"
#include "db/geom/subdivide.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {

// Room of the point buffer of one curve; the steps of _kGetArcStepDeg keep well inside it.
constexpr int kCurveBuf = 800;

// Device radii above this are cut to the visible part before they are approximated.
constexpr double kCutRadius = 1024.0;
// The largest distance, in device units, of a chord of a cut curve from the curve.
constexpr double kChordTol = 0.5;
// The most chords of one part of a cut curve.
constexpr int kPartPoints = 16384;
constexpr double kTwoPiKdcCurve = 2.0 * std::numbers::pi;

// Selects a pen and raster operation for the life of the object.
class PenRop {
public:
    PenRop(CDC* dc, CPen* pen, int rop) : m_dc(dc), m_old(dc->SelectObject(pen)), m_rop(dc->SetROP2(rop)) {}
    ~PenRop() {
        m_dc->SetROP2(m_rop);
        if (m_old) m_dc->SelectObject(m_old);
    }
    PenRop(const PenRop&) = delete;
    PenRop& operator=(const PenRop&) = delete;

private:
    CDC* m_dc;
    CPen* m_old;
    int m_rop;
};

// Selects a brush for the life of the object.
class BrushSel {
public:
    BrushSel(CDC* dc, CBrush* brush) : m_dc(dc), m_old(dc->SelectObject(brush)) {}
    ~BrushSel() {
        if (m_old) m_dc->SelectObject(m_old);
    }
    BrushSel(const BrushSel&) = delete;
    BrushSel& operator=(const BrushSel&) = delete;

private:
    CDC* m_dc;
    CBrush* m_old;
};

CPoint rounded(const tagDVT2D& d) { return CPoint(kRoundDC(d.x), kRoundDC(d.y)); }

} // namespace

// ---- curves ----

int CKDC::deviceDirection(int dir, bool collecting) const {
    int ccw = collecting ? (dir == 1) : (dir != 1); // 1 is counter-clockwise, anything else clockwise
    if (isNeedTrans() && m_pcTrans->ckIsOddMirror()) ccw = !ccw;
    return ccw;
}

double CKDC::curveStep(double devRadius, bool forPoints) const {
    int printing = IsPrinting();
    int plotter = printing && m_pcDC && m_pcDC->GetDeviceCaps(TECHNOLOGY) == DT_PLOTTER;
    if (forPoints && ckIsExported()) printing = plotter = 1;
    else if (!forPoints && m_bCollectArc) {
        printing = 1;
        plotter = 0;
    }
    return _kGetArcStepDeg(devRadius, printing, m_dPixelPerMM, plotter);
}

void CKDC::drawCurveDC(int n, const tagDVT2D* pts, bool arc, double length) {
    double pitch = 0.0;
    const double* e = nullptr;
    int count = patternOf(pitch, e);
    double first = 0.0;
    bool useFirst = false;
    if (count > 1 && arc) {
        if (length > pitch) useFirst = _ckAdjustPattern(count, e, pitch, length, first) != 0;
        else count = 1;
    }
    if (arc && m_bCollectArc) {
        if (!m_pcCollectCnts) m_pcCollectCnts = std::make_unique<std::vector<UINT>>();
        if (!m_pcCollectVts) m_pcCollectVts = std::make_unique<std::vector<tagDVT2D>>();
        m_pcCollectCnts->push_back(UINT(n));
        m_pcCollectVts->insert(m_pcCollectVts->end(), pts, pts + n);
        return;
    }
    _ckDrawPolylineDC(n, pts, count, pitch, e, useFirst ? &first : nullptr);
}

// ---- large curves ----

namespace {

// An ellipse in device units: the point of parameter t is c + a cos t u + b sin t v, with u
// the unit vector at angle and v u turned a quarter (the generators' form).
struct DevCurve {
    tagDVT2D c;
    double a;
    double b;
    double angle;

    tagDVT2D at(double t) const {
        const double ca = std::cos(angle), sa = std::sin(angle);
        const double x = a * std::cos(t), y = b * std::sin(t);
        return {c.x + x * ca - y * sa, c.y + x * sa + y * ca};
    }
    // The parameter of a point on (or near) the curve, in [0, 2 pi).
    double param(const tagDVT2D& p) const {
        const double ca = std::cos(angle), sa = std::sin(angle);
        const double dx = p.x - c.x, dy = p.y - c.y;
        const double t = std::atan2((-dx * sa + dy * ca) * a, (dx * ca + dy * sa) * b);
        return t < 0 ? t + kTwoPiKdcCurve : t;
    }
    // Half the width and half the height of the curve's box.
    double halfWidth() const { return std::hypot(a * std::cos(angle), b * std::sin(angle)); }
    double halfHeight() const { return std::hypot(a * std::sin(angle), b * std::cos(angle)); }
};

// The parts of the curve from parameter t0 over sweep (0 < sweep <= 2 pi) that lie inside the
// box (x0, y0, x1, y1), as offsets from t0 in increasing order. The curve is cut where it
// crosses the lines of the box's edges; a part lies inside when its middle does.
std::vector<std::pair<double, double>> partsInside(const DevCurve& e, double t0, double sweep, const double* box) {
    std::vector<double> cuts{0.0, sweep};
    const double ca = std::cos(e.angle), sa = std::sin(e.angle);
    // x(t) - cx and y(t) - cy are A cos t + B sin t.
    const double coef[2][2] = {{e.a * ca, -e.b * sa}, {e.a * sa, e.b * ca}};
    const double lines[4] = {box[0] - e.c.x, box[2] - e.c.x, box[1] - e.c.y, box[3] - e.c.y};
    for (int k = 0; k < 4; ++k) {
        const double A = coef[k / 2][0], B = coef[k / 2][1];
        const double R = std::hypot(A, B);
        const double D = lines[k];
        if (!(R > 0) || std::abs(D) > R) continue;
        const double base = std::atan2(B, A);
        const double d = std::acos(std::clamp(D / R, -1.0, 1.0));
        for (double t : {base - d, base + d}) {
            double off = std::fmod(t - t0, kTwoPiKdcCurve);
            if (off < 0) off += kTwoPiKdcCurve;
            if (off > 0 && off < sweep) cuts.push_back(off);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double lo = cuts[i], hi = cuts[i + 1];
        if (!(hi > lo)) continue;
        const tagDVT2D m = e.at(t0 + (lo + hi) / 2);
        if (m.x < box[0] || m.x > box[2] || m.y < box[1] || m.y > box[3]) continue;
        if (!out.empty() && out.back().second == lo) out.back().second = hi;
        else out.emplace_back(lo, hi);
    }
    return out;
}

// The points of the part lo..hi (offsets from t0) of the curve, n chords of at most step;
// an end of the arc itself (offset 0 or sweep) is taken as given, as the whole arc has it.
// A backwards part runs from hi to lo.
std::vector<tagDVT2D> partPoints(const DevCurve& e, double t0, double lo, double hi, double sweep, double step,
                                 const tagDVT2D* ends, bool backwards) {
    // Seen parts are no longer than the client area's outline, so the count stays small; the
    // cap only guards very flat ellipses at absurd sizes.
    const int n = int(std::clamp(std::ceil((hi - lo) / step), 1.0, double(kPartPoints)));
    std::vector<tagDVT2D> pts(size_t(n) + 1);
    for (int k = 0; k <= n; ++k) pts[size_t(k)] = e.at(t0 + lo + (hi - lo) * k / n);
    if (ends) {
        if (lo == 0.0) pts.front() = ends[backwards ? 1 : 0];
        if (hi == sweep) pts.back() = ends[backwards ? 0 : 1];
    }
    if (backwards) std::reverse(pts.begin(), pts.end());
    return pts;
}

} // namespace

int CKDC::drawLargeCurve(const tagDVT2D& c, double a, double b, double angle, const tagDVT2D* ends, int ccw) {
    // A curve that is not a number cannot be seen.
    const auto finite = [](const tagDVT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!finite(c) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(angle) ||
        (ends && !(finite(ends[0]) && finite(ends[1]))))
        return -1;
    const DevCurve e{c, a, b, angle};
    if (!(std::max(a, b) > kCutRadius)) return 0;
    // The client area widened by the pen's width and a pixel, so that no cut end shows.
    double box[4];
    CRect clip;
    clientGuard(box, clip);
    const double margin = std::max(m_iPenWidth, 0) + 1.0;
    box[0] -= margin;
    box[1] -= margin;
    box[2] += margin;
    box[3] += margin;
    const double hw = e.halfWidth(), hh = e.halfHeight();
    if (c.x - hw >= box[0] && c.x + hw <= box[2] && c.y - hh >= box[1] && c.y + hh <= box[3]) return 0;

    // The curve in increasing parameter from t0 over sweep; a clockwise arc runs backwards.
    double t0 = 0.0, sweep = kTwoPiKdcCurve;
    if (ends) {
        const double ts = e.param(ends[0]), te = e.param(ends[1]);
        t0 = ccw ? ts : te;
        sweep = std::fmod((ccw ? te : ts) - t0, kTwoPiKdcCurve);
        if (sweep < 0) sweep += kTwoPiKdcCurve;
        if (!(sweep > 0)) return 0; // start on end: as the whole arc draws it
    }
    std::vector<std::pair<double, double>> parts = partsInside(e, t0, sweep, box);
    // A closed curve seen across its parameter origin is one part, not two.
    if (!ends && parts.size() > 1 && parts.front().first == 0.0 && parts.back().second == sweep) {
        parts.front().first = parts.back().first - sweep;
        parts.pop_back();
    }
    if (parts.empty()) return -1;

    // Chords within kChordTol of the curve, and never coarser than the device's own step.
    const double r = std::max(a, b);
    const double step = std::min(curveStep(r, false) * std::numbers::pi / 180.0, std::sqrt(8.0 * kChordTol / r));
    const bool backwards = ends && !ccw;
    if (backwards) std::reverse(parts.begin(), parts.end());
    for (const auto& [lo, hi] : parts) {
        const std::vector<tagDVT2D> pts = partPoints(e, t0, lo, hi, sweep, step, ends, backwards);
        double len = 0.0;
        for (size_t i = 1; i < pts.size(); ++i) len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
        drawCurveDC(int(pts.size()), pts.data(), true, len);
    }
    return 1;
}

namespace {

// The world rectangle a large curve is cut to: the client area widened by the pen's width and
// a pixel on every side. False when the surface has no usable mapping.
bool largeCutReg(const CKDReg2D& client, double scale, int penWidth, CKDReg2D& out) {
    const double s = std::abs(scale);
    if (!(s > 0) || !std::isfinite(s) || client.vmin.x > client.vmax.x || client.vmin.y > client.vmax.y) return false;
    out = client;
    out.kExpand((std::max(penWidth, 0) + 2.0) / s);
    return true;
}

} // namespace

// A curve whose device radius passes kCutRadius is first cut to the client area in world
// units (coRegCutClip): -1 draws nothing, pieces are drawn each, 0 leaves it to the device cut.
int CKDC::ckDrawArcPiece(const _CZlArc& a) {
    tagDVT2D d[3];
    coMMtoDC(a.vc(), d[0]);
    coMMtoDC(a.vs(), d[1]);
    coMMtoDC(a.ve(), d[2]);
    const double dr = std::abs(coMMtoDC(a.r));
    if (drawLargeCurve(d[0], dr, dr, 0.0, d + 1, deviceDirection(a.dir, m_bCollectArc != 0)) == 0)
        _ckDrawArc(a.vc(), a.vs(), a.ve(), a.r, a.dir);
    return 1;
}

int CKDC::ckDrawEarcPiece(const _CZlEarc& a) {
    const DevEllipse d = deviceEllipse(a.vc(), a.a, a.b, a.angle);
    tagDVT2D ends[2];
    coMMtoDC(a.vs(), ends[0]);
    coMMtoDC(a.ve(), ends[1]);
    if (drawLargeCurve(d.c, d.a, d.b, -d.angle, ends, deviceDirection(a.dir, m_bCollectArc != 0)) == 0)
        _ckDrawEarc(a.vc(), a.vs(), a.ve(), a.a, a.b, a.angle, a.dir);
    return 1;
}

// The cut of a large curve record in world units: -1 nothing to draw, 1 its pieces were
// drawn, 0 the caller draws it.
template <class Rec, class Piece>
int CKDC::drawWorldCut(const Rec& rec, double deviceRadius) {
    CKDReg2D reg;
    if (!(deviceRadius > kCutRadius) || isNeedTrans() || !largeCutReg(m_regClient, m_dScaleX, m_iPenWidth, reg))
        return 0;
    Piece pieces[4];
    const int n = rec.coRegCutClip(reg, pieces);
    if (n < 0) return -1;
    // The pieces of a clockwise arc come counter-clockwise from its end: drawn as the arc runs.
    if constexpr (std::is_same_v<Rec, Piece>) {
        if (rec.dir != 1) {
            std::reverse(pieces, pieces + n);
            for (int i = 0; i < n; ++i) pieces[i].ckReverseDir();
        }
    }
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<Piece, _CZlArc>) ckDrawArcPiece(pieces[i]);
        else ckDrawEarcPiece(pieces[i]);
    }
    return n > 0 ? 1 : 0;
}

void CKDC::ckDrawCircle(const tagDVT2D& c, double r) {
    if (!m_pcDC) return;
    tagDVT2D dc;
    coMMtoDC(c, dc);
    const double dr = std::abs(coMMtoDC(r));
    _CZlCirc rec;
    static_cast<tagZlCIRC&>(rec) = tagZlCIRC{c, r};
    if (drawWorldCut<_CZlCirc, _CZlArc>(rec, dr) != 0) return;
    if (drawLargeCurve(dc, dr, dr, 0.0, nullptr, 1) == 0) _ckDrawCircle(c, r);
}

void CKDC::ckDrawArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir) {
    if (!m_pcDC && !m_bCollectArc) return;
    _CZlArc rec;
    static_cast<tagZlARC&>(rec) = tagZlARC{{c, s, e}, r, dir};
    if (drawWorldCut<_CZlArc, _CZlArc>(rec, std::abs(coMMtoDC(r))) != 0) return;
    ckDrawArcPiece(rec);
}

void CKDC::ckDrawOval(const tagDVT2D& c, double a, double b, double angle) {
    if (!m_pcDC) return;
    const DevEllipse d = deviceEllipse(c, a, b, angle);
    _CZlOval rec;
    static_cast<tagZlOVAL&>(rec) = tagZlOVAL{c, a, b, angle};
    if (drawWorldCut<_CZlOval, _CZlEarc>(rec, std::max(d.a, d.b)) != 0) return;
    if (drawLargeCurve(d.c, d.a, d.b, -d.angle, nullptr, 1) == 0) _ckDrawOval(c, a, b, angle);
}

void CKDC::ckDrawEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                      int dir) {
    if (!m_pcDC && !m_bCollectArc) return;
    _CZlEarc rec;
    static_cast<tagZlEARC&>(rec) = tagZlEARC{{c, s, e}, a, b, angle, dir};
    const DevEllipse d = deviceEllipse(c, a, b, angle);
    if (drawWorldCut<_CZlEarc, _CZlEarc>(rec, std::max(d.a, d.b)) != 0) return;
    ckDrawEarcPiece(rec);
}

void CKDC::_ckDrawCircle(const tagDVT2D& c, double r) {
    if (!m_pcDC) return;
    tagDVT2D dc;
    coMMtoDC(c, dc);
    const double dr = std::abs(coMMtoDC(r));
    tagDVT2D buf[kCurveBuf];
    const int n = _kGetDdaCirc(dc, dr, buf, curveStep(dr, false));
    drawCurveDC(n, buf, false, 0.0);
}

void CKDC::_ckDrawArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir) {
    if (!m_pcDC && !m_bCollectArc) return;
    tagDVT2D dc, ds, de;
    coMMtoDC(c, dc);
    coMMtoDC(s, ds);
    coMMtoDC(e, de);
    const double dr = std::abs(coMMtoDC(r));
    tagDVT2D buf[kCurveBuf];
    double len = 0.0;
    const int n = _kGetDdaArc(dc, ds, de, dr, buf, curveStep(dr, false), deviceDirection(dir, m_bCollectArc != 0),
                              &len);
    drawCurveDC(n, buf, true, len);
}

CKDC::DevEllipse CKDC::deviceEllipse(const tagDVT2D& c, double a, double b, double angle) const {
    DevEllipse d{};
    if (isNeedTrans()) {
        coMMtoDC(c, d.c);
        d.a = std::abs(coMMtoDC(a));
        d.b = std::abs(coMMtoDC(b));
        d.angle = m_pcTrans->ckTransAngle(angle);
    } else {
        kMMtoDC(c, d.c);
        d.a = std::abs(a * m_dScaleX);
        d.b = std::abs(b * m_dScaleX);
        d.angle = angle;
    }
    return d;
}

void CKDC::_ckDrawOval(const tagDVT2D& c, double a, double b, double angle) {
    if (!m_pcDC) return;
    const DevEllipse d = deviceEllipse(c, a, b, angle);
    tagDVT2D buf[kCurveBuf];
    const int n = _kGetDdaOval(d.c, d.a, d.b, -d.angle, buf, curveStep(std::max(d.a, d.b), false));
    drawCurveDC(n, buf, false, 0.0);
}

void CKDC::_ckDrawEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                       int dir) {
    if (!m_pcDC && !m_bCollectArc) return;
    tagDVT2D ds, de;
    coMMtoDC(s, ds);
    coMMtoDC(e, de);
    const DevEllipse d = deviceEllipse(c, a, b, angle);
    tagDVT2D buf[kCurveBuf];
    double len = 0.0;
    const int n = _kGetDdaEarc(d.c, ds, de, d.a, d.b, -d.angle, buf, curveStep(std::max(d.a, d.b), false),
                               deviceDirection(dir, m_bCollectArc != 0), &len);
    drawCurveDC(n, buf, true, len);
}

void CKDC::ckDrawArc(const tagZlARC& a) { ckDrawArc(a.vc(), a.vs(), a.ve(), a.r, a.dir == 1); }

void CKDC::ckDrawOval(const tagZlOVAL& o) { ckDrawOval(o.vc, o.a, o.b, o.angle); }

void CKDC::ckDrawEarc(const tagZlEARC& e) { ckDrawEarc(e.vc(), e.vs(), e.ve(), e.a, e.b, e.angle, e.dir == 1); }

void CKDC::_ckDrawArc(const tagZlARC& a) { _ckDrawArc(a.vc(), a.vs(), a.ve(), a.r, a.dir == 1); }

void CKDC::_ckDrawOval(const tagZlOVAL& o) { _ckDrawOval(o.vc, o.a, o.b, o.angle); }

void CKDC::_ckDrawEarc(const tagZlEARC& e) { _ckDrawEarc(e.vc(), e.vs(), e.ve(), e.a, e.b, e.angle, e.dir == 1); }

void CKDC::_ckDrawFillCircle(const tagDVT2D& c, double r) {
    if (!m_pcDC) return;
    tagDVT2D dc;
    coMMtoDC(c, dc);
    const double dr = std::abs(coMMtoDC(r));
    CBrush brush(BS_SOLID, m_rgbPen);
    BrushSel sel(m_pcDC, &brush);
    m_pcDC->Ellipse(kRoundDC(dc.x - dr), kRoundDC(dc.y - dr), kRoundDC(dc.x + dr), kRoundDC(dc.y + dr));
}

int CKDC::kGetDdaCirc(const tagDVT2D& c, double r, tagDVT2D* out) {
    tagDVT2D dc;
    coMMtoDC(c, dc);
    const double dr = std::abs(coMMtoDC(r));
    return _kGetDdaCirc(dc, dr, out, curveStep(dr, true));
}

int CKDC::kGetDdaArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir, tagDVT2D* out) {
    tagDVT2D dc, ds, de;
    coMMtoDC(c, dc);
    coMMtoDC(s, ds);
    coMMtoDC(e, de);
    const double dr = std::abs(coMMtoDC(r));
    return _kGetDdaArc(dc, ds, de, dr, out, curveStep(dr, true), deviceDirection(dir, false), nullptr);
}

int CKDC::kGetDdaOval(const tagDVT2D& c, double a, double b, double angle, tagDVT2D* out) {
    tagDVT2D dc;
    coMMtoDC(c, dc);
    const double da = std::abs(coMMtoDC(a));
    const double db = std::abs(coMMtoDC(b));
    const double ang = isNeedTrans() ? m_pcTrans->ckTransAngle(angle) : angle;
    return _kGetDdaOval(dc, da, db, -ang, out, curveStep(std::max(da, db), true));
}

int CKDC::kGetDdaEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                      int dir, tagDVT2D* out) {
    tagDVT2D dc, ds, de;
    coMMtoDC(c, dc);
    coMMtoDC(s, ds);
    coMMtoDC(e, de);
    const double da = std::abs(coMMtoDC(a));
    const double db = std::abs(coMMtoDC(b));
    const double ang = isNeedTrans() ? m_pcTrans->ckTransAngle(angle) : angle;
    return _kGetDdaEarc(dc, ds, de, da, db, -ang, out, curveStep(std::max(da, db), true), deviceDirection(dir, false),
                        nullptr);
}

int CKDC::kGetDdaArc(const tagZlARC& a, tagDVT2D* out) { return kGetDdaArc(a.vc(), a.vs(), a.ve(), a.r, a.dir == 1, out); }

int CKDC::kGetDdaOval(const tagZlOVAL& o, tagDVT2D* out) { return kGetDdaOval(o.vc, o.a, o.b, o.angle, out); }

int CKDC::kGetDdaEarc(const tagZlEARC& e, tagDVT2D* out) {
    return kGetDdaEarc(e.vc(), e.vs(), e.ve(), e.a, e.b, e.angle, e.dir == 1, out);
}

// ---- polygons and background fills ----

namespace {
// Fills polygons of device points with a solid brush in the selected pen's colour (fill
// set) or the selected brush, odd-even.
void polyPolygonDC(CDC* dc, const std::vector<CPoint>& pts, const int* counts, int total, int polys, int fill) {
    CBrush brush(BS_SOLID, dc->currentPen().color());
    CBrush* old = fill ? dc->SelectObject(&brush) : nullptr;
    const int oldMode = dc->SetPolyFillMode(ALTERNATE);
    if (polys > 1) dc->PolyPolygon(pts.data(), counts, polys);
    else dc->Polygon(pts.data(), total);
    dc->SetPolyFillMode(oldMode);
    if (old) dc->SelectObject(old);
}
} // namespace

void CKDC::_ckDrawPolyPolygon(const tagDVT2D* pts, const int* counts, int total, int polys, int fill) {
    if (!m_pcDC || total <= 0) return;
    std::vector<CPoint> ip(static_cast<size_t>(total));
    coMMtoIDC(total, pts, ip.data());
    polyPolygonDC(m_pcDC, ip, counts, total, polys, fill);
}

void CKDC::_ckDrawPolyPolygonDC(const tagDVT2D* pts, const int* counts, int total, int polys, int fill) {
    if (!m_pcDC || total <= 0) return;
    std::vector<CPoint> ip(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) ip[size_t(i)] = rounded(pts[i]);
    polyPolygonDC(m_pcDC, ip, counts, total, polys, fill);
}

namespace {
// The pen and brush of background fills: white on a printer, the screen background else.
struct BkgTools {
    CPen pen;
    CBrush brush;
};

BkgTools bkgTools(const CDC* dc) {
    const CKUi& ui = CKDC::sm_ckUI;
    if (dc->IsPrinting()) {
        return {ui.m_pcPenWhite ? *ui.m_pcPenWhite : CPen(PS_SOLID, 0, 0xFFFFFF),
                ui.m_hBrushWhite ? *ui.m_hBrushWhite : CBrush(BS_SOLID, 0xFFFFFF)};
    }
    return {ui.m_pcPenBkg ? *ui.m_pcPenBkg : CPen(PS_SOLID, 0, CKUi::sm_rgbBkg),
            ui.m_hBrushBkg ? *ui.m_hBrushBkg : CBrush(BS_SOLID, CKUi::sm_rgbBkg)};
}

// Fills a device polygon in the background; on the screen the closed polygon is cut to clip
// first, so that no coordinate far outside the window reaches the device.
void bkgPolygon(CDC* dc, const CPoint* pts, int n, const CRect* clip) {
    std::vector<CPoint> cut;
    if (clip) {
        cut.resize(std::size_t(4 * std::max(n - 1, 0) + 1));
        n = _kCalClipPolygon(*clip, pts, n, cut.data());
        if (n <= 2) return;
        pts = cut.data();
    }
    BkgTools t = bkgTools(dc);
    PenRop pr(dc, &t.pen, R2_COPYPEN);
    BrushSel bs(dc, &t.brush);
    dc->Polygon(pts, n);
}
} // namespace

void CKDC::_ckDrawBoxBkg(const tagDVT2D* corners) {
    if (!m_pcDC) return;
    CPoint p[5];
    coMMtoIDC(4, corners, p);
    p[4] = p[0];
    if (m_pcDC->IsPrinting()) {
        bkgPolygon(m_pcDC, p, 4, nullptr);
        return;
    }
    double box[4];
    CRect clip;
    clientGuard(box, clip);
    bkgPolygon(m_pcDC, p, 5, &clip);
}

void CKDC::_ckDrawCircBkg(const tagDVT2D& c, double r) {
    if (!m_pcDC) return;
    tagDVT2D dc;
    kMMtoDC(c, dc);
    const double dr = std::abs(r * m_dScaleX);
    BkgTools t = bkgTools(m_pcDC);
    PenRop pr(m_pcDC, &t.pen, R2_COPYPEN);
    BrushSel bs(m_pcDC, &t.brush);
    m_pcDC->Ellipse(kRoundDC(dc.x - dr), kRoundDC(dc.y - dr), kRoundDC(dc.x + dr), kRoundDC(dc.y + dr));
}

void CKDC::_ckDrawPolyBkg(const tagDVT2D* pts, int n) {
    if (!m_pcDC || n < 2) return;
    std::vector<CPoint> ip(size_t(n) + 1);
    kMMtoIDC(n, pts, ip.data());
    int m = n;
    if (m_pcDC->IsPrinting()) {
        bkgPolygon(m_pcDC, ip.data(), m, nullptr);
        return;
    }
    if (ip[0] != ip[size_t(n) - 1]) ip[size_t(m++)] = ip[0];
    double box[4];
    CRect clip;
    clientGuard(box, clip);
    bkgPolygon(m_pcDC, ip.data(), m, &clip);
}

// ---- marks ----

void _kDrawMarkX(CDC* dc, int x, int y, int plus) {
    if (plus) {
        dc->MoveTo(x - 6, y);
        dc->LineTo(x + 7, y);
        dc->MoveTo(x, y - 6);
        dc->LineTo(x, y + 7);
    } else {
        dc->MoveTo(x - 6, y - 6);
        dc->LineTo(x + 7, y + 7);
        dc->MoveTo(x - 6, y + 6);
        dc->LineTo(x + 7, y - 7);
    }
}

void _kDrawPointPoint(CDC* dc, int x, int y) { dc->Arc(x - 2, y + 2, x + 2, y - 2, x + 2, y, x + 2, y); }

void _kDrawPointRect(CDC* dc, int x, int y) {
    const POINT p[5] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}, {x - 1, y - 1}};
    dc->Polyline(p, 5);
}

void _kDrawPointCross(CDC* dc, int x, int y) {
    dc->MoveTo(x - 2, y - 2);
    dc->LineTo(x + 3, y + 3);
    dc->MoveTo(x - 2, y + 2);
    dc->LineTo(x + 3, y - 3);
}

void CKDC::kDrawMarkX(const tagDVT2D& p) {
    if (!m_pcDC) return;
    CPoint d;
    coMMtoIDC(p, d);
    _kDrawMarkX(m_pcDC, d.x, d.y, 0);
}

void CKDC::kDrawOpMarkX(const tagDVT2D& p, int rop, CPen* pen, int plus) {
    if (!m_pcDC) return;
    CPoint d;
    coMMtoIDC(p, d);
    PenRop pr(m_pcDC, pen, rop);
    _kDrawMarkX(m_pcDC, d.x, d.y, plus);
}

void CKDC::kDrawOpCtrlVt(const tagDVT2D& p, int rop, CPen* pen, DWORD flags) {
    if (!m_pcDC || (flags & 0x200)) return;
    CPoint d;
    coMMtoIDC(p, d);
    PenRop pr(m_pcDC, pen, rop);
    BrushSel bs(m_pcDC, CDC::stockBrush(HOLLOW_BRUSH));
    if (flags & 0x2) {
        m_pcDC->Rectangle(d.x - 3, d.y - 3, d.x + 3, d.y + 3);
    } else {
        m_pcDC->Rectangle(d.x - 6, d.y - 6, d.x + 6, d.y + 6);
        m_pcDC->Rectangle(d.x - 5, d.y - 5, d.x + 5, d.y + 5);
    }
}

void CKDC::kDrawOpMarkArrow(const tagDVT2D& from, const tagDVT2D& to, int rop, CPen* pen, double size) {
    const double dx = from.x - to.x, dy = from.y - to.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) return;
    kDrawOpLine(from, to, rop, pen);
    const double ux = dx / len * size, uy = dy / len * size;
    const double c = std::cos(std::numbers::pi / 12), s = std::sin(std::numbers::pi / 12);
    const tagDVT2D b1{to.x + ux * c - uy * s, to.y + ux * s + uy * c};
    const tagDVT2D b2{to.x + ux * c + uy * s, to.y - ux * s + uy * c};
    kDrawOpLine(to, b1, rop, pen);
    kDrawOpLine(to, b2, rop, pen);
}

// ---- rubber bands ----

void CKDC::kDrawOpLine(const tagDVT2D& p1, const tagDVT2D& p2, int rop, CPen* pen) {
    if (!m_pcDC) return;
    tagDVT2D a, b;
    kMMtoDC(p1, a);
    kMMtoDC(p2, b);
    static const CRect kSquare(-16383, -16383, 16383, 16383);
    if (!_kClipSegRect(kSquare, a, b)) return;
    _kDrawLine(m_pcDC, rounded(a), rounded(b), rop, pen);
}

void CKDC::kDrawOpRect(const tagDVT2D& p1, const tagDVT2D& p2, int rop, CPen* pen) {
    if (!m_pcDC) return;
    CPoint a, b;
    kMMtoIDC(p1, a);
    kMMtoIDC(p2, b);
    _kDrawRect(m_pcDC, a, b, rop, pen);
}

void CKDC::kDrawOpBox(const tagDVT2D* corners, int rop, CPen* pen) {
    if (!m_pcDC) return;
    CPoint p[5];
    kMMtoIDC(4, corners, p);
    p[4] = p[0];
    _kDrawPoly(m_pcDC, 5, p, rop, pen);
}

void CKDC::kDrawOpPolyLine(int n, const tagDVT2D* pts, int rop, CPen* pen) {
    if (!m_pcDC || n < 2) return;
    std::vector<CPoint> p(static_cast<size_t>(n));
    kMMtoIDC(n, pts, p.data());
    _kDrawPoly(m_pcDC, n, p.data(), rop, pen);
}

// ---- plain device-context functions ----

void _kDrawLine(CDC* dc, const CPoint& p, const CPoint& q, int rop, CPen* pen) {
    PenRop pr(dc, pen, rop);
    dc->MoveTo(p);
    dc->LineTo(q);
}

void _kDrawArc(CDC* dc, const CRect& box, const CPoint& start, const CPoint& end, int rop, CPen* pen) {
    PenRop pr(dc, pen, rop);
    dc->Arc(box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
}

void _kDrawRect(CDC* dc, const CPoint& p, const CPoint& q, int rop, CPen* pen) {
    const POINT pts[5] = {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}, {p.x, p.y}};
    PenRop pr(dc, pen, rop);
    dc->Polyline(pts, 5);
}

void _kDrawPoly(CDC* dc, int n, const CPoint* pts, int rop, CPen* pen) {
    PenRop pr(dc, pen, rop);
    dc->Polyline(pts, n);
}

void _kDrawPolygon(CDC* dc, int n, const CPoint* pts, CPen* pen, CBrush* brush) {
    PenRop pr(dc, pen, R2_COPYPEN);
    BrushSel bs(dc, brush);
    dc->Polygon(pts, n);
}

void _kDrawPolyPolygon(CDC* dc, const CPoint* pts, const int* counts, int polys, CPen* pen, CBrush* brush) {
    PenRop pr(dc, pen, R2_COPYPEN);
    BrushSel bs(dc, brush);
    dc->PolyPolygon(pts, counts, polys);
}

void _kSetLogFont(CDC* dc, const QFont& desc, std::unique_ptr<CFont>& holder) {
    auto font = std::make_unique<CFont>(desc);
    dc->SelectObject(font.get());
    holder = std::move(font);
}
