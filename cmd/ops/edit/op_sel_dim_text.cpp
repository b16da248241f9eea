// Value texts of the dimension modify command: the value dialogs, the decoration lists with
// the drawing's user decorations, the decorated value, the decoration handler with its saved
// texts, and the dimension style dialog.

#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/txt2dbl.h"
#include "ui/dialogs/dim_value_dialog.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/kit_wnd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Entity type of coordinate dimensions.
constexpr int kSdtCoordType = 71;
// Longest value text the dialogs take.
constexpr int kSdtTextMax = 254;
// Map bytes: break value, scale text, value as text.
constexpr int kSdtMapBreak = 9, kSdtMapScale = 11, kSdtMapAsText = 27;
// Parent step of the decoration edits.
constexpr USHORT kSdtParentStep = 74;
// Repaint of every view.
constexpr LPARAM kSdtHintAllViews = 1;

// One row of a decoration list. Its position in the array is the index the user picks, and its
// code is what ckComposeDecorated turns into text, so rows may be reordered only together with
// whatever stores an index.
struct SdtFixed {
    int code;
    UINT bitmap;
    const char16_t* name;
};

// These four rows open each list, so indexes 0 to 3 mean the same for every dimension kind. Code
// -1 composes nothing, 0 yields the undecorated value, 16 (0x10) boxes it and 32 (0x20) brackets
// it.
#define TVAN_SDT_HEAD {-1, 9214, u"現行のまま"}, {0, 9167, u"通常"}, {16, 9168, u"正確な値"}, {32, 9169, u"参考寸法"}

// Codes are bit patterns: the low four bits choose the prefix, 0x10 adds the box and 0x20 the
// brackets. So 34 is 0x20 + 2, the prefix of code 2 inside brackets, and 36 is 0x20 + 4. Codes 9
// and 10 are exceptions that replace the number altogether.
const SdtFixed kSdtStandard[] = {TVAN_SDT_HEAD,
                                 {1, 9171, u"正方形の辺"},
                                 {2, 9172, u"半径"},
                                 {3, 9173, u"球の半径"},
                                 {9, 9174, u"半径は他の寸法から求まる(数値無し)"},
                                 {34, 9175, u"半径は他の寸法から求まる(数値有り)"},
                                 {7, 9170, u"内側半径寸法"},
                                 {4, 9176, u"直径"},
                                 {5, 9177, u"球の直径"},
                                 {10, 9212, u"直径は他の寸法から求まる(数値無し)"},
                                 {36, 9213, u"直径は他の寸法から求まる(数値有り)"},
                                 {8, 9179, u"内側の直径寸法"},
                                 {6, 9178, u"内側の寸法"}};
// Code 18 is 0x10 + 2: the value is boxed first and the prefix of code 2 then stands in front of
// the box.
const SdtFixed kSdtRadius[] = {TVAN_SDT_HEAD,
                               {18, 9180, u"半径(正確な値)"},
                               {2, 9172, u"半径"},
                               {3, 9173, u"球の半径"},
                               {9, 9174, u"半径は他の寸法から求まる(数値無し)"},
                               {34, 9175, u"半径は他の寸法から求まる(数値有り)"},
                               {7, 9170, u"内側半径寸法"}};
// Code 20 is 0x10 + 4, built the same way as 18 in the radius list but with the prefix of code 4.
const SdtFixed kSdtDiameter[] = {TVAN_SDT_HEAD,
                                 {20, 9181, u"直径(正確な値)"},
                                 {4, 9176, u"直径"},
                                 {5, 9177, u"球の直径"},
                                 {10, 9212, u"直径は他の寸法から求まる(数値無し)"},
                                 {36, 9213, u"直径は他の寸法から求まる(数値有り)"},
                                 {8, 9179, u"内側の直径寸法"}};
const SdtFixed kSdtOther[] = {TVAN_SDT_HEAD};

#undef TVAN_SDT_HEAD

// Picture of user decoration k.
constexpr UINT kSdtUserBmp = 9227;

// A view of one of the static tables above; it owns nothing and stays valid for the whole run.
struct SdtList {
    const SdtFixed* items;
    int count;
};

// Maps a dimension kind to its fixed rows. Kinds not named here, the coordinate kinds 25 and 26
// among them, get just the four common rows.
SdtList sdtListOf(int kind) {
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 6: return {kSdtStandard, int(std::size(kSdtStandard))};
    case 10:
    case 11:
    case 12:
    case 19:
    case 23: return {kSdtRadius, int(std::size(kSdtRadius))};
    case 13:
    case 16:
    case 20:
    case 22: return {kSdtDiameter, int(std::size(kSdtDiameter))};
    default: return {kSdtOther, int(std::size(kSdtOther))};
    }
}


// Layout codes of value texts (tolerance groups, boxes, the automatic value).
bool sdtIsLayout(QChar c) { return c.unicode() >= 0xE080 && c.unicode() <= 0xE09F; }

// Chooses full-width brackets and letters for composed values; without a base the half-width forms
// are used.
bool sdtFull(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetEnvAntDosCv(); }

// Works on a copy because _kStripDimDecor edits its argument in place.
QString sdtStripped(const QString& text) {
    QString t = text;
    _kStripDimDecor(t);
    return t;
}

// Indexes of the selected dimensions in selection order.
std::vector<int> sdtSelDims(CZlEntGrp* grp) {
    // Returns entity indexes rather than pointers, since the change commands take indexes.
    // Selected entities that are not dimensions are skipped, so the result can be shorter than the
    // selection.
    std::vector<int> out;
    if (!grp) return out;
    for (int i = 0; i < grp->ckGetSelCn(); ++i) {
        const int idx = int(grp->theSelCnAr().GetAt(i));
        if (dynamic_cast<CZlDim*>(grp->ckGetEntAt(idx))) out.push_back(idx);
    }
    return out;
}

// A duplicate of dim carrying font (global index), for the dialogs' previews.
CZlDim* sdtDupWithFont(CZlDim* dim, CZlEntGrp* grp, CZlBase* base, const _CZlFont* font) {
    // The font is set on the duplicate alone, so a preview never alters the drawing's dimension.
    // It arrives with global indexes, as textFont delivers it, and must be localized for this base
    // after the copy. With a null font the duplicate keeps its own; a failed duplication gives
    // null.
    auto* copy = dynamic_cast<CZlDim*>(dim->ckDup(grp));
    if (copy && font) {
        copy->m_strAttr.m_font = *font;
        copy->m_strAttr.m_font.ckLocalizeFont(base);
    }
    return copy;
}

} // namespace

void _kStripDimDecor(QString& text) { text = dimtext::stripValueText(text, {}, {}); }

// ---- lists and codes ----

std::vector<CKOpSelDim::DecorItem> CKOpSelDim::ckDecorList(int dimKind, const CZlDef* def) {
    // Fixed rows come first and user decorations follow in the order of userSymbols. ckDecorCodeOf
    // relies on this same order to turn a row index back into a code, so both must change
    // together.
    std::vector<DecorItem> out;
    const SdtList l = sdtListOf(dimKind);
    for (int i = 0; i < l.count; ++i) out.push_back({QString::fromUtf16(l.items[i].name), l.items[i].code, l.items[i].bitmap});
    if (def) {
        const std::vector<dimtext::UserSymbol> users = dimtext::userSymbols(*def);
        for (size_t k = 0; k < users.size(); ++k)
            out.push_back({users[k].name, dimtext::kUserSymbolCode + int(k), kSdtUserBmp + UINT(k)});
    }
    return out;
}

// User decorations start right after the fixed rows, so the count of fixed rows is also the index
// of the first user row.
int CKOpSelDim::ckFirstUserDecorOf(int dimKind) { return sdtListOf(dimKind).count; }

// Inverse of the row order in ckDecorList. For kind 10 there are 10 fixed rows, so index 9 gives
// the last fixed code, 7, and index 11 gives kUserSymbolCode + 1 if at least two user decorations
// exist. Negative indexes and those past the end give 0, the plain value.
int CKOpSelDim::ckDecorCodeOf(int dimKind, int index, const CZlDef* def) {
    const SdtList l = sdtListOf(dimKind);
    if (index < 0) return 0;
    if (index < l.count) return l.items[index].code;
    const int users = def ? int(dimtext::userSymbols(*def).size()) : 0;
    if (index < l.count + users) return dimtext::kUserSymbolCode + (index - l.count);
    return 0;
}

// Looks at the first selected entity only: if that is not a dimension the result is null, even
// when dimensions follow it in the selection. A non-null result also proves that the entity group
// exists, which callers use.
CZlDim* CKOpSelDim::firstSelDim() const {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() < 1) return nullptr;
    return dynamic_cast<CZlDim*>(grp->ckGetEntAt(int(grp->theSelCnAr().GetAt(0))));
}

// Gives -1 unless exactly one dimension is selected, it is not a coordinate dimension, and the bar
// page is nonzero.
int CKOpSelDim::ckGetUserDecorIndex() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlDim* dim = firstSelDim();
    if (!dim || grp->ckGetSelCn() != 1 || dim->ckType() == kSdtCoordType || CKOpSelK::s_nBarPage == 0) return -1;
    return ckFirstUserDecorOf(dim->m_dimAttr.m_byKind);
}

// The chosen index is read against the list of the first selected dimension's kind, and the
// resulting code then serves all selected dimensions, whatever their own kinds.
int CKOpSelDim::ckGetDecorCode() {
    CZlDim* dim = firstSelDim();
    if (!dim) return 0;
    return ckDecorCodeOf(dim->m_dimAttr.m_byKind, m_nDecorIndex, m_pBase ? m_pBase->thisDef() : nullptr);
}

// ---- value texts ----

int CKOpSelDim::ckGetTextMode() {
    // A negative m_bTextMode means not read yet. It is filled from the first selected dimension on
    // demand and then kept; with no dimension the answer is 0 and the member stays negative, so a
    // later call tries again.
    if (m_bTextMode < 0) {
        CZlDim* first = firstSelDim();
        if (!first) return 0;
        m_bTextMode = first->m_dimAttr.kmDimA_textFlag();
    }
    return m_bTextMode;
}

// The stored text wins if it holds the automatic value marker or the dimension's text flag is set.
// Otherwise the computed string replaces it, provided the calculation reports more than 0. The
// second text (which == 1) exists for coordinate dimensions only; other cases return an empty
// string.
QString CKOpSelDim::currentValueText(CZlDim* dim, int which) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!dim || !grp || (which == 1 && dim->ckType() != kSdtCoordType)) return {};
    const QString* stored = dim->ckValueText(which);
    if (!stored) return {};
    QString text = *stored;
    if (!text.contains(QChar(dimtext::kAutoValue)) && !dim->m_dimAttr.kmDimA_textFlag()) {
        QString computed;
        if (dim->ckCalDimnValueStr(grp, &computed, which) > 0) text = computed;
    }
    return text;
}

// The returned pointer refers to a member that the next call with the same which overwrites, and
// the value dialogs assign to it as well. Callers that need the old text afterwards must copy it.
// The two texts use separate members, so both pointers can be held at once.
const QString* CKOpSelDim::ckGetValueText(int which, CZlDim* dim) {
    if (which != 0 && which != 1) return nullptr;
    if (!dim) dim = firstSelDim();
    if (!dim || !dim->ckValueText(which) || (which == 1 && dim->ckType() != kSdtCoordType)) return nullptr;
    QString& kept = which == 0 ? m_strValueText : m_strValueText2;
    kept = currentValueText(dim, which);
    return &kept;
}

void CKOpSelDim::ckGetAutoValueText(QString& out, int which) {
    out = dimtext::autoValueText(m_pBase, ckThisEntGrp(), firstSelDim(), which);
}

// Returns the attributes to edit, to be used together with ckDimExMap(). The result points into
// the command's state, so a dialog given it edits that state directly.
CZlDimExAttr* CKOpSelDim::textAttr(int refresh, BYTE* dir) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    // The direction is read through a throwaway attribute and map, so asking for it leaves the
    // command's own attributes and change marks untouched.
    if (dir) {
        CZlDimExAttr probe;
        _CZlDimExMap probeMap;
        int d = 0;
        grp->ckGetSelDimExAttr(&probe, &probeMap, &d, nullptr);
        *dir = BYTE(d);
    }
    // The command's own cache when it keeps one.
    if (auto* style = dynamic_cast<CKSelStyleEdit*>(this))
        if (CZlDimExAttr* cached = style->ckGetSelDimAttr(refresh)) return cached;
    // Fallback for commands with no cache: the attributes are gathered from the selection anew on
    // each call, and null means no dimension supplied any.
    int d = 0;
    if (grp->ckGetSelDimExAttr(&m_textAttr, &ckDimExMap(), &d, nullptr) < 1) return nullptr;
    return &m_textAttr;
}

// Takes the cached font if the command keeps one, otherwise reads it from the selection and
// converts it to global indexes. sdtDupWithFont reverses that conversion for its preview copy.
_CZlFont* CKOpSelDim::textFont(int refresh) {
    if (auto* style = dynamic_cast<CKSelStyleEdit*>(this))
        if (_CZlFont* cached = style->ckGetSelFont(refresh)) return cached;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase || grp->ckGetSelEntCZlFont(&m_textFont, &ckDimFontMap(), 0) < 1) return nullptr;
    m_textFont.ckGlobalizeFont(m_pBase);
    return &m_textFont;
}

// ---- the value dialogs ----

int CKOpSelDim::ckEditValueText(int keep) {
    // Returns bit 1 when the text was changed and bit 2 when attributes were, or 0 on cancel or
    // when a requirement fails. A nonzero keep stores the results in the command's members without
    // applying them to the selection.
    CZlEntGrp* grp = ckThisEntGrp();
    CZlDim* first = firstSelDim();
    const QString* current = ckGetValueText(0);
    if (!current || !grp || !first || !m_pBase) return 0;
    // A copy is needed because current points at m_strValueText, which receives the dialog's
    // answer below.
    const QString before = *current;
    CZlDimExAttr* attr = textAttr(1);
    _CZlFont* font = textFont(1);
    if (!attr) return 0;
    _CZlDimExMap& map = ckDimExMap();
    // The dialog edits attr and map in place, so the scale text and the two map bytes are saved
    // now; afterwards they are the only way to tell whether the user changed anything.
    const BYTE scaleByte = map.m_by[kSdtMapScale], asTextByte = map.m_by[kSdtMapAsText];
    char scaleText[CZlDimExAttr::kScaleTextBytes];
    std::memcpy(scaleText, attr->m_szScale, sizeof scaleText);

    // Every selected dimension is compared with the first one's text, because the dialog can show
    // only one.
    const std::vector<int> sel = sdtSelDims(grp);
    bool textsDiffer = false;
    for (int idx : sel)
        if (currentValueText(dynamic_cast<CZlDim*>(grp->ckGetEntAt(idx)), 0) != before) textsDiffer = true;

    CDlgDimValue dlg(tvui::mainWindow());
    dlg.m_pZlBase = m_pBase;
    dlg.m_dUnit = ckGetUnitScale();
    dlg.m_strValue = before;
    ckGetAutoValueText(dlg.m_strAutoValue, 0);
    dlg.m_pDimExAttr = attr;
    dlg.m_pDimExMap = &map;
    dlg.m_nValueAsString = ckGetTextMode();
    // Bit 0x80 goes in to tell the dialog that the selected texts differ; bit 1 is read back as
    // the sign that a text was given.
    if (textsDiffer) dlg.m_nValueFlags |= 0x80;
    dlg.m_pDimCopy = sdtDupWithFont(first, grp, m_pBase, font);
    if (dlg.DoModal() != IDOK) return 0;

    int result = 0;
    m_strValueText = dlg.m_strValue;
    const bool textGiven = (dlg.m_nValueFlags & 1) != 0;
    // With differing texts, a given text counts even if it equals the first one. For dimensions
    // reading 10 and 12, entering 10 must still be applied so that the second changes.
    if (textGiven && (textsDiffer || m_strValueText != before)) {
        result |= 1;
        if (!keep) {
            // Once a new text is applied, the decoration starts over: the index returns to 0 and
            // the remembered undecorated text is cleared, so the next decoration is built from the
            // new text and not the old one.
            ckApplySelAttr(0);
            m_nDecorIndex = 0;
            m_strDecorValue.clear();
        }
    }
    const int mode = dlg.m_nValueAsString ? 1 : 0;
    bool attrChanged = false;
    // m_bTextMode was loaded by ckGetTextMode before the dialog opened, so this compares two real
    // modes, not the unread marker.
    if (mode != m_bTextMode) {
        m_bTextMode = mode;
        map.m_by[kSdtMapAsText] |= 1;
        attr->m_byFixedText = BYTE(mode);
        attrChanged = true;
    }
    // An active break value counts as a change by itself; the scale and text mode are compared
    // with the saved state.
    if (map.ckIsOn(kSdtMapBreak) || map.m_by[kSdtMapScale] != scaleByte || map.m_by[kSdtMapAsText] != asTextByte ||
        std::strncmp(scaleText, attr->m_szScale, sizeof scaleText) != 0)
        attrChanged = true;
    if (attrChanged) {
        result |= 2;
        if (!keep) ckApplySelAttr(1);
    }
    return result;
}

int CKOpSelDim::ckEditCoordValue(int keep) {
    // Handles the two coordinate kinds that have editable texts: 26 with a single text and 25 with
    // two. Here the result bits name texts, 1 for the first and 2 for the second, unlike the bits
    // of ckEditValueText.
    CZlEntGrp* grp = ckThisEntGrp();
    CZlDim* first = firstSelDim();
    if (!grp || !first || !m_pBase || first->ckType() != kSdtCoordType) return 0;
    const int kind = first->m_dimAttr.m_byKind;
    if (kind == 26) {
        const QString* current = ckGetValueText(0);
        if (!current) return 0;
        CDlgTxLead dlg(tvui::mainWindow());
        dlg.m_pZlBase = m_pBase;
        dlg.m_strText = *current;
        dlg.m_nMaxLength = kSdtTextMax;
        // Cancelling and confirming the same text both leave before any member is touched.
        if (dlg.DoModal() != IDOK || dlg.m_strText == *current) return 0;
        m_strValueText = dlg.m_strText;
        if (!keep) ckApplySelAttr(0);
        // A text typed here is literal, so the value is marked as fixed text in the attributes,
        // the map and the cached mode alike.
        if (CZlDimExAttr* attr = textAttr(0)) attr->m_byFixedText = 1;
        ckDimExMap().m_by[kSdtMapAsText] |= 1;
        m_bTextMode = 1;
        return 1;
    }
    if (kind != 25) return 0;
    const QString* main = ckGetValueText(0);
    const QString* second = ckGetValueText(1);
    if (!main || !second) return 0;
    CZlDimExAttr* attr = textAttr(1);
    _CZlFont* font = textFont(1);
    if (!attr) return 0;
    _CZlDimExMap& map = ckDimExMap();
    // The second text's flags: marked differing when the selected coordinate dimensions' second
    // texts differ.
    BYTE secondFlags = 0;
    for (int idx : sdtSelDims(grp)) {
        auto* d = dynamic_cast<CZlDim*>(grp->ckGetEntAt(idx));
        // Only kind 25 dimensions have a comparable second text, so others in the selection do not
        // count as differing.
        if (d && d != first && d->ckType() == kSdtCoordType && d->m_dimAttr.m_byKind == 25 &&
            currentValueText(d, 1) != *second)
            secondFlags |= _CZlDimExMap::VARY;
    }
    CDlgDimzValue dlg(tvui::mainWindow());
    dlg.m_pZlBase = m_pBase;
    dlg.m_dUnit = ckGetUnitScale();
    dlg.m_strValueX = *main;
    dlg.m_strValueY = *second;
    ckGetAutoValueText(dlg.m_strAutoValueX, 0);
    ckGetAutoValueText(dlg.m_strAutoValueY, 1);
    dlg.m_pDimExAttr = attr;
    dlg.m_pDimExMap = &map;
    dlg.m_nValueAsString = ckGetTextMode();
    dlg.m_byFlagsY = secondFlags;
    dlg.m_pDimCopy = sdtDupWithFont(first, grp, m_pBase, font);
    // main and second point at the members that are assigned after the dialog, so their contents
    // are copied for the comparisons that follow.
    const QString mainBefore = *main, secondBefore = *second;
    if (dlg.DoModal() != IDOK) return 0;
    m_strValueText = dlg.m_strValueX;
    m_strValueText2 = dlg.m_strValueY;
    int result = 0;
    if (m_strValueText != mainBefore) result |= 1;
    // The second text counts when it was given and changed, or given over differing texts.
    if ((dlg.m_byFlagsY & 1) && ((secondFlags & _CZlDimExMap::VARY) || m_strValueText2 != secondBefore)) result |= 2;
    if (result && !keep) ckApplySelAttr(0);
    const int mode = dlg.m_nValueAsString ? 1 : 0;
    // The mode is also applied when the map already has its bit set, even if the mode is
    // unchanged. This is not reported in the result, which speaks of the texts only.
    if (mode != m_bTextMode || (map.m_by[kSdtMapAsText] & 1)) {
        m_bTextMode = mode;
        map.m_by[kSdtMapAsText] |= 1;
        attr->m_byFixedText = BYTE(mode);
        if (!keep) ckApplySelAttr(1);
    }
    return result;
}

// ---- decorations ----

BOOL CKOpSelDim::ckComposeDecorated(CZlEntGrp* grp, CZlDim* dim, int code, bool full, const CZlDef* def,
                                    const QString& source, QString& out) {
    // Cuts the automatic value with its tolerance out of source and builds the decorated text from
    // that part alone; other text around it is not carried into out. Returns 0 with out empty for
    // code -1, a null argument, or a source holding more than one automatic value.
    out.clear();
    if (code == -1 || !grp || !dim) return 0;
    const dimtext::AutoFinder find = dimtext::dimAutoFinder(dim, grp);
    QString part;
    int start = 0, end = 0;
    // Start and end are both inclusive. If the finder reports 1 to 2 in "R25±0.1" and the analyser
    // places the tolerance number at 4 to 6, last grows from 3 to 6 and the part is "25±0.1".
    if (find(source, &start, &end)) {
        int last = end;
        const int next = end + 1;
        if (next < source.size() && source[next].unicode() == dimtext::kTolOpen) {
            // A tolerance group is taken up to its closing code; if that is absent, the rest of
            // the text belongs to the part.
            const qsizetype close = source.indexOf(QChar(dimtext::kTolClose), next + 1);
            last = close < 0 ? int(source.size()) - 1 : int(close);
        } else if (next < source.size() && source[next].unicode() == dimtext::kTolClose) {
            last = next;
        } else if (next < source.size() && source[next] == u'±') {
            last = next;
            // Each number may begin no later than one character after the current end, so the
            // range grows over adjoining numbers and stops at a gap.
            const CKTxt2DblAnz anz(source, dimtext::dimAnzFlags(dim));
            for (int i = 0; i < anz.ckGetCount(); ++i)
                if (anz.ckGetStPos(i) >= next && anz.ckGetStPos(i) <= last + 1)
                    last = std::max(last, anz.ckGetEdPos(i));
            // The numbers end before a layout code that follows them (the box's end).
            for (int k = next + 1; k <= last && k < source.size(); ++k)
                if (sdtIsLayout(source[k])) {
                    last = k - 1;
                    break;
                }
        }
        // The text on either side is searched again. A second automatic value makes it unclear
        // which one to decorate, so the caller gets 0 and leaves that dimension's text alone.
        int s = 0, e = 0;
        if (find(source.left(start), &s, &e) || find(source.mid(last + 1), &s, &e)) return 0;
        part = source.mid(start, last - start + 1);
    } else {
        // A source without an automatic value, such as a purely typed text, is replaced by the
        // dimension's own automatic value string.
        part = dim->ckGetDimnAutoValueStr(grp, 0);
    }
    const auto bracket = [full](const QString& t) {
        return full ? QStringLiteral(u"（") + t + QStringLiteral(u"）") : QStringLiteral(u"(") + t + QStringLiteral(u")");
    };
    if (code == 0) {
        out = part;
    } else if (code == 9) {
        // Codes 9 and 10 show a bracketed symbol without the number. They must be tested before
        // the bit decoding below, which would read them as prefixes.
        out = bracket(full ? QStringLiteral(u"Ｒ") : QStringLiteral(u"R"));
    } else if (code == 10) {
        out = bracket(QStringLiteral(u"φ"));
    } else if (code >= dimtext::kUserSymbolCode) {
        const dimtext::UserSymbol u =
            def ? dimtext::userSymbolAt(*def, code - dimtext::kUserSymbolCode) : dimtext::UserSymbol{};
        // An earlier decoration is stripped first so that symbols do not pile up. Without a
        // definition the prefix and suffix are empty and just the stripped value remains.
        out = u.prefix + sdtStripped(part) + u.suffix;
    } else {
        // The order fixes the nesting: box closest to the value, then prefix, then brackets around
        // both. Code 18 thus gives prefix plus boxed value, and 34 gives brackets holding prefix
        // and value.
        QString value = sdtStripped(part);
        if (code & 0x10) value = QChar(dimtext::kBoxOpen) + value + QChar(dimtext::kBoxClose);
        value = dimtext::prefixText(code & 0xF, full) + value;
        out = (code & 0x20) ? bracket(value) : value;
    }
    return 1;
}

// With a dimension given, its current text is the source; with null, the first selected dimension
// is decorated from the remembered text in m_strDecorValue.
BOOL CKOpSelDim::ckMakeDecoratedValue(QString& out, CZlDim* dim) {
    out.clear();
    const int code = ckGetDecorCode();
    if (code == -1 || !m_pBase) return 0;
    CZlDim* target = dim ? dim : firstSelDim();
    if (!target) return 0;
    QString source;
    if (dim) {
        source = currentValueText(dim, 0);
    } else {
        // Captured once, before the first decoration is written. Later choices start from this
        // same text, and index 0 can restore it.
        if (m_strDecorValue.isEmpty()) m_strDecorValue = currentValueText(target, 0);
        source = m_strDecorValue;
    }
    return ckComposeDecorated(ckThisEntGrp(), target, code, sdtFull(m_pBase), m_pBase->thisDef(), source, out);
}

// Expects before to hold the region from ahead of the change, and both the group and m_pBase to be
// non-null. The two regions are merged because a new text can be shorter or longer: the old extent
// must be erased as well as the new one drawn.
void CKOpSelDim::repaintDecorated(CKDReg2D& before) {
    CZlEntGrp* grp = ckThisEntGrp();
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    m_pBase->ckUpdateEntBegin();
    grp->ckCalReg2D(1, &after);
    m_pBase->ckUpdateEntEnd();
    if (after.kIsValid()) before.kExpand(after);
    if (m_pDoc && before.kIsValid()) m_pDoc->UpdateAllViews(nullptr, kSdtHintAllViews, &before);
}

// Index 0 restores the remembered texts and any other index writes decorated ones. The index is
// stored even if nothing ends up being written.
void CKOpSelDim::ckOnDecorIndex(int index) {
    if (index != m_nDecorIndex) m_nDecorIndex = index;
    CZlEntGrp* grp = ckThisEntGrp();
    const std::vector<int> sel = sdtSelDims(grp);
    if (sel.empty() || !m_pBase) return;
    // Texts to write, one per dimension; a dimension whose value is ambiguous keeps its text.
    std::vector<std::pair<int, QString>> writes;
    if (sel.size() == 1) {
        QString text;
        if (index != 0) {
            if (!ckMakeDecoratedValue(text, nullptr)) text.clear();
        } else {
            // Empty if no decoration was made since the last reset, in which case there is nothing
            // to restore.
            text = m_strDecorValue;
        }
        if (!text.isEmpty()) writes.emplace_back(sel[0], text);
    } else if (index != 0) {
        // Texts are saved on the first decoration only, so later choices do not overwrite the
        // undecorated originals. One entry is added per dimension, even for those not written,
        // because the restore below matches entries to dimensions by position.
        const bool save = m_saSavedValues.isEmpty();
        for (int idx : sel) {
            auto* d = dynamic_cast<CZlDim*>(grp->ckGetEntAt(idx));
            if (save) m_saSavedValues.append(currentValueText(d, 0));
            QString text;
            if (ckMakeDecoratedValue(text, d) && !text.isEmpty()) writes.emplace_back(idx, text);
        }
    } else {
        for (size_t i = 0; i < sel.size() && i < size_t(m_saSavedValues.size()); ++i)
            if (!m_saSavedValues[qsizetype(i)].isEmpty()) writes.emplace_back(sel[i], m_saSavedValues[qsizetype(i)]);
    }
    // Nothing to write leaves the drawing and its history alone.
    if (writes.empty()) return;
    CZlDimExAttr* attr = textAttr(0);
    if (!attr) return;
    CKDReg2D before;
    before.kPreReg();
    // The old extent has to be measured before the texts change, as it cannot be obtained
    // afterwards.
    ckGetSelReg2D(&before, 0);
    // Comes before the first write, so a refusal leaves all texts as they were.
    if (!grp->ckCmdParent(kSdtParentStep)) return;
    for (const auto& [idx, text] : writes) grp->ckCmdChxCZlDimStr(1, &idx, text, 1, 1, nullptr);
    _CZlDimExMap& map = ckDimExMap();
    // The map byte is set outright and the fixed-text mode switched off for the written
    // dimensions. The cached m_bTextMode must follow, or ckGetTextMode would report the former
    // state.
    map.m_by[kSdtMapAsText] = 1;
    attr->m_byFixedText = 0;
    m_bTextMode = 0;
    std::vector<int> all;
    for (const auto& w : writes) all.push_back(w.first);
    grp->_ckCmdChxCZlDimAttr(int(all.size()), all.data(), *attr, map, 0, 1);
    repaintDecorated(before);
}

// ---- the style dialog ----

BOOL CKOpSelDim::ckOnDimStyleDialog() {
    // The dialog edits the command's attributes, font and maps through pointers, and nothing
    // reaches the selection until it is confirmed. TRUE is returned only after OK.
    if (!m_pBase || !firstSelDim()) return FALSE;
    BYTE dir = 0;
    CZlDimExAttr* attr = textAttr(1, &dir);
    _CZlFont* font = textFont(1);
    if (!attr || !font) return FALSE;
    CPdlgStyDim dlg(tvui::mainWindow());
    dlg.m_pZlBase = m_pBase;
    dlg.m_pDimExAttr = attr;
    dlg.m_byDimDir = dir;
    dlg.m_pFont = font;
    dlg.m_pFontMap = &ckDimFontMap();
    dlg.m_pDimExMap = &ckDimExMap();
    dlg.m_pAttr = ckGetEntAttr(0);
    dlg.m_pAttrMap = &ckStyleAttrMap();
    dlg.m_bSpaceCmdOK = 1;
    dlg.AttachWndTo(tvui::mainWindow());
    m_bStyleDlgOpen = 1;
    const int answer = dlg.DoModal();
    // Cleared before the answer is examined, so cancelling does not leave the flag raised.
    m_bStyleDlgOpen = 0;
    if (answer != IDOK) return FALSE;
    ckApplySelAttr(1);
    if (dlg.m_bSpaceCmd && !dlg.m_strSpace.isEmpty()) {
        // The first character is dropped and the rest read as a number, so a text of one
        // character, "=" and " 2.5" yields 2.5. Only commands that are a CKSelStyleEdit receive
        // it.
        if (auto* style = dynamic_cast<CKSelStyleEdit*>(this)) style->ckSetEditValue(dlg.m_strSpace.mid(1).trimmed().toDouble());
    }
    // General entity attributes travel separately from the dimension attributes, so they are
    // applied, and the bar refreshed, only if one was marked in the dialog.
    if (ckStyleAttrMap().ckIsAnyChecked()) {
        ckChxSelAttr(0);
        ckUpdateRBar(0, 0);
    }
    return TRUE;
}
