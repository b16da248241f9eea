/*
 * Edits dimension styles in two dialog forms: a plain one, and one with an extra group for
 * colours, pens, layer and line mode. A row table ties the controls of groups 2 to 5 to a map byte
 * and a conversion, so one routine both loads and stores them; the font group goes through the
 * base class. Opening the dialog loads records and maps into the controls and keeps a copy of the
 * maps for reset. Loading a style file changes controls and pending attributes, while the caller's
 * records are written from ckStoreResult. In the maps 0x40 means not applicable, 0x80 undefined
 * and 0x01 given.
 */
#include "ui/dialogs/sty_dim_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
#include "db/core/str_util.h"
#include "res/zil_res.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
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
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace stydlg;

namespace {

// A double holds whole numbers exactly up to about 9e15, so a length at this limit still keeps its
// units digit.
constexpr double kDimLenMax = 1e15;
constexpr int kDimEditKind = QNEDIT_KIND_DOUBLE;

// How a control of groups 2 to 5 maps onto its field.
enum class DimConv { Real, Angle, Index, Inverted, LeadTerm, ByteNum, Space, Scale };

// One control and its field. The byte is at once the index into the map and the key for dimReal or
// dimByte, so a row's conversion must suit the accessor: Real and Angle need a byte that dimReal
// knows, the index and number kinds one from 12 to 33. Space and Scale reach their fields by name.
struct DimRow {
    int id;
    int group;
    int byte;
    DimConv conv;
};

using D = CPdlgStyDim;
// A control without a row here is neither loaded nor stored. Byte 2, the spacing delta, has no row
// because the spacing edit serves bytes 1 and 2 together; bytes 12, 16, 18 and 27 to 30 have a
// field but no control.
constexpr DimRow kDimRows[] = {
    {D::IDC_SPACE, 2, 1, DimConv::Space},         {D::IDC_DIMDIST, 2, 0, DimConv::Real},
    {D::IDC_OVERSHOOT, 2, 3, DimConv::Real},      {D::IDC_SHAFT, 2, 10, DimConv::Real},
    {D::IDC_SHIFTLEN, 2, 5, DimConv::Real},       {D::IDC_SHIFTHGT, 2, 6, DimConv::Real},
    {D::IDC_OBLIQUE, 2, 4, DimConv::Angle},       {D::IDC_ARCTYPE, 2, 19, DimConv::Index},
    {D::IDC_SCALE, 3, 11, DimConv::Scale},        {D::IDC_DECIMALS, 3, 23, DimConv::ByteNum},
    {D::IDC_MOULD, 3, 26, DimConv::ByteNum},      {D::IDC_BREAK, 3, 9, DimConv::Real},
    {D::IDC_ZERODISP, 3, 24, DimConv::Inverted},  {D::IDC_GROUPMARK, 3, 25, DimConv::Index},
    {D::IDC_TERMDIR, 4, 22, DimConv::Inverted},   {D::IDC_LEADTERM, 4, 17, DimConv::LeadTerm},
    {D::IDC_TERM_L, 4, 13, DimConv::Index},       {D::IDC_TERM_R, 4, 14, DimConv::Index},
    {D::IDC_EXT_L, 4, 20, DimConv::Index},        {D::IDC_EXT_R, 4, 21, DimConv::Index},
    {D::IDC_TERMLEN, 4, 7, DimConv::Real},        {D::IDC_LEADTERMLEN, 4, 8, DimConv::Real},
    {D::IDC_NARROW, 4, 15, DimConv::Index},       {D::IDC_COORDLINE, 5, 31, DimConv::Index},
    {D::IDC_COORDFMT, 5, 32, DimConv::Index},     {D::IDC_COORDMARK, 5, 33, DimConv::Index},
    {D::IDC_COORDMARKH, 5, 34, DimConv::Real},
};

// The true rows are spacing, slant, italic and bold, the ones the font rule switches on and off.
// With the flag set, a value left in a control that the chosen font disables is not written into
// the font.
const CPdlgStyBase::FontRow kDimFontRows[] = {
    {CPdlgStyBase::IDC_FONT, _CZlFontMap::FONT, false},          {CPdlgStyBase::IDC_HEIGHT, _CZlFontMap::HEIGHT, false},
    {CPdlgStyBase::IDC_WIDTH, _CZlFontMap::WIDTH, false},        {CPdlgStyBase::IDC_CHARPITCH, _CZlFontMap::CHARPITCH, true},
    {CPdlgStyBase::IDC_LINEPITCH, _CZlFontMap::LINEPITCH, false}, {CPdlgStyBase::IDC_SLANT, _CZlFontMap::SLANT, true},
    {CPdlgStyBase::IDC_CLIP, _CZlFontMap::CLIP, false},          {CPdlgStyBase::IDC_ITALIC, _CZlFontMap::ITALIC, true},
    {CPdlgStyBase::IDC_BOLD, _CZlFontMap::BOLD, true},
};

// Address of the double behind a map byte. The exchange dereferences the result without a test, so
// a new Real or Angle row needs its case here first.
double* dimReal(CZlDimExAttr& a, int byte) {
    switch (byte) {
    case 0: return &a.m_dDimDistance;
    case 1: return &a.m_dSpacing;
    case 2: return &a.m_dSpacingDelta;
    case 3: return &a.m_dOvershoot;
    case 4: return &a.m_dSlantAngle;
    case 5: return &a.m_dShiftLineLength;
    case 6: return &a.m_dShiftLineHeight;
    case 7: return &a.m_dTermLength;
    case 8: return &a.m_dLeaderTermLength;
    case 9: return &a.m_dBreakValue;
    case 10: return &a.m_dShaftLength;
    case 11: return &a.m_dScale;
    case 34: return &a.m_dCoordMarkHeight;
    default: return nullptr;
    }
}

// Address of the BYTE behind a map byte, found by position through a table of member pointers.
BYTE* dimByte(CZlDimExAttr& a, int byte) {
    using A = CZlDimExAttr;
    // The order is fixed by the map: entry 0 belongs to byte 12, so byte 23 picks entry 11,
    // m_byDecimals. Inserting a field in the middle would shift the ones after it onto wrong
    // bytes.
    static constexpr BYTE A::*kFields[] = {
        &A::m_byKind,        &A::m_byTermStart,   &A::m_byTermEnd,     &A::m_byNarrowTerm, &A::m_byLeaderMode,
        &A::m_byLeaderTerm,  &A::m_byBreakOn,     &A::m_byArcLenType,  &A::m_byExtLineStart, &A::m_byExtLineEnd,
        &A::m_byTermInside,  &A::m_byDecimals,    &A::m_byZeroOmit,    &A::m_byGroupMark,  &A::m_byMouldDigits,
        &A::m_byFixedText,   &A::m_byChain,       &A::m_byTierNo,      &A::m_byMultiLine,  &A::m_byCoordDimLine,
        &A::m_byCoordFormat, &A::m_byCoordMark};
    // The 22 entries cover bytes 12 to 33. Outside them the result is null, which the exchange
    // does not test for.
    if (byte < 12 || byte > 33) return nullptr;
    return &(a.*kFields[byte - 12]);
}

// Leader terminator: the slash (2) is not offered.
int leadTermEntry(int stored) { return stored > 1 ? stored - 1 : stored; }
// Inverse of leadTermEntry over the list's four entries: 0, 1, 2, 3 are stored as 0, 1, 3, 4, and
// a stored 3 or 4 comes back as entry 2 or 3.
int leadTermStored(int entry) { return entry < 2 ? entry : entry + 1; }

} // namespace

// Formats with six decimals and then trims: 12.5 becomes "12.500000" and then "12.5", while 100
// becomes "100.000000", "100." and at last "100". Anything that rounds to zero at six decimals
// gives "0".
QString _kStyOmitZeroText(double value) {
    QString text = QString::asprintf("%f", value);
    // Trimming needs the decimal point as its stop; without one the loop would eat the zeros of a
    // whole number and turn 100 into 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        // Once the zeros are gone a whole number still ends in its point, which goes too.
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

QString _kDimScaleText(const CZlDimExAttr& attr) {
    const char* s = attr.m_szScale;
    // The length is capped at the field size, so a field filled to its last byte without a
    // terminator is not read past its end.
    return muStrA2U(QByteArrayView(s, qsizetype(strnlen(s, CZlDimExAttr::kScaleTextBytes))));
}

// Writes the scale text into the fixed field of the record, cutting what does not fit. The field
// is overwritten as a whole, so nothing of a longer earlier text remains behind a shorter one.
void _kSetDimScaleText(CZlDimExAttr& attr, const QString& text) {
    const QByteArray bytes = muStrU2A(text);
    // One byte longer than the field and zeroed, so the copy is terminated even when the text
    // fills the field completely.
    char buf[CZlDimExAttr::kScaleTextBytes + 1] = {};
    std::memcpy(buf, bytes.constData(), std::min<size_t>(size_t(bytes.size()), CZlDimExAttr::kScaleTextBytes));
    _maStrTerminal(buf, CZlDimExAttr::kScaleTextBytes);
    std::memcpy(attr.m_szScale, buf, CZlDimExAttr::kScaleTextBytes);
    // The field ends in 0 whatever the text was, which leaves room for kScaleTextBytes - 1 bytes
    // of text.
    attr.m_szScale[CZlDimExAttr::kScaleTextBytes - 1] = 0;
}

// Builds one attribute record from two default sets: kind 24 supplies the four coordinate
// dimension fields, kind 0 the rest.
void _kDimAttrFromDef(const CZlDef& def, CZlDimExAttr& attr) {
    CZlDimExAttr coord;
    coord.ckLoadDef(24, def);
    attr.ckLoadDef(0, def);
    // Copied after attr has been loaded, so that the load of kind 0 cannot overwrite the
    // coordinate values.
    attr.m_byCoordDimLine = coord.m_byCoordDimLine;
    attr.m_byCoordFormat = coord.m_byCoordFormat;
    attr.m_byCoordMark = coord.m_byCoordMark;
    attr.m_dCoordMarkHeight = coord.m_dCoordMarkHeight;
}

// ---- CPdlgStyDim ----

CPdlgStyDim::CPdlgStyDim(QWidget* parent) : CPdlgStyDim(IDD, parent, false) {}

// Registers the controls with their kind of exchange. The two forms differ here: the second leaves
// out the narrow terminator and exchanges plain numbers for most lengths.
CPdlgStyDim::CPdlgStyDim(UINT templateId, QWidget* parent, bool withStyle)
    : CPdlgStyBase(templateId, parent), m_bWithStyle(withStyle) {
    // The range test relies on the ids of clip, italic and bold being consecutive (7040 to 7042).
    // Font and on/off lists exchange an entry number, the slant an angle and the remaining edits a
    // length.
    for (const FontRow& r : kDimFontRows)
        addCtl(r.id, (r.id == IDC_FONT || (r.id >= IDC_CLIP && r.id <= IDC_BOLD)) ? Xk::Index
                     : r.id == IDC_SLANT                                        ? Xk::Ang
                                                                                : Xk::Len);
    for (const DimRow& r : kDimRows) {
        // BuildTemplate makes no narrow terminator list in the second form, so there is nothing to
        // register.
        if (withStyle && r.id == IDC_NARROW) continue;
        Xk kind = Xk::Len;
        // Spacing and scale are exchanged as text because they hold more than a number: spacing
        // may read "*+2.5" or a command letter, and the scale is stored as typed beside its value.
        switch (r.conv) {
        case DimConv::Angle: kind = Xk::Ang; break;
        case DimConv::Index: case DimConv::Inverted: case DimConv::LeadTerm: kind = Xk::Index; break;
        case DimConv::ByteNum: kind = Xk::Byte; break;
        case DimConv::Space: case DimConv::Scale: kind = Xk::Text; break;
        case DimConv::Real: kind = Xk::Len; break;
        }
        // The second form exchanges plain numbers; the mark height keeps the length exchange.
        if (withStyle && r.conv == DimConv::Real && r.id != IDC_COORDMARKH) kind = Xk::Num;
        addCtl(r.id, kind);
    }
    // The font sizes and pitches follow the plain number exchange too, while the slant stays an
    // angle. The kind is changed after addCtl has registered the control.
    if (withStyle)
        for (int id : {IDC_HEIGHT, IDC_WIDTH, IDC_CHARPITCH, IDC_LINEPITCH}) setCtlKind(id, Xk::Num);
}

// Picks the wording for the two terminators and the two extension lines from bits 0x20 and 0x02 of
// the direction: both set gives upper and lower, exactly one gives first and second, none gives
// left and right. So 0x22 yields the upper and lower set, and 0x20 alone the first and second set.
void CPdlgStyDim::TermLabels(BYTE dimDir, QString labels[4]) {
    const bool a = dimDir & 0x20, b = dimDir & 0x02;
    const char16_t* const upDown[4] = {u"上端末記号(&1)：", u"下端末記号(&2)：", u"上補助線(&3)：", u"下補助線(&4)："};
    const char16_t* const firstSecond[4] = {u"第一端末記号(&1)：", u"第二端末記号(&2)：", u"第一補助線(&3)：",
                                            u"第二補助線(&4)："};
    const char16_t* const leftRight[4] = {u"左端末記号(&1)：", u"右端末記号(&2)：", u"左補助線(&3)：", u"右補助線(&4)："};
    const char16_t* const* set = (a && b) ? upDown : (a != b) ? firstSecond : leftRight;
    for (int i = 0; i < 4; ++i) labels[i] = QString::fromUtf16(set[i]);
}

// Creates the controls and gives them the ids by which the exchange later finds them; a row whose
// control is absent is skipped there. The order of entries in the lists is part of the data
// format, because most lists store the entry number itself.
void CPdlgStyDim::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"寸法スタイル"));
    auto* top = new QVBoxLayout(this);
    if (m_bWithStyle) {
        auto* box = new QGroupBox(QStringLiteral(u"スタイル"), this);
        auto* grid = new QGridLayout(box);
        buildStyleGroup(grid);
        top->addWidget(box);
    }
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto* fontBox = new QGroupBox(QStringLiteral(u"文字フォント"), this);
    auto* fg = new QGridLayout(fontBox);
    auto* font = new CkFontComboBox(fontBox);
    tvui::SetDlgCtrlID(font, IDC_FONT);
    font->Initialize();
    addRow(fg, 0, 0, u"ﾌｫﾝﾄ(&F)：", font);
    addRow(fg, 1, 0, u"高さ(&H)：", makeEdit(fontBox, IDC_HEIGHT));
    addRow(fg, 2, 0, u"幅(&W)：", makeEdit(fontBox, IDC_WIDTH));
    addRow(fg, 3, 0, u"字間(&G)：", makeEdit(fontBox, IDC_CHARPITCH));
    addRow(fg, 4, 0, u"行間(&V)：", makeEdit(fontBox, IDC_LINEPITCH));
    addRow(fg, 5, 0, u"傾き(&K)：", makeEdit(fontBox, IDC_SLANT));
    addRow(fg, 6, 0, u"ｸﾘｯﾌﾟ(&X)：", makeOnoff(fontBox, IDC_CLIP));
    addRow(fg, 7, 0, u"斜体(&I)：", makeOnoff(fontBox, IDC_ITALIC));
    addRow(fg, 8, 0, u"太字(&B)：", makeOnoff(fontBox, IDC_BOLD));
    left->addWidget(fontBox);

    auto* lineBox = new QGroupBox(QStringLiteral(u"寸法線"), this);
    auto* lg = new QGridLayout(lineBox);
    addRow(lg, 0, 0, u"間隔(&C)：", makeEdit(lineBox, IDC_SPACE));
    addRow(lg, 1, 0, u"寸法距離(&D)：", makeEdit(lineBox, IDC_DIMDIST));
    addRow(lg, 2, 0, u"はみ出し長(&O)：", makeEdit(lineBox, IDC_OVERSHOOT));
    addRow(lg, 3, 0, u"シャフト長(&L)：", makeEdit(lineBox, IDC_SHAFT));
    addRow(lg, 4, 0, u"ｼﾌﾄ線長さ(&N)：", makeEdit(lineBox, IDC_SHIFTLEN));
    addRow(lg, 5, 0, u"ｼﾌﾄ線高さ(&P)：", makeEdit(lineBox, IDC_SHIFTHGT));
    addRow(lg, 6, 0, u"斜め角度(&A)：", makeEdit(lineBox, IDC_OBLIQUE));
    addRow(lg, 7, 0, u"弧長ﾀｲﾌﾟ(&U)：", makeCombo(lineBox, IDC_ARCTYPE, {u"平行", u"中心"}));
    addRow(lg, 8, 0, u"寸法尺度(&T)：", makeEdit(lineBox, IDC_SCALE));
    left->addWidget(lineBox);

    auto* digitBox = new QGroupBox(QStringLiteral(u"桁数"), this);
    auto* dg = new QGridLayout(digitBox);
    addRow(dg, 0, 0, u"小数部桁数(&J)：", makeEdit(digitBox, IDC_DECIMALS));
    addRow(dg, 1, 0, u"金型有効桁数(&M)：", makeEdit(digitBox, IDC_MOULD));
    addRow(dg, 2, 0, u"破断寸法値(&R)：", makeEdit(digitBox, IDC_BREAK));
    // Entry 0 stands for a nonzero m_byZeroOmit. The Inverted conversion depends on this order.
    addRow(dg, 3, 0, u"小数部ｾﾞﾛ表示(&E)：", makeCombo(digitBox, IDC_ZERODISP, {u"非表示", u"表示"}));
    addRow(dg, 4, 0, u"桁表示記号(&S)：", makeCombo(digitBox, IDC_GROUPMARK, {u"非表示", u"カンマ", u"スペース"}));
    right->addWidget(digitBox);

    auto* termBox = new QGroupBox(QStringLiteral(u"端末記号"), this);
    auto* tg = new QGridLayout(termBox);
    // As with the zero display, entry 0 stands for a nonzero field, here m_byTermInside.
    addRow(tg, 0, 0, u"端末記号向き(&5)：", makeCombo(termBox, IDC_TERMDIR, {u"内寸", u"外寸"}));
    // These four entries have to match leadTermEntry and leadTermStored, which bridge the gap at
    // the stored value 2.
    addRow(tg, 1, 0, u"引出線端末記号(&6)：", makeCombo(termBox, IDC_LEADTERM, {u"なし", u"矢", u"丸", u"塗りつぶし"}));
    // This label and the next three carry ids so that OnInitDialog can swap their text for the
    // direction of the dimension.
    addRow(tg, 2, 0, u"左端末記号(&1)：", makeCombo(termBox, IDC_TERM_L, kTermItems()), IDC_LBL_TERM_L);
    addRow(tg, 3, 0, u"右端末記号(&2)：", makeCombo(termBox, IDC_TERM_R, kTermItems()), IDC_LBL_TERM_R);
    addRow(tg, 4, 0, u"左補助線(&3)：", makeCombo(termBox, IDC_EXT_L, {u"なし", u"あり"}), IDC_LBL_EXT_L);
    addRow(tg, 5, 0, u"右補助線(&4)：", makeCombo(termBox, IDC_EXT_R, {u"なし", u"あり"}), IDC_LBL_EXT_R);
    addRow(tg, 6, 0, u"端末記号長(&8)：", makeEdit(termBox, IDC_TERMLEN));
    addRow(tg, 7, 0, u"引出線端末記号長(&9)：", makeEdit(termBox, IDC_LEADTERMLEN));
    if (!m_bWithStyle) addRow(tg, 8, 0, u"寸法狭部記号(&7)：", makeCombo(termBox, IDC_NARROW, kTermItems()));
    right->addWidget(termBox);

    auto* coordBox = new QGroupBox(QStringLiteral(u"座標寸法"), this);
    auto* cg = new QGridLayout(coordBox);
    addRow(cg, 0, 0, u"寸法線の表示(&Q)：", makeCombo(coordBox, IDC_COORDLINE, {u"なし", u"あり"}));
    // The entry number is written unchanged into m_byCoordFormat, so reordering the texts would
    // change the meaning of stored records.
    addRow(cg, 1, 0, u"寸法値の表示形式(&S)：",
           makeCombo(coordBox, IDC_COORDFMT,
                     {u"X=/Y= 縦並び", u"X/Y 縦並び", u"X= Y= 横並び", u"X Y 横並び", u"(X,Y) 横並び", u"横並び",
                      u"縦並び"}));
    addRow(cg, 2, 0, u"ﾏｰｸ種類(&Y)：", makeCombo(coordBox, IDC_COORDMARK, {u"なし", u"丸", u"クロス"}));
    addRow(cg, 3, 0, u"ﾏｰｸ高さ(&Z)：", makeEdit(coordBox, IDC_COORDMARKH));
    right->addWidget(coordBox);

    top->addLayout(styButtons(this));
}

// Sets up in a fixed order: labels, base initialisation, edit ranges, loading, and then the copies
// of the maps for a later reset.
BOOL CPdlgStyDim::OnInitDialog() {
    QString labels[4];
    TermLabels(m_byDimDir, labels);
    // With neither bit set the left and right texts from BuildTemplate already fit.
    if (m_byDimDir & 0x22) {
        const int ids[4] = {IDC_LBL_TERM_L, IDC_LBL_TERM_R, IDC_LBL_EXT_L, IDC_LBL_EXT_R};
        for (int i = 0; i < 4; ++i)
            if (auto* l = qobject_cast<QLabel*>(GetDlgItem(ids[i]))) l->setText(labels[i]);
    }
    CPdlgStyBase::OnInitDialog();
    // Enter in an edit validates it and moves on without asking the dialog, while it runs.
    switchEnterKeyOff();

    const int kind = kDimEditKind;
    setFontEditRanges(false);
    for (int id : {IDC_DIMDIST, IDC_OVERSHOOT, IDC_SHAFT, IDC_SHIFTLEN, IDC_BREAK, IDC_TERMLEN, IDC_LEADTERMLEN,
                   IDC_COORDMARKH})
        setEditRange(id, kind, 0, kDimLenMax);
    // The shift line height is the one length here that may be negative.
    setEditRange(IDC_SHIFTHGT, kind, -kDimLenMax, kDimLenMax);
    // The oblique angle stops just short of 90 degrees on either side.
    setEditRange(IDC_OBLIQUE, kind, -89.99999, 89.99999);
    // The store in exchangeDimGroup tests the same limits before it takes the number, so change
    // both together.
    setEditRange(IDC_SCALE, kind, 0.001, 10000);
    setEditRange(IDC_DECIMALS, QNEDIT_KIND_BYTE, 0, 6);
    setEditRange(IDC_MOULD, QNEDIT_KIND_BYTE, 1, 4);
    // With the spacing command available the edit may also hold text that begins with a or A, so
    // it gets no numeric range.
    const bool spaceCmd = m_bWithStyle || m_bSpaceCmdOK;
    if (!spaceCmd) setEditRange(IDC_SPACE, kind, 0, kDimLenMax);

    loadAllGroups();
    // Loading does not write into the maps, so these copies hold exactly what the caller gave.
    // OnStyleReset puts them back.
    if (m_pFontMap) m_savedFontMap = *m_pFontMap;
    if (m_pDimExMap) m_savedDimMap = *m_pDimExMap;
    if (m_pAttrMap) {
        m_savedAttrMap = *m_pAttrMap;
        m_bAttrMapSaved = true;
    }
    if (spaceCmd)
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_SPACE))) e->ModifyAttr(QNEDIT_STAR, 0);
    // Attributes pending from an earlier run of the same dialog object must not reach the caller
    // on the next OK.
    m_bPendAttr = false;
    m_pendMap = _CZlEntAttrMAP{};
    return TRUE;
}

// Loads groups 1 to 5 from the caller's records; used on opening and again on reset. The four
// pointers dereferenced below have to be covered by recordsGiven.
void CPdlgStyDim::loadAllGroups() {
    if (!recordsGiven()) return;
    kUpdataData1(1, *m_pFont, *m_pFontMap);
    kUpdataData2(1, *m_pDimExAttr, *m_pDimExMap);
    kUpdataData3(1, *m_pDimExAttr, *m_pDimExMap);
    kUpdataData4(1, *m_pDimExAttr, *m_pDimExMap);
    kUpdataData5(1, *m_pDimExAttr, *m_pDimExMap);
}

// Exchange of the font group: load 1 brings the record into the controls, 0 writes it back. Gives
// 0 when the font control does not exist.
int CPdlgStyDim::kUpdataData1(int load, _CZlFont& font, _CZlFontMap& map) {
    if (!GetDlgItem(IDC_FONT)) return 0;
    if (load) {
        loadFontGroup(font, map, kDimFontRows);
        showLoaded();
        // The rule depends on the entry of the font combo, so the loaded font has to be shown
        // first.
        applyFontRule();
    } else {
        storeFontGroup(font, map, kDimFontRows);
    }
    return 1;
}

int CPdlgStyDim::kUpdataData2(int load, CZlDimExAttr& a, _CZlDimExMap& m) { return exchangeDimGroup(2, load, a, m); }
int CPdlgStyDim::kUpdataData3(int load, CZlDimExAttr& a, _CZlDimExMap& m) { return exchangeDimGroup(3, load, a, m); }
int CPdlgStyDim::kUpdataData4(int load, CZlDimExAttr& a, _CZlDimExMap& m) { return exchangeDimGroup(4, load, a, m); }
int CPdlgStyDim::kUpdataData5(int load, CZlDimExAttr& a, _CZlDimExMap& m) { return exchangeDimGroup(5, load, a, m); }

// Exchanges the rows of one group. Loading goes from the record into the value members and then,
// by showLoaded, into the controls. Storing reads the members, so the controls must have been
// taken into them beforehand. The result is 1 after a load, after a store 1 if a row was written
// and otherwise 0, and 0 when the controls do not exist.
int CPdlgStyDim::exchangeDimGroup(int group, int load, CZlDimExAttr& attr, _CZlDimExMap& map) {
    if (!GetDlgItem(IDC_SPACE)) return 0;
    const bool spaceCmd = m_bWithStyle || m_bSpaceCmdOK;
    int written = 0;
    for (const DimRow& r : kDimRows) {
        if (r.group != group || !GetDlgItem(r.id)) continue;
        // A reference, because the end of the store branch updates the caller's map byte through
        // it.
        BYTE& b = map.m_by[r.byte];
        const bool applicable = !(b & 0x40);
        if (load) {
            // Cleared first so that a row that does not apply shows an empty control and not the
            // value of an earlier load.
            num(r.id) = 0.0;
            sel(r.id) = -1;
            txt(r.id).clear();
            // A given value wins over the undefined mark: 0x80 alone loads as undefined, 0x81
            // shows the value.
            setUndef(r.id, (b & 0x80) && !(b & 0x01));
            if (r.conv == DimConv::Space) {
                // One edit shows either of two fields. An applicable delta of at least 1e-6 comes
                // first, so 2.5 is shown as "*+2.5"; otherwise the plain spacing appears, unless
                // the spacing command is active, which leaves the edit empty.
                if (!(map.m_by[2] & 0x40) && attr.m_dSpacingDelta >= 1e-6)
                    txt(r.id) = QStringLiteral("*+") + _kStyOmitZeroText(attr.m_dSpacingDelta);
                else if (!m_bSpaceCmd && applicable)
                    txt(r.id) = _kStyOmitZeroText(attr.m_dSpacing);
            } else if (applicable) {
                switch (r.conv) {
                case DimConv::Real: num(r.id) = *dimReal(attr, r.byte); break;
                case DimConv::Angle: num(r.id) = _kStyAngDeg(*dimReal(attr, r.byte)); break;
                case DimConv::ByteNum: num(r.id) = *dimByte(attr, r.byte); break;
                case DimConv::Index: sel(r.id) = *dimByte(attr, r.byte); break;
                case DimConv::Inverted: sel(r.id) = *dimByte(attr, r.byte) ? 0 : 1; break;
                case DimConv::LeadTerm: sel(r.id) = leadTermEntry(*dimByte(attr, r.byte)); break;
                // The text is also remembered so that OnMsgEditSetOrgV can put it back after a
                // rejected entry.
                case DimConv::Scale: txt(r.id) = m_strScaleLoaded = _kDimScaleText(attr); break;
                case DimConv::Space: break;
                }
            }
            setApplicable(r.id, applicable);
            continue;
        }
        const bool defined = !isUndef(r.id);
        auto* edit = dynamic_cast<CqnEdit*>(GetDlgItem(r.id));
        if (r.conv == DimConv::Space) {
            // An undefined spacing withdraws the given mark from both bytes, since this one
            // control answers for both. The two fields keep their values.
            if (!defined) {
                map.m_by[1] &= BYTE(~0x01);
                map.m_by[2] &= BYTE(~0x01);
                continue;
            }
            m_bSpaceCmd = 0;
            const QString text = txt(r.id).trimmed();
            m_strSpace = text;
            double v = 0;
            // The form that the load produces: for "*+2.5" the star is dropped and "+2.5" is read
            // into the delta. Byte 2 receives the mark, byte 1 stays as it was.
            if (text.startsWith(u'*')) {
                const QString rest = text.mid(1);
                if (!(map.m_by[2] & 0x40) && strtoans(reinterpret_cast<const char16_t*>(rest.utf16()), &v)) {
                    attr.m_dSpacingDelta = v;
                    map.m_by[2] |= 0x01;
                    written = 1;
                }
            } else if (spaceCmd && (text.startsWith(u'a') || text.startsWith(u'A'))) {
                // A command writes no field and no map byte; the caller learns of it from
                // m_bSpaceCmd and finds the text in m_strSpace.
                m_bSpaceCmd = 1;
            } else if (applicable && strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &v)) {
                attr.m_dSpacing = v;
                map.m_by[1] |= 0x01;
                written = 1;
            }
            if (edit) edit->SetModify(FALSE);
            continue;
        }
        // Undefined or not applicable rows leave their field alone. The map byte is still updated
        // below.
        if (defined && applicable) {
            const int s = sel(r.id);
            const double v = num(r.id);
            switch (r.conv) {
            // The field changes when the number differs from the field as displayed. A field of
            // 10.12345 shown as 10.12 thus keeps its hidden digits if the user leaves it
            // untouched.
            case DimConv::Real: writeLength(r.id, v, *dimReal(attr, r.byte)); break;
            case DimConv::Angle: _kInvRoundAngDeg(v, *dimReal(attr, r.byte)); break;
            case DimConv::ByteNum: *dimByte(attr, r.byte) = BYTE(v); break;
            // A list without a selection gives -1, which must not be cast to a BYTE and stored as
            // 255.
            case DimConv::Index: if (s >= 0) *dimByte(attr, r.byte) = BYTE(s); break;
            case DimConv::Inverted: if (s >= 0) *dimByte(attr, r.byte) = s ? 0 : 1; break;
            case DimConv::LeadTerm: if (s >= 0) *dimByte(attr, r.byte) = BYTE(leadTermStored(s)); break;
            case DimConv::Scale: {
                const QString text = txt(r.id);
                double value = 0;
                // The number follows the text when it can be read and lies within 0.001 to 10000;
                // otherwise m_dScale keeps its former value. The text itself is stored in both
                // cases.
                if (strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value) && value >= 0.001 &&
                    value <= 10000)
                    attr.m_dScale = value;
                _kSetDimScaleText(attr, text);
                break;
            }
            case DimConv::Space: break;
            }
            if (edit) edit->SetModify(FALSE);
            // Counts the row as handled even where the field kept its value, for example a length
            // that equals what was displayed.
            written = 1;
        }
        // The given mark follows the control's undefined state; bits 0x40 and 0x80 stay as the
        // caller set them.
        b = defined ? BYTE(b | 0x01) : BYTE(b & ~0x01);
    }
    if (load) showLoaded();
    return load ? 1 : written;
}

// Answers for the scale edit and leaves the other controls to their own handling. The text put
// back is the one exchangeDimGroup loaded from the record, not one that a style file brought in
// since.
LRESULT CPdlgStyDim::OnMsgEditSetOrgV(UINT id) {
    if (id != UINT(IDC_SCALE)) return 0;
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_SCALE))) {
        e->SetWindowText(m_strScaleLoaded);
        e->SetModify(TRUE);
    }
    return 1;
}

// Copies a style file's dimension and font values into the value members. Neither the controls nor
// the caller's records change here, so the caller of this method has to follow with
// UpdateData(FALSE).
void CPdlgStyDim::takeDefDimValues(CZlDef& def, bool sixDecimals) {
    CZlDimExAttr a;
    _kDimAttrFromDef(def, a);
    _CZlFont f;
    _kDimFontFromDef(def, f);
    // With sixDecimals a spacing of 10 reads "10.000000", otherwise "10".
    txt(IDC_SPACE) = sixDecimals ? QString::asprintf("%f", a.m_dSpacing) : _kStyOmitZeroText(a.m_dSpacing);
    num(IDC_DIMDIST) = a.m_dDimDistance;
    num(IDC_OVERSHOOT) = a.m_dOvershoot;
    num(IDC_SHAFT) = a.m_dShaftLength;
    num(IDC_SHIFTLEN) = a.m_dShiftLineLength;
    num(IDC_OBLIQUE) = _kStyAngDeg(a.m_dSlantAngle);
    sel(IDC_ARCTYPE) = a.m_byArcLenType;
    txt(IDC_SCALE) = _kDimScaleText(a);
    sel(IDC_LEADTERM) = leadTermEntry(a.m_byLeaderTerm);
    num(IDC_LEADTERMLEN) = a.m_dLeaderTermLength;
    num(IDC_TERMLEN) = a.m_dTermLength;
    sel(IDC_TERM_L) = sel(IDC_TERM_R) = a.m_byTermStart;
    sel(IDC_TERMDIR) = a.m_byTermInside ? 0 : 1;
    // The second form has no such control, so its member is left alone.
    if (!m_bWithStyle) sel(IDC_NARROW) = a.m_byNarrowTerm;
    // With a drawing at hand the file's font number goes through ckFontL2G to get the combo's
    // entry; without one it is used as it is.
    sel(IDC_FONT) = m_pZlBase ? m_pZlBase->ckFontL2G(int16_t(f.m_iFont)) : f.m_iFont;
    sel(IDC_BOLD) = f.ckIsBoldText();
    sel(IDC_ITALIC) = f.ckIsItalicText();
    sel(IDC_CLIP) = f.ckIsClipText();
    sel(IDC_GROUPMARK) = a.m_byGroupMark;
    num(IDC_HEIGHT) = f.m_dHeight;
    num(IDC_WIDTH) = f.m_dWidth;
    num(IDC_CHARPITCH) = f.m_dCharPitch;
    num(IDC_LINEPITCH) = f.m_dLinePitch;
    sel(IDC_ZERODISP) = a.m_byZeroOmit ? 0 : 1;
    num(IDC_DECIMALS) = a.m_byDecimals;
    num(IDC_MOULD) = a.m_byMouldDigits;
    num(IDC_SLANT) = _kStyAngDeg(f.m_dSlant);
    sel(IDC_COORDLINE) = a.m_byCoordDimLine;
    sel(IDC_COORDFMT) = a.m_byCoordFormat;
    sel(IDC_COORDMARK) = a.m_byCoordMark;
    num(IDC_COORDMARKH) = a.m_dCoordMarkHeight;
    // The store skips undefined controls, so a value from the file would be lost at OK if its
    // control were still marked undefined.
    for (int id : {IDC_SPACE, IDC_DIMDIST, IDC_OVERSHOOT, IDC_SHAFT, IDC_SHIFTLEN, IDC_OBLIQUE, IDC_ARCTYPE, IDC_SCALE,
                   IDC_LEADTERM, IDC_LEADTERMLEN, IDC_TERMLEN, IDC_TERM_L, IDC_TERM_R, IDC_TERMDIR, IDC_NARROW,
                   IDC_FONT, IDC_BOLD, IDC_ITALIC, IDC_CLIP, IDC_GROUPMARK, IDC_HEIGHT, IDC_WIDTH, IDC_CHARPITCH,
                   IDC_LINEPITCH, IDC_ZERODISP, IDC_DECIMALS, IDC_MOULD, IDC_SLANT, IDC_COORDLINE, IDC_COORDFMT,
                   IDC_COORDMARK, IDC_COORDMARKH})
        setUndef(id, false);
}

// Reads a style file into the dialog. The caller's records stay unchanged until OK.
void CPdlgStyDim::OnStyleLoad() {
    // Takes what the user has typed into the members first. The file does not supply every member,
    // the shift line height for instance, and the closing UpdateData(FALSE) would put old values
    // over typed ones.
    UpdateData(TRUE);
    CZlDef def;
    const int read = readStyleFile(5, def, 1);
    if (read < 0) {
        // A cancelled or failed read must not turn the next plain load into a whole load.
        m_bLoadAll = 0;
        return;
    }
    if (m_bLoadAll && m_pAttr) {
        m_bLoadAll = 0;
        // Kept in the dialog until OK: a cancelled dialog leaves the caller's attributes alone.
        if (!m_bPendAttr) m_pendAttr = *m_pAttr;
        // The copy of the caller's attributes is made for the first whole load only; a second one
        // builds on what is already pending.
        m_bPendAttr = true;
        const tagTvDefDIM* dim = def.ckGetDefDim();
        const ZlDefDimTx* tx = def.ckGetDefDimTx();
        m_pendAttr.m_mcColor1 = dim->m_mcColor;
        m_pendAttr.m_byPen1 = dim->m_byPen;
        m_pendAttr.m_mcColor2 = tx->m_mcColor;
        m_pendAttr.m_byPen2 = tx->m_byPen;
        // Marks just the colours and pens taken from the file, so the other attributes in the
        // pending copy do not count as changed.
        for (int i : {int(_CZlEntAttrMAP::COLOR1), int(_CZlEntAttrMAP::PEN1), int(_CZlEntAttrMAP::COLOR2),
                      int(_CZlEntAttrMAP::PEN2)})
            m_pendMap.m_by[i] |= 0x01;
        // Family 0 also brings the line mode and the virtual line colour. Mode 1 clears the CLINE
        // flag, any other mode sets it.
        if (read == 0) {
            if (def.ckGetDefRCmode() == 1) m_pendAttr.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
            else m_pendAttr.m_wFlag |= _CZlEntAttr::CLINE;
            m_pendAttr.m_byColorC = def.ckGetDefColorC();
            m_pendMap.m_by[_CZlEntAttrMAP::CLINE] |= 0x01;
            m_pendMap.m_by[_CZlEntAttrMAP::COLORC] |= 0x01;
        }
    }
    takeDefDimValues(def, true);
    UpdateData(FALSE);
    // Comes after UpdateData because the rule looks at the font the combo now shows.
    applyFontRule();
}

// Returns to the state at opening: the maps come from their copies, the pending attributes are
// dropped and the controls are loaded again from the records, which are still unchanged before OK.
void CPdlgStyDim::OnStyleReset() {
    if (m_pFontMap) *m_pFontMap = m_savedFontMap;
    if (m_pDimExMap) *m_pDimExMap = m_savedDimMap;
    // The flag guards against putting back a map that was never copied.
    if (m_pAttrMap && m_bAttrMapSaved) *m_pAttrMap = m_savedAttrMap;
    m_bPendAttr = false;
    m_pendMap = _CZlEntAttrMAP{};
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_SHIFTHGT))) e->SetModify(FALSE);
    loadAllGroups();
}

// Writes everything at OK. It relies on the base class having validated the entries, since no step
// here can be taken back.
void CPdlgStyDim::ckStoreResult() {
    if (recordsGiven()) {
        kUpdataData1(0, *m_pFont, *m_pFontMap);
        for (int g = 2; g <= 5; ++g) exchangeDimGroup(g, 0, *m_pDimExAttr, *m_pDimExMap);
    }
    if (m_bPendAttr && m_pAttr && m_pAttrMap) {
        // The pending map goes along with the attributes to tell which of them came from the file.
        m_pAttr->ckChx_CZlEntAttr(m_pendAttr, m_pendMap);
        // Joined with OR so that marks already in the caller's map survive beside the new ones.
        for (int i = 0; i < _CZlEntAttrMAP::SIZE; ++i) m_pAttrMap->m_by[i] |= m_pendMap.m_by[i];
    }
    m_bPendAttr = false;
}

// ---- CPdlgStyDim2 ----

CPdlgStyDim2::CPdlgStyDim2(QWidget* parent) : CPdlgStyDim(IDD, parent, true) {}

// Builds the group for colours, pens, layer and line mode. The grid must already belong to its
// group box, because its parent widget becomes the parent of the controls.
void CPdlgStyDim2::buildStyleGroup(QGridLayout* grid) {
    QWidget* box = grid->parentWidget();
    auto* c1 = new CkColorComboBox(box);
    tvui::SetDlgCtrlID(c1, IDC_COLOR1);
    addRow(grid, 0, 0, u"寸法線色(&Y)：", c1);
    auto* p1 = new CkPenComboBox(box);
    tvui::SetDlgCtrlID(p1, IDC_PEN1);
    addRow(grid, 1, 0, u"寸法ペン(&Z)：", p1);
    auto* layer = new CorCmbLayer(box);
    // CBS_DROPDOWN keeps the edit part open for typing, so a layer may be entered as a number;
    // OnSelchangeCbLayer interprets it.
    layer->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
    tvui::SetDlgCtrlID(layer, IDC_LAYER);
    addRow(grid, 2, 0, u"レイヤ(&L)：", layer);
    auto* c2 = new CkColorComboBox(box);
    tvui::SetDlgCtrlID(c2, IDC_COLOR2);
    addRow(grid, 0, 2, u"文字色(&O)：", c2);
    auto* p2 = new CkPenComboBox(box);
    tvui::SetDlgCtrlID(p2, IDC_PEN2);
    addRow(grid, 1, 2, u"文字ペン(&W)：", p2);
    auto* cc = new CkColorComboBox(box);
    tvui::SetDlgCtrlID(cc, IDC_COLORC);
    addRow(grid, 2, 2, u"仮想線色(&X)：", cc);
    auto* mode = new CkModeComboBox(box);
    tvui::SetDlgCtrlID(mode, IDC_MODE);
    addRow(grid, 3, 0, u"実・仮想(&R)：", mode);
}

// Fills the combos first, then lets the base load groups 1 to 5, and loads the style group last,
// when its lists have the entries to select from.
BOOL CPdlgStyDim2::OnInitDialog() {
    for (int id : {IDC_COLOR1, IDC_COLOR2})
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(id))) c->Initialize(1, 0, 1);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLORC))) c->Initialize(0, 0, 1);
    for (int id : {IDC_PEN1, IDC_PEN2}) {
        auto* p = dynamic_cast<CkPenComboBox*>(GetDlgItem(id));
        if (!p) continue;
        p->Initialize();
        if (m_pZlBase) {
            const CZlEnv* env = m_pZlBase->ckGetCZlEnv();
            double widths[8];
            // The pen list receives one plot width for each of its eight pens, read from the
            // drawing's environment.
            for (int i = 0; i < 8; ++i) widths[i] = env->kGetEnvPlotPenWd(i);
            p->SetPenInf(env->m_mcPenColors, widths);
        }
    }
    if (auto* m = dynamic_cast<CkModeComboBox*>(GetDlgItem(IDC_MODE))) m->Initialize();
    if (auto* l = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER))) {
        l->EnableUndefAutoClear(TRUE);
        if (m_pZlBase) {
            CZlPicInfo* info = m_pZlBase->ckGetCZlPicInfo();
            // Layers count from 1 in the drawing and from 0 in the list, so default layer 1 is
            // passed as 0.
            l->SetLayerInf(CZlPicInfo::kLayerCn, info->m_layers, info->ckGetDefLayer() - 1, 1);
        }
    }
    CPdlgStyDim::OnInitDialog();
    if (m_pAttr && m_pAttrMap && recordsGiven()) kUpdataData0(1, *m_pAttr, *m_pAttrMap);
    if (m_pAttrMap) {
        m_savedAttrMap = *m_pAttrMap;
        m_bAttrMapSaved = true;
    }
    return TRUE;
}

// Exchanges the style group directly between the controls and the attribute record, without the
// value members that groups 1 to 5 use. Gives 0 when the line colour, virtual colour or layer
// control is missing.
int CPdlgStyDim2::kUpdataData0(int load, _CZlEntAttr& attr, _CZlEntAttrMAP& map) {
    auto* c1 = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR1));
    auto* c2 = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR2));
    auto* cc = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLORC));
    auto* layer = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (!c1 || !cc || !layer) return 0;
    struct Row {
        QWidget* w;
        int byte;
    };
    const Row rows[] = {{c1, _CZlEntAttrMAP::COLOR1}, {GetDlgItem(IDC_PEN1), _CZlEntAttrMAP::PEN1},
                        {layer, _CZlEntAttrMAP::LAYER},  {c2, _CZlEntAttrMAP::COLOR2},
                        {GetDlgItem(IDC_PEN2), _CZlEntAttrMAP::PEN2}, {cc, _CZlEntAttrMAP::COLORC},
                        {GetDlgItem(IDC_MODE), _CZlEntAttrMAP::CLINE}};
    // The two combo families keep their undefined state under different calls. A widget of neither
    // family counts as defined.
    auto undefOf = [&](QWidget* w) {
        if (auto* l = dynamic_cast<CorComboBox*>(w)) return l->GetUndef() != 0;
        if (auto* q = dynamic_cast<CqnComboBox*>(w)) return q->IsUnDefState() != 0;
        return false;
    };
    if (load) {
        for (const Row& r : rows) {
            if (!r.w) continue;
            const BYTE b = map.m_by[r.byte];
            // Here 0x80 alone makes a control undefined; unlike in groups 2 to 5, a set 0x01 does
            // not override it.
            const bool varies = b & 0x80, na = b & 0x40;
            if (auto* l = dynamic_cast<CorComboBox*>(r.w)) l->SetUndef(varies ? TRUE : FALSE);
            else if (auto* q = dynamic_cast<CqnComboBox*>(r.w)) q->SetUndefState(varies ? TRUE : FALSE);
            // Stays -1 for a row that does not apply, which leaves its list without a selection.
            int entry = -1;
            if (!na) {
                switch (r.byte) {
                case _CZlEntAttrMAP::COLOR1: c1->SetMColor(attr.m_mcColor1); break;
                case _CZlEntAttrMAP::COLOR2: if (c2) c2->SetMColor(attr.m_mcColor2); break;
                case _CZlEntAttrMAP::COLORC: entry = attr.iColorC(); break;
                // Pens and layers count from 1 in the record and from 0 in the list: pen 3 is
                // entry 2, and the store adds the 1 again.
                case _CZlEntAttrMAP::PEN1: entry = int(attr.m_byPen1) - 1; break;
                case _CZlEntAttrMAP::PEN2: entry = int(attr.m_byPen2) - 1; break;
                case _CZlEntAttrMAP::LAYER: entry = int(attr.m_wLayer) - 1; break;
                case _CZlEntAttrMAP::CLINE: entry = (attr.m_wFlag & _CZlEntAttr::CLINE) ? 1 : 0; break;
                default: break;
                }
            } else if (auto* colour = dynamic_cast<CkColorComboBox*>(r.w); colour && r.byte != _CZlEntAttrMAP::COLORC) {
                colour->SetMColor(CkColorComboBox::UndefColor());
            }
            // These two were set by colour value through SetMColor; selecting entry -1 afterwards
            // would undo that.
            if (r.byte != _CZlEntAttrMAP::COLOR1 && r.byte != _CZlEntAttrMAP::COLOR2)
                tvui::ComboBoxSetCurSel(r.w, entry);
            // Kept as the entry to return to when a typed layer is refused.
            if (r.byte == _CZlEntAttrMAP::LAYER) m_nLayerLoaded = entry;
            r.w->setEnabled(!na);
        }
        // Has to run after the loop: it reads the mode just selected and refines the enabled
        // states the loop has set.
        ChangeRealAuxMode(map);
        return 1;
    }
    for (const Row& r : rows) {
        if (!r.w) continue;
        BYTE& b = map.m_by[r.byte];
        // Such a row keeps its field and its map byte, so an untouched undefined control changes
        // nothing in the record.
        if ((b & 0x40) || undefOf(r.w)) continue;
        const int entry = tvui::ComboBoxGetCurSel(r.w);
        switch (r.byte) {
        case _CZlEntAttrMAP::COLOR1: attr.m_mcColor1 = c1->GetMColor(); break;
        case _CZlEntAttrMAP::COLOR2: attr.m_mcColor2 = c2->GetMColor(); break;
        // The list starts at colour number 17: entry 0 is stored as 17, entry 3 as 20.
        case _CZlEntAttrMAP::COLORC: if (entry >= 0) attr.m_byColorC = BYTE(entry + 17); break;
        case _CZlEntAttrMAP::PEN1: if (entry >= 0) attr.m_byPen1 = BYTE(entry + 1); break;
        case _CZlEntAttrMAP::PEN2: if (entry >= 0) attr.m_byPen2 = BYTE(entry + 1); break;
        case _CZlEntAttrMAP::LAYER: if (entry >= 0) attr.m_wLayer = WORD(entry + 1); break;
        case _CZlEntAttrMAP::CLINE:
            if (entry == 0) attr.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
            else if (entry > 0) attr.m_wFlag |= _CZlEntAttr::CLINE;
            break;
        default: break;
        }
        b |= 0x01;
    }
    return 1;
}

// Enables the controls that suit the line mode. Entry 0 opens line and text colours and pens;
// entry 1, an undefined mode or a missing list opens the virtual line colour instead. Rows marked
// 0x40 are passed over, so they stay disabled as loaded.
void CPdlgStyDim2::ChangeRealAuxMode(_CZlEntAttrMAP& map) {
    auto* mode = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_MODE));
    const int entry = mode && !mode->IsUnDefState() ? tvui::ComboBoxGetCurSel(mode) : -1;
    const bool real = entry == 0;
    const std::pair<int, int> rows[] = {{IDC_COLOR1, _CZlEntAttrMAP::COLOR1}, {IDC_PEN1, _CZlEntAttrMAP::PEN1},
                                        {IDC_COLOR2, _CZlEntAttrMAP::COLOR2}, {IDC_PEN2, _CZlEntAttrMAP::PEN2}};
    for (const auto& [id, byte] : rows)
        if (!(map.m_by[byte] & 0x40)) EnableDlgItem(UINT(id), real ? TRUE : FALSE);
    if (!(map.m_by[_CZlEntAttrMAP::COLORC] & 0x40)) EnableDlgItem(UINT(IDC_COLORC), real ? FALSE : TRUE);
}

// Settles the layer after a selection or after typing. A list entry or a number from 1 to 255 is
// accepted; for other text a message appears and the last accepted entry returns.
void CPdlgStyDim2::OnSelchangeCbLayer() {
    auto* layer = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (!layer) return;
    // Stands in when the caller gave no map, since ChangeRealAuxMode needs one to read.
    _CZlEntAttrMAP none;
    _CZlEntAttrMAP& map = m_pAttrMap ? *m_pAttrMap : none;
    const QString text = layer->currentText().trimmed();
    const int current = tvui::ComboBoxGetCurSel(layer);
    // The texts are compared because the user may have typed over the edit part while the list
    // still reports its old entry.
    if (current >= 0 && layer->itemText(current) == text) {
        m_nLayerLoaded = current;
        ChangeRealAuxMode(map);
        return;
    }
    QString digits = text;
    // The leading letter is optional: both "L12" and "12" lead to layer 12, entry 11.
    if (digits.startsWith(u'L') || digits.startsWith(u'l')) digits = digits.mid(1);
    bool ok = false;
    // Longer input is not converted; ok stays false and it is refused like any other invalid text.
    const qlonglong n = digits.size() <= 9 ? digits.toLongLong(&ok, 10) : 0;
    if (ok && n >= 1 && n <= 255) {
        tvui::ComboBoxSetCurSel(layer, int(n - 1));
        m_nLayerLoaded = int(n - 1);
        ChangeRealAuxMode(map);
        return;
    }
    ZilMessageBoxC(_ZilGetMessage(2116), layer, MB_ICONEXCLAMATION);
    tvui::ComboBoxSetCurSel(layer, m_nLayerLoaded);
}

// Handles the style group's notifications and passes the rest, such as the style menu and the font
// combo, to the base.
BOOL CPdlgStyDim2::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The layer also reacts to losing the focus, because typing a number causes no selection
    // change.
    if (!cmdUI && id == UINT(IDC_LAYER) && (code == int(CBN_SELCHANGE) || code == int(CBN_KILLFOCUS))) {
        OnSelchangeCbLayer();
        return TRUE;
    }
    if (!cmdUI && code == int(CBN_SELCHANGE) &&
        (id == UINT(IDC_COLOR1) || id == UINT(IDC_COLOR2) || id == UINT(IDC_COLORC) || id == UINT(IDC_MODE) ||
         id == UINT(IDC_PEN1) || id == UINT(IDC_PEN2))) {
        _CZlEntAttrMAP none;
        ChangeRealAuxMode(m_pAttrMap ? *m_pAttrMap : none);
        return TRUE;
    }
    return CPdlgStyDim::OnCmdMsg(id, code, cmdUI);
}

// Unlike the plain form, this one puts the file's colours, pens and mode straight into the visible
// controls, and kUpdataData0 stores them from there at OK. Nothing is kept as pending attributes.
void CPdlgStyDim2::OnStyleLoad() {
    UpdateData(TRUE);
    CZlDef def;
    // The whole load asks for family 0; the plain load asks for family 5 with the all-items filter
    // added.
    const int read = m_bLoadAll ? readStyleFile(0, def, 0) : readStyleFile(5, def, 1);
    if (read < 0) {
        m_bLoadAll = 0;
        return;
    }
    if (read == 5 || m_bLoadAll) {
        takeDefDimValues(def, true);
        const tagTvDefDIM* dim = def.ckGetDefDim();
        const ZlDefDimTx* tx = def.ckGetDefDimTx();
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR1))) c->SetMColor(dim->m_mcColor);
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR2))) c->SetMColor(tx->m_mcColor);
        tvui::ComboBoxSetCurSel(GetDlgItem(IDC_PEN1), int(dim->m_byPen) - 1);
        tvui::ComboBoxSetCurSel(GetDlgItem(IDC_PEN2), int(tx->m_byPen) - 1);
        for (int id : {IDC_COLOR1, IDC_COLOR2, IDC_PEN1, IDC_PEN2}) setUndef(id, false);
    }
    if (read == 0) {
        // Modes 1 and 2 become entries 0 and 1, the same entries that kUpdataData0 translates into
        // the CLINE flag.
        const int modeEntry = def.ckGetDefRCmode() - 1;
        tvui::ComboBoxSetCurSel(GetDlgItem(IDC_MODE), modeEntry);
        // Counterpart of the 17 added in the store: colour number 17 selects entry 0.
        tvui::ComboBoxSetCurSel(GetDlgItem(IDC_COLORC), int(def.ckGetDefColorC()) - 17);
        for (int id : {IDC_MODE, IDC_COLORC}) setUndef(id, false);
        EnableDlgItem(UINT(IDC_COLORC), def.ckGetDefRCmode() == 2 ? TRUE : FALSE);
        for (int id : {IDC_COLOR1, IDC_COLOR2, IDC_PEN1, IDC_PEN2}) EnableDlgItem(UINT(id), modeEntry == 0 ? TRUE : FALSE);
    }
    m_bLoadAll = 0;
    UpdateData(FALSE);
    applyFontRule();
}

// The base restores the maps and reloads groups 1 to 5. The style group follows, because it needs
// the restored map to set its undefined and enabled states.
void CPdlgStyDim2::OnStyleReset() {
    if (m_pAttrMap && m_bAttrMapSaved) *m_pAttrMap = m_savedAttrMap;
    CPdlgStyDim::OnStyleReset();
    if (m_pAttr && m_pAttrMap && recordsGiven()) kUpdataData0(1, *m_pAttr, *m_pAttrMap);
}

// Stores the style group, then leaves groups 1 to 5 to the base. The base's step for pending
// attributes stays idle, as this form's OnStyleLoad sets none.
void CPdlgStyDim2::ckStoreResult() {
    if (m_pAttr && m_pAttrMap && recordsGiven()) kUpdataData0(0, *m_pAttr, *m_pAttrMap);
    CPdlgStyDim::ckStoreResult();
}
