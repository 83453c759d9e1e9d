#pragma once

#include <cstddef>
#include <cstdint>

// xoshiro256** seeded through splitmix64. Written out here so that a seed gives the same data with every
// compiler and standard library (the std distributions differ between implementations).
class SampleRandom {
public:
    explicit SampleRandom(uint64_t seed) {
        for (uint64_t& word : state)
            word = SplitMix(seed);
    }

    uint64_t Next() {
        const uint64_t result = Rotl(state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = Rotl(state[3], 45);
        return result;
    }

    // 0 <= result < n (multiply-shift; the tiny bias does not matter for sample data).
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
    // lo <= result <= hi
    int Between(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1))); }
    // true with the probability perMille / 1000
    bool PerMille(int perMille) { return static_cast<int>(Below(1000)) < perMille; }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

    template <class T, size_t N> const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

    // Independent streams derived from one seed (per account, per purpose).
    static uint64_t Derive(uint64_t seed, uint64_t stream) {
        uint64_t x = seed ^ (0x9E3779B97F4A7C15ULL * (stream + 1));
        return SplitMix(x);
    }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static uint64_t SplitMix(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    uint64_t state[4];
};
