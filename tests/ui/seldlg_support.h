#pragma once
// Shared by the selection dialog tests: a dialog run through the modal hook.

#include "platform/dialogs.h"
#include "ui/kit/win_msg.h"

#include <QApplication>

#include <functional>

namespace seldlgtest {

// Runs the dialog with the hook: inside sees the shown dialog, its answer is the button pressed.
template <class D>
int runDialog(D& dialog, const std::function<int(D&)>& inside) {
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<D*>(r.dialog);
        if (!d) return int(IDCANCEL);
        QApplication::processEvents();
        return inside(*d);
    });
    const int result = dialog.DoModal();
    plat::setModalDialogHandler(old);
    return result;
}

} // namespace seldlgtest
