#pragma once
// The Windows C runtime's rand/srand sequence (x = x * 214013 + 2531011, result
// (x >> 16) & 0x7FFF), for code whose output depends on that exact sequence.

#include <cstdint>

namespace plat {

// One generator of the Windows runtime sequence; a new one starts as after srand(1).
class WinRand {
public:
    static constexpr int kMax = 0x7FFF; // RAND_MAX on Windows

    explicit WinRand(uint32_t seed = 1) : m_state(seed) {}
    // Restarts the sequence (srand).
    void seed(uint32_t seed) { m_state = seed; }
    // The next value, 0..kMax (rand).
    int next() {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

// srand/rand with the Windows sequence; the state is per thread, as in the Windows runtime.
void winSrand(uint32_t seed);
int winRand();

} // namespace plat
