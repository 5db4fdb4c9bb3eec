#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

// The burst starts on the first frame after it is enabled, not inside OnEnabled: a component added in
// code is enabled before its fields are set, so playOnEnable would not be seen yet.
void ParticleBurst::OnEnabled() { _enabledSinceLastFrame = true; }

void ParticleBurst::Play() {
    Random& random = Random::Cosmetic();
    const glm::vec3 origin = transform().Position();
    const glm::quat rotation = transform().Rotation();
    const float cosSpread = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    const int n = std::max(count, 0);
    const float amount = std::clamp(amountScale, 0.0f, 1.0f);
    const int kept = n == 0 ? 0 : std::max(1, static_cast<int>(std::ceil(static_cast<float>(n) * amount)));
    const float pace = amount < 1.0f ? 0.6f : 1.0f;  // a toned-down burst also flies less far
    _particles.reserve(_particles.size() + static_cast<size_t>(kept));
    // Every particle's numbers are drawn even when fewer are kept, so the shared random stream (and
    // with it a seeded game) runs the same whatever the amount.
    for (int i = 0; i < n; ++i) {
        // Uniform over the spherical cap: cos θ uniform between cos(spread) and 1.
        float cosTheta = random.Range(cosSpread, 1.0f);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = random.Range(0.0f, glm::two_pi<float>());
        glm::vec3 dir{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle p;
        p.position = origin;
        p.velocity = rotation * dir * speed * random.Range(0.6f, 1.0f);
        p.lifetime = std::max(0.01f, lifetime * random.Range(0.75f, 1.0f));
        p.velocity *= pace;
        if (i < kept) _particles.push_back(p);
    }
    _played = true;
}

void ParticleBurst::Stop() { _particles.clear(); }

void ParticleBurst::OnFrame(const FrameTime& time) {
    if (_enabledSinceLastFrame) {
        _enabledSinceLastFrame = false;
        if (playOnEnable) Play();
    }
    const float dt = time.delta;
    for (Particle& p : _particles) {
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    _particles.erase(std::remove_if(_particles.begin(), _particles.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     _particles.end());
    if (_played && _particles.empty()) {
        _played = false;
        if (destroyWhenDone) world().Destroy(sceneObject());
    }
}

glm::vec4 ParticleBurst::ColorOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    glm::vec4 c = startColor;
    c.a *= 1.0f - t * t;  // stays bright most of its life, then fades quickly
    return c;
}

float ParticleBurst::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize * (1.0f - 0.6f * t);
}

}  // namespace engine
