/*
 * Implements a report list with a header and, on top of it, a list whose cells can be edited,
 * ticked, coloured and dragged to another row. One text editor and one colour combo are created
 * when first needed and placed over the cell whose row and column the list remembers. They pass
 * Tab, Enter and focus loss back to the list, which stores the value, hides them and notifies the
 * parent. Check states and colours lie in per-column vectors beside the rows, so inserting and
 * deleting must shift both. Painting posts a visible editor a check that closes it once its cell
 * has moved.
 */
#include "ui/kit/edit_list.h"

#include "db/draw/mcolor.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_create.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/qn_page.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// GetColumnCount stops at this number, so columns beyond it are neither drawn by CkEditListCtrl
// nor editable.
constexpr int kMaxColumns = 100;
constexpr int kEditorId = 100;
constexpr UINT kCheckBitmap = 30996, kRowDragCursor = 27350;

QColor qcEditList(COLORREF c) { return tvui::toQColor(c); }

// Takes the colour from the shared settings object when there is one, otherwise the system colour
// with the fallback index.
COLORREF sharedColourEditList(COLORREF CqnUiGdiSet::*member, int fallback) {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    return set ? set->*member : GetSysColor(fallback);
}

// Packs a cell into one parameter: row 3, column 2 gives 196610. The receiver gets the column from
// the low 16 bits and the row from the rest.
LPARAM cellParam(int row, int col) { return LPARAM(row) * 65536 + col; }

// The palette colour of a palette number.
COLORREF paletteRgb(int colour) { return MCOLOR(colour).Rgb(0); }

// Posts a left button event to the widget at the point.
void postMouse(QWidget* w, QEvent::Type type, const QPoint& at) {
    // Qt's buttons value lists what is still held after the event, so a release of the only button
    // reports none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The event queue takes ownership of the event and delivers it once control is back in the
    // event loop.
    QCoreApplication::postEvent(w, new QMouseEvent(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                                                   buttons, Qt::NoModifier));
}

} // namespace

// ---- CListCtrl

CListCtrl::CListCtrl(QWidget* parent) : QWidget(parent), CKWnd(this) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole client area itself.
    setAutoFillBackground(false);
}

CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!parent) return FALSE;
    m_dwStyle = style;
    return tvui::CreateChildCtrl(this, style, rect, parent, id);
}

// Out-of-range positions are clamped and the position used is returned: 9 in a list of three
// columns gives 3.
int CListCtrl::InsertColumn(int col, const QString& heading, int format, int width) {
    col = std::clamp(col, 0, GetHeaderCount());
    m_columns.insert(m_columns.begin() + col, Column{heading, format, width});
    // Each row gets an empty cell at the same place, so the texts to the right stay under their
    // headings; the min covers rows that hold fewer cells than the header.
    for (Row& r : m_rows) {
        r.texts.insert(std::min<qsizetype>(col, r.texts.size()), QString());
        r.images.insert(r.images.begin() + std::min<size_t>(size_t(col), r.images.size()), 0);
    }
    update();
    return col;
}

BOOL CListCtrl::DeleteColumn(int col) {
    if (col < 0 || col >= GetHeaderCount()) return FALSE;
    m_columns.erase(m_columns.begin() + col);
    for (Row& r : m_rows) {
        if (col < r.texts.size()) r.texts.removeAt(col);
        if (size_t(col) < r.images.size()) r.images.erase(r.images.begin() + col);
    }
    update();
    return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const { return col >= 0 && col < GetHeaderCount() ? m_columns[col].width : 0; }

BOOL CListCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= GetHeaderCount()) return FALSE;
    m_columns[col].width = width;
    update();
    return TRUE;
}

int CListCtrl::GetColumnFormat(int col) const {
    return col >= 0 && col < GetHeaderCount() ? m_columns[col].format : LVCFMT_LEFT;
}

int CListCtrl::InsertItem(int row, const QString& text, int image) {
    row = std::clamp(row, 0, GetItemCount());
    Row r;
    // At least one cell exists even before any column does, so index 0 below is valid.
    r.texts.resize(std::max(1, GetHeaderCount()));
    r.texts[0] = text;
    r.images.assign(r.texts.size(), 0);
    r.images[0] = image;
    m_rows.insert(m_rows.begin() + row, r);
    update();
    return row;
}

BOOL CListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) return FALSE;
    m_rows.erase(m_rows.begin() + row);
    // Keeps the first shown row inside the list; the inner max gives clamp a valid range when the
    // last row has gone.
    m_nTop = std::clamp(m_nTop, 0, std::max(0, GetItemCount() - 1));
    update();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    m_rows.clear();
    m_nTop = 0;
    update();
    return TRUE;
}

QString CListCtrl::GetItemText(int row, int col) const {
    if (row < 0 || row >= GetItemCount() || col < 0 || col >= m_rows[row].texts.size()) return QString();
    return m_rows[row].texts[col];
}

BOOL CListCtrl::SetItemText(int row, int col, const QString& text) {
    // Column 0 is accepted without any header, matching the one cell InsertItem creates.
    if (row < 0 || row >= GetItemCount() || col < 0 || col >= std::max(1, GetHeaderCount())) return FALSE;
    Row& r = m_rows[row];
    if (col >= r.texts.size()) r.texts.resize(col + 1);
    r.texts[col] = text;
    RedrawItems(row, row);
    return TRUE;
}

int CListCtrl::GetItemImage(int row, int col) const {
    if (row < 0 || row >= GetItemCount() || col < 0 || size_t(col) >= m_rows[row].images.size()) return 0;
    return m_rows[row].images[col];
}

BOOL CListCtrl::SetItemImage(int row, int col, int image) {
    if (row < 0 || row >= GetItemCount() || col < 0 || col >= std::max(1, GetHeaderCount())) return FALSE;
    Row& r = m_rows[row];
    if (size_t(col) >= r.images.size()) r.images.resize(col + 1, 0);
    r.images[col] = image;
    RedrawItems(row, row);
    return TRUE;
}

uintptr_t CListCtrl::GetItemData(int row) const { return row >= 0 && row < GetItemCount() ? m_rows[row].data : 0; }

BOOL CListCtrl::SetItemData(int row, uintptr_t data) {
    if (row < 0 || row >= GetItemCount()) return FALSE;
    m_rows[row].data = data;
    return TRUE;
}

UINT CListCtrl::GetItemState(int row, UINT mask) const {
    return row >= 0 && row < GetItemCount() ? m_rows[row].state & mask : 0;
}

// Bits outside mask keep their value, with one exception: selecting a row first clears the
// selected and focused bits of all rows, this one included. A caller that wants the focus bit as
// well has to pass it in both state and mask.
BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask) {
    if (row < 0 || row >= GetItemCount()) return FALSE;
    // One selected row.
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED))
        for (Row& r : m_rows) r.state &= ~(LVIS_SELECTED | LVIS_FOCUSED);
    m_rows[row].state = (m_rows[row].state & ~mask) | (state & mask);
    update();
    return TRUE;
}

int CListCtrl::GetSelectedRow() const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_rows[i].state & LVIS_SELECTED) return i;
    return -1;
}

int CListCtrl::HeaderHeight() const { return fontMetrics().height() + 6; }

// The font decides, unless the first small image is taller: a text height of 13 gives 17, an image
// of 20 raises it to 22. The floor of 16 also lets HitTest, Scroll and GetCountPerPage divide by
// the result.
int CListCtrl::RowHeight() const {
    int h = fontMetrics().height() + 4;
    if (m_pSmallImages && m_nSmallImages > 0) h = std::max(h, m_pSmallImages[0].height() + 2);
    return std::max(h, 16);
}

// Also answers for rows scrolled out of view: with m_nTop at 5, row 4 lies one row height above
// the first visible row, behind the header. Columns of negative width count as 0.
BOOL CListCtrl::GetItemRect(int row, CRect* rect) const {
    if (row < 0 || row >= GetItemCount() || !rect) return FALSE;
    int width = 0;
    for (const Column& c : m_columns) width += std::max(0, c.width);
    const int top = HeaderHeight() + (row - m_nTop) * RowHeight();
    *rect = CRect(-m_nScrollX, top, -m_nScrollX + width, top + RowHeight());
    return TRUE;
}

int CListCtrl::HitTest(const CPoint& pt) const {
    if (pt.y < HeaderHeight()) return -1;
    // The header test above keeps the dividend from being negative. A row past the end is turned
    // down by GetItemRect, a point right of the last column by PtInRect.
    const int row = m_nTop + (pt.y - HeaderHeight()) / RowHeight();
    CRect r;
    if (!GetItemRect(row, &r)) return -1;
    return r.PtInRect(pt) ? row : -1;
}

// A column owns its left edge but not its right one: with widths 50 and 30 and no scrolling, x =
// 50 is column 1 and x = 80 is none. Columns of zero width are never hit.
int CListCtrl::ColumnAt(int x) const {
    int left = -m_nScrollX;
    for (int c = 0; c < GetHeaderCount(); ++c) {
        const int w = std::max(0, m_columns[c].width);
        if (x >= left && x < left + w) return c;
        left += w;
    }
    return -1;
}

// Counts whole rows only: a height of 200 with a header of 19 and rows of 17 gives 10. The minimum
// of 1 keeps EnsureVisible working in a very low window.
int CListCtrl::GetCountPerPage() const { return std::max(1, (height() - HeaderHeight()) / RowHeight()); }

// Scrolls as little as needed. With 10 rows per page and row 0 on top, row 14 moves the top to 5,
// so it becomes the last row shown. partialOK accepts one more row that may be cut off at the
// bottom.
BOOL CListCtrl::EnsureVisible(int row, BOOL partialOK) {
    if (row < 0 || row >= GetItemCount()) return FALSE;
    const int per = GetCountPerPage() + (partialOK ? 1 : 0);
    if (row < m_nTop)
        m_nTop = row;
    else if (row >= m_nTop + per)
        m_nTop = row - per + 1;
    update();
    return TRUE;
}

// Vertical pixels become whole rows, rounded away from zero: with rows of 17, 20 pixels move two
// rows and -5 moves one row back. Both directions are limited, so callers have to read the members
// to learn how far the list really moved.
void CListCtrl::Scroll(CSize size) {
    const int rows = size.cy / RowHeight() + (size.cy % RowHeight() != 0 ? (size.cy > 0 ? 1 : -1) : 0);
    m_nTop = std::clamp(m_nTop + rows, 0, std::max(0, GetItemCount() - 1));
    m_nScrollX = std::max(0, m_nScrollX + int(size.cx));
    update();
}

void CListCtrl::RedrawItems(int first, int last) {
    for (int row = first; row <= last; ++row) {
        CRect r;
        // Uses the client width, because a row's background extends past the last column.
        if (GetItemRect(row, &r)) update(QRect(0, r.top, width(), r.Height()));
    }
}

// Keeps the pointer and copies nothing: the images have to outlive their use by the list or be
// replaced with null first.
void CListCtrl::SetSmallImages(const QImage* images, int count) {
    m_pSmallImages = images;
    m_nSmallImages = images ? count : 0;
    update();
}

void CListCtrl::DrawItem(QPainter* dc, const CRect& rect, int row, UINT state) {
    const bool selected = (state & ODS_SELECTED) != 0;
    // Fills to the right edge of the window, so a selection also covers the space beyond the last
    // column.
    dc->fillRect(QRect(0, rect.top, width(), rect.Height()),
                 qcEditList(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
    dc->setPen(qcEditList(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
    int left = rect.left;
    for (int c = 0; c < GetHeaderCount(); ++c) {
        const int w = std::max(0, m_columns[c].width);
        dc->drawText(QRect(left + 2, rect.top, std::max(0, w - 4), rect.Height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, GetItemText(row, c));
        left += w;
    }
}

void CListCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.fillRect(rect(), palette().color(QPalette::Base));
    // The header.
    const int hh = HeaderHeight();
    p.fillRect(QRect(0, 0, width(), hh), qcEditList(GetSysColor(COLOR_BTNFACE)));
    int left = -m_nScrollX;
    p.setPen(qcEditList(GetSysColor(COLOR_BTNTEXT)));
    for (const Column& c : m_columns) {
        const int w = std::max(0, c.width);
        p.drawText(QRect(left + 4, 0, std::max(0, w - 8), hh), Qt::AlignVCenter | Qt::TextSingleLine, c.heading);
        p.setPen(qcEditList(GetSysColor(COLOR_BTNSHADOW)));
        // The separator takes the last pixel column of its heading; the pen then goes back to the
        // text colour for the next one.
        p.drawLine(left + w - 1, 0, left + w - 1, hh - 1);
        p.setPen(qcEditList(GetSysColor(COLOR_BTNTEXT)));
        left += w;
    }
    p.setPen(qcEditList(GetSysColor(COLOR_BTNSHADOW)));
    p.drawLine(0, hh - 1, width(), hh - 1);
    // The rows.
    p.setClipRect(QRect(0, hh, width(), height() - hh));
    // Starts at the first scrolled-to row and ends at the first one below the window, so the cost
    // depends on the visible rows and not on the list's length. The clip keeps them from painting
    // over the header.
    for (int row = m_nTop; row < GetItemCount(); ++row) {
        CRect r;
        GetItemRect(row, &r);
        if (r.top >= height()) break;
        UINT state = 0;
        if (m_rows[row].state & LVIS_SELECTED) state |= ODS_SELECTED;
        if ((m_rows[row].state & LVIS_FOCUSED) && hasFocus()) state |= ODS_FOCUS;
        if (!isEnabled()) state |= ODS_DISABLED;
        // DrawItem may leave any pen or clip behind; the next row starts from the saved state.
        p.save();
        DrawItem(&p, r, row, state);
        p.restore();
    }
}

void CListCtrl::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    const int row = HitTest(CPoint::fromQPoint(e->position().toPoint()));
    // A press outside the rows leaves the selection as it is.
    if (row >= 0) SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    e->accept();
}

// ---- CItemEdit

CItemEdit::CItemEdit(CkEditListCtrl* list) : CqnEdit(list), m_pList(list) {}

// Caught in event() because QWidget would use Tab to move the focus before keyPressEvent could see
// it. Tab always steps to a neighbouring cell; Enter does so only with QNEDIT_TAB set and
// otherwise just closes the editor.
bool CItemEdit::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Qt delivers Shift+Tab as Key_Backtab, so both keys are tested here.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (tab || enter) {
            if (tab || (GetAttr() & QNEDIT_TAB))
                m_pList->EditNext(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            else
                m_pList->CloseEdit();
            return true;
        }
    }
    return CqnEdit::event(e);
}

void CItemEdit::focusOutEvent(QFocusEvent* e) {
    CqnEdit::focusOutEvent(e);
    // Opening a popup such as the context menu also takes the focus, but the user is still editing
    // then. Any other loss stores the text and closes.
    if (e->reason() != Qt::PopupFocusReason) m_pList->CloseEdit();
}

LRESULT CItemEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The list posts this message while painting; handling it here means that closing happens
    // outside the paint event.
    if (message == KWM_ITEMEDIT_CHECK) {
        m_pList->CheckEditor(this);
        return 0;
    }
    return CqnEdit::WindowProc(message, wParam, lParam);
}

CItemEditJ::CItemEditJ(CkEditListCtrl* list) : CItemEdit(list) { ModifyAttr(QNEDIT_JAPANESE, 0); }

// ---- CItemColorEdit

CItemColorEdit::CItemColorEdit(CkEditListCtrl* list) : CkColorComboBox(list), m_pList(list) {
    // Created with an empty rectangle; EditItemColor gives it its place before showing it.
    Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 0, 0), list, kEditorId);
    setMaxVisibleItems(16);
}

int CItemColorEdit::GetColor() { return GetMColor().Index(0); }

void CItemColorEdit::SetColor(int colour) { SetMColor(MCOLOR(colour)); }

BOOL CItemColorEdit::OnChildNotify(UINT code) {
    if (code != CBN_SELCHANGE) return CkColorComboBox::OnChildNotify(code);
    const int sel = DefGetCurSel();
    if (sel < 0) return FALSE;
    if (int(GetItemData(sel)) == kItemPicker) {
        // Nothing is stored; the focus change that follows leaves the editor open.
        m_bKeepOpen = true;
        return CkColorComboBox::OnChildNotify(code);
    }
    // The base class handles the selection first, and only then is the colour read and passed on
    // to the list.
    const BOOL handled = CkColorComboBox::OnChildNotify(code);
    m_pList->OnColorChosen(GetColor());
    return handled;
}

bool CItemColorEdit::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter) {
            // Both Tab and Enter go to the same column of the next row, or of the previous one
            // with Shift.
            m_pList->ColorEditNext(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return CkColorComboBox::event(e);
}

void CItemColorEdit::focusOutEvent(QFocusEvent* e) {
    CkColorComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason) return;
    // The flag is good for one focus loss only: the one caused by the picker entry is swallowed,
    // the next one closes the editor.
    if (m_bKeepOpen) {
        m_bKeepOpen = false;
        return;
    }
    m_pList->CloseColorEdit();
}

LRESULT CItemColorEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_ITEMEDIT_CHECK) {
        m_pList->CheckEditor(this);
        return 0;
    }
    return CkColorComboBox::WindowProc(message, wParam, lParam);
}

// ---- CkEditListCtrl

CkEditListCtrl::CkEditListCtrl(QWidget* parent) : CListCtrl(parent) {
    m_dwStyle = LVS_REPORT | LVS_OWNERDRAWFIXED;
    // Without tracking, move events come only while a button is held, which is all that row
    // dragging needs.
    setMouseTracking(false);
}

CkEditListCtrl::~CkEditListCtrl() = default;

// LVS_EDITLABELS serves only as a request for editing by double click and is taken out of the
// style before the base class sees it. Report and owner-drawn mode are forced whatever the caller
// passes.
BOOL CkEditListCtrl::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (style & LVS_EDITLABELS) m_bEditDbl = true;
    return CListCtrl::Create((style & ~(LVS_EDITLABELS | LVS_SMALLICON)) | LVS_REPORT | LVS_OWNERDRAWFIXED, rect,
                             parent, id);
}

// Mode 0 edits by double click, and with insert also adds rows that way; mode 1 has check boxes of
// style 1 in column 0 and no editing; any other value has neither. Each call discards the check
// states and the modified flag.
void CkEditListCtrl::SetMode(int mode, BOOL insert) {
    if (mode == 0) {
        m_bEditDbl = true;
        m_bInsertDbl = insert != 0;
        EnableCheck(0, nullptr);
    } else if (mode == 1) {
        m_bEditDbl = m_bInsertDbl = false;
        const BYTE style = 1;
        EnableCheck(1, &style);
    } else {
        m_bEditDbl = m_bInsertDbl = false;
        EnableCheck(0, nullptr);
    }
    m_bModify = false;
}

void CkEditListCtrl::LoadCheckImages() {
    // Loads once; after a failed load the images stay null and the next call tries again.
    if (!m_checkImages[0].isNull()) return;
    const QImage strip = tvui::LoadResBitmap(kCheckBitmap).convertToFormat(QImage::Format_ARGB32);
    // The strip holds three pictures of equal width side by side. A missing bitmap gives width 0,
    // and the loop does not run.
    const int w = strip.width() / 3;
    for (int i = 0; i < 3 && w > 0; ++i) {
        QImage image = strip.copy(i * w, 0, w, strip.height());
        // White becomes transparent, so the row's background shows through.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) image.setPixel(x, y, 0);
        m_checkImages[i] = image;
    }
}

// Copies the styles, so the caller's array may be temporary, and drops all earlier states. Each
// column starts with an empty state vector that grows when SetCheck is called. An array of nothing
// but zeros leaves check mode off.
void CkEditListCtrl::EnableCheck(int count, const BYTE* styles) {
    m_checkStyles.clear();
    m_checks.clear();
    m_bCheckMode = false;
    if (styles && count > 0) {
        m_checkStyles.assign(styles, styles + count);
        m_checks.resize(size_t(count));
        m_bCheckMode = std::any_of(m_checkStyles.begin(), m_checkStyles.end(), [](BYTE s) { return s != 0; });
    }
    if (m_bCheckMode) {
        LoadCheckImages();
        // m_checkImages is a member, so the pointer kept by the base class stays valid as long as
        // the list.
        SetSmallImages(m_checkImages, 3);
    } else {
        SetSmallImages(nullptr, 0);
    }
}

// The result is both the switch and the placement: 0 means no box, 2 a centred one, other values a
// box at the left edge.
int CkEditListCtrl::IsColCheckEnabled(int col) const {
    return col >= 0 && size_t(col) < m_checkStyles.size() ? m_checkStyles[col] : 0;
}

void CkEditListCtrl::EnableColor(int count, const BYTE* flags) {
    m_colorFlags.clear();
    m_colors.clear();
    if (flags && count > 0) {
        // m_colorFlags and m_colors always get the same size, so a column that passes
        // IsColColorEnabled is also a valid index into m_colors.
        m_colorFlags.assign(flags, flags + count);
        m_colors.resize(size_t(count));
    }
    update();
}

int CkEditListCtrl::IsColColorEnabled(int col) const {
    return col >= 0 && size_t(col) < m_colorFlags.size() ? m_colorFlags[col] : 0;
}

BOOL CkEditListCtrl::SetCheck(int row, int col, int state, BOOL redrawNow) {
    if (!m_bCheckMode || !IsColCheckEnabled(col) || row < 0) return FALSE;
    std::vector<BYTE>& states = m_checks[col];
    // The vector grows only up to the row being set: ticking row 5 of an untouched column makes
    // six entries, the first five 0. GetCheck reads missing entries as 0 too.
    if (size_t(row) >= states.size()) states.resize(size_t(row) + 1, 0);
    states[row] = BYTE(state);
    RedrawItems(row, row);
    if (redrawNow) repaint();
    return TRUE;
}

int CkEditListCtrl::GetCheck(int row, int col) const {
    if (!IsColCheckEnabled(col) || row < 0 || size_t(row) >= m_checks[col].size()) return 0;
    return m_checks[col][row];
}

BOOL CkEditListCtrl::SetColor(int row, int col, int colour, BOOL redrawNow) {
    if (!IsColColorEnabled(col) || row < 0) return FALSE;
    std::vector<int>& colours = m_colors[col];
    // Sparse like the check states: rows without an entry have colour 0.
    if (size_t(row) >= colours.size()) colours.resize(size_t(row) + 1, 0);
    colours[row] = colour;
    RedrawItems(row, row);
    if (redrawNow) repaint();
    return TRUE;
}

int CkEditListCtrl::GetColor(int row, int col) const {
    if (!IsColColorEnabled(col) || row < 0 || size_t(row) >= m_colors[col].size()) return 0;
    return m_colors[col][row];
}

// The position returned by the base class is used, because it may have been clamped. Vectors that
// reach the row are shifted: states 1, 1 with an insert at 1 become 1, 0, 1. Shorter ones need no
// change, since missing entries already read as 0.
int CkEditListCtrl::InsertItem(int row, const QString& text, int image) {
    const int at = CListCtrl::InsertItem(row, text, image);
    for (auto& states : m_checks)
        if (size_t(at) <= states.size()) states.insert(states.begin() + at, 0);
    for (auto& colours : m_colors)
        if (size_t(at) <= colours.size()) colours.insert(colours.begin() + at, 0);
    return at;
}

BOOL CkEditListCtrl::DeleteItem(int row) {
    // The base class checks the range first, so a refused row leaves the check states and colours
    // alone.
    if (!CListCtrl::DeleteItem(row)) return FALSE;
    for (auto& states : m_checks)
        if (size_t(row) < states.size()) states.erase(states.begin() + row);
    for (auto& colours : m_colors)
        if (size_t(row) < colours.size()) colours.erase(colours.begin() + row);
    return TRUE;
}

BOOL CkEditListCtrl::DeleteAllItems() {
    for (auto& states : m_checks) states.clear();
    for (auto& colours : m_colors) colours.clear();
    return CListCtrl::DeleteAllItems();
}

int CkEditListCtrl::GetColumnCount() const { return std::min(GetHeaderCount(), kMaxColumns); }

// Adds up the widths of the columns before it. One of those with no width makes the call fail:
// with widths 40, 0 and 30, column 2 has no rectangle.
BOOL CkEditListCtrl::GetSubItemRect(int row, int col, CRect* rect) const {
    CRect r;
    if (!rect || col < 0 || col >= GetColumnCount() || !GetItemRect(row, &r)) return FALSE;
    int left = r.left;
    for (int c = 0; c < col; ++c) {
        const int w = GetColumnWidth(c);
        if (w <= 0) return FALSE;
        left += w;
    }
    *rect = CRect(left, r.top, left + GetColumnWidth(col), r.bottom);
    return TRUE;
}

void CkEditListCtrl::SetEditableCol(int first, int last) {
    m_nFirstEdit = first;
    m_nLastEdit = last;
}

// The range is inclusive, and -1 for both ends means that all columns may be edited. A range of 1
// to 3 refuses column 0.
BOOL CkEditListCtrl::IsEditableCol(int col) const {
    if (col < 0 || col >= GetColumnCount()) return FALSE;
    if (m_nFirstEdit == -1 && m_nLastEdit == -1) return TRUE;
    return col >= m_nFirstEdit && col <= m_nLastEdit ? TRUE : FALSE;
}

void CkEditListCtrl::SetUndefState(BOOL on) {
    // Bit 0x80 allows the undefined state, bit 1 says it is showing now. Switching on sets both; a
    // left click later clears only bit 1, so a right click can bring it back.
    m_wState = on ? WORD(m_wState | 0x81) : WORD(m_wState & ~0x81);
    update();
}

void CkEditListCtrl::EnableDoTab(BOOL on) {
    m_bDoTab = on != 0;
    // An editor that already exists is adjusted here; one made later gets the attribute when
    // EditItem creates it.
    if (m_pEdit) m_pEdit->ModifyAttr(m_bDoTab ? DWORD(QNEDIT_TAB) : 0u, m_bDoTab ? 0u : DWORD(QNEDIT_TAB));
}

// Closes open editors first, so that text still being typed counts. The caller must therefore
// expect the change and close notifications to arrive during this call.
BOOL CkEditListCtrl::GetModify() {
    if (m_pEdit && m_pEdit->isVisible()) CloseEdit();
    if (m_pColorEdit && m_pColorEdit->isVisible()) CloseColorEdit();
    return m_bModify ? TRUE : FALSE;
}

void CkEditListCtrl::Notify(UINT code, LPARAM lParam, bool post) {
    QWidget* parent = parentWidget();
    // A message number of 0 switches the notifications off.
    if (m_nNotifyMsg == 0 || !parent) return;
    // Posted codes reach the parent after the current mouse handling is over; sent ones are dealt
    // with before the list goes on.
    if (post)
        tvui::PostMessage(parent, m_nNotifyMsg, code, lParam);
    else
        tvui::SendMessage(parent, m_nNotifyMsg, code, lParam);
}

// Overridable, so that a derived list can supply its own editor; as a child widget it is deleted
// together with the list.
CItemEdit* CkEditListCtrl::NewItemEdit() { return new CItemEdit(this); }

CItemEdit* CkEditListCtrlJ::NewItemEdit() { return new CItemEditJ(this); }

BOOL CkEditListCtrl::EditItem(int row, int col) {
    if (!IsEditableCol(col) || row < 0 || row >= GetItemCount()) return FALSE;
    // Has to come before the rectangle is computed, since cell positions depend on the top row.
    EnsureVisible(row, FALSE);
    CRect r;
    if (!GetSubItemRect(row, col, &r)) return FALSE;
    // Scroll a cell that sticks out of the client area into it.
    const CRect client(0, HeaderHeight(), width(), height());
    int dx = 0, dy = 0;
    // Scrolls right only until the cell's left edge reaches the client's left edge. In a client
    // 200 wide, a cell from 150 to 260 moves by 60, but one from 50 to 300 by 50 and not 100, so
    // its start stays visible.
    if (r.right > client.right) dx = std::min(int(r.right - client.right), int(r.left - client.left));
    if (r.left < client.left) dx = int(r.left - client.left);
    if (r.bottom > client.bottom) dy = int(r.bottom - client.bottom);
    if (dx != 0 || dy != 0) {
        // Scroll rounds to whole rows and clamps, so the rectangle is shifted by the movement that
        // really took place.
        const int top = m_nTop, x = m_nScrollX;
        Scroll(CSize(dx, dy));
        r.OffsetRect(-(m_nScrollX - x), -(m_nTop - top) * RowHeight());
    }
    // The editor is 3 pixels taller than the cell; CheckEditor therefore leaves the bottom edge
    // out of its comparison.
    r.bottom += 3;
    // One editor serves all cells and is kept hidden between uses.
    if (!m_pEdit) {
        m_pEdit = NewItemEdit();
        tvui::SetDlgCtrlID(m_pEdit, kEditorId);
        m_pEdit->setFont(font());
        m_pEdit->ModifyAttr(m_bDoTab ? DWORD(QNEDIT_TAB) : 0u, m_bDoTab ? 0u : DWORD(QNEDIT_TAB));
        if (m_nLineStyleCol >= 0) m_pEdit->ModifyAttr(0, QNEDIT_COLOR);
    }
    // Recorded before the editor is shown, because CloseEdit takes a negative row to mean that no
    // cell is open.
    m_nEditRow = row;
    m_nEditCol = col;
    m_rcEdit = r;
    m_pEdit->setText(GetItemText(row, col));
    m_pEdit->setGeometry(r.toQRect());
    m_pEdit->show();
    m_pEdit->raise();
    m_pEdit->setFocus(Qt::OtherFocusReason);
    m_pEdit->selectAll();
    // Clears the flag after the text was filled in, so only the user's own changes are reported by
    // CloseEdit.
    m_pEdit->SetModify(FALSE);
    Notify(KELN_EDITOPEN, cellParam(row, col), false);
    return TRUE;
}

void CkEditListCtrl::CloseEdit() {
    // Hiding the editor takes its focus away, which calls this method again; m_bClosing stops that
    // second pass, also while the parent handles the notifications below.
    if (m_bClosing || !m_pEdit || !m_pEdit->isVisible() || m_nEditRow < 0) return;
    m_bClosing = true;
    const int row = m_nEditRow, col = m_nEditCol;
    QString text = m_pEdit->text();
    const bool cut = m_nMaxText > 0 && text.size() > m_nMaxText;
    if (cut) text.truncate(m_nMaxText);
    const bool modified = m_pEdit->GetModify() != 0;
    // The cell is given up before anything is hidden or sent; row and col keep it for the rest of
    // the method.
    m_nEditRow = m_nEditCol = -1;
    // The text is in the list before the parent hears of it, so a handler of KELN_CHANGED can read
    // the new value from the cell.
    SetItemText(row, col, text);
    m_pEdit->hide();
    if (modified) {
        m_bModify = true;
        Notify(KELN_CHANGED, cellParam(row, col), false);
    }
    Notify(KELN_EDITCLOSE, cellParam(row, col), false);
    m_bClosing = false;
    if (cut) {
        // Told where the user looks, then the editor opens again on the cell.
        CqnPropertyPage* page = nullptr;
        // Climbs from the parent to the nearest property page, but not beyond the top-level
        // window. Without a page the general message box is used.
        for (QWidget* w = parentWidget(); w && !page; w = w->isWindow() ? nullptr : w->parentWidget())
            page = dynamic_cast<CqnPropertyPage*>(w);
        if (page)
            page->PropErrorMessageBoxEx(2165, m_nMaxText);
        else
            _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, m_nMaxText);
        CRect cell;
        // Computed afresh, since the handlers and the message box may have let the list scroll or
        // lose the row; then nothing is reopened.
        if (GetSubItemRect(row, col, &cell)) {
            const QPoint centre = cell.toQRect().center();
            // Repeats a whole double click at the middle of the cell, so the editor opens by the
            // same way as for the user. Being posted, the events run only after this call has
            // returned, when the focus change that caused it is finished.
            postMouse(this, QEvent::MouseButtonPress, centre);
            postMouse(this, QEvent::MouseButtonRelease, centre);
            postMouse(this, QEvent::MouseButtonDblClick, centre);
            postMouse(this, QEvent::MouseButtonRelease, centre);
        }
    }
}

void CkEditListCtrl::EditNext(bool back) {
    // Copied first, because CloseEdit resets both members to -1.
    const int row = m_nEditRow, col = m_nEditCol;
    CloseEdit();
    if (row < 0) return;
    const int count = GetColumnCount();
    // A range that is unset, reversed or outside the columns counts as all columns.
    const bool unset = m_nFirstEdit < 0 || m_nLastEdit < 0 || m_nFirstEdit >= count || m_nLastEdit >= count ||
                       m_nFirstEdit > m_nLastEdit;
    const int first = unset ? 0 : m_nFirstEdit, last = unset ? count - 1 : m_nLastEdit;
    // Steps through the range and wraps to the neighbouring row. With columns 1 to 3, going on
    // from row 2, column 3 leads to row 3, column 1; going back from row 2, column 1 leads to row
    // 1, column 3.
    int r = row, c = col;
    if (!back) {
        if (c < last)
            ++c;
        else {
            ++r;
            c = first;
        }
    } else {
        if (c > first)
            --c;
        else {
            --r;
            c = last;
        }
    }
    // Before the first and after the last row the editor simply stays closed.
    if (r >= 0 && r < GetItemCount()) EditItem(r, c);
}

// Depends on the column's colour flag alone; the range of SetEditableCol is not consulted.
BOOL CkEditListCtrl::EditItemColor(int row, int col) {
    if (!IsColColorEnabled(col) || row < 0 || row >= GetItemCount()) return FALSE;
    EnsureVisible(row, FALSE);
    CRect r;
    if (!GetSubItemRect(row, col, &r)) return FALSE;
    if (!m_pColorEdit) {
        m_pColorEdit = new CItemColorEdit(this);
        m_pColorEdit->setFont(font());
    }
    m_nColorRow = row;
    m_nColorCol = col;
    // Keeps the cell's own rectangle although the combo may be larger, because CheckEditor
    // compares it with the cell again.
    m_rcColor = r;
    const int colour = GetColor(row, col);
    // The opening colour is the yardstick by which CloseColorEdit decides whether anything
    // changed.
    m_pColorEdit->SetOpenColor(colour);
    m_pColorEdit->SetColor(colour);
    // Drops a request left over from an earlier use, which would otherwise swallow the first focus
    // loss.
    m_pColorEdit->m_bKeepOpen = false;
    // In a small cell the combo keeps its preferred size and covers the neighbours.
    m_pColorEdit->setGeometry(r.left, r.top, std::max<int>(r.Width(), m_pColorEdit->sizeHint().width()),
                              std::max<int>(r.Height(), m_pColorEdit->sizeHint().height()));
    m_pColorEdit->show();
    m_pColorEdit->raise();
    m_pColorEdit->setFocus(Qt::OtherFocusReason);
    Notify(KELN_EDITOPEN, cellParam(row, col), false);
    return TRUE;
}

// Shows the choice in the cell at once but tells the parent nothing; KELN_CHANGED waits until the
// editor closes.
void CkEditListCtrl::OnColorChosen(int colour) {
    if (m_nColorRow < 0) return;
    SetColor(m_nColorRow, m_nColorCol, colour);
}

void CkEditListCtrl::CloseColorEdit() {
    // The same guard as in CloseEdit: hiding the combo brings another focus loss.
    if (m_bClosing || !m_pColorEdit || !m_pColorEdit->isVisible() || m_nColorRow < 0) return;
    m_bClosing = true;
    const int row = m_nColorRow, col = m_nColorCol;
    m_nColorRow = m_nColorCol = -1;
    m_pColorEdit->hide();
    // A choice from the list is stored at once: the change is judged against the colour the
    // cell had when the editor opened.
    const int colour = m_pColorEdit->GetColor();
    if (colour != GetColor(row, col)) SetColor(row, col, colour);
    // Opened with 5 and left at 7, the cell is reported as changed though it already holds 7;
    // going from 5 to 7 and back to 5 reports no change.
    if (colour != m_pColorEdit->GetOpenColor()) {
        m_bModify = true;
        Notify(KELN_CHANGED, cellParam(row, col), false);
    }
    Notify(KELN_EDITCLOSE, cellParam(row, col), false);
    m_bClosing = false;
}

void CkEditListCtrl::ColorEditNext(bool back) {
    const int row = m_nColorRow, col = m_nColorCol;
    CloseColorEdit();
    if (row < 0) return;
    const int next = back ? row - 1 : row + 1;
    if (next >= 0 && next < GetItemCount()) EditItemColor(next, col);
}

// The message was posted, so the editor may have closed in the meantime; visibility and row are
// tested again. A cell that lost its rectangle, by a deleted row for example, also closes the
// editor.
void CkEditListCtrl::CheckEditor(QWidget* editor) {
    if (editor == m_pEdit && m_pEdit->isVisible() && m_nEditRow >= 0) {
        CRect r;
        if (!GetSubItemRect(m_nEditRow, m_nEditCol, &r) || r.left != m_rcEdit.left || r.top != m_rcEdit.top ||
            r.right != m_rcEdit.right)
            CloseEdit();
    } else if (editor == m_pColorEdit && m_pColorEdit->isVisible() && m_nColorRow >= 0) {
        CRect r;
        if (!GetSubItemRect(m_nColorRow, m_nColorCol, &r) || r != m_rcColor) CloseColorEdit();
    }
}

// The moved row ends at index to, in both directions, by inserting a copy and deleting the source.
// From 1 to 3 the copy goes in at 4 and drops to 3 when row 1 is deleted; from 3 to 1 it goes in
// at 1 and the source, now at 4, is deleted.
BOOL CkEditListCtrl::DragDropRow(int from, int to) {
    const int n = GetItemCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return FALSE;
    const int at = to > from ? to + 1 : to;
    InsertItem(at, QString());
    // A copy inserted above the source has pushed the source down by one.
    const int src = from < at ? from : from + 1;
    for (int c = 0; c < std::max(1, GetHeaderCount()); ++c) {
        m_rows[at].texts[c] = GetItemText(src, c);
        if (size_t(c) < m_rows[at].images.size()) m_rows[at].images[c] = GetItemImage(src, c);
    }
    m_rows[at].data = m_rows[src].data;
    // Written directly, past SetItemState: for a moment two rows may be selected, until the source
    // is deleted.
    m_rows[at].state = m_rows[src].state;
    // The inserted row starts with 0 in these vectors, so only other states need copying.
    for (int c = 0; c < int(m_checks.size()); ++c)
        if (IsColCheckEnabled(c) && GetCheck(src, c) != 0) SetCheck(at, c, GetCheck(src, c));
    for (int c = 0; c < int(m_colors.size()); ++c)
        if (IsColColorEnabled(c) && size_t(src) < m_colors[c].size()) SetColor(at, c, GetColor(src, c));
    // Comes last, since everything above still reads from the source; it also removes the source's
    // check states and colours.
    DeleteItem(src);
    m_bModify = true;
    // Here the high part is the target row and the low 16 bits are the source row: a move from 1
    // to 3 gives 196609.
    Notify(KELN_ROWMOVED, LPARAM(to) * 65536 + from, true);
    update();
    return TRUE;
}

// Returns the longest beginning that fits together with the dots. With letters 10 wide and dots 3
// wide, "ABCDE" in a room of 40 becomes "ABC...", 39 wide. When not even one letter fits, the
// result is empty.
QString CkEditListCtrl::FitCellText(const QFontMetrics& fm, const QString& text, int room) {
    if (fm.horizontalAdvance(text) <= room) return text;
    // Measured, not by the average width: wide characters would push the dots out of the cell.
    const QString dots = QStringLiteral("...");
    qsizetype fit = 0;
    while (fit < text.size() && fm.horizontalAdvance(text.left(fit + 1) + dots) <= room) ++fit;
    return fit >= 1 ? text.left(fit) + dots : QString();
}

// The sensitive area is a square as high as the cell, not the size of the picture. For style 2 in
// a cell 60 wide and 17 high it starts 21 pixels from the cell's left edge.
CRect CkEditListCtrl::CheckBoxRect(const CRect& cell, int style) const {
    const int side = cell.Height();
    const int left = style == 2 ? int(cell.left + (cell.Width() - side) / 2) : int(cell.left);
    return CRect(left, cell.top, left + side, cell.top + side);
}

void CkEditListCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        CListCtrl::mousePressEvent(e);
        return;
    }
    // While the undefined state shows, a left click only ends it: nothing is selected, ticked or
    // prepared for dragging.
    if (m_wState & 1) {
        m_wState &= WORD(~1);
        update();
        Notify(KELN_UNDEF, 1, true);
        e->accept();
        return;
    }
    CListCtrl::mousePressEvent(e);
    const CPoint pt = CPoint::fromQPoint(e->position().toPoint());
    const int row = HitTest(pt);
    if (row < 0) {
        // No row was hit, so -1 is sent in place of a packed cell.
        Notify(KELN_LBUTTONDOWN, -1, true);
        return;
    }
    const int col = ColumnAt(pt.x);
    Notify(KELN_LBUTTONDOWN, cellParam(row, std::max(col, 0)), true);
    CRect cell;
    if (m_bCheckMode && IsColCheckEnabled(col) && GetSubItemRect(row, col, &cell) &&
        CheckBoxRect(cell, IsColCheckEnabled(col)).PtInRect(pt)) {
        const int state = GetCheck(row, col);
        // State 2 cannot be changed by clicking, yet the parent is told of the click all the same.
        if (state != 2) SetCheck(row, col, state ? 0 : 1);
        Notify(KELN_CHECK, cellParam(row, col), true);
    }
    // Without m_bDragRow the row stays -1, and mouseMoveEvent never begins a drag.
    if (m_bDragRow) m_nPressed = row;
}

void CkEditListCtrl::mouseMoveEvent(QMouseEvent* e) {
    if ((e->buttons() & Qt::LeftButton) && m_nPressed >= 0 && !m_bDragging) {
        const int row = HitTest(CPoint::fromQPoint(e->position().toPoint()));
        // Dragging begins only when the pointer reaches another row, so small movements during a
        // click do no harm.
        if (row >= 0 && row != m_nPressed) {
            // With the mouse grabbed, the release arrives here even if it happens outside the
            // list.
            grabMouse();
            const QImage cursor = tvui::LoadResBitmap(kRowDragCursor);
            setCursor(cursor.isNull() ? QCursor(Qt::DragMoveCursor) : QCursor(QPixmap::fromImage(cursor), 0, 0));
            m_bDragging = true;
        }
    }
    CListCtrl::mouseMoveEvent(e);
}

void CkEditListCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        if (m_bDragging) {
            releaseMouse();
            unsetCursor();
            m_bDragging = false;
            const int row = HitTest(CPoint::fromQPoint(e->position().toPoint()));
            // Letting go outside the rows or on the starting row cancels the move.
            if (row >= 0 && row != m_nPressed) {
                DragDropRow(m_nPressed, row);
                repaint();
            }
        }
        m_nPressed = -1;
    } else if (e->button() == Qt::RightButton && (m_wState & 0x80) && !(m_wState & 1)) {
        // Only reached when SetUndefState allowed the state and it is not showing yet. The
        // notification carries 0 for entering it and 1, in mousePressEvent, for leaving it.
        m_wState |= 1;
        update();
        Notify(KELN_UNDEF, 0, true);
        e->accept();
        return;
    }
    CListCtrl::mouseReleaseEvent(e);
}

void CkEditListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    const CPoint pt = CPoint::fromQPoint(e->position().toPoint());
    const int row = HitTest(pt), col = ColumnAt(pt.x);
    // Without editing, a double click on a cell is at most reported, and only when m_bNotifyDbl
    // asks for it.
    if (!m_bEditDbl) {
        if (m_bNotifyDbl && row >= 0 && col >= 0) Notify(KELN_DBLCLK, cellParam(row, col), true);
        CListCtrl::mouseDoubleClickEvent(e);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // The colour flag is tested first, so a colour column never opens the text editor from here.
    if (row >= 0 && col >= 0 && IsColColorEnabled(col)) {
        EditItemColor(row, col);
        // Posted after the editor has opened, so the parent gets it later than KELN_EDITOPEN,
        // which is sent.
        Notify(KELN_DBLCLK, cellParam(row, col), true);
    } else if (row >= 0 && col >= 0 && IsEditableCol(col)) {
        EditItem(row, col);
        Notify(KELN_DBLCLK, cellParam(row, col), true);
    } else if (row < 0 && m_bInsertDbl && pt.y >= HeaderHeight()) {
        // A double click below the header that hits no row appends an empty one and opens its
        // first cell.
        const int added = InsertItem(GetItemCount(), QString());
        EditItem(added, 0);
        Notify(KELN_DBLCLK, cellParam(added, 0), true);
    }
    e->accept();
}

// While an editor is visible the list does not keep the focus but passes it on, so typing goes to
// the cell being edited.
void CkEditListCtrl::focusInEvent(QFocusEvent* e) {
    CListCtrl::focusInEvent(e);
    if (m_pEdit && m_pEdit->isVisible())
        m_pEdit->setFocus();
    else if (m_pColorEdit && m_pColorEdit->isVisible())
        m_pColorEdit->setFocus();
}

void CkEditListCtrl::DrawItem(QPainter* dc, const CRect& rect, int row, UINT state) {
    const bool selected = (state & ODS_SELECTED) != 0;
    // An editor's focus counts as the list's own; otherwise m_bGraySel would grey the selected row
    // during editing.
    const bool focused = hasFocus() || (m_pEdit && m_pEdit->hasFocus()) || (m_pColorEdit && m_pColorEdit->hasFocus());
    COLORREF back = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    // Later choices win: the grey of the undefined state gives way to the selection colours, and a
    // disabled list shows neither.
    if (m_wState & 1) {
        back = RGB(128, 128, 128);
        text = _ContrastColor(back);
    }
    if (!isEnabled()) {
        back = GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_GRAYTEXT);
    } else if (selected) {
        if (m_bGraySel && !focused) {
            back = GetSysColor(COLOR_BTNFACE);
        } else {
            back = sharedColourEditList(&CqnUiGdiSet::m_clrActiveCaption, COLOR_ACTIVECAPTION);
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
    }
    const QRect full(0, rect.top, width(), rect.Height());
    dc->fillRect(full, qcEditList(back));
    const QColor grid = qcEditList(GetSysColor(COLOR_BTNFACE));
    dc->setPen(grid);
    dc->drawLine(0, rect.bottom - 1, width(), rect.bottom - 1);
    const QFontMetrics fm(font());
    for (int col = 0; col < GetColumnCount(); ++col) {
        CRect cell;
        if (!GetSubItemRect(row, col, &cell)) break;
        if (cell.left >= width()) break;
        if (cell.Width() <= 0) continue;
        // Leaves 2 pixels at each side and the bottom pixel row free for the grid line.
        CRect textRect(cell.left + 2, cell.top, cell.right - 2, cell.bottom - 1);
        COLORREF cellText = text;
        // In a list with a line style column, the columns that cannot be edited keep the window
        // colours even in a selected row.
        if (m_nLineStyleCol >= 0 && !IsEditableCol(col)) {
            dc->fillRect(QRect(cell.left, cell.top, cell.Width(), cell.Height() - 1),
                         qcEditList(GetSysColor(COLOR_WINDOW)));
            cellText = GetSysColor(COLOR_WINDOWTEXT);
        }
        if (const int style = m_bCheckMode ? IsColCheckEnabled(col) : 0) {
            // Any state other than 0 shows the second picture, so 1 and 2 look alike.
            const QImage& image = m_checkImages[GetCheck(row, col) != 0 ? 1 : 0];
            const int x = style == 2 ? int(cell.left + (cell.Width() - image.width()) / 2) : int(cell.left);
            dc->drawImage(x, int(cell.top + (cell.Height() - image.height()) / 2), image);
            textRect.left += image.width() + 2;
        }
        if (IsColColorEnabled(col)) {
            CRect swatch = cell;
            swatch.DeflateRect(3, 4);
            const int colour = GetColor(row, col);
            // Colours 9 to 255 are drawn as a small square with their number; the others fill the
            // whole swatch and carry no number.
            if (colour < 9 || colour >= 256) {
                dc->fillRect(swatch.toQRect(), qcEditList(paletteRgb(colour)));
                dc->setPen(Qt::black);
                dc->drawRect(swatch.left, swatch.top, swatch.Width() - 1, swatch.Height() - 1);
            } else {
                const int side = swatch.Height();
                dc->fillRect(QRect(swatch.left, swatch.top, side, side), qcEditList(paletteRgb(colour)));
                dc->setPen(Qt::black);
                dc->drawRect(swatch.left, swatch.top, side - 1, side - 1);
                QString label = QString::asprintf("色 %3d", colour);
                // In a narrow column the word is dropped and only the number stays.
                if (fm.horizontalAdvance(label) > swatch.Width() - side - 4) label = QString::asprintf("%3d", colour);
                dc->setPen(
                    qcEditList(sharedColourEditList(&CqnUiGdiSet::m_clrWindowFrame, COLOR_WINDOWFRAME)));
                dc->drawText(QRect(swatch.left + side + 4, swatch.top, swatch.Width() - side - 4, swatch.Height()),
                             Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
            }
        } else if (col == m_nLineStyleCol) {
            // The cell's image index holds the line style number; the sample is drawn in the space
            // left after its name.
            const int style = GetItemImage(row, col);
            const QString name = tvui::LineStyleName(style);
            dc->setPen(qcEditList(cellText));
            dc->drawText(textRect.toQRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
            tvui::DrawLineStyleSample(dc, cell.toQRect(), int(textRect.left) + fm.horizontalAdvance(name) + 4,
                                      int(cell.right) - 4, style, cellText, this);
        } else {
            const int room = textRect.Width();
            const QString s = FitCellText(fm, GetItemText(row, col), room);
            int align = Qt::AlignLeft;
            // With a line style column the alignment is fixed, first column centred and the rest
            // left; otherwise the column's own format decides.
            const int format = m_nLineStyleCol >= 0 ? (col == 0 ? LVCFMT_CENTER : LVCFMT_LEFT)
                                                    : (GetColumnFormat(col) & LVCFMT_JUSTIFYMASK);
            if (format == LVCFMT_RIGHT) align = Qt::AlignRight;
            if (format == LVCFMT_CENTER) align = Qt::AlignHCenter;
            dc->setPen(qcEditList(cellText));
            dc->drawText(textRect.toQRect(), Qt::AlignVCenter | align | Qt::TextSingleLine, s);
        }
        // The branches above leave different pens behind, so the grid colour is set again for the
        // separator.
        dc->setPen(grid);
        dc->drawLine(cell.right - 1, cell.top, cell.right - 1, cell.bottom - 1);
    }
    // An open editor checks its cell after every full row redraw.
    if (m_pEdit && m_pEdit->isVisible()) tvui::PostMessage(m_pEdit, KWM_ITEMEDIT_CHECK);
    if (m_pColorEdit && m_pColorEdit->isVisible()) tvui::PostMessage(m_pColorEdit, KWM_ITEMEDIT_CHECK);
}
