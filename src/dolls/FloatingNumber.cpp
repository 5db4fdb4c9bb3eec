#include "dolls/FloatingNumber.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace dolljar {

void FloatingNumber::SetText(engine::ui::Text& text) { _text = &text; }

void FloatingNumber::OnCreated() { _shown.push_back(this); }
void FloatingNumber::OnDestroyed() { std::erase(_shown, this); }

void FloatingNumber::Initialize(const std::string& text) {
    if (engine::ui::Text* label = _text.Get()) label->text = text;
    FadeOut(true);
}

void FloatingNumber::Initialize(int amount) {
    _amount = amount;
    Initialize("+" + std::to_string(amount));
}

bool FloatingNumber::InTheWayOf(const glm::vec3& position) const {
    if (sceneObject().IsPendingDestroy() || _amount <= 0) return false;
    const glm::vec3 at = transform().Position();
    // A new number jumps up to 1 unit aside and 0.5 up or down, then rises the full height: keep the
    // whole column clear of it.
    const bool sameColumn = std::abs(position.x - at.x) < kWidth + 1.0f;
    const bool alongTheRise = std::abs(position.y - at.y) < _fadeHeight + kHeight + 0.5f;
    return sameColumn && alongTheRise;
}

FloatingNumber* FloatingNumber::Overlapping(const glm::vec3& position) {
    for (FloatingNumber* number : _shown)
        if (number->InTheWayOf(position)) return number;
    return nullptr;
}

void FloatingNumber::Add(int amount) {
    _amount += amount;
    // Rising again from here, it would run into any other number in its column: that one joins it.
    for (FloatingNumber* other : _shown) {
        if (other == this || !other->InTheWayOf(transform().Position())) continue;
        _amount += other->_amount;
        other->_amount = 0;
        world().Destroy(other->sceneObject());
    }
    if (engine::ui::Text* label = _text.Get()) {
        label->text = "+" + std::to_string(_amount);
        label->color.a = 1.0f;
    }
    _fade.Kill();
    FadeOut(false);
}

void FloatingNumber::FadeOut(bool jump) {
    engine::Transform& t = transform();
    const float startHeight = t.Position().y;
    if (jump) {
        engine::Random& random = engine::Random::Cosmetic();
        const float dx = random.Range(-1.0f, 1.0f);
        const float dy = random.Range(-0.5f, 0.5f);
        t.SetPosition(t.Position() + glm::vec3(dx, dy, 0.0f));
    }
    // The rise ends `_fadeHeight` above where the reward was earned, whatever the random jump was.
    _fade = engine::Tween::NewSequence(sceneObject());
    _fade.Append(engine::Tween::MoveY(t, startHeight + _fadeHeight, _fadeTime));
    if (engine::ui::Text* label = _text.Get()) {
        glm::vec4 clear = label->color;
        clear.a = 0.0f;
        // Fully readable for most of the rise, then gone quickly.
        _fade.Join(engine::Tween::Color(*label, clear, _fadeTime).SetEase(engine::Ease::InSine));
    }
    _fade.SetEase(engine::Ease::OutSine);
    engine::Handle<engine::SceneObject> self(&sceneObject());
    _fade.OnComplete([self] {
        if (engine::SceneObject* o = self.Get()) o->world().Destroy(*o);
    });
}

}  // namespace dolljar
