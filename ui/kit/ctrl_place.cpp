#include "ui/kit/ctrl_place.h"

#include <QLayout>
#include <QWidget>

namespace tvui {

bool TakeDlgItemPlace(QWidget* holder, QWidget* control) {
    QWidget* parent = holder->parentWidget();
    control->setParent(parent);
    if (QLayout* layout = parent ? parent->layout() : nullptr)
        delete layout->replaceWidget(holder, control, Qt::FindChildrenRecursively);
    control->setGeometry(holder->geometry());
    control->stackUnder(holder); // the placeholder's place in the sibling order
    QWidget::setTabOrder(holder, control);
    control->setToolTip(holder->toolTip());
    if (holder->testAttribute(Qt::WA_SetFont)) control->setFont(holder->font());
    control->setEnabled(holder->isEnabled());
    return holder->hasFocus();
}

} // namespace tvui
