#pragma once
// The fill modify page (kind 10014, template 6038) and the fill-pattern helpers that describe
// the drawing's fill pattern table and the parameters of each pattern type. The page changes
// the pattern type of the selected hatchings, their pass point (typed, or picked in the view)
// and the pattern's parameters, and applies them as one undoable step.

#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/core/def.h"
#include "db/core/fill_attr.h"

#include <QString>

class CqnComboBox;
class CqnEditP;
class CBtnHatchView;
class CZlEntGrp;

// ---- Fill-pattern helpers (pattern indexes are 0-based table indexes)

// The index of the last entry of the first run of entries of the type (-1 when there is
// none); run, when given, takes the 0-based ordinal of that run among the table's runs (for a
// missing type, the number of runs - 1).
int _kFindFillPatOfType(int type, int* run = nullptr);
// 1 when parameter i of the type is an angle (parameter 0 of any type, or a parameter whose
// descriptor is the second angle), else 0.
int _kIsFillPatParamKind2(int i, int type);
// The number of parameters of the type (0 for types without parameters).
int _kGetFillPatParamCn(int type);
// The display name of table entry n - 1: its name cut before the word "任意" (and the
// character before it); names without it whole.
QString _kGetFillPatName(int n);
// Where parameter i of the type is stored in the attribute record: the cross pattern keeps
// angle, angle 2, interval, interval 2 and shows angle, interval, angle 2, interval 2.
int _kFillPatStoreIndex(int i, int type);

// What the fill page needs of its command.
class CKSelFillEdit {
public:
    virtual ~CKSelFillEdit() = default;
    // The attributes of the selected hatchings (refreshed when the selection changed or with
    // force) and their flag bytes; null when none is selected.
    virtual _CZlFillExAttr* ckGetSelAttr(int force) = 0;
    virtual _CZlFillExMap* ckGetSelMap() = 0;
    // The pass point the pick starts from (drawing coordinates).
    virtual void ckSetPassPoint(const tagDVT2D& point) = 0;
    // Waits for a pass point in the view (1) or stops waiting (0).
    virtual void ckSetPickMode(int on) = 0;
    // Nonzero while the pick takes the point; point gets the current or first picked point.
    virtual int ckGetPickPoint(tagDVT2D* point) = 0;
    // Applies the flagged values to the selected hatchings as one undoable step.
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The cache over an entity group (the selected fills).
class CKSelFillCache : public CKSelFillEdit {
public:
    explicit CKSelFillCache(CZlEntGrp* group) : m_pGroup(group) {}
    _CZlFillExAttr* ckGetSelAttr(int force) override;
    _CZlFillExMap* ckGetSelMap() override { return &m_map; }
    void ckSetPassPoint(const tagDVT2D& point) override { m_attr.m_vtPass = point; }
    void ckSetPickMode(int on) override { m_nPickMode = on; }
    int ckGetPickPoint(tagDVT2D*) override { return 0; }
    BOOL ckApplyEdit(int arg) override;
    int ckGetPickMode() const { return m_nPickMode; }

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_sel;
    _CZlFillExAttr m_attr;
    _CZlFillExMap m_map;
    int m_nPickMode = 0;
};

class CKPropPgTvFill : public CKPropPage {
public:
    static constexpr int IDC_PATTERN = 6765, IDC_PASS_X = 6854, IDC_PASS_Y = 6856, IDC_PICK = 6675,
                         IDC_PARAM0 = 6821, IDC_LABEL0 = 6968, IDC_PREVIEW = 6673;

    CKPropPgTvFill();

    // A pass point is being picked, or was picked and not yet shown (all fill pages).
    static int sm_bPickPass;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void DoCombChxState(UINT id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Labels and ranges of the six parameter edits for a type with count parameters.
    void ckShowParamLabels(int type, int count);
    void OnSelchangePattern();
    void OnPickPass();
    void OnStyleLoad();
    void OnRevert();

    int m_nPattern = -1;
    double m_dPassX = 0.0;
    double m_dPassY = 0.0;
    double m_dParam[6] = {};
    int m_nSelCount = 0;
    int m_bPassEditable = 0;
    int m_bParamEditable[6] = {};
    CZlDef m_def;
    int m_bStyleLoaded = 0;

protected:
    void BuildTemplate() override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CKSelFillEdit* fillEdit() const;
    int selectionCount() const;
    void setChanged();
    CqnEditP* param(int i) const { return m_edParam[i]; }
    CqnComboBox* m_cbPattern = nullptr;
    CqnEditP* m_edPass[2] = {};
    CqnEditP* m_edParam[6] = {};
    CBtnHatchView* m_btnPreview = nullptr;
};
