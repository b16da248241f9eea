#pragma once
// The pages of the tolerance modify command: the style page (kind 10030, template 12009 "ｽﾀｲﾙ")
// with real/virtual, virtual-line colour and layer of the selected tolerance frames, leaders
// and datums and the style dialog for the rest, and the datum page (kind 10029, template 12007
// "修正") whose button changes the letter of the selected datum symbol. Both work on the
// command's cache of the selection and leave the change to the command's apply.

#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/special/gt_attr.h"

#include <QString>

#include <vector>

class CZlEntGrp;

// The pages the tolerance modify command names for its selection (code of the database's
// selection classification: 60 frames, 61 leaders, 62 datums, 63 frames and leaders, 64 all
// three; count selected): selection page, then the tolerance page (one frame) or the datum
// page (one datum), then the style page.
std::vector<int> _kGtSheetPages(int selCode, int selCount);
// The sheet's caption for the selection code.
QString _kGtSheetCaption(int selCode);

// What the tolerance pages need of their command.
class CKSelGtEdit {
public:
    virtual ~CKSelGtEdit() = default;
    // The selection's attribute record (local font numbers), refilled with its map when the
    // selection changed or with force; null when nothing is selected.
    virtual _CMaGtAttr* ckGetSelAttr(BOOL force) = 0;
    virtual _CMmGtAttr* ckGetSelMap() = 0;
    // The datum letter the datum page fills and apply 2 gives the datum symbol.
    virtual QString* ckGetDatumStr() = 0;
    // 0: the flagged attributes to the selection; 2: the datum letter to the first selected
    // entity. Each one undoable step; FALSE when nothing changed.
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The cache over an entity group's selection.
class CKSelGtCache : public CKSelGtEdit {
public:
    explicit CKSelGtCache(CZlEntGrp* group) : m_pGroup(group) {}
    _CMaGtAttr* ckGetSelAttr(BOOL force) override;
    _CMmGtAttr* ckGetSelMap() override { return &m_map; }
    QString* ckGetDatumStr() override { return &m_strDatum; }
    BOOL ckApplyEdit(int arg) override;

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_sel;
    _CMaGtAttr m_attr;
    _CMmGtAttr m_map;
    bool m_bAttr = false;
    QString m_strDatum;
};

// The first selected entity of the command's drawing when it is a datum symbol (type 62); its
// letter in letter when given.
CZlEnt* ckGetSelDatum(CKOperate* op, QString* letter);

class CKPropPgTvGt : public CKPropPgStyleMenu {
public:
    static constexpr int IDC_MODE = 6742, IDC_COLORC = 6741, IDC_LAYER = 6749, IDC_DETAIL = 6687;
    static constexpr UINT kLayerRangeMsg = 2116;

    CKPropPgTvGt();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsEnableStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    // "ｽﾀｲﾙ読込": real/virtual and the virtual-line colour of an all-items file.
    void OnStyleLoad() override;
    void DoEditEntkey(UINT id) override;
    void DoCombChxState(UINT id) override;
    void ckUpdatePage(int mode) override;
    // FALSE on an input error; TRUE otherwise. The page stored into the cache; the Apply
    // button (id 0) applies it.
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // "ｽﾀｲﾙ全読込": a tolerance file's frame, leader, comment values.
    void ckLoadAllStyle() override { OnStyleLoadToler(); }
    // "元に戻す": record and map as taken for the selection.
    void ckRevertStyle() override { OnRevert(); }

    void OnStyleLoadToler();
    void OnRevert();
    void OnDetail();
    void OnSelchangeRealVirt();
    void OnSelchangeVColor();
    void OnSelchangeLayer();

    // The combos from the record under the map, and back (defined, applicable values only,
    // their map bytes checked).
    void ckLoadPage(const _CMaGtAttr& attr, const _CMmGtAttr& map);
    void ckStorePage(_CMaGtAttr& attr, _CMmGtAttr& map);

    int m_nRealVirt = 0;
    int m_nVColor = 0;
    int m_nLayer = 0;
    _CMaGtAttr m_gtAttrSaved;
    _CMmGtAttr m_gtMapSaved;
    int m_nSelCount = 0;
    BOOL m_bLayerChanged = FALSE;

protected:
    void BuildTemplate() override;

private:
    CKSelGtEdit* gtEdit() const { return dynamic_cast<CKSelGtEdit*>(m_pOpe); }
    // The command's record and map (null without them).
    _CMaGtAttr* record() const;
    _CMmGtAttr* recordMap() const;
    void takeSaved();
    void enableColorByMode(const _CMmGtAttr& map);
    // The store into the command's cache.
    void storeToCache();
};

class CKPropPgTvDatum : public CKPropPage {
public:
    static constexpr int IDC_EDIT_DATUM = 7120;

    CKPropPgTvDatum();

    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override;
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void ckUpdatePage(int mode) override;
    // FALSE on an input error; TRUE otherwise, the letter given to the datum in the select
    // command when it changed.
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void OnEditDatum();

protected:
    void BuildTemplate() override;

private:
    CKSelGtEdit* gtEdit() const { return dynamic_cast<CKSelGtEdit*>(m_pOpe); }
    bool inSelectCommand() const;
};
