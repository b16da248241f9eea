/*
 * Edits the common font and the text of a selection of font-carrying entities. Two caches, one for
 * the font and one for the strings, are built together for the current entity group and answer the
 * property pages' questions. Both apply methods follow the same path: take the selection's region,
 * let the cache make the change, set the modified mark, then repaint the old and new regions
 * joined.
 */
#include "cmd/ops/edit/op_sel_font.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "db/core/ent_grp.h"

namespace {

constexpr int kFntPgSelect = 10031, kFntPgStyle = 10002, kFntPgFont = 10012, kFntPgMark = 10022, kFntPgHidden = 10003;
// Repaint of every view.
constexpr LPARAM kFntHintAllViews = 1;

const CKOpMakerRegistration kFntRegExFont("CKOpSelExFont", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSelExFont;
});

} // namespace

// One map is shared by every instance of the command and outlives each of them; the style cache
// works on it through a pointer.
_CZlFontMap& CKOpSelExFont::ckFontMap() {
    static _CZlFontMap map;
    return map;
}

// Both caches are replaced here under one test, so they belong to the same group.
CKSelStyleCache& CKOpSelExFont::style() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_style || m_pCacheGroup != g) {
        m_style = std::make_unique<CKSelStyleCache>(g, &ckFontMap(), false);
        m_strings = std::make_unique<CKSelStrCache>(g);
        m_pCacheGroup = g;
    }
    return *m_style;
}

CKSelStrCache& CKOpSelExFont::strings() {
    // Called for its side effect: it creates or renews m_strings along with the style cache.
    style();
    return *m_strings;
}

BOOL CKOpSelExFont::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    m_style.reset();
    m_strings.reset();
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

int CKOpSelExFont::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPlain[] = {kFntPgSelect, kFntPgStyle, kFntPgFont, kFntPgHidden};
    static const int kMarker[] = {kFntPgSelect, kFntPgMark, kFntPgStyle, kFntPgFont, kFntPgHidden};
    CZlEntGrp* g = ckThisEntGrp();
    const CZlEnt* first = (g && g->ckGetSelCn() > 0) ? g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))) : nullptr;
    const QString* text = first ? const_cast<CZlEnt*>(first)->cvGetStr() : nullptr;
    // The marker page needs a first entity with a string and a selection for which
    // ckIsExistSelDTxEnt is false. A non-null text implies a group, so g can be used after the
    // first test.
    if (!text || g->ckIsExistSelDTxEnt()) return ckSelMemberSheet(kPlain, 4, ckGetSheetTitleID(), count, pageIds, show);
    return ckSelMemberSheet(kMarker, 5, ckGetSheetTitleID(), count, pageIds, show);
}

_CZlFont* CKOpSelExFont::ckGetSelFont(BOOL force) { return style().ckGetSelFont(force); }

BOOL CKOpSelExFont::ckApplyFont() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    // Taken before the change because a new font can alter the extents; without it, remains of
    // larger old text could stay on screen.
    ckGetSelReg2D(&region, 0);
    if (!style().ckApplyStyle()) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 0)) region.kExpand(after);
    if (region.kIsValid()) ckUpdateDrawHint4(&region);
    return TRUE;
}

QString CKOpSelExFont::ckGetSelStr(int arg) { return strings().ckGetSelStr(arg); }
int CKOpSelExFont::ckIsSameStr() { return strings().ckIsSameStr(); }
int CKOpSelExFont::ckGetStrRowDiff() { return strings().ckGetStrRowDiff(); }
void CKOpSelExFont::ckSetEditStr(const QString& text) { strings().ckSetEditStr(text); }

BOOL CKOpSelExFont::ckApplyStrEdit(int flags) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    // As in ckApplyFont, the old extents must be read before the strings change, since a shorter
    // text covers less than the one it replaces.
    ckGetSelReg2D(&region, 0);
    if (!strings().ckApplyStrEdit(flags)) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 0)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, kFntHintAllViews, &region);
    return TRUE;
}

// A non-zero argument is refused with FALSE and leaves the strings untouched.
BOOL CKOpSelExFont::ckApplySelAttr(int arg) { return arg ? FALSE : ckApplyStrEdit(0); }
