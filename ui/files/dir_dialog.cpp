/*
 * Lets the user pick an existing folder by typing a path, selecting a list row or choosing a
 * volume, and keeps the three controls in step. BuildTemplate creates them, then OnInitDialog
 * shows the starting folder through SetPath. SetPath and the drive handler move the list first and
 * call showDir once that succeeds; a row change updates just the edit and m_strDir. The edit's
 * modified flag tells Enter whether a typed path still has to be applied. OnOK takes its result
 * from the edit's text.
 */
#include "ui/files/dir_dialog.h"

#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/dir_tree.h"
#include "ui/kit/drv_combo.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/kit_wnd.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// Makes the path absolute without a trailing slash, the form driveOf needs for its prefix
// comparison. Symbolic links are not resolved.
QString cleanFolder(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

CPathEdit::CPathEdit(CkDirDialog* dialog, QWidget* parent) : CqnEdit(parent), m_pDialog(dialog) {
    ModifyAttr(QNEDIT_ENTER, 0);
}

// When SetPath refuses the typed path the modified flag stays set, so the next Enter tries the
// path again instead of confirming the dialog.
void CPathEdit::DoEnter() {
    if (!m_pDialog) return;
    if (GetModify()) {
        if (m_pDialog->SetPath(text())) SetModify(FALSE);
        return;
    }
    CkDirDialog* dialog = m_pDialog;
    // OnOK runs from the event loop after the key handling has returned, since it may end the
    // dialog that owns this edit. With the dialog as context, the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, dialog, [dialog] { dialog->OnOK(); });
}

CkDirDialog::CkDirDialog(const QString& folder, QWidget* parent) : CqnDialogAw(IDD, parent), m_strDir(folder) {
    if (m_strDir.isEmpty() || !isFolder(m_strDir)) m_strDir = QDir::currentPath();
}

CkDirDialog::~CkDirDialog() = default;

void CkDirDialog::BuildTemplate() {
    setWindowTitle(QStringLiteral("ディレクトリ指定"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ディレクトリ名(&N):"), this));
    m_pEdit = new CPathEdit(this, this);
    tvui::SetDlgCtrlID(m_pEdit, IDC_PATH);
    layout->addWidget(m_pEdit);
    layout->addWidget(new QLabel(QStringLiteral("ディレクトリ(&D):"), this));
    m_pList = new CqnDirListBox(this);
    m_pList->setMinimumSize(300, 220);
    tvui::SetDlgCtrlID(m_pList, IDC_DIRS);
    m_pList->PreSubclassWindow();
    layout->addWidget(m_pList);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int) { OnSelchangeListDir(); });
    layout->addWidget(new QLabel(QStringLiteral("ドライブ(&V):"), this));
    m_pDrive = new CqnDrvComboBox(this);
    tvui::SetDlgCtrlID(m_pDrive, IDC_DRIVE);
    m_pDrive->PreSubclassWindow();
    layout->addWidget(m_pDrive);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(false);
    ok->setAutoDefault(false);
    tvui::SetDlgCtrlID(ok, IDOK);
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setAutoDefault(false);
    tvui::SetDlgCtrlID(cancel, IDCANCEL);
    auto* help = buttons->addButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), QDialogButtonBox::HelpRole);
    help->setAutoDefault(false);
    tvui::SetDlgCtrlID(help, IDHELP);
    layout->addWidget(buttons);
}

void CkDirDialog::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATH, m_strDir);
}

BOOL CkDirDialog::OnInitDialog() {
    // m_strDir is public and may have changed since the constructor checked it.
    if (!isFolder(m_strDir)) m_strDir = QDir::currentPath();
    const BOOL focus = CqnDialogAw::OnInitDialog();
    // The drive list is filled before SetPath, which selects an entry in it.
    if (m_pDrive) m_pDrive->Init();
    SetPath(m_strDir);
    if (m_pEdit) m_pEdit->SetModify(FALSE);
    return focus;
}

int CkDirDialog::driveOf(const QString& folder) {
    const QString path = cleanFolder(folder);
    const std::vector<KDriveVolume> volumes = tvui::driveVolumes();
    int best = -1;
    qsizetype bestLength = -1;
    for (size_t i = 0; i < volumes.size(); ++i) {
        QString root = QDir::cleanPath(volumes[i].root);
        // With roots "/" and "/media/usb", the folder "/media/usb/a" lies in both and the longer
        // root wins. The added slash keeps "/media/usb2" out of "/media/usb"; "/" needs its own
        // test because a clean path does not start with "//".
        const bool inside = path == root || root == QLatin1String("/") ||
                            path.startsWith(root + QLatin1Char('/'));
        if (inside && root.size() > bestLength) {
            best = int(i);
            bestLength = root.size();
        }
    }
    return best;
}

// Does not move the list itself: call it only after SetDir has succeeded, or m_strListDir no
// longer matches what the list shows.
void CkDirDialog::showDir(const QString& folder) {
    m_strListDir = cleanFolder(folder);
    m_strDir = m_strListDir;
    if (m_pEdit) {
        tvui::SetCtrlText(m_pEdit, m_strDir);
        m_pEdit->SetModify(FALSE);
    }
}

int CkDirDialog::SetPath(const QString& folder) {
    if (!m_pList || !isFolder(folder) || !m_pList->SetDir(folder)) {
        WarningMsg(folder);
        return 0;
    }
    showDir(folder);
    if (m_pDrive) {
        const int drive = driveOf(folder);
        if (drive >= 0) m_pDrive->SetCuurentDrv(drive, FALSE);
    }
    return 1;
}

void CkDirDialog::WarningMsg(const QString& path) {
    _ZilMessageBoxEx(2106, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
}

// m_strListDir stays as it is, because a selected row changes the choice and not the folder
// recorded for the list.
void CkDirDialog::OnSelchangeListDir() {
    if (!m_pList) return;
    QString path;
    if (!m_pList->GetDir(path)) return;
    m_strDir = cleanFolder(path);
    if (m_pEdit) {
        tvui::SetCtrlText(m_pEdit, m_strDir);
        m_pEdit->SetModify(FALSE);
    }
}

void CkDirDialog::OnSelchangeCombDrv() {
    if (!m_pDrive || !m_pList) return;
    const int drive = m_pDrive->GetCurrentDrv();
    const std::vector<KDriveVolume> volumes = tvui::driveVolumes();
    if (drive < 0 || size_t(drive) >= volumes.size()) return;
    // Choosing the volume the list is already on keeps the current folder instead of jumping to
    // the root.
    if (!m_strListDir.isEmpty() && driveOf(m_strListDir) == drive) return;
    const QString root = volumes[size_t(drive)].root;
    if (!tvui::driveReady(root) || !m_pList->SetDir(root)) {
        WarningMsg(root);
        // The list stays at its folder: its drive comes back.
        if (!m_strListDir.isEmpty()) {
            const int previous = driveOf(m_strListDir);
            if (previous >= 0) m_pDrive->SetCuurentDrv(previous, FALSE);
        }
        return;
    }
    showDir(root);
}

BOOL CkDirDialog::OnCommand(UINT id, UINT code, QWidget* control) {
    if (id == UINT(IDC_DRIVE) && code == CBN_SELCHANGE) {
        OnSelchangeCombDrv();
        return TRUE;
    }
    if (id == UINT(IDHELP) && code == BN_CLICKED) {
        OnHelp();
        return TRUE;
    }
    return CqnDialogAw::OnCommand(id, code, control);
}

void CkDirDialog::OnOK() {
    // A path typed but not yet applied with Enter counts too. After a refusal m_strDir holds the
    // rejected text, so callers may rely on it only after IDOK.
    if (m_pEdit) m_strDir = m_pEdit->text();
    if (m_strDir.isEmpty()) {
        _ZilMessageBox(2109, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!isFolder(m_strDir)) {
        WarningMsg(m_strDir);
        return;
    }
    // A relative entry is resolved against the process's current folder: "sub" under "/home/a"
    // becomes "/home/a/sub".
    m_strDir = cleanFolder(m_strDir);
    EndDialog(IDOK);
}

void CkDirDialog::OnHelp() {
    if (!m_nIDHelp) return;
    // The default identifier 26005 gives topic 157077.
    const DWORD topic = 0x20000 + m_nIDHelp;
    if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(topic, tvui::HELP_CONTEXT);
    else if (const tvui::HelpTopicHook& hook = tvui::GetHelpTopicHook()) hook(topic, tvui::HELP_CONTEXT);
}
