#pragma once
#include <memory>

namespace engine {

// Every scene object and component owns one of these; handles watch it to learn whether the thing is
// still there. A destroyed object stays reachable until the end of the frame, then its token expires.
class LifetimeToken {
public:
    LifetimeToken() : _token(std::make_shared<char>(0)) {}
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;
    std::weak_ptr<const void> Watch() const { return _token; }

private:
    std::shared_ptr<char> _token;
};

// A non-owning reference that turns empty when its target is deleted. Use it for anything kept across
// frames (a sequence after a co_await, a tween, a delayed call, a cached collaborator).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* target) : _target(target) {  // NOLINT: implicit by design, like a pointer
        if (target) _token = target->Lifetime().Watch();
    }
    template <class U>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    T* Get() const { return _token.expired() ? nullptr : _target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { *this = Handle(); }

private:
    T* _target = nullptr;
    std::weak_ptr<const void> _token;
};

}  // namespace engine
