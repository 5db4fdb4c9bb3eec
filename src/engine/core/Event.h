#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Ends its subscription when destroyed or reset; keep it as a member so handlers end with their owner.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe) : _unsubscribe(std::move(unsubscribe)) {}
    Subscription(Subscription&& other) noexcept : _unsubscribe(std::move(other._unsubscribe)) {
        other._unsubscribe = nullptr;
    }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _unsubscribe = std::move(other._unsubscribe);
            other._unsubscribe = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (_unsubscribe) {
            auto unsubscribe = std::move(_unsubscribe);
            _unsubscribe = nullptr;
            unsubscribe();
        }
    }
    bool Active() const { return static_cast<bool>(_unsubscribe); }

private:
    std::function<void()> _unsubscribe;
};

// A multicast event. Handlers run in subscription order; a handler may subscribe or unsubscribe others
// (or itself) while the event is being raised: new handlers wait for the next raise, removed ones are
// skipped. The event may be destroyed before its subscriptions.
template <class... Args>
class Event {
public:
    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription Subscribe(std::function<void(Args...)> handler) {
        const uint64_t id = ++_state->nextId;
        _state->handlers.push_back({id, std::move(handler)});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) state->Remove(id);
        });
    }

    void Invoke(Args... args) {
        std::shared_ptr<State> keep = _state;  // a handler may destroy the event's owner
        const size_t count = keep->handlers.size();
        ++keep->raising;
        for (size_t i = 0; i < count && i < keep->handlers.size(); ++i) {
            if (keep->handlers[i].fn) {
                auto fn = keep->handlers[i].fn;  // copy: the handler may unsubscribe itself
                fn(args...);
            }
        }
        if (--keep->raising == 0) keep->Compact();
    }

    size_t SubscriberCount() const {
        size_t n = 0;
        for (const auto& h : _state->handlers) n += static_cast<bool>(h.fn);
        return n;
    }

private:
    struct Handler {
        uint64_t id;
        std::function<void(Args...)> fn;
    };
    struct State {
        std::vector<Handler> handlers;
        uint64_t nextId = 0;
        int raising = 0;
        void Remove(uint64_t id) {
            for (auto& h : handlers)
                if (h.id == id) h.fn = nullptr;
            if (raising == 0) Compact();
        }
        void Compact() {
            std::erase_if(handlers, [](const Handler& h) { return !h.fn; });
        }
    };
    std::shared_ptr<State> _state;
};

}  // namespace engine
