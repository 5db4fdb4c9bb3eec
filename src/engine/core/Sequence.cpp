#include "engine/core/Sequence.h"

#include "engine/core/World.h"

namespace engine::detail {

SequenceState& StateOf(coro::coroutine_handle<Sequence::promise_type> h) { return *h.promise().state; }

void SuspendFor(SequenceState& s, double seconds, Clock clock) {
    const FrameTime& time = World::Current().Time();
    // A wait that follows straight on from a timed wake starts at that wake's exact target, so the part
    // of the frame that overshot it counts toward this wait.
    const double start = s.lastWakeFrame == time.frame && s.clock == clock ? s.lastWakeTarget : time.Now(clock);
    s.wait = SequenceState::Wait::Seconds;
    s.clock = clock;
    s.wakeAt = start + seconds;
    s.suspendedFrame = time.frame;
}

void SuspendUntilFrameEvent(SequenceState& s, SequenceState::Wait wait) {
    s.wait = wait;
    s.suspendedFrame = World::Current().Time().frame;
}

}  // namespace engine::detail
