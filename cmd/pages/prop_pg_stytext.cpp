/*
 * Exchanges font attributes between records and property pages, and runs the text style page on
 * top of that. ckExchangeFontFields walks one attribute table in both directions and reaches the
 * page's members through CKFontFields, so pages with fewer attributes can share it;
 * ckEnableFontCtrls then narrows the enabled controls by the chosen font. A map byte steers each
 * attribute: 0x40 means not applicable, 0x80 shown as undefined, bit 0 defined by the page. In the
 * derived pages, m_bChanged decides whether ckUpdatePage loads the selection's font or stores the
 * page's values, and m_bDeferApply whether input is applied at once.
 */
#include "cmd/pages/prop_pg_stytext.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_curve.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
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
#include <cmath>

namespace {

constexpr double kStxRadToDeg = 57.29577951308232;
constexpr double kStxDegToRad = 0.017453292519943295;

// Angles are shown with the user interface's angle decimals, but with no more than 9.
int stxAngleDecimals() { return std::min(CKUi::sm_nDecA, 9); }

// The edits that CKPropPgTvStyText registers through AddEditShiftTab. The 6 has to match the
// number of ids in the row.
tyEditShfTab g_styTextRow[1] = {{-1,
                                 -1,
                                 6,
                                 {CKPropPgStyText::IDC_HEIGHT, CKPropPgStyText::IDC_WIDTH, CKPropPgStyText::IDC_SLANT,
                                  CKPropPgStyText::IDC_CHARPITCH, CKPropPgStyText::IDC_LINEPITCH,
                                  CKPropPgStyText::IDC_ANGLE}}};

// The edits whose input marks the page as changed in DoEditCheck and whose undefined state
// OnStyleLoad clears.
constexpr int kStxEdits[] = {CKPropPgStyText::IDC_HEIGHT,    CKPropPgStyText::IDC_WIDTH,     CKPropPgStyText::IDC_SLANT,
                             CKPropPgStyText::IDC_CHARPITCH, CKPropPgStyText::IDC_LINEPITCH, CKPropPgStyText::IDC_ANGLE,
                             CKPropPgStyText::IDC_CLIPRATIO};

} // namespace

CKPropPgStyText::CKPropPgStyText() : CKPropPgStyleMenu(6026, 0) {}

void CKPropPgStyText::BuildTemplate() {
    SetCaption(QStringLiteral(u"文字ｽﾀｲﾙ"));
    ckSetTemplateSize(202, 76);
    CKStyleRows rows(this, 7);
    rows.font(u"ﾌｫﾝﾄ(&F)：", IDC_FONT);
    // The entry order is part of the data: the record keeps the index plus 1, so the centre, index
    // 4, is stored as 5.
    rows.list(u"基準点(&O)：", IDC_REFPOINT,
              {u"左下", u"左中央", u"左上", u"中央下", u"中央", u"中央上", u"右下", u"右中央", u"右上"});
    rows.list(u"位置合わせ(&M)：", IDC_ALIGN, {u"しない", u"する"});
    rows.list(u"文字列を反転(&J)：", IDC_MIRROR, {u"しない", u"する"});
    rows.onoff(u"斜体(&I)：", IDC_ITALIC);
    rows.onoff(u"太字(&B)：", IDC_BOLD);
    rows.onoff(u"ｸﾘｯﾌﾟ(&C)：", IDC_CLIP);
    rows.edit(u"高さ(&H)：", IDC_HEIGHT);
    rows.edit(u"幅(&W)：", IDC_WIDTH);
    rows.edit(u"傾き(&R)：", IDC_SLANT);
    rows.edit(u"字間(&S)：", IDC_CHARPITCH);
    rows.edit(u"行間(&L)：", IDC_LINEPITCH);
    rows.edit(u"角度(&A)：", IDC_ANGLE);
    rows.edit(u"ｸﾘｯﾌﾟ係数(&Z)：", IDC_CLIPRATIO);
    rows.finish();
}

void CKPropPgStyText::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_FONT, m_nFont);
    DDX_CBIndex(pDX, IDC_REFPOINT, m_nRefPoint);
    DDX_CBIndex(pDX, IDC_ALIGN, m_nAlign);
    DDX_CBIndex(pDX, IDC_MIRROR, m_nMirror);
    DDX_CBIndex(pDX, IDC_ITALIC, m_nItalic);
    DDX_CBIndex(pDX, IDC_BOLD, m_nBold);
    DDX_CBIndex(pDX, IDC_CLIP, m_nClip);
    DDX_TextL(pDX, IDC_HEIGHT, m_dHeight);
    DDX_TextL(pDX, IDC_WIDTH, m_dWidth);
    DDX_TextA(pDX, IDC_SLANT, m_dSlant);
    DDX_TextL(pDX, IDC_CHARPITCH, m_dCharPitch);
    DDX_TextL(pDX, IDC_LINEPITCH, m_dLinePitch);
    DDX_TextA(pDX, IDC_ANGLE, m_dAngle);
    DDX_TextL(pDX, IDC_CLIPRATIO, m_dClipRatio);
}

BOOL CKPropPgStyText::OnInitDialog() {
    CKPropPage::OnInitDialog();
    if (auto* f = dynamic_cast<CkFontComboBox*>(GetDlgItem(IDC_FONT))) f->Initialize(0, 0);
    for (int id : {IDC_ITALIC, IDC_BOLD, IDC_CLIP})
        if (auto* c = dynamic_cast<CkOnoffComboBox*>(GetDlgItem(id))) c->Initialize(0);
    struct Range {
        int id;
        double lo, hi;
    };
    // Slant and angle are in degrees here, while the slant is held in radians in the record and
    // the angle as a direction vector. Pitches may be 0; height and width must be positive.
    for (const Range& r : {Range{IDC_HEIGHT, 1e-6, 1e15}, Range{IDC_WIDTH, 1e-6, 1e15}, Range{IDC_SLANT, 45, 135},
                           Range{IDC_CHARPITCH, 0, 1e15}, Range{IDC_LINEPITCH, 0, 1e15}, Range{IDC_ANGLE, -360, 360},
                           Range{IDC_CLIPRATIO, 1, 5}})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(r.id))) e->SetRange(QNEDIT_KIND_DOUBLE, r.lo, r.hi, 1.0);
    // ckEnableByFont reads m_pMap, so it needs a map even before the first ckExchangeFont sets
    // one.
    m_pMap = &ckTextFontMap();
    m_bChanged = FALSE;
    const int n = selectionCount();
    if (n != m_nSelCount) {
        // Remembering the count lets ckUpdatePage notice a new selection later and drop pending
        // changes.
        m_nSelCount = n;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    EnableStyLoadButton(ckIsEnableStyLoadButton());
    ckUpdateApply(TRUE);
    ckExchange(-1, -1);
    // With m_mapAttrSaved below, the state that ckRevertStyle puts back.
    m_mapFontSaved = ckTextFontMap();
    m_nHelpID = _ZilGetCommandHelpID(6026, 1);
    m_mapAttrSaved = ckStyleAttrMap();
    return TRUE;
}

namespace {

// The font attributes a page may show, in exchange order: map byte and control.
struct StxAttr {
    int byte;
    int id;
};
// Drives both the load and the store. An attribute added here also needs a case in stxInt or
// stxReal, or it is skipped, and one in both switches of ckExchangeFontFields.
constexpr StxAttr kStxAttrs[] = {
    {_CZlFontMap::BOLD, CKPropPgStyText::IDC_BOLD},           {_CZlFontMap::CLIP, CKPropPgStyText::IDC_CLIP},
    {_CZlFontMap::ITALIC, CKPropPgStyText::IDC_ITALIC},       {_CZlFontMap::FONT, CKPropPgStyText::IDC_FONT},
    {_CZlFontMap::PLACE, CKPropPgStyText::IDC_REFPOINT},      {_CZlFontMap::REFLINE, CKPropPgStyText::IDC_ALIGN},
    {_CZlFontMap::MIRROR, CKPropPgStyText::IDC_MIRROR},       {_CZlFontMap::HEIGHT, CKPropPgStyText::IDC_HEIGHT},
    {_CZlFontMap::WIDTH, CKPropPgStyText::IDC_WIDTH},         {_CZlFontMap::CHARPITCH, CKPropPgStyText::IDC_CHARPITCH},
    {_CZlFontMap::LINEPITCH, CKPropPgStyText::IDC_LINEPITCH}, {_CZlFontMap::SLANT, CKPropPgStyText::IDC_SLANT},
    {_CZlFontMap::DIR, CKPropPgStyText::IDC_ANGLE},           {_CZlFontMap::CLIPRATIO, CKPropPgStyText::IDC_CLIPRATIO}};

// The member of an attribute: an int or a double of the fields; null when the page lacks it.
int* stxInt(const CKFontFields& f, int byte) {
    // The attributes handled here and those in stxReal do not overlap, so at most one of the two
    // gives a pointer for a map byte.
    switch (byte) {
    case _CZlFontMap::BOLD: return f.bold;
    case _CZlFontMap::CLIP: return f.clip;
    case _CZlFontMap::ITALIC: return f.italic;
    case _CZlFontMap::FONT: return f.font;
    case _CZlFontMap::PLACE: return f.refPoint;
    case _CZlFontMap::REFLINE: return f.align;
    case _CZlFontMap::MIRROR: return f.mirror;
    default: return nullptr;
    }
}

double* stxReal(const CKFontFields& f, int byte) {
    switch (byte) {
    case _CZlFontMap::HEIGHT: return f.height;
    case _CZlFontMap::WIDTH: return f.width;
    case _CZlFontMap::CHARPITCH: return f.charPitch;
    case _CZlFontMap::LINEPITCH: return f.linePitch;
    case _CZlFontMap::SLANT: return f.slant;
    case _CZlFontMap::DIR: return f.angle;
    case _CZlFontMap::CLIPRATIO: return f.clipRatio;
    default: return nullptr;
    }
}

} // namespace

// Controls are found by the ids of CKPropPgStyText, so a page that shares this function must use
// the same ids for its font controls. A load returns TRUE; a store tells whether a value was
// written.
BOOL ckExchangeFontFields(CKPropPage* page, BOOL load, const CKFontFields& f, _CZlFont* font, _CZlFontMap* map) {
    if (!page || !font || !map) return FALSE;
    const int n = stxAngleDecimals();
    if (load) {
        for (const StxAttr& a : kStxAttrs) {
            int* iv = stxInt(f, a.byte);
            double* dv = stxReal(f, a.byte);
            // Neither pointer set means the page has no such attribute; its map byte and control
            // stay untouched.
            if (!iv && !dv) continue;
            // These defaults remain when the attribute does not apply: no combo selection, or 0 in
            // the edit.
            if (iv) *iv = -1;
            if (dv) *dv = 0.0;
            const bool na = (map->m_by[a.byte] & 0x40) != 0;
            page->EnableDlgItem(UINT(a.id), na ? FALSE : TRUE);
            if (na) continue;
            switch (a.byte) {
            case _CZlFontMap::BOLD: *iv = font->ckIsBoldText(); break;
            case _CZlFontMap::CLIP: *iv = font->ckIsClipText(); break;
            case _CZlFontMap::ITALIC: *iv = font->ckIsItalicText(); break;
            case _CZlFontMap::FONT: *iv = font->m_iFont; break;
            // The record counts places from 1 to 9, the combo from 0 to 8.
            case _CZlFontMap::PLACE: *iv = font->m_byPlace - 1; break;
            case _CZlFontMap::REFLINE: *iv = font->ckIsRefPerLine(); break;
            case _CZlFontMap::MIRROR: *iv = font->ckIsMirror(); break;
            case _CZlFontMap::HEIGHT: *dv = font->m_dHeight; break;
            case _CZlFontMap::WIDTH: *dv = font->m_dWidth; break;
            case _CZlFontMap::CHARPITCH: *dv = font->m_dCharPitch; break;
            case _CZlFontMap::LINEPITCH: *dv = font->m_dLinePitch; break;
            case _CZlFontMap::SLANT: *dv = kiRound(font->m_dSlant * kStxRadToDeg, n); break;
            // The direction vector becomes an angle between -180 and 180 degrees: (0, 1) gives 90.
            case _CZlFontMap::DIR: *dv = kiRound(std::atan2(font->m_vtDir.y, font->m_vtDir.x) * kStxRadToDeg, n); break;
            case _CZlFontMap::CLIPRATIO: *dv = font->m_dClipRatio; break;
            default: break;
            }
        }
        // The members must reach the controls before the undefined states are set from bit 0x80
        // below.
        page->ckExchange(0, -1);
        for (const StxAttr& a : kStxAttrs)
            if (stxInt(f, a.byte) || stxReal(f, a.byte))
                ckSetCtrlUndef(page->GetDlgItem(a.id), (map->m_by[a.byte] & 0x80) != 0);
        return TRUE;
    }
    // Brings the current control contents into the members that iv and dv point to.
    page->ckExchange(1, -1);
    BOOL wrote = FALSE;
    for (const StxAttr& a : kStxAttrs) {
        int* iv = stxInt(f, a.byte);
        double* dv = stxReal(f, a.byte);
        if (!iv && !dv) continue;
        QWidget* w = page->GetDlgItem(a.id);
        const bool undef = !w || ckIsCtrlUndef(w);
        // Bit 0 records whether the control is defined, even for a value that the next test keeps
        // out of the record.
        _kSetFlagBit0(undef ? FALSE : TRUE, &map->m_by[a.byte]);
        // A value that does not apply is never written; some only while their control works.
        if (undef || (map->m_by[a.byte] & 0x40) || ((f.needsEnabled >> a.byte) & 1U ? !w->isEnabled() : false)) continue;
        switch (a.byte) {
        // Anything but index 1 switches the style off, including -1.
        case _CZlFontMap::BOLD: *iv == 1 ? font->_ckSetBoldTextOn() : font->_ckSetBoldTextOff(); break;
        case _CZlFontMap::CLIP: *iv == 1 ? font->_ckSetClipTextOn() : font->_ckSetClipTextOff(); break;
        case _CZlFontMap::ITALIC: *iv == 1 ? font->_ckSetItalicTextOn() : font->_ckSetItalicTextOff(); break;
        case _CZlFontMap::FONT:
            // An empty selection, -1, leaves the record's font as it is.
            if (*iv >= 0) font->m_iFont = *iv;
            break;
        case _CZlFontMap::PLACE:
            // The range check keeps the stored place within 1 to 9.
            if (*iv >= 0 && *iv <= 8) font->m_byPlace = BYTE(*iv + 1);
            break;
        case _CZlFontMap::REFLINE: font->_ckSetRefPerLine(*iv == 1); break;
        case _CZlFontMap::MIRROR: font->_ckSetMirror(*iv == 1); break;
        case _CZlFontMap::HEIGHT: font->m_dHeight = *dv; break;
        case _CZlFontMap::WIDTH: font->m_dWidth = *dv; break;
        case _CZlFontMap::CHARPITCH: font->m_dCharPitch = *dv; break;
        case _CZlFontMap::LINEPITCH: font->m_dLinePitch = *dv; break;
        // The result is not used: the helper itself updates the stored radians from the degrees
        // shown.
        case _CZlFontMap::SLANT: _kInvRoundAngDeg(*dv, font->m_dSlant); break;
        case _CZlFontMap::DIR: {
            // The direction changes only when its angle shown changes.
            double stored = std::atan2(font->m_vtDir.y, font->m_vtDir.x);
            // Comparing through the rounded angle keeps an untouched direction exact. A new angle
            // gives a unit vector: 30 degrees becomes about (0.866, 0.5).
            if (_kInvRoundAngDeg(*dv, stored)) font->m_vtDir = {std::cos(*dv * kStxDegToRad), std::sin(*dv * kStxDegToRad)};
            break;
        }
        case _CZlFontMap::CLIPRATIO: font->m_dClipRatio = *dv; break;
        default: break;
        }
        // The value is now in the record, so the edit no longer counts as modified.
        if (auto* e = dynamic_cast<CqnEdit*>(w)) e->SetModify(FALSE);
        wrote = TRUE;
    }
    return wrote;
}

// Entry 0 of the font combo is the stroke font: it takes width, character pitch and slant but no
// bold or italic. For other entries, and for no selection, which CB_GETCURSEL reports as -1, it is
// the reverse. Without a font combo nothing changes.
void ckEnableFontCtrls(CKPropPage* page, CZlBase* base, const _CZlFontMap* map) {
    auto* font = page ? qobject_cast<QComboBox*>(page->GetDlgItem(CKPropPgStyText::IDC_FONT)) : nullptr;
    if (!font) return;
    const int sel = int(tvui::SendMessage(font, CB_GETCURSEL, 0, 0));
    // A nonzero setting leaves the width control's state alone; without a base the setting counts
    // as 0.
    const int w = base ? base->ckGetCZlEnv()->kGetEnvWinFontWd() : 0;
    const auto set = [&](int id, int byte, bool on) {
        // A control whose attribute does not apply stays as the load left it. Without a map, no
        // control is exempt.
        if (map && (map->m_by[byte] & 0x40)) return;
        page->EnableDlgItem(UINT(id), on ? TRUE : FALSE);
    };
    const bool stroke = sel == 0;
    set(CKPropPgStyText::IDC_BOLD, _CZlFontMap::BOLD, !stroke);
    set(CKPropPgStyText::IDC_ITALIC, _CZlFontMap::ITALIC, !stroke);
    if (w == 0) set(CKPropPgStyText::IDC_WIDTH, _CZlFontMap::WIDTH, stroke);
    set(CKPropPgStyText::IDC_CHARPITCH, _CZlFontMap::CHARPITCH, stroke);
    set(CKPropPgStyText::IDC_SLANT, _CZlFontMap::SLANT, stroke);
}

// Remembers the map for later enabling by font. A null font or map is refused, so callers may pass
// on the selection's font unchecked.
BOOL CKPropPgStyText::ckExchangeFont(BOOL load, _CZlFont* font, _CZlFontMap* map) {
    if (!font || !map) return FALSE;
    m_pMap = map;
    // The order must match the members of CKFontFields. The mask lists the attributes that the
    // font choice can disable; they are stored only while their control is enabled.
    const CKFontFields fields{&m_nFont,   &m_nRefPoint, &m_nAlign,     &m_nMirror,    &m_nItalic, &m_nClip,
                              &m_nBold,   &m_dHeight,   &m_dWidth,     &m_dSlant,     &m_dCharPitch,
                              &m_dLinePitch, &m_dAngle, &m_dClipRatio,
                              (1U << _CZlFontMap::BOLD) | (1U << _CZlFontMap::ITALIC) | (1U << _CZlFontMap::WIDTH) |
                                  (1U << _CZlFontMap::CHARPITCH) | (1U << _CZlFontMap::SLANT)};
    if (load) {
        m_dClipRatio = 0.0;
        ckExchangeFontFields(this, TRUE, fields, font, map);
        // Comes after the load, which enables every applicable control without regard to the font.
        ckEnableByFont();
        return TRUE;
    }
    // With nothing changed in the select command the record is left alone, yet TRUE is returned,
    // so CKPropPgTvStyText::ckApplyPage still applies the style.
    if (!m_bChanged && inSelectCommand()) return TRUE;
    return ckExchangeFontFields(this, FALSE, fields, font, map);
}

void CKPropPgStyText::ckEnableByFont() { ckEnableFontCtrls(this, m_pOpe ? m_pOpe->ckGetBase() : nullptr, m_pMap); }

// Marks the change before applying, because in the select command ckExchangeFont stores nothing
// while m_bChanged is clear.
void CKPropPgStyText::onComboChange(int id) {
    if (!m_pOpe) return;
    if (inSelectCommand()) setChanged();
    if (!m_bDeferApply) ckApplyPage(id);
}

void CKPropPgStyText::DoEditEntkey(UINT id) {
    CKPropPage::DoEditEntkey(id);
    // A page that defers applying stops here and moves the focus itself, as CKPropPgTvStyText
    // does.
    if (m_bDeferApply || !m_pOpe) return;
    if (ckApplyPage(int(id)))
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(int(id)))) {
            e->SetModify(FALSE);
            e->update();
        }
    if (inSelectCommand()) setChanged();
    tvui::SendMessage(this, WM_NEXTDLGCTL, 0, 0);
}

void CKPropPgStyText::DoEditCheck(UINT id, int how) {
    if (std::find(std::begin(kStxEdits), std::end(kStxEdits), int(id)) != std::end(kStxEdits)) setChanged();
    CKPropPage::DoEditCheck(id, how);
}

void CKPropPgStyText::DoCombChxState(UINT id) {
    // Tests a range of ids, so the result depends on the numeric order of the control ids between
    // these two.
    if (id >= UINT(IDC_REFPOINT) && id <= UINT(IDC_ALIGN)) setChanged();
    CKPropPage::DoCombChxState(id);
}

void CKPropPgStyText::OnStyleLoad() {
    if (!m_pOpe) return;
    CZlBase* base = m_pOpe->ckGetBase();
    CZlDef def;
    // Loading everything asks for item 0, a plain load for item 4. A result of -1 ends here,
    // before attributes or members change.
    if (ckReadStyleFile(base, this, m_bLoadAll ? 0 : 4, 0, def) == -1) return;
    if (m_bLoadAll) {
        m_bLoadAll = FALSE;
        if (_CZlEntAttr* attr = m_pOpe->ckGetEntAttr(0)) {
            attr->m_mcColor1 = def.ckGetDefColor();
            attr->m_byPen1 = def.ckGetDefPen();
            attr->m_byColorC = def.ckGetDefColorC();
            // Mode 1 clears the CLINE flag, other modes set it; the loop below then marks the four
            // attributes as defined.
            if (def.ckGetDefRCmode() == 1)
                attr->m_wFlag = WORD(attr->m_wFlag & ~_CZlEntAttr::CLINE);
            else
                attr->m_wFlag = WORD(attr->m_wFlag | _CZlEntAttr::CLINE);
            _CZlEntAttrMAP& map = ckStyleAttrMap();
            for (int b : {_CZlEntAttrMAP::COLOR1, _CZlEntAttrMAP::PEN1, _CZlEntAttrMAP::COLORC, _CZlEntAttrMAP::CLINE})
                _kSetFlagBit0(TRUE, &map.m_by[b]);
        }
    }
    const ZlDefText& t = def.m_text;
    const int n = stxAngleDecimals();
    // File values counted from 1 become combo indexes: a reference point of 5 becomes 4, and for
    // bold, italic and clip 1 means off and 2 means on.
    m_nRefPoint = t.m_byKind - 1;
    m_nFont = base ? base->ckFontL2G(int16_t(t.m_dwV)) : int(t.m_dwV);
    m_dHeight = t.m_dVal[0];
    m_dWidth = t.m_dVal[1];
    m_dCharPitch = t.m_dVal[2];
    m_dLinePitch = t.m_dVal[3];
    // Slant and angle are in radians in the file and are rounded to the decimals shown.
    m_dSlant = kiRound(t.m_dVal[4] * kStxRadToDeg, n);
    m_dAngle = kiRound(t.m_dVal[5] * kStxRadToDeg, n);
    m_nBold = t.m_byE[0] - 1;
    m_nItalic = t.m_byE[1] - 1;
    m_nClip = t.m_byE[2] - 1;
    m_dClipRatio = def.m_textEx.m_dV;
    m_nAlign = def.m_textEx.m_byRest[0] ? 1 : 0;
    m_nMirror = def.m_textEx.m_byRest[1] ? 1 : 0;
    for (int id : {IDC_FONT, IDC_REFPOINT, IDC_ALIGN, IDC_MIRROR, IDC_ITALIC, IDC_BOLD, IDC_CLIP})
        ckSetCtrlUndef(GetDlgItem(id), false);
    for (int id : kStxEdits) ckSetCtrlUndef(GetDlgItem(id), false);
    // Without this flag, ckExchangeFont would skip the store in the select command and the loaded
    // style would not reach the record.
    m_bChanged = TRUE;
    ckExchange(0, -1);
    // The values must be in the controls by now, since a store starts by reading them back. The id
    // 0 lets CKPropPgTvFont apply even when the selection flag is set.
    if (ckIsNeedStyLoadButton()) ckApplyPage(0);
    ckEnableByFont();
    reshowSheet();
}

// Puts back the two maps saved in OnInitDialog and refreshes the page; pending member values are
// not saved there.
void CKPropPgStyText::ckRevertStyle() {
    ckTextFontMap() = m_mapFontSaved;
    ckStyleAttrMap() = m_mapAttrSaved;
    refreshRestored();
}

BOOL CKPropPgStyText::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(CBN_SELCHANGE)) {
        switch (id) {
        case IDC_FONT:
            // The new font decides which controls work, and a store skips some values of disabled
            // controls, so enabling comes before a possible apply.
            ckEnableByFont();
            onComboChange(int(id));
            return TRUE;
        case IDC_REFPOINT:
        case IDC_ITALIC:
        case IDC_BOLD:
        case IDC_CLIP:
        case IDC_ALIGN:
        case IDC_MIRROR:
            // A chosen entry defines the value; while it counts as undefined, a store would leave
            // it out.
            ckSetCtrlUndef(GetDlgItem(int(id)), false);
            onComboChange(int(id));
            return TRUE;
        default: break;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}

// ---- the text modify command's page ----

CKPropPgTvStyText::CKPropPgTvStyText() { m_bDeferApply = TRUE; }

BOOL CKPropPgTvStyText::OnInitDialog() {
    AddEditShiftTab(g_styTextRow, 1);
    return CKPropPgStyText::OnInitDialog();
}

void CKPropPgTvStyText::DoEditEntkey(UINT id) {
    // Enter just marks the change and moves the focus, from the angle back to the height. The base
    // method then stops early because this page sets m_bDeferApply.
    setChanged();
    if (id == UINT(IDC_ANGLE)) {
        if (QWidget* h = GetDlgItem(IDC_HEIGHT)) tvui::SendMessage(this, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), 1);
    } else {
        tvui::SendMessage(this, WM_NEXTDLGCTL, 0, 0);
    }
    CKPropPgStyText::DoEditEntkey(id);
}

void CKPropPgTvStyText::ckUpdatePage(int) {
    if (!m_pOpe) return;
    const int n = selectionCount();
    if (n != m_nSelCount) {
        m_nSelCount = n;
        // Changes made for the former selection are dropped, so the new one is loaded instead of
        // being overwritten.
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    // With nothing selected, the page keeps its contents.
    if (n <= 0) return;
    CKSelStyleEdit* style = styleEdit();
    _CZlFontMap& map = ckTextFontMap();
    _CZlFont* font = style ? style->ckGetSelFont(map.ckIsAnyChecked() ? FALSE : TRUE) : nullptr;
    if (!font) return;
    // Pending changes go from the page into the record; otherwise the record is shown on the page.
    ckExchangeFont(m_bChanged ? FALSE : TRUE, font, &map);
}

// Returns FALSE if the input check stops it or no font is available. The style is applied when
// ckExchangeFont reports TRUE, which includes an unchanged page in the select command.
BOOL CKPropPgTvStyText::ckApplyPage(int) {
    if (ckCheckInput()) return FALSE;
    CKSelStyleEdit* style = styleEdit();
    _CZlFont* font = style ? style->ckGetSelFont(FALSE) : nullptr;
    if (!font) return FALSE;
    if (ckExchangeFont(FALSE, font, &ckTextFontMap())) style->ckApplyStyle();
    return TRUE;
}

// ---- the string font command's page ----

CKPropPgTvFont::CKPropPgTvFont() { m_bDeferApply = FALSE; }

void CKPropPgTvFont::ckUpdatePage(int) {
    CKSelStyleEdit* style = styleEdit();
    if (!m_pOpe || !style) return;
    _CZlFont* font = style->ckGetSelFont(TRUE);
    const int n = selectionCount();
    if (n != m_nSelCount) {
        m_nSelCount = n;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    // The same switch of direction as in CKPropPgTvStyText: changed pages store, unchanged ones
    // load.
    if (font) ckExchangeFont(m_bChanged ? FALSE : TRUE, font, &ckTextFontMap());
}

BOOL CKPropPgTvFont::ckApplyPage(int id) {
    if (ckCheckInput()) return FALSE;
    CKSelStyleEdit* style = styleEdit();
    if (!style) return TRUE;
    ckExchangeFont(FALSE, style->ckGetSelFont(FALSE), &ckTextFontMap());
    // Input from a single control has a nonzero id; with the selection flag set it only reaches
    // the record, and a call with id 0 applies it.
    if (id == 0 || !m_pOpe->ckIsSelFlag()) style->ckApplyStyle();
    return TRUE;
}
