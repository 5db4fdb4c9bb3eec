#include "services/MainThreadDispatcher.h"

#include <deque>
#include <mutex>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace dolljar {

namespace {

// The one queue every dispatcher drains. Recursive, because an action run by the drain (which holds the
// lock for the whole pass) may queue more work from the main thread; that work runs in the same pass.
struct ActionQueue {
    std::recursive_mutex lock;
    std::deque<std::function<void(MainThreadDispatcher&)>> items;
};

ActionQueue& Queue() {
    static ActionQueue queue;
    return queue;
}

void Append(std::function<void(MainThreadDispatcher&)> item) {
    ActionQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> guard(queue.lock);
    queue.items.push_back(std::move(item));
}

}  // namespace

engine::Handle<MainThreadDispatcher> MainThreadDispatcher::_instance;

std::string MainThreadDispatcher::Completion::ErrorMessage() const {
    if (!_error) return {};
    try {
        std::rethrow_exception(_error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    if (!_instance)
        throw std::logic_error(
            "MainThreadDispatcher: no dispatcher object is live; add the MainThreadDispatcher template to "
            "the first scene");
    return *_instance;
}

bool MainThreadDispatcher::Exists() { return static_cast<bool>(_instance); }

void MainThreadDispatcher::Enqueue(engine::Sequence sequence) {
    // std::function must be copyable; the sequence is not, so it rides in a shared box.
    auto box = std::make_shared<engine::Sequence>(std::move(sequence));
    Append([box](MainThreadDispatcher& dispatcher) { dispatcher.StartSequence(std::move(*box)); });
}

void MainThreadDispatcher::Enqueue(Action action) { Enqueue(ActionWrapper(std::move(action))); }

std::shared_ptr<const MainThreadDispatcher::Completion> MainThreadDispatcher::EnqueueAsync(Action action) {
    auto completion = std::make_shared<Completion>();
    Enqueue([completion, action = std::move(action)] {
        try {
            action();
        } catch (...) {
            completion->_error = std::current_exception();
        }
        completion->Complete();
    });
    return completion;
}

engine::Sequence MainThreadDispatcher::ActionWrapper(Action a) {
    // The engine ends the process on an error escaping a sequence, so the work's errors stop here.
    try {
        if (a) a();
    } catch (const std::exception& e) {
        engine::LogError() << "MainThreadDispatcher: a queued action failed: " << e.what();
    } catch (...) {
        engine::LogError() << "MainThreadDispatcher: a queued action failed with a non-standard error";
    }
    co_await engine::NextFrame{};
}

size_t MainThreadDispatcher::PendingCount() {
    ActionQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> guard(queue.lock);
    return queue.items.size();
}

void MainThreadDispatcher::OnCreated() {
    if (_instance) return;  // the dispatcher already live stays live
    _instance = this;
    sceneObject().KeepAcrossSceneLoads();
}

void MainThreadDispatcher::OnFrame(const engine::FrameTime&) {
    ActionQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> guard(queue.lock);
    // Tested before every removal, so work queued by an action runs in this same pass.
    while (!queue.items.empty()) {
        auto item = std::move(queue.items.front());
        queue.items.pop_front();
        item(*this);
    }
}

void MainThreadDispatcher::OnDestroyed() {
    // Only the live one lets go, so a stray second dispatcher cannot orphan the first.
    if (_instance == this) _instance.Reset();
}

}  // namespace dolljar
