/*
 * Edits the symbol catalogue through two dialogs, one for its groups and one for the items of a
 * single group. CDlgFoldProp shows a list row per group, keeps the colours in m_rowColours beside
 * the rows and replaces the catalogue's group array once OK has passed its checks. CDlgItemProp
 * copies the group's items, shows one copy at a time in its fields and writes the copies back on
 * OK. The catalogue and the symbol manager must be set from outside before either opens. Until OK
 * the catalogue's arrays stay untouched, and neither dialog saves the catalogue files.
 */
#include "ui/symbols/symbol_dialogs.h"

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/frame/file_list.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"
#include "ui/symbols/symbol_catalog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

bool isExistingFolder(const QString& path) { return QFileInfo(path).isDir(); }
bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

// Just the beginning of the text counts, without regard to case, so "https" matches too.
// ApplyCurrent accepts such links without looking for a file.
bool isLinkText(const QString& text) {
    return text.startsWith(QLatin1String("http"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
}

// Compares the part after the last dot, so the list holds extensions without one: "plan.v2.DXF"
// matches "dxf".
bool dlgHasExt(const QString& name, std::initializer_list<const char*> exts) {
    const QString ext = QFileInfo(name).suffix();
    for (const char* e : exts)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Red sits in the lowest byte: 0xFF9F7F gives RGB(127,159,255).
QString colourText(uint32_t c) {
    return QStringLiteral("RGB(%1,%2,%3)").arg(c & 0xff).arg((c >> 8) & 0xff).arg((c >> 16) & 0xff);
}

// Hands the widget back with its own type, so that creation and numbering fit in one expression.
// OnCommand, GetDlgItem and ShowDlgItem go by these numbers.
template <class W>
W* withCtrlId(W* w, int id) {
    tvui::SetDlgCtrlID(w, id);
    return w;
}

} // namespace

// ---------------------------------------------------------------- folders and catalogues

CDlgFoldProp::CDlgFoldProp(QWidget* parent) : CqnDialog(IDD, parent) {}

CDlgFoldProp::~CDlgFoldProp() = default;

void CDlgFoldProp::BuildTemplate() {
    setWindowTitle(QStringLiteral("フォルダの整理"));
    auto* top = new QVBoxLayout(this);
    m_pList = new CkEditListCtrlJ(this);
    m_pList->Create(WS_VISIBLE, CRect(0, 0, 560, 220), this, IDC_LIST);
    m_pList->setMinimumSize(560, 220);
    m_pList->SetMode(0, FALSE);
    m_pList->SetEditableCol(1, 3);
    m_pList->SetMaxTextLength(260);
    // m_rowColours goes by row number and nothing here would move its entries along with a dragged
    // row.
    m_pList->EnableDragRow(FALSE);
    const BYTE checks[] = {2};
    m_pList->EnableCheck(1, checks);
    // The list's reports arrive in WindowProc under this message.
    m_pList->SetNotifyMessage(kEditMsg);
    // Double clicks come here: text cells open their editor, the colour cell the chooser.
    m_pList->SetEditOnDblClk(FALSE);
    m_pList->SetNotifyDblClk(TRUE);
    top->addWidget(m_pList, 1);
    auto* row = new QHBoxLayout;
    tvui::AddDlgButtons(this, row, {{IDC_ADD, u"追加(&A)"}, {IDC_DELETE, u"削除(&D)"}}, IDOK);
    row->addStretch(1);
    tvui::AddDlgButtons(this, row, {{IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}}, IDOK);
    top->addLayout(row);
}

BOOL CDlgFoldProp::OnInitDialog() {
    CqnDialog::OnInitDialog();
    if (!m_pList) return TRUE;
    const int cx = QFontMetrics(m_pList->font()).horizontalAdvance(QStringLiteral("国"));
    // The list may not have its laid-out width yet when the dialog opens, so its minimum width is
    // the lower limit.
    const int client = std::max(m_pList->width(), m_pList->minimumWidth());
    const int bar = 16;
    // The columns together fill the list less 16 for a scroll bar. With cx = 12 and client = 560,
    // w3 is 144 and the colour column gets the remaining 252. With cx = 24 too little would
    // remain, so the colour column is fixed at 5 * cx = 120 and the folder column takes what is
    // left, 132.
    int w3 = 12 * cx, w4 = client - 24 * cx - bar - 4;
    if (client - 24 * cx - bar < 5) {
        w4 = 5 * cx;
        w3 = client - 17 * cx - bar - 4;
    }
    while (m_pList->GetHeaderCount() > 0) m_pList->DeleteColumn(0);
    m_pList->InsertColumn(0, QStringLiteral("表示"), LVCFMT_CENTER, 2 * cx + 4);
    m_pList->InsertColumn(1, QStringLiteral("名前"), LVCFMT_LEFT, 4 * cx);
    m_pList->InsertColumn(2, QStringLiteral("ｶﾀﾛｸﾞﾌｧｲﾙ名"), LVCFMT_LEFT, 6 * cx);
    m_pList->InsertColumn(3, QStringLiteral("ｶﾀﾛｸﾞﾌｧｲﾙ保存先"), LVCFMT_LEFT, w3);
    m_pList->InsertColumn(4, QStringLiteral("カラー"), LVCFMT_CENTER, w4);
    m_pList->DeleteAllItems();
    // Emptied together with the rows, because entry r must belong to row r.
    m_rowColours.clear();
    if (!m_pCatalog) return TRUE;
    for (const CkExGroupItem& g : std::as_const(m_pCatalog->m_arrGroups)) {
        const int r = m_pList->InsertItem(m_pList->GetItemCount(), QString());
        m_pList->SetCheck(r, 0, g.m_bShow ? 1 : 0);
        m_pList->SetItemText(r, 1, g.m_strTitle);
        m_pList->SetItemText(r, 2, g.m_strCatalog);
        m_pList->SetItemText(r, 3, g.m_strFolder);
        // The entry has to exist before setColourCell, which changes a stored colour but does not
        // add one.
        m_rowColours.insert(r, g.m_clrTab);
        setColourCell(r, g.m_clrTab);
    }
    return TRUE;
}

void CDlgFoldProp::setColourCell(int row, uint32_t colour) {
    if (row >= 0 && row < m_rowColours.size()) m_rowColours[row] = colour;
    m_pList->SetItemText(row, 4, colourText(colour));
}

// Cuts at the first dot, not the last: "parts.v2.csv" becomes "parts.csv", and "parts" becomes
// "parts.csv" as well.
QString CDlgFoldProp::CsvName(const QString& name) {
    const int dot = name.indexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".csv");
}

void CDlgFoldProp::OnAddRow() {
    if (!m_pCatalog || !m_pList) return;
    QString name, file;
    // Looks for a number whose title and file name are both free in the catalogue. The rows of the
    // list are not compared here; a clash with a typed name comes up in OnOK.
    for (; m_nNewCount < 1000; ++m_nNewCount) {
        name = QString::asprintf("新規%03d", m_nNewCount);
        file = name + QStringLiteral(".csv");
        const bool used = std::any_of(m_pCatalog->m_arrGroups.cbegin(), m_pCatalog->m_arrGroups.cend(),
                                      [&](const CkExGroupItem& g) { return g.m_strTitle == name || g.m_strCatalog == file; });
        if (!used) break;
    }
    const int r = m_pList->InsertItem(m_pList->GetItemCount(), QString());
    m_pList->SetCheck(r, 0, 1);
    m_pList->SetItemText(r, 1, name);
    m_pList->SetItemText(r, 2, file);
    m_pList->SetItemText(r, 3, QString());
    const uint32_t colour = 127 | (159 << 8) | (255u << 16);
    m_rowColours.insert(r, colour);
    setColourCell(r, colour);
    // Moves on past the number just used, since the new row is not in the catalogue yet and the
    // search would find the same name again.
    ++m_nNewCount;
}

void CDlgFoldProp::OnChooseColour(int row) {
    if (!m_pList || row < 0 || row >= m_rowColours.size()) return;
    const uint32_t old = m_rowColours.at(row);
    std::optional<DWORD> chosen;
    // The outer optional tells whether a prepared answer exists, the inner one whether it chose a
    // colour. An empty inner value therefore counts as a cancelled chooser and does not open the
    // real one.
    if (const std::optional<std::optional<DWORD>> scripted = plat::answerColorChoose({this, DWORD(old)})) {
        chosen = *scripted;
    } else {
        // QColor takes red, green and blue separately, so the packed value is split here and put
        // together again with red lowest.
        const QColor c = QColorDialog::getColor(QColor(int(old & 0xff), int((old >> 8) & 0xff), int((old >> 16) & 0xff)), this);
        if (c.isValid()) chosen = DWORD(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    if (chosen && *chosen != old) setColourCell(row, uint32_t(*chosen));
}

void CDlgFoldProp::OnDeleteRow() {
    const int r = m_pList ? m_pList->GetSelectedRow() : -1;
    if (r < 0) return;
    // Row and colour go together, or the rows below would show and save the colour of their
    // neighbour. The catalogue's group stays until OnOK.
    m_pList->DeleteItem(r);
    if (r < m_rowColours.size()) m_rowColours.removeAt(r);
}

// Runs after a cell's editor has closed. A file name is brought to its .csv form at once; a folder
// must exist unless it is empty, which stands for the master folder. Titles are not checked until
// OnOK.
void CDlgFoldProp::OnCellEdited(int row, int col) {
    if (!m_pList || row < 0 || row >= m_pList->GetItemCount()) return;
    const QString text = m_pList->GetItemText(row, col);
    if (col == 2) {
        const QString csv = CsvName(text);
        if (csv != text) m_pList->SetItemText(row, 2, csv);
    } else if (col == 3 && !text.isEmpty() && !isExistingFolder(text)) {
        plat::messageBox(QStringLiteral("指定したフォルダは存在しません"), MB_OK);
        // Posted rather than called, so the editor opens again after the list has finished
        // reporting that it closed. Row and column share one number: row 3, column 3 is 3 * 65536
        // + 3 = 196611, which WindowProc splits again.
        tvui::PostMessage(this, kReopenMsg, 0, LPARAM(row) * 65536 + col);
    }
}

// Collects and checks all rows before it touches the catalogue, so a return with a message leaves
// the catalogue as it was and the dialog open.
void CDlgFoldProp::OnOK() {
    if (!m_pCatalog || !m_pList) return EndDialog(IDOK);
    m_pList->GetModify(); // an open editor gives its text first
    QList<CkExGroupItem> rows;
    for (int r = 0; r < m_pList->GetItemCount(); ++r) {
        CkExGroupItem g;
        g.m_nOrder = r + 1;
        g.m_bShow = m_pList->GetCheck(r, 0) ? 1 : 0;
        g.m_strTitle = m_pList->GetItemText(r, 1);
        g.m_strCatalog = CsvName(m_pList->GetItemText(r, 2));
        g.m_strFolder = m_pList->GetItemText(r, 3);
        g.m_clrTab = RowColour(r);
        // Checked again, because the user can leave the reopened editor without correcting the
        // folder.
        if (!g.m_strFolder.isEmpty() && !isExistingFolder(g.m_strFolder)) {
            plat::messageBox(QStringLiteral("指定したフォルダは存在しません"), MB_OK);
            m_pList->EditItem(r, 3);
            return;
        }
        rows.append(g);
    }
    // Compares each pair of rows by the rule that FindGroup uses: the same title, or the same
    // content file in the same folder.
    for (int a = 0; a < rows.size(); ++a)
        for (int b = a + 1; b < rows.size(); ++b)
            if (rows[a].m_strTitle == rows[b].m_strTitle
                || (rows[a].m_strCatalog == rows[b].m_strCatalog && rows[a].m_strFolder == rows[b].m_strFolder)) {
                plat::messageBox(QStringLiteral("名前またはカタログファイルが重複しています"), MB_OK);
                return;
            }
    // A group without a row of the same file and folder is removed (a changed folder counts
    // as a removal and an addition).
    QList<int> removed;
    for (int g = 0; g < m_pCatalog->m_arrGroups.size(); ++g) {
        const CkExGroupItem& old = m_pCatalog->m_arrGroups.at(g);
        const bool kept = std::any_of(rows.cbegin(), rows.cend(), [&](const CkExGroupItem& r) {
            return r.m_strCatalog == old.m_strCatalog && r.m_strFolder == old.m_strFolder;
        });
        if (!kept) {
            removed.append(g);
            // Has to run while g is still the group's index in the catalogue; RemoveGroup below
            // shifts the indexes.
            if (m_pSymbMan) m_pSymbMan->DelAllItemTmpThumnailFile(g);
        }
    }
    if (!removed.isEmpty() && m_pSymbMan) {
        // One answer applies to all the groups removed.
        const bool deleteFiles =
            plat::messageBox(QStringLiteral("削除したフォルダのカタログファイルも削除しますか"), MB_YESNO) == IDYES;
        // From the highest index down, so that the remaining ones stay valid: for 1 and 3,
        // removing 1 first would turn the old group 3 into group 2.
        for (int i = int(removed.size()) - 1; i >= 0; --i) m_pCatalog->RemoveGroup(removed.at(i), deleteFiles);
    }
    m_pCatalog->m_arrGroups = rows;
    // Set on every accepted OK, even when no row was edited.
    m_bChanged = 1;
    EndDialog(IDOK);
}

BOOL CDlgFoldProp::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED && int(id) == IDC_ADD) {
        OnAddRow();
        return TRUE;
    }
    if (code == BN_CLICKED && int(id) == IDC_DELETE) {
        OnDeleteRow();
        return TRUE;
    }
    return CqnDialog::OnCommand(id, code, control);
}

LRESULT CDlgFoldProp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEditMsg) {
        if (wParam == KELN_EDITCLOSE) OnCellEdited(int(lParam / 65536), int(lParam % 65536));
        if (wParam == KELN_DBLCLK) {
            // Undoes the row * 65536 + column packing. The colour column opens the chooser and
            // columns 1 to 3 their editor; a double click on the check column does nothing more.
            const int row = int(lParam / 65536), col = int(lParam % 65536);
            if (col == 4) OnChooseColour(row);
            else if (col >= 1 && col <= 3 && m_pList) m_pList->EditItem(row, col);
        }
        return 1;
    }
    if (message == kReopenMsg) {
        if (m_pList) m_pList->EditItem(int(lParam / 65536), int(lParam % 65536));
        return 1;
    }
    return CqnDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- items

CDlgItemProp::CDlgItemProp(QWidget* parent) : CqnDialog(IDD, parent) {}

CDlgItemProp::~CDlgItemProp() = default;

void CDlgItemProp::BuildTemplate() {
    setWindowTitle(QStringLiteral("プロパティ"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The three helpers place their control in the current grid row and do not advance it; the
    // code below raises row once the line is complete.
    const auto label = [&](const QString& text, int id = -1) {
        auto* l = new QLabel(text, this);
        if (id >= 0) tvui::SetDlgCtrlID(l, id);
        grid->addWidget(l, row, 0);
        return l;
    };
    const auto edit = [&](int id) {
        auto* e = withCtrlId(new QLineEdit(this), id);
        grid->addWidget(e, row, 1);
        return e;
    };
    const auto browse = [&](int id) {
        auto* b = withCtrlId(new QPushButton(QStringLiteral("参照..."), this), id);
        grid->addWidget(b, row, 2);
    };
    label(QStringLiteral("アイテム:"));
    m_pItems = withCtrlId(new QComboBox(this), IDC_ITEM);
    grid->addWidget(m_pItems, row++, 1, 1, 2);
    label(QStringLiteral("表示順:"), IDC_LABEL_ORDER);
    m_pOrder = edit(IDC_ORDER);
    ++row;
    label(QStringLiteral("投影図:"), IDC_LABEL_VIEW);
    m_pView = withCtrlId(new QComboBox(this), IDC_VIEW);
    // The position in the box is the view number itself, which loadFields and ApplyCurrent rely
    // on.
    for (int v = 0; v < 10; ++v) m_pView->addItem(CkExFileListCtrl::ViewName(v));
    grid->addWidget(m_pView, row++, 1);
    label(QStringLiteral("表示名:"));
    m_pName = edit(IDC_NAME);
    ++row;
    label(QStringLiteral("仮想尺度:"), IDC_LABEL_SCALE);
    m_pScale = edit(IDC_SCALE);
    ++row;
    label(QStringLiteral("登録ディレクトリ:"));
    m_pFolder = edit(IDC_FOLDER);
    browse(IDC_BROWSE_FOLDER);
    ++row;
    m_pParamLabel = label(QStringLiteral("DXFパラメータ:"), IDC_PARAM_LABEL);
    m_pParam = edit(IDC_PARAM);
    browse(IDC_BROWSE_PARAM);
    ++row;
    label(QStringLiteral("画像ファイル:"));
    m_pImage = edit(IDC_IMAGE);
    browse(IDC_BROWSE_IMAGE);
    ++row;
    m_pLinkNo = withCtrlId(new QComboBox(this), IDC_LINKNO);
    for (int l = 1; l <= 5; ++l) m_pLinkNo->addItem(QStringLiteral("リンク先%1").arg(l));
    grid->addWidget(m_pLinkNo, row, 0);
    m_pLink = edit(IDC_LINK);
    browse(IDC_BROWSE_LINK);
    ++row;
    m_pShow = withCtrlId(new QCheckBox(QStringLiteral("表示"), this), IDC_SHOW);
    grid->addWidget(m_pShow, row++, 1);
    m_pPreview = withCtrlId(new QLabel(this), IDC_PREVIEW);
    m_pPreview->setFixedSize(128, 102);
    m_pPreview->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_pPreview, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    tvui::AddDlgButtons(this, buttons, {{IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}}, IDOK);
    grid->addLayout(buttons, row, 0, 1, 3);
    // The signal also comes when code changes the index, so m_bSwitching marks those changes and
    // keeps the handlers for the user's own choices.
    QObject::connect(m_pItems, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bSwitching) OnItemChange();
    });
    QObject::connect(m_pLinkNo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bSwitching) OnLinkNoChange();
    });
}

BOOL CDlgItemProp::OnInitDialog() {
    CqnDialog::OnInitDialog();
    m_copies.clear();
    m_marks.clear();
    // With no current entry, ApplyCurrent returns at once in the OnItemChange call below;
    // otherwise it would take the still blank fields for edits.
    m_nCurEntry = -1;
    m_nCurIndex = -1;
    m_bSwitching = true;
    m_pItems->clear();
    int first = 0;
    if (m_pSymbMan && m_pCatalog) {
        for (int i = 0; i < m_pCatalog->m_arrParts.size(); ++i) {
            const CkExPartsItem& it = m_pCatalog->m_arrParts.at(i);
            if (it.m_nGroup != m_nGroup) continue;
            // A command shows without its suffix: "Line(CMD12)" appears as "Line".
            const QString text = it.m_nCmdID > 0 ? it.m_strFile.section(QLatin1Char('('), 0, 0) : it.m_strFile;
            // m_nFirstItem is an index into the catalogue's items, not into the box. If it names
            // no item of this group, the first entry is selected.
            if (i == m_nFirstItem) first = m_pItems->count();
            // The box entry, m_copies and m_marks run in parallel; the entry's data holds the
            // item's place in the catalogue, where OnOK writes back.
            m_pItems->addItem(text, i);
            m_copies.append(it);
            m_marks.append(0);
        }
    }
    m_pItems->setCurrentIndex(m_pItems->count() > 0 ? first : -1);
    m_bSwitching = false;
    // Called by hand, since the signal was held back while the box was filled.
    OnItemChange();
    return TRUE;
}

void CDlgItemProp::loadFields() {
    // Without this flag, setting the link number back to 0 would run OnLinkNoChange, which would
    // store the previous item's link text in the item now being loaded.
    m_bSwitching = true;
    m_nLinkNo = 0;
    m_pLinkNo->setCurrentIndex(0);
    if (m_nCurEntry < 0) {
        m_pOrder->setText(QStringLiteral("1"));
        m_pView->setCurrentIndex(0);
        for (QLineEdit* e : {m_pName, m_pFolder, m_pImage, m_pParam, m_pScale, m_pLink}) e->clear();
        m_pShow->setChecked(false);
    } else {
        const CkExPartsItem& c = m_copies.at(m_nCurEntry);
        // Orders count from 0 in the record and from 1 on screen; ApplyCurrent subtracts the 1
        // again.
        m_pOrder->setText(QString::number(c.m_nOrder + 1));
        m_pView->setCurrentIndex(std::clamp(c.m_nView, 0, 9));
        m_pName->setText(c.m_strName);
        m_pFolder->setText(c.m_strFolder);
        m_pImage->setText(c.m_strImage);
        m_pParam->setText(c.m_strParam);
        m_pScale->setText(QStringLiteral("%1/%2").arg(c.m_nScaleNum).arg(c.m_nScaleDen));
        m_pShow->setChecked(c.m_bShow != 0);
        m_pLink->setText(c.m_strLink[0]);
    }
    m_pLink->setModified(false);
    m_bSwitching = false;
}

// Fits the controls to the kind of item. A file has a view and a scale and no preview; a command
// or program has a preview in their place. The folder can be edited for files and programs, not
// for commands.
void CDlgItemProp::showKind() {
    if (m_nCurEntry < 0) {
        for (int id : {IDC_BROWSE_PARAM, IDC_LABEL_VIEW, IDC_LABEL_SCALE, IDC_SCALE, IDC_VIEW}) ShowDlgItem(UINT(id), FALSE);
        return;
    }
    const CkExPartsItem& c = m_copies.at(m_nCurEntry);
    if (c.m_nCmdID == 0) {
        for (int id : {IDC_BROWSE_PARAM, IDC_LABEL_ORDER, IDC_LABEL_VIEW, IDC_LABEL_SCALE, IDC_ORDER, IDC_SCALE, IDC_VIEW})
            ShowDlgItem(UINT(id), TRUE);
        EnableDlgItem(UINT(IDC_FOLDER), TRUE);
        EnableDlgItem(UINT(IDC_BROWSE_FOLDER), TRUE);
        // The parameter file applies to dxf and dwg items, so its field and button are disabled
        // for other files.
        const bool dxf = dlgHasExt(c.m_strFile, {"dxf", "dwg"});
        EnableDlgItem(UINT(IDC_PARAM), dxf);
        EnableDlgItem(UINT(IDC_BROWSE_PARAM), dxf);
        EnableDlgItem(UINT(IDC_SCALE), dlgHasExt(c.m_strFile, {"syd", "syw", "sy3", "tif", "jpg", "jpeg", "bmp"}));
        m_pPreview->hide();
        m_pPreview->clear();
        m_pParamLabel->setText(QStringLiteral("DXFパラメータ:"));
    } else {
        for (int id : {IDC_BROWSE_PARAM, IDC_LABEL_VIEW, IDC_LABEL_SCALE, IDC_SCALE, IDC_VIEW}) ShowDlgItem(UINT(id), FALSE);
        const bool program = c.m_nCmdID < 0;
        for (int id : {IDC_FOLDER, IDC_BROWSE_FOLDER, IDC_PARAM}) EnableDlgItem(UINT(id), program);
        QPixmap pm;
        const QString src = m_pSymbMan ? m_pSymbMan->GetItemThumnailSrcPath(-1, &c) : QString();
        if (m_pSymbMan && m_pSymbMan->FileList())
            pm = QPixmap::fromImage(m_pSymbMan->FileList()->MakeIconPicture(src, c.m_nCmdID, m_pPreview->size()));
        m_pPreview->setPixmap(pm);
        m_pPreview->show();
        m_pParamLabel->setText(QStringLiteral("パラメータ:"));
    }
}

// Reads "num/den" and returns false for a negative numerator or a denominator below 1. Text that
// is no number counts as 1 and a missing denominator is 1: "1/50" gives 1 and 50, "2" gives 2 and
// 1, "abc" gives 1 and 1, and "1/0" is refused.
bool CDlgItemProp::ParseScale(const QString& text, int& num, int& den) {
    // "0/0" is what an item without a scale of its own shows: it stays without one.
    if (text.trimmed() == QLatin1String("0/0")) {
        num = den = 0;
        return true;
    }
    const QStringList parts = text.split(QLatin1Char('/'));
    bool ok = false;
    num = parts.value(0).trimmed().toInt(&ok);
    if (!ok) num = 1;
    den = parts.size() > 1 ? parts.at(1).trimmed().toInt(&ok) : 1;
    if (parts.size() > 1 && !ok) den = 1;
    return num >= 0 && den > 0;
}

// Takes the fields over into the current copy. Returns 0 when they were accepted or unchanged,
// otherwise the number of the control at fault, which the caller gives the focus. The copy is not
// changed unless every check passes. A refused scale shows no message here, the other refusals do.
int CDlgItemProp::ApplyCurrent() {
    if (m_nCurEntry < 0 || m_nCurEntry >= m_copies.size()) return 0;
    CkExPartsItem& c = m_copies[m_nCurEntry];
    int num = 1, den = 1;
    if (!ParseScale(m_pScale->text(), num, den)) return IDC_SCALE;
    const int linkNo = std::clamp(m_nLinkNo, 0, 4);
    const QString folder = m_pFolder->text(), image = m_pImage->text(), link = m_pLink->text(),
                  param = m_pParam->text(), name = m_pName->text();
    const QString missing = QStringLiteral("指定したフォルダまたはファイルが存在しません");
    if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        plat::messageBox(missing, MB_OK);
        return IDC_FOLDER;
    }
    if (!image.isEmpty() && !isFile(image)) {
        plat::messageBox(missing, MB_OK);
        return IDC_IMAGE;
    }
    if (!link.isEmpty() && !isLinkText(link) && !isFile(link)) {
        plat::messageBox(missing, MB_OK);
        return IDC_LINK;
    }
    // Just a file's parameter is a path; for programs and commands the field holds arguments or
    // text and is taken as it is.
    if (c.m_nCmdID == 0 && !param.isEmpty() && !isFile(param)) {
        plat::messageBox(missing, MB_OK);
        return IDC_PARAM;
    }
    const int order = std::max(m_pOrder->text().toInt(), 1) - 1;
    const int view = std::max(m_pView->currentIndex(), 0);
    const int show = m_pShow->isChecked() ? 1 : 0;
    // Unchanged fields leave m_bModified alone and skip the search for the item's file below.
    if (order == c.m_nOrder && view == c.m_nView && num == c.m_nScaleNum && den == c.m_nScaleDen
        && name == c.m_strName && folder == c.m_strFolder && image == c.m_strImage
        && link == c.m_strLink[size_t(linkNo)] && param == c.m_strParam && show == c.m_bShow)
        return 0;
    // Remembers the order from before the first move, plus 1 so that 0 can mean "not moved": an
    // item first at order 4 gets the mark 5. Later moves keep that mark.
    if (order != c.m_nOrder && m_marks[m_nCurEntry] == 0) m_marks[m_nCurEntry] = uint32_t(c.m_nOrder + 1);
    CkExPartsItem next = c;
    next.m_nOrder = order;
    next.m_nView = view;
    next.m_nScaleNum = num;
    next.m_nScaleDen = den;
    next.m_strName = name;
    next.m_strFolder = folder;
    next.m_strImage = image;
    next.m_strLink[size_t(linkNo)] = link;
    next.m_strParam = param;
    next.m_bShow = show;
    // The path depends on the new folder, so it is tested on next before the copy is replaced.
    // Commands have no file and are left out.
    if (next.m_nCmdID <= 0 && m_pSymbMan && !isFile(m_pSymbMan->GetItemPathName(-1, &next))) {
        plat::messageBox(QStringLiteral("指定した登録ディレクトリにファイル「") + next.m_strFile + QStringLiteral("」が存在しません"),
                         MB_OK);
        return IDC_FOLDER;
    }
    c = next;
    m_bModified = 1;
    return 0;
}

void CDlgItemProp::OnItemChange() {
    if (m_pSymbMan && m_pCatalog) {
        // m_nCurEntry still names the item being left, so its edits are applied first. If they are
        // refused the box goes back to that item, with the flag set so that this does not call the
        // handler again.
        if (const int bad = ApplyCurrent()) {
            m_bSwitching = true;
            m_pItems->setCurrentIndex(m_nCurEntry);
            m_bSwitching = false;
            if (QWidget* w = GetDlgItem(bad)) w->setFocus();
            return;
        }
    }
    const int entry = m_pItems->currentIndex();
    m_nCurEntry = entry;
    m_nCurIndex = entry >= 0 ? m_pItems->itemData(entry).toInt() : -1;
    loadFields();
    showKind();
}

// Stores the text of the link being left and shows the one chosen. ApplyCurrent compares just the
// link on display, so a change to another one must set m_bModified here or OnOK would not write it
// back.
void CDlgItemProp::OnLinkNoChange() {
    const int next = m_pLinkNo->currentIndex();
    if (m_nCurEntry < 0) {
        m_nLinkNo = 0;
        m_pLink->clear();
        return;
    }
    CkExPartsItem& c = m_copies[m_nCurEntry];
    const int prev = std::clamp(m_nLinkNo, 0, 4);
    if (c.m_strLink[size_t(prev)] != m_pLink->text()) {
        c.m_strLink[size_t(prev)] = m_pLink->text();
        m_bModified = 1;
    }
    m_nLinkNo = std::clamp(next, 0, 4);
    m_pLink->setText(c.m_strLink[size_t(m_nLinkNo)]);
    ShowDlgItem(UINT(IDC_BROWSE_LINK), TRUE);
    m_pLink->setModified(false);
}

void CDlgItemProp::OnOK() {
    if (const int bad = ApplyCurrent()) {
        if (QWidget* w = GetDlgItem(bad)) w->setFocus();
        return;
    }
    if (m_bModified && m_pCatalog) {
        // By order; for equal orders an item moved to a larger number goes after the other
        // and one moved to a smaller number before it.
        QList<int> perm(m_copies.size());
        std::iota(perm.begin(), perm.end(), 0);
        // Ranks items that share an order: 1 when moved up in number, -1 when moved down, 0 when
        // not moved or back at the old order. In A, B, C, D with A set to order 2, A and C both
        // have 2 and A ranks later, giving B, C, A, D. With D set to order 1 instead, D comes
        // before B.
        const auto tie = [&](int e) {
            if (!m_marks[e]) return 0;
            const int old = int(m_marks[e]) - 1;
            return m_copies[e].m_nOrder > old ? 1 : (m_copies[e].m_nOrder < old ? -1 : 0);
        };
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            if (m_copies[a].m_nOrder != m_copies[b].m_nOrder) return m_copies[a].m_nOrder < m_copies[b].m_nOrder;
            return tie(a) < tie(b);
        });
        for (int j = 0; j < perm.size(); ++j) {
            CkExPartsItem item = m_copies[perm[j]];
            // The sorted items are numbered from 0 without gaps, which also settles orders typed
            // beyond the end of the group.
            item.m_nOrder = j;
            // The j-th item goes to the j-th place this group had in the catalogue, so the group
            // is rearranged within its own places and other groups' items stay where they are.
            const int index = m_pItems->itemData(j).toInt();
            if (index >= 0 && index < m_pCatalog->m_arrParts.size()) m_pCatalog->m_arrParts[index] = item;
        }
    }
    EndDialog(IDOK);
}

// An empty string when nothing was chosen, which the callers take as no change.
QString CDlgItemProp::browseFile(const QString& start, const QStringList& filters) {
    plat::FileChooseRequest req;
    req.owner = this;
    req.initialPath = start;
    req.filters = filters;
    const auto answer = plat::chooseFiles(req);
    return answer && !answer->files.isEmpty() ? answer->files.first() : QString();
}

// Like the other browse handlers, this fills the edit field and no more; the path reaches the copy
// through ApplyCurrent, on OK or when another item is chosen.
void CDlgItemProp::OnBrowseFolder() {
    plat::FolderBrowseRequest req;
    req.owner = this;
    req.initialFolder = m_pFolder->text();
    const QString f = plat::browseForFolder(req);
    if (!f.isEmpty() && f != m_pFolder->text()) {
        m_pFolder->setText(f);
        m_bModified = 1;
    }
}

void CDlgItemProp::OnBrowseImage() {
    const QString f = browseFile(m_pImage->text(),
                                 {QStringLiteral("Tagged Image File Format (*.tif)"), QStringLiteral("JPEG (*.jpg)"),
                                  QStringLiteral("Windowsﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"), QStringLiteral("T-Vane Celest ﾌｧｲﾙ (*.tvg)"),
                                  QStringLiteral("T-Vane Brandel ﾌｧｲﾙ (*.piw)"), QStringLiteral("DXF ﾌｧｲﾙ (*.dxf)"),
                                  QStringLiteral("DWG ﾌｧｲﾙ (*.dwg)"), QStringLiteral("Celest ｼﾝﾎﾞﾙ ﾌｧｲﾙ (*.syd)"),
                                  QStringLiteral("Brandel ｼﾝﾎﾞﾙ ﾌｧｲﾙ (*.syw)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    if (!f.isEmpty() && f != m_pImage->text()) {
        m_pImage->setText(f);
        m_bModified = 1;
    }
}

void CDlgItemProp::OnBrowseLink() {
    const QString f = browseFile(m_pLink->text(), {QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    if (!f.isEmpty() && f != m_pLink->text()) {
        m_pLink->setText(f);
        m_bModified = 1;
    }
}

void CDlgItemProp::OnBrowseParam() {
    const QString f = browseFile(m_pParam->text(),
                                 {QStringLiteral("DXFﾊﾟﾗﾒｰﾀ ﾌｧｲﾙ (*.pry)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    if (!f.isEmpty() && f != m_pParam->text()) {
        m_pParam->setText(f);
        m_bModified = 1;
    }
}

BOOL CDlgItemProp::OnCommand(UINT id, UINT code, QWidget* control) {
    // Other commands go on to the base class.
    if (code == BN_CLICKED) {
        switch (int(id)) {
        case IDC_BROWSE_FOLDER: OnBrowseFolder(); return TRUE;
        case IDC_BROWSE_IMAGE: OnBrowseImage(); return TRUE;
        case IDC_BROWSE_LINK: OnBrowseLink(); return TRUE;
        case IDC_BROWSE_PARAM: OnBrowseParam(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCommand(id, code, control);
}
