/*
 * Supplies the modify pages for selected images and OLE objects, and the caches that stand between
 * those pages and the entity group. ckUpdatePage pulls the selection's values from the cache into
 * the controls, and a user change sets m_bChanged, which holds off further refills. ckApplyPage
 * then reads the controls back, stores the values in the cache and has the cache run the group's
 * change commands. A value on which the selection disagrees is shown as undefined and left out of
 * the apply; the global flag bytes carry that fact from cache to page.
 */
#include "cmd/pages/prop_pg_image.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_init.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

BYTE g_byImageZOrder = 0;
BYTE g_byImageScale = 0;
BYTE g_byOleZOrder = 0;

namespace {

// The menu sends these ids back to the page, where CKPropPgTvOle::OnCmdMsg expects them with code
// 0.
constexpr UINT kOrderStyleLoadCmd = 1552, kOrderRevertCmd = 1553;
constexpr int kOleFamily = 10; // the OLE family of the initial-value files

// The selection's drawing order (-1 for none) and its flag byte, re-read when the selection
// changed or with force.
void readSelZOrder(CZlEntGrp* group, CKSelSnapshot& sel, int& order, BYTE* flag, int force) {
    // With an unchanged selection and no force, both order and flag keep what the last read left
    // in them, so callers must hold them between calls.
    if (!group || !sel.ckIsSelChanged(group, force)) return;
    order = -1;
    BYTE diff = 0;
    group->ckGetSelEntZOrder(&order, &diff);
    if (flag) *flag = diff;
}

} // namespace

void _kTrackStyleMenu504(CKPropPage* page, const QPoint& globalPos) {
    if (!page) return;
    QMenu menu(page);
    menu.setTitle(QStringLiteral(u"ｽﾀｲﾙ"));
    const std::pair<UINT, const char16_t*> items[] = {{kOrderStyleLoadCmd, u"ｽﾀｲﾙ読込"}, {kOrderRevertCmd, u"元に戻す"}};
    for (const auto& [id, text] : items) tvui::SetDlgCtrlID(menu.addAction(QString::fromUtf16(text)), int(id));
    tvui::TrackPopupMenu(&menu, globalPos, 0, page);
}

// ---- the caches over a group

int CKSelImageCache::ckGetZOrder(BYTE* flag, int force) {
    // Order and scale each have their own snapshot, so reading one value does not hide a selection
    // change from the other.
    readSelZOrder(m_pGroup, m_selOrder, m_nZOrder, flag, force);
    return m_nZOrder;
}

double CKSelImageCache::ckGetScale(BYTE* flag, int force) {
    if (m_pGroup && m_selScale.ckIsSelChanged(m_pGroup, force)) {
        m_dScale = 1.0;
        BYTE diff = 0;
        m_pGroup->ckGetSelEntImgScale(&m_dScale, &diff);
        if (flag) *flag = diff;
    }
    return m_dScale;
}

// Compares the number of entities the group reports as reversible with the whole selection: 3
// selected and 2 reversible gives 0, as does an empty selection.
int CKSelImageCache::ckIsReversible() {
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return 0;
    CKIntAr mono;
    return m_pGroup->ckGetSelEntIA_ChxImgReverse(mono, nullptr, nullptr) == m_pGroup->ckGetSelCn() ? 1 : 0;
}

BOOL CKSelImageCache::ckApplyEdit(int flags) {
    if (!m_pGroup) return FALSE;
    int ran = 0;
    // The order command runs first because its result decides the last argument of the other two.
    // With flags 5 the order runs and then the reversal, which gets 1 if the order changed
    // something and so joins its undo step; otherwise it gets 0.
    const int order = (flags & 1) ? m_pGroup->ckCmdChxZOrder(nullptr, m_nZOrder, 0) : 0;
    ran |= order;
    if (flags & 2) ran |= m_pGroup->ckCmdChxImgScale(nullptr, m_dScale, order ? 1 : 0);
    if (flags & 4) ran |= m_pGroup->ckCmdChxImgReverse(nullptr, order ? 1 : 0);
    return ran ? TRUE : FALSE;
}

// Returns the address of the cache's own member: the page writes its choice through it, and
// ckApplyEdit reads the same member. The flag byte goes straight to the global, since this
// interface has no parameter for it.
int* CKSelOleCache::ckGetOleZOrder(int force) {
    readSelZOrder(m_pGroup, m_sel, m_nZOrder, &g_byOleZOrder, force);
    return &m_nZOrder;
}

BOOL CKSelOleCache::ckApplyEdit(int) {
    return m_pGroup && m_pGroup->ckCmdChxZOrder(nullptr, m_nZOrder, 0) ? TRUE : FALSE;
}

// ---- the common part

CKPropPgTvOrder::CKPropPgTvOrder(UINT templateId) : CKPropPage(templateId, 0) {}

// Creates the grid that derived pages extend. Only row 0 is filled and the stretch sits on row 3,
// which leaves rows 1 and 2 for the controls of a derived page.
void CKPropPgTvOrder::buildOrderRow() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral(u"表示順位(&R)："), this);
    grid->addWidget(label, 0, 0);
    m_cbOrder = new CqnComboBox(this);
    // Sorting must be off because the combo index itself is the drawing order: the strings are
    // added as 0 for below and 1 for above.
    m_cbOrder->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(m_cbOrder, IDC_ZORDER);
    label->setBuddy(m_cbOrder);
    m_cbOrder->AddString(QStringLiteral(u"図形要素の下"));
    m_cbOrder->AddString(QStringLiteral(u"図形要素の上"));
    grid->addWidget(m_cbOrder, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

void CKPropPgTvOrder::setChanged() {
    // Set the flag before asking ckIsEnableApplyButton, as the image page's override reads it.
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

int CKPropPgTvOrder::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

// Going from 2 to 3 selected entities drops pending edits, while an equal count returns early and
// leaves them. ckUpdatePage calls this before testing m_bChanged, so the new selection's values
// can be loaded at once.
void CKPropPgTvOrder::takeSelectionCount() {
    const int count = selectionCount();
    if (count == m_nSelCount) return;
    m_nSelCount = count;
    m_bChanged = FALSE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgTvOrder::DoCombChxState(UINT id) {
    if (int(id) == IDC_ZORDER) setChanged();
    CKPropPage::DoCombChxState(id);
}

// ---- the image page

CKPropPgTvImage::CKPropPgTvImage() : CKPropPgTvOrder(6416) {}

void CKPropPgTvImage::BuildTemplate() {
    buildOrderRow();
    // The cast relies on buildOrderRow having installed a QGridLayout just before.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* label = new QLabel(QStringLiteral(u"倍率(&A)："), this);
    grid->addWidget(label, 1, 0);
    m_edScale = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edScale, IDC_SCALE);
    label->setBuddy(m_edScale);
    grid->addWidget(m_edScale, 1, 1);
    auto* reverse = new QCheckBox(QStringLiteral(u"反転"), this);
    tvui::SetDlgCtrlID(reverse, IDC_REVERSE);
    grid->addWidget(reverse, 2, 0, 1, 2);
}

CKSelImageEdit* CKPropPgTvImage::imageEdit() const { return dynamic_cast<CKSelImageEdit*>(m_pOpe); }

void CKPropPgTvImage::DoDataExchange(CDataExchange* pDX) {
    CKPropPgTvOrder::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_ZORDER, m_nZOrder);
    DDX_Text(pDX, IDC_SCALE, m_dScale);
    DDX_Check(pDX, IDC_REVERSE, m_bReverse);
}

BOOL CKPropPgTvImage::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_edScale->SetRange(QNEDIT_KIND_DOUBLE, 1e-6, 1e15, 1.0);
    ckUpdateApply(TRUE);
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    m_nHelpID = _ZilGetCommandHelpID(6416, 1);
    return TRUE;
}

BOOL CKPropPgTvImage::ckIsEnableApplyButton() {
    // A scale still being typed counts as a change through the edit's own modified mark. The edit
    // is null until BuildTemplate has run.
    return (m_bChanged || (m_edScale && m_edScale->GetModify())) ? TRUE : FALSE;
}

void CKPropPgTvImage::ckUpdatePage(int mode) {
    CKSelImageEdit* ie = imageEdit();
    if (!m_pOpe || !m_edScale || !ie) return;
    // Reversal is an action and not a value read from the selection, so the member starts again at
    // 0 with each update.
    m_bReverse = 0;
    if (QWidget* reverse = GetDlgItem(IDC_REVERSE)) reverse->setEnabled(ie->ckIsReversible() != 0);
    takeSelectionCount();
    if (m_bChanged || m_edScale->GetModify()) return;
    // Force 1 re-reads even for an unchanged selection, since the entities may have been edited
    // meanwhile. An order of -1 becomes 0, because the combo only has entries 0 and 1.
    m_nZOrder = std::max(0, ie->ckGetZOrder(&g_byImageZOrder, 1));
    m_dScale = ie->ckGetScale(&g_byImageScale, 1);
    m_cbOrder->SetUndefState((g_byImageZOrder & 0x80) ? TRUE : FALSE);
    m_edScale->SetUndefState((g_byImageScale & 0x80) ? TRUE : FALSE);
    ckExchange(mode < 0 ? -2 : 0, -1);
}

BOOL CKPropPgTvImage::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    CKSelImageEdit* ie = imageEdit();
    if (!ie) return TRUE;
    // Values go into the cache before ckApplyEdit, which takes them from there. Example: an order
    // chosen, the scale still undefined and the reversal ticked give 1 + 4 = 5, so the differing
    // scales stay as they are.
    int flags = 0;
    if (!m_cbOrder->IsUnDefState()) {
        ie->ckSetZOrder(m_nZOrder);
        flags = 1;
    }
    if (!m_edScale->IsUnDefState()) {
        ie->ckSetScale(m_dScale);
        flags += 2;
    }
    if (m_bReverse) flags |= 4;
    if (flags) ie->ckApplyEdit(flags);
    return TRUE;
}

void CKPropPgTvImage::DoEditCheck(UINT id, int how) {
    setChanged();
    CKPropPgTvOrder::DoEditCheck(id, how);
}

BOOL CKPropPgTvImage::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The page reacts only when cmdUI is null; calls that carry a cmdUI go straight to the base
    // class.
    if (!cmdUI) {
        if ((id == UINT(IDC_ZORDER) && code == int(CBN_SELCHANGE)) || (id == UINT(IDC_SCALE) && code == int(EN_CHANGE))) {
            setChanged();
            return TRUE;
        }
        if (id == UINT(IDC_REVERSE) && code == int(BN_CLICKED)) {
            auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(IDC_REVERSE));
            m_bReverse = box && box->isChecked() ? 1 : 0;
            setChanged();
            return TRUE;
        }
    }
    return CKPropPgTvOrder::OnCmdMsg(id, code, cmdUI);
}

// ---- the OLE page

CKPropPgTvOle::CKPropPgTvOle() : CKPropPgTvOrder(6019) {}

void CKPropPgTvOle::BuildTemplate() { buildOrderRow(); }

CKSelOleEdit* CKPropPgTvOle::oleEdit() const { return dynamic_cast<CKSelOleEdit*>(m_pOpe); }

void CKPropPgTvOle::DoDataExchange(CDataExchange* pDX) {
    CKPropPgTvOrder::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_ZORDER, m_nZOrder);
}

BOOL CKPropPgTvOle::OnInitDialog() {
    CKPropPage::OnInitDialog();
    ckUpdateApply(TRUE);
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    // OnRevert restores this value, and the page sets it nowhere else.
    m_nZOrderSaved = m_nZOrder;
    m_nHelpID = _ZilGetCommandHelpID(6019, 1);
    return TRUE;
}

void CKPropPgTvOle::ckUpdatePage(int mode) {
    CKSelOleEdit* oe = oleEdit();
    if (!m_pOpe || !m_cbOrder || !oe) return;
    takeSelectionCount();
    if (m_bChanged) return;
    const int* order = oe->ckGetOleZOrder(1);
    m_nZOrder = order ? std::max(0, *order) : 0;
    m_cbOrder->SetUndefState((g_byOleZOrder & 0x80) ? TRUE : FALSE);
    ckExchange(mode < 0 ? -2 : 0, -1);
}

BOOL CKPropPgTvOle::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    CKSelOleEdit* oe = oleEdit();
    if (!oe || m_cbOrder->IsUnDefState()) return TRUE;
    // A re-read caused by this call happens before the assignment, so it cannot overwrite the
    // user's choice. The edit that follows uses the value just stored.
    if (int* order = oe->ckGetOleZOrder(0)) *order = m_nZOrder;
    oe->ckApplyEdit(0);
    return TRUE;
}

BOOL CKPropPgTvOle::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (id == UINT(IDC_ZORDER) && code == int(CBN_SELCHANGE)) {
            setChanged();
            return TRUE;
        }
        if (id == kOrderStyleLoadCmd && code == 0) {
            OnStyleLoad();
            return TRUE;
        }
        if (id == kOrderRevertCmd && code == 0) {
            OnRevert();
            return TRUE;
        }
    }
    return CKPropPgTvOrder::OnCmdMsg(id, code, cmdUI);
}

void CKPropPgTvOle::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) _kTrackStyleMenu504(this, e->globalPosition().toPoint());
    else CKPropPgTvOrder::mouseReleaseEvent(e);
}

void CKPropPgTvOle::OnStyleLoad() {
    if (!m_pOpe) return;
    CZlDef loaded;
    CqnInitValue reader(m_pOpe->ckGetBase(), this);
    // On -1 the function ends before anything on the page has been touched.
    if (reader.ReadData(kOleFamily, &loaded, 0) == -1) return;
    setChanged();
    // The stored setting is one higher than the combo index: 2 gives 1 (above) and 1 gives 0
    // (below). A 0 would give -1 and is clamped to 0.
    m_nZOrder = std::clamp(int(loaded.ckGetDefOleInf()) - 1, 0, 1);
    ckExchange(0, -1);
    // Without this a selection with differing orders would keep the combo undefined, and
    // ckApplyPage would skip the loaded order.
    m_cbOrder->SetUndefState(FALSE);
    ckUpdateApply(TRUE);
    if (CZilDoc* doc = ckGetDoc()) doc->ckChangePropSheet(1, 0);
}

void CKPropPgTvOle::OnRevert() {
    m_nZOrder = m_nZOrderSaved;
    ckExchange(0, -1);
    m_bChanged = FALSE;
    ckUpdateApply(TRUE);
    // Ending as changed lets the next ckApplyPage write the restored order, and keeps ckUpdatePage
    // from replacing it while the selection count stays the same.
    m_bChanged = TRUE;
    if (CZilDoc* doc = ckGetDoc()) doc->ckChangePropSheet(1, 0);
}
