/*
 * Property sheet pages for selected entities of types 60 to 63: line mode, colour, layer and
 * detailed style, plus the letter of a single datum. The pages do not write to the drawing
 * themselves; they edit an attribute record and a parallel map of flag bytes held by the selection
 * cache, which hands the flagged values to the entity group on apply. The style page loads its
 * combos from that record and stores them back after every choice, but only ckApplyPage with id 0
 * sends them on. OnInitDialog has to read the cache before it copies the record, because OnRevert
 * restores that copy. The datum page shares the cache's datum string instead and applies it with
 * argument 2.
 */
#include "cmd/pages/prop_pg_gt.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "db/special/datum.h"
#include "res/zil_res.h"
#include "ui/dialogs/ed_datum_dialog.h"
#include "ui/dialogs/sty_gt_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kGtPageLayers = CZlPicInfo::kLayerCn;
// Stored colour of the combo's first entry: index 0 is 17, index 3 is 20.
constexpr int kGtPageColorCBase = 17;
constexpr DWORD kGtPageListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// The map bytes a tolerance file sets: terminator and triangle kinds, offset distance,
// triangle height, the frame, the comment colour and pen, the comment font's number, bold and
// italic.
constexpr int kGtTolerFileBytes[] = {11, 12, 13, 15, 16, 17, 18, 19, 24, 25, 51, 53, 54};

// Gives access to the map by byte number. ckStorePage indexes the whole map with the same
// constants that ckLoadPage uses on m_attr.m_by, so m_attr has to stay at the very start of the
// map.
BYTE* gtPageBytes(_CMmGtAttr& m) { return reinterpret_cast<BYTE*>(&m); }

// The typed layer: a leading "L" or "l" skipped, the rest as a decimal number (0 when none).
int gtPageTypedLayer(const QString& text) {
    QString s = text.trimmed();
    if (s.startsWith(u'L') || s.startsWith(u'l')) s.remove(0, 1);
    bool ok = false;
    // Nine digits at most, so the number fits an int before the range test. "L12" gives 12; an
    // empty or non-numeric text leaves ok false.
    const qlonglong n = s.size() <= 9 ? s.toLongLong(&ok, 10) : 0;
    // Layers count from 1, which leaves 0 free to mean "no valid layer" for the caller.
    return ok && n >= 1 && n <= kGtPageLayers ? int(n) : 0;
}

} // namespace

// ---- page lists and captions

std::vector<int> _kGtSheetPages(int selCode, int selCount) {
    // Page ids in tab order. The entity's own page sits in the middle and appears only when
    // exactly one entity is selected; a mixed or multiple selection gets the two common pages.
    constexpr int kSelPage = 10031, kTolerPage = 10028, kDatumPage = 10029, kStylePage = 10030;
    if (selCount == 1 && selCode == 60) return {kSelPage, kTolerPage, kStylePage};
    if (selCount == 1 && selCode == 62) return {kSelPage, kDatumPage, kStylePage};
    return {kSelPage, kStylePage};
}

// Types 61 and 63 share the caption of 60, although _kGtSheetPages gives them no page of their
// own.
QString _kGtSheetCaption(int selCode) {
    switch (selCode) {
    case 60:
    case 61:
    case 63: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何公差");
    case 62: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - データム");
    default: return QStringLiteral(u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何特性");
    }
}

// ---- the cache over a group

_CMaGtAttr* CKSelGtCache::ckGetSelAttr(BOOL force) {
    // Callers must expect null here and also when the group yields no attributes.
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return nullptr;
    // The record is read again only for a changed selection or with force. Otherwise the values
    // the user has stored in it survive repeated calls, which the style page relies on between a
    // choice and the apply.
    if (m_sel.ckIsSelChanged(m_pGroup, force ? 1 : 0)) {
        // Both are reset first, so no value or flag of the previous selection leaks into the new
        // one.
        m_attr = _CMaGtAttr();
        m_map = _CMmGtAttr();
        m_bAttr = m_pGroup->ckGetSelGtAttr(&m_attr, &m_map) > 0;
    }
    return m_bAttr ? &m_attr : nullptr;
}

// Argument 2 writes the datum letter; any other value writes the flagged attributes. FALSE means
// nothing was applied.
BOOL CKSelGtCache::ckApplyEdit(int arg) {
    if (!m_pGroup || m_pGroup->ckGetSelCn() < 1) return FALSE;
    if (arg == 2) {
        int index = -1;
        // Only the first selected entity is looked at, and it must be a datum (type 62).
        CZlEnt* e = m_pGroup->ckGetFirstSelEnt(&index);
        if (!e || e->ckType() != 62) return FALSE;
        return m_pGroup->ckCmdChxGtDtm(index, m_strDatum, 0) > 0 ? TRUE : FALSE;
    }
    // Relies on an earlier ckGetSelAttr, which sets m_bAttr and fills the map. With no flagged
    // value the group is not called.
    if (!m_bAttr || !m_map.ckIsAnyChecked()) return FALSE;
    return m_pGroup->ckCmdChxGtAttr(nullptr, m_attr, m_map, 0) > 0 ? TRUE : FALSE;
}

// Returns the first selected entity if it is a datum that has its data, otherwise null. On null
// the letter is left as the caller passed it.
CZlEnt* ckGetSelDatum(CKOperate* op, QString* letter) {
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    if (!base) return nullptr;
    int index = -1;
    CZlEnt* e = base->ckGetFirstSelEnt(&index);
    auto* datum = e && e->ckType() == 62 ? dynamic_cast<CZlDatum*>(e) : nullptr;
    if (!datum || !datum->thisDatumD()) return nullptr;
    if (letter) datum->thisDatumD()->coGetDatumStr(*letter);
    return e;
}

// ---- the style page

CKPropPgTvGt::CKPropPgTvGt() : CKPropPgStyleMenu(12009, 0) {}

void CKPropPgTvGt::BuildTemplate() {
    SetCaption(QStringLiteral(u"ｽﾀｲﾙ"));
    ckSetTemplateSize(202, 76);
    CKStyleRows rows(this, 4);
    auto* mode = new CkModeComboBox(this);
    mode->Create(kGtPageListStyle, CRect(0, 0, 80, 200), this, UINT(IDC_MODE));
    rows.add(u"実・仮想(&S)：", mode, IDC_MODE);
    auto* colour = new CkColorComboBox(this);
    colour->Create(kGtPageListStyle, CRect(0, 0, 80, 200), this, UINT(IDC_COLORC));
    rows.add(u"仮想線色(&C)：", colour, IDC_COLORC);
    auto* layer = new CorCmbLayer(this);
    // The list-only type bits are replaced by the editable drop-down type, so that a layer number
    // can also be typed.
    layer->Create((kGtPageListStyle & ~CBS_TYPEMASK) | CBS_DROPDOWN, CRect(0, 0, 80, 200), this, UINT(IDC_LAYER));
    layer->EnableFlatFace(FALSE);
    layer->EnableUndefAutoClear(TRUE);
    // Without this Qt would add a typed text as a new entry on Enter, and the rule that the entry
    // index is the layer number minus 1 would break.
    layer->setInsertPolicy(QComboBox::NoInsert);
    rows.add(u"ﾚｲﾔ(&L)：", layer, IDC_LAYER);
    rows.finish();
    auto* detail = new QPushButton(QStringLiteral(u"詳細(&D)..."), this);
    detail->setAutoDefault(false);
    tvui::SetDlgCtrlID(detail, IDC_DETAIL);
    rows.grid()->addWidget(detail, 0, 2, 1, 2);
}

// The members hold combo indexes, not stored values; ckLoadPage and ckStorePage convert between
// the two, with -1 for a value that does not apply.
void CKPropPgTvGt::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_MODE, m_nRealVirt);
    DDX_CBIndex(pDX, IDC_COLORC, m_nVColor);
    DDX_CBIndex(pDX, IDC_LAYER, m_nLayer);
}

// Reads without force, so it returns the edited record as long as the selection is the same, but a
// fresh one after a change. Do not keep the pointer's contents in mind across a selection change.
_CMaGtAttr* CKPropPgTvGt::record() const {
    CKSelGtEdit* gt = gtEdit();
    return gt ? gt->ckGetSelAttr(FALSE) : nullptr;
}

// The attributes are requested first because that call also brings the map up to date; without
// attributes the map is reported as null.
_CMmGtAttr* CKPropPgTvGt::recordMap() const {
    CKSelGtEdit* gt = gtEdit();
    return gt && gt->ckGetSelAttr(FALSE) ? gt->ckGetSelMap() : nullptr;
}

void CKPropPgTvGt::takeSaved() {
    if (_CMaGtAttr* r = record()) m_gtAttrSaved = *r;
    if (_CMmGtAttr* m = recordMap()) m_gtMapSaved = *m;
}

BOOL CKPropPgTvGt::OnInitDialog() {
    CKPropPage::OnInitDialog();
    if (auto* c = dynamic_cast<CkModeComboBox*>(GetDlgItem(IDC_MODE))) c->Initialize(0, 0);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLORC))) c->Initialize(1, 0, 0);
    if (auto* c = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER))) {
        CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
        if (base) {
            CZlPicInfo* info = base->ckGetCZlPicInfo();
            // The default layer counts from 1 and the combo from 0, hence the minus 1.
            c->SetLayerInf(kGtPageLayers, info->m_layers, info->ckGetDefLayer() - 1, 1);
        } else {
            c->SetLayerInf(kGtPageLayers, nullptr, -1, 1);
        }
    }
    if (m_pOpe) {
        m_bChanged = FALSE;
        m_nSelCount = selectionCount();
        // The forced read comes before takeSaved; otherwise the copy for OnRevert could hold
        // values stored but not applied earlier.
        if (CKSelGtEdit* gt = gtEdit()) gt->ckGetSelAttr(TRUE);
        takeSaved();
        ckUpdateApply(TRUE);
    }
    m_nHelpID = _ZilGetCommandHelpID(12009, 1);
    return TRUE;
}

// The colour can be chosen only while the mode index is not 0. A colour that does not apply was
// already disabled by ckLoadPage, and the early return keeps it so. Index -1, a mode that does not
// apply, leaves the colour enabled.
void CKPropPgTvGt::enableColorByMode(const _CMmGtAttr& map) {
    if (map.m_attr.m_by[_CZlEntAttrMAP::COLORC] & ZLMAP_NA) return;
    EnableDlgItem(IDC_COLORC, m_nRealVirt != 0 ? TRUE : FALSE);
}

void CKPropPgTvGt::ckLoadPage(const _CMaGtAttr& attr, const _CMmGtAttr& map) {
    m_nRealVirt = m_nVColor = m_nLayer = 0;
    const BYTE mode = map.m_attr.m_by[_CZlEntAttrMAP::CLINE];
    const BYTE colour = map.m_attr.m_by[_CZlEntAttrMAP::COLORC];
    const BYTE layer = map.m_attr.m_by[_CZlEntAttrMAP::LAYER];
    // Values differ among the selected entities and none has been chosen yet. Storing a choice
    // sets bit 0, after which the combo shows that value even though the "varies" bit remains.
    auto undefined = [](BYTE b) { return (b & ZLMAP_VARIES) && !(b & 0x01); };
    if (auto* c = dynamic_cast<CkModeComboBox*>(GetDlgItem(IDC_MODE))) c->Initialize(undefined(mode) ? 1 : 0, 0);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLORC))) c->Initialize(1, undefined(colour) ? 1 : 0, 0);
    if (mode & ZLMAP_NA) m_nRealVirt = -1;
    else m_nRealVirt = (attr.m_attr.m_wFlag & _CZlEntAttr::CLINE) ? 1 : 0;
    EnableDlgItem(IDC_MODE, (mode & ZLMAP_NA) ? FALSE : TRUE);
    // Stored colour 19 becomes index 2; ckStorePage adds the base back.
    if (colour & ZLMAP_NA) m_nVColor = -1;
    else m_nVColor = int(attr.m_attr.m_byColorC) - kGtPageColorCBase;
    EnableDlgItem(IDC_COLORC, (colour & ZLMAP_NA) ? FALSE : TRUE);
    if (layer & ZLMAP_NA) m_nLayer = -1;
    else m_nLayer = int(attr.m_attr.m_wLayer) - 1;
    EnableDlgItem(IDC_LAYER, (layer & ZLMAP_NA) ? FALSE : TRUE);
    ckExchange(0, -1);
    // The undefined states after the values: choosing an entry does not end them here.
    ckSetCtrlUndef(GetDlgItem(IDC_MODE), undefined(mode));
    ckSetCtrlUndef(GetDlgItem(IDC_COLORC), undefined(colour));
    ckSetCtrlUndef(GetDlgItem(IDC_LAYER), undefined(layer));
    // Must come last, since the colour combo was enabled above by its map byte alone, without
    // regard to the mode.
    enableColorByMode(map);
}

// Moves the combos into the record and sets bit 0 of the map byte for each value taken. Values
// that do not apply or are still undefined are skipped, so neither their value nor their flag is
// touched.
void CKPropPgTvGt::ckStorePage(_CMaGtAttr& attr, _CMmGtAttr& map) {
    ckExchange(1, -1);
    BYTE* bytes = gtPageBytes(map);
    auto storable = [&](int byte, int id) { return !(bytes[byte] & ZLMAP_NA) && !ckIsCtrlUndef(GetDlgItem(id)); };
    if (storable(_CZlEntAttrMAP::CLINE, IDC_MODE) && m_nRealVirt >= 0) {
        // Only the CLINE bit changes; the other bits of the flag word are kept.
        if (m_nRealVirt == 0) attr.m_attr.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
        else attr.m_attr.m_wFlag |= _CZlEntAttr::CLINE;
        _kSetFlagBit0(TRUE, &bytes[_CZlEntAttrMAP::CLINE]);
    }
    if (storable(_CZlEntAttrMAP::COLORC, IDC_COLORC) && m_nVColor >= 0) {
        attr.m_attr.m_byColorC = BYTE(m_nVColor + kGtPageColorCBase);
        _kSetFlagBit0(TRUE, &bytes[_CZlEntAttrMAP::COLORC]);
    }
    if (storable(_CZlEntAttrMAP::LAYER, IDC_LAYER) && m_nLayer >= 0 && m_nLayer < kGtPageLayers) {
        // Index 4 is stored as layer 5. The range test above keeps the result between 1 and the
        // layer count.
        attr.m_attr.m_wLayer = WORD(m_nLayer + 1);
        _kSetFlagBit0(TRUE, &bytes[_CZlEntAttrMAP::LAYER]);
    }
    enableColorByMode(map);
}

void CKPropPgTvGt::storeToCache() {
    _CMaGtAttr* r = record();
    _CMmGtAttr* m = recordMap();
    if (r && m) ckStorePage(*r, *m);
}

// Runs on each refresh. When the selection count differs from the remembered one, the pending
// change is dropped and a new copy is taken for OnRevert, before the combos are loaded again.
void CKPropPgTvGt::ckUpdatePage(int) {
    if (!m_pOpe) return;
    if (inSelectCommand()) {
        const int count = selectionCount();
        if (count != m_nSelCount) {
            m_nSelCount = count;
            m_bChanged = FALSE;
            if (CKSelGtEdit* gt = gtEdit()) gt->ckGetSelAttr(FALSE);
            takeSaved();
        }
        EnableApplyButton(ckIsEnableApplyButton());
    }
    // The cache holds what the user chose: every combo change is stored at once.
    _CMaGtAttr* r = record();
    _CMmGtAttr* m = recordMap();
    if (r && m) ckLoadPage(*r, *m);
}

// With a control's id the choice only reaches the cache; with id 0 it also goes to the drawing.
// FALSE is returned only when the input check fails.
BOOL CKPropPgTvGt::ckApplyPage(int id) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    if (m_bLayerChanged) {
        // Cleared first, so one layer choice causes one filter update and one redraw of the views.
        m_bLayerChanged = FALSE;
        m_pOpe->ckSetModifiedFlag(TRUE);
        if (CZlBase* base = m_pOpe->ckGetBase()) base->ckSetFilterDisp();
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 2, nullptr);
    }
    storeToCache();
    if (id == 0)
        if (CKSelGtEdit* gt = gtEdit()) gt->ckApplyEdit(0);
    return TRUE;
}

void CKPropPgTvGt::OnSelchangeRealVirt() {
    // The undefined mark has to go before the store, because ckStorePage skips a combo that still
    // carries it.
    ckSetCtrlUndef(GetDlgItem(IDC_MODE), false);
    ckExchange(1, -1);
    if (!m_pOpe) return;
    // Must precede ckApplyPage, which returns without storing anything while m_bChanged is false.
    setChanged();
    ckApplyPage(IDC_MODE);
}

void CKPropPgTvGt::OnSelchangeVColor() {
    ckSetCtrlUndef(GetDlgItem(IDC_COLORC), false);
    ckExchange(1, -1);
    if (!m_pOpe) return;
    setChanged();
    ckApplyPage(IDC_COLORC);
}

void CKPropPgTvGt::OnSelchangeLayer() {
    if (!m_pOpe) return;
    auto* combo = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (!combo) return;
    QLineEdit* edit = combo->lineEdit();
    const int current = combo->currentIndex();
    // The text was typed if no entry is current or the edit differs from the current entry's text;
    // a choice from the list makes them equal.
    const bool typed = edit && (current < 0 || edit->text() != combo->itemText(current));
    if (typed) {
        const int layer = gtPageTypedLayer(edit->text());
        if (layer == 0) {
            ZilMessageBoxC(_ZilGetMessage(kLayerRangeMsg), combo, 48);
            // Goes back to the last index taken from the combo, or to its current entry if that
            // one is not valid. The return below leaves the record and the change flag alone.
            const int back = m_nLayer >= 0 && m_nLayer < combo->count() ? m_nLayer : current;
            combo->setCurrentIndex(back);
            if (back >= 0) edit->setText(combo->itemText(back));
            return;
        }
        // Typed "L12" selects index 11, and the edit then shows that entry's own text. From here
        // on typed and picked layers take the same path.
        combo->setCurrentIndex(layer - 1);
        edit->setText(combo->itemText(layer - 1));
    }
    combo->SetUndef(FALSE);
    ckExchange(1, -1);
    setChanged();
    // Tells ckApplyPage to refresh the layer filter and the views, so it must be set before the
    // call.
    m_bLayerChanged = TRUE;
    ckApplyPage(IDC_LAYER);
}

void CKPropPgTvGt::DoEditEntkey(UINT id) {
    CKPropPage::DoEditEntkey(id);
    if (!m_pOpe) return;
    // Enter in the layer combo's edit: the typed layer checked and taken.
    if (id == UINT(IDC_LAYER)) OnSelchangeLayer();
}

// Any combo state change marks the page as changed; nothing is stored until the page is applied.
void CKPropPgTvGt::DoCombChxState(UINT) {
    if (!m_pOpe) return;
    setChanged();
}

void CKPropPgTvGt::OnDetail() {
    ckExchange(1, -1);
    if (!m_pOpe) return;
    _CMaGtAttr* r = record();
    _CMmGtAttr* m = recordMap();
    CZlBase* base = m_pOpe->ckGetBase();
    if (!r || !m || !base) return;
    CDlgStyGt dlg;
    dlg.m_pZlBase = base;
    // The dialog gets pointers to the cache's own record and map, so its edits need no copying
    // back after OK.
    dlg.m_pGtAttr = r;
    dlg.m_pGtMap = m;
    dlg.m_nMode = 1;
    // The font numbers are converted for the dialog and converted back after OK. The returned
    // values are kept so that Cancel can put the numbers back directly. Every way out of the
    // dialog must do one or the other, or the record keeps converted numbers.
    const int local1 = r->m_font1.ckGlobalizeFont(base);
    const int local2 = r->m_font2.ckGlobalizeFont(base);
    if (dlg.DoModal() == IDOK) {
        r->m_font1.ckLocalizeFont(base);
        r->m_font2.ckLocalizeFont(base);
        setChanged();
        ckUpdateApply(TRUE);
    } else {
        r->m_font1.m_iFont = local1;
        r->m_font2.m_iFont = local2;
    }
}

void CKPropPgTvGt::OnStyleLoad() {
    if (!m_pOpe) return;
    CZlDef def;
    if (ckReadStyleFile(m_pOpe->ckGetBase(), this, 0, 0, def) == -1) return;
    // File mode 1 becomes index 0 and mode 2 index 1, which is why the colour combo is enabled
    // below for mode 2. The layer is not taken from the file.
    m_nRealVirt = def.ckGetDefRCmode() - 1;
    m_nVColor = int(def.ckGetDefColorC()) - kGtPageColorCBase;
    ckSetCtrlUndef(GetDlgItem(IDC_MODE), false);
    ckSetCtrlUndef(GetDlgItem(IDC_COLORC), false);
    setChanged();
    // The combos must show the loaded values before storeToCache, because ckStorePage reads the
    // controls again and would otherwise overwrite the members with the old choice.
    ckExchange(0, -1);
    EnableDlgItem(IDC_COLORC, def.ckGetDefRCmode() == 2 ? TRUE : FALSE);
    storeToCache();
    reshowSheet();
}

void CKPropPgTvGt::OnStyleLoadToler() {
    if (!m_pOpe) return;
    CZlDef def;
    if (ckReadStyleFile(m_pOpe->ckGetBase(), this, CDlgStyGt::kTolerFamily, 0, def) == -1) return;
    setChanged();
    ckExchange(0, -1);
    _CMaGtAttr* r = record();
    _CMmGtAttr* m = recordMap();
    if (r && m) {
        // Without a map: the tolerance values alone, the bytes checked below.
        r->coLoadDef(&def, 0, nullptr);
        BYTE* bytes = gtPageBytes(*m);
        // Bit 0 marks the value as one to apply; the other bits of the byte are kept.
        for (int byte : kGtTolerFileBytes) bytes[byte] |= 0x01;
    }
    storeToCache();
    reshowSheet();
}

// Puts back the record and map copied by takeSaved. This changes the cache and the combos, not the
// drawing.
void CKPropPgTvGt::OnRevert() {
    if (!m_pOpe) return;
    _CMaGtAttr* r = record();
    _CMmGtAttr* m = recordMap();
    if (!r || !m) return;
    *r = m_gtAttrSaved;
    *m = m_gtMapSaved;
    ckLoadPage(*r, *m);
    reshowSheet();
}

BOOL CKPropPgTvGt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A call with cmdUI asks for a command's state, so only calls without it are handled as clicks
    // or choices.
    if (!cmdUI) {
        if (code == int(CBN_SELCHANGE)) {
            switch (id) {
            case IDC_MODE: OnSelchangeRealVirt(); return TRUE;
            case IDC_COLORC: OnSelchangeVColor(); return TRUE;
            case IDC_LAYER: OnSelchangeLayer(); return TRUE;
            default: break;
            }
        }
        if (id == UINT(IDC_DETAIL) && code == int(BN_CLICKED)) {
            OnDetail();
            return TRUE;
        }
    }
    return CKPropPgStyleMenu::OnCmdMsg(id, code, cmdUI);
}

// ---- the datum page

CKPropPgTvDatum::CKPropPgTvDatum() : CKPropPage(12007, 0) { m_bChanged = FALSE; }

void CKPropPgTvDatum::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(203, 76);
    auto* grid = new QGridLayout(this);
    auto* button = new QPushButton(QStringLiteral(u"データム記号変更(&E)..."), this);
    button->setAutoDefault(false);
    tvui::SetDlgCtrlID(button, IDC_EDIT_DATUM);
    grid->addWidget(button, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    // The empty second row and column take the spare space and hold the button in the top left
    // corner.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

// The datum page acts only while the select command runs; in other commands it shows no apply
// button and changes nothing.
bool CKPropPgTvDatum::inSelectCommand() const { return m_pOpe && m_pOpe->ckGetCmdID() == int(ID_SELECT); }

BOOL CKPropPgTvDatum::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_nHelpID = _ZilGetCommandHelpID(12007, 1);
    return TRUE;
}

BOOL CKPropPgTvDatum::ckIsNeedApplyButton() { return inSelectCommand() ? TRUE : FALSE; }

void CKPropPgTvDatum::ckUpdatePage(int) {
    if (!m_pOpe) return;
    EnableApplyButton(ckIsEnableApplyButton());
    // A pending letter must not be overwritten by the one in the drawing, so the string follows
    // the selection only while nothing is changed.
    if (m_bChanged) return;
    CKSelGtEdit* gt = gtEdit();
    QString letter;
    if (gt && inSelectCommand() && ckGetSelDatum(m_pOpe, &letter)) *gt->ckGetDatumStr() = letter;
}

void CKPropPgTvDatum::OnEditDatum() {
    ckExchange(1, -1);
    CKSelGtEdit* gt = gtEdit();
    QString letter;
    if (!gt || !inSelectCommand() || !ckGetSelDatum(m_pOpe, &letter)) return;
    CDlgEdDatum dlg;
    dlg.m_pDrawing = m_pOpe->ckGetBase();
    // The dialog edits the cache's string in place, while letter keeps the drawing's value for the
    // comparison below.
    dlg.m_pstrDatum = gt->ckGetDatumStr();
    dlg.DoModal();
    // The comparison decides, not the dialog's result: "A" edited to "B" is a pending change, and
    // edited back to "A" it is none.
    m_bChanged = *gt->ckGetDatumStr() != letter ? TRUE : FALSE;
    EnableApplyButton(ckIsEnableApplyButton());
}

// If the cache cannot apply the letter, m_bChanged stays set and the edit remains pending, though
// TRUE is still returned.
BOOL CKPropPgTvDatum::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    CKSelGtEdit* gt = gtEdit();
    // Applied: the page follows the selection again.
    if (gt && inSelectCommand() && gt->ckApplyEdit(2)) m_bChanged = FALSE;
    return TRUE;
}

BOOL CKPropPgTvDatum::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_EDIT_DATUM) && code == int(BN_CLICKED)) {
        OnEditDatum();
        return TRUE;
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
