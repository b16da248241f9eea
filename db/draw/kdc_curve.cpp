// Curves, polygons, background fills, marks and rubber bands of the drawing surface.

#include "db/core/prim_records.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/geom/subdivide.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Room of the point buffer of one curve; the steps of _kGetArcStepDeg keep well inside it.
constexpr int kCurveBuf = 800;

// Device radii above this are cut to the visible part before they are approximated.
constexpr double kCutRadius = 1024.0;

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

// The cut of a large curve by the client region: -1 when nothing of it can lie inside, 0 to
// draw it whole. Only the first answer is given until the rectangle clipping of circles and
// ellipses (coRegCutClip) is available; until then a large curve that reaches the client
// region is drawn whole.
int CKDC::regCutLarge(const tagDVT2D& c, double r) const {
    const CKDReg2D box(c.x - r, c.y - r, c.x + r, c.y + r);
    return box.kIsOverlapEx(m_regClient) ? 0 : -1;
}

void CKDC::ckDrawCircle(const tagDVT2D& c, double r) {
    if (!isNeedTrans() && std::abs(coMMtoDC(r)) > kCutRadius && regCutLarge(c, r) < 0) return;
    _ckDrawCircle(c, r);
}

void CKDC::ckDrawArc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double r, int dir) {
    if (!isNeedTrans() && std::abs(r * m_dScaleX) > kCutRadius && regCutLarge(c, r) < 0) return;
    _ckDrawArc(c, s, e, r, dir);
}

void CKDC::ckDrawOval(const tagDVT2D& c, double a, double b, double angle) {
    const double r = std::max(std::abs(a), std::abs(b));
    if (!isNeedTrans() && std::abs(r * m_dScaleX) > kCutRadius && regCutLarge(c, r) < 0) return;
    _ckDrawOval(c, a, b, angle);
}

void CKDC::ckDrawEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                      int dir) {
    const double r = std::max(std::abs(a), std::abs(b));
    if (!isNeedTrans() && std::abs(r * m_dScaleX) > kCutRadius && regCutLarge(c, r) < 0) return;
    _ckDrawEarc(c, s, e, a, b, angle, dir);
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

namespace {
// Device centre, radii and axis angle of an ellipse on a surface.
struct DevEllipse {
    tagDVT2D c;
    double a;
    double b;
    double angle;
};
} // namespace

void CKDC::_ckDrawOval(const tagDVT2D& c, double a, double b, double angle) {
    if (!m_pcDC) return;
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
    tagDVT2D buf[kCurveBuf];
    const int n = _kGetDdaOval(d.c, d.a, d.b, -d.angle, buf, curveStep(std::max(d.a, d.b), false));
    drawCurveDC(n, buf, false, 0.0);
}

void CKDC::_ckDrawEarc(const tagDVT2D& c, const tagDVT2D& s, const tagDVT2D& e, double a, double b, double angle,
                       int dir) {
    if (!m_pcDC && !m_bCollectArc) return;
    DevEllipse d{};
    tagDVT2D ds, de;
    coMMtoDC(s, ds);
    coMMtoDC(e, de);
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

// Fills a device polygon in the background. The painter clips it to the device, so the
// screen needs no polygon cut of its own.
void bkgPolygon(CDC* dc, const CPoint* pts, int n) {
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
    bkgPolygon(m_pcDC, p, m_pcDC->IsPrinting() ? 4 : 5);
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
    if (!m_pcDC->IsPrinting() && ip[0] != ip[size_t(n) - 1]) ip[size_t(m++)] = ip[0];
    bkgPolygon(m_pcDC, ip.data(), m);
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
