#include "ui/sheets/dlg_customize.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/win_types.h"
#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar_pages.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"
#include "ui/frame/menu_manager.h"
#include "ui/settings/profile_menu_key.h"
#include "ui/sheets/pag_keys_customize.h"
#include "ui/sheets/pag_menu_customize.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

// The largest settings file taken over from the temporary file.
constexpr qint64 kMsFileMax = 16 * 1024 * 1024;

QString msFilter() { return QStringLiteral(u"ﾒﾆｭｰ設定ﾌｧｲﾙ(*.MS13)|*.MS13||"); }

// The wait cursor for the length of a scope.
class MenuSheetWait {
public:
    MenuSheetWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~MenuSheetWait() { QApplication::restoreOverrideCursor(); }
    MenuSheetWait(const MenuSheetWait&) = delete;
    MenuSheetWait& operator=(const MenuSheetWait&) = delete;
};

} // namespace

CDlgCustomize::CDlgCustomize(BOOL addPages, BOOL, const QString& caption, QWidget* parent, UINT firstPage)
    : CkPropertySheetVarFont(caption, parent, firstPage), m_pParent(parent),
      m_pCommands(std::make_unique<CkExToolBarsCommandsPPage>()), m_pToolbars(std::make_unique<CkExToolBarsListPPage>()),
      m_pMenu(std::make_unique<CPagMenuCustomize>()), m_pKeys(std::make_unique<CPagKeysCustomize>()) {
    if (addPages) {
        AddPage(m_pCommands.get());
        AddPage(m_pToolbars.get());
        AddPage(m_pMenu.get());
        AddPage(m_pKeys.get());
    }
}

CDlgCustomize::~CDlgCustomize() {
    if (m_bCustMode) SetFrameCustMode(0);
    // The pages leave the sheet before they go.
    for (int i = GetPageCount() - 1; i >= 0; --i) RemovePage(i);
    m_pCommands.reset();
    m_pToolbars.reset();
    m_pMenu.reset();
    m_pKeys.reset();
}

CDlgCustomize* CDlgCustomize::SheetOf(const QWidget* page) {
    for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* sheet = dynamic_cast<CDlgCustomize*>(w)) return sheet;
    return nullptr;
}

void CDlgCustomize::AddTBarCustInfo(const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT groupId,
                                    BOOL group) {
    m_categories.push_back({title, buttons, count, groupId, group});
    if (m_pCommands)
        m_pCommands->AddCustInfo(title, const_cast<CqnToolbarBtnInfo*>(buttons), count, groupId, group ? 1 : 0);
}

QString CDlgCustomize::ButtonText(UINT id) const {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(this, int(id)));
    return b ? b->text() : QString();
}

std::vector<CqnPropertyPage*> CDlgCustomize::CreatedPages() const {
    std::vector<CqnPropertyPage*> pages;
    for (int i = GetPageCount() - 1; i >= 0; --i)
        if (CqnPropertyPage* p = GetPage(i); p && p->HasWindow()) pages.push_back(p);
    return pages;
}

BOOL CDlgCustomize::Create(QWidget* parent, DWORD style) {
    if (parent) m_pParent = parent;
    if (!CkPropertySheetVarFont::Create(parent, style)) return FALSE;
    SetFrameCustMode(1);
    return TRUE;
}

void CDlgCustomize::SetFrameCustMode(int on) {
    const MenuSheetWait wait;
    // The frame's own windows other than its bars take no input while the bars are edited.
    if (auto* main = qobject_cast<QMainWindow*>(m_pParent))
        if (QWidget* central = main->centralWidget()) central->setEnabled(on == 0);
    tvui::SetCustomizeMode(on ? TRUE : FALSE);
    m_bCustMode = on != 0;
    if (!on && m_pParent) m_pParent->activateWindow();
}

BOOL CDlgCustomize::OnInitDialog() {
    CkPropertySheetVarFont::OnInitDialog();
    LayoutButtons();
    if (CkExWinApp* app = AfxGetApp()) app->SaveToolbarState(QString::fromUtf16(kBackupState));
    return TRUE;
}

void CDlgCustomize::LayoutButtons() {
    // OK's width and the gap between OK and Cancel; when seven gaps and six buttons do not fit
    // in the sheet, the buttons shrink to equal widths and the gaps stay.
    const int gap = 6;
    const int bh = std::max(23, fontMetrics().height() + 10);
    int bw = std::max(75, fontMetrics().horizontalAdvance(QStringLiteral(u"キャンセル")) + 20);
    // A sheet without pages is made wide enough for six buttons of some width.
    const int w = std::max(width(), 7 * gap + 6 * 40);
    if (w < 7 * gap + 6 * bw) bw = std::max(1, (w - 7 * gap) / 6);
    const int y = (GetTabControl() ? GetTabControl()->geometry().bottom() + 1 : 0) + 7;
    setFixedSize(w, y + bh + 7);
    const std::pair<UINT, const char16_t*> buttons[] = {{IDC_PUT_BACK, u"元に戻す"}, {IDC_ALL_LOAD, u"全読込..."},
                                                        {IDC_ALL_SAVE, u"全保存..."}, {UINT(IDOK), u"OK"},
                                                        {UINT(IDCANCEL), u"キャンセル"}, {UINT(IDHELP), u"ヘルプ"}};
    int x = gap;
    QWidget* previous = nullptr;
    for (const auto& [id, text] : buttons) {
        auto* b = qobject_cast<QPushButton*>(tvui::GetDlgItem(this, int(id)));
        if (!b) {
            b = new QPushButton(QString::fromUtf16(text), this);
            b->setAutoDefault(false);
            b->setDefault(id == UINT(IDOK));
            tvui::SetDlgCtrlID(b, int(id));
        }
        b->setGeometry(x, y, bw, bh);
        b->show();
        if (previous) QWidget::setTabOrder(previous, b);
        previous = b;
        x += bw + gap;
    }
}

int CDlgCustomize::DoModal() {
    if (!HasWindow() && !Create(m_pParent, WS_SYSMENU | WS_POPUP | WS_CAPTION)) return IDCANCEL;
    if (GetEndCode() != 0) return GetEndCode();
    // The commands page first.
    if (GetPageCount() > 0) SetActivePage(0);
    QPointer<CDlgCustomize> guard(this);
    if (plat::hasModalDialogHandler()) {
        show();
        const std::optional<int> button = plat::answerModalDialog({this, 0});
        if (guard && GetEndCode() == 0 && button) {
            QWidget* w = tvui::GetDlgItem(this, *button);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->isEnabled()) b->click();
            } else if (!w) {
                OnCmdMsg(UINT(*button), int(BN_CLICKED), nullptr);
            }
        }
        if (guard && GetEndCode() == 0) EndSheet(IDCANCEL);
        return guard ? GetEndCode() : IDCANCEL;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_pLoop = &loop;
    if (GetEndCode() == 0) loop.exec();
    if (!guard) return IDCANCEL;
    m_pLoop = nullptr;
    return GetEndCode();
}

void CDlgCustomize::EndSheet(int code) {
    m_nEndCode = code;
    if (CkExWinApp* app = AfxGetApp()) app->RemoveToolbarState(QString::fromUtf16(kBackupState));
    hide();
    if (m_bCustMode) SetFrameCustMode(0);
    if (m_pLoop) m_pLoop->quit();
}

void CDlgCustomize::OnOK() {
    m_strSetFile.clear();
    for (CqnPropertyPage* page : CreatedPages())
        if (!page->OnApply()) return;
    EndSheet(IDOK);
}

void CDlgCustomize::OnCancel() {
    if (CkExWinApp* app = AfxGetApp()) app->LoadToolbarState(QString::fromUtf16(kBackupState));
    for (CqnPropertyPage* page : CreatedPages()) page->OnCancel();
    EndSheet(IDCANCEL);
}

void CDlgCustomize::OnBtnPutBack() {
    if (CkExWinApp* app = AfxGetApp()) app->LoadToolbarState(QString::fromUtf16(kBackupState));
    for (CqnPropertyPage* page : CreatedPages()) page->OnReset();
}

void CDlgCustomize::OnBtnAllLoad() {
    const QString question = QStringLiteral(u"ﾒﾆｭｰ設定の設定ﾌｧｲﾙを読込んだ後、T-Vane LTを再起動すると\n"
                                            u"以前のﾒﾆｭｰ設定内容は失われてしまいます。\n\n"
                                            u"復元する為の設定ﾌｧｲﾙは、保存していますか？");
    if (plat::messageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    CKStyFileDialog dlg(1, u".Ms13", {}, CKStyFileDialog::kSaveFlags, msFilter(), this);
    dlg.m_ofn.title = QStringLiteral(u"ﾒﾆｭｰ設定の設定ﾌｧｲﾙ読込");
    if (dlg.DoModal() == IDOK) ckLoadFile(dlg.GetPathName());
}

void CDlgCustomize::ckLoadFile(const QString& path) {
    const MenuSheetWait wait;
    m_strSetFile = path;
    if (CkExWinApp* app = AfxGetApp()) app->LoadToolbarStateFromIniFile(path);
    for (CqnPropertyPage* page : CreatedPages()) page->OnReset();
    m_strSetFile.clear();
}

void CDlgCustomize::OnBtnAllSave() {
    CKStyFileDialog dlg(0, u".Ms13", {}, CKStyFileDialog::kSaveFlags, msFilter(), this);
    dlg.m_ofn.title = QStringLiteral(u"ﾒﾆｭｰ設定の設定ﾌｧｲﾙ保存");
    if (dlg.DoModal() == IDOK) ckSaveFile(dlg.GetPathName());
}

bool CDlgCustomize::ckSaveFile(const QString& path) {
    const MenuSheetWait wait;
    // The pages and the bar workspace write into a new file of their own; it replaces the
    // chosen file only when complete, so a failed write leaves the old file as it was.
    QTemporaryDir work;
    bool ok = work.isValid();
    const QString temp = ok ? work.filePath(QStringLiteral("save.Ms13")) : QString();
    if (ok) {
        // The registry that the workspace passes through is written once (the workspace's
        // values reach the file in one write of their own).
        plat::RegWriteHold registry;
        // The menus being edited go into the menu-key settings first, so that the key page
        // writes them with its keys.
        const bool menuOpen = m_pMenu && m_pMenu->HasWindow();
        if (menuOpen) m_pMenu->StoreMenus();
        m_strSetFile = temp;
        // A page's refusal does not stop the save.
        for (CqnPropertyPage* page : CreatedPages()) page->OnApply();
        m_strSetFile.clear();
        // Without the key page the menus are written here.
        CqnMenuManager* menus = menuOpen ? m_pMenu->GetMenuManager() : nullptr;
        if (menus && menus->GetProfile() && !(m_pKeys && m_pKeys->HasWindow()))
            ok = menus->GetProfile()->Write(temp, 1) != 0;
        if (CkExWinApp* app = AfxGetApp(); ok && app) ok = app->SaveToolbarStateToIniFile(temp);
        if (!registry.release()) ok = false;
    }
    QByteArray bytes;
    if (ok) {
        QFile in(temp);
        const QFileInfo info(temp);
        ok = info.isFile() && info.size() <= kMsFileMax && in.open(QIODevice::ReadOnly);
        if (ok) {
            bytes = in.readAll();
            ok = in.error() == QFileDevice::NoError;
        }
    }
    if (ok) {
        plat::AtomicFile out(path);
        ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    }
    if (!ok) _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
    return ok;
}

void CDlgCustomize::OnHelp() {
    DWORD topic = 0;
    if (m_nHelpID) topic = DWORD(m_nHelpID);
    else if (CqnPropertyPage* page = GetActivePage()) topic = page->templateId();
    if (!topic) return;
    if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(topic + 0x20000, tvui::HELP_CONTEXT);
}

BOOL CDlgCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDOK: OnOK(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        case IDHELP: OnHelp(); return TRUE;
        case IDC_PUT_BACK: OnBtnPutBack(); return TRUE;
        case IDC_ALL_LOAD: OnBtnAllLoad(); return TRUE;
        case IDC_ALL_SAVE: OnBtnAllSave(); return TRUE;
        default: break;
        }
    }
    return CkPropertySheetVarFont::OnCmdMsg(id, code, cmdUI);
}

void CDlgCustomize::closeEvent(QCloseEvent* e) {
    // The close box ends the sheet as Cancel does, without putting the snapshot back.
    e->ignore();
    if (GetEndCode() == 0) EndSheet(IDCANCEL);
}
