#pragma once
// Push buttons of a dialog template added in a row or column: each with its id and caption,
// none an automatic default, the one with defaultId the default button.

#include "ui/kit/ctrl_id.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

#include <initializer_list>
#include <utility>

namespace tvui {

inline void AddDlgButtons(QWidget* dialog, QBoxLayout* box,
                          std::initializer_list<std::pair<int, const char16_t*>> buttons, int defaultId) {
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), dialog);
        b->setAutoDefault(false);
        b->setDefault(id == defaultId);
        SetDlgCtrlID(b, id);
        box->addWidget(b);
    }
}

} // namespace tvui
