#include "ui/frame/qn_toolbar.h"

#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_cust_tbar.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

BOOL s_bPopupShown = FALSE;

DWORD kindOf(DWORD attr) { return attr & tbattr::kKindMask; }

} // namespace

CqnToolBar::CqnToolBar(UINT id, QWidget* parent) : QWidget(parent), CKWnd(this), m_nID(id) {
    tvui::SetDlgCtrlID(this, int(id));
    relayout();
}

CqnToolBar::~CqnToolBar() = default;

void CqnToolBar::SetSizes(QSize button) {
    m_sizeButton = button;
    relayout();
}

void CqnToolBar::SetVertical(BOOL vertical) {
    m_bVertical = vertical;
    relayout();
}

void CqnToolBar::SetPopupShown(BOOL shown) { s_bPopupShown = shown; }
BOOL CqnToolBar::IsPopupShown() { return s_bPopupShown; }

BOOL CqnToolBar::GetButton(int index, TBBUTTON* button) const {
    if (index < 0 || index >= GetButtonCount()) return FALSE;
    if (button) *button = m_buttons[size_t(index)].button;
    return TRUE;
}

UINT CqnToolBar::GetButtonID(int index) const {
    return index >= 0 && index < GetButtonCount() ? UINT(m_buttons[size_t(index)].button.idCommand) : 0;
}

UINT CqnToolBar::GetButtonPopId(int index) const {
    const DWORD attr = GetButtonStyleEx(index);
    return (attr & tbattr::kGroup) ? tbattr::groupId(attr) : 0;
}

DWORD CqnToolBar::GetButtonStyleEx(int index) const {
    return index >= 0 && index < GetButtonCount() ? DWORD(m_buttons[size_t(index)].button.dwData) : 0;
}

void CqnToolBar::SetButtonStyleEx(int index, DWORD attr) {
    if (index >= 0 && index < GetButtonCount()) m_buttons[size_t(index)].button.dwData = attr;
}

QWidget* CqnToolBar::GetCtrlButton(int index) const {
    return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].control : nullptr;
}

BOOL CqnToolBar::isSeparator(int index) const {
    return index >= 0 && index < GetButtonCount() && (m_buttons[size_t(index)].button.fsStyle & TBSTYLE_SEP);
}

BOOL CqnToolBar::isPlainSeparator(int index) const {
    return isSeparator(index) && m_buttons[size_t(index)].button.idCommand == 0;
}

BOOL CqnToolBar::IsButtonDeleteAble(int index) const { return !(GetButtonStyleEx(index) & qntb::kNoDelete); }
BOOL CqnToolBar::IsButtonResizeAble(int index) const {
    return kindOf(GetButtonStyleEx(index)) != tbattr::kCommand && !(GetButtonStyleEx(index) & qntb::kNoResize);
}

int CqnToolBar::itemExtent(int index) const {
    const TBBUTTON& b = m_buttons[size_t(index)].button;
    if (!(b.fsStyle & TBSTYLE_SEP)) return m_bVertical ? m_sizeButton.height() : m_sizeButton.width();
    if (b.idCommand != 0 && !m_bVertical) return std::max(b.iBitmap, 0);
    return qntb::kSeparatorWidth;
}

void CqnToolBar::relayout() {
    m_rects.clear();
    int pos = m_bVertical ? qntb::kBorderTop : qntb::kBorderLeft;
    for (int i = 0; i < GetButtonCount(); ++i) {
        const int extent = itemExtent(i);
        if (m_bVertical) {
            const int w = isPlainSeparator(i) ? m_sizeButton.width() : m_sizeButton.width();
            m_rects.emplace_back(qntb::kBorderLeft, pos, qntb::kBorderLeft + w, pos + extent);
        } else {
            m_rects.emplace_back(pos, qntb::kBorderTop, pos + extent, qntb::kBorderTop + m_sizeButton.height());
        }
        pos += extent;
    }
    RepositionCtrlButtons(FALSE);
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize CqnToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) const {
    (void)stretch;
    const int borderH = qntb::kBorderLeft + qntb::kBorderRight, borderV = qntb::kBorderTop + qntb::kBorderBottom;
    // An empty bar keeps the height of a bar of one row (one sample button and the borders).
    if (m_rects.empty()) return QSize(m_sizeButton.width() + borderH, m_sizeButton.height() + borderV);
    const CRect& last = m_rects.back();
    if (horizontal) return QSize(last.right + qntb::kBorderRight, m_sizeButton.height() + borderV);
    return QSize(m_sizeButton.width() + borderH, last.bottom + qntb::kBorderBottom);
}

BOOL CqnToolBar::GetItemRect(int index, RECT* rect, BOOL buttonRect) const {
    if (index < 0 || index >= GetButtonCount() || !rect) return FALSE;
    if (QWidget* c = GetCtrlButton(index); c && !buttonRect) {
        const QRect g = c->geometry();
        *rect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        return TRUE;
    }
    *rect = m_rects[size_t(index)];
    return TRUE;
}

int CqnToolBar::HitTest(CPoint point) const {
    for (int i = 0; i < GetButtonCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (r.PtInRect(point)) return isPlainSeparator(i) ? qntb::kHitStart : i;
    }
    const int at = m_bVertical ? point.y : point.x;
    const int length = m_bVertical ? height() : width();
    return at > length - at ? qntb::kHitEnd : qntb::kHitStart;
}

int CqnToolBar::InsertButton(int index, const TBBUTTON& button, BOOL reposition, BOOL makeControl) {
    TBBUTTON b = button;
    if (b.idCommand == 0) b.fsStyle |= TBSTYLE_SEP;
    else if ((b.fsStyle & TBSTYLE_SEP) && kindOf(DWORD(b.dwData)) == tbattr::kCommand) b.idCommand = 0;
    if (index < 0 || index >= GetButtonCount()) index = GetButtonCount();
    m_buttons.insert(m_buttons.begin() + index, Item{b, nullptr});
    relayout();
    if (makeControl && b.idCommand != 0 && kindOf(DWORD(b.dwData)) != tbattr::kCommand)
        CreateCtrlButton(index, 0, qntb::kDropHeight);
    if (reposition) RepositionCtrlButtons(TRUE);
    return index;
}

BOOL CqnToolBar::AddButtons(int count, const TBBUTTON* buttons, BOOL reposition, BOOL makeControls) {
    if (count < 0 || (count > 0 && !buttons)) return FALSE;
    for (int i = 0; i < count; ++i) {
        const int index = InsertButton(GetButtonCount(), buttons[i], FALSE, FALSE);
        const TBBUTTON& b = m_buttons[size_t(index)].button;
        // A control made with the buttons keeps the width the record holds.
        if (makeControls && b.idCommand != 0 && kindOf(DWORD(b.dwData)) != tbattr::kCommand)
            CreateCtrlButton(index, buttons[i].iBitmap, qntb::kDropHeight);
    }
    if (reposition) RepositionCtrlButtons(TRUE);
    return TRUE;
}

BOOL CqnToolBar::CreateCtrlButton(int index, int width, int dropHeight) {
    Item& item = m_buttons[size_t(index)];
    const int id = item.button.idCommand;
    for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (tvui::GetDlgCtrlID(c) == id) return TRUE;
    const DWORD attr = DWORD(item.button.dwData);
    const int wanted = qntb::ctrlHeight(attr);
    QWidget* control = nullptr;
    switch (kindOf(attr)) {
    case tbattr::kCombo: {
        auto* combo = new QComboBox(this);
        combo->setEditable(!(attr & tbattr::kDropList));
        combo->setMaxVisibleItems(std::max(1, (dropHeight > 0 ? dropHeight : 200) / std::max(1, m_sizeButton.height())));
        if (width <= 0) width = item.button.iBitmap;
        control = combo;
        break;
    }
    case tbattr::kEdit:
        control = new QLineEdit(this);
        if (width <= 0) width = 100;
        break;
    case tbattr::kLabel:
        control = new QLabel(QStringLiteral("Label"), this);
        if (width <= 0) width = 100;
        break;
    default:
        // A control window of the application comes with the manager that asks for it.
        return FALSE;
    }
    tvui::SetDlgCtrlID(control, id);
    control->resize(std::max(width, 1), wanted > 0 ? wanted : m_sizeButton.height());
    item.control = control;
    item.button.fsStyle |= TBSTYLE_SEP;
    ChangeCtrlButtonSize(index, width);
    return TRUE;
}

void CqnToolBar::ChangeCtrlButtonSize(int index, int width) {
    if (index < 0 || index >= GetButtonCount()) return;
    Item& item = m_buttons[size_t(index)];
    width = std::max(width, qntb::kMinCtrlWidth);
    item.button.iBitmap = width;
    if (QWidget* c = item.control) {
        int h = c->height();
        const int wanted = qntb::ctrlHeight(DWORD(item.button.dwData));
        if (qobject_cast<QComboBox*>(c) && ((wanted && wanted != h) || (!wanted && h > m_sizeButton.height() - 4)))
            h = m_sizeButton.height();
        c->resize(width, h);
    }
    relayout();
}

void CqnToolBar::RepositionCtrlButtons(BOOL relayoutFrame) {
    for (size_t i = 0; i < m_buttons.size() && i < m_rects.size(); ++i) {
        QWidget* c = m_buttons[i].control;
        if (!c) continue;
        const CRect& r = m_rects[i];
        c->move(r.left, r.top + (r.Height() - c->height()) / 2);
        c->show();
    }
    if (relayoutFrame) updateGeometry();
}

BOOL CqnToolBar::DeleteButton(int index, BOOL keepUndeletable, BOOL reposition, BOOL destroyControl) {
    if (index < 0 || index >= GetButtonCount()) return FALSE;
    if (keepUndeletable && !IsButtonDeleteAble(index)) return TRUE;
    QWidget* control = m_buttons[size_t(index)].control;
    m_buttons.erase(m_buttons.begin() + index);
    if (control && destroyControl) delete control;
    dropEndSeparators();
    relayout();
    if (reposition) RepositionCtrlButtons(TRUE);
    return TRUE;
}

int CqnToolBar::dropEndSeparators() {
    int leading = 0;
    while (!m_buttons.empty() && isPlainSeparator(0)) {
        m_buttons.erase(m_buttons.begin());
        ++leading;
    }
    while (!m_buttons.empty() && isPlainSeparator(GetButtonCount() - 1)) m_buttons.pop_back();
    return leading;
}

int CqnToolBar::insertSeparator(int index) {
    TBBUTTON sep;
    sep.fsStyle = TBSTYLE_SEP;
    InsertButton(index, sep, FALSE, FALSE);
    return index + 1;
}

int CqnToolBar::MoveButton(int index, const CRect& dropped) {
    if (index < 0 || index >= GetButtonCount()) return -1;
    const CRect client(0, 0, width(), height());
    CRect meet;
    if (!meet.IntersectRect(dropped, client)) return -1;
    const auto lo = [this](const CRect& r) { return m_bVertical ? r.top : r.left; };
    const auto hi = [this](const CRect& r) { return m_bVertical ? r.bottom : r.right; };
    const auto itemAt = [this](int along) {
        for (int i = 0; i < GetButtonCount(); ++i) {
            const CRect& r = m_rects[size_t(i)];
            if (along >= (m_bVertical ? r.top : r.left) && along < (m_bVertical ? r.bottom : r.right)) return i;
        }
        return -1;
    };
    const int last = GetButtonCount() - 1;
    const CRect place = m_rects[size_t(index)];
    int target = -1;
    if (lo(dropped) < lo(place) - 2) {
        if (index == 0) return isSeparator(1) ? index : insertSeparator(1);
        if (hi(dropped) > hi(m_rects[size_t(index - 1)])) {
            if (isPlainSeparator(index - 1)) {
                DeleteButton(index - 1, FALSE, TRUE, FALSE);
                return index - 1;
            }
            if (!isSeparator(index - 1) && index < last && !isSeparator(index + 1)) return insertSeparator(index + 1);
            return index;
        }
        target = std::max(itemAt(hi(dropped)), 0);
    } else if (lo(dropped) > lo(place) + 2) {
        if (index == last) return isSeparator(index - 1) ? index : insertSeparator(index);
        if (lo(m_rects[size_t(index + 1)]) > lo(dropped)) {
            if (isPlainSeparator(index + 1)) {
                DeleteButton(index + 1, FALSE, TRUE, FALSE);
                return index + 1;
            }
            if (index > 0 && !isSeparator(index - 1)) return insertSeparator(index);
            return index;
        }
        const int under = itemAt(lo(dropped));
        target = std::min(under < 0 ? GetButtonCount() : under + 1, GetButtonCount());
    } else {
        return index;
    }
    // A real move: the record is copied to its new place (its control stays), the old one goes.
    Item moved = m_buttons[size_t(index)];
    m_buttons.insert(m_buttons.begin() + target, moved);
    const int old = target <= index ? index + 1 : index;
    m_buttons.erase(m_buttons.begin() + old);
    int result = target <= index ? target : target - 1;
    result = std::max(result - dropEndSeparators(), 0);
    relayout();
    return result;
}

BOOL CqnToolBar::SaveTbarState() {
    if (m_buttons.empty() || !m_pProfile) return FALSE;
    QList<UINT> commands, images;
    QList<DWORD> styles;
    for (const Item& item : m_buttons) {
        commands << UINT(item.button.idCommand);
        styles << DWORD(item.button.dwData);
        images << (kindOf(DWORD(item.button.dwData)) == tbattr::kCombo ? UINT(item.button.iBitmap) : 0u);
    }
    m_pProfile->SetTbarButtonInf(int(m_nID), commands, styles, images);
    return TRUE;
}

BOOL CqnToolBar::RestoreTbarState() {
    if (!m_pProfile) return FALSE;
    QList<UINT> commands, images;
    QList<DWORD> styles;
    const int count = m_pProfile->GetTbarButtonInf(int(m_nID), &commands, &styles, &images);
    if (count <= 0) return FALSE;
    while (!m_buttons.empty()) {
        delete m_buttons.back().control;
        m_buttons.pop_back();
    }
    std::vector<TBBUTTON> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        records[size_t(i)].idCommand = int(commands.value(i));
        records[size_t(i)].dwData = styles.value(i);
        records[size_t(i)].iBitmap = int(images.value(i));
        if (!records[size_t(i)].idCommand) records[size_t(i)].fsStyle = TBSTYLE_SEP;
    }
    const BOOL added = AddButtons(count, records.data(), FALSE, TRUE);
    RepositionCtrlButtons(FALSE);
    return added;
}

void CqnToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int i = 0; i < GetButtonCount(); ++i) {
        const CRect& r = m_rects[size_t(i)];
        const QRect q(r.left, r.top, r.Width(), r.Height());
        if (isPlainSeparator(i)) {
            const int mid = m_bVertical ? q.center().y() : q.center().x();
            p.setPen(palette().dark().color());
            if (m_bVertical) p.drawLine(q.left() + 2, mid, q.right() - 2, mid);
            else p.drawLine(mid, q.top() + 2, mid, q.bottom() - 2);
        } else if (!m_buttons[size_t(i)].control) {
            p.setPen(palette().mid().color());
            p.drawRect(q.adjusted(1, 1, -2, -2));
        }
    }
}

void CqnToolBar::mousePressEvent(QMouseEvent* event) {
    m_nDragIndex = -1;
    if (event->button() == Qt::LeftButton && tvui::IsCustomizeMode()) {
        const int hit = HitTest(CPoint(event->position().toPoint().x(), event->position().toPoint().y()));
        if (hit >= 0) {
            m_nDragIndex = hit;
            m_ptDragStart = event->position().toPoint();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void CqnToolBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_nDragIndex >= 0 && event->button() == Qt::LeftButton) {
        const int index = m_nDragIndex;
        m_nDragIndex = -1;
        const QPoint delta = event->position().toPoint() - m_ptDragStart;
        CRect dropped = m_rects[size_t(index)];
        dropped.OffsetRect(delta.x(), delta.y());
        MoveButton(index, dropped);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CqnToolBar::contextMenuEvent(QContextMenuEvent* event) {
    if (s_bPopupShown) return;
    ++m_nContextMenus;
    QMenu menu;
    // The classic bars beside this one, each checked while it shows.
    const QList<CqnToolBar*> bars = parentWidget() ? parentWidget()->findChildren<CqnToolBar*>(QString(), Qt::FindDirectChildrenOnly)
                                                   : QList<CqnToolBar*>{this};
    for (int i = 0; i < bars.size(); ++i) {
        QAction* a = menu.addAction(bars[i]->windowTitle());
        tvui::SetDlgCtrlID(a, 1000 + i);
        a->setCheckable(true);
        a->setChecked(bars[i]->isVisible());
    }
    const UINT chosen = tvui::TrackPopupMenu(&menu, event->globalPos(), TPM_RETURNCMD, this);
    if (chosen >= 1000 && chosen < UINT(1000 + bars.size())) {
        CqnToolBar* bar = bars[int(chosen - 1000)];
        bar->setVisible(!bar->isVisible());
    }
}
