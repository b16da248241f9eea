/*
 * Edits a parts-list style on private copies of the caller's records: the table, the entity
 * attributes and a map for each. Every stored value has a map byte that tells whether it applies,
 * is undefined or has been set. Three pairs of load and store steps, kUpdataData1 to kUpdataData3,
 * carry values between the copies and the controls, and ckStoreResult alone writes the copies back
 * to the caller. One set of controls serves all columns and another all list items, with m_nCurCol
 * and m_nCurItem naming the one shown, so its values must be stored before either index moves.
 */
#include "ui/dialogs/plst_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
#include "db/draw/kui.h"
#include "db/special/plist.h"
#include "db/text/font.h"
#include "res/zil_res.h"
#include "ui/kit/check_list.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

using namespace stydlg;

namespace {

constexpr double kPlstMax = 1e15;
constexpr double kPlstRadToDeg = 57.29577951308232;
constexpr double kPlstDegToRad = 0.017453292519943295;
constexpr int kPlstFamily = 3;

// Each list item: its text, display bit and the table map byte of that bit.
struct PlstItem {
    const char16_t* text;
    BYTE bit;
};
// The index here is both the row in the list box and the item number kept in m_nCurItem, so the
// order has to follow the ITEM_ constants.
constexpr PlstItem kPlstItems[CPdlgTvPlst::ITEM_COUNT] = {
    {u"罫線", tagZlPLIST::DISP_RULE},
    {u"表題境界線", tagZlPLIST::DISP_BOUND},
    {u"枠線", tagZlPLIST::DISP_FRAME},
    {u"表題欄文字", tagZlPLIST::DISP_TITLE},
    {u"部品欄文字", tagZlPLIST::DISP_VALUE},
};

// The table map byte of a display bit (bytes 6-10 for bits 0-4).
int plstDispByte(BYTE bit) {
    // Counts the shifts that bring the bit down to 1, so only a single-bit value makes sense here.
    // 0x08 takes three shifts and gives DISP0 + 3, which is byte 9.
    int n = 0;
    while (bit > 1) {
        bit >>= 1;
        ++n;
    }
    return CZlPlistMap::DISP0 + n;
}

// The font rows of the title (item 3) and parts (item 4) texts.
const std::array<CPdlgStyBase::FontRow, 8>& plstFontRows(bool title) {
    using P = CPdlgTvPlst;
    // The font, italic and bold controls appear in both tables because the two texts share them;
    // only the five edits differ. A row ties a control to the map byte that governs it.
    static const std::array<CPdlgStyBase::FontRow, 8> kTitle = {{{P::IDC_IFONT, _CZlFontMap::FONT, false},
                                                                 {P::IDC_IITALIC, _CZlFontMap::ITALIC, true},
                                                                 {P::IDC_IBOLD, _CZlFontMap::BOLD, true},
                                                                 {P::IDC_THEIGHT, _CZlFontMap::HEIGHT, true},
                                                                 {P::IDC_TWIDTH, _CZlFontMap::WIDTH, true},
                                                                 {P::IDC_TCHARSP, _CZlFontMap::CHARPITCH, true},
                                                                 {P::IDC_TLINESP, _CZlFontMap::LINEPITCH, true},
                                                                 {P::IDC_TSLANT, _CZlFontMap::SLANT, true}}};
    static const std::array<CPdlgStyBase::FontRow, 8> kParts = {{{P::IDC_IFONT, _CZlFontMap::FONT, false},
                                                                 {P::IDC_IITALIC, _CZlFontMap::ITALIC, true},
                                                                 {P::IDC_IBOLD, _CZlFontMap::BOLD, true},
                                                                 {P::IDC_PHEIGHT, _CZlFontMap::HEIGHT, true},
                                                                 {P::IDC_PWIDTH, _CZlFontMap::WIDTH, true},
                                                                 {P::IDC_PCHARSP, _CZlFontMap::CHARPITCH, true},
                                                                 {P::IDC_PLINESP, _CZlFontMap::LINEPITCH, true},
                                                                 {P::IDC_PSLANT, _CZlFontMap::SLANT, true}}};
    return title ? kTitle : kParts;
}

// Both members of each title/parts pair, for the places that clear or disable all ten edits
// whichever text is shown.
constexpr int kPlstTextIds[] = {CPdlgTvPlst::IDC_THEIGHT, CPdlgTvPlst::IDC_PHEIGHT, CPdlgTvPlst::IDC_TWIDTH,
                                CPdlgTvPlst::IDC_PWIDTH,  CPdlgTvPlst::IDC_TCHARSP, CPdlgTvPlst::IDC_PCHARSP,
                                CPdlgTvPlst::IDC_TLINESP, CPdlgTvPlst::IDC_PLINESP, CPdlgTvPlst::IDC_TSLANT,
                                CPdlgTvPlst::IDC_PSLANT};

// Bit 0x80 marks a value as undefined until bit 0x01, which the store steps set, says that the
// dialog has given one: 0x80 is undefined, 0x81 is not. Bit 0x40, tested separately by the
// callers, means that the field does not apply and must be neither shown nor written.
bool plstUndef(BYTE b) { return (b & 0x80) && !(b & 0x01); }

// The colour, pen and line-type fields of an item in the copies (null where the item has none)
// with their map bytes (attribute map when attr is set).
struct PlstItemFields {
    MCOLOR* colour = nullptr;
    BYTE* pen = nullptr;
    BYTE* ltype = nullptr;
    BYTE* colourMap = nullptr;
    BYTE* penMap = nullptr;
    BYTE* ltypeMap = nullptr;
};

// The pointers lead straight into the objects passed in, so writing through them changes the
// working copies. They go stale when takeCopies replaces m_work, so fetch them anew for each use.
// An unknown item gives all nulls, which a caller can detect by the colour pointer.
PlstItemFields plstItemFields(int item, CZlPlist& p, _CZlEntAttr& a, CZlPlistMap& m, _CZlEntAttrMAP& am) {
    PlstItemFields f;
    switch (item) {
    case CPdlgTvPlst::ITEM_RULE:
        f = {&p.m_mcRule, &p.m_byRulePen, &p.m_byRuleLType, &m.m_by[CZlPlistMap::RULECOLOR],
             &m.m_by[CZlPlistMap::RULEPEN], &m.m_by[CZlPlistMap::RULELTYPE]};
        break;
    case CPdlgTvPlst::ITEM_BOUND:
        f = {&p.m_mcBound, &p.m_byBoundPen, &p.m_byBoundLType, &m.m_by[CZlPlistMap::BOUNDCOLOR],
             &m.m_by[CZlPlistMap::BOUNDPEN], &m.m_by[CZlPlistMap::BOUNDLTYPE]};
        break;
    case CPdlgTvPlst::ITEM_FRAME:
        // The frame is split between two records: its colour and pen are the attribute's first
        // ones, while its line type and that map byte belong to the table.
        f = {&a.m_mcColor1, &a.m_byPen1, &p.m_byFrameLType, &am.m_by[_CZlEntAttrMAP::COLOR1],
             &am.m_by[_CZlEntAttrMAP::PEN1], &m.m_by[CZlPlistMap::FRAMELTYPE]};
        break;
    case CPdlgTvPlst::ITEM_TITLE:
        // A text has no line type, so both line-type pointers are null and must be tested before
        // use. The title takes the attribute's second colour and pen.
        f = {&a.m_mcColor2, &a.m_byPen2, nullptr, &am.m_by[_CZlEntAttrMAP::COLOR2], &am.m_by[_CZlEntAttrMAP::PEN2], nullptr};
        break;
    case CPdlgTvPlst::ITEM_PARTS:
        f = {&p.m_mcVal, &p.m_byValPen, nullptr, &m.m_by[CZlPlistMap::VALCOLOR], &m.m_by[CZlPlistMap::VALPEN], nullptr};
        break;
    default: break;
    }
    return f;
}


// The title font's direction in degrees as the rotation entry shows it: rounded to the angle
// decimals, 360 added to a negative result.
double plstRotationShown(const _CZlFont& font) {
    // A direction of (0, -1) gives -90 and is shown as 270. Rounding comes before the wrap, so
    // with two decimals an angle of -0.001 is shown as 0 and not as 360. kUpdataData3 compares the
    // entry with this result, so any other code that fills the entry has to round in the same way.
    double deg = kiRound(std::atan2(font.m_vtDir.y, font.m_vtDir.x) * kPlstRadToDeg, std::min(CKUi::sm_nDecA, 9));
    if (deg < 0) deg += 360.0;
    return deg;
}

} // namespace

// Reads a layer number with or without a leading "L": "L012" and "12" both give 12. The result is
// 0 for an empty text, more than three characters after the "L", or a character other than 0 to 9,
// so the caller can reject bad input with a range test. The three-character limit also keeps the
// sum from overflowing.
int _kTypedLayerNumber(const QString& text) {
    QString s = text.trimmed();
    if (s.startsWith(u'L') || s.startsWith(u'l')) s.remove(0, 1);
    if (s.isEmpty() || s.size() > 3) return 0;
    int n = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Registers the controls whose values pass through num() and sel(), each with its kind: length,
// angle or list index. The column number, item colour, layer and item list are not registered
// here; the methods work on those widgets directly.
CPdlgTvPlst::CPdlgTvPlst(QWidget* parent) : CPdlgStyBase(IDD, parent) {
    for (int id : {IDC_COLWIDTH, IDC_TITLEH, IDC_PARTSH}) addCtl(id, Xk::Len);
    for (int id : {IDC_TITLEALIGN, IDC_PARTSALIGN, IDC_TITLEPLACE, IDC_BASEPT, IDC_VCOLOR, IDC_MODE, IDC_IFONT,
                   IDC_IPEN, IDC_ILTYPE, IDC_IITALIC, IDC_IBOLD})
        addCtl(id, Xk::Index);
    addCtl(IDC_ROTATE, Xk::Ang);
    for (int id : kPlstTextIds) addCtl(id, (id == IDC_TSLANT || id == IDC_PSLANT) ? Xk::Ang : Xk::Len);
}

CPdlgTvPlst::~CPdlgTvPlst() = default;

// Each control gets its dialog ID as it is made, because the other methods find it only through
// GetDlgItem with that ID.
void CPdlgTvPlst::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"部品表スタイル"));
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    // The position in this list is the alignment value stored in the column, 0 to 3, so the
    // entries cannot be reordered without changing what existing tables mean.
    const auto alignItems = {u"左寄せ", u"中央揃え", u"右寄せ", u"均等割付"};
    auto* rc = new QGroupBox(QStringLiteral(u"行列設定"), this);
    auto* rg = new QGridLayout(rc);
    // Starts empty; kUpdataData1 fills it with one number for each column of the table.
    addRow(rg, 0, 0, u"列番号(&N)：", makeCombo(rc, IDC_COLNO, {}));
    addRow(rg, 1, 0, u"列幅(&W)：", makeEdit(rc, IDC_COLWIDTH));
    addRow(rg, 2, 0, u"表題配置(&T)：", makeCombo(rc, IDC_TITLEALIGN, alignItems));
    addRow(rg, 3, 0, u"部品配置(&P)：", makeCombo(rc, IDC_PARTSALIGN, alignItems));
    addRow(rg, 4, 0, u"表題行高(&E)：", makeEdit(rc, IDC_TITLEH));
    addRow(rg, 5, 0, u"部品行高(&R)：", makeEdit(rc, IDC_PARTSH));
    upper->addWidget(rc);

    auto* other = new QGroupBox(QStringLiteral(u"その他の設定"), this);
    auto* og = new QGridLayout(other);
    addRow(og, 0, 0, u"表題位置(&I)：", makeCombo(other, IDC_TITLEPLACE, {u"上", u"下"}));
    // The stored base point is the entry's position plus one: the first entry is 1 and the last is
    // 9. The order is therefore part of the stored format.
    addRow(og, 1, 0, u"基準点(&B)：",
           makeCombo(other, IDC_BASEPT,
                     {u"左下", u"左中央", u"左上", u"中央下", u"中央", u"中央上", u"右下", u"右中央", u"右上"}));
    addRow(og, 2, 0, u"回転角(&A)：", makeEdit(other, IDC_ROTATE));
    auto* vcolor = new CkColorComboBox(other);
    tvui::SetDlgCtrlID(vcolor, IDC_VCOLOR);
    addRow(og, 3, 0, u"仮想線色(&V)：", vcolor);
    auto* mode = new CkModeComboBox(other);
    tvui::SetDlgCtrlID(mode, IDC_MODE);
    addRow(og, 4, 0, u"実・仮想(&M)：", mode);
    auto* layer = new CorCmbLayer(other);
    // The drop-down style lets the user type into the box as well as pick from it;
    // OnSelchangeCbLayer checks what was typed.
    layer->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
    tvui::SetDlgCtrlID(layer, IDC_LAYER);
    addRow(og, 5, 0, u"ﾚｲﾔ(&L)：", layer);
    upper->addWidget(other);

    auto* disp = new QGroupBox(QStringLiteral(u"表示の設定"), this);
    auto* dl = new QHBoxLayout(disp);
    auto* list = new CCheckListBox(disp);
    tvui::SetDlgCtrlID(list, IDC_ITEMS);
    list->setMinimumWidth(110);
    dl->addWidget(list);
    auto* dg = new QGridLayout;
    dl->addLayout(dg);
    auto* font = new CkFontComboBox(disp);
    tvui::SetDlgCtrlID(font, IDC_IFONT);
    addRow(dg, 0, 0, u"ﾌｫﾝﾄ(&F)：", font);
    auto* colour = new CkColorComboBox(disp);
    tvui::SetDlgCtrlID(colour, IDC_ICOLOR);
    addRow(dg, 1, 0, u"色(&C)：", colour);
    auto* pen = new CkPenComboBox(disp);
    tvui::SetDlgCtrlID(pen, IDC_IPEN);
    addRow(dg, 2, 0, u"ﾍﾟﾝ(&Y)：", pen);
    auto* ltype = new CkLinestyleComboBox(disp);
    tvui::SetDlgCtrlID(ltype, IDC_ILTYPE);
    addRow(dg, 3, 0, u"線種(&S)：", ltype);
    addRow(dg, 4, 0, u"斜体(&K)：", makeOnoff(disp, IDC_IITALIC));
    addRow(dg, 5, 0, u"太字(&D)：", makeOnoff(disp, IDC_IBOLD));
    // Each title/parts pair shares one place; the current text item shows its member.
    const std::pair<const char16_t*, std::pair<int, int>> pairs[] = {{u"高さ(&H)：", {IDC_THEIGHT, IDC_PHEIGHT}},
                                                                     {u"幅(&X)：", {IDC_TWIDTH, IDC_PWIDTH}},
                                                                     {u"字間(&G)：", {IDC_TCHARSP, IDC_PCHARSP}},
                                                                     {u"行間(&J)：", {IDC_TLINESP, IDC_PLINESP}},
                                                                     {u"傾き(&O)：", {IDC_TSLANT, IDC_PSLANT}}};
    int row = 0;
    for (const auto& [label, ids] : pairs) {
        auto* cell = new QWidget(disp);
        auto* stack = new QHBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        CqnEdit* t = makeEdit(cell, ids.first);
        CqnEdit* p = makeEdit(cell, ids.second);
        stack->addWidget(t);
        stack->addWidget(p);
        // The title's edit is the one visible at first; Enable_TextSetting swaps the two according
        // to the current item.
        p->hide();
        auto* l = new QLabel(QString::fromUtf16(label), disp);
        l->setBuddy(t);
        dg->addWidget(l, row, 2);
        dg->addWidget(cell, row, 3);
        ++row;
    }
    top->addWidget(disp);
    top->addLayout(styButtons(this));
}

// Ranges and combo box entries are set up before any value is loaded, since a selection can only
// be shown once its entry exists.
BOOL CPdlgTvPlst::OnInitDialog() {
    CPdlgStyBase::OnInitDialog();
    // Enter in an edit sends no message while the dialog runs.
    switchEnterKeyOff();
    // Widths and heights must be above zero, hence the small lower limit; the spacings in the next
    // loop may be exactly zero.
    for (int id : {IDC_COLWIDTH, IDC_TITLEH, IDC_PARTSH, IDC_THEIGHT, IDC_PHEIGHT, IDC_TWIDTH, IDC_PWIDTH})
        setEditRange(id, QNEDIT_KIND_DOUBLE, 1e-6, kPlstMax);
    for (int id : {IDC_TCHARSP, IDC_PCHARSP, IDC_TLINESP, IDC_PLINESP}) setEditRange(id, QNEDIT_KIND_DOUBLE, 0, kPlstMax);
    for (int id : {IDC_TSLANT, IDC_PSLANT}) setEditRange(id, QNEDIT_KIND_DOUBLE, 45, 135);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ICOLOR))) c->Initialize(0, 0, 1);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_VCOLOR))) c->Initialize(1, 0, 1);
    if (auto* c = dynamic_cast<CkLinestyleComboBox*>(GetDlgItem(IDC_ILTYPE))) c->Initialize(16);
    if (auto* c = dynamic_cast<CkFontComboBox*>(GetDlgItem(IDC_IFONT))) c->Initialize();
    if (auto* c = dynamic_cast<CkModeComboBox*>(GetDlgItem(IDC_MODE))) c->Initialize();
    if (auto* l = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER))) {
        l->EnableFlatFace(FALSE);
        l->EnableUndefAutoClear(TRUE);
    }
    if (auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(IDC_ITEMS))) {
        for (const PlstItem& it : kPlstItems) list->AddString(QString::fromUtf16(it.text));
        // The guard keeps row changes made by the code itself, as in loadChecks, from being taken
        // for the user's choice, which would store the controls into the current item.
        connect(list, &QListWidget::currentRowChanged, this, [this](int) {
            if (!m_bLoading) OnSelchangeLbPlstSelect();
        });
    }
    // loadChecks selects this row and kUpdataData2 loads this item, so it has to be set before
    // either runs.
    m_nCurItem = 0;
    // Negative angles may be typed, but only the direction is stored: -90 is shown as 270 the next
    // time it is loaded.
    setEditRange(IDC_ROTATE, QNEDIT_KIND_DOUBLE, -360, 360);
    if (auto* p = dynamic_cast<CkPenComboBox*>(GetDlgItem(IDC_IPEN))) {
        p->Initialize();
        // The pens' colours and widths come from the drawing's environment, so without a drawing
        // the pen list keeps what Initialize gave it.
        if (m_pZlBase) {
            const CZlEnv* env = m_pZlBase->ckGetCZlEnv();
            double widths[8];
            for (int i = 0; i < 8; ++i) widths[i] = env->kGetEnvPlotPenWd(i);
            p->SetPenInf(env->m_mcPenColors, widths);
        }
    }
    // The copies come first because every load step below reads them. Without records there is
    // nothing to edit, and only OK, Cancel and Help stay usable.
    if (ckHasRecords()) {
        takeCopies();
        loadChecks();
        kUpdataData1(1, m_plistMap);
        kUpdataData2(1, m_plistMap);
        kUpdataData3(1, m_plistMap);
    } else {
        EnableDlgAllItem(FALSE);
        EnableDlgItem(IDOK, TRUE);
        EnableDlgItem(IDCANCEL, TRUE);
        EnableDlgItem(IDHELP, TRUE);
    }
    return TRUE;
}

// Replaces all four copies together, so that the values and their map bytes always match. Any edit
// not yet written back is dropped, which is what OnStyleReset relies on; pointers into the old
// m_work become invalid.
void CPdlgTvPlst::takeCopies() {
    m_work = std::make_unique<CZlPlist>(*m_pPlist);
    m_attr = *m_pAttr;
    m_attrMap = *m_pAttrMap;
    m_plistMap = *m_pPlistMap;
}

void CPdlgTvPlst::loadChecks() {
    auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(IDC_ITEMS));
    if (!list || !m_work) return;
    // Selecting the current row below raises the row-change signal, which must not run the item
    // switch while the list is being filled.
    m_bLoading = true;
    for (int i = 0; i < ITEM_COUNT && i < list->GetCount(); ++i) {
        QListWidgetItem* it = list->item(i);
        const BYTE b = m_plistMap.m_by[plstDispByte(kPlstItems[i].bit)];
        // An undefined switch gets the third check state. The other items lose the tristate flag,
        // so the user can only turn them on or off.
        if (b & 0x80) {
            it->setFlags(it->flags() | Qt::ItemIsUserTristate);
            list->SetCheck(i, 2);
        } else {
            it->setFlags(it->flags() & ~Qt::ItemIsUserTristate);
            list->SetCheck(i, (m_work->m_byDisp & kPlstItems[i].bit) ? 1 : 0);
        }
    }
    list->SetCurSel(m_nCurItem);
    m_bLoading = false;
}

// Counterpart of loadChecks. Each check that is on or off goes into its display bit and marks that
// bit's map byte as set.
void CPdlgTvPlst::storeChecks() {
    auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(IDC_ITEMS));
    if (!list || !m_work) return;
    for (int i = 0; i < ITEM_COUNT && i < list->GetCount(); ++i) {
        const int check = list->GetCheck(i);
        // The third state means that the switch is still undefined, so both the display bit and
        // the map byte are left alone.
        if (check != 0 && check != 1) continue;
        const BYTE bit = kPlstItems[i].bit;
        // Only the item's own bit changes: with bit 0x04, checking turns 0x03 into 0x07 and
        // unchecking turns 0x07 back into 0x03.
        m_work->m_byDisp = check ? BYTE(m_work->m_byDisp | bit) : BYTE(m_work->m_byDisp & ~bit);
        m_plistMap.m_by[plstDispByte(bit)] |= 0x01;
    }
}

// ---- rows and columns

void CPdlgTvPlst::showColumn(int col) {
    // Sets the transfer values only, so the caller has to run showLoaded afterwards to make them
    // visible. A column out of range changes nothing, and m_nCurCol then keeps its old value.
    if (!m_work || col < 0 || col >= m_work->ckGetColCn()) return;
    const tagZlPLISTCOL* c = m_work->ckGetCol(col);
    num(IDC_COLWIDTH) = kiRound(c->m_dWidth, CKUi::sm_nDecL);
    // The combo boxes have four entries, so an alignment above 3 is shown as the first one.
    sel(IDC_TITLEALIGN) = c->m_byTitleAlign <= 3 ? c->m_byTitleAlign : 0;
    sel(IDC_PARTSALIGN) = c->m_byValueAlign <= 3 ? c->m_byValueAlign : 0;
    // From here on storeColumn writes to this column, so the index must change together with the
    // values.
    m_nCurCol = col;
    tvui::ComboBoxSetCurSel(GetDlgItem(IDC_COLNO), col);
}

// Writes to m_nCurCol, the column the controls were loaded from, and not to the one now selected
// in the combo box. The caller must have run UpdateData(TRUE) so that the values are current.
// Fields still undefined are skipped and keep what the column holds.
void CPdlgTvPlst::storeColumn(CZlPlistMap& map) {
    if (!m_work || map.ckIsColDisable() || m_work->ckGetColCn() < 1) return;
    if (m_nCurCol < 0 || m_nCurCol >= m_work->ckGetColCn()) return;
    tagZlPLISTCOL* c = m_work->ckGetCol(m_nCurCol);
    bool any = false;
    if (!isUndef(IDC_TITLEALIGN) && sel(IDC_TITLEALIGN) >= 0) {
        c->m_byTitleAlign = BYTE(sel(IDC_TITLEALIGN));
        any = true;
    }
    if (!isUndef(IDC_PARTSALIGN) && sel(IDC_PARTSALIGN) >= 0) {
        c->m_byValueAlign = BYTE(sel(IDC_PARTSALIGN));
        any = true;
    }
    if (!isUndef(IDC_COLWIDTH)) {
        writeLength(IDC_COLWIDTH, num(IDC_COLWIDTH), c->m_dWidth);
        // Clearing the flag after the store means that it then reports only edits made since.
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_COLWIDTH))) e->SetModify(FALSE);
        any = true;
    }
    // One map byte stands for all the columns, so storing a single field of one column marks it as
    // set.
    if (any) map.m_byCol |= 0x01;
}

// With load set, shows the row heights and the first column; otherwise stores them and the column
// on display. A store returns 0 when nothing was written and also when UpdateData rejects an
// entry.
int CPdlgTvPlst::kUpdataData1(int load, CZlPlistMap& map) {
    if (!GetDlgItem(IDC_COLNO) || !m_work) return 0;
    const std::pair<int, int> heights[] = {{IDC_TITLEH, CZlPlistMap::TITLEH}, {IDC_PARTSH, CZlPlistMap::PITCH}};
    const bool noCols = map.ckIsColDisable() || m_work->ckGetColCn() < 1;
    if (load) {
        m_bLoading = true;
        num(IDC_TITLEH) = num(IDC_PARTSH) = num(IDC_COLWIDTH) = 0.0;
        sel(IDC_TITLEALIGN) = sel(IDC_PARTSALIGN) = -1;
        // Until showColumn has run no column is current, and storeColumn then refuses to write.
        // With no usable columns this stays so.
        m_nCurCol = -1;
        for (const auto& [id, byte] : heights) {
            const BYTE b = map.m_by[byte];
            setUndef(id, plstUndef(b));
            // A height that does not apply keeps the 0 set above, and its edit is switched off by
            // the next line.
            if (!(b & 0x40)) num(id) = byte == CZlPlistMap::TITLEH ? m_work->m_dTitleH : m_work->m_dPitch;
            setApplicable(id, !(b & 0x40));
        }
        auto* colNo = qobject_cast<QComboBox*>(GetDlgItem(IDC_COLNO));
        if (noCols) {
            for (int id : {IDC_COLNO, IDC_COLWIDTH, IDC_TITLEALIGN, IDC_PARTSALIGN}) EnableDlgItem(UINT(id), FALSE);
        } else {
            if (colNo) {
                colNo->clear();
                for (int i = 1; i <= m_work->ckGetColCn(); ++i) colNo->addItem(QString::number(i));
            }
            for (int id : {IDC_COLNO, IDC_TITLEALIGN, IDC_PARTSALIGN}) EnableDlgItem(UINT(id), TRUE);
            // The lock concerns the width alone; the column's alignments stay editable.
            EnableDlgItem(UINT(IDC_COLWIDTH), m_bLockColWidth ? FALSE : TRUE);
            // The columns share one map byte, so their three fields are undefined or defined
            // together.
            const bool undef = plstUndef(map.m_byCol);
            for (int id : {IDC_COLWIDTH, IDC_TITLEALIGN, IDC_PARTSALIGN}) setUndef(id, undef);
            showColumn(0);
        }
        showLoaded();
        m_bLoading = false;
        return 1;
    }
    if (!UpdateData(TRUE)) return 0;
    int wrote = 0;
    for (const auto& [id, byte] : heights) {
        BYTE& b = map.m_by[byte];
        if (b & 0x40) continue;
        const bool defined = !isUndef(id);
        if (defined) {
            double& field = byte == CZlPlistMap::TITLEH ? m_work->m_dTitleH : m_work->m_dPitch;
            wrote |= writeLength(id, num(id), field);
            if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetModify(FALSE);
        }
        // A field given a value gets bit 0x01, turning 0x80 into 0x81; one still undefined loses
        // it, so it is shown as undefined again at the next load.
        b = defined ? BYTE(b | 0x01) : BYTE(b & ~0x01);
    }
    if (!noCols) {
        const BYTE before = map.m_byCol;
        storeColumn(map);
        wrote |= map.m_byCol != before ? 1 : 0;
    }
    return wrote;
}

void CPdlgTvPlst::OnSelchangeCbPlstColno() {
    // At this point the combo box already shows the new column while the edits still hold the old
    // one's values. These are read and stored under m_nCurCol first, and only then is the new
    // column loaded.
    if (!m_work || m_bLoading) return;
    const int col = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_COLNO));
    if (col == m_nCurCol || col < 0) return;
    // With an invalid entry the switch is refused and the combo box goes back to the column whose
    // values are still on show.
    if (!UpdateData(TRUE)) {
        tvui::ComboBoxSetCurSel(GetDlgItem(IDC_COLNO), m_nCurCol);
        return;
    }
    storeColumn(m_plistMap);
    m_bLoading = true;
    showColumn(col);
    showLoaded();
    m_bLoading = false;
}

// ---- the items

void CPdlgTvPlst::Enable_TextSetting() {
    // Of each pair only the edit that belongs to the current item is shown and enabled, so
    // m_nCurItem must be set first. Fields that do not apply to the item are sorted out later by
    // the font loading and applyItemFontRule.
    const bool title = m_nCurItem == ITEM_TITLE;
    const std::pair<int, int> pairs[] = {{IDC_THEIGHT, IDC_PHEIGHT}, {IDC_TWIDTH, IDC_PWIDTH}, {IDC_TCHARSP, IDC_PCHARSP},
                                         {IDC_TLINESP, IDC_PLINESP}, {IDC_TSLANT, IDC_PSLANT}};
    for (const auto& [t, p] : pairs) {
        ShowDlgItem(UINT(t), title ? TRUE : FALSE);
        ShowDlgItem(UINT(p), title ? FALSE : TRUE);
        EnableDlgItem(UINT(title ? t : p), TRUE);
    }
    for (int id : {IDC_IFONT, IDC_IBOLD, IDC_IITALIC}) EnableDlgItem(UINT(id), TRUE);
}

void CPdlgTvPlst::Disable_TextSetting() {
    // Visibility is left as it was: for a line item the edits last shown stay in place, greyed
    // out.
    for (int id : {IDC_IFONT, IDC_IBOLD, IDC_IITALIC}) EnableDlgItem(UINT(id), FALSE);
    for (int id : kPlstTextIds) EnableDlgItem(UINT(id), FALSE);
}

// Loads the current item from the copies. The colour box is set at once, but pen, line type and
// font values only reach the transfer values, so the caller still has to push those to the
// controls.
void CPdlgTvPlst::SetItemValue() {
    if (!m_work) return;
    const PlstItemFields f = plstItemFields(m_nCurItem, *m_work, m_attr, m_plistMap, m_attrMap);
    if (!f.colour) return;
    const bool text = m_nCurItem == ITEM_TITLE || m_nCurItem == ITEM_PARTS;
    if (text) {
        Enable_TextSetting();
        EnableDlgItem(UINT(IDC_ILTYPE), FALSE);
        const bool title = m_nCurItem == ITEM_TITLE;
        const auto& rows = plstFontRows(title);
        loadFontGroup(title ? m_work->m_fontTitle : m_work->m_fontValue, title ? m_plistMap.m_mapTitle : m_plistMap.m_mapValue,
                      rows);
    } else {
        Disable_TextSetting();
        EnableDlgItem(UINT(IDC_ILTYPE), TRUE);
        const BYTE b = *f.ltypeMap;
        setUndef(IDC_ILTYPE, plstUndef(b));
        // Line types and pens are stored counting from 1 and listed from 0: a stored 1 selects
        // entry 0. An entry of -1 leaves the box blank when the field does not apply.
        sel(IDC_ILTYPE) = (b & 0x40) ? -1 : int(*f.ltype) - 1;
        setApplicable(IDC_ILTYPE, !(b & 0x40));
    }
    auto* colour = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ICOLOR));
    if (colour) {
        const BYTE b = *f.colourMap;
        // The colour is a whole MCOLOR and not a list index, so it is handed to the widget itself.
        colour->SetMColor((b & 0x40) ? CkColorComboBox::UndefColor() : *f.colour);
        colour->SetUndefState(plstUndef(b) ? TRUE : FALSE);
        colour->setEnabled(!(b & 0x40));
    }
    const BYTE pb = *f.penMap;
    setUndef(IDC_IPEN, plstUndef(pb));
    sel(IDC_IPEN) = (pb & 0x40) ? -1 : int(*f.pen) - 1;
    setApplicable(IDC_IPEN, !(pb & 0x40));
}

// Counterpart of SetItemValue, to be called after UpdateData(TRUE). A field is written only when
// it is defined, applies and has a selection; its map byte is then marked as set. With pen entry 2
// the copy gets pen 3 and a map byte of 0x80 becomes 0x81.
int CPdlgTvPlst::GetItemValue() {
    if (!m_work || m_nCurItem < 0 || m_nCurItem >= ITEM_COUNT) return 0;
    const PlstItemFields f = plstItemFields(m_nCurItem, *m_work, m_attr, m_plistMap, m_attrMap);
    int wrote = 0;
    if (auto* colour = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ICOLOR));
        colour && !colour->IsUnDefState() && !(*f.colourMap & 0x40)) {
        const MCOLOR c = colour->GetMColor();
        if (!CkColorComboBox::IsUndefColor(c)) {
            *f.colour = c;
            *f.colourMap |= 0x01;
            wrote = 1;
        }
    }
    if (!isUndef(IDC_IPEN) && !(*f.penMap & 0x40) && sel(IDC_IPEN) >= 0) {
        *f.pen = BYTE(sel(IDC_IPEN) + 1);
        *f.penMap |= 0x01;
        wrote = 1;
    }
    // The null test comes first because a text item has no line-type map byte to look at either.
    if (f.ltype && !isUndef(IDC_ILTYPE) && !(*f.ltypeMap & 0x40) && sel(IDC_ILTYPE) >= 0) {
        *f.ltype = BYTE(sel(IDC_ILTYPE) + 1);
        // The frame's line type is the attribute's too.
        if (m_nCurItem == ITEM_FRAME) m_attr.m_byLType = *f.ltype;
        *f.ltypeMap |= 0x01;
        wrote = 1;
    }
    if (m_nCurItem == ITEM_TITLE || m_nCurItem == ITEM_PARTS) {
        const bool title = m_nCurItem == ITEM_TITLE;
        storeFontGroup(title ? m_work->m_fontTitle : m_work->m_fontValue, title ? m_plistMap.m_mapTitle : m_plistMap.m_mapValue,
                       plstFontRows(title));
        wrote = 1;
    }
    return wrote;
}

// Entry 0 of the font list is treated as the stroke font, which takes slant and character spacing
// but no bold or italic; the other fonts are the reverse. Width is open to the stroke font, and to
// the others only when the environment setting is not zero. The selection is read from the combo
// box itself, so this has to run after the values have been shown.
void CPdlgTvPlst::applyItemFontRule() {
    if (m_nCurItem != ITEM_TITLE && m_nCurItem != ITEM_PARTS) return;
    const bool title = m_nCurItem == ITEM_TITLE;
    const bool stroke = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_IFONT)) == 0;
    const bool winWidth = m_pZlBase && m_pZlBase->ckGetCZlEnv()->kGetEnvWinFontWd() != 0;
    // A field ruled out by its map byte is skipped, so that the font rule cannot switch it on
    // again.
    auto enable = [this](int id, bool on) {
        if (isApplicable(id)) EnableDlgItem(UINT(id), on ? TRUE : FALSE);
    };
    enable(IDC_IBOLD, !stroke);
    enable(IDC_IITALIC, !stroke);
    enable(title ? IDC_TSLANT : IDC_PSLANT, stroke);
    enable(title ? IDC_TCHARSP : IDC_PCHARSP, stroke);
    enable(title ? IDC_TWIDTH : IDC_PWIDTH, stroke || winWidth);
    enable(title ? IDC_THEIGHT : IDC_PHEIGHT, true);
    enable(title ? IDC_TLINESP : IDC_PLINESP, true);
}

void CPdlgTvPlst::OnSelchangeCbPlstFont() { applyItemFontRule(); }

// Loads or stores the item m_nCurItem points to. The map argument is not used: SetItemValue and
// GetItemValue work on m_plistMap.
int CPdlgTvPlst::kUpdataData2(int load, CZlPlistMap&) {
    if (!GetDlgItem(IDC_COLNO) || !m_work) return 0;
    if (load) {
        m_bLoading = true;
        if (auto* colour = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ICOLOR))) colour->SetMColor(CkColorComboBox::UndefColor());
        // Clears what the previous item left behind, since SetItemValue does not set every field
        // for every item; a text item, for one, sets no line type.
        for (int id : {IDC_IFONT, IDC_IPEN, IDC_ILTYPE, IDC_IITALIC, IDC_IBOLD}) sel(id) = -1;
        for (int id : kPlstTextIds) num(id) = 0.0;
        SetItemValue();
        showLoaded();
        // Has to follow showLoaded, because it looks at the font the combo box now shows.
        applyItemFontRule();
        m_bLoading = false;
        return 1;
    }
    if (!UpdateData(TRUE)) return 0;
    return GetItemValue();
}

// The controls still hold the old item's values here. They must go into the copies before
// m_nCurItem changes, or they would be stored under the newly chosen item.
void CPdlgTvPlst::OnSelchangeLbPlstSelect() {
    auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(IDC_ITEMS));
    if (!list || !m_work) return;
    const int item = list->GetCurSel();
    if (item < 0 || item == m_nCurItem) return;
    if (!UpdateData(TRUE)) {
        // An invalid entry keeps the user on the old item. Putting the row back raises the
        // row-change signal again, hence the guard.
        m_bLoading = true;
        list->SetCurSel(m_nCurItem);
        m_bLoading = false;
        return;
    }
    GetItemValue();
    m_nCurItem = item;
    kUpdataData2(1, m_plistMap);
}

// ---- other settings

int CPdlgTvPlst::kUpdataData3(int load, CZlPlistMap& map) {
    // Handles the settings that belong to the table as a whole: title position, base point, angle,
    // real or construction mode, construction colour and layer.
    if (!GetDlgItem(IDC_COLNO) || !m_work) return 0;
    auto* layer = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (load) {
        m_bLoading = true;
        const BYTE pb = map.m_by[CZlPlistMap::TITLEBOTTOM], bb = map.m_by[CZlPlistMap::PLACE];
        // The title font's direction stands for the whole table; the store step copies it to the
        // parts font.
        const BYTE rb = map.m_mapTitle.m_by[_CZlFontMap::DIR];
        setUndef(IDC_TITLEPLACE, plstUndef(pb));
        sel(IDC_TITLEPLACE) = (pb & 0x40) ? -1 : (m_work->m_byTitleBottom ? 1 : 0);
        setApplicable(IDC_TITLEPLACE, !(pb & 0x40));
        setUndef(IDC_BASEPT, plstUndef(bb));
        sel(IDC_BASEPT) = (bb & 0x40) ? -1 : int(m_work->m_byPlace) - 1;
        setApplicable(IDC_BASEPT, !(bb & 0x40));
        setUndef(IDC_ROTATE, plstUndef(rb));
        num(IDC_ROTATE) = (rb & 0x40) ? 0.0 : plstRotationShown(m_work->m_fontTitle);
        setApplicable(IDC_ROTATE, !(rb & 0x40));

        const BYTE mb = m_attrMap.m_by[_CZlEntAttrMAP::CLINE], cb = m_attrMap.m_by[_CZlEntAttrMAP::COLORC];
        setUndef(IDC_MODE, plstUndef(mb));
        sel(IDC_MODE) = (mb & 0x40) ? -1 : ((m_attr.m_wFlag & _CZlEntAttr::CLINE) ? 1 : 0);
        setApplicable(IDC_MODE, !(mb & 0x40));
        setUndef(IDC_VCOLOR, plstUndef(cb));
        // The construction colours are stored from 17 upwards and listed from 0, so a stored 20
        // selects entry 3. The store step adds the 17 back.
        sel(IDC_VCOLOR) = (cb & 0x40) ? -1 : int(m_attr.m_byColorC) - 17;
        if (layer) {
            layer->setMinimumHeight(GetDlgItem(IDC_COLNO) ? GetDlgItem(IDC_COLNO)->sizeHint().height() : 0);
            if (m_pZlBase) {
                CZlPicInfo* info = m_pZlBase->ckGetCZlPicInfo();
                layer->SetLayerInf(CZlPicInfo::kLayerCn, info->m_layers, info->ckGetDefLayer() - 1, 1);
            } else {
                layer->SetLayerInf(CZlPicInfo::kLayerCn, nullptr, -1, 1);
            }
        }
        showLoaded();
        const BYTE lb = m_attrMap.m_by[_CZlEntAttrMAP::LAYER];
        if (layer) {
            // Layers are stored counting from 1. The entry is remembered so that
            // OnSelchangeCbLayer can return to it after an invalid text.
            m_nLayerLoaded = (lb & 0x40) ? -1 : int(m_attr.m_wLayer) - 1;
            tvui::ComboBoxSetCurSel(layer, m_nLayerLoaded);
            layer->SetUndef(plstUndef(lb) ? TRUE : FALSE);
            layer->setEnabled(!(lb & 0x40));
        }
        // Whether the construction colour can be used depends on the mode, which is read from its
        // combo box and so must be on show by now.
        OnSelchangeCbPlstMode();
        m_bLoading = false;
        return 1;
    }
    if (!UpdateData(TRUE)) return 0;
    int wrote = 0;
    {
        const bool defined = !isUndef(IDC_ROTATE);
        BYTE& tb = map.m_mapTitle.m_by[_CZlFontMap::DIR];
        BYTE& vb = map.m_mapValue.m_by[_CZlFontMap::DIR];
        if (defined && !(tb & 0x40)) {
            // Written only when the shown angle differs from the stored one shown the same way,
            // so an untouched direction keeps its full precision.
            if (num(IDC_ROTATE) != plstRotationShown(m_work->m_fontTitle)) {
                const double rad = num(IDC_ROTATE) * kPlstDegToRad;
                m_work->m_fontTitle.m_vtDir = {std::cos(rad), std::sin(rad)};
                wrote = 1;
            }
            // Done even when the angle was not touched, so that both fonts end up with the same
            // direction.
            m_work->m_fontValue.m_vtDir = m_work->m_fontTitle.m_vtDir;
        }
        // Both fonts' map bytes follow the one angle entry, so the two directions are marked as
        // set or undefined together.
        tb = defined ? BYTE(tb | 0x01) : BYTE(tb & ~0x01);
        vb = defined ? BYTE(vb | 0x01) : BYTE(vb & ~0x01);
    }
    const std::pair<int, int> combos[] = {{IDC_TITLEPLACE, CZlPlistMap::TITLEBOTTOM}, {IDC_BASEPT, CZlPlistMap::PLACE}};
    for (const auto& [id, byte] : combos) {
        BYTE& b = map.m_by[byte];
        const bool defined = !isUndef(id) && sel(id) >= 0;
        if (defined && !(b & 0x40)) {
            if (id == IDC_TITLEPLACE) m_work->m_byTitleBottom = BYTE(sel(id));
            else m_work->m_byPlace = BYTE(sel(id) + 1);
            wrote = 1;
        }
        b = defined ? BYTE(b | 0x01) : BYTE(b & ~0x01);
    }
    BYTE& cb = m_attrMap.m_by[_CZlEntAttrMAP::COLORC];
    if (!(cb & 0x40) && !isUndef(IDC_VCOLOR) && sel(IDC_VCOLOR) >= 0) {
        m_attr.m_byColorC = BYTE(sel(IDC_VCOLOR) + 17);
        cb |= 0x01;
        wrote = 1;
    }
    BYTE& mb = m_attrMap.m_by[_CZlEntAttrMAP::CLINE];
    if (!(mb & 0x40) && !isUndef(IDC_MODE) && sel(IDC_MODE) >= 0) {
        // The second entry sets the CLINE flag and the first clears it; the other flags in the
        // word are kept.
        m_attr.m_wFlag = sel(IDC_MODE) ? WORD(m_attr.m_wFlag | _CZlEntAttr::CLINE) : WORD(m_attr.m_wFlag & ~_CZlEntAttr::CLINE);
        mb |= 0x01;
        wrote = 1;
    }
    BYTE& lb = m_attrMap.m_by[_CZlEntAttrMAP::LAYER];
    if (layer && !(lb & 0x40) && !layer->GetUndef()) {
        const int entry = tvui::ComboBoxGetCurSel(layer);
        // With no entry selected the stored layer and its map byte stay as they are.
        if (entry >= 0) {
            m_attr.m_wLayer = WORD(entry + 1);
            lb |= 0x01;
            wrote = 1;
        }
    }
    return wrote;
}

// The construction colour can be chosen only while the second mode entry is selected. An undefined
// mode counts as no entry, so it disables the colour too.
void CPdlgTvPlst::OnSelchangeCbPlstMode() {
    auto* mode = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_MODE));
    if (!mode) return;
    const int entry = mode->IsUnDefState() ? -1 : tvui::ComboBoxGetCurSel(mode);
    if (!(m_attrMap.m_by[_CZlEntAttrMAP::COLORC] & 0x40)) EnableDlgItem(UINT(IDC_VCOLOR), entry == 1 ? TRUE : FALSE);
}

// Serves both a pick from the list and a text typed into the box.
void CPdlgTvPlst::OnSelchangeCbLayer() {
    auto* layer = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (!layer || m_bLoading) return;
    const QString text = layer->currentText().trimmed();
    const int current = tvui::ComboBoxGetCurSel(layer);
    // When the text is that of the selected entry there is nothing to interpret, and the entry
    // becomes the one to fall back on.
    if (current >= 0 && layer->itemText(current) == text) {
        m_nLayerLoaded = current;
        return;
    }
    // A typed "L12" or "12" selects entry 11. The result 0 for an unreadable text fails the range
    // test just as a number that is too high does.
    const int n = _kTypedLayerNumber(text);
    if (n >= 1 && n <= CZlPicInfo::kLayerCn) {
        tvui::ComboBoxSetCurSel(layer, n - 1);
        layer->SetUndef(FALSE);
        m_nLayerLoaded = n - 1;
        return;
    }
    ZilMessageBoxC(_ZilGetMessage(2116), layer, MB_ICONEXCLAMATION);
    // After the message the box returns to the last accepted entry, which is -1, no selection,
    // when the layer did not apply at load.
    tvui::ComboBoxSetCurSel(layer, m_nLayerLoaded);
}

BOOL CPdlgTvPlst::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        // The layer box is also handled when it loses the focus, because typing a text does not
        // select an entry.
        if (id == UINT(IDC_LAYER) && (code == int(CBN_SELCHANGE) || code == int(CBN_KILLFOCUS))) {
            OnSelchangeCbLayer();
            return TRUE;
        }
        if (code == int(CBN_SELCHANGE)) {
            switch (id) {
            case IDC_COLNO: OnSelchangeCbPlstColno(); return TRUE;
            case IDC_IFONT: OnSelchangeCbPlstFont(); return TRUE;
            case IDC_MODE: OnSelchangeCbPlstMode(); return TRUE;
            default: break;
            }
        }
    }
    return CPdlgStyBase::OnCmdMsg(id, code, cmdUI);
}

// ---- OK, style load, reset

void CPdlgTvPlst::ckStoreResult() {
    // Runs every store step on the copies before anything reaches the caller, so the caller's
    // values and maps change together at the end. The column and item on show are stored here too;
    // those shown earlier were stored when the user left them.
    if (!ckHasRecords() || !m_work) return;
    kUpdataData1(0, m_plistMap);
    kUpdataData2(0, m_plistMap);
    kUpdataData3(0, m_plistMap);
    storeChecks();
    // The table part, the columns and the fonts of the copy; the caller's entity keeps the rest.
    static_cast<tagZlPLIST&>(*m_pPlist) = static_cast<const tagZlPLIST&>(*m_work);
    m_pPlist->ckSetCols(m_work->m_cols);
    m_pPlist->m_fontTitle = m_work->m_fontTitle;
    m_pPlist->m_fontValue = m_work->m_fontValue;
    *m_pAttr = m_attr;
    *m_pAttrMap = m_attrMap;
    *m_pPlistMap = m_plistMap;
}

void CPdlgTvPlst::OnStyleReset() {
    // Starts again from the caller's records, which are unchanged as long as ckStoreResult has not
    // run. The current list item stays selected, while the column display returns to the first
    // column.
    if (!ckHasRecords()) return;
    takeCopies();
    // The discarded entries must not count as edits any more, so their modify flags are cleared
    // before the loading.
    for (int id : {IDC_COLWIDTH, IDC_TITLEH, IDC_PARTSH})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetModify(FALSE);
    loadChecks();
    kUpdataData1(1, m_plistMap);
    kUpdataData2(1, m_plistMap);
    kUpdataData3(1, m_plistMap);
}

// Takes over a style file's settings by putting them through the controls, so the same rules on
// fonts and on fields that do not apply hold as for the user's own input. A negative result from
// readStyleFile leaves everything as it was.
void CPdlgTvPlst::OnStyleLoad() {
    m_bLoadAll = 0;
    if (!ckHasRecords() || !m_work || !m_pZlBase) return;
    // Brings the typed entries into the transfer values first, because UpdateData(kLoad) further
    // down writes those values back to the controls.
    if (!UpdateData(TRUE)) return;
    CZlDef def;
    const int read = readStyleFile(kPlstFamily, def, 1);
    if (read < 0) return;
    // kUpdataData3 does not store a title position, base point or angle that is undefined, so
    // these states must go before the file's values are put in.
    for (int id : {IDC_TITLEPLACE, IDC_BASEPT, IDC_ROTATE, IDC_IFONT, IDC_IPEN, IDC_ILTYPE, IDC_IBOLD, IDC_IITALIC})
        setUndef(id, false);
    for (int id : kPlstTextIds) setUndef(id, false);
    if (auto* colour = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ICOLOR))) colour->SetUndefState(FALSE);
    // Only this result also takes the file's mode and construction colour; with a positive one
    // both stay as they are.
    if (read == 0) {
        // The file's mode counts from 1 and the list from 0.
        sel(IDC_MODE) = def.ckGetDefRCmode() - 1;
        sel(IDC_VCOLOR) = int(def.ckGetDefColorC()) - 17;
        setUndef(IDC_MODE, false);
        setUndef(IDC_VCOLOR, false);
        showLoaded();
        OnSelchangeCbPlstMode();
        kUpdataData3(0, m_plistMap);
    }
    ZlDefPList& d = *def.ckGetDefPList();
    // Title position, base point and angle stay in the controls for now; kUpdataData3 moves them
    // into the copies when the result is stored.
    sel(IDC_TITLEPLACE) = d.titleBottom() ? 1 : 0;
    sel(IDC_BASEPT) = int(d.placement()) - 1;
    // The file holds the angle in radians. It is rounded and wrapped as in plstRotationShown:
    // about -1.5708 becomes -90 and is shown as 270.
    double deg = kiRound(d.m_font[0].m_dVal[5] * kPlstRadToDeg, std::min(CKUi::sm_nDecA, 9));
    if (deg < 0) deg += 360.0;
    num(IDC_ROTATE) = deg;
    showLoaded();

    auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(IDC_ITEMS));
    const int previous = m_nCurItem;
    // Each item in turn is made current, loaded, overwritten with the file's values and stored,
    // since all of them share one set of controls. The user's own item is set again after the
    // loop.
    for (int item = 0; item < ITEM_COUNT; ++item) {
        m_nCurItem = item;
        m_bLoading = true;
        if (list) {
            QListWidgetItem* it = list->item(item);
            // The file gives a definite on or off, so the third state is removed and storeChecks
            // will then accept every item.
            if (it) it->setFlags(it->flags() & ~Qt::ItemIsUserTristate);
            list->SetCheck(item, (d.display() & kPlstItems[item].bit) ? 1 : 0);
        }
        m_bLoading = false;
        // Has to come before the file's values, which it would otherwise overwrite with the
        // copy's. It also sets up which fields apply to this item, and the tests below depend on
        // that.
        SetItemValue();
        MCOLOR colour;
        int pen = 1, ltype = 0;
        switch (item) {
        case ITEM_RULE: colour = d.ruleColour(); pen = d.rulePen(); ltype = d.ruleLType(); break;
        case ITEM_BOUND: colour = d.boundColour(); pen = d.boundPen(); ltype = d.boundLType(); break;
        case ITEM_FRAME: colour = d.frameColour(); pen = d.framePen(); ltype = d.frameLType(); break;
        case ITEM_TITLE: colour = d.titleColour(); pen = d.titlePen(); break;
        default: colour = d.valueColour(); pen = d.valuePen(); break;
        }
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ICOLOR))) {
            c->SetUndefState(FALSE);
            if (c->isEnabled()) c->SetMColor(colour);
        }
        if (isApplicable(IDC_IPEN)) sel(IDC_IPEN) = pen - 1;
        // The type stays 0 for the two text items, which have none, so the line-type box is then
        // left alone.
        if (ltype > 0 && isApplicable(IDC_ILTYPE)) sel(IDC_ILTYPE) = ltype - 1;
        if (item == ITEM_TITLE || item == ITEM_PARTS) {
            const ZlDefPListFont& df = d.m_font[item == ITEM_TITLE ? 0 : 1];
            _CZlFont& font = item == ITEM_TITLE ? m_work->m_fontTitle : m_work->m_fontValue;
            const bool title = item == ITEM_TITLE;
            // The font number in the file is not used as it stands: ckFontL2G turns it into the
            // number that the font list and the copy use.
            const int global = m_pZlBase->ckFontL2G(int16_t(df.m_dwV));
            // Font, bold, italic and slant go into the copy directly as well as into the controls;
            // the sizes and spacings are passed on through the controls, rounded to the length
            // decimals.
            font.m_iFont = global;
            // A file value of 2 means on for bold and italic alike; any other value switches the
            // attribute off.
            if (df.m_byE[0] == 2) font._ckSetBoldTextOn();
            else font._ckSetBoldTextOff();
            if (df.m_byE[1] == 2) font._ckSetItalicTextOn();
            else font._ckSetItalicTextOff();
            font.m_dSlant = df.m_dVal[4];
            sel(IDC_IFONT) = global;
            sel(IDC_IBOLD) = df.m_byE[0] == 2 ? 1 : 0;
            sel(IDC_IITALIC) = df.m_byE[1] == 2 ? 1 : 0;
            num(title ? IDC_TSLANT : IDC_PSLANT) = _kStyAngDeg(df.m_dVal[4]);
            num(title ? IDC_THEIGHT : IDC_PHEIGHT) = kiRound(df.m_dVal[0], CKUi::sm_nDecL);
            num(title ? IDC_TWIDTH : IDC_PWIDTH) = kiRound(df.m_dVal[1], CKUi::sm_nDecL);
            num(title ? IDC_TCHARSP : IDC_PCHARSP) = kiRound(df.m_dVal[2], CKUi::sm_nDecL);
            num(title ? IDC_TLINESP : IDC_PLINESP) = kiRound(df.m_dVal[3], CKUi::sm_nDecL);
        }
        // The font rule reads the combo box itself, so the new values must be on show before it
        // runs and before GetItemValue stores the item.
        UpdateData(CDataExchange::kLoad);
        applyItemFontRule();
        GetItemValue();
    }
    // The checks now hold the file's switches.
    storeChecks();
    m_nCurItem = previous;
    if (list) {
        m_bLoading = true;
        list->SetCurSel(previous);
        m_bLoading = false;
    }
    // The loop has left the shared controls on the last item, so they are loaded again for the one
    // the user had selected.
    kUpdataData2(1, m_plistMap);
}
