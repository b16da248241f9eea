// Test program of the dimension chain edits: dimension texts are measured with the drawing's
// fonts, which need a running GUI application.

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
