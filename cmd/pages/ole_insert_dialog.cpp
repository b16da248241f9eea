/*
 * Lets the user choose a file and makes it an object in a drawing item, either embedded as bytes
 * or linked by path, with a picture taken from the file's contents or from its type icon. The
 * controls are copied into m_strPath and m_dwFlags by TakeControls, and the preview and CreateItem
 * then work from those members, not from the controls. Both get their picture through PictureFor,
 * which keeps the last one made. OnOK checks the file before the dialog closes, and CreateItem
 * checks it again because the file can change in between.
 */
#include "cmd/pages/ole_insert_dialog.h"

#include "db/core/cntr_item.h"
#include "image/qn_draw_target.h"
#include "image/qn_image.h"
#include "platform/msgbox.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Pixel side of an icon. At 96 dots per inch, 64 pixels come out as an extent of 1693, that is
// 16.93 mm.
constexpr int kIconSide = 64;
// Longest side of an object's extent, 0.01 mm.
constexpr double kMaxExtent = 10000.0;
// Pictures larger than this many pixels are not decoded for a preview.
constexpr qint64 kMaxPreviewSource = qint64(1) << 28;

// The extent of a picture of w x h pixels at the resolution (pixels per millimetre), its
// longest side cut to kMaxExtent.
CSize extentOfOleInsert(int w, int h, double perMmX, double perMmY) {
    // Pixels divided by pixels per millimetre, times 100, give 0.01 mm. A 1920 x 1080 picture at
    // 96 dots per inch gives 50800 x 28575, which the cut below turns into 10000 x 5625.
    double cx = w / perMmX * 100.0;
    double cy = h / perMmY * 100.0;
    const double longest = std::max(cx, cy);
    if (longest > kMaxExtent) {
        cx *= kMaxExtent / longest;
        cy *= kMaxExtent / longest;
    }
    // The lower bound of 1 keeps very thin pictures from getting a zero side: 40000 x 1 pixels is
    // cut to 10000 x 0.25, and the 0.25 would round to 0.
    return CSize(LONG(std::max(1.0, std::round(cx))), LONG(std::max(1.0, std::round(cy))));
}

// Shrinks but does not enlarge: 4096 x 2048 becomes 1024 x 512, while a picture within
// kPreviewSide on both sides is returned as it is.
QImage fitPreview(const QImage& image) {
    if (image.width() <= CKOleInsertDialog::kPreviewSide && image.height() <= CKOleInsertDialog::kPreviewSide)
        return image;
    return image.scaled(CKOleInsertDialog::kPreviewSide, CKOleInsertDialog::kPreviewSide, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

// An image of the image library drawn whole into a picture of at most kPreviewSide pixels.
QImage drawLibraryImage(CqnImage& image) {
    const unsigned w = image.GetWidth(), h = image.GetHeight();
    if (!w || !h) return {};
    // The test for a zero size above must come first, since this divides by the longer side. The
    // cap of 1.0 keeps small images at their own size.
    const double s = std::min(1.0, double(CKOleInsertDialog::kPreviewSide) / double(std::max(w, h)));
    // Each side is at least one pixel: 5000 x 1 would otherwise round to a height of 0, a null
    // picture that cannot be painted on.
    QImage pic(std::max(1, int(std::lround(w * s))), std::max(1, int(std::lround(h * s))), QImage::Format_RGB32);
    pic.fill(Qt::white);
    CqnImageTarget target(&pic);
    image.Draw(target, 0, 0, s, s, 0x000000, 0xFFFFFF, 0, -1, 0);
    return pic;
}

// A folder exists but fails isFile, so it is refused here like an empty or missing path.
bool regularFileOleInsert(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

} // namespace

// Whatever the caller passes, "create new" is removed and "from file" is set: flags 0xA become
// 0xC.
CKOleInsertDialog::CKOleInsertDialog(DWORD flags, QWidget* parent)
    : CqnDialog(IDD, parent), m_dwFlags((flags & ~DWORD(IOF_SELECTCREATENEW)) | IOF_SELECTCREATEFROMFILE) {}

CKOleInsertDialog::~CKOleInsertDialog() = default;

void CKOleInsertDialog::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"オブジェクトの挿入"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* from = new QLabel(QStringLiteral(u"ファイルから作成"), this);
    grid->addWidget(from, 0, 0, 1, 3);
    auto* label = new QLabel(QStringLiteral(u"ファイル(&F)："), this);
    auto* edit = new QLineEdit(this);
    edit->setMinimumWidth(280);
    tvui::SetDlgCtrlID(edit, IDC_FILE);
    label->setBuddy(edit);
    grid->addWidget(label, 1, 0);
    grid->addWidget(edit, 1, 1);
    auto* browse = new QHBoxLayout;
    tvui::AddDlgButtons(this, browse, {{IDC_BROWSE, u"参照(&B)..."}}, -1);
    grid->addLayout(browse, 1, 2);
    auto* link = new QCheckBox(QStringLiteral(u"リンク(&L)"), this);
    tvui::SetDlgCtrlID(link, IDC_LINK);
    grid->addWidget(link, 2, 1);
    auto* icon = new QCheckBox(QStringLiteral(u"アイコンで表示(&D)"), this);
    tvui::SetDlgCtrlID(icon, IDC_ICON);
    grid->addWidget(icon, 3, 1);
    top->addLayout(grid);

    auto* lower = new QHBoxLayout;
    m_pPreview = new QLabel(this);
    m_pPreview->setFixedSize(160, 160);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setFrameShape(QFrame::StyledPanel);
    tvui::SetDlgCtrlID(m_pPreview, IDC_PREVIEW);
    lower->addWidget(m_pPreview);
    m_pResult = new QLabel(this);
    m_pResult->setWordWrap(true);
    m_pResult->setMinimumWidth(200);
    tvui::SetDlgCtrlID(m_pResult, IDC_RESULT);
    lower->addWidget(m_pResult, 1);
    top->addLayout(lower);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    tvui::AddDlgButtons(this, bottom, {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}}, IDOK);
    top->addLayout(bottom);

    // Runs on each change of the text, typed or set by OnBrowse, so the preview appears as soon as
    // the path names an existing file.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        TakeControls();
        UpdatePreview();
    });
}

BOOL CKOleInsertDialog::OnInitDialog() {
    CqnDialog::OnInitDialog();
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FILE))) {
        // Without the blocker, setText would run TakeControls while the check boxes are still
        // unset, and the link and icon flags given by the caller would be lost before they are
        // shown below.
        const QSignalBlocker block(e);
        e->setText(m_strPath);
    }
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(IDC_LINK))) c->setChecked((m_dwFlags & IOF_CHECKLINK) != 0);
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ICON)))
        c->setChecked((m_dwFlags & IOF_CHECKDISPLAYASICON) != 0);
    UpdatePreview();
    return TRUE;
}

void CKOleInsertDialog::TakeControls() {
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FILE))) m_strPath = e->text().trimmed();
    // Both choice bits are cleared first, so that an unchecked box removes its flag.
    DWORD flags = m_dwFlags & ~DWORD(IOF_CHECKLINK | IOF_CHECKDISPLAYASICON);
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(IDC_LINK)); c && c->isChecked()) flags |= IOF_CHECKLINK;
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ICON)); c && c->isChecked()) flags |= IOF_CHECKDISPLAYASICON;
    m_dwFlags = flags | IOF_SELECTCREATEFROMFILE;
}

QImage CKOleInsertDialog::PictureFor(CSize* extent) {
    const QFileInfo info(m_strPath);
    // The key holds what the picture depends on: path, icon choice, size and time of change. A
    // file rewritten on disk therefore gets a new picture at the next call. The link choice is
    // left out because it does not alter the picture.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(info.absoluteFilePath())
                            .arg(IsDisplayAsIcon())
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch());
    if (key != m_strPicKey || m_picture.isNull()) {
        // m_szPicExtent is filled by the same call as m_picture, so the kept extent belongs to the
        // kept picture.
        m_picture = IsDisplayAsIcon() ? ckFileIcon(m_strPath, &m_szPicExtent) : ckFilePreview(m_strPath, &m_szPicExtent);
        m_strPicKey = key;
    }
    if (extent) *extent = m_szPicExtent;
    return m_picture;
}

void CKOleInsertDialog::UpdatePreview() {
    if (!m_pPreview || !m_pResult) return;
    if (!regularFileOleInsert(m_strPath)) {
        m_pPreview->clear();
        m_pResult->setText(QStringLiteral(u"ファイルを指定してください。"));
        return;
    }
    const QImage pic = PictureFor(nullptr);
    // The picture is fitted into 152 x 152, leaving a margin in the 160 pixel label: 1024 x 512 is
    // shown as 152 x 76, and a 64 pixel icon is enlarged.
    m_pPreview->setPixmap(QPixmap::fromImage(
        pic.scaled(m_pPreview->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    QString text = GetSelectionType() == linkToFile
                       ? QStringLiteral(u"ファイルへのリンクを図面に挿入します。ファイルの変更は図面に反映されません。")
                       : QStringLiteral(u"ファイルの内容を図面に埋め込みます。");
    if (IsDisplayAsIcon()) text += QStringLiteral(u"オブジェクトはアイコンで表示されます。");
    m_pResult->setText(text);
}

void CKOleInsertDialog::OnBrowse() {
    CKFileDialog dlg(1, u"", QString(), 4100, u"すべてのﾌｧｲﾙ (*.*)|*.*||", this);
    dlg.SetTitle(QStringLiteral(u"参照"));
    if (dlg.DoModal() != IDOK) return;
    // No refresh is needed here: a changed text emits textChanged, whose handler takes the path
    // and updates the preview.
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FILE))) e->setText(dlg.GetPathName());
}

void CKOleInsertDialog::OnOK() {
    TakeControls();
    const QFileInfo info(m_strPath);
    if (!regularFileOleInsert(m_strPath) || !info.isReadable()) {
        plat::messageBox(QStringLiteral(u"ファイルが見つかりません。\nファイル名を確認してください。"),
                         MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The size limits concern embedding alone. A link stores no bytes, so a larger or an empty
    // file can still be linked.
    if (GetSelectionType() == insertFromFile && info.size() > kMaxFileBytes) {
        plat::messageBox(QStringLiteral(u"ファイルが大きすぎるため埋め込めません。"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (GetSelectionType() == insertFromFile && info.size() == 0) {
        plat::messageBox(QStringLiteral(u"空のファイルは埋め込めません。"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

BOOL CKOleInsertDialog::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED && id == UINT(IDC_BROWSE)) {
        OnBrowse();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == UINT(IDC_LINK) || id == UINT(IDC_ICON))) {
        TakeControls();
        UpdatePreview();
        return TRUE;
    }
    return CqnDialog::OnCommand(id, code, control);
}

QImage CKOleInsertDialog::ckFileIcon(const QString& path, CSize* extent) {
    static QFileIconProvider provider;
    QImage icon = provider.icon(QFileInfo(path)).pixmap(kIconSide, kIconSide).toImage();
    if (icon.isNull()) {
        icon = QImage(kIconSide, kIconSide, QImage::Format_ARGB32);
        icon.fill(Qt::lightGray);
    }
    // Drawn over white: the object keeps no transparency.
    QImage out(icon.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill must precede drawing an icon with transparent
    // parts.
    out.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is measured and returned.
        QPainter p(&out);
        p.drawImage(0, 0, icon);
    }
    if (extent) *extent = extentOfOleInsert(out.width(), out.height(), 96.0 / 25.4, 96.0 / 25.4);
    return out;
}

QString CKOleInsertDialog::ckFileTypeName(const QString& path) {
    // MatchExtension goes by the file's name and does not read its contents.
    static const QMimeDatabase db;
    const QString name = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment();
    return name.isEmpty() ? QFileInfo(path).suffix().toUpper() : name;
}

// Tries the image library first, then Qt's readers, and falls back to the icon, so a regular file
// that cannot be decoded still gets a picture. A PDF that fails in the first step goes straight to
// the icon.
QImage CKOleInsertDialog::ckFilePreview(const QString& path, CSize* extent) {
    if (!regularFileOleInsert(path)) return ckFileIcon(path, extent);
    const int kind = CqnImage::_GetBmpFileType(path);
    // The image library's own kinds, PDF pages through the page converter.
    if (kind != kQnFileNone) {
        QString file = path;
        if (kind == kQnFilePDF) {
            int probed = kQnFileNone;
            // The call is made for probed, not for its return value. When probed is set, the page
            // is loaded from _PdfTiffName instead of from the PDF.
            CqnImage::_IsMonoImage(path, &probed);
            file = probed == kQnFileNone ? QString() : CqnImage::_PdfTiffName();
        }
        std::unique_ptr<CqnImage> image(file.isEmpty() ? nullptr : CqnImage::_Load(file));
        if (image && image->IsValid()) {
            const QImage pic = drawLibraryImage(*image);
            if (!pic.isNull()) {
                if (extent) {
                    // The logical size is taken as millimetres. Times 100 and at 100 per
                    // millimetre, a width of 50 gives an extent of 5000, and two decimals survive
                    // the rounding to int.
                    const double w = image->GetLogWidth(), h = image->GetLogHeight();
                    *extent = w > 0 && h > 0 ? extentOfOleInsert(int(std::lround(w * 100)), int(std::lround(h * 100)), 100, 100)
                                             : extentOfOleInsert(pic.width(), pic.height(), 96.0 / 25.4, 96.0 / 25.4);
                }
                return pic;
            }
        }
        if (kind == kQnFilePDF) return ckFileIcon(path, extent);
    }
    // Other pictures Qt reads, the size checked before decoding.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked before decoding, so an oversized picture is turned away before memory is
    // taken for its pixels. The product below is formed in qint64 because 65536 x 65536 does not
    // fit an int.
    const QSize size = reader.size();
    if (reader.canRead() && size.isValid() && size.width() > 0 && size.height() > 0 &&
        qint64(size.width()) * size.height() <= kMaxPreviewSource) {
        // The limit is in megabytes: 2^28 pixels of 4 bytes are 1024. It is a static setting of Qt
        // and stays in force for later reads too.
        reader.setAllocationLimit(int(kMaxPreviewSource * 4 / (1024 * 1024)));
        QImage pic;
        if (reader.read(&pic) && !pic.isNull()) {
            if (extent) {
                // Dots per metre over 1000 are dots per millimetre: at 3780, a width of 378 pixels
                // gives 10000. A picture without a resolution counts as 96 dots per inch.
                const double perMmX = pic.dotsPerMeterX() > 0 ? pic.dotsPerMeterX() / 1000.0 : 96.0 / 25.4;
                const double perMmY = pic.dotsPerMeterY() > 0 ? pic.dotsPerMeterY() / 1000.0 : 96.0 / 25.4;
                *extent = extentOfOleInsert(pic.width(), pic.height(), perMmX, perMmY);
            }
            // Shrinking comes after the extent is worked out, since it lowers the pixel count on
            // which the extent rests.
            return fitPreview(pic.convertToFormat(QImage::Format_RGB32));
        }
    }
    return ckFileIcon(path, extent);
}

// Works from the members as OnOK left them. For a link no bytes are read and the item gets an
// empty array with the path.
BOOL CKOleInsertDialog::CreateItem(CZilCntrItem* item) {
    if (!item || !regularFileOleInsert(m_strPath)) return FALSE;
    const bool link = GetSelectionType() == linkToFile;
    QByteArray bytes;
    if (!link) {
        QFile file(m_strPath);
        if (!QFileInfo(m_strPath).isFile() || file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
            return FALSE;
        // Asks for one byte more than allowed, so a file that grew after the size check shows up
        // as too long. The comparison with file.size() turns away a short read.
        bytes = file.read(kMaxFileBytes + 1);
        if (bytes.isEmpty() || bytes.size() > kMaxFileBytes || bytes.size() != file.size()) return FALSE;
    }
    CSize extent;
    const QImage pic = PictureFor(&extent);
    const QString path = QFileInfo(m_strPath).absoluteFilePath();
    return item->ckCreateFromFile(path, bytes, link ? 1 : 0, ckFileTypeName(m_strPath), pic, extent) ? TRUE : FALSE;
}
