#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace dolljar {

// Hands work from any thread to the main thread: queued actions run once per frame, in the order queued,
// inside the dispatcher's frame hook. Producers only append to the shared queue under its lock, so they
// never touch the scene; work queued while no dispatcher is live waits for the next one's drain.
class MainThreadDispatcher : public engine::Component {
public:
    using Action = std::function<void()>;

    // Set on the main thread once the action has run: succeeded, or failed with the error it raised.
    // Await it in a sequence with `co_await engine::WaitFor{completion}`.
    class Completion : public engine::AsyncOperation {
    public:
        bool Succeeded() const { return IsDone() && !_error; }
        std::exception_ptr Error() const { return _error; }
        std::string ErrorMessage() const;

    private:
        friend class MainThreadDispatcher;
        std::exception_ptr _error;
    };

    // The live dispatcher; throws std::logic_error when there is none.
    static MainThreadDispatcher& Instance();
    static bool Exists();

    // Any thread. A queued sequence starts on the live dispatcher at the next drain.
    static void Enqueue(engine::Sequence sequence);
    static void Enqueue(Action action);
    static std::shared_ptr<const Completion> EnqueueAsync(Action action);

    // Runs `a` at its first step (an error it raises is logged and stays inside), waits a frame, ends.
    static engine::Sequence ActionWrapper(Action a);

    // Actions waiting for a drain (any thread).
    static size_t PendingCount();

protected:
    void OnCreated() override;
    void OnFrame(const engine::FrameTime& time) override;
    void OnDestroyed() override;

private:
    static engine::Handle<MainThreadDispatcher> _instance;  // main thread only
};

}  // namespace dolljar
