/*
 * Moves pointer style values between dialog controls, page members and the selection's pointer and
 * font records. A load goes from record to member to control, a store goes back, both under shared
 * maps: bit 0x40 of a map byte means the attribute does not apply, 0x80 that its control shows as
 * undefined, and bit 0 that the page defines it. User input enters through OnCmdMsg or
 * DoEditEntkey and leads to ckApplyPage or to a change mark. A style file load fills the members,
 * then the controls, then applies. OnInitDialog has to save the maps before ckRevertStyle can put
 * them back.
 */
#include "cmd/pages/prop_pg_stymark.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_stytext.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Upper limit of the marker length edit, the same 1e15 that the other length ranges in
// OnInitDialog end at.
constexpr double kMarkMaxLen = 1e15;

// The controls whose undefined state OnStyleLoad clears. A control added to the page belongs here
// too, since a store skips a value whose control is still undefined.
constexpr int kMarkCtrls[] = {CKPropPgStyMark::IDC_FONT,       CKPropPgStyMark::IDC_HEIGHT,     CKPropPgStyMark::IDC_WIDTH,
                              CKPropPgStyMark::IDC_CHARPITCH,  CKPropPgStyMark::IDC_LINEPITCH,  CKPropPgStyMark::IDC_SLANT,
                              CKPropPgStyMark::IDC_CLIP,       CKPropPgStyMark::IDC_ITALIC,     CKPropPgStyMark::IDC_BOLD,
                              CKPropPgStyMark::IDC_CLIPRATIO,  CKPropPgStyMark::IDC_MARKERSIZE, CKPropPgStyMark::IDC_MARKERLEN,
                              CKPropPgStyMark::IDC_MARKERSHAPE, CKPropPgStyMark::IDC_TERMKIND,  CKPropPgStyMark::IDC_TERMLEN,
                              CKPropPgStyMark::IDC_SHAPECLIP};

} // namespace

CKPropPgStyMark::CKPropPgStyMark() : CKPropPgStyleMenu(6029, 0) {}

// The order of the list entries is part of the data: the record keeps the plain combo index for
// the marker shape and the terminal kind. The triangle is the eighth shape, index 7, which
// kShapeTriangle relies on.
void CKPropPgStyMark::BuildTemplate() {
    SetCaption(QStringLiteral(u"ﾎﾟｲﾝﾀｽﾀｲﾙ"));
    ckSetTemplateSize(203, 76);
    CKStyleRows rows(this, 8);
    rows.font(u"ﾌｫﾝﾄ(&F)：", IDC_FONT);
    rows.edit(u"高さ(&H)：", IDC_HEIGHT);
    rows.edit(u"幅(&W)：", IDC_WIDTH);
    rows.edit(u"字間(&P)：", IDC_CHARPITCH);
    rows.edit(u"行間(&Q)：", IDC_LINEPITCH);
    rows.edit(u"傾き(&R)：", IDC_SLANT);
    rows.onoff(u"ｸﾘｯﾌﾟ(&C)：", IDC_CLIP);
    rows.onoff(u"斜体(&I)：", IDC_ITALIC);
    rows.onoff(u"太字(&B)：", IDC_BOLD);
    rows.edit(u"ｸﾘｯﾌﾟ係数(&Z)：", IDC_CLIPRATIO);
    rows.edit(u"ﾏｰｶｰｻｲｽﾞ(&S)：", IDC_MARKERSIZE);
    rows.edit(u"ﾏｰｶｰ長さ(&N)：", IDC_MARKERLEN);
    rows.list(u"ﾏｰｶｰ形状(&T)：", IDC_MARKERSHAPE,
              {u"両丸", u"左丸", u"右丸", u"両ﾄｶﾞﾘ", u"左ﾄｶﾞﾘ", u"右ﾄｶﾞﾘ", u"四角", u"三角"});
    rows.list(u"端末記号(&M)：", IDC_TERMKIND, {u"なし", u"矢", u"スラッシュ", u"丸", u"塗りつぶし"});
    rows.edit(u"端末記号長(&L)：", IDC_TERMLEN);
    rows.onoff(u"形状ｸﾘｯﾌﾟ(&J)：", IDC_SHAPECLIP);
    rows.finish();
}

// Serves both directions: ckExchange(1, -1) brings the controls into the members, ckExchange(0,
// -1) puts the members into the controls. A member set in code is lost if the first call comes
// before the second.
void CKPropPgStyMark::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_FONT, m_nFont);
    DDX_TextL(pDX, IDC_HEIGHT, m_dHeight);
    DDX_TextL(pDX, IDC_WIDTH, m_dWidth);
    DDX_TextL(pDX, IDC_CHARPITCH, m_dCharPitch);
    DDX_TextL(pDX, IDC_LINEPITCH, m_dLinePitch);
    DDX_TextA(pDX, IDC_SLANT, m_dSlant);
    DDX_CBIndex(pDX, IDC_CLIP, m_nClip);
    DDX_CBIndex(pDX, IDC_ITALIC, m_nItalic);
    DDX_CBIndex(pDX, IDC_BOLD, m_nBold);
    DDX_TextL(pDX, IDC_CLIPRATIO, m_dClipRatio);
    DDX_TextL(pDX, IDC_MARKERSIZE, m_dMarkerSize);
    DDX_TextL(pDX, IDC_MARKERLEN, m_dMarkerLen);
    DDX_CBIndex(pDX, IDC_MARKERSHAPE, m_nMarkerShape);
    DDX_CBIndex(pDX, IDC_TERMKIND, m_nTermKind);
    DDX_TextL(pDX, IDC_TERMLEN, m_dTermLen);
    DDX_CBIndex(pDX, IDC_SHAPECLIP, m_nShapeClip);
}

// Uses the member, not the control's text, so m_dMarkerSize must be current. A size of 5 gives the
// range 5 to 1e15; a size of 0 gives a lower bound of 1e-6.
void CKPropPgStyMark::limitMarkerLength() {
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_MARKERLEN)))
        e->SetRange(QNEDIT_KIND_DOUBLE, std::max(m_dMarkerSize, 1e-6), kMarkMaxLen, 1.0);
}

void CKPropPgStyMark::enableByShape() {
    // A length that does not apply to the selection was disabled by the load and must stay so,
    // whatever the shape is.
    if (ckPointerMap().m_by[_CZlPointerMap::SIZE3] & 0x40) return;
    auto* shape = qobject_cast<QComboBox*>(GetDlgItem(IDC_MARKERSHAPE));
    EnableDlgItem(UINT(IDC_MARKERLEN), shape && shape->currentIndex() == kShapeTriangle ? FALSE : TRUE);
}

BOOL CKPropPgStyMark::OnInitDialog() {
    CKPropPage::OnInitDialog();
    if (auto* f = dynamic_cast<CkFontComboBox*>(GetDlgItem(IDC_FONT))) f->Initialize(0, 0);
    for (int id : {IDC_CLIP, IDC_ITALIC, IDC_BOLD, IDC_SHAPECLIP})
        if (auto* c = dynamic_cast<CkOnoffComboBox*>(GetDlgItem(id))) c->Initialize(0);
    struct Range {
        int id;
        double lo, hi;
    };
    // Heights, widths and the marker size must be positive and so start at 1e-6, while pitches and
    // the terminal length may be 0. The slant is in degrees. The marker length is left out because
    // its lower bound follows the marker size, which limitMarkerLength handles below.
    for (const Range& r : {Range{IDC_HEIGHT, 1e-6, 1e15}, Range{IDC_WIDTH, 1e-6, 1e15}, Range{IDC_CHARPITCH, 0, 1e15},
                           Range{IDC_LINEPITCH, 0, 1e15}, Range{IDC_SLANT, 45, 135}, Range{IDC_CLIPRATIO, 1, 5},
                           Range{IDC_MARKERSIZE, 1e-6, 1e15}, Range{IDC_TERMLEN, 0, 1e15}})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(r.id))) e->SetRange(QNEDIT_KIND_DOUBLE, r.lo, r.hi, 1.0);
    ckUpdateApply(TRUE);
    ckExchange(-1, -1);
    limitMarkerLength();
    // Snapshots for ckRevertStyle. They hold the map states, not the attribute values.
    m_mapPtrSaved = ckPointerMap();
    m_mapFontSaved = ckPtrFontMap();
    m_mapAttrSaved = ckStyleAttrMap();
    m_nHelpID = _ZilGetCommandHelpID(6029, 1);
    return TRUE;
}

// A load resets the members, fills those that apply, and then sets the state of the controls. A
// store reads the controls first and lets take decide for each value whether it reaches the
// record.
BOOL CKPropPgStyMark::ckExchangePointer(BOOL load, _CZlPointrerAttr* attr, _CZlPointerMap* map) {
    if (!attr || !map) return FALSE;
    struct Field {
        int byte;
        int id;
    };
    static const Field kFields[] = {{_CZlPointerMap::TERM_KIND, IDC_TERMKIND}, {_CZlPointerMap::TERM_SIZE, IDC_TERMLEN},
                                    {_CZlPointerMap::SIZE2, IDC_MARKERSIZE},   {_CZlPointerMap::SIZE3, IDC_MARKERLEN},
                                    {_CZlPointerMap::KIND2, IDC_MARKERSHAPE},  {_CZlPointerMap::KIND3, IDC_SHAPECLIP}};
    if (load) {
        m_dTermLen = m_dMarkerSize = m_dMarkerLen = 0.0;
        // Index -1 leaves the combo without a selection when the attribute does not apply.
        m_nTermKind = m_nMarkerShape = -1;
        for (const Field& f : kFields) {
            const bool na = (map->m_by[f.byte] & 0x40) != 0;
            EnableDlgItem(UINT(f.id), na ? FALSE : TRUE);
            if (na) continue;
            switch (f.byte) {
            case _CZlPointerMap::TERM_KIND: m_nTermKind = attr->m_byTermKind; break;
            case _CZlPointerMap::TERM_SIZE: m_dTermLen = attr->m_dTermSize; break;
            case _CZlPointerMap::SIZE2: m_dMarkerSize = attr->m_dSize2; break;
            case _CZlPointerMap::SIZE3: m_dMarkerLen = attr->m_dSize3; break;
            case _CZlPointerMap::KIND2: m_nMarkerShape = attr->m_byKind2; break;
            case _CZlPointerMap::KIND3: m_nShapeClip = attr->m_byKind3 ? 1 : 0; break;
            default: break;
            }
        }
        ckExchange(0, -1);
        // Bit 0x80 shows the control as undefined. A later store leaves such a value out of the
        // record until something defines the control.
        for (const Field& f : kFields) ckSetCtrlUndef(GetDlgItem(f.id), (map->m_by[f.byte] & 0x80) != 0);
        // Has to follow the loop above, which enabled the length wherever it applies; the triangle
        // rule then takes it back.
        enableByShape();
        return TRUE;
    }
    ckExchange(1, -1);
    BOOL wrote = FALSE;
    const auto defined = [&](int id) {
        QWidget* w = GetDlgItem(id);
        return w && !ckIsCtrlUndef(w);
    };
    const auto enabled = [&](int id) {
        QWidget* w = GetDlgItem(id);
        return w && w->isEnabled();
    };
    // Marks the byte by the control's state; true when the value is to be written.
    const auto take = [&](int byte, int id, bool needsEnabled) {
        const bool def = defined(id);
        // Bit 0 follows the defined state alone, before the tests for applicability and enabling
        // below. An undefined control clears it.
        _kSetFlagBit0(def ? TRUE : FALSE, &map->m_by[byte]);
        if (!def || (map->m_by[byte] & 0x40) || (needsEnabled && !enabled(id))) return false;
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetModify(FALSE);
        wrote = TRUE;
        return true;
    };
    // The index check keeps -1, no selection, from being stored as byte 255.
    if (take(_CZlPointerMap::TERM_KIND, IDC_TERMKIND, true) && m_nTermKind >= 0) attr->m_byTermKind = BYTE(m_nTermKind);
    if (take(_CZlPointerMap::TERM_SIZE, IDC_TERMLEN, false)) attr->m_dTermSize = m_dTermLen;
    if (take(_CZlPointerMap::SIZE2, IDC_MARKERSIZE, false)) attr->m_dSize2 = m_dMarkerSize;
    // The length may not be below the size: with size 5 and length 3, the length becomes 5 and is
    // shown before it is stored. This needs the size to be defined and applicable, as otherwise
    // m_dMarkerSize is no valid bound.
    if (m_dMarkerLen < m_dMarkerSize && defined(IDC_MARKERSIZE) && !(map->m_by[_CZlPointerMap::SIZE2] & 0x40)) {
        m_dMarkerLen = m_dMarkerSize;
        ckExchange(0, -1);
    }
    // Passing false for needsEnabled means that a length disabled by the triangle shape is still
    // written.
    if (take(_CZlPointerMap::SIZE3, IDC_MARKERLEN, false)) attr->m_dSize3 = m_dMarkerLen;
    if (take(_CZlPointerMap::KIND2, IDC_MARKERSHAPE, true) && m_nMarkerShape >= 0) attr->m_byKind2 = BYTE(m_nMarkerShape);
    // The size may have just changed, so the length edit gets its new lower bound.
    limitMarkerLength();
    if (take(_CZlPointerMap::KIND3, IDC_SHAPECLIP, true)) attr->m_byKind3 = BYTE(m_nShapeClip == 1 ? 1 : 0);
    return wrote;
}

// The fields are positional; a null pointer makes ckExchangeFontFields skip that attribute, here
// the reference point, alignment, mirroring and angle. The bit mask names the attributes that are
// stored only while their control is enabled.
BOOL CKPropPgStyMark::ckExchangeFont(BOOL load, _CZlFont* font, _CZlFontMap* map) {
    const CKFontFields fields{&m_nFont,  nullptr,   nullptr,      nullptr,       &m_nItalic,   &m_nClip, &m_nBold,
                              &m_dHeight, &m_dWidth, &m_dSlant,    &m_dCharPitch, &m_dLinePitch, nullptr,
                              &m_dClipRatio,
                              (1U << _CZlFontMap::BOLD) | (1U << _CZlFontMap::ITALIC) | (1U << _CZlFontMap::WIDTH) |
                                  (1U << _CZlFontMap::CHARPITCH) | (1U << _CZlFontMap::SLANT) | (1U << _CZlFontMap::CLIP) |
                                  (1U << _CZlFontMap::CLIPRATIO)};
    const BOOL result = ckExchangeFontFields(this, load, fields, font, map);
    // The load enabled every applicable control, so the font rule has to come after it.
    if (load) ckEnableByFont();
    return result;
}

void CKPropPgStyMark::ckEnableByFont() {
    if (ckPtrFontMap().m_by[_CZlFontMap::BOLD] & 0x40) return;
    ckEnableFontCtrls(this, m_pOpe ? m_pOpe->ckGetBase() : nullptr, &ckPtrFontMap());
}

// In the select command a choice is just marked as changed; elsewhere it is applied at once.
void CKPropPgStyMark::onComboChange(int id) {
    if (!m_pOpe) return;
    if (inSelectCommand())
        setChanged();
    else
        ckApplyPage(id);
}

// Marks the change before applying, because the derived ckApplyPage stores nothing while
// m_bChanged is clear. If the apply fails, the focus stays in the edit.
void CKPropPgStyMark::DoEditEntkey(UINT id) {
    CKPropPage::DoEditEntkey(id);
    if (!m_pOpe) return;
    if (inSelectCommand()) setChanged();
    if (!ckApplyPage(int(id))) return;
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(int(id)))) {
        e->SetModify(FALSE);
        e->update();
    }
    // WM_NEXTDLGCTL with a nonzero lParam takes a control handle in wParam; with two zeros it
    // moves to the next control. Enter in the terminal length thus leads back to the height.
    if (id == UINT(IDC_TERMLEN)) {
        if (QWidget* h = GetDlgItem(IDC_HEIGHT)) tvui::SendMessage(this, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), 1);
    } else {
        tvui::SendMessage(this, WM_NEXTDLGCTL, 0, 0);
    }
}

void CKPropPgStyMark::OnStyleLoad() {
    if (!m_pOpe) return;
    ckExchange(1, -1);
    CZlBase* base = m_pOpe->ckGetBase();
    CZlDef def;
    const int family = ckReadStyleFile(base, this, 7, 1, def);
    // Nothing has been changed in the records or maps yet, so a load that returns -1 leaves them
    // as they were.
    if (family == -1) return;
    const ZlDefPointer& p = def.m_pointer;
    if (m_bLoadAll) {
        m_bLoadAll = FALSE;
        if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0)) {
            _CZlEntAttrMAP& map = ckStyleAttrMap();
            attr->m_mcColor1 = p.m_mcColorPtr;
            attr->m_byPen1 = p.m_byPenPtr;
            attr->m_mcColor2 = p.m_mcColorTx;
            attr->m_byPen2 = p.m_byPenTx;
            std::initializer_list<int> marked = {_CZlEntAttrMAP::COLOR1, _CZlEntAttrMAP::PEN1, _CZlEntAttrMAP::COLOR2,
                                                 _CZlEntAttrMAP::PEN2};
            // Setting bit 0 marks the four pointer and text colour and pen attributes as defined
            // by the page.
            for (int b : marked) _kSetFlagBit0(TRUE, &map.m_by[b]);
            // Family 0 also supplies the colour mode, colour and line type. Mode 1 clears the
            // CLINE flag, other modes set it.
            if (family == 0) {
                if (def.ckGetDefRCmode() == 1)
                    attr->m_wFlag = WORD(attr->m_wFlag & ~_CZlEntAttr::CLINE);
                else
                    attr->m_wFlag = WORD(attr->m_wFlag | _CZlEntAttr::CLINE);
                attr->m_byColorC = def.ckGetDefColorC();
                attr->m_byLType = def.ckGetDefLType();
                for (int b : {_CZlEntAttrMAP::CLINE, _CZlEntAttrMAP::COLORC, _CZlEntAttrMAP::LTYPE})
                    _kSetFlagBit0(TRUE, &map.m_by[b]);
            }
        }
    }
    const int n = std::min(CKUi::sm_nDecA, 9);
    m_nTermKind = p.m_byV4;
    m_nShapeClip = def.m_pntrEx2.m_byV2 ? 1 : 0;
    m_nMarkerShape = def.m_pointerEx.m_byV;
    m_dTermLen = p.m_dV3;
    m_dMarkerSize = p.m_dV5;
    m_dMarkerLen = def.m_pointerEx.m_dV;
    m_nFont = base ? base->ckFontL2G(int16_t(p.m_dwV)) : int(p.m_dwV);
    m_dHeight = p.m_dVal[0];
    m_dWidth = p.m_dVal[1];
    m_dCharPitch = p.m_dVal[2];
    m_dLinePitch = p.m_dVal[3];
    m_dClipRatio = def.m_pntrEx2.m_dV;
    // The file holds radians: 1.5707963 becomes 90 degrees, rounded to the angle decimals, at most
    // 9.
    m_dSlant = kiRound(p.m_dVal[4] * 57.29577951308232, n);
    // Bold and italic are kept from 1 in the file, so 1 becomes index 0, off, and 2 becomes index
    // 1, on.
    m_nBold = p.m_byV1 - 1;
    m_nItalic = p.m_byV2 - 1;
    m_nClip = def.m_pntrEx2.m_byV1 ? 1 : 0;
    // The loaded values must count as defined, and must be in the controls, before ckApplyPage
    // reads the controls back.
    for (int id : kMarkCtrls) ckSetCtrlUndef(GetDlgItem(id), false);
    setChanged();
    ckExchange(0, -1);
    if (ckIsNeedStyLoadButton()) ckApplyPage(0);
    ckEnableByFont();
    enableByShape();
    reshowSheet();
}

// Restores the maps from OnInitDialog, then has the page refreshed from them.
void CKPropPgStyMark::ckRevertStyle() {
    ckStyleAttrMap() = m_mapAttrSaved;
    ckPointerMap() = m_mapPtrSaved;
    ckPtrFontMap() = m_mapFontSaved;
    refreshRestored();
}

BOOL CKPropPgStyMark::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(CBN_SELCHANGE)) {
        switch (id) {
        case IDC_FONT:
            ckEnableByFont();
            onComboChange(int(id));
            return TRUE;
        case IDC_MARKERSHAPE:
            // Choosing an entry defines the value; this comes before onComboChange because an
            // apply there would skip an undefined control.
            ckSetCtrlUndef(GetDlgItem(int(id)), false);
            enableByShape();
            onComboChange(int(id));
            return TRUE;
        case IDC_ITALIC:
        case IDC_BOLD:
        case IDC_CLIP:
        case IDC_TERMKIND:
        case IDC_SHAPECLIP:
            ckSetCtrlUndef(GetDlgItem(int(id)), false);
            onComboChange(int(id));
            return TRUE;
        default: break;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}

// ---- the leader modify command's page ----

BOOL CKPropPgTvStyMark::OnInitDialog() {
    // ckUpdatePage loads nothing while this flag is set, so it is cleared before the base set-up.
    m_bChanged = FALSE;
    return CKPropPgStyMark::OnInitDialog();
}

void CKPropPgTvStyMark::DoEditCheck(UINT id, int how) {
    static const int kEdits[] = {IDC_CHARPITCH, IDC_LINEPITCH, IDC_WIDTH,      IDC_SLANT,
                                 IDC_HEIGHT,    IDC_TERMLEN,   IDC_MARKERSIZE, IDC_MARKERLEN};
    if (std::find(std::begin(kEdits), std::end(kEdits), int(id)) != std::end(kEdits)) setChanged();
    CKPropPgStyMark::DoEditCheck(id, how);
}

void CKPropPgTvStyMark::DoCombChxState(UINT id) {
    // The two clip combos are not listed; in the select command their choice is marked through
    // onComboChange.
    static const int kCombos[] = {IDC_FONT, IDC_ITALIC, IDC_BOLD, IDC_MARKERSHAPE, IDC_TERMKIND};
    if (std::find(std::begin(kCombos), std::end(kCombos), int(id)) != std::end(kCombos)) setChanged();
    CKPropPgStyMark::DoCombChxState(id);
}

void CKPropPgTvStyMark::ckUpdatePage(int) {
    CKSelStyleEdit* style = styleEdit();
    // Pending input is kept: a reload from the selection would overwrite it.
    if (!m_pOpe || !style || m_bChanged) return;
    _CZlPointrerAttr* attr = style->ckGetSelPtrAttr(ckPointerMap().ckIsAnyChecked() ? FALSE : TRUE);
    _CZlFont* font = style->ckGetSelFont(ckPtrFontMap().ckIsAnyChecked() ? FALSE : TRUE);
    if (attr) ckExchangePointer(TRUE, attr, &ckPointerMap());
    if (font) ckExchangeFont(TRUE, font, &ckPtrFontMap());
}

// Returns FALSE just when the input check stops it. Without changes it reapplies the style if a
// map byte is checked; with changes it stores both records first.
BOOL CKPropPgTvStyMark::ckApplyPage(int id) {
    if (ckCheckInput()) return FALSE;
    CKSelStyleEdit* style = styleEdit();
    if (!style) return TRUE;
    if (!m_bChanged) {
        if (ckPointerMap().ckIsAnyChecked() || ckPtrFontMap().ckIsAnyChecked()) style->ckApplyStyle();
        return TRUE;
    }
    ckExchangePointer(FALSE, style->ckGetSelPtrAttr(FALSE), &ckPointerMap());
    ckExchangeFont(FALSE, style->ckGetSelFont(FALSE), &ckPtrFontMap());
    // A nonzero id comes from a single control. With the selection flag set, the values stay in
    // the records until a call with id 0 applies them.
    if (id != 0 && m_pOpe->ckIsSelFlag()) return TRUE;
    style->ckApplyStyle();
    return TRUE;
}
