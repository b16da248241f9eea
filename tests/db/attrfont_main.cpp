// Test program of the font and drawing-order changes: texts in outline faces are measured
// through Qt's font database, which needs a running GUI application. The temporary home is
// registered by the support header.

#include "tests/db/copy_support.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
