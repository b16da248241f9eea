#pragma once
// A device context that draws nothing and records every primitive with its device points,
// pen, brush, raster operation and fill mode (tests of the drawing code).

#include "db/draw/dc.h"

#include <vector>

// One recorded primitive.
struct CDrawRecord {
    enum Kind { LINE, POLYLINE, POLYGON, ELLIPSE, RECTANGLE, ARC, TEXT };
    Kind kind;
    // LINE: from, to. POLYLINE, POLYGON: the points (all polygons one after another).
    // ELLIPSE, RECTANGLE: top-left, bottom-right. ARC: top-left, bottom-right, start, end.
    // TEXT: the output point.
    std::vector<CPoint> pts;
    std::vector<int> counts; // POLYGON: points per polygon
    CPen pen;
    CBrush brush;
    int rop;
    int fillMode;
    // TEXT: the characters, font, escapement, alignment, colours and background mode.
    QString text = {};
    QFont font = {};
    int escapement = 0;
    UINT align = 0;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = 0;
};

// A recording device context of a given size (pixels and millimetres).
class CRecordDC : public CDC {
public:
    explicit CRecordDC(const CDeviceInfo& info);
    // A screen of width x height pixels at 4 pixels per millimetre.
    CRecordDC(int width, int height);

    const std::vector<CDrawRecord>& records() const { return m_recs; }
    void clear() { m_recs.clear(); }

protected:
    void doLine(const CPoint& a, const CPoint& b) override;
    void doPolyline(const POINT* pts, int n) override;
    void doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) override;
    void doEllipse(const CRect& box) override;
    void doRectangle(const CRect& box) override;
    void doArc(const CRect& box, const CPoint& start, const CPoint& end) override;
    void doText(const CPoint& at, const QString& text, int escapement) override;

private:
    CDrawRecord& add(CDrawRecord::Kind kind);
    std::vector<CDrawRecord> m_recs;
};
