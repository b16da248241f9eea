// The document's printing and PDF output: its paper kept in step with the application's
// printer, the print sheet checked against the printer on opening, the sheet frame in every
// view, and the PDF output command.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/printer_query.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/pdf_drawing.h"
#include "db/geom/mvar.h"
#include "platform/file_lock.h"
#include "platform/msgbox.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_small.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Serves two tests: a sheet side no larger than this counts as not set, and margins differing by
// no more than this count as equal.
constexpr double kSheetTiny = 1e-6;

// The sheet messages are shown: "PrnSheetMsg" is on and no automation request runs.
bool sheetMessagesOn() {
    if (CkProfileCustomize().ReadSysPrnSheetMsg() == 0) return false;
    const CZilApp* app = ckGetZilApp();
    // Without an application object there can be no automation request, so the messages stay on.
    return !app || app->ckCurrentAutoWait() == 0;
}

// Sheet display and print origin off.
void switchSheetOff(CZlEnv& env) {
    // The sheet's size and margins are left in the environment; only its display and the origin
    // flag go.
    env.kSetEnvPrnSheetDisp(0);
    env.m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_ORGSET);
}

bool sameMargins(const tagDREG2D& a, const tagDREG2D& b) {
    return std::fabs(a.vmin.x - b.vmin.x) <= kSheetTiny && std::fabs(a.vmin.y - b.vmin.y) <= kSheetTiny &&
           std::fabs(a.vmax.x - b.vmax.x) <= kSheetTiny && std::fabs(a.vmax.y - b.vmax.y) <= kSheetTiny;
}

// A sheet length in millimetres rounded up to tenths.
double sheetTenthsUp(double mm) { return std::trunc((mm + 0.09) * 10.0) / 10.0; }

} // namespace

// ---- the document's paper ----

void CZilDoc::ckSetPaperInfo(int read) {
    // Zero hands the document's paper to the printer selection; any other value takes the
    // selection into the document. A paper number of 0 or below means none is chosen, and then
    // nothing is handed over.
    if (!read) {
        if (m_nPaperSize > 0) tvprint::setSelectedPaper(m_nPaperSize, m_nPaperOrient);
        return;
    }
    int paper = tvprint::selectedPaperSize();
    int orient = tvprint::selectedOrientation();
    // The printer is asked only for what the selection lacks, and a known paper or orientation is
    // kept. When the printer cannot answer, the document's values stay unchanged. Orientation is 2
    // for landscape and 1 otherwise.
    if (paper <= 0 || orient == 0) {
        const std::optional<tvprint::PrinterFacts> facts = tvprint::printerFacts();
        if (!facts) return;
        if (paper <= 0) paper = tvprint::paperNumberOf(facts->layout.pageSize());
        if (orient == 0) orient = facts->layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    }
    m_nPaperSize = short(paper);
    m_nPaperOrient = short(orient);
}

// Returns 1 when the sheet frame may stay and 0 when it was switched off or there is no database.
// On the way it matches the sheet to a printer paper, selects that paper and compares the margins.
int CZilDoc::ckChkPrnSheetSetting() {
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    CZlEnv& env = *base->ckGetCZlEnv();
    const tagDVT2D sheet = env.m_vtSheetSize;
    // Written as a negated comparison so that a size that is not a number is refused too.
    if (!(sheet.x > kSheetTiny) || !(sheet.y > kSheetTiny)) {
        switchSheetOff(env);
        return 0;
    }
    const long w = std::lround(sheet.x * 10.0), h = std::lround(sheet.y * 10.0);
    const bool messages = sheetMessagesOn();
    const std::optional<tvprint::PrinterFacts> facts = tvprint::printerFacts();
    if (!facts) {
        if (messages)
            plat::messageBox(QStringLiteral("デフォルトプリンタ情報を取得できません。\nシート枠設定を無効にします。"),
                             MB_OK | MB_ICONEXCLAMATION);
        switchSheetOff(env);
        return 0;
    }
    // Sizes are compared in tenths of a millimetre with one tenth of slack, and in both orders: a
    // 297 by 210 sheet gives 2970 and 2100 and matches a paper listed as 2100 by 2970.
    const auto fits = [](long a, long b, int pa, int pb) { return std::labs(a - pa) <= 1 && std::labs(b - pb) <= 1; };
    const auto found = std::find_if(facts->papers.begin(), facts->papers.end(), [&](const tvprint::PrinterPaper& p) {
        return fits(w, h, p.width, p.height) || fits(h, w, p.width, p.height);
    });
    if (found == facts->papers.end()) {
        if (messages)
            plat::messageBox(
                QStringLiteral("図面のシート枠サイズをプリンタがサポートしていません。\nシート枠を再設定してください。"),
                MB_OK | MB_ICONEXCLAMATION);
        switchSheetOff(env);
        return 0;
    }
    m_nPaperSize = short(found->number);
    // The orientation follows the sheet, not the order in which the paper matched; a square sheet
    // gets 1.
    m_nPaperOrient = h < w ? 2 : 1;
    // The matched paper has to be selected first, because the margins asked for next are to be
    // those of this paper.
    ckSetPaperInfo(0);
    tagDVT2D paper{0.0, 0.0};
    CKDReg2D margins(0.0, 0.0, 0.0, 0.0);
    if (!_kGetPrintPaperSize(paper, &margins)) {
        switchSheetOff(env);
        return 0;
    }
    const tagDREG2D zero{{0.0, 0.0}, {0.0, 0.0}};
    if (sameMargins(env.m_regSheetMargin, margins)) {
        env.m_dwPrnFlag |= CZlEnv::PRN_ORGSET;
        return 1;
    }
    // Margins that are all zero count as never set, so the printer's are adopted without a
    // question.
    if (sameMargins(env.m_regSheetMargin, zero)) {
        env.m_regSheetMargin = margins;
        return 1;
    }
    // With messages off the question is skipped and the frame is switched off. Only the answer No
    // keeps the frame, with the printer's margins taken over.
    if (messages &&
        plat::messageBox(QStringLiteral("図面のシート枠の印刷マージンがプリンタの情報と異なります。\nシート枠を無効にしますか？"),
                         MB_YESNO | MB_ICONQUESTION) == IDNO) {
        env.m_regSheetMargin = margins;
        return 1;
    }
    switchSheetOff(env);
    // A size of -1 makes a later ckSetPaperInfo(0) leave the printer selection alone.
    m_nPaperSize = -1;
    m_nPaperOrient = 0;
    return 0;
}

// ---- the sheet frame in the views ----

namespace {

// The sheet's and the printable area's corners when the frame is shown; false otherwise.
bool sheetFrameCorners(CZlBase* base, int sw, tagDVT2D sheet[4], tagDVT2D printable[4]) {
    if (!base || !base->ckGetCZlEnv()->kIsEnvPrnSheetDisp()) return false;
    // A nonzero sw demands that the sheet display be enabled. With sw at 0 that test is passed
    // over while the print origin is on.
    if ((sw || !base->ckIsPrintOrgVtOn()) && !base->ckIsPrnSheetEnableDisp()) return false;
    return zlpdf::printSheetCorners(base, sheet, printable) != 0;
}

} // namespace

void CZilDoc::ckDrawPaperAllView(int sw) {
    tagDVT2D sheet[4], printable[4];
    if (sheetFrameCorners(ckGetDBase(), sw, sheet, printable)) ckDrawPaperAllView(sheet, printable, 1);
}

void CZilDoc::ckClearPaperAllView(int sw) {
    tagDVT2D sheet[4], printable[4];
    // The corners are worked out again from the current settings, so the frame must be cleared
    // before its size, origin or display flag changes; otherwise other corners, or none, would be
    // cleared.
    if (sheetFrameCorners(ckGetDBase(), sw, sheet, printable)) ckDrawPaperAllView(sheet, printable, 0);
}

// ---- PDF output ----

void CZilDoc::OnPdfOutput() {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    // The profile carries values to the writer: WriteAbcPdf opens it again and passes its name on,
    // so title and page size must be written before that call.
    CkProfilePdfParam param;
    const CZlFileAtt& att = base->theZlFileAtt();
    param.WriteTitle(QString::fromUtf16(att.m_szName));
    param.WriteAuthor(QString::fromUtf16(att.m_szProject));
    param.WriteSubject(QString::fromUtf16(att.m_szComment));

    CKFileDialog dlg(0, u"*.PDF", QFileInfo(GetPathName()).completeBaseName(), 6, u"PDF ﾌｧｲﾙ (*.PDF)|*.PDF||",
                     tvui::mainWindow());
    dlg.SetPathType(6);
    dlg.SetTitle(QStringLiteral("PDF出力"));
    if (dlg.DoModal() != IDOK || dlg.GetPathName().isEmpty()) return;
    const QString path = dlg.GetPathName();
    const QFileInfo target(path);
    if (target.exists() && (!target.isWritable() || plat::ShareLock::isHeldElsewhere(path))) {
        plat::messageBox(QStringLiteral("指定のファイル%1は他のアプリケーションで使用中です。\n別のファイル名を指定してください。")
                             .arg(path),
                         MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    CZlEnv& env = *base->ckGetCZlEnv();
    // The settings the output may alter are noted here and put back after the write, whether it
    // succeeded or not.
    const tagDVT2D keptOrg = env.m_vtPrnOrg;
    const tagDVT2D keptSheet = env.m_vtSheetSize;
    const int keptShBase = base->kGetPrnShBase();
    double keptPlotScale = 1.0, keptPrintScale = 1.0;
    env.ckGetPScale(&keptPlotScale, nullptr);
    base->ckGetPrintScale(&keptPrintScale);

    // A4 upright is the fallback, used when the sheet has no size or the drawing has no valid
    // extent.
    double pageW = 210.0, pageH = 297.0;
    if (param.ReadPaperType()) {
        if (keptSheet.x > kSheetTiny && keptSheet.y > kSheetTiny) {
            pageW = sheetTenthsUp(keptSheet.x);
            pageH = sheetTenthsUp(keptSheet.y);
        }
    } else {
        CKDReg2D ext;
        ext.kPreReg();
        grp->ckGetReg2D_DrawLayer(&ext);
        // The second extent is asked for only when the drawn layers gave none.
        if (!ext.kIsValid()) grp->ckGetReg2DCline(&ext);
        if (ext.kIsValid()) {
            // The extent is divided by the plot scale to get the page: 42000 wide at scale 200
            // gives 210. A scale of zero or below counts as 1.
            const double s = keptPlotScale > 0.0 ? keptPlotScale : 1.0;
            pageW = ext.dx() / s;
            pageH = ext.dy() / s;
            // The larger side held to the largest page, the other in proportion.
            const double q = std::max(pageW, pageH);
            // The larger side is noted before either changes, so both shrink by one factor: a page
            // of twice the limit by the limit becomes the limit by half of it.
            if (q > zlpdf::kMaxPageMM) {
                pageW = pageW * zlpdf::kMaxPageMM / q;
                pageH = pageH * zlpdf::kMaxPageMM / q;
            }
            env.m_vtSheetSize = {pageW, pageH};
            ext.kGetCenterVt(&env.m_vtPrnOrg);
            base->kSetPrnShBase(2);
        }
    }
    param.WriteViewName(u"_PDF_View_");
    param.WritePaperWidth(pageW);
    param.WritePaperHeight(pageH);
    _CKMVar::sm_bDxfInterrupt = 0;

    env.m_vtPrnOrg = keptOrg;
    const int written = WriteAbcPdf(path);

    env.m_vtPrnOrg = keptOrg;
    env.m_vtSheetSize = keptSheet;
    base->kSetPrnShBase(keptShBase);
    env.ckSetPScaleEx(keptPlotScale);
    base->ckSetPrintScale(&keptPrintScale);
    grp->ckUpdateEnts(0, nullptr);
    if (!written) {
        // Removed so that a partly written PDF does not remain under the chosen name.
        QFile::remove(path);
        plat::messageBox(path + QStringLiteral("の出力に失敗しました。"), MB_OK | MB_ICONEXCLAMATION);
    }
    // Recorded after a failed write as well, but not when the dialog was cancelled or the target
    // was in use.
    m_nPrevCmdID = ID_PDF_OUTPUT;
    m_strPrevCmd = QStringLiteral("PDF出力");
}

int CZilDoc::WriteAbcPdf(const QString& path) {
    CkProfilePdfParam param;
    zlpdf::DrawingPdfOptions options;
    options.paper = param.ReadPaperType();
    options.layer = param.ReadEnableLayer();
    options.outHideLayer = param.ReadOutHideLayer();
    options.offLayer = param.ReadOffLayer();
    options.stroke2Poly = param.ReadStroke2Polyline();
    options.paramFile = param.GetProfileName();
    return zlpdf::writeDrawingPdf(ckGetDBase(), thisEntGrp(), path, options);
}
