/*
 * Animates transforms and plain values over time, alone or placed on a sequence's time line.
 * Making a tween builds a shared TweenState with capture and apply closures and hands it straight
 * to the world's TweenRunner, which advances it in later passes. Goto turns a time into a loop, a
 * fraction and an eased value; for a sequence, GotoChildren passes the resulting time on to the
 * children, which the runner itself skips. The start value is read when a tween first applies, not
 * when it is made. Children can be added only until the sequence starts.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

// One tween or sequence. A sequence has children placed on its own time line; a leaf has a property.
struct TweenState {
    struct Child {
        std::shared_ptr<TweenState> tween;
        double at = 0.0;  // seconds from the sequence's start (after its own delay)
    };

    // Set-up.
    double duration = 0.0;  // one loop, seconds
    // Waited once before the first loop, not between loops.
    double delay = 0.0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    Clock clock = Clock::Scaled;
    bool onPhysicsSteps = false;
    std::weak_ptr<const void> alive;  // the target (or the sequence's owner)
    // Needed beside the weak pointer, because an empty one also reads as expired and would pass
    // for a dead target.
    bool hasTarget = false;
    std::function<void()> capture;     // reads the start value (leaf)
    std::function<void(float)> apply;  // writes the value at an eased fraction (leaf)
    std::function<void()> onComplete;
    bool isSequence = false;
    std::vector<Child> children;
    double lastAppendAt = 0.0;  // where a Join starts

    // Running.
    double elapsed = 0.0;       // on `clock`, delay included
    // The negative start also tells Goto that no loop has been shown yet, and lets a child of zero
    // length count as newly finished.
    double cursor = -1.0;       // last time applied (delay included), -1 before the first
    double innerCursor = -1.0;  // a sequence's last point on its own time line
    int loopIndex = 0;
    // Number of the first runner pass that may advance this tween.
    uint64_t eligibleFromPass = 0;
    bool started = false;  // start value read
    // Set once a sequence has adopted it; the runner then drops it and the sequence's child list
    // keeps it alive.
    bool inSequence = false;
    bool killed = false;
    // Not set when a child reaches its end inside a sequence, so that a looping sequence can play
    // it again.
    bool done = false;

    // Whole length with delay and loops: delay 0.5, duration 2 and 3 loops give 6.5. Infinity
    // keeps an endless tween from ever reaching its end in the runner's comparison.
    double Span() const {
        if (loops < 0) return std::numeric_limits<double>::infinity();
        return delay + duration * loops;
    }
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEndTolerance = 1e-6;  // seconds: float frame deltas that sum to the duration count as it

// Four parabolas of equal steepness that meet at height 1. At t = 1/d the first gives n/d² = 1,
// and the second gives 0.25 + 0.75 = 1. The added constants are the low points between bounces.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Exact at both ends, so a tween lands on its target bit for bit.
template <class V>
V Lerp(const V& from, const V& to, float e) {
    if (e >= 1.0f) return to;
    if (e <= 0.0f) return from;
    return from + (to - from) * e;
}
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float e) {
    if (e >= 1.0f) return to;
    if (e <= 0.0f) return from;
    return glm::slerp(from, to, e);  // takes the shorter arc
}

// A sequence counts as dead as soon as one target anywhere below it is gone, which stops all of
// it, not just that child.
bool TargetsAlive(const TweenState& s) {
    if (s.hasTarget && s.alive.expired()) return false;
    for (const auto& c : s.children)
        if (!TargetsAlive(*c.tween)) return false;
    return true;
}

// Declared early because Goto and GotoChildren call each other, once per level of nested
// sequences.
void Goto(TweenState& s, double t);

// Moves a sequence's children to `seqT` on its time line. Forward passes go in order and backward ones in
// reverse, so tweens of the same property hand over cleanly (the later one reads its start value after
// the earlier one has landed).
void GotoChildren(TweenState& s, double seqT) {
    // The cursor starts at -1, so the first visit always counts as forward.
    const bool forward = seqT >= s.innerCursor;
    s.innerCursor = seqT;
    const size_t n = s.children.size();
    for (size_t k = 0; k < n; ++k) {
        TweenState::Child& c = s.children[forward ? k : n - 1 - k];
        TweenState& child = *c.tween;
        // A killed child is passed over while its slot on the time line stays, so the others keep
        // their timing.
        if (child.killed) continue;
        // Its start value must stay unread until its turn, when earlier tweens of the same
        // property have landed.
        if (!child.started && seqT < c.at) continue;
        const double span = child.Span();
        // A child the frame jumped past is still brought to its end: placed at 1 with a span of 2,
        // it gets 2 when the sequence is at 4.
        const double local = std::clamp(seqT - c.at, 0.0, span);
        // A child resting at its end or start is not written again, so it does not overwrite a
        // later tween of the same property.
        if (child.started && local == child.cursor) continue;
        const double before = child.cursor;
        Goto(child, local);
        // Fires only on the move that reaches the end. A rewind puts the cursor back below the
        // span, so a looping sequence fires it again next time round.
        if (local >= span && before < span && child.onComplete) child.onComplete();
    }
}

// Puts a tween at an absolute time, delay included. With delay 1, duration 2 and three Yoyo loops,
// t = 4.5 gives inner 3.5, loop 1 and fraction 0.75, which the backward loop turns into 0.25.
void Goto(TweenState& s, double t) {
    const double span = s.Span();
    t = std::min(t, span);
    if (t < s.delay) {
        // Still waiting, so the start value is left unread. A tween that has started gets here
        // only by being rewound and goes back to its start value.
        if (!s.started) return;
        t = s.delay;
    }
    // Read once and then kept, so later loops and rewinds begin from the same value.
    if (!s.started) {
        s.started = true;
        if (s.capture) s.capture();
    }
    const double inner = t - s.delay;
    const int lastLoop = s.loops < 0 ? std::numeric_limits<int>::max() : std::max(s.loops, 1) - 1;
    // These defaults stand for the end of the last loop. Dividing at the exact end would show a
    // start instead: three loops of 2 seconds at inner 6 would give loop 3, fraction 0. They also
    // spare a zero duration the division.
    int loop = lastLoop;
    double fraction = 1.0;
    if (s.duration > 0.0 && (s.loops < 0 || inner < s.duration * s.loops)) {
        loop = static_cast<int>(std::floor(inner / s.duration));
        fraction = (inner - loop * s.duration) / s.duration;
    }
    const bool backward = s.loopType == LoopType::Yoyo && loop % 2 == 1;
    // Mirrored before easing, so the way back retraces the same curve in reverse.
    if (backward) fraction = 1.0 - fraction;
    const float eased = Evaluate(s.ease, static_cast<float>(fraction));
    // On the first application there is no earlier loop to finish.
    const int previousLoop = s.cursor < 0.0 ? loop : s.loopIndex;
    s.cursor = t;
    s.loopIndex = loop;
    if (!s.isSequence) {
        if (s.apply) s.apply(eased);
        return;
    }
    // A sequence that crossed into a new loop first finishes the old one at its turning point; a
    // restarting one then rewinds to its start.
    if (loop != previousLoop) {
        const bool wasBackward = s.loopType == LoopType::Yoyo && previousLoop % 2 == 1;
        // Children whose end fell between two frames land here and fire their completion before
        // the new loop moves them.
        GotoChildren(s, wasBackward ? 0.0 : s.duration);
        if (s.loopType == LoopType::Restart) GotoChildren(s, 0.0);
    }
    // The sequence's own ease bends the time line itself; with Linear the children keep their own
    // pace.
    GotoChildren(s, eased * s.duration);
}

// Runs the world's tweens once per frame, after sequences and delayed calls; those on the physics steps
// run in every step instead.
class TweenRunner : public Subsystem {
public:
    explicit TweenRunner(World& world) {
        // Frame passes arrive through this callback and physics steps through OnFixedStep. It
        // holds a raw pointer to the runner, which must stay at its address as long as the world
        // can call it.
        world.SetTweenRunner([this](const FrameTime& time) { Run(time); });
    }

    // The first tween made in a world adds the runner.
    static TweenRunner& Of(World& world) {
        if (TweenRunner* r = world.GetSubsystem<TweenRunner>()) return *r;
        return world.AddSubsystem<TweenRunner>(world);
    }

    // With 5 passes done, a tween made before this frame's pass gets 7 and so sits out pass 6; one
    // made after pass 5 gets 6. Either way the settings chained onto a new tween are in place
    // before it first moves.
    void Add(std::shared_ptr<TweenState> s) {
        // Made during a frame before the tweens ran: it starts counting next frame, like one made after.
        s->eligibleFromPass = _passes + (_beforeRunInTick ? 2 : 1);
        _tweens.push_back(std::move(s));
    }

    void OnFrameStart(const FrameTime&) override { _beforeRunInTick = true; }
    void OnFixedStep(const FrameTime& step) override { Run(step, true); }

private:
    void Run(const FrameTime& time, bool physicsStep = false) {
        // Only frame passes are counted, so several physics steps in one frame share the same pass
        // number.
        if (!physicsStep) {
            _beforeRunInTick = false;
            ++_passes;
        }
        // A frame's steps come before its pass: they belong to the pass about to run.
        const uint64_t pass = physicsStep ? _passes + 1 : _passes;
        // Index loop over a growing list: completion calls may start new tweens (they wait a pass).
        for (size_t i = 0; i < _tweens.size(); ++i) {
            // Holding a copy keeps the state valid when a callback adds a tween and the vector
            // reallocates.
            std::shared_ptr<TweenState> s = _tweens[i];
            if (s->killed || s->done || s->inSequence || s->onPhysicsSteps != physicsStep) continue;
            if (s->eligibleFromPass > pass) continue;
            // Must come before Goto, whose closures may use a raw pointer to the target. Marking
            // it killed rather than done also means no completion call.
            if (!TargetsAlive(*s)) {
                s->killed = true;
                continue;
            }
            s->elapsed += s->clock == Clock::Scaled ? time.delta : time.unscaledDelta;
            const double span = s->Span();
            if (s->elapsed + kEndTolerance >= span) {
                // Snapped to the exact end so that overshoot does not show. With a 1 second span,
                // 0.9999995 already counts as finished, instead of costing one more frame.
                s->elapsed = span;
                Goto(*s, span);
                if (s->killed) continue;  // a callback inside it killed it
                // Set before the callback, so a Kill from inside it returns at once and cannot
                // complete the tween twice.
                s->done = true;
                if (s->onComplete) s->onComplete();
            } else {
                Goto(*s, s->elapsed);
            }
        }
        // Removal waits until the loop is over, because erasing inside it would shift the indices.
        std::erase_if(_tweens, [](const auto& s) { return s->killed || s->done || s->inSequence; });
    }

    std::vector<std::shared_ptr<TweenState>> _tweens;
    uint64_t _passes = 0;
    bool _beforeRunInTick = false;
};

// Registers the tween at once, so there is no separate start call. Negative seconds become zero,
// which lands on the target in the first pass that runs it.
std::shared_ptr<TweenState> Leaf(World& world, std::weak_ptr<const void> alive, float seconds) {
    auto s = std::make_shared<TweenState>();
    s->duration = std::max(0.0f, seconds);
    s->alive = std::move(alive);
    s->hasTarget = true;
    TweenRunner::Of(world).Add(s);
    return s;
}

template <class V>
std::shared_ptr<TweenState> ValueLeaf(World& world, std::weak_ptr<const void> alive, std::function<V()> get,
                                      std::function<void(const V&)> set, const V& to, float seconds) {
    auto s = Leaf(world, std::move(alive), seconds);
    // Shared by both closures: capture fills it once and apply reads it on each move.
    auto from = std::make_shared<V>();
    s->capture = [get = std::move(get), from] { *from = get(); };
    s->apply = [set = std::move(set), from, to](float e) { set(Lerp(*from, to, e)); };
    return s;
}

template <class V>
std::shared_ptr<TweenState> TransformLeaf(Transform& target, float seconds, V (*get)(Transform&),
                                          void (*set)(Transform&, const V&), const V& to) {
    Transform* t = &target;  // the tween dies with the transform's object before this could dangle
    return ValueLeaf<V>(
        target.sceneObject().world(), target.sceneObject().Lifetime().Watch(), [t, get] { return get(*t); },
        [t, set](const V& v) { set(*t, v); }, to, seconds);
}

std::shared_ptr<TweenState> RotateLeaf(Transform& target, const glm::vec3& degrees, float seconds,
                                       RotateMode mode, bool local) {
    Transform* t = &target;
    auto s = Leaf(target.sceneObject().world(), target.sceneObject().Lifetime().Watch(), seconds);
    auto read = [t, local] { return local ? t->LocalRotation() : t->Rotation(); };
    auto write = [t, local](const glm::quat& q) { local ? t->SetLocalRotation(q) : t->SetRotation(q); };
    // Blends between two orientations, so it turns at most 180 degrees and full turns in the given
    // angles are lost.
    if (mode == RotateMode::Shortest) {
        auto from = std::make_shared<glm::quat>();
        const glm::quat to = Transform::EulerToQuat(degrees);
        s->capture = [read, from] { *from = read(); };
        s->apply = [write, from, to](float e) { write(Slerp(*from, to, e)); };
    } else {
        // Blends the angles as plain numbers, so y from 0 to 360 makes a whole turn. The start is
        // read back within [0, 360): a start of -30 counts as 330 and goes the long way to 0.
        auto from = std::make_shared<glm::vec3>();
        s->capture = [read, from] { *from = Transform::QuatToEuler(read()); };
        s->apply = [write, from, degrees](float e) {
            write(Transform::EulerToQuat(Lerp(*from, degrees, e)));
        };
    }
    return s;
}

glm::vec3 WorldPosition(Transform& t) { return t.Position(); }
void SetWorldPosition(Transform& t, const glm::vec3& p) { t.SetPosition(p); }
glm::vec3 LocalPosition(Transform& t) { return t.LocalPosition(); }
void SetLocalPosition(Transform& t, const glm::vec3& p) { t.SetLocalPosition(p); }
glm::vec3 LocalScale(Transform& t) { return t.LocalScale(); }
void SetLocalScale(Transform& t, const glm::vec3& s) { t.SetLocalScale(s); }

// One world axis: the other two are read fresh every frame so other motion is left alone.
std::shared_ptr<TweenState> AxisLeaf(Transform& target, int axis, float to, float seconds) {
    Transform* t = &target;
    return ValueLeaf<float>(
        target.sceneObject().world(), target.sceneObject().Lifetime().Watch(),
        [t, axis] { return t->Position()[axis]; },
        [t, axis](const float& v) {
            glm::vec3 p = t->Position();
            p[axis] = v;
            t->SetPosition(p);
        },
        to, seconds);
}

}  // namespace

// The ends are returned outright, so no curve's rounding can keep a tween from its exact start or
// target.
float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            // Fast at first, then slowing: halfway through the time it is at 0.75.
            return t * (2.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InSine:
            return 1.0f - static_cast<float>(std::cos(t * kPi / 2.0));
        case Ease::OutSine:
            return static_cast<float>(std::sin(t * kPi / 2.0));
        case Ease::InOutSine:
            // Slow at both ends: 0.25 gives about 0.146, and 0.5 gives 0.5.
            return static_cast<float>(-(std::cos(kPi * t) - 1.0) / 2.0);
    }
    return t;
}

// ---- making tweens ----

Tween Tween::Move(Transform& target, const glm::vec3& to, float seconds) {
    return Tween(TransformLeaf<glm::vec3>(target, seconds, WorldPosition, SetWorldPosition, to));
}
Tween Tween::MoveLocal(Transform& target, const glm::vec3& to, float seconds) {
    return Tween(TransformLeaf<glm::vec3>(target, seconds, LocalPosition, SetLocalPosition, to));
}
Tween Tween::MoveX(Transform& target, float to, float seconds) {
    return Tween(AxisLeaf(target, 0, to, seconds));
}
Tween Tween::MoveY(Transform& target, float to, float seconds) {
    return Tween(AxisLeaf(target, 1, to, seconds));
}
Tween Tween::MoveZ(Transform& target, float to, float seconds) {
    return Tween(AxisLeaf(target, 2, to, seconds));
}
Tween Tween::Rotate(Transform& target, const glm::vec3& degrees, float seconds, RotateMode mode) {
    return Tween(RotateLeaf(target, degrees, seconds, mode, false));
}
Tween Tween::RotateLocal(Transform& target, const glm::vec3& degrees, float seconds, RotateMode mode) {
    return Tween(RotateLeaf(target, degrees, seconds, mode, true));
}
Tween Tween::Scale(Transform& target, const glm::vec3& to, float seconds) {
    return Tween(TransformLeaf<glm::vec3>(target, seconds, LocalScale, SetLocalScale, to));
}

// The alive pointer must refer to something living, because Leaf marks the tween as having a
// target and an empty pointer would end it on its first pass.
Tween Tween::MakeFloat(World& world, std::weak_ptr<const void> alive, std::function<float()> get,
                       std::function<void(float)> set, float to, float seconds) {
    std::function<void(const float&)> setter = [set = std::move(set)](const float& v) { set(v); };
    return Tween(ValueLeaf<float>(world, std::move(alive), std::move(get), std::move(setter), to, seconds));
}
Tween Tween::MakeVector3(World& world, std::weak_ptr<const void> alive, std::function<glm::vec3()> get,
                         std::function<void(const glm::vec3&)> set, const glm::vec3& to, float seconds) {
    return Tween(ValueLeaf<glm::vec3>(world, std::move(alive), std::move(get), std::move(set), to, seconds));
}
Tween Tween::MakeVector4(World& world, std::weak_ptr<const void> alive, std::function<glm::vec4()> get,
                         std::function<void(const glm::vec4&)> set, const glm::vec4& to, float seconds) {
    return Tween(ValueLeaf<glm::vec4>(world, std::move(alive), std::move(get), std::move(set), to, seconds));
}

// Has no owner to watch, so it lasts as long as its children's targets do.
TweenSequence Tween::NewSequence(World& world) { return TweenSequence::Make(world, {}, false); }

TweenSequence TweenSequence::Make(World& world, std::weak_ptr<const void> alive, bool owned) {
    auto s = std::make_shared<TweenState>();
    s->isSequence = true;
    // Replaces the OutQuad default, which would speed up early children and slow down late ones.
    s->ease = Ease::Linear;
    s->alive = std::move(alive);
    s->hasTarget = owned;
    TweenRunner::Of(world).Add(s);
    return TweenSequence(s);
}

// ---- settings ----

Tween& Tween::SetEase(Ease ease) {
    // When Lock gives no state the call does nothing but still returns the handle, so a chain can
    // go on.
    if (auto s = Lock()) s->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (auto s = Lock()) s->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto s = Lock()) {
        if (count == 0 || count < -1) {
            LogWarning() << "tween loop count " << count
                         << " makes no sense (use -1 for forever); playing once";
            count = 1;
        }
        s->loops = count;
        s->loopType = type;
    }
    return *this;
}
// Inside a sequence a child's own clock is not consulted; the sequence's clock drives it. The same
// holds for OnPhysicsSteps.
Tween& Tween::SetClock(Clock clock) {
    if (auto s = Lock()) s->clock = clock;
    return *this;
}
Tween& Tween::OnPhysicsSteps() {
    if (auto s = Lock()) s->onPhysicsSteps = true;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> action) {
    // Replaces an earlier action rather than adding to it.
    if (auto s = Lock()) s->onComplete = std::move(action);
    return *this;
}

// Without complete, the value stays where it is and the completion action does not run.
void Tween::Kill(bool complete) {
    auto s = Lock();
    if (!s || s->killed || s->done) return;
    if (!complete) {
        s->killed = true;
        return;
    }
    // An endless tween has no end to jump to, so it keeps its current value but still runs its
    // completion action.
    if (s->loops >= 0 && TargetsAlive(*s)) Goto(*s, s->Span());
    s->done = true;
    if (s->onComplete) s->onComplete();
}

bool Tween::IsActive() const {
    auto s = Lock();
    return s && !s->killed && !s->done;
}

// Length of one loop, without delay or repeats.
float Tween::Duration() const {
    auto s = Lock();
    return s ? static_cast<float>(s->duration) : 0.0f;
}

// ---- sequences ----

namespace {
bool Adoptable(const TweenState& seq, const std::shared_ptr<TweenState>& child) {
    if (!child) return false;  // the tween already ended: nothing to add
    // Joining itself would make a cycle that the recursive walks never leave, and a tween in two
    // sequences would be moved by both.
    if (child.get() == &seq || child->inSequence || child->started || child->killed || child->done) {
        LogError() << "a tween can join one sequence only, before it has started; this one is left out";
        return false;
    }
    if (seq.started) {
        LogError() << "tweens can only be added to a sequence before it starts; this one is left out";
        return false;
    }
    // Its infinite span would make the sequence's duration infinite, leaving no place for a later
    // Append.
    if (child->loops < 0) {
        LogError() << "an endless tween cannot go into a sequence; it is left out";
        return false;
    }
    return true;
}

// The child's span is read here once, so set its delay and loops before adding it. The larger
// value is kept because a joined tween may end before or after the current end.
void Place(TweenState& seq, std::shared_ptr<TweenState> child, double at) {
    child->inSequence = true;
    seq.duration = std::max(seq.duration, at + child->Span());
    seq.children.push_back({std::move(child), at});
}
}  // namespace

TweenSequence& TweenSequence::Append(const Tween& tween) {
    auto s = Lock();
    auto child = tween.Lock();
    if (!s || !Adoptable(*s, child)) return *this;
    // Noted before Place lengthens the sequence. Appending 2 seconds and then 1 puts the children
    // at 0 and 2, with a duration of 3.
    s->lastAppendAt = s->duration;
    Place(*s, std::move(child), s->duration);
    return *this;
}

TweenSequence& TweenSequence::Join(const Tween& tween) {
    auto s = Lock();
    auto child = tween.Lock();
    if (!s || !Adoptable(*s, child)) return *this;
    // Starts together with the last appended tween; before any Append that is the start of the
    // time line.
    Place(*s, std::move(child), s->lastAppendAt);
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    // Only the end moves: the next Append starts after the gap, while a Join still lines up with
    // the last appended tween.
    if (auto s = Lock(); s && !s->started) s->duration += std::max(0.0f, seconds);
    return *this;
}

// Shifts everything already placed: children at 0 and 2 with duration 3 move to 1 and 3 with
// duration 4. The gap lies inside the loop, so unlike a delay it repeats each time round.
TweenSequence& TweenSequence::PrependInterval(float seconds) {
    auto s = Lock();
    if (!s || s->started) return *this;
    const double gap = std::max(0.0f, seconds);
    for (auto& c : s->children) c.at += gap;
    s->lastAppendAt += gap;
    s->duration += gap;
    return *this;
}

}  // namespace engine
