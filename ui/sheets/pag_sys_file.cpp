/*
 * Edits the paths of the setting files, with one row of kSysFileRows for each file and the same
 * index for m_path, m_accepted and m_bPending. OnReset loads the paths, DoDataExchange moves them
 * between the edits and m_path, and typing or browsing marks a path as pending. ValueCheck then
 * accepts a pending path or puts the last accepted one back. OnApply stores the paths and removes
 * the keys of empty ones.
 */
#include "ui/sheets/pag_sys_file.h"

#include "ui/files/sty_file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/ui_paths.h"
#include "platform/ini.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_sys_customize.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// edit and button are 0 for a file without controls, so a row's ids are tested before they are
// used. ext has no dot: ValueCheck compares it as it stands, while browse puts the dot in front.
struct SysFileRow {
    int edit, button;
    const char16_t* label;
    const char16_t* ext;
    const char16_t* title;
    const char16_t* filter;
};

// In the order of CPagSysFileCustomize::File; the font and line-style files have no controls.
const SysFileRow kSysFileRows[CPagSysFileCustomize::kFiles] = {
    {CPagSysFileCustomize::IDC_ENV, CPagSysFileCustomize::IDC_ENVBTN, u"環境設定ﾌｧｲﾙ(&E)：", u"En13",
     u"環境設定ﾌｧｲﾙの指定", u"環境設定ﾌｧｲﾙ(*.en13)|*.en13||"},
    {CPagSysFileCustomize::IDC_DEF, CPagSysFileCustomize::IDC_DEFBTN, u"初期値設定ﾌｧｲﾙ(&D)：", u"De13",
     u"初期値設定ﾌｧｲﾙの指定", u"全項目初期値設定ﾌｧｲﾙ(*.de13)|*.de13|"},
    {0, 0, nullptr, u"fnt", u"V4.0ﾌｫﾝﾄ変換ﾊﾟﾗﾒｰﾀﾌｧｲﾙの指定", u"V4.0ﾌｫﾝﾄﾊﾟﾗﾒｰﾀﾌｧｲﾙ(*.fnt)|*.fnt||"},
    {0, 0, nullptr, u"St13", u"線分ｽﾀｲﾙ設定ﾌｧｲﾙの指定", u"線分ｽﾀｲﾙ設定ﾌｧｲﾙ(*.st13)|*.st13||"},
    {CPagSysFileCustomize::IDC_LAYER, CPagSysFileCustomize::IDC_LAYERBTN, u"ﾚｲﾔ設定ﾌｧｲﾙ(Y)：", u"Lc13",
     u"ﾚｲﾔ設定ﾌｧｲﾙの指定", u"ﾚｲﾔ色設定ﾌｧｲﾙ(*.lc13)|*.lc13||"},
};

// Removes a key of "ZilEnviron" (of the file, else of the application profile).
void removeEnvironKey(const QString& file, const char16_t* key) {
    if (!file.isEmpty()) plat::iniDeleteKey(CkProfile::PlaceFileName(file), QStringLiteral("ZilEnviron"), QString::fromUtf16(key));
    else if (CkAppProfile* app = CkAppProfile::current()) app->WriteProfileString(u"ZilEnviron", QString::fromUtf16(key), QStringView());
}

} // namespace

CPagSysFileCustomize::CPagSysFileCustomize() : CqnPropertyPage(27430, 0) { SetCaption(tvsheet::optText(u"ｼｽﾃﾑﾌｧｲﾙ")); }

CPagSysFileCustomize::~CPagSysFileCustomize() = default;

// A file with controls takes two grid rows, the label above and the edit with its button below.
// For the three such files of the table the labels land in rows 0, 2 and 4 and the edits in 1, 3
// and 5; row ends at 6, where the stretch takes the spare height.
void CPagSysFileCustomize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    int row = 0;
    for (int f = 0; f < kFiles; ++f) {
        const SysFileRow& r = kSysFileRows[f];
        if (!r.edit) continue;
        auto* label = new QLabel(tvsheet::optText(r.label), this);
        g->addWidget(label, row++, 0, 1, 2);
        auto* edit = new QLineEdit(this);
        tvui::SetDlgCtrlID(edit, r.edit);
        label->setBuddy(edit);
        edit->installEventFilter(this);
        // f is captured by value, so each edit marks its own file. Text put in while
        // DoDataExchange loads the edits is no change by the user and must not leave a path
        // pending.
        connect(edit, &QLineEdit::textChanged, this, [this, f] {
            if (m_bLoading) return;
            m_bChanged = 1;
            m_bPending[f] = 1;
            m_bAnyPending = 1;
        });
        auto* button = new QPushButton(QStringLiteral("..."), this);
        // Keeps Enter in the dialog from pressing a browse button.
        button->setAutoDefault(false);
        tvui::SetDlgCtrlID(button, r.button);
        g->addWidget(edit, row, 0);
        g->addWidget(button, row++, 1);
    }
    g->setColumnStretch(0, 1);
    g->setRowStretch(row, 1);
}

BOOL CPagSysFileCustomize::OnInitDialog() {
    OnReset();
    return CqnPropertyPage::OnInitDialog();
}

void CPagSysFileCustomize::DoDataExchange(CDataExchange* pDX) {
    CqnPropertyPage::DoDataExchange(pDX);
    // Filling an edit emits textChanged at once, so the flag has to stay set until the last edit
    // is loaded.
    m_bLoading = !pDX->IsSaving();
    for (int f = 0; f < kFiles; ++f)
        if (kSysFileRows[f].edit) tvui::DDX_Text(pDX, kSysFileRows[f].edit, m_path[f]);
    m_bLoading = false;
}

// Reloads the paths and makes them the accepted ones, so a path refused later falls back to what
// was loaded here.
void CPagSysFileCustomize::OnReset() {
    const QString file = tvsheet::optionFileOf(this);
    CDlgSetOption* sheet = tvsheet::optionSheetOf(this);
    m_bChanged = file.isEmpty() ? 0 : 1;
    // A stored path is taken if it is an existing file; otherwise a non-empty one is reported to
    // the sheet and m_path keeps what it had. current fills in when m_path is still empty.
    // Example: on the first load a stored environment file that no longer exists gives an error
    // entry, and the edit shows the path from Zilui_GetEnvFile.
    auto take = [&](File f, const QString& value, const char16_t* label, const QString& current) {
        if (QFileInfo(value).isFile()) m_path[f] = value;
        else if (sheet && !value.isEmpty()) sheet->AddErrMsg(tvsheet::optText(label), value);
        if (m_path[f].isEmpty()) m_path[f] = current;
    };
    take(kEnv, CkProfileCustomize::ReadSysEnvFile(file), u"環境設定　", Zilui_GetEnvFile());
    take(kDef, CkProfileCustomize::ReadSysDefFile(file), u"初期値設定", Zilui_GetDefFile());
    take(kFont, tvsheet::optionProfile(file)->GetV40FontFile(), u"V4フォント", QString());
    if (m_path[kLinSty].isEmpty()) m_path[kLinSty] = Zilui_GetLinStyFile();
    if (m_path[kLayer].isEmpty()) m_path[kLayer] = Zilui_GetLayerFile();
    for (int f = 0; f < kFiles; ++f) {
        m_accepted[f] = m_path[f];
        m_bPending[f] = 0;
    }
    m_bAnyPending = 0;
    if (HasWindow()) UpdateData(FALSE);
}

int CPagSysFileCustomize::ValueCheck() {
    if (!m_bAnyPending) return 1;
    // Cleared before the check because the message of IsFileNameOK can take the focus from the
    // edit, whose FocusOut calls ValueCheck again; that inner call then returns at once.
    m_bAnyPending = 0;
    if (HasWindow()) UpdateData(TRUE);
    for (int f = 0; f < kFiles; ++f) {
        if (!m_bPending[f]) continue;
        m_bPending[f] = 0;
        // An empty path names no file: it passes, and apply removes its key.
        if (!m_path[f].isEmpty() && !CPagSysCustomize::IsFileNameOK(m_path[f], QString::fromUtf16(kSysFileRows[f].ext))) {
            // The accepted path is shown through a load, during which m_bLoading is set, so
            // putting it back does not mark the file as pending again.
            m_path[f] = m_accepted[f];
            if (HasWindow()) UpdateData(FALSE);
            if (QWidget* edit = kSysFileRows[f].edit ? GetDlgItem(kSysFileRows[f].edit) : nullptr) edit->setFocus(Qt::OtherFocusReason);
            return 0;
        }
        m_accepted[f] = m_path[f];
        return 1;
    }
    for (int f = 0; f < kFiles; ++f) m_accepted[f] = m_path[f];
    return 1;
}

// A refused path returns FALSE before the base class is called, so the page is not left.
BOOL CPagSysFileCustomize::OnKillActive() {
    if (m_bValidateOnLeave && !ValueCheck()) return FALSE;
    return CqnPropertyPage::OnKillActive();
}

BOOL CPagSysFileCustomize::OnApply() {
    const QString file = tvsheet::optionFileOf(this);
    const int before = m_bChanged;
    // With a sheet file the paths are written even if nothing was edited; the flag's former value
    // comes back at the end.
    if (!file.isEmpty()) m_bChanged = 1;
    if (m_bChanged) {
        if (HasWindow()) UpdateData(TRUE);
        auto put = [&](File f, const char16_t* key, void (*write)(QStringView, QStringView)) {
            if (m_path[f].isEmpty()) removeEnvironKey(file, key);
            else write(m_path[f], file);
        };
        put(kDef, u"DefValFile", &CkProfileCustomize::WriteSysDefFile);
        put(kEnv, u"EnvValFile", &CkProfileCustomize::WriteSysEnvFile);
        tvsheet::optionProfile(file)->WriteV40FontFile(m_path[kFont]);
        put(kLayer, u"LayerFile", &CkProfileCustomize::WriteLayerFile);
    }
    m_bChanged = before;
    return CqnPropertyPage::OnApply();
}

void CPagSysFileCustomize::browse(File f) {
    // Typed text is taken in first, so the dialog starts from the name and folder now in the edit,
    // and the comparison with the chosen path uses them too.
    UpdateData(TRUE);
    const QFileInfo info(m_path[f]);
    const QString ext = QLatin1Char('.') + QString::fromUtf16(kSysFileRows[f].ext);
    const QString name = info.fileName();
    const QString filter = QString::fromUtf16(kSysFileRows[f].filter);
    CKStyFileDialog dlg(1, ext, name, CKStyFileDialog::kOpenFlags, filter, this);
    dlg.m_ofn.title = tvsheet::optText(kSysFileRows[f].title);
    dlg.m_ofn.initialDir = info.absolutePath();
    if (dlg.DoModal() != IDOK || dlg.GetPathName() == m_path[f]) return;
    m_path[f] = dlg.GetPathName();
    m_bChanged = 1;
    // Shown through the edit, which marks the file for its check.
    if (QWidget* edit = kSysFileRows[f].edit ? GetDlgItem(kSysFileRows[f].edit) : nullptr) tvui::SetCtrlText(edit, m_path[f]);
}

// A call with a cmdUI is no click and goes on to the base class. Rows whose button is 0 are
// skipped, so an id of 0 cannot match them.
BOOL CPagSysFileCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED))
        for (int f = 0; f < kFiles; ++f)
            if (kSysFileRows[f].button && id == UINT(kSysFileRows[f].button)) {
                browse(File(f));
                return TRUE;
            }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

bool CPagSysFileCustomize::eventFilter(QObject* watched, QEvent* event) {
    if (qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            // Enter is used up here: it checks the path and does not go on to the dialog's default
            // button.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ValueCheck();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving for Cancel skips the checks (also the one on leaving the page).
            QWidget* to = QApplication::focusWidget();
            // Qt has already moved focusWidget() to the new widget when FocusOut arrives, so the
            // target can be told here. A page that is no longer visible makes no check and so
            // shows no message.
            if (to && tvui::GetDlgCtrlID(to) == IDCANCEL) m_bValidateOnLeave = 0;
            else if (isVisible()) ValueCheck();
        }
    }
    return CqnPropertyPage::eventFilter(watched, event);
}
