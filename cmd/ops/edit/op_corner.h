#pragma once
// The corner command (1301): fillet (an arc of a radius) or chamfer (a line of two depths, or of
// a depth and an angle) between two picked entities, or in one click at the shared end point of
// two joined entities. The new entity and the trimming of both are one undoable step.

#include "cmd/ops/core/operate.h"
#include "db/core/arc.h"
#include "db/core/line.h"

class CKOpCornerleProc : public CKOperate {
public:
    // fillet: 1 fillet, 0 chamfer.
    explicit CKOpCornerleProc(int fillet);
    ~CKOpCornerleProc() override;
    const char* ckClassName() const override { return "CKOpCornerleProc"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "角処理", mode "角丸め" or "面取り"
    UINT ckGetCmdNameID() override { return 10019; }
    UINT ckGetModeNameID() override { return m_nMode == 1 ? 10052 : 10054; }
    UINT ckGetPopupMenuID() override { return 476; }
    UINT ckGetStepMessageID() override { return m_nPoint <= 0 ? 10782 : 10750; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    unsigned ckGetPmodeFlags() override { return 2; }
    int ckGetUndoMode() override { return 1; }
    BOOL ckIsDbUndoFree() override { return m_pFirst ? 0 : 1; }
    void ckOnDefChange(int arg) override;
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    void ckClearNaviState() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetOptionString(const QString& text, int keepEnv, int refresh) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // The flag word of the database's corner calls.
    UINT ckCornerFlags() const;
    // The second chamfer value: depth A (kind 0), depth B (kind 1) or the angle in radians.
    double ckChamferSecond() const;
    // Mode change (control 41's handler): resets and reloads the attribute record.
    void ckChangeMode(int mode);

    int m_nMode = 1;
    int m_nAttrSrc = 0;
    int m_bAutoRecog = 1;
    double m_dDepthA = 3.0;
    double m_dDepthB = 3.0;
    double m_dAngle = 45.0;
    double m_dRadius = 5.0;
    int m_nChamferKind = 0;
    int m_bKeepA = 0;
    int m_bKeepB = 0;
    CZlArc m_arcAttr;
    CZlLine m_lineAttr;
    CZlEnt* m_pFirst = nullptr;
    int m_nFirst = -1;
    int m_bMark = 0;
    tagDVT2D m_vtMark{0.0, 0.0};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    CZlEnt* pick(const tagDVT2D& p, int* index, int first);
    void loadAttr();
    void dropFirst();
    // The joined corner region of the two indexes and the group's last entity.
    void finish(CKDReg2D& region);
    void OnBarMode();
    void OnBarKind();
    void OnBarAttrSrc(int source);
    void OnBarAutoRecog();
    void OnBarKeep(int which);
    void OnBarValue(int id);
};
