// Test program of trimming, masks, the offset and trim commands and clipping.

#include "tests/support/test_env.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    // One home for the whole run: the drawings' scratch folder is kept process-wide.
    tvtest::ScopedTempHome home;
    return RUN_ALL_TESTS();
}
