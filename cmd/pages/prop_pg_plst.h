#pragma once
// The parts-list modify page (kind 10010, template 6017 "ｽﾀｲﾙ"): real or virtual element,
// virtual-line colour and layer of the selected parts lists on the page, everything else
// through the parts-list style dialog, which the page keeps for its life.
//
// The command remakes its work copy of the selected parts list whenever the selection changed;
// the page and its dialog never keep that copy's address between uses.

#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/special/plist_map.h"

#include <memory>

class CPdlgTvPlst;
class CZlEntGrp;
class CZlPlist;
class CkModeComboBox;
class CkColorComboBox;
class CorCmbLayer;

// The parts-list change map of the selection, filled when the command re-reads it.
extern CZlPlistMap g_mapPlist;

// What the parts-list page needs of its command.
class CKSelPlstEdit {
public:
    virtual ~CKSelPlstEdit() = default;
    // The work copy of the selected parts list, filled with the selection's common values (and
    // g_mapPlist); remade (the previous copy deleted) when the selection changed or with force.
    // Null with no parts list selected.
    virtual CZlPlist* ckGetSelPlist(BOOL force, int arg) = 0;
    // The work copy, the command's attribute record and the two maps to the selected parts
    // lists as one undoable step.
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The cache over an entity group: the work copy, the common attribute record (with the shared
// attribute map) and the one-step change.
class CKSelPlstCache : public CKSelPlstEdit {
public:
    explicit CKSelPlstCache(CZlEntGrp* group);
    ~CKSelPlstCache() override;
    CZlPlist* ckGetSelPlist(BOOL force, int arg) override;
    // The common attributes of the selected parts lists (refresh: read again, the shared
    // attribute map with them); null with none selected.
    _CZlEntAttr* ckGetPlstAttr(int refresh);
    BOOL ckApplyEdit(int arg) override;

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_sel, m_selAttr;
    std::unique_ptr<CZlPlist> m_work;
    _CZlEntAttr m_attr;
    bool m_bAttr = false;
};

class CKPropPgTvPlst : public CKPropPage {
public:
    static constexpr int IDC_REALVIRT = 6742, IDC_VCOLOR = 6741, IDC_LAYER = 6749, IDC_DETAIL = 6687;
    static constexpr UINT ID_STYLE_LOAD = 1552, ID_STYLE_REVERT = 1553;

    CKPropPgTvPlst();
    ~CKPropPgTvPlst() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override;
    BOOL ckIsNeedStyLoadButton() override;
    BOOL ckIsEnableStyLoadButton() override { return ckIsNeedStyLoadButton(); }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void OnStyleLoad() override;
    void DoEditEntkey(UINT id) override;
    void DoCombChxState(UINT id) override;
    void ckUpdatePage(int mode) override;
    // 0 on an input error, else 1.
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Between the three members and an attribute record under the shared attribute map.
    void ckExchangeAttr(BOOL save, _CZlEntAttr* attr);
    void OnSelchangeRealVirt();
    void OnSelchangeVColor();
    void OnSelchangeLayer();
    void OnDetail();
    // Command 1553: the maps and the attribute record as at opening, the parts list read again
    // from the selection.
    void OnRestore();

    CPdlgTvPlst* ckGetDetailDialog() const { return m_pDlgDetail.get(); }

    int m_nVColor = 0;
    int m_nRealVirt = 0;
    int m_nLayer = 0;
    _CZlEntAttrMAP m_mapAttrSaved;
    _CZlEntAttr m_attrSaved;
    CZlPlistMap m_mapPlistSaved;
    int m_nSelCount = 0;
    BOOL m_bDetailChanged = FALSE;
    BOOL m_bLayerChanged = FALSE;

protected:
    void BuildTemplate() override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CKSelPlstEdit* plstEdit() const;
    bool inSelectCommand() const;
    void setChanged();
    // The selection differs from the one the page last saw (count or first entity).
    bool selectionMoved();
    void enableColourByMode();

    CkModeComboBox* m_cbRealVirt = nullptr;
    CkColorComboBox* m_cbVColor = nullptr;
    CorCmbLayer* m_cbLayer = nullptr;
    std::unique_ptr<CPdlgTvPlst> m_pDlgDetail;
    CKSelSnapshot m_sel;
};
