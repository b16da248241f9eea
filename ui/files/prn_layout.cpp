/*
 * Turns paper size, glue width, magnification and drawing region into a sheet grid and the window
 * of the drawing on each sheet. RecalcLayout drives it: it settles the grid, then the offset, then
 * has CalcDataRgn fill m_pages row by row, so a changed scale or offset needs another call to
 * reach the pages. Grid positions are millimetres from the top left of the joined printable area
 * with y down, while the drawing and m_dOffY run upwards.
 */
#include "ui/files/prn_layout.h"

#include "ui/settings/numeric_entry.h"

#include <algorithm>
#include <cmath>

void CkPrnLayout::ckTakePaper(const CPrnPaperMetrics& paper) {
    m_paper = paper;
    m_dGlue = m_dMinGlue = std::max(paper.top, paper.right);
}

double CkPrnLayout::NormalScale(double s) {
    // 0.12345678 becomes 0.1234568, while 1.234 becomes 1.23.
    const double f = s < 1.0 ? 1e7 : 1e2;
    return std::floor(s * f + 0.5) / f;
}

double CkPrnLayout::ParseScale(const QString& given) {
    QString text = given.trimmed();
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    const bool hadPercent = percent >= 0;
    if (hadPercent) text = text.left(percent).trimmed();
    if (text.isEmpty()) return 0.0;
    double v = 0.0;
    if (!strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &v) || !std::isfinite(v)) return 0.0;
    double s = v / 100.0;
    // Rounding precedes the range check: "0.000096%" rounds up to 0.000001 and is accepted. An
    // entry without a percent sign keeps its full precision.
    if (hadPercent) s = NormalScale(s);
    if (!(s >= 0.000001 && s <= 100000.0)) return 0.0;
    return s;
}

QString CkPrnLayout::ScaleText(double s) {
    // The text is coarser than the value: 1.234 shows as 123% and 0.1234568 as 12.346%.
    return s > 1.0 ? QString::asprintf("%.0f%%", 100.0 * s) : QString::asprintf("%.5G%%", 100.0 * s);
}

double CkPrnLayout::ckTotalWidth() const {
    // Each joint between columns costs the glue strip (or the right margin, if wider) and the next
    // sheet's left margin. Two columns of 210 mm paper with 5 mm margins and 10 mm glue give 420 -
    // 15 - 10 = 395 mm.
    const double hO = std::max(m_dGlue, m_paper.right);
    return m_nCols * m_paper.paperW - (hO + m_paper.left) * (m_nCols - 1) - m_paper.left - m_paper.right;
}

double CkPrnLayout::ckTotalHeight() const {
    const double vO = std::max(m_dGlue, m_paper.top);
    return m_nRows * m_paper.paperH - (vO + m_paper.bottom) * (m_nRows - 1) - m_paper.top - m_paper.bottom;
}

void CkPrnLayout::GetAutoDivid(int& cols, int& rows) const {
    const CPrnPaperMetrics& p = m_paper;
    const double hO = std::max(m_dGlue, p.right), vO = std::max(m_dGlue, p.top);
    const double cw = p.paperW - p.left - hO, rh = p.paperH - vO - p.bottom;
    const double w = m_dScale * m_region.dx(), h = m_dScale * m_region.dy();
    // One sheet in a line gives up no glue and holds extra more than the others. With each = 195
    // and extra = 5, a need of 394 takes 2 sheets (395 mm) and 398 takes 3. Clamping the double
    // first keeps a huge quotient from overflowing the int.
    const auto count = [](double need, double each, double extra) {
        if (!(each > 0.0)) return 1;
        double n = std::floor(need / each);
        if (each * n + extra < need) n += 1.0;
        return int(std::clamp(n, 1.0, double(kMaxDivide)));
    };
    cols = count(w, cw, hO - p.right);
    rows = count(h, rh, vO - p.top);
}

void CkPrnLayout::RecalcLayout(int kind, int centre) {
    const CPrnPaperMetrics& p = m_paper;
    const double W = m_region.dx(), H = m_region.dy();
    const auto oneSheet = [&] {
        m_nCols = m_nRows = 1;
        m_dScale = 1.0;
        // Tested against the whole paper, fitted to the printable area: a width of 400 on 210 mm
        // paper with 5 mm margins gives 200 / 400 = 0.5.
        if (W > p.paperW || H > p.paperH) {
            const double fx = W > 0.0 ? (p.paperW - p.left - p.right) / W : 1.0;
            const double fy = H > 0.0 ? (p.paperH - p.top - p.bottom) / H : 1.0;
            m_dScale = NormalScale(std::min(fx, fy));
            if (!(m_dScale > 0.0)) m_dScale = 1.0;
        }
    };
    if (kind < 0) {
        m_nCols = m_nRows = 1;
        m_dOffX = m_dOffY = 0.0;
        centre = 0;
    } else if (kind == 0) {
        oneSheet();
    } else if (kind == 1) {
        // A region smaller than the paper both ways returns to one sheet at scale 1; otherwise the
        // magnification stays and the grid is chosen to suit it.
        if (W < p.paperW && H < p.paperH) oneSheet();
        else GetAutoDivid(m_nCols, m_nRows);
    } else {
        if (m_nCols < 1 && m_nRows < 1) oneSheet();
        m_nCols = std::clamp(m_nCols, 1, kMaxDivide);
        m_nRows = std::clamp(m_nRows, 1, kMaxDivide);
        if (kind == 3) centre = 0;
    }
    const double s = m_dScale, L = p.left, B = p.bottom;
    const double TW = ckTotalWidth(), TH = ckTotalHeight();
    const double minx = m_region.vmin.x - m_dOriginX, maxx = m_region.vmax.x - m_dOriginX;
    const double miny = m_region.vmin.y - m_dOriginY, maxy = m_region.vmax.y - m_dOriginY;
    if (centre) {
        // Makes left, as CalcDataRgn computes it, equal (TW - s * W) / 2. The y line adds s * H
        // because m_dOffY counts up from the bottom.
        m_dOffX = L + (TW - s * W) / 2.0 - s * minx;
        m_dOffY = B + (TH + s * H) / 2.0 - s * maxy;
    } else {
        // At least 2 mm of the drawing stay on the grid.
        const double left = m_dOffX - L + s * minx, right = m_dOffX - L + s * maxx;
        const double top = TH - (m_dOffY - B) - s * maxy, bottom = TH - (m_dOffY - B) - s * miny;
        // Acts once the region has left the grid altogether: right = -5 is brought back to right =
        // 2.
        if (right < 0.0) m_dOffX = L + 2.0 - s * maxx;
        else if (left > TW) m_dOffX = TW - 2.0 + L - s * minx;
        if (bottom < 0.0) m_dOffY = TH + B - 2.0 - s * miny;
        else if (top > TH) m_dOffY = B + 2.0 - s * maxy;
    }
    m_pages.assign(size_t(m_nCols) * size_t(m_nRows), CPageRegion());
    for (int i = 0; i < int(m_pages.size()); ++i) CalcDataRgn(i, m_pages[size_t(i)]);
}

int CkPrnLayout::CalcDataRgn(int index, CPageRegion& out) const {
    out = CPageRegion();
    const CPrnPaperMetrics& p = m_paper;
    // Needs m_nCols of at least 1, which RecalcLayout ensures. A return of 0 can leave edge flags
    // set, so kShows is the bit to test.
    const int c = index % m_nCols, r = index / m_nCols;
    const double s = m_dScale, L = p.left, T = p.top, R = p.right, B = p.bottom;
    const double hO = std::max(m_dGlue, R), vO = std::max(m_dGlue, T);
    const double TH = ckTotalHeight();
    const double minx = m_region.vmin.x - m_dOriginX, maxx = m_region.vmax.x - m_dOriginX;
    const double miny = m_region.vmin.y - m_dOriginY, maxy = m_region.vmax.y - m_dOriginY;
    const double left = m_dOffX - L + s * minx, right = m_dOffX - L + s * maxx;
    const double top = TH - (m_dOffY - B) - s * maxy, bottom = TH - (m_dOffY - B) - s * miny;
    const bool lastCol = c == m_nCols - 1, lastRow = r == m_nRows - 1;

    // The column's strip across the grid.
    const double xStart = c == 0 ? 0.0 : c * p.paperW - L - hO * c - L * (c - 1);
    const double xLen = p.paperW - L - (lastCol ? R : hO);
    const double xEnd = xStart + xLen;
    if (left >= xStart && left <= xEnd) {
        out.m_wFlags |= CPageRegion::kLeftEdge;
        out.m_dMinX = m_region.vmin.x;
        out.m_dLeft = left - xStart;
    } else if (xStart > left && xStart < right) {
        // Paper distance back to drawing units: a strip starting 185 mm into the region at scale
        // 0.5 begins 370 units from its left side.
        out.m_dMinX = m_region.vmin.x + (xStart - left) / s;
        out.m_dLeft = 0.0;
        if (c == 0) out.m_wFlags |= CPageRegion::kLeftEdge | CPageRegion::kCutLeft;
    } else {
        return 0;
    }
    if (xEnd >= right) {
        out.m_wFlags |= CPageRegion::kRightEdge;
        out.m_dMaxX = m_region.vmax.x;
    } else {
        out.m_dMaxX = out.m_dMinX + (xLen - out.m_dLeft) / s;
        if (lastCol) out.m_wFlags |= CPageRegion::kRightEdge | CPageRegion::kCutRight;
    }
    out.m_dRight = out.m_dLeft + s * (out.m_dMaxX - out.m_dMinX);

    // The row's strip down the grid; later rows keep their top glue reserve.
    const double yStart = r == 0 ? 0.0 : r * p.paperH - T - B * r - vO * (r - 1);
    const double yLen = r == 0 ? p.paperH - T - B : p.paperH - vO - B;
    const double yEnd = yStart + yLen;
    // m_dTop counts from the printable top, so a lower row starts beneath the rest of its glue: 10
    // mm glue and a 5 mm margin give 5 mm. yLen already excludes this, hence onStrip is kept
    // apart.
    const double shift = r == 0 ? 0.0 : vO - T;
    double onStrip = 0.0;
    if (top >= yStart && top <= yEnd) {
        out.m_wFlags |= CPageRegion::kTopEdge;
        out.m_dMaxY = m_region.vmax.y;
        onStrip = top - yStart;
    } else if (yStart > top && yStart < bottom) {
        out.m_dMaxY = m_region.vmax.y - (yStart - top) / s;
        onStrip = 0.0;
        if (r == 0) out.m_wFlags |= CPageRegion::kTopEdge | CPageRegion::kCutTop;
    } else {
        return 0;
    }
    out.m_dTop = onStrip + shift;
    if (yEnd >= bottom) {
        out.m_wFlags |= CPageRegion::kBottomEdge;
        out.m_dMinY = m_region.vmin.y;
    } else {
        out.m_dMinY = out.m_dMaxY - (yLen - onStrip) / s;
        if (lastRow) out.m_wFlags |= CPageRegion::kBottomEdge | CPageRegion::kCutBottom;
    }
    out.m_dBottom = out.m_dTop + s * (out.m_dMaxY - out.m_dMinY);
    out.m_wFlags |= CPageRegion::kShows;
    return 1;
}

void CkPrnLayout::ckClosingOrigin(double angle, double& x, double& y) const {
    const double s = m_dScale > 0.0 ? m_dScale : 1.0;
    const double ox = x, oy = y;
    double nx = ox - m_dOffX / s, ny = oy - m_dOffY / s;
    if (angle != 0.0) {
        // The displacement is turned about the incoming point: 20 mm at scale 0.5 is 40 units,
        // which at 90 degrees moves y by -40 instead of x.
        const double a = angle * M_PI / 180.0, dx = nx - ox, dy = ny - oy;
        nx = ox + dx * std::cos(a) - dy * std::sin(a);
        ny = oy + dx * std::sin(a) + dy * std::cos(a);
    }
    x = nx;
    y = ny;
}

void CkPrnLayout::ckChangeScale(double s) {
    if (!(s > 0.0)) return;
    const double old = m_dScale > 0.0 ? m_dScale : 1.0;
    if (m_bPrintableBase) {
        // The corner is origin + shift / scale. With a 5 mm shift, going from scale 1 to 0.5 moves
        // the origin by 5 - 10 = -5.
        m_dOriginX += m_dBaseShiftX / old - m_dBaseShiftX / s;
        m_dOriginY += m_dBaseShiftY / old - m_dBaseShiftY / s;
    }
    m_dScale = s;
}

void CkPrnLayout::ckStoredOrigin(double angle, double& x, double& y) const {
    x = m_dOriginX;
    y = m_dOriginY;
    const double s = m_dScale > 0.0 ? m_dScale : 1.0;
    if (m_bPrintableBase) {
        // The paper's corner back to the printable area's: without this every opening would
        // move the origin by the margins again.
        x += m_dBaseShiftX / s;
        y += m_dBaseShiftY / s;
    }
    ckClosingOrigin(angle, x, y);
}
