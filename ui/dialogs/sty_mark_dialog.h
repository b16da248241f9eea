#pragma once
// CPdlgStyMark: the pointer style dialog (template 6109 "ポインタスタイル") over the font of the
// pointer text and the pointer attributes (terminator, marker size, length and shape, shape
// clip). The style-dialog pattern of sty_base_dialog.h.

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/text/font.h"
#include "db/text/ptr_attr.h"
#include "ui/dialogs/sty_base_dialog.h"

class CPdlgStyMark : public CPdlgStyBase {
public:
    static constexpr UINT IDD = 6109;
    static constexpr int IDC_DIR = 7201, IDC_CLIPRATIO = 26789, IDC_MARKSIZE = 7280, IDC_MARKLEN = 7282,
                         IDC_MARKTYPE = 7077, IDC_TERMKIND = 7078, IDC_TERMLEN = 7279, IDC_SHAPECLIP = 7043;

    explicit CPdlgStyMark(QWidget* parent = nullptr);

    _CZlEntAttr* m_pAttr = nullptr;
    _CZlEntAttrMAP* m_pAttrMap = nullptr;
    _CZlFont* m_pFont = nullptr;
    _CZlPointrerAttr* m_pPtrAttr = nullptr;
    _CZlFontMap* m_pFontMap = nullptr;
    _CZlPointerMap* m_pPtrMap = nullptr;

    BOOL OnInitDialog() override;
    void OnStyleLoad() override;
    void OnStyleReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // A marker length below the marker size is raised to it first.
    void OnOK() override;
    // The marker length is enabled only for shapes other than "三角".
    void OnSelchangeMarkType();
    // The marker length's range starts at the marker size; a shorter length is raised to it.
    void OnEnSetfocusEditMarklen();

protected:
    void BuildTemplate() override;
    void ckStoreResult() override;
    bool ckHasRecords() const override { return m_pFont && m_pFontMap; }
    int kUpdataData1(int load, _CZlFont& font, _CZlFontMap& map);
    int kUpdataData2(int load, _CZlPointrerAttr& attr, _CZlPointerMap& map);

private:
    void loadAll();
    // The marker length's range from the typed marker size, and a shorter length raised to it.
    void raiseMarkerLength();
    _CZlFontMap m_savedFontMap;
    _CZlEntAttrMAP m_savedAttrMap;
    // What a load of the whole style took for the attribute record: kept here until OK.
    _CZlEntAttr m_pendAttr;
    _CZlEntAttrMAP m_pendMap;
    bool m_bPendAttr = false;
};
