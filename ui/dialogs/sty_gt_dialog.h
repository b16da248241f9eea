#pragma once
// CDlgStyGt: the style dialog of tolerance frames, tolerance leaders and datums (template 6112
// "幾何特性スタイル"): frame, leader, auxiliary line, the frame text and the comment text with
// their fonts, the virtual-line colour, real or virtual and the layer, over one attribute
// record and its 60-byte check map.
//
// The dialog edits copies: the caller's record and map change only on OK, and only when at
// least one attribute is to be applied (otherwise the dialog ends with IDCANCEL). Callers give
// the fonts as global font numbers.

#include "db/special/gt_attr.h"
#include "ui/dialogs/sty_base_dialog.h"

class CDlgStyGt : public CPdlgStyBase {
public:
    static constexpr UINT IDD = 6112;
    static constexpr int IDC_FRAME_COLOR = 27252, IDC_FRAME_PEN = 27253, IDC_FRAME_HEIGHT = 27254,
                         IDC_FRAME_MARGIN = 27255, IDC_LEAD_COLOR = 27240, IDC_LEAD_PEN = 202,
                         IDC_TERM_KIND = 27256, IDC_TERM_LEN = 7279, IDC_TRI_KIND = 7080, IDC_TRI_HEIGHT = 7280,
                         IDC_OFFSET = 27257, IDC_AUX_COLOR = 27241, IDC_AUX_PEN = 203, IDC_AUX_OVER = 7282,
                         IDC_AUX_DIST = 7281, IDC_TEXT_FRAME = 27248, IDC_TEXT_COMMENT = 27249,
                         IDC_TEXT_COLOR = 27258, IDC_TEXT_PEN = 27259, IDC_GT_FONT = 27260, IDC_GT_HEIGHT = 27261,
                         IDC_GT_WIDTH = 27265, IDC_GT_CHARPITCH = 27262, IDC_GT_LINEPITCH = 27266,
                         IDC_GT_SLANT = 27263, IDC_GT_ITALIC = 27264, IDC_GT_BOLD = 27268, IDC_COLORC = 27250,
                         IDC_MODE = 27251, IDC_LAYER = 7060;
    // First map byte of the frame-text and the comment-text font blocks.
    static constexpr int kFrameFontBlock = 26, kCommentFontBlock = 43;
    // The style file families: tolerances and all items.
    static constexpr int kTolerFamily = 11, kAllFamily = 0;

    explicit CDlgStyGt(QWidget* parent = nullptr);

    // In/out: the attribute record and its map; without either the controls stay empty and
    // nothing is written.
    _CMaGtAttr* m_pGtAttr = nullptr;
    _CMmGtAttr* m_pGtMap = nullptr;
    // Set to 1 by the callers; not read here.
    int m_nMode = 0;

    BOOL OnInitDialog() override;
    // Refused while an entry is invalid; the controls read back; with nothing to apply the
    // dialog ends as cancelled, else the copies replace the caller's record and map (IDOK).
    void OnOK() override;
    // 25001: a tolerance file (with the load-all switch an all-items file) into the copy.
    void OnStyleLoad() override;
    // 25002: the caller's record and map again.
    void OnStyleReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The text the font controls edit: 0 frame text, 1 comment text.
    int ckGetTextChoice() const { return m_nText; }
    // Radio 27248/27249: the shown text read back into the copy, the other one loaded.
    void OnTextChoice(int text);
    // A typed layer: "L"/"l" and 1-255 select it, anything else message 2116 and the layer
    // before (false).
    bool OnSelchangeLayer();
    // The font rule for the font chosen now.
    void OnSelchangeFont();

    // The working copies (tests and the exchange).
    const _CMaGtAttr& ckGetWork() const { return m_work; }
    const _CMmGtAttr& ckGetWorkMap() const { return m_workMap; }

protected:
    void BuildTemplate() override;
    void ckStoreResult() override;
    bool ckHasRecords() const override { return m_pGtAttr && m_pGtMap; }
    // Load (nonzero): every control but the text block from the record under the map; store
    // (0): every defined, enabled control into the record, its map byte checked. 1.
    int kUpdateData(int load, _CMaGtAttr& attr, _CMmGtAttr& map);
    // The same for the text block of the current choice; storing also checks the map bytes of
    // the other text where its values differ from the caller's record. 1.
    int kUpdateDataFnt(int load, _CMaGtAttr& attr, _CMmGtAttr& map);

private:
    void loadWork();
    // Width follows the font and the environment's width setting; spacing and slant only for
    // the stroke font; italic and bold only for other fonts.
    void applyGtFontRule();
    // The width edit shows the height while it is disabled.
    void widthFollowsHeight();
    bool layerUndef() const;

    _CMaGtAttr m_work;
    _CMmGtAttr m_workMap;
    int m_nText = 0;
    int m_nLayerShown = -1;
};
