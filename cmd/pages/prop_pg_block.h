#pragma once
// The block modify page (kind 10027, template 6031 "修正"): name, kind, scale, dimension scale,
// magnification mode and placement mode of the selected blocks, or name, kind and the
// detail-drawing scale of detail-drawing blocks. Values come from the command's cache with
// one flag byte each (0x80 the blocks differ, 0x40 not editable); Apply marks the values it
// writes with bit 0 and lets the command change the blocks.

#include "cmd/pages/prop_page.h"

#include <QString>

class CkOnoffComboBox;
class CqnComboBox;
class CqnEditP;

// The block modify command's cache of the selection.
struct CKSelBlockAttr {
    enum Flag { KIND, NAME, DIMSCALE, SCALE, DETAIL, MAGMODE, PLACEMENT, COUNT };
    int m_nKind = 0; // 0 block, 1 symbol block, 2 detail-drawing block
    QString m_strName;
    double m_dDimScale = 1.0;
    double m_dScale = 1.0;
    double m_dDetailScale = 1.0;
    int m_nMagMode = 0;   // 0 "寸法値連動", 1 "寸法値維持"
    int m_nPlacement = 1; // 0 "上", 1 "通常", 2 "下"
    BYTE m_byFlags[COUNT] = {};
};

// What the block page needs of its command.
class CKSelBlockEdit {
public:
    virtual ~CKSelBlockEdit() = default;
    // The cache, read again from the selection with force; null without blocks.
    virtual CKSelBlockAttr* ckGetSelBlockAttr(BOOL force) = 0;
    // Changes the selected blocks by the cache's flag bytes in one step (arg 1 passes the
    // dimension scale).
    virtual void ckApplyBlockEdit(int arg) = 0;
};

// The detail-drawing scale's range.
inline constexpr double kDetailScaleMin = 1.0000000001000001e-05;
inline constexpr double kDetailScaleMax = 99999.99999;

class CKPropPgTvBlock : public CKPropPage {
public:
    static constexpr int IDD = 6031;
    static constexpr int IDC_NAME = 6901, IDC_SCALE_LABEL = 7123, IDC_SCALE = 6881, IDC_DIMSCALE_LABEL = 7124,
                         IDC_DIMSCALE = 6879, IDC_DETAIL_LABEL = 7125, IDC_DETAIL = 6884, IDC_MAGMODE = 7067,
                         IDC_PLACE_LABEL = 7126, IDC_PLACEMENT = 6763, IDC_KIND_LABEL = 7129, IDC_KIND = 6764;
    // The page's copies of the flag bytes: dimension scale, scale, detail scale, magnification
    // and placement modes.
    enum { F_DIMSCALE, F_SCALE, F_DETAIL, F_MAGMODE, F_PLACEMENT };

    CKPropPgTvBlock();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void DoCombChxState(UINT id) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    QString m_csDetailScale = QStringLiteral("1/1");
    QString m_csName;
    double m_dDimScale = 1.0;
    double m_dScale = 1.0;
    double m_dDetailScale = 1.0;
    int m_nMagMode = -1;
    int m_nPlacement = -1;
    int m_nKindIndex = -1;
    int m_nSelCount = 0;
    int m_nKind = 0;
    int m_nKindAtRefresh = 0;
    BYTE m_byFlags[5] = {};

protected:
    void BuildTemplate() override;
    void ckShowKindCtrls();
    void OnSelchangeMagMode();
    void OnSelchangeKind();
    void OnKillfocusScale();

private:
    CKSelBlockEdit* blockEdit() const;
    int selectionCount() const;
    void setChanged();
    void copyFlags(const CKSelBlockAttr& a);
    BOOL isMagUndef() const;
    BOOL isDimScaleEditable() const;
    BOOL isScaleEditable() const;

    CqnEditP* m_edName = nullptr;
    CqnEditP* m_edDimScale = nullptr;
    CqnEditP* m_edScale = nullptr;
    CqnEditP* m_edDetail = nullptr;
    CkOnoffComboBox* m_cbMag = nullptr;
    CqnComboBox* m_cbPlace = nullptr;
    CqnComboBox* m_cbKind = nullptr;
};
