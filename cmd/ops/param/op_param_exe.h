#pragma once
// The parametric execution command (1335) and its stepwise form (1551): one record per
// parametric dimension in execution order, the table of variables the user gives values to,
// reordering and renaming of the parameters, and the execution of a range of them, each
// parameter moving its influence points so that its measure becomes its new value. 1335 also
// runs in the parameter document of a parametric placement, where a full execution hands the
// transformed drawing to the placing command.

#include "cmd/ops/core/operate.h"
#include "db/geom/reg2d.h"
#include "db/special/param_data.h"
#include "db/special/param_order.h"

#include <QString>

#include <memory>
#include <vector>

class CDlgOpPaExe;
class CZlEnt;

class CKOpParamExe : public CKOperate {
public:
    static constexpr int kCmdExe = 1335;
    static constexpr USHORT kExeParent = 76;
    static constexpr USHORT kOrderStep = 72;
    // Page kinds of the sheet: the parameter list and the execution page.
    static constexpr int kPageList = 10033;
    static constexpr int kPageExe = 10032;

    CKOpParamExe();
    // Closes the window, takes the highlight off.
    ~CKOpParamExe() override;

    const char* ckClassName() const override { return "CKOpParamExe"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override { return m_nPoint; }
    UINT ckGetCmdNameID() override { return 10024; }
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override { return 462; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckIsPmodeEnabled() override { return 0; }
    unsigned ckGetPmodeFlags() override { return 0; }
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }
    UINT ckGetStepMessageID() override { return 10843; }
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsCmdLocked() override { return m_nChildMode ? 1 : 0; }
    BOOL ckIsUndoEnabled() override { return m_nChildMode ? 0 : 1; }
    void ckOnActivate(BOOL ownDoc) override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckToolDefault() override;
    void ckOnRUpPoint(UINT flags) override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // ---- new virtual operations ----
    // The kind of record n (0 for none).
    virtual USHORT ckGetParamKind(int n);
    // The dimension of the selected record, or null.
    virtual CZlEnt* ckGetSelParamEnt();

    // ---- operations of the window and the pages ----
    // Reloads the records, range 1..count, no selected record (no repaint).
    void ckLoadParams();
    // Highlights record n (0-based) with its influence points; nothing when it already is.
    void ckSelectParam(int n);
    // Takes the highlight off.
    void ckClearSelParam();
    // Writes a changed order of the records to the drawing as one undo step (type 72); 1 when
    // something changed.
    int ckApplyOrder();
    // Moves record n to position m (the ones between shift by one), writes the order, reloads.
    void ckMoveParam(int n, int m);
    // Renames record n (one undo step; nothing when the text is the same). The caller checks
    // the text.
    void ckSetParamName(int n, const QString& text);
    // Executes the records of the range with their new values: 1, or 0 when a step of the
    // drawing failed (the drawing is then as it was).
    int ckExecute();
    // Automation: the value file to the window; 0 without one.
    int ckLoadDataFile(const QString& path, int flag);
    // The end of a full execution in a placement's parameter document.
    void ckFinishPlacement();
    // After an undo or redo changed the parameter count: reload, or end without parameters.
    void ckReloadParams();

    // Rebuilds the variable table from the records (presets: value texts, or null).
    void ckBuildVars(const QStringList* presets);
    // Evaluates the records first..last (1-based) into their new values with the variables
    // (the fixed-table switch honoured); -1 on success, else the position of the first
    // record that failed.
    int ckEvalRange(int first, int last);

    PA_VDAr& ckVars() { return *m_pVars; }
    CDlgOpPaExe* ckGetExeDialog() const { return m_pDlg.get(); }

    // The value file an automation call hands to the next command 1335 it starts.
    static QString s_strAutoDataFile;
    static int s_bAutoDataFile;

    // ---- data ----
    CKParamExeAr m_params;
    std::unique_ptr<PA_VDAr> m_pVars;
    int m_nFirst = -1;
    int m_nLast = -1;
    int m_iSelEnt = -1;
    CKDReg2D m_regSel;
    // 0 ordinary document, 1 picture placement, 2 symbol placement.
    int m_nChildMode = 0;
    int m_bKeepDims = 0;
    // Non-zero at a record position: that record is not executed.
    std::vector<UINT> m_aSkip;
    int m_bFixTable = 0;

protected:
    // The document's sheet and the window learn of changed records.
    void ckRefreshViews();
    // The selected dimension's region with its influence points.
    bool ckSelRegion(CKDReg2D& out);

    std::unique_ptr<CDlgOpPaExe> m_pDlg;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
