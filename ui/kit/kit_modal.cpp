#include "ui/kit/kit_modal.h"

#include "platform/dialogs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>

namespace tvui {

namespace {
int g_trackingDepth = 0;
QPointer<QWidget> g_trackingOwner;
} // namespace

bool IsTrackingPopupMenu() { return g_trackingDepth > 0; }

QWidget* TrackingPopupOwner() { return g_trackingDepth > 0 ? g_trackingOwner.data() : nullptr; }

int execModal(QDialog* dialog, UINT templateId, const std::function<void(int button)>& pressButton) {
    if (!dialog) return -1;
    if (!plat::hasModalDialogHandler()) return dialog->exec();
    QPointer<QDialog> guard(dialog);
    dialog->setResult(0);
    dialog->show();
    const std::optional<int> button = plat::answerModalDialog({dialog, templateId});
    if (guard && guard->isVisible() && button && pressButton) pressButton(*button);
    if (guard && guard->isVisible()) guard->done(IDCANCEL);
    return guard ? guard->result() : IDCANCEL;
}

UINT TrackPopupMenu(QMenu* menu, const QPoint& screenPos, UINT flags, QWidget* owner) {
    if (!menu) return 0;
    UINT chosen = 0;
    if (const std::optional<UINT> answer = plat::answerPopupMenu({menu, owner, screenPos})) {
        chosen = *answer;
    } else {
        ++g_trackingDepth;
        const QPointer<QWidget> outerOwner = g_trackingOwner;
        g_trackingOwner = owner;
        QPointer<QAction> action = menu->exec(screenPos);
        g_trackingOwner = outerOwner;
        --g_trackingDepth;
        if (action) chosen = UINT(GetDlgCtrlID(action));
    }
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen != 0)
        if (CKWnd* k = CKWnd::FromWidget(owner)) k->OnCommand(chosen, 0, nullptr);
    return chosen != 0 ? TRUE : FALSE;
}

} // namespace tvui
