/*
 * Runs a modal list of an MDI area's windows, with buttons that activate, close, arrange or
 * minimise them. List rows and the windows list run in parallel, row i standing for windows[i],
 * and refill keeps them so after closing. Each action is reachable by a click and by its control
 * identifier through the callback given to execModal.
 */
#include "ui/frame/windows_dialog.h"

#include "ui/frame/ex_frame.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace tvui {

namespace {

// Gathers the windows of the selected rows; the guarded pointers turn null when a window is
// destroyed, and such rows are skipped.
QList<QMdiSubWindow*> chosen(QListWidget* list, const QList<QPointer<QMdiSubWindow>>& windows) {
    QList<QMdiSubWindow*> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected() && i < windows.size() && windows[i]) out.append(windows[i]);
    return out;
}

} // namespace

int ShowWindowsDialog(CkExMDIFrameWnd* frame) {
    if (!frame) return IDCANCEL;
    QMdiArea* area = frame->MDIClient();
    QDialog dlg(frame);
    dlg.setWindowTitle(QStringLiteral("ウィンドウ"));
    auto* list = new QListWidget(&dlg);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetDlgCtrlID(list, kWinDlgList);
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* w : area->subWindowList()) {
        windows.append(w);
        list->addItem(w->windowTitle());
        if (w == area->currentSubWindow()) list->item(list->count() - 1)->setSelected(true);
    }
    auto refill = [&] {
        // Goes backwards so that a removal does not shift rows still to be checked. Hidden windows
        // count as closed, since Qt may delete a closed window only later; one that refused to
        // close is still visible and stays listed.
        for (int i = windows.size() - 1; i >= 0; --i)
            if (!windows[i] || windows[i]->isHidden()) {
                windows.removeAt(i);
                // takeItem hands the item over to the caller, so it is deleted here.
                delete list->takeItem(i);
            }
    };
    struct Btn {
        int id;
        const char16_t* text;
        std::function<void()> run;
    };
    // The actions refer to locals of this function and must not outlive it.
    const Btn buttons[] = {
        {IDOK, u"OK", [&] { dlg.done(IDOK); }},
        {kWinDlgActivate, u"アクティブにする(&A)",
         [&] {
             const auto sel = chosen(list, windows);
             // Activates only when exactly one window is selected; the dialog closes either way.
             if (sel.size() == 1) area->setActiveSubWindow(sel.front());
             dlg.done(IDOK);
         }},
        {kWinDlgClose, u"ウィンドウを閉じる(&C)",
         [&] {
             for (QMdiSubWindow* w : chosen(list, windows)) w->close();
             refill();
         }},
        {kWinDlgCascade, u"重ねて表示(&S)", [&] { CkExMDIFrameWnd::MDICascade(area); }},
        {kWinDlgTileH, u"上下に並べて表示(&H)", [&] { area->tileSubWindows(); }},
        {kWinDlgTileV, u"左右に並べて表示(&V)", [&] { area->tileSubWindows(); }},
        {kWinDlgMinimize, u"最小化(&Z)",
         [&] {
             for (QMdiSubWindow* w : chosen(list, windows)) w->showMinimized();
         }},
    };
    auto* column = new QVBoxLayout;
    std::map<int, std::function<void()>> actions;
    for (const Btn& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.text), &dlg);
        SetDlgCtrlID(button, b.id);
        actions[b.id] = b.run;
        QObject::connect(button, &QPushButton::clicked, &dlg, [run = b.run] { run(); });
        column->addWidget(button);
    }
    column->addStretch();
    auto* row = new QHBoxLayout(&dlg);
    row->addWidget(list, 1);
    row->addLayout(column);
    // IDCANCEL has no button in the table, so it is handled apart; other unknown identifiers do
    // nothing.
    return execModal(&dlg, 0, [&](int button) {
        if (auto it = actions.find(button); it != actions.end()) it->second();
        else if (button == IDCANCEL) dlg.done(IDCANCEL);
    });
}

} // namespace tvui
