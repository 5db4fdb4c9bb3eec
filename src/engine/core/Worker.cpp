/*
 * Runs posted tasks in order of due time, on a thread of its own or inside Drain on the caller's
 * thread. Post and PostAfter both feed Enqueue, and the mutex guards the task map and the stopping
 * flag. Tasks run with the mutex released, so they may post more work. Shutdown raises the flag,
 * and nothing queued starts after that.
 */
#include "engine/core/Worker.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine {

Worker::Worker(std::string name, Mode mode) : _name(std::move(name)) {
#ifdef __EMSCRIPTEN__
    (void)mode;
#else
    if (mode == Mode::Background) {
        // Set before the thread starts, so a task that asks Threaded() reads the final value.
        _threaded = true;
        _thread = std::thread([this] { ThreadLoop(); });
    }
#endif
}

Worker::~Worker() {
    Shutdown();
    if (_thread.joinable()) {
        LogError() << "worker '" << _name
                   << "' was destroyed by one of its own tasks; its thread is left to end";
        _thread.detach();
    }
}

void Worker::Post(std::function<void()> task) { Enqueue(std::chrono::steady_clock::now(), std::move(task)); }

void Worker::PostAfter(float seconds, std::function<void()> task) {
    // A negative delay counts as 0, so such a task cannot sort ahead of ones already due.
    const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds < 0.0f ? 0.0 : seconds));
    Enqueue(std::chrono::steady_clock::now() + delay, std::move(task));
}

void Worker::Enqueue(TimePoint due, std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _tasks.emplace(due, std::move(task));
    }
    _wake.notify_one();
}

size_t Worker::Drain() {
    if (_threaded) return 0;
    size_t ran = 0;
    // Bounded, so a task that keeps posting itself cannot hold the frame forever.
    for (size_t guard = 0; guard < 100000; ++guard) {
        std::function<void()> task;
        {
            std::lock_guard lock(_mutex);
            // The first key is the earliest due time, so if that one is still ahead, the rest are
            // too.
            if (_stopping || _tasks.empty() || _tasks.begin()->first > std::chrono::steady_clock::now())
                break;
            task = std::move(_tasks.begin()->second);
            _tasks.erase(_tasks.begin());
        }
        task();
        ++ran;
    }
    return ran;
}

void Worker::ThreadLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        if (_stopping) return;
        if (_tasks.empty()) {
            _wake.wait(lock);
            continue;
        }
        const TimePoint due = _tasks.begin()->first;
        if (due > std::chrono::steady_clock::now()) {
            // Both waits release the mutex and then go round again, so a spurious wake does no
            // harm and a newly posted task with an earlier due time is noticed.
            _wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(_tasks.begin()->second);
        _tasks.erase(_tasks.begin());
        lock.unlock();
        task();
        lock.lock();
    }
}

void Worker::Shutdown() {
    std::multimap<TimePoint, std::function<void()>> dropped;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        dropped.swap(_tasks);
    }
    _wake.notify_all();
    // From one of its own tasks the thread cannot be joined; the destructor (on another thread) does it.
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) _thread.join();
    // Destroyed outside the lock: a task's captures may post to this worker on their way out.
    dropped.clear();
}

size_t Worker::PendingCount() const {
    std::lock_guard lock(_mutex);
    // A running task is not counted, because it leaves the map before it starts.
    return _tasks.size();
}

}  // namespace engine
