#include "dolls/FloatingNumber.h"

#include "engine/core/Random.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace dolljar {

void FloatingNumber::SetText(engine::ui::Text& text) { _text = &text; }

void FloatingNumber::Initialize(const std::string& text) {
    if (engine::ui::Text* label = _text.Get()) label->text = text;
    FadeOut();
}

void FloatingNumber::FadeOut() {
    engine::Transform& t = transform();
    const float startHeight = t.Position().y;
    engine::Random& random = engine::Random::Global();
    const float dx = random.Range(-1.0f, 1.0f);
    const float dy = random.Range(-0.5f, 0.5f);
    t.SetPosition(t.Position() + glm::vec3(dx, dy, 0.0f));
    // The rise ends `_fadeHeight` above where the reward was earned, whatever the random jump was.
    engine::TweenSequence sequence = engine::Tween::NewSequence(sceneObject());
    sequence.Append(engine::Tween::MoveY(t, startHeight + _fadeHeight, _fadeTime));
    if (engine::ui::Text* label = _text.Get()) {
        glm::vec4 clear = label->color;
        clear.a = 0.0f;
        sequence.Join(engine::Tween::Color(*label, clear, _fadeTime));
    }
    sequence.SetEase(engine::Ease::OutSine);
    engine::Handle<engine::SceneObject> self(&sceneObject());
    sequence.OnComplete([self] {
        if (engine::SceneObject* o = self.Get()) o->world().Destroy(*o);
    });
}

}  // namespace dolljar
