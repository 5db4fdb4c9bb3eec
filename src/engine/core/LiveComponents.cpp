#include "engine/core/LiveComponents.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

const std::vector<Component*>& LiveComponents::Of(int slot) {
    if (((_built >> slot) & 1u) == 0) Build(slot);
    List& list = _lists[static_cast<size_t>(slot)];
    if (!list.sorted || list.sortedAt != _orderVersion) {
        if (_numberedAt != _orderVersion) Number();
        // Objects by their place in the scene, the components of one object in the order they were added
        // (which is their order on it: removing one keeps the others' order).
        auto before = [](const Component* a, const Component* b) {
            if (a->_object != b->_object) return a->_object->_sceneOrder < b->_object->_sceneOrder;
            return a->_attachOrder < b->_attachOrder;
        };
        if (!std::is_sorted(list.items.begin(), list.items.end(), before))
            std::sort(list.items.begin(), list.items.end(), before);
        list.sorted = true;
        list.sortedAt = _orderVersion;
    }
    return list.items;
}

void LiveComponents::Build(int slot) {
    List& list = _lists[static_cast<size_t>(slot)];
    list.items.clear();
    // A walk of the active tree finds them in scene order.
    auto walk = [&](auto& self, const SceneObject& o) -> void {
        if (!o._activeInHierarchy) return;
        for (const auto& c : o._components)
            if (c->_listed && c->HasTypeSlot(slot)) list.items.push_back(c.get());
        for (const auto& child : o._children) self(self, *child);
    };
    for (const auto& root : _world.Roots()) walk(walk, *root);
    list.sorted = true;
    list.sortedAt = _orderVersion;
    _built |= 1ull << slot;
}

void LiveComponents::Number() {
    // Inactive objects too: activating one lists its components without a new count. Objects only, not
    // their components: the walk is as cheap as it can be.
    unsigned next = 0;
    for (const auto& root : _world.Roots()) NumberTree(*root, next);
    _numberedAt = _orderVersion;
}

void LiveComponents::NumberTree(SceneObject& o, unsigned& next) {
    o._sceneOrder = next++;
    for (const auto& child : o._children) NumberTree(*child, next);
}

void LiveComponents::Attached(Component& c) {
    c._attachOrder = _nextAttach++;
    Refresh(c);
}

bool LiveComponents::Refresh(Component& c) {
    const bool live = c._enabled && !c._destroyed && c._object->_activeInHierarchy;
    if (live == c._listed) return false;
    c._listed = live;
    if (_built == 0) return live;
    c.LearnSlots();
    unsigned long long kept = c._typeBits & _built;
    for (int slot = 0; kept != 0; ++slot, kept >>= 1) {
        if ((kept & 1u) == 0) continue;
        List& list = _lists[static_cast<size_t>(slot)];
        if (live) {
            list.items.push_back(&c);
            list.sorted = false;
        } else {
            Remove(list, c);
        }
    }
    return live;
}

void LiveComponents::Forget(Component& c) {
    if (!c._listed) return;
    c._listed = false;
    // Only the bits already known: a cast inside a destructor no longer sees the derived type. The bits
    // of every kept list were learnt when `c` was listed or when that list was built.
    unsigned long long kept = c._typeBits & _built;
    for (int slot = 0; kept != 0; ++slot, kept >>= 1)
        if (kept & 1u) Remove(_lists[static_cast<size_t>(slot)], c);
}

void LiveComponents::Remove(List& list, const Component& c) {
    auto it = std::find(list.items.begin(), list.items.end(), &c);
    if (it != list.items.end()) list.items.erase(it);
}

}  // namespace engine
