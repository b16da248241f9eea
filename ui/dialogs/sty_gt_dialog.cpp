/*
 * Edits the style of geometric tolerance and datum marks: frame, leader, auxiliary line, two
 * texts, layer and real/virtual mode. The values sit in m_work, with a status byte for each in
 * m_workMap: 0x40 means not applicable, 0x80 without 0x01 undefined, 0x01 to be applied.
 * kUpdateData carries them to and from the controls, and kUpdateDataFnt does the same for the one
 * text that m_nText selects. A store reads what UpdateData(TRUE) fetched, so that call comes
 * first. The caller's records are copied at opening and on reset, and only OnOK writes them back.
 */
#include "ui/dialogs/sty_gt_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
#include "db/draw/kui.h"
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
#include "ui/settings/ui_file_ops.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace stydlg;

namespace {

using GtDlg = CDlgStyGt;

constexpr double kGtMax = 1e15;
// Layers are stored from 1 to 255 while the combo's entries run from 0 to 254, so layer 12 is
// entry 11.
constexpr int kGtLayers = 255;
// The stored value of entry 0 in the virtual-line colour combo: a stored 20 is entry 3, and entry
// 3 is stored as 20 again.
constexpr int kGtColorCBase = 17;
constexpr UINT kGtLayerMsg = 2116;

// The kind picks the branch in both directions of kUpdateData. Len, Pen, Term and Index pass
// through num and sel; Color, ColorC, Mode and Layer are read from and set on the widget itself.
enum class GtKind { Color, Pen, Len, Term, Index, ColorC, Mode, Layer };

struct GtRow {
    int id;
    // An offset from the start of the whole map. It is also the key by which gtColor, gtPen and
    // gtLength find the value, so a new row needs a matching case there.
    int byte;
    GtKind kind;
};

// Every control outside the text block, with its map byte.
const GtRow kGtRows[] = {
    {GtDlg::IDC_FRAME_COLOR, 16, GtKind::Color}, {GtDlg::IDC_FRAME_PEN, 17, GtKind::Pen},
    {GtDlg::IDC_FRAME_HEIGHT, 18, GtKind::Len},  {GtDlg::IDC_FRAME_MARGIN, 19, GtKind::Len},
    {GtDlg::IDC_LEAD_COLOR, 1, GtKind::Color},   {GtDlg::IDC_LEAD_PEN, 5, GtKind::Pen},
    {GtDlg::IDC_TERM_KIND, 11, GtKind::Term},    {GtDlg::IDC_TERM_LEN, 14, GtKind::Len},
    {GtDlg::IDC_TRI_KIND, 12, GtKind::Index},    {GtDlg::IDC_TRI_HEIGHT, 15, GtKind::Len},
    {GtDlg::IDC_OFFSET, 13, GtKind::Len},        {GtDlg::IDC_AUX_COLOR, 20, GtKind::Color},
    {GtDlg::IDC_AUX_PEN, 21, GtKind::Pen},       {GtDlg::IDC_AUX_OVER, 23, GtKind::Len},
    {GtDlg::IDC_AUX_DIST, 22, GtKind::Len},      {GtDlg::IDC_COLORC, 3, GtKind::ColorC},
    {GtDlg::IDC_MODE, 0, GtKind::Mode},          {GtDlg::IDC_LAYER, 8, GtKind::Layer},
};

// The font controls of the text block with their field in the block.
struct GtFontRow {
    int id;
    // Relative to the start of a font block, so one table serves both texts; gtTextBlock gives the
    // offset to add.
    int field;
};
const GtFontRow kGtFontRows[] = {
    {GtDlg::IDC_GT_FONT, _CZlFontMap::FONT},           {GtDlg::IDC_GT_HEIGHT, _CZlFontMap::HEIGHT},
    {GtDlg::IDC_GT_WIDTH, _CZlFontMap::WIDTH},         {GtDlg::IDC_GT_CHARPITCH, _CZlFontMap::CHARPITCH},
    {GtDlg::IDC_GT_LINEPITCH, _CZlFontMap::LINEPITCH}, {GtDlg::IDC_GT_SLANT, _CZlFontMap::SLANT},
    {GtDlg::IDC_GT_ITALIC, _CZlFontMap::ITALIC},       {GtDlg::IDC_GT_BOLD, _CZlFontMap::BOLD},
};

// The map as its 60 bytes, in the order of the index table.
BYTE* gtBytes(_CMmGtAttr& m) { return reinterpret_cast<BYTE*>(&m); }

// Finds the colour that belongs to a map byte. The default branch is the comment text's colour,
// byte 24; a byte without a case of its own would land there too instead of failing.
MCOLOR& gtColor(_CMaGtAttr& a, int byte) {
    switch (byte) {
    case 1: return a.m_attr.m_mcColor1;
    case 2: return a.m_attr.m_mcColor2;
    case 16: return a.m_bttr.m_k.m_mcColor;
    case 20: return a.m_bttr.m_h.m_mcColor;
    default: return a.m_bttr.m_c.m_mcColor;
    }
}

// Same scheme as gtColor, with byte 25, the comment text's pen, in the default branch. Pens are
// stored from 1, so callers subtract 1 for the combo entry and add it when storing.
BYTE& gtPen(_CMaGtAttr& a, int byte) {
    switch (byte) {
    case 5: return a.m_attr.m_byPen1;
    case 6: return a.m_attr.m_byPen2;
    case 17: return a.m_bttr.m_k.m_byPen;
    case 21: return a.m_bttr.m_h.m_byPen;
    default: return a.m_bttr.m_c.m_byPen;
    }
}

// The default branch serves byte 23, the overshoot of the auxiliary line. The frame and auxiliary
// values are plain m_dVal1 and m_dVal2, so these cases are what ties each one to its control.
double& gtLength(_CMaGtAttr& a, int byte) {
    switch (byte) {
    case 18: return a.m_bttr.m_k.m_dVal1;
    case 19: return a.m_bttr.m_k.m_dVal2;
    case 14: return a.m_bttr.m_l.m_dTolSize;
    case 15: return a.m_bttr.m_l.m_dDatumSize;
    case 13: return a.m_bttr.m_l.m_dLink;
    case 22: return a.m_bttr.m_h.m_dVal1;
    default: return a.m_bttr.m_h.m_dVal2;
    }
}

// Terminator kinds: the entries "なし", "矢", "丸", "塗りつぶし" store 0, 1, 3, 4; a stored 2
// is shown as "丸".
int gtTermEntry(BYTE stored) {
    switch (stored) {
    case 0: return 0;
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4: return 3;
    default: return -1;
    }
}
BYTE gtTermStored(int entry) {
    static constexpr BYTE stored[] = {0, 1, 3, 4};
    // The clamp keeps the index inside the table; the caller has already left out -1, which would
    // otherwise turn into kind 0.
    return stored[std::clamp(entry, 0, 3)];
}

// The font record and the map block of a text choice.
_CZlFont& gtTextFont(_CMaGtAttr& a, int text) { return text == 0 ? a.m_font1 : a.m_font2; }
int gtTextBlock(int text) { return text == 0 ? GtDlg::kFrameFontBlock : GtDlg::kCommentFontBlock; }
// Colour and pen are not fields of the font block, so each text has its own map byte for them.
int gtTextColorByte(int text) { return text == 0 ? 2 : 24; }
int gtTextPenByte(int text) { return text == 0 ? 6 : 25; }

// Any field other than BOLD and ITALIC yields the clip flag, so callers must pass only one of the
// three flag fields.
BYTE gtFontFlag(int field) {
    return field == _CZlFontMap::BOLD ? _CZlFont::FL_BOLD
           : field == _CZlFontMap::ITALIC ? _CZlFont::FL_ITALIC
                                          : _CZlFont::FL_CLIP;
}

// The null result doubles as a test: the load and the store treat a field with a pointer as a
// length and go on to slant, font or flag otherwise.
double* gtFontLength(_CZlFont& f, int field) {
    switch (field) {
    case _CZlFontMap::HEIGHT: return &f.m_dHeight;
    case _CZlFontMap::WIDTH: return &f.m_dWidth;
    case _CZlFontMap::LINEPITCH: return &f.m_dLinePitch;
    case _CZlFontMap::CHARPITCH: return &f.m_dCharPitch;
    default: return nullptr;
    }
}

// The typed layer: a leading "L" or "l" skipped, then decimal digits; 0 when not a number.
int gtTypedLayer(const QString& text) {
    QString s = text.trimmed();
    if (s.startsWith(u'L') || s.startsWith(u'l')) s.remove(0, 1);
    bool ok = false;
    // The limit of nine characters comes before the conversion, so a long run of digits is refused
    // and the value always fits the int returned.
    const qlonglong n = s.size() <= 9 ? s.toLongLong(&ok, 10) : 0;
    return ok && n > 0 && n <= kGtLayers ? int(n) : 0;
}

} // namespace

CDlgStyGt::CDlgStyGt(QWidget* parent) : CPdlgStyBase(IDD, parent) {
    // Only controls whose values go through num and sel are registered. The colour, mode and layer
    // combos are left out here, and the text colour below, since the update methods handle those
    // widgets directly.
    for (const GtRow& r : kGtRows) {
        if (r.kind == GtKind::Len) addCtl(r.id, Xk::Len);
        else if (r.kind == GtKind::Pen || r.kind == GtKind::Term || r.kind == GtKind::Index) addCtl(r.id, Xk::Index);
    }
    addCtl(IDC_TEXT_PEN, Xk::Index);
    for (const GtFontRow& r : kGtFontRows) {
        Xk kind = Xk::Len;
        if (r.field == _CZlFontMap::FONT || r.field == _CZlFontMap::ITALIC || r.field == _CZlFontMap::BOLD)
            kind = Xk::Index;
        else if (r.field == _CZlFontMap::SLANT)
            kind = Xk::Ang;
        addCtl(r.id, kind);
    }
}

// Each control gets its id here, and the other methods find it again by GetDlgItem and a cast to
// the widget class. A changed class or id makes such a cast give null, and the null checks then
// skip the control silently.
void CDlgStyGt::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"幾何特性スタイル"));
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto colour = [](QWidget* box, int id) {
        auto* c = new CkColorComboBox(box);
        tvui::SetDlgCtrlID(c, id);
        return c;
    };
    auto pen = [](QWidget* box, int id) {
        auto* c = new CkPenComboBox(box);
        tvui::SetDlgCtrlID(c, id);
        return c;
    };

    auto* frame = new QGroupBox(QStringLiteral(u"幾何公差・データム枠"), this);
    auto* f = new QGridLayout(frame);
    addRow(f, 0, 0, u"枠色(&1)：", colour(frame, IDC_FRAME_COLOR));
    addRow(f, 1, 0, u"枠ﾍﾟﾝ(&2)：", pen(frame, IDC_FRAME_PEN));
    addRow(f, 2, 0, u"枠高さ(&Q)：", makeEdit(frame, IDC_FRAME_HEIGHT));
    addRow(f, 3, 0, u"ﾏｰｼﾞﾝ(&J)：", makeEdit(frame, IDC_FRAME_MARGIN));
    left->addWidget(frame);

    auto* lead = new QGroupBox(QStringLiteral(u"指示線"), this);
    auto* l = new QGridLayout(lead);
    addRow(l, 0, 0, u"色(&3)：", colour(lead, IDC_LEAD_COLOR));
    addRow(l, 1, 0, u"ﾍﾟﾝ(&4)：", pen(lead, IDC_LEAD_PEN));
    // The order of these entries is fixed by gtTermEntry and gtTermStored, which translate between
    // entry and stored kind.
    addRow(l, 2, 0, u"端末記号(&C)：", makeCombo(lead, IDC_TERM_KIND, {u"なし", u"矢", u"丸", u"塗りつぶし"}));
    addRow(l, 3, 0, u"端末記号長(&E)：", makeEdit(lead, IDC_TERM_LEN));
    addRow(l, 4, 0, u"ﾃﾞｰﾀﾑ三角記号(&T)：",
           makeCombo(lead, IDC_TRI_KIND, {u"正三角形", u"二等辺三角形", u"正三角形(塗)", u"二等辺三角形(塗)"}));
    addRow(l, 5, 0, u"三角記号高さ(&S)：", makeEdit(lead, IDC_TRI_HEIGHT));
    addRow(l, 6, 0, u"ｵﾌｾｯﾄ距離(&Z)：", makeEdit(lead, IDC_OFFSET));
    left->addWidget(lead);

    auto* aux = new QGroupBox(QStringLiteral(u"補助線"), this);
    auto* a = new QGridLayout(aux);
    addRow(a, 0, 0, u"色(&5)：", colour(aux, IDC_AUX_COLOR));
    addRow(a, 1, 0, u"ﾍﾟﾝ(&6)：", pen(aux, IDC_AUX_PEN));
    addRow(a, 2, 0, u"はみ出し長(&R)：", makeEdit(aux, IDC_AUX_OVER));
    addRow(a, 3, 0, u"寸法距離(&K)：", makeEdit(aux, IDC_AUX_DIST));
    right->addWidget(aux);

    auto* text = new QGroupBox(QStringLiteral(u"文字・フォント"), this);
    auto* t = new QGridLayout(text);
    auto* frameText = new QRadioButton(QStringLiteral(u"枠内文字"), text);
    tvui::SetDlgCtrlID(frameText, IDC_TEXT_FRAME);
    auto* commentText = new QRadioButton(QStringLiteral(u"ｺﾒﾝﾄ文字"), text);
    tvui::SetDlgCtrlID(commentText, IDC_TEXT_COMMENT);
    t->addWidget(frameText, 0, 0);
    t->addWidget(commentText, 0, 1);
    addRow(t, 1, 0, u"色(&7)：", colour(text, IDC_TEXT_COLOR));
    addRow(t, 2, 0, u"ﾍﾟﾝ(&8)：", pen(text, IDC_TEXT_PEN));
    auto* font = new CkFontComboBox(text);
    tvui::SetDlgCtrlID(font, IDC_GT_FONT);
    font->Initialize();
    addRow(t, 3, 0, u"ﾌｫﾝﾄ：", font);
    addRow(t, 4, 0, u"高さ：", makeEdit(text, IDC_GT_HEIGHT));
    addRow(t, 5, 0, u"幅：", makeEdit(text, IDC_GT_WIDTH));
    addRow(t, 6, 0, u"字間：", makeEdit(text, IDC_GT_CHARPITCH));
    addRow(t, 7, 0, u"行間：", makeEdit(text, IDC_GT_LINEPITCH));
    addRow(t, 8, 0, u"傾き(&U)：", makeEdit(text, IDC_GT_SLANT));
    addRow(t, 9, 0, u"斜体(&I)：", makeOnoff(text, IDC_GT_ITALIC));
    addRow(t, 10, 0, u"太字：", makeOnoff(text, IDC_GT_BOLD));
    right->addWidget(text);

    auto* bottom = new QGridLayout;
    addRow(bottom, 0, 0, u"仮想線色：", colour(this, IDC_COLORC));
    auto* mode = new CkModeComboBox(this);
    tvui::SetDlgCtrlID(mode, IDC_MODE);
    addRow(bottom, 0, 2, u"実・仮想：", mode);
    auto* layer = new CorCmbLayer(this);
    // The drop-down style has an edit field, which lets the user type a layer; OnSelchangeLayer
    // turns the text into an entry. NoInsert below keeps typed text out of the list, where
    // position stands for layer number.
    layer->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
    layer->EnableFlatFace(FALSE);
    layer->setInsertPolicy(QComboBox::NoInsert);
    tvui::SetDlgCtrlID(layer, IDC_LAYER);
    addRow(bottom, 0, 4, u"ﾚｲﾔ(&L)：", layer);
    top->addLayout(bottom);
    top->addLayout(styButtons(this));
}

BOOL CDlgStyGt::OnInitDialog() {
    CPdlgStyBase::OnInitDialog();
    // These sizes must be above zero, hence the small lower limit. The margins, distances and
    // pitches of the next loop may be zero.
    for (int id : {IDC_FRAME_HEIGHT, IDC_TERM_LEN, IDC_GT_HEIGHT, IDC_GT_WIDTH})
        setEditRange(id, QNEDIT_KIND_DOUBLE, 1e-6, kGtMax);
    for (int id : {IDC_FRAME_MARGIN, IDC_TRI_HEIGHT, IDC_OFFSET, IDC_AUX_OVER, IDC_AUX_DIST, IDC_GT_CHARPITCH,
                   IDC_GT_LINEPITCH})
        setEditRange(id, QNEDIT_KIND_DOUBLE, 0, kGtMax);
    // The slant is entered in degrees; kUpdateDataFnt converts it from and to the record's own
    // angle.
    setEditRange(IDC_GT_SLANT, QNEDIT_KIND_DOUBLE, 45, 135);
    if (auto* m = dynamic_cast<CkModeComboBox*>(GetDlgItem(IDC_MODE))) m->Initialize();
    for (int id : {IDC_FRAME_PEN, IDC_LEAD_PEN, IDC_AUX_PEN, IDC_TEXT_PEN})
        if (auto* p = dynamic_cast<CkPenComboBox*>(GetDlgItem(id))) p->Initialize();
    for (int id : {IDC_FRAME_COLOR, IDC_LEAD_COLOR, IDC_AUX_COLOR, IDC_TEXT_COLOR})
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(id))) c->Initialize(0, 0, 1);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLORC))) c->Initialize(1, 0, 1);
    if (auto* layer = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER))) {
        // The layer combo leaves its undefined state when the user types.
        layer->EnableUndefAutoClear(TRUE);
        if (m_pZlBase) {
            CZlPicInfo* info = m_pZlBase->ckGetCZlPicInfo();
            // The default layer counts from 1 and the combo from 0, hence the subtraction. Without
            // a drawing the combo still gets all 255 entries, but no layer data and no default.
            layer->SetLayerInf(kGtLayers, info->m_layers, info->ckGetDefLayer() - 1, 1);
        } else {
            layer->SetLayerInf(kGtLayers, nullptr, -1, 1);
        }
        // The item height of the real/virtual combo.
        if (auto* mode = qobject_cast<QComboBox*>(GetDlgItem(IDC_MODE))) layer->setMinimumHeight(mode->sizeHint().height());
    }
    // The frame text is shown first. This has to be set before loadWork, because kUpdateDataFnt
    // picks font, block, colour and pen by m_nText.
    m_nText = 0;
    if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(IDC_TEXT_FRAME))) radio->setChecked(true);
    if (m_pGtAttr && m_pGtMap) {
        // A text's radio button is disabled only when every byte of its font block has 0x40; a
        // single applicable field keeps it selectable.
        auto allNa = [this](int block) {
            const BYTE* b = gtBytes(*m_pGtMap) + block;
            return std::all_of(b, b + _CZlFontMap::SIZE, [](BYTE v) { return (v & 0x40) != 0; });
        };
        EnableDlgItem(UINT(IDC_TEXT_FRAME), allNa(kFrameFontBlock) ? FALSE : TRUE);
        EnableDlgItem(UINT(IDC_TEXT_COMMENT), allNa(kCommentFontBlock) ? FALSE : TRUE);
        // All editing happens on these copies, so cancelling leaves the caller's records as they
        // were.
        m_work = *m_pGtAttr;
        m_workMap = *m_pGtMap;
        loadWork();
    }
    for (int id : {IDC_FRAME_PEN, IDC_LEAD_PEN, IDC_AUX_PEN, IDC_TEXT_PEN}) {
        auto* p = dynamic_cast<CkPenComboBox*>(GetDlgItem(id));
        if (!p || !m_pZlBase) continue;
        const CZlEnv* env = m_pZlBase->ckGetCZlEnv();
        // The pen combos get the drawing's pen colours and plot widths, one width for each pen;
        // without a drawing they stay as initialised.
        double widths[CkPenComboBox::kPens];
        for (int i = 0; i < CkPenComboBox::kPens; ++i) widths[i] = env->kGetEnvPlotPenWd(i);
        p->SetPenInf(env->m_mcPenColors, widths);
    }
    return TRUE;
}

void CDlgStyGt::loadWork() {
    kUpdateData(1, m_work, m_workMap);
    kUpdateDataFnt(1, m_work, m_workMap);
}

// The layer combo holds its undefined state itself and drops it when the user types, so it is
// asked here instead of through isUndef. A missing widget counts as defined.
bool CDlgStyGt::layerUndef() const {
    auto* layer = dynamic_cast<CorComboBox*>(GetDlgItem(IDC_LAYER));
    return layer && layer->GetUndef();
}

// Load fills the controls in two passes around showLoaded: first the num and sel values it shows,
// then the widgets set directly together with the undefined and applicable states. Store visits
// each row once and marks what it wrote. Both directions return 1.
int CDlgStyGt::kUpdateData(int load, _CMaGtAttr& attr, _CMmGtAttr& map) {
    BYTE* bytes = gtBytes(map);
    if (load) {
        for (const GtRow& r : kGtRows) {
            const BYTE b = bytes[r.byte];
            const bool na = (b & 0x40) != 0;
            // Both values are cleared for every row, so a not applicable item shows nothing left
            // over from an earlier load.
            num(r.id) = 0.0;
            sel(r.id) = -1;
            switch (r.kind) {
            case GtKind::Len: if (!na) num(r.id) = gtLength(attr, r.byte); break;
            case GtKind::Pen: if (!na) sel(r.id) = int(gtPen(attr, r.byte)) - 1; break;
            case GtKind::Term: if (!na) sel(r.id) = gtTermEntry(attr.m_bttr.m_l.m_byTolKind); break;
            case GtKind::Index: if (!na) sel(r.id) = attr.m_bttr.m_l.m_byDatumKind; break;
            default: break;
            }
        }
        showLoaded();
        for (const GtRow& r : kGtRows) {
            const BYTE b = bytes[r.byte];
            const bool na = (b & 0x40) != 0;
            // 0x80 alone is undefined, but 0x81 is not: once a value has been stored for the item,
            // a later load shows that value.
            const bool undefined = (b & 0x80) && !(b & 0x01);
            QWidget* w = GetDlgItem(r.id);
            switch (r.kind) {
            case GtKind::Color:
                if (auto* c = dynamic_cast<CkColorComboBox*>(w)) {
                    // Initialised again on every load because the second argument follows the
                    // item's undefined state, which a loaded style or a reset can change.
                    c->Initialize(0, undefined ? 1 : 0, 1);
                    c->SetMColor(na ? CkColorComboBox::UndefColor() : gtColor(attr, r.byte));
                }
                break;
            case GtKind::ColorC:
                if (auto* c = dynamic_cast<CkColorComboBox*>(w)) {
                    c->Initialize(1, undefined ? 1 : 0, 1);
                    tvui::ComboBoxSetCurSel(c, na ? -1 : int(attr.m_attr.m_byColorC) - kGtColorCBase);
                }
                break;
            case GtKind::Mode:
                tvui::ComboBoxSetCurSel(w, na ? -1 : ((attr.m_attr.m_wFlag & _CZlEntAttr::CLINE) ? 1 : 0));
                break;
            case GtKind::Layer:
                // Remembered so that OnSelchangeLayer can go back to this entry when a typed layer
                // is refused. A not applicable layer shows entry 0.
                m_nLayerShown = na ? 0 : int(attr.m_attr.m_wLayer) - 1;
                tvui::ComboBoxSetCurSel(w, m_nLayerShown);
                if (auto* layer = dynamic_cast<CorComboBox*>(w)) layer->SetUndef(undefined ? TRUE : FALSE);
                break;
            default: break;
            }
            if (r.kind != GtKind::Layer) setUndef(r.id, undefined);
            setApplicable(r.id, !na);
        }
        return 1;
    }
    for (const GtRow& r : kGtRows) {
        BYTE& b = bytes[r.byte];
        QWidget* w = GetDlgItem(r.id);
        const bool undefined = r.kind == GtKind::Layer ? layerUndef() : isUndef(r.id);
        // Skipped items keep both their value and their status byte, so an undefined item that the
        // user left alone is not marked to be applied.
        if ((b & 0x40) || undefined || !isCtlEnabled(r.id)) continue;
        // Stays true for a length even if the user did not change it; combos and colours clear it
        // when nothing is selected, so the item is not marked.
        bool written = true;
        switch (r.kind) {
        case GtKind::Color:
            if (auto* c = dynamic_cast<CkColorComboBox*>(w)) {
                const MCOLOR m = c->GetMColor();
                if (CkColorComboBox::IsUndefColor(m)) written = false;
                else gtColor(attr, r.byte) = m;
            }
            break;
        case GtKind::Pen:
            if (sel(r.id) >= 0) gtPen(attr, r.byte) = BYTE(sel(r.id) + 1);
            else written = false;
            break;
        case GtKind::Len: writeLength(r.id, num(r.id), gtLength(attr, r.byte)); break;
        case GtKind::Term:
            if (sel(r.id) >= 0) attr.m_bttr.m_l.m_byTolKind = gtTermStored(sel(r.id));
            else written = false;
            break;
        case GtKind::Index:
            if (sel(r.id) >= 0) attr.m_bttr.m_l.m_byDatumKind = BYTE(sel(r.id));
            else written = false;
            break;
        case GtKind::ColorC: {
            const int entry = tvui::ComboBoxGetCurSel(w);
            if (entry >= 0) attr.m_attr.m_byColorC = BYTE(entry + kGtColorCBase);
            else written = false;
            break;
        }
        case GtKind::Mode: {
            const int entry = tvui::ComboBoxGetCurSel(w);
            // Only the CLINE bit is changed; the other bits of the flag word belong to other
            // settings and must survive.
            if (entry == 0) attr.m_attr.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
            else if (entry == 1) attr.m_attr.m_wFlag |= _CZlEntAttr::CLINE;
            else written = false;
            break;
        }
        case GtKind::Layer: {
            const int entry = tvui::ComboBoxGetCurSel(w);
            if (entry >= 0 && entry < kGtLayers) attr.m_attr.m_wLayer = WORD(entry + 1);
            else written = false;
            break;
        }
        }
        if (auto* e = dynamic_cast<CqnEdit*>(w)) e->SetModify(FALSE);
        if (written) b |= 0x01;
    }
    return 1;
}

// Works on the text m_nText selects, so a store has to run before m_nText changes, or the shown
// values would go into the other text's font. The store also marks changes in the text that is not
// shown.
int CDlgStyGt::kUpdateDataFnt(int load, _CMaGtAttr& attr, _CMmGtAttr& map) {
    BYTE* bytes = gtBytes(map);
    const int block = gtTextBlock(m_nText);
    const int colourByte = gtTextColorByte(m_nText), penByte = gtTextPenByte(m_nText);
    _CZlFont& font = gtTextFont(attr, m_nText);
    if (load) {
        const bool penNa = (bytes[penByte] & 0x40) != 0;
        // A stored pen 3 gives entry 2; a stored 0 gives -1, no selection.
        sel(IDC_TEXT_PEN) = penNa ? -1 : int(gtPen(attr, penByte)) - 1;
        for (const GtFontRow& r : kGtFontRows) {
            const bool na = (bytes[block + r.field] & 0x40) != 0;
            num(r.id) = 0.0;
            sel(r.id) = -1;
            if (na) continue;
            if (const double* len = gtFontLength(font, r.field)) num(r.id) = *len;
            else if (r.field == _CZlFontMap::SLANT) num(r.id) = _kStyAngDeg(font.m_dSlant);
            else if (r.field == _CZlFontMap::FONT) sel(r.id) = font.m_iFont;
            else sel(r.id) = (font.m_byFlags & gtFontFlag(r.field)) ? 1 : 0;
        }
        showLoaded();
        const BYTE cb = bytes[colourByte];
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_TEXT_COLOR))) {
            c->Initialize(0, (cb & 0x80) && !(cb & 0x01) ? 1 : 0, 1);
            c->SetMColor((cb & 0x40) ? CkColorComboBox::UndefColor() : gtColor(attr, colourByte));
        }
        setUndef(IDC_TEXT_COLOR, (cb & 0x80) && !(cb & 0x01));
        setApplicable(IDC_TEXT_COLOR, !(cb & 0x40));
        const BYTE pb = bytes[penByte];
        setUndef(IDC_TEXT_PEN, (pb & 0x80) && !(pb & 0x01));
        setApplicable(IDC_TEXT_PEN, !(pb & 0x40));
        for (const GtFontRow& r : kGtFontRows) {
            const BYTE b = bytes[block + r.field];
            setUndef(r.id, (b & 0x80) && !(b & 0x01));
            setApplicable(r.id, !(b & 0x40));
        }
        // Comes after the applicable states are set, because the font rule refines the enabled
        // state of the applicable fields and needs the font selection that showLoaded displayed.
        applyGtFontRule();
        return 1;
    }
    // The shown text: every defined, enabled control (the width also while disabled).
    auto store = [&](int id, int byte, const std::function<bool()>& write) {
        BYTE& b = bytes[byte];
        if ((b & 0x40) || isUndef(id)) return;
        if (id != IDC_GT_WIDTH && !isCtlEnabled(id)) return;
        if (write()) b |= 0x01;
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetModify(FALSE);
    };
    store(IDC_TEXT_COLOR, colourByte, [&] {
        auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_TEXT_COLOR));
        const MCOLOR m = c ? c->GetMColor() : CkColorComboBox::UndefColor();
        if (CkColorComboBox::IsUndefColor(m)) return false;
        gtColor(attr, colourByte) = m;
        return true;
    });
    store(IDC_TEXT_PEN, penByte, [&] {
        if (sel(IDC_TEXT_PEN) < 0) return false;
        gtPen(attr, penByte) = BYTE(sel(IDC_TEXT_PEN) + 1);
        return true;
    });
    for (const GtFontRow& r : kGtFontRows) {
        store(r.id, block + r.field, [&] {
            if (double* len = gtFontLength(font, r.field)) {
                writeLength(r.id, num(r.id), *len);
                return true;
            }
            if (r.field == _CZlFontMap::SLANT) {
                _kInvRoundAngDeg(num(r.id), font.m_dSlant);
                return true;
            }
            const int s = sel(r.id);
            if (s < 0) return false;
            // The font combo's entry is the font number itself. Italic and bold share one byte, so
            // each sets or clears just its own bit.
            if (r.field == _CZlFontMap::FONT) font.m_iFont = s;
            else font.m_byFlags = s ? BYTE(font.m_byFlags | gtFontFlag(r.field)) : BYTE(font.m_byFlags & ~gtFontFlag(r.field));
            return true;
        });
    }
    // The other text: what differs from the caller's record is to be applied.
    if (m_pGtAttr) {
        // The other text has no controls on the screen to ask, so its working values are compared
        // with the caller's record. This catches changes that did not pass through its controls,
        // such as those from a loaded style.
        const int other = 1 - m_nText;
        const int ob = gtTextBlock(other);
        _CZlFont& mine = gtTextFont(attr, other);
        const _CZlFont& theirs = gtTextFont(*m_pGtAttr, other);
        auto mark = [&](int byte, bool differs) {
            if (differs) bytes[byte] |= 0x01;
        };
        // The tolerance is relative, with a floor: 1e-7 at a value of 100, but 1e-9 at 1 and
        // below. Rounding from a conversion therefore does not count as a change.
        auto differ = [](double a, double b) { return std::abs(a - b) > 1e-9 * std::max(1.0, std::abs(b)); };
        mark(ob + _CZlFontMap::FONT, mine.m_iFont != theirs.m_iFont);
        mark(ob + _CZlFontMap::HEIGHT, differ(mine.m_dHeight, theirs.m_dHeight));
        mark(ob + _CZlFontMap::WIDTH, differ(mine.m_dWidth, theirs.m_dWidth));
        mark(ob + _CZlFontMap::LINEPITCH, differ(mine.m_dLinePitch, theirs.m_dLinePitch));
        mark(ob + _CZlFontMap::CHARPITCH, differ(mine.m_dCharPitch, theirs.m_dCharPitch));
        mark(ob + _CZlFontMap::SLANT, differ(mine.m_dSlant, theirs.m_dSlant));
        // The clip flag is compared too, although no control of the text block edits it.
        for (int field : {int(_CZlFontMap::ITALIC), int(_CZlFontMap::BOLD), int(_CZlFontMap::CLIP)})
            mark(ob + field, (mine.m_byFlags & gtFontFlag(field)) != (theirs.m_byFlags & gtFontFlag(field)));
        // Not const because gtColor and gtPen take a non-const reference; the record is only read
        // here.
        _CMaGtAttr& caller = *m_pGtAttr;
        const int oc = gtTextColorByte(other), op = gtTextPenByte(other);
        mark(oc, gtColor(attr, oc) != gtColor(caller, oc));
        mark(op, gtPen(attr, op) != gtPen(caller, op));
    }
    return 1;
}

// Decides which font fields can be edited for the selected font. Font 0 is the stroke font, with
// width, pitch and slant; others have italic and bold instead. No selection, -1, is treated like
// the others. Fields with 0x40 keep the state the load gave them.
void CDlgStyGt::applyGtFontRule() {
    const int block = gtTextBlock(m_nText);
    const BYTE* bytes = gtBytes(m_workMap);
    const int f = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_GT_FONT));
    const bool stroke = f == 0;
    const bool ownWidth = m_pZlBase && m_pZlBase->ckGetCZlEnv()->kGetEnvWinFontWd() != 0;
    auto enable = [&](int id, int field, bool on) {
        if (bytes[block + field] & 0x40) return;
        EnableDlgItem(UINT(id), on ? TRUE : FALSE);
    };
    // A font other than 0 has an editable width only if the drawing's setting allows it; without a
    // drawing it does not.
    enable(IDC_GT_WIDTH, _CZlFontMap::WIDTH, stroke || ownWidth);
    enable(IDC_GT_CHARPITCH, _CZlFontMap::CHARPITCH, stroke);
    enable(IDC_GT_SLANT, _CZlFontMap::SLANT, stroke);
    enable(IDC_GT_ITALIC, _CZlFontMap::ITALIC, !stroke);
    enable(IDC_GT_BOLD, _CZlFontMap::BOLD, !stroke);
    // Has to be last, since it looks at the enabled state of the width set just above.
    widthFollowsHeight();
}

// Copies the height into the width while the width cannot be edited. It does nothing when the
// height is undefined or cannot be evaluated, so the old width text stays.
void CDlgStyGt::widthFollowsHeight() {
    if (isCtlEnabled(IDC_GT_WIDTH) || isUndef(IDC_GT_HEIGHT)) return;
    auto* width = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_GT_WIDTH));
    double height = 0.0;
    if (!width || !GetEquValue(IDC_GT_HEIGHT, height)) return;
    // The undefined state is cleared first, as the store would otherwise skip the width, and the
    // modified flag is set because the text was not typed by the user.
    width->SetUndefState(FALSE);
    width->SetWindowText(RoundValText(height, CKUi::sm_nDecL));
    width->SetModify(TRUE);
}

void CDlgStyGt::OnSelchangeFont() { applyGtFontRule(); }

// Switches between the two texts: fetch the entries, store the old text, change m_nText, load the
// new one. Values typed for one text are thus kept in m_work when the user comes back to it.
// Choosing the text already shown does nothing.
void CDlgStyGt::OnTextChoice(int text) {
    if (text == m_nText || !m_pGtAttr || !m_pGtMap) {
        m_nText = text;
        return;
    }
    // m_nText has not changed yet, so the radio button can be put back to the text whose entry is
    // invalid.
    if (!UpdateData(TRUE)) {
        // An invalid entry keeps the shown text.
        if (auto* r = qobject_cast<QRadioButton*>(GetDlgItem(m_nText == 0 ? IDC_TEXT_FRAME : IDC_TEXT_COMMENT)))
            r->setChecked(true);
        return;
    }
    kUpdateDataFnt(0, m_work, m_workMap);
    m_nText = text;
    kUpdateDataFnt(1, m_work, m_workMap);
}

// Brings selection and typed text together; false means the text was refused. Typing "L12" selects
// entry 11 and shows that entry's own text. An undefined or disabled combo has nothing to check
// and gives true.
bool CDlgStyGt::OnSelchangeLayer() {
    auto* layer = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (!layer || layer->GetUndef() || !layer->isEnabled()) return true;
    QLineEdit* edit = layer->lineEdit();
    const int current = tvui::ComboBoxGetCurSel(layer);
    const QString text = edit ? edit->text() : layer->currentText();
    // An editable combo can keep its old selection while other text is typed, so the selection
    // counts only if its text matches.
    if (current >= 0 && layer->itemText(current) == text.trimmed()) {
        m_nLayerShown = current;
        return true;
    }
    const int n = gtTypedLayer(text);
    if (n == 0) {
        ZilMessageBoxC(_ZilGetMessage(kGtLayerMsg), layer, MB_ICONEXCLAMATION);
        // After the message the last accepted entry comes back; at -1 there is no entry text to
        // restore.
        tvui::ComboBoxSetCurSel(layer, m_nLayerShown);
        if (edit && m_nLayerShown >= 0) edit->setText(layer->itemText(m_nLayerShown));
        return false;
    }
    tvui::ComboBoxSetCurSel(layer, n - 1);
    if (edit) edit->setText(layer->itemText(n - 1));
    m_nLayerShown = n - 1;
    return true;
}

BOOL CDlgStyGt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Only real commands are handled here; with a cmdUI the call goes straight to the base class.
    if (!cmdUI) {
        if ((id == UINT(IDC_TEXT_FRAME) || id == UINT(IDC_TEXT_COMMENT)) && code == int(BN_CLICKED)) {
            OnTextChoice(id == UINT(IDC_TEXT_FRAME) ? 0 : 1);
            return TRUE;
        }
        // The layer is checked on selection and on leaving the combo. The result is not needed
        // here because a refused text has already been replaced; OnOK is the place that acts on
        // it.
        if (id == UINT(IDC_LAYER) && (code == int(CBN_SELCHANGE) || code == int(CBN_KILLFOCUS))) {
            OnSelchangeLayer();
            return TRUE;
        }
        if (id == UINT(IDC_GT_FONT) && code == int(CBN_SELCHANGE)) {
            OnSelchangeFont();
            return TRUE;
        }
    }
    return CPdlgStyBase::OnCmdMsg(id, code, cmdUI);
}

// Each early return leaves the dialog open and the caller's records unchanged. Without records, or
// when no item is marked in the map, the dialog ends as cancelled, so IDOK means there is
// something to apply.
void CDlgStyGt::OnOK() {
    if (IsQnControlInputError()) return;
    if (!ckHasRecords()) {
        EndDialog(IDCANCEL);
        return;
    }
    // A layer typed and not yet taken is checked first; a refused one keeps the dialog.
    if (!OnSelchangeLayer()) return;
    if (!UpdateData(TRUE)) return;
    ckStoreResult();
    if (!m_workMap.ckIsAnyChecked()) {
        EndDialog(IDCANCEL);
        return;
    }
    *m_pGtAttr = m_work;
    *m_pGtMap = m_workMap;
    EndDialog(IDOK);
}

void CDlgStyGt::ckStoreResult() {
    kUpdateData(0, m_work, m_workMap);
    kUpdateDataFnt(0, m_work, m_workMap);
}

// Loads style values from a file into the working copies; the caller sees them only after OK. A
// negative result from readStyleFile leaves the dialog as it is.
void CDlgStyGt::OnStyleLoad() {
    const bool all = m_bLoadAll != 0;
    // Cleared before the first return, so a request for the whole style never carries over to the
    // next load.
    m_bLoadAll = 0;
    if (!ckHasRecords()) return;
    if (!UpdateData(TRUE)) return;
    // The entries on the screen are stored first, as loadWork at the end refills the controls from
    // m_work and would otherwise discard them.
    ckStoreResult();
    CZlDef def;
    const int read = readStyleFile(all ? kAllFamily : kTolerFamily, def, 0);
    if (read < 0) return;
    // What was read decides how much is taken, not what was asked for: the frame text's font is
    // converted only when the file gave all items, the comment text's font in both cases.
    const bool allItems = read == kAllFamily;
    m_work.coLoadDef(&def, allItems ? 1 : 0, &m_workMap);
    // The fonts the file gave are the drawing's numbers.
    if (m_pZlBase) {
        if (allItems) m_work.m_font1.ckGlobalizeFont(m_pZlBase);
        m_work.m_font2.ckGlobalizeFont(m_pZlBase);
    }
    if (all) {
        // Mode 2 means virtual and any other value real, so the bit is cleared as well as set.
        if (def.ckGetDefRCmode() == 2) m_work.m_attr.m_wFlag |= _CZlEntAttr::CLINE;
        else m_work.m_attr.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
        m_work.m_attr.m_byColorC = def.ckGetDefColorC();
        BYTE* bytes = gtBytes(m_workMap);
        for (int byte : {int(_CZlEntAttrMAP::CLINE), int(_CZlEntAttrMAP::COLORC)})
            if (!(bytes[byte] & 0x40)) bytes[byte] = BYTE((bytes[byte] & ~0x80) | 0x01);
    }
    loadWork();
}

// Goes back to the caller's records, which also discards loaded styles. m_nText is kept, so the
// text being shown stays the same.
void CDlgStyGt::OnStyleReset() {
    if (!ckHasRecords()) return;
    m_work = *m_pGtAttr;
    m_workMap = *m_pGtMap;
    loadWork();
}
