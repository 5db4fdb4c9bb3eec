#pragma once
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/Coroutine.h"
#include "engine/core/FrameTime.h"

namespace engine {

class World;

// Something a sequence can wait for; whoever runs the work sets progress and marks it done.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    float Progress() const { return _progress; }
    void SetProgress(float progress) { _progress = progress; }
    void Complete() {
        _progress = 1.0f;
        _done = true;
    }

private:
    float _progress = 0.0f;
    bool _done = false;
};

// The bookkeeping of one running sequence, shared by its owner component and the world's scheduler.
struct SequenceState {
    enum class Wait { None, Seconds, NextFrame, EndOfFrame, Operation, Condition };

    coro::coroutine_handle<> handle;
    Wait wait = Wait::None;
    Clock clock = Clock::Scaled;
    double wakeAt = 0.0;          // on `clock`
    uint64_t suspendedFrame = 0;  // frame in which it last suspended
    double lastWakeTarget = 0.0;  // exact wake time of the last timed wait, to carry the remainder
    uint64_t lastWakeFrame = ~0ull;
    std::shared_ptr<const AsyncOperation> operation;
    std::function<bool()> condition;
    bool finished = false;

    ~SequenceState() { Cancel(); }
    void Cancel() {
        if (handle) handle.destroy();
        handle = nullptr;
        finished = true;
    }
};

// The return type of a timed sequence:  engine::Sequence WinIE() { co_await _winWait; ShowWin(); }
// Start it with Component::StartSequence; the owner's death ends it.
class Sequence {
public:
    struct promise_type {
        std::shared_ptr<SequenceState> state = std::make_shared<SequenceState>();
        Sequence get_return_object() {
            state->handle = coro::coroutine_handle<promise_type>::from_promise(*this);
            return Sequence(state);
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // Suspends at the end so the owner destroys the frame; `finished` tells the scheduler.
        coro::suspend_always final_suspend() noexcept {
            state->finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    explicit Sequence(std::shared_ptr<SequenceState> state) : _state(std::move(state)) {}
    Sequence(Sequence&&) noexcept = default;
    Sequence& operator=(Sequence&&) noexcept = default;
    ~Sequence() {
        if (_state) _state->Cancel();  // never started: free the coroutine frame
    }
    std::shared_ptr<SequenceState> TakeState() { return std::move(_state); }

private:
    std::shared_ptr<SequenceState> _state;
};

namespace detail {
SequenceState& StateOf(coro::coroutine_handle<Sequence::promise_type> h);
void SuspendFor(SequenceState& s, double seconds, Clock clock);
void SuspendUntilFrameEvent(SequenceState& s, SequenceState::Wait wait);
}  // namespace detail

// co_await WaitSeconds{2.0f}: resumes on the first frame at least that long after the wait began. A wait
// object can be built once and reused. Back-to-back waits carry the remainder, so a loop of them does
// not drift.
struct WaitSeconds {
    float seconds = 0.0f;
    Clock clock = Clock::Scaled;

    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) const {
        detail::SuspendFor(detail::StateOf(h), seconds, clock);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) const {
        detail::SuspendUntilFrameEvent(detail::StateOf(h), SequenceState::Wait::NextFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes after the frame has been drawn, before destroyed objects are removed.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) const {
        detail::SuspendUntilFrameEvent(detail::StateOf(h), SequenceState::Wait::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

struct WaitFor {
    std::shared_ptr<const AsyncOperation> operation;

    bool await_ready() const noexcept { return !operation || operation->IsDone(); }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) const {
        SequenceState& s = detail::StateOf(h);
        s.operation = operation;
        detail::SuspendUntilFrameEvent(s, SequenceState::Wait::Operation);
    }
    void await_resume() const noexcept {}
};

// Checked once per frame in the sequence phase.
struct WaitUntil {
    std::function<bool()> condition;

    bool await_ready() const { return condition(); }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) const {
        SequenceState& s = detail::StateOf(h);
        s.condition = condition;
        detail::SuspendUntilFrameEvent(s, SequenceState::Wait::Condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
