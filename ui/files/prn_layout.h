#pragma once
// Where a drawing falls on the printer's paper in the print preview: the sheet grid of a
// divided print, the glue margins between sheets, the share of the drawing each sheet shows,
// the automatic division and centring, and the print magnification's entry.

#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>

#include <vector>

// The printer's paper as the preview measures it.
struct CPrnPaperMetrics {
    double dotPerMM = 0.0;           // printer dots per millimetre
    double paperW = 0.0, paperH = 0.0; // physical paper size, mm
    // Unprintable margins, mm.
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    int dpiX = 0, dpiY = 0;          // printer dots per inch
    // A paper whose size and resolution are known.
    bool valid() const { return dotPerMM > 0.0 && paperW > 0.0 && paperH > 0.0; }
};

// One sheet's share of the drawing.
class CPageRegion {
public:
    enum : WORD {
        kLeftEdge = 0x001, kRightEdge = 0x002, kTopEdge = 0x004, kBottomEdge = 0x008,
        kCutLeft = 0x010, kCutRight = 0x020, kCutTop = 0x040, kCutBottom = 0x080, kShows = 0x100
    };
    // The drawing window shown on the sheet (drawing units).
    double m_dMinX = 0.0, m_dMinY = 0.0, m_dMaxX = 0.0, m_dMaxY = 0.0;
    // The window's place on the sheet (mm from the printable area's left and top edges).
    double m_dLeft = 0.0, m_dTop = 0.0, m_dRight = 0.0, m_dBottom = 0.0;
    WORD m_wFlags = 0;
};

class CkPrnLayout {
public:
    // Largest grid side.
    static constexpr int kMaxDivide = 100;

    CPrnPaperMetrics m_paper;
    double m_dScale = 1.0;           // paper mm per drawing unit
    int m_nCols = 1, m_nRows = 1;
    CKDReg2D m_region{0.0, 0.0, 0.0, 0.0}; // the drawing region to print
    double m_dOriginX = 0.0, m_dOriginY = 0.0;
    double m_dOffX = 0.0, m_dOffY = 0.0;   // paper offset of the drawing, mm
    double m_dGlue = 0.0, m_dMinGlue = 0.0;
    int m_bGlueLine = 0;
    int m_bToFile = 0;               // print to a file (asked for when printing)
    // The drawing's origin is the printable area's corner (print base type 0): the preview's
    // origin lies this far before it (mm on the paper: the left and bottom unprintable
    // margins and one printer dot), divided by the magnification.
    bool m_bPrintableBase = false;
    double m_dBaseShiftX = 0.0, m_dBaseShiftY = 0.0;
    std::vector<CPageRegion> m_pages;

    // The glue margins: glue and minimum glue become the larger of the top and right margins.
    void ckTakePaper(const CPrnPaperMetrics& paper);
    // kind < 0: 1 x 1 at offset (0, 0); 0: one sheet, the magnification lowered to fit;
    // 1: automatic division; 2 and 3: the grid kept (3 never centres). Then the region is
    // centred or kept at least 2 mm on the grid, and the sheets' shares are rebuilt.
    void RecalcLayout(int kind, int centre);
    // The grid that holds the region at the current magnification.
    void GetAutoDivid(int& cols, int& rows) const;
    // Sheet i's share (row by row); 1 when it shows part of the region.
    int CalcDataRgn(int index, CPageRegion& out) const;
    // The printable width and height of the whole grid, mm.
    double ckTotalWidth() const;
    double ckTotalHeight() const;
    // Values below 1 to 7 decimals, others to 2.
    static double NormalScale(double s);
    // A magnification entry ("150", "150%", "1.5e2"): the factor, or 0 for a text that is no
    // number or lies outside 0.000001..100000 (message 2131 is the caller's).
    static double ParseScale(const QString& text);
    // The magnification as the box shows it.
    static QString ScaleText(double s);
    // The drawing's print origin moved by the paper offset when the preview closes.
    void ckClosingOrigin(double angle, double& x, double& y) const;
    // A new magnification; with the printable-corner base the origin moves so that the
    // printable area's corner keeps its place.
    void ckChangeScale(double s);
    // The origin to store when the preview closes: moved by the paper offset and, with the
    // printable-corner base, taken back to that corner.
    void ckStoredOrigin(double angle, double& x, double& y) const;
};
