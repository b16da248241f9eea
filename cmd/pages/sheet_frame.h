#pragma once
// CKSheetFrame: the floating frame of one document's property sheet, which shows the pages of
// the document's current operation and holds the command input bar and the selection bar.
// The pages, the bars and the window itself come with the property pages; until then the
// frame cannot be created (ckCreate fails) and only keeps its document, operation, active page
// and shown state.

#include "ui/kit/mini_frame.h"
#include "ui/kit/prop_sheet.h"

class CKOperate;
class CZilDoc;
class QWidget;

class CKSheetFrame : public CKMiniFrameWnd {
public:
    // The message of the sheet: wParam 0x60000 refresh; the answer to 0x80000 is the command
    // input bar window, to 0xA0000 its second window.
    static constexpr UINT kSheetMessage = 0x0400 + 2040;
    static constexpr WPARAM kSheetRefresh = 0x60000;
    static constexpr WPARAM kSheetGetRBar = 0x80000;
    static constexpr WPARAM kSheetGetRBar2 = 0xA0000;

    // The frame of doc's sheet (the document that owns it).
    explicit CKSheetFrame(CZilDoc* doc);
    ~CKSheetFrame() override;

    // Creates the window over mainFrame, owned by owner (the main frame or the in-place
    // frame). FALSE on failure: not built yet, so always FALSE.
    virtual BOOL ckCreate(QWidget* mainFrame, QWidget* owner);
    // Rebuilds the pages for doc's operation op and binds both to the sheet and the command
    // input bar. The third argument is passed through without use.
    virtual void ckChangeOpe(CZilDoc* doc, CKOperate* op, int reserved);
    // Unbinds an ending operation from the sheet and the bar (nothing when another one is
    // bound).
    virtual void ckDetachOpe(CKOperate* op);
    // 0 hides the frame (repainted at once); 5 or 8 show it without activation, the active
    // page gets the focus and a frame that was hidden gets kSheetMessage with kSheetRefresh.
    virtual void ckShow(int state);
    // Shows (5, 8) or hides (0) the command input bar and the selection bar; the command
    // input bar only while the sheet's document is the active one.
    virtual void ckShowBars(int state);
    // Applies every page that reports changes.
    virtual void ckApplyAll();

    BOOL ckIsVisible() const;
    // The active page, 0 the first.
    int ckGetActivePage() const { return m_nActivePage; }
    void ckSetActivePage(int page);
    // The document that owns the frame.
    CZilDoc* ckGetDoc() const { return m_pDoc; }
    // The operation bound to the sheet, null while none.
    CKOperate* ckGetOpe() const { return m_pOpe; }
    // The state last given to ckShowBars (0 while hidden).
    int ckGetBarsState() const { return m_nBarsState; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CZilDoc* m_pDoc;
    CKOperate* m_pOpe = nullptr;
    int m_nActivePage = 0;
    int m_nBarsState = 0;
};
