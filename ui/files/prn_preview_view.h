#pragma once
// The print preview window: the sheets of the grid drawn as paper with their glue strips and
// printable edges, each showing its share of the drawing, the drawing's frame that the mouse
// moves, the magnification box and the commands of the preview's bar; and the printing of
// the sheets page by page.

#include "ui/files/print_preview.h"
#include "ui/files/prn_layout.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QToolBar;

// The status window while the sheets print: the document, the printer and the output, the
// page being printed, and Cancel, which asks the print to stop (shown without blocking the
// caller, which asks ckContinue between the steps of each page).
class CPrnPvwPrintStatus : public QDialog {
public:
    static constexpr UINT IDD = 30722;
    static constexpr int IDC_DOCUMENT = 0xE1E0, IDC_PRINTER = 0xE1E1, IDC_PORT = 0xE1E2, IDC_PAGE = 0xE1E3;

    CPrnPvwPrintStatus(QWidget* parent, const QString& document, const QString& printer, const QString& port);
    ~CPrnPvwPrintStatus() override;
    void ckSetPage(int page);
    // Set by Cancel; cleared when a status window is made.
    static bool sm_bUserAbort;
    // The abort step: gives pending events their turn while no stop is asked; false once it is
    // (or when the application is quitting).
    static bool ckContinue();

protected:
    void reject() override;

private:
    QLabel* m_pPage = nullptr;
};

class CkPrnPreviewView : public QWidget {
public:
    // Commands of the preview's bar.
    static constexpr int ID_PREVIEW_CLOSE = 58112, ID_PREVIEW_PRINT = 58116, ID_AUTODIV = 58128,
                         ID_CENTER = 58130, ID_DIVSET = 58131, ID_SCALE = 58132, ID_NUMPAGE = 58113,
                         ID_NEXT = 58114, ID_PREV = 58115;
    // What a print through the status window came to.
    enum PrintResult { kFailed = 0, kPrinted = 1, kStopped = 2, kAborted = 3 };
    // Draws one sheet's share of the drawing on a painter whose unit is the device dot, the
    // printable area's top-left corner at (0, 0).
    using SheetPainter = std::function<void(QPainter& painter, const CKPrintUsrInfo& info)>;

    explicit CkPrnPreviewView(QWidget* parent = nullptr);

    CkPrnLayout& ckLayout() { return m_layout; }
    void ckSetSheetPainter(SheetPainter painter) { m_sheetPainter = std::move(painter); }
    // Draws one sheet's share on an image of the printable area at the screen's scale (info's
    // dots per millimetre are the image's pixels per millimetre); used instead of the painter.
    using SheetRenderer = std::function<void(QImage& image, const CKPrintUsrInfo& info)>;
    void ckSetSheetRenderer(SheetRenderer renderer) { m_sheetRenderer = std::move(renderer); }
    // Runs when the output settings are asked for (the bar's "設定(&S)").
    void ckSetSettingsHandler(std::function<void()> h) { m_settings = std::move(h); }
    // Runs when the preview's print command is given.
    void ckSetPrintHandler(std::function<void()> h) { m_print = std::move(h); }
    // Runs when the preview closes.
    void ckSetCloseHandler(std::function<void()> h) { m_close = std::move(h); }

    // The magnification box's entry: a valid entry changes the magnification (the grid
    // becomes 1 x 1); anything else shows message 2131 and the box shows the current value.
    void ckEnterScale(const QString& text);
    // Lays out again (RecalcLayout) and repaints; the box follows the magnification.
    void ckRelayout(int kind, int centre);
    // A grid change: counts below 1 become 1; the layout is redone without centring.
    void ckChangeGrid(int cols, int rows);
    // The status text: "ﾍﾟｰｼﾞ %d/%d" (current sheet, sheets) while one sheet is zoomed, else
    // "%d ﾍﾟｰｼﾞ" (sheets shown).
    QString ckPageText() const;
    // Shows one sheet large (the current one) or all of them.
    void ckSetZoomed(bool zoomed);
    bool ckIsZoomed() const { return m_bZoomed; }
    // The next or previous sheet while one is zoomed.
    void ckNextPage(int step);
    int ckCurrentPage() const { return m_nCurPage; }
    // The paper position (mm, y from the sheet's bottom edge) under a window point; false and
    // (0, 0) over no sheet.
    bool ckScreenToPaper(QPoint at, QPointF& paper) const;
    // The help identifier of the preview command: F1 shows its topic (plus 0x20000); 0 none.
    void ckSetHelpId(UINT id) { m_nHelpId = id; }
    // Where the status text goes (by default the main frame's message pane).
    void ckSetStatusHandler(std::function<void(const QString&)> h) { m_status = std::move(h); }
    // The sheet rectangles on the window, row by row.
    QRect ckSheetRect(int index) const;
    // The drawing frame's rectangle on the window (empty when no sheet shows its corners).
    QRect ckFrameRect() const { return m_frame; }
    QComboBox* ckScaleBox() const { return m_pScale; }

    // Prints every sheet as one page, in row order, on the device (a printer or a PDF
    // writer): each sheet's share of the drawing and, with the glue-line flag and more than
    // one sheet, its cut lines. 1 when every page was written.
    static int ckPrintPages(const CkPrnLayout& layout, QPagedPaintDevice& device, const SheetPainter& painter,
                            int selOnly);
    // The same on a painter that is already painting, newPage starting each page after the
    // first (false stops the job). 1 when every page was started.
    // With keepOn, it is asked after each page is drawn and again after the page ends: false
    // the first time stops the print with the document ended (kStopped), the second time
    // stops it to be abandoned (kAborted).
    static int ckPrintPagesOn(const CkPrnLayout& layout, QPainter& painter, const std::function<bool()>& newPage,
                              const SheetPainter& draw, int selOnly, const std::function<bool()>& keepOn = {});
    // The same under the status window (document title, printer and output shown), whose
    // Cancel stops the print; the window is gone when this returns. A PrintResult.
    static int ckPrintWithStatus(const CkPrnLayout& layout, QPainter& painter, const std::function<bool()>& newPage,
                                 const SheetPainter& draw, int selOnly, const QString& document,
                                 const QString& printer, const QString& port);
    // The output settings ("設定(&S)"): the dialog filled from the preview and the print
    // switches; after OK the settings are applied and written to the work memo; after a
    // printer change (also on Cancel) rereadPrinter gives the new paper and the grid is
    // laid out anew. 1 after OK.
    int ckRunSettings(const std::function<bool(CPrnPaperMetrics&)>& rereadPrinter, const QString& printer,
                      int paperCode, int orient, int toFile);
    // The dot ratio the screen shows a sheet at, for tests.
    double ckPixelPerMM() const { return m_dPixPerMM; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ckComputeSheets();
    void ckShowScale();
    void ckShowPageState();
    QRect ckArea() const;

    CkPrnLayout m_layout;
    SheetPainter m_sheetPainter;
    SheetRenderer m_sheetRenderer;
    std::function<void()> m_settings, m_print, m_close;
    std::function<void(const QString&)> m_status;
    QToolBar* m_pBar = nullptr;
    QAction *m_pNumPage = nullptr, *m_pNext = nullptr, *m_pPrev = nullptr;
    bool m_bZoomed = false;
    UINT m_nHelpId = 0;
    int m_nCurPage = 1;
    QComboBox* m_pScale = nullptr;
    std::vector<QRect> m_sheets;
    double m_dPixPerMM = 1.0;
    QRect m_frame;
    bool m_bDragging = false;
    QPoint m_dragStart, m_dragNow;
};
