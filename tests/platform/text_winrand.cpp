// The Windows runtime's rand sequence.

#include "platform/winrand.h"

#include <gtest/gtest.h>
#include <thread>

TEST(WinRand, KnownSequences) {
    plat::WinRand r; // as after srand(1)
    EXPECT_EQ(r.next(), 41);
    EXPECT_EQ(r.next(), 18467);
    EXPECT_EQ(r.next(), 6334);
    r.seed(32767);
    EXPECT_EQ(r.next(), 8737);
    EXPECT_EQ(r.next(), 10287);
    EXPECT_EQ(r.next(), 8992);
    for (int i = 0; i < 100000; ++i) {
        const int v = r.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, plat::WinRand::kMax);
    }
}

TEST(WinRand, FreeFunctionsArePerThread) {
    plat::winSrand(32767);
    int other = -1;
    std::thread t([&] { other = plat::winRand(); }); // a new thread starts as after srand(1)
    t.join();
    EXPECT_EQ(other, 41);
    EXPECT_EQ(plat::winRand(), 8737);
    EXPECT_EQ(plat::winRand(), 10287);
}
