/*
 * Fills and applies the block modify page. A refresh copies values and flag bytes from the
 * command's cache into the members, shows the controls that fit the block kind, then exchanges the
 * members into the controls. Once the user edits something, m_bChanged stops further refreshes
 * until the selection count differs. Apply reads the controls back, stores the defined values in
 * the cache with bit 0 set, and hands it to the command. The flag copies in m_byFlags let a kind
 * switch lock or free controls before the cache is touched.
 */
#include "cmd/pages/prop_pg_block.h"

#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace {

constexpr BYTE kNA = 0x40, kVary = 0x80;

// A labelId of 0 leaves the label without a control id, so it cannot be hidden by id; the name row
// uses this, as no kind switch hides it.
CqnEditP* blockPageEdit(QWidget* page, QGridLayout* grid, int row, int labelId, const char16_t* label, int id) {
    auto* l = new QLabel(QString::fromUtf16(label), page);
    if (labelId) tvui::SetDlgCtrlID(l, labelId);
    auto* e = new CqnEditP(page);
    tvui::SetDlgCtrlID(e, id);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

// The other bits are kept: 0x81 with mask 0x40 on gives 0xC1, and off again 0x81.
BYTE withBit(BYTE b, BYTE mask, bool on) { return on ? BYTE(b | mask) : BYTE(b & ~mask); }

} // namespace

CKPropPgTvBlock::CKPropPgTvBlock() : CKPropPage(IDD, 0) {}

void CKPropPgTvBlock::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    m_edName = blockPageEdit(this, grid, 0, 0, u"ブロック名(&N)：", IDC_NAME);
    m_edScale = blockPageEdit(this, grid, 1, IDC_SCALE_LABEL, u"倍率(&S)：", IDC_SCALE);
    m_edDimScale = blockPageEdit(this, grid, 2, IDC_DIMSCALE_LABEL, u"寸法尺度(&B)：", IDC_DIMSCALE);
    // The detail-drawing scale takes the place of the scale.
    m_edDetail = blockPageEdit(this, grid, 1, IDC_DETAIL_LABEL, u"詳細図尺度(&B)：", IDC_DETAIL);
    auto* magLabel = new QLabel(QStringLiteral(u"倍率伸縮モード(&M)："), this);
    m_cbMag = new CkOnoffComboBox(this);
    tvui::SetDlgCtrlID(m_cbMag, IDC_MAGMODE);
    magLabel->setBuddy(m_cbMag);
    grid->addWidget(magLabel, 3, 0);
    grid->addWidget(m_cbMag, 3, 1);
    auto* placeLabel = new QLabel(QStringLiteral(u"配置ﾓｰﾄﾞ(&P)："), this);
    tvui::SetDlgCtrlID(placeLabel, IDC_PLACE_LABEL);
    m_cbPlace = new CqnComboBox(this);
    // The item order is the stored value: the exchange uses indices 0, 1 and 2 directly as the
    // placement mode.
    for (const char16_t* s : {u"上", u"通常", u"下"}) m_cbPlace->addItem(QString::fromUtf16(s));
    tvui::SetDlgCtrlID(m_cbPlace, IDC_PLACEMENT);
    placeLabel->setBuddy(m_cbPlace);
    grid->addWidget(placeLabel, 4, 0);
    grid->addWidget(m_cbPlace, 4, 1);
    auto* kindLabel = new QLabel(QStringLiteral(u"ﾌﾞﾛｯｸ種類(&T)："), this);
    tvui::SetDlgCtrlID(kindLabel, IDC_KIND_LABEL);
    m_cbKind = new CqnComboBox(this);
    // Here the index is not the kind: index 1 means kind 2, and kinds 0 and 1 both show as index
    // 0.
    for (const char16_t* s : {u"ﾌﾞﾛｯｸ", u"詳細ﾌﾞﾛｯｸ"}) m_cbKind->addItem(QString::fromUtf16(s));
    tvui::SetDlgCtrlID(m_cbKind, IDC_KIND);
    kindLabel->setBuddy(m_cbKind);
    grid->addWidget(kindLabel, 5, 0);
    grid->addWidget(m_cbKind, 5, 1);
}

// Null without an operation or when it does not implement the block interface, so callers must
// test the result.
CKSelBlockEdit* CKPropPgTvBlock::blockEdit() const { return dynamic_cast<CKSelBlockEdit*>(m_pOpe); }

int CKPropPgTvBlock::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

void CKPropPgTvBlock::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

// The page's indices lie two below the cache's: F_DIMSCALE is 0 where DIMSCALE is 2. The kind and
// name flags have no copy here and are read from the cache.
void CKPropPgTvBlock::copyFlags(const CKSelBlockAttr& a) {
    m_byFlags[F_DIMSCALE] = a.m_byFlags[CKSelBlockAttr::DIMSCALE];
    m_byFlags[F_SCALE] = a.m_byFlags[CKSelBlockAttr::SCALE];
    m_byFlags[F_DETAIL] = a.m_byFlags[CKSelBlockAttr::DETAIL];
    m_byFlags[F_MAGMODE] = a.m_byFlags[CKSelBlockAttr::MAGMODE];
    m_byFlags[F_PLACEMENT] = a.m_byFlags[CKSelBlockAttr::PLACEMENT];
}

BOOL CKPropPgTvBlock::isMagUndef() const { return (m_cbMag && m_cbMag->IsUnDefState()) ? TRUE : FALSE; }

// Needs a non-detail kind and a defined magnification mode other than 0. isScaleEditable drops the
// mode test, so mode 0 locks the dimension scale but not the scale.
BOOL CKPropPgTvBlock::isDimScaleEditable() const {
    return (m_nKind != 2 && m_nMagMode != 0 && !isMagUndef()) ? TRUE : FALSE;
}

BOOL CKPropPgTvBlock::isScaleEditable() const { return (m_nKind != 2 && !isMagUndef()) ? TRUE : FALSE; }

// Saving skips the scale edits while disabled or undefined, and the combos while undefined. A
// skipped member keeps its previous value.
void CKPropPgTvBlock::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    const bool saving = pDX->IsSaving();
    DDX_Text(pDX, IDC_DETAIL, m_csDetailScale);
    DDX_Text(pDX, IDC_NAME, m_csName);
    if (!saving || (m_edDimScale->isEnabled() && !m_edDimScale->IsUnDefState())) DDX_Text(pDX, IDC_DIMSCALE, m_dDimScale);
    if (!saving || (m_edScale->isEnabled() && !m_edScale->IsUnDefState())) DDX_Text(pDX, IDC_SCALE, m_dScale);
    if (!saving || !m_cbMag->IsUnDefState()) DDX_CBIndex(pDX, IDC_MAGMODE, m_nMagMode);
    if (!saving || !m_cbPlace->IsUnDefState()) DDX_CBIndex(pDX, IDC_PLACEMENT, m_nPlacement);
    if (!saving || !m_cbKind->IsUnDefState()) DDX_CBIndex(pDX, IDC_KIND, m_nKindIndex);
    // The detail scale is exchanged as text, so its number is parsed here. Text that does not
    // parse, or gives infinity or NaN, leaves m_dDetailScale as it was.
    if (saving && !m_edDetail->IsUnDefState()) {
        double v = 0.0;
        if (strtoans(reinterpret_cast<const char16_t*>(m_csDetailScale.utf16()), &v) && std::isfinite(v)) m_dDetailScale = v;
    }
}

// Reads m_nKind, m_nMagMode and m_byFlags, so these must be set first. The magnification combo is
// in neither list: it stays visible for both layouts and is locked through its flag. The caller
// has to exchange data afterwards to show the renewed detail text.
void CKPropPgTvBlock::ckShowKindCtrls() {
    const bool detail = m_nKind == 2;
    for (int id : {IDC_DETAIL_LABEL, IDC_DETAIL}) ShowDlgItem(UINT(id), detail);
    for (int id : {IDC_SCALE_LABEL, IDC_DIMSCALE_LABEL, IDC_PLACE_LABEL, IDC_SCALE, IDC_DIMSCALE, IDC_PLACEMENT})
        ShowDlgItem(UINT(id), !detail);
    EnableDlgItem(IDC_MAGMODE, !(m_byFlags[F_MAGMODE] & kNA));
    EnableDlgItem(IDC_PLACEMENT, !(m_byFlags[F_PLACEMENT] & kNA));
    if (detail) {
        QString text = m_csDetailScale;
        _ohGetScaleTvane(m_dDetailScale, text);
        m_csDetailScale = text;
        EnableDlgItem(IDC_DETAIL, !(m_byFlags[F_DETAIL] & kNA));
        m_edDetail->SetUndefState((m_byFlags[F_DETAIL] & kVary) ? TRUE : FALSE);
    } else {
        EnableDlgItem(IDC_DIMSCALE, isDimScaleEditable() && !(m_byFlags[F_DIMSCALE] & kNA));
        EnableDlgItem(IDC_SCALE, isScaleEditable() && !(m_byFlags[F_SCALE] & kNA));
        m_edDimScale->SetUndefState((m_byFlags[F_DIMSCALE] & kVary) ? TRUE : FALSE);
        m_edScale->SetUndefState((m_byFlags[F_SCALE] & kVary) ? TRUE : FALSE);
        m_cbPlace->SetUndefState((m_byFlags[F_PLACEMENT] & kVary) ? TRUE : FALSE);
    }
}

void CKPropPgTvBlock::ckUpdatePage(int mode) {
    CKSelBlockEdit* b = blockEdit();
    if (!m_pOpe || !b) return;
    const int count = selectionCount();
    // A different number of selected blocks, say 5 after 3, discards pending edits so that the new
    // values are loaded. This must precede the button update, which depends on m_bChanged.
    if (count != m_nSelCount) {
        m_nSelCount = count;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    if (m_bChanged) return;
    CKSelBlockAttr* a = b->ckGetSelBlockAttr(TRUE);
    if (!a) return;
    m_csName = a->m_strName;
    m_dDimScale = a->m_dDimScale;
    m_dScale = a->m_dScale;
    m_dDetailScale = a->m_dDetailScale;
    m_nMagMode = a->m_nMagMode;
    m_nPlacement = a->m_nPlacement;
    m_nKind = a->m_nKind;
    m_nKindIndex = m_nKind == 2 ? 1 : 0;
    const bool kindEditable = !(a->m_byFlags[CKSelBlockAttr::KIND] & kNA);
    ShowDlgItem(IDC_KIND_LABEL, kindEditable);
    ShowDlgItem(IDC_KIND, kindEditable);
    // Renewed for the other kinds too: the exchange below also fills the hidden edit, and a later
    // save can parse that text back into m_dDetailScale.
    QString text = m_csDetailScale;
    _ohGetScaleTvane(m_dDetailScale, text);
    m_csDetailScale = text;
    EnableDlgItem(IDC_NAME, !(a->m_byFlags[CKSelBlockAttr::NAME] & kNA));
    m_edName->SetUndefState((a->m_byFlags[CKSelBlockAttr::NAME] & kVary) ? TRUE : FALSE);
    m_cbMag->Initialize((a->m_byFlags[CKSelBlockAttr::MAGMODE] & kVary) ? 1 : 0, u"寸法値連動", u"寸法値維持");
    m_nKindAtRefresh = m_nKind;
    copyFlags(*a);
    ckShowKindCtrls();
    ckExchange(mode < 0 ? -2 : 0, -1);
}

// Nothing is written to the cache here, so choosing the loaded kind again can restore its flags
// and magnification mode from there.
void CKPropPgTvBlock::OnSelchangeKind() {
    CKSelBlockEdit* b = blockEdit();
    if (!b) return;
    m_bChanged = TRUE;
    UpdateData(TRUE);
    m_nKind = m_nKindIndex == 1 ? 2 : m_nKindIndex;
    if (m_nKind == m_nKindAtRefresh) {
        if (CKSelBlockAttr* a = b->ckGetSelBlockAttr(FALSE)) {
            copyFlags(*a);
            m_nMagMode = a->m_nMagMode;
        }
    } else {
        EnableApplyButton(ckIsEnableApplyButton());
        const bool detail = m_nKind == 2;
        // Switching to detail frees the detail scale and locks the other four, with the mode set
        // to 1; switching away reverses the locks. Only bit 0x40 moves: a scale flag of 0x80
        // becomes 0xC0, and later 0x80 again.
        m_byFlags[F_DETAIL] = withBit(m_byFlags[F_DETAIL], kNA, !detail);
        for (int f : {F_DIMSCALE, F_SCALE, F_MAGMODE, F_PLACEMENT}) m_byFlags[f] = withBit(m_byFlags[f], kNA, detail);
        if (detail) m_nMagMode = 1;
    }
    ckShowKindCtrls();
    UpdateData(FALSE);
}

// Saves first so that the editable tests see the newly chosen mode. The undefined states are then
// set from the cached flags.
void CKPropPgTvBlock::OnSelchangeMagMode() {
    CKSelBlockEdit* b = blockEdit();
    if (!m_pOpe || !b) return;
    m_bChanged = TRUE;
    UpdateData(TRUE);
    EnableApplyButton(ckIsEnableApplyButton());
    EnableDlgItem(IDC_DIMSCALE, isDimScaleEditable());
    EnableDlgItem(IDC_SCALE, isScaleEditable());
    if (CKSelBlockAttr* a = b->ckGetSelBlockAttr(FALSE)) {
        m_edDimScale->SetUndefState((a->m_byFlags[CKSelBlockAttr::DIMSCALE] & kVary) ? TRUE : FALSE);
        m_edScale->SetUndefState((a->m_byFlags[CKSelBlockAttr::SCALE] & kVary) ? TRUE : FALSE);
    }
    UpdateData(FALSE);
}

void CKPropPgTvBlock::DoCombChxState(UINT id) {
    if (id == UINT(IDC_MAGMODE) || id == UINT(IDC_PLACEMENT)) setChanged();
    CKPropPage::DoCombChxState(id);
    if (id == UINT(IDC_MAGMODE)) OnSelchangeMagMode();
}

// Carries a changed scale over to an editable dimension scale. The old value must be taken before
// UpdateData overwrites it: a change from 2 to 5 sets the dimension scale to 5, while an unchanged
// scale leaves a separately typed dimension scale alone.
void CKPropPgTvBlock::OnKillfocusScale() {
    if (!isDimScaleEditable() || m_edScale->IsUnDefState()) return;
    const double before = m_dScale;
    UpdateData(TRUE);
    if (m_dScale == before) return;
    m_dDimScale = m_dScale;
    DoEditCheck(IDC_DIMSCALE, 1);
    UpdateData(FALSE);
}

// Enter goes from the name to the scale in use, which is the detail scale for kind 2, and from the
// other three edits back to the name. The base handler is not called for these ids.
void CKPropPgTvBlock::DoEditEntkey(UINT id) {
    const int i = int(id);
    if (i == IDC_DIMSCALE || i == IDC_SCALE || i == IDC_DETAIL || i == IDC_NAME) {
        setChanged();
        const int next = i == IDC_NAME ? (m_nKind == 2 ? IDC_DETAIL : IDC_SCALE) : IDC_NAME;
        GotoDlgCtrl(UINT(next));
        return;
    }
    CKPropPage::DoEditEntkey(id);
}

void CKPropPgTvBlock::DoEditCheck(UINT id, int how) {
    const int i = int(id);
    if (i == IDC_DIMSCALE || i == IDC_SCALE || i == IDC_DETAIL || i == IDC_NAME) setChanged();
    CKPropPage::DoEditCheck(id, how);
}

// An input error or a missing cache returns FALSE and keeps the page; an unchanged page succeeds
// without touching the cache.
BOOL CKPropPgTvBlock::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    CKSelBlockEdit* b = blockEdit();
    CKSelBlockAttr* a = b ? b->ckGetSelBlockAttr(FALSE) : nullptr;
    if (!a) return FALSE;
    UpdateData(TRUE);
    bool changed = false;
    BYTE* f = a->m_byFlags;
    // A locked kind comes from the cache, so the fields written below follow the blocks and not
    // the hidden combo.
    if (f[CKSelBlockAttr::KIND] & kNA) {
        m_nKind = a->m_nKind;
    } else {
        m_nKind = m_nKindIndex == 1 ? 2 : m_nKindIndex;
        const bool defined = !m_cbKind->IsUnDefState();
        if (defined) {
            a->m_nKind = m_nKind;
            changed = true;
        }
        f[CKSelBlockAttr::KIND] = withBit(f[CKSelBlockAttr::KIND], 1, defined);
    }
    // These copies must come before bit 0 is set below; made later, they would wipe out the marks.
    f[CKSelBlockAttr::DIMSCALE] = m_byFlags[F_DIMSCALE];
    f[CKSelBlockAttr::SCALE] = m_byFlags[F_SCALE];
    f[CKSelBlockAttr::DETAIL] = m_byFlags[F_DETAIL];
    f[CKSelBlockAttr::MAGMODE] = m_byFlags[F_MAGMODE];
    f[CKSelBlockAttr::PLACEMENT] = m_byFlags[F_PLACEMENT];
    // A defined value is written and marked; an undefined one leaves the cached value alone and
    // clears bit 0. For differing blocks a typed scale turns 0x80 into 0x81, and an untouched one
    // stays 0x80. A defined value counts as a change even if it equals the old one.
    const auto take = [&](int flag, bool defined, auto write) {
        if (defined) {
            write();
            changed = true;
        }
        f[flag] = withBit(f[flag], 1, defined);
    };
    take(CKSelBlockAttr::NAME, !m_edName->IsUnDefState(), [&] { a->m_strName = m_csName; });
    if (m_nKind == 2) {
        take(CKSelBlockAttr::DETAIL, !m_edDetail->IsUnDefState(), [&] { a->m_dDetailScale = m_dDetailScale; });
    } else {
        // The lock bit is worked out again from the current mode, since a mode change on the page
        // does not update m_byFlags.
        if (isDimScaleEditable()) {
            f[CKSelBlockAttr::DIMSCALE] = withBit(f[CKSelBlockAttr::DIMSCALE], kNA, false);
            take(CKSelBlockAttr::DIMSCALE, !m_edDimScale->IsUnDefState(), [&] { a->m_dDimScale = m_dDimScale; });
        } else {
            f[CKSelBlockAttr::DIMSCALE] = withBit(f[CKSelBlockAttr::DIMSCALE], kNA, true);
        }
        if (isScaleEditable())
            take(CKSelBlockAttr::SCALE, !m_edScale->IsUnDefState(), [&] { a->m_dScale = m_dScale; });
        else
            f[CKSelBlockAttr::SCALE] = withBit(f[CKSelBlockAttr::SCALE], kNA, true);
        take(CKSelBlockAttr::PLACEMENT, !m_cbPlace->IsUnDefState(), [&] { a->m_nPlacement = m_nPlacement; });
        take(CKSelBlockAttr::MAGMODE, !m_cbMag->IsUnDefState(), [&] { a->m_nMagMode = m_nMagMode; });
    }
    if (changed) b->ckApplyBlockEdit(1);
    return TRUE;
}

BOOL CKPropPgTvBlock::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_bChanged = FALSE;
    // Stored before the first refresh, which would otherwise take the current selection for a new
    // one.
    m_nSelCount = selectionCount();
    CKSelBlockEdit* b = blockEdit();
    if (CKSelBlockAttr* a = b ? b->ckGetSelBlockAttr(FALSE) : nullptr) {
        m_nKind = a->m_nKind;
        m_nKindIndex = m_nKind == 2 ? 1 : 0;
    }
    ckUpdateApply(TRUE);
    m_edDimScale->SetRange(QNEDIT_KIND_DOUBLE, 1e-6, 1e15, 1.0);
    m_edScale->SetRange(QNEDIT_KIND_DOUBLE, 1e-6, 1e15, 1.0);
    m_edDetail->SetRange(QNEDIT_KIND_DOUBLE, kDetailScaleMin, kDetailScaleMax, 1.0);
    ckExchange(-1, -1);
    // Replaces the topic the base initialisation set from the operation's command, so it must come
    // after that call.
    m_nHelpID = _ZilGetCommandHelpID(IDD, 1);
    return TRUE;
}

BOOL CKPropPgTvBlock::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (code == int(CBN_SELCHANGE)) {
            if (id == UINT(IDC_MAGMODE)) {
                OnSelchangeMagMode();
                return TRUE;
            }
            if (id == UINT(IDC_PLACEMENT)) {
                setChanged();
                return TRUE;
            }
            if (id == UINT(IDC_KIND)) {
                OnSelchangeKind();
                return TRUE;
            }
        }
        if (id == UINT(IDC_SCALE) && code == int(EN_KILLFOCUS)) {
            OnKillfocusScale();
            return FALSE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
