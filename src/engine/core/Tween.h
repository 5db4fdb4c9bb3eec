#pragma once
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/FrameTime.h"

namespace engine {

class Transform;
class World;

// Easing curves: each maps 0 to 0 and 1 to exactly 1.
enum class Ease { Linear, OutQuad, OutBounce, InSine, OutSine, InOutSine };
float Evaluate(Ease ease, float t);  // t in [0, 1]

// Restart jumps back to the start every loop; Yoyo plays every other loop backwards.
enum class LoopType { Restart, Yoyo };

// Shortest turns the short way to the end pose; FullTurn walks the Euler angles as given, so 0 -> 720
// about z spins twice.
enum class RotateMode { Shortest, FullTurn };

struct TweenState;
class TweenSequence;

// A weak handle to a running tween. Tweens are run by the world after sequences and delayed calls, start
// counting on the frame after they are made, end exactly on their target at their duration, and die
// (without their completion call) when their target's scene object or component is destroyed. Every
// method is safe, and does nothing, once the tween has ended.
//
//   engine::Tween::Scale(transform(), glm::vec3(1), 0.4f).SetEase(engine::Ease::OutBounce).OnComplete(f);
class Tween {
public:
    Tween() = default;

    // Transform tweens (the tween dies with the transform's scene object). Start values are read when
    // the tween starts, after its delay.
    static Tween Move(Transform& target, const glm::vec3& to, float seconds);       // world position
    static Tween MoveLocal(Transform& target, const glm::vec3& to, float seconds);  // local position
    static Tween MoveX(Transform& target, float to, float seconds);  // one world axis, the others free
    static Tween MoveY(Transform& target, float to, float seconds);
    static Tween MoveZ(Transform& target, float to, float seconds);
    // Euler degrees (z, then x, then y), world rotation.
    static Tween Rotate(Transform& target, const glm::vec3& degrees, float seconds,
                        RotateMode mode = RotateMode::Shortest);
    static Tween RotateLocal(Transform& target, const glm::vec3& degrees, float seconds,
                             RotateMode mode = RotateMode::Shortest);
    static Tween Scale(Transform& target, const glm::vec3& to, float seconds);  // local scale

    // Any property, through a getter and a setter. `owner` is the scene object or component whose
    // death ends the tween.
    template <class Owner>
    static Tween Float(Owner& owner, std::function<float()> get, std::function<void(float)> set, float to,
                       float seconds) {
        return MakeFloat(owner.world(), owner.Lifetime().Watch(), std::move(get), std::move(set), to,
                         seconds);
    }
    template <class Owner>
    static Tween Vector3(Owner& owner, std::function<glm::vec3()> get,
                         std::function<void(const glm::vec3&)> set, const glm::vec3& to, float seconds) {
        return MakeVector3(owner.world(), owner.Lifetime().Watch(), std::move(get), std::move(set), to,
                           seconds);
    }
    template <class Owner>
    static Tween Vector4(Owner& owner, std::function<glm::vec4()> get,
                         std::function<void(const glm::vec4&)> set, const glm::vec4& to, float seconds) {
        return MakeVector4(owner.world(), owner.Lifetime().Watch(), std::move(get), std::move(set), to,
                           seconds);
    }
    // A component with a public `glm::vec4 color` (text, image, ...).
    template <class T>
    static Tween Color(T& target, const glm::vec4& to, float seconds) {
        T* t = &target;  // the tween dies with `target`, so the pointer never outlives it
        return Vector4(
            target, [t] { return t->color; }, [t](const glm::vec4& c) { t->color = c; }, to, seconds);
    }

    // Sequences (see TweenSequence). With an owner (scene object or component) it also ends with it.
    static TweenSequence NewSequence(World& world);
    template <class Owner>
    static TweenSequence NewSequence(Owner& owner);

    Tween& SetEase(Ease ease);  // default OutQuad (Linear for sequences)
    Tween& SetDelay(float seconds);
    // Plays `count` times in all (-1: forever, so it never completes).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetClock(Clock clock);  // default Clock::Scaled
    // Advances with the physics steps instead of the frames (game time): a tween that moves a kinematic
    // body then moves it a step's worth in every step, so it pushes and throws alike at any frame rate.
    Tween& OnPhysicsSteps();
    Tween& OnComplete(std::function<void()> action);

    // Stops it where it stands; with `complete` it first jumps to its end and makes its completion call.
    void Kill(bool complete = false);
    bool IsActive() const;
    // Seconds of one loop, the delay not included (for sequences: the sum of what was appended).
    float Duration() const;

protected:
    explicit Tween(std::shared_ptr<TweenState> state) : _state(std::move(state)) {}
    std::shared_ptr<TweenState> Lock() const { return _state.lock(); }

private:
    friend class TweenSequence;
    static Tween MakeFloat(World& world, std::weak_ptr<const void> alive, std::function<float()> get,
                           std::function<void(float)> set, float to, float seconds);
    static Tween MakeVector3(World& world, std::weak_ptr<const void> alive, std::function<glm::vec3()> get,
                             std::function<void(const glm::vec3&)> set, const glm::vec3& to, float seconds);
    static Tween MakeVector4(World& world, std::weak_ptr<const void> alive, std::function<glm::vec4()> get,
                             std::function<void(const glm::vec4&)> set, const glm::vec4& to, float seconds);

    std::weak_ptr<TweenState> _state;
};

// Tweens played one after another (Append) or side by side (Join). Tweens put into a sequence stop
// running on their own; the sequence drives them and dies when any of their targets dies.
class TweenSequence : public Tween {
public:
    TweenSequence() = default;

    TweenSequence& Append(const Tween& tween);      // starts when everything before it has ended
    TweenSequence& Join(const Tween& tween);        // starts with the last appended tween
    TweenSequence& AppendInterval(float seconds);   // an empty gap at the end
    TweenSequence& PrependInterval(float seconds);  // a gap before everything already in it

private:
    friend class Tween;
    explicit TweenSequence(std::shared_ptr<TweenState> state) : Tween(std::move(state)) {}
    static TweenSequence Make(World& world, std::weak_ptr<const void> alive, bool owned);
};

template <class Owner>
TweenSequence Tween::NewSequence(Owner& owner) {
    return TweenSequence::Make(owner.world(), owner.Lifetime().Watch(), true);
}

}  // namespace engine
