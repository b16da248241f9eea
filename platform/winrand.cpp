#include "platform/winrand.h"

namespace plat {
namespace {
thread_local WinRand t_rand;
} // namespace

void winSrand(uint32_t seed) {
    t_rand.seed(seed);
}

int winRand() {
    return t_rand.next();
}

} // namespace plat
