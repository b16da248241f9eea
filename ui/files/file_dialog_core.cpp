/*
 * Runs the body of the open and save dialogs: a Qt file dialog embedded as a child widget,
 * surrounded by folder buttons, a preview, drawing attributes and conversion settings.
 * BuildTemplate creates the controls and OnInitDialog fills them from the owning CKFileDialog;
 * after that the frame's signals and the button commands drive the updates. A confirmed name goes
 * from the frame's accept to the core's ckConfirm and on to the owner's ckConfirm, and the dialog
 * ends with IDOK when that returns accepted paths. Attribute values live in the owner, and the
 * labels here are copies of them. File types are numbered from 1, with m_nFilterIndex holding the
 * type last applied.
 */
#include "ui/files/file_dialog_core.h"

#include "db/file/native/file_att.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/files/dxf_log.h"
#include "ui/files/file_detail.h"
#include "ui/files/file_img_dialog.h"
#include "ui/files/file_search_dialog.h"
#include "ui/files/file_dialog.h"
#include "ui/files/ovf_status_dialog.h"
#include "ui/files/pdf_param_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/drv_combo.h"
#include "ui/kit/win_msg.h"
#include "ui/kit/kit_res.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/dlg_set_dir.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDir>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// ---- CKFileDlgImgView

CKFileDlgImgView::CKFileDlgImgView(QWidget* parent) : QWidget(parent) {
    tvui::SetDlgCtrlID(this, CKFileDialogCore::IDC_PREVIEW);
    setMinimumSize(sizeHint());
}

// An empty path, or a file that IsZilDataFile turns down, leaves a null image, and paintEvent then
// draws just the empty frame. ckClearAttributes blanks the preview this way.
void CKFileDlgImgView::ckSetFile(const QString& path) {
    m_image = QImage();
    if (!path.isEmpty() && IsZilDataFile(nullptr, path, 1, 1)) m_image = _kLoadZlPrevBitmap(path, 0, 122, 102);
    update();
}

void CKFileDlgImgView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    const QRect frame = rect().adjusted(kInset, 0, -kInset - 1, -1);
    // A sunken frame two pixels wide.
    p.setPen(QPen(pal.color(QPalette::Dark), 2));
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(QPen(pal.color(QPalette::Light), 2));
    p.drawLine(frame.bottomLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomRight());
    if (m_image.isNull()) return;
    // Three pixels inwards keeps the picture clear of the two-pixel frame lines.
    const QRect inner = frame.adjusted(3, 3, -3, -3);
    // Centres the picture: an inner width of 130 and an image 122 wide give an offset of 4. The
    // lower bound of 0 makes an image larger than the frame start at the top left corner instead
    // of at a negative offset.
    const QPoint at(inner.left() + std::max(0, (inner.width() - m_image.width()) / 2),
                    inner.top() + std::max(0, (inner.height() - m_image.height()) / 2));
    p.drawImage(at, m_image);
}

// ---- CKFileDlgFrame

CKFileDlgFrame::CKFileDlgFrame(CKFileDialogCore* core, QWidget* parent) : QFileDialog(parent), m_pCore(core) {
    // A QFileDialog is a top-level window by default; the plain widget flag makes it sit inside
    // the core's layout instead.
    setWindowFlags(Qt::Widget);
    // Qt's own dialog: no platform or portal dialog, no icons read from every folder, and the
    // overwrite question is the dialog's own.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontUseCustomDirectoryIcons);
    setOption(QFileDialog::DontConfirmOverwrite);
    setOption(QFileDialog::HideNameFilterDetails);
    setSizeGripEnabled(false);
    setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名(&N):"));
    setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    // The places beside the list: the home folder and the mounted volumes (the drives).
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
    for (const KDriveVolume& volume : tvui::driveVolumes()) {
        const QUrl url = QUrl::fromLocalFile(volume.root);
        // Skips volumes without a root, and a volume whose root is already listed, such as one
        // that is also the home folder.
        if (!volume.root.isEmpty() && !places.contains(url)) places << url;
    }
    setSidebarUrls(places);
    // The size, type and date columns as wide as what they show, the name taking the rest.
    if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        // With the last section stretching, the date column would also take spare width and the
        // name column could not have the rest to itself.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// The names in the name box ("a" or "\"a\" \"b\""), as full paths in the folder shown; empty
// when the box is empty.
static QStringList typedNames(const QFileDialog& frame) {
    // "fileNameEdit" is the object name used inside Qt's own dialog, so the lookup depends on
    // DontUseNativeDialog. A box that isn't found counts as empty text.
    const auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text().trimmed() : QString();
    QStringList names;
    // Text starting with a quote is split at the quotes: "a.dxf" "b.dxf" gives a.dxf, a blank and
    // b.dxf, and the blank is dropped. Other text is one single name, so spaces inside it survive.
    if (text.startsWith(QLatin1Char('"'))) {
        for (const QString& part : text.split(QLatin1Char('"'), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty()) names << part;
    } else if (!text.isEmpty()) {
        names << text;
    }
    QStringList out;
    // An absolute name is kept as typed, so a file outside the folder shown can be named. Nothing
    // here checks that the file exists.
    for (const QString& n : names) out << (QFileInfo(n).isAbsolute() ? n : frame.directory().filePath(n));
    return out;
}

// Takes the place of QFileDialog's own acceptance, so that a file name is judged by the core and
// the embedded frame does not close by itself. Qt's version runs just for a single folder.
void CKFileDlgFrame::accept() {
    // What the name box says is confirmed; the list's selection when it is empty.
    QStringList files = typedNames(*this);
    if (files.isEmpty()) files = selectedFiles();
    // A folder typed or chosen: Qt moves there.
    if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
        QFileDialog::accept();
        return;
    }
    m_pCore->ckConfirm(files);
}

// Escape and the cancel button of the embedded dialog must end the whole dialog; the default would
// merely hide the frame and leave the core open.
void CKFileDlgFrame::reject() { m_pCore->OnCancel(); }

// ---- CKFileDialogCore

CKFileDialogCore::CKFileDialogCore(CKFileDialog* owner, QWidget* parent) : CqnDialog(IDD, parent), m_pOwner(owner) {}

// Gives the controls the ids by which the rest of the class finds them through GetDlgItem, so an
// id has to agree on both sides. The title, mode and filters are read from the owner, which must
// be set up before this runs. The signals are connected last, so the handlers cannot run while the
// controls are still being made.
void CKFileDialogCore::BuildTemplate() {
    CKFileDialog& d = *m_pOwner;
    setWindowTitle(!d.GetTitle().isEmpty() ? d.GetTitle()
                   : d.IsOpen()           ? QStringLiteral("開く")
                                          : QStringLiteral("名前を付けて保存"));
    auto* top = new QHBoxLayout(this);

    // The data-folder panel.
    auto* panel = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        m_pDirButtons[i] = new QPushButton(this);
        // Push buttons in a QDialog are auto-default unless told otherwise, and could then take
        // the Enter key meant for the name box.
        m_pDirButtons[i]->setAutoDefault(false);
        m_pDirButtons[i]->setIconSize(QSize(32, 32));
        m_pDirButtons[i]->setFixedSize(44, 44);
        // The five ids must be consecutive, since OnCmdMsg turns an id back into a folder number
        // by subtracting IDC_DIR1.
        tvui::SetDlgCtrlID(m_pDirButtons[i], IDC_DIR1 + i);
        m_pDirNames[i] = new QLabel(this);
        m_pDirNames[i]->setAlignment(Qt::AlignHCenter);
        tvui::SetDlgCtrlID(m_pDirNames[i], IDC_DIRNAME1 + i);
        panel->addWidget(m_pDirButtons[i], 0, Qt::AlignHCenter);
        panel->addWidget(m_pDirNames[i]);
    }
    panel->addStretch(1);
    auto* setDir = new QPushButton(QStringLiteral("ﾌｫﾙﾀﾞ設定(&F)..."), this);
    setDir->setAutoDefault(false);
    tvui::SetDlgCtrlID(setDir, IDC_SETDIR);
    panel->addWidget(setDir);
    top->addLayout(panel);

    auto* right = new QVBoxLayout;
    m_pFrame = new CKFileDlgFrame(this, this);
    // The mode comes before the button labels, because Qt's dialog makes its buttons anew when the
    // mode changes.
    m_pFrame->setAcceptMode(d.IsOpen() ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    m_pFrame->setLabelText(QFileDialog::Accept, d.IsOpen() ? QStringLiteral("開く(&O)") : QStringLiteral("保存(&S)"));
    m_pFrame->setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    // Saving needs AnyFile so that a name that does not exist yet can be given.
    m_pFrame->setFileMode(d.IsOpen() ? (d.IsMultiFile() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                                     : QFileDialog::AnyFile);
    const QStringList filters = CKFileDialog::ckQtNameFilters(d.GetFilter());
    if (!filters.isEmpty()) m_pFrame->setNameFilters(filters);
    right->addWidget(m_pFrame, 1);

    // Preview and attributes under the file list.
    auto* lower = new QHBoxLayout;
    m_pPreview = new CKFileDlgImgView(this);
    lower->addWidget(m_pPreview);
    auto* grid = new QGridLayout;
    // Adds a caption and its value field side by side in the grid. The value carries the id; the
    // parameter row's caption gets one too, so that ckApplyTypeRules can hide both together.
    const auto label = [&](int row, int col, const QString& caption, int id) {
        auto* c = new QLabel(caption, this);
        if (id == IDC_PARAM_FILE) tvui::SetDlgCtrlID(c, IDC_PARAM_CAPTION);
        grid->addWidget(c, row, col);
        auto* v = new QLabel(this);
        v->setMinimumWidth(140);
        v->setFrameShape(QFrame::StyledPanel);
        tvui::SetDlgCtrlID(v, id);
        grid->addWidget(v, row, col + 1);
    };
    label(0, 0, QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), IDC_REVISION);
    label(1, 0, QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ"), IDC_PROJECT);
    label(2, 0, QStringLiteral("図面名"), IDC_NAME);
    label(0, 2, QStringLiteral("作成日"), IDC_CREATED);
    label(1, 2, QStringLiteral("更新日"), IDC_UPDATED);
    label(2, 2, QStringLiteral("ｺﾒﾝﾄ"), IDC_COMMENT);
    label(3, 0, QStringLiteral("ﾊﾟﾗﾒｰﾀ"), IDC_PARAM_FILE);
    auto* omit = new QCheckBox(QStringLiteral("初期値・環境設定の読込確認をしない(&C)"), this);
    tvui::SetDlgCtrlID(omit, IDC_OPENOMIT);
    grid->addWidget(omit, 3, 2, 1, 2);
    lower->addLayout(grid, 1);
    auto* buttons = new QVBoxLayout;
    // The id is the link to the action: OnCmdMsg picks the handler by it. IDHELP has no case there
    // and goes on to the base class.
    const auto button = [&](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        buttons->addWidget(b);
        return b;
    };
    button(IDC_OVFSTATUS, QStringLiteral("旧ｾｰﾌﾞ設定(&P)..."));
    button(IDC_PDFPARAM, QStringLiteral("PDF 設定(&U)..."));
    button(IDC_DXFPARAM, QStringLiteral("DXFﾊﾟﾗﾒｰﾀ(&P)..."));
    button(IDC_DETAIL, QStringLiteral("詳細(&A)..."));
    button(IDC_SEARCH, QStringLiteral("検索(&K)..."));
    auto* images = button(IDC_IMGLIST, QStringLiteral("ｲﾒｰｼﾞﾘｽﾄ..."));
    images->setToolTip(QStringLiteral("ｲﾒｰｼﾞﾘｽﾄ"));
    button(IDHELP, QStringLiteral("ヘルプ(&H)"));
    buttons->addStretch(1);
    lower->addLayout(buttons);
    right->addLayout(lower);
    auto* logRow = new QHBoxLayout;
    auto* log = new QCheckBox(QStringLiteral("履歴作成(&M)"), this);
    tvui::SetDlgCtrlID(log, IDC_CNVLOG);
    logRow->addWidget(log);
    auto* show = new QPushButton(QStringLiteral("履歴表示(&D)"), this);
    show->setAutoDefault(false);
    tvui::SetDlgCtrlID(show, IDC_SHOWLOG);
    logRow->addWidget(show);
    auto* del = new QPushButton(QStringLiteral("履歴削除(&L)"), this);
    del->setAutoDefault(false);
    tvui::SetDlgCtrlID(del, IDC_DELLOG);
    logRow->addWidget(del);
    logRow->addStretch(1);
    right->addLayout(logRow);
    top->addLayout(right, 1);
    resize(980, 640);

    // The selection, folder and type changes.
    QObject::connect(m_pFrame, &QFileDialog::currentChanged, this, [this](const QString& path) {
        ckShowSelection(path);
    });
    QObject::connect(m_pFrame, &QFileDialog::directoryEntered, this, [this](const QString& dir) {
        // Keeps the owner's folder in step with the user's moves. The methods here that call
        // setDirectory store the folder themselves.
        m_pOwner->m_strCurrentFolder = dir;
        // When saving, the labels may show the attributes of the drawing being saved, which a
        // change of folder does not affect.
        if (m_pOwner->IsOpen()) ckClearAttributes();
    });
    // The type box reports its new index before Qt's dialog rewrites the name: the name as the
    // user left it is kept for the type rules.
    if (auto* types = m_pFrame->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        QObject::connect(types, &QComboBox::currentIndexChanged, this, [this] {
            if (auto* edit = m_pFrame->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                m_strNameBeforeType = edit->text();
        });
    QObject::connect(m_pFrame, &QFileDialog::filterSelected, this, [this](const QString&) {
        // m_nFilterIndex still holds the previous type at this point; ckApplyTypeRules needs it
        // for the rename and then stores the new one.
        const int old = m_nFilterIndex;
        ckApplyTypeRules(ckFilterIndex(), old);
        if (m_pOwner->IsOpen()) ckClearAttributes();
    });
}

// The order matters: the type is selected first, then the folder, then the initial name, and the
// type rules and attributes are applied once those are in place.
BOOL CKFileDialogCore::OnInitDialog() {
    CqnDialog::OnInitDialog();
    CKFileDialog& d = *m_pOwner;
    ckLoadFolders();
    if (auto* omit = qobject_cast<QCheckBox*>(GetDlgItem(IDC_OPENOMIT))) {
        omit->setChecked(Zilui_GetOpenOmit() != 0);
        // The box is offered in multi-file dialogs, the same case in which ckConfirm stores its
        // state.
        omit->setVisible(d.IsMultiFile() != 0);
    }
    if (auto* log = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CNVLOG))) log->setChecked(Zilui_GetCnvLog() != 0);
    ckShowParamFile();
    const QStringList filters = CKFileDialog::ckQtNameFilters(d.GetFilter());
    // Brings the owner's index into the list: with four filters, 0 becomes 1 and 9 becomes 4. The
    // inner max keeps the upper bound at 1 when there are no filters, as std::clamp needs a lower
    // bound not above the upper one.
    const int index = std::clamp(d.GetFilterIndex(), 1, std::max(1, int(filters.size())));
    if (!filters.isEmpty()) m_pFrame->selectNameFilter(filters[index - 1]);
    m_nFilterIndex = index;
    const QString folder = d.m_strCurrentFolder;
    if (!folder.isEmpty()) m_pFrame->setDirectory(folder);
    // Read back from the frame, so the owner gets an absolute path even when it had no folder and
    // the frame chose its own.
    d.m_strCurrentFolder = m_pFrame->directory().absolutePath();
    if (!d.GetInitialName().isEmpty()) m_pFrame->selectFile(d.GetInitialName());
    // An old index of 0 means there was no previous type, so the initial name is not renamed.
    ckApplyTypeRules(index, 0);
    // With no path, a save dialog that has a base drawing shows that drawing's attributes, and
    // other dialogs start blank.
    ckShowSelection(QString());
    if (d.ckPictAttrMode()) {
        // Only "終了" ends the browsing.
        m_pFrame->setLabelText(QFileDialog::Reject, QStringLiteral("終了"));
        // Hiding the accept button does not stop a double click in the list from accepting; that
        // still ends in ckConfirm, which in this mode just shows the selection.
        if (auto* box = m_pFrame->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->hide();
    }
    if (auto* name = m_pFrame->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setFocus();
    return TRUE;
}

// Returns the selected type counted from 1. An exact match is tried first; because
// HideNameFilterDetails can leave the selected text without its pattern, a filter that begins with
// that text is accepted next, so "Drawing" finds "Drawing (*.dxf)". With no match the result is 1.
int CKFileDialogCore::ckFilterIndex() const {
    const QStringList filters = m_pFrame->nameFilters();
    const QString selected = m_pFrame->selectedNameFilter();
    qsizetype i = filters.indexOf(selected);
    if (i < 0)
        for (qsizetype k = 0; k < filters.size(); ++k)
            if (!selected.isEmpty() && filters[k].startsWith(selected.trimmed())) {
                i = k;
                break;
            }
    return int(std::max<qsizetype>(i, 0)) + 1;
}

// Also run again after the folder settings change, so that the paths used by ckDirChange and the
// icons, tooltips and names shown stay together. The settings count folders from 1, the arrays
// from 0.
void CKFileDialogCore::ckLoadFolders() {
    for (int i = 0; i < 5; ++i) {
        QString folder, name, image;
        Zilui_GetDataPath(i + 1, folder, name, image);
        m_dirPaths[i] = folder;
        m_pDirButtons[i]->setIcon(QIcon(QPixmap::fromImage(CPagSetDir::ckFolderPicture(image))));
        m_pDirButtons[i]->setToolTip(folder);
        m_pDirNames[i]->setText(name);
    }
}

void CKFileDialogCore::ckShowParamFile() {
    QString text;
    // A temporary parameter file takes precedence over the one in the registry, and a fixed text
    // is shown in place of its name.
    if (!Zilui_GetConvTempFile().isEmpty()) {
        text = QStringLiteral("一時保管 ﾊﾟﾗﾒｰﾀﾌｧｲﾙ");
    } else {
        plat::RegKey key;
        QString file;
        CKFileDialog::dirOpenConvRegKey(key);
        CKFileDialog::convFileRegRead(key, file);
        text = QFileInfo(file).fileName();
    }
    if (QWidget* w = GetDlgItem(IDC_PARAM_FILE)) tvui::SetCtrlText(w, text);
}

// Sets which controls are shown and enabled by looking for extensions in the type's pattern, then
// renames the typed file if needed. For saving as "*.pdf" the PDF button appears, while the
// search, detail and conversion controls are hidden. An oldIndex of 0 turns the renaming off.
void CKFileDialogCore::ckApplyTypeRules(int index, int oldIndex) {
    CKFileDialog& d = *m_pOwner;
    const QString p = CKFileDialog::ckFilterPattern(d.GetFilter(), index);
    const bool open = d.IsOpen() != 0;
    const bool cad = p.contains(QLatin1String("dxf")) || p.contains(QLatin1String("dwg"));
    const bool pdf = !open && p.contains(QLatin1String("pdf"));
    const bool detail = !cad && !p.contains(QLatin1String("sfc")) && !p.contains(QLatin1String("p21")) &&
                        !p.contains(QLatin1String("dwx")) && !pdf;
    const auto show = [this](int id, bool on) {
        if (QWidget* w = GetDlgItem(id)) w->setVisible(on);
    };
    const auto enable = [this](int id, bool on) {
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
    };
    show(IDC_OVFSTATUS, !open && (p.contains(QLatin1String("pi3")) || p.contains(QLatin1String("sy3"))));
    show(IDC_PDFPARAM, pdf);
    show(IDC_SEARCH, !pdf);
    for (int id : {IDC_DXFPARAM, IDC_CNVLOG, IDC_SHOWLOG, IDC_DELLOG, IDC_PARAM_CAPTION, IDC_PARAM_FILE}) show(id, cad);
    // "*.dwx" alone contains neither dxf nor dwg, so the conversion controls are already hidden
    // for it. The DWX caption and the disabling below show up for a pattern that combines it with
    // one of those, such as "*.dxf;*.dwx".
    const bool dwx = p.contains(QLatin1String("dwx"));
    if (QWidget* b = GetDlgItem(IDC_DXFPARAM))
        tvui::SetCtrlText(b, dwx ? QStringLiteral("DWXﾊﾟﾗﾒｰﾀ(&P)...") : QStringLiteral("DXFﾊﾟﾗﾒｰﾀ(&P)..."));
    for (int id : {IDC_CNVLOG, IDC_SHOWLOG, IDC_DELLOG, IDC_PARAM_CAPTION, IDC_PARAM_FILE}) enable(id, !dwx);
    enable(IDC_SEARCH, p.contains(QLatin1String("tvg")) || p.contains(QLatin1String("piw")) ||
                           p.contains(QLatin1String("syd")) || p.contains(QLatin1String("syw")));
    show(IDC_DETAIL, detail);
    // The name changes just in a save dialog and on a real change of type; an open dialog leaves
    // the name box alone.
    if (!open && oldIndex > 0 && oldIndex != index) {
        if (auto* edit = m_pFrame->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString typed = m_strNameBeforeType;
            if (!typed.isEmpty()) {
                const QString old = CKFileDialog::ckFilterPattern(d.GetFilter(), oldIndex);
                // Starts from the name as it was before Qt's dialog rewrote it, and replaces
                // whatever Qt put in the box.
                edit->setText(CKFileDialog::ckTypeRename(typed, old, p));
            }
        }
    }
    // Stored last, as the next change of type passes this value as the old index and
    // ckShowSelection takes the extension from it.
    m_nFilterIndex = index;
}

// Blanks the labels and the preview but leaves the owner's attribute fields as they are.
void CKFileDialogCore::ckClearAttributes() {
    for (int id : {IDC_REVISION, IDC_PROJECT, IDC_NAME, IDC_CREATED, IDC_UPDATED, IDC_COMMENT})
        if (QWidget* w = GetDlgItem(id)) tvui::SetCtrlText(w, QString());
    m_pPreview->ckSetFile(QString());
}

// Shows the attributes of the file if they can be read, else those of the base drawing when
// saving, else nothing. The owner's fields are dealt with first, and the labels are filled from
// them at the end.
void CKFileDialogCore::ckShowSelection(const QString& given) {
    CKFileDialog& d = *m_pOwner;
    QString path = given;
    // A name without extension takes the type's.
    if (!path.isEmpty() && !QFileInfo(path).isDir() && QFileInfo(path).suffix().isEmpty()) {
        const QString pattern = CKFileDialog::ckFilterPattern(d.GetFilter(), m_nFilterIndex);
        // For "*.dxf;*.dwg" the first part is "*.dxf" and the first dot is at 1, which gives
        // ".dxf", so "plan" becomes "plan.dxf". For "*.*" the result is ".*", and the wildcard
        // check below keeps it from being added.
        const QString ext = pattern.section(QLatin1Char(';'), 0, 0).mid(pattern.indexOf(QLatin1Char('.')));
        if (!ext.contains(QLatin1Char('*'))) path += ext;
    }
    int shown = 0;
    if (!path.isEmpty() && !QFileInfo(path).isDir() && d.ckReadAttributes(path)) {
        m_pPreview->ckSetFile(path);
        shown = 1;
    } else if (!d.IsOpen() && d.GetDbBase()) {
        // The base attributes belong to the drawing being saved and not to a file on disk, so
        // there is no preview to go with them.
        d.ckTakeBaseAttributes();
        m_pPreview->ckSetFile(QString());
        shown = 1;
    }
    if (!shown) {
        // Clearing the labels alone would not last, since ckShowAttributes below fills them again
        // from the owner's fields.
        d.ckReadAttributes(QString());
        ckClearAttributes();
    }
    ckShowAttributes();
    if (QWidget* b = GetDlgItem(IDC_DETAIL)) b->setEnabled(shown || (!d.IsOpen() && d.GetDbBase()));
}

// Completes the names, lets the owner decide, and closes the dialog if it accepts something. The
// frame's accept, the search and the image list all end here, so they share the same checks.
void CKFileDialogCore::ckConfirm(const QStringList& files) {
    // Browsing attributes: nothing is ever chosen, the selection is shown again.
    if (m_pOwner->ckPictAttrMode()) {
        ckShowSelection(files.isEmpty() ? QString() : files.front());
        return;
    }
    QStringList paths;
    const int index = ckFilterIndex();
    for (const QString& f : files) {
        // An existing file without an extension keeps its name; completing it would point to a
        // different file.
        QString path = f;
        // A name without extension: the type rules complete it.
        if (QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).exists())
            path = CKFileDialog::ckTypeRename(path, QString(), CKFileDialog::ckFilterPattern(m_pOwner->GetFilter(), index));
        paths << path;
    }
    // The owner returns the paths it accepts. An empty list means refusal, and the dialog stays
    // open for another try.
    const QStringList accepted = m_pOwner->ckConfirm(paths, index);
    if (accepted.isEmpty()) {
        // Several refused names are cleared from the box, while a single one stays so that the
        // user can correct it.
        if (m_pOwner->IsMultiFile() && paths.size() > 1)
            if (auto* edit = m_pFrame->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->clear();
        return;
    }
    // The two check boxes are stored after a successful confirmation, so cancelling leaves the
    // saved settings unchanged.
    if (m_pOwner->IsMultiFile()) {
        if (auto* omit = qobject_cast<QCheckBox*>(GetDlgItem(IDC_OPENOMIT))) Zilui_SetOpenOmit(omit->isChecked() ? 1 : 0);
        if (auto* log = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CNVLOG))) Zilui_SetCnvLog(log->isChecked() ? 1 : 0);
    }
    EndDialog(IDOK);
}

// Goes through the frame, so that an OK on the outer dialog cannot close it without the names
// being confirmed.
void CKFileDialogCore::OnOK() { m_pFrame->accept(); }

void CKFileDialogCore::OnCancel() {
    // For path type 3 the folder being shown is kept in the owner even when the user cancels.
    if (m_pOwner->GetPathType() == 3 && !m_pOwner->m_strCurrentFolder.isEmpty()) {
        m_pOwner->m_strCurrentFolder = m_pFrame->directory().absolutePath();
    }
    EndDialog(IDCANCEL);
}

// Moves to one of the five data folders, n counting from 1. Returns 0 and leaves the view alone if
// n is out of range or the folder is missing, and 1 after the move.
int CKFileDialogCore::ckDirChange(int n) {
    if (n < 1 || n > 5) return 0;
    const QString folder = m_dirPaths[n - 1];
    // Tested by name: the process's working folder stays as it is.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        _ZilMessageBoxEx(2119, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(folder), n);
        return 0;
    }
    auto* edit = m_pFrame->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Changing the folder can alter the name box, so the typed name is put back afterwards.
    const QString saved = edit ? edit->text() : QString();
    m_pFrame->setDirectory(folder);
    m_pOwner->m_strCurrentFolder = m_pFrame->directory().absolutePath();
    if (edit) edit->setText(saved);
    if (m_pOwner->IsOpen()) ckClearAttributes();
    return 1;
}

// Handles plain button clicks. Calls with a cmdUI, other notification codes and ids without a case
// go to the base class.
BOOL CKFileDialogCore::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        if (id >= UINT(IDC_DIR1) && id < UINT(IDC_DIR1 + 5)) {
            // The third button, IDC_DIR1 + 2, gives folder 3.
            ckDirChange(int(id) - IDC_DIR1 + 1);
            return TRUE;
        }
        switch (id) {
        case IDC_SETDIR: OnSetDir(); return TRUE;
        case IDC_DETAIL: OnDetail(); return TRUE;
        case IDC_DXFPARAM: OnDxfParam(); return TRUE;
        case IDC_OVFSTATUS: Zilui_DlgOldVStatus(this, m_pOwner->GetPathType() == 5 ? 1 : 0); return TRUE;
        case IDC_PDFPARAM: {
            CDlgFilePdfParam dlg(this);
            dlg.DoModal();
            return TRUE;
        }
        case IDC_SHOWLOG: OnShowLog(); return TRUE;
        case IDC_IMGLIST: OnImageList(); return TRUE;
        case IDC_SEARCH: OnSearch(); return TRUE;
        case IDC_DELLOG: OnDeleteLog(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

void CKFileDialogCore::OnSetDir() {
    CDlgSetDir dlg(QStringLiteral("フォルダ設定"), this);
    if (dlg.DoModal() == IDOK) ckLoadFolders();
}

void CKFileDialogCore::OnDetail() {
    // When several names are typed, the details are those of the first one.
    const QStringList sel = typedNames(*m_pFrame);
    m_pOwner->OnFoBtDetail(*this, sel.isEmpty() ? QString() : sel.front());
}

void CKFileDialogCore::ckShowAttributes() {
    CKFileDialog& d = *m_pOwner;
    const auto set = [this](int id, const QString& text) {
        if (QWidget* w = GetDlgItem(id)) tvui::SetCtrlText(w, text);
    };
    set(IDC_REVISION, d.m_strAttRevision);
    set(IDC_PROJECT, d.m_strAttProject);
    set(IDC_NAME, d.m_strAttName);
    set(IDC_COMMENT, d.m_strAttComment);
    set(IDC_CREATED, CKFileDialog::ckFormatDate(d.m_iAttCreated));
    set(IDC_UPDATED, CKFileDialog::ckFormatDate(d.m_iAttUpdated));
}

void CKFileDialog::OnFoBtDetail(CKFileDialogCore& core, const QString& path) {
    CKFileDialog& d = *this;
    // When saving a base drawing the details are the drawing's own, so the path need not exist.
    // Otherwise it must name an existing data file, or nothing opens.
    const bool saving = !d.IsOpen() && d.GetDbBase();
    if (!saving && !(IsZilDataFileType(path) && QFileInfo(path).isFile())) return;
    CDlgFileDetail dlg(&core);
    dlg.m_bEdit = d.IsOpen() ? 0 : 1;
    dlg.m_strFileName = path;
    dlg.m_strRevision = d.m_strAttRevision;
    dlg.m_strProject = d.m_strAttProject;
    dlg.m_strName = d.m_strAttName;
    dlg.m_strComment = d.m_strAttComment;
    dlg.m_pwdAtt = d.m_attPassword;
    ckSplitDate(d.m_iAttCreated, dlg.m_iCreYear, dlg.m_iCreMonth, dlg.m_iCreDay);
    ckSplitDate(d.m_iAttUpdated, dlg.m_iUpdYear, dlg.m_iUpdMonth, dlg.m_iUpdDay);
    // The detail dialog works on these copies through pointers, so cancelling leaves the owner's
    // properties untouched.
    QStringList names = d.m_attPropNames, values = d.m_attPropValues;
    dlg.m_pNames = &names;
    dlg.m_pValues = &values;
    // An open dialog shows the details for reading, so nothing is taken back from it even after
    // OK.
    if (dlg.DoModal() != IDOK || d.IsOpen()) return;
    // The texts are cut to kTextMax characters. The revision and the dates are not taken back.
    d.m_strAttProject = dlg.m_strProject.left(CZlFileAtt::kTextMax);
    d.m_strAttName = dlg.m_strName.left(CZlFileAtt::kTextMax);
    d.m_strAttComment = dlg.m_strComment.left(CZlFileAtt::kTextMax);
    // The password is replaced just when the dialog reports a change; otherwise the owner's
    // present one stays.
    if (dlg.m_bPasswordChanged) d.m_attPassword = dlg.m_pwdAtt;
    d.m_attPropNames = names;
    d.m_attPropValues = values;
    core.ckShowAttributes();
    d.ckWriteBaseAttributes();
}

// Splits a date held as year * 10000 + month * 100 + day, the year counted from 1900. Year values
// below 50 belong to the 2000s: 240315 becomes 1240315, giving 2024, 3 and 15, while 991231 gives
// 1999, 12 and 31. A value of 0 leaves the three outputs unchanged, so the caller must have set
// them.
void CKFileDialog::ckSplitDate(int value, int& year, int& month, int& day) {
    if (!value) return;
    if (value / 10000 < 50) value += 1000000;
    year = value / 10000 + 1900;
    month = value / 100 % 100;
    day = value % 100;
}

void CKFileDialogCore::OnDxfParam() {
    // A setting chosen here replaces a one-shot parameter file.
    Zilui_SetConvTempFile(QString());
    const QStringList typed = typedNames(*m_pFrame);
    // A typed name decides the kind of parameters; the selected type's pattern is used when the
    // box is empty.
    const QString kindOf = !typed.isEmpty() ? typed.front()
                                            : CKFileDialog::ckFilterPattern(m_pOwner->GetFilter(), ckFilterIndex());
    if (_ZilIsSupportedExtent(kindOf) == 4) {
        // The outside parameter library of DWX files, loaded from the program's folder only
        // (a bare name would load whatever library of that name is found first); without it
        // nothing happens.
        const QString bin = Zilui_GetBinPath();
        if (bin.isEmpty() || !QFileInfo(bin).isAbsolute()) return;
        QLibrary library(QDir(bin).filePath(QStringLiteral("QuparamDlg")));
        if (!library.load()) return;
        using OpenParamDlg = void (*)();
        // The function pointer is valid until the library is unloaded, so it must not be kept
        // beyond this block. If the name cannot be resolved, the library is just unloaded.
        if (auto open = reinterpret_cast<OpenParamDlg>(library.resolve("OpenParamDlg"))) open();
        library.unload();
        return;
    }
    Zilui_DlgDxfParam(this, m_pOwner->IsOpen() ? 1 : 0);
    // The temporary file was dropped above and the dialog may have set another one, so the name
    // shown is read again.
    ckShowParamFile();
}

void CKFileDialogCore::OnSearch() {
    CKFileDialog& d = *m_pOwner;
    const QString base = m_pFrame->directory().absolutePath();
    const QString pattern = CKFileDialog::ckFilterPattern(d.GetFilter(), ckFilterIndex());
    QStringList patterns;
    // entryList takes separate wildcards, so "*.tvg;*.piw" is split into two entries.
    for (const QString& p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << p.trimmed();
    // Lists the files directly in the folder shown; entryList does not go into subfolders.
    const QStringList names = QDir(base).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QStringList chosen = Zilui_RunFileSearch(this, base, names, pattern);
    if (chosen.isEmpty()) return;
    // The found files, also those in other folders, go through the confirmation and end the
    // dialog.
    ckConfirm(chosen);
}

void CKFileDialogCore::OnImageList() {
    CKFileDialog& d = *m_pOwner;
    const QString folder = m_pFrame->directory().absolutePath();
    if (folder.isEmpty()) return;
    CKFileImgDialog dlg(this);
    dlg.m_strFolder = folder;
    dlg.m_strFilter = d.GetFilter();
    dlg.m_nFilterIndex = ckFilterIndex();
    dlg.m_bMulti = d.IsMultiFile();
    if (dlg.DoModal() != IDOK || dlg.m_chosen.isEmpty()) return;
    // The chosen folder and type, then the chosen files.
    const QStringList filters = CKFileDialog::ckQtNameFilters(d.GetFilter());
    // Read before the type box is changed below, because afterwards the previous type could no
    // longer be told from the frame.
    const int old = ckFilterIndex();
    if (dlg.m_nChosenFilterIndex >= 1 && dlg.m_nChosenFilterIndex <= filters.size()) {
        m_pFrame->selectNameFilter(filters[dlg.m_nChosenFilterIndex - 1]);
        // The rules are applied here directly, not left to the filterSelected handler. An
        // unchanged type passes 0, which leaves the name alone.
        ckApplyTypeRules(dlg.m_nChosenFilterIndex, old == dlg.m_nChosenFilterIndex ? 0 : old);
    }
    // The folder is set before the names are written, since changing it can alter the name box.
    m_pFrame->setDirectory(dlg.m_strFolder);
    d.m_strCurrentFolder = m_pFrame->directory().absolutePath();
    auto* edit = m_pFrame->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) return;
    if (dlg.m_chosen.size() == 1) {
        edit->setText(dlg.m_chosen.front());
    } else {
        QStringList quoted;
        // Several names are written in the quoted form that typedNames reads back: "a.dxf"
        // "b.dxf".
        for (const QString& n : dlg.m_chosen) quoted << QLatin1Char('"') + n + QLatin1Char('"');
        edit->setText(quoted.join(QLatin1Char(' ')));
    }
    if (d.IsOpen() && !d.ckPictAttrMode()) {
        // An open dialog takes the chosen files at once.
        QStringList paths;
        // Full paths are built from the image dialog's folder, so the confirmation does not depend
        // on what the name box holds.
        for (const QString& n : dlg.m_chosen) paths << QDir(dlg.m_strFolder).filePath(n);
        ckConfirm(paths);
        return;
    }
    // When saving or browsing attributes, the choice is just shown and the dialog stays open. The
    // first name exists because an empty choice returned earlier.
    ckShowSelection(QDir(dlg.m_strFolder).filePath(dlg.m_chosen.front()));
}

void CKFileDialogCore::OnShowLog() {
    const QString style = _ZilGetStylePathFromReg();
    if (style.isEmpty()) return;
    const QString path = QDir(style).filePath(QStringLiteral("Convert.Log"));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return;
    // The full size is handed to the viewer even when the text is cut at the limit.
    const qint64 size = file.size();
    // The viewer shows at most the first 16 MiB.
    const QByteArray bytes = file.read(std::min<qint64>(size, 16 << 20));
    QString text;
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // A log ending in a line break splits into one empty item too many: "a\nb\n" gives a, b and an
    // empty string. Without this the text would gain a blank last line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString& line : lines) {
        QString l = line;
        // Drops the carriage return of a CRLF line, so that both kinds of line ending come out as
        // a single CRLF.
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        text += l + QStringLiteral("\r\n");
    }
    CDlgDxfLog dlg(this);
    dlg.m_strLog = text;
    // The size travels as two 32-bit halves: 5368709120 bytes give a high part of 1 and a low part
    // of 1073741824.
    dlg.m_dwSizeLow = uint32_t(quint64(size) & 0xffffffffu);
    dlg.m_dwSizeHigh = uint32_t(quint64(size) >> 32);
    dlg.DoModal();
}

void CKFileDialogCore::OnDeleteLog() {
    const QString style = _ZilGetStylePathFromReg();
    if (style.isEmpty()) return;
    const QString path = QDir(style).filePath(QStringLiteral("Convert.Log"));
    // The question is asked just when there is a log to delete, and an answer other than Yes keeps
    // the file.
    if (!QFileInfo(path).isFile()) return;
    if (plat::messageBox(QStringLiteral("変換ログファイルを削除してもよろしいですか？"), MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        QFile::remove(path);
}
