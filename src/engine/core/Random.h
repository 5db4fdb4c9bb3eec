#pragma once
#include <cstdint>

namespace engine {

// Seedable random source. The conversions are our own (not <random>'s distributions), so the same seed
// gives the same numbers with every standard library — replays match across desktop and browser builds.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint64_t NextU64();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in the closed range [min, max].
    float Range(float min, float max);
    // Uniform float in [0, 1].
    float Value();

    // The game's shared source: what spawns, what the levels pick. `--seed` seeds it.
    static Random& Global();
    // Looks only (particle bursts, floating numbers' jumps), so tuning an effect never changes what the
    // game does next. `--seed` seeds it too, apart from the shared source.
    static Random& Cosmetic();
    // Seeds both sources from one number.
    static void SeedAll(uint64_t seed);

private:
    uint64_t _state[4]{};
};

}  // namespace engine
