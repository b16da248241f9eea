/*
 * Asks the user for search conditions, runs them over a set of files and lets the user pick from
 * the hits. Zilui_RunFileSearch drives two modal dialogs in a loop. CDlgFileSearch turns its
 * controls into a CorFileSearch and replaces m_candidates with the hits, and CDlgFileSearchResult
 * lists those names with a preview and leaves the picked ones in m_chosen. Both dialogs hold names
 * relative to m_strBase, and full paths are built where files are read or returned. Controls are
 * found by id, so the id tables below tie together layout, stored settings and search conditions.
 */
#include "ui/files/file_search_dialog.h"

#include "db/core/prop.h"
#include "db/file/native/file_att.h"
#include "db/core/head_rec.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_search.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_attr.h"
#include "ui/settings/profile_work_memo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Four dates of three fields each. Entry 3 * kind + part belongs to the date kind of
// CorFileSearch::SetDate, with part 0 year, 1 month, 2 day, so entry 7 is the month of kind 2,
// updated from. The stored settings use the same order for their first twelve texts, so reordering
// this table breaks both.
constexpr int kDateIds[12] = {CDlgFileSearch::IDC_CF_Y, CDlgFileSearch::IDC_CF_M, CDlgFileSearch::IDC_CF_D,
                              CDlgFileSearch::IDC_CT_Y, CDlgFileSearch::IDC_CT_M, CDlgFileSearch::IDC_CT_D,
                              CDlgFileSearch::IDC_UF_Y, CDlgFileSearch::IDC_UF_M, CDlgFileSearch::IDC_UF_D,
                              CDlgFileSearch::IDC_UT_Y, CDlgFileSearch::IDC_UT_M, CDlgFileSearch::IDC_UT_D};
// The texts stored with the settings, in their order.
constexpr int kTextIds[5] = {CDlgFileSearch::IDC_FILENAME, CDlgFileSearch::IDC_NAME, CDlgFileSearch::IDC_COMMENT,
                             CDlgFileSearch::IDC_PROJECT, CDlgFileSearch::IDC_WORDS};
// The word field is enabled while at least one of these boxes is ticked.
constexpr int kTargetIds[5] = {CDlgFileSearch::IDC_TEXTS, CDlgFileSearch::IDC_PARTS, CDlgFileSearch::IDC_POINTERS,
                               CDlgFileSearch::IDC_DIMS, CDlgFileSearch::IDC_BLOCKS};
// Shares one stored word with the CorFileSearch bits, so it must stay a bit that none of them
// uses: the options there take 0x1000000, 0x2000000, 0x4000000 and 0x10000000.
constexpr uint32_t kRemember = 0x8000000;

// Limits what can be typed into the property table, with one length for names in column 0 and
// another for values. Texts put into the cells by code, as on restore or load, don't pass through
// the editor and aren't cut here.
class SearchPropDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(index.column() == 0 ? CZlProp::kNameMax : CZlProp::kValueMax);
        return w;
    }
};

// The files of the folder matching the pattern, then those of every sub-folder, as names
// below base.
void collect(const QString& base, const QString& below, const QStringList& patterns, QStringList& out, int depth) {
    // Stops the recursion on very deep trees. The base folder is depth 0, so folders down to 64
    // levels below it are still read and deeper ones are skipped silently.
    if (depth > 64) return;
    // The folder is opened through base, but the names put out stay relative: with below "a/b" a
    // file "x" is added as "a/b/x", and in the base folder itself as plain "x".
    const QDir dir(QDir(base).filePath(below));
    for (const QString& f : dir.entryList(patterns, QDir::Files, QDir::Name)) out << (below.isEmpty() ? f : below + QLatin1Char('/') + f);
    // Links to folders are left out, so a link pointing back up the tree can't send the walk round
    // in circles. The patterns apply to files only; a sub-folder is entered whatever its name.
    for (const QString& d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        collect(base, below.isEmpty() ? d : below + QLatin1Char('/') + d, patterns, out, depth + 1);
}

} // namespace

// ---- CBtnThumbnailView

CBtnThumbnailView::CBtnThumbnailView(QWidget* parent) : QAbstractButton(parent) { setMinimumSize(sizeHint()); }

// Drops the old picture first, so an empty path or a file that fails one of the checks leaves the
// button blank instead of showing the previous file.
void CBtnThumbnailView::SetThumbnail(const QString& path) {
    m_image = QImage();
    if (!path.isEmpty() && IsZilDataFileType(path) && IsZilDataFile(nullptr, path, 1, 1))
        m_image = _kLoadZlPrevBitmap(path, 0, 122, 102);
    update();
}

// Draws a sunken frame, then the picture, then the focus mark. The light lines come last of the
// frame and so own the top right and bottom left corner pixels.
void CBtnThumbnailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!m_image.isNull()) {
        // Centres the picture only when it is smaller than the inner area in both directions;
        // otherwise it starts just inside the top left corner and is clipped at the button's edge.
        // On a button 130 wide the inner width is 120, so a picture 120 wide already goes to the
        // corner.
        const QRect inner = r.adjusted(5, 5, -5, -5);
        const QPoint at = m_image.width() < inner.width() && m_image.height() < inner.height()
                              ? inner.center() - QPoint(m_image.width() / 2, m_image.height() / 2)
                              : r.topLeft() + QPoint(1, 1);
        p.drawImage(at, m_image);
    }
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
        // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
        // height, so 4 on the near sides and 5 on the far sides give an even margin of 4.
        p.drawRect(r.adjusted(4, 4, -5, -5));
    }
}

// ---- CDlgFileSearch

CDlgFileSearch::CDlgFileSearch(QWidget* parent) : CqnDialog(IDD, parent) {}

// Creates the controls and gives the ones used later their ids. The other methods reach them
// through GetDlgItem, apart from the table, which is also kept in m_pList; a control without its
// id would read as empty or unticked.
void CDlgFileSearch::BuildTemplate() {
    setWindowTitle(QStringLiteral("検索"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // A maxLen of 0 means a free text field without a set length or width; 4 is a year field and
    // gets more room than the two-digit month and day.
    const auto edit = [this](int id, int maxLen) {
        auto* e = new QLineEdit(this);
        tvui::SetDlgCtrlID(e, id);
        if (maxLen) {
            e->setMaxLength(maxLen);
            e->setMaximumWidth(maxLen == 4 ? 60 : 40);
        }
        return e;
    };
    // Puts a from date and a to date on one row. first is an index into kDateIds: the updated row
    // passes 6, so its second half starts at 6 + 3 = 9, in grid columns 5 to 7, with the "～" in
    // column 4.
    const auto dateRow = [&](int row, const QString& caption, int first) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        for (int k = 0; k < 2; ++k) {
            const int base = first + 3 * k;
            grid->addWidget(edit(kDateIds[base], 4), row, 1 + 4 * k);
            grid->addWidget(edit(kDateIds[base + 1], 2), row, 2 + 4 * k);
            grid->addWidget(edit(kDateIds[base + 2], 2), row, 3 + 4 * k);
            if (k == 0) grid->addWidget(new QLabel(QStringLiteral("～"), this), row, 4);
        }
    };
    dateRow(0, QStringLiteral("作成日"), 0);
    dateRow(1, QStringLiteral("更新日"), 6);
    int row = 2;
    for (const auto& [caption, id] : {std::pair{u"ﾌｧｲﾙ名", IDC_FILENAME}, std::pair{u"図面名", IDC_NAME},
                                      std::pair{u"ｺﾒﾝﾄ", IDC_COMMENT}, std::pair{u"ﾌﾟﾛｼﾞｪｸﾄ", IDC_PROJECT}}) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), this), row, 0);
        grid->addWidget(edit(id, 0), row++, 1, 1, 8);
    }
    layout->addLayout(grid);
    auto* listRow = new QHBoxLayout;
    m_pList = new QTableWidget(0, 2, this);
    tvui::SetDlgCtrlID(m_pList, IDC_PROPLIST);
    m_pList->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("値")});
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view doesn't take ownership of its delegate; passing the table as parent is what gets it
    // deleted.
    m_pList->setItemDelegate(new SearchPropDelegate(m_pList));
    m_pList->horizontalHeader()->setStretchLastSection(true);
    m_pList->setMinimumHeight(120);
    listRow->addWidget(m_pList, 1);
    auto* side = new QVBoxLayout;
    for (const auto& [text, id] : {std::pair{u"追加", IDC_ADD}, std::pair{u"削除", IDC_DELETE},
                                   std::pair{u"読込...", IDC_LOAD}, std::pair{u"保存...", IDC_SAVE}}) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        // Push buttons in a Qt dialog are auto-default, so without this Enter could press one of
        // these instead of the search button.
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        side->addWidget(b);
    }
    auto* counter = new QLabel(this);
    tvui::SetDlgCtrlID(counter, IDC_COUNTER);
    side->addWidget(counter);
    listRow->addLayout(side);
    layout->addLayout(listRow);
    auto* checks = new QGridLayout;
    const auto box = [&](int id, const QString& text, int r, int c) {
        auto* b = new QCheckBox(text, this);
        tvui::SetDlgCtrlID(b, id);
        checks->addWidget(b, r, c);
    };
    box(IDC_TEXTS, QStringLiteral("文字"), 0, 0);
    box(IDC_PARTS, QStringLiteral("部品表"), 0, 1);
    box(IDC_POINTERS, QStringLiteral("ポインタ"), 0, 2);
    box(IDC_DIMS, QStringLiteral("寸法"), 0, 3);
    box(IDC_BLOCKS, QStringLiteral("ブロック名"), 0, 4);
    checks->addWidget(new QLabel(QStringLiteral("検索文字列"), this), 1, 0);
    checks->addWidget(edit(IDC_WORDS, 0), 1, 1, 1, 4);
    // This box and the next ask to tell apart, while kOptCase and kOptWidth mean to ignore. Their
    // state is therefore inverted wherever it is stored, restored or handed to the search.
    box(IDC_CASE, QStringLiteral("大文字と小文字を区別する"), 2, 0);
    box(IDC_WIDTH, QStringLiteral("全角と半角を区別する"), 2, 2);
    box(IDC_INTOBLK, QStringLiteral("ブロック内も検索する"), 3, 0);
    box(IDC_SUBDIR, QStringLiteral("サブフォルダも検索する"), 3, 2);
    box(IDC_REMEMBER, QStringLiteral("検索条件を保存する"), 4, 0);
    layout->addLayout(checks);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("検索"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    tvui::SetDlgCtrlID(ok, IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), IDCANCEL);
    layout->addWidget(buttons);
}

QString CDlgFileSearch::text(int id) const {
    const QWidget* w = GetDlgItem(id);
    return w ? tvui::GetCtrlText(w) : QString();
}

// An id without a control, or one that isn't a check box, counts as not ticked.
bool CDlgFileSearch::checked(int id) const {
    const auto* b = qobject_cast<const QCheckBox*>(GetDlgItem(id));
    return b && b->isChecked();
}

int CDlgFileSearch::ckRowCount() const { return m_pList ? m_pList->rowCount() : 0; }

// Fills two lists of equal length in which one index means one row. A cell without an item gives
// an empty text and blank rows are kept; OnOK filters those out itself.
void CDlgFileSearch::ckRows(QStringList& names, QStringList& values) const {
    names.clear();
    values.clear();
    for (int r = 0; r < ckRowCount(); ++r) {
        names << (m_pList->item(r, 0) ? m_pList->item(r, 0)->text() : QString());
        values << (m_pList->item(r, 1) ? m_pList->item(r, 1)->text() : QString());
    }
}

void CDlgFileSearch::ckUpdateCounter() {
    if (QWidget* c = GetDlgItem(IDC_COUNTER))
        tvui::SetCtrlText(c, QStringLiteral("( %1/%2 )").arg(ckRowCount()).arg(kMaxRows));
}

// Changes only whether the field accepts input. Its text stays, so unticking and ticking a target
// again brings the words back, and ckStore saves them even while the field is disabled.
void CDlgFileSearch::ckEnableWords() {
    bool any = false;
    for (int id : kTargetIds) any = any || checked(id);
    if (QWidget* w = GetDlgItem(IDC_WORDS)) w->setEnabled(any);
}

// Refills the form from the stored settings, reading them in the order ckStore writes them.
// Without the remember bit only that box is set and the other controls stay as they were built.
void CDlgFileSearch::ckRestore() {
    CkProfileWorkMemo memo;
    const DWORD word = memo.ReadFileSearchOpt();
    const auto setBox = [this](int id, bool on) {
        if (auto* b = qobject_cast<QCheckBox*>(GetDlgItem(id))) b->setChecked(on);
    };
    setBox(IDC_REMEMBER, word & kRemember);
    if (!(word & kRemember)) return;
    // The literals equal the bits of CorFileSearch. A stored 0x9000100, for example, is the
    // remember bit, case ignored and texts: the texts box is ticked, the case box is not, and the
    // width box is ticked because 0x2000000 is missing.
    setBox(IDC_TEXTS, word & 0x100);
    setBox(IDC_PARTS, word & 0x200);
    setBox(IDC_BLOCKS, word & 0x800);
    setBox(IDC_POINTERS, word & 0x1000);
    setBox(IDC_DIMS, word & 0x2000);
    setBox(IDC_CASE, !(word & 0x1000000));
    setBox(IDC_WIDTH, !(word & 0x2000000));
    setBox(IDC_SUBDIR, word & 0x4000000);
    setBox(IDC_INTOBLK, word & 0x10000000);
    QStringList texts;
    memo.ReadFileSearchStrings(texts);
    // Twelve date fields and five other texts make 17. Index 13 is kTextIds[1], the drawing name.
    // A shorter list leaves the remaining fields untouched, and surplus entries are ignored so the
    // tables aren't overrun.
    for (qsizetype i = 0; i < texts.size() && i < 17; ++i) {
        const int id = i < 12 ? kDateIds[i] : kTextIds[i - 12];
        if (QWidget* w = GetDlgItem(id)) tvui::SetCtrlText(w, texts[i]);
    }
    QStringList names, values;
    memo.ReadFileSearchProp(names, values);
    m_pList->setRowCount(0);
    // A value list shorter than the names gives empty values, as value(i) returns an empty text
    // outside the list.
    for (qsizetype i = 0; i < names.size() && i < kMaxRows; ++i) {
        m_pList->insertRow(int(i));
        m_pList->setItem(int(i), 0, new QTableWidgetItem(names[i]));
        m_pList->setItem(int(i), 1, new QTableWidgetItem(values.value(i)));
    }
}

// With the remember box unticked just that bit is cleared; the other bits, texts and properties
// already stored stay but are not restored while it is off. Otherwise the stored word is rebuilt
// from nothing, so a box that is no longer ticked loses its bit.
void CDlgFileSearch::ckStore() {
    CkProfileWorkMemo memo;
    if (!checked(IDC_REMEMBER)) {
        memo.WriteFileSearchOpt(memo.ReadFileSearchOpt() & ~kRemember);
        return;
    }
    DWORD word = kRemember;
    if (checked(IDC_TEXTS)) word |= 0x100;
    if (checked(IDC_PARTS)) word |= 0x200;
    if (checked(IDC_BLOCKS)) word |= 0x800;
    if (checked(IDC_POINTERS)) word |= 0x1000;
    if (checked(IDC_DIMS)) word |= 0x2000;
    if (!checked(IDC_CASE)) word |= 0x1000000;
    if (!checked(IDC_WIDTH)) word |= 0x2000000;
    if (checked(IDC_SUBDIR)) word |= 0x4000000;
    if (checked(IDC_INTOBLK)) word |= 0x10000000;
    memo.WriteFileSearchOpt(word);
    QStringList texts;
    // Dates first, then the other texts: ckRestore assigns them purely by position.
    for (int id : kDateIds) texts << text(id);
    for (int id : kTextIds) texts << text(id);
    memo.WriteFileSearchStrings(texts);
    QStringList names, values;
    ckRows(names, values);
    memo.WriteFileSearchProp(names, values);
}

BOOL CDlgFileSearch::OnInitDialog() {
    CqnDialog::OnInitDialog();
    const int nameWidth = 8 * QFontMetrics(m_pList->font()).horizontalAdvance(QChar(u'国'));
    m_pList->setColumnWidth(0, nameWidth);
    // The counter and the state of the word field are derived from the restored rows and boxes, so
    // both updates must follow the restore.
    ckRestore();
    ckUpdateCounter();
    ckEnableWords();
    return TRUE;
}

// Deals with button clicks, told from update requests by a null cmdUI, and returns TRUE for those
// it has handled. Everything else goes to the base class.
BOOL CDlgFileSearch::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        for (int target : kTargetIds)
            if (int(id) == target) {
                ckEnableWords();
                return TRUE;
            }
        switch (id) {
        case IDC_ADD: {
            // The limit is tested before inserting, so the table can reach kMaxRows rows by this
            // button but not pass it.
            if (ckRowCount() + 1 > kMaxRows) {
                _ZilMessageBox(2141, MB_OK | MB_ICONEXCLAMATION);
                return TRUE;
            }
            const int r = ckRowCount();
            m_pList->insertRow(r);
            m_pList->setItem(r, 0, new QTableWidgetItem);
            m_pList->setItem(r, 1, new QTableWidgetItem);
            m_pList->setCurrentCell(r, 0);
            // Opens the new name cell for typing at once, but not while the dialog is hidden, when
            // there is nothing to type into.
            if (isVisible()) m_pList->editItem(m_pList->item(r, 0));
            ckUpdateCounter();
            return TRUE;
        }
        case IDC_DELETE:
            // currentRow is -1 when no cell is current, and then nothing is removed.
            if (m_pList->currentRow() >= 0) m_pList->removeRow(m_pList->currentRow());
            ckUpdateCounter();
            return TRUE;
        case IDC_LOAD: {
            QStringList names, values;
            CqnAttrValue attr;
            // The rows are replaced, not added to, and only once ReadData has reported success;
            // otherwise the table keeps its contents.
            if (attr.ReadData(names, values, kMaxRows)) {
                m_pList->setRowCount(0);
                for (qsizetype i = 0; i < names.size(); ++i) {
                    m_pList->insertRow(int(i));
                    m_pList->setItem(int(i), 0, new QTableWidgetItem(names[i]));
                    m_pList->setItem(int(i), 1, new QTableWidgetItem(values.value(i)));
                }
                ckUpdateCounter();
            }
            return TRUE;
        }
        case IDC_SAVE: {
            QStringList names, values;
            ckRows(names, values);
            // One row without a name stops the whole save before WriteData is reached. Empty
            // values are accepted.
            for (const QString& n : names)
                if (n.isEmpty()) {
                    _ZilMessageBox(2125, MB_OK | MB_ICONEXCLAMATION);
                    return TRUE;
                }
            CqnAttrValue attr;
            attr.WriteData(names, values);
            return TRUE;
        }
        default: break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

void CDlgFileSearch::OnCancel() {
    // The settings are kept also when the search is cancelled.
    ckStore();
    EndDialog(IDCANCEL);
}

// Turns the form into conditions, runs the search and ends the dialog with the hits in
// m_candidates. Both early returns show a message and leave the dialog open with its contents,
// before any folder is walked or m_candidates is touched.
void CDlgFileSearch::OnOK() {
    CorFileSearch search;
    for (int kind = 0; kind < 4; ++kind) {
        const QString y = text(kDateIds[3 * kind]), m = text(kDateIds[3 * kind + 1]), d = text(kDateIds[3 * kind + 2]);
        search.SetDate(kind, &y, &m, &d);
    }
    QStringList names, values, propNames, propValues;
    ckRows(names, values);
    // Drops only rows blank in both cells; a row with just a name or just a value still counts as
    // a condition. Both lists grow together because SetPropList refuses lists of different length.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty() || !values[i].isEmpty()) {
            propNames << names[i];
            propValues << values[i];
        }
    search.SetPropList(propNames, propValues);
    const QString file = text(IDC_FILENAME), project = text(IDC_PROJECT), name = text(IDC_NAME),
                  comment = text(IDC_COMMENT);
    search.SetNameString(0, &file);
    search.SetNameString(1, &project);
    search.SetNameString(2, &name);
    search.SetNameString(3, &comment);
    uint32_t targets = 0;
    if (checked(IDC_TEXTS)) targets |= CorFileSearch::kTexts;
    if (checked(IDC_PARTS)) targets |= CorFileSearch::kPartsLists;
    if (checked(IDC_POINTERS)) targets |= CorFileSearch::kPointerTexts;
    if (checked(IDC_DIMS)) targets |= CorFileSearch::kDimensions;
    // One box covers two kinds of entity, block names and symbol names; the stored settings keep
    // just the block bit for it.
    if (checked(IDC_BLOCKS)) targets |= CorFileSearch::kBlockNames | CorFileSearch::kSymbolNames;
    QString words = text(IDC_WORDS);
    // A ticked target needs something to look for, and blanks alone don't count. Without a target
    // the words are not handed over at all, so text left in the disabled field has no effect.
    if (targets && words.trimmed().isEmpty()) {
        _ZilMessageBox(2108, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (targets) search.SetEntString(targets, &words);
    search.SetOptCap(checked(IDC_CASE) ? 0 : 1);
    search.SetOptZenHan(checked(IDC_WIDTH) ? 0 : 1);
    search.SetOptSubDir(checked(IDC_SUBDIR) ? 1 : 0);
    search.SetOptIntoBlk(checked(IDC_INTOBLK) ? 1 : 0);
    // IsValid also drops empty date ranges, so it has to run after the conditions are set and
    // before Search.
    if (!search.IsValid()) {
        _ZilMessageBox(2108, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // CorFileSearch gets the sub-folder option but works on a ready list, so the walk happens
    // here. Its result replaces the caller's candidates, using the ";" separated patterns: "*.a;
    // *.b" gives "*.a" and "*.b", the blank trimmed off.
    if (checked(IDC_SUBDIR)) {
        m_candidates.clear();
        QStringList patterns;
        for (const QString& p : m_strPattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << p.trimmed();
        collect(m_strBase, QString(), patterns, m_candidates, 0);
    }
    // Full paths: the process's working folder plays no part.
    QStringList paths, hits;
    for (const QString& c : m_candidates) paths << QDir(m_strBase).filePath(c);
    search.Search(paths, hits);
    m_candidates.clear();
    // Hits go back to names below m_strBase, the form the result dialog expects.
    for (const QString& h : hits) m_candidates << QDir(m_strBase).relativeFilePath(h);
    // No hit still ends with IDOK; the empty list is what tells Zilui_RunFileSearch to stop.
    if (m_candidates.isEmpty()) _ZilMessageBox(2164, MB_OK | MB_ICONINFORMATION);
    ckStore();
    EndDialog(IDOK);
}

// ---- CDlgFileSearchResult

CDlgFileSearchResult::CDlgFileSearchResult(QWidget* parent) : CqnDialog(IDD, parent) {}

// Moving the current row refreshes the preview and the labels, while activating an item counts as
// pressing OK.
void CDlgFileSearchResult::BuildTemplate() {
    setWindowTitle(QStringLiteral("ファイル検索結果"));
    auto* layout = new QHBoxLayout(this);
    m_pList = new QListWidget(this);
    tvui::SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setMinimumSize(280, 260);
    layout->addWidget(m_pList, 1);
    auto* right = new QVBoxLayout;
    m_pPicture = new CBtnThumbnailView(this);
    tvui::SetDlgCtrlID(m_pPicture, IDC_PICTURE);
    right->addWidget(m_pPicture);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [caption, id] : {std::pair{u"ﾊﾞｰｼﾞｮﾝ", IDC_REVISION}, std::pair{u"ﾌﾟﾛｼﾞｪｸﾄ", IDC_PROJECT},
                                      std::pair{u"図面名", IDC_NAME}, std::pair{u"作成日", IDC_CREATED},
                                      std::pair{u"更新日", IDC_UPDATED}, std::pair{u"ｺﾒﾝﾄ", IDC_COMMENT}}) {
        grid->addWidget(new QLabel(QString::fromUtf16(caption), this), row, 0);
        auto* v = new QLabel(this);
        v->setFrameShape(QFrame::StyledPanel);
        v->setMinimumWidth(140);
        tvui::SetDlgCtrlID(v, id);
        grid->addWidget(v, row++, 1);
    }
    right->addLayout(grid);
    auto* again = new QPushButton(QStringLiteral("再検索"), this);
    again->setAutoDefault(false);
    tvui::SetDlgCtrlID(again, IDC_AGAIN);
    right->addWidget(again);
    auto* buttons = new QDialogButtonBox(this);
    tvui::SetDlgCtrlID(buttons->addButton(QDialogButtonBox::Ok), IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), IDCANCEL);
    right->addWidget(buttons);
    layout->addLayout(right);
    QObject::connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) { ckShow(row); });
    QObject::connect(m_pList, &QListWidget::itemActivated, this, [this] { OnOK(); });
}

BOOL CDlgFileSearchResult::OnInitDialog() {
    CqnDialog::OnInitDialog();
    m_pList->addItems(m_names);
    if (!m_names.isEmpty()) {
        m_pList->setCurrentRow(0);
        // Fills the panel directly as well, since the list signals only a change of the current
        // row and sends nothing if row 0 was current already.
        ckShow(0);
    }
    return TRUE;
}

// The labels are emptied before anything is read, so a file that can't be read shows blanks and
// not the data of the one before it. A row outside m_names, such as -1 for no current row, also
// clears the picture.
void CDlgFileSearchResult::ckShow(int row) {
    const auto set = [this](int id, const QString& text) {
        if (QWidget* w = GetDlgItem(id)) tvui::SetCtrlText(w, text);
    };
    for (int id : {IDC_REVISION, IDC_PROJECT, IDC_NAME, IDC_CREATED, IDC_UPDATED, IDC_COMMENT}) set(id, QString());
    if (row < 0 || row >= m_names.size()) {
        m_pPicture->SetThumbnail(QString());
        return;
    }
    const QString path = QDir(m_strBase).filePath(m_names[row]);
    m_pPicture->SetThumbnail(path);
    CZlFileAtt att;
    std::string rev;
    // The attributes are loaded only after both file checks have passed, and the labels are filled
    // only if that load succeeds too.
    if (!IsZilDataFileType(path) || !IsZilDataFile(nullptr, path, 1, 1) || !_kLoadZlFileAtt(path, &att, nullptr, &rev))
        return;
    set(IDC_REVISION, QString::fromLocal8Bit(rev.c_str()));
    set(IDC_PROJECT, QString::fromUtf16(att.m_szProject));
    set(IDC_NAME, QString::fromUtf16(att.m_szName));
    set(IDC_COMMENT, QString::fromUtf16(att.m_szComment));
    set(IDC_CREATED, CKFileDialog::ckFormatDate(att.m_iCreated));
    set(IDC_UPDATED, CKFileDialog::ckFormatDate(att.m_iUpdated));
}

// Searching again closes the dialog with IDOK and nothing chosen, which the caller reads as a
// request for another round. IDCANCEL would end the whole search.
BOOL CDlgFileSearchResult::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED) && id == UINT(IDC_AGAIN)) {
        m_names.clear();
        m_chosen.clear();
        EndDialog(IDOK);
        return TRUE;
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

// Relies on list row i being m_names[i], so the list must not be sorted or filtered on its own.
// The chosen names come in list order, not in the order of clicking. With no row selected m_chosen
// stays empty, which leads to a new search just like the button.
void CDlgFileSearchResult::OnOK() {
    m_chosen.clear();
    for (int i = 0; i < m_pList->count(); ++i)
        if (m_pList->item(i)->isSelected()) m_chosen << m_names.value(i);
    EndDialog(IDOK);
}

// Returns the chosen files as full paths, or an empty list when either dialog is cancelled or the
// search finds nothing.
QStringList Zilui_RunFileSearch(QWidget* parent, const QString& base, const QStringList& candidates,
                                const QString& pattern) {
    for (int round = 0; round < 1000; ++round) {
        CDlgFileSearch search(parent);
        search.m_strBase = base;
        // Each round starts again from the caller's candidates, so a new search is not narrowed to
        // the previous hits. The dialog is new as well; earlier conditions reappear only through
        // the stored settings, if the remember box was ticked.
        search.m_candidates = candidates;
        search.m_strPattern = pattern;
        if (search.DoModal() != IDOK || search.m_candidates.isEmpty()) return {};
        CDlgFileSearchResult result(parent);
        result.m_strBase = base;
        result.m_names = search.m_candidates;
        if (result.DoModal() != IDOK) return {};
        if (result.m_chosen.isEmpty()) continue; // search again
        QStringList out;
        for (const QString& c : result.m_chosen) out << QDir(base).filePath(c);
        return out;
    }
    return {};
}
