/*
 * Lets the user fill a table of numbers and returns one row of it as a list of texts, with "?" for
 * a cell without a number. The table starts with one value column and grows through WindowProc,
 * which adds another when the last one is edited. A CSV file holds the table turned round: each
 * line is a column and its fields are the rows. OnOK fills the list given by Zilui_DlgParamDef,
 * which empties it again for any result other than OK.
 */
#include "ui/dialogs/param_def_dialog.h"

#include "db/core/str_field.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/dlu_rect.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"

#include <QPushButton>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr unsigned long kFileFlags = 0x2 | 0x4; // overwrite prompt, hide read-only

// The leading number of a field (leading blanks allowed, the rest ignored); false for none.
bool leadingCellNumber(const QString& field, double& out) {
    // "12mm" gives 12. Text without a leading number fails, and so do infinity, NaN and numbers
    // too large for a double; out is then left unchanged.
    const QByteArray bytes = field.toLatin1();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The shortest text that reads back to the same double.
QString shortest(double v) {
    // to_chars writes no closing zero, so the length comes from r.ptr. Adding 0.0 turns -0 into 0.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

} // namespace

CDlgParamDef::CDlgParamDef(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgParamDef::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"変数定義"));
    const tvui::DluMap d(font());
    m_pTable = new CkEditListCtrl(this);
    m_pTable->Create(WS_VISIBLE, CRect::fromQRect(d.rect(7, 7, 230, 161)), this, UINT(IDC_TABLE));
    m_pTable->SetMode(0, FALSE);
    m_pTable->SetInsertOnDblClk(FALSE);
    m_pTable->SetNotifyDblClk(TRUE);
    m_pTable->SetEditableCol(1, 0x7FFF);
    // Edits and double-clicks in the table come back to WindowProc as this message.
    m_pTable->SetNotifyMessage(kNotifyMsg);
    const struct {
        int id;
        const char16_t* text;
        int y;
    } buttons[] = {{IDOK, u"&OK", 7},
                   {IDCANCEL, u"ｷｬﾝｾﾙ(&C)", 25},
                   {IDC_ABORT, u"中止(&A)", 43},
                   {IDC_READ, u"読込み(&R)", 79},
                   {IDC_SAVE, u"保存(&S)", 97},
                   {IDHELP, u"ﾍﾙﾌﾟ(&H)", 154}};
    for (const auto& b : buttons) {
        auto* w = new QPushButton(QString::fromUtf16(b.text), this);
        w->setDefault(b.id == IDOK);
        w->setAutoDefault(false);
        tvui::SetDlgCtrlID(w, b.id);
        w->setGeometry(d.rect(243, b.y, 48, 14));
    }
    resize(d.rect(0, 0, 298, 175).size());
}

BOOL CDlgParamDef::OnInitDialog() {
    CqnDialog::OnInitDialog();
    // Six columns fit beside a reserve of 16 pixels: a table 376 pixels wide gives 60 each, and
    // never less than 20.
    m_nColWidth = std::max(20, (m_pTable->width() - 16) / 6);
    m_pTable->InsertColumn(0, QStringLiteral("No."), LVCFMT_RIGHT, m_nColWidth);
    m_pTable->InsertColumn(1, QStringLiteral("P1"), LVCFMT_RIGHT, m_nColWidth);
    for (int r = 0; r < kRows; ++r)
        m_pTable->InsertItem(r, QString::number(r + 1));
    // Counts the "No." column too, so it is also the index and the P number of the next column to
    // add.
    m_nColumns = 2;
    return TRUE;
}

void CDlgParamDef::addColumn() {
    m_pTable->InsertColumn(m_nColumns, QStringLiteral("P%1").arg(m_nColumns), LVCFMT_RIGHT, m_nColWidth);
    ++m_nColumns;
}

// " 3.50 mm" gives "3.5"; blank text, text starting with "?" and text without a leading number
// give "?".
QString CDlgParamDef::ckCellValue(const QString& text) {
    const QString t = text.trimmed();
    double v = 0.0;
    if (t.isEmpty() || t.startsWith(u'?') || !leadingCellNumber(t, v)) return QStringLiteral("?");
    return shortest(v);
}

// The dialog stays open when no row is selected or the selected row is empty. The number of values
// is set by the last column filled in any row: with P3 used elsewhere, a row holding only 5 in P1
// returns "5", "?", "?".
void CDlgParamDef::OnOK() {
    const int row = m_pTable->GetSelectedRow();
    if (row < 0) return;
    int n = 0;
    for (int c = 1; c < m_nColumns; ++c)
        for (int r = 0; r < m_pTable->GetItemCount(); ++r)
            if (!m_pTable->GetItemText(r, c).isEmpty()) n = c;
    if (n == 0) return;
    bool any = false;
    for (int c = 1; c <= n; ++c)
        any = any || !m_pTable->GetItemText(row, c).isEmpty();
    if (!any) return;
    if (m_pValues)
        for (int c = 1; c <= n; ++c)
            m_pValues->append(ckCellValue(m_pTable->GetItemText(row, c)));
    EndDialog(IDOK);
}

BOOL CDlgParamDef::ckReadFile(const QString& path) {
    QString text;
    // A file that cannot be read or is empty leaves the table as it was.
    if (!muLoadTxtFile(path, text) || text.isEmpty()) return FALSE;
    // Deleted from the right, so the remaining indexes stay valid; the "No." column is kept.
    while (m_nColumns > 1)
        m_pTable->DeleteColumn(--m_nColumns);
    m_nColumns = 1;
    text.remove(u'\r');
    const QStringList lines = text.split(u'\n');
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // A line break at the end of the file leaves an empty last piece, which must not become a
        // column.
        if (k == lines.size() - 1 && lines[k].isEmpty()) break;
        // Line k fills column k + 1: "1,2,3" on the first line puts 1, 2 and 3 into rows 1 to 3 of
        // P1. An empty line in between leaves its column empty, and fields beyond kRows are
        // ignored.
        const int col = int(k) + 1;
        while (m_nColumns <= col)
            addColumn();
        if (lines[k].isEmpty()) continue;
        const QStringList fields = lines[k].split(u',');
        for (int r = 0; r < fields.size() && r < kRows; ++r) {
            const QString f = fields[r];
            if (f.trimmed().startsWith(u'?')) {
                m_pTable->SetItemText(r, col, QStringLiteral("?"));
                continue;
            }
            double v = 0.0;
            // An empty field is no number either, so "1,,3" ends the reading after the 1.
            if (!leadingCellNumber(f, v)) {
                // A field that is no number ends the reading where it stands.
                m_pTable->update();
                return TRUE;
            }
            m_pTable->SetItemText(r, col, shortest(v));
        }
    }
    // Keeps the empty column on the right that WindowProc relies on for further input.
    addColumn();
    m_pTable->update();
    return TRUE;
}

// Writes every column down to the last row used anywhere, with "?" in the gaps. A table without
// numbers makes no file and still returns TRUE.
BOOL CDlgParamDef::ckSaveFile(const QString& path, BOOL unicode) {
    int rows = 0;
    for (int r = 0; r < m_pTable->GetItemCount(); ++r)
        for (int c = 1; c < m_nColumns; ++c)
            if (!m_pTable->GetItemText(r, c).isEmpty()) rows = r + 1;
    if (rows == 0) return TRUE;
    QString text;
    for (int c = 1; c < m_nColumns; ++c) {
        QStringList values;
        bool number = false;
        for (int r = 0; r < rows; ++r) {
            values << ckCellValue(m_pTable->GetItemText(r, c));
            number = number || values.back() != u"?";
        }
        // A column without a number gets no line, which also leaves out the empty column at the
        // right end.
        if (!number) continue;
        if (c != 1) text += QStringLiteral("\r\n");
        text += values.join(u',');
    }
    if (text.isEmpty()) return TRUE;
    if (!muSaveTxtFile(path, text, unicode ? 0 : 1)) {
        _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return FALSE;
    }
    return TRUE;
}

void CDlgParamDef::onRead() {
    CKFileDialog dlg(1, u"*.csv", m_strPath, kFileFlags, QStringLiteral(u"CSVﾌｧｲﾙ(*.csv)|*.csv||"), this);
    if (dlg.DoModal() != IDOK) return;
    ckReadFile(dlg.GetPathName());
}

void CDlgParamDef::onSave() {
    bool any = false;
    for (int r = 0; r < m_pTable->GetItemCount() && !any; ++r)
        for (int c = 1; c < m_nColumns && !any; ++c)
            any = !m_pTable->GetItemText(r, c).isEmpty();
    if (!any) return;
    CKFileDialog dlg(0, u"*.csv", m_strPath, kFileFlags,
                     QStringLiteral(u"CSVﾌｧｲﾙ(*.csv)|*.csv|CSVﾌｧｲﾙ(Unicode)(*.csv)|*.csv||"), this);
    if (dlg.DoModal() != IDOK) return;
    // The second filter is the Unicode one; filter indexes start at 1.
    ckSaveFile(dlg.GetPathName(), dlg.GetFilterIndex() == 2);
}

BOOL CDlgParamDef::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (int(id)) {
        case IDC_ABORT:
            // A result of its own, so the caller can tell abort from OK and Cancel.
            EndDialog(3);
            return TRUE;
        case IDC_READ:
            onRead();
            return TRUE;
        case IDC_SAVE:
            onSave();
            return TRUE;
        default:
            break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

LRESULT CDlgParamDef::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNotifyMsg) return CqnDialog::WindowProc(message, wParam, lParam);
    // lParam packs the cell as row * 65536 + column: 131075 is row 2, column 3. A negative value
    // means no cell.
    const int row = lParam < 0 ? -1 : int(lParam / 65536), col = lParam < 0 ? -1 : int(lParam % 65536);
    if (UINT(wParam) == KELN_DBLCLK && col == 0 && row >= 0) {
        // OnOK reads the selected row from the table, so a double-click on a row number has to
        // select it first.
        m_pTable->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        OnOK();
    } else if (UINT(wParam) == KELN_CHANGED && col == m_nColumns - 1 && col >= 1) {
        // Always an empty column right of the last edited one.
        addColumn();
    }
    return 1;
}

// Both pointers may be null. path is the starting path of the two file dialogs, and rows holds
// values only when the result is IDOK.
int Zilui_DlgParamDef(QStringList* rows, const QString* path, int cmdId) {
    (void)cmdId;
    if (rows) rows->clear();
    CDlgParamDef dlg(nullptr);
    if (path) dlg.m_strPath = *path;
    dlg.m_pValues = rows;
    const int result = dlg.DoModal();
    if (result != IDOK && rows) rows->clear();
    return result;
}
