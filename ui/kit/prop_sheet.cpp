/*
 * Implements a property sheet: a row of tabs with one page shown below it, and a derived sheet
 * that adds a pin tool bar, Apply and style-load buttons and keyboard handling. Create makes the
 * tab control, takes the reference size from the first page if none is set, and lets OnInitDialog
 * insert the tabs and open the start page. SetActivePage switches pages: it asks the old page for
 * leave, places and shows the new one and then marks its tab. The derived tab control paints its
 * tabs shifted right by the tool bar's width, so its hit test works with the same offset.
 * Repainting the tabs also refreshes the state of the visible buttons.
 */
#include "ui/kit/prop_sheet.h"

#include "db/core/view_base.h"
#include "db/draw/gdi.h"
#include "platform/msgbus.h"
#include "ui/frame/key_vk.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_page.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr UINT VK_ESCAPE = 27;
constexpr int kTabPadding = 6;     // room left and right of a tab's text
constexpr int kRowTop = 2;         // the tabs' top in the tab control
constexpr int kPageMargin = 3;     // between the page frame and the page area
constexpr int kToolTipMax = 79;    // characters of a tool tip (an 80-character buffer)
constexpr int kResStringMax = 256; // characters read of a string resource
constexpr UINT kFocusPattern = 25504;
const char16_t kApplyText[] = u"更新(&G)";
const char16_t kStyLoadText[] = u"読込(&G)";

QColor sys(int index) { return tvui::toQColor(GetSysColor(index)); }

// Removes the mnemonic marks, so that the width of a tab counts only the characters that are
// drawn.
QString plainText(const QString& text) {
    QString t = text;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == u'&') t.remove(i, 1); // "&&" keeps one
    return t;
}

// The first control (next) or the last control (previous) of a page.
void focusPageEnd(CqnPropertyPage* page, bool last) {
    if (page && page->HasWindow()) tvui::SendMessage(page, WM_NEXTDLGCTL, last ? 1 : 0, 0);
}

// Starts at the parent, so a sheet passed in does not find itself; gives null outside a sheet.
CkPropertySheet* sheetOf(const QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sheet = dynamic_cast<CkPropertySheet*>(p)) return sheet;
    return nullptr;
}

// Hands the key events of a sheet's window to its PreTranslateMessage.
class SheetKeyFilter : public QObject {
public:
    explicit SheetKeyFilter(CkPropertySheet* sheet) : m_sheet(sheet) {}
    // The filter is installed on the application and so sees the events of all its objects;
    // PreTranslateMessage picks out the keys meant for its sheet. Returning true stops the
    // delivery of the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return m_sheet->PreTranslateMessage(watched, event) != FALSE;
    }

private:
    CkPropertySheet* m_sheet;
};

} // namespace

// ---- CTabCtrl

CTabCtrl::CTabCtrl(QWidget* parent) : QWidget(parent), CKWnd(this) { setFocusPolicy(Qt::StrongFocus); }

CTabCtrl::~CTabCtrl() = default;

// The position is clamped, so a number that is too large appends. The selection stays on the same
// tab: with tab 0 selected, an insert at 0 moves it to 1. The first tab put into an empty control
// becomes selected.
int CTabCtrl::InsertItem(int item, const QString& text) {
    item = std::clamp(item, 0, GetItemCount());
    m_items.insert(item, text);
    if (m_nCurSel >= item) ++m_nCurSel;
    if (m_nCurSel < 0) m_nCurSel = 0;
    update();
    return item;
}

// The selection moves down when a tab before it goes, or when it would point past the end;
// removing the only tab takes it from 0 to -1. If the selected tab goes from the middle, the
// number stays and the next tab is selected.
BOOL CTabCtrl::DeleteItem(int item) {
    if (item < 0 || item >= GetItemCount()) return FALSE;
    m_items.removeAt(item);
    if (m_nCurSel > item || m_nCurSel >= GetItemCount()) --m_nCurSel;
    update();
    return TRUE;
}

void CTabCtrl::DeleteAllItems() {
    m_items.clear();
    m_nCurSel = -1;
    update();
}

// Moves only the mark on the tabs. Showing the page is the sheet's work, so a user's choice goes
// through SelectTab. Gives the previous index, or -1 for an index out of range.
int CTabCtrl::SetCurSel(int item) {
    if (item < 0 || item >= GetItemCount()) return -1;
    const int previous = m_nCurSel;
    m_nCurSel = item;
    update();
    return previous;
}

// The 10 is a fixed filler, as the tabs take their width from their texts. Without a set height
// the font's height plus 6 is used.
CSize CTabCtrl::GetItemSize() const {
    const int h = m_nItemHeight > 0 ? m_nItemHeight : fontMetrics().height() + 6;
    return CSize(10, h);
}

// Only cy is stored, and 0 or less returns to the height derived from the font.
CSize CTabCtrl::SetItemSize(CSize size) {
    const CSize previous = GetItemSize();
    m_nItemHeight = size.cy;
    update();
    return previous;
}

// Adds up the widths from the left, starting at 2, with 6 pixels of padding on both sides of a
// text. Texts 30 and 40 wide give tabs from 2 to 44 and from 44 to 96. The range check is what
// guarantees that the open loop ends. Positions are without the derived control's offset.
BOOL CTabCtrl::GetItemRect(int item, CRect* rect) const {
    if (item < 0 || item >= GetItemCount() || !rect) return FALSE;
    const int h = GetItemSize().cy;
    int left = 2;
    for (int i = 0;; ++i) {
        const int w = fontMetrics().horizontalAdvance(plainText(m_items[i])) + 2 * kTabPadding;
        if (i == item) {
            *rect = CRect(left, kRowTop, left + w, kRowTop + h);
            return TRUE;
        }
        left += w;
    }
}

int CTabCtrl::RowBottom() const { return kRowTop + GetItemSize().cy; }

// Tests the unshifted rectangles; CkTabCtrl::HitTest corrects the point for its offset.
int CTabCtrl::NativeHitTest(const CPoint& pt) const {
    CRect r;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemRect(i, &r) && r.PtInRect(pt)) return i;
    return -1;
}

int CTabCtrl::HitTest(const CPoint& pt) const { return NativeHitTest(pt); }

// With larger set, a page rectangle grows to that of the tab control, otherwise the reverse. For a
// tab height of 18 the row ends at 20 and the top margin is 23, so a page of 300 x 200 needs a
// control of 306 x 226.
void CTabCtrl::AdjustRect(BOOL larger, CRect* rect) const {
    if (!rect) return;
    const int top = RowBottom() + kPageMargin;
    if (larger)
        rect->InflateRect(kPageMargin, top, kPageMargin, kPageMargin);
    else
        rect->DeflateRect(kPageMargin, top, kPageMargin, kPageMargin);
}

// Goes to the nearest sheet among the parents, because the current page may refuse to be left.
// Without a sheet only the mark moves.
void CTabCtrl::SelectTab(int item) {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* sheet = dynamic_cast<CkPropertySheetVarFont*>(p)) {
            sheet->SetActivePage(item);
            return;
        }
    }
    SetCurSel(item);
}

void CTabCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const int hit = NativeHitTest(CPoint::fromQPoint(e->position().toPoint()));
        if (hit >= 0 && hit != m_nCurSel) SelectTab(hit);
        setFocus(Qt::MouseFocusReason);
    }
    e->accept();
}

// Paints the row's background, the page frame, the unselected tabs and last the selected one,
// which overlaps its neighbours. offset moves the tabs but not the frame.
void CTabCtrl::PaintTabs(QPainter& p, int offset, bool focused) {
    const int w = width(), h = height();
    const QColor face = sys(COLOR_BTNFACE), hilite = sys(COLOR_BTNHIGHLIGHT), shadow = sys(COLOR_BTNSHADOW),
                 frame = sys(COLOR_WINDOWFRAME);
    p.setPen(sys(COLOR_BTNTEXT));
    p.setBackgroundMode(Qt::TransparentMode);
    CRect first;
    // Without tabs an empty rectangle still supplies the bottom of the row, on which the frame is
    // built.
    if (!GetItemRect(0, &first)) first = CRect(2, kRowTop, 2, RowBottom());
    const int rowBottom = first.bottom;
    p.fillRect(QRect(0, 0, w, rowBottom + 1), face);

    CRect sel;
    if (GetItemRect(m_nCurSel, &sel)) {
        sel.OffsetRect(offset, 0);
        // The selected tab is widened by 2 pixels on the left and 1 on the right, so that it lies
        // over its neighbours.
        sel.left -= 2;
        sel.right += 1;
    } else {
        sel = CRect(0, 0, 0, 0);
    }
    // The page frame.
    if (sel.Width() > 0) {
        // The light line under the row is left open below the selected tab, which makes tab and
        // page look like one surface.
        p.fillRect(QRect(0, rowBottom, std::max(sel.left, 0), 1), hilite);
        p.fillRect(QRect(sel.right, rowBottom, std::max(w - sel.right, 0), 1), hilite);
    } else {
        p.fillRect(QRect(0, rowBottom, w, 1), hilite);
    }
    p.fillRect(QRect(0, rowBottom, 1, h - rowBottom), hilite);
    p.fillRect(QRect(w - 2, rowBottom + 1, 1, h - rowBottom - 2), shadow);
    p.fillRect(QRect(1, h - 2, w - 2, 1), shadow);
    p.fillRect(QRect(w - 1, rowBottom, 1, h - rowBottom), frame);
    p.fillRect(QRect(0, h - 1, w, 1), frame);

    auto edges = [&](const CRect& r) {
        p.fillRect(QRect(r.left, r.top + 2, 1, r.Height() - 2), hilite);
        p.fillRect(QRect(r.left + 2, r.top, r.Width() - 4, 1), hilite);
        p.fillRect(QRect(r.left + 1, r.top + 1, 1, 1), hilite);
        p.fillRect(QRect(r.right - 2, r.top + 1, 1, 1), frame);
        p.fillRect(QRect(r.right - 2, r.top + 2, 1, r.Height() - 2), shadow);
        p.fillRect(QRect(r.right - 1, r.top + 2, 1, r.Height() - 2), frame);
    };
    for (int i = 0; i < GetItemCount(); ++i) {
        if (i == m_nCurSel) continue;
        CRect r;
        GetItemRect(i, &r);
        r.OffsetRect(offset, 0);
        // Unselected tabs start 2 pixels lower, so the selected one stands out.
        r.top += 2;
        edges(r);
        p.drawText(r.toQRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic,
                   m_items[i]);
    }
    if (sel.Width() > 0) {
        // One row more than the tab's height fills the opening in the frame line and covers the
        // neighbours' edges under the widened tab.
        p.fillRect(QRect(sel.left, sel.top, sel.Width(), sel.Height() + 1), face);
        edges(sel);
        p.drawText(sel.toQRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic,
                   m_items[m_nCurSel]);
        if (focused) {
            CRect f = sel;
            f.DeflateRect(2, 2);
            const QImage pattern = tvui::LoadResBitmap(kFocusPattern);
            // Without the pattern bitmap no focus mark is drawn.
            if (!pattern.isNull()) {
                const QBrush brush(pattern);
                p.fillRect(QRect(f.left, f.top, f.Width(), 1), brush);
                p.fillRect(QRect(f.left, f.bottom - 1, f.Width(), 1), brush);
                p.fillRect(QRect(f.left, f.top, 1, f.Height()), brush);
                p.fillRect(QRect(f.right - 1, f.top, 1, f.Height()), brush);
            }
        }
    }
}

void CTabCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    PaintTabs(p, 0, hasFocus());
}

// ---- CkPropertySheetVarFont

CkPropertySheetVarFont::CkPropertySheetVarFont(UINT captionId, QWidget* parent, UINT selectPage)
    : QWidget(parent, Qt::Window), CKWnd(this), m_nStartPage(int(selectPage)) {
    tvui::LoadResString(captionId, m_strCaption);
    setWindowTitle(m_strCaption);
    hide();
}

CkPropertySheetVarFont::CkPropertySheetVarFont(const QString& caption, QWidget* parent, UINT selectPage)
    : QWidget(parent, Qt::Window), CKWnd(this), m_strCaption(caption), m_nStartPage(int(selectPage)) {
    setWindowTitle(m_strCaption);
    hide();
}

// Unparents the pages, as ~QWidget would otherwise delete them together with the sheet. The
// QPointer entries of pages that are already gone are null and are skipped.
CkPropertySheetVarFont::~CkPropertySheetVarFont() {
    for (const QPointer<CqnPropertyPage>& page : m_pages) {
        if (page && page->parentWidget() == this) {
            page->hide();
            page->setParent(nullptr);
        }
    }
}

CTabCtrl* CkPropertySheetVarFont::NewTabCtrl() { return new CTabCtrl(this); }

CFont* CkPropertySheetVarFont::GetVarFont() { return nullptr; }

// Can succeed once per sheet. The order is fixed: BuildPropPageArray fills the reference rectangle
// that OnInitDialog lays out from, and m_bCreated must be set before OnInitDialog because
// SetActivePage refuses to work without it.
BOOL CkPropertySheetVarFont::Create(QWidget* parent, DWORD style) {
    if (m_bCreated) return FALSE;
    if (style & kStyleChild)
        setParent(parent, Qt::Widget);
    else
        setParent(parent, tvui::kDialogWindowFlags);
    setWindowTitle(m_strCaption);
    m_pTabCtrl = NewTabCtrl();
    m_pTabCtrl->setParent(this);
    tvui::SetDlgCtrlID(m_pTabCtrl, kTabCtrlId);
    BuildPropPageArray();
    m_bCreated = true;
    m_nEndCode = 0;
    OnInitDialog();
    if (style & WS_VISIBLE) show();
    return TRUE;
}

// The font is settled first, because PreparePage applies it before the page is created and the
// first page's size then becomes the reference for the whole sheet. A face name or a reference
// rectangle set earlier is kept.
void CkPropertySheetVarFont::BuildPropPageArray() {
    if (m_strFaceName.isEmpty()) {
        if (CFont* font = GetVarFont()) {
            m_strFaceName = font->font().family();
            // Qt accepts only point sizes above 0, hence the lower bound of 1.
            m_nPointSize = std::max(1, CqnDialog::VarFontPointSize(font->font(), logicalDpiY()));
        }
    }
    if (m_rcRefPage.IsRectEmpty() && !m_pages.isEmpty() && m_pages.first()) {
        PreparePage(m_pages.first());
        m_rcRefPage = CRect(0, 0, m_pages.first()->width(), m_pages.first()->height());
    }
}

// Returns at once for a page that already has its window in this sheet, so SetActivePage can call
// it on each switch and pages are created only when needed. The page stays hidden until
// SetActivePage shows it.
void CkPropertySheetVarFont::PreparePage(CqnPropertyPage* page) {
    if (!page) return;
    if (page->HasWindow() && page->parentWidget() == this) return;
    if (!m_strFaceName.isEmpty()) {
        QFont font(m_strFaceName);
        font.setPointSize(m_nPointSize);
        page->setFont(font);
    }
    page->hide();
    page->CreatePage(this);
    page->hide();
}

BOOL CkPropertySheetVarFont::OnInitDialog() {
    if (CFont* font = GetVarFont()) setFont(font->font());
    for (int i = 0; i < GetPageCount(); ++i)
        m_pTabCtrl->InsertItem(i, m_pages[i] ? m_pages[i]->GetCaption() : QString());
    // Must come before AdjustRect, since the height of the tab row follows this font.
    if (CFont* font = GetVarFont()) m_pTabCtrl->setFont(font->font());
    CRect r = m_rcRefPage;
    m_pTabCtrl->AdjustRect(TRUE, &r);
    m_pTabCtrl->setGeometry(7, 7, r.Width(), r.Height());
    // Leaves 7 pixels on each side: a tab control of 306 x 226 gives a sheet of 320 x 240.
    setFixedSize(r.Width() + 14, r.Height() + 14);
    // A start page out of range is moved to the nearest page.
    if (GetPageCount() > 0) SetActivePage(std::clamp(m_nStartPage, 0, GetPageCount() - 1));
    return TRUE;
}

// In the sheet's coordinates; empty before Create.
CRect CkPropertySheetVarFont::PageAreaRect() const {
    if (!m_pTabCtrl) return CRect();
    CRect r = CRect::fromQRect(m_pTabCtrl->geometry());
    m_pTabCtrl->AdjustRect(FALSE, &r);
    return r;
}

// Before Create the page is only listed, and OnInitDialog inserts its tab later. Afterwards it is
// created and gets its tab at once, and it is opened if no page is active.
void CkPropertySheetVarFont::AddPage(CqnPropertyPage* page) {
    if (!page) return;
    m_pages.append(page);
    if (!m_bCreated) return;
    PreparePage(page);
    m_pTabCtrl->InsertItem(GetPageCount() - 1, page->GetCaption());
    if (m_nActive < 0) SetActivePage(0);
}

// Releases the page without deleting it. If a page before the active one goes, only the active
// index shifts. If the active one goes, the page that moved into its place opens, or the last one:
// removing page 2 of 0 to 2 opens page 1.
void CkPropertySheetVarFont::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    const QPointer<CqnPropertyPage> page = m_pages.takeAt(index);
    if (page && page->parentWidget() == this) {
        page->hide();
        page->setParent(nullptr);
    }
    if (m_pTabCtrl) m_pTabCtrl->DeleteItem(index);
    if (index < m_nActive) {
        --m_nActive;
    } else if (index == m_nActive) {
        // Cleared first, so that SetActivePage does not take the page now at this index for the
        // one being left.
        m_nActive = -1;
        if (GetPageCount() > 0) SetActivePage(std::min(index, GetPageCount() - 1));
    }
}

// A page that is not in the sheet gives index -1, which the other overload ignores.
void CkPropertySheetVarFont::RemovePage(CqnPropertyPage* page) { RemovePage(GetPageIndex(page)); }

CqnPropertyPage* CkPropertySheetVarFont::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[index].data() : nullptr;
}

int CkPropertySheetVarFont::GetPageIndex(const CqnPropertyPage* page) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i] == page) return i;
    return -1;
}

// Gives FALSE for a bad index, before Create, or when the current page's OnKillActive refuses, and
// in these cases the active page and the tab stay as they were. A page already shown gives TRUE
// without any call to the pages. Otherwise the new page is in place and visible before its
// OnSetActive runs.
BOOL CkPropertySheetVarFont::SetActivePage(int index) {
    CqnPropertyPage* next = GetPage(index);
    if (!next || !m_bCreated) return FALSE;
    CqnPropertyPage* current = GetActivePage();
    if (current == next && next->isVisibleTo(this)) return TRUE;
    if (current && current->HasWindow() && !current->OnKillActive()) return FALSE;
    const QWidget* focus = QApplication::focusWidget();
    // Must be read before the old page is hidden, because hiding takes the focus away from its
    // controls. The focus then goes to the tabs below.
    const bool focusInPage = current && focus && current->isAncestorOf(focus);
    PreparePage(next);
    next->setGeometry(PageAreaRect().toQRect());
    if (current && current != next) current->hide();
    m_nActive = index;
    next->show();
    next->raise();
    m_pTabCtrl->SetCurSel(index);
    next->OnSetActive();
    if (focusInPage) m_pTabCtrl->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

BOOL CkPropertySheetVarFont::SetActivePage(CqnPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

// Only pages that have a window are told to reset; those never opened have nothing to undo. The
// sheet is hidden and not destroyed.
void CkPropertySheetVarFont::OnCancel() {
    for (const QPointer<CqnPropertyPage>& page : m_pages)
        if (page && page->HasWindow()) page->OnReset();
    m_nEndCode = IDCANCEL;
    hide();
}

BOOL CkPropertySheetVarFont::OnCommand(UINT id, UINT code, QWidget* control) {
    // A null control is accepted with any code, so cancel can also come from elsewhere than a
    // button.
    if (id == UINT(IDCANCEL) && (code == BN_CLICKED || !control)) {
        OnCancel();
        return TRUE;
    }
    return CKWnd::OnCommand(id, code, control);
}

LRESULT CkPropertySheetVarFont::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_GETTABCONTROL:
        // The value is the address as a QWidget, so a receiver must cast it back to QWidget*
        // first; CTabCtrl has a second base class.
        return reinterpret_cast<LRESULT>(static_cast<QWidget*>(m_pTabCtrl));
    case PSM_ADDPAGE:
        // lParam must hold a CqnPropertyPage*, as nothing checks it here.
        AddPage(reinterpret_cast<CqnPropertyPage*>(lParam));
        return TRUE;
    default:
        return CKWnd::WindowProc(message, wParam, lParam);
    }
}

// Handles Escape and Ctrl+Tab and gives TRUE when the key is used up. A disabled cancel button
// blocks Escape with a beep; a missing one does not.
BOOL CkPropertySheetVarFont::SheetKey(QKeyEvent* e) {
    if (e->type() != QEvent::KeyPress) return FALSE;
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* cancel = tvui::GetDlgItem(this, IDCANCEL);
        if (cancel && !cancel->isEnabled()) {
            QApplication::beep();
            return TRUE;
        }
        WindowProc(WM_COMMAND, MAKELONG(WORD(IDCANCEL), WORD(BN_CLICKED)), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && (e->modifiers() & Qt::ControlModifier)) {
        const int n = GetPageCount();
        if (n > 0) {
            const int step = (e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier)) ? -1 : 1;
            // Adding n before the second modulo keeps the result from being negative: back from
            // page 0 of 3 gives (-1 + 3) % 3 = 2.
            SetActivePage(((m_nActive + step) % n + n) % n);
        }
        return TRUE;
    }
    return FALSE;
}

void CkPropertySheetVarFont::keyPressEvent(QKeyEvent* e) {
    if (SheetKey(e))
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

// ---- CkPropertySheet

int CkPropertySheet::sm_PinOn = 0;

// The buttons start without a parent and get one in OnInitDialog. The methods that show, enable or
// query them take the missing parent as a sign that the sheet is not set up yet.
CkPropertySheet::CkPropertySheet(UINT captionId, QWidget* parent, UINT selectPage)
    : CkPropertySheetVarFont(captionId, parent, selectPage), m_pApply(new CqnButtonEx(nullptr)),
      m_pStyLoad(new CqnButtonEx(nullptr)) {}

CkPropertySheet::CkPropertySheet(const QString& caption, QWidget* parent, UINT selectPage)
    : CkPropertySheetVarFont(caption, parent, selectPage), m_pApply(new CqnButtonEx(nullptr)),
      m_pStyLoad(new CqnButtonEx(nullptr)) {}

// The filter goes first, as it calls back into this sheet. The buttons need an explicit delete
// because they have no parent if Create never ran; where they have one, deleting a child also
// takes it off the parent's list.
CkPropertySheet::~CkPropertySheet() {
    if (m_pKeyFilter && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(m_pKeyFilter.get());
    delete m_pToolBar;
    delete m_pApply;
    delete m_pStyLoad;
}

CTabCtrl* CkPropertySheet::NewTabCtrl() { return new CkTabCtrl(this); }

CkTabCtrl* CkPropertySheet::GetKTabCtrl() const { return dynamic_cast<CkTabCtrl*>(m_pTabCtrl); }

CFont* CkPropertySheet::GetVarFont() { return _UiGdiSetIfValid(); }

// The probe image only tests that the pin picture can be loaded; without it the sheet goes on with
// no tool bar. m_pToolBar is set before UpdatePinBitmap, which does nothing while it is null.
BOOL CkPropertySheet::CreateToolBar() {
    auto* bar = new CkTabToolBar(this);
    QImage probe;
    if (!CKLoadSysColorBitmap(probe, PinBitmapId())) {
        delete bar;
        m_pToolBar = nullptr;
        return FALSE;
    }
    m_pToolBar = bar;
    UpdatePinBitmap();
    return TRUE;
}

// Runs the base layout first and then lays out again with narrower margins. With a tab height of
// 19 a page of 300 x 200 gives a tab control of 306 x 227 and a sheet of 312 x 231.
BOOL CkPropertySheet::OnInitDialog() {
    CkPropertySheetVarFont::OnInitDialog();
    CreateToolBar();
    CkTabCtrl* tab = GetKTabCtrl();
    // Has to come before AdjustRect, because it can raise the tabs' height.
    if (tab && m_pToolBar) tab->AttachToolBar(m_pToolBar);
    // The tab control sized to the page rectangle, the sheet round it.
    CRect page = m_rcRefPage;
    if (page.IsRectEmpty() && GetPage(0)) page = CRect(0, 0, GetPage(0)->width(), GetPage(0)->height());
    CRect r = page;
    m_pTabCtrl->AdjustRect(TRUE, &r);
    m_pTabCtrl->setGeometry(3, 2, r.Width(), r.Height());
    setFixedSize(r.Width() + 6, r.Height() + 4);
    if (m_pToolBar) {
        m_pToolBar->move(3, 2);
        m_pToolBar->raise();
    }
    // Escape closes the sheet as cancel.
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(0, 0, 10, 10);
    // The button is never shown, but SheetKey looks it up by this id, and its enabled state
    // decides whether Escape works.
    tvui::SetDlgCtrlID(cancel, IDCANCEL);
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->hide();
    // The Apply and style-load buttons at the right end of the first tab's row.
    QFont font = this->font();
    if (CFont* shared = GetVarFont()) font = shared->font();
    const int width = QFontMetrics(font).horizontalAdvance(QString::fromUtf16(kApplyText)) + 12;
    CRect first;
    if (!m_pTabCtrl->GetItemRect(0, &first)) first = CRect(0, 2, 0, m_pTabCtrl->RowBottom());
    const CRect area = PageAreaRect();
    // Both buttons get this same place, flush with the right edge of the page area and as wide as
    // the Apply text plus 12, so they are meant to be shown one at a time.
    const QRect place(area.right - width, m_pTabCtrl->y() + first.top, width, first.Height());
    const struct {
        CqnButtonEx* button;
        const char16_t* text;
        UINT id;
    } buttons[] = {{m_pApply, kApplyText, ID_KPS_APPLY}, {m_pStyLoad, kStyLoadText, ID_KPS_STYLOAD}};
    for (const auto& b : buttons) {
        b.button->setParent(this);
        b.button->setText(QString::fromUtf16(b.text));
        b.button->setFont(font);
        b.button->setGeometry(place);
        tvui::SetDlgCtrlID(b.button, int(b.id));
        QString tip;
        if (OnToolTipText(b.id, tip)) b.button->setToolTip(tip);
        b.button->hide();
    }
    // The base layout placed the active page for its wider margins, so it is moved to the new
    // area.
    if (CqnPropertyPage* active = GetActivePage()) active->setGeometry(PageAreaRect().toQRect());
    // Keys go to the child with the focus and not to the sheet, so the filter sits on the
    // application.
    if (!m_pKeyFilter && QCoreApplication::instance()) {
        m_pKeyFilter = std::make_unique<SheetKeyFilter>(this);
        QCoreApplication::instance()->installEventFilter(m_pKeyFilter.get());
    }
    return TRUE;
}

// Offers a key first to the main frame, whose non-zero answer ends the matter, and then, for a
// press, to SheetKey. Keys for widgets outside this sheet and keys without a virtual key code pass
// through untouched.
BOOL CkPropertySheet::PreTranslateMessage(QObject* target, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return FALSE;
    if (!target || !target->isWidgetType()) return FALSE;
    auto* w = static_cast<QWidget*>(target);
    if (w != this && !isAncestorOf(w)) return FALSE;
    // Key events pass on to the parents: only the first receiver decides.
    QWidget* focus = w->window()->focusWidget();
    if (w != (focus ? focus : w->window())) return FALSE;
    auto* key = static_cast<QKeyEvent*>(event);
    const UINT vk = tvui::qtToVirtualKey(Qt::Key(key->key()), key->modifiers());
    if (vk == 0) return FALSE;
    LPARAM flags = event->type() == QEvent::KeyRelease ? kKeyUp : 0;
    if (key->modifiers() & Qt::ShiftModifier) flags |= kKeyShift;
    if (key->modifiers() & Qt::ControlModifier) flags |= kKeyCtrl;
    if (key->modifiers() & Qt::AltModifier) flags |= kKeyAlt;
    if (plat::sendToMainFrame({kKeyMessage, vk, flags}) != 0) return TRUE;
    if (vk == VK_ESCAPE)
        if (auto* view = dynamic_cast<QWidget*>(CZilViewBase::_ckGetActiveViewBase()))
            tvui::PostMessage(view, WM_CHAR, VK_ESCAPE, 0);
    if (event->type() == QEvent::KeyPress && SheetKey(key)) return TRUE;
    return FALSE;
}

// sm_PinOn is static and holds for all sheets; it takes precedence over the temporary pin, which
// belongs to this sheet.
UINT CkPropertySheet::PinBitmapId() const {
    if (sm_PinOn) return IDB_KPS_PIN_ON;
    return m_nPinTemp ? IDB_KPS_PIN_TEMP : IDB_KPS_PIN_OFF;
}

void CkPropertySheet::UpdatePinBitmap() {
    if (!m_pToolBar) return;
    m_pToolBar->SetPinBitmap(PinBitmapId());
    m_pToolBar->OnUpdateCmdUI();
    m_pToolBar->repaint();
}

void CkPropertySheet::DoPin() {
    sm_PinOn = sm_PinOn ? 0 : 1;
    UpdatePinBitmap();
}

// Returns early when nothing changes, which saves loading the bitmap again. Deactivating the
// window calls this with FALSE.
void CkPropertySheet::SetPinOnTemp(BOOL on) {
    const int temp = on ? 1 : 0;
    if (temp == m_nPinTemp) return;
    m_nPinTemp = temp;
    UpdatePinBitmap();
}

// OnApplyFinish runs once after all the OnApply calls, on the last page, even if that page wants
// no Apply button itself.
void CkPropertySheet::DoApply() {
    for (const QPointer<CqnPropertyPage>& page : m_pages)
        if (page && page->ckIsNeedApplyButton()) page->OnApply();
    if (!m_pages.isEmpty() && m_pages.last()) m_pages.last()->OnApplyFinish();
}

void CkPropertySheet::DoHelp() {}

void CkPropertySheet::DoStyLoad() {
    if (CqnPropertyPage* page = GetActivePage()) page->OnStyleLoad();
}

// The button is enabled if at least one page both needs it and allows it; apply chooses which pair
// of questions is asked. So one willing page is enough, whichever page is active.
void CkPropertySheet::ShowButton(CqnButtonEx* button, BOOL show, bool apply) {
    if (!button || !button->parentWidget()) return;
    if (!show) {
        button->hide();
        return;
    }
    bool enable = false;
    for (const QPointer<CqnPropertyPage>& page : m_pages) {
        if (!page) continue;
        if (apply ? (page->ckIsNeedApplyButton() && page->ckIsEnableApplyButton())
                  : (page->ckIsNeedStyLoadButton() && page->ckIsEnableStyLoadButton()))
            enable = true;
    }
    // isHidden looks at the button's own flag, so the test also holds while the whole sheet is
    // hidden.
    if (button->isHidden()) {
        button->raise();
        button->show();
    } else {
        button->update();
    }
    // RefreshButtons comes here on each repaint of the tabs, so the state is set only when it
    // differs.
    if (button->isEnabled() != enable) button->setEnabled(enable);
}

void CkPropertySheet::ShowApplyButton(BOOL show) { ShowButton(m_pApply, show, true); }
void CkPropertySheet::ShowStyLoadButton(BOOL show) { ShowButton(m_pStyLoad, show, false); }

// The setting lasts until the next RefreshButtons, which works out the state of a visible button
// from the pages again.
void CkPropertySheet::EnableApplyButton(BOOL enable) {
    if (m_pApply && m_pApply->parentWidget()) m_pApply->setEnabled(enable != 0);
}

void CkPropertySheet::EnableStyLoadButton(BOOL enable) {
    if (m_pStyLoad && m_pStyLoad->parentWidget()) m_pStyLoad->setEnabled(enable != 0);
}

BOOL CkPropertySheet::IsApplyButtonVisible() const {
    return m_pApply && m_pApply->parentWidget() && !m_pApply->isHidden() ? TRUE : FALSE;
}

BOOL CkPropertySheet::IsApplyButtonValid() const {
    return IsApplyButtonVisible() && m_pApply->isEnabled() ? TRUE : FALSE;
}

BOOL CkPropertySheet::IsStyLoadButtonVisible() const {
    return m_pStyLoad && m_pStyLoad->parentWidget() && !m_pStyLoad->isHidden() ? TRUE : FALSE;
}

BOOL CkPropertySheet::IsStyLoadButtonValid() const {
    return IsStyLoadButtonVisible() && m_pStyLoad->isEnabled() ? TRUE : FALSE;
}

// Updates the state of the buttons already shown; a hidden one stays hidden.
void CkPropertySheet::RefreshButtons() {
    if (IsApplyButtonVisible()) ShowApplyButton(TRUE);
    if (IsStyLoadButtonVisible()) ShowStyLoadButton(TRUE);
}

// The tip is what follows the first line feed of the resource string: "Pin\nKeep open" gives "Keep
// open". Without a line feed the result is FALSE and tip is left alone. The cut to 256 characters
// comes before the search, so a later line feed is not found.
BOOL CkPropertySheet::OnToolTipText(UINT id, QString& tip) {
    QString text;
    if (!tvui::LoadResString(id, text)) return FALSE;
    text.truncate(kResStringMax);
    const qsizetype lf = text.indexOf(u'\n');
    if (lf < 0) return FALSE;
    tip = text.mid(lf + 1).left(kToolTipMax);
    return TRUE;
}

// An update call must bring a cmdUI and a command must not; other combinations and ids go to the
// base class.
BOOL CkPropertySheet::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (code == CN_UPDATE_COMMAND_UI && cmdUI) {
        switch (id) {
        case ID_KPS_PIN:
            cmdUI->Enable(TRUE);
            cmdUI->SetCheck(ckIsKpsPinDown() ? 1 : 0);
            return TRUE;
        case ID_KPS_APPLY:
        case ID_KPS_STYLOAD:
            cmdUI->Enable(TRUE);
            return TRUE;
        default:
            break;
        }
    } else if (code == CN_COMMAND && !cmdUI) {
        switch (id) {
        case ID_KPS_PIN:
            DoPin();
            return TRUE;
        case ID_KPS_APPLY:
            DoApply();
            return TRUE;
        case ID_KPS_HELP:
            DoHelp();
            return TRUE;
        case ID_KPS_STYLOAD:
            DoStyLoad();
            return TRUE;
        default:
            break;
        }
    }
    return CkPropertySheetVarFont::OnCmdMsg(id, code, cmdUI);
}

// Losing the activation ends the temporary pin. WM_ACTIVATE stops here and does not reach the base
// class.
LRESULT CkPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE) {
        if (LOWORD(DWORD(wParam)) == WA_INACTIVE) SetPinOnTemp(FALSE);
        return 0;
    }
    return CkPropertySheetVarFont::WindowProc(message, wParam, lParam);
}

bool CkPropertySheet::event(QEvent* e) {
    // Turns Qt's event into the message, so that one place in WindowProc handles both.
    if (e->type() == QEvent::WindowDeactivate) WindowProc(WM_ACTIVATE, WA_INACTIVE, 0);
    return CkPropertySheetVarFont::event(e);
}

void CkPropertySheet::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_pTabCtrl) {
        const QPoint at = m_pTabCtrl->mapFrom(this, e->position().toPoint());
        const int hit = m_pTabCtrl->HitTest(CPoint::fromQPoint(at));
        // Negative results mean no painted tab was hit and are ignored.
        if (hit >= 0) SetActivePage(hit);
    }
    CkPropertySheetVarFont::mousePressEvent(e);
}

// ---- CkTabCtrl

CkTabCtrl::CkTabCtrl(QWidget* parent) : CTabCtrl(parent) {
    // Shift+Tab on one of the two buttons sets the focus to the tabs, and this handler passes it
    // on to the last control of the page. Passing this as the context ends the connection together
    // with the tab control.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now != this) return;
        CkPropertySheet* sheet = Sheet();
        if (!sheet || !old) return;
        if (old == sheet->GetApplyButton() || old == sheet->GetStyLoadButton())
            focusPageEnd(sheet->GetActivePage(), true);
    });
}

// Looks only at the direct parent, so the tab control has to be a child of the sheet itself.
CkPropertySheet* CkTabCtrl::Sheet() const { return dynamic_cast<CkPropertySheet*>(parentWidget()); }

// Moves the tabs right by the bar's width and makes the row at least one pixel higher than the
// bar: a bar of 24 x 18 gives an offset of 24 and a height of 19 or more. The height is fixed from
// then on and no longer follows the font, so the font must be set earlier.
void CkTabCtrl::AttachToolBar(QWidget* toolBar) {
    m_pToolBar = toolBar;
    if (!toolBar) return;
    const QPoint at = parentWidget() ? mapTo(parentWidget(), QPoint(0, 0)) : pos();
    toolBar->move(at);
    toolBar->raise();
    m_nOffset = toolBar->width();
    // The size set here is a dummy; the call serves to get the present height back.
    const CSize previous = SetItemSize(CSize(10, 10));
    const int height = previous.cy < toolBar->height() + 1 ? toolBar->height() + 1 : previous.cy;
    SetItemSize(CSize(previous.cx, height));
}

// Gives the tab as painted, -1 for no tab, and -2 where only the unshifted rectangle lies. With an
// offset of 24, a first tab from 2 to 44 is painted from 26 to 68, so x = 10 gives -2.
int CkTabCtrl::HitTest(const CPoint& pt) const {
    const int shifted = NativeHitTest(CPoint(pt.x - m_nOffset, pt.y));
    if (shifted >= 0) return shifted;
    return NativeHitTest(pt) < 0 ? -1 : -2;
}

CRect CkTabCtrl::PaintedItemRect(int item) const {
    CRect r;
    if (!GetItemRect(item, &r)) return CRect();
    r.OffsetRect(m_nOffset, 0);
    return r;
}

LRESULT CkTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTTAB;
    return CTabCtrl::WindowProc(message, wParam, lParam);
}

void CkTabCtrl::paintEvent(QPaintEvent*) {
    if (m_pToolBar && parentWidget() && m_pToolBar->parentWidget() == parentWidget()) {
        m_pToolBar->move(3, 2);
        m_pToolBar->raise();
    }
    QPainter p(this);
    QFont f = font();
    // The shared font comes first, then the active page's, then the control's own.
    if (CFont* shared = _UiGdiSetIfValid())
        f = shared->font();
    else if (CkPropertySheet* sheet = Sheet(); sheet && sheet->GetActivePage())
        f = sheet->GetActivePage()->font();
    p.setFont(f);
    PaintTabs(p, m_nOffset, hasFocus());
    // The painter is finished before RefreshButtons touches other widgets.
    p.end();
    if (CkPropertySheet* sheet = Sheet()) sheet->RefreshButtons();
}

void CkTabCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const int hit = HitTest(CPoint::fromQPoint(e->position().toPoint()));
    // Swallowed, since the base class tests without the offset and would select a tab that is not
    // painted there.
    if (hit == -2) {
        e->accept();
        return;
    }
    // The base class finds no tab here either and just takes the focus.
    if (hit == -1) {
        CTabCtrl::mousePressEvent(e);
        return;
    }
    // With the focus already on the tabs, SetActivePage finds none in the old page that it would
    // have to move.
    setFocus(Qt::MouseFocusReason);
    if (CkPropertySheet* sheet = Sheet())
        sheet->SetActivePage(hit);
    else
        SetCurSel(hit);
    e->accept();
}

// Wraps at both ends: from the last of four pages a step of 1 leads to page 0.
void CkTabCtrl::StepPage(int step) {
    CkPropertySheet* sheet = Sheet();
    if (!sheet || sheet->GetPageCount() == 0) return;
    const int n = sheet->GetPageCount();
    sheet->SetActivePage(((sheet->GetActiveIndex() + step) % n + n) % n);
}

// Tab goes to a usable Apply button, then to a usable style-load button, and else into the page.
// shift matters only for the page, where it picks the last control and not the first.
void CkTabCtrl::OnTab(bool shift) {
    CkPropertySheet* sheet = Sheet();
    if (!sheet) return;
    if (sheet->IsApplyButtonValid())
        sheet->GetApplyButton()->setFocus(Qt::TabFocusReason);
    else if (sheet->IsStyLoadButtonValid())
        sheet->GetStyLoadButton()->setFocus(Qt::TabFocusReason);
    else
        focusPageEnd(sheet->GetActivePage(), shift);
}

void CkTabCtrl::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
        StepPage(-1);
        e->accept();
        return;
    case Qt::Key_Right:
        StepPage(1);
        e->accept();
        return;
    default:
        CTabCtrl::keyPressEvent(e);
    }
}

// Tab is caught here because QWidget::event uses it to move the focus before keyPressEvent sees
// it. With Ctrl or Alt it is left alone, and Ctrl+Tab switches pages in SheetKey.
bool CkTabCtrl::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            OnTab(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return CTabCtrl::event(e);
}

void CkTabCtrl::focusInEvent(QFocusEvent* e) {
    CTabCtrl::focusInEvent(e);
    // Repaints so that the focus frame on the selected tab appears, and focusOutEvent does the
    // same to remove it.
    update();
}

void CkTabCtrl::focusOutEvent(QFocusEvent* e) {
    CTabCtrl::focusOutEvent(e);
    update();
}

// ---- CkTabToolBar

CkTabToolBar::CkTabToolBar(CkPropertySheet* sheet) : QWidget(sheet), CKWnd(this), m_pSheet(sheet) {
    m_pPin = new QAction(this);
    m_pPin->setCheckable(true);
    tvui::SetDlgCtrlID(m_pPin, int(CkPropertySheet::ID_KPS_PIN));
    QString text, tip;
    // The part before the line feed is the status tip, the part after it the tool tip.
    if (tvui::LoadResString(CkPropertySheet::ID_KPS_PIN, text)) m_pPin->setStatusTip(text.section(u'\n', 0, 0));
    if (CkPropertySheet::OnToolTipText(CkPropertySheet::ID_KPS_PIN, tip)) m_pPin->setToolTip(tip);
    m_pButton = new QToolButton(this);
    m_pButton->setDefaultAction(m_pPin);
    m_pButton->setAutoRaise(true);
    m_pButton->setIconSize(QSize(16, 12));
    m_pButton->setFocusPolicy(Qt::NoFocus);
    m_pButton->setGeometry(0, 0, 24, 18);
    setFixedSize(24, 18);
    // A click flips the action's own check mark; OnUpdateCmdUI later sets it again from the
    // sheet's state, which is the one that counts.
    QObject::connect(m_pPin, &QAction::triggered, this,
                     [this] { m_pSheet->OnCommand(CkPropertySheet::ID_KPS_PIN, 0, nullptr); });
    // Refreshes the pin whenever the event loop runs out of work and is about to wait.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (isVisible()) OnUpdateCmdUI();
        });
}

CkTabToolBar::~CkTabToolBar() = default;

// If the picture cannot be loaded, the old one and its id stay in place.
void CkTabToolBar::SetPinBitmap(UINT bitmapId) {
    QImage image;
    if (!CKLoadSysColorBitmap(image, bitmapId)) return;
    m_nBitmap = bitmapId;
    m_pPin->setIcon(QIcon(QPixmap::fromImage(image)));
}

void CkTabToolBar::OnUpdateCmdUI() {
    CCmdUI ui(m_pPin, CkPropertySheet::ID_KPS_PIN);
    m_pSheet->OnCmdMsg(CkPropertySheet::ID_KPS_PIN, CN_UPDATE_COMMAND_UI, &ui);
}

// ---- CqnButtonEx

CqnButtonEx::CqnButtonEx(QWidget* parent) : CqnButton(parent) {}

// Tab leads from the button to the page's first control. Shift+Tab goes to the tabs, whose focus
// handler hands it to the page's last control. Outside a sheet the default handling applies.
bool CqnButtonEx::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (CkPropertySheet* sheet = sheetOf(this)) {
                if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier))
                    sheet->GetTabControl()->setFocus(Qt::BacktabFocusReason);
                else
                    focusPageEnd(sheet->GetActivePage(), false);
                return true;
            }
        }
    }
    return CqnButton::event(e);
}
