#pragma once
// Set-up of the benchmarks that draw drawings: a Qt GUI application made once (fonts for the
// texts), the library's constant tables and the drawing colours at their start values, and
// the attributes of the entities drawn.

#include "db/core/ent_attr.h"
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

// Attributes of a drawn entity: the colour index for both colours, layer 1, line type 1, pens 1.
inline _CZlEntAttr drawAttr(int colour) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = 1;
    a.m_byLType = 1;
    a.m_byPen1 = a.m_byPen2 = 1;
    return a;
}

} // namespace tvbench
