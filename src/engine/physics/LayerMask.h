#pragma once
#include <cstdint>

namespace engine {

// A set of the 32 scene-object layers, one bit per layer, for queries and tuning values.
struct LayerMask {
    static constexpr int kLayerCount = 32;
    // Colliders on this layer stay out of ray casts that use the default mask.
    static constexpr int kIgnoreRaycastLayer = 2;

    uint32_t value = 0xFFFFFFFFu;

    static constexpr LayerMask All() { return LayerMask{0xFFFFFFFFu}; }
    static constexpr LayerMask None() { return LayerMask{0u}; }
    static constexpr LayerMask DefaultRaycast() { return LayerMask{~(1u << kIgnoreRaycastLayer)}; }
    static constexpr LayerMask Of(int layer) { return LayerMask{ValidLayer(layer) ? 1u << layer : 0u}; }
    static constexpr LayerMask AllExcept(int layer) { return LayerMask{~Of(layer).value}; }

    constexpr bool Contains(int layer) const { return ValidLayer(layer) && (value >> layer & 1u) != 0; }
    constexpr LayerMask With(int layer) const { return LayerMask{value | Of(layer).value}; }
    constexpr LayerMask Without(int layer) const { return LayerMask{value & ~Of(layer).value}; }
    constexpr bool operator==(const LayerMask& other) const { return value == other.value; }

    static constexpr bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
};

}  // namespace engine
