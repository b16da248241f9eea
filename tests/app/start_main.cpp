// Test program of the program's own classes: a widget application runs (offscreen in the
// tests), as in the program itself.

#include "cmd/app/guarded_app.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CZilGuardedApp app(argc, argv);
    return RUN_ALL_TESTS();
}
