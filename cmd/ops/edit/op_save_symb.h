#pragma once
// The block and symbol registration command: 1024 makes a block of the selection, 1191 and
// 1192 write the selection as a symbol file (1192 with an outline taken from a closed loop),
// 1193 and 1194 make a dynamic symbol (a symbol-kind block; 1194 with an outline). 1024, 1191
// and 1193 start from the selection at the base-point step; 1192 and 1194 select the members
// and then the outline loop first.

#include "cmd/ops/core/op_select.h"
#include "db/core/ent_attr.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"

#include <QString>

class CZlSymb;

class CKOpSaveSymb : public CKOpExSelK {
public:
    CKOpSaveSymb();
    ~CKOpSaveSymb() override;
    const char* ckClassName() const override { return "CKOpSaveSymb"; }

    // Steps (m_nPoint): 0 members, 1 outline loop, 2 base point, 3 name or file.
    enum : int { kStepMembers = 0, kStepOutline = 1, kStepBase = 2, kStepName = 3 };

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    UINT ckGetEndMenuID() override;
    UINT ckGetStepMessageID() override;
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    int ckGetSelBarState() override;
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    BOOL ckIsUndoEnabled() override;
    BOOL ckIsRubberDone(int arg) override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    BOOL ckIsEnableSelPoly() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    void ckOnDefChange(int arg) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- the selection base's questions ----
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override;
    int ckGetRealVirtualFilter() override;
    int ckGetFilterPreset() override;
    // Step 0 leaves out entities that may not become members (kind 1 or 2 of the pickers).
    int ckGetKindFilter() override;
    // Remembered values: 0 placement mode, 3 outline method, 4 outline filter, 5 merge switch.
    int ckOnCmdParam(CKCmdPack* pack) override;
    int ckGetUndoStepLimit() override;
    BOOL ckHasEndButton() override { return 1; }

    // ---- the work ----
    // The selection reduced to what may become a member; the trimmed extent stored.
    void ckMaskSelection();
    // 1024: the block made of the selection as one undoable step; 1 made.
    int ckMakeBlock();
    // 1193, 1194: the dynamic symbol; 1 made.
    int ckMakeDynaSymb();
    // 1191, 1192: the symbol file written through the save dialog; 1 written.
    int ckRegistSymbFile();
    // The working file of a network target in the autosave folder: "<name>.WorkOut<ext>", then
    // "<name>.WorkOut0<ext>" and on while the name is taken; empty when there is none.
    static QString ckWorkFilePath(const QString& target);
    // The working file copied onto the target whole or not at all; on failure the user may try
    // again, keep the working file (cancel) or drop it (no). 1 when copied.
    static int ckCopyWorkFile(const QString& work, const QString& target);
    // The largest working file copied.
    static constexpr qint64 kSymbCopyMax = qint64(1) << 31;
    // After undo or redo: a selection that can no longer become the block or symbol ends the
    // command (1024, 1191, 1193).
    void ckEndUnlessSelectionQualifies();
    // Step 3 done: success ends the command, failure goes back to the base point.
    void ckFinishName(int ok);
    // Process-wide values of the bar.
    static int sm_nScaleMode;
    static BOOL sm_bMergeSwitch;

    int m_nOutlineMethod = 0;
    int m_nOutlineFilter = 0;
    CKDReg2D m_regSel;
    tagDVT2D m_vtBase{0.0, 0.0};
    QString m_strName;
    int m_nPlaceMode = 1;
    int m_nBlockKind = 0;
    _CZlEntAttr m_attr;
    // The document's real/virtual filter and selection method while 1192 or 1194 runs.
    int m_nSavedRealVirtual = 0;
    int m_nSavedSelKind = 0;
    BOOL m_bSavedDocSel = 0;

    BOOL isWithOutline() const { return m_nCmdID == 1192 || m_nCmdID == 1194; }
    BOOL isDyna() const { return m_nCmdID == 1193 || m_nCmdID == 1194; }
    BOOL isFile() const { return m_nCmdID == 1191 || m_nCmdID == 1192; }
    BOOL isBlock() const { return m_nCmdID == 1024; }

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void OnBarPlaceMode();
    void OnBarName();
    void OnBarOutlineMethod();
    void OnBarScaleMode();
    void OnBarBlockKind();
};
