#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class Component;
class World;

// A node of the running scene: name, tag, layer, active flag, transform, ordered children, components.
// Create objects through World::CreateObject or a Template; destroy them through World::Destroy.
class SceneObject {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return _world; }
    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    const LifetimeToken& Lifetime() const { return _lifetime; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer);  // 0–31
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Survives scene loads (only meaningful on a root object; children come along with their root).
    void KeepAcrossSceneLoads();
    bool KeptAcrossSceneLoads() const { return _keepAcrossLoads; }
    bool IsPendingDestroy() const { return _pendingDestroy; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = As<T>(c.get()); t && IsLive(*c)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = As<T>(c.get()); t && IsLive(*c)) out.push_back(t);
    }
    // This object first, then its descendants depth first, in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : _children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents(out);
        for (const auto& child : _children) child->GetComponentsInChildren(out, includeInactive);
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    SceneObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
    // Depth-first search of the descendants by name.
    SceneObject* FindDescendant(std::string_view name) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class LiveComponents;

    // Listed types (see TypeSlot.h) by their bit, the rest by a cast (which also reaches interfaces).
    template <class T, class C>
    static T* As(C* c) {
        if constexpr (ListedComponent<T>)
            return c->template Is<T>() ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    void Attach(std::unique_ptr<Component> component);
    static bool IsLive(const Component& c);  // not yet retired by a destruction
    void SetParent(SceneObject* parent, bool worldPositionStays);
    std::vector<std::unique_ptr<SceneObject>>& Siblings() const;
    void MoveToSiblingIndex(int index);
    void RefreshActiveInHierarchy(bool parentActive);

    World& _world;
    Transform _transform;
    LifetimeToken _lifetime;
    std::string _name;
    std::string _tag = "Untagged";
    SceneObject* _parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    unsigned _sceneOrder = 0;  // position in a depth-first walk of the scene (see LiveComponents)
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _keepAcrossLoads = false;
    bool _pendingDestroy = false;
};

}  // namespace engine

#include "engine/core/Component.h"
