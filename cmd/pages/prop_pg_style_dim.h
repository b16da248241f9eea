#pragma once
// The dimension style page (kind 10016, template 6028): dimension colour and pen, text colour
// and pen over the attribute page, the dimension style loads, and the two dimension style
// dialogs it keeps for its lifetime: the detail dialog (6687) and the dialog with the style
// group, opened only through the hidden button 6693 that the command clicks with the sheet
// message.

#include "cmd/pages/prop_pg_style.h"

#include <memory>

class CPdlgStyDim;
class CPdlgStyDim2;

class CKPropPgStyleD : public CKPropPgStyleB {
public:
    static constexpr int IDC_DETAIL = 6687, IDC_STYLE_DIALOG = 6693;

    CKPropPgStyleD();
    ~CKPropPgStyleD() override;

    // The base's initialisation, then the maps, the command's dimension record and font saved
    // for "元に戻す".
    BOOL OnInitDialog() override;
    // A dimension file: the dimension and text colours and pens; an all-items file: the
    // virtual-line colour and real/virtual.
    void OnStyleLoad() override;
    // The same, then the dimension defaults into the command's dimension record and font with
    // their map bytes checked.
    void ckLoadAllStyle() override;
    // The maps, the command's dimension record and font as at opening.
    void ckRevertStyle() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // "詳細(&D)...": the dimension style dialog over the command's records.
    void OnDetail();
    // 6693: the page's attributes applied, then the dialog with the style group.
    void OnStyleDialog();

    CPdlgStyDim* ckGetStyDim() const { return m_pStyDim.get(); }
    CPdlgStyDim2* ckGetStyDim2() const { return m_pStyDim2.get(); }

protected:
    void BuildTemplate() override;
    UINT ckStyleMenuID() const override { return 509; }
    UINT ckHelpCommand() const override { return 6028; }
    void ckCreateDialogs() override;
    // A spacing command typed in the detail dialog goes to the command (once).
    void ckHandTypedValue() override;

private:
    // The dimension style load: the family read (-1: nothing), the defaults in def.
    int loadDimStyle(CZlDef& def);

    std::unique_ptr<CPdlgStyDim> m_pStyDim;
    std::unique_ptr<CPdlgStyDim2> m_pStyDim2;
    CZlDimExAttr m_savedDim;
    _CZlFont m_savedFont;
    bool m_bSavedRecords = false;
};

// The dimension defaults of def into a dimension record and font (global font index through
// the drawing): the dimension-line, digit, terminator and coordinate settings and the text font
// face, switches and sizes, each with its map byte checked when the maps are given.
void ckDimDefaultsToStyle(CZlBase* base, const CZlDef& def, CZlDimExAttr& attr, _CZlFont& font, _CZlDimExMap* attrMap,
                          _CZlFontMap* fontMap);
