/*
 * Implements the initial-value pages that stand alone, without a host page around them. On each
 * page ckShowWorkValues turns the working record W() into members that suit the controls and sends
 * them out with UpdateData(FALSE), and DoDataExchange turns them back when saving. sameAs() splits
 * the behaviour: normally a save ends in W(), while in same-as mode the converted members are not
 * written back and the marks of the items are read instead. The functions registered with addPick
 * compare W() with D() and copy single items from W() to D(). Many stored codes start at 1 while
 * combo indexes start at 0, so loading and saving must stay exact opposites.
 */
#include "ui/sheets/pag_set_init.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/pic_info.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/sheets/settings_sheets.h"
#include "ui/sheets/sheet_util.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

using namespace tvsheet;

namespace {



// With no picked entity the answer is false, so callers need no null check of their own.
bool isDimEnt() { return CDlgSetInitValue::sm_pcEnt && CDlgSetInitValue::sm_pcEnt->ckIsDimEnt(); }

} // namespace

// ---------------------------------------------------------------- common

CPagSetInitV_Comm::CPagSetInitV_Comm() : CKPagSetBase(26045, tr16(u"共通")) {
    // Each registration ties a control id to the field it stands for; the id must be the control
    // that shows the item in same-as mode.
    TVSHEET_PICK_FIELD(IDC_COLOR, m_mcColor);
    TVSHEET_PICK_FIELD(IDC_PEN, m_byPen);
    TVSHEET_PICK_FIELD(IDC_LTYPE, m_byLType);
    TVSHEET_PICK_FIELD(IDC_CCOLOR, m_cline.m_byColorC);
    // The mode goes through accessors and the layer lives in two statics outside the records, so
    // both spell out their functions: the first tells whether source and target differ, the second
    // copies the source over the target.
    addPick(IDC_RCMODE, [] { return W().ckGetDefRCmode() != D().ckGetDefRCmode(); },
            [] { D().ckSetDefRCMode(W().ckGetDefRCmode()); });
    addPick(IDC_LAYER, [] { return CDlgSetInitValue::sm_nLayerEnt != CDlgSetInitValue::sm_nLayerOrg; },
            [] { CDlgSetInitValue::sm_nLayerOrg = CDlgSetInitValue::sm_nLayerEnt; });
}

// Pads after the colon so that names start at the same character position: with the name A, layer
// 7 gives "L7:   A", layer 42 "L42:  A" and layer 123 "L123: A". An empty name returns before any
// padding is added.
QString CPagSetInitV_Comm::ckLayerText(int n, const QString& name) {
    QString text = QStringLiteral("L%1:").arg(n);
    if (name.isEmpty()) return text;
    text += QLatin1Char(' ');
    if (n < 100) text += QLatin1Char(' ');
    if (n < 10) text += QLatin1Char(' ');
    return text + name;
}

void CPagSetInitV_Comm::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, mn(u"色(", u'I', u'ｲ', u")："), makeColor(this, IDC_COLOR, 0));
    addRow(g, 1, 0, mn(u"ペン番号(", u'P', u'ｼ', u")："), makePenCombo(this, IDC_PEN));
    addRow(g, 2, 0, mn(u"線種(", u'L', u'ﾗ', u")："), makeLineStyle(this, IDC_LTYPE));
    addRow(g, 0, 2, mn(u"仮想線色(", u'O', u'ｵ', u")："), makeColor(this, IDC_CCOLOR, 1));
    addRow(g, 1, 2, mn(u"仮想線描画長(", u'A', u'ﾃ', u")："), makeEdit(this, IDC_CLEN), IDC_CLEN_LABEL);
    g->addWidget(makeCheck(this, IDC_VMODE, mn(u"仮想モード(", u'M', u'ﾓ', u")")), 2, 2, 1, 2);
    addRow(g, 3, 0, mn(u"実・仮モード(", u'M', u'ﾃ', u")："), makeCombo(this, IDC_RCMODE, {u"実要素", u"仮想要素"}),
           IDC_RCMODE_LABEL);
    addRow(g, 4, 0, mn(u"レイヤ(", u'Y', u'ﾃ', u")："), makeCombo(this, IDC_LAYER, {}), IDC_LAYER_LABEL);
    // These controls serve same-as mode only. OnInitDialog shows them there and hides the virtual
    // line length and the virtual mode box in exchange.
    for (int id : {IDC_RCMODE_LABEL, IDC_RCMODE, IDC_LAYER_LABEL, IDC_LAYER}) GetDlgItem(id)->hide();
    g->setRowStretch(5, 1);
}

BOOL CPagSetInitV_Comm::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    // The lower bound of 1e-6 keeps zero and negative lengths out.
    setEditRange(IDC_CLEN, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    if (sameAs()) {
        for (int id : {IDC_CLEN_LABEL, IDC_CLEN, IDC_VMODE}) ShowDlgItem(UINT(id), FALSE);
        for (int id : {IDC_RCMODE_LABEL, IDC_RCMODE, IDC_LAYER_LABEL, IDC_LAYER}) ShowDlgItem(UINT(id), TRUE);
        auto* layers = qobject_cast<QComboBox*>(GetDlgItem(IDC_LAYER));
        CZlBase* base = initBase();
        CZlPicInfo* pic = base ? base->ckGetCZlPicInfo() : nullptr;
        // Layer n becomes the entry at index n - 1. Without a base, picture info or layer record
        // the entry is still added, with the number alone, so the indexes never shift.
        for (int n = 1; layers && n <= CZlPicInfo::kLayerCn; ++n) {
            const CZlLayer* layer = pic ? pic->ckGetLayer(n) : nullptr;
            layers->addItem(ckLayerText(n, layer ? QString::fromUtf16(layer->m_szName) : QString()));
        }
        for (int id : {IDC_COLOR, IDC_PEN, IDC_LTYPE, IDC_CCOLOR, IDC_RCMODE, IDC_LAYER}) lockCtl(id);
        const int t = entType();
        // The lists hold entity type codes. Depending on the type, colour, pen and line type are
        // all disabled, or pen and line type, or just the line type; types in no list keep all
        // three enabled.
        if (inList(t, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 46, 48, 56, 57, 60, 61, 62, 71}))
            for (int id : {IDC_COLOR, IDC_PEN, IDC_LTYPE}) EnableDlgItem(UINT(id), FALSE);
        else if (inList(t, {2, 28, 29}))
            for (int id : {IDC_PEN, IDC_LTYPE}) EnableDlgItem(UINT(id), FALSE);
        else if (inList(t, {10, 26}))
            EnableDlgItem(IDC_LTYPE, FALSE);
    }
    // Comes after the layer list is filled, because showing the values selects an entry of that
    // list by index.
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_Comm::ckShowWorkValues() {
    // The record counts pens and line types from 1, so pen 3 is index 2; an unset 0 would give -1
    // and is raised to the first entry.
    m_nPen = std::max(0, int(W().m_byPen) - 1);
    m_nLType = std::max(0, int(W().m_byLType) - 1);
    // Stored colours 17 to 24 map to indexes 0 to 7: 18 gives 1, and a value outside, such as 3,
    // is clamped to the nearest end.
    m_nColorC = std::clamp(int(W().m_cline.m_byColorC) - 17, 0, 7);
    // The same mode feeds two controls: mode 2 gives a checked box and combo index 2 / 2 = 1, mode
    // 1 an empty box and index 1 / 2 = 0.
    m_bVirtual = W().ckGetDefRCmode() == 2 ? 1 : 0;
    m_nRCMode = W().ckGetDefRCmode() / 2;
    m_nLayer = CDlgSetInitValue::sm_nLayerEnt;
    // The members are brought up to date even before the window exists; only the control update
    // has to wait for it.
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_Comm::DoDataExchange(CDataExchange* pDX) {
    DDX_CBColor(pDX, IDC_COLOR, W().m_mcColor);
    DDX_CBIndex(pDX, IDC_PEN, m_nPen);
    DDX_CBIndex(pDX, IDC_LTYPE, m_nLType);
    DDX_CBIndex(pDX, IDC_CCOLOR, m_nColorC);
    // The length edit is hidden in same-as mode, so it is left out of the exchange there.
    if (!sameAs()) DDX_Text(pDX, IDC_CLEN, W().m_cline.m_dV);
    DDX_Check(pDX, IDC_VMODE, m_bVirtual);
    DDX_CBIndex(pDX, IDC_RCMODE, m_nRCMode);
    DDX_CBIndex(pDX, IDC_LAYER, m_nLayer);
    if (!pDX->IsSaving()) return;
    // A same-as save records the marks and stops before the index members are written to the
    // record.
    if (sameAs()) {
        readMarks();
        return;
    }
    W().ckSetDefRCMode(m_bVirtual ? 2 : 1);
    // An index below 0 means nothing is selected, and the stored value is then left alone.
    // Otherwise the offsets of ckShowWorkValues are undone: pen index 2 is stored as 3, colour
    // index 1 as 18.
    if (m_nLType >= 0) W().m_byLType = BYTE(m_nLType + 1);
    if (m_nPen >= 0) W().m_byPen = BYTE(m_nPen + 1);
    if (m_nColorC >= 0) W().m_cline.m_byColorC = BYTE(m_nColorC + 17);
}

// Picks every item by clearing bit 0x10 of its mark, then puts the bit back for items that do not
// apply to the entity. The bit returns only where 0x01 is set: 0x11 becomes 0x01 and then 0x11
// again, while 0x10 becomes 0x00 and stays so. Outside same-as mode nothing happens.
void CPagSetInitV_Comm::ckPickAll() {
    if (!sameAs()) return;
    for (PickItem& p : m_picks) p.mark = BYTE(p.mark & ~0x10);
    // Items the picked kind has no value of stay undefined.
    const int t = entType();
    auto keep = [this](int id) {
        for (PickItem& p : m_picks)
            if (p.id == id && (p.mark & 0x01)) p.mark = BYTE(p.mark | 0x10);
    };
    // Type 48 is in all three conditions, so its colour, pen and line type are all put back.
    // Dimension entities are recognised by isDimEnt rather than by a type code and lose the line
    // type only.
    if (t == 48) keep(IDC_COLOR);
    if (inList(t, {48, 2, 28, 29})) keep(IDC_PEN);
    if (inList(t, {48, 2, 28, 29, 10, 21, 22, 23, 24, 26, 46, 56, 57, 60, 61, 62}) || isDimEnt()) keep(IDC_LTYPE);
    applyMarks();
}

// The load and save buttons belong to the sheet, so this page renames them while it is active to
// say that they act on everything. It does nothing in same-as mode or when the parent is not a
// CSetSheetBase.
void CPagSetInitV_Comm::nameButtons(bool allItems) {
    auto* sheet = dynamic_cast<tvsheet::CSetSheetBase*>(parentWidget());
    if (!sheet || sameAs()) return;
    sheet->SetButtonText(tvsheet::CSetSheetBase::IDC_LOAD, allItems ? tr16(u"全読込...") : tr16(u"読込..."));
    sheet->SetButtonText(tvsheet::CSetSheetBase::IDC_SAVE, allItems ? tr16(u"全保存...") : tr16(u"保存..."));
}

BOOL CPagSetInitV_Comm::OnSetActive() {
    nameButtons(true);
    return CKPagSetBase::OnSetActive();
}

BOOL CPagSetInitV_Comm::OnKillActive() {
    // Gives the buttons their ordinary captions back, since the sheet shares them with its other
    // pages.
    nameButtons(false);
    return CKPagSetBase::OnKillActive();
}

// ---------------------------------------------------------------- hole marks

CPagSetInitV_Hole::CPagSetInitV_Hole() : CKPagSetBase(26035, tr16(u"穴記号")) {
    // The field names are generic: here m_hole.m_byKind holds the centre line pen, counted from 1,
    // and m_hole.m_dV the overhang.
    TVSHEET_PICK_FIELD(26682, m_hole.m_mcColor);
    TVSHEET_PICK_FIELD(26683, m_hole.m_byKind);
    TVSHEET_PICK_FIELD(27257, m_hole.m_dV);
}

void CPagSetInitV_Hole::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, mn(u"中心線色(", u'I', u'ｲ', u")："), makeColor(this, 26682, 0));
    addRow(g, 1, 0, mn(u"中心線ペン(", u'P', u'ｼ', u")："), makePenCombo(this, 26683));
    addRow(g, 2, 0, tr16(u"はみ出し(&L)："), makeEdit(this, 27257), 26982);
    auto* note = new QLabel(tr16(u"（0の場合は半径の1/10）"), this);
    tvui::SetDlgCtrlID(note, 26983);
    g->addWidget(note, 3, 1);
    g->setRowStretch(4, 1);
}

BOOL CPagSetInitV_Hole::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    // Zero is allowed on purpose: as the note below the edit says, it stands for a tenth of the
    // radius.
    setEditRange(27257, QNEDIT_KIND_DOUBLE, 0, 1e15);
    if (sameAs())
        for (int id : {26682, 26683, 27257}) lockCtl(id);
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_Hole::ckShowWorkValues() {
    // Pen 1 is index 0, and an unset 0 also shows the first entry.
    m_nPen = std::max(0, int(W().m_hole.m_byKind) - 1);
    m_dOver = W().m_hole.m_dV;
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_Hole::DoDataExchange(CDataExchange* pDX) {
    DDX_CBColor(pDX, 26682, W().m_hole.m_mcColor);
    DDX_CBIndex(pDX, 26683, m_nPen);
    DDX_Text(pDX, 27257, m_dOver);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    // With no pen selected the stored pen stays, while the overhang is written in any case.
    if (m_nPen >= 0) W().m_hole.m_byKind = BYTE(m_nPen + 1);
    W().m_hole.m_dV = m_dOver;
}

// ---------------------------------------------------------------- points

CPagSetInitV_Dot::CPagSetInitV_Dot() : CKPagSetBase(26116, tr16(u"点")) { TVSHEET_PICK_FIELD(26667, m_byPntInf); }

void CPagSetInitV_Dot::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, mn(u"点形状(", u'F', u'ｹ', u")："), makeCombo(this, 26667, {u"◯", u"□", u"×"}), 27001);
    g->setRowStretch(1, 1);
    g->setColumnStretch(2, 1);
}

BOOL CPagSetInitV_Dot::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    if (sameAs()) lockCtl(26667);
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_Dot::ckShowWorkValues() {
    // Shapes are stored as 1 to 3 for the three entries, so 3 selects index 2; 0 falls back to the
    // first entry.
    m_nShape = std::max(0, int(W().m_byPntInf) - 1);
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_Dot::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, 26667, m_nShape);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    // The reverse of the load: index 2 is stored as 3, and -1 leaves the record unchanged.
    if (m_nShape >= 0) W().m_byPntInf = BYTE(m_nShape + 1);
}

// ---------------------------------------------------------------- OLE objects

CPagSetInitV_OLE::CPagSetInitV_OLE() : CKPagSetBase(26115, tr16(u"OLE")) {
    // Only "equals 2" matters, so 0 and 1 count as the same placement and raise no difference. The
    // copy still takes over the whole byte.
    addPick(26668, [] { return (W().m_byOleInf == 2) != (D().m_byOleInf == 2); },
            [] { D().m_byOleInf = W().m_byOleInf; });
}

void CPagSetInitV_OLE::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    g->addWidget(makeCheck(this, 26735, mn(u"OLEｵﾌﾞｼﾞｪｸﾄを図形要素上に表示(", u'T', u'ｳ', u")")), 0, 0, 1, 2);
    // The combo is the same-as counterpart of the check box above and starts hidden together with
    // its label.
    addRow(g, 1, 0, mn(u"OLEｵﾌﾞｼﾞｪｸﾄ(", u'T', u'ｹ', u")："),
           makeCombo(this, 26668, {u"図形要素の下に表示", u"図形要素の上に表示", u""}), 27002);
    GetDlgItem(26668)->hide();
    GetDlgItem(27002)->hide();
    g->setRowStretch(2, 1);
}

BOOL CPagSetInitV_OLE::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    if (sameAs()) {
        lockCtl(26668);
        // The check box is hidden for every entity in same-as mode, and the combo appears only for
        // type 48, so for other types the page shows neither.
        ShowDlgItem(26735, FALSE);
        if (entType() == 48) {
            ShowDlgItem(27002, TRUE);
            ShowDlgItem(26668, TRUE);
        }
    }
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_OLE::ckShowWorkValues() {
    // Value 2 means drawn above the figures; anything else counts as below. The flag serves as
    // combo index too, because the entry for above is second.
    m_bTop = W().m_byOleInf == 2 ? 1 : 0;
    m_nTop = m_bTop;
    if (!HasWindow()) return;
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
}

void CPagSetInitV_OLE::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 26735, m_bTop);
    DDX_CBIndex(pDX, 26668, m_nTop);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    // Writes 2 or 1, so a stored 0 becomes 1 at the first save with the box unchecked.
    W().m_byOleInf = m_bTop ? 2 : 1;
}

// ---------------------------------------------------------------- texts

CPagSetInitV_Char::CPagSetInitV_Char() : CKPagSetBase(26032, tr16(u"文字")) {
    // Style flags sit in m_byE as bold, italic, clip, in that order, which differs from the order
    // of the registrations here.
    TVSHEET_PICK_FIELD(IDC_BASE, m_text.m_byKind);
    TVSHEET_PICK_FIELD(IDC_FONT, m_text.m_dwV);
    TVSHEET_PICK_FIELD(IDC_ITALIC0, m_text.m_byE[1]);
    TVSHEET_PICK_FIELD(IDC_BOLD0, m_text.m_byE[0]);
    TVSHEET_PICK_FIELD(IDC_CLIP0, m_text.m_byE[2]);
    TVSHEET_PICK_FIELD(IDC_HEIGHT, m_text.m_dVal[0]);
    TVSHEET_PICK_FIELD(IDC_WIDTH, m_text.m_dVal[1]);
    TVSHEET_PICK_FIELD(IDC_SPACE, m_text.m_dVal[2]);
    TVSHEET_PICK_FIELD(IDC_PITCH, m_text.m_dVal[3]);
    // The two angles are registered with a tolerance, so that tiny numeric differences do not
    // count as a change.
    TVSHEET_PICK_NEAR(IDC_SLANT, m_text.m_dVal[4], 1e-6);
    TVSHEET_PICK_NEAR(IDC_ANGLE, m_text.m_dVal[5], 1e-10);
    TVSHEET_PICK_FIELD(IDC_CLIPF, m_textEx.m_dV);
    TVSHEET_PICK_FIELD(IDC_ALIGN, m_textEx.m_byRest[0]);
    TVSHEET_PICK_FIELD(IDC_REVERSE, m_textEx.m_byRest[1]);
}

void CPagSetInitV_Char::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, mn(u"文字基準点(", u'R', u'ﾘ', u")："),
           makeCombo(this, IDC_BASE,
                     {u"左下", u"左中央", u"左上", u"中央下", u"中央", u"中央上", u"右下", u"右中央", u"右上"}),
           27276);
    addRow(g, 1, 0, mn(u"フォント(", u'F', u'ﾌ', u")："), makeFont(this, IDC_FONT), 27277);
    addRow(g, 2, 0, mn(u"文字高さ(", u'G', u'ﾄ', u")："), makeEdit(this, IDC_HEIGHT));
    addRow(g, 3, 0, mn(u"文字幅(", u'W', u'ﾜ', u")："), makeEdit(this, IDC_WIDTH));
    addRow(g, 4, 0, mn(u"文字字間(", u'D', u'ﾃ', u")："), makeEdit(this, IDC_SPACE));
    addRow(g, 5, 0, mn(u"文字行間(", u'V', u'ﾆ', u")："), makeEdit(this, IDC_PITCH));
    addRow(g, 6, 0, mn(u"文字傾き(", u'X', u'ﾅ', u")："), makeEdit(this, IDC_SLANT));
    addRow(g, 7, 0, mn(u"書き出し角度(", u'Z', u'ｸ', u")："), makeEdit(this, IDC_ANGLE), 27278);
    addRow(g, 0, 2, mn(u"タブ文字数(", u'T', u'ﾝ', u")："), makeEdit(this, IDC_TAB), 26997);
    addRow(g, 1, 2, mn(u"一行文字数(", u'L', u'ｷ', u")："), makeEdit(this, IDC_COUNT), 26996);
    // The check boxes and the on/off combos further down share the same grid cells. One set is
    // hidden at a time, which is why rows 2 to 4 are filled twice.
    g->addWidget(makeCheck(this, IDC_BOLD, mn(u"太字(", u'B', u'ﾎ', u")")), 2, 2, 1, 2);
    g->addWidget(makeCheck(this, IDC_ITALIC, mn(u"斜体(", u'Y', u'ﾔ', u")")), 3, 2, 1, 2);
    g->addWidget(makeCheck(this, IDC_CLIP, mn(u"クリップ(", u'K', u'ﾂ', u")")), 4, 2, 1, 2);
    addRow(g, 2, 2, mn(u"太字(", u'B', u'ﾎ', u")："), makeOnOff(this, IDC_BOLD0), 26999);
    addRow(g, 3, 2, mn(u"斜体(", u'Y', u'ﾔ', u")："), makeOnOff(this, IDC_ITALIC0), 26998);
    addRow(g, 4, 2, mn(u"クリップ(", u'K', u'ﾂ', u")："), makeOnOff(this, IDC_CLIP0), 27000);
    addRow(g, 5, 2, tr16(u"クリップ係数(&C)："), makeEdit(this, IDC_CLIPF), 27314);
    addRow(g, 6, 2, tr16(u"位置合わせ(&M)："), makeCombo(this, IDC_ALIGN, {u"しない", u"する"}), 27319);
    addRow(g, 7, 2, tr16(u"文字列を反転(&H)："), makeCombo(this, IDC_REVERSE, {u"しない", u"する"}), 27320);
    // The int casts are needed because a braced list in a range-for must have a single element
    // type, and plain numbers are mixed with enum values.
    for (int id : {26999, 26998, 27000, int(IDC_BOLD0), int(IDC_ITALIC0), int(IDC_CLIP0)}) GetDlgItem(id)->hide();
    g->setRowStretch(8, 1);
}

BOOL CPagSetInitV_Char::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    ckShowWorkValues();
    for (int id : {IDC_HEIGHT, IDC_WIDTH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    // Spacing may be zero, unlike height and width, which must be at least 1e-6.
    for (int id : {IDC_SPACE, IDC_PITCH}) setEditRange(id, QNEDIT_KIND_DOUBLE, 0, 1e15);
    // Slant and angle limits are in degrees, the unit of the members shown in these edits, not
    // that of the record.
    setEditRange(IDC_SLANT, QNEDIT_KIND_DOUBLE, 45, 135);
    setEditRange(IDC_ANGLE, QNEDIT_KIND_DOUBLE, -360, 360);
    setEditRange(IDC_TAB, QNEDIT_KIND_LONG, 1, 12);
    setEditRange(IDC_COUNT, QNEDIT_KIND_LONG, 1, 127);
    setEditRange(IDC_CLIPF, QNEDIT_KIND_DOUBLE, 1, 5);
    fontRule();
    // Swaps the check boxes for the on/off combos and hides the tab and line length edits, for
    // which no pick item is registered.
    if (sameAs()) {
        for (int id : {26996, 26997, int(IDC_COUNT), int(IDC_TAB), int(IDC_ITALIC), int(IDC_BOLD), int(IDC_CLIP)})
            ShowDlgItem(UINT(id), FALSE);
        for (int id : {26998, 26999, 27000, int(IDC_ITALIC0), int(IDC_BOLD0), int(IDC_CLIP0)}) ShowDlgItem(UINT(id), TRUE);
        for (int id : {IDC_BASE, IDC_BOLD0, IDC_CLIP0, IDC_ITALIC0, IDC_ALIGN, IDC_REVERSE, IDC_FONT, IDC_ANGLE,
                       IDC_SLANT, IDC_WIDTH, IDC_HEIGHT, IDC_SPACE, IDC_PITCH, IDC_CLIPF})
            lockCtl(id);
        // Marks were already applied by ckShowWorkValues, but the font rule, the swap of controls
        // and the locking came later, so they are applied once more.
        applyMarks();
    }
    return TRUE;
}

// Hands the ids to the shared rule in the base class. Bold and italic are different controls in
// the two modes, and the rule has to act on the visible pair.
void CPagSetInitV_Char::fontRule() {
    if (sameAs())
        CKPagSetBase::fontRule(IDC_FONT, {IDC_BOLD0, IDC_ITALIC0}, IDC_WIDTH, {IDC_SPACE, IDC_SLANT, IDC_REVERSE});
    else
        CKPagSetBase::fontRule(IDC_FONT, {IDC_BOLD, IDC_ITALIC}, IDC_WIDTH, {IDC_SPACE, IDC_SLANT, IDC_REVERSE});
}

void CPagSetInitV_Char::ckShowWorkValues() {
    const ZlDefText& t = W().m_text;
    CZlBase* base = initBase();
    m_nBase = std::max(0, int(t.m_byKind) - 1);
    // The record keeps the font number local to the base, in its low 16 bits, while the combo uses
    // the global one. Without a base the number is used as it is, on load and on save alike.
    m_nFont = base ? base->ckFontL2G(int16_t(t.m_dwV)) : int(t.m_dwV);
    // Flag value 2 means on; both 1 and an unset 0 read as off.
    m_bBold = t.m_byE[0] == 2 ? 1 : 0;
    m_bItalic = t.m_byE[1] == 2 ? 1 : 0;
    m_bClip = t.m_byE[2] == 2 ? 1 : 0;
    // The on/off combos list "on" first, so the index is the reverse of the flag: bold on gives
    // index 0, off gives 1.
    m_nBold = m_bBold ? 0 : 1;
    m_nItalic = m_bItalic ? 0 : 1;
    m_nClip = m_bClip ? 0 : 1;
    m_dSlant = angDeg(t.m_dVal[4]);
    m_dAngle = angDeg(t.m_dVal[5]);
    // These two are stored counted from 0 and need no shift, unlike the base point above.
    m_nAlign = W().m_textEx.m_byRest[0];
    m_nReverse = W().m_textEx.m_byRest[1];
    if (!HasWindow()) return;
    UpdateData(FALSE);
    fontRule();
    if (sameAs()) applyMarks();
}

void CPagSetInitV_Char::DoDataExchange(CDataExchange* pDX) {
    ZlDefText& t = W().m_text;
    DDX_CBIndex(pDX, IDC_BASE, m_nBase);
    DDX_CBIndex(pDX, IDC_FONT, m_nFont);
    // Sizes and spacings are bound straight to the record and need no conversion; the angles go
    // through members, since the edits show degrees.
    DDX_Text(pDX, IDC_HEIGHT, t.m_dVal[0]);
    DDX_Text(pDX, IDC_WIDTH, t.m_dVal[1]);
    DDX_Text(pDX, IDC_SPACE, t.m_dVal[2]);
    DDX_Text(pDX, IDC_PITCH, t.m_dVal[3]);
    DDX_Text(pDX, IDC_SLANT, m_dSlant);
    DDX_Text(pDX, IDC_ANGLE, m_dAngle);
    DDX_Text(pDX, IDC_TAB, t.m_byV1);
    DDX_Text(pDX, IDC_COUNT, t.m_byV2);
    DDX_Check(pDX, IDC_BOLD, m_bBold);
    DDX_Check(pDX, IDC_ITALIC, m_bItalic);
    DDX_Check(pDX, IDC_CLIP, m_bClip);
    DDX_CBIndex(pDX, IDC_BOLD0, m_nBold);
    DDX_CBIndex(pDX, IDC_ITALIC0, m_nItalic);
    DDX_CBIndex(pDX, IDC_CLIP0, m_nClip);
    DDX_Text(pDX, IDC_CLIPF, W().m_textEx.m_dV);
    DDX_CBIndex(pDX, IDC_ALIGN, m_nAlign);
    DDX_CBIndex(pDX, IDC_REVERSE, m_nReverse);
    if (!pDX->IsSaving()) return;
    if (sameAs()) {
        readMarks();
        return;
    }
    CZlBase* base = initBase();
    // Undoes the L2G conversion of ckShowWorkValues. With no font selected the stored number is
    // kept.
    if (m_nFont >= 0) t.m_dwV = DWORD(base ? base->ckFontG2L(int16_t(m_nFont), 1) : m_nFont);
    if (m_nBase >= 0) t.m_byKind = BYTE(m_nBase + 1);
    t.m_byE[0] = m_bBold ? 2 : 1;
    t.m_byE[1] = m_bItalic ? 2 : 1;
    t.m_byE[2] = m_bClip ? 2 : 1;
    angStore(m_dSlant, t.m_dVal[4]);
    angStore(m_dAngle, t.m_dVal[5]);
    // Here a missing selection is stored as 0, while for font and base point it leaves the record
    // alone.
    W().m_textEx.m_byRest[0] = BYTE(std::max(0, m_nAlign));
    W().m_textEx.m_byRest[1] = BYTE(std::max(0, m_nReverse));
}

BOOL CPagSetInitV_Char::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Reacts to a real selection change only: a non-null cmdUI marks a state query, which goes on
    // to the base class. A new font can change which style and size controls apply, so the rule
    // runs at once.
    if (!cmdUI && id == UINT(IDC_FONT) && code == int(CBN_SELCHANGE)) {
        fontRule();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- hatching

namespace {

// The position in this table is the kind number used by valueCount, values, relabel and the
// ranges, so the order must not change on its own.
const char16_t* const kKindNames[8] = {u"シングル", u"クロス", u"ダブル", u"コンクリート",
                                       u"地面", u"円柱", u"イモメジ", u"ウマメジ"};

// The kind of a picked fill's pattern code, -1 for none.
int kindOfPattern(int code) {
    // Pattern codes and kinds are numbered differently: concrete is code 14 but kind 3, ground is
    // code 8 but kind 4. Codes without editable values, such as 4 or 11, give -1.
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 8: return 4;
    case 10: return 5;
    case 12: return 6;
    case 13: return 7;
    case 14: return 3;
    default: return -1;
    }
}

} // namespace

CPagSetInitV_Hatch::CPagSetInitV_Hatch() : CKPagSetBase(26034, tr16(u"ﾊｯﾁﾝｸﾞ")) {}

// Kind -1 falls to the default and has no values, which hides all edits and leaves nothing to
// exchange or pick.
int CPagSetInitV_Hatch::valueCount(int kind) {
    switch (kind) {
    case 0: case 4: return 2;
    case 1: return 4;
    case 2: case 3: case 5: return 3;
    case 6: case 7: return 5;
    default: return 0;
    }
}

// Returns a pointer to the first value of the kind inside d, so writing through it changes the
// record directly. For kinds 0 and 1 it points at the first angle of a set and callers index on
// from there, so the doubles of a set must stay together in that order. An unknown kind gives null
// and count 0.
double* CPagSetInitV_Hatch::values(CZlDef& d, int kind, int variant, int& count) {
    count = valueCount(kind);
    // Only kinds 0 and 1 have two sets; the other kinds ignore the variant, and any variant but 1
    // means the first set.
    const int v = variant == 1 ? 1 : 0;
    switch (kind) {
    case 0: return &d.m_fillSgl.m_set[v].m_dAngle;
    case 1: return &d.m_fillCrs.m_set[v].m_dAngle1;
    case 2: return d.m_fillDbl.m_dVal;
    case 3: return d.m_fillTrpl.m_dVal;
    case 4: return d.m_fillEarth.m_dVal;
    case 5: return d.m_fillCyl.m_dVal;
    case 6: return d.m_fillsBrk.m_dVal;
    case 7: return d.m_fillrBrk.m_dVal;
    default: count = 0; return nullptr;
    }
}

// Value 0 is an angle for every kind. The cross kind holds angle, spacing, second angle, second
// spacing, so its index 2 is one as well.
bool CPagSetInitV_Hatch::isAngle(int kind, int index) { return index == 0 || (kind == 1 && index == 2); }

void CPagSetInitV_Hatch::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    auto* kind = makeCombo(this, IDC_KIND, {});
    for (const char16_t* k : kKindNames) kind->addItem(tr16(k));
    addRow(g, 0, 0, mn(u"ﾊｯﾁﾝｸﾞ種類(", u'P', u'ﾊ', u")："), kind);
    // The entries are in pattern code order, so the code itself is the index: code 14 selects the
    // last of the 15.
    g->addWidget(makeCombo(this, IDC_PATTERN,
                           {u"指定無し", u"シングル", u"クロス", u"ダブル", u"粗い砂", u"細い砂", u"粗いコンクリート",
                            u"細いコンクリート", u"地面", u"木目", u"円柱", u"水", u"イモメジ", u"ウマメジ",
                            u"コンクリート"}),
                 0, 2);
    GetDlgItem(IDC_PATTERN)->hide();
    addRow(g, 1, 0, mn(u"ﾀｲﾌﾟ(", u'Y', u'ﾀ', u")："), makeCombo(this, IDC_VARIANT, {u"タイプ１", u"タイプ２"}),
           IDC_VARIANT_LABEL);
    // The edits and labels take five consecutive ids each, which lets the code below address value
    // i as IDC_VALUE1 + i. The caption is a placeholder until relabel sets the real one.
    for (int i = 0; i < 5; ++i)
        addRow(g, 2 + i, 0, QStringLiteral("VALUE%1").arg(i + 1), makeEdit(this, IDC_VALUE1 + i), IDC_LABEL1 + i);
    // Room for the longest label.
    if (auto* l = qobject_cast<QLabel*>(GetDlgItem(IDC_LABEL1 + 2))) l->setMinimumWidth(l->fontMetrics().horizontalAdvance(tr16(u"水平方向の隙間(G)")) + 8);
    g->setRowStretch(7, 1);
}

BOOL CPagSetInitV_Hatch::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    m_nKind = 0;
    m_nVariant = 0;
    std::fill(std::begin(m_dValue), std::end(m_dValue), 0.0);
    if (sameAs()) {
        ShowDlgItem(IDC_KIND, FALSE);
        ShowDlgItem(IDC_PATTERN, TRUE);
        ShowDlgItem(IDC_VARIANT_LABEL, FALSE);
        ShowDlgItem(IDC_VARIANT, FALSE);
        lockCtl(IDC_PATTERN);
        for (int i = 0; i < 5; ++i) lockCtl(IDC_VALUE1 + i);
        // An entity that is not a fill, or none at all, gives code 0: the first pattern entry and,
        // through kindOfPattern, kind -1 with no values.
        auto* fill = dynamic_cast<CZlFill*>(CDlgSetInitValue::sm_pcEnt);
        const int code = fill ? fill->ckGetFillType() : 0;
        m_nPattern = code >= 0 && code < 15 ? code : 0;
        m_nKind = kindOfPattern(code);
        // Codes 1 and 2 are kinds 0 and 1, the two with a second set. The variant combo stays
        // unlocked, as the user has to say which set is meant.
        if (code == 1 || code == 2) {
            ShowDlgItem(IDC_VARIANT_LABEL, TRUE);
            ShowDlgItem(IDC_VARIANT, TRUE);
        }
    }
    ckShowWorkValues();
    return TRUE;
}

void CPagSetInitV_Hatch::relabel() {
    static const char16_t* const kUnused = u"未定義";
    // These are the captions for values 1 to 4; value 0 is always the angle and is set apart. The
    // placeholder is never seen, since rows from valueCount on are hidden.
    const char16_t* labels[4] = {kUnused, kUnused, kUnused, kUnused};
    switch (m_nKind) {
    case 0: case 4: labels[0] = u"間隔(&N)"; break;
    case 1: labels[0] = u"間隔(&N)"; labels[1] = u"角度２(&R)"; labels[2] = u"間隔２(&V)"; break;
    case 2: case 3: labels[0] = u"間隔(&N)"; labels[1] = u"隙間(&G)"; break;
    case 5: labels[0] = u"間隔(&N)"; labels[1] = u"間隔増加率(&G)"; break;
    case 6: case 7:
        labels[0] = u"ブロック高さ(&L)"; labels[1] = u"ブロック幅(&W)";
        labels[2] = u"水平方向の隙間(&G)"; labels[3] = u"垂直方向の隙間(&V)";
        break;
    default: break;
    }
    if (auto* l = qobject_cast<QLabel*>(GetDlgItem(IDC_LABEL1))) l->setText(tr16(u"角度(&A)"));
    for (int i = 0; i < 4; ++i)
        if (auto* l = qobject_cast<QLabel*>(GetDlgItem(IDC_LABEL1 + 1 + i))) l->setText(tr16(labels[i]));
    const int n = valueCount(m_nKind);
    for (int i = 0; i < 5; ++i) {
        ShowDlgItem(UINT(IDC_VALUE1 + i), i < n);
        ShowDlgItem(UINT(IDC_LABEL1 + i), i < n);
    }
    // Ranges of the kind.
    setEditRange(IDC_VALUE1, QNEDIT_KIND_DOUBLE, -180, 180);
    // The third value of kind 5 is the growth rate of the spacing and may not go below 1; other
    // values that are not angles only have to be positive.
    for (int i = 1; i < 5; ++i) {
        if (isAngle(m_nKind, i)) setEditRange(IDC_VALUE1 + i, QNEDIT_KIND_DOUBLE, -180, 180);
        else if (m_nKind == 5 && i == 2) setEditRange(IDC_VALUE1 + i, QNEDIT_KIND_DOUBLE, 1, 1e15);
        else setEditRange(IDC_VALUE1 + i, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    }
    EnableDlgItem(IDC_VARIANT, (m_nKind == 0 || m_nKind == 1) ? TRUE : FALSE);
}

void CPagSetInitV_Hatch::ckShowWorkValues() {
    // Copies the values of the current kind and variant, turning angles into degrees. For the
    // cross kind, indexes 0 and 2 are converted, 1 and 3 are copied and 4 becomes 0.
    int n = 0;
    double* v = values(W(), m_nKind, m_nVariant, n);
    for (int i = 0; i < 5; ++i) m_dValue[i] = i < n && v ? (isAngle(m_nKind, i) ? angDeg(v[i]) : v[i]) : 0.0;
    if (!HasWindow()) return;
    // Must come before UpdateData, so that visible edits, captions and ranges already fit the new
    // kind when the numbers arrive.
    relabel();
    UpdateData(FALSE);
    if (sameAs()) applyMarks();
    update();
}

void CPagSetInitV_Hatch::DoDataExchange(CDataExchange* pDX) {
    // Only the edits in use are exchanged; hidden ones keep their zeros out of the record.
    const int n = valueCount(m_nKind);
    for (int i = 0; i < n; ++i) DDX_Text(pDX, IDC_VALUE1 + i, m_dValue[i]);
    // A save stops before the combos are read. m_nKind and m_nVariant therefore still name the set
    // the edits belong to, even when the user has just chosen another one.
    if (pDX->IsSaving()) {
        if (sameAs()) {
            readMarks();
        } else {
            int count = 0;
            double* v = values(W(), m_nKind, m_nVariant, count);
            for (int i = 0; v && i < count; ++i) {
                if (isAngle(m_nKind, i)) angStore(m_dValue[i], v[i]);
                else v[i] = m_dValue[i];
            }
        }
        return;
    }
    // Kind -1 occurs in same-as mode for patterns without values and has no entry to select.
    if (m_nKind >= 0) DDX_CBIndex(pDX, IDC_KIND, m_nKind);
    DDX_CBIndex(pDX, IDC_VARIANT, m_nVariant);
    DDX_CBIndex(pDX, IDC_PATTERN, m_nPattern);
}

// The same five edits stand for different fields depending on kind and variant, so the pick items
// are rebuilt instead of being registered once in the constructor. The functions capture both by
// value and keep pointing at that set even if the members change later.
void CPagSetInitV_Hatch::setupPicks() {
    clearPickItems();
    const int kind = m_nKind, variant = m_nVariant;
    for (int i = 0; i < valueCount(kind); ++i) {
        // Angles of kinds 0 and 1 count as changed only beyond 1e-6; all other values are compared
        // exactly.
        const bool nearAngle = (kind == 0 || kind == 1) && isAngle(kind, i);
        addPick(
            IDC_VALUE1 + i,
            [kind, variant, i, nearAngle] {
                int n = 0;
                const double a = values(W(), kind, variant, n)[i], b = values(D(), kind, variant, n)[i];
                return nearAngle ? std::fabs(a - b) > 1e-6 : a != b;
            },
            [kind, variant, i] {
                int n = 0;
                values(D(), kind, variant, n)[i] = values(W(), kind, variant, n)[i];
            });
    }
}

// The items have to exist before the base class can reset their marks, hence the order. Outside
// same-as mode there is nothing to clear.
void CPagSetInitV_Hatch::ckClearPicks() {
    if (!sameAs()) return;
    setupPicks();
    CKPagSetBase::ckClearPicks();
}

BOOL CPagSetInitV_Hatch::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(CBN_SELCHANGE) && (id == UINT(IDC_KIND) || id == UINT(IDC_VARIANT))) {
        // The order matters: first the edits are saved under the old kind and variant, then the
        // members take the new selection, then its values are loaded. Going from kind 0 to kind 1
        // stores the edits in m_fillSgl and afterwards shows m_fillCrs.
        UpdateData(TRUE);
        if (id == UINT(IDC_KIND)) {
            m_nKind = std::max(0, comboSel(IDC_KIND));
        } else {
            m_nVariant = std::max(0, comboSel(IDC_VARIANT));
        }
        ckShowWorkValues();
        // Another variant means other record fields, so the pick items of the previous set are
        // dropped and built anew.
        if (id == UINT(IDC_VARIANT) && sameAs()) ckClearPicks();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}
