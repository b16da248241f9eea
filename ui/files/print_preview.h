#pragma once
// The print preview and direct printing of a drawing view, and the record each printed sheet
// hands to the view's print step. The application installs the host that knows the printer
// and the view's printing (the printer side lives with the application's print support).

#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>

#include <functional>

class CZilViewBase;
class CkPrnLayout;
class QImage;
struct CPrnPaperMetrics;

// One sheet's share of the drawing, handed to the document's view for printing.
class CKPrintUsrInfo {
public:
    virtual ~CKPrintUsrInfo() = default;
    // Where the drawing window's left and top edges lie on the sheet (mm from the printable
    // area's left and top edges).
    double m_dLeft = 0.0;
    double m_dTop = 0.0;
    // The drawing window printed on the sheet (drawing units).
    CKDReg2D m_regWindow{0.0, 0.0, 0.0, 0.0};
    // Print magnification: paper millimetres per drawing unit.
    double m_dScale = 1.0;
    // Device dots per millimetre.
    double m_dDotPerMM = 0.0;
    // Only the selection prints.
    int m_bSelOnly = 0;
};

// The print information of one print job as the view's printing steps get it.
struct CPrintInfo {
    CKPrintUsrInfo* m_pUserData = nullptr; // the sheet being printed
    int m_bPreview = 0;
    int m_bDirect = 0;
    UINT m_nCurPage = 1;
};

// What the view asks of the preview: the view, the magnification (1 / print scale), whether
// to print at once without showing the preview, and the help identifier.
struct PrintPreviewRequest {
    CZilViewBase* view = nullptr;
    double scale = 1.0;
    int direct = 0;
    UINT helpId = 0;
};

// What the preview needs of the application: the printer, the drawing's region and origin,
// and the view's printing of one sheet.
class CPrnPreviewHost {
public:
    virtual ~CPrnPreviewHost() = default;
    // The region to print (the selection's when it is printable: selOnly 1) and the print
    // origin (drawing units); false when nothing is printable (message 2121 is the host's).
    virtual bool ckRegion(CZilViewBase* view, CKDReg2D& region, int& selOnly, double& originX, double& originY) = 0;
    // The printer's paper; false when there is no printer or its setup fails.
    virtual bool ckPaper(CPrnPaperMetrics& paper, QString& printerName, int& paperCode, int& orient) = 0;
    // Draws the view's share of one sheet on an image of the printable area (info's dots per
    // millimetre are the image's pixels per millimetre).
    virtual void ckDrawSheet(CZilViewBase* view, QImage& image, const CKPrintUsrInfo& info) = 0;
    // Prints the sheets page by page (asking for the printer first unless direct, and for the
    // output file when the layout prints to a file); 1 when printed, 0 when cancelled or
    // failed, -1 when the output file was not given (the preview then closes).
    virtual int ckPrint(CZilViewBase* view, const CkPrnLayout& layout, int selOnly, int direct) = 0;
    // Whether the drawing's print origin is the printable area's corner (print base type 0),
    // with the distance of that corner from the paper's (mm: the left and bottom unprintable
    // margins and one printer dot). False for an origin at the paper's corner, or when no
    // sheet size is known.
    virtual bool ckPrintableBase(CZilViewBase*, double& shiftX, double& shiftY) {
        shiftX = shiftY = 0.0;
        return false;
    }
    // The drawing's plot-pen switch (pen widths printed).
    virtual void ckSetPlotPen(CZilViewBase*, int) {}
    // The preview's magnification becomes the drawing's print scale (1 / s) as it closes.
    virtual void ckSetPrintScale(CZilViewBase*, double) {}
    // The preview closed: the print origin moved by the paper offset.
    virtual void ckClosed(CZilViewBase* view, double originX, double originY) = 0;
};

// Installs the host (null removes it); the caller keeps it alive while installed.
void Zilui_SetPrintPreviewHost(CPrnPreviewHost* host);

// Opens the print preview of the view, or prints directly: 1 when it did, 0 when it could not
// (nothing printable, no printer, or no host installed): then no preview is open.
int Zilui_OnFilePrintPreview(CZilViewBase* view, double scale, int unused, int direct, UINT helpId);

// Whether a preview can open (a handler is installed); without one the view prints through
// the system's print dialog instead.
bool Zilui_HasPrintPreview();

// Tests: every call goes to the handler instead (an empty handler restores the default).
using PrintPreviewHandler = std::function<int(const PrintPreviewRequest&)>;
PrintPreviewHandler Zilui_SetPrintPreviewHandlerForTests(PrintPreviewHandler handler);
