/*
 * Modifies selected points, symbols and external references through three property pages, and
 * holds the caches that read and write the latter two. A page takes the selection's values from
 * its command, shows them, and remembers a user's change in m_bChanged. Apply then puts the
 * controls' values into the command's own record through a pointer and asks the command to carry
 * them out. For points and references, 0x80 in a global flag byte marks values that differ within
 * the selection, and a control left undefined is not written. Updates of the point and reference
 * pages leave pending changes alone until the number of selected entities changes.
 */
#include "cmd/pages/prop_pg_point.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/edit/op_sel_point.h"
#include "cmd/pages/prop_pg_image.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "platform/paths.h"
#include "res/zil_res.h"
#include "ui/files/dir_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_init.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>

// Index 0 is the path, 1 the scale, 2 the angle. The cache sets 0x80 where the selection differs,
// the page sets bit 0 for the values to write, and ckApplyEdit passes the bytes on.
BYTE g_bySymRefFlags[3] = {0, 0, 0};

namespace {

constexpr int kPointFamily = 9;
// References store their angle in radians, while the page shows and reads degrees.
constexpr double kRefRadToDeg = 57.29577951308232;
constexpr double kRefDegToRad = 0.017453292519943295;

CqnComboBox* modifyListCombo(QWidget* parent, int id, std::initializer_list<const char16_t*> items) {
    auto* c = new CqnComboBox(parent);
    // Sorting is removed along with the old type bits: the pages store the index, so the items
    // must stay in the order given.
    c->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(c, id);
    for (const char16_t* item : items) c->AddString(QString::fromUtf16(item));
    return c;
}

// Gives 0 without a command or a drawing, so the pages can compare counts with no check of their
// own.
int modifySelCount(CKOperate* op) {
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

// Null for an entity of another type, and for a null entity.
CZlRefEnt* refEntOf(CZlEnt* e) { return dynamic_cast<CZlRefEnt*>(e); }

} // namespace

// ---- the symbol cache

int* CKSelSymbCache::ckGetSelMode(BOOL force) {
    // The mode is read again only for a changed selection or with force; otherwise the value that
    // a page wrote through the returned pointer is kept for ckApplyEdit.
    if (m_pGroup && m_sel.ckIsSelChanged(m_pGroup, force ? 1 : 0)) {
        CZlEnt* first = m_pGroup->ckGetEntAt(int(m_pGroup->theSelCnAr().GetAt(0)));
        // The first selected entity alone decides the shown mode, so a mixed selection is not
        // marked as such. If it cannot be found, index 1, the middle entry of the page's list, is
        // used.
        m_nMode = first ? _CTvSymb::s_ckSymbModeToIndex(first->m_bySymb) : 1;
    }
    return &m_nMode;
}

BOOL CKSelSymbCache::ckApplyEdit(int) {
    if (!m_pGroup) return FALSE;
    // Turns the index back into the stored mode, the reverse of the conversion in ckGetSelMode.
    return m_pGroup->ckCmdChxModeSymb(_CTvSymb::s_ckIndexToSymbMode(m_nMode), 0) ? TRUE : FALSE;
}

// ---- the reference cache

CKSelRefValues* CKSelRefCache::ckGetSelRefAttr(BOOL force) {
    // Without a group or a new selection the values stay as they are, including any that the page
    // has written into them. The page reads with force to show and without force to apply.
    if (!m_pGroup || !m_sel.ckIsSelChanged(m_pGroup, force ? 1 : 0)) return &m_values;
    // Values and flags are reset together, so no mark of the previous selection remains.
    m_values = CKSelRefValues();
    std::fill(std::begin(g_bySymRefFlags), std::end(g_bySymRefFlags), BYTE(0));
    bool first = true;
    // The first reference supplies the values and the later ones are only compared with it. Scales
    // 1, 1 and 2 give the value 1 with 0x80 in the scale flag. Other kinds of entities are passed
    // over.
    for (int i = 0; i < m_pGroup->ckGetSelCn(); ++i) {
        CZlRefEnt* r = refEntOf(m_pGroup->ckGetEntAt(int(m_pGroup->theSelCnAr().GetAt(i))));
        if (!r) continue;
        QString folder;
        // Only the folder is compared and shown, so references to different files in one folder
        // still have a common path.
        _kGetDirectory(r->coGetStoredPath(), folder);
        if (first) {
            m_values.path = folder;
            m_values.scale = r->m_dScale;
            m_values.angle = r->m_dAngle;
            first = false;
            continue;
        }
        // Windows paths do not differ by case, so a folder spelled in another case counts as the
        // same.
        if (folder.compare(m_values.path, Qt::CaseInsensitive) != 0) g_bySymRefFlags[0] |= 0x80;
        if (std::fabs(r->m_dScale - m_values.scale) >= 1e-6) g_bySymRefFlags[1] |= 0x80;
        // The angles are compared as stored, in radians; 0 and a full turn therefore count as
        // different.
        if (std::fabs(r->m_dAngle - m_values.angle) >= 1e-6) g_bySymRefFlags[2] |= 0x80;
    }
    return &m_values;
}

QString CKSelRefCache::ckGetFoundPath() {
    // A found path makes sense for a single reference only; for any other count the result is
    // empty.
    if (!m_pGroup || m_pGroup->ckGetSelCn() != 1) return {};
    CZlRefEnt* r = refEntOf(m_pGroup->ckGetEntAt(int(m_pGroup->theSelCnAr().GetAt(0))));
    QString path;
    if (!r || r->coGetPathRef(m_pGroup->thisDbBase(), path) < 2) return {};
    return path;
}

// Passes the three flag bytes with the values, so the command can tell which of them are to be
// written. The page has to set the bits before this call.
BOOL CKSelRefCache::ckApplyEdit(int) {
    if (!m_pGroup) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    return m_pGroup->ckCmdChxCZlRef(m_values.toNormal, m_values.path, m_values.scale, m_values.angle, g_bySymRefFlags[0],
                                    g_bySymRefFlags[1], g_bySymRefFlags[2], &region, 0)
               ? TRUE
               : FALSE;
}

// ---- the point page

CKPropPgTvPoint::CKPropPgTvPoint() : CKPropPage(6020, 0) {}

void CKPropPgTvPoint::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    auto* grid = new QGridLayout(this);
    ckSetTemplateSize(202, 76);
    auto* label = new QLabel(QStringLiteral(u"点形状(&F)："), this);
    // The order fixes the meaning of m_nShape: index 0 to 2 here is 1 to 3 in the command's
    // record.
    m_cbShape = modifyListCombo(this, IDC_SHAPE, {u"◯", u"□", u"×"});
    label->setBuddy(m_cbShape);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_cbShape, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}

int CKPropPgTvPoint::selectionCount() const { return modifySelCount(m_pOpe); }

void CKPropPgTvPoint::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgTvPoint::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_SHAPE, m_nShape);
}

BOOL CKPropPgTvPoint::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    ckUpdateApply(TRUE);
    // Taken after the page has been updated, so that OnRestore has the selection's shape to return
    // to.
    m_nShapeSaved = m_nShape;
    m_nHelpID = _ZilGetCommandHelpID(6020, 1);
    return TRUE;
}

void CKPropPgTvPoint::DoCombChxState(UINT id) {
    setChanged();
    CKPropPage::DoCombChxState(id);
}

void CKPropPgTvPoint::ckUpdatePage(int mode) {
    auto* op = dynamic_cast<CKOpSelPoint*>(m_pOpe);
    if (!op || !m_cbShape) return;
    const int count = selectionCount();
    // A different number of selected entities counts as a new selection, and the pending choice is
    // dropped.
    if (count != m_nSelCount) {
        m_nSelCount = count;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    // A shape chosen but not yet applied must not be overwritten by the selection's value.
    if (m_bChanged) return;
    // The record counts from 1, so 3 shows index 2; a 0 would give -1 and is raised to the first
    // entry.
    m_nShape = std::max(0, *op->ckGetSelAttr(0) - 1);
    // 0x80 marks points of different shapes: the combo then shows no definite value, and
    // ckApplyPage writes no shape until one is chosen.
    m_cbShape->SetUndefState((g_byPntShape & 0x80) ? TRUE : FALSE);
    ckExchange(mode < 0 ? -2 : 0, -1);
}

BOOL CKPropPgTvPoint::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    ckExchange(1, -1);
    auto* op = dynamic_cast<CKOpSelPoint*>(m_pOpe);
    if (op && !m_cbShape->IsUnDefState()) {
        *op->ckGetSelAttr(0) = m_nShape + 1;
        // Bit 0 marks the shape as to be written for the duration of this call only: 0x80 becomes
        // 0x81 and goes back to 0x80. Left set, it would still mark the shape after the edit.
        g_byPntShape |= 0x01;
        op->ckApplySelAttr(0);
        g_byPntShape &= BYTE(~0x01);
    }
    ckNotifyOpe();
    return TRUE;
}

// Takes the point shape from a style file; if the read returns -1 the page stays as it is.
void CKPropPgTvPoint::OnStyleLoad() {
    if (!m_pOpe) return;
    CZlDef def;
    CqnInitValue reader(m_pOpe->ckGetBase(), this);
    if (reader.ReadData(kPointFamily, &def, 0) == -1) return;
    // The stored number counts from 1. Out of range values are brought to the nearest entry: 0
    // gives index 0 and 7 gives index 2.
    m_nShape = std::clamp(int(def.ckGetDefPntInf()) - 1, 0, 2);
    // Set before the update that follows, since ckUpdatePage would otherwise replace the loaded
    // shape with the selection's.
    m_bChanged = TRUE;
    ckExchange(0, -1);
    m_cbShape->SetUndefState(FALSE);
    ckUpdateApply(TRUE);
    if (m_pDoc) m_pDoc->ckChangePropSheet(1, 0);
}

void CKPropPgTvPoint::OnRestore() {
    m_nShape = m_nShapeSaved;
    ckExchange(0, -1);
    m_bChanged = FALSE;
    ckUpdateApply(TRUE);
    // The page ends up marked as changed, so that a following ckApplyPage does not return early.
    m_bChanged = TRUE;
    if (m_pDoc) m_pDoc->ckChangePropSheet(1, 0);
}

void CKPropPgTvPoint::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) _kTrackStyleMenu504(this, e->globalPosition().toPoint());
    else CKPropPage::mouseReleaseEvent(e);
}

BOOL CKPropPgTvPoint::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        // Only the change is noted here; the index is fetched from the combo when ckApplyPage
        // runs.
        if (id == UINT(IDC_SHAPE) && code == int(CBN_SELCHANGE)) {
            // A chosen shape is defined.
            m_cbShape->SetUndefState(FALSE);
            setChanged();
            return TRUE;
        }
        if (code == 0 && id == ID_STYLE_LOAD) {
            OnStyleLoad();
            return TRUE;
        }
        if (code == 0 && id == ID_STYLE_REVERT) {
            OnRestore();
            return TRUE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}

// ---- the symbol page

CKPropPgTvSymb::CKPropPgTvSymb() : CKPropPage(6023, 0) {}

void CKPropPgTvSymb::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    auto* grid = new QGridLayout(this);
    ckSetTemplateSize(202, 76);
    auto* label = new QLabel(QStringLiteral(u"配置ﾓｰﾄﾞ(&M)："), this);
    // The order has to match the indices used by s_ckSymbModeToIndex and s_ckIndexToSymbMode.
    m_cbMode = modifyListCombo(this, IDC_MODE, {u"上", u"通常", u"下"});
    label->setBuddy(m_cbMode);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_cbMode, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}

void CKPropPgTvSymb::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_MODE, m_nPlaceMode);
}

BOOL CKPropPgTvSymb::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_bChanged = FALSE;
    ckUpdateApply(TRUE);
    m_nHelpID = _ZilGetCommandHelpID(6023, 1);
    return TRUE;
}

void CKPropPgTvSymb::DoCombChxState(UINT id) {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
    CKPropPage::DoCombChxState(id);
}

void CKPropPgTvSymb::ckUpdatePage(int mode) {
    auto* se = dynamic_cast<CKSelSymbEdit*>(m_pOpe);
    if (!m_pOpe || !m_cbMode) return;
    EnableApplyButton(ckIsEnableApplyButton());
    // A mode of 0 or more forces a fresh read; a negative one takes the cached value unless the
    // selection changed. A command without the symbol interface leaves the member as it is.
    if (se) m_nPlaceMode = *se->ckGetSelMode(mode >= 0 ? TRUE : FALSE);
    m_cbMode->SetUndefState(FALSE);
    ckExchange(mode < 0 ? -2 : 0, -1);
}

BOOL CKPropPgTvSymb::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    // The page writes its index into the cache through the pointer from ckGetSelMode, and
    // ckApplyEdit then uses that value; the order cannot be turned round.
    ckExchange(1, -1);
    auto* se = dynamic_cast<CKSelSymbEdit*>(m_pOpe);
    if (!se) return TRUE;
    *se->ckGetSelMode(FALSE) = m_nPlaceMode;
    se->ckApplyEdit(0);
    if (m_pOpe) m_pOpe->ckSetModifiedFlag(TRUE);
    return TRUE;
}

BOOL CKPropPgTvSymb::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Noting the change enables Apply; the symbols themselves are untouched until then.
    if (!cmdUI && id == UINT(IDC_MODE) && code == int(CBN_SELCHANGE)) {
        m_bChanged = TRUE;
        EnableApplyButton(ckIsEnableApplyButton());
        return TRUE;
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}

// ---- the reference page

CKPropPgTvSymRef::CKPropPgTvSymRef() : CKPropPage(6024, 0) {}

void CKPropPgTvSymRef::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    auto* grid = new QGridLayout(this);
    ckSetTemplateSize(203, 76);
    auto* change = new QPushButton(QStringLiteral(u"パス名(&N)："), this);
    tvui::SetDlgCtrlID(change, IDC_CHANGEPATH);
    // Keeps Enter from pressing this button, as Enter is used to move between the scale and the
    // angle.
    change->setAutoDefault(false);
    grid->addWidget(change, 0, 0);
    m_edPath = new CqnEditP(this);
    // The path cannot be typed; OnChangePath is the one place where the user alters it.
    m_edPath->setReadOnly(true);
    tvui::SetDlgCtrlID(m_edPath, IDC_PATH);
    grid->addWidget(m_edPath, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral(u"見つかったﾊﾟｽ"), this), 1, 0);
    auto* found = new CqnEdit(this);
    found->setReadOnly(true);
    tvui::SetDlgCtrlID(found, IDC_FOUNDPATH);
    grid->addWidget(found, 1, 1, 1, 3);
    auto* ls = new QLabel(QStringLiteral(u"倍率(&B)："), this);
    m_edScale = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edScale, IDC_SCALE);
    ls->setBuddy(m_edScale);
    grid->addWidget(ls, 2, 0);
    grid->addWidget(m_edScale, 2, 1);
    auto* la = new QLabel(QStringLiteral(u"回転角(&A)："), this);
    m_edAngle = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edAngle, IDC_ANGLE);
    la->setBuddy(m_edAngle);
    grid->addWidget(la, 2, 2);
    grid->addWidget(m_edAngle, 2, 3);
    auto* normal = new QCheckBox(QStringLiteral(u"通常化切換(&F)"), this);
    tvui::SetDlgCtrlID(normal, IDC_TONORMAL);
    grid->addWidget(normal, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    // Enter moves between the scale and the angle.
    for (CqnEditP* e : {m_edScale, m_edAngle}) e->ModifyAttr(QNEDIT_ENTER, 0);
}

int CKPropPgTvSymRef::selectionCount() const { return modifySelCount(m_pOpe); }

void CKPropPgTvSymRef::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgTvSymRef::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATH, m_csPath);
    DDX_Text(pDX, IDC_FOUNDPATH, m_csFoundPath);
    // On saving, an undefined edit is skipped, so the member keeps its value and no text has to be
    // read from a field that stands for differing scales.
    if (!(pDX->IsSaving() && m_edScale->IsUnDefState())) DDX_Text(pDX, IDC_SCALE, m_dScale);
    // The same rule for the angle, which passes through here in degrees.
    if (!(pDX->IsSaving() && m_edAngle->IsUnDefState())) DDX_TextA(pDX, IDC_ANGLE, m_dAngle);
    DDX_Check(pDX, IDC_TONORMAL, m_bToNormal);
}

BOOL CKPropPgTvSymRef::OnInitDialog() {
    CKPropPage::OnInitDialog();
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    ckUpdateApply(TRUE);
    // The lower limit keeps out a scale of zero and negative ones.
    m_edScale->SetRange(QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    // Limits in degrees, one full turn either way.
    m_edAngle->SetRange(QNEDIT_KIND_DOUBLE, -360, 360);
    ckExchange(-1, -1);
    m_nHelpID = _ZilGetCommandHelpID(6024, 1);
    return TRUE;
}

// Shows the selection's common values. The forced read also refreshes the flags, which decide
// below which edits appear undefined.
void CKPropPgTvSymRef::ckUpdatePage(int mode) {
    auto* re = dynamic_cast<CKSelRefEdit*>(m_pOpe);
    if (!m_pOpe || !m_edPath) return;
    const int count = selectionCount();
    if (count != m_nSelCount) {
        m_nSelCount = count;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    // Leaves before the forced read when a change is pending; that read would reset the cached
    // values and the flags.
    if (m_bChanged || !re) return;
    const CKSelRefValues* v = re->ckGetSelRefAttr(TRUE);
    // Drawings store Windows paths.
    m_csPath = v->path.isEmpty() ? QString() : plat::fromWindowsPath(v->path);
    m_dScale = v->scale;
    // Rounded to the angle decimals in use, 9 at most, so a stored sixth of pi is shown as 30 and
    // not with a tail of conversion error.
    m_dAngle = kiRound(v->angle * kRefRadToDeg, std::min(CKUi::sm_nDecA, 9));
    m_bToNormal = v->toNormal;
    m_csFoundPath = count == 1 ? re->ckGetFoundPath() : QString();
    // The shown path now comes from the selection, so it no longer counts as chosen by the user.
    m_bPathChosen = false;
    m_edPath->SetUndefState((g_bySymRefFlags[0] & 0x80) ? TRUE : FALSE);
    m_edScale->SetUndefState((g_bySymRefFlags[1] & 0x80) ? TRUE : FALSE);
    m_edAngle->SetUndefState((g_bySymRefFlags[2] & 0x80) ? TRUE : FALSE);
    ckExchange(mode < 0 ? -2 : 0, -1);
}

// Writes the defined values into the cache, marks them in the flags and starts the command.
// Undefined edits stay unmarked, so a selection with mixed scales can have its angle changed
// alone.
BOOL CKPropPgTvSymRef::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    if (!m_bChanged) return TRUE;
    if (!UpdateData(TRUE)) return FALSE;
    auto* re = dynamic_cast<CKSelRefEdit*>(m_pOpe);
    if (!re) return TRUE;
    // Read without force: the values from ckUpdatePage are needed as they were, because the angle
    // is compared with them below.
    CKSelRefValues* v = re->ckGetSelRefAttr(FALSE);
    bool wrote = false;
    // The path goes only when a folder was chosen: the shown form is the local one, and an
    // untouched path must not rewrite the stored one.
    const bool pathDefined = !m_edPath->IsUnDefState() && m_bPathChosen;
    if (pathDefined) {
        v->path = m_csPath;
        wrote = true;
    }
    // Called for an undefined value too, so that a mark from an earlier Apply does not remain.
    _kSetFlagBit0(pathDefined, &g_bySymRefFlags[0]);
    const bool scaleDefined = !m_edScale->IsUnDefState();
    if (scaleDefined) {
        v->scale = m_dScale;
        wrote = true;
    }
    _kSetFlagBit0(scaleDefined, &g_bySymRefFlags[1]);
    const bool angleDefined = !m_edAngle->IsUnDefState();
    if (angleDefined) {
        // An untouched angle keeps its full precision.
        double deg = kiRound(v->angle * kRefRadToDeg, std::min(CKUi::sm_nDecA, 9));
        // The comparison is made in the rounded form the user saw. With two decimals a stored
        // 0.5236 shows as 30; if 30 comes back, 0.5236 stays instead of becoming 0.5235988.
        if (deg != m_dAngle) v->angle = m_dAngle * kRefDegToRad;
        wrote = true;
    }
    _kSetFlagBit0(angleDefined, &g_bySymRefFlags[2]);
    // The normalising switch is reason enough to run the command, even with path, scale and angle
    // all undefined.
    if (wrote || m_bToNormal) {
        v->toNormal = m_bToNormal;
        re->ckApplyEdit(0);
    }
    return TRUE;
}

void CKPropPgTvSymRef::DoEditEntkey(UINT id) {
    // Enter in one of the two edits goes to the other and selects its text, ready for typing. It
    // also counts as a change, even if the text is the same.
    if (id == UINT(IDC_SCALE) || id == UINT(IDC_ANGLE)) {
        setChanged();
        QWidget* next = GetDlgItem(id == UINT(IDC_SCALE) ? IDC_ANGLE : IDC_SCALE);
        if (next) {
            next->setFocus();
            if (auto* e = dynamic_cast<CqnEdit*>(next)) e->selectAll();
        }
        return;
    }
    CKPropPage::DoEditEntkey(id);
}

void CKPropPgTvSymRef::DoEditCheck(UINT id, int how) {
    // These ids belong to the page's value fields; a check of another field does not mark the page
    // as changed.
    if (id == UINT(IDC_ANGLE) || id == UINT(IDC_SCALE) || id == UINT(IDC_PATH)) setChanged();
    CKPropPage::DoEditCheck(id, how);
}

void CKPropPgTvSymRef::OnChangePath() {
    CZilApp* app = ckGetZilApp();
    CkDirDialog dlg(m_csPath, app ? static_cast<QWidget*>(app->ckGetMainFrame()) : nullptr);
    dlg.setWindowTitle(QStringLiteral(u"パス名の変更"));
    dlg.AttachWndTo(GetParentFrame());
    // Cancel, or choosing the same folder again, leaves the page unchanged and the stored path out
    // of the next Apply.
    if (dlg.DoModal() != IDOK) return;
    if (dlg.m_strDir == m_csPath) return;
    setChanged();
    m_edPath->SetUndefState(FALSE);
    m_csPath = dlg.m_strDir;
    // Together with the cleared undefined state this lets ckApplyPage write the path.
    m_bPathChosen = true;
    m_edPath->SetModify(TRUE);
    ckExchange(0, -1);
}

BOOL CKPropPgTvSymRef::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (id == UINT(IDC_CHANGEPATH) && code == int(BN_CLICKED)) {
            OnChangePath();
            return TRUE;
        }
        if (id == UINT(IDC_TONORMAL) && code == int(BN_CLICKED)) {
            auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(IDC_TONORMAL));
            // The member is taken from the box at once, so it is right before the next data
            // exchange.
            m_bToNormal = box && box->isChecked() ? 1 : 0;
            setChanged();
            return TRUE;
        }
        if ((id == UINT(IDC_SCALE) || id == UINT(IDC_ANGLE)) && code == int(EN_CHANGE)) {
            auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(int(id)));
            // The text also changes when the page fills the edits itself. Only an edit with the
            // focus is being typed in, so loading a selection does not enable Apply.
            if (e && e->hasFocus()) setChanged();
            return TRUE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
