// The drawing program: runs the application object.

#include "app/program_app.h"
#include "app/program_res.h"
#include "cmd/app/guarded_app.h"
#include "cmd/app/print_preview_host.h"
#include "platform/atomic_file.h"
#include "ui/frame/ex_app.h"
#include "ui/files/file_chooser_gui.h"

#include <QApplication>

int main(int argc, char** argv) {
    plat::ignoreFileSizeSignal();
    // No exception of an event handler goes on into Qt's event loop.
    CZilGuardedApp qapp(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(duVersionInfo().fileVersion));
    QApplication::setDesktopFileName(QString::fromLatin1(kDuIconName));
    QApplication::setWindowIcon(duLoadIcon(IDR_DUDAV_ICON));
    // Qt's own dialogs speak the program's language.
    CkExWinApp::LoadQtTranslations();
    // A person chooses files in Qt's file dialog (tests answer the chooser themselves).
    tvui::installFileChooseGuiHandler();
    // The print preview shows the sheets before printing (tests open it themselves).
    tvprint::installPrintPreviewHost();
    CDudavUdaApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        // A start that handed its command to the running instance ends normally.
        return app.ckIsHandedOver() ? 0 : 1;
    }
    return app.Run();
}
