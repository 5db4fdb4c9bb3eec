#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// The one place the engine starts a thread. A background worker runs posted tasks in order on its own
// thread; a single-threaded one (always so in the browser build, which has no threads) only queues them,
// and the main loop runs the due ones in Drain() each frame. Code written against it works either way as
// long as it hands results back through a main-thread queue.
class Worker {
public:
    enum class Mode { Background, SingleThreaded };

    explicit Worker(std::string name, Mode mode = Mode::Background);
    ~Worker();  // Shutdown()
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Tasks posted after Shutdown are dropped.
    void Post(std::function<void()> task);
    // Runs `task` no sooner than `seconds` of real time from now (the ad network's load delays).
    void PostAfter(float seconds, std::function<void()> task);

    // Single-threaded: runs every task that is due now, including ones those tasks post with no delay;
    // returns how many ran. A background worker runs its own tasks and this returns 0.
    size_t Drain();

    // Stops taking tasks, drops the pending ones and waits for a running one to finish.
    void Shutdown();

    bool Threaded() const { return _threaded; }
    size_t PendingCount() const;
    const std::string& Name() const { return _name; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void Enqueue(TimePoint due, std::function<void()> task);
    void ThreadLoop();

    std::string _name;
    bool _threaded = false;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    // Ordered by due time; equal times keep posting order (multimap inserts after equal keys).
    std::multimap<TimePoint, std::function<void()>> _tasks;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace engine
