// Test program of the selection: a GUI application exists for the drawn artefact.

#include "db/core/temp_folder.h"
#include "tests/support/test_env.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    // The undo scratch folder is fixed at its first use: fix it in the process's own temporary
    // folder, before a test's temporary home (gone after the test) could become it.
    _oMakeFullTempName(QString());
    tvtest::startEachTestFresh();
    return RUN_ALL_TESTS();
}
