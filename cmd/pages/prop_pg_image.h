#pragma once
// The modify pages of raster images (kind 10026, template 6416: drawing order, scale, reversal
// of monochrome images) and OLE objects (kind 10024, template 6019: drawing order, with style
// load and revert). Drawing order 0 puts the entity below the figures, 1 above them.

#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"

class CqnComboBox;
class CqnEditP;
class CZlEntGrp;

// Flag bytes of the selected images' order and scale and of the selected OLE objects' order
// (0x80: the selection differs), filled by the commands when they re-read the selection.
extern BYTE g_byImageZOrder;
extern BYTE g_byImageScale;
extern BYTE g_byOleZOrder;

// What the image page needs of its command.
class CKSelImageEdit {
public:
    virtual ~CKSelImageEdit() = default;
    // The cached order and scale of the selected images, re-read (with the flag byte) when the
    // selection changed or with force.
    virtual int ckGetZOrder(BYTE* flag, int force) = 0;
    virtual double ckGetScale(BYTE* flag, int force) = 0;
    virtual void ckSetZOrder(int order) = 0;
    virtual void ckSetScale(double scale) = 0;
    // 1 when every selected entity is a monochrome image.
    virtual int ckIsReversible() = 0;
    // Bit 1 the order, bit 2 the scale, bit 4 the reversal: each an undoable step of the
    // entities that change, the scale and the reversal chained to the order when it ran.
    virtual BOOL ckApplyEdit(int flags) = 0;
};

// What the OLE page needs of its command: the cached order (the page writes its choice into
// it) and the apply of that order to the selected entities that differ.
class CKSelOleEdit {
public:
    virtual ~CKSelOleEdit() = default;
    virtual int* ckGetOleZOrder(int force) = 0;
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The caches over an entity group.
class CKSelImageCache : public CKSelImageEdit {
public:
    explicit CKSelImageCache(CZlEntGrp* group) : m_pGroup(group) {}
    int ckGetZOrder(BYTE* flag, int force) override;
    double ckGetScale(BYTE* flag, int force) override;
    void ckSetZOrder(int order) override { m_nZOrder = order; }
    void ckSetScale(double scale) override { m_dScale = scale; }
    int ckIsReversible() override;
    BOOL ckApplyEdit(int flags) override;

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_selOrder, m_selScale;
    int m_nZOrder = -1;
    double m_dScale = 1.0;
};

class CKSelOleCache : public CKSelOleEdit {
public:
    explicit CKSelOleCache(CZlEntGrp* group) : m_pGroup(group) {}
    int* ckGetOleZOrder(int force) override;
    BOOL ckApplyEdit(int arg) override;

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_sel;
    int m_nZOrder = -1;
};

// The common part: the drawing-order combo.
class CKPropPgTvOrder : public CKPropPage {
public:
    static constexpr int IDC_ZORDER = 6759;
    CKPropPgTvOrder(UINT templateId);
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void DoCombChxState(UINT id) override;

    int m_nZOrder = 0;
    int m_nSelCount = 0;

protected:
    // The 202 x 76 page "修正" with the order combo in its first row.
    void buildOrderRow();
    void setChanged();
    // A new selection count drops the user's values.
    void takeSelectionCount();
    int selectionCount() const;
    CqnComboBox* m_cbOrder = nullptr;
};

class CKPropPgTvImage : public CKPropPgTvOrder {
public:
    static constexpr int IDC_SCALE = 6879, IDC_REVERSE = 7051;
    CKPropPgTvImage();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsEnableApplyButton() override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    void DoEditCheck(UINT id, int how) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    double m_dScale = 1.0;
    int m_bReverse = 0;

protected:
    void BuildTemplate() override;

private:
    CKSelImageEdit* imageEdit() const;
    CqnEditP* m_edScale = nullptr;
};

class CKPropPgTvOle : public CKPropPgTvOrder {
public:
    CKPropPgTvOle();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void OnStyleLoad();
    void OnRevert();

    int m_nZOrderSaved = 0;

protected:
    void BuildTemplate() override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CKSelOleEdit* oleEdit() const;
};

// The style menu 504 ("ｽﾀｲﾙ読込" 1552, "元に戻す" 1553) at the pointer, its choice sent to page.
void _kTrackStyleMenu504(CKPropPage* page, const QPoint& globalPos);
