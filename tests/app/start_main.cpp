// Test program of the program's own classes: a widget application runs (offscreen in the
// tests), as in the program itself.

#include "cmd/app/guarded_app.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The program registers its automation classes on the session bus at start-up: these tests
    // never reach the user's bus (the bus tests start their own).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tvan-test-no-bus");
    CZilGuardedApp app(argc, argv);
    return RUN_ALL_TESTS();
}
