#pragma once
// The print preview and direct printing of a drawing view, and the record each printed sheet
// hands to the view's print step. The preview window is not built yet: opening it reports
// failure and nothing is printed.

#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <functional>

class CZilViewBase;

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

// Opens the print preview of the view, or prints directly: 1 when it did, 0 when it could not
// (not built yet: always 0).
int Zilui_OnFilePrintPreview(CZilViewBase* view, double scale, int unused, int direct, UINT helpId);

// Whether a preview can open (a handler is installed); without one the view prints through
// the system's print dialog instead.
bool Zilui_HasPrintPreview();

// Tests: every call goes to the handler instead (an empty handler restores the default).
using PrintPreviewHandler = std::function<int(const PrintPreviewRequest&)>;
PrintPreviewHandler Zilui_SetPrintPreviewHandlerForTests(PrintPreviewHandler handler);
