// The drawing program: runs the application object.

#include "cmd/app/app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    CZilApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        // A start that handed its command to the running instance ends normally.
        return app.ckIsHandedOver() ? 0 : 1;
    }
    return app.Run();
}
