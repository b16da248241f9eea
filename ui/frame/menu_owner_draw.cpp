/*
 * Shows a menu in a chosen font by popping up a hand-drawn copy of it. CreateTrackPopup builds the
 * copy with fillCopy, runs it and takes it apart with emptyCopy. The style set on the copy catches
 * the measuring and drawing of its items and passes them to MeasureItem and DrawItem. A style call
 * does not name the action, so initStyleOption notes it beforehand. The texts live in m_texts, one
 * per action in the same order, and a position in actions() serves as the index into it.
 */
#include "ui/frame/menu_owner_draw.h"

#include "db/draw/gdi.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kMaxItemText = 1024;

// Routes the measuring and drawing of menu items of an owner-drawn copy to the menu.
class OwnerDrawStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (const CqnMenu* menu = ownerDrawn(type == CT_MenuItem, widget)) return menu->MeasureItem(menu->StyledAction());
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const CqnMenu* menu = ownerDrawn(element == CE_MenuItem, widget)) {
            menu->DrawItem(painter, menu->StyledAction(), option->rect, option->state.testFlag(State_Selected),
                           !option->state.testFlag(State_Enabled));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    static const CqnMenu* ownerDrawn(bool menuItem, const QWidget* widget) {
        // A null widget or one of another class gives null here, and the base style then does the
        // work.
        const auto* menu = dynamic_cast<const CqnMenu*>(widget);
        return (menuItem && menu && menu->IsOwnerDrawn() && menu->StyledAction()) ? menu : nullptr;
    }
};

QStyle* ownerDrawStyle() {
    // One style serves all copies. setStyle does not take ownership, so the application object
    // does, and it must exist before the first call.
    static OwnerDrawStyle* style = [] {
        auto* s = new OwnerDrawStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

QFont fontOf(CFont* font, const QFont& fallback) { return font ? font->font() : fallback; }

} // namespace

CqnMenu::CqnMenu(QWidget* parent) : QMenu(parent) {}

CqnMenu::~CqnMenu() = default;

// A type outside 0 to 2, or a null font, falls back to the widget's own font, which
// CreateTrackPopup takes from the window.
QFont CqnMenu::itemFont() const {
    switch (m_nType) {
    case 0: return fontOf(_UiFont2(), font());
    case 1: return fontOf(_UiGdiSetIfValid(), font());
    case 2: return fontOf(_UiFont1(), font());
    default: return font();
    }
}

int CqnMenu::itemPosition(const QAction* action) const {
    // The cast is only for indexOf, which wants a non-const pointer. An action that is not in this
    // menu gives -1 as well.
    return action ? int(actions().indexOf(const_cast<QAction*>(action))) : -1;
}

void CqnMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // QMenu fills the option before it asks the style about an item, so this is the action the
    // next style call is about.
    m_pStyled = action;
}

void CqnMenu::fillCopy(QMenu* source) {
    m_bOwnerDrawn = true;
    setStyle(ownerDrawStyle());
    for (QAction* from : source->actions()) {
        const QString text = from->isSeparator() ? QString() : from->text().left(kMaxItemText);
        // Appended for separators and submenus too, else the positions would slip against
        // actions().
        m_texts.append(text);
        if (QMenu* sourceSub = from->menu()) {
            auto* sub = new CqnMenu(this);
            sub->fillCopy(sourceSub);
            QAction* entry = addMenu(sub);
            entry->setText(text);
            entry->setEnabled(from->isEnabled());
            continue;
        }
        // Separators become items with identifier 0, drawn as two lines.
        QAction* copy = addAction(text);
        // The copy's actions are not connected to the source's; the id is what ties them to the
        // command.
        tvui::SetDlgCtrlID(copy, from->isSeparator() ? 0 : tvui::GetDlgCtrlID(from));
        copy->setEnabled(from->isEnabled() && !from->isSeparator());
        copy->setCheckable(from->isCheckable());
        copy->setChecked(from->isChecked());
    }
}

void CqnMenu::emptyCopy() {
    // actions() returns a list of its own, so removing actions does not disturb the loop.
    for (QAction* action : actions()) {
        if (auto* sub = dynamic_cast<CqnMenu*>(action->menu())) {
            sub->emptyCopy();
            // The entry belongs to the submenu and goes with it, so it is taken out of this menu
            // first.
            removeAction(action);
            delete sub;
        }
    }
    clear();
    m_texts.clear();
    // clear deletes the actions made here, so the noted pointer must not stay.
    m_pStyled = nullptr;
    m_bOwnerDrawn = false;
    setStyle(nullptr);
}

UINT CqnMenu::CreateTrackPopup(QMenu* menu, UINT flags, int x, int y, QWidget* window, const CRect*) {
    if (!menu) return 0;
    // Type 0 shows the source itself, without a copy.
    if (m_nType == 0) return tvui::TrackPopupMenu(menu, QPoint(x, y), flags, window);
    // The copy is a menu of its own, so that neither the source nor this menu changes.
    CqnMenu copy;
    copy.SetType(m_nType);
    copy.setFont(window ? window->font() : font());
    copy.fillCopy(menu);
    const UINT result = tvui::TrackPopupMenu(&copy, QPoint(x, y), flags, window);
    copy.emptyCopy();
    return result;
}

int CqnMenu::GetMenuStringW(UINT item, char16_t* buffer, int size, UINT flags) const {
    const QString text = itemText(item, flags);
    if (!buffer || size <= 0) return 0;
    // One place is kept for the closing zero: "Delete" into a buffer of 5 gives "Dele" and returns
    // 4.
    const int len = std::min<int>(int(text.size()), size - 1);
    std::copy_n(text.utf16(), len, buffer);
    buffer[len] = u'\0';
    return len;
}

int CqnMenu::GetMenuStringW(UINT item, QString& text, UINT flags) const {
    text = itemText(item, flags).left(255); // read through a 256-character buffer
    return int(text.size());
}

QString CqnMenu::itemText(UINT item, UINT flags) const {
    const QList<QAction*> list = actions();
    int position = -1;
    if (flags & MF_BYPOSITION) {
        if (item < UINT(list.size())) position = int(item);
    } else {
        // Looks only at this menu's own level and passes over submenu entries; the first match
        // counts.
        for (int i = 0; i < list.size(); ++i) {
            if (UINT(tvui::GetDlgCtrlID(list[i])) == item && !list[i]->menu()) {
                position = i;
                break;
            }
        }
    }
    if (position < 0) return QString();
    // m_texts is filled only in a copy; a plain menu answers with the action's present text.
    return position < m_texts.size() ? m_texts[position] : list[position]->text();
}

QSize CqnMenu::MeasureItem(const QAction* action) const {
    const QFontMetrics metrics(itemFont());
    int width = 0;
    int height = metrics.height();
    const int position = itemPosition(action);
    const QString own = (position >= 0 && position < m_texts.size()) ? m_texts[position] : QString();
    // An empty text is measured as one letter, so that the width does not start at 0.
    width = metrics.horizontalAdvance(own.isEmpty() ? QStringLiteral("A") : own);
    // Widening to the longest text gives short items the same room.
    for (const QString& text : m_texts) {
        const QRect r = metrics.boundingRect(text);
        if (r.width() > width) {
            width = r.width();
            height = metrics.height();
        }
    }
    // An id of 0 marks a separator, unless the entry opens a submenu. With a text height of 16 and
    // a widest text of 80, an item measures 96 by 20 and a separator 96 by 8.
    const bool separator = tvui::GetDlgCtrlID(action) == 0 && !(action && action->menu());
    // The system adds room for a check mark to a measured item (about one text height), in
    // which the drawing's indent falls.
    return QSize(width + metrics.height(), separator ? height / 2 : height + 4);
}

void CqnMenu::DrawItem(QPainter* painter, const QAction* action, const QRect& rect, bool selected, bool greyed) const {
    painter->save();
    QColor background = tvui::toQColor(GetSysColor(COLOR_BTNFACE));
    QColor text = tvui::toQColor(GetSysColor(COLOR_BTNTEXT));
    if (selected) {
        background = tvui::toQColor(GetSysColor(COLOR_HIGHLIGHT));
        text = tvui::toQColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    // Comes after the selection colours, so a greyed item keeps its grey text on the highlight
    // background.
    if (greyed) text = tvui::toQColor(GetSysColor(COLOR_BTNSHADOW));
    painter->setFont(itemFont());
    const bool separator = tvui::GetDlgCtrlID(action) == 0 && !(action && action->menu());
    if (!separator) {
        painter->fillRect(rect, background);
        const int position = itemPosition(action);
        const QString label = (position >= 0 && position < m_texts.size()) ? m_texts[position] : QString();
        QRect area = rect;
        // The indent is half the text height, 8 pixels for a height of 16, and fits into the width
        // MeasureItem adds.
        area.setLeft(area.left() + QFontMetrics(painter->font()).height() / 2);
        const int align = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // The light text goes first, one pixel right and down, so that the grey text over it looks
        // engraved; on the highlight background it is left out.
        if (greyed && !selected) {
            painter->setPen(tvui::toQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
            painter->drawText(area.adjusted(1, 1, 0, 1), align, label);
        }
        painter->setPen(text);
        painter->drawText(area, align, label);
    } else {
        // A shadow line with a light line right below it looks like a groove: for rows 0 to 7, h
        // is 3 and the lines lie at 2 and 3.
        const int h = (rect.top() + rect.bottom()) / 2;
        painter->setPen(tvui::toQColor(GetSysColor(COLOR_BTNSHADOW)));
        painter->drawLine(rect.left(), h - 1, rect.right(), h - 1);
        painter->setPen(tvui::toQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
        painter->drawLine(rect.left(), h, rect.right(), h);
    }
    painter->restore();
}
