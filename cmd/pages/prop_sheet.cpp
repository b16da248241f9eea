/*
 * Builds the property sheet's pages for the current operation and keeps them in step with it. The
 * operation supplies a list of page kinds; each kind is made into a page once, cached, and owned
 * by the sheet until all pages are removed. Operations talk to the sheet through one message whose
 * wParam packs a code and an argument and whose lParam carries the operation's serial. The sheet
 * checks that serial before acting, since an operation can end while a message waits. Refreshes
 * can run at once or be put off with a one-shot timer.
 */
#include "cmd/pages/prop_sheet.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_pg_block.h"
#include "cmd/pages/prop_pg_curve.h"
#include "cmd/pages/prop_pg_dim.h"
#include "cmd/pages/prop_pg_mark.h"
#include "cmd/pages/prop_pg_param.h"
#include "cmd/pages/prop_pg_text.h"
#include "cmd/pages/prop_pg_doc.h"
#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/prop_pg_style_dim.h"
#include "cmd/pages/prop_pg_stymark.h"
#include "cmd/pages/prop_pg_stytext.h"
#include "cmd/pages/prop_pg_fill.h"
#include "cmd/pages/prop_pg_image.h"
#include "cmd/pages/prop_pg_gt.h"
#include "cmd/pages/prop_pg_toler.h"
#include "cmd/pages/prop_pg_plst.h"
#include "cmd/pages/prop_pg_point.h"
#include "cmd/pages/prop_pg_select.h"
#include "cmd/pages/sheet_frame.h"
#include "platform/event_pump.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

// The sheets alive now (operations keep a plain pointer to theirs).
std::unordered_set<const CKPropSheet*>& liveSheets() {
    // A function-local static is built on first use, so the set exists before the first sheet
    // registers.
    static std::unordered_set<const CKPropSheet*> sheets;
    return sheets;
}

constexpr int kCodeShow = 1, kCodeRebuild = 2, kCodeSelect = 3, kCodeRefresh = 6, kCodeClick = 7, kCodeRBar = 8,
              kCodeFocus = 9, kCodeRBar2 = 10;

// Stand-in pages asked first.
std::function<CKPropPage*(int)>& pageMaker() {
    static std::function<CKPropPage*(int)> maker;
    return maker;
}

} // namespace

// Shared by all sheets and TRUE while pages are being removed. During that time OnKwmPropSheet
// answers 0 to page messages, as the active page may be about to go.
BOOL CKPropSheet::sm_bRebuilding = FALSE;

CKPropSheet::CKPropSheet(UINT captionId, CKSheetFrame* frame, UINT selectPage)
    : CkPropertySheet(captionId, frame, selectPage), m_pFrame(frame) {
    liveSheets().insert(this);
    // The document page goes in right away, so the sheet has content before any operation supplies
    // its own pages.
    if (CKPropPage* page = ckGetPage(kDocPageKind)) AddPage(page);
}

// The sheet leaves the live set last, so it still counts as live while its pages are being
// deleted.
CKPropSheet::~CKPropSheet() {
    ckStopTimer();
    ckRemoveAllPages();
    liveSheets().erase(this);
}

// Only compares the pointer and never follows it, so it can be asked about a sheet that has
// already been deleted.
BOOL CKPropSheet::ckIsLiveSheet(const CKPropSheet* sheet) { return sheet && liveSheets().count(sheet) ? TRUE : FALSE; }

BOOL CKPropSheet::ckPostSheetMessage(CKPropSheet* sheet, WPARAM wParam, const CKOperate* op) {
    if (!ckIsLiveSheet(sheet)) return FALSE;
    // The serial travels instead of the pointer: the operation may be gone when the posted message
    // arrives, and a number can then simply fail to match. 0 stands for no operation.
    return tvui::PostMessage(sheet, kSheetMessage, wParam, op ? LPARAM(op->ckGetSerial()) : 0);
}

LRESULT CKPropSheet::ckSendSheetMessage(CKPropSheet* sheet, WPARAM wParam, const CKOperate* op) {
    if (!ckIsLiveSheet(sheet)) return 0;
    return tvui::SendMessage(sheet, kSheetMessage, wParam, op ? LPARAM(op->ckGetSerial()) : 0);
}

void CKPropSheet::ckRemoveSheetMessages(CKPropSheet* sheet) {
    if (ckIsLiveSheet(sheet)) tvui::RemovePostedMessages(sheet, kSheetMessage);
}

// Searches the documents' current operations, so one that is no longer current in its document is
// not found. Serial 0, or a match the application does not accept as valid, gives null.
CKOperate* CKPropSheet::ckFindValidOpe(LPARAM serial) {
    CZilApp* app = ckGetZilApp();
    if (!app || serial == 0) return nullptr;
    for (int i = 0, n = app->ckGetDocCn(); i < n; ++i) {
        CZilDoc* doc = app->ckGetDocument(i);
        CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
        if (op && LPARAM(op->ckGetSerial()) == serial) return app->ckIsValidOpe(op) ? op : nullptr;
    }
    return nullptr;
}

// ---- pages ----

void CKPropSheet::ckSetPageMaker(std::function<CKPropPage*(int)> maker) { pageMaker() = std::move(maker); }

// The caller receives a new page and must take ownership; ckGetPage does so by putting it in the
// cache.
CKPropPage* CKPropSheet::ckNewPage(int kind) {
    if (pageMaker())
        if (CKPropPage* page = pageMaker()(kind)) return page;
    switch (kind) {
    case kDocPageKind:
        return new CKPropPgDoc;
    case 10031:
        return new CKPropPgSelect;
    case 10005:
        return new CKPropPgTvCirc;
    case 10006:
        return new CKPropPgTvArc;
    case 10007:
        return new CKPropPgTvOval;
    case 10008:
        return new CKPropPgTvHole;
    case 10009:
        return new CKPropPgTvDim;
    case 10021:
        return new CKPropPgTvText;
    case 10002:
        return new CKPropPgStyleB;
    case 10015:
        return new CKPropPgStyleH;
    case 10016:
        return new CKPropPgStyleD;
    case 10017:
        return new CKPropPgStyleM;
    case 10020:
        return new CKPropPgStyleT;
    case 10011:
        return new CKPropPgTvStyText;
    case 10012:
        return new CKPropPgTvFont;
    case 10018:
        return new CKPropPgStyMark;
    case 10019:
        return new CKPropPgTvStyMark;
    case 10022:
        return new CKPropPgTvMark;
    case 10027:
        return new CKPropPgTvBlock;
    case 10014:
        return new CKPropPgTvFill;
    case 10024:
        return new CKPropPgTvOle;
    case 10026:
        return new CKPropPgTvImage;
    case 10029:
        return new CKPropPgTvDatum;
    case 10030:
        return new CKPropPgTvGt;
    case 10028:
        return new CKPropPgTvToler;
    case 10010:
        return new CKPropPgTvPlst;
    case 10013:
        return new CKPropPgTvSymRef;
    case 10023:
        return new CKPropPgTvPoint;
    case 10025:
        return new CKPropPgTvSymb;
    case 10033:
        return new CKPropPgParamExe;
    case 10032:
        return new CKPropPgParamExeDo;
    case 10034:
        return new CKPropPgParamExeSS;
    default:
        // 10003, 10004 and kinds outside the table have no page; the other kinds' pages come
        // with their own issues.
        return nullptr;
    }
}

bool CKPropSheet::ckHasPage(int kind) {
    // The page made for this test is deleted at once by the unique_ptr and never reaches the
    // cache.
    if (pageMaker())
        if (const std::unique_ptr<CKPropPage> probe(pageMaker()(kind)); probe) return true;
    switch (kind) {
    case kDocPageKind:
    case 10005:
    case 10006:
    case 10007:
    case 10008:
    case 10009:
    case 10021:
    case 10002:
    case 10015:
    case 10016:
    case 10017:
    case 10020:
    case 10011:
    case 10012:
    case 10018:
    case 10019:
    case 10022:
    case 10027:
    case 10014:
    case 10024:
    case 10026:
    case 10028:
    case 10029:
    case 10030:
    case 10010:
    case 10013:
    case 10023:
    case 10025:
    case 10032:
    case 10033:
    case 10034:
        return true;
    default:
        return false;
    }
}

// Returns the same page for a kind until ckRemoveAllPages empties the cache. A null result is not
// cached, so the next call tries to make the page again.
CKPropPage* CKPropSheet::ckGetPage(int kind) {
    for (const PageEntry& e : m_aPageCache)
        if (e.kind == kind) return e.page;
    CKPropPage* page = ckNewPage(kind);
    if (page) m_aPageCache.push_back({kind, page});
    return page;
}

int CKPropSheet::ckGetPageKind(const CKPropPage* page) const {
    for (const PageEntry& e : m_aPageCache)
        if (e.page == page) return e.kind;
    return 0;
}

CKPropPage* CKPropSheet::ckGetActivePage() const { return dynamic_cast<CKPropPage*>(GetActivePage()); }

void CKPropSheet::ckRemoveAllPages() {
    sm_bRebuilding = TRUE;
    if (HasWindow() && GetPageCount() > 0) {
        // Going backwards keeps the remaining indices valid, and the active page goes last so no
        // other needs activating on the way. With three pages and index 1 active, 2 and then 0 are
        // removed; the active page has moved to index 0, where RemovePage(0) takes it.
        const int active = std::max(0, GetActiveIndex());
        for (int i = GetPageCount() - 1; i >= 0; --i)
            if (i != active) RemovePage(i);
        RemovePage(0);
    } else {
        while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
    }
    ShowApplyButton(FALSE);
    ShowStyLoadButton(FALSE);
    // Pages are deleted only after the sheet has let go of them. Every pointer obtained from
    // ckGetPage is invalid from here on.
    for (PageEntry& e : m_aPageCache) delete e.page;
    m_aPageCache.clear();
    m_aPageKinds.clear();
    m_nPageCount = 0;
    sm_bRebuilding = FALSE;
}

BOOL CKPropSheet::ckBuildPages(CZilDoc* doc, CKOperate* op, BOOL keep) {
    if (!op) return FALSE;
    int count = 0, active = 0;
    const int* kinds = nullptr;
    UINT title = UINT(op->ckGetPropSheetID(&count, &kinds, &active));
    static constexpr int kDocOnly[] = {kDocPageKind};
    // An operation without pages of its own gets the document page alone, and the frame is hidden.
    if (count < 1 || title == 0 || !kinds) {
        kinds = kDocOnly;
        count = 1;
        active = 0;
        title = kDocTitle;
        if (m_pFrame) m_pFrame->ckShow(0);
    }
    CKPropPage* current = ckGetActivePage();
    // With the same title, kinds and operation the pages stay and only the active one is updated.
    // The count must be compared before std::equal, which reads as many entries from kinds as the
    // stored list holds.
    if (keep && !m_aPageKinds.empty() && title == m_nTitleID && count == m_nPageCount &&
        std::equal(m_aPageKinds.begin(), m_aPageKinds.end(), kinds) && current && current->m_pOpe == op) {
        current->ckUpdatePage(0);
        return TRUE;
    }
    ckStopTimer();
    ckRemoveAllPages();
    for (int i = 0; i < count; ++i) {
        CKPropPage* page = ckGetPage(kinds[i]);
        // A kind without a page is skipped, so fewer pages may be made than kinds were listed.
        if (!page) continue;
        page->ckSetDocOpe(doc, op);
        AddPage(page);
    }
    int made = GetPageCount();
    if (made == 0) {
        if (CKPropPage* page = ckGetPage(kDocPageKind)) {
            page->ckSetDocOpe(doc, op);
            AddPage(page);
        }
        made = GetPageCount();
    }
    ckFitPageArea();
    // An index beyond the pages made falls back to the first: with two pages, 3 becomes 0.
    if (active < 0 || active >= made) active = 0;
    if (made > 0) SetActivePage(active);
    m_nTitleID = title;
    // Stores the number of kinds asked for, not of pages made, because the keep test compares it
    // with the operation's count.
    m_nPageCount = count;
    m_aPageKinds.assign(kinds, kinds + count);
    op->ckSetPropSheet(this);
    return TRUE;
}

void CKPropSheet::ckFitPageArea() {
    if (!HasWindow() || !m_pTabCtrl) return;
    // Only the height follows: the Apply button sits at the right end of the tab row.
    int need = GetRefPageRect().Height();
    for (int i = 0; i < GetPageCount(); ++i)
        if (const CqnPropertyPage* page = GetPage(i)) need = std::max(need, page->minimumHeight());
    // The difference may be negative, so the sheet also shrinks. If the tallest need is 140 and
    // the area is 120, it grows by 20; if the need is 100 and the area 140, it loses 40.
    const QSize grow(0, need - PageAreaRect().Height());
    if (grow.isNull()) return;
    QRect tab = m_pTabCtrl->geometry();
    // The tab control, the sheet and the frame take the same change in turn; leaving one out would
    // clip the page or leave a gap.
    tab.setSize(tab.size() + grow);
    m_pTabCtrl->setGeometry(tab);
    setFixedSize(size() + grow);
    if (m_pFrame) m_pFrame->setFixedSize(size());
}

void CKPropSheet::ckSelectPageKind(int kind) {
    if (!HasWindow()) return;
    const auto it = std::find(m_aPageKinds.begin(), m_aPageKinds.end(), kind);
    if (it == m_aPageKinds.end()) return;
    // The index among the pages made (kinds without a page were skipped).
    int index = 0;
    // Uses the lookup that never creates a page. For the kinds 10021, 10003, 10011, where 10003
    // has no page, 10011 gets index 1 rather than 2.
    for (auto k = m_aPageKinds.begin(); k != it; ++k)
        if (ckGetPageOfKind(*k)) ++index;
    SetActivePage(index);
}

CKPropPage* CKPropSheet::ckGetPageOfKind(int kind) const {
    for (const PageEntry& e : m_aPageCache)
        if (e.kind == kind) return e.page;
    return nullptr;
}

// ---- the deferred refresh ----

void CKPropSheet::ckStartTimer() {
    // A running timer is not restarted, so several requests in a row lead to one refresh, timed
    // from the first.
    if (m_nTimer == 0) m_nTimer = SetTimer(kRefreshTimer, kRefreshMs);
}

void CKPropSheet::ckStopTimer() {
    if (m_nTimer != 0) KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CKPropSheet::OnCancel() {
    CkPropertySheet::OnCancel();
    // The sheet itself is kept shown and only the frame is hidden, so showing the frame again
    // brings the sheet back with it.
    show();
    if (m_pFrame) m_pFrame->ckShow(0);
}

void CKPropSheet::OnTimer(UINT id) {
    if (id != m_nTimer || m_nTimer == 0) {
        CkPropertySheet::OnTimer(id);
        return;
    }
    // Stopped before the update, which makes the timer one-shot and lets the update request a new
    // refresh.
    ckStopTimer();
    CKPropPage* page = ckGetActivePage();
    if (page && page->ckIsUpdateOnShow()) page->ckUpdatePage(-1);
}

// ---- the sheet message ----

LRESULT CKPropSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSheetMessage) return OnKwmPropSheet(wParam, lParam);
    return CkPropertySheet::WindowProc(message, wParam, lParam);
}

LRESULT CKPropSheet::OnKwmPropSheet(WPARAM wParam, LPARAM lParam) {
    // The high word is the code and the low word its argument: 206629 is 3 * 65536 + 10021, which
    // selects the page of kind 10021.
    const int code = int((wParam >> 16) & 0xFFFF);
    const int arg = int(wParam & 0xFFFF);
    // Answered before the page checks, because the bar depends on a valid operation and the frame,
    // not on an active page.
    if (code == kCodeRBar || code == kCodeRBar2) {
        if (!ckFindValidOpe(lParam) || code == kCodeRBar2) return 0;
        CorRubberBar* bar = m_pFrame ? m_pFrame->ckGetRubberBar() : nullptr;
        // The result holds a QWidget pointer, so the receiver must cast it back to QWidget* before
        // going to the derived class.
        return reinterpret_cast<LRESULT>(static_cast<QWidget*>(bar));
    }
    if (sm_bRebuilding) return 0;
    CKPropPage* page = ckGetActivePage();
    if (!page || !page->m_pOpe) return 0;
    CKOperate* op = page->m_pOpe;
    // A serial names the operation; it must be the active page's and still current.
    if (lParam != 0 && LPARAM(op->ckGetSerial()) != lParam) return 0;
    // Also covers messages sent with serial 0, which skip the comparison above.
    if (ckFindValidOpe(LPARAM(op->ckGetSerial())) != op) return 0;
    switch (code) {
    case kCodeShow:
        if (m_pFrame) m_pFrame->ckShow(arg ? 8 : 0);
        return 1;
    case kCodeRebuild:
        if (m_pFrame) m_pFrame->ckChangeOpe(op->ckGetDoc(), op, 0);
        return 1;
    case kCodeSelect:
        ckSelectPageKind(arg);
        return 1;
    case kCodeRefresh:
        // Argument 0 refreshes now with mode -1, if the page updates on show; 1 refreshes now with
        // mode 0; 2 and 3 both start the timer, since that bit is tested first. An uninitialized
        // operation cancels a waiting refresh.
        if (!op->ckIsInitialized() || (arg == 0 && !page->ckIsUpdateOnShow())) {
            ckStopTimer();
        } else if (arg & 0x2) {
            ckStartTimer();
        } else {
            page->ckUpdatePage((arg & 0x1) ? 0 : -1);
            // The page is now current, so a refresh still waiting on the timer would only repeat
            // the work.
            ckStopTimer();
        }
        return 1;
    case kCodeClick:
        // Acts as a click on the control, and only if the active page has one with that id.
        if (tvui::GetDlgItem(page, arg)) tvui::SendMessage(page, WM_COMMAND, WPARAM(arg), 0);
        return 1;
    case kCodeFocus: {
        // The serial is read before the events run; afterwards neither op nor page may be used, so
        // the operation is looked up again.
        const LPARAM serial = LPARAM(op->ckGetSerial());
        if (!plat::dispatchPendingEvents()) return 0;
        // The events may have ended the operation.
        if (CKOperate* still = ckFindValidOpe(serial)) still->ckSetFocusCtrl(arg, 0);
        return 1;
    }
    default:
        return 1;
    }
}
