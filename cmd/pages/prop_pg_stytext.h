#pragma once
// The text style page (template 6026 "文字ｽﾀｲﾙ"): font, reference point, alignment, mirroring,
// height, width, spacings, slant, angle, bold, italic, clipping and clip coefficient of a font
// record, exchanged under the shared text font map (undefined where the selected texts differ,
// disabled where an attribute does not apply). CKPropPgStyText holds the controls and the logic;
// the sheet makes CKPropPgTvStyText (kind 10011, the text modify command: changes wait for
// Apply) and CKPropPgTvFont (kind 10012, the string font command: each change is applied at
// once).

#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_pg_style.h"

class CqnEditP;

// The members of a page's font controls (null: the page has no such control) and the map
// bytes (bit i for byte i) of attributes written only while their control is enabled.
struct CKFontFields {
    int* font;
    int* refPoint;
    int* align;
    int* mirror;
    int* italic;
    int* clip;
    int* bold;
    double* height;
    double* width;
    double* slant;
    double* charPitch;
    double* linePitch;
    double* angle;
    double* clipRatio;
    unsigned needsEnabled;
};
// Load: the members from the record (-1 and 0.0 where the attribute does not apply; those
// controls disabled, the others enabled), the controls loaded, undefined where the map byte
// has 0x80. Store: the defined controls into the record (angles written back only when their
// shown value changes), map bit 0 set for a defined control and cleared for an undefined one;
// whether anything was written.
BOOL ckExchangeFontFields(CKPropPage* page, BOOL load, const CKFontFields& fields, _CZlFont* font, _CZlFontMap* map);
// Bold and italic off, character spacing and slant on for the stroke font (entry 0 of the
// font combo), the reverse for any other; the width follows while the environment's own-width
// switch is 0. Controls whose map byte has 0x40 stay as they are.
void ckEnableFontCtrls(CKPropPage* page, CZlBase* base, const _CZlFontMap* map);

class CKPropPgStyText : public CKPropPgStyleMenu {
public:
    static constexpr int IDC_FONT = 6744, IDC_REFPOINT = 6743, IDC_ALIGN = 6748, IDC_MIRROR = 6749, IDC_ITALIC = 6745,
                         IDC_BOLD = 6746, IDC_CLIP = 6747, IDC_HEIGHT = 6886, IDC_WIDTH = 6882, IDC_SLANT = 6885,
                         IDC_CHARPITCH = 6860, IDC_LINEPITCH = 6861, IDC_ANGLE = 6862, IDC_CLIPRATIO = 6865;

    CKPropPgStyText();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return fontPageNeedsApply(); }
    BOOL ckIsEnableApplyButton() override { return fontPageEnablesApply(); }
    BOOL ckIsNeedStyLoadButton() override { return fontPageNeedsStyLoad(); }
    BOOL ckIsEnableStyLoadButton() override { return ckIsNeedStyLoadButton(); }
    // "ｽﾀｲﾙ読込" (texts) or, after "ｽﾀｲﾙ全読込", all items with the general attributes.
    void OnStyleLoad() override;
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void DoCombChxState(UINT id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Load (1): the controls from the record under the map; store (0): the defined controls
    // into the record, their map bytes checked (the undefined ones cleared); whether anything
    // was written.
    BOOL ckExchangeFont(BOOL load, _CZlFont* font, _CZlFontMap* map);
    // Bold, italic, width, character spacing and slant by the chosen font (the stroke font is
    // entry 0) and the environment's own-width switch.
    void ckEnableByFont();
    // "元に戻す": the maps as at opening, the page refreshed from the command.
    void ckRevertStyle() override;
    // "ｽﾀｲﾙ全読込": the next style load reads all items and takes the general attributes.
    void ckLoadAllStyle() override {
        m_bLoadAll = TRUE;
        OnStyleLoad();
    }

    _CZlFontMap m_mapFontSaved;
    int m_nSelCount = 0;
    int m_nFont = 0, m_nRefPoint = 0, m_nAlign = 0, m_nMirror = 0, m_nItalic = 0, m_nClip = 0, m_nBold = 0;
    double m_dHeight = 0.0, m_dAngle = 0.0, m_dSlant = 0.0, m_dWidth = 0.0, m_dCharPitch = 0.0, m_dLinePitch = 0.0;
    double m_dClipRatio = 1.0;
    BOOL m_bDeferApply = FALSE;
    _CZlEntAttrMAP m_mapAttrSaved;
    BOOL m_bLoadAll = FALSE;

protected:
    void BuildTemplate() override;
    // A combo's change: in the select command the changed flag; applied unless deferred.
    void onComboChange(int id);
    // The map the page shows (the text font map).
    _CZlFontMap* m_pMap = nullptr;
};

// The text modify command's style page: changes wait for Apply; Enter moves along the edit row
// and applies in the angle edit.
class CKPropPgTvStyText : public CKPropPgStyText {
public:
    CKPropPgTvStyText();
    BOOL OnInitDialog() override;
    void DoEditEntkey(UINT id) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
};

// The string font command's font page: the same page, each change applied at once.
class CKPropPgTvFont : public CKPropPgStyText {
public:
    CKPropPgTvFont();
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
};
