#pragma once
// The drawing window of a document (the template's child frame): cascade placement, the stored
// "ChildWindowPos", and what it tells the document on activation, size changes and closing.
// What it needs of the application, its main frame, the document and the view goes through
// CZilChildFrameLink, which the application installs.

#include "ui/frame/ex_frame.h"

class CZilChildFrame;
class CZilDocBase;
class CZilViewBase;

// What a drawing window asks of the rest of the application.
class CZilChildFrameLink {
public:
    virtual ~CZilChildFrameLink() = default;
    // The application's child-frame counter.
    virtual int& ckChildFrameCounter() = 0;
    // The number of open documents.
    virtual int ckGetDocumentCount() = 0;
    // The document's main frame is customising its tool bars.
    virtual BOOL ckIsCustomizing(CZilDocBase* doc) = 0;
    // Off-screen pictures are freed on deactivation (many documents open).
    virtual BOOL ckIsFreeOffDrawBmp() = 0;
    virtual void ckFreeOfflineBMP(CZilViewBase* view) = 0;
    // The document puts its property sheet back in place.
    virtual void ckRestorePropSheet(CZilDocBase* doc) = 0;
    // The document is told that its window was activated or deactivated.
    virtual void ckOnActivateDoc(CZilDocBase* doc, BOOL activate) = 0;
    // The container of an embedded drawing is updated.
    virtual void ckOnFileUpdate(CZilDocBase* doc, int mode) = 0;
    // Shows or removes the modified mark of the document's title; the modified state stays.
    virtual void ckShowModifiedMark(CZilDocBase* doc, BOOL on) = 0;
    // The framework's close of a drawing window: asks whether to save the document when this is
    // its last window and closes the window (with the document when it was its last).
    // FALSE when the user cancelled and the window stays.
    virtual BOOL ckCloseFrame(CZilDocBase* doc, CZilChildFrame* frame) = 0;
};

class CZilChildFrame : public CkExMDIChildWnd {
public:
    CZilChildFrame();
    ~CZilChildFrame() override;

    // Installs the application's link (null removes it); returns the previous one.
    static CZilChildFrameLink* ckSetLink(CZilChildFrameLink* link);
    static CZilChildFrameLink* ckGetLink();

    // Cascade placement: the counter picks one of four positions 25 pixels apart in the MDI
    // client area; the show command is used when it is 1 or 3, else 1.
    void Replace(UINT showCmd);
    // The show command of the stored "ChildWindowPos", 0 when none is stored.
    static UINT ckStoredShowCmd();

    // The counter is raised; -1 when the base fails.
    int OnCreate() override;
    // Last open document: its placement is stored as "ChildWindowPos".
    void OnDestroy() override;
    // Restore, minimise, maximise: the document puts its property sheet back.
    void OnSize(UINT type, int cx, int cy) override;
    void OnMDIActivate(BOOL activate, CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated) override;
    // Ignored while customising; keeps the title mark across a cancelled close.
    void OnClose() override;
};
