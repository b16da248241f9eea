/*
 * Gives settings pages their shared working values, the marks for taking over single values,
 * loading and saving of families, and helpers that build controls. The values live in static
 * members of CDlgSetInitValue, so pages built on this class work on the same copy, and each shows
 * it anew when activated. When sameAs() holds, the marks are in use and the family functions do
 * nothing; otherwise it is the other way round. For marks the order is addPick, then ckClearPicks
 * to set the starting state, then ckApplyPicks to run the chosen takes.
 */
#include "ui/sheets/pag_set_base.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_init.h"
#include "ui/sheets/settings_sheets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr double kRadToDeg = 57.29577951308232;
} // namespace

CKPagSetBase::CKPagSetBase(UINT templateId, const QString& caption) : CqnPropertyPage(templateId, 0) {
    SetCaption(caption);
}

CKPagSetBase::~CKPagSetBase() = default;

// Refreshes the display on each activation, because another page may have changed the shared
// working values in the meantime.
BOOL CKPagSetBase::OnSetActive() {
    ckShowWorkValues();
    return TRUE;
}

BOOL CKPagSetBase::OnKillActive() { return CqnPropertyPage::OnKillActive(); }

void CKPagSetBase::ckShowWorkValues() {}

int CKPagSetBase::initMode() { return CDlgSetInitValue::sm_iInitMode; }
CZlBase* CKPagSetBase::initBase() { return CDlgSetInitValue::sm_pcZlBase; }
// Returns a reference to the shared object, so a write through it is at once visible to the other
// pages.
CZlDef& CKPagSetBase::wrk() { return CDlgSetInitValue::sm_cZlWrk; }
CZlDef& CKPagSetBase::def() { return CDlgSetInitValue::sm_cZlDef; }

// Rounds to the display decimals but to no more than 9: a setting of 12 is used as 9, and half of
// pi comes out as 90.
double CKPagSetBase::angDeg(double rad) { return kiRound(rad * kRadToDeg, std::min(CKUi::sm_nDecA, 9)); }

void CKPagSetBase::angStore(double deg, double& rad) { _kInvRoundAngDeg(deg, rad); }

// ---- take-over marks

void CKPagSetBase::addPick(int id, std::function<bool()> differs, std::function<void()> take) {
    m_picks.push_back({id, std::move(differs), std::move(take), 0});
}

// An id that was not registered gives 0, the same as a fresh mark.
BYTE CKPagSetBase::ckGetMark(int id) const {
    for (const PickItem& p : m_picks)
        if (p.id == id) return p.mark;
    return 0;
}

void CKPagSetBase::applyMarks() {
    for (const PickItem& p : m_picks) {
        QWidget* w = GetDlgItem(p.id);
        if (auto* combo = qobject_cast<CqnComboBox*>(w)) {
            // The two bits of the mark are passed on separately: 0x01 with FALSE as second
            // argument, 0x10 with TRUE.
            combo->SetUndefState((p.mark & 0x01) ? TRUE : FALSE, FALSE);
            combo->SetUndefState((p.mark & 0x10) ? TRUE : FALSE, TRUE);
        } else if (auto* edit = dynamic_cast<CqnEdit*>(w)) {
            edit->SetUndefState((p.mark & 0x01) ? TRUE : FALSE, FALSE);
            edit->SetUndefState((p.mark & 0x10) ? TRUE : FALSE, TRUE);
        }
    }
}

// Brings the marks up to date with the controls. Only items with bit 0x01 are asked; for them 0x10
// follows the control's undefined state, so 0x11 turns into 0x01 once the control is defined.
void CKPagSetBase::readMarks() {
    if (!HasWindow()) return;
    for (PickItem& p : m_picks) {
        if (!(p.mark & 0x01)) continue;
        QWidget* w = GetDlgItem(p.id);
        bool undef = false;
        if (auto* combo = qobject_cast<CqnComboBox*>(w)) undef = combo->IsUnDefState();
        else if (auto* edit = dynamic_cast<CqnEdit*>(w)) undef = edit->IsUnDefState();
        else continue;
        p.mark = undef ? BYTE(p.mark | 0x10) : BYTE(p.mark & ~0x10);
    }
}

void CKPagSetBase::ckClearPicks() {
    if (!sameAs()) return;
    // Compares afresh for each item, so earlier choices are forgotten.
    for (PickItem& p : m_picks) p.mark = p.differs() ? kMarkUndef : kMarkSame;
    applyMarks();
}

int CKPagSetBase::ckApplyPicks() {
    if (!sameAs()) return 0;
    // The user may have changed controls since the marks were set, so they are read back before
    // deciding what to take.
    readMarks();
    for (const PickItem& p : m_picks)
        if (p.mark == kMarkTaken) p.take();
    return 0;
}

void CKPagSetBase::ckPickAll() {
    if (!sameAs()) return;
    // Clears only the undefined bit: 0x11 becomes 0x01, while an item without 0x01 does not gain
    // it.
    for (PickItem& p : m_picks) p.mark = BYTE(p.mark & ~0x10);
    applyMarks();
}

void CKPagSetBase::lockCtl(int id) {
    QWidget* w = GetDlgItem(id);
    // The font combo is tested before the general one so that it gets its own lock.
    if (auto* font = qobject_cast<CkFontComboBox*>(w)) font->SetLock(TRUE);
    else if (auto* combo = qobject_cast<CqnComboBox*>(w)) combo->m_bReadOnly = 1;
    else if (auto* edit = dynamic_cast<CqnEdit*>(w)) edit->SetInputLockState(TRUE);
}

// ---- families

void CKPagSetBase::ckLoadFamily() {
    const int family = ckFamily();
    // A negative family means the page has none to load or save.
    if (sameAs() || family < 0 || !initBase()) return;
    UpdateData(TRUE);
    CqnInitValue reader(initBase(), this);
    // The controls are taken over first and the page is shown again last, so the display ends with
    // what was read. Family 0 passes 1 as the last argument, the others 0.
    reader.ReadData(family, &wrk(), family == 0 ? 1 : 0);
    ckShowWorkValues();
}

void CKPagSetBase::ckSaveFamily() {
    const int family = ckFamily();
    if (sameAs() || family < 0 || !initBase()) return;
    // Has to run before the write, so that values the page's exchange puts into the working copy
    // are saved too.
    UpdateData(TRUE);
    CqnInitValue writer(initBase(), this);
    writer.WriteData(&wrk(), family);
    ckShowWorkValues();
}

BOOL CKPagSetBase::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && (code == 0 || code == int(BN_CLICKED))) {
        // Family buttons and the entries of the style menu end in the same two functions.
        switch (id) {
        case ID_FAMILY_LOAD:
        case ID_STYLE_LOAD: ckLoadFamily(); return TRUE;
        case ID_FAMILY_SAVE:
        case ID_STYLE_SAVE: ckSaveFamily(); return TRUE;
        default: break;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

void CKPagSetBase::ckShowStyleMenu(const QPoint& screenPos) {
    if (sameAs() || ckFamily() < 0) return;
    QMenu menu(this);
    menu.setTitle(QStringLiteral(u"ｽﾀｲﾙ"));
    tvui::SetDlgCtrlID(menu.addAction(QStringLiteral(u"ｽﾀｲﾙ読込")), int(ID_STYLE_LOAD));
    tvui::SetDlgCtrlID(menu.addAction(QStringLiteral(u"ｽﾀｲﾙ保存")), int(ID_STYLE_SAVE));
    menu.adjustSize();
    // Centres the menu on the given point: a menu of 120 by 60 asked for at (500, 300) opens at
    // (440, 270).
    const QPoint at = screenPos - QPoint(menu.sizeHint().width() / 2, menu.sizeHint().height() / 2);
    tvui::TrackPopupMenu(&menu, at, 0, this);
}

void CKPagSetBase::mouseReleaseEvent(QMouseEvent* e) {
    CqnPropertyPage::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) ckShowStyleMenu(e->globalPosition().toPoint());
}

// ---- template building blocks

QLabel* CKPagSetBase::addRow(QGridLayout* grid, int row, int col, const QString& label, QWidget* control,
                             int labelId) {
    // The label takes col and the control col + 1, so a row needs two free columns. The control
    // must already have its parent, which the label shares.
    QLabel* l = tvui::MnemonicLabel(label, control->parentWidget(), control);
    if (labelId) tvui::SetDlgCtrlID(l, labelId);
    grid->addWidget(l, row, col);
    grid->addWidget(control, row, col + 1);
    return l;
}

CqnEdit* CKPagSetBase::makeEdit(QWidget* parent, int id) {
    auto* e = new CqnEdit(parent);
    tvui::SetDlgCtrlID(e, id);
    return e;
}

CqnComboBox* CKPagSetBase::makeCombo(QWidget* parent, int id, std::initializer_list<const char16_t*> items) {
    auto* c = new CqnComboBox(parent);
    // A drop-down list allows picking but no typing; the order of the items gives the index
    // comboSel returns.
    c->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST);
    for (const char16_t* item : items) c->addItem(QString::fromUtf16(item));
    tvui::SetDlgCtrlID(c, id);
    return c;
}

CqnComboBox* CKPagSetBase::makePenCombo(QWidget* parent, int id) {
    return makeCombo(parent, id, {u"ペン１", u"ペン２", u"ペン３", u"ペン４", u"ペン５", u"ペン６", u"ペン７", u"ペン８"});
}

QCheckBox* CKPagSetBase::makeCheck(QWidget* parent, int id, const QString& caption) {
    auto* c = new QCheckBox(tvui::MnemonicCaption(caption), parent);
    tvui::SetDlgCtrlID(c, id);
    return c;
}

CkColorComboBox* CKPagSetBase::makeColor(QWidget* parent, int id, int mode) {
    auto* c = new CkColorComboBox(parent);
    tvui::SetDlgCtrlID(c, id);
    c->Initialize(mode, 0, 1);
    return c;
}

CkLinestyleComboBox* CKPagSetBase::makeLineStyle(QWidget* parent, int id) {
    auto* c = new CkLinestyleComboBox(parent);
    tvui::SetDlgCtrlID(c, id);
    c->Initialize(16, 0, 1, 1);
    return c;
}

CkFontComboBox* CKPagSetBase::makeFont(QWidget* parent, int id) {
    auto* c = new CkFontComboBox(parent);
    tvui::SetDlgCtrlID(c, id);
    c->Initialize(0, 0);
    return c;
}

void CKPagSetBase::setEditRange(int id, int kind, double min, double max) {
    // A control that is missing or no CqnEdit is passed over silently.
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetRange(kind, min, max, 1.0);
}

void CKPagSetBase::fontRule(int fontId, std::initializer_list<int> boldItalic, int widthId,
                            std::initializer_list<int> spacing) {
    if (!HasWindow()) return;
    // Index 0 counts as the stroke font, and so does no selection (-1). It turns bold and italic
    // off and spacing on; index 3 does the reverse.
    const bool stroke = comboSel(fontId) <= 0;
    for (int id : boldItalic) EnableDlgItem(UINT(id), stroke ? FALSE : TRUE);
    for (int id : spacing) EnableDlgItem(UINT(id), stroke ? TRUE : FALSE);
    CZlBase* base = initBase();
    // The width field follows the font only when the environment value is 0; otherwise its state
    // is left alone.
    if (base && base->ckGetCZlEnv()->kGetEnvWinFontWd() == 0) EnableDlgItem(UINT(widthId), stroke ? TRUE : FALSE);
}

int CKPagSetBase::comboSel(int id) const { return tvui::ComboBoxGetCurSel(GetDlgItem(id)); }

// On is index 0 and off is index 1, the reverse of a 0/1 flag, which matters when a page maps the
// selection to a value.
CqnComboBox* CKPagSetBase::makeOnOff(QWidget* parent, int id) { return makeCombo(parent, id, {u"オン", u"オフ"}); }
