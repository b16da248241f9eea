/*
 * Keeps a floating frame round one property sheet and ties it to the input bar in the main
 * window's pane. ckCreate makes the sheet, sizes the frame to it and picks a position. ckChangeOpe
 * passes an operation to the sheet, then sets the title and feeds the bar; ckDetachOpe takes an
 * ended operation out of frame, pages and bar again. A non-null m_pPropSheet marks a completed
 * frame, and most methods test it first. The frames share one screen position: a new one copies it
 * from an existing one, and a move of one carries the others along.
 */
#include "cmd/pages/sheet_frame.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_sheet.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/placement.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMetaObject>

#include <algorithm>

namespace {

constexpr char16_t kPlacementKey[] = u"PropertyPos";

// Set while one frame moves the others.
bool s_bMoving = false;

// States other than these two hide, 0 and 1 alike.
bool isShowCmd(int state) { return state == 5 || state == 8; }

} // namespace

QPointer<QWidget> CKSheetFrame::sm_pOwnerFrame;

CKSheetFrame::CKSheetFrame(CZilDoc* doc) : m_pDoc(doc) {
    // The application losing the activation is the frame's floating-status change.
    if (qGuiApp)
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) ckOnFloatStatus(FS_DEACTIVATE);
    });
}

CKSheetFrame::~CKSheetFrame() {
    // The bar loses its operation and disappears at once, but closes only from the event loop. Qt
    // discards the queued call if the bar is destroyed first.
    if (CorRubberBar* bar = m_pRubberBar) {
        bar->m_pOperate = nullptr;
        bar->hide();
        QMetaObject::invokeMethod(bar, &QWidget::close, Qt::QueuedConnection);
        m_pRubberBar = nullptr;
    }
    // A frame that never got its sheet has no position worth keeping and leaves the stored one
    // alone.
    if (m_pPropSheet) {
        WINDOWPLACEMENT wp;
        if (tvui::GetWindowPlacement(this, &wp)) {
            wp.flags = 0;
            tvui::WriteProfilePlacement(QStringView(kPlacementKey), wp);
        }
    }
}

CKPropSheet* CKSheetFrame::ckGetPropSheet() const { return m_pPropSheet; }
CorRubberBar* CKSheetFrame::ckGetRubberBar() const { return m_pRubberBar; }

BOOL CKSheetFrame::ckCreate(QWidget* mainFrame, QWidget* owner) {
    if (m_pPropSheet) return FALSE;
    if (!Create(QString(), QString(), WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 0, 0), mainFrame, 0))
        return FALSE;
    auto* sheet = new CKPropSheet(kSheetCaption, this, 0);
    if (!sheet->Create(this, CkPropertySheetVarFont::kStyleChild | WS_VISIBLE | WS_SYSMENU)) {
        delete sheet;
        return FALSE;
    }
    // Set only after the sheet's window exists; on the failure path above it stays null.
    m_pPropSheet = sheet;
    // The frame round the sheet, hidden; the sheet at its corner.
    sheet->move(0, 0);
    // The size must be fixed before placeOnCreate, which uses width and height to keep the frame
    // on the desktop.
    setFixedSize(sheet->size());
    placeOnCreate();
    sm_pOwnerFrame = owner ? owner : mainFrame;
    return TRUE;
}

void CKSheetFrame::placeOnCreate() {
    // An existing frame's position wins over the stored one. Its pending placement beside the main
    // window is copied too, so whichever frame shows first can still carry it out.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = dynamic_cast<CKSheetFrame*>(w);
        if (!other || other == this || !other->m_pPropSheet) continue;
        move(other->pos());
        m_bPlaceBesideMain = other->m_bPlaceBesideMain;
        return;
    }
    WINDOWPLACEMENT wp;
    const CRect desk = tvui::desktopRect(this);
    const int width = this->width(), height = this->height();
    if (!tvui::ReadProfilePlacement(QStringView(kPlacementKey), wp)) {
        // Never stored: beside the main window, where it is when the frame first shows.
        m_bPlaceBesideMain = TRUE;
        placeBesideMain();
        return;
    }
    // With a desktop ending at 1920 and a width of 300, a stored 1800 would reach 2100 and becomes
    // 1620; a stored -50 becomes 0.
    auto clampEdge = [](int stored, int size, int deskEnd) {
        int low = stored < 1 ? 0 : stored;
        if (low + size >= deskEnd) low = deskEnd - size;
        return low;
    };
    const int left = clampEdge(wp.rcNormalPosition.left, width, desk.right);
    const int top = clampEdge(wp.rcNormalPosition.top, height, desk.bottom);
    wp.rcNormalPosition = {left, top, left + width, top + height};
    wp.showCmd = 0;
    tvui::SetWindowPlacement(this, &wp);
}

void CKSheetFrame::placeBesideMain() {
    QWidget* main = parentWidget();
    if (!main) return;
    const CRect desk = tvui::desktopRect(this);
    const QRect outer = main->frameGeometry();
    // QRect::right() is the last column inside, hence the + 1. If the main window's last column is
    // 1599 and the desktop ends at 1920, a 300 wide frame goes to 1600; a 400 wide one is held at
    // 1520, overlaps the main window, and so gets the lower top below.
    const int left = std::max(desk.left, std::min(outer.right() + 1, desk.right - width()));
    int top = main->geometry().top();
    // Without room beside the main window the sheet goes over its drawing area, below the
    // menu and tool bars.
    if (outer.right() + 1 > desk.right - width())
        if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(main); frame && frame->MDIClient())
            top = std::max(top, frame->MDIClient()->mapToGlobal(QPoint(0, 0)).y());
    top = std::max(desk.top, std::min(top, desk.bottom - height()));
    move(left, top);
}

BOOL CKSheetFrame::ckChangeOpe(CZilDoc* doc, CKOperate* op, int force) {
    m_pOpe = op;
    CKPropSheet* sheet = m_pPropSheet;
    if (!sheet) return FALSE;
    // The bar is out of reach while the sheet rebuilds.
    QPointer<CorRubberBar> bar = m_pRubberBar;
    m_pRubberBar = nullptr;
    // With keep TRUE, an unchanged page set for the same operation only refreshes its active page.
    if (!sheet->ckBuildPages(doc, op, TRUE)) {
        // Both ways out put the bar back. The QPointer reads null if the bar was deleted during
        // the rebuild, so no dangling pointer returns.
        m_pRubberBar = bar;
        return FALSE;
    }
    QString title;
    tvui::LoadResString(sheet->ckGetTitleID(), title);
    // A title without a text of its own: the sheet's caption.
    if (title.isEmpty()) tvui::LoadResString(kSheetCaption, title);
    setWindowTitle(title);
    m_pRubberBar = bar;
    if (sheet->GetPageCount() > 0) ckUpdateRubberBar(doc, op, force);
    return TRUE;
}

BOOL CKSheetFrame::ckUpdateRubberBar(CZilDoc* doc, CKOperate* op, int force) {
    QWidget* host = doc ? doc->ckGetMainFrameWnd() : nullptr;
    auto* pane = host ? dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(host, kRBarPane)) : nullptr;
    if (!pane || !op) return FALSE;
    if (!pane->isVisible()) CkExMDIFrameWnd::ShowPane(host, pane, TRUE, TRUE, FALSE);
    // The bar is made on first need and reused for later operations.
    if (!m_pRubberBar) {
        auto* bar = new CorRubberBar(1);
        if (!bar->ckCreateIn(pane)) {
            delete bar;
            return FALSE;
        }
        m_pRubberBar = bar;
    }
    CorRubberBar* bar = m_pRubberBar;
    if (!bar->ckHasWindow()) return FALSE;
    const CKRBarItemDef* def = op->ckGetRBarDef();
    // With the same definition and no force, visibility is settled here: 8 shows the bar of the
    // active document, 0 hides that of another, which would otherwise cover the shared pane.
    if (bar->ckGetMainDef() == def && !force) ckShowBars(doc == CZilDoc::s_ckGetActiveDocument() ? 8 : 0);
    bar->m_pDoc = doc;
    bar->m_pOperate = op;
    bar->ckSetItemDef(op->ckGetSelRBarDef(), def, force);
    op->ckUpdateRBar(0, 0);
    return TRUE;
}

void CKSheetFrame::ckDetachOpe(CKOperate* op) {
    if (!op) return;
    // Each holder is compared with op before it is cleared, so the late end of an earlier
    // operation leaves its successor's pointers alone.
    if (op == m_pOpe) m_pOpe = nullptr;
    if (CKPropSheet* sheet = m_pPropSheet) {
        // Every page of the set, not only the active one: a page activated later must not
        // reach the ended operation.
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CKPropPage*>(sheet->GetPage(i)); page && page->m_pOpe == op)
                page->ckDetachOpe();
    }
    if (CorRubberBar* bar = m_pRubberBar; bar && bar->m_pOperate == op) bar->m_pOperate = nullptr;
}

BOOL CKSheetFrame::ckShow(int state) {
    // Showing and focusing can change the activation; while this is set, ckOnFloatStatus does not
    // hide the frame again.
    m_bShowing = TRUE;
    if (isShowCmd(state)) {
        // Read before show(), since only the change from hidden to visible places the frame and
        // sends the refresh.
        const bool wasVisible = isVisible();
        if (m_bPlaceBesideMain && !wasVisible) {
            // Cleared on first use, so later shows keep the place the user moved the frame to.
            m_bPlaceBesideMain = FALSE;
            placeBesideMain();
        }
        show();
        if (isVisible()) {
            if (CKPropSheet* sheet = m_pPropSheet)
                if (QWidget* page = sheet->GetActivePage()) page->setFocus(Qt::OtherFocusReason);
            if (!wasVisible) {
                if (CKPropSheet* sheet = m_pPropSheet)
                    tvui::SendMessage(sheet, kSheetMessage, kSheetRefresh, 0);
                else
                    tvui::SendMessage(this, kSheetMessage, kSheetRefresh, 0);
            }
        }
    } else {
        hide();
        repaint();
    }
    m_bShowing = FALSE;
    return TRUE;
}

void CKSheetFrame::ckShowBars(int state) {
    // Remembered even when there is no bar yet to show or hide.
    m_nBarsState = state;
    CorRubberBar* bar = m_pRubberBar;
    if (!bar) return;
    const bool show = isShowCmd(state);
    bar->ckShowInPane(show ? TRUE : FALSE);
    if (!show) return;
    // The bars of the other documents share the pane (each in the slot the pane gave it).
    CZilDoc* doc = m_pDoc;
    QWidget* host = doc ? doc->ckGetMainFrameWnd() : nullptr;
    QWidget* pane = host ? CkExMDIFrameWnd::GetPane(host, kRBarPane) : nullptr;
    // Without a main window or pane to ask, the bar's own parent serves as the pane.
    if (!pane) pane = bar->parentWidget();
    if (pane)
        for (QWidget* w : pane->findChildren<QWidget*>())
            if (auto* other = dynamic_cast<CorRubberBar*>(w); other && other != bar) other->hide();
}

void CKSheetFrame::ckApplyAll() {
    CKPropSheet* sheet = m_pPropSheet;
    if (!sheet || !sheet->IsApplyButtonVisible()) return;
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        if (CqnPropertyPage* page = sheet->GetPage(i); page && page->ckIsNeedApplyButton()) page->OnApply();
}

// Activation and deactivation lead to the same tests. The frame hides unless it is being shown,
// pinned, already hidden, under the cursor or holding the keyboard focus.
void CKSheetFrame::ckOnFloatStatus(UINT status) {
    if (!m_pPropSheet || !(status & (FS_ACTIVATE | FS_DEACTIVATE))) return;
    if (m_bShowing || CkPropertySheet::sm_PinOn || !isVisible()) return;
    if (frameGeometry().contains(QCursor::pos())) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) return;
    hide();
}

BOOL CKSheetFrame::ckIsVisible() const { return isVisible() ? TRUE : FALSE; }

int CKSheetFrame::ckGetActivePage() const {
    // A sheet without an active page reports a negative index, which becomes 0; m_nActivePage
    // answers only while there is no sheet.
    if (CKPropSheet* sheet = m_pPropSheet) return std::max(0, sheet->GetActiveIndex());
    return m_nActivePage;
}

void CKSheetFrame::ckSetActivePage(int page) {
    if (page < 0) return;
    // The number is kept even if the sheet lacks that page: with three pages, 3 is remembered but
    // switches nothing.
    m_nActivePage = page;
    if (CKPropSheet* sheet = m_pPropSheet; sheet && page < sheet->GetPageCount()) sheet->SetActivePage(page);
}

void CKSheetFrame::closeEvent(QCloseEvent* e) {
    // Refusing the close keeps the window and its sheet alive; the frame is only hidden and can be
    // shown again.
    e->ignore();
    ckShow(0);
}

void CKSheetFrame::moveEvent(QMoveEvent* e) {
    CKMiniFrameWnd::moveEvent(e);
    // Moving the other frames raises their move events in turn; the flag stops those from starting
    // another round.
    if (s_bMoving) return;
    s_bMoving = true;
    const QPoint corner = pos();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* other = dynamic_cast<CKSheetFrame*>(w); other && other != this && other->pos() != corner)
            other->move(corner);
    s_bMoving = false;
}

void CKSheetFrame::focusInEvent(QFocusEvent* e) {
    CKMiniFrameWnd::focusInEvent(e);
    if (CKPropSheet* sheet = m_pPropSheet) sheet->setFocus(e->reason());
}

void CKSheetFrame::changeEvent(QEvent* e) {
    CKMiniFrameWnd::changeEvent(e);
    // Qt reports activation to the frame as an event, so it is passed on to the sheet as the
    // window message.
    if (e->type() == QEvent::ActivationChange)
        if (CKPropSheet* sheet = m_pPropSheet)
            tvui::SendMessage(sheet, WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
}

LRESULT CKSheetFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A frame without a sheet has nothing to refresh or hand out.
    if (message == kSheetMessage) return m_pPropSheet ? tvui::SendMessage(m_pPropSheet, message, wParam, lParam) : 0;
    return CKMiniFrameWnd::WindowProc(message, wParam, lParam);
}
