/*
 * Runs a frameless modal editor with a wide edit for a CqnEdit whose text does not fit. The
 * constructor copies the source's attributes, org value, range and text into an inner edit,
 * DoModal runs the dialog, and OnOK stores the inner text and modify flag before done ends it. The
 * source is only read here, so a caller takes the result from text() and GetModify() after IDOK.
 */
#include "ui/kit/qn_edit_ext.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kMinEditWidth = 360; // the editor's edit is at least this wide, and twice the source
}

CDlgQnEditExt::CDlgQnEditExt(CqnEdit* source)
    : QDialog(source ? source->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint), CKWnd(this),
      m_pSource(source) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    m_pEdit = new CqnEdit(this);
    m_pLabel = new QLabel(this);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    tvui::SetDlgCtrlID(m_pEdit, int(IDC_EDIT));
    tvui::SetDlgCtrlID(m_pLabel, int(IDC_LABEL));
    tvui::SetDlgCtrlID(m_pOk, IDOK);
    tvui::SetDlgCtrlID(m_pCancel, IDCANCEL);
    m_pOk->setAutoDefault(false);
    m_pCancel->setAutoDefault(false);
    m_pOk->hide();
    m_pCancel->hide();
    layout->addWidget(m_pEdit);
    layout->addWidget(m_pLabel);
    if (!source) return;

    const CRect desktop = tvui::desktopRect(source);
    // Twice the source width but at least 360, capped at the desktop width less 16: a source 300
    // wide gives 600, one 100 wide gives 360.
    m_pEdit->setMinimumWidth(
        std::min(std::max(kMinEditWidth, 2 * source->width()), std::max(desktop.Width() - 16, 1)));
    m_pEdit->setFont(source->font());
    // The inner edit keeps the org value through the set-text (bits 5 and 22), shows no
    // message boxes (21), leaves Enter and Tab to the editor (18, 19) and opens no editor (20).
    m_pEdit->m_dwAttr = (source->m_dwAttr & ~(QNEDIT_UNDEF | QNEDIT_ENTER | QNEDIT_TAB | QNEDIT_EXTEND)) |
                        QNEDIT_ORGSET | QNEDIT_POPUPEDIT | QNEDIT_SILENT | QNEDIT_ORGFIXED;
    // The fields are written directly because SetRange clears QNEDIT_ORGSET when the range
    // changes, and that bit was just set.
    m_pEdit->m_dOrgValue = source->m_dOrgValue;
    m_pEdit->m_dMin = source->m_dMin;
    m_pEdit->m_dMax = source->m_dMax;
    m_pEdit->m_pszMessage = source->m_pszMessage;
    m_pEdit->setMaxLength(source->maxLength());
    m_pEdit->SetWindowText(source->text());
    // SetWindowText clears the modify flag, so the source's flag is put back after it, and the
    // colour is drawn last from the final state.
    m_pEdit->setModified(source->isModified());
    m_pEdit->ChangeColor();
    const int kind = source->GetValueKind();
    // Only the numeric kinds name a range; for the none and text kinds the label stays empty.
    if (kind >= QNEDIT_KIND_BYTE && kind <= QNEDIT_KIND_DOUBLE) {
        QString minText, maxText;
        source->GetValueRange(minText, maxText);
        m_pLabel->setText(QStringLiteral("数値の入力範囲: ") + minText + QStringLiteral(" ～ ") + maxText);
    }
}

CDlgQnEditExt::~CDlgQnEditExt() = default;

int CDlgQnEditExt::DoModal() {
    return tvui::execModal(this, IDD, [this](int button) {
        if (button == IDOK)
            OnOK();
        else if (button == IDCANCEL)
            OnCancel();
    });
}

// With the right edge at 1920, a window 300 wide at x 1800 moves left by 180 to 1620. The left and
// top limits come last, so a window larger than the desktop starts at its corner and sticks out
// right or below.
CPoint CDlgQnEditExt::KeepInside(const CRect& desktop, const CPoint& pos, const CSize& size) {
    CPoint p = pos;
    if (p.x + size.cx > desktop.right) p.x -= p.x + size.cx - desktop.right;
    if (p.y + size.cy > desktop.bottom) p.y -= p.y + size.cy - desktop.bottom;
    p.x = std::max(p.x, desktop.left);
    p.y = std::max(p.y, desktop.top);
    return p;
}

void CDlgQnEditExt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_bPlaced && m_pSource) {
        m_bPlaced = true;
        // The size must be settled before KeepInside measures the frame.
        adjustSize();
        const CPoint at = CPoint::fromQPoint(m_pSource->mapToGlobal(QPoint(0, 0)));
        const CPoint pos =
            KeepInside(tvui::desktopRect(m_pSource), at, CSize::fromQSize(frameGeometry().size()));
        move(pos.toQPoint());
    }
    // The caret goes to the end of the text once the dialog has given its edit the focus
    // (which selects the whole text).
    m_pEdit->setFocus();
    QMetaObject::invokeMethod(
        m_pEdit, [edit = m_pEdit] { edit->ClearSelect(); }, Qt::QueuedConnection);
}

void CDlgQnEditExt::OnOK() {
    m_strText = m_pEdit->text();
    m_bModify = m_pEdit->GetModify();
    done(IDOK);
}

void CDlgQnEditExt::OnCancel() {
    done(IDCANCEL);
}

// OnCancel has to keep calling done, since a call to reject from there would recurse.
void CDlgQnEditExt::reject() {
    OnCancel();
}

BOOL CDlgQnEditExt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (code == int(BN_CLICKED) && !cmdUI) {
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return CKWnd::OnCmdMsg(id, code, cmdUI);
}

void CDlgQnEditExt::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        return;
    case Qt::Key_Escape:
        OnCancel();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
