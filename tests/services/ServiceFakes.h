/*
 * Supplies the shared test doubles and helpers for the service tests: a frame stepper, a WAV
 * writer, a worker thread, an analytics recorder and a controllable ad mediation. The recorder and
 * the mediation write into storage the test owns or shares, so a test can inspect it after handing
 * the fake to a component. For ads, the test sets readiness in the shared state, the code under
 * test calls the fake, and Emit sends events back through the stored handler.
 */
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "services/AdMediation.h"
#include "services/AnalyticsService.h"

namespace services_test {

// Advances the manual clock by `seconds` in frames of `dt`.
inline void RunFor(engine::World& world, double seconds, float dt = 0.1f) {
    // Adding 0.5 rounds to the nearest frame count. 1.5 / 0.1f comes to slightly under 15, because
    // 0.1f is slightly over 0.1, and plain truncation would give 14 frames.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) world.Tick(dt);
}

// A short silent 16-bit mono WAV, enough for the clip loader.
inline std::string WriteWav(const std::filesystem::path& file) {
    // 80 samples at 8000 Hz last 10 ms and take 160 bytes at two bytes each.
    const uint32_t samples = 80, rate = 8000, dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    // Both writers copy the value's bytes as they lie in memory, which matches WAV's little-endian
    // fields on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 36 bytes of remaining headers plus 160 of
    // data gives 196, in a file of 204 bytes.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second: 8000 samples of two bytes make 16000. The next two fields are the bytes
    // per sample frame and the bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) u16(0);
    return file.string();
}

// One real thread that runs posted jobs in order: the stand-in for the SDK's own thread.
class ThreadWorker {
public:
    ThreadWorker() : _thread([this] { Run(); }) {}
    ~ThreadWorker() {
        {
            std::lock_guard<std::mutex> guard(_lock);
            // Set under the lock so the worker cannot miss it between testing its predicate and
            // going to sleep.
            _stop = true;
        }
        _wake.notify_one();
        // Jobs still queued are run before the join returns, because Run leaves only once the
        // queue is empty.
        _thread.join();
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> guard(_lock);
            _jobs.push_back(std::move(job));
        }
        _wake.notify_one();
    }
    // Blocks until every job posted so far has run.
    void Flush() {
        // These locals are captured by reference, which is sound because Flush does not return
        // until the job has set done. It must be called from another thread: a job calling it
        // would wait for itself.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        Post([&] {
            // Notifying with the lock held keeps the waiter from returning, and so from destroying
            // cv, while notify_one is still using it.
            std::lock_guard<std::mutex> guard(m);
            done = true;
            cv.notify_one();
        });
        std::unique_lock<std::mutex> wait(m);
        cv.wait(wait, [&] { return done; });
    }
    std::thread::id Id() const { return _thread.get_id(); }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> wait(_lock);
                _wake.wait(wait, [this] { return _stop || !_jobs.empty(); });
                // Being awake with an empty queue means stop was requested. With jobs left, the
                // loop carries on even after the stop.
                if (_jobs.empty()) return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // Runs outside the lock, so a job may call Post itself and other threads can post
            // meanwhile.
            job();
        }
    }
    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stop = false;
    // Declared last because members are initialised in declaration order: the thread enters Run at
    // once and needs the lock, the queue and the stop flag to exist.
    std::thread _thread;
};

struct SentEvent {
    std::string service;  // "tracker", "progression", "events"
    std::string name;
    dolljar::AnalyticsParams params;
    bool operator==(const SentEvent&) const = default;
};

// Flattens each kind of analytics call into one SentEvent, in call order, so a test can compare a
// single list. The sink is held by reference and must outlive this object.
class RecordingAnalytics : public dolljar::AnalyticsService {
public:
    explicit RecordingAnalytics(std::vector<SentEvent>& sink) : _sink(sink) {}
    void InitializeTracker(const std::string& key) override {
        _sink.push_back({"tracker", "init:" + key, {}});
    }
    void InitializeProgression() override { _sink.push_back({"progression", "init", {}}); }
    void SendProgression(dolljar::ProgressionStatus status, const std::string& name) override {
        // Indexed by the enum's numeric value, so the strings must stay in the order of
        // ProgressionStatus.
        static const char* kNames[] = {"start", "complete", "fail"};
        _sink.push_back({"progression", name, {{"status", std::string(kNames[static_cast<int>(status)])}}});
    }
    void SendEvent(const std::string& name, const dolljar::AnalyticsParams& params) override {
        _sink.push_back({"events", name, params});
    }

private:
    std::vector<SentEvent>& _sink;
};

// A mediation whose readiness and events the test controls. Events go to the handler on whichever
// thread calls Emit.
class FakeMediation : public dolljar::AdMediation {
public:
    struct Call {
        std::string what;  // "load", "show", "banner", ...
        dolljar::AdFormat format;
        double at;  // unscaled seconds of the world when called
    };
    // Held through a shared_ptr, so the test can keep its own handle after the mediation has been
    // given away.
    struct State {
        std::mutex lock;
        EventHandler handler;
        std::vector<Call> calls;
        std::string sdkKey, userId, bannerParam;
        // The single value fills all four components, giving a start value that no ordinary colour
        // has.
        glm::vec4 bannerColor{-1.0f};
        dolljar::BannerPosition bannerPosition = dolljar::BannerPosition::TopCenter;
        bool initialized = false, bannerShown = false;
        // Indexed by the numeric value of AdFormat.
        bool ready[3] = {false, false, false};
        double now = 0.0;
    };

    explicit FakeMediation(std::shared_ptr<State> state) : _s(std::move(state)) {}

    void SetEventHandler(EventHandler handler) override {
        std::lock_guard<std::mutex> guard(_s->lock);
        _s->handler = std::move(handler);
    }
    void SetSdkKey(const std::string& key) override { _s->sdkKey = key; }
    void SetUserId(const std::string& id) override { _s->userId = id; }
    void Initialize() override { _s->initialized = true; }
    void CreateBanner(const std::string&, dolljar::BannerPosition position) override {
        _s->bannerPosition = position;
        Record("banner", dolljar::AdFormat::Banner);
    }
    void SetBannerExtraParameter(const std::string&, const std::string& name,
                                 const std::string& value) override {
        _s->bannerParam = name + "=" + value;
    }
    void SetBannerBackgroundColor(const std::string&, const glm::vec4& color) override {
        _s->bannerColor = color;
    }
    void ShowBanner(const std::string&) override { _s->bannerShown = true; }
    void HideBanner(const std::string&) override { _s->bannerShown = false; }
    void Load(dolljar::AdFormat format, const std::string&) override { Record("load", format); }
    bool IsReady(dolljar::AdFormat format, const std::string&) const override {
        return _s->ready[static_cast<int>(format)];
    }
    void Show(dolljar::AdFormat format, const std::string&) override {
        // Showing uses up the ad, so the test must set ready again before the format counts as
        // available.
        _s->ready[static_cast<int>(format)] = false;
        Record("show", format);
    }
    // Record stamps calls with this value, so a call made before the frame's Update carries the
    // previous frame's time.
    void Update(const engine::FrameTime& time) override { _s->now = time.unscaledTime; }

private:
    void Record(const char* what, dolljar::AdFormat format) {
        std::lock_guard<std::mutex> guard(_s->lock);
        _s->calls.push_back({what, format, _s->now});
    }
    std::shared_ptr<State> _s;
};

// Copies the handler under the lock and calls it after release. A handler may react by loading or
// showing an ad, which takes the same non-recursive mutex in Record and would deadlock if it were
// still held. With no handler set, the event is dropped.
inline void Emit(FakeMediation::State& s, dolljar::AdEventType type, dolljar::AdFormat format) {
    FakeMediation::EventHandler handler;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        handler = s.handler;
    }
    if (handler) handler({type, format, "unit", {}});
}

inline int CountCalls(FakeMediation::State& s, const std::string& what, dolljar::AdFormat format) {
    std::lock_guard<std::mutex> guard(s.lock);
    int n = 0;
    for (const auto& c : s.calls) n += c.what == what && c.format == format;
    return n;
}

}  // namespace services_test
