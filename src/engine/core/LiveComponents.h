#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/TypeSlot.h"

namespace engine {

class Component;
class SceneObject;
class World;

// The live components (enabled, not destroyed, on an object active in the hierarchy) of each listed type
// (see TypeSlot.h), in scene order: roots in order, each object's components before its children's,
// depth first, which is the order a walk of the tree finds them in. The lists are kept as components
// come and go; one is sorted again only when something moved in the tree since it was last read.
class LiveComponents {
public:
    explicit LiveComponents(const World& world) : _world(world) {}

    // The list of one slot, in scene order; built by one walk of the tree the first time it is asked for.
    // Valid until the scene next changes: do not add, enable, disable, destroy or move while walking it.
    const std::vector<Component*>& Of(int slot);

    // `c` was just added to its object.
    void Attached(Component& c);
    // After anything that may change whether `c` is live; true if it just became live.
    bool Refresh(Component& c);
    // `c` is being deleted.
    void Forget(Component& c);
    // An object was made or moved: the scene order must be counted again.
    void OrderChanged() { ++_orderVersion; }

private:
    struct List {
        std::vector<Component*> items;
        bool sorted = true;
        uint64_t sortedAt = 0;  // _orderVersion it was last known sorted at
    };
    void Build(int slot);
    void Number();
    void NumberTree(SceneObject& o, unsigned& next);
    static void Remove(List& list, const Component& c);

    const World& _world;
    std::array<List, type_slots::kMax> _lists;  // by slot; fixed, so a view stays valid as others are built
    unsigned long long _built = 0;              // bit i: _lists[i] is kept
    uint64_t _orderVersion = 1;
    uint64_t _numberedAt = 0;
    uint64_t _nextAttach = 0;
};

// A read-only view of a live list as T pointers.
template <class T>
class LiveView {
public:
    explicit LiveView(const std::vector<Component*>& items) : _items(&items) {}
    class Iterator {
    public:
        explicit Iterator(std::vector<Component*>::const_iterator at) : _at(at) {}
        T* operator*() const { return static_cast<T*>(*_at); }
        Iterator& operator++() {
            ++_at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return _at != other._at; }

    private:
        std::vector<Component*>::const_iterator _at;
    };
    Iterator begin() const { return Iterator(_items->begin()); }
    Iterator end() const { return Iterator(_items->end()); }
    size_t size() const { return _items->size(); }
    bool empty() const { return _items->empty(); }
    T* operator[](size_t i) const { return static_cast<T*>((*_items)[i]); }

private:
    const std::vector<Component*>* _items;
};

}  // namespace engine
