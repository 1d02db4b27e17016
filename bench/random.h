// The benchmark generators' random numbers: splitmix64, tiny, fast and the
// same on every machine (the standard library's distributions are not).
#pragma once

#include <cstdint>

namespace ostrel::bench {

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    uint64_t below(uint64_t n) { return next() % n; }
    // Uniform in [from, to].
    uint64_t between(uint64_t from, uint64_t to) { return from + below(to - from + 1); }
    // True with the given chance in percent.
    bool percent(unsigned p) { return below(100) < p; }

private:
    uint64_t m_state;
};

}  // namespace ostrel::bench
