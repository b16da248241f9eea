/*
 * Runs the dimension page on top of the attribute page. A style load puts a file's colours and
 * pens into the page's members, and loading everything also writes the file's dimension and font
 * defaults straight into the command's own records and marks their map bytes. The dialogs work on
 * those same records through pointers, so the page, the dialogs and the command share one state
 * together with the shared maps. Opening copies the maps and records, and reverting puts them back
 * before the page is refreshed.
 */
#include "cmd/pages/prop_pg_style_dim.h"

#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

// The entries follow the fixed row order of buildStyleTemplate. The null fifth entry leaves out
// the line-type row (6740).
constexpr const char16_t* kStyleLabelsD[8] = {u"寸法色(&C)：", u"仮想線色(&E)：", u"寸法ﾍﾟﾝ(&P)：", u"実・仮想(&T)：",
                                              nullptr,          u"ﾚｲﾔ(&L)：",      u"文字色(&Q)：",   u"文字ﾍﾟﾝ(&R)："};

// The number after the first character of a spacing command ("a12" gives 12).
double spacingCommandValue(const QString& text) { return text.mid(1).trimmed().toDouble(); }

} // namespace

// Values are copied field by field from temporary records, so whatever is not named here keeps its
// value in attr and font.
void ckDimDefaultsToStyle(CZlBase* base, const CZlDef& def, CZlDimExAttr& attr, _CZlFont& font, _CZlDimExMap* attrMap,
                          _CZlFontMap* fontMap) {
    CZlDimExAttr d;
    _kDimAttrFromDef(def, d);
    attr.m_dSpacing = d.m_dSpacing;
    attr.m_dDimDistance = d.m_dDimDistance;
    attr.m_dOvershoot = d.m_dOvershoot;
    attr.m_dSlantAngle = d.m_dSlantAngle;
    attr.m_dShiftLineLength = d.m_dShiftLineLength;
    attr.m_dTermLength = d.m_dTermLength;
    attr.m_dLeaderTermLength = d.m_dLeaderTermLength;
    attr.m_dShaftLength = d.m_dShaftLength;
    attr.m_dScale = d.m_dScale;
    std::copy(std::begin(d.m_szScale), std::end(d.m_szScale), attr.m_szScale);
    attr.m_byTermStart = d.m_byTermStart;
    attr.m_byTermEnd = d.m_byTermEnd;
    attr.m_byNarrowTerm = d.m_byNarrowTerm;
    attr.m_byLeaderTerm = d.m_byLeaderTerm;
    attr.m_byArcLenType = d.m_byArcLenType;
    attr.m_byTermInside = d.m_byTermInside;
    attr.m_byDecimals = d.m_byDecimals;
    attr.m_byZeroOmit = d.m_byZeroOmit;
    attr.m_byGroupMark = d.m_byGroupMark;
    attr.m_byMouldDigits = d.m_byMouldDigits;
    attr.m_byCoordDimLine = d.m_byCoordDimLine;
    attr.m_byCoordFormat = d.m_byCoordFormat;
    attr.m_byCoordMark = d.m_byCoordMark;
    attr.m_dCoordMarkHeight = d.m_dCoordMarkHeight;
    // Only the checked bit is added; the other bits of each map byte stay as they were.
    if (attrMap)
        for (int i : {0, 1, 3, 4, 5, 7, 8, 10, 11, 13, 14, 15, 17, 19, 22, 23, 24, 25, 26, 31, 32, 33, 34})
            attrMap->m_by[i] |= 0x01;

    _CZlFont f;
    _kDimFontFromDef(def, f);
    // The defaults carry a font index local to the drawing while the command's record holds a
    // global one, hence the conversion. Without a drawing the index is taken unchanged.
    font.m_iFont = base ? base->ckFontL2G(int16_t(f.m_iFont)) : f.m_iFont;
    const BYTE switches = _CZlFont::FL_BOLD | _CZlFont::FL_ITALIC | _CZlFont::FL_CLIP;
    // Only these three switches come from the file. A record that is bold, loaded with a file that
    // sets only italic, ends up italic and not bold, with its remaining flags untouched.
    font.m_byFlags = BYTE((font.m_byFlags & ~switches) | (f.m_byFlags & switches));
    font.m_dHeight = f.m_dHeight;
    font.m_dWidth = f.m_dWidth;
    font.m_dCharPitch = f.m_dCharPitch;
    font.m_dLinePitch = f.m_dLinePitch;
    font.m_dSlant = f.m_dSlant;
    if (fontMap)
        for (int i : {1, 2, 3, 4, 5, 8, 10, 11, 12}) fontMap->m_by[i] |= 0x01;
}

CKPropPgStyleD::CKPropPgStyleD() : CKPropPgStyleB(6028) {}

// The dialogs go before the page's controls.
CKPropPgStyleD::~CKPropPgStyleD() {
    m_pStyDim.reset();
    m_pStyDim2.reset();
}

void CKPropPgStyleD::BuildTemplate() {
    QGridLayout* grid = buildStyleTemplate(kStyleLabelsD);
    auto* detail = new QPushButton(QStringLiteral(u"詳細(&D)..."), this);
    detail->setAutoDefault(false);
    tvui::SetDlgCtrlID(detail, IDC_DETAIL);
    // rowCount() is one past the last row in use, so the button gets a new row below the
    // template's rows.
    grid->addWidget(detail, grid->rowCount(), 3);
    // Outside the visible page: only the command clicks it, through the sheet message.
    auto* hidden = new QPushButton(this);
    hidden->setGeometry(13, 88, 1, 1);
    hidden->hide();
    tvui::SetDlgCtrlID(hidden, IDC_STYLE_DIALOG);
}

void CKPropPgStyleD::ckCreateDialogs() {
    m_pStyDim = std::make_unique<CPdlgStyDim>(this);
    m_pStyDim->m_bStyleMenu = 1;
    m_pStyDim2 = std::make_unique<CPdlgStyDim2>(this);
    // Decided once, from the selection at the time the dialogs are made.
    m_pStyDim2->m_bStyleMenu = selectionCount() > 0 ? 1 : 0;
}

// The records are copied only when the command supplies both, so a revert never writes back half a
// pair or default-constructed values.
BOOL CKPropPgStyleD::OnInitDialog() {
    const BOOL result = CKPropPgStyleB::OnInitDialog();
    m_saved.ckSave(CKSavedStyleMaps::kAttr | CKSavedStyleMaps::kDimFont | CKSavedStyleMaps::kDimEx);
    m_bSavedRecords = false;
    if (CKSelStyleEdit* style = styleEdit()) {
        CZlDimExAttr* dim = style->ckGetSelDimAttr(FALSE);
        _CZlFont* font = style->ckGetSelFont(FALSE);
        if (dim && font) {
            m_savedDim = *dim;
            m_savedFont = *font;
            m_bSavedRecords = true;
        }
    }
    return result;
}

int CKPropPgStyleD::loadDimStyle(CZlDef& def) {
    if (!m_pOpe) return -1;
    ckExchange(1, -1);
    const int family = ckReadStyleFile(m_pOpe->ckGetBase(), this, 5, 1, def);
    if (family == -1) return -1;
    const _CZlEntAttrMAP& map = ckStyleAttrMap();
    // False when the attribute does not apply to the selection. Otherwise the combo must leave its
    // undefined state, because a save skips undefined members and the loaded value would be lost.
    const auto take = [&](int byte, int id) {
        if (map.m_by[byte] & ZLMAP_NA) return false;
        leaveUndef(id);
        return true;
    };
    if (family == 0) {
        takeGeneralDefaults(def, false, false);
    } else {
        if (take(_CZlEntAttrMAP::COLOR1, IDC_COLOR1)) m_mcColor1 = def.m_dim.m_mcColor;
        // Stored pens count from 1 and the combo index from 0, so pen 3 becomes index 2.
        if (take(_CZlEntAttrMAP::PEN1, IDC_PEN1)) m_nPen1 = def.m_dim.m_byPen - 1;
        if (take(_CZlEntAttrMAP::COLOR2, IDC_COLOR2)) m_mcColor2 = def.m_dimTx.m_mcColor;
        if (take(_CZlEntAttrMAP::PEN2, IDC_PEN2)) m_nPen2 = def.m_dimTx.m_byPen - 1;
    }
    finishStyleLoad();
    return family;
}

void CKPropPgStyleD::OnStyleLoad() {
    CZlDef def;
    loadDimStyle(def);
}

void CKPropPgStyleD::ckLoadAllStyle() {
    CZlDef def;
    if (loadDimStyle(def) == -1) return;
    CKSelStyleEdit* style = styleEdit();
    if (!style) return;
    // Forced reads rebuild the records and their maps, so they have to come before the defaults
    // are written. A forced read afterwards would replace the new values and their marks.
    CZlDimExAttr* dim = style->ckGetSelDimAttr(TRUE);
    _CZlFont* font = style->ckGetSelFont(TRUE);
    if (!dim || !font) return;
    ckDimDefaultsToStyle(m_pOpe->ckGetBase(), def, *dim, *font, &ckDimExMap(), &ckDimFontMap());
}

// The reads are unforced so that, with an unchanged selection, the map bytes just restored are not
// rebuilt. The base goes last because it refreshes the page from the command, whose records must
// be back by then.
void CKPropPgStyleD::ckRevertStyle() {
    m_saved.ckRestore();
    if (CKSelStyleEdit* style = styleEdit(); style && m_bSavedRecords) {
        if (CZlDimExAttr* dim = style->ckGetSelDimAttr(FALSE)) *dim = m_savedDim;
        if (_CZlFont* font = style->ckGetSelFont(FALSE)) *font = m_savedFont;
    }
    CKPropPgStyleB::ckRevertStyle();
}

void CKPropPgStyleD::OnDetail() {
    if (!m_pOpe || !m_pStyDim) return;
    CPdlgStyDim& d = *m_pStyDim;
    CKSelStyleEdit* style = styleEdit();
    d.m_pFontMap = &ckDimFontMap();
    d.m_pDimExMap = &ckDimExMap();
    d.m_pAlignWnd = window();
    // The dialog receives the command's records themselves, not copies.
    d.m_pAttr = m_pOpe->ckGetEntAttr(0);
    d.m_pAttrMap = &ckStyleAttrMap();
    d.m_pZlBase = m_pOpe->ckGetBase();
    d.m_bSpaceCmdOK = 1;
    d.m_pDimExAttr = style ? style->ckGetSelDimAttr(FALSE) : nullptr;
    d.m_pFont = style ? style->ckGetSelFont(FALSE) : nullptr;
    if (d.DoModal() != IDOK) return;
    if (ckStyleAttrMap().ckIsAnyChecked()) ckLoadAttr(FALSE);
}

void CKPropPgStyleD::OnStyleDialog() {
    if (!m_pOpe || !m_pStyDim2) return;
    // The changed flag is lowered for the apply and then put back, so the page's pending state is
    // the same after the call.
    const BOOL changed = m_bChanged;
    m_bChanged = FALSE;
    ckApplyPage(0);
    m_bChanged = changed;
    CKSelStyleEdit* style = styleEdit();
    CPdlgStyDim2& d = *m_pStyDim2;
    d.m_pAttr = m_pOpe->ckGetEntAttr(0);
    // Read again by force, since the apply just above may have changed the selected entities.
    d.m_pDimExAttr = style ? style->ckGetSelDimAttr(TRUE) : nullptr;
    d.m_pFont = style ? style->ckGetSelFont(TRUE) : nullptr;
    d.m_pAttrMap = &ckStyleAttrMap();
    d.m_pFontMap = &ckDimFontMap();
    d.m_pDimExMap = &ckDimExMap();
    d.m_pAlignWnd = window();
    d.m_pZlBase = m_pOpe->ckGetBase();
    if (d.DoModal() != IDOK) return;
    m_pOpe->ckRefreshPropSheet(1, 0);
    if (d.m_bSpaceCmd) {
        d.m_bSpaceCmd = 0;
        if (style) {
            style->ckSetEditValue(spacingCommandValue(d.m_strSpace));
            // The value is handed over with the edit mark off, whereas ckHandTypedValue turns it
            // on.
            style->ckSetValueEditFlag(FALSE);
        }
        ckLoadAttr(FALSE);
    }
}

void CKPropPgStyleD::ckHandTypedValue() {
    if (!m_pStyDim || !m_pStyDim->m_bSpaceCmd) return;
    // Cleared before the hand-over, so a second apply does not send the same value again.
    m_pStyDim->m_bSpaceCmd = 0;
    if (CKSelStyleEdit* style = styleEdit()) {
        style->ckSetEditValue(spacingCommandValue(m_pStyDim->m_strSpace));
        style->ckSetValueEditFlag(TRUE);
    }
}

BOOL CKPropPgStyleD::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A call with cmdUI set asks for a command's state and is no click, so it goes to the base
    // like every other message.
    if (!cmdUI && code == int(BN_CLICKED)) {
        if (id == UINT(IDC_DETAIL)) {
            OnDetail();
            return TRUE;
        }
        if (id == UINT(IDC_STYLE_DIALOG)) {
            OnStyleDialog();
            return TRUE;
        }
    }
    return CKPropPgStyleB::OnCmdMsg(id, code, cmdUI);
}
