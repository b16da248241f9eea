/*
 * Shows and edits the hatching of the selected fills: pattern type, pass point and up to six
 * parameters whose meaning depends on the type. The command supplies cached attributes plus a map
 * with one flag byte per value: 0x80 shows it as undefined, 0x40 locks it, and 0x01 is set on
 * Apply to mark it as written. ckUpdatePage loads the cache into the controls, but holds back
 * while the user has pending changes or is picking a point. ckApplyPage copies the defined,
 * unlocked values into the cache and calls ckApplyEdit. The pick flag is static, so it outlives a
 * single page object.
 */
#include "cmd/pages/prop_pg_fill.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_curve.h"
#include "cmd/pages/prop_pg_image.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "ui/dialogs/hatch_ptn_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_init.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr double kFillRadToDeg = 57.29577951308232;
constexpr double kFillDegToRad = 0.017453292519943295;
constexpr int kFillFamily = 8; // the hatching family of the initial-value files
constexpr UINT kFillStyleLoadCmd = 1552, kFillRevertCmd = 1553; // the commands of menu 504

// Capped at 9 places: a setting of 12 gives 9, a setting of 3 stays 3.
int fillAngleDecimals() { return std::min(CKUi::sm_nDecA, 9); }

// A null edit counts as undefined, so its value is not written.
bool fillDefined(const CqnEdit* e) { return e && !e->IsUnDefState(); }

// The shown form of a stored angle: degrees at the display precision, brought back into
// -180..180 by half a turn (hatch lines repeat every half turn).
double fillShownAngle(double radians, bool reduce) {
    // Rounding comes first, so a value that displays as 180 is not shifted by noise behind the
    // last place. With reduce, 200 becomes 20 and -270 becomes -90, while 180 stays. One step is
    // enough for angles up to a full turn either way.
    double deg = kiRound(radians * kFillRadToDeg, fillAngleDecimals());
    if (reduce) {
        if (deg > 180.0) deg -= 180.0;
        else if (deg < -180.0) deg += 180.0;
    }
    return deg;
}

} // namespace

// ---- helpers

int _kFindFillPatOfType(int type, int* run) {
    // Patterns of one type stand next to each other in the table, forming runs. For the types 1,
    // 1, 2, 3, 3, asking for 3 returns index 4, the last of its run, and sets run to 2, the third
    // run. A type that is not found returns -1, with run left at the last ordinal, or -1 for an
    // empty table.
    const int n = CZlDef::s_ckGetFillPatMaxNum();
    int ordinal = -1;
    for (int i = 0; i < n; ++i) {
        const int t = CZlDef::s_ckGetFillPatType(i);
        if (i == 0 || t != CZlDef::s_ckGetFillPatType(i - 1)) ++ordinal;
        if (t != type) continue;
        int last = i;
        while (last + 1 < n && CZlDef::s_ckGetFillPatType(last + 1) == type) ++last;
        if (run) *run = ordinal;
        return last;
    }
    if (run) *run = ordinal;
    return -1;
}

int _kIsFillPatParamKind2(int i, int type) {
    // Parameter 0 is an angle for every type. The slot list starts at parameter 1, hence i - 1,
    // and slot number 2 there means another angle. An index past the list counts as a length.
    if (i == 0) return 1;
    const std::span<const int> slotList = _kHatchTypeSlots(type);
    return (i >= 1 && i <= int(slotList.size()) && slotList[std::size_t(i - 1)] == 2) ? 1 : 0;
}

int _kGetFillPatParamCn(int type) {
    const std::size_t n = _kHatchTypeSlots(type).size();
    // The extra one is the leading angle, which the slot list does not contain. A type without
    // slots has no parameters at all, so it gives 0 and not 1.
    return n ? int(n) + 1 : 0;
}

QString _kGetFillPatName(int n) {
    // n counts from 1. The name is cut one character before the marker, dropping the separator
    // too: with the marker at position 4, the first 3 characters remain. A marker at the start
    // gives an empty name.
    const QString name = QString::fromUtf16(CZlDef::s_ckGetFillPatName(n - 1));
    const qsizetype at = name.indexOf(QStringLiteral(u"任意"));
    return at < 0 ? name : name.left(std::max<qsizetype>(0, at - 1));
}

// Type 2 stores its middle values in the other order: shown positions 0, 1, 2, 3 are stored at 0,
// 2, 1, 3. Values and their flag bytes must both go through this index, when loading and when
// writing.
int _kFillPatStoreIndex(int i, int type) { return type == 2 ? i / 2 + (i % 2) * 2 : i; }

// ---- the cache over a group

_CZlFillExAttr* CKSelFillCache::ckGetSelAttr(int force) {
    if (!m_pGroup || m_pGroup->ckGetSelFillCn() < 1) return nullptr;
    // The cache is refilled only when the selection is reported as changed; otherwise the same
    // object comes back, with the edits made to it. Both parts are reset first, so no flags of the
    // earlier selection survive. The pointer refers to a member and is valid as long as this
    // cache.
    if (m_sel.ckIsSelChanged(m_pGroup, force)) {
        m_attr = _CZlFillExAttr();
        m_map = _CZlFillExMap();
        if (m_pGroup->ckGetSelFillExAttr(&m_attr, &m_map) < 1) return nullptr;
    }
    return &m_attr;
}

BOOL CKSelFillCache::ckApplyEdit(int) {
    if (!m_pGroup) return FALSE;
    // The result counts as success only when it is above 0.
    return m_pGroup->ckCmdChxCZlFillExAttr(nullptr, m_attr, m_map, 0) > 0 ? TRUE : FALSE;
}

// ---- the page

int CKPropPgTvFill::sm_bPickPass = 0;

CKPropPgTvFill::CKPropPgTvFill() : CKPropPage(6038, 0) {}

void CKPropPgTvFill::BuildTemplate() {
    SetCaption(QStringLiteral(u"種類"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    auto* kindLabel = new QLabel(QStringLiteral(u"種類(&S)："), this);
    grid->addWidget(kindLabel, 0, 0);
    m_cbPattern = new CqnComboBox(this);
    // Sorting has to be off: m_nPattern is a run ordinal used as the item index, so items must
    // keep the order in which they are added.
    m_cbPattern->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(m_cbPattern, IDC_PATTERN);
    kindLabel->setBuddy(m_cbPattern);
    grid->addWidget(m_cbPattern, 0, 1, 1, 3);

    auto* pick = new QPushButton(QStringLiteral(u"通過点(&P)："), this);
    pick->setAutoDefault(false);
    tvui::SetDlgCtrlID(pick, IDC_PICK);
    grid->addWidget(pick, 1, 0);
    auto* passLabel = new QLabel(QStringLiteral(u"通過点(&P)："), this);
    passLabel->hide();
    grid->addWidget(passLabel, 1, 0);
    for (int k = 0; k < 2; ++k) {
        m_edPass[k] = new CqnEditP(this);
        tvui::SetDlgCtrlID(m_edPass[k], k == 0 ? IDC_PASS_X : IDC_PASS_Y);
        grid->addWidget(m_edPass[k], 1, 1 + 2 * k);
    }
    // The six rows fill column by column, three to a column: i = 4 lands in row 3 with its label
    // in column 2 and its edit in column 3. The label text is a placeholder that ckShowParamLabels
    // replaces.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QStringLiteral(u"ああああああ："), this);
        tvui::SetDlgCtrlID(label, IDC_LABEL0 + i);
        m_edParam[i] = new CqnEditP(this);
        tvui::SetDlgCtrlID(m_edParam[i], IDC_PARAM0 + i);
        label->setBuddy(m_edParam[i]);
        grid->addWidget(label, 2 + i % 3, (i / 3) * 2);
        grid->addWidget(m_edParam[i], 2 + i % 3, (i / 3) * 2 + 1);
    }
    m_btnPreview = new CBtnHatchView(this);
    m_btnPreview->setText(QStringLiteral("Img"));
    m_btnPreview->setFixedSize(64, 64);
    tvui::SetDlgCtrlID(m_btnPreview, IDC_PREVIEW);
    grid->addWidget(m_btnPreview, 0, 4, 5, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
}

CKSelFillEdit* CKPropPgTvFill::fillEdit() const { return dynamic_cast<CKSelFillEdit*>(m_pOpe); }

int CKPropPgTvFill::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

void CKPropPgTvFill::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgTvFill::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_PATTERN, m_nPattern);
    DDX_TextL(pDX, IDC_PASS_X, m_dPassX);
    DDX_TextL(pDX, IDC_PASS_Y, m_dPassY);
    CKSelFillEdit* fe = fillEdit();
    // The cached type decides whether a parameter is exchanged as an angle or as a length. Without
    // cached attributes the six go through as plain numbers.
    const _CZlFillExAttr* a = fe ? fe->ckGetSelAttr(0) : nullptr;
    for (int i = 0; i < 6; ++i) {
        if (!a) DDX_Text(pDX, IDC_PARAM0 + i, m_dParam[i]);
        else if (_kIsFillPatParamKind2(i, a->m_nType)) DDX_TextA(pDX, IDC_PARAM0 + i, m_dParam[i]);
        else DDX_TextL(pDX, IDC_PARAM0 + i, m_dParam[i]);
    }
}

BOOL CKPropPgTvFill::OnInitDialog() {
    // The preview button takes its base from this static, so it is set before the dialog is
    // initialised.
    CBtnHatchView::sm_pcBase = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    CKPropPage::OnInitDialog();
    m_cbPattern->ResetContent();
    const int n = CZlDef::s_ckGetFillPatMaxNum();
    // One item per run: entries followed by another of the same type are skipped, so types 1, 1, 2
    // give two items, named after entries 1 and 2. The item data holds the type, which the
    // handlers read back.
    for (int i = 0; i < n; ++i) {
        const int type = CZlDef::s_ckGetFillPatType(i);
        if (i + 1 < n && CZlDef::s_ckGetFillPatType(i + 1) == type) continue;
        const int item = m_cbPattern->AddString(_kGetFillPatName(i + 1));
        m_cbPattern->SetItemData(item, quintptr(type));
    }
    for (CqnEditP* e : m_edPass) e->SetRange(QNEDIT_KIND_DOUBLE, -1e15, 1e15);
    if (CKSelFillEdit* fe = fillEdit())
        if (const _CZlFillExAttr* a = fe->ckGetSelAttr(0))
            m_pOpe->ckToInputCoord(a->m_vtPass.x, a->m_vtPass.y, &m_dPassX, &m_dPassY, 0, FALSE);
    // The pick flag is lowered during this refresh so that ckUpdatePage loads the full set of
    // values; with it raised, only the pass point would be handled. It is restored afterwards, and
    // a page reopened in the middle of a pick starts as changed.
    const int picking = sm_bPickPass;
    sm_bPickPass = 0;
    ckUpdateApply(TRUE);
    sm_bPickPass = picking;
    ckExchange(-1, -1);
    m_nSelCount = selectionCount();
    m_bChanged = sm_bPickPass ? TRUE : FALSE;
    // A private copy of the drawing's defaults, which a loaded style can replace without touching
    // the drawing.
    if (CZilDoc* doc = ckGetDoc()) m_def = *doc->ckGetDBase()->thisDef();
    m_bStyleLoaded = 0;
    m_nHelpID = _ZilGetCommandHelpID(6038, 1);
    return TRUE;
}

void CKPropPgTvFill::ckShowParamLabels(int type, int count) {
    // Ranges are reset first, so an edit that the new type does not use keeps no limits from the
    // old one.
    for (CqnEditP* e : m_edParam) e->SetRange(QNEDIT_KIND_DOUBLE, 0.0, 0.0, 1.0);
    int used = 0;
    if (count > 0) {
        // Each call takes the next free edit, so labels and ranges close up without gaps; calls
        // beyond the sixth do nothing.
        auto use = [&](int slot) {
            if (used >= 6) return;
            const HatchParamSlot& d = _kHatchParamSlot(slot);
            if (auto* label = dynamic_cast<QLabel*>(GetDlgItem(IDC_LABEL0 + used))) {
                label->setText(QString::fromUtf16(d.label));
                label->show();
            }
            m_edParam[used]->SetRange(QNEDIT_KIND_DOUBLE, d.min, d.max, 1.0);
            ++used;
        };
        // Slot 0, the leading angle, comes first, followed by the type's own slots. This matches
        // the numbering in _kIsFillPatParamKind2.
        const int last = _kFindFillPatOfType(type);
        if (last >= 0 && CZlDef::s_ckGetFillPatItemCn(last) >= 1) use(0);
        for (int slot : _kHatchTypeSlots(type)) use(slot);
    }
    for (int i = used; i < 6; ++i)
        if (QWidget* label = GetDlgItem(IDC_LABEL0 + i)) label->hide();
}

void CKPropPgTvFill::ckUpdatePage(int mode) {
    if (!m_pOpe || !m_cbPattern) return;
    const int count = selectionCount();
    // Pending edits belong to the earlier selection, so a new count drops them and lets the values
    // load again below.
    if (count != m_nSelCount) {
        m_nSelCount = count;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    CKSelFillEdit* fe = fillEdit();
    _CZlFillExAttr* a = fe ? fe->ckGetSelAttr(1) : nullptr;
    if (a) {
        const _CZlFillExMap& map = *fe->ckGetSelMap();
        const BYTE pass = map.m_by[_CZlFillExMap::PASS];
        if (sm_bPickPass) {
            m_bChanged = TRUE;
            tagDVT2D pt{0.0, 0.0};
            // While a point comes back, only the pass point follows it. When none does, the pick
            // is over and the cached pass point returns to the edits.
            if (fe->ckGetPickPoint(&pt)) {
                m_pOpe->ckToInputCoord(pt.x, pt.y, &m_dPassX, &m_dPassY, 0, FALSE);
            } else {
                sm_bPickPass = 0;
                m_pOpe->ckToInputCoord(a->m_vtPass.x, a->m_vtPass.y, &m_dPassX, &m_dPassY, 0, FALSE);
                ckExchange(0, -1);
                m_bPassEditable = (pass & 0x40) ? 0 : 1;
                for (CqnEditP* e : m_edPass) {
                    e->SetModify(TRUE);
                    e->setEnabled(m_bPassEditable != 0);
                    e->SetUndefState((pass & 0x80) ? TRUE : FALSE);
                }
                // The controls hold the point already; a reload would drop the user's mark.
                return;
            }
        } else if (m_bChanged) {
            // Pending edits win: loading the cache now would overwrite what the user typed or
            // chose.
            return;
        } else {
            const int type = a->m_nType;
            const BYTE typeFlag = map.m_by[_CZlFillExMap::TYPE];
            // One call serves both controls: the returned index selects the preview picture and
            // the run ordinal becomes the combo index.
            m_btnPreview->SetIndex(_kFindFillPatOfType(type, &m_nPattern));
            m_cbPattern->setEnabled(!(typeFlag & 0x40));
            m_cbPattern->SetUndefState((typeFlag & 0x80) ? TRUE : FALSE);
            m_pOpe->ckToInputCoord(a->m_vtPass.x, a->m_vtPass.y, &m_dPassX, &m_dPassY, 0, FALSE);
            m_bPassEditable = (pass & 0x40) ? 0 : 1;
            for (CqnEditP* e : m_edPass) {
                e->setEnabled(m_bPassEditable != 0);
                e->SetUndefState((pass & 0x80) ? TRUE : FALSE);
            }
            if (QWidget* pick = GetDlgItem(IDC_PICK)) pick->setEnabled(m_bPassEditable != 0);
            const int n = std::min(a->ckGetValCn(), 6);
            for (int i = 0; i < 6; ++i) {
                CqnEditP* e = m_edParam[i];
                if (i < n) {
                    // The value and its flag are read at the stored position, while the edit, the
                    // kind and the editable mark use the shown position i.
                    const int s = _kFillPatStoreIndex(i, type);
                    const double v = a->m_dVal[s];
                    m_dParam[i] = _kIsFillPatParamKind2(i, type) ? fillShownAngle(v, true) : v;
                    const BYTE flag = map.m_by[_CZlFillExMap::VAL0 + s];
                    m_bParamEditable[i] = (flag & 0x40) ? 0 : 1;
                    e->setEnabled(m_bParamEditable[i] != 0);
                    e->show();
                    e->SetUndefState((flag & 0x80) ? TRUE : FALSE);
                } else {
                    m_bParamEditable[i] = 0;
                    e->setEnabled(false);
                    e->SetUndefState(FALSE);
                    e->hide();
                }
            }
            ckShowParamLabels(type, n);
        }
    }
    ckExchange(mode < 0 ? mode : 0, 0);
}

void CKPropPgTvFill::OnSelchangePattern() {
    // Reads the controls first, so a typed pass point survives the exchange back at the end.
    ckExchange(1, -1);
    if (!m_pOpe) return;
    const int sel = m_cbPattern->GetCurSel();
    if (sel < 0) return;
    const int type = int(m_cbPattern->GetItemData(sel));
    const int last = _kFindFillPatOfType(type);
    m_btnPreview->SetIndex(last);
    double values[_CZlFillExAttr::kMaxVal] = {};
    // Defaults of a loaded style are looked up with zeros for the sub-pattern arguments, those of
    // the drawing with the sub-pattern data of the type's last entry.
    const int n = m_bStyleLoaded ? m_def.ckGetFillPatData_ByPatType(type, 0, 0, values)
                                 : m_def.ckGetFillPatData_ByPatType(type, CZlDef::s_ckIsEditableFillPatSub(last),
                                                                    CZlDef::s_ckGetFillPatSubType(last), values);
    const bool passOn = CZlFill::s_ckIsPassVtEditable(type) != 0;
    for (CqnEditP* e : m_edPass) e->setEnabled(passOn);
    if (QWidget* pick = GetDlgItem(IDC_PICK)) pick->setEnabled(passOn);
    for (int i = 0; i < 6; ++i) {
        CqnEditP* e = m_edParam[i];
        const bool used = i < n;
        if (used) {
            const double v = values[_kFillPatStoreIndex(i, type)];
            // Default angles are shown without the half-turn reduction, so 200 stays 200 here.
            m_dParam[i] = _kIsFillPatParamKind2(i, type) ? fillShownAngle(v, false) : v;
        }
        m_bParamEditable[i] = used ? 1 : 0;
        e->setEnabled(used);
        e->SetUndefState(FALSE);
        e->setVisible(used);
    }
    ckShowParamLabels(type, n);
    ckExchange(0, -1);
    // The changed mark also makes ckUpdatePage leave these defaults in place until they are
    // applied.
    setChanged();
}

void CKPropPgTvFill::OnPickPass() {
    ckExchange(1, -1);
    CKSelFillEdit* fe = fillEdit();
    if (!fe || !m_pOpe) return;
    tagDVT2D pt{0.0, 0.0};
    // The typed point is converted from input coordinates and handed to the command before pick
    // mode starts.
    m_pOpe->ckFromInputCoord(m_dPassX, m_dPassY, &pt, 0);
    fe->ckSetPassPoint(pt);
    fe->ckSetPickMode(1);
    setChanged();
    sm_bPickPass = 1;
    for (CqnEditP* e : m_edPass) e->SetModify(FALSE);
}

BOOL CKPropPgTvFill::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    // Nothing pending counts as success, and the entities stay untouched.
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    CKSelFillEdit* fe = fillEdit();
    _CZlFillExAttr* a = fe ? fe->ckGetSelAttr(1) : nullptr;
    if (!a || !m_pOpe) return TRUE;
    _CZlFillExMap& map = *fe->ckGetSelMap();
    BYTE& typeFlag = map.m_by[_CZlFillExMap::TYPE];
    int type = a->m_nType;
    // The type is replaced only if it is unlocked and one is really chosen. The local type then
    // sets the count, order and kind of the parameters below, so this step has to come first.
    if (!(typeFlag & 0x40) && !m_cbPattern->IsUnDefState() && m_cbPattern->GetCurSel() >= 0) {
        type = int(m_cbPattern->GetItemData(m_cbPattern->GetCurSel()));
        a->m_nType = type;
        typeFlag |= 0x01;
    }
    if (m_bPassEditable && (fillDefined(m_edPass[0]) || fillDefined(m_edPass[1]))) {
        m_pOpe->ckFromInputCoord(m_dPassX, m_dPassY, &a->m_vtPass, 0);
        map.m_by[_CZlFillExMap::PASS] |= 0x01;
    }
    const int n = std::min(_kGetFillPatParamCn(type), _CZlFillExAttr::kMaxVal);
    for (int i = 0; i < n; ++i) {
        // An undefined edit stands for differing values in the selection; skipping it leaves its
        // write flag unset.
        if (!fillDefined(m_edParam[i]) || !m_bParamEditable[i]) continue;
        const int s = _kFillPatStoreIndex(i, type);
        // An untouched value keeps its full precision.
        if (_kIsFillPatParamKind2(i, type)) _kInvRoundAngDeg(m_dParam[i], a->m_dVal[s]);
        else _kInvRoundLenUnit(m_dParam[i], 1.0, a->m_dVal[s]);
        // The flag sits at the stored position too: for type 2, edit 1 marks VAL0 + 2.
        map.m_by[_CZlFillExMap::VAL0 + s] |= 0x01;
    }
    a->m_nValCn = n;
    fe->ckApplyEdit(0);
    return TRUE;
}

void CKPropPgTvFill::DoEditEntkey(UINT id) {
    const int i = int(id) - IDC_PARAM0;
    if (int(id) == IDC_PASS_X) {
        GotoDlgCtrl(UINT(IDC_PASS_Y));
        setChanged();
        CKPropPage::DoEditEntkey(id);
    } else if (int(id) == IDC_PASS_Y) {
        if (m_edParam[0]->isEnabled()) GotoDlgCtrl(UINT(IDC_PARAM0));
        setChanged();
        CKPropPage::DoEditEntkey(id);
    } else if (i >= 0 && i < 6) {
        // Enter moves to the next edit that is enabled and not hidden, and wraps to the first:
        // with three parameters in use, Enter in edit 2 goes back to edit 0.
        int next = -1;
        for (int k = i + 1; k < 6 && next < 0; ++k)
            if (m_edParam[k]->isEnabled() && !m_edParam[k]->isHidden()) next = k;
        if (next < 0 && m_edParam[0]->isEnabled()) next = 0;
        if (next >= 0) GotoDlgCtrl(UINT(IDC_PARAM0 + next));
        setChanged();
    } else {
        CKPropPage::DoEditEntkey(id);
    }
}

void CKPropPgTvFill::DoEditCheck(UINT id, int how) {
    const int i = int(id) - IDC_PARAM0;
    // Marked before the base class handles the check, so an update it causes does not reload over
    // the typed value.
    if ((i >= 0 && i < 6) || int(id) == IDC_PASS_X || int(id) == IDC_PASS_Y) setChanged();
    CKPropPage::DoEditCheck(id, how);
}

void CKPropPgTvFill::DoCombChxState(UINT id) {
    if (int(id) == IDC_PATTERN) setChanged();
    CKPropPage::DoCombChxState(id);
}

BOOL CKPropPgTvFill::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (id == UINT(IDC_PATTERN) && code == int(CBN_SELCHANGE)) {
            OnSelchangePattern();
            return TRUE;
        }
        if (id == UINT(IDC_PICK) && code == int(BN_CLICKED)) {
            OnPickPass();
            return TRUE;
        }
        // Menu commands arrive with code 0, unlike the control notifications above.
        if (id == kFillStyleLoadCmd && code == 0) {
            OnStyleLoad();
            return TRUE;
        }
        if (id == kFillRevertCmd && code == 0) {
            OnRevert();
            return TRUE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}

void CKPropPgTvFill::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) _kTrackStyleMenu504(this, e->globalPosition().toPoint());
    else CKPropPage::mouseReleaseEvent(e);
}

void CKPropPgTvFill::OnStyleLoad() {
    if (!m_pOpe) return;
    // Reading into a local keeps m_def as it was when the read fails or is cancelled.
    CZlDef loaded;
    CqnInitValue reader(m_pOpe->ckGetBase(), this);
    if (reader.ReadData(kFillFamily, &loaded, 0) <= 0) return;
    m_def = loaded;
    // Must be set before OnSelchangePattern, which uses it to choose how the defaults are looked
    // up.
    m_bStyleLoaded = 1;
    setChanged();
    OnSelchangePattern();
    if (CZilDoc* doc = ckGetDoc()) doc->ckChangePropSheet(1, 0);
}

void CKPropPgTvFill::OnRevert() {
    m_bStyleLoaded = 0;
    EnableApplyButton(ckIsEnableApplyButton());
    if (CZilDoc* doc = ckGetDoc()) m_def = *doc->ckGetDBase()->thisDef();
    // Cleared so that the refresh reloads the selection's values instead of keeping the pending
    // edits, then set again so that the restored values can be applied.
    m_bChanged = FALSE;
    ckUpdateApply(TRUE);
    m_bChanged = TRUE;
    if (CZilDoc* doc = ckGetDoc()) doc->ckChangePropSheet(1, 0);
}
