/*
 * Shows a menu as an owner-drawn copy with a coloured title item on top. kTrackPopupMenu builds
 * the copy on the stack, adds the title, finds a place for it on the screen and hands it to
 * tvui::TrackPopupMenu. Painting runs through one shared proxy style: QMenu calls initStyleOption
 * for an item, which records the action, and the style's size and draw hooks then pass that action
 * to MeasureItem and DrawItem. CreateCopy has to run before InsertTitle, because it clears the
 * items and stores the title text and colour. The measured width and height are cached until
 * Clear.
 */
#include "ui/kit/or_menu.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Longer item texts are cut to this many characters when they are copied.
constexpr int kMaxItemTextOrMenu = 512;

// Gives null for a null widget and for one that is not a CorMenu, which sends the style down its
// default path. The const_cast is needed because MeasureItem and DrawItem are not const, and
// MeasureItem fills the size caches.
CorMenu* menuOf(const QWidget* w) { return dynamic_cast<CorMenu*>(const_cast<QWidget*>(w)); }

// Hands the items of a CorMenu to its MeasureItem and DrawItem; no margins, so the title
// band reaches the window's edges.
class OwnerDrawMenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric m, const QStyleOption* option, const QWidget* widget) const override {
        if (menuOf(widget) && (m == PM_MenuPanelWidth || m == PM_MenuHMargin || m == PM_MenuVMargin))
            return 0;
        return QProxyStyle::pixelMetric(m, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // The option carries no pointer to its QAction, so the style relies on QMenu having called
        // initStyleOption for this very item just before.
        if (CorMenu* m = menuOf(widget); m && type == CT_MenuItem && item &&
                                         item->menuItemType != QStyleOptionMenuItem::Separator &&
                                         m->StyledAction()) {
            // A dimension the menu leaves at 0 keeps the size the style proposes.
            QSize measured = m->MeasureItem(m->StyledAction());
            // A measured size of (82, 0), for example, keeps the width of 82 and takes only the
            // height from the style.
            if (measured.width() <= 0 || measured.height() <= 0) {
                const QSize proposed = QProxyStyle::sizeFromContents(type, option, size, widget);
                if (measured.width() <= 0) measured.setWidth(proposed.width());
                if (measured.height() <= 0) measured.setHeight(proposed.height());
            }
            return measured;
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (CorMenu* m = menuOf(widget); m && element == CE_MenuItem && item &&
                                         item->menuItemType != QStyleOptionMenuItem::Separator &&
                                         m->StyledAction()) {
            m->DrawItem(painter, m->StyledAction(), item->rect, (item->state & State_Selected) != 0);
            // DrawItem paints no submenu arrow, so it is added here as a square of half the item's
            // height, centred vertically. In an item 20 pixels high the side is 10, and the arrow
            // starts 12 left of the item's last column and 5 below its top.
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
                QStyleOption arrow = *option;
                const int side = item->rect.height() / 2;
                arrow.rect = QRect(item->rect.right() - side - 2, item->rect.top() + (item->rect.height() - side) / 2,
                                   side, side);
                QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
            }
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QStyle* ownerDrawMenuStyle() {
    // setStyle does not take ownership, so one instance can serve all the menus. If the style is
    // ever destroyed the QPointer turns null and the next menu makes a new one.
    static QPointer<QStyle> style;
    if (!style) style = new OwnerDrawMenuStyle; // lives as long as the application
    return style;
}

QFont defaultGuiFont() { return QGuiApplication::font(); }

// A plain average of the channels: RGB(255, 0, 0) gives 85 and counts as dark, so the title on it
// is written in white.
bool isDark(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 < 128; }

} // namespace

CorMenu::CorMenu(QWidget* parent) : QMenu(parent) {
    setStyle(ownerDrawMenuStyle());
    setContentsMargins(0, 0, 0, 0);
}

CorMenu::~CorMenu() { Clear(); }

// The items go first, so that the submenu actions are off this menu before the child menus that
// own them are deleted. The cached sizes return to -1, which makes MeasureItem measure again;
// title and colour are kept.
void CorMenu::Clear() {
    QMenu::clear();
    for (CorMenu* child : m_children) delete child;
    m_children.clear();
    m_texts.clear();
    m_nWidest = m_nItemHeight = -1;
}

// Recurses for submenus, which get an empty title and the same colour. The data of a copied item
// is its index in m_texts; a separator takes an index too, a skipped item takes none. For A,
// separator, B the data of A and B are 0 and 2. After FALSE the copy may be partly filled, and
// kTrackPopupMenu then drops it unshown.
BOOL CorMenu::CreateCopy(QMenu* source, const QString& title, COLORREF color) {
    Clear();
    if (!source) return FALSE;
    m_strTitle = title;
    m_color = color;
    for (QAction* a : source->actions()) {
        if (!a) return FALSE;
        if (a->isSeparator()) {
            addSeparator();
            m_texts.append(QString());
            continue;
        }
        // Items that draw themselves or show only a picture are not copied.
        if (qobject_cast<QWidgetAction*>(a) || (a->text().isEmpty() && !a->icon().isNull())) continue;
        const QString text = a->text().left(kMaxItemTextOrMenu);
        QAction* copy = nullptr;
        if (QMenu* sub = a->menu()) {
            auto* child = new CorMenu(this);
            // A child that fails is not yet listed in m_children, so it is deleted here and not by
            // Clear.
            if (!child->CreateCopy(sub, QString(), color)) {
                delete child;
                return FALSE;
            }
            m_children.push_back(child);
            copy = addMenu(child);
            copy->setText(text);
        } else {
            copy = addAction(text);
            tvui::SetDlgCtrlID(copy, tvui::GetDlgCtrlID(a));
            copy->setCheckable(a->isCheckable());
            copy->setChecked(a->isChecked());
            if (source->defaultAction() == a) setDefaultAction(copy);
        }
        copy->setEnabled(a->isEnabled());
        copy->setData(int(m_texts.size()));
        m_texts.append(text);
    }
    return TRUE;
}

// Command id 0 together with data -1 marks the title for MeasureItem and DrawItem. Copied items
// carry an index of 0 or more, so none of them can match. The title's text is not in m_texts, and
// MeasureItem adds it separately.
void CorMenu::InsertTitle() {
    auto* title = new QAction(m_strTitle, this);
    title->setEnabled(false);
    title->setData(-1);
    tvui::SetDlgCtrlID(title, 0);
    const QList<QAction*> items = actions();
    // With a null position insertAction appends, which covers a menu without items.
    insertAction(items.isEmpty() ? nullptr : items.first(), title);
}

void CorMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    m_pStyled = action;
    QMenu::initStyleOption(option, action);
}

COLORREF CorMenu::highlight() const { return m_color == COLORREF(-1) ? GetSysColor(COLOR_HIGHLIGHT) : m_color; }

QFont CorMenu::itemFont() const {
    if (CFont* f = _UiFont3()) return f->font();
    return defaultGuiFont();
}

// Measures once for the whole menu, so all items get the width of the widest text, title included.
// With a font height of 16 the item height is 20, and a widest text of 100 gives 10 + 100 + 16 =
// 126 pixels. The title item is 4 pixels higher, here 24.
QSize CorMenu::MeasureItem(const QAction* action) {
    if (m_nWidest < 0 || m_nItemHeight < 0) {
        const QFontMetrics fm(itemFont());
        m_nWidest = 0;
        m_nItemHeight = -1;
        QStringList all = m_texts;
        all.append(m_strTitle);
        for (const QString& t : all) {
            if (t.isEmpty()) continue;
            m_nWidest = std::max(m_nWidest, fm.horizontalAdvance(t));
            if (m_nItemHeight < 0) m_nItemHeight = fm.height() + 4;
        }
        if (m_nItemHeight < 0) m_nItemHeight = fm.height() + 4;
    }
    const bool isTitle = action && tvui::GetDlgCtrlID(action) == 0 && action->data().toInt() == -1;
    return QSize(m_nItemHeight / 2 + m_nWidest + 16, m_nItemHeight + (isTitle ? 4 : 0));
}

void CorMenu::DrawItem(QPainter* dc, const QAction* action, const QRect& rect, bool selected) {
    if (!dc || !action) return;
    const COLORREF h = highlight();
    const bool dark = isDark(h);
    const int itemHeight = m_nItemHeight > 0 ? m_nItemHeight : rect.height();
    dc->save();
    if (tvui::GetDlgCtrlID(action) == 0 && action->data().toInt() == -1) {
        // The band over the window's top, as high as the item and one more pixel.
        const int w = width();
        // QRect::bottom() is the last row inside, so a title item on rows 0 to 23 gives a band 25
        // high.
        const QRect band(0, 0, w, rect.bottom() + 2);
        // The band reaches one row below the item and spans the whole window, so a clip to the
        // item would cut it. restore() brings the clip back.
        dc->setClipping(false);
        dc->fillRect(band, tvui::toQColor(h));
        const COLORREF light = _BlendColor(h, RGB(255, 255, 255), 70);
        const COLORREF darkLine = _BlendColor(light, RGB(0, 0, 0), 60);
        const int bandHeight = rect.height();
        // Light lines run along the top and left and darker ones along the bottom and right, two
        // pixels in from the edge. The max calls keep a very small menu from giving negative
        // lengths.
        dc->fillRect(QRect(1, 0, std::max(w - 2, 0), 1), tvui::toQColor(light));
        dc->fillRect(QRect(0, 0, 1, std::max(bandHeight - 4, 0)), tvui::toQColor(light));
        dc->fillRect(QRect(1, band.bottom() - 2, std::max(w - 2, 0), 1), tvui::toQColor(darkLine));
        dc->fillRect(QRect(w - 3, 2, 1, std::max(bandHeight - 3, 0)), tvui::toQColor(darkLine));
        QFont bold = defaultGuiFont();
        bold.setWeight(QFont::Bold);
        dc->setFont(bold);
        dc->setPen(dark ? Qt::white : Qt::black);
        dc->drawText(QRect(5, rect.top(), std::max(w - 5, 0), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strTitle);
        dc->restore();
        return;
    }
    const bool greyed = !action->isEnabled();
    const COLORREF menu = GetSysColor(COLOR_MENU);
    if (selected && !greyed)
        dc->fillRect(rect, tvui::toQColor(_BlendColor(h, menu, dark ? 30 : 50)));
    else
        dc->fillRect(rect, tvui::toQColor(menu));
    const QRect r = rect.adjusted(1, 1, -1, -1);
    // The check mark's column is itemHeight / 2 + 4 wide and the text starts one pixel after it:
    // for a height of 20 that is 14 and 15 pixels from r.left().
    if (action->isChecked()) {
        QStyleOptionMenuItem check;
        check.initFrom(this);
        check.rect = QRect(r.left(), r.top(), itemHeight / 2 + 4, r.height());
        check.state = QStyle::State_On | (greyed ? QStyle::State_None : QStyle::State_Enabled);
        check.checkType = QStyleOptionMenuItem::NonExclusive;
        check.checked = true;
        style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &check, dc, this);
    }
    // The index finds the text stored by CreateCopy; an index outside the list falls back to the
    // action's own text.
    const int index = action->data().toInt();
    const QString text = index >= 0 && index < m_texts.size() ? m_texts[index] : action->text();
    COLORREF colour = GetSysColor(COLOR_MENUTEXT);
    if (greyed)
        colour = GetSysColor(COLOR_GRAYTEXT);
    else if (selected)
        colour = 0x00000E;
    dc->setFont(itemFont());
    dc->setPen(tvui::toQColor(colour));
    const int left = r.left() + itemHeight / 2 + 5;
    dc->drawText(QRect(left, r.top(), std::max(r.right() + 1 - left, 0), r.height()),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    dc->restore();
}

// Aligns, then clamps to the screen, then moves along one axis to leave the exclusion rectangle. A
// 100 x 200 menu at (950, 300) on a 1000 x 800 screen is clamped to x = 900. With an exclusion
// from (880, 290) to (960, 310), the right side would need 1060, so the menu goes to the left at x
// = 780.
QPoint kPlacePopupMenu(const QSize& size, const QPoint& at, UINT flags, const CRect* exclude, const QRect& screen) {
    const int w = size.width(), h = size.height();
    int x = at.x(), y = at.y();
    // If both bits are set, right alignment wins over centre, and below it bottom wins over
    // vertical centre.
    if (flags & TPM_RIGHTALIGN) x -= w;
    else if (flags & TPM_CENTERALIGN) x -= w / 2;
    if (flags & TPM_BOTTOMALIGN) y -= h;
    else if (flags & TPM_VCENTERALIGN) y -= h / 2;
    // Inside the screen, its left and top edges first.
    auto fit = [](int v, int len, int lo, int hi) { return std::max(std::min(v, hi - len), lo); };
    // Right and bottom are computed as exclusive edges, because QRect::right() and bottom() are
    // one less.
    const int sl = screen.left(), st = screen.top(), sr = screen.left() + screen.width(),
              sb = screen.top() + screen.height();
    x = fit(x, w, sl, sr);
    y = fit(y, h, st, sb);
    if (!exclude || exclude->IsRectEmpty()) return {x, y};
    const CRect& ex = *exclude;
    // Touching edges do not count as an overlap, as right and bottom are exclusive.
    if (x + w <= ex.left || x >= ex.right || y + h <= ex.top || y >= ex.bottom) return {x, y};
    auto sideways = [&]() {
        if (ex.right + w <= sr) return x = ex.right, true;
        if (ex.left - w >= sl) return x = ex.left - w, true;
        return false;
    };
    auto upDown = [&]() {
        if (ex.bottom + h <= sb) return y = ex.bottom, true;
        if (ex.top - h >= st) return y = ex.top - h, true;
        return false;
    };
    if (flags & TPM_VERTICAL) {
        if (!upDown()) sideways();
    } else if (!sideways()) {
        upDown();
    }
    return {x, y};
}

UINT kTrackPopupMenu(QMenu* menu, const QString& title, COLORREF color, UINT flags, int x, int y, QWidget* owner,
                     const CRect* exclude) {
    CorMenu copy(owner);
    if (!copy.CreateCopy(menu, title, color)) return 0;
    // The title goes in before sizeHint is asked, so that the placement counts its height.
    copy.InsertTitle();
    const QPoint at(x, y);
    QScreen* screen = QGuiApplication::screenAt(at);
    // A point outside all screens uses the primary screen's area; with no screen at all the point
    // is taken without alignment.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QPoint place =
        screen ? kPlacePopupMenu(copy.sizeHint(), at, flags, exclude, screen->availableGeometry()) : at;
    return tvui::TrackPopupMenu(&copy, place, flags, owner);
}

UINT kTrackPopupMenuEx(QMenu* menu, const QString& title, COLORREF color, UINT flags, int x, int y, QWidget* owner,
                       const TPMPARAMS* params) {
    // Null params mean no exclusion; cbSize is not read.
    const CRect exclude = params ? CRect(params->rcExclude) : CRect();
    return kTrackPopupMenu(menu, title, color, flags, x, y, owner, params ? &exclude : nullptr);
}
