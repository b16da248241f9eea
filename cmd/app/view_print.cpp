// The view's printing: the print, print-direct and preview commands, print setup, and the
// framework's printing steps that put one sheet of a print job on the device.

#include "cmd/app/view.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/print_preview_host.h"
#include "cmd/app/printer_query.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/printer_caps.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/draw/pdf_drawing.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/files/print_preview.h"
#include "ui/frame/frame_msgs.h"
#include "ui/files/prn_layout.h"
#include "ui/files/prn_preview_view.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/frame_ids.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Turns a resolution in dots per inch into dots per millimetre: a 600 dpi printer gives 600 /
// 25.4, about 23.6.
constexpr double kViewPrintMMPerInch = 25.4;

// The PDF file a print without a printer writes: beside the drawing and named after it, else
// in the home folder named after the title (the title may carry the folder after the name).
QString printFileOf(CZilDoc& doc, const QString& title) {
    const QString path = doc.GetPathName();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // completeBaseName drops only the last suffix, so a drawing a.b.zil prints to a.b.pdf in
        // its own folder.
        return QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    }
    // The title is cut at its first space before the suffix goes, so "A1.zil D:/work" becomes A1.
    // A title that leaves nothing takes the fixed name below.
    QString name = QFileInfo(title.section(QLatin1Char(' '), 0, 0)).completeBaseName();
    if (name.isEmpty()) name = QStringLiteral("図面");
    return QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf"));
}

void tellPrintFailure(const QString& why) {
    plat::messageBox(QStringLiteral("印刷できませんでした。\n\n") + why, MB_OK | MB_ICONEXCLAMATION);
}

// Prints the drawing on one page through the system's print support: the print dialog (every
// printer of the system, and printing to a PDF file) unless direct. The print sheet's printable
// area when the sheet is shown, else the drawing (or the selection), at the given paper
// millimetres per drawing unit; a drawing larger than the page is fitted to it. 1 when printed.
int printThroughDialog(CZilView& view, CZilDoc& doc, CZlBase& base, double mmPerUnit, int direct) {
    QPrinter printer(QPrinter::HighResolution);
    // The orientation is passed only together with a paper size; without one both are 0. The
    // result tells whether a system printer was set up, and false sends the output to a PDF file
    // or ends a direct print.
    const bool system = tvprint::setUpPrinter(printer, doc.m_nPaperSize > 0 ? doc.m_nPaperSize : 0,
                                              doc.m_nPaperSize > 0 ? doc.m_nPaperOrient : 0);
    const QString title = doc.GetTitle().isEmpty() ? QStringLiteral("図面") : doc.GetTitle();
    printer.setDocName(title);
    if (!system) {
        // A direct print shows no dialog in which a file could be chosen, so without a printer it
        // stops here with a message instead of writing a file unasked.
        if (direct) {
            tellPrintFailure(QStringLiteral("プリンタがインストールされていません。\n"
                                            "ファイル > 印刷... で PDF ファイルに印刷できます。"));
            return 0;
        }
        // Printing to a file: beside the drawing, or in the home folder, named after it.
        printer.setOutputFileName(printFileOf(doc, title));
    }
    // A cancelled dialog leaves before the painter is opened on the printer, so no print job has
    // been started yet.
    if (!direct && !tvprint::runPrintDialog(printer, view.window())) return 0;

    // The drawing window and its scale.
    CKPrintUsrInfo job;
    tagDVT2D sheet[4], printable[4];
    bool onSheet = false;
    if (base.ckIsPrnSheetEnableDisp() && zlpdf::printSheetCorners(&base, sheet, printable)) {
        CKDReg2D reg;
        reg.kPreReg();
        // The window grows over the four printable corners, whatever order they come in. If that
        // gives no valid region, onSheet stays false and the drawing's extent is taken below.
        reg.kExpand(4, printable);
        onSheet = reg.kIsValid();
        if (onSheet) job.m_regWindow = reg;
    }
    if (!onSheet) {
        CKDReg2D reg;
        reg.kPreReg();
        // The flag goes into the job as well as choosing the extent, because OnPrint hands it on
        // to the drawing surface. The window and what is drawn in it then agree on selection or
        // whole drawing.
        job.m_bSelOnly = base.ckIsSelPrintAble() ? 1 : 0;
        if (job.m_bSelOnly) base.ckGetReg2D_Sel(&reg, 0);
        else base.ckGetReg2D_Print(&reg);
        if (!reg.kIsValid()) {
            tellPrintFailure(QStringLiteral("印刷できる図形がありません。"));
            return 0;
        }
        job.m_regWindow = reg;
    }
    const QRectF page = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    // Written as a negated test so that a size that is not a number is refused along with zero and
    // negative ones.
    if (!(page.width() > 0.0 && page.height() > 0.0)) {
        tellPrintFailure(QStringLiteral("用紙の大きさがわかりません。"));
        return 0;
    }
    // The floor keeps the divisions below defined for a drawing without width or height. For a
    // single horizontal line the height ratio becomes huge and the width decides the scale.
    const double w = std::max(job.m_regWindow.dx(), 1e-9), h = std::max(job.m_regWindow.dy(), 1e-9);
    double scale = mmPerUnit > 0.0 && std::isfinite(mmPerUnit) ? mmPerUnit : 1.0;
    if (!onSheet) {
        // The scale is reduced to fit but never enlarged, and the result is centred. A 380 x 200
        // drawing at scale 1 on a 190 x 277 mm page gets min(1, 0.5, 1.385) = 0.5, a left margin
        // of 0 and a top margin of (277 - 100) / 2 = 88.5 mm. A shown sheet skips this and keeps
        // its own scale.
        scale = std::min({scale, page.width() / w, page.height() / h});
        job.m_dLeft = (page.width() - w * scale) / 2.0;
        job.m_dTop = (page.height() - h * scale) / 2.0;
    }
    job.m_dScale = scale;
    job.m_dDotPerMM = printer.resolution() / kViewPrintMMPerInch;

    CPainterDC dc(&printer, CPainterDC::deviceInfoOf(&printer, true, DT_RASPRINTER));
    // Constructing the device context opens the painter on the printer, so an inactive painter
    // means the file or the printer refused the job. The message names whichever of the two was
    // the target.
    if (!dc.painter().isActive()) {
        tellPrintFailure(printer.outputFormat() == QPrinter::PdfFormat
                             ? printer.outputFileName() + QStringLiteral("\nに書き込めません。")
                             : printer.printerName() + QStringLiteral("\nに印刷できません。"));
        return 0;
    }
    CPrintInfo info;
    // The print info merely points at the local job, which therefore has to outlive the OnPrint
    // call below.
    info.m_pUserData = &job;
    info.m_bDirect = direct;
    // This hides the property sheet, and ckRestorePropSheet below is its counterpart. When it
    // returns FALSE nothing has been hidden, so leaving at once needs no restore.
    if (!view.OnPreparePrinting(&info)) return 0;
    view.OnPrint(&dc, &info);
    doc.ckRestorePropSheet();
    // Ending the painter closes the job, and its result decides success: output that fails at the
    // very end counts as not printed.
    return dc.painter().end() ? 1 : 0;
}

} // namespace

void CZilView::ckAddPrintCommands(CKCmdMap& map) {
    // The three commands share one handler and differ only by the id, captured by value because
    // the stored function outlives the loop.
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
        map.OnCommand(id, [this, id] { OnFilePrintPreview(id); });
    map.OnUpdate(ID_FILE_PRINT_PREVIEW, [this](CCmdUI* ui) { OnUpdateFilePrintPreview(ui); });
    map.OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

// Works out the print scale and hands the drawing to the preview, or to printThroughDialog when no
// preview is installed. The stored scale counts drawing units per paper millimetre and its
// reciprocal is passed on: a scale of 100 becomes 0.01, so 5000 units take 50 mm.
int CZilView::OnFilePrintPreview(UINT id) {
    CZilDoc* doc = GetDocument();
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    if (!base) return 0;
    base->ckClearAllSelMaskBit(0);
    double scale = 1.0;
    if (base->ckIsPrnSheetEnableDisp()) base->ckGetPrintScale(&scale);
    else base->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    // Zero, negative and not-a-number scales all fail this test and become 1, which keeps the
    // reciprocal below finite.
    if (!(scale > 0.0)) scale = 1.0;
    if (doc->m_nPaperSize != -1) doc->ckSetPaperInfo(0);
    const int direct = id == ID_FILE_PRINT_DIRECT ? 1 : 0;
    // Without a preview the drawing goes through the system's print dialog.
    if (!Zilui_HasPrintPreview()) return printThroughDialog(*this, *doc, *base, 1.0 / scale, direct);
    const int done = Zilui_OnFilePrintPreview(this, 1.0 / scale, 0, direct,
                                              _ZilGetCommandHelpID(ID_FILE_PRINT_PREVIEW, 1));
    // A direct print has nothing left open, so it only deals with the property sheet. An opened
    // preview sets the open flag and the frame's print state, and both stay set until
    // OnEndPrintPreview clears them.
    if (direct) {
        doc->ckChangePropSheet(0, 1);
    } else if (done) {
        CZilDoc::s_bPrintPreviewOpen = true;
        if (CZilApp* app = ckGetZilApp())
            if (CMainFrame* frame = app->ckGetMainFrame()) frame->ckSetPrintState(1);
    }
    return done;
}

void CZilView::OnUpdateFilePrintPreview(CCmdUI* cmdUI) {
    CZilDoc* doc = GetDocument();
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    // A non-null base implies a non-null document, so testing base first also guards the calls
    // through doc.
    cmdUI->Enable(base && !doc->ckIsCmdLocked() && !doc->IsBlkEditing() && base->ckIsPrintAble());
}

int CZilView::OnFilePrintSetup() {
    CZilDoc* doc = GetDocument();
    CZilApp* app = ckGetZilApp();
    if (!app) return 0;
    if (doc && doc->m_nPaperSize != -1) doc->ckSetPaperInfo(0);
    app->OnFilePrintSetup();
    // The drawing re-reads its print layout and takes the paper the setup left.
    if (doc) doc->ckOnChxPrintLayout(TRUE);
    return 1;
}

// Hides the property sheet for the print. The caller has to bring it back, as printThroughDialog
// does after OnPrint and OnEndPrintPreview does for the preview.
BOOL CZilView::OnPreparePrinting(CPrintInfo* info) {
    CZilDoc* doc = GetDocument();
    if (!doc || !info) return FALSE;
    doc->ckHidePropSheet(1);
    return TRUE;
}

// Draws one sheet on a device that is already open. It neither starts a page nor ends the painter;
// both belong to the caller. Without a job, or with a resolution or scale that is not positive, it
// returns before touching any state.
void CZilView::OnPrint(CDC* dc, CPrintInfo* info) {
    CZilDoc* doc = GetDocument();
    const CKPrintUsrInfo* job = info ? info->m_pUserData : nullptr;
    if (!dc || !doc || !job || !(job->m_dDotPerMM > 0.0) || !(job->m_dScale > 0.0)) return;
    // Painting of the view stays suspended while the sheet is drawn, and the off-screen bitmaps
    // are dropped both before and after it. The flag is cleared last, just before the view's
    // drawing is invalidated.
    m_bPaintSuspended = 1;
    ckFreeOfflineBMP();
    theKDC().ckDeleteBitmapOffDevice();
    {
        // A surface of its own: the view's keeps its state for the screen.
        CKDC print;
        const CKDReg2D& window = job->m_regWindow;
        const double sx = job->m_dDotPerMM * job->m_dScale;
        // Puts the window's left and top edges at the job's margins; y is measured from vmax
        // because its scale is negative. With 10 dots per mm, scale 0.5, left margin 20 and vmin.x
        // 100, sx is 5 and the origin 200 - 500 = -300, so x = 100 lands on dot 200, which is 20
        // mm.
        print.kInit(job->m_dDotPerMM * job->m_dLeft - sx * window.vmin.x,
                    job->m_dDotPerMM * job->m_dTop + sx * window.vmax.y, sx, -sx);
        print.m_regClient = window;
        print.m_regUpdate = window;
        print.m_regUpdate.kExpandEx(4.0);
        print.m_dPixelPerMM = job->m_dDotPerMM;
        print.m_bSelOnly = job->m_bSelOnly;
        // Binds the surface to the device and comes before ckPrint. It sees the wider update
        // region set above; the region is then replaced with the one the drawing pass uses.
        print.kOnViewPrint(this, dc, info);
        CKDReg2D clip = window;
        clip.kExpand(1.0);
        print.m_regUpdate = clip;
        doc->ckPrint(&print);
        // Leaves the device holding a stock pen when the local surface goes out of scope, not one
        // selected while drawing.
        dc->SelectObject(CDC::stockPen(NULL_PEN));
    }
    ckFreeOfflineBMP();
    theKDC().ckDeleteBitmapOffDevice();
    m_bPaintSuspended = 0;
    czInvalidDBDraw();
}

// Undoes what opening the preview set up: property sheet, status bar text, open flag and the
// frame's print state. The preview host calls it when the preview closes.
void CZilView::OnEndPrintPreview() {
    if (CZilDoc* doc = GetDocument()) doc->ckRestorePropSheet();
    // The status bar shows the idle message again.
    constexpr UINT kIdleMessage = 57345;
    zilmsg::send(zilmsg::DispMsg{kIdleMessage, {}});
    CZilDoc::s_bPrintPreviewOpen = false;
    if (CZilApp* app = ckGetZilApp())
        if (CMainFrame* frame = app->ckGetMainFrame()) frame->ckSetPrintState(0);
}

// Opens the file, prints it directly on the named printer and closes it again, whether or not it
// printed. The printer selection is shared by the program, so it is saved before the change and
// put back afterwards.
BOOL CZilApp::ckShellPrint(const QString& path, const QString& printer) {
    CZilDoc* doc = OpenDocumentFile(path);
    if (!doc) return FALSE;
    const QString keptName = tvprint::selectedPrinterName();
    const int keptPaper = tvprint::selectedPaperSize(), keptOrient = tvprint::selectedOrientation();
    // Stays false when no printer is named or the named one cannot be selected. The print then
    // uses the current selection, and nothing has to be restored.
    const bool named = !printer.isEmpty() && tvprint::selectPrinter(printer, 0, 0);
    CZilView* view = doc->ckGetFirstView();
    const int printed = view ? view->OnFilePrintPreview(ID_FILE_PRINT_DIRECT) : 0;
    // If no printer was selected before, or it can no longer be selected, the default printer
    // takes its place and the saved paper and orientation are set on that.
    if (named && (keptName.isEmpty() || !tvprint::selectPrinter(keptName, keptPaper, keptOrient))) {
        tvprint::selectDefaultPrinter();
        tvprint::setSelectedPaper(keptPaper, keptOrient);
    }
    // The pointer is checked again before use, since printing ran in between.
    if (ckIsValidZilDoc(doc)) doc->OnFileClose();
    return printed ? TRUE : FALSE;
}

namespace {

// The print preview's host: the application's printer and this view's printing of a sheet.
class PreviewHost : public CPrnPreviewHost {
public:
    bool ckRegion(CZilViewBase* base, CKDReg2D& region, int& selOnly, double& ox, double& oy) override {
        auto* view = dynamic_cast<CZilView*>(base);
        CZilDoc* doc = view ? view->GetDocument() : nullptr;
        CZlBase* db = doc ? doc->ckGetDBase() : nullptr;
        if (!db || !db->ckIsPrintAble()) {
            _ZilMessageBox(2121, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        CKDReg2D reg;
        reg.kPreReg();
        selOnly = db->ckIsSelPrintAble() ? 1 : 0;
        // Measured with the markups shown.
        CZlEnv& env = *db->ckGetCZlEnv();
        const BYTE markups = env.m_byMarkupSw;
        env.m_byMarkupSw = 0;
        if (selOnly) db->ckGetReg2D_Sel(&reg, 0);
        else db->ckGetReg2D_Print(&reg);
        // Restored before the validity test, so the failure return below cannot leave the switch
        // changed.
        env.m_byMarkupSw = markups;
        if (!reg.kIsValid()) {
            _ZilMessageBox(2121, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        region = reg;
        // Starts at zero so that ox and oy have a defined value even if the call sets none.
        tagDVT2D org{0.0, 0.0};
        db->ckGetPrintOrgVt(&org);
        ox = org.x;
        oy = org.y;
        return true;
    }

    // Reads the metrics from a temporary printer built on the current selection. Sizes and margins
    // are in millimetres, and a printer without a usable size or resolution gives false.
    bool ckPaper(CPrnPaperMetrics& paper, QString& name, int& code, int& orient) override {
        QPrinter printer(QPrinter::HighResolution);
        tvprint::setUpPrinter(printer, tvprint::selectedPaperSize(), tvprint::selectedOrientation());
        const QPageLayout page = printer.pageLayout();
        const QRectF full = page.fullRect(QPageLayout::Millimeter);
        const QRectF paint = page.paintRect(QPageLayout::Millimeter);
        if (!(full.width() > 0.0 && full.height() > 0.0 && printer.resolution() > 0)) return false;
        paper.paperW = full.width();
        paper.paperH = full.height();
        paper.left = paint.left();
        paper.top = paint.top();
        // The right margin is what remains beyond the paintable area: on paper 210 mm wide with a
        // paintable area from 5 to 205, left and right are both 5.
        paper.right = full.width() - paint.right();
        paper.bottom = full.height() - paint.bottom();
        paper.dpiX = paper.dpiY = printer.resolution();
        paper.dotPerMM = printer.resolution() / kViewPrintMMPerInch;
        name = printer.printerName().isEmpty() ? QStringLiteral("PDF") : printer.printerName();
        code = tvprint::selectedPaperSize();
        orient = page.orientation() == QPageLayout::Landscape ? 2 : 1;
        return true;
    }

    void ckDrawSheet(CZilViewBase* base, QImage& image, const CKPrintUsrInfo& info) override {
        auto* view = dynamic_cast<CZilView*>(base);
        if (!view) return;
        // The image is described with printer technology, as the real printer is in ckPrint, so
        // that code asking for the device type gets the same answer for both.
        CPainterDC dc(&image, CPainterDC::deviceInfoOf(&image, true, DT_RASPRINTER));
        CKPrintUsrInfo share = info;
        CPrintInfo pi;
        pi.m_pUserData = &share;
        pi.m_bPreview = 1;
        view->OnPrint(&dc, &pi);
    }

    // Gives 1 when the job was printed or stopped, 0 when it was cancelled, aborted or failed, and
    // -1 when no file name was given for printing to a file.
    int ckPrint(CZilViewBase* base, const CkPrnLayout& layout, int selOnly, int direct) override {
        auto* view = dynamic_cast<CZilView*>(base);
        CZilDoc* doc = view ? view->GetDocument() : nullptr;
        if (!doc) return 0;
        QPrinter printer(QPrinter::HighResolution);
        const bool system = tvprint::setUpPrinter(printer, tvprint::selectedPaperSize(), tvprint::selectedOrientation());
        const QString title = doc->GetTitle().isEmpty() ? doc->GetPathName() : doc->GetTitle();
        printer.setDocName(title);
        if (!system) printer.setOutputFileName(printFileOf(*doc, title));
        if (!direct && !tvprint::runPrintDialog(printer, view->window())) return 0;
        if (layout.m_bToFile) {
            // Printing to a file: its name is asked for; none given closes the preview.
            plat::FileChooseRequest ask;
            ask.owner = view->window();
            ask.open = false;
            ask.title = QStringLiteral("ファイルへ出力");
            ask.initialPath =
                printer.outputFileName().isEmpty() ? printFileOf(*doc, title) : printer.outputFileName();
            ask.filters = {QStringLiteral("PDF ﾌｧｲﾙ (*.pdf)")};
            ask.defaultSuffix = QStringLiteral("pdf");
            const std::optional<plat::FileChooseAnswer> file = plat::chooseFiles(ask);
            if (!file || file->files.isEmpty()) return -1;
            // Set explicitly because a real printer may be selected at this point; the chosen file
            // then replaces it as the target.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file->files.front());
        }
        CPainterDC dc(&printer, CPainterDC::deviceInfoOf(&printer, true, DT_RASPRINTER));
        if (!dc.painter().isActive()) {
            plat::messageBox(QStringLiteral("印刷を開始できませんでした。"), MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        // The layout's dots are the printer's.
        CkPrnLayout atPrinter = layout;
        // The layout was measured before the print dialog, where another printer may have been
        // chosen. Going from 300 to 600 dpi doubles the dots per millimetre from 11.8 to 23.6,
        // while the layout's other measures stay.
        atPrinter.m_paper.dotPerMM = printer.resolution() / kViewPrintMMPerInch;
        const QString port = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        const int result = CkPrnPreviewView::ckPrintWithStatus(
            atPrinter, dc.painter(), [&printer] { return printer.newPage(); },
            [&](QPainter&, const CKPrintUsrInfo& info) {
                // Works on a copy, as the sheet arrives const and needs the selection flag added
                // before OnPrint reads it. The painter argument is unused because dc already wraps
                // the same painter.
                CKPrintUsrInfo share = info;
                share.m_bSelOnly = selOnly;
                CPrintInfo pi;
                pi.m_pUserData = &share;
                pi.m_bDirect = direct;
                view->OnPrint(&dc, &pi);
            },
            selOnly, title, printer.printerName().isEmpty() ? QStringLiteral("PDF") : printer.printerName(), port);
        // The abort has to come before the painter ends, since ending it would complete the job.
        if (result == CkPrnPreviewView::kAborted) printer.abort();
        // Kept in a variable so that the painter is ended after every result; inside the condition
        // below it would be skipped for a failed one.
        const bool ended = dc.painter().end();
        return (result == CkPrnPreviewView::kPrinted || result == CkPrnPreviewView::kStopped) && ended ? 1 : 0;
    }

    bool ckPrintableBase(CZilViewBase* base, double& shiftX, double& shiftY) override {
        // Cleared first, so a false return leaves no shift behind.
        shiftX = shiftY = 0.0;
        auto* view = dynamic_cast<CZilView*>(base);
        CZilDoc* doc = view ? view->GetDocument() : nullptr;
        CZlBase* db = doc ? doc->ckGetDBase() : nullptr;
        if (!db) return false;
        int type = 0;
        db->ckGetPrintBaseType(&type);
        if (type != 0) return false;
        tagDVT2D size{0.0, 0.0};
        CKDReg2D margins(0.0, 0.0, 0.0, 0.0);
        // Without a sheet size the drawing's origin is taken as it stands.
        if (!db->ckGetPrnSheetSize(1.0, size, 0, &margins)) return false;
        ZlPrinterCaps caps;
        const bool known = kGetDefaultPrinterCaps(caps) != 0;
        // The shift is the sheet margin plus one printer dot: at 600 dpi the dot adds 25.4 / 600,
        // about 0.042 mm. Without known capabilities only the margin counts.
        shiftX = margins.vmin.x + (known && caps.m_dDpiX > 0.0 ? kViewPrintMMPerInch / caps.m_dDpiX : 0.0);
        shiftY = margins.vmin.y + (known && caps.m_dDpiY > 0.0 ? kViewPrintMMPerInch / caps.m_dDpiY : 0.0);
        return true;
    }

    void ckSetPrintScale(CZilViewBase* base, double s) override {
        auto* view = dynamic_cast<CZilView*>(base);
        CZilDoc* doc = view ? view->GetDocument() : nullptr;
        CZlBase* db = doc ? doc->ckGetDBase() : nullptr;
        if (!db || !(s > 0.0)) return;
        // The preview works in paper millimetres per drawing unit and the drawing stores the
        // reciprocal, so 0.01 is saved as 100. OnFilePrintPreview inverts it again.
        const double scale = 1.0 / s;
        db->ckSetPrintScale(&scale);
    }

    void ckSetPlotPen(CZilViewBase* base, int on) override {
        auto* view = dynamic_cast<CZilView*>(base);
        CZilDoc* doc = view ? view->GetDocument() : nullptr;
        if (CZlBase* db = doc ? doc->ckGetDBase() : nullptr) db->ckGetCZlEnv()->kSetEnvPlotPenSw(on);
    }

    void ckClosed(CZilViewBase* base, double ox, double oy) override {
        auto* view = dynamic_cast<CZilView*>(base);
        if (!view) return;
        if (CZilDoc* doc = view->GetDocument())
            if (CZlBase* db = doc->ckGetDBase()) {
                tagDVT2D org{0.0, 0.0};
                // Only a set origin moves with the paper offset.
                if (db->ckGetPrintOrgVt(&org)) {
                    const tagDVT2D moved{ox, oy};
                    db->ckSetPrintOrgVt(&moved);
                }
            }
        // Comes after the origin is stored, so that the repaint requested next shows the final
        // state.
        view->OnEndPrintPreview();
        view->update();
    }
};

} // namespace

namespace tvprint {

void installPrintPreviewHost() {
    // The static object is built on the first call and lives until the program ends, so the
    // pointer handed over stays valid. Further calls pass the same host.
    static PreviewHost host;
    Zilui_SetPrintPreviewHost(&host);
}

} // namespace tvprint
