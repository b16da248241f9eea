/*
 * Edits a table of named line styles in m_aWork, a copy taken from the environment when the dialog
 * opens. Row i of the list stands for m_aWork[i], so each insertion or deletion is made in both.
 * Selecting a row fills the combos from its style, and a combo change writes back into that style
 * at once; m_bFilling keeps the filling from being taken for such a change. Names arrive
 * separately, through the list's notification. OK and the save button both go through
 * ckUpdateToCZlEnv, which drops unnamed styles and hands the table to its target.
 */
#include "ui/dialogs/set_lstyle_dialog.h"

#include "db/core/base.h"
#include "db/core/pic_info.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/ui_paths.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char16_t* const kReserved0 = u"寸法線";
const char16_t* const kReserved1 = u"寸法数値";

void warn(const QString& text) { plat::messageBox(text, MB_OK | MB_ICONEXCLAMATION); }

// Leaves the name out on purpose: this is the test for styles that differ in name only.
// sameLStyleRecord adds the name to detect a changed table.
bool sameLStyleAttrs(const CZlEnvLStyle& a, const CZlEnvLStyle& b) {
    return a.m_mcColor == b.m_mcColor && a.m_byPen == b.m_byPen && a.m_byLType == b.m_byLType &&
           a.m_byLayer == b.m_byLayer;
}

bool sameLStyleRecord(const CZlEnvLStyle& a, const CZlEnvLStyle& b) {
    return a.m_strName == b.m_strName && sameLStyleAttrs(a, b);
}

} // namespace

CPdlgSetLStyle::CPdlgSetLStyle(QWidget* parent) : CqnDialogAw(IDD, parent) {}

CPdlgSetLStyle::~CPdlgSetLStyle() = default;

void CPdlgSetLStyle::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"線分スタイル設定"));
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);
    m_lstLine = new CkEditListCtrlJ(this);
    m_lstLine->Create(WS_VISIBLE, CRect(0, 0, 200, 240), this, IDC_LIST_LINE);
    m_lstLine->setMinimumSize(200, 240);
    upper->addWidget(m_lstLine, 1);

    auto* grid = new QGridLayout;
    // The label becomes the combo's buddy, so the letter after "&" moves the focus to the combo.
    // The id set here is the one the other methods use to find the control.
    auto addRow = [&](int row, const char16_t* label, QWidget* w, int id) {
        tvui::SetDlgCtrlID(w, id);
        auto* l = new QLabel(QString::fromUtf16(label), this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
    };
    addRow(0, u"線種(&K)：", new CkLinestyleComboBox(this), IDC_LTYPE);
    addRow(1, u"ペン(&P)：", new CkPenComboBox(this), IDC_PEN);
    addRow(2, u"色(&C)：", new CkColorComboBox(this), IDC_COLOR);
    addRow(3, u"レイヤ(&L)：", new CqnComboBox(this), IDC_LAYER);
    auto* buttons = new QHBoxLayout;
    tvui::AddDlgButtons(this, buttons, {{IDC_BTN_ADD, u"追加(&A)"}, {IDC_BTN_DEL, u"削除(&D)"}}, -1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // Starts empty; ckChkOverlapStyle fills it and shows it only while there is something to
    // report.
    auto* overlap = new QLabel(this);
    overlap->setWordWrap(true);
    tvui::SetDlgCtrlID(overlap, IDC_OVERLAP);
    grid->addWidget(overlap, 5, 0, 1, 2);
    auto* files = new QHBoxLayout;
    tvui::AddDlgButtons(this, files, {{IDC_BTN_LOAD, u"設定読込み(&R)..."}, {IDC_BTN_SAVE, u"設定書出し(&W)..."}}, -1);
    grid->addLayout(files, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    upper->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    tvui::AddDlgButtons(this, bottom, {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}}, IDOK);
    top->addLayout(bottom);
}

BOOL CPdlgSetLStyle::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    // Filling the combos can raise selection changes; the flag makes OnSelChxCombo ignore them.
    m_bFilling = true;
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR))) c->Initialize(1, 0, 1);
    if (auto* c = dynamic_cast<CkPenComboBox*>(GetDlgItem(IDC_PEN))) c->Initialize();
    if (auto* c = dynamic_cast<CkLinestyleComboBox*>(GetDlgItem(IDC_LTYPE))) c->Initialize(16);
    if (auto* c = dynamic_cast<QComboBox*>(GetDlgItem(IDC_LAYER))) {
        c->clear();
        // This entry takes index 0, so the index of each later entry equals its layer number and
        // m_byLayer needs no conversion.
        c->addItem(QStringLiteral(u"指定しない"));
        CZlPicInfo* pi = m_pZlBase ? m_pZlBase->ckGetCZlPicInfo() : nullptr;
        for (int i = 1; i <= CZlPicInfo::kLayerCn; ++i) {
            QString text = QString::asprintf("L%d: ", i);
            // Pads the prefix to six characters so that the names start at the same place: "L7: "
            // gets two spaces, "L42: " one and "L100: " none.
            if (i < 100) text += QLatin1Char(' ');
            if (i < 10) text += QLatin1Char(' ');
            if (CZlLayer* layer = pi ? pi->ckGetLayer(i) : nullptr) text += QString::fromUtf16(layer->m_szName);
            c->addItem(text);
        }
    }
    m_bFilling = false;
    if (m_pZlEnv) m_aWork = m_pZlEnv->kGetLStyleArray();
    if (m_lstLine) {
        m_lstLine->SetMode(0, FALSE);
        m_lstLine->SetEditableCol(0, 0);
        m_lstLine->EnableDoTab(FALSE);
        m_lstLine->EnableDragRow(FALSE);
        m_lstLine->SetNotifyMessage(kNotifyMsg);
        // The layout may not have sized the list yet, so its minimum width serves as the lower
        // bound. The width of a scroll bar is left free beside the single column.
        const int client = std::max(m_lstLine->width(), m_lstLine->minimumWidth());
        const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        while (m_lstLine->GetHeaderCount() > 0) m_lstLine->DeleteColumn(0);
        m_lstLine->InsertColumn(0, QStringLiteral(u"線分スタイル名"), LVCFMT_LEFT, client - scroll);
        // Setting up is not an edit: ckUpdateToCZlEnv later reads this flag to decide whether to
        // write.
        m_lstLine->SetModify(FALSE);
    }
    UpdateLinStyleList();
    selectRow(0);
    return TRUE;
}

// Rebuilding loses the selection, so the callers here follow it with selectRow to bring the combos
// and buttons back in step.
void CPdlgSetLStyle::UpdateLinStyleList() {
    if (!m_lstLine) return;
    m_lstLine->DeleteAllItems();
    for (int i = 0; i < int(m_aWork.size()); ++i) m_lstLine->InsertItem(i, m_aWork[size_t(i)].m_strName);
}

// A row out of range, such as -1 or any row of an empty list, selects nothing, but the controls
// are still refreshed from whatever the list has selected.
void CPdlgSetLStyle::selectRow(int row) {
    if (m_lstLine && row >= 0 && row < m_lstLine->GetItemCount())
        m_lstLine->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    OnSelchangeListLine();
}

void CPdlgSetLStyle::OnSelchangeListLine() {
    const int row = m_lstLine ? m_lstLine->GetSelectedRow() : -1;
    const bool sel = row >= 0 && row < int(m_aWork.size());
    m_bFilling = true;
    auto* colour = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR));
    QWidget* ltype = GetDlgItem(IDC_LTYPE);
    QWidget* pen = GetDlgItem(IDC_PEN);
    QWidget* layer = GetDlgItem(IDC_LAYER);
    if (sel) {
        const CZlEnvLStyle& s = m_aWork[size_t(row)];
        if (colour) colour->SetMColor(s.m_mcColor);
        // Line type and pen are stored from 1 and the combos count from 0: a stored 3 selects
        // index 2, and a stored 0 gives -1, no selection. The layer is used as it is, because 0
        // already means "指定しない".
        tvui::ComboBoxSetCurSel(ltype, int(s.m_byLType) - 1);
        tvui::ComboBoxSetCurSel(pen, int(s.m_byPen) - 1);
        tvui::ComboBoxSetCurSel(layer, int(s.m_byLayer));
    } else {
        if (colour) colour->SetMColor(CkColorComboBox::UndefColor());
        tvui::ComboBoxSetCurSel(ltype, -1);
        tvui::ComboBoxSetCurSel(pen, -1);
        tvui::ComboBoxSetCurSel(layer, 0);
    }
    m_bFilling = false;
    for (int id : {IDC_COLOR, IDC_LTYPE, IDC_PEN, IDC_LAYER, IDC_BTN_DEL}) EnableDlgItem(UINT(id), sel);
    // Adding depends on the size of the table and not on the selection: at 19 styles it is
    // enabled, at 20 it is not.
    EnableDlgItem(UINT(IDC_BTN_ADD), int(m_aWork.size()) < kMaxStyles);
    ckChkOverlapStyle(sel ? row : -1);
}

// Lists the names of the other styles with the same colour, pen, line type and layer. This is only
// a note, duplicates are not refused. With row -1 the text stays empty and the label is hidden.
void CPdlgSetLStyle::ckChkOverlapStyle(int row) {
    QString text;
    if (row >= 0 && row < int(m_aWork.size())) {
        for (int i = 0; i < int(m_aWork.size()); ++i)
            if (i != row && sameLStyleAttrs(m_aWork[size_t(i)], m_aWork[size_t(row)]))
                text += m_aWork[size_t(i)].m_strName + QLatin1Char(' ');
    }
    if (auto* l = qobject_cast<QLabel*>(GetDlgItem(IDC_OVERLAP))) {
        l->setText(text.isEmpty() ? QString() : QStringLiteral(u"重複ｽﾀｲﾙ：") + text);
        ShowDlgItem(UINT(IDC_OVERLAP), !text.isEmpty());
    }
}

void CPdlgSetLStyle::OnSelChxCombo() {
    // Without this return, OnSelchangeListLine would write half-filled combos back into the style
    // it is just showing.
    if (m_bFilling) return;
    const int row = m_lstLine ? m_lstLine->GetSelectedRow() : -1;
    if (row < 0 || row >= int(m_aWork.size())) return;
    CZlEnvLStyle& s = m_aWork[size_t(row)];
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR))) {
        const MCOLOR colour = c->GetMColor();
        // An undefined colour means that the combo shows no choice, so the style keeps the colour
        // it has.
        if (!CkColorComboBox::IsUndefColor(colour)) s.m_mcColor = colour;
    }
    const int ltype = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_LTYPE));
    const int pen = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_PEN));
    const int layer = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_LAYER));
    // Reverses the shift made when the row was shown: index 2 is stored as 3. An index of -1 means
    // no selection and leaves the field alone.
    if (ltype >= 0) s.m_byLType = BYTE(ltype + 1);
    if (pen >= 0) s.m_byPen = BYTE(pen + 1);
    if (layer >= 0) s.m_byLayer = BYTE(layer);
    ckChkOverlapStyle(row);
}

// Appends a style with default attributes and no name, then opens the name cell. The name comes
// back later as KELN_CHANGED; a style left unnamed until then is removed there or in
// ckUpdateToCZlEnv.
void CPdlgSetLStyle::OnButtonAdd() {
    if (!m_lstLine || int(m_aWork.size()) >= kMaxStyles) return;
    CZlEnvLStyle s;
    s.m_mcColor = MCOLOR(1);
    s.m_byPen = 1;
    s.m_byLType = 1;
    s.m_byLayer = 0;
    // The style has to be in the table before selectRow runs, because OnSelchangeListLine treats a
    // row beyond the table as no selection and would disable the combos.
    m_aWork.push_back(s);
    const int row = m_lstLine->InsertItem(m_lstLine->GetItemCount(), QString());
    m_lstLine->SetModify(TRUE);
    selectRow(row);
    m_lstLine->EditItem(row, 0);
}

void CPdlgSetLStyle::OnButtonDel() {
    if (!m_lstLine) return;
    if (m_aWork.size() <= 1) {
        warn(QStringLiteral(u"線分スタイルを全て削除することはできません。"));
        return;
    }
    const int row = m_lstLine->GetSelectedRow();
    if (row < 0 || row >= int(m_aWork.size())) return;
    m_lstLine->DeleteItem(row);
    m_aWork.erase(m_aWork.begin() + row);
    m_lstLine->SetModify(TRUE);
    // Selects the style that moved up into the gap, or the new last one: after deleting row 1 of 5
    // row 1 is selected, after deleting row 4 it is min(4, 3) = 3.
    selectRow(std::min(row, int(m_aWork.size()) - 1));
}

// Clicks only refresh the controls. A finished edit passes through the checks in turn: a name that
// is too long is cut, a refused one falls back to the previous name, and an empty result removes
// the style. Returns 1 when a name was handled and 0 otherwise.
LRESULT CPdlgSetLStyle::OnKwmListNotify(WPARAM code, LPARAM) {
    if (code == KELN_LBUTTONDOWN || code == KELN_DBLCLK) {
        OnSelchangeListLine();
        return 0;
    }
    if (code != KELN_CHANGED || !m_lstLine) return 0;
    const int row = m_lstLine->GetSelectedRow();
    if (row < 0 || row >= int(m_aWork.size())) return 0;
    QString name = m_lstLine->GetItemText(row, 0);
    // Taken as a copy, since the style it comes from may be overwritten or erased below.
    const QString previous = m_aWork[size_t(row)].m_strName;
    if (name.size() > kNameMax) {
        warn(QStringLiteral(u"入力した線分スタイル名は24文字を超えているので、24文字に切りつめます。"));
        name.truncate(kNameMax);
    }
    // A "," would split the style's line in the line-style file.
    if (name.contains(QLatin1Char(','))) {
        warn(QStringLiteral(u"入力した線分スタイル名には「,」を使えません。"));
        name = previous;
    }
    // An unchanged name is not checked at all, and a refusal sets name back to previous, which
    // ends the loop, so at most one of its messages appears. The reserved names are tested when j
    // passes rows 0 and 1; as the edited row is skipped, row 0 may itself be called "寸法線" and row
    // 1 "寸法数値".
    for (int j = 0; j < int(m_aWork.size()) && name != previous; ++j) {
        if (j == row) continue;
        if (name == m_aWork[size_t(j)].m_strName) {
            warn(QStringLiteral(u"入力した線分スタイル名は既に使われています。"));
            name = previous;
        } else if ((j == 0 && name == QStringView(kReserved0)) || (j == 1 && name == QStringView(kReserved1))) {
            warn(QStringLiteral(u"入力した線分スタイル名はシステム予約名です。"));
            name = previous;
        }
    }
    // The only style keeps its name: the table never empties by a rename.
    if (name.isEmpty() && m_aWork.size() <= 1 && !previous.isEmpty()) name = previous;
    // Also catches a newly added style whose editor was closed without a name: its previous name
    // is empty too, so it disappears again.
    if (name.isEmpty()) {
        m_lstLine->DeleteItem(row);
        m_aWork.erase(m_aWork.begin() + row);
        selectRow(0);
    } else {
        m_aWork[size_t(row)].m_strName = name;
        // The list still holds the text as typed; this replaces it with the cut or restored name.
        m_lstLine->SetItemText(row, 0, name);
        selectRow(row);
    }
    return 1;
}

// Called with force 0 for OK and with force 1 for saving to a file. The unnamed styles are dropped
// from the working copy itself, so the list is rebuilt even when nothing is written afterwards.
void CPdlgSetLStyle::ckUpdateToCZlEnv(CZlEnv* target, int force) {
    // An open editor hands its name over first.
    const bool listModified = m_lstLine && m_lstLine->GetModify();
    // The size is compared afterwards so that the message appears only if something was really
    // dropped.
    const size_t before = m_aWork.size();
    m_aWork.erase(std::remove_if(m_aWork.begin(), m_aWork.end(), [](const CZlEnvLStyle& s) { return s.m_strName.isEmpty(); }),
                  m_aWork.end());
    if (m_aWork.size() != before) {
        plat::messageBox(QStringLiteral(u"線分スタイル名が未入力のものは削除しました。"), MB_OK);
        UpdateLinStyleList();
        selectRow(0);
    }
    // Without an environment there is no table to compare with, so the copy counts as changed.
    bool changed = force != 0 || !m_pZlEnv;
    if (!changed) {
        const CZlEnvLStyleAr& current = m_pZlEnv->kGetLStyleArray();
        // The sizes must be compared first: std::equal reads as many elements from m_aWork as
        // current has, and would run past the end of a shorter table.
        changed = current.size() != m_aWork.size() ||
                  !std::equal(current.begin(), current.end(), m_aWork.begin(), sameLStyleRecord);
    }
    if (!changed && !listModified) return;
    if (m_lstLine) m_lstLine->SetModify(TRUE);
    if (target) target->kGetLStyleArray() = m_aWork;
}

void CPdlgSetLStyle::OnOK() {
    // Runs before the base class closes the dialog, because it may still show a message and
    // rebuild the list.
    ckUpdateToCZlEnv(m_pZlEnv, 0);
    CqnDialogAw::OnOK();
}

void CPdlgSetLStyle::OnButtonLoad() {
    const QFileInfo current(Zilui_GetLinStyFileCurr());
    CKStyFileDialog dlg(1, u".St13", current.fileName(), CKStyFileDialog::kOpenFlags,
                        u"線分ｽﾀｲﾙ設定ﾌｧｲﾙ(*.st13)|*.st13|環境設定ﾌｧｲﾙ(*.st4)|*.st4||", this);
    dlg.m_ofn.title = QStringLiteral(u"線分スタイル設定ファイルの読込");
    dlg.m_ofn.initialDir = current.absolutePath();
    if (dlg.DoModal() != IDOK) return;
    // The file is read into a temporary environment, so m_aWork is replaced only after a
    // successful read.
    CZlEnv temp;
    temp.kGetLStyleArray().clear();
    CkProfileEnvValue profile;
    if (!profile.ReadEnvLStyle(&temp, dlg.GetPathName())) {
        // The table as it was stays.
        _ZilMessageBox(2137, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A file becomes the current one only once it has been read, so a failed attempt does not
    // change what the next file dialog proposes.
    Zilui_SetLinStyFileCurr(dlg.GetPathName());
    m_aWork = temp.kGetLStyleArray();
    // The loaded table is marked as modified, so OK writes it even if it equals the environment's.
    // Cancel still discards it.
    if (m_lstLine) m_lstLine->SetModify(TRUE);
    UpdateLinStyleList();
    selectRow(0);
}

void CPdlgSetLStyle::OnButtonSave() {
    const QFileInfo current(Zilui_GetLinStyFileCurr());
    CKStyFileDialog dlg(0, u".St13", current.fileName(), CKStyFileDialog::kSaveFlags,
                        u"線分ｽﾀｲﾙ設定ﾌｧｲﾙ(*.st13)|*.st13||", nullptr);
    dlg.m_ofn.title = QStringLiteral(u"線分スタイル設定ファイルの書出");
    dlg.m_ofn.initialDir = current.absolutePath();
    if (dlg.DoModal() != IDOK) return;
    CZlEnv temp;
    // Force 1 is needed because an unchanged table must reach the file too. The target is the
    // temporary environment, so saving does not touch m_pZlEnv.
    ckUpdateToCZlEnv(&temp, 1);
    CkProfileEnvValue profile;
    const QString path = dlg.GetPathName();
    if (profile.WriteEnvLStyle(&temp, path)) {
        Zilui_SetLinStyFileCurr(path);
        return;
    }
    // Lack of space gets its own message with the path, a general failure a plain one; any other
    // status ends without a message.
    if (profile.m_nStatus == CkProfileEnvValue::STATUS_NOSPACE)
        _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
    else if (profile.m_nStatus == CkProfileEnvValue::STATUS_FAILED)
        _ZilMessageBox(2138, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CPdlgSetLStyle::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (int(id)) {
        case IDC_BTN_ADD:
            OnButtonAdd();
            return TRUE;
        case IDC_BTN_DEL:
            OnButtonDel();
            return TRUE;
        case IDC_BTN_LOAD:
            OnButtonLoad();
            return TRUE;
        case IDC_BTN_SAVE:
            OnButtonSave();
            return TRUE;
        default:
            break;
        }
    }
    // The four combos share one handler, which reads them all again; whichever changed, the other
    // fields get the values they already show.
    if (code == CBN_SELCHANGE && (id == UINT(IDC_COLOR) || id == UINT(IDC_LTYPE) || id == UINT(IDC_PEN) || id == UINT(IDC_LAYER))) {
        OnSelChxCombo();
        return TRUE;
    }
    // The remaining commands, OK and Cancel among them, are left to the base class.
    return CqnDialogAw::OnCommand(id, code, control);
}

LRESULT CPdlgSetLStyle::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotifyMsg) return OnKwmListNotify(wParam, lParam);
    return CqnDialogAw::WindowProc(message, wParam, lParam);
}
