#pragma once
#include <functional>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class World;
}

namespace dolljar {

// A short shake of the main camera, fading out; it puts the camera back where it was when it ends.
// The offset follows fixed sine waves rather than a random stream, so a shake never changes the game.
class CameraShake : public engine::Component {
public:
    struct Kind {
        float seconds;    // how long it lasts, unscaled clock
        float amplitude;  // units of the largest offset, at the start
    };
    static constexpr Kind kBlast{0.35f, 0.22f};
    // Shakes are this much smaller when the player asks for reduced motion.
    static constexpr float kReducedMotionScale = 0.25f;

    // The player's reduced-motion switch, read at every shake; the settings fill it in. Empty: full
    // motion.
    static std::function<bool()>& ReducedMotion();

    // Shakes the world's main camera (nothing when there is none); a shake already running restarts.
    static void Shake(engine::World& world, const Kind& kind);

    bool IsShaking() const { return _left > 0.0f; }

protected:
    void OnAfterFrame(const engine::FrameTime& time) override;
    void OnDisabled() override { Stop(); }

private:
    void Start(const Kind& kind, float scale);
    void Stop();

    glm::vec3 _home{0.0f};  // the camera's local position before the shake
    glm::vec3 _offset{0.0f};
    float _seconds = 0.0f;
    float _amplitude = 0.0f;
    float _left = 0.0f;
};

}  // namespace dolljar
