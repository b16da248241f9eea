/*
 * Builds and runs the option page for background colour, point mode, backup, copy and autosave
 * settings, moving values between controls, members and a settings profile. OnReset loads the
 * members from the profile or the running program's static variables, DoDataExchange carries them
 * to and from the controls, and OnApply writes them back. An option file name obtained through the
 * sheet decides the route: with a name, point mode and block selection go through the profile, and
 * with an empty name they live in _CKMVar. The autosave folder is guarded separately, since
 * ValueCheck can refuse it and put back the last accepted one. BuildTemplate must have created the
 * controls before anything looks them up by id.
 */
#include "ui/sheets/pag_sys_customize.h"

#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "ui/files/dir_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_set_base.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// A folder the process could make its current one: it exists and may be entered.
bool usableAutoSaveFolder(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isExecutable();
}

} // namespace

// Returns 1 only for an existing, readable file with the wanted extension; otherwise it shows a
// message naming the path and returns 0. The file is really opened, because existing does not
// prove that it can be read. Pass ext without its dot.
int CPagSysCustomize::IsFileNameOK(const QString& path, const QString& ext) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        _ZilMessageBoxEx(2101, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return 0;
    }
    file.close();
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 or no dot at all (-1) is refused, so a name needs at least one character
    // before its extension. For "tool.EXE" and "exe", dot is 4 and the text from index 5, "EXE",
    // matches regardless of case.
    if (dot < 1 || name.mid(dot + 1).compare(ext, Qt::CaseInsensitive) != 0) {
        _ZilMessageBoxEx(2110, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return 0;
    }
    return 1;
}

CPagSysCustomize::CPagSysCustomize() : CqnPropertyPage(26025, 0) { SetCaption(tvsheet::optText(u"ｼｽﾃﾑ設定")); }

CPagSysCustomize::~CPagSysCustomize() = default;

// Lays out the controls and gives each its id, which GetDlgItem, the data exchange and OnCmdMsg
// rely on to find it.
void CPagSysCustomize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    g->setVerticalSpacing(4);
    CKPagSetBase::addRow(g, 0, 0, tvsheet::optText(u"作業ウィンドウの背景色(&C)："), CKPagSetBase::makeCombo(this, IDC_BGCOLOR, {u"白色", u"黒色"}));
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_PMODESW, tvsheet::optText(u"ﾎﾟｲﾝﾄﾓｰﾄﾞ・ｻｰﾁ範囲(&S)：")), 1, 0);
    g->addWidget(CKPagSetBase::makeCombo(this, IDC_PMODESIZE, {u"大", u"中", u"小"}), 1, 1);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_BACKUP, tvsheet::optText(u"ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成(&B)：")), 2, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_DXFRELOAD, tvsheet::optText(u"DXF保存後 再読込する(&X)")), 3, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_CMDPARAM, tvsheet::optText(u"再起動後にリボンバーの状態を保存(&P)")), 4, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_COPYPROP, tvsheet::optText(u"グループ属性を保持してコピー(&G)")), 5, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_NOSHEETMSG, tvsheet::optText(u"ｼｰﾄ枠の警告ﾀﾞｲｱﾛｸﾞを表示しない(&H)")), 6, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_BLOCKSEL, tvsheet::optText(u"ブロックは要素指示で選択する(&E)")), 7, 0, 1, 2);
    auto* menu = CKPagSetBase::makeCombo(this, IDC_MENUKIND, {u"ポップアップ", u"ドラッグアクション"});
    QLabel* menuLabel = CKPagSetBase::addRow(g, 8, 0, tvsheet::optText(u"メニュー(&M)："), menu);
    // The combo is disabled and hidden but still created, so the exchange for IDC_MENUKIND has a
    // control to work with and m_nMenuKind can pass from OnReset to OnApply.
    menu->setEnabled(false);
    menu->hide();
    menuLabel->hide();
    auto* box = new QGroupBox(this);
    auto* bg = new QGridLayout(box);
    bg->addWidget(CKPagSetBase::makeCheck(box, IDC_AUTOSV, tvsheet::optText(u" 自動保管 (&A)")), 0, 0);
    auto* time = CKPagSetBase::makeCombo(box, IDC_AUTOSVTIME, {u"5", u"10", u"15", u"30", u"45", u"60"});
    bg->addWidget(time, 0, 1);
    bg->addWidget(new QLabel(tvsheet::optText(u"分"), box), 0, 2);
    auto* dir = new QLineEdit(box);
    tvui::SetDlgCtrlID(dir, IDC_AUTOSVDIR);
    // The filter lets eventFilter see Enter and loss of focus in the folder field.
    dir->installEventFilter(this);
    // textEdited fires only for the user's own typing, not when code sets the text, so refreshing
    // the field from m_strAutoSvDir leaves both flags alone.
    connect(dir, &QLineEdit::textEdited, this, [this] {
        m_bAutoSvChanged = 1;
        m_bFolderCheck = 1;
    });
    bg->addWidget(dir, 1, 0, 1, 3);
    auto* browse = new QPushButton(QStringLiteral("..."), box);
    // Without this, Enter elsewhere in the dialog could press the browse button.
    browse->setAutoDefault(false);
    tvui::SetDlgCtrlID(browse, IDC_AUTOSVBROWSE);
    bg->addWidget(browse, 1, 3);
    bg->setColumnStretch(2, 1);
    g->addWidget(box, 9, 0, 1, 2);
    g->setRowStretch(10, 1);
}

BOOL CPagSysCustomize::OnInitDialog() {
    OnReset();
    CqnPropertyPage::OnInitDialog();
    // A stored interval missing from the list, such as 7, leaves the combo with no selection. The
    // first entry, "5", is then chosen and copied to the member so that control and member agree.
    if (auto* time = qobject_cast<QComboBox*>(GetDlgItem(IDC_AUTOSVTIME)); time && time->currentIndex() < 0) {
        time->setCurrentIndex(0);
        m_strAutoSvTime = time->currentText();
    }
    EnableDlgItem(UINT(IDC_PMODESIZE), m_bPmodeSw ? TRUE : FALSE);
    enableAutoSave();
    // These copies are the first fallback for ValueCheck, so they are taken only after OnReset has
    // settled the paths.
    m_strSavedDir = m_strAutoSvDir;
    m_strSavedRaster = m_strRasterEditor;
    return TRUE;
}

void CPagSysCustomize::enableAutoSave() {
    if (!HasWindow()) return;
    for (int id : {IDC_AUTOSVTIME, IDC_AUTOSVDIR, IDC_AUTOSVBROWSE}) EnableDlgItem(UINT(id), m_bAutoSv ? TRUE : FALSE);
}

// Both directions run through here: UpdateData(TRUE) fills the members from the controls and
// UpdateData(FALSE) does the reverse. A call in one direction overwrites whatever was not yet
// carried over in the other.
void CPagSysCustomize::DoDataExchange(CDataExchange* pDX) {
    CqnPropertyPage::DoDataExchange(pDX);
    tvui::DDX_CBIndex(pDX, IDC_BGCOLOR, m_nBgColor);
    tvui::DDX_Check(pDX, IDC_PMODESW, m_bPmodeSw);
    tvui::DDX_CBIndex(pDX, IDC_PMODESIZE, m_nPmodeSize);
    tvui::DDX_Check(pDX, IDC_BACKUP, m_bBackup);
    tvui::DDX_Check(pDX, IDC_DXFRELOAD, m_bDxfReload);
    tvui::DDX_Check(pDX, IDC_CMDPARAM, m_bCmdParam);
    tvui::DDX_Check(pDX, IDC_COPYPROP, m_bCopyProp);
    tvui::DDX_Check(pDX, IDC_NOSHEETMSG, m_bNoSheetMsg);
    tvui::DDX_Check(pDX, IDC_BLOCKSEL, m_bBlockSel);
    tvui::DDX_CBIndex(pDX, IDC_MENUKIND, m_nMenuKind);
    tvui::DDX_Check(pDX, IDC_AUTOSV, m_bAutoSv);
    tvui::DDX_CBStringExact(pDX, IDC_AUTOSVTIME, m_strAutoSvTime);
    tvui::DDX_Text(pDX, IDC_AUTOSVDIR, m_strAutoSvDir);
}

// Reloads the members and, if the window exists, the controls too. It also works without a window,
// in which case only the members and sm_bHoldGrp change.
void CPagSysCustomize::OnReset() {
    const QString file = tvsheet::optionFileOf(this);
    CDlgSetOption* sheet = tvsheet::optionSheetOf(this);
    const auto c = tvsheet::optionProfile(file);
    m_bAutoSvChanged = file.isEmpty() ? 0 : 1;
    c->ReadSysBgColor(m_nBgColor);
    UINT minutes = 15;
    c->ReadSysAutoSvTime(minutes, m_bAutoSv);
    m_strAutoSvTime = QString::number(minutes);
    const QString raster = c->ReadSysRasterEditor();
    // A stored path is adopted only if it still exists. Otherwise the member keeps its earlier
    // value and a non-empty path is reported to the sheet, if there is one; the autosave folder
    // below is treated alike.
    if (QFileInfo(raster).isFile()) m_strRasterEditor = raster;
    else if (sheet && !raster.isEmpty()) sheet->AddErrMsg(tvsheet::optText(u"ラスタ編集"), raster);
    m_strRasterName = QFileInfo(m_strRasterEditor).fileName();
    const QString folder = c->ReadSysAutoSvDir();
    if (QFileInfo(folder).isDir()) m_strAutoSvDir = folder;
    else if (sheet && !folder.isEmpty()) sheet->AddErrMsg(tvsheet::optText(u"自動保管　"), folder);
    // With neither a stored nor an earlier folder, the style path serves as the default.
    if (m_strAutoSvDir.isEmpty()) m_strAutoSvDir = Zilui_GetStylePath();
    m_bDxfReload = c->ReadDxfReLoad();
    m_bCmdParam = c->ReadCmdParam();
    m_nMenuKind = c->ReadDragMenu() == 1 ? 1 : 0;
    m_bBackup = c->ReadBackUpSw();
    // The profile stores whether the message is shown, the page whether it is suppressed, so the
    // value is inverted here and again in OnApply.
    m_bNoSheetMsg = c->ReadSysPrnSheetMsg() ? 0 : 1;
    if (!file.isEmpty()) {
        c->ReadSysPmodeReg(m_bPmodeSw, m_nPmodeSize);
        m_bBlockSel = c->ReadSysBlockSelMode();
    } else {
        m_bPmodeSw = _CKMVar::sm_bPmodeRegSw;
        m_nPmodeSize = _CKMVar::sm_iPmodeRegSize;
        m_bBlockSel = _CKMVar::sm_bBlockSelMode;
    }
    // Only the first reset seeds the member from the running program; later ones hand ReadCopyProp
    // the value the page already holds. The result goes straight into sm_bHoldGrp, without waiting
    // for OnApply.
    if (m_bFirstReset) m_bCopyProp = _CKMVar::sm_bHoldGrp;
    m_bFirstReset = false;
    c->ReadCopyProp(m_bCopyProp);
    _CKMVar::sm_bHoldGrp = m_bCopyProp;
    if (HasWindow()) {
        UpdateData(FALSE);
        EnableDlgItem(UINT(IDC_PMODESIZE), m_bPmodeSw ? TRUE : FALSE);
        enableAutoSave();
    }
}

// Returns 1 if the page may go on and 0 if the folder was refused.
int CPagSysCustomize::ValueCheck() {
    // A cleared flag lets one call through unchecked and arms the next. Typing a folder or
    // clicking the autosave box arms it at once.
    if (!m_bFolderCheck) {
        m_bFolderCheck = 1;
        return 1;
    }
    if (HasWindow()) UpdateData(TRUE);
    if (usableAutoSaveFolder(m_strAutoSvDir)) {
        m_strSavedDir = m_strAutoSvDir;
        m_strSavedRaster = m_strRasterEditor;
        return 1;
    }
    const QString rejected = m_strAutoSvDir;
    // The old folder goes back into the field before the message opens. The message box takes the
    // focus, which can re-enter this method through FocusOut, and that inner call then reads the
    // restored folder instead of the refused one.
    m_strAutoSvDir = m_strSavedDir;
    if (HasWindow()) UpdateData(FALSE);
    _ZilMessageBoxEx(2106, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(rejected));
    if (QWidget* edit = GetDlgItem(IDC_AUTOSVDIR)) edit->setFocus(Qt::OtherFocusReason);
    return 0;
}

BOOL CPagSysCustomize::OnKillActive() {
    // Returning FALSE keeps the page active, so a refused folder can be corrected. eventFilter
    // clears m_bValidateOnLeave when focus moves to Cancel.
    if (m_bValidateOnLeave && !ValueCheck()) return FALSE;
    return CqnPropertyPage::OnKillActive();
}

// Writes the page to the profile, taking fresh control values first if the window exists. Autosave
// time and folder are written only when marked as changed or when an option file is named.
BOOL CPagSysCustomize::OnApply() {
    const QString file = tvsheet::optionFileOf(this);
    const auto c = tvsheet::optionProfile(file);
    // Saving to a named file forces the flag on, so its earlier value is kept and put back at the
    // end; such a save does not count as an autosave change by the user.
    const int before = m_bAutoSvChanged;
    if (!file.isEmpty()) m_bAutoSvChanged = 1;
    if (HasWindow()) UpdateData(TRUE);
    if (m_bAutoSvChanged) {
        // Text that is not a number converts to 0, and a negative value is raised to 0 because the
        // cast to UINT would turn it into a huge interval. "30" is written as 30.
        c->WriteSysAutoSvTime(UINT(std::max(0, m_strAutoSvTime.toInt())), m_bAutoSv);
        m_strAutoSvDir = tvsheet::withTrailingSeparator(m_strAutoSvDir);
        c->WriteSysAutoSvDir(m_strAutoSvDir);
    }
    if (!file.isEmpty()) {
        c->WriteSysPmodeReg(m_bPmodeSw, m_nPmodeSize);
        c->WriteSysBlockSelMode(m_bBlockSel);
    } else {
        _CKMVar::sm_bPmodeRegSw = m_bPmodeSw;
        _CKMVar::sm_iPmodeRegSize = m_nPmodeSize;
        _CKMVar::sm_bBlockSelMode = m_bBlockSel;
    }
    c->WriteSysBgColor(m_nBgColor);
    c->WriteDxfReLoad(m_bDxfReload);
    c->WriteCmdParam(m_bCmdParam);
    c->WriteDragMenu(m_nMenuKind != 0 ? 1 : 0);
    _CKMVar::sm_bHoldGrp = m_bCopyProp;
    c->WriteCopyProp(m_bCopyProp);
    c->WriteSysRasterEditor(m_strRasterEditor);
    // The running program's navigation settings go along.
    c->WriteNaviSnap(_CKMVar::sm_bNavi, _CKMVar::sm_bSnapCrsEx, _CKMVar::sm_bSnapEqXY, _CKMVar::sm_bSnapHV,
                     _CKMVar::sm_bSnapAng, _CKMVar::sm_dSnapAngPitch);
    c->WriteNaviDisp(_CKMVar::sm_bDispNavEnt, _CKMVar::sm_bDispNavAux, CKUi::sm_rgbOpe, CKUi::sm_rgbNavEnt);
    c->WriteDragDisp(_CKMVar::sm_bDragDraw);
    c->WriteNaviLimit(_CKMVar::sm_bNaviLimit, _CKMVar::sm_nNaviLimit);
    c->WriteBackUpSw(m_bBackup);
    c->WriteSysPrnSheetMsg(m_bNoSheetMsg ? 0 : 1);
    m_bAutoSvChanged = before;
    return CqnPropertyPage::OnApply();
}

void CPagSysCustomize::browseFolder() {
    // Pending edits are fetched first; otherwise the UpdateData(FALSE) below would overwrite them
    // with old member values.
    UpdateData(TRUE);
    CkDirDialog dlg(m_strAutoSvDir, this);
    if (dlg.DoModal() != IDOK || dlg.m_strDir == m_strAutoSvDir) return;
    m_strAutoSvDir = tvsheet::withTrailingSeparator(dlg.m_strDir);
    // Set by hand, since filling the field from code does not emit textEdited.
    m_bAutoSvChanged = 1;
    UpdateData(FALSE);
}

BOOL CPagSysCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Only real notifications are handled here; calls carrying a cmdUI go to the base class, as do
    // ids not matched below.
    if (!cmdUI && HasWindow()) {
        if (id == UINT(IDC_PMODESW) && code == int(BN_CLICKED)) {
            UpdateData(TRUE);
            EnableDlgItem(UINT(IDC_PMODESIZE), m_bPmodeSw ? TRUE : FALSE);
            return TRUE;
        }
        if (id == UINT(IDC_AUTOSV) && code == int(BN_CLICKED)) {
            // Reads just this box rather than the whole page, so the other members stay as they
            // were.
            if (auto* b = qobject_cast<QCheckBox*>(GetDlgItem(IDC_AUTOSV))) m_bAutoSv = b->isChecked() ? 1 : 0;
            m_bAutoSvChanged = 1;
            m_bFolderCheck = 1;
            enableAutoSave();
            return TRUE;
        }
        if (id == UINT(IDC_AUTOSVTIME) && code == int(CBN_SELCHANGE)) {
            m_bAutoSvChanged = 1;
            return TRUE;
        }
        if (id == UINT(IDC_AUTOSVBROWSE) && code == int(BN_CLICKED)) {
            browseFolder();
            return TRUE;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

bool CPagSysCustomize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GetDlgItem(IDC_AUTOSVDIR)) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ValueCheck();
                // Swallowing Enter keeps it from reaching the dialog, where it could press the
                // default button.
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // Leaving for Cancel skips the check (and the one on leaving the page).
            QWidget* to = QApplication::focusWidget();
            if (to && tvui::GetDlgCtrlID(to) == IDCANCEL) m_bValidateOnLeave = 0;
            else if (isVisible()) ValueCheck();
            break;
        }
        default: break;
        }
    }
    return CqnPropertyPage::eventFilter(watched, event);
}
