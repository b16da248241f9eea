/*
 * Places a drawing window in a cascade, stores its placement when the last one goes, and passes
 * size, activation and close events on to the application. Knowledge from outside comes through
 * one link pointer shared by all windows; with none installed, the events go to the base class
 * alone and a counter of this file's own is used. OnCreate raises the counter, Replace turns it
 * into a position, and OnDestroy writes the placement that ckStoredShowCmd reads back.
 */
#include "cmd/app/child_frame.h"

#include "db/core/doc_base.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/placement.h"

#include <QMdiArea>

namespace {

const QString kChildWindowPos = QStringLiteral("ChildWindowPos");

// Not owned: ckSetLink swaps the pointer and deletes nothing, so the installer must keep the link
// alive until it is replaced or removed.
CZilChildFrameLink* g_link = nullptr;
// The counter while no application has installed its link.
int g_ownCounter = 0;

int& childCounter() { return g_link ? g_link->ckChildFrameCounter() : g_ownCounter; }

} // namespace

CZilChildFrame::CZilChildFrame() = default;

CZilChildFrame::~CZilChildFrame() = default;

CZilChildFrameLink* CZilChildFrame::ckSetLink(CZilChildFrameLink* link) {
    CZilChildFrameLink* previous = g_link;
    g_link = link;
    return previous;
}

CZilChildFrameLink* CZilChildFrame::ckGetLink() { return g_link; }

void CZilChildFrame::Replace(UINT showCmd) {
    int n = childCounter();
    // Counts above 4 wrap round: 5 gives 1, 8 gives 4, 9 gives 1 again.
    if (n > 4) n = ((n - 5) % 4) + 1;
    // Before any window was created the first position is used.
    if (n < 1) n = 1;
    WINDOWPLACEMENT wp;
    tvui::GetWindowPlacement(this, &wp);
    wp.showCmd = (showCmd == SW_SHOWNORMAL || showCmd == SW_SHOWMAXIMIZED) ? showCmd : SW_SHOWNORMAL;
    const QMdiArea* area = mdiArea();
    const QSize client = area ? area->viewport()->size() : QSize();
    const LONG right = client.width(), bottom = client.height();
    wp.rcNormalPosition.left = 25 * (n - 1);
    wp.rcNormalPosition.top = 25 * (n - 1);
    // n - 4 keeps the four steps equal in size: in a client area 1000 wide, step 1 spans 0 to 924
    // and step 4 spans 75 to 999.
    wp.rcNormalPosition.right = right - 1 + 25 * (n - 4);
    wp.rcNormalPosition.bottom = bottom - 1 + 25 * (n - 4);
    tvui::SetWindowPlacement(this, &wp);
}

UINT CZilChildFrame::ckStoredShowCmd() {
    WINDOWPLACEMENT wp;
    return tvui::ReadProfilePlacement(kChildWindowPos, wp) ? wp.showCmd : 0;
}

int CZilChildFrame::OnCreate() {
    if (CkExMDIChildWnd::OnCreate() == -1) return -1;
    // Raised only once the base has succeeded, so a failed creation uses up no cascade position.
    ++childCounter();
    return 0;
}

void CZilChildFrame::OnDestroy() {
    bool last;
    if (g_link) {
        last = g_link->ckGetDocumentCount() <= 1;
    } else {
        // Without a link the sub-windows are searched instead; those already marked destroyed do
        // not count as remaining.
        last = true;
        if (QMdiArea* area = mdiArea())
            for (QMdiSubWindow* w : area->subWindowList()) {
                auto* other = dynamic_cast<CkExMDIChildWnd*>(w);
                if (w != this && !(other && other->IsDestroyed())) last = false;
            }
    }
    if (last) {
        WINDOWPLACEMENT wp;
        if (tvui::GetWindowPlacement(this, &wp)) tvui::WriteProfilePlacement(kChildWindowPos, wp);
    }
    CkExMDIChildWnd::OnDestroy();
}

void CZilChildFrame::OnSize(UINT type, int cx, int cy) {
    CkExMDIChildWnd::OnSize(type, cx, cy);
    // Types above SIZE_MAXIMIZED report a change to some other window, so the property sheet is
    // left alone.
    if (type > SIZE_MAXIMIZED || !g_link) return;
    if (CZilDocBase* doc = GetActiveDocument()) g_link->ckRestorePropSheet(doc);
}

void CZilChildFrame::OnMDIActivate(BOOL activate, CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated) {
    if (!activate && g_link && g_link->ckIsFreeOffDrawBmp())
        if (CZilViewBase* view = GetActiveView()) g_link->ckFreeOfflineBMP(view);
    CkExMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    if (!g_link) return;
    if (CZilDocBase* doc = GetActiveDocument()) g_link->ckOnActivateDoc(doc, activate);
}

void CZilChildFrame::OnClose() {
    CZilDocBase* doc = GetActiveDocument();
    // doc can be null here, so the link's ckIsCustomizing has to accept that.
    if (tvui::IsCustomizeMode() || (g_link && g_link->ckIsCustomizing(doc))) return;
    if (!g_link || !doc) {
        CkExMDIChildWnd::OnClose();
        return;
    }
    g_link->ckOnFileUpdate(doc, 0);
    // Read after ckOnFileUpdate, so a change the update makes to the modified state is seen.
    const bool modified = doc->IsModified() != 0;
    if (modified) g_link->ckShowModifiedMark(doc, FALSE);
    const int count = g_link->ckGetDocumentCount();
    // This may destroy the frame, so the code after it uses only locals and g_link, no member.
    g_link->ckCloseFrame(doc, this);
    // The document is still open (the close was cancelled) and still modified: the mark
    // comes back. The count is asked first: a closed document is gone.
    if (modified && g_link->ckGetDocumentCount() == count && doc->IsModified()) g_link->ckShowModifiedMark(doc, TRUE);
}
