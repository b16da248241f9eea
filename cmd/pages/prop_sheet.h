#pragma once
// CKPropSheet: the property sheet inside a document's sheet frame. It turns the current
// operation's page list (page kinds 10001-10034) into pages, keeps them while the page set does
// not change, and answers the sheet message through which operations, the frame and the pages
// ask for a refresh, a rebuild, a page switch, a click, the command input bar or the focus.
//
// The message carries the operation as its serial number (CKOperate::ckGetSerial), never as an
// address: a message left in the queue for an operation that ended cannot reach another
// operation, even one made at the same address.

#include "ui/kit/prop_sheet.h"

#include <cstdint>
#include <functional>
#include <vector>

class CKOperate;
class CKPropPage;
class CKSheetFrame;
class CZilDoc;

class CKPropSheet : public CkPropertySheet {
    Q_OBJECT
public:
    // The sheet message: wParam code << 16 | argument, lParam the operation's serial (0: the
    // active page's operation).
    static constexpr UINT kSheetMessage = 0x0400 + 2040;
    // The deferred refresh.
    static constexpr UINT kRefreshTimer = 101;
    static constexpr UINT kRefreshMs = 50;
    // The document page and the title without pages.
    static constexpr int kDocPageKind = 10001;
    static constexpr UINT kDocTitle = 6001;

    // Set while ckRemoveAllPages runs (all sheets): pages refuse activation and refresh, the
    // sheet message is refused.
    static BOOL sm_bRebuilding;

    // The sheet with the caption string, in the frame, with the document page (no document or
    // operation yet).
    CKPropSheet(UINT captionId, CKSheetFrame* frame, UINT selectPage = 0);
    ~CKPropSheet() override;

    // Makes the operation's page list current; keep leaves an unchanged page set (same kinds,
    // title and operation) as it is and only refreshes its active page. FALSE without an
    // operation.
    BOOL ckBuildPages(CZilDoc* doc, CKOperate* op, BOOL keep);
    // The cached page of the kind, else a new one entered in the cache.
    CKPropPage* ckGetPage(int kind);
    // The factory: the page of a kind, null for kinds without a page (10003, 10004, kinds
    // outside 10001-10034 and those whose page is not built yet).
    static CKPropPage* ckNewPage(int kind);
    // Whether ckNewPage makes a page of the kind.
    static bool ckHasPage(int kind);
    // A maker asked first for every kind (null: none); stand-in pages of kinds whose classes
    // are built elsewhere.
    static void ckSetPageMaker(std::function<CKPropPage*(int)> maker);
    // Activates the page of the kind in the current kind list (nothing when absent).
    void ckSelectPageKind(int kind);
    // Removes and deletes every page (sm_bRebuilding set meanwhile).
    void ckRemoveAllPages();
    void ckStartTimer();
    void ckStopTimer();

    // The sheet message's protocol.
    LRESULT OnKwmPropSheet(WPARAM wParam, LPARAM lParam);
    // The deferred refresh: the active page refreshes itself with ckUpdatePage(-1).
    void OnTimer(UINT id) override;
    // Cancel (Escape in a page): the pages reset and the frame closes; the sheet stays shown
    // inside its frame for the next time the frame opens.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT ckGetTitleID() const { return m_nTitleID; }
    int ckGetPageCountOfSet() const { return m_nPageCount; }
    const std::vector<int>& ckGetPageKinds() const { return m_aPageKinds; }
    CKSheetFrame* ckGetFrame() const { return m_pFrame; }
    // The active page as a page of ours.
    CKPropPage* ckGetActivePage() const;
    // The kind of the cached page (0 when not cached).
    int ckGetPageKind(const CKPropPage* page) const;

    // Whether the sheet is alive (a raw pointer kept by an operation may outlive it).
    static BOOL ckIsLiveSheet(const CKPropSheet* sheet);
    // The sheet message to a live sheet: posted (dropped when the sheet goes first) or sent;
    // lParam is the operation's serial.
    static BOOL ckPostSheetMessage(CKPropSheet* sheet, WPARAM wParam, const CKOperate* op);
    static LRESULT ckSendSheetMessage(CKPropSheet* sheet, WPARAM wParam, const CKOperate* op);
    // Drops the sheet messages still queued for a live sheet.
    static void ckRemoveSheetMessages(CKPropSheet* sheet);
    // The current operation of an open document whose serial this is, else null.
    static CKOperate* ckFindValidOpe(LPARAM serial);

private:
    struct PageEntry {
        int kind;
        CKPropPage* page;
    };
    // The cached page of the kind, null when none was made.
    CKPropPage* ckGetPageOfKind(int kind) const;
    // Sizes the page area's height (and the sheet and its frame with it) to the tallest page
    // of the set, never below the reference page.
    void ckFitPageArea();

    CKSheetFrame* m_pFrame;
    std::vector<PageEntry> m_aPageCache;
    UINT m_nTitleID = 0;
    int m_nPageCount = 0;
    std::vector<int> m_aPageKinds;
    UINT m_nTimer = 0;
};
