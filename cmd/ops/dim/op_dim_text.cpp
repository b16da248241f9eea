// Value texts and symbols of the dimension input commands: the user's value text and the
// work dimension's, the symbol decoration, the value dialog, the dimension style dialog and
// the style read from an initial-value file.

#include "cmd/ops/dim/op_dim.h"

#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/dim/op_dim_opt.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/txt2dbl.h"
#include "ui/dialogs/dim_value_dialog.h"
#include "ui/dialogs/sty_dim_dialog.h"

#include <utility>

namespace {

// Full-width conversion switch of the drawing's environment.
bool dtxFullWidth(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetEnvAntDosCv(); }


} // namespace

// Yields the decorated text only once the dimension is measured. out is emptied first, so on a 0
// return it holds nothing and the caller falls back to another text.
BOOL CKOpDim::ckGetSymbolValueText(QString& out) {
    out.clear();
    if (!ckIsMeasured()) return 0;
    return ckMakeSymbolText(out);
}

// The user's own text wins over the one stored in the work dimension. The result points into a
// member, so it goes stale once that text is replaced; OnBarValueEdit copies it before its dialog
// opens.
const QString* CKOpDim::ckGetValueText(int which) {
    if (!ckIsMeasured()) {
        // Asking before the dimension is measured also discards the user's text for that item, so
        // this getter changes state and a text cannot carry over into the next measurement.
        if (which == 0) m_pValueText.reset();
        else if (which == 1) m_strValueText2.clear();
        return nullptr;
    }
    if (which == 0) {
        if (m_pValueText) return m_pValueText.get();
        return m_pWorkDim ? m_pWorkDim->ckValueText(0) : nullptr;
    }
    // For the second text an empty string means no user text, while for the first only a null
    // pointer does: an empty first text still hides the work dimension's.
    if (which == 1) {
        if (!m_strValueText2.isEmpty()) return &m_strValueText2;
        return m_pWorkDim ? m_pWorkDim->ckValueText(1) : nullptr;
    }
    return nullptr;
}

void CKOpDim::ckGetAutoValueText(QString& out, int which) {
    out = dimtext::autoValueText(m_pBase, ckThisEntGrp(), m_pWorkDim, which);
}

double CKOpDim::ckGetAutoValue(int which) { return m_pWorkDim ? m_pWorkDim->ckGetDimnAutoValue(which) : 0.0; }

// Null drops the user's text. The new copy is made before the old string is released, so text may
// point at the current value.
void CKOpDim::ckSetValueText(const QString* text) {
    if (text) m_pValueText = std::make_unique<QString>(*text);
    else m_pValueText.reset();
}

// Picks one of three sources: the symbol text if it can be composed, else the user's text, else
// null when there is neither.
void CKOpDim::ckApplyValueText() {
    if (!m_pWorkDim || !m_pBase) return;
    QString decorated;
    const QString* text = m_pValueText.get();
    // The symbol text is itself built around the number in the user's text, so it has to take
    // precedence here or the symbol would never show.
    if (ckGetSymbolValueText(decorated) && !decorated.isEmpty()) text = &decorated;
    m_pWorkDim->ckOpInDimValueStr(ckThisEntGrp(), &m_dimExAttr, text);
    m_pWorkDim->ckClearValPost(0);
}

// The text is fetched only as a test that there is a value to show; the number sent to the bar is
// the automatic one, even when the user typed another. Kind 10 goes out as an angle, the others as
// lengths.
void CKOpDim::ckShowMeasuredValue() {
    if (!ckGetValueText(0)) return;
    double v = ckGetAutoValue(0);
    if (m_nKind == 10) ckExAngle(this, 0, dimopt::kDimItemMeasured, v);
    else ckExLength(this, 0, dimopt::kDimItemMeasured, v);
}

int CKOpDim::ckSymbolCode() { return ckSymbolCodeOf(m_nKind, m_nSymbolIndex); }

int CKOpDim::ckSymbolCodeOf(int kind, int index) { return dimtext::symbolCode(kind, index); }

// Composes the symbol around the value, and leaves out empty on each failure because it is
// assigned only after composeSymbolText succeeds.
BOOL CKOpDim::ckMakeSymbolText(QString& out) {
    out.clear();
    const int code = ckSymbolCode();
    if (code == 0 || !m_pWorkDim || !m_pBase) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    const dimtext::AutoFinder find = dimtext::dimAutoFinder(m_pWorkDim, grp);
    QString v;
    if (m_pValueText) {
        // A user's text in which no value part is found gets no symbol; the automatic value does
        // not step in for it.
        if (!dimtext::valuePart(*m_pValueText, find, dimtext::dimAnzFlags(m_pWorkDim), &v)) return 0;
    } else {
        v = m_pWorkDim->ckGetDimnAutoValueStr(grp, 0);
    }
    QString text;
    if (!dimtext::composeSymbolText(code, dtxFullWidth(m_pBase), ckIsMeasured() != 0, v, m_pBase->thisDef(), find,
                                    text))
        return 0;
    out = text;
    return 1;
}

// Without a base there are no user symbols or automatic value to look for, so both are passed
// empty.
QString CKOpDim::ckStripValueText(const QString& text) {
    if (!m_pBase) return dimtext::stripValueText(text, {}, {});
    return dimtext::stripValueText(text, dimtext::userSymbols(*m_pBase->thisDef()),
                                   dimtext::dimAutoFinder(m_pWorkDim, ckThisEntGrp()));
}

void CKOpDim::ckLoadUserSymbols() {
    if (m_pBase) dimopt::loadUserSymbols(*m_pBase->thisDef());
}

int CKOpDim::ckGetFirstUserSymbol() { return dimopt::firstUserSymbol(m_nKind); }

// The value part of the user's text brought up to the work dimension's automatic value after
// a dialog changed the style or the text.
static void dtxRenewValuePart(CKOpDim* op) {
    CZlDim* dim = op->m_pWorkDim;
    if (!dim || !op->m_pValueText || op->m_pValueText->isEmpty()) return;
    CZlEntGrp* grp = op->ckThisEntGrp();
    int start = 0, end = 0, mark = 0;
    // The match must be made before the update below, while the text still holds the old number.
    // No match, or a nonzero mark, leaves the user's text as it is.
    if (!dim->ckIsSameAutoValueStr(grp, *op->m_pValueText, &start, &end, &mark, 0) || mark) return;
    const QString before = dim->ckGetDimnAutoValueStr(grp, 0);
    op->ckUpdateWorkDim();
    const QString after = dim->ckGetDimnAutoValueStr(grp, 0);
    if (before == after) return;
    // The number found against the old value takes the new one; a tolerance after it stays.
    QString text = *op->m_pValueText;
    // end is inclusive, hence the + 1: in "2x50" with start 2 and end 3, two characters are
    // replaced, and an automatic value of "62" gives "2x62".
    text.replace(start, end - start + 1, after);
    op->ckSetValueText(&text);
    op->ckApplyValueText();
    dim->m_dimAttr.ckSetDimA_textFlag(0);
}

void CKOpDim::OnBarValueEdit() {
    const QString* current = ckGetValueText(0);
    if (!current || !m_pWorkDim || !m_pBase) return;
    CZlEntGrp* grp = ckThisEntGrp();
    CDlgDimValue dlg;
    dlg.m_pZlBase = m_pBase;
    dlg.m_dUnit = ckGetUnitScale();
    dlg.m_strValue = *current;
    ckGetAutoValueText(dlg.m_strAutoValue, 0);
    dlg.m_pDimExAttr = ckGetDimExAttr();
    dlg.m_pDimExMap = &sm_dimExMap;
    dlg.m_nValueAsString = m_bValueIsText;
    dlg.m_pDimCopy = dynamic_cast<CZlDim*>(m_pWorkDim->ckDup(grp));
    if (dlg.DoModal() != IDOK) return;
    // Tested again because the modal dialog runs its own message loop, during which the operation
    // may have stopped being measured.
    if (!ckGetValueText(0)) return;
    // With no user text yet, OK stores the dialog's string even if it was not edited.
    if (!m_pValueText || *m_pValueText != dlg.m_strValue) ckSetValueText(&dlg.m_strValue);
    m_bValueIsText = dlg.m_nValueAsString ? 1 : 0;
    m_pWorkDim->m_dimAttr.ckSetDimA_textFlag(m_bValueIsText);
    // A typed text replaces the symbol before it is applied, so that the work dimension
    // shows what the bar shows.
    const bool typed = m_pValueText && !m_pValueText->isEmpty();
    if (typed) {
        m_nSymbolIndex = 0;
        ckExComboIndex(this, 0, dimopt::kDimItemSymbol, m_nSymbolIndex);
    }
    ckClearOpeDraw(nullptr);
    ckApplyValueText();
    if (typed) dtxRenewValuePart(this);
    ckUpdateOpeDraw(nullptr);
}

// The dialog works through pointers to the operation's attributes, font and maps, so nothing is
// copied back after OK; only the value text and the drawing are brought up to date.
void CKOpDim::OnBarDimStyle() {
    if (!m_pWorkDim || !m_pBase) return;
    CPdlgStyDim dlg;
    dlg.m_pZlBase = m_pBase;
    dlg.m_pAttr = ckGetEntAttr(0);
    _CZlEntAttrMAP attrMap;
    attrMap.ckInit3(0);
    dlg.m_pAttrMap = &attrMap;
    dlg.m_pDimExAttr = ckGetDimExAttr();
    if (m_nKind == 6 && m_pBase->ckGetCZlEnv()->kGetEnvDimMode_ordd() != 2) {
        sm_dimExMap.m_by[7] |= _CZlDimExMap::NA;
        sm_dimExMap.m_by[13] |= _CZlDimExMap::NA;
    }
    // Runs after the marks above and before the map is handed over, so that a derived command can
    // add its own.
    ckMarkStyleMap();
    dlg.m_pDimExMap = &sm_dimExMap;
    dlg.m_pFont = ckGetDimFont();
    dlg.m_pFontMap = &sm_fontMap;
    if (dlg.DoModal() != IDOK) return;
    ckClearOpeDraw(nullptr);
    dtxRenewValuePart(this);
    ckUpdateOpeDraw(nullptr);
}

void CKOpDim::OnBarStyleRead() {
    if (!m_pBase) return;
    CZlDef def;
    const int read = ckReadStyleFile(this, 5, 0, def);
    if (read < 0) return;
    // Only result 5, the same code as requested, is handled below; other non-negative results go
    // to ckApplyReadStyle, and negative ones end the command unchanged.
    if (read != 5) {
        ckApplyReadStyle(&def);
        return;
    }
    if (_CZlEntAttr* a = ckGetEntAttr(0)) {
        a->m_mcColor1 = def.ckGetDefDim()->m_mcColor;
        a->m_byPen1 = def.ckGetDefDim()->m_byPen;
        a->m_mcColor2 = def.ckGetDefDimTx()->m_mcColor;
        a->m_byPen2 = def.ckGetDefDimTx()->m_byPen;
        if (def.ckGetDefRCmode() == 1) a->m_wFlag &= WORD(~0x1);
        else a->m_wFlag |= 0x1;
        a->m_byColorC = def.ckGetDefColorC();
    }
    // The kind selects which defaults are loaded; it comes from the work dimension if there is
    // one, else from the attributes themselves.
    m_dimExAttr.ckLoadDef(m_pWorkDim ? m_pWorkDim->m_dimAttr.m_byKind : m_dimExAttr.m_byKind, def);
    if (_CZlFont* f = ckGetDimFont()) {
        // The font and its switches and sizes; the value's placement stays.
        const ZlDefDimTx* t = def.ckGetDefDimTx();
        // Only the low 16 bits of m_dwV are used, read as a signed number, and converted by the
        // base before being stored.
        f->m_iFont = m_pBase->ckFontL2G(int16_t(t->m_dwV));
        const std::pair<BYTE, BYTE> sw[] = {
            {t->m_byE[0], _CZlFont::FL_BOLD}, {t->m_byE[1], _CZlFont::FL_ITALIC}, {t->m_byE[2], _CZlFont::FL_CLIP}};
        // A switch of 2 sets its bit and any other value clears it: 2, 0, 2 turns bold and clip on
        // and italic off, while the remaining flag bits keep their state.
        for (const auto& [v, bit] : sw) f->m_byFlags = v == 2 ? BYTE(f->m_byFlags | bit) : BYTE(f->m_byFlags & ~bit);
        f->m_dHeight = t->m_dVal[0];
        f->m_dWidth = t->m_dVal[1];
        f->m_dCharPitch = t->m_dVal[2];
        f->m_dLinePitch = t->m_dVal[3];
        f->m_dSlant = t->m_dVal[4];
    }
    m_bAutoRev = def.ckGetDefDimEx()->m_byRes1[0] == 1 ? 1 : 0;
    // Comes last so that the bar is refreshed from the values just loaded.
    ckUpdateRBar(0, 0);
}
