// Test program of the font and drawing-order changes: texts in outline faces are measured
// through Qt's font database, which needs a running GUI application.

#include "tests/db/copy_support.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new tvtest::TempHomeEnvironment);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
