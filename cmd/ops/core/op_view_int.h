#pragma once
// Scroll and zoom on top of another command: the clip scroll (1408) confines the pointer to
// the view so that pushing it against an edge scrolls; the partial zoom (1405 in, 1406 out)
// zooms the view to or from a dragged rectangle. Both give the document back to the waiting
// command when they end.

#include "cmd/ops/core/op_interupt.h"

#include <QPointer>

class CZilDoc;
class CZilView;

class CKOpScroll : public CKOpInterupt {
public:
    CKOpScroll() { ckSetOverlayMode(1); }
    // Releases the confinement.
    ~CKOpScroll() override;

    const char* ckClassName() const override { return "CKOpScroll"; }
    // Releases the confinement; any back step that leaves step 1 finishes the command.
    int ckBackStep(int n) override;
    UINT ckGetPopupMenuID() override { return 479; }
    // 7006 while free, 7007 while confined.
    int ckGetCursorID() override { return m_nPoint > 0 ? 7007 : 7006; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    UINT ckGetStepMessageID() override { return m_nPoint > 0 ? 10920 : 10850; }
    int ckGetInterruptType() const override { return 3; }
    // A click confines the pointer to the view, the next one releases it; no point is entered.
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    unsigned ckGetPmodeFlags() override { return 1; }
    void ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) override;
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }

private:
    void ckRelease();
};

class CKOpZoom : public CKOpInterupt {
public:
    CKOpZoom() { ckSetOverlayMode(1); }
    // Releases the confinement.
    ~CKOpZoom() override;

    const char* ckClassName() const override { return "CKOpZoom"; }
    // Remembers the active document and view, then the base restart.
    BOOL ckRestart(int flag) override;
    // First corner: confines the pointer and starts the drag. Second corner: zooms unless the
    // rectangle is less than 2 pixels wide or high (then it stays at step 1).
    int ckOnStep() override;
    // While dragging: removes the rectangle and releases the confinement first.
    int ckBackStep(int n) override;
    UINT ckGetPopupMenuID() override { return 479; }
    int ckGetCursorID() override { return 7020; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    UINT ckGetStepMessageID() override { return m_nPoint > 0 ? 10709 : 10708; }
    int ckGetInterruptType() const override { return 4; }
    // The rectangle from the first corner to the pointer, dotted, inverting.
    void ckOnDrawCapture(CKDC& dc) override;
    unsigned ckGetPmodeFlags() override { return 1; }
    void ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) override;
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }

    // The document and view active when the command (re)started.
    CZilDoc* m_pZoomDoc = nullptr;
    QPointer<CZilView> m_pZoomView;

private:
    void ckRelease();
};
