// Test program of the application shell: a widget application runs (offscreen in the
// tests), as in the program itself.

#include "tests/support/test_env.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tvtest::startEachTestFresh();
    return RUN_ALL_TESTS();
}
