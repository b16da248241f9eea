#pragma once
// Set-up of the benchmarks that draw drawings: a Qt GUI application made once (fonts for the
// texts), the library's constant tables and the drawing colours at their start values.

#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"

#include <QGuiApplication>

namespace tvbench {

inline void drawSetUp() {
    // The application keeps a reference to the count and the argument vector.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
}

} // namespace tvbench
