/*
 * Stores each primitive as a record instead of drawing it. The overrides go through add, which
 * takes down the drawing state of that moment, and then fill in the points and what else their
 * kind needs; records keep the order of the calls.
 */
#include "db/draw/record_dc.h"

namespace {
CDeviceInfo screenInfo(int width, int height) {
    CDeviceInfo info;
    info.horzRes = width;
    info.vertRes = height;
    // Integer division rounds down: 1023 pixels give 255 mm.
    info.horzSizeMM = width / 4;
    info.vertSizeMM = height / 4;
    return info;
}
} // namespace

CRecordDC::CRecordDC(const CDeviceInfo& info) : CDC(info) {}

CRecordDC::CRecordDC(int width, int height) : CDC(screenInfo(width, height)) {}

CDrawRecord& CRecordDC::add(CDrawRecord::Kind kind) {
    m_recs.push_back(CDrawRecord{kind, {}, {}, currentPen(), currentBrush(), GetROP2(), GetPolyFillMode()});
    // The reference holds only until the next add, as a growing vector may move its records.
    return m_recs.back();
}

void CRecordDC::doText(const CPoint& at, const QString& text, int escapement) {
    CDrawRecord& r = add(CDrawRecord::TEXT);
    r.pts = {at};
    r.text = text;
    // With no font selected the record keeps its default QFont.
    if (currentFont()) r.font = currentFont()->font();
    r.escapement = escapement;
    r.align = GetTextAlign();
    r.textColour = GetTextColor();
    r.bkColour = GetBkColor();
    r.bkMode = GetBkMode();
}

void CRecordDC::doLine(const CPoint& a, const CPoint& b) { add(CDrawRecord::LINE).pts = {a, b}; }

void CRecordDC::doPolyline(const POINT* pts, int n) { add(CDrawRecord::POLYLINE).pts.assign(pts, pts + n); }

void CRecordDC::doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) {
    CDrawRecord& r = add(CDrawRecord::POLYGON);
    int total = 0;
    for (int i = 0; i < nPolys; ++i) {
        r.counts.push_back(counts[i]);
        total += counts[i];
    }
    // Counts of 3 and 4 copy 7 points, so pts must hold at least the sum of the counts.
    r.pts.assign(pts, pts + total);
}

void CRecordDC::doEllipse(const CRect& box) { add(CDrawRecord::ELLIPSE).pts = {box.TopLeft(), box.BottomRight()}; }

void CRecordDC::doRectangle(const CRect& box) {
    add(CDrawRecord::RECTANGLE).pts = {box.TopLeft(), box.BottomRight()};
}

void CRecordDC::doArc(const CRect& box, const CPoint& start, const CPoint& end) {
    add(CDrawRecord::ARC).pts = {box.TopLeft(), box.BottomRight(), start, end};
}
