#pragma once

namespace engine {

class Component;

// Component types that per-frame code looks up by type opt in with a public
//     static constexpr bool kListedByScene = true;
// (derived types inherit it). Each such type gets a slot: every component carries one bit per slot, set
// by a single cast the first time the slot is asked about, and the world keeps the live components of
// each listed type in scene order (World::Live). Look-ups then cost a bit test instead of a cast with its
// type-name compares, which was a fifth of a resting game frame.
template <class T>
concept ListedComponent = requires {
    requires T::kListedByScene;
};

namespace type_slots {
constexpr int kMax = 64;  // bits in a component's type mask
using Test = bool (*)(const Component&);
// The next free slot, or -1 (logged) when all are taken: that type's look-ups then fall back to a cast.
// Scene code runs on the main thread only.
int Register(Test test);
int Count();
bool Matches(int slot, const Component& component);
}  // namespace type_slots

template <class T>
int TypeSlot() {
    static const int slot =
        type_slots::Register([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    return slot;
}

}  // namespace engine
