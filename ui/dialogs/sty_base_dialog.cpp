/*
 * Gives the style dialogs a common base: a table of controls whose values live in maps by control
 * id, and the exchange between those maps, the widgets and a font record. A derived dialog
 * registers its controls with addCtl, loads records into the maps and shows them with showLoaded.
 * On OK the widgets are read back and validated as a whole before ckStoreResult runs. Each font
 * field also has a check byte that tells whether it is defined and whether it applies, and this
 * decides what is shown, enabled and written. A right click can open a menu for loading or
 * resetting styles.
 */
#include "ui/dialogs/sty_base_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "db/text/font.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/ui_file_ops.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kStyRadToDeg = 57.29577951308232;
constexpr double kStyDegToRad = 0.017453292519943295;

// The flag bit of an on/off field of the font record.
BYTE fontFlagBit(int field) {
    // A result of 0 tells the callers that the field is not an on/off one, and they go on to the
    // next kind of field.
    switch (field) {
    case _CZlFontMap::BOLD: return _CZlFont::FL_BOLD;
    case _CZlFontMap::ITALIC: return _CZlFont::FL_ITALIC;
    case _CZlFontMap::CLIP: return _CZlFont::FL_CLIP;
    case _CZlFontMap::REFLINE: return _CZlFont::FL_REFLINE;
    case _CZlFontMap::MIRROR: return _CZlFont::FL_MIRROR;
    default: return 0;
    }
}

// The length fields of the font record.
double* fontLength(_CZlFont& f, int field) {
    // Returns the address of the member, so loading and storing share one mapping. Null means that
    // the field is not a length.
    switch (field) {
    case _CZlFontMap::HEIGHT: return &f.m_dHeight;
    case _CZlFontMap::WIDTH: return &f.m_dWidth;
    case _CZlFontMap::LINEPITCH: return &f.m_dLinePitch;
    case _CZlFontMap::CHARPITCH: return &f.m_dCharPitch;
    case _CZlFontMap::CLIPRATIO: return &f.m_dClipRatio;
    default: return nullptr;
    }
}
} // namespace

namespace stydlg {

// Takes two grid columns, the label in col and the control in col + 1. The label gets the
// control's parent, so the control must already have one.
QLabel* addRow(QGridLayout* grid, int row, int col, const char16_t* label, QWidget* control, int labelId) {
    auto* l = new QLabel(QString::fromUtf16(label), control->parentWidget());
    if (labelId) tvui::SetDlgCtrlID(l, labelId);
    l->setBuddy(control);
    grid->addWidget(l, row, col);
    grid->addWidget(control, row, col + 1);
    return l;
}

CqnEdit* makeEdit(QWidget* parent, int id) {
    auto* e = new CqnEdit(parent);
    tvui::SetDlgCtrlID(e, id);
    return e;
}

CqnComboBox* makeCombo(QWidget* parent, int id, std::initializer_list<const char16_t*> items) {
    auto* c = new CqnComboBox(parent);
    c->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST);
    for (const char16_t* item : items) c->addItem(QString::fromUtf16(item));
    tvui::SetDlgCtrlID(c, id);
    return c;
}

CkOnoffComboBox* makeOnoff(QWidget* parent, int id) {
    auto* c = new CkOnoffComboBox(parent);
    tvui::SetDlgCtrlID(c, id);
    c->Initialize();
    return c;
}

std::initializer_list<const char16_t*> kTermItems() {
    // An initializer_list does not own its elements. Being static keeps the array behind it alive,
    // so the returned copy stays valid.
    static const std::initializer_list<const char16_t*> items = {u"なし", u"矢", u"スラッシュ", u"丸", u"塗りつぶし"};
    return items;
}

QHBoxLayout* styButtons(QWidget* dialog) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), dialog);
        // In a QDialog a push button becomes auto-default and would take the Enter key when
        // focused. Switching this off leaves Enter to OK.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        row->addWidget(b);
    }
    return row;
}

} // namespace stydlg

// Converts to degrees for display with sm_nDecA decimals, at most 9: with 2 decimals, 1 rad shows
// as 57.3.
double _kStyAngDeg(double rad) { return kiRound(rad * kStyRadToDeg, std::min(CKUi::sm_nDecA, 9)); }

CPdlgStyBase::CPdlgStyBase(UINT templateId, QWidget* parent) : CqnDialogAw(templateId, parent) {}

CPdlgStyBase::~CPdlgStyBase() = default;

int CPdlgStyBase::DoModal() {
    const int result = CqnDialogAw::DoModal();
    // The key belongs to one run of the dialog, so it is dropped however the dialog ended.
    m_entKey.reset();
    return result;
}

// Only controls registered here take part in DoDataExchange, in the order of registration. They
// start with 0, no selection (-1) and empty text.
void CPdlgStyBase::addCtl(int id, Xk kind) {
    m_ctls.push_back({id, kind});
    m_num[id] = 0.0;
    m_sel[id] = -1;
    m_txt[id].clear();
}

// Replaces the kind of a registered control, which changes how its text is exchanged and how
// writeLength compares it. An unknown id is ignored.
void CPdlgStyBase::setCtlKind(int id, Xk kind) {
    for (Ctl& c : m_ctls)
        if (c.id == id) c.kind = kind;
}

void CPdlgStyBase::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    for (const Ctl& c : m_ctls) {
        // An undefined control is never written, so its text is not checked either.
        if (pDX->IsSaving() && isUndef(c.id)) continue;
        switch (c.kind) {
        case Xk::Len: DDX_TextL(pDX, c.id, m_num[c.id]); break;
        case Xk::Ang: DDX_TextA(pDX, c.id, m_num[c.id]); break;
        case Xk::Num: DDX_Text(pDX, c.id, m_num[c.id]); break;
        case Xk::Byte: {
            // The value is limited before the cast, since converting a double outside the range of
            // a BYTE is undefined: 300 becomes 255 and -5 becomes 0. The byte is then put back
            // into m_num, so the map holds what was exchanged.
            BYTE b = BYTE(std::clamp(m_num[c.id], 0.0, 255.0));
            DDX_Text(pDX, c.id, b);
            m_num[c.id] = b;
            break;
        }
        case Xk::Index: DDX_CBIndex(pDX, c.id, m_sel[c.id]); break;
        case Xk::Text: DDX_Text(pDX, c.id, m_txt[c.id]); break;
        case Xk::None: break;
        }
    }
}

CPdlgStyBase::Xk CPdlgStyBase::ctlKind(int id) const {
    for (const Ctl& c : m_ctls)
        if (c.id == id) return c.kind;
    return Xk::None;
}

// Writes a length only if the user changed it, so that the rounding of the display does not creep
// into the record. Returns 1 when a plain number was written and 0 when it was kept.
int CPdlgStyBase::writeLength(int id, double value, double& field) const {
    if (ctlKind(id) == Xk::Len) return _kInvRoundLenUnit(value, 1.0, field);
    // A plain number shows 15 significant digits: an untouched one reads back as that text.
    if (QString::number(field, 'g', 15).toDouble() == value) return 0;
    field = value;
    return 1;
}

// Only edits and combos have an undefined state; for other widgets, or a missing one, the call
// does nothing, and isUndef reports them as defined.
void CPdlgStyBase::setUndef(int id, bool undefined) {
    QWidget* w = GetDlgItem(id);
    if (auto* e = dynamic_cast<CqnEdit*>(w)) e->SetUndefState(undefined ? TRUE : FALSE);
    else if (auto* c = dynamic_cast<CqnComboBox*>(w)) c->SetUndefState(undefined ? TRUE : FALSE);
}

bool CPdlgStyBase::isUndef(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* e = dynamic_cast<CqnEdit*>(w)) return e->IsUnDefState();
    if (auto* c = dynamic_cast<CqnComboBox*>(w)) return c->IsUnDefState();
    return false;
}

bool CPdlgStyBase::isCtlEnabled(int id) const {
    QWidget* w = GetDlgItem(id);
    return w && w->isEnabled();
}

// Remembers the answer apart from the widget's enabled state, because applyFontRule switches that
// state with the chosen font and must not enable a field that does not apply.
void CPdlgStyBase::setApplicable(int id, bool applicable) {
    m_applicable[id] = applicable;
    EnableDlgItem(UINT(id), applicable ? TRUE : FALSE);
}

bool CPdlgStyBase::isApplicable(int id) const {
    const auto it = m_applicable.find(id);
    // A control that setApplicable was never called for counts as applicable.
    return it == m_applicable.end() || it->second;
}

void CPdlgStyBase::setEditRange(int id, int kind, double min, double max) {
    // The range is kept by the edit itself, so the control must exist before this is called.
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetRange(kind, min, max);
}

void CPdlgStyBase::setFontEditRanges(bool directionAndClipRatio) {
    constexpr double kMax = 1e15;
    setEditRange(IDC_HEIGHT, QNEDIT_KIND_DOUBLE, 1e-6, kMax);
    setEditRange(IDC_WIDTH, QNEDIT_KIND_DOUBLE, 1e-6, kMax);
    setEditRange(IDC_CHARPITCH, QNEDIT_KIND_DOUBLE, 0, kMax);
    setEditRange(IDC_LINEPITCH, QNEDIT_KIND_DOUBLE, 0, kMax);
    setEditRange(IDC_SLANT, QNEDIT_KIND_DOUBLE, 45, 135);
    if (!directionAndClipRatio) return;
    setEditRange(IDC_FONTDIR, QNEDIT_KIND_DOUBLE, -360, 360);
    setEditRange(IDC_CLIPRATIO, QNEDIT_KIND_DOUBLE, 1, 5);
}

// Sends the same stored values through the exchange twice, once in each load mode, so the maps
// must be filled before the call.
void CPdlgStyBase::showLoaded() {
    UpdateData(CDataExchange::kLoad);
    UpdateData(CDataExchange::kLoadOrg);
}

void CPdlgStyBase::clearAllUndef() {
    for (const Ctl& c : m_ctls) setUndef(c.id, false);
}

// ---- the font group ----

void CPdlgStyBase::loadFontGroup(const _CZlFont& font, const _CZlFontMap& map, std::span<const FontRow> rows) {
    // Clears the rows first, so that a field which does not apply shows no value from a record
    // loaded earlier. The clip ratio falls back to 1 instead of 0, the lower end of its range in
    // setFontEditRanges.
    for (const FontRow& r : rows) {
        m_num[r.id] = 0.0;
        m_sel[r.id] = -1;
    }
    if (std::any_of(rows.begin(), rows.end(), [](const FontRow& r) { return r.field == _CZlFontMap::CLIPRATIO; }))
        for (const FontRow& r : rows)
            if (r.field == _CZlFontMap::CLIPRATIO) m_num[r.id] = 1.0;
    for (const FontRow& r : rows) {
        const BYTE b = map.m_by[r.field];
        // Bit 0x80 with 0x01 clear means undefined, and 0x40 means that the field does not apply.
        // So 0x80 is shown as undefined, 0x81 as defined, and 0xC0 as undefined and disabled.
        setUndef(r.id, (b & 0x80) && !(b & 0x01));
        const bool applicable = !(b & 0x40);
        if (applicable) {
            // fontLength needs a record it may write to, so it gets a copy of the constant one.
            _CZlFont f = font;
            if (double* len = fontLength(f, r.field)) m_num[r.id] = *len;
            else if (const BYTE bit = fontFlagBit(r.field)) m_sel[r.id] = (font.m_byFlags & bit) ? 1 : 0;
            else if (r.field == _CZlFontMap::SLANT) m_num[r.id] = _kStyAngDeg(font.m_dSlant);
            else if (r.field == _CZlFontMap::DIR) m_num[r.id] = _kStyAngDeg(std::atan2(font.m_vtDir.y, font.m_vtDir.x));
            else if (r.field == _CZlFontMap::FONT) m_sel[r.id] = font.m_iFont;
            else if (r.field == _CZlFontMap::PLACE) m_sel[r.id] = int(font.m_byPlace) - 1;
        }
        setApplicable(r.id, applicable);
    }
}

// The reverse of loadFontGroup. A row writes its value only if it is defined, applies and, where
// needEnabled is set, its control is enabled at that moment. Combos without a selection leave
// their field alone.
void CPdlgStyBase::storeFontGroup(_CZlFont& font, _CZlFontMap& map, std::span<const FontRow> rows) {
    for (const FontRow& r : rows) {
        const bool defined = !isUndef(r.id);
        BYTE& b = map.m_by[r.field];
        // A field that does not apply keeps its record value; its check byte follows the control.
        if (defined && !(b & 0x40) && (!r.needEnabled || isCtlEnabled(r.id))) {
            const double v = m_num[r.id];
            const int s = m_sel[r.id];
            if (double* len = fontLength(font, r.field)) {
                writeLength(r.id, v, *len);
            } else if (const BYTE bit = fontFlagBit(r.field)) {
                // Changes only the bit of this field; the other flags share the same byte and stay
                // as they are.
                if (s >= 0) font.m_byFlags = s ? BYTE(font.m_byFlags | bit) : BYTE(font.m_byFlags & ~bit);
            } else if (r.field == _CZlFontMap::SLANT) {
                _kInvRoundAngDeg(v, font.m_dSlant);
            } else if (r.field == _CZlFontMap::DIR) {
                // The direction is kept as a unit vector: 90 degrees gives about (0, 1), which
                // loadFontGroup turns back into an angle with atan2.
                font.m_vtDir = {std::cos(v * kStyDegToRad), std::sin(v * kStyDegToRad)};
            } else if (r.field == _CZlFontMap::FONT) {
                if (s >= 0) font.m_iFont = s;
            } else if (r.field == _CZlFontMap::PLACE) {
                if (s >= 0) font.m_byPlace = BYTE(s + 1);
            }
            // The value is now in the record, so the edit no longer counts as modified.
            if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(r.id))) e->SetModify(FALSE);
        }
        // Only bit 0x01 follows the control: 0x80 becomes 0x81 once a value is entered, and 0x81
        // goes back to 0x80 when the control is undefined.
        b = defined ? BYTE(b | 0x01) : BYTE(b & ~0x01);
    }
}

// Font index 0 allows character pitch, slant and the extra ids, the other fonts italic and bold.
// The width follows index 0 only if the environment's setting is 0; otherwise its state is left as
// it is.
void CPdlgStyBase::applyFontRule(std::span<const int> extraIds) {
    auto* combo = GetDlgItem(IDC_FONT);
    if (!combo) return;
    const bool stroke = tvui::ComboBoxGetCurSel(combo) == 0;
    const bool ownWidth = m_pZlBase && m_pZlBase->ckGetCZlEnv()->kGetEnvWinFontWd() == 0;
    auto enable = [this](int id, bool on) {
        if (isApplicable(id)) EnableDlgItem(UINT(id), on ? TRUE : FALSE);
    };
    enable(IDC_ITALIC, !stroke);
    enable(IDC_BOLD, !stroke);
    enable(IDC_CHARPITCH, stroke);
    enable(IDC_SLANT, stroke);
    for (int id : extraIds) enable(id, stroke);
    if (ownWidth) enable(IDC_WIDTH, stroke);
}

void CPdlgStyBase::OnSelchangeCbCharFont() { applyFontRule(); }

// ---- style menu and files ----

void CPdlgStyBase::mouseReleaseEvent(QMouseEvent* e) {
    CqnDialogAw::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) OnRButtonUp(e->globalPosition().toPoint());
}

void CPdlgStyBase::OnRButtonUp(const QPoint& screenPos) {
    // The menu exists only in dialogs that switch it on.
    if (!m_bStyleMenu) return;
    QMenu menu(this);
    menu.setTitle(QStringLiteral(u"ｽﾀｲﾙ"));
    const std::pair<UINT, const char16_t*> items[] = {
        {ID_STYLE_LOAD_ALL, u"ｽﾀｲﾙ全読込"}, {ID_STYLE_LOAD, u"ｽﾀｲﾙ読込"}, {ID_STYLE_RESET, u"元に戻す"}};
    // The actions carry the command ids that OnCmdMsg handles.
    for (const auto& [id, text] : items) tvui::SetDlgCtrlID(menu.addAction(QString::fromUtf16(text)), int(id));
    menu.adjustSize();
    // Centres the menu on the pointer: at (500, 300) a menu of 120 by 80 opens at (440, 260).
    const QPoint at = screenPos - QPoint(menu.sizeHint().width() / 2, menu.sizeHint().height() / 2);
    tvui::TrackPopupMenu(&menu, at, 0, this);
}

void CPdlgStyBase::OnStyleLoadAll() {
    // Has to be set before the call, so that OnStyleLoad can tell a full load from a partial one.
    m_bLoadAll = 1;
    OnStyleLoad();
}

int CPdlgStyBase::readStyleFile(int family, CZlDef& def, int allItems) {
    // Without a drawing nothing is read and the result is -1; otherwise the reader's own result is
    // passed on.
    if (!m_pZlBase) return -1;
    CqnInitValue reader(m_pZlBase, this);
    return reader.ReadData(family, &def, allItems);
}

BOOL CPdlgStyBase::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A non-null cmdUI asks for the state of a command and does not run it, so such calls go to
    // the base class.
    if (!cmdUI && code == 0) {
        switch (id) {
        case ID_STYLE_LOAD_ALL: OnStyleLoadAll(); return TRUE;
        case ID_STYLE_LOAD: OnStyleLoad(); return TRUE;
        case ID_STYLE_RESET: OnStyleReset(); return TRUE;
        default: break;
        }
    }
    if (!cmdUI && id == UINT(IDC_FONT) && code == int(CBN_SELCHANGE)) {
        OnSelchangeCbCharFont();
        return TRUE;
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}

LRESULT CPdlgStyBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_EDIT_SETORGV) return OnMsgEditSetOrgV(UINT(wParam));
    return CqnDialogAw::WindowProc(message, wParam, lParam);
}

// Default answer for dialogs that do nothing special with this message.
LRESULT CPdlgStyBase::OnMsgEditSetOrgV(UINT) { return 0; }

void CPdlgStyBase::OnOK() {
    // An input error keeps the dialog open.
    if (IsQnControlInputError()) return;
    // Every entry is validated before anything is written: a refused OK leaves the caller's
    // records as they were, so a later Cancel changes nothing.
    if (ckHasRecords() && !UpdateData(TRUE)) return;
    // Without records the exchange above is skipped, but this still runs. It must come before
    // EndDialog, while the controls can still be queried.
    ckStoreResult();
    EndDialog(IDOK);
}
