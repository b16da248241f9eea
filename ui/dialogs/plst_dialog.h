#pragma once
// CPdlgTvPlst (template 6101 "部品表スタイル"): the style of one parts list or of several at
// once: row heights, each column's width and alignments, title placement, base point, rotation,
// element mode, virtual-line colour, layer, and the display switch, colour, pen, line type and
// font of the five drawn parts of the table.
//
// The caller points the four record members at its parts list, attribute record and their
// change maps. The dialog edits copies of them: switching columns or items and loading a style
// write into the copies only, and OK writes the copies into the caller's records. A dialog ended
// any other way leaves the records as they were.

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/special/plist_map.h"
#include "ui/dialogs/sty_base_dialog.h"

#include <memory>

class CZlPlist;

// The layer of a typed text: "L12", "l12" and "12" give 12; anything else 0.
int _kTypedLayerNumber(const QString& text);

class CPdlgTvPlst : public CPdlgStyBase {
public:
    static constexpr UINT IDD = 6101;
    static constexpr int IDC_COLNO = 7056, IDC_COLWIDTH = 7210, IDC_TITLEALIGN = 7053, IDC_PARTSALIGN = 7054,
                         IDC_TITLEH = 7208, IDC_PARTSH = 7209, IDC_TITLEPLACE = 7055, IDC_BASEPT = 26689,
                         IDC_ROTATE = 26830, IDC_VCOLOR = 7051, IDC_MODE = 7052, IDC_LAYER = 7060,
                         IDC_ITEMS = 26950, IDC_IFONT = 26696, IDC_ICOLOR = 26686, IDC_IPEN = 26685,
                         IDC_ILTYPE = 26687, IDC_IITALIC = 7058, IDC_IBOLD = 7059;
    // The text entries, title member then parts member of each pair.
    static constexpr int IDC_THEIGHT = 7231, IDC_PHEIGHT = 7232, IDC_TWIDTH = 7229, IDC_PWIDTH = 7230,
                         IDC_TCHARSP = 7235, IDC_PCHARSP = 7236, IDC_TLINESP = 7233, IDC_PLINESP = 7234,
                         IDC_TSLANT = 7227, IDC_PSLANT = 7228;
    // The list items.
    enum { ITEM_RULE, ITEM_BOUND, ITEM_FRAME, ITEM_TITLE, ITEM_PARTS, ITEM_COUNT };

    explicit CPdlgTvPlst(QWidget* parent = nullptr);
    ~CPdlgTvPlst() override;

    _CZlEntAttr* m_pAttr = nullptr;
    CZlPlist* m_pPlist = nullptr;
    _CZlEntAttrMAP* m_pAttrMap = nullptr;
    CZlPlistMap* m_pPlistMap = nullptr;
    // Set by the callers; the dialog does not use them.
    double m_dUnitScale = 1.0;
    int m_bFromOpe = 0;
    // Nonzero keeps the column width disabled.
    int m_bLockColWidth = 0;
    // The item of the list whose values the item controls show.
    int m_nCurItem = 0;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // Command 25001: the parts-list family (or the all-items file) into the copies.
    void OnStyleLoad() override;
    // Command 25002: the copies taken again from the caller's records.
    void OnStyleReset() override;

    // Rows and columns, the current item, and the other settings: load nonzero fills the
    // controls from the copies (1; 0 without a window or records), load 0 writes the controls
    // into the copies (1 when anything was written).
    int kUpdataData1(int load, CZlPlistMap& map);
    int kUpdataData2(int load, CZlPlistMap& map);
    int kUpdataData3(int load, CZlPlistMap& map);
    void SetItemValue();
    // 1 when it wrote anything; 0 for an item outside 0-4.
    int GetItemValue();
    void Enable_TextSetting();
    void Disable_TextSetting();

    void OnSelchangeCbPlstColno();
    void OnSelchangeCbPlstFont();
    void OnSelchangeCbPlstMode();
    void OnSelchangeCbLayer();
    void OnSelchangeLbPlstSelect();

    // The copies the dialog edits (null before opening with all four records).
    const CZlPlist* ckWorkPlist() const { return m_work.get(); }

protected:
    void BuildTemplate() override;
    bool ckHasRecords() const override { return m_pAttr && m_pPlist && m_pAttrMap && m_pPlistMap; }
    void ckStoreResult() override;

private:
    // The copies from the caller's records.
    void takeCopies();
    // The check list from the display byte and the map (third state where the switch varies).
    void loadChecks();
    void storeChecks();
    // The column's values into the controls, and the controls into the column.
    void showColumn(int col);
    void storeColumn(CZlPlistMap& map);
    // The font entries of the current text item.
    void applyItemFontRule();

    std::unique_ptr<CZlPlist> m_work;
    _CZlEntAttr m_attr;
    _CZlEntAttrMAP m_attrMap;
    CZlPlistMap m_plistMap;
    int m_nCurCol = -1;
    int m_nLayerLoaded = -1;
    bool m_bLoading = false;
};
