/*
 * Edits the string of the selected entities, either as one multi-line text or as an upper and a
 * lower row, and holds the cache that compares and applies those strings. In two-row mode both
 * rows live in one string, divided by a break character, and are split for display and joined
 * again for the apply. ckUpdatePage fills only edits the user has not modified, and DoDataExchange
 * shows an edit as undefined while the selection disagrees on it. User changes set m_bChanged and
 * the row flags, which ckApplyPage turns into flags for the cache.
 */
#include "cmd/pages/prop_pg_mark.h"

#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "res/zil_res.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/stack_txt.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// U+E084 lies in the Unicode private-use area, where the standard itself assigns no character.
constexpr QChar kRowBreak(0xE084);
// The attribute word of an edit that leaves the undefined state: text kind, Japanese input.
constexpr DWORD kResetAttr = QNEDIT_JAPANESE;

// The index i counts within the selection and is first turned into an index of the group. The
// result is null when there is no entity or it has no string.
const QString* strOf(CZlEntGrp* g, int i) {
    CZlEnt* e = g->ckGetEntAt(g->ckGetSelAt(i));
    return e ? e->cvGetStr() : nullptr;
}

// The user's modified mark stays.
void resetRowEdit(CqnEditJ* e) {
    const BOOL modified = e->GetModify();
    if (e->GetValueKind() != QNEDIT_KIND_TEXT) e->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    e->SetAttr(kResetAttr);
    e->SetUndefState(FALSE);
    e->SetModify(modified);
}

void undefineRowEdit(CqnEditJ* e) {
    e->ModifyAttr(QNEDIT_COLOR, 0);
    e->SetUndefState(TRUE);
}

} // namespace

// Cuts at the first break only, so a further break stays in the lower row. Text without a break
// becomes the upper row with an empty lower one. Either output may be null when the caller does
// not need it.
void _kSplitStrRows(const QString& text, QString* upper, QString* lower) {
    const qsizetype at = text.indexOf(kRowBreak);
    if (upper) *upper = at < 0 ? text : text.left(at);
    if (lower) *lower = at < 0 ? QString() : text.mid(at + 1);
}

// An empty lower row adds no break, so a one-row string comes back unchanged from a split and
// join. An empty upper row with lower "B" still gives the break followed by "B".
QString _kJoinStrRows(const QString& upper, const QString& lower) {
    return lower.isEmpty() ? upper : upper + kRowBreak + lower;
}

QString _kLlinSheetCaption(int selCode) {
    switch (selCode) {
    case 21: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 引き出し線");
    case 22: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 文字引き出し線");
    case 23: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - ﾊﾞﾙｰﾝ");
    case 24: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - ﾏｰｶｰ");
    case 56: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 2段ﾊﾞﾙｰﾝ");
    case 57: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 2段ﾏｰｶｰ");
    case 105: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 2段ﾎﾟｲﾝﾀ");
    default: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - ﾎﾟｲﾝﾀ");
    }
}

BOOL _kIsTwoRowSelCode(int selCode) { return (selCode == 56 || selCode == 57 || selCode == 105) ? TRUE : FALSE; }

// Row mode and caption come from the same code, so they cannot disagree: 56 switches to two rows,
// 23 to a single text.
QString _kSetLlinSelCode(CKOpSelect& op, int selCode) {
    op.m_bTwoRows = _kIsTwoRowSelCode(selCode);
    return _kLlinSheetCaption(selCode);
}

// ---- the command's side over a group ----

QString CKSelStrCache::ckGetSelStr(int) {
    // Cleared first so that an empty selection or a missing string does not return the previous
    // text. ckApplyStrEdit applies this same member, so calling this function between setting a
    // new string and applying it would lose the new string.
    m_str.clear();
    if (m_pGroup && m_pGroup->ckGetSelCn() > 0)
        if (const QString* s = strOf(m_pGroup, 0)) m_str = *s;
    return m_str;
}

// A single entity with a string counts as the same; an empty selection or an entity without a
// string gives 0.
int CKSelStrCache::ckIsSameStr() {
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return 0;
    const QString* first = strOf(m_pGroup, 0);
    if (!first) return 0;
    for (int i = 1; i < m_pGroup->ckGetSelCn(); ++i) {
        const QString* s = strOf(m_pGroup, i);
        if (!s || *s != *first) return 0;
    }
    return 1;
}

// Compares the rows with those of the first entity: bit 1 for a differing upper row, bit 2 for a
// differing lower one. Upper "A" with lower "B" against "A" with "C" gives 2. A 0 does not prove
// equality, as it is also returned for no selection, an empty first string or a missing string.
int CKSelStrCache::ckGetStrRowDiff() {
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return 0;
    const QString* first = strOf(m_pGroup, 0);
    if (!first || first->isEmpty()) return 0;
    QString up0, low0;
    _kSplitStrRows(*first, &up0, &low0);
    int bits = 0;
    for (int i = 1; i < m_pGroup->ckGetSelCn(); ++i) {
        const QString* s = strOf(m_pGroup, i);
        if (!s) return 0;
        QString up, low;
        _kSplitStrRows(*s, &up, &low);
        if (up != up0) bits |= 1;
        if (low != low0) bits |= 2;
    }
    return bits;
}

BOOL CKSelStrCache::ckApplyStrEdit(int flags) {
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return FALSE;
    int mode = 0;
    // From 16 upwards the low bits name the rows the user changed. Flags 17 with differing lower
    // rows compare 1 with 2 and pass mode 1, naming the upper row alone. If only the upper rows
    // differed, the bits match and mode 0 passes the whole string, which fits because the lower
    // rows agree. Both rows changed (19) also gives mode 0.
    if (flags >= 16) {
        const int bits = flags & 15;
        if (bits != ckGetStrRowDiff()) mode = bits == 1 ? 1 : bits == 2 ? 2 : 0;
    }
    return m_pGroup->ckCmdChxCZlStr(nullptr, m_str, 0, mode) ? TRUE : FALSE;
}

// ---- the page ----

CKPropPgTvMark::CKPropPgTvMark() : CKPropPage(IDD, 0) {}

void CKPropPgTvMark::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    m_edText = new CqnEditML(this);
    tvui::SetDlgCtrlID(m_edText, IDC_TEXT);
    grid->addWidget(m_edText, 0, 0, 2, 2);
    // Both sets of edits always exist; ckUpdatePage shows the one that suits the row mode.
    const std::pair<int, int> rows[] = {{IDC_UPPER_LABEL, IDC_UPPER}, {IDC_LOWER_LABEL, IDC_LOWER}};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(i == 0 ? QStringLiteral(u"上段(&U)：") : QStringLiteral(u"下段(&L)："), this);
        tvui::SetDlgCtrlID(label, rows[i].first);
        auto* edit = new CqnEditJ(this);
        tvui::SetDlgCtrlID(edit, rows[i].second);
        label->setBuddy(edit);
        grid->addWidget(label, 2 + i, 0);
        grid->addWidget(edit, 2 + i, 1);
        (i == 0 ? m_edUpper : m_edLower) = edit;
    }
    auto* button = new QPushButton(QStringLiteral(u"文字編集(&E)..."), this);
    tvui::SetDlgCtrlID(button, IDC_TEXT_EDIT);
    grid->addWidget(button, 0, 2, Qt::AlignTop);
    grid->setRowStretch(1, 1);
}

CKSelStrEdit* CKPropPgTvMark::strEdit() const { return dynamic_cast<CKSelStrEdit*>(m_pOpe); }

BOOL CKPropPgTvMark::twoRows() const {
    CKSelStrEdit* s = strEdit();
    return (s && s->ckIsTwoRows()) ? TRUE : FALSE;
}

int CKPropPgTvMark::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

void CKPropPgTvMark::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgTvMark::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT, m_csText);
    DDX_Text(pDX, IDC_UPPER, m_csUpper);
    DDX_Text(pDX, IDC_LOWER, m_csLower);
    CKSelStrEdit* s = strEdit();
    if (!s || !m_edText) return;
    if (twoRows()) {
        // A row becomes undefined only while the selection differs in it and the user has not
        // changed it. With bits 1 and nothing typed, the upper edit is undefined and the lower one
        // stays normal.
        const int bits = s->ckGetStrRowDiff();
        if (!m_bUpperChanged && (bits & 1))
            undefineRowEdit(m_edUpper);
        else
            resetRowEdit(m_edUpper);
        if (!m_bLowerChanged && (bits & 2))
            undefineRowEdit(m_edLower);
        else
            resetRowEdit(m_edLower);
    } else if (!m_bChanged && !s->ckIsSameStr()) {
        m_edText->ModifyAttr(QNEDIT_COLOR, 0);
        m_edText->SetUndefState(TRUE);
    } else {
        const BOOL modified = m_edText->GetModify();
        m_edText->SetAttr(kResetAttr);
        m_edText->SetUndefState(FALSE);
        m_edText->SetModify(modified);
    }
}

BOOL CKPropPgTvMark::OnInitDialog() {
    m_bChanged = FALSE;
    const int count = selectionCount();
    // OnDestroy sets the stored count to 0, so reopening the page on a non-empty selection counts
    // as fresh and clears the row flags again.
    const bool fresh = count != m_nSelCount;
    if (fresh) m_nSelCount = count;
    CKPropPage::OnInitDialog();
    if (fresh) {
        EnableApplyButton(ckIsEnableApplyButton());
        if (twoRows()) {
            resetRowEdit(m_edUpper);
            resetRowEdit(m_edLower);
            m_bUpperChanged = m_bLowerChanged = FALSE;
        } else {
            m_edText->SetAttr(kResetAttr);
            m_edText->SetUndefState(FALSE);
        }
    }
    m_edText->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    m_nHelpID = _ZilGetCommandHelpID(IDD, 1);
    m_bInitDone = TRUE;
    return TRUE;
}

void CKPropPgTvMark::OnDestroy() {
    m_nSelCount = 0;
    m_bInitDone = FALSE;
}

bool CKPropPgTvMark::event(QEvent* e) {
    const bool handled = CKPropPage::event(e);
    // Losing its parent while the window exists is treated as the page's destruction. The base
    // class handles the event first.
    if (e->type() == QEvent::ParentChange && !parentWidget() && HasWindow()) OnDestroy();
    return handled;
}

void CKPropPgTvMark::ckUpdatePage(int) {
    EnableApplyButton(ckIsEnableApplyButton());
    CKSelStrEdit* s = strEdit();
    if (!m_pOpe || !s || !m_edText) return;
    // Reads the controls into the members first. The later exchange writes both rows, so a row the
    // user typed must already be in its member or it would be overwritten with old text.
    ckExchange(1, -1);
    const BOOL two = twoRows();
    ShowDlgItem(IDC_TEXT, !two);
    for (int id : {IDC_UPPER_LABEL, IDC_LOWER_LABEL, IDC_UPPER, IDC_LOWER}) ShowDlgItem(UINT(id), two);
    // From here on the texts would be refilled; with a point value above 0 only the button and the
    // visibility are renewed.
    if (m_pOpe->ckGetPoint() > 0) return;
    if (two) {
        const bool upperMod = m_edUpper->GetModify(), lowerMod = m_edLower->GetModify();
        if (upperMod && lowerMod) return;
        QString upper, lower;
        // The rows shown are those of the first selected entity, even when others differ.
        _kSplitStrRows(s->ckGetSelStr(0), &upper, &lower);
        if (!upperMod) m_csUpper = upper;
        if (!lowerMod) m_csLower = lower;
        ckExchange(0, -1);
        // The exchange writes both edits: a row the user typed keeps its mark.
        if (upperMod) m_edUpper->SetModify(TRUE);
        if (lowerMod) m_edLower->SetModify(TRUE);
        return;
    }
    if (m_edText->GetModify()) return;
    const QString text = s->ckGetSelStr(0);
    {
        // The lockout keeps this fill from being taken for typing, which would set m_bChanged
        // through OnChangeText. The inner block ends it right after the call.
        const CKNotifyLockout lock(this);
        m_edText->SetWindowText(text);
    }
    m_csText = text;
    if (m_bChanged || s->ckIsSameStr()) m_edText->SetModify(TRUE);
}

BOOL CKPropPgTvMark::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    CKSelStrEdit* s = strEdit();
    if (!s) return FALSE;
    ckExchange(1, -1);
    s->ckSetEditStr(s->ckGetSelStr(1));
    int flags = 0;
    QString text;
    if (twoRows()) {
        // 16 marks two-row mode for ckApplyStrEdit: only the upper row changed gives 17, only the
        // lower 18, both 19.
        flags = 16 + (m_bUpperChanged ? 1 : 0) + (m_bLowerChanged ? 2 : 0);
        text = _kJoinStrRows(m_csUpper, m_csLower);
    } else {
        text = m_csText;
    }
    // An empty text is refused before anything is applied. In two-row mode this needs both rows
    // empty, since a lower row alone brings its break with it.
    if (text.isEmpty()) return FALSE;
    m_edText->SetModify(FALSE);
    // Must come after the last ckGetSelStr call, which refills the cache's string from the
    // selection.
    s->ckSetEditStr(text);
    s->ckApplyStrEdit(flags);
    muStackTxt(text, 1);
    return TRUE;
}

void CKPropPgTvMark::OnChangeText() {
    if (!m_bChanged) setChanged();
}

void CKPropPgTvMark::DoEditCheck(UINT id, int how) {
    if (id == UINT(IDC_TEXT) || id == UINT(IDC_UPPER) || id == UINT(IDC_LOWER)) {
        // The row flags are set before any further exchange, because DoDataExchange would
        // otherwise return a differing row to the undefined state.
        if (id == UINT(IDC_UPPER)) m_bUpperChanged = TRUE;
        if (id == UINT(IDC_LOWER)) m_bLowerChanged = TRUE;
        setChanged();
        if (id == UINT(IDC_TEXT)) {
            m_edText->SetAttr(kResetAttr);
            m_edText->SetUndefState(FALSE);
            m_edText->SetModify(TRUE);
        } else {
            CqnEditJ* e = id == UINT(IDC_UPPER) ? m_edUpper : m_edLower;
            resetRowEdit(e);
            // resetRowEdit puts back the mark it found, which may be unset, so the mark is set
            // afterwards.
            e->SetModify(TRUE);
        }
        ckUpdateApply(TRUE);
    }
    CKPropPage::DoEditCheck(id, how);
}

void CKPropPgTvMark::OnKillfocusText() {
    // The length limit is checked here for the single text only, and only between OnInitDialog and
    // OnDestroy.
    if (!m_bInitDone || twoRows() || !m_edText) return;
    ckExchange(1, -1);
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (int(m_csText.size()) <= kTextMax) return;
    m_csText = _kCutTextAtLimit(m_csText, kTextMax);
    m_edText->SetSel(0, -1);
    m_edText->ReplaceSel(QString());
    m_edText->ReplaceSel(m_csText);
    PropErrorMessageBoxEx(2165, kTextMax);
    m_edText->setFocus(Qt::OtherFocusReason);
}

void CKPropPgTvMark::OnTextEdit() {
    if (twoRows()) {
        CDlgTxLead2 dialog(nullptr);
        dialog.AttachWndTo(GetParentFrame());
        dialog.m_strText1 = m_edUpper->text();
        dialog.m_strText2 = m_edLower->text();
        if (dialog.DoModal() != IDOK) return;
        const std::pair<CqnEditJ*, const QString*> rows[] = {{m_edUpper, &dialog.m_strText1},
                                                             {m_edLower, &dialog.m_strText2}};
        for (const auto& [edit, text] : rows) {
            // A row left empty in the dialog keeps the edit's text and its flag. Entering "A"
            // above and nothing below changes the upper row only, so the apply gets 17 if the
            // lower row was not edited before.
            if (text->isEmpty()) continue;
            edit->SetWindowText(*text);
            resetRowEdit(edit);
            edit->SetModify(TRUE);
            (edit == m_edUpper ? m_bUpperChanged : m_bLowerChanged) = TRUE;
        }
        setChanged();
        ckUpdateApply(TRUE);
        return;
    }
    CDlgTxLead dialog(nullptr);
    dialog.AttachWndTo(GetParentFrame());
    dialog.m_strText = m_edText->GetWindowText();
    dialog.m_pZlBase = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    if (dialog.DoModal() != IDOK) return;
    // An empty result leaves the old text in place. OK still marks the page as changed and takes
    // the edit out of the undefined state, so the text shown can be applied to a mixed selection.
    if (!dialog.m_strText.isEmpty()) m_edText->SetWindowText(dialog.m_strText);
    setChanged();
    m_edText->SetAttr(kResetAttr);
    m_edText->SetUndefState(FALSE);
    m_edText->SetModify(TRUE);
    ckUpdateApply(TRUE);
}

BOOL CKPropPgTvMark::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (id == UINT(IDC_TEXT_EDIT) && code == int(BN_CLICKED)) {
            OnTextEdit();
            return TRUE;
        }
        if (code == int(EN_CHANGE) && (id == UINT(IDC_TEXT) || id == UINT(IDC_UPPER) || id == UINT(IDC_LOWER))) {
            OnChangeText();
            // The flags are set here on each change because OnChangeText does not know the row and
            // does nothing once the page is marked as changed. The second row may well be edited
            // after the first.
            if (id == UINT(IDC_UPPER)) m_bUpperChanged = TRUE;
            if (id == UINT(IDC_LOWER)) m_bLowerChanged = TRUE;
            return TRUE;
        }
        if (id == UINT(IDC_TEXT) && code == int(EN_KILLFOCUS)) {
            OnKillfocusText();
            return TRUE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
