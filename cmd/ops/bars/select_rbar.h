#pragma once
// Two small bars on the command input bar: the selection-candidate bar (pane 11), which shows
// how many select-next candidates there are and steps through them, and the block-edit bar
// (pane 12), which offers one level back and the end of block editing. Their buttons are
// handled by the bars themselves, not by the command.

#include "cmd/ops/bars/rubber_bar.h"
#include "ui/frame/cmd_target.h"

class CZlBase;

class CorSelectRBar : public CorRubberBar {
    Q_OBJECT
public:
    static constexpr UINT kHideTimer = 100;

    explicit CorSelectRBar(int autoDelete = 0);

    // Stores the candidate table, binds the active document when none is bound and creates the
    // bar in its frame's pane 11; 0 when the document, the frame or the pane is missing.
    int ckCreateBar();
    // Goes to candidate index (0-based), clamped to the candidates.
    void ckSetCurIndex(int index);
    // Shows or hides pane 11 (show only in candidate display mode 2); delayed hides 100 ms later.
    void ckShowPane(BOOL show, BOOL delayed);
    // Binds the active document's current command and its candidates.
    void ckUpdateFromOpe(CKOperate* selOp);

    int ckGetCount() const { return m_nCount; }
    int ckGetCurIndex() const { return m_nCurIndex; }

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void OnTimer(UINT id) override;

    // The candidate table.
    static const CKRBarItemDef s_selCandDef[];

protected:
    LRESULT OnIdleUpdateCmdUI() override;
    void closeEvent(QCloseEvent* e) override;

private:
    CZlBase* candidateBase() const;
    CKCmdMap m_map;
    int m_nCount = 0;
    int m_nCurIndex = 0;
};

class CorBlockRBar : public CorRubberBar {
    Q_OBJECT
public:
    // End block editing and one block level back.
    static constexpr UINT kCmdBlockEnd = 1029, kCmdBlockBack = 1030;

    explicit CorBlockRBar(int autoDelete = 0);

    // Binds the active document when none is bound and creates the bar in its frame's pane 12.
    int ckCreateBar();
    void ckShowPane(BOOL show);
    // Binds the document and shows pane 12 while it edits inside a block.
    void ckOnDocChanged(CZilDoc* doc);

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    static const CKRBarItemDef s_blockDef[];

protected:
    LRESULT OnIdleUpdateCmdUI() override;

private:
    // The document edits inside a block.
    static bool inBlock(CZilDoc* doc);
    CKCmdMap m_map;
};
