// Test program of the GUI parts of the settings library: a widget application runs (offscreen
// in the tests), as in the program itself.

#include "db/core/temp_folder.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The undo scratch folder is fixed at its first use: fix it in the process's own temporary
    // folder, before a test's temporary home (gone after the test) could become it.
    _oMakeFullTempName(QString());
    tvtest::startEachTestFresh();
    return RUN_ALL_TESTS();
}
