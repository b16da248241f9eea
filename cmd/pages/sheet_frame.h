#pragma once
// CKSheetFrame: the floating frame of one document's property sheet. Its only child is the
// sheet (CKPropSheet), which shows the pages of the document's current operation; the frame
// also keeps the command input bar of the main frame's input pane (pane 6) in step with the
// operation, stores its place as "PropertyPos", keeps the frames of all documents at one
// place and hides itself when the application is deactivated unless the sheet is pinned.

#include "cmd/pages/prop_sheet.h"
#include "ui/kit/mini_frame.h"

#include <QPointer>

class CKOperate;
class CZilDoc;
class CorRubberBar;
class QWidget;

class CKSheetFrame : public CKMiniFrameWnd {
public:
    // The message of the sheet (CKPropSheet::kSheetMessage): wParam 0x60000 refresh; the
    // answer to 0x80000 is the command input bar window, to 0xA0000 none.
    static constexpr UINT kSheetMessage = CKPropSheet::kSheetMessage;
    static constexpr WPARAM kSheetRefresh = 0x60000;
    static constexpr WPARAM kSheetGetRBar = 0x80000;
    static constexpr WPARAM kSheetGetRBar2 = 0xA0000;
    // The caption of the sheet and the pane of the command input bar.
    static constexpr UINT kSheetCaption = 10400;
    static constexpr UINT kRBarPane = 6;
    // Floating-status bits of an activation change.
    static constexpr UINT FS_ACTIVATE = 0x04, FS_DEACTIVATE = 0x08;

    // The frame window that owns the sheet frames (set by ckCreate); the owner of the pages'
    // context menus.
    static QPointer<QWidget> sm_pOwnerFrame;

    // The frame of doc's sheet (the document that owns it); no window yet.
    explicit CKSheetFrame(CZilDoc* doc);
    // Closes the command input bar and stores the place as "PropertyPos".
    ~CKSheetFrame() override;

    // Creates the window over mainFrame, owned by owner (the main frame or the in-place
    // frame), with the sheet, hidden, at its place.
    virtual BOOL ckCreate(QWidget* mainFrame, QWidget* owner);
    // Builds the sheet's pages for the operation (keeping an unchanged page set), takes the
    // sheet's title as caption and brings the command input bar to the operation. FALSE when
    // the pages cannot be built (no operation, no sheet).
    virtual BOOL ckChangeOpe(CZilDoc* doc, CKOperate* op, int force);
    // Forgets an ending operation (the sheet's pages and the command input bar).
    virtual void ckDetachOpe(CKOperate* op);
    // 5 or 8 show without activation (the active page gets the focus and, when the frame was
    // hidden, refreshes itself once); anything else hides. FALSE without a window.
    virtual BOOL ckShow(int state);
    // Shows (5, 8) or hides the command input bar in its pane; showing hides the other
    // documents' bars there.
    virtual void ckShowBars(int state);
    // Brings the command input bar to the operation (created on first use). FALSE without the
    // pane, without a bar window or without an operation.
    virtual BOOL ckUpdateRubberBar(CZilDoc* doc, CKOperate* op, int force);
    // With the sheet's Apply button visible, OnApply of every page that needs the button.
    virtual void ckApplyAll();

    // The automatic hiding on an activation change (status FS_ACTIVATE or FS_DEACTIVATE):
    // hides the frame unless it is being shown, the sheet is pinned, the cursor is inside it or
    // the focus is in it.
    void ckOnFloatStatus(UINT status);

    BOOL ckIsVisible() const;
    // The active page, 0 the first.
    int ckGetActivePage() const;
    void ckSetActivePage(int page);
    // The document that owns the frame.
    CZilDoc* ckGetDoc() const { return m_pDoc; }
    // The operation bound to the sheet, null while none.
    CKOperate* ckGetOpe() const { return m_pOpe; }
    // The state last given to ckShowBars (0 while hidden).
    int ckGetBarsState() const { return m_nBarsState; }
    CKPropSheet* ckGetPropSheet() const;
    CorRubberBar* ckGetRubberBar() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The close box only hides.
    void closeEvent(QCloseEvent* e) override;
    // Moving one frame moves the others.
    void moveEvent(QMoveEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The place on creation: another frame's corner, else "PropertyPos" within the desktop,
    // else beside the main window (placed again when the frame first shows).
    void placeOnCreate();
    // Right of the main window's frame at its top, inside the desktop.
    void placeBesideMain();

    CZilDoc* m_pDoc;
    QPointer<CKPropSheet> m_pPropSheet;
    QPointer<CorRubberBar> m_pRubberBar;
    BOOL m_bShowing = FALSE;
    BOOL m_bPlaceBesideMain = FALSE;
    CKOperate* m_pOpe = nullptr;
    int m_nActivePage = 0;
    int m_nBarsState = 0;
};
