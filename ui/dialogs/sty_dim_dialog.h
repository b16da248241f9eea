#pragma once
// The dimension style dialogs: CPdlgStyDim (template 6106 "寸法スタイル": the text font, the
// dimension line, digits, terminators and coordinate dimensions of the edited dimensions) and
// CPdlgStyDim2 (template 6111: the same with a style group for colours, pens, layer,
// virtual-line colour and real/virtual mode). Both follow the style-dialog pattern of
// sty_base_dialog.h.

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"
#include "ui/dialogs/sty_base_dialog.h"

class CZlDef;

// The text of a number as the dimension dialogs show it: "%f" without trailing zeros and
// without a bare decimal point.
QString _kStyOmitZeroText(double value);
// The scale text of a dimension record as a QString, and back: converted to code page 932 and
// cut to what the record holds, at a character boundary.
QString _kDimScaleText(const CZlDimExAttr& attr);
void _kSetDimScaleText(CZlDimExAttr& attr, const QString& text);
// The dimension-line and text settings of loaded defaults: the dimension record's fields (the
// kind's own presets aside) and the text font (font index of the drawing's list).
void _kDimAttrFromDef(const CZlDef& def, CZlDimExAttr& attr);
void _kDimFontFromDef(const CZlDef& def, _CZlFont& font);

class CPdlgStyDim : public CPdlgStyBase {
public:
    static constexpr UINT IDD = 6106;
    // Group 2 to 5 controls.
    static constexpr int IDC_SPACE = 26797, IDC_DIMDIST = 26798, IDC_OVERSHOOT = 26793, IDC_SHAFT = 7206,
                         IDC_SHIFTLEN = 7201, IDC_SHIFTHGT = 7202, IDC_OBLIQUE = 26795, IDC_ARCTYPE = 26671,
                         IDC_SCALE = 26792, IDC_DECIMALS = 7207, IDC_MOULD = 26796, IDC_BREAK = 7205,
                         IDC_ZERODISP = 7043, IDC_GROUPMARK = 7050, IDC_TERMDIR = 7049, IDC_LEADTERM = 7046,
                         IDC_TERM_L = 7044, IDC_TERM_R = 7045, IDC_EXT_L = 7047, IDC_EXT_R = 7048,
                         IDC_TERMLEN = 7203, IDC_LEADTERMLEN = 7204, IDC_NARROW = 7052, IDC_COORDLINE = 7051,
                         IDC_COORDFMT = 26655, IDC_COORDMARK = 7054, IDC_COORDMARKH = 27309;
    // The terminator and auxiliary-line captions relabelled from m_byDimDir.
    static constexpr int IDC_LBL_TERM_L = 7386, IDC_LBL_TERM_R = 7387, IDC_LBL_EXT_L = 7389, IDC_LBL_EXT_R = 7390;

    explicit CPdlgStyDim(QWidget* parent = nullptr);

    QString m_strSpace;
    int m_bSpaceCmdOK = 0;
    int m_bSpaceCmd = 0;
    _CZlEntAttr* m_pAttr = nullptr;
    _CZlEntAttrMAP* m_pAttrMap = nullptr;
    CZlDimExAttr* m_pDimExAttr = nullptr;
    _CZlFont* m_pFont = nullptr;
    _CZlFontMap* m_pFontMap = nullptr;
    _CZlDimExMap* m_pDimExMap = nullptr;
    BYTE m_byDimDir = 0;

    BOOL OnInitDialog() override;
    void OnStyleLoad() override;
    void OnStyleReset() override;
    LRESULT OnMsgEditSetOrgV(UINT id) override;

    // The caption texts of the four relabelled captions for a direction byte.
    static void TermLabels(BYTE dimDir, QString labels[4]);

protected:
    CPdlgStyDim(UINT templateId, QWidget* parent, bool withStyle);

    void BuildTemplate() override;
    void ckStoreResult() override;
    // The groups; load nonzero fills the controls, zero writes them back. 0 without a window;
    // groups 2 and 3 answer, when storing, whether a field was written.
    int kUpdataData1(int load, _CZlFont& font, _CZlFontMap& map);
    int kUpdataData2(int load, CZlDimExAttr& attr, _CZlDimExMap& map);
    int kUpdataData3(int load, CZlDimExAttr& attr, _CZlDimExMap& map);
    int kUpdataData4(int load, CZlDimExAttr& attr, _CZlDimExMap& map);
    int kUpdataData5(int load, CZlDimExAttr& attr, _CZlDimExMap& map);
    // Loads and stores groups 2 to 5 by table (group: 2-5).
    int exchangeDimGroup(int group, int load, CZlDimExAttr& attr, _CZlDimExMap& map);
    bool recordsGiven() const { return m_pDimExAttr && m_pFont && m_pFontMap && m_pDimExMap; }
    bool ckHasRecords() const override { return recordsGiven(); }
    void loadAllGroups();
    // The dimension values of loaded defaults into the controls.
    void takeDefDimValues(CZlDef& def, bool sixDecimals);
    virtual void buildStyleGroup(class QGridLayout*) {}

    // The dialog with the style group (template 6111).
    const bool m_bWithStyle;
    // Map copies taken at opening for the reset.
    _CZlFontMap m_savedFontMap;
    _CZlDimExMap m_savedDimMap;
    _CZlEntAttrMAP m_savedAttrMap;
    bool m_bAttrMapSaved = false;
    // The scale text of the last load, for a rejected scale entry.
    QString m_strScaleLoaded;
    // What a load of the whole style took for the attribute record: kept here until OK.
    _CZlEntAttr m_pendAttr;
    _CZlEntAttrMAP m_pendMap;
    bool m_bPendAttr = false;
};

class CPdlgStyDim2 : public CPdlgStyDim {
public:
    static constexpr UINT IDD = 6111;
    static constexpr int IDC_COLOR1 = 7076, IDC_PEN1 = 7080, IDC_LAYER = 7060, IDC_COLOR2 = 7077, IDC_PEN2 = 7081,
                         IDC_COLORC = 7078, IDC_MODE = 7079;

    explicit CPdlgStyDim2(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnStyleLoad() override;
    void OnStyleReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The mode rule: colours and pens only for real entities, the virtual-line colour otherwise.
    void ChangeRealAuxMode(_CZlEntAttrMAP& map);
    // The layer combo's selection, or its typed text ("L12", "l12", "12").
    void OnSelchangeCbLayer();

protected:
    void buildStyleGroup(QGridLayout* grid) override;
    void ckStoreResult() override;
    int kUpdataData0(int load, _CZlEntAttr& attr, _CZlEntAttrMAP& map);

private:
    // The style group's values.
    MCOLOR m_mc1, m_mc2;
    int m_nLayerLoaded = -1;
};
