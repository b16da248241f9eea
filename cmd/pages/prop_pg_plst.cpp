/*
 * Edits the selected parts lists from one property page, with a cache that stands between the page
 * and the entity group. The cache reads the selection into a work copy plus a common attribute
 * record, and writes both back as one command. In the select command a combo change goes from
 * control to member to attribute record, and the drawing changes only when ckApplyPage runs with
 * id 0. Outside it the record is written directly and a style file can be loaded. The change maps
 * g_mapPlist and ckStyleAttrMap() are shared by cache, page and detail dialog, so a read of the
 * selection has to come before any edit of them.
 */
#include "cmd/pages/prop_pg_plst.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "db/edit/undo/cmd_fill.h"
#include "db/special/plist.h"
#include "res/zil_res.h"
#include "ui/dialogs/plst_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

// Filled by CKSelPlstCache::ckGetSelPlist, handed to the detail dialog by address and read again
// by ckApplyEdit. It describes the current work copy, so the two must be replaced together.
CZlPlistMap g_mapPlist;

namespace {

// CBS_DROPDOWNLIST gives combos without typing; the layer combo swaps the type bits for
// CBS_DROPDOWN.
constexpr DWORD kPlstComboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr int kPlstLayers = CZlPicInfo::kLayerCn;


} // namespace

// ---- the cache over a group

CKSelPlstCache::CKSelPlstCache(CZlEntGrp* group) : m_pGroup(group) {}

CKSelPlstCache::~CKSelPlstCache() = default;

// Returns the cached copy while the selection stays the same, so edits made through the pointer
// last until ckApplyEdit. Force or a changed selection discards them. The pointer is owned by the
// cache and must not be deleted or kept.
CZlPlist* CKSelPlstCache::ckGetSelPlist(BOOL force, int) {
    if (!m_pGroup) return nullptr;
    if (m_sel.ckIsSelChanged(m_pGroup, force ? 1 : 0) || !m_work) {
        // A fresh copy each time: whoever kept the previous one's address reads freed memory.
        m_work.reset();
        // Built in locals first: if no parts list is found, g_mapPlist keeps its content and
        // m_work stays null. The null m_work makes the next call try again even though the
        // selection has not changed.
        auto work = std::make_unique<CZlPlist>();
        CZlPlistMap map;
        if (m_pGroup->ckGetSelEntPList(work.get(), &map) < 1) return nullptr;
        g_mapPlist = map;
        m_work = std::move(work);
    }
    return m_work.get();
}

// Works like ckGetSelPlist but with its own snapshot, so that one of the two noticing a new
// selection does not hide it from the other. The returned address is that of a member: callers
// write their edits straight into it.
_CZlEntAttr* CKSelPlstCache::ckGetPlstAttr(int refresh) {
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return nullptr;
    const int moved = m_selAttr.ckIsSelChanged(m_pGroup, refresh ? 1 : 0);
    if (moved || !m_bAttr) {
        // A reference to the shared map, so the reset and the refill are seen by the page too.
        // Marks of pending choices are lost here together with the values in m_attr.
        _CZlEntAttrMAP& map = ckStyleAttrMap();
        map = _CZlEntAttrMAP();
        m_bAttr = m_pGroup->ckGetSelEntAttr(&m_attr, &map) > 0;
        // Of the flag word only the virtual-line bit is kept, the one flag that this record
        // carries to the parts lists.
        m_attr.m_wFlag &= WORD(_CZlEntAttr::CLINE);
    }
    return m_bAttr ? &m_attr : nullptr;
}

// Needs both a work copy and an attribute record from earlier reads; without either it refuses.
// FALSE also means that no entity would change or that the command could not be opened or carried
// out.
BOOL CKSelPlstCache::ckApplyEdit(int) {
    if (!m_pGroup || !m_work || !m_bAttr) return FALSE;
    // The attribute record goes into the copy's own attributes, which the change takes.
    _CZlEntAttr& a = *m_work;
    // Only the CLINE bit is replaced; the other flag bits of the work copy stay as they were read.
    a.m_wFlag = WORD((a.m_wFlag & ~_CZlEntAttr::CLINE) | (m_attr.m_wFlag & _CZlEntAttr::CLINE));
    a.m_mcColor1 = m_attr.m_mcColor1;
    a.m_mcColor2 = m_attr.m_mcColor2;
    a.m_byColorC = m_attr.m_byColorC;
    a.m_byLType = m_attr.m_byLType;
    a.m_byPen1 = m_attr.m_byPen1;
    a.m_byPen2 = m_attr.m_byPen2;
    a.m_wLayer = m_attr.m_wLayer;
    const _CZlEntAttrMAP& entMap = ckStyleAttrMap();
    CKIntAr list;
    // The affected entities are collected before the command opens, so an edit that touches
    // nothing leaves no empty undo step.
    if (m_pGroup->ckGetSelEntIA_ChxPList(list, *m_work, entMap, g_mapPlist) < 1) return FALSE;
    // Holds addresses of the local list, the work copy and both maps, which therefore have to stay
    // alive until ckOnCmdEnd returns.
    CKCmdPlistParam data{&list, m_work.get(), &entMap, &g_mapPlist};
    const int opened = m_pGroup->ckOnCmdBegin(CKCmdPlistX::kType, 0, &data);
    const int ok = opened ? m_pGroup->ckChxPlist(list.ckGetCn(), list.ckGetData(), *m_work, entMap, g_mapPlist) : 0;
    // Called on failure as well, with ok at 0, so the end of the command learns that the change
    // did not go through.
    m_pGroup->ckOnCmdEnd(ok, &data);
    if (!opened || !ok) return FALSE;
    // A layer that is hidden becomes visible.
    if (CZlBase* base = m_pGroup->thisDbBase(); base && (entMap.m_by[_CZlEntAttrMAP::LAYER] & 0x41) == 0x01) {
        // Reached only if the layer byte has bit 0x01 set and 0x40 clear: 0x01 and 0x81 pass,
        // 0x00, 0x80 and 0x41 do not. Layers count from 1 in the record and from 0 here, so layer
        // 5 is shown as index 4.
        base->ckGetCZlPicInfo()->ckSetLayerDisp(int(m_attr.m_wLayer) - 1, 1);
    }
    return TRUE;
}

// ---- the page

CKPropPgTvPlst::CKPropPgTvPlst() : CKPropPage(6017, 0) {}

CKPropPgTvPlst::~CKPropPgTvPlst() = default;

// The control ids matter: DoDataExchange and OnCmdMsg find the combos and the button by them.
void CKPropPgTvPlst::BuildTemplate() {
    SetCaption(QStringLiteral(u"ｽﾀｲﾙ"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    auto addRow = [&](int row, const char16_t* label, QWidget* control) {
        auto* l = new QLabel(QString::fromUtf16(label), this);
        // The buddy makes the label's mnemonic move the focus to the control beside it.
        l->setBuddy(control);
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row, 1);
    };
    m_cbRealVirt = new CkModeComboBox(this);
    m_cbRealVirt->Create(kPlstComboStyle, CRect(0, 0, 80, 200), this, UINT(IDC_REALVIRT));
    addRow(0, u"実・仮想(&S)：", m_cbRealVirt);
    m_cbVColor = new CkColorComboBox(this);
    m_cbVColor->Create(kPlstComboStyle, CRect(0, 0, 80, 200), this, UINT(IDC_VCOLOR));
    addRow(1, u"仮想線色(&C)：", m_cbVColor);
    m_cbLayer = new CorCmbLayer(this);
    // This combo accepts typing, unlike the two above; OnSelchangeLayer turns the typed text into
    // a list index.
    m_cbLayer->Create((kPlstComboStyle & ~CBS_TYPEMASK) | CBS_DROPDOWN, CRect(0, 0, 80, 200), this, UINT(IDC_LAYER));
    m_cbLayer->EnableFlatFace(FALSE);
    m_cbLayer->EnableUndefAutoClear(TRUE);
    // Keeps Qt from adding typed text as a new item, which would break the rule that index n
    // stands for layer n + 1.
    m_cbLayer->setInsertPolicy(QComboBox::NoInsert);
    addRow(2, u"ﾚｲﾔ(&L)：", m_cbLayer);
    auto* detail = new QPushButton(QStringLiteral(u"詳細(&D)..."), this);
    tvui::SetDlgCtrlID(detail, IDC_DETAIL);
    grid->addWidget(detail, 3, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
}

// Null when the running command does not offer the parts-list interface, or when there is no
// command; callers check for it.
CKSelPlstEdit* CKPropPgTvPlst::plstEdit() const { return dynamic_cast<CKSelPlstEdit*>(m_pOpe); }

// Decides between the page's two modes: editing selected entities with Apply, or setting the
// attributes of another command at once.
bool CKPropPgTvPlst::inSelectCommand() const { return m_pOpe && m_pOpe->ckGetCmdID() == int(ID_SELECT); }

// In the select command ckApplyPage returns early until this has run, so it has to come before the
// call that stores a choice.
void CKPropPgTvPlst::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

// Uses the page's own snapshot, apart from those of the cache, so each side notices a new
// selection by itself.
bool CKPropPgTvPlst::selectionMoved() {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    CZlEntGrp* group = base ? base->thisEntGrp() : nullptr;
    return group && m_sel.ckIsSelChanged(group, 0);
}

void CKPropPgTvPlst::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_REALVIRT, m_nRealVirt);
    DDX_CBIndex(pDX, IDC_VCOLOR, m_nVColor);
    DDX_CBIndex(pDX, IDC_LAYER, m_nLayer);
}

BOOL CKPropPgTvPlst::ckIsNeedApplyButton() { return inSelectCommand() ? TRUE : FALSE; }

BOOL CKPropPgTvPlst::ckIsNeedStyLoadButton() {
    // The two buttons exclude each other: where choices take effect at once there is no Apply, and
    // loading a style is offered instead.
    if (!m_pOpe || inSelectCommand()) return FALSE;
    return ckIsNeedApplyButton() ? FALSE : TRUE;
}

// The virtual-line colour has a meaning only for virtual elements, so the combo is off for mode 0
// and while the mode is undefined. A colour marked as not applicable keeps the disabled state set
// by ckExchangeAttr.
void CKPropPgTvPlst::enableColourByMode() {
    if (ckStyleAttrMap().m_by[_CZlEntAttrMAP::COLORC] & ZLMAP_NA) return;
    m_cbVColor->setEnabled(m_nRealVirt != 0 && !m_cbRealVirt->IsUnDefState());
}

// Each map byte tells the state of its value: 0x80 alone shows the control as undefined, and bit
// 0x01 marks a value to be written. When a mixed colour is chosen, its byte goes from 0x80 to 0x81
// and the next load shows it as defined.
void CKPropPgTvPlst::ckExchangeAttr(BOOL save, _CZlEntAttr* attr) {
    if (!attr || !m_cbRealVirt) return;
    _CZlEntAttrMAP& map = ckStyleAttrMap();
    BYTE& mb = map.m_by[_CZlEntAttrMAP::CLINE];
    BYTE& cb = map.m_by[_CZlEntAttrMAP::COLORC];
    BYTE& lb = map.m_by[_CZlEntAttrMAP::LAYER];
    if (save) {
        ckExchange(1, -1);
        // An undefined control or an index of -1 leaves both record and map byte alone, so
        // differing values in the selection are not levelled by accident.
        if (!(mb & ZLMAP_NA) && !m_cbRealVirt->IsUnDefState() && m_nRealVirt >= 0) {
            attr->m_wFlag = m_nRealVirt ? WORD(attr->m_wFlag | _CZlEntAttr::CLINE) : WORD(attr->m_wFlag & ~_CZlEntAttr::CLINE);
            mb |= 0x01;
        }
        if (!(cb & ZLMAP_NA) && !m_cbVColor->IsUnDefState() && m_nVColor >= 0) {
            // The list starts at colour 17: index 0 is stored as 17 and index 3 as 20. The load
            // branch subtracts the same 17.
            attr->m_byColorC = BYTE(m_nVColor + 17);
            cb |= 0x01;
        }
        if (!(lb & ZLMAP_NA) && !m_cbLayer->GetUndef() && m_nLayer >= 0) {
            // List index 0 is layer 1.
            attr->m_wLayer = WORD(m_nLayer + 1);
            lb |= 0x01;
        }
        enableColourByMode();
        return;
    }
    // The load direction: the lists are set up, then the members go to the controls, then the
    // undefined states are set.
    m_nRealVirt = m_nVColor = m_nLayer = 0;
    const auto undef = [](BYTE b) { return (b & 0x80) && !(b & 0x01); };
    m_cbRealVirt->Initialize(undef(mb) ? 1 : 0);
    m_nRealVirt = (mb & ZLMAP_NA) ? -1 : ((attr->m_wFlag & _CZlEntAttr::CLINE) ? 1 : 0);
    m_cbRealVirt->setEnabled(!(mb & ZLMAP_NA));
    m_cbVColor->Initialize(1, undef(cb) ? 1 : 0, 0);
    m_nVColor = (cb & ZLMAP_NA) ? -1 : int(attr->m_byColorC) - 17;
    m_cbVColor->setEnabled(!(cb & ZLMAP_NA));
    m_cbVColor->setMinimumHeight(m_cbRealVirt->sizeHint().height());
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    if (base) {
        CZlPicInfo* info = base->ckGetCZlPicInfo();
        // The default layer is passed as an index from 0, hence the minus 1; without a drawing the
        // list is filled with no layer data and -1.
        m_cbLayer->SetLayerInf(kPlstLayers, info->m_layers, info->ckGetDefLayer() - 1, 1);
    } else {
        m_cbLayer->SetLayerInf(kPlstLayers, nullptr, -1, 1);
    }
    m_nLayer = (lb & ZLMAP_NA) ? -1 : int(attr->m_wLayer) - 1;
    m_cbLayer->setEnabled(!(lb & ZLMAP_NA));
    ckExchange(0, -1);
    // The undefined states after the values: a selection in the list does not end them.
    m_cbRealVirt->SetUndefState(undef(mb) ? TRUE : FALSE);
    m_cbVColor->SetUndefState(undef(cb) ? TRUE : FALSE);
    m_cbLayer->SetUndef(undef(lb) ? TRUE : FALSE);
    // Comes last because it reads the mode's undefined state, and because the colour combo was
    // enabled above without regard to the mode.
    enableColourByMode();
}

// Records the state that OnRestore goes back to. The forced reads come first, so the saved maps
// and attributes belong to the present selection and not to an earlier one.
BOOL CKPropPgTvPlst::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_pDlgDetail = std::make_unique<CPdlgTvPlst>(nullptr);
    if (inSelectCommand()) {
        m_bChanged = FALSE;
        if (CKSelPlstEdit* pe = plstEdit()) pe->ckGetSelPlist(TRUE, 0);
        m_mapPlistSaved = g_mapPlist;
        if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(1)) m_attrSaved = *attr;
        m_pDlgDetail->m_bFromOpe = 1;
        m_nSelCount = m_pOpe->ckGetBase() ? m_pOpe->ckGetBase()->ckGetSelCn() : 0;
        // The result is not needed; the call brings the page's snapshot up to date so the first
        // ckUpdatePage does not take the selection for a new one.
        selectionMoved();
    }
    m_bDetailChanged = FALSE;
    ckUpdateApply(TRUE);
    m_mapAttrSaved = ckStyleAttrMap();
    m_nHelpID = _ZilGetCommandHelpID(6017, 1);
    return TRUE;
}

// A new selection drops the pending changes and becomes the new state for OnRestore. With the same
// selection the controls are still refilled, and choices not yet applied survive because
// ckApplyPage had already put them in the attribute record.
void CKPropPgTvPlst::ckUpdatePage(int) {
    if (!m_pOpe) return;
    if (inSelectCommand()) {
        const int count = m_pOpe->ckGetBase() ? m_pOpe->ckGetBase()->ckGetSelCn() : 0;
        if (selectionMoved() || count != m_nSelCount) {
            m_nSelCount = count;
            m_bChanged = FALSE;
            // The dialog's result belonged to the selection before.
            m_bDetailChanged = FALSE;
            EnableApplyButton(ckIsEnableApplyButton());
            if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0)) {
                m_attrSaved = *attr;
                m_mapAttrSaved = ckStyleAttrMap();
            }
            // Has to precede the copy of g_mapPlist, since this call is what refills the map.
            if (CKSelPlstEdit* pe = plstEdit()) pe->ckGetSelPlist(FALSE, 0);
            m_mapPlistSaved = g_mapPlist;
        }
    } else {
        EnableStyLoadButton(ckIsEnableStyLoadButton());
    }
    if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0)) ckExchangeAttr(FALSE, attr);
}

// An id of 0 carries the edit into the drawing; a control's id, while selecting, only stores the
// choice in the record. Outside selection both write the record directly. FALSE is returned for an
// input error alone.
BOOL CKPropPgTvPlst::ckApplyPage(int id) {
    if (ckCheckInput()) return FALSE;
    if (inSelectCommand() && !m_bChanged) return TRUE;
    // Set by OnSelchangeLayer and consumed here once, so the display filter and the views are
    // refreshed only after a layer choice.
    if (m_bLayerChanged) {
        m_bLayerChanged = FALSE;
        m_pOpe->ckSetModifiedFlag(TRUE);
        if (CZlBase* base = m_pOpe->ckGetBase()) base->ckSetFilterDisp();
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 2, nullptr);
    }
    const bool selecting = m_pOpe->ckIsSelFlag() != 0 || inSelectCommand();
    if (id == 0 || !selecting) {
        _CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0);
        if (selecting) {
            CKSelPlstEdit* pe = plstEdit();
            // Also makes sure that a work copy of the current selection exists, without which
            // ckApplyEdit refuses. With nothing to edit the call still reports success.
            if (!attr || !pe || !pe->ckGetSelPlist(FALSE, 0)) return TRUE;
            // Must run before ckApplyEdit, which copies this record and the bits set here into the
            // change.
            ckExchangeAttr(TRUE, attr);
            pe->ckApplyEdit(1);
            m_bDetailChanged = FALSE;
        } else if (attr) {
            ckExchangeAttr(TRUE, attr);
        }
        return TRUE;
    }
    if (inSelectCommand())
        if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0)) ckExchangeAttr(TRUE, attr);
    return TRUE;
}

void CKPropPgTvPlst::DoEditEntkey(UINT id) {
    CKPropPage::DoEditEntkey(id);
    // Enter in the layer combo takes a typed layer.
    if (id == UINT(IDC_LAYER)) OnSelchangeLayer();
}

void CKPropPgTvPlst::DoCombChxState(UINT id) {
    setChanged();
    CKPropPage::DoCombChxState(id);
}

// The undefined state is cleared first, because ckExchangeAttr skips an undefined control and the
// choice would be lost.
void CKPropPgTvPlst::OnSelchangeRealVirt() {
    m_cbRealVirt->SetUndefState(FALSE);
    ckExchange(1, -1);
    enableColourByMode();
    if (!m_pOpe) return;
    if (inSelectCommand()) setChanged();
    ckApplyPage(IDC_REALVIRT);
}

void CKPropPgTvPlst::OnSelchangeVColor() {
    m_cbVColor->SetUndefState(FALSE);
    ckExchange(1, -1);
    if (!m_pOpe) return;
    if (inSelectCommand()) setChanged();
    ckApplyPage(IDC_VCOLOR);
}

// Serves both a pick from the list and a typed number. Typed 5 becomes index 4, and ckExchangeAttr
// stores it as layer 5 again.
void CKPropPgTvPlst::OnSelchangeLayer() {
    if (!m_pOpe) return;
    QLineEdit* edit = m_cbLayer->lineEdit();
    const int current = m_cbLayer->currentIndex();
    // Text that differs from the current item's text counts as typed, as does any text without a
    // current item.
    const bool typed = edit && (current < 0 || edit->text() != m_cbLayer->itemText(current));
    if (typed) {
        const int layer = _kTypedLayerNumber(edit->text());
        if (layer < 1 || layer > kPlstLayers) {
            ZilMessageBoxC(_ZilGetMessage(2116), m_cbLayer, 48);
            // Goes back to the last accepted layer, or to the current item if that index is not in
            // the list.
            const int back = m_nLayer >= 0 && m_nLayer < m_cbLayer->count() ? m_nLayer : current;
            m_cbLayer->setCurrentIndex(back);
            if (back >= 0) edit->setText(m_cbLayer->itemText(back));
            return;
        }
        m_cbLayer->setCurrentIndex(layer - 1);
        // The text is set to the item's own, so the next call does not take the same entry for
        // typed again.
        edit->setText(m_cbLayer->itemText(layer - 1));
    }
    m_cbLayer->SetUndef(FALSE);
    ckExchange(1, -1);
    // Set before ckApplyPage, which reads and clears it in the same call.
    m_bLayerChanged = TRUE;
    if (inSelectCommand()) setChanged();
    ckApplyPage(IDC_LAYER);
}

// In the select command the dialog edits the work copy and the record in place; OK marks the page
// as changed, and the drawing follows with Apply.
void CKPropPgTvPlst::OnDetail() {
    if (!m_pOpe || !m_pDlgDetail) return;
    ckExchange(1, -1);
    CPdlgTvPlst& dlg = *m_pDlgDetail;
    const bool select = inSelectCommand();
    if (select && selectionMoved()) m_bDetailChanged = FALSE;
    // The work copy is taken from the command for this run only: after the first OK the same
    // copy carries on, else the selection is read again.
    CZlPlist* plist = nullptr;
    _CZlEntAttr* attr = nullptr;
    if (select) {
        CKSelPlstEdit* pe = plstEdit();
        // After an OK the copy is asked for without force, so a second run of the dialog shows the
        // first one's changes; a forced read would throw them away.
        plist = pe ? pe->ckGetSelPlist(m_bDetailChanged ? FALSE : TRUE, 0) : nullptr;
        attr = m_pOpe->ckGetEntAttr(m_bDetailChanged ? 0 : 1);
    } else {
        attr = m_pOpe->ckGetEntAttr(0);
    }
    CZlBase* base = m_pOpe->ckGetBase();
    if (!plist || !attr || !base) return;
    _CZlEntAttrMAP& map = ckStyleAttrMap();
    if (select) {
        // The page's three values go with the record.
        const bool modeDefined = !m_cbRealVirt->IsUnDefState() && m_nRealVirt >= 0;
        const bool colourDefined = !m_cbVColor->IsUnDefState() && m_nVColor >= 0;
        const bool layerDefined = !m_cbLayer->GetUndef() && m_nLayer >= 0;
        if (layerDefined) attr->m_wLayer = WORD(m_nLayer + 1);
        // For a real element only the flag is cleared and the stored colour stays; for a virtual
        // one a defined colour goes along.
        if (modeDefined) {
            if (m_nRealVirt) {
                attr->m_wFlag |= _CZlEntAttr::CLINE;
                if (colourDefined) attr->m_byColorC = BYTE(m_nVColor + 17);
            } else {
                attr->m_wFlag &= WORD(~_CZlEntAttr::CLINE);
            }
        }
        _kSetFlagBit0(modeDefined, &map.m_by[_CZlEntAttrMAP::CLINE]);
        _kSetFlagBit0(colourDefined, &map.m_by[_CZlEntAttrMAP::COLORC]);
        _kSetFlagBit0(layerDefined, &map.m_by[_CZlEntAttrMAP::LAYER]);
    }
    // The fonts are converted for the dialog and converted back after it. The way back stands
    // before the check of the result, so Cancel does not leave the copy in the converted form.
    plist->m_fontTitle.ckGlobalizeFont(base);
    plist->m_fontValue.ckGlobalizeFont(base);
    dlg.m_pPlist = plist;
    dlg.m_pAttr = attr;
    dlg.m_pZlBase = base;
    dlg.m_pAttrMap = &map;
    dlg.m_pPlistMap = &g_mapPlist;
    dlg.m_dUnitScale = ckGetUnitScale(0);
    dlg.AttachWndTo(GetParentFrame());
    const int result = dlg.DoModal();
    // The dialog keeps no address of the command's records between runs.
    dlg.m_pPlist = nullptr;
    dlg.m_pAttr = nullptr;
    plist->m_fontTitle.ckLocalizeFont(base);
    plist->m_fontValue.ckLocalizeFont(base);
    if (result != IDOK) return;
    if (select) {
        m_bDetailChanged = TRUE;
        setChanged();
    }
    ckUpdateApply(TRUE);
}

void CKPropPgTvPlst::OnRestore() {
    if (!m_pOpe) return;
    // The map goes back before ckExchangeAttr, which derives the undefined states from it.
    ckStyleAttrMap() = m_mapAttrSaved;
    _CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0);
    if (attr) *attr = m_attrSaved;
    // A fresh work copy from the selection; the saved map belongs to it.
    if (CKSelPlstEdit* pe = plstEdit()) {
        // The forced read overwrites g_mapPlist, so the saved map can only be put back after it,
        // and only if a work copy was made.
        if (pe->ckGetSelPlist(TRUE, 0)) g_mapPlist = m_mapPlistSaved;
    }
    m_bDetailChanged = FALSE;
    if (attr) ckExchangeAttr(FALSE, attr);
    if (m_pDoc) m_pDoc->ckChangePropSheet(1, 0);
}

void CKPropPgTvPlst::OnStyleLoad() {
    if (!m_pOpe) return;
    CZlDef def;
    if (ckReadStyleFile(m_pOpe->ckGetBase(), this, 0, 0, def) == -1) return;
    // The mode in the defaults counts from 1: 1 gives index 0, real, and 2 gives index 1, virtual.
    // The layer is not taken from the style.
    m_nRealVirt = def.ckGetDefRCmode() - 1;
    m_nVColor = int(def.ckGetDefColorC()) - 17;
    m_cbRealVirt->SetUndefState(FALSE);
    m_cbVColor->SetUndefState(FALSE);
    setChanged();
    ckExchange(0, -1);
    m_cbVColor->setEnabled(def.ckGetDefRCmode() == 2);
    // Outside the select command there is no Apply button, so the loaded values take effect at
    // once.
    if (ckIsNeedStyLoadButton()) ckApplyPage(0);
    if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0)) ckExchangeAttr(TRUE, attr);
    if (m_pDoc) m_pDoc->ckChangePropSheet(1, 0);
}

void CKPropPgTvPlst::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // A result of 0 means that nothing was chosen; other ids run through OnCmdMsg like the
        // page's own commands.
        const UINT cmd = ckTrackStyleMenu(this, 504, e->globalPosition().toPoint());
        if (cmd) OnCmdMsg(cmd, 0, nullptr);
        return;
    }
    CKPropPage::mouseReleaseEvent(e);
}

BOOL CKPropPgTvPlst::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // With cmdUI set the call asks for a command's state instead of running it, so it goes to the
    // base class.
    if (!cmdUI) {
        if (code == 0 && id == ID_STYLE_LOAD) {
            OnStyleLoad();
            return TRUE;
        }
        if (code == 0 && id == ID_STYLE_REVERT) {
            OnRestore();
            return TRUE;
        }
        if (id == UINT(IDC_DETAIL) && code == int(BN_CLICKED)) {
            OnDetail();
            return TRUE;
        }
        if (code == int(CBN_SELCHANGE)) {
            switch (id) {
            case IDC_REALVIRT: OnSelchangeRealVirt(); return TRUE;
            case IDC_VCOLOR: OnSelchangeVColor(); return TRUE;
            case IDC_LAYER: OnSelchangeLayer(); return TRUE;
            default: break;
            }
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
