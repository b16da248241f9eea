#pragma once
// CPdlgStyText: the text style dialog (template 6108 "文字スタイル") over one font record: font,
// reference point, alignment, sizes, spacings, slant, angle, clip, italic, bold, clip ratio
// and string reversal. The style-dialog pattern of sty_base_dialog.h.

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/text/font.h"
#include "ui/dialogs/sty_base_dialog.h"

class CPdlgStyText : public CPdlgStyBase {
public:
    static constexpr UINT IDD = 6108;
    static constexpr int IDC_PLACE = 7073, IDC_REFLINE = 26659, IDC_DIR = 7201, IDC_CLIPRATIO = 26789,
                         IDC_MIRROR = 26660;

    explicit CPdlgStyText(QWidget* parent = nullptr);

    // Not used by the dialog; the map is saved at opening and put back by the reset.
    _CZlEntAttr* m_pAttr = nullptr;
    _CZlEntAttrMAP* m_pAttrMap = nullptr;
    _CZlFont* m_pFont = nullptr;
    _CZlFontMap* m_pFontMap = nullptr;

    BOOL OnInitDialog() override;
    void OnStyleLoad() override;
    void OnStyleReset() override;
    void OnSelchangeCbCharFont() override;

protected:
    void BuildTemplate() override;
    void ckStoreResult() override;
    bool ckHasRecords() const override { return m_pFont && m_pFontMap; }
    int kUpdataData1(int load, _CZlFont& font, _CZlFontMap& map);

private:
    _CZlFontMap m_savedFontMap;
    _CZlEntAttrMAP m_savedAttrMap;
};
