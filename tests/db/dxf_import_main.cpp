// Test program of the DXF import: drawing an imported drawing to an image needs a GUI
// application (fonts), which the default test main does not make.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
