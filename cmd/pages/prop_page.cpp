/*
 * Connects a property page to the operation it edits. Activation and refresh requests lead to a
 * page update, applying goes through an input check first, and points entered on the page are
 * passed on to the operation. The helpers share the operation pointer, which may be null, so they
 * test it before use. Mouse clicks on the page open the operation's menu or move the focus to the
 * control behind a label.
 */
#include "cmd/pages/prop_page.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_file_ops.h"

#include <QLabel>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

// The other seven bits survive: 0x06 becomes 0x07 when set, and 0x07 becomes 0x06 when cleared.
BYTE* _kSetFlagBit0(BOOL set, BYTE* flag) {
    if (!flag) return flag;
    if (set)
        *flag = BYTE(*flag | 0x01);
    else
        *flag = BYTE(*flag & ~0x01);
    return flag;
}

CKPropPage::CKPropPage(UINT templateId, UINT captionId) : CqnPropertyPage(templateId, captionId) {}

CKPropPage::~CKPropPage() { ShowApplyButton(FALSE); }

CKPropSheet* CKPropPage::ckGetPropSheet() const { return qobject_cast<CKPropSheet*>(parentWidget()); }

BOOL CKPropPage::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    if (m_pOpe) m_nHelpID = _ZilGetCommandHelpID(UINT(m_pOpe->ckGetCmdID()), 1);
    return TRUE;
}

BOOL CKPropPage::OnApply() {
    // TRUE from the check means bad input or no operation, so either one stops the apply.
    if (ckCheckInput()) return FALSE;
    return ckApplyPage(0);
}

BOOL CKPropPage::OnSetActive() {
    if (CKPropSheet::sm_bRebuilding) return FALSE;
    ShowApplyButton(ckIsNeedApplyButton());
    ShowStyLoadButton(ckIsNeedStyLoadButton());
    ckUpdateApply(FALSE);
    return TRUE;
}

void CKPropPage::OnApplyFinish() {
    CKOperate* op = m_pOpe;
    if (!op || op->ckGetCmdID() != int(ID_SELECT)) return;
    const auto* mark = dynamic_cast<const CKTypedValueMark*>(op);
    // This one selection state keeps its selection; in every other case of the select command the
    // selection is cleared before the follow-up command is posted.
    if (op->ckGetSelKind() == 102 && mark && mark->ckGetTypedValueMark() == 1) return;
    if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
    op->ckPostCmdMessage(int(ID_CHX_SEL_OPERATE));
}

void CKPropPage::ckUpdatePage(int) {}

BOOL CKPropPage::ckApplyPage(int) { return ckCheckInput() ? FALSE : TRUE; }

void CKPropPage::ckUpdateApply(BOOL flag) {
    // The page is left alone until the operation is initialized and while the sheet is being
    // rebuilt.
    if (CKPropSheet::sm_bRebuilding || !m_pOpe || !m_pOpe->ckIsInitialized()) return;
    ckUpdatePage(flag ? 0 : -1);
}

BOOL CKPropPage::ckExchange(int direction, int editId) {
    if (direction < -5) return TRUE;
    // Directions -5 to -1 all become -2, 0 becomes FALSE and positive ones TRUE; anything below -5
    // has already returned without an exchange.
    UpdateData(direction < 0 ? -2 : direction > 0 ? TRUE : FALSE);
    if (editId >= 0) {
        QWidget* sheet = parentWidget();
        DoUpdateEdit(editId, sheet && sheet->isVisible() ? 1 : 0);
    }
    return TRUE;
}

void CKPropPage::ckNotifyOpe() {
    if (m_pOpe) m_pOpe->ckRefreshPropSheet(1, 1);
}

double CKPropPage::ckGetUnitScale(int) { return m_pOpe ? m_pOpe->ckGetUnitScale() : 1.0; }

// The sense is inverted: TRUE reports a problem, and a page without an operation counts as one.
BOOL CKPropPage::ckCheckInput() {
    if (!m_pOpe) return TRUE;
    return IsQnControlInputError() ? TRUE : FALSE;
}

BOOL CKPropPage::ckOpeGetValue(int index, double* x, double* y) {
    if (!m_pOpe || !x || !y) return FALSE;
    if (index == -1) return m_pOpe->ckGetCurPointXY(x, y, TRUE);
    // With 3 points entered, indexes 0 to 2 are valid; 3 fails and leaves x and y untouched.
    if (index < 0 || index >= m_pOpe->ckGetPoint()) return FALSE;
    return m_pOpe->ckGetPointCoord(index, x, y, FALSE);
}

BOOL CKPropPage::ckOpeGetStepPoint(int step, int index, double* x, double* y) {
    if (!m_pOpe || !x || !y) return FALSE;
    const int n = m_pOpe->ckGetPoint();
    // The step equal to the point count is the one in progress, so it takes the current point and
    // ignores index. With 2 points, step 1 reads the stored point at index, step 2 the current
    // one, and step 3 gives zeros and FALSE.
    if (step == n) return ckOpeGetValue(-1, x, y);
    if (step < n) return ckOpeGetValue(index, x, y);
    *x = *y = 0.0;
    return FALSE;
}

int CKPropPage::ckOpeSetPoint(double x, double y, BOOL relative) {
    if (!m_pOpe) return -1;
    // The relative path returns the result of ckInputCoord, whereas the absolute path converts the
    // input first and returns the point count.
    if (relative) return m_pOpe->ckInputCoord(x, y);
    tagDVT2D p{0.0, 0.0};
    m_pOpe->ckFromInputCoord(x, y, &p, 0);
    m_pOpe->ckOnOpecmdInc(5, &p);
    return m_pOpe->ckGetPoint();
}

int CKPropPage::ckOpeInputPoint() {
    // Without an operation there is nothing to give the point to.
    if (!m_pOpe) return -1;
    m_pOpe->ckOnOpecmdInc(5, nullptr);
    return m_pOpe->ckGetPoint();
}

void CKPropPage::ckSetTemplateSize(int cx, int cy) {
    const QFontMetrics fm(font());
    // Sizes are in dialog units, a quarter of the average character width and an eighth of its
    // height. An alphabet 364 wide gives (14 + 1) / 2 = 7, so cx = 200 becomes 350 pixels.
    const int baseX = std::max(1, (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2);
    const int baseY = std::max(1, fm.height());
    setFixedSize(cx * baseX / 4, cy * baseY / 8);
}

// ---- mouse ----

void CKPropPage::mousePressEvent(QMouseEvent* e) {
    CqnPropertyPage::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton)
        showContextMenu(pos);
    else if (e->button() == Qt::LeftButton)
        focusAfterLabel(pos);
}

void CKPropPage::showContextMenu(const QPoint& pos) {
    CKOperate* op = m_pOpe;
    if (!op) return;
    const UINT id = op->ckGetPopupMenuID();
    if (id == 0) return;
    CZlBase* base = op->ckGetBase();
    // The select command shows no menu here while something is selected.
    if (op->ckGetCmdID() == int(ID_SELECT) && base && base->ckGetSelCn() > 0) return;
    CZilApp* app = ckGetZilApp();
    std::unique_ptr<QMenu> menu(ckLoadMenu(id, app ? app->ckIs3DExportAvailable() : FALSE));
    if (!menu) return;
    QMenu* sub = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu()) {
            // Only the first submenu is shown; the loaded menu must stay alive until the tracking
            // call returns.
            sub = a->menu();
            break;
        }
    if (!sub) return;
    QWidget* owner = CKSheetFrame::sm_pOwnerFrame;
    tvui::TrackPopupMenu(sub, mapToGlobal(pos), 0, owner ? owner : tvui::mainWindow());
}

void CKPropPage::focusAfterLabel(const QPoint& pos) {
    const QList<QWidget*> items = tvui::GetDlgItems(this);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(items[i]);
        if (!label || label->text().isEmpty() || !label->isVisibleTo(this)) continue;
        // A label's geometry is relative to its own parent, which may be nested in the page, so
        // the click is mapped there first.
        if (!label->geometry().contains(label->parentWidget()->mapFrom(this, pos))) continue;
        // Takes the next visible, enabled, focusable control in item order; if none follows, the
        // outer loop goes on to other labels under the click.
        for (qsizetype k = i + 1; k < items.size(); ++k) {
            QWidget* w = items[k];
            if (qobject_cast<QLabel*>(w)) continue;
            if (!w->isVisibleTo(this) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
            // The 1 tells WM_NEXTDLGCTL that the first parameter is the control itself, not a
            // direction.
            tvui::SendMessage(this, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(w), 1);
            return;
        }
    }
}
