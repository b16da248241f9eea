/*
 * Moves the settings of five data folders between storage and five tabbed pages. Values read by
 * Zilui_GetDataPath wait in each page's members, ckLoad puts them into the edits, and ckTake
 * brings them back; only OnOK passes them to Zilui_SetDataPath. ckCheck stands in the way of
 * leaving an edit, changing tabs and pressing OK, and a failed check holds the user where they
 * are. Tab indexes run from 0 to 4, while the stored folders are numbered from 1 to 5.
 */
#include "ui/sheets/dlg_set_dir.h"

#include "res/zil_res.h"
#include "ui/files/dir_dialog.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/settings/load_bitmap.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/pag_sys_customize.h"

#include <QApplication>
#include <algorithm>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPagSetDir::CPagSetDir(int number, QWidget* parent) : QWidget(parent), m_nNumber(number) {
    auto* grid = new QGridLayout(this);
    m_pPictureBtn = new QPushButton(this);
    m_pPictureBtn->setFixedSize(44, 44);
    m_pPictureBtn->setIconSize(QSize(32, 32));
    // Without focus, a click on the picture button does not take the focus from an edit, so it
    // does not start the focus check.
    m_pPictureBtn->setFocusPolicy(Qt::NoFocus);
    tvui::SetDlgCtrlID(m_pPictureBtn, IDC_PICTURE_BTN);
    grid->addWidget(m_pPictureBtn, 0, 0, 3, 1);
    // A browseId of 0 makes a row without a browse button. The click handler captures browseId by
    // value because it runs long after this call has returned.
    const auto row = [&](int r, const QString& caption, int id, int browseId) {
        grid->addWidget(new QLabel(caption, this), r, 1);
        auto* e = new QLineEdit(this);
        tvui::SetDlgCtrlID(e, id);
        e->installEventFilter(this);
        e->setMinimumWidth(260);
        grid->addWidget(e, r, 2);
        if (browseId) {
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setAutoDefault(false);
            tvui::SetDlgCtrlID(b, browseId);
            grid->addWidget(b, r, 3);
            QObject::connect(b, &QPushButton::clicked, this, [this, browseId] {
                if (browseId == IDC_FOLDER_BROWSE) OnBrowseFolder();
                else OnBrowsePicture();
            });
        }
        return e;
    };
    m_pName = row(0, QStringLiteral("名前"), IDC_NAME, 0);
    m_pFolder = row(1, QStringLiteral("フォルダ"), IDC_FOLDER, IDC_FOLDER_BROWSE);
    m_pPicture = row(2, QStringLiteral("ビットマップ"), IDC_PICTURE, IDC_PICTURE_BROWSE);
    grid->setRowStretch(3, 1);
    // Connected before ckLoad fills the edit, so loading sets the flag as well; ckLoad clears it
    // again.
    QObject::connect(m_pPicture, &QLineEdit::textChanged, this, [this] { m_bPicChanged = 1; });
}

// An empty path, a failed load and a null image all end in the default resource picture, so the
// button does not stay blank because of a bad file.
QImage CPagSetDir::ckFolderPicture(const QString& path) {
    QImage image;
    if (!path.isEmpty() && Zilui_LoadBitmap(image, path, 32, 32) && !image.isNull()) return image;
    return tvui::LoadResBitmap(26140);
}

// Works from m_strPicture, not from the edit, so ckTake must have run first for typed text to
// count.
void CPagSetDir::ckRefreshPicture() {
    m_picture = ckFolderPicture(m_strPicture);
    m_pPictureBtn->setIcon(QIcon(QPixmap::fromImage(m_picture)));
}

void CPagSetDir::ckLoad() {
    m_pName->setText(m_strName);
    m_pFolder->setText(m_strFolder);
    m_pPicture->setText(m_strPicture);
    m_strLastPicture = m_strPicture;
    m_strLastFolder = m_strFolder;
    ckRefreshPicture();
    m_bPicChanged = 0;
    // Until this is set, the focus filter ignores focus changes, so half-filled edits are not
    // checked.
    m_bValidate = 1;
}

void CPagSetDir::ckTake() {
    m_strName = m_pName->text();
    m_strFolder = m_pFolder->text();
    m_strPicture = m_pPicture->text();
}

int CPagSetDir::ckCheck() {
    // A name of 16 characters is cut to its first 14 and still fails this once, so the user sees
    // the result; the next check passes it.
    if (m_pName->text().size() > kNameMax) {
        m_pName->setText(m_pName->text().left(kNameMax));
        _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, kNameMax);
        m_pName->setFocus();
        return 0;
    }
    // An untouched picture path is not tested, so a stored path whose file has gone does not stop
    // the user from editing the name or folder.
    if (m_bPicChanged) {
        const QString path = m_pPicture->text().trimmed();
        if (!path.isEmpty() && !CPagSysCustomize::IsFileNameOK(path, QStringLiteral("bmp"))) {
            // The edit's change signal is blocked, but m_bPicChanged is still 1 from the user's
            // edit, so the restored path is tested again at the next check.
            const QSignalBlocker block(m_pPicture);
            m_pPicture->setText(m_strLastPicture);
            m_pPicture->setFocus();
            return 0;
        }
        m_strLastPicture = path;
        m_bPicChanged = 0;
    }
    // Reached only when both tests passed: the members then match the edits, and the picture is
    // drawn from the accepted path.
    ckTake();
    ckRefreshPicture();
    m_strLastFolder = m_strFolder;
    return 1;
}

bool CPagSetDir::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && m_bValidate && !m_bChecking) {
        // Moving to Cancel skips the checks: the user is leaving without keeping anything.
        QWidget* to = QApplication::focusWidget();
        if (!to || tvui::GetDlgCtrlID(to) != IDCANCEL) {
            // ckCheck can open a message box or move the focus, which sends another FocusOut while
            // it runs. This flag stops that event from starting a second check.
            m_bChecking = 1;
            ckCheck();
            m_bChecking = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPagSetDir::OnBrowseFolder() {
    // The typed text is taken first so that the dialog starts from it and the comparison below is
    // made against it, not against the last stored folder.
    ckTake();
    CkDirDialog dlg(m_strFolder, window());
    if (dlg.DoModal() != IDOK || dlg.m_strDir == m_strFolder) return;
    QString dir = dlg.m_strDir;
    // A chosen folder is kept with a closing slash: "C:/work" becomes "C:/work/", while "C:/"
    // stays as it is.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    m_pFolder->setText(dir);
    ckTake();
}

void CPagSetDir::OnBrowsePicture() {
    ckTake();
    const QFileInfo current(m_strPicture);
    CKStyFileDialog dlg(1, u".bmp", current.completeBaseName(), 0x4 | 0x1000,
                        u"ビットマップ(*.bmp)|*.bmp||", window());
    dlg.m_ofn.title = QStringLiteral("ビットマップの指定");
    dlg.m_ofn.initialDir = m_strPicture.isEmpty() ? QString() : current.absolutePath();
    if (dlg.DoModal() != IDOK || dlg.GetPathName() == m_strPicture) return;
    // Setting the text marks the picture as changed, so ckCheck tests the chosen file like a typed
    // one.
    m_pPicture->setText(dlg.GetPathName());
    if (ckCheck()) ckRefreshPicture();
}

// ---- CDlgSetDir

CDlgSetDir::CDlgSetDir(const QString& caption, QWidget* parent, int selectPage)
    : CqnDialog(IDD, parent), m_strCaption(caption), m_nStart(selectPage) {}

void CDlgSetDir::BuildTemplate() {
    setWindowTitle(m_strCaption);
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    static const char16_t* const kCaptions[5] = {u"フォルダ１", u"フォルダ２", u"フォルダ３", u"フォルダ４",
                                                u"フォルダ５"};
    // The values only reach the page members here; the edits stay empty until OnInitDialog calls
    // ckLoad.
    for (int i = 0; i < 5; ++i) {
        m_pages[i] = new CPagSetDir(i + 1, m_pTabs);
        QString folder, name, image;
        Zilui_GetDataPath(i + 1, folder, name, image);
        m_pages[i]->m_strFolder = folder;
        m_pages[i]->m_strName = name;
        m_pages[i]->m_strPicture = image;
        m_pTabs->addTab(m_pages[i], QString::fromUtf16(kCaptions[i]));
    }
    layout->addWidget(m_pTabs);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setAutoDefault(false);
    tvui::SetDlgCtrlID(ok, IDOK);
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setAutoDefault(false);
    tvui::SetDlgCtrlID(cancel, IDCANCEL);
    layout->addWidget(buttons);
    // Leaving a page whose check fails keeps it.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_nActive) return;
        CPagSetDir* old = GetPage(m_nActive);
        if (old && !old->ckCheck()) {
            const QSignalBlocker block(m_pTabs);
            m_pTabs->setCurrentIndex(m_nActive);
            return;
        }
        m_nActive = index;
    });
}

BOOL CDlgSetDir::OnInitDialog() {
    CqnDialog::OnInitDialog();
    for (CPagSetDir* page : m_pages) page->ckLoad();
    // A start page out of range goes to the nearest tab: -1 gives 0 and 7 gives 4. It is recorded
    // here because the blocked signal below cannot do it.
    m_nActive = std::clamp(m_nStart, 0, 4);
    {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(m_nActive);
    }
    return TRUE;
}

void CDlgSetDir::OnOK() {
    CPagSetDir* active = GetPage(m_nActive);
    // Nothing is stored until the showing page passes. Pages the user left were checked on
    // leaving, so the loop only takes their edits.
    if (active && !active->ckCheck()) return;
    for (int i = 0; i < 5; ++i) {
        CPagSetDir* page = m_pages[i];
        if (i != m_nActive) page->ckTake();
        Zilui_SetDataPath(i + 1, page->m_strFolder.trimmed(), page->m_strName, page->m_strPicture.trimmed());
    }
    EndDialog(IDOK);
}
