#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Contact.h"
#include "engine/core/FrameTime.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Sequence;
struct SequenceState;

// Base of every behaviour on a scene object. Override the hooks you need; the world calls them in this
// order for each component:
//   OnCreated        once, when added (or when its template clone is complete), the first time its
//                    object is active in the hierarchy
//   OnEnabled        after OnCreated and every time it becomes active and enabled again
//   OnFirstEnabled   once, before its first physics step or frame while active and enabled
//   OnPhysicsStep    every fixed physics step (0.02 s), before the simulation advances
//   OnContact*/OnTrigger*  after each simulation step, for each report that concerns the object
//   OnFrame          every frame
//   OnAfterFrame     every frame, after sequences, delayed calls and tweens have run
//   OnImmediateGui   while the frame is drawn, for immediate-mode widgets
//   OnDisabled       when it stops being active and enabled, and before OnDestroyed
//   OnDestroyed      once, at the end of the frame in which its object (or it) was destroyed
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& sceneObject() const { return *_object; }
    Transform& transform() const;
    World& world() const;
    const LifetimeToken& Lifetime() const { return _lifetime; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Whether this component is a T (or derives from one): a bit test for listed types, else a cast.
    template <class T>
    bool Is() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Starts a timed sequence owned by this component: it runs now up to its first wait and ends, at the
    // latest, when this component is destroyed.
    std::weak_ptr<SequenceState> StartSequence(Sequence sequence);
    void StopSequence(const std::weak_ptr<SequenceState>& sequence);
    void StopAllSequences();

    // Calls `action` after `seconds` on the given clock, unless this component dies first.
    void InvokeAfter(float seconds, std::function<void()> action, Clock clock = Clock::Scaled);
    template <class T>
    void Invoke(void (T::*method)(), float seconds, Clock clock = Clock::Scaled) {
        T* self = static_cast<T*>(this);
        InvokeAfter(
            seconds, [self, method] { (self->*method)(); }, clock);
    }
    void CancelInvokes();
    bool HasPendingInvokes() const;

protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstEnabled() {}
    // The base versions of the repeating hooks tell the world this component does not use them, so it
    // is dropped from that hook's list after one call.
    virtual void OnPhysicsStep(const FrameTime& step);
    virtual void OnFrame(const FrameTime& time);
    virtual void OnAfterFrame(const FrameTime& time);
    virtual void OnImmediateGui();
    // Likewise, a report hook left as the base version is not called again for this component.
    virtual void OnContactBegan(const Contact&);
    virtual void OnContactStays(const Contact&);
    virtual void OnContactEnded(const Contact&);
    virtual void OnTriggerEntered(const Contact&);
    virtual void OnTriggerStays(const Contact&);
    virtual void OnTriggerExited(const Contact&);
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

private:
    friend class SceneObject;
    friend class World;
    friend class ContactDispatch;
    friend class LiveComponents;

    bool HasTypeSlot(int slot) const {
        if (slot >= _slotsKnown) LearnSlots();
        return (_typeBits >> slot) & 1u;
    }
    void LearnSlots() const;  // sets the bits of the slots registered since the last call

    enum HookBit : unsigned {
        kPhysicsBit = 1u << 0,
        kFrameBit = 1u << 1,
        kAfterFrameBit = 1u << 2,
        kGuiBit = 1u << 3,
        kContactBeganBit = 1u << 4,  // the report bits follow ContactDispatch::Kind's order
    };

    SceneObject* _object = nullptr;
    LifetimeToken _lifetime;
    std::vector<std::shared_ptr<SequenceState>> _sequences;
    unsigned _unusedHooks = 0;
    mutable unsigned long long _typeBits = 0;  // bit i: this is a type_slots slot i type
    mutable int _slotsKnown = 0;
    uint64_t _attachOrder = 0;  // orders the components of one object (see LiveComponents)
    bool _listed = false;       // live, so in the world's lists of its listed types
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _startQueued = false;
    bool _enabledNotified = false;  // OnEnabled delivered and OnDisabled not yet
    bool _destroyed = false;
    bool _pendingDestroy = false;
};

// Lets the physics layer deliver reports without making the hooks public.
class ContactDispatch {
public:
    enum class Kind { ContactBegan, ContactStays, ContactEnded, TriggerEntered, TriggerStays, TriggerExited };
    static void Deliver(Component& target, Kind kind, const Contact& contact);
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
bool Component::Is() const {
    if constexpr (ListedComponent<T>) {
        static_assert(std::is_base_of_v<Component, T>, "a listed type is a Component type");
        // One slot per type, asked for as const or not.
        if (const int slot = TypeSlot<std::remove_cv_t<T>>(); slot >= 0) return HasTypeSlot(slot);
    }
    return dynamic_cast<const T*>(this) != nullptr;
}
template <class T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return _object->GetComponentInParent<T>();
}
}  // namespace engine
