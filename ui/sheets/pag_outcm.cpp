/*
 * Edits a fixed number of external commands, one list row each, with an icon switch, a name and a
 * quoted command line. OnReset fills the rows from m_cmd; edits come back through WindowProc, are
 * checked there, and are checked again by OnKillActive before the page is left; OnApply then moves
 * the rows into m_cmd and writes them. m_strAccepted keeps the last accepted line of each row, to
 * which a rejected edit falls back, and m_bRefuse records a refusal. List rows count from 0, the
 * commands in m_cmd from 1.
 */
#include "ui/sheets/pag_outcm.h"

#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// Shown behind the name of a command that has no line. It exists only in the list: it is removed
// before a name is measured, compared or stored.
const QString kOutcmUnregistered = QStringLiteral(u"(未登録)");

// A file name whose extension is missing taken as ".exe".
QString withExeSuffix(const QString& name) {
    // Below 1 covers both no dot (-1) and a leading dot (0): "tool" becomes "tool.exe" and ".tool"
    // becomes ".tool.exe", while "tool.com" stays.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 1 ? name + QStringLiteral(".exe") : name;
}

} // namespace

CPagOutcmCustomize::CPagOutcmCustomize() : CqnPropertyPage(26128, 0) { SetCaption(QStringLiteral(u"外部ｺﾏﾝﾄﾞ")); }

CPagOutcmCustomize::~CPagOutcmCustomize() = default;

// Returns the text between the first two quotes: for "C:\a b\x.exe" /s the quotes stand at 0 and
// 13, so the 12 characters from 1 on are taken and the argument is dropped. The result is empty
// for a missing quote and also for an empty pair, so callers that must tell these apart look for
// the quotes themselves.
QString CPagOutcmCustomize::ckQuotedPath(const QString& line) {
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char('"'), first + 1);
    return second < 0 ? QString() : line.mid(first + 1, second - first - 1);
}

// Can be applied again and again: with a line every marker is removed, without one the marker is
// added unless it is already there. "Calc" without a line gives "Calc(未登録)", and an empty name
// gives the marker alone.
QString CPagOutcmCustomize::ckMarkedName(const QString& name, const QString& line) {
    QString n = name;
    if (!line.isEmpty()) return n.remove(kOutcmUnregistered);
    return n.contains(kOutcmUnregistered) ? n : n + kOutcmUnregistered;
}

// Returns 1 for an acceptable line; otherwise it shows a message and returns 0. An empty line is
// acceptable, since it simply leaves the command unregistered.
int CPagOutcmCustomize::ckCheckCmdLine(const QString& line) {
    if (line.isEmpty()) return 1;
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    if (first < 0 || line.indexOf(QLatin1Char('"'), first + 1) < 0) {
        _ZilMessageBox(2160, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const QString path = ckQuotedPath(line);
    const QFileInfo program(path);
    const QFileInfo own(QCoreApplication::applicationFilePath());
    // The program itself, by its name or as the same file under another name.
    const bool sameName =
        !own.fileName().isEmpty() && withExeSuffix(program.fileName()).compare(withExeSuffix(own.fileName()), Qt::CaseInsensitive) == 0;
    // canonicalFilePath resolves links, so a link to this program is recognised too. It is empty
    // for a file that does not exist, and the tests before the comparison keep two empty paths
    // from counting as equal.
    const bool sameFile = program.exists() && !program.canonicalFilePath().isEmpty() &&
                          program.canonicalFilePath() == own.canonicalFilePath();
    if (sameName || sameFile) {
        _ZilMessageBoxEx(3066, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path), qUtf16Printable(own.fileName()));
        return 0;
    }
    QFile file(path);
    // isFile turns away folders, and opening shows that the file can really be read. The file
    // closes itself when the function returns.
    if (path.isEmpty() || !program.isFile() || !file.open(QIODevice::ReadOnly)) {
        _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return 0;
    }
    return 1;
}

// False while the focus is on the Cancel button of the sheet. Moving there can close an open
// editor and report its text, and a user who is leaving should not be stopped by messages about
// it.
bool CPagOutcmCustomize::checksWanted() const {
    QWidget* focus = QApplication::focusWidget();
    return !(focus && tvui::GetDlgCtrlID(focus) == IDCANCEL && parentWidget() && parentWidget()->isAncestorOf(focus));
}

// Passes a line unchecked when checksWanted says no, so 1 does not prove that the program exists.
int CPagOutcmCustomize::checkRow(const QString& line) const {
    if (!checksWanted()) return 1;
    return ckCheckCmdLine(line);
}

void CPagOutcmCustomize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    m_pList = new CkEditListCtrlJ(this);
    m_pList->Create(WS_VISIBLE, CRect(0, 0, 460, 230), this, IDC_LIST);
    m_pList->setMinimumSize(460, 230);
    m_pList->SetMode(0, FALSE);
    m_pList->SetEditableCol(2, 3);
    m_pList->EnableDragRow(FALSE);
    const BYTE checks[] = {0, 2};
    m_pList->EnableCheck(2, checks);
    // From here on the list reports clicks and finished edits to WindowProc under this message
    // number.
    m_pList->SetNotifyMessage(kNotifyMsg);
    g->addWidget(m_pList, 0, 0, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // Otherwise Enter in the dialog could press this button and open the file dialog.
    browse->setAutoDefault(false);
    tvui::SetDlgCtrlID(browse, IDC_BROWSE);
    g->addWidget(browse, 1, 1);
    g->setColumnStretch(0, 1);
}

BOOL CPagOutcmCustomize::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    if (m_pList) {
        const int w = QFontMetrics(m_pList->font()).horizontalAdvance(QStringLiteral(u"国"));
        // The list may not have been laid out yet, so its minimum width serves as the lower bound.
        const int client = std::max(m_pList->width(), m_pList->minimumWidth());
        const int scroll = m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_pList->InsertColumn(0, QStringLiteral(u"No．"), LVCFMT_LEFT, w * 5 / 2);
        m_pList->InsertColumn(1, QStringLiteral(u"ｱｲｺﾝ利用"), LVCFMT_CENTER, 4 * w);
        m_pList->InsertColumn(2, QStringLiteral(u"ｺﾏﾝﾄﾞ名称"), LVCFMT_LEFT, w * 15 / 2);
        // The first three columns take 2.5 + 4 + 7.5 = 14 character widths, and the path gets the
        // rest less the scroll bar. With w = 12, client = 460 and a bar of 16 that is 460 - 168 -
        // 16 = 276; it never falls below 4 characters.
        m_pList->InsertColumn(3, QStringLiteral(u"実行パス"), LVCFMT_LEFT, std::max(4 * w, client - 14 * w - scroll));
        // The rows must exist before OnReset, which only fills rows and adds none.
        for (int i = 0; i < kCommands; ++i) m_pList->InsertItem(i, QString::asprintf("%2d", i + 1));
    }
    OnReset();
    // Browsing needs a row; WindowProc enables the button on a click in one.
    EnableDlgItem(UINT(IDC_BROWSE), FALSE);
    return TRUE;
}

void CPagOutcmCustomize::OnReset() {
    m_cmd.ReadData();
    for (int i = 0; i < kCommands; ++i) {
        QString name, line;
        m_cmd.GetCmdName(i + 1, name, 1);
        m_cmd.GetCmdLine(i + 1, line);
        // Stored lines count as accepted without a check, which gives the first rejected edit
        // something to return to.
        m_strAccepted[i] = line;
        if (!m_pList || i >= m_pList->GetItemCount()) continue;
        m_pList->SetItemText(i, 2, ckMarkedName(name, line));
        m_pList->SetItemText(i, 3, line);
        m_pList->SetCheck(i, 1, m_cmd.GetIconUse(i + 1) ? 1 : 0);
    }
    m_bChanged = 0;
}

// Checks the rows in order, edited or not, and stops at the first that fails: it is corrected and
// selected, and FALSE is returned. Rows before it stay accepted.
BOOL CPagOutcmCustomize::OnKillActive() {
    if (!m_pList) return CqnPropertyPage::OnKillActive();
    m_pList->GetModify(); // closes an open editor, storing its text
    BOOL ok = TRUE;
    for (int i = 0; i < kCommands && i < m_pList->GetItemCount(); ++i) {
        QString name = m_pList->GetItemText(i, 2);
        const QString line = m_pList->GetItemText(i, 3);
        // The marker does not count, so a name of exactly kNameMax characters passes with the
        // marker behind it.
        if (QString(name).remove(kOutcmUnregistered).size() > kNameMax) {
            m_pList->SetItemText(i, 2, QString(name).remove(kOutcmUnregistered).left(kNameMax));
            _ZilMessageBox(2161, MB_OK | MB_ICONEXCLAMATION);
            m_bRefuse = 1;
            m_pList->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ok = FALSE;
            break;
        }
        if (!checkRow(line)) {
            m_pList->SetItemText(i, 3, m_strAccepted[i]);
            m_bRefuse = 1;
            m_pList->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ok = FALSE;
            break;
        }
        m_strAccepted[i] = line;
        m_pList->SetItemText(i, 2, ckMarkedName(name, line));
    }
    if (ok) m_bRefuse = 0;
    setFocus(Qt::OtherFocusReason);
    return ok;
}

BOOL CPagOutcmCustomize::OnApply() {
    if (m_pList) m_pList->GetModify();
    // m_bChanged is borrowed below to note a difference between the list and m_cmd, and gets its
    // old value back after the write.
    const int before = m_bChanged;
    for (int i = 0; i < kCommands && m_pList && i < m_pList->GetItemCount(); ++i) {
        const QString name = QString(m_pList->GetItemText(i, 2)).remove(kOutcmUnregistered);
        const QString line = m_pList->GetItemText(i, 3);
        const int icon = m_pList->GetCheck(i, 1) ? 1 : 0;
        QString storedName, storedLine;
        m_cmd.GetCmdName(i + 1, storedName, 1);
        m_cmd.GetCmdLine(i + 1, storedLine);
        // Case is ignored in both texts, so changing "calc" to "Calc" does not by itself cause a
        // write.
        if (name.compare(storedName, Qt::CaseInsensitive) != 0 || line.compare(storedLine, Qt::CaseInsensitive) != 0 ||
            icon != (m_cmd.GetIconUse(i + 1) ? 1 : 0))
            m_bChanged = 1;
    }
    BOOL ok = TRUE;
    if (m_bChanged && m_pList) {
        // One difference is enough to store all rows, each name without its marker.
        for (int i = 0; i < kCommands && i < m_pList->GetItemCount(); ++i) {
            m_cmd.SetCmdName(i + 1, QString(m_pList->GetItemText(i, 2)).remove(kOutcmUnregistered));
            m_cmd.SetCmdLine(i + 1, m_pList->GetItemText(i, 3));
            m_cmd.SetIconUse(i + 1, m_pList->GetCheck(i, 1) ? 1 : 0);
        }
        ok = m_cmd.WriteData() ? TRUE : FALSE;
    }
    m_bChanged = before;
    if (!ok) return FALSE;
    return CqnPropertyPage::OnApply();
}

void CPagOutcmCustomize::OnCancel() {
    m_bRefuse = 1;
    CqnPropertyPage::OnCancel();
}

void CPagOutcmCustomize::browse() {
    if (!m_pList) return;
    const int row = m_pList->GetSelectedRow();
    if (row < 0 || row >= kCommands) return;
    // Closes an open editor first, so that the path read next includes what was just typed.
    m_pList->GetModify();
    const QString current = ckQuotedPath(m_pList->GetItemText(row, 3));
    // Without a quoted path the dialog opens in the program's own folder with no name filled in;
    // otherwise it opens on the present file.
    const QFileInfo info(current.isEmpty() ? Zilui_GetBinPath() : current);
    const QString name = current.isEmpty() ? QString() : info.fileName();
    const QString filter = QStringLiteral(u"実行可能ﾌｧｲﾙ(*.exe)|*.exe||");
    CKStyFileDialog dlg(1, u".exe", name, CKStyFileDialog::kOpenFlags, filter, this);
    dlg.m_ofn.title = QStringLiteral(u"外部ｺﾏﾝﾄﾞ実行ﾌｧｲﾙの指定");
    dlg.m_ofn.initialDir = current.isEmpty() ? Zilui_GetBinPath() : info.absolutePath();
    if (dlg.DoModal() != IDOK) return;
    // The quotes let ckQuotedPath find a path with spaces. The new line replaces the old one
    // whole, arguments included.
    const QString line = QLatin1Char('"') + dlg.GetPathName() + QLatin1Char('"');
    // Checked directly rather than through checkRow, so the focus plays no part here.
    if (!ckCheckCmdLine(line)) {
        m_pList->SetItemText(row, 3, m_strAccepted[row]);
        return;
    }
    m_pList->SetItemText(row, 3, line);
    // Used here as the acceptance step: it records the new line in m_strAccepted and removes the
    // marker from the name.
    OnKillActive();
}

BOOL CPagOutcmCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_BROWSE) && code == int(BN_CLICKED)) {
        browse();
        return TRUE;
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

LRESULT CPagOutcmCustomize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNotifyMsg || !m_pList) return CqnPropertyPage::WindowProc(message, wParam, lParam);
    if (wParam == KELN_LBUTTONDOWN) {
        // An lParam of -1 stands for a click on no row, which leaves nothing to browse for.
        EnableDlgItem(UINT(IDC_BROWSE), lParam != -1 ? TRUE : FALSE);
    } else if (wParam == KELN_CHANGED) {
        // Row and column arrive packed as row * 65536 + column: 196610 is row 3, column 2.
        const int row = int(lParam / 65536), col = int(lParam & 0xFFFF);
        if (row < 0 || row >= kCommands || row >= m_pList->GetItemCount()) return 1;
        if (col == 2) {
            const QString name = QString(m_pList->GetItemText(row, 2)).remove(kOutcmUnregistered);
            if (name.size() > kNameMax) {
                m_pList->SetItemText(row, 2, name.left(kNameMax));
                _ZilMessageBox(2161, MB_OK | MB_ICONEXCLAMATION);
                m_bRefuse = 1;
            } else {
                // Puts the marker back if the user edited it away while the row still has no line.
                m_pList->SetItemText(row, 2, ckMarkedName(m_pList->GetItemText(row, 2), m_pList->GetItemText(row, 3)));
            }
        } else if (col == 3) {
            const QString line = m_pList->GetItemText(row, 3);
            // A rejected line is replaced at once by the last accepted one; an accepted line
            // becomes the new fallback, and the marker follows whether it is empty.
            if (!checkRow(line)) {
                m_pList->SetItemText(row, 3, m_strAccepted[row]);
                m_bRefuse = 1;
            } else {
                m_strAccepted[row] = line;
                m_bRefuse = 0;
                m_pList->SetItemText(row, 2, ckMarkedName(m_pList->GetItemText(row, 2), line));
            }
        }
    }
    return 1;
}
