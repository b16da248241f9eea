// The sub-page hosts of the initial-value sheet and their children: dimensions, dimension
// texts and pointers.

#include "ui/sheets/pag_set_init.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/numfmt.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/sheets/settings_sheets.h"
#include "ui/sheets/sheet_util.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tvsheet;

namespace {




// The gap is kept as the raw bytes of a double inside the byte array m_byRes2. Copying with memcpy
// avoids reading a double through a byte pointer, which might be misaligned. The array must hold
// at least sizeof(double) bytes, and setGap must write the same layout.
double gapOf(const tagTvDefDimEx& x) {
    double gap = 0.0;
    std::memcpy(&gap, x.m_byRes2, sizeof gap);
    return gap;
}
void setGap(tagTvDefDimEx& x, double gap) { std::memcpy(x.m_byRes2, &gap, sizeof gap); }

// The position in this list is the combo index, and DimTermSign and PntrLine store that index
// directly as the mark code: 0 none, 1 arrow, 2 slash, 3 circle, 4 filled. Inserting or reordering
// an entry would change the meaning of codes already stored.
const std::initializer_list<const char16_t*> kTerm = {u"なし", u"矢", u"スラッシュ", u"丸", u"塗りつぶし"};

} // namespace

// ---------------------------------------------------------------- CKPagSetHost

CKPagSetHost::CKPagSetHost(UINT templateId, const QString& caption) : CKPagSetBase(templateId, caption) {}

// The host owns the pages given to addChild. OnInitDialog puts them under the group box, but
// deleting them here first is sound: a deleted Qt object takes itself out of its parent, so the
// widget destructor that runs afterwards does not meet them again.
CKPagSetHost::~CKPagSetHost() {
    for (Child& c : m_children) delete c.page;
}

// Takes ownership of the page. Its index also goes to the end of m_callOrder, so pick operations
// follow the order of adding unless a derived constructor replaces that list afterwards, which
// must then name valid indexes.
void CKPagSetHost::addChild(CKPagSetBase* child, int radioId, const QString& caption) {
    m_children.push_back({child, radioId, caption});
    m_callOrder.push_back(int(m_children.size()) - 1);
}

// Gives null for an index outside the list, negative ones included, so callers can probe without
// knowing the count.
CKPagSetBase* CKPagSetHost::ckChild(int index) const {
    return index >= 0 && index < int(m_children.size()) ? m_children[size_t(index)].page : nullptr;
}

// Builds the frame only: a row of radio buttons and an empty group box. The pages themselves come
// in OnInitDialog. Each radio button carries its child's radioId, and that ID is how OnCmdMsg
// finds the child again. The radio buttons share one parent, so Qt lets just one be checked at a
// time, and checking one in code clears the former.
void CKPagSetHost::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(12, 12, 12, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr16(u"設定内容："), this));
    for (const Child& c : m_children) {
        auto* r = new QRadioButton(tvui::MnemonicCaption(c.caption), this);
        tvui::SetDlgCtrlID(r, c.radioId);
        row->addWidget(r);
    }
    row->addStretch(1);
    top->addLayout(row);
    m_pGroup = new QGroupBox(this);
    // m_nGroupId is read here, so a derived host that wants another ID has to set it before the
    // template is built, as CPagSetInitV_PointerBase does in its constructor.
    tvui::SetDlgCtrlID(m_pGroup, m_nGroupId);
    auto* g = new QGridLayout(m_pGroup);
    g->setContentsMargins(4, 4, 4, 4);
    top->addWidget(m_pGroup, 1);
}

BOOL CKPagSetHost::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    // Every child's window, in the group box; the box holds the largest.
    QSize most;
    auto* grid = static_cast<QGridLayout*>(m_pGroup->layout());
    for (Child& c : m_children) {
        c.page->CreatePage(m_pGroup);
        // The pages share cell (0, 0) and start hidden, so showing one and hiding the other swaps
        // them in place.
        grid->addWidget(c.page, 0, 0);
        c.page->hide();
        // Takes the larger width and the larger height separately. Hints of 300x200 and 250x260
        // give 300x260, and with the 10 added below the box is at least 310x270, so it does not
        // change size when another page is chosen.
        most = most.expandedTo(c.page->sizeHint());
    }
    m_pGroup->setMinimumSize(most + QSize(10, 10));
    m_nSel = 0;
    if (auto* r = qobject_cast<QRadioButton*>(GetDlgItem(m_children.empty() ? 0 : m_children[0].radioId)))
        r->setChecked(true);
    if (!m_children.empty()) m_children[0].page->show();
    // Runs after the loop has created the children, so their values reach real controls as well as
    // their members.
    ckShowWorkValues();
    adjustSize();
    return TRUE;
}

// Switches pages in the order save, hide, load, show. The page being left is saved first, because
// DoDataExchange reaches only the selected child and its edits would otherwise not be stored. An
// index out of range or already selected does nothing.
void CKPagSetHost::ckSelectChild(int index) {
    if (index < 0 || index >= int(m_children.size()) || index == m_nSel) return;
    if (!UpdateData(TRUE)) {
        // The click has already moved the radio mark to the new button. When the old page refuses
        // its input, the mark goes back so that it agrees with the page still on view.
        if (auto* r = qobject_cast<QRadioButton*>(GetDlgItem(m_children[size_t(m_nSel)].radioId))) r->setChecked(true);
        return;
    }
    m_children[size_t(m_nSel)].page->hide();
    m_nSel = index;
    if (auto* r = qobject_cast<QRadioButton*>(GetDlgItem(m_children[size_t(index)].radioId))) r->setChecked(true);
    CKPagSetBase* child = m_children[size_t(index)].page;
    // The page is filled again before it appears, since the page just saved may have changed data
    // that both of them use.
    child->ckShowWorkValues();
    child->show();
}

// Hidden children are loaded too, so their members are current before they are first shown. The
// host's own UpdateData then goes through DoDataExchange to the selected child.
void CKPagSetHost::ckShowWorkValues() {
    for (Child& c : m_children) c.page->ckShowWorkValues();
    if (HasWindow()) UpdateData(FALSE);
}

void CKPagSetHost::ckClearPicks() {
    for (int i : m_callOrder) m_children[size_t(i)].page->ckClearPicks();
}

// Passes the call on in m_callOrder. The children's results are not combined; the host returns 0
// whatever they return.
int CKPagSetHost::ckApplyPicks() {
    for (int i : m_callOrder) m_children[size_t(i)].page->ckApplyPicks();
    return 0;
}

void CKPagSetHost::ckPickAll() {
    for (int i : m_callOrder) m_children[size_t(i)].page->ckPickAll();
}

// Exchanges the selected child alone; the others were saved by ckSelectChild when they were left.
// A child that has no window yet is skipped, and a child that refuses its data makes the host's
// own exchange fail, which is what stops ckSelectChild from switching.
void CKPagSetHost::DoDataExchange(CDataExchange* pDX) {
    if (m_nSel < 0 || m_nSel >= int(m_children.size())) return;
    CKPagSetBase* child = m_children[size_t(m_nSel)].page;
    if (!child->HasWindow()) return;
    if (!child->UpdateData(pDX->m_bSaveAndValidate)) pDX->Fail();
}

void CKPagSetHost::ckLoadFamily() { CKPagSetBase::ckLoadFamily(); }
void CKPagSetHost::ckSaveFamily() { CKPagSetBase::ckSaveFamily(); }

BOOL CKPagSetHost::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED))
        for (size_t i = 0; i < m_children.size(); ++i)
            if (UINT(m_children[i].radioId) == id) {
                // The position in m_children is the child index, so the radio IDs must be distinct
                // within one host. Different hosts may reuse them, as the dimension and pointer
                // hosts do with 26962 to 26964.
                ckSelectChild(int(i));
                return TRUE;
            }
    // Command 103 of the dimension-text page is taken and does nothing.
    if (!cmdUI && id == 103) return TRUE;
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- hosts

CPagSetInitV_Dimension::CPagSetInitV_Dimension() : CKPagSetHost(26033, tr16(u"寸法")) {
    addChild(new CPagSetInitV_DimLine, 26962, tr16(u"寸法線(&L)"));
    addChild(new CPagSetInitV_DimChar, 26963, tr16(u"寸法値文字(&T)"));
    addChild(new CPagSetInitV_DimTermSign, 26964, tr16(u"端末記号(&M)"));
    // The page operations go to the line, terminal and value-text children in this order.
    m_callOrder = {0, 2, 1};
}

BOOL CPagSetInitV_Dimension::OnInitDialog() {
    CKPagSetHost::OnInitDialog();
    // For a picked entity of type 14 the terminal-mark page loses its radio button and so cannot
    // be chosen by it. The page stays in the child list and still receives the pick operations.
    if (sameAs() && entType() == 14) ShowDlgItem(26964, FALSE);
    return TRUE;
}

CPagSetInitV_DimensionTxt::CPagSetInitV_DimensionTxt() : CKPagSetHost(26114, tr16(u"寸法文字")) {
    addChild(new CPagSetInitV_DimErr, 26965, tr16(u"寸法公差(&X)"));
    addChild(new CPagSetInitV_DimRcdChar, 26966, tr16(u"登録文字(&S)"));
}

CPagSetInitV_PointerBase::CPagSetInitV_PointerBase() : CKPagSetHost(26046, tr16(u"ﾎﾟｲﾝﾀ")) {
    m_nGroupId = 26969;
    addChild(new CPagSetInitV_PntrLine, 26962, tr16(u"引出線(&L)"));
    addChild(new CPagSetInitV_PntrMark, 26963, tr16(u"マーカー(&M)"));
    addChild(new CPagSetInitV_PntrChar, 26964, tr16(u"注記(&A)"));
}

// Narrows the choice of pages for a picked entity. Type 21 loses the marker button and has the
// annotation button greyed, which leaves the leader line page. Type 22 loses the marker button
// alone. The base call must come first because it selects page 0, the one that stays available in
// both cases.
BOOL CPagSetInitV_PointerBase::OnInitDialog() {
    CKPagSetHost::OnInitDialog();
    if (sameAs() && entType() == 21) {
        ShowDlgItem(26963, FALSE);
        EnableDlgItem(26964, FALSE);
    } else if (sameAs() && entType() == 22) {
        ShowDlgItem(26963, FALSE);
    }
    return TRUE;
}

// ---------------------------------------------------------------- dimension line

CPagSetInitV_DimLine::CPagSetInitV_DimLine() : CKPagSetBase(26040, tr16(u"寸法－寸法線")) {
    // A pick item joins a control ID to two functions: one tells whether W() and D() differ for
    // that control, the other copies the value from W() to D(). Settings reached through
    // accessors, or sharing a word with another setting, need the two written out by hand as here.
    addPick(IDC_ARC, [] { return W().ckIsDefArcType() != D().ckIsDefArcType(); },
            [] { D().ckSetDefArcType(W().ckIsDefArcType()); });
    TVSHEET_PICK_FIELD(IDC_COLOR, m_dim.m_mcColor);
    TVSHEET_PICK_FIELD(IDC_PEN, m_dim.m_byPen);
    TVSHEET_PICK_FIELD(IDC_OVER, m_dim.m_dVal[2]);
    TVSHEET_PICK_FIELD(IDC_SHAFT, m_dim.m_dVal[3]);
    // The comparison stops at the end of the text, while the copy takes the whole buffer, so no
    // tail of a longer former text remains in D().
    addPick(IDC_SCALE, [] { return std::strncmp(W().m_dim.m_szValue, D().m_dim.m_szValue, 255) != 0; },
            [] { std::memcpy(D().m_dim.m_szValue, W().m_dim.m_szValue, sizeof D().m_dim.m_szValue); });
    TVSHEET_PICK_FIELD(IDC_DIST, m_dim.m_dVal[1]);
    TVSHEET_PICK_FIELD(IDC_SHIFT, m_dim.m_dVal[4]);
    // The default differs from the picked interval's size, whatever its sign.
    addPick(IDC_INTERVAL, [] { return D().m_dim.m_dVal[0] != std::fabs(W().m_dim.m_dVal[0]); },
            [] { D().m_dim.m_dVal[0] = W().m_dim.m_dVal[0]; });
    // The angle passes through a conversion between its stored form and the degrees on the page,
    // so it is given a tolerance of 1e-6 instead of being compared exactly.
    TVSHEET_PICK_NEAR(IDC_OBLIQUE, m_dim.m_dVal[5], 1e-6);
    // m_wV holds two settings: the low byte is this page's coordinate line choice, the high byte
    // the coordinate format of the value text page. Only the low byte is replaced. With 0x0301 in
    // W() and 0x0500 in D(), the result is 0x0501.
    addPick(IDC_COORD, [] { return (W().m_dimEx.m_wV & 0xFF) != (D().m_dimEx.m_wV & 0xFF); },
            [] { D().m_dimEx.m_wV = WORD((D().m_dimEx.m_wV & 0xFF00) | (W().m_dimEx.m_wV & 0xFF)); });
}

void CPagSetInitV_DimLine::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    addRow(g, 0, 0, mn(u"寸法色(", u'I', u'ｲ', u")："), makeColor(this, IDC_COLOR, 0));
    addRow(g, 1, 0, mn(u"寸法ﾍﾟﾝ(", u'P', u'ｼ', u")："), makePenCombo(this, IDC_PEN));
    addRow(g, 2, 0, mn(u"間隔(", u'F', u'ｱ', u")："), makeEdit(this, IDC_INTERVAL));
    addRow(g, 3, 0, mn(u"斜め角度(", u'A', u'ﾇ', u")："), makeEdit(this, IDC_OBLIQUE));
    addRow(g, 4, 0, mn(u"寸法距離(", u'N', u'ｳ', u")："), makeEdit(this, IDC_DIST));
    addRow(g, 0, 2, mn(u"シャフト長(", u'Y', u'ﾅ', u")："), makeEdit(this, IDC_SHAFT));
    addRow(g, 1, 2, mn(u"はみ出し長(", u'R', u'ﾆ', u")："), makeEdit(this, IDC_OVER));
    addRow(g, 2, 2, mn(u"寸法尺度(", u'W', u'ﾜ', u")："), makeEdit(this, IDC_SCALE));
    addRow(g, 3, 2, mn(u"シフト線長(", u'#', u'ｻ', u")："), makeEdit(this, IDC_SHIFT));
    addRow(g, 4, 2, mn(u"弧長ﾀｲﾌﾟ(", u'B', u'ｴ', u")："), makeCombo(this, IDC_ARC, {u"平行", u"中心"}));
    g->addWidget(makeCheck(this, IDC_AUX, tr16(u"半径・直径寸法の補助線表示(&H)")), 5, 0, 1, 4);
    addRow(g, 6, 0, tr16(u"座標寸法の寸法線表示(&C)："), makeCombo(this, IDC_COORD, {u"なし", u"あり"}));
    // The two combos are hidden but must exist: the exchange still loads and reads them, which
    // carries their values through a save unchanged, and OnInitDialog addresses them by ID.
    for (QWidget* w : {GetDlgItem(IDC_ARC), GetDlgItem(IDC_COORD)}) w->hide();
    // The labels of these rows were given no ID of their own, so they are found through the
    // control they are the buddy of.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == GetDlgItem(IDC_ARC) || l->buddy() == GetDlgItem(IDC_COORD)) l->hide();
    GetDlgItem(IDC_COORD)->setEnabled(false);
}

// Fills the members before the base initialisation, then sets the limits, then in same-as mode
// cuts the controls down to what the picked entity type uses.
BOOL CPagSetInitV_DimLine::OnInitDialog() {
    ckShowWorkValues();
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    for (int id : {IDC_INTERVAL, IDC_DIST, IDC_SHAFT, IDC_OVER, IDC_SHIFT})
        setEditRange(id, QNEDIT_KIND_DOUBLE, 0, 1e15);
    // The limits stop just short of 90 degrees on either side, so a right angle cannot be entered.
    setEditRange(IDC_OBLIQUE, QNEDIT_KIND_DOUBLE, -89.999999, 89.999999);
    setEditRange(IDC_SCALE, QNEDIT_KIND_DOUBLE, 0.001, 10000);
    // The rules below are additive: controls begin enabled, except the coordinate combo, and each
    // type switches off what it does not use. Subkind 6 keeps the oblique angle for types 12 and
    // 20, and subkind 15 keeps the arc type for types 13 and 19. A type not named here loses just
    // the coordinate combo.
    if (sameAs()) {
        EnableDlgItem(IDC_COORD, FALSE);
        const int t = entType(), sub = entSubKind();
        auto off = [this](std::initializer_list<int> ids) {
            for (int id : ids) EnableDlgItem(UINT(id), FALSE);
        };
        if (t == 12 || t == 20) {
            off({IDC_SHIFT, IDC_ARC});
            if (sub != 6) off({IDC_OBLIQUE});
        } else if (t == 13 || t == 19) {
            off({IDC_INTERVAL, IDC_SHIFT, IDC_OBLIQUE});
            if (sub != 15) off({IDC_ARC});
        } else if (t == 14) {
            off({IDC_OBLIQUE, IDC_SHAFT, IDC_ARC});
        } else if (t >= 15 && t <= 18) {
            off({IDC_INTERVAL, IDC_SHIFT, IDC_OBLIQUE, IDC_ARC});
            if (t == 16) off({IDC_DIST, IDC_OVER});
            if (inList(sub, {11, 12, 14, 20, 21})) off({IDC_SHAFT});
        } else if (t == 71) {
            // Type 71 keeps colour, pen and overshoot, and is the one type for which the
            // coordinate combo is enabled, so this line has to follow the general disabling above.
            off({IDC_INTERVAL, IDC_DIST, IDC_SHIFT, IDC_AUX, IDC_OBLIQUE, IDC_SHAFT, IDC_SCALE, IDC_ARC});
            EnableDlgItem(IDC_COORD, TRUE);
        }
        for (int id : {IDC_ARC, IDC_PEN, IDC_COORD, IDC_COLOR, IDC_INTERVAL, IDC_OBLIQUE, IDC_DIST, IDC_SHAFT, IDC_OVER,
                       IDC_SCALE, IDC_SHIFT})
            lockCtl(id);
        ShowDlgItem(IDC_AUX, FALSE);
        applyMarks();
    }
    return TRUE;
}

// Converts the stored form to what the controls take and fills the members even without a window.
// The window part then runs the exchange first and puts the marks on last, so that they apply to
// the loaded controls.
void CPagSetInitV_DimLine::ckShowWorkValues() {
    const tagTvDefDIM& m = W().m_dim;
    // The pen is stored from 1 and the combo counts from 0: stored 3 selects index 2. A stored 0
    // also selects index 0, and a later save writes it back as 1.
    m_nPen = std::max(0, int(m.m_byPen) - 1);
    m_nArc = W().ckIsDefArcType();
    // The length is bounded by the buffer size, so a text that fills the buffer without a closing
    // zero is still read within bounds.
    m_strScale = plat::toUnicode(QByteArrayView(m.m_szValue, qsizetype(qstrnlen(m.m_szValue, sizeof m.m_szValue))));
    m_dOblique = angDeg(m.m_dVal[5]);
    m_bAux = W().m_dimEx.m_byRHLine ? 1 : 0;
    m_nCoord = W().m_dimEx.m_wV & 0xFF;
    // A picked entity may carry a signed interval; the page shows its size, which also suits the
    // edit's lower limit of 0. Outside same-as mode the value is shown as stored.
    m_dInterval = sameAs() ? std::fabs(m.m_dVal[0]) : m.m_dVal[0];
    m_dDist = m.m_dVal[1];
    m_dOver = m.m_dVal[2];
    m_dShaft = m.m_dVal[3];
    m_dShift = m.m_dVal[4];
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_DimLine::DoDataExchange(CDataExchange* pDX) {
    DDX_CBColor(pDX, IDC_COLOR, W().m_dim.m_mcColor);
    DDX_CBIndex(pDX, IDC_PEN, m_nPen);
    DDX_Text(pDX, IDC_INTERVAL, m_dInterval);
    DDX_Text(pDX, IDC_OBLIQUE, m_dOblique);
    DDX_Text(pDX, IDC_DIST, m_dDist);
    DDX_Text(pDX, IDC_SHAFT, m_dShaft);
    DDX_Text(pDX, IDC_OVER, m_dOver);
    DDX_Text(pDX, IDC_SCALE, m_strScale);
    DDX_Text(pDX, IDC_SHIFT, m_dShift);
    DDX_CBIndex(pDX, IDC_ARC, m_nArc);
    DDX_Check(pDX, IDC_AUX, m_bAux);
    DDX_CBIndex(pDX, IDC_COORD, m_nCoord);
    if (!pDX->IsSaving()) return;
    // In same-as mode a save only collects the marks. Returning here keeps the member values, such
    // as the interval without its sign, from being written over those of the picked entity.
    if (sameAs()) {
        readMarks();
        return;
    }
    tagTvDefDIM& m = W().m_dim;
    m.m_dVal[0] = m_dInterval;
    angStore(m_dOblique, m.m_dVal[5]);
    m.m_dVal[1] = m_dDist;
    m.m_dVal[2] = m_dOver;
    m.m_dVal[3] = m_dShaft;
    m.m_dVal[4] = m_dShift;
    // An index of -1 means that no pen is selected, and the stored pen is then left as it was.
    if (m_nPen >= 0) m.m_byPen = BYTE(m_nPen + 1);
    W().ckSetDefArcType(m_nArc == 1 ? 1 : 0);
    // The text in code page 932, cut at a character boundary so that it fits with its zero.
    const QString text = m_strScale.trimmed();
    const QByteArray bytes = tvui::cp932Cut(text, int(sizeof m.m_szValue) - 1);
    // Clearing the whole buffer first supplies the closing zero and removes the rest of a longer
    // earlier text.
    std::memset(m.m_szValue, 0, sizeof m.m_szValue);
    std::memcpy(m.m_szValue, bytes.constData(), size_t(bytes.size()));
    double value = 0.0;
    // The scale is kept twice, as typed and as a number. The number is replaced only when strtoans
    // accepts the text. The pointer from utf16() is zero-terminated, so no length has to be
    // passed.
    if (strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value)) m.m_dV5 = value;
    W().m_dimEx.m_byRHLine = m_bAux ? 1 : 0;
    // Replaces the low byte and keeps the high byte, which belongs to the value text page. Without
    // a selection, -1 is raised to 0 before masking; masked directly it would store 0xFF.
    W().m_dimEx.m_wV = WORD((W().m_dimEx.m_wV & 0xFF00) | (std::max(0, m_nCoord) & 0xFF));
}

// Answers an edit's request for its original value. For the scale the stored text is put back,
// because the number in m_dV5 would not bring back the way it was typed; 1 reports that this was
// done. Other edits get 0 and the message is not passed to the base.
LRESULT CPagSetInitV_DimLine::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_EDIT_SETORGV) {
        if (int(wParam) != IDC_SCALE) return 0;
        const tagTvDefDIM& m = W().m_dim;
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_SCALE)))
            e->setText(plat::toUnicode(QByteArrayView(m.m_szValue, qsizetype(qstrnlen(m.m_szValue, sizeof m.m_szValue)))));
        return 1;
    }
    return CKPagSetBase::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- dimension value text

CPagSetInitV_DimChar::CPagSetInitV_DimChar() : CKPagSetBase(26039, tr16(u"寸法－寸法値文字")) {
    // IDs 26656 to 26659 are the on/off combos that stand in for the check boxes in same-as mode,
    // so the marks are tied to them. The bytes do not follow the ID order: m_byE[0] is bold
    // (26657), m_byE[1] italic (26656) and m_byE[2] clip (26658).
    TVSHEET_PICK_FIELD(26657, m_dimTx.m_byE[0]);
    TVSHEET_PICK_FIELD(26658, m_dimTx.m_byE[2]);
    TVSHEET_PICK_FIELD(IDC_COLOR, m_dimTx.m_mcColor);
    addPick(IDC_COMMA, [] { return W().ckGetDefCommaFlag() != D().ckGetDefCommaFlag(); },
            [] { D().ckSetDefCommaFlag(W().ckGetDefCommaFlag()); });
    TVSHEET_PICK_FIELD(IDC_FONT, m_dimTx.m_dwV);
    TVSHEET_PICK_FIELD(IDC_PEN, m_dimTx.m_byPen);
    TVSHEET_PICK_FIELD(26656, m_dimTx.m_byE[1]);
    addPick(26659, [] { return W().ckIsDefZeroDisp() != D().ckIsDefZeroDisp(); },
            [] { D().ckSetDefZeroDisp(W().ckIsDefZeroDisp()); });
    TVSHEET_PICK_FIELD(IDC_DECIMALS, m_dim.m_byV1);
    TVSHEET_PICK_FIELD(IDC_DIGITS, m_dim.m_byV2);
    TVSHEET_PICK_FIELD(IDC_HEIGHT, m_dimTx.m_dVal[0]);
    TVSHEET_PICK_NEAR(IDC_SLANT, m_dimTx.m_dVal[4], 1e-6);
    TVSHEET_PICK_FIELD(IDC_WIDTH, m_dimTx.m_dVal[1]);
    TVSHEET_PICK_FIELD(IDC_SPACE, m_dimTx.m_dVal[2]);
    TVSHEET_PICK_FIELD(IDC_PITCH, m_dimTx.m_dVal[3]);
    // The counterpart of the coordinate item on the line page: here the high byte of m_wV is
    // compared and copied and the low byte of D() is kept, so the two pages can be applied in
    // either order.
    addPick(IDC_COORDFMT, [] { return (W().m_dimEx.m_wV >> 8) != (D().m_dimEx.m_wV >> 8); },
            [] { D().m_dimEx.m_wV = WORD((D().m_dimEx.m_wV & 0xFF) | (W().m_dimEx.m_wV & 0xFF00)); });
}

void CPagSetInitV_DimChar::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    addRow(g, 0, 0, mn(u"文字色(", u'I', u'ｲ', u")："), makeColor(this, IDC_COLOR, 0));
    addRow(g, 1, 0, mn(u"文字ﾍﾟﾝ(", u'P', u'ｼ', u")："), makePenCombo(this, IDC_PEN));
    addRow(g, 2, 0, mn(u"ﾌｫﾝﾄ(", u'F', u'ﾌ', u")："), makeFont(this, IDC_FONT));
    addRow(g, 3, 0, mn(u"文字高さ(", u'G', u'ﾄ', u")："), makeEdit(this, IDC_HEIGHT));
    addRow(g, 4, 0, mn(u"文字幅(", u'W', u'ﾜ', u")："), makeEdit(this, IDC_WIDTH));
    addRow(g, 5, 0, mn(u"文字字間(", u'D', u'ﾃ', u")："), makeEdit(this, IDC_SPACE));
    addRow(g, 6, 0, mn(u"文字行間(", u'V', u'ﾆ', u")："), makeEdit(this, IDC_PITCH));
    addRow(g, 7, 0, tr16(u"文字傾き(&R)："), makeEdit(this, IDC_SLANT));
    g->addWidget(makeCheck(this, IDC_ITALIC, mn(u"斜体(", u'Y', u'ﾔ', u")")), 0, 2, 1, 2);
    g->addWidget(makeCheck(this, IDC_BOLD, mn(u"太字(", u'B', u'ﾎ', u")")), 1, 2, 1, 2);
    g->addWidget(makeCheck(this, IDC_CLIP, mn(u"クリップ(", u'K', u'ﾂ', u")")), 2, 2, 1, 2);
    // The on/off combos take the same grid cells as the check boxes above. Their labels get IDs
    // (26998 onward) so that label and combo can be shown together when OnInitDialog swaps the two
    // sets.
    addRow(g, 0, 2, mn(u"斜体(", u'Y', u'ﾔ', u")："), makeOnOff(this, 26656), 26998);
    addRow(g, 1, 2, mn(u"太字(", u'B', u'ﾎ', u")："), makeOnOff(this, 26657), 26999);
    addRow(g, 2, 2, mn(u"クリップ(", u'K', u'ﾂ', u")："), makeOnOff(this, 26658), 27000);
    addRow(g, 3, 2, tr16(u"小数部桁数(&Z)："), makeEdit(this, IDC_DECIMALS));
    addRow(g, 4, 2, tr16(u"金型有効桁数(&Q)："), makeEdit(this, IDC_DIGITS));
    addRow(g, 5, 2, mn(u"桁表示記号(", u'%', u'ﾖ', u")："), makeCombo(this, IDC_COMMA, {u"非表示", u"カンマ", u"スペース"}));
    g->addWidget(makeCheck(this, IDC_ZERO, mn(u"小数部ゼロ表示(", u'0', u'ﾛ', u")")), 6, 2, 1, 2);
    addRow(g, 6, 2, tr16(u"ゼロ表示(&0)："), makeOnOff(this, 26659), 27003);
    addRow(g, 7, 2, tr16(u"座標寸法値の記入形式(&H)："),
           makeCombo(this, IDC_COORDFMT, {u"Ｘ＝／Ｙ＝", u"Ｘ／Ｙ", u"Ｘ＝ Ｙ＝", u"Ｘ Ｙ", u"（Ｘ， Ｙ）", u"横並び", u"縦並び"}));
    for (int id : {26656, 26657, 26658, 26659, 26998, 26999, 27000, 27003, int(IDC_COORDFMT)}) GetDlgItem(id)->hide();
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == GetDlgItem(IDC_COORDFMT)) l->hide();
    GetDlgItem(IDC_COORDFMT)->setEnabled(false);
}

BOOL CPagSetInitV_DimChar::OnInitDialog() {
    ckShowWorkValues();
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    // Height and width must be above zero, hence a lower limit of 1e-6, while the spacings below
    // may be 0.
    for (int id : {IDC_HEIGHT, IDC_WIDTH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    for (int id : {IDC_SPACE, IDC_PITCH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 0, 1e15);
    setEditRange(IDC_SLANT, QNEDIT_KIND_DOUBLE, 45, 135);
    setEditRange(IDC_DECIMALS, QNEDIT_KIND_BYTE, 0, 6);
    setEditRange(IDC_DIGITS, QNEDIT_KIND_BYTE, 1, 4);
    if (sameAs()) {
        // Swaps the two sets that share the cells: the check boxes go and the on/off combos with
        // their labels appear. Both sets must not be visible together, as they would overlap.
        for (int id : {IDC_ITALIC, IDC_BOLD, IDC_CLIP, IDC_ZERO}) ShowDlgItem(UINT(id), FALSE);
        for (int id : {26998, 26999, 27000, 27003, 26656, 26657, 26658, 26659}) ShowDlgItem(UINT(id), TRUE);
        if (entType() != 14) EnableDlgItem(IDC_DIGITS, FALSE);
        EnableDlgItem(IDC_COORDFMT, entType() == 71);
        for (int id : {26656, 26657, 26658, 26659, int(IDC_COLOR), int(IDC_PEN), int(IDC_FONT), int(IDC_COMMA),
                       int(IDC_COORDFMT), int(IDC_HEIGHT), int(IDC_WIDTH), int(IDC_SPACE), int(IDC_PITCH),
                       int(IDC_SLANT), int(IDC_DECIMALS), int(IDC_DIGITS)})
            lockCtl(id);
        applyMarks();
    }
    fontRule();
    return TRUE;
}

// Hands the base rule the style controls that are in view in the current mode: on/off combos in
// same-as mode, check boxes otherwise. The other arguments are the same in both cases.
void CPagSetInitV_DimChar::fontRule() {
    if (sameAs()) CKPagSetBase::fontRule(IDC_FONT, {26657, 26656}, IDC_WIDTH, {IDC_SPACE, IDC_SLANT});
    else CKPagSetBase::fontRule(IDC_FONT, {IDC_BOLD, IDC_ITALIC}, IDC_WIDTH, {IDC_SPACE, IDC_SLANT});
}

void CPagSetInitV_DimChar::ckShowWorkValues() {
    const ZlDefDimTx& t = W().m_dimTx;
    CZlBase* base = initBase();
    // The font number in the data is local to the drawing and is translated to the combo's global
    // index through the base. Without a base the number is used as it is; the save makes the same
    // distinction, so both directions agree.
    m_nFont = base ? base->ckFontL2G(int16_t(t.m_dwV)) : int(t.m_dwV);
    // The style bytes use 2 for on and 1 for off, not 1 and 0. Any other value, 0 included, shows
    // as off and becomes 1 at the next save.
    m_bBold = t.m_byE[0] == 2 ? 1 : 0;
    m_bItalic = t.m_byE[1] == 2 ? 1 : 0;
    m_bClip = t.m_byE[2] == 2 ? 1 : 0;
    m_bZero = W().ckIsDefZeroDisp();
    m_nPen = std::max(0, int(t.m_byPen) - 1);
    m_nComma = W().ckGetDefCommaFlag();
    m_dSlant = angDeg(t.m_dVal[4]);
    m_nCoordFmt = W().m_dimEx.m_wV >> 8;
    if (!HasWindow()) return;
    UpdateData(FALSE);
    fontRule();
    if (sameAs()) applyMarks();
}

void CPagSetInitV_DimChar::DoDataExchange(CDataExchange* pDX) {
    ZlDefDimTx& t = W().m_dimTx;
    DDX_CBColor(pDX, IDC_COLOR, t.m_mcColor);
    DDX_CBIndex(pDX, IDC_PEN, m_nPen);
    DDX_CBIndex(pDX, IDC_FONT, m_nFont);
    DDX_Text(pDX, IDC_HEIGHT, t.m_dVal[0]);
    DDX_Text(pDX, IDC_WIDTH, t.m_dVal[1]);
    DDX_Text(pDX, IDC_SPACE, t.m_dVal[2]);
    DDX_Text(pDX, IDC_PITCH, t.m_dVal[3]);
    DDX_Text(pDX, IDC_SLANT, m_dSlant);
    DDX_Check(pDX, IDC_ITALIC, m_bItalic);
    DDX_Check(pDX, IDC_BOLD, m_bBold);
    DDX_Check(pDX, IDC_CLIP, m_bClip);
    DDX_Text(pDX, IDC_DECIMALS, W().m_dim.m_byV1);
    DDX_Text(pDX, IDC_DIGITS, W().m_dim.m_byV2);
    DDX_CBIndex(pDX, IDC_COMMA, m_nComma);
    DDX_Check(pDX, IDC_ZERO, m_bZero);
    DDX_CBIndex(pDX, IDC_COORDFMT, m_nCoordFmt);
    if (!pDX->IsSaving()) {
        // The on/off combos list on first, so the index is the reverse of the flag: a set flag
        // gives 0, a clear one 1. Locals are enough, because these combos are filled here and
        // never read back by this function on a save.
        int italic = m_bItalic ? 0 : 1, bold = m_bBold ? 0 : 1, clip = m_bClip ? 0 : 1, zero = m_bZero ? 0 : 1;
        DDX_CBIndex(pDX, 26656, italic);
        DDX_CBIndex(pDX, 26657, bold);
        DDX_CBIndex(pDX, 26658, clip);
        DDX_CBIndex(pDX, 26659, zero);
        return;
    }
    if (sameAs()) {
        readMarks();
        return;
    }
    angStore(m_dSlant, t.m_dVal[4]);
    CZlBase* base = initBase();
    if (m_nFont >= 0) t.m_dwV = DWORD(base ? base->ckFontG2L(int16_t(m_nFont), 1) : m_nFont);
    t.m_byE[0] = m_bBold ? 2 : 1;
    t.m_byE[1] = m_bItalic ? 2 : 1;
    t.m_byE[2] = m_bClip ? 2 : 1;
    if (m_nPen >= 0) t.m_byPen = BYTE(m_nPen + 1);
    W().ckSetDefZeroDisp(m_bZero);
    W().ckSetDefCommaFlag(std::max(0, m_nComma));
    // Puts the format index in the high byte and keeps the line page's low byte. Index 2 with a
    // low byte of 1 gives 0x0201.
    W().m_dimEx.m_wV = WORD((W().m_dimEx.m_wV & 0xFF) | ((std::max(0, m_nCoordFmt) & 0xFF) << 8));
}

BOOL CPagSetInitV_DimChar::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The rule is applied as soon as another font is selected, without waiting for a save, so the
    // dependent controls follow the combo at once.
    if (!cmdUI && id == UINT(IDC_FONT) && code == int(CBN_SELCHANGE)) {
        fontRule();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- terminal marks

CPagSetInitV_DimTermSign::CPagSetInitV_DimTermSign() : CKPagSetBase(26041, tr16(u"寸法－端末記号")) {
    TVSHEET_PICK_FIELD(IDC_LTERM, m_dim.m_byV6);
    addPick(IDC_DIR, [] { return W().ckIsDefDimDir() != D().ckIsDefDimDir(); },
            [] { D().ckSetDefDimDir(W().ckIsDefDimDir()); });
    TVSHEET_PICK_FIELD(IDC_TERM, m_dim.m_byV4);
    TVSHEET_PICK_FIELD(IDC_LTERMLEN, m_dim.m_dV7);
    TVSHEET_PICK_FIELD(IDC_TERMLEN, m_dim.m_dV3);
    TVSHEET_PICK_FIELD(IDC_CMARK, m_dimEx.m_byV);
    TVSHEET_PICK_FIELD(IDC_CMARKH, m_dimEx.m_dV);
}

void CPagSetInitV_DimTermSign::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    addRow(g, 0, 0, tr16(u"端末記号向き(&D)："), makeCombo(this, IDC_DIR, {u"自動判定", u"内寸", u"外寸"}));
    addRow(g, 1, 0, tr16(u"端末記号(&E)："), makeCombo(this, IDC_TERM, kTerm));
    addRow(g, 2, 0, tr16(u"端末記号長(&#)："), makeEdit(this, IDC_TERMLEN));
    addRow(g, 3, 0, QStringLiteral(u"引出線端末記号(&F") + QChar(0x1F) + QStringLiteral(u"ﾋ)："),
           makeCombo(this, IDC_LTERM, {u"なし", u"矢", u"丸", u"塗りつぶし"}));
    addRow(g, 4, 0, mn(u"引出線端末記号長(", u'$', u'ﾋ', u")："), makeEdit(this, IDC_LTERMLEN));
    g->addWidget(makeCheck(this, IDC_AUTONARROW, tr16(u"狭部端末記号の自動判定(&A)")), 5, 0, 1, 2);
    addRow(g, 6, 0, tr16(u"狭部端末記号(&N)："), makeCombo(this, IDC_NARROW, kTerm));
    addRow(g, 7, 0, tr16(u"自動判定のスキマ間隔(&G)："), makeEdit(this, IDC_GAP));
    addRow(g, 8, 0, tr16(u"座標寸法 マーク(&K)："), makeCombo(this, IDC_CMARK, {u"なし", u"丸", u"クロス"}));
    addRow(g, 9, 0, tr16(u"座標寸法 マーク高さ(&H)："), makeEdit(this, IDC_CMARKH));
    for (int id : {int(IDC_CMARK), int(IDC_CMARKH)}) {
        GetDlgItem(id)->hide();
        GetDlgItem(id)->setEnabled(false);
    }
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == GetDlgItem(IDC_CMARK) || l->buddy() == GetDlgItem(IDC_CMARKH)) l->hide();
}

BOOL CPagSetInitV_DimTermSign::OnInitDialog() {
    ckShowWorkValues();
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    for (int id : {IDC_TERMLEN, IDC_LTERMLEN, IDC_CMARKH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 0, 1e15);
    if (sameAs()) {
        const int t = entType(), sub = entSubKind();
        // Subkinds 3 and 4 of type 12 lose the leader mark, its length and the direction. The next
        // block leaves the direction off for subkinds 11, 12, 14, 16, 20, 21 and 22, which is the
        // range 11 to 22 without the listed exceptions.
        if (t == 12 && (sub == 3 || sub == 4))
            for (int id : {IDC_LTERM, IDC_LTERMLEN, IDC_DIR}) EnableDlgItem(UINT(id), FALSE);
        if ((t >= 15 && t <= 18) || t == 20) {
            for (int id : {IDC_LTERM, IDC_LTERMLEN}) EnableDlgItem(UINT(id), FALSE);
            if (sub >= 11 && sub <= 22 && !inList(sub, {13, 15, 17, 18, 19})) EnableDlgItem(IDC_DIR, FALSE);
        }
        // The narrow-mark controls have no pick item on this page, so in same-as mode there is
        // nothing to mark and they are disabled for every type.
        for (int id : {IDC_NARROW, IDC_GAP, IDC_AUTONARROW}) EnableDlgItem(UINT(id), FALSE);
        EnableDlgItem(IDC_CMARK, t == 71);
        EnableDlgItem(IDC_CMARKH, t == 71);
        for (int id : {IDC_DIR, IDC_TERM, IDC_LTERM, IDC_CMARK, IDC_TERMLEN, IDC_LTERMLEN, IDC_CMARKH}) lockCtl(id);
        applyMarks();
    }
    return TRUE;
}

void CPagSetInitV_DimTermSign::ckShowWorkValues() {
    const tagTvDefDIM& m = W().m_dim;
    const tagTvDefDimEx& x = W().m_dimEx;
    // Three choices are kept in two places. A set m_byRes1[0] means automatic (index 0) and
    // overrides the direction flag; otherwise the flag gives inner (1) or outer (2).
    m_nDir = x.m_byRes1[0] ? 0 : (W().ckIsDefDimDir() ? 1 : 2);
    m_nTerm = m.m_byV4;
    // The leader combo has no slash entry, unlike kTerm, yet uses the same codes. Codes above 1
    // therefore move down by one: 3 (circle) becomes index 2 and 4 (filled) index 3. Code 2, the
    // slash, falls on the arrow.
    m_nLTerm = m.m_byV6 > 1 ? m.m_byV6 - 1 : m.m_byV6;
    m_nNarrow = m.m_byV8;
    m_bAutoNarrow = x.m_byRes1[1] ? 1 : 0;
    m_nCMark = x.m_byV;
    m_dGap = gapOf(x);
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_DimTermSign::DoDataExchange(CDataExchange* pDX) {
    tagTvDefDIM& m = W().m_dim;
    tagTvDefDimEx& x = W().m_dimEx;
    DDX_CBIndex(pDX, IDC_DIR, m_nDir);
    DDX_CBIndex(pDX, IDC_TERM, m_nTerm);
    DDX_Text(pDX, IDC_TERMLEN, m.m_dV3);
    DDX_CBIndex(pDX, IDC_LTERM, m_nLTerm);
    DDX_Text(pDX, IDC_LTERMLEN, m.m_dV7);
    DDX_Check(pDX, IDC_AUTONARROW, m_bAutoNarrow);
    DDX_CBIndex(pDX, IDC_NARROW, m_nNarrow);
    DDX_Text(pDX, IDC_GAP, m_dGap);
    DDX_CBIndex(pDX, IDC_CMARK, m_nCMark);
    DDX_Text(pDX, IDC_CMARKH, x.m_dV);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    x.m_byRes1[0] = m_nDir == 0 ? 1 : 0;
    // The automatic choice also sets the direction flag to 1, so the flag has a defined value
    // whichever choice is made. Just the outer choice, or no selection, clears it.
    W().ckSetDefDimDir(m_nDir == 0 || m_nDir == 1 ? 1 : 0);
    m.m_byV4 = BYTE(std::max(0, m_nTerm));
    // The reverse of the shift in ckShowWorkValues: index 2 is stored as 3 and index 3 as 4, so
    // code 2 is never written from this combo. No selection is stored as 0.
    m.m_byV6 = BYTE(m_nLTerm > 1 ? m_nLTerm + 1 : std::max(0, m_nLTerm));
    m.m_byV8 = BYTE(std::max(0, m_nNarrow));
    x.m_byRes1[1] = m_bAutoNarrow ? 1 : 0;
    x.m_byV = BYTE(std::max(0, m_nCMark));
    setGap(x, m_dGap);
}

// ---------------------------------------------------------------- tolerance

CPagSetInitV_DimErr::CPagSetInitV_DimErr() : CKPagSetBase(26042, tr16(u"寸法文字－寸法公差")) {}

// Tidies a typed deviation without turning it into a number, so trailing zeros survive. A first
// character that is not a digit is kept as a prefix whatever it is, and the integer part is then
// reduced: "+007.50" gives "+7.50" and "-.5" gives "-0.5". Without a point, whatever follows the
// digits is dropped, so "12mm" gives "12". Empty text stays empty.
QString CPagSetInitV_DimErr::ckNormalise(const QString& text) {
    if (text.isEmpty()) return text;
    QString prefix, rest = text;
    if (!text[0].isDigit()) {
        prefix = text.left(1);
        rest = text.mid(1);
    }
    auto leadingInt = [](const QString& s) {
        qsizetype n = 0;
        while (n < s.size() && s[n] >= QLatin1Char('0') && s[n] <= QLatin1Char('9')) ++n;
        // Leading zeros go; no digits read as 0.
        QString digits = s.left(n);
        while (digits.size() > 1 && digits[0] == QLatin1Char('0')) digits.remove(0, 1);
        return digits.isEmpty() ? QStringLiteral("0") : digits;
    };
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) return prefix + leadingInt(rest);
    // Everything from the first point onward is kept exactly as typed; only the part before it is
    // rewritten.
    return prefix + leadingInt(rest.left(dot)) + rest.mid(dot);
}

namespace {

// The value of the text's leading number (0 without one).
double leadingNumber(const QString& text) {
    // The pattern is anchored at the start and takes as much as reads as a number, so "7.50mm"
    // gives 7.5. It is static so that it is compiled once, not on each call.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

// The stored text wins, since it keeps the form that was typed. The number is formatted, to 15
// digits, only when there is no text. The stored field must end with a zero, because the read has
// no length.
QString devText(const char16_t* stored, double value) {
    const QString text = QString::fromUtf16(stored);
    return text.isEmpty() ? plat::formatG(value, 15) : text;
}

// Writes the text and its value together so that the two agree. The field must have 256 elements:
// the cut to 255 leaves the last one as the closing zero. Empty input stores an empty text and the
// value 0, and devText then shows the number at the next load.
void storeDev(const QString& typed, char16_t* field, double& value) {
    const QString text = CPagSetInitV_DimErr::ckNormalise(typed.trimmed()).left(255);
    std::fill(field, field + 256, char16_t(0));
    std::copy(text.utf16(), text.utf16() + text.size(), field);
    // The number is read from the tidied and shortened text, not from the raw input, so it matches
    // what is stored.
    value = leadingNumber(text);
}

} // namespace

void CPagSetInitV_DimErr::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    addRow(g, 0, 0, mn(u"寸法値(", u'A', u'ﾛ', u")："), makeEdit(this, IDC_VALUE));
    addRow(g, 1, 0, mn(u"上限(", u'U', u'ｳ', u")："), makeEdit(this, IDC_UPPER));
    addRow(g, 2, 0, mn(u"下限(", u'D', u'ｷ', u")："), makeEdit(this, IDC_LOWER));
    g->setRowStretch(3, 1);
}

BOOL CPagSetInitV_DimErr::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    setEditRange(IDC_VALUE, QNEDIT_KIND_DOUBLE, 0, 1e15);
    setEditRange(IDC_UPPER, QNEDIT_KIND_DOUBLE, -1e15, 1e15);
    setEditRange(IDC_LOWER, QNEDIT_KIND_DOUBLE, -1e15, 1e15);
    // Loading comes last, after the edits exist and have their limits; the page members are first
    // filled here.
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_DimErr::ckShowWorkValues() {
    const ZlDefCdiffW& c = W().m_cdiff;
    m_strUpper = devText(c.m_szTx[0], c.m_dVal[1]);
    m_strLower = devText(c.m_szTx[1], c.m_dVal[2]);
    if (HasWindow()) UpdateData(FALSE);
}

void CPagSetInitV_DimErr::DoDataExchange(CDataExchange* pDX) {
    ZlDefCdiffW& c = W().m_cdiff;
    DDX_Text(pDX, IDC_VALUE, c.m_dVal[0]);
    DDX_Text(pDX, IDC_UPPER, m_strUpper);
    DDX_Text(pDX, IDC_LOWER, m_strLower);
    if (!pDX->IsSaving()) return;
    storeDev(m_strUpper, c.m_szTx[0], c.m_dVal[1]);
    storeDev(m_strLower, c.m_szTx[1], c.m_dVal[2]);
    // The members take back the stored form, so a further exchange shows the tidied text and not
    // the one typed.
    m_strUpper = QString::fromUtf16(c.m_szTx[0]);
    m_strLower = QString::fromUtf16(c.m_szTx[1]);
}

// ---------------------------------------------------------------- registered texts

CPagSetInitV_DimRcdChar::CPagSetInitV_DimRcdChar() : CKPagSetBase(26043, tr16(u"寸法文字－登録文字")) {}

void CPagSetInitV_DimRcdChar::BuildTemplate() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    auto* list = new CkEditListCtrlJ(this);
    list->Create(WS_VISIBLE, CRect(0, 0, 340, 220), this, IDC_LIST);
    list->setMinimumSize(340, 220);
    // Only the text column is edited in place, at most 64 characters; Tab stays in it.
    list->SetMode(0, FALSE);
    list->SetEditableCol(1, 1);
    list->SetMaxTextLength(CkProfileInitValue::kEntryTextMax);
    list->EnableDragRow(FALSE);
    list->EnableDoTab(TRUE);
    v->addWidget(list);
}

BOOL CPagSetInitV_DimRcdChar::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    if (auto* list = dynamic_cast<CkEditListCtrl*>(GetDlgItem(IDC_LIST))) {
        const int w = QFontMetrics(list->font()).horizontalAdvance(QStringLiteral(u"国"));
        // The layout may not have sized the list yet, so its minimum width serves as the lower
        // bound.
        const int client = std::max(list->width(), list->minimumWidth());
        // The number column is two and a half full-width characters wide: 30 pixels when one
        // measures 12. The text column takes the rest less the scroll bar, so with a client width
        // of 340 and a bar of 16 it gets 294 and no horizontal scrolling is needed.
        const int first = w * 5 / 2;
        list->InsertColumn(0, tr16(u"No．"), LVCFMT_LEFT, first);
        list->InsertColumn(1, tr16(u"登録文字"), LVCFMT_LEFT,
                           client - first - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        for (int i = 0; i < 20; ++i) list->InsertItem(i, QString::asprintf("%2d", i + 1));
    }
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_DimRcdChar::ckShowWorkValues() {
    if (HasWindow()) UpdateData(FALSE);
}

// Row i belongs to entry i of m_szTx. The item count also limits the loop, so an exchange that
// runs before OnInitDialog has inserted the rows touches neither the list nor the stored texts.
void CPagSetInitV_DimRcdChar::DoDataExchange(CDataExchange* pDX) {
    auto* list = dynamic_cast<CkEditListCtrl*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    ZlDefEntTxExW& e = W().m_entTx;
    for (int i = 0; i < 20 && i < list->GetItemCount(); ++i) {
        if (pDX->IsSaving()) {
            const QString text = list->GetItemText(i, 1).left(CkProfileInitValue::kEntryTextMax);
            // The entry is cleared before copying, which ends the shorter text with a zero. The
            // array must be longer than kEntryTextMax so that a text of full length is closed as
            // well.
            std::fill(std::begin(e.m_szTx[i]), std::end(e.m_szTx[i]), char16_t(0));
            std::copy(text.utf16(), text.utf16() + text.size(), e.m_szTx[i]);
        } else {
            list->SetItemText(i, 1, QString::fromUtf16(e.m_szTx[i]));
        }
    }
}

// ---------------------------------------------------------------- pointer: leader line

CPagSetInitV_PntrLine::CPagSetInitV_PntrLine() : CKPagSetBase(26047, tr16(u"ポインタ－引出線")) { setPicks(); }

// Called again from OnInitDialog, because whether the tip lies inside is not known in the
// constructor. The old items are cleared first, or each control would be registered twice. Only
// one of the two mark combos gets an item, matching the one that is enabled.
void CPagSetInitV_PntrLine::setPicks() {
    clearPickItems();
    TVSHEET_PICK_FIELD(IDC_COLOR, m_pointer.m_mcColorPtr);
    TVSHEET_PICK_FIELD(IDC_PEN, m_pointer.m_byPenPtr);
    // The picked pointer's one terminal mark stands for the default of where its tip is.
    if (m_bInside)
        addPick(IDC_INSIDE, [] { return W().m_pointer.m_byV4 != D().m_pntrEx2.m_byLead[1]; },
                [] { D().m_pntrEx2.m_byLead[1] = W().m_pointer.m_byV4; });
    else
        TVSHEET_PICK_FIELD(IDC_ONFIG, m_pointer.m_byV4);
    TVSHEET_PICK_FIELD(IDC_TERMLEN, m_pointer.m_dV3);
}

// Decides from the drawing whether the picked pointer's tip touches a figure. It takes the tip
// according to the entity's class and searches the root group at that point. Finding nothing, or
// just the pointer itself, counts as inside; finding another entity means that the tip is on a
// figure. Without a picked entity, or for a class without a known tip, the answer is false.
bool CPagSetInitV_PntrLine::ckIsTipInside() {
    CZlEnt* e = CDlgSetInitValue::sm_pcEnt;
    CZlBase* base = CDlgSetInitValue::sm_pcZlBase;
    if (!e || !base) return false;
    tagDVT2D tip{0.0, 0.0};
    if (auto* leader = dynamic_cast<CZlLlin*>(e)) {
        if (leader->m_pts.empty()) return false;
        tip = leader->m_pts[0];
    } else if (auto* text = dynamic_cast<CZlLtext*>(e)) {
        tip = text->m_vtTip;
    } else if (auto* balloon = dynamic_cast<CZlBaln*>(e); balloon && inList(e->ckType(), {23, 56})) {
        tip = balloon->m_vtTip;
    } else {
        return false;
    }
    CZlEntGrp* root = base->thisEntGrpRoot();
    int index = -1;
    if (!root || !root->ckNaviSelectObj(0, &tip, &index, 1, 0, 0, nullptr, 0)) return true;
    // The pointer passes through its own tip, so the search can return it; that hit does not count
    // as a figure.
    return root->ckGetEntAt(index) == e;
}

void CPagSetInitV_PntrLine::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    auto* lead = new QGroupBox(tr16(u"引出線"), this);
    auto* lg = new QGridLayout(lead);
    addRow(lg, 0, 0, mn(u"引出線の色(", u'C', u'ｲ', u")："), makeColor(lead, IDC_COLOR, 0));
    addRow(lg, 1, 0, mn(u"引出線のペン(", u'P', u'ｼ', u")："), makePenCombo(lead, IDC_PEN));
    g->addWidget(lead, 0, 0);
    auto* term = new QGroupBox(tr16(u"端末記号"), this);
    auto* tg = new QGridLayout(term);
    addRow(tg, 0, 0, mn(u"形状上の記号(", u'T', u'ﾐ', u")："), makeCombo(term, IDC_ONFIG, kTerm));
    addRow(tg, 1, 0, mn(u"形状内側の記号(", u'U', u'ﾐ', u")："), makeCombo(term, IDC_INSIDE, kTerm));
    addRow(tg, 2, 0, mn(u"端末記号長(", u'V', u'ｺ', u")："), makeEdit(term, IDC_TERMLEN));
    g->addWidget(term, 1, 0);
    g->setRowStretch(2, 1);
}

BOOL CPagSetInitV_PntrLine::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    if (sameAs()) {
        // The order matters: the tip test sets m_bInside, setPicks registers the matching item,
        // and the enabling below and the final load both depend on the same flag.
        m_bInside = ckIsTipInside();
        setPicks();
        for (int id : {IDC_COLOR, IDC_PEN, IDC_ONFIG, IDC_INSIDE, IDC_TERMLEN}) lockCtl(id);
        if (entType() == 24) {
            for (int id : {IDC_ONFIG, IDC_INSIDE, IDC_TERMLEN}) EnableDlgItem(UINT(id), FALSE);
        } else {
            // The picked pointer has one mark, so exactly one combo is open. Type 24 has both
            // closed, together with the mark length.
            EnableDlgItem(IDC_ONFIG, !m_bInside);
            EnableDlgItem(IDC_INSIDE, m_bInside);
        }
    }
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_PntrLine::ckShowWorkValues() {
    const ZlDefPointer& p = W().m_pointer;
    m_nPen = std::max(0, int(p.m_byPenPtr) - 1);
    // Outside same-as mode both marks come from W(). For a picked pointer its single mark, m_byV4,
    // goes to the combo that fits its tip, and the other combo shows the value from D() for
    // reference.
    if (!sameAs()) {
        m_nOnFig = p.m_byV4;
        m_nInside = W().m_pntrEx2.m_byLead[1];
    } else if (m_bInside) {
        m_nOnFig = D().m_pointer.m_byV4;
        m_nInside = p.m_byV4;
    } else {
        m_nOnFig = p.m_byV4;
        m_nInside = D().m_pntrEx2.m_byLead[1];
    }
    setEditRange(IDC_TERMLEN, QNEDIT_KIND_DOUBLE, 0, 1e15);
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_PntrLine::DoDataExchange(CDataExchange* pDX) {
    ZlDefPointer& p = W().m_pointer;
    DDX_CBColor(pDX, IDC_COLOR, p.m_mcColorPtr);
    DDX_CBIndex(pDX, IDC_PEN, m_nPen);
    DDX_CBIndex(pDX, IDC_ONFIG, m_nOnFig);
    DDX_CBIndex(pDX, IDC_INSIDE, m_nInside);
    DDX_Text(pDX, IDC_TERMLEN, p.m_dV3);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    if (m_nPen >= 0) p.m_byPenPtr = BYTE(m_nPen + 1);
    p.m_byV4 = BYTE(std::max(0, m_nOnFig));
    W().m_pntrEx2.m_byLead[1] = BYTE(std::max(0, m_nInside));
}

// ---------------------------------------------------------------- pointer: marker

CPagSetInitV_PntrMark::CPagSetInitV_PntrMark() : CKPagSetBase(26048, tr16(u"ポインタ－マーカー")) {
    TVSHEET_PICK_FIELD(IDC_HEIGHT, m_pointer.m_dV5);
    TVSHEET_PICK_NEAR(IDC_WIDTH, m_pointerEx.m_dV, 1e-6);
    TVSHEET_PICK_FIELD(IDC_KIND, m_pointerEx.m_byV);
}

void CPagSetInitV_PntrMark::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    addRow(g, 0, 0, tr16(u"マーカー種類(&T)："),
           makeCombo(this, IDC_KIND, {u"両丸", u"左丸", u"右丸", u"両トガリ", u"左トガリ", u"右トガリ", u"四角", u"三角"}));
    addRow(g, 1, 0, mn(u"マーカー高さ(", u'H', u'ﾏ', u")："), makeEdit(this, IDC_HEIGHT));
    addRow(g, 2, 0, tr16(u"マーカー幅(&W)："), makeEdit(this, IDC_WIDTH));
    addRow(g, 3, 0, tr16(u"クリアランス(&C)："), makeEdit(this, IDC_CLEAR), IDC_CLEAR_LABEL);
    // The page watches the width edit so that the height just typed can set its lower limit before
    // the width is edited.
    GetDlgItem(IDC_WIDTH)->installEventFilter(this);
    g->setRowStretch(4, 1);
}

BOOL CPagSetInitV_PntrMark::OnInitDialog() {
    ckShowWorkValues();
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    setEditRange(IDC_HEIGHT, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    // The width may not be smaller than the height, so its lower limit starts at the current
    // height; raiseWidth moves it when the height changes.
    setEditRange(IDC_WIDTH, QNEDIT_KIND_DOUBLE, W().m_pointer.m_dV5, 1e15);
    setEditRange(IDC_CLEAR, QNEDIT_KIND_DOUBLE, -1, 1);
    if (sameAs()) {
        ShowDlgItem(IDC_CLEAR_LABEL, FALSE);
        ShowDlgItem(IDC_CLEAR, FALSE);
        if (entType() == 21) EnableDlgItem(IDC_HEIGHT, FALSE);
        if (entType() == 22)
            for (int id : {IDC_HEIGHT, IDC_WIDTH, IDC_KIND}) EnableDlgItem(UINT(id), FALSE);
        for (int id : {IDC_HEIGHT, IDC_WIDTH, IDC_KIND}) lockCtl(id);
        applyMarks();
    }
    enableWidth();
    return TRUE;
}

// Index 7 is the triangle, the last marker kind, for which no separate width is entered. The combo
// is read directly, so the result does not depend on an exchange. In same-as mode nothing is
// touched, since OnInitDialog has set the state by entity type.
void CPagSetInitV_PntrMark::enableWidth() {
    if (!sameAs()) EnableDlgItem(IDC_WIDTH, comboSel(IDC_KIND) != 7);
}

void CPagSetInitV_PntrMark::ckShowWorkValues() {
    m_nKind = W().m_pointerEx.m_byV;
    if (!HasWindow()) return;
    UpdateData(FALSE);
    enableWidth();
    if (sameAs()) applyMarks();
}

void CPagSetInitV_PntrMark::raiseWidth() {
    // The height as typed (the width may be below it yet, so the whole exchange is not run).
    double height = W().m_pointer.m_dV5, width = W().m_pointerEx.m_dV;
    // A height that cannot be read, or is not above zero, leaves data and limits as they were. The
    // negated comparison also turns away a NaN.
    if (!GetEquValue(IDC_HEIGHT, height) || !(height > 0)) return;
    GetEquValue(IDC_WIDTH, width);
    W().m_pointer.m_dV5 = height;
    setEditRange(IDC_WIDTH, QNEDIT_KIND_DOUBLE, height, 1e15);
    // The width is only ever raised. With a height of 3 and a width of 5, typing 8 as the height
    // makes both 8; typing 2 just lowers the limit and the width stays 5.
    if (height > width) {
        W().m_pointerEx.m_dV = height;
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_WIDTH))) e->setText(plat::formatG(height, 15));
    }
}

// Acts when the focus enters the width and then passes the event on, so the edit still handles it
// as usual. Same-as mode is left out because its values belong to the picked entity.
bool CPagSetInitV_PntrMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GetDlgItem(IDC_WIDTH) && event->type() == QEvent::FocusIn && !sameAs()) raiseWidth();
    return CKPagSetBase::eventFilter(watched, event);
}

void CPagSetInitV_PntrMark::DoDataExchange(CDataExchange* pDX) {
    // Taken before the exchange, which writes straight into the same field, so that the former
    // clearance can be put back if the new one is refused.
    const double clearance = W().m_pntrEx2.m_dVal[0];
    DDX_CBIndex(pDX, IDC_KIND, m_nKind);
    DDX_Text(pDX, IDC_HEIGHT, W().m_pointer.m_dV5);
    DDX_Text(pDX, IDC_WIDTH, W().m_pointerEx.m_dV);
    if (!sameAs()) DDX_Text(pDX, IDC_CLEAR, W().m_pntrEx2.m_dVal[0]);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    W().m_pointerEx.m_byV = BYTE(std::max(0, m_nKind));
    // A clearance that leaves the annotation no room is refused.
    const double c = W().m_pntrEx2.m_dVal[0], h = W().m_pointer.m_dV5, text = W().m_pointer.m_dVal[0];
    // The division and multiplication by the same text height cancel, apart from rounding, so the
    // test is on clearance times marker height. With a height of 5, 0.5 gives 2.5 and passes,
    // while 1e-7 gives 5e-7 and is refused. The text height must not be 0, as it is a divisor. A
    // refusal restores the clearance but does not fail the exchange.
    if (c > 0 && text != 0 && c * h / text * text < 1e-6) {
        plat::messageBox(tr16(u"入力されたクリアランスでは文字サイズが小さくなりすぎますので入力をキャンセルします。"), MB_OK);
        W().m_pntrEx2.m_dVal[0] = clearance;
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_CLEAR))) e->setText(plat::formatG(clearance, 15));
    }
}

BOOL CPagSetInitV_PntrMark::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_KIND) && code == int(CBN_SELCHANGE)) {
        // The chosen kind is saved at once. enableWidth then reads the combo itself, so the width
        // follows the new kind even if the exchange was refused because of another field.
        UpdateData(TRUE);
        enableWidth();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- pointer: annotation

CPagSetInitV_PntrChar::CPagSetInitV_PntrChar() : CKPagSetBase(26049, tr16(u"ポインタ－注記")) {
    TVSHEET_PICK_FIELD(IDC_COLOR, m_pointer.m_mcColorTx);
    TVSHEET_PICK_FIELD(IDC_PEN, m_pointer.m_byPenTx);
    TVSHEET_PICK_FIELD(IDC_FONT, m_pointer.m_dwV);
    TVSHEET_PICK_FIELD(IDC_HEIGHT, m_pointer.m_dVal[0]);
    TVSHEET_PICK_FIELD(IDC_WIDTH, m_pointer.m_dVal[1]);
    TVSHEET_PICK_FIELD(IDC_SPACE, m_pointer.m_dVal[2]);
    TVSHEET_PICK_FIELD(IDC_PITCH, m_pointer.m_dVal[3]);
    // Here italic is m_byV2 and bold is m_byV1, the reverse of the ID order; the load and save
    // code below use the same pairing. The clip flag and its factor lie in m_pntrEx2.
    TVSHEET_PICK_FIELD(26656, m_pointer.m_byV2);
    TVSHEET_PICK_FIELD(26657, m_pointer.m_byV1);
    TVSHEET_PICK_NEAR(IDC_SLANT, m_pointer.m_dVal[4], 1e-6);
    TVSHEET_PICK_FIELD(26658, m_pntrEx2.m_byV1);
    TVSHEET_PICK_FIELD(IDC_CLIPF, m_pntrEx2.m_dV);
    TVSHEET_PICK_FIELD(IDC_SHAPECLIP, m_pntrEx2.m_byV2);
}

void CPagSetInitV_PntrChar::BuildTemplate() {
    QGridLayout* g = pageGrid(this, 6);
    addRow(g, 0, 0, mn(u"フォント(", u'F', u'ﾌ', u")："), makeFont(this, IDC_FONT));
    addRow(g, 1, 0, mn(u"文字色(", u'C', u'ﾛ', u")："), makeColor(this, IDC_COLOR, 0));
    addRow(g, 2, 0, mn(u"文字ペン(", u'P', u'ｴ', u")："), makePenCombo(this, IDC_PEN));
    addRow(g, 3, 0, mn(u"高さ(", u'H', u'ﾄ', u")："), makeEdit(this, IDC_HEIGHT));
    addRow(g, 4, 0, mn(u"幅(", u'W', u'ﾜ', u")："), makeEdit(this, IDC_WIDTH));
    addRow(g, 5, 0, mn(u"字間(", u'D', u'ﾃ', u")："), makeEdit(this, IDC_SPACE));
    addRow(g, 6, 0, mn(u"行間(", u'V', u'ﾆ', u")："), makeEdit(this, IDC_PITCH));
    addRow(g, 7, 0, mn(u"傾き(", u'S', u'ﾅ', u")："), makeEdit(this, IDC_SLANT));
    g->addWidget(makeCheck(this, IDC_ITALIC, mn(u"斜体(", u'Y', u'ﾔ', u")")), 0, 2, 1, 2);
    g->addWidget(makeCheck(this, IDC_BOLD, mn(u"太字(", u'B', u'ﾎ', u")")), 1, 2, 1, 2);
    g->addWidget(makeCheck(this, IDC_CLIP, tr16(u"クリップ(&K)")), 2, 2, 1, 2);
    addRow(g, 0, 2, mn(u"斜体(", u'Y', u'ﾔ', u")："), makeOnOff(this, 26656), 26998);
    addRow(g, 1, 2, mn(u"太字(", u'B', u'ﾎ', u")："), makeOnOff(this, 26657), 26999);
    addRow(g, 2, 2, tr16(u"クリップ(&K)："), makeOnOff(this, 26658), 27000);
    addRow(g, 3, 2, tr16(u"ｸﾘｯﾌﾟ係数(&Z)："), makeEdit(this, IDC_CLIPF), IDC_CLIPF_LABEL);
    addRow(g, 4, 2, tr16(u"形状ｸﾘｯﾌﾟ(&J)："), makeCombo(this, IDC_SHAPECLIP, {u"オフ", u"オン"}), IDC_SHAPECLIP_LABEL);
    // Just the on/off set is hidden at first. The check boxes lie in the same cells and stay
    // visible until same-as mode swaps them.
    for (int id : {26656, 26657, 26658, 26998, 26999, 27000}) GetDlgItem(id)->hide();
}

BOOL CPagSetInitV_PntrChar::OnInitDialog() {
    ckShowWorkValues();
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    for (int id : {IDC_HEIGHT, IDC_WIDTH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    for (int id : {IDC_SPACE, IDC_PITCH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 0, 1e15);
    setEditRange(IDC_SLANT, QNEDIT_KIND_DOUBLE, 45, 135);
    setEditRange(IDC_CLIPF, QNEDIT_KIND_DOUBLE, 1, 5);
    fontRule();
    CZlEnt* ent = CDlgSetInitValue::sm_pcEnt;
    const bool tolerance = ent && ent->ckIsGtEnt();
    // The clip controls are also dropped outside same-as mode when the current entity answers true
    // to ckIsGtEnt, so the entity matters here even though its values are not being picked.
    if (!sameAs() && tolerance)
        for (int id : {IDC_CLIP, IDC_CLIPF_LABEL, IDC_CLIPF, IDC_SHAPECLIP_LABEL, IDC_SHAPECLIP}) ShowDlgItem(UINT(id), FALSE);
    if (sameAs()) {
        for (int id : {IDC_ITALIC, IDC_BOLD, IDC_CLIP}) ShowDlgItem(UINT(id), FALSE);
        const int t = entType();
        // Type 21 gets neither set of style controls: the check boxes were hidden above and the
        // on/off combos stay hidden. What remains on its page is disabled below.
        if (t != 21) {
            for (int id : {26998, 26999, 26656, 26657}) ShowDlgItem(UINT(id), TRUE);
            if (!tolerance)
                for (int id : {27000, 26658, int(IDC_CLIPF_LABEL), int(IDC_CLIPF)}) ShowDlgItem(UINT(id), TRUE);
        }
        if (t == 21) {
            for (int id : {int(IDC_COLOR), int(IDC_PEN), int(IDC_FONT), int(IDC_HEIGHT), int(IDC_WIDTH), int(IDC_SPACE),
                           int(IDC_PITCH), int(IDC_SLANT), 27000, 26658, int(IDC_CLIPF_LABEL), int(IDC_CLIPF),
                           int(IDC_SHAPECLIP)})
                EnableDlgItem(UINT(id), FALSE);
        } else if (!inList(t, {23, 24, 56, 57})) {
            EnableDlgItem(IDC_SHAPECLIP, FALSE);
        }
        for (int id : {26656, 26657, 26658, int(IDC_COLOR), int(IDC_PEN), int(IDC_FONT), int(IDC_SHAPECLIP),
                       int(IDC_HEIGHT), int(IDC_WIDTH), int(IDC_SPACE), int(IDC_PITCH), int(IDC_SLANT), int(IDC_CLIPF)})
            lockCtl(id);
        applyMarks();
    }
    return TRUE;
}

void CPagSetInitV_PntrChar::fontRule() {
    // OnInitDialog has disabled this type's text controls, so the rule is skipped to leave them as
    // they are. That matters because ckShowWorkValues and a font change call it again later.
    if (sameAs() && entType() == 21) return;
    if (sameAs()) CKPagSetBase::fontRule(IDC_FONT, {26657, 26656}, IDC_WIDTH, {IDC_SPACE, IDC_SLANT});
    else CKPagSetBase::fontRule(IDC_FONT, {IDC_BOLD, IDC_ITALIC}, IDC_WIDTH, {IDC_SPACE, IDC_SLANT});
}

void CPagSetInitV_PntrChar::ckShowWorkValues() {
    const ZlDefPointer& p = W().m_pointer;
    CZlBase* base = initBase();
    m_nPen = std::max(0, int(p.m_byPenTx) - 1);
    m_nFont = base ? base->ckFontL2G(int16_t(p.m_dwV)) : int(p.m_dwV);
    m_bBold = p.m_byV1 == 2 ? 1 : 0;
    m_bItalic = p.m_byV2 == 2 ? 1 : 0;
    m_bClip = W().m_pntrEx2.m_byV1 == 2 ? 1 : 0;
    m_dSlant = angDeg(p.m_dVal[4]);
    // Any non-zero stored value shows as on, and a save brings it to 1.
    m_nShapeClip = W().m_pntrEx2.m_byV2 ? 1 : 0;
    if (!HasWindow()) return;
    UpdateData(FALSE);
    fontRule();
    if (sameAs()) applyMarks();
}

void CPagSetInitV_PntrChar::DoDataExchange(CDataExchange* pDX) {
    ZlDefPointer& p = W().m_pointer;
    DDX_CBIndex(pDX, IDC_FONT, m_nFont);
    DDX_Check(pDX, IDC_ITALIC, m_bItalic);
    DDX_Check(pDX, IDC_BOLD, m_bBold);
    DDX_Check(pDX, IDC_CLIP, m_bClip);
    DDX_Text(pDX, IDC_CLIPF, W().m_pntrEx2.m_dV);
    DDX_CBColor(pDX, IDC_COLOR, p.m_mcColorTx);
    DDX_CBIndex(pDX, IDC_PEN, m_nPen);
    DDX_Text(pDX, IDC_HEIGHT, p.m_dVal[0]);
    DDX_Text(pDX, IDC_WIDTH, p.m_dVal[1]);
    DDX_Text(pDX, IDC_SPACE, p.m_dVal[2]);
    DDX_Text(pDX, IDC_PITCH, p.m_dVal[3]);
    DDX_Text(pDX, IDC_SLANT, m_dSlant);
    DDX_CBIndex(pDX, IDC_SHAPECLIP, m_nShapeClip);
    if (!pDX->IsSaving()) {
        // As on the dimension text page, index 0 of an on/off combo means on, and the values go to
        // the controls only.
        int italic = m_bItalic ? 0 : 1, bold = m_bBold ? 0 : 1, clip = m_bClip ? 0 : 1;
        DDX_CBIndex(pDX, 26656, italic);
        DDX_CBIndex(pDX, 26657, bold);
        DDX_CBIndex(pDX, 26658, clip);
        return;
    }
    if (sameAs()) {
        readMarks();
        return;
    }
    if (m_nPen >= 0) p.m_byPenTx = BYTE(m_nPen + 1);
    CZlBase* base = initBase();
    // With no font selected the stored number is kept. Otherwise the combo's global index is
    // turned back into the drawing's local number, or stored unchanged when there is no base,
    // mirroring the load.
    if (m_nFont >= 0) p.m_dwV = DWORD(base ? base->ckFontG2L(int16_t(m_nFont), 1) : m_nFont);
    p.m_byV1 = m_bBold ? 2 : 1;
    p.m_byV2 = m_bItalic ? 2 : 1;
    W().m_pntrEx2.m_byV1 = m_bClip ? 2 : 1;
    angStore(m_dSlant, p.m_dVal[4]);
    W().m_pntrEx2.m_byV2 = BYTE(std::max(0, m_nShapeClip));
}

BOOL CPagSetInitV_PntrChar::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_FONT) && code == int(CBN_SELCHANGE)) {
        fontRule();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}
