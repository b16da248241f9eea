#pragma once
// A drawing written as a PDF file: the entities draw themselves on a drawing surface whose
// output also goes to the PDF writer, one optional-content group per layer and one for the
// markups. Every print and display setting the output touches is put back before it returns.

#include <QString>

#include <functional>

#include "db/geom/dvt2d.h"

class CABCPdfEnv;
class CZlBase;
class CZlEntGrp;

namespace zlpdf {

// The options of "PdfParam.ini" the output follows.
struct DrawingPdfOptions {
    int paper = 0;        // "PAPER": non-zero the print sheet, 0 fit the drawing
    int layer = 1;        // "LAYER": optional-content groups per layer
    int outHideLayer = 1; // "OUTHIDELAYER": hidden layers and markups are written too
    int offLayer = 1;     // "OFFLAYER": layers hidden in the drawing are hidden groups
    int stroke2Poly = 1;  // "STROKE2POLY": stroke-font texts as lines
    QString paramFile;    // the settings file the writer reads (empty: the style folder's)
};

// The side of the raster the drawing surface draws on, and the largest page side (mm).
constexpr int kRasterSide = 5000;
constexpr double kMaxPageMM = 5000.0;

// Writes the group of the database (the selection alone while the database saves its
// selection) to path: 1 written, 0 when there is nothing to write, the raster cannot be
// made, the writer fails or anything throws.
int writeDrawingPdf(CZlBase* base, CZlEntGrp* grp, const QString& path, const DrawingPdfOptions& options);

// The print sheet's and its printable area's corners at the drawing's print scale k (the
// printer's dots widening the printable area as the sheet frame shows it); k into scale when
// given. 0 when no sheet size can be had.
int printSheetCorners(CZlBase* base, tagDVT2D sheet[4], tagDVT2D printable[4], double* scale = nullptr);

// Tests: called with the writer once it is set up (after its layer names); it may throw.
using WriterHook = std::function<void(CABCPdfEnv&)>;
WriterHook setWriterHookForTests(WriterHook hook);

} // namespace zlpdf
