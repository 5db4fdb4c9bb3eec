#include "engine/core/Random.h"

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    for (uint64_t& s : _state) s = SplitMix(seed);
}

// xoshiro256** (Blackman & Vigna): small state, fast, good statistical quality.
uint64_t Random::NextU64() {
    const uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    const uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift maps 64 random bits onto the span without a modulo bias worth noticing.
    const uint64_t r = static_cast<uint64_t>((static_cast<unsigned __int128>(NextU64()) * span) >> 64);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::Value() {
    // 24 bits give every float in [0, 1] on a uniform grid, both ends included.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Random& Random::Global() {
    static Random global(1);
    return global;
}

namespace {
constexpr uint64_t kCosmeticSalt = 0x636f736d65746963ull;  // keeps the two streams apart for one seed
}

Random& Random::Cosmetic() {
    static Random cosmetic(1 ^ kCosmeticSalt);
    return cosmetic;
}

void Random::SeedAll(uint64_t seed) {
    Global().Seed(seed);
    Cosmetic().Seed(seed ^ kCosmeticSalt);
}

}  // namespace engine
