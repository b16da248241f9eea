// Test program of the SXF drawings that are drawn: text drawing needs a running GUI
// application (Qt's font database), which the default test main does not make.

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
