#pragma once
// Small modify pages of the select-and-modify commands: the point shape (kind 10023, template
// 6020), the placement mode of a symbol (kind 10025, template 6023) and the path, scale, angle
// and conversion of reference symbols and pictures (kind 10013, template 6024).

#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"

#include <QString>

class CqnComboBox;
class CqnEditP;
class CZlEntGrp;

// Flag bytes of the selected references' path, scale and angle (0x01 to apply, 0x80 the
// selected references differ), filled when the command re-reads the selection.
extern BYTE g_bySymRefFlags[3];

// What the symbol page needs of its command: the placement mode of the selected symbol as a
// list index (0 above, 1 normal, 2 below) and its apply.
class CKSelSymbEdit {
public:
    virtual ~CKSelSymbEdit() = default;
    virtual int* ckGetSelMode(BOOL force) = 0;
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The values of the selected references the reference page shows: the path as stored in the
// drawing, scale, angle (radians) and the conversion to a normal symbol.
struct CKSelRefValues {
    QString path;
    double scale = 1.0;
    double angle = 0.0;
    int toNormal = 0;
};

class CKSelRefEdit {
public:
    virtual ~CKSelRefEdit() = default;
    virtual CKSelRefValues* ckGetSelRefAttr(BOOL force) = 0;
    // The path under which the single selected reference was found; empty when not found or
    // when not exactly one is selected.
    virtual QString ckGetFoundPath() = 0;
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The caches over an entity group.
class CKSelSymbCache : public CKSelSymbEdit {
public:
    explicit CKSelSymbCache(CZlEntGrp* group) : m_pGroup(group) {}
    int* ckGetSelMode(BOOL force) override;
    // The cached mode to the first selected symbol (its pop-in steps with it).
    BOOL ckApplyEdit(int arg) override;

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_sel;
    int m_nMode = 1;
};

class CKSelRefCache : public CKSelRefEdit {
public:
    explicit CKSelRefCache(CZlEntGrp* group) : m_pGroup(group) {}
    CKSelRefValues* ckGetSelRefAttr(BOOL force) override;
    QString ckGetFoundPath() override;
    // The flagged folder, scale and angle where they differ and, with the conversion flag,
    // the conversion, as one step.
    BOOL ckApplyEdit(int arg) override;

private:
    CZlEntGrp* m_pGroup;
    CKSelSnapshot m_sel;
    CKSelRefValues m_values;
};

class CKPropPgTvPoint : public CKPropPage {
public:
    static constexpr int IDC_SHAPE = 6758;
    static constexpr UINT ID_STYLE_LOAD = 1552, ID_STYLE_REVERT = 1553;
    CKPropPgTvPoint();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void DoCombChxState(UINT id) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void OnStyleLoad() override;
    void OnRestore();

    int m_nShape = 0;
    int m_nSelCount = 0;
    int m_nShapeSaved = 0;

protected:
    void BuildTemplate() override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setChanged();
    int selectionCount() const;
    CqnComboBox* m_cbShape = nullptr;
};

class CKPropPgTvSymb : public CKPropPage {
public:
    static constexpr int IDC_MODE = 6763;
    CKPropPgTvSymb();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void DoCombChxState(UINT id) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    int m_nPlaceMode = 1;

protected:
    void BuildTemplate() override;

private:
    CqnComboBox* m_cbMode = nullptr;
};

class CKPropPgTvSymRef : public CKPropPage {
public:
    static constexpr int IDC_CHANGEPATH = 6687, IDC_PATH = 6906, IDC_FOUNDPATH = 6908, IDC_SCALE = 6879,
                         IDC_ANGLE = 6862, IDC_TONORMAL = 6779;
    CKPropPgTvSymRef();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void DoEditEntkey(UINT id) override;
    void DoEditCheck(UINT id, int how) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The folder chooser from the shown path; a different folder becomes the page's path.
    void OnChangePath();

    // The shown folder (local form), the found path, scale, angle in degrees, conversion.
    QString m_csPath;
    QString m_csFoundPath;
    double m_dScale = 1.0;
    double m_dAngle = 0.0;
    int m_bToNormal = 0;
    int m_nSelCount = 0;

protected:
    void BuildTemplate() override;

private:
    void setChanged();
    int selectionCount() const;
    // The folder was chosen on the page since the last refresh.
    bool m_bPathChosen = false;
    CqnEditP* m_edPath = nullptr;
    CqnEditP* m_edScale = nullptr;
    CqnEditP* m_edAngle = nullptr;
};
