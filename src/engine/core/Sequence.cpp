#include "engine/core/Sequence.h"

#include "engine/core/World.h"

namespace engine::detail {
namespace {
// A sequence that suspends between frames (started from set-up code) may resume in the very next frame.
uint64_t SuspensionFrame(const World& world) { return world.InFrame() ? world.Time().frame : ~0ull; }
}  // namespace

SequenceState& StateOf(coro::coroutine_handle<Sequence::promise_type> h) { return *h.promise().state; }

void SuspendFor(SequenceState& s, double seconds, Clock clock) {
    const World& world = World::Current();
    const FrameTime& time = world.Time();
    // A wait that follows straight on from a timed wake starts at that wake's exact target, so the part
    // of the frame that overshot it counts toward this wait.
    const double start =
        s.lastWakeFrame == time.frame && s.clock == clock ? s.lastWakeTarget : time.Now(clock);
    s.wait = SequenceState::Wait::Seconds;
    s.clock = clock;
    s.wakeAt = start + seconds;
    s.suspendedFrame = SuspensionFrame(world);
}

void SuspendUntilFrameEvent(SequenceState& s, SequenceState::Wait wait) {
    s.wait = wait;
    s.suspendedFrame = SuspensionFrame(World::Current());
}

}  // namespace engine::detail
