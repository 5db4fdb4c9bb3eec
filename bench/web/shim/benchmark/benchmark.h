/*
 * Registers benchmark functions before main and later runs them in order, printing a line per
 * argument set. BENCHMARK adds a Benchmark to the global Registry, and the setters chained after
 * the macro configure that same object. Run builds a new State for a set of arguments and hands it
 * to the function, whose range-for over the State drives the iterations and the clock.
 */
#pragma once
// The part of Google Benchmark's interface the benchmarks here use, for the browser build, which has no
// port of the library: each registered case runs its fixed iteration count once, on one thread, and
// prints a line per case. Timing follows the library: manual time when asked, else wall time between
// PauseTiming/ResumeTiming.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

// The order matters: Run uses these values as indexes into kUnitNames and kUnitScale.
enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class State {
public:
    State(int64_t iterations, std::vector<int64_t> args) : _iterations(iterations), _args(std::move(args)) {}

    // A type with a destructor, so `for (auto _ : state)` is not flagged as an unused variable.
    struct Value {
        ~Value() {}
    };
    struct Iterator {
        State* state;
        int64_t left;
        // Ignores its argument and goes by left alone. With 3 iterations it is called four times,
        // and the fourth call stops the clock through Finish; a break out of the loop skips that
        // and leaves the wall time at zero.
        bool operator!=(const Iterator&) const {
            if (left > 0) return true;
            state->Finish();
            return false;
        }
        void operator++() { --left; }
        Value operator*() const { return {}; }
    };
    // The clock starts here, so setup ahead of the loop is not counted.
    Iterator begin() {
        _start = Clock::now();
        return Iterator{this, _iterations};
    }
    Iterator end() { return Iterator{this, 0}; }

    // An argument that was not given reads as 0.
    int64_t range(size_t i = 0) const { return i < _args.size() ? _args[i] : 0; }
    int64_t iterations() const { return _iterations; }
    void PauseTiming() { _paused += Clock::now() - _start; }
    void ResumeTiming() { _start = Clock::now(); }
    void SetIterationTime(double seconds) { _manualSeconds += seconds; }
    // Called before the loop, this makes begin() hand out zero iterations. A loop already running
    // counts down its own left and goes on unless the function leaves it.
    void SkipWithError(const char* why) {
        _error = why;
        _iterations = 0;
    }
    void SetLabel(const std::string& label) { _label = label; }

    std::map<std::string, double> counters;

    double ElapsedSeconds(bool manual) const {
        return manual ? _manualSeconds : std::chrono::duration<double>(_measured).count();
    }
    const std::string& error() const { return _error; }
    const std::string& label() const { return _label; }

private:
    using Clock = std::chrono::steady_clock;
    void Finish() {
        _measured += (Clock::now() - _start);
        _measured -= _paused;
        _paused = {};
    }

    int64_t _iterations;
    std::vector<int64_t> _args;
    Clock::time_point _start{};
    Clock::duration _paused{};
    Clock::duration _measured{};
    double _manualSeconds = 0.0;
    std::string _error, _label;
};

namespace internal {

class Benchmark {
public:
    Benchmark(std::string name, std::function<void(State&)> fn)
        : _name(std::move(name)), _fn(std::move(fn)) {}
    Benchmark* Arg(int64_t a) {
        _argSets.push_back({a});
        return this;
    }
    Benchmark* Args(const std::vector<int64_t>& a) {
        _argSets.push_back(a);
        return this;
    }
    Benchmark* ArgNames(const std::vector<std::string>& names) {
        _argNames = names;
        return this;
    }
    // Every combination of the given values, the first list varying slowest, as the library does.
    Benchmark* ArgsProduct(const std::vector<std::vector<int64_t>>& lists) {
        // Starts with one empty prefix, as an empty list would leave nothing to extend. For {1, 2}
        // and {10, 20} it grows to [1], [2], then to [1,10], [1,20], [2,10], [2,20].
        std::vector<std::vector<int64_t>> sets{{}};
        for (const auto& values : lists) {
            std::vector<std::vector<int64_t>> grown;
            for (const auto& prefix : sets)
                for (int64_t v : values) {
                    grown.push_back(prefix);
                    grown.back().push_back(v);
                }
            sets = std::move(grown);
        }
        for (auto& set : sets) _argSets.push_back(std::move(set));
        return this;
    }
    Benchmark* Iterations(int64_t n) {
        _iterations = n;
        return this;
    }
    Benchmark* UseManualTime() {
        _manual = true;
        return this;
    }
    Benchmark* Unit(TimeUnit u) {
        _unit = u;
        return this;
    }
    Benchmark* MinTime(double) { return this; }

    void Run() const {
        // Without arguments a single empty set stands in, so the case still runs once.
        const std::vector<std::vector<int64_t>> sets =
            _argSets.empty() ? std::vector<std::vector<int64_t>>{{}} : _argSets;
        static const char* kUnitNames[] = {"ns", "us", "ms", "s"};
        static const double kUnitScale[] = {1e9, 1e6, 1e3, 1.0};
        for (const auto& args : sets) {
            State state(_iterations, args);
            _fn(state);
            std::string name = _name;
            // BM_Pile with the name dolls and argument 10 becomes BM_Pile/dolls:10; an argument
            // without a name prints as its bare value.
            for (size_t i = 0; i < args.size(); ++i)
                name += "/" + (i < _argNames.size() ? _argNames[i] + ":" : std::string()) +
                        std::to_string(args[i]);
            if (!state.error().empty()) {
                std::printf("%-40s ERROR: %s\n", name.c_str(), state.error().c_str());
                continue;
            }
            const double perIteration =
                state.ElapsedSeconds(_manual) / double(_iterations > 0 ? _iterations : 1);
            std::printf("%-40s %12.3f %s %8lld iterations", name.c_str(), perIteration * kUnitScale[_unit],
                        kUnitNames[_unit], static_cast<long long>(_iterations));
            for (const auto& [key, value] : state.counters) std::printf(" %s=%g", key.c_str(), value);
            std::printf("\n");
        }
    }

private:
    std::string _name;
    std::function<void(State&)> _fn;
    std::vector<std::vector<int64_t>> _argSets;
    std::vector<std::string> _argNames;
    int64_t _iterations = 100;  // the library would pick a count from timing; a fixed one repeats
    bool _manual = false;
    TimeUnit _unit = kNanosecond;
};

// A function-local static is built on first use, so registrations during static initialisation
// find the list ready whichever source file runs first.
inline std::vector<Benchmark*>& Registry() {
    static std::vector<Benchmark*> all;
    return all;
}
// The list holds pointers, so the returned one stays valid for chained setters while the list
// grows.
inline Benchmark* Register(const char* name, void (*fn)(State&)) {
    Registry().push_back(new Benchmark(name, fn));
    return Registry().back();
}

}  // namespace internal

inline void Initialize(int*, char**) {}
inline bool ReportUnrecognizedArguments(int, char**) { return false; }
inline void RunSpecifiedBenchmarks() {
    for (const internal::Benchmark* b : internal::Registry()) b->Run();
}
inline void Shutdown() {}
// The empty asm claims to read the value and touch memory, so the compiler must really produce it.
template <class T>
inline void DoNotOptimize(T const& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

}  // namespace benchmark

// The extra level lets __LINE__ expand to its number before ## pastes it; pasted directly, the
// names would all be the same.
#define BENCHMARK_SHIM_CONCAT2(a, b) a##b
#define BENCHMARK_SHIM_CONCAT(a, b) BENCHMARK_SHIM_CONCAT2(a, b)
// Ends without a semicolon so that ->Unit(...) and the like can follow and act on Register's
// result. The line number keeps the variable names apart, so two uses cannot share a line.
#define BENCHMARK(fn)                                                                         \
    static ::benchmark::internal::Benchmark* BENCHMARK_SHIM_CONCAT(benchmark_shim_, __LINE__) \
        [[maybe_unused]] = ::benchmark::internal::Register(#fn, fn)
#define BENCHMARK_MAIN()                       \
    int main(int argc, char** argv) {          \
        ::benchmark::Initialize(&argc, argv);  \
        ::benchmark::RunSpecifiedBenchmarks(); \
        ::benchmark::Shutdown();               \
        return 0;                              \
    }
