/*
 * Shows and changes the radius of circles and arcs, the radii and angle of ellipses, and the
 * diameter, angle and overhang of holes. A refresh takes cached values, divides lengths by the
 * operation's unit scale and turns radians into degrees. User input sets m_bChanged, which keeps
 * refreshes from replacing it. Apply converts defined edits back into the cache, marks them with
 * bit 0 and has the operation apply them. The circle and arc pages do this directly for their one
 * value, the other two through writeRows.
 */
#include "cmd/pages/prop_pg_curve.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/core/base.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/numeric_entry.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCurvePageRadToDeg = 57.29577951308232;
constexpr double kLenMin = 1e-6, kLenMax = 1e15;
// The value kind of the numeric edits.
constexpr int kEditKind = 6;

// Edit ids.
constexpr int kIdRadius = 6875, kIdRadius1 = 6876, kIdRadius2 = 6877, kIdAngle = 6862, kIdDiameter = 6878,
              kIdOverhang = 6866;

// Caps the angle decimals at 9: a setting of 12 gives 9, a setting of 3 stays 3.
int angleDecimals() { return std::min(CKUi::sm_nDecA, 9); }

// Enabled unless 0x40; undefined with 0x80 (an edit the user changed stays as it is).
void showFlag(CqnEdit* edit, BYTE flag, bool disable) {
    if (!edit) return;
    if (disable) edit->setEnabled(!(flag & 0x40));
    edit->SetUndefState((flag & 0x80) ? TRUE : FALSE, FALSE);
}

bool defined(const CqnEdit* edit) { return edit && !edit->IsUnDefState(); }

tyEditShfTab g_ovalTab[1] = {{-1, -1, 3, {kIdRadius1, kIdRadius2, kIdAngle, 0, 0, 0}}};
tyEditShfTab g_holeTab[1] = {{-1, -1, 3, {kIdDiameter, kIdAngle, kIdOverhang, 0, 0, 0}}};

} // namespace

// ---- common ----

CKPropPgTvCurve::CKPropPgTvCurve(UINT templateId, UINT helpTopic) : CKPropPage(templateId, 0), m_nHelpTopic(helpTopic) {}

// Must run before addValueRow, which casts the layout installed here to a grid. Column 2 and row 3
// take the spare space, so the value rows stay together at the top left.
void CKPropPgTvCurve::buildFrame() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

CqnEditP* CKPropPgTvCurve::addValueRow(const QString& label, int id, int row) {
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* text = new QLabel(label, this);
    auto* edit = new CqnEditP(this);
    tvui::SetDlgCtrlID(edit, id);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

CKSelCurveEdit* CKPropPgTvCurve::curveEdit() const { return dynamic_cast<CKSelCurveEdit*>(m_pOpe); }

int CKPropPgTvCurve::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

// Has a side effect: a changed count is stored and pending edits are dropped. Going from 3 curves
// to 5 returns true once; the next call with 5 returns false.
bool CKPropPgTvCurve::selectionReplaced() {
    const int count = selectionCount();
    if (count == m_nSelCount) return false;
    m_nSelCount = count;
    m_bChanged = FALSE;
    return true;
}

// Returns whether at least one edit was defined. An undefined edit leaves its cached value alone
// and has bit 0 of its flag cleared: for ellipses with differing radii and a typed angle, the
// angle alone is marked.
bool CKPropPgTvCurve::writeRows(std::span<const ValueRow> rows, double factor) {
    bool changed = false;
    for (const ValueRow& row : rows) {
        const bool isDefined = defined(row.edit);
        if (isDefined) {
            if (row.kind == kRowAngle)
                _kInvRoundAngDeg(row.shown, *row.cached);
            else
                _kInvRoundLenUnit(row.shown, factor, *row.cached);
            row.edit->SetModify(FALSE);
            changed = true;
        }
        _kSetFlagBit0(isDefined ? TRUE : FALSE, row.flag);
    }
    return changed;
}

// Overwrites the topic set by the base initialisation, so the pages call it afterwards.
void CKPropPgTvCurve::setHelpTopic() { m_nHelpID = _ZilGetCommandHelpID(m_nHelpTopic, 1); }

// ---- arc and circle ----

CKPropPgTvCirc::CKPropPgTvCirc() : CKPropPgTvCurve(6010, 6010) {}
// The arc page passes its own template here but shares help topic 6010.
CKPropPgTvCirc::CKPropPgTvCirc(UINT templateId) : CKPropPgTvCurve(templateId, 6010) {}
CKPropPgTvArc::CKPropPgTvArc() : CKPropPgTvCirc(12005) {}

void CKPropPgTvCirc::BuildTemplate() {
    buildFrame();
    m_edRadius = addValueRow(QStringLiteral(u"半径(&R)："), kIdRadius, 0);
}

// Returns the cached radius and, through flag, the address of its flag byte; both are null when no
// radius is available. A refresh passes force 1, Apply passes 0.
double* CKPropPgTvCirc::radiusCache(int force, BYTE** flag) {
    CKSelCurveEdit* edit = curveEdit();
    double* r = edit ? edit->ckGetSelCircR(force) : nullptr;
    *flag = r ? &g_byCircR : nullptr;
    return r;
}

// The pointers address the first entries of the arc's value and flag arrays, so the first value
// has to be the radius.
double* CKPropPgTvArc::radiusCache(int force, BYTE** flag) {
    CKSelCurveEdit* edit = curveEdit();
    double* values = edit ? edit->ckGetSelArcAttr(force) : nullptr;
    *flag = values ? edit->ckGetArcFlags() : nullptr;
    return values;
}

BOOL CKPropPgTvCirc::OnInitDialog() {
    const double factor = ckGetUnitScale(0);
    // Starts from 100 drawing units, converted to the input unit: with a scale of 25.4 this is
    // about 3.937.
    m_dRadius = 100.0 / factor;
    CKPropPage::OnInitDialog();
    m_edRadius->SetRange(kEditKind, kLenMin, kLenMax, factor);
    ckUpdateApply(TRUE);
    ckExchange(-1, -1);
    m_bChanged = FALSE;
    setHelpTopic();
    return TRUE;
}

// A pending edit skips the cache; otherwise the radius is read anew, and a cached 50.8 at a unit
// scale of 25.4 becomes 2. Negative modes leave the display to the exchange, while other modes
// write the edit directly.
void CKPropPgTvCirc::ckUpdatePage(int mode) {
    if (!m_pOpe || !m_edRadius) return;
    const double factor = ckGetUnitScale(0);
    m_edRadius->SetRange(kEditKind, kLenMin, kLenMax, factor);
    if (m_bChanged) {
        EnableApplyButton(TRUE);
    } else {
        BYTE* flag = nullptr;
        double* r = radiusCache(1, &flag);
        if (!r) return;
        m_dRadius = kiFixCalcError(*r / factor, 1);
        if (flag) showFlag(m_edRadius, *flag, true);
    }
    if (mode < 0) {
        ckExchange(mode, -1);
        return;
    }
    // Text the user modified is parsed and left in place. Otherwise only the displayed text is
    // rounded, and m_dRadius keeps its finer value.
    if (m_edRadius->GetModify()) {
        const QString text = m_edRadius->text();
        strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &m_dRadius);
    } else {
        const double shown = kiRound(m_dRadius, CKUi::sm_nDecL);
        const QString format = kGetValuePrecision(shown, 0x1000);
        // Written as an exchange writes it: the page's own notifications are not raised.
        const CKNotifyLockout lock(this);
        m_edRadius->SetWindowText(QString::asprintf(format.toLatin1().constData(), shown));
    }
}

BOOL CKPropPgTvCirc::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    // What the edit shows is what is applied, also when it changed after its Enter.
    if (m_edRadius->GetModify()) {
        const QString text = m_edRadius->text();
        strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &m_dRadius);
    }
    const double factor = ckGetUnitScale(0);
    BYTE* flag = nullptr;
    double* r = radiusCache(0, &flag);
    if (!r) return TRUE;
    _kInvRoundLenUnit(m_dRadius, factor, *r);
    // With an undefined edit the operation is not asked to apply, but it is notified in either
    // case.
    if (defined(m_edRadius)) {
        m_edRadius->SetModify(FALSE);
        if (flag) _kSetFlagBit0(TRUE, flag);
        if (CKSelCurveEdit* edit = curveEdit()) edit->ckApplyEdit(0);
    }
    ckNotifyOpe();
    return TRUE;
}

// The order matters: the exchange stores the typed value, then m_bChanged must be set before
// ckUpdateApply, whose refresh would otherwise reload m_dRadius from the cache.
void CKPropPgTvCirc::DoEditEntkey(UINT id) {
    if (id == UINT(kIdRadius) && m_pOpe) {
        ckExchange(1, -1);
        m_bChanged = TRUE;
        ckUpdateApply(TRUE);
        ckNotifyOpe();
    }
    CKPropPgTvCurve::DoEditEntkey(id);
}

// No exchange is needed, because the refresh parses modified text itself.
void CKPropPgTvCirc::DoEditCheck(UINT id, int how) {
    if (id == UINT(kIdRadius) && m_pOpe) {
        m_bChanged = TRUE;
        ckUpdateApply(TRUE);
        ckNotifyOpe();
    }
    CKPropPgTvCurve::DoEditCheck(id, how);
}

// ---- ellipse ----

CKPropPgTvOval::CKPropPgTvOval() : CKPropPgTvCurve(6011, 6011) {}

void CKPropPgTvOval::BuildTemplate() {
    buildFrame();
    m_edR1 = addValueRow(QStringLiteral(u"半径1(&L)："), kIdRadius1, 0);
    m_edR2 = addValueRow(QStringLiteral(u"半径2(&S)："), kIdRadius2, 1);
    m_edAngle = addValueRow(QStringLiteral(u"回転角(&A)："), kIdAngle, 2);
}

void CKPropPgTvOval::DoDataExchange(CDataExchange* pDX) {
    CKPropPgTvCurve::DoDataExchange(pDX);
    DDX_TextL(pDX, kIdRadius1, m_dRadius1);
    DDX_TextL(pDX, kIdRadius2, m_dRadius2);
    DDX_TextA(pDX, kIdAngle, m_dAngle);
}

BOOL CKPropPgTvOval::OnInitDialog() {
    CKPropPage::OnInitDialog();
    const double factor = ckGetUnitScale(0);
    m_edR1->SetRange(kEditKind, kLenMin, kLenMax, factor);
    m_edR2->SetRange(kEditKind, kLenMin, kLenMax, factor);
    m_edAngle->SetRange(kEditKind, -360.0, 360.0, 1.0);
    ckUpdateApply(TRUE);
    ckExchange(-1, -1);
    AddEditShiftTab(g_ovalTab, 1);
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    setHelpTopic();
    return TRUE;
}

// A pending edit on an unchanged selection count ends the refresh before values or ranges are
// touched. The cache holds radius 1, radius 2 and the angle, with g_byOval2RA in the same order. A
// cached angle of 0.785398 shows as 45 with three decimals.
void CKPropPgTvOval::ckUpdatePage(int mode) {
    if (!m_pOpe || !m_edR1) return;
    if (selectionReplaced()) updateApplyState();
    if (m_bChanged) return;
    const double factor = ckGetUnitScale(0);
    m_edR1->SetRange(kEditKind, kLenMin, kLenMax, factor);
    m_edR2->SetRange(kEditKind, kLenMin, kLenMax, factor);
    CKSelCurveEdit* edit = curveEdit();
    double* v = edit ? edit->ckGetSelOval2RA(1) : nullptr;
    if (!v) return;
    m_dRadius1 = kiFixCalcError(v[0] / factor, 1);
    m_dRadius2 = kiFixCalcError(v[1] / factor, 1);
    m_dAngle = kiRound(v[2] * kCurvePageRadToDeg, angleDecimals());
    CqnEditP* edits[3] = {m_edR1, m_edR2, m_edAngle};
    for (int i = 0; i < 3; ++i) showFlag(edits[i], g_byOval2RA[i], true);
    ckExchange(mode < 0 ? mode : 0, -1);
}

// The exchange must come first, since the rows are built from the members and not from the edit
// text. With all three edits undefined nothing is applied, yet the operation is still notified.
BOOL CKPropPgTvOval::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    const double factor = ckGetUnitScale(0);
    CKSelCurveEdit* edit = curveEdit();
    double* v = edit ? edit->ckGetSelOval2RA(0) : nullptr;
    if (!v) return TRUE;
    // Radius 2, radius 1, angle.
    const ValueRow rows[] = {{m_edR2, m_dRadius2, &v[1], &g_byOval2RA[1], kRowLength},
                             {m_edR1, m_dRadius1, &v[0], &g_byOval2RA[0], kRowLength},
                             {m_edAngle, m_dAngle, &v[2], &g_byOval2RA[2], kRowAngle}};
    const bool changed = writeRows(rows, factor);
    if (changed) edit->ckApplyEdit(0);
    ckNotifyOpe();
    return TRUE;
}

// Enter on the angle wraps to radius 1 and ends here; the two radii go on to the base handler.
void CKPropPgTvOval::DoEditEntkey(UINT id) {
    if (id == UINT(kIdRadius1) || id == UINT(kIdRadius2) || id == UINT(kIdAngle)) {
        m_bChanged = TRUE;
        updateApplyState();
        if (id == UINT(kIdAngle)) {
            GotoDlgCtrl(UINT(kIdRadius1));
            return;
        }
    }
    CKPropPgTvCurve::DoEditEntkey(id);
}

void CKPropPgTvOval::DoEditCheck(UINT id, int how) {
    if (id == UINT(kIdRadius1) || id == UINT(kIdRadius2) || id == UINT(kIdAngle)) {
        m_bChanged = TRUE;
        updateApplyState();
    }
    CKPropPgTvCurve::DoEditCheck(id, how);
}

// ---- hole ----

CKPropPgTvHole::CKPropPgTvHole() : CKPropPgTvCurve(6012, 6012) {}

void CKPropPgTvHole::BuildTemplate() {
    buildFrame();
    m_edDiameter = addValueRow(QStringLiteral(u"直径(&D)："), kIdDiameter, 0);
    m_edAngle = addValueRow(QStringLiteral(u"回転角(&A)："), kIdAngle, 1);
    m_edOverhang = addValueRow(QStringLiteral(u"はみ出し(&L)："), kIdOverhang, 2);
}

void CKPropPgTvHole::DoDataExchange(CDataExchange* pDX) {
    CKPropPgTvCurve::DoDataExchange(pDX);
    DDX_TextL(pDX, kIdDiameter, m_dDiameter);
    DDX_TextA(pDX, kIdAngle, m_dAngle);
    DDX_TextL(pDX, kIdOverhang, m_dOverhang);
}

BOOL CKPropPgTvHole::OnInitDialog() {
    CKPropPage::OnInitDialog();
    ckUpdateApply(TRUE);
    const double factor = ckGetUnitScale(0);
    m_edDiameter->SetRange(kEditKind, kLenMin, kLenMax, factor);
    m_edAngle->SetRange(kEditKind, -360.0, 360.0, 1.0);
    // The overhang may be 0, unlike the diameter, whose lower limit is 1e-6.
    m_edOverhang->SetRange(kEditKind, 0.0, kLenMax, factor);
    ckExchange(-1, -1);
    AddEditShiftTab(g_holeTab, 1);
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    setHelpTopic();
    return TRUE;
}

void CKPropPgTvHole::ckUpdatePage(int mode) {
    if (!m_pOpe || !m_edDiameter) return;
    // Called for its side effect of dropping edits when the count changed; the Apply state is
    // updated either way.
    selectionReplaced();
    updateApplyState();
    if (m_bChanged) return;
    const double factor = ckGetUnitScale(0);
    m_edDiameter->SetRange(kEditKind, kLenMin, kLenMax, factor);
    CKSelCurveEdit* edit = curveEdit();
    double* v = edit ? edit->ckGetSelHoleAttr(1) : nullptr;
    BYTE* flags = edit ? edit->ckGetHoleFlags() : nullptr;
    if (!v) return;
    // The cache holds a radius: 5 at unit scale 1 shows as diameter 10, and Apply halves it again.
    m_dDiameter = kiFixCalcError(2.0 * v[0] / factor, 1);
    m_dAngle = kiRound(v[1] * kCurvePageRadToDeg, angleDecimals());
    m_dOverhang = kiFixCalcError(v[2] / factor, 1);
    if (flags) {
        CqnEditP* edits[3] = {m_edDiameter, m_edAngle, m_edOverhang};
        // Passing false leaves the enabled state alone; the flags set just the undefined state
        // here.
        for (int i = 0; i < 3; ++i) showFlag(edits[i], flags[i], false);
    }
    ckExchange(mode < 0 ? mode : 0, -1);
}

BOOL CKPropPgTvHole::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    const double factor = ckGetUnitScale(0);
    CKSelCurveEdit* edit = curveEdit();
    double* v = edit ? edit->ckGetSelHoleAttr(0) : nullptr;
    BYTE* flags = edit ? edit->ckGetHoleFlags() : nullptr;
    // Both arrays are needed, since a row points at a value and its flag. A non-null v also proves
    // that edit is not null.
    if (!v || !flags) return TRUE;
    // Diameter (kept as the radius), angle, overhang.
    const ValueRow rows[] = {{m_edDiameter, m_dDiameter * 0.5, &v[0], &flags[0], kRowLength},
                             {m_edAngle, m_dAngle, &v[1], &flags[1], kRowAngle},
                             {m_edOverhang, m_dOverhang, &v[2], &flags[2], kRowLength}};
    const bool changed = writeRows(rows, factor);
    if (changed) edit->ckApplyEdit(0);
    ckNotifyOpe();
    return TRUE;
}

void CKPropPgTvHole::DoEditEntkey(UINT id) {
    if (id == UINT(kIdDiameter) || id == UINT(kIdAngle) || id == UINT(kIdOverhang)) {
        // Enter counts as a change only if one of the three edits was modified, so stepping
        // through untouched fields leaves m_bChanged as it was.
        if (m_edDiameter->GetModify() || m_edAngle->GetModify() || m_edOverhang->GetModify()) {
            m_bChanged = TRUE;
            updateApplyState();
        }
        if (id == UINT(kIdOverhang)) {
            GotoDlgCtrl(UINT(kIdDiameter));
            return;
        }
    }
    CKPropPgTvCurve::DoEditEntkey(id);
}

// Unlike Enter, a check marks the page changed without looking at the modify state.
void CKPropPgTvHole::DoEditCheck(UINT id, int how) {
    if (id == UINT(kIdDiameter) || id == UINT(kIdAngle) || id == UINT(kIdOverhang)) {
        m_bChanged = TRUE;
        updateApplyState();
    }
    CKPropPgTvCurve::DoEditCheck(id, how);
}
