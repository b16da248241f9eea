// Test program of solving dimensions and holes: the drawing tests measure and draw texts,
// which needs a running GUI application (Qt's font database).

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
