/*
 * Shows one font record and its field map in the text style dialog and writes the controls back to
 * it. One table ties control ids to map fields; the constructor registers the controls from it,
 * and kUpdataData1 hands it to the shared load and store helpers. Opening loads the record and
 * then copies both maps, and a reset puts those copies back before loading again. Reading a style
 * file changes only the controls, so the record stays as it was until ckStoreResult runs.
 */
#include "ui/dialogs/sty_text_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace stydlg;

namespace {

using T = CPdlgStyText;
// A row added here reaches the constructor, the load and the store at once. A field that is not a
// length also needs its case in the constructor's switch.
const CPdlgStyBase::FontRow kTextFontRows[] = {
    {T::IDC_FONT, _CZlFontMap::FONT, false},          {T::IDC_PLACE, _CZlFontMap::PLACE, false},
    {T::IDC_REFLINE, _CZlFontMap::REFLINE, false},    {T::IDC_HEIGHT, _CZlFontMap::HEIGHT, false},
    {T::IDC_WIDTH, _CZlFontMap::WIDTH, false},        {T::IDC_CHARPITCH, _CZlFontMap::CHARPITCH, true},
    {T::IDC_LINEPITCH, _CZlFontMap::LINEPITCH, false}, {T::IDC_SLANT, _CZlFontMap::SLANT, true},
    {T::IDC_DIR, _CZlFontMap::DIR, true},             {T::IDC_CLIP, _CZlFontMap::CLIP, false},
    {T::IDC_ITALIC, _CZlFontMap::ITALIC, true},       {T::IDC_BOLD, _CZlFontMap::BOLD, true},
    {T::IDC_CLIPRATIO, _CZlFontMap::CLIPRATIO, false}, {T::IDC_MIRROR, _CZlFontMap::MIRROR, true},
};

// Makes the font rule cover the string-reversal combo too; it is passed on a record load and on a
// change of font, but not after a style file.
const int kTextRuleExtra[] = {T::IDC_MIRROR};

} // namespace

CPdlgStyText::CPdlgStyText(QWidget* parent) : CPdlgStyBase(IDD, parent) {
    for (const FontRow& r : kTextFontRows) {
        // Fields without a case below stay lengths: height, width, both spacings and the clip
        // ratio.
        Xk kind = Xk::Len;
        switch (r.field) {
        case _CZlFontMap::FONT: case _CZlFontMap::PLACE: case _CZlFontMap::REFLINE: case _CZlFontMap::CLIP:
        case _CZlFontMap::ITALIC: case _CZlFontMap::BOLD: case _CZlFontMap::MIRROR: kind = Xk::Index; break;
        case _CZlFontMap::SLANT: case _CZlFontMap::DIR: kind = Xk::Ang; break;
        default: break;
        }
        addCtl(r.id, kind);
    }
}

void CPdlgStyText::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"文字スタイル"));
    auto* top = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(u"文字フォント"), this);
    auto* g = new QGridLayout(box);
    auto* font = new CkFontComboBox(box);
    tvui::SetDlgCtrlID(font, IDC_FONT);
    font->Initialize();
    addRow(g, 0, 0, u"ﾌｫﾝﾄ(&F)：", font);
    // The item order is data: OnStyleLoad turns a stored kind into an item index, so moving an
    // item changes what saved styles mean.
    addRow(g, 1, 0, u"基準点(&P)：",
           makeCombo(box, IDC_PLACE,
                     {u"左下", u"左中央", u"左上", u"中央下", u"中央", u"中央上", u"右下", u"右中央", u"右上"}));
    addRow(g, 2, 0, u"位置合わせ(&M)：", makeCombo(box, IDC_REFLINE, {u"しない", u"する"}));
    addRow(g, 3, 0, u"高さ(&H)：", makeEdit(box, IDC_HEIGHT));
    addRow(g, 4, 0, u"幅(&W)：", makeEdit(box, IDC_WIDTH));
    addRow(g, 5, 0, u"字間(&G)：", makeEdit(box, IDC_CHARPITCH));
    addRow(g, 6, 0, u"行間(&V)：", makeEdit(box, IDC_LINEPITCH));
    addRow(g, 0, 2, u"傾き(&K)：", makeEdit(box, IDC_SLANT));
    addRow(g, 1, 2, u"角度(&A)：", makeEdit(box, IDC_DIR));
    addRow(g, 2, 2, u"ｸﾘｯﾌﾟ(&X)：", makeOnoff(box, IDC_CLIP));
    addRow(g, 3, 2, u"斜体(&I)：", makeOnoff(box, IDC_ITALIC));
    addRow(g, 4, 2, u"太字(&B)：", makeOnoff(box, IDC_BOLD));
    addRow(g, 5, 2, u"ｸﾘｯﾌﾟ係数(&Z)：", makeEdit(box, IDC_CLIPRATIO));
    addRow(g, 6, 2, u"文字列を反転(&J)：", makeCombo(box, IDC_MIRROR, {u"しない", u"する"}));
    top->addWidget(box);
    top->addLayout(styButtons(this));
}

BOOL CPdlgStyText::OnInitDialog() {
    CPdlgStyBase::OnInitDialog();
    setFontEditRanges(true);
    if (m_pFont && m_pFontMap) kUpdataData1(1, *m_pFont, *m_pFontMap);
    if (m_pFontMap) m_savedFontMap = *m_pFontMap;
    if (m_pAttrMap) m_savedAttrMap = *m_pAttrMap;
    return TRUE;
}

// A non-zero load goes from record to controls, zero from controls to record. Returns 0 and
// touches nothing while the font combo does not exist.
int CPdlgStyText::kUpdataData1(int load, _CZlFont& font, _CZlFontMap& map) {
    if (!GetDlgItem(IDC_FONT)) return 0;
    if (load) {
        loadFontGroup(font, map, kTextFontRows);
        showLoaded();
        applyFontRule(kTextRuleExtra);
    } else {
        storeFontGroup(font, map, kTextFontRows);
    }
    return 1;
}

void CPdlgStyText::OnSelchangeCbCharFont() { applyFontRule(kTextRuleExtra); }

void CPdlgStyText::OnStyleLoad() {
    UpdateData(TRUE);
    CZlDef def;
    const int read = readStyleFile(m_bLoadAll ? 0 : 4, def, 0);
    m_bLoadAll = 0;
    // A failed read leaves the controls as the user had them; the load-all flag is already
    // cleared, so it counts for one read only.
    if (read < 0) return;
    const ZlDefText* d = def.ckGetDefText();
    const ZlDefTextEx* e = def.ckGetDefTextEx();
    sel(IDC_FONT) = m_pZlBase ? m_pZlBase->ckFontL2G(int16_t(d->m_dwV)) : int(d->m_dwV);
    // The file counts from 1 and the combos from 0: kind 5 selects item 4, "中央", and 0 gives -1.
    // Bold, italic and clip follow the same shift.
    sel(IDC_PLACE) = int(d->m_byKind) - 1;
    num(IDC_HEIGHT) = d->m_dVal[0];
    num(IDC_WIDTH) = d->m_dVal[1];
    num(IDC_CHARPITCH) = d->m_dVal[2];
    num(IDC_LINEPITCH) = d->m_dVal[3];
    num(IDC_SLANT) = _kStyAngDeg(d->m_dVal[4]);
    num(IDC_DIR) = _kStyAngDeg(d->m_dVal[5]);
    sel(IDC_BOLD) = int(d->m_byE[0]) - 1;
    sel(IDC_ITALIC) = int(d->m_byE[1]) - 1;
    sel(IDC_CLIP) = int(d->m_byE[2]) - 1;
    sel(IDC_REFLINE) = e->m_byRest[0] ? 1 : 0;
    sel(IDC_MIRROR) = e->m_byRest[1] ? 1 : 0;
    num(IDC_CLIPRATIO) = e->m_dV;
    // The string-reversal combo keeps its enable state here.
    applyFontRule();
    // All fourteen table rows have just received a value.
    clearAllUndef();
    UpdateData(FALSE);
}

void CPdlgStyText::OnStyleReset() {
    // The map goes back first because the load below reads it.
    if (m_pFontMap) *m_pFontMap = m_savedFontMap;
    if (m_pFont && m_pFontMap) kUpdataData1(1, *m_pFont, *m_pFontMap);
    if (m_pAttrMap) *m_pAttrMap = m_savedAttrMap;
}

void CPdlgStyText::ckStoreResult() {
    if (m_pFont && m_pFontMap) kUpdataData1(0, *m_pFont, *m_pFontMap);
}
