/*
 * Runs the options sheet as a modal window and passes its buttons on to the pages, which do the
 * actual reading and writing. OnCmdMsg turns a button ID into a handler, the handler calls
 * OnApply, OnReset or OnCancel on the pages that have windows, and EndSheet records the result and
 * stops the loop in DoModal. An end code of 0 means the sheet is still running. m_strSetFile must
 * be set only around a file load or save, since the pages look at it to choose between the file
 * and their own settings.
 */
#include "ui/sheets/dlg_set_option.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_page.h"
#include "ui/kit/win_msg.h"
#include "ui/sheets/pag_cmd_op.h"
#include "ui/sheets/pag_font.h"
#include "ui/sheets/pag_outcm.h"
#include "ui/sheets/pag_ref_path.h"
#include "ui/sheets/pag_sys_customize.h"
#include "ui/sheets/pag_sys_file.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

constexpr char16_t kCustomize[] = u"ｶｽﾀﾏｲｽﾞ";
// The largest setting file taken over from the temporary file.
constexpr qint64 kSetFileMax = 16 * 1024 * 1024;

QString filter() { return QString::fromUtf16(kCustomize) + QStringLiteral(u"設定ﾌｧｲﾙ(*.CS13)|*.CS13||"); }

} // namespace

CDlgSetOption::CDlgSetOption(BOOL cmdPages, const QString& caption, QWidget* parent, UINT firstPage)
    : CkPropertySheetVarFont(caption, parent, firstPage), m_bCmdPages(cmdPages) {}

CDlgSetOption::~CDlgSetOption() = default;

void CDlgSetOption::AddOptionPage(CqnPropertyPage* page) { AddPage(page); }

void CDlgSetOption::ckAddOptionPages() {
    // A second call must do nothing: assigning new pages would destroy the ones the sheet already
    // holds by plain pointer.
    if (m_pSys) return;
    m_pSys = std::make_unique<CPagSysCustomize>();
    m_pSysFile = std::make_unique<CPagSysFileCustomize>();
    m_pFont = std::make_unique<CPagFontCustomize>();
    m_pOutcm = std::make_unique<CPagOutcmCustomize>();
    AddPage(m_pSys.get());
    AddPage(m_pSysFile.get());
    AddPage(m_pFont.get());
    AddPage(m_pOutcm.get());
    if (m_bCmdPages) {
        m_pCmdOp = std::make_unique<CPageCmdOpC>();
        m_pRefPath = std::make_unique<CPageRefPathC>();
        AddPage(m_pCmdOp.get());
        AddPage(m_pRefPath.get());
    }
}

int CDlgSetOption::ckFontsChanged() const { return m_pFont ? m_pFont->IsChanged() : 0; }
int CDlgSetOption::ckAutoSaveChanged() const { return m_pSys ? m_pSys->IsAutoSaveChanged() : 0; }
int CDlgSetOption::ckMenuChoice() const { return m_pSys ? m_pSys->GetMenuKind() : 0; }

void CDlgSetOption::AddErrMsg(const QString& label, const QString& text) {
    if (text.isEmpty()) return;
    m_errors << QStringLiteral(u"%1\t ：%2").arg(label, text);
}

QString CDlgSetOption::ButtonText(UINT id) const {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(this, int(id)));
    return b ? b->text() : QString();
}

std::vector<CqnPropertyPage*> CDlgSetOption::CreatedPages(bool lastFirst) const {
    std::vector<CqnPropertyPage*> pages;
    for (int i = 0; i < GetPageCount(); ++i)
        if (CqnPropertyPage* p = GetPage(i); p && p->HasWindow()) pages.push_back(p);
    if (lastFirst) std::reverse(pages.begin(), pages.end());
    return pages;
}

BOOL CDlgSetOption::OnInitDialog() {
    m_bInitialized = 0;
    CkPropertySheetVarFont::OnInitDialog();
    // Every page made once, from the last to the first, which stays showing.
    for (int i = GetPageCount() - 1; i >= 0; --i) SetActivePage(i);
    // Wide enough for six buttons of their texts.
    const int w = std::max(width(), 7 * 6 + 6 * (fontMetrics().horizontalAdvance(QStringLiteral(u"キャンセル")) + 20));
    if (w > width() && GetTabControl()) {
        QRect tabs = GetTabControl()->geometry();
        // Keeps the right margin equal to the left one. The pages were placed for the old width,
        // so they are fitted again below.
        tabs.setWidth(w - 2 * tabs.left());
        GetTabControl()->setGeometry(tabs);
        for (int i = 0; i < GetPageCount(); ++i)
            if (CqnPropertyPage* p = GetPage(i); p && p->HasWindow()) p->setGeometry(PageAreaRect().toQRect());
    }
    const int bh = std::max(23, fontMetrics().height() + 10);
    const int y = (GetTabControl() ? GetTabControl()->geometry().bottom() + 1 : 0) + 7;
    setFixedSize(w, y + bh + 7);
    // OK's width, and the gap between OK and Cancel; reduced when seven gaps and six buttons do
    // not fit.
    const int gap = 6;
    int bw = std::max(75, fontMetrics().horizontalAdvance(QStringLiteral(u"キャンセル")) + 20);
    // The minimum of 75 can exceed what the width allowed for. With a 40 pixel text and a 402
    // pixel sheet, six buttons of 75 need 492, so each becomes (402 - 42) / 6 = 60.
    if (7 * gap + 6 * bw > w) bw = (w - 7 * gap) / 6;
    const std::pair<UINT, const char16_t*> buttons[] = {{IDC_RESET, u"元に戻す"}, {IDC_LOAD, u"全読込..."},
                                                        {IDC_SAVE, u"全保存..."}, {UINT(IDOK), u"OK"},
                                                        {UINT(IDCANCEL), u"キャンセル"}, {UINT(IDHELP), u"ヘルプ"}};
    int x = gap;
    QWidget* previous = nullptr;
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        // With autoDefault off, focus on another button does not make it the default, and Enter
        // keeps meaning OK.
        b->setAutoDefault(false);
        b->setDefault(id == UINT(IDOK));
        tvui::SetDlgCtrlID(b, int(id));
        b->setGeometry(x, y, bw, bh);
        b->show();
        if (previous) QWidget::setTabOrder(previous, b);
        previous = b;
        x += bw + gap;
    }
    m_bInitialized = 1;
    return TRUE;
}

int CDlgSetOption::DoModal() {
    if (!HasWindow()) Create(parentWidget(), WS_SYSMENU | WS_POPUP | WS_CAPTION);
    // A sheet that has already ended returns its old result and is not shown again.
    if (GetEndCode() != 0) return GetEndCode();
    // The sheet can be deleted while the handler or the loop runs. After that no member may be
    // touched, and the result is IDCANCEL.
    QPointer<CDlgSetOption> guard(this);
    if (plat::hasModalDialogHandler()) {
        show();
        const std::optional<int> button = plat::answerModalDialog({this, 0});
        // The answer is pressed like a real button, so a disabled one does nothing. An ID without
        // a control is sent as a command.
        if (guard && GetEndCode() == 0 && button) {
            QWidget* w = tvui::GetDlgItem(this, *button);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->isEnabled()) b->click();
            } else if (!w) {
                OnCmdMsg(UINT(*button), int(BN_CLICKED), nullptr);
            }
        }
        // If the answer did not end the sheet, for example OK with a page that refused, it is
        // cancelled here so that a handler run cannot wait for a user.
        if (guard && GetEndCode() == 0) OnCancel();
        return guard ? GetEndCode() : IDCANCEL;
    }
    // Qt applies a window's modality when it is shown, so this has to come before show().
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_pLoop = &loop;
    // A quit() before exec() is lost, so a sheet that ended during show() must not enter the loop.
    if (GetEndCode() == 0) loop.exec();
    if (!guard) return IDCANCEL;
    m_pLoop = nullptr;
    return GetEndCode();
}

// The window is hidden, not destroyed, so the caller can still ask the pages for their results.
// m_pLoop is null in a handler run.
void CDlgSetOption::EndSheet(int code) {
    m_nEndCode = code;
    hide();
    if (m_pLoop) m_pLoop->quit();
}

void CDlgSetOption::OnOk() {
    // An empty path makes the pages apply to their own settings.
    m_strSetFile.clear();
    // The first page that refuses leaves the sheet open. Pages applied before it keep what they
    // wrote.
    for (CqnPropertyPage* page : CreatedPages(true))
        if (!page->OnApply()) return;
    EndSheet(IDOK);
}

void CDlgSetOption::OnCancel() {
    for (CqnPropertyPage* page : CreatedPages(true)) page->OnCancel();
    EndSheet(IDCANCEL);
}

// The same page call as in ckLoadFile, but with m_strSetFile empty, so the pages go back to their
// own settings.
void CDlgSetOption::OnReset() {
    for (CqnPropertyPage* page : CreatedPages(true)) page->OnReset();
}

void CDlgSetOption::OnLoad() {
    const QString customize = QString::fromUtf16(kCustomize);
    const QString question = customize + QStringLiteral(u"の設定ﾌｧｲﾙを読込んだ後、") + QStringLiteral("T-Vane LT") +
                             QStringLiteral(u"を再起動すると\n以前の") + customize +
                             QStringLiteral(u"内容は失われてしまいます。\n\n復元する為の設定ﾌｧｲﾙは、保存していますか？");
    // No is the default button, and any answer but Yes leaves the current settings alone.
    if (plat::messageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    CKStyFileDialog dlg(1, u".Cs13", {}, CKStyFileDialog::kSaveFlags, filter(), this);
    dlg.m_ofn.title = customize + QStringLiteral(u"の設定ﾌｧｲﾙ読込");
    if (dlg.DoModal() == IDOK) ckLoadFile(dlg.GetPathName());
}

void CDlgSetOption::ckLoadFile(const QString& path) {
    m_errors.clear();
    m_strSetFile = path;
    // Pages are reset from first to last here, unlike in the other handlers. While they read the
    // file they can report paths through AddErrMsg.
    for (CqnPropertyPage* page : CreatedPages(false)) page->OnReset();
    // Cleared before the message box, so nothing done from then on still refers to the file.
    m_strSetFile.clear();
    QString text = QStringLiteral(
        u"読込んだカスタマイズ設定ファイルで指定された以下のパスは見つかりませんでしたので設定しませんでした。\n\n");
    bool any = false;
    for (const QString& e : m_errors)
        if (!e.isEmpty()) {
            text += e + QLatin1Char('\n');
            any = true;
        }
    if (any) plat::messageBox(text, MB_OK | MB_ICONINFORMATION);
    m_errors.clear();
}

void CDlgSetOption::OnSave() {
    CKStyFileDialog dlg(0, u".Cs13", {}, CKStyFileDialog::kSaveFlags, filter(), this);
    dlg.m_ofn.title = QString::fromUtf16(kCustomize) + QStringLiteral(u"の設定ﾌｧｲﾙ保存");
    if (dlg.DoModal() == IDOK) ckSaveFile(dlg.GetPathName());
}

bool CDlgSetOption::ckSaveFile(const QString& path) {
    // The pages write into a new file of their own; it replaces the chosen file only when every
    // page wrote its part, so a failure leaves the old file as it was and nothing is merged.
    QTemporaryDir work;
    bool ok = work.isValid();
    const QString temp = ok ? work.filePath(QStringLiteral("save.Cs13")) : QString();
    if (ok) {
        // From here until the path is cleared, OnApply writes to the temporary file and not to the
        // program's settings. The first refusal ends the save.
        m_strSetFile = temp;
        for (CqnPropertyPage* page : CreatedPages(true))
            if (!page->OnApply()) {
                ok = false;
                break;
            }
        m_strSetFile.clear();
    }
    QByteArray bytes;
    if (ok) {
        QFile in(temp);
        const QFileInfo info(temp);
        // No page wrote anything: the file is empty.
        if (info.exists()) {
            // A file of exactly 16 MiB still passes; a larger one, or something that is not a
            // regular file, fails the save.
            ok = info.isFile() && info.size() <= kSetFileMax && in.open(QIODevice::ReadOnly);
            if (ok) {
                bytes = in.readAll();
                // readAll() returns whatever it got even after a read error, so the error state is
                // checked separately to avoid saving a cut-off file.
                ok = in.error() == QFileDevice::NoError;
            }
        }
    }
    if (ok) {
        plat::AtomicFile out(path);
        // Each step runs only if the one before succeeded, so a short write never reaches
        // commit().
        ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    }
    if (!ok) _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
    return ok;
}

void CDlgSetOption::OnHelp() {
    DWORD topic = 0;
    // A help ID set by the caller wins over the showing page's template ID. An ID of 100 (0x64)
    // opens topic 0x20064, and 0 opens nothing.
    if (m_nHelpID) topic = DWORD(m_nHelpID);
    else if (CqnPropertyPage* page = GetActivePage()) topic = page->templateId();
    if (!topic) return;
    if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(topic + 0x20000, tvui::HELP_CONTEXT);
}

BOOL CDlgSetOption::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A non-null cmdUI is a state query, not a press, and must not run a handler. Cancel has no
    // case here and goes on to the base class.
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDOK: OnOk(); return TRUE;
        case IDHELP: OnHelp(); return TRUE;
        case IDC_RESET: OnReset(); return TRUE;
        case IDC_LOAD: OnLoad(); return TRUE;
        case IDC_SAVE: OnSave(); return TRUE;
        default: break;
        }
    }
    return CkPropertySheetVarFont::OnCmdMsg(id, code, cmdUI);
}

void CDlgSetOption::closeEvent(QCloseEvent* e) {
    // Closing the window cancels without asking the pages.
    e->ignore();
    // An end code already set is kept, so a late close cannot turn IDOK into IDCANCEL.
    if (GetEndCode() == 0) EndSheet(IDCANCEL);
}
