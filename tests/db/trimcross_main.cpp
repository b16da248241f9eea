// Test program of the crossing-trim, line-pop and text-file undo records and of the clip masks
// of coordinate dimensions: the drawing tests need a GUI application (fonts, pictures).

#include "db/core/temp_folder.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    // The undo scratch folder is fixed at its first use: fix it in the process's own
    // temporary folder.
    _oMakeFullTempName(QString());
    return RUN_ALL_TESTS();
}
