/*
 * Draws a vertical strip of tabs along one side of a widget and turns mouse and wheel input on it
 * into selection, scrolling, reordering and menu requests. RecalcLayout is the centre: it works
 * out the tab length, the shown range m_first to m_last and all rectangles, which hit testing and
 * painting then only read. A change to the tabs or sizes therefore needs a new layout before the
 * next paint. The setters change state silently, while mouse and wheel actions reach the owner
 * through notify. The two scroll buttons are tabs kept outside the list and addressed by the codes
 * kScrollUp and kScrollDown.
 */
#include "ui/frame/ver_tab.h"

#include "ui/kit/kit_res.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <QWheelEvent>

namespace {

constexpr unsigned kTabDragCursor = 27350;

// The lowest byte is red and the third is blue, so 0x0000ff gives pure red; higher bits are
// dropped.
QColor fromColorRef(int64_t c) {
    const uint32_t v = uint32_t(c);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// Weighted blend of two colours (weights a : b).
QColor blend(const QColor& x, const QColor& y, int a, int b) {
    // Integer division rounds down: channels 200 and 100 with weights 1 : 3 give (200 + 300) / 4 =
    // 125. The weights must not add up to 0.
    const int s = a + b;
    return QColor((x.red() * a + y.red() * b) / s, (x.green() * a + y.green() * b) / s,
                  (x.blue() * a + y.blue() * b) / s);
}

// Brings each channel to a percentage of itself, capped at 255 because QColor takes no larger
// value; 80 percent turns 200 into 160.
QColor scaled(const QColor& c, int percent) {
    return QColor(std::min(255, c.red() * percent / 100), std::min(255, c.green() * percent / 100),
                  std::min(255, c.blue() * percent / 100));
}

} // namespace

CkExVerTabCtrl::CkExVerTabCtrl(QWidget* parent) : QWidget(parent) {
    const QPalette pal = QApplication::palette();
    m_back = pal.color(QPalette::Button);
    m_text = pal.color(QPalette::ButtonText);
    m_line = pal.color(QPalette::Dark);
    m_selected = pal.color(QPalette::Highlight);
    m_font = QApplication::font();
    // The text is drawn turned by 90 degrees, so the font's height decides the strip's width.
    // updateMargins reads this value and has to come after it.
    m_stripWidth = QFontMetrics(m_font).height() + 7;
    m_up.text.clear();
    m_up.colour = 0xa0a0a0;
    m_down.colour = 0xa0a0a0;
    // Without tracking, Qt sends move events only while a button is held, and the hot tab could
    // not follow the pointer.
    setMouseTracking(true);
    updateMargins();
}

CkExVerTabCtrl::~CkExVerTabCtrl() = default;

// Resolves a list index or a scroll button code. The placeholders InsertItem adds as padding count
// as absent, so callers must be ready for null.
const CkExVerTabCtrl::Tab* CkExVerTabCtrl::tab(int index) const {
    if (index == kScrollUp) return &m_up;
    if (index == kScrollDown) return &m_down;
    if (index < 0 || index >= m_tabs.size() || !m_tabs.at(index).used) return nullptr;
    return &m_tabs.at(index);
}

// A negative colour stands for the strip's background, so SetBackColor recolours such tabs too.
QColor CkExVerTabCtrl::tabColour(const Tab& t) const {
    return t.colour < 0 ? m_back : fromColorRef(t.colour);
}

void CkExVerTabCtrl::layoutIfWindow() {
    // Before the widget is shown or explicitly resized its size means nothing yet; resizeEvent
    // does the first layout then.
    if (isVisible() || testAttribute(Qt::WA_Resized)) RecalcLayout();
}

// The margins keep the strip and the border out of contentsRect, which RecalcLayout gives to the
// children. Call this after any change of side, strip width or border.
void CkExVerTabCtrl::updateMargins() {
    const int b = m_border ? m_borderWidth : 0;
    if (m_align == 1) setContentsMargins(b, b, m_stripWidth, b);
    else setContentsMargins(m_stripWidth, b, b, b);
}

void CkExVerTabCtrl::SetBorder(bool on) {
    m_border = on;
    updateMargins();
    layoutIfWindow();
    update();
}

void CkExVerTabCtrl::SetResizeChildren(bool on) {
    m_resizeChildren = on;
    layoutIfWindow();
}

long CkExVerTabCtrl::notify(int code, long param) { return m_notify ? m_notify(code, param) : 0; }

int CkExVerTabCtrl::InsertItem(int pos, const QString& text, int64_t colour) {
    pos = std::max(pos, 0);
    // A position past the end is filled up with unused tabs, so the new tab really lands at pos:
    // inserting at 3 into an empty list makes three placeholders first.
    while (m_tabs.size() < pos) {
        Tab empty;
        empty.used = false;
        m_tabs.append(empty);
    }
    Tab t;
    t.text = text;
    t.colour = colour;
    m_tabs.insert(pos, t);
    // Keeps the same tab current although its index moved up. With no selection m_cur is -1 and
    // stays so, as pos is at least 0.
    if (m_cur >= pos) ++m_cur;
    layoutIfWindow();
    update();
    return std::min(pos, int(m_tabs.size()) - 1);
}

bool CkExVerTabCtrl::DeleteItem(int index) {
    if (index < 0 || index >= m_tabs.size()) return false;
    m_tabs.removeAt(index);
    // When the current tab goes, the one that slides into its place becomes current, or the new
    // last one: deleting 2 of three tabs selects 1, deleting the only tab gives -1. The owner is
    // not notified.
    if (m_cur == index) m_cur = std::min(index, int(m_tabs.size()) - 1);
    else if (m_cur > index) --m_cur;
    m_pressed = m_hot = -1;
    layoutIfWindow();
    update();
    return true;
}

int CkExVerTabCtrl::DeleteAllItems() {
    m_tabs.clear();
    m_first = m_last = m_cur = m_pressed = m_hot = -1;
    layoutIfWindow();
    update();
    return 1;
}

bool CkExVerTabCtrl::GetItem(int index, QString* text, int64_t* colour) const {
    // Scroll button codes are shut out here, although tab() would resolve them.
    const Tab* t = index < kScrollUp ? tab(index) : nullptr;
    if (!t) return false;
    if (text) *text = t->text;
    if (colour) *colour = t->colour;
    return true;
}

bool CkExVerTabCtrl::SetItemText(int index, const QString& text) {
    if (index < 0 || index >= m_tabs.size()) return false;
    m_tabs[index].text = text;
    layoutIfWindow();
    update();
    return true;
}

bool CkExVerTabCtrl::SetItemColor(int index, int64_t colour) {
    if (index < 0 || index >= m_tabs.size()) return false;
    m_tabs[index].colour = colour;
    update();
    return true;
}

uint32_t CkExVerTabCtrl::GetItemData(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data : 0;
}

void CkExVerTabCtrl::SetItemData(int index, uint32_t data) {
    if (index >= 0 && index < m_tabs.size()) m_tabs[index].data = data;
}

QRect CkExVerTabCtrl::GetItemRect(int index) const {
    const Tab* t = tab(index);
    return t ? t->rect : QRect();
}

QString CkExVerTabCtrl::GetDisplayText(int index) const {
    const Tab* t = tab(index);
    return t ? (t->display.isEmpty() ? t->text : t->display) : QString();
}

int CkExVerTabCtrl::GetCurSel() const { return m_cur >= 0 && m_cur < m_tabs.size() ? m_cur : -1; }

// Selects a tab and returns the previous selection, or -1; an index out of range clears the
// selection. It sends no notification, so the input handlers call OnActiveTabItemChanged
// themselves.
int CkExVerTabCtrl::SetCurSel(int index) {
    const int prev = GetCurSel();
    if (index < 0 || index >= m_tabs.size()) {
        m_cur = -1;
    } else {
        m_cur = index;
        // Before the first layout there is no shown range to scroll, so the wish is stored in
        // m_first and RecalcLayout clamps it later.
        if (!m_laidOut) m_first = index;
        else ScrollTabTo(index, false);
    }
    if (m_cur != prev) update();
    return prev;
}

void CkExVerTabCtrl::SetBackColor(const QColor& colour) {
    m_back = colour.isValid() ? colour : QApplication::palette().color(QPalette::Button);
    update();
}

void CkExVerTabCtrl::SetAlignment(int align) {
    m_align = align == 1 ? 1 : 0;
    updateMargins();
    layoutIfWindow();
    update();
}

// Lengths are measured along the strip. A negative minimum keeps the old one, and a maximum of 0
// means no limit. A maximum below the minimum becomes twice the minimum: 60 and 40 give 60 and
// 120.
void CkExVerTabCtrl::SetItemWidthRange(int minimum, int maximum) {
    if (minimum >= 0) m_minLen = minimum;
    m_maxLen = maximum > 0 && maximum < m_minLen ? 2 * m_minLen : maximum;
    layoutIfWindow();
}

void CkExVerTabCtrl::GetItemWidthRange(int* minimum, int* maximum) const {
    if (minimum) *minimum = m_minLen;
    if (maximum) *maximum = m_maxLen;
}

void CkExVerTabCtrl::SetItemHeight(int width) {
    m_stripWidth = std::max(width, 1);
    updateMargins();
    layoutIfWindow();
}

QRect CkExVerTabCtrl::GetInnerRect() const {
    return m_align == 1 ? QRect(width() - m_stripWidth, 0, m_stripWidth, height())
                        : QRect(0, 0, m_stripWidth, height());
}

void CkExVerTabCtrl::RecalcLayout() {
    m_laidOut = true;
    if (m_resizeChildren)
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow()) w->setGeometry(contentsRect());
    // Three pixels on the client side stay free of tabs for the band that paintEvent draws there.
    QRect work = GetInnerRect();
    if (m_align == 1) work.setLeft(work.left() + 3);
    else work.setRight(work.right() - 3);
    const int btnW = work.width() / 3 * 2;
    const auto placeButtons = [&](int top) {
        const int x = m_align == 1 ? work.left() : work.right() + 1 - btnW;
        m_up.rect = QRect(x, top, btnW, 16);
        m_down.rect = QRect(x, top + 16, btnW, 16);
    };
    const int count = int(m_tabs.size());
    if (count == 0) {
        m_first = m_last = m_cur = -1;
        placeButtons(work.top() + 1);
        return;
    }
    const QFontMetrics fm(m_font);
    const int dots = fm.horizontalAdvance(QStringLiteral("..."));
    // A tab must have room for two wide characters and the dots, so the minimum is raised to that
    // and stays raised for later layouts.
    const int least = fm.horizontalAdvance(QStringLiteral("国国...")) + 2 * m_margin;
    if (m_minLen < least) m_minLen = least;
    if (m_maxLen > 0 && m_maxLen < m_minLen) m_maxLen = 2 * m_minLen;
    // Of the 39 pixels held back, 32 are for the two scroll buttons stacked below the tabs.
    const int space = work.height() - 39;
    const int fit = m_minLen > 0 ? space / m_minLen : 0;
    int len = 0;
    if (count < fit) {
        // All tabs fit with room to spare and share the space. With a space of 400 and a minimum
        // of 60, fit is 6, so three tabs get 133 pixels each.
        len = space / count;
        if (m_maxLen > 0) len = std::min(len, m_maxLen);
        m_first = 0;
        m_last = count - 1;
    } else if (fit > 0) {
        // Only fit tabs are shown, stretched to fill the space: ten tabs with a space of 400 and a
        // fit of 6 get 66 pixels each, and m_first is held within 0 to 4 so that no gap opens at
        // the end.
        len = space / fit;
        m_first = std::clamp(m_first, 0, count - fit);
        m_last = m_first + fit - 1;
    } else {
        // Not even one tab of minimum length fits, so a single tab takes what is left, preferably
        // the current one.
        len = std::max(space, 0);
        if (GetCurSel() >= 0) m_first = m_cur;
        m_first = std::clamp(m_first, 0, count - 1);
        m_last = m_first;
    }
    for (int i = 0; i < count; ++i) {
        Tab& t = m_tabs[i];
        // Scrolled-out tabs get rectangles too, lying beyond the shown ones: with a length of 66
        // and m_first 2, tab 2 starts at 1 and tab 0 at -131. Code that uses the rectangles has to
        // keep to m_first to m_last.
        t.rect = QRect(work.left(), work.top() - len * m_first + 1 + i * len, work.width(), len);
        const int room = len - 2 * m_margin;
        if (fm.horizontalAdvance(t.text) <= room) {
            // An empty display text means that the full text fits; readers fall back to text.
            t.display.clear();
        } else {
            int n = int(t.text.size());
            while (n > 0 && fm.horizontalAdvance(t.text.left(n)) + dots > room) --n;
            t.display = t.text.left(n) + QStringLiteral("...");
        }
    }
    placeButtons(work.top() + len * (m_last - m_first + 1) + 1);
}

void CkExVerTabCtrl::ScrollTab(bool up) {
    const int count = int(m_tabs.size());
    // Only m_first moves here; RecalcLayout derives m_last from it.
    if (up && m_first > 0) --m_first;
    else if (!up && m_last >= 0 && m_last < count - 1) ++m_first;
    else return;
    RecalcLayout();
    update();
}

void CkExVerTabCtrl::ScrollTabTo(int index, bool redraw) {
    if (index < 0 || index >= m_tabs.size() || m_first < 0) {
        if (m_laidOut) RecalcLayout();
        return;
    }
    // Scrolls just far enough to bring the tab to the nearer end: with 0 to 5 shown, index 8 moves
    // m_first to 3, and 3 to 8 are shown.
    if (index < m_first) m_first = index;
    else if (index > m_last) m_first += index - m_last;
    layoutIfWindow();
    if (redraw) update();
}

// Returns a tab index, a scroll button code, or -1 for free strip space, placeholders and points
// outside the strip.
int CkExVerTabCtrl::HitTest(const QPoint& pt) const {
    if (!GetInnerRect().contains(pt)) return -1;
    for (int i = std::max(m_first, 0); i <= m_last && i < m_tabs.size(); ++i)
        if (m_tabs.at(i).used && m_tabs.at(i).rect.contains(pt)) return i;
    if (m_up.rect.contains(pt)) return kScrollUp;
    if (m_down.rect.contains(pt)) return kScrollDown;
    return -1;
}

void CkExVerTabCtrl::OnTabItemMenu(int index) { notify(NotifyMenu, index); }
void CkExVerTabCtrl::OnActiveTabItemChanged() { notify(NotifyChanged, 0); }

// Asks the owner first, with both indexes packed into one value; a non-zero answer ends the work
// here, as the tabs must not be moved twice.
void CkExVerTabCtrl::OnGroupItemSwaped(int from, int to) {
    if (notify(NotifySwap, long((from & 0xffff) | ((to & 0xffff) << 16)))) return;
    // The dragged tab goes in front of the target.
    const bool wasCur = from == m_cur;
    Tab t = m_tabs.takeAt(from);
    // Taking the tab out shifts a target behind it down by one. In A B C D E, dragging 1 onto 4
    // inserts at 3 and gives A C D B E; dragging 4 onto 1 inserts at 1 and gives A E B C D.
    const int at = from < to ? to - 1 : to;
    m_tabs.insert(at, t);
    if (wasCur) m_cur = at;
    else if (m_cur >= 0) {
        // The selection stays with its tab: tabs between the old and the new place have moved by
        // one.
        if (from < m_cur && m_cur <= at) --m_cur;
        else if (at <= m_cur && m_cur < from) ++m_cur;
    }
    RecalcLayout();
    update();
}

bool CkExVerTabCtrl::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const int hit = HitTest(he->pos());
        QString tip;
        if (hit == kScrollUp) tip = QStringLiteral("上へスクロール");
        else if (hit == kScrollDown) tip = QStringLiteral("下へスクロール");
        else if (const Tab* t = tab(hit)) tip = t->text;
        // The rectangle passed along makes Qt hide the tip once the pointer leaves that tab. The
        // tip carries the full text even where the strip shows a shortened one.
        if (tip.isEmpty() || GetItemRect(hit).isEmpty()) QToolTip::hideText();
        else QToolTip::showText(he->globalPos(), tip, this, GetItemRect(hit));
        return true;
    }
    return QWidget::event(e);
}

void CkExVerTabCtrl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    RecalcLayout();
}

void CkExVerTabCtrl::mousePressEvent(QMouseEvent* e) {
    const int hit = HitTest(e->position().toPoint());
    // Presses outside the strip go to the base class; one on free strip space is kept here and
    // leaves m_pressed at -1.
    if (hit < 0 && !GetInnerRect().contains(e->position().toPoint())) return QWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) m_pressed = hit;
}

void CkExVerTabCtrl::mouseMoveEvent(QMouseEvent* e) {
    const int hit = HitTest(e->position().toPoint());
    setHot(hit >= 0 && hit < kScrollUp ? hit : -1);
    // A drag starts once the left button has left the pressed tab; scroll buttons cannot be
    // dragged. m_dragCursor keeps the cursor from being loaded again on each move.
    if (m_pressed >= 0 && m_pressed < kScrollUp && (e->buttons() & Qt::LeftButton) && hit != m_pressed
        && !m_dragCursor) {
        const QImage cursor = tvui::LoadResBitmap(kTabDragCursor);
        setCursor(cursor.isNull() ? QCursor(Qt::DragMoveCursor) : QCursor(QPixmap::fromImage(cursor), 0, 0));
        m_dragCursor = true;
    }
}

void CkExVerTabCtrl::mouseReleaseEvent(QMouseEvent* e) {
    const int hit = HitTest(e->position().toPoint());
    const int pressed = m_pressed;
    // Cleared before any handler runs, so the owner's reaction finds no press still pending.
    m_pressed = -1;
    if (m_dragCursor) {
        unsetCursor();
        m_dragCursor = false;
    }
    if (pressed < 0) return;
    if (e->button() == Qt::RightButton) {
        if (hit == pressed) OnTabItemMenu(hit);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // Releasing on the pressed item is a click, even if the pointer wandered off in between. A
    // click on the tab already current still notifies.
    if (hit == pressed) {
        if (hit == kScrollUp) ScrollTab(true);
        else if (hit == kScrollDown) ScrollTab(false);
        else {
            SetCurSel(hit);
            OnActiveTabItemChanged();
        }
        update();
    } else if (hit >= 0 && hit < kScrollUp && pressed < kScrollUp) {
        OnGroupItemSwaped(pressed, hit);
    }
}

void CkExVerTabCtrl::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    const int cur = GetCurSel();
    int next = -1;
    // One event moves the selection by one tab at most, from a delta of 120 (one usual wheel
    // notch), and stops at the ends.
    if (delta >= 120 && cur > 0) next = cur - 1;
    else if (delta <= -120 && cur >= 0 && cur < m_tabs.size() - 1) next = cur + 1;
    if (next >= 0) {
        SetCurSel(next);
        OnActiveTabItemChanged();
    }
    e->accept();
}

void CkExVerTabCtrl::leaveEvent(QEvent* e) {
    setHot(-1);
    QWidget::leaveEvent(e);
}

void CkExVerTabCtrl::setHot(int index) {
    if (index == m_hot) return;
    m_hot = index;
    update(GetInnerRect());
}

// The order matters: the band covers the tabs' client-side edge, and the current tab's colour then
// covers its part of the band.
void CkExVerTabCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner = GetInnerRect();
    p.fillRect(inner, m_back);
    for (int i = std::max(m_first, 0); i <= m_last && i < m_tabs.size(); ++i) DrawItem(p, i);
    DrawScrollBtn(p);
    const Tab* cur = tab(GetCurSel());
    const QColor frame = blend(m_selected, cur ? tabColour(*cur) : m_back, 1, 3);
    const QRect band = m_align == 1 ? QRect(inner.left(), inner.top(), 3, inner.height())
                                    : QRect(inner.right() - 2, inner.top(), 3, inner.height());
    p.fillRect(band, frame);
    if (m_border && m_borderWidth > 0) {
        const int b = m_borderWidth;
        // The top and bottom border run from the strip's edge to the far side, leaving the strip
        // itself uncovered.
        const int x0 = m_align == 1 ? 0 : inner.right() + 1;
        const int x1 = m_align == 1 ? inner.left() : width();
        p.fillRect(QRect(x0, 0, x1 - x0, b), frame);
        p.fillRect(QRect(x0, height() - b, x1 - x0, b), frame);
        p.fillRect(m_align == 1 ? QRect(0, 0, b, height()) : QRect(width() - b, 0, b, height()), frame);
    }
    if (cur && GetCurSel() >= m_first && GetCurSel() <= m_last) {
        // The current tab opens onto the client area.
        p.setPen(scaled(frame, 80));
        const int x = m_align == 1 ? cur->rect.left() : cur->rect.right();
        p.drawLine(x, inner.top(), x, cur->rect.top());
        p.drawLine(x, cur->rect.bottom(), x, inner.bottom());
        p.fillRect(m_align == 1 ? QRect(inner.left(), cur->rect.top() + 1, 3, cur->rect.height() - 2)
                                : QRect(inner.right() - 2, cur->rect.top() + 1, 3, cur->rect.height() - 2),
                   tabColour(*cur));
    }
}

void CkExVerTabCtrl::DrawItem(QPainter& p, int index) {
    const Tab* t = tab(index);
    if (!t || t->rect.isEmpty()) return;
    QRect r = t->rect;
    const bool current = index == m_cur;
    const bool right = m_align == 1;
    // Tabs that are not current lose one pixel on the outer side, so the current one stands out.
    if (!current && index < kScrollUp) {
        if (right) r.setRight(r.right() - 1);
        else r.setLeft(r.left() + 1);
    }
    QRect in = r.adjusted(right ? 0 : 2, 2, right ? -2 : 0, -2);
    const QColor c = tabColour(*t);
    if (index == m_hot) {
        p.fillRect(in, c);
    } else {
        const QColor light = c.lighter(140);
        const QColor mix = current ? blend(m_selected, c, 1, 3) : blend(c, m_line, 3, 1);
        // The gradient runs from light on the outer side to the mixed colour at the client area,
        // so its ends swap with the alignment.
        QLinearGradient g(in.left(), 0, in.right(), 0);
        g.setColorAt(0, right ? mix : light);
        g.setColorAt(1, right ? light : mix);
        p.fillRect(in, g);
    }
    // Outline around the outer side, open towards the client area.
    const int ox = right ? r.right() : r.left();
    const int cx = right ? r.left() : r.right();
    const int d = right ? -2 : 2;
    const QPoint pts[6] = {{cx, r.top()}, {ox + d, r.top()}, {ox, r.top() + 2},
                           {ox, r.bottom() - 2}, {ox + d, r.bottom()}, {cx, r.bottom()}};
    p.setPen(scaled(m_line, 80));
    p.drawPolyline(pts, 6);
    if (index < kScrollUp) {
        p.save();
        p.setFont(m_font);
        p.setPen(m_text);
        p.translate(in.center());
        p.rotate(90);
        // After the turn the x axis runs down the strip, so width and height are exchanged and the
        // rectangle is centred on the new origin.
        const QRect tr(-in.height() / 2, -in.width() / 2, in.height(), in.width());
        p.drawText(tr, Qt::AlignCenter, t->display.isEmpty() ? t->text : t->display);
        p.restore();
    }
}

// DrawItem paints the button faces, so the arrows have to come after it. Both buttons share one x,
// being stacked.
void CkExVerTabCtrl::DrawScrollBtn(QPainter& p) {
    DrawItem(p, kScrollUp);
    DrawItem(p, kScrollDown);
    p.setPen(Qt::black);
    const int x = m_up.rect.center().x();
    int y = m_up.rect.center().y();
    const QPoint up[3] = {{x - 3, y + 1}, {x, y - 2}, {x + 4, y + 2}};
    p.drawPolyline(up, 3);
    y = m_down.rect.center().y();
    const QPoint down[3] = {{x - 3, y - 1}, {x, y + 2}, {x + 4, y - 2}};
    p.drawPolyline(down, 3);
}
