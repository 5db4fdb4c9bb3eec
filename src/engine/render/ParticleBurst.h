#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A one-shot burst of soft round particles thrown out from the object's position in a cone around its
// +y axis. Particles live in world space (they stay behind when the object moves), fall with gravity,
// fade and shrink over their lifetime, and the burst ends by itself when the last one dies.
class ParticleBurst : public Component {
public:
    // Listed by the world (see TypeSlot.h): the renderer draws every live one each frame.
    static constexpr bool kListedByScene = true;

    int count = 24;         // particles per Play, 1–500
    float lifetime = 0.9f;  // seconds, 0.1–5
    float speed = 4.0f;     // world units per second at launch
    float spread = 60.0f;   // cone half-angle around +y, degrees, 0–180
    float gravity = 9.81f;  // world units per second², pulls along -y
    glm::vec4 startColor{1.0f, 0.85f, 0.3f, 1.0f};
    float startSize = 0.18f;       // world units across
    bool playOnEnable = false;     // starts a burst on the first frame after each enabling
    bool destroyWhenDone = false;  // destroys the scene object when the burst has ended
    // Share of every burst's particles that is shown, 0–1 (a player's reduced-motion setting lowers it).
    static inline float amountScale = 1.0f;

    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;       // seconds
        float lifetime = 1.0f;  // seconds, varies a little per particle
    };

    // Starts a new burst (particles of a running one carry on too). Random draws use Random::Global().
    void Play();
    void Stop();  // removes every particle now
    bool IsPlaying() const { return !_particles.empty(); }
    void SetStartColor(const glm::vec4& color) { startColor = color; }
    const std::vector<Particle>& Particles() const { return _particles; }

    // Colour and size of a particle now (for the renderer): fades out and shrinks toward the end.
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

protected:
    void OnEnabled() override;
    void OnFrame(const FrameTime& time) override;  // frame clock, scaled

private:
    std::vector<Particle> _particles;
    bool _played = false;
    bool _enabledSinceLastFrame = false;
};

}  // namespace engine
