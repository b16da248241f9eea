#pragma once
// The pointer style page (template 6029 "ﾎﾟｲﾝﾀｽﾀｲﾙ") of leaders, balloons and markers: the
// terminal symbol and its length, the marker size, length, shape and shape clipping, and the
// font of the pointer text, exchanged under the shared pointer and pointer-font maps.
// CKPropPgStyMark (kind 10018) holds the controls and the logic; CKPropPgTvStyMark (kind 10019)
// is the page of the leader modify command, whose changes wait for Apply in the select command.

#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_pg_style.h"

class CKPropPgStyMark : public CKPropPgStyleMenu {
public:
    static constexpr int IDC_FONT = 6744, IDC_HEIGHT = 6886, IDC_WIDTH = 6882, IDC_CHARPITCH = 6860,
                         IDC_LINEPITCH = 6861, IDC_SLANT = 6885, IDC_CLIP = 6747, IDC_ITALIC = 6745, IDC_BOLD = 6746,
                         IDC_CLIPRATIO = 6865, IDC_MARKERSIZE = 6893, IDC_MARKERLEN = 6896, IDC_MARKERSHAPE = 6748,
                         IDC_TERMKIND = 6749, IDC_TERMLEN = 6892, IDC_SHAPECLIP = 6750;
    // The triangle shape, whose length is not used.
    static constexpr int kShapeTriangle = 7;

    CKPropPgStyMark();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return fontPageNeedsApply(); }
    BOOL ckIsEnableApplyButton() override { return fontPageEnablesApply(); }
    BOOL ckIsNeedStyLoadButton() override { return fontPageNeedsStyLoad(); }
    BOOL ckIsEnableStyLoadButton() override { return ckIsNeedStyLoadButton(); }
    void OnStyleLoad() override;
    void DoEditEntkey(UINT id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Load (1): the pointer values and their states from the record under the map; store (0):
    // the defined values into the record (a marker length below the marker size is raised to
    // it), map bytes checked or cleared; whether anything was written.
    BOOL ckExchangePointer(BOOL load, _CZlPointrerAttr* attr, _CZlPointerMap* map);
    // The font values of the page's ten font attributes.
    BOOL ckExchangeFont(BOOL load, _CZlFont* font, _CZlFontMap* map);
    // Font-dependent enabling, unless bold does not apply to the selection.
    void ckEnableByFont();
    // "元に戻す".
    void ckRevertStyle() override;
    // "ｽﾀｲﾙ全読込": the next style load reads all items and takes the general attributes.
    void ckLoadAllStyle() override {
        m_bLoadAll = TRUE;
        OnStyleLoad();
    }

    int m_nFont = 0, m_nBold = 0, m_nItalic = 0, m_nClip = 0, m_nShapeClip = 0, m_nTermKind = 0;
    double m_dHeight = 0.0, m_dMarkerSize = 0.0, m_dSlant = 0.0, m_dTermLen = 0.0, m_dWidth = 0.0, m_dCharPitch = 0.0,
           m_dLinePitch = 0.0, m_dClipRatio = 0.0;
    double m_dMarkerLen = 0.0;
    int m_nMarkerShape = 0;
    _CZlPointerMap m_mapPtrSaved;
    _CZlFontMap m_mapFontSaved;
    _CZlEntAttrMAP m_mapAttrSaved;
    BOOL m_bLoadAll = FALSE;

protected:
    void BuildTemplate() override;
    void onComboChange(int id);
    // The marker length's edit accepts the marker size and up.
    void limitMarkerLength();
    // The triangle shape has no length.
    void enableByShape();
};

class CKPropPgTvStyMark : public CKPropPgStyMark {
public:
    BOOL OnInitDialog() override;
    void DoEditCheck(UINT id, int how) override;
    void DoCombChxState(UINT id) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
};
