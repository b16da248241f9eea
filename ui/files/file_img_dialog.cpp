/*
 * Shows the native drawings and symbols of one folder as thumbnails and hands the picked names
 * back to the caller. The caller sets folder, filter and type before DoModal; BuildTemplate makes
 * the controls, then OnInitDialog fills them from those members and runs ckFill. ckFill reads the
 * folder into m_all and ends in ckResort, which sorts a copy, m_shown, and rebuilds the list from
 * it. A new folder, drive or type therefore goes through ckFill, while a new sort key or direction
 * needs ckResort alone. OnOK or a double click stores m_chosen and ends the window.
 */
#include "ui/files/file_img_dialog.h"

#include "db/core/head_rec.h"
#include "db/file/native/file_att.h"
#include "res/zil_res.h"
#include "ui/files/dir_dialog.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/dir_tree.h"
#include "ui/kit/drv_combo.h"
#include "ui/kit/win_msg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the icon size, the default picture and the preview loader, so that the items keep the
// uniform size the list is told to expect.
constexpr int kThumbW = 122, kThumbH = 102;

// A stored date with a two-digit year made four-digit.
int fullDate(int value) { return value != 0 && value / 10000 < 50 ? value + 1000000 : value; }

// The patterns of the filter's pairs.
QStringList imgPatternsOf(const QString& filter) {
    // Splits at the bars and takes the second part of each pair: "A|*.a|B|*.b||" gives "*.a" and
    // "*.b", because the blank description at part 4 ends the loop. A position in the result is
    // the 0-based filter index.
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].trimmed().isEmpty()) break;
        out << parts[i + 1];
    }
    return out;
}

QStringList imgDescriptionsOf(const QString& filter) {
    // Stops under the same conditions as imgPatternsOf, so one index means the same filter entry
    // in both lists.
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].trimmed().isEmpty()) break;
        out << parts[i];
    }
    return out;
}

} // namespace

// ---- CKFileDlgImgListCtrl

CKFileDlgImgListCtrl::CKFileDlgImgListCtrl(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setIconSize(QSize(kThumbW, kThumbH));
    setResizeMode(QListView::Adjust);
    // Static items cannot be dragged out of the sorted order by the user.
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setWordWrap(true);
}

QImage CKFileDlgImgListCtrl::ckDefaultPicture() {
    QImage image(kThumbW, kThumbH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::gray, 1));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size; 121 x 101 puts
    // the right and bottom edges on the last pixels of the 122 x 102 picture.
    p.drawRect(0, 0, kThumbW - 1, kThumbH - 1);
    p.drawLine(0, 0, kThumbW - 1, kThumbH - 1);
    p.drawLine(0, kThumbH - 1, kThumbW - 1, 0);
    return image;
}

void CKFileDlgImgListCtrl::ckRebuild(const QString& folder, const std::vector<CKFileImgEntry>& entries, int select) {
    clear();
    // From here on there is at least one entry, which front() and item(0) at the end rely on.
    if (entries.empty()) return;
    const QPixmap fallback = QPixmap::fromImage(ckDefaultPicture());
    for (const CKFileImgEntry& e : entries) {
        const QString path = QDir(folder).filePath(e.name);
        const QImage preview = IsZilDataFile(nullptr, path, 1, 1) ? _kLoadZlPrevBitmap(path, 0, kThumbW, kThumbH) : QImage();
        auto* item = new QListWidgetItem(preview.isNull() ? QIcon(fallback) : QIcon(QPixmap::fromImage(preview)), e.name);
        // The source number goes with the item because its row changes with each sort order and
        // cannot identify the file.
        item->setData(Qt::UserRole, e.source);
        addItem(item);
    }
    if (select < 0) return;
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(Qt::UserRole).toInt() == select) {
            item(i)->setSelected(true);
            return;
        }
    if (select < entries.front().source) item(0)->setSelected(true);
}

// ---- CKFileImgDialog

CKFileImgDialog::CKFileImgDialog(QWidget* parent) : CqnDialog(IDD, parent) {}

// Looks for the CAD extensions anywhere in the lower-cased pattern. The result holds filter
// positions, not rows: with "*.a", "*.dxf", "*.b" it is {0, 2}, so a row of the type box must go
// through this list to reach its filter entry.
std::vector<int> CKFileImgDialog::ckOfferedTypes(const QString& filter) {
    std::vector<int> out;
    const QStringList patterns = imgPatternsOf(filter);
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const QString p = patterns[i].toLower();
        bool cad = false;
        for (const char* ext : {"dxf", "dwg", "dwx", "sfc", "p21"}) cad = cad || p.contains(QLatin1String(ext));
        if (!cad) out.push_back(int(i));
    }
    return out;
}

std::vector<CKFileImgEntry> CKFileImgDialog::ckReadFolder(const QString& folder, const QString& given) {
    std::vector<CKFileImgEntry> out;
    QString pattern = given;
    // This one pattern is replaced by a general one; the native-file tests in the loop then decide
    // what is listed.
    if (pattern.compare(QLatin1String("*.dwg; *.dwx"), Qt::CaseInsensitive) == 0) pattern = QStringLiteral("*.*");
    QStringList names;
    // The blanks after the semicolons must go, or "*.a; *.b" would look for names beginning with a
    // blank. With no pattern left, QDir filters by no name at all.
    for (const QString& p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) names << p.trimmed();
    // Listed by name: the process's working folder stays as it is.
    const QFileInfoList files = QDir(folder).entryInfoList(names, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    int source = 0;
    for (const QFileInfo& info : files) {
        // Counted before the tests, so files that are left out still use up a number: of three
        // files with the second one foreign, the entries get 1 and 3.
        ++source;
        if (!IsZilDataFile(nullptr, info.absoluteFilePath(), 1, 1) || !IsZilDataFileType(info.fileName())) continue;
        CKFileImgEntry e;
        e.name = info.fileName();
        e.source = source;
        e.size = info.size();
        // The attributes are read once here; sorting never opens a file again.
        CZlFileAtt att;
        // A file whose attributes cannot be read stays in the list with zero dates; ckSort drops
        // it from the date orders only.
        if (_kLoadZlFileAtt(info.absoluteFilePath(), &att, nullptr, nullptr)) {
            e.attributes = true;
            // Stored years below 50 count as 20xx: 240305 becomes 1240305 and so sorts after
            // 991231, which stays as it is. Zero stays zero.
            e.updated = fullDate(att.m_iUpdated);
            e.created = fullDate(att.m_iCreated);
        }
        out.push_back(e);
    }
    return out;
}

void CKFileImgDialog::ckSort(std::vector<CKFileImgEntry>& entries, int key, int descending) {
    // Shrinks the caller's vector, so a caller that needs these entries again must pass a copy, as
    // ckResort does.
    if (key == 2 || key == 3)
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const CKFileImgEntry& e) { return !e.attributes; }),
                      entries.end());
    const auto byName = [](const CKFileImgEntry& a, const CKFileImgEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive);
    };
    const auto before = [&](const CKFileImgEntry& a, const CKFileImgEntry& b) {
        const auto ordered = [descending](auto x, auto y) { return descending ? x > y : x < y; };
        switch (key) {
        case 1:
            // Names of equal size run against the size order: ascending, A and B of 10 bytes and C
            // of 5 come out as C, B, A; descending gives A, B, C.
            if (a.size != b.size) return ordered(a.size, b.size);
            return descending ? byName(a, b) < 0 : byName(a, b) > 0;
        case 2:
            if (a.updated != b.updated) return ordered(a.updated, b.updated);
            // The direction does not turn the name order among equal dates, here or for the
            // creation date below.
            return byName(a, b) < 0;
        case 3:
            if (a.created != b.created) return ordered(a.created, b.created);
            return byName(a, b) > 0;
        default: return descending ? byName(a, b) > 0 : byName(a, b) < 0;
        }
    };
    // Names that differ only in case compare as equal; the stable sort leaves such entries in the
    // order in which they came.
    std::stable_sort(entries.begin(), entries.end(), before);
}

void CKFileImgDialog::BuildTemplate() {
    setWindowTitle(QStringLiteral("イメージリスト"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* places = new QVBoxLayout;
    m_pDrive = new CqnDrvComboBox(this);
    tvui::SetDlgCtrlID(m_pDrive, IDC_DRIVE);
    m_pDrive->PreSubclassWindow();
    places->addWidget(m_pDrive);
    m_pDirs = new CqnDirListBox(this);
    tvui::SetDlgCtrlID(m_pDirs, IDC_FOLDER);
    m_pDirs->setMinimumHeight(120);
    places->addWidget(m_pDirs);
    top->addLayout(places, 1);
    auto* types = new QComboBox(this);
    tvui::SetDlgCtrlID(types, IDC_TYPE);
    top->addWidget(types);
    auto* sort = new QComboBox(this);
    // The row number is used directly as ckSort's key, so the order of these four captions must
    // match its cases.
    sort->addItems({QStringLiteral("名前"), QStringLiteral("サイズ"), QStringLiteral("更新日"), QStringLiteral("作成日")});
    tvui::SetDlgCtrlID(sort, IDC_SORT);
    top->addWidget(sort);
    auto* up = new QRadioButton(QStringLiteral("昇順"), this);
    tvui::SetDlgCtrlID(up, IDC_ASCENDING);
    // Checked before the toggled signal is connected below; otherwise ckResort would run while
    // m_pList is still null.
    up->setChecked(true);
    auto* down = new QRadioButton(QStringLiteral("降順"), this);
    tvui::SetDlgCtrlID(down, IDC_DESCENDING);
    top->addWidget(up);
    top->addWidget(down);
    layout->addLayout(top);
    m_pList = new CKFileDlgImgListCtrl(this);
    tvui::SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setMinimumSize(640, 360);
    layout->addWidget(m_pList, 1);
    auto* grid = new QGridLayout;
    int row = 0, col = 0;
    for (const auto& [caption, id] :
         {std::pair{u"ﾌｧｲﾙ名", IDC_FILENAME}, std::pair{u"ﾊﾞｰｼﾞｮﾝ", IDC_REVISION}, std::pair{u"作成日", IDC_CREATED},
          std::pair{u"更新日", IDC_UPDATED}, std::pair{u"ﾌﾟﾛｼﾞｪｸﾄ", IDC_PROJECT}, std::pair{u"図面名", IDC_NAME},
          std::pair{u"ｺﾒﾝﾄ", IDC_COMMENT}}) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), this), row, col);
        auto* value = new QLabel(this);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(150);
        tvui::SetDlgCtrlID(value, id);
        grid->addWidget(value, row, col + 1);
        // Four fields to a column pair: the first four fill columns 0 and 1, the other three go to
        // columns 2 and 3.
        if (++row == 4) {
            row = 0;
            col += 2;
        }
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    tvui::SetDlgCtrlID(ok, IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), IDCANCEL);
    layout->addWidget(buttons);

    // The activated signal comes from the user's choice only, so filling the box in OnInitDialog
    // does not read the folder.
    QObject::connect(types, &QComboBox::activated, this, [this] { ckFill(); });
    QObject::connect(sort, &QComboBox::activated, this, [this](int index) {
        m_nSortKey = index;
        ckResort();
    });
    // One connection serves both directions: the two radio buttons exclude each other under the
    // same parent, so this one toggles whichever of them is chosen.
    QObject::connect(up, &QRadioButton::toggled, this, [this, down] {
        m_bDescending = down->isChecked() ? 1 : 0;
        ckResort();
    });
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { ckShowSelection(); });
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Only the item clicked is handed back, even when more are selected.
        m_chosen = {item->text()};
        EndDialog(IDOK);
    });
}

BOOL CKFileImgDialog::OnInitDialog() {
    CqnDialog::OnInitDialog();
    auto* types = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE));
    const QStringList descriptions = imgDescriptionsOf(m_strFilter);
    m_types = ckOfferedTypes(m_strFilter);
    int current = 0;
    for (size_t i = 0; i < m_types.size(); ++i) {
        types->addItem(descriptions.value(m_types[i]));
        // The wanted index is 1-based: with m_types {0, 2}, index 3 selects row 1. A type that is
        // not offered, such as index 2 here, leaves the first row selected.
        if (m_types[i] == m_nFilterIndex - 1) current = int(i);
    }
    types->setCurrentIndex(current);
    m_pList->setSelectionMode(m_bMulti ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_pDrive->Init();
    // A folder that cannot be shown brings the message but does not stop the dialog; the drive box
    // is then left as Init set it.
    if (!QFileInfo(m_strFolder).isDir() || !m_pDirs->SetDir(m_strFolder))
        _ZilMessageBoxEx(2106, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(m_strFolder));
    else if (const int drive = CkDirDialog::driveOf(m_strFolder); drive >= 0)
        m_pDrive->SetCuurentDrv(drive, FALSE);
    QObject::connect(m_pDirs, &QListWidget::itemActivated, this, [this] { OnSelchangeListDir(); });
    // Must come after the type box is filled and its row is set, since ckFill takes the pattern
    // from that row.
    ckFill();
    return TRUE;
}

BOOL CKFileImgDialog::OnCommand(UINT id, UINT code, QWidget* control) {
    // The drive box reports its choice as a command notification rather than through a connection
    // in BuildTemplate; other commands go on to the base class.
    if (id == UINT(IDC_DRIVE) && code == CBN_SELCHANGE) {
        OnSelchangeCombDrv();
        return TRUE;
    }
    return CqnDialog::OnCommand(id, code, control);
}

void CKFileImgDialog::OnSelchangeListDir() {
    QString path;
    // m_strFolder changes only after the folder list has moved, so a failed move leaves the
    // thumbnails and the folder as they were.
    if (!m_pDirs || !m_pDirs->GetDir(path) || !m_pDirs->SetDir(path)) return;
    m_strFolder = QDir::cleanPath(path);
    ckFill();
}

void CKFileImgDialog::OnSelchangeCombDrv() {
    const int drive = m_pDrive ? m_pDrive->GetCurrentDrv() : -1;
    const std::vector<KDriveVolume> volumes = tvui::driveVolumes();
    // Choosing the drive the folder already lies on does nothing, so the user is not thrown back
    // from a deep folder to the root.
    if (drive < 0 || size_t(drive) >= volumes.size() || CkDirDialog::driveOf(m_strFolder) == drive) return;
    const QString root = volumes[size_t(drive)].root;
    if (!tvui::driveReady(root) || !m_pDirs->SetDir(root)) {
        _ZilMessageBoxEx(2106, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(root));
        // The drive box already shows the refused drive; it is put back to the drive of the folder
        // still listed.
        if (const int previous = CkDirDialog::driveOf(m_strFolder); previous >= 0) m_pDrive->SetCuurentDrv(previous, FALSE);
        return;
    }
    m_strFolder = QDir::cleanPath(root);
    ckFill();
}

void CKFileImgDialog::ckFill() {
    auto* types = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE));
    // Turns the row into a filter position: row 1 with m_types {0, 2} means pattern 2. Without a
    // valid row the first filter entry is used.
    const int index = types && types->currentIndex() >= 0 && size_t(types->currentIndex()) < m_types.size()
                          ? m_types[size_t(types->currentIndex())]
                          : 0;
    m_all = ckReadFolder(m_strFolder, imgPatternsOf(m_strFilter).value(index));
    ckResort();
}

void CKFileImgDialog::ckResort() {
    // Sorted as a copy: a date order removes entries, and they must come back when the user
    // returns to name or size.
    m_shown = m_all;
    ckSort(m_shown, m_nSortKey, m_bDescending);
    m_pList->ckRebuild(m_strFolder, m_shown, -1);
    // ckShowSelection skips a name it has already shown; without this a file of the same name in
    // another folder would keep the old attributes on show.
    m_strShownFile.clear();
}

void CKFileImgDialog::ckShowSelection() {
    const QList<QListWidgetItem*> sel = m_pList->selectedItems();
    const auto set = [this](int id, const QString& text) {
        if (QWidget* w = GetDlgItem(id)) tvui::SetCtrlText(w, text);
    };
    // The attributes describe one file, so none or several selected empty all seven fields.
    if (sel.size() != 1) {
        for (int id : {IDC_FILENAME, IDC_REVISION, IDC_CREATED, IDC_UPDATED, IDC_PROJECT, IDC_NAME, IDC_COMMENT}) set(id, {});
        m_strShownFile.clear();
        return;
    }
    const QString name = sel.front()->text();
    // Saves reading the file again when the selection signal comes without a change of file.
    if (name == m_strShownFile) return;
    m_strShownFile = name;
    CZlFileAtt att;
    std::string rev;
    const QString path = QDir(m_strFolder).filePath(name);
    set(IDC_FILENAME, name);
    if (IsZilDataFile(nullptr, path, 1, 1) && _kLoadZlFileAtt(path, &att, nullptr, &rev)) {
        set(IDC_REVISION, QString::fromLocal8Bit(rev.c_str()));
        set(IDC_PROJECT, QString::fromUtf16(att.m_szProject));
        set(IDC_NAME, QString::fromUtf16(att.m_szName));
        set(IDC_COMMENT, QString::fromUtf16(att.m_szComment));
        set(IDC_CREATED, CKFileDialog::ckFormatDate(att.m_iCreated));
        set(IDC_UPDATED, CKFileDialog::ckFormatDate(att.m_iUpdated));
    } else {
        // The file name set above stays on show; the other six are emptied so that nothing of the
        // previous file remains.
        for (int id : {IDC_REVISION, IDC_CREATED, IDC_UPDATED, IDC_PROJECT, IDC_NAME, IDC_COMMENT}) set(id, {});
    }
}

void CKFileImgDialog::OnOK() {
    QStringList chosen;
    // Goes through the rows so that the names come out in the order shown, whatever the order in
    // which they were selected.
    for (int i = 0; i < m_pList->count(); ++i)
        if (m_pList->item(i)->isSelected()) chosen << m_pList->item(i)->text();
    // With nothing selected OK does nothing and the window stays open.
    if (chosen.isEmpty()) return;
    m_chosen = chosen;
    auto* types = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE));
    if (types && types->currentIndex() >= 0 && size_t(types->currentIndex()) < m_types.size())
        m_nChosenFilterIndex = m_types[size_t(types->currentIndex())] + 1;
    EndDialog(IDOK);
}
