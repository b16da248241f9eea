#pragma once
// The stepwise parametric execution command (1551): the parameters executed one at a time in
// execution order, each value asked for in the option bar or the stepwise page, all of them one
// undo step; in two further modes the order or the variable text of a parametric dimension
// picked in the view changes.

#include "cmd/ops/param/op_param_exe.h"

class CKOpParamExeSS : public CKOpParamExe {
public:
    static constexpr int kCmdSS = 1551;
    static constexpr int kPageSS = 10034;
    // Bar controls.
    enum : int {
        kBarSkip = 7,
        kBarConfirm = 8,
        kBarOrder = 31,
        kBarText = 32,
        kBarMeasured = 33,
        kBarValue = 34,
        kBarMode = 41,
    };

    // The overlay model: the hover of the dimension pick is drawn by the navigation.
    CKOpParamExeSS() { ckSetOverlayMode(1); }
    ~CKOpParamExeSS() override;

    const char* ckClassName() const override { return "CKOpParamExeSS"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetModeNameID() override { return 10272; }
    UINT ckGetStepMessageID() override;
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckIsUndoEnabled() override { return m_nMode != 0 ? 1 : 0; }
    void ckOnRUpPoint(UINT flags) override { CKOperate::ckOnRUpPoint(flags); }
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override {
        return CKOperate::ckOnLButtonDown(flags, x, y, view);
    }
    unsigned ckGetPmodeFlags() override { return ckIsPicking() ? 2u : 0u; }
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    CZlEnt* ckGetSelParamEnt() override;

    // ---- new virtual operations ----
    virtual void ckSetStepMode(int mode);
    // Executes the record at the first position.
    virtual void ckExecuteNext();
    // Takes the highlight off, reloads the records, position 0, no overlay.
    virtual void ckResetSelection();
    // Moves record pos to newPos and writes the order.
    virtual void ckMoveParamTo(int newPos, int pos);
    // The variable named so takes the value (set); then the current record is evaluated.
    virtual int ckSetVarValue(const QString& name, double value);

    // Evaluates the record at the first position once; 1 on success.
    int ckEvalRecord();
    // What is still undetermined in a variable text: a plain name 0 while its variable is not
    // derived, else -1; an assignment the count of its undetermined variables (-1 for none),
    // the last of them in name.
    int ckFindUnsetVar(const QString& text, QString* name);
    // The record position shown: the picked one + 1 in modes 1 and 2, the first position in
    // mode 0.
    int ckShownPos() const { return m_nMode != 0 ? m_nCurPos + 1 : m_nFirst; }
    bool ckIsValidPos(int pos) const { return pos >= 1 && size_t(pos) <= m_params.size(); }
    // Modes 1 and 2 before a dimension is picked.
    bool ckIsPicking() const { return m_nMode != 0 && m_nPoint == 0; }

    // Handlers of the bar (and the page's buttons).
    void OnBarSkip();
    void OnBarConfirm();
    void OnBarOrder();
    void OnBarText();
    void OnBarValue();
    void OnBarMode();
    // Advances the command (one step).
    void ckAdvance();

    int m_nMode = 0;
    int m_nCurPos = 0;
    std::vector<int> m_aExecuted;
    std::vector<int> m_aEvaluated;
    int m_bParentOpened = 0;
    int m_bSkipPending = 0;
    int m_bValueEntered = 0;
    int m_bValueInput = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Reloads the records keeping the range.
    void ckReloadKeepRange();
    // Highlights the record at the first position (nothing beyond the last).
    void ckHighlightFirst();
};
