#include "ui/kit/or_menu.h"

#include "ui/kit/kit_modal.h"

#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

UINT kTrackPopupMenu(QMenu* menu, const QString& title, COLORREF color, UINT flags, int x, int y, QWidget* owner,
                     const CRect* exclude) {
    (void)exclude;
    if (!menu) return 0;
    // A copy that shares the items: the title first, then the menu's own actions.
    QMenu copy(owner);
    auto* band = new QLabel(title, &copy);
    const QColor background = copy.palette().color(QPalette::Window);
    const QColor tint(GetRValue(color), GetGValue(color), GetBValue(color));
    const QColor mixed((tint.red() + background.red()) / 2, (tint.green() + background.green()) / 2,
                       (tint.blue() + background.blue()) / 2);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, mixed);
    band->setPalette(pal);
    band->setContentsMargins(6, 3, 6, 3);
    auto* titleItem = new QWidgetAction(&copy);
    titleItem->setDefaultWidget(band);
    titleItem->setEnabled(false);
    copy.addAction(titleItem);
    copy.addActions(menu->actions());
    return tvui::TrackPopupMenu(&copy, QPoint(x, y), flags, owner);
}
